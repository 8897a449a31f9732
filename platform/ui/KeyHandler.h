#pragma once
// The key handlers of the grid controls (OnKeyDown, OnKeyUp) may swallow a
// key by setting it to 0, as the class library's handlers do.
#include <QKeyEvent>

// Offers the key to the handler, when there is one. A key the handler set to
// 0 is taken here and false comes back; true: the control handles the key.
template <class Sender, class Handler>
bool PassKeyToHandler(Sender* sender, const Handler& handler, QKeyEvent* event) {
    int key = event->key();
    if (handler) handler(sender, key, event->modifiers());
    if (key != 0) return true;
    event->accept();
    return false;
}
