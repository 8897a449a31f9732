/*
 * Implements TField: reading and writing values through the owning dataset, typed conversions
 * through dbvalue, display and edit text, lookup values with an optional cache, and blob streams
 * over an in-memory buffer. TFields holds a dataset's fields and keeps each field's index_ equal
 * to its position in the list; record buffers use that index to address values. TFieldDefs holds
 * definitions, which CreateField turns into typed fields through CreateFieldOfType. Changing a
 * field's dataset, kind or size requires the affected dataset to be inactive.
 */
#include "platform/db/Field.h"

#include <QBuffer>
#include <cmath>
#include <limits>

#include "platform/core/FormatSettings.h"
#include "platform/core/Trace.h"
#include "platform/core/Win1251.h"
#include "platform/db/BlobStream.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldValue.h"

TField::TField(TComponent* owner, TFieldType type) : TComponent(owner), dataType_(type) {}

// Leaves the dataset's list, which renumbers the remaining fields, and stops watching the lookup
// dataset.
TField::~TField() {
    if (dataSet_) dataSet_->fields_.remove(this);
    if (lookupDataSet_) RemoveFreeNotification(lookupDataSet_);
}

// Both the old and the new dataset must be inactive. A name already present in the new dataset,
// compared without regard to case, is rejected before the field is added.
void TField::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet) dataSet->CheckInactive();
    if (dataSet_) {
        dataSet_->CheckInactive();
        dataSet_->fields_.remove(this);
    }
    if (dataSet) {
        if (!fieldName_.isEmpty() && dataSet->fields_.FindField(fieldName_))
            throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(fieldName_));
        dataSet->fields_.add(this);
    }
}

// The lookup ignores this field itself, so a rename that only changes letter case passes: renaming
// "id" to "ID" finds this same field and is allowed.
void TField::SetFieldName(const QString& name) {
    if (dataSet_ && !name.isEmpty()) {
        TField* other = dataSet_->fields_.FindField(name);
        if (other && other != this)
            throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    }
    fieldName_ = name;
}

void TField::SetFieldKind(TFieldKind kind) {
    if (dataSet_) dataSet_->CheckInactive();
    fieldKind_ = kind;
}

void TField::SetSize(int size) {
    if (dataSet_) dataSet_->CheckInactive();
    // Negative sizes are clamped to 0.
    size_ = size < 0 ? 0 : size;
}

// Storage bytes for each type. Strings add one terminator byte, and wide strings use two bytes per
// character including the terminator, so a size of 10 gives 22. Types not listed give 0.
int TField::DataSize() const {
    switch (dataType_) {
    case ftString: case ftFixedChar: return size_ + 1;
    case ftWideString: return (size_ + 1) * 2;
    case ftSmallint: case ftWord: case ftBoolean: return 2;
    case ftInteger: case ftAutoInc: case ftDate: case ftTime: return 4;
    case ftFloat: case ftCurrency: case ftDateTime: case ftLargeint: return 8;
    case ftBCD: case ftFMTBcd: return 34;
    case ftTimeStamp: return 16;
    case ftBytes: return size_;
    case ftVarBytes: return size_ + 2;
    case ftGuid: return 39;
    default: return 0;
    }
}

// A negative displayWidth_ means the type's default width is used; string types use their size.
int TField::DisplayWidth() const {
    if (displayWidth_ >= 0) return displayWidth_;
    switch (dataType_) {
    case ftString: case ftFixedChar: case ftWideString: return size_;
    case ftSmallint: case ftWord: return 6;
    case ftInteger: case ftAutoInc: return 11;
    case ftLargeint: return 15;
    case ftBoolean: return 5;
    case ftDate: return 10;
    case ftTime: return 8;
    case ftDateTime: return 18;
    default: return 10;
    }
}

// Pointing at another dataset invalidates the cache, and the free notification clears the pointer
// if that dataset is destroyed.
void TField::SetLookupDataSet(TDataSet* dataSet) {
    if (lookupDataSet_ == dataSet) return;
    if (lookupDataSet_) RemoveFreeNotification(lookupDataSet_);
    lookupDataSet_ = dataSet;
    if (dataSet) FreeNotification(dataSet);
    lookupCacheValid_ = false;
}

void TField::SetLookupCache(bool on) {
    lookupCache_ = on;
    lookupCacheValid_ = false;
    lookupList_.clear();
}

void TField::RefreshLookupList() {
    lookupCacheValid_ = false;
    lookupList_.clear();
}

void TField::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == TOperation::opRemove && component == lookupDataSet_) {
        lookupDataSet_ = nullptr;
        RefreshLookupList();
    }
}

// Walks the whole lookup dataset with its controls disabled and maps the text of each key to the
// result value; when a key repeats, the first record wins. It returns to the saved bookmark when
// that is still valid, and records the generation so later changes trigger a rebuild. An inactive
// dataset leaves the cache empty and invalid.
void TField::buildLookupCache() {
    lookupList_.clear();
    TDataSet* ds = lookupDataSet_;
    if (!ds || !ds->Active()) return;
    QList<TField*> keys = ds->GetFieldList(LookupKeyFields);
    TField* result = ds->FieldByName(LookupResultField);
    TControlsDisabler off(ds);
    TBookmark where = ds->GetBookmark();
    ds->First();
    while (!ds->Eof()) {
        QVariantList kv;
        for (TField* k : keys) kv.append(k->Value());
        // A single key uses the value itself and several keys use a list, the same shape
        // CalculateFields passes in. That way KeyText produces matching strings for both the cache
        // and the query.
        QString key = dbvalue::KeyText(kv.size() == 1 ? kv.first() : QVariant(kv));
        if (!lookupList_.contains(key)) lookupList_.insert(key, result->Value());
        ds->Next();
    }
    if (!where.isNull() && ds->BookmarkValidFor(where)) ds->GotoBookmark(where);
    lookupGeneration_ = ds->Generation();
    lookupCacheValid_ = true;
}

// Returns null when the setup is incomplete. With caching on, the cache is rebuilt when it is
// invalid or the dataset's generation has moved; otherwise every call runs a Lookup, which scans
// the dataset.
QVariant TField::LookupValue(const QVariant& keys) {
    TDataSet* ds = lookupDataSet_;
    if (!ds || !ds->Active() || LookupKeyFields.isEmpty() || LookupResultField.isEmpty()) return {};
    if (lookupCache_) {
        if (!lookupCacheValid_ || lookupGeneration_ != ds->Generation()) buildLookupCache();
        return lookupList_.value(dbvalue::KeyText(keys));
    }
    return ds->Lookup(LookupKeyFields, keys, LookupResultField);
}

// While validating_ points at a value, reads return that value instead of the one the dataset
// stores.
QVariant TField::Value() const {
    if (validating_) return *validating_;
    if (!dataSet_) return {};
    return dataSet_->GetFieldValue(this);
}

void TField::SetValue(const QVariant& value) {
    // Writing needs a dataset, whereas reading without one simply yields null.
    if (!dataSet_) throw EDatabaseError(QStringLiteral("Field '%1' has no dataset").arg(DisplayName()));
    dataSet_->SetFieldValue(this, value);
}

QVariant TField::OldValue() const {
    if (!dataSet_) return {};
    return dataSet_->GetOldFieldValue(this);
}

QVariant TField::ConvertValue(const QVariant& value) const {
    return dbvalue::Convert(value, dataType_, size_, DisplayName());
}

QString TField::AsString() const {
    return dbvalue::ToText(Value(), dataType_);
}

void TField::SetAsString(const QString& text) {
    // An empty text clears every field but a string field.
    if (text.isEmpty() && dataType_ != ftString && dataType_ != ftFixedChar &&
        dataType_ != ftWideString && dataType_ != ftMemo && dataType_ != ftFmtMemo) {
        SetValue(QVariant());
        return;
    }
    SetValue(dbvalue::FromText(text, dataType_, DisplayName()));
}

// Each As* reader returns 0, false or an invalid value for null instead of converting. Non-null
// values go through dbvalue::Convert, which may throw.
int TField::AsInteger() const {
    QVariant v = Value();
    if (v.isNull()) return 0;
    return dbvalue::Convert(v, ftInteger, 0, DisplayName()).toInt();
}

qint64 TField::AsLargeInt() const {
    QVariant v = Value();
    if (v.isNull()) return 0;
    return dbvalue::Convert(v, ftLargeint, 0, DisplayName()).toLongLong();
}

double TField::AsFloat() const {
    QVariant v = Value();
    if (v.isNull()) return 0;
    return dbvalue::Convert(v, ftFloat, 0, DisplayName()).toDouble();
}

bool TField::AsBoolean() const {
    QVariant v = Value();
    if (v.isNull()) return false;
    return dbvalue::Convert(v, ftBoolean, 0, DisplayName()).toBool();
}

QDateTime TField::AsDateTime() const {
    QVariant v = Value();
    if (v.isNull()) return {};
    return dbvalue::Convert(v, ftDateTime, 0, DisplayName()).toDateTime();
}

// Byte arrays pass through unchanged; any other value is encoded as Windows-1251 text.
static QByteArray AsBytesOf(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    return cp1251::fromUnicode(v.toString());
}

QByteArray TField::AsBytes() const { return AsBytesOf(Value()); }

// Display text uses DisplayFormat. Edit text uses EditFormat and falls back to DisplayFormat when
// EditFormat is empty. A format applies only to numeric and date/time types, and integers are
// formatted through a double.
QString TField::formatDisplay(const QVariant& v, bool display) const {
    if (v.isNull()) return {};
    const QString& fmt = display ? DisplayFormat : (EditFormat.isEmpty() ? DisplayFormat : EditFormat);
    if (!fmt.isEmpty()) {
        switch (dataType_) {
        case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
            return dbvalue::FormatFloat(fmt, v.toDouble());
        case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: {
            QDateTime dt = dbvalue::Convert(v, ftDateTime, 0, DisplayName()).toDateTime();
            return FormatDateTime(fmt, dt);
        }
        default: break;
        }
    }
    return dbvalue::ToText(v, dataType_);
}

QString TField::DisplayText() const {
    QVariant v = Value();
    QString text;
    if (IsBlob()) {
        // Grids show the kind of a blob, in capitals when it holds data.
        QString kind = dataType_ == ftMemo || dataType_ == ftFmtMemo ? QStringLiteral("Memo")
                     : dataType_ == ftGraphic ? QStringLiteral("Graphic") : QStringLiteral("Blob");
        // An empty memo shows "(memo)", and one that holds text shows "(MEMO)".
        bool empty = v.isNull() || (v.typeId() == QMetaType::QByteArray ? v.toByteArray().isEmpty()
                                                                          : v.toString().isEmpty());
        text = QStringLiteral("(%1)").arg(empty ? kind.toLower() : kind.toUpper());
    } else {
        text = formatDisplay(v, true);
    }
    // OnGetText may rewrite the text; its last argument is true for display text and false for
    // edit text.
    if (OnGetText) OnGetText(const_cast<TField*>(this), text, true);
    return text;
}

QString TField::Text() const {
    // The edit text of a blob is its full content, not the kind label.
    QString text = IsBlob() ? AsString() : formatDisplay(Value(), false);
    if (OnGetText) OnGetText(const_cast<TField*>(this), text, false);
    return text;
}

// When set, OnSetText replaces the default parsing entirely.
void TField::SetText(const QString& text) {
    if (OnSetText) OnSetText(this, text);
    else SetAsString(text);
}

// Calculated and internal calculated fields can never be edited; every other kind depends on the
// field's ReadOnly flag and the dataset.
bool TField::CanModify() const {
    if (ReadOnly || !dataSet_) return false;
    if (fieldKind_ == fkCalculated || fieldKind_ == fkInternalCalc) return false;
    return dataSet_->CanModify();
}

void TField::FocusControl() {
    if (dataSet_) dataSet_->DataEvent(deFocusControl, this);
}

// Read and read/write streams start from the field's current bytes. A write stream starts empty
// and already counts as changed, so closing it always stores a value: null when nothing was
// written.
TBlobStream::TBlobStream(TField* field, TBlobStreamMode mode) : field_(field) {
    if (mode != bmWrite) data_ = field->AsBytes();
    setBuffer(&data_);
    open(mode == bmRead ? QIODevice::ReadOnly
                        : mode == bmWrite ? QIODevice::WriteOnly | QIODevice::Truncate
                                          : QIODevice::ReadWrite);
    changed_ = mode == bmWrite;
}

// Closing here commits the data, and any error is traced instead of being thrown out of the
// destructor.
TBlobStream::~TBlobStream() {
    if (!isOpen()) return;
    try {
        close();
    } catch (const std::exception& e) {
        Trace(QStringLiteral("Blob stream: ") + ExceptionText(e));
    }
}

// Only a changed stream writes back. Empty data stores null, memo types decode the bytes as
// Windows-1251 text, and other types store the bytes.
void TBlobStream::close() {
    if (!isOpen()) return;
    QBuffer::close();
    if (!changed_) return;
    changed_ = false;
    if (data_.isEmpty()) field_->SetValue(QVariant());
    else if (field_->DataType() == ftMemo || field_->DataType() == ftFmtMemo)
        field_->SetValue(cp1251::toUnicode(data_));
    else field_->SetValue(data_);
}

qint64 TBlobStream::writeData(const char* data, qint64 len) {
    changed_ = true;
    return QBuffer::writeData(data, len);
}

// A field without a dataset gets a stream with no mode checks.
std::unique_ptr<QIODevice> TField::CreateBlobStream(TBlobStreamMode mode) {
    if (dataSet_) return dataSet_->CreateBlobStream(this, mode);
    return std::make_unique<TBlobStream>(this, mode);
}

// Writing requires a field that is not ReadOnly and a dataset in edit or insert state; reading has
// no such checks.
std::unique_ptr<QIODevice> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
    if (mode != bmRead) {
        if (field->ReadOnly)
            throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
        if (state_ != dsEdit && state_ != dsInsert)
            throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    return std::make_unique<TBlobStream>(field, mode);
}

// Returns null for a type not listed here, which CreateField turns into an error.
TField* CreateFieldOfType(TFieldType type, TComponent* owner) {
    switch (type) {
    case ftString: return new TStringField(owner);
    case ftFixedChar: {
        // Same class as a string field, with its own type.
        struct TFixedCharField : TStringField {
            explicit TFixedCharField(TComponent* o) : TStringField(o, ftFixedChar) { FixedChar = true; }
        };
        return new TFixedCharField(owner);
    }
    case ftWideString: return new TWideStringField(owner);
    case ftSmallint: return new TSmallintField(owner);
    case ftInteger: return new TIntegerField(owner);
    case ftWord: return new TWordField(owner);
    case ftAutoInc: return new TAutoIncField(owner);
    case ftLargeint: return new TLargeintField(owner);
    case ftBoolean: return new TBooleanField(owner);
    case ftFloat: return new TFloatField(owner);
    case ftCurrency: return new TCurrencyField(owner);
    case ftBCD: return new TBCDField(owner);
    case ftFMTBcd: return new TFMTBCDField(owner);
    case ftDate: return new TDateField(owner);
    case ftTime: return new TTimeField(owner);
    case ftDateTime: return new TDateTimeField(owner);
    case ftTimeStamp: return new TSQLTimeStampField(owner);
    case ftBytes: return new TBytesField(owner);
    case ftVarBytes: return new TVarBytesField(owner);
    case ftBlob: return new TBlobField(owner);
    case ftMemo: return new TMemoField(owner);
    case ftFmtMemo: {
        // Formatted memo shares the memo class with its own type.
        struct TFmtMemoField : TMemoField {
            explicit TFmtMemoField(TComponent* o) : TMemoField(o, ftFmtMemo) {}
        };
        return new TFmtMemoField(owner);
    }
    case ftGraphic: return new TGraphicField(owner);
    // These blob types share TBlobField but keep their own type code.
    case ftParadoxOle: case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftOraClob: {
        struct TTypedBlobField : TBlobField {
            TTypedBlobField(TComponent* o, TFieldType t) : TBlobField(o, t) {}
        };
        return new TTypedBlobField(owner, type);
    }
    case ftVariant: return new TVariantField(owner);
    case ftGuid: return new TGuidField(owner);
    default: return nullptr;
    }
}

// --- TFields -----------------------------------------------------------------

TField* TFields::FindField(const QString& name) const {
    // Names match without regard to case, and the first match wins.
    for (TField* f : list_)
        if (f->fieldName_.compare(name, Qt::CaseInsensitive) == 0) return f;
    return nullptr;
}

TField* TFields::FieldByName(const QString& name) const {
    TField* f = FindField(name);
    if (!f) {
        QString owner = dataSet_ ? dataSet_->Name() : QString();
        // The message includes the dataset's name when it has one, as "Orders: Field 'X' not
        // found".
        throw EDatabaseError(owner.isEmpty() ? QStringLiteral("Field '%1' not found").arg(name)
                                             : QStringLiteral("%1: Field '%2' not found").arg(owner, name));
    }
    return f;
}

void TFields::add(TField* field) {
    list_.append(field);
    field->dataSet_ = dataSet_;
    field->index_ = int(list_.size()) - 1;
}

// Removing a field renumbers the rest so indexes stay contiguous: removing b from [a,b,c] gives c
// index 1. A field that is not in the list is ignored.
void TFields::remove(TField* field) {
    if (!list_.removeOne(field)) return;
    field->dataSet_ = nullptr;
    field->index_ = -1;
    for (int i = 0; i < list_.size(); ++i) list_[i]->index_ = i;
}

void TFields::Clear() {
    if (dataSet_) dataSet_->CheckInactive();
    while (!list_.isEmpty()) delete list_.last();  // the destructor unlinks it
}

// --- TFieldDefs ----------------------------------------------------------------

TField* TFieldDef::CreateField(TComponent* owner, TDataSet* dataSet) const {
    // The owner defaults to the dataset. Size is applied for the sized types, or for any type
    // whose Size is positive. If attaching to the dataset fails, the new field is deleted before
    // the error is rethrown.
    TField* f = CreateFieldOfType(DataType, owner ? owner : dataSet);
    if (!f) throw EDatabaseError(QStringLiteral("Field '%1' is of an unknown type").arg(Name));
    if (DataType == ftString || DataType == ftFixedChar || DataType == ftWideString ||
        DataType == ftBytes || DataType == ftVarBytes || DataType == ftGuid || Size > 0)
        f->SetSize(Size);
    if (auto* s = dynamic_cast<TStringField*>(f)) s->FixedChar = FixedChar || DataType == ftFixedChar;
    f->Required = Required;
    if (Precision > 0) f->Precision = Precision;
    f->SetFieldName(Name);
    if (InternalCalcField) f->SetFieldKind(fkInternalCalc);
    try {
        f->SetDataSet(dataSet);
    } catch (...) {
        delete f;
        throw;
    }
    return f;
}

TFieldDef& TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required) {
    // Each definition gets a 1-based field number equal to its position, so the first one added
    // gets 1.
    defs_.push_back(std::make_unique<TFieldDef>(name, type, size, required, int(defs_.size()) + 1));
    return *defs_.back();
}

int TFieldDefs::IndexOf(const QString& name) const {
    for (size_t i = 0; i < defs_.size(); ++i)
        if (defs_[i]->Name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

const TFieldDef* TFieldDefs::Find(const QString& name) const {
    int i = IndexOf(name);
    return i < 0 ? nullptr : defs_[size_t(i)].get();
}

void TFieldDefs::Update() {
    // Asks the dataset for its definitions only once; later calls do nothing while updated_ stays
    // set.
    if (updated_ || !dataSet_) return;
    dataSet_->InternalInitFieldDefs();
    updated_ = true;
}
