/*
 * Maps the class library's form onto a QDialog window whose Qt size is the client area, with a
 * fixed frame added per border style to give Width and Height. A form stores its outer size when
 * AutoScroll is on and its client size otherwise. Every close goes through closeRequested
 * (OnCloseQuery, then the OnClose action). In a ShowModal run, TFormWindow::done records the modal
 * result and ends exec only when the handlers agree. Release defers deletion to the event loop, or
 * to the end of a modal run. TScrollBox places its children in a content widget of a QScrollArea,
 * sized to cover them.
 */
#include "platform/ui/Forms.h"

#include "platform/ui/Guard.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TextWidths.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>

// The window of a TForm: closing asks the form first.
class TFormWindow : public QDialog {
public:
    TFormWindow(TForm* form, QWidget* parent) : QDialog(parent), form_(form) {
        // The form's size is its designer's, and stored: never widened for the title.
        KeepDesignedWidth(this);
    }
    // Also run by Qt itself (accept, reject): the form's close handlers may
    // write, so they are guarded here too.
    void done(int r) override {
        RunGuarded([&] {
            // While Hide is hiding the window, any call here passes straight to QDialog::done
            // without asking the form.
            if (form_->closing_) return QDialog::done(r);
            // A non-modal form only hides here; the modal result and the close handlers play no
            // part.
            if (!form_->modal_) { hide(); return; }
            // Rejected (Esc, the close box) keeps a result already set and otherwise becomes
            // mrCancel. Any other code becomes the result: SetModalResult(mrOk) arrives here as
            // done(mrOk).
            if (r == QDialog::Rejected && form_->modalResult_ == mrNone) form_->modalResult_ = mrCancel;
            else if (r != QDialog::Rejected) form_->modalResult_ = r;
            // A refusal resets the result to mrNone and the run goes on. exec ends only through
            // the QDialog::done below.
            if (!form_->closeRequested()) {
                form_->modalResult_ = mrNone;
                return;
            }
            QDialog::done(form_->modalResult_);
        });
    }

protected:
    // Esc clicks the form's Cancel button and Enter its Default button, as
    // the class library's forms do; without one the key does nothing.
    void keyPressEvent(QKeyEvent* e) override {
        RunGuarded([&] {
            const bool esc = e->key() == Qt::Key_Escape;
            // Enter counts only without modifiers; Esc counts with any.
            const bool enter = (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier;
            if (esc || enter) {
                if (TButton* b = findButton(form_, esc)) {
                    b->Click();
                    e->accept();
                    return;
                }
                // Esc is accepted even without a Cancel button, so it does nothing further.
                if (esc) { e->accept(); return; }
            }
            // QWidget's handler skips QDialog's own Esc and default-button handling, so only the
            // form's buttons answer these keys.
            QWidget::keyPressEvent(e);
        });
    }
    // Depth-first in child order: the first visible, enabled button with the Cancel (or Default)
    // flag wins, even inside a panel. The children of skipped controls are still searched.
    static TButton* findButton(TControl* parent, bool cancel) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            if (auto* b = dynamic_cast<TButton*>(c); b && b->Visible() && b->Enabled() &&
                                                    (cancel ? b->Cancel() : b->Default()))
                return b;
            if (TButton* found = findButton(c, cancel)) return found;
        }
        return nullptr;
    }
    void closeEvent(QCloseEvent* e) override {
        RunGuarded([&] {
            // The event is always ignored, so Qt never closes the window itself. A modal form goes
            // through done(Rejected), and any other form through TForm::Close.
            e->ignore();
            if (form_->modal_) done(QDialog::Rejected);
            else form_->Close();
        });
    }

private:
    TForm* form_;
};

namespace {
// Exactly one size pair is written: Width/Height for an AutoScroll form, ClientWidth/ClientHeight
// otherwise.
bool formSizeStored(const TPersistent* o) { return static_cast<const TForm*>(o)->AutoScroll(); }
bool clientSizeStored(const TPersistent* o) { return !formSizeStored(o); }
}  // namespace

JA_DEFINE_CLASS(TForm, TWinControl, [](TClassBuilder<TForm>& b) {
    using C = TForm;
    // The class library stores the outer size of a scrolling form and the
    // client size of any other.
    b.Integer("Width", &C::Width, &C::SetWidth).IsStored = formSizeStored;
    b.Integer("Height", &C::Height, &C::SetHeight).IsStored = formSizeStored;
    b.Boolean("AutoScroll", &C::AutoScroll, &C::SetAutoScroll, true);
    b.Set("BorderIcons", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}, &C::BorderIcons,
          &C::SetBorderIcons, (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize));
    b.Enumeration("BorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
                  &C::BorderStyle, &C::SetBorderStyle, fbsSizeable);
    b.String("Caption", &C::Caption, &C::SetCaption);
    b.Integer("ClientHeight", &C::ClientHeight, &C::SetClientHeight).IsStored = clientSizeStored;
    b.Integer("ClientWidth", &C::ClientWidth, &C::SetClientWidth).IsStored = clientSizeStored;
    b.IdentInteger("Color", ColorIdents(), &C::Color, &C::SetColor, clBtnFace);
    b.Enumeration("FormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}, &C::FormStyle,
                  &C::SetFormStyle, fsNormal);
    b.Boolean("KeyPreview", &C::KeyPreview, &C::KeyPreview, false);
    // A window has no parent to take a font from: its font is always stored.
    b.Boolean("ParentFont", &C::ParentFont, &C::SetParentFont, false);
    b.Boolean("OldCreateOrder", &C::OldCreateOrder, &C::OldCreateOrder, std::nullopt);
    b.Enumeration("Position",
                  {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                   "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"},
                  &C::Position, &C::SetPosition, poDesigned);
    b.Boolean("Scaled", &C::Scaled, &C::Scaled, true);
    b.Boolean("Visible", &C::Visible, &C::SetVisible, false);
    b.Enumeration("WindowState", {"wsNormal", "wsMinimized", "wsMaximized"}, &C::WindowState,
                  &C::SetWindowState, wsNormal);
    b.Event("OnActivate", &C::OnActivate, &C::OnActivate);
    b.Event("OnClose", &C::OnClose, &C::OnClose);
    b.Event("OnCloseQuery", &C::OnCloseQuery, &C::OnCloseQuery);
    b.Event("OnCreate", &C::OnCreate, &C::OnCreate);
    b.Event("OnDestroy", &C::OnDestroy, &C::OnDestroy);
    b.Event("OnHide", &C::OnHide, &C::OnHide);
    b.Event("OnKeyDown", &C::OnKeyDown, &C::OnKeyDown);
    b.Event("OnPaint", &C::OnPaint, &C::OnPaint);
    b.Event("OnResize", &C::OnResize, &C::OnResize);
    b.Event("OnShow", &C::OnShow, &C::OnShow);
    // Written after the published properties, always, as the library does.
    b.Defined("PixelsPerInch", [](const C& f) { return std::optional(TStreamValue::Integer(f.PixelsPerInch)); },
              [](C& f, const TStreamValue& v) { if (v.isInteger()) f.PixelsPerInch = int(v.integer); });
    b.Defined("TextHeight", [](const C& f) { return std::optional(TStreamValue::Integer(f.TextHeight)); },
              [](C& f, const TStreamValue& v) { if (v.isInteger()) f.TextHeight = int(v.integer); });
})

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    // These match the published defaults. A sizeable border adds 8 by 27 to the 320 by 240 client
    // area, giving 328 by 267.
    SetParentFont(false);
    SetVisible(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320 + frameWidth(), 240 + frameHeight());
}

TForm::~TForm() {
    if (DestroyHandler) {
        // Moved out and cleared first, so the handler cannot run a second time from within its own
        // call.
        auto h = std::move(DestroyHandler);
        DestroyHandler = nullptr;
        h(this);
    }
}

int TForm::frameWidth() const {
    // Total horizontal frame, both sides together, used to convert between outer and client width.
    switch (borderStyle_) {
    case fbsNone: return 0;
    case fbsSizeable: case fbsSizeToolWin: return 8;
    default: return 6;
    }
}

int TForm::frameHeight() const {
    // Vertical frame including the title bar, which is shorter on tool windows.
    switch (borderStyle_) {
    case fbsNone: return 0;
    case fbsSizeable: return 27;
    case fbsToolWindow: case fbsSizeToolWin: return 22;
    default: return 25;
    }
}

// Clamped at 0, so an outer size smaller than the frame gives an empty client area rather than a
// negative one.
int TForm::ClientWidth() const { return qMax(0, Width() - frameWidth()); }
int TForm::ClientHeight() const { return qMax(0, Height() - frameHeight()); }
void TForm::SetClientWidth(int w) { SetWidth(w + frameWidth()); }
void TForm::SetClientHeight(int h) { SetHeight(h + frameHeight()); }

void TForm::SetBorderStyle(TFormBorderStyle style) {
    // The client area stays; the frame around it changes.
    const int cw = ClientWidth(), ch = ClientHeight();
    borderStyle_ = style;
    // While loading, the stored sizes are applied as read. Otherwise, for example, a sizeable 328
    // by 267 form changed to fbsDialog becomes 326 by 265.
    if (!(ComponentState() & csLoading)) SetBounds(Left(), Top(), cw + frameWidth(), ch + frameHeight());
    Changed();
}

void TForm::SetFormStyle(TFormStyle style) {
    formStyle_ = style;
    Changed();
}

QDialog* TForm::Window() { return static_cast<QDialog*>(Widget()); }

QWidget* TForm::CreateWidget(QWidget* parent) {
    (void)parent;  // a form is always a window of its own
    auto* w = new TFormWindow(this, nullptr);
    w->setAutoFillBackground(true);
    w->setSizeGripEnabled(false);
    return w;
}

void TForm::UpdateWidget() {
    TWinControl::UpdateWidget();
    QDialog* w = static_cast<QDialog*>(Widget());
    w->setWindowTitle(Caption());
    // The flags are rebuilt from scratch on each update. A borderless form has no title hint, and
    // minimize and maximize buttons apply only to single and sizeable borders.
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint;
    if (borderStyle_ == fbsNone) flags = Qt::Window | Qt::FramelessWindowHint;
    if (borderIcons_ & (1u << biSystemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (borderStyle_ == fbsSizeable || borderStyle_ == fbsSingle) {
        if (borderIcons_ & (1u << biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
        if (borderIcons_ & (1u << biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
    }
    if (formStyle_ == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
    // Run modally, a form is a dialog to the window system, which only then
    // hands it the owner that keeps it above stay-on-top windows.
    if (modal_) flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog;
    // setWindowFlags hides a shown widget in Qt, so it is called only on a change, and the window
    // is shown again afterwards.
    if (w->windowFlags() != flags) {
        const bool shown = w->isVisible();
        w->setWindowFlags(flags);
        if (shown) w->show();
    }
    w->resize(ClientWidth(), ClientHeight());
    // Left and Top place the window only for poDesigned and poDefaultSizeOnly; the centring
    // positions are handled by placeWindow.
    if (position_ == poDesigned || position_ == poDefaultSizeOnly) w->move(Left(), Top());
}

void TForm::WidgetResized(int width, int height) {
    // The given size is the Qt window's, that is, the client area; the frame is added back so
    // Width and Height stay outer sizes.
    SetBounds(Left(), Top(), width + frameWidth(), height + frameHeight());
}

void TForm::BoundsChanged() {
    TWinControl::BoundsChanged();
    if (HasWidget()) {
        QWidget* w = Widget();
        // Checked first, so a size that already matches, as after WidgetResized, is not set again.
        if (w->size() != QSize(ClientWidth(), ClientHeight())) w->resize(ClientWidth(), ClientHeight());
        if (position_ == poDesigned && w->pos() != QPoint(Left(), Top())) w->move(Left(), Top());
    }
}

QRect TForm::ClientRectForAlign() { return QRect(0, 0, ClientWidth(), ClientHeight()); }

void TForm::SetVisible(bool visible) {
    TWinControl::SetVisible(visible);
    // While loading or destroying, only the flag changes, so a streamed Visible of true opens no
    // window.
    if (ComponentState() & (csLoading | csDestroying)) return;
    if (!HasWidget()) {
        // Show creates the widget through Window(); hiding a form that has no widget needs nothing
        // more.
        if (visible) Show();
        return;
    }
    if (visible && !Widget()->isVisible()) Show();
    else if (!visible && Widget()->isVisible()) Widget()->hide();
}

void TForm::placeWindow() {
    // All four centring positions centre on the primary screen's available area, using the client
    // size; no owner or main form is consulted.
    if (position_ == poScreenCenter || position_ == poDesktopCenter || position_ == poMainFormCenter ||
        position_ == poOwnerFormCenter) {
        if (QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect g = s->availableGeometry();
            Window()->move(g.center() - QPoint(ClientWidth() / 2, ClientHeight() / 2));
        }
    }
}

void TForm::Show() {
    QDialog* w = Window();
    // This uses the base setter, because TForm::SetVisible would call Show again.
    if (Visible() != true) TWinControl::SetVisible(true);
    if (!w->isVisible()) {
        placeWindow();
        w->show();
        // ShowHandler runs only when the window goes from hidden to shown; raise runs every time.
        if (ShowHandler) ShowHandler(this);
    }
    w->raise();
}

int TForm::ShowModal() {
    QDialog* w = Window();
    modalResult_ = mrNone;
    // modal_ is set before UpdateWidget, so the flags turn into Qt::Dialog for the run. exec
    // blocks until TFormWindow::done calls QDialog::done.
    modal_ = true;
    TWinControl::SetVisible(true);
    if (ShowHandler) ShowHandler(this);
    UpdateWidget();  // a dialog while it runs
    placeWindow();
    w->setModal(true);
    w->exec();
    modal_ = false;
    // Without modal_, the normal window flags return.
    UpdateWidget();
    TWinControl::SetVisible(false);
    const TModalResult result = modalResult_;
    // A release asked for during the run happens once the run is over.
    if (releasePending_) {
        releasePending_ = false;
        // modal_ is false again, so this queues the delete.
        Release();
    }
    return result;
}

void TForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    // Ending a run goes through TFormWindow::done, where the close handlers can still refuse; a
    // non-modal form only stores the value.
    if (modal_ && result != mrNone && HasWidget()) Window()->done(result);
}

bool TForm::closeRequested() {
    bool canClose = true;
    if (CloseQueryHandler) CloseQueryHandler(this, canClose);
    if (!canClose) return false;
    // OnClose starts from caHide and may change it.
    TCloseAction action = caHide;
    if (CloseHandler) CloseHandler(this, action);
    switch (action) {
    case caNone: return false;
    // caFree queues deletion, or defers it to the end of a modal run, and still closes the form.
    case caFree: Release(); return true;
    // caMinimize minimizes the window instead of closing it.
    case caMinimize: if (HasWidget()) Window()->showMinimized(); return false;
    default: return true;
    }
}

void TForm::Close() {
    if (modal_) {
        // A modal form closes by ending its run, so the handlers are asked in TFormWindow::done
        // rather than here.
        SetModalResult(mrCancel);
        return;
    }
    if (!closeRequested()) return;
    Hide();
}

void TForm::Hide() {
    TWinControl::SetVisible(false);
    if (HasWidget()) {
        // closing_ is raised only around this hide.
        closing_ = true;
        Window()->hide();
        closing_ = false;
    }
}

void TForm::Release() {
    if (modal_) {
        releasePending_ = true;
        return;
    }
    // Deleted once control returns to the event loop; when the form is freed
    // before that (its owner frees it after a modal run), the pending delete
    // goes with its window, so the form is never freed twice.
    QTimer::singleShot(0, Window(), Guarded([this] { delete this; }));
}

// --- TScrollBox ----------------------------------------------------------------------------

JA_DEFINE_CLASS(TScrollBox, TWinControl, [](TClassBuilder<TScrollBox>& b) {
    b.Boolean("AutoScroll", &TScrollBox::AutoScroll, &TScrollBox::AutoScroll, true);
    b.Enumeration("BorderStyle", BorderStyleIdents(), &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle, bsSingle);
    b.IdentInteger("Color", ColorIdents(), &TScrollBox::Color, &TScrollBox::SetColor, clBtnFace);
    b.Boolean("ParentColor", &TScrollBox::ParentColor, &TScrollBox::SetParentColor, true);
})

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
    SetColor(clBtnFace);
    SetParentColor(true);
    SetBounds(0, 0, 185, 41);
}

QWidget* TScrollBox::CreateWidget(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    // content_ has no parent until setWidget moves it into the area, which owns it from then on.
    content_ = new QWidget;
    content_->setAutoFillBackground(true);
    area->setWidget(content_);
    // The content fills the viewport and grows past it only to reach a
    // child, so a scroll bar appears only where something lies outside.
    area->setWidgetResizable(true);
    return area;
}

void TScrollBox::ChildBoundsChanged() {
    // Any child move or resize recomputes the content's minimum size.
    if (HasWidget()) UpdateWidget();
}

QWidget* TScrollBox::ClientWidget() {
    // Widget() makes the area, and with it content_, on first use; children are placed in
    // content_.
    Widget();
    return content_;
}

void TScrollBox::UpdateWidget() {
    TWinControl::UpdateWidget();
    auto* area = static_cast<QScrollArea*>(Widget());
    area->setFrameShape(BorderStyle() == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    // The content covers every child, so the area scrolls to reach them.
    int w = 0, h = 0;
    // For example, a child at Left 150 with Width 100 gives a minimum width of 250, so a 185-wide
    // box shows a horizontal bar. Parts lying left of or above zero are not reached.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        w = qMax(w, c->Left() + c->Width());
        h = qMax(h, c->Top() + c->Height());
    }
    if (content_) {
        content_->setMinimumSize(w, h);
        // The content takes the area's palette, so its filled background shows the box's colour.
        content_->setPalette(area->palette());
    }
}
