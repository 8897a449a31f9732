// The data navigator in a window of the tool: it keeps the place its layout
// gives it, and shows its buttons as pictures with Russian hints.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/db/DataSource.h"
#include "platform/ui/DBCtrls.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/ScriptedMessageBox.h"

TEST(DBNavigator, KeepsItsPlaceInALayoutAndShowsIconsWithRussianHints) {
    MemoryTestDataSet ds{{{"A", ftInteger, 0}}};
    ds.AddRow({1});
    ds.AddRow({2});
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    QWidget page;
    TDBNavigator nav;  // freed before the page that holds its widget
    nav.SetDataSource(&source);
    auto* lay = new QVBoxLayout(&page);
    lay->addWidget(new QLabel(QStringLiteral("  Справочники"), &page));
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(nav.Widget());
    lay->addLayout(row);
    page.resize(600, 200);
    page.show();
    QApplication::processEvents();
    const QRect placed = nav.Widget()->geometry();
    ASSERT_GT(placed.top(), 0);
    ASSERT_GT(placed.left(), 0);
    // Data changes re-show the buttons; the place stays the layout's.
    ds.Next();
    ds.Edit();
    ds.Cancel();
    ds.First();
    QApplication::processEvents();
    EXPECT_EQ(nav.Widget()->geometry(), placed);

    const auto buttons = nav.Widget()->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 10);
    QStringList hints;
    for (QToolButton* b : buttons) {
        EXPECT_TRUE(b->text().isEmpty()) << b->text().toStdString();
        EXPECT_FALSE(b->icon().isNull());
        hints << b->toolTip();
    }
    EXPECT_EQ(hints.first(), QStringLiteral("Первая запись"));
    EXPECT_EQ(hints.last(), QStringLiteral("Обновить данные"));
    EXPECT_EQ(hints.removeDuplicates(), 0);

    ScopedMessageBoxes boxes;
    boxes->answers = {mrNo};
    nav.BtnClick(nbDelete);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("Удалить запись?"));
    EXPECT_EQ(ds.RecordCount(), 2);
}
