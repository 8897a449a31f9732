#pragma once
// The parent/child link of controls, apart from ownership: every control of
// a stored form is owned by the form, but it is placed on (and streamed
// nested inside) its parent control. This base carries the link and the
// position properties; platform/ui derives the Qt realisations from it.
//
// Extension points for the ui layer:
//  - ParentChanged(): re-parent the control's widget;
//  - BoundsChanged(): move/resize the widget;
//  - AcceptsControls(): whether the designer may place children on it;
//  - GetChildren() order: child controls owned by the root, then (for the
//    root) its owned components without a parent, as a form writes them.
#include <QList>

#include "platform/classes/Component.h"

class TWidgetControl;

class TControl : public TComponent {
    JA_CLASS(TControl)
public:
    explicit TControl(TComponent* owner = nullptr);
    // Frees the child controls, as a windowed control does.
    ~TControl() override;

    TControl* Parent() const { return parent_; }
    void SetParent(TControl* parent);
    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int index) const { return controls_.at(index); }
    int IndexOfControl(const TControl* child) const { return int(controls_.indexOf(const_cast<TControl*>(child))); }
    // Moves a child to a place in the placement order (the order a stream
    // writes the children in); the designer's undo puts a control back.
    void SetControlIndex(TControl* child, int index);
    virtual bool AcceptsControls() const { return true; }
    // The ui layer's realisation of this control (null for none): cheaper
    // than a dynamic_cast in the loops over a parent's many children.
    virtual TWidgetControl* WidgetControl() { return nullptr; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
    void SetTop(int v) { SetBounds(left_, v, width_, height_); }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    virtual void SetBounds(int left, int top, int width, int height);

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    bool HasParent() const override { return parent_ != nullptr; }
    TComponent* GetParentComponent() const override { return parent_; }
    void SetParentComponent(TComponent* parent) override;

protected:
    virtual void ParentChanged(TControl* oldParent) { (void)oldParent; }
    virtual void BoundsChanged() {}
    virtual void ControlOrderChanged() {}

private:
    TControl* parent_ = nullptr;
    QList<TControl*> controls_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};
