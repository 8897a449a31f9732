/*
 * Keeps a designer's paste commands in step with the system clipboard. One lambda asks canPaste
 * about the current mime data, then enables or disables each action and widget that still exists.
 * It runs on every dataChanged while context lives.
 */
#include "platform/designer/DesignClipboard.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include "platform/ui/Guard.h"

void FollowClipboard(QObject* context, TCanPaste canPaste, const QList<QAction*>& actions,
                     const QList<QWidget*>& widgets) {
    // Weak: a command may go before its window does.
    QList<QPointer<QAction>> watchedActions(actions.begin(), actions.end());
    QList<QPointer<QWidget>> watchedWidgets(widgets.begin(), widgets.end());
    auto update = [canPaste = std::move(canPaste), watchedActions, watchedWidgets] {
        const bool can = canPaste(QGuiApplication::clipboard()->mimeData());
        for (const QPointer<QAction>& a : watchedActions)
            if (a) a->setEnabled(can);
        for (const QPointer<QWidget>& w : watchedWidgets)
            if (w) w->setEnabled(can);
    };
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, context, Guarded(update));
    // Sets the starting state now, without waiting for the first clipboard change.
    update();
}
