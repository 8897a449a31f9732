/*
 * Checks fixed Russian-style date, time and float formatting and parsing that ignore the host
 * locale. It checks that FormatDateTime reads even huge formats once and stops at a length bound.
 * It also checks that Trace lines end in CR LF and reach an installed sink, and that SettingsStore
 * keeps backslash registry paths in an ini file it is pointed at.
 */
#include <gtest/gtest.h>

#include "platform/core/FormatSettings.h"
#include "tests/support/QtPrint.h"
#include "platform/core/Settings.h"
#include "platform/core/Trace.h"

#include <QTemporaryDir>
#include <limits>
#include <string>

TEST(FormatSettings, RussianDefaultsRegardlessOfTheHost) {
    const QDateTime dt(QDate(2024, 3, 7), QTime(9, 5, 4, 12));
    EXPECT_EQ(DateToStr(dt.date()), "07.03.2024");
    // The default time shows the hour without a leading zero and minutes and seconds with one.
    EXPECT_EQ(TimeToStr(dt.time()), "9:05:04");
    EXPECT_EQ(DateTimeToStr(dt), "07.03.2024 9:05:04");
    // A time of exactly midnight drops the time part from DateTimeToStr.
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 3, 7), QTime(0, 0))), "07.03.2024");
    // The '/' in the format prints as the date separator '.', and 'mm' is the month here but
    // minutes in the next case, where it follows 'hh'.
    EXPECT_EQ(FormatDateTime("dd/mm/yy hh:nn:ss.zzz", dt), "07.03.24 09:05:04.012");
    EXPECT_EQ(FormatDateTime("hh:mm", dt), "09:05");
    EXPECT_EQ(FormatDateTime("'Дата:' d.m.yyyy", dt), "Дата: 7.3.2024");
}

// A format is read once whatever its runs of letters, and its result is
// held to the length asked for before it is built.
TEST(FormatSettings, FormatDateTimeReadsItsFormatOnceAndStopsAtTheBound) {
    const QDateTime dt(QDate(2024, 3, 7), QTime(9, 5, 4, 12));
    const QString c = QStringLiteral("07.03.2024 9:05:04");
    const qsizetype unbounded = std::numeric_limits<qsizetype>::max();
    // Runs of one letter split into tokens. 32769 'd' give 16384 "dd" and one "d". 32767 'z' give
    // 10922 "zzz" and one "z", which prints 12. A run of 'y' of any length prints the year once.
    // Quoted text, closed or not, is copied as it stands.
    const struct {
        QString format;
        qsizetype max;
        QString result;   // a null text: stopped at max
    } cases[] = {
        {QString(32768, u'c'), unbounded, c.repeated(32768)},
        {QString(1048576, u'c'), unbounded, c.repeated(1048576)},
        {QString(1048576, u'c'), 1048576, QString()},
        {QString(32768, u'C'), 18 * 32768, c.repeated(32768)},
        {QString(32769, u'd'), unbounded, QStringLiteral("07").repeated(16384) + u'7'},
        {QString(32767, u'z'), unbounded, QStringLiteral("012").repeated(10922) + QStringLiteral("12")},
        {QString(32768, u'y'), unbounded, QStringLiteral("2024")},
        {QStringLiteral("hm").repeated(16384), unbounded, QStringLiteral("95").repeated(16384)},
        {u'"' + QString(65536, u'd') + u'"', unbounded, QString(65536, u'd')},
        {u'\'' + QString(65536, u'd'), unbounded, QString(65536, u'd')},
    };
    for (const auto& t : cases) {
        // The trace shows only the first four characters and the length, since some formats are a
        // megabyte long.
        SCOPED_TRACE(t.format.left(4).toStdString() + " x" + std::to_string(t.format.size()));
        const qint64 before = FormatCharactersRead();
        QString out;
        // The return value tells whether the whole result fit within max; out holds whatever was
        // built either way.
        const bool whole = FormatDateTimeWithin(t.format, dt, t.max, out);
        // Each character once (the closing quote an unclosed text lacks
        // counted as read), and the settings' formats once for "c".
        const qsizetype settings = Formats().ShortDateFormat.size() + Formats().LongTimeFormat.size();
        // The read counter may grow by one pass over the format plus one pass over each settings
        // format, however many 'c' tokens expand them.
        EXPECT_LE(FormatCharactersRead() - before, t.format.size() + 1 + settings);
        EXPECT_EQ(whole, !t.result.isNull());
        if (whole) {
            EXPECT_TRUE(out == t.result) << out.size() << " characters, " << t.result.size() << " expected";
        } else {
            EXPECT_LE(out.size(), t.max);
            // When stopped, out holds only whole "c" expansions. With max 1048576 and 18
            // characters each, that is 58254 copies, or 1048572 characters.
            EXPECT_TRUE(out == c.repeated(t.max / c.size()));
        }
    }
    // Without a bound the same format gives 32768 × 18 = 589824 characters.
    EXPECT_EQ(FormatDateTime(QString(32768, u'c'), dt).size(), 32768 * c.size());
}

TEST(FormatSettings, ParsesWhatItWrites) {
    EXPECT_EQ(StrToDate("07.03.2024"), QDate(2024, 3, 7));
    // A two-digit year is widened: 24 gives 2024 and 99 gives 1999.
    EXPECT_EQ(StrToDate("7.3.24"), QDate(2024, 3, 7));
    EXPECT_EQ(StrToDate("7.3.99"), QDate(1999, 3, 7));
    // An impossible day gives an invalid date rather than rolling over into March.
    EXPECT_FALSE(StrToDate("31.02.2024").isValid());
    EXPECT_FALSE(StrToDate("abc").isValid());
    EXPECT_EQ(StrToDateTime("07.03.2024 9:05:04"), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4)));
    EXPECT_EQ(StrToTime("23:59"), QTime(23, 59));
}

TEST(FormatSettings, FloatsUseTheFixedDecimalSeparator) {
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(FloatToStr(-2), "-2");
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet prints as "0,3", so output is rounded to fewer
    // digits.
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
    bool ok = false;
    EXPECT_DOUBLE_EQ(StrToFloat("3,25", &ok), 3.25);
    EXPECT_TRUE(ok);
    // Input accepts both the comma and the point as separator.
    EXPECT_DOUBLE_EQ(StrToFloat("3.25", &ok), 3.25);
    StrToFloat("x", &ok);
    EXPECT_FALSE(ok);
}

TEST(Trace, LinesEndInCrLfAndGoToTheSink) {
    QStringList lines;
    // SetTraceSink returns the sink it replaces; putting that back keeps later tests on the
    // default output.
    auto old = SetTraceSink([&](const QString& l) { lines << l; });
    Trace("UpdateTables start");
    SetTraceSink(old);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], "UpdateTables start\r\n");
}

TEST(SettingsStore, KeysMirrorRegistryPaths) {
    QTemporaryDir dir;
    // Pointing the store at a temporary file keeps the test off the real settings, and the empty
    // name at the end resets it.
    SettingsStore::SetFileName(dir.filePath("reg.ini"));
    SettingsStore::Write("Software\\Tavrune\\Pelvastor", "Server", "Журнал-сервер");
    SettingsStore::Sync();
    EXPECT_EQ(SettingsStore::Read("Software\\Tavrune\\Pelvastor", "Server").toString(), "Журнал-сервер");
    EXPECT_EQ(SettingsStore::Names("Software\\Tavrune\\Pelvastor"), QStringList{"Server"});
    // A missing name returns the default passed in, 7.
    EXPECT_EQ(SettingsStore::Read("Software\\Tavrune\\Pelvastor", "Missing", 7).toInt(), 7);
    SettingsStore::SetFileName({});
}
