#pragma once
// Mouse input to a designer's page surface, as the window system delivers it.
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void surfaceMouse(QWidget* surface, QEvent::Type type, QPoint pos,
                         Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, pos, surface->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, mods);
    QApplication::sendEvent(surface, &e);
}

// Pressed at from, moved half way and on to to, released there.
inline void surfaceDrag(QWidget* surface, QPoint from, QPoint to) {
    surfaceMouse(surface, QEvent::MouseButtonPress, from);
    surfaceMouse(surface, QEvent::MouseMove, (from + to) / 2);
    surfaceMouse(surface, QEvent::MouseMove, to);
    surfaceMouse(surface, QEvent::MouseButtonRelease, to);
}
