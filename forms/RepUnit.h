#pragma once
// The report host: the window that carries a report with its designer, the
// links to the two journal data sets, the save dialog, the dialog-page and
// chart components and the five exports. Made for one use (designing or
// previewing one report) and released after it; never shown itself.
#include <QString>
#include <QWidget>
#include <memory>

class TComponent;
class TfrReport;
class TfrDesigner;
class TfrDBDataSet;
class TfrDialogControls;
class TfrChartObject;
class TfrTextExport;
class TfrCSVExport;
class TfrHTMLTableExport;
class TfrOLEExcelExport;
class TfrRtfAdvExport;
class TSaveDialog;

class TReps : public QWidget {
public:
    explicit TReps(QWidget* parent = nullptr);
    ~TReps() override;

    TfrReport* Report;
    TfrDesigner* Designer;
    TfrDBDataSet* ReportDataSet;    // "DM.GRQuery"
    TfrDBDataSet* HistoryDateSet;   // "DM.HistoryQ"
    TSaveDialog* SaveRepDialog;
    TfrDialogControls* frDialogControls1;
    TfrChartObject* frChartObject1;
    TfrTextExport* frTextExport1;
    TfrCSVExport* frCSVExport1;
    TfrHTMLTableExport* frHTMLTableExport1;
    TfrOLEExcelExport* frOLEExcelExport1;
    TfrRtfAdvExport* frRtfAdvExport1;

    // Leaves the report only the journal records and their history among
    // the data sets the running program has.
    void LimitDataSets();
    // The designer's save event: save stores the report under the current
    // journal (asking for the name unless ReportExists), save as writes
    // the report or its dictionary to a file. Saved is set only when the
    // report was stored; a refused name or a failed store says why.
    void DesignerSaveReport(TfrReport* Report, QString& ReportName, bool SaveAs, bool& Saved);

    // Runs the report designer on Report, modal.
    void DesignReport();

private:
    std::unique_ptr<TComponent> components_;
    std::unique_ptr<TSaveDialog> saveDialog_;
};

// The names under which reports reach the journal records and their history.
inline const QString kJournalRecords = QStringLiteral("DM.GRQuery");
inline const QString kRecordHistory = QStringLiteral("DM.HistoryQ");

// True while the report in the designer is already stored under a name.
extern bool ReportExists;

class EReportError;
// What the user reads when a stored report cannot be read for design or
// preview: first, in Russian, that it is damaged and that the stored one is
// as it was, then the reader's own words.
QString StoredReportReadFailureText(const EReportError& e, const QString& name);
