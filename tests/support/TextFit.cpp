/*
 * Finds texts that do not fit the room their widgets give them, returning one line per case. Each
 * line gives the widget's class and name, the text, the room and what the text needs.
 * UnfittedTexts walks a window and its visible descendants and sends each to the check for its
 * kind. Most checks ask the widget's style for the rectangle it would draw text in and compare it
 * with font metrics. UnfittedCells and UnfittedPickWords do the same for the cells of one
 * item-view column and for pick-list words, sharing cellRoom and comboField.
 */
#include "tests/support/TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>

#include "platform/ui/TextWidths.h"

namespace {
QString nameOf(const QWidget* w) {
    QString name = w->objectName();
    // An unnamed widget takes the name of its nearest named ancestor, giving for example "QLabel
    // (in settings)".
    for (const QWidget* p = w->parentWidget(); name.isEmpty() && p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) name = QStringLiteral("in ") + p->objectName();
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(w->metaObject()->className()), name);
}

QString finding(const QWidget* w, const QString& text, int room, int need) {
    // Room comes before need: "40 px for 52 px" means 52 px of text in a 40 px space.
    return QStringLiteral("%1 \"%2\": %3 px for %4 px").arg(nameOf(w), text).arg(room).arg(need);
}

// A caption as drawn: "&&" is an ampersand, a single "&" marks the mnemonic.
QString shown(QString text) {
    // "&&" is parked as \x01 so removing mnemonic marks does not eat it: "Save && &Close" becomes
    // "Save & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

// A word-wrapped label needs its height for its width; any other its one-line size.
void checkLabel(const QLabel* l, QStringList& out) {
    // Labels showing a pixmap or no text have nothing to measure.
    if (l->text().isEmpty() || !l->pixmap().isNull()) return;
    if (l->wordWrap()) {
        const int need = l->heightForWidth(l->width());
        if (need > l->height())
            out << finding(l, l->text(), l->height(), need) + QStringLiteral(" (height, wrapped)");
        return;
    }
    const QSize need = l->sizeHint();
    if (need.width() > l->width()) out << finding(l, l->text(), l->width(), need.width());
    if (need.height() > l->height()) out << finding(l, l->text(), l->height(), need.height()) + QStringLiteral(" (height)");
}

void checkPushButton(const QPushButton* b, QStringList& out) {
    const QString text = shown(b->text());
    if (text.isEmpty()) return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = text;
    opt.icon = b->icon();
    opt.iconSize = b->iconSize();
    if (b->isDefault()) opt.features |= QStyleOptionButton::DefaultButton;
    if (b->isFlat()) opt.features |= QStyleOptionButton::Flat;
    // The contents rectangle comes from the style with the options the button paints with, so
    // default and flat frames shrink the room as drawn.
    const QRect contents = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    // The caption keeps a little air from the button's edges.
    int need = b->fontMetrics().horizontalAdvance(text) + 4;
    // An icon adds its width plus a gap.
    if (!b->icon().isNull()) need += b->iconSize().width() + 4;
    if (need > contents.width()) out << finding(b, text, contents.width(), need);
    if (b->fontMetrics().height() > contents.height())
        out << finding(b, text, contents.height(), b->fontMetrics().height()) + QStringLiteral(" (height)");
}

// A check box or radio button needs its mark, the gap and the caption.
void checkMarkedButton(const QAbstractButton* b, QStringList& out) {
    if (b->text().isEmpty()) return;
    const QSize need = b->sizeHint();
    if (need.width() > b->width()) out << finding(b, shown(b->text()), b->width(), need.width());
    if (need.height() > b->height())
        out << finding(b, shown(b->text()), b->height(), need.height()) + QStringLiteral(" (height)");
}

// A flat button showing its caption beside (or under) its picture.
void checkToolButton(const QToolButton* b, QStringList& out) {
    // An icon-only tool button draws no caption.
    if (b->toolButtonStyle() == Qt::ToolButtonIconOnly) return;
    checkMarkedButton(b, out);
}

// The title bar a window manager draws: the title beside the window's icon
// and buttons.
void checkTitle(const QWidget* w, QStringList& out) {
    if (!w->isWindow() || w->windowTitle().isEmpty()) return;
    const int need = TitleBarWidth(w->windowTitle());
    if (need > w->width()) out << finding(w, w->windowTitle(), w->width(), need) + QStringLiteral(" (title)");
}

void checkGroupBox(const QGroupBox* g, QStringList& out) {
    if (g->title().isEmpty()) return;
    const int need = g->fontMetrics().horizontalAdvance(shown(g->title())) + 16;
    if (need > g->width()) out << finding(g, g->title(), g->width(), need);
}

void checkTabs(const QTabBar* bar, QStringList& out) {
    // The style's horizontal tab padding is added to each caption's width; hidden tabs are
    // skipped.
    const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i)) continue;
        const QRect tab = bar->tabRect(i);
        const QString text = shown(bar->tabText(i));
        const int need = bar->fontMetrics().horizontalAdvance(text) + space;
        if (need > tab.width()) out << finding(bar, text, tab.width(), need);
        // A tab reaching past the bar reports the visible part as its room: bar 300 wide, tab at
        // 250 and 80 wide gives "50 px for 80 px".
        if (tab.left() < 0 || tab.right() >= bar->width())
            out << finding(bar, text, bar->width() - std::max(0, tab.left()), tab.width()) +
                       QStringLiteral(" (tab outside the bar)");
    }
}

void checkHeader(const QHeaderView* h, QStringList& out) {
    const QAbstractItemModel* model = h->model();
    if (!model || h->orientation() != Qt::Horizontal) return;
    const auto* area = qobject_cast<const QAbstractScrollArea*>(h->parentWidget());
    const QScrollBar* bar = area ? area->horizontalScrollBar() : nullptr;
    // The view counts as scrolling only when its horizontal bar is visible and has a real range.
    const bool scrolls = bar && bar->isVisible() && bar->maximum() > bar->minimum();
    for (int i = 0; i < h->count(); ++i) {
        if (h->isSectionHidden(i) || h->sectionSize(i) <= 0) continue;
        QStyleOptionHeader opt;
        opt.initFrom(h);
        opt.section = i;
        opt.text = model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        if (opt.text.isEmpty()) continue;
        // An empty contents size makes the style return the section width needed for the text plus
        // its own margins.
        const int need = h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h).width();
        if (need > h->sectionSize(i)) out << finding(h, opt.text, h->sectionSize(i), need);
        // A grid wider than its view scrolls to a column beyond its edge.
        const int left = h->sectionViewportPosition(i);
        // Without scrolling, a column partly outside the viewport can never be seen; viewport 400,
        // column at 350 and 100 wide gives "50 px for 100 px".
        if (!scrolls && (left < 0 || left + h->sectionSize(i) > h->viewport()->width()))
            out << finding(h, opt.text, h->viewport()->width() - std::max(0, left), h->sectionSize(i)) +
                       QStringLiteral(" (column outside the view)");
    }
}

// The room for text in a drop-down box of the given size: the field beside
// its arrow, less the margins the line or the label keeps inside it.
int comboField(const QWidget* w, const QSize& size, bool editable, bool frame) {
    QStyleOptionComboBox opt;
    opt.initFrom(w);
    // The rectangle is set from the given size, so UnfittedPickWords can measure a box the size of
    // a cell rather than of the widget.
    opt.rect = QRect(QPoint(0, 0), size);
    opt.editable = editable;
    opt.frame = frame;
    return w->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, w).width() - 4;
}

void checkCombo(const QComboBox* c, QStringList& out) {
    const int room = comboField(c, c->size(), c->isEditable(), c->hasFrame());
    // Every item is measured, not only the current one, since any may be shown.
    for (int i = 0; i < c->count(); ++i) {
        const QString text = c->itemText(i);
        const int need = c->fontMetrics().horizontalAdvance(text);
        if (need > room) out << finding(c, text, room, need);
    }
}

// Where a cell of the view draws its text, and the room in it.
int cellRoom(const QAbstractItemView* view, const QModelIndex& index, const QString& text) {
    QStyleOptionViewItem opt;
    opt.initFrom(view);
    opt.rect = view->visualRect(index);
    opt.features = QStyleOptionViewItem::HasDisplay;
    opt.text = text;
    if (!index.data(Qt::DecorationRole).isNull()) {
        opt.features |= QStyleOptionViewItem::HasDecoration;
        // A view without a valid icon size is measured with a 16 by 16 decoration.
        opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    }
    // A check box where the cell holds a check state (a row may be checkable in another column).
    if (!index.data(Qt::CheckStateRole).isNull()) opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QStyle* style = view->style();
    const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, view);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // The focus-frame margin plus one comes off each side; with a margin of 2 the room shrinks by
    // 6 px.
    return room.width() - 2 * margin;
}

void rowsOf(const QAbstractItemView* view, const QModelIndex& parent, int column, QList<QModelIndex>& out) {
    const QAbstractItemModel* model = view->model();
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex cell = model->index(r, column, parent);
        // An invalid rectangle skips the row and its whole subtree, so collapsed branches are not
        // visited.
        if (!view->visualRect(cell).isValid()) continue;  // collapsed or hidden
        out << cell;
        // Children are found under the row's column-0 index, where a tree model hangs them.
        rowsOf(view, model->index(r, 0, parent), column, out);
    }
}
}  // namespace

QStringList UnfittedTexts(const QWidget* window) {
    QStringList out;
    // findChildren excludes the window itself, so it is added first; the title is checked for it
    // alone.
    QList<const QWidget*> widgets{window};
    for (const QWidget* w : window->findChildren<QWidget*>()) widgets << w;
    checkTitle(window, out);
    for (const QWidget* w : widgets) {
        // isVisible is also false under a hidden ancestor, so hidden pages and closed panels are
        // skipped.
        if (!w->isVisible()) continue;
        // The first matching type wins, so each widget gets one check.
        if (auto* l = qobject_cast<const QLabel*>(w)) checkLabel(l, out);
        else if (auto* b = qobject_cast<const QPushButton*>(w)) checkPushButton(b, out);
        else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w))
            checkMarkedButton(static_cast<const QAbstractButton*>(w), out);
        else if (auto* tb = qobject_cast<const QToolButton*>(w)) checkToolButton(tb, out);
        else if (auto* g = qobject_cast<const QGroupBox*>(w)) checkGroupBox(g, out);
        else if (auto* t = qobject_cast<const QTabBar*>(w)) checkTabs(t, out);
        else if (auto* h = qobject_cast<const QHeaderView*>(w)) checkHeader(h, out);
        else if (auto* c = qobject_cast<const QComboBox*>(w)) checkCombo(c, out);
    }
    return out;
}

QStringList UnfittedCells(const QAbstractItemView* view, int column) {
    QStringList out;
    QList<QModelIndex> cells;
    rowsOf(view, QModelIndex(), column, cells);
    for (const QModelIndex& cell : cells) {
        const QString text = cell.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        const int room = cellRoom(view, cell, text);
        const int need = view->fontMetrics().horizontalAdvance(text);
        // The column is added so findings from several columns stay apart.
        if (need > room) out << finding(view, text, room, need) + QStringLiteral(" (column %1)").arg(column);
    }
    return out;
}

QStringList UnfittedPickWords(const QAbstractItemView* view, int column, const QStringList& words) {
    QStringList out;
    // Only the first top-level row is measured, as every row of the column is laid out alike.
    const QModelIndex first = view->model()->index(0, column);
    const QRect cell = view->visualRect(first);
    if (!cell.isValid()) {
        out << QStringLiteral("%1: column %2 has no row to measure").arg(nameOf(view)).arg(column);
        return out;
    }
    // The field an editable, framed drop-down box the size of the cell would give.
    const int field = comboField(view, cell.size(), true, true);
    for (const QString& word : words) {
        const int need = view->fontMetrics().horizontalAdvance(word);
        // A word must fit both the cell's text room and that field: cell room 90, field 70 and a
        // word of 80 gives "70 px for 80 px".
        const int room = std::min(cellRoom(view, first, word), field);
        if (need > room) out << finding(view, word, room, need) + QStringLiteral(" (pick list of column %1)").arg(column);
    }
    return out;
}
