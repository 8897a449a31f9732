// The memory-dataset stream: exact bytes of a record, every value tag both
// ways, the type codes, and damaged streams.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <cmath>

#include "crypto/MemSet.h"
#include "crypto/MemSet_stream.h"
#include "platform/db/Field.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TestHelpers.h"

namespace {
// Serializes one value into a fresh byte array through WriteVariant, the same path the dataset
// uses, so each case's expected bytes can be compared whole.
QByteArray written(const QVariant& v) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    MemSet::WriteVariant(&b, v);
    return out;
}

// Reads one value from a copy of the bytes. The end-of-buffer check makes each case prove that the
// reader consumes exactly the bytes the writer produced, no more and no fewer.
QVariant readBack(const QByteArray& bytes) {
    QByteArray in = bytes;
    QBuffer b(&in);
    b.open(QIODevice::ReadOnly);
    QVariant v = MemSet::ReadVariant(&b);
    EXPECT_TRUE(b.atEnd()) << "bytes left after the value";
    return v;
}
}  // namespace

TEST(MemSetStream, OneRecordIsWrittenByteForByte) {
    TMemoryDataSet ds;
    auto* id = new TIntegerField(&ds);
    id->SetFieldName("ID");
    id->SetDataSet(&ds);
    auto* name = new TStringField(&ds);
    name->SetFieldName("NAME");
    name->SetSize(10);
    name->Required = true;
    name->SetDataSet(&ds);
    // Editing needs SetReadOnly(false) after Open. Append, SetValue and Post then add the single
    // record that SaveToStream writes.
    ds.Open();
    ds.SetReadOnly(false);
    ds.Append();
    id->SetValue(7);
    name->SetValue(QString::fromUtf8("Ивн"));
    ds.Post();
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    ds.SaveToStream(&b);
    // The layout is the 12-byte signature, a 4-byte little-endian field count, then per field a
    // length-prefixed name, a 4-byte type code, a 4-byte size and one required byte. Then come the
    // record count and each field's value as a tagged variant: tag 00 before the integer 7, and
    // tag 01 before the string's length 3.
    const QByteArray expected = QByteArray("RADICAL FILE") + QByteArray::fromHex("02000000") +
                                // "ID", ftInteger (3), size 0, not required
                                QByteArray::fromHex("02000000") + "ID" + QByteArray::fromHex("03000000" "00000000" "00") +
                                // "NAME", ftString (1), size 10, required
                                QByteArray::fromHex("04000000") + "NAME" + QByteArray::fromHex("01000000" "0a000000" "01") +
                                // one record: integer 7, string of three code page 1251 bytes
                                QByteArray::fromHex("01000000" "00" "07000000" "01" "03000000" "c8e2ed");
    EXPECT_EQ(out.toHex(), expected.toHex());
}

TEST(MemSetStream, EveryTagIsWrittenAndReadBack) {
    const QDateTime when(QDate(2026, 12, 13), QTime(6, 0));
    struct Case {
        const char* name;
        QVariant value;
        QByteArray bytes;
        QVariant back;
    };
    // Each case gives the value to write, its exact bytes, and what reading those bytes returns.
    // Integers are little-endian, so 0x01020304 becomes 04 03 02 01, and a qint64 of -2 fits 32
    // bits and comes back as a plain int. Currency stores the amount times 10000, so 1.5 is 15000
    // = 0x3A98. An array writes low bound 0 and high bound 1, then two tagged elements. A float
    // goes under the date-time tag, so 2.5 reads back as 2.5 days after 1899-12-30, which is
    // 1900-01-01 at noon.
    const QList<Case> cases = {
        {"integer", 0x01020304, QByteArray::fromHex("00" "04030201"), 0x01020304},
        {"negative int64 in range", qint64(-2), QByteArray::fromHex("00" "feffffff"), -2},
        {"string", QString::fromUtf8("Да"), QByteArray::fromHex("01" "02000000" "c4e0"), QString::fromUtf8("Да")},
        {"empty string", QString(""), QByteArray::fromHex("01" "00000000"), QString("")},
        {"double", 1.5, QByteArray::fromHex("02" "000000000000f83f"), 1.5},
        {"currency 1.5", QVariant::fromValue(TCurrencyValue{15000}), QByteArray::fromHex("03" "983a000000000000"),
         QVariant::fromValue(TCurrencyValue{15000})},
        {"true", true, QByteArray::fromHex("04" "01"), true},
        {"false", false, QByteArray::fromHex("04" "00"), false},
        {"array", QVariantList{1, QVariant()}, QByteArray::fromHex("05" "00000000" "01000000" "00" "01000000" "08"),
         QVariantList{1, QVariant()}},
        {"bytes", QByteArray("\x00\xff", 2), QByteArray::fromHex("06" "02000000" "00ff"), QByteArray("\x00\xff", 2)},
        // 2026-12-13 is day 46369 after 1899-12-30; 6:00 is a quarter day
        {"date-time", when, QByteArray::fromHex("07") + QByteArray::fromHex("0000000028a4e640"), when},
        {"single reads back as date-time", QVariant(float(2.5f)), QByteArray::fromHex("07" "0000000000000440"),
         QDateTime(QDate(1900, 1, 1), QTime(12, 0))},
        {"null", QVariant(), QByteArray::fromHex("08"), QVariant()},
        {"list of strings is no array", QStringList{"a"}, QByteArray::fromHex("08"), QVariant()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written(c.value).toHex(), c.bytes.toHex()) << c.name;
        EXPECT_EQ(readBack(c.bytes), c.back) << c.name;
    }
}

TEST(MemSetStream, DaysAreCountedFromTheEpochBothWays) {
    EXPECT_EQ(MemSet::DateTimeToDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // Negative values keep the whole days before the epoch and add the fraction as time forward.
    // So -1.25 means one day back, to 1899-12-29, then a quarter day, 6:00, not 18:00 of the day
    // before.
    EXPECT_EQ(MemSet::DateTimeToDays(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(MemSet::DaysToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // A time with 999 milliseconds must survive the double conversion unchanged, so the day count
    // has to keep millisecond precision.
    const QDateTime ms(QDate(2001, 2, 3), QTime(23, 59, 59, 999));
    EXPECT_EQ(MemSet::DaysToDateTime(MemSet::DateTimeToDays(ms)), ms);
}

TEST(MemSetStream, TypeCodes) {
    // Codes from ftUnknown up to ftTypedBinary equal their enum values in both directions.
    for (int t = ftUnknown; t <= ftTypedBinary; ++t) {
        EXPECT_EQ(MemSet::FieldTypeToCode(TFieldType(t)), t);
        EXPECT_EQ(MemSet::CodeToFieldType(t), TFieldType(t));
    }
    // These field types have no code of their own and are all written as 0.
    for (TFieldType t : {ftCursor, ftFixedChar, ftWideString, ftLargeint, ftGuid, ftTimeStamp, ftFMTBcd})
        EXPECT_EQ(MemSet::FieldTypeToCode(t), 0);
    EXPECT_EQ(MemSet::CodeToFieldType(0x103), ftInteger);  // only the lowest byte counts
    EXPECT_EQ(MemSet::CodeToFieldType(22), ftUnknown);
    // Both 22 and -1 fall outside the mapped codes and give ftUnknown rather than an error.
    EXPECT_EQ(MemSet::CodeToFieldType(-1), ftUnknown);
}

TEST(MemSetStream, WriterRefusesWhatNoReaderReads) {
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    // A string of 65536 characters is refused before anything is written, as the empty buffer
    // shows. A string of 65535 is accepted and takes a 4-byte length plus one byte per character.
    EXPECT_EQ(messageOf([&] { MemSet::WriteString(&b, QString(65536, 'x')); }), "String too large");
    EXPECT_TRUE(out.isEmpty());
    MemSet::WriteString(&b, QString(65535, 'x'));
    EXPECT_EQ(out.size(), 4 + 65535);
    // A qint64 is written only when it fits the 32-bit integer tag. 1 << 40 = 1099511627776 does
    // not, and the message names the value.
    EXPECT_EQ(messageOf([&] { MemSet::WriteVariant(&b, QVariant(qint64(1) << 40)); }),
              "Integer value 1099511627776 does not fit in 32 bits");
    QByteArray ro;
    QBuffer readOnly(&ro);
    readOnly.open(QIODevice::ReadOnly);
    // Writing to a buffer opened only for reading is reported as a write error rather than passing
    // silently.
    EXPECT_EQ(messageOf([&] { MemSet::WriteInteger(&readOnly, 1); }), "Stream write error");
}

TEST(MemSetStream, DamagedValuesAreRejected) {
    QByteArray deep;
    // Forty arrays, each with bounds 0..0 and so one element, nest one inside the next and end in
    // a null. The reader gives up on depth before it reaches the innermost value.
    for (int i = 0; i < 40; ++i) deep += QByteArray::fromHex("05" "00000000" "00000000");
    deep += QByteArray::fromHex("08");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // Each size is checked on its own. A string length of 0x10000 = 65536 exceeds the limit, and
    // bounds 5..0 give a negative count. A byte count of 16 with two bytes left, or an array high
    // bound of 0x7FFFFFFF, runs past the end. The bit pattern named not-a-number is refused as a
    // date-time.
    const QList<Case> cases = {
        {"unknown tag", QByteArray::fromHex("09"), "Invalid stream data: unknown value tag 9"},
        {"string over 65535", QByteArray::fromHex("01" "00000100"), "String too large"},
        {"string cut off", QByteArray::fromHex("01" "05000000" "6162"), "Stream read error"},
        {"integer cut off", QByteArray::fromHex("00" "0102"), "Stream read error"},
        {"no tag", QByteArray(), "Stream read error"},
        {"negative byte count", QByteArray::fromHex("06" "ffffffff"), "Invalid stream data: negative byte count"},
        {"byte count past the end", QByteArray::fromHex("06" "10000000" "0102"),
         "Invalid stream data: byte count runs past the end of the stream"},
        {"array count past the end", QByteArray::fromHex("05" "00000000" "ffffff7f"),
         "Invalid stream data: array count runs past the end of the stream"},
        {"array with high below low", QByteArray::fromHex("05" "05000000" "00000000"),
         "Invalid stream data: negative array count"},
        {"arrays nested too deep", deep, "Invalid stream data: arrays nested too deep"},
        {"date-time not a number", QByteArray::fromHex("07" "000000000000f87f"),
         "Invalid stream data: date-time out of range"},
    };
    for (const Case& c : cases) {
        QByteArray in = c.bytes;
        QBuffer b(&in);
        b.open(QIODevice::ReadOnly);
        EXPECT_EQ(messageOf([&] { MemSet::ReadVariant(&b); }), c.message) << c.name;
    }
}

TEST(MemSetStream, DamagedHeadersAreRejected) {
    const QByteArray sig("RADICAL FILE");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The wrong signature is followed by eight padding bytes, so the text comparison fails rather
    // than a short read. A field count of 5 followed by 20 bytes cannot hold five descriptors of
    // at least 13 bytes each. A name length of 65536 hits the string limit. The truncated
    // descriptor lacks only its final required byte.
    const QList<Case> cases = {
        {"other signature", QByteArray("RADICAL FILF") + QByteArray(8, 0), "Invalid file format"},
        {"short signature", QByteArray("RADICAL"), "Stream read error"},
        {"negative field count", sig + QByteArray::fromHex("ffffffff"), "Invalid stream data: negative field count"},
        {"field count past the end", sig + QByteArray::fromHex("05000000") + QByteArray(20, 0),
         "Invalid stream data: field count runs past the end of the stream"},
        {"name too long", sig + QByteArray::fromHex("01000000" "00000100") + QByteArray(9, 0), "String too large"},
        {"truncated descriptor", sig + QByteArray::fromHex("01000000" "01000000" "41" "03000000" "00000000"),
         "Stream read error"},
    };
    for (const Case& c : cases) {
        QByteArray in = c.bytes;
        QBuffer b(&in);
        b.open(QIODevice::ReadOnly);
        // Each case reads into the field definitions of a fresh dataset, so no fields from an
        // earlier case remain.
        TMemoryDataSet owner;
        EXPECT_EQ(messageOf([&] { MemSet::ReadFieldDefs(&b, owner.FieldDefs()); }), c.message) << c.name;
    }
}

TEST(MemSetStream, DamagedRecordsAreRejected) {
    // One integer field "A", then the record part.
    const QByteArray head = QByteArray("RADICAL FILE") + QByteArray::fromHex("01000000" "01000000") + "A" +
                            QByteArray::fromHex("03000000" "00000000" "00");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // A count of 256 is followed by only one five-byte record. A count of 2 has a full first
    // record and a second whose integer is cut to two bytes.
    const QList<Case> cases = {
        {"negative record count", head + QByteArray::fromHex("ffffffff"), "Invalid stream data: negative record count"},
        {"record count past the end", head + QByteArray::fromHex("00010000" "00" "01000000"),
         "Invalid stream data: record count runs past the end of the stream"},
        {"truncated record", head + QByteArray::fromHex("02000000" "00" "01000000" "00" "0100"), "Stream read error"},
    };
    for (const Case& c : cases) {
        QByteArray in = c.bytes;
        QBuffer b(&in);
        b.open(QIODevice::ReadOnly);
        // LoadFromStream on a fresh store reads the header and the records in one call.
        TDataStore store;
        EXPECT_EQ(messageOf([&] { store.LoadFromStream(&b); }), c.message) << c.name;
    }
}
