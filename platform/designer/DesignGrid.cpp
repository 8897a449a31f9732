/*
 * Implements the geometry both design surfaces share. handleCentre maps a handle number to a point
 * on the rectangle's last covered pixel row or column. The four edge predicates say which edges
 * each handle drags. Because GrabHandleRect, GrabHandleAt, DragGrabHandle, GrabHandleCursor and
 * PaintGrabHandles all build on these, hit testing, dragging, cursors and painting use one
 * numbering.
 */
#include "platform/designer/DesignGrid.h"

#include <QPainter>
#include <QPalette>
#include <qdrawutil.h>

#include <algorithm>

namespace {
QPoint handleCentre(const QRect& r, int handle) {
    // rr and b are the last pixel column and row, not one past them; e.g. r = (10, 20, 30 x 40)
    // gives rr = 39, b = 59, cx = 25, cy = 40.
    const int l = r.left(), t = r.top(), rr = r.left() + r.width() - 1, b = r.top() + r.height() - 1;
    const int cx = l + r.width() / 2, cy = t + r.height() / 2;
    const QPoint points[8] = {{l, t}, {cx, t}, {rr, t}, {rr, cy}, {rr, b}, {cx, b}, {l, b}, {l, cy}};
    // Masking with 7 keeps any handle number inside the eight-entry table.
    return points[handle & 7];
}

// A corner handle moves two edges and a middle handle moves one; e.g. handle 0 moves left and top,
// handle 3 only the right edge.
bool movesLeft(int h) { return h == 0 || h == 6 || h == 7; }
bool movesRight(int h) { return h == 2 || h == 3 || h == 4; }
bool movesTop(int h) { return h == 0 || h == 1 || h == 2; }
bool movesBottom(int h) { return h == 4 || h == 5 || h == 6; }
}  // namespace

int NextGridLine(int x, int grid, int dir) {
    if (grid < 1) grid = 1;
    // A point already on a line moves a whole step: with grid 8, x = 16 gives 24 forward and 8
    // back, and x = 10 gives 16 and 8.
    return dir > 0 ? FloorDiv(x, grid) * grid + grid : -FloorDiv(-x, grid) * grid - grid;
}

QRect DragGrabHandle(const QRect& r, int h, QPoint delta, QSize grid) {
    const int gx = std::max(1, grid.width()), gy = std::max(1, grid.height());
    // Here rt and b are one past the last pixel, unlike in handleCentre, so width and height are
    // plain differences.
    int l = r.left(), t = r.top(), rt = r.left() + r.width(), b = r.top() + r.height();
    if (movesLeft(h)) l = GridFloor(l + delta.x(), gx);
    if (movesRight(h)) rt = GridFloor(rt + delta.x(), gx);
    if (movesTop(h)) t = GridFloor(t + delta.y(), gy);
    if (movesBottom(h)) b = GridFloor(b + delta.y(), gy);
    // The edge being dragged gives way; e.g. grid 8, l = 0, handle 3 dragged to 3 snaps rt to 0,
    // the width 0 is below 8, so rt becomes 8. With a grid of 1 this still keeps one pixel.
    if (rt - l < gx) movesLeft(h) ? void(l = rt - gx) : void(rt = l + gx);
    if (b - t < gy) movesTop(h) ? void(t = b - gy) : void(b = t + gy);
    return QRect(l, t, rt - l, b - t);
}

QRect GrabHandleRect(const QRect& r, int handle) {
    const QPoint c = handleCentre(r, handle);
    return QRect(c.x() - kGrabHandleSize / 2, c.y() - kGrabHandleSize / 2, kGrabHandleSize, kGrabHandleSize);
}

int GrabHandleAt(const QRect& r, QPoint pos) {
    if (r.isNull()) return -1;
    for (int i = 0; i < 8; ++i)
        if (GrabHandleRect(r, i).adjusted(-1, -1, 1, 1).contains(pos)) return i;
    return -1;
}

Qt::CursorShape GrabHandleCursor(int handle) {
    switch (handle) {
    case 0: case 4: return Qt::SizeFDiagCursor;
    case 2: case 6: return Qt::SizeBDiagCursor;
    case 1: case 5: return Qt::SizeVerCursor;
    case 3: case 7: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

void PaintGrabHandles(QPainter& p, const QRect& r, TGrabHandleKind kind, bool single, const QPalette& palette) {
    for (int i = 0; i < 8; ++i) {
        const QRect h = GrabHandleRect(r, i);
        switch (kind) {
        case ghkHighContrast:
            p.fillRect(h, Qt::white);
            p.setPen(Qt::black);
            p.drawRect(h.adjusted(0, 0, -1, -1));
            break;
        case ghk3D:
            qDrawShadePanel(&p, h, palette, false, 1, &palette.brush(QPalette::Button));
            break;
        default:
            // Only this plain branch looks at single; the other two kinds paint the same for one
            // or many selected objects.
            p.fillRect(h, single ? QColor(Qt::black) : QColor(Qt::gray));
            break;
        }
    }
}

QRect TRubberBand::Area() const {
    return QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                 QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
}

bool TRubberBand::Dragged() const {
    const QRect a = Area();
    return a.width() > 3 && a.height() > 3;
}

void TRubberBand::Paint(QPainter& p) const {
    if (!active) return;
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(Area().adjusted(0, 0, -1, -1));
}
