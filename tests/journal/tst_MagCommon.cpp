/*
 * Checks the journal's common string helpers (comma lists, identifiers, backquote-terminated paths
 * and name=value lines) by feeding literal inputs and comparing each result. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include "journal/MagCommon.h"
#include "tests/support/QtPrint.h"

TEST(CommaLists, ItemsAreSplitAtEveryCommaAndNotTrimmed) {
    // Items are counted between commas with no trimming. An index past the end (5 in "a,b") or
    // below zero yields an empty string, and "a,,c" has an empty item 1.
    const struct { int index; const char* list; const char* item; } cases[] = {
        {0, "", ""}, {5, "a,b", ""}, {1, "a,,c", ""}, {2, "a,,c", "c"},
        {0, " a", " a"}, {0, ",a", ""}, {1, "a,b", "b"}, {-1, "a", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCommaItem(c.index, QString::fromUtf8(c.list)), QString::fromUtf8(c.item))
            << c.index << " of " << c.list;
}

TEST(CommaLists, IndexSearchIsCaseSensitiveAndStopsAfter101Items) {
    EXPECT_EQ(IndexOfCommaItem("b", "a,b"), 1);
    EXPECT_EQ(IndexOfCommaItem("B", "a,b"), -1);
    // Expected at index 2, one past "b", where GetCommaItem also yields an empty item.
    EXPECT_EQ(IndexOfCommaItem("", "a,b"), 2);
    // Items run from x0 to x119. x101 is present at index 101 but is not found, so the search
    // covers indexes 0 to 100 only.
    QStringList items;
    for (int i = 0; i < 120; ++i) items << QString("x%1").arg(i);
    const QString list = items.join(',');
    EXPECT_EQ(IndexOfCommaItem("x100", list), 100);
    EXPECT_EQ(IndexOfCommaItem("x101", list), -1);
}

TEST(Identifiers, ForbiddenCharactersAndCodesAboveZ) {
    for (const char* ok : {"AB_1", "A-B", "", "a'b", "A`B", "x(1)", "#$@"})
        EXPECT_TRUE(IsValidIdent(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"A B", "A.B", "A,B", "Щит", "A{", "A~", "A/B", "A\\B", "a:b", "a*", "a?", "a\"",
                            "a<", "a>", "a|", "a&", "a%", "a;", "a!", "a^", "\x7f"})
        EXPECT_FALSE(IsValidIdent(QString::fromUtf8(bad))) << bad;
    // IsValidNewIdent refuses the backquote and apostrophe that IsValidIdent lets through.
    EXPECT_FALSE(IsValidNewIdent("A`B"));
    EXPECT_FALSE(IsValidNewIdent("a'b"));
    EXPECT_TRUE(IsValidNewIdent("A_B"));
}

TEST(Identifiers, MakeIdentTransliteratesTheFirstFiveCharacters) {
    // Only the first five characters are taken. Cyrillic becomes upper-case Latin, sometimes two
    // letters each, while Latin keeps its case. Signs such as a space, "@" or the hard sign are
    // dropped. "Объект" takes О, б, ъ, е, к and loses ъ, giving "OBEK".
    const struct { const char* name; const char* ident; } cases[] = {
        {"Журнал смен", "JURNA"}, {"Щит 1", "SHIT1"}, {"Объект", "OBEK"}, {"", ""},
        {"Ab Cd", "AbCd"}, {"12345678", "12345"}, {"Юля", "YULYA"}, {"a@b_c", "ab_c"},
        {"Ёж№", "EJ№"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeIdent(QString::fromUtf8(c.name)), QString::fromUtf8(c.ident)) << c.name;
}

TEST(Paths, ParentAndRoot) {
    EXPECT_EQ(GetParentPath("A`B`"), "A`");
    EXPECT_EQ(GetParentPath("A`B`C`"), "A`B`");
    EXPECT_EQ(GetParentPath("A`"), "");
    EXPECT_EQ(GetParentPath(""), "");
    EXPECT_EQ(RootPathOf("A`B`C`"), "A`");
    // The underscore is matched literally, not as a wildcard.
    EXPECT_TRUE(PathHasPrefix("A_B`C`", "A_B`"));
    EXPECT_FALSE(PathHasPrefix("AxB`C`", "A_B`"));
}

TEST(NameValueLines, FirstLineOfANameWinsIgnoringCase) {
    // Case is ignored, so the earlier "u-1" line hides "U-1". An empty value and a missing name
    // both give an empty string. Only the first "=" splits.
    const QString text = "ALL=r\r\nu-1=r,w\r\nU-1=x\r\nG0=";
    EXPECT_EQ(NameValue(text, "U-1"), "r,w");
    EXPECT_EQ(NameValue(text, "all"), "r");
    EXPECT_EQ(NameValue(text, "G0"), "");
    EXPECT_EQ(NameValue(text, "U5"), "");
    EXPECT_EQ(NameValue("A=b=c", "A"), "b=c");
}
