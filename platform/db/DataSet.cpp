/*
 * Implements the base dataset: a state machine over a cursor that subclasses supply through the
 * Internal* calls and GetRecord. The current record lives in active_ and the edit snapshot in
 * old_. fetch fills a buffer, working out calculated fields and applying the filter. Opening,
 * navigation and editing each check the state, move the cursor, then report through DataEvent to
 * the attached data sources and through notify to the Before/After handlers. DisableControls holds
 * those reports back, and every report or close adds to a process-wide change counter.
 */
#include "platform/db/DataSet.h"

#include <atomic>

#include "platform/db/DataSource.h"
#include "platform/db/FieldValue.h"

namespace {
// Write states let SetFieldValue store a value. The internal subset also lifts the read-only,
// calculated-field and fit checks, and skips OnValidate, OnChange and the change notification.
bool isWriteState(TDataSetState s) {
    return s == dsEdit || s == dsInsert || s == dsSetKey || s == dsCalcFields || s == dsFilter ||
           s == dsNewValue || s == dsInternalCalc;
}
bool isInternalState(TDataSetState s) {
    return s == dsCalcFields || s == dsFilter || s == dsNewValue || s == dsInternalCalc;
}
// Every change reaches the sources through DataEvent (or, for a subclass
// that moved its cursor, through Resync); closing also counts, as a
// dataset being destroyed tells no one.
std::atomic<quint64> g_changes{0};
// Relaxed atomic increments: the count stays exact across threads but orders no other memory.
void changed() { g_changes.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

quint64 TDataSet::Changes() { return g_changes.load(std::memory_order_relaxed); }

// Publishes AutoCalcFields (default true), Filter and Filtered (default false) as properties, each
// with its getter and setter.
JA_DEFINE_CLASS(TDataSet, TComponent, [](TClassBuilder<TDataSet>& b) {
    b.Boolean("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::AutoCalcFields, true);
    b.String("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
    b.Boolean("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered, false);
})

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), fields_(this), fieldDefs_(this) {}

// The first loop depends on each SetDataSet(nullptr) taking that source out of dataSources_.
// Fields are then removed from last to first.
TDataSet::~TDataSet() {
    // Subclasses close themselves in their destructors (InternalClose is
    // theirs); what is left here is unlinking.
    while (!dataSources_.isEmpty()) dataSources_.last()->SetDataSet(nullptr);
    if (defaultFields_) DestroyDefaultFields();
    while (fields_.Count() > 0) {
        TField* f = fields_.list_.last();
        fields_.remove(f);
    }
}

// --- state ---------------------------------------------------------------------

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckInactive() const {
    if (state_ != dsInactive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"));
}

void TDataSet::SetState(TDataSetState state) {
    if (state_ == state) return;
    state_ = state;
    DataEvent(deUpdateState);
}

void TDataSet::checkCanModify() const {
    if (!CanModify()) throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::SetActive(bool active) {
    if (active == Active() && state_ != dsOpening) return;
    if (active) {
        notify(BeforeOpen);
        state_ = dsOpening;
        // When opening fails, the dataset goes back to inactive, InternalClose is tried with its
        // own errors swallowed, generated fields are dropped, and the original error is rethrown.
        try {
            openCursor();
        } catch (...) {
            state_ = dsInactive;
            try { InternalClose(); } catch (...) {}
            if (defaultFields_) DestroyDefaultFields();
            throw;
        }
        state_ = dsBrowse;
        // After a new generation, the first record is read: bof is true, and eof is true only for
        // an empty result. AfterScroll fires only when there is a record.
        ++generation_;
        modified_ = false;
        InternalFirst();
        hasRecord_ = fetch(active_, gmNext) == grOK;
        if (!hasRecord_) clearBuffer(active_);
        bof_ = true;
        eof_ = !hasRecord_;
        DataEvent(deUpdateState);
        notify(AfterOpen);
        if (hasRecord_) doAfterScroll();
    } else {
        // A pending edit or insert is cancelled, not posted, before closing.
        if (state_ == dsEdit || state_ == dsInsert) Cancel();
        notify(BeforeClose);
        closeCursor();
        DataEvent(deUpdateState);
        notify(AfterClose);
    }
}

void TDataSet::CloseForDestroy() {
    if (state_ == dsInactive) return;
    // Switching to browse drops a pending edit without Cancel's events. If closing throws, the
    // state is still forced to inactive and the error is swallowed.
    state_ = dsBrowse;  // a pending edit is dropped
    try {
        closeCursor();
    } catch (...) {
        state_ = dsInactive;
    }
}

void TDataSet::openCursor() {
    InternalOpen();
    fieldDefs_.SetUpdated(true);
    // With no persistent fields, one field is made for each definition and flagged as default, so
    // closing destroys them again.
    if (fields_.Count() == 0) {
        defaultFields_ = true;
        // Back puts dsOpening back on every exit, even when CreateField throws, while the state is
        // briefly inactive.
        struct Back { TDataSetState& s; ~Back() { s = dsOpening; } } back{state_};
        state_ = dsInactive;  // fields are added to a closed dataset
        for (int i = 0; i < fieldDefs_.Count(); ++i) {
            const TFieldDef& def = fieldDefs_[i];
            // Types without a field class (cursor, ADT, ...) are left out.
            if (TField* probe = CreateFieldOfType(def.DataType, nullptr)) {
                delete probe;
                def.CreateField(this, this);
            }
        }
    }
    // Binding and clearing come after the field list is final, so each buffer gets one slot per
    // field.
    bindFields();
    clearBuffer(active_);
    clearBuffer(old_);
}

void TDataSet::bindFields() {
    for (TField* f : fields_) {
        f->fieldNo_ = 0;
        // Calculated, lookup and aggregate fields keep number 0. An internal calc field without a
        // definition is allowed; a data field without one raises an error that names the dataset
        // when it has a name.
        if (f->fieldKind_ != fkData && f->fieldKind_ != fkInternalCalc) continue;
        const TFieldDef* def = fieldDefs_.Find(f->fieldName_);
        if (!def) {
            if (f->fieldKind_ == fkInternalCalc) continue;
            throw EDatabaseError(Name().isEmpty()
                                     ? QStringLiteral("Field '%1' not found").arg(f->fieldName_)
                                     : QStringLiteral("%1: Field '%2' not found").arg(Name(), f->fieldName_));
        }
        f->fieldNo_ = def->FieldNo;
    }
}

void TDataSet::closeCursor() {
    // InternalClose runs first. Counters, buffers, field numbers and flags are then reset, so a
    // closed dataset reads as empty with bof and eof both true.
    InternalClose();
    state_ = dsInactive;
    ++generation_;
    changed();
    if (defaultFields_) DestroyDefaultFields();
    for (TField* f : fields_) f->fieldNo_ = 0;
    active_ = TRecordBuffer();
    old_ = TRecordBuffer();
    hasRecord_ = false;
    bof_ = eof_ = true;
    modified_ = false;
}

void TDataSet::DestroyDefaultFields() {
    defaultFields_ = false;
    TDataSetState keep = state_;
    state_ = dsInactive;  // Clear refuses to run on an open dataset
    fields_.Clear();
    state_ = keep;
}

void TDataSet::clearBuffer(TRecordBuffer& buffer) const {
    // Every slot becomes null, one per current field. A null bookmark and recordId -1 mark a
    // buffer that holds no record.
    buffer.values.clear();
    buffer.values.resize(fields_.Count());
    buffer.bookmark = TBookmark();
    buffer.bookmarkFlag = bfCurrent;
    buffer.recordId = -1;
}

void TDataSet::Refresh() {
    // Any pending edit is posted or cancelled first. The bookmark is taken before the reopen, so
    // the cursor returns to that record when it still exists, else to the first record.
    CheckBrowseMode();
    notify(BeforeRefresh);
    TBookmark where = GetBookmark();
    InternalRefresh();
    bindFields();  // the source may have new definitions
    ++generation_;
    if (!where.isNull() && BookmarkValid(where)) {
        InternalGotoBookmark(where);
        Resync();
    } else {
        InternalFirst();
        hasRecord_ = fetch(active_, gmNext) == grOK;
        if (!hasRecord_) clearBuffer(active_);
        bof_ = true;
        eof_ = !hasRecord_;
    }
    DataEvent(deDataSetChange);
    notify(AfterRefresh);
}

void TDataSet::InternalRefresh() {
    InternalClose();
    InternalOpen();
}

// --- fields ------------------------------------------------------------------------

QList<TField*> TDataSet::GetFieldList(const QString& names) const {
    QList<TField*> list;
    // Names are split at ';' and blanks are skipped: "A; ;B" gives fields A and B.
    for (const QString& n : names.split(u';')) {
        QString name = n.trimmed();
        if (name.isEmpty()) continue;
        list.append(fields_.FieldByName(name));
    }
    return list;
}

QVariant TDataSet::FieldValues(const QString& name) const {
    QList<TField*> list = GetFieldList(name);
    // One field gives its plain value; any other count, including none, gives a list.
    if (list.size() == 1) return list.first()->Value();
    QVariantList values;
    for (TField* f : list) values.append(f->Value());
    return values;
}

void TDataSet::SetFieldValues(const QString& name, const QVariant& value) {
    QList<TField*> list = GetFieldList(name);
    if (list.size() == 1) {
        list.first()->SetValue(value);
        return;
    }
    // Missing list entries read as null, so "A;B" with a one-item list sets B to null.
    QVariantList values = value.toList();
    for (int i = 0; i < list.size(); ++i) list[i]->SetValue(values.value(i));
}

void TDataSet::GetFieldNames(QStringList& names) const {
    names.clear();
    // Fields come before definitions, so a dataset with no fields still lists the names of its
    // definitions.
    if (fields_.Count() > 0) {
        for (TField* f : fields_) names << f->FieldName();
    } else {
        for (int i = 0; i < fieldDefs_.Count(); ++i) names << fieldDefs_[i].Name;
    }
}

QVariant TDataSet::GetFieldValue(const TField* field) const {
    // A set current_ buffer is read instead of the active record. Without one, an inactive,
    // opening or empty dataset gives null.
    const TRecordBuffer* buf = current_;
    if (!buf) {
        if (state_ == dsInactive || state_ == dsOpening) return {};
        if (!hasRecord_) return {};
        buf = &active_;
    }
    int i = field->index_;
    // An index beyond the buffer reads as null instead of failing.
    if (i < 0 || i >= buf->values.size()) return {};
    return buf->values.at(i);
}

QVariant TDataSet::GetOldFieldValue(const TField* field) const {
    // In edit this returns the snapshot taken by Edit. In insert there is no old value. In any
    // other state it returns the current value.
    if (state_ == dsEdit) {
        int i = field->index_;
        return i >= 0 && i < old_.values.size() ? old_.values.at(i) : QVariant();
    }
    if (state_ == dsInsert) return {};
    return GetFieldValue(field);
}

void TDataSet::SetFieldValue(TField* field, const QVariant& value) {
    CheckActive();
    if (!isWriteState(state_))
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    const bool internal = isInternalState(state_);
    if (field->fieldKind_ == fkCalculated && !internal)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
    if (field->fieldKind_ == fkLookup && !internal) {
        // Assigning a lookup field picks the key that gives this result.
        if (field->ReadOnly)
            throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
        // Writing a lookup field searches the lookup dataset's result field for the value and
        // stores the matching key into the key fields. A null value, or no lookup dataset, clears
        // the keys; several keys take the entries of a list.
        QList<TField*> keys = GetFieldList(field->KeyFields);
        QVariant k;
        if (!value.isNull() && field->LookupDataSet())
            k = field->LookupDataSet()->Lookup(field->LookupResultField, value, field->LookupKeyFields);
        if (keys.size() == 1) {
            keys.first()->SetValue(k);
        } else {
            QVariantList kl = k.toList();
            for (int i = 0; i < keys.size(); ++i) keys[i]->SetValue(kl.value(i));
        }
        return;
    }
    // dsSetKey lets read-only fields take search values.
    if (field->ReadOnly && !internal && state_ != dsSetKey)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
    TRecordBuffer& buf = current_ ? *current_ : active_;
    int i = field->index_;
    if (i < 0) throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(field->DisplayName()));
    // The buffer grows when fields were added after it was sized.
    if (buf.values.size() < fields_.Count()) buf.values.resize(fields_.Count());
    // What the user types is refused when it does not fit; values the
    // dataset computes itself keep the field's own rule.
    if (!internal) dbvalue::CheckFits(value, field->DataType(), field->Size(), field->DisplayName());
    QVariant converted = field->ConvertValue(value);
    if (!internal && field->OnValidate) {
        struct Reset {
            TField* f;
            ~Reset() { f->validating_ = nullptr; }
        } reset{field};
        field->validating_ = &converted;
        field->OnValidate(field);
    }
    buf.values[i] = converted;
    if (internal) return;
    modified_ = true;
    if (field->OnChange) field->OnChange(field);
    // After each user change, calculated fields are worked out again on active_ when
    // AutoCalcFields is on.
    if (AutoCalcFields) CalculateFields(active_);
    DataEvent(deFieldChange, field);
}

// --- navigation ------------------------------------------------------------------------

TGetResult TDataSet::fetch(TRecordBuffer& buffer, TGetMode mode) {
    for (;;) {
        // A buffer sized for a different field count is rebuilt before GetRecord fills it.
        if (buffer.values.size() != fields_.Count()) {
            buffer.values.clear();
            buffer.values.resize(fields_.Count());
        }
        TGetResult r = GetRecord(buffer, mode);
        if (r != grOK) return r;
        CalculateFields(buffer);
        // Records that FilterAccepts refuses are skipped, unless FiltersRecords() is true, in
        // which case every record read is taken. A refused gmCurrent read continues with gmNext,
        // so the loop moves on.
        if (FiltersRecords() || FilterAccepts(buffer)) return grOK;
        if (mode == gmCurrent) mode = gmNext;
    }
}

void TDataSet::doBeforeScroll() { notify(BeforeScroll); }
void TDataSet::doAfterScroll() { notify(AfterScroll); }

void TDataSet::Resync() {
    changed();
    TGetResult r = fetch(active_, gmCurrent);
    // If the current record cannot be read, the one before it is taken. With neither, the dataset
    // reads as empty.
    if (r != grOK) r = fetch(active_, gmPrior);
    hasRecord_ = r == grOK;
    if (!hasRecord_) {
        clearBuffer(active_);
        bof_ = eof_ = true;
    } else {
        bof_ = eof_ = false;
    }
}

void TDataSet::setEmptyPosition() {
    clearBuffer(active_);
    hasRecord_ = false;
    bof_ = eof_ = true;
}

void TDataSet::First() {
    CheckBrowseMode();
    doBeforeScroll();
    InternalFirst();
    hasRecord_ = fetch(active_, gmNext) == grOK;
    if (!hasRecord_) setEmptyPosition();
    bof_ = true;
    eof_ = !hasRecord_;
    DataEvent(deDataSetChange);
    doAfterScroll();
}

void TDataSet::Last() {
    CheckBrowseMode();
    doBeforeScroll();
    InternalLast();
    hasRecord_ = fetch(active_, gmPrior) == grOK;
    if (!hasRecord_) setEmptyPosition();
    eof_ = true;
    bof_ = !hasRecord_;
    DataEvent(deDataSetChange);
    doAfterScroll();
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    // A distance of zero, or an empty dataset, moves nothing and only sets the flag for that
    // direction, with no scroll handlers called.
    if (distance == 0 || !hasRecord_) {
        if (distance > 0) eof_ = true;
        if (distance < 0) bof_ = true;
        return 0;
    }
    // When already at the end in the direction asked, the call returns 0 without any events.
    if ((distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
    doBeforeScroll();
    int moved = 0;
    TGetMode mode = distance > 0 ? gmNext : gmPrior;
    int steps = distance > 0 ? distance : -distance;
    // active_ and scratch_ trade places on each step, so active_ always holds the last record
    // reached.
    TRecordBuffer& buf = scratch_;
    while (moved < steps) {
        // Read into the spare buffer as into a fresh one, reusing its storage.
        for (QVariant& v : buf.values) v.clear();
        buf.bookmark = TBookmark{};
        buf.bookmarkFlag = bfCurrent;
        buf.recordId = -1;
        if (fetch(buf, mode) != grOK) {
            // Past the end: the cursor goes back to the record we stand on.
            if (mode == gmNext) eof_ = true; else bof_ = true;
            // For example, MoveBy(5) with two records ahead moves 2, sets eof, puts the cursor
            // back on the second record and returns 2.
            InternalGotoBookmark(active_.bookmark);
            break;
        }
        std::swap(active_, buf);
        ++moved;
        if (mode == gmNext) bof_ = false; else eof_ = false;
    }
    if (moved > 0) {
        int d = distance > 0 ? moved : -moved;
        // The scroll event carries a pointer to the signed count actually moved.
        DataEvent(deDataSetScroll, &d);
    }
    // AfterScroll fires even when no step succeeded.
    doAfterScroll();
    return distance > 0 ? moved : -moved;
}

void TDataSet::Next() {
    // At eof, Next does nothing; on a closed dataset, CheckActive throws.
    if (Active() && !eof_) MoveBy(1);
    else CheckActive();
}

void TDataSet::Prior() {
    if (Active() && !bof_) MoveBy(-1);
    else CheckActive();
}

bool TDataSet::IsEmpty() const {
    if (!Active()) return true;
    // A record being inserted counts as content, even in an otherwise empty dataset.
    if (state_ == dsInsert) return false;
    return !hasRecord_;
}

int TDataSet::RecNo() const {
    // Gives -1 during insert and 0 when the dataset is inactive or empty.
    if (!Active() || !hasRecord_ || state_ == dsInsert) return state_ == dsInsert ? -1 : 0;
    return GetRecNo();
}

int TDataSet::GetRecNo() const {
    // Walks the records that pass the filter up to the current one.
    auto* self = const_cast<TDataSet*>(this);
    TBookmark here = active_.bookmark;
    TRecordBuffer buf;
    int n = 0, found = 0;
    TDataSetState keep = state_;
    self->InternalFirst();
    while (self->fetch(buf, gmNext) == grOK) {
        ++n;
        // Numbers count from 1 over the records that pass the filter, at the cost of a walk from
        // the start. The result is 0 when the bookmark is never met. The cursor is put back on the
        // bookmark afterwards.
        if (buf.bookmark == here) { found = n; break; }
    }
    self->state_ = keep;
    self->InternalGotoBookmark(here);
    return found;
}

void TDataSet::SetRecNo(int recNo) {
    CheckBrowseMode();
    // Numbers below 1, and the current number, are ignored. RecNo itself walks the records.
    if (recNo < 1 || recNo == RecNo()) return;
    doBeforeScroll();
    InternalSetRecNo(recNo);
    Resync();
    DataEvent(deDataSetChange);
    doAfterScroll();
}

void TDataSet::InternalSetRecNo(int recNo) {
    TBookmark here = active_.bookmark;
    TRecordBuffer buf;
    InternalFirst();
    // After recNo reads the cursor stands on that record: for 3, three gmNext reads. Past the end
    // it goes back to where it was, and Resync then reads that record.
    for (int i = 0; i < recNo; ++i) {
        if (fetch(buf, gmNext) != grOK) {
            if (!here.isNull()) InternalGotoBookmark(here);
            return;
        }
    }
}

bool TDataSet::GetRecordValues(int recNo, QVariantList& values) {
    CheckActive();
    // The range check counts every record, which is a full walk.
    if (recNo < 1 || recNo > GetRecordCount()) return false;
    TRecordBuffer buf;
    const bool had = hasRecord_;
    const TBookmark here = active_.bookmark;
    TGetResult r = grError;
    {
        // Control updates are held back while the cursor wanders. Back undoes the count and
        // returns the cursor on every exit (to the first record when there was none), swallowing
        // errors there. active_ is never touched.
        disableCount_++;
        struct Back {
            TDataSet* ds; bool had; TBookmark here;
            ~Back() {
                ds->disableCount_--;
                try {
                    if (had) ds->InternalGotoBookmark(here);
                    else ds->InternalFirst();
                } catch (...) {}
            }
        } back{this, had, here};
        InternalSetRecNo(recNo);
        r = fetch(buf, gmCurrent);
    }
    if (r != grOK) return false;
    values = buf.values;
    return true;
}

int TDataSet::RecordCount() const {
    CheckActive();
    return GetRecordCount();
}

int TDataSet::GetRecordCount() const { return CountRecords(); }

int TDataSet::CountRecords() const {
    auto* self = const_cast<TDataSet*>(this);
    TBookmark here = active_.bookmark;
    TRecordBuffer buf;
    int n = 0;
    self->InternalFirst();
    while (self->fetch(buf, gmNext) == grOK) ++n;
    // A bookmark that is no longer valid sends the cursor to the first record.
    if (!here.isNull() && BookmarkValid(here)) self->InternalGotoBookmark(here);
    else self->InternalFirst();
    return n;
}

// --- bookmarks -----------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const {
    // There is no bookmark while inactive, empty or inserting.
    if (!Active() || !hasRecord_ || state_ == dsInsert) return {};
    return active_.bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
    CheckBrowseMode();
    if (bookmark.isNull() || !BookmarkValid(bookmark))
        throw EDatabaseError(QStringLiteral("Record not found"));
    doBeforeScroll();
    InternalGotoBookmark(bookmark);
    Resync();
    DataEvent(deDataSetChange);
    doAfterScroll();
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // Bookmarks are ordered by their value.
    if (a.value == b.value) return 0;
    return a.value < b.value ? -1 : 1;
}

// --- editing -------------------------------------------------------------------------------

void TDataSet::runWithErrorEvent(const TDataSetErrorEvent& handler, const std::function<void()>& op) {
    // daRetry runs the operation again, for as long as the handler keeps asking. daFail rethrows
    // the original error and daAbort raises EAbort. Only std::exception reaches the handler, and
    // without a handler it propagates at once.
    for (;;) {
        try {
            op();
            return;
        } catch (const std::exception& e) {
            if (!handler) throw;
            TDataAction action = daFail;
            handler(this, e, action);
            if (action == daFail) throw;
            if (action == daAbort) throw EAbort();
        }
    }
}

void TDataSet::InternalInitRecord(TRecordBuffer& buffer) {
    clearBuffer(buffer);
}

void TDataSet::InternalPost(TRecordBuffer&, bool, bool) {
    // The base dataset cannot write; a writable subclass replaces InternalPost and InternalDelete.
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::InternalDelete() {
    throw EDatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::Edit() {
    // Calling this while already editing does nothing; on an empty dataset Edit turns into Append.
    if (state_ == dsEdit || state_ == dsInsert) return;
    CheckActive();
    checkCanModify();
    if (!hasRecord_) {
        Append();
        return;
    }
    notify(BeforeEdit);
    runWithErrorEvent(OnEditError, [this] { InternalEdit(); });
    // The snapshot is taken after InternalEdit, so Cancel and GetOldFieldValue see the record as
    // it stood when editing began.
    old_ = active_;
    modified_ = false;
    SetState(dsEdit);
    DataEvent(deRecordChange);
    notify(AfterEdit);
}

void TDataSet::Insert() { insertOrAppend(false); }
void TDataSet::Append() { insertOrAppend(true); }

void TDataSet::insertOrAppend(bool append) {
    // A pending edit is posted or cancelled first. insertReturn_ keeps the record to return to if
    // the insert is cancelled.
    CheckBrowseMode();
    checkCanModify();
    notify(BeforeInsert);
    doBeforeScroll();
    insertReturn_ = hasRecord_ ? active_.bookmark : TBookmark();
    runWithErrorEvent(OnEditError, [this] { InternalInsert(); });
    appending_ = append;
    InternalInitRecord(active_);
    if (active_.values.size() != fields_.Count()) active_.values.resize(fields_.Count());
    // bfEOF marks an Append and bfInserted an Insert, for InternalPost to read.
    active_.bookmarkFlag = append ? bfEOF : bfInserted;
    old_ = active_;
    hasRecord_ = true;
    bof_ = eof_ = false;
    SetState(dsInsert);
    // If OnNewRecord throws, the dataset goes back to browse on the remembered record (or the
    // first), reports the change, and rethrows.
    try {
        if (OnNewRecord) OnNewRecord(this);
    } catch (...) {
        state_ = dsBrowse;
        if (!insertReturn_.isNull() && BookmarkValid(insertReturn_)) {
            InternalGotoBookmark(insertReturn_);
            Resync();
        } else {
            InternalFirst();
            hasRecord_ = fetch(active_, gmNext) == grOK;
            if (!hasRecord_) setEmptyPosition();
        }
        DataEvent(deUpdateState);
        DataEvent(deDataSetChange);
        throw;
    }
    // modified_ is cleared after OnNewRecord, so defaults set there do not count. A record left
    // untouched is therefore cancelled, not posted, by CheckBrowseMode.
    modified_ = false;
    CalculateFields(active_);
    DataEvent(deDataSetChange);
    notify(AfterInsert);
    doAfterScroll();
}

void TDataSet::UpdateRecord() {
    if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    // deUpdateRecord goes out even while control updates are held back, so attached controls can
    // write their pending edits before a post.
    DataEvent(deUpdateRecord);
}

void TDataSet::Post() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    UpdateRecord();
    for (TField* f : fields_) {
        // Only writable data fields are checked. The first empty one takes the focus and raises an
        // error naming it.
        if (f->Required && f->fieldKind_ == fkData && !f->ReadOnly && f->Value().isNull()) {
            f->FocusControl();
            throw EDatabaseError(QStringLiteral("Поле \"%1\" должно быть заполнено").arg(f->DisplayName()));
        }
    }
    notify(BeforePost);
    const bool inserting = state_ == dsInsert;
    // appending_ tells InternalPost the insert came from Append. Resync then reads again the
    // record at the cursor.
    runWithErrorEvent(OnPostError, [&] { InternalPost(active_, inserting, appending_); });
    ++generation_;
    appending_ = false;
    state_ = dsBrowse;
    modified_ = false;
    Resync();
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    notify(AfterPost);
}

void TDataSet::Cancel() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(deCheckBrowseMode);
    notify(BeforeCancel);
    const bool wasInsert = state_ == dsInsert;
    InternalCancel();
    state_ = dsBrowse;
    appending_ = false;
    modified_ = false;
    // An insert goes back to the record kept in insertReturn_, or to the first record. An edit
    // restores the snapshot from old_.
    if (wasInsert) {
        if (!insertReturn_.isNull() && BookmarkValid(insertReturn_)) {
            InternalGotoBookmark(insertReturn_);
            Resync();
        } else {
            InternalFirst();
            hasRecord_ = fetch(active_, gmNext) == grOK;
            if (!hasRecord_) setEmptyPosition();
            bof_ = true;
        }
    } else {
        active_ = old_;
    }
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    notify(AfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting a record still being inserted only cancels it.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (!hasRecord_) throw EDatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkCanModify();
    DataEvent(deCheckBrowseMode);
    notify(BeforeDelete);
    doBeforeScroll();
    // Unposted edits are dropped first. Afterwards Resync lands on the record now at the cursor,
    // or on the one before it.
    if (state_ == dsEdit) active_ = old_;
    runWithErrorEvent(OnDeleteError, [this] { InternalDelete(); });
    ++generation_;
    state_ = dsBrowse;
    modified_ = false;
    Resync();
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
    notify(AfterDelete);
    doAfterScroll();
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    DataEvent(deCheckBrowseMode);
    if (state_ == dsEdit || state_ == dsInsert) {
        // Controls push their edits first. Only a changed record is posted; an untouched one is
        // cancelled.
        UpdateRecord();
        if (modified_) Post();
        else Cancel();
    }
}

void TDataSet::AppendRecord(const QVariantList& values) {
    Append();
    // Values go to fields by position: non-data fields are skipped, extra values are ignored, and
    // fields past the end of the list keep their initial values.
    for (int i = 0; i < values.size() && i < fields_.Count(); ++i)
        if (fields_[i]->fieldKind_ == fkData) fields_[i]->SetValue(values[i]);
    Post();
}

void TDataSet::InsertRecord(const QVariantList& values) {
    Insert();
    for (int i = 0; i < values.size() && i < fields_.Count(); ++i)
        if (fields_[i]->fieldKind_ == fkData) fields_[i]->SetValue(values[i]);
    Post();
}

// --- controls -----------------------------------------------------------------------------

void TDataSet::DisableControls() {
    // Calls nest. Only the first one records the state and clears the pending flag.
    if (disableCount_++ == 0) {
        disableState_ = state_;
        pendingChange_ = false;
    }
}

void TDataSet::EnableControls() {
    // An unmatched call is ignored. The last matched call sends deUpdateState if the state
    // changed, and deDataSetChange when events were held back or the state is the same as at the
    // first DisableControls.
    if (disableCount_ == 0) return;
    if (--disableCount_ > 0) return;
    if (state_ != disableState_) DataEvent(deUpdateState);
    if (state_ != dsInactive && (pendingChange_ || state_ == disableState_)) DataEvent(deDataSetChange);
}

void TDataSet::DataEvent(TDataEvent event, const void* info) {
    changed();
    // Field and record changes also advance generation_.
    if (event == deFieldChange || event == deRecordChange) ++generation_;
    if (disableCount_ > 0) {
        pendingChange_ = true;
        // Posting pending control edits must still reach the controls.
        if (event != deUpdateRecord && event != deCheckBrowseMode) return;
    }
    // Looping over a copy lets a source detach during dispatch.
    const QList<TDataSource*> sources = dataSources_;
    for (TDataSource* s : sources) s->dataEvent(event, info);
}

void TDataSet::addDataSource(TDataSource* source) {
    // A source is listed only once, even if added twice.
    if (!dataSources_.contains(source)) dataSources_.append(source);
}

void TDataSet::removeDataSource(TDataSource* source) { dataSources_.removeAll(source); }
