// What each band prints where it stands: child bands of the detail band,
// the LINE# of a card's title, and kept variable values across records the
// build steps back to. Every expected text is worked out here from the rows.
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
