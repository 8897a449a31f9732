// The SHA-1 component against the standard vectors, against a second
// implementation written independently here, and in its SHA-0 mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "crypto/ECCrypt_keys.h"
#include "crypto/SHA.h"
#include "platform/core/Win1251.h"
#include "tests/support/QtPrint.h"
#include "tests/support/TestHelpers.h"

namespace {
// Reference: pads the whole message first, then runs the 80-word schedule
// per block; shares nothing with the component.
QByteArray referenceSha1(const QByteArray& msg) {
    std::vector<uint8_t> m(msg.begin(), msg.end());
    // Padding appends 0x80, then zeros until the length is 56 modulo 64, then the bit length as 8
    // big-endian bytes. The 3 bytes of abc give one 64-byte block, 55 bytes still fit one block,
    // and 56 bytes need two.
    const uint64_t bitLen = uint64_t(msg.size()) * 8;
    m.push_back(0x80);
    while (m.size() % 64 != 56) m.push_back(0);
    for (int i = 7; i >= 0; --i) m.push_back(uint8_t(bitLen >> (8 * i)));
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // The shift counts used are 1, 5 and 30, never 0, so the right shift by 32 - n always stays
    // below 32.
    auto rotl = [](uint32_t x, unsigned n) { return (x << n) | (x >> (32 - n)); };
    for (size_t off = 0; off < m.size(); off += 64) {
        uint32_t w[80];
        for (int t = 0; t < 16; ++t) {
            w[t] = 0;
            // Each word is loaded big-endian from four message bytes.
            for (int j = 0; j < 4; ++j) w[t] = (w[t] << 8) | m[off + 4 * t + j];
        }
        // The rotate by one in this expansion is what separates SHA-1 from SHA-0.
        for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
        uint32_t v[5] = {h[0], h[1], h[2], h[3], h[4]};
        for (int t = 0; t < 80; ++t) {
            // Rounds 0-19 use the choose function, 20-39 and 60-79 use parity, and 40-59 use
            // majority, each range with its own constant.
            const uint32_t f = t < 20   ? (v[1] & v[2]) ^ (~v[1] & v[3])
                               : t < 40 ? v[1] ^ v[2] ^ v[3]
                               : t < 60 ? (v[1] & v[2]) ^ (v[1] & v[3]) ^ (v[2] & v[3])
                                        : v[1] ^ v[2] ^ v[3];
            const uint32_t k = t < 20 ? 0x5A827999u : t < 40 ? 0x6ED9EBA1u : t < 60 ? 0x8F1BBCDCu : 0xCA62C1D6u;
            const uint32_t tmp = rotl(v[0], 5) + f + v[4] + k + w[t];
            v[4] = v[3];
            v[3] = v[2];
            v[2] = rotl(v[1], 30);
            v[1] = v[0];
            v[0] = tmp;
        }
        for (int i = 0; i < 5; ++i) h[i] += v[i];
    }
    QByteArray out;
    for (uint32_t x : h)
        for (int j = 3; j >= 0; --j) out += char(x >> (8 * j));
    return out;
}

// Runs the component's Init, one Update over the whole input, then Final. DigestHex gives
// uppercase hex, matching how the expected strings are written.
QString hashHex(const QByteArray& bytes, THashType type = THashType::htSHA1) {
    TSHA sha;
    sha.HashType = type;
    sha.Init();
    sha.Update(bytes.constData(), uint32_t(bytes.size()));
    sha.Final();
    return sha.DigestHex();
}
}  // namespace

TEST(SHA, StandardVectors) {
    const struct { QByteArray in; const char* sha1; } cases[] = {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {QByteArray(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
    };
    for (const auto& c : cases) EXPECT_EQ(hashHex(c.in), QString::fromLatin1(c.sha1)) << c.in.left(20).constData();
}

TEST(SHA, ShaZeroVariant) {
    // In htSHA mode the same inputs give the SHA-0 digests, which differ from the SHA-1 results
    // above.
    EXPECT_EQ(hashHex("abc", THashType::htSHA), QStringLiteral("0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880"));
    EXPECT_EQ(hashHex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", THashType::htSHA),
              QStringLiteral("D2516EE1ACFA5BAF33DFC1C471E438449EF134C8"));
}

// Both compression paths: the processor's SHA extensions (where it has them)
// and the portable code.
class ShaPaths : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The skip is decided before the flag is touched. previous_ starts as true, so TearDown
        // then leaves extensions allowed.
        if (GetParam() && !sha_detail::HasShaExtensions()) GTEST_SKIP() << "no SHA extensions on this processor";
        // SetShaExtensionsAllowed returns the earlier setting, which TearDown restores so later
        // tests see the process-wide flag unchanged.
        previous_ = sha_detail::SetShaExtensionsAllowed(GetParam());
    }
    void TearDown() override { sha_detail::SetShaExtensionsAllowed(previous_); }

private:
    bool previous_ = true;
};

TEST_P(ShaPaths, MatchesTheReferenceForEveryLengthUpTo300InRandomPieces) {
    std::mt19937 rng(7);
    // Lengths 0 to 300 cover empty input, every padding boundary and up to five padded blocks. The
    // fixed seed makes each failure reproducible by its length.
    for (int len = 0; len <= 300; ++len) {
        const QByteArray msg = randomBytes(rng, len);
        TSHA sha;
        sha.Init();
        int pos = 0;
        while (pos < len) {
            // Piece sizes run from 0 to 69, so data arrives both shorter and longer than one
            // 64-byte block and at varying alignments. A piece of 0 just draws again, and a piece
            // of 1 goes through UpdateByte instead.
            const int piece = std::min<int>(len - pos, int(rng() % 70));
            if (piece == 1) sha.UpdateByte(uint8_t(msg[pos]));
            else sha.Update(msg.constData() + pos, uint32_t(piece));
            pos += piece;
        }
        sha.Final();
        ASSERT_EQ(sha.GetDigest(), referenceSha1(msg)) << "length " << len;
        // In one piece too: whole blocks go straight from the input.
        ASSERT_EQ(QByteArray::fromHex(hashHex(msg).toLatin1()), referenceSha1(msg)) << "length " << len;
    }
    // The million-byte vector runs again on whichever path this instance selected.
    EXPECT_EQ(hashHex(QByteArray(1000000, 'a')), QStringLiteral("34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"));
    EXPECT_EQ(hashHex("abc", THashType::htSHA), QStringLiteral("0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880"));
}

INSTANTIATE_TEST_SUITE_P(SHA, ShaPaths, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? std::string("ShaExtensions") : std::string("Portable");
                         });

TEST(SHA, ExtensionsAndPortableCodeAgreeOnRandomBlocks) {
    if (!sha_detail::HasShaExtensions()) GTEST_SKIP() << "no SHA extensions on this processor";
    std::mt19937 rng(5);
    for (int round = 0; round < 200; ++round) {
        const int blocks = 1 + int(rng() % 40);
        const QByteArray data = randomBytes(rng, 64 * blocks);
        uint32_t start[5];
        // The starting words are random rather than the standard initial values, so the two
        // compressions are compared on arbitrary chaining state over 1 to 40 blocks.
        for (uint32_t& w : start) w = rng();
        uint32_t portable[5], hardware[5];
        std::copy(start, start + 5, portable);
        std::copy(start, start + 5, hardware);
        const auto* p = reinterpret_cast<const uint8_t*>(data.constData());
        sha_detail::CompressPortable(portable, p, size_t(blocks), false);
        sha_detail::CompressShaExtensions(hardware, p, size_t(blocks));
        ASSERT_TRUE(std::equal(portable, portable + 5, hardware)) << "round " << round;
    }
}

TEST(SHA, UpdateStringInPiecesEqualsOneUpdate) {
    std::mt19937 rng(11);
    // Every third character is a lowercase Cyrillic letter, which cp1251 encodes in one byte. The
    // lengths lie on both sides of 2048 and 4096 characters.
    for (int len : {0, 1, 2047, 2048, 2049, 4096, 4097, 7000}) {
        QString text;
        for (int i = 0; i < len; ++i) text += (i % 3 == 0) ? QChar(u'а' + int(rng() % 32)) : QChar(u'a' + int(rng() % 26));
        const QByteArray bytes = cp1251::fromUnicode(text);
        TSHA sha;
        sha.Init();
        sha.UpdateString(text);
        sha.Final();
        EXPECT_EQ(sha.GetDigest(), referenceSha1(bytes)) << len;
        EXPECT_EQ(sha.DigestHex(), hashHex(bytes)) << len;
    }
}

TEST(SHA, FinalClearsTheStateSoResetStartsAnew) {
    TSHA sha;
    sha.Init();
    sha.UpdateString(QStringLiteral("пароль"));
    sha.Final();
    const QString first = sha.DigestHex();
    EXPECT_EQ(first.size(), 40);
    EXPECT_EQ(first, first.toUpper());
    EXPECT_EQ(first, hashHex(cp1251::fromUnicode(QStringLiteral("пароль"))));
    // The digest stays readable until the next Final.
    sha.Reset();
    EXPECT_EQ(sha.DigestHex(), first);
    sha.Final();
    EXPECT_EQ(sha.DigestHex(), QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
    // The array overload copies the same 20 bytes that the QByteArray overload returns.
    uint8_t raw[20];
    sha.GetDigest(raw);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(raw), 20), sha.GetDigest());
}

TEST(SHA, CurveComponentsOwnHashAgrees) {
    std::mt19937 rng(3);
    // Lengths 55, 56, 63, 64 and 65 sit on the padding and block boundaries of the reference.
    for (int len : {0, 3, 55, 56, 63, 64, 65, 200}) {
        const QByteArray msg = randomBytes(rng, len);
        TECH ech;
        for (char c : msg) ech.UpdateByte(uint8_t(c));
        uint8_t digest[20];
        ech.Final(digest);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(digest), 20), referenceSha1(msg)) << len;
        uint32_t words[6] = {};
        // With 1, DigestWords stores the first four digest bytes as one big-endian word in
        // words[1] and leaves words[0] at zero.
        ech.DigestWords(words, 1);
        EXPECT_EQ(words[1], uint32_t(uint8_t(digest[0])) << 24 | uint32_t(digest[1]) << 16 |
                                uint32_t(digest[2]) << 8 | digest[3]);
        EXPECT_EQ(words[0], 0u);
    }
}
