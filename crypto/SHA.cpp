/*
 * Computes SHA-1 digests, or SHA-0 when HashType is htSHA, for the TSHA component. The block
 * function has two forms: a portable one with the 80 rounds written out, and one that uses the x86
 * SHA instructions. CompressBlocks chooses between them at run time from a cached CPU check and a
 * switch that tests can set. TSHA gathers input into a 64-byte buffer and keeps the message length
 * in bits as a low and a high 32-bit word. Final pads the message, stores the big-endian digest
 * and wipes the working state, so Init or Reset must come before the next message.
 */
#include "crypto/SHA.h"

#include <atomic>
#include <cstring>
#include <string.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define JA_SHA_X86 1
#endif

#include "platform/core/Win1251.h"

namespace sha_detail {

// Uses explicit_bzero so the compiler cannot drop the store even when the memory is never read
// again; a null pointer or a zero length does nothing.
void Wipe(void* p, size_t n) {
    if (p && n) explicit_bzero(p, n);
}

namespace {
// Callers only pass 1, 5 and 30, so the right shift by 32 - s always stays below 32 bits.
inline uint32_t rol(uint32_t v, int s) { return (v << s) | (v >> (32 - s)); }

// memcpy allows unaligned input; on little-endian GCC one byte swap gives the big-endian word, and
// otherwise the word is built byte by byte.
inline uint32_t loadBigEndian(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
#if defined(__GNUC__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap32(v);
#else
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
#endif
}

// The 80 rounds written out with the five words renamed instead of moved,
// and the 16-word schedule extended in place (word t in slot t mod 16).
template <bool Sha0>
void portable(uint32_t h[5], const uint8_t* data, size_t blocks) {
    uint32_t w[16];
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (; blocks > 0; --blocks, data += 64) {
        for (int i = 0; i < 16; ++i) w[i] = loadBigEndian(data + 4 * i);
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d, e0 = e;
// Word t is w[t-3]^w[t-8]^w[t-14]^w[t-16]: with slots taken mod 16, (i+13)&15 is t-3, (i+8)&15 is
// t-8, (i+2)&15 is t-14 and i&15 is t-16, the slot that is overwritten. SHA-0 differs from SHA-1
// only in leaving out the rotate by 1.
#define JA_W(i) (w[(i) & 15] = Sha0 ? (w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15]) \
                                    : rol(w[((i) + 13) & 15] ^ w[((i) + 8) & 15] ^ w[((i) + 2) & 15] ^ w[(i) & 15], 1))
// Each round adds into u and rotates x in place, and JA_FIVE shifts the five names by one position
// per round, so after five rounds a..e are back in their starting roles. z^(x&(y^z)) is the choose
// function and R3 is majority.
#define JA_R0(v, x, y, z, u, i) u += (z ^ (x & (y ^ z))) + w[i] + 0x5A827999u + rol(v, 5); x = rol(x, 30);
#define JA_R1(v, x, y, z, u, i) u += (z ^ (x & (y ^ z))) + JA_W(i) + 0x5A827999u + rol(v, 5); x = rol(x, 30);
#define JA_R2(v, x, y, z, u, i) u += (x ^ y ^ z) + JA_W(i) + 0x6ED9EBA1u + rol(v, 5); x = rol(x, 30);
#define JA_R3(v, x, y, z, u, i) u += ((x & y) | (z & (x | y))) + JA_W(i) + 0x8F1BBCDCu + rol(v, 5); x = rol(x, 30);
#define JA_R4(v, x, y, z, u, i) u += (x ^ y ^ z) + JA_W(i) + 0xCA62C1D6u + rol(v, 5); x = rol(x, 30);
#define JA_FIVE(R, i) R(a, b, c, d, e, i) R(e, a, b, c, d, i + 1) R(d, e, a, b, c, i + 2) R(c, d, e, a, b, i + 3) \
                      R(b, c, d, e, a, i + 4)
        // Rounds 0-15 read the loaded words directly; round 15 stands alone so that rounds 16-19,
        // which have the same function but must extend the schedule, can use JA_R1.
        JA_FIVE(JA_R0, 0) JA_FIVE(JA_R0, 5) JA_FIVE(JA_R0, 10)
        JA_R0(a, b, c, d, e, 15) JA_R1(e, a, b, c, d, 16) JA_R1(d, e, a, b, c, 17) JA_R1(c, d, e, a, b, 18)
        JA_R1(b, c, d, e, a, 19)
        JA_FIVE(JA_R2, 20) JA_FIVE(JA_R2, 25) JA_FIVE(JA_R2, 30) JA_FIVE(JA_R2, 35)
        JA_FIVE(JA_R3, 40) JA_FIVE(JA_R3, 45) JA_FIVE(JA_R3, 50) JA_FIVE(JA_R3, 55)
        JA_FIVE(JA_R4, 60) JA_FIVE(JA_R4, 65) JA_FIVE(JA_R4, 70) JA_FIVE(JA_R4, 75)
#undef JA_FIVE
#undef JA_R4
#undef JA_R3
#undef JA_R2
#undef JA_R1
#undef JA_R0
#undef JA_W
        a += a0;
        // Feed-forward: adds the block's starting words, as the compression function requires.
        b += b0;
        c += c0;
        d += d0;
        e += e0;
    }
    h[0] = a;
    h[1] = b;
    h[2] = c;
    h[3] = d;
    h[4] = e;
    // The schedule holds words derived from the message, so it is wiped before return.
    Wipe(w, sizeof w);
}

#ifdef JA_SHA_X86
// Four rounds per step on the SHA extensions: step G hashes schedule words
// 4G..4G+3 held in m[G % 4] and prepares the words later steps need.
template <int G>
__attribute__((target("sha,sse4.1,ssse3"))) inline void shaSteps(__m128i& abcd, __m128i& e0, __m128i& e1,
                                                               __m128i (&m)[4]) {
    // Recursion at compile time over G = 0..19. Each step runs rounds 4G..4G+3, and G/5 selects
    // the function and constant group. msg1 (steps 1-16), the xor (steps 2-17) and msg2 (steps
    // 3-18) build the later schedule words in the m slot that is free at that point. e0 and e1
    // take turns holding the saved abcd from which sha1nexte derives the next E.
    if constexpr (G < 20) {
        if constexpr (G == 0) {
            e0 = _mm_add_epi32(e0, m[0]);
            e1 = abcd;
            abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
        } else if constexpr (G % 2 == 1) {
            e1 = _mm_sha1nexte_epu32(e1, m[G % 4]);
            e0 = abcd;
            if constexpr (G >= 3 && G <= 18) m[(G + 1) % 4] = _mm_sha1msg2_epu32(m[(G + 1) % 4], m[G % 4]);
            abcd = _mm_sha1rnds4_epu32(abcd, e1, G / 5);
        } else {
            e0 = _mm_sha1nexte_epu32(e0, m[G % 4]);
            e1 = abcd;
            if constexpr (G >= 3 && G <= 18) m[(G + 1) % 4] = _mm_sha1msg2_epu32(m[(G + 1) % 4], m[G % 4]);
            abcd = _mm_sha1rnds4_epu32(abcd, e0, G / 5);
        }
        if constexpr (G >= 1 && G <= 16) m[(G + 3) % 4] = _mm_sha1msg1_epu32(m[(G + 3) % 4], m[G % 4]);
        if constexpr (G >= 2 && G <= 17) m[(G + 2) % 4] = _mm_xor_si128(m[(G + 2) % 4], m[G % 4]);
        shaSteps<G + 1>(abcd, e0, e1, m);
    }
}

__attribute__((target("sha,sse4.1,ssse3"))) void shaExtensions(uint32_t h[5], const uint8_t* data, size_t blocks) {
    // Reverses all 16 bytes of each load. This makes every word big-endian and also puts word 0 in
    // the highest lane, which is the layout the SHA instructions expect.
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    // 0x1B reverses the four words, so that A sits in the highest lane.
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0x1B);
    __m128i e0 = _mm_set_epi32(int(h[4]), 0, 0, 0);
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abcdSaved = abcd, eSaved = e0;
        __m128i e1;
        __m128i m[4];
        for (int i = 0; i < 4; ++i)
            m[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)), byteSwap);
        shaSteps<0>(abcd, e0, e1, m);
        // sha1nexte derives the block's final E and adds the E saved before the block, the same
        // feed-forward that the add on the next line performs for A..D.
        e0 = _mm_sha1nexte_epu32(e0, eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }
    // Reverses the lanes back, so h[0..3] are stored in their normal order.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_shuffle_epi32(abcd, 0x1B));
    h[4] = uint32_t(_mm_extract_epi32(e0, 3));
}

// CPUID leaf 1 ECX reports SSE4.1 and SSSE3. Leaf 7 is queried only after checking that the CPU
// reports it, and its EBX carries the SHA bit.
bool cpuHasShaExtensions() {
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool sse41 = c & bit_SSE4_1, ssse3 = c & bit_SSSE3;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, a, b, c, d);
    return sse41 && ssse3 && (b & bit_SHA);
}
#endif

// Read with relaxed ordering in CompressBlocks; it is only a switch and guards no other data.
std::atomic<bool> extensionsAllowed{true};
}  // namespace

bool HasShaExtensions() {
#ifdef JA_SHA_X86
    // A function-local static, so the CPU is queried once, on the first call.
    static const bool has = cpuHasShaExtensions();
    return has;
#else
    return false;
#endif
}

// Ignores extensionsAllowed and falls back to portable SHA-1 when the CPU lacks the instructions.
void CompressShaExtensions(uint32_t h[5], const uint8_t* data, size_t blocks) {
#ifdef JA_SHA_X86
    if (HasShaExtensions()) {
        shaExtensions(h, data, blocks);
        return;
    }
#endif
    portable<false>(h, data, blocks);
}

bool SetShaExtensionsAllowed(bool allowed) { return extensionsAllowed.exchange(allowed); }

void CompressPortable(uint32_t h[5], const uint8_t* data, size_t blocks, bool sha0) {
    if (sha0) portable<true>(h, data, blocks);
    else portable<false>(h, data, blocks);
}

// SHA-0 always takes the portable path, because the instructions implement SHA-1 only.
void CompressBlocks(uint32_t h[5], const uint8_t* data, size_t blocks, bool sha0) {
    if (!sha0 && HasShaExtensions() && extensionsAllowed.load(std::memory_order_relaxed))
        CompressShaExtensions(h, data, blocks);
    else
        CompressPortable(h, data, blocks, sha0);
}

void Compress(uint32_t h[5], const uint8_t block[64], bool sha0) { CompressBlocks(h, block, 1, sha0); }

}  // namespace sha_detail

TSHA::TSHA(TComponent* owner) : TComponent(owner) { Init(); }

TSHA::~TSHA() {
    wipeState();
    sha_detail::Wipe(digest_, sizeof digest_);
}

// Sets the five starting words and a zero length. digest_ is left untouched, so the last digest
// can still be read.
void TSHA::Init() {
    h_[0] = 0x67452301;
    h_[1] = 0xEFCDAB89;
    h_[2] = 0x98BADCFE;
    h_[3] = 0x10325476;
    h_[4] = 0xC3D2E1F0;
    countLo_ = countHi_ = 0;
}

void TSHA::hashBlock() { sha_detail::Compress(h_, block_, HashType == THashType::htSHA); }

// A null buffer or zero count leaves the length unchanged. fill is read before the count advances.
// The bit count is formed in 64 bits because Count*8 can exceed 32 bits. Example: countLo_
// 0xFFFFFFF8 plus 8 bits wraps to 0, which is lower than oldLo, so 1 is carried into countHi_.
void TSHA::Update(const void* Buffer, uint32_t Count) {
    if (Count == 0 || !Buffer) return;
    const auto* in = static_cast<const uint8_t*>(Buffer);
    uint32_t fill = (countLo_ >> 3) & 63;
    const uint64_t bits = uint64_t(Count) * 8;
    const uint32_t oldLo = countLo_;
    countLo_ += uint32_t(bits);
    countHi_ += uint32_t(bits >> 32) + (countLo_ < oldLo ? 1 : 0);
    while (Count > 0) {
        // The shortcut applies only when nothing is buffered; otherwise the partial block must be
        // filled first, so that bytes keep their order.
        if (fill == 0 && Count >= 64) {
            // Whole blocks straight from the input: the same as passing
            // them through the buffer, without the copy.
            const uint32_t blocks = Count / 64;
            sha_detail::CompressBlocks(h_, in, blocks, HashType == THashType::htSHA);
            in += size_t(blocks) * 64;
            Count -= blocks * 64;
            continue;
        }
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

void TSHA::UpdateString(const QString& Text) {
    QByteArray bytes = cp1251::fromUnicode(Text);
    // Pieces of at most 2048 bytes through a local buffer that is wiped
    // afterwards, like the converted text; the result equals one Update over
    // the whole text.
    uint8_t buffer[2048];
    qsizetype pos = 0;
    while (bytes.size() - pos > 2048) {
        std::memcpy(buffer, bytes.constData() + pos, 2048);
        Update(buffer, 2048);
        pos += 2048;
    }
    const qsizetype rest = bytes.size() - pos;
    // Clearing the buffer first means leftover bytes from the earlier pieces never reach Update.
    // When rest is 0, Update returns without doing anything.
    std::memset(buffer, 0, sizeof buffer);
    std::memcpy(buffer, bytes.constData() + pos, size_t(rest));
    Update(buffer, uint32_t(rest));
    sha_detail::Wipe(buffer, sizeof buffer);
    sha_detail::Wipe(bytes.data(), size_t(bytes.size()));
}

void TSHA::Final() {
    // The count is captured before padding, because Update below advances countLo_ and countHi_ as
    // well.
    uint8_t count[8];
    for (int i = 0; i < 4; ++i) {
        count[i] = uint8_t(countHi_ >> (24 - 8 * i));
        count[4 + i] = uint8_t(countLo_ >> (24 - 8 * i));
    }
    const uint32_t r = (countLo_ >> 3) & 63;
    // 0x80 followed by zeros, sized so that r plus the pad is 56 mod 64. For r = 0 that is 56
    // bytes, for r = 56 it is 64, and for r = 60 it is 60. The 8 count bytes then complete a
    // block, and that Update hashes it.
    uint8_t pad[120] = {0x80};
    Update(pad, r < 56 ? 56 - r : 120 - r);
    Update(count, 8);
    for (int i = 0; i < 5; ++i) {
        digest_[4 * i] = uint8_t(h_[i] >> 24);
        digest_[4 * i + 1] = uint8_t(h_[i] >> 16);
        digest_[4 * i + 2] = uint8_t(h_[i] >> 8);
        digest_[4 * i + 3] = uint8_t(h_[i]);
    }
    // Zeroes h_ as well, so hashing further data without Init would start from zero words.
    wipeState();
}

void TSHA::wipeState() {
    sha_detail::Wipe(h_, sizeof h_);
    sha_detail::Wipe(block_, sizeof block_);
    countLo_ = countHi_ = 0;
}

// Before any Final the digest is all zero, because digest_ is zero-initialised.
void TSHA::GetDigest(uint8_t (&Digest)[20]) const { std::memcpy(Digest, digest_, 20); }

QByteArray TSHA::GetDigest() const {
    return QByteArray(reinterpret_cast<const char*>(digest_), 20);
}

// Writes the high nibble of each byte first.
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
