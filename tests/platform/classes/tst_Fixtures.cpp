// Streams written by the Free Pascal Classes unit (fpc/makefixtures.pas):
// our reader reads them, our writer writes the same bytes from the same
// objects, and our text form is fpc's text conversion, in both directions.
#include <gtest/gtest.h>

#include "platform/classes/Filer.h"
#include "platform/classes/StreamBinary.h"
#include "platform/classes/StreamText.h"
#include "platform/core/Win1251.h"
#include "tests/platform/classes/FixtureClasses.h"
#include "tests/support/QtPrint.h"

namespace {

// The objects of makefixtures.pas, built through our classes.
std::unique_ptr<TFixtureRoot> BuildKinds() {
    // Each property gets a value other than its default, and the same values are checked after
    // reading in the reader test below.
    auto root = std::make_unique<TFixtureRoot>();
    root->SetName("Root");
    root->Count = 200;
    root->Kind = fkThird;
    // Options is a bit set: bit foBeta and bit foDelta are set, one bit per member's ordinal.
    root->Options = (1u << foBeta) | (1u << foDelta);
    // Cyrillic letters, a single quote and a tab all need quoting or escaping in the text form, so
    // this caption tests that path of the converter.
    root->Caption = QStringLiteral("Журнал 'A'\t~");
    root->Enabled = false;
    root->Flag = true;
    root->Ratio = 1.5L;
    root->Color = clBtnFace;
    root->Letter = u'z';
    root->Extra = 7;
    root->Font.SetCharset(RUSSIAN_CHARSET);
    root->Font.SetColor(clRed);
    root->Font.SetHeight(-13);
    root->Font.SetName("Arial");
    root->Font.SetStyle((1u << fsBold) | (1u << fsUnderline));
    root->Font.SetPitch(fpFixed);
    root->OnChange = "RootChange";
    root->Lines.AddStrings(QStringList{"first", "Name=Value", ""});
    // Add returns the base item type, hence the cast. This first item leaves Width at its default,
    // which the reader test expects back as 64.
    static_cast<TFixtureItem*>(root->Items.Add())->Caption = "one";
    auto* item = static_cast<TFixtureItem*>(root->Items.Add());
    item->Width = 100;
    item->Visible = false;
    // Forty bytes 0, 7, 14, …, 273. Conversion to char keeps the low 8 bits, so from i = 37 the
    // product 259 wraps to 3.
    for (int i = 0; i < 40; ++i) root->Data += char(i * 7);

    // The root owns this component and frees it; it is also placed on the root through SetParent.
    auto* a = new TFixture(root.get());
    a->SetName("Panel1");
    a->SetParent(root.get());
    a->SetBounds(8, 16, 481, 250);
    a->Number = -1;
    a->Count = 32767;
    a->Ratio = -0.1L;
    a->Options = 0;
    a->Color = 16777215;
    // The buddy is the root itself, so the reference points outward from a child to the object
    // that contains it.
    a->SetBuddy(root.get());
    a->OnChange = "ItemChange";
    // For i = 1 the character is 'b'. The 300 characters exceed the 255 that a one-byte length can
    // hold, so this needs the long string encoding.
    for (int i = 1; i <= 300; ++i) a->Hint += QChar(u'a' + i % 26);

    auto* b = new TFixture(root.get());
    b->SetName("Edit1");
    b->SetParent(a);
    b->SetBounds(-5, 300, 121, 21);
    // 70000 does not fit in 16 bits and -129 is one below the 8-bit range, so each needs a wider
    // integer encoding than its neighbour values.
    b->Number = 70000;
    b->Count = -129;
    // 1234567.125 has an exact binary form, so the read-back value can be compared with ==.
    b->Ratio = 1234567.125L;
    b->Kind = fkSecond;
    // Edit1 refers to Panel1, which comes earlier in the stream.
    b->SetBuddy(a);
    b->Caption = QStringLiteral("Поле №1");
    b->Letter = u'\t';

    // Source gets no parent here; the reader test still expects the root as its parent after
    // loading.
    auto* c = new TFixture(root.get());
    c->SetName("Source");
    // These are the two extremes of a 32-bit integer.
    c->Number = INT32_MIN;
    c->Count = INT32_MAX;
    c->Enabled = false;
    c->Ratio = 3.0E100L;
    // A lone quote must be doubled inside a quoted text literal.
    c->Caption = "'";
    QByteArray hint;
    // Since i % 64 ranges over 0..63, every byte falls in 0xC0..0xFF. Each pass appends that byte,
    // a blank and a double quote, so 100 passes give the 300 characters the reader test checks.
    for (int i = 1; i <= 100; ++i) hint += char(0xC0 + i % 64), hint += ' ', hint += '"';
    c->Hint = cp1251::toUnicode(hint);
    return root;
}

std::unique_ptr<TFixtureRoot> BuildFloats() {
    // The list mixes several kinds of value. Some are exact in binary (0.5, 100.25), some are
    // decimal fractions with no exact binary form (0.1, 0.2, 0.3), and 9.999999999999999999E20 has
    // 19 significant digits. The exponents of 1.0E4000 and 4.0E-4940 lie far outside double's
    // range.
    const long double cases[] = {0.5L, -0.5L, 1.0L, 2.0L, 10.0L, 100.25L, 0.1L, 0.2L, 0.3L, 1.0E-5L,
                                 123456789.0L, 1.0E18L, 1.0E19L, 9.999999999999999999E20L,
                                 3.14159265358979323846L, -2.71828182845904523536L, 1.0E-300L,
                                 1.0E300L, 1.0E4000L, 4.0E-4940L};
    auto root = std::make_unique<TFixtureRoot>();
    root->SetName("Floats");
    int i = 0;
    for (long double x : cases) {
        auto* f = new TFixture(root.get());
        // The post-increment names the twenty objects F0 through F19, in the order of cases.
        f->SetName(QStringLiteral("F%1").arg(i++));
        f->Ratio = x;
    }
    return root;
}

std::unique_ptr<TFixtureRoot> BuildDefaults() {
    // Only the name is set, so every other property stays at its default.
    auto root = std::make_unique<TFixtureRoot>();
    root->SetName("Defaults");
    return root;
}

// A stream of every value encoding the fpc converter knows (no classes),
// written by our writer; data/values.txt is fpc's text conversion of
// data/values.bin (fpc/convert.pas b2t).
TStreamObject BuildValues() {
    // The string mixes Cyrillic, Latin and CJK characters with the quote and '#' characters that
    // the text form uses as delimiters.
    TStreamValue wide;
    wide.type = TValueType::vaWString;
    wide.wide = QStringLiteral("Жa\u4E2D'#");
    TStreamValue inner;
    inner.type = TValueType::vaList;
    inner.list = {TStreamValue::Integer(5), TStreamValue::Ident("abc"), TStreamValue::String("s"), TStreamValue()};
    // This turns the default-constructed fourth element into an empty list nested inside inner.
    inner.list[3].type = TValueType::vaList;
    TStreamValue list;
    list.type = TValueType::vaList;
    list.list = {inner, TStreamValue::Binary(QByteArray(40, '\x5A')), TStreamValue::Set({}), TStreamValue::Nil(),
                 TStreamValue::Boolean(true), TStreamValue::Extended(-2.5L)};
    // An empty collection, appended as the last element of the list.
    list.list.push_back(TStreamValue());
    list.list.back().type = TValueType::vaCollection;
    TStreamValue coll;
    coll.type = TValueType::vaCollection;
    coll.items.resize(2);
    // Sub copies coll while its two items are still empty. The initializer list is built before
    // the assignment, so Sub holds two items with no properties.
    coll.items[0].properties = {{"A", TStreamValue::Integer(-70000)}, {"Sub", coll}, {"L", inner}};
    // A dotted property name with a two-member set value.
    coll.items[1].properties = {{"B.C", TStreamValue::Set({"x", "y"})}};

    TStreamObject obj;
    obj.className = "TAny";
    obj.name = "Values";
    obj.properties = {
        {"I8", TStreamValue::Integer(-128)},
        {"I16", TStreamValue::Integer(32767)},
        {"I32", TStreamValue::Integer(-32769)},
        {"I64", TStreamValue::Integer(qint64(1) << 40)},
        {"Ext", TStreamValue::Extended(-1.0E-4000L)},
        {"Str", TStreamValue::RawString(QByteArray("a\x00\x7f\x98\xff 'q'", 9))},
        {"Long", TStreamValue::String(QString(300, QChar(u'ё')))},
        {"Wide", wide},
        {"Id", TStreamValue::Ident("clBtnFace")},
        {"F", TStreamValue::Boolean(false)},
        {"List", list},
        {"Coll", coll},
    };
    TStreamObject child;
    // Kid is marked inherited and given an explicit child position of 300.
    child.flags = ffInherited | ffChildPos;
    child.childPos = 300;
    child.className = "TKid";
    child.name = "Kid";
    child.properties = {{"Font.Name", TStreamValue::String("Arial")}};
    // This inline object has no name and nests its own copy of child, so Kid appears twice in the
    // stream, once at each depth.
    TStreamObject anonymous;
    anonymous.flags = ffInline;
    anonymous.className = "TKid";
    anonymous.children = {child};
    obj.children = {child, anonymous};
    return obj;
}

TEST(FixtureValues, FpcsTextOfOurBinaryIsOurText) {
    const QByteArray bin = WriteObjectBinary(BuildValues());
    // Setting JA_DUMP_VALUES to a path writes the produced bytes there.
    if (qEnvironmentVariableIsSet("JA_DUMP_VALUES")) {
        QFile f(qEnvironmentVariable("JA_DUMP_VALUES"));
        if (f.open(QIODevice::WriteOnly)) f.write(bin);
    }
    // Hex with spaces makes any mismatch readable byte by byte.
    EXPECT_EQ(bin.toHex(' '), FixtureFile("values.bin").toHex(' '));
    // Latin-1 maps each byte to one character, so the comparison loses no byte and still prints as
    // text.
    EXPECT_EQ(QString::fromLatin1(ObjectBinaryToText(bin)), QString::fromLatin1(FixtureFile("values.txt")));
    EXPECT_EQ(ObjectTextToBinary(FixtureFile("values.txt")).toHex(' '), bin.toHex(' '));
}

// The parameter chooses both the builder and the fixture files <param>.bin and <param>.txt. Any
// name other than "kinds" or "floats", including "defaults", uses BuildDefaults.
class Fixtures : public ::testing::TestWithParam<const char*> {
protected:
    // Registers the fixture classes once, before any test of the suite runs.
    static void SetUpTestSuite() { RegisterFixtureClasses(); }
    std::unique_ptr<TFixtureRoot> build() const {
        const std::string n = GetParam();
        return n == "kinds" ? BuildKinds() : n == "floats" ? BuildFloats() : BuildDefaults();
    }
    QByteArray bin() const { return FixtureFile(QString::fromLatin1(GetParam()) + ".bin"); }
    QByteArray txt() const { return FixtureFile(QString::fromLatin1(GetParam()) + ".txt"); }
};

TEST_P(Fixtures, OurWriterWritesTheSameBytesFromTheSameObjects) {
    // This stops early if the fixture comes back empty, instead of comparing against nothing.
    ASSERT_FALSE(bin().isEmpty());
    auto root = build();
    EXPECT_EQ(WriteComponent(root.get()).toHex(' '), bin().toHex(' '));
}

TEST_P(Fixtures, OurTextFormIsFpcsTextConversion) {
    ASSERT_FALSE(txt().isEmpty());
    // The first check converts fpc's bytes to text; the second writes our objects straight to
    // text. Both must match fpc's text file.
    EXPECT_EQ(QString::fromLatin1(ObjectBinaryToText(bin())), QString::fromLatin1(txt()));
    auto root = build();
    EXPECT_EQ(QString::fromLatin1(WriteComponentText(root.get())), QString::fromLatin1(txt()));
}

TEST_P(Fixtures, TextConvertsBackToTheSameBytes) {
    EXPECT_EQ(ObjectTextToBinary(txt()).toHex(' '), bin().toHex(' '));
}

TEST_P(Fixtures, ReadingAndWritingAgainGivesTheSameBytes) {
    std::unique_ptr<TComponent> read = ReadComponent(bin());
    ASSERT_TRUE(read);
    EXPECT_EQ(WriteComponent(read.get()).toHex(' '), bin().toHex(' '));
    // An empty list shows every property in the stream matched a declared one.
    EXPECT_TRUE(read->UnknownProperties().empty());
}

INSTANTIATE_TEST_SUITE_P(Fpc, Fixtures, ::testing::Values("kinds", "defaults", "floats"));

TEST(FixtureKinds, ReaderRestoresEveryKindOfValue) {
    // This test is outside the Fixtures suite, so it registers the classes itself.
    RegisterFixtureClasses();
    std::unique_ptr<TComponent> read = ReadComponent(FixtureFile("kinds.bin"));
    auto* root = dynamic_cast<TFixtureRoot*>(read.get());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Name(), "Root");
    EXPECT_EQ(root->Owner(), nullptr);
    EXPECT_EQ(root->Count, 200);
    EXPECT_EQ(root->Kind, fkThird);
    EXPECT_EQ(root->Options, (1u << foBeta) | (1u << foDelta));
    EXPECT_EQ(root->Caption, QStringLiteral("Журнал 'A'\t~"));
    EXPECT_FALSE(root->Enabled);
    EXPECT_TRUE(root->Flag);
    EXPECT_EQ(root->Ratio, 1.5L);
    EXPECT_EQ(root->Color, clBtnFace);
    EXPECT_EQ(root->Letter, QChar(u'z'));
    EXPECT_EQ(root->Extra, 7);
    EXPECT_EQ(root->Font.Charset(), RUSSIAN_CHARSET);
    EXPECT_EQ(root->Font.Color(), clRed);
    EXPECT_EQ(root->Font.Name(), "Arial");
    EXPECT_EQ(root->Font.Pitch(), fpFixed);
    EXPECT_EQ(root->Font.Style(), (1u << fsBold) | (1u << fsUnderline));
    EXPECT_EQ(root->OnChange, "RootChange");
    EXPECT_EQ(root->Lines.ToStringList(), (QStringList{"first", "Name=Value", ""}));
    EXPECT_EQ(root->Lines.Values("name"), "Value");
    ASSERT_EQ(root->Items.Count(), 2);
    EXPECT_EQ(root->Item(0)->Caption, "one");
    // Width was never set on this item, so 64 is the default.
    EXPECT_EQ(root->Item(0)->Width, 64);
    EXPECT_EQ(root->Item(1)->Width, 100);
    EXPECT_FALSE(root->Item(1)->Visible);
    EXPECT_EQ(root->Data.size(), 40);

    // Ownership by the root, placement by parent.
    ASSERT_EQ(root->ComponentCount(), 3);
    // The lowercase name still finds Panel1, so name lookup ignores case.
    auto* panel = dynamic_cast<TFixture*>(root->FindComponent("panel1"));
    auto* edit = dynamic_cast<TFixture*>(root->FindComponent("Edit1"));
    auto* source = dynamic_cast<TFixture*>(root->FindComponent("Source"));
    ASSERT_TRUE(panel && edit && source);
    EXPECT_EQ(panel->Parent(), root);
    EXPECT_EQ(edit->Parent(), panel);
    EXPECT_EQ(edit->Owner(), root);
    // As in the class library, every object nested in the root is placed on it.
    EXPECT_EQ(source->Parent(), root);
    EXPECT_EQ(panel->Width(), 481);
    EXPECT_EQ(edit->Left(), -5);
    // References by name, resolved after the whole stream.
    EXPECT_EQ(panel->Buddy(), root);
    EXPECT_EQ(edit->Buddy(), panel);
    EXPECT_EQ(edit->Number, 70000);
    EXPECT_EQ(edit->Count, -129);
    EXPECT_EQ(edit->Letter, QChar(u'\t'));
    EXPECT_EQ(edit->Caption, QStringLiteral("Поле №1"));
    EXPECT_EQ(source->Number, INT32_MIN);
    EXPECT_EQ(source->Count, INT32_MAX);
    EXPECT_EQ(source->Caption, "'");
    EXPECT_EQ(source->Hint.size(), 300);
    EXPECT_EQ(panel->Ratio, -0.1L);
    // Once loading ends, both state flags are cleared.
    EXPECT_EQ(root->ComponentState() & (csLoading | csReading), 0u);
}

}  // namespace
