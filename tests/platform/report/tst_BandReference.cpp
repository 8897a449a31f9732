// The report engine held to the band rules: generated reports (a fixed set
// of seeds) and fixed cases built by the same generator print, text by
// text, what the independent reference (BandReference.h) says, on the same
// page at the same place.
#include <gtest/gtest.h>

#include "tests/platform/report/BandGenerator.h"
#include "tests/platform/report/BandReference.h"

namespace {

using bandref::BandSpec;
using bandref::GeneratedReport;
using bandref::MasterRow;
using bandref::ReportSpec;

MasterRow row(int key, const QString& g1, int amount, const QString& g2 = QString()) {
    return {key, g1, g2, QString(), QStringLiteral("R%1").arg(key), amount};
}

BandSpec band(TfrBandType type, const QString& name, int height, const QString& text, const QString& child = {},
              const QString& condition = {}) {
    BandSpec b;
    b.type = type;
    b.name = name;
    b.height = height;
    b.text = text;
    b.child = child;
    b.condition = condition;
    return b;
}

// Rows G1/1, G1/2, G2/3, G3/4, G3/5, G3/6 on a page that holds them all.
std::vector<MasterRow> sixRows() {
    return {row(1, "G1", 1), row(2, "G1", 2), row(3, "G2", 3), row(4, "G3", 4), row(5, "G3", 5), row(6, "G3", 6)};
}

// A page of paper height mm whose body holds `rows` bands of 20 pixels
// under the given furniture height (pixels, above and below).
int paperFor(int rows, int furniture) {
    const int px = 2 * TfrPage::MmToPx(10) + furniture + rows * 20 + 10;
    return int(px * 25.4 / 96.0);
}

struct FixedCase {
    const char* name;
    ReportSpec spec;
};

std::vector<FixedCase> fixedCases() {
    std::vector<FixedCase> cases;
    {
        // A group footer's child shows the footer's totals, started again
        // with them.
        ReportSpec s;
        s.rows = sixRows();
        s.paperHeightMm = 200;
        s.bands = {band(btGroupHeader, "GH", 20, "GH [G1]", {}, "G1"), band(btMasterData, "MD", 20, "MD [AMOUNT]"),
                   band(btGroupFooter, "GF", 20, "Итого [SUM(AMOUNT)]", "GFC"),
                   band(btChild, "GFC", 20, "GFC [SUM(AMOUNT)] [COUNT()]")};
        cases.push_back({"child of a footer restarts its totals", s});
    }
    {
        // One child under the master and the detail band reads the parent
        // it follows.
        ReportSpec s;
        s.rows = {row(1, "G1", 10), row(2, "G1", 20)};
        s.details = {{1, "N1", 1}, {1, "N2", 2}, {2, "N3", 3}};
        s.paperHeightMm = 200;
        s.bands = {band(btMasterData, "MD", 20, "MD [AMOUNT]", "SC"), band(btDetailData, "DD", 20, "DD [QTY]", "SC"),
                   band(btChild, "SC", 20, "C [LINE#]")};
        cases.push_back({"child under two parents", s});
    }
    {
        // The children of the page and the column footer.
        ReportSpec s;
        // Low children, so that three rows fill a page with them or without.
        s.rows = sixRows();
        s.paperHeightMm = 50;
        s.bands = {band(btMasterData, "MD", 20, "MD [AMOUNT]"),
                   band(btColumnFooter, "CF", 20, "CF [SUM(AMOUNT)]", "CFC"),
                   band(btPageFooter, "PF", 20, "PF [PAGE#]", "PFC"), band(btChild, "CFC", 5, "CFC [PAGE#]"),
                   band(btChild, "PFC", 5, "PFC [PAGE#]")};
        cases.push_back({"children of the page and column footers", s});
    }
    {
        // The column footer on every page the data ran on, the last too.
        ReportSpec s;
        for (int k = 1; k <= 7; ++k) s.rows.push_back(row(k, "G1", k));
        s.paperHeightMm = paperFor(3, 20);
        s.bands = {band(btMasterData, "MD", 20, "MD [AMOUNT]"), band(btColumnFooter, "CF", 20, "cf [SUM(AMOUNT)]")};
        cases.push_back({"column footer on the last page", s});
    }
    {
        // A group condition dividing by the page count, which is 0 before
        // the count is known.
        ReportSpec s;
        s.rows = sixRows();
        s.paperHeightMm = paperFor(3, 20);
        s.bands = {band(btGroupHeader, "GH", 20, "GH [G1]", {}, "IF(600 / TOTALPAGES > 0, G1, '')"),
                   band(btMasterData, "MD", 20, "MD [AMOUNT] [SUM(INT(AMOUNT*600/TOTALPAGES))]"),
                   band(btPageFooter, "PF", 20, "PF [PAGE#] [TOTALPAGES]")};
        cases.push_back({"page count in a condition", s});
    }
    {
        // A group total over the page number, one row of the group moving
        // to the next page.
        ReportSpec s;
        s.rows = sixRows();
        s.variables = {QStringLiteral("vA=AMOUNT*10+PAGE#")};
        s.paperHeightMm = paperFor(3, 0);
        s.bands = {band(btGroupHeader, "GH", 20, "GH [G1]", {}, "G1"), band(btMasterData, "MD", 20, "MD [AMOUNT]"),
                   band(btGroupFooter, "GF", 20, "GF [SUM(vA)]")};
        cases.push_back({"group total over the page number", s});
    }
    {
        // One group footer under two group headers closes the inner group.
        ReportSpec s;
        s.rows = {row(1, "A", 1, "X"), row(2, "A", 2, "Y"), row(3, "B", 3, "Y")};
        s.paperHeightMm = 200;
        s.bands = {band(btGroupHeader, "GH1", 20, "GH1 [G1]", {}, "G1"),
                   band(btGroupHeader, "GH2", 20, "GH2 [G2]", {}, "G2"), band(btMasterData, "MD", 20, "MD [AMOUNT]"),
                   band(btGroupFooter, "GF", 20, "GF [SUM(AMOUNT)]")};
        cases.push_back({"one footer under two headers", s});
    }
    {
        // In two columns the master footer and the detail footer are drawn in
        // the column their rows ran in.
        ReportSpec s;
        for (int k = 1; k <= 4; ++k) s.rows.push_back(row(k, "G1", k));
        s.details = {{3, "N1", 1}, {3, "N2", 2}, {4, "N3", 3}};
        s.columns = 2;
        s.paperHeightMm = paperFor(4, 0);
        s.bands = {band(btMasterData, "MD", 20, "MD [AMOUNT]"), band(btDetailData, "DD", 20, "DD [QTY]"),
                   band(btDetailFooter, "DF", 20, "DF [SUM(QTY)]"), band(btMasterFooter, "MF", 20, "MF [SUM(AMOUNT)]")};
        cases.push_back({"footers in the second column", s});
    }
    {
        // A multiple report: each card counts its lines and totals afresh,
        // and the pages on.
        ReportSpec s;
        s.rows = {row(1, "G1", 1), row(2, "G1", 2)};
        s.multiple = true;
        s.cards = 2;
        s.paperHeightMm = 200;
        s.bands = {band(btMasterData, "MD", 20, "MD [LINE#] [SUM(AMOUNT)]"),
                   band(btPageFooter, "PF", 20, "PF [PAGE#] [TOTALPAGES]")};
        cases.push_back({"cards", s});
    }
    {
        // A band that starts a new page, printed as the column header's
        // child: the column header opens every page, and on a new page
        // its chain is no part of the body, so the band prints there.
        ReportSpec s;
        s.rows = {row(1, "G1", 1), row(2, "G1", 2)};
        s.paperHeightMm = 200;
        s.bands = {band(btColumnHeader, "CH", 20, "CH [PAGE#]", "MH"), band(btMasterHeader, "MH", 20, "MH [PAGE#]"),
                   band(btMasterData, "MD", 20, "MD [AMOUNT]")};
        s.bands[1].startNewPage = true;
        cases.push_back({"new page opened by a child of the column header", s});
    }
    return cases;
}

TEST(BandReference, FixedCasesPrintWhatTheRulesSay) {
    for (const FixedCase& c : fixedCases()) {
        SCOPED_TRACE(c.name);
        const QString difference = bandref::EngineDifference(c.spec);
        EXPECT_TRUE(difference.isEmpty()) << c.name << "\n" << difference.toStdString();
    }
}

// The reference itself against values counted by hand from the rows and
// the page geometry: the texts of one band (by its name), each with the x
// it is drawn at.
TEST(BandReference, ReferenceAgreesWithHandCountedCases) {
    const struct {
        size_t fixedCase;
        const char* band;
        QStringList texts;
    } table[] = {
        {0, "GFC", {"GFC 3 2 @38", "GFC 3 1 @38", "GFC 15 3 @38"}},
        {1, "C", {"C 1 @38", "C 1 @38", "C 2 @38", "C 2 @38", "C 1 @38"}},
        {3, "cf", {"cf 6 @38", "cf 15 @38", "cf 7 @38"}},
        // Rows 1 and 2 on page 1, row 3 on page 2, rows 4 on page 3 and 5, 6
        // on page 4: AMOUNT*10 + PAGE# of each.
        {5, "GF", {"GF 32 @38", "GF 32 @38", "GF 161 @38"}},
        {6, "GF", {"GF 1 @38", "GF 2 @38", "GF 3 @38"}},
        // Column 2 starts at 38 + (794 - 2 * 38) / 2; the second footer opens
        // a new page.
        {7, "DF", {"DF 3 @397", "DF 3 @38"}},
        {8, "MD", {"MD 1 1 @38", "MD 2 3 @38", "MD 1 1 @38", "MD 2 3 @38"}},
        {8, "PF", {"PF 1 2 @38", "PF 2 2 @38"}},
        // Page 1: the column header, whose child breaks the page (data does
        // not run yet: page 2 has no column header); the master header in
        // its own place breaks page 2, and page 3 opens with the column
        // header and its child, which stay on it.
        {9, "MH", {"MH 2 @38", "MH 3 @38", "MH 3 @38"}},
        {9, "CH", {"CH 1 @38", "CH 3 @38"}},
    };
    const std::vector<FixedCase> cases = fixedCases();
    for (const auto& row : table) {
        SCOPED_TRACE(cases[row.fixedCase].name);
        GeneratedReport g(cases[row.fixedCase].spec);
        const bandref::ReferenceResult r = bandref::ReferenceTexts(g.Report());
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        QStringList texts;
        for (const bandref::PrintedText& t : r.texts)
            if (t.text.startsWith(QLatin1String(row.band) + u' ')) texts << QStringLiteral("%1 @%2").arg(t.text).arg(t.x);
        EXPECT_EQ(texts.join(u'|').toStdString(), row.texts.join(u'|').toStdString());
    }
}

TEST(BandReference, GeneratedReportsPrintWhatTheRulesSay) {
    constexpr uint32_t kSeeds = 1000;
    int failed = 0;
    QStringList failing;
    for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
        const QString difference = bandref::EngineDifference(bandref::RandomSpec(seed));
        if (difference.isEmpty()) continue;
        failing << QString::number(seed);
        // The first few in full; the others by their seed.
        if (++failed <= 3) ADD_FAILURE() << "seed " << seed << ":\n" << difference.toStdString();
    }
    EXPECT_TRUE(failing.isEmpty()) << failing.size() << " of " << kSeeds
                                   << " seeds differ: " << failing.join(u' ').toStdString();
}

}  // namespace
