/*
 * Shows the published properties of one object as a two-column tree, grouped by groupTable and
 * sorted by name inside each group. Each tree item stores, under UserRole, an index into rows_. A
 * Row's steps list the rows from the top property down to it, and resolveOwner walks them to find
 * the object that owns the property. Tracker watches the owning component and clears the inspector
 * when that component is freed. A collection item is remembered as a path from its owning
 * component and found again by followItem on every rebuild. rebuild keeps the open rows, the
 * current row and the scroll position by their dotted paths.
 */
#include "platform/designer/ObjectInspector.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/Strings.h"
#include "platform/designer/ObjectInspector_p.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Pictures.h"

namespace {
// The groups and the properties each holds, in showing order. The group
// names are only shown, never stored, so they are in the tool's language.
struct GroupDef {
    // Used both as the group row's title and as the value GroupOf returns, so rebuild can match
    // the two as plain strings.
    const char* name;
    // Matched case-insensitively by GroupOf; a property listed in two groups goes to the first of
    // them.
    QStringList properties;
};
// A function-local static, so the table is built on the first call and shared by every later
// lookup.
const std::vector<GroupDef>& groupTable() {
    static const std::vector<GroupDef> t = {
        {"Внешний вид", {"Color", "Caption", "Cursor", "Alignment", "ParentColor", "Transparent", "WordWrap", "Flat",
                         "Glyph", "Ctl3d"}},
        {"Поведение", {"OnEditButtonClick", "OnEnter", "OnExit", "TabOrder", "TabStop", "DragCursor", "DragMode",
                       "Cancel", "Default", "Enabled", "Visible", "GroupIndex", "ImeMode", "ImeName"}},
        {"Список", {"IntegralHeight", "ItemHeight", "Items", "MultiSelect"}},
        {"Шрифт", {"Font", "ParentFont"}},
        {"Разное", {"Name", "PopupMenu", "HelpContext", "Tag", "FocusControl"}},
        {"Подсказка", {"ParentShowHint", "ShowHint", "Hint"}},
        {"Положение", {"Height", "Top", "Left", "Width", "Autosize", "Align"}},
        {"Данные", {"DataSource", "DataSet", "DataField"}},
        {"Клавиатура", {"OnKeyDown", "OnKeyPress", "OnKeyUp"}},
        {"Мышь", {"OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"}},
        {"Перетаскивание", {"OnDragDrop", "OnDragOver", "OnEndDrag", "OnStartDrag"}},
    };
    return t;
}
// Rows for objects and collections open sub-rows only while depth < kMaxDepth. The inspected
// object's own properties are depth 0, so at most six levels open below them.
constexpr int kMaxDepth = 6;  // nested objects shown below the inspected one

// The name column is read-only.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning no editor makes every edit trigger on column 0 do nothing, even though editable
    // rows carry ItemIsEditable for the whole item.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }
};
}  // namespace

// Receives the free notification of the inspected component.
class TObjectInspector::Tracker : public TComponent {
public:
    explicit Tracker(TObjectInspector* inspector) : inspector_(inspector) {}
    TComponent* watched = nullptr;

    // The old notification is removed before the new one is asked for, so at most one component is
    // watched; passing null only stops watching.
    void watch(TComponent* c) {
        if (watched) RemoveFreeNotification(watched);
        watched = c;
        if (c) FreeNotification(c);
    }

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // watched is cleared before the inspector is told, so a later watch() does not call
        // RemoveFreeNotification on the component being freed.
        if (operation == TOperation::opRemove && component == watched) {
            watched = nullptr;
            inspector_->objectDestroyed();
        }
    }

private:
    // Not owned: the inspector holds this tracker through tracker_, so the tracker never outlives
    // it.
    TObjectInspector* inspector_;
};

QString TObjectInspector::GroupOf(const QString& propertyName) {
    for (const GroupDef& g : groupTable())
        if (g.properties.contains(propertyName, Qt::CaseInsensitive)) return QString::fromUtf8(g.name);
    // The catch-all is itself a table group, so a property found in no list, e.g. one named
    // Constraints, shows together with Name, Tag and the other entries of that group.
    return QStringLiteral("Разное");
}

TObjectInspector::TObjectInspector(QWidget* parent)
    : QWidget(parent), tracker_(std::make_unique<Tracker>(this)) {
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("DreamOITree"));
    tree_->setColumnCount(2);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setIndentation(10);
    tree_->setAlternatingRowColors(false);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // CurrentChanged opens the value editor as soon as a row becomes current, so moving through
    // the rows with the keyboard edits each value in turn.
    tree_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Horizontal and vertical lines between the cells.
    // A style sheet that draws the item's borders also draws its background,
    // so the selected row's colours are named here, or its names would be
    // highlighted text on a plain cell.
    tree_->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid #c0c0c0;"
                                        " border-right: 1px solid #c0c0c0; min-height: 16px; }"
                                        "QTreeView::item:selected { background-color: palette(highlight);"
                                        " color: palette(highlighted-text); }"));
    tree_->header()->setMinimumSectionSize(76);
    tree_->header()->setStretchLastSection(true);
    tree_->setItemDelegateForColumn(0, new NameDelegate(this));
    tree_->setItemDelegateForColumn(1, new Delegate(this));
    // newRow's setCheckState also fires itemChanged; rebuilding_ stops those calls from being
    // written back to the object.
    QObject::connect(tree_, &QTreeWidget::itemChanged, this, Guarded([this](QTreeWidgetItem* item, int column) {
        // A set element's check box.
        if (rebuilding_ || column != 1) return;
        Row* row = rowOf(item);
        if (!row || row->bit < 0) return;
        // A set element is written as the text True or False, through the same applyText as a
        // typed value.
        applyText(*row, item->checkState(1) == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False"));
    }));
    // The names column fits the rows shown; opening a row (a set's elements,
    // a font's parts) shows more of them.
    QObject::connect(tree_, &QTreeWidget::expanded, this, Guarded([this] {
        if (!rebuilding_) tree_->resizeColumnToContents(0);
    }));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(tree_);
}

// Defined here, where Tracker is a complete type, so that the unique_ptr can delete it.
TObjectInspector::~TObjectInspector() = default;

namespace {
// Where a collection item sits below the component owning its collection:
// each collection property's name with the item's index; empty when the
// chain is not made of published collections.
std::vector<std::pair<QString, int>> itemPathOf(TPersistent* object) {
    // Steps are inserted at the front while climbing, so they read from the component down. E.g.
    // item 2 of a collection published as Columns gives [("Columns", 2)]. An item inside another
    // item's collection gets the outer step first.
    std::vector<std::pair<QString, int>> path;
    while (auto* item = dynamic_cast<TCollectionItem*>(object)) {
        TCollection* coll = item->Collection();
        TPersistent* owner = coll ? coll->Owner() : nullptr;
        if (!owner) return {};
        const TPropInfo* found = nullptr;
        for (const TPropInfo* p : owner->ClassType()->Properties())
            if (p->Kind == TPropKind::Collection && p->GetObject && p->GetObject(owner) == coll) found = p;
        if (!found) return {};
        path.insert(path.begin(), {found->Name, item->Index()});
        object = owner;
    }
    return path;
}
}  // namespace

void TObjectInspector::SetObject(TPersistent* object) {
    // Setting the same object again does not rebuild; Refresh does that.
    if (object == object_) return;
    object_ = object;
    TComponent* owner = OwningComponent(object);
    // When the object is not its own owning component, it is treated as a collection item and
    // found again by path from that component. The tracker watches that component, so freeing it
    // also clears the item.
    itemOwner_ = owner != object ? owner : nullptr;
    itemPath_ = itemOwner_ ? itemPathOf(object) : std::vector<std::pair<QString, int>>();
    tracker_->watch(owner);
    rebuild();
}

// Walks the stored path from the owner again before each rebuild, so object_ follows whatever item
// now sits at that place. E.g. the path [("Columns", 3)] with only three items left gives null.
void TObjectInspector::followItem() {
    if (!itemOwner_ || itemPath_.empty()) return;
    TPersistent* obj = itemOwner_;
    for (const auto& [name, index] : itemPath_) {
        const TPropInfo* p = obj->ClassType()->FindProperty(name);
        auto* coll = p && p->GetObject ? dynamic_cast<TCollection*>(p->GetObject(obj)) : nullptr;
        obj = coll && index < coll->Count() ? coll->Items(index) : nullptr;
        if (!obj) break;
    }
    object_ = obj;
    if (!obj) {
        // The item is gone (the collection became shorter).
        itemOwner_ = nullptr;
        itemPath_.clear();
        tracker_->watch(nullptr);
    }
}

// Reached from the tracker once the watched component is freed; the tree is rebuilt as empty.
void TObjectInspector::objectDestroyed() {
    object_ = nullptr;
    itemOwner_ = nullptr;
    itemPath_.clear();
    rebuild();
}

void TObjectInspector::Refresh() { rebuild(); }

// updateValues runs on every show as well as on every mouse entry, without a rebuild.
void TObjectInspector::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateValues();
}

void TObjectInspector::enterEvent(QEnterEvent* event) {
    RunGuarded([&] {
        QWidget::enterEvent(event);
        updateValues();
    });
}

// --- rows -----------------------------------------------------------------------------------

TObjectInspector::Row* TObjectInspector::rowOf(const QTreeWidgetItem* item) const {
    if (!item) return nullptr;
    bool ok = false;
    const int i = item->data(0, Qt::UserRole).toInt(&ok);
    // An item with no valid UserRole index, such as a group header, maps to null.
    return ok && i >= 0 && i < int(rows_.size()) ? rows_[size_t(i)].get() : nullptr;
}

QTreeWidgetItem* TObjectInspector::newRow(QTreeWidgetItem* parent, Row row) {
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, row.name);
    // The index stored is the one this row is about to get in rows_, taken before the push_back.
    // rows_ holds unique_ptrs, so Row pointers stay valid as the vector grows.
    item->setData(0, Qt::UserRole, int(rows_.size()));
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (row.editable()) flags |= Qt::ItemIsEditable;
    if (row.bit >= 0) flags |= Qt::ItemIsUserCheckable;
    item->setFlags(flags);
    rows_.push_back(std::make_unique<Row>(std::move(row)));
    Row& r = *rows_.back();
    // A set element shows a check box instead of text, ticked only when valueText gives exactly
    // True.
    if (r.bit >= 0) item->setCheckState(1, valueText(r) == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
    else item->setText(1, valueText(r));
    return item;
}

void TObjectInspector::rebuild() {
    // Keep what the user opened and where he stood.
    QStringList expanded;
    QString current;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
        if (Row* r = rowOf(*it)) {
            if ((*it)->isExpanded()) expanded << r->path;
            if (*it == tree_->currentItem()) current = r->path;
        } else if ((*it)->isExpanded() == false) {
            expanded << QStringLiteral("#") + (*it)->text(0);  // a closed group
        }
    }
    // followItem runs before built_ is compared, so an item that has vanished is built as empty
    // and the scroll resets.
    followItem();
    // An empty tree means nothing was remembered, so every group opens.
    const bool first = tree_->topLevelItemCount() == 0;
    // The same object read again (after a move or an undo) stays where it was scrolled.
    const int scrolled = object_ == built_ ? tree_->verticalScrollBar()->value() : 0;
    built_ = object_;
    // Held true until the end, so the itemChanged and expanded handlers ignore the items made
    // here.
    rebuilding_ = true;
    tree_->clear();
    rows_.clear();
    if (object_) {
        // Groups in table order, then the catch-all; properties by name.
        std::vector<const TPropInfo*> props;
        // Events, custom and binary properties never get a row.
        for (const TPropInfo* p : object_->ClassType()->Properties())
            if (p->Published && p->Kind != TPropKind::Event && p->Kind != TPropKind::Custom &&
                p->Kind != TPropKind::Binary)
                props.push_back(p);
        std::stable_sort(props.begin(), props.end(), [](const TPropInfo* a, const TPropInfo* b) {
            return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
        });
        QStringList groups;
        for (const GroupDef& g : groupTable()) groups << QString::fromUtf8(g.name);
        // Looping over the table groups alone is enough, because GroupOf's fallback is a table
        // group. A group is created at its first property, so a group with no properties never
        // shows.
        for (const QString& g : groups) {
            QTreeWidgetItem* groupItem = nullptr;
            for (const TPropInfo* p : props) {
                if (GroupOf(p->Name) != g) continue;
                if (!groupItem) {
                    groupItem = new QTreeWidgetItem(tree_);
                    groupItem->setText(0, g);
                    QFont bold = groupItem->font(0);
                    bold.setBold(true);
                    groupItem->setFont(0, bold);
                    groupItem->setFlags(Qt::ItemIsEnabled);
                    groupItem->setFirstColumnSpanned(true);
                }
                addPropertyRow(groupItem, object_, p, {}, 0);
            }
            if (groupItem) groupItem->setExpanded(first || !expanded.contains(QStringLiteral("#") + g));
        }
        // The old paths are applied to the new items; a path that no longer exists is simply not
        // found.
        for (QTreeWidgetItemIterator it(tree_); *it; ++it)
            if (Row* r = rowOf(*it)) {
                if (expanded.contains(r->path)) (*it)->setExpanded(true);
                if (r->path == current) tree_->setCurrentItem(*it);
            }
    }
    tree_->resizeColumnToContents(0);
    // A scroll of 0 needs no restore. doItemsLayout must come first, or setValue would be clamped
    // to the empty range left by clear().
    if (scrolled) {
        tree_->doItemsLayout();  // the scroll range of the new rows
        tree_->verticalScrollBar()->setValue(scrolled);
    }
    rebuilding_ = false;
}

// Same filter and order as rebuild, but without groups: a sub-object's properties list straight
// under its row.
void TObjectInspector::addRows(QTreeWidgetItem* parent, const TPersistent* obj, const std::vector<int>& parentRow,
                               int depth) {
    std::vector<const TPropInfo*> props;
    for (const TPropInfo* p : obj->ClassType()->Properties())
        if (p->Published && p->Kind != TPropKind::Event && p->Kind != TPropKind::Custom &&
            p->Kind != TPropKind::Binary)
            props.push_back(p);
    std::stable_sort(props.begin(), props.end(), [](const TPropInfo* a, const TPropInfo* b) {
        return a->Name.compare(b->Name, Qt::CaseInsensitive) < 0;
    });
    for (const TPropInfo* p : props) addPropertyRow(parent, obj, p, parentRow, depth);
}

void TObjectInspector::addPropertyRow(QTreeWidgetItem* parent, const TPersistent* obj, const TPropInfo* p,
                                      const std::vector<int>& parentSteps, int depth) {
    Row row;
    row.steps = parentSteps;
    // steps holds the rows_ indices from the top property down to this row, its own last; e.g. a
    // Font row at index 4 and its Size child at index 5 give Size [4, 5].
    row.steps.push_back(int(rows_.size()));  // this row's own step, below
    row.prop = p;
    // The parent row, used only to build the dotted path.
    const Row* owner = parentSteps.empty() ? nullptr : rows_[size_t(parentSteps.back())].get();
    row.name = p->Name;
    row.path = owner ? owner->path + u'.' + p->Name : p->Name;
    // Taken before newRow grows rows_, so the index equals the one newRow stores in the item.
    const int self = int(rows_.size());
    QTreeWidgetItem* item = newRow(parent, row);
    std::vector<int> mySteps = parentSteps;
    mySteps.push_back(self);

    switch (p->Kind) {
    case TPropKind::Set:
        // One checkable child for each identifier, sharing the set's prop, with bit as its
        // position. Its steps end with the set row, not its own, so resolveOwner finds the same
        // owner as for the set.
        for (int bit = 0; bit < p->Identifiers.size(); ++bit) {
            Row e;
            e.steps = mySteps;
            e.prop = p;
            e.bit = bit;
            e.name = p->Identifiers[bit];
            e.path = row.path + u'.' + e.name;
            newRow(item, std::move(e));
        }
        break;
    case TPropKind::Object: {
        const TPersistent* sub = p->GetObject ? p->GetObject(obj) : nullptr;
        // Pictures never open; other sub-objects nest until kMaxDepth.
        if (sub && depth < kMaxDepth && !sub->InheritsFrom(u"TPicture")) addRows(item, sub, mySteps, depth + 1);
        break;
    }
    case TPropKind::Collection: {
        const auto* coll = dynamic_cast<const TCollection*>(p->GetObject ? p->GetObject(obj) : nullptr);
        if (!coll || depth >= kMaxDepth) break;
        // Each item gets a row named by its index, with that row's own index added to its steps.
        // The item's properties go below it. The row's item field marks the step where
        // resolveOwner switches into the collection.
        for (int i = 0; i < coll->Count(); ++i) {
            Row e;
            e.steps = mySteps;
            e.steps.push_back(int(rows_.size()));
            e.prop = p;
            e.item = i;
            e.name = QString::number(i);
            e.path = row.path + u'.' + e.name;
            const int itemRow = int(rows_.size());
            QTreeWidgetItem* child = newRow(item, std::move(e));
            std::vector<int> itemSteps = mySteps;
            itemSteps.push_back(itemRow);
            addRows(child, coll->Items(i), itemSteps, depth + 1);
        }
        break;
    }
    default: break;
    }
}

// The owner of a row's property, walked from the inspected object through
// the rows above it; null when the chain no longer holds.
TPersistent* TObjectInspector::resolveOwner(const Row& row) const {
    TPersistent* obj = object_;
    // Walks every step but the last. A step whose item is 0 or more picks that item from the
    // collection reached so far; any other step reads its property's object. E.g. [Columns row,
    // item row 0, Width row] reaches the Columns collection, then item 0, which owns Width. An
    // index past the current Count gives null.
    for (size_t k = 0; obj && k + 1 < row.steps.size(); ++k) {
        const Row& step = *rows_[size_t(row.steps[k])];
        if (step.item >= 0) {
            auto* coll = dynamic_cast<TCollection*>(obj);
            obj = coll && step.item < coll->Count() ? coll->Items(step.item) : nullptr;
        } else if (step.prop->GetObject) {
            obj = step.prop->GetObject(obj);
        } else {
            obj = nullptr;
        }
    }
    return obj;
}

QTreeWidgetItem* TObjectInspector::FindRow(const QString& path) const {
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if (Row* r = rowOf(*it); r && r->path.compare(path, Qt::CaseInsensitive) == 0) return *it;
    return nullptr;
}

QStringList TObjectInspector::Groups() const {
    QStringList out;
    // Only groups are top-level items, so these are the group titles in showing order.
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) out << tree_->topLevelItem(i)->text(0);
    return out;
}

QStringList TObjectInspector::GroupProperties(const QString& group) const {
    QStringList out;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = tree_->topLevelItem(i);
        if (g->text(0) != group) continue;
        // Only the direct children: the property names, without set elements or sub-properties.
        for (int k = 0; k < g->childCount(); ++k) out << g->child(k)->text(0);
    }
    return out;
}

QString TObjectInspector::RowText(const QString& path) const {
    QTreeWidgetItem* item = FindRow(path);
    Row* r = rowOf(item);
    // An unknown path gives an empty string.
    return r ? valueText(*r) : QString();
}

bool TObjectInspector::SetRowText(const QString& path, const QString& text) {
    Row* r = rowOf(FindRow(path));
    // Unknown or non-editable rows are refused with false, before anything is applied.
    if (!r || !r->editable()) return false;
    return applyText(*r, text);
}

bool TObjectInspector::ExecuteRowDialog(const QString& path) {
    Row* r = rowOf(FindRow(path));
    return r && r->hasDialog() && applyDialog(*r);
}

QWidget* TObjectInspector::CreateRowEditor(const QString& path, QWidget* parent) {
    Row* r = rowOf(FindRow(path));
    return r && r->editable() ? createEditor(*r, parent) : nullptr;
}

QStringList TObjectInspector::componentNames() const {
    QStringList names;
    auto* c = dynamic_cast<TComponent*>(object_);
    // Climbs Owner() to the root. A non-component object, such as a collection item, gives an
    // empty list.
    TComponent* root = c;
    while (root && root->Owner()) root = root->Owner();
    if (!root) return names;
    if (!root->Name().isEmpty()) names << root->Name();
    // The root and the components in its ComponentList, leaving out those with no name, sorted
    // case-insensitively.
    for (TComponent* x : root->ComponentList())
        if (!x->Name().isEmpty()) names << x->Name();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}
