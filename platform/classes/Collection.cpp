/*
 * Items keep a back pointer to their collection and an ID stamped on insertion. The collection
 * owns the ordered list and deletes its items. An item joins through insertItem (append, next ID)
 * and leaves through removeItem, which its destructor or SetCollection calls. Every change reaches
 * Update and OnUpdate through changed(), which is held back while the update count is above zero.
 * EndUpdate sends one whole-collection update when the count falls back to zero.
 */
#include "platform/classes/Collection.h"

JA_DEFINE_CLASS(TCollectionItem, TPersistent, nullptr)
JA_DEFINE_CLASS(TCollection, TPersistent, nullptr)

TCollectionItem::TCollectionItem(TCollection* collection) { SetCollection(collection); }

TCollectionItem::~TCollectionItem() {
    // Deleting an item is how it leaves the list, and this is what Delete, Clear and the
    // collection's destructor rely on.
    if (collection_) collection_->removeItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
    if (collection == collection_) return;
    // Moving to another collection stamps a new ID from that collection's counter.
    if (collection_) collection_->removeItem(this);
    if (collection) collection->insertItem(this);
}

int TCollectionItem::Index() const {
    return collection_ ? int(collection_->items_.indexOf(const_cast<TCollectionItem*>(this))) : -1;
}

void TCollectionItem::SetIndex(int index) {
    const int current = Index();
    if (current < 0 || index == current) return;
    // The index is clamped. With Count 3, SetIndex(7) gives 2 and SetIndex(-1) gives 0. The move
    // is then reported as a whole-collection change.
    index = qBound(0, index, collection_->Count() - 1);
    collection_->items_.move(current, index);
    Changed(true);
}

QString TCollectionItem::DisplayName() const { return ClassName(); }

void TCollectionItem::Assign(const TPersistent* source) {
    // The source must be of this item's class or a descendant. Anything else goes to the base
    // Assign.
    if (source && source->ClassType()->InheritsFrom(*ClassType())) {
        AssignPublishedProperties(this, source);
        return;
    }
    TPersistent::Assign(source);
}

void TCollectionItem::Changed(bool allItems) {
    if (collection_) collection_->changed(allItems ? nullptr : this);
}

TCollection::TCollection(const TClassInfo& itemClass, TPersistent* owner)
    : itemClass_(&itemClass), owner_(owner) {}

TCollection::~TCollection() {
    // The count is raised and never lowered again, so the removeItem of each deleted item calls no
    // Update on a collection being destroyed. Each delete shrinks the list, which ends the loop.
    ++updateCount_;
    while (!items_.isEmpty()) delete items_.last();
}

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EConvertError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[index];
}

TCollectionItem* TCollection::Add() {
    // The factory may already have added the item, since the item constructor inserts itself when
    // given a collection. It is attached here only if it was not. insertItem itself reports
    // nothing, so the change is sent here.
    TCollectionItem* item = itemClass_->CreateItem(this);
    if (!item) throw EConvertError(QStringLiteral("Cannot create an item of %1").arg(itemClass_->Name()));
    if (item->collection_ != this) item->SetCollection(this);
    changed(nullptr);
    return item;
}

TCollectionItem* TCollection::Insert(int index) {
    TCollectionItem* item = Add();
    // Add appends at the end, then the item moves to the clamped index, so an index past the end
    // leaves it last.
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int index) {
    delete Items(index);
}

void TCollection::Clear() {
    if (items_.isEmpty()) return;
    // Deleting an item on its own would send one update per item. The bracket turns them into a
    // single update. An empty collection returns before any update is sent.
    BeginUpdate();
    while (!items_.isEmpty()) delete items_.last();
    EndUpdate();
}

// IDs only count up and are never reused, so a freed item's ID is not found again even if a new
// item takes its memory.
TCollectionItem* TCollection::FindItemID(int id) const {
    for (TCollectionItem* item : items_)
        if (item->id_ == id) return item;
    return nullptr;
}

void TCollection::BeginUpdate() { ++updateCount_; }

void TCollection::EndUpdate() {
    // An EndUpdate without a matching BeginUpdate does nothing.
    if (updateCount_ > 0 && --updateCount_ == 0) changed(nullptr);
}

void TCollection::Update(TCollectionItem* item) {
    if (OnUpdate) OnUpdate(this, item);
}

void TCollection::Assign(const TPersistent* source) {
    if (auto* src = dynamic_cast<const TCollection*>(source)) {
        // Self-assignment is skipped because Clear would delete the very items to be copied.
        if (src == this) return;
        BeginUpdate();
        Clear();
        for (TCollectionItem* item : src->items_) Add()->Assign(item);
        EndUpdate();
        return;
    }
    TPersistent::Assign(source);
}

void TCollection::insertItem(TCollectionItem* item) {
    items_.append(item);
    item->collection_ = this;
    item->id_ = nextId_++;
}

void TCollection::removeItem(TCollectionItem* item) {
    items_.removeOne(item);
    item->collection_ = nullptr;
    changed(nullptr);
}

void TCollection::changed(TCollectionItem* item) {
    if (updateCount_ == 0) Update(item);
}
