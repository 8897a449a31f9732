#pragma once
// The class library's form and scroll box. A TForm is a windowed control
// whose widget is a top-level dialog window; Show() shows it, ShowModal()
// runs it until ModalResult is set (or the window is closed) and answers it.
//
// Subclassing (TUForm and the like): derive from TForm, give the defaults of
// your form in the constructor (Caption, SetClientSize, Color, Font,
// FormStyle, Position, OnClose/OnDestroy method names and handlers); the
// stream then overrides them. Stored event properties carry only method
// names; the C++ handlers are the std::function members (CloseHandler...).
#include "platform/ui/Controls.h"

class QDialog;
class TFormWindow;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
                 poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormBorderStyle { fbsNone, fbsSingle, fbsSizeable, fbsDialog, fbsToolWindow, fbsSizeToolWin };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
enum TCloseAction { caNone, caHide, caFree, caMinimize };

using TCloseEvent = std::function<void(TComponent* sender, TCloseAction& action)>;
using TCloseQueryEvent = std::function<void(TComponent* sender, bool& canClose)>;

class TForm : public TWinControl {
    JA_CLASS(TForm)
public:
    bool AcceptsControls() const override { return true; }
    explicit TForm(TComponent* owner = nullptr);
    ~TForm() override;

    // Client area (the widget's size); Width/Height include the frame.
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientWidth(int w);
    void SetClientHeight(int h);
    void SetClientSize(int w, int h) { SetClientWidth(w), SetClientHeight(h); }

    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool on) { autoScroll_ = on; }
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    unsigned BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(unsigned icons) { borderIcons_ = icons & 0xF; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state) { windowState_ = state; }
    bool KeyPreview = false;
    bool OldCreateOrder = false;
    bool Scaled = true;
    int PixelsPerInch = 96;
    int TextHeight = 13;

    // Stored handler names (method names of the root).
    QString OnClose, OnDestroy, OnCreate, OnShow, OnHide, OnCloseQuery, OnResize,
        OnActivate, OnKeyDown, OnPaint;
    TCloseEvent CloseHandler;
    TCloseQueryEvent CloseQueryHandler;
    TNotifyEvent DestroyHandler;
    TNotifyEvent ShowHandler;

    // The form's windows: Show, ShowModal (the modal result), Close (asks
    // CloseQueryHandler and CloseHandler; caFree deletes the form later),
    // Hide. A modal run ends when ModalResult becomes non-zero.
    void Show();
    int ShowModal();
    void Close();
    void Hide();
    void Release();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);
    bool Modal() const { return modal_; }
    void SetVisible(bool visible) override;

    QDialog* Window();

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void WidgetResized(int width, int height) override;
    void BoundsChanged() override;
    QRect ClientRectForAlign() override;

private:
    friend class TFormWindow;
    // Answers whether the window may close now.
    bool closeRequested();
    int frameWidth() const;
    void placeWindow();
    int frameHeight() const;

    bool autoScroll_ = true;
    TFormStyle formStyle_ = fsNormal;
    TPosition position_ = poDesigned;
    TFormBorderStyle borderStyle_ = fbsSizeable;
    unsigned borderIcons_ = (1u << biSystemMenu) | (1u << biMinimize) | (1u << biMaximize);
    TWindowState windowState_ = wsNormal;
    TModalResult modalResult_ = mrNone;
    bool modal_ = false;
    bool closing_ = false;
    bool releasePending_ = false;
};

// A scrolling container: children beyond its client area scroll.
class TScrollBox : public TWinControl {
    JA_CLASS(TScrollBox)
public:
    bool AcceptsControls() const override { return true; }
    explicit TScrollBox(TComponent* owner = nullptr);
    bool AutoScroll = true;
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle s) { borderStyle_ = s; Changed(); }

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    QWidget* ClientWidget() override;
    void UpdateWidget() override;
    void ChildBoundsChanged() override;

private:
    TBorderStyle borderStyle_ = bsSingle;
    QPointer<QWidget> content_;
};
