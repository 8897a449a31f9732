#pragma once
// A real X server with a window manager for the desktop tests: Xvfb and
// openbox started by the test itself (scripts/setup installs them), the
// programs it runs against them (xprop, xdotool), and a main that skips the
// suites, saying why, where the session cannot start.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/ui/Application.h"

namespace desktop {

inline pid_t spawn(const QStringList& argv) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    // Quiet children, in a process group of their own.
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    for (int fd = 3; fd < 256; ++fd) close(fd);
    std::vector<QByteArray> bytes;
    for (const QString& a : argv) bytes.push_back(a.toLocal8Bit());
    std::vector<char*> args;
    for (QByteArray& b : bytes) args.push_back(b.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

inline void stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return QString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

struct XSession {
    pid_t xvfb = -1, wm = -1;
    QString display;
    QString why;  // why the tests skip; empty when the session is up

    XSession() {
        for (const char* tool : {"Xvfb", "openbox", "xprop", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                why = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(tool));
                return;
            }
        // A display of our own: the first free one from a number of this
        // process's, clear of the displays developers use by hand.
        for (int n = 200 + int(getpid() % 500), tries = 0; tries < 20 && display.isEmpty(); ++n, ++tries) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                continue;
            const QString candidate = QStringLiteral(":%1").arg(n);
            xvfb = spawn({"Xvfb", candidate, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"});
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 15000 && waitpid(xvfb, nullptr, WNOHANG) == 0 &&
                   !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
                usleep(50000);
            if (waitpid(xvfb, nullptr, WNOHANG) != 0 || !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                stop(xvfb);
                xvfb = -1;
                continue;
            }
            display = candidate;
        }
        if (display.isEmpty()) {
            why = QStringLiteral("Xvfb did not start");
            return;
        }
        qputenv("DISPLAY", display.toLocal8Bit());
        wm = spawn({"openbox", "--sm-disable"});
        QElapsedTimer t;
        t.start();
        while (!run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains(QLatin1String("window id"))) {
            if (t.elapsed() > 30000) {
                why = QStringLiteral("openbox did not start on %1").arg(display);
                return;
            }
            usleep(100000);
        }
    }
    ~XSession() {
        stop(wm);
        stop(xvfb);
    }
};

// The session of the running test program.
inline XSession*& session() {
    static XSession* s = nullptr;
    return s;
}

// Turns the event loop for a while: what the X server and the window
// manager do arrives meanwhile.
inline void pause(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        usleep(10000);
    }
}

// Saved as NAME.png into $JA_DESKTOP_SHOTS when that is set.
inline void screenshot(const QString& name) {
    const QByteArray dir = qgetenv("JA_DESKTOP_SHOTS");
    if (dir.isEmpty()) return;
    if (QScreen* s = QGuiApplication::primaryScreen()) s->grabWindow(0).save(QDir(QString::fromLocal8Bit(dir)).filePath(name + ".png"));
}

// A real click through the X server at the middle of a widget. The pointer
// goes there without --sync, which waits for a motion that never comes when
// the pointer is there already.
inline void clickAt(QWidget* w) {
    const QPoint at = w->mapToGlobal(w->rect().center());
    run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click", "1"});
}

// The test program's main: the session first, then the suites on it (or,
// without one, on the offscreen platform, where they skip).
inline int RunDesktopTests(int argc, char** argv, const char* name) {
    ::testing::InitGoogleTest(&argc, argv);
    XSession x;
    session() = &x;
    if (x.why.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        fprintf(stderr, "%s: skipped, %s\n", name, qPrintable(x.why));
    }
    int rc = 0;
    {
        TApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    session() = nullptr;
    return rc;
}

}  // namespace desktop
