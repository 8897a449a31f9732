// The connection dialog and the main window's journal commands, driven as a
// user would (offscreen).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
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
#include "platform/pg/PgConnection.h"
#include "platform/ui/HistoryEdit.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/ScriptedMessageBox.h"

#include <QTemporaryDir>

namespace {
// The windows of the tool, created in their order, for one test.
struct Windows {
    QTemporaryDir settings;
    std::unique_ptr<TfrmJournalMain> main;
    std::unique_ptr<TDM> dm;
    Windows() {
        SettingsStore::SetFileName(settings.filePath("registry.ini"));
        main = std::make_unique<TfrmJournalMain>();
        dm = std::make_unique<TDM>();
        new TConnect(main.get());
        new TNodeForm(main.get());
        new TProps(main.get());
        new TfrmDBCreate(main.get());
        new TEQRefForm(main.get());
        new TEQNodeForm(main.get());
        main->OnShowConnect = [] { Connect->show(); };
        EnabledButtonsHook = [](bool e) { Connect->EnabledButtons(e); };
    }
    ~Windows() {
        if (RefListCreated) {
            try {
                FreeRefList();
            } catch (...) {
            }
        }
        RefListCreated = false;
        MagTreeCtl = nullptr;
        EquipTreeCtl = nullptr;
        CurMagNode = nullptr;
        EnabledButtonsHook = nullptr;
        main.reset();
        dm.reset();
        SettingsStore::SetFileName({});
    }
    static QStringList args(const PgTestDatabase& db, bool withPassword = true) {
        QStringList a{"journal-admin",
                      QString("//%1:%2\\%3").arg(db.server().host).arg(db.server().port).arg(db.name()),
                      "/n" + db.server().user};
        if (withPassword) a << "/p" + db.server().password;
        return a;
    }
    // Lets posted events (the deferred connect) run.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};
}  // namespace

TEST(CommandLine, FillsTheEditsAsTheTableSays) {
    Windows w;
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
        Connect->FormShow();
        EXPECT_EQ(Connect->editAddress->Text(), QString::fromUtf8(c.address)) << c.args.join(' ').toStdString();
        EXPECT_EQ(Connect->editAlias->Text(), QString::fromUtf8(c.alias)) << c.args.join(' ').toStdString();
        EXPECT_EQ(Connect->editUserId->text(), QString::fromUtf8(c.user));
    }
}

TEST(CommandLine, PortIsTheSecondPieceOr5432) {
    Windows w;
    ScopedMessageBoxes boxes;
    const struct { const char* address; int port; } cases[] = {
        {"127.0.0.1:5433", 5433}, {"127.0.0.1", 5432}, {"127.0.0.1:abc", 5432}};
    for (const auto& c : cases) {
        Connect->editAddress->SetText(c.address);
        Connect->editAlias->SetText("no_such_database_here");
        try {
            Connect->OpenConnection();
        } catch (const std::exception&) {
        }
        EXPECT_EQ(DM->Server->Port, c.port) << c.address;
        EXPECT_EQ(DM->Server->Server, "127.0.0.1");
    }
}

class ConnectWindow : public DbSuite {};

TEST_F(ConnectWindow, PasswordOnTheCommandLineConnectsAndFillsTheTrees) {
    Windows w;
    db().exec("DO $$ DECLARE r record; BEGIN FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' "
              "LOOP EXECUTE 'DROP TABLE ' || quote_ident(r.tablename); END LOOP; END $$");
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
    DM = w.dm.get();
    db().exec("INSERT INTO mags (fullpath, description) VALUES ('A`', 'Цех'), ('A`B`', 'Смена')");
    db().exec("INSERT INTO equipment VALUES ('E`', 'Щит`', 'Щит', ' ')");

    QStringList traced;
    auto old = SetTraceSink([&](const QString& l) { traced << l; });
    ScopedMessageBoxes boxes;
    Connect->Arguments = Windows::args(db());
    w.main->show();  // posts the connect command; the dialog connects by itself
    Windows::settle();
    SetTraceSink(old);

    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_TRUE(DM->Server->Connected());
    EXPECT_EQ(w.main->StatusBar1->text(), "Соединение установлено");
    EXPECT_EQ(w.main->MagTree->AbsoluteCount(), 2);
    EXPECT_EQ(w.main->EquipTree->AbsoluteCount(), 1);
    EXPECT_EQ(EQRefForm->TreeView1->AbsoluteCount(), 1);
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
    QTimer::singleShot(0, [] {
        NodeForm->CheckBox1->setChecked(true);
        NodeForm->Edit1->setText("Журнал смен");
        NodeForm->BitBtn1->click();
    });
    w.main->ToolButton3Click();
    EXPECT_EQ(db().scalar("SELECT trim(fullpath) || '|' || trim(fulldescription) FROM mags WHERE description = 'Журнал смен'"),
              "A`JURNA`|Цех`Журнал смен`");
    ASSERT_TRUE(FindNodeByPath(w.main->MagTree->FirstNode(), "A`JURNA`"));

    // Rename the root: the descendants' descriptions follow.
    a = FindNodeByPath(w.main->MagTree->FirstNode(), "A`");
    a->SetFocused(true);
    w.main->ShowNodeForms();
    QTimer::singleShot(0, [] {
        NodeForm->Edit1->setText("Цех2");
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
        NodeForm->Edit2->setText("Щит");
        NodeForm->BitBtn1->click();
    });
    boxes->clear();
    w.main->ToolButton3Click();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Идентификатор должен содержать только буквы латинского алфавита");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM mags"), "3");

    // Disconnect empties the trees.
    Connect->btnCloseClick();
    EXPECT_EQ(w.main->StatusBar1->text(), "Соединение разорвано");
    EXPECT_EQ(w.main->MagTree->AbsoluteCount(), 0);
    EXPECT_FALSE(w.main->N4->isEnabled());
}

TEST_F(ConnectWindow, MissingTablesWarnAndKeepTheCommandsDisabled) {
    Windows w;
    db().exec("DO $$ DECLARE r record; BEGIN FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' "
              "LOOP EXECUTE 'DROP TABLE ' || quote_ident(r.tablename); END LOOP; END $$");
    ScopedMessageBoxes boxes;
    Connect->Arguments = Windows::args(db());
    Connect->show();
    Windows::settle();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "База данных не содержит таблиц или повреждена");
    EXPECT_EQ(boxes->shown[0].caption, "Внимание");
    EXPECT_TRUE(DM->Server->Connected());
    EXPECT_FALSE(w.main->N4->isEnabled());
    EXPECT_FALSE(Connect->isVisible());
    // The creation command enables them.
    boxes->clear();
    frmDBCreate->BitBtn1Click();
    EXPECT_TRUE(w.main->N4->isEnabled());
}

TEST_F(ConnectWindow, ARefusedConnectionShowsTheServersTextAndChangesNothing) {
    Windows w;
    ScopedMessageBoxes boxes;
    QStringList a = Windows::args(db(), false);
    a << "/pwrong-password";
    Connect->Arguments = a;
    Connect->show();
    Windows::settle();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_FALSE(boxes->shown[0].text.isEmpty());
    EXPECT_FALSE(DM->Server->Connected());
    EXPECT_TRUE(Connect->isVisible());
    EXPECT_TRUE(Connect->btnOpen->isEnabled());
    EXPECT_NE(w.main->StatusBar1->text(), "Соединение установлено");
}
