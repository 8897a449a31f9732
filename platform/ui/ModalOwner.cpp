#include "platform/ui/ModalOwner.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {
bool isStayOnTop(const QWidget* w) {
    return w && w->isWindow() && (w->windowFlags() & Qt::WindowStaysOnTopHint) &&
           w->windowType() != Qt::ToolTip && w->windowType() != Qt::Popup;
}

// Stay-on-top windows, the one shown or activated last first: a window
// manager raises a window it maps or activates to the top of its layer.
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

bool usable(const QWidget* w, const QWidget* except) {
    return isStayOnTop(w) && w->isVisible() && !w->isMinimized() && !(except && ownedBy(w, except));
}

class Watch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t != QEvent::Show && t != QEvent::WindowActivate) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow()) return false;
        if (isStayOnTop(w)) touch(w);
        // The show event comes before the window is mapped, so the owner is
        // there when the window manager first sees it.
        if (t == QEvent::Show && w->windowModality() != Qt::NonModal) TakeStayOnTopOwner(w);
        return false;
    }
};
}  // namespace

QWidget* TopmostStayOnTopWindow(const QWidget* except) {
    for (const QPointer<QWidget>& p : recent())
        if (usable(p, except)) return p;
    // Windows shown before anyone followed them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (usable(w, except)) return w;
    return nullptr;
}

void TakeStayOnTopOwner(QWidget* window) {
    if (!window || !window->isWindow()) return;
    QWidget* owner = TopmostStayOnTopWindow(window);
    if (!owner) return;
    window->winId();  // the native window, to hang the owner on
    owner->winId();
    QWindow* handle = window->windowHandle();
    QWindow* ownerHandle = owner->windowHandle();
    if (!handle || !ownerHandle || handle == ownerHandle) return;
    // Never an owner that the window owns itself, which would be a loop.
    for (QWindow* p = ownerHandle; p; p = p->transientParent())
        if (p == handle) return;
    if (handle->transientParent() != ownerHandle) handle->setTransientParent(ownerHandle);
}

void InstallModalOwnerWatch(QApplication* app) {
    if (!app) return;
    static QPointer<Watch> watch;
    if (watch) return;
    watch = new Watch(app);
    app->installEventFilter(watch);
}
