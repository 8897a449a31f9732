/*
 * Connects the main window's forms-page hooks to this library: the creation wizard, opening a
 * stored form in the designer, testing a stored form on the journal's records, and designing or
 * previewing stored and new reports. Each stored-item hook reads its bytes from the TDBStream it
 * is handed. The report hooks hold a TReportJournalData for the node while they run. The report
 * name dialog RepName is shared: SetReportName and AskReportName read and write its ReportName,
 * and a new report clears it first.
 */
#include "forms/FormsPage.h"

#include "forms/CrtUnit.h"
#include "forms/RepName.h"
#include "forms/RepUnit.h"
#include "forms/RepUnit_funcs.h"
#include "forms/UsUnit.h"
#include "journal/DBStream.h"
#include "journal/DMUnit.h"
#include "journal/JMainUnit.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamValue.h"
#include "platform/db/DataSet.h"
#include "platform/pg/PgQuery.h"
#include "platform/report/model/ReportModel.h"
#include "platform/ui/MessageBox.h"

namespace {
// Keeps the component only when it is a TUForm. Any other component is destroyed when the argument
// goes out of scope, and null is returned, as it is for a null component.
std::unique_ptr<TUForm> asUserForm(std::unique_ptr<TComponent> component) {
    if (!dynamic_cast<TUForm*>(component.get())) return nullptr;
    return std::unique_ptr<TUForm>(static_cast<TUForm*>(component.release()));
}

// Runs a stored form against DM->GRQuery. Kind 1 is shown modally on the record, which is first
// put into edit mode. Any other kind is shown without blocking.
void testStoredForm(std::unique_ptr<TComponent> component, TdxTreeListNode* node, int kind) {
    std::unique_ptr<TUForm> form = asUserForm(std::move(component));
    if (!form) {
        MessageBoxes::Error(QStringLiteral("ОШИБКА! Форма не найдена"));
        return;
    }
    form->FNode = node;
    form->SetUDataSet(DM->GRQuery);
    if (kind != 1) {
        // A list form stays open beside the main window and frees itself.
        form->FCloseAction = caFree;
        // The unique_ptr gives up the form before Show, so returning does not destroy a window
        // that is still open.
        form.release()->Show();
        return;
    }
    // The modal form only hides on close, and the unique_ptr destroys it when the function
    // returns.
    form->FCloseAction = caHide;
    TDataSet* records = DM->GRQuery;
    records->Edit();
    // Any result but OK cancels pending edits, but only while the data set is still in edit or
    // insert; a record already posted is left alone.
    if (form->ShowModal() != mrOk && (records->State() == dsEdit || records->State() == dsInsert)) records->Cancel();
}


// A stored report in the report designer: the host limits it to the
// journal data sets and saving stores it again under its name.
void designStoredReport(TDBStream& stream, const QString& name) {
    auto reps = std::make_unique<TReps>();
    try {
        // A report that fails to load is reported with its name and never reaches the designer.
        reps->Report->LoadFromStream(stream.Bytes());
    } catch (const EReportError& e) {
        MessageBoxes::Error(StoredReportReadFailureText(e, name));
        return;
    }
    reps->Report->FileName = name;
    reps->LimitDataSets();
    ReportExists = true;
    // ReportExists stays true only while DesignReport runs: the guard clears it on a normal return
    // and when an exception leaves the function.
    struct Reset {
        ~Reset() { ReportExists = false; }
    } reset;
    reps->DesignReport();
}

// A new report from the wizard, on the journal's records: saving asks for
// its name, which starts empty, never as the report handled before.
void designNewReport(TdxTreeListNode* node) {
    TReportJournalData data(node, false);
    if (RepName) RepName->ReportName.clear();
    auto reps = std::make_unique<TReps>();
    reps->Report->FileName = QStringLiteral("FastReport");
    reps->LimitDataSets();
    ReportExists = false;
    reps->DesignReport();
}
}  // namespace

void ConnectFormsPage(TfrmJournalMain* w) {
    w->ShowCreationWizard = [](TdxTreeListNode* node) {
        if (CrtForm) CrtForm->ShowFor(node);
    };
    w->DesignStoredForm = [](TDBStream& stream, TdxTreeListNode* node, int kind) {
        // The same kStoredFormUnchanged is passed to the reader and appended to the error text
        // when no form is found.
        std::unique_ptr<TUForm> form = asUserForm(ReadStoredForm(stream.Bytes(), kStoredFormUnchanged));
        if (!form)
            throw EReadError(QStringLiteral("Сохранённая форма повреждена: в ней нет формы журнала. ") +
                             kStoredFormUnchanged);
        // In the designer the form neither closes itself nor is bound to a data set.
        form->FCloseAction = caNone;
        form->SetUDataSet(nullptr);
        // Ownership of the form passes on here; the last argument opens it as unmodified.
        OpenFormDesigner(std::move(form), node, kind, false);
    };
    w->TestStoredForm = testStoredForm;
    w->DesignStoredReport = [](TDBStream& stream, const QString& name, TdxTreeListNode* node) {
        TReportJournalData data(node, true);
        designStoredReport(stream, name);
    };
    w->PreviewStoredReport = [](TDBStream& stream, const QString& name, TdxTreeListNode* node) {
        TReportJournalData data(node, false);
        PreviewReportStream(stream.Bytes(), name);
    };
    DesignNewReport = designNewReport;
    w->SetReportName = [](const QString& name) {
        if (RepName) RepName->ReportName = name;
    };
    // Returns false when the dialog does not exist or is cancelled. Only on acceptance does name
    // receive the edited value.
    w->AskReportName = [](QString& name) {
        if (!RepName) return false;
        RepName->ReportName = name;
        if (RepName->exec() != QDialog::Accepted) return false;
        name = RepName->ReportName;
        return true;
    };
}
