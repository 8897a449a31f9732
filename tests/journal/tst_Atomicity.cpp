// Commands that write more than one statement happen whole or not at all.
// Statement N of each command fails, for every N, by a server error and by
// the connection being killed (the connection's fault hook runs another
// statement in its place); the database must then be exactly as before the
// command, with the failure reported, or exactly as after it, with no
// failure reported (the fault came after the commit, in a refresh).
#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <functional>

#include "journal/EQNodeForm.h"
#include "journal/RefCommon.h"
#include "platform/core/Exception.h"
#include "platform/core/Trace.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "tests/support/JournalFixture.h"

namespace {
// Every table with its columns and rows, as one text.
const char* kSnapshotFunction = R"(
CREATE OR REPLACE FUNCTION ja_snapshot() RETURNS text LANGUAGE plpgsql AS $$
DECLARE r record; t text; result text := '';
BEGIN
  FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = 'public' ORDER BY 1 LOOP
    EXECUTE format('SELECT coalesce(string_agg(x::text, E''\n'' ORDER BY x::text), '''') FROM %I x', r.tablename)
      INTO t;
    result := result || r.tablename || E':\n' || t || E'\n';
  END LOOP;
  RETURN result || (SELECT coalesce(string_agg(table_name || '.' || column_name, ',' ORDER BY table_name, column_name), '')
                    FROM information_schema.columns WHERE table_schema = 'public');
END $$)";

// Three journals: J`, bound to the column table JT, its sub-journal J`S`, and JX`. One record,
// recid 1 under J`S`, has its JT row and a history row. Field num of J` has next number 5.
// Reference book R1 is named Книга. The conforms rows bind OBJECT to Equipment and f1 to R1. The
// equipment tree is A`, A`B`, A`B`D` and C`.
const char* kFixture =
    "INSERT INTO mags (fullpath, fulldescription, description, exttable) VALUES "
    "('J`', 'Журнал`', 'Журнал', 'JT'), ('J`S`', 'Журнал`Смена`', 'Смена', NULL), ('JX`', 'Другой`', 'Другой', NULL);"
    "CREATE TABLE jt (recid INTEGER, f1 INTEGER, f2 CHAR (10));"
    "INSERT INTO coretable (recid, fullpath, comment) VALUES (1, 'J`S`', 'было');"
    "INSERT INTO jt VALUES (1, 1, 'x');"
    "INSERT INTO history (idx, recid, kind, uid) VALUES (1, 1, 0, -1);"
    "INSERT INTO nextnums VALUES ('J`', 'num', 5);"
    "CREATE TABLE r1 (aCode INTEGER, aValue Char(50));"
    "INSERT INTO r1 VALUES (1, 'Открыта');"
    "INSERT INTO refs VALUES ('Книга', 'R1');"
    "INSERT INTO conforms VALUES ('J`', 'OBJECT', 'Объект', 'Equipment (Оборудование)', NULL), "
    "('J`', 'f1', 'Поле', 'R1 (Книга)', NULL), ('J`', 'f2', 'Текст', NULL, NULL);"
    "INSERT INTO equipment VALUES ('A`', 'Щит`', 'Щит', 'k1'), ('A`B`', 'Щит`Ячейка`', 'Ячейка', 'k2'), "
    "('A`B`D`', 'Щит`Ячейка`Реле`', 'Реле', 'k3'), ('C`', 'Шкаф`', 'Шкаф', ' ');";

// Trims and upper-cases the text, so leading blanks and lower-case keywords still count. RELEASE
// also covers RELEASE SAVEPOINT.
bool isTransactionControl(const QString& sql) {
    const QString s = sql.trimmed().toUpper();
    return s.startsWith("BEGIN") || s.startsWith("COMMIT") || s.startsWith("ROLLBACK") ||
           s.startsWith("SAVEPOINT") || s.startsWith("RELEASE");
}

// One case under test. prepare rebuilds the in-memory state after each reset, and run is the
// command whose statements get replaced.
struct Command {
    const char* name;
    std::function<void()> prepare;  // in-memory state, from the database
    std::function<void()> run;
};
}  // namespace

// Injects faults through dm->Server's OnBeforeExecute hook and reads the outcome through a second
// connection, observer, which the hook never touches.
class Atomicity : public JournalSuite {
protected:
    // The snapshot function is created before reset rebuilds the tables. The three-column,
    // multi-select tree becomes the global equipment tree that the equipment commands work on.
    void SetUp() override {
        JournalSuite::SetUp();
        // The save traces every killed statement; the test reads the database.
        previousSink = SetTraceSink([](const QString&) {});
        db().exec(kSnapshotFunction);
        ConnectTo(&observer, db());
        tree = std::make_unique<TdxTreeList>();
        for (int i = 0; i < 3; ++i) tree->CreateColumn();
        tree->SetMultiSelect(true);
        EquipTreeCtl = tree.get();
        picker = std::make_unique<TEQRefForm>();
        magTree.CreateColumn();
        reset();
    }
    // The hook is cleared first so that no statement run during cleanup is rewritten. The globals
    // the commands set are cleared before picker and tree are destroyed, so no global is left
    // pointing at a freed object.
    void TearDown() override {
        dm->Server->OnBeforeExecute = nullptr;
        EquipTreeCtl = nullptr;
        EquipCopiedNode = nullptr;
        EQRefForm = nullptr;
        CurMagNode = nullptr;
        CurMagPath.clear();
        CurMagTable.clear();
        NewRecordFlag = false;
        EquipOldIdent.clear();
        picker.reset();
        tree.reset();
        SetTraceSink(previousSink);
        JournalSuite::TearDown();
    }
    // Brings the database back to kFixture: frees the reference list, recreates the schema,
    // reloads the type map and reopens ConformsTable so it holds the new rows. It runs in SetUp
    // and after every attempt that stored something.
    void reset() {
        FreeRefListQuietly();
        RefListCreated = false;
        DropAllTables();
        CreateSchema();
        db().exec(kFixture);
        LoadSqlTokens();
        dm->ConformsTable->Close();
        dm->ConformsTable->Open();
    }
    // Read on observer, so a killed main connection does not stop the comparison.
    QString snapshot() { return observer.ExecScalar("select ja_snapshot()").toString(); }

    // The equipment tree and the reference datasets as after connecting.
    void loadEquipment() {
        LoadRefList();
        FillEquipTree(tree.get());
        CopyEquipTreeToPicker();
    }
    // Searches the whole tree from its first node by full path.
    TdxTreeListNode* equip(const QString& path) { return FindNodeByPath(tree->FirstNode(), path); }
    void selectEquip(const QString& path) {
        SelectOnly(equip(path));
    }
    // The journal J`S` selected, its records read.
    void openRecords() {
        magTree.ClearNodes();
        TdxTreeListNode* root = magTree.Add();
        auto info = std::make_shared<TInfo>();
        info->FullPath = "J`";
        info->ExtTable = "JT";
        root->Data = info;
        TdxTreeListNode* sub = root->AddChild();
        auto subInfo = std::make_shared<TInfo>();
        subInfo->FullPath = "J`S`";
        subInfo->ExtTable = "JT";
        sub->Data = subInfo;
        CurMagNode = sub;
        CurMagPath = "J`S`";
        CurMagTable = "JT";
        NewRecordFlag = false;
        dm->OpenUserQuery(sub, "", false, "");
    }

    // Runs the command once with statement failAt (0: none) failing as the
    // mode says; answers whether a failure was reported (an exception or an
    // error box) and the texts of the statements it ran.
    bool runOnce(const Command& c, int failAt, bool kill, QStringList* statements = nullptr) {
        c.prepare();
        int counter = 0;
        // The hook captures counter and statements by reference, so it is cleared before
        // returning, while they still exist.
        dm->Server->OnBeforeExecute = [&](const QString& sql) -> QString {
            if (statements) *statements << sql;
            if (++counter != failAt) return {};
            return kill ? QStringLiteral("select pg_terminate_backend(pg_backend_pid())")
                        : QStringLiteral("DO $$BEGIN RAISE EXCEPTION 'injected fault'; END$$");
        };
        ScopedMessageBoxes boxes;
        // Three OK answers cover the confirmation boxes the commands may ask.
        boxes->answers << mrOk << mrOk << mrOk;
        bool failed = false;
        try {
            c.run();
        } catch (const std::exception&) {
            failed = true;
        }
        dm->Server->OnBeforeExecute = nullptr;
        // An error box counts as a reported failure just as an exception does.
        for (const auto& b : boxes->shown) failed = failed || b.icon == MsgIcon::Error;
        return failed;
    }

    // A clean run first records the statement texts and the before and after snapshots. They must
    // differ, or the command proved nothing. Each statement is then failed in turn on a freshly
    // prepared state.
    void checkEveryStatement(const Command& c) {
        SCOPED_TRACE(c.name);
        const QString before = snapshot();
        QStringList statements;
        // ASSERT_* here returns only from this helper, so the remaining commands still run.
        ASSERT_FALSE(runOnce(c, 0, false, &statements));
        const QString after = snapshot();
        ASSERT_NE(before, after);
        reset();
        // A killed connection matters from the first BEGIN to the last
        // COMMIT; outside, a read is run again after reconnecting.
        const QRegularExpression begin("^\\s*BEGIN", QRegularExpression::CaseInsensitiveOption);
        const QRegularExpression commit("^\\s*COMMIT", QRegularExpression::CaseInsensitiveOption);
        // indexOf gives -1 when nothing matches, so the +1 makes positions 1-based and 0 means
        // none. For example, with SELECT, BEGIN, INSERT, COMMIT, SELECT, firstBegin is 2 and
        // lastCommit is 4. Kills are tried at 2..4 and errors at 1, 3 and 5. With no BEGIN at all,
        // every kill is skipped.
        const int firstBegin = int(statements.indexOf(begin)) + 1;
        const int lastCommit = int(statements.lastIndexOf(commit)) + 1;
        for (bool kill : {false, true}) {
            for (int n = 1; n <= statements.size(); ++n) {
                // A server error at COMMIT ends the transaction on a real
                // server; a substituted statement would not, so only the kill
                // stands for a failing commit.
                if (!kill && isTransactionControl(statements[n - 1])) continue;
                if (kill && (n < firstBegin || n > lastCommit)) continue;
                SCOPED_TRACE(QString("%1 %2: %3").arg(kill ? "kill" : "error").arg(n).arg(statements[n - 1]).toStdString());
                // prepare runs again inside runOnce, after the earlier reset.
                const bool failed = runOnce(c, n, kill);
                const QString now = snapshot();
                // An unchanged database needs no reset, since it already equals before. A changed
                // one must equal after exactly and is reset for the next attempt.
                if (now == before) {
                    EXPECT_TRUE(failed) << "nothing stored, yet no failure reported";
                } else {
                    EXPECT_EQ(now, after) << "half done";
                    EXPECT_FALSE(failed) << "stored, yet reported as failed";
                    reset();
                }
            }
        }
    }

    TraceSink previousSink;
    TPgConnection observer;
    std::unique_ptr<TdxTreeList> tree;
    std::unique_ptr<TEQRefForm> picker;
    // The journal tree openRecords fills; its single column is created in SetUp.
    TdxTreeList magTree;
};

TEST_F(Atomicity, RecordCommands) {
    const QList<Command> commands = {
        {"save a new record",
         [&] { openRecords(); },
         [&] {
             // BeforeInsert starts a new record; UsrModify then writes the record and its JT
             // fields.
             dm->BeforeInsert();
             dm->GRQuery->Edit();
             dm->GRQuery->FieldByName("comment")->SetAsString("новая");
             dm->GRQuery->FieldByName("f2")->SetAsString("y");
             dm->UsrModify();
         }},
        {"save a stored record",
         [&] { openRecords(); },
         [&] {
             dm->GRQuery->Locate("RECID", 1);
             dm->GRQuery->Edit();
             dm->GRQuery->FieldByName("comment")->SetAsString("стало");
             dm->GRQuery->FieldByName("f2")->SetAsString("z");
             dm->UsrModify();
         }},
        {"delete a record",
         [&] { openRecords(); },
         [&] {
             dm->GRQuery->Locate("RECID", 1);
             dm->UsrDelete();
         }},
    };
    for (const Command& c : commands) checkEveryStatement(c);
}

// Only the reference-book commands need the reference list and the equipment tree loaded first.
TEST_F(Atomicity, StructureCommands) {
    const QList<Command> commands = {
        {"add a root journal", [] {}, [&] { dm->InsertMags("Новый", "N`", "Новый`", 0); }},
        {"delete a journal with its table", [] {}, [&] { dm->CascadingDelete("J`", "JT"); }},
        {"unbind and drop the column table", [] {}, [&] { dm->UnbindUT("J`", "Журнал", "JT", {"J`"}); }},
        {"drop a column with its settings", [] {}, [&] { dm->AlterUT("JT DROP COLUMN f2", "f2", "J`"); }},
        {"add a reference book", [&] { loadEquipment(); }, [&] { dm->AddReference("R2", "Вторая"); }},
        {"delete a reference book", [&] { loadEquipment(); }, [&] { dm->DeleteReference("R1"); }},
        {"rename a reference book", [&] { loadEquipment(); }, [&] { dm->RenameReference("R1", "Новая"); }},
    };
    for (const Command& c : commands) checkEveryStatement(c);
}

TEST_F(Atomicity, EquipmentCommands) {
    const QList<Command> commands = {
        {"rename a node with its subtree",
         [&] { loadEquipment(); },
         [&] {
             TdxTreeListNode* b = equip("A`B`");
             // EquipOldIdent carries the identifier before the change. Column 1 is set to the new
             // identifier E and column 0 to the new description, and then the subtree is renamed.
             EquipOldIdent = "B";
             b->SetValues(1, "E");
             b->SetValues(0, "Ячейка2");
             ChangeEquipIdent(b);
         }},
        {"paste a subtree",
         [&] {
             loadEquipment();
             // A`B` becomes the copied node and C` the only selected node, which AddEquipNodeTo
             // pastes into.
             RememberEquipCopiedNode(equip("A`B`"));
             selectEquip("C`");
         },
         [&] { AddEquipNodeTo(); }},
        {"delete a subtree",
         [&] {
             loadEquipment();
             selectEquip("A`B`");
         },
         [&] { DeleteEquipNode(); }},
        {"update names",
         [&] {
             loadEquipment();
             // Only the in-memory node data changes; UpdateFullDescription is what writes it.
             equip("A`")->DataAs<TEQInfo>()->FullDescription = "Щит2`";
             equip("A`B`")->DataAs<TEQInfo>()->FullDescription = "Щит2`Ячейка`";
         },
         [&] { dm->UpdateFullDescription(tree.get(), "Equipment"); }},
    };
    for (const Command& c : commands) checkEveryStatement(c);
}

// Each value goes through three write paths in turn and must come back exactly as typed. The table
// count at the end shows nothing was dropped.
TEST_F(Atomicity, HostileValuesAreStoredAsTyped) {
    const QStringList values = {"x'); DROP TABLE mags; --", "%_\\'\"", "$1 :FullPath", "''", "a`b", "\t\r\n"};
    openRecords();
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        // Cut to 20 because mags.description is character(20). rtrim removes the padding of the
        // char column.
        dm->InsertMags(v.left(20), "H`", "H`", 1);
        EXPECT_EQ(db().scalar("select rtrim(description) from mags where fullpath = 'H`'"), v.left(20));
        db().exec("delete from mags where fullpath = 'H`'");
        // The reference name is stored in conforms.refname as "R1 (name)".
        dm->RenameReference("R1", v);
        EXPECT_EQ(db().scalar("select rtrim(refname) from conforms where fieldname = 'f1'"),
                  "R1 (" + v + ")");
        dm->GRQuery->Locate("RECID", 1);
        dm->GRQuery->Edit();
        dm->GRQuery->FieldByName("comment")->SetAsString(v);
        ASSERT_NO_THROW(dm->UsrModify());
        EXPECT_EQ(db().scalar("select comment from coretable where recid = 1"), v);
    }
    // The ten system tables plus jt and r1 from kFixture make 12.
    EXPECT_EQ(db().scalar("select count(*) from pg_tables where schemaname = 'public'"), "12");
}
