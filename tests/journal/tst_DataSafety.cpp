// What the tool writes is never cut, split or misaddressed: texts longer
// than their columns are refused naming the column, a reference book's name
// and bindings change together, failures are shown and leave the page as the
// database is, rows rewritten by the tool itself stay addressable, and the
// equipment tree is read in "C" order whatever the column's collation.
#include <gtest/gtest.h>

#include "journal/EQNodeForm.h"
#include "journal/RefCommon.h"
#include "platform/core/Exception.h"
#include "platform/core/Trace.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "tests/support/JournalFixture.h"

// Each test gets a freshly built schema with one journal J` whose records live in JT, one person,
// a two-node equipment tree and the book R1 bound to J`'s field f2. The datasets are opened and
// the tree is filled only after the rows are in place. TearDown clears the server hook and every
// global the tests set before the tree is freed, so nothing points into a destroyed tree or a
// finished test's locals.
class DataSafety : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        DropAllTables();
        CreateSchema();
        LoadSqlTokens();
        db().exec("INSERT INTO mags (fullpath, fulldescription, description, exttable) VALUES "
                  "('J`', 'Журнал`', 'Журнал', 'JT');"
                  "CREATE TABLE jt (recid INTEGER, f2 CHAR (10));"
                  "INSERT INTO coretable (recid, fullpath) VALUES (1, 'J`');"
                  "INSERT INTO jt VALUES (1, 'old');"
                  "INSERT INTO persons (uid, gid, fio) VALUES (1, 0, 'Иванов');"
                  "INSERT INTO equipment VALUES ('A`', 'Щит`', 'Щит', 'k1'), ('A`B`', 'Щит`Ячейка`', 'Ячейка', 'k2');"
                  "CREATE TABLE r1 (aCode INTEGER, aValue Char(50));"
                  "INSERT INTO r1 VALUES (1, 'Открыта');"
                  "INSERT INTO refs VALUES ('Книга', 'R1');"
                  "INSERT INTO conforms VALUES ('J`', 'f2', 'Поле', 'R1 (Книга)', NULL), "
                  "('J`', 'OBJECT', 'Объект', 'Equipment (Оборудование)', NULL)");
        dm->ConformsTable->Open();
        LoadRefList();
        tree = std::make_unique<TdxTreeList>();
        // Three columns are created before filling; the tests read column 1 as the node's last
        // path segment.
        for (int i = 0; i < 3; ++i) tree->CreateColumn();
        // The global equipment tree pointer is set to this tree and is cleared in TearDown before
        // tree.reset().
        EquipTreeCtl = tree.get();
        FillEquipTree(tree.get());
    }
    void TearDown() override {
        dm->Server->OnBeforeExecute = nullptr;
        EquipTreeCtl = nullptr;
        EquipOldIdent.clear();
        CurMagNode = nullptr;
        CurMagPath.clear();
        CurMagTable.clear();
        tree.reset();
        JournalSuite::TearDown();
    }
    QString rows(const QString& table) {
        // Every row is cast to text, sorted and joined with '|', which gives a compact before and
        // after image of a whole table.
        return db().column(QString("SELECT x::text FROM %1 x ORDER BY 1").arg(table)).join('|');
    }
    // The search starts at the tree's first node and returns null when no node has the path.
    TdxTreeListNode* equip(const QString& path) { return FindNodeByPath(tree->FirstNode(), path); }
    std::unique_ptr<TdxTreeList> tree;
};

TEST_F(DataSafety, TextsLongerThanTheirColumnsAreRefusedNamingTheColumn) {
    const QString longText(10000, u'я');
    // The query is opened and put in edit mode, so a too-long text must already be refused by
    // SetAsString itself; none of these writes is ever posted.
    auto open = [&](const char* sql) {
        auto q = dm->NewQuery(sql);
        q->Open();
        q->Edit();
        return q;
    };
    // A refusal may come either as EAbort after one message box or as another exception carrying
    // the text. Either way the table must not change.
    struct Case {
        const char* what;
        std::function<void()> write;
        QString table, message;
    };
    const QList<Case> cases = {
        {"reference value", [&] { open("select * from r1")->FieldByName("aValue")->SetAsString(longText); }, "r1",
         "Значение не помещается в поле \"avalue\": не более 50 символов"},
        {"user name", [&] { open("select * from persons")->FieldByName("fio")->SetAsString(longText); }, "persons",
         "Значение не помещается в поле \"fio\": не более 50 символов"},
        {"record field", [&] { open("select * from jt")->FieldByName("f2")->SetAsString("abcdefghijk"); }, "jt",
         "Значение не помещается в поле \"f2\": не более 10 символов"},
        {"equipment extra text", [&] { dm->AddEquipment("Имя", "N`", "Имя`", longText); }, "equipment",
         "Значение не помещается в поле \"CODE\": не более 50 символов"},
        {"equipment name", [&] { dm->AddEquipment(QString(60, u'щ'), "N`", QString(60, u'щ') + "`", "k"); },
         "equipment", "Значение не помещается в поле \"DESCRIPTION\": не более 50 символов"},
        {"equipment rename", [&] { dm->UpdateEquipment("A`", "A`", "Щит`", QString(51, u'щ'), "k1"); }, "equipment",
         "Значение не помещается в поле \"DESCRIPTION\": не более 50 символов"},
        {"book name", [&] { dm->RenameReference("R1", QString(51, u'к')); }, "refs",
         "Значение не помещается в поле \"NAME\": не более 50 символов"},
        {"new book's binding", [&] { dm->AddReference("R2", QString(47, u'к')); }, "refs",
         "Значение не помещается в поле \"REFNAME\": не более 50 символов"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString before = rows(c.table);
        ScopedMessageBoxes boxes;
        try {
            c.write();
            ADD_FAILURE() << "accepted";
        } catch (const EAbort&) {
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->shown[0].text, c.message);
        } catch (const std::exception& e) {
            EXPECT_EQ(ExceptionText(e), c.message);
        }
        EXPECT_EQ(rows(c.table), before);
    }
    // What fits is taken, and blanks past the size are only what CHAR drops.
    auto q = open("select * from jt");
    // 13 characters: the first 10 fit CHAR (10), and the rest are only trailing blanks, which are
    // accepted and dropped.
    q->FieldByName("f2")->SetAsString("abcdefghij   ");
    q->Post();
    EXPECT_EQ(db().scalar("select f2 from jt"), "abcdefghij");
}

TEST_F(DataSafety, RenamingABookKeepsItsBindingsInStep) {
    struct Case {
        QString name;
        bool stored;
    };
    // REFNAME holds the table, " (", the name and ")": 50 characters.
    const QList<Case> cases = {
        {"Новая книга ", true},       // read back without the blank
        {QString(45, u'к'), true},    // "R1 (" + 45 + ")" fits exactly
        {QString(46, u'к'), false},   // fits REFS.NAME but not REFNAME
    };
    // Each case starts from the state the previous accepted rename left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString before = rows("refs") + rows("conforms");
        ScopedMessageBoxes boxes;
        if (c.stored) {
            // The name "Новая книга " ends in a blank; the binding must be built from the name as
            // REFS reads it back, without that blank.
            dm->RenameReference("R1", c.name);
            EXPECT_TRUE(boxes->shown.isEmpty());
            // The field-properties dialog lists "table (name)" as REFS reads back.
            const QString listed = "R1 (" + db().scalar("select trim(name) from refs") + ")";
            EXPECT_EQ(db().scalar("select trim(refname) from conforms where fieldname = 'f2'"), listed);
        } else {
            // 46 characters fit NAME, but "R1 (" + 46 + ")" is 51, so the rename must fail with
            // neither refs nor conforms changed.
            EXPECT_THROW(dm->RenameReference("R1", c.name), EAbort);
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->shown[0].text, "Значение не помещается в поле \"REFNAME\": не более 50 символов");
            EXPECT_EQ(rows("refs") + rows("conforms"), before);
        }
    }
}

TEST_F(DataSafety, FailuresAreShownAndARefreshAfterTheCommitIsNoFailure) {
    // Statements that fail: the server's text is shown and nothing changes,
    // the book's dataset included.
    db().exec("CREATE VIEW keep_r1 AS SELECT * FROM r1");
    // Any update of conforms raises 'refs are frozen', so the rename fails when it rewrites the
    // bindings.
    db().exec("CREATE FUNCTION no_rename() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refs are frozen'; END $$ "
              "LANGUAGE plpgsql; CREATE TRIGGER frozen BEFORE UPDATE ON conforms FOR EACH ROW EXECUTE FUNCTION no_rename()");
    struct Case {
        const char* what;
        std::function<void()> command;
        const char* serverText;
    };
    const QList<Case> cases = {
        {"delete", [&] { dm->DeleteReference("R1"); }, "r1"},
        {"rename", [&] { dm->RenameReference("R1", "Другая"); }, "refs are frozen"},
    };
    const QString before = rows("refs") + rows("conforms");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMessageBoxes boxes;
        EXPECT_THROW(c.command(), EAbort);
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
        EXPECT_TRUE(boxes->shown[0].text.contains(c.serverText)) << qPrintable(boxes->shown[0].text);
        EXPECT_EQ(rows("refs") + rows("conforms"), before);
        // The book's dataset component must survive a failed delete.
        EXPECT_NE(dm->FindComponent("RefDSR1"), nullptr);
    }

    // A refresh that fails once the command has committed is only traced.
    QStringList traced;
    TraceSink previous = SetTraceSink([&](const QString& line) { traced << line; });
    bool committed = false;
    // Every statement after COMMIT is answered with a block that raises 'refresh fails', so only
    // what runs after the commit fails.
    dm->Server->OnBeforeExecute = [&](const QString& sql) -> QString {
        if (sql.trimmed().toUpper() == "COMMIT") committed = true;
        else if (committed) return "DO $$BEGIN RAISE EXCEPTION 'refresh fails'; END$$";
        return {};
    };
    // The journal is already committed, so the failing refresh must not throw; the row stays and
    // the failure is traced once.
    EXPECT_NO_THROW(dm->InsertMags("Новый", "N`", "Новый`", 0));
    dm->Server->OnBeforeExecute = nullptr;
    SetTraceSink(previous);
    EXPECT_EQ(db().scalar("select count(*) from mags where fullpath = 'N`'"), "1");
    EXPECT_EQ(traced.filter("refresh fails").size(), 1) << qPrintable(traced.join('|'));
}

TEST_F(DataSafety, RowsRewrittenByTheToolStayAddressable) {
    // After "update names" rewrote every equipment row, a rename finds its row.
    equip("A`")->DataAs<TEQInfo>()->FullDescription = "Щит2`";
    equip("A`B`")->DataAs<TEQInfo>()->FullDescription = "Щит2`Ячейка`";
    // UpdateFullDescription writes the tree's edited full descriptions back to every equipment
    // row.
    dm->UpdateFullDescription(tree.get(), "Equipment");
    ScopedMessageBoxes boxes;
    TdxTreeListNode* b = equip("A`B`");
    EquipOldIdent = "B";
    b->SetValues(1, "E");
    // Renaming segment "B" to "E" must still find the rewritten row: A`B` becomes A`E` and keeps
    // "Щит2`Ячейка`".
    ChangeEquipIdent(b);
    EXPECT_EQ(db().column("select trim(fullpath) || ',' || trim(fulldescription) from equipment order by 1").join('|'),
              "A`,Щит2`|A`E`,Щит2`Ячейка`");
    auto* eq = dynamic_cast<TDataSet*>(dm->FindComponent("RefDSEQRef"));
    // The equipment dataset shows the rewritten description too.
    ASSERT_TRUE(eq->Locate("FULLPATH", "A`"));
    EXPECT_EQ(eq->FieldByName("FULLDESCRIPTION")->AsString(), "Щит2`");

    // A journal row rewritten by a rename is still written by its path.
    auto mags = dm->NewQuery("select * from MAGS where FULLPATH=:FULLPATH");
    mags->KeyFields = "FULLPATH";
    mags->ParamByName("FULLPATH").SetAsString("J`");
    mags->Open();
    mags->Edit();
    // UpdateMags rewrites J` while the query holds it in edit. The post must still find the row by
    // path and keep the new description, writing only SIGN.
    dm->UpdateMags("J`", "Журнал2", "JT");
    mags->FieldByName("SIGN")->SetValue(QByteArray("BM"));
    mags->Post();
    EXPECT_EQ(db().scalar("select trim(description) || '|' || encode(sign, 'escape') from mags"), "Журнал2|BM");
    // A key that names several rows is refused rather than guessed.
    db().exec("INSERT INTO mags (fullpath, description) VALUES ('J`', 'копия')");
    mags->Edit();
    mags->FieldByName("SIGN")->SetValue(QByteArray("XX"));
    // Two rows now have FULLPATH J`, so the post must throw and neither row may get the new sign.
    EXPECT_THROW(mags->Post(), std::exception);
    EXPECT_EQ(db().scalar("select count(*) from mags where sign = 'XX'"), "0");
}

TEST_F(DataSafety, EquipmentTreeIsBuiltInCOrderUnderALinguisticCollation) {
    const QString collation =
        db().scalar("select collname from pg_collation where collname in ('ru-RU-x-icu', 'und-x-icu', 'en_US', "
                    "'ru_RU', 'en_US.utf8', 'ru_RU.utf8') order by collprovider desc, collname limit 1");
    if (collation.isEmpty()) GTEST_SKIP() << "the server has no linguistic collation";
    db().exec("DELETE FROM equipment; ALTER TABLE equipment ALTER fullpath TYPE CHAR (100) COLLATE \"" + collation +
              "\"");
    // Linguistically "A`" sorts between "a`" and its child "a`b`".
    db().exec("INSERT INTO equipment VALUES ('a`', 'малый`', 'малый', ''), ('A`', 'Большой`', 'Большой', ''), "
              "('a`b`', 'малый`ребёнок`', 'ребёнок', '')");
    // Under this collation "A`" sorts between "a`" and its child "a`b`", so in server order the
    // child does not follow its parent.
    ASSERT_EQ(db().column("select trim(fullpath) from equipment order by fullpath").join(' '), "a` A` a`b`")
        << "the collation does not show the fault";
    // The reference list is rebuilt so the equipment dataset is read from the altered column.
    CreateRefList();
    FillEquipTree(tree.get());
    TdxTreeListNode* child = equip("a`b`");
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->Parent(), nullptr);
    // The child must hang under "a`", not under "A`", which shows the tree is built in byte order;
    // its column 1 holds the last segment "b".
    EXPECT_EQ(child->Parent()->DataAs<TEQInfo>()->FullPath, "a`");
    EXPECT_EQ(child->Strings(1), "b");
}
