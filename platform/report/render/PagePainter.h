#pragma once
// Paints prepared pages onto any QPainter (screen, printer, PDF). The
// painter's transform gives the scale: one unit is one pixel at 96 per
// inch on the page.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include "platform/report/prepared/Prepared.h"
#include "platform/report/prepared/PreparedStyle.h"

class QPainter;

// The fill and the frame sides of an object's rectangle.
void PaintFillAndFrame(QPainter& painter, const QRect& rect, const TfrPreparedStyle& style);

// Paints one page; texts containing `highlight` (ignoring case) get a
// marker behind them.
void PaintPreparedPage(QPainter& painter, const TfrPreparedReport& report, int pageIndex,
                       const QString& highlight = QString());
// Paints a prepared chart into the rectangle (Qt Charts).
void PaintChart(QPainter& painter, const QRectF& rect, const TfrChartData& chart);
