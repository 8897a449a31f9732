// Typing and clicking through a real X server under a window manager (Xvfb
// and openbox, started here), with real message boxes: a value refused on
// its way out of an editor keeps the record window, its text and the focus,
// and the users grid takes every typed value in the column it was typed in,
// whether the keys come with delays between them or all at once.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

#include "journal/JMainUnit.h"
#include "journal/JMainUnit_grids.h"
#include "platform/db/DataSet.h"
#include "tests/desktop/DesktopSession.h"
#include "tests/journal/MainWindowFixture.h"
#include "tests/support/RecordFixture.h"

using namespace desktop;

namespace {
void xdotool(const QStringList& args) { run("xdotool", args); }

// Every message box that comes up is noted and closed with a real click
// on its "OK", from whatever event loop is turning then.
struct BoxClicker {
    QStringList texts;
    QTimer timer;
    BoxClicker() {
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("ja_clicking").toBool()) return;
            box->setProperty("ja_clicking", true);
            texts << box->text();
            pause(400);  // mapped and given the input by the window manager
            screenshot(QStringLiteral("refusal-%1").arg(texts.size()));
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) clickAt(ok);
        });
        timer.start();
    }
};

// Turns the event loop until done() or ms have passed.
bool until(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) pause(50);
    return done();
}

QPushButton* saveButton(QWidget* window) {
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->text() == "Запись" && b->isVisible()) return b;
    return nullptr;
}

// What a window with one numeric editor showed after "abc" typed into it
// and "Запись" clicked, and whether "12" typed then and "Запись" clicked
// closed it.
struct Refused {
    bool openAfterRefusal = false;
    QString kept;
    bool focusKept = false;
    QString storedMeanwhile;
    bool closedBySave = false;
};

// Runs in the modal window, with real keys and clicks; `stored` reads the
// value the database holds.
Refused refuseThenCorrect(QWidget* window, const std::function<QString()>& stored) {
    Refused r;
    pause(600);
    auto* edit = window->findChild<QLineEdit*>();
    QPushButton* save = saveButton(window);
    if (!edit || !save) return r;
    clickAt(edit);
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "abc"});
    pause(300);
    clickAt(save);
    pause(1500);  // the refusal comes and is clicked away meanwhile
    screenshot("refused-value-kept");
    r.openAfterRefusal = window->isVisible();
    r.kept = edit->text();
    r.focusKept = QApplication::focusWidget() == edit;
    r.storedMeanwhile = stored();
    if (!r.openAfterRefusal) return r;
    clickAt(edit);
    xdotool({"key", "ctrl+a"});
    xdotool({"type", "12"});
    pause(300);
    clickAt(save);
    r.closedBySave = until([&] { return !window->isVisible(); }, 3000);
    return r;
}

const QString kRefusal = QStringLiteral("В поле \"Номер наряда\" нужно ввести целое число, а не \"abc\"");
}  // namespace

// The record window of a journal with rights, opened from the journal.
class DesktopRecordWindow : public RecordSuite {
protected:
    void SetUp() override {
        if (!session()->why.isEmpty()) GTEST_SKIP() << session()->why.toStdString();
        RecordSuite::SetUp();
        useNumberForm();
    }
};

TEST_F(DesktopRecordWindow, ARefusedValueKeepsTheWindowTheTextAndTheFocusUntilCorrected) {
    BoxClicker boxes;
    Refused r;
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            r = refuseThenCorrect(w, [this] { return storedNumber(); });
            if (w->isVisible()) w->close();
        }
    });
    ShowRecordForm(dm->GRQuery);
    EXPECT_TRUE(r.openAfterRefusal) << "the window closed on the refused value";
    EXPECT_EQ(r.kept, "abc");
    EXPECT_TRUE(r.focusKept) << "the focus left the refused value";
    EXPECT_EQ(r.storedMeanwhile, "7");
    EXPECT_EQ(boxes.texts, QStringList{kRefusal});
    EXPECT_TRUE(r.closedBySave);
    EXPECT_EQ(storedNumber(), "12");
    EXPECT_EQ(lockRows(), "0");
}

// The users page of the main window on a server with two users.
class DesktopUsersGrid : public JournalSuite {
protected:
    void SetUp() override {
        if (!session()->why.isEmpty()) GTEST_SKIP() << session()->why.toStdString();
        JournalSuite::SetUp();
        DropAllTables();
        CreateSchema();
        db().exec("INSERT INTO persons (uid, gid, fio) VALUES (1, 0, 'Иванов'), (2, 3, 'Петров')");
        LoadRefList();
        dm->ConformsTable->Open();
        dm->UsersTable->Open();
        main = MakeConnectedMainWindow();
        main->resize(1000, 700);
        main->show();
        pause(800);
        clickAt(main->SpeedButton11);
        pause(400);
        users = PageGridWidget(main->dxDBGrid2)->findChild<QAbstractItemView*>();
        insert = main->DBNavigator3->Widget()->findChild<QToolButton*>("nav4");
    }
    void TearDown() override {
        if (!session()->why.isEmpty()) return;
        main.reset();
        EquipTreeCtl = nullptr;
        JournalSuite::TearDown();
        pause(200);
    }
    // "+" clicked, then the keys typed through the X server by one command
    // with `delay` ms between them ("\t" is Tab), then Return when asked.
    // Latin letters only: the X server of the tests has no Cyrillic layout.
    void typeNewUser(const QString& keys, int delay, bool thenReturn) {
        clickAt(insert);
        pause(300);
        xdotool({"type", "--delay", QString::number(delay), keys});
        if (thenReturn) xdotool({"key", "Return"});
    }
    std::unique_ptr<TfrmJournalMain> main;
    QAbstractItemView* users = nullptr;
    QToolButton* insert = nullptr;
};

TEST_F(DesktopUsersGrid, EachTypedValueLandsInTheColumnItWasTypedIn) {
    ASSERT_TRUE(users && insert);
    ASSERT_EQ(main->panels->currentWidget(), main->pnlUsers);
    BoxClicker boxes;
    // Keys with the usual pause between them, then all at once.
    const struct {
        int delay;
        const char* uid;
        const char* group;
        const char* name;
    } rounds[] = {{12, "5", "3", "Sidorov"}, {0, "6", "4", "Dispetchery"}, {0, "7", "8", "Smirnov"}};
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.uid);
        typeNewUser(QString("%1\t%2\t%3").arg(r.uid, r.group, r.name), r.delay, true);
        EXPECT_TRUE(until([&] { return dm->UsersTable->State() == dsBrowse; }, 5000)) << "the row was not stored";
        screenshot(QStringLiteral("users-typed-%1").arg(r.uid));
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
        EXPECT_EQ(db().scalar(QString("SELECT gid || '/' || trim(fio) FROM persons WHERE uid = %1").arg(r.uid)),
                  QString("%1/%2").arg(r.group, r.name));
        boxes.texts.clear();
    }
}

// A name typed into the numeric "Группа" is refused as soon as Tab leaves
// that cell, naming it, and the cell keeps the name; the number typed before
// stays in "Номер".
TEST_F(DesktopUsersGrid, TextTypedIntoTheGroupIsRefusedAtOnceNamingTheGroup) {
    ASSERT_TRUE(users && insert);
    BoxClicker boxes;
    for (int delay : {12, 0}) {
        SCOPED_TRACE(delay);
        boxes.texts.clear();
        // The window's activation when a box closes brings the journals'
        // panel to the front; the users are chosen again.
        clickAt(main->SpeedButton11);
        pause(300);
        typeNewUser("5\tDispetchery\t", delay, false);
        EXPECT_TRUE(until([&] { return !boxes.texts.isEmpty(); }, 5000)) << "no refusal came";
        pause(600);
        EXPECT_EQ(boxes.texts, QStringList{"В поле \"Группа\" нужно ввести целое число, а не \"Dispetchery\""});
        const QModelIndex group = users->currentIndex();
        EXPECT_EQ(group.column(), 1);
        auto* editor = qobject_cast<QLineEdit*>(users->indexWidget(group));
        ASSERT_TRUE(editor) << "the refused cell is not in edit";
        EXPECT_EQ(editor->text(), "Dispetchery");
        EXPECT_EQ(users->model()->index(group.row(), 0).data().toString(), "5");
        EXPECT_EQ(db().scalar("SELECT count(*) FROM persons"), "2");
        xdotool({"key", "Escape", "Escape"});
        until([&] { return dm->UsersTable->State() == dsBrowse; }, 3000);
        dm->UsersTable->Cancel();
        pause(300);
    }
}

int main(int argc, char** argv) { return RunDesktopTests(argc, argv, "tst_DesktopTyping"); }
