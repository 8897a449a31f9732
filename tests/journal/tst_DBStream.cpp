/*
 * Checks how TDBStream keeps a byte stream in userforms as base64 text rows, keyed by fullpath,
 * rtype and formname and ordered by seqid, and how LoadUserForm finds a form by walking up a
 * journal path. Each test begins with an empty userforms table. Saving an empty stream removes the
 * item, and saving one item leaves every other key alone. A save happens whole or not at all, even
 * while another connection holds the rows. Loading joins the rows in seqid order, ignores line
 * breaks, and leaves the stream positioned at 0.
 */
#include <gtest/gtest.h>

#include <thread>

#include "journal/DBStream.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "tests/support/JournalFixture.h"
#include "tests/support/TestHelpers.h"

namespace {
// A component class of the test's own, so stored streams can be read back.
class TStoredProbe : public TComponent {
    JA_CLASS(TStoredProbe)
public:
    explicit TStoredProbe(TComponent* owner = nullptr) : TComponent(owner) {}
    QString Caption;
};
}  // namespace

// Declares Caption as a streamed string property, so WriteComponent writes it and reading sets it
// again.
JA_DEFINE_CLASS(TStoredProbe, TComponent, [](TClassBuilder<TStoredProbe>& b) {
    b.String("Caption", &TStoredProbe::Caption);
})

namespace {
QByteArray probeStream(const QString& caption) {
    TStoredProbe probe;
    probe.SetName(QStringLiteral("UForm"));
    probe.Caption = caption;
    return WriteComponent(&probe);
}

class DBStreamTest : public JournalSuite {
protected:
    // The schema is created once per process through the static flag. userforms is emptied and the
    // probe class registered for every test, so stored probes can be read back.
    void SetUp() override {
        JournalSuite::SetUp();
        static bool schema = false;
        if (!schema) {
            CreateSchema();
            schema = true;
        }
        db().exec("delete from userforms");
        RegisterClass(TStoredProbe::StaticClass());
    }
    // The stored text rows of one item in seqid order. The name defaults to the single blank that
    // items without a name use.
    QStringList chunks(const QString& path, int rType, const QString& name = " ") {
        return db().column(QString("select formblob from userforms where fullpath='%1' and rtype=%2 and "
                                   "formname='%3' order by seqid").arg(path).arg(rType).arg(name));
    }
    // Loading must leave the stream at position 0, ready to be read.
    QByteArray load(const QString& path, int rType, const QString& name = " ") {
        TDBStream s;
        s.LoadFromDB(path, name, rType);
        EXPECT_EQ(s.Position(), 0);
        return s.Bytes();
    }
};
}  // namespace

TEST_F(DBStreamTest, TextIsCutIntoRowsOf32767Characters) {
    // Base64 gives 4 characters per 3 bytes. 24576 bytes make 32768 characters, split 32767 + 1.
    // 24575 bytes also make 32768, ending in one '=' that fills the last row. 3 bytes make 4
    // characters. 49152 bytes make 65536, split 32767 + 32767 + 2.
    const struct { int bytes; QList<int> lengths; const char* lastRow; } cases[] = {
        {24576, {32767, 1}, nullptr},
        {24575, {32767, 1}, "="},
        {3, {4}, nullptr},
        {49152, {32767, 32767, 2}, nullptr},
    };
    for (const auto& c : cases) {
        const QByteArray data = randomBytes(c.bytes, unsigned(c.bytes));
        TDBStream(data).SaveToDB("J`", " ", 1);
        const QStringList rows = chunks("J`", 1);
        ASSERT_EQ(rows.size(), c.lengths.size()) << c.bytes;
        for (int i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].size(), c.lengths[i]) << c.bytes << " row " << i;
        if (c.lastRow) {
            EXPECT_EQ(rows.last(), c.lastRow);
        }
        // seqid numbers the rows from 1 with no gaps.
        EXPECT_EQ(db().column("select seqid from userforms order by seqid").join(','),
                  c.lengths.size() == 2 ? "1,2" : c.lengths.size() == 3 ? "1,2,3" : "1");
        EXPECT_EQ(load("J`", 1), data) << c.bytes;
    }
}

TEST_F(DBStreamTest, EmptyStreamRemovesTheItemAndLoadingLeavesTheStreamEmpty) {
    TDBStream(QByteArray("form")).SaveToDB("J`", " ", 1);
    // The empty save deletes the item stored just before it.
    TDBStream().SaveToDB("J`", " ", 1);
    EXPECT_EQ(db().scalar("select count(*) from userforms"), "0");
    TDBStream s;
    s.LoadFromDB("J`", " ", 1);
    EXPECT_EQ(s.Size(), 0);
}

TEST_F(DBStreamTest, SavingOneItemLeavesTheOthersAlone) {
    TDBStream(QByteArray("edit")).SaveToDB("J`", " ", 1);
    TDBStream(QByteArray("list")).SaveToDB("J`", " ", 2);
    TDBStream(QByteArray("report A")).SaveToDB("J`", "A", 3);
    TDBStream(QByteArray("report B")).SaveToDB("J`", "B", 3);
    TDBStream(QByteArray("other journal")).SaveToDB("K`", "A", 3);
    TDBStream(QByteArray("report A again")).SaveToDB("J`", "A", 3);
    EXPECT_EQ(load("J`", 1), "edit");
    EXPECT_EQ(load("J`", 2), "list");
    EXPECT_EQ(load("J`", 3, "A"), "report A again");
    EXPECT_EQ(load("J`", 3, "B"), "report B");
    EXPECT_EQ(load("K`", 3, "A"), "other journal");
    EXPECT_EQ(db().scalar("select count(*) from userforms"), "5");
}

// An empty name and any run of blanks all reach the item stored under one blank.
TEST_F(DBStreamTest, BlankFormNameReadsTheItemStoredUnderOneBlank) {
    TDBStream(QByteArray("edit form")).SaveToDB("J`", " ", 1);
    for (const char* name : {"", " ", "   "}) EXPECT_EQ(load("J`", 1, name), "edit form") << '"' << name << '"';
}

TEST_F(DBStreamTest, QuotesInPathsAndNamesAreValuesNotSql) {
    TDBStream(QByteArray("quoted")).SaveToDB("J'`", "it's", 3);
    EXPECT_EQ(load("J'`", 3, "it's"), "quoted");
}

// Rows are written straight into userforms, columns in the order fullpath, rtype, seqid, formname,
// formblob. The second row goes in first and is broken by CR LF. The load must order by seqid and
// skip the line breaks.
TEST_F(DBStreamTest, RowsOfAnotherWriterWithLineBreaksAndOutOfOrderLoad) {
    const QByteArray data = randomBytes(300, 1);
    const QString text = QString::fromLatin1(data.toBase64());
    const QString first = text.left(100), second = text.mid(100);
    // Second row first, with CR LF every 76 characters as mail encoders write.
    QString broken;
    for (int i = 0; i < second.size(); i += 76) broken += second.mid(i, 76) + "\r\n";
    db().exec(QString("insert into userforms values ('J`', 1, 2, ' ', '%1')").arg(broken));
    db().exec(QString("insert into userforms values ('J`', 1, 1, ' ', '%1')").arg(first));
    EXPECT_EQ(load("J`", 1), data);
}

// 30000 bytes make 40000 characters, so two rows. The trigger refuses the one with seqid 2 after
// the old rows were already deleted, so the old item survives only if the delete and both inserts
// share one transaction.
TEST_F(DBStreamTest, FailedSaveKeepsTheOldItemWhole) {
    const QByteArray old = randomBytes(30000, 2);
    TDBStream(old).SaveToDB("J`", " ", 1);
    db().exec("create function refuse_second() returns trigger language plpgsql as $$ begin "
              "if new.seqid = 2 then raise exception 'second row refused'; end if; return new; end $$");
    db().exec("create trigger refuse before insert on userforms for each row execute function refuse_second()");
    EXPECT_THROW(TDBStream(randomBytes(30000, 3)).SaveToDB("J`", " ", 1), EPgError);
    db().exec("drop trigger refuse on userforms");
    EXPECT_EQ(load("J`", 1), old);
}

// The other connection has deleted and reinserted the item without committing, so our save blocks
// on its locks. After their commit, ours must replace their row 1 as well, leaving only seqids 1
// and 2 with our bytes.
TEST_F(DBStreamTest, SaveWaitingOnAnotherSaveReplacesItsRows) {
    TDBStream(QByteArray("old")).SaveToDB("J`", " ", 1);
    // Another instance of the tool has replaced the item and not committed yet.
    TPgConnection other;
    ConnectTo(&other, db());
    auto theirs = std::make_unique<TPgTransaction>(&other);
    other.ExecSQL("Delete from UserForms where Fullpath='J`' and rType=1 and FormName=' '");
    other.ExecSQL("insert into UserForms values ('J`', 1, 1, ' ', 'dGhlaXJz')");
    const QByteArray ours = randomBytes(30000, 4);  // two rows
    bool saved = false;
    std::thread saver([&] {
        try {
            TDBStream(ours).SaveToDB("J`", " ", 1);
            saved = true;
        } catch (const std::exception&) {
        }
    });
    WaitForALockWait();
    theirs->Commit();
    saver.join();
    ASSERT_TRUE(saved);
    EXPECT_EQ(db().column("select seqid from userforms order by seqid").join(','), "1,2");
    EXPECT_EQ(load("J`", 1), ours);
}

// A`B`C` holds only a list form (rtype 2), so rtype 1 at A`B`C` and below comes from A`B`. A`X`
// and A` get the root form. Each form comes back with no owner and without any message box.
TEST_F(DBStreamTest, UserFormComesFromTheNearestAncestorThatHasOne) {
    TDBStream(probeStream("root form")).SaveToDB("A`", " ", 1);
    TDBStream(probeStream("middle form")).SaveToDB("A`B`", " ", 1);
    TDBStream(probeStream("list form")).SaveToDB("A`B`C`", " ", 2);
    ScopedMessageBoxes boxes;
    for (const auto& [path, caption] : {std::pair{"A`B`C`D`", "middle form"}, std::pair{"A`B`C`", "middle form"},
                                        std::pair{"A`X`", "root form"}, std::pair{"A`", "root form"}}) {
        std::unique_ptr<TComponent> form = LoadUserForm(path, "", 1);
        ASSERT_TRUE(form) << path;
        auto* probe = dynamic_cast<TStoredProbe*>(form.get());
        ASSERT_TRUE(probe) << path;
        EXPECT_EQ(probe->Caption, caption) << path;
        EXPECT_EQ(probe->Owner(), nullptr);
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// A form stored on an unrelated path does not count; the miss shows one error box.
TEST_F(DBStreamTest, NoFormOnThePathShowsOneErrorBox) {
    TDBStream(probeStream("other root")).SaveToDB("Z`", " ", 1);
    ScopedMessageBoxes boxes;
    EXPECT_EQ(LoadUserForm("A`B`C`", " ", 1), nullptr);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "ОШИБКА! Форма не найдена");
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Error);
}

// The stored bytes cannot be read as a form. The single box carries the reader's message, which
// names TNoSuch, with no icon.
TEST_F(DBStreamTest, UnreadableFormShowsTheReaderErrorOnce) {
    TDBStream(QByteArray("TPF0\x07TNoSuch\x05UForm\x00\x00", 20)).SaveToDB("A`", " ", 1);
    ScopedMessageBoxes boxes;
    EXPECT_EQ(LoadUserForm("A`B`", " ", 1), nullptr);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].text.contains("TNoSuch")) << boxes->shown[0].text.toStdString();
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::None);
}
