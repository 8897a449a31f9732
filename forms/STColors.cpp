/*
 * Supplies the 16 basic colours with their names, the 25 system colour identifiers, and the
 * owner-drawn list that shows them. TSTColorsList fills a QListWidget with one item per colour and
 * keeps each item's colour value under Qt::UserRole. A private delegate routes every row's
 * painting to DrawColorItem and sets row heights from ColorHeight. The list tracks the selection
 * in colorSelected_ and forwards clicks, key presses and downward wheel steps to the On*
 * callbacks. Each event handler runs inside RunGuarded.
 */
#include "forms/STColors.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWheelEvent>

#include "platform/ui/Controls.h"
#include "platform/ui/Guard.h"

namespace {
// Kept in the same order as BasicColorNames: position n of one belongs to position n of the other.
constexpr TColor kBasicValues[kBasicColorCount] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                                   0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                                   0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

QColor qcolor(TColor c) { return ToQColor(c); }

// Row widths come from the base delegate and row heights from the list, so every row has the same
// height.
class ColorItemDelegate : public QStyledItemDelegate {
public:
    explicit ColorItemDelegate(TSTColorsList* list) : QStyledItemDelegate(list), list_(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        list_->DrawColorItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), list_->ColorHeight());
    }

private:
    TSTColorsList* list_;
};
}  // namespace

const QStringList& BasicColorNames() {
    static const QStringList names = {
        QStringLiteral("Черный"),      QStringLiteral("Бордовый"),    QStringLiteral("Зеленый"),
        QStringLiteral("Оливковый"),   QStringLiteral("Темно-синий"), QStringLiteral("Фиолетовый"),
        QStringLiteral("Морская волна"), QStringLiteral("Темно-серый"), QStringLiteral("Серый"),
        QStringLiteral("Красный"),     QStringLiteral("Зеленый"),     QStringLiteral("Желтый"),
        QStringLiteral("Синий"),       QStringLiteral("Малиновый"),   QStringLiteral("Голубой"),
        QStringLiteral("Белый")};
    return names;
}

// Positions outside 0..15, such as -1 or 16, give clBlack.
TColor BasicColorValue(int n) { return n >= 0 && n < kBasicColorCount ? kBasicValues[n] : clBlack; }

const QStringList& SysColorNames() {
    // The split must yield exactly kSysColorCount (25) entries, because FillColorList reads at(n)
    // for n below 25.
    static const QStringList names = QStringLiteral(
        "clScrollBar,clBackground,clActiveCaption,clInactiveCaption,clMenu,clWindow,clWindowFrame,clMenuText,"
        "clWindowText,clCaptionText,clActiveBorder,clInactiveBorder,clAppWorkSpace,clHighlight,clHighlightText,"
        "clBtnFace,clBtnShadow,clGrayText,clBtnText,clInactiveCaptionText,clBtnHighlight,cl3DDkShadow,cl3DLight,"
        "clInfoText,clInfoBk").split(QLatin1Char(','));
    return names;
}

// For example, p = 3 gives basic colour 3, and p = 16 gives SystemColor(0). A negative p falls to
// BasicColorValue and gives clBlack.
TColor ColorOfPosition(int p) {
    if (p < kBasicColorCount) return BasicColorValue(p);
    return SystemColor(p - kBasicColorCount);
}

// For example, 0x808080 has each component at 128, which is not below 128, so the text is black;
// 0x000000 gives white text.
TColor ContrastTextColor(TColor color) {
    const QColor c = qcolor(color);
    const int r = c.red() < 128 ? 255 : 0, g = c.green() < 128 ? 255 : 0, b = c.blue() < 128 ? 255 : 0;
    // Packed with red in the low byte, the same layout the colour values use.
    return TColor(r | (g << 8) | (b << 16));
}

TSTColorsList::TSTColorsList(QWidget* parent) : QListWidget(parent) {
    setItemDelegate(new ColorItemDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Seeded with the font height; updateItemHeight then raises it to the font height plus one.
    colorHeight_ = fontMetrics().height();
    updateItemHeight();
    FillColorList();
}

TSTColorsList::~TSTColorsList() = default;

void TSTColorsList::updateItemHeight() {
    // The height only grows. With a font height of 13, SetColorHeight(10) ends at 14, while
    // SetColorHeight(20) stays 20.
    const int h = QFontMetrics(font()).height() + 1;
    if (h > colorHeight_) colorHeight_ = h;
    // Relays the items out, so the delegate's sizeHint is asked again for the new height.
    doItemsLayout();
    viewport()->update();
}

void TSTColorsList::SetColorNames(const QStringList& names) {
    colorNames_ = names;
    viewport()->update();
}

void TSTColorsList::SetColorHeight(int h) {
    if (h < 1) return;
    colorHeight_ = h;
    updateItemHeight();
}

void TSTColorsList::SetColorText(const QString& text) {
    colorText_ = text;
    viewport()->update();
}

void TSTColorsList::SetColorWidth(int w) {
    colorWidth_ = w;
    viewport()->update();
}

void TSTColorsList::SetDisplayNames(bool v) {
    displayNames_ = v;
    viewport()->update();
}

void TSTColorsList::SetSystemColors(bool v) {
    // With no change, the list is not rebuilt, so the current selection stays.
    if (systemColors_ == v) return;
    systemColors_ = v;
    FillColorList();
}

void TSTColorsList::FillColorList() {
    // The current text is remembered so the same colour can be reselected after the rebuild.
    const QString remembered = count() > 0 && currentItem() ? currentItem()->text() : QString();
    clear();
    auto add = [this](const QString& text, TColor value) {
        auto* item = new QListWidgetItem(text, this);
        item->setData(Qt::UserRole, value);
    };
    for (int n = 0; n < kBasicColorCount; ++n) add(BasicColorNames().at(n), BasicColorValue(n));
    if (systemColors_)
        for (int n = 0; n < kSysColorCount; ++n) add(SysColorNames().at(n), SystemColor(n));
    int row = 0;
    // The first match wins: "Зеленый" stands at 2 and 10, so a remembered row 10 comes back as row
    // 2. When nothing matches, for example a system colour after system colours were turned off,
    // row 0 is chosen.
    if (!remembered.isEmpty())
        for (int p = 0; p < count(); ++p)
            if (item(p)->text() == remembered) { row = p; break; }
    setCurrentRow(row);
    colorSelected_ = ColorOfPosition(row);
}

void TSTColorsList::SetColorSelected(TColor color) {
    // Matches the colour's identifier exactly against item texts, taking the first match. OnClick
    // fires only when an item matches.
    const QString ident = ColorToString(color);
    for (int p = 0; p < count(); ++p) {
        if (item(p)->text() != ident) continue;
        colorSelected_ = color;
        setCurrentRow(p);
        raiseClick();
        return;
    }
}

void TSTColorsList::ClickItem(int p) {
    // Positions outside the list are ignored.
    if (p < 0 || p >= count()) return;
    setCurrentRow(p);
    SetColorSelected(ColorOfPosition(p));
    raiseClick();
}

void TSTColorsList::mouseReleaseEvent(QMouseEvent* event) {
    RunGuarded([&] {
        // The base handler runs first so the current row is already updated; only a left-button
        // release over an item counts as a click.
        QListWidget::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton) return;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) ClickItem(index.row());
    });
}

void TSTColorsList::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        QListWidget::keyPressEvent(event);
        // Called after the base handler has already moved the current row.
        if (OnKeyPress) OnKeyPress();
    });
}

void TSTColorsList::wheelEvent(QWheelEvent* event) {
    RunGuarded([&] {
        QListWidget::wheelEvent(event);
        // Only a downward scroll (negative y) raises OnWheelDown; scrolling up raises nothing.
        if (event->angleDelta().y() < 0 && OnWheelDown) OnWheelDown();
    });
}

void TSTColorsList::changeEvent(QEvent* event) {
    RunGuarded([&] {
        QListWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange) updateItemHeight();
    });
}

QString TSTColorsList::DisplayName(int p) const {
    if (p < 0 || p >= count()) return QString();
    // ColorNames overrides names by position, and positions beyond that list fall back to the item
    // text. "clMenu" shows as "Menu", and the Russian names stay as they are.
    if (p < colorNames_.size()) return colorNames_.at(p);
    const QString text = item(p)->text();
    if (text.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) return text.mid(2);
    return text;
}

QString TSTColorsList::SwatchText(int p) const {
    // The exact text "%1" means "put the display name in the swatch". Any other text is drawn as
    // is, and an empty one draws nothing.
    if (colorText_ == QLatin1String("%1")) return DisplayName(p);
    return colorText_;
}

QRect TSTColorsList::SwatchRect(const QRect& r) const {
    const int left = r.left() + 2, top = r.top() + 2, bottom = r.bottom() - 2;
    // The swatch is inset by 2 pixels. For a row spanning x 0..199, it covers x 2..24 with names
    // shown (ColorWidth 22) and x 2..197 without them.
    const int right = displayNames_ ? left + colorWidth_ : r.right() - 2;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void TSTColorsList::DrawColorItem(QPainter& painter, int p, const QRect& rect, bool selected) const {
    if (p < 0 || p >= count()) return;
    // Saved and restored so the pen and brush set here do not carry over to the delegate's
    // painter.
    painter.save();
    painter.fillRect(rect, palette().brush(selected ? QPalette::Highlight : QPalette::Base));
    // The colour comes from the item's data set in FillColorList, not from its position.
    const TColor color = item(p)->data(Qt::UserRole).toInt();
    const QRect swatch = SwatchRect(rect);
    painter.setPen(palette().color(QPalette::Text));
    painter.setBrush(qcolor(color));
    painter.drawRect(swatch);
    const QString inside = SwatchText(p);
    if (!inside.isEmpty()) {
        // A contrasting colour keeps the swatch text readable on any swatch colour.
        painter.setPen(qcolor(ContrastTextColor(color)));
        painter.drawText(swatch, Qt::AlignCenter | Qt::TextSingleLine, inside);
    }
    if (displayNames_) {
        painter.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The name starts 2 pixels right of the swatch and runs to the row's right edge.
        const QRect text(QPoint(swatch.right() + 2, rect.top()), rect.bottomRight());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, DisplayName(p));
    }
    painter.restore();
}
