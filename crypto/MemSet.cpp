/*
 * Loads a field list and records from another dataset, a memory-dataset file or a stream into a
 * record store, and shows them through the cached dataset. InternalOpen picks the source kind
 * unless a stream load has already set it. InternalInitFieldDefs then reads the field list from
 * that source, and LoadRecords fills the store. StartFetching and FetchNextRecord hand each
 * unmarked store record to the cache through AppendFiltered. Edits in the cache are mirrored back
 * into the store by matching store numbers. SaveToStream writes the signature, field descriptors,
 * record count, records and extra data, in that order.
 */
#include "crypto/MemSet.h"

#include <QBuffer>
#include <QSaveFile>

#include "crypto/MemSet_stream.h"
#include "platform/db/Field.h"

namespace {
// A descriptor is at least a name length, a type code, a size and a flag.
constexpr qint64 MinDescriptorBytes = 13;
// Records without fields take no bytes, so their count has a fixed bound.
constexpr qint64 MaxRecordsWithoutFields = 1 << 16;

[[noreturn]] void invalid(const QString& what) { throw Exception(QStringLiteral("Invalid stream data: ") + what); }

// The read stops right after the signature, so the field count is the next value read. A short
// read counts as a read error; different bytes count as a format error.
void checkSignature(QIODevice* s) {
    QByteArray sig(MemSet::Signature.size(), Qt::Uninitialized);
    if (s->read(sig.data(), sig.size()) != sig.size()) throw Exception(QStringLiteral("Stream read error"));
    if (sig != MemSet::Signature) throw Exception(QStringLiteral("Invalid file format"));
}

int32_t readFieldCount(QIODevice* s) {
    const int32_t n = MemSet::ReadInteger(s);
    if (n < 0) invalid(QStringLiteral("negative field count"));
    // The product is computed in 64 bits, so there is no overflow. For example, 1000 fields need
    // at least 13000 bytes still unread.
    if (n * MinDescriptorBytes > s->bytesAvailable()) invalid(QStringLiteral("field count runs past the end of the stream"));
    return n;
}

int32_t readRecordCount(QIODevice* s, int32_t fields) {
    const int32_t n = MemSet::ReadInteger(s);
    if (n < 0) invalid(QStringLiteral("negative record count"));
    // Each value starts with at least a tag byte, so 10 records of 3 fields need at least 30 bytes
    // left.
    if (fields > 0 ? qint64(n) * fields > s->bytesAvailable() : n > MaxRecordsWithoutFields)
        invalid(QStringLiteral("record count runs past the end of the stream"));
    return n;
}

// Puts the device back at the saved position when the scope ends, even when reading throws.
struct StreamPosition {
    QIODevice* s;
    qint64 pos;
    ~StreamPosition() { s->seek(pos); }
};
}  // namespace

namespace MemSet {
// FieldNo is the 1-based position in the stream. Only the low byte of the type code is used.
void ReadFieldDefs(QIODevice* s, TFieldDefs& defs) {
    checkSignature(s);
    const int32_t n = readFieldCount(s);
    for (int32_t i = 0; i < n; ++i) {
        const QString name = ReadString(s);
        const int32_t code = ReadInteger(s);
        const int32_t size = ReadInteger(s);
        const bool required = ReadBoolean(s);
        if (size < 0) invalid(QStringLiteral("negative size of field %1").arg(name));
        TFieldDef& def = defs.Add(name, CodeToFieldType(code), size, required);
        def.FieldNo = i + 1;
    }
}
}  // namespace MemSet

// --- TDataStore ------------------------------------------------------------------

void TDataStore::Clear() {
    // nextId_ is kept, so store numbers stay unique even across reloads.
    records_.clear();
    FieldNames.clear();
    Current = -1;
    unmarkedFrom_ = 0;
}

void TDataStore::ResetMarks() {
    Current = records_.empty() ? -1 : 0;
    for (auto& r : records_) r->Mark = 0;
    unmarkedFrom_ = 0;
}

// Resuming at unmarkedFrom_ means handing out all n records costs one pass, not n scans. The
// record found is marked and becomes current.
bool TDataStore::NextUnmarked() {
    for (int i = unmarkedFrom_; i < Count(); ++i) {
        if (records_[size_t(i)]->Mark == 0) {
            records_[size_t(i)]->Mark = 1;
            Current = i;
            unmarkedFrom_ = i + 1;
            return true;
        }
    }
    // No unmarked record remains, so the next call returns false at once.
    unmarkedFrom_ = Count();
    return false;
}

// A linear search; on a miss, Current stays unchanged.
bool TDataStore::FindByNumber(int number) {
    for (int i = 0; i < Count(); ++i) {
        if (records_[size_t(i)]->Buffer.StoreNumber == number) {
            Current = i;
            return true;
        }
    }
    return false;
}

// Clamps Current into range, so the answer is null only for an empty store.
TCachedRecordBuffer* TDataStore::CurrentBuffer() {
    if (records_.empty()) return nullptr;
    if (Current < 0) Current = 0;
    if (Current >= Count()) Current = Count() - 1;
    return &records_[size_t(Current)]->Buffer;
}

// New records come from the cache side, so they start marked and are never fetched as source
// records.
TDataStoreRecord* TDataStore::Add() {
    auto r = std::make_unique<TDataStoreRecord>();
    r->Buffer.StoreNumber = nextId_++;
    r->Mark = 1;
    records_.push_back(std::move(r));
    Current = Count() - 1;
    return records_.back().get();
}

// The record is appended first and then moved. With 5 records and index 2, it ends at index 2 and
// becomes current. An index of -1 or 5 leaves it last.
TDataStoreRecord* TDataStore::Insert(int index) {
    const int before = Count();
    TDataStoreRecord* r = Add();
    if (index >= 0 && index < before) {
        std::unique_ptr<TDataStoreRecord> moved = std::move(records_.back());
        records_.pop_back();
        records_.insert(records_.begin() + index, std::move(moved));
        Current = index;
        // Records from index onward shift up by one, so lowering the bound keeps "no unmarked
        // record before unmarkedFrom_" true.
        unmarkedFrom_ = std::min(unmarkedFrom_, index);
    }
    return r;
}

void TDataStore::UpdateCurrent(const TDictionary& values) {
    if (TCachedRecordBuffer* b = CurrentBuffer()) b->Values.Assign(values);
}

void TDataStore::DeleteCurrent() {
    if (records_.empty()) return;
    // Current is clamped here the same way CurrentBuffer clamps it.
    const int i = Current < 0 ? 0 : std::min(Current, Count() - 1);
    records_.erase(records_.begin() + i);
    // Later records shift down, so the scan bound must not pass the gap.
    unmarkedFrom_ = std::min(unmarkedFrom_, i);
    // Deleting index 0 leaves Current at -1, which CurrentBuffer later clamps back to 0.
    Current = Current - 1;
}

void TDataStore::LoadFromStream(QIODevice* s) {
    Clear();
    checkSignature(s);
    const int32_t fields = readFieldCount(s);
    for (int32_t i = 0; i < fields; ++i) {
        FieldNames << MemSet::ReadString(s);
        // Type, size and flag are read only to move past them; record values use the stored
        // variant tags.
        MemSet::ReadInteger(s);
        MemSet::ReadInteger(s);
        MemSet::ReadByte(s);
    }
    const int32_t count = readRecordCount(s, fields);
    for (int32_t r = 0; r < count; ++r) {
        TDataStoreRecord* rec = Add();
        // Add marks records as cache-made, but loaded records must be fetchable, so their mark is
        // cleared.
        rec->Mark = 0;
        for (const QString& name : FieldNames) rec->Buffer.Values.Add(name, MemSet::ReadVariant(s));
    }
    ResetMarks();
}

void TDataStore::LoadFromDataSet(TDataSet* source) {
    Clear();
    // The source is opened if needed. On any exit, Restore closes it again if it was closed, or
    // else returns it to its old bookmark, and it swallows errors so the destructor never throws.
    TControlsDisabler disabled(source);
    const bool wasOpen = source->Active();
    source->Open();
    const TBookmark where = source->GetBookmark();
    struct Restore {
        TDataSet* ds;
        bool open;
        TBookmark where;
        ~Restore() {
            try {
                if (!open) ds->Close();
                else if (!where.isNull() && ds->BookmarkValidFor(where)) ds->GotoBookmark(where);
            } catch (...) {
            }
        }
    } restore{source, wasOpen, where};
    try {
        // A failure to move to the first record is ignored, and reading starts wherever the source
        // stands.
        source->First();
    } catch (const std::exception&) {
    }
    // The names come from every source field, including those whose values fail to read below.
    for (TField* f : source->Fields()) FieldNames << f->FieldName();
    while (!source->Eof()) {
        TDataStoreRecord* rec = Add();
        rec->Mark = 0;
        for (TField* f : source->Fields()) {
            try {
                rec->Buffer.Values.Add(f->FieldName(), MemSet::FieldValueToVariant(f));
            } catch (const std::exception&) {
                // A value that cannot be read stays missing from this record.
            }
        }
        source->Next();
    }
    ResetMarks();
}

// --- TMemoryDataSet ------------------------------------------------------------------

TMemoryDataSet::TMemoryDataSet(TComponent* owner) : TCachedDataSet(owner) {}

TMemoryDataSet::~TMemoryDataSet() {
    try {
        Close();
    } catch (...) {
    }
    // Stops the source from notifying this object after it is gone.
    if (dataSet_) dataSet_->RemoveFreeNotification(this);
}

void TMemoryDataSet::SetDataSet(TDataSet* dataSet) {
    if (dataSet == this)
        throw Exception(QStringLiteral("Value for the DataSet property must be different from the component itself"));
    // The file name is cleared even when the same dataset is set again.
    fileName_.clear();
    if (dataSet_ == dataSet) return;
    if (dataSet_) dataSet_->RemoveFreeNotification(this);
    dataSet_ = dataSet;
    // Registers for a removal notice, so Notification can drop the pointer when the source is
    // destroyed.
    if (dataSet_) dataSet_->FreeNotification(this);
}

void TMemoryDataSet::SetFileName(const QString& name) {
    // SetDataSet clears fileName_, so it has to run before the new name is stored.
    SetDataSet(nullptr);
    fileName_ = name;
}

void TMemoryDataSet::Notification(TComponent* component, TOperation operation) {
    TCachedDataSet::Notification(component, operation);
    if (operation == TOperation::opRemove && component == dataSet_) dataSet_ = nullptr;
}

// Restore puts back kind_ and clears the stream whether Open succeeds or throws, so a later
// opening uses DataSet or FileName again.
void TMemoryDataSet::LoadFromStream(QIODevice* stream) {
    const TSourceKind keep = kind_;
    struct Restore {
        TMemoryDataSet* ds;
        TSourceKind kind;
        ~Restore() {
            ds->kind_ = kind;
            ds->stream_ = nullptr;
            ds->loadingStream_ = false;
        }
    } restore{this, keep};
    TControlsDisabler disabled(Active() ? this : nullptr);
    Close();
    kind_ = skStream;
    stream_ = stream;
    // This flag keeps InternalOpen from replacing skStream with a kind taken from DataSet or
    // FileName.
    loadingStream_ = true;
    Open();
}

void TMemoryDataSet::SaveToStream(QIODevice* stream) {
    CheckBrowseMode();
    QList<TField*> saved;
    // Calculated fields are left out of both the descriptors and the records.
    for (TField* f : Fields())
        if (f->FieldKind() != fkCalculated) saved << f;
    if (stream->write(MemSet::Signature) != MemSet::Signature.size())
        throw Exception(QStringLiteral("Stream write error"));
    MemSet::WriteInteger(stream, int32_t(saved.size()));
    for (TField* f : saved) {
        MemSet::WriteString(stream, f->FieldName());
        MemSet::WriteInteger(stream, MemSet::FieldTypeToCode(f->DataType()));
        MemSet::WriteInteger(stream, f->Size());
        MemSet::WriteBoolean(stream, f->Required);
    }
    // The count comes before the records, so they are gathered first.
    QByteArray records;
    // The count must be known before the records are written, so the records go to a memory buffer
    // first.
    QBuffer buf(&records);
    buf.open(QIODevice::WriteOnly);
    int32_t count = 0;
    {
        TControlsDisabler disabled(this);
        const TBookmark where = GetBookmark();
        First();
        while (!Eof()) {
            // Finds the store record behind the active row by its bookmark. When none is found,
            // the field's converted value is written.
            const int at = IndexOfBookmark(ActiveBuffer().bookmark.value);
            const TDictionary* kept = at >= 0 ? &CachedRecord(at)->Buffer.Values : nullptr;
            // A data field writes the value kept in the record, not the field's
            // converted one, so a loaded stream saves to the same bytes.
            for (TField* f : saved) {
                const bool data = f->FieldKind() == fkData || f->FieldKind() == fkInternalCalc;
                if (data && kept) MemSet::WriteVariant(&buf, kept->GetValue(f->FieldName()));
                else MemSet::WriteVariant(&buf, MemSet::FieldValueToVariant(f));
            }
            ++count;
            Next();
        }
        // Returns to the row that was active before saving.
        if (!where.isNull() && BookmarkValid(where)) GotoBookmark(where);
    }
    MemSet::WriteInteger(stream, count);
    if (stream->write(records) != records.size()) throw Exception(QStringLiteral("Stream write error"));
    WriteExtraData(stream);
}

void TMemoryDataSet::SaveToFile(const QString& name) {
    // If a write or the commit fails, the target file keeps its previous content.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) throw Exception(QStringLiteral("Cannot create file \"%1\"").arg(name));
    SaveToStream(&file);
    if (!file.commit()) throw Exception(QStringLiteral("Stream write error"));
}

void TMemoryDataSet::ClearRecords() {
    TCachedDataSet::ClearRecords();
}

void TMemoryDataSet::InternalRefresh() {
    // Rebuilds the cache from the store without reading the source again.
    ResetCache();
    StartFetching();
}

void TMemoryDataSet::InternalDelete() {
    // recordId is the store number that InsertCachedRecord gave to the buffer.
    if (store_.FindByNumber(int(ActiveBuffer().recordId))) store_.DeleteCurrent();
    TCachedDataSet::InternalDelete();
}

void TMemoryDataSet::InternalClose() {
    TCachedDataSet::InternalClose();
    // The store is emptied only after the base class has closed.
    store_.Clear();
}

void TMemoryDataSet::InternalOpen() {
    // When no stream is loading, DataSet wins over FileName. With neither, the fields already
    // defined must describe the data.
    if (!loadingStream_) {
        if (dataSet_) {
            kind_ = skDataSet;
        } else if (fileName_.isEmpty()) {
            kind_ = skNone;
            if (Fields().Count() == 0)
                throw Exception(QStringLiteral("Specify the fields of the dataset before opening it, or specify a "
                                               "dataset or file name from which to retrieve data"));
        } else {
            kind_ = skFile;
        }
    }
    TCachedDataSet::InternalOpen();
}

void TMemoryDataSet::InternalInitFieldDefs() {
    FieldDefs().Clear();
    switch (kind_) {
    case skDataSet: {
        TDataSet* src = dataSet_;
        const bool wasOpen = src->Active();
        // The source is opened only if it is closed, and its controls are disabled only when they
        // are not disabled already. Restore undoes exactly those steps.
        const bool disable = !src->ControlsDisabled();
        if (!wasOpen) {
            if (disable) src->DisableControls();
            src->Open();
        }
        struct Restore {
            TDataSet* src;
            bool wasOpen, disable;
            ~Restore() {
                if (wasOpen) return;
                try {
                    src->Close();
                } catch (...) {
                }
                if (disable) src->EnableControls();
            }
        } restore{src, wasOpen, disable};
        int position = 0;
        for (TField* f : src->Fields()) {
            ++position;
            if (f->DataType() == ftUnknown) continue;
            TFieldDef& def = FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required);
            // The position counts every source field, including skipped unknown ones, so FieldNo
            // matches the source's own numbering.
            def.FieldNo = position;
            if (f->FieldKind() == fkCalculated) def.InternalCalcField = true;
        }
        break;
    }
    case skFile: {
        TFileDataStream file(fileName_);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot open file \"%1\"").arg(fileName_));
        MemSet::ReadFieldDefs(&file, FieldDefs());
        break;
    }
    case skStream: {
        // The read position is restored, so LoadRecords later reads the same stream from its
        // signature.
        StreamPosition back{stream_, stream_->pos()};
        MemSet::ReadFieldDefs(stream_, FieldDefs());
        break;
    }
    case skNone:
        // Field definitions are rebuilt from the fields already set up on this dataset.
        for (TField* f : Fields()) {
            TFieldDef& def = FieldDefs().Add(f->FieldName(), f->DataType(), f->Size(), f->Required);
            if (f->FieldKind() == fkCalculated || f->FieldKind() == fkInternalCalc) def.InternalCalcField = true;
        }
        break;
    }
}

void TMemoryDataSet::LoadRecords() {
    switch (kind_) {
    case skDataSet:
        store_.LoadFromDataSet(dataSet_);
        break;
    case skFile: {
        // The file is opened again here; extra data is read right after the records.
        TFileDataStream file(fileName_);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Cannot open file \"%1\"").arg(fileName_));
        store_.LoadFromStream(&file);
        ReadExtraData(&file);
        break;
    }
    case skStream:
        store_.LoadFromStream(stream_);
        ReadExtraData(stream_);
        break;
    case skNone:
        store_.Clear();
        break;
    }
}

void TMemoryDataSet::StartFetching() {
    // Clearing the marks makes every store record fetchable again. If the first record fails the
    // filter, FetchNextRecord goes on from there.
    ResetCache();
    if (store_.Count() == 0) return;
    store_.ResetMarks();
    if (store_.NextUnmarked() && AppendFiltered(*store_.CurrentBuffer())) return;
    FetchNextRecord();
}

bool TMemoryDataSet::FetchNextRecord() {
    // Records the filter rejects stay marked, so they are not offered again until the next
    // ResetMarks.
    while (store_.NextUnmarked())
        if (AppendFiltered(*store_.CurrentBuffer())) return true;
    return false;
}

void TMemoryDataSet::UpdateCachedRecord(const TRecordBuffer& buffer) {
    if (store_.FindByNumber(int(buffer.recordId))) {
        TDictionary values;
        // The buffer is merged into a copy of the stored values, so fields absent from the buffer
        // keep their old values.
        if (TCachedRecordBuffer* b = store_.CurrentBuffer()) values.Assign(b->Values);
        BufferToValues(buffer, values);
        store_.UpdateCurrent(values);
    }
    TCachedDataSet::UpdateCachedRecord(buffer);
}

void TMemoryDataSet::InsertCachedRecord(TRecordBuffer& buffer, bool append) {
    // The store record is created first so that its number can be passed to the cache record and
    // the buffer. Later FindByNumber calls depend on that number.
    TDataStoreRecord* rec = append ? store_.Add() : store_.Insert(CurrentIndex());
    TCachedDataSet::InsertCachedRecord(buffer, append);
    TCollectionRecord* cached = CurrentCached();
    cached->Buffer.StoreNumber = rec->Buffer.StoreNumber;
    buffer.recordId = rec->Buffer.StoreNumber;
    buffer.bookmark = TBookmark{cached->Buffer.Bookmark};
    rec->Buffer.Values.Assign(cached->Buffer.Values);
}
