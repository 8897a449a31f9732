#pragma once
// The tool's windows as the program makes them at start-up, for window tests
// of the connection dialog and the main window.
#include <QApplication>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "app/Connection.h"
#include "journal/DBCreate.h"
#include "journal/DMUnit.h"
#include "journal/EQNodeForm.h"
#include "journal/JMainUnit.h"
#include "journal/MagCommon.h"
#include "journal/NodeForm.h"
#include "platform/core/Settings.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/ScriptedMessageBox.h"

// The windows of the tool, created in their order, for one test.
struct ToolWindows {
    QTemporaryDir settings;
    std::unique_ptr<TfrmJournalMain> main;
    std::unique_ptr<TDM> dm;
    QList<int> keyGeneratorFor;  // users the key generator was opened for
    ToolWindows() {
        SettingsStore::SetFileName(settings.filePath("registry.ini"));
        main = std::make_unique<TfrmJournalMain>();
        dm = std::make_unique<TDM>();
        new TConnect(main.get());
        new TNodeForm(main.get());
        new TProps(main.get());
        (new TfrmDBCreate(main.get()))->OnDatabaseCreated = [] { Connect->LoadDatabase(); };
        new TEQRefForm(main.get());
        new TEQNodeForm(main.get());
        main->ShowKeyGenerator = [this](int uid) { keyGeneratorFor << uid; };
        main->OnShowConnect = [] { Connect->Present(); };
        EnabledButtonsHook = [](bool e) { Connect->EnabledButtons(e); };
    }
    ~ToolWindows() {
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
    // A database without any of the tool's tables.
    static void dropTables(const PgTestDatabase& db) {
        db.exec("DO $$ DECLARE r record; BEGIN FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' "
                "LOOP EXECUTE 'DROP TABLE ' || quote_ident(r.tablename); END LOOP; END $$");
    }
    // The ten system tables, made on a connection of their own before the
    // tool's windows exist (the creation would enable their commands).
    static void createSystemTables(const PgTestDatabase& db) {
        dropTables(db);
        TDM* tools = DM;
        {
            ScopedMessageBoxes boxes;
            TDM scratch;
            scratch.Server->Server = db.server().host;
            scratch.Server->Port = db.server().port;
            scratch.Server->Username = db.server().user;
            scratch.Server->Password = db.server().password;
            scratch.Server->Database = db.name();
            scratch.Server->Connect();
            CreateDBTables(scratch.Server);
        }
        DM = tools;
    }
    // Two books and the equipment holding a character that code page 1251
    // lacks (written by another program over UTF-8), one book that can be
    // read, and two journals.
    static void fillWithUnreadableLists(const PgTestDatabase& db) {
        db.exec("INSERT INTO mags (fullpath, description) VALUES ('A`', 'Цех'), ('A`B`', 'Смена')");
        db.exec("INSERT INTO refs (name, referencetable) VALUES ('Книга1', 'bk1'), ('Книга2', 'bk2'), ('Книга3', 'bk3')");
        db.exec("CREATE TABLE bk1 (aCode INTEGER, aValue CHAR(50)); INSERT INTO bk1 VALUES (1, 'знак 中')");
        db.exec("CREATE TABLE bk2 (aCode INTEGER, aValue CHAR(50)); INSERT INTO bk2 VALUES (1, 'знак')");
        db.exec("CREATE TABLE bk3 (aCode INTEGER, aValue CHAR(50)); INSERT INTO bk3 VALUES (1, 'Z' || chr(257) || 'le')");
        db.exec("INSERT INTO equipment VALUES ('E`', 'Щит`', 'Щит', ' '), ('E`Q`', 'Щит`Ячейка`', 'Ячейка', chr(20013))");
    }
    // Shows the connection dialog, which connects by itself.
    static void connectTo(const PgTestDatabase& db) {
        Connect->Arguments = args(db);
        Connect->show();
        settle();
    }
    // Lets posted events (the deferred connect) run.
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
};
