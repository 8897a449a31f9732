/*
 * Checks two column-text helpers by example. FormatEQPath takes a path whose levels are separated
 * by accents, keeps the levels from index from to index to, and joins them with blanks.
 * DateColumnText and TimeColumnText return the date part and the time part of one date-time text.
 */
#include <gtest/gtest.h>

#include <climits>

#include "forms/MagCtrls.h"
#include "tests/support/QtPrint.h"

TEST(FormatEQPath, LevelsJoinedByBlanks) {
    // Levels count from 0 and both ends are inclusive, so "A`B`C`" from 1 to 2 gives "B C". A
    // range that runs past the last level keeps the last accent as a trailing blank.
    const struct { const char* path; int from, to; const char* shown; } cases[] = {
        {"A`B`C`", 0, 0, "A"},
        {"A`B`C`", 1, 2, "B C"},
        {"A`B`C`", 0, 9, "A B C "},
        {"A`B`C`", 0, 2, "A B C"},
        {"A`B`C`", 2, 1, ""},
        {"A`B`C`", 5, 9, ""},
        {"``A```B`", 0, 1, "A B"},     // runs of accents are one separator
        {"Щит 1`Шкаф`", 0, 1, "Щит 1 Шкаф"},
        {"   ", 0, 9, "   "},           // blanks only: unchanged
        {"", 0, 0, ""},
        {"A`B`", 0, INT_MAX, "A B "},
        {"A`B`", INT_MIN, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatEQPath(QString::fromUtf8(c.path), c.from, c.to), QString::fromUtf8(c.shown))
            << c.path << " " << c.from << ".." << c.to;
}

TEST(DateTimeColumns, DateAndTimePiecesOfAText) {
    EXPECT_EQ(DateColumnText("01.02.2026 9:05"), "01.02.2026");
    EXPECT_EQ(TimeColumnText("01.02.2026 9:05"), "9:05");
    EXPECT_EQ(TimeColumnText("01.02.2026"), "");
    EXPECT_EQ(DateColumnText(""), "");
}
