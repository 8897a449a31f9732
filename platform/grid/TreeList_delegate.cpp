/*
 * Supplies the tree list's cell editors. EditorColumn picks the column whose settings apply to a
 * cell, and a column's OnGetReferenceColumn handler may swap in another. createEditor then builds
 * the editor from that column's Kind: a combo box for pick-list and image columns, a line edit
 * with an ellipsis button for button columns, and a plain line edit otherwise. setEditorData loads
 * the node's value into the editor. setModelData writes the value back to the node and reports it
 * through NotifyEdited. Typing and picks report earlier, through NotifyEditChange.
 */
#include "platform/grid/TreeList_delegate.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPersistentModelIndex>

#include "platform/grid/TreeList.h"
#include "platform/ui/Guard.h"

namespace {
// Draws three dots into a transparent 16×16 pixmap at run time, so the button needs no icon
// resource.
QIcon ellipsisIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("..."));
    return QIcon(pm);
}
}  // namespace

TreeListDelegate::TreeListDelegate(TdxTreeList* tree) : QStyledItemDelegate(tree), tree_(tree) {}

TdxTreeListColumn* TreeListDelegate::EditorColumn(const QModelIndex& index) const {
    TdxTreeListColumn* column = tree_->Columns(index.column());
    if (!column) return nullptr;
    TdxTreeListColumn* ref = column;
    // The handler gets ref by reference, already set to the cell's own column, and may replace it.
    // A null result falls back to the cell's own column.
    if (column->OnGetReferenceColumn) column->OnGetReferenceColumn(column, tree_->NodeFromIndex(index), ref);
    return ref ? ref : column;
}

QWidget* TreeListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    TdxTreeListColumn* ref = EditorColumn(index);
    // Editing is refused when either the reference column or the cell's own column is read-only.
    // Returning null means Qt opens no editor.
    if (!ref || ref->ReadOnly || tree_->Columns(index.column())->ReadOnly) return nullptr;
    // Every connection below uses the tree as its context object, so it is dropped when the tree
    // is destroyed.
    TdxTreeList* tree = tree_;
    switch (ref->Kind) {
    case TdxColumnKind::PickList:
    case TdxColumnKind::Image: {
        auto* combo = new QComboBox(parent);
        // Only a pick list without DropDownListStyle gets a free-text field. Image columns and
        // drop-down-list pick lists only allow choosing one of Items.
        combo->setEditable(ref->Kind == TdxColumnKind::PickList && !ref->DropDownListStyle);
        combo->addItems(ref->Items);
        connect(combo, &QComboBox::activated, tree, Guarded([tree] { tree->NotifyEditChange(); }));
        // lineEdit() is null for a non-editable combo, so typed-text notification is wired up only
        // for editable ones.
        if (combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, tree, Guarded([tree] { tree->NotifyEditChange(); }));
        return combo;
    }
    case TdxColumnKind::Button: {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        QAction* button = edit->addAction(ellipsisIcon(), QLineEdit::TrailingPosition);
        const QPersistentModelIndex cell(index);
        // The row is looked up when the button is pressed: it may have moved.
        connect(button, &QAction::triggered, tree, Guarded([tree, ref, cell] {
            TdxTreeListNode* node = tree->NodeFromIndex(cell);
            // Nothing fires when no handler is set, or when the row is gone: the persistent index
            // is then invalid and no node is found.
            if (node && ref->OnButtonClick) ref->OnButtonClick(ref, node->AbsoluteIndex());
        }));
        connect(edit, &QLineEdit::textEdited, tree, Guarded([tree] { tree->NotifyEditChange(); }));
        return edit;
    }
    // Text columns, and any kind not handled above, fall through to a plain frameless line edit.
    case TdxColumnKind::Text:
        break;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    connect(edit, &QLineEdit::textEdited, tree, Guarded([tree] { tree->NotifyEditChange(); }));
    return edit;
}

void TreeListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    TdxTreeListNode* node = tree_->NodeFromIndex(index);
    if (!node) return;
    const QVariant value = node->Values(index.column());
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Editable combos show the text as is. Image combos store the item's position, so the
        // stored integer selects the entry and a null value clears the choice (-1). Other fixed
        // lists look the text up, and text not in Items also gives -1.
        if (combo->isEditable())
            combo->setCurrentText(value.toString());
        else if (EditorColumn(index) && EditorColumn(index)->Kind == TdxColumnKind::Image)
            combo->setCurrentIndex(value.isNull() ? -1 : value.toInt());
        else
            combo->setCurrentIndex(combo->findText(value.toString()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(value.toString());
    }
}

void TreeListDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    RunGuarded([&] {
        TdxTreeListNode* node = tree_->NodeFromIndex(index);
        if (!node) return;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            TdxTreeListColumn* ref = EditorColumn(index);
            // Image columns store the chosen position, not its text. With Items "a", "b", "c",
            // picking "b" stores 1, and an empty choice stores -1.
            if (ref && ref->Kind == TdxColumnKind::Image)
                node->SetValues(index.column(), combo->currentIndex());
            else
                node->SetValues(index.column(), combo->currentText());
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            node->SetValues(index.column(), edit->text());
        }
        // Reported after every write, even when the value did not change. The model argument is
        // unused because values go straight to the node.
        tree_->NotifyEdited(node);
    });
}
