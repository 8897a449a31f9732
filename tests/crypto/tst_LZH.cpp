// The LZHUF coder: exact streams from the initial tree, round trips long
// enough to rebuild the tree, determinism, and damaged streams.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <random>

#include "crypto/lzh.h"
#include "tests/support/TestHelpers.h"

namespace {
QByteArray encode(const QByteArray& in, int64_t* textSize = nullptr) {
    TLZH lzh;
    QByteArray out;
    int pos = 0;
    int64_t size = -1;
    lzh.Encode(
        size, [&](const uint8_t* b, uint16_t n, uint16_t& a) { out.append(char(*b)); a = n; },
        [&](uint8_t* b, uint16_t, uint16_t& a) {
            a = pos < in.size() ? 1 : 0;
            if (a) *b = uint8_t(in[pos++]);
        });
    if (textSize) *textSize = size;
    return out;
}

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

TEST(LZH, StreamsFromTheInitialTreeAreExact) {
    // In the initial tree node j >= 314 is the parent of nodes 2(j - 314) and
    // 2(j - 314) + 1; a code is the odd/even path read from the root down.
    // Empty input: one literal of the unwritten window byte 4036 (zero):
    // path 0,314,471,549,588,608,618,623,625 -> 110001100, padded with zeros.
    EXPECT_EQ(encode(QByteArray()), QByteArray::fromHex("c600"));
    // 'A' (65): path 65,346,487,557,592,610,619,623,625 -> 111001101.
    int64_t size = 0;
    EXPECT_EQ(encode("A", &size), QByteArray::fromHex("e680"));
    EXPECT_EQ(size, 1);
    EXPECT_EQ(decode(QByteArray::fromHex("e680"), 1), QByteArray("A"));
    EXPECT_EQ(decode(QByteArray::fromHex("c600"), 0), QByteArray());
}

TEST(LZH, SixtyOneEqualBytesAreALiteralAndOneLongCopy) {
    const QByteArray in(61, 'x');
    const QByteArray coded = encode(in);
    // A literal (9 bits), the length symbol 313 (at most 9 bits after one
    // update of the tree) and position 0 (3 + 6 bits): at most 4 bytes.
    EXPECT_LE(coded.size(), 4);
    EXPECT_EQ(decode(coded, 61), in);
    // One literal first, then a single copy of exactly 60 bytes: any size
    // from 2 to 60 stops inside that copy.
    EXPECT_EQ(decode(coded, 1), QByteArray("x"));
    for (int size : {2, 30, 60}) EXPECT_THROW(decode(coded, size), ElzhException) << size;
}

TEST(LZH, RoundTripsIncludingTreeRebuild) {
    QByteArray text;
    while (text.size() < 120000) text += "Журнал учёта работ, запись " + QByteArray::number(text.size() % 9973) + "; ";
    const QList<QByteArray> inputs = {
        QByteArray(1, 'q'), QByteArray("ab"), QByteArray(3, '\0'), randomBytes(32767, 1), randomBytes(32769, 2),
        QByteArray(65536, ' '), randomBytes(100000, 3), text,
    };
    for (const QByteArray& in : inputs) {
        int64_t size = 0;
        const QByteArray coded = encode(in, &size);
        EXPECT_EQ(size, in.size());
        EXPECT_EQ(decode(coded, in.size()), in) << "size " << in.size();
    }
}

TEST(LZH, SameInputGivesSameBytes) {
    const QByteArray in = randomBytes(5000, 9) + QByteArray(300, 'k') + randomBytes(10, 4);
    EXPECT_EQ(encode(in), encode(in));
    TLZH reused;  // a coder keeps no state between calls
    int64_t s = 0;
    QByteArray a, b;
    for (QByteArray* out : {&a, &b}) {
        int pos = 0;
        reused.Encode(
            s, [&](const uint8_t* p, uint16_t, uint16_t& n) { out->append(char(*p)); n = 1; },
            [&](uint8_t* p, uint16_t, uint16_t& n) {
                n = pos < in.size() ? 1 : 0;
                if (n) *p = uint8_t(in[pos++]);
            });
    }
    EXPECT_EQ(a, b);
}

TEST(LZH, DamagedStreamsAreRejected) {
    const QByteArray in = randomBytes(3000, 5);
    const QByteArray coded = encode(in);
    // Cut short: a sound stream never needs a bit past its end.
    EXPECT_THROW(decode(coded.left(coded.size() / 2), in.size()), ElzhException);
    // One byte announced, but the stream starts with a long copy.
    const QByteArray copy = encode(QByteArray(61, 'x'));
    EXPECT_THROW(decode(copy, 2), ElzhException);
    // Nothing at all for a non-empty size.
    EXPECT_THROW(decode(QByteArray(), 10), ElzhException);
}
