#pragma once
// Paints prepared pages onto any QPainter (screen, printer, PDF). The
// painter's transform gives the scale: one unit is one pixel at 96 per
// inch on the page.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "platform/report/prepared/Prepared.h"

class QPainter;

QFont PreparedFont(const TfrPreparedStyle& style);
// A stored colour (0x00BBGGRR, system colours by index); clNone is
// transparent.
QColor ReportColor(TColor color);

// The fill and the frame sides of an object's rectangle.
void PaintFillAndFrame(QPainter& painter, const QRect& rect, const TfrPreparedStyle& style);

// Height of a text laid out at a width with the style's font and wrapping
// (words, or anywhere inside a word too long for the line), as the painter
// draws it; padding not included.
double TextHeight(const QFont& font, double width, const QString& text, bool wordWrap);
// Pixels between a text object's frame and its text, on each side.
constexpr int kTextPadding = 2;

// Paints one page; texts containing `highlight` (ignoring case) get a
// marker behind them.
void PaintPreparedPage(QPainter& painter, const TfrPreparedReport& report, int pageIndex,
                       const QString& highlight = QString());
// Paints a prepared chart into the rectangle (Qt Charts).
void PaintChart(QPainter& painter, const QRectF& rect, const TfrChartData& chart);
