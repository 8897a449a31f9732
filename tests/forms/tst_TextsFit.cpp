// Every text of the creation wizard, the inspector windows and the
// designer's dialogs fits the room it is given at the default font: window
// titles, captions, headers, tabs, the row names of both inspectors (also
// of rows the user opens) and the words the simple inspector's pick lists
// and the wizard's summary columns offer.
#include <QApplication>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>
#include <memory>

#include "forms/ColorUnit.h"
#include "forms/ColumnType.h"
#include "forms/CrtUnit.h"
#include "forms/GrColUnit.h"
#include "forms/ItemsUnit.h"
#include "forms/MagCtrls_grid.h"
#include "forms/PicDialogUnit.h"
#include "forms/RepName.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/TreeList.h"
#include "platform/ui/StdCtrls.h"
#include "tests/forms/InspectedFormFixture.h"
#include "tests/support/TextFit.h"

namespace {
void showAndSettle(QWidget* w) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::processEvents();
}

}  // namespace

TEST(TextsFit, CreationWizardEveryPageAndSummaryColumn) {
    TCrtForm wizard;
    showAndSettle(&wizard);
    // Page 1 with each kind's description and button captions.
    for (int kind = 0; kind < 3; ++kind) {
        wizard.Pages->setCurrentWidget(wizard.FirstPanel);
        wizard.RadioGroup1Items->button(kind)->click();
        QApplication::processEvents();
        EXPECT_EQ(UnfittedTexts(&wizard), QStringList()) << "page 1, kind " << kind;
    }
    // A chosen field gives the summary grid its row.
    wizard.FieldsList1->addItem(QStringLiteral("FULLDESCRIPTION"));
    wizard.FieldsList1->setCurrentRow(0);
    wizard.Button6Click();
    ASSERT_EQ(wizard.TL_SummaryItems2->Count(), 1);
    wizard.TL_SummaryItems2->Items(0)->SetValues(wizard.colSummaryType2->Index(), 4);  // "Количество"
    for (QWidget* page : {wizard.SecondPanel, wizard.Panel7, wizard.Panel11}) {
        wizard.Pages->setCurrentWidget(page);
        QApplication::processEvents();
        EXPECT_EQ(UnfittedTexts(&wizard), QStringList()) << page->objectName().toStdString();
    }
    // Page 4's grid: the chosen field, every format and summary kind it offers.
    const TdxTreeList* grid = wizard.TL_SummaryItems2;
    EXPECT_EQ(UnfittedCells(grid, wizard.colColumnName2->Index()), QStringList());
    EXPECT_EQ(UnfittedPickWords(grid, wizard.colSummaryFormat2->Index(), wizard.colSummaryFormat2->Items),
              QStringList());
    EXPECT_EQ(UnfittedPickWords(grid, wizard.colSummaryType2->Index(), wizard.colSummaryType2->Items),
              QStringList());
    // Every journal has the date of its records to summarise.
    EXPECT_EQ(UnfittedPickWords(grid, wizard.colFieldName2->Index(), {QStringLiteral("DATECREATE")}), QStringList());
}

// The designer's small dialogs and the report name dialog.
TEST(TextsFit, DesignerDialogsAndReportName) {
    const std::function<std::unique_ptr<QWidget>()> makers[] = {
        [] { return std::make_unique<TColorDlg>(); },
        [] { return std::make_unique<TItemsForm>(); },
        [] { return std::make_unique<TPicDialog>(); },
        [] { return std::make_unique<TRepName>(); },
    };
    for (const auto& make : makers) {
        std::unique_ptr<QWidget> dialog = make();
        SCOPED_TRACE(dialog->windowTitle().toStdString());
        showAndSettle(dialog.get());
        EXPECT_EQ(UnfittedTexts(dialog.get()), QStringList());
    }
}

class TextsFitInspector : public InspectedForm {};

TEST_F(TextsFitInspector, SimpleTabRowNamesAndTheWordsOfEveryList) {
    auto* label = add<TLabel>("Label1");
    auto* edit = add<TdxDBEdit>("Edit1");
    auto* panel = add<TPanel>("Panel1");
    auto* bevel = add<TBevel>("Bevel1");
    auto* image = add<TImage>("Image1");
    auto* grid = add<TUGrid>("UGrid");
    grid->AddBand();
    TdxDBTreeListColumn* column = grid->CreateColumn(TdxDBTreeListColumn::StaticClass());
    showAndSettle(oi);
    oi->PageControl1->setCurrentWidget(oi->TabSheet1);
    TMagOI* rows = oi->OI;
    // Every fixed word of the value lists, as picked in a value cell.
    QStringList words;
    for (int list = 0; list < rows->FValueLists->Count(); ++list) words << rows->FValueLists->GetPickColumn(list)->Items;
    ASSERT_TRUE(words.contains(QStringLiteral("Прямоугольник")));
    // The rows of each kind of object, as the designer shows them (the grid's
    // are the longest names: "Строк в области просмотра").
    const std::function<void()> selections[] = {
        [&] { ShowFormProperties(form()); },
        [&] { select(label); }, [&] { select(edit); }, [&] { select(panel); }, [&] { select(bevel); },
        [&] { select(image); }, [&] { select(grid); }, [&] { ShowColumnProperties(column); },
    };
    for (size_t i = 0; i < std::size(selections); ++i) {
        SCOPED_TRACE(i);
        selections[i]();
        QApplication::processEvents();
        ASSERT_GT(rows->topLevelItemCount(), 0);
        EXPECT_EQ(UnfittedTexts(oi), QStringList());
        EXPECT_EQ(UnfittedCells(rows, TMagOI::FNameColumn), QStringList());
        EXPECT_EQ(UnfittedPickWords(rows, TMagOI::FValueColumn, words), QStringList());
    }
}

TEST_F(TextsFitInspector, ExtendedTabGroupsAndPropertyNames) {
    auto* label = add<TLabel>("Label1");
    auto* grid = add<TUGrid>("UGrid");
    grid->AddBand();
    showAndSettle(oi);
    oi->PageControl1->setCurrentWidget(oi->TabSheet2);
    for (TPersistent* object : std::initializer_list<TPersistent*>{form(), label, grid}) {
        oi->DreamOI->SetObject(object);
        QApplication::processEvents();
        EXPECT_EQ(UnfittedTexts(oi), QStringList());
        EXPECT_EQ(UnfittedCells(oi->DreamOI->Tree(), 0), QStringList());
    }
}

// Opening a row shows names that were not there when the rows were made:
// a set's elements ("edgoAutoCopySelectedToClipboard" of a grid's options),
// a font's parts, a band's properties, each one step further in.
TEST_F(TextsFitInspector, ExtendedTabNamesOfOpenedRows) {
    auto* label = add<TLabel>("Label1");
    auto* grid = add<TUGrid>("UGrid");
    grid->AddBand();
    showAndSettle(oi);
    oi->PageControl1->setCurrentWidget(oi->TabSheet2);
    QTreeWidget* tree = oi->DreamOI->Tree();
    for (TPersistent* object : std::initializer_list<TPersistent*>{form(), label, grid}) {
        SCOPED_TRACE(object == grid ? "grid" : object == label ? "label" : "form");
        oi->DreamOI->SetObject(object);
        QApplication::processEvents();
        // Opened as the user opens them, one at a time, outer rows first (the
        // rows opened for the object before are open again at first).
        tree->collapseAll();
        int opened = 0;
        for (bool more = true; more;) {
            more = false;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if ((*it)->childCount() > 0 && !(*it)->isExpanded()) {
                    (*it)->setExpanded(true);
                    ++opened;
                    more = true;
                }
        }
        QApplication::processEvents();
        ASSERT_GT(opened, 0);
        EXPECT_EQ(UnfittedCells(tree, 0), QStringList());
    }
    // The grid's rows are still open: the longest name was among those measured.
    const QTreeWidgetItem* longest =
        oi->DreamOI->FindRow(QStringLiteral("OptionsBehavior.edgoAutoCopySelectedToClipboard"));
    ASSERT_NE(longest, nullptr);
    EXPECT_TRUE(tree->visualItemRect(longest).isValid());
}

TEST_F(TextsFitInspector, ColumnsEditorPagesAndColumnTypeDialog) {
    auto* grid = add<TUGrid>("UGrid");
    grid->AddBand();
    grid->AddSummaryGroup();
    oi->LoadForm(form());
    for (int page = 0; page < 3; ++page) {
        ShowGridEditor(grid, page);
        ASSERT_NE(GrColumns, nullptr);
        showAndSettle(GrColumns);
        EXPECT_EQ(UnfittedTexts(GrColumns), QStringList()) << "page " << page;
    }
    ASSERT_NE(ColTypeForm, nullptr);
    showAndSettle(ColTypeForm);
    EXPECT_EQ(UnfittedTexts(ColTypeForm), QStringList());
    ColTypeForm->hide();
}
