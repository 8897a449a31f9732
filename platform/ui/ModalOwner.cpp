#include "platform/ui/ModalOwner.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace {
// The owner this watch gave a window, as a property of the window.
constexpr const char* kGivenOwner = "ja_givenModalOwner";

bool isStayOnTop(const QWidget* w) {
    return w && w->isWindow() && (w->windowFlags() & Qt::WindowStaysOnTopHint) &&
           w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup;
}

bool isModal(const QWidget* w) { return w && w->isWindow() && w->windowModality() != Qt::NonModal; }

// Stay-on-top and modal windows, the one shown or activated last first: a
// window manager raises a window it maps or activates to the top of its layer.
QList<QPointer<QWidget>>& recent() {
    static QList<QPointer<QWidget>> list;
    return list;
}

void touch(QWidget* w) {
    QList<QPointer<QWidget>>& list = recent();
    list.removeIf([w](const QPointer<QWidget>& p) { return p.isNull() || p == w; });
    list.prepend(w);
}

// True when `w` is `window` or a window that `window` owns (a child window).
bool ownedBy(const QWidget* w, const QWidget* window) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == window) return true;
    return false;
}

bool shown(const QWidget* w, const QWidget* except) {
    return w->isVisible() && !w->isMinimized() && !(except && ownedBy(w, except));
}

bool usable(const QWidget* w, const QWidget* except) { return isStayOnTop(w) && shown(w, except); }
bool canOwn(const QWidget* w, const QWidget* except) { return (isStayOnTop(w) || isModal(w)) && shown(w, except); }

class Watch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t != QEvent::Show && t != QEvent::WindowActivate) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow()) return false;
        // The show event comes before the window is mapped, so the owner is
        // there when the window manager first sees it.
        if (t == QEvent::Show && isModal(w)) TakeModalOwner(w);
        if (isStayOnTop(w) || isModal(w)) touch(w);
        return false;
    }
};
}  // namespace

QWidget* TopmostStayOnTopWindow(const QWidget* except) {
    for (const QPointer<QWidget>& p : recent())
        if (p && usable(p, except)) return p;
    // Windows shown before anyone followed them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (usable(w, except)) return w;
    return nullptr;
}

QWidget* ModalOwnerFor(const QWidget* window) {
    for (const QPointer<QWidget>& p : recent())
        if (p && canOwn(p, window)) return p;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (canOwn(w, window)) return w;
    return nullptr;
}

void TakeModalOwner(QWidget* window) {
    if (!window || !window->isWindow()) return;
    QWidget* owner = ModalOwnerFor(window);
    window->winId();  // the native window, to hang the owner on
    QWindow* handle = window->windowHandle();
    if (!handle) return;
    if (!owner) {
        // A window shown again (a dialog made once) does not keep the owner
        // it was given last time: it goes back to the one Qt gives it.
        const QVariant given = window->property(kGivenOwner);
        if (given.isValid() && handle->transientParent() == given.value<QPointer<QWindow>>().data()) {
            QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
            handle->setTransientParent(parent ? parent->windowHandle() : nullptr);
        }
        window->setProperty(kGivenOwner, QVariant());
        return;
    }
    owner->winId();
    QWindow* ownerHandle = owner->windowHandle();
    if (!ownerHandle || handle == ownerHandle) return;
    // Never an owner that the window owns itself, which would be a loop.
    for (QWindow* p = ownerHandle; p; p = p->transientParent())
        if (p == handle) return;
    if (handle->transientParent() != ownerHandle) handle->setTransientParent(ownerHandle);
    window->setProperty(kGivenOwner, QVariant::fromValue(QPointer<QWindow>(ownerHandle)));
}

void InstallModalOwnerWatch(QApplication* app) {
    if (!app) return;
    static QPointer<Watch> watch;
    if (watch) return;
    watch = new Watch(app);
    app->installEventFilter(watch);
}
