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

TEST_F(Structure, MaxIdIsMaximumPlusOneOrOne) {
    EXPECT_EQ(dm->MaxID("CORETABLE", "RECID"), 1);
    db().exec("INSERT INTO coretable (recid) VALUES (-5), (0)");
    EXPECT_EQ(dm->MaxID("CORETABLE", "RECID"), 1);
    db().exec("INSERT INTO coretable (recid) VALUES (41), (NULL)");
    EXPECT_EQ(dm->MaxID("CORETABLE", "RECID"), 42);
    EXPECT_THROW(dm->MaxID("CORETABLE; drop table mags", "RECID"), std::exception);
}

TEST_F(Structure, InsertMagsStoresEmptyAsNullAndBindsRootObject) {
    dm->InsertMags("Журнал", "J`", "Журнал`", 0);
    dm->InsertMags("", "J`S`", "Журнал``", 1);
    EXPECT_EQ(db().column("SELECT coalesce(trim(description), 'NULL') FROM mags ORDER BY fullpath"),
              (QStringList{"Журнал", "NULL"}));
    EXPECT_EQ(db().column("SELECT trim(fullpath) || '|' || trim(fieldname) || '|' || trim(rusname) || '|' || "
                          "trim(refname) || '|' || coalesce(permissions, 'NULL') FROM conforms"),
              QStringList{"J`|OBJECT|Объект|Equipment (Оборудование)|NULL"});
    dm->UpdateMags("J`", "Новое", "");
    EXPECT_EQ(db().scalar("SELECT trim(description) || coalesce(exttable, 'NULL') FROM mags WHERE fullpath = 'J`'"),
              "НовоеNULL");
    dm->UpdateMags("J`", "Новое", "T1");
    EXPECT_EQ(db().scalar("SELECT trim(exttable) FROM mags WHERE fullpath = 'J`'"), "T1");
}

TEST_F(Structure, ValuesWithQuotesAreStoredAsThemselves) {
    dm->InsertMags("O'Brien \\ 100% _x_", "Q`", "O'Brien`", 1);
    EXPECT_EQ(db().scalar("SELECT trim(description) FROM mags"), "O'Brien \\ 100% _x_");
}

TEST_F(Structure, CascadingDeleteMatchesThePathPrefixExactly) {
    for (const char* p : {"A_B`", "A_B`C`", "AxB`", "AxB`D`"}) {
        dm->InsertMags("n", p, "n`", 1);
        db().exec(QString("INSERT INTO coretable (recid, fullpath) VALUES ((SELECT count(*) + 1 FROM coretable), '%1')").arg(p));
    }
    db().exec("INSERT INTO history (idx, recid) SELECT recid, recid FROM coretable");
    db().exec("INSERT INTO conforms VALUES ('A_B`', 'F', 'f', NULL, NULL), ('A_B`C`', 'F', 'f', NULL, NULL)");
    dm->CascadingDelete("A_B`", "");
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM mags ORDER BY 1"), (QStringList{"AxB`", "AxB`D`"}));
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM coretable ORDER BY 1"), (QStringList{"AxB`", "AxB`D`"}));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM history"), "2");
    // Only the journal's own settings go.
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM conforms"), QStringList{"A_B`C`"});
}

TEST_F(Structure, CascadingDeleteDropsTheTableOnlyWhenNoOtherJournalUsesIt) {
    dm->CreateUT("T1");
    db().exec("INSERT INTO mags (fullpath, exttable) VALUES ('A`', 'T1'), ('B`', 'T1'), ('C`', 'T2')");
    dm->CascadingDelete("A`", "T1");
    EXPECT_TRUE(dm->TableExist("T1"));
    dm->CascadingDelete("B`", "T1");
    EXPECT_FALSE(dm->TableExist("T1"));
    dm->CascadingDelete("C`", "T2");  // a table that does not exist
    EXPECT_EQ(db().scalar("SELECT count(*) FROM mags"), "0");
}

TEST_F(Structure, ReferenceBooksAndTheirBindings) {
    dm->AddReference("R1", "Состояния");
    dm->AddReference("R10", "Другой");
    EXPECT_TRUE(dm->RefExist("R1"));
    EXPECT_NE(dm->FindComponent("RefDSR1"), nullptr);
    // The state field's setting as the fields page writes it: the name the server reports.
    db().exec("INSERT INTO conforms VALUES ('A`', 'state', 'Сост', 'R1 (Состояния)', NULL), "
              "('A`', 'X', 'x', 'R10 (Другой)', NULL), ('A`', 'OBJECT', 'o', 'Equipment (Оборудование)', NULL)");
    dm->UpdateConforms("R1", "Новые");
    EXPECT_EQ(db().column("SELECT trim(refname) FROM conforms ORDER BY upper(fieldname)"),
              (QStringList{"Equipment (Оборудование)", "R1 (Новые)", "R10 (Другой)"}));

    dm->ConformsTable->Refresh();
    QString caption = "unchanged";
    EXPECT_EQ(dm->GetStateLookup("A`B`C`", caption), dm->FindComponent("RefDSR1"));
    EXPECT_EQ(caption, "Сост");
    caption = "unchanged";
    EXPECT_EQ(dm->GetStateLookup("a`B`", caption), nullptr);
    EXPECT_EQ(caption, "unchanged");

    dm->DeleteReference("R1");
    EXPECT_FALSE(dm->RefExist("R1"));
    EXPECT_EQ(dm->FindComponent("RefDSR1"), nullptr);
    EXPECT_EQ(db().column("SELECT coalesce(trim(refname), 'NULL') FROM conforms ORDER BY upper(fieldname)"),
              (QStringList{"Equipment (Оборудование)", "NULL", "R10 (Другой)"}));
    EXPECT_EQ(db().column("SELECT trim(referencetable) FROM refs"), QStringList{"R10"});
}

TEST_F(Structure, DeletingAFieldSettingMatchesTheNameInAnyCase) {
    TdxTreeList tree;
    CurMagNode = AddJournalNode(tree, AddJournalNode(tree, nullptr, "A`"), "A`B`");
    db().exec("INSERT INTO conforms VALUES ('A`', 'F1', 'a', NULL, NULL), ('A`', 'F2', 'b', NULL, NULL), "
              "('B`', 'F1', 'c', NULL, NULL)");
    dm->DeleteConforms("f1");
    CurMagNode = nullptr;
    EXPECT_EQ(db().column("SELECT trim(fullpath) || trim(fieldname) FROM conforms ORDER BY 1"),
              (QStringList{"A`F2", "B`F1"}));
}

TEST_F(Structure, AFailedReferenceCreationCreatesNothing) {
    dm->AddReference("R1", "a");
    ScopedMessageBoxes boxes;
    EXPECT_THROW(dm->AddReference("R1", "again"), EAbort);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Невозможно добавить справочник");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM refs"), "1");
}

TEST_F(Structure, EquipmentOperationsKeepTheDatasetInStep) {
    LoadRefList();
    dm->AddEquipment("Щит", "A_B`", "Щит`", " ");
    dm->AddEquipment("Ячейка", "A_B`C`", "Щит`Ячейка`", "k");
    dm->AddEquipment("Другой", "AxB`", "Другой`", "");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM equipment"), "3");
    dm->UpdateEquipment("A_B`C`", "A_B`D`", "Щит`Д`", "Д", "");
    EXPECT_EQ(db().scalar("SELECT trim(fullpath) || coalesce(code, 'NULL') FROM equipment WHERE description = 'Д'"),
              "A_B`D`NULL");
    auto* ds = dynamic_cast<TDataSet*>(dm->FindComponent("RefDSEQRef"));
    ASSERT_TRUE(ds);
    EXPECT_TRUE(ds->Locate("FULLPATH", "A_B`D`"));
    dm->DeleteEquipment("A_B`");
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM equipment"), QStringList{"AxB`"});
}

TEST_F(Structure, StoredFormsOfAJournal) {
    db().exec("INSERT INTO userforms VALUES ('A`', 3, 1, 'r1', 'x'), ('A`', 3, 2, 'r1', 'y'), "
              "('A`', 1, 1, ' ', 'z'), ('B`', 3, 1, 'r2', 'w')");
    dm->OpenUFormQuery("A`", 3);
    EXPECT_EQ(dm->Query->RecordCount(), 1);
    EXPECT_EQ(dm->Query->FieldByName("FORMNAME")->AsString(), "r1");
}

TEST_F(Structure, FieldCaptionsComeFromTheRootJournalsSettings) {
    db().exec("INSERT INTO conforms VALUES ('A`', 'STATE', 'Состояние', NULL, NULL), ('A`', 'NUM', NULL, NULL, NULL)");
    dm->ConformsTable->Refresh();
    CurMagPath = "A`B`";
    EXPECT_EQ(GetFieldCaption("FULLDESCRIPTION"), "Журнал");
    EXPECT_EQ(GetFieldCaption("state"), "Состояние");  // the server's lower-case name
    EXPECT_EQ(GetFieldCaption("NUM"), "NUM");          // no caption: the name itself
    EXPECT_EQ(GetFieldCaption("OTHER"), "");           // no row at all
    CurMagPath.clear();
}
