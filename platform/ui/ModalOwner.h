#pragma once
// Modal windows over stay-on-top and modal windows. Under a window manager a
// dialog opened while a stay-on-top window is up (a designed or tested stored
// form, the inspector) opens beneath it and blocks every window unseen; a
// dialog whose parent is the main window, opened from a modal window (the
// report designer), brings the main window with its other windows above that
// modal window. A modal window therefore takes as its owner (transient
// parent) the stay-on-top or modal window shown or activated last: window
// managers stack a transient above its owner, in the owner's layer, and give
// it the input. The X platform passes the owner on only for windows of the
// dialog kind; a form run modally is one.
class QApplication;
class QWidget;

// The visible stay-on-top top-level window shown or activated last, other
// than `except` and the windows it owns; null when none is up.
QWidget* TopmostStayOnTopWindow(const QWidget* except = nullptr);

// The window a modal window about to be shown belongs above: of the visible
// stay-on-top and modal top-level windows other than `window` and the windows
// it owns, the one shown or activated last; null when none is up.
QWidget* ModalOwnerFor(const QWidget* window);

// Gives a top-level window that is about to be shown ModalOwnerFor as its
// owner; with none, the owner Qt gives it (its parent's window, or none).
void TakeModalOwner(QWidget* window);

// From now on every modal window takes its owner as it is shown, and the
// stay-on-top and modal windows are followed as they are shown and activated.
void InstallModalOwnerWatch(QApplication* app);
