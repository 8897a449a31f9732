// Journal records on the server: the record query with its lookup
// companions, saving with numbers and history, deleting, the history query.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "platform/core/Trace.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/db/DataSource.h"
#include "tests/support/JournalFixture.h"

namespace {
// Collects the names in the dataset's own field order, so comparing two lists checks the order as
// well as the members.
QStringList fieldNames(TDataSet* ds) {
    QStringList names;
    for (TField* f : ds->Fields()) names << f->FieldName();
    return names;
}
}  // namespace

// Builds a journal tree for each case. Root J` and its child J`S` share the column table JT, which
// gains f1 and f2. The second journal JX` has no column table. Book R1 holds two states, and STATE
// and f1 are bound to it. Each case starts with sub selected.
class Records : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        StartWithJournal(true, RootAndShift);
        // JX` gives a path whose rows must stay out of J`'s subtree, even though both paths begin
        // with J.
        dm->InsertMags("Другой", "JX`", "Другой`", 0);
        // The record query lists these two columns after the core columns, in the order they are
        // added here.
        db().exec("ALTER TABLE jt ADD f1 INTEGER");
        db().exec("ALTER TABLE jt ADD f2 CHAR (10)");
        {
            // AddReference may show a box; it is caught here, so setup never waits on a user.
            ScopedMessageBoxes boxes;
            dm->AddReference("R1", "Состояния");
        }
        db().exec("INSERT INTO r1 VALUES (1, 'Открыта'), (2, 'Закрыта')");
        db().exec("INSERT INTO equipment VALUES ('EQ1`', 'Подстанция`', 'Подстанция', 'PS-1')");
        // These bindings are what give the record query its S_STATE and S_F1 companions and the
        // captions. f2 is left unbound.
        db().exec("INSERT INTO conforms VALUES ('J`', 'STATE', 'Состояние', 'R1 (Состояния)', NULL), "
                  "('J`', 'f1', 'Поле 1', 'R1 (Состояния)', NULL)");
        // The table is refreshed before LoadRefList, so the new bindings are seen when the books
        // are loaded.
        dm->ConformsTable->Refresh();
        LoadRefList();
        // The last argument is the column table. Other gets an empty one and so reads CORETABLE
        // alone.
        root = AddJournalNode(tree, nullptr, "J`", "JT");
        sub = AddJournalNode(tree, root, "J`S`", "JT");
        other = AddJournalNode(tree, nullptr, "JX`", "");
        select(sub);
    }
    // Clears the globals that select and the saving cases change, so no case inherits a journal, a
    // pending new record or a digest hook from the one before.
    void TearDown() override {
        CurMagNode = nullptr;
        CurMagPath.clear();
        CurMagTable.clear();
        NewRecordFlag = false;
        HashFieldsHook = nullptr;
        JournalSuite::TearDown();
    }
    // Sets the globals the way choosing a node does: the node, its full path and its column table.
    void select(TdxTreeListNode* node) {
        CurMagNode = node;
        CurMagPath = node->DataAs<TInfo>()->FullPath;
        CurMagTable = node->DataAs<TInfo>()->ExtTable;
    }
    // The count comes back as text, so callers compare it with strings such as "2".
    QString count(const QString& table) { return db().scalar("SELECT count(*) FROM " + table); }
    // Callers pass "RECID" while the field list shows "recid", so the lookup by name here ignores
    // case.
    TField* field(const char* name) { return dm->GRQuery->FieldByName(name); }

    TdxTreeList tree;
    TdxTreeListNode* root = nullptr;
    TdxTreeListNode* sub = nullptr;
    TdxTreeListNode* other = nullptr;
};

// The path filter compares the first length(:FullPath) characters, an exact prefix test that takes
// in the whole subtree. A condition naming DATE1 or DATE2 switches the order to CORETABLE.DATE1,
// while one on NUM keeps RecID order.
TEST_F(Records, QueryTextForAPathPrefixWithAndWithoutFilters) {
    const QString columns =
        "select coretable.RecID as RECID,fullpath, datecreate, date1, date2, object, comment, num, state , f1, f2 \r\n"
        "from coretable LEFT JOIN JT on JT.RecID=coretable.RecID\r\n"
        "where (coretable.RecID>0) ";
    const QString path = " and (left(coretable.fullpath, length(:FullPath)) = :FullPath)";
    const QString object = " and (left(coretable.object, length(:ObjectFilter)) = :ObjectFilter)";
    struct Case {
        QString objectFilter, dateCondition, expectedTail;
    };
    const QList<Case> cases = {
        {"", "", path + "\r\norder by CORETABLE.RecID"},
        {"EQ", "", path + object + "\r\norder by CORETABLE.RecID"},
        {"", " and (DATE2>'2020-01-01')", " and (DATE2>'2020-01-01')" + path + "\r\norder by CORETABLE.DATE1"},
        {"EQ", " and (DATE1<now())", " and (DATE1<now())" + path + object + "\r\norder by CORETABLE.DATE1"},
        {"", " and (NUM>3)", " and (NUM>3)" + path + "\r\norder by CORETABLE.RecID"},
    };
    for (const Case& c : cases) {
        // The date condition is placed before the path filter, and the object filter follows the
        // path filter.
        dm->OpenUserQuery(root, c.objectFilter, false, c.dateCondition);
        EXPECT_EQ(dm->GRQuery->SQL(), columns + c.expectedTail) << qPrintable(c.objectFilter + c.dateCondition);
        // For every case the parameter is the node's full path, so the prefix test starts at the
        // root.
        EXPECT_EQ(dm->GRQuery->ParamByName("FullPath").AsString(), "J`");
    }
    // Structure only: the statement that finds no row.
    dm->OpenUserQuery(root, "EQ", true, " and (DATE1<now())");
    // Structure-only replaces the filters and the order with a RECID=0 clause. The query still
    // opens, with its companions in place and no row.
    EXPECT_EQ(dm->GRQuery->SQL(), columns + " and (coretable.RECID=0)");
    EXPECT_TRUE(dm->GRQuery->Active());
    EXPECT_EQ(dm->GRQuery->RecordCount(), 0);
    EXPECT_NE(dm->GRQuery->FindField("S_F1"), nullptr);
    // A journal without a column table reads CORETABLE alone.
    dm->OpenUserQuery(other, "", false, "");
    EXPECT_EQ(dm->GRQuery->SQL(),
              "select coretable.RecID as RECID,fullpath, datecreate, date1, date2, object, comment, num, state \r\n"
              "from coretable\r\nwhere (coretable.RecID>0) " + path + "\r\norder by CORETABLE.RecID");
}

// Row 0 is left out by RecID>0. Row 3 is left out because 'JX`' does not begin with 'J`'. Rows 4
// to 7 show that the prefix test treats underscore as itself and keeps case.
TEST_F(Records, RowsOfTheSubtreeMatchedExactlyWithTheObjectPrefix) {
    db().exec("INSERT INTO mags (fullpath) VALUES ('A_B`'), ('AxB`')");
    db().exec("INSERT INTO coretable (recid, fullpath, object) VALUES "
              "(1, 'J`', 'EQ1`'), (2, 'J`S`', 'EQ1`X`'), (3, 'JX`', 'EQ1`'), (4, 'A_B`', 'P_1'), (5, 'AxB`', 'P_1'), "
              "(6, 'A_B`', 'PX1'), (7, 'A_B`', 'p_1'), (0, 'J`', 'EQ1`')");
    // Walks GRQuery from its first row to Eof and collects the RECID of each row.
    auto recids = [this] {
        QStringList ids;
        for (dm->GRQuery->First(); !dm->GRQuery->Eof(); dm->GRQuery->Next()) ids << field("RECID")->AsString();
        return ids;
    };
    // Root gives 1 and 2 together, because 'J`S`' begins with 'J`'.
    dm->OpenUserQuery(root, "", false, "");
    EXPECT_EQ(recids(), (QStringList{"1", "2"}));
    dm->OpenUserQuery(sub, "", false, "");
    EXPECT_EQ(recids(), QStringList{"2"});
    // Only row 2's object 'EQ1`X`' begins with 'EQ1`X'.
    dm->OpenUserQuery(root, "EQ1`X", false, "");
    EXPECT_EQ(recids(), QStringList{"2"});
    TdxTreeListNode* ab = AddJournalNode(tree, nullptr, "A_B`", "");
    dm->OpenUserQuery(ab, "", false, "");
    // Rows 4, 6 and 7 are all in A_B`. Row 5 is in AxB`, which an underscore wildcard would
    // wrongly match.
    EXPECT_EQ(recids(), (QStringList{"4", "6", "7"}));
    dm->OpenUserQuery(ab, "P_", false, "");
    // 'P_' keeps P_1 only: PX1 fails on the literal underscore, and p_1 fails on case.
    EXPECT_EQ(recids(), QStringList{"4"});
}

// A record holding a character that code page 1251 lacks cannot cross the
// connection. The user reads in Russian which journal it is, which records
// and what to do, never the server's English; the rest still opens.
TEST_F(Records, ARecordWithACharacterOutsideTheCodePageIsNamedWithItsJournal) {
    // The message shows this description with backticks turned into " / " and the trailing one
    // dropped: "Журнал`Смена`" reads "Журнал / Смена".
    sub->DataAs<TInfo>()->FullDescription = "Журнал`Смена`";
    // "€" and "№" are in the code page; "ā" and the emoji are not.
    db().exec("INSERT INTO coretable (recid, fullpath, object, comment) VALUES "
              "(1, 'J`S`', 'EQ1`', '€ №'), (2, 'J`S`', 'EQ2`', 'Zāle'), (3, 'JX`', 'EQ1`', 'Zāle')");
    // Record 4's bad text is in the column table only, and its JT row is written before its core
    // row.
    db().exec("INSERT INTO jt (recid, f2) VALUES (1, 'ok'), (4, '😀')");
    db().exec("INSERT INTO coretable (recid, fullpath, object) VALUES (4, 'J`S`', 'EQ1`')");
    const QString one = "Записи журнала \"Журнал / Смена\" не прочитаны: одна из записей содержит знак, которого нет "
                        "в кодовой странице 1251, и программа не может его показать (запись номер %1).\n"
                        "Исправьте эту запись в программе, которой она была внесена, и откройте журнал снова.";
    const QString many = "Записи журнала \"Журнал / Смена\" не прочитаны: записи с номерами %1 содержат знаки, которых "
                         "нет в кодовой странице 1251, и программа не может их показать.\nИсправьте эти записи в "
                         "программе, которой они были внесены, и откройте журнал снова.";
    // With no filter, records 2 and 4 both fail and are listed together. EQ2 reads record 2 alone,
    // and EQ1 reads 1 and 4, of which only 4 fails. EQ3 reads nothing bad, so the journal opens.
    const struct {
        const char* what;
        QString objectFilter;
        QString said;  // empty: the records open
    } cases[] = {
        {"in CORETABLE and in the column table", "", many.arg("2, 4")},
        {"in CORETABLE only", "EQ2", one.arg(2)},
        {"in the column table only", "EQ1", one.arg(4)},
        {"none among those read", "EQ3", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // The object filter decides which records are read, so only the bad ones among those
            // are named.
            dm->OpenUserQuery(sub, c.objectFilter, false, "");
            EXPECT_TRUE(c.said.isEmpty());
        } catch (const EPgError& e) {
            EXPECT_EQ(e.message(), c.said);
            // The message is replaced, but the SQL state stays as the server gave it.
            EXPECT_EQ(e.SqlState(), "22P05");
            // The default error box says the same.
            ScopedMessageBoxes boxes;
            // The general exception box shows the same Russian text under the caption "Ошибка",
            // with no English from the server.
            TApplication::ShowException(e);
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
            EXPECT_EQ(boxes->lastText(), c.said);
            EXPECT_FALSE(boxes->lastText().contains("encoding"));
        }
    }
    // More than five are listed up to the fifth; a journal without a column
    // table and without a description is named by its path.
    db().exec("INSERT INTO coretable (recid, fullpath, comment) SELECT g, 'JX`', 'ā' FROM generate_series(10, 16) g");
    try {
        // Other has no description, so the message names it by its path "JX`", shown as "JX".
        dm->OpenUserQuery(other, "", false, "");
        ADD_FAILURE() << "opened";
    } catch (const EPgError& e) {
        EXPECT_TRUE(e.message().startsWith(
            "Записи журнала \"JX\" не прочитаны: записи с номерами 3, 10, 11, 12, 13, … содержат знаки"))
            << qPrintable(e.message());
    }
    // The structure alone has no record to fail on, and the journal opens
    // again once the record is corrected.
    dm->OpenUserQuery(sub, "", true, "");
    EXPECT_TRUE(dm->GRQuery->Active());
    db().exec("UPDATE coretable SET comment = 'Zale' WHERE recid = 2");
    db().exec("UPDATE jt SET f2 = ':)' WHERE recid = 4");
    dm->OpenUserQuery(sub, "", false, "");
    // Records 1, 2 and 4 now open. "€ №" comes back intact, since both signs are in the code page.
    EXPECT_EQ(dm->GRQuery->RecordCount(), 3);
    EXPECT_EQ(dm->GRQuery->FieldByName("comment")->AsString(), "€ №");
}

// A text holding a character that code page 1251 lacks, wherever it is
// read: the user reads in Russian what holds it and what to do, never the
// server's words; a reader that knows nothing names the server's answer.
TEST_F(Records, ATextOutsideTheCodePageIsNamedWithWhatHoldsIt) {
    // Each expected message is its reader's own opening words followed by this shared ending.
    const QString rest = ": в данных есть знак, которого нет в кодовой странице 1251, и программа не может его "
                         "показать.\nИсправьте эти данные в программе, которой они были внесены.";
    // A select whose single value is a character outside the code page, so no table has to be
    // spoiled.
    const QString selectOutside = "select chr(257)";
    db().exec("INSERT INTO coretable (recid, fullpath) VALUES (1, 'J`S`'), (2, 'J`S`')");
    db().exec("INSERT INTO history (idx, recid, kind, comment) VALUES (1, 1, 0, 'ok'), (2, 2, 1, 'Zāle')");
    dm->OpenUserQuery(sub, "", false, "");
    // A case with spoil writes a bad value, expects the read to fail with the given text, and then
    // mends the value and expects the same read to pass. That shows the failure came from the data
    // alone.
    const struct {
        const char* holder;
        const char* spoil;  // and mend afterwards, when set
        const char* mend;
        std::function<void()> read;
        QString said;
    } cases[] = {
        {"the history of a record", nullptr, nullptr,
         [&] {
             // Record 2 is made current first, so the message names number 2, whose history
             // comment holds the bad text.
             ASSERT_TRUE(dm->GRQuery->Locate("RECID", 2));
             dm->OpenHistory(dm->HistoryQ, dm->GRQuery);
         },
         "Не удалось прочитать историю записи номер 2 журнала \"Журнал / Смена\"" + rest},
        {"a book, read as connecting does", "UPDATE r1 SET avalue = 'Zāle' WHERE acode = 2",
         "UPDATE r1 SET avalue = 'Закрыта' WHERE acode = 2", [] { CreateRefList(); },
         "Не удалось прочитать справочник \"Состояния\" (таблица R1)" + rest},
        {"the equipment, read as connecting does", "UPDATE equipment SET code = 'ā'",
         "UPDATE equipment SET code = 'PS-1'", [] { CreateRefList(); }, "Не удалось прочитать список оборудования" + rest},
        {"the journals' names", "UPDATE mags SET description = 'Zāle' WHERE fullpath = 'JX`'",
         "UPDATE mags SET description = 'Другой' WHERE fullpath = 'JX`'", [&] { dm->MagQuery->Refresh(); },
         "Не удалось прочитать список журналов" + rest},
        {"a statement of no dataset", nullptr, nullptr, [&] { dm->Server->Execute(selectOutside); },
         "Не удалось прочитать ответ сервера БД" + rest},
        {"a statement whose reader names it", nullptr, nullptr,
         [&] { NamingNotInCodePage("отчёт", [&] { dm->Server->Execute(selectOutside); }); },
         "Не удалось прочитать отчёт" + rest},
    };
    // The history case has no mend, which is harmless because none of the later readers touches
    // history.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.holder);
        if (c.spoil) db().exec(c.spoil);
        try {
            // Reading must throw; reaching the next line means the bad value passed unnoticed.
            c.read();
            ADD_FAILURE() << "read";
        } catch (const EPgError& e) {
            EXPECT_EQ(e.message(), c.said);
            EXPECT_EQ(e.SqlState(), "22P05");
            ScopedMessageBoxes boxes;
            TApplication::ShowException(e);
            EXPECT_EQ(boxes->lastText(), c.said);
            // The box text must never carry the server's English wording.
            EXPECT_FALSE(boxes->lastText().contains("encoding"));
        }
        if (c.mend) {
            db().exec(c.mend);
            EXPECT_NO_THROW(c.read());
        }
    }
}

// The query's columns come first in table order. They are followed by the journal's descriptions,
// the equipment companions E_OBJECT and C_OBJECT, and one S_ companion for each column bound to an
// existing book.
TEST_F(Records, FieldsInOrderWithTheirLookupCompanions) {
    db().exec("INSERT INTO coretable (recid, fullpath, object, state, comment) VALUES (1, 'J`S`', 'EQ1`', 2, 'c')");
    db().exec("INSERT INTO jt (recid, f1, f2) VALUES (1, 1, 'abc')");
    dm->OpenUserQuery(sub, "", false, "");
    EXPECT_EQ(fieldNames(dm->GRQuery),
              (QStringList{"recid", "fullpath", "datecreate", "date1", "date2", "object", "comment", "num", "state",
                           "f1", "f2", "FULLDESCRIPTION", "DESCRIPTION", "E_OBJECT", "C_OBJECT", "S_STATE", "S_F1"}));
    // E_OBJECT has a fixed size of 150, whatever the equipment column holds.
    EXPECT_EQ(field("E_OBJECT")->Size(), 150);
    EXPECT_EQ(field("S_STATE")->FieldKind(), fkLookup);
    // S_STATE is a lookup keyed on state: state 2 reads "Закрыта" and f1 1 reads "Открыта".
    EXPECT_EQ(field("S_STATE")->KeyFields, "state");
    // FULLDESCRIPTION is the node's whole description, and DESCRIPTION is its last segment,
    // "Смена".
    EXPECT_EQ(field("FULLDESCRIPTION")->AsString(), "Журнал`Смена`");
    EXPECT_EQ(field("DESCRIPTION")->AsString(), "Смена");
    // Object 'EQ1`' finds its equipment row, giving the name 'Подстанция`' and the code 'PS-1'.
    EXPECT_EQ(field("E_OBJECT")->AsString(), "Подстанция`");
    EXPECT_EQ(field("C_OBJECT")->AsString(), "PS-1");
    EXPECT_EQ(field("S_STATE")->AsString(), "Закрыта");
    EXPECT_EQ(field("S_F1")->AsString(), "Открыта");
    EXPECT_EQ(field("f2")->AsString(), "abc");
    // The caption comes from the binding in conforms.
    EXPECT_EQ(field("state")->DisplayLabel(), "Состояние");
    EXPECT_EQ(field("datecreate")->DisplayFormat, "dd.mm.yyyy h:nn");
    // A binding to a book that does not exist makes no companion.
    db().exec("INSERT INTO conforms VALUES ('J`', 'f2', NULL, 'NOBOOK (Нет)', NULL)");
    // The refresh lets the new binding reach the next open. Without it, the missing companion
    // would prove nothing.
    dm->ConformsTable->Refresh();
    dm->OpenUserQuery(sub, "", false, "");
    EXPECT_EQ(dm->GRQuery->FindField("S_F2"), nullptr);
}


// Windows learn a journal's fields as plain values, listed as the record
// query lists them, and the records open in GRQuery (a tested form's) stay
// where they are, in edit.
TEST_F(Records, AJournalsFieldsAsTheRecordQueryListsThemLeaveTheRecordsAlone) {
    db().exec("INSERT INTO coretable (recid, fullpath, comment) VALUES (1, 'J`S`', 'a'), (2, 'J`S`', 'b')");
    dm->OpenUserQuery(sub, "", false, "");
    // Record 2 is put in edit with a typed value. The checks at the end require that JournalFields
    // leaves GRQuery's position, state and typed text as they were.
    ASSERT_TRUE(dm->GRQuery->Locate("RECID", 2));
    dm->GRQuery->Edit();
    field("comment")->SetAsString("typed");

    const TJournalFields fields = dm->JournalFields(sub);
    QStringList names;
    for (const TJournalField& f : fields) names << f.Name;
    // The names match GRQuery's own field list, order included.
    EXPECT_EQ(names, fieldNames(dm->GRQuery));
    // Each field's type, size, caption and lookup flag must equal those of the open field with the
    // same name.
    for (const TJournalField& f : fields) {
        TField* open = field(qPrintable(f.Name));
        EXPECT_EQ(f.DataType, open->DataType()) << qPrintable(f.Name);
        EXPECT_EQ(f.Size, open->DataSize()) << qPrintable(f.Name);
        EXPECT_EQ(f.Caption, open->DisplayLabel()) << qPrintable(f.Name);
        EXPECT_EQ(f.Lookup, open->Lookup()) << qPrintable(f.Name);
    }
    // The search ignores case: "STATE" finds state and "s_f1" finds S_F1. An unknown name gives
    // nullptr.
    EXPECT_EQ(FindJournalField(fields, "STATE")->Caption, "Состояние");
    EXPECT_TRUE(FindJournalField(fields, "s_f1")->Lookup);
    EXPECT_EQ(FindJournalField(fields, "nothing"), nullptr);
    // A column counts as having a companion only through an S_ lookup field. OBJECT's companions
    // are E_ and C_, so it gets false.
    EXPECT_TRUE(HasLookupCompanion(fields, "state"));
    EXPECT_TRUE(HasLookupCompanion(fields, "f1"));
    EXPECT_FALSE(HasLookupCompanion(fields, "f2"));
    EXPECT_FALSE(HasLookupCompanion(fields, "OBJECT"));  // its companion stands in its place

    EXPECT_EQ(dm->GRQuery->State(), dsEdit);
    EXPECT_EQ(field("RECID")->AsInteger(), 2);
    EXPECT_EQ(field("comment")->AsString(), "typed");
    // A journal without a column table: the core columns and the companions.
    const TJournalFields plain = dm->JournalFields(other);
    EXPECT_EQ(FindJournalField(plain, "f1"), nullptr);
    EXPECT_NE(FindJournalField(plain, "E_OBJECT"), nullptr);
}
// Counters for the path J` serve a record saved in J`S`. A zero counter leaves its column NULL,
// the counter for the missing column 'gone' still moves from 3 to 4, and JX`'s counter stays
// untouched.
TEST_F(Records, SavingANewRecordNumbersLogsAndStoresBothRows) {
    // The new RECID is one past the highest in CORETABLE, 7 here, whatever journal that row
    // belongs to, which gives 8.
    db().exec("INSERT INTO coretable (recid, fullpath) VALUES (7, 'JX`')");
    db().exec("INSERT INTO nextnums VALUES ('J`', 'num', 5), ('J`', 'f1', 0), ('J`', 'gone', 3), ('JX`', 'num', 9)");
    dm->OpenUserQuery(sub, "", false, "");
    // BeforeInsert marks the record as new, so the next save inserts rather than updates.
    dm->BeforeInsert();
    EXPECT_TRUE(NewRecordFlag);
    dm->GRQuery->Edit();
    field("comment")->SetAsString("текст");
    field("f2")->SetAsString("x");
    ASSERT_NO_THROW(dm->UsrModify());
    EXPECT_FALSE(NewRecordFlag);
    EXPECT_EQ(field("RECID")->AsInteger(), 8);
    EXPECT_EQ(field("num")->AsInteger(), 5);
    // State left unset is stored as 0, and datecreate is filled by the save.
    EXPECT_EQ(db().scalar("SELECT recid || '|' || trim(fullpath) || '|' || comment || '|' || num || '|' || state || '|' || "
                          "(datecreate IS NOT NULL) FROM coretable WHERE recid = 8"),
              "8|J`S`|текст|5|0|true");
    EXPECT_EQ(db().scalar("SELECT recid || '|' || coalesce(f1::text, 'NULL') || '|' || trim(f2) FROM jt"), "8|NULL|x");
    EXPECT_EQ(db().column("SELECT trim(fullpath) || trim(fieldname) || '=' || nextnum FROM nextnums ORDER BY nextnum"),
              (QStringList{"J`f1=0", "J`gone=4", "J`num=6", "JX`num=9"}));
    // Creation is logged as kind 0, with uid -1 and a NULL comment.
    EXPECT_EQ(db().scalar("SELECT idx || '|' || recid || '|' || kind || '|' || uid || '|' || coalesce(comment, 'NULL') "
                          "|| '|' || (datecreate IS NOT NULL) FROM history"),
              "1|8|0|-1|NULL|true");
    // After a save, GRQuery keeps no cached changes.
    EXPECT_FALSE(dm->GRQuery->UpdatesPending());

    // Changing STATE logs its text; another change logs an empty comment.
    dm->GRQuery->Edit();
    // A STATE change is logged with the book's text for the new value, 2 → "Закрыта". The f1
    // change below gets a NULL comment.
    field("state")->SetAsInteger(2);
    ASSERT_NO_THROW(dm->UsrModify());
    dm->GRQuery->Edit();
    field("f1")->SetAsInteger(1);
    ASSERT_NO_THROW(dm->UsrModify());
    EXPECT_EQ(db().column("SELECT idx || ':' || kind || ':' || coalesce(comment, 'NULL') FROM history ORDER BY idx"),
              (QStringList{"1:0:NULL", "2:1:Закрыта", "3:1:NULL"}));
    EXPECT_EQ(db().scalar("SELECT state || '|' || f1 FROM coretable JOIN jt USING (recid)"), "2|1");
    EXPECT_EQ(count("coretable"), "2");

    // Saving without a change writes nothing, also for a new record.
    dm->GRQuery->Edit();
    // A save with no change writes no history, and a new record with nothing typed stores no row.
    EXPECT_NO_THROW(dm->UsrModify());
    dm->BeforeInsert();
    EXPECT_NO_THROW(dm->UsrModify());
    EXPECT_EQ(count("history"), "3");
    EXPECT_EQ(count("coretable"), "2");

    // The abandoned new record never gives an existing record a new number.
    dm->GRQuery->Locate("RECID", 8);
    dm->GRQuery->Edit();
    field("comment")->SetAsString("снова");
    ASSERT_NO_THROW(dm->UsrModify());
    EXPECT_EQ(count("coretable"), "2");
    EXPECT_EQ(db().scalar("SELECT comment FROM coretable WHERE recid = 8"), "снова");
}

// Record 3 has a core row but no JT row. Saving f2 inserts the missing row and logs the change as
// kind 1.
TEST_F(Records, ARecordWithoutAColumnTableRowGetsOne) {
    db().exec("INSERT INTO coretable (recid, fullpath, state) VALUES (3, 'J`S`', 1)");
    dm->OpenUserQuery(sub, "", false, "");
    ASSERT_EQ(dm->GRQuery->RecordCount(), 1);
    dm->GRQuery->Edit();
    field("f2")->SetAsString("new");
    ASSERT_NO_THROW(dm->UsrModify());
    EXPECT_EQ(db().column("SELECT recid || '|' || trim(f2) FROM jt"), QStringList{"3|new"});
    EXPECT_EQ(db().scalar("SELECT kind || '|' || coalesce(comment, 'NULL') FROM history WHERE recid = 3"), "1|NULL");
    EXPECT_EQ(count("coretable"), "1");
}

// select(root) points the globals at root, so deleting works in root's journal and column table.
TEST_F(Records, DeletingRemovesTheRowsAndTheHistory) {
    db().exec("INSERT INTO coretable (recid, fullpath) VALUES (1, 'J`'), (2, 'J`S`')");
    db().exec("INSERT INTO jt (recid) VALUES (1), (2)");
    db().exec("INSERT INTO history (idx, recid, kind) VALUES (1, 1, 0), (2, 2, 0), (3, 1, 1)");
    select(root);
    dm->OpenUserQuery(root, "", false, "");
    ASSERT_TRUE(dm->GRQuery->Locate("RECID", 1));
    // Removes record 1's core row, its JT row and both of its history rows (idx 1 and 3), and
    // leaves record 2 untouched.
    dm->UsrDelete();
    EXPECT_EQ(db().column("SELECT recid FROM coretable"), QStringList{"2"});
    EXPECT_EQ(db().column("SELECT recid FROM jt"), QStringList{"2"});
    EXPECT_EQ(db().column("SELECT idx FROM history"), QStringList{"2"});
    EXPECT_EQ(dm->GRQuery->RecordCount(), 1);
    // A new record that was never stored leaves the database alone.
    dm->BeforeInsert();
    // Deleting a record that was never stored only drops it from GRQuery and clears the new-record
    // mark.
    dm->UsrDelete();
    EXPECT_FALSE(NewRecordFlag);
    EXPECT_EQ(count("coretable"), "1");
    EXPECT_EQ(dm->GRQuery->RecordCount(), 1);
}

// Each failure comes after earlier writes. Everything must then be undone: the core count stays 1,
// JT keeps 'old', the counter stays 5 and history stays empty.
TEST_F(Records, AFailedSaveStoresNothingAndKeepsTheRecordInEdit) {
    db().exec("INSERT INTO nextnums VALUES ('J`', 'num', 5)");
    db().exec("INSERT INTO coretable (recid, fullpath) VALUES (3, 'J`S`')");
    db().exec("INSERT INTO jt (recid, f2) VALUES (3, 'old')");
    QStringList traced;
    // Trace lines are captured until the previous sink is put back at the end.
    TraceSink previous = SetTraceSink([&](const QString& line) { traced << line.trimmed(); });
    struct Failure {
        const char* name;
        const char* breakIt;
        const char* repair;
        const char* trace;
    };
    // After the core row, the column-table row and the numbers were written.
    const QList<Failure> failures = {
        {"history", "ALTER TABLE history RENAME COLUMN kind TO kind2", "ALTER TABLE history RENAME COLUMN kind2 TO kind",
         "HISTORY: "},
        {"column table", "ALTER TABLE jt ADD CONSTRAINT short CHECK (f2 <> 'x')", "ALTER TABLE jt DROP CONSTRAINT short",
         "JT: "},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        traced.clear();
        dm->OpenUserQuery(sub, "", false, "");
        dm->BeforeInsert();
        dm->GRQuery->Edit();
        field("comment")->SetAsString("введено");
        field("f2")->SetAsString("x");
        // The table is broken after typing, so the failure occurs only at the save.
        db().exec(f.breakIt);
        ScopedMessageBoxes boxes;
        // The save shows exactly one box, captioned "Ошибка", and then throws EAbort.
        EXPECT_THROW(dm->UsrModify(), EAbort);
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
        EXPECT_EQ(count("coretable"), "1");
        EXPECT_EQ(db().column("SELECT trim(f2) FROM jt"), QStringList{"old"});
        EXPECT_EQ(db().scalar("SELECT nextnum FROM nextnums"), "5");
        EXPECT_EQ(count("history"), "0");
        // A single trace line names the table that failed.
        EXPECT_TRUE(traced.filter(f.trace).size() == 1) << qPrintable(traced.join(" / "));
        // Nothing typed is lost, and the record is still new.
        EXPECT_EQ(dm->GRQuery->State(), dsEdit);
        EXPECT_EQ(field("comment")->AsString(), "введено");
        // RECID and num stay empty, so the failed attempt used up neither number.
        EXPECT_TRUE(field("RECID")->IsNull());
        EXPECT_TRUE(field("num")->IsNull());
        EXPECT_TRUE(NewRecordFlag);
        db().exec(f.repair);
        EXPECT_NO_THROW(dm->UsrModify());
        // After the repair, the save takes 4 (highest 3 plus one) and num 5 from the counter that
        // was left unspent.
        EXPECT_EQ(field("RECID")->AsInteger(), 4);
        EXPECT_EQ(field("num")->AsInteger(), 5);
        EXPECT_EQ(db().scalar("SELECT comment || '|' || num FROM coretable WHERE recid = 4"), "введено|5");
        // Puts the rows and the counter back as they were, so the second failure starts from the
        // same data.
        db().exec("DELETE FROM coretable WHERE recid = 4; DELETE FROM jt WHERE recid = 4; DELETE FROM history; "
                  "UPDATE nextnums SET nextnum = 5");
    }
    SetTraceSink(previous);
}

// UpdateTables copies GRQuery's fields into the core and column-table queries. It traces each one
// with the prefix CORE: or ADDON:, and brackets everything with start and end lines even when it
// throws.
TEST_F(Records, UpdateTablesTracesEachFieldAndRefusesAPartialCopy) {
    db().exec("INSERT INTO coretable (recid, fullpath) VALUES (3, 'J`S`')");
    db().exec("INSERT INTO jt (recid) VALUES (3)");
    dm->OpenUserQuery(sub, "", false, "");
    auto core = dm->NewQuery("SELECT * FROM coretable WHERE recid = 3");
    auto extra = dm->NewQuery("SELECT recid, f1 FROM jt WHERE recid = 3");
    core->Open();
    extra->Open();
    core->Edit();
    extra->Edit();
    QStringList traced;
    TraceSink previous = SetTraceSink([&](const QString& line) { traced << line.trimmed(); });
    // f2 is missing from the extra query, so the copy cannot be completed and the call throws.
    EXPECT_THROW(dm->UpdateTables(core.get(), extra.get(), dm->GRQuery), std::exception);
    SetTraceSink(previous);
    EXPECT_EQ(traced.first(), "UpdateTables start");
    EXPECT_EQ(traced.last(), "UpdateTables end");
    EXPECT_TRUE(traced.contains("CORE: fullpath"));
    EXPECT_TRUE(traced.contains("ADDON: f1"));
    // RECID is not copied into the core row, and no S_ companion is copied anywhere.
    EXPECT_FALSE(traced.contains("CORE: recid"));
    EXPECT_EQ(traced.filter("S_").size(), 0);
    EXPECT_EQ(traced.filter("ERR: ").size(), 1);  // f2 is not in the extra query
}

// Record 1 has one row of each known kind and one of kind 7. Record 2's row stays out, because the
// RecID parameter picks record 1 only.
TEST_F(Records, HistoryKindsSignaturesAndLookups) {
    db().exec("INSERT INTO coretable (recid, fullpath, comment) VALUES (1, 'J`S`', 'к'), (2, 'J`', NULL)");
    db().exec("INSERT INTO persons (uid, fio) VALUES (5, 'Иванов')");
    db().exec("INSERT INTO history (idx, recid, kind, uid) VALUES (1, 1, 0, 5), (2, 1, 1, -1), (3, 1, 2, 5), "
              "(4, 1, 100, 5), (5, 1, 101, 5), (6, 1, 7, 5), (7, 2, 101, 5)");
    dm->HistoryQ->ParamByName("RecID").SetAsInteger(1);
    dm->HistoryQ->Open();
    QStringList rows;
    for (dm->HistoryQ->First(); !dm->HistoryQ->Eof(); dm->HistoryQ->Next())
        rows << dm->HistoryQKindExplain->AsString() + "|" +
                    (dm->HistoryQSignCheck->IsNull() ? QString("null") : dm->HistoryQSignCheck->AsString()) + "|" +
                    dm->HistoryQFIO->AsString();
    // Kind 100 has no check without a digest hook and reads null. Every other row, revoked ones
    // included, reads -1. A uid of -1 has no PERSONS row, so its name is empty.
    EXPECT_EQ(rows, (QStringList{"Создана|-1|Иванов", "Изменена|-1|", "Заблокирована|-1|Иванов",
                                 "Подписана|null|Иванов", "Подпись отозвана|-1|Иванов", "???|-1|Иванов"}));
    EXPECT_EQ(dm->HistoryQKIND->DisplayLabel(), "Тип");
    EXPECT_FALSE(dm->HistoryQUID->Visible);
    // With a digest at hand the signature is checked; a failure counts as invalid.
    dm->HistoryQ->Close();
    // The hook receives the signed fields by name. A 20-byte digest that fails to match still
    // counts as an invalid signature, 0.
    HashFieldsHook = [](TDataSet*, const QString& names) -> QByteArray {
        EXPECT_EQ(names, "DATECREATE,UID,FIO,COMMENT,RECCONTEXT");
        return QByteArray(20, 'x');
    };
    dm->HistoryQ->Open();
    ASSERT_TRUE(dm->HistoryQ->Locate("KIND", 100));
    EXPECT_EQ(dm->HistoryQSignCheck->AsInteger(), 0);
    dm->HistoryQ->Close();
    // A hook that throws also gives 0, and opening the query still succeeds.
    HashFieldsHook = [](TDataSet*, const QString&) -> QByteArray { throw std::runtime_error("no digest"); };
    dm->HistoryQ->Open();
    ASSERT_TRUE(dm->HistoryQ->Locate("KIND", 100));
    EXPECT_EQ(dm->HistoryQSignCheck->AsInteger(), 0);
    dm->HistoryQ->Close();

    // A kind 100 row signs record 1 even beside a kind 101 row. Record 2 has only the 101 row, and
    // 3 has no rows.
    EXPECT_TRUE(dm->RecSigned(1));
    EXPECT_FALSE(dm->RecSigned(2));  // revoked only
    EXPECT_FALSE(dm->RecSigned(3));
    QString desc = "unchanged", comment = "unchanged";
    // The outputs are the journal's full description and the comment, with NULL read as empty. A
    // missing record leaves both outputs as they were.
    EXPECT_TRUE(dm->RecExists(1, desc, comment));
    EXPECT_EQ(desc, "Журнал`Смена`");
    EXPECT_EQ(comment, "к");
    EXPECT_TRUE(dm->RecExists(2, desc, comment));
    EXPECT_EQ(comment, "");
    desc = comment = "unchanged";
    EXPECT_FALSE(dm->RecExists(9, desc, comment));
    EXPECT_EQ(desc, "unchanged");
}

// Edits and date edits bound to GRds give GRQuery's field, found by name regardless of case.
TEST_F(Records, FieldOfADataAwareControl) {
    dm->OpenUserQuery(sub, "", true, "");
    TDBEdit edit;
    edit.SetDataSource(dm->GRds);
    edit.SetDataField("COMMENT");
    EXPECT_EQ(dm->GetField(&edit), dm->GRQuery->FindField("comment"));
    TDBDateEdit date;
    date.SetDataSource(dm->GRds);
    date.SetDataField("date1");
    EXPECT_EQ(dm->GetField(&date), dm->GRQuery->FindField("date1"));
    // Controls outside the list, unbound ones and nothing give no field.
    TDBLookupComboBox lookup;
    lookup.SetDataSource(dm->GRds);
    lookup.SetDataField("state");
    EXPECT_EQ(dm->GetField(&lookup), nullptr);
    TDBMemo unbound;
    EXPECT_EQ(dm->GetField(&unbound), nullptr);
    EXPECT_EQ(dm->GetField(nullptr), nullptr);
}

TEST(HistoryKinds, TextsOfTheCodes) {
    EXPECT_EQ(HistoryKindText(0), "Создана");
    EXPECT_EQ(HistoryKindText(1), "Изменена");
    EXPECT_EQ(HistoryKindText(2), "Заблокирована");
    EXPECT_EQ(HistoryKindText(100), "Подписана");
    EXPECT_EQ(HistoryKindText(101), "Подпись отозвана");
    EXPECT_EQ(HistoryKindText(3), "???");
    EXPECT_EQ(HistoryKindText(QVariant()), "???");
}

// The next number is one past the highest idx, or 1 when that is below 1. The row at -4 gives 1,
// and 41 gives 42.
TEST_F(Records, HistoryRowsOfEveryKindAreNumberedByOneRule) {
    // An empty table starts at 1, as does one whose maximum is below 1.
    EXPECT_EQ(dm->InsertHistory(3, 1, ""), 1);
    db().exec("UPDATE history SET idx = -4");
    EXPECT_EQ(dm->InsertHistory(3, 0, "к"), 1);
    // A row of another record still raises the maximum, so all records draw from one sequence.
    db().exec("INSERT INTO history (idx, recid, kind) VALUES (41, 9, 0)");
    // A signature row is kind 100 with the signer's uid. Its empty comment stays empty rather than
    // NULL, and the copy goes to reccontext.
    EXPECT_EQ(dm->InsertSignatureHistory(3, 7, "", "copy"), 42);
    EXPECT_EQ(dm->InsertSignatureHistory(3, 7, "Разрешить\r\nда", "copy2"), 43);
    EXPECT_EQ(dm->InsertHistory(3, 2, ""), 44);
    // The tool's own rows carry its user and an empty comment as NULL; a
    // signature row its signer, the resolution as given and the copy.
    EXPECT_EQ(db().column("SELECT idx || '|' || recid || '|' || kind || '|' || uid || '|' || "
                          "coalesce(comment, 'NULL') || '|' || coalesce(reccontext, 'NULL') || '|' || "
                          "coalesce(signature, 'NULL') || '|' || (datecreate IS NOT NULL) FROM history "
                          "WHERE recid = 3 ORDER BY idx"),
              (QStringList{"-4|3|1|-1|NULL|NULL|NULL|true", "1|3|0|-1|к|NULL|NULL|true",
                           "42|3|100|7||copy|NULL|true", "43|3|100|7|Разрешить\r\nда|copy2|NULL|true",
                           "44|3|2|-1|NULL|NULL|NULL|true"}));
}

// Another writer holds history while inserting idx 5. The number is taken only after that row
// commits, so it is 6 rather than a second 5.
TEST_F(Records, HistoryNumbersWaitForAnotherWritersRowToBeCommitted) {
    int idx = 0;
    WhileAnotherWriterHoldsTheLock("history", "INSERT INTO history (idx, recid, kind) VALUES (5, 1, 0)",
                                   [&] { idx = dm->InsertSignatureHistory(1, 7, "", "copy"); });
    EXPECT_EQ(idx, 6);
    EXPECT_EQ(db().column("SELECT idx FROM history ORDER BY idx"), (QStringList{"5", "6"}));
}

TEST_F(Records, AnEditLockIsTakenOnceAndReleasedWithEveryLockRowOfTheRecord) {
    // No holder means the lock was taken: a kind 2 row was written under uid -1.
    EXPECT_FALSE(dm->TakeEditLock(1).has_value());
    EXPECT_EQ(db().scalar("SELECT idx || '|' || recid || '|' || kind || '|' || uid || '|' || coalesce(comment, 'NULL') "
                          "|| '|' || (datecreate IS NOT NULL) FROM history"),
              "1|1|2|-1|NULL|true");
    // A second window is refused and told of the first lock row, also of a
    // user without a PERSONS row.
    db().exec("UPDATE history SET datecreate = '2024-03-05 10:20:30'");
    // A second attempt is refused and names the holder from the lock row. FIO is empty when no
    // PERSONS row matches.
    std::optional<TEditLockHolder> holder = dm->TakeEditLock(1);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->FIO, "");
    EXPECT_EQ(holder->DateCreate, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)));
    db().exec("INSERT INTO persons (uid, fio) VALUES (5, 'Иванов')");
    db().exec("UPDATE history SET uid = 5");
    // Row 0 comes before row 1 by number, so it becomes the holder, and its uid -1 gives an empty
    // name.
    db().exec("INSERT INTO history (idx, recid, kind, uid, datecreate) VALUES (0, 1, 2, -1, now())");
    holder = dm->TakeEditLock(1);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->FIO, "");  // the first row by number
    db().exec("DELETE FROM history WHERE idx = 0");
    EXPECT_EQ(dm->TakeEditLock(1)->FIO, "Иванов");
    // Refused attempts write nothing; history still has its one lock row.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM history"), "1");

    // Releasing removes the record's lock rows, whoever wrote them, and
    // nothing else.
    db().exec("INSERT INTO history (idx, recid, kind, uid) VALUES (7, 1, 2, -1), (8, 1, 1, -1), (9, 2, 2, -1)");
    dm->ReleaseEditLock(1);
    EXPECT_EQ(db().column("SELECT idx || ':' || recid || ':' || kind FROM history ORDER BY idx"),
              (QStringList{"8:1:1", "9:2:2"}));
    EXPECT_FALSE(dm->TakeEditLock(1).has_value());
}

// Only kind 100 rows of record 1 are listed. Row 2 is a revoked signature and row 5's user does
// not exist. The rows come in idx order, each with the signer's name and public key.
TEST_F(Records, SignatureRowsOfARecordAreListedStoredAndRevoked) {
    db().exec("INSERT INTO persons (uid, fio, publickey) VALUES (5, 'Иванов', 'K5\r\nrest'), (6, 'Петров', 'K6')");
    db().exec("INSERT INTO history (idx, recid, kind, uid, comment) VALUES (3, 1, 100, 6, 'b'), (1, 1, 100, 5, 'a'), "
              "(2, 1, 101, 5, 'revoked'), (4, 2, 100, 5, 'other record'), (5, 1, 100, 9, 'no such user')");
    auto q = dm->NewQuery();
    TDM::InitSignaturesQuery(q.get());
    auto listed = [&] {
        q->Close();
        q->ParamByName("RecID").SetAsInteger(1);
        q->Open();
        QStringList rows;
        for (q->First(); !q->Eof(); q->Next())
            rows << q->FieldByName("IDX")->AsString() + '|' + q->FieldByName("FIO")->AsString() + '|' +
                        q->FieldByName("COMMENT")->AsString() + '|' + q->FieldByName("PUBLICKEY")->AsString() + '|' +
                        q->FieldByName("SIGNATURE")->AsString();
        return rows;
    };
    // Signed rows of the record only, of known users, in number order.
    EXPECT_EQ(listed(), (QStringList{"1|Иванов|a|K5\r\nrest|", "3|Петров|b|K6|"}));

    // Stores the signature text in row 3; the other rows keep theirs empty.
    dm->StoreSignature(3, "SIG");
    EXPECT_EQ(listed(), (QStringList{"1|Иванов|a|K5\r\nrest|", "3|Петров|b|K6|SIG"}));
    // Only the signer revokes, and only a signature that stands.
    dm->RevokeSignature(3, 5);
    dm->RevokeSignature(2, 5);
    dm->RevokeSignature(1, 5);
    EXPECT_EQ(listed(), QStringList{"3|Петров|b|K6|SIG"});
    EXPECT_EQ(db().column("SELECT idx || ':' || kind FROM history ORDER BY idx"),
              (QStringList{"1:101", "2:101", "3:100", "4:100", "5:100"}));

    // The key comes back as one entry with its CRLF kept. An unknown uid gives an empty list.
    EXPECT_EQ(dm->PublicKeys(5), QStringList{"K5\r\nrest"});
    EXPECT_TRUE(dm->PublicKeys(7).isEmpty());
}

TEST_F(Records, ARecordsRowIsReadWithItsColumnTableRow) {
    db().exec("INSERT INTO coretable (recid, fullpath, comment) VALUES (1, 'J`', 'к'), (2, 'J`', 'другая')");
    db().exec("INSERT INTO jt (recid, f1, f2) VALUES (1, 7, 'x'), (2, 8, 'y')");
    auto q = dm->NewQuery();
    // Reads record 1's core row joined with its JT row, so f1 and f2 sit beside comment.
    TDM::OpenRecordRow(q.get(), 1, "JT");
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("comment")->AsString(), "к");
    EXPECT_EQ(q->FieldByName("f1")->AsInteger(), 7);
    EXPECT_EQ(q->FieldByName("f2")->AsString(), "x");
    // Without a column table the core row alone.
    TDM::OpenRecordRow(q.get(), 2, " ");
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("comment")->AsString(), "другая");
    EXPECT_EQ(q->FindField("f1"), nullptr);
    // A table name carrying more than a name is refused before anything runs, and JT keeps both
    // its rows.
    EXPECT_THROW(TDM::OpenRecordRow(q.get(), 1, "jt; drop table jt"), std::exception);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM jt"), "2");
}
