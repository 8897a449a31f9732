// Building prepared pages over in-memory data sets: groups with totals,
// page breaks, page N of M, empty data, stretching, master and detail,
// dialog values and variables, and errors that name the object.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <limits>

#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/engine/Builder.h"
#include "platform/report/prepared/Prepared.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/ReportFixture.h"

namespace {

using rpt::allTexts;
using rpt::texts;

// A dictionary of `levels` variables, each using the next `uses` times
// ("v1=v2 + v2", "v2=v3 + v3", ...), the last one being `last`.
void fanOutVariables(TfrReport& r, int levels, int uses, const QString& last) {
    for (int i = 1; i < levels; ++i) {
        const QStringList terms(uses, QStringLiteral("v%1").arg(i + 1));
        r.Dictionary()->Variables.Add(QStringLiteral("v%1=%2").arg(i).arg(terms.join(QStringLiteral(" + "))));
    }
    r.Dictionary()->Variables.Add(QStringLiteral("v%1=%2").arg(levels).arg(last));
}

// What a report with the memo [v1] on its data band makes: its texts, or
// the error that refuses it.
QString buildVariableReport(TfrReport& r, const QString& dataSet) {
    rpt::memo(rpt::band(rpt::page(r), QStringLiteral("M"), btMasterData, 0, 20, dataSet), QStringLiteral("MM"),
              QStringLiteral("[v1]"));
    r.ShowDialogs = false;
    try {
        r.PrepareReport();
    } catch (const EReportError& e) {
        return e.message();
    }
    return allTexts(r.PreparedReport()).join(u'|');
}

class ReportBuilder : public ::testing::Test {
protected:
    // groups x perGroup rows: GRP "G1".., NAME "R<n>", AMOUNT n.
    void fillRows(int groups, int perGroup) {
        int n = 0;
        for (int g = 1; g <= groups; ++g)
            for (int i = 0; i < perGroup; ++i, ++n)
                rows.AddRow({QStringLiteral("G%1").arg(g), QStringLiteral("R%1").arg(n + 1), n + 1});
        rows.Open();
    }
    // Page header, group header and footer, master data, page footer with
    // page N of M, summary.
    void groupedReport() {
        TfrPage* p = rpt::page(report);
        rpt::memo(rpt::band(p, QStringLiteral("Title"), btReportTitle, 0, 30), QStringLiteral("TitleMemo"),
                  QStringLiteral("Отчет по записям"));
        rpt::memo(rpt::band(p, QStringLiteral("PageHeader"), btPageHeader, 40, 20), QStringLiteral("HeaderMemo"),
                  QStringLiteral("Шапка"));
        TfrBand* gh = rpt::band(p, QStringLiteral("GroupHeader"), btGroupHeader, 70, 20);
        gh->Condition = QStringLiteral("[T.Rows.\"GRP\"]");
        rpt::memo(gh, QStringLiteral("GroupMemo"), QStringLiteral("Группа [GRP]"));
        TfrBand* md = rpt::band(p, QStringLiteral("MasterData"), btMasterData, 100, 20, QStringLiteral("T.Rows"));
        rpt::memo(md, QStringLiteral("NameMemo"), QStringLiteral("[LINE#]. [NAME]"));
        rpt::memo(md, QStringLiteral("AmountMemo"), QStringLiteral("[AMOUNT]"), 300, 100);
        TfrBand* gf = rpt::band(p, QStringLiteral("GroupFooter"), btGroupFooter, 130, 20);
        rpt::memo(gf, QStringLiteral("TotalMemo"), QStringLiteral("Итого [GRP]: [SUM([AMOUNT])] из [COUNT()]"));
        rpt::memo(rpt::band(p, QStringLiteral("Summary"), btReportSummary, 160, 20), QStringLiteral("SumMemo"),
                  QStringLiteral("Всего [SUM(\"AMOUNT\")], среднее [AVG(AMOUNT)], [MIN(AMOUNT)]..[MAX(AMOUNT)]"));
        rpt::memo(rpt::band(p, QStringLiteral("PageFooter"), btPageFooter, 190, 20), QStringLiteral("FooterMemo"),
                  QStringLiteral("Страница [PAGE#] из [TOTALPAGES]"));
    }

    MemoryTestDataSet rows{{{"GRP", ftString, 10}, {"NAME", ftString, 20}, {"AMOUNT", ftInteger, 0}}};
    MemoryTestDataSet detail{{{"GRP", ftString, 10}, {"NOTE", ftString, 20}}};
    rpt::ScopedDataSets sets{{QStringLiteral("T.Rows"), &rows}, {QStringLiteral("T.Detail"), &detail}};
    TfrReport report;
};

TEST_F(ReportBuilder, GroupsTotalsAndPageNumbersAcrossPageBreaks) {
    fillRows(3, 20);   // 60 records of 20 px: more than one A4 page
    groupedReport();
    report.ShowDialogs = false;
    ASSERT_TRUE(report.PrepareReport());
    const TfrPreparedReport& r = report.PreparedReport();
    ASSERT_EQ(r.PageCount(), 2);
    EXPECT_FALSE(r.Empty);
    const QStringList all = allTexts(r);
    // Group sums: 1..20, 21..40, 41..60.
    EXPECT_TRUE(all.contains(QStringLiteral("Итого G1: 210 из 20")));
    EXPECT_TRUE(all.contains(QStringLiteral("Итого G2: 610 из 20")));
    EXPECT_TRUE(all.contains(QStringLiteral("Итого G3: 1010 из 20")));
    EXPECT_TRUE(all.contains(QStringLiteral("Всего 1830, среднее 30,5, 1..60")));
    EXPECT_EQ(all.count(QStringLiteral("Шапка")), 2);   // on every page
    EXPECT_EQ(texts(r.Pages[0]).first(), QStringLiteral("Отчет по записям"));
    // The footers at the bottom of each page, with the total known.
    for (int i = 0; i < 2; ++i) {
        const TfrPreparedObject& last = r.Pages[size_t(i)].Objects.back();
        EXPECT_EQ(last.Text, QStringLiteral("Страница %1 из 2").arg(i + 1));
        EXPECT_EQ(last.Rect.bottom() + 1, r.Pages[size_t(i)].Height - TfrPage::MmToPx(10));
    }
    // Records continue on page 2 and never run into the footer.
    const QStringList second = texts(r.Pages[1]);
    EXPECT_TRUE(second.contains(QStringLiteral("60. R60")));
    const int footerTop = r.Pages[0].Objects.back().Rect.top();
    for (const TfrPreparedObject& o : r.Pages[0].Objects) {
        if (&o != &r.Pages[0].Objects.back()) {
            EXPECT_LE(o.Rect.bottom(), footerTop);
        }
    }
    // A group header follows the footer of the group before it.
    const qsizetype footer = all.indexOf(QStringLiteral("Итого G1: 210 из 20"));
    EXPECT_EQ(all.value(footer + 1), QStringLiteral("Группа G2"));
    EXPECT_EQ(all.value(footer - 2), QStringLiteral("20. R20"));
    // Typed values ride along for the exports.
    for (const TfrPreparedObject& o : r.Pages[0].Objects) {
        if (o.Text == u"7") {
            EXPECT_EQ(o.Value, QVariant(qint64(7)));
        }
    }
}

// Page footers add up the records printed on their own page: a record that
// does not fit counts on the next page, where it is printed.
TEST_F(ReportBuilder, PageFooterTotalsCountTheRecordsPrintedOnTheirPage) {
    fillRows(7, 37);   // 259 records over several pages, groups breaking anywhere
    TfrPage* p = rpt::page(report);
    rpt::memo(rpt::band(p, QStringLiteral("PageHeader"), btPageHeader, 0, 20), QStringLiteral("HeaderMemo"),
              QStringLiteral("Шапка"));
    TfrBand* gh = rpt::band(p, QStringLiteral("GroupHeader"), btGroupHeader, 30, 25);
    gh->Condition = QStringLiteral("[GRP]");
    rpt::memo(gh, QStringLiteral("GroupMemo"), QStringLiteral("Группа [GRP]"));
    TfrBand* md = rpt::band(p, QStringLiteral("MasterData"), btMasterData, 60, 21, QStringLiteral("T.Rows"));
    rpt::memo(md, QStringLiteral("NameMemo"), QStringLiteral("[NAME]"));
    rpt::memo(md, QStringLiteral("AmountMemo"), QStringLiteral("[AMOUNT]"), 300, 100);
    rpt::memo(rpt::band(p, QStringLiteral("GroupFooter"), btGroupFooter, 90, 33), QStringLiteral("GroupTotal"),
              QStringLiteral("Итого [SUM(AMOUNT)]"));
    rpt::memo(rpt::band(p, QStringLiteral("PageFooter"), btPageFooter, 130, 20), QStringLiteral("FooterMemo"),
              QStringLiteral("На странице [SUM(AMOUNT)] в [COUNT()] записях, [COUNT] строк"));
    report.ShowDialogs = false;
    ASSERT_TRUE(report.PrepareReport());
    const TfrPreparedReport& r = report.PreparedReport();
    ASSERT_GE(r.PageCount(), 4);
    qint64 total = 0;
    int records = 0;
    for (const TfrPreparedPage& page : r.Pages) {
        // The records on the page, read from their printed names "R<n>"
        // (record n has the amount n).
        qint64 sum = 0;
        int count = 0;
        for (const QString& t : texts(page))
            if (t.startsWith(u'R')) sum += t.mid(1).toLongLong(), ++count;
        EXPECT_EQ(texts(page).last(), QStringLiteral("На странице %1 в %2 записях, %2 строк").arg(sum).arg(count));
        total += sum;
        records += count;
    }
    EXPECT_EQ(records, 259);
    EXPECT_EQ(total, 259 * 260 / 2);
}

// Whole-number totals stay exact past 2^53; one that leaves the 64-bit
// range is an error naming the object and the expression.
TEST_F(ReportBuilder, IntegerSumsAreExactOrAnError) {
    MemoryTestDataSet big{{{"V", ftLargeint, 0}}};
    const qint64 odd = (qint64(1) << 53) + 1;
    for (int i = 0; i < 3; ++i) big.AddRow({odd});
    big.Open();
    frDataSets().Add(QStringLiteral("T.Big"), &big);
    struct Remove { ~Remove() { frDataSets().Remove(QStringLiteral("T.Big")); } } remove;
    TfrPage* p = rpt::page(report);
    rpt::band(p, QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Big"));
    rpt::memo(rpt::band(p, QStringLiteral("S"), btReportSummary, 30, 20), QStringLiteral("SumMemo"),
              QStringLiteral("[SUM(V)]"));
    report.ShowDialogs = false;
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(allTexts(report.PreparedReport()), QStringList{QString::number(3 * odd)});
    big.Close();
    big.AddRow({std::numeric_limits<qint64>::max()});
    big.Open();
    try {
        report.PrepareReport();
        ADD_FAILURE();
    } catch (const EReportError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Ошибка в объекте \"SumMemo\", выражение \"SUM(V)\": Сумма вне диапазона целых чисел"));
    }
}

TEST_F(ReportBuilder, EmptyDataSetGivesTitleAndSummaryOnly) {
    rows.Open();
    groupedReport();
    report.ShowDialogs = false;
    report.PrintIfEmpty = false;
    ASSERT_TRUE(report.PrepareReport());
    const TfrPreparedReport& r = report.PreparedReport();
    ASSERT_EQ(r.PageCount(), 1);
    EXPECT_TRUE(r.Empty);
    EXPECT_FALSE(r.PrintIfEmpty);
    EXPECT_EQ(allTexts(r), QStringList({QStringLiteral("Отчет по записям"), QStringLiteral("Всего 0, среднее 0, ..")}));
}

// A multiple report is built once per record of its main data set; one
// whose data band walks that same data set comes out as a simple one.
TEST_F(ReportBuilder, MultipleReportIsBuiltOncePerRecordOfItsMainDataSet) {
    fillRows(1, 3);
    TfrDBDataSet link;
    link.DataSet = QStringLiteral("T.Rows");
    report.ShowDialogs = false;
    report.Dataset = &link;

    // A card: title and page footer only, no data band.
    TfrPage* p = rpt::page(report);
    rpt::memo(rpt::band(p, QStringLiteral("Title"), btReportTitle, 0, 30), QStringLiteral("CardMemo"),
              QStringLiteral("Запись [T.Rows.\"NAME\"]"));
    rpt::memo(rpt::band(p, QStringLiteral("PageFooter"), btPageFooter, 190, 20), QStringLiteral("FooterMemo"),
              QStringLiteral("[PAGE#] из [TOTALPAGES]"));
    report.ReportType = rtSimple;   // the main data set is used only by multiple reports
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.PreparedReport().PageCount(), 1);
    report.ReportType = rtMultiple;
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(allTexts(report.PreparedReport()),
              QStringList({"Запись R1", "1 из 3", "Запись R2", "2 из 3", "Запись R3", "3 из 3"}));
    EXPECT_FALSE(report.PreparedReport().Empty);

    // The main data set empty: one pass, marked empty.
    rows.Close();
    MemoryTestDataSet none{{{"GRP", ftString, 10}, {"NAME", ftString, 20}, {"AMOUNT", ftInteger, 0}}};
    none.Open();
    frDataSets().Add(QStringLiteral("T.None"), &none);
    link.DataSet = QStringLiteral("T.None");
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.PreparedReport().PageCount(), 1);
    EXPECT_TRUE(report.PreparedReport().Empty);
    frDataSets().Remove(QStringLiteral("T.None"));

    // An unknown main data set is an error, not a silent simple build.
    link.DataSet = QStringLiteral("T.Missing");
    EXPECT_THROW(report.PrepareReport(), EReportError);
}

TEST_F(ReportBuilder, MultipleReportWalkingItsMainDataSetIsBuiltOnce) {
    fillRows(3, 20);
    groupedReport();
    report.ShowDialogs = false;
    ASSERT_TRUE(report.PrepareReport());
    const QStringList simple = allTexts(report.PreparedReport());
    TfrDBDataSet link;
    link.DataSet = QStringLiteral("T.Rows");
    report.Dataset = &link;
    report.ReportType = rtMultiple;
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(allTexts(report.PreparedReport()), simple);
}

TEST_F(ReportBuilder, BadExpressionsNameObjectAndExpressionAndKeepThePages) {
    fillRows(1, 2);
    groupedReport();
    report.ShowDialogs = false;
    ASSERT_TRUE(report.PrepareReport());
    const QStringList before = allTexts(report.PreparedReport());
    auto* m = dynamic_cast<TfrMemoView*>(report.FindObject(QStringLiteral("AmountMemo")));
    const struct { const char* memo; const char* message; } cases[] = {
        {"[AMOUNT +]", "Ошибка в объекте \"AmountMemo\", выражение \"AMOUNT +\": Неожиданный конец выражения"},
        {"[T.Rows.\"NOPE\"]", "Ошибка в объекте \"AmountMemo\", выражение \"T.Rows.\"NOPE\"\": Неизвестное поле T.Rows.\"NOPE\""},
        {"[FOO(1)]", "Ошибка в объекте \"AmountMemo\", выражение \"FOO(1)\": Неизвестная функция FOO"},
        {"[X.Y.\"Z\"]", "Ошибка в объекте \"AmountMemo\", выражение \"X.Y.\"Z\"\": Неизвестный набор данных X.Y"},
        {"[AMOUNT / 0]", "Ошибка в объекте \"AmountMemo\", выражение \"AMOUNT / 0\": Деление на ноль"},
        {"[AMOUNT", "Ошибка в объекте \"AmountMemo\", выражение \"[AMOUNT\": Не закрыта скобка \"[\""},
    };
    for (const auto& c : cases) {
        m->Memo.SetText(QString::fromUtf8(c.memo));
        try {
            report.PrepareReport();
            ADD_FAILURE() << c.memo;
        } catch (const EReportError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_EQ(allTexts(report.PreparedReport()), before) << c.memo;
    }
    auto* gh = dynamic_cast<TfrBand*>(report.FindObject(QStringLiteral("GroupHeader")));
    m->Memo.SetText(QStringLiteral("[AMOUNT]"));
    gh->Condition = QStringLiteral("[GRP] +");
    EXPECT_THROW(report.PrepareReport(), EReportError);
}

// Sizes no prepared page holds, and child bands that lead back to
// themselves, are errors naming the object; the pages stay as they were,
// and whatever is built saves a prepared file that reads back.
TEST_F(ReportBuilder, SizesNoPageHoldsAndChildBandCyclesAreErrors) {
    fillRows(1, 3);
    groupedReport();
    report.ShowDialogs = false;
    ASSERT_TRUE(report.PrepareReport());
    const QByteArray before = report.PreparedReport().Save();
    auto* page = dynamic_cast<TfrPage*>(report.FindObject(QStringLiteral("Page1")));
    auto* data = dynamic_cast<TfrBand*>(report.FindObject(QStringLiteral("MasterData")));
    auto* footer = dynamic_cast<TfrBand*>(report.FindObject(QStringLiteral("GroupFooter")));
    auto* memo = dynamic_cast<TfrMemoView*>(report.FindObject(QStringLiteral("AmountMemo")));
    auto* line = new TfrLineView(&report);
    line->SetName(QStringLiteral("Line1"));
    line->SetParent(data);
    const int maxInt = std::numeric_limits<int>::max();
    const struct {
        const char* what;
        std::function<void()> spoil, mend;
        const char* message;
    } cases[] = {
        {"paper of no width", [&] { page->PaperWidth = 0; }, [&] { page->PaperWidth = 210; },
         "Объект \"Page1\": PaperWidth = 0 вне допустимых пределов 1..26000"},
        {"paper past any page", [&] { page->PaperHeight = maxInt; }, [&] { page->PaperHeight = 297; },
         "Объект \"Page1\": PaperHeight = 2147483647 вне допустимых пределов 1..26000"},
        {"columns", [&] { page->Columns = 1000; }, [&] { page->Columns = 1; },
         "Объект \"Page1\": Columns = 1000 вне допустимых пределов 0..100"},
        {"band height", [&] { data->Height = maxInt; }, [&] { data->Height = 20; },
         "Объект \"MasterData\": Height = 2147483647 вне допустимых пределов 0..100000"},
        {"object position", [&] { memo->Left = -maxInt - 1; }, [&] { memo->Left = 300; },
         "Объект \"AmountMemo\": Left = -2147483648 вне допустимых пределов -100000..100000"},
        {"font height", [&] { memo->Font.SetHeight(-5000); }, [&] { memo->Font.SetHeight(-13); },
         "Объект \"AmountMemo\": Font.Height = -5000 вне допустимых пределов -2000..2000"},
        {"line width", [&] { line->LineWidth = -1; }, [&] { line->LineWidth = 1; },
         "Объект \"Line1\": LineWidth = -1 вне допустимых пределов 0..1000"},
        {"an object below what a page holds", [&] { memo->Top = 100000; }, [&] { memo->Top = 0; },
         "Объект \"AmountMemo\" выходит за пределы страницы"},
        {"a band its own child", [&] { footer->ChildBand = QStringLiteral("GroupFooter"); },
         [&] { footer->ChildBand.clear(); },
         "Бэнд \"GroupFooter\": дочерние бэнды образуют цикл (GroupFooter)"},
        {"two bands each other's child",
         [&] {
             footer->ChildBand = QStringLiteral("Summary");
             dynamic_cast<TfrBand*>(report.FindObject(QStringLiteral("Summary")))->ChildBand =
                 QStringLiteral("GroupFooter");
         },
         [&] {
             footer->ChildBand.clear();
             dynamic_cast<TfrBand*>(report.FindObject(QStringLiteral("Summary")))->ChildBand.clear();
         },
         "Бэнд \"GroupFooter\": дочерние бэнды образуют цикл (Summary)"},
    };
    for (const auto& c : cases) {
        c.spoil();
        // The stream keeps whatever was set, so the designer can mend it.
        TfrReport copy;
        copy.LoadFromStream(report.SaveToStream());
        EXPECT_EQ(copy.SaveToStream(), report.SaveToStream()) << c.what;
        try {
            report.PrepareReport();
            ADD_FAILURE() << c.what;
        } catch (const EReportError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.what;
        }
        EXPECT_EQ(report.PreparedReport().Save(), before) << c.what;
        c.mend();
    }
    // A stretched text taller than any page is refused the same way.
    rows.Close();
    rows.AddRow({QStringLiteral("G1"), QStringLiteral("слово ").repeated(3000), 4});
    rows.Open();
    data->Stretched = true;
    auto* name = dynamic_cast<TfrMemoView*>(report.FindObject(QStringLiteral("NameMemo")));
    name->Stretched = true;
    name->Width = 8;
    try {
        report.PrepareReport();
        ADD_FAILURE() << "a text taller than any page";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Объект \"NameMemo\" выходит за пределы страницы"));
    }
    // Tall, but within a page's reach: built, and its file reads back.
    name->Width = 200;
    ASSERT_TRUE(report.PrepareReport());
    TfrPreparedReport back;
    back.Load(report.PreparedReport().Save());
    EXPECT_EQ(back.Save(), report.PreparedReport().Save());
}

TEST_F(ReportBuilder, StretchedTextPushesWhatFollows) {
    // Words, and a word too long for a line, both wrap.
    rows.AddRow({QStringLiteral("G"), QString(20, u'я') + QStringLiteral(" слово").repeated(40) + u' ' + QString(300, u'ж'), 1});
    rows.AddRow({QStringLiteral("G"), QStringLiteral("коротко"), 2});
    rows.Open();
    TfrPage* p = rpt::page(report);
    TfrBand* md = rpt::band(p, QStringLiteral("Data"), btMasterData, 0, 20, QStringLiteral("T.Rows"));
    md->Stretched = true;
    TfrMemoView* longMemo = rpt::memo(md, QStringLiteral("Long"), QStringLiteral("[NAME]"), 0, 150, 24);
    longMemo->Stretched = true;
    TfrMemoView* below = rpt::memo(md, QStringLiteral("Below"), QStringLiteral("[AMOUNT]"), 0, 150);
    below->Top = 26;
    md->Height = 48;
    report.ShowDialogs = false;
    report.PrepareReport();
    const auto& objs = report.PreparedReport().Pages[0].Objects;
    ASSERT_EQ(objs.size(), 4u);
    EXPECT_GT(objs[0].Rect.height(), 100);                          // grown to its text
    EXPECT_EQ(objs[1].Rect.top(), objs[0].Rect.bottom() + 3);        // pushed down, gap kept
    EXPECT_EQ(objs[2].Rect.top(), objs[1].Rect.bottom() + 1);        // the next record after the grown band
    EXPECT_EQ(objs[2].Rect.height(), 24);                            // short text keeps its height
}

TEST_F(ReportBuilder, DetailIsReadAgainForEachMasterRecord) {
    fillRows(2, 1);
    detail.AddRow({QStringLiteral("G1"), QStringLiteral("a")});
    detail.AddRow({QStringLiteral("G2"), QStringLiteral("b")});
    detail.AddRow({QStringLiteral("G2"), QStringLiteral("c")});
    int rereads = 0;
    frDataSets().SetReread(QStringLiteral("T.Detail"), [&](TDataSet* d) {
        ++rereads;
        d->SetFilter(QStringLiteral("GRP = '%1'").arg(rows.FieldByName(QStringLiteral("GRP"))->AsString()));
        d->SetFiltered(true);
        d->Close();
        d->Open();
    });
    TfrPage* p = rpt::page(report);
    rpt::memo(rpt::band(p, QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Rows")), QStringLiteral("MM"),
              QStringLiteral("[GRP]"));
    rpt::memo(rpt::band(p, QStringLiteral("D"), btDetailData, 30, 20, QStringLiteral("T.Detail")),
              QStringLiteral("DM1"), QStringLiteral("- [NOTE] ([LINE#])"));
    rpt::memo(rpt::band(p, QStringLiteral("DF"), btDetailFooter, 60, 20), QStringLiteral("DFM"),
              QStringLiteral("[COUNT()] шт."));
    report.ShowDialogs = false;
    report.PrepareReport();
    EXPECT_EQ(rereads, 2);
    EXPECT_EQ(allTexts(report.PreparedReport()),
              QStringList({"G1", "- a (1)", "1 шт.", "G2", "- b (1)", "- c (2)", "2 шт."}));
}

// A card per record with the record's own history: the data set that
// follows the record is read again for each pass.
TEST_F(ReportBuilder, MultipleReportReadsAgainWhatFollowsTheRecord) {
    fillRows(2, 1);
    detail.AddRow({QStringLiteral("G1"), QStringLiteral("a")});
    detail.AddRow({QStringLiteral("G2"), QStringLiteral("b")});
    detail.AddRow({QStringLiteral("G2"), QStringLiteral("c")});
    frDataSets().SetReread(QStringLiteral("T.Detail"), [&](TDataSet* d) {
        d->SetFilter(QStringLiteral("GRP = '%1'").arg(rows.FieldByName(QStringLiteral("GRP"))->AsString()));
        d->SetFiltered(true);
        d->Close();
        d->Open();
    });
    TfrPage* p = rpt::page(report);
    rpt::memo(rpt::band(p, QStringLiteral("T"), btReportTitle, 0, 20), QStringLiteral("TM"),
              QStringLiteral("Карточка [T.Rows.\"GRP\"]"));
    rpt::memo(rpt::band(p, QStringLiteral("M"), btMasterData, 30, 20, QStringLiteral("T.Detail")),
              QStringLiteral("MM"), QStringLiteral("- [NOTE]"));
    TfrDBDataSet link;
    link.DataSet = QStringLiteral("T.Rows");
    report.Dataset = &link;
    report.ReportType = rtMultiple;
    report.ShowDialogs = false;
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(allTexts(report.PreparedReport()),
              QStringList({"Карточка G1", "- a", "Карточка G2", "- b", "- c"}));
}

TEST_F(ReportBuilder, DialogValuesAndVariablesByName) {
    fillRows(1, 1);
    auto* dlg = new TfrDialogPage(&report);
    dlg->SetName(QStringLiteral("Dialog1"));
    auto* edit = new TfrEditControl(&report);
    edit->SetName(QStringLiteral("Edit1"));
    edit->Text = QStringLiteral("объект");
    edit->SetParent(dlg);
    auto* check = new TfrCheckBoxControl(&report);
    check->SetName(QStringLiteral("Check1"));
    check->Checked = true;
    check->SetParent(dlg);
    report.Dictionary()->Variables.Add(QStringLiteral("Двойной=[AMOUNT] * 2"));
    report.Dictionary()->Variables.Add(QStringLiteral("Петля=Петля + 1"));
    TfrPage* p = rpt::page(report);
    TfrMemoView* m = rpt::memo(rpt::band(p, QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Rows")),
                               QStringLiteral("MM"), QStringLiteral("[Edit1] [IF(Check1, 'да', 'нет')] [Двойной]"));
    report.ShowDialogs = false;
    report.PrepareReport();
    EXPECT_EQ(allTexts(report.PreparedReport()), QStringList({"объект да 2"}));
    m->Memo.SetText(QStringLiteral("[Петля]"));
    EXPECT_THROW(report.PrepareReport(), EReportError);   // a variable naming itself ends, with an error
}

// Variables that use each other many times over (v1 = v2 + v2, ...) cost
// one evaluation of each text per record, not one per use: the values are
// the exact integers, and each record gets its own.
TEST_F(ReportBuilder, VariablesUsedManyTimesOverAreComputedOncePerRecord) {
    fillRows(1, 3);   // AMOUNT 1, 2, 3
    const struct {
        int levels, uses;
    } cases[] = {{30, 2}, {40, 2}, {11, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 levels, %2 uses").arg(c.levels).arg(c.uses).toStdString());
        TfrReport r;
        fanOutVariables(r, c.levels, c.uses, QStringLiteral("[AMOUNT]"));
        TfrBand* md = rpt::band(rpt::page(r), QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Rows"));
        rpt::memo(md, QStringLiteral("Top"), QStringLiteral("[v1]"));
        rpt::memo(md, QStringLiteral("Again"), QStringLiteral("[v2 * %1]").arg(c.uses), 200);
        rpt::memo(md, QStringLiteral("Last"), QStringLiteral("[NAME]: [v%1]").arg(c.levels), 400);
        TfrReportBuilder builder(&r);
        TfrPreparedReport out;
        builder.Build(out);
        EXPECT_EQ(builder.VariableEvaluations(), std::vector<int>(size_t(c.levels), 3));

        qint64 scale = 1;
        for (int i = 1; i < c.levels; ++i) scale *= c.uses;
        ASSERT_EQ(out.Pages.size(), 1u);
        const std::vector<TfrPreparedObject>& objects = out.Pages[0].Objects;
        ASSERT_EQ(objects.size(), 9u);
        for (int record = 0; record < 3; ++record) {
            const qint64 amount = record + 1;
            const TfrPreparedObject& top = objects[size_t(3 * record)];
            EXPECT_EQ(top.Value.typeId(), QMetaType::LongLong);
            EXPECT_EQ(top.Value.toLongLong(), amount * scale);
            EXPECT_EQ(top.Text, QString::number(amount * scale));
            EXPECT_EQ(objects[size_t(3 * record + 1)].Text, QString::number(amount * scale));
            EXPECT_EQ(objects[size_t(3 * record + 2)].Text, QStringLiteral("R%1: %1").arg(amount));
        }
    }
}

// A long chain gives its value; one too long for the stack says so, naming
// the variable, and so does one whose expressions nest too deep together; a
// variable that uses itself (directly or through another) says that; a sum
// past the 64-bit integers is an error, never rounded.
TEST_F(ReportBuilder, VariableChainsGiveTheirValueOrSayWhatIsWrong) {
    fillRows(1, 2);
    const QString inMemo = QStringLiteral("Ошибка в объекте \"MM\", выражение \"v1\": ");
    const struct {
        const char* name;
        std::function<void(TfrReport&)> dictionary;
        QString result;
    } cases[] = {
        {"chain of 40", [](TfrReport& r) { fanOutVariables(r, 40, 1, QStringLiteral("1")); },
         QStringLiteral("1|1")},
        {"chain of 40 adding 1",
         [](TfrReport& r) {
             for (int i = 1; i < 40; ++i)
                 r.Dictionary()->Variables.Add(QStringLiteral("v%1=v%2 + 1").arg(i).arg(i + 1));
             r.Dictionary()->Variables.Add(QStringLiteral("v40=AMOUNT"));
         },
         QStringLiteral("40|41")},
        {"chain of 300", [](TfrReport& r) { fanOutVariables(r, 300, 1, QStringLiteral("1")); },
         inMemo + QStringLiteral("Переменная v257: цепочка вложенных переменных длиннее 256")},
        {"itself", [](TfrReport& r) { r.Dictionary()->Variables.Add(QStringLiteral("v1=v1 + 1")); },
         inMemo + QStringLiteral("Переменная v1 ссылается сама на себя")},
        {"each other",
         [](TfrReport& r) {
             r.Dictionary()->Variables.Add(QStringLiteral("v1=v2"));
             r.Dictionary()->Variables.Add(QStringLiteral("v2=v1"));
         },
         inMemo + QStringLiteral("Переменная v1 ссылается сама на себя")},
        {"a loop further down",
         [](TfrReport& r) {
             r.Dictionary()->Variables.Add(QStringLiteral("v1=v2 + v3"));
             r.Dictionary()->Variables.Add(QStringLiteral("v2=1"));
             r.Dictionary()->Variables.Add(QStringLiteral("v3=v4 * 2"));
             r.Dictionary()->Variables.Add(QStringLiteral("v4=IF(LINE# > 0, v3, 0)"));
         },
         inMemo + QStringLiteral("Переменная v3 ссылается сама на себя")},
        {"deep expressions in a long chain",
         [](TfrReport& r) {
             for (int i = 1; i <= 256; ++i)
                 r.Dictionary()->Variables.Add(QStringLiteral("v%1=%2v%3%4")
                                                   .arg(i)
                                                   .arg(QStringLiteral("IF(1, ").repeated(150))
                                                   .arg(i + 1)
                                                   .arg(QStringLiteral(", 0)").repeated(150)));
         },
         inMemo + QStringLiteral("Слишком глубокая вложенность выражений")},
        {"doubling past 2^63", [](TfrReport& r) { fanOutVariables(r, 65, 2, QStringLiteral("1")); },
         inMemo + QStringLiteral("Результат вне диапазона целых чисел")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrReport r;
        c.dictionary(r);
        EXPECT_EQ(buildVariableReport(r, QStringLiteral("T.Rows")), c.result);
    }
}

// The value kept for a variable is the one for where the build stands:
// short field names read the band's own data set, LINE# counts the band's
// records and PAGE# is the page's, also where no data set moved between two
// bands (a group header and its record; a detail record that goes over to
// the next page, the page footer and the next page's header).
TEST_F(ReportBuilder, KeptVariablesFollowTheBandTheLineAndThePage) {
    fillRows(1, 2);
    for (const char* note : {"D1", "D2", "D3"}) detail.AddRow({QString::fromLatin1(note), QStringLiteral("x")});
    report.Dictionary()->Variables.Add(QStringLiteral("Группа=GRP"));
    report.Dictionary()->Variables.Add(QStringLiteral("Н=LINE#"));
    report.Dictionary()->Variables.Add(QStringLiteral("Стр=PAGE#"));
    report.Dictionary()->Variables.Add(QStringLiteral("Всё=Группа + '/' + STR(Н) + '/' + STR(Стр)"));
    TfrPage* p = rpt::page(report);
    // Page header, seven bands of 20 px and the page footer: the second
    // record's second detail record (LINE# 2 as its master's) goes over.
    p->TopMargin = p->BottomMargin = 0;
    p->PaperHeight = 48;
    rpt::memo(rpt::band(p, QStringLiteral("PH"), btPageHeader, 0, 20), QStringLiteral("PHM"),
              QStringLiteral("Шапка [Стр]"));
    TfrBand* gh = rpt::band(p, QStringLiteral("GH"), btGroupHeader, 30, 20);
    gh->Condition = QStringLiteral("GRP");
    rpt::memo(gh, QStringLiteral("GHM"), QStringLiteral("группа [Всё]"));
    rpt::memo(rpt::band(p, QStringLiteral("M"), btMasterData, 60, 20, QStringLiteral("T.Rows")),
              QStringLiteral("MM"), QStringLiteral("[Всё]"));
    rpt::memo(rpt::band(p, QStringLiteral("D"), btDetailData, 90, 20, QStringLiteral("T.Detail")),
              QStringLiteral("DM"), QStringLiteral("- [Всё]"));
    rpt::memo(rpt::band(p, QStringLiteral("PF"), btPageFooter, 120, 20), QStringLiteral("PFM"),
              QStringLiteral("Подвал [Всё]"));
    report.ShowDialogs = false;
    report.PrepareReport();
    const TfrPreparedReport& out = report.PreparedReport();
    ASSERT_EQ(out.Pages.size(), 2u);
    EXPECT_EQ(texts(out.Pages[0]), QStringList({"Шапка 1", "группа G1/0/1", "G1/1/1", "- D1/1/1", "- D2/2/1",
                                                "- D3/3/1", "G1/2/1", "- D1/1/1", "Подвал G1/2/1"}));
    EXPECT_EQ(texts(out.Pages[1]), QStringList({"Шапка 2", "- D2/2/2", "- D3/3/2", "Подвал G1/2/2"}));
}

TEST_F(ReportBuilder, DisabledDataSetIsRefused) {
    fillRows(1, 1);
    rpt::band(rpt::page(report), QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Rows"));
    report.Dictionary()->DisabledDataSets.Add(QStringLiteral("T.Rows"));
    report.ShowDialogs = false;
    try {
        report.PrepareReport();
        ADD_FAILURE();
    } catch (const EReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Бэнд \"M\": неизвестный или недоступный набор данных T.Rows"));
    }
}

TEST_F(ReportBuilder, StoredReportBuildsTheSamePagesAndPreparedFilesReadBack) {
    fillRows(3, 20);
    groupedReport();
    report.ShowDialogs = false;
    report.PrepareReport();
    TfrReport copy;
    copy.LoadFromStream(report.SaveToStream());
    copy.ShowDialogs = false;
    copy.PrepareReport();
    EXPECT_EQ(allTexts(copy.PreparedReport()), allTexts(report.PreparedReport()));
    EXPECT_EQ(copy.PreparedReport().Save(), report.PreparedReport().Save());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.frp"));
    report.PreparedReport().SaveToFile(file);
    TfrPreparedReport loaded;
    loaded.LoadFromFile(file);
    EXPECT_EQ(loaded.Save(), report.PreparedReport().Save());
    // Damaged files are refused whole.
    const QByteArray bytes = report.PreparedReport().Save();
    for (const QByteArray& bad : {bytes.left(bytes.size() - 7), bytes.left(10), QByteArray("JAPREP\0\0\0\x09", 10),
                                  QByteArray("nonsense")}) {
        TfrPreparedReport r = loaded;
        EXPECT_THROW(r.Load(bad), EReportError);
        EXPECT_EQ(r.Save(), bytes);
    }
}

// Texts that double through the dictionary (v1 = v2 + v2, ..., the last
// one 'x') give their exact length up to the bound of a text and stop past
// it, naming the variable that would have passed it, so nothing longer is
// built; an object's text is held to the bound with its segments, its
// lines and the page count it waits for; no prepared file holds more.
TEST_F(ReportBuilder, DoublingTextsStopAtTheBoundNamingTheVariable) {
    fillRows(1, 1);
    const qsizetype max = TfrPreparedReport::MaxTextLength;   // v1 of 21 levels
    const QString tooLong = QStringLiteral("Текст длиннее %1 знаков").arg(max);
    const QString inMemo = QStringLiteral("Ошибка в объекте \"MM\", выражение \"%1\": ");
    const QString inObject = QStringLiteral("Ошибка в объекте \"MM\": ") + tooLong;
    const struct {
        int levels;
        const char* memo;
        QString result;   // the memo's text, its length when long, or the error
    } cases[] = {
        {21, "[LENGTH(v1)]", QString::number(max)},
        {21, "[v1]", QStringLiteral("%1 знаков").arg(max)},
        {21, "[LENGTH(v1 + v21)]", inMemo.arg("LENGTH(v1 + v21)") + tooLong},
        {22, "[LENGTH(v1)]", inMemo.arg("LENGTH(v1)") + QStringLiteral("Переменная v1: текст длиннее %1 знаков").arg(max)},
        {30, "[LENGTH(v1)]", inMemo.arg("LENGTH(v1)") + QStringLiteral("Переменная v9: текст длиннее %1 знаков").arg(max)},
        {21, "[v2][v2]", QStringLiteral("%1 знаков").arg(max)},
        {21, "[v2]x[v2]", inObject},
        {21, "[v2]\n[v2]", inObject},
        {21, "[v2][TOTALPAGES][v2]", inObject},   // one more digit once the count is known
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo);
        TfrReport r;
        fanOutVariables(r, c.levels, 2, QStringLiteral("'x'"));
        rpt::memo(rpt::band(rpt::page(r), QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Rows")),
                  QStringLiteral("MM"), QString::fromUtf8(c.memo));
        r.ShowDialogs = false;
        QString result;
        try {
            r.PrepareReport();
            const QStringList all = allTexts(r.PreparedReport());
            ASSERT_EQ(all.size(), 1);
            result = all[0].size() > 100 ? QStringLiteral("%1 знаков").arg(all[0].size()) : all[0];
        } catch (const EReportError& e) {
            result = e.message();
        }
        EXPECT_EQ(result, c.result);
    }
    // A prepared file with a longer text is damaged.
    for (const qsizetype length : {max, max + 1}) {
        TfrPreparedReport prepared;
        TfrPreparedPage page;
        page.Width = page.Height = 100;
        page.Objects.push_back({TfrObjectKind::Text, 0, QRect(0, 0, 10, 10), QString(length, u'x'), QVariant(),
                                QString(), QByteArray()});
        prepared.Pages.push_back(std::move(page));
        TfrPreparedReport back;
        if (length <= max) EXPECT_NO_THROW(back.Load(prepared.Save()));
        else EXPECT_THROW(back.Load(prepared.Save()), EReportError);
    }
}

// Long texts repeated on every record stop the build once the report's
// texts together would pass their own bound, instead of filling memory: a
// text doubled through the dictionary up to the longest an object takes,
// shown by many objects on every record, builds up to the bound exactly
// and is refused one record past it.
TEST_F(ReportBuilder, TheTextsOfAWholeReportStopAtTheirBound) {
    constexpr int memos = 64;
    constexpr qsizetype perRecord = memos * TfrPreparedReport::MaxTextLength;
    static_assert(TfrPreparedReport::MaxReportText % perRecord == 0);
    const int fits = int(TfrPreparedReport::MaxReportText / perRecord);
    for (const int records : {fits, fits + 1}) {
        SCOPED_TRACE(records);
        MemoryTestDataSet data{{{"N", ftInteger, 0}}};
        for (int i = 0; i < records; ++i) data.AddRow({i});
        data.Open();
        rpt::ScopedDataSets sets{{QStringLiteral("T.Long"), &data}};
        TfrReport r;
        fanOutVariables(r, 21, 2, QStringLiteral("'x'"));   // v1: MaxTextLength characters
        TfrBand* band = rpt::band(rpt::page(r), QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Long"));
        for (int i = 1; i <= memos; ++i) rpt::memo(band, QStringLiteral("MM%1").arg(i), QStringLiteral("[v1]"));
        r.ShowDialogs = false;
        if (records == fits) {
            ASSERT_TRUE(r.PrepareReport());
            qsizetype total = 0;
            for (const QString& t : allTexts(r.PreparedReport())) total += t.size();
            EXPECT_EQ(total, TfrPreparedReport::MaxReportText);
            continue;
        }
        try {
            r.PrepareReport();
            ADD_FAILURE() << "built past the bound";
        } catch (const EReportError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Объект \"MM1\": в отчете больше %1 знаков текста")
                                       .arg(TfrPreparedReport::MaxReportText));
        }
    }
}

// A listing of a real journal's size builds: 200,000 records with a
// 1,000-character comment, three times what the whole report once held.
TEST_F(ReportBuilder, AListingOfTwoHundredThousandLongCommentsBuilds) {
    constexpr int records = 200000, length = 1000, kinds = 1000;
    // A thousand different comments, each shared by the records that show it.
    std::vector<QString> comments;
    for (int i = 0; i < kinds; ++i)
        comments.push_back(QStringLiteral("%1 ").arg(i, 4, 10, QLatin1Char('0')) + QString(length - 5, QChar(u'а' + i % 32)));
    MemoryTestDataSet data{{{"N", ftInteger, 0}, {"COMMENT", ftMemo, 0}}};
    for (int i = 0; i < records; ++i) data.AddRow({i + 1, comments[size_t(i % kinds)]});
    data.Open();
    rpt::ScopedDataSets sets{{QStringLiteral("T.Listing"), &data}};
    TfrReport r;
    TfrBand* band = rpt::band(rpt::page(r), QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Listing"));
    rpt::memo(band, QStringLiteral("Comment"), QStringLiteral("[COMMENT]"), 0, 700);
    r.ShowDialogs = false;
    ASSERT_TRUE(r.PrepareReport());
    const TfrPreparedReport& out = r.PreparedReport();
    qsizetype total = 0, objects = 0;
    bool inOrder = true;
    for (const TfrPreparedPage& p : out.Pages)
        for (const TfrPreparedObject& o : p.Objects) {
            inOrder = inOrder && o.Text == comments[size_t(objects % kinds)];
            total += o.Text.size(), ++objects;
        }
    EXPECT_EQ(objects, records);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(total, qsizetype(records) * length);
    EXPECT_GT(total, qsizetype(1) << 26);
}

}  // namespace
