// The report's own build command: dialog pages, then the builder.
#include "platform/report/engine/Builder.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/render/DialogPages.h"

bool TfrReport::PrepareReport() {
    if (ShowDialogs)
        for (TfrDialogPage* page : DialogPages())
            if (!ShowDialogPage(page)) return false;
    TfrPreparedReport built;
    TfrReportBuilder builder(this);
    builder.Build(built);
    *prepared_ = std::move(built);
    return true;
}

void TfrReport::ShowReport() {
    if (PrepareReport()) ShowPreparedReport();
}
