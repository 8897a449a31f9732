// The report's own build command: dialog pages, then the builder.
#include "platform/report/engine/Builder.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/render/BuildProgress.h"
#include "platform/report/render/DialogPages.h"

bool TfrReport::PrepareReport() {
    if (ShowDialogs)
        for (TfrDialogPage* page : DialogPages())
            if (!ShowDialogPage(page)) return false;
    TfrPreparedReport built;
    TfrReportBuilder builder(this);
    // A long build shows how far it is and can be cancelled; cancelled, it
    // leaves the prepared pages as they were.
    TfrBuildProgress progress;
    builder.OnProgress = [&progress](int pages) { progress.Step(pages); };
    try {
        builder.Build(built);
    } catch (const EReportCancelled&) {
        return false;
    }
    *prepared_ = std::move(built);
    return true;
}

void TfrReport::ShowReport() {
    if (PrepareReport()) ShowPreparedReport();
}
