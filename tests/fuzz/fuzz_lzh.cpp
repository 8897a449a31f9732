// LZHUF decoding of arbitrary bytes: the first two bytes give the announced
// size, the rest is the bit stream. Whatever decodes must re-encode and
// decode to the same bytes.
#include <QByteArray>
#include <cstdint>

#include "crypto/lzh.h"

namespace {
QByteArray decode(const QByteArray& in, int64_t size) {
    TLZH lzh;
    QByteArray out;
    int pos = 0;
    lzh.Decode(
        size, [&](const uint8_t* b, uint16_t n, uint16_t& a) { out.append(char(*b)); a = n; },
        [&](uint8_t* b, uint16_t, uint16_t& a) {
            a = pos < in.size() ? 1 : 0;
            if (a) *b = uint8_t(in[pos++]);
        });
    return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 20000) return 0;
    const int64_t textSize = data[0] | data[1] << 8;
    const QByteArray stream(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    QByteArray out;
    try {
        out = decode(stream, textSize);
    } catch (const ElzhException&) {
        return 0;
    }
    if (out.size() != textSize) __builtin_trap();
    TLZH lzh;
    QByteArray coded;
    int pos = 0;
    int64_t n = 0;
    lzh.Encode(
        n, [&](const uint8_t* b, uint16_t c, uint16_t& a) { coded.append(char(*b)); a = c; },
        [&](uint8_t* b, uint16_t, uint16_t& a) {
            a = pos < out.size() ? 1 : 0;
            if (a) *b = uint8_t(out[pos++]);
        });
    if (n != textSize || decode(coded, n) != out) __builtin_trap();
    return 0;
}
