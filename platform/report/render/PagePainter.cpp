#include "platform/report/render/PagePainter.h"

#include <QImage>
#include <QPainter>

#include "platform/report/model/ReportModel.h"

#include <QTextLayout>

namespace {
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

QPen linePen(TColor color, int width) {
    QPen pen(ReportColor(color));
    pen.setWidthF(std::max(1, width));
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

}  // namespace

void PaintFillAndFrame(QPainter& p, const QRect& r, const TfrPreparedStyle& s) {
    if (s.FillColor != clNone) p.fillRect(r, ReportColor(s.FillColor));
    if (!s.Frame) return;
    p.setPen(linePen(s.FrameColor, s.FrameWidth));
    const QRectF f(r);
    if (s.Frame & 1) p.drawLine(f.topLeft(), f.bottomLeft() + QPointF(0, 1));
    if (s.Frame & 2) p.drawLine(f.topLeft(), f.topRight() + QPointF(1, 0));
    if (s.Frame & 4) p.drawLine(f.topRight() + QPointF(1, 0), f.bottomRight() + QPointF(1, 1));
    if (s.Frame & 8) p.drawLine(f.bottomLeft() + QPointF(0, 1), f.bottomRight() + QPointF(1, 1));
}

QColor ReportColor(TColor color) {
    if (color == clNone) return Qt::transparent;
    if (unsigned(color) & 0x80000000u) {
        switch (unsigned(color) & 0xFF) {
        case 5: case 14: case 24: return Qt::white;            // window, highlight text, info
        case 15: case 4: case 22: return QColor(0xF0, 0xF0, 0xF0);  // button face, menu
        case 16: case 17: return QColor(0xA0, 0xA0, 0xA0);        // shadows, grey text
        case 13: return QColor(0x33, 0x99, 0xFF);
        default: return Qt::black;
        }
    }
    const unsigned c = unsigned(color);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

double TextHeight(const QFont& font, double width, const QString& text, bool wordWrap) {
    QString t = text;
    t.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(t, font);
    QTextOption o;
    o.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(o);
    layout.beginLayout();
    double h = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1.0, width));
        h += line.height();
    }
    layout.endLayout();
    return h;
}

QFont PreparedFont(const TfrPreparedStyle& s) {
    QFont f(s.FontName);
    f.setPixelSize(std::max(1, s.FontHeight < 0 ? -s.FontHeight : s.FontHeight * 96 / 72));
    f.setBold(s.FontStyle & 1);
    f.setItalic(s.FontStyle & 2);
    f.setUnderline(s.FontStyle & 4);
    f.setStrikeOut(s.FontStyle & 8);
    return f;
}

void PaintPreparedPage(QPainter& p, const TfrPreparedReport& report, int pageIndex, const QString& highlight) {
    if (pageIndex < 0 || pageIndex >= report.PageCount()) return;
    const TfrPreparedPage& page = report.Pages[size_t(pageIndex)];
    p.save();
    p.fillRect(QRect(0, 0, page.Width, page.Height), Qt::white);
    int lastStyle = -1;
    for (const TfrPreparedObject& o : page.Objects) {
        const TfrPreparedStyle& s = report.Style(o.Style);
        switch (o.Kind) {
        case TfrObjectKind::Text: {
            PaintFillAndFrame(p, o.Rect, s);
            if (o.Text.isEmpty()) break;
            if (!highlight.isEmpty() && o.Text.contains(highlight, Qt::CaseInsensitive))
                p.fillRect(o.Rect, QColor(255, 235, 59, 160));
            if (o.Style != lastStyle) {
                p.setFont(PreparedFont(s));
                lastStyle = o.Style;
            }
            p.setPen(ReportColor(s.FontColor));
            p.drawText(QRectF(o.Rect).adjusted(kTextPadding, kTextPadding, -kTextPadding, -kTextPadding), o.Text,
                       textOption(s));
            break;
        }
        case TfrObjectKind::Line:
            p.setPen(linePen(s.LineColor, s.LineWidth));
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
            p.setBrush(Qt::NoBrush);
            break;
        case TfrObjectKind::Picture: {
            PaintFillAndFrame(p, o.Rect, s);
            QImage img;
            if (!o.Data.isEmpty() && img.loadFromData(o.Data)) {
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
            lastStyle = -1;
            break;
        }
    }
    p.restore();
}
