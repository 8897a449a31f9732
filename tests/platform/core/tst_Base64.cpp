/*
 * Checks the base64 codec both ways. Encoding must use the standard alphabet with '=' padding and
 * stay on one line. Decoding must reverse it while skipping every character outside the alphabet,
 * including line breaks, spaces and stray '='.
 */
#include <gtest/gtest.h>

#include "platform/core/Base64.h"
#include "tests/support/QtPrint.h"

TEST(Base64, EncodesWithTheStandardAlphabetAndPadding) {
    // Each case is checked in both directions. Inputs of length 0 to 6 cover all three remainders
    // modulo 3, so results end in two, one or no '='. The last case yields only '+' and '/'.
    const struct { const char* in; const char* out; } cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF\xBF", "+/+/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64::encode(QByteArray(c.in)), QByteArray(c.out)) << c.in;
        EXPECT_EQ(base64::decode(QByteArray(c.out)), QByteArray(c.in)) << c.out;
    }
}

TEST(Base64, EncodesOnOneLine) {
    const QByteArray big(10000, 'x');
    EXPECT_FALSE(base64::encode(big).contains('\n'));
}

TEST(Base64, DecoderSkipsEverythingOutsideTheAlphabet) {
    const QByteArray data = "The quick brown fox jumps over the lazy dog";
    QByteArray text = base64::encode(data);
    QByteArray broken;
    for (int i = 0; i < text.size(); ++i) {
        broken += text[i];
        // Breaks go in at i%7==3 and i%11==5, an irregular spacing, so they land inside
        // four-character groups and not only between them.
        if (i % 7 == 3) broken += "\r\n";
        if (i % 11 == 5) broken += " *";
    }
    EXPECT_EQ(base64::decode(broken), data);
}

TEST(Base64, FinalGroupsOfThreeAndTwoCharactersGiveTwoAndOneBytes) {
    EXPECT_EQ(base64::decode("Zm8"), QByteArray("fo"));
    EXPECT_EQ(base64::decode("Zg"), QByteArray("f"));
    // A lone leftover character carries only six bits, less than a byte, so it decodes to nothing.
    EXPECT_EQ(base64::decode("Z"), QByteArray());
    // "=" inside the text is skipped like any other stray character.
    EXPECT_EQ(base64::decode("Zg==Zm8="), base64::decode("ZgZm8"));
}

TEST(Base64, EveryByteValueRoundTrips) {
    QByteArray all;
    for (int n = 0; n < 3; ++n)
        for (int b = 0; b < 256; ++b) all += char(b);
    // Prefix lengths step by 37 up to 740, so the encoded prefixes end at every remainder modulo 3
    // and cover all byte values.
    for (int len = 0; len <= all.size(); len += 37)
        EXPECT_EQ(base64::decode(base64::encode(all.left(len))), all.left(len)) << len;
}
