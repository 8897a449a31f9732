/*
 * Converts stored colours and styles into Qt colours and fonts, and measures a text's laid-out
 * height with the same wrapping the painter uses.
 */
#include "platform/report/prepared/PreparedStyle.h"

#include <QTextLayout>

QColor ReportColor(TColor color) {
    if (color == clNone) return Qt::transparent;
    // The high bit marks a system colour whose index is in the low byte; an unlisted index falls
    // back to black.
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
    // Otherwise the low three bytes are red, green and blue from the lowest byte up.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

double TextHeight(const QFont& font, double width, const QString& text, bool wordWrap) {
    QString t = text;
    // QTextLayout does not break at '\n', so each one becomes a forced line break.
    t.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(t, font);
    QTextOption o;
    o.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(o);
    layout.beginLayout();
    double h = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A zero or negative width still lays out, one pixel wide, so the loop always ends.
        line.setLineWidth(std::max(1.0, width));
        h += line.height();
    }
    layout.endLayout();
    return h;
}

QFont PreparedFont(const TfrPreparedStyle& s) {
    QFont f(s.FontName);
    // Negative heights are pixels; positive ones are points at 96/72, so 10 gives 13 pixels. Zero
    // gives at least 1.
    f.setPixelSize(std::max(1, s.FontHeight < 0 ? -s.FontHeight : s.FontHeight * 96 / 72));
    f.setBold(s.FontStyle & 1);
    f.setItalic(s.FontStyle & 2);
    f.setUnderline(s.FontStyle & 4);
    f.setStrikeOut(s.FontStyle & 8);
    return f;
}
