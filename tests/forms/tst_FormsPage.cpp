// The forms page of the main window on a journal of the server: the
// available-fields grid filled by selecting a journal, the list of stored
// forms and reports, and the delete, rename and test commands.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "forms/MagCtrls.h"
#include "forms/MagCtrls_grid.h"
#include "journal/ConformDlg.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/DBCtrls.h"
#include "tests/forms/FormsPageFixture.h"

namespace {
QStringList column0(TStringGrid* g) {
    QStringList names;
    for (int r = 1; r < g->RowCount(); ++r) names << g->Cells(0, r);
    return names;
}

QList<bool> enabled(TfrmJournalMain* w) {
    return {w->StringGrid2->isEnabled(), w->EditFormBtn->isEnabled(), w->AddFormBtn->isEnabled(),
            w->LookFormBtn->isEnabled(), w->DelFormBtn->isEnabled(), w->btnRenameForm->isEnabled()};
}
}  // namespace

using FormsPage = FormsPageSuite;

TEST_F(FormsPage, SelectingAJournalFillsItsFieldsAndTheFieldPropertiesOpenOnOne) {
    ScopedMessageBoxes boxes;
    select(sub);
    EXPECT_EQ(column0(w->StringGrid3), (QStringList{"datecreate", "date1", "date2", "object", "comment", "num",
                                                    "state", "amount", "note", ""}));
    const int amount = column0(w->StringGrid3).indexOf("amount") + 1;
    EXPECT_EQ(w->StringGrid3->Cells(3, amount), "Сумма");
    EXPECT_EQ(w->StringGrid3->Cells(4, column0(w->StringGrid3).indexOf("state") + 1), "R1 (Состояния)");

    // Nothing stored: one empty disabled row, only adding is offered.
    EXPECT_EQ(formsRows(), QStringList{""});
    EXPECT_EQ(enabled(w.get()), (QList<bool>{false, false, true, false, false, false}));

    w->StringGrid3->SetRow(amount);
    QString shownField;
    WhenModal([&](QDialog* d) {
        auto* dlg = dynamic_cast<TConformDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        shownField = dlg->FieldName->text();
        dlg->reject();
    });
    w->btnFieldPropsClick();
    EXPECT_EQ(shownField, "amount");
}

TEST_F(FormsPage, ListShowsEditFormListFormThenReportsWithTheirKindAndNameAsRowData) {
    ScopedMessageBoxes boxes;
    TUForm form;
    storeForm(form, "J`", 1);  // the root's own: not listed for the sub-journal
    storeReport("J`S`", "Б");
    storeForm(form, "J`S`", 2);
    storeReport("J`S`", "А \"в кавычках\" редактирования");
    storeForm(form, "J`S`", 1);
    select(sub);
    EXPECT_EQ(formsRows(), (QStringList{"Смена - Форма редактирования ", "Смена - Форма просмотра списком ",
                                        "Смена - Отчет \"Б\"",
                                        "Смена - Отчет \"А \"в кавычках\" редактирования\"", ""}));
    QStringList entries;
    for (int r = 0; r < 4; ++r) {
        const auto* e = w->FormsListEntry(r);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Node, sub);
        EXPECT_EQ(w->StringGrid2->Objects(0, r), sub);
        entries << QString::number(e->Kind) + ':' + e->Name;
    }
    EXPECT_EQ(entries, (QStringList{"1: ", "2: ", "3:Б", "3:А \"в кавычках\" редактирования"}));
    EXPECT_EQ(w->FormsListEntry(4), nullptr);
    EXPECT_EQ(enabled(w.get()), (QList<bool>{true, true, true, true, true, true}));

    // The tricky name addresses its own report, not an edit form.
    w->StringGrid2->SetRow(3);
    w->DelFormBtnClick();
    EXPECT_EQ(db().column("select rtype || ':' || trim(formname) from userforms where fullpath = 'J`S`' "
                          "order by rtype, formname"),
              (QStringList{"1:", "2:", "3:Б"}));
    EXPECT_EQ(CurFormType, 3);
    EXPECT_EQ(repName->ReportName, "А \"в кавычках\" редактирования");
}

TEST_F(FormsPage, DeleteAfterConfirmationRemovesOnlyThatItemWithAllItsChunks) {
    ScopedMessageBoxes boxes;
    TUForm form;
    storeForm(form, "J`", 2);
    storeForm(form, "J`S`", 1);
    storeForm(form, "J`S`", 2);
    storeReport("J`S`", "A", QByteArray(30000, 'x'));  // two chunks
    storeReport("J`S`", "B");
    const QString all = "select fullpath || rtype || trim(formname) || seqid from userforms order by 1";
    const QStringList before = db().column(all);
    select(sub);

    w->StringGrid2->SetRow(formsRow("Смена - Отчет \"A\""));
    boxes->answers = {mrCancel};
    w->DelFormBtnClick();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Удалить форму ? ");
    EXPECT_EQ(boxes->shown[0].caption, "Удаление");
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes->shown[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(db().column(all), before);

    w->DelFormBtnClick();
    QStringList expected = before;
    expected.removeAll("J`S`3A1");
    expected.removeAll("J`S`3A2");
    EXPECT_EQ(db().column(all), expected);
    EXPECT_EQ(formsRows(), (QStringList{"Смена - Форма редактирования ", "Смена - Форма просмотра списком ",
                                        "Смена - Отчет \"B\"", ""}));

    // The entry in the last row: the remembered row is gone after the refill.
    w->StringGrid2->SetRow(2);
    w->DelFormBtnClick();
    EXPECT_EQ(formsRows().size(), 3);

    // The list form: its own kind only, the root's list form stays.
    w->StringGrid2->SetRow(1);
    w->DelFormBtnClick();
    EXPECT_EQ(db().column("select fullpath || rtype from userforms order by 1"), (QStringList{"J`2", "J`S`1"}));
}

TEST_F(FormsPage, RenamingAReportToANameInUseIsRefusedAndOtherwiseRenamesEveryChunk) {
    ScopedMessageBoxes boxes;
    TUForm form;
    storeForm(form, "J`S`", 1);
    storeReport("J`S`", "A", QByteArray(30000, 'x'));
    storeReport("J`S`", "B");
    select(sub);
    const QString names = "select trim(formname) || seqid from userforms where rtype = 3 order by 1";
    auto rename = [&](const QString& row, const QString& typed) {
        w->StringGrid2->SetRow(formsRow(row));
        WhenModal([typed](QDialog* d) {
            auto* dlg = dynamic_cast<TRepName*>(d);
            ASSERT_NE(dlg, nullptr);
            dlg->Edit1->setText(typed);
            dlg->BitBtn1->click();
        });
        w->btnRenameFormClick();
    };

    // The name dialog asks to replace; confirming still finds the name taken.
    rename("Смена - Отчет \"A\"", "B");
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->shown[0].text, "Отчет с таким именем уже существует. Заменить?");
    EXPECT_EQ(boxes->shown[0].caption, "Предупреждение");
    EXPECT_EQ(boxes->shown[1].text, "Такое имя уже существует");
    EXPECT_EQ(boxes->shown[1].caption, "Ошибка");
    EXPECT_EQ(boxes->shown[1].icon, MsgIcon::Error);
    EXPECT_EQ(db().column(names), (QStringList{"A1", "A2", "B1"}));

    boxes->clear();
    rename("Смена - Отчет \"A\"", "C ");
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(db().column(names), (QStringList{"B1", "C1", "C2"}));
    EXPECT_EQ(formsRows(), (QStringList{"Смена - Форма редактирования ", "Смена - Отчет \"B\"",
                                        "Смена - Отчет \"C\"", ""}));

    // Keeping the name: the dialog warns, and nothing changes.
    rename("Смена - Отчет \"C\"", "C");
    EXPECT_EQ(boxes->lastText(), "Отчет с таким именем уже существует. Заменить?");
    EXPECT_EQ(db().column(names), (QStringList{"B1", "C1", "C2"}));

    // An edit form is not renamed, and no dialog opens.
    CurFormType = 3;
    w->StringGrid2->SetRow(0);
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "a dialog opened";
            d->reject();
        }
    });
    guard.start(10);
    w->btnRenameFormClick();
    EXPECT_EQ(CurFormType, 3);
}

class FormsPageTest : public FormsPageSuite {
protected:
    void SetUp() override {
        FormsPageSuite::SetUp();
        db().exec("INSERT INTO coretable (recid, fullpath, object) VALUES (1, 'J`S`', 'насос'), "
                  "(2, 'J`S`', 'клапан'), (3, 'K`', 'чужая')");
        db().exec("INSERT INTO history (idx, recid, kind) VALUES (1, 1, 0), (2, 1, 1), (3, 2, 0)");
        TUForm edit;
        edit.SetCaption("Правка");
        auto* e = new TDBEdit(&edit);
        e->SetName("ObjectEdit");
        e->SetParent(&edit);
        e->SetDataField("object");
        storeForm(edit, "J`S`", 1);
        TUForm list;
        list.SetCaption("Список");
        auto* grid = new TUGrid(&list);
        grid->SetName("UGrid");
        grid->SetParent(&list);
        storeForm(list, "J`S`", 2);
        select(sub);
    }
    static QDialog* windowTitled(const QString& title) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == title) return qobject_cast<QDialog*>(top);
        return nullptr;
    }
};

TEST_F(FormsPageTest, EditFormRunsModallyOnTheRecordsInEditAndIsCancelledWithoutOk) {
    ScopedMessageBoxes boxes;
    w->StringGrid2->SetRow(0);
    QString title;
    int state = -1, history = -1, historyAfterTyping = -1;
    WhenModal([&](QDialog* d) {
        title = d->windowTitle();
        state = dm->GRQuery->State();
        history = dm->HistoryQ->RecordCount();
        dm->HistoryQ->Last();
        // Typing keeps the history where it is; only another record reloads it.
        dm->GRQuery->FieldByName("object")->SetAsString("задвижка");
        historyAfterTyping = dm->HistoryQ->RecNo();
        d->reject();
    });
    w->LookFormBtnClick();
    EXPECT_EQ(title, "Правка");
    EXPECT_EQ(state, dsEdit);
    EXPECT_EQ(history, 2);
    EXPECT_EQ(historyAfterTyping, 2);
    EXPECT_EQ(dm->GRQuery->State(), dsBrowse);
    EXPECT_EQ(dm->GRQuery->RecordCount(), 2);  // the journal's subtree only
    EXPECT_EQ(dm->GRQuery->FieldByName("object")->AsString(), "насос");
    EXPECT_EQ(db().scalar("select trim(object) from coretable where recid = 1"), "насос");
    EXPECT_EQ(w->FLastRecID, 1);

    dm->GRQuery->Next();
    EXPECT_EQ(w->FLastRecID, 2);
    EXPECT_EQ(dm->HistoryQ->RecordCount(), 1);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// The edit form under test with its own save button: "abc" typed into the
// numeric "Сумма" and "Запись" clicked keep the form, the text and what is
// stored; corrected, the click stores the value and closes the form.
TEST_F(FormsPageTest, ARefusedValueKeepsTheTestedEditFormUntilItIsCorrected) {
    TUForm edit;
    edit.SetCaption("Правка");
    auto* amount = new TDBEdit(&edit);
    amount->SetName("AmountEdit");
    amount->SetParent(&edit);
    amount->SetDataField("amount");
    (new TOKButton(&edit))->SetParent(&edit);
    storeForm(edit, "J`S`", 1);
    select(sub);
    ScopedMessageBoxes boxes;
    w->StringGrid2->SetRow(0);
    bool openAfterRefusal = false, closedBySave = false;
    QString kept, storedMeanwhile = "unread";
    WhenModal([&](QDialog* d) {
        auto* e = d->findChild<QLineEdit*>();
        QPushButton* save = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == "Запись") save = b;
        ASSERT_TRUE(e && save);
        e->setFocus();
        QTest::keyClicks(e, "abc");
        QTest::mouseClick(save, Qt::LeftButton);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        openAfterRefusal = d->isVisible();
        kept = e->text();
        storedMeanwhile = db().scalar("select count(*) from jt where amount is not null");
        e->selectAll();
        QTest::keyClicks(e, "12");
        QTest::mouseClick(save, Qt::LeftButton);
        closedBySave = !d->isVisible();
    });
    w->LookFormBtnClick();
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(kept, "abc");
    EXPECT_EQ(storedMeanwhile, "0");
    ASSERT_EQ(boxes->shown.size(), 1) << boxes->lastText().toStdString();
    EXPECT_EQ(boxes->shown[0].text, "В поле \"Сумма\" нужно ввести целое число, а не \"abc\"");
    EXPECT_TRUE(closedBySave);
    EXPECT_EQ(db().scalar("select amount from jt where recid = 1"), "12");
}

// A history comment holding a character that code page 1251 lacks: when
// the list form under test moves to that record the user reads in Russian
// whose history it is and what to do, never the server's words.
TEST_F(FormsPageTest, AHistoryCommentOutsideTheCodePageIsNamedWhenTheTestedFormMovesToItsRecord) {
    // The list form with a grid column, so its records can be clicked.
    std::unique_ptr<TComponent> list = ReadComponentText(
        "object UForm: TUForm\n"
        "  object UGrid: TUGrid\n    object ColObject: TdxDBTreeListColumn\n      FieldName = 'OBJECT'\n    end\n  end\n"
        "end\n");
    auto* form = dynamic_cast<TUForm*>(list.get());
    ASSERT_NE(form, nullptr);
    form->SetCaption("Список");
    storeForm(*form, "J`S`", 2);
    db().exec("UPDATE history SET comment = 'Zāle' WHERE idx = 3");  // record 2's
    ScopedMessageBoxes boxes;
    w->StringGrid2->SetRow(1);
    w->LookFormBtnClick();
    QDialog* shown = windowTitled("Список");
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(w->FLastRecID, 1);
    auto* rows = shown->findChild<QTreeView*>();
    ASSERT_NE(rows, nullptr);
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(1, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(w->FLastRecID, 2);
    expectRecord2HistoryNamed(*boxes);
    // Corrected, the history reads again and the form closes.
    db().exec("UPDATE history SET comment = 'Zale' WHERE idx = 3");
    boxes->clear();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(rows->model()->index(0, 0)).center());
    QApplication::processEvents();
    EXPECT_EQ(w->FLastRecID, 1);
    shown->close();
    QApplication::processEvents();
    EXPECT_EQ(windowTitled("Список"), nullptr);
    EXPECT_TRUE(boxes->shown.isEmpty()) << qPrintable(boxes->lastText());
}

TEST_F(FormsPageTest, ListFormStaysOpenBesideTheMainWindowOnTheRecords) {
    ScopedMessageBoxes boxes;
    w->StringGrid2->SetRow(1);
    w->LookFormBtnClick();
    QDialog* shown = windowTitled("Список");
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->isModal());
    EXPECT_EQ(dm->GRQuery->RecordCount(), 2);
    EXPECT_EQ(dm->HistoryQ->RecordCount(), 2);

    // A second test of the same form reloads the records and keeps following them.
    w->LookFormBtnClick();
    dm->GRQuery->Last();
    EXPECT_EQ(w->FLastRecID, 2);
    EXPECT_EQ(dm->HistoryQ->RecordCount(), 1);
    for (int i = 0; i < 2; ++i)
        if (QDialog* d = windowTitled("Список")) d->close();
    QApplication::processEvents();
    EXPECT_EQ(windowTitled("Список"), nullptr);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(FormsPageTest, CommandsActOnNoJournalOnceTheListedOneIsGone) {
    ScopedMessageBoxes boxes;
    w->StringGrid2->SetRow(0);
    // The journal is deleted from the tree; the list still shows its forms.
    sub->Delete();
    sub = nullptr;
    root->SetSelected(true);
    w->DelFormBtnClick();
    w->LookFormBtnClick();
    EXPECT_EQ(db().scalar("select count(*) from userforms where fullpath = 'J`S`' and rtype = 1"), "1");
    ASSERT_EQ(boxes->shown.size(), 1);  // the delete question only
}

TEST_F(FormsPageTest, UnreadableStoredReportIsAnErrorForDesignAndTest) {
    ScopedMessageBoxes boxes;
    storeReport("J`S`", "R");
    w->FillFormsList(sub);
    w->StringGrid2->SetRow(2);
    w->EditFormBtnClick();
    w->LookFormBtnClick();
    ASSERT_EQ(boxes->shown.size(), 2);
    for (const MessageRequest& m : boxes->shown) {
        EXPECT_EQ(m.caption, "Ошибка");
        EXPECT_EQ(m.text, "Отчет \"R\" в базе данных повреждён: отчет не открыт. Сохранённый отчет не изменён.\n\n"
                          "Invalid stream format");
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A stored form cut short: designing it and testing it say first, in
// Russian, that it is damaged and that the stored one is unchanged, then
// the reader's words; nothing opens and the stored rows stay.
TEST_F(FormsPageTest, TruncatedStoredFormIsSaidDamagedForDesignAndTest) {
    TDBStream stored;
    stored.LoadFromDB("J`S`", " ", 1);
    const QByteArray whole = stored.Bytes();
    TDBStream(whole.left(whole.size() / 2)).SaveToDB("J`S`", " ", 1);
    const QString rows = db().scalar("select string_agg(formblob, '' order by seqid) from userforms "
                                     "where fullpath = 'J`S`' and rtype = 1");
    const QString starts = "Сохранённая форма повреждена: форма не открыта. Форма в базе данных не изменена.\n\n"
                           "Stream read error";
    ScopedMessageBoxes boxes;
    w->StringGrid2->SetRow(0);
    // Design, through the main window's error box.
    QMetaObject::invokeMethod(w->EditFormBtn, &QAbstractButton::click, Qt::QueuedConnection);
    QApplication::processEvents();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_TRUE(boxes->lastText().startsWith(starts)) << qPrintable(boxes->lastText());
    // Test: the stored form's own plain box.
    boxes->clear();
    w->LookFormBtnClick();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::None);
    EXPECT_TRUE(boxes->lastText().startsWith(starts)) << qPrintable(boxes->lastText());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(db().scalar("select string_agg(formblob, '' order by seqid) from userforms "
                          "where fullpath = 'J`S`' and rtype = 1"),
              rows);
}

// A record holding a character that code page 1251 lacks: every road that
// reads the journal's records (testing the edit form, the list form,
// previewing a stored report, the wizard's report) says in Russian which
// journal and record it is and what to do, as the main window's error box,
// and opens nothing.
TEST_F(FormsPageTest, ARecordOutsideTheCodePageIsNamedOnEveryRoadThatReadsTheJournal) {
    db().exec("UPDATE coretable SET comment = 'Zāle' WHERE recid = 2");
    storeReport("J`S`", "Сводка");
    w->FillFormsList(sub);
    const QString said = "Записи журнала \"Журнал / Смена\" не прочитаны: одна из записей содержит знак, которого нет "
                         "в кодовой странице 1251, и программа не может его показать (запись номер 2).\n"
                         "Исправьте эту запись в программе, которой она была внесена, и откройте журнал снова.";
    ScopedMessageBoxes boxes;
    auto clickFromTheLoop = [](QAbstractButton* b) {
        QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
        QApplication::processEvents();
    };
    const struct {
        const char* road;
        std::function<void()> run;
    } roads[] = {
        {"test of the edit form", [&] {
             w->StringGrid2->SetRow(0);
             clickFromTheLoop(w->LookFormBtn);
         }},
        {"test of the list form", [&] {
             w->StringGrid2->SetRow(1);
             clickFromTheLoop(w->LookFormBtn);
         }},
        {"preview of a stored report", [&] {
             w->StringGrid2->SetRow(2);
             clickFromTheLoop(w->LookFormBtn);
         }},
        {"the wizard's report",
         [&] {
             wizard->ShowFor(sub);
             wizard->RadioGroup1Items->button(2)->click();
             clickFromTheLoop(wizard->nxtButton);
         }},
    };
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        boxes->clear();
        r.run();
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
        EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Error);
        EXPECT_EQ(boxes->lastText(), said);
        EXPECT_EQ(windowTitled("Список"), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    wizard->hide();
    EXPECT_EQ(db().scalar("select comment from coretable where recid = 2"), "Zāle");
}
