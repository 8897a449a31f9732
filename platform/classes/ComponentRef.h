#pragma once
// Weak references into a component tree: a pointer that reads null once
// what it points at is freed. TComponentRef follows a component by free
// notification; TItemRef follows a collection item through the component
// that owns its collection and the items' IDs, so it never touches a freed
// item.
#include <memory>
#include <vector>

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"

namespace classes_detail {
// Tells its owner reference when the followed component is freed.
class TRefWatcher : public TComponent {
public:
    TComponent* target = nullptr;
    void follow(TComponent* c) {
        if (target == c) return;
        if (target) RemoveFreeNotification(target);
        target = c;
        if (c) FreeNotification(c);
    }
    ~TRefWatcher() override { follow(nullptr); }

protected:
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == TOperation::opRemove && component == target) target = nullptr;
    }
};
}  // namespace classes_detail

template <class T>
class TComponentRef {
public:
    TComponentRef() = default;
    TComponentRef(T* c) { *this = c; }  // NOLINT: reads like the raw pointer it replaces
    TComponentRef(const TComponentRef& other) { *this = other.get(); }
    TComponentRef& operator=(const TComponentRef& other) { return *this = other.get(); }
    TComponentRef& operator=(T* c) {
        if (!c && !watcher_) return *this;
        if (!watcher_) watcher_ = std::make_unique<classes_detail::TRefWatcher>();
        watcher_->follow(c);
        return *this;
    }
    T* get() const { return watcher_ ? static_cast<T*>(watcher_->target) : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    std::unique_ptr<classes_detail::TRefWatcher> watcher_;
};

template <class T>
class TItemRef {
public:
    TItemRef() = default;
    TItemRef(T* item) { *this = item; }  // NOLINT
    TItemRef& operator=(T* item) {
        chain_.clear();
        owner_ = nullptr;
        // From the item up to the component that owns the outermost collection.
        TCollectionItem* it = item;
        while (it && it->Collection()) {
            chain_.insert(chain_.begin(), {it->Collection(), it->ID(), it});
            TPersistent* owner = it->Collection()->Owner();
            if (auto* c = dynamic_cast<TComponent*>(owner)) {
                owner_ = c;
                return *this;
            }
            it = dynamic_cast<TCollectionItem*>(owner);
        }
        chain_.clear();  // not reachable from a component: not followed
        return *this;
    }
    T* get() const {
        if (!owner_ || chain_.empty()) return nullptr;
        // Each collection is checked only while the item that holds it lives.
        for (const Link& l : chain_)
            if (l.collection->FindItemID(l.id) != l.item) return nullptr;
        return static_cast<T*>(chain_.back().item);
    }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

private:
    struct Link {
        TCollection* collection;
        int id;
        TCollectionItem* item;
    };
    TComponentRef<TComponent> owner_;
    std::vector<Link> chain_;
};
