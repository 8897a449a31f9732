// String lists and collections as the tool uses them.
#include <gtest/gtest.h>

#include "tests/platform/classes/FixtureClasses.h"
#include "tests/support/QtPrint.h"

namespace {

TEST(Strings, NameValueLines) {
    TStringList s;
    // Lines end with either CRLF or LF, giving five lines; the last line ending adds no empty
    // sixth line.
    s.SetText("FIELD1=r,w\r\nfield2=r(NULL>A)\nNoEquals\n=empty name\nField3=a=b\r\n");
    EXPECT_EQ(s.Count(), 5);
    struct Case {
        const char* name;
        const char* value;
        int index;
    } cases[] = {
        {"field1", "r,w", 0}, {"FIELD2", "r(NULL>A)", 1}, {"NoEquals", "", -1},
        {"", "empty name", 3}, {"Field3", "a=b", 4}, {"Missing", "", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(s.Values(c.name), QString::fromLatin1(c.value)) << c.name;
        EXPECT_EQ(s.IndexOfName(c.name), c.index) << c.name;
    }
    EXPECT_EQ(s.Names(2), "");
    EXPECT_EQ(s.Names(4), "Field3");
    EXPECT_EQ(s.ValueFromIndex(4), "a=b");
    // Setting: replaces in place keeping the stored name, appends a new
    // name, and deletes the line for an empty value.
    s.SetValue("FIELD2", "w");
    EXPECT_EQ(s[1], "FIELD2=w");
    s.SetValue("New", "1");
    EXPECT_EQ(s[s.Count() - 1], "New=1");
    s.SetValue("field1", "");
    EXPECT_EQ(s.IndexOfName("FIELD1"), -1);
    // Count goes 5 → 6 after adding New, then 5 after deleting field1, and stays 5 because Absent
    // was never present.
    s.SetValue("Absent", "");
    EXPECT_EQ(s.Count(), 5);
}

TEST(Strings, TextSplitsAtAnyLineEndAndJoinsWithCrLf) {
    struct Case {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        TStringList s;
        s.SetText(c.text);
        EXPECT_EQ(s.ToStringList(), c.lines) << c.text;
    }
    TStringList s;
    s.AddStrings(QStringList{"x", "", "y"});
    // Every line, the last included, ends in CRLF.
    EXPECT_EQ(s.Text(), "x\r\n\r\ny\r\n");
}

TEST(Strings, CommaTextQuotesAndSplitsAsTheClassLibraryDoes) {
    struct Case {
        QStringList lines;
        const char* text;
    } written[] = {
        {{"a", "b c", "d,e", "f\"g", ""}, "a,\"b c\",\"d,e\",\"f\"\"g\","},
        {{""}, "\"\""},
        {{}, ""},
        {{"Одна запись", "Таблица"}, "\"Одна запись\",Таблица"},
    };
    for (const Case& c : written) {
        TStringList s;
        s.AddStrings(c.lines);
        EXPECT_EQ(s.CommaText(), QString::fromUtf8(c.text));
    }
    struct Read {
        const char* text;
        QStringList lines;
    } read[] = {
        {"a,b", {"a", "b"}},
        {"a b", {"a", "b"}},             // a blank separates too
        {" a , \"b c\" ,", {"a", "b c", ""}},
        {"\"x\"\"y\",z", {"x\"y", "z"}},
        {"a,,b", {"a", "", "b"}},
        {"", {}},
        {"\"unterminated", {"unterminated"}},
    };
    for (const Read& r : read) {
        TStringList s;
        s.SetCommaText(QString::fromUtf8(r.text));
        EXPECT_EQ(s.ToStringList(), r.lines) << r.text;
    }
    TStringList s;
    s.Delimiter = u';';
    // The blank still splits "b c" with ';' as the delimiter; only the quoted part keeps its ';'.
    s.SetDelimitedText("a;b c;\"d;e\"");
    EXPECT_EQ(s.ToStringList(), (QStringList{"a", "b", "c", "d;e"}));
    EXPECT_EQ(s.DelimitedText(), "a;b;c;\"d;e\"");
}

TEST(Strings, SortedListsFindAndHandleDuplicates) {
    TStringList s;
    s.SetSorted(true);
    s.Add("b");
    s.Add("A");
    s.Add("c");
    EXPECT_EQ(s.ToStringList(), (QStringList{"A", "b", "c"}));
    // Add returns 1, the index of the existing "b", because the comparison ignores case and
    // duplicates are ignored.
    EXPECT_EQ(s.Add("B"), 1);  // dupIgnore, case-insensitive
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.IndexOf("C"), 2);
    s.Duplicates = TDuplicates::dupError;
    try {
        s.Add("a");
        ADD_FAILURE();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.message(), "String list does not allow duplicates");
    }
    s.Duplicates = TDuplicates::dupAccept;
    s.Add("a");
    EXPECT_EQ(s.Count(), 4);
    // Inserting at a given position is refused in a sorted list, whatever the duplicate mode.
    EXPECT_THROW(s.Insert(0, "z"), EStringListError);
    s.SetCaseSensitive(true);
    EXPECT_EQ(s.IndexOf("C"), -1);
}

TEST(Strings, IndexErrorsAndChangeNotification) {
    TStringList s;
    try {
        s.Strings(0);
        ADD_FAILURE();
    } catch (const EStringListError& e) {
        EXPECT_EQ(e.message(), "List index out of bounds (0)");
    }
    EXPECT_THROW(s.Delete(-1), EStringListError);
    // Insert accepts indexes 0..Count, so 1 is out of range for an empty list.
    EXPECT_THROW(s.Insert(1, "x"), EStringListError);
    int changes = 0;
    s.OnChange = [&](TStrings*) { ++changes; };
    s.Add("a");
    EXPECT_EQ(changes, 1);
    s.BeginUpdate();
    s.Add("b");
    s.Add("c");
    s.Delete(0);
    EXPECT_EQ(changes, 1);
    // Changes made between BeginUpdate and EndUpdate are reported once, by EndUpdate.
    s.EndUpdate();
    EXPECT_EQ(changes, 2);
    int tag = 0;
    // After the update the list holds b and c, so d lands at index 2.
    s.AddObject("d", &tag);
    EXPECT_EQ(s.Objects(2), &tag);
    EXPECT_EQ(s.IndexOfObject(&tag), 2);
    TStringList copy;
    copy.Assign(&s);
    EXPECT_TRUE(copy.Equals(s));
    EXPECT_EQ(copy.Objects(2), &tag);
}

TEST(Collection, ItemsKeepOrderIdsAndAssign) {
    TCollection c(TFixtureItem::StaticClass());
    auto* a = static_cast<TFixtureItem*>(c.Add());
    auto* b = static_cast<TFixtureItem*>(c.Add());
    auto* d = static_cast<TFixtureItem*>(c.Insert(0));
    a->Caption = "a", b->Caption = "b", d->Caption = "d";
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(d->Index(), 0);
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(c.FindItemID(b->ID()), b);
    // Moving b to the front gives the order b, d, a; Delete(2) then removes a.
    b->SetIndex(0);
    EXPECT_EQ(c.Items(0), b);
    int updates = 0;
    c.OnUpdate = [&](TCollection*, TCollectionItem*) { ++updates; };
    c.Delete(2);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(updates, 1);
    EXPECT_THROW(c.Items(5), EConvertError);

    TCollection copy(TFixtureItem::StaticClass());
    copy.Add();
    // Assign replaces the item already in copy, leaving exactly the two source items.
    copy.Assign(&c);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(static_cast<TFixtureItem*>(copy.Items(0))->Caption, "b");
    EXPECT_EQ(static_cast<TFixtureItem*>(copy.Items(1))->Caption, "d");
    delete copy.Items(0);  // an item freed on its own leaves the collection
    EXPECT_EQ(copy.Count(), 1);
}

}  // namespace
