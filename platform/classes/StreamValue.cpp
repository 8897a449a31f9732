/*
 * Builds stream values in the encodings the class library's writer chooses, and converts the
 * 80-bit extended float to and from its 10 stream bytes. Each factory starts from a default value
 * and sets only the tag and the field that tag uses. The float conversion has a copying path for
 * x86 long double and a bit-by-bit path for other hosts.
 */
#include "platform/classes/StreamValue.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "platform/core/Win1251.h"

// Wide strings are returned as they are and UTF-8 strings are decoded. Every other tag,
// identifiers included, is read from bytes as code page 1251.
QString TStreamValue::toText() const {
    switch (type) {
    case TValueType::vaWString: return wide;
    case TValueType::vaUTF8String: return QString::fromUtf8(bytes);
    default: return cp1251::toUnicode(bytes);
    }
}

// Picks the narrowest tag whose range holds the value. For example, 200 exceeds 127 but fits
// -32768..32767, so it becomes vaInt16. The integer field always holds the full value whatever the
// tag.
TStreamValue TStreamValue::Integer(qint64 value) {
    TStreamValue v;
    v.integer = value;
    if (value >= -128 && value <= 127) v.type = TValueType::vaInt8;
    else if (value >= -32768 && value <= 32767) v.type = TValueType::vaInt16;
    else if (value >= INT32_MIN && value <= INT32_MAX) v.type = TValueType::vaInt32;
    else v.type = TValueType::vaInt64;
    return v;
}

TStreamValue TStreamValue::Ident(const QByteArray& ident) {
    TStreamValue v;
    v.type = TValueType::vaIdent;
    v.bytes = ident;
    return v;
}

TStreamValue TStreamValue::Boolean(bool value) {
    TStreamValue v;
    // The integer field is set to 0/1 as well, so the value can also be read as a number.
    v.type = value ? TValueType::vaTrue : TValueType::vaFalse;
    v.integer = value ? 1 : 0;
    return v;
}

TStreamValue TStreamValue::RawString(const QByteArray& bytes) {
    TStreamValue v;
    // The 255 limit counts bytes, not characters. A 255-byte string stays vaString and a 256-byte
    // one becomes vaLString.
    v.type = bytes.size() <= 255 ? TValueType::vaString : TValueType::vaLString;
    v.bytes = bytes;
    return v;
}

TStreamValue TStreamValue::String(const QString& text) {
    // The length check in RawString sees the bytes after 1251 encoding.
    return RawString(cp1251::fromUnicode(text));
}

TStreamValue TStreamValue::Extended(long double value) {
    TStreamValue v;
    v.type = TValueType::vaExtended;
    v.bytes = ExtendedToBytes(value);
    return v;
}

TStreamValue TStreamValue::Binary(const QByteArray& data) {
    TStreamValue v;
    v.type = TValueType::vaBinary;
    v.bytes = data;
    return v;
}

TStreamValue TStreamValue::Set(std::vector<QByteArray> idents) {
    TStreamValue v;
    v.type = TValueType::vaSet;
    v.set = std::move(idents);
    return v;
}

TStreamValue TStreamValue::Nil() {
    TStreamValue v;
    v.type = TValueType::vaNil;
    return v;
}

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
// The x87 long double keeps its 10 significant bytes first, and the rest of sizeof(long double) is
// padding. Only those 10 bytes are stored.
QByteArray ExtendedToBytes(long double value) {
    char raw[sizeof(long double)] = {};
    std::memcpy(raw, &value, sizeof value);
    return QByteArray(raw, 10);
}

long double ExtendedFromBytes(const QByteArray& tenBytes) {
    long double value = 0;
    // Any input that is not exactly 10 bytes reads as 0.
    if (tenBytes.size() != 10) return 0;
    std::memcpy(&value, tenBytes.constData(), 10);
    return value;
}
#else
// Portable path: sign, 15-bit biased exponent, 64-bit mantissa with an
// explicit integer bit.
QByteArray ExtendedToBytes(long double value) {
    unsigned char raw[10] = {};
    uint16_t signExp = std::signbit(value) ? 0x8000 : 0;
    uint64_t mant = 0;
    // NaN sets the integer bit and the top fraction bit, while infinity sets only the integer bit.
    // Both use the all-ones exponent.
    if (std::isnan(value)) { signExp |= 0x7FFF; mant = 0xC000000000000000ull; }
    else if (std::isinf(value)) { signExp |= 0x7FFF; mant = 0x8000000000000000ull; }
    else if (value != 0) {
        int exp = 0;
        // Worked value 1.0: frexp gives 0.5 with exponent 1, so biased is 16383 (0x3FFF). The
        // mantissa 0.5·2^64 is 2^63, which is the explicit integer bit alone.
        long double m = std::frexp(std::fabs(value), &exp);  // [0.5, 1)
        int biased = exp - 1 + 16383;
        // When the biased exponent would be 0 or less, the mantissa is shifted right and the field
        // is stored as 0. This matches the reader, which treats field 0 as exponent 1.
        if (biased <= 0) { m = std::ldexp(m, biased - 1); biased = 0; }
        mant = uint64_t(std::ldexp(m, 64));
        signExp |= uint16_t(biased);
    }
    std::memcpy(raw, &mant, 8);
    raw[8] = uint8_t(signExp & 0xFF);
    raw[9] = uint8_t(signExp >> 8);
    return QByteArray(reinterpret_cast<const char*>(raw), 10);
}

long double ExtendedFromBytes(const QByteArray& tenBytes) {
    if (tenBytes.size() != 10) return 0;
    uint64_t mant = 0;
    std::memcpy(&mant, tenBytes.constData(), 8);
    // Byte 8 is the low byte and byte 9 the high byte of the sign and exponent word.
    const uint16_t signExp = uint16_t(uint8_t(tenBytes[8]) | (uint8_t(tenBytes[9]) << 8));
    const int exp = signExp & 0x7FFF;
    long double v;
    // Shifting out the integer bit leaves the fraction. Any remaining bit means NaN, and none
    // means infinity.
    if (exp == 0x7FFF) v = (mant << 1) ? NAN : INFINITY;
    else v = std::ldexp((long double)mant, (exp ? exp : 1) - 16383 - 63);
    return (signExp & 0x8000) ? -v : v;
}
#endif
