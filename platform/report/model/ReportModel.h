#pragma once
// The report model: a report (the stream's root) holds report pages and
// dialog pages; report pages hold bands; bands hold objects (Views.h);
// dialog pages hold dialog controls (DialogControls.h). Every part is a
// component with published properties, so a report is written and read
// with the component streams (see FORMATS.md beside this folder).
//
// All parts are owned by the report; the page -> band -> object nesting is
// the parent relation, which the streams keep by nesting child objects. A
// page has no parent, whether made here or read from a stream.
// Geometry is in pixels at 96 per inch, as the design surface has it; page
// sizes and margins are in millimetres.
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/ComponentRef.h"
#include "platform/classes/Strings.h"
#include "platform/report/base/ReportFiles.h"

class TfrDataDictionary;
class TfrPreparedReport;
class TfrReport;

// A part of a report with a parent among the report's parts.
class TfrComponent : public TComponent {
    JA_CLASS(TfrComponent)
public:
    explicit TfrComponent(TComponent* owner = nullptr);
    ~TfrComponent() override;

    TfrComponent* Parent() const { return parent_; }
    void SetParent(TfrComponent* parent);
    const QList<TfrComponent*>& Children() const { return children_; }
    // The report this part belongs to (its owner), or null.
    TfrReport* Report() const;

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    bool HasParent() const override { return parent_ != nullptr; }
    TComponent* GetParentComponent() const override { return parent_; }
    void SetParentComponent(TComponent* parent) override;

private:
    TfrComponent* parent_ = nullptr;
    QList<TfrComponent*> children_;
};

enum TfrBandType {
    btReportTitle, btReportSummary, btPageHeader, btPageFooter, btColumnHeader, btColumnFooter,
    btMasterHeader, btMasterData, btMasterFooter, btDetailHeader, btDetailData, btDetailFooter,
    btGroupHeader, btGroupFooter, btChild
};

class TfrBand : public TfrComponent {
    JA_CLASS(TfrBand)
public:
    explicit TfrBand(TComponent* owner = nullptr) : TfrComponent(owner) {}

    TfrBandType BandType = btMasterData;
    int Top = 0;
    int Height = 40;
    // Data bands: the data set they walk, by its registered name
    // ("DM.GRQuery"); objects of the band may name its fields in the short
    // form ("FIELD").
    QString DataSet;
    // Group headers: the expression whose change starts a new group.
    QString Condition;
    // Grows with the text of its stretching objects.
    bool Stretched = false;
    bool StartNewPage = false;
    // The name of a child band printed right after this one.
    QString ChildBand;
};

enum TfrOrientation { poPortrait, poLandscape };

class TfrPage : public TfrComponent {
    JA_CLASS(TfrPage)
public:
    explicit TfrPage(TComponent* owner = nullptr) : TfrComponent(owner) {}

    // Paper in millimetres, as in portrait; Orientation swaps the sides.
    int PaperWidth = 210;
    int PaperHeight = 297;
    TfrOrientation Orientation = poPortrait;
    int LeftMargin = 10, TopMargin = 10, RightMargin = 10, BottomMargin = 10;
    int Columns = 1;
    int ColumnGap = 0;  // millimetres between columns

    QList<TfrBand*> Bands() const;
    // Page size and margins in pixels (96 per inch), orientation applied.
    int PageWidthPx() const;
    int PageHeightPx() const;
    static int MmToPx(double mm);
};

class TfrDialogPage : public TfrComponent {
    JA_CLASS(TfrDialogPage)
public:
    explicit TfrDialogPage(TComponent* owner = nullptr) : TfrComponent(owner) {}
    QString Caption;
    int Width = 320;
    int Height = 200;
};

// A report's link to a data set of the running program, by the name
// reports use ("DM.GRQuery"). OpenDataSource false says the program opens
// the data set itself before a report is designed or built.
class TfrDBDataSet : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TfrDBDataSet"); }
    QString DataSet;
    bool OpenDataSource = true;
};

// Simple: the report is built once. Multiple: it is built once for each
// record of its main data set.
enum TfrReportType { rtSimple, rtMultiple };

// The report, root of its stream.
class TfrReport : public TfrComponent {
    JA_CLASS(TfrReport)
public:
    explicit TfrReport(TComponent* owner = nullptr);
    ~TfrReport() override;

    // The stream format this build writes; a stream with a larger Version
    // is refused.
    static constexpr int CurrentVersion = 1;
    int Version = CurrentVersion;
    QString Title = QStringLiteral("Отчет");
    // False: an empty report (no data record) is not printed.
    bool PrintIfEmpty = true;
    // Not stored: where the report was read from or is saved to.
    QString FileName;
    // Not stored either, set by the host: the main data set and whether
    // the whole report is built again for each of its records.
    TComponentRef<TfrDBDataSet> Dataset;
    TfrReportType ReportType = rtSimple;

    TfrDataDictionary* Dictionary() const { return dictionary_.get(); }
    QList<TfrPage*> Pages() const;
    QList<TfrDialogPage*> DialogPages() const;
    // Any part by name (ignoring case).
    TfrComponent* FindObject(const QString& name) const;

    // Removes every page, band, object and dictionary entry.
    void Clear();
    // The component stream (binary, "TPF0"). Loading checks the whole
    // stream before it replaces anything: a damaged or newer stream raises
    // EReportError and leaves the report as it was.
    QByteArray SaveToStream() const;
    void LoadFromStream(const QByteArray& bytes);
    void SaveToFile(const QString& fileName) const;   // ".frf"
    void LoadFromFile(const QString& fileName);

    // --- building and showing (engine/, render/) ---------------------------
    // Shows the dialog pages first (when ShowDialogs), then builds the
    // prepared pages; a long build shows its progress window. False when a
    // dialog page or the build was cancelled. A bad expression or a missing
    // data set raises EReportError naming the object and the expression.
    // Whatever stops a build, the prepared pages stay as they were.
    bool PrepareReport();
    TfrPreparedReport& PreparedReport() const { return *prepared_; }
    // The preview window, modal.
    void ShowPreparedReport();
    // PrepareReport, then the preview when it succeeded.
    void ShowReport();
    // The report designer's window over this report, modal (designer/).
    void DesignReport();
    bool ShowDialogs = true;

private:
    std::unique_ptr<TfrDataDictionary> dictionary_;
    std::unique_ptr<TfrPreparedReport> prepared_;
};

// The classes a report stream may name; called by every entry point that
// reads reports (idempotent).
void RegisterReportClasses();
