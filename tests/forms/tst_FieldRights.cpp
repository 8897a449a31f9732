/*
 * Checks how journal rights text turns into per-field visibility, write access and value checks.
 * TransitionList takes the list out of a write item's parentheses. AllowedValues then picks, for
 * the field's current value, the "|"-separated values the first matching "from>to" pair allows.
 * ApplyFieldRights reads a node's CRLF-separated "FIELD=r,w(...)" lines, with an ALL line as the
 * default, and sets each field's Visible, ReadOnly, CustomConstraint and OnValidate.
 * ValidateTransition, installed as OnValidate, throws an Exception for values outside the
 * constraint. RightsTree builds the journal node and CheckedField a record in edit state to drive
 * these checks.
 */
#include <gtest/gtest.h>

#include "forms/UsUnit.h"
#include "tests/forms/FormsFixture.h"
#include "tests/support/QtPrint.h"
#include "journal/MagCommon.h"
#include "platform/grid/TreeList.h"

namespace {
// A journal tree of one root "J`" with a child "J`K`"; the child carries the
// rights text.
struct RightsTree {
    // The rights text is stored in value column 4 of each node. The child's FullPath J`K` is the
    // path the tests pass to ApplyFieldRights.
    explicit RightsTree(const QString& childRights, const QString& rootRights = QString()) {
        TdxTreeListNode* root = tree.Add();
        auto info = std::make_shared<TInfo>();
        info->FullPath = QStringLiteral("J`");
        root->Data = info;
        root->SetValues(4, rootRights);
        TdxTreeListNode* child = root->AddChild();
        auto childInfo = std::make_shared<TInfo>();
        childInfo->FullPath = QStringLiteral("J`K`");
        child->Data = childInfo;
        child->SetValues(4, childRights);
    }
    TdxTreeListNode* first() const { return tree.FirstNode(); }
    TdxTreeList tree;
};
}  // namespace

// The list is the text between the first two parenthesis characters of either kind, so "w)A>B("
// also gives A>B. With only one, it runs to the end. Text after the closing one, like the x, is
// dropped.
TEST(Transitions, ListIsTheTextBetweenTheFirstTwoParentheses) {
    const struct { const char* item; const char* list; } cases[] = {
        {"w(NULL>1)", "NULL>1"}, {"w", ""}, {"w()", ""}, {"W(A>B;C>D)x", "A>B;C>D"}, {"w)A>B(", "A>B"},
        {"w(A>B", "A>B"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TransitionList(c.item), c.list) << c.item;
}

// Pairs are tried in order and the first match wins. ALL matches any value, and NULL matches the
// value written as NULL. With no match the result is NOPE. The current value must be followed
// directly by ">". An empty pair stops the scan, and the result is everything after the first ">".
TEST(Transitions, FirstMatchingTransitionWins) {
    const struct { const char* list; const char* current; const char* allowed; } cases[] = {
        {"ALL>A;X>B", "X", "A"},
        {"X>B;ALL>A", "X", "B"},
        {"NULL>A;A>B|C;ALL>D", "NULL", "A"},
        {"NULL>A;A>B|C;ALL>D", "A", "B|C"},
        {"NULL>A;A>B|C;ALL>D", "Z", "D"},
        {"A>B", "C", "NOPE"},
        {"A>B", "NULL", "NOPE"},
        {"XY>B", "X", "NOPE"},        // the value must be followed by ">"
        {"A>B;;C>D", "C", "NOPE"},     // an empty transition ends the list
        {"A>B>C", "A", "B>C"},         // the text after the first ">"
        {"A>", "A", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AllowedValues(c.list, c.current), c.allowed) << c.list << " from " << c.current;
}

// Of 51 pairs the 50th is still found, while the 51st is not and yields NOPE.
TEST(Transitions, OnlyTheFirstFiftyTransitionsCount) {
    QStringList items;
    for (int i = 1; i <= 51; ++i) items << QString("V%1>N%1").arg(i);
    const QString list = items.join(';');
    EXPECT_EQ(AllowedValues(list, "V50"), "N50");
    EXPECT_EQ(AllowedValues(list, "V51"), "NOPE");
}

namespace {
// A journal record in edit state whose OBJECT field checks transitions
// against the given allowed list.
struct CheckedField {
    // Opens a record with OBJECT set to the given value, installs the list and the validator, and
    // calls Edit, since the tests assign in edit state.
    explicit CheckedField(const QString& allowed, const QVariant& object = QStringLiteral("old")) {
        j.open({1, "J`", 1, object});
        f = j.field("OBJECT");
        f->CustomConstraint = allowed;
        f->OnValidate = &ValidateTransition;
        j.journal.Edit();
    }
    // Answers whether the assignment was accepted.
    bool assign(const QVariant& value) {
        // A refusal surfaces as an Exception. Its message is kept for the label test.
        try {
            f->SetValue(value);
            return true;
        } catch (const Exception& e) {
            message = e.message();
            return false;
        }
    }
    JournalInMemory j;
    TField* f = nullptr;
    QString message;
};
}  // namespace

// Null and empty values are always accepted, and matching is case-sensitive, so "a" fails against
// A|B. With a NOPE list only the literal NOPE passes. "A||B" refuses B, as an empty entry ends the
// list, and the whole "A|B" is no single value. A refused value leaves "old" stored.
TEST(Transitions, OnlyAllowedOrEmptyValuesAreAccepted) {
    const struct { const char* allowed; QVariant value; bool accepted; } cases[] = {
        {"A|B", "A", true},     {"A|B", "B", true},   {"A|B", "C", false}, {"A|B", QVariant(), true},
        {"A|B", "", true},      {"A|B", "a", false},  {"NOPE", "NOPE", true}, {"NOPE", "X", false},
        {"NOPE", QVariant(), true}, {"A||B", "B", false}, {"A|B", "A|B", false},
    };
    for (const auto& c : cases) {
        CheckedField cf(c.allowed);
        EXPECT_EQ(cf.assign(c.value), c.accepted) << c.allowed << " <- " << c.value.toString().toStdString();
        if (!c.accepted) {
            EXPECT_EQ(cf.f->AsString(), "old") << "a refused value is not stored";
        }
    }
}

// The message quotes the display label, and the record stays in dsEdit after the refusal.
TEST(Transitions, RefusalNamesTheFieldByItsLabel) {
    CheckedField cf("A");
    cf.f->SetDisplayLabel("Объект");
    EXPECT_FALSE(cf.assign("Z"));
    EXPECT_EQ(cf.message, "Недопустимое значение для поля \"Объект\"");
    EXPECT_EQ(cf.j.journal.State(), dsEdit);
}

// From 60 allowed values only the first 50 count: v50 is accepted and v51 refused.
TEST(Transitions, OnlyTheFirstFiftyAllowedValuesCount) {
    QStringList values;
    for (int i = 1; i <= 60; ++i) values << QString("v%1").arg(i);
    for (int i : {1, 49, 50, 51, 60}) {
        CheckedField cf(values.join('|'));
        EXPECT_EQ(cf.assign(QString("v%1").arg(i)), i <= 50) << i;
    }
}

// An empty constraint accepts any value.
TEST(Transitions, NoCheckOutsideEditingOrWithoutAList) {
    CheckedField cf("");
    EXPECT_TRUE(cf.assign("anything"));
}

// STATE holds 1 at binding, so NULL>1;1>2|3 yields the constraint 2|3. Assigning 1 then throws and
// 3 is stored. OnValidate is installed exactly where the constraint is non-empty.
TEST(FieldRights, ReadAndWriteItemsMakeFieldsVisibleAndWritable) {
    RightsTree tree("STATE=r,w(NULL>1;1>2|3)\r\nOBJECT=r\r\nRECID=w\r\n");
    JournalInMemory j;
    j.open({7, "J`K`", 1, "pump"});
    ApplyFieldRights(&j.journal, tree.first(), "J`K`");
    const struct { const char* name; bool visible, readOnly; const char* constraint; } expected[] = {
        {"RECID", false, false, ""},          // write without read: hidden, writable
        {"FULLPATH", false, true, ""},        // no line and no ALL: hidden and read-only
        {"STATE", true, false, "2|3"},        // transitions from the value at binding
        {"OBJECT", true, true, ""},           // read only: no check
        {"S_STATE", true, false, ""},         // the rights of STATE, never a check
    };
    for (const auto& e : expected) {
        TField* f = j.field(e.name);
        EXPECT_EQ(f->Visible, e.visible) << e.name;
        EXPECT_EQ(f->ReadOnly, e.readOnly) << e.name;
        EXPECT_EQ(f->CustomConstraint, e.constraint) << e.name;
        EXPECT_EQ(bool(f->OnValidate), QString(e.constraint) != "") << e.name;
    }
    j.journal.Edit();
    EXPECT_THROW(j.field("STATE")->SetValue(1), Exception);
    j.field("STATE")->SetValue(3);
    EXPECT_EQ(j.field("S_STATE")->AsString(), "Отменена");
}

// Through ALL=r, STATE becomes visible but read-only, while OBJECT's own line makes it writable
// with no check.
TEST(FieldRights, AllLineStandsInForFieldsWithoutTheirOwn) {
    RightsTree tree("ALL=r\r\nOBJECT=r,w\r\n");
    JournalInMemory j;
    j.open({7, "J`K`", QVariant(), "pump"});
    ApplyFieldRights(&j.journal, tree.first(), "J`K`");
    EXPECT_TRUE(j.field("STATE")->Visible);
    EXPECT_TRUE(j.field("STATE")->ReadOnly);
    EXPECT_FALSE(j.field("OBJECT")->ReadOnly);
    EXPECT_TRUE(j.field("OBJECT")->CustomConstraint.isEmpty()) << "a write item without parentheses allows any value";
}

// A null STATE matches NULL>1 and gets the constraint 1. Binding again with a plain w clears both
// the constraint and the validator.
TEST(FieldRights, NullValueMatchesNullAndBindingAgainClearsAnOldCheck) {
    RightsTree tree("STATE=r,w(NULL>1;ALL>NOPE)\r\n");
    JournalInMemory j;
    j.open({7, "J`K`", QVariant(), "pump"});
    ApplyFieldRights(&j.journal, tree.first(), "J`K`");
    EXPECT_EQ(j.field("STATE")->CustomConstraint, "1");
    RightsTree open("STATE=r,w\r\n");
    ApplyFieldRights(&j.journal, open.first(), "J`K`");
    EXPECT_EQ(j.field("STATE")->CustomConstraint, "");
    EXPECT_FALSE(j.field("STATE")->OnValidate);
}

// With no rights lines and no ALL, every field ends up hidden and read-only.
TEST(FieldRights, JournalWithoutRightsLinesHidesEverything) {
    RightsTree tree("");
    JournalInMemory j;
    j.open({7, "J`K`", 1, "pump"});
    ApplyFieldRights(&j.journal, tree.first(), "J`K`");
    for (TField* f : j.journal.Fields()) {
        EXPECT_FALSE(f->Visible) << f->FieldName().toStdString();
        EXPECT_TRUE(f->ReadOnly) << f->FieldName().toStdString();
    }
}
