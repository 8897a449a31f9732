// Writers at the same time on one database: two savers of new records into
// one journal and into two journals, and a saver beside a signer. Each
// writer is this test program run again as a process of its own (the data
// module and the current-journal state are per process, as in the tool).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "crypto/ECCrypt.h"
#include "crypto/dls_tmc.h"
#include "platform/core/Settings.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/token/KeyToken.h"
#include "signature/Signature.h"
#include "tests/support/JournalFixture.h"

namespace {
// PERSONS uid of the signer, used both for the row the parent inserts and for the signing child.
constexpr int kSigner = 7;
const char* const kPhrase = "pass phrase of the signer";

// The writer's task: "save <path> <table> <tag> <count>" or
// "sign <recid> <count> <token dir>"; the database in JA_WRITER_DB.
const char* const kTaskVariable = "JA_WRITER_TASK";
// These variables carry the task and the database name from the parent test to each child process.
const char* const kDatabaseVariable = "JA_WRITER_DB";

// Server, port and credentials come from the environment, but the database is the test's own,
// named by the parent.
void connectWriter(TDM& dm) {
    const PgServer s = PgServer::FromEnvironment();
    dm.Server->Server = s.host;
    dm.Server->Port = s.port;
    dm.Server->Username = s.user;
    dm.Server->Password = s.password;
    dm.Server->Database = qEnvironmentVariable(kDatabaseVariable);
    dm.Server->Connect();
}

// Saves count new records into the journal, each with its own typed
// comment and column value; answers the number of saves that reported failure.
int saveRecords(const QString& path, const QString& table, const QString& tag, int count) {
    // Each call builds its own data module, tree node and journal info. It sets the process-wide
    // current-journal globals before OpenUserQuery.
    TDM dm;
    connectWriter(dm);
    LoadSqlTokens();
    dm.ConformsTable->Open();
    TdxTreeList tree;
    TdxTreeListNode* node = tree.Add();
    auto info = std::make_shared<TInfo>();
    info->FullPath = path;
    info->ExtTable = table;
    node->Data = info;
    CurMagNode = node;
    CurMagPath = path;
    CurMagTable = table;
    dm.OpenUserQuery(node, "", true, "");
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        // Each round is BeforeInsert, Edit, set the fields, then UsrModify. comment and v get the
        // same tag-i text, so the parent can match a record's journal row to its WT row.
        dm.BeforeInsert();
        dm.GRQuery->Edit();
        dm.GRQuery->FieldByName("comment")->SetAsString(QString("%1-%2").arg(tag).arg(i));
        dm.GRQuery->FieldByName("v")->SetAsString(QString("%1-%2").arg(tag).arg(i));
        try {
            dm.UsrModify();
        } catch (const EAbort&) {
            ++failed;
        }
    }
    // Reset so that the global no longer points into the local tree once it is destroyed.
    CurMagNode = nullptr;
    return failed;
}

// Signs the record count times with the key on the simulated token, the
// resolution dialog answered as soon as it shows.
int signRecord(int recId, int count, const QString& tokenDir) {
    TDM dm;
    connectWriter(dm);
    // The signer works in journal A` with no extension table, where the parent has inserted record
    // 1.
    CurMagPath = "A`";
    CurMagTable.clear();
    // The child writes its own settings file in the token directory and points the token simulator
    // there.
    SettingsStore::SetFileName(tokenDir + "/writer.ini");
    SettingsStore::Write(keytoken::kSettingsKey, "SimulatorDir", tokenDir);
    TfrmSignature w;
    // If the signatures cannot be opened, every requested signature counts as failed.
    if (!w.OpenSignatures(recId, kSigner)) return count;
    QTimer answer;
    answer.setInterval(1);
    // The timer fires every millisecond and answers the modal comment dialog with a comment and
    // Button1, so btnSignAddClick never waits for a person.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* d = dynamic_cast<TfrmSignComment*>(QApplication::activeModalWidget())) {
            d->edtComment->setPlainText("ok");
            d->Button1->click();
        }
    });
    answer.start();
    // History rows of kind 100 for the record are its signatures. The count before and after gives
    // how many clicks actually wrote one.
    const QString signedRows = QString("select count(*) from history where kind = 100 and recid = %1").arg(recId);
    const int before = dm.Server->ExecScalar(signedRows).toInt();
    for (int i = 0; i < count; ++i) w.btnSignAddClick();
    return count - (dm.Server->ExecScalar(signedRows).toInt() - before);
}
}  // namespace

// The writer process itself, run only by ConcurrentWriters.
TEST(ConcurrentWriterProcess, DISABLED_Run) {
    // The task is split on spaces. A table given as "-" means an empty table name.
    const QStringList task = qEnvironmentVariable(kTaskVariable).split(u' ');
    ASSERT_GE(task.size(), 3) << "run by ConcurrentWriters only";
    ScopedMessageBoxes boxes;
    int failed = 0;
    if (task[0] == "save") failed = saveRecords(task[1], task[2] == "-" ? QString() : task[2], task[3], task[4].toInt());
    else failed = signRecord(task[1].toInt(), task[2].toInt(), task[3]);
    // A non-zero failure count fails this test, so the child exits non-zero and the parent reports
    // its merged output.
    EXPECT_EQ(failed, 0);
}

class ConcurrentWriters : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        // Each test starts from a fresh schema with three journals, A`, A`S` and B`, all using
        // table WT.
        DropAllTables();
        CreateSchema();
        db().exec("INSERT INTO mags (fullpath, description, exttable) VALUES "
                  "('A`', 'A', 'WT'), ('A`S`', 'S', 'WT'), ('B`', 'B', 'WT')");
        db().exec("CREATE TABLE wt (recid INTEGER, v CHAR (20))");
    }
    QProcess* start(const QString& task) {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kTaskVariable, task);
        env.insert(kDatabaseVariable, db().name());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        // The child is this same binary, filtered to the disabled writer test. The caller owns the
        // returned process.
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=ConcurrentWriterProcess.DISABLED_Run", "--gtest_also_run_disabled_tests"});
        return p;
    }
    void runTogether(const QStringList& tasks) {
        QList<QProcess*> running;
        // Every child is started before any is awaited, so their writes overlap.
        for (const QString& t : tasks) running << start(t);
        for (QProcess* p : running) {
            // Allows two minutes per writer. Output channels are merged so a failing child's log
            // appears in the message.
            EXPECT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
            delete p;
        }
    }
    // Every record saved by a writer: its own number, its own journal, the
    // typed values in its own rows, and one creation entry in the history.
    void expectSaved(const QString& tag, const QString& path, int count) {
        // A record counts only if its journal matches and its WT row has the same recid and the
        // same text as its comment. trim is needed because v is CHAR(20).
        EXPECT_EQ(db().scalar(QString("select count(*) from coretable c join wt on wt.recid = c.recid "
                                      "where c.comment like '%1-%%' and trim(c.fullpath) = '%2' "
                                      "and trim(wt.v) = c.comment")
                                  .arg(tag, path)),
                  QString::number(count))
            << qPrintable(tag);
        EXPECT_EQ(db().scalar(QString("select count(distinct comment) from coretable where comment like '%1-%%'").arg(tag)),
                  QString::number(count));
    }
    void expectNumbersDistinct() {
        // Any duplicate recid in either table or any duplicate history idx means two writers drew
        // the same number.
        EXPECT_EQ(db().scalar("select count(*) - count(distinct recid) from coretable"), "0");
        EXPECT_EQ(db().scalar("select count(*) - count(distinct recid) from wt"), "0");
        EXPECT_EQ(db().scalar("select count(*) - count(distinct idx) from history"), "0");
        // Each record with a comment needs exactly one kind 0 history entry. The signer test's
        // record 1 has a NULL comment and is skipped.
        EXPECT_EQ(db().scalar("select count(*) from coretable c where (select count(*) from history h "
                              "where h.recid = c.recid and h.kind = 0) <> 1 and c.comment is not null"),
                  "0");
    }
    QTemporaryDir settings;
};

TEST_F(ConcurrentWriters, TwoSaversIntoOneJournalAndIntoTwoJournals) {
    // Two writers share one journal, then two use different journals. The totals add up to 400,
    // then 800.
    runTogether({"save A`S` WT one 200", "save A`S` WT two 200"});
    expectNumbersDistinct();
    expectSaved("one", "A`S`", 200);
    expectSaved("two", "A`S`", 200);
    EXPECT_EQ(db().scalar("select count(*) from coretable"), "400");

    runTogether({"save A` WT three 200", "save B` WT four 200"});
    expectNumbersDistinct();
    expectSaved("three", "A`", 200);
    expectSaved("four", "B`", 200);
    EXPECT_EQ(db().scalar("select count(*) from coretable"), "800");
}

TEST_F(ConcurrentWriters, SaverBesideSigner) {
    ASSERT_TRUE(settings.isValid());
    TEllipticCurve keys;
    keys.SetPassPhrase(kPhrase);
    // The public key goes into PERSONS and the secret onto a subkey of a simulated USB token in
    // the temporary directory.
    keys.GenerateKeys();
    db().exec(QString("INSERT INTO persons (uid, gid, fio, publickey) VALUES (%1, 0, 'Signer', '%2')")
                  .arg(kSigner)
                  .arg(keys.KeyPublic()));
    db().exec("INSERT INTO coretable (recid, fullpath, comment) VALUES (1, 'A`', NULL)");
    const QString tokens = settings.filePath("tokens");
    SettingsStore::SetFileName(settings.filePath("registry.ini"));
    SettingsStore::Write(keytoken::kSettingsKey, "SimulatorDir", tokens);
    ASSERT_TRUE(keytoken::TKeyTokenSimulator::InsertToken(tokens, keytoken::kPortUsb, 0,
                                                         QByteArray::fromHex("0102030405060708")));
    ASSERT_NE(KeyWriteSubkey(keytoken::kPortUsb, 0, tmc::SubkeyPassword(), tmc::SecKeySubkeyID, 2, keys.KeySecret()),
              0);
    // The parent stops using the registry file once the token is written; the signer child sets
    // its own.
    SettingsStore::SetFileName(QString());

    // 60 signatures on record 1 run beside 200 saves in the same journal A`.
    runTogether({"save A` WT saver 200", "sign 1 60 " + tokens});
    expectNumbersDistinct();
    expectSaved("saver", "A`", 200);
    EXPECT_EQ(db().scalar("select count(*) from history where kind = 100 and recid = 1 and signature is not null"),
              "60");
}
