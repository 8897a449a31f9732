/*
 * Converts key and signature text in two ways: hex digit strings to and from TvlPoint integers, at
 * four upper-case hex digits per 16-bit digit, and hex byte strings to and from unpadded Base64.
 * TBase64 is a streaming coder. Bytes or characters go in one at a time, pos_ and pending_ carry
 * the partial group between calls, and EncodeResult or DecodeResult completes the group and hands
 * over the text. Buffers that held key text are overwritten through WipeString before they are
 * released.
 */
#include "crypto/ECCrypt_text.h"

#include <string.h>

#include "crypto/ECCrypt_integer.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char kHex[] = "0123456789ABCDEF";

// Only upper-case digits are recognised; lower-case letters and every other character read as 0,
// which matches the upper-case text that appendHexByte writes.
int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return 0;
}

void appendHexByte(QString& s, uint32_t b) {
    s += QLatin1Char(kHex[(b >> 4) & 15]);
    s += QLatin1Char(kHex[b & 15]);
}
}  // namespace

void WipeString(QString& s) {
    // Calling data() on a shared string would detach it and zero only the fresh copy, so only a
    // detached buffer is overwritten; clear() then drops this string's reference.
    if (s.isDetached() && !s.isEmpty()) explicit_bzero(s.data(), size_t(s.size()) * sizeof(QChar));
    s.clear();
}

TBase64::~TBase64() {
    WipeString(result_);
    pending_ = 0;
}

void TBase64::Reset() {
    pos_ = 0;
    pending_ = 0;
    WipeString(result_);
    // Room for every key text up front: growing would leave copies behind.
    result_.reserve(128);
}

int TBase64::CharValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z') return u - u'A';
    if (u >= u'a' && u <= u'z') return u - u'a' + 26;
    if (u >= u'0' && u <= u'9') return u - u'0' + 52;
    if (u == u'+') return 62;
    if (u == u'/') return 63;
    return 0;
}

QChar TBase64::ValueChar(int v) { return QLatin1Char(kAlphabet[v & 63]); }

// pos_ counts the bytes taken so far of the current three-byte group; pending_ keeps the previous
// byte, whose low bits have not yet been emitted.
void TBase64::EncodeByte(uint8_t b) {
    switch (pos_) {
    case 0:
        result_ += ValueChar(b >> 2);
        pending_ = b;
        pos_ = 1;
        break;
    case 1:
        result_ += ValueChar(int((pending_ & 3) << 4 | b >> 4));
        pending_ = b;
        pos_ = 2;
        break;
    default:
        result_ += ValueChar(int((pending_ & 15) << 2 | b >> 6));
        result_ += ValueChar(b & 63);
        pending_ = 0;
        pos_ = 0;
        break;
    }
}

// Example: the single byte FF emits '/' for its top six bits; the padding zero byte then emits 'w'
// for the remaining bits 11 followed by four zero bits, giving "/w".
QString TBase64::EncodeResult() {
    if (pos_ != 0) EncodeByte(0);
    QString out = result_;
    result_.clear();  // shared with out now; out's holder wipes it
    return out;
}

// Four characters carry 24 bits. Each call emits a byte once eight bits are available and keeps
// the leftover bits, already shifted into place, in pending_.
void TBase64::DecodeChar(QChar c) {
    const uint32_t v = uint32_t(CharValue(c));
    switch (pos_) {
    case 0:
        pending_ = v * 4;
        pos_ = 1;
        break;
    case 1:
        appendHexByte(result_, pending_ + v / 16);
        pending_ = (v * 16) & 255;
        pos_ = 2;
        break;
    case 2:
        appendHexByte(result_, pending_ + v / 4);
        pending_ = (v * 64) & 255;
        pos_ = 3;
        break;
    default:
        appendHexByte(result_, pending_ + v);
        pending_ = 0;
        pos_ = 0;
        break;
    }
}

// Decoding "/w": the 'w' completes byte FF and leaves pending_ at 0, so no completing character is
// added and the result is "FF".
QString TBase64::DecodeResult() {
    if (pending_ != 0) DecodeChar(ValueChar(2));
    QString out = result_;
    result_.clear();
    return out;
}

QString HexToBase64(const QString& hex) {
    TBase64 coder;
    // An odd final digit has no partner and is skipped.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        coder.EncodeByte(uint8_t(hexValue(hex[i]) * 16 + hexValue(hex[i + 1])));
    return coder.EncodeResult();
}

QString Base64ToHex(const QString& text) {
    TBase64 coder;
    for (QChar c : text) coder.DecodeChar(c);
    return coder.DecodeResult();
}

bool HexToVl(const QString& hex, TvlPoint& v) {
    const qsizetype groups = hex.size() / 4;
    if (groups > TvlPoint::kCapacity) return false;
    TvlPoint::Clear(v);
    for (qsizetype g = 0; g < groups; ++g) {
        uint32_t digit = 0;
        for (int i = 0; i < 4; ++i) digit = digit * 16 + uint32_t(hexValue(hex[4 * g + i]));
        // Example: "0001ABCD" gives two groups, d[1] = 0x0001 and d[0] = 0xABCD, so L = 2; for
        // "0000ABCD" the zero top digit is trimmed and L = 1.
        v.d[groups - 1 - g] = digit;
    }
    v.L = int(groups);
    while (v.L > 0 && v.d[v.L - 1] == 0) --v.L;
    return true;
}

QString VlToHex(const TvlPoint& v) {
    QString s;
    // Reserving the largest size up front stops growth from leaving copies of the digits in freed
    // memory.
    s.reserve(4 * TvlPoint::kCapacity);
    // An integer with L = 0 gives the empty string.
    for (int i = v.L - 1; i >= 0; --i) {
        appendHexByte(s, v.d[i] >> 8);
        appendHexByte(s, v.d[i] & 255);
    }
    return s;
}
