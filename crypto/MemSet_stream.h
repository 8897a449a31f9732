#pragma once
// The memory-dataset stream: "RADICAL FILE", the field descriptors and the
// records as tagged values. Signed copies of journal records are kept in this
// form, so every byte is fixed; readers check every count against the bytes
// that are left and fail with a clear error.
#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <cstring>

#include "platform/db/DBTypes.h"

class QIODevice;
class TField;

// The class library's currency: an amount scaled by 10000. QVariant has no
// such kind; values of this type are written with tag 3 and read back as it.
struct TCurrencyValue {
    qint64 scaled = 0;
    double toDouble() const { return double(scaled) / 10000.0; }
    static TCurrencyValue fromDouble(double v);
    bool operator==(const TCurrencyValue&) const = default;
};
Q_DECLARE_METATYPE(TCurrencyValue)

// A stored date-time whose number a QDateTime cannot hold exactly (finer than
// a millisecond): kept as the stored number so saving writes it unchanged.
struct TDateTimeDays {
    double days = 0;
    bool operator==(const TDateTimeDays& o) const { return std::memcmp(&days, &o.days, sizeof days) == 0; }
};
Q_DECLARE_METATYPE(TDateTimeDays)

// A stored array whose low bound is not 0, kept with its bound.
struct TVariantArray {
    int32_t low = 0;
    QVariantList items;
    bool operator==(const TVariantArray&) const = default;
};
Q_DECLARE_METATYPE(TVariantArray)

namespace MemSet {
inline const QByteArray Signature = QByteArrayLiteral("RADICAL FILE");
constexpr int MaxStringLength = 65535;
// Arrays inside arrays: deeper nesting is refused rather than recursed into.
constexpr int MaxArrayDepth = 32;

enum TValueTag : uint8_t {
    vtInteger = 0, vtString = 1, vtFloat = 2, vtCurrency = 3, vtBoolean = 4,
    vtArray = 5, vtBytes = 6, vtDateTime = 7, vtNull = 8
};

// Every write fails with "Stream write error" when fewer bytes are written;
// every read with "Stream read error" when fewer bytes are available.
void WriteByte(QIODevice* stream, uint8_t value);
uint8_t ReadByte(QIODevice* stream);
void WriteInteger(QIODevice* stream, int32_t value);
int32_t ReadInteger(QIODevice* stream);
// Code page 1251 bytes with an int32 length; more than 65535 bytes fail with
// "String too large" in both directions.
void WriteString(QIODevice* stream, const QString& value);
QString ReadString(QIODevice* stream);
void WriteDouble(QIODevice* stream, double value);
double ReadDouble(QIODevice* stream);
void WriteCurrency(QIODevice* stream, TCurrencyValue value);
TCurrencyValue ReadCurrency(QIODevice* stream);
void WriteBoolean(QIODevice* stream, bool value);
bool ReadBoolean(QIODevice* stream);

// The tag a value is written with, chosen by its kind.
TValueTag VariantTag(const QVariant& value);
void WriteVariant(QIODevice* stream, const QVariant& value);
// Unknown tags, negative or oversized counts and too deep arrays fail with
// "Invalid stream data: ..." texts. Values come back so that writing them
// gives the same bytes: a date-time finer than a millisecond as
// TDateTimeDays, an array with another low bound than 0 as TVariantArray.
QVariant ReadVariant(QIODevice* stream);
// The value a field of a dataset takes for a kept value: the two kinds above
// as a QDateTime and a plain list, currency as a double.
QVariant PlainVariant(const QVariant& kept);
// The reverse, for a value a field of that type was set to: a blob or memo is
// kept as bytes (text in code page 1251), a BCD value as currency ("Currency
// value out of range" beyond it), every other value as it is.
QVariant KeptVariant(TFieldType type, const QVariant& value);

int FieldTypeToCode(TFieldType type);
TFieldType CodeToFieldType(int32_t code);
// A source field's value as the memory dataset keeps it: a blob's whole
// content as bytes, a BCD value as currency, otherwise the field's value.
QVariant FieldValueToVariant(TField* field);

// Days since 30 December 1899, the fraction being the time of day (for days
// before that date the fraction still counts forward from midnight).
double DateTimeToDays(const QDateTime& value);
QDateTime DaysToDateTime(double days);
}  // namespace MemSet
