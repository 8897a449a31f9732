// The data grid as a user drives it: header clicks sort (numbers, dates,
// Cyrillic texts, NULL first), a header dropped on the group panel groups
// the rows, the automatic filter's drop-down filters them, the footer and
// band cells stand over their columns, typing searches, cells are edited
// through the dataset, the layout goes to a text and back, bands spread
// their columns over several header and record lines, bands fixed on a side
// stay while the rest scrolls, stored band widths are applied, and records
// inside groups are indented.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamText.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGrid_view.h"
#include "platform/ui/Forms.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

// Queued commits and the refused edit's reopening run in later turns of the loop.
void settle() {
    // A fixed number of passes, not a wait on a condition: work that posts a chain of more than
    // four further events would still be pending when the caller checks.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
}

// Five records with traps for sorting and filtering: ёлкин has a NULL N, Борисов a NULL DT, and
// the names mix е, lower-case ё and capital Ё. The four columns are created in field order, so
// their Index values are NAME 0, N 1, DT 2 and KIND 3. Each is 110 pixels wide, 440 in all, inside
// the 640-pixel form.
struct Rows {
    // String fields carry their size; the integer and date fields pass 0.
    MemoryTestDataSet ds{{{"NAME", ftString, 20}, {"N", ftInteger, 0}, {"DT", ftDateTime, 0}, {"KIND", ftString, 10}}};
    TForm form;
    TDataSource* source = nullptr;
    TdxDBGrid* grid = nullptr;
    TdxDBTreeListColumn *name = nullptr, *n = nullptr, *dt = nullptr, *kind = nullptr;

    // The rows go in before Open, and the columns are created before the data source is attached,
    // so the grid reads the open dataset with its columns already in place.
    Rows() {
        // Every date falls in the same month at the same hour, so only the day orders them: 5, 20,
        // 1, NULL and 11 in record order.
        auto day = [](int d) { return QDateTime(QDate(2024, 1, d), QTime(9, 0)); };
        ds.AddRow({QStringLiteral("Яковлев"), 10, day(5), QStringLiteral("б")});
        ds.AddRow({QStringLiteral("Андреев"), 2, day(20), QStringLiteral("а")});
        ds.AddRow({QStringLiteral("ёлкин"), QVariant(), day(1), QStringLiteral("б")});
        ds.AddRow({QStringLiteral("Борисов"), 33, QVariant(), QStringLiteral("а")});
        ds.AddRow({QStringLiteral("Ёлкина"), 7, day(11), QStringLiteral("б")});
        ds.Open();
        source = new TDataSource(&form);
        source->SetDataSet(&ds);
        form.SetBounds(0, 0, 640, 400);
        grid = new TdxDBGrid(&form);
        grid->SetName("Grid");
        grid->SetParent(&form);
        grid->SetAlign(alClient);
        // OptionsBehavior is a bit set indexed by the option enums; tests switch a single option
        // with |= or &= ~ on its bit.
        grid->OptionsBehavior |= 1u << edgoAutoSort;
        name = column("NAME", "Имя");
        n = column("N", "Число");
        dt = column("DT", "Дата");
        kind = column("KIND", "Вид");
        grid->SetDataSource(source);
        form.Show();
        // Lets the shown form lay out the grid before any geometry is read.
        QApplication::processEvents();
    }
    // Creates a grid column of the TdxDBGridColumn class, binds it to the field and gives it a
    // caption and a 110-pixel width. Captions are UTF-8 because they are Cyrillic, while field
    // names are plain Latin-1.
    TdxDBTreeListColumn* column(const char* field, const char* caption) {
        auto* c = grid->CreateColumn(TdxDBGridColumn::StaticClass());
        c->SetFieldName(QString::fromLatin1(field));
        c->SetCaption(QString::fromUtf8(caption));
        c->SetWidth(110);
        return c;
    }
    // The static cast relies on the grid's widget being its TdxDBGridView.
    TdxDBGridView* view() const { return static_cast<TdxDBGridView*>(grid->Widget()); }
    // Reads the column's text for every shown row in screen order, so group and footer rows are
    // included whenever they are shown.
    QStringList shown(TdxDBTreeListColumn* c) const {
        QStringList out;
        for (int r = 0; r < grid->ShownRowCount(); ++r) out << grid->ShownText(r, c->Index());
        return out;
    }
    // Clicks 10 pixels inside the section's left edge at mid height. sectionViewportPosition
    // follows moved and scrolled sections, so the click lands on the column wherever it is shown.
    // Shift in mods adds the column as a further sort key.
    void clickHeader(TdxDBTreeListColumn* c, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QHeaderView* h = view()->header;
        const QPoint p(h->sectionViewportPosition(c->Index()) + 10, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, p);
    }
};

// Worked order by date: Борисов (NULL) first, then days 1 ёлкин, 5 Яковлев, 11 Ёлкина, 20 Андреев.
// A plain header click replaces every earlier sort key.
TEST(DBGridView, HeaderClicksSortByTypeWithNullFirstAndShiftAddsColumns) {
    Rows t;
    EXPECT_EQ(t.shown(t.name), QStringList({"Яковлев", "Андреев", "ёлкин", "Борисов", "Ёлкина"}));
    t.clickHeader(t.n);
    // N ascending: ёлкин's NULL shows as an empty text and comes first, then 2, 7, 10, 33. The
    // second click reverses the order and puts the NULL last.
    EXPECT_EQ(t.shown(t.n), QStringList({"", "2", "7", "10", "33"})) << "numbers as numbers, NULL first";
    t.clickHeader(t.n);
    EXPECT_EQ(t.shown(t.n), QStringList({"33", "10", "7", "2", ""}));
    t.clickHeader(t.dt);
    EXPECT_EQ(t.shown(t.name), QStringList({"Борисов", "ёлкин", "Яковлев", "Ёлкина", "Андреев"})) << "dates in time order";
    t.clickHeader(t.name);
    EXPECT_EQ(t.shown(t.name), QStringList({"Андреев", "Борисов", "ёлкин", "Ёлкина", "Яковлев"}))
        << "Cyrillic in the Russian order, ё beside е";
    // Only NAME is left: the earlier DT key was dropped by the plain click.
    EXPECT_EQ(t.grid->SortColumns(), QList<TdxDBTreeListColumn*>({t.name}));
    t.clickHeader(t.kind);
    t.clickHeader(t.n, Qt::ShiftModifier);
    // Sorted by KIND, then N ascending: а gives Андреев 2, Борисов 33; б gives ёлкин NULL, Ёлкина
    // 7, Яковлев 10.
    EXPECT_EQ(t.grid->SortColumns(), QList<TdxDBTreeListColumn*>({t.kind, t.n}));
    EXPECT_EQ(t.shown(t.name), QStringList({"Андреев", "Борисов", "ёлкин", "Ёлкина", "Яковлев"}));
    t.clickHeader(t.n, Qt::ShiftModifier);  // the second key turns round, the first stays
    // N is now descending inside each KIND: а gives Борисов 33, Андреев 2; б gives Яковлев 10,
    // Ёлкина 7, ёлкин NULL.
    EXPECT_EQ(t.shown(t.name), QStringList({"Борисов", "Андреев", "Яковлев", "Ёлкина", "ёлкин"}));
    // Sorting moves no record: the dataset keeps its order and current record.
    EXPECT_EQ(t.grid->CellText(0, t.name->Index()), QStringLiteral("Яковлев"));
}

TEST(DBGridView, WithoutAutomaticSortingHeaderClicksDoNothing) {
    Rows t;
    // With the automatic-sort bit cleared, a header click leaves the sort list empty and the
    // records in dataset order.
    t.grid->OptionsBehavior &= ~(1u << edgoAutoSort);
    t.clickHeader(t.n);
    EXPECT_TRUE(t.grid->SortColumns().isEmpty());
    EXPECT_EQ(t.shown(t.name).first(), QStringLiteral("Яковлев"));
}

TEST(DBGridView, HeaderDroppedOnGroupPanelGroupsAndDraggedBackUngroups) {
    Rows t;
    t.grid->ShowGroupPanel = true;
    // The group panel only appears after a refresh, and processEvents lets it get its geometry
    // before its centre is read.
    t.grid->RefreshRows();
    QApplication::processEvents();
    TdxDBGridView* v = t.view();
    QHeaderView* h = v->header;
    const QPoint from(h->sectionViewportPosition(t.kind->Index()) + 10, h->height() / 2);
    // The press, move and release all go to the header's viewport, so the panel's centre is mapped
    // into that viewport's coordinates. The point lies outside the viewport's own rectangle.
    const QPoint panel = h->viewport()->mapFrom(v, v->groupPanel->geometry().center());
    QTest::mousePress(h->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    // The move is built by hand so that it reports the left button as held, which is what makes it
    // a drag. It goes straight to the viewport with sendEvent.
    QMouseEvent move(QEvent::MouseMove, QPointF(panel), h->viewport()->mapToGlobal(QPointF(panel)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &move);
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, Qt::NoModifier, panel);
    ASSERT_EQ(t.grid->GroupColumns(), QList<TdxDBTreeListColumn*>({t.kind}));
    EXPECT_TRUE(h->isSectionHidden(t.kind->Index())) << "a grouped column leaves the header";
    ASSERT_EQ(t.grid->ShownRowCount(), 2);
    // Group rows read "caption : value (record count)" and start collapsed: а holds Андреев and
    // Борисов, б the other three.
    EXPECT_EQ(t.grid->ShownText(0, 0), QStringLiteral("Вид : а (2)"));
    EXPECT_EQ(t.grid->ShownText(1, 0), QStringLiteral("Вид : б (3)"));
    t.grid->SetGroupExpanded(1, true);
    // Expanding б adds its three records, shown as rows 2 to 4 under its group row at 1.
    ASSERT_EQ(t.grid->ShownRowCount(), 5);
    EXPECT_TRUE(t.grid->ShownRowIsGroup(1));
    EXPECT_EQ(t.grid->ShownText(2, t.name->Index()), QStringLiteral("Яковлев"));
    // Counted with the group rows, the zebra of the journal grid sees screen positions.
    EXPECT_EQ(t.grid->ShownRowRecord(2), 0);
    // Dragged back out of the panel: ungrouped.
    const QRect box = v->groupPanel->boxRect(0);
    QTest::mousePress(v->groupPanel, Qt::LeftButton, Qt::NoModifier, box.center());
    // The release is 40 pixels below the panel's bottom edge, outside the panel, which takes the
    // column out of the grouping.
    QTest::mouseRelease(v->groupPanel, Qt::LeftButton, Qt::NoModifier, QPoint(box.center().x(), v->groupPanel->height() + 40));
    EXPECT_TRUE(t.grid->GroupColumns().isEmpty());
    EXPECT_FALSE(h->isSectionHidden(t.kind->Index()));
    EXPECT_EQ(t.grid->ShownRowCount(), 5);
}

// A default summary group supplies the text of every group row. Its items are listed in the order
// they were added, in place of the plain record count.
TEST(DBGridView, GroupRowsShowTheirSummaryGroupsItems) {
    Rows t;
    auto* g = t.grid->AddSummaryGroup();
    g->DefaultGroup = true;
    auto* sum = TdxDBGrid::AddSummaryItem(g);
    sum->SummaryField = "N";
    sum->SummaryType = cstSum;
    sum->SummaryFormat = "Σ 0";
    auto* count = TdxDBGrid::AddSummaryItem(g);
    count->SummaryField = "NAME";
    count->SummaryType = cstCount;
    t.grid->GroupByColumn(t.kind);
    // Worked sums: а is 2 + 33 = 35 over 2 names; б is 10 + 7 = 17 over 3 names, and ёлкин's NULL
    // N adds nothing.
    EXPECT_EQ(t.grid->ShownText(0, 0), QStringLiteral("Вид : а (Σ 35, 2)"));
    EXPECT_EQ(t.grid->ShownText(1, 0), QStringLiteral("Вид : б (Σ 17, 3)"));
}

TEST(DBGridView, GroupFooterRowsShowEachExpandedGroupsSummariesUnderTheirColumns) {
    Rows t;
    t.grid->ShowRowFooter = true;
    // The column's own footer summary also fills the N cell of each group's footer row.
    t.n->SetSummaryFooterType(cstSum);
    auto* g = t.grid->AddSummaryGroup();
    g->DefaultGroup = true;
    auto* count = TdxDBGrid::AddSummaryItem(g);
    // ColumnName places this count under NAME in the group footer, and its format also appears in
    // the group row's caption.
    count->ColumnName = t.name->Name();
    count->SummaryField = "NAME";
    count->SummaryType = cstCount;
    count->SummaryFormat = "0 чел.";
    t.grid->GroupByColumn(t.kind);
    // Collapsed groups have no footer.
    ASSERT_EQ(t.grid->ShownRowCount(), 2);
    // With both groups collapsed, row 1 is group б, not a footer.
    EXPECT_FALSE(t.grid->ShownRowIsFooter(1));
    t.grid->FullExpand();
    // а: Андреев, Борисов; б: Яковлев, ёлкин, Ёлкина (records in their order); each followed by its footer.
    ASSERT_EQ(t.grid->ShownRowCount(), 9);
    for (int row : {3, 8}) {
        EXPECT_TRUE(t.grid->ShownRowIsFooter(row)) << row;
        EXPECT_FALSE(t.grid->ShownRowIsGroup(row)) << row;
        EXPECT_EQ(t.grid->ShownRowRecord(row), -1) << row;
    }
    EXPECT_EQ(t.grid->ShownText(3, t.name->Index()), QStringLiteral("2 чел."));
    EXPECT_EQ(t.grid->ShownText(3, t.n->Index()), "35");  // the column's footer summary, per group
    EXPECT_EQ(t.grid->ShownText(3, t.dt->Index()), "");
    EXPECT_EQ(t.grid->ShownText(8, t.name->Index()), QStringLiteral("3 чел."));
    EXPECT_EQ(t.grid->ShownText(8, t.n->Index()), "17");
    // Rows 4 to 7: group б's caption, now using the count's "чел." format, followed by its three
    // records.
    EXPECT_EQ(t.shown(t.name).mid(4, 4),
              (QStringList{QStringLiteral("Вид : б (3 чел.)"), QStringLiteral("Яковлев"), QStringLiteral("ёлкин"),
                           QStringLiteral("Ёлкина")}));
    // A footer row is not a record: the cursor stays where it was.
    TdxDBGridView* v = t.view();
    const int before = t.grid->FocusedRow();
    // The index is moved straight on the view, without a click, to the footer row.
    v->tree->setCurrentIndex(v->tree->model()->index(3, 0));
    EXPECT_EQ(t.grid->FocusedRow(), before);
    // Without row footers the groups have none.
    t.grid->ShowRowFooter = false;
    t.grid->RefreshRows();
    // 9 shown rows less the two footer rows.
    EXPECT_EQ(t.grid->ShownRowCount(), 7);
}

TEST(DBGridView, AutomaticFilterPicksAValueOrBlanksAndTheFooterFollows) {
    Rows t;
    // An active filter gives each header section a drop-down button; FilterValues lists KIND's
    // distinct values.
    t.grid->Filter()->Active = true;
    t.grid->ShowSummaryFooter = true;
    t.n->SetSummaryFooterType(cstSum);
    t.grid->RefreshRows();
    QApplication::processEvents();
    TdxDBGridView* v = t.view();
    EXPECT_EQ(t.grid->FilterValues(t.kind), QStringList({"а", "б"}));
    const QRect button = v->header->filterButtonRect(t.kind->Index());
    ASSERT_TRUE(button.isValid());
    QTest::mouseClick(v->header->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
    // The drop-down is a QListWidget named FilterPopup, found among the view's children.
    auto* popup = v->findChild<QListWidget*>("FilterPopup");
    ASSERT_TRUE(popup);
    const QList<QListWidgetItem*> items = popup->findItems(QStringLiteral("б"), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    // The signal is emitted directly, with the same effect as a click on the б entry.
    emit popup->itemClicked(items.first());
    EXPECT_EQ(t.shown(t.name), QStringList({"Яковлев", "ёлкин", "Ёлкина"}));
    // Only the shown rows are summed: 10 + 7, with ёлкин's NULL adding nothing.
    EXPECT_EQ(t.grid->FooterText(t.n->Index()), "17") << "the footer sums the rows shown";
    TdxColumnFilter blanks;
    blanks.kind = TdxColumnFilter::fkBlanks;
    t.grid->SetColumnFilter(t.n, blanks);
    // Only ёлкин has an empty N.
    EXPECT_EQ(t.shown(t.name), QStringList({"ёлкин"}));
    t.grid->ClearColumnFilters();
    // ClearColumnFilters lifts every column's filter, so all five records come back.
    EXPECT_EQ(t.grid->ShownRowCount(), 5);
}

TEST(DBGridView, CustomConditionsCompareInTheFieldsType) {
    Rows t;
    // The member pointer lets each case name a column of the single fixture, read back through
    // t.*c.column.
    struct Case { TdxDBTreeListColumn* Rows::*column; TdxColumnFilter::Operator op; const char* text; QStringList names; };
    const Case cases[] = {
        {&Rows::n, TdxColumnFilter::opGreater, "7", {"Яковлев", "Борисов"}},
        {&Rows::n, TdxColumnFilter::opLessEqual, "7", {"Андреев", "Ёлкина"}},
        {&Rows::dt, TdxColumnFilter::opLess, "10.01.2024", {"Яковлев", "ёлкин"}},
        {&Rows::name, TdxColumnFilter::opBeginsWith, "ёлк", {"ёлкин", "Ёлкина"}},
        {&Rows::name, TdxColumnFilter::opContains, "ев", {"Яковлев", "Андреев"}},
    };
    for (const Case& c : cases) {
        // Each case starts unfiltered, so the conditions never add up.
        t.grid->ClearColumnFilters();
        TdxColumnFilter f;
        f.kind = TdxColumnFilter::fkCondition;
        f.op = c.op;
        // The date text is read as day.month.year: before the 10th are days 5 and 1, and Борисов's
        // NULL date is left out.
        f.text = QString::fromUtf8(c.text);
        t.grid->SetColumnFilter(t.*c.column, f);
        // "ёлк" also matches the capital Ё of Ёлкина, so the text match ignores case. "ев" matches
        // Яковлев and Андреев but not Борисов.
        EXPECT_EQ(t.shown(t.name), c.names) << c.text;
    }
}

TEST(DBGridView, FooterAndBandCellsStandOverTheirColumns) {
    Rows t;
    t.grid->ShowSummaryFooter = true;
    t.grid->ShowBands = true;
    t.grid->AddBand()->Caption = QStringLiteral("Кто");
    t.grid->AddBand()->Caption = QStringLiteral("Что");
    // NAME and KIND go into band "Кто", N and DT into "Что".
    t.name->SetBandIndex(0);
    t.kind->SetBandIndex(0);
    t.n->SetBandIndex(1);
    t.dt->SetBandIndex(1);
    t.n->SetSummaryFooterType(cstSum);
    t.n->SetSummaryFooterFormat("0.00");
    t.grid->RefreshRows();
    QApplication::processEvents();
    TdxDBGridView* v = t.view();
    QHeaderView* h = v->header;
    // Columns follow their bands: NAME, KIND | N, DT.
    EXPECT_LT(h->visualIndex(t.kind->Index()), h->visualIndex(t.n->Index()));
    // A band fixed on the left comes first, one fixed on the right last.
    t.grid->Band(1)->Fixed = bfLeft;
    t.grid->RefreshRows();
    // With "Что" fixed on the left, the order is N, DT, NAME, KIND: N moves to 0 and KIND to 3.
    EXPECT_EQ(h->visualIndex(t.n->Index()), 0);
    EXPECT_EQ(h->visualIndex(t.kind->Index()), 3);
    t.grid->Band(1)->Fixed = bfNone;
    t.grid->Band(0)->Fixed = bfRight;
    t.grid->RefreshRows();
    EXPECT_EQ(h->visualIndex(t.name->Index()), 2);
    // Band cells are listed in the order shown, so with "Кто" fixed on the right it comes second.
    EXPECT_EQ(v->bands->cells()[1].text, QStringLiteral("Кто"));
    t.grid->Band(0)->Fixed = bfNone;
    t.grid->RefreshRows();
    const auto bands = v->bands->cells();
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0].text, QStringLiteral("Кто"));
    // The band is as wide as its two 110-pixel columns.
    EXPECT_EQ(bands[0].rect.width(), 220);
    EXPECT_EQ(bands[1].text, QStringLiteral("Что"));
    // The same rows origin is added to the header positions of both band and footer cells, so each
    // stands exactly over its column.
    const int origin = v->rowsOrigin();
    EXPECT_EQ(bands[1].rect.left(), origin + h->sectionViewportPosition(t.n->Index()));
    bool found = false;
    for (const auto& cell : v->footer->cells())
        if (cell.key == t.n->Index()) {
            found = true;
            // 10 + 2 + 7 + 33 = 52, written with the "0.00" format and a comma as the decimal
            // separator.
            EXPECT_EQ(cell.text, "52,00");
            EXPECT_EQ(cell.rect.left(), origin + h->sectionViewportPosition(t.n->Index()));
            EXPECT_EQ(cell.rect.width(), h->sectionSize(t.n->Index()));
        }
    EXPECT_TRUE(found);
}

TEST(DBGridView, DraggingABandsRightEdgeSizesItsLastColumn) {
    Rows t;
    t.grid->ShowBands = true;
    t.grid->AddBand()->Caption = QStringLiteral("Кто");
    t.grid->AddBand()->Caption = QStringLiteral("Что");
    t.n->SetBandIndex(1);
    t.dt->SetBandIndex(1);
    t.grid->RefreshRows();
    QApplication::processEvents();
    TdxDBGridView* v = t.view();
    // Presses at from, drags with the left button held and releases at to, all at the band strip's
    // mid height.
    auto drag = [&](int from, int to) {
        const int y = v->bands->height() / 2;
        QTest::mousePress(v->bands, Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
        QMouseEvent move(QEvent::MouseMove, QPointF(to, y), v->bands->mapToGlobal(QPointF(to, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(v->bands, &move);
        QTest::mouseRelease(v->bands, Qt::LeftButton, Qt::NoModifier, QPoint(to, y));
    };
    // Band "Кто" holds NAME and KIND (220 pixels); its edge moves 40 to the right.
    const int edge = v->bands->cells()[0].rect.right() + 1;
    drag(edge, edge + 40);
    // The whole 40 pixels go to the band's last column, KIND: 110 grows to 150, NAME keeps 110 and
    // the band becomes 260.
    EXPECT_EQ(t.kind->Width(), 150);
    EXPECT_EQ(t.name->Width(), 110);
    EXPECT_EQ(t.grid->Band(0)->Width, 260);
    EXPECT_EQ(v->bands->cells()[0].rect.width(), 260);
    // Narrower than the last column allows: the column keeps its minimum.
    drag(edge + 40, edge - 200);
    EXPECT_EQ(t.kind->Width(), t.kind->MinWidth);
    EXPECT_EQ(t.grid->Band(0)->Width, 110 + t.kind->MinWidth);
    // A band that does not allow sizing keeps its width.
    t.grid->Band(1)->Sizing = false;
    // This edge is taken after the first band's width change, so it is the second band's current
    // right edge.
    const int right = v->bands->cells()[1].rect.right() + 1;
    drag(right, right + 50);
    EXPECT_EQ(t.dt->Width(), 110);
}

TEST(DBGridView, TypingSearchesTheFocusedColumnFromTheCurrentRow) {
    Rows t;
    // Editing is switched off so that typed keys go to the search and open no cell editor.
    t.grid->OptionsBehavior |= 1u << edgoAutoSearch;
    t.grid->OptionsBehavior &= ~(1u << edgoEditing);
    t.grid->RefreshRows();
    TdxGridTree* tree = t.view()->tree;
    tree->setFocus();
    tree->setCurrentIndex(tree->model()->index(0, t.name->Index()));
    for (QChar ch : QStringLiteral("бо")) {  // Cyrillic keys, as a Russian keyboard sends them
        // Key code 0 with only a text, as a layout whose letters have no Qt key code delivers
        // them.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(tree, &key);
    }
    // "бо" matches Борисов regardless of case, and the dataset's current record moves to the
    // match.
    EXPECT_EQ(t.ds.FieldByName("NAME")->AsString(), QStringLiteral("Борисов"));
    // The search starts at the current row, Борисов at 3, so it finds Ёлкина at 4, not ёлкин at 2.
    // The capital "ЁЛК" also shows that the search ignores case.
    EXPECT_EQ(t.grid->SearchText(QStringLiteral("ЁЛК"), t.name->Index()), 4) << "from the current row on";
    EXPECT_EQ(t.grid->SearchText(QStringLiteral("нет такого"), t.name->Index()), -1);
    // A failed search returns -1 and leaves the current record where the last match put it.
    EXPECT_EQ(t.ds.FieldByName("NAME")->AsString(), QStringLiteral("Ёлкина"));
}

TEST(DBGridView, ZebraAndPreviewHandlersGetShownRows) {
    Rows t;
    QList<int> cellRows, previewRows;
    // Each handler records the shown-row index it is called for; the preview handler also sets a
    // yellow colour.
    t.grid->OnCustomDrawCell = [&](TComponent*, int row, TdxDBTreeListColumn*, bool, QColor&) { cellRows << row; };
    t.grid->OnCustomDrawPreviewCell = [&](TComponent*, int row, TdxDBTreeListColumn*, bool, QColor& c) {
        previewRows << row;
        c = Qt::yellow;
    };
    t.grid->OptionsView |= 1u << edgoPreview;
    t.grid->PreviewFieldName = "KIND";
    t.grid->GroupByColumn(t.kind);
    t.grid->FullExpand();
    // grab() paints the whole widget, which runs the draw handlers.
    t.grid->Widget()->grab();
    // Grouped by KIND and expanded, rows 0 and 3 are groups and 1, 2, 4, 5, 6 are records.
    EXPECT_TRUE(cellRows.contains(1) && cellRows.contains(4));
    EXPECT_FALSE(cellRows.contains(0)) << "group rows are drawn by the grid";
    EXPECT_TRUE(previewRows.contains(1));
    // The preview text of a record row is its PreviewFieldName value: KIND for Андреев is "а".
    EXPECT_EQ(t.grid->PreviewText(1), QStringLiteral("а"));
    // PreviewColor reproduces the colour chosen by the preview handler.
    EXPECT_EQ(t.grid->PreviewColor(1, false), QColor(Qt::yellow));
}

TEST(DBGridView, RefusedCellEditStaysInTheEditorWithTheErrorShown) {
    Rows t;
    // Any negative value makes the field refuse the edit with this error text.
    t.ds.FieldByName("N")->OnValidate = [](TField* f) {
        if (f->AsInteger() < 0) throw EDatabaseError(QStringLiteral("Отрицательное число"));
    };
    // Captures message boxes instead of showing them, recording each text and taking queued
    // answers.
    ScopedMessageBoxes boxes;
    TdxGridTree* tree = t.view()->tree;
    tree->setFocus();
    const QModelIndex cell = tree->model()->index(0, t.n->Index());
    tree->setCurrentIndex(cell);
    // Opens the line editor on Яковлев's N, which holds 10.
    tree->edit(cell);
    auto* editor = tree->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "-5");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // The refusal is reported once, with the validation's own text.
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("Отрицательное число"));
    editor = tree->findChild<QLineEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    // The reopened editor keeps the refused text, and the current row stays 0.
    EXPECT_EQ(editor->text(), "-5");
    EXPECT_EQ(tree->currentIndex().row(), 0);
    editor->selectAll();
    QTest::keyClicks(editor, "12");
    QTest::keyClick(editor, Qt::Key_Return);
    settle();
    // Once 12 passes validation the record is posted: the dataset is back in browse state, and N
    // of record 0 holds 12.
    EXPECT_EQ(t.ds.State(), dsBrowse);
    EXPECT_EQ(t.ds.Rows()[0].values[1].toInt(), 12);
}

// Tab from a cell editor ends that cell and goes on to the next column of
// the same record, in the order the columns are shown; past the last one
// the record stays where it is.
TEST(DBGridView, TabFromACellGoesAlongTheRecordInTheOrderShown) {
    Rows t;
    ScopedMessageBoxes boxes;
    QHeaderView* h = t.view()->header;
    // Moves KIND to visual position 1 while its Index stays 3, so the Tab order can only come from
    // the screen order.
    h->moveSection(h->visualIndex(t.kind->Index()), 1);  // Имя, Вид, Число, Дата
    TdxGridTree* tree = t.view()->tree;
    tree->setFocus();
    const QModelIndex first = tree->model()->index(1, t.name->Index());
    tree->setCurrentIndex(first);
    tree->edit(first);
    // The expected path of the cursor: each entry names the column that must be current, and what
    // to type there.
    const struct {
        TdxDBTreeListColumn* column;
        const char* typed;
    } cells[] = {{t.name, "Petrov"}, {t.kind, "v"}, {t.n, "4"}, {t.dt, ""}};
    for (const auto& c : cells) {
        SCOPED_TRACE(c.column->Caption().toStdString());
        const QModelIndex at = tree->model()->index(1, c.column->Index());
        ASSERT_EQ(tree->currentIndex(), at);
        // The editor is looked up on the current cell itself, so an editor opened on the wrong
        // cell fails the check.
        auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(at));
        ASSERT_TRUE(editor);
        // An empty typed text only presses Tab, leaving DT's value as it was.
        if (*c.typed) {
            editor->selectAll();
            QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        }
        QTest::keyClick(editor, Qt::Key_Tab);
        settle();
    }
    // Tab past DT, the last column shown, leaves the cursor on record 1.
    EXPECT_EQ(tree->currentIndex().row(), 1);
    // On failure, the message shows the text of the last captured box.
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(t.grid->ShownText(1, t.name->Index()), "Petrov");
    EXPECT_EQ(t.grid->ShownText(1, t.kind->Index()), "v");
    EXPECT_EQ(t.grid->ShownText(1, t.n->Index()), "4");
}

TEST(DBGridView, InsertAndConfirmedDeleteFromTheKeyboard) {
    Rows t;
    ScopedMessageBoxes boxes;
    TdxGridTree* tree = t.view()->tree;
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Insert);
    ASSERT_EQ(t.ds.State(), dsInsert);
    // The inserted record gets a row of its own straight away.
    EXPECT_EQ(t.grid->ShownRowCount(), 6) << "the new record has its row";
    t.grid->CancelOnExit();
    EXPECT_EQ(t.ds.State(), dsBrowse) << "an untouched new record goes when the grid is left";
    EXPECT_EQ(t.grid->ShownRowCount(), 5);
    // Answers are used in order: the first Ctrl+Delete is declined and deletes nothing, the second
    // is confirmed.
    boxes->answers = {mrNo, mrYes};
    QTest::keyClick(tree, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(t.ds.Rows().size(), 5u);
    QTest::keyClick(tree, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(t.ds.Rows().size(), 4u);
    EXPECT_EQ(boxes->shown.size(), 2u);
}

TEST(DBGridView, LayoutTextKeepsOrderWidthsAndSorting) {
    QString layout;
    {
        Rows t;
        t.grid->SetColumnSort(t.n, csDown, false);
        // The second call's true keeps N as the first sort key and adds NAME after it, as the
        // restored list shows.
        t.grid->SetColumnSort(t.name, csUp, true);
        t.dt->SetWidth(170);
        QHeaderView* h = t.view()->header;
        h->moveSection(h->visualIndex(t.kind->Index()), 0);
        layout = t.grid->LayoutText();
    }
    Rows t;
    t.grid->SetLayoutText(layout);
    EXPECT_EQ(t.grid->SortColumns(), QList<TdxDBTreeListColumn*>({t.n, t.name}));
    EXPECT_EQ(t.n->Sorted, csDown);
    EXPECT_EQ(t.dt->Width(), 170);
    EXPECT_EQ(t.view()->header->visualIndex(t.kind->Index()), 0);
    // N is sorted descending, so the largest value, 33, comes first.
    EXPECT_EQ(t.shown(t.n).first(), "33");
    // Damaged entries are skipped: the N entry with width 80 leaves N at 110, so it too is passed
    // over as a whole.
    t.grid->SetLayoutText("garbage;;NAME,x,1,1,1;N,80,0,7,0");  // damaged entries are passed over
    EXPECT_EQ(t.n->Width(), 110);
}

TEST(DBGridView, BandsSpreadTheirColumnsOverTheHeaderAndRecordLines) {
    Rows t;
    t.grid->ShowBands = true;
    t.grid->ShowSummaryFooter = true;
    t.grid->AddBand()->Caption = QStringLiteral("Кто");
    t.grid->AddBand()->Caption = QStringLiteral("Что");
    // Two header lines. A column's RowIndex chooses its line inside its band, and a band with a
    // single row stretches it over every line.
    t.grid->HeaderPanelRowCount = 2;
    t.kind->SetRowIndex(1);  // NAME over KIND in band 0
    t.n->SetBandIndex(1);
    t.dt->SetBandIndex(1);    // N beside DT in band 1, taking both lines
    t.grid->RefreshRows();
    QApplication::processEvents();
    TdxDBGridView* v = t.view();
    TdxGridHeader* h = v->header;
    // lines() is the number of header lines a record also spans.
    ASSERT_EQ(v->lines(), 2);
    const QRect name = h->columnRect(t.name->Index()), kind = h->columnRect(t.kind->Index());
    const QRect n = h->columnRect(t.n->Index()), dt = h->columnRect(t.dt->Index());
    EXPECT_EQ(name.top(), 0);
    EXPECT_EQ(kind.top(), name.bottom() + 1) << "the second row under the first";
    EXPECT_EQ(kind.left(), name.left());
    EXPECT_EQ(kind.width(), 110);
    EXPECT_EQ(name.width(), 110);
    EXPECT_EQ(n.height(), h->height()) << "a band's only row reaches down over the lines";
    EXPECT_EQ(n.right() + 1, dt.left());
    const auto bands = v->bands->cells();
    ASSERT_EQ(bands.size(), 2);
    // Band "Кто" is one column wide because KIND sits under NAME; "Что" holds N and DT side by
    // side, 110 + 110.
    EXPECT_EQ(bands[0].rect.width(), 110);
    EXPECT_EQ(bands[1].rect.width(), 220);
    // A record takes the same two lines.
    const QRect cellName = v->cellRect(0, t.name->Index()), cellKind = v->cellRect(0, t.kind->Index());
    EXPECT_EQ(cellKind.top(), cellName.bottom() + 1);
    EXPECT_EQ(cellKind.left(), cellName.left());
    EXPECT_GT(v->cellRect(1, t.name->Index()).top(), cellKind.bottom());
    // N fills its band's only row, so its cell is as tall as the NAME and KIND cells together.
    EXPECT_EQ(v->cellRect(0, t.n->Index()).height(), cellName.height() + cellKind.height());
    EXPECT_EQ(v->cellRect(0, t.n->Index()).left(), bands[1].rect.left() - v->rowsOrigin());
    for (const auto& cell : v->footer->cells()) {
        if (cell.key == t.kind->Index()) {
            EXPECT_GT(cell.rect.top(), 0) << "the footer keeps the lines";
        }
    }
    // A click on the lower caption sorts by its column.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier, kind.center());
    EXPECT_EQ(t.grid->SortColumns(), QList<TdxDBTreeListColumn*>({t.kind}));
    // A band's own width is shared out in proportion; dragging its edge sets it.
    t.grid->Band(1)->Width = 300;
    t.dt->SetWidth(330);
    t.grid->RefreshRows();
    EXPECT_EQ(h->columnRect(t.n->Index()).width(), 75);
    EXPECT_EQ(h->columnRect(t.dt->Index()).width(), 225);
    // Stacked, KIND is the only column across band 0, so it takes all 150 pixels of the sized
    // band.
    v->resizeBand(0, 150);
    EXPECT_EQ(t.grid->Band(0)->Width, 150);
    EXPECT_EQ(h->columnRect(t.kind->Index()).width(), 150);
    EXPECT_EQ(t.kind->Width(), 110) << "the columns keep their own widths";
    // A row beyond the header's rows is its last row; one header row is one line.
    t.kind->SetRowIndex(5);
    t.grid->RefreshRows();
    EXPECT_EQ(h->columnRect(t.kind->Index()).top(), h->height() / 2);
    t.grid->HeaderPanelRowCount = 1;
    t.grid->RefreshRows();
    EXPECT_EQ(v->lines(), 1);
    EXPECT_EQ(h->columnRect(t.kind->Index()).height(), h->height());
}

TEST(DBGridView, BandsFixedOnASideStayWhileTheOthersScroll) {
    Rows t;
    t.grid->ShowBands = true;
    // Band 0 is held on the left, band 2 on the right, and band 1 scrolls between them.
    t.grid->AddBand()->Fixed = bfLeft;
    t.grid->AddBand();
    t.grid->AddBand()->Fixed = bfRight;
    t.n->SetBandIndex(1);
    t.dt->SetBandIndex(1);
    t.kind->SetBandIndex(2);
    // All four columns are 250 wide, 1000 pixels in all.
    for (auto* c : {t.name, t.n, t.dt, t.kind}) c->SetWidth(250);
    t.grid->RefreshRows();
    QApplication::processEvents();
    TdxDBGridView* v = t.view();
    TdxGridTree* tree = v->tree;
    const int width = tree->viewport()->width();
    // Under 750 pixels, the two held 250-pixel bands leave less than one column's width for the
    // scrolling band.
    ASSERT_LT(width, 750);
    const int rowY = tree->visualRect(tree->model()->index(0, t.name->Index())).center().y();
    // A picture of NAME's held cells over four row heights, compared again after scrolling.
    const QImage before = tree->viewport()->grab(QRect(0, 0, 190, rowY * 4)).toImage();
    EXPECT_FALSE(v->sectionHeld(t.name->Index())) << "nothing held before scrolling";
    tree->horizontalScrollBar()->setValue(100);
    QApplication::processEvents();
    EXPECT_EQ(v->sectionX(t.name->Index()), 0);
    // N starts at 250, after NAME, and the scroll of 100 brings it to 150.
    EXPECT_EQ(v->sectionX(t.n->Index()), 150);
    // KIND is held flush with the right edge.
    EXPECT_EQ(v->sectionX(t.kind->Index()), width - 250);
    EXPECT_EQ(v->header->columnRect(t.name->Index()).left(), 0);
    for (const auto& band : v->bands->cells()) {
        if (band.key == 0) {
            EXPECT_EQ(band.rect.left(), v->rowsOrigin()) << "the held band stays in place";
        }
    }
    EXPECT_EQ(tree->viewport()->grab(QRect(0, 0, 190, rowY * 4)).toImage(), before)
        << "the held cells look as they did";
    // The mouse finds the held cells, in the rows and in the header.
    const int nextY = tree->visualRect(tree->model()->index(1, t.name->Index())).center().y();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, nextY));
    EXPECT_EQ(tree->currentIndex(), tree->model()->index(1, t.name->Index()));
    // Making a held cell current leaves the scroll position at 100.
    EXPECT_EQ(tree->horizontalScrollBar()->value(), 100) << "a held cell made current scrolls nothing";
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(width - 10, rowY));
    EXPECT_EQ(tree->currentIndex().column(), t.kind->Index());
    QTest::mouseClick(v->header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, v->header->height() / 2));
    EXPECT_EQ(t.grid->SortColumns(), QList<TdxDBTreeListColumn*>({t.name}));
    // A scrolling cell comes out from under the held ones.
    tree->scrollTo(tree->model()->index(0, t.n->Index()));
    EXPECT_GE(v->sectionX(t.n->Index()), 250);
    // Group rows stay whole: a group's expand box is where it is drawn.
    t.grid->GroupByColumn(t.kind);
    tree->horizontalScrollBar()->setValue(100);
    ASSERT_TRUE(v->sectionHeld(t.name->Index()));
    const QRect group = tree->visualRect(tree->model()->index(0, 0));
    EXPECT_EQ(group.left(), 0);
    // At x = 7 the group row shows the dark bar of its expand box, though the view is still
    // scrolled by 100.
    EXPECT_EQ(tree->viewport()->grab().toImage().pixel(7, group.center().y()), tree->palette().dark().color().rgb())
        << "the expand box's bar";
    EXPECT_FALSE(t.grid->GroupExpanded(0));
    // Clicking the middle of the first glyph width, where the box is drawn, expands the group.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(kGridGlyph / 2, group.center().y()));
    EXPECT_TRUE(t.grid->GroupExpanded(0));
}

TEST(DBGridView, AStoredBandWidthGoesToItsBandsLastColumn) {
    // The classes are registered so that reading the form text can create the objects by class
    // name.
    RegisterClasses({&TForm::StaticClass(), &TdxDBGrid::StaticClass(), &TdxDBGridColumn::StaticClass()});
    struct Case { int stored, name, kind, band; };
    // NAME and KIND are 110 wide in band 0; the rest goes to KIND, at least its minimum.
    for (const Case& c : {Case{300, 110, 190, 300}, Case{50, 110, 20, 130}, Case{0, 110, 110, 0}}) {
        const QByteArray text = QStringLiteral(R"(object F: TForm
  object Grid: TdxDBGrid
    Bands = <
      item
        Width = %1
      end
      item
      end>
    ShowBands = True
    object ClNAME: TdxDBGridColumn
      Width = 110
      FieldName = 'NAME'
    end
    object ClN: TdxDBGridColumn
      Width = 110
      BandIndex = 1
      FieldName = 'N'
    end
    object ClKIND: TdxDBGridColumn
      Width = 110
      FieldName = 'KIND'
    end
  end
end
)").arg(c.stored).toUtf8();
        // The object text is converted to its binary form and read back as a new form that owns
        // the grid.
        std::unique_ptr<TComponent> form = ReadComponent(ObjectTextToBinary(text));
        auto* grid = static_cast<TdxDBGrid*>(form->FindComponent("Grid"));
        ASSERT_TRUE(grid);
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(grid->ColumnByFieldName("NAME")->Width(), c.name);
        EXPECT_EQ(grid->ColumnByFieldName("KIND")->Width(), c.kind);
        EXPECT_EQ(grid->Band(0)->Width, c.band);
        // N belongs to band 1, so band 0's width never changes it.
        EXPECT_EQ(grid->ColumnByFieldName("N")->Width(), 110);
    }
}

TEST(DBGridView, RecordsInsideGroupsStartAtTheirGroupsIndent) {
    Rows t;
    TdxGridTree* tree = t.view()->tree;
    // The first shown section, whose cells are the ones that carry the group indent.
    const int first = t.view()->firstSection();
    QPalette pal = tree->palette();
    // Gray button colour paints the indent, so its pixels can be told apart from the cell's.
    pal.setColor(QPalette::Button, Qt::gray);
    tree->setPalette(pal);
    const QColor indentColor(Qt::gray);
    for (int levels : {1, 2}) {
        SCOPED_TRACE(levels);
        // The second pass adds DT as a second grouping level under KIND, giving two levels of
        // indent.
        t.grid->GroupByColumn(levels == 1 ? t.kind : t.dt);
        t.grid->FullExpand();
        QApplication::processEvents();
        // Skips the group rows, whose ShownRowRecord is negative, up to the first record row.
        int row = 0;
        while (t.grid->ShownRowRecord(row) < 0) ++row;
        const QModelIndex cell = tree->model()->index(row, first);
        EXPECT_EQ(t.view()->groupIndent(cell), levels * kGridGlyph);
        const QRect r = tree->visualRect(cell);
        const QImage shot = tree->viewport()->grab().toImage();
        // Four pixels before the indent's end is still indent colour; two pixels after it is the
        // cell.
        EXPECT_EQ(shot.pixelColor(r.left() + levels * kGridGlyph - 4, r.center().y()), indentColor);
        EXPECT_NE(shot.pixelColor(r.left() + levels * kGridGlyph + 2, r.center().y()), indentColor);
        // The cell editor opens past the indent.
        tree->setCurrentIndex(cell);
        tree->edit(cell);
        QWidget* editor = tree->indexWidget(cell);
        ASSERT_TRUE(editor);
        EXPECT_GE(editor->geometry().left(), r.left() + levels * kGridGlyph);
        // Escape closes the editor without a change, so the next pass starts with no editor open.
        QTest::keyClick(editor, Qt::Key_Escape);
        settle();
    }
}

}  // namespace
