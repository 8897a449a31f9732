#pragma once
// The memory dataset: a copy of another dataset's structure and records, or
// of a memory-dataset stream or file, held in a record store and shown
// through the cached dataset. Signed copies of journal records travel in it.
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "crypto/Cached.h"

class QIODevice;

class TDataStoreRecord : public TCollectionRecord {
public:
    // 1 once handed to the cache (or created there), else 0.
    uint8_t Mark = 0;
};

// All records of the source, in source order. A record's store number is an
// identifier handed out in increasing order and never reused.
class TDataStore {
public:
    QStringList FieldNames;
    int Current = -1;

    int Count() const { return int(records_.size()); }
    TDataStoreRecord* Items(int index) const { return records_.at(size_t(index)).get(); }
    void Clear();
    void ResetMarks();
    bool NextUnmarked();
    bool FindByNumber(int number);
    TCachedRecordBuffer* CurrentBuffer();
    TDataStoreRecord* Add();
    TDataStoreRecord* Insert(int index);
    void UpdateCurrent(const TDictionary& values);
    void DeleteCurrent();
    // Reads field names and records of a memory-dataset stream.
    void LoadFromStream(QIODevice* stream);
    void LoadFromDataSet(TDataSet* source);

private:
    std::vector<std::unique_ptr<TDataStoreRecord>> records_;
    int nextId_ = 0;
    int unmarkedFrom_ = 0;  // no unmarked record before this index
};

// The file through which the memory dataset reads a file: read-only.
class TFileDataStream : public QFile {
public:
    explicit TFileDataStream(const QString& name) : QFile(name) {}
};

class TMemoryDataSet : public TCachedDataSet {
public:
    enum TSourceKind { skNone, skDataSet, skFile, skStream };

    explicit TMemoryDataSet(TComponent* owner = nullptr);
    ~TMemoryDataSet() override;
    QString ClassName() const override { return QStringLiteral("TMemoryDataSet"); }

    TDataSet* DataSet() const { return dataSet_; }
    // Clears FileName; a source of an open dataset is read at the next opening.
    void SetDataSet(TDataSet* dataSet);
    const QString& FileName() const { return fileName_; }
    // Clears DataSet.
    void SetFileName(const QString& name);

    // Opens (again) from the stream at its current position.
    void LoadFromStream(QIODevice* stream);
    // Writes the open dataset in the memory-dataset stream format.
    void SaveToStream(QIODevice* stream);
    // SaveToStream into a file, written under a temporary name and renamed.
    void SaveToFile(const QString& name);

    const TDataStore& Store() const { return store_; }
    TSourceKind SourceKind() const { return kind_; }
    void ClearRecords() override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void InternalRefresh() override;
    void InternalDelete() override;
    void InternalClose() override;
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    int GetRecordCount() const override { return store_.Count(); }
    bool CanSetReadOnly() const override { return true; }
    bool FetchNextRecord() override;
    void LoadRecords() override;
    void StartFetching() override;
    void UpdateCachedRecord(const TRecordBuffer& buffer) override;
    void InsertCachedRecord(TRecordBuffer& buffer, bool append) override;
    // Hooks for data after the records; neither writes nor reads anything.
    virtual void WriteExtraData(QIODevice* /*stream*/) {}
    virtual void ReadExtraData(QIODevice* /*stream*/) {}

private:
    TDataStore store_;
    TDataSet* dataSet_ = nullptr;
    QString fileName_;
    TSourceKind kind_ = skNone;
    QIODevice* stream_ = nullptr;
    bool loadingStream_ = false;
};

namespace MemSet {
// Reads the field list of a memory-dataset stream into definitions.
void ReadFieldDefs(QIODevice* stream, TFieldDefs& defs);
}
