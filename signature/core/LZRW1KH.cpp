/*
 * Compresses and decompresses single blocks in an LZ77 form. A block is a flag byte, then groups
 * of one big-endian 16-bit control word and up to 16 items; each item is a literal byte (bit 0)
 * or, for bit 1, a two-byte back reference or a four-byte run. Compress resets its table of recent
 * positions for every block, so each block stands alone. When the coded form would not be shorter,
 * Compress stores the input raw behind the stored flag. Decompress checks every length and offset
 * against the block and the output capacity, and throws ELzrw1KHCompressor on damage.
 */
#include "signature/core/LZRW1KH.h"

#include <algorithm>
#include <new>

namespace {
constexpr uint8_t FlagCompressed = 0x40;
constexpr uint8_t FlagStored = 0x80;
constexpr int HashSize = 4096;
constexpr uint16_t HashEmpty = 0xFFFF;

// Every damage check ends here, so callers see one exception type with the reason in its text.
[[noreturn]] void damaged(const char* what) {
    throw ELzrw1KHCompressor(QStringLiteral("LZRW1KH : damaged block (%1)").arg(QLatin1String(what)));
}
}  // namespace

// A failed allocation of the 4096-slot table is reported as the compressor's own exception instead
// of std::bad_alloc.
TLZR::TLZR() {
    try {
        hash_.assign(HashSize, HashEmpty);
    } catch (const std::bad_alloc&) {
        throw ELzrw1KHCompressor(QStringLiteral("LZRW1KH : no memory for HASH table"));
    }
}

// Looks up the last position whose three leading bytes hashed to the same slot as those at x, and
// always puts x in that slot. A candidate is used only if it lies less than 4096 bytes back, the
// most the 12-bit offset can hold, and matches for at least 3 bytes. The length stops at 18, the
// most that 4 bits plus 3 can hold. Different bytes can share a slot, so the match is measured by
// comparing bytes.
int TLZR::GetMatch(const uint8_t* src, int x, int size, int& pos) {
    // Bytes past the end hash as 0: they can never be part of a match, so
    // their value does not change the block.
    const uint32_t b0 = src[x];
    const uint32_t b1 = x + 1 < size ? src[x + 1] : 0;
    const uint32_t b2 = x + 2 < size ? src[x + 2] : 0;
    const uint32_t h = ((((((b0 << 4) ^ b1) << 4) ^ b2) * 40543u) >> 4) & 0xFFF;
    const uint16_t p = hash_[h];
    hash_[h] = uint16_t(x);
    if (p == HashEmpty || x - p >= 4096) return 0;
    int m = 0;
    while (m < 18 && x + m < size && src[x + m] == src[p + m]) ++m;
    if (m < 3) return 0;
    pos = p;
    return m;
}

// Coded bytes are written from y, while z marks the current control word, whose two bytes are
// reserved ahead. b counts the items under that word, and c gathers their bits with the newest at
// the bottom.
uint16_t TLZR::Compress(const uint8_t* src, uint8_t* dst, uint16_t sourceSize) {
    const int size = std::min<int>(sourceSize, MaxBlockInput);
    std::fill(hash_.begin(), hash_.end(), HashEmpty);
    dst[0] = FlagCompressed;
    int x = 0, y = 3, z = 1, b = 0;
    uint16_t c = 0;
    while (x < size && y <= size) {
        // After 16 items the finished control word goes to its reserved place, and two bytes are
        // reserved for the next one.
        if (b > 15) {
            dst[z] = uint8_t(c >> 8);
            dst[z + 1] = uint8_t(c);
            z = y;
            y += 2;
            b = 0;
        }
        int r = 1;
        while (r < 4095 && x + r < size && src[x + r] == src[x]) ++r;
        // A run of 16 or more equal bytes becomes a four-byte item: zero, the length less 16 in
        // two bytes, then the byte. Since r stays below 4095, the length less 16 is at most 4078,
        // so the top nibble of the second byte is zero and the decoder reads offset 0. For
        // example, 100 bytes of 'A' give 00 00 54 41.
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
            const int m = GetMatch(src, x, size, p);
            if (m > 0) {
                // The offset goes in the top 12 bits and the length less 3 in the low 4: offset 5
                // with length 7 gives bytes 00 54. The offset is never 0, which keeps a reference
                // apart from a run.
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
    // A part-filled last word is shifted up so that its first item sits in the top bit, which the
    // decoder reads first; with 3 items the shift is 13.
    c = b >= 16 ? c : uint16_t(c << (16 - b));
    dst[z] = uint8_t(c >> 8);
    dst[z + 1] = uint8_t(c);
    // The loop stops once the output passes the input size. The block is then the stored flag plus
    // the raw bytes, one byte longer than the input. Empty input also ends here, as a one-byte
    // block.
    if (y > size) {
        dst[0] = FlagStored;
        std::copy(src, src + size, dst + 1);
        return uint16_t(size + 1);
    }
    return uint16_t(y);
}

// Returns the number of bytes written to dst, which never passes capacity (first clamped to
// MaxBlockInput). A block shorter than two bytes yields 0.
uint16_t TLZR::Decompress(const uint8_t* src, uint8_t* dst, uint16_t sourceSize, int capacity) {
    const int len = sourceSize;
    if (len > MaxBlockLength) damaged("block length over 32769");
    if (len < 2) return 0;
    capacity = std::min<int>(capacity, MaxBlockInput);
    if (src[0] == FlagStored) {
        if (len - 1 > capacity) damaged("output past the buffer end");
        std::copy(src + 1, src + len, dst);
        return uint16_t(len - 1);
    }
    if (len < 3) return 0;
    // b counts the items left under the current control word, whose bits are read from the top
    // down.
    int y = 3, x = 0, b = 16;
    uint16_t c = uint16_t((src[1] << 8) | src[2]);
    while (y < len) {
        if (b == 0) {
            if (y + 2 > len) damaged("control word cut off");
            c = uint16_t((src[y] << 8) | src[y + 1]);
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
            // Offset zero marks a run item; any other offset is a back reference.
            if (p != 0) {
                const int n = (src[y + 1] & 0x0F) + 3;
                if (p > x) damaged("copy before the block start");
                if (x + n > capacity) damaged("output past the buffer end");
                // Bytes are copied one at a time, so an offset shorter than the length repeats a
                // pattern: offset 1 with length 5 writes the previous byte five times.
                for (int k = 0; k < n; ++k, ++x) dst[x] = dst[x - p];
                y += 2;
            } else {
                if (y + 4 > len) damaged("item cut off");
                const int n = ((src[y + 1] << 8) | src[y + 2]) + 16;
                if (x + n > capacity) damaged("output past the buffer end");
                std::fill(dst + x, dst + x + n, src[y + 3]);
                x += n;
                y += 4;
            }
        }
        c = uint16_t(c << 1);
        --b;
    }
    return uint16_t(x);
}
