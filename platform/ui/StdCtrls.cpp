/*
 * Standard controls (buttons, labels, panels, group boxes, bevels, images) and the tree node's
 * streamed properties. Each control registers its streamed properties through JA_DEFINE_CLASS,
 * builds a Qt widget in CreateWidget, and copies its properties onto that widget in UpdateWidget.
 * Panels and bevels are painted by private widgets that read their control afresh on every paint.
 * Qt clicks reach Click through Guarded; Click runs OnClick and, for a button with a modal result,
 * sets that result on the nearest form found by GetParentForm. Panels and group boxes also answer
 * the inner rectangle in which aligned children are laid out.
 */
#include "platform/ui/StdCtrls.h"

#include <QGroupBox>
#include <QLabel>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <qdrawutil.h>

#include "platform/ui/Forms.h"
#include "platform/ui/Guard.h"

// The walk starts at the control itself, so a form passed in returns itself. A null control, or
// one with no form above it, gives null.
TForm* GetParentForm(TControl* control) {
    for (TControl* c = control; c; c = c->Parent())
        if (auto* f = dynamic_cast<TForm*>(c)) return f;
    return nullptr;
}

namespace {

// taLeftJustify and any value not listed fall to the left.
Qt::Alignment qtAlignment(TAlignment a) {
    switch (a) {
    case taRightJustify: return Qt::AlignRight;
    case taCenter: return Qt::AlignHCenter;
    default: return Qt::AlignLeft;
    }
}

// Draws one bevel ring and answers the rectangle inside it.
QRect drawBevel(QPainter& p, QRect r, TBevelCut cut, int width, const QPalette& pal) {
    // bvNone or a width of 0 or less leaves the rectangle as it is. bvSpace draws nothing but
    // still takes up its width. For QRect(0,0,100,50) with width 2, the inside runs from (2,2) to
    // (97,47).
    if (cut == bvNone || width <= 0) return r;
    if (cut != bvSpace) {
        const QColor light = pal.color(QPalette::Light), dark = pal.color(QPalette::Dark);
        const QColor& tl = cut == bvRaised ? light : dark;
        const QColor& br = cut == bvRaised ? dark : light;
        // Each pass draws a ring one pixel further in. A raised cut puts light on the top and left
        // edges and dark on the bottom and right; a lowered cut swaps the two.
        for (int i = 0; i < width; ++i) {
            const QRect q = r.adjusted(i, i, -i, -i);
            p.setPen(tl);
            p.drawLine(q.topLeft(), q.topRight());
            p.drawLine(q.topLeft(), q.bottomLeft());
            p.setPen(br);
            p.drawLine(q.bottomLeft(), q.bottomRight());
            p.drawLine(q.topRight(), q.bottomRight());
        }
    }
    return r.adjusted(width, width, -width, -width);
}

class PanelWidget : public QWidget {
public:
    // The widget fills its background so the panel's colour shows beneath the bevels.
    PanelWidget(TPanel* panel, QWidget* parent) : QWidget(parent), panel_(panel) { setAutoFillBackground(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect r = rect();
        // Painting goes from the outside in: the single frame, the outer bevel, the border gap,
        // the inner bevel, then the caption centred vertically in what is left. ClientRectForAlign
        // sums the same insets.
        if (panel_->BorderStyle() == bsSingle) {
            p.setPen(palette().color(QPalette::WindowText));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
        r = drawBevel(p, r, panel_->BevelOuter(), panel_->BevelWidth(), palette());
        r.adjust(panel_->BorderWidth(), panel_->BorderWidth(), -panel_->BorderWidth(), -panel_->BorderWidth());
        r = drawBevel(p, r, panel_->BevelInner(), panel_->BevelWidth(), palette());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, int(qtAlignment(panel_->Alignment()) | Qt::AlignVCenter), panel_->Caption());
    }

private:
    TPanel* panel_;
};

class BevelWidget : public QWidget {
public:
    BevelWidget(TBevel* bevel, QWidget* parent) : QWidget(parent), bevel_(bevel) {
        // Mouse events pass through the bevel to the controls beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        // A lowered bevel draws its first line dark and its second light; a raised one does the
        // reverse.
        const QColor c1 = bevel_->Style() == bsLowered ? dark : light;
        const QColor c2 = bevel_->Style() == bsLowered ? light : dark;
        const QRect r = rect();
        auto hline = [&](int y) {
            p.setPen(c1); p.drawLine(r.left(), y, r.right(), y);
            p.setPen(c2); p.drawLine(r.left(), y + 1, r.right(), y + 1);
        };
        auto vline = [&](int x) {
            p.setPen(c1); p.drawLine(x, r.top(), x, r.bottom());
            p.setPen(c2); p.drawLine(x + 1, r.top(), x + 1, r.bottom());
        };
        // A line shape is two pixels wide. The bottom and right lines start one pixel in so both
        // pixels fit; for a height of 50, hline(48) draws rows 48 and 49. bsSpacer draws nothing.
        switch (bevel_->Shape()) {
        case bsBox:
            p.setPen(c1); p.drawLine(r.topLeft(), r.topRight()); p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(c2); p.drawLine(r.bottomLeft(), r.bottomRight()); p.drawLine(r.topRight(), r.bottomRight());
            break;
        case bsFrame:
            p.setPen(c1); p.drawRect(r.adjusted(0, 0, -2, -2));
            p.setPen(c2); p.drawRect(r.adjusted(1, 1, -1, -1));
            break;
        case bsTopLine: hline(r.top()); break;
        case bsBottomLine: hline(r.bottom() - 1); break;
        case bsLeftLine: vline(r.left()); break;
        case bsRightLine: vline(r.right() - 1); break;
        default: break;
        }
    }

private:
    TBevel* bevel_;
};

}  // namespace

// --- TButton ---------------------------------------------------------------------------------

JA_DEFINE_CLASS(TButton, TWinControl, [](TClassBuilder<TButton>& b) {
    using C = TButton;
    b.Boolean("Cancel", &C::Cancel, &C::SetCancel, false);
    b.String("Caption", &C::Caption, &C::SetCaption);
    b.Boolean("Default", &C::Default, &C::SetDefault, false);
    b.Integer("ModalResult", &C::ModalResult, &C::SetModalResult, 0);
    b.Boolean("TabStop", &C::TabStop, &C::SetTabStop, true);
    b.Event("OnClick", &C::OnClickName, &C::OnClickName);
})

TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    SetBounds(0, 0, 75, 25);
}

void TButton::SetCancel(bool on) {
    // During a load this records that the stream carried Cancel. TBitBtn::SetKind then leaves the
    // value read from the stream as it is.
    if (ComponentState() & csLoading) cancelRead_ = true;
    cancel_ = on;
    Changed();
}

void TButton::SetDefault(bool on) {
    if (ComponentState() & csLoading) defaultRead_ = true;
    default_ = on;
    Changed();
}

void TButton::Click() {
    // The handler runs first. A result of mrNone sets nothing on the form.
    if (OnClick) OnClick(this);
    if (modalResult_ != mrNone)
        if (TForm* f = GetParentForm(this)) f->SetModalResult(modalResult_);
}

QWidget* TButton::CreateWidget(QWidget* parent) {
    auto* b = new QPushButton(parent);
    // The lambda captures the control. Passing the button as the context object ends the
    // connection when the widget is destroyed.
    QObject::connect(b, &QPushButton::clicked, b, Guarded([this] { Click(); }));
    return b;
}

void TButton::UpdateWidget() {
    TWinControl::UpdateWidget();
    auto* b = static_cast<QPushButton*>(Widget());
    b->setText(Caption());
    b->setDefault(default_);
    // With autoDefault off, focusing a button does not make it the dialog's default; only the
    // Default property does that.
    b->setAutoDefault(false);
}

// --- TBitBtn -----------------------------------------------------------------------------------

JA_DEFINE_CLASS(TBitBtn, TButton, [](TClassBuilder<TBitBtn>& b) {
    using C = TBitBtn;
    auto custom = [](const TPersistent* o) { return static_cast<const C*>(o)->Kind() == bkCustom; };
    // Stored when they differ from what the kind gives (always for bkCustom
    // when set); stored before Kind, so the reader knows them first.
    b.Boolean("Cancel", &C::Cancel, &C::SetCancel, std::nullopt).IsStored = [](const TPersistent* o) {
        auto* c = static_cast<const C*>(o);
        // Cancel is stored only when it differs from what Kind implies. A bkCancel button with
        // Cancel false stores it; a bkOK button with Cancel false does not. Default and Caption
        // follow the same pattern.
        return c->Cancel() != (c->Kind() == bkCancel || c->Kind() == bkNo);
    };
    b.Boolean("Default", &C::Default, &C::SetDefault, std::nullopt).IsStored = [](const TPersistent* o) {
        auto* c = static_cast<const C*>(o);
        return c->Default() != (c->Kind() == bkOK || c->Kind() == bkYes);
    };
    b.String("Caption", &C::Caption, &C::SetCaption).IsStored = [](const TPersistent* o) {
        auto* c = static_cast<const C*>(o);
        return c->Kind() == bkCustom || c->Caption() != C::KindCaption(c->Kind());
    };
    b.Integer("ModalResult", &C::ModalResult, &C::SetModalResult, 0).IsStored = custom;
    b.Object("Glyph", TBitmap::StaticClass(), [](const C& c) { return c.Glyph(); }).IsStored = custom;
    b.Enumeration("Kind", {"bkCustom", "bkOK", "bkCancel", "bkHelp", "bkYes", "bkNo", "bkClose", "bkAbort",
                           "bkRetry", "bkIgnore", "bkAll"},
                  &C::Kind, [](C& c, qint64 v) { c.SetKind(ClampEnum(v, bkAll, bkCustom)); }, bkCustom);
    b.Enumeration("Layout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}, &C::Layout,
                  [](C& c, qint64 v) { c.Layout = ClampEnum(v, blGlyphBottom, blGlyphLeft); }, blGlyphLeft);
    b.Integer("Margin", &C::Margin, -1);
    b.Integer("NumGlyphs", &C::NumGlyphs, 1);
    b.Integer("Spacing", &C::Spacing, 4);
    b.Enumeration("Style", {"bsAutoDetect", "bsWin31", "bsNew"}, &C::Style,
                  [](C& c, qint64 v) { c.Style = ClampEnum(v, bsNew, bsAutoDetect); }, bsAutoDetect);
})

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {
    // A glyph change marks the button changed.
    glyph_.OnChange = [this] { Changed(); };
}

QString TBitBtn::KindCaption(TBitBtnKind kind) {
    // The table is indexed by kind in the same order as the Kind names streamed below; bkCustom
    // has no caption.
    static const char* const captions[] = {"", "OK", "Cancel", "&Help", "&Yes", "&No", "&Close",
                                           "Abort", "&Retry", "&Ignore", "&All"};
    return QString::fromLatin1(captions[kind]);
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    // Setting the same kind again resets nothing, and bkCustom keeps the current Default, Cancel,
    // caption and result.
    if (kind == kind_) return;
    kind_ = kind;
    if (kind == bkCustom) return;
    static const TModalResult results[] = {mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo,
                                           mrNone, mrAbort, mrRetry, mrIgnore, mrAll};
    // A stream stores Default and Cancel where they differ from the kind's.
    const bool loading = ComponentState() & csLoading;
    // Take a stream with Default = False followed by Kind = bkOK. SetDefault raised defaultRead_,
    // so the false survives. Outside a load, the kind always resets both values.
    if (!loading || !defaultRead_) default_ = kind == bkOK || kind == bkYes;
    if (!loading || !cancelRead_) cancel_ = kind == bkCancel || kind == bkNo;
    // While a stream is read, a stored caption wins over the kind's.
    if (!(ComponentState() & csLoading) || Caption().isEmpty()) SetCaption(KindCaption(kind));
    // The table is indexed by kind; Help and Close give mrNone.
    SetModalResult(results[kind]);
}

void TBitBtn::Click() {
    // A Close button closes its form (after the handler), as the library's does.
    if (kind_ == bkClose) {
        // A Close button runs its handler and then closes its form; it sets no modal result.
        if (OnClick) OnClick(this);
        if (TForm* f = GetParentForm(this)) f->Close();
        return;
    }
    TButton::Click();
}

void TBitBtn::UpdateWidget() {
    TButton::UpdateWidget();
    auto* b = static_cast<QPushButton*>(Widget());
    const QImage img = glyph_.ToImage();
    if (img.isNull()) {
        b->setIcon(QIcon());
        return;
    }
    // The glyph strip holds NumGlyphs images side by side; the first is "up".
    const int n = qMax(1, NumGlyphs);
    b->setIcon(QIcon(QPixmap::fromImage(img.copy(0, 0, img.width() / n, img.height()))));
}

// --- TSpeedButton ---------------------------------------------------------------------------

JA_DEFINE_CLASS(TSpeedButton, TGraphicControl, [](TClassBuilder<TSpeedButton>& b) {
    using C = TSpeedButton;
    b.Boolean("AllowAllUp", &C::AllowAllUp, &C::AllowAllUp, false);
    b.Integer("GroupIndex", &C::GroupIndex, 0);
    b.Boolean("Down", &C::Down, &C::SetDown, false);
    b.String("Caption", &C::Caption, &C::SetCaption);
    b.Boolean("Flat", &C::Flat, &C::SetFlat, false);
    b.Object("Glyph", TBitmap::StaticClass(), [](const C& c) { return c.Glyph(); });
    b.Enumeration("Layout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"}, &C::Layout,
                  [](C& c, qint64 v) { c.Layout = ClampEnum(v, blGlyphBottom, blGlyphLeft); }, blGlyphLeft);
    b.Integer("Margin", &C::Margin, -1);
    b.Integer("NumGlyphs", &C::NumGlyphs, 1);
    b.Integer("Spacing", &C::Spacing, 4);
    b.Boolean("Transparent", &C::Transparent, &C::Transparent, true);
    b.Event("OnClick", &C::OnClickName, &C::OnClickName);
})

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 23, 22);
    glyph_.OnChange = [this] { Changed(); };
}

void TSpeedButton::Click() {
    if (OnClick) OnClick(this);
}

QWidget* TSpeedButton::CreateWidget(QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QObject::connect(b, &QToolButton::clicked, b, Guarded([this] { Click(); }));
    return b;
}

void TSpeedButton::UpdateWidget() {
    TGraphicControl::UpdateWidget();
    auto* b = static_cast<QToolButton*>(Widget());
    b->setText(Caption());
    b->setAutoRaise(flat_);
    // The button can only be checked when it has a group. Down is shown as the checked state.
    b->setCheckable(GroupIndex != 0);
    b->setChecked(down_);
    const QImage img = glyph_.ToImage();
    const int n = qMax(1, NumGlyphs);
    // The glyph is cut from the strip the same way as for TBitBtn.
    b->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img.copy(0, 0, img.width() / n, img.height()))));
}

// --- TLabel ---------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TLabel, TGraphicControl, [](TClassBuilder<TLabel>& b) {
    using C = TLabel;
    b.Enumeration("Alignment", AlignmentIdents(), &C::Alignment,
                  [](C& c, qint64 v) { c.SetAlignment(ClampEnum(v, taCenter, taLeftJustify)); }, taLeftJustify);
    b.Boolean("AutoSize", &C::AutoSize, &C::SetAutoSize, true);
    b.String("Caption", &C::Caption, &C::SetCaption);
    b.Component("FocusControl", &C::FocusControl, &C::SetFocusControl);
    b.Enumeration("Layout", {"tlTop", "tlCenter", "tlBottom"}, &C::Layout,
                  [](C& c, qint64 v) { c.SetLayout(ClampEnum(v, tlBottom, tlTop)); }, tlTop);
    b.Boolean("ShowAccelChar", &C::ShowAccelChar, &C::ShowAccelChar, true);
    b.Boolean("Transparent", &C::Transparent, &C::SetTransparent, false);
    b.Boolean("WordWrap", &C::WordWrap, &C::SetWordWrap, false);
})

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 13); }

void TLabel::SetFocusControl(TComponent* c) {
    // The free notification moves from the old control to the new one, so Notification can clear
    // the pointer when the target is destroyed.
    if (focusControl_) RemoveFreeNotification(focusControl_);
    focusControl_ = c;
    if (c) FreeNotification(c);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
    TGraphicControl::Notification(component, operation);
}

QWidget* TLabel::CreateWidget(QWidget* parent) { return new QLabel(parent); }

void TLabel::UpdateWidget() {
    TGraphicControl::UpdateWidget();
    auto* l = static_cast<QLabel*>(Widget());
    QString text = DisplayText();
    // A doubled "&&" is kept as a literal "&" through a \x01 placeholder, and a single "&" is
    // dropped. For example, "&Save && Exit" becomes "Save & Exit".
    if (ShowAccelChar) text.replace(QLatin1String("&&"), QLatin1String("\x01")).remove(u'&').replace(u'\x01', u'&');
    l->setText(text);
    // Plain text keeps a caption that contains markup from being rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(wordWrap_);
    Qt::Alignment v = layout_ == tlCenter ? Qt::AlignVCenter : layout_ == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    l->setAlignment(qtAlignment(alignment_) | v);
    l->setAutoFillBackground(!transparent_);
    // The shown size follows the text; the stored bounds stay as they are,
    // so a form's stream does not depend on the fonts of the machine.
    if (autoSize_ && !wordWrap_) l->resize(l->sizeHint().expandedTo(QSize(Width(), Height())));
    // A wrapping label keeps its width but, as the class library's does,
    // widens to its longest word, which is never cut; its height follows.
    if (autoSize_ && wordWrap_) {
        // Take a stored width of 50, a longest word 70 pixels wide and a margin of 0: the width
        // becomes 72. The height becomes heightForWidth(72), or the stored height when that is
        // larger.
        const QFontMetrics fm(l->font());
        int widest = 0;
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            widest = qMax(widest, fm.horizontalAdvance(word));
        const int w = qMax(Width(), widest + 2 * l->margin() + 2);
        l->resize(w, qMax(Height(), l->heightForWidth(w)));
    }
}

// --- TPanel -----------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TPanel, TCustomControl, [](TClassBuilder<TPanel>& b) {
    using C = TPanel;
    b.Enumeration("Alignment", AlignmentIdents(), &C::Alignment,
                  [](C& c, qint64 v) { c.SetAlignment(ClampEnum(v, taCenter, taLeftJustify)); }, taCenter);
    b.Enumeration("BevelInner", BevelCutIdents(), &C::BevelInner,
                  [](C& c, qint64 v) { c.SetBevelInner(ClampEnum(v, bvSpace, bvNone)); }, bvNone);
    b.Enumeration("BevelOuter", BevelCutIdents(), &C::BevelOuter,
                  [](C& c, qint64 v) { c.SetBevelOuter(ClampEnum(v, bvSpace, bvNone)); }, bvRaised);
    b.Integer("BevelWidth", &C::BevelWidth, &C::SetBevelWidth, 1);
    b.Integer("BorderWidth", &C::BorderWidth, &C::SetBorderWidth, 0);
    b.Enumeration("BorderStyle", BorderStyleIdents(), &C::BorderStyle,
                  [](C& c, qint64 v) { c.SetBorderStyle(ClampEnum(v, bsSingle, bsNone)); }, bsNone);
    b.String("Caption", &C::Caption, &C::SetCaption);
    b.IdentInteger("Color", ColorIdents(), &C::Color, &C::SetColor, clBtnFace);
    b.Boolean("FullRepaint", &C::FullRepaint, &C::FullRepaint, true);
    b.Boolean("Locked", &C::Locked, &C::Locked, false);
    b.Boolean("ParentColor", &C::ParentColor, &C::SetParentColor, true);
})

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
    SetColor(clBtnFace);
    SetParentColor(true);
    SetBounds(0, 0, 185, 41);
}

void TPanel::SetBevelWidth(int w) {
    // Both widths are clamped, the bevel to 1..1000 and the border to 0..1000. Realign lets
    // aligned children fit the new inset.
    bevelWidth_ = qBound(1, w, 1000);
    Changed();
    Realign();
}

void TPanel::SetBorderWidth(int w) {
    borderWidth_ = qBound(0, w, 1000);
    Changed();
    Realign();
}

QWidget* TPanel::CreateWidget(QWidget* parent) { return new PanelWidget(this, parent); }

QRect TPanel::ClientRectForAlign() {
    // Take a border of 2, a single frame and an outer bevel of width 1: the inset is 4. A 185 by
    // 41 panel then leaves a 177 by 33 area starting at (4,4).
    int inset = borderWidth_ + (borderStyle_ == bsSingle ? 1 : 0);
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    return QRect(0, 0, Width(), Height()).adjusted(inset, inset, -inset, -inset);
}

// --- TGroupBox ------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TGroupBox, TCustomControl, [](TClassBuilder<TGroupBox>& b) {
    using C = TGroupBox;
    b.String("Caption", &C::Caption, &C::SetCaption);
    b.IdentInteger("Color", ColorIdents(), &C::Color, &C::SetColor, clBtnFace);
    b.Boolean("ParentColor", &C::ParentColor, &C::SetParentColor, true);
})

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
    SetColor(clBtnFace);
    SetParentColor(true);
    SetBounds(0, 0, 185, 105);
}

QWidget* TGroupBox::CreateWidget(QWidget* parent) { return new QGroupBox(parent); }

void TGroupBox::UpdateWidget() {
    TCustomControl::UpdateWidget();
    static_cast<QGroupBox*>(Widget())->setTitle(Caption());
}

// The inset is fixed at 2 on the sides and bottom and 15 at the top for the caption, whatever the
// font.
QRect TGroupBox::ClientRectForAlign() { return QRect(0, 0, Width(), Height()).adjusted(2, 15, -2, -2); }

// --- TBevel -------------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TBevel, TGraphicControl, [](TClassBuilder<TBevel>& b) {
    using C = TBevel;
    b.Enumeration("Shape", {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"},
                  &C::Shape, [](C& c, qint64 v) { c.SetShape(ClampEnum(v, bsSpacer, bsBox)); }, bsBox);
    b.Enumeration("Style", {"bsLowered", "bsRaised"}, &C::Style,
                  [](C& c, qint64 v) { c.SetStyle(ClampEnum(v, bsRaised, bsLowered)); }, bsLowered);
})

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

QWidget* TBevel::CreateWidget(QWidget* parent) { return new BevelWidget(this, parent); }

// --- TImage ---------------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TImage, TGraphicControl, [](TClassBuilder<TImage>& b) {
    using C = TImage;
    b.Boolean("AutoSize", &C::AutoSize, &C::AutoSize, false);
    b.Boolean("Center", &C::Center, &C::SetCenter, false);
    b.Boolean("IncrementalDisplay", &C::IncrementalDisplay, &C::IncrementalDisplay, false);
    b.Object("Picture", TPicture::StaticClass(), [](const C& c) { return c.Picture(); });
    b.Boolean("Stretch", &C::Stretch, &C::SetStretch, false);
    b.Boolean("Transparent", &C::Transparent, &C::Transparent, false);
    b.Event("OnClick", &C::OnClickName, &C::OnClickName);
})

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
    SetBounds(0, 0, 105, 105);
    // A picture change marks the image changed, so the widget is updated.
    picture_.OnChange = [this] { Changed(); };
}

QWidget* TImage::CreateWidget(QWidget* parent) { return new QLabel(parent); }

void TImage::UpdateWidget() {
    TGraphicControl::UpdateWidget();
    auto* l = static_cast<QLabel*>(Widget());
    l->setAutoFillBackground(false);
    const QImage img = picture_.ToImage();
    // Stretch scales the pixmap to the label; otherwise it sits centred or at the top left.
    // ToImage is used here, so a picture that cannot be decoded, such as a metafile, shows
    // nothing.
    l->setScaledContents(stretch_);
    l->setAlignment(center_ ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    l->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

// --- TTreeNode --------------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TTreeNode, TPersistent, [](TClassBuilder<TTreeNode>& b) {
    // A tree node streams its text and three image indexes, each with a default of -1.
    b.String("Text", &TTreeNode::Text);
    b.Integer("ImageIndex", &TTreeNode::ImageIndex, -1);
    b.Integer("SelectedIndex", &TTreeNode::SelectedIndex, -1);
    b.Integer("StateIndex", &TTreeNode::StateIndex, -1);
})
