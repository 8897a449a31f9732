// Keys from pass phrases, signatures and their texts.
#include <gtest/gtest.h>

#include <random>

#include "platform/core/Base64.h"
#include "platform/core/Win1251.h"
#include "signature/core/ECCrypt.h"
#include "signature/core/ECCrypt_curve.h"
#include "signature/core/ECCrypt_keys.h"
#include "signature/core/ECCrypt_text.h"
#include "signature/core/SHA.h"
#include "tests/support/QtPrint.h"

namespace {
// A fixed seed makes every digest and bit flip the same on each run, so failures can be
// reproduced. The generator is shared by all tests in the file, so test order changes the values
// each one draws.
uint32_t rng() {
    static std::mt19937 r(424242);
    return r();
}

// Twenty bytes, the size of a SHA-1 digest; Sign gives nothing for a 19-byte input.
QByteArray randomDigest() {
    QByteArray d(20, '\0');
    for (char& c : d) c = char(rng());
    return d;
}

// Accepts only ASCII letters and digits plus '+' and '/'. Padding '=' would fail the check.
bool onlyAlphabet(const QString& s) {
    for (QChar c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'+' && c != u'/') return false;
    return true;
}

struct Pair {
    QString pub, sec;
};

// Each helper uses a fresh TEllipticCurve, so no key or signature text carries over between calls.
// IOMode chooses radix-64 or hex texts.
Pair keysOf(const QString& phrase, TMode mode = TMode::Base64) {
    TEllipticCurve ec;
    ec.IOMode = mode;
    ec.SetPassPhrase(phrase);
    ec.GenerateKeys();
    EXPECT_TRUE(ec.Valid());
    return {ec.KeyPublic(), ec.KeySecret()};
}

QString signWith(const QString& secret, const QByteArray& digest, TMode mode = TMode::Base64) {
    TEllipticCurve ec;
    ec.IOMode = mode;
    ec.SetKeySecret(secret);
    ec.Sign(digest);
    return ec.Signature();
}

// Verify gives its result through Valid, not a return value.
bool verifies(const QString& pub, const QString& signature, const QByteArray& digest, TMode mode = TMode::Base64) {
    TEllipticCurve ec;
    ec.IOMode = mode;
    ec.SetKeyPublic(pub);
    ec.SetSignature(signature);
    ec.Verify(digest);
    return ec.Valid();
}

// Changes one character to another alphabet character of a different value
// in its top bits, so the decoded bytes change.
QString alter(const QString& s, int index) {
    QString t = s;
    const int v = TBase64::CharValue(t[index]);
    // Flipping bit 5 of a 6-bit value moves it by 32 and stays inside 0..63, e.g. value 3 becomes
    // 35 and 40 becomes 8.
    t[index] = TBase64::ValueChar(v ^ 0x20);
    return t;
}
}  // namespace

TEST(ECCryptKeys, SamePassPhraseGivesTheSameTextsEveryTime) {
    for (const QString& phrase : {QString(), QStringLiteral("secret"), QStringLiteral("Ключевая фраза №1")}) {
        const Pair a = keysOf(phrase), b = keysOf(phrase);
        EXPECT_EQ(a.pub, b.pub);
        EXPECT_EQ(a.sec, b.sec);
        // 40 radix-64 characters carry 240 bits, the 60 hex digits of the secret. The public key's
        // 44 characters decode to 66 hex digits, of which the first 64 are the key.
        EXPECT_EQ(a.sec.size(), 40) << phrase.toStdString();
        EXPECT_EQ(a.pub.size(), 44) << phrase.toStdString();
        EXPECT_TRUE(onlyAlphabet(a.pub) && onlyAlphabet(a.sec));
    }
    EXPECT_NE(keysOf(QStringLiteral("secret")).sec, keysOf(QStringLiteral("secreT")).sec);
}

TEST(ECCryptKeys, SecretIsDerivedFromTheHashOfThePassPhrase) {
    // Independent derivation with the SHA-1 component: seed words 1..5 are the
    // digest of the phrase, word 0 counts; each output is the first digest
    // word of the 24 seed bytes, least significant byte first.
    const QString phrase = QStringLiteral("пароль");
    // UpdateString hashes the phrase as text. The five big-endian words of the digest fill seed[1]
    // to seed[5].
    TSHA sha;
    sha.Init();
    sha.UpdateString(phrase);
    sha.Final();
    const QByteArray d = sha.GetDigest();
    uint32_t seed[6] = {};
    for (int i = 0; i < 5; ++i)
        seed[i + 1] = uint32_t(uint8_t(d[4 * i])) << 24 | uint32_t(uint8_t(d[4 * i + 1])) << 16 |
                      uint32_t(uint8_t(d[4 * i + 2])) << 8 | uint8_t(d[4 * i + 3]);
    QString hex;
    QList<uint32_t> digits;
    // Fifteen rounds give fifteen 16-bit digits. seed[0] is incremented before hashing, so the
    // first round hashes with counter 1. prepend puts the last digit first, making the text most
    // significant first.
    for (int i = 0; i < 15; ++i) {
        ++seed[0];
        QByteArray bytes;
        for (uint32_t w : seed)
            for (int j = 0; j < 4; ++j) bytes += char(w >> (8 * j));
        TSHA h;
        h.Init();
        h.Update(bytes.constData(), uint32_t(bytes.size()));
        h.Final();
        const QByteArray out = h.GetDigest();
        // Bytes 2 and 3 of the digest are the low 16 bits of its first big-endian word.
        digits.prepend(uint32_t(uint8_t(out[2])) << 8 | uint8_t(out[3]));
    }
    // Each digit is padded to four upper-case hex characters, giving 60 characters for 15 digits.
    for (uint32_t digit : digits) hex += QStringLiteral("%1").arg(digit, 4, 16, QLatin1Char('0')).toUpper();
    const Pair hexPair = keysOf(phrase, TMode::Hex);
    EXPECT_EQ(hexPair.sec, hex);
    EXPECT_EQ(hexPair.pub.size(), 64);
    // The radix-64 texts are the same numbers.
    const Pair b64 = keysOf(phrase);
    EXPECT_EQ(Base64ToHex(b64.sec), hexPair.sec);
    // The radix-64 public key decodes to 66 hex digits; only the first 64 are compared because the
    // rest is filler.
    EXPECT_EQ(Base64ToHex(b64.pub).left(64), hexPair.pub);
    // And the public key is the packed multiple of the base point.
    TvlPoint a, packed;
    // The expected secret is read back as an integer and multiplied into the base point, so this
    // check does not go through TEllipticCurve.
    ASSERT_TRUE(HexToVl(hex, a));
    TecPoint p;
    TecPoint::SetBase(p, true);
    TecPoint::Multiply(p, a);
    TecPoint::Pack(p, packed);
    EXPECT_EQ(VlToHex(packed), hexPair.pub);
}

TEST(ECCryptKeys, GenerationWipesThePassPhraseAndClearKeysEmptiesTheTexts) {
    TEllipticCurve ec;
    ec.SetPassPhrase(QStringLiteral("phrase"));
    ec.GenerateKeys();
    // GenerateKeys must clear the pass phrase text once the keys exist.
    EXPECT_TRUE(ec.PassPhrase().isEmpty());
    // A signature text is set so that ClearKeys can be seen emptying it as well.
    ec.SetSignature(QStringLiteral("AB:CD"));
    ec.ClearKeys();
    EXPECT_FALSE(ec.Valid());
    EXPECT_TRUE(ec.KeyPublic().isEmpty());
    EXPECT_TRUE(ec.KeySecret().isEmpty());
    EXPECT_TRUE(ec.Signature().isEmpty());
    EXPECT_TRUE(ec.KeySession().isEmpty());
    EXPECT_TRUE(ec.ExchangedValue().isEmpty());
}

TEST(ECCryptSignatures, SignThenVerifyAndEveryChangeFails) {
    const Pair keys = keysOf(QStringLiteral("user one"));
    const Pair other = keysOf(QStringLiteral("user two"));
    for (int i = 0; i < 10; ++i) {
        const QByteArray digest = randomDigest();
        const QString sig = signWith(keys.sec, digest);
        // A signature is two numbers, r and s, joined by a colon.
        ASSERT_TRUE(sig.contains(u':'));
        EXPECT_TRUE(verifies(keys.pub, sig, digest)) << sig.toStdString();
        QByteArray changed = digest;
        // Flips one random bit in one random byte of the digest.
        changed[int(rng() % 20)] ^= char(1 << (rng() % 8));
        EXPECT_FALSE(verifies(keys.pub, sig, changed));
        EXPECT_FALSE(verifies(other.pub, sig, digest));
        const qsizetype colon = sig.indexOf(u':');
        // alter on the first character changes r; on the character after the colon it changes s.
        // Either change must break verification.
        EXPECT_FALSE(verifies(keys.pub, alter(sig, 0), digest)) << "r changed";
        EXPECT_FALSE(verifies(keys.pub, alter(sig, int(colon) + 1), digest)) << "s changed";
    }
}

TEST(ECCryptSignatures, SigningWipesTheSecretKeyTextButKeepsThePublicOne) {
    const Pair keys = keysOf(QStringLiteral("wipe"));
    TEllipticCurve ec;
    ec.SetKeySecret(keys.sec);
    ec.SetKeyPublic(keys.pub);
    const QByteArray digest = randomDigest();
    ec.Sign(digest);
    EXPECT_FALSE(ec.Signature().isEmpty());
    EXPECT_TRUE(ec.KeySecret().isEmpty());
    // Capacity 0 shows that the text's storage was released, not just its length set to zero.
    EXPECT_EQ(ec.KeySecret().capacity(), 0);
    ec.Verify(digest);
    EXPECT_TRUE(ec.Valid());
    // The caller's own copy of the text is untouched.
    EXPECT_EQ(keys.sec.size(), 40);
    // A fresh derivation still matches the caller's copy, so the full secret is intact there.
    EXPECT_EQ(keysOf(QStringLiteral("wipe")).sec, keys.sec);
}

TEST(ECCryptSignatures, TwoSignaturesOfOneDigestDifferAndBothVerify) {
    const Pair keys = keysOf(QStringLiteral("x"));
    const QByteArray digest = randomDigest();
    const QString a = signWith(keys.sec, digest), b = signWith(keys.sec, digest);
    // Two signatures of one digest differ, showing a new nonce for each signing, yet both verify.
    EXPECT_NE(a, b);
    EXPECT_TRUE(verifies(keys.pub, a, digest));
    EXPECT_TRUE(verifies(keys.pub, b, digest));
    // r is below n (at most 44 characters); s has at most 18 digits.
    EXPECT_LE(a.indexOf(u':'), 44);
    EXPECT_LE(a.size() - a.indexOf(u':') - 1, 48);
}

TEST(ECCryptSignatures, HexModeSignsAndVerifies) {
    const Pair keys = keysOf(QStringLiteral("hex user"), TMode::Hex);
    const QByteArray digest = randomDigest();
    const QString sig = signWith(keys.sec, digest, TMode::Hex);
    EXPECT_TRUE(verifies(keys.pub, sig, digest, TMode::Hex));
    EXPECT_FALSE(verifies(keys.pub, sig, randomDigest(), TMode::Hex));
}

TEST(ECCryptSignatures, FillerBitsOfThePublicKeyDoNotMatter) {
    const Pair keys = keysOf(QStringLiteral("filler"));
    const QByteArray digest = randomDigest();
    const QString sig = signWith(keys.sec, digest);
    // The 44th character only carries the filler byte, which is ignored.
    QString pub = keys.pub;
    pub[43] = u'Q';
    EXPECT_TRUE(verifies(pub, sig, digest));
}

TEST(ECCryptSignatures, SignWithoutSecretOrVerifyWithoutSignatureClearsEverything) {
    TEllipticCurve ec;
    ec.SetKeyPublic(QStringLiteral("PUB"));
    // Without a secret, Sign produces no signature and also clears the public key text.
    ec.Sign(randomDigest());
    EXPECT_TRUE(ec.Signature().isEmpty());
    EXPECT_TRUE(ec.KeyPublic().isEmpty());

    const Pair keys = keysOf(QStringLiteral("y"));
    ec.SetKeySecret(keys.sec);
    ec.SetKeyPublic(keys.pub);
    // No signature was set, so Verify fails and clears both key texts.
    ec.Verify(randomDigest());
    EXPECT_FALSE(ec.Valid());
    EXPECT_TRUE(ec.KeySecret().isEmpty());
    EXPECT_TRUE(ec.KeyPublic().isEmpty());
}

TEST(ECCryptSignatures, MalformedTextsGiveValidFalseNeverACrash) {
    const Pair keys = keysOf(QStringLiteral("malformed"));
    const QByteArray digest = randomDigest();
    const QString good = signWith(keys.sec, digest);
    const QString huge(10000, u'Z');
    // emptied marks the cases where all three texts must be cleared. For the rest only the false
    // result is required.
    const struct { QString pub, sig; bool emptied; } cases[] = {
        {keys.pub, QString(), true},
        {QString(), good, true},
        {keys.pub, QStringLiteral(":"), false},
        {keys.pub, QStringLiteral("::::"), false},
        {keys.pub, good.mid(good.indexOf(u':') + 1), false},  // no colon: r read as 0
        {keys.pub, QStringLiteral("ё№\u20AC:\u0000\uFFFF"), false},
        {keys.pub, huge + u':' + huge, true},
        {keys.pub, good + huge, true},
        {huge, good, false},  // the first 64 hex digits are read
        {QStringLiteral("!!!!"), good, false},
        {QStringLiteral("////////////////////////////////////////////"), good, false},
    };
    // The secret is set too, so the emptied cases show that a failed Verify clears it as well.
    for (const auto& c : cases) {
        TEllipticCurve ec;
        ec.SetKeyPublic(c.pub);
        ec.SetSignature(c.sig);
        ec.SetKeySecret(keys.sec);
        ec.Verify(digest);
        EXPECT_FALSE(ec.Valid()) << c.pub.left(10).toStdString() << " / " << c.sig.left(20).toStdString();
        if (c.emptied) {
            EXPECT_TRUE(ec.KeySecret().isEmpty());
            EXPECT_TRUE(ec.KeyPublic().isEmpty());
            EXPECT_TRUE(ec.Signature().isEmpty());
        }
    }
    const QString badSecrets[] = {huge, QStringLiteral("@@@"), QStringLiteral("\uFFFF")};
    for (const QString& secret : badSecrets) {
        TEllipticCurve ec;
        ec.SetKeySecret(secret);
        ec.SetKeyPublic(keys.pub);
        ec.Sign(digest);
        // A bad secret either gives no signature, in which case the public key is cleared too, or
        // gives one that does not verify under the real public key.
        if (ec.Signature().isEmpty()) {
            EXPECT_TRUE(ec.KeyPublic().isEmpty());
        } else {
            EXPECT_FALSE(verifies(keys.pub, ec.Signature(), digest));
        }
    }
    TEllipticCurve ec;
    ec.SetKeySecret(keys.sec);
    ec.Sign(QByteArray(19, 'x'));  // not a digest
    EXPECT_TRUE(ec.Signature().isEmpty());
}

TEST(ECCryptSignatures, NonceGivingRZeroOrTheZeroPointIsRefusedForANewDraw) {
    TvlPoint n;
    // n is the prime order of the base point. The nonce k is reduced below it before use.
    TvlPoint::SetPrimeOrder(n, true);
    TECCrypt a;
    ASSERT_TRUE(HexToVl(QStringLiteral("0123456789ABCDEF0123"), a));
    TvlPoint k, e, r, s;
    // Sixteen random 16-bit digits (256 bits) are set directly, then reduced modulo n.
    for (int i = 0; i < 16; ++i) k.d[i] = rng() & 0xFFFF;
    k.L = 16;
    TvlPoint::Remainder(k, n);
    // e chosen so that x(k·G) + e is a multiple of n.
    TecPoint q;
    TecPoint::SetBase(q, true);
    TecPoint::Multiply(q, k);
    TvlPoint x;
    TecPoint::GetX(q, x);
    TvlPoint::Remainder(x, n);
    e = n;
    TvlPoint::Subtract(e, x);
    // Sign returns false instead of producing r = 0, so the caller can draw another nonce.
    EXPECT_FALSE(a.Sign(k, e, r, s));
    EXPECT_FALSE(a.Sign(n, e, r, s));  // n·G is the point at infinity
    // With e = 5 the same nonce no longer makes r zero, so signing succeeds and verifies under the
    // derived public key.
    TvlPoint::SetShort(e, 5);
    ASSERT_TRUE(a.Sign(k, e, r, s));
    TECCrypt pub;
    a.MakePublicKey(pub);
    EXPECT_TRUE(pub.Verify(e, r, s));
}

TEST(ECCryptMessage, MessageNumberStaysBelowTheOrder) {
    TvlPoint e, n;
    TvlPoint::SetPrimeOrder(n, true);
    const uint8_t all[20] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                             255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // A digest of all ones must still map below n, within 191 bits.
    MessageNumber(all, e);
    EXPECT_TRUE(TvlPoint::Greater(n, e));
    EXPECT_LE(TvlPoint::NumBits(e), 191);
    const uint8_t zero[20] = {};
    MessageNumber(zero, e);  // e = 1 + 19 ones
    EXPECT_EQ(e.L, 1);
    EXPECT_EQ(e.d[0], 20u);
}

TEST(ECCryptText, RadixSixtyFourUsesTheStandardAlphabetWithoutPadding) {
    // Lengths 0 to 39 hit each remainder modulo 3 many times, including the empty input.
    for (int len = 0; len < 40; ++len) {
        QByteArray bytes(len, '\0');
        for (char& c : bytes) c = char(rng());
        const QString hex = QString::fromLatin1(bytes.toHex().toUpper());
        const QString text = HexToBase64(hex);
        QString expect = QString::fromLatin1(base64::encode(bytes));
        expect.remove(u'=');
        if (len % 3 == 2) expect += u'A';  // a two-byte tail is completed with a zero byte
        EXPECT_EQ(text, expect) << len;
        const QString back = Base64ToHex(text);
        EXPECT_EQ(back.left(hex.size()), hex) << len;
        // Decoding returns the completing zero byte as two extra hex digits. For example, two
        // bytes encode to 3 characters plus 'A', then decode to 3 bytes, 6 hex digits.
        EXPECT_EQ(back.size(), len % 3 == 2 ? hex.size() + 2 : hex.size()) << len;
    }
    // A three-byte input maps to exactly four characters with no padding.
    EXPECT_EQ(HexToBase64(QStringLiteral("4D616E")), QStringLiteral("TWFu"));
}

TEST(ECCryptText, DecodedLengthsOfKeyTexts) {
    // 44 characters carry 264 bits, 33 bytes or 66 hex digits. 46 carry 276 bits, whose whole
    // bytes give 34 (68 digits). 40 give 30 bytes (60 digits).
    EXPECT_EQ(Base64ToHex(QString(44, u'B')).size(), 66);
    EXPECT_EQ(Base64ToHex(QString(44, u'B') + QStringLiteral("BA")).size(), 68);
    EXPECT_EQ(Base64ToHex(QString(40, u'B')).size(), 60);
    // Characters outside the alphabet count as 0.
    EXPECT_EQ(Base64ToHex(QStringLiteral("*:*:")), QStringLiteral("000000"));
    // Non-zero pending bits are completed by one character of value 2.
    EXPECT_EQ(Base64ToHex(QStringLiteral("AB")), QStringLiteral("0010"));
    // "AA" leaves only zero pending bits, so just one byte is produced.
    EXPECT_EQ(Base64ToHex(QStringLiteral("AA")), QStringLiteral("00"));
}

TEST(ECCryptText, HexTextsOfIntegers) {
    const QString sixty = QStringLiteral("0001ABCDEF0123456789") + QStringLiteral("ABCDEF0123456789ABCD") +
                          QStringLiteral("EF0123456789ABCDEF01");
    ASSERT_EQ(sixty.size(), 60);
    TvlPoint v;
    ASSERT_TRUE(HexToVl(sixty + u'7', v));  // 61 characters: the last is ignored
    // 60 hex digits are fifteen 4-digit groups, so L is 15; the leading 0001 group counts as a
    // non-zero top digit.
    EXPECT_EQ(v.L, 15);
    EXPECT_EQ(VlToHex(v), sixty);
    TvlPoint zero;
    // Zero, with L 0, prints as empty text, and empty text reads back as zero.
    EXPECT_EQ(VlToHex(zero), QString());
    ASSERT_TRUE(HexToVl(QString(), v));
    EXPECT_EQ(v.L, 0);
    EXPECT_FALSE(HexToVl(QString(80, u'F'), v));  // 20 digits do not fit
    ASSERT_TRUE(HexToVl(QStringLiteral("00zz"), v));  // non-hex characters read as 0
    // "00zz" reads as 0000, so the value is zero and L is 0.
    EXPECT_EQ(v.L, 0);
}
