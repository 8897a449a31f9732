// The report host on a journal of the server: storing a report from the
// designer under the journal (with the name dialog and its replacement
// question), save as to report and dictionary files, the data sets a
// report may use, designing a report with a field and a journal function
// and previewing it, the forms page opening the designer, and a preview
// whose build is cancelled from its progress window.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QTreeWidget>

#include "forms/RepUnit.h"
#include "forms/RepUnit_funcs.h"
#include "platform/db/Field.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/designer/DesignerDialogs.h"
#include "platform/report/designer/DesignerForm.h"
#include "platform/report/designer/PageSurface.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/report/export/Exports.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/Views.h"
#include "platform/report/prepared/Prepared.h"
#include "platform/report/render/Preview.h"
#include "platform/ui/FileDialogs.h"
#include "tests/forms/FormsPageFixture.h"
#include "tests/support/BuildProgressWatch.h"
#include "tests/support/ReportFixture.h"

namespace {

// Walks every prepared page in order and, within a page, every object in order, so the list can be
// compared against the exact order in which the preview built the texts.
QStringList preparedTexts(const TfrPreparedReport& r) {
    QStringList out;
    for (const TfrPreparedPage& p : r.Pages)
        for (const TfrPreparedObject& o : p.Objects) out << o.Text;
    return out;
}

// Fixture over the forms page with two records under the shift's path. It binds the journal
// functions and the data module's queries to the report registry, selects the shift and opens its
// records, so each test starts with the designer able to read them.
class ReportHost : public FormsPageSuite {
protected:
    void SetUp() override {
        FormsPageSuite::SetUp();
        // Two records give two rows in every built report; the tests expect "насос" before
        // "клапан" in that order.
        db().exec("INSERT INTO coretable (recid, fullpath, object, num) VALUES (1, 'J`S`', 'насос', 7), "
                  "(2, 'J`S`', 'клапан', 8)");
        RegisterJournalReportFunctions();
        // Paired with RemoveModule in TearDown, which takes the module out of the registry again.
        RegisterJournalDataSets(dm.get());
        select(sub);
        // Stored reports go under this path; stored() and storeReport read and write the same one.
        CurMagPath = "J`S`";
        dm->OpenUserQuery(sub, QString(), false, QString());
    }
    void TearDown() override {
        // ExecuteHook and ReportExists are statics shared by every test. The save-as test's hook
        // captures its locals by reference, so it must be cleared before those locals are gone.
        TSaveDialog::ExecuteHook = nullptr;
        ReportExists = false;
        frDataSets().RemoveModule(dm.get());
        FormsPageSuite::TearDown();
    }
    // Answers the report name dialog with a name; counts and records what it showed.
    void answerName(const QString& typed) {
        // Registered before the save that opens the dialog. The text shown is recorded first and
        // then replaced, so namesShown keeps what the dialog offered, not what was typed.
        WhenModal([this, typed](QDialog* d) {
            auto* dlg = dynamic_cast<TRepName*>(d);
            // An ASSERT here returns only from the lambda; the dialog then stays open.
            ASSERT_NE(dlg, nullptr);
            namesShown << dlg->Edit1->text();
            dlg->Edit1->setText(typed);
            dlg->BitBtn1->click();
        });
    }
    // Reads the bytes stored under the journal's path and the name, with type 3, which is the
    // rtype the userforms queries below filter on.
    QByteArray stored(const QString& name) {
        TDBStream s;
        s.LoadFromDB("J`S`", name, 3);
        return s.Bytes();
    }
    // The wizard's "Отчет" for the shift: the designer opens on a new report.
    void reportFromWizard() {
        wizard->ShowFor(sub);
        // Picks the wizard's third choice (index 2) and goes on, which opens the designer on a new
        // report.
        wizard->RadioGroup1Items->button(2)->click();
        wizard->nxtButton->click();
    }
    static TfrMemoView* addMemo(TfrDesignerForm& form, TfrBand* band) {
        // InsertObject returns the base type; the static_cast holds only because the memo class is
        // the one passed in.
        return static_cast<TfrMemoView*>(form.InsertObject(TfrMemoView::StaticClass(), band, QRect(8, 4, 200, 20)));
    }
    // Grows across every answerName call in one test and is compared as a whole at the end.
    QStringList namesShown;
};

TEST_F(ReportHost, SavingANewReportAsksForTheNameEachTimeAndReplacesOnlyWhenConfirmed) {
    ScopedMessageBoxes boxes;
    TReps reps;
    // The name a new report carries; the wizard test later expects the same FileName.
    reps.Report->FileName = "FastReport";
    reps.LimitDataSets();
    // No stored report and a single blank as the name make this a new report, so the name dialog
    // is shown with an empty line (namesShown[0] is "").
    ReportExists = false;
    repName->ReportName = " ";
    TfrDesignerForm form(reps.Report, reps.Designer);
    addMemo(form, form.InsertBand(btMasterData));

    answerName("Сводка");
    EXPECT_TRUE(form.SaveReport());
    EXPECT_FALSE(form.Modified);
    // The stored bytes must match the report's own stream exactly, and loading them back must give
    // the same stream again.
    const QByteArray first = reps.Report->SaveToStream();
    EXPECT_EQ(stored("Сводка"), first);
    TfrReport reloaded;
    reloaded.LoadFromStream(stored("Сводка"));
    EXPECT_EQ(reloaded.SaveToStream(), first);
    EXPECT_TRUE(boxes->shown.isEmpty());

    // The second save asks again and the name is taken: refusing stores nothing.
    addMemo(form, reps.Report->Pages()[0]->Bands()[0]);
    // The queued answer refuses the replace question. That yields two boxes: the question, then
    // the "not saved" message. The old bytes stay stored and Modified stays set.
    boxes->answers << mrCancel;
    answerName("Сводка");
    EXPECT_FALSE(form.SaveReport());
    EXPECT_TRUE(form.Modified);
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->shown[0].text, "Отчет с таким именем уже существует. Заменить?");
    EXPECT_EQ(boxes->shown[0].caption, "Предупреждение");
    EXPECT_EQ(boxes->shown[1].text, "Отчет не сохранен: название отчета не выбрано");
    EXPECT_EQ(stored("Сводка"), first);

    // Confirming replaces it.
    boxes->clear();
    answerName("Сводка");
    EXPECT_TRUE(form.SaveReport());
    EXPECT_EQ(boxes->lastText(), "Отчет с таким именем уже существует. Заменить?");
    EXPECT_EQ(stored("Сводка"), reps.Report->SaveToStream());
    EXPECT_NE(stored("Сводка"), first);
    // The first dialog showed the blank as empty; later dialogs offer the name chosen before.
    EXPECT_EQ(namesShown, (QStringList{"", "Сводка", "Сводка"}));
    // Replacing keeps one row of type 3 rather than adding a second.
    EXPECT_EQ(db().scalar("select count(*) from userforms where rtype = 3"), "1");

    // A stored report saves under its name without asking; a failed store says why.
    ReportExists = true;
    repName->ReportName = "Сводка";
    addMemo(form, reps.Report->Pages()[0]->Bands()[0]);
    // Renaming the table makes the store fail. It is renamed back before the retry, which then
    // succeeds under the same name.
    db().exec("ALTER TABLE userforms RENAME TO userforms_away");
    boxes->clear();
    EXPECT_FALSE(form.SaveReport());
    db().exec("ALTER TABLE userforms_away RENAME TO userforms");
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].text.startsWith("Отчет не сохранен: ")) << boxes->shown[0].text.toStdString();
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_TRUE(form.Modified);
    EXPECT_TRUE(form.SaveReport());
    EXPECT_EQ(stored("Сводка"), reps.Report->SaveToStream());
    EXPECT_EQ(namesShown.size(), 3);
}

TEST_F(ReportHost, SaveAsWritesTheReportOrOnlyItsDictionaryAndNothingOnCancel) {
    ScopedMessageBoxes boxes;
    QTemporaryDir dir;
    TReps reps;
    reps.Report->FileName = "Сводка";
    reps.LimitDataSets();
    TfrDesignerForm form(reps.Report, reps.Designer);
    form.InsertBand(btPageHeader);
    struct Choice { QString file; int index; bool ok; };
    Choice next;
    QList<TSaveDialog> seen;
    // Stands in for the file dialog: it keeps a copy of each dialog as it was set up, then fills
    // in the file, filter and result for the case under test.
    TSaveDialog::ExecuteHook = [&](TSaveDialog& d) {
        seen << d;
        d.FileName = next.file;
        d.FilterIndex = next.index;
        return next.ok;
    };
    auto files = [&] { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); };

    // Filter 2 is the dictionary. "dict.txt" is written as "dict.frd", so the extension follows
    // the filter, not the typed name.
    next = {dir.filePath("dict.txt"), 2, true};
    EXPECT_FALSE(form.SaveReportAs());
    EXPECT_EQ(files(), QStringList{"dict.frd"});
    TfrDataDictionary dict;
    dict.LoadFromFile(dir.filePath("dict.frd"));
    // The file holds the dictionary's disabled data sets, as LimitDataSets left them on the
    // report.
    EXPECT_EQ(dict.DisabledDataSets.ToStringList(), reps.Report->Dictionary()->DisabledDataSets.ToStringList());

    // A cancelled dialog writes nothing; the directory still holds only the dictionary.
    next = {dir.filePath("other"), 1, false};
    EXPECT_FALSE(form.SaveReportAs());
    EXPECT_EQ(files(), QStringList{"dict.frd"});

    // Filter 1 is the report file. "report.frd" becomes "report.frf", and its contents match the
    // report's stream.
    next = {dir.filePath("report.frd"), 1, true};
    form.SaveReportAs();
    EXPECT_EQ(files(), (QStringList{"dict.frd", "report.frf"}));
    TfrReport copy;
    copy.LoadFromFile(dir.filePath("report.frf"));
    EXPECT_EQ(copy.SaveToStream(), reps.Report->SaveToStream());

    ASSERT_EQ(seen.size(), 3);
    // The dialog starts with the report's FileName and filter 1. QtFilters splits the
    // pipe-separated pairs into descriptions, dropping the blank before "Словарь".
    EXPECT_EQ(seen[0].Filter, "Файл отчета (*.frf)|*.frf| Словарь (*.frd)|*.frd");
    EXPECT_EQ(seen[0].FileName, "Сводка");
    EXPECT_EQ(seen[0].FilterIndex, 1);
    EXPECT_EQ(seen[0].QtFilters(), (QStringList{"Файл отчета (*.frf)", "Словарь (*.frd)"}));
    // Save as never touches the database and leaves the report unsaved there.
    EXPECT_EQ(db().scalar("select count(*) from userforms"), "0");
    EXPECT_TRUE(form.Modified);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(ReportHost, PreviewOffersTheHostsExportsWithTheSpreadsheetFirstWhileItLives) {
    // Kept so the list can be checked again after the host's filters go away with reps.
    const QList<TfrExportFilter*> defaults = frExportFilters();
    {
        TReps reps;
        // While reps lives, the export list is exactly its five filters in this order, and only
        // the Excel one is marked Default.
        const QList<TfrExportFilter*> host{reps.frTextExport1, reps.frCSVExport1, reps.frHTMLTableExport1,
                                           reps.frOLEExcelExport1, reps.frRtfAdvExport1};
        EXPECT_EQ(frExportFilters(), host);
        QStringList defaultOnes;
        for (TfrExportFilter* f : frExportFilters())
            if (f->Default) defaultOnes << f->ClassName();
        EXPECT_EQ(defaultOnes, QStringList{"TfrOLEExcelExport"});
        EXPECT_FALSE(reps.Report->PrintIfEmpty);
        // Built once per journal record unless a data band walks the records.
        EXPECT_EQ(reps.Report->Dataset.get(), reps.ReportDataSet);
        EXPECT_EQ(reps.Report->ReportType, rtMultiple);
        EXPECT_EQ(reps.frCSVExport1->Delimiter, ";");
    }
    // Destroying reps puts back the list as it was before.
    EXPECT_EQ(frExportFilters(), defaults);
}

TEST_F(ReportHost, DesignerOffersOnlyTheJournalRecordsAndTheirHistory) {
    TReps reps;
    // DM.Query is registered, yet it is not among the enabled sets below.
    EXPECT_TRUE(frDataSets().Names().contains("DM.Query"));
    // GRQuery is disabled beforehand, yet LimitDataSets still enables it, so the disabled list is
    // rebuilt rather than added to.
    reps.Report->Dictionary()->DisabledDataSets.Add("DM.GRQuery");   // replaced, not added to
    reps.LimitDataSets();
    const QStringList journal{"DM.GRQuery", "DM.HistoryQ"};
    EXPECT_EQ(frEnabledDataSets(reps.Report), journal);
    // Every registered name except the two journal sets is disabled, each once.
    EXPECT_EQ(reps.Report->Dictionary()->DisabledDataSets.Count(), frDataSets().Names().size() - 2);

    TfrDesignerForm form(reps.Report, reps.Designer);
    // A master band takes the first enabled set and a detail band the second.
    TfrBand* band = form.InsertBand(btMasterData);
    EXPECT_EQ(band->DataSet, "DM.GRQuery");
    EXPECT_EQ(form.InsertBand(btDetailData)->DataSet, "DM.HistoryQ");
    TfrBandPropsForm props(reps.Report, band);
    QStringList offered;
    for (int i = 0; i < props.DataSet->count(); ++i) offered << props.DataSet->itemText(i);
    // The band's combo offers a blank entry and then only the two enabled sets.
    EXPECT_EQ(offered, (QStringList{"", "DM.GRQuery", "DM.HistoryQ"}));
    TfrDictionaryForm dict(reps.Report);
    ASSERT_EQ(dict.DataSets->topLevelItemCount(), 2);
    EXPECT_EQ(dict.DataSets->topLevelItem(0)->text(0), "DM.GRQuery");
    EXPECT_EQ(dict.DataSets->topLevelItem(1)->text(0), "DM.HistoryQ");
    QStringList fields;
    for (int i = 0; i < dict.DataSets->topLevelItem(0)->childCount(); ++i)
        fields << dict.DataSets->topLevelItem(0)->child(i)->text(0);
    // The field list comes from the set's columns; FULLDESCRIPTION is matched without regard to
    // case.
    EXPECT_TRUE(fields.contains("FULLDESCRIPTION", Qt::CaseInsensitive)) << fields.join(",").toStdString();
    TfrFieldsForm pick(reps.Report);
    EXPECT_EQ(pick.DataSets->count(), 2);
}

TEST_F(ReportHost, TextWithAFieldAndGetLevelFromTheFunctionDialogPreviewsOnTheRecords) {
    ScopedMessageBoxes boxes;
    TReps reps;
    reps.LimitDataSets();
    TfrDesignerForm form(reps.Report, reps.Designer);
    form.show();
    TfrBand* band = form.InsertBand(btMasterData);
    TfrMemoView* memo = addMemo(form, band);

    // Handlers are nested. Each inner WhenModal is registered before the click that opens its
    // dialog, and each dialog closes before the next step of the outer one runs.
    WhenModal([&](QDialog* d) {
        auto* editor = dynamic_cast<TfrMemoEditorForm*>(d);
        ASSERT_NE(editor, nullptr);
        editor->Memo->setPlainText("Объект ");
        // The cursor goes to the end so the field reference is inserted after "Объект ", not
        // before it.
        editor->Memo->moveCursor(QTextCursor::End);
        WhenModal([](QDialog* f) {
            auto* fields = dynamic_cast<TfrFieldsForm*>(f);
            ASSERT_NE(fields, nullptr);
            fields->DataSets->setCurrentText("DM.GRQuery");
            fields->Fields->setCurrentItem(fields->Fields->findItems("object", Qt::MatchFixedString).value(0));
            f->accept();
        });
        editor->FieldButton->click();
        editor->Memo->insertPlainText(", уровень ");
        WhenModal([](QDialog* f) {
            auto* fns = dynamic_cast<TfrFunctionsForm*>(f);
            ASSERT_NE(fns, nullptr);
            // Selecting the function also selects its category. Its two parameters label the first
            // two argument boxes and leave the third disabled.
            ASSERT_TRUE(fns->SelectFunction("GETLEVEL"));
            EXPECT_EQ(fns->Categories->currentItem()->text(), "Для журналов");
            EXPECT_EQ(fns->TemplateLabel->text(), "GETLEVEL(<Текст>,<Число>)");
            EXPECT_EQ(fns->DescriptionLabel->text(),
                      "Возвращает указанный уровень из полного названия оборудования или журнала");
            EXPECT_EQ(fns->ArgLabels[0]->text(), "Текст");
            EXPECT_EQ(fns->ArgLabels[1]->text(), "Число");
            EXPECT_FALSE(fns->Args[2]->isEnabled());
            WhenModal([](QDialog* p) {
                auto* fields = dynamic_cast<TfrFieldsForm*>(p);
                ASSERT_NE(fields, nullptr);
                fields->Fields->setCurrentItem(
                    fields->Fields->findItems("FULLDESCRIPTION", Qt::MatchFixedString).value(0));
                p->accept();
            });
            // The first argument's field button opens a field picker; the chosen field is put into
            // that argument as a bracketed reference.
            fns->ArgFields[0]->click();
            fns->Args[1]->setText("2");
            f->accept();
        });
        editor->FunctionButton->click();
        d->accept();
    });
    form.EditObject(memo);
    // One line results: the field reference, the typed text, and the call with its two arguments
    // wrapped in brackets.
    EXPECT_EQ(memo->Memo.ToStringList(),
              QStringList{"Объект [DM.GRQuery.\"object\"], уровень "
                          "[GETLEVEL([DM.GRQuery.\"FULLDESCRIPTION\"], 2)]"});
    // The memo edit is recorded as an undoable step.
    EXPECT_TRUE(form.CanUndo());

    QStringList texts;
    WhenModal([&](QDialog* d) {
        // The texts are read while the preview is open, since the prepared report is taken at that
        // moment; the preview is then rejected.
        texts = preparedTexts(reps.Report->PreparedReport());
        d->reject();
    });
    form.PreviewReport();
    // One line per record, in record order. GETLEVEL with level 2 gives "Смена" for both records.
    EXPECT_EQ(texts, (QStringList{"Объект насос, уровень Смена", "Объект клапан, уровень Смена"}));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(ReportHost, FormsPageDesignsAStoredReportUnderItsNameAndTheWizardANewOne) {
    ScopedMessageBoxes boxes;
    // A name with blanks (stored before, or by the data-entry program) is
    // addressed as it is stored.
    for (const QString name : {"Сводка", " rep1"}) {
        {
            TReps reps;
            TfrDesignerForm form(reps.Report, reps.Designer);
            form.InsertBand(btReportTitle);
            storeReport("J`S`", name, reps.Report->SaveToStream());
        }
        w->FillFormsList(sub);
        const int row = formsRow("Смена - Отчет \"" + name + "\"");
        ASSERT_GE(row, 0) << formsRows().join('|').toStdString();
        w->StringGrid2->SetRow(row);
        bool seen = false;
        WhenModal([&](QDialog* d) {
            auto* form = dynamic_cast<TfrDesignerForm*>(d);
            ASSERT_NE(form, nullptr);
            seen = true;
            // ReportExists is set while a stored report is open, and the FileName is the name
            // exactly as stored.
            EXPECT_TRUE(ReportExists);
            EXPECT_EQ(form->Report->FileName, name);
            EXPECT_EQ(frEnabledDataSets(form->Report), (QStringList{"DM.GRQuery", "DM.HistoryQ"}));
            ASSERT_EQ(form->Report->Pages().size(), 1);
            EXPECT_EQ(form->Report->Pages()[0]->Bands().size(), 1);
            form->InsertBand(btPageFooter);
            // Adding a page footer raises the stored band count from 1 to 2 below, which proves
            // the save went under the same name.
            EXPECT_TRUE(form->SaveReport());   // no name asked
            form->close();
        });
        w->EditFormBtnClick();
        EXPECT_TRUE(seen);
        // Closing the designer clears ReportExists, so the next report starts as a new one.
        EXPECT_FALSE(ReportExists);
        TfrReport stored;
        stored.LoadFromStream(this->stored(name));
        EXPECT_EQ(stored.Pages()[0]->Bands().size(), 2) << name.toStdString();
    }
    // The brackets make leading blanks visible; the grouping lists each name once.
    EXPECT_EQ(db().column("select '[' || formname || ']' from userforms where rtype = 3 group by formname order by 1"),
              (QStringList{"[ rep1]", "[Сводка]"}));

    bool seen = false;
    WhenModal([&](QDialog* d) {
        auto* form = dynamic_cast<TfrDesignerForm*>(d);
        ASSERT_NE(form, nullptr);
        seen = true;
        EXPECT_FALSE(ReportExists);
        // A wizard report is new: ReportExists is false, and it has the default FileName with the
        // same two data sets enabled.
        EXPECT_EQ(form->Report->FileName, "FastReport");
        EXPECT_EQ(frEnabledDataSets(form->Report), (QStringList{"DM.GRQuery", "DM.HistoryQ"}));
        form->close();
    });
    reportFromWizard();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// A stored report in the designer: "Открыть..." imports a file into it and
// "Новый отчет" starts it again, so the title keeps naming the stored
// report, with "*" while the report on screen is not what is stored.
TEST_F(ReportHost, TheDesignerTitleNamesTheStoredReportWhateverIsOpenedOrStartedNew) {
    ScopedMessageBoxes boxes;
    QTemporaryDir dir;
    {
        TReps reps;
        TfrDesignerForm form(reps.Report, reps.Designer);
        form.InsertBand(btReportTitle);
        storeReport("J`S`", "rep2", reps.Report->SaveToStream());
    }
    const QString file = dir.filePath("file1.frf");
    TfrReport fromFile;
    rpt::band(rpt::page(fromFile), "FromFile", btPageHeader, 0, 40);
    fromFile.SaveToFile(file);
    // The static hook is saved and put back after the designer closes, so later tests use the real
    // file question.
    const auto ask = TfrDesignerForm::AskFileName;
    TfrDesignerForm::AskFileName = [&](QWidget*, const QString&, const QString&, bool) { return file; };
    w->FillFormsList(sub);
    const int row = formsRow("Смена - Отчет \"rep2\"");
    ASSERT_GE(row, 0) << formsRows().join('|').toStdString();
    w->StringGrid2->SetRow(row);

    QStringList titles;
    WhenModal([&](QDialog* d) {
        auto* form = dynamic_cast<TfrDesignerForm*>(d);
        ASSERT_NE(form, nullptr);
        titles << form->windowTitle();
        // Opening imports the file into the stored report. The title keeps "rep2" and gains "*",
        // since what is shown now differs from what is stored.
        form->actOpen->trigger();
        EXPECT_NE(form->Report->FindObject("FromFile"), nullptr);
        titles << form->windowTitle();
        // Saving stores the imported report as rep2 and drops the "*"; starting a new report
        // brings it back.
        form->actSave->trigger();
        titles << form->windowTitle();
        form->actNew->trigger();
        titles << form->windowTitle();
        // Refusing the close question discards the new report, so rep2 keeps what was saved from
        // the file.
        boxes->answers << mrNo;
        form->close();
    });
    w->EditFormBtnClick();
    TfrDesignerForm::AskFileName = ask;
    EXPECT_EQ(titles, (QStringList{"Дизайнер отчетов - rep2", "Дизайнер отчетов - rep2 *", "Дизайнер отчетов - rep2",
                                   "Дизайнер отчетов - rep2 *"}));
    // "Сохранить" stored the file's report as rep2; closing without saving kept it.
    TfrReport kept;
    kept.LoadFromStream(stored("rep2"));
    EXPECT_NE(kept.FindObject("FromFile"), nullptr);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Сохранить изменения в отчете?");
}

TEST_F(ReportHost, ReportNameIsRefusedWhenBlankQuotedOrTooLong) {
    ScopedMessageBoxes boxes;
    CurMagPath = "J`S`";
    const struct { QString typed; QString message; } cases[] = {
        {"", "Не указано название отчета"},
        {"   ", "Не указано название отчета"},
        {"Отчет \"А\"", "Название отчета не может содержать двойную кавычку"},
        {QString(101, u'я'), "Название отчета длиннее 100 знаков"},
    };
    for (const auto& c : cases) {
        boxes->clear();
        // The edit's length limit is lifted so a 101-character name can reach the check, as
        // pasting past it would.
        repName->Edit1->setMaxLength(1000);   // as if pasted past the limit
        repName->Edit1->setText(c.typed);
        repName->BitBtn1Click();
        // Each bad name is refused with exactly one "Ошибка" box.
        ASSERT_EQ(boxes->shown.size(), 1) << c.typed.toStdString();
        EXPECT_EQ(boxes->shown[0].text, c.message);
        EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    }
    // A name with SQL quotes is looked up as a value and kept as typed.
    storeReport("J`S`", "O'Brien; --");
    boxes->clear();
    boxes->answers << mrCancel;
    repName->Edit1->setText("O'Brien; --");
    repName->BitBtn1Click();
    EXPECT_EQ(boxes->lastText(), "Отчет с таким именем уже существует. Заменить?");
    boxes->clear();
    // Exactly 100 characters is accepted with no box and kept unchanged.
    repName->Edit1->setText(QString(100, u'я') );
    repName->BitBtn1Click();
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(repName->ReportName, QString(100, u'я'));
}

// The forms page leaves a single blank as the report name once a form has
// been handled; a new report's name must not keep it.
TEST_F(ReportHost, ANewReportFromTheWizardIsStoredUnderTheTypedNameWithoutBlanksAroundIt) {
    ScopedMessageBoxes boxes;
    TUForm editForm;
    storeForm(editForm, "J`S`", 1);
    w->FillFormsList(sub);
    w->StringGrid2->SetRow(formsRow("Смена - Форма редактирования "));
    // Deleting a form leaves the single blank as the report name; the wizard's report starts from
    // that state.
    w->DelFormBtnClick();
    ASSERT_EQ(repName->ReportName, " ");

    bool designed = false;
    WhenModal([&](QDialog* d) {
        auto* form = dynamic_cast<TfrDesignerForm*>(d);
        ASSERT_NE(form, nullptr);
        designed = true;
        addMemo(*form, form->InsertBand(btMasterData));
        WhenModal([&](QDialog* n) {
            auto* dlg = dynamic_cast<TRepName*>(n);
            ASSERT_NE(dlg, nullptr);
            // The blank is shown as an empty line, so namesShown gets "".
            namesShown << dlg->Edit1->text();
            // Blanks only are no name: refused as an empty one, the dialog stays.
            boxes->clear();
            dlg->Edit1->setText("   ");
            dlg->BitBtn1->click();
            // A refused name keeps the dialog open for another try.
            EXPECT_TRUE(dlg->isVisible());
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->shown[0].text, "Не указано название отчета");
            EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
            // The leading blank is trimmed, so the row is stored as "rep1"; the single box seen is
            // the refusal.
            dlg->Edit1->setText(" rep1");
            dlg->BitBtn1->click();
        });
        EXPECT_TRUE(form->SaveReport());
        form->close();
    });
    reportFromWizard();
    EXPECT_TRUE(designed);
    EXPECT_EQ(namesShown, QStringList{""});
    EXPECT_EQ(db().column("select '[' || formname || ']' from userforms where rtype = 3"), QStringList{"[rep1]"});
    // The forms list then shows the new report, followed by an empty row.
    EXPECT_EQ(formsRows(), (QStringList{"Смена - Отчет \"rep1\"", ""}));
    EXPECT_EQ(boxes->shown.size(), 1);
}

// A stored report opened with "Изменить": its objects are picked and edited
// as drawn ones. Closed without saving, it leaves nothing behind for the
// next new report: the wizard's report asks for its name on an empty line,
// and once saved the designer's title names it.
TEST_F(ReportHost, AfterAStoredReportWasEditedANewReportIsNamedAfreshAndTitledByItsName) {
    ScopedMessageBoxes boxes;
    TfrReport made;
    rpt::memo(rpt::band(rpt::page(made), "ReportTitle1", btReportTitle, 38, 40), "Memo1", "Сводка", 16);
    storeReport("J`S`", "rep1", made.SaveToStream());
    w->FillFormsList(sub);
    w->StringGrid2->SetRow(formsRow("Смена - Отчет \"rep1\""));
    bool edited = false;
    WhenModal([&](QDialog* d) {
        auto* form = dynamic_cast<TfrDesignerForm*>(d);
        ASSERT_NE(form, nullptr);
        TfrComponent* memo = form->Report->FindObject("Memo1");
        ASSERT_NE(memo, nullptr);
        // Press and release go to the page surface at the memo's centre, which selects it and
        // enables delete.
        const QPoint at = form->CurrentSurface()->ObjectRect(memo).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, form->CurrentSurface()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(form->CurrentSurface(), &e);
        }
        EXPECT_TRUE(form->actDelete->isEnabled());
        form->actDelete->trigger();
        edited = form->Report->FindObject("Memo1") == nullptr;
        // Refusing the close question leaves rep1's stored bytes as they were.
        boxes->answers << mrNo;
        form->close();
    });
    w->EditFormBtnClick();
    EXPECT_TRUE(edited);
    EXPECT_EQ(stored("rep1"), made.SaveToStream());

    bool designed = false;
    WhenModal([&](QDialog* d) {
        auto* form = dynamic_cast<TfrDesignerForm*>(d);
        ASSERT_NE(form, nullptr);
        designed = true;
        addMemo(*form, form->InsertBand(btReportTitle));
        // The new report's dialog shows an empty line, not rep1's name. Once saved, the title
        // names rep2.
        answerName("rep2");
        EXPECT_TRUE(form->SaveReport());
        EXPECT_EQ(form->windowTitle(), "Дизайнер отчетов - rep2");
        form->close();
    });
    reportFromWizard();
    EXPECT_TRUE(designed);
    EXPECT_EQ(namesShown, QStringList{""});
    EXPECT_EQ(stored("rep1"), made.SaveToStream());
    // rtrim makes the comparison ignore any trailing blanks in stored names.
    EXPECT_EQ(db().column("select distinct rtrim(formname) from userforms where rtype = 3 order by 1"), (QStringList{"rep1", "rep2"}));
}

TEST_F(ReportHost, NameDialogShowsBlanksAsNoNameAndTakesATypedNameWithoutTheBlanksAroundIt) {
    ScopedMessageBoxes boxes;
    // A name of blanks only is shown as empty; any other name is shown as given, leading blank
    // included.
    const struct { QString given; QString shown; } shownCases[] = {
        {" ", ""}, {"   ", ""}, {"", ""}, {" rep1", " rep1"}, {"Сводка", "Сводка"},
    };
    for (const auto& c : shownCases) {
        repName->ReportName = c.given;
        WhenModal([&](QDialog* d) {
            EXPECT_EQ(static_cast<TRepName*>(d)->Edit1->text(), c.shown) << c.given.toStdString();
            d->reject();
        });
        repName->exec();
    }
    const struct { QString typed; QString taken; } typedCases[] = {
        {" rep1", "rep1"}, {"rep1  ", "rep1"}, {"\t Отчет 2 ", "Отчет 2"}, {"А б", "А б"},
    };
    for (const auto& c : typedCases) {
        repName->ReportName.clear();
        repName->Edit1->setText(c.typed);
        repName->BitBtn1Click();
        EXPECT_EQ(repName->ReportName, c.taken) << c.typed.toStdString();
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

}  // namespace

namespace {
// A list form under test with a value typed into its second record and not
// saved; each way of designing or previewing a report must leave it so.
class TestedFormUnderReports : public ReportHost {
protected:
    // Adds a record under another path with its own history. Record 1 gets one history row and
    // record 2 two rows, so checks can tell whose history a report read.
    void SetUp() override {
        ReportHost::SetUp();
        db().exec("INSERT INTO coretable (recid, fullpath, object) VALUES (3, 'K`', 'чужая')");
        db().exec("INSERT INTO history (idx, recid, kind, comment) VALUES (1, 1, 0, 'создана'), "
                  "(2, 2, 0, 'создана'), (3, 2, 1, 'исправлена'), (4, 3, 0, 'чужая история')");
        // A second journal node, used by the wizard road that builds a report for another journal.
        other = AddJournalNode(*w->MagTree, nullptr, "K`", "JT", "Другой", kOpenToAll);
        TUForm list;
        list.SetCaption("Список");
        storeForm(list, "J`S`", 2);
        // Each journal record, and below it its history.
        TfrReport report;
        TfrPage* p = rpt::page(report);
        // The stored report prints each record on a master band and its history on a detail band
        // below it.
        rpt::memo(rpt::band(p, "Records", btMasterData, 0, 20, "DM.GRQuery"), "Object",
                  "Запись [DM.GRQuery.\"object\"]");
        rpt::memo(rpt::band(p, "History", btDetailData, 30, 20, "DM.HistoryQ"), "Comment",
                  "история: [DM.HistoryQ.\"COMMENT\"]");
        storeReport("J`S`", "Сводка", report.SaveToStream());

        select(sub);
        w->StringGrid2->SetRow(formsRow("Смена - Форма просмотра списком "));
        // Opening the list form and putting its last record into edit with an unsaved value gives
        // every later road a state to keep.
        w->LookFormBtnClick();
        // The pointer is kept so checks can tell whether the data module's query was replaced
        // while it was open.
        tested = dm->GRQuery;
        tested->Last();
        tested->Edit();
        tested->FieldByName("object")->SetAsString("задвижка");
    }
    void TearDown() override {
        // Cancelling the edit keeps the typed value out of the database. processEvents lets the
        // window closes finish before the base teardown runs.
        if (tested && tested->State() == dsEdit) tested->Cancel();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->windowTitle() == "Список") top->close();
        QApplication::processEvents();
        ReportHost::TearDown();
    }
    void expectTestedFormIntact(const char* road) {
        SCOPED_TRACE(road);
        // The data module must still hold the same query, open on two records, in edit on record 2
        // with the typed value. The database still has the old value, and the history query still
        // holds record 2's two rows.
        EXPECT_EQ(dm->GRQuery, tested);
        ASSERT_TRUE(tested->Active());
        EXPECT_EQ(tested->RecordCount(), 2);
        EXPECT_EQ(tested->State(), dsEdit);
        EXPECT_EQ(tested->FieldByName("recid")->AsInteger(), 2);
        EXPECT_EQ(tested->FieldByName("object")->AsString(), "задвижка");
        EXPECT_EQ(dm->HistoryQ->RecordCount(), 2);   // the history of record 2
        EXPECT_EQ(db().scalar("select trim(object) from coretable where recid = 2"), "клапан");
        EXPECT_TRUE(findOpen("Список"));
    }
    static bool findOpen(const QString& title) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == title) return true;
        return false;
    }
    // What the report saw as the journal records: their objects.
    static QStringList reportRecords() {
        QStringList objects;
        TDataSet* records = frDataSets().Find("DM.GRQuery");
        // "(closed)" tells a missing or closed set apart from an open set with no rows.
        if (!records || !records->Active()) return {"(closed)"};
        for (records->First(); !records->Eof(); records->Next())
            objects << records->FieldByName("object")->AsString();
        return objects;
    }

    TdxTreeListNode* other = nullptr;
    TDataSet* tested = nullptr;
};
}  // namespace

TEST_F(TestedFormUnderReports, EveryReportRoadLeavesTheTestedFormItsRecordsAndTheValueBeingTyped) {
    ScopedMessageBoxes boxes;
    ASSERT_TRUE(findOpen("Список"));
    expectTestedFormIntact("the form under test");

    // The wizard's report, for the same journal and for another one.
    const struct { TdxTreeListNode** journal; QStringList records; } wizardRoads[] = {
        {&sub, {"насос", "клапан"}}, {&other, {"чужая"}}};
    for (const auto& road : wizardRoads) {
        select(*road.journal);
        QStringList seen;
        WhenModal([&](QDialog* d) {
            ASSERT_NE(dynamic_cast<TfrDesignerForm*>(d), nullptr);
            seen = reportRecords();
            d->close();
        });
        reportFromWizard();
        EXPECT_EQ(seen, road.records);
        expectTestedFormIntact("the wizard's report");
    }

    // A stored report designed from the forms page reads the journal's fields only.
    select(sub);
    w->StringGrid2->SetRow(formsRow("Смена - Отчет \"Сводка\""));
    QStringList seen;
    WhenModal([&](QDialog* d) {
        auto* form = dynamic_cast<TfrDesignerForm*>(d);
        ASSERT_NE(form, nullptr);
        // Stood in for, not added to: the designer still offers the two names once.
        EXPECT_EQ(frEnabledDataSets(form->Report), (QStringList{"DM.GRQuery", "DM.HistoryQ"}));
        TDataSet* records = frDataSets().Find("DM.GRQuery");
        // While a stored report is being designed, the registry's GRQuery is a different set that
        // has the fields but no rows, so seen ends up empty.
        EXPECT_NE(records, tested);
        EXPECT_TRUE(records && records->FindField("object"));
        seen = reportRecords();
        d->close();
    });
    w->EditFormBtnClick();
    EXPECT_EQ(seen, QStringList{});
    expectTestedFormIntact("designing a stored report");

    // Its preview: every record of the journal with its own history.
    bool found = false, otherHistory = true;
    WhenModal([&](QDialog* d) {
        auto* preview = dynamic_cast<TfrPreviewForm*>(d);
        ASSERT_NE(preview, nullptr);
        // Both records and record 2's history must show. "чужая" belongs only to the other
        // journal's record and history, so it must not appear.
        found = preview->FindText("Запись насос", true) && preview->FindText("Запись клапан", true) &&
                preview->FindText("история: исправлена", true);
        otherHistory = preview->FindText("чужая", true);
        d->reject();
    });
    w->LookFormBtnClick();
    EXPECT_TRUE(found);
    EXPECT_FALSE(otherHistory);
    expectTestedFormIntact("previewing a stored report");
    // After the preview, the registry points back at the data module's own queries.
    EXPECT_EQ(frDataSets().Find("DM.GRQuery"), dm->GRQuery);
    EXPECT_EQ(frDataSets().Find("DM.HistoryQ"), dm->HistoryQ);

    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// A stored report's preview whose build is cancelled from its progress
// window (over the form under test, which stays on top): no preview, no
// message, and the form under test keeps its records and what is being typed.
TEST_F(TestedFormUnderReports, CancellingAStoredReportsBuildShowsNothingAndLeavesTheTestedForm) {
    // A record a page.
    TfrReport report;
    // A band height of 700 puts each record on its own page.
    rpt::memo(rpt::band(rpt::page(report), "Records", btMasterData, 0, 700, "DM.GRQuery"), "Object",
              "Запись [DM.GRQuery.\"object\"]");
    storeReport("J`S`", "Постранично", report.SaveToStream());
    w->FillFormsList(sub);
    w->StringGrid2->SetRow(formsRow("Смена - Отчет \"Постранично\""));
    // This local window handle hides the fixture's data set pointer of the same name;
    // expectTestedFormIntact still checks the data set.
    QWindow* tested = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowTitle() == "Список") tested = top->windowHandle();
    ASSERT_NE(tested, nullptr);
    ScopedMessageBoxes boxes;
    BuildProgressWatch watch;
    // The build is cancelled from its progress window; the last label seen is the one for page 1.
    watch.CancelAt = 1;
    w->LookFormBtnClick();
    ASSERT_FALSE(watch.Labels.isEmpty()) << "no progress window";
    EXPECT_EQ(watch.Labels.back(), BuildProgressWatch::Pages(1));
    // The progress window is owned by the list form's window, and no preview is shown.
    EXPECT_EQ(watch.Owner, tested);
    EXPECT_EQ(watch.Previews, 0);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    expectTestedFormIntact("a cancelled build");
    EXPECT_EQ(frDataSets().Find("DM.GRQuery"), dm->GRQuery);
    EXPECT_EQ(frDataSets().Find("DM.HistoryQ"), dm->HistoryQ);
}

// A history comment holding a character that code page 1251 lacks: the
// preview of a report that reads the history says in Russian whose history
// it is and what to do, never the server's words, and shows nothing; the
// form under test keeps its records and what is being typed.
TEST_F(TestedFormUnderReports, AHistoryCommentOutsideTheCodePageIsNamedByThePreview) {
    db().exec("UPDATE history SET comment = 'Zāle' WHERE idx = 3");  // record 2's
    ScopedMessageBoxes boxes;
    // A preview that opens all the same is closed, so the test goes on.
    bool previewed = false;
    // A zero-interval timer fires on each pass of the event loop and rejects any modal dialog, so
    // a preview that opens anyway cannot block the test.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            previewed = true;
            d->reject();
        }
    });
    closer.start(0);
    w->StringGrid2->SetRow(formsRow("Смена - Отчет \"Сводка\""));
    // The click is queued so it runs inside processEvents while the timer is active.
    QMetaObject::invokeMethod(static_cast<QAbstractButton*>(w->LookFormBtn), &QAbstractButton::click,
                              Qt::QueuedConnection);
    QApplication::processEvents();
    closer.stop();
    EXPECT_FALSE(previewed);
    expectRecord2HistoryNamed(*boxes);
    expectTestedFormIntact("a preview that cannot read a history");
    // Corrected, so the tested form can be left as the user would leave it.
    db().exec("UPDATE history SET comment = 'исправлена' WHERE idx = 3");
}

TEST_F(TestedFormUnderReports, TestingAgainAsksWhatBecomesOfTheValueBeingTyped) {
    ScopedMessageBoxes boxes;
    w->StringGrid2->SetRow(formsRow("Смена - Форма просмотра списком "));
    // Testing the form again asks about the unsaved record; cancelling leaves everything as it
    // was.
    boxes->answers << mrCancel;
    w->LookFormBtnClick();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Запись в проверяемой форме изменена и не сохранена. Сохранить изменения?");
    expectTestedFormIntact("a second test cancelled");

    // Yes saves the typed value to the database and returns the query to browse with both records.
    boxes->answers << mrYes;
    w->LookFormBtnClick();
    EXPECT_EQ(db().scalar("select trim(object) from coretable where recid = 2"), "задвижка");
    EXPECT_EQ(dm->GRQuery->State(), dsBrowse);
    EXPECT_EQ(dm->GRQuery->RecordCount(), 2);

    dm->GRQuery->Last();
    dm->GRQuery->Edit();
    dm->GRQuery->FieldByName("object")->SetAsString("кран");
    // No discards "кран", so the database keeps "задвижка". Each of the three clicks showed one
    // box.
    boxes->answers << mrNo;
    w->LookFormBtnClick();
    EXPECT_EQ(db().scalar("select trim(object) from coretable where recid = 2"), "задвижка");
    EXPECT_EQ(dm->GRQuery->State(), dsBrowse);
    EXPECT_EQ(boxes->shown.size(), 3);
}
