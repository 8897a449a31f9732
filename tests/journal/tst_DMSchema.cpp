// The schema: creation of the ten system tables, the type map, column tables.
#include <gtest/gtest.h>

#include <thread>

#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"
#include "tests/support/JournalFixture.h"

// Every test starts from a database with no tables.
class Schema : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        DropAllTables();
    }
};

// TableExist ignores case. Creation reports itself in one information box and calls
// EnabledButtonsHook with true.
TEST_F(Schema, EmptyDatabaseIsNotCorrectUntilCreated) {
    EXPECT_FALSE(dm->DBIsCorrect());
    ScopedMessageBoxes boxes;
    bool enabled = false;
    EnabledButtonsHook = [&](bool e) { enabled = e; };
    CreateDBTables(dm->Server);
    EnabledButtonsHook = nullptr;
    EXPECT_TRUE(dm->DBIsCorrect());
    EXPECT_TRUE(enabled);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Создана новая база данных");
    EXPECT_EQ(boxes->shown[0].caption, "Информация");
    EXPECT_TRUE(dm->TableExist("mags"));
    EXPECT_TRUE(dm->TableExist("MAGS"));
}

TEST_F(Schema, TablesHaveTheirColumnsAndServerTypes) {
    CreateSchema();
    const QStringList cols = db().column(
        "SELECT table_name || '.' || column_name || ':' || data_type || coalesce('(' || character_maximum_length "
        "|| ')', '') FROM information_schema.columns WHERE table_schema = 'public' ORDER BY table_name, "
        "ordinal_position");
    // Ordered by table and then by column position, so a change of column order also fails the
    // test.
    const QStringList want = {
        "conforms.fullpath:character(100)", "conforms.fieldname:character(20)", "conforms.rusname:character(20)",
        "conforms.refname:character(50)", "conforms.permissions:text",
        "coretable.recid:integer", "coretable.fullpath:character(100)",
        "coretable.datecreate:timestamp without time zone", "coretable.date1:timestamp without time zone",
        "coretable.date2:timestamp without time zone", "coretable.object:character(50)", "coretable.comment:text",
        "coretable.num:integer", "coretable.state:integer",
        "equipment.fullpath:character(100)", "equipment.fulldescription:character(100)",
        "equipment.description:character(50)", "equipment.code:character(50)",
        "history.idx:integer", "history.recid:integer", "history.datecreate:timestamp without time zone",
        "history.uid:integer", "history.kind:integer", "history.comment:text", "history.reccontext:text",
        "history.signature:text",
        "mags.fullpath:character(100)", "mags.fulldescription:character(150)", "mags.description:character(20)",
        "mags.exttable:character(8)", "mags.sign:bytea",
        "nextnums.fullpath:character(100)", "nextnums.fieldname:character(20)", "nextnums.nextnum:integer",
        "persons.uid:integer", "persons.gid:integer", "persons.fio:character(50)", "persons.pwdhash:text",
        "persons.publickey:text",
        "refs.name:character(50)", "refs.referencetable:character(10)",
        "sqltokens.sql92:character(20)", "sqltokens.currentv:character(20)",
        "userforms.fullpath:character(100)", "userforms.rtype:integer", "userforms.seqid:integer",
        "userforms.formname:character(100)", "userforms.formblob:text",
    };
    EXPECT_EQ(cols, want);
}

// The second creation must not duplicate the four type pairs nor remove rows whose sql92 is NULL
// or empty: 4 + 2 = 6 rows, and LoadSqlTokens reads all 6.
TEST_F(Schema, CreatingTwiceKeepsFourTokenRowsAndTheEmptyOnes) {
    CreateSchema();
    db().exec("INSERT INTO sqltokens VALUES (NULL, 'x'), ('', 'y')");
    CreateSchema();
    EXPECT_EQ(db().column("SELECT trim(sql92) || '=' || trim(currentv) FROM sqltokens WHERE sql92 <> '' ORDER BY 1"),
              (QStringList{"BIT=BIT", "BLOB=BYTEA", "DATETIME=TIMESTAMP", "TEXT=TEXT"}));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM sqltokens"), "6");
    LoadSqlTokens();
    ASSERT_EQ(SqlTokens.size(), 6);
}

// Our creation waits on the other transaction's locks. After its commit, the map still holds the
// four pairs once, not eight.
TEST_F(Schema, CreationWaitingOnAnotherOneWritesTheFourPairsOnce) {
    CreateSchema();
    // Another administrator's creation has rewritten the map and not committed yet.
    TPgConnection other;
    ConnectTo(&other, db());
    auto theirs = std::make_unique<TPgTransaction>(&other);
    other.ExecSQL("delete from SQLTOKENS where SQL92<>''");
    other.ExecSQL("INSERT INTO SQLTOKENS VALUES ('TEXT', 'TEXT'), ('DATETIME', 'TIMESTAMP'), ('BLOB', 'BYTEA'), "
                  "('BIT', 'BIT')");
    ScopedMessageBoxes boxes;
    std::thread creation([&] { CreateDBTables(dm->Server); });
    WaitForALockWait();
    theirs->Commit();
    creation.join();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Создана новая база данных");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM sqltokens"), "4");
}

// An existing mags is left as it is, extra column included, and still counts as correct.
TEST_F(Schema, OnlyMissingTablesAreCreated) {
    db().exec("CREATE TABLE mags (fullpath char(100), keepme int)");
    CreateSchema();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM information_schema.columns WHERE table_name = 'mags' AND "
                          "column_name = 'keepme'"),
              "1");
    EXPECT_TRUE(dm->DBIsCorrect());
}

// The box text holds the failing statement after the line break. MAGS missing afterwards shows
// that tables created earlier in the same run were undone.
TEST_F(Schema, AFailedCreationLeavesNothingAndReportsTheStatement) {
    // A view named like a system table makes its CREATE TABLE fail.
    db().exec("CREATE VIEW persons AS SELECT 1 AS x");
    ScopedMessageBoxes boxes;
    CreateDBTables(dm->Server);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_TRUE(boxes->shown[0].text.contains("\n\rв строке \"CREATE TABLE PERSONS")) << boxes->shown[0].text.toStdString();
    EXPECT_FALSE(dm->TableExist("MAGS"));
}

// With no sqltokens table, LoadSqlTokens falls back to four pairs that map each word to itself.
TEST_F(Schema, TypeMapWithoutTheTableTranslatesNothing) {
    LoadSqlTokens();
    ASSERT_EQ(SqlTokens.size(), 4);
    for (const TSQLWords& w : SqlTokens) EXPECT_EQ(w.SQL92, w.CurrentV);
}

// UTExist is false for an empty name and for a name holding a statement. A new column table has
// only recid, so GetTableFields gives empty text for T1. For CORETABLE it lists every column but
// recid, comma-separated with a trailing blank.
TEST_F(Schema, ColumnTablesAndTheirFields) {
    CreateSchema();
    dm->CreateUT("T1");
    EXPECT_TRUE(dm->UTExist("T1"));
    EXPECT_FALSE(dm->UTExist("T2"));
    EXPECT_FALSE(dm->UTExist(""));
    EXPECT_FALSE(dm->UTExist("x; drop table mags"));
    QString fields;
    GetTableFields("T1", fields);
    EXPECT_EQ(fields, "");
    GetTableFields("CORETABLE", fields);
    EXPECT_EQ(fields, "fullpath, datecreate, date1, date2, object, comment, num, state ");
    EXPECT_EQ(dm->TableColumns("T1").size(), 1);
    EXPECT_THROW(dm->CreateUT("bad name"), std::exception);
}

// The first UTclear is cancelled at its confirmation and keeps T1. The second removes T1 with the
// settings of A` and A`S`. AB` and B` keep theirs.
TEST_F(Schema, DroppingAColumnTableRemovesOnlyItsJournalsSettings) {
    CreateSchema();
    dm->CreateUT("T1");
    dm->AlterUT("T1 ADD F1 INTEGER", "", "");
    // The rights of a sub-journal go with its root's table; a journal whose
    // path merely begins with the same letter keeps its settings.
    db().exec("INSERT INTO conforms VALUES ('A`', 'F1', 'a', NULL, NULL), ('B`', 'F1', 'b', NULL, NULL), "
              "('A`S`', 'f1', NULL, NULL, 'ALL=r'), ('AB`', 'F1', 'c', NULL, NULL)");
    ScopedMessageBoxes boxes;
    boxes->answers = {mrCancel};
    dm->UTclear("T1", {"A`"});
    EXPECT_TRUE(dm->TableExist("T1"));
    dm->UTclear("T1", {"A`"});  // OK this time
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->shown[0].text, " Таблица T1 не привязана к другим журналам. Удалить?");
    EXPECT_FALSE(dm->TableExist("T1"));
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM conforms ORDER BY 1"), (QStringList{"AB`", "B`"}));
}

// A table still named in mags.exttable is neither offered for deletion nor dropped.
TEST_F(Schema, TableStillBoundIsNotOffered) {
    CreateSchema();
    dm->CreateUT("T1");
    db().exec("INSERT INTO mags (fullpath, exttable) VALUES ('A`', 'T1')");
    ScopedMessageBoxes boxes;
    dm->UTclear("T1");
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_TRUE(dm->TableExist("T1"));
}

TEST_F(Schema, AddColumnValidatesNamesAndMapsOnlyTheTypeWords) {
    CreateSchema();
    LoadSqlTokens();
    dm->CreateUT("T1");
    // BLOB reaches the server through the type map as bytea; ctChar with size 12 becomes
    // character(12).
    dm->AddColumn("T1", {"BLOBDATA", TNewColumn::ctBlob, 0});
    dm->AddColumn("T1", {"c1", TNewColumn::ctChar, 12});
    EXPECT_EQ(db().column("SELECT attname || ' ' || format_type(atttypid, atttypmod) FROM pg_attribute "
                          "WHERE attrelid = 't1'::regclass AND attnum > 1 AND NOT attisdropped ORDER BY attnum"),
              (QStringList{"blobdata bytea", "c1 character(12)"}));
    struct Case {
        const char* what;
        QString table;
        TNewColumn column;
    };
    const QList<Case> cases = {
        {"a table name with a blank", "T1 x", {"c2", TNewColumn::ctInteger, 0}},
        {"a qualified column name", "T1", {"t1.c2", TNewColumn::ctInteger, 0}},
        {"a column name that is a clause", "T1", {"c2 INTEGER, ADD c3", TNewColumn::ctInteger, 0}},
        {"an empty column name", "T1", {"", TNewColumn::ctInteger, 0}},
        {"no type", "T1", {"c2", std::nullopt, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(dm->AddColumn(c.table, c.column), EPgError);
    }
    // recid plus the two good columns make 3, so none of the refused cases added a column.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_attribute WHERE attrelid = 't1'::regclass AND attnum > 0 "
                          "AND NOT attisdropped"),
              "3");
}

TEST_F(Schema, AlterWithAPathRemovesThatFieldsSettingsInOneStep) {
    CreateSchema();
    dm->CreateUT("T1");
    dm->AlterUT("T1 ADD F1 INTEGER", "", "");
    // The setting kept in upper case goes with the column the server names
    // in lower case; other fields and other journals keep theirs.
    db().exec("INSERT INTO conforms VALUES ('A`', 'F1', 'a', NULL, NULL), ('A`', 'F3', 'c', NULL, NULL), "
              "('B`', 'F1', 'b', NULL, NULL)");
    // The column is named in upper case in the ALTER but passed as f1 for the settings, and the
    // settings row F1 of A` still goes.
    dm->AlterUT("T1 DROP COLUMN F1", "f1", "A`");
    EXPECT_EQ(db().column("SELECT trim(fullpath) || trim(fieldname) FROM conforms ORDER BY 1"),
              (QStringList{"A`F3", "B`F1"}));
    // A failing ALTER keeps the settings.
    db().exec("DELETE FROM conforms; INSERT INTO conforms VALUES ('A`', 'F2', 'a', NULL, NULL)");
    // F2 does not exist in T1, so the ALTER fails and the settings row stays.
    EXPECT_THROW(dm->AlterUT("T1 DROP COLUMN F2", "F2", "A`"), std::exception);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM conforms"), "1");
}

TEST_F(Schema, DroppingAColumnTakesTheSettingsOfTheJournalAndItsRootInOneStep) {
    CreateSchema();
    dm->CreateUT("T1");
    db().exec("ALTER TABLE t1 ADD f1 INTEGER, ADD f2 TEXT");
    // The sub-journal's rights and the root's caption go with the column (the
    // names in any case); other fields, other journals and the next number stay.
    db().exec("INSERT INTO conforms VALUES ('A`', 'F1', 'Икс', NULL, NULL), ('A`S`', 'f1', NULL, NULL, 'r'), "
              "('A`', 'f2', 'Игрек', NULL, NULL), ('B`', 'f1', 'Другой', NULL, NULL)");
    db().exec("INSERT INTO nextnums VALUES ('A`', 'f1', 3)");
    dm->ConformsTable->Open();
    // Arguments are table, column, sub-journal path and root path. The f1 settings of A`S` and A`
    // go whatever their case. B`'s f1, A`'s f2 and the nextnums row stay, and the open
    // ConformsTable shows the 2 rows that remain.
    dm->DropColumn("T1", "f1", "A`S`", "A`");
    EXPECT_EQ(db().column("SELECT attname FROM pg_attribute WHERE attrelid = 't1'::regclass AND attnum > 0 "
                          "AND NOT attisdropped ORDER BY attnum"),
              (QStringList{"recid", "f2"}));
    EXPECT_EQ(db().column("SELECT trim(fullpath) || trim(fieldname) FROM conforms ORDER BY 1"),
              (QStringList{"A`f2", "B`f1"}));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM nextnums"), "1");
    EXPECT_EQ(dm->ConformsTable->RecordCount(), 2);

    // A refused settings delete keeps the column, and the other way round.
    db().exec("CREATE FUNCTION keep_conforms() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'locked'; END $$ "
              "LANGUAGE plpgsql; CREATE TRIGGER keep BEFORE DELETE ON conforms FOR EACH ROW "
              "EXECUTE FUNCTION keep_conforms()");
    // The trigger refuses the settings delete, so the column must stay.
    EXPECT_THROW(dm->DropColumn("T1", "f2", "A`", "A`"), EPgError);
    db().exec("DROP TRIGGER keep ON conforms");
    db().exec("CREATE VIEW v AS SELECT f2 FROM t1");
    // The view depends on f2, so the column drop fails and the settings must stay.
    EXPECT_THROW(dm->DropColumn("T1", "f2", "A`", "A`"), EPgError);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_attribute WHERE attrelid = 't1'::regclass AND attname = 'f2'"),
              "1");
    EXPECT_EQ(db().column("SELECT trim(fullpath) || trim(fieldname) FROM conforms ORDER BY 1"),
              (QStringList{"A`f2", "B`f1"}));
}

TEST_F(Schema, DroppingAColumnRefusesABadNameBeforeAnythingReachesTheServer) {
    CreateSchema();
    dm->CreateUT("T1");
    db().exec("ALTER TABLE t1 ADD f1 INTEGER");
    db().exec("INSERT INTO conforms VALUES ('A`', 'f1', 'Икс', NULL, NULL)");
    struct Case {
        const char* what;
        QString table, column;
    };
    const QList<Case> cases = {
        {"a table name with a blank", "T1 x", "f1"},
        {"a table name that is a statement", "T1; drop table mags", "f1"},
        {"a column name that is a clause", "T1", "f1 CASCADE"},
        {"a qualified column name", "T1", "t1.f1"},
        {"an empty column name", "T1", ""},
        {"an empty table name", "", "f1"},
    };
    // Without a connection a statement would fail as "not connected"; the
    // names are refused first.
    dm->Server->Disconnect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            dm->DropColumn(c.table, c.column, "A`", "A`");
            ADD_FAILURE() << "not refused";
        } catch (const EPgError& e) {
            EXPECT_EQ(e.SqlState(), "42602");
        }
    }
    dm->Server->Connect();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_attribute WHERE attrelid = 't1'::regclass AND attname = 'f1'"),
              "1");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM conforms"), "1");
}

// The answer comes back with the server's lower-case name. A char column of 30 reports size 31,
// one more than its length; text and blob report size 0.
TEST_F(Schema, AddingAColumnAnswersItAsTheDatasetLayerSeesIt) {
    CreateSchema();
    LoadSqlTokens();
    dm->CreateUT("T1");
    struct Case {
        TNewColumn column;
        QString name;
        TFieldType type;
        int size;
    };
    const QList<Case> cases = {
        {{"C1", TNewColumn::ctChar, 30}, "c1", ftString, 31},
        {{"c2", TNewColumn::ctFloat, 0}, "c2", ftFloat, 8},
        {{"c3", TNewColumn::ctInteger, 0}, "c3", ftInteger, 4},
        {{"c4", TNewColumn::ctDateTime, 0}, "c4", ftDateTime, 8},
        {{"c5", TNewColumn::ctBit, 0}, "c5", ftBoolean, 2},
        {{"c6", TNewColumn::ctText, 0}, "c6", ftMemo, 0},
        {{"BLOBDATA", TNewColumn::ctBlob, 0}, "blobdata", ftBlob, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column.Name.toStdString());
        const TTableColumn added = dm->AddColumn("T1", c.column);
        EXPECT_EQ(added.Name, c.name);
        EXPECT_EQ(added.DataType, int(c.type));
        EXPECT_EQ(added.Size, c.size);
    }
}

// dm->Query is left on its second row, B`. Every lookup below must leave it open on that row.
TEST_F(Schema, ColumnLookupsLeaveTheSharedQueryWhereItIs) {
    CreateSchema();
    dm->CreateUT("T1");
    db().exec("ALTER TABLE t1 ADD f1 INTEGER");
    db().exec("INSERT INTO mags (fullpath) VALUES ('A`'), ('B`')");
    dm->Query->Close();
    dm->Query->SetSQL("select fullpath from mags order by fullpath");
    dm->Query->Open();
    dm->Query->Next();
    EXPECT_TRUE(FieldExists("F1", "T1"));
    EXPECT_TRUE(FieldExists("RECID", "T1"));
    EXPECT_FALSE(FieldExists("f2", "T1"));
    EXPECT_TRUE(FieldExists("COMMENT", "CoreTable"));
    EXPECT_EQ(dm->TableColumns("T1").size(), 2);
    ASSERT_TRUE(dm->Query->Active());
    EXPECT_EQ(dm->Query->FieldByName("fullpath")->AsString(), "B`");
}

TEST_F(Schema, BindingCreatesAMissingTableAndBindsAnExistingOneUnchanged) {
    CreateSchema();
    db().exec("INSERT INTO mags (fullpath, description) VALUES ('A`', 'a'), ('B`', 'b')");
    // T1 does not exist yet, so binding creates it with recid only and sets the journal's
    // description and exttable.
    dm->BindUT("A`", "Журнал", "T1");
    EXPECT_EQ(db().scalar("SELECT trim(description) || '|' || trim(exttable) FROM mags WHERE fullpath = 'A`'"),
              "Журнал|T1");
    EXPECT_EQ(dm->TableColumns("T1").size(), 1);
    db().exec("ALTER TABLE t1 ADD f1 INTEGER");
    dm->BindUT("B`", "Другой", "T1");
    EXPECT_EQ(db().scalar("SELECT trim(exttable) FROM mags WHERE fullpath = 'B`'"), "T1");
    EXPECT_EQ(dm->TableColumns("T1").size(), 2);
    // A name too long for MAGS.EXTTABLE leaves no table behind.
    EXPECT_THROW(dm->BindUT("B`", "Другой", "T123456789"), EPgError);
    EXPECT_FALSE(dm->TableExist("T123456789"));
    EXPECT_EQ(db().scalar("SELECT trim(exttable) FROM mags WHERE fullpath = 'B`'"), "T1");
}
