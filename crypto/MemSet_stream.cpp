/*
 * Reads and writes the primitive values of the memory-dataset stream. Integers, doubles and
 * currency are fixed-width little-endian, strings are cp1251 bytes after a 32-bit length, and
 * variants are a tag byte followed by a payload. Arrays recurse up to MaxArrayDepth, and
 * date-times are day counts from 1899-12-30 with the time as a fraction. Readers check counts
 * against the bytes left and throw Exception on short reads or bad data. Helpers also convert
 * field values to the form kept in records and back.
 */
#include "crypto/MemSet_stream.h"

#include <QDateTime>
#include <QIODevice>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Exception.h"
#include "platform/core/Win1251.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"

namespace {
[[noreturn]] void readError() { throw Exception(QStringLiteral("Stream read error")); }
[[noreturn]] void writeError() { throw Exception(QStringLiteral("Stream write error")); }
[[noreturn]] void invalid(const QString& what) {
    throw Exception(QStringLiteral("Invalid stream data: ") + what);
}

// A count of zero or less writes nothing; a partial write throws.
void writeExactly(QIODevice* s, const void* data, qint64 n) {
    if (n > 0 && s->write(static_cast<const char*>(data), n) != n) writeError();
}
void readExactly(QIODevice* s, void* data, qint64 n) {
    if (n > 0 && s->read(static_cast<char*>(data), n) != n) readError();
}

template <typename T>
void writeLE(QIODevice* s, T v) {
    // The byte order is fixed, so streams read the same on any host.
    uchar b[sizeof(T)];
    qToLittleEndian(v, b);
    writeExactly(s, b, sizeof(T));
}
template <typename T>
T readLE(QIODevice* s) {
    uchar b[sizeof(T)];
    readExactly(s, b, sizeof(T));
    return qFromLittleEndian<T>(b);
}

// A count of items, each at least minBytes long, must fit in what is left.
void checkCount(QIODevice* s, qint64 count, qint64 minBytes, const char* what) {
    if (count < 0) invalid(QStringLiteral("negative %1").arg(QLatin1String(what)));
    if (count * minBytes > s->bytesAvailable())
        invalid(QStringLiteral("%1 runs past the end of the stream").arg(QLatin1String(what)));
}

const QDateTime& epoch() {
    // Day 0; 2.5 stands for 1900-01-01 12:00.
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0));
    return e;
}

void writeVariant(QIODevice* s, const QVariant& v, int depth);
QVariant readVariant(QIODevice* s, int depth);
}  // namespace

TCurrencyValue TCurrencyValue::fromDouble(double v) {
    // Four decimal places are kept: 1.23456 becomes 12346. Values of about 9.3e14 or more scale
    // past the 64-bit range and are refused.
    const double scaled = std::round(v * 10000.0);
    // Exactly the signed 64-bit range: -2^63 is a value, 2^63 is not.
    if (!std::isfinite(scaled) || scaled < -9223372036854775808.0 || scaled >= 9223372036854775808.0)
        throw Exception(QStringLiteral("Currency value out of range"));
    return TCurrencyValue{qint64(scaled)};
}

namespace MemSet {

void WriteByte(QIODevice* s, uint8_t v) { writeExactly(s, &v, 1); }
uint8_t ReadByte(QIODevice* s) {
    uint8_t v = 0;
    readExactly(s, &v, 1);
    return v;
}
void WriteInteger(QIODevice* s, int32_t v) { writeLE<qint32>(s, v); }
int32_t ReadInteger(QIODevice* s) { return readLE<qint32>(s); }

void WriteString(QIODevice* s, const QString& value) {
    // The length written counts cp1251 bytes, not characters.
    const QByteArray bytes = cp1251::fromUnicode(value);
    // No reader accepts more, so a longer string is refused here already.
    if (bytes.size() > MaxStringLength) throw Exception(QStringLiteral("String too large"));
    WriteInteger(s, int32_t(bytes.size()));
    writeExactly(s, bytes.constData(), bytes.size());
}

QString ReadString(QIODevice* s) {
    const int32_t n = ReadInteger(s);
    // A zero or negative length reads as an empty string and consumes no bytes.
    if (n <= 0) return QString();
    if (n > MaxStringLength) throw Exception(QStringLiteral("String too large"));
    QByteArray bytes(n, Qt::Uninitialized);
    readExactly(s, bytes.data(), n);
    return cp1251::toUnicode(bytes);
}

void WriteDouble(QIODevice* s, double v) {
    quint64 bits;
    // Copying the bits keeps NaN payloads and -0.0 exactly.
    std::memcpy(&bits, &v, 8);
    writeLE<quint64>(s, bits);
}
double ReadDouble(QIODevice* s) {
    const quint64 bits = readLE<quint64>(s);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}
void WriteCurrency(QIODevice* s, TCurrencyValue v) { writeLE<qint64>(s, v.scaled); }
TCurrencyValue ReadCurrency(QIODevice* s) { return TCurrencyValue{readLE<qint64>(s)}; }
void WriteBoolean(QIODevice* s, bool v) { WriteByte(s, v ? 1 : 0); }
bool ReadBoolean(QIODevice* s) { return ReadByte(s) != 0; }

double DateTimeToDays(const QDateTime& value) {
    // On days before the epoch, the fraction counts away from zero: 1899-12-29 06:00 gives -1 -
    // 0.25 = -1.25.
    const qint64 days = epoch().date().daysTo(value.date());
    const double fraction = double(value.time().msecsSinceStartOfDay()) / 86400000.0;
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime DaysToDateTime(double days) {
    // Values that are not finite, or more than 3e6 days from the epoch, are refused.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) invalid(QStringLiteral("date-time out of range"));
    const double whole = std::trunc(days);
    // For -1.25, whole is -1 and ms is 21600000, which gives 1899-12-29 06:00 and reverses
    // DateTimeToDays.
    qint64 ms = std::llround(std::fabs(days - whole) * 86400000.0);
    qint64 d = qint64(whole);
    // For example, 0.9999999999 rounds to 86400000 ms, which becomes day 1 at 00:00.
    if (ms >= 86400000) {  // rounding reached the next midnight
        ms -= 86400000;
        d += days >= 0 ? 1 : -1;
    }
    return QDateTime(epoch().date().addDays(d), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

TValueTag VariantTag(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return vtNull;
    const int id = v.typeId();
    // Custom kept types are checked before the built-in type ids.
    if (id == qMetaTypeId<TCurrencyValue>()) return vtCurrency;
    if (id == qMetaTypeId<TDateTimeDays>()) return vtDateTime;
    if (id == qMetaTypeId<TVariantArray>()) return vtArray;
    switch (id) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        return vtInteger;
    case QMetaType::Float: case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
        return vtDateTime;
    case QMetaType::Double:
        return vtFloat;
    case QMetaType::QString: case QMetaType::QChar:
        return vtString;
    case QMetaType::Bool:
        return vtBoolean;
    case QMetaType::QByteArray:
        return vtBytes;
    case QMetaType::QVariantList:
        return vtArray;
    default:
        return vtNull;
    }
}

// Turns kept currency, raw day counts and bounded arrays back into standard Qt values.
QVariant PlainVariant(const QVariant& kept) {
    const int id = kept.typeId();
    if (id == qMetaTypeId<TCurrencyValue>()) return kept.value<TCurrencyValue>().toDouble();
    if (id == qMetaTypeId<TDateTimeDays>()) return DaysToDateTime(kept.value<TDateTimeDays>().days);
    if (id == qMetaTypeId<TVariantArray>()) return kept.value<TVariantArray>().items;
    return kept;
}

QVariant KeptVariant(TFieldType type, const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QVariant();
    // Blob values are converted to ftBlob; BCD values that are not yet currency are scaled to
    // currency, which can throw when out of range.
    if (IsBlobType(type)) return dbvalue::Convert(value, ftBlob, 0, QString());
    if (type == ftBCD && value.typeId() != qMetaTypeId<TCurrencyValue>())
        return QVariant::fromValue(TCurrencyValue::fromDouble(value.toDouble()));
    return value;
}

void WriteVariant(QIODevice* s, const QVariant& v) { writeVariant(s, v, 0); }
QVariant ReadVariant(QIODevice* s) { return readVariant(s, 0); }

int FieldTypeToCode(TFieldType type) { return type >= ftUnknown && type <= ftTypedBinary ? int(type) : 0; }

TFieldType CodeToFieldType(int32_t code) {
    // Only the low byte counts: 0x0105 gives 5. Codes past ftTypedBinary give ftUnknown.
    const int low = code & 0xFF;
    return low <= ftTypedBinary ? TFieldType(low) : ftUnknown;
}

QVariant FieldValueToVariant(TField* field) {
    // Blobs are stored as their raw bytes.
    if (field->IsBlob()) return QVariant(field->AsBytes());
    return KeptVariant(field->DataType(), field->Value());
}

}  // namespace MemSet

namespace {
using namespace MemSet;

void writeVariant(QIODevice* s, const QVariant& v, int depth) {
    const TValueTag tag = VariantTag(v);
    // The tag comes first; vtNull has no payload.
    WriteByte(s, tag);
    switch (tag) {
    case vtInteger: {
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        // An unsigned 64-bit value above the signed range converts to a negative number.
        if (!ok || n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max() ||
            (v.typeId() == QMetaType::ULongLong && v.toULongLong() > quint64(std::numeric_limits<int32_t>::max())))
            throw Exception(QStringLiteral("Integer value %1 does not fit in 32 bits").arg(v.toString()));
        WriteInteger(s, int32_t(n));
        break;
    }
    case vtString: WriteString(s, v.toString()); break;
    case vtFloat: WriteDouble(s, v.toDouble()); break;
    case vtCurrency: WriteCurrency(s, v.value<TCurrencyValue>()); break;
    case vtBoolean: WriteBoolean(s, v.toBool()); break;
    case vtDateTime:
        if (v.typeId() == qMetaTypeId<TDateTimeDays>()) {
            WriteDouble(s, v.value<TDateTimeDays>().days);
            break;
        }
        switch (v.typeId()) {
        case QMetaType::Float: WriteDouble(s, double(v.toFloat())); break;
        case QMetaType::QDate: WriteDouble(s, DateTimeToDays(QDateTime(v.toDate(), QTime(0, 0)))); break;
        case QMetaType::QTime: WriteDouble(s, DateTimeToDays(QDateTime(epoch().date(), v.toTime()))); break;
        default: WriteDouble(s, DateTimeToDays(v.toDateTime())); break;
        }
        break;
    case vtBytes: {
        const QByteArray b = v.toByteArray();
        WriteInteger(s, int32_t(b.size()));
        writeExactly(s, b.constData(), b.size());
        break;
    }
    case vtArray: {
        if (depth >= MaxArrayDepth) throw Exception(QStringLiteral("Array nesting too deep"));
        const bool bounded = v.typeId() == qMetaTypeId<TVariantArray>();
        const int32_t low = bounded ? v.value<TVariantArray>().low : 0;
        const QVariantList list = bounded ? v.value<TVariantArray>().items : v.toList();
        if (qint64(low) + list.size() - 1 > std::numeric_limits<int32_t>::max())
            throw Exception(QStringLiteral("Array bounds out of range"));
        WriteInteger(s, low);
        // The upper bound is low + size - 1, so an empty list with low 0 writes bounds 0 and -1.
        WriteInteger(s, int32_t(qint64(low) + list.size() - 1));
        for (const QVariant& e : list) writeVariant(s, e, depth + 1);
        break;
    }
    case vtNull: break;
    }
}

QVariant readVariant(QIODevice* s, int depth) {
    const uint8_t tag = ReadByte(s);
    switch (tag) {
    case vtInteger: return QVariant(int(ReadInteger(s)));
    case vtString: return QVariant(ReadString(s));
    case vtFloat: return QVariant(ReadDouble(s));
    case vtCurrency: return QVariant::fromValue(ReadCurrency(s));
    case vtBoolean: return QVariant(ReadBoolean(s));
    case vtArray: {
        if (depth >= MaxArrayDepth) invalid(QStringLiteral("arrays nested too deep"));
        const qint64 low = ReadInteger(s), high = ReadInteger(s);
        // Computed in 64 bits: bounds 1 and 3 give 3 elements, and bounds 0 and -1 give 0.
        const qint64 count = high - low + 1;
        // Each element takes at least its tag byte.
        checkCount(s, count, 1, "array count");
        QVariantList list;
        list.reserve(count);
        for (qint64 i = 0; i < count; ++i) list.append(readVariant(s, depth + 1));
        // A nonzero lower bound is kept, so rewriting the array writes the same bounds.
        if (low != 0) return QVariant::fromValue(TVariantArray{int32_t(low), list});
        return list;
    }
    case vtBytes: {
        const int32_t count = ReadInteger(s);
        checkCount(s, count, 1, "byte count");
        QByteArray b(count, Qt::Uninitialized);
        readExactly(s, b.data(), count);
        return b;
    }
    case vtDateTime: {
        const double days = ReadDouble(s);
        const QDateTime dt = DaysToDateTime(days);
        const double back = DateTimeToDays(dt);
        // When converting to QDateTime does not reproduce the exact bits, as with -0.0 or
        // sub-millisecond fractions, the raw day count is kept so saving writes the same bytes.
        if (std::memcmp(&back, &days, sizeof days) != 0) return QVariant::fromValue(TDateTimeDays{days});
        return QVariant(dt);
    }
    case vtNull: return QVariant();
    default: invalid(QStringLiteral("unknown value tag %1").arg(tag));
    }
}
}  // namespace
