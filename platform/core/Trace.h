#pragma once
// Trace lines in place of the system debug output: each line goes to the
// sink with "\r\n" appended. The default sink writes to stderr; tests
// replace it to read what was traced.
#include <QString>
#include <functional>

using TraceSink = std::function<void(const QString& line)>;

void Trace(const QString& text);
// Returns the previous sink; an empty function restores the default.
TraceSink SetTraceSink(TraceSink sink);
