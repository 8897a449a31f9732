#pragma once
// What every design surface shares (the form designer's and the report
// designer's page): the grid rule, the eight grab handles and the rubber
// band, so that both place, size and select alike.
//
// Grid rule: a position snaps to the grid line at or before it (floor, also
// below zero); a size snapped by a drag is at least one grid step. A grid of
// 1 (or less) snaps nothing. Handles are numbered 0 top-left, clockwise to 7
// left; each is a square centred on a corner or edge middle of the last
// pixel row or column the rectangle covers.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

class QPainter;
class QPalette;

// The three kinds of grab handles a surface can paint.
enum TGrabHandleKind { ghkHighContrast, ghkPlain, ghk3D };

inline constexpr int kGrabHandleSize = 6;

// Floor division, right for negative values too.
inline int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// The grid line at or before v.
inline int GridFloor(int v, int grid) { return grid > 1 ? FloorDiv(v, grid) * grid : v; }
// The next grid line after (dir > 0) or before (dir < 0) x.
int NextGridLine(int x, int grid, int dir);

// r with the edges the handle drags moved by delta and snapped to the grid
// (a grid of 1 x 1 snaps nothing), never smaller than one grid step; an
// edge pushed past the opposite one stops one step from it.
QRect DragGrabHandle(const QRect& r, int handle, QPoint delta, QSize grid);

// The square of one handle of r.
QRect GrabHandleRect(const QRect& r, int handle);
// The handle of r under pos (a pixel of slack round each), -1 when none.
int GrabHandleAt(const QRect& r, QPoint pos);
Qt::CursorShape GrabHandleCursor(int handle);
// All eight handles of r: black for the only selected object, grey when
// several are selected (plain kind).
void PaintGrabHandles(QPainter& p, const QRect& r, TGrabHandleKind kind, bool single, const QPalette& palette);

// A rubber band from where the drag started to where the mouse is.
struct TRubberBand {
    QPoint from, to;
    bool active = false;

    void Start(QPoint pos) { from = to = pos, active = true; }
    // Both end points inside, whichever way the drag went.
    QRect Area() const;
    // Only a drag over more than 3 x 3 pixels selects (or gives an
    // insertion its size): a shaky click stays a click.
    bool Dragged() const;
    void Paint(QPainter& p) const;
};
