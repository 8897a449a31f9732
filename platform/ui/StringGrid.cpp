/*
 * Backs TStringGrid with a Qt table model that holds a rows-by-columns vector of cells, each a
 * text plus an untyped object pointer. When the grid has fixed rows, grid row 0 is served as
 * horizontal header data instead of as a body row, so every conversion between grid and model rows
 * adds or subtracts headerRows(). The shape setters resize the model and then call ensureCurrent,
 * which puts the current cell back in the non-fixed area without asking anyone. Keyboard and mouse
 * moves go through canSelect, which asks OnSelectCell. Event handlers run their work inside
 * RunGuarded.
 */
#include "platform/ui/StringGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

#include "platform/ui/Guard.h"
#include "platform/ui/KeyHandler.h"

// The cells of all rows; model row r is grid row r + headerRows() because a
// grid with fixed rows shows its row 0 as the column headers.
class StringGridModel : public QAbstractTableModel {
public:
    // The grid is the model's QObject parent, so Qt deletes the model with the grid; grid_ is read
    // for its palette and Options.
    explicit StringGridModel(TStringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

    // The object pointer is only stored and returned, never freed or shown.
    struct Cell {
        QString text;
        void* object = nullptr;
    };

    int rows() const { return int(cells_.size()); }
    int cols() const { return cols_; }
    // This is 1 for any positive fixed row count. With 3 fixed rows, only row 0 becomes the
    // header; rows 1 and 2 stay body rows that are drawn as fixed and cannot be selected.
    int headerRows() const { return fixedRows > 0 ? 1 : 0; }
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < rows(); }
    bool isFixed(int col, int row) const { return row < fixedRows || col < fixedCols; }
    // Null outside the grid is what lets Cells and SetCells ignore out-of-range addresses.
    Cell* cell(int col, int row) { return inside(col, row) ? &cells_[size_t(row)][size_t(col)] : nullptr; }
    const Cell* cell(int col, int row) const {
        return inside(col, row) ? &cells_[size_t(row)][size_t(col)] : nullptr;
    }

    // Takes grid coordinates; the header row needs a header signal because it has no model index.
    void changed(int col, int row) {
        if (row < headerRows()) {
            emit headerDataChanged(Qt::Horizontal, col, col);
        } else {
            const QModelIndex i = index(row - headerRows(), col);
            emit dataChanged(i, i);
        }
    }

    // Takes a grid row count. With a header (off 1), growing from 5 to 8 inserts model rows 4..6,
    // and shrinking from 5 to 2 removes model rows 1..3. Growing from 0 to 1 announces nothing,
    // because the only row is the header. New rows get cols_ empty cells.
    void resizeRows(int count) {
        const int now = rows();
        if (count == now) return;
        const int off = headerRows();
        if (count > now) {
            // Rows that become body rows (beyond the header) are announced.
            const int first = std::max(now - off, 0), last = count - off - 1;
            if (last >= first) beginInsertRows({}, first, last);
            cells_.resize(size_t(count), std::vector<Cell>(size_t(cols_)));
            if (last >= first) endInsertRows();
        } else {
            const int first = std::max(count - off, 0), last = now - off - 1;
            if (last >= first) beginRemoveRows({}, first, last);
            cells_.resize(size_t(count));
            if (last >= first) endRemoveRows();
        }
    }

    // cols_ changes between the begin and end calls, so the views see the new columnCount when the
    // insertion or removal is finished; every row vector is resized to match.
    void resizeCols(int count) {
        if (count == cols_) return;
        if (count > cols_) {
            beginInsertColumns({}, cols_, count - 1);
            cols_ = count;
            for (auto& r : cells_) r.resize(size_t(count));
            endInsertColumns();
        } else {
            beginRemoveColumns({}, count, cols_ - 1);
            cols_ = count;
            for (auto& r : cells_) r.resize(size_t(count));
            endRemoveColumns();
        }
    }

    // Moving the header row in or out of the body changes the row mapping.
    void setFixedRows(int count) {
        // A reset is needed because headerRows() may flip between 0 and 1, which shifts every
        // model row by one.
        beginResetModel();
        fixedRows = count;
        endResetModel();
    }
    // The row mapping stays the same, so the model only repaints all body cells to update their
    // backgrounds; flags are read again when needed.
    void setFixedCols(int count) {
        fixedCols = count;
        if (rows() > 0 && cols_ > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, cols_ - 1));
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The header row is not counted; the max keeps the count from going negative.
        return parent.isValid() ? 0 : std::max(rows() - headerRows(), 0);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : cols_; }

    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row() + headerRows(), col = index.column();
        const Cell* c = cell(col, row);
        if (!c) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole) return c->text;
        // Fixed body cells and fixed columns are painted with the grid palette's button brush.
        if (role == Qt::BackgroundRole && isFixed(col, row)) return grid_->palette().button();
        return {};
    }

    // Called by the in-place editor with model coordinates, which are turned into grid coordinates
    // here; roles other than EditRole are refused.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        return RunGuarded(false, [&] {
            if (role != Qt::EditRole) return false;
            Cell* c = cell(index.column(), index.row() + headerRows());
            if (!c) return false;
            c->text = value.toString();
            emit dataChanged(index, index);
            return true;
        });
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        const int row = index.row() + headerRows(), col = index.column();
        if (!inside(col, row)) return Qt::NoItemFlags;
        // Fixed cells are enabled, but they cannot be selected or edited; other cells are editable
        // only while goEditing is set.
        if (isFixed(col, row)) return Qt::ItemIsEnabled;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (grid_->Options() & goEditing) f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // Only column titles are given, and only while there is a header; the section number is
        // the column, and the text comes from grid row 0.
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || headerRows() == 0) return {};
        const Cell* c = cell(section, 0);
        return c ? QVariant(c->text) : QVariant();
    }

    int fixedRows = 0;
    int fixedCols = 0;

private:
    TStringGrid* grid_;
    std::vector<std::vector<Cell>> cells_;
    int cols_ = 0;
};

// The default is a 5 by 5 grid with one fixed row and one fixed column and cell (1,1) current. The
// vertical header is hidden because grid rows have no row titles.
TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), model_(new StringGridModel(this)) {
    setModel(model_);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultSectionSize(64);
    verticalHeader()->setMinimumSectionSize(8);
    verticalHeader()->setDefaultSectionSize(24);
    model_->resizeCols(5);
    model_->resizeRows(5);
    model_->setFixedRows(1);
    model_->setFixedCols(1);
    SetOptions(TGridOptions(goFixedVertLine) | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    ensureCurrent(1, 1);
}

TStringGrid::~TStringGrid() = default;

// Grid coordinates: with fixed rows, row 0 is the header text.
QString TStringGrid::Cells(int col, int row) const {
    const auto* c = model_->cell(col, row);
    return c ? c->text : QString();
}

void TStringGrid::SetCells(int col, int row, const QString& text) {
    auto* c = model_->cell(col, row);
    // An unchanged text sends no change signal.
    if (!c || c->text == text) return;
    c->text = text;
    model_->changed(col, row);
}

void* TStringGrid::Objects(int col, int row) const {
    const auto* c = model_->cell(col, row);
    return c ? c->object : nullptr;
}

void TStringGrid::SetObjects(int col, int row, void* object) {
    // No signal, because the object pointer is never displayed.
    if (auto* c = model_->cell(col, row)) c->object = object;
}

int TStringGrid::RowCount() const { return model_->rows(); }

void TStringGrid::SetRowCount(int count) {
    // The current cell is read before resizing, since removing rows can drop the current index.
    // The fixed count is lowered first, while SetFixedRows still clamps against the old row count.
    // For example, 5 rows with 1 fixed and SetRowCount(1): SetFixedRows(0) turns the header off,
    // one row stays, and ensureCurrent aims at row 0.
    count = std::max(count, 1);
    const int row = Row(), col = Col();
    if (count <= FixedRows()) SetFixedRows(count - 1);
    model_->resizeRows(count);
    ensureCurrent(std::min(row, count - 1), col);
}

int TStringGrid::ColCount() const { return model_->cols(); }

void TStringGrid::SetColCount(int count) {
    count = std::max(count, 1);
    const int row = Row(), col = Col();
    if (count <= FixedCols()) SetFixedCols(count - 1);
    model_->resizeCols(count);
    ensureCurrent(row, std::min(col, count - 1));
}

int TStringGrid::FixedRows() const { return model_->fixedRows; }

void TStringGrid::SetFixedRows(int count) {
    // The clamp keeps at least one non-fixed row.
    count = std::clamp(count, 0, RowCount() - 1);
    if (count == FixedRows()) return;
    // The header row moves in or out of the body: a model reset, which
    // forgets the column widths and the current cell, so both are restored.
    const int row = Row(), col = Col();
    std::vector<int> widths;
    for (int c = 0; c < ColCount(); ++c) widths.push_back(ColWidths(c));
    model_->setFixedRows(count);
    for (int c = 0; c < ColCount(); ++c) SetColWidths(c, widths[size_t(c)]);
    horizontalHeader()->setVisible(count > 0);
    // The max moves a current cell that is now fixed down to the first body row; the header is
    // shown only while there are fixed rows.
    ensureCurrent(std::max(row, count), col);
}

int TStringGrid::FixedCols() const { return model_->fixedCols; }

void TStringGrid::SetFixedCols(int count) {
    // Unlike fixed rows, changing the fixed columns leaves the row mapping alone, so no widths
    // need saving.
    count = std::clamp(count, 0, ColCount() - 1);
    if (count == FixedCols()) return;
    const int row = Row(), col = Col();
    model_->setFixedCols(count);
    ensureCurrent(row, std::max(col, count));
}

int TStringGrid::Row() const {
    const QModelIndex i = currentIndex();
    // With no current index, the first non-fixed row is reported.
    return i.isValid() ? i.row() + model_->headerRows() : FixedRows();
}

int TStringGrid::Col() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : FixedCols();
}

void TStringGrid::SetRow(int row) {
    // The early return applies only when a real current index exists, so setting the reported
    // default still focuses that cell. A refused or fixed target leaves the current cell
    // unchanged.
    if (row == Row() && currentIndex().isValid()) return;
    if (canSelect(Col(), row)) focusCell(Col(), row);
}

void TStringGrid::SetCol(int col) {
    if (col == Col() && currentIndex().isValid()) return;
    if (canSelect(col, Row())) focusCell(col, Row());
}

// Grid coordinates; cells outside the grid and fixed cells are refused before OnSelectCell is
// asked.
bool TStringGrid::canSelect(int col, int row) {
    if (!model_->inside(col, row) || model_->isFixed(col, row)) return false;
    bool can = true;
    if (OnSelectCell) OnSelectCell(this, col, row, can);
    return can;
}

// Does not ask OnSelectCell; the selection is replaced by the cell, or by its whole row with
// goRowSelect.
void TStringGrid::focusCell(int col, int row) {
    const QModelIndex i = model_->index(row - model_->headerRows(), col);
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (options_ & goRowSelect) flags |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(i, flags);
}

// Keeps a current cell in the non-fixed area after the grid changed shape,
// as near the preferred cell as the new shape allows; asks nobody.
void TStringGrid::ensureCurrent(int preferredRow, int preferredCol) {
    // Nothing is done when no non-fixed cell exists. With 5 rows and 1 fixed, a preferred row of 0
    // is clamped to 1.
    if (RowCount() <= FixedRows() || ColCount() <= FixedCols()) return;
    const int row = std::clamp(preferredRow, FixedRows(), RowCount() - 1);
    const int col = std::clamp(preferredCol, FixedCols(), ColCount() - 1);
    const QModelIndex now = currentIndex();
    // No move when the clamped cell is already current, so an unchanged shape selects nothing
    // again.
    if (now.isValid() && now.row() + model_->headerRows() == row && now.column() == col) return;
    focusCell(col, row);
}

// Widths live in the header sections, which exist even while the header is hidden.
int TStringGrid::ColWidths(int col) const { return horizontalHeader()->sectionSize(col); }
void TStringGrid::SetColWidths(int col, int width) {
    if (col >= 0 && col < ColCount()) horizontalHeader()->resizeSection(col, width);
}
int TStringGrid::DefaultRowHeight() const { return verticalHeader()->defaultSectionSize(); }
void TStringGrid::SetDefaultRowHeight(int height) { verticalHeader()->setDefaultSectionSize(height); }

void TStringGrid::SetOptions(TGridOptions options) {
    options_ = options;
    applyOptions();
}

void TStringGrid::applyOptions() {
    setSelectionBehavior(options_ & goRowSelect ? SelectRows : SelectItems);
    setSelectionMode(options_ & goRangeSelect ? ExtendedSelection : SingleSelection);
    setEditTriggers(options_ & goEditing ? (DoubleClicked | EditKeyPressed | AnyKeyPressed) : NoEditTriggers);
    horizontalHeader()->setSectionResizeMode(options_ & goColSizing ? QHeaderView::Interactive
                                                                    : QHeaderView::Fixed);
    setShowGrid(options_ & (goVertLine | goHorzLine));
    // Focusing the current cell again makes a goRowSelect change take effect on the existing
    // selection.
    if (currentIndex().isValid()) focusCell(Col(), Row());
}

QColor TStringGrid::Color() const { return palette().color(QPalette::Base); }

void TStringGrid::SetColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::Base, color);
    setPalette(p);
}

// The base class gives a model index; the row is turned into a grid row for OnSelectCell. A
// refused move returns the current index, so the cursor stays where it is.
QModelIndex TStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex to = QTableView::moveCursor(cursorAction, modifiers);
    if (!to.isValid() || to == currentIndex()) return to;
    return canSelect(to.column(), to.row() + model_->headerRows()) ? to : currentIndex();
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    RunGuarded([&] {
        const QModelIndex at = indexAt(event->position().toPoint());
        // A press on a fixed or refused cell is accepted and swallowed, so the base class never
        // moves the current cell there.
        if (at.isValid() && at != currentIndex() && !canSelect(at.column(), at.row() + model_->headerRows())) {
            event->accept();
            return;
        }
        QTableView::mousePressEvent(event);
    });
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
    RunGuarded([&] {
        QTableView::mouseReleaseEvent(event);
        // Runs after the base handler, so the current cell has already moved; only the left button
        // fires OnClick.
        if (event->button() == Qt::LeftButton && OnClick) OnClick(this);
    });
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    RunGuarded([&] {
        QTableView::mouseDoubleClickEvent(event);
        // Fires after the base handling for any button, which may already have opened the in-place
        // editor.
        if (OnDblClick) OnDblClick(this);
    });
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        // The base class sees the key only when PassKeyToHandler returns true after OnKeyDown has
        // run.
        if (PassKeyToHandler(this, OnKeyDown, event)) QTableView::keyPressEvent(event);
    });
}

void TStringGrid::keyReleaseEvent(QKeyEvent* event) {
    RunGuarded([&] {
        if (PassKeyToHandler(this, OnKeyUp, event)) QTableView::keyReleaseEvent(event);
    });
}
