/*
 * Computes SHA-1 digests, or the SHA-0 form without the schedule's one-bit rotation when HashType
 * is htSHA. Init loads the chaining values. Update feeds bytes through a 64-byte buffer and keeps
 * a 64-bit bit count. Final pads, appends the length, stores the 20-byte digest and wipes the
 * working state, so Init must run again before the next message. UpdateString hashes text as code
 * page 1251 bytes. Working buffers, and on destruction the digest, are zeroed with explicit_bzero.
 */
#include "signature/core/SHA.h"

#include <cstring>
#include <string.h>

#include "platform/core/Win1251.h"

namespace sha_detail {

// Unlike a plain memset, explicit_bzero is not dropped as a dead store. A null pointer or zero
// length does nothing.
void Wipe(void* p, size_t n) {
    if (p && n) explicit_bzero(p, n);
}

// s must be 1 to 31, because a shift by 32 is undefined; the callers use only 1, 5 and 30.
static inline uint32_t rol(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

// Mixes one 64-byte block, read as 16 big-endian words, into the five chaining values over 80
// rounds.
void Compress(uint32_t h[5], const uint8_t block[64], bool sha0) {
    // The 16-word schedule is extended in place, word t living in slot t mod 16.
    uint32_t w[16];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 |
               uint32_t(block[4 * i + 2]) << 8 | uint32_t(block[4 * i + 3]);
    const int rot = sha0 ? 0 : 1;
    auto next = [&](int t) {
        // Word t is built from words t-3, t-8, t-14 and t-16; word t-16 is the one in slot t mod
        // 16, which the new word overwrites.
        const uint32_t x = w[(t - 3) & 15] ^ w[(t - 8) & 15] ^ w[(t - 14) & 15] ^ w[t & 15];
        return w[t & 15] = rot ? rol(x, 1) : x;
    };
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    // Each round moves the five working values down one place, with b rotated by 30, and puts the
    // new sum in a.
    auto round = [&](uint32_t f, uint32_t k, uint32_t wt) {
        const uint32_t tmp = rol(a, 5) + f + e + k + wt;
        e = d;
        d = c;
        c = rol(b, 30);
        b = a;
        a = tmp;
    };
    // Four groups of 20 rounds, each with its own round function, so the
    // loops carry no branch on the round number.
    for (int t = 0; t < 16; ++t) round((b & c) | (~b & d), 0x5A827999, w[t]);
    for (int t = 16; t < 20; ++t) round((b & c) | (~b & d), 0x5A827999, next(t));
    for (int t = 20; t < 40; ++t) round(b ^ c ^ d, 0x6ED9EBA1, next(t));
    for (int t = 40; t < 60; ++t) round((b & c) | (b & d) | (c & d), 0x8F1BBCDC, next(t));
    for (int t = 60; t < 80; ++t) round(b ^ c ^ d, 0xCA62C1D6, next(t));
    // Feed-forward: the block's result is added to the values the block started from.
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    Wipe(w, sizeof w);
}

}  // namespace sha_detail

TSHA::TSHA(TComponent* owner) : TComponent(owner) { Init(); }

TSHA::~TSHA() {
    wipeState();
    sha_detail::Wipe(digest_, sizeof digest_);
}

// These are the standard SHA-1 initial values, which the SHA-0 form also uses; the bit count
// restarts at zero.
void TSHA::Init() {
    h_[0] = 0x67452301;
    h_[1] = 0xEFCDAB89;
    h_[2] = 0x98BADCFE;
    h_[3] = 0x10325476;
    h_[4] = 0xC3D2E1F0;
    countLo_ = countHi_ = 0;
}

void TSHA::hashBlock() { sha_detail::Compress(h_, block_, HashType == THashType::htSHA); }

// The count is kept in bits across two 32-bit halves, carrying into the high half when the low
// half wraps. The fill level is read before the count moves: after 70 bytes the low half is 560,
// so the buffer holds 6 bytes. Null or empty input leaves everything unchanged.
void TSHA::Update(const void* Buffer, uint32_t Count) {
    if (Count == 0 || !Buffer) return;
    const auto* in = static_cast<const uint8_t*>(Buffer);
    uint32_t fill = (countLo_ >> 3) & 63;
    const uint64_t bits = uint64_t(Count) * 8;
    const uint32_t oldLo = countLo_;
    countLo_ += uint32_t(bits);
    countHi_ += uint32_t(bits >> 32) + (countLo_ < oldLo ? 1 : 0);
    while (Count > 0) {
        if (fill == 0 && Count >= 64) {
            // Whole blocks straight from the input: the same as passing
            // them through the buffer, without the copy.
            sha_detail::Compress(h_, in, HashType == THashType::htSHA);
            in += 64;
            Count -= 64;
            continue;
        }
        // Tops up the buffer; a full buffer is hashed and emptied.
        const uint32_t take = std::min<uint32_t>(Count, 64 - fill);
        std::memcpy(block_ + fill, in, take);
        fill += take;
        in += take;
        Count -= take;
        if (fill == 64) {
            hashBlock();
            fill = 0;
        }
    }
}

void TSHA::UpdateByte(uint8_t Value) { Update(&Value, 1); }

// The text is converted to code page 1251 first, so the digest depends on those bytes, not on the
// UTF-16 form. An empty text changes nothing, because Update ignores a zero count.
void TSHA::UpdateString(const QString& Text) {
    QByteArray bytes = cp1251::fromUnicode(Text);
    // Pieces of at most 2048 bytes through a local buffer, as the original
    // component does; the result equals one Update over the whole text.
    uint8_t buffer[2048];
    qsizetype pos = 0;
    while (bytes.size() - pos > 2048) {
        std::memcpy(buffer, bytes.constData() + pos, 2048);
        Update(buffer, 2048);
        pos += 2048;
    }
    const qsizetype rest = bytes.size() - pos;
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, bytes.constData() + pos, size_t(rest));
    Update(buffer, uint32_t(rest));
    // Both the local buffer and the converted copy are zeroed before returning.
    sha_detail::Wipe(buffer, sizeof buffer);
    sha_detail::Wipe(bytes.data(), size_t(bytes.size()));
}

// The length is captured before padding, because padding goes through Update and moves the count.
// Padding is 0x80 and zeros up to 56 bytes into a block, followed by the 8-byte big-endian length.
// With 10 bytes buffered, 46 pad bytes and 8 length bytes fill one block. With 60 buffered, 60 pad
// bytes reach 120, and the length makes 128.
void TSHA::Final() {
    uint8_t count[8];
    for (int i = 0; i < 4; ++i) {
        count[i] = uint8_t(countHi_ >> (24 - 8 * i));
        count[4 + i] = uint8_t(countLo_ >> (24 - 8 * i));
    }
    const uint32_t r = (countLo_ >> 3) & 63;
    uint8_t pad[120] = {0x80};
    Update(pad, r < 56 ? 56 - r : 120 - r);
    Update(count, 8);
    // The digest bytes are the chaining values, each written big-endian.
    for (int i = 0; i < 5; ++i) {
        digest_[4 * i] = uint8_t(h_[i] >> 24);
        digest_[4 * i + 1] = uint8_t(h_[i] >> 16);
        digest_[4 * i + 2] = uint8_t(h_[i] >> 8);
        digest_[4 * i + 3] = uint8_t(h_[i]);
    }
    // The chaining values are zeroed here, so an Update after Final without Init starts from
    // zeros.
    wipeState();
}

void TSHA::wipeState() {
    sha_detail::Wipe(h_, sizeof h_);
    sha_detail::Wipe(block_, sizeof block_);
    countLo_ = countHi_ = 0;
}

void TSHA::GetDigest(uint8_t (&Digest)[20]) const { std::memcpy(Digest, digest_, 20); }

QByteArray TSHA::GetDigest() const {
    return QByteArray(reinterpret_cast<const char*>(digest_), 20);
}

// Upper-case hex, two characters per byte, 40 in all.
QString TSHA::DigestHex() const {
    static const char kHex[] = "0123456789ABCDEF";
    QString s;
    s.reserve(40);
    for (uint8_t b : digest_) {
        s += QLatin1Char(kHex[b >> 4]);
        s += QLatin1Char(kHex[b & 15]);
    }
    return s;
}
