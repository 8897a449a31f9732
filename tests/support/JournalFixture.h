#pragma once
// A data module connected to the suite's own database, with the ten system
// tables created, for the journal tests.
#include <QElapsedTimer>
#include <QThread>
#include <functional>
#include <memory>
#include <thread>

#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/ScriptedMessageBox.h"

// A journal node in a test's tree with its record: the path and, when given,
// the column table, the caption (its name, ending the full description) and
// the rights text; a child of parent, or top-level without one.
inline TdxTreeListNode* AddJournalNode(TdxTreeList& tree, TdxTreeListNode* parent, const QString& path,
                                       const QString& table = QString(), const QString& caption = QString(),
                                       const QString& rights = QString()) {
    TdxTreeListNode* n = parent ? parent->AddChild() : tree.Add();
    auto info = std::make_shared<TInfo>();
    info->FullPath = path;
    info->ExtTable = table;
    if (!caption.isEmpty()) {
        n->SetValues(0, caption);
        info->FullDescription = NodeFullDescription(parent) + caption + u'`';
    }
    n->Data = info;
    if (!rights.isEmpty()) n->SetValues(4, rights);
    return n;
}

// A click on a node: it becomes the only selected node of its tree.
inline void SelectOnly(TdxTreeListNode* node) {
    node->Owner()->ClearSelection();
    node->SetSelected(true);
}

class JournalSuite : public DbSuite {
protected:
    void SetUp() override {
        dm = std::make_unique<TDM>();
        ConnectTo(dm.get(), db());
    }
    void TearDown() override {
        FreeRefListQuietly();
        RefListCreated = false;
        dm.reset();
    }
    static void ConnectTo(TDM* dm, PgTestDatabase& db) { ConnectTo(dm->Server, db); }
    static void ConnectTo(TPgConnection* c, PgTestDatabase& db) {
        c->Server = db.server().host;
        c->Port = db.server().port;
        c->Username = db.server().user;
        c->Password = db.server().password;
        c->Database = db.name();
        c->Connect();
    }
    void CreateSchema() {
        ScopedMessageBoxes boxes;
        CreateDBTables(dm->Server);
    }
    // A fresh database with the system tables and CONFORMS open.
    void StartEmpty() {
        DropAllTables();
        CreateSchema();
        dm->ConformsTable->Open();
    }
    // A fresh database with the system tables, the SQL tokens and CONFORMS
    // open, the root journal "Журнал" (J`) and, with a shift, its
    // sub-journal "Смена" (J`S`); unless NoTable, JT is made the column
    // table of the root and, where asked, of the shift.
    enum TableOf { NoTable, RootOnly, RootAndShift };
    void StartWithJournal(bool shift, TableOf table = RootOnly) {
        DropAllTables();
        CreateSchema();
        LoadSqlTokens();
        dm->ConformsTable->Open();
        dm->InsertMags("Журнал", "J`", "Журнал`", 0);
        if (shift) dm->InsertMags("Смена", "J`S`", "Журнал`Смена`", 1);
        if (table == NoTable) return;
        db().exec(table == RootAndShift ? "UPDATE mags SET exttable = 'JT' WHERE fullpath IN ('J`', 'J`S`')"
                                        : "UPDATE mags SET exttable = 'JT' WHERE fullpath = 'J`'");
        dm->CreateUT("JT");
    }
    // Reads the reference list; the suite frees it again.
    void LoadRefList() {
        CreateRefList();
        RefListCreated = true;
    }
    void FreeRefListQuietly() {
        try {
            if (dm && RefListCreated) FreeRefList();
        } catch (...) {
        }
    }
    // Waits (at most 10 s) until a session of the suite's database waits
    // for a lock: a writer started on another thread has come to another's
    // open transaction.
    static void WaitForALockWait() {
        QElapsedTimer waited;
        waited.start();
        while (db().scalar("select count(*) from pg_stat_activity where datname = current_database() and "
                           "wait_event_type = 'Lock'") == "0" &&
               waited.elapsed() < 10000)
            QThread::msleep(20);
    }
    // Runs write while another session holds the table's lock with its own
    // row (insert) not yet committed; that session commits once write waits.
    static void WhileAnotherWriterHoldsTheLock(const QString& table, const QString& insert,
                                               const std::function<void()>& write) {
        TPgConnection other;
        ConnectTo(&other, db());
        TPgTransaction theirs(&other);
        other.ExecSQL("LOCK TABLE " + table + " IN SHARE ROW EXCLUSIVE MODE");
        other.ExecSQL(insert);
        std::thread commit([&] {
            WaitForALockWait();
            theirs.Commit();
        });
        try {
            write();
        } catch (...) {
            commit.join();
            throw;
        }
        commit.join();
    }
    // Drops every table and view, so each test starts from an empty database.
    void DropAllTables() {
        db().exec(
            "DO $$ DECLARE r record; BEGIN FOR r IN SELECT viewname FROM pg_views WHERE schemaname = 'public' "
            "LOOP EXECUTE 'DROP VIEW ' || quote_ident(r.viewname) || ' CASCADE'; END LOOP; END $$");
        db().exec(
            "DO $$ DECLARE r record; BEGIN FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' "
            "LOOP EXECUTE 'DROP TABLE ' || quote_ident(r.tablename) || ' CASCADE'; END LOOP; END $$");
    }
    std::unique_ptr<TDM> dm;
};
