// Where the data grid's cells go: columns spread over a band's rows when the
// header has several, and the sections of bands fixed on the left or right
// held in place while the others scroll horizontally beneath them.
#include <QMap>
#include <QPainter>
#include <QScrollBar>

#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGrid_model.h"
#include "platform/grid/DBGrid_view.h"

namespace {
// Below this much room for the scrolling sections nothing is held.
constexpr int kMinScrollRoom = 40;
}  // namespace

// Walks the shown columns in display order and starts a new run whenever the band changes, so a
// band broken up by another band's column yields several runs: bands 0, 0, 1, 0 give [a, b], [c],
// [d].
QList<QList<int>> TdxDBGridView::bandRuns() const {
    QList<QList<int>> runs;
    int lastBand = -2;
    for (int i : grid_->ShownColumnOrder()) {
        TdxDBTreeListColumn* c = grid_->Columns(i);
        if (!grid_->ColumnShown(c)) continue;
        const int band = grid_->ColumnBand(c);
        if (runs.isEmpty() || band != lastBand) runs.append(QList<int>());
        runs.last() << i;
        lastBand = band;
    }
    return runs;
}

// A band with a positive Width uses it, raised to MinWidth if that is larger. Otherwise the widths
// of the columns on each header row are summed and the widest row wins: row 0 with 60 + 40 and row
// 1 with 120 gives 120. An empty run gives 0.
int TdxDBGridView::bandWidth(const QList<int>& run) const {
    const int band = run.isEmpty() ? -1 : grid_->ColumnBand(grid_->Columns(run.first()));
    if (band >= 0 && grid_->Band(band)->Width > 0) return qMax(grid_->Band(band)->Width, grid_->Band(band)->MinWidth);
    // Without a width of its own a band is as wide as its widest row.
    QMap<int, int> rows;
    for (int i : run) rows[grid_->ColumnRow(grid_->Columns(i))] += grid_->Columns(i)->Width();
    int width = 0;
    for (int w : rows) width = qMax(width, w);
    return width;
}

// Returns the first visible section, in display order, whose column belongs to the band, or -1.
int TdxDBGridView::sectionOfBand(int band) const {
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical) && grid_->ColumnBand(grid_->Columns(logical)) == band) return logical;
    }
    return -1;
}

// Runs only when the header has more than one line. Each run is keyed by its first column's
// section, and that section's width is shared out among the columns of each row.
void TdxDBGridView::layoutPlaces() {
    places_.clear();
    if (lines_ <= 1) return;
    for (const QList<int>& run : bandRuns()) {
        const int section = run.first();
        const int width = header->sectionSize(section);
        QMap<int, QList<int>> rows;
        for (int i : run) rows[grid_->ColumnRow(grid_->Columns(i))] << i;
        const QList<int> used = rows.keys();
        QList<TdxGridPlace> out;
        for (int k = 0; k < used.size(); ++k) {
            // A row reaches down to the next row that has columns; the first
            // starts at the top.
            const int first = k == 0 ? 0 : used[k];
            const int end = k + 1 < used.size() ? used[k + 1] : lines_;
            const QList<int>& row = rows[used[k]];
            qint64 sum = 0;
            // A zero or negative width counts as 1, so the sum is never zero and every column gets
            // a share.
            for (int i : row) sum += qMax(1, grid_->Columns(i)->Width());
            int dx = 0;
            for (int j = 0; j < row.size(); ++j) {
                // Shares are proportional to column width and the last column takes what is left,
                // so rounding leaves no gap: width 100 over three equal columns gives 33, 33 and
                // 34.
                const int w = j + 1 == row.size() ? width - dx
                                                  : int(qint64(width) * qMax(1, grid_->Columns(row[j])->Width()) / sum);
                out << TdxGridPlace{row[j], dx, w, first, end - first};
                dx += w;
            }
        }
        places_.insert(section, out);
    }
}

QList<TdxGridPlace> TdxDBGridView::places(int logical) const {
    if (lines_ > 1) {
        const auto it = places_.constFind(logical);
        if (it != places_.constEnd()) return it.value();
    }
    return {TdxGridPlace{logical, 0, header->sectionSize(logical), 0, 1}};
}

// Returns the first visible section in display order, or -1 when all are hidden.
int TdxDBGridView::firstSection() const {
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v))) return header->logicalIndex(v);
    return -1;
}

// --- sections held in place ----------------------------------------------------------------

void TdxDBGridView::heldSections(QList<int>* left, QList<int>* right) const {
    // Nothing is held unless bands are shown.
    left->clear();
    right->clear();
    if (!grid_->ShowBands) return;
    QList<int> shown;
    for (int v = 0; v < header->count(); ++v)
        if (!header->isSectionHidden(header->logicalIndex(v))) shown << header->logicalIndex(v);
    int lw = 0, rw = 0;
    for (int s : shown) {
        // Left-held sections are the unbroken run of bfLeft columns from the left edge; the first
        // other column ends it.
        if (grid_->ColumnFixed(grid_->Columns(s)) != bfLeft) break;
        *left << s;
        lw += header->sectionSize(s);
    }
    // The right run is taken from the right end and stops before sections already taken on the
    // left.
    for (int k = int(shown.size()) - 1; k >= int(left->size()); --k) {
        if (grid_->ColumnFixed(grid_->Columns(shown[k])) != bfRight) break;
        right->prepend(shown[k]);
        rw += header->sectionSize(shown[k]);
    }
    // Nothing is held when everything fits or the held bands leave no room.
    const int room = tree->viewport()->width();
    // With a viewport 400 wide and a 600-wide header, 150 left plus 200 right is held, since 350
    // fits in 400 - 40; with 230 on the right, 380 exceeds 360 and nothing is held.
    if (lw + rw == 0 || header->length() <= room || lw + rw > room - kMinScrollRoom) {
        left->clear();
        right->clear();
    }
}

// Left-held sections keep their unscrolled position; right-held ones are pinned to the viewport's
// right edge, so with viewport 400, header length 600 and position 500 the section starts at 300.
// All others use the scrolled position.
int TdxDBGridView::sectionX(int logical) const {
    QList<int> left, right;
    heldSections(&left, &right);
    if (left.contains(logical)) return header->sectionPosition(logical);
    if (right.contains(logical))
        return tree->viewport()->width() - (header->length() - header->sectionPosition(logical));
    return header->sectionViewportPosition(logical);
}

// True for a section that qualifies for holding now, whether or not the current scroll has moved
// it.
bool TdxDBGridView::sectionHoldable(int logical) const {
    QList<int> left, right;
    heldSections(&left, &right);
    return left.contains(logical) || right.contains(logical);
}

// A section counts as held only when holding actually moves it; at scroll 0 a left-held section
// sits at its own position and is not counted. -1 is never held.
bool TdxDBGridView::sectionHeld(int logical) const {
    return logical >= 0 && sectionX(logical) != header->sectionViewportPosition(logical);
}

// Sections that holding currently moves, in display order.
QList<int> TdxDBGridView::heldNow() const {
    QList<int> held;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!header->isSectionHidden(logical) && sectionHeld(logical)) held << logical;
    }
    return held;
}

// Held sections are tested first, because they are drawn over whatever scrolled section lies at
// the same x.
int TdxDBGridView::sectionAtX(int x) const {
    QList<int> left, right;
    heldSections(&left, &right);
    for (const QList<int>* held : {&left, &right})
        for (int s : *held) {
            const int sx = sectionX(s);
            if (x >= sx && x < sx + header->sectionSize(s)) return s;
        }
    return header->logicalIndexAt(x);
}

// Total width of the held sections on the chosen side, or 0 when nothing is held.
int TdxDBGridView::heldWidth(bool right) const {
    QList<int> left, rightSide;
    heldSections(&left, &rightSide);
    int w = 0;
    for (int s : right ? rightSide : left) w += header->sectionSize(s);
    return w;
}

// Each place's rectangle is worked out inside its section's box at the section's current, possibly
// held, x.
QList<TdxDBGridView::ColumnCell> TdxDBGridView::columnCells(int height) const {
    QList<ColumnCell> out, held;
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical)) continue;
        const int x = sectionX(logical);
        // Held sections last, so that they are drawn over what scrolls beneath.
        QList<ColumnCell>& to = sectionHeld(logical) ? held : out;
        for (const TdxGridPlace& p : places(logical))
            to << ColumnCell{p.column, p.in(QRect(x, 0, header->sectionSize(logical), height), lines_)};
    }
    return out + held;
}

// The row's box comes from the tree's visualRect, which already moves held cells; the preview
// strip at its bottom is cut off before the place is applied. An invalid row box, or a column with
// no place, gives an empty QRect.
QRect TdxDBGridView::cellRect(int shownRow, int column) const {
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (header->isSectionHidden(logical)) continue;
        for (const TdxGridPlace& p : places(logical)) {
            if (p.column != column) continue;
            const QRect row = tree->visualRect(grid_->groupsModel()->index(shownRow, logical));
            if (!row.isValid()) return QRect();
            return p.in(row.adjusted(0, 0, 0, -delegate->previewHeight()), lines_);
        }
    }
    return QRect();
}

// Group rows are not indented; a footer row is indented one glyph more than its level, so level 0
// gets one kGridGlyph; a data row with two group columns gets two.
int TdxDBGridView::groupIndent(const QModelIndex& index) const {
    const int groups = int(grid_->GroupColumns().size());
    if (groups == 0 || index.data(GridGroupRole).toBool()) return 0;
    if (index.data(GridFooterRole).toBool()) return (index.data(GridLevelRole).toInt() + 1) * kGridGlyph;
    return groups * kGridGlyph;
}

// --- the rows' side of held sections -------------------------------------------------------

QModelIndex TdxGridTree::indexAt(const QPoint& point) const {
    // Qt's own hit test uses the scrolled positions, so a point over a held section is redirected
    // to that section's cell in the same row; group rows are left as Qt finds them.
    const QModelIndex index = QTreeView::indexAt(point);
    if (!index.isValid() || grid_->groupsModel()->isGroup(index.row())) return index;
    const int section = view_->sectionAtX(point.x());
    return section >= 0 && section != index.column() && view_->sectionHeld(section) ? index.siblingAtColumn(section)
                                                                                    : index;
}

// Only data and footer rows in held sections are moved; group rows keep Qt's rectangle.
QRect TdxGridTree::visualRect(const QModelIndex& index) const {
    QRect r = QTreeView::visualRect(index);
    if (r.isValid() && !grid_->groupsModel()->isGroup(index.row()) && view_->sectionHeld(index.column()))
        r.moveLeft(view_->sectionX(index.column()));
    return r;
}

// The scroll value is saved first so that it can be put back after Qt's own scrollTo.
void TdxGridTree::scrollTo(const QModelIndex& index, ScrollHint hint) {
    const int kept = horizontalScrollBar()->value();
    QTreeView::scrollTo(index, hint);
    if (!index.isValid()) return;
    // A held cell is in sight wherever the rest is scrolled, and so is a group row.
    if (view_->sectionHoldable(index.column()) || grid_->groupsModel()->isGroup(index.row())) {
        horizontalScrollBar()->setValue(kept);
        return;
    }
    // A scrolling cell is brought out from under the held bands.
    const int left = view_->heldLeft(), right = view_->heldRight();
    if (left + right == 0) return;
    const int x = header()->sectionViewportPosition(index.column());
    const int w = header()->sectionSize(index.column());
    QScrollBar* bar = horizontalScrollBar();
    // A cell partly under the left held area scrolls back by the overlap: with 100 held on the
    // left and x = 60 the bar goes back 40.
    if (x < left) bar->setValue(bar->value() - (left - x));
    else if (x + w > viewport()->width() - right)
        bar->setValue(bar->value() + qMin(x - left, x + w - (viewport()->width() - right)));
}

// Paints the held cells of one row again at their held x, over whatever has scrolled beneath them.
void TdxGridTree::drawHeldCells(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QList<int> held = view_->heldNow();
    if (held.isEmpty()) return;
    // The option describes another cell, so selection and focus are worked out again for each held
    // cell.
    const bool rowSelected = selectionBehavior() == SelectRows && selectionModel()->isRowSelected(index.row(), index.parent());
    const bool footer = grid_->groupsModel()->isFooter(index.row());
    // Data rows leave out the preview strip, so the fill and the edge lines stop above it; footers
    // use their full height.
    const int body = option.rect.height() - (footer ? 0 : view_->delegate->previewHeight());
    for (int s : held) {
        QStyleOptionViewItem opt(option);
        opt.rect = QRect(view_->sectionX(s), option.rect.top(), header()->sectionSize(s), option.rect.height());
        const QModelIndex cell = index.siblingAtColumn(s);
        if (rowSelected || selectionModel()->isSelected(cell)) opt.state |= QStyle::State_Selected;
        else opt.state &= ~QStyle::State_Selected;
        if (cell == currentIndex() && hasFocus()) opt.state |= QStyle::State_HasFocus;
        else opt.state &= ~QStyle::State_HasFocus;
        // The base colour is filled first so that scrolled content does not show through the held
        // cell.
        painter->fillRect(QRect(opt.rect.left(), opt.rect.top(), opt.rect.width(), body), palette().base());
        itemDelegate()->paint(painter, opt, cell);
    }
    // The edges of the held areas.
    painter->save();
    painter->setPen(palette().mid().color());
    // The left edge line sits in the last pixel column of the left held area and the right one in
    // the first pixel column of the right held area.
    if (const int left = view_->heldLeft())
        painter->drawLine(left - 1, option.rect.top(), left - 1, option.rect.top() + body - 1);
    if (const int right = view_->heldRight())
        painter->drawLine(viewport()->width() - right, option.rect.top(), viewport()->width() - right,
                          option.rect.top() + body - 1);
    painter->restore();
}
