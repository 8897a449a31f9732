/*
 * Components form an ownership tree. Each one keeps its owned list, a lower-cased name hash for
 * lookups that ignore case, and a pointer to its owner. InsertComponent and RemoveComponent keep
 * all three in step and tell the owner through Notification. Free notification is symmetric: both
 * partners list each other. The destructor tells each partner, then frees the owned components
 * last first, then leaves its own owner.
 */
#include "platform/classes/Component.h"

JA_DEFINE_CLASS(TComponent, TPersistent, [](TClassBuilder<TComponent>& b) {
    // Name is written in the object header, never as a property.
    b.String("Name", &TComponent::Name, &TComponent::SetName).IsStored = [](const TPersistent*) { return false; };
    b.Integer("Tag", &TComponent::Tag, 0);
})

namespace {
// A partner is listed once; the latest are the likeliest to go first.
void dropPartner(QList<TComponent*>& partners, TComponent* c) {
    if (const qsizetype at = partners.lastIndexOf(c); at >= 0) partners.removeAt(at);
}
}  // namespace

TComponent::TComponent(TComponent* owner) {
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    state_ |= csDestroying;
    // Partners first, so none of them keeps a dangling pointer to us.
    while (!freeNotifies_.isEmpty()) {
        TComponent* other = freeNotifies_.takeLast();
        dropPartner(other->freeNotifies_, this);
        other->Notification(this, TOperation::opRemove);
    }
    // Unlinking first leaves the child's owner_ null, so its destructor does not call back into
    // this component's RemoveComponent.
    while (!components_.isEmpty()) {
        TComponent* c = components_.last();
        RemoveComponent(c);
        delete c;
    }
    if (owner_) owner_->RemoveComponent(this);
}

// Only ASCII letters, digits and "_" are accepted. "_a1" passes; "1a" and a name with "é" fail.
bool TComponent::IsValidIdent(const QString& ident) {
    if (ident.isEmpty()) return false;
    auto alpha = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
    };
    if (!alpha(ident[0])) return false;
    for (QChar c : ident)
        if (!alpha(c) && !(c >= u'0' && c <= u'9')) return false;
    return true;
}

// An empty name is always allowed. A match that is this component itself is no clash, so a rename
// that only changes case ("btn" to "Btn") passes.
void TComponent::validateRename(const QString& name) const {
    if (!name.isEmpty() && !IsValidIdent(name))
        throw EInvalidComponentName(name);
    if (owner_ && !name.isEmpty()) {
        TComponent* same = owner_->FindComponent(name);
        if (same && same != this)
            throw EComponentNameTaken(name);
    }
}

void TComponent::SetName(const QString& name) {
    if (name == name_) return;
    validateRename(name);
    if (owner_) {
        // The old key is dropped only if it maps to this component, then the new one is added.
        if (!name_.isEmpty() && owner_->names_.value(name_.toLower()) == this) owner_->names_.remove(name_.toLower());
        if (!name.isEmpty()) owner_->names_.insert(name.toLower(), this);
    }
    name_ = name;
}

int TComponent::ComponentIndex() const {
    return owner_ ? int(owner_->components_.indexOf(const_cast<TComponent*>(this))) : -1;
}

TComponent* TComponent::FindComponent(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    return names_.value(name.toLower());
}

void TComponent::InsertComponent(TComponent* component) {
    // The name clash is checked before the component leaves its old owner, so on failure it stays
    // where it was.
    if (!component || component->owner_ == this) return;
    if (!component->name_.isEmpty() && FindComponent(component->name_))
        throw EComponentNameTaken(component->name_);
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.append(component);
    if (!component->name_.isEmpty()) names_.insert(component->name_.toLower(), component);
    component->owner_ = this;
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    if (!component || component->owner_ != this) return;
    // The owner is told before the unlinking, while the component is still among its children.
    Notification(component, TOperation::opRemove);
    // Owners free their components last first: the search starts there.
    if (const qsizetype at = components_.lastIndexOf(component); at >= 0) components_.removeAt(at);
    if (!component->name_.isEmpty() && names_.value(component->name_.toLower()) == component)
        names_.remove(component->name_.toLower());
    component->owner_ = nullptr;
}

void TComponent::FreeNotification(TComponent* other) {
    if (!other || other == this) return;
    // The contains checks keep each partner listed once per side, so asking twice is harmless.
    if (!freeNotifies_.contains(other)) freeNotifies_.append(other);
    if (!other->freeNotifies_.contains(this)) other->freeNotifies_.append(this);
}

void TComponent::RemoveFreeNotification(TComponent* other) {
    if (!other) return;
    dropPartner(freeNotifies_, other);
    dropPartner(other->freeNotifies_, this);
}

void TComponent::Notification(TComponent*, TOperation) {}

void TComponent::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // Only the root hands out its unparented components. Components with a parent are written
    // nested inside that parent.
    if (root != this) return;
    for (TComponent* c : components_)
        if (!c->HasParent()) proc(c);
}

void TComponent::Loaded() {
    state_ &= ~unsigned(csLoading);
}
