// The inspector joined to the form designer: what is selected on the surface
// is what the inspector shows and the other way round, the tabs follow the
// designer's mode, and each edit of the inspector is one undo step of the
// surface that marks the form modified and is shown again when undone.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <QFontDialog>
#include <QPointer>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "forms/ColumnType.h"
#include "forms/DesignUnit.h"
#include "forms/GrColUnit.h"
#include "forms/PropsEdit.h"
#include "forms/UsUnit.h"
#include "forms/magOI.h"
#include "forms/oiUnit.h"
#include "platform/classes/Filer.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/designer/RTDesigner.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/ScriptedMessageBox.h"

class JoinedInspector : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterUFormVocabulary();
        JoinInspectorToDesigner();
        designer = new TDesignForm;
        auto form = std::make_unique<TUForm>();
        form->SetName(QStringLiteral("UForm"));
        style = new TdxEditStyleController(form.get());
        style->SetName(QStringLiteral("aStyleController"));
        label = place<TLabel>(form.get(), "Label1", QRect(8, 8, 65, 13));
        panel = place<TPanel>(form.get(), "Panel1", QRect(240, 120, 160, 96));
        grid = place<TdxDBGrid>(form.get(), "UGrid", QRect(8, 240, 320, 120));
        grid->AddBand();
        column = grid->CreateColumn(TdxDBTreeListColumn::StaticClass());
        designer->SetDesignedForm(form.release());
        designer->FModified = false;
    }
    void TearDown() override {
        delete designer;
        InspectorLink = TInspectorLink();
    }
    template <class T>
    static T* place(TUForm* form, const char* name, QRect r) {
        auto* c = new T(form);
        c->SetName(QString::fromLatin1(name));
        c->SetParent(form);
        c->SetBounds(r.x(), r.y(), r.width(), r.height());
        return c;
    }
    TRTDesigner* surface() const { return designer->RTDesigner1.get(); }
    TComponent* current() const { return oiForm->EntryComponent(oiForm->ComboBox1->currentIndex()); }
    QString currentText() const { return oiForm->ComboBox1->currentText(); }
    // The user picks an entry of the list.
    void choose(TComponent* c) {
        const int i = oiForm->IndexOfComponent(c);
        ASSERT_GE(i, 0);
        oiForm->ComboBox1->setCurrentIndex(i);
        emit oiForm->ComboBox1->activated(i);
    }
    // The simple tab's row of that name, or -1.
    static int simpleRow(const QString& name) {
        for (int i = 0; i < oiForm->OI->topLevelItemCount(); ++i)
            if (oiForm->OI->GetPropertyName(i) == name) return i;
        return -1;
    }
    // What the extended tab paints in a row's value cell.
    QString shown(const char* path) const {
        QTreeWidgetItem* row = oiForm->DreamOI->FindRow(QString::fromLatin1(path));
        return row ? row->text(1) : QStringLiteral("<no row>");
    }

    TDesignForm* designer = nullptr;
    TdxEditStyleController* style = nullptr;
    TLabel* label = nullptr;
    TPanel* panel = nullptr;
    TdxDBGrid* grid = nullptr;
    TdxDBTreeListColumn* column = nullptr;
};

TEST_F(JoinedInspector, SelectionOnTheSurfaceIsShownInTheListAndTheExtendedTab) {
    ASSERT_NE(oiForm, nullptr);
    EXPECT_EQ(oiForm->ComboBox1->itemText(0), QStringLiteral("UForm: TUForm"));
    EXPECT_EQ(oiForm->ComboBox1->count(), 6);  // the form, style controller, label, panel, grid, column
    EXPECT_EQ(current(), designer->FForm.get());
    EXPECT_EQ(oiForm->DreamOI->Object(), designer->FForm.get());

    surface()->SelectControl(panel);
    EXPECT_EQ(current(), panel);
    EXPECT_EQ(oiForm->DreamOI->Object(), panel);
    EXPECT_EQ(designer->FSelected.get(), panel);

    // A click on the form's empty area, and Esc, go back to the form.
    designer->RTDesigner1BaseControlClick(surface());
    EXPECT_EQ(current(), designer->FForm.get());
    EXPECT_EQ(oiForm->DreamOI->Object(), designer->FForm.get());
    surface()->SelectControl(label);
    EXPECT_EQ(oiForm->DreamOI->Object(), label);
    int key = Qt::Key_Escape;
    designer->RTDesigner1KeyDown(surface(), key, 0);
    EXPECT_EQ(surface()->SelectedCount(), 0);
    EXPECT_EQ(current(), designer->FForm.get());
    EXPECT_EQ(oiForm->DreamOI->Object(), designer->FForm.get());
}

TEST_F(JoinedInspector, ChoosingInTheListSelectsOnTheSurfaceButAColumnOnlyInTheInspector) {
    choose(label);
    EXPECT_EQ(surface()->Selection(), QList<TControl*>{label});
    EXPECT_EQ(designer->FSelected.get(), label);
    EXPECT_EQ(oiForm->DreamOI->Object(), label);

    choose(designer->FForm);
    EXPECT_EQ(surface()->SelectedCount(), 0);
    EXPECT_EQ(designer->FSelected.get(), designer->FForm.get());
    EXPECT_EQ(oiForm->DreamOI->Object(), designer->FForm.get());

    // A grid column is not on the surface: the panel stays selected there.
    surface()->SelectControl(panel);
    choose(column);
    EXPECT_EQ(surface()->Selection(), QList<TControl*>{panel});
    EXPECT_EQ(designer->FSelColumn.get(), column);
    EXPECT_EQ(oiForm->DreamOI->Object(), column);
    EXPECT_GE(simpleRow(QStringLiteral("Ширина столбца")), 0);  // the column's rows
    // The extended tab comes back to the column, not to the panel.
    oiForm->PageControl1->setCurrentWidget(oiForm->TabSheet1);
    oiForm->PageControl1->setCurrentWidget(oiForm->TabSheet2);
    EXPECT_EQ(oiForm->DreamOI->Object(), column);
    // An edit of the column is a step of the surface too.
    const int steps = surface()->UndoCount();
    EXPECT_TRUE(oiForm->DreamOI->SetRowText("Width", "120"));
    EXPECT_EQ(surface()->UndoCount(), steps + 1);
    designer->UndoBtnClick();
    EXPECT_NE(column->Width(), 120);
}

TEST_F(JoinedInspector, TabsAndTheDesignersModeActionsKeepInStep) {
    surface()->SelectControl(panel);
    designer->Action2Execute();
    EXPECT_EQ(oiForm->PageControl1->currentWidget(), oiForm->TabSheet1);
    EXPECT_EQ(oiForm->DreamOI->Object(), nullptr);
    designer->Action3Execute();
    EXPECT_EQ(oiForm->PageControl1->currentWidget(), oiForm->TabSheet2);
    EXPECT_EQ(oiForm->DreamOI->Object(), panel);
    EXPECT_EQ(surface()->SelectedCount(), 0);

    oiForm->PageControl1->setCurrentWidget(oiForm->TabSheet1);
    EXPECT_TRUE(designer->Action2->isChecked());
    EXPECT_FALSE(designer->Action3->isChecked());
    EXPECT_EQ(oiForm->DreamOI->Object(), nullptr);
    surface()->SelectControl(label);
    oiForm->PageControl1->setCurrentWidget(oiForm->TabSheet2);
    EXPECT_TRUE(designer->Action3->isChecked());
    EXPECT_FALSE(designer->Action2->isChecked());
    EXPECT_EQ(surface()->SelectedCount(), 0);
    EXPECT_EQ(oiForm->DreamOI->Object(), label);

    // Closed, the window comes back with F11 as it was.
    ToiForm* window = oiForm;
    designer->Action1Execute();
    EXPECT_TRUE(window->isVisible());
    window->close();
    EXPECT_FALSE(window->isVisible());
    int key = Qt::Key_F11;
    designer->RTDesigner1KeyDown(surface(), key, 0);
    EXPECT_EQ(oiForm, window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->DreamOI->Object(), label);
    EXPECT_EQ(window->ComboBox1->count(), 6);
}

TEST_F(JoinedInspector, AnExtendedEditIsOneStepThatUndoShowsAgain) {
    surface()->SelectControl(label);
    designer->FModified = false;
    const QString caption = label->Caption();
    const int steps = surface()->UndoCount();
    EXPECT_TRUE(oiForm->DreamOI->SetRowText("Caption", "Новая"));
    EXPECT_EQ(label->Caption(), QStringLiteral("Новая"));
    EXPECT_EQ(surface()->UndoCount(), steps + 1);
    EXPECT_TRUE(designer->FModified);
    EXPECT_TRUE(designer->UndoBtn->isEnabled());
    // The form as the designer stores it has the new caption.
    std::unique_ptr<TComponent> stored = ReadComponent(surface()->WriteBaseControl());
    auto* storedLabel = dynamic_cast<TLabel*>(stored->FindComponent(QStringLiteral("Label1")));
    ASSERT_NE(storedLabel, nullptr);
    EXPECT_EQ(storedLabel->Caption(), QStringLiteral("Новая"));

    designer->FModified = false;
    designer->UndoBtnClick();
    EXPECT_EQ(label->Caption(), caption);
    EXPECT_EQ(shown("Caption"), caption);
    EXPECT_TRUE(designer->FModified);  // the form differs from the stored one again

    // A move on the surface is shown at once, and marks the form modified;
    // the rows stay where they were scrolled.
    designer->Action1Execute();
    QScrollBar* scroll = oiForm->DreamOI->Tree()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    const int scrolled = scroll->value();
    ASSERT_GT(scrolled, 0);
    designer->FModified = false;
    surface()->MoveSelection(8, 0);
    EXPECT_EQ(scroll->value(), scrolled);
    EXPECT_EQ(label->Left(), 16);
    EXPECT_EQ(shown("Left"), QStringLiteral("16"));
    EXPECT_TRUE(designer->FModified);
    // Further key moves join that step and are shown as well.
    surface()->MoveSelection(0, 8);
    surface()->SizeSelection(8, 0);
    EXPECT_EQ(shown("Top"), QString::number(label->Top()));
    EXPECT_EQ(shown("Width"), QString::number(label->Width()));
    EXPECT_EQ(label->Top(), 16);

    // A band is recorded as a change of its grid.
    oiForm->DreamOI->SetObject(grid->Band(0));
    EXPECT_TRUE(oiForm->DreamOI->SetRowText("Caption", "Секция"));
    EXPECT_EQ(surface()->UndoCount(), steps + 2);
    designer->UndoBtnClick();
    EXPECT_EQ(grid->Band(0)->Caption, QString());
    EXPECT_EQ(oiForm->DreamOI->Object(), grid->Band(0));  // the band the undo made again
    EXPECT_EQ(shown("Caption"), QString());
}

TEST_F(JoinedInspector, RenamedAndDeletedComponentsFollowInTheList) {
    ScopedMessageBoxes boxes;
    surface()->SelectControl(label);
    EXPECT_TRUE(oiForm->DreamOI->SetRowText("Name", "Title"));
    EXPECT_EQ(currentText(), QStringLiteral("Title:  TLabel"));
    designer->UndoBtnClick();
    EXPECT_EQ(label->Name(), QStringLiteral("Label1"));
    EXPECT_EQ(currentText(), QStringLiteral("Label1:  TLabel"));
    EXPECT_EQ(shown("Name"), QStringLiteral("Label1"));

    // A control inserted keeps one blank when renamed.
    TControl* made = surface()->InsertControl(TPanel::StaticClass(), nullptr, {400, 8});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(current(), made);
    EXPECT_TRUE(oiForm->DreamOI->SetRowText("Name", "Box"));
    EXPECT_EQ(currentText(), QStringLiteral("Box: TPanel"));

    // Deleted: gone from the list and from the extended tab; undone: back.
    surface()->ClearSelection();
    surface()->SelectControl(label);
    boxes->answers = {mrYes};
    designer->N13Click();
    EXPECT_EQ(oiForm->ComboBox1->findText(QStringLiteral("Label1:  TLabel")), -1);
    EXPECT_EQ(current(), designer->FForm.get());
    EXPECT_EQ(oiForm->DreamOI->Object(), designer->FForm.get());
    EXPECT_EQ(designer->FSelected.get(), nullptr);
    designer->UndoBtnClick();
    auto* back = dynamic_cast<TLabel*>(designer->FForm->FindComponent(QStringLiteral("Label1")));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(current(), back);
    EXPECT_EQ(designer->FSelected.get(), back);
}

TEST_F(JoinedInspector, ARowEditedInTheSimpleTabIsOneStepThatUndoShowsAgain) {
    surface()->SelectControl(label);
    designer->Action2Execute();
    const int caption = simpleRow(QStringLiteral("Надпись"));
    ASSERT_GE(caption, 0);
    const QString before = label->Caption();
    designer->FModified = false;
    const int steps = surface()->UndoCount();
    oiForm->OI->SetPropertyValue(caption, QStringLiteral("Новая"));
    oiForm->OI->OnEdited(oiForm->OI, caption);
    EXPECT_EQ(label->Caption(), QStringLiteral("Новая"));
    EXPECT_EQ(surface()->UndoCount(), steps + 1);
    EXPECT_TRUE(designer->FModified);

    designer->UndoBtnClick();
    EXPECT_EQ(label->Caption(), before);
    EXPECT_EQ(oiForm->OI->GetPropertyValue(simpleRow(QStringLiteral("Надпись"))).toString(), before);

    // The form's editor style row changes its style controller: one step too.
    choose(designer->FForm);
    const int border = simpleRow(QStringLiteral("Стиль редакторов"));
    ASSERT_GE(border, 0);
    const int style0 = style->BorderStyle();
    oiForm->OI->SetPropertyValue(border, QStringLiteral("Плоский"));
    oiForm->OI->OnEdited(oiForm->OI, border);
    EXPECT_NE(int(style->BorderStyle()), style0);
    EXPECT_EQ(surface()->UndoCount(), steps + 1);
    designer->UndoBtnClick();
    EXPECT_EQ(int(style->BorderStyle()), style0);

    // With nothing inspected an edited row changes nothing, the form included.
    designer->FModified = false;
    designer->FSelected = nullptr;
    oiForm->OI->OnEdited(oiForm->OI, border);
    EXPECT_FALSE(designer->FModified);
    EXPECT_EQ(surface()->UndoCount(), steps);  // the style step was undone above
}

TEST_F(JoinedInspector, ADialogRowOfTheSimpleTabIsOneStep) {
    surface()->SelectControl(label);
    designer->Action2Execute();
    const int size = label->Font()->Size();
    oiForm->OI->FActiveProps->Clear();
    oiForm->OI->AddProperty(QStringLiteral("Шрифт"), label->Font()->Name(), ekDialog, -1);
    oiForm->OI->ShowProperties();
    const int steps = surface()->UndoCount();

    // Cancelled: no step, yet the form counts as modified.
    designer->FModified = false;
    oiForm->RunFontDialog = [](QFontDialog&) { return false; };
    oiForm->OIDlgButtonClick(oiForm->OI, 0);
    EXPECT_EQ(surface()->UndoCount(), steps);
    EXPECT_TRUE(designer->FModified);

    oiForm->RunFontDialog = [](QFontDialog& dlg) {
        QFont f = dlg.currentFont();
        f.setPointSize(17);
        dlg.setCurrentFont(f);
        return true;
    };
    oiForm->OIDlgButtonClick(oiForm->OI, 0);
    EXPECT_EQ(label->Font()->Size(), 17);
    EXPECT_EQ(surface()->UndoCount(), steps + 1);
    designer->UndoBtnClick();
    EXPECT_EQ(label->Font()->Size(), size);
}

// The columns editor makes its columns as steps of the designer, which lists
// components new to the form: each column is listed once, and the list stays
// on the column whose rows are shown.
TEST_F(JoinedInspector, AColumnAddedInTheColumnsEditorIsListedOnce) {
    auto entriesOf = [](TComponent* c) {
        int n = 0;
        for (int i = 0; i < oiForm->ComboBox1->count(); ++i) n += oiForm->EntryComponent(i) == c;
        return n;
    };
    ShowGridEditor(grid, 0);
    GrColumns->ColumnsList->setCurrentRow(0);
    GrColumns->ColumnsListClick();
    ASSERT_EQ(current(), column);
    ColTypeForm->RunModal = [](TColTypeForm&) { return int(QDialog::Accepted); };
    GrColumns->SpeedButton1Click();
    ASSERT_EQ(grid->ColumnCount(), 2);
    TdxDBTreeListColumn* added = grid->Columns(1);
    EXPECT_EQ(entriesOf(added), 1);
    EXPECT_EQ(oiForm->EntryComponent(oiForm->ComboBox1->count() - 1), added);
    EXPECT_EQ(current(), column);
    EXPECT_EQ(designer->FSelColumn.get(), column);
    EXPECT_GE(simpleRow(QStringLiteral("Ширина столбца")), 0);

    // Undone, the column leaves the list; done again by a new add, it is listed once.
    designer->UndoBtnClick();
    EXPECT_EQ(grid->ColumnCount(), 1);
    GrColumns->SpeedButton1Click();
    EXPECT_EQ(entriesOf(grid->Columns(1)), 1);
}

TEST_F(JoinedInspector, TheInspectorGoesWithTheDesigner) {
    QPointer<QWidget> window = oiForm;
    delete designer;
    designer = nullptr;
    EXPECT_EQ(oiForm, nullptr);
    EXPECT_TRUE(window.isNull());
}
