/*
 * Wraps a libpq result and turns each cell into a QVariant by column type oid, from either libpq's
 * text format or its binary format. Value chooses ConvertBinaryValue or ConvertValue depending on
 * whether the result came back binary. For numeric, date and timestamp values with no plain Qt
 * form, the binary decoders rebuild the exact text the server would have written and read it the
 * way the text path does, so both formats give the same variant. FieldType maps a column's type
 * oid and typmod to a dataset field type and size, and all text is decoded from code page 1251.
 */
#include "platform/pg/PgResult.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <QtEndian>
#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <limits>
#include <unistd.h>

#include "platform/core/Win1251.h"
#include "platform/pg/PgConnection.h"

namespace {
// Type oids of the built-in types we map (pg_type.h).
enum : unsigned {
    BOOLOID = 16, BYTEAOID = 17, CHAROID = 18, NAMEOID = 19, INT8OID = 20, INT2OID = 21,
    INT4OID = 23, TEXTOID = 25, OIDOID = 26, JSONOID = 114, XMLOID = 142, FLOAT4OID = 700,
    FLOAT8OID = 701, BPCHAROID = 1042, VARCHAROID = 1043, DATEOID = 1082, TIMEOID = 1083,
    TIMESTAMPOID = 1114, TIMESTAMPTZOID = 1184, TIMETZOID = 1266, BITOID = 1560,
    VARBITOID = 1562, NUMERICOID = 1700, UUIDOID = 2950, JSONBOID = 3802, TIDOID = 27
};

// Returns -1 for any character that is not a hex digit, which makes decodeBytea give up.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes bytea text. It accepts the hex form "\x" followed by digit pairs ("\x0aff" gives the
// bytes 10 and 255) or the escape form. An odd digit count, a bad digit, a lone backslash or a bad
// octal escape returns a null QVariant, and ConvertValue then keeps the raw bytes.
QVariant decodeBytea(const char* s, int n) {
    if (n >= 2 && s[0] == '\\' && s[1] == 'x') {
        if ((n - 2) % 2 != 0) return QVariant();
        QByteArray out((n - 2) / 2, Qt::Uninitialized);
        for (int i = 2, o = 0; i + 1 < n; i += 2, ++o) {
            int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
            if (hi < 0 || lo < 0) return QVariant();
            out[o] = char(hi * 16 + lo);
        }
        return out;
    }
    // The older escape format: \\ and \ooo octal.
    QByteArray out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        if (s[i] != '\\') { out += s[i]; continue; }
        if (i + 1 < n && s[i + 1] == '\\') { out += '\\'; ++i; continue; }
        // An octal escape needs three more characters after the backslash. For example, "\101"
        // gives 1*64 + 0*8 + 1 = 65.
        if (i + 3 < n) {
            int v = 0;
            bool ok = true;
            for (int k = 1; k <= 3; ++k) {
                if (s[i + k] < '0' || s[i + k] > '7') { ok = false; break; }
                v = v * 8 + (s[i + k] - '0');
            }
            if (ok) { out += char(v); i += 3; continue; }
        }
        return QVariant();
    }
    return out;
}

// Reads n digits; false when there are not n digits.
bool digits(const char*& p, const char* end, int n, int& value) {
    // Advances p past every digit it consumes, even when it then fails.
    value = 0;
    for (int i = 0; i < n; ++i) {
        if (p >= end || *p < '0' || *p > '9') return false;
        value = value * 10 + (*p++ - '0');
    }
    return true;
}

// "HH:MM:SS[.ffffff]" to the millisecond (cut, never rounded up past 59.999).
bool parseTime(const char*& p, const char* end, QTime& t) {
    int h, m, s, ms = 0;
    if (!digits(p, end, 2, h) || p >= end || *p++ != ':' || !digits(p, end, 2, m) || p >= end ||
        *p++ != ':' || !digits(p, end, 2, s))
        return false;
    // The fraction's scale runs 100, 10, 1 and then 0, so digits after the third are consumed but
    // add nothing. ".5" gives 500 ms and ".123456" gives 123 ms.
    if (p < end && *p == '.') {
        ++p;
        int scale = 100;
        while (p < end && *p >= '0' && *p <= '9') {
            ms += (*p - '0') * scale;
            scale /= 10;
            ++p;
        }
    }
    if (h == 24) {  // "24:00:00" is allowed for time
        h = 23; m = 59; s = 59; ms = 999;
    }
    t = QTime(h, m, s, ms);
    // Out-of-range fields such as hour 25 give an invalid QTime, so the caller falls back to text.
    return t.isValid();
}

bool parseDate(const char*& p, const char* end, QDate& d) {
    int y, mo, dd;
    if (!digits(p, end, 4, y) || p >= end || *p++ != '-' || !digits(p, end, 2, mo) || p >= end ||
        *p++ != '-' || !digits(p, end, 2, dd))
        return false;
    // A month of 13, or a day past the month's end, gives an invalid QDate and a false result.
    d = QDate(y, mo, dd);
    return d.isValid();
}

// "+03", "-05:30", "+05:30:15"
bool parseOffset(const char*& p, const char* end, int& seconds) {
    if (p >= end || (*p != '+' && *p != '-')) return false;
    // A sign is required. "-05:30" gives -(5*3600 + 30*60) = -19800 seconds.
    int sign = *p++ == '-' ? -1 : 1;
    int h = 0, m = 0, s = 0;
    if (!digits(p, end, 2, h)) return false;
    if (p < end && *p == ':') { ++p; if (!digits(p, end, 2, m)) return false; }
    if (p < end && *p == ':') { ++p; if (!digits(p, end, 2, s)) return false; }
    seconds = sign * (h * 3600 + m * 60 + s);
    return true;
}

// Every text value and every fallback for an unparsed value goes through this code page 1251
// decode.
QString text(const char* s, int n) { return cp1251::toUnicode(QByteArrayView(s, n)); }

// Whole text as a number, the way the server writes them (no blanks, no
// "+"); anything else answers false and takes the general path, so the
// values are those of the general path either way.
template <typename T>
bool plainNumber(const char* data, const char* end, T& value) {
    // Succeeds only when from_chars consumes the whole range. A leading "+" or blanks fail here
    // and are left to the general parser.
    const auto [ptr, ec] = std::from_chars(data, end, value);
    return ec == std::errc() && ptr == end;
}


// --- binary format -------------------------------------------------------------------------

[[noreturn]] void malformed(unsigned typeOid, int length) {
    // Thrown for any binary value whose length or contents do not fit its type.
    throw EPgError(QStringLiteral("Malformed binary value of type %1 (%2 bytes) from the server").arg(typeOid).arg(length));
}

template <typename T>
T bigEndian(const char* p) { return qFromBigEndian<T>(p); }

// Dates and timestamps count from 2000-01-01 (Julian day 2451545).
constexpr qint64 EpochJulianDay = 2451545;
constexpr qint64 MicrosPerDay = Q_INT64_C(86400000000);
// Julian days of 0001-01-01 and 9999-12-31: the dates whose text is read
// as a date.
constexpr qint64 FirstPlainDay = 1721426, LastPlainDay = 5373484;

// The ISO text the server writes for a date outside the years 1..9999 the
// text form is read as a date for ("10000-01-01", "0044-03-15 BC"); such
// values stay texts, so they must be the server's texts exactly.
int appendIsoDate(char* out, const QDate& d, bool* bc) {
    // Qt numbers 1 BC as year -1, so the year is printed as its absolute value with a BC flag.
    // "%04d" pads to four digits, and year 10000 prints all five.
    int y = d.year();
    *bc = y < 0;  // year -1 is 1 BC
    if (y < 0) y = -y;
    return std::snprintf(out, 32, "%04d-%02d-%02d", y, d.month(), d.day());
}

// The binary tid is a 4-byte block number followed by a 2-byte item number, rendered as
// "(block,item)", the same as the text form.
QByteArray tidText(const char* data, int length) {
    if (length != 6) malformed(TIDOID, length);
    return "(" + QByteArray::number(bigEndian<quint32>(data)) + "," + QByteArray::number(bigEndian<quint16>(data + 4)) +
           ")";
}

// Truncates microseconds to milliseconds, never rounding, just as parseTime cuts the fraction.
QTime timeOfDay(qint64 micros) {
    const int ms = int(micros / 1000);
    return QTime::fromMSecsSinceStartOfDay(ms);
}

// Days count from 2000-01-01, and the int32 extremes stand for infinity and -infinity. Inside the
// plain range the value is a QDate. Outside it the value becomes the server's ISO text, with " BC"
// where needed, which is also what the text path keeps, since parseDate rejects such texts.
QVariant binaryDate(const char* data, int length) {
    if (length != 4) malformed(DATEOID, length);
    const qint32 days = bigEndian<qint32>(data);
    if (days == std::numeric_limits<qint32>::max()) return QStringLiteral("infinity");
    if (days == std::numeric_limits<qint32>::min()) return QStringLiteral("-infinity");
    const qint64 jd = EpochJulianDay + days;
    const QDate d = QDate::fromJulianDay(jd);
    if (jd >= FirstPlainDay && jd <= LastPlainDay) return d;
    char buf[48];
    bool bc = false;
    int n = appendIsoDate(buf, d, &bc);
    if (bc) n += std::snprintf(buf + n, sizeof buf - size_t(n), " BC");
    return text(buf, n);
}

QVariant binaryTimestamp(const char* data, int length) {
    if (length != 8) malformed(TIMESTAMPOID, length);
    const qint64 micros = bigEndian<qint64>(data);
    if (micros == std::numeric_limits<qint64>::max()) return QStringLiteral("infinity");
    if (micros == std::numeric_limits<qint64>::min()) return QStringLiteral("-infinity");
    // Division truncates toward zero, so negative values are moved to floor division. micros = -1
    // gives days -1 and tod 86399999999, which is 23:59:59.999999 on the day before the epoch.
    qint64 days = micros / MicrosPerDay, tod = micros % MicrosPerDay;
    if (tod < 0) { tod += MicrosPerDay; --days; }
    const qint64 jd = EpochJulianDay + days;
    const QDate d = QDate::fromJulianDay(jd);
    if (jd >= FirstPlainDay && jd <= LastPlainDay) return QDateTime(d, timeOfDay(tod));
    char buf[80];
    bool bc = false;
    int n = appendIsoDate(buf, d, &bc);
    const qint64 secs = tod / 1000000;
    n += std::snprintf(buf + n, sizeof buf - size_t(n), " %02d:%02d:%02d", int(secs / 3600), int(secs / 60 % 60),
                       int(secs % 60));
    // Trailing zeros of the microseconds are dropped as the server does. 120000 becomes 12 with 2
    // digits, giving ".12".
    if (int frac = int(tod % 1000000)) {
        int digits = 6;
        while (frac % 10 == 0) { frac /= 10; --digits; }
        n += std::snprintf(buf + n, sizeof buf - size_t(n), ".%0*d", digits, frac);
    }
    if (bc) n += std::snprintf(buf + n, sizeof buf - size_t(n), " BC");
    return text(buf, n);
}

// The numeric's decimal text as the server writes it (all dscale digits
// after the point), then read as the text is.
QVariant binaryNumeric(const char* data, int length, bool trimFixedChar) {
    // The 8-byte header holds the group count, the weight (the power of 10000 of the first group),
    // the sign and the display scale. It is followed by the base-10000 digit groups, each of which
    // must be 0..9999.
    if (length < 8) malformed(NUMERICOID, length);
    const int ndigits = bigEndian<qint16>(data), weight = bigEndian<qint16>(data + 2);
    const quint16 sign = bigEndian<quint16>(data + 4);
    const int dscale = bigEndian<quint16>(data + 6);
    if (ndigits < 0 || length != 8 + 2 * ndigits || dscale > 0x3fff) malformed(NUMERICOID, length);
    switch (sign) {
    case 0xC000: return PgResult::ConvertValue(NUMERICOID, "NaN", 3, trimFixedChar);
    case 0xD000: return PgResult::ConvertValue(NUMERICOID, "Infinity", 8, trimFixedChar);
    case 0xF000: return PgResult::ConvertValue(NUMERICOID, "-Infinity", 9, trimFixedChar);
    case 0x0000: case 0x4000: break;
    default: malformed(NUMERICOID, length);
    }
    // Groups outside the stored ones read as 0, because the server omits leading and trailing zero
    // groups.
    auto digit = [&](int i) -> int {
        if (i < 0 || i >= ndigits) return 0;
        const int v = bigEndian<qint16>(data + 8 + 2 * i);
        if (v < 0 || v > 9999) malformed(NUMERICOID, length);
        return v;
    };
    // The 8 bytes cover the sign, a leading zero and the point, 4 bytes cover each integer group,
    // and 1 byte covers each scale digit. Weight 0 with dscale 2 needs 8 + 4 + 2 = 14.
    const size_t need = 8 + 4 * size_t(std::max(weight + 1, 1)) + size_t(dscale);
    char stack[128];
    std::unique_ptr<char[]> heap;
    char* out = need <= sizeof stack ? stack : (heap = std::make_unique<char[]>(need)).get();
    char* p = out;
    if (sign == 0x4000) *p++ = '-';
    int d = 0;
    // With a negative weight the integer part is "0" and the fraction starts at group weight + 1.
    // For weight -2 the first fraction group is the absent group -1, giving "0000". With groups
    // {5000} and dscale 5 the result is "0.00005".
    if (weight < 0) {
        *p++ = '0';
        d = weight + 1;
    } else {
        // The first group without its leading zeros, the others four digits each.
        p = std::to_chars(p, out + need, digit(0)).ptr;
        for (d = 1; d <= weight; ++d) {
            const int v = digit(d);
            p[0] = char('0' + v / 1000); p[1] = char('0' + v / 100 % 10);
            p[2] = char('0' + v / 10 % 10); p[3] = char('0' + v % 10);
            p += 4;
        }
    }
    if (dscale > 0) {
        *p++ = '.';
        char* const end = p + dscale;
        for (; p < end; ++d) {
            const int v = digit(d);
            const char four[4] = {char('0' + v / 1000), char('0' + v / 100 % 10), char('0' + v / 10 % 10),
                                  char('0' + v % 10)};
            for (int k = 0; k < 4 && p < end; ++k) *p++ = four[k];
        }
    }
    // The digits go through the text conversion, so the variant is whatever the text path makes of
    // the same value.
    return PgResult::ConvertValue(NUMERICOID, out, int(p - out), trimFixedChar);
}

#ifdef __GLIBC__
// Timestamps become local-time values. With TZ unset the C library checks
// /etc/localtime again (a file-system call) at every conversion, which
// costs more than the rest of a row; naming that same file once keeps the
// same rules and reads them once. Done before main, while no other thread
// can read the environment.
[[maybe_unused]] const bool zoneNamed = [] {
    // Passing 0 as setenv's last argument never replaces a TZ that is set. The file must be
    // readable, or nothing changes.
    if (!std::getenv("TZ") && access("/etc/localtime", R_OK) == 0) setenv("TZ", ":/etc/localtime", 0);
    return true;
}();
#endif
}  // namespace

// A result without fields, such as a command's, is treated as text, and a null result is allowed.
PgResult::PgResult(pg_result* result)
    : res_(result), binary_(result && PQnfields(result) > 0 && PQbinaryTuples(result)) {}

PgResult::~PgResult() {
    // The object owns the libpq result and frees it exactly once, which is why copying is deleted.
    if (res_) PQclear(res_);
}

int PgResult::Rows() const { return PQntuples(res_); }
int PgResult::Columns() const { return PQnfields(res_); }
QString PgResult::ColumnName(int column) const {
    const char* n = PQfname(res_, column);
    return n ? cp1251::toUnicode(QByteArrayView(n)) : QString();
}
unsigned PgResult::ColumnType(int column) const { return PQftype(res_, column); }
int PgResult::ColumnModifier(int column) const { return PQfmod(res_, column); }
unsigned PgResult::ColumnTable(int column) const { return PQftable(res_, column); }
int PgResult::ColumnTableColumn(int column) const { return PQftablecol(res_, column); }
bool PgResult::IsNull(int row, int column) const { return PQgetisnull(res_, row, column); }
const char* PgResult::RawValue(int row, int column) const { return PQgetvalue(res_, row, column); }
int PgResult::RawLength(int row, int column) const { return PQgetlength(res_, row, column); }

int PgResult::AffectedRows() const {
    const char* n = PQcmdTuples(res_);
    // PQcmdTuples gives an empty string for commands that report no count, which reads as 0 here.
    return n && *n ? QByteArray(n).toInt() : 0;
}

QVariant PgResult::Value(int row, int column, bool trimFixedChar) const {
    // NULL becomes an invalid QVariant before any type conversion.
    if (PQgetisnull(res_, row, column)) return {};
    const unsigned type = PQftype(res_, column);
    const char* data = PQgetvalue(res_, row, column);
    const int length = PQgetlength(res_, row, column);
    return binary_ ? ConvertBinaryValue(type, data, length, trimFixedChar)
                   : ConvertValue(type, data, length, trimFixedChar);
}

QByteArray PgResult::TidText(int row, int column) const {
    const char* data = PQgetvalue(res_, row, column);
    const int length = PQgetlength(res_, row, column);
    // In text format the value already is "(block,item)" and is returned as sent.
    return binary_ ? tidText(data, length) : QByteArray(data, length);
}

bool PgResult::BinarySafe(unsigned typeOid) {
    switch (typeOid) {
    case BOOLOID: case INT2OID: case INT4OID: case INT8OID: case OIDOID: case FLOAT8OID: case NUMERICOID:
    case TEXTOID: case VARCHAROID: case BPCHAROID: case NAMEOID: case BYTEAOID:
    case DATEOID: case TIMEOID: case TIMESTAMPOID: case TIDOID:
        return true;
    default:
        // float4 (its text is the shortest float text, read back as a
        // double), zoned and other types keep the text form.
        return false;
    }
}

QVariant PgResult::ConvertBinaryValue(unsigned typeOid, const char* data, int length, bool trimFixedChar) {
    auto need = [&](int n) { if (length != n) malformed(typeOid, length); };
    switch (typeOid) {
    // A binary bool is one byte, and any nonzero byte is true, as 't' is in text.
    case BOOLOID: need(1); return data[0] != 0;
    case INT2OID: need(2); return int(bigEndian<qint16>(data));
    case INT4OID: need(4); return int(bigEndian<qint32>(data));
    case INT8OID: need(8); return qlonglong(bigEndian<qint64>(data));
    // An oid is unsigned 32-bit and can exceed int, so it becomes a qlonglong, the same type as in
    // the text path.
    case OIDOID: need(4); return qlonglong(bigEndian<quint32>(data));
    case FLOAT8OID: {
        need(8);
        const quint64 bits = bigEndian<quint64>(data);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Any NaN bit pattern becomes the same quiet NaN that the text "NaN" gives.
        if (std::isnan(v)) return std::numeric_limits<double>::quiet_NaN();  // as "NaN" reads
        return v;
    }
    case NUMERICOID: return binaryNumeric(data, length, trimFixedChar);
    case TEXTOID: case VARCHAROID: case BPCHAROID: case NAMEOID:
        return ConvertValue(typeOid, data, length, trimFixedChar);  // the same bytes as the text form
    // The binary form is the raw bytes, which is what decoding the hex text yields.
    case BYTEAOID: return QByteArray(data, length);
    case DATEOID: return binaryDate(data, length);
    case TIMEOID: {
        need(8);
        const qint64 micros = bigEndian<qint64>(data);
        // A time of exactly one day's microseconds is "24:00:00", and it maps to the same last
        // millisecond that parseTime gives.
        if (micros < 0 || micros > MicrosPerDay) malformed(typeOid, length);
        if (micros == MicrosPerDay) return QTime(23, 59, 59, 999);  // "24:00:00"
        return timeOfDay(micros);
    }
    case TIMESTAMPOID: return binaryTimestamp(data, length);
    case TIDOID: {
        const QByteArray t = tidText(data, length);
        // The tid text goes through the default text case, so both formats yield the same QString.
        return ConvertValue(typeOid, t.constData(), int(t.size()), trimFixedChar);
    }
    default:
        // Reached only for types BinarySafe rejects, which must never be fetched in binary.
        malformed(typeOid, length);
    }
}

QVariant PgResult::ConvertValue(unsigned typeOid, const char* data, int length, bool trimFixedChar) {
    const char* end = data + length;
    switch (typeOid) {
    case BOOLOID:
        // Any text not starting with 't' reads as false, including an empty one.
        return length > 0 && data[0] == 't';
    case BITOID:
        // Only a single-bit text becomes a boolean, and longer bit strings stay texts.
        if (length == 1) return data[0] == '1';
        return text(data, length);
    case INT2OID: case INT4OID: {
        int fast = 0;
        // If neither parser accepts the text, such as an out-of-range number, the value stays a
        // QString.
        if (plainNumber(data, end, fast)) return fast;
        bool ok = false;
        int v = QByteArrayView(data, length).toInt(&ok);
        return ok ? QVariant(v) : QVariant(text(data, length));
    }
    case INT8OID: case OIDOID: {
        qlonglong fast = 0;
        if (plainNumber(data, end, fast)) return fast;
        bool ok = false;
        qlonglong v = QByteArrayView(data, length).toLongLong(&ok);
        return ok ? QVariant(v) : QVariant(text(data, length));
    }
    case FLOAT4OID: case FLOAT8OID: case NUMERICOID: {
        QByteArrayView v(data, length);
        // The server's special values start with a letter (or "-I"); a
        // number is tried first.
        const bool special =
            length > 0 && (data[0] == 'N' || data[0] == 'I' || (data[0] == '-' && length > 1 && data[1] == 'I'));
        if (special) {
            if (v == "NaN") return std::numeric_limits<double>::quiet_NaN();
            if (v == "Infinity") return std::numeric_limits<double>::infinity();
            if (v == "-Infinity") return -std::numeric_limits<double>::infinity();
        }
        // Both parsers round correctly, so they agree wherever the fast one
        // takes the text.
        double fast = 0;
        if (plainNumber(data, end, fast)) return fast;
        bool ok = false;
        double d = v.toDouble(&ok);
        return ok ? QVariant(d) : QVariant(text(data, length));
    }
    case BPCHAROID: {
        int n = length;
        // Blanks are trimmed only from the end, and only bpchar values are trimmed.
        if (trimFixedChar)
            while (n > 0 && data[n - 1] == ' ') --n;
        return text(data, n);
    }
    case BYTEAOID: {
        QVariant v = decodeBytea(data, length);
        if (v.isNull()) return QByteArray(data, length);  // not a bytea text: keep the bytes
        return v;
    }
    case DATEOID: {
        const char* p = data;
        QDate d;
        // The whole text must be the date, so "infinity" or a trailing " BC" falls back to text.
        if (parseDate(p, end, d) && p == end) return d;
        return text(data, length);  // infinity, BC dates
    }
    case TIMEOID: case TIMETZOID: {
        const char* p = data;
        QTime t;
        if (parseTime(p, end, t)) return t;
        return text(data, length);
    }
    case TIMESTAMPOID: case TIMESTAMPTZOID: {
        const char* p = data;
        QDate d;
        QTime t;
        // Both timestamp types need a date, one blank and a time. A plain timestamp must end
        // there, while a zoned one must be followed by an offset and then end.
        if (parseDate(p, end, d) && p < end && *p++ == ' ' && parseTime(p, end, t)) {
            if (typeOid == TIMESTAMPOID && p == end) return QDateTime(d, t);
            int offset = 0;
            // The fixed offset is applied and the value is shown in local time, under the TZ rules
            // named at start-up.
            if (typeOid == TIMESTAMPTZOID && parseOffset(p, end, offset) && p == end)
                return QDateTime(d, t, QTimeZone(offset)).toLocalTime();
        }
        return text(data, length);
    }
    default:
        return text(data, length);
    }
}

// Maps the column's type oid and typmod to a field type and size. The size stays 0 for types
// without a length, and unknown types become memo.
TFieldType PgResult::FieldType(int column, int* size, bool* fixedChar) const {
    unsigned type = ColumnType(column);
    int mod = ColumnModifier(column);
    int sz = 0;
    bool fixed = false;
    TFieldType ft;
    switch (type) {
    case BOOLOID: ft = ftBoolean; break;
    case BITOID:
        // A typmod of -1 (no declared length) or 1 both give a boolean.
        if (mod <= 1) { ft = ftBoolean; break; }
        ft = ftString; sz = mod; break;
    case VARBITOID: ft = mod > 0 ? ftString : ftMemo; sz = mod > 0 ? mod : 0; break;
    case INT2OID: ft = ftSmallint; break;
    case INT4OID: ft = ftInteger; break;
    case INT8OID: case OIDOID: ft = ftLargeint; break;
    case FLOAT4OID: case FLOAT8OID: ft = ftFloat; break;
    case NUMERICOID: ft = ftBCD; break;
    // A bpchar typmod is the length plus 4, so char(10) has typmod 14 and size 10. Without a
    // typmod the size is 1.
    case BPCHAROID: ft = ftString; sz = mod > 4 ? mod - 4 : 1; fixed = true; break;
    case VARCHAROID:
        if (mod > 4) { ft = ftString; sz = mod - 4; } else ft = ftMemo;
        break;
    case CHAROID: ft = ftString; sz = 1; break;
    case NAMEOID: ft = ftString; sz = 63; break;
    case UUIDOID: ft = ftString; sz = 36; break;
    case TEXTOID: case JSONOID: case JSONBOID: case XMLOID: ft = ftMemo; break;
    case BYTEAOID: ft = ftBlob; break;
    case DATEOID: ft = ftDate; break;
    case TIMEOID: case TIMETZOID: ft = ftTime; break;
    case TIMESTAMPOID: case TIMESTAMPTZOID: ft = ftDateTime; break;
    default: ft = ftMemo; break;
    }
    // Either out-pointer may be null, and it is then not written.
    if (size) *size = sz;
    if (fixedChar) *fixedChar = fixed;
    return ft;
}
