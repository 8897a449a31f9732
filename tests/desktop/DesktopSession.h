#pragma once
// The typing tests' view of the shared X session (XSession.h): its helpers
// by their short names, and a real click that moves the pointer first.
#include <QPoint>
#include <QWidget>

#include "tests/desktop/XSession.h"

namespace desktop {
using xtest::pause;
using xtest::run;
using xtest::screenshot;
using xtest::XSession;

inline XSession* session() { return xtest::session; }

// A real click through the X server at the middle of a widget. The pointer
// goes there without --sync, which waits for a motion that never comes when
// the pointer is there already.
inline void clickAt(QWidget* w) {
    const QPoint at = w->mapToGlobal(w->rect().center());
    run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click", "1"});
}

inline int RunDesktopTests(int argc, char** argv, const char* name) { return RunUnderX(argc, argv, name); }
}  // namespace desktop
