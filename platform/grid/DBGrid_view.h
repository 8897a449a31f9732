#pragma once
// The data grid's Qt widgets (internal to platform/grid; tests look at them):
// the group panel, the band row, the rows with their header, and the footer.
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

class TdxGridHeader : public QHeaderView {
public:
    TdxGridHeader(TdxDBGrid* grid, TdxDBGridView* view);
    QSize sizeHint() const override;
    // The filter button of a section (empty when the section has none).
    QRect filterButtonRect(int logical) const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TdxDBGrid* grid_;
    TdxDBGridView* view_;
    int pressed_ = -1;
    QPoint pressPos_;
    bool ignoreClick_ = false;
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
    int previewHeight() const;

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
    // Typing searches only where incremental search is on (the grid's own).
    void keyboardSearch(const QString& search) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusOutEvent(QFocusEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void search(const QString& text);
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

class TdxDBGridView : public QWidget {
public:
    TdxDBGridView(TdxDBGrid* grid, QWidget* parent);
    // Options, columns and rows applied again (after the models were reset).
    void refresh();
    // The dataset's current record selected.
    void selectCurrent();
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

    TdxGroupPanel* groupPanel;
    TdxGridStrip* bands;
    TdxGridTree* tree;
    TdxGridHeader* header;
    TdxGridStrip* footer;
    TdxGridDelegate* delegate;
    QStringList footerTexts;  // by column index

private:
    void applyColumns();
    TdxDBGrid* grid_;
};
