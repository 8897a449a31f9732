/*
 * Controls add a parent link that is separate from ownership. A parent keeps its children in
 * placement order, and SetParent keeps that list in step and calls ParentChanged. The four bounds
 * change only through SetBounds, which calls BoundsChanged only when a value differs. The
 * destructor deletes the children last first, then leaves its own parent.
 */
#include "platform/classes/Control.h"

// Left/Top/Width/Height have no default: always written, as forms have them.
JA_DEFINE_CLASS(TControl, TComponent, [](TClassBuilder<TControl>& b) {
    b.Integer("Left", &TControl::Left, &TControl::SetLeft);
    b.Integer("Top", &TControl::Top, &TControl::SetTop);
    b.Integer("Width", &TControl::Width, &TControl::SetWidth);
    b.Integer("Height", &TControl::Height, &TControl::SetHeight);
})

TControl::TControl(TComponent* owner) : TComponent(owner) {}

// Each child's destructor calls SetParent(nullptr), which takes it out of controls_, so the loop
// ends.
TControl::~TControl() {
    while (!controls_.isEmpty()) delete controls_.last();
    SetParent(nullptr);
}

void TControl::SetParent(TControl* parent) {
    if (parent == parent_) return;
    // The walk goes up from the new parent. Meeting this control would make a cycle, for example a
    // panel placed on a button that sits on that panel.
    for (TControl* p = parent; p; p = p->parent_)
        if (p == this) throw EComponentError(QStringLiteral("Control cannot have itself as its parent"));
    TControl* old = parent_;
    if (old) old->controls_.removeOne(this);
    parent_ = parent;
    if (parent) parent->controls_.append(this);
    ParentChanged(old);
}

void TControl::SetControlIndex(TControl* child, int index) {
    const qsizetype from = controls_.indexOf(child);
    if (from < 0) return;
    // The index is clamped. With 5 children, index 9 moves the child to 4.
    controls_.move(from, qBound(qsizetype(0), qsizetype(index), controls_.size() - 1));
    ControlOrderChanged();
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    left_ = left, top_ = top, width_ = width, height_ = height;
    BoundsChanged();
}

void TControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // The loop runs over a copy, so a proc that changes the children does not disturb it. Children
    // owned by another root are skipped.
    for (TControl* c : QList<TControl*>(controls_))
        if (c->Owner() == root) proc(c);
    if (root == this) TComponent::GetChildren(proc, root);
}

void TControl::SetParentComponent(TComponent* parent) {
    // A parent that is not a control is ignored.
    if (auto* p = dynamic_cast<TControl*>(parent)) SetParent(p);
}
