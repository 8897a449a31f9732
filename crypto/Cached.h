#pragma once
// The cached dataset: a dataset of the dataset model whose fetched records
// are kept in memory, each as a dictionary from field names to values. A
// descendant (the memory dataset) supplies the records; this class carries
// navigation, bookmarks, editing and blob streams over the cache. Filtering,
// calculated fields and Locate/Lookup are done by the TDataSet base as it
// reads records, so every fetched record enters the cache.
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/db/BlobStream.h"
#include "platform/db/DataSet.h"

class TDictNode {
public:
    TDictNode(QString name, QVariant value) : Name(std::move(name)), Value(std::move(value)) {}
    QString Name;
    QVariant Value;
};

// An ordered list of name/value pairs; names compare ignoring the case of
// the letters A to Z only.
class TDictionary {
public:
    int Count() const { return int(nodes_.size()); }
    QString NameOf(int index) const;
    QVariant ValueOf(int index) const;
    int IndexOf(const QString& name) const;
    void Add(const QString& name, const QVariant& value) { nodes_.emplace_back(name, value); }
    void SetValue(const QString& name, const QVariant& value);
    // An absent name gives an empty string, not Null.
    QVariant GetValue(const QString& name) const;
    void Clear() { nodes_.clear(); }
    void Assign(const TDictionary& other) { nodes_ = other.nodes_; }
    static bool SameName(const QString& a, const QString& b);

private:
    std::vector<TDictNode> nodes_;
};

// One cached record (the record buffer of the cached dataset; the name
// TRecordBuffer belongs to the dataset model's active-record buffer).
class TCachedRecordBuffer {
public:
    int32_t StoreNumber = -1;
    int32_t Bookmark = -1;
    uint8_t BookmarkFlag = 0;
    TDictionary Values;
    // Copies the store number and the values, not the bookmark or its flag.
    void CopyFrom(const TCachedRecordBuffer& other) {
        StoreNumber = other.StoreNumber;
        Values.Assign(other.Values);
    }
};

class TCollectionRecord {
public:
    virtual ~TCollectionRecord() = default;
    TCachedRecordBuffer Buffer;
};

class TCachedDataSet : public TDataSet {
public:
    explicit TCachedDataSet(TComponent* owner = nullptr);
    ~TCachedDataSet() override;
    QString ClassName() const override { return QStringLiteral("TCachedDataSet"); }

    // Default True; CanSetReadOnly decides whether the descendant is told.
    void SetReadOnly(bool readOnly) override;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const override;
    std::unique_ptr<QIODevice> CreateBlobStream(TField* field, TBlobStreamMode mode) override;

    // Drops the cache and fetches again from the descendant's source; the
    // first record becomes current.
    virtual void ClearRecords();

    int CachedCount() const { return int(cache_.size()); }

protected:
    // --- the descendant's part --------------------------------------------
    virtual void DoSetReadOnly(bool value);
    virtual bool CanSetReadOnly() const { return false; }
    // Whether one more record was added to the cache.
    virtual bool FetchNextRecord() { return false; }
    virtual void LoadRecords() {}
    virtual void StartFetching() {}
    virtual void UpdateCachedRecord(const TRecordBuffer& buffer);
    virtual void InsertCachedRecord(TRecordBuffer& buffer, bool append);
    virtual void BeforeCacheOpen() {}
    virtual void AfterCacheClose();

    // Caches a copy of the record (store number and values) with a new
    // bookmark number; answers whether it was taken (always: the base
    // applies the filter when the record is read).
    bool AppendFiltered(const TCachedRecordBuffer& buffer);
    // The cached record at the cursor, or null.
    TCollectionRecord* CurrentCached() const;
    TCollectionRecord* CachedRecord(int index) const { return cache_.at(size_t(index)).get(); }
    int CurrentIndex() const { return cur_; }
    int IndexOfBookmark(qint64 bookmark) const;
    // Empties the cache without fetching.
    void ResetCache();
    // Field values between the model's buffer (by field index) and a
    // record's dictionary (by field name).
    void BufferToValues(const TRecordBuffer& buffer, TDictionary& values) const;
    void ValuesToBuffer(const TDictionary& values, TRecordBuffer& buffer) const;

    // --- the dataset model -------------------------------------------------
    void InternalOpen() override;
    void InternalClose() override;
    bool IsCursorOpen() const override { return open_; }
    void InternalFirst() override { cur_ = -1; }
    void InternalLast() override;
    TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override;
    void InternalGotoBookmark(const TBookmark& bookmark) override;
    bool BookmarkValid(const TBookmark& bookmark) const override;
    void InternalPost(TRecordBuffer& buffer, bool inserting, bool append) override;
    void InternalDelete() override;
    void InternalInitRecord(TRecordBuffer& buffer) override;
    int GetRecordCount() const override { return int(cache_.size()); }
    int GetRecNo() const override;
    void InternalSetRecNo(int recNo) override;

private:
    std::vector<std::unique_ptr<TCollectionRecord>> cache_;
    bool open_ = false;
    int cur_ = -1;
    int32_t nextBookmark_ = 0;
};

// The stream over a blob field's value: read modes start with the kept
// bytes, the write mode empty; a changed stream stores its bytes into the
// field when it is closed or destroyed (Null when empty).
class TRDBBlobStream : public TBlobStream {
public:
    TRDBBlobStream(TField* field, TBlobStreamMode mode);

private:
    static void checkWritable(TField* field, TBlobStreamMode mode);
};
