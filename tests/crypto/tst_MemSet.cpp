// The memory dataset: copying a source dataset, its filter and record count,
// edits reaching the store, saving and loading through streams and files.
#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "crypto/MemSet.h"
#include "crypto/MemSet_stream.h"
#include "platform/core/Win1251.h"
#include "platform/db/Field.h"
#include "tests/crypto/MemSetTestSource.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TestHelpers.h"

namespace {
// Five columns, one per kind of value the copy must carry; NAME has size 20 and is required. Row i
// holds ID i, a Cyrillic name, price i * 1.25, 2026-01-i at i:30 and i bytes of value i, so row 4
// has price 5.0 and four bytes of value 4.
void fill(TTestTable& t) {
    t.columns = {{"ID", ftInteger}, {"NAME", ftString, 20, true}, {"PRICE", ftFloat}, {"WHEN", ftDateTime},
                 {"DATA", ftBlob}};
    for (int i = 1; i <= 6; ++i)
        t.rows << QVariantList{i, QString::fromUtf8("Запись %1").arg(i), i * 1.25,
                               QDateTime(QDate(2026, 1, i), QTime(i, 30)), QByteArray(i, char(i))};
}

// Walks from First to Eof, so it moves the cursor and skips records a filter hides.
QList<int> ids(TDataSet& ds) {
    QList<int> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName("ID")->AsInteger();
    return out;
}

// Writes the whole dataset into a fresh byte array through a QBuffer.
QByteArray saved(TMemoryDataSet& ds) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    ds.SaveToStream(&b);
    return out;
}

// QBuffer needs a non-const array, so the bytes are copied first.
void loadFrom(TMemoryDataSet& ds, const QByteArray& bytes) {
    QByteArray in = bytes;
    QBuffer b(&in);
    b.open(QIODevice::ReadOnly);
    ds.LoadFromStream(&b);
}

// Little-endian pieces of a stream, as the data-entry program writes them.
QByteArray i32(qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); }
QByteArray i64(qint64 v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); }
QByteArray f64(double v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); }
// A field entry: name length, name, type code and size, then one zero byte. For "L" that is 4 + 1
// + 4 + 4 + 1 = 14 bytes.
QByteArray fieldDescriptor(const QByteArray& name, int type, int size) {
    return i32(int(name.size())) + name + i32(type) + i32(size) + QByteArray(1, '\0');
}
}  // namespace

TEST(MemSet, CopiesStructureAndRecordsOfASource) {
    TTestTable src;
    fill(src);
    TMemoryDataSet ds;
    ds.SetDataSet(&src);
    ds.Open();
    // A source set through SetDataSet is reported as skDataSet.
    EXPECT_EQ(ds.SourceKind(), TMemoryDataSet::skDataSet);
    ASSERT_EQ(ds.FieldCount(), 5);
    EXPECT_EQ(ds.FieldByName("NAME")->DataType(), ftString);
    EXPECT_EQ(ds.FieldByName("NAME")->Size(), 20);
    EXPECT_TRUE(ds.FieldByName("NAME")->Required);
    EXPECT_EQ(ds.FieldByName("DATA")->DataType(), ftBlob);
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3, 4, 5, 6}));
    // Record 4 of fill() has price 4 * 1.25 and four bytes of value 4.
    ds.SetRecNo(4);
    EXPECT_EQ(ds.FieldByName("NAME")->AsString(), QString::fromUtf8("Запись 4"));
    EXPECT_EQ(ds.FieldByName("PRICE")->AsFloat(), 5.0);
    EXPECT_EQ(ds.FieldByName("WHEN")->AsDateTime(), QDateTime(QDate(2026, 1, 4), QTime(4, 30)));
    EXPECT_EQ(ds.FieldByName("DATA")->AsBytes(), QByteArray(4, char(4)));
}

TEST(MemSet, SourceKeepsItsPositionAndState) {
    TTestTable src;
    fill(src);
    {
        TMemoryDataSet ds;
        ds.SetDataSet(&src);
        ds.Open();
        EXPECT_FALSE(src.Active());
        EXPECT_FALSE(src.ControlsDisabled());
    }
    // An open source must come back on the same record, with its controls enabled.
    src.Open();
    src.SetRecNo(3);
    TMemoryDataSet ds;
    ds.SetDataSet(&src);
    ds.Open();
    EXPECT_TRUE(src.Active());
    EXPECT_EQ(src.RecNo(), 3);
    EXPECT_EQ(src.FieldByName("ID")->Value(), QVariant(3));
    EXPECT_FALSE(src.ControlsDisabled());
}

TEST(MemSet, CalculatedSourceFieldsAreCopiedAsValues) {
    TTestTable src;
    src.columns = {{"ID", ftInteger}, {"PRICE", ftFloat}};
    src.rows = {{1, 2.0}, {2, 3.5}};
    auto* id = new TIntegerField(&src);
    id->SetFieldName("ID");
    id->SetDataSet(&src);
    auto* price = new TFloatField(&src);
    price->SetFieldName("PRICE");
    price->SetDataSet(&src);
    auto* total = new TFloatField(&src);
    total->SetFieldName("TOTAL");
    total->SetFieldKind(fkCalculated);
    total->SetDataSet(&src);
    // TOTAL is PRICE * 2, so the last row (3.5) gives 7.0.
    src.OnCalcFields = [&](TDataSet*) { total->SetValue(price->AsFloat() * 2); };
    TMemoryDataSet ds;
    ds.SetDataSet(&src);
    ds.Open();
    TField* copy = ds.FieldByName("TOTAL");
    // In the copy the calculated field becomes fkInternalCalc and holds the values computed while
    // copying.
    EXPECT_EQ(copy->FieldKind(), fkInternalCalc);
    ds.Last();
    EXPECT_EQ(copy->AsFloat(), 7.0);
    // The copy is a value of its own now: it is saved and read back.
    QByteArray bytes = saved(ds);
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    TMemoryDataSet back;
    back.LoadFromStream(&b);
    back.Last();
    EXPECT_EQ(back.FieldByName("TOTAL")->AsFloat(), 7.0);
}

TEST(MemSet, SourcePropertiesExcludeEachOther) {
    TMemoryDataSet ds;
    // A dataset cannot be its own source.
    EXPECT_EQ(messageOf([&] { ds.SetDataSet(&ds); }),
              "Value for the DataSet property must be different from the component itself");
    // Allocated on the heap because the test deletes it to check that the reference is cleared.
    auto* src = new TTestTable;
    ds.SetDataSet(src);
    // Setting a file name clears the dataset source, and setting a dataset clears the file name.
    ds.SetFileName("x.mem");
    EXPECT_EQ(ds.DataSet(), nullptr);
    ds.SetDataSet(src);
    EXPECT_EQ(ds.FileName(), QString());
    delete src;  // a destroyed source is forgotten
    EXPECT_EQ(ds.DataSet(), nullptr);
}

TEST(MemSet, OpeningWithoutSource) {
    TMemoryDataSet ds;
    // With no fields, no dataset and no file, Open refuses and the dataset stays closed.
    EXPECT_EQ(messageOf([&] { ds.Open(); }),
              "Specify the fields of the dataset before opening it, or specify a dataset or file name from which to "
              "retrieve data");
    EXPECT_FALSE(ds.Active());
    // One declared field is enough: Open then gives an empty dataset.
    auto* f = new TIntegerField(&ds);
    f->SetFieldName("N");
    f->SetDataSet(&ds);
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.RecordCount(), 0);
}

TEST(MemSet, FilterHidesRecordsButNotFromTheCount) {
    TTestTable src;
    fill(src);
    TMemoryDataSet ds;
    ds.SetDataSet(&src);
    // Accepts odd IDs only: 1, 3 and 5.
    ds.OnFilterRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName("ID")->AsInteger() % 2 == 1; };
    ds.Open();
    ds.SetFiltered(true);
    EXPECT_EQ(ids(ds), (QList<int>{1, 3, 5}));
    // RecordCount counts the store, filtered or not.
    EXPECT_EQ(ds.RecordCount(), 6);
    EXPECT_TRUE(ds.Locate("ID", 5));
    // A failed Locate leaves the cursor where the previous successful one put it.
    EXPECT_FALSE(ds.Locate("ID", 4));
    EXPECT_EQ(ds.FieldByName("ID")->Value(), QVariant(5));
    // Record numbers count the records shown.
    EXPECT_EQ(ds.RecNo(), 3);
    // Record 2 among 1, 3 and 5 is ID 3.
    ds.SetRecNo(2);
    EXPECT_EQ(ds.FieldByName("ID")->Value(), QVariant(3));
    // What is saved is what the dataset shows.
    TMemoryDataSet copy;
    QByteArray bytes = saved(ds);
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    copy.LoadFromStream(&b);
    EXPECT_EQ(ids(copy), (QList<int>{1, 3, 5}));
    ds.SetFiltered(false);
    EXPECT_EQ(ids(ds), (QList<int>{1, 2, 3, 4, 5, 6}));
}

TEST(MemSet, EditsReachTheStore) {
    TTestTable src;
    fill(src);
    TMemoryDataSet ds;
    ds.SetDataSet(&src);
    ds.Open();
    // ReadOnly is cleared so that Edit, Append and Delete can run.
    ds.SetReadOnly(false);
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName("NAME")->SetValue("changed");
    ds.Post();
    ds.Append();
    ds.FieldByName("ID")->SetValue(7);
    ds.FieldByName("NAME")->SetValue("new");
    ds.Post();
    ds.First();
    // First is ID 1. Six records plus one appended, minus one deleted, leaves six; Items(0) is
    // then the old record 2 with its new name, and Items(5) the appended one.
    ds.Delete();
    EXPECT_EQ(ds.RecordCount(), 6);
    ASSERT_EQ(ds.Store().Count(), 6);
    EXPECT_EQ(ds.Store().Items(0)->Buffer.Values.GetValue("NAME"), QVariant("changed"));
    EXPECT_EQ(ds.Store().Items(5)->Buffer.Values.GetValue("ID"), QVariant(7));
    // Refresh reads the store again, edits included.
    ds.Refresh();
    EXPECT_EQ(ids(ds), (QList<int>{2, 3, 4, 5, 6, 7}));
    // The source keeps its six rows; edits live only in the store.
    EXPECT_TRUE(src.rows.size() == 6);  // the source is not touched
}

TEST(MemSet, DeletingTheOnlyRecordEmptiesTheStore) {
    TTestTable src;
    src.columns = {{"ID", ftInteger}};
    src.rows = {{1}};
    TMemoryDataSet ds;
    ds.SetDataSet(&src);
    ds.Open();
    ds.SetReadOnly(false);
    // Deletes the single record the cursor is on.
    ds.Delete();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.Store().Count(), 0);
}

TEST(MemSet, SavedCopyLoadsWithTheSameFieldsAndValues) {
    TTestTable src;
    src.columns = {{"S", ftString, 10}, {"SI", ftSmallint}, {"I", ftInteger}, {"W", ftWord}, {"B", ftBoolean},
                   {"F", ftFloat}, {"C", ftCurrency}, {"BCD", ftBCD}, {"D", ftDate}, {"T", ftTime},
                   {"DT", ftDateTime}, {"AI", ftAutoInc}, {"BL", ftBlob}, {"M", ftMemo}, {"L", ftLargeint}};
    // One value per column type; the second row sets only S, SI and I, so S and SI are null.
    const QVariantList row{QString::fromUtf8("Ёлка"), -5, 123456, 65535, true, 2.5, 3.25, 1.5,
                           QDate(2026, 2, 28), QTime(13, 14, 15), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
                           42, QByteArray("\x00\x01\x02", 3), QString::fromUtf8("заметка"), qint64(77)};
    src.rows = {row, QVariantList{QVariant(), QVariant(), 1}};
    TMemoryDataSet ds;
    ds.SetDataSet(&src);
    ds.Open();
    const QByteArray bytes = saved(ds);
    // BCD values are kept as currency: tag 3 and 1.5 * 10000.
    EXPECT_TRUE(bytes.contains(QByteArray::fromHex("03" "983a000000000000")));

    TMemoryDataSet back;
    QByteArray in = bytes;
    QBuffer b(&in);
    b.open(QIODevice::ReadOnly);
    back.LoadFromStream(&b);
    // A loaded copy has no source to report.
    EXPECT_EQ(back.SourceKind(), TMemoryDataSet::skNone);
    // The large integer is described with type code 0: no field, value kept.
    ASSERT_EQ(back.FieldCount(), 14);
    EXPECT_EQ(back.FindField("L"), nullptr);
    EXPECT_EQ(back.Store().Items(0)->Buffer.Values.GetValue("L"), QVariant(77));
    ASSERT_EQ(back.RecordCount(), 2);
    back.First();
    // Types and sizes must match the source's fields, looked up by name.
    for (int i = 0; i < back.FieldCount(); ++i) {
        TField* f = back.Fields()[i];
        TField* orig = ds.FieldByName(f->FieldName());
        EXPECT_EQ(f->DataType(), orig->DataType()) << f->FieldName().toStdString();
        EXPECT_EQ(f->Size(), orig->Size()) << f->FieldName().toStdString();
    }
    ds.First();
    // Each field must show the same text as the source's first record.
    for (int i = 0; i < back.FieldCount(); ++i) {
        TField* f = back.Fields()[i];
        EXPECT_EQ(f->AsString(), ds.FieldByName(f->FieldName())->AsString()) << f->FieldName().toStdString();
    }
    back.Next();
    EXPECT_TRUE(back.FieldByName("S")->IsNull());
    EXPECT_EQ(back.FieldByName("I")->Value(), QVariant(1));
    // Saved again, only the field without a type is gone.
    TMemoryDataSet again;
    QByteArray second = saved(back);
    QBuffer b2(&second);
    b2.open(QIODevice::ReadOnly);
    again.LoadFromStream(&b2);
    // A second round trip gives identical bytes.
    EXPECT_EQ(saved(again).toHex(), second.toHex());
    // its descriptor (14 bytes) and its values: an integer (5) and a null (1)
    EXPECT_EQ(second.size(), bytes.size() - 14 - 5 - 1);
}

// A signed copy read and saved again must give its bytes back: values are
// written as they were kept, not as the fields convert them.
TEST(MemSet, ALoadedStreamSavesToTheSameBytes) {
    const auto& field = fieldDescriptor;
    // Header: the magic text, field count 6 and six field entries. Each case adds a record count
    // of 1 and six tagged values in field order: 0x03 with eight bytes for currency, 0x08 for
    // null, 0x01 or 0x06 with an i32 length and bytes, and 0x07 with a double.
    const QByteArray header = QByteArray("RADICAL FILE") + i32(6) + field("C", ftCurrency, 0) +
                              field("BCD", ftBCD, 0) + field("BL", ftBlob, 0) + field("S", ftString, 3) +
                              field("DT", ftDateTime, 0) + field("A", ftInteger, 0);
    struct Case {
        const char* name;
        QByteArray values;  // one record, six tagged values
    } cases[] = {
        {"currency kept as currency, null blob as null",
         "\x03" + i64(15000) + "\x03" + i64(12345678901234567) + "\x08" + "\x01" + i32(2) + "ab" + "\x08" + "\x08"},
        {"extreme currency and BCD values",
         "\x03" + i64(INT64_MAX) + "\x03" + i64(INT64_MIN) + "\x06" + i32(0) + "\x08\x08\x08"},
        {"BCD value that a double cannot hold",
         "\x08\x03" + i64(1234567890123456789) + "\x08\x08\x08\x08"},
        {"string longer than its field",
         QByteArray("\x08\x08\x08\x01", 4) + i32(10) + "0123456789" + "\x08\x08"},
        {"date-time finer than a millisecond",
         QByteArray("\x08\x08\x08\x08\x07", 5) + f64(45000.123456789012) + "\x08"},
        {"array with a low bound",
         QByteArray("\x08\x08\x08\x08\x08\x05", 6) + i32(3) + i32(4) + QByteArray(1, '\0') + i32(7) + "\x07" + f64(0.5)},
    };
    // Some values would change if read through fields or doubles: 1234567890123456789 is past a
    // double's 53-bit mantissa, and a 10-byte string in a 3-character field would be cut.
    for (const Case& c : cases) {
        const QByteArray bytes = header + i32(1) + c.values;
        TMemoryDataSet ds;
        QByteArray in = bytes;
        QBuffer b(&in);
        b.open(QIODevice::ReadOnly);
        ds.LoadFromStream(&b);
        EXPECT_EQ(saved(ds).toHex(), bytes.toHex()) << c.name;
    }
}

// Whatever a field is set by, its value is kept (and saved) in the kind its
// type asks for: memo and blob as bytes, BCD as currency.
TEST(MemSet, ValuesSetByTextOrNumberAreKeptInTheirFieldsKind) {
    // Three fields and one record; each case loads the record with all three values null, edits,
    // saves and reads back.
    const QByteArray header = QByteArray("RADICAL FILE") + i32(3) + fieldDescriptor("M", ftMemo, 0) +
                              fieldDescriptor("BCD", ftBCD, 0) + fieldDescriptor("BL", ftBlob, 0) + i32(1);
    const QString memo = QString::fromUtf8("Журнал №1");
    // Memo text is kept as its Windows-1251 bytes.
    const QByteArray memo1251 = cp1251::fromUnicode(memo);
    struct Case {
        const char* name;
        std::function<void(TDataSet&)> set;
        QByteArray values;  // the saved record: three tagged values
        QString memoBack, bcdBack, blobBack;
    } cases[] = {
        {"memo by text, BCD by a number",
         [&](TDataSet& ds) {
             // Memo text is saved as bytes (tag 6, length, the Windows-1251 bytes). BCD 1.5
             // becomes currency 15000 and reads back as "1,5" with a comma separator.
             ds.FieldByName("M")->SetAsString(memo);
             ds.FieldByName("BCD")->SetAsFloat(1.5);
         },
         "\x06" + i32(int(memo1251.size())) + memo1251 + "\x03" + i64(15000) + "\x08", memo, "1,5", ""},
        {"BCD by an integer and by text, rounded to four decimals; blob by text",
         [&](TDataSet& ds) {
             // The text overwrites the integer 7 and rounds -2.123456 to -2.1235, kept as -21235.
             // The blob text "ab" is kept as two bytes.
             ds.FieldByName("BCD")->SetValue(7);
             ds.FieldByName("BCD")->SetAsString("-2,123456");
             ds.FieldByName("BL")->SetAsString("ab");
         },
         "\x08\x03" + i64(-21235) + "\x06" + i32(2) + "ab", "", "-2,1235", "ab"},
        {"empty memo text, BCD beyond the currency range",
         [&](TDataSet& ds) {
             // Empty memo text is kept as an empty byte value. 1e300 does not fit the currency
             // range and is saved as tag 0 with a four-byte zero, which reads back as "0".
             ds.FieldByName("M")->SetAsString("");
             ds.FieldByName("BCD")->SetAsFloat(1e300);
         },
         "\x06" + i32(0) + QByteArray(1, '\0') + i32(0) + "\x08", "", "0", ""},
    };
    for (const Case& c : cases) {
        TMemoryDataSet ds;
        loadFrom(ds, header + "\x08\x08\x08");
        ds.SetReadOnly(false);
        ds.Edit();
        c.set(ds);
        ds.Post();
        const QByteArray bytes = saved(ds);
        EXPECT_EQ(bytes.toHex(), (header + c.values).toHex()) << c.name;
        TMemoryDataSet back;
        loadFrom(back, bytes);
        EXPECT_EQ(back.FieldByName("M")->AsString(), c.memoBack) << c.name;
        EXPECT_EQ(back.FieldByName("BCD")->AsString(), c.bcdBack) << c.name;
        EXPECT_EQ(back.FieldByName("BL")->AsString(), c.blobBack) << c.name;
    }
    // A memo written as text (as earlier copies of this tool did) still reads.
    TMemoryDataSet older;
    // A BCD value given as a plain double (tag 2) still reads as 2.5.
    loadFrom(older, header + "\x01" + i32(int(memo1251.size())) + memo1251 + "\x02" + f64(2.5) + "\x08");
    EXPECT_EQ(older.FieldByName("M")->AsString(), memo);
    EXPECT_EQ(older.FieldByName("BCD")->AsFloat(), 2.5);
}

TEST(MemSet, EmptyDatasetWritesTheStructureOnly) {
    TTestTable src;
    src.columns = {{"ID", ftInteger}};
    TMemoryDataSet ds;
    ds.SetDataSet(&src);
    ds.Open();
    const QByteArray bytes = saved(ds);
    // Magic text, field count 1, name length 2, "ID", type code, size 0, the zero byte and a
    // record count of 0.
    EXPECT_EQ(bytes.toHex(), (QByteArray("RADICAL FILE") +
                              QByteArray::fromHex("01000000" "02000000") + "ID" +
                              QByteArray::fromHex("03000000" "00000000" "00" "00000000")).toHex());
    TMemoryDataSet back;
    QByteArray in = bytes;
    QBuffer b(&in);
    b.open(QIODevice::ReadOnly);
    back.LoadFromStream(&b);
    // Loading opens the dataset even when there are no records.
    EXPECT_TRUE(back.Active());
    EXPECT_EQ(back.FieldCount(), 1);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(MemSet, SaveToFileAndOpenByFileName) {
    QTemporaryDir dir;
    TTestTable src;
    fill(src);
    TMemoryDataSet ds;
    ds.SetDataSet(&src);
    ds.Open();
    const QString name = dir.filePath("copy.mem");
    ds.SaveToFile(name);
    TMemoryDataSet back;
    back.SetFileName(name);
    back.Open();
    // Opening by file name reports skFile.
    EXPECT_EQ(back.SourceKind(), TMemoryDataSet::skFile);
    EXPECT_EQ(ids(back), (QList<int>{1, 2, 3, 4, 5, 6}));
    back.Close();

    // A file without the expected header.
    QFile bad(dir.filePath("bad.mem"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("NOT A RADICAL FILE AT ALL");
    bad.close();
    back.SetFileName(bad.fileName());
    EXPECT_EQ(messageOf([&] { back.Open(); }), "Invalid file format");
    EXPECT_FALSE(back.Active());
    // A file that does not exist gives a message naming its path.
    back.SetFileName(dir.filePath("missing.mem"));
    EXPECT_EQ(messageOf([&] { back.Open(); }), "Cannot open file \"" + dir.filePath("missing.mem") + "\"");
}

TEST(MemSet, LoadFromStreamReplacesAnOpenCopy) {
    TTestTable src;
    fill(src);
    TMemoryDataSet ds;
    ds.SetDataSet(&src);
    ds.Open();
    QByteArray bytes = saved(ds);
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    TMemoryDataSet other;
    // other is open from src when the stream replaces its fields and records.
    other.SetDataSet(&src);
    other.Open();
    other.SetDataSet(nullptr);
    other.LoadFromStream(&b);
    EXPECT_EQ(other.RecordCount(), 6);
    EXPECT_EQ(other.SourceKind(), TMemoryDataSet::skDataSet);  // the kind is put back
    // A damaged stream leaves the dataset closed with the reader's message.
    QByteArray cut = bytes.left(bytes.size() - 3);
    QBuffer c(&cut);
    c.open(QIODevice::ReadOnly);
    // The last value is row 6's blob of six bytes; three of them are cut, so its length runs past
    // the end.
    EXPECT_EQ(messageOf([&] { other.LoadFromStream(&c); }),
              "Invalid stream data: byte count runs past the end of the stream");
    EXPECT_FALSE(other.Active());
}
