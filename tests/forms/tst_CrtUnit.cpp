// The creation wizard on a journal of the server: its pages and button
// captions per kind, the offered fields, choosing and ordering them with
// their summaries, and the journal it keeps for the whole use.
#include <QButtonGroup>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QHeaderView>

#include "forms/MagCtrls_grid.h"
#include "forms/RepUnit.h"
#include "platform/db/DataSet.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/forms/FormsPageFixture.h"

namespace {
// The item texts in list order; the tests compare them with expected lists.
QStringList texts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Sends only the key press with Ctrl held, with no release; the list's key handling reacts to the
// press.
void pressCtrl(QListWidget* list, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(list, &press);
}
}  // namespace

class CrtWizard : public FormsPageSuite {
protected:
    // The wizard takes the journal selected at this moment; later selections in the tree do not
    // change it.
    void open(TdxTreeListNode* node) {
        select(node);
        w->AddFormBtnClick();
    }
    QWidget* page() const { return wizard->Pages->currentWidget(); }
    // A failed ASSERT here only leaves this helper; the calling test goes on and fails later on
    // its own checks.
    void choose(QListWidget* list, const QString& name) {
        const auto found = list->findItems(name, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << name.toStdString();
        list->setCurrentItem(found.first());
    }
    // One string per summary row at the given column; column 0 holds the field name and follows
    // the chosen list.
    QStringList summaryColumn(int index) const {
        QStringList out;
        for (int i = 0; i < wizard->TL_SummaryItems2->Count(); ++i)
            out << wizard->TL_SummaryItems2->Items(i)->Strings(index);
        return out;
    }
};

TEST_F(CrtWizard, PagesAndButtonCaptionsFollowTheChosenKind) {
    ScopedMessageBoxes boxes;
    // The wizard is moved away first, so the centring check below proves that opening places it,
    // whatever position it was left at.
    wizard->move(0, 0);  // wherever it was left, it opens in the middle of the screen
    open(sub);
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_EQ(wizard->windowTitle(), "Создание форм/отчетов");
    // The given size, wider only where the summary columns need it at the font.
    EXPECT_EQ(wizard->height(), 303);
    EXPECT_GE(wizard->width(), 456);
    const QPoint screenMiddle = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((wizard->geometry().center() - screenMiddle).manhattanLength(), 8);
    // Opening the wizard records the node it was opened for.
    EXPECT_EQ(CurrentJournalNode, sub);
    EXPECT_EQ(page(), wizard->FirstPanel);
    EXPECT_EQ(wizard->Kind(), 0);
    EXPECT_EQ(wizard->cnlButton->text(), "Отменить");

    struct Step {
        int kind;
        QString next, finish, description;
    };
    // Kind 0's second page ends the wizard, while kind 1's leads on to the grid options; both
    // share the same next caption on page 1.
    const Step steps[] = {
        {0, "Далее  >>", "Готово", "Одна запись - форма редактирования (детализации)"},
        {1, "Далее  >>", "Далее>>", "Таблица - форма просмотра записей списком"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.kind);
        wizard->RadioGroup1Items->button(s.kind)->click();
        EXPECT_EQ(wizard->Label3->text(), s.description);
        EXPECT_EQ(wizard->nxtButton->text(), s.next);
        wizard->nxtButton->click();
        EXPECT_EQ(page(), wizard->SecondPanel);
        EXPECT_EQ(wizard->endButton->text(), s.finish);
        EXPECT_EQ(wizard->prButton->text(), "<<  Назад");
        wizard->prButton->click();
        EXPECT_EQ(page(), wizard->FirstPanel);
    }

    // A list form goes on to the grid options and, with summaries, to them.
    wizard->nxtButton->click();
    // The loop left kind 1 selected and page 1 showing, so the unnumbered click above reaches page
    // 2 and this one reaches the grid options.
    wizard->endButton->click();
    EXPECT_EQ(page(), wizard->Panel7);
    QList<bool> checks;
    for (QCheckBox* c : {wizard->CheckBox1, wizard->CheckBox2, wizard->CheckBox3, wizard->CheckBox5, wizard->CheckBox4})
        checks << c->isChecked();
    // By default every option is on except CheckBox4 (summaries), so Button10 finishes at first.
    EXPECT_EQ(checks, (QList<bool>{true, true, true, true, false}));
    EXPECT_EQ(wizard->Button10->text(), "Готово");
    // Turning summaries on changes Button10's caption and sends it to the summary page; Button1
    // comes back from there, and Button9 returns to page 2.
    wizard->CheckBox4->click();
    EXPECT_EQ(wizard->Button10->text(), "Далее>>");
    wizard->Button10->click();
    EXPECT_EQ(page(), wizard->Panel11);
    EXPECT_EQ(wizard->Button2->text(), "Готово");
    wizard->Button1->click();
    EXPECT_EQ(page(), wizard->Panel7);
    wizard->CheckBox4->click();
    EXPECT_EQ(wizard->Button10->text(), "Готово");
    wizard->Button9->click();
    EXPECT_EQ(page(), wizard->SecondPanel);

    // Back to "Одна запись" after "Таблица": page 2 finishes.
    wizard->prButton->click();
    wizard->RadioGroup1Items->button(0)->click();
    wizard->nxtButton->click();
    EXPECT_EQ(wizard->endButton->text(), "Готово");

    // A report finishes on page 1 in the report designer.
    wizard->prButton->click();
    wizard->RadioGroup1Items->button(2)->click();
    EXPECT_EQ(wizard->nxtButton->text(), "Готово");
    EXPECT_EQ(wizard->Label3->text(), "Отчет - шаблон печатного документа");
    EXPECT_TRUE(wizard->Image2->isHidden());
    QString designer;
    // Handles the next modal dialog, the report designer, by closing it so the click below
    // returns.
    WhenModal([&](QDialog* d) {
        designer = d->windowTitle();
        d->close();
    });
    wizard->nxtButton->click();
    EXPECT_TRUE(designer.startsWith("Дизайнер отчетов")) << designer.toStdString();
    // After the designer closes, the wizard is back on its first page rather than left somewhere
    // else.
    EXPECT_EQ(page(), wizard->FirstPanel);

    // Coming back to the wizard starts over with empty lists.
    wizard->RadioGroup1Items->button(1)->click();
    wizard->nxtButton->click();
    wizard->Button5->click();
    // Called directly to stand for a new activation; it must reset the page and empty the offered,
    // chosen and summary lists.
    wizard->FormActivate();
    EXPECT_EQ(page(), wizard->FirstPanel);
    EXPECT_EQ(wizard->FieldsList1->count() + wizard->FieldsList2->count() + wizard->TL_SummaryItems2->Count(), 0);

    wizard->cnlButton->click();
    EXPECT_FALSE(wizard->isVisible());
}

TEST_F(CrtWizard, OffersTheJournalsFieldsWithLookupsInPlaceOfBoundColumns) {
    ScopedMessageBoxes boxes;
    open(sub);
    // Two entries into page 2 show that the offered lists are rebuilt each time, not appended to.
    for (int run = 0; run < 2; ++run) {
        wizard->nxtButton->click();
        const QStringList offered = texts(wizard->FieldsList1);
        EXPECT_EQ(offered.value(1), "FULLDESCRIPTION");
        EXPECT_TRUE(offered.contains("S_STATE"));
        // Bound STATE appears only as its lookup S_STATE; the key columns and E_OBJECT are not
        // offered, though plain object is.
        for (const char* left : {"state", "recid", "RECID", "fullpath", "E_OBJECT"})
            EXPECT_FALSE(offered.contains(left)) << left;
        for (const char* kept : {"object", "amount", "note", "datecreate", "DESCRIPTION"})
            EXPECT_TRUE(offered.contains(kept)) << kept;
        // Numbers and dates once each, whatever the number of runs.
        EXPECT_EQ(wizard->colFieldName2->Items,
                  (QStringList{"datecreate", "date1", "date2", "num", "amount"}));
        // Filling the lists must not leave the query open.
        EXPECT_FALSE(dm->GRQuery->Active());
        wizard->prButton->click();
    }
}

TEST_F(CrtWizard, ChosenFieldsCarryTheirSummaryRowsWhenAddedRemovedAndMoved) {
    ScopedMessageBoxes boxes;
    open(sub);
    wizard->RadioGroup1Items->button(1)->click();
    wizard->nxtButton->click();
    // Nothing selected: nothing added or removed.
    wizard->FieldsList1->setCurrentRow(-1);
    wizard->Button6->click();
    wizard->Button8->click();
    EXPECT_EQ(wizard->FieldsList2->count(), 0);

    // amount is added twice; each copy gets its own summary row, in the same order as the chosen
    // list.
    for (const char* name : {"object", "amount", "num", "amount"}) {
        choose(wizard->FieldsList1, name);
        wizard->Button6->click();
    }
    EXPECT_EQ(texts(wizard->FieldsList2), (QStringList{"object", "amount", "num", "amount"}));
    EXPECT_EQ(summaryColumn(0), texts(wizard->FieldsList2));
    // Column 1 is the summary field, 2 its format and 3 its type, all set on the first amount row.
    wizard->TL_SummaryItems2->Items(1)->SetValues(1, QString("amount"));
    wizard->TL_SummaryItems2->Items(1)->SetValues(2, QString("(Сумма=0.00)"));
    wizard->TL_SummaryItems2->Items(1)->SetValues(3, 1);

    // Ctrl+Down and Ctrl+Up move a field with its summary; the ends stay put.
    wizard->FieldsList2->setCurrentRow(1);
    // Row 1 moves down: {object, amount, num, amount} becomes {object, num, amount, amount}; the
    // summary field moves to index 2, and so does the current row.
    pressCtrl(wizard->FieldsList2, Qt::Key_Down);
    EXPECT_EQ(texts(wizard->FieldsList2), (QStringList{"object", "num", "amount", "amount"}));
    EXPECT_EQ(summaryColumn(0), texts(wizard->FieldsList2));
    EXPECT_EQ(summaryColumn(1), (QStringList{"", "", "amount", ""}));
    EXPECT_EQ(wizard->FieldsList2->currentRow(), 2);
    wizard->FieldsList2->setCurrentRow(0);
    // Row 0 cannot move up, so Ctrl+Up leaves it; Ctrl+Down then swaps object and num.
    pressCtrl(wizard->FieldsList2, Qt::Key_Up);
    pressCtrl(wizard->FieldsList2, Qt::Key_Down);
    EXPECT_EQ(texts(wizard->FieldsList2), (QStringList{"num", "object", "amount", "amount"}));
    EXPECT_EQ(summaryColumn(1), (QStringList{"", "", "amount", ""}));
    // Choices() lists summary rows in chosen order; the type set as 1 comes back as "1", and an
    // unset type as an empty string.
    const TFormChoices c = wizard->Choices();
    EXPECT_EQ(c.SummaryRows.at(2).FieldName, "amount");
    EXPECT_EQ(c.SummaryRows.at(2).Format, "(Сумма=0.00)");
    EXPECT_EQ(c.SummaryRows.at(2).SummaryType, "1");
    EXPECT_EQ(c.SummaryRows.at(0).SummaryType, "");

    // Removing takes the summary row at the same place.
    wizard->FieldsList2->setCurrentRow(1);
    // Removing object at row 1 leaves {num, amount, amount}; the summary set on amount moves with
    // it to index 1.
    wizard->Button8->click();
    EXPECT_EQ(summaryColumn(0), (QStringList{"num", "amount", "amount"}));
    EXPECT_EQ(summaryColumn(1), (QStringList{"", "amount", ""}));
    // Button7 clears every chosen field and every summary row together.
    wizard->Button7->click();
    EXPECT_EQ(wizard->FieldsList2->count() + wizard->TL_SummaryItems2->Count(), 0);

    // The offered list is reordered too, without summaries.
    wizard->FieldsList1->setCurrentRow(0);
    const QString first = wizard->FieldsList1->item(0)->text();
    pressCtrl(wizard->FieldsList1, Qt::Key_Down);
    EXPECT_EQ(wizard->FieldsList1->item(1)->text(), first);
    EXPECT_EQ(wizard->TL_SummaryItems2->Count(), 0);
}

// The summary grid fits the page, with or without its vertical scroll bar:
// editing its last column scrolls nothing sideways.
TEST_F(CrtWizard, EditingTheLastSummaryColumnKeepsTheGridInPlace) {
    ScopedMessageBoxes boxes;
    open(sub);
    // Lets the pending activation run now, so it cannot reset the pages after the steps below.
    QApplication::processEvents();  // its activation, which starts it anew
    wizard->RadioGroup1Items->button(1)->click();
    wizard->nxtButton->click();
    wizard->endButton->click();
    wizard->CheckBox4->click();
    wizard->Button10->click();
    ASSERT_EQ(page(), wizard->Panel11);
    TdxTreeList* tree = wizard->TL_SummaryItems2;
    // One row and forty rows check the layout without and with a vertical scroll bar.
    for (int rows : {1, 40}) {
        SCOPED_TRACE(rows);
        // Clears the previous round's rows before adding this round's.
        wizard->Button7->click();
        for (int i = 0; i < rows; ++i) {
            // The first offered field stays offered after being added, so the same field is added
            // again for each row.
            wizard->FieldsList1->setCurrentRow(0);
            wizard->Button6->click();
        }
        for (int i = 0; i < 4; ++i) QApplication::processEvents();  // the rows laid out, the scroll bars placed
        ASSERT_EQ(tree->Count(), rows);
        // The header fits inside the viewport, so there is nothing to scroll sideways.
        EXPECT_LE(tree->header()->length(), tree->viewport()->width());
        EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0);
        const QModelIndex last = tree->model()->index(0, wizard->colSummaryType2->Index());
        // Clicking the cell and then opening its editor reproduces how a user starts an edit in
        // the last column.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(last).center());
        tree->edit(last);
        QApplication::processEvents();
        EXPECT_TRUE(tree->indexWidget(last));
        EXPECT_EQ(tree->horizontalScrollBar()->value(), 0);
    }
}

TEST_F(CrtWizard, KeepsTheJournalItWasOpenedForWhateverIsSelectedLater) {
    ScopedMessageBoxes boxes;
    dm->InsertMags("Другой", "K`", "Другой`", 0);
    TdxTreeListNode* other = AddJournalNode(*w->MagTree, nullptr, "K`", "JT", "Другой", kOpenToAll);
    // Clearing K`'s column table means any column offered below must come from J`.
    other->DataAs<TInfo>()->ExtTable.clear();
    open(sub);
    // The main window's current path follows the new selection, while the wizard keeps sub.
    select(other);
    EXPECT_EQ(CurMagPath, "K`");
    wizard->nxtButton->click();
    EXPECT_TRUE(texts(wizard->FieldsList1).contains("amount"));  // the column table of J`

    // Gone from the tree: the wizard closes with a message instead of using it.
    wizard->prButton->click();
    // The pointer is cleared because the node no longer exists.
    sub->Delete();
    sub = nullptr;
    // Before using its journal, the wizard finds that it is gone, shows the message and hides,
    // leaving the main window's path as it was.
    wizard->nxtButton->click();
    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(boxes->lastText(), "Журнал, для которого открыт мастер, удален");
    EXPECT_EQ(CurMagPath, "K`");
}

TEST_F(CrtWizard, ReportIsMadeForTheJournalSelectedInTheMainWindowAtTheClick) {
    ScopedMessageBoxes boxes;
    // One core record on J` makes the report's own dataset hold exactly one record.
    db().exec("INSERT INTO coretable (recid, fullpath) VALUES (1, 'J`')");
    open(sub);
    select(root);  // the report goes to the journal whose forms list is shown
    wizard->RadioGroup1Items->button(2)->click();
    QString path;
    int records = -1;
    // The dialog is the report designer; the path and record count are read while it is open.
    WhenModal([&](QDialog* d) {
        path = CurMagPath;
        // The report reads the journal through records of its own.
        records = frDataSets().Find(kJournalRecords)->RecordCount();
        d->close();
    });
    wizard->nxtButton->click();
    // The report follows the click-time selection (root), unlike forms, which keep the journal the
    // wizard was opened for.
    EXPECT_EQ(path, "J`");
    EXPECT_EQ(records, 1);
    EXPECT_FALSE(wizard->isVisible());
}

TEST_F(CrtWizard, ListFormWithASummaryIsGeneratedForTheDesignerStoredAndListed) {
    ScopedMessageBoxes boxes;
    TdxTreeListNode* designedFor = nullptr;
    bool modified = false;
    // What the designer does when the user saves and closes it.
    FormDesignerHook = [&](std::unique_ptr<TUForm> form, TdxTreeListNode* node, int kind, bool changed) {
        designedFor = node;
        modified = changed;
        EXPECT_EQ(kind, 2);
        TDBStream(WriteComponent(form.get())).SaveToDB(NodeFullPath(node), " ", kind);
        w->FillFormsList(w->SelectedMag());
    };
    open(sub);
    wizard->RadioGroup1Items->button(1)->click();
    wizard->nxtButton->click();
    for (const char* name : {"object", "amount"}) {
        choose(wizard->FieldsList1, name);
        wizard->Button6->click();
    }
    // Row 1 is amount's summary row, since it was chosen second.
    TdxTreeListNode* summary = wizard->TL_SummaryItems2->Items(1);
    // Columns are addressed by their Index() here, not by fixed numbers.
    summary->SetValues(wizard->colFieldName2->Index(), QString("amount"));
    summary->SetValues(wizard->colSummaryFormat2->Index(), QString("(Сумма=0.00)"));
    summary->SetValues(wizard->colSummaryType2->Index(), 1);
    wizard->endButton->click();
    // The group panel is on by default, so this click turns it off.
    wizard->CheckBox2->click();  // no group panel
    wizard->CheckBox4->click();  // summaries
    // Button10 leads to the summary page, and Button2 finishes from there.
    wizard->Button10->click();
    wizard->Button2->click();

    EXPECT_FALSE(wizard->isVisible());
    EXPECT_EQ(page(), wizard->FirstPanel);
    EXPECT_EQ(designedFor, sub);
    EXPECT_TRUE(modified);
    EXPECT_FALSE(dm->GRQuery->Active());
    EXPECT_FALSE(dm->Query->Active());
    // The stored form appears as one row, followed by an empty row.
    EXPECT_EQ(formsRows(), (QStringList{"Смена - Форма просмотра списком ", ""}));
    EXPECT_TRUE(boxes->shown.isEmpty());

    TDBStream stored;
    // Reads back what the hook stored for J`S` with kind 2.
    stored.LoadFromDB("J`S`", " ", 2);
    std::unique_ptr<TComponent> read = ReadComponent(stored.Bytes());
    auto* grid = dynamic_cast<TUGrid*>(read->FindComponent("UGrid"));
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(grid->ShowGroupPanel);
    EXPECT_TRUE(grid->ShowSummaryFooter);
    QStringList columns;
    for (TdxDBTreeListColumn* c : grid->ColumnList()) columns << c->Name();
    // The offered object field becomes a column on E_OBJECT; each column is named Cl followed by
    // its field.
    EXPECT_EQ(columns, (QStringList{"ClE_OBJECT", "Clamount"}));
    TdxDBTreeListColumn* amount = grid->ColumnList().value(1);
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->Caption(), "Сумма");
    EXPECT_EQ(amount->SummaryFooterField(), "amount");
    EXPECT_EQ(amount->SummaryFooterFormat(), "(Сумма=0.00)");
    // Summary type 1, set in the grid, becomes a sum footer.
    EXPECT_EQ(amount->SummaryFooterType(), cstSum);
    EXPECT_EQ(grid->ColumnList().value(0)->SummaryFooterField(), "");
}

TEST_F(CrtWizard, EditFormIsBuiltWithTheCaptionsAndNumberingOfItsOwnJournal) {
    ScopedMessageBoxes boxes;
    // A numbering row for num in J` makes num a numbered field, shown below as read-only text.
    db().exec("INSERT INTO nextnums VALUES ('J`', 'num', 7)");
    dm->InsertMags("Другой", "K`", "Другой`", 0);
    TdxTreeListNode* other = AddJournalNode(*w->MagTree, nullptr, "K`", "JT", "Другой", kOpenToAll);
    std::unique_ptr<TUForm> designed;
    // Keeps the generated form instead of storing it, so its controls can be inspected.
    FormDesignerHook = [&](std::unique_ptr<TUForm> form, TdxTreeListNode*, int, bool) { designed = std::move(form); };
    open(sub);
    // Kind 0 stays selected, so page 2's end button builds the edit form.
    wizard->nxtButton->click();
    for (const char* name : {"num", "amount"}) {
        choose(wizard->FieldsList1, name);
        wizard->Button6->click();
    }
    // Selecting K` changes the main window's journal while the wizard still holds sub.
    select(other);  // another journal, without settings, selected meanwhile
    wizard->endButton->click();
    ASSERT_NE(designed, nullptr);
    EXPECT_EQ(CurFormType, 1);
    // UsEdit1 belongs to num, the first chosen field; numbering makes it a TDBText.
    EXPECT_NE(dynamic_cast<TDBText*>(designed->FindComponent("UsEdit1")), nullptr);  // numbered: read-only
    auto* caption = dynamic_cast<TLabel*>(designed->FindComponent("ULabel2"));
    ASSERT_NE(caption, nullptr);
    // The caption comes from J`'s conforms row for amount, inserted in SetUp, not from K`, which
    // has no settings.
    EXPECT_EQ(caption->Caption(), "Сумма");
    // Building the form may switch to the wizard's journal, but the main window's selection is
    // restored afterwards.
    EXPECT_EQ(CurMagPath, "K`");  // the main window's journal is given back
    EXPECT_EQ(CurMagNode, other);
}
