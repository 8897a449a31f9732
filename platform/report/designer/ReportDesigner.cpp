/*
 * Keeps a process-wide list of live designers and treats the newest one still alive as active. It
 * also counts live dialog-control and chart components, so the availability checks only test
 * whether their counters are above zero. DesignReport opens a modal designer form bound to the
 * active designer.
 */
#include "platform/report/designer/ReportDesigner.h"

#include <QList>

#include "platform/report/designer/DesignerForm.h"
#include "platform/report/model/ReportModel.h"

namespace {
QList<TfrDesigner*>& designers() {
    static QList<TfrDesigner*> list;
    return list;
}
int dialogControls = 0;
int chartObjects = 0;
}  // namespace

TfrDesigner::TfrDesigner(TComponent* owner) : TComponent(owner) { designers().append(this); }
TfrDesigner::~TfrDesigner() { designers().removeOne(this); }

// Null when no designer exists; when the newest is destroyed, the role passes back to the one made
// before it.
TfrDesigner* frActiveDesigner() { return designers().isEmpty() ? nullptr : designers().constLast(); }

TfrDialogControls::TfrDialogControls(TComponent* owner) : TComponent(owner) { ++dialogControls; }
TfrDialogControls::~TfrDialogControls() { --dialogControls; }
TfrChartObject::TfrChartObject(TComponent* owner) : TComponent(owner) { ++chartObjects; }
TfrChartObject::~TfrChartObject() { --chartObjects; }
bool frDialogControlsAvailable() { return dialogControls > 0; }
bool frChartObjectAvailable() { return chartObjects > 0; }

void TfrReport::DesignReport() {
    TfrDesignerForm form(this, frActiveDesigner());
    form.exec();
}
