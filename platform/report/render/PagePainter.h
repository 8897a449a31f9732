#pragma once
// Paints prepared pages onto any QPainter (screen, printer, PDF). The
// painter's transform gives the scale: one unit is one pixel at 96 per
// inch on the page.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QRectF>
#include <QString>

#include "platform/report/prepared/Prepared.h"
#include "platform/report/prepared/PreparedStyle.h"

class QPainter;

// The fill and the frame sides of an object's rectangle.
void PaintFillAndFrame(QPainter& painter, const QRect& rect, const TfrPreparedStyle& style);

class TfrTextLayouts;

// How a page is painted: the texts holding Highlight (ignoring case) get a
// marker behind them; only objects reaching into Visible (page pixels; null:
// the whole page) are painted; Layouts keeps the laid-out texts between
// paints (none: laid out for this paint only).
struct TfrPagePaint {
    QString Highlight;
    QRectF Visible;
    TfrTextLayouts* Layouts = nullptr;
};

void PaintPreparedPage(QPainter& painter, const TfrPreparedReport& report, int pageIndex, const TfrPagePaint& how);
inline void PaintPreparedPage(QPainter& painter, const TfrPreparedReport& report, int pageIndex,
                              const QString& highlight = QString()) {
    PaintPreparedPage(painter, report, pageIndex, TfrPagePaint{highlight, QRectF(), nullptr});
}
// Paints a prepared chart into the rectangle (Qt Charts).
void PaintChart(QPainter& painter, const QRectF& rect, const TfrChartData& chart);
