// The grid rule, grab handles and rubber band that both design surfaces
// (forms and report pages) use.
#include <gtest/gtest.h>

#include "platform/designer/DesignGrid.h"

TEST(DesignGrid, PositionsSnapDownToTheGridLineAtOrBeforeThemAlsoBelowZero) {
    struct Case { int v, grid, want; };
    const Case cases[] = {
        {0, 8, 0},    {7, 8, 0},    {8, 8, 8},     {4, 8, 0},     // halfway goes down, not to the nearer line
        {12, 8, 8},   {-1, 8, -8},  {-8, 8, -8},   {-4, 8, -8},   // below zero: down, not towards zero
        {-9, 8, -16}, {21, 4, 20},  {5, 1, 5},     {-5, 0, -5},   // a grid of 1 or less snaps nothing
    };
    for (const Case& c : cases) EXPECT_EQ(GridFloor(c.v, c.grid), c.want) << c.v << " on " << c.grid;
}

TEST(DesignGrid, ArrowStepsGoToTheNextGridLineThatWay) {
    struct Case { int x, grid, dir, want; };
    const Case cases[] = {
        {13, 8, 1, 16}, {16, 8, 1, 24}, {16, 8, -1, 8},  {13, 8, -1, 8},
        {-3, 8, -1, -8}, {-8, 8, -1, -16}, {-3, 8, 1, 0}, {5, 0, 1, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(NextGridLine(c.x, c.grid, c.dir), c.want) << c.x << " dir " << c.dir;
}

TEST(DesignGrid, HandlesSitOnTheCornersAndEdgeMiddlesOfTheLastCoveredPixels) {
    const QRect r(10, 20, 100, 40);   // last pixels: x 109, y 59
    struct Case { QPoint pos; int want; };
    const Case cases[] = {
        {{10, 20}, 0},  {{60, 20}, 1},  {{109, 20}, 2}, {{109, 40}, 3},
        {{109, 59}, 4}, {{60, 59}, 5},  {{10, 59}, 6},  {{10, 40}, 7},
        {{6, 16}, 0},   {{112, 62}, 4},                 // the pixel of slack round a 6 px square
        {{5, 20}, -1},  {{113, 59}, -1}, {{60, 40}, -1}, // outside every handle
    };
    for (const Case& c : cases) EXPECT_EQ(GrabHandleAt(r, c.pos), c.want) << c.pos.x() << "," << c.pos.y();
    EXPECT_EQ(GrabHandleRect(r, 4), QRect(106, 56, kGrabHandleSize, kGrabHandleSize));
    EXPECT_EQ(GrabHandleAt(QRect(), {0, 0}), -1);
    EXPECT_EQ(GrabHandleAt(QRect(0, 0, 2, 2), {1, 1}), 0);   // overlapping handles: the first wins
}

TEST(DesignGrid, AHandleDragMovesItsEdgesToGridLinesAndKeepsOneGridStep) {
    const QRect r(16, 16, 40, 24);
    const QSize grid(8, 8);
    struct Case { int handle; QPoint delta; QSize grid; QRect want; };
    const Case cases[] = {
        {4, {13, 5}, grid, QRect(16, 16, 48, 24)},         // right 69 -> 64, bottom 45 -> 40
        {0, {-3, -3}, grid, QRect(8, 8, 48, 32)},          // left and top 13 -> 8
        {1, {0, 4}, grid, QRect(16, 16, 40, 24)},          // top 20: halfway stays on 16
        {5, {7, 7}, grid, QRect(16, 16, 40, 24)},          // only the bottom edge moves; 47 -> 40
        {7, {100, 0}, grid, QRect(48, 16, 8, 24)},         // past the right edge: one step from it
        {3, {-100, 0}, grid, QRect(16, 16, 8, 24)},
        {4, {13, 5}, QSize(1, 1), QRect(16, 16, 53, 29)},  // no snapping
        {3, {-45, 0}, QSize(1, 1), QRect(16, 16, 1, 24)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DragGrabHandle(r, c.handle, c.delta, c.grid), c.want) << "handle " << c.handle;
    EXPECT_EQ(DragGrabHandle(QRect(-20, -20, 10, 10), 0, {-1, -1}, grid), QRect(-24, -24, 14, 14));
}

TEST(DesignGrid, OnlyARubberBandDraggedOverMoreThanThreePixelsEachWaySelects) {
    struct Case { QPoint to; QRect area; bool dragged; };
    const Case cases[] = {
        {{13, 13}, QRect(10, 10, 4, 4), true},
        {{12, 12}, QRect(10, 10, 3, 3), false},
        {{6, 6}, QRect(6, 6, 5, 5), true},      // dragged up and left
        {{30, 11}, QRect(10, 10, 21, 2), false},
    };
    for (const Case& c : cases) {
        TRubberBand band;
        band.Start({10, 10});
        band.to = c.to;
        EXPECT_EQ(band.Area(), c.area);
        EXPECT_EQ(band.Dragged(), c.dragged) << c.to.x() << "," << c.to.y();
    }
}
