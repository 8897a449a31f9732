// Binding a loaded stored form's controls to a journal dataset.
#include "journal/MagCommon.h"

#include "journal/DMUnit.h"

#include "platform/classes/Persistent.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Controls.h"

TPicture* DlgPicture = nullptr;

namespace {
// Compares case-insensitively, so "state" and "S_State" also match; BindControl keeps these fields
// writable on signed records.
bool isStateField(const QString& name) {
    return name.compare(QLatin1String("STATE"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("S_STATE"), Qt::CaseInsensitive) == 0;
}

// Looks a published property up by name and returns it only when its kind matches as well, so a
// property of that name but another kind counts as absent; null otherwise.
const TPropInfo* property(const TComponent* c, const char16_t* name, TPropKind kind) {
    const TPropInfo* p = c->ClassType()->FindProperty(name);
    return p && p->Kind == kind ? p : nullptr;
}

// The grid and its columns through their published properties: columns are
// components of the form placed in the grid.
void bindGrid(TControl* grid, TDataSource* dataSource) {
    if (const TPropInfo* source = property(grid, u"DataSource", TPropKind::Component))
        source->SetComponent(grid, dataSource);
    TDataSet* ds = dataSource->DataSet();
    TComponent* form = grid->Owner();
    // A grid without an owner only gets its data source: its columns are found among the owner's
    // components.
    if (!form) return;
    for (TComponent* c : form->ComponentList()) {
        // Only components whose parent is this grid and that inherit TdxDBTreeListColumn count as
        // its columns.
        if (c->GetParentComponent() != grid || !c->InheritsFrom(u"TdxDBTreeListColumn")) continue;
        const TPropInfo* fieldName = property(c, u"FieldName", TPropKind::String);
        const TPropInfo* visible = property(c, u"Visible", TPropKind::Boolean);
        if (!fieldName || !visible) continue;
        const QString name = fieldName->GetStr(c);
        if (name.isEmpty()) continue;
        // The column's visibility follows the field's Visible flag; a column whose field the
        // dataset lacks keeps its visibility.
        if (TField* f = ds->FindField(name)) visible->SetOrd(c, f->Visible ? 1 : 0);
    }
}
}  // namespace

// Binds every windowed child and every TDBText, recursing only into windowed children that have
// controls of their own, so a non-windowed container's children are never reached.
void BindFormControls(TControl* parent, TDataSource* dataSource, bool recordSigned) {
    if (!parent) return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        auto* w = dynamic_cast<TWidgetControl*>(child);
        const bool windowed = w && w->IsWindowed();
        if (windowed || child->InheritsFrom(u"TDBText")) BindControl(child, dataSource, recordSigned);
        if (windowed && child->ControlCount() > 0) BindFormControls(child, dataSource, recordSigned);
    }
}

void BindControl(TControl* control, TDataSource* dataSource, bool recordSigned) {
    TDataSet* ds = dataSource ? dataSource->DataSet() : nullptr;
    // Nothing is bound without a control, a data source or an open dataset.
    if (!control || !ds || !ds->Active()) return;
    if (control->InheritsFrom(u"TdxDBGrid")) {
        bindGrid(control, dataSource);
        return;
    }
    const TPropInfo* dataField = property(control, u"DataField", TPropKind::String);
    // Controls without a string DataField property are left as they are.
    if (!dataField) return;
    auto* widget = dynamic_cast<TWidgetControl*>(control);
    const QString name = dataField->GetStr(control);
    // A field the dataset lacks is treated like one the journal lacks;
    // without a data module there is no journal query to ask.
    TField* field = !DM || QueryHasField(name) ? ds->FindField(name) : nullptr;
    // With a data module, a field absent from the journal query (or any field while that query is
    // closed, as QueryHasField then answers false) lands here: the control loses its DataField
    // and, if windowed, is disabled, and it gets no data source.
    if (!field) {
        dataField->SetStr(control, QString());
        if (widget) widget->SetEnabled(false);
        return;
    }
    const TPropInfo* source = property(control, u"DataSource", TPropKind::Component);
    if (!source) return;
    source->SetComponent(control, dataSource);
    // On a signed record every non-null field except the state fields becomes read-only; the flag
    // is on the field, so every control bound to it is affected, and null fields stay editable.
    if (recordSigned && !field->IsNull() && !isStateField(name)) field->ReadOnly = true;
    if (widget) widget->SetVisible(field->Visible);
}
