/*
 * Draws and drives the on-screen part of a TdxDBGrid: a header, a cell delegate, a row tree, a
 * group panel, band and footer strips, and the TdxDBGridView that lays them out in a column and
 * connects their signals. Rows come from the grid's groupsModel; the delegate and header paint
 * each column at the place the view assigns it, so a record of several lines keeps its columns
 * inside one band section. Edits go back through WriteCellText and PostRecord, and a refused edit
 * is reopened by editRefused. The view sets tree->syncing while it changes sections or the current
 * index itself, so the slots and currentChanged do not write those changes back into the grid.
 * refresh runs applyColumns before anything that reads the column layout, and ends with
 * selectCurrent.
 */
#include "platform/grid/DBGrid_view.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGrid_model.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

namespace {
// Builds the mask for one option flag so it can be tested against OptionsView or OptionsBehavior;
// bit(3) gives 8.
constexpr unsigned bit(int n) { return 1u << n; }
// The width of one group level: the indent step, and the zone where a click toggles a group row.
constexpr int kGlyph = kGridGlyph;

// Fills a small triangle, 8 px wide and 5 px tall, centred in r, pointing up or down; used for
// sort marks and filter buttons.
void drawTriangle(QPainter* p, const QRect& r, bool up, const QColor& color) {
    const QPointF c = QRectF(r).center();
    QPolygonF tri;
    // Pointing up, the base is 2 px below the centre and the apex 3 px above it; pointing down,
    // the triangle is mirrored.
    if (up) tri << QPointF(c.x() - 4, c.y() + 2) << QPointF(c.x() + 4, c.y() + 2) << QPointF(c.x(), c.y() - 3);
    else tri << QPointF(c.x() - 4, c.y() - 2) << QPointF(c.x() + 4, c.y() - 2) << QPointF(c.x(), c.y() + 3);
    // save and restore put back the caller's pen, brush and antialiasing, so painting after a mark
    // is unaffected.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(Qt::NoPen);
    p->setBrush(color);
    p->drawPolygon(tri);
    p->restore();
}

// Any alignment other than right or centre becomes left; vertical centring is always added.
Qt::Alignment alignmentOf(TAlignment a) {
    return (a == taRightJustify ? Qt::AlignRight : a == taCenter ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

// The custom condition of the automatic filter.
class TdxFilterDialog : public QDialog {
public:
    // The combo's rows are indexed like TdxColumnFilter::Operator, because showFilterPopup
    // converts the chosen index straight to an Operator and presets it from a stored op.
    TdxFilterDialog(const QString& caption, QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Условие отбора"));
        auto* lay = new QFormLayout(this);
        op = new QComboBox(this);
        op->addItems(TdxColumnFilter::OperatorNames());
        value = new QLineEdit(this);
        lay->addRow(new QLabel(caption, this));
        lay->addRow(QStringLiteral("Условие:"), op);
        lay->addRow(QStringLiteral("Значение:"), value);
        lay->addRow(NewOkCancelBox(this, QStringLiteral("Отмена")));
    }
    // Public so that showFilterPopup can preset both fields from the old filter and read them
    // after exec.
    QComboBox* op;
    QLineEdit* value;
};
}  // namespace

// --- header -------------------------------------------------------------------------------------------

TdxGridHeader::TdxGridHeader(TdxDBGrid* grid, TdxDBGridView* view)
    : QHeaderView(Qt::Horizontal), grid_(grid), view_(view) {
    // The header's own sort indicator stays off; paintMarks draws sort triangles only for columns
    // in the grid's sort list.
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setMinimumSectionSize(8);
}

// The height holds HeaderPanelRowCount lines of the header font plus 8 px, with at least one line;
// two rows at a line spacing of 16 give 40.
QSize TdxGridHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    const int rows = qMax(1, grid_->HeaderPanelRowCount);
    s.setHeight(rows * QFontMetrics(font()).lineSpacing() + 8);
    return s;
}

// Walks the shown sections in visual order and, within each, the places the view assigns; returns
// that column's sub-rectangle, or an empty rect when the column is not shown. In single-line mode
// a section holds just its own column.
QRect TdxGridHeader::columnRect(int column) const {
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        if (isSectionHidden(logical)) continue;
        for (const TdxGridPlace& p : view_->places(logical))
            if (p.column == column)
                return p.in(QRect(view_->sectionX(logical), 0, sectionSize(logical), height()), view_->lines());
    }
    return QRect();
}

// Finds the section under x first, then the place whose rectangle holds the point; -1 over empty
// header space.
int TdxGridHeader::columnAt(const QPoint& pos) const {
    const int section = view_->sectionAtX(pos.x());
    if (section < 0) return -1;
    const int x = view_->sectionX(section);
    for (const TdxGridPlace& p : view_->places(section))
        if (p.in(QRect(x, 0, sectionSize(section), height()), view_->lines()).contains(pos)) return p.column;
    return -1;
}

// A 14 px wide button at the column's right edge, inset 2 px top and bottom; empty when the column
// has no filter button or is not shown.
QRect TdxGridHeader::filterButtonRect(int column) const {
    if (!grid_->HasFilterButton(column)) return QRect();
    const QRect r = columnRect(column);
    return r.isValid() ? QRect(r.right() - 15, r.top() + 2, 14, r.height() - 4) : QRect();
}

// Lays marks from the right edge leftwards: first the filter button, then, 16 px further left, the
// sort triangle.
void TdxGridHeader::paintMarks(QPainter* painter, const QRect& rect, int column) const {
    int right = rect.right() - 2;
    if (grid_->HasFilterButton(column)) {
        const QRect button(right - 14, rect.top() + 2, 14, rect.height() - 4);
        // A blue arrow tells the user the column is filtered; kind fkNone means no filter.
        const bool filtered = grid_->ColumnFilter(grid_->Columns(column)).kind != TdxColumnFilter::fkNone;
        painter->fillRect(button, palette().button());
        painter->setPen(palette().mid().color());
        painter->drawRect(button.adjusted(0, 0, -1, -1));
        drawTriangle(painter, button, false, filtered ? QColor(Qt::blue) : palette().buttonText().color());
        right -= 16;
    }
    const TdxTreeListColumnSort sorted = grid_->Columns(column)->Sorted;
    // The triangle shows only for columns both marked as sorted and present in the grid's sort
    // list.
    if (sorted != csNone && grid_->SortColumns().contains(grid_->Columns(column)))
        drawTriangle(painter, QRect(right - 12, rect.top(), 12, rect.height()), sorted == csUp,
                     palette().buttonText().color());
}

// Paints one column's header cell inside a band section with the style's header look. Clipping
// keeps the style from drawing past the cell into its neighbours.
void TdxGridHeader::paintColumn(QPainter* painter, const QRect& rect, int column) const {
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = column;
    opt.text = grid_->Columns(column)->HeaderText();
    opt.textAlignment = defaultAlignment();
    // Middle position keeps the style from giving the cell the end-cap look of a first or last
    // section.
    opt.position = QStyleOptionHeader::Middle;
    opt.state |= QStyle::State_Raised;
    painter->save();
    painter->setClipRect(rect);
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
    paintMarks(painter, rect, column);
}

// With several lines the section is a band, so each of its columns is painted at its own place;
// otherwise the section is the column and is painted normally.
void TdxGridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const {
    if (view_->lines() > 1) {
        // A band's columns over its header rows.
        for (const TdxGridPlace& p : view_->places(logical))
            paintColumn(painter, p.in(rect, view_->lines()), p.column);
        return;
    }
    // Saved and restored around the base painter so the marks start from the painter state this
    // method was given.
    painter->save();
    QHeaderView::paintSection(painter, rect, logical);
    painter->restore();
    paintMarks(painter, rect, logical);
}

// After the normal paint, held sections are painted again at the view's positions with their
// background filled first, so sections scrolled beneath them do not show through.
void TdxGridHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    const QList<int> held = view_->heldNow();
    if (held.isEmpty()) return;
    QPainter painter(viewport());
    for (int s : held) {
        const QRect r(view_->sectionX(s), 0, sectionSize(s), viewport()->height());
        painter.fillRect(r, palette().button());
        paintSection(&painter, r, s);
    }
}

// A left click on a filter button opens the popup and goes no further, so no section move or
// resize starts.
void TdxGridHeader::mousePressEvent(QMouseEvent* event) {
    RunGuarded([&] {
        const QPoint pos = event->position().toPoint();
        const int column = columnAt(pos);
        if (event->button() == Qt::LeftButton && column >= 0 && filterButtonRect(column).contains(pos)) {
            view_->showFilterPopup(column);
            return;
        }
        // pressed_ is -1 for any other button, so only a left press can group or sort on release.
        pressed_ = event->button() == Qt::LeftButton ? column : -1;
        pressPos_ = pos;
        // A band held in place is neither moved nor sized under the scrolled ones.
        heldPress_ = event->button() == Qt::LeftButton && view_->sectionHeld(view_->sectionAtX(pos.x()));
        // The base handler never sees a press on a held band; mouseReleaseEvent then detects the
        // click itself.
        if (heldPress_) return;
        QHeaderView::mousePressEvent(event);
    });
}

// While a held band is pressed, or when hovering with no button over one, the resize cursor is
// withheld and the base handler is skipped.
void TdxGridHeader::mouseMoveEvent(QMouseEvent* event) {
    RunGuarded([&] {
        // Over a held band no edge of a section scrolled beneath it is offered.
        if (heldPress_ || (event->buttons() == Qt::NoButton &&
                           view_->sectionHeld(view_->sectionAtX(event->position().toPoint().x())))) {
            unsetCursor();
            return;
        }
        QHeaderView::mouseMoveEvent(event);
    });
}

// The press state is copied and reset first, so every return below leaves the header ready for the
// next press.
void TdxGridHeader::mouseReleaseEvent(QMouseEvent* event) {
    RunGuarded([&] {
        const int pressed = pressed_;
        const bool held = heldPress_;
        pressed_ = -1;
        heldPress_ = false;
        const QPoint global = event->globalPosition().toPoint();
        // A left-pressed column dropped inside the visible group panel groups the grid by that
        // column, unless the column has DisableGrouping.
        if (pressed >= 0 && grid_->ShowGroupPanel && view_->groupPanel->isVisible() &&
            view_->groupPanel->rect().contains(view_->groupPanel->mapFromGlobal(global))) {
            if (!held) {
                // A header dropped on the group panel: the move ends where it began.
                QMouseEvent back(QEvent::MouseButtonRelease, QPointF(pressPos_), mapToGlobal(QPointF(pressPos_)),
                                 event->button(), event->buttons(), event->modifiers());
                // ignoreClick_ keeps the sectionClicked slot from sorting on this synthetic
                // release.
                ignoreClick_ = true;
                QHeaderView::mouseReleaseEvent(&back);
                ignoreClick_ = false;
            }
            TdxDBTreeListColumn* column = grid_->Columns(pressed);
            if (!column->DisableGrouping) grid_->GroupByColumn(column);
            return;
        }
        // For a held press the base handler saw no press, so a release over the same column counts
        // as the click.
        if (held) {
            if (pressed >= 0 && columnAt(event->position().toPoint()) == pressed) view_->headerClicked(pressed);
            return;
        }
        // clicked_ lets the sectionClicked slot sort the column actually pressed rather than the
        // logical section, which in band mode holds several columns; it is cleared again right
        // after.
        clicked_ = pressed;
        QHeaderView::mouseReleaseEvent(event);
        clicked_ = -1;
    });
}

// --- delegate ------------------------------------------------------------------------------------------

TdxGridDelegate::TdxGridDelegate(TdxDBGrid* grid, TdxDBGridView* view)
    : QStyledItemDelegate(view), grid_(grid), view_(view) {}

// Height of the preview strip below each record: PreviewLines lines (at least one) of the preview
// font plus 4 px, or 0 when previews are hidden. Two lines at a spacing of 15 give 34.
int TdxGridDelegate::previewHeight() const {
    if (!grid_->PreviewShown()) return 0;
    const int lines = grid_->PreviewLines > 0 ? grid_->PreviewLines : 1;
    return lines * QFontMetrics(ToQFont(*grid_->PreviewFont())).lineSpacing() + 4;
}

// Group rows are painted whole by this branch: a button-coloured bar, a bottom rule, a 9 px expand
// box indented by level, and the caption after it.
void TdxGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (index.data(GridGroupRole).toBool()) {
        const int level = index.data(GridLevelRole).toInt();
        const bool expanded = index.data(GridExpandedRole).toBool();
        QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(r, selected ? option.palette.highlight() : option.palette.button());
        painter->setPen(option.palette.mid().color());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        // The box sits at level * kGlyph + 3, inside the zone TdxGridTree::mousePressEvent treats
        // as the toggle.
        const QRect box(r.left() + level * kGlyph + 3, r.center().y() - 4, 9, 9);
        painter->setPen(option.palette.dark().color());
        painter->fillRect(box, option.palette.base());
        painter->drawRect(box);
        painter->drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
        // The vertical stroke turns the minus into a plus on a collapsed group.
        if (!expanded) painter->drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
        painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.buttonText().color());
        painter->drawText(r.adjusted(box.right() + 6, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data().toString());
        return;
    }
    const bool footer = index.data(GridFooterRole).toBool();
    const int lines = view_->lines();
    // The body leaves out the preview strip, which TdxGridTree::drawRow paints at the bottom of
    // the row; footers have no preview.
    const int body = option.rect.height() - (footer ? 0 : previewHeight());
    // Inside groups the leftmost cells start at the group's indent.
    const int indent = index.column() == view_->firstSection() ? view_->groupIndent(index) : 0;
    if (footer) painter->fillRect(option.rect, option.palette.button());
    else if (indent > 0) painter->fillRect(QRect(option.rect.left(), option.rect.top(), indent, body), option.palette.button());
    // Each place is one column laid out within this section; in single-line mode the section holds
    // just its own column.
    for (const TdxGridPlace& p : view_->places(index.column())) {
        QRect r = p.in(QRect(option.rect.left(), option.rect.top(), option.rect.width(), body), lines);
        // Only places starting at the section's left edge take the indent, so columns further
        // right keep their position.
        if (p.dx == 0) r.setLeft(r.left() + indent);
        const QModelIndex cell = index.siblingAtColumn(p.column);
        const Qt::Alignment align = alignmentOf(grid_->Columns(p.column)->Alignment);
        if (footer) {
            // A group's footer: its summaries in sunken cells under their columns.
            const QRect box = r.adjusted(1, 2, -1, -2);
            const QString text = cell.data().toString();
            // A column without a summary gets no sunken box at all.
            if (text.isEmpty()) continue;
            painter->fillRect(box, option.palette.base());
            painter->setPen(option.palette.mid().color());
            painter->drawRect(box.adjusted(0, 0, -1, -1));
            painter->setPen(option.palette.text().color());
            painter->drawText(box.adjusted(3, 0, -3, 0), align, text);
            continue;
        }
        QStyleOptionViewItem opt(option);
        opt.rect = r;
        const bool selected = option.state & QStyle::State_Selected;
        // A custom cell colour is painted only when the row is not selected, so the selection
        // highlight always wins.
        const QColor color = grid_->CellColor(index.row(), p.column, selected);
        if (color.isValid() && !selected) painter->fillRect(r, color);
        opt.displayAlignment = align;
        QStyledItemDelegate::paint(painter, opt, cell);
        // With several lines, a right and bottom rule in midlight separate the cells of one
        // record.
        if (lines > 1) {
            // The cells of a record of several lines are ruled apart.
            painter->save();
            painter->setPen(option.palette.midlight().color());
            painter->drawLine(r.topRight(), r.bottomRight());
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            painter->restore();
        }
    }
}

// One line of a record of several lines: the tree font's height plus 6 px.
int TdxGridDelegate::lineHeight() const { return QFontMetrics(view_->tree->font()).height() + 6; }

// Group rows are at least 20 px; footers take the record's lines plus 4, or at least 20 px;
// records of several lines take lines * lineHeight, e.g. 3 * 20 = 60. With auto height, the text
// is wrapped to the section width; the preview strip is then added to any non-group row.
QSize TdxGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    const int lines = view_->lines();
    if (index.data(GridGroupRole).toBool()) return QSize(s.width(), qMax(s.height(), 20));
    if (index.data(GridFooterRole).toBool())
        return QSize(s.width(), lines > 1 ? lines * lineHeight() + 4 : qMax(s.height(), 20));
    if (lines > 1) s.setHeight(lines * lineHeight());
    else if (grid_->OptionsView & bit(edgoRowAutoHeight)) {
        // The wrap width is the section less 8 px and the group indent, never below 8, so a narrow
        // section still yields a positive width.
        const int width = qMax(8, view_->header->sectionSize(index.column()) - 8 - view_->groupIndent(index));
        // A very tall bounding rectangle lets the wrapped height come out without a cap.
        const QRect r = option.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap,
                                                        index.data().toString());
        s.setHeight(qMax(s.height(), r.height() + 4));
    }
    s.setHeight(s.height() + previewHeight());
    return s;
}

// The editor covers only the body above the preview strip and starts after the group indent,
// matching where paint draws the text.
void TdxGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    opt.rect.setHeight(opt.rect.height() - previewHeight());
    if (index.column() == view_->firstSection()) opt.rect.setLeft(opt.rect.left() + view_->groupIndent(index));
    QStyledItemDelegate::updateEditorGeometry(editor, opt, index);
}

// A frameless line editor; for string fields with a positive size the text is limited to that
// size.
QWidget* TdxGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (TField* f = grid_->Columns(index.column())->Field(); f && f->DataType() == ftString && f->Size() > 0)
        editor->setMaxLength(f->Size());
    // The filter lets eventFilter see Return and Enter before the base delegate commits.
    editor->installEventFilter(const_cast<TdxGridDelegate*>(this));
    TdxDBGrid* grid = grid_;
    // textEdited fires only on user typing, so setText in setEditorData or editRefused does not
    // report an edit by itself.
    QObject::connect(editor, &QLineEdit::textEdited, editor, [grid] { grid->CellEdited(); });
    return editor;
}

// A modified editor keeps its text, so a refused entry reopened by editRefused is not overwritten
// by the stored value.
void TdxGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* e = static_cast<QLineEdit*>(editor);
    if (e->isModified()) return;  // a refused text is kept
    e->setText(grid_->EditText(index.column()));
}

// postOnCommit_ is read and cleared first, so an Enter press posts on this one commit only.
void TdxGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    RunGuarded([&] {
        auto* e = static_cast<QLineEdit*>(editor);
        auto* self = const_cast<TdxGridDelegate*>(this);
        const bool post = postOnCommit_;
        self->postOnCommit_ = false;
        // Nothing to do when the text is unchanged and no post was asked for.
        if (!e->isModified() && !post) return;
        try {
            if (e->isModified()) grid_->WriteCellText(index.column(), e->text());
            if (post) grid_->PostRecord();
            // The modified flag is cleared only after a successful write and post; a refused text
            // stays modified for setEditorData.
            e->setModified(false);
        } catch (const std::exception& error) {
            // Any exception from writing or posting hands the cell, the typed text and the message
            // to editRefused, which reopens the editor later.
            view_->editRefused(index, e->text(), QString::fromUtf8(error.what()));
        }
    });
}

// Return or Enter marks the next commit to post the record; the base filter still handles the key.
bool TdxGridDelegate::eventFilter(QObject* object, QEvent* event) {
    return RunGuarded(false, [&] {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) postOnCommit_ = true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    });
}

// --- rows ------------------------------------------------------------------------------------------------

TdxGridTree::TdxGridTree(TdxDBGrid* grid, TdxDBGridView* view) : QTreeView(view), grid_(grid), view_(view) {
    // Rows have no tree decoration and cannot expand through the view; group expansion lives in
    // the groups model.
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Typed search text is cleared 1.5 s after the last key; each key restarts the timer.
    searchReset_.setSingleShot(true);
    searchReset_.setInterval(1500);
    QObject::connect(&searchReset_, &QTimer::timeout, this, Guarded([this] { searchText_.clear(); }));
}

// Searches in the current column, or in the first shown section when there is none. A failed
// search drops the last character, so typing "abx" after a matching "ab" leaves "ab".
void TdxGridTree::search(const QString& text) {
    const int column = currentIndex().isValid() ? currentIndex().column() : view_->firstSection();
    if (grid_->SearchText(text, column) < 0) searchText_.chop(1);
}

// Keys are tried in order: group keys on a group row, record keys (insert, delete, append, cancel,
// post), auto search, and only then the tree's default.
void TdxGridTree::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] {
        const int row = currentIndex().row();
        const bool editing = state() == QAbstractItemView::EditingState;
        TdxGridGroups* groups = grid_->groupsModel();
        if (!editing && groups->isGroup(row)) {
            switch (event->key()) {
            case Qt::Key_Plus: case Qt::Key_Right: groups->setExpanded(row, true); return;
            case Qt::Key_Minus: case Qt::Key_Left: groups->setExpanded(row, false); return;
            case Qt::Key_Return: case Qt::Key_Enter: view_->toggleGroup(row); return;
            default: break;
            }
        }
        if (!editing) {
            // The keypad flag is masked off so number-pad keys compare equal to the main keys.
            const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
            try {
                if (event->key() == Qt::Key_Insert && mods == Qt::NoModifier && grid_->CanInsertFromGrid()) {
                    grid_->InsertRecordFromGrid(false);
                    return;
                }
                if (event->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
                    grid_->DeleteRecordFromGrid();
                    return;
                }
                // Down on the last row appends a new record when inserting is allowed, instead of
                // stopping.
                if (event->key() == Qt::Key_Down && mods == Qt::NoModifier && row == model()->rowCount() - 1 &&
                    grid_->CanInsertFromGrid()) {
                    grid_->InsertRecordFromGrid(true);
                    return;
                }
                // Escape and Enter fall through to the tree when the grid has nothing to cancel or
                // post.
                if (event->key() == Qt::Key_Escape && grid_->CancelRecordFromGrid()) return;
                if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && grid_->PostRecordFromGrid())
                    return;
            } catch (const std::exception& error) {
                // A failing record operation shows its message and consumes the key.
                MessageBoxes::Error(QString::fromUtf8(error.what()));
                return;
            }
            if (grid_->OptionsBehavior & bit(edgoAutoSearch)) {
                const QString text = event->text();
                if (event->key() == Qt::Key_Backspace && !searchText_.isEmpty()) {
                    searchText_.chop(1);
                    searchReset_.start();
                    return;
                }
                // Only printable text without Ctrl or Alt extends the search; shortcuts pass on to
                // the tree.
                if (!text.isEmpty() && text[0].isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
                    searchText_ += text;
                    searchReset_.start();
                    search(searchText_);
                    return;
                }
            }
        }
        QTreeView::keyPressEvent(event);
    });
}

// Left empty so the tree's own item search does not compete with the grid's auto search.
void TdxGridTree::keyboardSearch(const QString&) {}

// Tab and Backtab move among shown columns of the current record in the visual order; other moves
// keep the tree's behaviour.
QModelIndex TdxGridTree::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex cur = currentIndex();
    if ((action != MoveNext && action != MovePrevious) || !cur.isValid())
        return QTreeView::moveCursor(action, modifiers);
    // The next shown column of the same record, in the order shown; none
    // past the row's end (a tree view would go down a row instead).
    QHeaderView* h = header();
    // Hidden sections are skipped; at either end of the row an invalid index is returned.
    const int step = action == MoveNext ? 1 : -1;
    for (int v = h->visualIndex(cur.column()) + step; v >= 0 && v < h->count(); v += step) {
        const int logical = h->logicalIndex(v);
        if (!h->isSectionHidden(logical)) return cur.siblingAtColumn(logical);
    }
    return QModelIndex();
}

// A click on a group row within its level's glyph zone, from level * kGlyph up to (level + 1) *
// kGlyph, toggles the group instead of selecting.
void TdxGridTree::mousePressEvent(QMouseEvent* event) {
    RunGuarded([&] {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && grid_->groupsModel()->isGroup(index.row())) {
            const int level = grid_->groupsModel()->level(index.row());
            const int x = event->position().toPoint().x() - visualRect(index).left();
            if (x >= level * kGlyph && x < level * kGlyph + kGlyph) {
                view_->toggleGroup(index.row());
                return;
            }
        }
        QTreeView::mousePressEvent(event);
    });
}

// A double click anywhere on a group row toggles it. On other rows the tree runs first, so editing
// may start, then DblClick is raised for every row except footers.
void TdxGridTree::mouseDoubleClickEvent(QMouseEvent* event) {
    RunGuarded([&] {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && grid_->groupsModel()->isGroup(index.row())) {
            view_->toggleGroup(index.row());
            return;
        }
        QTreeView::mouseDoubleClickEvent(event);
        if (index.isValid() && !grid_->groupsModel()->isFooter(index.row())) grid_->DblClick();
    });
}

// Only a user move to another row of a record reaches SetFocusedRow: syncing moves, group or
// footer rows (record < 0) and moves within the same row are ignored.
void TdxGridTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    RunGuarded([&] {
        QTreeView::currentChanged(current, previous);
        if (syncing || !current.isValid()) return;
        const int record = grid_->groupsModel()->record(current.row());
        if (record < 0 || (previous.isValid() && previous.row() == current.row())) return;
        try {
            grid_->SetFocusedRow(record);
        } catch (const EAbort&) {
            // A refused cell text holds the record; its own message says why.
            QTimer::singleShot(0, view_, Guarded([this] { view_->selectCurrent(); }));
        } catch (const std::exception& error) {
            // The record left behind could not be stored: the cursor stays on it.
            const QString text = QString::fromUtf8(error.what());
            // Deferred so the message and the return to the stored record happen after this
            // selection change has finished.
            QTimer::singleShot(0, view_, Guarded([this, text] {
                MessageBoxes::Error(text);
                view_->selectCurrent();
            }));
        }
    });
}

// The grid's exit cancel runs only when focus leaves the tree and its children such as the editor,
// and not for popups or a window switch.
void TdxGridTree::focusOutEvent(QFocusEvent* event) {
    RunGuarded([&] {
        QTreeView::focusOutEvent(event);
        QWidget* next = QApplication::focusWidget();
        if (next && (next == this || isAncestorOf(next))) return;
        if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) return;
        grid_->CancelOnExit();
    });
}

// Group rows are drawn by the delegate over the whole viewport width at x 0, without the tree's
// columns.
void TdxGridTree::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (grid_->groupsModel()->isGroup(index.row())) {
        // A group row spans the rows' width and does not scroll sideways, so
        // its caption and expand button stay in sight.
        QStyleOptionViewItem opt(option);
        opt.rect = QRect(0, option.rect.top(), viewport()->width(), option.rect.height());
        const QModelIndex cell = index.siblingAtColumn(0);
        // The selected and focus states are worked out here, since the tree's row option does not
        // match a row spanning the viewport.
        if (selectionModel()->isSelected(cell) || selectionModel()->isRowSelected(index.row(), index.parent()))
            opt.state |= QStyle::State_Selected;
        else opt.state &= ~QStyle::State_Selected;
        if (cell == currentIndex() && hasFocus()) opt.state |= QStyle::State_HasFocus;
        itemDelegate()->paint(painter, opt, cell);
        return;
    }
    QTreeView::drawRow(painter, option, index);
    // Data rows are drawn by the tree, then held cells on top, then the preview strip.
    drawHeldCells(painter, option, index);
    const int preview = view_->delegate->previewHeight();
    // Previews belong only to data rows; footers are skipped as well.
    if (preview <= 0 || model()->data(index, GridGroupRole).toBool() || model()->data(index, GridFooterRole).toBool())
        return;
    // The strip lies in the bottom preview px of the row, the space the delegate left out of the
    // cell body.
    QRect r(option.rect.left(), option.rect.bottom() - preview + 1, option.rect.width(), preview);
    const bool selected = selectionModel()->isRowSelected(index.row(), index.parent());
    QColor color = grid_->PreviewColor(index.row(), selected);
    painter->fillRect(r, selected ? palette().highlight().color() : color.isValid() ? color : palette().base().color());
    painter->setFont(ToQFont(*grid_->PreviewFont()));
    painter->setPen(selected ? palette().highlightedText().color() : ToQColor(grid_->PreviewFont()->Color()));
    // The text is indented by one glyph width plus 4 px and wraps within the strip.
    painter->drawText(r.adjusted(kGlyph + 4, 1, -4, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      grid_->PreviewText(index.row()));
}

// A sideways scroll repaints rows, header, bands and footer in full, because held bands must be
// redrawn at their fixed place.
void TdxGridTree::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    if (dx) {
        // Held bands stay where they are: everything is drawn again.
        viewport()->update();
        view_->header->viewport()->update();
        view_->bands->update();
        view_->footer->update();
    }
}

// --- group panel -------------------------------------------------------------------------------------------

TdxGroupPanel::TdxGroupPanel(TdxDBGrid* grid, TdxDBGridView* view) : QWidget(view), grid_(grid), view_(view) {
    // Fixed height, taken from sizeHint, and full width.
    setObjectName(QStringLiteral("GroupPanel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Boxes step down half a box height per grouping level; with h = 24 and three groups the height is
// 12 + 24 + 24 = 60. With none, one line plus 12 px holds the hint text.
QSize TdxGroupPanel::sizeHint() const {
    const int h = fontMetrics().height() + 8;
    const int n = int(grid_->GroupColumns().size());
    return QSize(200, n == 0 ? h + 12 : 12 + h + (n - 1) * h / 2);
}

// x adds, for each earlier box, its caption width plus 30 px and an 8 px gap; y steps down h / 2
// per index. Out-of-range indexes give an empty rect.
QRect TdxGroupPanel::boxRect(int i) const {
    const QList<TdxDBTreeListColumn*> columns = grid_->GroupColumns();
    if (i < 0 || i >= columns.size()) return QRect();
    const int h = fontMetrics().height() + 8;
    int x = 8;
    for (int k = 0; k < i; ++k) x += fontMetrics().horizontalAdvance(columns[k]->HeaderText()) + 30 + 8;
    const int w = fontMetrics().horizontalAdvance(columns[i]->HeaderText()) + 30;
    return QRect(x, 6 + i * h / 2, w, h);
}

void TdxGroupPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(grid_->GroupPanelColor));
    const QList<TdxDBTreeListColumn*> columns = grid_->GroupColumns();
    if (columns.isEmpty()) {
        p.setPen(ToQColor(grid_->GroupPanelFontColor));
        p.drawText(rect().adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, dxGroupPanelText());
        return;
    }
    for (int i = 0; i < columns.size(); ++i) {
        const QRect r = boxRect(i);
        // Each box after the first is joined to the one before by a line down from 8 px inside its
        // left edge and then right to the box.
        if (i > 0) {
            const QRect prev = boxRect(i - 1);
            p.setPen(Qt::black);
            p.drawLine(prev.left() + 8, prev.bottom(), prev.left() + 8, r.center().y());
            p.drawLine(prev.left() + 8, r.center().y(), r.left(), r.center().y());
        }
        p.fillRect(r, palette().button());
        p.setPen(palette().dark().color());
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().buttonText().color());
        p.drawText(r.adjusted(6, 0, -20, 0), Qt::AlignLeft | Qt::AlignVCenter, columns[i]->HeaderText());
        // The arrow points up unless the group column is sorted down.
        drawTriangle(&p, QRect(r.right() - 18, r.top(), 14, r.height()), columns[i]->Sorted != csDown,
                     palette().buttonText().color());
    }
}

// The loop has no break, so where boxes overlap the later one wins the press.
void TdxGroupPanel::mousePressEvent(QMouseEvent* event) {
    RunGuarded([&] {
        pressed_ = -1;
        for (int i = 0; i < grid_->GroupColumns().size(); ++i)
            if (boxRect(i).contains(event->position().toPoint())) pressed_ = i;
        if (pressed_ >= 0) setCursor(Qt::DragMoveCursor);
    });
}

// A release outside the panel ungroups the pressed column; a release on the same box changes its
// sort direction; a release elsewhere in the panel does nothing.
void TdxGroupPanel::mouseReleaseEvent(QMouseEvent* event) {
    RunGuarded([&] {
        unsetCursor();
        const int pressed = pressed_;
        pressed_ = -1;
        const QList<TdxDBTreeListColumn*> columns = grid_->GroupColumns();
        if (pressed < 0 || pressed >= columns.size()) return;
        TdxDBTreeListColumn* column = columns[pressed];
        if (!rect().contains(event->position().toPoint())) {
            // Dragged back out of the panel: no longer grouped.
            grid_->UngroupColumn(column);
        } else if (boxRect(pressed).contains(event->position().toPoint())) {
            // A click turns the group's order round.
            grid_->SetColumnSort(column, column->Sorted == csDown ? csUp : csDown, true);
        }
    });
}

// --- bands and footer -----------------------------------------------------------------------------------

TdxGridStrip::TdxGridStrip(TdxDBGrid* grid, TdxDBGridView* view, Kind kind)
    : QWidget(view), grid_(grid), view_(view), kind_(kind) {
    // Mouse tracking on the band strip only, so hovering a band edge can show the resize cursor.
    setObjectName(kind == Bands ? QStringLiteral("BandRow") : QStringLiteral("Footer"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(kind == Bands);
}

// Finds a band whose right edge lies within 3 px of x and whose Sizing is set; returns its index
// and rectangle, or -1. The footer never resizes.
int TdxGridStrip::bandEdgeAt(int x, QRect* cell) const {
    if (kind_ != Bands) return -1;
    for (const Cell& c : cells())
        if (c.key >= 0 && qAbs(x - (c.rect.right() + 1)) <= 3 && grid_->Band(c.key)->Sizing) {
            if (cell) *cell = c.rect;
            return c.key;
        }
    return -1;
}

// The band's left edge is kept so that any later x gives the new width as x - sizingLeft_.
void TdxGridStrip::mousePressEvent(QMouseEvent* event) {
    RunGuarded([&] {
        QRect cell;
        const int band = event->button() == Qt::LeftButton ? bandEdgeAt(event->position().toPoint().x(), &cell) : -1;
        if (band < 0) return QWidget::mousePressEvent(event);
        sizing_ = band;
        sizingLeft_ = cell.left();
    });
}

// While dragging, the band is resized on each move; otherwise the cursor shows whether an edge is
// under it.
void TdxGridStrip::mouseMoveEvent(QMouseEvent* event) {
    RunGuarded([&] {
        const int x = event->position().toPoint().x();
        if (sizing_ >= 0) {
            view_->resizeBand(sizing_, x - sizingLeft_);
            return;
        }
        if (bandEdgeAt(x, nullptr) >= 0) setCursor(Qt::SplitHCursor);
        else unsetCursor();
    });
}

void TdxGridStrip::mouseReleaseEvent(QMouseEvent* event) {
    RunGuarded([&] {
        if (sizing_ < 0) return QWidget::mouseReleaseEvent(event);
        view_->resizeBand(sizing_, event->position().toPoint().x() - sizingLeft_);
        sizing_ = -1;
        unsetCursor();
    });
}

QSize TdxGridStrip::sizeHint() const {
    const QFont f = kind_ == Bands ? ToQFont(*grid_->BandFont()) : font();
    const int line = QFontMetrics(f).height() + 8;
    // The footer has the records' lines.
    return QSize(200, kind_ == Footer && view_->lines() > 1 ? view_->lines() * (line - 2) : line);
}

// Positions are shifted by rowsOrigin because the strip spans the view while sections are placed
// within the tree viewport.
QList<TdxGridStrip::Cell> TdxGridStrip::cells() const {
    QList<Cell> out;
    const int origin = view_->rowsOrigin();
    if (kind_ == Footer) {
        for (const TdxDBGridView::ColumnCell& c : view_->columnCells(height()))
            out << Cell{c.column, c.rect.translated(origin, 0), view_->footerTexts.value(c.column)};
        return out;
    }
    // A band over the sections of its columns (or over its one section).
    QHeaderView* header = view_->header;
    QList<Cell> held;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical)) continue;
        // Held sections are collected apart and appended last, so paintEvent draws them over the
        // scrolled ones.
        QList<Cell>& to = view_->sectionHeld(logical) ? held : out;
        const QRect r(origin + view_->sectionX(logical), 0, header->sectionSize(logical), height());
        const int band = grid_->ColumnBand(grid_->Columns(logical));
        // Adjacent sections of the same band merge into one cell; a column without a band (key -1)
        // gets its own cell and no caption.
        if (!to.isEmpty() && to.last().key == band && to.last().rect.right() + 1 == r.left())
            to.last().rect.setRight(r.right());
        else to << Cell{band, r, band >= 0 ? grid_->Band(band)->Caption : QString()};
    }
    return out + held;
}

// Drawing is clipped to the width of the rows' viewport, so cells do not spill over the area left
// of it.
void TdxGridStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    const int left = view_->rowsOrigin();
    p.setClipRect(QRect(left, 0, view_->tree->viewport()->width(), height()));
    if (kind_ == Bands) p.setFont(ToQFont(*grid_->BandFont()));
    for (const Cell& c : cells()) {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = c.rect;
        opt.text = QString();
        opt.state |= QStyle::State_Raised;
        if (kind_ == Bands) {
            style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
            const Qt::Alignment a = c.key >= 0 ? alignmentOf(grid_->Band(c.key)->Alignment) : Qt::AlignCenter;
            // Inside this branch the band font's colour is always the one used.
            p.setPen(kind_ == Bands ? ToQColor(grid_->BandFont()->Color()) : palette().buttonText().color());
            p.drawText(c.rect.adjusted(4, 0, -4, 0), a | Qt::AlignVCenter, c.text);
        } else {
            const QRect cell = c.rect.adjusted(1, 2, -1, -2);
            p.fillRect(c.rect, palette().button());
            p.fillRect(cell, palette().base());
            p.setPen(palette().mid().color());
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(palette().text().color());
            // Footer cells align their summary text like their column.
            p.drawText(cell.adjusted(3, 0, -3, 0), alignmentOf(grid_->Columns(c.key)->Alignment), c.text);
        }
    }
}

// --- the whole view --------------------------------------------------------------------------------------

TdxDBGridView::TdxDBGridView(TdxDBGrid* grid, QWidget* parent) : QWidget(parent), grid_(grid) {
    // Top to bottom: group panel, bands, the rows (taking all extra height) and footer.
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    groupPanel = new TdxGroupPanel(grid, this);
    bands = new TdxGridStrip(grid, this, TdxGridStrip::Bands);
    tree = new TdxGridTree(grid, this);
    header = new TdxGridHeader(grid, this);
    tree->setHeader(header);
    delegate = new TdxGridDelegate(grid, this);
    tree->setItemDelegate(delegate);
    tree->setModel(grid->groupsModel());
    footer = new TdxGridStrip(grid, this, TdxGridStrip::Footer);
    lay->addWidget(groupPanel);
    lay->addWidget(bands);
    lay->addWidget(tree, 1);
    lay->addWidget(footer);
    auto strips = [this] {
        bands->update();
        footer->update();
    };
    // In band mode a resized section sets its band's width and relays the places; in single-line
    // mode the column width goes to the grid. Resizes made while syncing are not written back.
    QObject::connect(header, &QHeaderView::sectionResized, this, Guarded([this, strips](int logical, int, int size) {
        if (lines_ > 1) {
            // A section is a band: its columns share the new width.
            const int band = grid_->ColumnBand(grid_->Columns(logical));
            if (!tree->syncing && band >= 0) grid_->Band(band)->Width = size;
            layoutPlaces();
            tree->viewport()->update();
        } else if (!tree->syncing) {
            grid_->ColumnResized(logical, size);
        }
        strips();
        // With auto height, row heights depend on the wrap width, so rows are laid out again.
        if (grid_->OptionsView & bit(edgoRowAutoHeight)) tree->doItemsLayout();
    }));
    // The strips always repaint; the grid gets the new visual order of logical sections only for
    // moves made by the user.
    QObject::connect(header, &QHeaderView::sectionMoved, this, Guarded([this, strips] {
        strips();
        if (tree->syncing) return;
        QList<int> order;
        for (int v = 0; v < header->count(); ++v) order << header->logicalIndex(v);
        grid_->ColumnsMoved(order);
    }));
    QObject::connect(header, &QHeaderView::geometriesChanged, this, Guarded(strips));
    QObject::connect(tree->horizontalScrollBar(), &QScrollBar::valueChanged, this, Guarded(strips));
    // The header's clicked_ names the column actually pressed; ignoreClick_ drops the synthetic
    // release of a group drop.
    QObject::connect(header, &QHeaderView::sectionClicked, this, Guarded([this](int logical) {
        if (!header->ignoreClick_) headerClicked(header->clicked_ >= 0 ? header->clicked_ : logical);
    }));
    // After each reset, every group row spans all columns so its caption is not cut at the first
    // column.
    QObject::connect(grid->groupsModel(), &QAbstractItemModel::modelReset, this, Guarded([this] {
        // Group rows span every column.
        TdxGridGroups* groups = grid_->groupsModel();
        if (grid_->GroupColumns().isEmpty()) return;
        for (int r = 0; r < groups->rowCount(); ++r)
            if (groups->isGroup(r)) tree->setFirstColumnSpanned(r, QModelIndex(), true);
    }));
}

// The tree viewport's left edge in this view's coordinates; the strips shift their cells by it.
int TdxDBGridView::rowsOrigin() const { return tree->viewport()->mapTo(this, QPoint(0, 0)).x(); }

// Sorts only with AutoSort on and a valid column; Shift adds the column to the current sort
// instead of replacing it.
void TdxDBGridView::headerClicked(int column) {
    if (column < 0 || column >= grid_->ColumnCount() || !(grid_->OptionsBehavior & bit(edgoAutoSort))) return;
    const bool add = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    grid_->SortByColumn(grid_->Columns(column), add);
}

// syncing is held throughout so the resizes and moves below do not call back into the grid.
void TdxDBGridView::applyColumns() {
    tree->syncing = true;
    lines_ = grid_->RecordLineCount();
    const int n = grid_->ColumnCount();
    for (int i = 0; i < n; ++i) {
        TdxDBTreeListColumn* c = grid_->Columns(i);
        header->setSectionHidden(i, !grid_->ColumnShown(c));
        header->resizeSection(i, c->Width());
    }
    // For several lines each band keeps only its first section shown, sized to the band's width.
    if (lines_ > 1) {
        // One section per band, as wide as the band; its columns are laid out
        // inside it over the lines.
        for (const QList<int>& run : bandRuns()) {
            for (int k = 1; k < run.size(); ++k) header->setSectionHidden(run[k], true);
            header->resizeSection(run.first(), bandWidth(run));
        }
    }
    // Sections can be dragged only in single-line mode.
    header->setSectionsMovable(lines_ == 1);
    // Columns follow their bands from left to right, and the kept order within.
    const QList<int> order = grid_->ShownColumnOrder();
    // Each wanted logical section is moved to visual slot v in turn; for order [2, 0, 1], section
    // 2 moves to slot 0 first, then 0 and 1 fall into place.
    for (int v = 0; v < order.size(); ++v) {
        const int from = header->visualIndex(order[v]);
        if (from != v && from >= 0) header->moveSection(from, v);
    }
    layoutPlaces();
    tree->syncing = false;
}

// Reapplies columns, fonts, visibility, selection and editing options from the grid, then fills
// the footer texts and puts the cursor on the focused record.
void TdxDBGridView::refresh() {
    applyColumns();
    header->setFont(ToQFont(*grid_->HeaderFont()));
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    if (grid_->HeaderPanelRowCount > 1) align |= Qt::Alignment(Qt::TextWordWrap);
    header->setDefaultAlignment(align);
    header->setVisible(grid_->ShowHeader);
    header->setSectionsClickable(true);  // the tree view turns it off with its own sorting
    header->setSortIndicatorShown(false);
    header->updateGeometry();
    const bool rowSelect = grid_->OptionsView & bit(edgoRowSelect);
    tree->setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    tree->setAllColumnsShowFocus(rowSelect);
    const bool variable = (grid_->OptionsView & bit(edgoRowAutoHeight)) || grid_->PreviewShown();
    // Uniform row heights are allowed only when neither auto height nor previews can change a
    // row's height.
    tree->setUniformRowHeights(!variable);
    tree->setWordWrap(grid_->OptionsView & bit(edgoRowAutoHeight));
    const bool editing = grid_->OptionsBehavior & bit(edgoEditing);
    QAbstractItemView::EditTriggers triggers = QAbstractItemView::NoEditTriggers;
    // Records of several lines are not edited in their cells.
    if (editing && lines_ == 1) {
        triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;
        // Typing starts an edit only without auto search, since with it typed keys feed the
        // search.
        if (!(grid_->OptionsBehavior & bit(edgoAutoSearch))) triggers |= QAbstractItemView::AnyKeyPressed;
        if (grid_->OptionsBehavior & bit(edgoImmediateEditor)) triggers |= QAbstractItemView::SelectedClicked;
    }
    tree->setEditTriggers(triggers);
    groupPanel->setVisible(grid_->ShowGroupPanel);
    groupPanel->updateGeometry();
    QPalette pal = groupPanel->palette();
    pal.setColor(QPalette::Window, ToQColor(grid_->GroupPanelColor));
    groupPanel->setPalette(pal);
    groupPanel->update();
    bands->setVisible(grid_->ShowBands && grid_->Bands.Count() > 0);
    footer->setVisible(grid_->ShowSummaryFooter);
    footer->updateGeometry();
    footerTexts.clear();
    if (grid_->ShowSummaryFooter)
        for (int i = 0; i < grid_->ColumnCount(); ++i) footerTexts << grid_->FooterText(i);
    bands->update();
    footer->update();
    selectCurrent();
}

// The row shown is that of the focused record, or of the record being inserted when no row is
// focused; the current column is kept when still shown.
void TdxDBGridView::selectCurrent() {
    tree->syncing = true;
    const int record = grid_->FocusedRow();
    const int row = grid_->groupsModel()->rowOfRecord(record >= 0 ? record : grid_->insertingRow());
    if (row >= 0) {
        const QModelIndex cur = tree->currentIndex();
        int column = cur.isValid() && !header->isSectionHidden(cur.column()) ? cur.column() : firstSection();
        if (column < 0) column = 0;
        const QModelIndex index = grid_->groupsModel()->index(row, column);
        // In row mode the whole row is selected; otherwise ClearAndSelect selects just the cell.
        tree->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect |
                       (tree->selectionBehavior() == QAbstractItemView::SelectRows ? QItemSelectionModel::Rows
                                                                                    : QItemSelectionModel::NoUpdate));
        tree->scrollTo(index);
    } else {
        tree->clearSelection();
    }
    tree->syncing = false;
}

// The column is changed only when it is shown and a row is current; focus goes to the tree in any
// case.
void TdxDBGridView::focusCell(int column) {
    selectCurrent();
    const QModelIndex cur = tree->currentIndex();
    if (cur.isValid() && !header->isSectionHidden(column)) {
        tree->syncing = true;
        tree->setCurrentIndex(cur.siblingAtColumn(column));
        tree->syncing = false;
    }
    tree->setFocus(Qt::OtherFocusReason);
}

// The footer's summary texts are rebuilt before it repaints.
void TdxDBGridView::repaintRows() {
    tree->viewport()->update();
    if (grid_->ShowSummaryFooter) {
        footerTexts.clear();
        for (int i = 0; i < grid_->ColumnCount(); ++i) footerTexts << grid_->FooterText(i);
        footer->update();
    }
}

// In band mode the band's section takes the new width, not below MinWidth.
void TdxDBGridView::resizeBand(int band, int width) {
    if (band < 0 || band >= grid_->Bands.Count()) return;
    if (lines_ > 1) {
        const int section = sectionOfBand(band);
        if (section < 0) return;
        width = qMax(width, grid_->Band(band)->MinWidth);
        tree->syncing = true;
        header->resizeSection(section, width);
        tree->syncing = false;
        grid_->Band(band)->Width = width;
        return;
    }
    // In single-line mode the band width is the sum of its shown columns, and the change goes to
    // its last one. Total 300, last 100, asked 350: the last becomes 150 and the band 350.
    int total = 0, last = -1;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical) || grid_->ColumnBand(grid_->Columns(logical)) != band) continue;
        total += header->sectionSize(logical);
        last = logical;
    }
    if (last < 0) return;
    TdxTreeListBand* b = grid_->Band(band);
    width = qMax(width, b->MinWidth);
    const int size = header->sectionSize(last);
    // The last column never drops below its MinWidth; asked 150 with MinWidth 20 it becomes 20,
    // and the band 220.
    const int next = qMax(grid_->Columns(last)->MinWidth, size + width - total);
    if (next != size) header->resizeSection(last, next);
    b->Width = total - size + next;
}

// The current index moves to the group row with syncing set, so no record change is sent.
void TdxDBGridView::toggleGroup(int row) {
    TdxGridGroups* groups = grid_->groupsModel();
    groups->setExpanded(row, !groups->expanded(row));
    tree->syncing = true;
    tree->setCurrentIndex(groups->index(row, 0));
    tree->syncing = false;
}

// refusedPending_ stays set until the deferred code runs; the Done guard clears it on every way
// out of it.
void TdxDBGridView::editRefused(const QModelIndex& index, const QString& text, const QString& error) {
    // After the editor has closed: the message, then the same cell in edit
    // again with what was typed.
    QPersistentModelIndex keep(index);
    refusedPending_ = true;
    QTimer::singleShot(0, this, Guarded([this, keep, text, error] {
        struct Done { bool& f; ~Done() { f = false; } } done{refusedPending_};
        MessageBoxes::Error(error);
        if (!keep.isValid()) return;
        tree->syncing = true;
        tree->setCurrentIndex(keep);
        tree->syncing = false;
        tree->edit(keep);
        // If the reopened editor is not found through indexWidget, any line editor under the tree
        // is used.
        if (auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(keep))) {
            editor->setText(text);
            editor->setModified(true);
            grid_->CellEdited();
        } else if (auto* e = tree->findChild<QLineEdit*>()) {
            e->setText(text);
            e->setModified(true);
            grid_->CellEdited();
        }
    }));
}

// While a refused edit is waiting to reopen, the commit is refused with EAbort.
void TdxDBGridView::commitEditor() {
    if (refusedPending_) throw EAbort();
    if (!tree->editing()) return;
    const QModelIndex index = tree->currentIndex();
    auto* editor = qobject_cast<QLineEdit*>(tree->indexWidget(index));
    if (!editor || !editor->isModified()) return;
    // A failed write puts focus back in the editor with its text selected, then passes the error
    // on.
    try {
        grid_->WriteCellText(index.column(), editor->text());
    } catch (...) {
        editor->setFocus(Qt::OtherFocusReason);
        editor->selectAll();
        throw;
    }
    editor->setModified(false);
}

// The popup lists the fixed items first, then the column's values; a click sets the column's
// filter.
void TdxDBGridView::showFilterPopup(int column) {
    TdxDBTreeListColumn* c = grid_->Columns(column);
    auto* list = new QListWidget(this);
    list->setWindowFlags(Qt::Popup);
    list->setAttribute(Qt::WA_DeleteOnClose);
    list->setObjectName(QStringLiteral("FilterPopup"));
    const QStringList fixed = TdxColumnFilter::FixedItems();
    list->addItems(fixed);
    list->addItems(grid_->FilterValues(c));
    // Shows up to max(5, DropDownCount) rows, fewer when the list is shorter; at least 160 px
    // wide.
    const int rows = qMin(list->count(), qMax(5, grid_->Filter()->DropDownCount));
    const QRect cell = header->columnRect(column);
    const QPoint at = header->mapToGlobal(QPoint(cell.left(), cell.bottom() + 1));
    list->setGeometry(at.x(), at.y(), qMax(160, cell.width()), rows * list->sizeHintForRow(0) + 6);
    QObject::connect(list, &QListWidget::itemClicked, this, Guarded([this, list, c, fixed](QListWidgetItem* item) {
        const int i = list->row(item);
        const QString text = item->text();
        // The row and text are read before close, since the list deletes itself on close.
        list->close();
        TdxColumnFilter f;
        // The first four items mean by position: no filter, a custom condition, blanks and
        // non-blanks; all later items filter on their value.
        if (i == 0) f.kind = TdxColumnFilter::fkNone;
        else if (i == 1) {
            TdxFilterDialog dialog(c->HeaderText(), this);
            const TdxColumnFilter old = grid_->ColumnFilter(c);
            if (old.kind == TdxColumnFilter::fkCondition) {
                dialog.op->setCurrentIndex(old.op);
                dialog.value->setText(old.text);
            }
            // Cancelling the dialog leaves the column's filter as it was.
            if (dialog.exec() != QDialog::Accepted) return;
            f.kind = TdxColumnFilter::fkCondition;
            f.op = TdxColumnFilter::Operator(dialog.op->currentIndex());
            f.text = dialog.value->text();
        } else if (i == 2) f.kind = TdxColumnFilter::fkBlanks;
        else if (i == 3) f.kind = TdxColumnFilter::fkNonBlanks;
        else {
            f.kind = TdxColumnFilter::fkValue;
            f.text = text;
        }
        grid_->SetColumnFilter(c, f);
    }));
    list->show();
    list->setFocus();
}
