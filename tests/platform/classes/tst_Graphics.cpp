// Colours and fonts as the streams and the inspector show them.
#include <gtest/gtest.h>

#include "platform/classes/Graphics.h"
#include "tests/support/QtPrint.h"

namespace {

// Each value must convert to its text and back. Values without an identifier, such as 0x00FF8000
// or -1, become '$' and eight hex digits.
TEST(Colors, IdentifiersAndValuesFollowTheClassLibrary) {
    struct Case {
        TColor color;
        const char* text;
    } cases[] = {
        {clBlack, "clBlack"},        {clWhite, "clWhite"},       {clRed, "clRed"},
        {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
        {clMedGray, "clMedGray"},    {clNone, "clNone"},         {clDefault, "clDefault"},
        {int(0x80000000), "clScrollBar"}, {int(0x8000000F), "clBtnFace"}, {int(0x80000018), "clInfoBk"},
        {clSilver, "clSilver"},      // clLtGray has the same value and is not an identifier
        {0x00FF8000, "$00FF8000"},   {int(0x80000019), "$80000019"}, {-1, "$FFFFFFFF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToString(c.color), QString::fromLatin1(c.text));
        EXPECT_EQ(StringToColor(QString::fromLatin1(c.text)), c.color) << c.text;
    }
    // This checks that every one of the 47 identifiers survives the round trip.
    EXPECT_EQ(ColorIdents().entries.size(), 47u);
    for (const TIdentMapEntry& e : ColorIdents().entries)
        EXPECT_EQ(StringToColor(ColorToString(e.value)), e.value) << e.name;
}

TEST(Colors, StringToColorTakesAnyCaseNumbersAndRefusesTheRest) {
    EXPECT_EQ(StringToColor("CLBTNFACE"), clBtnFace);
    EXPECT_EQ(StringToColor("255"), 255);
    // As a 32-bit signed integer, 0x8000000F is 2147483663 - 4294967296 = -2147483633, the value
    // of clBtnFace.
    EXPECT_EQ(StringToColor("-2147483633"), clBtnFace);
    EXPECT_EQ(StringToColor("$ff"), 255);
    // "$1FFFFFFFF" needs 33 bits and "99999999999" exceeds 32-bit range, so both must throw like
    // the malformed inputs.
    const char* bad[] = {"", "clNothing", "$", "12x", "$1FFFFFFFF", "99999999999"};
    for (const char* b : bad) {
        try {
            StringToColor(QString::fromLatin1(b));
            ADD_FAILURE() << b;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(QString::fromLatin1(b)));
        }
    }
}

TEST(Font, DefaultsAndSizeFromHeight) {
    TFont f;
    EXPECT_EQ(f.Name(), "MS Sans Serif");
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(f.Color(), clWindowText);
    EXPECT_EQ(f.Charset(), DEFAULT_CHARSET);
    f.SetSize(10);
    // The expected pairs match height = -round(size * 96 / 72). For size 10 that is 13.33, giving
    // -13; for height -16 it is 16 * 72 / 96 = 12.
    EXPECT_EQ(f.Height(), -13);
    f.SetHeight(-16);
    EXPECT_EQ(f.Size(), 12);
    EXPECT_EQ(CharsetIdents().toIdent(RUSSIAN_CHARSET).value_or(QString()), "RUSSIAN_CHARSET");
}

}  // namespace
