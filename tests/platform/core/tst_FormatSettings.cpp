#include <gtest/gtest.h>

#include "platform/core/FormatSettings.h"
#include "tests/support/QtPrint.h"
#include "platform/core/Settings.h"
#include "platform/core/Trace.h"

#include <QTemporaryDir>

TEST(FormatSettings, RussianDefaultsRegardlessOfTheHost) {
    const QDateTime dt(QDate(2024, 3, 7), QTime(9, 5, 4, 12));
    EXPECT_EQ(DateToStr(dt.date()), "07.03.2024");
    EXPECT_EQ(TimeToStr(dt.time()), "9:05:04");
    EXPECT_EQ(DateTimeToStr(dt), "07.03.2024 9:05:04");
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 3, 7), QTime(0, 0))), "07.03.2024");
    EXPECT_EQ(FormatDateTime("dd/mm/yy hh:nn:ss.zzz", dt), "07.03.24 09:05:04.012");
    EXPECT_EQ(FormatDateTime("hh:mm", dt), "09:05");
    EXPECT_EQ(FormatDateTime("'Дата:' d.m.yyyy", dt), "Дата: 7.3.2024");
}

TEST(FormatSettings, ParsesWhatItWrites) {
    EXPECT_EQ(StrToDate("07.03.2024"), QDate(2024, 3, 7));
    EXPECT_EQ(StrToDate("7.3.24"), QDate(2024, 3, 7));
    EXPECT_EQ(StrToDate("7.3.99"), QDate(1999, 3, 7));
    EXPECT_FALSE(StrToDate("31.02.2024").isValid());
    EXPECT_FALSE(StrToDate("abc").isValid());
    EXPECT_EQ(StrToDateTime("07.03.2024 9:05:04"), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 4)));
    EXPECT_EQ(StrToTime("23:59"), QTime(23, 59));
}

TEST(FormatSettings, FloatsUseTheFixedDecimalSeparator) {
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_EQ(FloatToStr(-2), "-2");
    EXPECT_EQ(FloatToStr(0.1 + 0.2), "0,3");
    bool ok = false;
    EXPECT_DOUBLE_EQ(StrToFloat("3,25", &ok), 3.25);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(StrToFloat("3.25", &ok), 3.25);
    StrToFloat("x", &ok);
    EXPECT_FALSE(ok);
}

TEST(Trace, LinesEndInCrLfAndGoToTheSink) {
    QStringList lines;
    auto old = SetTraceSink([&](const QString& l) { lines << l; });
    Trace("UpdateTables start");
    SetTraceSink(old);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0], "UpdateTables start\r\n");
}

TEST(SettingsStore, KeysMirrorRegistryPaths) {
    QTemporaryDir dir;
    SettingsStore::SetFileName(dir.filePath("reg.ini"));
    SettingsStore::Write("Software\\Tavrune\\Pelvastor", "Server", "Журнал-сервер");
    SettingsStore::Sync();
    EXPECT_EQ(SettingsStore::Read("Software\\Tavrune\\Pelvastor", "Server").toString(), "Журнал-сервер");
    EXPECT_EQ(SettingsStore::Names("Software\\Tavrune\\Pelvastor"), QStringList{"Server"});
    EXPECT_EQ(SettingsStore::Read("Software\\Tavrune\\Pelvastor", "Missing", 7).toInt(), 7);
    SettingsStore::SetFileName({});
}
