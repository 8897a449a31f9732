/*
 * The preview window: a scrolling page view, a page list and a toolbar for zoom, navigation, find,
 * print, open, save and export. TfrPreviewWidget stacks the pages of a prepared report vertically
 * at one scale and paints only the exposed strip. It shares one text-layout cache between paints
 * and reports the page nearest the top as current. TfrPreviewForm builds the toolbar, list and
 * view in a fixed order and then wires them together. It keeps the page box, list, status line and
 * button states in step through updateStatus, and blocks their signals while it sets them so they
 * do not call back into ShowPage.
 */
#include "platform/report/render/Preview.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <optional>

#include "platform/report/engine/Builder.h"
#include "platform/report/export/Exports.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/render/BuildProgress.h"
#include "platform/report/render/PagePainter.h"
#include "platform/report/render/Printing.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

namespace {
constexpr int kGap = 12;   // between pages and around them, in screen pixels
const QString kPreparedFilter = QStringLiteral("Подготовленный отчет (*.frp)");

// The progress of an export or printing of `total` pages: its window shows
// once the work has gone on for a while, counted from its first page (not
// from a dialog before it), and goes at the last page, before any message
// that follows.
class PageWork {
public:
    // total is the page count of the whole job; reaching it closes the window.
    PageWork(const TfrProgressText& text, int total) : text_(text), total_(total) {}
    void operator()(int pages) {
        // Created on the first page rather than with the object, so the delay before the window
        // shows counts from the work and not from a dialog before it.
        if (!progress_) progress_.emplace(text_);
        progress_->Step(pages);
        // Closing at the last page takes the window down before any message that follows. A
        // zero-page job closes at its first call.
        if (pages >= total_) progress_->Close();
    }

private:
    TfrProgressText text_;
    int total_;
    std::optional<TfrBuildProgress> progress_;
};
}  // namespace

// --- the page view ------------------------------------------------------------------

TfrPreviewWidget::TfrPreviewWidget(QWidget* parent) : QAbstractScrollArea(parent) {
    // The dark background shows around and between the white pages.
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // Arrow clicks and keys scroll 20 screen pixels.
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void TfrPreviewWidget::SetReport(const TfrPreparedReport* report) {
    report_ = report;
    // The cached layouts belong to the previous report's objects, so they are dropped.
    layouts_.Clear();
    current_ = 0;
    relayout();
    verticalScrollBar()->setValue(0);
}

void TfrPreviewWidget::SetZoomMode(ZoomMode mode) {
    mode_ = mode;
    relayout();
}

void TfrPreviewWidget::SetZoom(double factor) {
    // Kept within 10% to 800%; setting a factor also leaves any fit-to-window mode.
    zoom_ = std::clamp(factor, 0.1, 8.0);
    mode_ = zmPercent;
    relayout();
}

void TfrPreviewWidget::SetHighlight(const QString& text) {
    highlight_ = text;
    viewport()->update();
}

// An empty rectangle for an index outside the pages.
QRect TfrPreviewWidget::PageRect(int page) const {
    return page >= 0 && size_t(page) < pages_.size() ? pages_[size_t(page)] : QRect();
}

void TfrPreviewWidget::relayout() {
    // The current page survives a relayout and is scrolled back into view at the end.
    const int keep = current_;
    pages_.clear();
    if (!report_ || report_->PageCount() == 0) {
        content_ = QSize();
        scale_ = 1.0;
    } else {
        int maxW = 0, maxH = 0;
        // The widest and tallest pages set the fit scale, so every page fits under it.
        for (const TfrPreparedPage& p : report_->Pages) maxW = std::max(maxW, p.Width), maxH = std::max(maxH, p.Height);
        const QSize vp = viewport()->size();
        // With a viewport 800 pixels wide and a 794-pixel page: (800 - 24) / 794 ≈ 0.977.
        const double byWidth = double(vp.width() - 2 * kGap) / maxW;
        switch (mode_) {
        case zmWholePage: scale_ = std::min(byWidth, double(vp.height() - 2 * kGap) / maxH); break;
        case zmPageWidth: scale_ = byWidth; break;
        case zmPercent: scale_ = zoom_; break;
        }
        // A floor, so a tiny or hidden viewport cannot give zero or negative page sizes.
        scale_ = std::max(scale_, 0.05);
        int y = kGap, width = 0;
        for (const TfrPreparedPage& p : report_->Pages) {
            // Pages go top to bottom with kGap above, between and below them; y ends as the
            // content height.
            const QSize s(int(p.Width * scale_), int(p.Height * scale_));
            pages_.push_back(QRect(QPoint(0, y), s));
            y += s.height() + kGap;
            width = std::max(width, s.width());
        }
        content_ = QSize(width + 2 * kGap, y);
        // Each page is centred across the wider of the content and the viewport, but never closer
        // than kGap to the left: a 500-pixel page in a 1000-pixel view starts at 250.
        for (QRect& r : pages_) r.moveLeft(std::max(kGap, (std::max(content_.width(), vp.width()) - r.width()) / 2));
    }
    // Scroll ranges reach only as far as the content goes past the viewport; when it fits, the
    // range is 0.
    horizontalScrollBar()->setRange(0, std::max(0, content_.width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, content_.height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    // This also scrolls, so after a resize or zoom the current page is brought back to the top.
    if (!pages_.empty()) SetCurrentPage(std::clamp(keep, 0, int(pages_.size()) - 1));
    viewport()->update();
}

void TfrPreviewWidget::SetCurrentPage(int page) {
    if (pages_.empty()) return;
    page = std::clamp(page, 0, int(pages_.size()) - 1);
    const bool changed = page != current_;
    current_ = page;
    // The scroll bar clamps the value, so near the end a page may not reach the top.
    verticalScrollBar()->setValue(pages_[size_t(page)].top() - kGap);
    // Emitted only for a real change; the repaint happens either way, to move the frame.
    if (changed) emit CurrentPageChanged(page);
    viewport()->update();
}

void TfrPreviewWidget::updateCurrentFromScroll() {
    // The reference line sits a third of the way down the view: scrolled to 1000 in a 600-pixel
    // view, it is at 1200.
    const int mid = verticalScrollBar()->value() + viewport()->height() / 3;
    int page = current_;
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].top() - kGap <= mid) page = int(i);
    if (page != current_) {
        current_ = page;
        // The current page's frame moves.
        viewport()->update();
        emit CurrentPageChanged(page);
    }
}

void TfrPreviewWidget::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    // The painter is made first; without a report only the viewport's own background shows.
    if (!report_) return;
    // Page rectangles are in content coordinates; the scroll values turn them into viewport
    // coordinates.
    const QPoint offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // Only what needs painting: a scroll repaints the strip it uncovers.
    const QRect exposed = event->rect();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (size_t i = 0; i < pages_.size(); ++i) {
        const QRect r = pages_[i].translated(offset);
        // The shadow and the current page's frame included.
        if (!r.adjusted(-2, -2, 3, 3).intersects(exposed)) continue;
        // The shadow goes first, 3 pixels down and right, so the page covers all of it but the
        // offset edge.
        p.fillRect(r.translated(3, 3), QColor(0, 0, 0, 80));
        p.save();
        // From here on one unit is one page pixel: move to the page's corner, then scale.
        p.translate(r.topLeft());
        p.scale(scale_, scale_);
        // The clip keeps objects that stick out of the page from painting over the gaps.
        p.setClipRect(QRect(0, 0, report_->Pages[i].Width, report_->Pages[i].Height));
        // The exposed part in page pixels, a pixel wider for the rounding.
        const QRectF part = QRectF(exposed.translated(-r.topLeft()));
        // The exposed part is divided by the scale and widened by a pixel each way. At scale 2, an
        // exposed part starting 100 pixels in and 50 wide gives x 49 and width 27.
        const QRectF visible(part.x() / scale_ - 1, part.y() / scale_ - 1, part.width() / scale_ + 2,
                             part.height() / scale_ + 2);
        // layouts_ is shared, so texts are laid out once and reused on later paints.
        PaintPreparedPage(p, *report_, int(i), TfrPagePaint{highlight_, visible, &layouts_});
        p.restore();
        // The frame is drawn after restore, in screen pixels, 2 pixels wide at any zoom.
        if (int(i) == current_) {
            p.setPen(QPen(palette().highlight().color(), 2));
            p.drawRect(r.adjusted(-1, -1, 0, 0));
        }
    }
}

// The fit scales depend on the viewport size, so every resize lays the pages out again.
void TfrPreviewWidget::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    relayout();
}

void TfrPreviewWidget::scrollContentsBy(int dx, int dy) {
    // What stays in view moves as it is; only the uncovered strip is painted.
    viewport()->scroll(dx, dy);
    // Scrolling by any means, bar, wheel or keys, updates the current page.
    updateCurrentFromScroll();
}

void TfrPreviewWidget::wheelEvent(QWheelEvent* event) {
    RunGuarded([&] {
        if (event->modifiers() & Qt::ControlModifier) {
            // Each notch zooms by 1.1 from the scale on screen, so zooming out of a fit mode
            // starts from the fitted size. Only the sign of the wheel movement counts.
            SetZoom(scale_ * (event->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
            event->accept();
            return;
        }
        QAbstractScrollArea::wheelEvent(event);
    });
}

// --- the window ------------------------------------------------------------------------

std::function<QString(QWidget*, const QString&, const QString&, bool)> TfrPreviewForm::AskFileName =
    [](QWidget* parent, const QString& caption, const QString& filter, bool save) {
        // Every file command asks through AskFileName; an empty result means no file was chosen.
        return save ? QFileDialog::getSaveFileName(parent, caption, QString(), filter)
                    : QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };

TfrPreviewForm::TfrPreviewForm(TfrPreparedReport* report, QWidget* parent) : QDialog(parent), report_(report) {
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 760);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(ToolBar);
    // The toolbar's parts, left to right.
    addZoomBox();
    addPageButtons();
    addFindControls();
    addFileButtons();
    addExportButton();
    addHelpAndClose();
    assignKeys();
    addPageArea(layout);
    connectNavigation();
    connectFileCommands();
    RefreshPages();
}

void TfrPreviewForm::addZoomBox() {
    ZoomBox = new QComboBox(this);
    ZoomBox->setEditable(true);
    ZoomBox->addItems({QStringLiteral("Вся страница"), QStringLiteral("По ширине"), QStringLiteral("50%"),
                       QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"), QStringLiteral("200%")});
    // Opens on "По ширине". The box is editable, so a typed percentage reaches applyZoomText as
    // well.
    ZoomBox->setCurrentIndex(1);
    ZoomBox->setMinimumContentsLength(12);
    ZoomBox->setToolTip(QStringLiteral("Масштаб"));
    ToolBar->addWidget(ZoomBox);
    ToolBar->addSeparator();
}

void TfrPreviewForm::addPageButtons() {
    QStyle* st = style();
    actFirst = ToolBar->addAction(st->standardIcon(QStyle::SP_MediaSkipBackward), QString());
    actFirst->setToolTip(QStringLiteral("Первая страница"));
    actPrior = ToolBar->addAction(st->standardIcon(QStyle::SP_MediaSeekBackward), QString());
    actPrior->setToolTip(QStringLiteral("Предыдущая страница"));
    PageEdit = new QSpinBox(this);
    // Page numbers start at 1; RefreshPages sets the top of the range.
    PageEdit->setMinimum(1);
    PageEdit->setToolTip(QStringLiteral("Номер страницы"));
    ToolBar->addWidget(PageEdit);
    actNext = ToolBar->addAction(st->standardIcon(QStyle::SP_MediaSeekForward), QString());
    actNext->setToolTip(QStringLiteral("Следующая страница"));
    actLast = ToolBar->addAction(st->standardIcon(QStyle::SP_MediaSkipForward), QString());
    actLast->setToolTip(QStringLiteral("Последняя страница"));
    ToolBar->addSeparator();
}

void TfrPreviewForm::addFindControls() {
    FindEdit = new QLineEdit(this);
    FindEdit->setPlaceholderText(QStringLiteral("Найти текст"));
    FindEdit->setClearButtonEnabled(true);
    // Wide enough for the placeholder plus the clear button.
    FindEdit->setFixedWidth(FindEdit->fontMetrics().horizontalAdvance(FindEdit->placeholderText()) + 30);
    ToolBar->addWidget(FindEdit);
    actFind = ToolBar->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Найти"));
    actFind->setToolTip(QStringLiteral("Найти далее (F3)"));
    ToolBar->addSeparator();
}

void TfrPreviewForm::addFileButtons() {
    QStyle* st = style();
    actPrint = ToolBar->addAction(QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("Печать"));
    actOpen = ToolBar->addAction(st->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Открыть"));
    actOpen->setToolTip(QStringLiteral("Загрузить подготовленный отчет"));
    actSave = ToolBar->addAction(st->standardIcon(QStyle::SP_DriveFDIcon), QStringLiteral("Сохранить"));
    actSave->setToolTip(QStringLiteral("Сохранить подготовленный отчет"));
}

void TfrPreviewForm::addExportButton() {
    ExportButton = new QToolButton(this);
    ExportButton->setText(QStringLiteral("Экспорт"));
    ExportButton->setPopupMode(QToolButton::InstantPopup);
    ExportButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(ExportButton);
    exportFilters_ = frExportFilters();
    // One menu item per export filter; its index is captured, and ExportReport looks the filter up
    // by it.
    for (int i = 0; i < exportFilters_.size(); ++i) {
        QAction* a = menu->addAction(exportFilters_[i]->FilterDescription());
        if (exportFilters_[i]->Default) menu->setDefaultAction(a);
        connect(a, &QAction::triggered, this, Guarded([this, i] {
            const TfrExportFilter* f = exportFilters_[i];
            // The filter's description serves as both the menu text and the file dialog's filter.
            const QString name = AskFileName(this, QStringLiteral("Экспорт"), f->FilterDescription(), true);
            if (!name.isEmpty()) ExportReport(i, name);
        }));
    }
    // The PDF item sits outside the filter list and is passed to ExportReport as index -1.
    QAction* pdf = menu->addAction(QStringLiteral("Документ PDF (*.pdf)"));
    connect(pdf, &QAction::triggered, this, Guarded([this] {
        const QString name = AskFileName(this, QStringLiteral("Экспорт"), QStringLiteral("Документ PDF (*.pdf)"), true);
        if (!name.isEmpty()) ExportReport(-1, name);
    }));
    ExportButton->setMenu(menu);
    ToolBar->addWidget(ExportButton);
    ToolBar->addSeparator();
}

void TfrPreviewForm::addHelpAndClose() {
    QStyle* st = style();
    actHelp = ToolBar->addAction(st->standardIcon(QStyle::SP_MessageBoxQuestion), QStringLiteral("Справка"));
    actHelp->setToolTip(QStringLiteral("Справка (F1)"));
    // Icons only, so "Закрыть" still fits the toolbar of the window's width
    // (the page buttons have no text, but would keep room for one).
    for (QAction* a : {actFirst, actPrior, actNext, actLast, actFind, actHelp})
        if (auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Added after the style loop above, so it keeps its text beside the icon.
    actClose = ToolBar->addAction(st->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Закрыть"));
    actClose->setToolTip(QStringLiteral("Закрыть (Esc)"));
}

void TfrPreviewForm::assignKeys() {
    // As the help lists them.
    actFirst->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Home));
    actPrior->setShortcut(QKeySequence(Qt::Key_PageUp));
    actNext->setShortcut(QKeySequence(Qt::Key_PageDown));
    actLast->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_End));
    actFind->setShortcut(QKeySequence(Qt::Key_F3));
    actPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    actOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    actSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));
    // The editors of the toolbar would take Ctrl+Home and Ctrl+End for
    // their own cursor; in this window they go to the first and last page.
    for (QWidget* editor : {static_cast<QWidget*>(ZoomBox), static_cast<QWidget*>(ZoomBox->lineEdit()),
                            static_cast<QWidget*>(PageEdit), static_cast<QWidget*>(FindEdit)})
        editor->installEventFilter(this);
    // Added to the dialog itself, so Ctrl+F reaches the find box wherever the focus is in the
    // window.
    auto* focusFind = new QAction(this);
    focusFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    addAction(focusFind);
    connect(focusFind, &QAction::triggered, this, Guarded([this] {
        FindEdit->setFocus();
        FindEdit->selectAll();
    }));
}

void TfrPreviewForm::addPageArea(QVBoxLayout* layout) {
    auto* split = new QSplitter(this);
    PageList = new QListWidget(split);
    // The list is capped at 160 pixels; the stretch factor and the initial sizes give the rest of
    // the width to the pages.
    PageList->setMaximumWidth(160);
    Preview = new TfrPreviewWidget(split);
    split->addWidget(PageList);
    split->addWidget(Preview);
    split->setStretchFactor(1, 1);
    split->setSizes({PageList->maximumWidth(), 1000});
    layout->addWidget(split, 1);
    StatusLabel = new QLabel(this);
    StatusLabel->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(StatusLabel);
}

void TfrPreviewForm::connectNavigation() {
    // textActivated fires both for a chosen item and for text typed and confirmed with Enter.
    connect(ZoomBox, &QComboBox::textActivated, this, Guarded(this, &TfrPreviewForm::applyZoomText));
    connect(actFirst, &QAction::triggered, this, Guarded([this] { ShowPage(0); }));
    // ShowPage clamps, so Prior on the first page and Next on the last stay where they are.
    connect(actPrior, &QAction::triggered, this, Guarded([this] { ShowPage(Preview->CurrentPage() - 1); }));
    connect(actNext, &QAction::triggered, this, Guarded([this] { ShowPage(Preview->CurrentPage() + 1); }));
    connect(actLast, &QAction::triggered, this, Guarded([this] { ShowPage(report_->PageCount() - 1); }));
    // The box is 1-based; a value that matches the current page does not scroll again.
    connect(PageEdit, &QSpinBox::valueChanged, this, Guarded([this](int v) {
        if (v - 1 != Preview->CurrentPage()) ShowPage(v - 1);
    }));
    // Row -1 comes from a cleared list and is ignored.
    connect(PageList, &QListWidget::currentRowChanged, this, Guarded([this](int row) {
        if (row >= 0 && row != Preview->CurrentPage()) ShowPage(row);
    }));
    // Fires when scrolling changes the current page, so the box, list and buttons follow.
    connect(Preview, &TfrPreviewWidget::CurrentPageChanged, this, Guarded([this](int) { updateStatus(); }));
    // FindText continues after the last hit. The not-found message is skipped for an empty search,
    // which only clears the marker.
    auto find = [this] {
        if (!FindText(FindEdit->text(), false) && !FindEdit->text().isEmpty())
            MessageBoxes::Information(QStringLiteral("Текст \"%1\" не найден").arg(FindEdit->text()));
    };
    connect(actFind, &QAction::triggered, this, Guarded(find));
    connect(FindEdit, &QLineEdit::returnPressed, this, Guarded(find));
}

void TfrPreviewForm::connectFileCommands() {
    connect(actPrint, &QAction::triggered, this, Guarded([this] {
        // A report marked empty and not meant to print when empty is refused here, before the
        // print dialog.
        if (report_->Empty && !report_->PrintIfEmpty) {
            MessageBoxes::Information(QStringLiteral("Отчет пуст: печатать нечего"));
            return;
        }
        // Sized to the whole page count, so the progress window closes once the last page is
        // printed.
        PageWork work(TfrProgressText::Print(), report_->PageCount());
        try {
            // PageWork holds a TfrBuildProgress, which cannot be copied, so it is passed by
            // reference. It lives until the printing returns.
            PrintPreparedReportWithDialog(*report_, this, std::ref(work));
        } catch (const EReportCancelled&) {
            // Stopped by the user: nothing more to say.
        }
    }));
    connect(actSave, &QAction::triggered, this, Guarded([this] {
        const QString name = AskFileName(this, QStringLiteral("Сохранить отчет"), kPreparedFilter, true);
        if (!name.isEmpty()) SaveReport(name);
    }));
    connect(actOpen, &QAction::triggered, this, Guarded([this] {
        const QString name = AskFileName(this, QStringLiteral("Открыть отчет"), kPreparedFilter, false);
        if (!name.isEmpty()) LoadReport(name);
    }));
    connect(actHelp, &QAction::triggered, this,
            Guarded([] { MessageBoxes::Show(HelpText(), QStringLiteral("Справка"), MsgIcon::Information, MsgButtons::Ok); }));
    // Close and Esc both reject; the window never accepts.
    connect(actClose, &QAction::triggered, this, &QDialog::reject);
}

bool TfrPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    return RunGuarded(false, [&] {
        if (event->type() == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Only Ctrl+Home and Ctrl+End are taken from the editors; every other key reaches them
            // as usual.
            if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
                // Left unaccepted, the key goes to the window's shortcuts.
                event->ignore();
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

QString TfrPreviewForm::HelpText() {
    // Lines are separated with \r\n.
    return QStringLiteral(
        "Предварительный просмотр отчета\r\n\r\n"
        "Масштаб: выберите в списке или введите число процентов.\r\n"
        "Страницы: PgUp / PgDn - предыдущая / следующая, Ctrl+Home / Ctrl+End - первая / последняя; "
        "номер страницы можно ввести или выбрать в списке слева.\r\n"
        "Поиск: Ctrl+F - поле поиска, Enter или F3 - найти далее.\r\n"
        "Ctrl+P - печать, Ctrl+O - открыть подготовленный отчет (*.frp), Ctrl+S - сохранить его.\r\n"
        "Экспорт - сохранить отчет в другом формате.\r\n"
        "Esc - закрыть окно.");
}

void TfrPreviewForm::RefreshPages() {
    // Signals stay blocked while the list and the page range are rebuilt, so neither calls
    // ShowPage halfway.
    PageList->blockSignals(true);
    PageList->clear();
    for (int i = 0; i < report_->PageCount(); ++i) PageList->addItem(QStringLiteral("Страница %1").arg(i + 1));
    PageList->blockSignals(false);
    PageEdit->blockSignals(true);
    // At least 1, so the box stays usable with an empty report.
    PageEdit->setMaximum(std::max(1, report_->PageCount()));
    PageEdit->blockSignals(false);
    // The page box widens with the count: the window keeps the whole
    // toolbar in view rather than let commands fall into its overflow.
    ToolBar->setMinimumWidth(ToolBar->sizeHint().width());
    // SetReport goes back to page 0 and clears the layout cache.
    Preview->SetReport(report_);
    // A new set of pages starts the search over.
    findPage_ = 0, findObject_ = -1;
    updateStatus();
}

void TfrPreviewForm::ShowPage(int page) {
    // With no pages there is nothing to show.
    if (report_->PageCount() == 0) return;
    Preview->SetCurrentPage(std::clamp(page, 0, report_->PageCount() - 1));
    updateStatus();
}

void TfrPreviewForm::updateStatus() {
    const int n = report_->PageCount();
    // 0 with no pages, so the status reads "Страница 0 из 0" and every navigation button is
    // disabled.
    const int cur = n ? Preview->CurrentPage() + 1 : 0;
    StatusLabel->setText(QStringLiteral("Страница %1 из %2").arg(cur).arg(n));
    PageEdit->blockSignals(true);
    // The box never goes below its minimum of 1, even with no pages.
    PageEdit->setValue(std::max(1, cur));
    PageEdit->blockSignals(false);
    PageList->blockSignals(true);
    // With no pages the row is -1, which clears the selection.
    PageList->setCurrentRow(cur - 1);
    PageList->blockSignals(false);
    actFirst->setEnabled(cur > 1);
    actPrior->setEnabled(cur > 1);
    actNext->setEnabled(cur < n);
    actLast->setEnabled(cur < n);
}

void TfrPreviewForm::applyZoomText(const QString& text) {
    if (text == QStringLiteral("Вся страница")) {
        Preview->SetZoomMode(TfrPreviewWidget::zmWholePage);
    } else if (text == QStringLiteral("По ширине")) {
        Preview->SetZoomMode(TfrPreviewWidget::zmPageWidth);
    } else {
        // "150%" and "150" both give 1.5.
        QString digits = text;
        digits.remove(u'%');
        bool ok = false;
        const int percent = digits.trimmed().toInt(&ok);
        // Text that is not a number, or falls outside 10..800, leaves the zoom as it was.
        if (ok && percent >= 10 && percent <= 800) Preview->SetZoom(percent / 100.0);
    }
    updateStatus();
}

bool TfrPreviewForm::FindText(const QString& text, bool fromStart) {
    // Set before the empty check, so an empty search clears the marker.
    Preview->SetHighlight(text);
    if (text.isEmpty()) return false;
    // The position names the last hit; the scan resumes one object after it.
    if (fromStart) findPage_ = 0, findObject_ = -1;
    for (int p = findPage_; p < report_->PageCount(); ++p) {
        const auto& objects = report_->Pages[size_t(p)].Objects;
        // Only the page of the last hit starts past it: after object 5 on page 2, the scan goes on
        // from object 6 there.
        for (int i = p == findPage_ ? findObject_ + 1 : 0; i < int(objects.size()); ++i)
            if (objects[size_t(i)].Text.contains(text, Qt::CaseInsensitive)) {
                findPage_ = p, findObject_ = i;
                ShowPage(p);
                return true;
            }
    }
    // When nothing more is found, the next search starts again from the first page.
    findPage_ = 0, findObject_ = -1;   // the next search starts over
    return false;
}

void TfrPreviewForm::SaveReport(const QString& fileName) {
    try {
        // A failed save shows its message and leaves the report and the view as they are.
        report_->SaveToFile(fileName);
    } catch (const EReportError& e) {
        MessageBoxes::Error(e.message());
    }
}

void TfrPreviewForm::LoadReport(const QString& fileName) {
    try {
        // Load leaves the report unchanged on error, so the view is not refreshed then.
        report_->LoadFromFile(fileName);
    } catch (const EReportError& e) {
        MessageBoxes::Error(e.message());
        return;
    }
    // A loaded file brings new pages, so the list, the page range, the view and the search start
    // over.
    RefreshPages();
}

void TfrPreviewForm::ExportReport(int filterIndex, const QString& fileName) {
    // A long export shows how far it is and can be cancelled; cancelled, it
    // leaves the file that was there as it was.
    PageWork work(TfrProgressText::Export(), report_->PageCount());
    try {
        // A negative index means PDF, which has no filter object.
        if (filterIndex < 0) {
            ExportPreparedToPdf(*report_, fileName, std::ref(work));
        } else {
            TfrExportFilter* filter = exportFilters_.at(filterIndex);
            // The filter reports its pages to the local PageWork.
            filter->OnProgress = std::ref(work);
            // The custom deleter clears OnProgress on every way out, an exception included, so the
            // filter keeps no hold on the local PageWork.
            const std::unique_ptr<TfrExportFilter, void (*)(TfrExportFilter*)> unhook(
                filter, [](TfrExportFilter* f) { f->OnProgress = nullptr; });
            filter->ExportTo(*report_, fileName);
        }
    } catch (const EReportCancelled&) {
        // Stopped by the user: nothing more to say.
    } catch (const EReportError& e) {
        MessageBoxes::Error(e.message());
    }
}

// Shows the report's own prepared pages in a modal preview titled with the report's title; opening
// a file there replaces those pages.
void TfrReport::ShowPreparedReport() {
    TfrPreviewForm form(prepared_.get());
    form.setWindowTitle(QStringLiteral("Предварительный просмотр - %1").arg(Title));
    form.exec();
}
