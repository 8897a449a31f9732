/*
 * Routes dataset events to data-aware controls. A TDataSource registers with one dataset, receives
 * that dataset's events in dataEvent, and passes them to every TDataLink in links_. It also tracks
 * an effective state, which is inactive when the source is disabled or has no dataset. Each link
 * works out its active and editing flags in updateState and turns events into virtual
 * notifications; TFieldDataLink binds one field by name and forwards those notifications to
 * std::function callbacks. Links join links_ through SetDataSource, and the destructors on both
 * sides unlink, so neither side keeps a pointer to the other after destruction.
 */
#include "platform/db/DataSource.h"

#include "platform/db/DataSet.h"

// --- TDataSource ------------------------------------------------------------------

JA_DEFINE_CLASS(TDataSource, TComponent, [](TClassBuilder<TDataSource>& b) {
    // Streamed properties with their defaults. The DataSet setter accepts any component, and one
    // that is not a TDataSet becomes null through dynamic_cast.
    b.Boolean("AutoEdit", &TDataSource::AutoEdit, &TDataSource::AutoEdit, true);
    b.Component(
        "DataSet", [](const TDataSource& s) -> TComponent* { return s.DataSet(); },
        [](TDataSource& s, TComponent* c) { s.SetDataSet(dynamic_cast<TDataSet*>(c)); });
    b.Boolean("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled, true);
})

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Detaches from the dataset first. Each remaining link then clears its own source, which removes
// it from links_, so the loop ends once the list is empty.
TDataSource::~TDataSource() {
    SetDataSet(nullptr);
    while (!links_.isEmpty()) links_.last()->SetDataSource(nullptr);
}

// Moves the registration from the old dataset to the new one. The free notification lets
// Notification drop dataSet_ if that dataset is destroyed. Links are walked over a copy because
// their state callbacks may add or remove links.
void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) {
        dataSet_->removeDataSource(this);
        RemoveFreeNotification(dataSet_);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->addDataSource(this);
        FreeNotification(dataSet_);
    }
    // Resets the remembered state so that a later deUpdateState compares against the new dataset's
    // state, not the old one's.
    lastState_ = State();
    for (TDataLink* l : QList<TDataLink*>(links_)) l->updateState();
    if (OnStateChange) OnStateChange(this);
}

void TDataSource::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    for (TDataLink* l : QList<TDataLink*>(links_)) l->updateState();
}

// A disabled source reports dsInactive even when its dataset is open, which is what makes every
// link inactive.
TDataSetState TDataSource::State() const {
    return dataSet_ && enabled_ ? dataSet_->State() : dsInactive;
}

void TDataSource::Edit() {
    if (AutoEdit && dataSet_ && dataSet_->State() == dsBrowse) dataSet_->Edit();
}

// A destroyed dataset is only forgotten here: removeDataSource is not called on it, and
// OnStateChange does not fire.
void TDataSource::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == dataSet_) {
        dataSet_ = nullptr;
        lastState_ = dsInactive;
        for (TDataLink* l : QList<TDataLink*>(links_)) l->updateState();
    }
}

// deUpdateState is handled even while the source is disabled, and it reaches links and
// OnStateChange only when the effective state really changed. Every other event is dropped while
// the source is disabled. For deFieldChange, info carries the changed TField.
void TDataSource::dataEvent(TDataEvent event, const void* info) {
    if (event == deUpdateState) {
        TDataSetState s = State();
        if (s != lastState_) {
            lastState_ = s;
            for (TDataLink* l : QList<TDataLink*>(links_)) l->updateState();
            if (OnStateChange) OnStateChange(this);
        }
        return;
    }
    if (!enabled_) return;
    notifyLinks(event, info);
    if (event == deFieldChange) {
        if (OnDataChange) OnDataChange(this, static_cast<TField*>(const_cast<void*>(info)));
    } else if (event == deRecordChange || event == deDataSetChange || event == deDataSetScroll ||
               event == deLayoutChange) {
        if (OnDataChange) OnDataChange(this, nullptr);
    } else if (event == deUpdateRecord) {
        if (OnUpdateData) OnUpdateData(this);
    }
}

void TDataSource::notifyLinks(TDataEvent event, const void* info) {
    for (TDataLink* l : QList<TDataLink*>(links_)) l->dataEvent(event, info);
}

// --- TDataLink ------------------------------------------------------------------------

TDataLink::~TDataLink() {
    if (dataSource_) dataSource_->links_.removeAll(this);
}

// Leaves the old source before joining the new one, then recomputes the flags at once so the
// control reflects the new source.
void TDataLink::SetDataSource(TDataSource* source) {
    if (source == dataSource_) return;
    if (dataSource_) dataSource_->links_.removeAll(this);
    dataSource_ = source;
    if (dataSource_) dataSource_->links_.append(this);
    updateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

// Active needs a source that is set and enabled, with an open dataset. Editing also needs the link
// not to be ReadOnly. Entering or leaving editing clears modified_, so a change left from an
// earlier edit is never written later. ActiveChanged fires before EditingChanged.
void TDataLink::updateState() {
    bool active = dataSource_ && dataSource_->Enabled() && dataSource_->DataSet() &&
                  dataSource_->DataSet()->Active();
    if (active != active_) {
        active_ = active;
        ActiveChanged();
    }
    TDataSetState s = active_ ? dataSource_->DataSet()->State() : dsInactive;
    bool editing = (s == dsEdit || s == dsInsert) && !ReadOnly;
    if (editing != editing_) {
        editing_ = editing;
        modified_ = false;
        EditingChanged();
    }
}

// The answer is editing_ as it stands after the call, so it is false when AutoEdit or ReadOnly
// blocked the edit.
bool TDataLink::Edit() {
    if (!ReadOnly && dataSource_) dataSource_->Edit();
    return editing_;
}

// updating_ stops re-entry while UpdateData writes the control's value, since that write can raise
// events that lead back here. The Reset guard clears the flag even when UpdateData throws;
// modified_ is cleared only after a successful write.
void TDataLink::UpdateRecord() {
    if (updating_) return;
    updating_ = true;
    struct Reset { bool& b; ~Reset() { b = false; } } reset{updating_};
    UpdateData();
    modified_ = false;
}

// Field and record changes are ignored while this link is writing its own value. For
// deDataSetScroll, info points to an int distance, and null counts as 0. deUpdateRecord writes
// only when the control reported a change.
void TDataLink::dataEvent(TDataEvent event, const void* info) {
    switch (event) {
    case deFieldChange:
    case deRecordChange:
        if (!updating_) RecordChanged(static_cast<TField*>(const_cast<void*>(info)));
        break;
    case deDataSetChange:
        DataSetChanged();
        break;
    case deDataSetScroll:
        DataSetScrolled(info ? *static_cast<const int*>(info) : 0);
        break;
    case deLayoutChange:
    case deFieldListChange:
        LayoutChanged();
        break;
    case deUpdateRecord:
        if (modified_) UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(static_cast<TField*>(const_cast<void*>(info)));
        break;
    default:
        break;
    }
}

// --- TFieldDataLink ------------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const QString& name) {
    if (name == fieldName_) return;
    fieldName_ = name;
    updateField();
}

// The field is looked up only while the link is active, and an unknown name gives null.
// OnDataChange fires whenever the bound field object changes, including a change to null.
void TFieldDataLink::updateField() {
    TField* f = nullptr;
    if (Active() && !fieldName_.isEmpty()) f = DataSet()->FindField(fieldName_);
    if (f != field_) {
        field_ = f;
        if (OnDataChange) OnDataChange();
    }
}

void TFieldDataLink::ActiveChanged() {
    updateField();
    if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) OnEditingChange();
}

// A layout change may replace the field objects, so the field is rebound before the record
// refresh.
void TFieldDataLink::LayoutChanged() {
    updateField();
    RecordChanged(nullptr);
}

// A null field means the whole record changed. A change to any field other than the bound one is
// ignored.
void TFieldDataLink::RecordChanged(TField* field) {
    if (!field || field == field_) {
        if (OnDataChange) OnDataChange();
    }
}

void TFieldDataLink::UpdateData() {
    if (OnUpdateData) OnUpdateData();
}
