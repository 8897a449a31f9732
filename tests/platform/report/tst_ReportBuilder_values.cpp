// What each band prints where it stands: the page count reached through
// variables, texts that need the count and read the record as well, child
// bands of the detail band, the LINE# of a card's title, and kept variable
// values across records the build steps back to. Every expected text is
// worked out here from the rows and the page geometry.
#include <gtest/gtest.h>

#include <functional>

#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/engine/Builder.h"
#include "platform/report/prepared/Prepared.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/QtPrint.h"
#include "tests/support/ReportFixture.h"

namespace {

using rpt::allTexts;
using rpt::texts;

struct Row {
    QString grp, name;
    int amount;
};

class ReportValues : public ::testing::Test {
protected:
    void addRows(const std::vector<Row>& list) {
        for (const Row& r : list) rows.AddRow({r.grp, r.name, r.amount});
        rows.Open();
        data = list;
    }
    // n rows: GRP "G1", NAME "R<i>", AMOUNT i.
    void addRows(int n) {
        std::vector<Row> list;
        for (int i = 1; i <= n; ++i) list.push_back({QStringLiteral("G1"), QStringLiteral("R%1").arg(i), i});
        addRows(list);
    }
    // A page without margins, paper `mm` high.
    TfrPage* smallPage(TfrReport& r, int mm, int columns = 1) {
        TfrPage* p = rpt::page(r);
        p->TopMargin = p->BottomMargin = 0;
        p->PaperHeight = mm;
        p->Columns = columns;
        return p;
    }

    MemoryTestDataSet rows{{{"GRP", ftString, 10}, {"NAME", ftString, 20}, {"AMOUNT", ftInteger, 0}}};
    MemoryTestDataSet detail{{{"GRP", ftString, 10}, {"NOTE", ftString, 20}, {"AMOUNT", ftInteger, 0}}};
    rpt::ScopedDataSets sets{{QStringLiteral("T.Rows"), &rows}, {QStringLiteral("T.Detail"), &detail}};
    std::vector<Row> data;
};

// Page headers and footers whose variables reach the page count, directly
// or through other variables, on reports of 1, 2 and 3 pages in one and in
// two columns.
TEST_F(ReportValues, VariablesThatReachThePageCountPrintIt) {
    constexpr int kHeader = 20, kFooter = 20, kRow = 20;
    const struct {
        int pages, columns;
    } cases[] = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 pages, %2 columns").arg(c.pages).arg(c.columns).toStdString());
        TfrReport report;
        report.ShowDialogs = false;
        for (const char* v : {"vT=TOTALPAGES", "vT2=vT", "vRem=TOTALPAGES - PAGE#", "vRem2=vT2 - PAGE#",
                              "Всего=TOTALPAGES"})
            report.Dictionary()->Variables.Add(QString::fromUtf8(v));
        TfrPage* p = smallPage(report, 50, c.columns);
        TfrBand* ph = rpt::band(p, QStringLiteral("PH"), btPageHeader, 0, kHeader);
        rpt::memo(ph, QStringLiteral("PH1"), QStringLiteral("Страница [PAGE#] из [Всего]"));
        rpt::memo(ph, QStringLiteral("PH2"), QStringLiteral("[vT2] [vRem2]"), 300);
        rpt::memo(rpt::band(p, QStringLiteral("M"), btMasterData, 30, kRow, QStringLiteral("T.Pages")),
                  QStringLiteral("MM"), QStringLiteral("[NAME]"), 0, 100);
        rpt::memo(rpt::band(p, QStringLiteral("PF"), btPageFooter, 60, kFooter), QStringLiteral("PF1"),
                  QStringLiteral("[TOTALPAGES] [TOTALPAGES - PAGE#] [vT] [vRem] [vT2] [vRem2]"), 0, 400);

        // Rows fill every column of every page but the last, which gets one.
        const int perColumn = (p->PageHeightPx() - kHeader - kFooter) / kRow;
        const int n = perColumn * c.columns * (c.pages - 1) + 1;
        MemoryTestDataSet names{{{"NAME", ftString, 20}}};
        for (int i = 1; i <= n; ++i) names.AddRow({QStringLiteral("R%1").arg(i)});
        names.Open();
        const rpt::ScopedDataSets pagesSet{{QStringLiteral("T.Pages"), &names}};
        ASSERT_TRUE(report.PrepareReport());

        const TfrPreparedReport& out = report.PreparedReport();
        ASSERT_EQ(out.PageCount(), c.pages);
        int printed = 0;
        for (int page = 1; page <= c.pages; ++page) {
            const QStringList t = texts(out.Pages[size_t(page - 1)]);
            const int total = c.pages, rest = c.pages - page;
            ASSERT_GE(t.size(), 3);
            EXPECT_EQ(t[0], QStringLiteral("Страница %1 из %2").arg(page).arg(total));
            EXPECT_EQ(t[1], QStringLiteral("%1 %2").arg(total).arg(rest));
            EXPECT_EQ(t.last(), QStringLiteral("%1 %2 %1 %2 %1 %2").arg(total).arg(rest));
            printed += int(t.size()) - 3;
        }
        EXPECT_EQ(printed, n);
    }
}

// Texts that need the page count and read the record, LINE#, a variable
// over a field or a total print what they would have printed where their
// band stood, with the count filled in: 14 records over 3 pages.
TEST_F(ReportValues, TextsThatNeedThePageCountKeepTheirRecord) {
    constexpr int kRow = 20, kFooter = 20, kRows = 14;
    addRows(kRows);
    TfrReport report;
    report.ShowDialogs = false;
    report.Dictionary()->Variables.Add(QStringLiteral("vA=[T.Rows.\"AMOUNT\"] + 100"));
    report.Dictionary()->Variables.Add(QStringLiteral("vAll=STR(TOTALPAGES) + '/' + STR(vA)"));
    TfrPage* p = smallPage(report, 40);
    TfrBand* md = rpt::band(p, QStringLiteral("M"), btMasterData, 0, kRow, QStringLiteral("T.Rows"));
    // The expected text of each master memo for record n (amount n), its
    // page and the page count.
    using Expect = std::function<QString(int n, int page, int pages, qint64 sumSoFar)>;
    const struct {
        const char* memo;
        Expect expect;
    } memos[] = {
        {"[TOTALPAGES * 0 + vA]", [](int n, int, int, qint64) { return QString::number(n + 100); }},
        {"[IF(PAGE# = TOTALPAGES, vA, 0 - 1)]",
         [](int n, int page, int pages, qint64) { return QString::number(page == pages ? n + 100 : -1); }},
        {"[TOTALPAGES * 1000 + AMOUNT]", [](int n, int, int pages, qint64) { return QString::number(pages * 1000 + n); }},
        {"[TOTALPAGES - PAGE#]:[LINE# + TOTALPAGES * 0]",
         [](int n, int page, int pages, qint64) { return QStringLiteral("%1:%2").arg(pages - page).arg(n); }},
        {"[TOTALPAGES * 0 + SUM(AMOUNT)]", [](int, int, int, qint64 sum) { return QString::number(sum); }},
        {"[vAll]", [](int n, int, int pages, qint64) { return QStringLiteral("%1/%2").arg(pages).arg(n + 100); }},
    };
    int left = 0;
    for (const auto& m : memos) {
        rpt::memo(md, QStringLiteral("MM%1").arg(left / 100), QString::fromUtf8(m.memo), left, 100);
        left += 100;
    }
    rpt::memo(rpt::band(p, QStringLiteral("PF"), btPageFooter, 40, kFooter), QStringLiteral("PF1"),
              QStringLiteral("[IF(PAGE# = TOTALPAGES, SUM(vA), 0)]"));
    ASSERT_TRUE(report.PrepareReport());
    const TfrPreparedReport& out = report.PreparedReport();

    const int perPage = (p->PageHeightPx() - kFooter) / kRow;
    const int pages = (kRows + perPage - 1) / perPage;
    ASSERT_EQ(pages, 3);
    ASSERT_EQ(out.PageCount(), pages);
    const int perRow = int(std::size(memos));
    qint64 sumSoFar = 0;
    for (int n = 1; n <= kRows; ++n) {
        sumSoFar += n;
        const int page = (n - 1) / perPage + 1;
        const QStringList t = texts(out.Pages[size_t(page - 1)]);
        const int first = (n - 1) % perPage * perRow;
        for (int k = 0; k < perRow; ++k)
            EXPECT_EQ(t.value(first + k), memos[k].expect(n, page, pages, sumSoFar)) << memos[k].memo << " row " << n;
    }
    for (int page = 1; page <= pages; ++page) {
        qint64 lastPageSum = 0;
        for (int n = 1; n <= kRows; ++n)
            if ((n - 1) / perPage + 1 == page) lastPageSum += n + 100;
        EXPECT_EQ(texts(out.Pages[size_t(page - 1)]).last(), QString::number(page == pages ? lastPageSum : 0))
            << "page " << page;
    }
}

// The page count decides the layout: groups on pages of their own once the
// count is known. The build settles on the count it prints; one that never
// settles is refused, naming the cause, and the pages stay as they were.
TEST_F(ReportValues, LayoutThatDependsOnThePageCountSettlesOrIsRefused) {
    addRows({{"G1", "R1", 1}, {"G1", "R2", 2}, {"G2", "R3", 3}, {"G3", "R4", 4}, {"G3", "R5", 5}});
    QStringList groups;
    for (const Row& r : data)
        if (!groups.contains(r.grp)) groups << r.grp;
    TfrReport report;
    report.ShowDialogs = false;
    TfrPage* p = rpt::page(report);
    TfrBand* gh = rpt::band(p, QStringLiteral("GH"), btGroupHeader, 0, 20);
    gh->StartNewPage = true;
    rpt::memo(gh, QStringLiteral("GHM"), QStringLiteral("[GRP] [TOTALPAGES]"));
    rpt::memo(rpt::band(p, QStringLiteral("M"), btMasterData, 30, 20, QStringLiteral("T.Rows")),
              QStringLiteral("MM"), QStringLiteral("[NAME]"));
    rpt::memo(rpt::band(p, QStringLiteral("PF"), btPageFooter, 60, 20), QStringLiteral("PFM"),
              QStringLiteral("[PAGE#] из [TOTALPAGES]"));

    // Before the count is known (0) everything is one group on one page;
    // with any count it is a page per group.
    gh->Condition = QStringLiteral("[IF(TOTALPAGES > 0, GRP, '')]");
    ASSERT_TRUE(report.PrepareReport());
    QStringList expected;
    const int pages = int(groups.size());
    for (int g = 0; g < pages; ++g) {
        expected << QStringLiteral("%1 %2").arg(groups[g]).arg(pages);
        for (const Row& r : data)
            if (r.grp == groups[g]) expected << r.name;
        expected << QStringLiteral("%1 из %2").arg(g + 1).arg(pages);
    }
    EXPECT_EQ(report.PreparedReport().PageCount(), pages);
    EXPECT_EQ(allTexts(report.PreparedReport()), expected);

    // A page per group only while the count is 1: 1 page makes 3, 3 make 1.
    const QByteArray before = report.PreparedReport().Save();
    gh->Condition = QStringLiteral("[IF(TOTALPAGES = 1, GRP, '')]");
    try {
        report.PrepareReport();
        ADD_FAILURE() << "a page count that never settles";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Число страниц отчета не устанавливается: тексты и условия с "
                                              "TOTALPAGES меняют его при каждом построении"));
    }
    EXPECT_EQ(report.PreparedReport().Save(), before);
}

// A stretched text that needs the page count is laid out with the count in
// it: as tall as the same text written out, pushing what follows as far.
TEST_F(ReportValues, StretchedTextWithThePageCountIsLaidOutWithIt) {
    addRows(3);
    const QString words = QStringLiteral(" слово").repeated(30);
    auto build = [&](const QString& text) {
        TfrReport report;
        report.ShowDialogs = false;
        report.Dictionary()->Variables.Add(QStringLiteral("Слова=IF(TOTALPAGES > 0, '%1', '')").arg(words));
        TfrBand* md = rpt::band(rpt::page(report), QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Rows"));
        md->Stretched = true;
        TfrMemoView* m = rpt::memo(md, QStringLiteral("Long"), text, 0, 120);
        m->Stretched = true;
        rpt::memo(md, QStringLiteral("Below"), QStringLiteral("[NAME]"), 0, 120)->Top = 22;
        md->Height = 42;
        EXPECT_TRUE(report.PrepareReport());
        std::vector<QRect> rects;
        for (const TfrPreparedObject& o : report.PreparedReport().Pages.at(0).Objects) rects.push_back(o.Rect);
        return std::make_pair(allTexts(report.PreparedReport()), rects);
    };
    const auto counted = build(QStringLiteral("[NAME][Слова] из [TOTALPAGES]"));
    QStringList literalTexts;
    for (const Row& r : data) literalTexts << r.name + words + QStringLiteral(" из 1") << r.name;
    EXPECT_EQ(counted.first, literalTexts);
    const auto literal = build(QStringLiteral("[NAME]%1 из 1").arg(words));
    EXPECT_EQ(literal.first, literalTexts);
    EXPECT_EQ(counted.second, literal.second);
    EXPECT_GT(counted.second[0].height(), 40);   // it did stretch
}

// A detail band's child bands (and theirs) read the detail record and its
// LINE#; the master's child reads the master's.
TEST_F(ReportValues, ChildBandsReadTheRecordOfTheirParentsDataBand) {
    addRows({{"G1", "R1", 1}, {"G2", "R2", 2}});
    const std::vector<Row> notes = {{"G1", "a", 10}, {"G1", "b", 20}, {"G2", "c", 30}, {"G1", "d", 40}};
    for (const Row& d : notes) detail.AddRow({d.grp, d.name, d.amount});
    detail.Open();
    frDataSets().SetReread(QStringLiteral("T.Detail"), [&](TDataSet* d) {
        d->SetFilter(QStringLiteral("GRP = '%1'").arg(rows.FieldByName(QStringLiteral("GRP"))->AsString()));
        d->SetFiltered(true);
        d->Close();
        d->Open();
    });
    TfrReport report;
    report.ShowDialogs = false;
    TfrPage* p = rpt::page(report);
    TfrBand* m = rpt::band(p, QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Rows"));
    rpt::memo(m, QStringLiteral("MM"), QStringLiteral("[LINE#] [NAME] [AMOUNT]"));
    m->ChildBand = QStringLiteral("MC");
    rpt::memo(rpt::band(p, QStringLiteral("MC"), btChild, 30, 20), QStringLiteral("MCM"),
              QStringLiteral("м [LINE#] [AMOUNT]"));
    TfrBand* d = rpt::band(p, QStringLiteral("D"), btDetailData, 60, 20, QStringLiteral("T.Detail"));
    rpt::memo(d, QStringLiteral("DM"), QStringLiteral("[LINE#] [NOTE]"));
    d->ChildBand = QStringLiteral("DC");
    TfrBand* dc = rpt::band(p, QStringLiteral("DC"), btChild, 90, 20);
    rpt::memo(dc, QStringLiteral("DCM"), QStringLiteral("д [LINE#] [AMOUNT] [GRP]"));
    dc->ChildBand = QStringLiteral("DCC");
    rpt::memo(rpt::band(p, QStringLiteral("DCC"), btChild, 120, 20), QStringLiteral("DCCM"),
              QStringLiteral("дд [LINE#] [AMOUNT]"));
    ASSERT_TRUE(report.PrepareReport());

    QStringList expected;
    for (size_t i = 0; i < data.size(); ++i) {
        const Row& r = data[i];
        expected << QStringLiteral("%1 %2 %3").arg(i + 1).arg(r.name).arg(r.amount)
                 << QStringLiteral("м %1 %2").arg(i + 1).arg(r.amount);
        int line = 0;
        for (const Row& n : notes) {
            if (n.grp != r.grp) continue;
            ++line;
            expected << QStringLiteral("%1 %2").arg(line).arg(n.name)
                     << QStringLiteral("д %1 %2 %3").arg(line).arg(n.amount).arg(n.grp)
                     << QStringLiteral("дд %1 %2").arg(line).arg(n.amount);
        }
    }
    EXPECT_EQ(allTexts(report.PreparedReport()), expected);
}

// Each card of a multiple report starts its LINE# again: its title and
// page header show 0, its records count from 1.
TEST_F(ReportValues, MultipleReportCardsStartTheirLineNumbersAgain) {
    addRows(3);
    const QStringList notes = {QStringLiteral("a"), QStringLiteral("b")};
    for (const QString& n : notes) detail.AddRow({QStringLiteral("G1"), n, 0});
    detail.Open();
    TfrReport report;
    report.ShowDialogs = false;
    TfrDBDataSet link;
    link.DataSet = QStringLiteral("T.Rows");
    report.Dataset = &link;
    report.ReportType = rtMultiple;
    TfrPage* p = rpt::page(report);
    rpt::memo(rpt::band(p, QStringLiteral("T"), btReportTitle, 0, 20), QStringLiteral("TM"),
              QStringLiteral("Карточка [T.Rows.\"NAME\"] [LINE#]"));
    rpt::memo(rpt::band(p, QStringLiteral("PH"), btPageHeader, 30, 20), QStringLiteral("PHM"),
              QStringLiteral("Шапка [LINE#]"));
    rpt::memo(rpt::band(p, QStringLiteral("M"), btMasterData, 60, 20, QStringLiteral("T.Detail")),
              QStringLiteral("MM"), QStringLiteral("[LINE#] [NOTE]"));
    ASSERT_TRUE(report.PrepareReport());

    QStringList expected;
    for (const Row& r : data) {
        expected << QStringLiteral("Карточка %1 0").arg(r.name) << QStringLiteral("Шапка 0");
        for (int i = 0; i < notes.size(); ++i) expected << QStringLiteral("%1 %2").arg(i + 1).arg(notes[i]);
    }
    EXPECT_EQ(allTexts(report.PreparedReport()), expected);
}

// A variable kept for a record is not given out for another one: the group
// footer, which steps back to the group's last record, sees that record's
// group, not the next one's that the group condition has just read.
TEST_F(ReportValues, KeptVariableFollowsTheRecordTheBuildStepsBackTo) {
    addRows({{"G1", "R1", 1}, {"G1", "R2", 2}, {"G2", "R3", 3}});
    TfrReport report;
    report.ShowDialogs = false;
    report.Dictionary()->Variables.Add(QStringLiteral("vg=GRP"));
    TfrPage* p = rpt::page(report);
    TfrBand* gh = rpt::band(p, QStringLiteral("GH"), btGroupHeader, 0, 20);
    gh->Condition = QStringLiteral("[vg]");
    rpt::memo(gh, QStringLiteral("GHM"), QStringLiteral("Группа [vg]"));
    rpt::memo(rpt::band(p, QStringLiteral("M"), btMasterData, 30, 20, QStringLiteral("T.Rows")),
              QStringLiteral("MM"), QStringLiteral("[NAME] [vg]"));
    rpt::memo(rpt::band(p, QStringLiteral("GF"), btGroupFooter, 60, 20), QStringLiteral("GFM"),
              QStringLiteral("Итого [vg]"));
    ASSERT_TRUE(report.PrepareReport());

    QStringList expected;
    for (size_t i = 0; i < data.size(); ++i) {
        if (i == 0 || data[i].grp != data[i - 1].grp) expected << QStringLiteral("Группа ") + data[i].grp;
        expected << data[i].name + u' ' + data[i].grp;
        if (i + 1 == data.size() || data[i + 1].grp != data[i].grp) expected << QStringLiteral("Итого ") + data[i].grp;
    }
    EXPECT_EQ(allTexts(report.PreparedReport()), expected);
}

}  // namespace
