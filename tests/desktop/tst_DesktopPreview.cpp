// The preview window on a real X server with a window manager: however many
// pages the report has, its toolbar shows every command in a window of the
// width it opens with, and "Закрыть" takes a real click.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "platform/report/prepared/Prepared.h"
#include "platform/report/render/Preview.h"
#include "tests/desktop/XSession.h"

namespace {
using namespace xtest;

TfrPreparedReport numberedPages(int count) {
    TfrPreparedReport r;
    for (int i = 1; i <= count; ++i) {
        TfrPreparedPage page;
        page.Objects.push_back({TfrObjectKind::Text, 0, QRect(40, 40, 300, 20), QStringLiteral("Страница %1").arg(i),
                                QVariant(), QString(), QByteArray()});
        r.Pages.push_back(std::move(page));
    }
    return r;
}

QString nameOf(const QAction* a) { return a->text().isEmpty() ? a->toolTip() : a->text(); }

TEST(DesktopPreview, TheToolbarKeepsEveryCommandInViewWhateverThePageCount) {
    if (!session->why.isEmpty()) GTEST_SKIP() << session->why.toStdString();
    for (const int pages : {1, 10000}) {
        SCOPED_TRACE(pages);
        TfrPreparedReport report = numberedPages(pages);
        TfrPreviewForm form(&report);
        const int width = form.width();
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.ShowPage(pages - 1);   // the page box holds the widest number
        pause(600);                 // placed and laid out under the window manager
        screenshot(QStringLiteral("preview-%1-pages").arg(pages));
        EXPECT_EQ(form.width(), width);
        auto* more = form.ToolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        EXPECT_TRUE(!more || !more->isVisible()) << "commands in the overflow";
        for (QAction* a : form.ToolBar->actions()) {
            if (a->isSeparator()) continue;
            QWidget* w = form.ToolBar->widgetForAction(a);
            ASSERT_NE(w, nullptr) << nameOf(a).toStdString();
            EXPECT_TRUE(w->isVisible()) << nameOf(a).toStdString();
            EXPECT_LE(w->geometry().right(), form.ToolBar->contentsRect().right()) << nameOf(a).toStdString();
        }
        // "Закрыть" closes the window by a click of the real pointer.
        QWidget* close = form.ToolBar->widgetForAction(form.actClose);
        const QPoint at = close->mapToGlobal(close->rect().center());
        run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        for (int i = 0; i < 50 && form.isVisible(); ++i) pause(100);
        EXPECT_FALSE(form.isVisible());
    }
}
}  // namespace

int main(int argc, char** argv) { return RunUnderX(argc, argv, "tst_DesktopPreview"); }
