/*
 * Exercises TStringGrid through its own accessors and through the Qt model, header and selection
 * model it exposes. The tests cover the default shape, how cell text and objects outlast changes
 * to the row and column counts, how fixed rows become column headers, how the current row is
 * clamped, how OnSelectCell can veto a move made from code or by a key, and how Options switch
 * editing and row selection. Most tests start from fieldGrid, which leaves three columns, no fixed
 * columns and a title row over one data row.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>

#include "platform/ui/StringGrid.h"
#include "tests/support/QtPrint.h"

namespace {
// A grid shaped like the field grids: three columns, one title row.
void fieldGrid(TStringGrid& g) {
    g.SetColCount(3);
    g.SetFixedCols(0);
    g.SetRowCount(2);
    // Cells and Objects take the column first, then the row. Row 0 holds the titles because
    // FixedRows keeps its default of 1.
    g.SetCells(0, 0, "Поле");
    g.SetCells(1, 0, "Тип");
    g.SetCells(2, 0, "Размер");
}
}  // namespace

TEST(StringGrid, StartsWithTheClassLibraryShape) {
    TStringGrid g;
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.ColCount(), 5);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_EQ(g.Col(), 1);
}

TEST(StringGrid, CellsSurviveGrowingAndAreDroppedByShrinking) {
    TStringGrid g;
    fieldGrid(g);
    g.SetCells(0, 1, "RECID");
    g.SetRowCount(4);
    EXPECT_EQ(g.Cells(0, 1), "RECID");
    EXPECT_EQ(g.Cells(0, 3), "");
    g.SetCells(2, 3, "4");
    // Shrinking to 3 rows and growing back to 4 shows that row 3's text was discarded rather than
    // hidden.
    g.SetRowCount(3);
    g.SetRowCount(4);
    EXPECT_EQ(g.Cells(2, 3), "") << "a row cut off by shrinking comes back empty";
    g.SetColCount(2);
    g.SetColCount(3);
    EXPECT_EQ(g.Cells(2, 0), "");
    EXPECT_EQ(g.Cells(1, 0), "Тип");

    // Outside the grid: reading gives "", writing (clearing five columns of a
    // three-column grid) changes nothing.
    for (int c = 0; c < 5; ++c) g.SetCells(c, 1, "");
    // Negative and past-the-end indexes are ignored and never grow the grid, as the counts checked
    // below show.
    g.SetCells(-1, 0, "x");
    g.SetCells(0, 4, "x");
    EXPECT_EQ(g.Cells(4, 1), "");
    EXPECT_EQ(g.Cells(0, -1), "");
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.ColCount(), 3);

    int object = 0;
    g.SetObjects(0, 2, &object);
    EXPECT_EQ(g.Objects(0, 2), &object);
    EXPECT_EQ(g.Objects(0, 9), nullptr);
}

TEST(StringGrid, TheTitleRowIsShownAsColumnHeaders) {
    TStringGrid g;
    fieldGrid(g);
    g.SetCells(0, 1, "OBJECT");
    QAbstractItemModel* m = g.model();
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "Тип");
    // With one fixed row the model has RowCount minus one rows. Grid row 1 is model row 0, and row
    // 0 supplies the header texts.
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->index(0, 0).data().toString(), "OBJECT");

    // Without fixed rows row 0 is an ordinary row (the forms list).
    g.SetColWidths(0, 163);
    // Dropping fixed rows to zero turns the title row into model row 0 and hides the horizontal
    // header, while widths set earlier are kept.
    g.SetFixedRows(0);
    EXPECT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 0).data().toString(), "Поле");
    EXPECT_TRUE(g.horizontalHeader()->isHidden());
    EXPECT_EQ(g.ColWidths(0), 163) << "widths survive the change";
    g.SetRow(0);
    EXPECT_EQ(g.Row(), 0);
}

TEST(StringGrid, FixedCountsShrinkBelowTheRowAndColumnCounts) {
    TStringGrid g;
    g.SetRowCount(1);
    EXPECT_EQ(g.RowCount(), 1);
    // FixedRows is cut to at most RowCount minus 1, so a one-row grid has none. RowCount never
    // goes below 1, and FixedRows cannot be raised past that limit afterwards.
    EXPECT_EQ(g.FixedRows(), 0);
    g.SetRowCount(0);
    EXPECT_EQ(g.RowCount(), 1);
    g.SetColCount(1);
    EXPECT_EQ(g.FixedCols(), 0);
    g.SetFixedRows(5);
    EXPECT_EQ(g.FixedRows(), 0);
}

TEST(StringGrid, TheCurrentRowStaysInsideTheGridAndOffFixedCells) {
    TStringGrid g;
    fieldGrid(g);
    g.SetRowCount(6);
    g.SetRow(4);
    EXPECT_EQ(g.Row(), 4);
    // Row 0 is the fixed title row and 6 is one past the last row, so each of these is refused and
    // Row stays 4.
    for (int bad : {0, -1, 6, 99}) {
        g.SetRow(bad);
        EXPECT_EQ(g.Row(), 4) << bad;
    }
    // Shrinking below the current row moves it to the last row, 1; growing again does not move it
    // back.
    g.SetRowCount(2);  // what the grid refill does before adding rows again
    EXPECT_EQ(g.Row(), 1);
    g.SetRowCount(6);
    EXPECT_EQ(g.Row(), 1);
    g.SetCol(2);
    EXPECT_EQ(g.Col(), 2);
}

TEST(StringGrid, OnSelectCellCanRefuseAMoveByProgramOrKey) {
    TStringGrid g;
    fieldGrid(g);
    g.SetRowCount(5);
    std::vector<std::pair<int, int>> asked;
    bool allow = false;
    // The handler records each requested (column, row) and answers with the shared allow flag, so
    // one test covers both refusal and acceptance.
    g.OnSelectCell = [&](TStringGrid* sender, int col, int row, bool& can) {
        EXPECT_EQ(sender, &g);
        asked.emplace_back(col, row);
        can = allow;
    };
    g.SetRow(3);
    EXPECT_EQ(g.Row(), 1);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(1, 3));  // the current column stays

    // The key path needs a shown, focused widget. The first Down is refused; the second, sent
    // after allow is set, moves to row 2.
    g.show();
    g.setFocus();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(&g, &down);
    EXPECT_EQ(g.Row(), 1);
    allow = true;
    QApplication::sendEvent(&g, &down);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(asked.back(), std::make_pair(1, 2));
}

TEST(StringGrid, OptionsControlEditingAndRowSelection) {
    TStringGrid g;
    fieldGrid(g);
    QAbstractItemModel* m = g.model();
    // Without goEditing no cell is editable. Model index (0,0) is grid cell (0,1) because of the
    // title row.
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    g.SetOptions(g.Options() | goEditing | goRowSelect);
    EXPECT_TRUE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    // Model (0,1) maps to grid column 1, row 1, so the edit lands in Cells(1, 1).
    EXPECT_TRUE(m->setData(m->index(0, 1), "CHAR", Qt::EditRole));
    EXPECT_EQ(g.Cells(1, 1), "CHAR");
    g.SetRow(1);
    EXPECT_EQ(g.selectionModel()->selectedRows().size(), 1);

    g.SetFixedCols(1);  // a fixed column is neither editable nor selectable
    EXPECT_EQ(m->flags(m->index(0, 0)), Qt::ItemIsEnabled);
    // Col stays at 1, the first column that is not fixed.
    EXPECT_EQ(g.Col(), 1);
}
