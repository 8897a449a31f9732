#pragma once
// Visual controls of stored forms: TControl (platform/classes) realised as a
// Qt widget. The component tree is the model; the widget is made on first
// use (Widget(), or showing the form) and only mirrors the properties, so a
// form read from a stream and written back needs no widgets at all.
//
// Subclassing:
//  - declare JA_CLASS(TMine) and JA_DEFINE_CLASS(TMine, TBase, ...) with the
//    published properties of your own; the base's properties are inherited;
//  - override CreateWidget() to make your widget (parented by the caller),
//    and UpdateWidget() to apply your properties (call the base first);
//  - call Changed() from every setter that affects the look, so a realised
//    control follows the model;
//  - handlers are plain std::function members (OnClick...), set in your
//    constructor; the stream carries only a handler's method name.
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/classes/Control.h"
#include "platform/classes/Graphics.h"
#include "platform/ui/MessageBox.h"

class QWidget;
class QColor;
class QFont;
class QObject;
class QEvent;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = unsigned;  // bit n for TAnchorKind n
constexpr TAnchors kDefaultAnchors = (1u << akLeft) | (1u << akTop);
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum TBorderStyle { bsNone, bsSingle };
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// Modal results: mrNone..mrNo are the message box's (MessageBox.h).
using TModalResult = int;
constexpr TModalResult mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

using TNotifyEvent = std::function<void(TComponent* sender)>;

// Identifier lists shared by the property tables.
const QStringList& AlignIdents();
const QStringList& AnchorIdents();
const QStringList& AlignmentIdents();
const QStringList& BevelCutIdents();
const QStringList& BorderStyleIdents();
const QStringList& ScrollStyleIdents();
const QStringList& ModalResultIdents();   // not an enumeration: for display only
const TIdentMap& CursorIdents();

// Colours and fonts of the class library in Qt terms (system colours from
// the application palette, others as $00BBGGRR).
QColor ToQColor(TColor color);
QFont ToQFont(const TFont& font);

// Base of every visual control: position (TControl), Align, Anchors,
// Visible, Enabled, Color/ParentColor, Font/ParentFont, Hint/ShowHint,
// Cursor. Not registered: streams never name it.
class TWidgetControl : public TControl {
    JA_CLASS(TWidgetControl)
public:
    explicit TWidgetControl(TComponent* owner = nullptr);
    ~TWidgetControl() override;

    // The realised widget; made (with its parent's and its children's) on
    // first call. Null only while the component is being destroyed.
    QWidget* Widget();
    bool HasWidget() const { return !widget_.isNull(); }
    // The widget child controls are placed in (a scroll box's content).
    QWidget* ChildrenWidget() { return ClientWidget(); }
    // Windowed controls (TWinControl) take focus and children; graphic
    // controls (labels, bevels, images) do not.
    virtual bool IsWindowed() const { return false; }
    // Only containers (panels, group boxes, scroll boxes, forms) take child
    // controls in the designer, as the class library's control style says.
    bool AcceptsControls() const override { return false; }
    TWidgetControl* WidgetControl() override { return this; }

    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors anchors);
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    TColor Color() const { return color_; }
    void SetColor(TColor color);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool on);
    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }
    void SetFont(const TFont* font) { font_.Assign(font); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool on);
    QString Hint() const { return hint_; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool on);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool on) { parentShowHint_ = on; Changed(); }
    int Cursor() const { return cursor_; }
    void SetCursor(int cursor) { cursor_ = cursor; }
    // Caption (or Text): published only by the classes that have one.
    QString Caption() const { return caption_; }
    virtual void SetCaption(const QString& caption);
    // A control whose caption is its face (a label, panel, group box,
    // button) is given its name as caption when the designer inserts it, as
    // the class library does, so a new one is not an invisible blank.
    virtual bool CaptionFromName() const { return false; }

    // The colour and font in effect (the parent's when Parent* is set).
    TColor EffectiveColor() const;
    const TFont& EffectiveFont() const;

    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    void BringToFront();

    // The nearest TWidgetControl above this one.
    TWidgetControl* ParentControl() const;

    // A parent realigns its aligned and anchored children.
    void Realign();
    // Properties were written past their setters (plain fields, as the
    // designer's inspector writes them): the realised widget follows.
    virtual void PropertiesChanged() { Changed(); }

protected:
    // Makes the widget under `parent` (null for a top-level window).
    virtual QWidget* CreateWidget(QWidget* parent);
    // Applies every property to the realised widget; subclasses call the
    // base first. Runs after creation and from Changed().
    virtual void UpdateWidget();
    // A property changed: refresh the widget (when realised) and the
    // children that take colour or font from this control.
    void Changed();
    // The widget that hosts child widgets (a scroll box's viewport).
    virtual QWidget* ClientWidget() { return Widget(); }
    // The client rectangle in which children are aligned.
    virtual QRect ClientRectForAlign();
    // The realised widget resized itself (user resize of a window).
    virtual void WidgetResized(int width, int height);
    // A child control was placed, moved or resized.
    virtual void ChildBoundsChanged() {}

    void ParentChanged(TControl* oldParent) override;
    void BoundsChanged() override;
    void ControlOrderChanged() override;
    void Loaded() override;

    void applyGeometry();
    void alignChildren();

private:
    friend class TWidgetEventFilter;
    // Shown on screen: Visible, or any control while it is being designed.
    bool shownNow() const { return visible_ || (ComponentState() & csDesigning); }
    void realiseChildren();
    void parentPropsChanged();
    void takeParentProps();

    QPointer<QWidget> widget_;
    QObject* filter_ = nullptr;
    TAlign align_ = alNone;
    TAnchors anchors_ = kDefaultAnchors;
    bool visible_ = true;
    bool enabled_ = true;
    TColor color_ = clWindow;
    bool parentColor_ = false;
    TFont font_;
    bool parentFont_ = true;
    QString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    int cursor_ = 0;
    QString caption_;
    bool realising_ = false;
    bool aligning_ = false;  // placing the children
    bool placing_ = false;   // being placed by the parent
    bool destroying_ = false;
    // Parent client size at the last realignment, for anchored children.
    int lastClientW_ = -1, lastClientH_ = -1;
};

// A control with a window of its own: takes focus, has a tab order and
// holds child controls.
class TWinControl : public TWidgetControl {
    JA_CLASS(TWinControl)
public:
    explicit TWinControl(TComponent* owner = nullptr);
    bool IsWindowed() const override { return true; }

    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool on) { tabStop_ = on; Changed(); }

    bool Focused() const;
    void SetFocus();

    // Mouse and keyboard events of every windowed control.
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

protected:
    void ParentChanged(TControl* oldParent) override;
    void UpdateWidget() override;

private:
    int tabOrder_ = -1;
    bool tabStop_ = false;
};

// A control drawn on its parent: no focus, no children.
class TGraphicControl : public TWidgetControl {
    JA_CLASS(TGraphicControl)
public:
    explicit TGraphicControl(TComponent* owner = nullptr);
    bool AcceptsControls() const override { return false; }
};

// A windowed control that paints itself.
class TCustomControl : public TWinControl {
    JA_CLASS(TCustomControl)
public:
    explicit TCustomControl(TComponent* owner = nullptr) : TWinControl(owner) {}
};
