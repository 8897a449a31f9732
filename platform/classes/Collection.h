#pragma once
// Collections: an owned, ordered list of items of one item class (grid
// columns, summary items). Streamed as "Columns = < item ... end >".
#include <QList>
#include <QString>
#include <functional>

#include "platform/classes/Persistent.h"

class TCollection;

class TCollectionItem : public TPersistent {
    JA_CLASS(TCollectionItem)
public:
    // Adds itself to the collection (when given), as the class library does.
    explicit TCollectionItem(TCollection* collection = nullptr);
    ~TCollectionItem() override;

    TCollection* Collection() const { return collection_; }
    void SetCollection(TCollection* collection);
    int Index() const;
    void SetIndex(int index);
    int ID() const { return id_; }
    virtual QString DisplayName() const;

    // Default: same class (or a descendant) copies the published properties.
    void Assign(const TPersistent* source) override;

protected:
    // Tells the collection that this item (or, with allItems, every item) changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_ = nullptr;
    int id_ = 0;
};

class TCollection : public TPersistent {
    JA_CLASS(TCollection)
public:
    // `itemClass` must have an item factory (a constructor taking TCollection*).
    explicit TCollection(const TClassInfo& itemClass, TPersistent* owner = nullptr);
    ~TCollection() override;

    const TClassInfo& ItemClass() const { return *itemClass_; }
    TPersistent* Owner() const { return owner_; }
    int Count() const { return int(items_.size()); }
    TCollectionItem* Items(int index) const;
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;
    void BeginUpdate();
    void EndUpdate();

    // Called after an item changed (null: the whole collection); the ui
    // layer overrides it or hooks OnUpdate to refresh what shows the items.
    virtual void Update(TCollectionItem* item);
    std::function<void(TCollection*, TCollectionItem*)> OnUpdate;

    // Clears and copies every item of another collection (item Assign).
    void Assign(const TPersistent* source) override;

private:
    friend class TCollectionItem;
    void insertItem(TCollectionItem* item);
    void removeItem(TCollectionItem* item);
    void changed(TCollectionItem* item);

    const TClassInfo* itemClass_;
    TPersistent* owner_;
    QList<TCollectionItem*> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
};
