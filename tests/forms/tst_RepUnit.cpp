// The journal report functions, and a report over a journal's records in a
// real database: groups with totals, page N of M, the record history as a
// detail, and the report stored in USERFORMS and read back.
#include <gtest/gtest.h>

#include "forms/RepUnit_funcs.h"
#include "journal/DBStream.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/report/expr/Evaluator.h"
#include "platform/report/prepared/Prepared.h"
#include "tests/support/JournalFixture.h"
#include "tests/support/MemoryTestDataSet.h"
#include "platform/report/data/DataSetRegistry.h"
#include "tests/support/ReportFixture.h"

namespace {

// Registers the journal functions and then renders the parser's result as text through
// frx::ToText. Every case goes through this, so the functions are registered whichever test runs
// first.
QString calc(const QString& expr) {
    RegisterJournalReportFunctions();
    return frx::ToText(frParser.Calc(expr));
}

TEST(JournalReportFunctions, GetLevelAndReplaceSep) {
    // GETLEVEL splits on the backquote and counts from 1. For 'Цех`Участок`', level 1 is "Цех",
    // level 2 is "Участок", and level 3 is the empty piece after the last backquote. Zero,
    // negative or out-of-range levels give empty text, and REPLACESEP swaps each backquote for its
    // second argument.
    const struct { const char* expr; const char* result; } cases[] = {
        {"GETLEVEL('Насосная', 1)", "Насосная"},          // no separator: the whole text
        {"GETLEVEL('Насосная', 2)", ""},
        {"GETLEVEL('Цех`Участок`', 1)", "Цех"},
        {"GETLEVEL('Цех`Участок`', 2)", "Участок"},
        {"GETLEVEL('Цех`Участок`', 3)", ""},             // the piece after the final separator
        {"GETLEVEL('Цех`Участок`', 4)", ""},
        {"GETLEVEL('Цех``Узел`', 2)", ""},               // an empty level counts
        {"GETLEVEL('Цех``Узел`', 3)", "Узел"},
        {"GETLEVEL('Цех`Участок`', 0)", ""},
        {"GETLEVEL('Цех`Участок`', -1)", ""},
        {"GETLEVEL('Цех`' + 'Участок`', 1 + 1)", "Участок"},   // arguments are expressions
        {"GETLEVEL('Цех`Участок`', '2')", "Участок"},
        {"REPLACESEP('Цех`Участок`', ' / ')", "Цех / Участок / "},
        {"REPLACESEP('Цех', ' / ')", "Цех"},
        {"REPLACESEP('``', '-')", "--"},
        {"replacesep(getlevel('a`b`', 2) + '`', '!')", "b!"},
    };
    // fromUtf8 is used because the literals hold Cyrillic, and each expression is streamed so that
    // a failing row names its own case.
    for (const auto& c : cases) EXPECT_EQ(calc(QString::fromUtf8(c.expr)), QString::fromUtf8(c.result)) << c.expr;
    // A level that is not a whole number is a conversion error.
    EXPECT_THROW(calc(QStringLiteral("GETLEVEL('a`b`', 1.5)")), EExprError);
    EXPECT_THROW(calc(QStringLiteral("GETLEVEL('a`b`', 'x')")), EExprError);
    // 1e20 does not fit an integer, so it is also a conversion error rather than being truncated.
    EXPECT_THROW(calc(QStringLiteral("GETLEVEL('a`b`', 100000000000000000000.0)")), EExprError);
    // Numbers outside the list leave the value at 0.
    QVariant v = QStringLiteral("unchanged");
    // List holds exactly the two names in this order, so index 7 is outside it; the out value is
    // overwritten with 0 instead of being left "unchanged".
    TMyFunctionLibrary lib;
    lib.EvalFunction(7, QVariant(), QVariant(), QVariant(), v);
    EXPECT_EQ(v, QVariant(0));
    EXPECT_EQ(lib.List.ToStringList(), QStringList({"GETLEVEL", "REPLACESEP"}));
}

// The record and its history share field names: a short name, a journal
// function's argument and a dictionary variable read the data set of the
// band being printed.
TEST(JournalReportFunctions, ShortNamesReadTheDataSetOfTheirBand) {
    // Both in-memory sets have the same columns. The master band reads T.Rec and the detail band
    // reads T.Hist, so PATH, COMMENT and DATECREATE must resolve to the band's own set.
    RegisterJournalReportFunctions();
    using Cols = std::vector<MemoryTestDataSet::Column>;
    const Cols cols{{"PATH", ftString, 40}, {"COMMENT", ftString, 40}, {"DATECREATE", ftString, 10}};
    MemoryTestDataSet records(cols), history(cols);
    records.AddRow({QStringLiteral("Цех`Участок`"), QStringLiteral("запись"), QStringLiteral("01.02.2024")});
    history.AddRow({QStringLiteral("Склад`Полка`"), QStringLiteral("правка 1"), QStringLiteral("03.02.2024")});
    history.AddRow({QStringLiteral("Склад`Ящик`"), QStringLiteral("правка 2"), QStringLiteral("04.02.2024")});
    records.Open();
    history.Open();
    frDataSets().Add(QStringLiteral("T.Rec"), &records);
    frDataSets().Add(QStringLiteral("T.Hist"), &history);
    // Unregisters both sets at scope exit, even when an assertion returns early, so later tests
    // see no leftover names.
    struct Remove {
        ~Remove() {
            frDataSets().Remove(QStringLiteral("T.Rec"));
            frDataSets().Remove(QStringLiteral("T.Hist"));
        }
    } remove;
    TfrReport report;
    // A dictionary variable defined as an expression over COMMENT; it is evaluated in whichever
    // band prints it.
    report.Dictionary()->Variables.Add(QStringLiteral("Примечание=COMMENT + '!'"));
    const QString text = QStringLiteral("[DATECREATE] [GETLEVEL(PATH, 2)] [REPLACESEP(PATH, '/')] [Примечание]");
    TfrPage* p = rpt::page(report);
    rpt::memo(rpt::band(p, QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Rec")), QStringLiteral("MM"), text);
    rpt::memo(rpt::band(p, QStringLiteral("D"), btDetailData, 30, 20, QStringLiteral("T.Hist")), QStringLiteral("DM1"),
              QStringLiteral("- ") + text);
    // The footer band has no data set of its own. The expected "Склад правка 2!" shows it reads
    // the last history row: level 1 of 'Склад`Ящик`' is "Склад", and COMMENT plus '!' is "правка
    // 2!".
    rpt::memo(rpt::band(p, QStringLiteral("DF"), btDetailFooter, 60, 20), QStringLiteral("DFM"),
              QStringLiteral("[GETLEVEL(PATH, 1)] [Примечание]"));
    report.ShowDialogs = false;
    ASSERT_TRUE(report.PrepareReport());
    QStringList all;
    for (const TfrPreparedObject& o : report.PreparedReport().Pages.front().Objects) all << o.Text;
    // Trace of the master line: PATH 'Цех`Участок`' gives level 2 "Участок", REPLACESEP with '/'
    // gives "Цех/Участок/", and the variable gives "запись!".
    EXPECT_EQ(all, QStringList({"01.02.2024 Участок Цех/Участок/ запись!", "- 03.02.2024 Полка Склад/Полка/ правка 1!",
                                "- 04.02.2024 Ящик Склад/Ящик/ правка 2!", "Склад правка 2!"}));
}

TEST(JournalReportFunctions, DescriptionsInTheJournalCategory) {
    RegisterJournalReportFunctions();
    const TfrFunctionDescription* g = frFindFunctionDescription(QStringLiteral("GETLEVEL"));
    const TfrFunctionDescription* r = frFindFunctionDescription(QStringLiteral("REPLACESEP"));
    ASSERT_TRUE(g && r);
    EXPECT_EQ(g->Category, QStringLiteral("Для журналов"));
    EXPECT_EQ(g->CallTemplate, QStringLiteral("GETLEVEL(<Текст>,<Число>)"));
    EXPECT_EQ(g->Description, QStringLiteral("Возвращает указанный уровень из полного названия оборудования или журнала"));
    EXPECT_EQ(r->Category, QStringLiteral("Для журналов"));
    EXPECT_EQ(r->CallTemplate, QStringLiteral("REPLACESEP(<Текст>,<Текст>)"));
    EXPECT_EQ(r->Description,
              QStringLiteral("Заменяет знаки-разделители уровней оборудования(или журналов) на указанный текст"));
}

// Collects the texts of a prepared page's objects in their stored order.
QStringList pageTexts(const TfrPreparedPage& p) {
    QStringList out;
    for (const TfrPreparedObject& o : p.Objects) out << o.Text;
    return out;
}

// Fixture with a journal at J` holding 45 records. design() adds a page header, a group header on
// STATE, master data over DM.GRQuery with a history detail over DM.HistoryQ, a group footer with
// totals, and a page footer with page numbers.
class JournalReport : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        StartWithJournal(true, NoTable);
        LoadRefList();
        // 45 records in three runs of STATE, numbered 1..45; two carry history.
        db().exec("INSERT INTO coretable (recid, fullpath, object, num, state) "
                  "SELECT g, 'J`S`', 'Объект ' || g, g, (g - 1) / 15 + 1 FROM generate_series(1, 45) g");
        db().exec("INSERT INTO history (idx, recid, kind, comment) VALUES "
                  "(1, 1, 0, 'создана'), (2, 1, 1, 'исправлена'), (3, 2, 0, 'создана')");
        // The node is added under J` and CurMagPath points at it before the query opens; TearDown
        // clears CurMagPath again.
        node = AddJournalNode(tree, nullptr, "J`");
        CurMagPath = "J`";
        dm->OpenUserQuery(node, "", false, "");
        RegisterJournalReportFunctions();
        // The journal data sets are registered after OpenUserQuery, so the bands can name
        // DM.GRQuery and DM.HistoryQ.
        RegisterJournalDataSets(dm.get());
    }
    void TearDown() override {
        CurMagPath.clear();
        JournalSuite::TearDown();
    }
    void design(TfrReport& r) {
        TfrPage* p = rpt::page(r);
        rpt::memo(rpt::band(p, "PageHeader", btPageHeader, 0, 30), "Head",
                  "[REPLACESEP(GETLEVEL([DM.GRQuery.\"FULLDESCRIPTION\"], 1) + '`', '')]");
        TfrBand* gh = rpt::band(p, "GroupHeader", btGroupHeader, 40, 30);
        // A new group starts at each change of STATE.
        gh->Condition = "[DM.GRQuery.\"STATE\"]";
        rpt::memo(gh, "GroupMemo", "Состояние [DM.GRQuery.\"STATE\"]");
        TfrBand* md = rpt::band(p, "MasterData", btMasterData, 80, 30, "DM.GRQuery");
        rpt::memo(md, "Num", "[\"NUM\"]");
        rpt::memo(md, "Path", "[REPLACESEP([DM.GRQuery.\"FULLDESCRIPTION\"], ' / ')]", 100, 300);
        rpt::memo(rpt::band(p, "History", btDetailData, 120, 20, "DM.HistoryQ"), "Comment",
                  "  история: [DM.HistoryQ.\"COMMENT\"]");
        rpt::memo(rpt::band(p, "GroupFooter", btGroupFooter, 150, 30), "Total",
                  "Сумма [SUM([DM.GRQuery.\"NUM\"])], записей [COUNT()]");
        rpt::memo(rpt::band(p, "PageFooter", btPageFooter, 190, 30), "Footer", "Страница [PAGE#] из [TOTALPAGES]");
        r.ShowDialogs = false;
    }
    TdxTreeList tree;
    TdxTreeListNode* node = nullptr;
};

// Expected totals: 1..15 sums to 15*16/2 = 120, 16..30 adds 15*15 to give 345, and 31..45 gives
// 345 + 225 = 570. Each group counts 15 records.
TEST_F(JournalReport, GroupedReportOverJournalRecords) {
    TfrReport report;
    design(report);
    ASSERT_TRUE(report.PrepareReport());
    const TfrPreparedReport& r = report.PreparedReport();
    ASSERT_EQ(r.PageCount(), 2);
    QStringList all;
    for (const TfrPreparedPage& p : r.Pages) all << pageTexts(p);
    EXPECT_EQ(all.count("Журнал"), 2);   // the page header on both pages
    EXPECT_TRUE(all.contains("Сумма 120, записей 15"));    // 1..15
    EXPECT_TRUE(all.contains("Сумма 345, записей 15"));    // 16..30
    EXPECT_TRUE(all.contains("Сумма 570, записей 15"));    // 31..45
    EXPECT_EQ(all.count("Журнал / Смена / "), 45);
    EXPECT_EQ(pageTexts(r.Pages[0]).last(), "Страница 1 из 2");
    EXPECT_EQ(pageTexts(r.Pages[1]).last(), "Страница 2 из 2");
    // The history follows its record.
    const qsizetype first = all.indexOf("1");
    EXPECT_EQ(all.mid(first, 4), QStringList({"1", "Журнал / Смена / ", "  история: создана", "  история: исправлена"}));
    EXPECT_EQ(all.value(all.indexOf("2") + 2), "  история: создана");
    // Record 3 has no history, so two entries after its number comes record 4's number.
    EXPECT_EQ(all.value(all.indexOf("3") + 2), "4");
    // The page break falls between records, and groups go on across it.
    EXPECT_TRUE(pageTexts(r.Pages[1]).contains("45"));
    // Right after the first group's total comes the next group's header.
    EXPECT_EQ(all.value(all.indexOf("Сумма 120, записей 15") + 1), "Состояние 2");
}

TEST_F(JournalReport, StoredInUserFormsAndReadBackGivesTheSamePages) {
    TfrReport report;
    design(report);
    report.PrepareReport();
    // Saves the report's bytes to the database under J`, the name and 3, then loads them back by
    // the same key. The copy's prepared output must save to the same bytes as the original's.
    TDBStream(report.SaveToStream()).SaveToDB("J`", "Сводка", 3);
    TDBStream stored;
    stored.LoadFromDB("J`", "Сводка", 3);
    TfrReport copy;
    copy.LoadFromStream(stored.Bytes());
    copy.ShowDialogs = false;
    copy.PrepareReport();
    EXPECT_EQ(copy.PreparedReport().Save(), report.PreparedReport().Save());
}

}  // namespace

namespace {
// For bytes that are not a report, one error box names the report, says the stored copy is
// unchanged, and adds the loader's message after a blank line.
TEST(StoredReportPreview, UnreadableReportIsAnErrorBox) {
    ScopedMessageBoxes boxes;
    PreviewReportStream(QByteArray("not a report"), "Сводка");
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_EQ(boxes->shown[0].text,
              "Отчет \"Сводка\" в базе данных повреждён: отчет не открыт. Сохранённый отчет не изменён.\n\n"
              "Invalid stream format");
}
// REPLACESEP asks before it builds its text: each of many separators may
// grow into a long replacement. At the bound of a text it gives the whole.
TEST(JournalReportFunctions, ReplaceSepStopsAtTheBoundOfAText) {
    // Each backquote becomes 1024 characters. 1024 separators therefore give exactly 1024*1024,
    // the bound, so LENGTH equals max; 1025 would pass it, so REPLACESEP throws instead of
    // building the text.
    const QString max = QString::number(TfrPreparedReport::MaxTextLength);   // 1024 * 1024
    const QString replacement = u'\'' + QString(1024, u'r') + u'\'';
    auto replaceSep = [&](int separators) {
        return QStringLiteral("LENGTH(REPLACESEP('%1', %2))").arg(QString(separators, u'`'), replacement);
    };
    EXPECT_EQ(calc(replaceSep(1024)), max);
    // try/catch is used instead of EXPECT_THROW so the message text can be compared as well.
    try {
        calc(replaceSep(1025));
        ADD_FAILURE() << "built";
    } catch (const EExprError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Текст длиннее %1 знаков").arg(max));
    }
}

}  // namespace
