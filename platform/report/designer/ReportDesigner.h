#pragma once
// The components a report host window places beside its report: the
// designer (its save event) and the two components that add dialog-page
// controls and charts to the designer's palette (the data-set links are
// the report's own, beside TfrReport).
#include <QString>
#include <functional>

#include "platform/classes/Component.h"
#include "platform/report/model/ReportModel.h"  // TfrDBDataSet

class TfrReport;

// The report designer of the running program (the one most recently made
// and still alive); TfrReport::DesignReport shows its window.
class TfrDesigner : public TComponent {
public:
    explicit TfrDesigner(TComponent* owner = nullptr);
    ~TfrDesigner() override;
    QString ClassName() const override { return QStringLiteral("TfrDesigner"); }

    // Save (SaveAs false) and save as (true) from the designer. The handler
    // sets Saved when the report is kept where it should be; ReportName is
    // the name the designer shows for the report. Without a handler the
    // designer writes the report file itself.
    std::function<void(TfrReport* Report, QString& ReportName, bool SaveAs, bool& Saved)> OnSaveReport;
    std::function<void()> OnShow;
};
TfrDesigner* frActiveDesigner();

// While one of these exists the designer offers dialog pages and their
// controls; likewise charts.
class TfrDialogControls : public TComponent {
public:
    explicit TfrDialogControls(TComponent* owner = nullptr);
    ~TfrDialogControls() override;
    QString ClassName() const override { return QStringLiteral("TfrDialogControls"); }
};
class TfrChartObject : public TComponent {
public:
    explicit TfrChartObject(TComponent* owner = nullptr);
    ~TfrChartObject() override;
    QString ClassName() const override { return QStringLiteral("TfrChartObject"); }
};
bool frDialogControlsAvailable();
bool frChartObjectAvailable();
