/*
 * Shows messages through one process-wide handler: MessageBoxes::Show creates the Qt-backed
 * handler on first use and passes it a MessageRequest, and SetHandler swaps in another, such as a
 * scripted one. The Qt handler builds a modal QMessageBox owned by the window that ownerWindow
 * picks, sets its button texts in Russian, and maps the clicked standard button back to a
 * modal-result number. The convenience calls fix the caption, icon and buttons, and some of them
 * reduce the answer to a bool.
 */
#include "platform/ui/MessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "platform/ui/ModalOwner.h"

namespace {
// The window a box belongs to, so it opens centred on it and above it: a
// stay-on-top window that is up (the box would open beneath it), the modal
// dialog or active window, else the main window rather than the screen's middle.
QWidget* ownerWindow() {
    if (QWidget* w = TopmostStayOnTopWindow()) {
        // A modal dialog shown over that window owns the box instead.
        QWidget* modal = QApplication::activeModalWidget();
        // When there is no modal widget, or the modal widget is the stay-on-top window itself, the
        // box belongs to the stay-on-top window.
        return modal && modal != w ? modal : w;
    }
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    // Falls back to the first visible main window; when there is none, the box has no parent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<QMainWindow*>(w)) return w;
    return nullptr;
}

class QtMessageBoxes : public MessageBoxHandler {
public:
    int Show(const MessageRequest& r) override {
        QMessageBox box(ownerWindow());
        box.setWindowTitle(r.caption);
        box.setText(r.text);
        switch (r.icon) {
            case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
            case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
            case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
            case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
            case MsgIcon::None: break;
        }
        // Each entry ties a Qt standard button to the number returned for it and to the text it
        // shows.
        struct B { QMessageBox::StandardButton qt; int result; QString text; };
        QList<B> buttons;
        switch (r.buttons) {
            case MsgButtons::Ok: buttons = {{QMessageBox::Ok, mrOk, QStringLiteral("OK")}}; break;
            case MsgButtons::OkCancel:
                buttons = {{QMessageBox::Ok, mrOk, QStringLiteral("OK")},
                           {QMessageBox::Cancel, mrCancel, QStringLiteral("Отмена")}};
                break;
            case MsgButtons::YesNo:
                buttons = {{QMessageBox::Yes, mrYes, QStringLiteral("Да")},
                           {QMessageBox::No, mrNo, QStringLiteral("Нет")}};
                break;
            case MsgButtons::YesNoCancel:
                buttons = {{QMessageBox::Yes, mrYes, QStringLiteral("Да")},
                           {QMessageBox::No, mrNo, QStringLiteral("Нет")},
                           {QMessageBox::Cancel, mrCancel, QStringLiteral("Отмена")}};
                break;
            case MsgButtons::RetryCancel:
                buttons = {{QMessageBox::Retry, mrRetry, QStringLiteral("Повтор")},
                           {QMessageBox::Cancel, mrCancel, QStringLiteral("Отмена")}};
                break;
            case MsgButtons::AbortRetryIgnore:
                buttons = {{QMessageBox::Abort, mrAbort, QStringLiteral("Прервать")},
                           {QMessageBox::Retry, mrRetry, QStringLiteral("Повтор")},
                           {QMessageBox::Ignore, mrIgnore, QStringLiteral("Пропустить")}};
                break;
        }
        QMessageBox::StandardButtons set;
        for (const B& b : buttons) set |= b.qt;
        box.setStandardButtons(set);
        // The texts are set after setStandardButtons, since button() finds only buttons already
        // added to the box.
        for (const B& b : buttons) box.button(b.qt)->setText(b.text);
        const int clicked = box.exec();
        for (const B& b : buttons)
            if (b.qt == clicked) return b.result;
        // A result matching none of the listed buttons answers mrOk for the OK-only box and
        // mrCancel for every other set.
        return r.buttons == MsgButtons::Ok ? mrOk : mrCancel;
    }
};

std::shared_ptr<MessageBoxHandler>& handler() {
    static std::shared_ptr<MessageBoxHandler> h;
    return h;
}
}  // namespace

int MessageBoxes::Show(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons) {
    // The handler is created lazily, so a null one installed through SetHandler is replaced by the
    // Qt dialogs on the next Show.
    if (!handler()) handler() = std::make_shared<QtMessageBoxes>();
    return handler()->Show({caption, text, icon, buttons});
}

void MessageBoxes::Error(const QString& text) { Show(text, kCaptionError, MsgIcon::Error, MsgButtons::Ok); }
void MessageBoxes::Warning(const QString& text) { Show(text, kCaptionWarning, MsgIcon::Warning, MsgButtons::Ok); }
void MessageBoxes::Information(const QString& text) {
    Show(text, kCaptionInfo, MsgIcon::Information, MsgButtons::Ok);
}
bool MessageBoxes::Confirm(const QString& text) {
    // Only Yes counts as consent; No or any other answer gives false.
    return Show(text, kCaptionConfirm, MsgIcon::Question, MsgButtons::YesNo) == mrYes;
}
bool MessageBoxes::AskOkCancel(const QString& text, const QString& caption) {
    return Show(text, caption, MsgIcon::Question, MsgButtons::OkCancel) == mrOk;
}

// Returns the old handler so the caller can put it back afterwards.
std::shared_ptr<MessageBoxHandler> MessageBoxes::SetHandler(std::shared_ptr<MessageBoxHandler> h) {
    auto old = handler();
    handler() = std::move(h);
    return old;
}
