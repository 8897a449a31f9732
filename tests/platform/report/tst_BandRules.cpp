// The band rules (platform/report/BANDS.md) on fixed reports: what child
// bands, group, column and page footers print, and where, each against
// values worked out here by plain loops over the rows and the page
// geometry; a child's totals also over a real query.
#include <gtest/gtest.h>

#include <map>

#include "platform/pg/PgQuery.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/engine/Builder.h"
#include "platform/report/prepared/Prepared.h"
#include "tests/platform/pg/PgTestConnection.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/ReportFixture.h"

namespace {

using rpt::allTexts;

struct Row {
    QString grp, sub;
    int amount;
};

// A printed text and where: page (from 1) and the left edge of its band.
struct Spot {
    QString text;
    int page, x;
    bool operator==(const Spot&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Spot& s) {
    return os << s.text.toStdString() << " @" << s.page << ":" << s.x;
}

std::vector<Spot> spots(const TfrPreparedReport& r) {
    std::vector<Spot> out;
    for (size_t p = 0; p < r.Pages.size(); ++p)
        for (const TfrPreparedObject& o : r.Pages[p].Objects)
            if (o.Kind == TfrObjectKind::Text) out.push_back({o.Text, int(p) + 1, o.Rect.left()});
    return out;
}

QStringList startingWith(const QStringList& all, const QString& prefix) {
    QStringList out;
    for (const QString& t : all)
        if (t.startsWith(prefix)) out << t;
    return out;
}

// The top-down walk of a page: a band goes to the next column (flow bands)
// or page when it passes the limit and the page already holds something.
struct Walk {
    int top, limit, left, step, columns;
    int page = 1, column = 0, y = 0, columnTop = 0, lowest = 0;
    bool body = false;
    Walk(const TfrPage* p, int reserved)
        : top(TfrPage::MmToPx(p->TopMargin)),
          limit(p->PageHeightPx() - TfrPage::MmToPx(p->BottomMargin) - reserved),
          left(TfrPage::MmToPx(p->LeftMargin)), columns(std::max(1, p->Columns)) {
        const int right = p->PageWidthPx() - TfrPage::MmToPx(p->RightMargin);
        const int gap = TfrPage::MmToPx(p->ColumnGap);
        step = (right - left - (columns - 1) * gap) / columns + gap;
        y = columnTop = lowest = top;
    }
    // Returns the x the band is drawn at.
    int place(int h, bool flow) {
        if (body && y + h > limit) {
            if (flow && column + 1 < columns) {
                ++column;
                y = columnTop;
            } else {
                ++page;
                column = 0;
                y = columnTop = lowest = top;
            }
        }
        const int x = left + (flow ? column * step : 0);
        y += h;
        lowest = std::max(lowest, y);
        body = true;
        return x;
    }
    // After the data: below every column.
    void leaveColumns() { y = lowest; }
};

class BandRules : public ::testing::Test {
protected:
    void addRows(const std::vector<Row>& list) {
        for (const Row& r : list) rows.AddRow({r.grp, r.sub, r.amount});
        rows.Open();
        data = list;
    }
    // n rows in one group: AMOUNT 1..n.
    void addRows(int n) {
        std::vector<Row> list;
        for (int i = 1; i <= n; ++i) list.push_back({QStringLiteral("G1"), QStringLiteral("S1"), i});
        addRows(list);
    }
    // A page without top and bottom margins, paper `mm` high.
    TfrPage* smallPage(int mm, int columns = 1) {
        TfrPage* p = rpt::page(report);
        p->TopMargin = p->BottomMargin = 0;
        p->PaperHeight = mm;
        p->Columns = columns;
        return p;
    }
    TfrBand* band(TfrPage* p, const QString& name, TfrBandType type, int top, const QString& text,
                  const QString& dataSet = QString()) {
        TfrBand* b = rpt::band(p, name, type, top, kBand, dataSet);
        rpt::memo(b, name + QStringLiteral("Memo"), text);
        return b;
    }
    const TfrPreparedReport& build() {
        report.ShowDialogs = false;
        report.PrepareReport();
        return report.PreparedReport();
    }
    // Detail rows are those of the master record's group.
    void detailFollowsMaster() {
        frDataSets().SetReread(QStringLiteral("T.Detail"), [this](TDataSet* d) {
            d->SetFilter(QStringLiteral("GRP = '%1'").arg(rows.FieldByName(QStringLiteral("GRP"))->AsString()));
            d->SetFiltered(true);
            d->Close();
            d->Open();
        });
    }

    static constexpr int kBand = 20;
    MemoryTestDataSet rows{{{"GRP", ftString, 10}, {"SUB", ftString, 10}, {"AMOUNT", ftInteger, 0}}};
    MemoryTestDataSet detail{{{"GRP", ftString, 10}, {"AMOUNT", ftInteger, 0}}};
    rpt::ScopedDataSets sets{{QStringLiteral("T.Rows"), &rows}, {QStringLiteral("T.Detail"), &detail}};
    TfrReport report;
    std::vector<Row> data;
};

// Sum and count of each run of equal keys, in order.
template <class Key>
std::vector<std::pair<qint64, int>> runs(const std::vector<Row>& rows, Key key) {
    std::vector<std::pair<qint64, int>> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i == 0 || key(rows[i]) != key(rows[i - 1])) out.push_back({0, 0});
        out.back().first += rows[i].amount;
        ++out.back().second;
    }
    return out;
}

TEST_F(BandRules, ChildOfAGroupFooterShowsItsGroupsTotals) {
    addRows({{"G1", "", 1}, {"G1", "", 2}, {"G2", "", 3}, {"G3", "", 4}, {"G3", "", 5}, {"G3", "", 6}});
    TfrPage* p = rpt::page(report);
    band(p, "GH", btGroupHeader, 0, "g [GRP]")->Condition = QStringLiteral("[GRP]");
    band(p, "MD", btMasterData, 30, "r [AMOUNT]", "T.Rows");
    band(p, "GF", btGroupFooter, 60, "Итого [SUM(AMOUNT)]")->ChildBand = QStringLiteral("GFC");
    band(p, "GFC", btChild, 90, "c [SUM(AMOUNT)] [COUNT()]");
    QStringList footers, children;
    for (const auto& [sum, count] : runs(data, [](const Row& r) { return r.grp; })) {
        footers << QStringLiteral("Итого %1").arg(sum);
        children << QStringLiteral("c %1 %2").arg(sum).arg(count);
    }
    const QStringList all = allTexts(build());
    EXPECT_EQ(startingWith(all, "Итого"), footers);
    EXPECT_EQ(startingWith(all, "c "), children);   // old code: "c 3 2", "c 6 3", "c 21 6"
}

TEST_F(BandRules, ChildOfADetailFooterShowsTheMasterRowsDetails) {
    addRows({{"M1", "", 0}, {"M2", "", 0}, {"M3", "", 0}});
    const std::vector<std::pair<QString, int>> details{{"M1", 5}, {"M1", 7}, {"M2", 1}, {"M3", 2}, {"M3", 3}, {"M3", 4}};
    for (const auto& [grp, amount] : details) detail.AddRow({grp, amount});
    detailFollowsMaster();
    TfrPage* p = rpt::page(report);
    band(p, "MD", btMasterData, 0, "m [GRP]", "T.Rows");
    band(p, "DD", btDetailData, 30, "d [AMOUNT]", "T.Detail");
    band(p, "DF", btDetailFooter, 60, "df [SUM(AMOUNT)]")->ChildBand = QStringLiteral("DFC");
    band(p, "DFC", btChild, 90, "dc [SUM(AMOUNT)] [COUNT()]");
    QStringList expected;
    for (const Row& m : data) {
        qint64 sum = 0;
        int count = 0;
        for (const auto& [grp, amount] : details)
            if (grp == m.grp) sum += amount, ++count;
        expected << QStringLiteral("dc %1 %2").arg(sum).arg(count);
    }
    EXPECT_EQ(startingWith(allTexts(build()), "dc "), expected);
}

// A child named by a master and a detail data band reads the parent it
// follows: its record, its LINE#.
TEST_F(BandRules, ChildReadsTheParentItFollows) {
    addRows({{"M1", "", 100}, {"M2", "", 200}});
    const std::vector<std::pair<QString, int>> details{{"M1", 1}, {"M1", 2}, {"M2", 3}};
    for (const auto& [grp, amount] : details) detail.AddRow({grp, amount});
    detailFollowsMaster();
    TfrPage* p = rpt::page(report);
    band(p, "MD", btMasterData, 0, "m [AMOUNT]", "T.Rows")->ChildBand = QStringLiteral("C");
    band(p, "DD", btDetailData, 30, "d [AMOUNT]", "T.Detail")->ChildBand = QStringLiteral("C");
    band(p, "C", btChild, 60, "C [LINE#] [AMOUNT]");
    QStringList expected;
    for (size_t i = 0; i < data.size(); ++i) {
        expected << QStringLiteral("m %1").arg(data[i].amount)
                 << QStringLiteral("C %1 %2").arg(i + 1).arg(data[i].amount);
        int line = 0;
        for (const auto& [grp, amount] : details)
            if (grp == data[i].grp)
                expected << QStringLiteral("d %1").arg(amount) << QStringLiteral("C %1 %2").arg(++line).arg(amount);
    }
    EXPECT_EQ(allTexts(build()), expected);   // old code: "C 0 1" after master row 1
}

// Page and column footers print their children, stacked below them; the
// column footer shows the rows of its page, the last page's included.
TEST_F(BandRules, FooterChildrenPrintWithTheirFooters) {
    addRows(7);
    TfrPage* p = smallPage(40);   // 151 px: 3 rows a page above 4 footer bands
    band(p, "MD", btMasterData, 0, "r [AMOUNT]", "T.Rows");
    band(p, "CF", btColumnFooter, 30, "cf [SUM(AMOUNT)]")->ChildBand = QStringLiteral("CFC");
    band(p, "CFC", btChild, 60, "cc [SUM(AMOUNT)]");
    band(p, "PF", btPageFooter, 90, "pf [PAGE#]")->ChildBand = QStringLiteral("PFC");
    band(p, "PFC", btChild, 120, "pc [PAGE#] [SUM(AMOUNT)]");
    Walk walk(p, 4 * kBand);
    std::map<int, qint64> pageSums;
    QStringList expected;
    for (const Row& r : data) {
        const int before = walk.page;
        walk.place(kBand, true);
        if (walk.page != before) {
            const qint64 s = pageSums[before];
            expected << QStringLiteral("cf %1").arg(s) << QStringLiteral("cc %1").arg(s)
                     << QStringLiteral("pf %1").arg(before) << QStringLiteral("pc %1 %2").arg(before).arg(s);
        }
        expected << QStringLiteral("r %1").arg(r.amount);
        pageSums[walk.page] += r.amount;
    }
    const qint64 s = pageSums[walk.page];
    expected << QStringLiteral("cf %1").arg(s) << QStringLiteral("cc %1").arg(s)
             << QStringLiteral("pf %1").arg(walk.page) << QStringLiteral("pc %1 %2").arg(walk.page).arg(s);
    const TfrPreparedReport& out = build();
    ASSERT_EQ(allTexts(out), expected);
    // The page footer's chain sits on the bottom, each band below the one before.
    const int bottom = p->PageHeightPx();
    for (const TfrPreparedPage& page : out.Pages)
        for (const TfrPreparedObject& o : page.Objects) {
            if (o.Text.startsWith("pf ")) {
                EXPECT_EQ(o.Rect.top(), bottom - 2 * kBand);
            }
            if (o.Text.startsWith("pc ")) {
                EXPECT_EQ(o.Rect.top(), bottom - kBand);
            }
        }
}

// The column footer on every page on which data ran: the last page of
// data and a one-page report too, with the rows of its page.
TEST_F(BandRules, ColumnFooterOnEveryPageOfData) {
    for (const int n : {7, 6, 2}) {
        SCOPED_TRACE(n);
        TfrReport fresh;
        MemoryTestDataSet local{{{"AMOUNT", ftInteger, 0}}};
        for (int i = 1; i <= n; ++i) local.AddRow({i});
        local.Open();
        rpt::ScopedDataSets named{{QStringLiteral("T.Local"), &local}};
        TfrPage* p = rpt::page(fresh);
        p->TopMargin = p->BottomMargin = 0;
        p->PaperHeight = 24;   // 91 px: 3 rows of 20 above the footer
        rpt::memo(rpt::band(p, "MD", btMasterData, 0, kBand, "T.Local"), "MDMemo", "r [AMOUNT]");
        rpt::memo(rpt::band(p, "CF", btColumnFooter, 30, kBand), "CFMemo", "cf [SUM(AMOUNT)]");
        Walk walk(p, kBand);
        std::map<int, qint64> sums;
        for (int i = 1; i <= n; ++i) {
            walk.place(kBand, true);
            sums[walk.page] += i;
        }
        QStringList expected;
        for (const auto& [page, sum] : sums) expected << QStringLiteral("cf %1").arg(sum);
        fresh.ShowDialogs = false;
        fresh.PrepareReport();
        EXPECT_EQ(startingWith(allTexts(fresh.PreparedReport()), "cf "), expected);
    }
}

// While the page count is not yet known, what reaches it raises nothing:
// only the pass whose count holds is judged.
TEST_F(BandRules, ProvisionalPageCountRaisesNothing) {
    addRows({{"G1", "", 1}, {"G1", "", 2}, {"G2", "", 3}, {"G2", "", 4}, {"G3", "", 5}, {"G3", "", 6}, {"G3", "", 7}});
    TfrPage* p = smallPage(24);   // 91 px: 4 bands a page
    TfrBand* gh = band(p, "GH", btGroupHeader, 0, "");
    gh->Condition = QStringLiteral("[IF(600 / TOTALPAGES > 0, GRP, '')]");
    band(p, "MD", btMasterData, 30, "r [AMOUNT]", "T.Rows");
    band(p, "GF", btGroupFooter, 60, "g [SUM(INT(AMOUNT * 600 / TOTALPAGES))]");
    TfrBand* summary = rpt::band(p, "S", btReportSummary, 90, 60);
    auto* picture = new TfrPictureView(&report);
    picture->SetName("Pic");
    picture->DataField = QStringLiteral("[600 / TOTALPAGES]");
    picture->SetParent(summary);
    auto* chart = new TfrChartView(&report);
    chart->SetName("Chart");
    chart->DataSet = QStringLiteral("T.Rows");
    chart->ValueExpression = QStringLiteral("AMOUNT * 600 / TOTALPAGES");
    chart->Height = 40;
    chart->SetParent(summary);
    const TfrPreparedReport& out = build();
    // Group header, rows and footer of each group, then the summary.
    Walk walk(p, 0);
    const auto groups = runs(data, [](const Row& r) { return r.grp; });
    for (const auto& [sum, count] : groups)
        for (int i = 0; i < count + 2; ++i) walk.place(kBand, true);
    walk.place(60, false);
    const int pages = int(out.PageCount());
    ASSERT_EQ(pages, walk.page);
    QStringList expected;
    size_t row = 0;
    for (const auto& [sum, count] : groups) {
        qint64 g = 0;
        for (int i = 0; i < count; ++i, ++row) g += data[row].amount * 600 / pages;
        expected << QStringLiteral("g %1").arg(g);
    }
    EXPECT_EQ(startingWith(allTexts(out), "g "), expected);
    int pictures = 0;
    for (const TfrPreparedObject& o : out.Pages.back().Objects)
        if (o.Kind == TfrObjectKind::Picture) {
            ++pictures;
            EXPECT_FALSE(o.Data.isEmpty());
        }
    EXPECT_EQ(pictures, 1);
}

// In the pass whose count holds, errors are reported as anywhere, naming
// the object (and a picture's expression).
TEST_F(BandRules, PageCountErrorsReportedOnceTheCountHolds) {
    const struct {
        const char* name;
        std::function<void(TfrBand*)> add;
        const char* error;
    } cases[] = {
        {"text", [](TfrBand* b) { rpt::memo(b, "Text", "[1 / (TOTALPAGES - 1)]"); },
         "Ошибка в объекте \"Text\", выражение \"1 / (TOTALPAGES - 1)\": Деление на ноль"},
        {"picture",
         [](TfrBand* b) {
             auto* v = new TfrPictureView(b->Owner());
             v->SetName("Pic");
             v->DataField = QStringLiteral("[1 / (TOTALPAGES - 1)]");
             v->SetParent(b);
         },
         "Ошибка в объекте \"Pic\", выражение \"1 / (TOTALPAGES - 1)\": Деление на ноль"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrReport fresh;
        TfrPage* p = rpt::page(fresh);
        TfrBand* title = rpt::band(p, "Title", btReportTitle, 0, 40);
        rpt::memo(title, "Group", "[IF(TOTALPAGES > 0, 'x', 'y')] [LINE#]");
        c.add(title);
        fresh.ShowDialogs = false;
        try {
            fresh.PrepareReport();
            ADD_FAILURE() << "built";
        } catch (const EReportError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
    }
}

// A total adds what its rows printed, on the page where they printed.
TEST_F(BandRules, GroupTotalAddsWhatItsRowsPrinted) {
    addRows(5);
    report.Dictionary()->Variables.Add(QStringLiteral("vA=AMOUNT * 10 + PAGE#"));
    TfrPage* p = smallPage(24);   // 91 px: 4 bands a page
    band(p, "GH", btGroupHeader, 0, "g [GRP]")->Condition = QStringLiteral("[GRP]");
    band(p, "MD", btMasterData, 30, "r [vA]", "T.Rows");
    band(p, "GF", btGroupFooter, 60, "f [SUM(vA)]");
    Walk walk(p, 0);
    walk.place(kBand, true);
    QStringList expected;
    qint64 sum = 0;
    for (const Row& r : data) {
        walk.place(kBand, true);
        const int v = r.amount * 10 + walk.page;
        expected << QStringLiteral("r %1").arg(v);
        sum += v;
    }
    expected << QStringLiteral("f %1").arg(sum);
    const QStringList all = allTexts(build());
    EXPECT_EQ(startingWith(all, "r ") + startingWith(all, "f "), expected);   // old code: one short
}

// One group footer under two group headers closes the inner group.
TEST_F(BandRules, OneFooterUnderTwoHeadersClosesTheInnerGroup) {
    addRows({{"A", "x", 1}, {"A", "x", 2}, {"A", "y", 3}, {"B", "y", 4}, {"B", "z", 5}});
    TfrPage* p = rpt::page(report);
    band(p, "GH1", btGroupHeader, 0, "o [GRP]")->Condition = QStringLiteral("[GRP]");
    band(p, "GH2", btGroupHeader, 30, "i [SUB]")->Condition = QStringLiteral("[SUB]");
    band(p, "MD", btMasterData, 60, "r [AMOUNT]", "T.Rows");
    band(p, "GF", btGroupFooter, 90, "f [SUM(AMOUNT)]");
    QStringList expected;
    for (const auto& [sum, count] : runs(data, [](const Row& r) { return r.grp + u'/' + r.sub; }))
        expected << QStringLiteral("f %1").arg(sum);
    EXPECT_EQ(startingWith(allTexts(build()), "f "), expected);   // old code: "f 6", "f 9"
}

// In two columns the bands of the data flow are drawn in the column where
// the flow stands; title, summary and the page's furniture span the page.
TEST_F(BandRules, ColumnsDrawTheFlowInItsColumn) {
    addRows({{"M1", "", 1}, {"M2", "", 2}});
    const std::vector<std::pair<QString, int>> details{{"M1", 1}, {"M1", 2}, {"M1", 3}, {"M1", 4},
                                                       {"M2", 5}, {"M2", 6}, {"M2", 7}};
    for (const auto& [grp, amount] : details) detail.AddRow({grp, amount});
    detailFollowsMaster();
    TfrPage* p = smallPage(40, 2);   // 151 px: 6 bands a column above the page footer
    p->ColumnGap = 5;
    band(p, "T", btReportTitle, 0, "title");
    band(p, "MH", btMasterHeader, 30, "mh");
    band(p, "MD", btMasterData, 60, "m [GRP]", "T.Rows");
    band(p, "DH", btDetailHeader, 90, "dh");
    band(p, "DD", btDetailData, 120, "d [AMOUNT]", "T.Detail");
    band(p, "DF", btDetailFooter, 150, "df")->ChildBand = QStringLiteral("DFC");
    band(p, "DFC", btChild, 180, "dfc");
    band(p, "MF", btMasterFooter, 210, "mf");
    band(p, "S", btReportSummary, 240, "sum");
    band(p, "PF", btPageFooter, 270, "pf");
    Walk walk(p, kBand);
    std::vector<Spot> expected;
    int page = 1;
    auto put = [&](const QString& text, bool flow) {
        const int x = walk.place(kBand, flow);
        if (walk.page != page) expected.push_back({"pf", page, walk.left}), page = walk.page;
        expected.push_back({text, walk.page, x});
    };
    put("title", false);
    walk.body = false;   // the body starts below the title, and so do the columns
    walk.columnTop = walk.y;
    put("mh", true);
    for (const Row& m : data) {
        put("m " + m.grp, true);
        put("dh", true);
        for (const auto& [grp, amount] : details)
            if (grp == m.grp) put(QStringLiteral("d %1").arg(amount), true);
        put("df", true);
        put("dfc", true);
    }
    put("mf", true);
    walk.leaveColumns();
    put("sum", false);
    expected.push_back({"pf", walk.page, walk.left});
    EXPECT_EQ(spots(build()), expected);
}

// Each band has its children copied for it: bands naming each other in a
// long chain are refused rather than copied over and over.
TEST_F(BandRules, LongChainsOfNamedBandsAreRefused) {
    TfrPage* p = rpt::page(report);
    constexpr int kBands = 150;   // 150 * 149 / 2 copies
    for (int i = 1; i <= kBands; ++i) {
        TfrBand* b = rpt::band(p, QStringLiteral("B%1").arg(i), btReportTitle, i, 1);
        if (i < kBands) b->ChildBand = QStringLiteral("B%1").arg(i + 1);
    }
    // The band whose chain passes the bound, bands taken in top order.
    int copies = 0, over = 0;
    for (int i = 1; i <= kBands && !over; ++i)
        if ((copies += kBands - i) > 10000) over = i;
    report.ShowDialogs = false;
    try {
        report.PrepareReport();
        ADD_FAILURE() << "built";
    } catch (const EReportError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Бэнд \"B%1\": в цепочках дочерних бэндов больше 10000 бэндов").arg(over));
    }
}

// The child's totals over a real query: 37 rows in 4 groups.
class BandRulesDb : public DbSuite {};

TEST_F(BandRulesDb, ChildOfAGroupFooterOverAQuery) {
    db().exec(QStringLiteral("create table amounts (grp text, amount integer);"
                             "insert into amounts select 'G' || ((i - 1) % 4 + 1), i * 3 from generate_series(1, 37) i"));
    auto conn = ConnectTo(db());
    TPgQuery q;
    q.SetConnection(conn.get());
    q.SetSQL(QStringLiteral("select grp as \"GRP\", amount as \"AMOUNT\" from amounts order by grp, amount"));
    q.Open();
    std::vector<Row> data;
    for (q.First(); !q.Eof(); q.Next())
        data.push_back({q.FieldByName("GRP")->AsString(), QString(), q.FieldByName("AMOUNT")->AsInteger()});
    ASSERT_EQ(data.size(), 37u);
    rpt::ScopedDataSets named{{QStringLiteral("T.Query"), &q}};
    TfrReport report;
    TfrPage* p = rpt::page(report);
    rpt::band(p, "GH", btGroupHeader, 0, 20)->Condition = QStringLiteral("[GRP]");
    rpt::memo(rpt::band(p, "MD", btMasterData, 30, 20, "T.Query"), "MDMemo", "r [AMOUNT]");
    TfrBand* gf = rpt::band(p, "GF", btGroupFooter, 60, 20);
    rpt::memo(gf, "GFMemo", "Итого [SUM(AMOUNT)]");
    gf->ChildBand = QStringLiteral("GFC");
    rpt::memo(rpt::band(p, "GFC", btChild, 90, 20), "GFCMemo", "c [SUM(AMOUNT)] [COUNT()]");
    QStringList expected;
    for (const auto& [sum, count] : runs(data, [](const Row& r) { return r.grp; }))
        expected << QStringLiteral("c %1 %2").arg(sum).arg(count);
    ASSERT_EQ(expected.size(), 4);
    report.ShowDialogs = false;
    report.PrepareReport();
    EXPECT_EQ(startingWith(allTexts(report.PreparedReport()), "c "), expected);
}

}  // namespace
