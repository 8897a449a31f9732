/*
 * Keeps a case-insensitive name/value dictionary, an in-memory record cache behind a dataset, and
 * a blob stream that checks writability first. Cached records sit in cache_ in fetch order. Each
 * gets a bookmark number from a counter that restarts at 0 on every open. cur_ is the cursor: -1
 * before the first record, and the cache size when past the last. The descendant adds records
 * lazily through FetchNextRecord; GetRecord moves cur_ and copies a record into the model's buffer
 * through ValuesToBuffer, while posts come back through BufferToValues. Navigation assumes
 * InternalOpen has run, since it resets the cursor, counter and field defs.
 */
#include "crypto/Cached.h"

#include "crypto/MemSet_stream.h"
#include "platform/core/Exception.h"
#include "platform/core/Trace.h"
#include "platform/core/Win1251.h"
#include "platform/db/Field.h"

// --- TDictionary -----------------------------------------------------------

bool TDictionary::SameName(const QString& a, const QString& b) {
    // Names of different length never match; otherwise only a to z are folded, by subtracting 32,
    // and every other character must match exactly, so "id" matches "ID" but "é" does not match
    // "É".
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
        if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

QString TDictionary::NameOf(int index) const {
    // An index outside 0..Count()-1 gives an empty value instead of raising.
    return index >= 0 && index < Count() ? nodes_[size_t(index)].Name : QString();
}

QVariant TDictionary::ValueOf(int index) const {
    return index >= 0 && index < Count() ? nodes_[size_t(index)].Value : QVariant();
}

// Linear scan where the first match wins; only Add, which never checks, can create a second entry
// with the same name.
int TDictionary::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (SameName(nodes_[size_t(i)].Name, name)) return i;
    return -1;
}

// An existing entry keeps its position and its original spelling of the name; only an unknown name
// is appended.
void TDictionary::SetValue(const QString& name, const QVariant& value) {
    const int i = IndexOf(name);
    if (i >= 0) nodes_[size_t(i)].Value = value;
    else Add(name, value);
}

QVariant TDictionary::GetValue(const QString& name) const {
    const int i = IndexOf(name);
    return i >= 0 ? nodes_[size_t(i)].Value : QVariant(QString());
}

// --- TCachedDataSet ------------------------------------------------------------

TCachedDataSet::TCachedDataSet(TComponent* owner) : TDataSet(owner) {
    // Calls the base directly, so CanSetReadOnly and DoSetReadOnly are not consulted and a new
    // dataset starts read-only.
    TDataSet::SetReadOnly(true);
}

// Close can raise; the exception is swallowed so destruction never throws.
TCachedDataSet::~TCachedDataSet() {
    try {
        Close();
    } catch (...) {
    }
}

void TCachedDataSet::SetReadOnly(bool readOnly) {
    // By default CanSetReadOnly is false, so the descendant is not told; the base flag is set
    // either way.
    if (CanSetReadOnly()) DoSetReadOnly(readOnly);
    TDataSet::SetReadOnly(readOnly);
}

void TCachedDataSet::DoSetReadOnly(bool value) { TDataSet::SetReadOnly(value); }

int TCachedDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    // No ordering: bookmarks are numbers in the order records were cached.
    if (!Active() || cache_.empty()) return 1;
    // Unequal bookmarks always give 1, never -1, so callers can test only for equality.
    return a.value == b.value ? 0 : 1;
}

std::unique_ptr<QIODevice> TCachedDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
    return std::make_unique<TRDBBlobStream>(field, mode);
}

void TCachedDataSet::ResetCache() {
    cache_.clear();
    // -1 means before the first record, so the next gmNext fetches or moves to index 0.
    cur_ = -1;
}

void TCachedDataSet::ClearRecords() {
    // Does nothing unless open and active; CheckBrowseMode runs before the cache is dropped, and
    // StartFetching restarts the descendant's source so First can fetch from the beginning.
    if (!open_ || !Active()) return;
    CheckBrowseMode();
    ResetCache();
    StartFetching();
    First();
}

void TCachedDataSet::AfterCacheClose() {}

bool TCachedDataSet::AppendFiltered(const TCachedRecordBuffer& buffer) {
    auto rec = std::make_unique<TCollectionRecord>();
    rec->Buffer.CopyFrom(buffer);
    // CopyFrom leaves the bookmark alone, so the number is drawn here; it is unique for as long as
    // the dataset stays open.
    rec->Buffer.Bookmark = nextBookmark_++;
    rec->Buffer.BookmarkFlag = 0;
    cache_.push_back(std::move(rec));
    return true;
}

TCollectionRecord* TCachedDataSet::CurrentCached() const {
    return cur_ >= 0 && cur_ < int(cache_.size()) ? cache_[size_t(cur_)].get() : nullptr;
}

int TCachedDataSet::IndexOfBookmark(qint64 bookmark) const {
    // Nearly every look-up is for the record at the cursor or next to it;
    // trying those first keeps walks through large copies linear.
    for (int i = cur_ - 1; i <= cur_ + 1; ++i)
        if (i >= 0 && i < int(cache_.size()) && cache_[size_t(i)]->Buffer.Bookmark == bookmark) return i;
    // The full scan follows; -1 when no record has the number. With cur_ = 5, indexes 4, 5 and 6
    // are tried first.
    for (size_t i = 0; i < cache_.size(); ++i)
        if (cache_[i]->Buffer.Bookmark == bookmark) return int(i);
    return -1;
}

void TCachedDataSet::BufferToValues(const TRecordBuffer& buffer, TDictionary& values) const {
    for (TField* f : Fields()) {
        // Only data and internal calculated fields are stored in the dictionary.
        if (f->FieldKind() != fkData && f->FieldKind() != fkInternalCalc) continue;
        const int i = f->Index();
        // A field index beyond the buffer reads as Null.
        QVariant v = i >= 0 && i < buffer.values.size() ? buffer.values.at(i) : QVariant();
        // Kept in the type the field's kind asks for, whatever it was set
        // by, so a saved copy carries the same tags as a copied one; a BCD
        // value beyond the currency range is kept as the integer 0.
        try {
            v = MemSet::KeptVariant(f->DataType(), v);
        } catch (const Exception&) {
            v = 0;
        }
        values.SetValue(f->FieldName(), v);
    }
}

void TCachedDataSet::ValuesToBuffer(const TDictionary& values, TRecordBuffer& buffer) const {
    // A buffer of the wrong size is rebuilt with FieldCount Null slots; a right-sized one keeps
    // the values of fields skipped below.
    if (buffer.values.size() != FieldCount()) {
        buffer.values.clear();
        buffer.values.resize(FieldCount());
    }
    for (TField* f : Fields()) {
        if (f->FieldKind() != fkData && f->FieldKind() != fkInternalCalc) continue;
        const int n = values.IndexOf(f->FieldName());
        // A field absent from the dictionary is written as Null.
        QVariant v;
        if (n >= 0) {
            v = MemSet::PlainVariant(values.ValueOf(n));
            // Kept values come from outside (a stream): one that does not
            // suit the field reads as no value; long strings are cut.
            try {
                v = f->ConvertValue(v);
            } catch (const std::exception&) {
                v = QVariant();
            }
        }
        buffer.values[f->Index()] = v;
    }
}

void TCachedDataSet::InternalOpen() {
    // The descendant's hook runs first; the cursor and bookmark counter are reset, and field defs
    // are rebuilt before LoadRecords, then fetching starts.
    BeforeCacheOpen();
    cur_ = -1;
    nextBookmark_ = 0;
    cache_.clear();
    open_ = true;
    FieldDefs().Clear();
    InternalInitFieldDefs();
    LoadRecords();
    StartFetching();
}

void TCachedDataSet::InternalClose() {
    cache_.clear();
    cur_ = -1;
    open_ = false;
    AfterCacheClose();
}

void TCachedDataSet::InternalLast() {
    // Every remaining record is fetched and the cursor goes one past the last: with 3 records cur_
    // becomes 3, so gmPrior then lands on index 2.
    while (FetchNextRecord()) {}
    cur_ = int(cache_.size());
}

TGetResult TCachedDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode) {
    const int n = int(cache_.size());
    TGetResult result = grOK;
    switch (mode) {
    case gmCurrent:
        if (cur_ < 0 || cur_ >= n) result = grError;
        break;
    case gmNext:
        // At or beyond the last cached record one more is fetched and becomes current; with none
        // left the cursor stays put and grEOF is returned.
        if (cur_ >= n - 1) {
            if (FetchNextRecord()) cur_ = int(cache_.size()) - 1;
            else result = grEOF;
        } else {
            ++cur_;
        }
        break;
    case gmPrior:
        // min pulls back a cursor that is past the end; a cursor at 0 or -1 gives grBOF.
        if (cur_ > 0) cur_ = std::min(cur_, n) - 1;
        else result = grBOF;
        break;
    }
    if (result == grOK && cur_ >= 0 && cur_ < int(cache_.size())) {
        const TCachedRecordBuffer& rec = cache_[size_t(cur_)]->Buffer;
        ValuesToBuffer(rec.Values, buffer);
        buffer.bookmark = TBookmark{rec.Bookmark};
        buffer.bookmarkFlag = bfCurrent;
        buffer.recordId = rec.StoreNumber;
        return grOK;
    }
    // On failure the buffer is emptied; a grOK that found no valid record, such as gmPrior on an
    // empty cache with cur_ above 0, reports grError.
    buffer.bookmark = TBookmark();
    buffer.bookmarkFlag = bfCurrent;
    buffer.recordId = -1;
    for (QVariant& v : buffer.values) v = QVariant();
    return result == grOK ? grError : result;
}

void TCachedDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
    const int i = IndexOfBookmark(bookmark.value);
    // An unknown bookmark leaves the cursor where it was.
    if (i >= 0) cur_ = i;
}

bool TCachedDataSet::BookmarkValid(const TBookmark& bookmark) const {
    return !bookmark.isNull() && IndexOfBookmark(bookmark.value) >= 0;
}

void TCachedDataSet::UpdateCachedRecord(const TRecordBuffer& buffer) {
    if (cache_.empty()) return;
    // The record at the cursor is written, or the first record when the cursor is out of range;
    // record id, bookmark and flag are narrowed to the stored widths.
    TCachedRecordBuffer& rec = cache_[size_t(cur_ >= 0 && cur_ < int(cache_.size()) ? cur_ : 0)]->Buffer;
    BufferToValues(buffer, rec.Values);
    rec.StoreNumber = int32_t(buffer.recordId);
    rec.Bookmark = int32_t(buffer.bookmark.value);
    rec.BookmarkFlag = uint8_t(buffer.bookmarkFlag);
}

void TCachedDataSet::InsertCachedRecord(TRecordBuffer& buffer, bool append) {
    // append fetches everything and puts the cursor past the last, so the record goes at the end;
    // otherwise it goes before the record at the cursor, and cur_ then points to it.
    if (append) InternalLast();
    auto rec = std::make_unique<TCollectionRecord>();
    rec->Buffer.Bookmark = nextBookmark_++;
    rec->Buffer.BookmarkFlag = 0;
    rec->Buffer.StoreNumber = int32_t(buffer.recordId);
    BufferToValues(buffer, rec->Buffer.Values);
    // This replaces the bookmark InternalInitRecord drew for the buffer.
    buffer.bookmark = TBookmark{rec->Buffer.Bookmark};
    if (cur_ < 0 || cur_ > int(cache_.size())) cur_ = int(cache_.size());
    cache_.insert(cache_.begin() + cur_, std::move(rec));
}

void TCachedDataSet::InternalPost(TRecordBuffer& buffer, bool inserting, bool append) {
    if (!inserting) {
        // If the bookmark is not cached, the record at the current cursor is updated.
        InternalGotoBookmark(buffer.bookmark);
        UpdateCachedRecord(buffer);
        return;
    }
    InsertCachedRecord(buffer, append);
    const int index = cur_;
    const int32_t bookmark = cache_[size_t(index)]->Buffer.Bookmark;
    try {
        buffer.bookmark = TBookmark{bookmark};
        UpdateCachedRecord(buffer);
        // UpdateCachedRecord is virtual and writes the buffer's bookmark, so the record's own
        // number is set again afterwards.
        cache_[size_t(index)]->Buffer.Bookmark = bookmark;
    } catch (...) {
        // If the update raises, the new record is removed, the cursor is clamped and the error
        // passes on.
        cache_.erase(cache_.begin() + index);
        if (cur_ >= int(cache_.size())) cur_ = int(cache_.size()) - 1;
        throw;
    }
}

void TCachedDataSet::InternalDelete() {
    InternalGotoBookmark(ActiveBuffer().bookmark);
    if (cur_ < 0 || cur_ >= int(cache_.size())) return;
    // After erasing, cur_ points at the following record; deleting the last moves it to the new
    // last, and emptying the cache leaves -1 and restarts fetching.
    cache_.erase(cache_.begin() + cur_);
    if (cur_ >= int(cache_.size())) {
        cur_ = int(cache_.size()) - 1;
        if (cache_.empty()) StartFetching();
    }
}

void TCachedDataSet::InternalInitRecord(TRecordBuffer& buffer) {
    TDataSet::InternalInitRecord(buffer);
    buffer.recordId = -1;
    // A new record draws a number at once, so it has a distinct bookmark even before posting.
    buffer.bookmark = TBookmark{nextBookmark_++};
}

int TCachedDataSet::GetRecNo() const {
    // The cache holds hidden records too: with a filter, positions count
    // only the records it lets through, as the base counts them.
    if (Filtered()) return TDataSet::GetRecNo();
    // An empty cache gives 0; otherwise the 1-based position of the active bookmark, or cursor + 1
    // when that bookmark is not cached.
    if (cache_.empty()) return 0;
    const int i = IndexOfBookmark(ActiveBuffer().bookmark.value);
    if (i >= 0) return i + 1;
    return cur_ < 0 ? 1 : cur_ + 1;
}

void TCachedDataSet::InternalSetRecNo(int recNo) {
    if (Filtered()) {
        TDataSet::InternalSetRecNo(recNo);
        return;
    }
    // Records not fetched yet are fetched up to the number asked for.
    while (recNo > int(cache_.size()) && FetchNextRecord()) {}
    // With recNo 5 and 3 cached, fetching goes on until 5 exist or the source ends; an unreachable
    // number leaves the cursor on the active record.
    if (recNo >= 1 && recNo <= int(cache_.size())) cur_ = recNo - 1;
    else InternalGotoBookmark(ActiveBuffer().bookmark);
}

// --- TRDBBlobStream ---------------------------------------------------------------

TRDBBlobStream::TRDBBlobStream(TField* field, TBlobStreamMode mode)
    : TBlobStream((checkWritable(field, mode), field), mode) {}

void TRDBBlobStream::checkWritable(TField* field, TBlobStreamMode mode) {
    // Read mode is never checked. The constructor runs this check in a comma expression before the
    // base is built, so no writing stream exists over an unwritable field.
    if (mode == bmRead) return;
    if (field->ReadOnly)
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(field->DisplayName()));
    TDataSet* ds = field->DataSet();
    if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert))
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
}
