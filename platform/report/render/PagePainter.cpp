/*
 * Paints one prepared page object by object in page pixels, under whatever transform the caller
 * set. Objects that fail to reach the visible rectangle are skipped. Text objects reuse laid-out
 * texts from the given cache, or from a cache made for this call. The font is set on the painter
 * only when the style changes between text objects.
 */
#include "platform/report/render/PagePainter.h"

#include <QImage>
#include <QPainter>

#include "platform/report/model/ReportModel.h"
#include "platform/report/render/TextLayouts.h"

namespace {
// Maps the stored alignment codes to Qt flags; a code outside the cases falls back to left and
// top.
QTextOption textOption(const TfrPreparedStyle& s) {
    int f = 0;
    switch (s.Alignment) {
    case 1: f |= Qt::AlignRight; break;
    case 2: f |= Qt::AlignHCenter; break;
    case 3: f |= Qt::AlignJustify; break;
    default: f |= Qt::AlignLeft;
    }
    switch (s.VAlignment) {
    case 1: f |= Qt::AlignVCenter; break;
    case 2: f |= Qt::AlignBottom; break;
    default: f |= Qt::AlignTop;
    }
    QTextOption o{Qt::Alignment(f)};
    o.setWrapMode(s.WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return o;
}

// Whether anything of the object, its frame or line included, falls in
// `visible`.
bool reaches(const TfrPreparedObject& o, const TfrPreparedStyle& s, const QRectF& visible) {
    if (visible.isNull()) return true;
    const qreal pen = std::max(std::max(s.FrameWidth, s.LineWidth), 1) + 1;
    // normalized() lets a line with a negative width or height, drawn up or left, still be tested.
    return QRectF(o.Rect.normalized()).adjusted(-pen, -pen, pen, pen).intersects(visible);
}

QPen linePen(TColor color, int width) {
    QPen pen(ReportColor(color));
    pen.setWidthF(std::max(1, width));
    // Flat caps stop a line at its end points, so neighbouring frame sides do not overshoot.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

}  // namespace

void PaintFillAndFrame(QPainter& p, const QRect& r, const TfrPreparedStyle& s) {
    if (s.FillColor != clNone) p.fillRect(r, ReportColor(s.FillColor));
    if (!s.Frame) return;
    p.setPen(linePen(s.FrameColor, s.FrameWidth));
    const QRectF f(r);
    // Frame bits: 1 left, 2 top, 4 right, 8 bottom. QRect's right() and bottom() are one short of
    // left+width and top+height, so the +1 puts those sides on the outer edge: at x 10 and width
    // 20, right() is 29 and the line runs at 30.
    if (s.Frame & 1) p.drawLine(f.topLeft(), f.bottomLeft() + QPointF(0, 1));
    if (s.Frame & 2) p.drawLine(f.topLeft(), f.topRight() + QPointF(1, 0));
    if (s.Frame & 4) p.drawLine(f.topRight() + QPointF(1, 0), f.bottomRight() + QPointF(1, 1));
    if (s.Frame & 8) p.drawLine(f.bottomLeft() + QPointF(0, 1), f.bottomRight() + QPointF(1, 1));
}

void PaintPreparedPage(QPainter& p, const TfrPreparedReport& report, int pageIndex, const TfrPagePaint& how) {
    // An index outside the pages paints nothing.
    if (pageIndex < 0 || pageIndex >= report.PageCount()) return;
    const TfrPreparedPage& page = report.Pages[size_t(pageIndex)];
    TfrTextLayouts once;
    TfrTextLayouts& layouts = how.Layouts ? *how.Layouts : once;
    p.save();
    const QRectF whole(0, 0, page.Width, page.Height);
    // The white page is filled only over the visible part.
    p.fillRect(how.Visible.isNull() ? whole : whole.intersected(how.Visible), Qt::white);
    int lastStyle = -1;
    QFont font;
    for (const TfrPreparedObject& o : page.Objects) {
        const TfrPreparedStyle& s = report.Style(o.Style);
        if (!reaches(o, s, how.Visible)) continue;
        switch (o.Kind) {
        case TfrObjectKind::Text: {
            PaintFillAndFrame(p, o.Rect, s);
            if (o.Text.isEmpty()) break;
            // The marker covers the whole object rectangle, over the fill and frame and under the
            // text.
            if (!how.Highlight.isEmpty() && layouts.Holds(o, how.Highlight))
                p.fillRect(o.Rect, QColor(255, 235, 59, 160));
            if (o.Style != lastStyle) {
                font = PreparedFont(s);
                p.setFont(font);
                lastStyle = o.Style;
            }
            p.setPen(ReportColor(s.FontColor));
            // The text box is inset by the padding on every side: a 100×20 rectangle gives 96×16,
            // starting 2 pixels in.
            const QRectF box = QRectF(o.Rect).adjusted(kTextPadding, kTextPadding, -kTextPadding, -kTextPadding);
            PaintShownText(p, layouts.Get(o, box.size(), font, textOption(s), p.device()), box.topLeft(), box.size());
            break;
        }
        case TfrObjectKind::Line:
            p.setPen(linePen(s.LineColor, s.LineWidth));
            // The end point is the top-left corner plus the signed size, so a negative width or
            // height draws up or left.
            p.drawLine(o.Rect.topLeft(), o.Rect.topLeft() + QPoint(o.Rect.width(), o.Rect.height()));
            break;
        case TfrObjectKind::Rectangle:
        case TfrObjectKind::RoundRectangle:
        case TfrObjectKind::Ellipse:
            p.setPen(linePen(s.LineColor, s.LineWidth));
            p.setBrush(s.FillColor == clNone ? QBrush(Qt::NoBrush) : QBrush(ReportColor(s.FillColor)));
            if (o.Kind == TfrObjectKind::Ellipse) p.drawEllipse(o.Rect);
            else if (o.Kind == TfrObjectKind::RoundRectangle) p.drawRoundedRect(o.Rect, 8, 8);
            else p.drawRect(o.Rect);
            // Cleared so later outlines are not filled with this shape's brush.
            p.setBrush(Qt::NoBrush);
            break;
        case TfrObjectKind::Picture: {
            PaintFillAndFrame(p, o.Rect, s);
            QImage img;
            if (!o.Data.isEmpty() && img.loadFromData(o.Data)) {
                // Scaled to fit and kept in proportion: a 200×100 image in a 100×100 rectangle
                // becomes 100×50, centred with 25 pixels above and below. Empty or unreadable data
                // leaves only the fill and the frame.
                QSizeF size = img.size().scaled(o.Rect.size(), Qt::KeepAspectRatio);
                QRectF target(QPointF(), size);
                target.moveCenter(QRectF(o.Rect).center());
                p.drawImage(target, img);
            }
            break;
        }
        case TfrObjectKind::Chart:
            PaintFillAndFrame(p, o.Rect, s);
            try {
                PaintChart(p, o.Rect, TfrChartData::Load(o.Data));
            } catch (const EReportError&) {
                // A damaged chart in a loaded file shows as its frame only.
            }
            // Forces the next text to set its font again, rather than rely on the painter's state
            // after the chart.
            lastStyle = -1;
            break;
        }
    }
    p.restore();
}
