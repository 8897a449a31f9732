#include "platform/ui/TextWidths.h"

#include <QStyle>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>

namespace {
int widest(const QWidget* w, const QStringList& texts) {
    int out = 0;
    for (const QString& t : texts) out = std::max(out, w->fontMetrics().horizontalAdvance(t));
    return out;
}
}  // namespace

int CellTextWidth(const QWidget* view, const QStringList& texts) {
    // An item view keeps the focus frame's margin and one pixel on each side of a cell's text.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return widest(view, texts) + 2 * margin + 2;
}

int DropDownWidth(const QWidget* view, const QStringList& words) {
    // What the box takes beside its text field: the arrow and the frame;
    // the line inside the field keeps two pixels on each side of the text.
    QStyleOptionComboBox opt;
    opt.initFrom(view);
    opt.editable = true;
    opt.frame = true;
    opt.rect = QRect(0, 0, 400, view->fontMetrics().height() + 6);
    const int field = view->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, view).width();
    return std::max(widest(view, words) + 4 + (opt.rect.width() - field) + 2, CellTextWidth(view, words));
}
