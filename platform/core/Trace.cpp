#include "platform/core/Trace.h"

#include <cstdio>

namespace {
TraceSink& currentSink() {
    static TraceSink sink;
    return sink;
}
}  // namespace

void Trace(const QString& text) {
    const QString line = text + QStringLiteral("\r\n");
    if (auto& sink = currentSink()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

TraceSink SetTraceSink(TraceSink sink) {
    TraceSink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}
