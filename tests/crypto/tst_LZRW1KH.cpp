// The LZRW1/KH block coder: exact blocks for the rules that fix the format,
// round trips, and rejection of damaged blocks.
#include <gtest/gtest.h>

#include <QByteArray>
#include <random>
#include <vector>

#include "crypto/LZRW1KH.h"

namespace {
// Turns int literals into bytes so blocks can mix hex values and characters; each value keeps only
// its low eight bits.
std::vector<uint8_t> bytes(std::initializer_list<int> l) {
    std::vector<uint8_t> v;
    for (int b : l) v.push_back(uint8_t(b));
    return v;
}

// Sizes the output at the input length plus TLZR::DestSlack, then trims it to the length Compress
// returns. The input length is cast to uint16_t, so inputs must stay in that range; the tests use
// at most 32768.
std::vector<uint8_t> compress(const std::vector<uint8_t>& in) {
    TLZR lzr;
    std::vector<uint8_t> out(in.size() + TLZR::DestSlack);
    const uint16_t n = lzr.Compress(in.data(), out.data(), uint16_t(in.size()));
    out.resize(n);
    return out;
}

// Decompresses into a buffer of TLZR::MaxBlockInput bytes and trims it to the count Decompress
// returns.
std::vector<uint8_t> expand(const std::vector<uint8_t>& block) {
    TLZR lzr;
    std::vector<uint8_t> out(TLZR::MaxBlockInput);
    out.resize(lzr.Decompress(block.data(), out.data(), uint16_t(block.size())));
    return out;
}

// A second coder written straight from the algorithm, one byte at a time;
// it shares nothing with the component.
std::vector<uint8_t> referenceCompress(const std::vector<uint8_t>& in) {
    // Block layout: byte 0 is 0x40 for a coded block, then groups of one big-endian 16-bit control
    // word and up to 16 items. Each item has one control bit, the first item in the top bit; a set
    // bit marks a copy or run, a clear bit a literal byte. If the coded form would be longer than
    // the input, the block is 0x80 followed by the raw bytes.
    const int size = int(in.size());
    std::vector<int> table(4096, -1);
    // Eight spare bytes are enough: the loop may start with y equal to size, reserve a control
    // word (2) and write a run item (4), reaching size + 6.
    std::vector<uint8_t> out(size + 8, 0);
    // Reads past the end as zero, so the hash at the last two positions still sees three bytes.
    auto at = [&](int i) { return i < size ? in[size_t(i)] : 0; };
    out[0] = 0x40;
    // x is the input position, y the next output byte, z where the current control word goes, b
    // how many items it holds and c its bits. Coding stops once y passes size, because the block
    // would then be stored anyway.
    int x = 0, y = 3, z = 1, b = 0;
    unsigned c = 0;
    while (x < size && y <= size) {
        // A full control word is written out and the next one reserved at y, before the item that
        // needs it.
        if (b > 15) {
            out[size_t(z)] = uint8_t(c >> 8);
            out[size_t(z) + 1] = uint8_t(c);
            z = y;
            y += 2;
            b = 0;
            c = 0;
        }
        // r counts equal bytes from x, up to 4095 and the input end; at the end the index falls
        // back to x, so nothing past the input is read.
        int r = 1;
        while (in[size_t(x + r < size ? x + r : x)] == in[size_t(x)] && r < 4095 && x + r < size) ++r;
        int m = 0, p = -1;
        // Only positions that do not start a run of 16 or more are hashed and entered in the
        // table, so runs leave the table unchanged.
        if (r < 16) {
            // Folds the three bytes at x into a 12-bit index into the 4096-entry table. The table
            // keeps the latest position per index, and a match is checked byte by byte, so a
            // collision only costs a shorter copy or none.
            const unsigned h = ((((((unsigned(at(x)) << 4) ^ at(x + 1)) << 4) ^ at(x + 2)) * 40543u) >> 4) & 0xFFF;
            p = table[h];
            table[h] = x;
            // Offsets must fit 12 bits (1..4095). Lengths are capped at 18 so that length - 3 fits
            // the low four bits, and a match shorter than 3 becomes a literal.
            if (p >= 0 && x - p < 4096)
                while (m < 18 && x + m < size && in[size_t(x + m)] == in[size_t(p + m)]) ++m;
            if (m < 3) m = 0;
        }
        // Run item: 0x00, then r - 16 as two bytes, then the byte; r = 20 gives 00 00 04 and the
        // byte.
        if (r >= 16) {
            for (int v : {0, (r - 16) >> 8, (r - 16) & 0xFF, int(in[size_t(x)])}) out[size_t(y++)] = uint8_t(v);
            x += r;
            c = c * 2 + 1;
        } else if (m > 0) {
            // Copy word: the offset in the top 12 bits and length - 3 in the low 4; offset 3 with
            // length 6 gives 0x33.
            const int word = ((x - p) << 4) + m - 3;
            out[size_t(y++)] = uint8_t(word >> 8);
            out[size_t(y++)] = uint8_t(word);
            x += m;
            c = c * 2 + 1;
        } else {
            out[size_t(y++)] = in[size_t(x++)];
            c = c * 2;
        }
        ++b;
    }
    // Left-aligns a partly filled control word: four items with bits 0001 become 0x1000.
    c <<= 16 - b;
    out[size_t(z)] = uint8_t(c >> 8);
    out[size_t(z) + 1] = uint8_t(c);
    // For "abc", three literals take y from 3 to 6, which is more than 3, so the block is stored
    // as 0x80 'a' 'b' 'c'.
    if (y > size) {
        out.assign(1, 0x80);
        out.insert(out.end(), in.begin(), in.end());
        return out;
    }
    out.resize(size_t(y));
    return out;
}

// Seeded, so every run produces the same bytes.
std::vector<uint8_t> randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
}
}  // namespace

// Each case checks both ways: the input compresses to exactly this block, and the block expands
// back to the input.
TEST(LZRW1KH, SmallBlocksAreExact) {
    struct Case {
        const char* name;
        std::vector<uint8_t> in, block;
    };
    const std::vector<Case> cases = {
        {"empty is a stored block", {}, bytes({0x80})},
        {"one byte is stored", bytes({0x41}), bytes({0x80, 0x41})},
        {"no gain is stored", bytes({'a', 'b', 'c'}), bytes({0x80, 'a', 'b', 'c'})},
        // three literals, then a copy of 6 at offset 3: word (3 << 4) | (6 - 3)
        {"copy item", bytes({'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b', 'c'}),
         bytes({0x40, 0x10, 0x00, 'a', 'b', 'c', 0x00, 0x33})},
        // one run of 20: 0x00, count - 16 big-endian, the byte
        {"run item", std::vector<uint8_t>(20, 'a'), bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 'a'})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compress(c.in), c.block) << c.name;
        EXPECT_EQ(expand(c.block), c.in) << c.name;
    }
}

TEST(LZRW1KH, FullBlockOfEqualBytesUsesRunsLiteralAndCopy) {
    const std::vector<uint8_t> in(32768, 0x55);
    // Control bits: eight runs, a literal, then a copy, 1111111101 left-aligned to 0xFF40. Size is
    // 3 + 8 * 4 + 1 + 2 = 38.
    std::vector<uint8_t> expected = bytes({0x40, 0xFF, 0x40});
    for (int i = 0; i < 8; ++i) {
        const std::vector<uint8_t> run = bytes({0x00, 0x0F, 0xEF, 0x55});  // 4095 - 16 = 0x0FEF
        expected.insert(expected.end(), run.begin(), run.end());
    }
    // Runs do not enter the hash table: a literal first, then a copy of 7 at offset 1.
    const std::vector<uint8_t> tail = bytes({0x55, 0x00, 0x14});
    expected.insert(expected.end(), tail.begin(), tail.end());
    const std::vector<uint8_t> block = compress(in);
    EXPECT_EQ(block.size(), 38u);
    EXPECT_EQ(block, expected);
    EXPECT_EQ(expand(block), in);
}

TEST(LZRW1KH, IncompressibleFullBlockIsStored) {
    const std::vector<uint8_t> in = randomBytes(32768, 7);
    const std::vector<uint8_t> block = compress(in);
    // Random bytes do not compress, so the block is one flag byte plus the 32768 input bytes.
    ASSERT_EQ(block.size(), 32769u);
    EXPECT_EQ(block[0], 0x80);
    EXPECT_EQ(expand(block), in);
}

TEST(LZRW1KH, OverlappingCopyRepeatsThePreviousByte) {
    // literal 'z', then a copy of 18 at offset 1
    const std::vector<uint8_t> block = bytes({0x40, 0x40, 0x00, 'z', 0x00, 0x1F});
    // Control bits 0 then 1; word 0x001F is offset 1 and length 15 + 3. Each copied byte is read
    // after the one before it is written, so one 'z' becomes 19.
    EXPECT_EQ(expand(block), std::vector<uint8_t>(19, 'z'));
}

TEST(LZRW1KH, RoundTripsAssortedData) {
    std::vector<std::vector<uint8_t>> inputs;
    // Sizes cover a single byte, lengths just past 4096, and both ends of the largest block.
    for (size_t n : {1u, 2u, 3u, 17u, 100u, 4097u, 32767u, 32768u}) {
        inputs.push_back(randomBytes(n, unsigned(n)));
        std::vector<uint8_t> text(n);
        // Text that repeats every 20 bytes, with the letters shifted every 997 bytes so that
        // matches break.
        for (size_t i = 0; i < n; ++i) text[i] = uint8_t("the quick brown fox "[i % 20] + (i / 997) % 3);
        inputs.push_back(text);
        std::vector<uint8_t> mixed(n);
        // Alternating 50-byte stretches of zeros, which form runs, and a byte pattern.
        for (size_t i = 0; i < n; ++i) mixed[i] = (i / 50) % 2 ? uint8_t(i * 7) : uint8_t(0);
        inputs.push_back(mixed);
    }
    for (const auto& in : inputs) {
        const std::vector<uint8_t> block = compress(in);
        // At worst a block takes the stored form: the input plus one flag byte.
        EXPECT_LE(block.size(), in.size() + 1);
        EXPECT_EQ(expand(block), in) << "size " << in.size();
    }
}

// Text with repeats at every distance and length (copies that overlap
// their source and ones that do not, runs, matches cut by the block end),
// and noise; the component's blocks are those of the reference coder.
TEST(LZRW1KH, BlocksEqualTheReferenceCoder) {
    std::mt19937 rng(99);
    std::vector<std::vector<uint8_t>> inputs;
    for (size_t n : {0u, 1u, 2u, 5u, 18u, 19u, 40u, 257u, 4096u, 20000u, 32767u, 32768u}) {
        std::vector<uint8_t> v;
        while (v.size() < n) {
            // Kinds 0-1 copy from at most 24 bytes back and kinds 2-3 from at most 5000 back; a
            // length above the distance makes the copy overlap its source. Kind 4 adds a run of 10
            // to 39 equal bytes, kinds 5-7 add six letters from a to f, and kinds 8-9 add six
            // random bytes.
            const unsigned kind = rng() % 10;
            if (kind < 4 && v.size() > 30) {
                const size_t back = 1 + rng() % std::min<size_t>(v.size(), kind < 2 ? 24 : 5000);
                const size_t len = 1 + rng() % 25;
                for (size_t k = 0; k < len; ++k) v.push_back(v[v.size() - back]);
            } else if (kind == 4) {
                v.insert(v.end(), 10 + rng() % 30, uint8_t(rng()));
            } else {
                for (int k = 0; k < 6; ++k) v.push_back(uint8_t(kind < 8 ? 'a' + rng() % 6 : rng()));
            }
        }
        // Trims the last piece so the input has exactly n bytes, which also cuts some matches at
        // the block end.
        v.resize(n);
        inputs.push_back(v);
    }
    for (const auto& in : inputs) {
        const std::vector<uint8_t> block = compress(in);
        ASSERT_EQ(block, referenceCompress(in)) << "size " << in.size();
        ASSERT_EQ(expand(block), in) << "size " << in.size();
    }
}

TEST(LZRW1KH, DamagedBlocksAreRejected) {
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
    };
    // A stored block holds at most 1 + 32768 bytes, so 32770 bytes is too long.
    std::vector<uint8_t> tooLong(32770, 0);
    tooLong[0] = 0x80;
    // Control word 0xFFFF makes all sixteen items runs, 16 * 4095 = 65520 bytes.
    std::vector<uint8_t> tooMuchOutput = bytes({0x40, 0xFF, 0xFF});
    for (int i = 0; i < 16; ++i) {  // 16 runs of 4095: far past 32768
        const std::vector<uint8_t> run = bytes({0x00, 0x0F, 0xEF, 0x01});
        tooMuchOutput.insert(tooMuchOutput.end(), run.begin(), run.end());
    }
    // After one literal, offset 2 reaches before the start. Control 0x8000 makes the first item a
    // copy with nothing written yet. The last two cases end partway through a 2-byte copy and a
    // 4-byte run.
    const std::vector<Case> cases = {
        {"length over 32769", tooLong},
        {"copy before the block start", bytes({0x40, 0x40, 0x00, 'a', 0x00, 0x20})},
        {"copy as the first item", bytes({0x40, 0x80, 0x00, 0x00, 0x10})},
        {"output past 32768", tooMuchOutput},
        {"copy item cut off", bytes({0x40, 0x80, 0x00, 0x01})},
        {"run item cut off", bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x04})},
    };
    for (const Case& c : cases) {
        TLZR lzr;
        std::vector<uint8_t> out(TLZR::MaxBlockInput);
        EXPECT_THROW(lzr.Decompress(c.block.data(), out.data(), uint16_t(c.block.size())), ELzrw1KHCompressor)
            << c.name;
    }
}

TEST(LZRW1KH, SmallerOutputBufferIsRespected) {
    const std::vector<uint8_t> block = bytes({0x40, 0x80, 0x00, 0x00, 0x00, 0x04, 'a'});  // 20 bytes
    TLZR lzr;
    std::vector<uint8_t> out(19);
    // The limit passed last is 19, one byte short of the 20 the run produces.
    EXPECT_THROW(lzr.Decompress(block.data(), out.data(), uint16_t(block.size()), 19), ELzrw1KHCompressor);
}
