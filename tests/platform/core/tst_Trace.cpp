// Trace lines: a sink set by a test gets every line; without one they go to
// stderr only while tracing is switched on, so a normal start stays quiet.
#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <cstdio>
#include <unistd.h>

#include "platform/core/Trace.h"

namespace {
// Everything written to stderr while f runs.
template <class F>
QByteArray capturedStderr(F f) {
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    std::fflush(stderr);
    const int saved = dup(fileno(stderr));
    dup2(file.handle(), fileno(stderr));
    f();
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    file.seek(0);
    return file.readAll();
}
}  // namespace

TEST(Trace, LinesGoToTheSinkOrOnlyWhenTracingIsOnToStderr) {
    QStringList lines;
    TraceSink old = SetTraceSink([&](const QString& l) { lines << l; });
    Trace("CreateRefList: open refs 3ms");
    SetTraceSink(old);
    EXPECT_EQ(lines, QStringList{"CreateRefList: open refs 3ms\r\n"});

    const QByteArray written = capturedStderr([] { Trace("Общее время инициализации 12ms"); });
    if (TracingOn())
        EXPECT_EQ(written, QString("Общее время инициализации 12ms\r\n").toUtf8());
    else
        EXPECT_TRUE(written.isEmpty()) << written.toStdString();
}
