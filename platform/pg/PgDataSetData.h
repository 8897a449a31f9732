#pragma once
// The rows of an open TPgDataSet (private to platform/pg).
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/pg/PgQuery.h"

class PgResult;

// The hidden column that carries each row's ctid.
inline constexpr const char* PgRowIdColumn = "ja_rowid_";

struct TPgDataSet::Row {
    qint64 id = 0;                               // bookmark
    int resultRow = -1;                          // row of the result; -1 for a new row
    std::shared_ptr<QVariantList> values;        // changed values by definition; null: as read
    std::shared_ptr<QVariantList> original;      // the values in the table; null: as read
    QByteArray ctid;                             // ctid after a write (text form); "": as read
    TUpdateStatus status = usUnmodified;
};

struct TPgDataSet::Data {
    std::shared_ptr<PgResult> result;
    int ctidColumn = -1;
    std::vector<int> defColumn;                  // field definition -> result column
    // Until a row is added, removed or changed, `rows` is not made: row i
    // is then result row i as read, with bookmark i. A large result needs
    // no record per row that way; MakeRows() makes them when one changes.
    std::vector<Row> rows;
    bool rowsMade = true;
    int rowsAsRead = 0;                          // the row count while not made
    std::vector<Row> deleted;                    // cached deletes not yet written
    qint64 nextId = 0;
    int cur = -1;
    bool open = false;
    // Columns of the writable table, by field definition ("" when the
    // column is not one of the table's).
    bool columnsResolved = false;
    QStringList tableColumns;

    int RowCount() const { return rowsMade ? int(rows.size()) : rowsAsRead; }
    // A copy of row i (read-only use).
    Row RowAt(int i) const {
        if (rowsMade) return rows.at(size_t(i));
        Row row;
        row.id = i;
        row.resultRow = i;
        return row;
    }
    // The rows, made for changing.
    std::vector<Row>& MakeRows() {
        if (!rowsMade) {
            rows.resize(size_t(rowsAsRead));
            for (int i = 0; i < rowsAsRead; ++i) rows[size_t(i)].id = rows[size_t(i)].resultRow = i;
            rowsMade = true;
            rowsAsRead = 0;
        }
        return rows;
    }
    void ClearRows() {
        rows.clear();
        rowsMade = true;
        rowsAsRead = 0;
    }
};
