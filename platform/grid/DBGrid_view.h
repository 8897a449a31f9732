#pragma once
// The data grid's Qt widgets (internal to platform/grid; tests look at them):
// the group panel, the band row, the rows with their header, and the footer.
#include <QHash>
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

class TdxDBGrid;
class TdxDBGridView;
class TdxGridGroups;

// Width of a group row's expand button and of each nesting step.
constexpr int kGridGlyph = 16;

class TdxGridHeader : public QHeaderView {
public:
    TdxGridHeader(TdxDBGrid* grid, TdxDBGridView* view);
    QSize sizeHint() const override;
    // The header cell of a column (the grid's index) in this widget's
    // coordinates, and the column under a point (-1 when none).
    QRect columnRect(int column) const;
    int columnAt(const QPoint& pos) const;
    // The filter button of a column (empty when the column has none).
    QRect filterButtonRect(int column) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // One column's caption box with its filter button and sort mark.
    void paintColumn(QPainter* painter, const QRect& rect, int column) const;
    void paintMarks(QPainter* painter, const QRect& rect, int column) const;
    TdxDBGrid* grid_;
    TdxDBGridView* view_;
    int pressed_ = -1;   // the column pressed
    bool heldPress_ = false;  // pressed on a band held in place: no moving or sizing
    QPoint pressPos_;
    bool ignoreClick_ = false;
    int clicked_ = -1;  // the column a section click is for
    friend class TdxDBGridView;
};

class TdxGridDelegate : public QStyledItemDelegate {
public:
    TdxGridDelegate(TdxDBGrid* grid, TdxDBGridView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    int previewHeight() const;
    // Height of one line of cells.
    int lineHeight() const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    TdxDBGrid* grid_;
    TdxDBGridView* view_;
    bool postOnCommit_ = false;
};

class TdxGridTree : public QTreeView {
public:
    TdxGridTree(TdxDBGrid* grid, TdxDBGridView* view);
    bool syncing = false;
    bool editing() const { return state() == EditingState; }
    // Typing searches only where incremental search is on (the grid's own).
    void keyboardSearch(const QString& search) override;
    // Cells of the bands held in place answer where they are drawn.
    QModelIndex indexAt(const QPoint& point) const override;
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Tab and Backtab (also from a cell editor) go along the row.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusOutEvent(QFocusEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void search(const QString& text);
    // The cells of the held sections drawn again where they stay.
    void drawHeldCells(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    TdxDBGrid* grid_;
    TdxDBGridView* view_;
    QString searchText_;
    QTimer searchReset_;
};

class TdxGroupPanel : public QWidget {
public:
    TdxGroupPanel(TdxDBGrid* grid, TdxDBGridView* view);
    QSize sizeHint() const override;
    // The box of the i-th grouped column.
    QRect boxRect(int i) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TdxDBGrid* grid_;
    TdxDBGridView* view_;
    int pressed_ = -1;
};

// The band captions above the column headers and the footer cells under them.
class TdxGridStrip : public QWidget {
public:
    enum Kind { Bands, Footer };
    TdxGridStrip(TdxDBGrid* grid, TdxDBGridView* view, Kind kind);
    QSize sizeHint() const override;
    struct Cell { int key; QRect rect; QString text; };
    // Band runs (key: band index) or footer cells (key: column index), in
    // this widget's coordinates, in the order shown.
    QList<Cell> cells() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Bands: the right edge of a band that allows sizing drags its width.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The band whose right edge is under x (-1 when none), and its cell.
    int bandEdgeAt(int x, QRect* cell) const;
    TdxDBGrid* grid_;
    TdxDBGridView* view_;
    Kind kind_;
    int sizing_ = -1;  // the band being sized
    int sizingLeft_ = 0;
};

// A column's place within its header section: in a grid of one line of
// cells a section is a column; with several lines a section is a band whose
// columns are spread over its rows, each row sharing the band's width.
struct TdxGridPlace {
    int column;
    int dx, width;     // from the section's left edge
    int line, lines;   // first line and lines taken
    // This place's box in a section's box of `total` lines.
    QRect in(const QRect& section, int total) const {
        const int top = section.height() * line / total, bottom = section.height() * (line + lines) / total;
        return QRect(section.left() + dx, section.top() + top, width, bottom - top);
    }
};

class TdxDBGridView : public QWidget {
public:
    TdxDBGridView(TdxDBGrid* grid, QWidget* parent);
    // Options, columns and rows applied again (after the models were reset).
    void refresh();
    // The dataset's current record selected.
    void selectCurrent();
    // The rows take the focus at the current record's cell of a column.
    void focusCell(int column);
    // Values of the current record changed.
    void repaintRows();
    // Opens the automatic filter's drop-down of a column (the grid's index).
    void showFilterPopup(int column);
    // Group row under the mouse: toggles it.
    void toggleGroup(int row);
    // The left edge of the rows' viewport in this widget's coordinates.
    int rowsOrigin() const;
    // A band made width pixels wide (at least its minimum): the change goes to
    // its last shown column.
    void resizeBand(int band, int width);
    // Called when an edit was refused: reopens the cell with the typed text.
    void editRefused(const QModelIndex& index, const QString& text, const QString& error);
    // The open cell editor's changed text into its field; a refusal keeps
    // the editor open with the text and the focus, and is thrown. While a
    // refused text is on its way back into its cell, throws EAbort (its
    // message is shown by then).
    void commitEditor();
    // A header click on a column: sorts where automatic sorting is on.
    void headerClicked(int column);

    // --- layout of the cells ---------------------------------------------------------
    // Lines of the header and of a record (1: one line of cells).
    int lines() const { return lines_; }
    // The columns placed in a shown section.
    QList<TdxGridPlace> places(int logical) const;
    // A section's left edge in the rows' viewport: sections of bands fixed on
    // the left or right stay in place while the others scroll beneath them.
    int sectionX(int logical) const;
    // The section drawn at a viewport x (held sections first), -1 when none.
    int sectionAtX(int x) const;
    // Whether a section is held in place now (the rows are scrolled away from
    // it), and whether it is one that stays when the rows scroll.
    bool sectionHeld(int logical) const;
    bool sectionHoldable(int logical) const;
    // The sections held in place now, in the order shown.
    QList<int> heldNow() const;
    // Widths of the held areas on the left and right (0 when none is held).
    int heldLeft() const { return heldWidth(false); }
    int heldRight() const { return heldWidth(true); }
    // Every shown column's cell in a strip of the given height whose
    // sections start at sectionX, in the order shown; x in viewport coordinates.
    struct ColumnCell { int column; QRect rect; };
    QList<ColumnCell> columnCells(int height) const;
    // A record row's cell of a column in the rows' viewport (empty when not shown).
    QRect cellRect(int shownRow, int column) const;
    // The left inset of records and group footers inside groups.
    int groupIndent(const QModelIndex& index) const;
    // The leftmost shown section (-1 when none).
    int firstSection() const;

    TdxGroupPanel* groupPanel;
    TdxGridStrip* bands;
    TdxGridTree* tree;
    TdxGridHeader* header;
    TdxGridStrip* footer;
    TdxGridDelegate* delegate;
    QStringList footerTexts;  // by column index

private:
    void applyColumns();
    // Places of the columns within their sections, from the sections' sizes.
    void layoutPlaces();
    // The shown columns in shown order, in runs of one band each.
    QList<QList<int>> bandRuns() const;
    int bandWidth(const QList<int>& run) const;
    // The section of a band's run (its first column) and the run of a section.
    int sectionOfBand(int band) const;
    // The held sections: fixed-left ones first, fixed-right ones last.
    void heldSections(QList<int>* left, QList<int>* right) const;
    int heldWidth(bool right) const;
    TdxDBGrid* grid_;
    bool refusedPending_ = false;
    int lines_ = 1;
    QHash<int, QList<TdxGridPlace>> places_;  // by section
};
