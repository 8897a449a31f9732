#pragma once
// The string grid: a table of texts addressed as Cells(col, row), with fixed
// (title) rows and columns, a current cell and options as the class library's
// string grid has them. Row 0 of a grid with fixed rows is shown as the column
// headers, so the columns can be sized there. Works without being shown.
#include <QFlags>
#include <QTableView>
#include <functional>

class StringGridModel;

enum TGridOption {
    goFixedVertLine = 0x1,
    goFixedHorzLine = 0x2,
    goVertLine = 0x4,
    goHorzLine = 0x8,
    goRangeSelect = 0x10,  // several cells or rows at once
    goColSizing = 0x20,    // the user sizes columns
    goEditing = 0x40,      // cells are edited in place
    goRowSelect = 0x80,    // whole rows are selected
};
Q_DECLARE_FLAGS(TGridOptions, TGridOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TGridOptions)

class TStringGrid : public QTableView {
    // No Q_OBJECT: the grid adds no signals, and a build needs no moc run for it.
public:
    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    // Texts. Reading outside the grid gives ""; writing outside is ignored, so
    // clearing more columns than a grid has is harmless.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& text);
    // An untyped object per cell, as the class library keeps one; not owned.
    void* Objects(int col, int row) const;
    void SetObjects(int col, int row, void* object);

    // Growing adds empty cells; shrinking drops the cut cells. At least one
    // row and column remain, and the fixed counts shrink below them.
    int RowCount() const;
    void SetRowCount(int count);
    int ColCount() const;
    void SetColCount(int count);
    int FixedRows() const;
    void SetFixedRows(int count);
    int FixedCols() const;
    void SetFixedCols(int count);

    // The current cell; it never lies on a fixed cell. Setting a cell outside
    // the non-fixed area is ignored.
    int Row() const;
    void SetRow(int row);
    int Col() const;
    void SetCol(int col);

    int ColWidths(int col) const;
    void SetColWidths(int col, int width);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);

    TGridOptions Options() const { return options_; }
    void SetOptions(TGridOptions options);
    QColor Color() const;
    void SetColor(const QColor& color);

    // Asked before the current cell moves (user or program); CanSelect starts true.
    std::function<void(TStringGrid* Sender, int ACol, int ARow, bool& CanSelect)> OnSelectCell;
    std::function<void(TStringGrid* Sender)> OnClick;
    std::function<void(TStringGrid* Sender)> OnDblClick;
    // Key is a Qt::Key code; setting it to 0 keeps the key from the grid.
    std::function<void(TStringGrid* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    std::function<void(TStringGrid* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyUp;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    friend class StringGridModel;
    bool canSelect(int col, int row);
    void focusCell(int col, int row);
    void ensureCurrent(int preferredRow, int preferredCol);
    void applyOptions();

    StringGridModel* model_;
    TGridOptions options_;
};
