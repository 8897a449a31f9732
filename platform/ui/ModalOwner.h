#pragma once
// Modal windows over stay-on-top windows. Under a window manager a dialog
// opened while a stay-on-top window is up (a designed or tested stored form,
// the inspector) opens beneath it and blocks every window unseen. A modal
// window therefore takes the topmost visible stay-on-top window as its owner
// (transient parent): window managers stack a transient above its owner, in
// the owner's layer, and give it the input. The X platform passes the owner
// on only for windows of the dialog kind; a form run modally is one.
class QApplication;
class QWidget;

// The visible stay-on-top top-level window shown or activated last, other
// than `except` and the windows it owns; null when none is up.
QWidget* TopmostStayOnTopWindow(const QWidget* except = nullptr);

// Gives a top-level window that is about to be shown the topmost stay-on-top
// window as its owner; leaves it alone when no such window is up.
void TakeStayOnTopOwner(QWidget* window);

// From now on every modal window takes its owner as it is shown, and the
// stay-on-top windows are followed as they are shown and activated.
void InstallModalOwnerWatch(QApplication* app);
