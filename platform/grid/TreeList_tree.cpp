// The tree list: columns, node lists, selection order, sorting and assign.
#include <QHeaderView>
#include <algorithm>
#include <unordered_map>

#include "platform/grid/TreeList.h"
#include "platform/grid/TreeList_delegate.h"
#include "platform/ui/Guard.h"

// Column ---------------------------------------------------------------------

QString TdxTreeListColumn::Caption() const { return tree_->headerItem()->text(index_); }
// Caption, width and visibility live in the header, keyed by the column's logical index_. ColIndex
// is the visual position, which changes when sections are moved.
void TdxTreeListColumn::SetCaption(const QString& caption) { tree_->headerItem()->setText(index_, caption); }
int TdxTreeListColumn::Width() const { return tree_->header()->sectionSize(index_); }
void TdxTreeListColumn::SetWidth(int width) { tree_->header()->resizeSection(index_, width); }
bool TdxTreeListColumn::Visible() const { return !tree_->isColumnHidden(index_); }
void TdxTreeListColumn::SetVisible(bool visible) { tree_->setColumnHidden(index_, !visible); }
int TdxTreeListColumn::ColIndex() const { return tree_->header()->visualIndex(index_); }

void TdxTreeListColumn::SetColIndex(int position) {
    QHeaderView* h = tree_->header();
    // Out-of-range positions are clamped. With 4 columns, SetColIndex(9) moves the column to
    // position 3 and SetColIndex(-2) moves it to 0.
    position = std::clamp(position, 0, h->count() - 1);
    h->moveSection(h->visualIndex(index_), position);
}

void TdxTreeListColumn::SetSorted(TdxTreeListColumnSort sorted) {
    // Takes effect through applySortState. That call is deferred while BeginUpdate is active and
    // only sorts when auto sort is on.
    sorted_ = sorted;
    tree_->applySortState();
}

// Tree -----------------------------------------------------------------------

TdxTreeList::TdxTreeList(QWidget* parent) : QTreeWidget(parent) {
    // The tree starts with no columns; CreateColumn adds them one at a time.
    setColumnCount(0);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing stays off until SetEditing(true) sets the triggers.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new TreeListDelegate(this));
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // stampSelection records the order in which nodes were selected, which Selections later reads.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded([this](const QItemSelection& selected, const QItemSelection&) { stampSelection(selected); }));
    connect(this, &QTreeWidget::itemSelectionChanged, this, Guarded([this] {
        if (OnSelectionChanged) OnSelectionChanged(this);
    }));
    connect(this, &QTreeWidget::itemExpanded, this, Guarded([this](QTreeWidgetItem* item) {
        if (OnExpanded) OnExpanded(this, static_cast<TdxTreeListNode*>(item));
    }));
    connect(this, &QTreeWidget::itemCollapsed, this, Guarded([this](QTreeWidgetItem* item) {
        if (OnCollapsed) OnCollapsed(this, static_cast<TdxTreeListNode*>(item));
    }));
    // A header click under automatic sorting makes that column the sorted one.
    connect(header(), &QHeaderView::sortIndicatorChanged, this, Guarded([this](int section, Qt::SortOrder order) {
        // Without auto sort, header clicks change no column state. With it, a click that sets
        // section 2 ascending makes column 2 csUp and every other column csNone.
        if (!autoSort_) return;
        for (const auto& c : columns_)
            c->sorted_ = c->Index() != section ? csNone : order == Qt::AscendingOrder ? csUp : csDown;
    }));
}

TdxTreeList::~TdxTreeList() {
    // Handlers may refer to objects already gone; the nodes go silently.
    OnSelectionChanged = nullptr;
    OnCollapsed = nullptr;
    OnExpanded = nullptr;
    OnChangeNode = nullptr;
    // With signals blocked, clear() raises no selection or current-item signals while the nodes
    // are destroyed.
    blockSignals(true);
    clear();
}

TdxTreeListColumn* TdxTreeList::CreateColumn() {
    // A new column gets the next logical index, which equals its position in columns_.
    // DeleteColumn keeps this true by renumbering.
    const int index = int(columns_.size());
    columns_.push_back(std::unique_ptr<TdxTreeListColumn>(new TdxTreeListColumn(this, index)));
    setColumnCount(index + 1);
    headerItem()->setText(index, QString());
    return columns_.back().get();
}

TdxTreeListColumn* TdxTreeList::Columns(int index) const {
    if (index < 0 || index >= int(columns_.size())) return nullptr;
    return columns_[size_t(index)].get();
}

void TdxTreeList::DeleteColumn(TdxTreeListColumn* column) {
    // Null or foreign columns are ignored. The erase below destroys the column object, so the
    // caller's pointer is dangling afterwards.
    if (!column || column->tree_ != this) return;
    const int index = column->index_;
    const int count = ColumnCount();
    struct Head {
        QString caption;
        int width;
        bool hidden;
    };
    std::vector<Head> heads;
    // The header state right of the removed column is saved, because setColumnCount(count - 1)
    // drops the last section. Each saved entry is then applied one position to the left.
    for (int i = index + 1; i < count; ++i)
        heads.push_back({headerItem()->text(i), header()->sectionSize(i), isColumnHidden(i)});
    // Each node's values shift one slot left and the last slot is nulled, so the value count stays
    // the same. Removing index 1 from [a, b, c] gives [a, c, null].
    for (auto* n = FirstNode(); n; n = n->GetNext()) {
        const int values = n->ValueCount();
        for (int i = index; i + 1 < values; ++i) n->SetValues(i, n->Values(i + 1));
        if (values > index) n->SetValues(values - 1, QVariant());
    }
    columns_.erase(columns_.begin() + index);
    for (int i = index; i < int(columns_.size()); ++i) columns_[size_t(i)]->index_ = i;
    setColumnCount(count - 1);
    // With count 4 and index 1, heads holds the old sections 2 and 3, and they are written into
    // sections 1 and 2.
    for (int i = index; i < count - 1; ++i) {
        const Head& h = heads[size_t(i - index)];
        headerItem()->setText(i, h.caption);
        header()->resizeSection(i, h.width);
        setColumnHidden(i, h.hidden);
    }
    // Reapplied because the sorted column may have shifted or been removed.
    applySortState();
}

int TdxTreeList::TreeColumn() const {
    // Returns the logical column that holds the expand buttons. A negative lookup falls back to
    // column 0.
    const int logical = header()->logicalIndex(treePosition() < 0 ? 0 : treePosition());
    return logical < 0 ? 0 : logical;
}

TdxTreeListNode* TdxTreeList::Add() {
    auto* n = new TdxTreeListNode();
    addTopLevelItem(n);
    return n;
}

// The builder brackets its lifetime with BeginUpdate/EndUpdate. Nodes from Add are not in the tree
// until Put runs, either explicitly or in the destructor, and they are then inserted in one
// addTopLevelItems call.
TdxTreeListBuilder::TdxTreeListBuilder(TdxTreeList* tree) : tree_(tree) { tree_->BeginUpdate(); }

TdxTreeListBuilder::~TdxTreeListBuilder() {
    Put();
    tree_->EndUpdate();
}

TdxTreeListNode* TdxTreeListBuilder::Add() { return roots_.emplace_back(new TdxTreeListNode()); }

void TdxTreeListBuilder::Put() {
    if (roots_.isEmpty()) return;
    // The list is copied and emptied before insertion, so a second Put adds nothing twice.
    QList<QTreeWidgetItem*> items(roots_.begin(), roots_.end());
    roots_.clear();
    tree_->addTopLevelItems(items);
}

TdxTreeListNode* TdxTreeList::AddFirst() {
    auto* n = new TdxTreeListNode();
    insertTopLevelItem(0, n);
    return n;
}

TdxTreeListNode* TdxTreeList::Insert(TdxTreeListNode* before) {
    // A null or foreign anchor appends at the end. A child anchor inserts through its parent, so
    // the new node becomes the anchor's sibling.
    if (!before || before->treeWidget() != this) return Add();
    if (auto* p = before->Parent()) return p->InsertChild(before);
    auto* n = new TdxTreeListNode();
    insertTopLevelItem(indexOfTopLevelItem(before), n);
    return n;
}

TdxTreeListNode* TdxTreeList::Items(int index) const {
    if (index < 0 || index >= topLevelItemCount()) return nullptr;
    return static_cast<TdxTreeListNode*>(topLevelItem(index));
}

TdxTreeListNode* TdxTreeList::TopNode() const {
    // Gives the row at the top of the viewport, or the first node when no row lies at y = 0.
    if (auto* n = GetNodeAt(0, 0)) return n;
    return FirstNode();
}

int TdxTreeList::AbsoluteCount() const {
    int count = 0;
    // Walks the whole tree on each call. AbsoluteItems likewise costs a walk up to index, and
    // returns null past the end.
    for (auto* n = FirstNode(); n; n = n->GetNext()) ++count;
    return count;
}

TdxTreeListNode* TdxTreeList::AbsoluteItems(int index) const {
    if (index < 0) return nullptr;
    auto* n = FirstNode();
    for (int i = 0; n && i < index; ++i) n = n->GetNext();
    return n;
}

bool TdxTreeList::Contains(const TdxTreeListNode* node) const {
    if (!node) return false;
    for (auto* n = FirstNode(); n; n = n->GetNext())
        if (n == node) return true;
    return false;
}

void TdxTreeList::ClearNodes() { clear(); }

void TdxTreeList::FullExpand() {
    for (int i = 0; i < Count(); ++i) Items(i)->Expand(true);
}

void TdxTreeList::FullCollapse() {
    for (int i = 0; i < Count(); ++i) Items(i)->Collapse(true);
}

void TdxTreeList::BeginUpdate() {
    // Nested calls only count. The outermost BeginUpdate stops painting and sorting so that added
    // nodes are not re-sorted one by one. An unmatched EndUpdate is ignored.
    if (updateDepth_++ == 0) {
        setUpdatesEnabled(false);
        setSortingEnabled(false);
    }
}

void TdxTreeList::EndUpdate() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) {
        // Sort state is applied once, before painting resumes.
        applySortState();
        setUpdatesEnabled(true);
    }
}

// Walks both trees side by side (GetNext would look each node up among its
// siblings again).
static void copyExpansion(const QTreeWidgetItem* from, QTreeWidgetItem* to) {
    if (from->childCount() == 0) return;  // a leaf's expansion shows nothing (and costs a row lookup)
    // Only sets expansion: the copies are freshly added and so start collapsed.
    if (from->isExpanded()) to->setExpanded(true);
    // Stops at the shorter child list if the two trees differ.
    for (int i = 0; i < from->childCount() && i < to->childCount(); ++i) copyExpansion(from->child(i), to->child(i));
}

void TdxTreeList::copySubtree(const TdxTreeListNode* from, TdxTreeListNode* to) {
    // Recurses depth-first; each child copy is attached to its copied parent before its own
    // children are copied.
    for (int i = 0; i < from->Count(); ++i) {
        const TdxTreeListNode* src = from->Items(i);
        auto* copy = new TdxTreeListNode(*src);
        to->addChild(copy);
        copySubtree(src, copy);
    }
}

void TdxTreeList::Assign(const TdxTreeList& source) {
    // Assigning a tree to itself is a no-op; otherwise clear() would empty the source too.
    if (&source == this) return;
    BeginUpdate();
    clear();
    // Copied outside the view and put in at once: a node added under a node
    // already in the view costs a model update each.
    QList<QTreeWidgetItem*> copies;
    copies.reserve(source.Count());
    for (int i = 0; i < source.Count(); ++i) {
        const TdxTreeListNode* src = source.Items(i);
        auto* copy = new TdxTreeListNode(*src);
        copySubtree(src, copy);
        copies << copy;
    }
    addTopLevelItems(copies);
    // Expansion lives in the view, so it is copied once the rows exist.
    for (int i = 0; i < source.topLevelItemCount() && i < topLevelItemCount(); ++i)
        copyExpansion(source.topLevelItem(i), topLevelItem(i));
    EndUpdate();
}

TdxTreeListNode* TdxTreeList::FocusedNode() const { return static_cast<TdxTreeListNode*>(currentItem()); }

void TdxTreeList::SetFocusedNode(TdxTreeListNode* node) {
    // A node from another tree is ignored, and null clears the current item.
    if (node && node->treeWidget() != this) return;
    setCurrentItem(node);
}

bool TdxTreeList::MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

void TdxTreeList::SetMultiSelect(bool multi) {
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// Every newly selected node gets a rising stamp, and Selections sorts by it. The index list holds
// one entry per column, so duplicates are dropped first. Clicking C (stamp 1) and then
// range-selecting A..B gives A 2 and B 3, so Selections returns C, A, B.
void TdxTreeList::stampSelection(const QItemSelection& selected) {
    std::vector<TdxTreeListNode*> nodes;
    for (const QModelIndex& index : selected.indexes())
        if (auto* n = NodeFromIndex(index); n && std::find(nodes.begin(), nodes.end(), n) == nodes.end())
            nodes.push_back(n);
    if (nodes.size() > 1) {
        // Nodes selected together (a range) count as selected in tree order.
        std::unordered_map<const TdxTreeListNode*, int> order;
        int i = 0;
        for (auto* n = FirstNode(); n; n = n->GetNext()) order[n] = i++;
        // The order map costs a full walk, so it is built only when several nodes arrive together.
        std::sort(nodes.begin(), nodes.end(), [&](auto* a, auto* b) { return order[a] < order[b]; });
    }
    // The counter only grows. A node reselected later moves to the end of the order.
    for (auto* n : nodes) n->selectStamp_ = ++selectCounter_;
}

int TdxTreeList::SelectionCount() const { return int(selectedItems().size()); }

TdxTreeListNode* TdxTreeList::Selections(int index) const {
    const QList<QTreeWidgetItem*> items = selectedItems();
    if (index < 0 || index >= items.size()) return nullptr;
    std::vector<TdxTreeListNode*> nodes;
    nodes.reserve(size_t(items.size()));
    for (auto* item : items) nodes.push_back(static_cast<TdxTreeListNode*>(item));
    // Sorted anew on every call. Ties keep the order of selectedItems.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](auto* a, auto* b) { return a->selectStamp_ < b->selectStamp_; });
    return nodes[size_t(index)];
}

void TdxTreeList::sortColumn(int& column, Qt::SortOrder& order) const {
    // With no sorted column, the default is column 0 ascending.
    column = 0;
    order = Qt::AscendingOrder;
    for (const auto& c : columns_)
        if (c->Sorted() != csNone) {
            column = c->Index();
            order = c->Sorted() == csDown ? Qt::DescendingOrder : Qt::AscendingOrder;
            return;
        }
}

void TdxTreeList::applySortState() {
    // Deferred while an update is open; EndUpdate calls this again.
    if (updateDepth_ > 0) return;
    if (!autoSort_) {
        setSortingEnabled(false);
        return;
    }
    int column;
    Qt::SortOrder order;
    sortColumn(column, order);
    // The indicator is set first because enabling sorting sorts by the header's current indicator.
    header()->setSortIndicator(column, order);
    setSortingEnabled(true);
    sortItems(column, order);
}

// ";"-separated entries by column index: width, display position, sorting
// (0 none, 1 up, 2 down).
QString TdxTreeList::LayoutText() const {
    // Two columns of widths 100 and 80, in place and unsorted, give "100,0,0;80,1,0".
    QStringList out;
    for (const auto& c : columns_)
        out << QStringLiteral("%1,%2,%3").arg(c->Width()).arg(c->ColIndex()).arg(int(c->Sorted()));
    return out.join(u';');
}

void TdxTreeList::SetLayoutText(const QString& text) {
    const QStringList entries = text.split(u';');
    QList<std::pair<int, TdxTreeListColumn*>> positions;
    TdxTreeListColumn* sorted = nullptr;
    TdxTreeListColumnSort order = csNone;
    // Entries beyond the column count are ignored. A malformed entry, or one with width outside
    // 0..10000 or sort outside 0..2, is skipped without affecting the others. Only the first
    // sorted entry counts.
    for (int i = 0; i < entries.size() && i < int(columns_.size()); ++i) {
        const QStringList f = entries[i].split(u',');
        bool ok[3] = {false, false, false};
        if (f.size() != 3) continue;
        const int width = f[0].toInt(&ok[0]), position = f[1].toInt(&ok[1]), sort = f[2].toInt(&ok[2]);
        if (!ok[0] || !ok[1] || !ok[2] || width < 0 || width > 10000 || sort < 0 || sort > 2) continue;
        TdxTreeListColumn* c = columns_[size_t(i)].get();
        c->SetWidth(width);
        positions << std::make_pair(position, c);
        if (sort != csNone && !sorted) sorted = c, order = TdxTreeListColumnSort(sort);
    }
    // Moves are applied in ascending target position, so placing one column does not push an
    // already placed one aside. Ties keep column order.
    std::stable_sort(positions.begin(), positions.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (const auto& [position, c] : positions) c->SetColIndex(position);
    // Sort state is reset only when the text names a sorted column; otherwise the current sorting
    // stays.
    if (sorted) {
        for (const auto& c : columns_) c->sorted_ = csNone;
        sorted->SetSorted(order);
    }
}

void TdxTreeList::SetAutoSort(bool on) {
    autoSort_ = on;
    applySortState();
}

// Sorts once by the current state without switching automatic sorting on.
void TdxTreeList::AlphaSort() {
    int column;
    Qt::SortOrder order;
    sortColumn(column, order);
    sortItems(column, order);
}

void TdxTreeList::SetImages(TImageList* images) {
    images_ = images;
    viewport()->update();
}

void TdxTreeList::SetStateImages(TImageList* images) {
    stateImages_ = images;
    viewport()->update();
}

TdxTreeListNode* TdxTreeList::NodeFromIndex(const QModelIndex& index) const {
    return static_cast<TdxTreeListNode*>(itemFromIndex(index));
}

QModelIndex TdxTreeList::IndexOfNode(const TdxTreeListNode* node, int column) const {
    return indexFromItem(node, column);
}

// Returns null when there is no current index, whose column is -1.
TdxTreeListColumn* TdxTreeList::FocusedColumn() const { return Columns(currentIndex().column()); }
