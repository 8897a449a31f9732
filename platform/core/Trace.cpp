/*
 * Sends trace lines to an installed sink. When no sink is installed, lines go to stderr, and only
 * if JA_TRACE turns tracing on.
 */
#include "platform/core/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
TraceSink& currentSink() {
    static TraceSink sink;
    return sink;
}
}  // namespace

bool TracingOn() {
    // Read once per process; changing the variable later has no effect.
    static const bool on = [] {
        const char* v = std::getenv("JA_TRACE");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

void Trace(const QString& text) {
    const QString line = text + QStringLiteral("\r\n");
    // An installed sink receives every line, whatever JA_TRACE says.
    if (auto& sink = currentSink()) {
        sink(line);
        return;
    }
    if (!TracingOn()) return;
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

TraceSink SetTraceSink(TraceSink sink) {
    TraceSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}
