// The tree list: nodes, columns, selection order, moving and assigning.
#include "platform/grid/TreeList.h"

#include <QHeaderView>
#include <QPainter>
#include <algorithm>

#include "platform/core/Win1251.h"
#include "platform/ui/ImageList.h"

// Node -----------------------------------------------------------------------

TdxTreeListNode::TdxTreeListNode() : QTreeWidgetItem(QTreeWidgetItem::UserType) {
    // Every node starts selectable, editable, and both a drag source and a drop target.
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
             Qt::ItemIsDropEnabled);
}

// Only the item's own attributes, the values, the image indexes and the shared record pointer are
// copied; children are not, and selectStamp_ starts again at 0.
TdxTreeListNode::TdxTreeListNode(const TdxTreeListNode& other)
    : QTreeWidgetItem(other),
      Data(other.Data),
      values_(other.values_),
      imageIndex_(other.imageIndex_),
      selectedIndex_(other.selectedIndex_),
      stateIndex_(other.stateIndex_) {}

// Null while the node is in no tree, for example a builder's root before Put.
TdxTreeList* TdxTreeListNode::Owner() const { return static_cast<TdxTreeList*>(treeWidget()); }

TdxTreeListNode* TdxTreeListNode::Parent() const { return static_cast<TdxTreeListNode*>(parent()); }

TdxTreeListNode* TdxTreeListNode::Items(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return static_cast<TdxTreeListNode*>(child(index));
}

// Returns -1 for a node with neither a parent nor a tree, such as a builder root before it joins
// the tree.
int TdxTreeListNode::Index() const {
    if (auto* p = parent()) return p->indexOfChild(const_cast<TdxTreeListNode*>(this));
    if (auto* t = treeWidget()) return t->indexOfTopLevelItem(const_cast<TdxTreeListNode*>(this));
    return -1;
}

int TdxTreeListNode::Level() const {
    int level = 0;
    for (auto* p = parent(); p; p = p->parent()) ++level;
    return level;
}

// Walks the whole tree in GetNext order from the first node, so the cost grows with the node
// count. Collapsed nodes are counted too.
int TdxTreeListNode::AbsoluteIndex() const {
    auto* tree = Owner();
    if (!tree) return -1;
    int i = 0;
    for (auto* n = tree->FirstNode(); n; n = n->GetNext(), ++i)
        if (n == this) return i;
    return -1;
}

// Items returns null past the end, so the last sibling gets null.
TdxTreeListNode* TdxTreeListNode::GetNextSibling() const {
    if (auto* p = Parent()) return p->Items(Index() + 1);
    if (auto* t = Owner()) return t->Items(Index() + 1);
    return nullptr;
}

TdxTreeListNode* TdxTreeListNode::GetPrevSibling() const {
    const int i = Index();
    if (i <= 0) return nullptr;
    if (auto* p = Parent()) return p->Items(i - 1);
    if (auto* t = Owner()) return t->Items(i - 1);
    return nullptr;
}

// Example: with top-level A (children A1, A2) and B, GetNext of A is A1. For A2, which has no
// children and no next sibling, the loop climbs to A and returns B.
TdxTreeListNode* TdxTreeListNode::GetNext() const {
    if (HasChildren()) return Items(0);
    for (const TdxTreeListNode* n = this; n; n = n->Parent())
        if (auto* s = n->GetNextSibling()) return s;
    return nullptr;
}

// The node just before this one in tree order is the deepest last descendant of the previous
// sibling. Without a previous sibling it is the parent, which is null for the first top-level
// node.
TdxTreeListNode* TdxTreeListNode::GetPrev() const {
    auto* prev = GetPrevSibling();
    if (!prev) return Parent();
    while (prev->HasChildren()) prev = prev->GetLastChild();
    return prev;
}

// Only strict ancestors count: a node is not its own parent.
bool TdxTreeListNode::HasAsParent(const TdxTreeListNode* ancestor) const {
    if (!ancestor) return false;
    for (auto* p = parent(); p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

QVariant TdxTreeListNode::Values(int index) const {
    if (index < 0 || index >= values_.size()) return {};
    return values_[index];
}

void TdxTreeListNode::SetValues(int index, const QVariant& value) { setData(index, Qt::DisplayRole, value); }

// Display and edit roles share one slot in values_. Example: setting index 5 on a node holding 3
// values grows the array to 6, leaving slots 3 and 4 null. An invalid value beyond the end does
// not grow the array, and an equal value sends no update.
void TdxTreeListNode::setData(int column, int role, const QVariant& value) {
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        QTreeWidgetItem::setData(column, role, value);
        return;
    }
    if (column < 0) return;
    if (column >= values_.size()) {
        if (!value.isValid()) return;  // unset stays unset
        values_.resize(column + 1);
    } else if (values_[column] == value) {
        return;  // unchanged: no update of the view
    }
    values_[column] = value;
    notifyChanged(column);
}

// The item's own change report counts its columns in lists the values no
// longer use, so the node tells the view itself.
void TdxTreeListNode::notifyChanged(int column) {
    // A node outside any tree has no model to notify.
    auto* tree = Owner();
    if (!tree) return;
    QAbstractItemModel* model = tree->model();
    // A single cell for a value; otherwise every column from 0 to the last. The max keeps the
    // range valid when the model has no columns.
    if (column >= 0) {
        const QModelIndex cell = tree->IndexOfNode(this, column);
        emit model->dataChanged(cell, cell, {Qt::DisplayRole, Qt::EditRole});
    } else {
        emit model->dataChanged(tree->IndexOfNode(this, 0),
                                tree->IndexOfNode(this, std::max(0, model->columnCount() - 1)));
    }
}

// Images are drawn from the row's decoration, so the whole row is reported changed.
void TdxTreeListNode::SetImageIndex(int index) {
    imageIndex_ = index;
    notifyChanged(-1);
}

void TdxTreeListNode::SetSelectedIndex(int index) {
    selectedIndex_ = index;
    notifyChanged(-1);
}

void TdxTreeListNode::SetStateIndex(int index) {
    stateIndex_ = index;
    notifyChanged(-1);
}

bool TdxTreeListNode::Expanded() const { return isExpanded(); }

// Parents are expanded before their children; Collapse below collapses the children first.
void TdxTreeListNode::Expand(bool recurse) {
    setExpanded(true);
    if (recurse)
        for (int i = 0; i < childCount(); ++i) Items(i)->Expand(true);
}

void TdxTreeListNode::Collapse(bool recurse) {
    if (recurse)
        for (int i = 0; i < childCount(); ++i) Items(i)->Collapse(true);
    setExpanded(false);
}

// Every ancestor is expanded before scrolling, so the row exists in the view to scroll to.
void TdxTreeListNode::MakeVisible() {
    for (auto* p = parent(); p; p = p->parent()) p->setExpanded(true);
    if (auto* t = treeWidget()) t->scrollToItem(this);
}

bool TdxTreeListNode::Focused() const {
    auto* t = treeWidget();
    return t && t->currentItem() == this;
}

// Unfocusing clears the current item only when this node holds it.
void TdxTreeListNode::SetFocused(bool focused) {
    auto* t = treeWidget();
    if (!t) return;
    if (focused)
        t->setCurrentItem(this);
    else if (t->currentItem() == this)
        t->setCurrentItem(nullptr);
}

void TdxTreeListNode::SetSelected(bool selected) { setSelected(selected); }

TdxTreeListNode* TdxTreeListNode::AddChild() {
    auto* n = new TdxTreeListNode();
    addChild(n);
    return n;
}

TdxTreeListNode* TdxTreeListNode::AddChildFirst() {
    auto* n = new TdxTreeListNode();
    insertChild(0, n);
    return n;
}

TdxTreeListNode* TdxTreeListNode::InsertChild(TdxTreeListNode* before) {
    // A null before, or one that is not a direct child of this node, falls back to appending.
    if (!before || before->parent() != this) return AddChild();
    auto* n = new TdxTreeListNode();
    insertChild(before->Index(), n);
    return n;
}

namespace {
// Expansion and selection are kept by the view per row and are lost when a
// row leaves the model; remember them for the moved subtree.
struct RowState {
    QTreeWidgetItem* item;
    bool expanded;
    bool selected;
};
// Pre-order, depth first: the node itself comes first, then each subtree in child order.
void rememberRows(QTreeWidgetItem* item, std::vector<RowState>& out) {
    out.push_back({item, item->isExpanded(), item->isSelected()});
    for (int i = 0; i < item->childCount(); ++i) rememberRows(item->child(i), out);
}
}  // namespace

bool TdxTreeListNode::MoveTo(TdxTreeListNode* destination, TdxTreeListNodeAttachMode mode) {
    TdxTreeList* tree = Owner();
    if (!tree) return false;
    const bool asChild = mode == natlAddChild || mode == natlAddChildFirst;
    // Moving a node as its own child is refused, and natlInsert before itself changes nothing.
    // natlAdd and natlAddFirst go on and move the node to the end or start of its own level.
    if (destination == this) {
        if (asChild) return false;
        if (mode == natlInsert) return true;  // already there
    }
    // Refuses a destination inside the moved subtree or in another tree. A destination in no tree
    // is refused as well, because its treeWidget() is null.
    if (destination && (destination->HasAsParent(this) || destination->treeWidget() != tree)) return false;

    // Captured before the node leaves the model, because taking it out drops its rows' expansion
    // and selection.
    std::vector<RowState> rows;
    rememberRows(this, rows);
    const quint64 stamp = selectStamp_;
    const bool wasCurrent = tree->currentItem() == this;
    QTreeWidgetItem* const oldParent = parent();

    // The node is removed before positions are measured. Example: with siblings A, B, C, D,
    // inserting B before D finds D at index 2 after removal, which gives A, C, B, D.
    if (oldParent)
        oldParent->takeChild(oldParent->indexOfChild(this));
    else
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(this));

    QTreeWidgetItem* newParent = nullptr;
    int position = -1;  // -1: last
    const bool first = mode == natlAddFirst || mode == natlAddChildFirst;
    if (!destination) {
        position = first ? 0 : -1;
    } else if (asChild) {
        newParent = destination;
        position = first ? 0 : -1;
    } else {
        newParent = destination == this ? oldParent : destination->parent();
        if (mode == natlInsert)
            position = newParent ? newParent->indexOfChild(destination) : tree->indexOfTopLevelItem(destination);
        else
            position = first ? 0 : -1;
    }
    // A position of -1 becomes the current child or top-level count, placing the node last.
    if (newParent)
        newParent->insertChild(position < 0 ? newParent->childCount() : position, this);
    else
        tree->insertTopLevelItem(position < 0 ? tree->topLevelItemCount() : position, this);

    // Only selection is restored; rows that were unselected are not deselected.
    for (const RowState& r : rows) {
        r.item->setExpanded(r.expanded);
        if (r.selected) r.item->setSelected(true);
    }
    // Put back after the reselection above, so the node keeps its selection stamp from before the
    // move.
    selectStamp_ = stamp;
    // NoUpdate restores the current row without changing the selection just rebuilt.
    if (wasCurrent) tree->setCurrentItem(this, 0, QItemSelectionModel::NoUpdate);
    return true;
}

void TdxTreeListNode::Delete() { delete this; }

// Children are detached from this node first and then freed.
void TdxTreeListNode::DeleteChildren() {
    const auto kids = takeChildren();
    qDeleteAll(kids);
}

QPixmap TdxTreeListNode::decoration() const {
    auto* tree = Owner();
    if (!tree) return {};
    // The selected image replaces the node image only while the node is selected and a selected
    // index is set.
    const int image = (isSelected() && selectedIndex_ >= 0) ? selectedIndex_ : imageIndex_;
    QPixmap state = tree->StateImages() ? tree->StateImages()->Get(stateIndex_) : QPixmap();
    QPixmap picture = tree->Images() ? tree->Images()->Get(image) : QPixmap();
    if (state.isNull()) return picture;
    if (picture.isNull()) return state;
    // State image on the left, node image to its right; for example, two 16x16 images give a 32x16
    // pixmap.
    QPixmap both(state.width() + picture.width(), std::max(state.height(), picture.height()));
    both.fill(Qt::transparent);
    QPainter p(&both);
    p.drawPixmap(0, 0, state);
    p.drawPixmap(state.width(), 0, picture);
    return both;
}

QVariant TdxTreeListNode::data(int column, int role) const {
    auto* tree = Owner();
    // Images appear only in the tree column.
    if (tree && role == Qt::DecorationRole && column == tree->TreeColumn()) {
        QPixmap pm = decoration();
        return pm.isNull() ? QVariant() : QVariant(pm);
    }
    if (tree && role == Qt::DisplayRole) {
        // An image column stores an index, so its display role shows CellText; the edit role still
        // returns the stored index.
        if (auto* col = tree->Columns(column); col && col->Kind == TdxColumnKind::Image)
            return tree->CellText(this, column);
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) return Values(column);
    return QTreeWidgetItem::data(column, role);
}

bool TdxTreeListNode::operator<(const QTreeWidgetItem& other) const {
    // Falls back to column 0 outside a tree. The static_cast assumes that every item compared is a
    // TdxTreeListNode.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const auto& o = static_cast<const TdxTreeListNode&>(other);
    // Texts are compared as code page 1251 bytes read unsigned, so Cyrillic letters (bytes from
    // 0xC0) sort after Latin ones, and "ab" sorts before "abc".
    const QByteArray a = cp1251::fromUnicode(Strings(column));
    const QByteArray b = cp1251::fromUnicode(o.Strings(column));
    // Byte order of the code page: unsigned comparison, shorter prefix first.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return uchar(x) < uchar(y); });
}
