/*
 * Serves an in-memory table through the TDataSet override points. Each open rebuilds the field
 * definitions from columns, so columns must be filled before Open, and opens counts these
 * rebuilds. The cursor is a row index running from -1 (before the first row) to rows.size() (past
 * the last), GetRecord moves it and copies one row into the buffer, and a bookmark is that index.
 */
#pragma once
// A plain table dataset for the memory-dataset tests: rows of values in
// field-definition order, a cursor and bookmarks by row number.
#include <QList>
#include <QVariant>

#include "platform/db/DataSet.h"

class TTestTable : public TDataSet {
public:
    struct Column {
        QString name;
        TFieldType type;
        int size = 0;
        bool required = false;
    };
    QList<Column> columns;
    QList<QVariantList> rows;
    int opens = 0;

    explicit TTestTable(TComponent* owner = nullptr) : TDataSet(owner) {}
    ~TTestTable() override { Close(); }

protected:
    void InternalOpen() override {
        ++opens;
        open_ = true;
        cur_ = -1;
        FieldDefs().Clear();
        for (const Column& c : columns) FieldDefs().Add(c.name, c.type, c.size, c.required);
    }
    void InternalClose() override { open_ = false; }
    bool IsCursorOpen() const override { return open_; }
    void InternalFirst() override { cur_ = -1; }
    void InternalLast() override { cur_ = int(rows.size()); }
    // gmNext from the last row parks the cursor past the end with grEOF, gmPrior from the first
    // parks it at -1 with grBOF, and a current-record request off the rows gives grError. Values
    // go in by field number: FieldNo 1 reads element 0 of the row, fields numbered 0 are left
    // untouched, and a row shorter than the fields yields an invalid QVariant from value().
    TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override {
        if (mode == gmNext) {
            if (cur_ + 1 >= rows.size()) { cur_ = int(rows.size()); return grEOF; }
            ++cur_;
        } else if (mode == gmPrior) {
            if (cur_ <= 0) { cur_ = -1; return grBOF; }
            --cur_;
        } else if (cur_ < 0 || cur_ >= rows.size()) {
            return grError;
        }
        for (TField* f : Fields())
            if (f->FieldNo() > 0) buffer.values[f->Index()] = rows[cur_].value(f->FieldNo() - 1);
        buffer.bookmark = TBookmark{cur_};
        buffer.recordId = cur_;
        return grOK;
    }
    // No range check here; BookmarkValid is where a bookmark is tested against the row count.
    void InternalGotoBookmark(const TBookmark& b) override { cur_ = int(b.value); }
    bool BookmarkValid(const TBookmark& b) const override { return b.value >= 0 && b.value < rows.size(); }
    int GetRecordCount() const override { return int(rows.size()); }

private:
    bool open_ = false;
    int cur_ = -1;
};
