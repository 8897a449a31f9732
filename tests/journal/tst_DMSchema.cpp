// The schema: creation of the ten system tables, the type map, column tables.
#include <gtest/gtest.h>

#include <thread>

#include "platform/pg/PgQuery.h"
#include "tests/support/JournalFixture.h"

class Schema : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        DropAllTables();
    }
};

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

TEST_F(Schema, OnlyMissingTablesAreCreated) {
    db().exec("CREATE TABLE mags (fullpath char(100), keepme int)");
    CreateSchema();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM information_schema.columns WHERE table_name = 'mags' AND "
                          "column_name = 'keepme'"),
              "1");
    EXPECT_TRUE(dm->DBIsCorrect());
}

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

TEST_F(Schema, TypeMapWithoutTheTableTranslatesNothing) {
    LoadSqlTokens();
    ASSERT_EQ(SqlTokens.size(), 4);
    for (const TSQLWords& w : SqlTokens) EXPECT_EQ(w.SQL92, w.CurrentV);
}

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
    dm->OpenTable("T1");
    EXPECT_EQ(dm->Query->FieldCount(), 1);
    EXPECT_THROW(dm->CreateUT("bad name"), std::exception);
}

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
    dm->AlterUT("T1 DROP COLUMN F1", "f1", "A`");
    EXPECT_EQ(db().column("SELECT trim(fullpath) || trim(fieldname) FROM conforms ORDER BY 1"),
              (QStringList{"A`F3", "B`F1"}));
    // A failing ALTER keeps the settings.
    db().exec("DELETE FROM conforms; INSERT INTO conforms VALUES ('A`', 'F2', 'a', NULL, NULL)");
    EXPECT_THROW(dm->AlterUT("T1 DROP COLUMN F2", "F2", "A`"), std::exception);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM conforms"), "1");
}
