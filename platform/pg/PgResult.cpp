#include "platform/pg/PgResult.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QTimeZone>
#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <unistd.h>

#include "platform/core/Win1251.h"

namespace {
// Type oids of the built-in types we map (pg_type.h).
enum : unsigned {
    BOOLOID = 16, BYTEAOID = 17, CHAROID = 18, NAMEOID = 19, INT8OID = 20, INT2OID = 21,
    INT4OID = 23, TEXTOID = 25, OIDOID = 26, JSONOID = 114, XMLOID = 142, FLOAT4OID = 700,
    FLOAT8OID = 701, BPCHAROID = 1042, VARCHAROID = 1043, DATEOID = 1082, TIMEOID = 1083,
    TIMESTAMPOID = 1114, TIMESTAMPTZOID = 1184, TIMETZOID = 1266, BITOID = 1560,
    VARBITOID = 1562, NUMERICOID = 1700, UUIDOID = 2950, JSONBOID = 3802
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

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
    return t.isValid();
}

bool parseDate(const char*& p, const char* end, QDate& d) {
    int y, mo, dd;
    if (!digits(p, end, 4, y) || p >= end || *p++ != '-' || !digits(p, end, 2, mo) || p >= end ||
        *p++ != '-' || !digits(p, end, 2, dd))
        return false;
    d = QDate(y, mo, dd);
    return d.isValid();
}

// "+03", "-05:30", "+05:30:15"
bool parseOffset(const char*& p, const char* end, int& seconds) {
    if (p >= end || (*p != '+' && *p != '-')) return false;
    int sign = *p++ == '-' ? -1 : 1;
    int h = 0, m = 0, s = 0;
    if (!digits(p, end, 2, h)) return false;
    if (p < end && *p == ':') { ++p; if (!digits(p, end, 2, m)) return false; }
    if (p < end && *p == ':') { ++p; if (!digits(p, end, 2, s)) return false; }
    seconds = sign * (h * 3600 + m * 60 + s);
    return true;
}

QString text(const char* s, int n) { return cp1251::toUnicode(QByteArrayView(s, n)); }

// Whole text as a number, the way the server writes them (no blanks, no
// "+"); anything else answers false and takes the general path, so the
// values are those of the general path either way.
template <typename T>
bool plainNumber(const char* data, const char* end, T& value) {
    const auto [ptr, ec] = std::from_chars(data, end, value);
    return ec == std::errc() && ptr == end;
}

#ifdef __GLIBC__
// Timestamps become local-time values. With TZ unset the C library checks
// /etc/localtime again (a file-system call) at every conversion, which
// costs more than the rest of a row; naming that same file once keeps the
// same rules and reads them once. Done before main, while no other thread
// can read the environment.
[[maybe_unused]] const bool zoneNamed = [] {
    if (!std::getenv("TZ") && access("/etc/localtime", R_OK) == 0) setenv("TZ", ":/etc/localtime", 0);
    return true;
}();
#endif
}  // namespace

PgResult::~PgResult() {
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
    return n && *n ? QByteArray(n).toInt() : 0;
}

QVariant PgResult::Value(int row, int column, bool trimFixedChar) const {
    if (PQgetisnull(res_, row, column)) return {};
    return ConvertValue(PQftype(res_, column), PQgetvalue(res_, row, column),
                        PQgetlength(res_, row, column), trimFixedChar);
}

QVariant PgResult::ConvertValue(unsigned typeOid, const char* data, int length, bool trimFixedChar) {
    const char* end = data + length;
    switch (typeOid) {
    case BOOLOID:
        return length > 0 && data[0] == 't';
    case BITOID:
        if (length == 1) return data[0] == '1';
        return text(data, length);
    case INT2OID: case INT4OID: {
        int fast = 0;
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
        if (v == "NaN") return std::numeric_limits<double>::quiet_NaN();
        if (v == "Infinity") return std::numeric_limits<double>::infinity();
        if (v == "-Infinity") return -std::numeric_limits<double>::infinity();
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
        if (parseDate(p, end, d) && p < end && *p++ == ' ' && parseTime(p, end, t)) {
            if (typeOid == TIMESTAMPOID && p == end) return QDateTime(d, t);
            int offset = 0;
            if (typeOid == TIMESTAMPTZOID && parseOffset(p, end, offset) && p == end)
                return QDateTime(d, t, QTimeZone(offset)).toLocalTime();
        }
        return text(data, length);
    }
    default:
        return text(data, length);
    }
}

TFieldType PgResult::FieldType(int column, int* size, bool* fixedChar) const {
    unsigned type = ColumnType(column);
    int mod = ColumnModifier(column);
    int sz = 0;
    bool fixed = false;
    TFieldType ft;
    switch (type) {
    case BOOLOID: ft = ftBoolean; break;
    case BITOID:
        if (mod <= 1) { ft = ftBoolean; break; }
        ft = ftString; sz = mod; break;
    case VARBITOID: ft = mod > 0 ? ftString : ftMemo; sz = mod > 0 ? mod : 0; break;
    case INT2OID: ft = ftSmallint; break;
    case INT4OID: ft = ftInteger; break;
    case INT8OID: case OIDOID: ft = ftLargeint; break;
    case FLOAT4OID: case FLOAT8OID: ft = ftFloat; break;
    case NUMERICOID: ft = ftBCD; break;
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
    if (size) *size = sz;
    if (fixedChar) *fixedChar = fixed;
    return ft;
}
