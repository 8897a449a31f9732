/*
 * Keeps rows in a vector and serves them to the TDataSet base through its record-source overrides.
 * InternalOpen rebuilds the field definitions from the column list. The cursor cur_ runs from -1,
 * before the first row, to the row count, past the last. GetRecord's gmNext and gmPrior step
 * within those bounds, while the current-record mode needs a real row. Each row's id comes from
 * nextId_ and is never reused; it serves as both bookmark and record id, so a bookmark still finds
 * its row after other rows are inserted or deleted.
 */
#pragma once
// A minimal TDataSet subclass holding rows in memory, for testing the base:
// it implements only the record-source operations.
#include <vector>

#include "platform/db/DataSet.h"

class MemoryTestDataSet : public TDataSet {
public:
    struct Column { QString name; TFieldType type; int size; };
    struct Row { qint64 id; QVariantList values; };

    explicit MemoryTestDataSet(std::vector<Column> columns, TComponent* owner = nullptr)
        : TDataSet(owner), columns_(std::move(columns)) {}
    ~MemoryTestDataSet() override { CloseForDestroy(); }
    QString ClassName() const override { return QStringLiteral("MemoryTestDataSet"); }

    void AddRow(const QVariantList& values) { rows_.push_back({nextId_++, values}); }
    const std::vector<Row>& Rows() const { return rows_; }
    int GetRecordCalls = 0;

protected:
    void InternalOpen() override {
        FieldDefs().Clear();
        for (const Column& c : columns_) FieldDefs().Add(c.name, c.type, c.size);
        open_ = true;
        cur_ = -1;
    }
    void InternalClose() override { open_ = false; }
    bool IsCursorOpen() const override { return open_; }
    void InternalFirst() override { cur_ = -1; }
    void InternalLast() override { cur_ = int(rows_.size()); }
    TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override {
        ++GetRecordCalls;
        int n = int(rows_.size());
        if (mode == gmNext) {
            // Stepping past the end parks the cursor at n, so a later gmPrior returns the last
            // row. With three rows: cur_ 2, gmNext gives grEOF and cur_ 3, then gmPrior gives row
            // 2.
            if (cur_ + 1 >= n) { cur_ = n; return grEOF; }
            ++cur_;
        } else if (mode == gmPrior) {
            if (cur_ - 1 < 0) { cur_ = -1; return grBOF; }
            --cur_;
        } else if (cur_ < 0 || cur_ >= n) {
            return grError;
        }
        const Row& r = rows_[size_t(cur_)];
        for (TField* f : Fields())
            if (f->FieldNo() > 0) buffer.values[f->Index()] = r.values.value(f->FieldNo() - 1);
        buffer.bookmark = TBookmark{r.id};
        buffer.recordId = r.id;
        return grOK;
    }
    void InternalGotoBookmark(const TBookmark& b) override {
        for (size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].id == b.value) { cur_ = int(i); return; }
    }
    bool BookmarkValid(const TBookmark& b) const override {
        for (const Row& r : rows_) if (r.id == b.value) return true;
        return false;
    }
    void InternalPost(TRecordBuffer& buffer, bool inserting, bool append) override {
        QVariantList values;
        for (size_t i = 0; i < columns_.size(); ++i) values << QVariant();
        for (TField* f : Fields())
            if (f->FieldNo() > 0) values[f->FieldNo() - 1] = buffer.values.value(f->Index());
        if (inserting) {
            Row r{nextId_++, values};
            // Inserting with a current row puts the new row in the cursor's slot, so cur_ then
            // points at it; without one the row is appended and the cursor moves to it.
            if (append || cur_ < 0 || cur_ >= int(rows_.size())) {
                rows_.push_back(r);
                cur_ = int(rows_.size()) - 1;
            } else {
                rows_.insert(rows_.begin() + cur_, r);
            }
        } else {
            rows_[size_t(cur_)].values = values;
        }
    }
    void InternalDelete() override {
        rows_.erase(rows_.begin() + cur_);
        if (cur_ >= int(rows_.size())) cur_ = int(rows_.size()) - 1;
    }
    int GetRecordCount() const override { return Filtered() ? CountRecords() : int(rows_.size()); }

private:
    std::vector<Column> columns_;
    std::vector<Row> rows_;
    qint64 nextId_ = 1;
    int cur_ = -1;
    bool open_ = false;
};
