// Long texts inside one step of a build: date formats of many letters cost
// their length and stop at the bound of a text; a memo of many text
// functions over a text at the bound lets the build's progress callback
// run all through it, so a cancel ends the build there.
#include <gtest/gtest.h>

#include "platform/core/FormatSettings.h"
#include "platform/report/engine/Builder.h"
#include "platform/report/prepared/Prepared.h"
#include "tests/support/ReportFixture.h"

namespace {

const qsizetype kMax = TfrPreparedReport::MaxTextLength;

// v1 = v2 + v2, ..., v<levels> = last: v1 holds 2^(levels-1) copies of last.
void doubling(TfrReport& r, int levels, const QString& last) {
    for (int i = 1; i < levels; ++i)
        r.Dictionary()->Variables.Add(QStringLiteral("v%1=v%2 + v%2").arg(i).arg(i + 1));
    r.Dictionary()->Variables.Add(QStringLiteral("v%1=%2").arg(levels).arg(last));
}

TfrMemoView* titleMemo(TfrReport& r, const QString& text) {
    r.ShowDialogs = false;
    return rpt::memo(rpt::band(rpt::page(r), QStringLiteral("Title"), btReportTitle, 0, 20), QStringLiteral("MM"),
                     text);
}

// The memo's text, or the error that stopped the build.
QString build(TfrReport& r) {
    try {
        TfrPreparedReport out;
        TfrReportBuilder(&r).Build(out);
        const QStringList all = rpt::allTexts(out);
        return all.size() == 1 ? all[0] : QStringLiteral("%1 texts").arg(all.size());
    } catch (const EReportError& e) {
        return e.message();
    }
}

// A format of 2^15 or 2^20 letters "c" (the short date, 10 characters, for
// the build's date), given to FORMATDATETIME or as the memo's display
// format: the short one gives the date that many times, the long one stops
// at the bound; either way the format is read once.
TEST(ReportTextCost, FormatsOfManyLettersAreReadOnceAndStopAtTheBound) {
    const QString tooLong = QStringLiteral("Текст длиннее %1 знаков").arg(kMax);
    for (const int levels : {16, 21}) {
        const qsizetype letters = qsizetype(1) << (levels - 1);
        for (const bool displayFormat : {false, true}) {
            SCOPED_TRACE(std::to_string(letters) + (displayFormat ? " as a display format" : " in FORMATDATETIME"));
            TfrReport r;
            const QString expr = displayFormat ? QStringLiteral("DATE") : QStringLiteral("FORMATDATETIME(v1, DATE)");
            if (displayFormat) titleMemo(r, u'[' + expr + u']')->DisplayFormat = QString(letters, u'c');
            else titleMemo(r, u'[' + expr + u']');
            doubling(r, levels, QStringLiteral("'c'"));
            const qint64 before = FormatCharactersRead();
            const QString text = build(r);
            EXPECT_LE(FormatCharactersRead() - before, letters + 100);
            if (letters * 10 <= kMax) {
                ASSERT_EQ(text.size(), letters * 10);
                EXPECT_TRUE(text == text.left(10).repeated(letters));
                EXPECT_EQ(StrToDate(text.left(10)), QDate::currentDate());
            } else {
                EXPECT_EQ(text, QStringLiteral("Ошибка в объекте \"MM\", выражение \"%1\": %2").arg(expr, tooLong));
            }
        }
    }
}

// One memo of 100 function terms over a text at the bound (v1, 'x' 2^20
// times), a long needle among them that the library's search would take
// hours over: the callback runs all through the one step, and a cancel it
// raises there ends the build with the prepared pages as they were.
TEST(ReportTextCost, AHundredTermsOverATextAtTheBoundCallTheHookThroughoutAndStopOnCancel) {
    const struct {
        const char* term;
        qint64 value;
    } kinds[] = {
        {"LENGTH(UPPERCASE(v1))", kMax},
        {"LENGTH(LOWERCASE(v1))", kMax},
        {"LENGTH(TRIM(v1))", kMax},
        {"LENGTH(COPY(v1, 2, 1048576))", kMax - 1},
        {"POS('y', v1)", 0},
        {"POS('X', UPPERCASE(v1))", 1},
        {"POS('y' + COPY(v1, 1, 524287), v1)", 0},
        {"POS(COPY(v1, 1, 524288), LOWERCASE(v1))", 1},
        {"LENGTH(STR(v1))", kMax},
        {"POS('xy', COPY(v1, 2, 1048576) + 'y')", kMax - 1},
    };
    QStringList terms;
    qint64 sum = 0;
    for (int i = 0; i < 100; ++i) {
        terms << QString::fromLatin1(kinds[i % 10].term);
        sum += kinds[i % 10].value;
    }
    TfrReport r;
    titleMemo(r, u'[' + terms.join(QStringLiteral(" + ")) + u']');
    doubling(r, 21, QStringLiteral("'x'"));

    int calls = 0;
    TfrPreparedReport out;
    {
        TfrReportBuilder b(&r);
        b.OnProgress = [&](int pages) {
            EXPECT_LE(pages, 1);
            ++calls;
        };
        b.Build(out);
    }
    ASSERT_EQ(rpt::allTexts(out), QStringList{QString::number(sum)});
    // A page end is one call; the rest came while the memo was evaluated,
    // at least one for each pass over the text.
    EXPECT_GE(calls, 100 * 16);

    const QByteArray before = out.Save();
    for (const int cancelAt : {1, calls / 2, calls - 1}) {
        SCOPED_TRACE(cancelAt);
        int seen = 0;
        TfrReportBuilder b(&r);
        b.OnProgress = [&](int) {
            if (++seen == cancelAt) throw EReportCancelled();
        };
        EXPECT_THROW(b.Build(out), EReportCancelled);
        EXPECT_EQ(seen, cancelAt);
        EXPECT_EQ(out.Save(), before);
    }
}

}  // namespace
