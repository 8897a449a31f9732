// The cached dataset and its dictionary: navigation by record number,
// bookmarks, read-only default, Locate/Lookup, missing values, blob streams.
#include <gtest/gtest.h>

#include <QIODevice>

#include "crypto/Cached.h"
#include "platform/db/Field.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TestHelpers.h"

namespace {
// A cached dataset over a fixed list of records.
class TTestCached : public TCachedDataSet {
public:
    // Each dictionary becomes one cached record when the dataset opens, its names matched to the
    // field definitions below.
    QList<TDictionary> records;
    explicit TTestCached(TComponent* owner = nullptr) : TCachedDataSet(owner) {}
    ~TTestCached() override { Close(); }

protected:
    // NAME is 20 characters long, which the cutting test relies on, and DATA is a blob that no
    // record supplies.
    void InternalInitFieldDefs() override {
        FieldDefs().Add("ID", ftInteger);
        FieldDefs().Add("NAME", ftString, 20);
        FieldDefs().Add("DATA", ftBlob);
    }
    // The cache is reset first, so reopening rereads the records instead of adding to what is
    // cached; that is why a posted edit is gone after Close and Open.
    void StartFetching() override {
        ResetCache();
        for (const TDictionary& d : records) {
            TCachedRecordBuffer b;
            b.Values.Assign(d);
            AppendFiltered(b);
        }
    }
};

// No DATA entry, so the blob field starts null.
TDictionary record(int id, const QString& name) {
    TDictionary d;
    d.Add("ID", id);
    d.Add("name", name);  // names match ignoring case
    return d;
}
}  // namespace

TEST(Dictionary, NamesIgnoreTheCaseOfLatinLettersOnly) {
    TDictionary d;
    d.Add("Name", 1);
    d.Add("Поле", 2);
    d.Add("name", 3);  // Add does not look for the name
    EXPECT_EQ(d.Count(), 3);
    // Two entries match "NAME" and IndexOf returns the first, 0; case is folded for Latin letters
    // only, so the Cyrillic name in capitals is not found.
    EXPECT_EQ(d.IndexOf("NAME"), 0);
    EXPECT_EQ(d.IndexOf(QString::fromUtf8("Поле")), 1);
    EXPECT_EQ(d.IndexOf(QString::fromUtf8("ПОЛЕ")), -1);
    EXPECT_EQ(d.GetValue("nAmE"), QVariant(1));
    // A missing name reads as an empty string, not null, while out-of-range indexes give a null
    // string and a null value.
    EXPECT_EQ(d.GetValue("absent"), QVariant(QString("")));
    EXPECT_EQ(d.NameOf(5), QString());
    EXPECT_TRUE(d.ValueOf(-1).isNull());
    // SetValue changes the first matching entry; an unknown name is appended at the end, index 3.
    d.SetValue("NAME", 10);
    d.SetValue("new", 4);
    EXPECT_EQ(d.ValueOf(0), QVariant(10));
    EXPECT_EQ(d.NameOf(3), QString("new"));
    TDictionary copy;
    copy.Add("x", 0);
    // Assign replaces the contents, so the "x" entry is gone and the source order is kept.
    copy.Assign(d);
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.NameOf(1), QString::fromUtf8("Поле"));
}

TEST(CachedDataSet, IsReadOnlyUntilToldOtherwise) {
    TTestCached ds;
    ds.records = {record(1, "a")};
    EXPECT_TRUE(ds.ReadOnly());
    ds.Open();
    // Editing is refused while read-only, even on an open dataset; SetReadOnly(false) then takes
    // effect without reopening.
    EXPECT_THROW(ds.Edit(), EDatabaseError);
    ds.SetReadOnly(false);
    ds.Edit();
    ds.FieldByName("NAME")->SetValue("b");
    ds.Post();
    EXPECT_EQ(ds.FieldByName("NAME")->Value(), QVariant("b"));
    ds.Close();
    ds.Open();  // the records come from the source again
    EXPECT_EQ(ds.FieldByName("NAME")->Value(), QVariant("a"));
}

TEST(CachedDataSet, RecordNumbers) {
    TTestCached ds;
    ds.records = {record(1, "a"), record(2, "b"), record(3, "c")};
    ds.Open();
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.SetRecNo(3);
    EXPECT_EQ(ds.FieldByName("ID")->Value(), QVariant(3));
    EXPECT_EQ(ds.RecNo(), 3);
    // Record numbers are 1-based; 0, 4 and -1 fall outside 1..3 and leave the cursor on record 3.
    for (int ignored : {0, 4, -1}) {
        ds.SetRecNo(ignored);
        EXPECT_EQ(ds.RecNo(), 3) << ignored;
    }
    ds.SetRecNo(2);
    EXPECT_EQ(ds.FieldByName("NAME")->Value(), QVariant("b"));
}

TEST(CachedDataSet, BookmarksCompareWithoutOrder) {
    TTestCached ds;
    ds.Open();
    // On an empty dataset every pair of bookmarks compares as 1, equal ones included.
    EXPECT_EQ(ds.CompareBookmarks(TBookmark{0}, TBookmark{1}), 1);
    EXPECT_EQ(ds.CompareBookmarks(TBookmark{0}, TBookmark{0}), 1);  // empty: start and end at once
    ds.Close();
    ds.records = {record(1, "a"), record(2, "b")};
    ds.Open();
    const TBookmark first = ds.GetBookmark();
    ds.Next();
    const TBookmark second = ds.GetBookmark();
    // Only equality is reported: different bookmarks give 1 in both orders, so the result cannot
    // be used for sorting.
    EXPECT_EQ(ds.CompareBookmarks(first, first), 0);
    EXPECT_EQ(ds.CompareBookmarks(first, second), 1);
    EXPECT_EQ(ds.CompareBookmarks(second, first), 1);
    ds.GotoBookmark(first);
    EXPECT_EQ(ds.FieldByName("ID")->Value(), QVariant(1));
}

TEST(CachedDataSet, LocateAndLookup) {
    TTestCached ds;
    ds.records = {record(1, "Alpha"), record(2, "Beta"), record(3, "betamax")};
    ds.Open();
    // Three values for two key fields raise an error instead of returning false.
    EXPECT_EQ(messageOf([&] { ds.Locate("ID;NAME", QVariantList{1, "a", "b"}); }),
              "Key values do not match key fields");
    // By default matching is exact and case-sensitive, so "BET" finds neither "Beta" nor
    // "betamax"; with both options "BETAM" is a prefix only of "betamax".
    EXPECT_FALSE(ds.Locate("NAME", "BET"));
    EXPECT_TRUE(ds.Locate("NAME", "BETAM", loPartialKey | loCaseInsensitive));
    EXPECT_EQ(ds.FieldByName("ID")->Value(), QVariant(3));
    EXPECT_TRUE(ds.Locate("ID;NAME", QVariantList{2, "Beta"}));
    EXPECT_EQ(ds.RecNo(), 2);
    // Lookup leaves the cursor where it was whether or not it finds a record; no match gives a
    // null value.
    EXPECT_EQ(ds.Lookup("ID", 1, "NAME"), QVariant("Alpha"));
    EXPECT_TRUE(ds.Lookup("ID", 9, "NAME").isNull());
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("NAME")->Value(), QVariant("Beta"));
}

TEST(CachedDataSet, MissingValueReadsAsNoData) {
    TTestCached ds;
    TDictionary partial;
    // The lower-case key still fills ID; the absent NAME reads as null.
    partial.Add("id", 5);
    ds.records = {partial};
    ds.Open();
    EXPECT_EQ(ds.FieldByName("ID")->Value(), QVariant(5));
    EXPECT_TRUE(ds.FieldByName("NAME")->IsNull());
}

TEST(CachedDataSet, LongStringsAreCutToTheFieldSize) {
    TTestCached ds;
    ds.records = {record(1, QString(50, 'x'))};
    ds.Open();
    // 50 characters are cut to the field's 20.
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), QString(20, 'x'));
}

TEST(CachedDataSet, BlobStreams) {
    TTestCached ds;
    ds.records = {record(1, "a")};
    ds.Open();
    TField* blob = ds.FieldByName("DATA");
    // A write stream needs edit or insert mode; here the dataset is browsing and still read-only.
    EXPECT_EQ(messageOf([&] { blob->CreateBlobStream(bmWrite); }), "Dataset not in edit or insert mode");
    ds.SetReadOnly(false);
    ds.Edit();
    { auto s = blob->CreateBlobStream(bmWrite); }
    EXPECT_TRUE(blob->IsNull());
    {
        auto s = blob->CreateBlobStream(bmWrite);
        s->write("\x01\x02\x03", 3);
    }
    // Writing through the stream marks the record modified; after Post a read stream returns the
    // same three bytes.
    EXPECT_TRUE(ds.Modified());
    ds.Post();
    {
        auto s = blob->CreateBlobStream(bmRead);
        EXPECT_EQ(s->readAll(), QByteArray("\x01\x02\x03"));
    }
    blob->ReadOnly = true;
    ds.Edit();
    // A read-only field refuses a read-write stream even though the dataset is in edit mode.
    EXPECT_EQ(messageOf([&] { blob->CreateBlobStream(bmReadWrite); }), "Field 'DATA' cannot be modified");
}

TEST(CachedDataSet, InsertAppendAndDelete) {
    TTestCached ds;
    ds.records = {record(1, "a"), record(2, "b")};
    ds.Open();
    ds.SetReadOnly(false);
    ds.Next();
    // Insert puts 10 before record 2; Append then adds 20 at the end, whatever the cursor
    // position.
    ds.Insert();  // before the current record
    ds.FieldByName("ID")->SetValue(10);
    ds.Post();
    ds.Append();
    ds.FieldByName("ID")->SetValue(20);
    ds.Post();
    QList<int> ids;
    for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.FieldByName("ID")->AsInteger();
    EXPECT_EQ(ids, (QList<int>{1, 10, 2, 20}));
    ds.First();
    // Deleting moves the cursor to the following record, or to the new last one when the last
    // record is deleted.
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("ID")->Value(), QVariant(10));
    EXPECT_EQ(ds.RecordCount(), 3);
    ds.Last();
    ds.Delete();
    EXPECT_EQ(ds.FieldByName("ID")->Value(), QVariant(2));
    EXPECT_EQ(ds.RecordCount(), 2);
}
