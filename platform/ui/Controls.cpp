/*
 * Maps the component model's controls onto Qt widgets. A TWidgetControl makes its widget lazily on
 * the first Widget() call, parents before children, and then copies its model state (geometry,
 * enabled state, hint, font, colours, visibility) into it through UpdateWidget. Model changes call
 * Changed, which updates the widget and makes children that follow the parent's font or colour
 * copy them again. Children's geometry comes from alignChildren, which shifts anchored children by
 * the change in client size and then stacks aligned children into the space that is left. The
 * class registrations map stored property names to these accessors.
 */
#include "platform/ui/Controls.h"

#include <QLayout>

#include <QApplication>
#include <algorithm>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QPalette>
#include <QResizeEvent>
#include <QWidget>

#include "platform/ui/Guard.h"

// --- identifiers ------------------------------------------------------------------

const QStringList& AlignIdents() {
    static const QStringList l{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
    return l;
}
const QStringList& AnchorIdents() {
    static const QStringList l{"akLeft", "akTop", "akRight", "akBottom"};
    return l;
}
const QStringList& AlignmentIdents() {
    static const QStringList l{"taLeftJustify", "taRightJustify", "taCenter"};
    return l;
}
const QStringList& BevelCutIdents() {
    static const QStringList l{"bvNone", "bvLowered", "bvRaised", "bvSpace"};
    return l;
}
const QStringList& BorderStyleIdents() {
    static const QStringList l{"bsNone", "bsSingle"};
    return l;
}
const QStringList& ScrollStyleIdents() {
    static const QStringList l{"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
    return l;
}
const QStringList& ModalResultIdents() {
    static const QStringList l{"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry", "mrIgnore",
                               "mrYes", "mrNo", "mrAll", "mrNoToAll", "mrYesToAll"};
    return l;
}
// Cursor values are negative and not contiguous, so each name is paired with its value explicitly.
const TIdentMap& CursorIdents() {
    static const TIdentMap map{{{0, "crDefault"},     {-1, "crNone"},      {-2, "crArrow"},
                                {-3, "crCross"},      {-4, "crIBeam"},     {-6, "crSizeNESW"},
                                {-7, "crSizeNS"},     {-8, "crSizeNWSE"},  {-9, "crSizeWE"},
                                {-10, "crUpArrow"},   {-11, "crHourGlass"}, {-12, "crDrag"},
                                {-13, "crNoDrop"},    {-14, "crHSplit"},   {-15, "crVSplit"},
                                {-16, "crMultiDrag"}, {-17, "crSQLWait"},  {-18, "crNo"},
                                {-19, "crAppStart"},  {-20, "crHelp"},     {-21, "crHandPoint"},
                                {-22, "crSizeAll"}}};
    return map;
}

// A value with the top bit set names a system colour by its low byte and is read from the
// application palette at call time. Otherwise the low three bytes are red, green and blue, in that
// order: 0x0000FF is red, and 0xFF0000 is blue.
QColor ToQColor(TColor color) {
    const unsigned c = unsigned(color);
    if (c & 0x80000000u) {
        const QPalette pal = QApplication::palette();
        switch (c & 0xFF) {
        case 5: return pal.color(QPalette::Base);                   // clWindow
        case 8: return pal.color(QPalette::Text);                   // clWindowText
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 17: return pal.color(QPalette::Disabled, QPalette::Text);
        case 18: return pal.color(QPalette::ButtonText);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return QColor(0xFF, 0xFF, 0xE1);                   // clInfoBk
        case 16: return pal.color(QPalette::Mid);                   // clBtnShadow
        case 20: return pal.color(QPalette::Light);                 // clBtnHighlight
        case 21: return pal.color(QPalette::Shadow);
        case 6: return pal.color(QPalette::Shadow);                 // clWindowFrame
        default: return pal.color(QPalette::Button);                // clBtnFace and the rest
        }
    }
    // clNone and clDefault give an invalid QColor. As a background, UpdateWidget then leaves the
    // palette as it was.
    if (color == clNone || color == clDefault) return QColor();
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A negative height is a pixel size. A positive one is scaled by 3/4 with integer division and
// kept at least 1 pixel, so 11 gives 8. Zero keeps the family's default size. Style is a bit set
// indexed by the fs values.
QFont ToQFont(const TFont& font) {
    QFont f(font.Name());
    if (font.Height() < 0) f.setPixelSize(-font.Height());
    else if (font.Height() > 0) f.setPixelSize(qMax(1, font.Height() * 3 / 4));
    f.setBold(font.Style() & (1u << fsBold));
    f.setItalic(font.Style() & (1u << fsItalic));
    f.setUnderline(font.Style() & (1u << fsUnderline));
    f.setStrikeOut(font.Style() & (1u << fsStrikeOut));
    if (font.Pitch() == fpFixed) f.setFixedPitch(true);
    return f;
}

// --- the widget's events back to the model --------------------------------------------

class TWidgetEventFilter : public QObject {
public:
    explicit TWidgetEventFilter(TWidgetControl* control, QObject* parent) : QObject(parent), control_(control) {}
    // Only resizes of the control's own widget are passed to the model. The filter always returns
    // false, so the widget still handles the event itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        return RunGuarded(false, [&] {
            if (event->type() == QEvent::Resize && watched == control_->widget_) {
                const QSize s = static_cast<QResizeEvent*>(event)->size();
                control_->WidgetResized(s.width(), s.height());
            }
            return false;
        });
    }

private:
    TWidgetControl* control_;
};

// --- TWidgetControl ------------------------------------------------------------------

JA_DEFINE_CLASS(TWidgetControl, TControl, [](TClassBuilder<TWidgetControl>& b) {
    using C = TWidgetControl;
    // Each entry gives the stored name, the accessors and the default. The IsStored hooks leave
    // Color, Font and ShowHint out of the stream while the control follows its parent's value.
    b.Enumeration("Align", AlignIdents(), &C::Align, &C::SetAlign, alNone);
    b.Set("Anchors", AnchorIdents(), &C::Anchors, &C::SetAnchors, kDefaultAnchors);
    b.IdentInteger("Color", ColorIdents(), &C::Color, &C::SetColor, clWindow).IsStored =
        [](const TPersistent* o) { return !static_cast<const C*>(o)->ParentColor(); };
    b.IdentInteger("Cursor", CursorIdents(), &C::Cursor, &C::SetCursor, 0);
    b.Boolean("Enabled", &C::Enabled, &C::SetEnabled, true);
    b.Object("Font", TFont::StaticClass(), [](const C& c) { return c.Font(); }).IsStored =
        [](const TPersistent* o) { return !static_cast<const C*>(o)->ParentFont(); };
    b.Boolean("ParentColor", &C::ParentColor, &C::SetParentColor, false);
    b.Boolean("ParentFont", &C::ParentFont, &C::SetParentFont, true);
    b.Boolean("ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint, true);
    b.String("Hint", &C::Hint, &C::SetHint);
    b.Boolean("ShowHint", &C::ShowHint, &C::SetShowHint, false).IsStored =
        [](const TPersistent* o) { return !static_cast<const C*>(o)->ParentShowHint(); };
    b.Boolean("Visible", &C::Visible, &C::SetVisible, true);
})

TWidgetControl::TWidgetControl(TComponent* owner) : TControl(owner) {
    // Any edit to the font stops it following the parent. takeParentProps and SetParentFont detach
    // this handler while they assign, so only other edits clear the flag.
    font_.OnChange = [this](TFont*) {
        parentFont_ = false;
        Changed();
    };
}

TWidgetControl::~TWidgetControl() {
    // Set first, so Widget() and Changed() do nothing while the widget goes away. The filter is
    // removed and signals are disconnected before the delete, so none reach this control during
    // teardown.
    destroying_ = true;
    if (widget_) {
        widget_->removeEventFilter(filter_);
        widget_->disconnect();
        delete widget_.data();
    }
}

TWidgetControl* TWidgetControl::ParentControl() const {
    return Parent() ? Parent()->WidgetControl() : nullptr;
}

QWidget* TWidgetControl::Widget() {
    // Already made, or being destroyed: returns what exists, which may be null.
    if (widget_ || destroying_) return widget_;
    // Realise from the top, so every widget is made inside its parent's.
    if (TWidgetControl* p = ParentControl(); p && !p->HasWidget()) {
        p->Widget();
        // Realising the parent runs its realiseChildren, which may already have made this widget,
        // hence the second check.
        if (widget_) return widget_;
    }
    // Guards against re-entry: a call that reaches Widget() again while CreateWidget runs gets
    // null instead of a second widget.
    if (realising_) return nullptr;
    realising_ = true;
    QWidget* parentWidget = ParentControl() ? ParentControl()->ClientWidget() : nullptr;
    QWidget* w = CreateWidget(parentWidget);
    widget_ = w;
    // The filter is parented to the widget, so it is deleted along with it. widget_ is set before
    // UpdateWidget and realiseChildren run, so children find this widget as their parent.
    filter_ = new TWidgetEventFilter(this, w);
    w->installEventFilter(filter_);
    realising_ = false;
    UpdateWidget();
    realiseChildren();
    return w;
}

void TWidgetControl::realiseChildren() {
    QList<TWinControl*> windowed;
    for (int i = 0; i < ControlCount(); ++i)
        if (TWidgetControl* c = Controls(i)->WidgetControl()) {
            c->Widget();
            if (c->IsWindowed()) windowed << static_cast<TWinControl*>(c);
        }
    // Keyboard focus moves through the windowed children by TabOrder.
    std::stable_sort(windowed.begin(), windowed.end(),
                     [](TWinControl* a, TWinControl* b) { return a->TabOrder() < b->TabOrder(); });
    // Chains the windowed children pairwise: A,B and then B,C give the order A, B, C. stable_sort
    // keeps placement order among equal TabOrder values.
    for (int i = 1; i < windowed.size(); ++i)
        if (windowed[i - 1]->HasWidget() && windowed[i]->HasWidget())
            QWidget::setTabOrder(windowed[i - 1]->Widget(), windowed[i]->Widget());
}

QWidget* TWidgetControl::CreateWidget(QWidget* parent) { return new QWidget(parent); }

void TWidgetControl::UpdateWidget() {
    QWidget* w = widget_;
    if (!w) return;
    applyGeometry();
    w->setEnabled(enabled_);
    w->setToolTip(hint_);
    w->setFont(ToQFont(EffectiveFont()));
    // The background goes to the Window, Base and Button roles so that plain, edit and button
    // widgets all show it. An invalid colour leaves these roles as they were.
    QPalette pal = w->palette();
    const QColor back = ToQColor(EffectiveColor());
    if (back.isValid()) {
        pal.setColor(QPalette::Window, back);
        pal.setColor(QPalette::Base, back);
        pal.setColor(QPalette::Button, back);
    }
    // The text colour is always taken from the effective font's colour.
    const QColor text = ToQColor(EffectiveFont().Color());
    pal.setColor(QPalette::WindowText, text);
    pal.setColor(QPalette::Text, text);
    pal.setColor(QPalette::ButtonText, text);
    w->setPalette(pal);
    // Top-level windows are shown by Show/ShowModal, never by realising.
    if (w->parentWidget()) w->setVisible(shownNow());
}

void TWidgetControl::Changed() {
    // Children are refreshed even while this control has no widget, so the font and colour they
    // copied stay current.
    if (widget_ && !destroying_) UpdateWidget();
    parentPropsChanged();
}

void TWidgetControl::parentPropsChanged() {
    // Only children that follow the parent's font or colour are touched. Each one's Changed then
    // reaches its own followers, so a change runs down the tree.
    for (int i = 0; i < ControlCount(); ++i)
        if (TWidgetControl* c = Controls(i)->WidgetControl(); c && (c->parentFont_ || c->parentColor_)) {
            c->takeParentProps();
            c->Changed();
        }
}

// A control that follows its parent holds the parent's colour and font, as
// the class library keeps them, so what it reports (the inspector, the
// colour and font dialogs) is what it shows.
void TWidgetControl::takeParentProps() {
    TWidgetControl* p = ParentControl();
    if (!p) return;
    if (parentColor_) color_ = p->EffectiveColor();
    if (parentFont_) {
        // OnChange is detached during the copy, so assigning does not clear parentFont_ or
        // re-enter Changed.
        auto keep = font_.OnChange;
        font_.OnChange = nullptr;
        font_.Assign(&p->EffectiveFont());
        font_.OnChange = keep;
    }
}

TColor TWidgetControl::EffectiveColor() const {
    // Walks up while each level follows its parent, stopping at the first control with its own
    // colour or at one without a parent. EffectiveFont does the same for the font.
    if (parentColor_)
        if (TWidgetControl* p = ParentControl()) return p->EffectiveColor();
    return color_;
}

const TFont& TWidgetControl::EffectiveFont() const {
    if (parentFont_)
        if (TWidgetControl* p = ParentControl()) return p->EffectiveFont();
    return font_;
}

void TWidgetControl::SetAlign(TAlign align) {
    if (align == align_) return;
    align_ = align;
    // Only the parent realigns, because aligned children are placed in the parent's alignChildren.
    if (TWidgetControl* p = ParentControl()) p->Realign();
}

// Only the four anchor bits are kept.
void TWidgetControl::SetAnchors(TAnchors anchors) { anchors_ = anchors & 0xF; }

void TWidgetControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (widget_ && widget_->parentWidget()) widget_->setVisible(shownNow());
    // An aligned child's visibility changes the space its siblings get, since hidden aligned
    // children are skipped when placing.
    if (TWidgetControl* p = ParentControl(); p && align_ != alNone) p->Realign();
}

void TWidgetControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed();
}

void TWidgetControl::SetColor(TColor color) {
    // Returns early only when the colour is unchanged and the control does not follow its parent.
    // Setting any colour ends the following.
    if (color == color_ && !parentColor_) return;
    color_ = color;
    parentColor_ = false;
    Changed();
}

void TWidgetControl::SetParentColor(bool on) {
    if (on == parentColor_) return;
    parentColor_ = on;
    // Turning following on copies the parent's colour at once, so Color reports what is shown.
    if (on)
        if (TWidgetControl* p = ParentControl()) color_ = p->EffectiveColor();
    Changed();
}

void TWidgetControl::SetParentFont(bool on) {
    if (on == parentFont_) return;
    // The parent's font is copied before the flag is set, with the handler detached, so the copy
    // does not clear the flag it is about to set.
    if (on)
        if (TWidgetControl* p = ParentControl()) {
            auto keep = font_.OnChange;
            font_.OnChange = nullptr;
            font_.Assign(&p->EffectiveFont());
            font_.OnChange = keep;
        }
    parentFont_ = on;
    Changed();
}

void TWidgetControl::SetHint(const QString& hint) {
    hint_ = hint;
    Changed();
}

void TWidgetControl::SetShowHint(bool on) {
    // Does not call Changed. It only stops the control following its parent's ShowHint.
    showHint_ = on;
    parentShowHint_ = false;
}

void TWidgetControl::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    Changed();
}

void TWidgetControl::ControlOrderChanged() {
    // Widgets stack in placement order: the last placed is on top.
    for (int i = 0; i < ControlCount(); ++i)
        if (TWidgetControl* c = Controls(i)->WidgetControl(); c && c->HasWidget()) c->Widget()->raise();
}

void TWidgetControl::BringToFront() {
    if (widget_) widget_->raise();
}

void TWidgetControl::ParentChanged(TControl* oldParent) {
    // The new parent's colour and font are taken first, so the widget is
    // made or updated once, with them.
    const bool follows = parentFont_ || parentColor_;
    if (follows) takeParentProps();
    if (widget_) {
        TWidgetControl* p = ParentControl();
        // With a parent that has no widget yet, the widget is detached to no parent until the
        // parent is realised.
        QWidget* pw = p && p->HasWidget() ? p->ClientWidget() : nullptr;
        widget_->setParent(pw);
        UpdateWidget();
    } else if (TWidgetControl* p = ParentControl(); p && p->HasWidget()) {
        Widget();
    }
    if (TWidgetControl* p = ParentControl()) {
        p->Realign();
        p->ChildBoundsChanged();
    }
    // The old parent realigns too, so its aligned children close the gap this control left.
    if (TWidgetControl* old = oldParent ? oldParent->WidgetControl() : nullptr) old->Realign();
    if (follows) parentPropsChanged();
}

namespace {
// Searches nested layouts recursively. A null layout holds nothing.
bool layoutHolds(const QLayout* layout, const QWidget* w) {
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w || layoutHolds(item->layout(), w)) return true;
    }
    return false;
}
}  // namespace

void TWidgetControl::applyGeometry() {
    if (!widget_ || !widget_->parentWidget()) return;
    // A widget placed in a Qt layout (the tool's own windows) keeps the
    // layout's geometry; the design bounds apply to stored forms only.
    if (layoutHolds(widget_->parentWidget()->layout(), widget_)) return;
    widget_->setGeometry(Left(), Top(), Width(), Height());
}

void TWidgetControl::BoundsChanged() {
    applyGeometry();
    // placing_ is set while alignChildren sets this control's bounds, so the control does not ask
    // its parent to realign in the middle of that pass.
    if (!placing_)
        if (TWidgetControl* p = ParentControl(); p && align_ != alNone) p->Realign();
    if (TWidgetControl* p = ParentControl()) p->ChildBoundsChanged();
    // Then this control's own children follow its new size.
    alignChildren();
}

void TWidgetControl::WidgetResized(int width, int height) {
    if (widget_ && !widget_->parentWidget()) return;  // windows map their client size (TForm)
    (void)width, (void)height;
}

void TWidgetControl::Loaded() {
    TControl::Loaded();
    // The stored bounds are the reference for anchored children.
    lastClientW_ = lastClientH_ = -1;
    alignChildren();
}

QRect TWidgetControl::ClientRectForAlign() { return QRect(0, 0, Width(), Height()); }

void TWidgetControl::Realign() { alignChildren(); }

void TWidgetControl::alignChildren() {
    // No placing while loading or destroying, or inside another pass on this same control.
    if ((ComponentState() & (csLoading | csDestroying)) || destroying_ || aligning_) return;
    aligning_ = true;
    QRect r = ClientRectForAlign();
    // Anchored children follow the change of the client size.
    const int dw = lastClientW_ < 0 ? 0 : r.width() - lastClientW_;
    const int dh = lastClientH_ < 0 ? 0 : r.height() - lastClientH_;
    lastClientW_ = r.width(), lastClientH_ = r.height();
    // Nothing to place unless a child is aligned or anchored children follow
    // a new size: a check without copying, as forms have many children.
    bool anyAligned = false;
    // The scan stops at the first aligned child, or at once when the size changed.
    for (int i = 0; i < ControlCount() && !anyAligned && dw == 0 && dh == 0; ++i)
        if (TWidgetControl* c = Controls(i)->WidgetControl()) anyAligned = c->align_ != alNone;
    if (dw == 0 && dh == 0 && !anyAligned) {
        aligning_ = false;
        return;
    }
    QList<TWidgetControl*> kids;
    for (int i = 0; i < ControlCount(); ++i)
        if (TWidgetControl* c = Controls(i)->WidgetControl()) kids << c;
    for (TWidgetControl* c : kids) {
        // Aligned children are placed in the second pass. Anchored ones move only when the size
        // changed.
        if (c->align_ != alNone || (dw == 0 && dh == 0)) continue;
        int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
        const TAnchors a = c->anchors_;
        // Anchored right: with left also anchored the child stretches by dw, otherwise it slides.
        // With dw 60, left and right anchors turn width 100 into 160, while a right anchor alone
        // moves left 10 to 70.
        if (a & (1u << akRight)) (a & (1u << akLeft)) ? void(w += dw) : void(l += dw);
        if (a & (1u << akBottom)) (a & (1u << akTop)) ? void(h += dh) : void(t += dh);
        c->placing_ = true;
        c->SetBounds(l, t, qMax(0, w), qMax(0, h));
        c->placing_ = false;
    }
    // The order is fixed: top, then bottom, left, right and client, each taking from the remaining
    // r. With r at 0,0 300x200, a top child 30 high gets 0,0,300,30 and r starts at 30, so a
    // client child then gets 0,30,300,170.
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (TWidgetControl* c : kids) {
            if (c->align_ != kind || !c->visible_) continue;
            int l = c->Left(), t = c->Top(), w = c->Width(), h = c->Height();
            switch (kind) {
            case alTop: l = r.left(), t = r.top(), w = r.width(); r.setTop(r.top() + h); break;
            // QRect's bottom is top + height - 1, hence the +1: with bottom 199 and height 20, the
            // top is 180.
            case alBottom: l = r.left(), t = r.bottom() + 1 - h, w = r.width(); r.setBottom(r.bottom() - h); break;
            case alLeft: l = r.left(), t = r.top(), h = r.height(); r.setLeft(r.left() + w); break;
            case alRight: l = r.right() + 1 - w, t = r.top(), h = r.height(); r.setRight(r.right() - w); break;
            default: l = r.left(), t = r.top(), w = r.width(), h = r.height(); break;
            }
            c->placing_ = true;
            c->SetBounds(l, t, qMax(0, w), qMax(0, h));
            c->placing_ = false;
        }
    }
    aligning_ = false;
}

// --- TWinControl / TGraphicControl --------------------------------------------------------

JA_DEFINE_CLASS(TWinControl, TWidgetControl, [](TClassBuilder<TWinControl>& b) {
    b.Integer("TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1);
    b.Boolean("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false);
})

TWinControl::TWinControl(TComponent* owner) : TWidgetControl(owner) {}

void TWinControl::SetTabOrder(int order) {
    tabOrder_ = order;
    if (HasWidget()) UpdateWidget();
}

void TWinControl::ParentChanged(TControl* oldParent) {
    // A control placed on a new parent goes last in its tab order, as the
    // class library numbers them; a stream then sets the stored value.
    if (Parent() && !(ComponentState() & csLoading)) {
        int n = 0;
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (TWidgetControl* w = Parent()->Controls(i)->WidgetControl(); w && w != this && w->IsWindowed()) ++n;
        // For example, with three other windowed siblings n is 3: a TabOrder of -1 or 7 becomes 3,
        // while 1 is kept.
        if (tabOrder_ < 0 || tabOrder_ > n) tabOrder_ = n;
    }
    TWidgetControl::ParentChanged(oldParent);
}

void TWinControl::UpdateWidget() {
    TWidgetControl::UpdateWidget();
    // A control without TabStop is reached by the mouse only.
    QWidget* w = Widget();
    // With TabStop off, any focusable widget is limited to clicks. Turning TabStop on restores
    // strong focus only from click focus, so a widget made with NoFocus stays unfocusable.
    if (!tabStop_ && w->focusPolicy() != Qt::NoFocus) w->setFocusPolicy(Qt::ClickFocus);
    else if (tabStop_ && w->focusPolicy() == Qt::ClickFocus) w->setFocusPolicy(Qt::StrongFocus);
}

bool TWinControl::Focused() const {
    // Makes no widget: a control without one reports false.
    auto* self = const_cast<TWinControl*>(this);
    return self->HasWidget() && self->Widget()->hasFocus();
}

void TWinControl::SetFocus() {
    // Makes the widget first if it does not exist yet.
    if (QWidget* w = Widget()) w->setFocus();
}

JA_DEFINE_CLASS(TGraphicControl, TWidgetControl, [](TClassBuilder<TGraphicControl>& b) {
    // Registered again with a default of true, matching the constructor's SetParentColor(true).
    b.Boolean("ParentColor", &TGraphicControl::ParentColor, &TGraphicControl::SetParentColor, true);
})

TGraphicControl::TGraphicControl(TComponent* owner) : TWidgetControl(owner) { SetParentColor(true); }

JA_DEFINE_CLASS(TCustomControl, TWinControl, nullptr)
