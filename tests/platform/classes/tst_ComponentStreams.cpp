// Component streams through our classes: defaults, unknown properties,
// references, refused classes and malformed input.
#include <gtest/gtest.h>

#include <limits>

#include "platform/classes/Filer.h"
#include "platform/classes/StreamBinary.h"
#include "platform/classes/StreamText.h"
#include "tests/platform/classes/FixtureClasses.h"
#include "tests/support/QtPrint.h"

// The fixture root as a program would declare it without modelling Extra.
class TRootWithoutExtra : public TFixture {
    JA_CLASS(TRootWithoutExtra)
public:
    explicit TRootWithoutExtra(TComponent* owner = nullptr) : TFixture(owner) {}
};
// JA_DEFINE_CLASS_AS registers this class under the name TFixtureRoot with no builder of its own,
// so it publishes only TFixture's properties. Swapping it in lets a TFixtureRoot stream be read by
// a class that lacks Extra.
JA_DEFINE_CLASS_AS(TRootWithoutExtra, "TFixtureRoot", TFixture, nullptr)

// A container that owns what is nested in it, as a frame does: its stream
// children are its own components.
class TOwnerBox : public TComponent {
    JA_CLASS(TOwnerBox)
public:
    explicit TOwnerBox(TComponent* owner = nullptr) : TComponent(owner) {}
    TComponent* Ref() const { return ref_; }
    void SetRef(TComponent* c) { ref_ = c; }
    // GetChildren hands every owned component to proc and ignores the second argument. Nested
    // objects are therefore written inside the box rather than at the root.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override {
        for (TComponent* c : ComponentList()) proc(c);
    }
    // GetChildOwner returns the box itself, so components read inside it are owned by the box.
    // Their names then need to be unique only within that box.
    TComponent* GetChildOwner() const override { return const_cast<TOwnerBox*>(this); }

private:
    TComponent* ref_ = nullptr;
};
JA_DEFINE_CLASS(TOwnerBox, TComponent, [](TClassBuilder<TOwnerBox>& b) {
    // Ref is published as a component reference through its getter and setter, so the reader
    // resolves it after the stream.
    b.Component("Ref", &TOwnerBox::Ref, &TOwnerBox::SetRef);
})

namespace {

class Streams : public ::testing::Test {
protected:
    // Classes are registered once for the suite because the streams below name them.
    static void SetUpTestSuite() {
        RegisterFixtureClasses();
        RegisterClasses({&TOwnerBox::StaticClass()});
    }
    void SetUp() override { alive_ = TFixture::Alive; }
    // TearDown compares the live fixture count with its value before the test. Every read,
    // including one that fails partway, must free exactly what it created.
    void TearDown() override { EXPECT_EQ(TFixture::Alive, alive_) << "components leaked or freed twice"; }

    // names collects the property names in stream order, to compare with an expected list.
    static std::vector<QByteArray> names(const std::vector<TStreamProperty>& props) {
        std::vector<QByteArray> out;
        for (const auto& p : props) out.push_back(p.name);
        return out;
    }
    // prop builds one named stream property from a value.
    static TStreamProperty prop(const char* name, TStreamValue v) { return {name, std::move(v)}; }

    int alive_ = 0;
};

TEST_F(Streams, DefaultsAreLeftOutAndComeBackOnReading) {
    TFixture f;
    f.SetName("F");
    // Setting a property to its declared default writes nothing either.
    f.Count = 5;
    f.Kind = fkFirst;
    f.Enabled = true;
    f.Color = clWindow;
    // Count, Kind, Enabled and Color equal their declared defaults and are absent from the list
    // below. The font appears as dotted Font.* names, and Items is written even though it holds no
    // item.
    const TStreamObject obj = ComponentToObject(&f);
    // Properties without a declared default are always written.
    EXPECT_EQ(names(obj.properties),
              (std::vector<QByteArray>{"Left", "Top", "Width", "Height", "Number", "Font.Charset", "Font.Color",
                                       "Font.Height", "Font.Name", "Font.Style", "Items"}));

    // This stream object carries only a class and a name. Reading it leaves every property at the
    // constructor's value, which the checks below expect to match the declared defaults.
    TStreamObject bare;
    bare.className = "TFixture";
    bare.name = "Bare";
    std::unique_ptr<TComponent> read = ReadComponentObject(bare);
    auto* r = dynamic_cast<TFixture*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Count, 5);
    EXPECT_EQ(r->Options, 1u << foAlpha);
    EXPECT_TRUE(r->Enabled);
    EXPECT_EQ(r->Color, clWindow);
    EXPECT_EQ(r->Letter, QChar(u'A'));
    EXPECT_EQ(r->Font.Name(), "MS Sans Serif");
    EXPECT_EQ(r->Font.Height(), -11);
    EXPECT_EQ(r->Items.Count(), 0);
}

TEST_F(Streams, NonDefaultValuesSurviveAWriteAndRead) {
    TFixture f;
    f.SetName("F");
    f.Count = 0;               // differs from the default 5
    f.Options = 0;             // an empty set differs from [foAlpha]
    f.Flag = true;
    f.Letter = u'Ж';
    // Only Size is set here, yet Height reads back as -16, so Size and Height stay consistent
    // through the stream.
    f.Font.SetSize(12);
    // WriteComponent produces the binary form, and ReadComponent builds a new component from it
    // that the unique_ptr owns.
    std::unique_ptr<TComponent> read = ReadComponent(WriteComponent(&f));
    auto* r = dynamic_cast<TFixture*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Count, 0);
    EXPECT_EQ(r->Options, 0u);
    EXPECT_TRUE(r->Flag);
    EXPECT_EQ(r->Letter, QChar(u'Ж'));
    EXPECT_EQ(r->Font.Size(), 12);
    EXPECT_EQ(r->Font.Height(), -16);
}

// Float properties keep the encoding of their declared type.
class TFloats : public TComponent {
    JA_CLASS(TFloats)
public:
    explicit TFloats(TComponent* owner = nullptr) : TComponent(owner) {}
    // All four are long double in memory; only the FloatType chosen in the builder decides their
    // stream encoding.
    long double Ext = 0, Sgl = 0, Cur = 0, When = 0;
};

// Float takes a getter and a setter, both the same field here. A property left without a FloatType
// streams as extended, as Ext shows.
JA_DEFINE_CLASS(TFloats, TComponent, [](TClassBuilder<TFloats>& b) {
    b.Float("Ext", &TFloats::Ext, &TFloats::Ext);
    b.Float("Sgl", &TFloats::Sgl, &TFloats::Sgl).FloatType = TFloatType::ftSingle;
    b.Float("Cur", &TFloats::Cur, &TFloats::Cur).FloatType = TFloatType::ftCurrency;
    b.Float("When", &TFloats::When, &TFloats::When).FloatType = TFloatType::ftDate;
})

TEST_F(Streams, FloatPropertiesUseTheEncodingOfTheirType) {
    // Registration is needed because ReadComponentText looks the class up by the name in the text.
    RegisterClass(TFloats::StaticClass());
    TFloats f;
    f.Ext = 0.1L;
    f.Sgl = 2.5L;
    f.Cur = 12.3456L;
    f.When = 45000.75L;
    const TStreamObject obj = ComponentToObject(&f);
    // No defaults are declared, so all four are written, in declaration order.
    ASSERT_EQ(obj.properties.size(), 4u);
    EXPECT_EQ(obj.properties[0].value.type, TValueType::vaExtended);
    EXPECT_EQ(obj.properties[1].value.type, TValueType::vaSingle);
    EXPECT_EQ(obj.properties[2].value.type, TValueType::vaCurrency);
    // Currency is carried as an integer scaled by 10000: 12.3456 becomes 123456.
    EXPECT_EQ(obj.properties[2].value.integer, 123456);
    EXPECT_EQ(obj.properties[3].value.type, TValueType::vaDate);
    // An unnamed component writes just its class on the object line. Extended values print in
    // exponent form; single, currency and date values carry an s, c or d suffix.
    EXPECT_EQ(WriteComponentText(&f),
              "object TFloats\n  Ext =  1.00000000000000000001E-0001\n  Sgl = 2.5s\n  Cur = 12.3456c\n"
              "  When = 45000.75d\nend\n");
    std::unique_ptr<TComponent> read = ReadComponentText(WriteComponentText(&f));
    auto* r = dynamic_cast<TFloats*>(read.get());
    ASSERT_NE(r, nullptr);
    // 0.1L reads back exactly, so the text form keeps every digit of the long double.
    EXPECT_EQ(r->Ext, 0.1L);
    EXPECT_EQ(r->Sgl, 2.5L);
    EXPECT_EQ(r->Cur, 12.3456L);
    EXPECT_EQ(r->When, 45000.75L);
}

TEST_F(Streams, UnknownPropertiesSurviveALoadAndSave) {
    TFixture f;
    f.SetName("Form");
    f.Items.Add();
    auto* child = new TFixture(&f);
    child->SetName("Edit");
    child->SetParent(&f);
    TStreamObject obj = ComponentToObject(&f);

    // Where our writer puts them back: after the known properties of the
    // object (or sub-object) that holds them.
    auto at = [&](std::vector<TStreamProperty>& props, const char* after, TStreamProperty p) {
        // at inserts p directly after the property named after and fails the test if no such
        // property exists.
        for (size_t i = 0; i < props.size(); ++i)
            if (props[i].name == after) {
                props.insert(props.begin() + qsizetype(i) + 1, std::move(p));
                return;
            }
        FAIL() << after;
    };
    TStreamValue list;
    list.type = TValueType::vaList;
    list.list = {TStreamValue::Integer(1), TStreamValue::String("два")};
    // Font.Weight is placed inside the Font group, where the writer puts such an entry back.
    at(obj.properties, "Font.Style", prop("Font.Weight", TStreamValue::Integer(700)));
    obj.properties.push_back(prop("Unmodelled", TStreamValue::String("значение")));
    obj.properties.push_back(prop("Gizmo.Size", list));
    // This reference names a component of another form, which cannot be resolved here, so it is
    // kept as an unknown property.
    obj.properties.push_back(prop("Buddy", TStreamValue::Ident("OtherForm.Thing")));
    // Tint is added to the collection's only item.
    for (auto& p : obj.properties)
        if (p.name == "Items") p.value.items[0].properties.push_back(prop("Tint", TStreamValue::Ident("clRed")));
    // OnDblClick is unknown to the child's class and stays with the child.
    obj.children[0].properties.push_back(prop("OnDblClick", TStreamValue::Ident("EditDblClick")));
    // WriteObjectBinary writes the edited tree straight to bytes, with no component involved.
    const QByteArray bytes = WriteObjectBinary(obj);

    std::unique_ptr<TComponent> read = ReadComponent(bytes);
    auto* r = dynamic_cast<TFixture*>(read.get());
    ASSERT_NE(r, nullptr);
    // The root keeps its own unknown properties in stream order. The Font sub-object keeps Weight
    // without the "Font." prefix, and the item keeps Tint.
    EXPECT_EQ(names(r->UnknownProperties()), (std::vector<QByteArray>{"Unmodelled", "Gizmo.Size", "Buddy"}));
    EXPECT_EQ(names(r->Font.UnknownProperties()), (std::vector<QByteArray>{"Weight"}));
    EXPECT_EQ(names(r->Item(0)->UnknownProperties()), (std::vector<QByteArray>{"Tint"}));
    EXPECT_EQ(r->Buddy(), nullptr);  // unresolved: kept verbatim, not guessed
    // Writing back reproduces the stream byte for byte, with each unknown at its place. Hex dumps
    // make any difference readable in the failure output.
    EXPECT_EQ(WriteComponent(r).toHex(' '), bytes.toHex(' '));
    // And through the text form.
    EXPECT_EQ(ObjectTextToBinary(WriteComponentText(r)).toHex(' '), bytes.toHex(' '));
}

TEST_F(Streams, APropertyTheClassDoesNotModelIsWrittenBackWhereItStood) {
    // kinds.bin is read while TRootWithoutExtra stands in under the name TFixtureRoot, so the
    // file's Extra property lands among the unknowns.
    const QByteArray original = FixtureFile("kinds.bin");
    UnRegisterClass(TFixtureRoot::StaticClass());
    RegisterClass(TRootWithoutExtra::StaticClass());
    std::unique_ptr<TComponent> read;
    EXPECT_NO_THROW(read = ReadComponent(original));
    // The usual class is restored before the assertions, which may stop the test, so later tests
    // see the normal registry.
    UnRegisterClass(TRootWithoutExtra::StaticClass());
    RegisterClass(TFixtureRoot::StaticClass());
    ASSERT_TRUE(dynamic_cast<TRootWithoutExtra*>(read.get()));
    ASSERT_EQ(read->UnknownProperties().size(), 1u);
    EXPECT_EQ(read->UnknownProperties()[0].name, "Extra");
    // Extra is written back where it stood, and the output matches the file byte for byte.
    EXPECT_EQ(WriteComponent(read.get()).toHex(' '), original.toHex(' '));
    // Entries added by hand have no place: they go last.
    read->UnknownProperties().push_back(prop("Late", TStreamValue::Integer(1)));
    const TStreamObject obj = ComponentToObject(read.get());
    EXPECT_EQ(obj.properties.back().name, "Late");
}

TEST_F(Streams, UnknownPropertiesKeepTheirPlaceAtEveryLevel) {
    const QByteArray text =
        "object F: TFixture\n"
        "  First = 1\n"
        "  Left = 0\n  Top = 0\n  Width = 0\n  Height = 0\n"
        "  Number = 0\n"
        "  Count = 7\n"
        "  Mid = 'x'\n"
        "  Mid2 = 'y'\n"
        "  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n  Font.Weight = 700\n"
        "  Font.Height = -11\n  Font.Name = 'MS Sans Serif'\n  Font.Style = []\n"
        "  Items = <\n    item\n      Before = 1\n      Caption = 'c'\n      After = 2\n    end>\n"
        "  Buddy = Elsewhere.Thing\n"
        "end\n";
    // First, Mid, Mid2, Font.Weight, the item's Before and After, and the unresolved Buddy are all
    // unknown to TFixture.
    const QByteArray bin = ObjectTextToBinary(text);
    std::unique_ptr<TComponent> read = ReadComponent(bin);
    ASSERT_TRUE(read);
    // Each unknown returns right after the known property it followed: First before Left, Mid and
    // Mid2 after Count.
    EXPECT_EQ(WriteComponent(read.get()).toHex(' '), bin.toHex(' '));
    // An unknown that followed a property now at its default goes last.
    auto* f = dynamic_cast<TFixture*>(read.get());
    ASSERT_NE(f, nullptr);
    // Setting Count to its default 5 drops Count from the output. Mid and Mid2, which followed it,
    // move to the end in their order, while First, which preceded every known property, stays
    // first.
    f->Count = 5;
    const TStreamObject obj = ComponentToObject(f);
    EXPECT_EQ(obj.properties[obj.properties.size() - 2].name, "Mid");
    EXPECT_EQ(obj.properties.back().name, "Mid2");
    EXPECT_EQ(obj.properties.front().name, "First");
}

TEST_F(Streams, ReferencesResolveAfterTheWholeStream) {
    // The first child refers to one read after it, to the root and to itself.
    const QByteArray text =
        "object Root: TFixtureRoot\n"
        "  Buddy = Later\n"
        "  object First: TFixture\n"
        "    Buddy = Owner\n"
        "  end\n"
        "  object Later: TFixture\n"
        "    Buddy = Later\n"
        "  end\n"
        "end\n";
    // References are resolved only after the whole stream is read, so First may name Later, read
    // after it. The name Owner resolves to the root, and Later may name itself.
    std::unique_ptr<TComponent> read = ReadComponentText(text);
    auto* root = dynamic_cast<TFixture*>(read.get());
    ASSERT_NE(root, nullptr);
    auto* first = dynamic_cast<TFixture*>(root->FindComponent("First"));
    auto* later = dynamic_cast<TFixture*>(root->FindComponent("Later"));
    ASSERT_TRUE(first && later);
    EXPECT_EQ(root->Buddy(), later);
    EXPECT_EQ(first->Buddy(), root);
    EXPECT_EQ(later->Buddy(), later);
    // Freeing the referenced component clears the reference.
    delete later;
    EXPECT_EQ(root->Buddy(), nullptr);
}

TEST_F(Streams, AStreamNamingAnUnregisteredClassFailsWithTheClassLibrarysMessage) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"object X: TdxDBDateEdit\nend\n", "Class TdxDBDateEdit not found"},
        {"object X: TFixtureRoot\n  object A: TFixture\n    object B: TFixture\n    end\n  end\n"
         "  object C: TUnknownThing\n  end\nend\n",
         "Class TUnknownThing not found"},
        // Known to the program but not a component class.
        {"object X: TFont\nend\n", "Class TFont not found"},
    };
    // TFont is registered but is not a component class. The reader refuses it with the same
    // message as an unknown class name.
    RegisterClass(TFont::StaticClass());
    for (const Case& c : cases) {
        try {
            // In the second case A and B already exist when TUnknownThing is met; TearDown's count
            // shows they were freed.
            ReadComponentText(c.text);
            ADD_FAILURE() << c.text;
        } catch (const EClassNotFound& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
    UnRegisterClass(TFont::StaticClass());
}

TEST_F(Streams, ReadErrorsFreeWhatWasCreated) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"object X: TFixtureRoot\n  object A: TFixture\n  end\n  object a: TFixture\n  end\nend\n",
         "A component named a already exists"},
        {"object X: TFixtureRoot\n  object A: TFixture\n    Count = 'many'\n  end\nend\n",
         "Error reading A.Count: Invalid property value"},
        {"object X: TFixtureRoot\n  Kind = fkFourth\nend\n", "Error reading X.Kind: Invalid property value"},
        {"object X: TFixtureRoot\n  Options = [foAlpha, foOmega]\nend\n",
         "Error reading X.Options: Invalid property value"},
        {"object X: TFixtureRoot\n  Count = 4294967296\nend\n", "Error reading X.Count: Invalid property value"},
        {"object X: TFixtureRoot\n  Letter = 'ab'\nend\n", "Error reading X.Letter: Invalid property value"},
        {"object X: TFixtureRoot\n  Lines.Strings = (1 2)\nend\n",
         "Error reading X.Lines.Strings: Invalid property value"},
        {"object 1X: TFixtureRoot\nend\n", "Identifier expected on line 1"},
        {"object X: TFixtureRoot\n  object Bad-Name: TFixture\n  end\nend\n", "Identifier expected on line 2"},
    };
    // Each case fails after at least the root was created. Value errors name the component and
    // property path, and name syntax errors name the line.
    for (const Case& c : cases) {
        try {
            ReadComponentText(c.text);
            ADD_FAILURE() << c.text;
        } catch (const Exception& e) {
            // The message is compared exactly, and the input text goes into the failure output.
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message)) << c.text;
        }
    }
}

TEST_F(Streams, EveryTruncationOfAStreamFailsCleanly) {
    const QByteArray whole = FixtureFile("kinds.bin");
    ASSERT_FALSE(whole.isEmpty());
    // Every proper prefix, from empty to one byte short, must raise EReadError rather than succeed
    // or crash; the full stream still reads.
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_THROW(ReadComponent(whole.left(n)), EReadError) << n;
    EXPECT_NO_THROW(ReadComponent(whole));
}

TEST_F(Streams, MalformedBinaryStreamsFailWithAClearError) {
    // header puts the same 13-byte start before each case's own tail.
    auto header = [](QByteArray rest) { return QByteArray("TPF0\x06TFixed\x01X", 13) + rest; };
    // i32 takes the integer's bytes as they lie in memory.
    auto i32 = [](qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
    // deep piles up list markers far beyond the reader's nesting bound.
    QByteArray deep = header(QByteArray("\x01P", 2));
    for (int i = 0; i < 100000; ++i) deep += char(TValueType::vaList);
    // many appends 10001 entries of 6 bytes each, enough to pass the 10000-object limit.
    QByteArray many = header(QByteArray(1, '\0'));
    for (int i = 0; i < 10001; ++i) many += QByteArray("\x02TX\x00\x00\x00", 6);
    // contains is a fragment expected somewhere in the error message.
    struct Case {
        QByteArray data;
        const char* contains;
    } cases[] = {
        {QByteArray(), "Invalid stream format"},
        {"TPF1\x01X\x00\x00\x00", "Invalid stream format"},
        {header(QByteArray("\x01P\x0C", 3) + i32(-1)), "negative string length"},
        {header(QByteArray("\x01P\x0C", 3) + i32(1 << 30) + "abc"), "runs past the end"},
        {header(QByteArray("\x01P\x12", 3) + i32(0x7FFFFFFF) + "ab"), "runs past the end"},
        {header(QByteArray("\x01P\x0A", 3) + i32(12) + "short"), "runs past the end"},
        {header(QByteArray("\x01P\x19", 3)), "invalid value type 25"},
        {header(QByteArray("\x01P\x00\x00\x00", 5)), "invalid value type 0"},
        {QByteArray("TPF0\x00\x01X\x00\x00", 9), "empty class name"},
        // Names the text form could not carry are refused where they stand.
        {header(QByteArray("\x03" "A B" "\x02\x01", 6)), "property name \"A B\" is not an identifier at offset 13"},
        {header(QByteArray("\x03" "end" "\x02\x01", 6)), "property name \"end\" is a reserved word at offset 13"},
        {header(QByteArray("\x01P\x07\x02\x31X", 6)), "identifier \"1X\" is not an identifier at offset 16"},
        {header(QByteArray("\x01P\x07\x00", 4)), "identifier \"\" is not an identifier"},
        {header(QByteArray("\x01P\x0B\x02" "a-" "\x00", 7)), "set element \"a-\" is not an identifier"},
        {QByteArray("TPF0\x03T X\x01X\x00\x00", 12), "class name \"T X\" is not an identifier at offset 4"},
        {QByteArray("TPF0\xF5\x01T\x01X\x00\x00", 11), "invalid object flags 5 at offset 4"},
        {deep, "nesting deeper than"},
        {many, "more than 10000 objects"},
    };
    // ReadObjectBinary only parses bytes into a tree, so these errors come from the format checks
    // alone.
    for (const Case& c : cases) {
        try {
            ReadObjectBinary(c.data);
            ADD_FAILURE() << c.contains;
        } catch (const EReadError& e) {
            // Only a fragment is checked because several messages also carry an offset.
            EXPECT_TRUE(e.message().contains(QLatin1String(c.contains))) << e.message().toStdString() << " / " << c.contains;
        }
    }
}

// Every value encoding the class library has goes binary -> text -> binary
// unchanged.
TEST_F(Streams, EveryValueEncodingSurvivesTheTextForm) {
    // raw builds a value of type t directly from the given bytes.
    auto raw = [](TValueType t, QByteArray b) {
        TStreamValue v;
        v.type = t;
        v.bytes = std::move(b);
        return v;
    };
    // single and date go into the stream as their in-memory bytes.
    float single = 2.5f;
    double date = 40000.25;
    TStreamValue cur;
    cur.type = TValueType::vaCurrency;
    cur.integer = -123456789;
    TStreamValue wide;
    wide.type = TValueType::vaWString;
    // The wide string mixes a Cyrillic letter, a CJK character and a single quote.
    wide.wide = QStringLiteral("Жa\u4E2D'");
    TStreamValue nested;
    nested.type = TValueType::vaList;
    TStreamValue inner;
    inner.type = TValueType::vaList;
    // inner holds an integer, an identifier and a third entry that is retyped into an empty list.
    inner.list = {TStreamValue::Integer(5), TStreamValue::Ident("abc"), TStreamValue()};
    inner.list[2].type = TValueType::vaList;
    // The list holds one value of each other kind: a list, a string, 70 bytes of binary, an empty
    // set, nil and a boolean.
    nested.list = {inner, TStreamValue::String("x"), TStreamValue::Binary(QByteArray(70, '\x5A')),
                   TStreamValue::Set({}), TStreamValue::Nil(), TStreamValue::Boolean(true)};
    TStreamValue coll;
    coll.type = TValueType::vaCollection;
    coll.items.resize(2);
    // The first item carries an order value and, as Sub, a copy of coll as it stands at this
    // point, giving a collection nested in a collection.
    coll.items[0].hasOrder = true;
    coll.items[0].order = TStreamValue::Integer(3);
    coll.items[0].properties = {{"A", TStreamValue::Integer(-70000)}, {"Sub", coll}};
    coll.items[1].properties = {{"B.C", TStreamValue::Set({"x", "y"})}};

    TStreamObject obj;
    obj.className = "TAny";
    obj.name = "Any";
    // The integers sit at the edges of the 8-, 16-, 32- and 64-bit ranges. -1.0E-4000 is smaller
    // than any double can hold, and Str carries NUL, control, high and quote bytes.
    obj.properties = {
        {"I8", TStreamValue::Integer(-128)},
        {"I16", TStreamValue::Integer(32767)},
        {"I32", TStreamValue::Integer(-32769)},
        {"I64", TStreamValue::Integer(qint64(1) << 40)},
        {"I64Min", TStreamValue::Integer(INT64_MIN)},
        {"Ext", TStreamValue::Extended(-1.0E-4000L)},
        {"Zero", TStreamValue::Extended(0)},
        {"Sgl", raw(TValueType::vaSingle, QByteArray(reinterpret_cast<const char*>(&single), 4))},
        {"Dt", raw(TValueType::vaDate, QByteArray(reinterpret_cast<const char*>(&date), 8))},
        {"Cur", cur},
        {"Str", TStreamValue::RawString(QByteArray("a\x00\x7f\x98\xff 'q'", 9))},
        {"Long", TStreamValue::RawString(QByteArray(300, '\xC0'))},
        {"Empty", TStreamValue::RawString(QByteArray())},
        {"Wide", wide},
        {"Id", TStreamValue::Ident("clBtnFace")},
        {"F", TStreamValue::Boolean(false)},
        {"List", nested},
        {"Coll", coll},
        {"EmptyColl", TStreamValue()},
    };
    // EmptyColl starts as a default value and is retyped here into a collection with no items.
    obj.properties.back().value.type = TValueType::vaCollection;
    TStreamObject child;
    // These flags give the child an inherited mark and a child position of 300.
    child.flags = ffInherited | ffChildPos;
    child.childPos = 300;
    child.className = "TKid";
    child.name = "Kid";
    TStreamObject anonymous;
    anonymous.flags = ffInline;
    anonymous.className = "TKid";
    // A position below 0, which the binary form carries as well.
    TStreamObject below = child;
    // below copies child's flags and takes a negative position.
    below.childPos = -1749;
    below.name = "Below";
    obj.children = {child, anonymous, below};

    const QByteArray bin = WriteObjectBinary(obj);
    const QByteArray text = ObjectBinaryToText(bin);
    // The binary-to-text-to-binary trip and a plain binary read and write must both reproduce the
    // same bytes.
    EXPECT_EQ(ObjectTextToBinary(text).toHex(' '), bin.toHex(' ')) << text.toStdString();
    EXPECT_EQ(WriteObjectBinary(ReadObjectBinary(bin)), bin);
}

TEST_F(Streams, TextReaderTakesTheClassLibrarysOwnLayout) {
    // Long strings split with "+", raw code page bytes in quotes, "$" hex,
    // blanks before a child position, an item order, CR LF line ends.
    const QByteArray text =
        "object Root: TFixtureRoot\r\n"
        "  Caption = 'Жур' +\r\n"
        "    'нал'#33\r\n"
        "  Count = $FF\r\n"
        "  Color = $00FF0000\r\n"
        "  Ratio = 1.5\r\n"
        "  Items = <\r\n"
        "    item [0]\r\n"
        "      Caption = 'x'\r\n"
        "    end>\r\n"
        "  object Panel: TFixture [1]\r\n"
        "    Number = -7\r\n"
        "  end\r\n"
        "end\r\n";
    // Raw 1251 bytes, as a Windows editor leaves them.
    QByteArray cp = text;
    // The Cyrillic is replaced by single-byte code-page bytes. The reader still decodes them to
    // the same letters, joins the "+" pieces and adds #33 as a character by code.
    cp.replace("Жур", "\xC6\xF3\xF0").replace("нал", "\xED\xE0\xEB");
    std::unique_ptr<TComponent> read = ReadComponentText(cp);
    auto* r = dynamic_cast<TFixtureRoot*>(read.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Caption, QStringLiteral("Журнал!"));
    EXPECT_EQ(r->Count, 255);
    // $00FF0000 reads back as clBlue.
    EXPECT_EQ(r->Color, clBlue);
    EXPECT_EQ(r->Ratio, 1.5L);
    ASSERT_EQ(r->Items.Count(), 1);
    EXPECT_EQ(r->Item(0)->Caption, "x");
    auto* panel = dynamic_cast<TFixture*>(r->FindComponent("Panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Number, -7);
}

TEST_F(Streams, TextParseErrorsNameTheLine) {
    const char* cases[][2] = {
        {"", "'object' expected on line 1"},
        {"object A: TX\n  P = 'open\nend\n", "Unterminated string on line 2"},
        {"object A: TX\n  P = {0G}\nend\n", "Invalid binary value on line 2"},
        {"object A: TX\n  P = {ABC}\nend\n", "Invalid binary value on line 2"},
        {"object A: TX\n  P = #\nend\n", "Invalid string constant on line 2"},
        {"object A: TX\n\n  P = (1 2\n", "')' expected on line 4"},
        {"object A: TX\n  P = 1e99999\nend\n", "Invalid floating point value on line 2"},
        {"object A: TX\n  P = 99999999999999999999\nend\n", "Invalid integer value on line 2"},
        {"object A: TX\n  P = <item end\n", "'item' expected on line 3"},
        // A word that ends an object's properties is no property of an item either.
        {"object A: TX\n  P = <\n    item\n      Object = 1\n    end>\nend\n", "'end' expected on line 4"},
        {"object A: TX\nend\nextra", "End of file expected on line 3"},
    };
    // ObjectFromText only parses. Errors count lines from 1, and input that ends early reports the
    // line after the last newline.
    for (auto& c : cases) {
        try {
            ObjectFromText(c[0]);
            ADD_FAILURE() << c[0];
        } catch (const EParserError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c[1])) << c[0];
        }
    }
}

TEST_F(Streams, PastedObjectsJoinAnExistingForm) {
    TFixtureRoot form;
    form.SetName("Form");
    auto* panel = new TFixture(&form);
    panel->SetName("Panel");
    panel->SetParent(&form);
    const TStreamObject pasted = ObjectFromText(
        "object Edit: TFixture\n  Buddy = Panel\n  object Inner: TFixture\n  end\nend\n");
    // ReadChildComponent reads the object with form as owner and panel as parent. References
    // resolve among the form's components, so Buddy = Panel finds the existing panel.
    TComponent* edit = ReadChildComponent(pasted, &form, panel);
    auto* e = dynamic_cast<TFixture*>(edit);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Owner(), &form);
    EXPECT_EQ(e->Parent(), panel);
    EXPECT_EQ(e->Buddy(), panel);
    auto* inner = dynamic_cast<TFixture*>(form.FindComponent("Inner"));
    ASSERT_NE(inner, nullptr);
    // Inner, nested in the pasted text, is owned by form and parented to the pasted control.
    EXPECT_EQ(inner->Parent(), e);
    // Copy and paste through the clipboard's text: a control with the
    // controls it holds, references named from the form.
    const QByteArray clip = ObjectListToText({ComponentToObject(e, &form)});
    // Passing form to ComponentToObject names references relative to the form. The expected text
    // shows defaults left out and Buddy written between Number and the Font group.
    EXPECT_EQ(clip, "object Edit: TFixture\n  Left = 0\n  Top = 0\n  Width = 0\n  Height = 0\n  Number = 0\n"
                    "  Buddy = Panel\n  Font.Charset = DEFAULT_CHARSET\n  Font.Color = clWindowText\n"
                    "  Font.Height = -11\n  Font.Name = 'MS Sans Serif'\n  Font.Style = []\n  Items = <>\n"
                    "  object Inner: TFixture\n    Left = 0\n    Top = 0\n    Width = 0\n    Height = 0\n"
                    "    Number = 0\n    Font.Charset = DEFAULT_CHARSET\n    Font.Color = clWindowText\n"
                    "    Font.Height = -11\n    Font.Name = 'MS Sans Serif'\n    Font.Style = []\n    Items = <>\n"
                    "  end\nend\n");
    // Two texts joined parse as two objects, and text holding only blanks gives an empty list.
    EXPECT_EQ(ObjectListFromText(clip + clip).size(), 2u);
    EXPECT_TRUE(ObjectListFromText(" \r\n").empty());
    // A second paste of the same names fails and leaves the form as it was.
    const int before = form.ComponentCount();
    // Inner already exists in the form, so the paste throws, and nothing it created, Other
    // included, is left in the form.
    EXPECT_THROW(ReadChildComponent(ObjectFromText("object Other: TFixture\n  object Inner: TFixture\n  end\nend\n"),
                                     &form, panel),
                 EComponentError);
    EXPECT_EQ(form.ComponentCount(), before);
    EXPECT_EQ(form.FindComponent("Other"), nullptr);
}

// Components nested in an owning container belong to it, so two containers
// may each hold a component of the same name, and references name the chain
// of owners; the object flags a component was read with are written back.
TEST_F(Streams, NestedOwnersAndObjectFlagsSurviveAReadAndWrite) {
    const QByteArray text =
        "object Root: TOwnerBox\n"
        "  Ref = A.A1.Deep\n"
        "  inline A: TOwnerBox\n"
        "    Ref = B.A1\n"
        "    object A1: TOwnerBox\n"
        "      object Deep: TOwnerBox\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "  object B: TOwnerBox [2]\n"
        "    object A1: TOwnerBox\n"
        "    end\n"
        "  end\n"
        "end\n";
    // The inline keyword and the [2] child position are kept on the read components, to be written
    // back.
    std::unique_ptr<TComponent> root = ReadComponentText(text);
    auto* a = static_cast<TOwnerBox*>(root->FindComponent("A"));
    ASSERT_NE(a, nullptr);
    TComponent* a1 = a->FindComponent("A1");
    ASSERT_NE(a1, nullptr);
    TComponent* deep = a1->FindComponent("Deep");
    ASSERT_NE(deep, nullptr);
    ASSERT_NE(root->FindComponent("B"), nullptr);
    TComponent* otherA1 = root->FindComponent("B")->FindComponent("A1");
    ASSERT_NE(otherA1, nullptr);
    EXPECT_NE(otherA1, a1);
    // The root owns only A and B; A1 and Deep belong to their boxes through GetChildOwner, so the
    // two A1 components do not clash.
    EXPECT_EQ(root->ComponentCount(), 2);
    // A.A1.Deep is followed through the chain of owners. A's own Ref, B.A1, is found though B
    // belongs to the root rather than to A.
    EXPECT_EQ(static_cast<TOwnerBox*>(root.get())->Ref(), deep);
    EXPECT_EQ(a->Ref(), otherA1);
    // Writing the read tree gives the same text as reformatting the input, so the inline flag and
    // the [2] position come back.
    EXPECT_EQ(WriteComponentText(root.get()), ObjectToText(ObjectFromText(text)));
}

// The text form reads back every value its writer prints: the extreme
// currency values exactly, NaN and the infinities with their sign.
TEST_F(Streams, TextFormReadsBackEveryValueItWrites) {
    // bits copies a value's raw bytes for a typed stream value.
    auto bits = [](auto x) { return QByteArray(reinterpret_cast<const char*>(&x), sizeof x); };
    // Negating the quiet NaN gives a NaN with the sign bit set, which the writer prints as -Nan.
    TStreamValue negNan = TStreamValue::Extended(-std::numeric_limits<long double>::quiet_NaN());
    TStreamValue sglInf;
    sglInf.type = TValueType::vaSingle;
    sglInf.bytes = bits(-std::numeric_limits<float>::infinity());
    TStreamValue dateNan;
    dateNan.type = TValueType::vaDate;
    dateNan.bytes = bits(std::numeric_limits<double>::quiet_NaN());
    // currency takes the value already scaled by 10000: INT64_MAX prints as 922337203685477.5807.
    auto currency = [](qint64 scaled) {
        TStreamValue v;
        v.type = TValueType::vaCurrency;
        v.integer = scaled;
        return v;
    };
    struct Case {
        const char* text;  // the value as the writer prints it
        TStreamValue value;
    } cases[] = {
        {"922337203685477.5807c", currency(INT64_MAX)},
        {"-922337203685477.5808c", currency(INT64_MIN)},
        {"400000000000000.0001c", currency(4000000000000000001)},
        {"-0.0001c", currency(-1)},
        {"-Nan", negNan},
        {"+Nan", TStreamValue::Extended(std::numeric_limits<long double>::quiet_NaN())},
        {"+Inf", TStreamValue::Extended(std::numeric_limits<long double>::infinity())},
        {"-Inf", TStreamValue::Extended(-std::numeric_limits<long double>::infinity())},
        {"-Infs", sglInf},
        {"+Nand", dateNan},
        {"Nan", TStreamValue::Ident("Nan")},
    };
    // Each value must print exactly as listed, and its text must convert to the same bytes the
    // binary writer produces.
    for (const Case& c : cases) {
        TStreamObject obj;
        obj.className = "TAny";
        obj.properties = {{"V", c.value}};
        const QByteArray text = ObjectToText(obj);
        // A bare Nan stays an identifier, distinct from the signed +Nan and -Nan floats.
        EXPECT_TRUE(text.contains(QByteArray("V = ") + c.text + "\n")) << text.toStdString();
        const QByteArray bin = WriteObjectBinary(obj);
        EXPECT_EQ(ObjectTextToBinary(text).toHex(' '), bin.toHex(' ')) << c.text;
    }
}

// What either reader would refuse, both writers refuse before they write,
// in Russian; at the readers' bounds (10000 objects, 200 levels of objects
// or values) both forms write and read back the same tree.
TEST_F(Streams, WritersRefuseWhatTheReadersWouldRefuse) {
    // object builds a stream object from a class and an optional name.
    auto object = [](const char* className, const char* name = "") {
        TStreamObject o;
        o.className = className;
        o.name = name;
        return o;
    };
    // A root with n objects below it, side by side or each inside the last.
    auto withObjects = [&](int n, bool nested) {
        // Side by side gives the root X0 plus n children, n + 1 objects in all. Nested wraps X0 in
        // n unnamed objects, one inside the next, and returns the outermost.
        TStreamObject inner = object("TAny", "X0");
        if (!nested) {
            for (int i = 1; i <= n; ++i) inner.children.push_back(object("TAny", ""));
            return inner;
        }
        for (int i = n; i >= 1; --i) {
            TStreamObject outer = object("TAny", "");
            outer.children.push_back(std::move(inner));
            inner = std::move(outer);
        }
        return inner;
    };
    // A property whose value is `levels` values, each but the last a list
    // holding the next.
    auto nestedValue = [](int levels) {
        // nestedValue(levels) wraps the integer in levels - 1 lists.
        TStreamValue v = TStreamValue::Integer(1);
        for (int i = 1; i < levels; ++i) {
            TStreamValue list;
            list.type = TValueType::vaList;
            list.list.push_back(std::move(v));
            v = std::move(list);
        }
        return v;
    };
    auto withValue = [&](const char* property, TStreamValue v) {
        TStreamObject o = object("TAny", "A");
        o.properties.push_back({property, std::move(v)});
        return o;
    };
    auto typed = [](TValueType t, qint64 integer, QByteArray bytes = QByteArray()) {
        TStreamValue v;
        v.type = t;
        v.integer = integer;
        v.bytes = std::move(bytes);
        return v;
    };
    auto flagged = [&](uint8_t flags, qint64 childPos) {
        TStreamObject o = object("TAny", "A");
        o.flags = flags;
        o.childPos = childPos;
        return o;
    };
    TStreamValue ordered;
    ordered.type = TValueType::vaCollection;
    // This item's order value is a string, which both writers refuse.
    ordered.items.push_back({true, TStreamValue::String(QStringLiteral("1")), {}});

    const struct {
        const char* what;
        TStreamObject tree;
        const char* message;   // empty: writes and reads back
    } cases[] = {
        {"10000 objects", withObjects(kMaxStreamObjects - 1, false), ""},
        {"10001 objects", withObjects(kMaxStreamObjects, false), "объектов больше 10000"},
        {"200 levels of objects", withObjects(kMaxStreamDepth, true), ""},
        {"201 levels of objects", withObjects(kMaxStreamDepth + 1, true), "вложенность глубже 200 уровней"},
        {"200 levels of values", withValue("P", nestedValue(kMaxStreamDepth)), ""},
        {"201 levels of values", withValue("P", nestedValue(kMaxStreamDepth + 1)), "вложенность глубже 200 уровней"},
        {"no class", object(""), "у объекта нет класса"},
        {"class", object("T X"), "\"T X\" не является именем"},
        {"component", object("TAny", "1X"), "\"1X\" не является именем"},
        {"long name", object("TAny", QByteArray(256, 'N').constData()), "длиннее 255 байт"},
        {"reserved property", withValue("End", TStreamValue::Integer(1)), "свойство не может называться \"End\""},
        {"property", withValue("a-b", TStreamValue::Integer(1)), "\"a-b\" не является именем"},
        {"identifier", withValue("P", TStreamValue::Ident("a b")), "\"a b\" не является именем"},
        {"set element", withValue("P", TStreamValue::Set({"fsBold", "2x"})), "\"2x\" не является именем"},
        {"no value", withValue("P", TStreamValue()), "A.P: нет значения"},
        {"int8", withValue("P", typed(TValueType::vaInt8, 128)), "A.P: число 128 не помещается в 1 байт"},
        {"int16", withValue("P", typed(TValueType::vaInt16, -32769)), "число -32769 не помещается в 2 байт"},
        {"single", withValue("P", typed(TValueType::vaSingle, 0, "abc")), "A.P: значение из 3 байт вместо 4"},
        {"short string", withValue("P", typed(TValueType::vaString, 0, QByteArray(256, 's'))),
         "короткая строка длиннее 255 байт"},
        {"item order", withValue("Items", ordered), "A.Items: номер элемента коллекции"},
        {"flags", flagged(ffInherited | ffInline, 0), "неверные флаги 5 объекта A"},
        {"child position", flagged(ffChildPos, qint64(1) << 31), "позиция 2147483648 объекта A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty message means the tree must write and read back with identical bytes, and its
        // text must convert to the same bytes.
        if (!*c.message) {
            const QByteArray bin = WriteObjectBinary(c.tree);
            EXPECT_EQ(WriteObjectBinary(ReadObjectBinary(bin)), bin);
            const QByteArray text = ObjectToText(c.tree);
            EXPECT_EQ(ObjectTextToBinary(text), bin);
            continue;
        }
        // Unary plus turns the captureless lambdas into function pointers so both fit one list.
        // Each writer must throw EWriteError with the common prefix and the case's fragment.
        for (auto write : {+[](const TStreamObject& t) { return WriteObjectBinary(t); },
                           +[](const TStreamObject& t) { return ObjectToText(t); }}) {
            try {
                write(c.tree);
                ADD_FAILURE() << "written";
            } catch (const EWriteError& e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Сохранение невозможно: "))) << qPrintable(e.message());
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << qPrintable(e.message());
            }
        }
    }
    // The clipboard's list of objects is read as one: its objects count together.
    std::vector<TStreamObject> list{withObjects(4999, false), withObjects(4999, false)};
    // Two trees of 5000 objects make 10000 together and are accepted. One more object makes the
    // list too large even though each tree alone is within the limit.
    EXPECT_EQ(ObjectListFromText(ObjectListToText(list)).size(), 2u);
    list.push_back(object("TAny", "Last"));
    // The 10001st object brings the combined count past the limit, so the text writer refuses the
    // whole list.
    EXPECT_THROW(ObjectListToText(list), EWriteError);
}

}  // namespace
