#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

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
    // These unguarded timers reach the last guard on purpose, and it counts
    // both; the test main fails any other test that leaves the count set.
    EXPECT_EQ(TApplication::EscapedExceptions(), 2);
    TApplication::ResetEscapedExceptions();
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

// While stay-on-top windows are up, a modal window (a box of the service or
// any dialog) takes the one shown or activated last as its owner, so a
// window manager stacks it above them; with none up it keeps its own. The
// stacking itself is proved on a real X server in tests/desktop.
TEST(ModalOwner, AModalWindowTakesTheTopmostStayOnTopWindowAsItsOwner) {
    auto recording = MessageBoxes::SetHandler(nullptr);  // the Qt boxes
    QMainWindow main;
    main.show();
    QWidget form(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    QWidget inspector(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    QList<QWindow*> owners;
    auto noteOwner = [&] {
        QTimer::singleShot(0, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            owners << modal->windowHandle()->transientParent();
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        });
    };
    auto dialog = [&] {
        QDialog d(&main);
        noteOwner();
        d.exec();
    };
    dialog();  // no stay-on-top window up: its parent's window
    form.show();
    inspector.show();
    dialog();  // the inspector, shown last
    form.hide();
    form.show();
    noteOwner();
    MessageBoxes::Error("над формой");  // the form, shown again
    inspector.hide();
    form.hide();
    dialog();  // none up again
    ASSERT_EQ(owners.size(), 4);
    EXPECT_EQ(owners[0], main.windowHandle());
    EXPECT_EQ(owners[1], inspector.windowHandle());
    EXPECT_EQ(owners[2], form.windowHandle());
    EXPECT_EQ(owners[3], main.windowHandle());
    MessageBoxes::SetHandler(recording);
}

// A dialog whose parent is the main window, opened from a modal window (the
// report designer asking for a report's name), takes that modal window as
// its owner, so a window manager keeps both above the main window; the same
// over a modal window that sits on a stay-on-top window. The one shown or
// activated last owns it.
TEST(ModalOwner, ADialogOpenedFromAModalWindowTakesThatWindowAsItsOwner) {
    auto recording = MessageBoxes::SetHandler(nullptr);  // the Qt boxes
    QMainWindow main;
    main.show();
    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    QDialog named(&main);  // made once with the main window as its parent
    QList<QWindow*> owners;
    QDialog designer;  // no parent, run modally
    auto fromDesigner = [&](const std::function<void()>& inside) {
        QTimer::singleShot(0, [&, inside] {
            ASSERT_EQ(QApplication::activeModalWidget(), &designer);
            inside();
            designer.reject();
        });
        designer.exec();
    };
    auto ownerOf = [&](QDialog& d) {
        QTimer::singleShot(0, [&] {
            ASSERT_EQ(QApplication::activeModalWidget(), &d);
            owners << d.windowHandle()->transientParent();
            d.reject();
        });
        d.exec();
    };
    fromDesigner([&] { ownerOf(named); });
    fromDesigner([&] {
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            owners << box->windowHandle()->transientParent();
            if (auto* d = qobject_cast<QDialog*>(box)) d->reject();
        });
        MessageBoxes::Error("из дизайнера");
    });
    // Over a stay-on-top window the modal window opened last owns the dialog.
    onTop.show();
    fromDesigner([&] { ownerOf(named); });
    onTop.hide();
    ownerOf(named);  // nothing up: its parent's window again
    ASSERT_EQ(owners.size(), 4);
    EXPECT_EQ(owners[0], designer.windowHandle());
    EXPECT_EQ(owners[1], designer.windowHandle());
    EXPECT_EQ(owners[2], designer.windowHandle());
    EXPECT_EQ(owners[3], main.windowHandle());
    MessageBoxes::SetHandler(recording);
}
