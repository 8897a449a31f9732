#include "platform/ui/TextWidths.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QVariant>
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

// --- titles ----------------------------------------------------------------------------------

namespace {
// Set on a window whose width is its own data.
constexpr const char* kDesignedWidth = "ja_designedWidth";

bool hasTitleBar(const QWidget* w) {
    if (!w->isWindow() || w->windowTitle().isEmpty() || w->property(kDesignedWidth).toBool()) return false;
    if (w->windowFlags() & Qt::FramelessWindowHint) return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

bool fixedWidth(const QWidget* w) { return w->minimumWidth() == w->maximumWidth(); }

void widenToTitle(QWidget* w) {
    // A fixed-size layout with work pending would set the window's size
    // again while it is being widened: it does its work first.
    if (fixedWidth(w))
        if (QLayout* l = w->layout()) l->activate();
    int need = TitleBarWidth(w->windowTitle());
    if (const QScreen* screen = w->screen()) need = std::min(need, screen->availableGeometry().width());
    if (w->width() >= need) return;
    // The maximum first: the window system holds a shown window to it.
    const bool fixed = fixedWidth(w);
    if (w->maximumWidth() < need) w->setMaximumWidth(need);
    if (fixed) w->setMinimumWidth(need);
    w->resize(need, w->height());
}

class TitleWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        const QEvent::Type t = e->type();
        if (t != QEvent::Show && t != QEvent::LayoutRequest && t != QEvent::WindowTitleChange) return false;
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (!hasTitleBar(w)) return false;
        if (t == QEvent::Show) {
            // Before the window is mapped, and before a dialog centres itself.
            widenToTitle(w);
        } else if (w->isVisible()) {
            // A fixed-size layout sets the window's size again when it takes
            // this request: it does so now, and the window is widened after.
            if (t == QEvent::LayoutRequest && !fixedWidth(w)) return false;
            widenToTitle(w);
        }
        return false;
    }
};
}  // namespace

int TitleBarWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kTitleBarAllowance;
}

void KeepDesignedWidth(QWidget* window) { window->setProperty(kDesignedWidth, true); }

void InstallTitleWidthWatch(QApplication* app) {
    if (!app) return;
    static QPointer<TitleWatch> watch;
    if (watch) return;
    watch = new TitleWatch(app);
    app->installEventFilter(watch);
}
