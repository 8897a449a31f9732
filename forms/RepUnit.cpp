/*
 * Builds the report host that the designer and preview run in. One owner component holds the
 * report, its designer, two data links, the dialog and chart components and five export filters.
 * The filters are registered with the engine on construction and unregistered on destruction. The
 * designer's save event calls DesignerSaveReport: a plain save stores the report's bytes under the
 * current journal, using a name from the RepName dialog, while save as writes a file.
 * LimitDataSets hides every dictionary data set except the two journal ones.
 */
#include "forms/RepUnit.h"

#include <QStringList>

#include "forms/RepName.h"
#include "journal/DBStream.h"
#include "journal/MagCommon.h"
#include "platform/core/Exception.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/report/export/Exports.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/ReportModel.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/MessageBox.h"

// Starts false, so the first save of a new report asks for a name.
bool ReportExists = false;

// Passes the damaged-report line (with the name) and the unchanged-report line to
// ReportReadFailureText along with the reader's error.
QString StoredReportReadFailureText(const EReportError& e, const QString& name) {
    return ReportReadFailureText(e, QStringLiteral("Отчет \"%1\" в базе данных повреждён: отчет не открыт.").arg(name),
                                 QStringLiteral("Сохранённый отчет не изменён."));
}

TReps::TReps(QWidget* parent) : QWidget(parent), components_(std::make_unique<TComponent>()) {
    setObjectName(QStringLiteral("Reps"));
    setWindowTitle(QStringLiteral("Reps"));
    TComponent* owner = components_.get();

    ReportDataSet = new TfrDBDataSet(owner);
    ReportDataSet->SetName(QStringLiteral("ReportDataSet"));
    // The links name their data sets by registry name and do not open them, so a report reads
    // whatever set is registered under that name when it runs.
    ReportDataSet->DataSet = kJournalRecords;
    ReportDataSet->OpenDataSource = false;
    HistoryDateSet = new TfrDBDataSet(owner);
    HistoryDateSet->SetName(QStringLiteral("HistoryDateSet"));
    HistoryDateSet->DataSet = kRecordHistory;
    HistoryDateSet->OpenDataSource = false;

    Report = new TfrReport(owner);
    Report->SetName(QStringLiteral("Report"));
    Report->Title = QStringLiteral("Отчет");
    Report->PrintIfEmpty = false;
    Report->Dataset = ReportDataSet;
    Report->ReportType = rtMultiple;

    Designer = new TfrDesigner(owner);
    Designer->SetName(QStringLiteral("Designer"));
    // The lambda captures this; the designer belongs to components_, so it is destroyed together
    // with this host.
    Designer->OnSaveReport = [this](TfrReport* r, QString& name, bool saveAs, bool& saved) {
        DesignerSaveReport(r, name, saveAs, saved);
    };

    saveDialog_ = std::make_unique<TSaveDialog>();
    // A plain pointer to the dialog that saveDialog_ owns.
    SaveRepDialog = saveDialog_.get();

    frDialogControls1 = new TfrDialogControls(owner);
    frDialogControls1->SetName(QStringLiteral("frDialogControls1"));
    frChartObject1 = new TfrChartObject(owner);
    frChartObject1->SetName(QStringLiteral("frChartObject1"));

    frTextExport1 = new TfrTextExport(owner);
    frTextExport1->SetName(QStringLiteral("frTextExport1"));
    frCSVExport1 = new TfrCSVExport(owner);
    frCSVExport1->SetName(QStringLiteral("frCSVExport1"));
    frCSVExport1->Delimiter = QStringLiteral(";");
    frHTMLTableExport1 = new TfrHTMLTableExport(owner);
    frHTMLTableExport1->SetName(QStringLiteral("frHTMLTableExport1"));
    frOLEExcelExport1 = new TfrOLEExcelExport(owner);
    frOLEExcelExport1->SetName(QStringLiteral("frOLEExcelExport1"));
    // The plain spreadsheet: no fonts, merged cells or text-only cells.
    frOLEExcelExport1->Default = true;
    frOLEExcelExport1->MergeCells = false;
    frOLEExcelExport1->ExportFonts = false;
    frOLEExcelExport1->ExportAsText = false;
    frRtfAdvExport1 = new TfrRtfAdvExport(owner);
    frRtfAdvExport1->SetName(QStringLiteral("frRtfAdvExport1"));
    frRtfAdvExport1->OpenAfterExport = true;
    // The destructor unregisters exactly these five filters.
    for (TfrExportFilter* f : std::initializer_list<TfrExportFilter*>{frTextExport1, frCSVExport1, frHTMLTableExport1,
                                                                       frOLEExcelExport1, frRtfAdvExport1})
        frRegisterExportFilter(f);
}

TReps::~TReps() {
    // The destructor body runs before components_ is destroyed, so every filter is still alive
    // while it is unregistered.
    for (TfrExportFilter* f : std::initializer_list<TfrExportFilter*>{frTextExport1, frCSVExport1, frHTMLTableExport1,
                                                                       frOLEExcelExport1, frRtfAdvExport1})
        frUnregisterExportFilter(f);
}

void TReps::LimitDataSets() {
    QStringList names;
    TfrDataDictionary* dict = Report->Dictionary();
    dict->GetDataSetNames(names);
    // Cleared first so repeated calls do not pile up names. With names {DM.GRQuery, DM.HistoryQ,
    // X}, only X ends up disabled.
    dict->DisabledDataSets.Clear();
    for (const QString& name : names)
        if (name != kJournalRecords && name != kRecordHistory) dict->DisabledDataSets.Add(name);
}

void TReps::DesignReport() { Report->DesignReport(); }

void TReps::DesignerSaveReport(TfrReport* report, QString& reportName, bool saveAs, bool& saved) {
    // Set false first, so every early return below reports the report as unsaved.
    saved = false;
    if (!saveAs) {
        // The report's bytes are taken before the name dialog runs.
        TDBStream stream(report->SaveToStream());
        // Without a RepName instance, a new report cannot be named and is not stored. Closing the
        // dialog, or declining to replace an existing name, also ends up here.
        if (!ReportExists && (!RepName || RepName->exec() != QDialog::Accepted)) {
            MessageBoxes::Warning(QStringLiteral("Отчет не сохранен: название отчета не выбрано"));
            return;
        }
        // When the dialog exists, its ReportName is used even if no dialog ran this time; the
        // designer's reportName is used only when there is no dialog.
        const QString name = RepName ? RepName->ReportName : reportName;
        try {
            stream.SaveToDB(CurMagPath, name, 3);
        } catch (const Exception& e) {
            MessageBoxes::Error(QStringLiteral("Отчет не сохранен: %1").arg(e.message()));
            return;
        }
        // The designer's name is updated only after a successful store.
        reportName = name;
        saved = true;
        return;
    }
    // Filter index 1 is the report and index 2 the dictionary. ChangeFileExt then forces the
    // matching extension, so "a.txt" saved with index 2 becomes "a.frd".
    SaveRepDialog->Filter = QStringLiteral("Файл отчета (*.frf)|*.frf| Словарь (*.frd)|*.frd");
    SaveRepDialog->FileName = report->FileName;
    SaveRepDialog->FilterIndex = 1;
    // For save as, saved stays false on every path.
    if (!SaveRepDialog->Execute(this)) return;
    try {
        if (SaveRepDialog->FilterIndex == 2)
            report->Dictionary()->SaveToFile(ChangeFileExt(SaveRepDialog->FileName, QStringLiteral(".frd")));
        else
            report->SaveToFile(ChangeFileExt(SaveRepDialog->FileName, QStringLiteral(".frf")));
    } catch (const Exception& e) {
        MessageBoxes::Error(e.message());
    }
}
