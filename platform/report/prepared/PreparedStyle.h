#pragma once
// A prepared style in Qt's terms: its font and colours, and the height a text
// takes in it. The builder sizes stretching objects with these and the
// painter draws with them, so both measure a text alike.
#include <QColor>
#include <QFont>
#include <QString>

#include "platform/report/prepared/Prepared.h"

QFont PreparedFont(const TfrPreparedStyle& style);
// A stored colour (0x00BBGGRR, system colours by index); clNone is
// transparent.
QColor ReportColor(TColor color);

// Height of a text laid out at a width with the style's font and wrapping
// (words, or anywhere inside a word too long for the line), as the painter
// draws it; padding not included.
double TextHeight(const QFont& font, double width, const QString& text, bool wordWrap);
// Pixels between a text object's frame and its text, on each side.
constexpr int kTextPadding = 2;
