#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>

#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "tests/support/ScriptedMessageBox.h"

TEST(MessageBoxes, CaptionsIconsAndButtonsOfTheStandardBoxes) {
    ScopedMessageBoxes boxes;
    MessageBoxes::Error("e");
    MessageBoxes::Warning("w");
    MessageBoxes::Information("i");
    boxes->answers = {mrNo};
    EXPECT_FALSE(MessageBoxes::Confirm("c"));
    EXPECT_TRUE(MessageBoxes::Confirm("c2"));  // default answer: Yes
    boxes->answers = {mrCancel};
    EXPECT_FALSE(MessageBoxes::AskOkCancel("d", "Удаление"));

    ASSERT_EQ(boxes->shown.size(), 6);
    const struct { const char* caption; MsgIcon icon; MsgButtons buttons; } want[] = {
        {"Ошибка", MsgIcon::Error, MsgButtons::Ok},
        {"Внимание", MsgIcon::Warning, MsgButtons::Ok},
        {"Информация", MsgIcon::Information, MsgButtons::Ok},
        {"Подтвердите", MsgIcon::Question, MsgButtons::YesNo},
        {"Подтвердите", MsgIcon::Question, MsgButtons::YesNo},
        {"Удаление", MsgIcon::Question, MsgButtons::OkCancel},
    };
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(boxes->shown[i].caption, QString::fromUtf8(want[i].caption)) << i;
        EXPECT_EQ(boxes->shown[i].icon, want[i].icon) << i;
        EXPECT_EQ(boxes->shown[i].buttons, want[i].buttons) << i;
    }
}

TEST(DefaultExceptionBox, AnEscapedExceptionShowsItsTextAndTheLoopGoesOn) {
    ScopedMessageBoxes boxes;
    bool after = false;
    QTimer::singleShot(0, [] { throw Exception("Отказано в соединении"); });
    QTimer::singleShot(0, [] { throw EAbort(); });
    QTimer::singleShot(5, [&] {
        after = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_TRUE(after);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_EQ(boxes->shown[0].text, "Отказано в соединении");
}

// The real boxes open over the main window, centred on it, not in the
// middle of the screen, and with Russian button texts.
TEST(MessageBoxes, RealBoxesOpenCentredOnTheMainWindow) {
    auto recording = MessageBoxes::SetHandler(nullptr);  // the Qt boxes
    QMainWindow main;
    main.setGeometry(120, 90, 700, 500);
    main.show();
    QApplication::setActiveWindow(&main);
    QWidget* parent = nullptr;
    QPoint centre;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parent = box->parentWidget();
        centre = box->frameGeometry().center();
        for (QAbstractButton* b : box->buttons()) buttons << b->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(MessageBoxes::Confirm("Удалить запись?"));
    MessageBoxes::SetHandler(recording);
    EXPECT_EQ(parent, &main);
    EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 40)
        << centre.x() << "," << centre.y();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Да", "Нет"}));
}
