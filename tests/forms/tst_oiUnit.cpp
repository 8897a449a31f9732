// The property inspector window: its component list, kept in step with the
// designed form and with components that are destroyed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "forms/ColorUnit.h"
#include "forms/STColors.h"
#include "forms/PropsEdit.h"
#include "forms/magOI.h"
#include "forms/UsUnit.h"
#include "forms/oiUnit.h"
#include "platform/db/Field.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/JournalFixture.h"

namespace {
// Collects the text of each combo entry in order, so one comparison checks the whole list and its
// order.
QStringList entries(const ToiForm& oi) {
    QStringList out;
    for (int i = 0; i < oi.ComboBox1->count(); ++i) out << oi.ComboBox1->itemText(i);
    return out;
}

// Builds a form named UForm with a label and a panel that the form both owns and parents; the
// tests expect them listed after the form in this order.
struct DesignedForm {
    DesignedForm() {
        RegisterUFormVocabulary();
        form.SetName(QStringLiteral("UForm"));
        label = new TLabel(&form);
        label->SetName(QStringLiteral("Label1"));
        label->SetParent(&form);
        panel = new TPanel(&form);
        panel->SetName(QStringLiteral("Panel1"));
        panel->SetParent(&form);
    }
    TUForm form;
    TLabel* label;
    TPanel* panel;
};
}  // namespace

// The form's entry puts one blank after the colon and each component's entry two, e.g. "Label1:
// TLabel"; after loading, entry 0 is current and EntryComponent maps index 1 back to the label.
TEST(InspectorComponentList, FormWithOneBlankComponentsWithTwo) {
    DesignedForm d;
    ToiForm oi;
    oi.LoadForm(&d.form);
    EXPECT_EQ(entries(oi), (QStringList{"UForm: TUForm", "Label1:  TLabel", "Panel1:  TPanel"}));
    EXPECT_EQ(oi.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(oi.EntryComponent(1), d.label);

    // A control inserted by the designer is listed with one blank.
    auto* bevel = new TBevel(&d.form);
    bevel->SetName(QStringLiteral("Bevel1"));
    // The caller passes the separator, so ": " gives the one-blank form; the entry is appended at
    // index 3, after the three loaded ones.
    oi.AddComponentEntry(bevel, QStringLiteral(": "));
    EXPECT_EQ(oi.ComboBox1->itemText(3), QStringLiteral("Bevel1: TBevel"));

    // Loading again lists every component once.
    oi.LoadForm(&d.form);
    // Four means the form, label, panel and bevel: nothing from the first load or the manual add
    // is left over.
    EXPECT_EQ(oi.ComboBox1->count(), 4);
}

// SelectInComponentList and RemoveFromComponentList take no inspector argument, yet the tests
// expect them to change the list of oi.
TEST(InspectorComponentList, SelectAndRemoveFindTheEntryByName) {
    DesignedForm d;
    ToiForm oi;
    oi.LoadForm(&d.form);
    SelectInComponentList(d.panel);
    EXPECT_EQ(oi.ComboBox1->currentIndex(), 2);

    // Another component of the same name is found through its name.
    TPanel twin;
    // twin is a different object that bears the label's name; selecting it moves to index 1, the
    // label's entry, so the lookup matches by name and not by pointer.
    twin.SetName(QStringLiteral("Label1"));
    SelectInComponentList(&twin);
    EXPECT_EQ(oi.ComboBox1->currentIndex(), 1);

    TPanel stranger;
    stranger.SetName(QStringLiteral("Nobody"));
    // A name absent from the list changes nothing: selection stays at 1 and the count at 3, for
    // both calls.
    SelectInComponentList(&stranger);
    RemoveFromComponentList(&stranger);
    EXPECT_EQ(oi.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(oi.ComboBox1->count(), 3);

    // Removing the label drops its entry, and the panel moves up to index 1.
    RemoveFromComponentList(d.label);
    EXPECT_EQ(entries(oi), (QStringList{"UForm: TUForm", "Panel1:  TPanel"}));
}

// Deleting the label while the extended inspector shows it removes its entry and clears DreamOI's
// object, so neither keeps a pointer to the deleted label.
TEST(InspectorComponentList, DestroyedComponentLeavesListAndExtendedTab) {
    DesignedForm d;
    ToiForm oi;
    oi.LoadForm(&d.form);
    oi.DreamOI->SetObject(d.label);
    delete d.label;
    EXPECT_EQ(entries(oi), (QStringList{"UForm: TUForm", "Panel1:  TPanel"}));
    EXPECT_EQ(oi.DreamOI->Object(), nullptr);
}

// With no form loaded, every index that is missing from fixed (1, 6, 7, 8, 10, 12, 16 and 17) is
// expected to have an empty pick list.
TEST(InspectorWindow, EighteenValueListsWithTheirFixedWords) {
    ToiForm oi;
    TOIValueLists* lists = oi.OI->FValueLists;
    const QStringList names = {"Align", "Fields", "Boolean", "Bevel", "Shape", "Style", "DBImage", "Refs",
                               "refFields", "NavButton", "EQFields", "SummaryType", "SummaryFields",
                               "ColumnType", "BorderStyle", "ButtonStyle", "Columns", "SummaryGroups"};
    // ASSERT stops the test here, so the loops never index past the 18 names or lists.
    ASSERT_EQ(lists->Count(), 18);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(lists->Strings(i), names[i]) << i;
    const QList<QPair<int, QStringList>> fixed = {
        {0, {"Нет", "Вверх", "Вниз", "Влево", "Вправо", "Все свободное"}},
        {2, {"Да", "Нет"}},
        {3, {"Нет", "Вдавлена", "Выступает"}},
        {4, {"Прямоугольник", "Рамка", "Линия слева", "Линия справа", "Нет"}},
        {5, {"Выпуклый", "Вогнутый"}},
        {9, {"Черные", "Цветные"}},
        {11, {"Нет", "Сумма", "Min", "Max", "Количество", "Среднее"}},
        {13, {"По умолчанию", "Дата", "Время", "Оборудование"}},
        {14, {"Нет рамки", "Тонкая линия", "Толстая линия", "Плоский", "3D"}},
        {15, {"По умолчанию", "3D", "Плоский", "Простой", "СуперПлоский"}},
    };
    for (int i = 0; i < 18; ++i) {
        QStringList expected;
        // Linear scan of fixed: i = 3 takes the three bevel words, while i = 1 finds no pair and
        // expects an empty list.
        for (const auto& f : fixed)
            if (f.first == i) expected = f.second;
        EXPECT_EQ(lists->GetPickColumn(i)->Items, expected) << i;
    }
}

// Leaving the extended tab for TabSheet1 detaches DreamOI, and returning to TabSheet2 attaches it
// again to the component chosen in the combo.
TEST(InspectorWindow, TabsSwitchTheExtendedInspectorOnAndOff) {
    DesignedForm d;
    ToiForm oi;
    oi.LoadForm(&d.form);
    EXPECT_EQ(oi.PageControl1->currentWidget(), oi.TabSheet2);  // starts on the extended tab
    EXPECT_EQ(oi.PageControl1->tabText(0), QStringLiteral("Простой"));
    EXPECT_EQ(oi.PageControl1->tabText(1), QStringLiteral("Расширенный"));
    oi.ComboBox1->setCurrentIndex(2);
    // The change handler is called directly after the index is set; index 2 is the panel's entry.
    oi.ComboBox1Change();
    EXPECT_EQ(oi.DreamOI->Object(), d.panel);

    oi.PageControl1->setCurrentWidget(oi.TabSheet1);
    EXPECT_EQ(oi.DreamOI->Object(), nullptr);
    oi.PageControl1->setCurrentWidget(oi.TabSheet2);
    EXPECT_EQ(oi.DreamOI->Object(), d.panel);
}

TEST(InspectorWindow, ClosingOnlyHides) {
    DesignedForm d;
    ToiForm oi;
    oi.LoadForm(&d.form);
    oi.show();
    // close() reports success, yet the window is only hidden: the global oiForm still points at
    // it, and when it is shown again its three entries are unchanged.
    EXPECT_TRUE(oi.close());
    EXPECT_FALSE(oi.isVisible());
    EXPECT_EQ(oiForm, &oi);
    oi.show();
    EXPECT_TRUE(oi.isVisible());
    EXPECT_EQ(oi.ComboBox1->count(), 3);
}

TEST(InspectorWindow, DialogButtonOpensTheDialogOfItsOwnRow) {
    DesignedForm d;
    ToiForm oi;
    TColorDlg colors;
    oi.LoadForm(&d.form);
    oi.ComboBox1->setCurrentIndex(1);
    // After clearing, only the two rows added below exist, at indexes 0 and 1.
    oi.OI->FActiveProps->Clear();  // the form's rows, shown on loading
    oi.OI->AddProperty(QStringLiteral("Надпись"), d.label->Caption(), ekText, -1);
    oi.OI->AddProperty(QStringLiteral("Цвет фона"), QStringLiteral("clBtnFace"), ekDialog, -1);
    oi.OI->ShowProperties();
    // Focusing row 0 sets FFocusedIndex to 0, so focus and the pressed row 1 differ, which is the
    // case under test.
    oi.OI->setCurrentItem(oi.OI->topLevelItem(0));
    ASSERT_EQ(oi.OI->FFocusedIndex, 0);

    // The colour dialog answers with red; the pressed row (1) is the colour
    // row although the focus stands on the caption row.
    auto* timer = new QTimer;
    // The colour dialog runs modally inside OIDlgButtonClick. The zero-interval timer therefore
    // keeps firing until that dialog is the active modal widget. It then stops and frees itself,
    // picks a list row and clicks OK.
    QObject::connect(timer, &QTimer::timeout, [timer, &colors] {
        if (QApplication::activeModalWidget() != &colors) return;
        timer->stop();
        timer->deleteLater();
        colors.STColorsList1->setCurrentRow(9);
        colors.setColor();
        colors.OKBtn->click();
    });
    timer->start(0);
    oi.OIDlgButtonClick(oi.OI, 1);
    EXPECT_EQ(d.label->Color(), clRed);
    // Row 1 shows the colour's display name, and row 0 still holds the caption.
    EXPECT_EQ(oi.OI->GetPropertyValue(1).toString(), QStringLiteral("Красный"));
    EXPECT_EQ(oi.OI->GetPropertyValue(0).toString(), d.label->Caption());
}

// --- the journal-field lists ---------------------------------------------------------------

class InspectorFields : public JournalSuite {
protected:
    // Adds three columns of different types to jt, a reference R1, a conforms row that binds f1 to
    // R1, and one coretable record, then publishes a one-node journal tree through MagTreeCtl.
    void SetUp() override {
        JournalSuite::SetUp();
        StartWithJournal(false);
        db().exec("ALTER TABLE jt ADD f1 INTEGER");
        db().exec("ALTER TABLE jt ADD f2 CHAR (10)");
        db().exec("ALTER TABLE jt ADD f3 NUMERIC (10, 2)");
        {
            ScopedMessageBoxes boxes;
            dm->AddReference("R1", "Состояния");
        }
        db().exec("INSERT INTO conforms VALUES ('J`', 'f1', 'Поле 1', 'R1 (Состояния)', NULL)");
        db().exec("INSERT INTO coretable (recid, fullpath, object) VALUES (1, 'J`', 'A')");
        dm->ConformsTable->Refresh();
        LoadRefList();
        tree.setColumnCount(1);  // a tree without columns selects nothing
        node = AddJournalNode(tree, nullptr, "J`", "JT");
        node->SetSelected(true);
        MagTreeCtl = &tree;
    }
    void TearDown() override {
        // MagTreeCtl points at the member tree, which dies with the fixture, so it is cleared
        // first.
        MagTreeCtl = nullptr;
        JournalSuite::TearDown();
    }
    // Pick-list items of one value list of the simple inspector.
    QStringList words(const ToiForm& oi, int list) { return oi.OI->FValueLists->GetPickColumn(list)->Items; }

    TdxTreeList tree;
    TdxTreeListNode* node = nullptr;
};

TEST_F(InspectorFields, JournalFieldsListedOnceByKind) {
    DesignedForm d;
    ToiForm oi;
    oi.LoadForm(&d.form);
    oi.LoadForm(&d.form);  // a second load lists every field once
    const QStringList fields = words(oi, vlFields);
    // LoadForm filled the lists without opening the shared GRQuery; it is opened only afterwards,
    // to count the fields to compare against.
    EXPECT_FALSE(dm->GRQuery->Active());
    dm->OpenUserQuery(node, "", true, "");
    EXPECT_EQ(fields.size(), dm->GRQuery->FieldCount());
    // Each field appears exactly once, the derived S_F1 and E_OBJECT included, even after two
    // loads.
    for (const char* name : {"recid", "f1", "f2", "f3", "S_F1", "E_OBJECT"})
        EXPECT_EQ(fields.count(QString::fromLatin1(name)), 1) << name;
    EXPECT_EQ(words(oi, vlRefFields), QStringList{"S_F1"});
    EXPECT_EQ(words(oi, vlEQFields), QStringList{"E_OBJECT"});
    // Only numeric and date fields qualify: integer f1 and date1 are in, while the string f2, the
    // BCD f3 and S_F1 are out.
    const QStringList summary = words(oi, vlSummaryFields);
    EXPECT_TRUE(summary.contains("f1"));
    EXPECT_TRUE(summary.contains("date1"));
    EXPECT_FALSE(summary.contains("f2"));  // a string
    EXPECT_FALSE(summary.contains("f3"));  // a BCD number
    EXPECT_FALSE(summary.contains("S_F1"));
}

// The fields are read through a query of the inspector's own: the journal's
// records (a tested form's), with an edit not yet written, stay as they are.
TEST_F(InspectorFields, TheJournalRecordsStayAsTheyAre) {
    DesignedForm d;
    ToiForm oi;
    dm->OpenUserQuery(node, "", false, "");
    dm->GRQuery->Edit();
    dm->GRQuery->FieldByName("object")->SetAsString("B");
    dm->GRQuery->Post();
    // The posted edit must still be pending before LoadForm runs, or the checks below would prove
    // nothing.
    ASSERT_TRUE(dm->GRQuery->UpdatesPending());
    oi.LoadForm(&d.form);
    EXPECT_TRUE(dm->GRQuery->Active());
    EXPECT_EQ(dm->GRQuery->RecordCount(), 1);
    EXPECT_TRUE(dm->GRQuery->UpdatesPending());
    EXPECT_EQ(dm->GRQuery->FieldByName("object")->AsString(), QStringLiteral("B"));
    EXPECT_EQ(words(oi, vlRefFields), QStringList{"S_F1"});
    // Both lists are still filled from the same fields while GRQuery kept its state.
    EXPECT_EQ(words(oi, vlFields).size(), dm->GRQuery->FieldCount());
}
