#pragma once
// A real X server with a window manager for the desktop tests: Xvfb on a
// display of the run's own with openbox on it, started before the tests and
// stopped after them. Where they cannot start, the tests skip saying why.
#include <QString>
#include <QStringList>
#include <sys/types.h>

namespace xtest {
struct XSession {
    pid_t xvfb = -1, wm = -1;
    QString display;
    QString why;  // why the tests skip; empty when the session is up

    XSession();
    ~XSession();
};
// The session of the run (set by RunUnderX).
extern XSession* session;

// A program's standard output; empty when it fails or takes over 10 s.
QString run(const QString& program, const QStringList& args);
// Lets the window manager and the application work for ms milliseconds.
void pause(int ms);
// The whole screen into $JA_DESKTOP_SHOTS/name.png, when that is set.
void screenshot(const QString& name);
}  // namespace xtest

// The test main: the tests on the X session, or offscreen (they skip) when
// it cannot start.
int RunUnderX(int argc, char** argv, const char* testName);
