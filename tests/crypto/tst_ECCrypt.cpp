// Keys from pass phrases, signatures and their texts.
#include <gtest/gtest.h>

#include <random>

#include "crypto/ECCrypt.h"
#include "crypto/ECCrypt_curve.h"
#include "crypto/ECCrypt_keys.h"
#include "crypto/ECCrypt_scalar.h"
#include "crypto/ECCrypt_text.h"
#include "crypto/SHA.h"
#include "platform/core/Base64.h"
#include "platform/core/Win1251.h"
#include "tests/support/QtPrint.h"

namespace {
// Fixed seed, so digests and flipped bits repeat from run to run; the generator is shared by all
// tests, so the values a test gets depend on what ran before it.
uint32_t rng() {
    static std::mt19937 r(424242);
    return r();
}

// 20 bytes, the digest length Sign accepts; a 19-byte input is refused further down.
QByteArray randomDigest() {
    QByteArray d(20, '\0');
    for (char& c : d) c = char(rng());
    return d;
}

// Accepts ASCII letters and digits plus '+' and '/', so a text with '=' padding or any other
// character fails.
bool onlyAlphabet(const QString& s) {
    for (QChar c : s)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'+' && c != u'/') return false;
    return true;
}

struct Pair {
    QString pub, sec;
};

// A fresh object per call; IOMode is set before the phrase so both key texts come out in that
// mode.
Pair keysOf(const QString& phrase, TMode mode = TMode::Base64) {
    TEllipticCurve ec;
    ec.IOMode = mode;
    ec.SetPassPhrase(phrase);
    ec.GenerateKeys();
    EXPECT_TRUE(ec.Valid());
    return {ec.KeyPublic(), ec.KeySecret()};
}

// Only the secret key is loaded; the result is the "r:s" text in the given mode.
QString signWith(const QString& secret, const QByteArray& digest, TMode mode = TMode::Base64) {
    TEllipticCurve ec;
    ec.IOMode = mode;
    ec.SetKeySecret(secret);
    ec.Sign(digest);
    return ec.Signature();
}

// The outcome of Verify is read back from Valid.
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
    // XOR with 0x20 keeps the value within 0..63 and always changes it, so the result is another
    // alphabet character.
    const int v = TBase64::CharValue(t[index]);
    t[index] = TBase64::ValueChar(v ^ 0x20);
    return t;
}
}  // namespace

TEST(ECCryptKeys, SamePassPhraseGivesTheSameTextsEveryTime) {
    // The empty phrase is included: it still yields a full-length key pair.
    for (const QString& phrase : {QString(), QStringLiteral("secret"), QStringLiteral("Ключевая фраза №1")}) {
        const Pair a = keysOf(phrase), b = keysOf(phrase);
        EXPECT_EQ(a.pub, b.pub);
        EXPECT_EQ(a.sec, b.sec);
        // 40 radix-64 characters hold 240 bits, the 60 hex digits of the secret; 44 characters
        // hold the 66 hex digits of the public text.
        EXPECT_EQ(a.sec.size(), 40) << phrase.toStdString();
        EXPECT_EQ(a.pub.size(), 44) << phrase.toStdString();
        EXPECT_TRUE(onlyAlphabet(a.pub) && onlyAlphabet(a.sec));
    }
    // Changing the case of one letter changes the secret.
    EXPECT_NE(keysOf(QStringLiteral("secret")).sec, keysOf(QStringLiteral("secreT")).sec);
}

TEST(ECCryptKeys, SecretIsDerivedFromTheHashOfThePassPhrase) {
    // Independent derivation with the SHA-1 component: seed words 1..5 are the
    // digest of the phrase, word 0 counts; each output is the first digest
    // word of the 24 seed bytes, least significant byte first.
    const QString phrase = QStringLiteral("пароль");
    TSHA sha;
    sha.Init();
    sha.UpdateString(phrase);
    sha.Final();
    const QByteArray d = sha.GetDigest();
    uint32_t seed[6] = {};
    // Digest bytes are read four at a time, most significant first, into seed words 1..5.
    for (int i = 0; i < 5; ++i)
        seed[i + 1] = uint32_t(uint8_t(d[4 * i])) << 24 | uint32_t(uint8_t(d[4 * i + 1])) << 16 |
                      uint32_t(uint8_t(d[4 * i + 2])) << 8 | uint8_t(d[4 * i + 3]);
    QString hex;
    QList<uint32_t> digits;
    // 15 rounds of 16 bits give the 60 hex digits of the secret; word 0 is incremented before
    // hashing, so the first round hashes with 1.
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
        // Bytes 2 and 3 are the low 16 bits of the first big-endian digest word; prepending makes
        // the last round's digit the most significant.
        digits.prepend(uint32_t(uint8_t(out[2])) << 8 | uint8_t(out[3]));
    }
    // Each digit becomes four upper-case hex characters, zero padded, so 0x0A3 gives "00A3".
    for (uint32_t digit : digits) hex += QStringLiteral("%1").arg(digit, 4, 16, QLatin1Char('0')).toUpper();
    const Pair hexPair = keysOf(phrase, TMode::Hex);
    EXPECT_EQ(hexPair.sec, hex);
    EXPECT_EQ(hexPair.pub.size(), 64);
    // The radix-64 texts are the same numbers.
    const Pair b64 = keysOf(phrase);
    EXPECT_EQ(Base64ToHex(b64.sec), hexPair.sec);
    // The radix-64 public text decodes to 66 hex digits; the last two come from the filler byte
    // and are dropped.
    EXPECT_EQ(Base64ToHex(b64.pub).left(64), hexPair.pub);
    // And the public key is the packed multiple of the base point.
    TvlPoint a, packed;
    ASSERT_TRUE(HexToVl(hex, a));
    TecPoint p;
    TecPoint::SetBase(p, true);
    TecPoint::Multiply(p, a);
    TecPoint::Pack(p, packed);
    // The public key is recomputed from the secret number by multiplying the base point and
    // packing, apart from GenerateKeys.
    EXPECT_EQ(VlToHex(packed), hexPair.pub);
}

TEST(ECCryptKeys, GenerationWipesThePassPhraseAndClearKeysEmptiesTheTexts) {
    TEllipticCurve ec;
    ec.SetPassPhrase(QStringLiteral("phrase"));
    ec.GenerateKeys();
    // The phrase is cleared as soon as the keys exist.
    EXPECT_TRUE(ec.PassPhrase().isEmpty());
    ec.SetSignature(QStringLiteral("AB:CD"));
    // ClearKeys also empties the signature, session key and exchanged value, and leaves Valid
    // false.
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
    // Ten random digests; each signature must verify with its own key and fail after one flipped
    // bit, with another user's key, or with the first character of r or of s changed.
    for (int i = 0; i < 10; ++i) {
        const QByteArray digest = randomDigest();
        const QString sig = signWith(keys.sec, digest);
        ASSERT_TRUE(sig.contains(u':'));
        EXPECT_TRUE(verifies(keys.pub, sig, digest)) << sig.toStdString();
        QByteArray changed = digest;
        // Flips one random bit of one random byte.
        changed[int(rng() % 20)] ^= char(1 << (rng() % 8));
        EXPECT_FALSE(verifies(keys.pub, sig, changed));
        EXPECT_FALSE(verifies(other.pub, sig, digest));
        const qsizetype colon = sig.indexOf(u':');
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
    // Sign empties the secret text and releases its storage (capacity 0), yet the public key
    // loaded beside it still verifies on the same object.
    EXPECT_TRUE(ec.KeySecret().isEmpty());
    EXPECT_EQ(ec.KeySecret().capacity(), 0);
    ec.Verify(digest);
    EXPECT_TRUE(ec.Valid());
    // The caller's own copy of the text is untouched.
    EXPECT_EQ(keys.sec.size(), 40);
    EXPECT_EQ(keysOf(QStringLiteral("wipe")).sec, keys.sec);
}

TEST(ECCryptSignatures, TwoSignaturesOfOneDigestDifferAndBothVerify) {
    const Pair keys = keysOf(QStringLiteral("x"));
    const QByteArray digest = randomDigest();
    // Signing draws a new nonce each time, so the two texts differ though both are valid.
    const QString a = signWith(keys.sec, digest), b = signWith(keys.sec, digest);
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

// A key text with characters appended is another text, not the same key.
TEST(ECCryptSignatures, APublicKeyTextLongerThanAKeyIsRefused) {
    const QByteArray digest = randomDigest();
    const Pair keys = keysOf(QStringLiteral("tail"));
    const QString sig = signWith(keys.sec, digest);
    ASSERT_EQ(keys.pub.size(), 44);
    ASSERT_TRUE(verifies(keys.pub, sig, digest));
    // Both a padding-like tail and a single extra character are refused, although the first 44
    // characters are unchanged.
    for (const QString& tail : {QStringLiteral("=="), QStringLiteral("A")})
        EXPECT_FALSE(verifies(keys.pub + tail, sig, digest)) << tail.toStdString();

    const Pair hex = keysOf(QStringLiteral("tail"), TMode::Hex);
    const QString hexSig = signWith(hex.sec, digest, TMode::Hex);
    ASSERT_EQ(hex.pub.size(), 64);
    ASSERT_TRUE(verifies(hex.pub, hexSig, digest, TMode::Hex));
    // Four extra hex digits are refused in the same way.
    EXPECT_FALSE(verifies(hex.pub + QStringLiteral("0000"), hexSig, digest, TMode::Hex));
}

TEST(ECCryptSignatures, SignWithoutSecretOrVerifyWithoutSignatureClearsEverything) {
    TEllipticCurve ec;
    ec.SetKeyPublic(QStringLiteral("PUB"));
    // Signing without a secret produces no signature and also clears the public key text.
    ec.Sign(randomDigest());
    EXPECT_TRUE(ec.Signature().isEmpty());
    EXPECT_TRUE(ec.KeyPublic().isEmpty());

    const Pair keys = keysOf(QStringLiteral("y"));
    ec.SetKeySecret(keys.sec);
    ec.SetKeyPublic(keys.pub);
    // Verifying with no signature set fails and clears both key texts, the secret included.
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
    // emptied marks the cases where Verify also clears all three texts; for the others only a
    // false Valid is checked.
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
    for (const auto& c : cases) {
        TEllipticCurve ec;
        ec.SetKeyPublic(c.pub);
        ec.SetSignature(c.sig);
        // A secret is loaded in every case so that its clearing can be observed.
        ec.SetKeySecret(keys.sec);
        ec.Verify(digest);
        EXPECT_FALSE(ec.Valid()) << c.pub.left(10).toStdString() << " / " << c.sig.left(20).toStdString();
        if (c.emptied) {
            EXPECT_TRUE(ec.KeySecret().isEmpty());
            EXPECT_TRUE(ec.KeyPublic().isEmpty());
            EXPECT_TRUE(ec.Signature().isEmpty());
        }
    }
    // A bad secret may either give no signature, with the public key then cleared, or a signature
    // that the real public key rejects.
    const QString badSecrets[] = {huge, QStringLiteral("@@@"), QStringLiteral("\uFFFF")};
    for (const QString& secret : badSecrets) {
        TEllipticCurve ec;
        ec.SetKeySecret(secret);
        ec.SetKeyPublic(keys.pub);
        ec.Sign(digest);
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
    TvlPoint::SetPrimeOrder(n, true);
    TECCrypt a;
    ASSERT_TRUE(HexToVl(QStringLiteral("0123456789ABCDEF0123"), a));
    TvlPoint k, e, r, s;
    // Sixteen 16-bit digits make a random nonce, reduced below n next.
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
    // e = n − x, so x(k·G) + e equals n and the r that Sign computes would be 0.
    e = n;
    TvlPoint::Subtract(e, x);
    // Sign reports failure instead of returning r = 0, leaving the caller to draw a new nonce.
    EXPECT_FALSE(a.Sign(k, e, r, s));
    EXPECT_FALSE(a.Sign(n, e, r, s));  // n·G is the point at infinity
    TvlPoint::SetShort(e, 5);
    // With e = 5 the same nonce gives a nonzero r and a signature that the derived public key
    // accepts.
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
    // Even the all-ones digest must map to a number below n with at most 191 bits.
    MessageNumber(all, e);
    EXPECT_TRUE(TvlPoint::Greater(n, e));
    EXPECT_LE(TvlPoint::NumBits(e), 191);
    const uint8_t zero[20] = {};
    MessageNumber(zero, e);  // e = 1 + 19 ones
    // A single digit of value 20.
    EXPECT_EQ(e.L, 1);
    EXPECT_EQ(e.d[0], 20u);
}

TEST(ECCryptText, RadixSixtyFourUsesTheStandardAlphabetWithoutPadding) {
    // Lengths 0..39 cover every remainder modulo 3 many times; the reference encoding has its '='
    // padding removed.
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
        // Decoding the completed two-byte tail gives two extra hex digits for the zero byte.
        EXPECT_EQ(back.size(), len % 3 == 2 ? hex.size() + 2 : hex.size()) << len;
    }
    // The standard three-byte example of the alphabet.
    EXPECT_EQ(HexToBase64(QStringLiteral("4D616E")), QStringLiteral("TWFu"));
}

TEST(ECCryptText, DecodedLengthsOfKeyTexts) {
    // 44 characters decode to 33 bytes, 46 to 34 and 40 to 30.
    EXPECT_EQ(Base64ToHex(QString(44, u'B')).size(), 66);
    EXPECT_EQ(Base64ToHex(QString(44, u'B') + QStringLiteral("BA")).size(), 68);
    EXPECT_EQ(Base64ToHex(QString(40, u'B')).size(), 60);
    // Characters outside the alphabet count as 0.
    EXPECT_EQ(Base64ToHex(QStringLiteral("*:*:")), QStringLiteral("000000"));
    // Non-zero pending bits are completed by one character of value 2.
    EXPECT_EQ(Base64ToHex(QStringLiteral("AB")), QStringLiteral("0010"));
    EXPECT_EQ(Base64ToHex(QStringLiteral("AA")), QStringLiteral("00"));
}

TEST(ECCryptText, HexTextsOfIntegers) {
    const QString sixty = QStringLiteral("0001ABCDEF0123456789") + QStringLiteral("ABCDEF0123456789ABCD") +
                          QStringLiteral("EF0123456789ABCDEF01");
    ASSERT_EQ(sixty.size(), 60);
    TvlPoint v;
    ASSERT_TRUE(HexToVl(sixty + u'7', v));  // 61 characters: the last is ignored
    // 60 hex digits fill 15 digits of four hex characters each; the 61st character is ignored.
    EXPECT_EQ(v.L, 15);
    EXPECT_EQ(VlToHex(v), sixty);
    TvlPoint zero;
    // Zero prints as an empty string, and an empty string reads as zero.
    EXPECT_EQ(VlToHex(zero), QString());
    ASSERT_TRUE(HexToVl(QString(), v));
    EXPECT_EQ(v.L, 0);
    EXPECT_FALSE(HexToVl(QString(80, u'F'), v));  // 20 digits do not fit
    ASSERT_TRUE(HexToVl(QStringLiteral("00zz"), v));  // non-hex characters read as 0
    EXPECT_EQ(v.L, 0);
}

// Values computed by the step-by-step arithmetic and kept here, so a faster
// way of computing them can never change a stored key or the outcome of a
// stored signature.
TEST(ECCryptFixedValues, KeysAndVerificationsStayAsTheyWere) {
    const struct { const char* phrase; const char* pub; } keys[] = {
        {"", "6C67D87505E5B337220EFA3D3BABE22696512C48A641E1B9FF7215D922CFD664"},
        {"secret", "D2CCA3575F2CBE6C1A2D1BA712E8ABCD65668B41A0AD71D2186B49BCB5838057"},
        {"Ключевая фраза №1", "2653F3855C05A31CFD9A4F02A73915BBD24552ABCCE98F95FB75C2B92FE5A39C"},
        {"пароль", "212EDC579101134373B5825365352DCD815F5D084FEEDDB8DF66A234659F1C04"},
    };
    // Public keys from fixed phrases must keep their stored hex texts.
    for (const auto& k : keys)
        EXPECT_EQ(keysOf(QString::fromUtf8(k.phrase), TMode::Hex).pub, QLatin1String(k.pub)) << k.phrase;

    // Signatures made with the key of "secret" (hex texts) over the digests
    // i, i + 1, ..., i + 19 for row i; each verifies only with its own digest.
    const char* signatures[] = {
        "5A02CB1767C82C8950DE50566CBF77254D4D88CC3AEFD7860E295DB1443F:"
        "2645D1A9F74B7B9FECA0F612EFA4F540A5E355A3F11D73846F7F2A5B93CDFECDC2B6",
        "6E0E6C37B4ACF84FD9CBCAD7312634128D4338BE5043D3D833EE94AAA0F7:"
        "D943D469DC84B88692357CB361A94B98822D5CB19F0B0B0DCD53DA26F541AD1416F4",
        "49189D55BFD52C95CFA40776C7B2EE66173421E9F1C1E8CFD4EAF9A87DB8:"
        "D61206694EBDB992978905E868BCE6B346659AF60848BBD6D3B50EA687129194B707",
        "93E1DF9C99F8846D2D874EE107EC0B7A1C1B404B9DCCC35C002F097D861C:"
        "1F62E4B950E3BDE218A82317EC3D1B940653A26B81DBB34CA0DDDF6E62B0F3B8354B",
    };
    // The public key of "secret" from the table above.
    const QString pub = QLatin1String(keys[1].pub);
    auto digestOf = [](int row) {
        QByteArray digest(20, '\0');
        // Row r's digest is the bytes r, r+1, …, r+19.
        for (int j = 0; j < 20; ++j) digest[j] = char(j + row);
        return digest;
    };
    // Each stored signature must verify with its own digest only: 16 checks, true just on the
    // diagonal.
    for (int i = 0; i < 4; ++i)
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(verifies(pub, QLatin1String(signatures[i]), digestOf(row), TMode::Hex), i == row) << i << row;

    // Multiples of the base point, packed.
    const struct { const char* k; const char* packed; } multiples[] = {
        {"0001", "ADFB978D44F59DC198532DC012D5CE9FD6359E4414468371316A9288052F7199"},
        {"0002", "9C0DFA3A36A5BA91AF421C31ABACD7412900B13339D65A3814E4E8B5B8F1BA49"},
        {"0001026DD85081B82314691CED9BBEC30547840E4BF72D8B5E0D258442BBCD30",
         "ADFB978D44F59DC198532DC012D5CE9FD6359E4414468371316A9288052F7198"},
        {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
         "0B143BF15560F318ADA5EF45B9D1BED2F391761C6C100CC17C56F8AF072B8F78"},
        {"80000000000000000000000000000000000000000000000000000000000000000000",
         "0C2A4580AB49D6F847226BA807A2F46D76A4EC0B51C84F623779C3AB1FD6BF78"},
        {"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123",
         "83F7928C1F96335477F624C1DD1455E7835A3F047B84751966FE823F4B6EAB5D"},
    };
    // Each scalar is multiplied both by TecPoint::Multiply and by ec_scalar::MultiplyBase, and
    // both packed results must match the stored text, so the two ways stay in agreement.
    for (const auto& m : multiples) {
        TvlPoint k, packed;
        ASSERT_TRUE(HexToVl(QLatin1String(m.k), k));
        TecPoint p;
        TecPoint::SetBase(p, true);
        TecPoint::Multiply(p, k);
        TecPoint::Pack(p, packed);
        EXPECT_EQ(VlToHex(packed), QLatin1String(m.packed)) << m.k;
        ec_scalar::MultiplyBase(p, k);
        TecPoint::Pack(p, packed);
        EXPECT_EQ(VlToHex(packed), QLatin1String(m.packed)) << m.k;
    }
}
