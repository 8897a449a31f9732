// The connection dialog and the main window's journal commands, driven as a
// user would (offscreen).
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>
#include <QLabel>
#include <QLayout>
#include <QScreen>
#include <QToolButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "app/Connection.h"
#include "journal/DBCreate.h"
#include "journal/DMUnit.h"
#include "journal/EQNodeForm.h"
#include "journal/JMainUnit.h"
#include "journal/MagCommon.h"
#include "journal/NodeForm.h"
#include "platform/core/Settings.h"
#include "platform/core/Trace.h"
#include "platform/grid/TreeList.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/Guard.h"
#include "platform/ui/HistoryEdit.h"
#include "platform/ui/SqlMemo.h"
#include "platform/ui/StringGrid.h"
#include "tests/app/ToolWindows.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/ScriptedMessageBox.h"



// Each case sets the edits from Arguments alone. The alias is preset to "stored" and the user
// emptied first, so a case that names no database or user shows that those edits were left as they
// were.
TEST(CommandLine, FillsTheEditsAsTheTableSays) {
    ToolWindows w;
    // The cases: the last address argument wins; a trailing backslash with no database after it
    // stays in the address; only lower-case /n is read as the user, so /N and /P leave the user
    // edit empty.
    const struct {
        QStringList args;
        const char* address;
        const char* alias;
        const char* user;
    } cases[] = {
        {{"x", "//host1"}, "host1", "stored", ""},
        {{"x", "//host2:5433\\db2"}, "host2:5433", "db2", ""},
        {{"x", "\\\\host3\\db3"}, "host3", "db3", ""},
        {{"x", "//host4\\"}, "host4\\", "stored", ""},
        {{"x", "//a", "//b\\c", "/nivan", "/Nignored", "/Pignored"}, "b", "c", "ivan"},
    };
    for (const auto& c : cases) {
        Connect->editAlias->SetText("stored");
        Connect->editUserId->clear();
        Connect->Arguments = c.args;
        // FormShow is called directly, without showing the dialog, to read Arguments into the
        // edits.
        Connect->FormShow();
        EXPECT_EQ(Connect->editAddress->Text(), QString::fromUtf8(c.address)) << c.args.join(' ').toStdString();
        EXPECT_EQ(Connect->editAlias->Text(), QString::fromUtf8(c.alias)) << c.args.join(' ').toStdString();
        EXPECT_EQ(Connect->editUserId->text(), QString::fromUtf8(c.user));
    }
}

// A port that is missing or not a number falls back to 5432. The database name does not exist, so
// each attempt fails, and only the host and port left on DM->Server are checked.
TEST(CommandLine, PortIsTheSecondPieceOr5432) {
    ToolWindows w;
    // Message boxes are captured, so the failed connects show nothing that would stop the test.
    ScopedMessageBoxes boxes;
    const struct { const char* address; int port; } cases[] = {
        {"127.0.0.1:5433", 5433}, {"127.0.0.1", 5432}, {"127.0.0.1:abc", 5432}};
    for (const auto& c : cases) {
        Connect->editAddress->SetText(c.address);
        Connect->editAlias->SetText("no_such_database_here");
        // The failure is expected and swallowed; only the settings matter here.
        try {
            Connect->OpenConnection();
        } catch (const std::exception&) {
        }
        EXPECT_EQ(DM->Server->Port, c.port) << c.address;
        EXPECT_EQ(DM->Server->Server, "127.0.0.1");
    }
}

// Tests that need a live test database, reached through db().
class ConnectWindow : public DbSuite {};

// What the warning at connecting adds to the names of what it could not read.
const QString kMendAndReconnect = "\nДо исправления они не показываются. Исправить их можно и на странице "
                                  "\"SQL Редактор\", затем установите соединение заново.";

// The tables are made on a scratch connection; then showing the main window starts the connection
// the way start-up does.
TEST_F(ConnectWindow, PasswordOnTheCommandLineConnectsAndFillsTheTrees) {
    ToolWindows w;
    ToolWindows::dropTables(db());
    {
        ScopedMessageBoxes boxes;
        TDM scratch;
        scratch.Server->Server = db().server().host;
        scratch.Server->Port = db().server().port;
        scratch.Server->Username = db().server().user;
        scratch.Server->Password = db().server().password;
        scratch.Server->Database = db().name();
        scratch.Server->Connect();
        CreateDBTables(scratch.Server);
    }
    // After the scratch data module, the global DM is set back to the window's own, as
    // createSystemTables also does.
    DM = w.dm.get();
    db().exec("INSERT INTO mags (fullpath, description) VALUES ('A`', 'Цех'), ('A`B`', 'Смена')");
    db().exec("INSERT INTO equipment VALUES ('E`', 'Щит`', 'Щит', ' '), ('E`Q1`', 'Щит`Выключатель`', 'Выключатель', 'Q')");

    QStringList traced;
    // Trace lines are collected to check that initialisation runs once and the equipment list is
    // opened once. The old sink is put back right after connecting.
    auto old = SetTraceSink([&](const QString& l) { traced << l; });
    ScopedMessageBoxes boxes;
    Connect->Arguments = ToolWindows::args(db());
    w.main->show();  // posts the connect command; the dialog connects by itself
    ToolWindows::settle();
    SetTraceSink(old);

    // A clean connect shows no message at all.
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_TRUE(DM->Server->Connected());
    EXPECT_EQ(w.main->StatusBar1->text(), "Соединение установлено");
    EXPECT_EQ(w.main->MagTree->AbsoluteCount(), 2);
    EXPECT_EQ(w.main->EquipTree->AbsoluteCount(), 2);
    // The picker shows the same nodes with the same pictures and records.
    ASSERT_EQ(EQRefForm->TreeView1->AbsoluteCount(), 2);
    // Walks both trees in step; the ASSERT above makes them the same length, so neither is cut
    // short.
    for (auto *e = w.main->EquipTree->FirstNode(), *p = EQRefForm->TreeView1->FirstNode(); e && p;
         e = e->GetNext(), p = p->GetNext()) {
        EXPECT_EQ(p->Values(0), e->Values(0));
        EXPECT_EQ(p->Level(), e->Level());
        EXPECT_EQ(p->ImageIndex(), e->ImageIndex());
        EXPECT_EQ(p->DataAs<TEQInfo>()->FullPath, e->DataAs<TEQInfo>()->FullPath);
    }
    EXPECT_TRUE(w.main->N4->isEnabled());
    EXPECT_TRUE(w.main->SpeedButton4->isEnabled());
    EXPECT_FALSE(Connect->btnOpen->isEnabled());
    EXPECT_TRUE(Connect->btnClose->isEnabled());
    EXPECT_FALSE(Connect->isVisible());
    EXPECT_TRUE(traced.filter("Общее время инициализации ").size() == 1);
    EXPECT_TRUE(traced.filter("CreateRefList: open Equipment ").size() == 1);

    // Add a journal below the selected one through the node dialog.
    TdxTreeListNode* a = FindNodeByPath(w.main->MagTree->FirstNode(), "A`");
    a->SetFocused(true);
    // The node dialog is modal, so its input is scripted with a zero-delay timer that fires inside
    // the dialog's own event loop after ToolButton3Click opens it.
    QTimer::singleShot(0, [] {
        NodeForm->CheckBox1->setChecked(true);
        NodeForm->Edit1->setText("Журнал смен");
        NodeForm->BitBtn1->click();
    });
    w.main->ToolButton3Click();
    // The new journal gets a path under A` and a full description under Цех`.
    EXPECT_EQ(db().scalar("SELECT trim(fullpath) || '|' || trim(fulldescription) FROM mags WHERE description = 'Журнал смен'"),
              "A`JURNA`|Цех`Журнал смен`");
    ASSERT_TRUE(FindNodeByPath(w.main->MagTree->FirstNode(), "A`JURNA`"));

    // Rename the root: the descendants' descriptions follow.
    a = FindNodeByPath(w.main->MagTree->FirstNode(), "A`");
    a->SetFocused(true);
    w.main->ShowNodeForms();
    QTimer::singleShot(0, [] {
        NodeForm->Edit1->setText("Цех2");
        // QLineEdit::setText clears the modified flag, so the flag is set again to make the name
        // count as edited.
        NodeForm->Edit1->setModified(true);
        NodeForm->BitBtn1->click();
    });
    w.main->ToolButton2Click();
    EXPECT_EQ(db().column("SELECT trim(fulldescription) FROM mags ORDER BY fullpath"),
              (QStringList{"Цех2`", "Цех2`Смена`", "Цех2`Журнал смен`"}));

    // Refused input: the message and nothing added.
    QTimer::singleShot(0, [] {
        NodeForm->CheckBox1->setChecked(false);
        NodeForm->Edit1->setText("Имя");
        // A Cyrillic identifier is refused, and the journal count stays at the three rows from
        // before.
        NodeForm->Edit2->setText("Щит");
        NodeForm->BitBtn1->click();
    });
    // Cleared first, so the assert counts only this refusal's message.
    boxes->clear();
    w.main->ToolButton3Click();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Идентификатор должен содержать только буквы латинского алфавита");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM mags"), "3");

    // Disconnect empties the trees and closes every dataset.
    Connect->btnCloseClick();
    EXPECT_FALSE(DM->UsersTable->Active());
    EXPECT_FALSE(DM->ConformsTable->Active());
    EXPECT_EQ(w.main->StatusBar1->text(), "Соединение разорвано");
    EXPECT_EQ(w.main->MagTree->AbsoluteCount(), 0);
    EXPECT_FALSE(w.main->N4->isEnabled());
}

// With no tables the connection still succeeds and the dialog hides, but one warning points to the
// creation command and the journal commands stay off.
TEST_F(ConnectWindow, MissingTablesWarnAndKeepTheCommandsDisabled) {
    ToolWindows w;
    ToolWindows::dropTables(db());
    ScopedMessageBoxes boxes;
    ToolWindows::connectTo(db());
    ASSERT_EQ(boxes->shown.size(), 1);
    // The warning says what to do next.
    EXPECT_TRUE(boxes->shown[0].text.startsWith("База данных не содержит таблиц или повреждена"));
    EXPECT_TRUE(boxes->shown[0].text.contains("\"Создать новую БД\"")) << boxes->shown[0].text.toStdString();
    EXPECT_EQ(boxes->shown[0].caption, "Внимание");
    EXPECT_TRUE(DM->Server->Connected());
    EXPECT_FALSE(w.main->N4->isEnabled());
    EXPECT_FALSE(Connect->isVisible());
    // The creation command enables them.
    boxes->clear();
    // BitBtn1Click creates the tables directly, without showing the creation dialog.
    frmDBCreate->BitBtn1Click();
    EXPECT_TRUE(w.main->N4->isEnabled());
}

// Creation runs through the menu command, with its dialog confirmed by the timer. Then the first
// journal and the first equipment node are added through their dialogs with CheckBox1 off, and
// both land at the root.
TEST_F(ConnectWindow, AfterCreatingTheTablesTheFirstJournalAndEquipmentAreAdded) {
    ToolWindows w;
    ToolWindows::dropTables(db());
    ScopedMessageBoxes boxes;
    ToolWindows::connectTo(db());
    boxes->clear();
    QTimer::singleShot(0, [] { frmDBCreate->BitBtn1->click(); });
    w.main->N8Click();  // "Создать новую БД", then OK
    ASSERT_EQ(boxes->lastText(), "Создана новая база данных");

    QTimer::singleShot(0, [] {
        NodeForm->CheckBox1->setChecked(false);
        NodeForm->Edit1->setText("Журнал");
        NodeForm->Edit2->setText("J");
        NodeForm->BitBtn1->click();
    });
    w.main->ToolButton3Click();
    EXPECT_EQ(db().scalar("SELECT trim(fullpath) FROM mags"), "J`");
    EXPECT_TRUE(FindNodeByPath(w.main->MagTree->FirstNode(), "J`"));

    QTimer::singleShot(0, [] {
        EQNodeForm->CheckBox1->setChecked(false);
        EQNodeForm->Edit1->setText("Щит");
        EQNodeForm->Edit3->setText("S");
        EQNodeForm->BitBtn1->click();
    });
    w.main->SpeedButton4Click();
    EXPECT_EQ(db().scalar("SELECT trim(fullpath) FROM equipment"), "S`");
    EXPECT_TRUE(FindNodeByPath(w.main->EquipTree->FirstNode(), "S`"));
    // The only message in the whole run is the creation notice.
    EXPECT_EQ(boxes->shown.size(), 1) << boxes->lastText().toStdString();
}

TEST_F(ConnectWindow, CommandsNeedingDataSayWhatIsMissingInsteadOfFailing) {
    ToolWindows w;
    ScopedMessageBoxes boxes;
    // Not connected yet.
    w.main->SpeedButton18Click();
    w.main->SpeedButton17Click();
    w.main->ToolButton3Click();
    w.main->N8Click();
    ASSERT_EQ(boxes->shown.size(), 4);
    for (const auto& b : boxes->shown) EXPECT_TRUE(b.text.startsWith("Нет соединения")) << b.text.toStdString();
    EXPECT_TRUE(w.keyGeneratorFor.isEmpty());

    // Connected to a database without the tables.
    ToolWindows::dropTables(db());
    ToolWindows::connectTo(db());
    boxes->clear();
    w.main->SpeedButton18Click();
    w.main->ToolButton3Click();
    // Without the tables, both commands point to "Создать новую БД".
    ASSERT_EQ(boxes->shown.size(), 2);
    for (const auto& b : boxes->shown) EXPECT_TRUE(b.text.contains("Создать новую БД")) << b.text.toStdString();

    // A complete database, left again: the users list is closed, so nobody's
    // key generator opens (not user 0's).
    boxes->clear();
    frmDBCreate->BitBtn1Click();
    db().exec("INSERT INTO persons (uid, gid, fio) VALUES (5, 0, 'Иванов')");
    // The users list is reopened to pick up the row inserted directly, so the key generator opens
    // for user 5.
    DM->UsersTable->Close();
    DM->UsersTable->Open();
    w.main->SpeedButton18Click();
    EXPECT_EQ(w.keyGeneratorFor, QList<int>{5});
    // After disconnecting, every list that showed rows is closed, so no row of the old database
    // stays on screen.
    Connect->btnCloseClick();
    for (TDataSet* ds : {static_cast<TDataSet*>(DM->UsersTable), static_cast<TDataSet*>(DM->ConformsTable),
                         static_cast<TDataSet*>(DM->Query1), static_cast<TDataSet*>(DM->Refs)})
        EXPECT_FALSE(ds->Active()) << ds->Name().toStdString() << " still shows the old database's rows";
    // The key-generator command now only reports, so the list stays at user 5 alone.
    boxes->clear();
    w.main->SpeedButton18Click();
    EXPECT_EQ(w.keyGeneratorFor, QList<int>{5});
    EXPECT_EQ(boxes->shown.size(), 1);
    // The user's own select on the SQL page does not connect again either.
    w.main->MemoSQL->setPlainText("select * from persons");
    try {
        // btnExecClick must throw the no-connection error rather than connect again; reaching the
        // next line counts as a failure.
        w.main->btnExecClick();
        ADD_FAILURE() << "the SQL page reopened a connection the user closed";
    } catch (const EPgError& e) {
        EXPECT_TRUE(e.message().startsWith("Нет соединения")) << e.message().toStdString();
    }
    EXPECT_FALSE(DM->Server->Connected());
    EXPECT_FALSE(DM->Query1->Active());
}

// A value that the tool's code page cannot carry locks nobody out: connecting
// finishes, one warning names every list that could not be read, a book
// among them stays listed and says so again when it is opened, as does the
// equipment list, and the SQL page can put the value right.
TEST_F(ConnectWindow, ListsOutsideTheCodePageAreNamedOnceAndConnectingFinishes) {
    // The database is prepared before ToolWindows is built, so the first connection meets the
    // unreadable values.
    ToolWindows::createSystemTables(db());
    ToolWindows::fillWithUnreadableLists(db());
    ToolWindows w;
    QStringList traced;
    auto old = SetTraceSink([&](const QString& l) { traced << l; });
    ScopedMessageBoxes boxes;
    ToolWindows::connectTo(db());
    SetTraceSink(old);

    // Exactly one warning names all three unreadable lists; bk2 is not among them.
    ASSERT_EQ(boxes->shown.size(), 1) << boxes->lastText().toStdString();
    EXPECT_EQ(boxes->shown[0].caption, "Внимание");
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(boxes->shown[0].text,
              "Не удалось прочитать справочник \"Книга1\" (таблица bk1), справочник \"Книга3\" (таблица bk3) и "
              "список оборудования: в данных есть знаки, которых нет в кодовой странице 1251, и программа не может "
              "их показать.\nИсправьте эти данные в программе, которой они были внесены." +
                  kMendAndReconnect);
    EXPECT_EQ(w.main->StatusBar1->text(), "Соединение установлено");
    EXPECT_FALSE(Connect->isVisible());
    EXPECT_FALSE(Connect->btnOpen->isEnabled());
    EXPECT_TRUE(Connect->btnClose->isEnabled());
    EXPECT_TRUE(w.main->N4->isEnabled());
    EXPECT_TRUE(w.main->SpeedButton3->isEnabled());
    EXPECT_EQ(w.main->MagTree->AbsoluteCount(), 2);
    EXPECT_EQ(traced.filter("Общее время инициализации ").size(), 1);
    EXPECT_TRUE(DM->UsersTable->Active());
    EXPECT_TRUE(DM->ConformsTable->Active());
    // Every book stays listed; the readable one is read.
    EXPECT_EQ(DM->Refs->RecordCount(), 3);
    auto* readable = dynamic_cast<TDataSet*>(DM->FindComponent("RefDSbk2"));
    ASSERT_NE(readable, nullptr);
    EXPECT_TRUE(readable->Active());

    // Opening the book on the references page says so again.
    boxes->clear();
    // Locate puts bk1 under the cursor, and DBGrid3CellClick opens it as a click on its row would.
    ASSERT_TRUE(DM->Refs->Locate("ReferenceTable", "bk1"));
    w.main->DBGrid3CellClick();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_TRUE(boxes->shown[0].text.startsWith("Не удалось прочитать справочник \"Книга1\" (таблица bk1): в данных "
                                                "есть знак, которого нет в кодовой странице 1251"))
        << boxes->shown[0].text.toStdString();

    // So does the equipment list when it comes into view.
    boxes->clear();
    // The equipment tree is empty after connecting; SpeedButton6Click brings it into view, which
    // repeats the reason.
    EXPECT_EQ(w.main->EquipTree->AbsoluteCount(), 0);
    w.main->SpeedButton6Click();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].text.startsWith("Не удалось прочитать список оборудования: "))
        << boxes->shown[0].text.toStdString();
    w.main->SpeedButton5Click();

    // The SQL page puts them right; then the book opens with its rows and
    // the equipment shows its nodes.
    boxes->clear();
    // SpeedButton3 runs the SQL page's statement. These updates replace the unreadable values in
    // bk1 and equipment, while bk3 is left as it is.
    w.main->MemoSQL->setPlainText("update bk1 set avalue = 'знак' where acode = 1");
    w.main->SpeedButton3->click();
    w.main->MemoSQL->setPlainText("update equipment set code = 'Q' where code <> ' '");
    w.main->SpeedButton3->click();
    // Shown again, the equipment view reads the corrected list into both trees.
    w.main->SpeedButton6Click();
    EXPECT_EQ(w.main->EquipTree->AbsoluteCount(), 2);
    EXPECT_EQ(EQRefForm->TreeView1->AbsoluteCount(), 2);
    // A select on the SQL page puts its rows into Query1 without any message.
    w.main->MemoSQL->setPlainText("select * from bk1");
    w.main->SpeedButton3->click();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(DM->Query1->RecordCount(), 1);
    // The cursor in Refs is still on bk1, so the click now opens that book under its RefDSbk1
    // dataset.
    w.main->DBGrid3CellClick();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(w.main->Label2->text(), "Открыт справочник   КНИГА1");
    TDataSet* book = w.main->DataSource1->DataSet();
    ASSERT_EQ(book, DM->FindComponent("RefDSbk1"));
    ASSERT_TRUE(book->Active());
    EXPECT_EQ(book->FieldByName("avalue")->AsString(), "знак");
}

// The journals' names, their field settings, the users and the type map are
// borne as the books are: connecting finishes with the commands enabled, one
// warning names the list, what could not be read stays closed (and the users
// page says so when it is shown), the SQL page corrects the value, and the
// next connection (or the page shown again) shows it.
TEST_F(ConnectWindow, AnUnreadableJournalSettingUserOrTypeIsNamedAndCanBeCorrected) {
    // The tail that every warning here shares after the list's name.
    const QString rest = ": в данных есть знак, которого нет в кодовой странице 1251, и программа не может его "
                         "показать.\nИсправьте эти данные в программе, которой они были внесены." +
                         kMendAndReconnect;
    // Per list: the SQL that spoils it, its name in the warning, and the SQL that mends it. Then a
    // check that it was read, and optionally a command that needs it, with that command's message
    // and whether the command runs again after the mend.
    const struct {
        const char* list;
        const char* spoil;
        const char* named;
        const char* mend;
        std::function<bool()> read;  // what the list shows is there
        std::function<void()> use;   // where it is shown or needed, or nothing
        const char* says;            // what that says while it cannot be read
        bool useAgain;               // and, put right, shows it
    } cases[] = {
        {"MAGS", "UPDATE mags SET description = 'Смена ' || chr(20013) WHERE fullpath = 'A`B`'", "список журналов",
         "update mags set description = 'Смена 2' where fullpath = 'A`B`'",
         [] {
             TdxTreeListNode* n = FindNodeByPath(frmJournalMain->MagTree->FirstNode(), "A`B`");
             return frmJournalMain->MagTree->AbsoluteCount() == 2 && n && n->Values(0).toString() == "Смена 2";
         },
         [] { frmJournalMain->ToolButton3Click(); },
         "Невозможно добавить журнал.\nНе удалось прочитать список журналов: ", false},
        {"CONFORMS", "INSERT INTO conforms (fullpath, fieldname, rusname) VALUES ('A`', 'F1', 'Поле ' || chr(20013))",
         "настройки полей журналов", "update conforms set rusname = 'Поле' where fieldname = 'F1'",
         [] { return DM->ConformsTable->Active() && DM->ConformsTable->RecordCount() == 1; }, nullptr, nullptr, false},
        {"PERSONS", "INSERT INTO persons (uid, gid, fio) VALUES (7, 1, 'Иван ' || chr(20013))", "список пользователей",
         "update persons set fio = 'Иван' where uid = 7",
         [] {
             return DM->UsersTable->Active() && DM->UsersTable->FieldByName("FIO")->AsString().trimmed() == "Иван";
         },
         [] {
             frmJournalMain->SpeedButton5Click();
             frmJournalMain->SpeedButton11Click();
         },
         "Не удалось прочитать список пользователей: ", true},
        {"SQLTOKENS", "INSERT INTO sqltokens VALUES ('X', chr(20013))", "таблицу соответствия типов данных (SQLTOKENS)",
         "delete from sqltokens where sql92 = 'X'", [] { return SqlTokens.size() == 4; },
         // No column is made with a type word the map would have changed.
         [] { RunGuarded([] { DM->AddColumn("coretable", {"DT", TNewColumn::ctDateTime, 0}); }); },
         "Не удалось прочитать таблицу соответствия типов данных (SQLTOKENS): ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // Each case starts from freshly made system tables and the two journals, then spoils one
        // list before the windows exist.
        ToolWindows::createSystemTables(db());
        db().exec("INSERT INTO mags (fullpath, description) VALUES ('A`', 'Цех'), ('A`B`', 'Смена')");
        db().exec(c.spoil);
        ToolWindows w;
        ScopedMessageBoxes boxes;
        ToolWindows::connectTo(db());
        ASSERT_EQ(boxes->shown.size(), 1) << boxes->lastText().toStdString();
        EXPECT_EQ(boxes->shown[0].text, "Не удалось прочитать " + QString(c.named) + rest);
        EXPECT_EQ(boxes->shown[0].caption, "Внимание");
        EXPECT_FALSE(Connect->isVisible());
        EXPECT_TRUE(Connect->btnClose->isEnabled());
        EXPECT_TRUE(w.main->N4->isEnabled());
        EXPECT_TRUE(w.main->SpeedButton3->isEnabled());
        // Connecting finished with the commands enabled, yet the spoiled list was not read.
        EXPECT_FALSE(c.read());
        // Everything else was read.
        if (QString(c.list) != "MAGS") {
            EXPECT_EQ(w.main->MagTree->AbsoluteCount(), 2);
        }
        // Where a command needs the list, it fails with an error naming the list and leaves the
        // list still unread.
        if (c.use) {
            boxes->clear();
            c.use();
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
            EXPECT_TRUE(boxes->shown[0].text.startsWith(c.says)) << boxes->shown[0].text.toStdString();
            EXPECT_FALSE(c.read());
        }

        boxes->clear();
        w.main->MemoSQL->setPlainText(c.mend);
        w.main->SpeedButton3->click();
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        // Only the users case reads its list again when the command runs; the others wait for the
        // next connection.
        if (c.useAgain) {
            c.use();
            EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
            EXPECT_TRUE(c.read());
        }
        // Reconnecting reads every list, now without any message.
        Connect->btnCloseClick();
        Connect->btnOpenClick();
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_TRUE(c.read());
        // No case, SQLTOKENS included, leaves a DT column in coretable: the column add was refused
        // while the map was unread.
        EXPECT_EQ(db().scalar("SELECT count(*) FROM information_schema.columns "
                              "WHERE table_name = 'coretable' AND column_name = 'dt'"),
                  "0");
    }
}

// Adding equipment while its list cannot be read says which list and why,
// before anything is typed; corrected, the list is read and the node added.
TEST_F(ConnectWindow, AddingEquipmentWhileItsListCannotBeReadNamesTheList) {
    ToolWindows::createSystemTables(db());
    ToolWindows::fillWithUnreadableLists(db());
    ToolWindows w;
    ScopedMessageBoxes boxes;
    ToolWindows::connectTo(db());
    boxes->clear();
    bool dialogShown = false;
    // The timer records whether the node dialog appeared and closes it if so, so the test cannot
    // hang on it.
    QTimer::singleShot(0, [&] {
        dialogShown = EQNodeForm->isVisible();
        EQNodeForm->reject();
    });
    w.main->SpeedButton4Click();
    // The list is checked before the dialog opens, so nothing is typed.
    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_EQ(boxes->shown[0].text,
              "Невозможно добавить объект.\nНе удалось прочитать список оборудования: в данных есть знак, которого нет "
              "в кодовой странице 1251, и программа не может его показать.\nИсправьте эти данные в программе, "
              "которой они были внесены.");
    // Runs the pending timer now, so it does not fire during the second add.
    QApplication::processEvents();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM equipment"), "2");

    boxes->clear();
    // Mended directly in the database; the next add reads the list again, and both trees show
    // three nodes.
    db().exec("UPDATE equipment SET code = 'Q' WHERE code <> ' '");
    QTimer::singleShot(0, [] {
        EQNodeForm->CheckBox1->setChecked(false);
        EQNodeForm->Edit1->setText("Шкаф");
        EQNodeForm->Edit3->setText("K");
        EQNodeForm->BitBtn1->click();
    });
    w.main->SpeedButton4Click();
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM equipment"), "3");
    EXPECT_EQ(w.main->EquipTree->AbsoluteCount(), 3);
    EXPECT_EQ(EQRefForm->TreeView1->AbsoluteCount(), 3);
}

// Only a value outside the code page is borne: a missing system table still
// ends in the warning with the commands disabled, a missing book table still
// stops connecting with the server's error.
TEST_F(ConnectWindow, MissingTablesStillStopConnecting) {
    // A dropped system table gives the no-tables warning with the dialog hidden. A dropped book
    // table gives the server's error naming bk2, with the dialog left open for another try. Either
    // way the journal commands stay off.
    const struct {
        const char* missing;
        const char* drop;
        const char* caption;
        const char* text;
        bool dialogStays;
    } cases[] = {
        {"a system table", "DROP TABLE persons", "Внимание", "База данных не содержит таблиц или повреждена", false},
        {"a book's table", "DROP TABLE bk2", "Ошибка", "bk2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        ToolWindows::createSystemTables(db());
        ToolWindows::fillWithUnreadableLists(db());
        db().exec(c.drop);
        ToolWindows w;
        ScopedMessageBoxes boxes;
        ToolWindows::connectTo(db());
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].caption, c.caption);
        EXPECT_TRUE(boxes->shown[0].text.contains(c.text)) << boxes->shown[0].text.toStdString();
        EXPECT_FALSE(w.main->N4->isEnabled());
        EXPECT_EQ(Connect->isVisible(), c.dialogStays);
        EXPECT_EQ(Connect->btnOpen->isEnabled(), c.dialogStays);
        // Hidden so the next case starts with a closed dialog.
        Connect->hide();
    }
}

// The rename dialog's identifier edit shows only the journal's own last path piece, and keeps it
// while the name is typed over.
TEST_F(ConnectWindow, RenameDialogShowsTheJournalsOwnIdentifier) {
    ToolWindows w;
    ToolWindows::dropTables(db());
    {
        ScopedMessageBoxes boxes;
        ToolWindows::connectTo(db());
        // The tables are made in a scope of their own, so its messages are captured and dropped.
        frmDBCreate->BitBtn1Click();
    }
    db().exec("INSERT INTO mags (fullpath, description) VALUES ('OPS`', 'Цех'), ('OPS`SH1`', 'Смена')");
    // LoadDatabase reloads the trees after the rows were inserted directly.
    Connect->LoadDatabase();
    NodeForm->CheckBox1->setChecked(true);
    const struct { const char* path; const char* ident; } cases[] = {{"OPS`", "OPS"}, {"OPS`SH1`", "SH1"}};
    for (const auto& c : cases) {
        FindNodeByPath(w.main->MagTree->FirstNode(), c.path)->SetFocused(true);
        QString shown, whileTyping;
        QTimer::singleShot(0, [&] {
            shown = NodeForm->Edit2->text();
            NodeForm->Edit1->setText("Другое имя");
            whileTyping = NodeForm->Edit2->text();
            // Cancelled, so nothing is renamed between cases.
            NodeForm->BitBtn2->click();
        });
        w.main->ToolButton2Click();
        EXPECT_EQ(shown, c.ident);
        EXPECT_EQ(whileTyping, c.ident);
    }
}

// A wrong password gives one error carrying the server's non-empty text and no connection. The
// dialog stays open with Open enabled.
TEST_F(ConnectWindow, ARefusedConnectionShowsTheServersTextAndChangesNothing) {
    ToolWindows w;
    ScopedMessageBoxes boxes;
    QStringList a = ToolWindows::args(db(), false);
    a << "/pwrong-password";
    Connect->Arguments = a;
    Connect->show();
    ToolWindows::settle();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_FALSE(boxes->shown[0].text.isEmpty());
    EXPECT_FALSE(DM->Server->Connected());
    EXPECT_TRUE(Connect->isVisible());
    EXPECT_TRUE(Connect->btnOpen->isEnabled());
    EXPECT_NE(w.main->StatusBar1->text(), "Соединение установлено");
}

// At 804 by 593, every tab, equipment column header and header row cell of the two string grids is
// at least as wide as its text in the widget's font.
TEST(MainWindowLayout, HeadersTabsAndLabelsShowTheirWholeTexts) {
    ToolWindows w;
    w.main->resize(804, 593);
    w.main->show();
    QApplication::processEvents();
    Connect->hide();
    auto fits = [](const QWidget* wdg, const QString& text, int width) {
        return width >= QFontMetrics(wdg->font()).horizontalAdvance(text);
    };
    QTabBar* tabs = w.main->PageControl2->tabBar();
    for (int i = 0; i < tabs->count(); ++i)
        EXPECT_TRUE(fits(tabs, tabs->tabText(i), tabs->tabRect(i).width())) << tabs->tabText(i).toStdString();
    for (TdxTreeListColumn* c : {w.main->EquipTreeColumn1, w.main->EquipTreeColumn2, w.main->EquipTreeColumn3})
        EXPECT_TRUE(fits(w.main->EquipTree, c->Caption(), c->Width())) << c->Caption().toStdString();
    for (TStringGrid* g : {w.main->StringGrid1, w.main->StringGrid3})
        for (int col = 0; col < g->ColCount(); ++col)
            EXPECT_TRUE(fits(g, g->Cells(col, 0), g->ColWidths(col))) << g->Cells(col, 0).toStdString();
    // The table name has its label.
    bool labelled = false;
    for (QLabel* l : w.main->tblEdit->parentWidget()->findChildren<QLabel*>())
        labelled |= l->text() == "Имя  таблицы";
    EXPECT_TRUE(labelled);
}

// The connection dialog is centred on the primary screen within 2 pixels, neither dialog can be
// resized, and the password is masked.
TEST(ConnectDialogLook, FixedSizeCentredOnTheScreenPasswordInAsterisks) {
    ToolWindows w;
    w.main->setGeometry(10, 10, 420, 320);
    w.main->show();
    Connect->Arguments = QStringList{"journal-admin"};
    Connect->show();
    ToolWindows::settle();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((Connect->frameGeometry().center() - screen.center()).manhattanLength(), 2)
        << Connect->frameGeometry().x() << "," << Connect->frameGeometry().y();
    EXPECT_EQ(Connect->minimumSize(), Connect->maximumSize());
    // The layout is activated first so that the creation dialog's size limits are set without
    // showing it.
    frmDBCreate->layout()->activate();
    EXPECT_EQ(frmDBCreate->minimumSize(), frmDBCreate->maximumSize());
    // The password shows one "*" per character.
    Connect->editPassword->setText("abc");
    EXPECT_EQ(Connect->editPassword->displayText(), "***");
    Connect->hide();
}
