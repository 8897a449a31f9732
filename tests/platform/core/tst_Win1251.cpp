/*
 * Checks the single-byte Windows-1251 tables. All 256 bytes map to characters and back unchanged,
 * and Cyrillic and a few symbols sit where the code page puts them. Characters outside the page
 * become '?' in fromUnicode, and byteOf reports -1 for them.
 */
#include <gtest/gtest.h>

#include "platform/core/Win1251.h"
#include "tests/support/QtPrint.h"

TEST(Win1251, EveryByteRoundTrips) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all += char(b);
    const QString text = cp1251::toUnicode(all);
    // One character per byte, so no byte is dropped or merged on the way in.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(cp1251::fromUnicode(text), all);
}

TEST(Win1251, CyrillicLettersFollowTheCodePage) {
    // А..я occupy 0xC0..0xFF in order; Ё and ё sit apart.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(cp1251::charOf(static_cast<unsigned char>(0xC0 + i)), char16_t(0x0410 + i)) << i;
    EXPECT_EQ(cp1251::byteOf(u'Ё'), 0xA8);
    EXPECT_EQ(cp1251::byteOf(u'ё'), 0xB8);
    EXPECT_EQ(cp1251::byteOf(u'№'), 0xB9);
    EXPECT_EQ(cp1251::byteOf(u'€'), 0x88);
    EXPECT_EQ(cp1251::fromUnicode(u"Журнал"), QByteArray("\xC6\xF3\xF0\xED\xE0\xEB"));
    EXPECT_EQ(cp1251::toUnicode(QByteArray("\xCE\xF8\xE8\xE1\xEA\xE0")), QStringLiteral("Ошибка"));
}

TEST(Win1251, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // Each unmappable character becomes exactly one '?', keeping the output one byte per input
    // character.
    EXPECT_EQ(cp1251::fromUnicode(u"a\u4E2Db\u00E9"), QByteArray("a?b?"));
    EXPECT_EQ(cp1251::byteOf(u'\u4E2D'), -1);
}
