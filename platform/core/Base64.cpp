/*
 * Converts bytes to and from standard Base64 text. encode packs each three input bytes into a
 * 24-bit value and writes four alphabet characters, padding a short tail with "=". decode gathers
 * six bits for each recognised character and writes three bytes once four characters have built
 * up.
 */
#include "platform/core/Base64.h"

namespace base64 {
namespace {
constexpr char kAlphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

QByteArray encode(QByteArrayView data) {
    QByteArray out;
    out.reserve((data.size() + 2) / 3 * 4);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    qsizetype i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // A tail of one byte gives two characters plus "==", and a tail of two bytes gives three
    // characters plus "=". For example, the single byte 'M' gives "TQ==".
    const qsizetype rest = data.size() - i;
    if (rest == 1) {
        const unsigned v = p[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const unsigned v = (p[i] << 16) | (p[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

QByteArray decode(QByteArrayView text) {
    QByteArray out;
    out.reserve(text.size() / 4 * 3 + 2);
    unsigned acc = 0;
    int n = 0;
    for (char ch : text) {
        const int v = valueOf(static_cast<unsigned char>(ch));
        if (v < 0) continue;
        acc = (acc << 6) | unsigned(v);
        if (++n == 4) {
            out += char((acc >> 16) & 0xFF);
            out += char((acc >> 8) & 0xFF);
            out += char(acc & 0xFF);
            acc = 0;
            n = 0;
        }
    }
    // Three leftover characters hold 18 bits; shifting by 6 aligns them to 24 bits, so the top two
    // bytes come out. Two leftover characters hold 12 bits, shift by 12 and give one byte.
    if (n == 3) {
        acc <<= 6;
        out += char((acc >> 16) & 0xFF);
        out += char((acc >> 8) & 0xFF);
    } else if (n == 2) {
        acc <<= 12;
        out += char((acc >> 16) & 0xFF);
    }
    return out;
}
}  // namespace base64
