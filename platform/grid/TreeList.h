#pragma once
// The tree list: a tree of nodes that carry values by index (also beyond the
// visible columns), a shared record, images and a selection with a defined
// first selected node; with hit test, moving and copying nodes, in-place
// editing, drag and drop, sorting in code page 1251 order and a text export.
// Built on QTreeWidget; every operation also works on a tree never shown.
//
// Coordinates (hit test, node at a point, mouse and drag events) are those of
// the tree's viewport: the rows' area below the column headers.
#include <QTreeWidget>
#include <QVarLengthArray>
#include <functional>
#include <memory>
#include <vector>

class TImageList;
class TdxTreeList;
class TdxTreeListNode;

// Base of the records that nodes carry (the journal and equipment records).
// Both begin with the node's path, so the path helpers read it from here.
// A record lives as long as any node (of any tree) refers to it.
struct TNodeRecord {
    virtual ~TNodeRecord() = default;
    QString FullPath;
};
using TNodeRecordPtr = std::shared_ptr<TNodeRecord>;

#include "platform/grid/TreeListTypes.h"

// The editor a value cell opens with.
enum class TdxColumnKind {
    Text,      // a plain text editor
    PickList,  // a drop-down of Items; free text too unless DropDownListStyle
    Image,     // the value is an index into Items, shown and picked as its text
    Button,    // a text editor with a button that raises OnButtonClick
};

// Where MoveTo puts a node relative to the destination node.
enum TdxTreeListNodeAttachMode {
    natlAdd,            // after the last node of the destination's level
    natlAddFirst,       // before the first node of the destination's level
    natlAddChild,       // as the destination's last child
    natlAddChildFirst,  // as the destination's first child
    natlInsert,         // just before the destination, on its level
};

// What lies at a point of the viewport.
enum TdxTreeListHitTest {
    htNowhere,    // no row at the point
    htIndent,     // the indent left of the expand button (or of the images)
    htButton,     // the expand button of a node with children
    htStateIcon,  // the state image
    htIcon,       // the node image
    htLabel,      // the text of the tree column, or any cell of another column
    htRight,      // the row right of the tree column's text, or right of all columns
};

class TdxTreeListColumn {
public:
    TdxTreeList* TreeList() const { return tree_; }
    // The value index the column shows (its position among the columns).
    int Index() const { return index_; }

    QString Caption() const;
    void SetCaption(const QString& caption);
    int Width() const;
    void SetWidth(int width);
    bool Visible() const;
    void SetVisible(bool visible);
    // The column's display position among all columns.
    int ColIndex() const;
    void SetColIndex(int position);
    // Sorting by this column (the tree sorts by the first sorted column).
    TdxTreeListColumnSort Sorted() const { return sorted_; }
    void SetSorted(TdxTreeListColumnSort sorted);

    QString Name;
    bool ReadOnly = false;
    TdxColumnKind Kind = TdxColumnKind::Text;
    QStringList Items;  // pick-list words or image-column descriptions
    bool DropDownListStyle = false;

    // Button column: its button was pressed in the row with that absolute index.
    std::function<void(TdxTreeListColumn* Sender, int AbsoluteIndex)> OnButtonClick;
    // Lets another (usually hidden) column lend its editor to a cell of this one.
    std::function<void(TdxTreeListColumn* Sender, TdxTreeListNode* Node, TdxTreeListColumn*& Column)>
        OnGetReferenceColumn;

private:
    friend class TdxTreeList;
    TdxTreeListColumn(TdxTreeList* tree, int index) : tree_(tree), index_(index) {}
    TdxTreeList* tree_;
    int index_;
    TdxTreeListColumnSort sorted_ = csNone;
};

// A node. Nodes are made by the tree (Add, Insert) or by a node (AddChild) and
// freed with Delete, which frees the subtree too.
class TdxTreeListNode : public QTreeWidgetItem {
public:
    TdxTreeList* Owner() const;
    TdxTreeListNode* Parent() const;
    int Count() const { return childCount(); }
    TdxTreeListNode* Items(int index) const;
    bool HasChildren() const { return childCount() > 0; }
    int Index() const;  // position among its siblings
    int Level() const;  // 0 for a top-level node
    // Position in the tree order of all nodes (GetNext from the first node).
    int AbsoluteIndex() const;

    // Tree order: first child, else next sibling, else the next sibling of the
    // nearest ancestor that has one; collapsed subtrees included.
    TdxTreeListNode* GetNext() const;
    TdxTreeListNode* GetPrev() const;
    TdxTreeListNode* GetNextSibling() const;
    TdxTreeListNode* GetPrevSibling() const;
    TdxTreeListNode* GetFirstChild() const { return Items(0); }
    TdxTreeListNode* GetLastChild() const { return Items(Count() - 1); }
    bool HasAsParent(const TdxTreeListNode* ancestor) const;

    // Values by index; value 0 is the first column's text. Indexes beyond the
    // columns are kept too. A value never set is a null variant.
    QVariant Values(int index) const;
    void SetValues(int index, const QVariant& value);
    QString Strings(int index) const { return Values(index).toString(); }
    void SetStrings(int index, const QString& text) { SetValues(index, text); }
    int ValueCount() const { return int(values_.size()); }

    // The node's record, shared with the nodes of trees assigned from this one.
    TNodeRecordPtr Data;
    template <class T>
    T* DataAs() const { return dynamic_cast<T*>(Data.get()); }

    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int index);

    bool Expanded() const;
    void Expand(bool recurse);
    void Collapse(bool recurse);
    void MakeVisible();

    bool Focused() const;
    void SetFocused(bool focused);  // focusing also selects the node alone
    bool Selected() const { return isSelected(); }
    void SetSelected(bool selected);

    TdxTreeListNode* AddChild();
    TdxTreeListNode* AddChildFirst();
    TdxTreeListNode* InsertChild(TdxTreeListNode* before);  // null: last child
    // Moves the node with its subtree. Refused (false, nothing moved) when the
    // destination is the node itself as a parent or lies in its subtree.
    // A null destination means the top level.
    bool MoveTo(TdxTreeListNode* destination, TdxTreeListNodeAttachMode mode);
    // Frees the node and its subtree; the pointer is invalid afterwards.
    void Delete();
    void DeleteChildren();

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    bool operator<(const QTreeWidgetItem& other) const override;

protected:
    ~TdxTreeListNode() override = default;

private:
    friend class TdxTreeList;
    friend class TdxTreeListBuilder;
    TdxTreeListNode();
    TdxTreeListNode(const TdxTreeListNode& other);  // values, images, record; no children
    QPixmap decoration() const;
    void notifyChanged(int column);  // a value's cell, or -1: the whole row (images)

    // The values live in the node itself: trees of tens of thousands of
    // nodes are built at every connection, and the item's own lists cost
    // several allocations per node.
    QVarLengthArray<QVariant, 3> values_;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    int stateIndex_ = -1;
    quint64 selectStamp_ = 0;  // when the node was last selected
};

// Bulk building of a tree while it lives: no painting and no sorting, and
// the top-level nodes made by Add stay outside the tree, so they and the
// children added to them cost no view updates. They join the tree after its
// nodes in one insertion at Put, or at the latest when the builder goes (also
// on the way out of an error, so no node is lost).
class TdxTreeListBuilder {
public:
    explicit TdxTreeListBuilder(TdxTreeList* tree);
    ~TdxTreeListBuilder();
    TdxTreeListBuilder(const TdxTreeListBuilder&) = delete;
    TdxTreeListBuilder& operator=(const TdxTreeListBuilder&) = delete;
    TdxTreeListNode* Add();
    void Put();

private:
    TdxTreeList* tree_;
    QList<TdxTreeListNode*> roots_;
};

class TdxTreeList : public QTreeWidget {
    // No Q_OBJECT: the tree adds no signals, and a build needs no moc run for it.
public:
    explicit TdxTreeList(QWidget* parent = nullptr);
    ~TdxTreeList() override;
    using QTreeWidget::edit;

    // Columns ---------------------------------------------------------------
    TdxTreeListColumn* CreateColumn();  // appended as the last column
    int ColumnCount() const { return int(columns_.size()); }
    TdxTreeListColumn* Columns(int index) const;
    // Removes the column; the values of later indexes move down by one.
    void DeleteColumn(TdxTreeListColumn* column);
    // The column whose index is shown with the tree lines (display position 0).
    int TreeColumn() const;

    // Nodes -------------------------------------------------------------------
    TdxTreeListNode* Add();  // a new last top-level node
    TdxTreeListNode* AddFirst();
    TdxTreeListNode* Insert(TdxTreeListNode* before);  // on before's level; null: last top-level
    int Count() const { return topLevelItemCount(); }
    TdxTreeListNode* Items(int index) const;
    TdxTreeListNode* FirstNode() const { return Items(0); }
    TdxTreeListNode* LastNode() const { return Items(Count() - 1); }
    // The first row shown at the top of the viewport (the first node when
    // nothing is shown).
    TdxTreeListNode* TopNode() const;
    int AbsoluteCount() const;
    TdxTreeListNode* AbsoluteItems(int index) const;
    // Whether the node still belongs to this tree (no pointer is dereferenced),
    // so a remembered node can be checked before use.
    bool Contains(const TdxTreeListNode* node) const;
    void ClearNodes();
    void FullExpand();
    void FullCollapse();

    // Bulk changes: no painting and no sorting until the matching EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // Copies every node of source (values, images, expansion and the shared
    // record) in place of this tree's nodes. Columns are not copied.
    void Assign(const TdxTreeList& source);

    // Focus and selection -------------------------------------------------------
    TdxTreeListNode* FocusedNode() const;
    void SetFocusedNode(TdxTreeListNode* node);
    bool MultiSelect() const;
    void SetMultiSelect(bool multi);
    int SelectionCount() const;
    // Selected nodes in the order they were selected: Selections(0) is the
    // first selected node still selected.
    TdxTreeListNode* Selections(int index) const;
    void ClearSelection() { clearSelection(); }

    // Hit test -------------------------------------------------------------------
    TdxTreeListNode* GetNodeAt(int x, int y) const;
    TdxTreeListHitTest GetHitTestInfoAt(int x, int y) const;

    // Options ----------------------------------------------------------------------
    // Automatic sorting by the sorted column (default: column 0 ascending),
    // texts compared as code page 1251 bytes.
    bool AutoSort() const { return autoSort_; }
    void SetAutoSort(bool on);
    void AlphaSort();  // sorts once by the sort column
    bool Editing() const { return editing_; }
    void SetEditing(bool on);  // in-place editing of cells
    void SetImmediateEditor(bool on);  // the editor opens as soon as a cell is current
    void SetAutoWidth(bool on);        // the columns share the tree's width
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    void ShowEditor();  // opens the editor of the focused cell
    // Dragging started by the tree itself (the user drags selected nodes).
    void SetDragAutomatic(bool on);
    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    TImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TImageList* images);
    TdxTreeListColumn* FocusedColumn() const;

    // Layout: every column's width, display position and sorting as one
    // text (kept in the settings), and back; damaged entries are passed over.
    QString LayoutText() const;
    void SetLayoutText(const QString& text);

    // Text export -----------------------------------------------------------------
    // The captions of the visible columns (display order) joined by tabs, an
    // empty line, then one line per node in tree order with the texts of the
    // visible columns; code page 1251, lines ending in CR LF.
    QByteArray ExportText() const;
    // Writes ExportText to the file, replacing it; throws Exception on failure.
    void SaveToTextFile(const QString& fileName) const;
    // The displayed text of a node's value (an image column shows its word).
    QString CellText(const TdxTreeListNode* node, int index) const;

    // Events -------------------------------------------------------------------------
    std::function<void(TdxTreeList* Sender)> OnClick;
    std::function<void(TdxTreeList* Sender)> OnDblClick;
    // Key is a Qt::Key code; setting it to 0 keeps the key from the tree.
    std::function<void(TdxTreeList* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyDown;
    std::function<void(TdxTreeList* Sender, int& Key, Qt::KeyboardModifiers Shift)> OnKeyUp;
    std::function<void(TdxTreeList* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>
        OnMouseUp;
    std::function<void(TdxTreeList* Sender)> OnSelectionChanged;
    std::function<void(TdxTreeList* Sender, TdxTreeListNode* OldNode, TdxTreeListNode* Node)> OnChangeNode;
    std::function<void(TdxTreeList* Sender, TdxTreeListNode* Node, TdxTreeListColumn* Column)> OnChangeColumn;
    std::function<void(TdxTreeList* Sender, TdxTreeListNode* Node)> OnExpanded;
    std::function<void(TdxTreeList* Sender, TdxTreeListNode* Node)> OnCollapsed;
    std::function<void(TdxTreeList* Sender, TdxTreeListNode* Node, bool& Allow)> OnEditing;
    std::function<void(TdxTreeList* Sender)> OnEditChange;
    std::function<void(TdxTreeList* Sender, TdxTreeListNode* Node)> OnEdited;
    std::function<void(TdxTreeList* Sender)> OnStartDrag;
    // Source is the object the drag came from (a tree list for a node drag,
    // null from another program); Accept starts true.
    std::function<void(TdxTreeList* Sender, QObject* Source, int X, int Y, bool& Accept)> OnDragOver;
    std::function<void(TdxTreeList* Sender, QObject* Source, int X, int Y)> OnDragDrop;
    std::function<void(TdxTreeList* Sender, bool Dropped)> OnEndDrag;

    // Used by the node and the cell editors.
    TdxTreeListNode* NodeFromIndex(const QModelIndex& index) const;
    QModelIndex IndexOfNode(const TdxTreeListNode* node, int column = 0) const;
    void NotifyEditChange();
    void NotifyEdited(TdxTreeListNode* node);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TdxTreeListNode;
    friend class TdxTreeListColumn;
    void stampSelection(const QItemSelection& selected);
    void applySortState();
    void sortColumn(int& column, Qt::SortOrder& order) const;
    void copySubtree(const TdxTreeListNode* from, TdxTreeListNode* to);
    bool acceptDrag(QDropEvent* event);

    std::vector<std::unique_ptr<TdxTreeListColumn>> columns_;
    TImageList* images_ = nullptr;
    TImageList* stateImages_ = nullptr;
    quint64 selectCounter_ = 0;
    int updateDepth_ = 0;
    bool autoSort_ = false;
    bool editing_ = false;
    bool immediateEditor_ = false;
    bool pressInside_ = false;
};
