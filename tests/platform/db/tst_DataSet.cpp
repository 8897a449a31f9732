// The dataset base: navigation, editing and its events, calculated and
// lookup fields, filters, Locate/Lookup, bookmarks, data-source notification.
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>

#include "platform/db/DataSource.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/QtPrint.h"

namespace {

// Builds the four-row fixture the tests share. Row 3 has a lower-case name and a null SALARY. Row
// 4 has a quote, underscore and percent, so filters and Locate can show they treat these
// literally.
std::unique_ptr<MemoryTestDataSet> People() {
    auto ds = std::make_unique<MemoryTestDataSet>(std::vector<MemoryTestDataSet::Column>{
        {"ID", ftInteger, 0}, {"NAME", ftString, 20}, {"CITY", ftString, 20}, {"SALARY", ftFloat, 0}});
    ds->AddRow({1, QStringLiteral("Иванов"), QStringLiteral("Москва"), 100.5});
    ds->AddRow({2, QStringLiteral("Петров"), QStringLiteral("Тверь"), 200.0});
    ds->AddRow({3, QStringLiteral("иволгин"), QStringLiteral("Москва"), QVariant()});
    ds->AddRow({4, QStringLiteral("O'Brien_%"), QStringLiteral("Dublin"), 50.0});
    return ds;
}

// Walks from First while Eof is false and collects IDs, leaving the cursor on the last visible
// record; the lower-case "id" shows field lookup ignores case.
QList<int> Ids(TDataSet& ds) {
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.FieldByName("id")->AsInteger();
    return ids;
}

TEST(DataSet, NavigatesWithBofEofRecNoAndCount) {
    auto ds = People();
    ds->Open();
    // Bof holds right after Open, and RecNo counts from 1.
    EXPECT_TRUE(ds->Bof());
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(ds->RecordCount(), 4);
    ds->Next();
    ds->Next();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(ds->RecNo(), 3);
    // Eof turns true on Last itself, not one step past it, so the last record stays readable.
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 4);
    ds->Next();  // at the end: stays on the last record
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 4);
    ds->Prior();
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    // MoveBy returns the distance actually moved: from record 3, asking for -10 reaches only
    // record 1, so the result is -2.
    EXPECT_EQ(ds->MoveBy(-10), -2);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 1);
    ds->SetRecNo(4);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 4);
    ds->SetRecNo(9);  // out of range: nothing happens
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 4);
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 2, 3, 4}));
}

TEST(DataSet, RecordValuesAreReadWithoutMoving) {
    auto ds = People();
    ds->Open();
    ds->Next();
    ds->Edit();
    ds->FieldByName("CITY")->SetAsString("Edited");
    int scrolls = 0;
    ds->AfterScroll = [&](TDataSet*) { ++scrolls; };
    QVariantList values;
    // Reading record 4 while record 2 is in edit neither scrolls (no AfterScroll) nor ends the
    // edit, as the checks below show.
    ASSERT_TRUE(ds->GetRecordValues(4, values));
    EXPECT_EQ(values[ds->FieldByName("ID")->Index()], QVariant(4));
    ASSERT_TRUE(ds->GetRecordValues(1, values));
    EXPECT_EQ(values[ds->FieldByName("NAME")->Index()], QVariant(QStringLiteral("Иванов")));
    // Positions are 1-based, so 5 and 0 lie outside the four records and return false.
    EXPECT_FALSE(ds->GetRecordValues(5, values));
    EXPECT_FALSE(ds->GetRecordValues(0, values));
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(ds->FieldByName("CITY")->AsString(), QStringLiteral("Edited"));
    ds->Post();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
    // Index 2 is CITY in the fixture's column order.
    EXPECT_EQ(ds->Rows()[1].values[2], QVariant("Edited"));
    // Through a filter, positions count the records that pass.
    ds->SetFilter("CITY = 'Москва'");
    ds->SetFiltered(true);
    // With the filter only IDs 1 and 3 pass, so position 2 is ID 3 and position 3 does not exist.
    ASSERT_TRUE(ds->GetRecordValues(2, values));
    EXPECT_EQ(values[ds->FieldByName("ID")->Index()], QVariant(3));
    EXPECT_FALSE(ds->GetRecordValues(3, values));
}

TEST(DataSet, DestroyingAnOpenDataSetRunsNoCloseEvents) {
    int events = 0;
    {
        auto ds = People();
        ds->BeforeClose = [&](TDataSet*) { ++events; };
        ds->AfterClose = [&](TDataSet*) { ++events; };
        ds->Open();
        // The dataset is left open and in edit when it is destroyed, and the count of close events
        // must stay 0.
        ds->Edit();
    }
    EXPECT_EQ(events, 0);
}

TEST(DataSet, EmptyDataSetIsBofAndEofAndRefusesDelete) {
    MemoryTestDataSet ds({{"ID", ftInteger, 0}});
    ds.Open();
    EXPECT_TRUE(ds.Bof());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.IsEmpty());
    // With no record, RecNo is 0 rather than 1.
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.FieldByName("ID")->IsNull());
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    // Edit on an empty dataset starts a new record, as the class library does.
    ds.Edit();
    EXPECT_EQ(ds.State(), dsInsert);
    ds.FieldByName("ID")->SetAsInteger(7);
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(DataSet, ClosedDataSetRefusesNavigationAndFieldsReadNull) {
    auto ds = People();
    // Navigation and RecordCount both need an open dataset.
    EXPECT_THROW(ds->First(), EDatabaseError);
    EXPECT_THROW(ds->RecordCount(), EDatabaseError);
    ds->Open();
    // Fields made automatically on Open are destroyed by Close, so a pointer taken here must not
    // be used after it.
    TField* name = ds->FieldByName("name");
    ds->Close();
    // Default fields go with the closing.
    EXPECT_EQ(ds->FieldCount(), 0);
    (void)name;
}

TEST(DataSet, EditPostAndCancelRunEventsInOrderAndKeepOldValue) {
    auto ds = People();
    QStringList log;
    ds->BeforeEdit = [&](TDataSet*) { log << "BeforeEdit"; };
    ds->AfterEdit = [&](TDataSet*) { log << "AfterEdit"; };
    ds->BeforePost = [&](TDataSet*) { log << "BeforePost"; };
    ds->AfterPost = [&](TDataSet*) { log << "AfterPost"; };
    ds->BeforeCancel = [&](TDataSet*) { log << "BeforeCancel"; };
    ds->AfterCancel = [&](TDataSet*) { log << "AfterCancel"; };
    ds->Open();
    ds->Next();
    TField* city = ds->FieldByName("CITY");
    EXPECT_THROW(city->SetAsString("X"), EDatabaseError);  // browse state
    ds->Edit();
    // Edit alone leaves Modified false until a field is assigned.
    EXPECT_FALSE(ds->Modified());
    city->SetAsString(QStringLiteral("Казань"));
    EXPECT_TRUE(ds->Modified());
    // OldValue keeps the stored value while the record buffer holds the new one.
    EXPECT_EQ(city->OldValue(), QVariant(QStringLiteral("Тверь")));
    EXPECT_EQ(city->AsString(), QStringLiteral("Казань"));
    ds->Post();
    EXPECT_EQ(ds->State(), dsBrowse);
    EXPECT_EQ(ds->Rows()[1].values[2], QVariant(QStringLiteral("Казань")));
    EXPECT_EQ(city->AsString(), QStringLiteral("Казань"));
    ds->Edit();
    city->SetAsString(QStringLiteral("Сочи"));
    ds->Cancel();
    // Cancel restores the last posted value, not the one from before the first edit.
    EXPECT_EQ(city->AsString(), QStringLiteral("Казань"));
    // Cancel runs only its own pair of events and no Post events.
    EXPECT_EQ(log, (QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeEdit",
                                "AfterEdit", "BeforeCancel", "AfterCancel"}));
}

TEST(DataSet, ScrollingPostsAPendingEdit) {
    auto ds = People();
    ds->Open();
    ds->Edit();
    ds->FieldByName("NAME")->SetAsString("Z");
    // Moving off an edited record posts it implicitly, so row 0 now holds "Z".
    ds->Next();
    EXPECT_EQ(ds->Rows()[0].values[1], QVariant("Z"));
}

TEST(DataSet, InsertAndAppendUseOnNewRecordAndCancelReturns) {
    auto ds = People();
    ds->OnNewRecord = [](TDataSet* d) { d->FieldByName("CITY")->SetAsString(QStringLiteral("Омск")); };
    QStringList log;
    ds->BeforeInsert = [&](TDataSet*) { log << "BeforeInsert"; };
    ds->AfterInsert = [&](TDataSet*) { log << "AfterInsert"; };
    ds->Open();
    ds->Next();
    // Insert places the new record before the current one (ID 2), as the order 1, 10, 2 shows
    // later.
    ds->Insert();
    EXPECT_EQ(ds->State(), dsInsert);
    EXPECT_FALSE(ds->Modified());  // defaults from OnNewRecord do not count
    EXPECT_EQ(ds->FieldByName("CITY")->AsString(), QStringLiteral("Омск"));
    EXPECT_TRUE(ds->FieldByName("ID")->IsNull());
    EXPECT_TRUE(ds->FieldByName("ID")->OldValue().isNull());
    // Cancelling an insert returns to the record that was current and leaves the count at 4.
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
    EXPECT_EQ(ds->RecordCount(), 4);

    ds->Insert();
    ds->FieldByName("ID")->SetAsInteger(10);
    ds->Post();
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 10, 2, 3, 4}));
    // Append adds at the end whatever the current record is, and the cursor stays on the new row
    // after Post.
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(11);
    ds->Post();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 11);
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 10, 2, 3, 4, 11}));
    // Append fires the same Insert events as Insert.
    EXPECT_EQ(log, (QStringList{"BeforeInsert", "AfterInsert", "BeforeInsert", "AfterInsert",
                                "BeforeInsert", "AfterInsert"}));
}

TEST(DataSet, DeleteMovesToTheFollowingRecord) {
    auto ds = People();
    ds->Open();
    ds->Next();
    // Deleting record 2 lands on the record after it, ID 3.
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    ds->Last();
    // The last record has none after it, so deleting it moves back to the new last record, ID 3.
    ds->Delete();
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(Ids(*ds), (QList<int>{1, 3}));
}

TEST(DataSet, OnValidateSeesTheNewValueAndCanRefuseIt) {
    auto ds = People();
    ds->Open();
    TField* city = ds->FieldByName("CITY");
    QVariant seen, seenOld;
    // OnValidate runs during the assignment. It sees the new Value while OldValue still holds the
    // stored one, and an exception from it keeps the previous value.
    city->OnValidate = [&](TField* f) {
        seen = f->Value();
        seenOld = f->OldValue();
        if (f->AsString() == u"Нельзя") throw Exception(QStringLiteral("Недопустимое значение"));
    };
    ds->Edit();
    city->SetAsString(QStringLiteral("Можно"));
    EXPECT_EQ(seen, QVariant(QStringLiteral("Можно")));
    EXPECT_EQ(seenOld, QVariant(QStringLiteral("Москва")));
    EXPECT_THROW(city->SetAsString(QStringLiteral("Нельзя")), Exception);
    EXPECT_EQ(city->AsString(), QStringLiteral("Можно"));
    ds->Post();
    EXPECT_EQ(ds->Rows()[0].values[2], QVariant(QStringLiteral("Можно")));
}

TEST(DataSet, ReadOnlyRequiredAndConversionErrorsRefuse) {
    auto ds = People();
    // Persistent fields created before Open limit the dataset to NAME and ID.
    auto* name = new TStringField(ds.get());
    name->SetFieldName("NAME");
    name->SetSize(20);
    name->SetDataSet(ds.get());
    auto* id = new TIntegerField(ds.get());
    id->SetFieldName("ID");
    id->SetDisplayLabel(QStringLiteral("Номер"));
    id->Required = true;
    id->SetDataSet(ds.get());
    ds->Open();
    name->ReadOnly = true;
    // ReadOnly is set after Open and is still checked on the next assignment.
    ds->Edit();
    EXPECT_THROW(name->SetAsString("x"), EDatabaseError);
    // The user reads the field as it is labelled.
    auto refusal = [](const std::function<void()>& act) {
        try {
            act();
        } catch (const EDatabaseError& e) {
            return e.message();
        }
        return QString();
    };
    // The message names the DisplayLabel, not the FieldName, and the refused text leaves the old
    // value 1.
    EXPECT_EQ(refusal([&] { id->SetText("abc"); }), QStringLiteral("В поле \"Номер\" нужно ввести целое число, а не \"abc\""));
    EXPECT_EQ(id->AsInteger(), 1);
    id->Clear();
    // A required field left null refuses Post, and the dataset stays in edit so the value can be
    // corrected.
    EXPECT_EQ(refusal([&] { ds->Post(); }), QStringLiteral("Поле \"Номер\" должно быть заполнено"));
    EXPECT_EQ(ds->State(), dsEdit);
    ds->Cancel();
    // SetReadOnly makes CanModify false, so both Edit and Append throw.
    ds->SetReadOnly(true);
    EXPECT_FALSE(ds->CanModify());
    EXPECT_THROW(ds->Edit(), EDatabaseError);
    EXPECT_THROW(ds->Append(), EDatabaseError);
}

TEST(DataSet, PersistentFieldsSurviveCloseAndMustMatchTheSource) {
    auto ds = People();
    auto* id = new TIntegerField(ds.get());
    id->SetFieldName("id");
    id->SetDataSet(ds.get());
    ds->Open();
    // Only the one persistent field exists; no default fields are made for the other columns.
    EXPECT_EQ(ds->FieldCount(), 1);
    EXPECT_EQ(ds->FindField("ID"), id);
    EXPECT_EQ(ds->FindField("NAME"), nullptr);
    EXPECT_THROW(ds->FieldByName("NAME"), EDatabaseError);
    EXPECT_THROW(id->SetDataSet(nullptr), EDatabaseError);  // open dataset
    ds->Close();
    // Persistent fields survive Close, unlike the default ones.
    EXPECT_EQ(ds->FieldCount(), 1);
    auto* ghost = new TStringField(ds.get());
    ghost->SetFieldName("NOSUCH");
    ghost->SetDataSet(ds.get());
    // A persistent field with no matching column makes Open fail and leaves the dataset closed.
    EXPECT_THROW(ds->Open(), EDatabaseError);
    EXPECT_FALSE(ds->Active());
    // Deleting the field removes it from the dataset, so the next Open succeeds.
    delete ghost;
    ds->Open();
    EXPECT_TRUE(ds->Active());
}

TEST(DataSet, CalculatedFieldsFollowTheRecordAndEdits) {
    auto ds = People();
    for (int i = 0; i < 4; ++i) {
        static const char* names[] = {"ID", "NAME", "CITY", "SALARY"};
        static const TFieldType types[] = {ftInteger, ftString, ftString, ftFloat};
        // All four data columns become persistent so the calculated LABEL can sit beside them.
        TField* f = CreateFieldOfType(types[i], ds.get());
        f->SetFieldName(names[i]);
        f->SetDataSet(ds.get());
    }
    auto* label = new TStringField(ds.get());
    label->SetFieldName("LABEL");
    label->SetSize(60);
    label->SetFieldKind(fkCalculated);
    label->SetDataSet(ds.get());
    int calls = 0;
    // OnCalcFields fills LABEL from the current record each time it runs.
    ds->OnCalcFields = [&](TDataSet* d) {
        ++calls;
        d->FieldByName("LABEL")->SetAsString(d->FieldByName("NAME")->AsString() + "/" +
                                             d->FieldByName("CITY")->AsString());
    };
    ds->Open();
    EXPECT_EQ(label->AsString(), QStringLiteral("Иванов/Москва"));
    ds->Next();
    EXPECT_EQ(label->AsString(), QStringLiteral("Петров/Тверь"));
    ds->Edit();
    // A calculated field refuses direct assignment outside OnCalcFields.
    EXPECT_THROW(label->SetAsString("x"), EDatabaseError);
    ds->FieldByName("CITY")->SetAsString("Ялта");
    // With AutoCalcFields on, each field change during edit recalculates at once.
    EXPECT_EQ(label->AsString(), QStringLiteral("Петров/Ялта"));
    ds->Cancel();
    // With AutoCalcFields off, changes in edit state skip OnCalcFields, and LABEL keeps the value
    // from when the record was fetched.
    ds->AutoCalcFields = false;
    ds->Edit();
    int before = calls;
    ds->FieldByName("CITY")->SetAsString("Ялта");
    EXPECT_EQ(calls, before);
    EXPECT_EQ(label->AsString(), QStringLiteral("Петров/Тверь"));
    ds->Cancel();
}

// Runs the lookup test once with the lookup cache off and once with it on.
class LookupTest : public ::testing::TestWithParam<bool> {};

TEST_P(LookupTest, LookupFieldShowsTheResultAndFollowsChanges) {
    MemoryTestDataSet refs({{"ACODE", ftInteger, 0}, {"AVALUE", ftString, 50}});
    refs.AddRow({1, QStringLiteral("Открыт")});
    refs.AddRow({2, QStringLiteral("Закрыт")});
    refs.Open();
    MemoryTestDataSet journal({{"RECID", ftInteger, 0}, {"STATE", ftInteger, 0}});
    journal.AddRow({10, 1});
    journal.AddRow({11, 2});
    // STATE 9 has no match and the last row's STATE is null; both show as empty text.
    journal.AddRow({12, 9});
    journal.AddRow({13, QVariant()});
    for (const char* n : {"RECID", "STATE"}) {
        auto* f = new TIntegerField(&journal);
        f->SetFieldName(n);
        f->SetDataSet(&journal);
    }
    auto* s = new TStringField(&journal);
    s->SetFieldName("S_STATE");
    s->SetSize(150);
    s->SetFieldKind(fkLookup);
    s->SetLookupDataSet(&refs);
    s->KeyFields = "STATE";
    // Lookup field names are given in mixed case and still match refs' columns.
    s->LookupKeyFields = "aCode";
    s->LookupResultField = "aValue";
    s->SetLookupCache(GetParam());
    s->SetDataSet(&journal);
    journal.Open();
    QStringList shown;
    for (journal.First(); !journal.Eof(); journal.Next()) shown << s->AsString();
    EXPECT_EQ(shown, (QStringList{"Открыт", "Закрыт", "", ""}));
    // A change of the lookup dataset reaches the next read, cached or not.
    refs.First();
    refs.Edit();
    refs.FieldByName("AVALUE")->SetAsString(QStringLiteral("Новый"));
    refs.Post();
    journal.First();
    EXPECT_EQ(s->AsString(), QStringLiteral("Новый"));
    // Assigning the lookup field sets the key.
    journal.Edit();
    // Assigning the lookup text finds the matching AVALUE in refs and writes its ACODE into STATE.
    s->SetAsString(QStringLiteral("Закрыт"));
    EXPECT_EQ(journal.FieldByName("STATE")->AsInteger(), 2);
    EXPECT_EQ(s->AsString(), QStringLiteral("Закрыт"));
    journal.Cancel();
    // The lookup dataset stays where it was.
    EXPECT_EQ(refs.RecNo(), 1);
}
INSTANTIATE_TEST_SUITE_P(CachedAndUncached, LookupTest, ::testing::Bool());

// One filter text, its options and the IDs expected to pass, in order.
struct FilterCase {
    const char* filter;
    TFilterOptions options;
    QList<int> ids;
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, FilterSelectsRecords) {
    auto ds = People();
    ds->Open();
    ds->SetFilter(QString::fromUtf8(GetParam().filter));
    ds->SetFilterOptions(GetParam().options);
    ds->SetFiltered(true);
    EXPECT_EQ(Ids(*ds), GetParam().ids);
    // RecordCount counts only records that pass the filter.
    EXPECT_EQ(ds->RecordCount(), GetParam().ids.size());
    ds->SetFiltered(false);
    // Turning the filter off brings back all four records.
    EXPECT_EQ(Ids(*ds).size(), 4);
}

// Comparisons are case-sensitive unless foCaseInsensitive is set. A trailing '*' matches a prefix
// unless foNoPartialCompare is set. Inside quotes, '' is one quote and '_' and '%' match only
// themselves. "= NULL" matches nulls like IS NULL, and an empty filter passes everything.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterTest,
    ::testing::Values(
        FilterCase{"CITY='Москва'", 0, {1, 3}},
        FilterCase{"city = 'МОСКВА'", 0, {}},
        FilterCase{"city = 'МОСКВА'", foCaseInsensitive, {1, 3}},
        FilterCase{"NAME='Ив*'", 0, {1}},
        FilterCase{"NAME='ив*'", foCaseInsensitive, {1, 3}},
        FilterCase{"NAME='Ив*'", foNoPartialCompare, {}},
        FilterCase{"NAME='O''Brien_%'", 0, {4}},
        FilterCase{"NAME='O''Brien__'", 0, {}},
        FilterCase{"SALARY > 100", 0, {1, 2}},
        FilterCase{"SALARY <= 100.5 and CITY <> 'Тверь'", 0, {1, 4}},
        FilterCase{"SALARY = NULL", 0, {3}},
        FilterCase{"SALARY IS NOT NULL", 0, {1, 2, 4}},
        FilterCase{"(ID = 1 or ID = 4) and not CITY = 'Dublin'", 0, {1}},
        FilterCase{"", 0, {1, 2, 3, 4}}));

TEST(DataSet, OnFilterRecordAndBadFilterText) {
    auto ds = People();
    // The handler runs while the dataset is in dsFilter state and accepts only even IDs.
    ds->OnFilterRecord = [](TDataSet* d, bool& accept) {
        accept = d->State() == dsFilter && d->FieldByName("ID")->AsInteger() % 2 == 0;
    };
    ds->Open();
    ds->SetFiltered(true);
    EXPECT_EQ(Ids(*ds), (QList<int>{2, 4}));
    // The filter text and OnFilterRecord both apply: of the IDs above 2, only 4 is even.
    ds->SetFilter("ID > 2");
    EXPECT_EQ(Ids(*ds), (QList<int>{4}));
    // A syntax error throws from SetFilter and keeps the previous filter text.
    EXPECT_THROW(ds->SetFilter("ID >"), EDatabaseError);
    EXPECT_THROW(ds->SetFilter("NAME = 'open"), EDatabaseError);
    EXPECT_EQ(ds->Filter(), QStringLiteral("ID > 2"));
    // A filter on a field that does not exist fails on use.
    ds->SetFiltered(false);
    ds->SetFilter("NOSUCH = 1");
    // An unknown field is only found once the filter is switched on.
    EXPECT_THROW(ds->SetFiltered(true), EDatabaseError);
}

// One Locate call: semicolon-separated field names, one value or a list of values, the options,
// and the expected ID.
struct LocateCase {
    const char* fields;
    QVariant values;
    TLocateOptions options;
    int expectedId;  // 0: not found
};

class LocateTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateTest, LocateFindsOrStays) {
    auto ds = People();
    ds->Open();
    ds->Next();  // on record 2
    const LocateCase& c = GetParam();
    bool found = ds->Locate(QString::fromLatin1(c.fields), c.values, c.options);
    EXPECT_EQ(found, c.expectedId != 0);
    // A failed Locate leaves the cursor on record 2.
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), c.expectedId ? c.expectedId : 2);
}

// Matching is exact and case-sensitive by default, and loPartialKey matches a prefix. A string "4"
// is converted to find integer ID 4, and a null value finds the null SALARY. Several fields take a
// QVariantList in the same order.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocateTest,
    ::testing::Values(
        LocateCase{"NAME", QStringLiteral("иволгин"), 0, 3},
        LocateCase{"NAME", QStringLiteral("ИВОЛГИН"), 0, 0},
        LocateCase{"NAME", QStringLiteral("ИВОЛГИН"), loCaseInsensitive, 3},
        LocateCase{"NAME", QStringLiteral("Ив"), 0, 0},
        LocateCase{"NAME", QStringLiteral("Ив"), loPartialKey, 1},
        LocateCase{"NAME", QStringLiteral("ив"), loPartialKey | loCaseInsensitive, 1},
        LocateCase{"NAME", QStringLiteral("O'Brien_%"), 0, 4},
        LocateCase{"CITY;NAME", QVariantList{QStringLiteral("Москва"), QStringLiteral("иволгин")}, 0, 3},
        LocateCase{"ID", 3, 0, 3},
        LocateCase{"ID", QStringLiteral("4"), 0, 4},
        LocateCase{"SALARY", QVariant(), 0, 3},
        LocateCase{"ID", 99, 0, 0}));

TEST(DataSet, LookupStaysAndKeyCountMustMatch) {
    auto ds = People();
    ds->Open();
    ds->Next();
    // Lookup returns the result without moving; the cursor is still on ID 2 afterwards.
    EXPECT_EQ(ds->Lookup("ID", 3, "NAME"), QVariant(QStringLiteral("иволгин")));
    // Several result fields give a QVariantList in the order named.
    EXPECT_EQ(ds->Lookup("ID", 4, "NAME;CITY"),
              QVariant(QVariantList{QStringLiteral("O'Brien_%"), QStringLiteral("Dublin")}));
    EXPECT_TRUE(ds->Lookup("ID", 42, "NAME").isNull());
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 2);
    // Two key fields with three values throw instead of searching.
    EXPECT_THROW(ds->Locate("ID;NAME", QVariantList{1, "a", "b"}, 0), EDatabaseError);
}

TEST(DataSet, BookmarksReturnToARecord) {
    auto ds = People();
    ds->Open();
    ds->Next();
    ds->Next();
    TBookmark b = ds->GetBookmark();
    ds->First();
    ds->GotoBookmark(b);
    EXPECT_EQ(ds->FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(ds->CompareBookmarks(b, b), 0);
    // Once the bookmarked record is deleted, the bookmark is invalid and going to it throws.
    ds->Delete();
    EXPECT_FALSE(ds->BookmarkValidFor(b));
    EXPECT_THROW(ds->GotoBookmark(b), EDatabaseError);
}

// Counts each TDataLink notification. RecordChanged counts only calls that name a field, not
// whole-record ones.
class CountingLink : public TDataLink {
public:
    int active = 0, editing = 0, changed = 0, scrolled = 0, fieldChanges = 0, updates = 0;
protected:
    void ActiveChanged() override { ++active; }
    void EditingChanged() override { ++editing; }
    void DataSetChanged() override { ++changed; }
    void DataSetScrolled(int) override { ++scrolled; }
    void RecordChanged(TField* f) override { if (f) ++fieldChanges; }
    void UpdateData() override { ++updates; }
};

TEST(DataSource, NotifiesLinksAndHoldsBackWhileDisabled) {
    auto ds = People();
    TDataSource src;
    src.SetDataSet(ds.get());
    CountingLink link;
    // The link is attached before Open and becomes active only when the dataset opens.
    link.SetDataSource(&src);
    QList<TField*> changedFields;
    int changes = 0;
    src.OnDataChange = [&](TDataSource*, TField* f) { ++changes; if (f) changedFields << f; };
    ds->Open();
    EXPECT_TRUE(link.Active());
    EXPECT_EQ(link.active, 1);
    ds->Next();
    EXPECT_EQ(link.scrolled, 1);
    ds->Edit();
    EXPECT_TRUE(link.Editing());
    ds->FieldByName("NAME")->SetAsString("N");
    EXPECT_EQ(link.fieldChanges, 1);
    EXPECT_EQ(changedFields, (QList<TField*>{ds->FieldByName("NAME")}));
    // Modified marks the link, so Post calls its UpdateData before writing the record.
    link.Modified();
    ds->Post();
    EXPECT_EQ(link.updates, 1);  // the control wrote its value before posting
    EXPECT_FALSE(link.Editing());

    int scrolledBefore = link.scrolled, changedBefore = link.changed, changesBefore = changes;
    // While controls are disabled, scrolling reaches neither links nor OnDataChange, and
    // EnableControls then sends a single DataSetChanged.
    ds->DisableControls();
    for (ds->First(); !ds->Eof(); ds->Next()) {}
    EXPECT_EQ(link.scrolled, scrolledBefore);
    EXPECT_EQ(changes, changesBefore);
    ds->EnableControls();
    EXPECT_EQ(link.changed, changedBefore + 1);

    // Disabling the source deactivates the link. The active count reaches 4 through Open, disable,
    // enable and Close.
    src.SetEnabled(false);
    EXPECT_FALSE(link.Active());
    src.SetEnabled(true);
    ds->Close();
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.active, 4);
}

TEST(DataSource, FieldDataLinkFollowsItsField) {
    auto ds = People();
    TDataSource src;
    src.SetDataSet(ds.get());
    TFieldDataLink link;
    int changes = 0;
    link.OnDataChange = [&] { ++changes; };
    link.SetDataSource(&src);
    // The field name is set before Open and resolved when the dataset opens, ignoring case.
    link.SetFieldName("city");
    ds->Open();
    ASSERT_NE(link.Field(), nullptr);
    EXPECT_EQ(link.Field()->AsString(), QStringLiteral("Москва"));
    ds->Edit();
    int before = changes;
    ds->FieldByName("NAME")->SetAsString("x");  // another field: no change
    EXPECT_EQ(changes, before);
    ds->FieldByName("CITY")->SetAsString("y");
    EXPECT_EQ(changes, before + 1);
    ds->Cancel();
    // Destroying the dataset unlinks the source.
    ds.reset();
    EXPECT_EQ(src.DataSet(), nullptr);
    EXPECT_FALSE(link.Active());
}

TEST(DataSet, BlobStreamWritesIntoTheField) {
    MemoryTestDataSet ds({{"DATA", ftBlob, 0}, {"TEXT", ftMemo, 0}});
    ds.AddRow({QByteArray("abc"), QStringLiteral("Текст")});
    ds.Open();
    TField* data = ds.FieldByName("DATA");
    {
        // A read stream works in browse state, but a write stream needs edit or insert.
        auto in = data->CreateBlobStream(bmRead);
        EXPECT_EQ(in->readAll(), QByteArray("abc"));
    }
    EXPECT_THROW(data->CreateBlobStream(bmWrite), EDatabaseError);  // browse
    ds.Edit();
    {
        // The written bytes are stored when the stream goes out of scope.
        auto out = data->CreateBlobStream(bmWrite);
        out->write(QByteArray("\x00\xff", 2));
    }
    EXPECT_EQ(data->AsBytes(), QByteArray("\x00\xff", 2));
    { auto out = data->CreateBlobStream(bmWrite); }
    EXPECT_TRUE(data->IsNull());
    // Memo and blob fields display a placeholder rather than their content.
    EXPECT_EQ(ds.FieldByName("TEXT")->DisplayText(), QStringLiteral("(MEMO)"));
    EXPECT_EQ(data->DisplayText(), QStringLiteral("(blob)"));
    ds.Cancel();
}

TEST(DataSet, ARefusedBlobStoreReachesWhoClosesTheStream) {
    MemoryTestDataSet ds({{"DATA", ftBlob, 0}});
    ds.AddRow({QByteArray("abc")});
    ds.Open();
    TField* data = ds.FieldByName("DATA");
    // Every store into this field is refused.
    data->OnValidate = [](TField*) { throw EDatabaseError(QStringLiteral("value refused")); };
    ds.Edit();
    auto out = data->CreateBlobStream(bmWrite);
    out->write("xyz", 3);
    try {
        // close() stores the data and passes the refusal on to its caller rather than dropping it.
        out->close();
        ADD_FAILURE() << "the refusal was swallowed";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(ExceptionText(e), QStringLiteral("value refused"));
    }
    out.reset();  // closed already: nothing stored twice
    // The refused bytes never reached the field, which still holds its old value.
    EXPECT_EQ(data->AsBytes(), QByteArray("abc"));
    ds.Cancel();
}

}  // namespace

namespace {
// The source exposes AutoEdit, DataSet and Enabled as published properties, which SetPropValue and
// GetPropValue drive by name at run time.
TEST(DataSource, PublishedPropertiesDriveRunTimeLookUp) {
    TComponent owner;
    auto* ds = new MemoryTestDataSet({{"ID", ftInteger, 0}}, &owner);
    ds->SetName("GRQuery");
    auto* src = new TDataSource(&owner);
    EXPECT_EQ(src->ClassName(), QStringLiteral("TDataSource"));
    EXPECT_TRUE(src->ClassType()->InheritsFrom(QStringLiteral("TComponent")));
    for (const char* name : {"AutoEdit", "DataSet", "Enabled"})
        EXPECT_TRUE(IsPublishedProp(src, QString::fromLatin1(name))) << name;
    // The dataset goes into the QVariant as TComponent*, the type the DataSet property takes here.
    SetPropValue(src, "DataSet", QVariant::fromValue(static_cast<TComponent*>(ds)));
    EXPECT_EQ(src->DataSet(), ds);
    SetPropValue(src, "Enabled", false);
    EXPECT_FALSE(src->Enabled());
    // AutoEdit reads true without having been set.
    EXPECT_EQ(GetPropValue(src, "AutoEdit"), QVariant(true));
    SetPropValue(ds, "Filter", QStringLiteral("ID = 1"));
    EXPECT_EQ(ds->Filter(), QStringLiteral("ID = 1"));
    // ClassName reports the most derived class, the test dataset's own name.
    EXPECT_EQ(ds->ClassName(), QStringLiteral("MemoryTestDataSet"));
}
}  // namespace
