#pragma once
// The texts of prepared pages laid out for painting. A text is laid out only
// as far as its rectangle can show it (a text of a million characters in a
// one-line box costs a line), and a preview keeps what it laid out, object
// by object, so a repaint or a scroll lays out nothing again.
#include <QFont>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/report/prepared/Prepared.h"

class QPaintDevice;
class QPainter;

// What a text shows in its box: its first lines, placed in the box.
struct TfrShownText {
    std::unique_ptr<QTextLayout> Layout;
    int Lines = 0;              // the lines of Layout inside the box
    std::vector<qreal> LineX;   // each line's left edge in the box
    qreal Top = 0;              // the first line's top (vertical alignment)
    bool Clip = false;          // the text goes beyond the box
};

// Lays out `text` for a box of `box` (page pixels) as the painter's own
// text drawing would: '\n' breaks the line, '\r' shows as a blank, the
// option's alignment and wrapping. A text that goes beyond its box shows
// from its start, whatever its alignment. `laidOut` grows by the characters
// laid out.
TfrShownText LayoutShownText(const QString& text, const QSizeF& box, const QFont& font, const QTextOption& option,
                             QPaintDevice* device, qint64& laidOut);
// Paints a laid-out text with the painter's pen, the box's top left at
// `origin`.
void PaintShownText(QPainter& painter, const TfrShownText& shown, const QPointF& origin, const QSizeF& box);

// The laid-out texts of one report, kept by object for as long as the report
// is shown unchanged (Clear when it changes).
class TfrTextLayouts {
public:
    const TfrShownText& Get(const TfrPreparedObject& object, const QSizeF& box, const QFont& font,
                            const QTextOption& option, QPaintDevice* device);
    // Whether the object's text holds `text`, ignoring case; kept as well.
    bool Holds(const TfrPreparedObject& object, const QString& text);
    void Clear();

    // What the layouts cost since made: texts laid out and their characters.
    qint64 LayoutsMade = 0;
    qint64 CharactersLaidOut = 0;

private:
    std::unordered_map<const TfrPreparedObject*, TfrShownText> shown_;
    QString heldText_;
    std::unordered_map<const TfrPreparedObject*, bool> holds_;
};
