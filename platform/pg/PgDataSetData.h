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
    std::vector<Row> rows;
    std::vector<Row> deleted;                    // cached deletes not yet written
    qint64 nextId = 0;
    int cur = -1;
    bool open = false;
    // Columns of the writable table, by field definition ("" when the
    // column is not one of the table's).
    bool columnsResolved = false;
    QStringList tableColumns;
};
