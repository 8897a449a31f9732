#pragma once
// The class library's standard controls of stored forms: buttons, labels,
// panels, group boxes, bevels, images, and the tree node class.
//
// Subclassing a button (TOKButton and the like): derive, set Caption, Kind,
// bounds and anchors in the constructor, and assign OnClick. A click runs
// OnClick first and then hands the button's ModalResult to its form, so a
// handler that fails leaves the window open.
#include "platform/ui/Controls.h"
#include "platform/ui/Pictures.h"

class TForm;

// The form that holds a control (walking up the parents), or null.
TForm* GetParentForm(TControl* control);

class TButton : public TWinControl {
    JA_CLASS(TButton)
public:
    explicit TButton(TComponent* owner = nullptr);
    bool CaptionFromName() const override { return true; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool on);
    bool Default() const { return default_; }
    void SetDefault(bool on);
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    QString OnClickName;
    TNotifyEvent OnClick;
    // What a mouse click does: OnClick, then the form's modal result.
    virtual void Click();

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;

protected:
    // Which of Default/Cancel a stream being read has set (a kind read
    // later must not override them).
    bool defaultRead_ = false, cancelRead_ = false;
    bool cancel_ = false, default_ = false;

private:
    TModalResult modalResult_ = mrNone;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };

class TBitBtn : public TButton {
    JA_CLASS(TBitBtn)
public:
    explicit TBitBtn(TComponent* owner = nullptr);
    TBitBtnKind Kind() const { return kind_; }
    // A kind sets the button's Default, Cancel, ModalResult and caption.
    void SetKind(TBitBtnKind kind);
    TBitmap* Glyph() { return &glyph_; }
    const TBitmap* Glyph() const { return &glyph_; }
    TButtonLayout Layout = blGlyphLeft;
    int Margin = -1;
    int NumGlyphs = 1;
    int Spacing = 4;
    TButtonStyle Style = bsAutoDetect;
    void Click() override;
    static QString KindCaption(TBitBtnKind kind);

protected:
    void UpdateWidget() override;

private:
    TBitBtnKind kind_ = bkCustom;
    TBitmap glyph_;
};

class TSpeedButton : public TGraphicControl {
    JA_CLASS(TSpeedButton)
public:
    explicit TSpeedButton(TComponent* owner = nullptr);
    bool AllowAllUp = false;
    int GroupIndex = 0;
    bool Down() const { return down_; }
    void SetDown(bool on) { down_ = on; Changed(); }
    bool Flat() const { return flat_; }
    void SetFlat(bool on) { flat_ = on; Changed(); }
    TBitmap* Glyph() { return &glyph_; }
    const TBitmap* Glyph() const { return &glyph_; }
    TButtonLayout Layout = blGlyphLeft;
    int Margin = -1;
    int NumGlyphs = 1;
    int Spacing = 4;
    bool Transparent = true;
    QString OnClickName;
    TNotifyEvent OnClick;
    virtual void Click();

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;

private:
    bool down_ = false, flat_ = false;
    TBitmap glyph_;
};

class TLabel : public TGraphicControl {
    JA_CLASS(TLabel)
public:
    explicit TLabel(TComponent* owner = nullptr);
    bool CaptionFromName() const override { return true; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; Changed(); }
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool on) { autoSize_ = on; Changed(); }
    TComponent* FocusControl() const { return focusControl_; }
    void SetFocusControl(TComponent* c);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l) { layout_ = l; Changed(); }
    bool ShowAccelChar = true;
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on) { transparent_ = on; Changed(); }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool on) { wordWrap_ = on; Changed(); }
    // The text shown (TDBText shows its field's).
    virtual QString DisplayText() const { return Caption(); }

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    TComponent* focusControl_ = nullptr;
    TTextLayout layout_ = tlTop;
    bool transparent_ = false;
    bool wordWrap_ = false;
};

class TPanel : public TCustomControl {
    JA_CLASS(TPanel)
public:
    bool AcceptsControls() const override { return true; }
    explicit TPanel(TComponent* owner = nullptr);
    bool CaptionFromName() const override { return true; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; Changed(); }
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b) { bevelInner_ = b; Changed(); }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b) { bevelOuter_ = b; Changed(); }
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s) { borderStyle_ = s; Changed(); }
    bool FullRepaint = true;
    bool Locked = false;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    QRect ClientRectForAlign() override;

private:
    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone, bevelOuter_ = bvRaised;
    int bevelWidth_ = 1, borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
};

class TGroupBox : public TCustomControl {
    JA_CLASS(TGroupBox)
public:
    bool AcceptsControls() const override { return true; }
    explicit TGroupBox(TComponent* owner = nullptr);
    bool CaptionFromName() const override { return true; }

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    QRect ClientRectForAlign() override;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
    JA_CLASS(TBevel)
public:
    explicit TBevel(TComponent* owner = nullptr);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape s) { shape_ = s; Changed(); }
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle s) { style_ = s; Changed(); }

protected:
    QWidget* CreateWidget(QWidget* parent) override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};

class TImage : public TGraphicControl {
    JA_CLASS(TImage)
public:
    explicit TImage(TComponent* owner = nullptr);
    TPicture* Picture() { return &picture_; }
    const TPicture* Picture() const { return &picture_; }
    bool AutoSize = false;
    bool Center() const { return center_; }
    void SetCenter(bool on) { center_ = on; Changed(); }
    bool IncrementalDisplay = false;
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on) { stretch_ = on; Changed(); }
    bool Transparent = false;
    QString OnClickName;
    TNotifyEvent OnClick;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;

private:
    TPicture picture_;
    bool center_ = false, stretch_ = false;
};

// A node of a tree view; registered because stored forms name it, never
// created by a component stream (it is no component).
class TTreeNode : public TPersistent {
    JA_CLASS(TTreeNode)
public:
    TTreeNode() = default;
    QString Text;
    int ImageIndex = -1;
    int SelectedIndex = -1;
    int StateIndex = -1;
};

// Whether a value's text has a word in a word list: shared by the
// enumeration property setters, which refuse out-of-range ordinals.
template <class E>
E ClampEnum(qint64 v, E last, E fallback) {
    return (v < 0 || v > qint64(last)) ? fallback : E(v);
}
