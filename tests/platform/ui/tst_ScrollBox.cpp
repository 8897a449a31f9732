// A scroll box shows a scroll bar only in the direction in which a child
// lies outside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

TEST(ScrollBox, ScrollsOnlyWhereAChildLiesOutside) {
    struct Case {
        QRect child;
        bool horizontal, vertical;
    };
    // A child taller than the box must not bring a horizontal bar with the
    // vertical one; one wider than it brings the horizontal one.
    for (const Case& c : {Case{{10, 10, 150, 300}, false, true}, Case{{10, 10, 400, 40}, true, false},
                          Case{{10, 10, 100, 40}, false, false}}) {
        SCOPED_TRACE(c.child.width());
        TScrollBox box;
        box.SetBounds(0, 0, 240, 120);
        auto* panel = new TPanel(&box);
        panel->SetParent(&box);
        panel->SetBounds(c.child.x(), c.child.y(), c.child.width(), c.child.height());
        auto* area = static_cast<QScrollArea*>(box.Widget());
        area->show();
        QApplication::processEvents();
        EXPECT_EQ(area->horizontalScrollBar()->isVisible(), c.horizontal);
        EXPECT_EQ(area->verticalScrollBar()->isVisible(), c.vertical);
        // The content reaches every child.
        EXPECT_GE(area->widget()->width(), c.child.right() + 1);
        EXPECT_GE(area->widget()->height(), c.child.bottom() + 1);
    }
}
