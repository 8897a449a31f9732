// Journal, reference and equipment statements of the data module.
#include <gtest/gtest.h>

#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"
#include "tests/support/JournalFixture.h"

class Structure : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        StartEmpty();
    }
};

// MaxID returns the column's maximum plus one, but never less than 1, so an empty table and a
// table holding only non-positive ids give the same answer.
TEST_F(Structure, MaxIdIsMaximumPlusOneOrOne) {
    EXPECT_EQ(dm->MaxID("CORETABLE", "RECID"), 1);
    // The maximum here is 0, and 0 + 1 = 1, which is the same as for the empty table.
    db().exec("INSERT INTO coretable (recid) VALUES (-5), (0)");
    EXPECT_EQ(dm->MaxID("CORETABLE", "RECID"), 1);
    // max() skips the NULL row, so the result is 41 + 1 = 42.
    db().exec("INSERT INTO coretable (recid) VALUES (41), (NULL)");
    EXPECT_EQ(dm->MaxID("CORETABLE", "RECID"), 42);
    // The table name carries a second statement after a semicolon; MaxID must throw rather than
    // run it.
    EXPECT_THROW(dm->MaxID("CORETABLE; drop table mags", "RECID"), std::exception);
}

// Only the call whose last argument is 0 adds a CONFORMS row: the OBJECT field of J` bound to the
// equipment book, with NULL permissions. The call with 1, for J`S`, adds none, as the single
// expected row shows.
TEST_F(Structure, InsertMagsStoresEmptyAsNullAndBindsRootObject) {
    dm->InsertMags("Журнал", "J`", "Журнал`", 0);
    // The empty description is stored as NULL; the coalesce below turns it into the text "NULL".
    dm->InsertMags("", "J`S`", "Журнал``", 1);
    // Ordered by fullpath, "J`" comes before "J`S`", so the root's description is listed first.
    EXPECT_EQ(db().column("SELECT coalesce(trim(description), 'NULL') FROM mags ORDER BY fullpath"),
              (QStringList{"Журнал", "NULL"}));
    EXPECT_EQ(db().column("SELECT trim(fullpath) || '|' || trim(fieldname) || '|' || trim(rusname) || '|' || "
                          "trim(refname) || '|' || coalesce(permissions, 'NULL') FROM conforms"),
              QStringList{"J`|OBJECT|Объект|Equipment (Оборудование)|NULL"});
    // An empty third argument stores NULL in exttable, while "T1" below is stored as given.
    dm->UpdateMags("J`", "Новое", "");
    EXPECT_EQ(db().scalar("SELECT trim(description) || coalesce(exttable, 'NULL') FROM mags WHERE fullpath = 'J`'"),
              "НовоеNULL");
    dm->UpdateMags("J`", "Новое", "T1");
    EXPECT_EQ(db().scalar("SELECT trim(exttable) FROM mags WHERE fullpath = 'J`'"), "T1");
}

// A quote, a backslash, a percent sign and underscores must come back unchanged, so none of them
// acts as a string delimiter, an escape or a LIKE wildcard.
TEST_F(Structure, ValuesWithQuotesAreStoredAsThemselves) {
    dm->InsertMags("O'Brien \\ 100% _x_", "Q`", "O'Brien`", 1);
    EXPECT_EQ(db().scalar("SELECT trim(description) FROM mags"), "O'Brien \\ 100% _x_");
}

// The underscore in "A_B`" would match any character in a LIKE pattern, so "AxB`" and "AxB`D`"
// would be wrongly taken as its subtree. The checks require that only the real prefix goes, from
// mags, coretable and history alike.
TEST_F(Structure, CascadingDeleteMatchesThePathPrefixExactly) {
    for (const char* p : {"A_B`", "A_B`C`", "AxB`", "AxB`D`"}) {
        dm->InsertMags("n", p, "n`", 1);
        // Each insert takes count + 1 as its id, so the four paths get recids 1 to 4 in loop
        // order.
        db().exec(QString("INSERT INTO coretable (recid, fullpath) VALUES ((SELECT count(*) + 1 FROM coretable), '%1')").arg(p));
    }
    // One history row per record, keyed by recid, lets the count below show how many records
    // survive: 4 go in and 2 must remain.
    db().exec("INSERT INTO history (idx, recid) SELECT recid, recid FROM coretable");
    db().exec("INSERT INTO conforms VALUES ('A_B`', 'F', 'f', NULL, NULL), ('A_B`C`', 'F', 'f', NULL, NULL)");
    // The empty second argument names no external table.
    dm->CascadingDelete("A_B`", "");
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM mags ORDER BY 1"), (QStringList{"AxB`", "AxB`D`"}));
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM coretable ORDER BY 1"), (QStringList{"AxB`", "AxB`D`"}));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM history"), "2");
    // Only the journal's own settings go.
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM conforms"), QStringList{"A_B`C`"});
}

// CreateUT makes T1. A` and B` both name it, and C` names T2, which is never created.
TEST_F(Structure, CascadingDeleteDropsTheTableOnlyWhenNoOtherJournalUsesIt) {
    dm->CreateUT("T1");
    db().exec("INSERT INTO mags (fullpath, exttable) VALUES ('A`', 'T1'), ('B`', 'T1'), ('C`', 'T2')");
    // B` still uses T1, so the table must survive this delete.
    dm->CascadingDelete("A`", "T1");
    EXPECT_TRUE(dm->TableExist("T1"));
    // No journal is left using T1 now, so it is dropped.
    dm->CascadingDelete("B`", "T1");
    EXPECT_FALSE(dm->TableExist("T1"));
    dm->CascadingDelete("C`", "T2");  // a table that does not exist
    // All three mags rows are gone, so deleting a journal whose table is missing still removes the
    // journal itself.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM mags"), "0");
}

// AddReference registers a book and a dataset component named "RefDS" plus the table name.
// Renaming and deleting the book must touch only the bindings of that exact table: "R10 (Другой)"
// begins with "R1" and must stay.
TEST_F(Structure, ReferenceBooksAndTheirBindings) {
    dm->AddReference("R1", "Состояния");
    dm->AddReference("R10", "Другой");
    EXPECT_TRUE(dm->RefExist("R1"));
    EXPECT_NE(dm->FindComponent("RefDSR1"), nullptr);
    // The state field's setting as the fields page writes it: the name the server reports.
    db().exec("INSERT INTO conforms VALUES ('A`', 'state', 'Сост', 'R1 (Состояния)', NULL), "
              "('A`', 'X', 'x', 'R10 (Другой)', NULL), ('A`', 'OBJECT', 'o', 'Equipment (Оборудование)', NULL)");
    // UpdateConforms rewrites every refname of R1 to the table, " (", the new name and ")". The
    // equipment binding and R10's binding are left alone.
    dm->UpdateConforms("R1", "Новые");
    EXPECT_EQ(db().column("SELECT trim(refname) FROM conforms ORDER BY upper(fieldname)"),
              (QStringList{"Equipment (Оборудование)", "R1 (Новые)", "R10 (Другой)"}));

    // The conforms rows were inserted directly into the database; the refresh makes the dataset
    // hold them before the lookups below run.
    dm->ConformsTable->Refresh();
    QString caption = "unchanged";
    // "A`B`C`" is found through its root A`. That root's "state" row is bound to R1, so the lookup
    // returns R1's dataset and fills the caption from rusname.
    EXPECT_EQ(dm->GetStateLookup("A`B`C`", caption), dm->FindComponent("RefDSR1"));
    EXPECT_EQ(caption, "Сост");
    caption = "unchanged";
    // "a`" differs in case from the stored root "A`", so nothing matches, the result is null and
    // the caption keeps its previous value.
    EXPECT_EQ(dm->GetStateLookup("a`B`", caption), nullptr);
    EXPECT_EQ(caption, "unchanged");

    // Deleting the book removes its refs row and its dataset component, and sets to NULL only the
    // bindings that named R1.
    dm->DeleteReference("R1");
    EXPECT_FALSE(dm->RefExist("R1"));
    EXPECT_EQ(dm->FindComponent("RefDSR1"), nullptr);
    EXPECT_EQ(db().column("SELECT coalesce(trim(refname), 'NULL') FROM conforms ORDER BY upper(fieldname)"),
              (QStringList{"Equipment (Оборудование)", "NULL", "R10 (Другой)"}));
    EXPECT_EQ(db().column("SELECT trim(referencetable) FROM refs"), QStringList{"R10"});
}

// DeleteConforms takes the journal from CurMagNode, here the child A`B`, and deletes the field's
// row under the root A`. The field name "f1" matches "F1" whatever the case, and B`'s F1 is left
// alone.
TEST_F(Structure, DeletingAFieldSettingMatchesTheNameInAnyCase) {
    TdxTreeList tree;
    // The outer call creates the root node A`, and the inner call hangs A`B` below it.
    CurMagNode = AddJournalNode(tree, AddJournalNode(tree, nullptr, "A`"), "A`B`");
    db().exec("INSERT INTO conforms VALUES ('A`', 'F1', 'a', NULL, NULL), ('A`', 'F2', 'b', NULL, NULL), "
              "('B`', 'F1', 'c', NULL, NULL)");
    dm->DeleteConforms("f1");
    // The tree is local to this test, so the global must not keep pointing into it after the test
    // ends.
    CurMagNode = nullptr;
    EXPECT_EQ(db().column("SELECT trim(fullpath) || trim(fieldname) FROM conforms ORDER BY 1"),
              (QStringList{"A`F2", "B`F1"}));
}

namespace {
// Every CONFORMS and NEXTNUMS row, NULL shown as such.
QStringList conformsRows(PgTestDatabase& db) {
    // Each row is joined with '|' and NULL is shown as the text "NULL". COLLATE "C" sorts by
    // bytes, so the expected lists do not depend on the database's collation: "A`S`|…" sorts
    // before "A`|…" because 'S' (0x53) is below '|' (0x7C).
    return db.column("SELECT r FROM (SELECT trim(fullpath) || '|' || trim(fieldname) || '|' || "
                     "coalesce(trim(rusname), 'NULL') || '|' || coalesce(trim(refname), 'NULL') || '|' || "
                     "coalesce(permissions, 'NULL') AS r FROM conforms) rows ORDER BY r COLLATE \"C\"");
}
QStringList nextnumsRows(PgTestDatabase& db) {
    // nextnum is concatenated as its decimal text, so a row reads like "A`|x|5".
    return db.column("SELECT r FROM (SELECT trim(fullpath) || '|' || trim(fieldname) || '|' || nextnum AS r "
                     "FROM nextnums) rows ORDER BY r COLLATE \"C\"");
}
}  // namespace

// StoreFieldSettings writes the caption and reference to CONFORMS, where an empty text becomes
// NULL, and keeps the row's permissions. A number above zero is stored in NEXTNUMS and 0 deletes
// its row. The field is matched without regard to case, and an existing row keeps the case of its
// stored name.
TEST_F(Structure, FieldSettingsGoToTheFieldsRowsAndNumberingOnlyAboveZero) {
    db().exec("INSERT INTO conforms VALUES ('A`', 'OBJECT', 'Объект', 'Equipment (Оборудование)', NULL), "
              "('A`', 'x', NULL, NULL, 'ALL=r')");
    // Every step holds the complete table contents expected after it, so each step builds on the
    // rows left by the step before.
    struct Step {
        const char* what;
        QString path, field;
        TFieldSettings settings;
        QStringList conforms, nextnums;
    };
    // The braced settings are caption, reference and number, in the order the first step's results
    // show.
    const QList<Step> steps = {
        {"the field's row is updated, its rights kept; a number gets its row", "A`", "x", {"Икс", "", 5},
         {"A`|OBJECT|Объект|Equipment (Оборудование)|NULL", "A`|x|Икс|NULL|ALL=r"}, {"A`|x|5"}},
        {"the name in another case is the same row; a number of 0 drops its row", "A`", "X", {"", "R1 (Книга)", 0},
         {"A`|OBJECT|Объект|Equipment (Оборудование)|NULL", "A`|x|NULL|R1 (Книга)|ALL=r"}, {}},
        {"the server's lower-case name finds an upper-case row", "A`", "object", {"Место", "", 0},
         {"A`|OBJECT|Место|NULL|NULL", "A`|x|NULL|R1 (Книга)|ALL=r"}, {}},
        {"a field without rows gets both", "B`", "y", {"Игрек", "", 1},
         {"A`|OBJECT|Место|NULL|NULL", "A`|x|NULL|R1 (Книга)|ALL=r", "B`|y|Игрек|NULL|NULL"}, {"B`|y|1"}},
        {"a new number replaces the old", "B`", "Y", {"Игрек", "", 7},
         {"A`|OBJECT|Место|NULL|NULL", "A`|x|NULL|R1 (Книга)|ALL=r", "B`|y|Игрек|NULL|NULL"}, {"B`|y|7"}},
    };
    // Message boxes are collected here instead of being shown; none may appear during the
    // successful steps.
    ScopedMessageBoxes boxes;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_NO_THROW(dm->StoreFieldSettings(s.path, s.field, s.settings));
        EXPECT_EQ(conformsRows(db()), s.conforms);
        EXPECT_EQ(nextnumsRows(db()), s.nextnums);
    }
    // CONFORMS as the dataset shows it has the new row.
    EXPECT_EQ(dm->ConformsTable->RecordCount(), 3);
    EXPECT_TRUE(boxes->shown.isEmpty());

    // A refused number leaves the caption written before it undone too.
    db().exec("ALTER TABLE nextnums ADD CONSTRAINT small CHECK (nextnum < 1000)");
    EXPECT_THROW(dm->StoreFieldSettings("B`", "y", {"Другое", "", 5000}), EAbort);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    // The shown text carries the server's message, which names the constraint.
    EXPECT_TRUE(boxes->shown[0].text.contains("small")) << qPrintable(boxes->shown[0].text);
    EXPECT_EQ(conformsRows(db()), steps.last().conforms);
    EXPECT_EQ(nextnumsRows(db()), steps.last().nextnums);
}

// FieldRights reads the permissions stored under exactly the given path, matching the field
// without regard to case, and returns "" both for a missing row and for NULL. StoreFieldRights
// updates or inserts the row, keeps its caption and stores an empty text as NULL.
TEST_F(Structure, FieldRightsAreReadAndStoredAsGiven) {
    db().exec("INSERT INTO conforms VALUES ('A`', 'x', 'Икс', NULL, 'ALL=r'), ('A`', 'y', 'Игрек', NULL, NULL)");
    ScopedMessageBoxes boxes;
    EXPECT_EQ(dm->FieldRights("A`S`", "x"), "");  // the root's row is not the sub-journal's
    EXPECT_EQ(dm->FieldRights("A`", "X"), "ALL=r");
    EXPECT_EQ(dm->FieldRights("A`", "y"), "");  // a row without rights

    struct Step {
        const char* what;
        QString path, field, rights;
        QStringList conforms;
    };
    const QList<Step> steps = {
        {"a journal without the row gets one", "A`S`", "x", "ALL=r\r\nU-1=r,w(NULL>1)\r\n",
         {"A`S`|x|NULL|NULL|ALL=r\r\nU-1=r,w(NULL>1)\r\n", "A`|x|Икс|NULL|ALL=r", "A`|y|Игрек|NULL|NULL"}},
        {"the row is updated, not doubled, its caption kept", "A`", "Y", "G0=r\r\n",
         {"A`S`|x|NULL|NULL|ALL=r\r\nU-1=r,w(NULL>1)\r\n", "A`|x|Икс|NULL|ALL=r", "A`|y|Игрек|NULL|G0=r\r\n"}},
        {"the whole journal's rights go to the ALL row", "A`", "ALL", "G0=r,w\r\n",
         {"A`S`|x|NULL|NULL|ALL=r\r\nU-1=r,w(NULL>1)\r\n", "A`|ALL|NULL|NULL|G0=r,w\r\n", "A`|x|Икс|NULL|ALL=r",
          "A`|y|Игрек|NULL|G0=r\r\n"}},
        {"an empty text is stored as NULL", "A`", "x", "",
         {"A`S`|x|NULL|NULL|ALL=r\r\nU-1=r,w(NULL>1)\r\n", "A`|ALL|NULL|NULL|G0=r,w\r\n", "A`|x|Икс|NULL|NULL",
          "A`|y|Игрек|NULL|G0=r\r\n"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_NO_THROW(dm->StoreFieldRights(s.path, s.field, s.rights));
        EXPECT_EQ(conformsRows(db()), s.conforms);
        EXPECT_EQ(dm->FieldRights(s.path, s.field), s.rights);
    }
    // Four rows: A`S`'s x, A`'s ALL, x and y. Each store keeps the dataset current.
    EXPECT_EQ(dm->ConformsTable->RecordCount(), 4);
    EXPECT_TRUE(boxes->shown.isEmpty());

    // The long rights text breaks this constraint. The store must throw EAbort, show one box and
    // leave CONFORMS as the last step left it.
    db().exec("ALTER TABLE conforms ADD CONSTRAINT short CHECK (length(permissions) < 30)");
    EXPECT_THROW(dm->StoreFieldRights("A`", "y", "G0=r,w,and,a,very,long,list,of,rights"), EAbort);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_EQ(conformsRows(db()), steps.last().conforms);
}

TEST_F(Structure, AFailedReferenceCreationCreatesNothing) {
    dm->AddReference("R1", "a");
    ScopedMessageBoxes boxes;
    // R1 is already a book. The second creation must fail with the fixed message and leave refs at
    // its single row.
    EXPECT_THROW(dm->AddReference("R1", "again"), EAbort);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Невозможно добавить справочник");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM refs"), "1");
}

TEST_F(Structure, EquipmentOperationsKeepTheDatasetInStep) {
    // LoadRefList provides the datasets, including "RefDSEQRef", that the equipment calls below
    // must keep in step.
    LoadRefList();
    dm->AddEquipment("Щит", "A_B`", "Щит`", " ");
    dm->AddEquipment("Ячейка", "A_B`C`", "Щит`Ячейка`", "k");
    dm->AddEquipment("Другой", "AxB`", "Другой`", "");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM equipment"), "3");
    // The path moves from A_B`C` to A_B`D`, and the empty last argument stores NULL in code.
    dm->UpdateEquipment("A_B`C`", "A_B`D`", "Щит`Д`", "Д", "");
    EXPECT_EQ(db().scalar("SELECT trim(fullpath) || coalesce(code, 'NULL') FROM equipment WHERE description = 'Д'"),
              "A_B`D`NULL");
    auto* ds = dynamic_cast<TDataSet*>(dm->FindComponent("RefDSEQRef"));
    ASSERT_TRUE(ds);
    // The equipment dataset already holds the new path, so the update refreshes it as well.
    EXPECT_TRUE(ds->Locate("FULLPATH", "A_B`D`"));
    // Only A_B` and its subtree A_B`D` go; the underscore is not a wildcard, so "AxB`" remains.
    dm->DeleteEquipment("A_B`");
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM equipment"), QStringList{"AxB`"});
}

TEST_F(Structure, StoredFormsOfAJournal) {
    db().exec("INSERT INTO userforms VALUES ('A`', 3, 1, 'r1', 'x'), ('A`', 3, 2, 'r1', 'y'), "
              "('A`', 1, 1, ' ', 'z'), ('B`', 3, 1, 'r2', 'w')");
    // Only kind 3 items of A` are listed, and r1 is stored in two chunks (seqid 1 and 2) but
    // appears once.
    EXPECT_EQ(dm->ListUserForms("A`", 3), QStringList{"r1"});
}

// GetFieldCaption reads the settings of the root of CurMagPath: for "A`B`" that is A`.
TEST_F(Structure, FieldCaptionsComeFromTheRootJournalsSettings) {
    db().exec("INSERT INTO conforms VALUES ('A`', 'STATE', 'Состояние', NULL, NULL), ('A`', 'NUM', NULL, NULL, NULL)");
    dm->ConformsTable->Refresh();
    CurMagPath = "A`B`";
    // FULLDESCRIPTION has no conforms row here and still gets the fixed caption "Журнал".
    EXPECT_EQ(GetFieldCaption("FULLDESCRIPTION"), "Журнал");
    EXPECT_EQ(GetFieldCaption("state"), "Состояние");  // the server's lower-case name
    EXPECT_EQ(GetFieldCaption("NUM"), "NUM");          // no caption: the name itself
    EXPECT_EQ(GetFieldCaption("OTHER"), "");           // no row at all
    // CurMagPath is global state and would leak into later tests.
    CurMagPath.clear();
}

// ListFieldSettings lists only the rows stored under exactly the given path. A path with no rows,
// like "A`S`x", gives an empty list.
TEST_F(Structure, ListedSettingsOfARootAndTheFieldsWithRightsOfAJournal) {
    db().exec("INSERT INTO conforms VALUES ('A`', 'F1', 'Поле', 'R1 (Книга)', NULL), ('A`', 'F2', NULL, NULL, 'r'), "
              "('A`S`', 'F1', NULL, NULL, 'F1=r'), ('A`S`', 'F3', NULL, NULL, '  '), ('A`S`', 'F4', NULL, NULL, NULL), "
              "('B`', 'F1', 'Другое', NULL, NULL)");
    // The number joins on the name as stored, case and all.
    db().exec("INSERT INTO nextnums VALUES ('A`', 'F1', 5), ('A`', 'f2', 7), ('B`', 'F1', 9)");
    QStringList settings;
    for (const TFieldSettings& s : dm->ListFieldSettings("A`"))
        settings << s.FieldName + '|' + s.Caption + '|' + s.Reference + '|' +
                        (s.NextNumber ? QString::number(*s.NextNumber) : QString("null"));
    settings.sort();
    EXPECT_EQ(settings, (QStringList{"F1|Поле|R1 (Книга)|5", "F2|||null"}));
    EXPECT_TRUE(dm->ListFieldSettings("A`S`x").isEmpty());
    // Rights are those stored under the journal's own path, blanks being none.
    EXPECT_EQ(dm->FieldsWithRights("A`S`"), QStringList{"F1"});
    // F3's blank and F4's NULL count as no rights, which leaves F1 for A`S`; for A` only F2 has
    // rights.
    EXPECT_EQ(dm->FieldsWithRights("A`"), QStringList{"F2"});
    EXPECT_TRUE(dm->FieldsWithRights("B`").isEmpty());
}

// The table name is matched without regard to case and must be equal as a whole: "R10" is not R1.
TEST_F(Structure, ABooksTableIsKnownInAnyCase) {
    dm->AddReference("R1", "Книга");
    EXPECT_TRUE(dm->IsReferenceTable("R1"));
    EXPECT_TRUE(dm->IsReferenceTable("r1"));
    EXPECT_FALSE(dm->IsReferenceTable("R10"));
    // Text with a quote and a second statement is only compared as a name, so the answer is false
    // and refs stays.
    EXPECT_FALSE(dm->IsReferenceTable("R1'; drop table refs; --"));
}

TEST_F(Structure, StoredItemsAreDeletedAndReportsRenamedWithEveryChunk) {
    db().exec("INSERT INTO userforms VALUES ('A`', 3, 1, 'r1', 'x'), ('A`', 3, 2, 'r1', 'y'), ('A`', 3, 1, 'r2', 'v'), "
              "('A`', 1, 1, ' ', 'z'), ('A`', 2, 1, ' ', 'l'), ('B`', 3, 1, 'r1', 'w')");
    auto items = [&] {
        // One line per chunk in the form path, kind, ':', trimmed name, seqid. The item named " "
        // trims to nothing, so it reads "A`1:1".
        QStringList rows = db().column("SELECT trim(fullpath) || rtype || ':' || trim(formname) || seqid FROM userforms");
        rows.sort();
        return rows;
    };
    // A name in use refuses the rename and changes nothing.
    EXPECT_FALSE(dm->RenameReport("A`", "r1", "r2"));
    // Both chunks of r1 become r3 (r31 and r32), and B`'s r1 keeps its name.
    EXPECT_TRUE(dm->RenameReport("A`", "r1", "r3"));
    EXPECT_EQ(items(), (QStringList{"A`1:1", "A`2:1", "A`3:r21", "A`3:r31", "A`3:r32", "B`3:r11"}));
    // A report of another journal's name is no conflict.
    EXPECT_TRUE(dm->RenameReport("A`", "r3", "r1"));
    // DeleteUserForm removes every chunk of the named item of that kind. Tracing from r3 renamed
    // back to r1: A`3:r11, A`3:r12 and then A`1:1 go, leaving the three listed rows.
    dm->DeleteUserForm("A`", 3, "r1");
    dm->DeleteUserForm("A`", 1, " ");
    EXPECT_EQ(items(), (QStringList{"A`2:1", "A`3:r21", "B`3:r11"}));
}

TEST_F(Structure, RightsOfAJournalAndItsSubtreeComeWithTheirPaths) {
    db().exec("INSERT INTO conforms VALUES ('A`', 'F1 ', NULL, NULL, 'ALL=r'), ('A`S`', 'F2', NULL, NULL, 'U1=w'), "
              "('A`S`T`', 'ALL', NULL, NULL, NULL), ('AB`', 'F1', NULL, NULL, 'x'), ('B`', 'F1', NULL, NULL, 'y')");
    QStringList rows;
    // Each result carries its own path. The stored field name "F1 " comes back trimmed, and NULL
    // rights come back as an empty text.
    for (const TFieldRights& r : dm->SubtreeRights("A`")) rows << r.FullPath + '|' + r.FieldName + '|' + r.Rights;
    rows.sort();
    // AB` only begins with the same letter: it is no journal below A`.
    EXPECT_EQ(rows, (QStringList{"A`S`T`|ALL|", "A`S`|F2|U1=w", "A`|F1|ALL=r"}));
    EXPECT_TRUE(dm->SubtreeRights("C`").isEmpty());
}

TEST_F(Structure, JournalsAreListedInTheOrderTheTreeIsBuiltIn) {
    db().exec("INSERT INTO mags (fullpath, fulldescription, description, exttable, sign) VALUES "
              "('B`', 'b`', 'b', NULL, NULL), ('A`S`', 'a`Ж`', 'Ж', 'T1', NULL), "
              "('A`', 'a`', 'a', 'T1', '\\x424d01'), ('C`', 'B`', 'B', NULL, NULL)");
    QStringList rows;
    for (const TMagRow& m : dm->ListMags())
        rows << m.FullPath + '|' + m.Description + '|' + m.ExtTable + '|' + QString::fromLatin1(m.Sign.toHex());
    // By the bytes of the full description: capitals first, a subtree after its root.
    EXPECT_EQ(rows, (QStringList{"C`|B||", "A`|a|T1|424d01", "A`S`|Ж|T1|", "B`|b||"}));
}

TEST_F(Structure, AJournalsBadgeIsReadAndWrittenByItsPath) {
    db().exec("INSERT INTO mags (fullpath, fulldescription, description, exttable, sign) VALUES "
              "('A`', 'Цех`', 'Цех', 'T1', '\\x0102'), ('A`B`', 'Цех`Смена`', 'Смена', 'T1', NULL), "
              "('AB`', 'Другой`', 'Другой', NULL, '\\x0909')");
    // MagBadge returns the stored bytes, an empty array when the row's sign is NULL, and no value
    // at all when no row has the path.
    EXPECT_EQ(dm->MagBadge("A`"), QByteArray::fromHex("0102"));
    EXPECT_EQ(dm->MagBadge("A`B`"), QByteArray());
    EXPECT_FALSE(dm->MagBadge("X`").has_value());
    dm->StoreMagBadge("A`", QByteArray::fromHex("424d0a0b"));
    dm->StoreMagBadge("A`B`", QByteArray::fromHex("ff"));
    // No row has X`, so nothing is inserted and the table keeps its three rows.
    dm->StoreMagBadge("X`", QByteArray::fromHex("ff"));
    // Only the badge of the named row changes.
    QStringList rows = db().column("SELECT trim(fullpath) || '|' || trim(description) || '|' || "
                                   "coalesce(trim(exttable), '') || '|' || coalesce(encode(sign, 'hex'), 'NULL') "
                                   "FROM mags");
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"AB`|Другой||0909", "A`B`|Смена|T1|ff", "A`|Цех|T1|424d0a0b"}));
}

TEST_F(Structure, AutomaticallyNumberedFieldsOfARootJournal) {
    db().exec("INSERT INTO nextnums VALUES ('A`', 'F1', 5), ('A`', 'F2', 0), ('A`', 'F3', -1), ('A`', 'f4', 1), "
              "('A`S`', 'F5', 2), ('B`', 'F6', 3)");
    // Only A`'s own rows with a number above zero count: 0 and -1 are left out, and the names keep
    // their stored case, like "f4".
    QStringList fields = dm->AutoNumberFields("A`");
    fields.sort();
    EXPECT_EQ(fields, (QStringList{"F1", "f4"}));
    EXPECT_TRUE(dm->AutoNumberFields("C`").isEmpty());
}

TEST_F(Structure, AStoredItemsNameIsKnownWhateverItsKindAndChunk) {
    db().exec("INSERT INTO userforms VALUES ('A`', 3, 2, 'r1', 'x'), ('A`', 1, 1, ' ', 'z'), ('B`', 3, 1, 'r2', 'w')");
    // A name counts whatever its kind and chunk: r1 exists only as chunk 2 of kind 3.
    EXPECT_TRUE(dm->UserFormExists("A`", "r1"));
    EXPECT_TRUE(dm->UserFormExists("A`", " "));
    EXPECT_FALSE(dm->UserFormExists("A`", "r2"));  // another journal's
    // The name is compared with its case, so "R1" does not find "r1".
    EXPECT_FALSE(dm->UserFormExists("A`", "R1"));
    EXPECT_FALSE(dm->UserFormExists("A`S`", "r1"));
}
