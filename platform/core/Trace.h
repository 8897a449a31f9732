#pragma once
// Trace lines in place of the system debug output: each line goes to the
// sink with "\r\n" appended. The default sink writes to stderr, and only
// while tracing is on (the environment variable JA_TRACE set to a non-empty
// value other than "0"), so a normal start stays quiet; tests replace the
// sink to read what was traced.
#include <QString>
#include <functional>

using TraceSink = std::function<void(const QString& line)>;

void Trace(const QString& text);
// Returns the previous sink; an empty function restores the default.
TraceSink SetTraceSink(TraceSink sink);
// Whether the default sink writes (read from JA_TRACE at first use).
bool TracingOn();
