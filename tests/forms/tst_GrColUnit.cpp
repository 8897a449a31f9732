// The grid columns editor: its lists, the commands of its three pages, and
// the columns it creates from a journal's fields.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "forms/ColumnType.h"
#include "forms/GrColUnit.h"
#include "forms/DesignUnit.h"
#include "forms/MagCtrls_grid.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/classes/Filer.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/designer/RTDesigner.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGrid_view.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "tests/forms/InspectedFormFixture.h"
#include "tests/support/JournalFixture.h"

namespace {
QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

QStringList columnNames(const TdxDBGrid* grid) {
    QStringList out;
    for (TdxDBTreeListColumn* c : grid->ColumnList()) out << c->Name();
    return out;
}

void click(QListWidget* list, int row) {
    list->setCurrentRow(row);
    emit list->itemClicked(list->item(row));
}
}  // namespace

class ColumnsEditor : public InspectedForm {
protected:
    void SetUp() override {
        InspectedForm::SetUp();
        grid = add<TUGrid>("UGrid");
        grid->AddBand()->Caption = "Главная";
        grid->AddBand();
        for (const char* field : {"NUM", "NOTE", "STATE"}) {
            TdxDBTreeListColumn* c = grid->CreateColumn(TdxDBTreeListColumn::StaticClass());
            c->SetFieldName(field);
            c->SetCaption(QString::fromLatin1(field).toLower());
        }
        grid->AddSummaryGroup();
        oi->LoadForm(form());
        ShowGridEditor(grid, 1);
    }
    TUGrid* grid = nullptr;
};

TEST_F(ColumnsEditor, OpensWithTheGridsListsOnThePage) {
    EXPECT_TRUE(GrColumns->isVisible());
    EXPECT_EQ(GrColumns->windowTitle(), "Столбцы/секции/итоги");
    EXPECT_EQ(GrColumns->PageControl1->currentIndex(), 1);
    EXPECT_EQ(texts(GrColumns->ColumnsList), (QStringList{"0  num", "1  note", "2  state"}));
    EXPECT_EQ(texts(GrColumns->BandsList), (QStringList{"Главная", "TdxTreeListBand1"}));
    EXPECT_EQ(texts(GrColumns->SummaryList), QStringList{"UGridSummaryGroup1"});
    TOIValueLists* lists = oi->OI->FValueLists;
    EXPECT_EQ(lists->GetPickColumn(vlColumns)->Items, (QStringList{"UGridColumn1", "UGridColumn2", "UGridColumn3"}));
    EXPECT_EQ(lists->GetPickColumn(vlSummaryGroups)->Items, QStringList{"UGridSummaryGroup1"});
    for (QPushButton* b : {GrColumns->SpeedButton2, GrColumns->SpeedButton8, GrColumns->Button2, GrColumns->Button4})
        EXPECT_FALSE(b->isEnabled());

    // Choosing entries inspects their objects, one at a time.
    click(GrColumns->ColumnsList, 1);
    EXPECT_EQ(designer->Inspected(), grid->Columns(1));
    EXPECT_TRUE(GrColumns->SpeedButton2->isEnabled());
    EXPECT_EQ(row("Поле БД"), "NOTE");
    EXPECT_EQ(oi->EntryComponent(oi->ComboBox1->currentIndex()), grid->Columns(1));
    click(GrColumns->BandsList, 0);
    EXPECT_EQ(designer->Inspected(), grid->Band(0));
    EXPECT_EQ(rows(), QStringList{"Заголовок секции=Главная"});
    edit("Заголовок секции", "Общая");
    EXPECT_EQ(grid->Band(0)->Caption, "Общая");

    // Closing shows the selected control's rows again.
    designer->SetInspected(grid);
    click(GrColumns->ColumnsList, 0);
    GrColumns->close();
    EXPECT_FALSE(GrColumns->isVisible());
    EXPECT_EQ(designer->Inspected(), grid);
    EXPECT_EQ(rowNames().value(0), "Выравнивание");
}

TEST_F(ColumnsEditor, AddsMovesAndDeletesColumns) {
    QList<int> answers = {QDialog::Rejected, QDialog::Accepted};
    ColTypeForm->RunModal = [&answers](TColTypeForm& f) {
        EXPECT_EQ(f.dxPickEdit1->currentText(), "Простой текст");
        f.dxPickEdit1->setCurrentIndex(1);
        return answers.takeFirst();
    };
    GrColumns->SpeedButton1Click();  // cancelled
    EXPECT_EQ(grid->ColumnCount(), 3);
    GrColumns->SpeedButton1Click();
    ASSERT_EQ(grid->ColumnCount(), 4);
    EXPECT_EQ(grid->Columns(3)->ClassName(), "TdxDateColumnEx");
    EXPECT_EQ(grid->Columns(3)->Owner(), form());
    EXPECT_EQ(texts(GrColumns->ColumnsList).last(), "Столбец 3");
    EXPECT_EQ(oi->ComboBox1->itemText(oi->ComboBox1->count() - 1), "UGridColumn4:  TdxDateColumnEx");
    EXPECT_EQ(oi->OI->FValueLists->GetPickColumn(vlColumns)->Items.last(), "UGridColumn4");
    EXPECT_TRUE(designer->FModified);

    // The first does not move up, the last not down; a move keeps the entry chosen.
    GrColumns->ColumnsList->setCurrentRow(0);
    GrColumns->SpeedButton5Click();
    GrColumns->ColumnsList->setCurrentRow(3);
    GrColumns->SpeedButton4Click();
    EXPECT_EQ(columnNames(grid), (QStringList{"UGridColumn1", "UGridColumn2", "UGridColumn3", "UGridColumn4"}));
    GrColumns->ColumnsList->setCurrentRow(1);
    GrColumns->SpeedButton4Click();
    EXPECT_EQ(columnNames(grid), (QStringList{"UGridColumn1", "UGridColumn3", "UGridColumn2", "UGridColumn4"}));
    EXPECT_EQ(texts(GrColumns->ColumnsList), (QStringList{"0  num", "2  state", "1  note", "Столбец 3"}));
    EXPECT_EQ(GrColumns->ColumnsList->currentRow(), 2);

    click(GrColumns->ColumnsList, 2);
    GrColumns->SpeedButton2Click();
    EXPECT_EQ(columnNames(grid), (QStringList{"UGridColumn1", "UGridColumn3", "UGridColumn4"}));
    EXPECT_EQ(oi->ComboBox1->findText("UGridColumn2:  TdxDBTreeListColumn"), -1);
    EXPECT_FALSE(designer->FSelColumn);

    GrColumns->SpeedButton6Click();
    EXPECT_EQ(grid->ColumnCount(), 0);
    EXPECT_EQ(GrColumns->ColumnsList->count(), 0);
}

// A keyboard move in any of the four lists chooses the entry it lands on, as
// a click does: the inspector shows it and "Удалить" deletes it, never the
// entry chosen before. After a delete no entry looks chosen and the extended
// inspector shows the grid, not the item that moved into the deleted place.
TEST_F(ColumnsEditor, AKeyboardMoveChoosesWhatDeleteThenTakes) {
    TPersistent* const gridObject = grid;
    auto extended = [this] { return oi->DreamOI->Object(); };

    click(GrColumns->ColumnsList, 0);
    QTest::keyClick(GrColumns->ColumnsList, Qt::Key_Down);
    EXPECT_EQ(designer->Inspected(), grid->Columns(1));
    EXPECT_EQ(extended(), grid->Columns(1));
    EXPECT_EQ(row("Поле БД"), "NOTE");
    GrColumns->SpeedButton2->click();
    EXPECT_EQ(columnNames(grid), (QStringList{"UGridColumn1", "UGridColumn3"}));
    EXPECT_EQ(GrColumns->ColumnsList->currentRow(), -1);
    EXPECT_FALSE(GrColumns->SpeedButton2->isEnabled());

    click(GrColumns->BandsList, 0);
    QTest::keyClick(GrColumns->BandsList, Qt::Key_Down);
    EXPECT_EQ(designer->Inspected(), grid->Band(1));
    EXPECT_EQ(rows(), QStringList{"Заголовок секции="});
    GrColumns->SpeedButton8->click();
    ASSERT_EQ(grid->Bands.Count(), 1);
    EXPECT_EQ(grid->Band(0)->Caption, "Главная");
    EXPECT_EQ(extended(), gridObject);
    EXPECT_EQ(GrColumns->BandsList->currentRow(), -1);
    // Deleting the first band leaves the extended inspector on the grid too,
    // not on the band that became first.
    GrColumns->SpeedButton7Click();
    click(GrColumns->BandsList, 0);
    GrColumns->SpeedButton8->click();
    EXPECT_EQ(extended(), gridObject);

    // Two groups, the first with two items, the second with one.
    GrColumns->Button1Click();
    click(GrColumns->SummaryList, 0);
    GrColumns->Button3Click();
    GrColumns->Button3Click();
    QTest::keyClick(GrColumns->SummaryList, Qt::Key_Down);
    EXPECT_EQ(designer->Inspected(), grid->SummaryGroup(1));
    EXPECT_EQ(GrColumns->ItemsList->count(), 0) << "the items of the group moved to";
    GrColumns->Button3Click();
    EXPECT_EQ(grid->SummaryGroup(1)->SummaryItems.Count(), 1);
    QTest::keyClick(GrColumns->SummaryList, Qt::Key_Up);
    EXPECT_EQ(texts(GrColumns->ItemsList), (QStringList{"SummuryItem0", "SummuryItem1"}));

    TCollection& items = grid->SummaryGroup(0)->SummaryItems;
    TCollectionItem* first = items.Items(0);
    click(GrColumns->ItemsList, 0);
    QTest::keyClick(GrColumns->ItemsList, Qt::Key_Down);
    EXPECT_EQ(designer->Inspected(), items.Items(1));
    GrColumns->Button4->click();
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items.Items(0), first);
    EXPECT_EQ(extended(), gridObject);

    // The highlight left by the group's deletion is no choice: no item is
    // added to a group whose items are not listed.
    QTest::keyClick(GrColumns->SummaryList, Qt::Key_Down);
    GrColumns->Button2->click();
    ASSERT_EQ(grid->SummaryGroups.Count(), 1);
    EXPECT_EQ(grid->SummaryGroup(0)->SummaryItems.Count(), 1);
    EXPECT_EQ(extended(), gridObject);
    EXPECT_EQ(GrColumns->SummaryList->currentRow(), -1);
    GrColumns->Button3Click();
    EXPECT_EQ(grid->SummaryGroup(0)->SummaryItems.Count(), 1);
    EXPECT_EQ(GrColumns->ItemsList->count(), 0);
}

// Each command of the editor is one undo step of the designer; undoing it
// puts the grid's columns, bands and groups back and lists them again.
TEST_F(ColumnsEditor, EveryCommandIsOneUndoStepOfTheDesigner) {
    TRTDesigner* surface = designer->RTDesigner1.get();
    const QStringList columns = columnNames(grid);
    const QByteArray start = WriteComponent(form());
    const int steps = surface->UndoCount();
    ColTypeForm->RunModal = [](TColTypeForm&) { return int(QDialog::Accepted); };

    GrColumns->SpeedButton1Click();                                 // add
    GrColumns->ColumnsList->setCurrentRow(0);
    GrColumns->SpeedButton4Click();                                 // move down
    click(GrColumns->ColumnsList, 0);
    GrColumns->SpeedButton2Click();                                 // delete
    GrColumns->SpeedButton7Click();                                 // band
    GrColumns->Button1Click();                                      // summary group
    click(GrColumns->SummaryList, 1);
    GrColumns->Button3Click();                                      // summary item
    GrColumns->SpeedButton6Click();                                 // remove all
    EXPECT_EQ(surface->UndoCount(), steps + 7);
    EXPECT_EQ(grid->ColumnCount(), 0);

    designer->UndoBtnClick();                                       // the columns come back
    EXPECT_EQ(grid->ColumnCount(), 3);
    EXPECT_EQ(GrColumns->ColumnsList->count(), 3);
    while (surface->UndoCount() > steps) designer->UndoBtnClick();
    EXPECT_EQ(columnNames(grid), columns);
    EXPECT_EQ(texts(GrColumns->ColumnsList), (QStringList{"0  num", "1  note", "2  state"}));
    EXPECT_EQ(texts(GrColumns->BandsList), (QStringList{"Главная", "TdxTreeListBand1"}));
    EXPECT_EQ(texts(GrColumns->SummaryList), QStringList{"UGridSummaryGroup1"});
    EXPECT_EQ(WriteComponent(form()), start);
}

TEST_F(ColumnsEditor, BandsAndSummaryGroupsAreStoredWithTheForm) {
    GrColumns->SpeedButton7Click();
    EXPECT_EQ(texts(GrColumns->BandsList).last(), "TdxTreeListBand2");
    // The last band does not move down.
    GrColumns->BandsList->setCurrentRow(2);
    GrColumns->SpeedButton9Click();
    GrColumns->BandsList->setCurrentRow(0);
    GrColumns->SpeedButton9Click();
    EXPECT_EQ(grid->Band(1)->Caption, "Главная");

    GrColumns->Button1Click();
    EXPECT_EQ(texts(GrColumns->SummaryList), (QStringList{"UGridSummaryGroup1", "UGridSummaryGroup2"}));
    EXPECT_EQ(oi->OI->FValueLists->GetPickColumn(vlSummaryGroups)->Items.last(), "UGridSummaryGroup2");
    GrColumns->Button3Click();  // no group chosen: nothing
    click(GrColumns->SummaryList, 1);
    GrColumns->Button3Click();
    GrColumns->Button3Click();
    EXPECT_EQ(texts(GrColumns->ItemsList), (QStringList{"SummuryItem0", "SummuryItem1"}));
    click(GrColumns->ItemsList, 1);
    edit("Столбец", "UGridColumn1");
    edit("Тип итогов", "Среднее");

    QTemporaryDir dir;
    SaveFormFile(form(), dir.filePath("f.frm"));
    std::unique_ptr<TUForm> back = LoadFormFile(dir.filePath("f.frm"));
    auto* g = dynamic_cast<TUGrid*>(back->FindComponent("UGrid"));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->Bands.Count(), 3);
    EXPECT_EQ(g->Band(1)->Caption, "Главная");
    ASSERT_EQ(g->SummaryGroups.Count(), 2);
    EXPECT_EQ(g->SummaryGroup(1)->Name, "UGridSummaryGroup2");
    ASSERT_EQ(g->SummaryGroup(1)->SummaryItems.Count(), 2);
    auto* item = static_cast<TdxDBGridSummaryItem*>(g->SummaryGroup(1)->SummaryItems.Items(1));
    EXPECT_EQ(item->ColumnName, "UGridColumn1");
    EXPECT_EQ(item->SummaryType, cstAvg);

    // Deleting a group takes its items and their entries.
    GrColumns->Button2Click();
    EXPECT_EQ(grid->SummaryGroups.Count(), 1);
    EXPECT_EQ(GrColumns->ItemsList->count(), 0);
    EXPECT_FALSE(designer->Inspected() == nullptr && designer->FSelSummaryItem);
}

// The grid's own switches are plain values that the inspector and this
// editor write: the designed grid is laid out anew at once.
TEST_F(ColumnsEditor, TheDesignedGridShowsItsChangesAtOnce) {
    grid->Columns(1)->SetRowIndex(1);  // under the first column once the header has two rows
    form()->Show();
    QApplication::processEvents();
    auto* v = static_cast<TdxDBGridView*>(grid->Widget());
    const int oneRow = v->header->height();
    select(grid);
    edit("Кол-во строк заголовка", "2");
    QApplication::processEvents();
    EXPECT_EQ(v->lines(), 2);
    EXPECT_GT(v->header->height(), oneRow);

    edit("Показывать секции", "Да");
    QApplication::processEvents();
    ASSERT_TRUE(v->bands->isVisible());
    ASSERT_FALSE(v->bands->cells().isEmpty());
    click(GrColumns->BandsList, 0);
    edit("Заголовок секции", "Общая");
    EXPECT_EQ(v->bands->cells().first().text, "Общая");
    for (int i = 0; i < 2; ++i) {
        click(GrColumns->BandsList, 0);
        GrColumns->SpeedButton8Click();
    }
    QApplication::processEvents();
    EXPECT_FALSE(v->bands->isVisible());
}

// Deleting the last band and then adding a column gives the grid its band
// again, shown over the column; one undo takes both back out.
TEST_F(ColumnsEditor, AColumnAddedToAGridWithoutBandsBringsItsBandBack) {
    grid->ShowBands = true;
    form()->Show();
    QApplication::processEvents();
    auto* v = static_cast<TdxDBGridView*>(grid->Widget());
    for (int i = 0; i < 2; ++i) {
        click(GrColumns->BandsList, 0);
        GrColumns->SpeedButton8Click();
    }
    ASSERT_EQ(grid->Bands.Count(), 0);
    const int steps = designer->RTDesigner1->UndoCount();
    ColTypeForm->RunModal = [](TColTypeForm&) { return int(QDialog::Accepted); };
    GrColumns->SpeedButton1Click();
    ASSERT_EQ(grid->Bands.Count(), 1);
    EXPECT_EQ(texts(GrColumns->BandsList), QStringList{"TdxTreeListBand0"});
    EXPECT_EQ(grid->ColumnBand(grid->Columns(3)), 0);
    EXPECT_EQ(designer->RTDesigner1->UndoCount(), steps + 1);
    QApplication::processEvents();
    EXPECT_TRUE(v->header->isVisible());
    ASSERT_TRUE(v->bands->isVisible());
    ASSERT_EQ(v->bands->cells().size(), 1);
    EXPECT_EQ(v->bands->cells().first().rect.width(), v->header->length());

    designer->UndoBtnClick();
    EXPECT_EQ(grid->Bands.Count(), 0);
    EXPECT_EQ(grid->ColumnCount(), 3);
    EXPECT_EQ(GrColumns->BandsList->count(), 0);
}

// --- automatic creation from the journal's fields -----------------------------------------------

class AutoColumns : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        StartWithJournal(false);
        db().exec("ALTER TABLE jt ADD srok TIMESTAMP");
        db().exec("INSERT INTO conforms VALUES ('J`', 'OBJECT', 'Объект', 'Equipment', NULL), "
                  "('J`', 'srok', 'Срок', NULL, NULL)");
        dm->ConformsTable->Refresh();
        LoadRefList();
        node = AddJournalNode(tree, nullptr, "J`", "JT");
        CurMagNode = node;
        CurMagPath = "J`";
        CurMagTable = "JT";
        fixture.Open();
        grid = fixture.add<TUGrid>("UGrid");
        grid->CreateColumn(TdxDBTreeListColumn::StaticClass())->SetFieldName("OLD");
        fixture.designer->FJournal = node;
        ShowGridEditor(grid, 0);
    }
    void TearDown() override {
        fixture.Close();
        CurMagNode = nullptr;
        CurMagPath.clear();
        CurMagTable.clear();
        JournalSuite::TearDown();
    }
    DesignedWithInspector fixture;
    TdxTreeList tree;
    TdxTreeListNode* node = nullptr;
    TUGrid* grid = nullptr;
};

TEST_F(AutoColumns, CreatesColumnsFromTheJournalsFields) {
    GrColumns->SpeedButton3Click();
    EXPECT_FALSE(DM->GRQuery->Active());
    const QStringList names = columnNames(grid);
    EXPECT_EQ(names.value(0), "ClFULLDESCRIPTION");
    for (const char* gone : {"ClOLD", "Clrecid", "Clfullpath", "Clobject", "ClE_OBJECT_"})
        EXPECT_FALSE(names.contains(gone)) << gone;
    EXPECT_EQ(names.count("ClE_OBJECT"), 1);
    EXPECT_EQ(grid->Bands.Count(), 1) << "the columns' band 0";
    auto* date = dynamic_cast<TdxDateColumnEx*>(fixture.form()->FindComponent("ClsrokDate"));
    auto* time = dynamic_cast<TdxTimeColumnEx*>(fixture.form()->FindComponent("ClsrokTime"));
    auto* eq = dynamic_cast<TdxEQColumn*>(fixture.form()->FindComponent("ClE_OBJECT"));
    ASSERT_TRUE(date && time && eq);
    EXPECT_EQ(time->Index(), date->Index() + 1);
    EXPECT_EQ(date->Caption(), "Срок(дата)");
    EXPECT_EQ(time->Caption(), "Срок(время)");
    EXPECT_EQ(eq->Caption(), "Объект");
    for (TdxDBTreeListColumn* c : {static_cast<TdxDBTreeListColumn*>(date), static_cast<TdxDBTreeListColumn*>(eq)}) {
        EXPECT_EQ(c->Width(), 70);
        EXPECT_EQ(c->BandIndex(), 0);
        EXPECT_TRUE(c->DisableEditor);
        EXPECT_EQ(c->Owner(), fixture.form());
    }
    // Every column is listed in the editor and in the inspector.
    const QStringList entries = texts(GrColumns->ColumnsList);
    ASSERT_EQ(entries.size(), grid->ColumnCount());
    for (TdxDBTreeListColumn* c : grid->ColumnList()) {
        EXPECT_EQ(entries.at(c->Index()), QString::number(c->Index()) + "  " + c->Caption());
        EXPECT_GE(fixture.oi->ComboBox1->findText(c->Name() + ":  " + c->ClassName()), 0) << c->Name().toStdString();
    }
}

TEST_F(AutoColumns, WithoutAJournalTheColumnsStay) {
    fixture.designer->FJournal = nullptr;
    CurMagNode = nullptr;
    GrColumns->SpeedButton3->click();
    EXPECT_EQ(fixture.boxes->shown.size(), 1);
    EXPECT_EQ(grid->ColumnCount(), 1);
    EXPECT_EQ(grid->Columns(0)->FieldName(), "OLD");
}

// A name clash half-way through is rolled back by the designer: the old
// columns are back in the grid, and the lists show them, not an empty grid.
TEST_F(AutoColumns, AFailedCreationLeavesListsAndGridInStep) {
    fixture.add<TLabel>("ClE_OBJECT");
    const int steps = fixture.designer->RTDesigner1->UndoCount();
    GrColumns->SpeedButton3->click();
    EXPECT_EQ(fixture.boxes->shown.size(), 1);
    EXPECT_EQ(fixture.designer->RTDesigner1->UndoCount(), steps);
    ASSERT_EQ(grid->ColumnCount(), 1);
    EXPECT_EQ(grid->Columns(0)->FieldName(), "OLD");
    EXPECT_EQ(texts(GrColumns->ColumnsList), QStringList{"0  "});
    EXPECT_EQ(GrColumns->ColumnOf(0), grid->Columns(0));
    EXPECT_GE(fixture.oi->ComboBox1->findText(grid->Columns(0)->Name() + ":  TdxDBTreeListColumn"), 0);
    // The entry works: choosing it and deleting it takes the column.
    click(GrColumns->ColumnsList, 0);
    GrColumns->SpeedButton2->click();
    EXPECT_EQ(grid->ColumnCount(), 0);
}

// The records a tested form shows stay open while the designer binds a data
// field or creates the columns.
TEST_F(AutoColumns, ChangingADataFieldLeavesTheJournalRecordsOpen) {
    auto* edit = fixture.add<TdxDBEdit>("UsEdit1");
    DM->OpenUserQuery(node, QString(), false, QString());
    ASSERT_TRUE(DM->GRQuery->Active());
    const int records = DM->GRQuery->RecordCount();
    fixture.select(edit);
    fixture.edit("Поле БД", "srok");
    EXPECT_EQ(edit->DataField(), "srok");
    GrColumns->SpeedButton3->click();
    EXPECT_TRUE(DM->GRQuery->Active());
    EXPECT_EQ(DM->GRQuery->RecordCount(), records);
}
