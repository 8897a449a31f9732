#include "crypto/LZRW1KH.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr uint8_t FlagCompressed = 0x40;
constexpr uint8_t FlagStored = 0x80;
constexpr int HashSize = 4096;
constexpr uint16_t HashEmpty = 0xFFFF;

inline void copy8(uint8_t* to, const uint8_t* from) {
    uint64_t v;
    std::memcpy(&v, from, 8);
    std::memcpy(to, &v, 8);
}

[[noreturn]] void damaged(const char* what) {
    throw ELzrw1KHCompressor(QStringLiteral("LZRW1KH : damaged block (%1)").arg(QLatin1String(what)));
}
}  // namespace

TLZR::TLZR() {
    try {
        hash_.assign(HashSize, HashEmpty);
    } catch (const std::bad_alloc&) {
        throw ELzrw1KHCompressor(QStringLiteral("LZRW1KH : no memory for HASH table"));
    }
}

namespace {
inline uint64_t load8(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The number of leading bytes (at most 18) that agree at x and p < x, not
// reading at or past size.
inline int matchLength(const uint8_t* src, int x, int p, int size) {
    if (x + 18 <= size) {
        // Eight bytes at a time; the first differing byte ends the match
        // (little-endian: the lowest set bit belongs to it).
        for (int k = 0; k < 16; k += 8) {
            const uint64_t diff = load8(src + x + k) ^ load8(src + p + k);
            if (diff != 0) return k + (__builtin_ctzll(diff) >> 3);
        }
        return 16 + (src[x + 16] == src[p + 16] ? (src[x + 17] == src[p + 17] ? 2 : 1) : 0);
    }
    int m = 0;
    while (m < 18 && x + m < size && src[x + m] == src[p + m]) ++m;
    return m;
}

// The hash of the three bytes at x; bytes past the end hash as 0: they can
// never be part of a match, so their value does not change the block.
inline uint32_t hashAt(const uint8_t* src, int x, int size) {
    const uint32_t b0 = src[x];
    const uint32_t b1 = x + 1 < size ? src[x + 1] : 0;
    const uint32_t b2 = x + 2 < size ? src[x + 2] : 0;
    return ((((((b0 << 4) ^ b1) << 4) ^ b2) * 40543u) >> 4) & 0xFFF;
}

// The lookup at x: answers the match length (0 for none) and its position,
// and enters x into the table.
inline int findMatch(uint16_t* table, const uint8_t* src, int x, int size, int& pos) {
    uint16_t& slot = table[hashAt(src, x, size)];
    const uint16_t p = slot;
    slot = uint16_t(x);
    if (p == HashEmpty || x - p >= 4096) return 0;
    const int m = matchLength(src, x, p, size);
    if (m < 3) return 0;
    pos = p;
    return m;
}
}  // namespace

int TLZR::GetMatch(const uint8_t* src, int x, int size, int& pos) {
    return findMatch(hash_.data(), src, x, size, pos);
}

uint16_t TLZR::Compress(const uint8_t* src, uint8_t* dst, uint16_t sourceSize) {
    const int size = std::min<int>(sourceSize, MaxBlockInput);
    std::fill(hash_.begin(), hash_.end(), HashEmpty);
    uint16_t* table = hash_.data();
    dst[0] = FlagCompressed;
    int x = 0, y = 3, z = 1, b = 0;
    uint16_t c = 0;
    while (x < size && y <= size) {
        if (b > 15) {
            dst[z] = uint8_t(c >> 8);
            dst[z + 1] = uint8_t(c);
            z = y;
            y += 2;
            b = 0;
        }
        int r = 1;
        if (x + 1 < size && src[x + 1] == src[x]) {
            ++r;
            while (r < 4095 && x + r < size && src[x + r] == src[x]) ++r;
        }
        if (r >= 16) {
            dst[y] = 0;
            dst[y + 1] = uint8_t((r - 16) >> 8);
            dst[y + 2] = uint8_t(r - 16);
            dst[y + 3] = src[x];
            y += 4;
            x += r;
            c = uint16_t(c * 2 + 1);
        } else {
            int p = 0;
            const int m = findMatch(table, src, x, size, p);
            if (m > 0) {
                const int word = ((x - p) << 4) + (m - 3);
                dst[y] = uint8_t(word >> 8);
                dst[y + 1] = uint8_t(word);
                y += 2;
                x += m;
                c = uint16_t(c * 2 + 1);
            } else {
                dst[y++] = src[x++];
                c = uint16_t(c * 2);
            }
        }
        ++b;
    }
    c = b >= 16 ? c : uint16_t(c << (16 - b));
    dst[z] = uint8_t(c >> 8);
    dst[z + 1] = uint8_t(c);
    if (y > size) {
        dst[0] = FlagStored;
        std::copy(src, src + size, dst + 1);
        return uint16_t(size + 1);
    }
    return uint16_t(y);
}

uint16_t TLZR::Decompress(const uint8_t* src, uint8_t* dst, uint16_t sourceSize, int capacity) {
    const int len = sourceSize;
    if (len > MaxBlockLength) damaged("block length over 32769");
    if (len < 2) return 0;
    capacity = std::min<int>(capacity, MaxBlockInput);
    if (src[0] == FlagStored) {
        if (len - 1 > capacity) damaged("output past the buffer end");
        std::memcpy(dst, src + 1, size_t(len - 1));
        return uint16_t(len - 1);
    }
    if (len < 3) return 0;
    int y = 3, x = 0;
    uint32_t c = uint32_t((src[1] << 8) | src[2]);
    int b = 16;
    while (y < len) {
        if (b == 0) {
            if (y + 2 > len) damaged("control word cut off");
            c = uint32_t((src[y] << 8) | src[y + 1]);
            y += 2;
            b = 16;
            // A control word as the last bytes announces no items.
            if (y >= len) break;
        }
        if ((c & 0x8000) == 0) {
            if (x >= capacity) damaged("output past the buffer end");
            dst[x++] = src[y++];
        } else {
            if (y + 2 > len) damaged("item cut off");
            const int p = (src[y] << 4) | (src[y + 1] >> 4);
            if (p != 0) {
                const int n = (src[y + 1] & 0x0F) + 3;
                if (p > x) damaged("copy before the block start");
                if (x + n > capacity) damaged("output past the buffer end");
                uint8_t* to = dst + x;
                const uint8_t* from = to - p;
                if (p >= 8 && x + 24 <= capacity) {
                    // Eight bytes at a time: with the source at least eight
                    // bytes back every piece reads only bytes already
                    // written. Bytes written past the copy's end (still
                    // inside the buffer) are overwritten by the next items.
                    copy8(to, from);
                    copy8(to + 8, from + 8);
                    copy8(to + 16, from + 16);
                } else {
                    // Overlapping copies repeat the bytes they have just written.
                    for (int k = 0; k < n; ++k) to[k] = from[k];
                }
                x += n;
                y += 2;
            } else {
                if (y + 4 > len) damaged("item cut off");
                const int n = ((src[y + 1] << 8) | src[y + 2]) + 16;
                if (x + n > capacity) damaged("output past the buffer end");
                std::memset(dst + x, src[y + 3], size_t(n));
                x += n;
                y += 4;
            }
        }
        c <<= 1;
        --b;
    }
    return uint16_t(x);
}
