#include "platform/report/render/TextLayouts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
// Objects a cache keeps; past them it starts over, so paging through a
// long report does not hold every page's texts.
constexpr size_t kMaxKept = 20000;
// The line width the painter gives a line that does not wrap.
constexpr qreal kUnbounded = 0x01000000;

// The characters laid out in one attempt.
struct Piece {
    QString chars;
    // No wrapping: for each line, whether it was cut short.
    std::vector<bool> cut;
    // Every character of the text is in `chars` (none cut or left out).
    bool whole = true;
};

// With wrapping, the first `budget` characters; without, each line cut to
// `perLine` characters, lines taken while they stay within `budget`.
Piece take(const QString& text, bool wrap, qsizetype budget, qsizetype perLine) {
    Piece p;
    if (wrap) {
        p.chars = text.left(budget);
        p.whole = p.chars.size() == text.size();
    } else {
        for (qsizetype at = 0;;) {
            const qsizetype nl = text.indexOf(u'\n', at);
            const qsizetype end = nl < 0 ? text.size() : nl;
            const qsizetype n = std::min(end - at, perLine);
            p.chars += QStringView(text).mid(at, n);
            p.cut.push_back(n < end - at);
            if (n < end - at) p.whole = false;
            if (nl < 0) break;
            p.chars += QChar::LineSeparator;
            at = nl + 1;
            if (p.chars.size() >= budget) {
                p.whole = false;
                break;
            }
        }
    }
    for (QChar& c : p.chars)
        if (c == u'\r') c = u' ';
        else if (c == u'\n') c = QChar::LineSeparator;
    return p;
}
}  // namespace

TfrShownText LayoutShownText(const QString& text, const QSizeF& box, const QFont& font, const QTextOption& option,
                             QPaintDevice* device, qint64& laidOut) {
    TfrShownText out;
    if (text.isEmpty() || !(box.width() > 0) || !(box.height() > 0)) return out;
    const bool wrap = option.wrapMode() != QTextOption::NoWrap;
    const QFontMetricsF fm(font, device);
    const qreal leading = fm.leading();
    // A first guess at what the box holds, from a glyph a quarter of the
    // average width; a guess too small only costs another, longer attempt.
    const qsizetype lines = qsizetype(box.height() / std::max<qreal>(1.0, fm.lineSpacing())) + 2;
    qsizetype perLine = qsizetype(box.width() / std::max<qreal>(0.5, fm.averageCharWidth() / 4)) + 16;
    qsizetype budget = lines * perLine;
    const Qt::Alignment h = option.alignment() & Qt::AlignHorizontal_Mask;
    const Qt::Alignment v = option.alignment() & Qt::AlignVertical_Mask;
    // Aligned line by line below, as the painter does, not twice.
    QTextOption layoutOption = option;
    layoutOption.setAlignment(h & Qt::AlignJustify ? Qt::AlignJustify : Qt::AlignLeft);
    for (;;) {
        const Piece piece = take(text, wrap, budget, perLine);
        auto layout = std::make_unique<QTextLayout>(piece.chars, font, device);
        layout->setTextOption(layoutOption);
        layout->setCacheEnabled(true);
        laidOut += piece.chars.size();
        layout->beginLayout();
        qreal height = -leading, width = 0;
        bool more = false, ended = false;
        std::vector<bool> cutShown;
        for (int i = 0;; ++i) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) {
                ended = true;
                break;
            }
            line.setLineWidth(wrap ? box.width() : kUnbounded);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.height();
            width = std::max(width, line.naturalTextWidth());
            // A line that reaches where the characters were cut may end
            // elsewhere once the rest is there.
            const bool cut = wrap ? !piece.whole && line.textStart() + line.textLength() >= piece.chars.size() - 1
                                  : size_t(i) < piece.cut.size() && piece.cut[size_t(i)];
            if (cut && (wrap || line.naturalTextWidth() < box.width())) more = true;
            cutShown.push_back(cut);
            if (height >= box.height()) break;
        }
        layout->endLayout();
        if (ended && !piece.whole) more = true;
        if (more && (budget < text.size() || perLine < text.size())) {
            budget *= 2, perLine *= 2;
            continue;
        }
        out.Lines = layout->lineCount();
        out.Clip = !ended || height > box.height() || width > box.width();
        if (v & Qt::AlignBottom) out.Top = box.height() - height;
        else if (v & Qt::AlignVCenter) out.Top = (box.height() - height) / 2;
        for (int i = 0; i < out.Lines; ++i) {
            const qreal advance = layout->lineAt(i).horizontalAdvance();
            // A line cut short shows its start.
            if (cutShown[size_t(i)]) out.LineX.push_back(0);
            else if (h & Qt::AlignRight) out.LineX.push_back(box.width() - advance);
            else if (h & Qt::AlignHCenter) out.LineX.push_back((box.width() - advance) / 2);
            else out.LineX.push_back(0);
        }
        out.Layout = std::move(layout);
        return out;
    }
}

void PaintShownText(QPainter& painter, const TfrShownText& shown, const QPointF& origin, const QSizeF& box) {
    if (!shown.Layout) return;
    if (shown.Clip) {
        painter.save();
        painter.setClipRect(QRectF(origin, box), Qt::IntersectClip);
    }
    for (int i = 0; i < shown.Lines; ++i)
        shown.Layout->lineAt(i).draw(&painter, origin + QPointF(shown.LineX[size_t(i)], shown.Top));
    if (shown.Clip) painter.restore();
}

const TfrShownText& TfrTextLayouts::Get(const TfrPreparedObject& object, const QSizeF& box, const QFont& font,
                                        const QTextOption& option, QPaintDevice* device) {
    auto it = shown_.find(&object);
    if (it != shown_.end()) return it->second;
    if (shown_.size() >= kMaxKept) shown_.clear();
    ++LayoutsMade;
    return shown_.emplace(&object, LayoutShownText(object.Text, box, font, option, device, CharactersLaidOut))
        .first->second;
}

bool TfrTextLayouts::Holds(const TfrPreparedObject& object, const QString& text) {
    if (text != heldText_) {
        holds_.clear();
        heldText_ = text;
    }
    auto it = holds_.find(&object);
    if (it != holds_.end()) return it->second;
    if (holds_.size() >= kMaxKept) holds_.clear();
    return holds_.emplace(&object, object.Text.contains(text, Qt::CaseInsensitive)).first->second;
}

void TfrTextLayouts::Clear() {
    shown_.clear();
    holds_.clear();
    heldText_.clear();
}
