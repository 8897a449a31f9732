#pragma once
// The journal controls stored forms are built from, next to the platform
// vocabulary: the record window's buttons, the picture button, the records
// grid, the equipment editor and column, and the date and time editors and
// columns. Each sets its handlers in its constructor, so a control read from
// a stream behaves as one the designer made.
#include <QString>

// Levels from+1 .. to+1 (1-based) of a path or full description (levels
// each followed by a grave accent, runs of accents counted as one) joined by
// blanks; a path shorter than to+1 levels leaves one trailing blank. A path
// of blanks only comes back unchanged.
QString FormatEQPath(const QString& path, int fromLevel, int toLevel);
// The date and the time piece of a date-time text (its first and second
// blank-separated pieces).
QString DateColumnText(const QString& text);
QString TimeColumnText(const QString& text);
