#pragma once
// The cell editors of the tree list: text, pick list, image words and a
// text editor with a button, chosen per cell through the column (and the
// column's OnGetReferenceColumn).
#include <QStyledItemDelegate>

class TdxTreeList;
class TdxTreeListColumn;

class TreeListDelegate : public QStyledItemDelegate {
public:
    explicit TreeListDelegate(TdxTreeList* tree);

    // The column whose editor serves the cell (the reference column, if any).
    TdxTreeListColumn* EditorColumn(const QModelIndex& index) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    TdxTreeList* tree_;
};
