// The component model: names, ownership, free notification, class
// registry and "is" tests, property tables and run-time look-up, assignment,
// parent and child controls.
#include <gtest/gtest.h>

#include "platform/classes/ComponentRef.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamText.h"
#include "tests/platform/classes/FixtureClasses.h"
#include "tests/support/QtPrint.h"

namespace {

// As other layers derive: ClassName() by hand, no class information.
class THandMade : public TComponent {
public:
    using TComponent::TComponent;
    // ClassName is overridden by hand, without JA_CLASS. ClassType therefore stays TComponent's
    // class info, as IsTestsFollowInheritance checks, while inheritance tests and the streamed
    // class name use this string.
    QString ClassName() const override { return QStringLiteral("THandMade"); }
};

// Redeclares an inherited property with another default.
class TRedeclared : public TFixture {
    // JA_CLASS here, with JA_DEFINE_CLASS below, gives the class its own class info with TFixture
    // as its parent.
    JA_CLASS(TRedeclared)
public:
    // Count is set to 9 in the constructor, so a fresh instance equals the redeclared default and
    // its Count is not written.
    explicit TRedeclared(TComponent* owner = nullptr) : TFixture(owner) { Count = 9; }
    QString Extra2;
};

}  // namespace

// The builder publishes Extra2 and declares Count again with default 9. The test below expects
// Count to stay at its inherited position in the property list, with Extra2 last.
JA_DEFINE_CLASS(TRedeclared, TFixture, [](TClassBuilder<TRedeclared>& b) {
    b.String("Extra2", &TRedeclared::Extra2);
    b.Integer("Count", &TRedeclared::Count, 9);
})

namespace {

// A name must start with an ASCII letter or underscore and continue with letters, digits or
// underscores. Names are compared without regard to case among the components of one owner.
TEST(Component, NamesAreIdentifiersUniqueAmongTheOwnersComponents) {
    TComponent owner;
    auto* a = new TComponent(&owner);
    auto* b = new TComponent(&owner);
    a->SetName("Edit1");
    // Each name here is refused for a different reason: a leading digit, a space, non-ASCII
    // letters, a hyphen and a dot. The message quotes the name in doubled single quotes.
    const char* invalid[] = {"1Edit", "Edit 1", "Поле", "a-b", "a.b"};
    for (const char* n : invalid) {
        try {
            b->SetName(QString::fromUtf8(n));
            ADD_FAILURE() << n;
        } catch (const EComponentError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("''%1'' is not a valid component name").arg(QString::fromUtf8(n)));
        }
    }
    try {
        // EDIT1 differs from a's name only in case, so the clash check ignores case.
        b->SetName("EDIT1");
        ADD_FAILURE();
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.message(), "A component named EDIT1 already exists");
    }
    EXPECT_NO_THROW(b->SetName("_edit2"));
    // The component's own current name takes no part in the clash check, so changing only its case
    // succeeds.
    EXPECT_NO_THROW(a->SetName("edit1"));  // renaming itself in another case
    // An empty name is accepted and never clashes.
    EXPECT_NO_THROW(b->SetName(""));
    // Components without an owner never clash.
    TComponent x, y;
    x.SetName("Same");
    EXPECT_NO_THROW(y.SetName("Same"));
}

TEST(Component, OwnerKeepsItsComponentsInOrderAndFreesThem) {
    // TFixture::Alive counts live fixture instances. Comparing it after the scope closes shows the
    // owner deleted every component it still held when it was destroyed.
    const int alive = TFixture::Alive;
    {
        TComponent owner;
        auto* a = new TFixture(&owner);
        auto* b = new TFixture(&owner);
        auto* c = new TFixture(&owner);
        a->SetName("A"), b->SetName("B"), c->SetName("C");
        // ComponentList keeps insertion order, and ComponentIndex is the position in that list, so
        // b, inserted second, is at 1.
        EXPECT_EQ(owner.ComponentList(), (QList<TComponent*>{a, b, c}));
        EXPECT_EQ(b->ComponentIndex(), 1);
        // FindComponent matches without regard to case and returns nullptr for an unknown name or
        // an empty one.
        EXPECT_EQ(owner.FindComponent("b"), b);
        EXPECT_EQ(owner.FindComponent("D"), nullptr);
        EXPECT_EQ(owner.FindComponent(""), nullptr);
        // Deleting a component directly removes it from its owner's list, so the owner will not
        // free it a second time.
        delete b;
        EXPECT_EQ(owner.ComponentList(), (QList<TComponent*>{a, c}));
        TComponent other;
        // InsertComponent moves a from owner to other: the old owner's list loses it and Owner()
        // now reports other.
        other.InsertComponent(a);
        EXPECT_EQ(a->Owner(), &other);
        EXPECT_EQ(owner.ComponentList(), (QList<TComponent*>{c}));
        // Moving a component to an owner that has its name refuses it.
        auto* clash = new TFixture(&owner);
        clash->SetName("A");
        // other already owns a component named A, so the move throws and clash stays with owner.
        // At scope end, other frees a and owner frees c and clash.
        EXPECT_THROW(other.InsertComponent(clash), EComponentError);
        EXPECT_EQ(clash->Owner(), &owner);
    }
    EXPECT_EQ(TFixture::Alive, alive);
}

TEST(Component, FreeNotificationClearsReferencesBothWays) {
    TComponent owner;
    auto* a = new TFixture(&owner);
    auto* b = new TFixture(&owner);
    // The two fixtures refer to each other, so each must learn when the other is freed.
    a->SetBuddy(b);
    b->SetBuddy(a);
    // Deleting b notifies a, which clears its Buddy; b's own reference to a goes away with b.
    delete b;
    EXPECT_EQ(a->Buddy(), nullptr);
    // c is a stack object destroyed before owner, and so before a, which owner frees.
    TFixture c;
    a->SetBuddy(&c);
    a->SetBuddy(nullptr);  // stops asking; freeing c later must not touch a
}

TEST(ClassRegistry, FindsRegisteredClassesByNameAndRefusesAnotherUnderTheSameName) {
    RegisterFixtureClasses();
    RegisterFixtureClasses();  // twice is harmless
    // GetClass matches class names without regard to case and returns nullptr when none is
    // registered. FindClass returns a reference and throws EClassNotFound instead.
    EXPECT_EQ(GetClass("tfixture"), &TFixture::StaticClass());
    EXPECT_EQ(&FindClass("TFixtureRoot"), &TFixtureRoot::StaticClass());
    EXPECT_EQ(GetClass("TNothing"), nullptr);
    try {
        FindClass("TNothing");
        ADD_FAILURE();
    } catch (const EClassNotFound& e) {
        EXPECT_EQ(e.message(), "Class TNothing not found");
    }
    // This is a second TClassInfo under a name already taken. Registering it throws EFilerError,
    // and the registry keeps the original entry, as the last check confirms.
    static const TClassInfo impostor(QStringLiteral("TFixture"), &TComponent::StaticClass(), {}, {}, {});
    try {
        RegisterClass(impostor);
        ADD_FAILURE();
    } catch (const EFilerError& e) {
        EXPECT_EQ(e.message(), "A class named TFixture already exists");
    }
    EXPECT_EQ(GetClass("TFixture"), &TFixture::StaticClass());
}

TEST(ClassInfo, IsTestsFollowInheritance) {
    TFixtureRoot root;
    THandMade hand;
    TFont font;
    // Each case pairs an object with a class name and the expected InheritsFrom result. The
    // lower-case "tcontrol" shows the names are matched without regard to case.
    struct Case {
        const TPersistent* obj;
        const char* name;
        bool is;
    } cases[] = {
        {&root, "TFixtureRoot", true}, {&root, "TFixture", true}, {&root, "tcontrol", true},
        {&root, "TComponent", true},   {&root, "TPersistent", true}, {&root, "TFont", false},
        {&hand, "THandMade", true},    {&hand, "TComponent", true}, {&hand, "TFixture", false},
        {&font, "TFont", true},        {&font, "TComponent", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.obj->InheritsFrom(QString::fromLatin1(c.name)), c.is) << c.name;
    // InheritsFrom on class info follows the parent chain upward only, so a parent never inherits
    // from its descendant.
    EXPECT_TRUE(TFixtureRoot::StaticClass().InheritsFrom(TControl::StaticClass()));
    EXPECT_FALSE(TControl::StaticClass().InheritsFrom(TFixture::StaticClass()));
    EXPECT_EQ(root.ClassName(), "TFixtureRoot");
    // THandMade has no class info of its own, so ClassType gives TComponent's while ClassName
    // gives the override.
    EXPECT_EQ(hand.ClassType(), &TComponent::StaticClass());
}

TEST(ClassInfo, AHandMadeClassStreamsUnderItsOwnName) {
    THandMade hand;
    hand.SetName("Module");
    hand.Tag = 3;
    // The writer takes the class name from ClassName(). Name goes on the object line, and only Tag
    // differs from its default, so it is the one property written.
    EXPECT_EQ(WriteComponentText(&hand), "object Module: THandMade\n  Tag = 3\nend\n");
}

TEST(ClassInfo, PropertiesComeInheritedFirstAndARedeclarationKeepsItsPlace) {
    QStringList names;
    // Properties() lists each ancestor's properties before the class's own.
    for (const TPropInfo* p : TRedeclared::StaticClass().Properties()) names << p->Name;
    // Count is expected at index 7, where TFixture declared it, not after Extra2.
    EXPECT_EQ(names.mid(0, 8), (QStringList{"Name", "Tag", "Left", "Top", "Width", "Height", "Number", "Count"}));
    EXPECT_EQ(names.last(), "Extra2");
    // The redeclaration replaces the inherited entry rather than adding a second Count.
    EXPECT_EQ(names.count("Count"), 1);
    // FindProperty takes a UTF-16 name and matches it without regard to case.
    const TPropInfo* count = TRedeclared::StaticClass().FindProperty(u"count");
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Default, 9);
    // The ancestor's entry still has default 5, so redeclaring in a subclass leaves TFixture's
    // table unchanged.
    EXPECT_EQ(TFixture::StaticClass().FindProperty(u"Count")->Default, 5);
    // The redeclared default decides what is written.
    TRedeclared r;
    // Count is 9 from the constructor, equal to the redeclared default, so it is left out. Setting
    // it to 5 matches only the inherited default, so it is written.
    EXPECT_FALSE(WriteComponentText(&r).contains("Count"));
    r.Count = 5;
    EXPECT_TRUE(WriteComponentText(&r).contains("Count = 5"));
}

TEST(PropertyLookup, ReadsAndWritesPropertiesByNameAndPath) {
    TComponent owner;
    auto* f = new TFixture(&owner);
    auto* g = new TFixture(&owner);
    g->SetName("Target");
    // SetPropValue matches the property name without regard to case. It converts text to the
    // property's kind: enum identifiers, bracketed set text, colour identifiers. Dotted paths such
    // as Font.Name reach into sub-objects.
    SetPropValue(f, "caption", QStringLiteral("Текст"));
    SetPropValue(f, "Kind", QStringLiteral("fkThird"));
    SetPropValue(f, "Options", QStringLiteral("[foGamma, foDelta]"));
    SetPropValue(f, "Color", QStringLiteral("clInfoBk"));
    SetPropValue(f, "Font.Name", QStringLiteral("Arial"));
    SetPropValue(f, "Font.Style", QStringLiteral("fsItalic"));
    SetPropValue(f, "Enabled", false);
    SetPropValue(f, "Ratio", 2.25);
    // A component-valued property is set from the pointer wrapped in a QVariant.
    SetPropValue(f, "Buddy", QVariant::fromValue<TComponent*>(g));
    EXPECT_EQ(f->Caption, QStringLiteral("Текст"));
    EXPECT_EQ(f->Kind, fkThird);
    // Options is a bit set in which each element's ordinal selects one bit, so two elements give
    // two bits.
    EXPECT_EQ(f->Options, (1u << foGamma) | (1u << foDelta));
    EXPECT_EQ(f->Color, clInfoBk);
    EXPECT_EQ(f->Font.Name(), "Arial");
    EXPECT_EQ(f->Buddy(), g);
    EXPECT_EQ(GetPropValue(f, "KIND"), QVariant(QStringLiteral("fkThird")));
    // A set reads back as names joined by commas, without brackets or spaces. A component
    // reference reads back as the target's name, as the Buddy check shows.
    EXPECT_EQ(GetPropValue(f, "Options"), QVariant(QStringLiteral("foGamma,foDelta")));
    EXPECT_EQ(GetPropValue(f, "Font.Style"), QVariant(QStringLiteral("fsItalic")));
    EXPECT_EQ(GetPropValue(f, "Enabled"), QVariant(false));
    EXPECT_EQ(GetPropValue(f, "Ratio").toDouble(), 2.25);
    EXPECT_EQ(GetPropValue(f, "Buddy"), QVariant(QStringLiteral("Target")));
    // IsPublishedProp follows dotted paths only through published sub-objects. A string property
    // has no members, so Caption.Length is false.
    EXPECT_TRUE(IsPublishedProp(f, "Font.Height"));
    EXPECT_FALSE(IsPublishedProp(f, "DataField"));
    EXPECT_FALSE(IsPublishedProp(f, "Caption.Length"));
    try {
        GetPropValue(f, "DataField");
        ADD_FAILURE();
    } catch (const EPropertyError& e) {
        EXPECT_EQ(e.message(), "Property DataField does not exist");
    }
    // Names that are no element of the property's enum or set type throw EPropertyError.
    EXPECT_THROW(SetPropValue(f, "Kind", QStringLiteral("fkNone")), EPropertyError);
    EXPECT_THROW(SetPropValue(f, "Options", QStringLiteral("foNone")), EPropertyError);
}

TEST(Persistent, AssignCopiesWhatItKnowsAndRefusesTheRest) {
    TFont a, b;
    a.SetName("Courier New");
    // Style is a bit set; shifting by fsBold's ordinal sets that one flag.
    a.SetStyle(1u << fsBold);
    int changes = 0;
    // OnChange counts notifications. The check below expects Assign, which copies both name and
    // style, to fire it exactly once.
    b.OnChange = [&](TFont*) { ++changes; };
    b.Assign(&a);
    EXPECT_EQ(b.Name(), "Courier New");
    EXPECT_EQ(b.Style(), 1u << fsBold);
    EXPECT_EQ(changes, 1);
    TStringList list;
    try {
        // Assigning from an unrelated class throws EConvertError naming both classes; a null
        // source is named "nil" in the message.
        b.Assign(&list);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "Cannot assign a TStringList to a TFont");
    }
    try {
        b.Assign(nullptr);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.message(), "Cannot assign a nil to a TFont");
    }
}

TEST(Persistent, PublishedPropertiesCopyIncludingSubObjectsAndCollections) {
    TFixture src, dst;
    src.Caption = "c";
    src.Count = 1;
    src.Font.SetHeight(-20);
    src.Lines.Add("x=1");
    // Items.Add returns the base item type, so the cast is needed to reach TFixtureItem's Caption.
    static_cast<TFixtureItem*>(src.Items.Add())->Caption = "i";
    src.Data = "bytes";
    // AssignPublishedProperties copies every published property: plain values, the Font
    // sub-object, the string list's lines, the collection's items and the Data bytes.
    AssignPublishedProperties(&dst, &src);
    EXPECT_EQ(dst.Caption, "c");
    EXPECT_EQ(dst.Count, 1);
    EXPECT_EQ(dst.Font.Height(), -20);
    EXPECT_EQ(dst.Lines.Values("x"), "1");
    ASSERT_EQ(dst.Items.Count(), 1);
    EXPECT_EQ(dst.Item(0)->Caption, "i");
    EXPECT_EQ(dst.Data, "bytes");
}

TEST(Control, ParentsAreApartFromOwnersAndStreamNested) {
    TFixtureRoot form;
    form.SetName("Form");
    auto* panel = new TFixture(&form);
    panel->SetName("Panel");
    auto* edit = new TFixture(&form);
    edit->SetName("Edit");
    auto* plain = new TComponent(&form);
    plain->SetName("Plain");
    // Parenthood is separate from ownership. panel and edit both stay owned by form, which decides
    // freeing and names, while parents decide how controls nest.
    panel->SetParent(&form);
    edit->SetParent(panel);
    // Only edit is placed on panel, so panel has one control.
    EXPECT_EQ(panel->ControlCount(), 1);
    EXPECT_EQ(edit->Owner(), &form);
    // Making panel a child of its own child would form a cycle, so SetParent throws.
    EXPECT_THROW(panel->SetParent(edit), EComponentError);  // no cycles
    // ComponentToObject nests controls under their parent: Edit appears inside Panel's entry.
    // Plain, owned by form with no parent, follows Panel at the top level.
    const TStreamObject obj = ComponentToObject(&form);
    ASSERT_EQ(obj.children.size(), 2u);
    EXPECT_EQ(obj.children[0].name, "Panel");
    ASSERT_EQ(obj.children[0].children.size(), 1u);
    EXPECT_EQ(obj.children[0].children[0].name, "Edit");
    EXPECT_EQ(obj.children[1].name, "Plain");
    // Freeing a parent frees the controls placed on it.
    const int alive = TFixture::Alive;
    // Deleting panel also frees edit, which was placed on it, so two fixtures go and form keeps
    // only Plain.
    delete panel;
    EXPECT_EQ(TFixture::Alive, alive - 2);
    EXPECT_EQ(form.FindComponent("Edit"), nullptr);
    EXPECT_EQ(form.ComponentCount(), 1);
}

TEST(Control, LoadedRunsAfterReferencesAreResolved) {
    // TWatcher records, inside Loaded, the Buddy seen at that moment and whether csLoading was
    // set, exposing the order the reader keeps.
    struct TWatcher : TFixture {
        using TFixture::TFixture;
        void Loaded() override {
            buddyAtLoad = Buddy();
            wasLoading = ComponentState() & csLoading;
            TFixture::Loaded();
        }
        TComponent* buddyAtLoad = nullptr;
        bool wasLoading = false;
    };
    TWatcher w;
    // ReadComponentInto fills the existing w from the text. Buddy names Kid, which appears later
    // in the stream, so a non-null buddy at Loaded time shows references were fixed up before
    // Loaded ran.
    ReadComponentInto(ObjectFromText("object W: TFixture\n  Buddy = Kid\n  object Kid: TFixture\n  end\nend\n"), &w);
    EXPECT_NE(w.buddyAtLoad, nullptr);
    EXPECT_EQ(w.buddyAtLoad, w.FindComponent("Kid"));
    // csLoading is set while Loaded runs and cleared once reading is complete.
    EXPECT_TRUE(w.wasLoading);
    EXPECT_EQ(w.ComponentState() & csLoading, 0u);
}

}  // namespace

TEST(WeakReferences, ReadNullOnceTheComponentOrItemIsFreed) {
    auto* owner = new TFixture;
    // TComponentRef follows a component and TItemRef follows a collection item. Each reads nullptr
    // once its target, or the component owning the target's collection, is freed.
    TComponentRef<TFixture> ref = owner;
    auto* item = static_cast<TFixtureItem*>(owner->Items.Add());
    auto* other = static_cast<TFixtureItem*>(owner->Items.Add());
    TItemRef<TFixtureItem> itemRef = item;
    TItemRef<TFixtureItem> otherRef = other;
    EXPECT_EQ(ref.get(), owner);
    EXPECT_EQ(itemRef.get(), item);

    // Delete(0) frees only item, so other moves to index 0 and its reference still resolves.
    owner->Items.Delete(0);  // the item goes, its collection stays
    EXPECT_EQ(itemRef.get(), nullptr);
    EXPECT_EQ(otherRef.get(), other);

    // The copy is tracked on its own, so both it and the original read nullptr after the delete.
    TComponentRef<TFixture> copy = ref;
    delete owner;  // the component and every item with it
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(otherRef.get(), nullptr);

    // An item outside any component is not followed.
    TCollection loose(TFixtureItem::StaticClass());
    // loose belongs to no component, so this reference is never tracked and reads nullptr from the
    // start.
    TItemRef<TFixtureItem> looseRef = static_cast<TFixtureItem*>(loose.Add());
    EXPECT_EQ(looseRef.get(), nullptr);
}

TEST(Component, NamesAreFoundWhateverTheCaseAfterRenamesAndRemovals) {
    TFixture owner;
    auto* a = new TFixture(&owner);
    // The name lookup uses the current name, matched without regard to case.
    a->SetName("Edit1");
    EXPECT_EQ(owner.FindComponent("EDIT1"), a);
    // After a rename the old name no longer finds a and the new one does, in any case.
    a->SetName("Label7");
    EXPECT_EQ(owner.FindComponent("edit1"), nullptr);
    EXPECT_EQ(owner.FindComponent("label7"), a);
    auto* b = new TFixture(&owner);
    EXPECT_THROW(b->SetName("LABEL7"), EComponentError);
    // RemoveComponent detaches a without freeing it, which makes its name available to b. a then
    // has no owner and must be deleted by hand.
    owner.RemoveComponent(a);
    EXPECT_EQ(owner.FindComponent("Label7"), nullptr);
    b->SetName("Label7");
    EXPECT_EQ(owner.FindComponent("Label7"), b);
    delete a;
}
