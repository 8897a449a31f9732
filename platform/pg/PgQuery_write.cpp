// TPgDataSet: writing rows back (by ctid) and cached updates.
#include <QHash>
#include <algorithm>

#include "platform/db/FieldValue.h"
#include "platform/pg/PgDataSetData.h"
#include "platform/pg/PgQuery.h"
#include "platform/pg/PgResult.h"

namespace {
// Doubles any embedded double quote and wraps the name in double quotes, so a"b becomes "a""b" and
// any spelling is usable as a column identifier in the generated SQL.
QString quoteColumn(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

// Every case where the target row cannot be found, or more or fewer than one row is hit, ends here
// with the same shared message.
[[noreturn]] void rowGone() { throw EDatabaseError(RecordChangedText()); }
}  // namespace

// One function-local static, built on first use, shared by every rowGone call.
const QString& RecordChangedText() {
    static const QString text = QStringLiteral("Запись не найдена или изменена другим пользователем");
    return text;
}

// Maps each field definition (through defColumn to its result column) to the name of the column it
// came from in WritableTable. The name stays empty when the result column is an expression, comes
// from another table, or is a system, dropped or generated column. Empty names are never written.
// The work runs once per result and is cached by columnsResolved. It needs a ctid column in the
// result, otherwise it throws.
void TPgDataSet::resolveColumns() {
    if (d->columnsResolved) return;
    const QString table = WritableTable();
    if (table.isEmpty() || d->ctidColumn < 0 || !d->result)
        throw EDatabaseError(QStringLiteral("%1: the rows of this statement cannot be written back "
                                            "(they are not the rows of one table)").arg(Name()));
    TPgConnection* c = checkConnection();
    TPgConnection::CheckIdentifier(table);
    // to_regclass gives NULL for an unknown name instead of raising an error, which the next line
    // turns into a clear message.
    QVariant oid = c->ExecScalar(QStringLiteral("select to_regclass($1)::oid"), {PgParam{table}});
    if (oid.isNull()) throw EDatabaseError(QStringLiteral("Table '%1' not found").arg(table));
    // attnum > 0 leaves out system columns, and the dropped and generated filters leave out
    // columns that cannot be assigned, so such fields map to empty names.
    auto atts = c->Execute(QStringLiteral("select attnum, attname from pg_catalog.pg_attribute "
                                          "where attrelid = $1 and attnum > 0 and not attisdropped "
                                          "and attgenerated = ''"),
                           {PgParam{oid}});
    QHash<int, QString> names;
    for (int r = 0; r < atts->Rows(); ++r) names.insert(atts->Value(r, 0).toInt(), atts->Value(r, 1).toString());
    d->tableColumns.clear();
    // tableColumns is filled in field-definition order, so index i in it, in defColumn and in a
    // row's values all refer to the same field.
    for (int col : d->defColumn) {
        QString name;
        // Both the source table oid and a positive attribute number must match. Otherwise a column
        // of a joined table with the same attribute number would be taken for a column of this
        // table.
        if (d->result->ColumnTable(col) == oid.toUInt() && d->result->ColumnTableColumn(col) > 0)
            name = names.value(d->result->ColumnTableColumn(col));
        d->tableColumns << name;
    }
    d->columnsResolved = true;
}

// Builds the WHERE text from the semicolon-separated KeyFields, comparing each key column with the
// value the row had when last read or written. It appends one parameter per key to params, so
// numbering continues after any SET parameters already there. It returns empty when KeyFields is
// blank, and callers then fall back to the ctid. A key naming an unknown or unwritable field
// throws.
QString TPgDataSet::keyCondition(const Row& row, QList<PgParam>& params) {
    if (KeyFields.trimmed().isEmpty()) return {};
    QStringList parts;
    for (const QString& name : KeyFields.split(u';', Qt::SkipEmptyParts)) {
        const int i = FieldDefs().IndexOf(name.trimmed());
        if (i < 0 || i >= d->tableColumns.size() || d->tableColumns[i].isEmpty())
            throw EDatabaseError(QStringLiteral("%1: key field '%2' not found").arg(Name(), name.trimmed()));
        // Uses the snapshot kept after the last write if there is one, otherwise the value as read
        // from the result, otherwise NULL.
        params << PgParam{row.original ? row.original->value(i)
                          : row.resultRow >= 0 ? d->result->Value(row.resultRow, d->defColumn[size_t(i)], TrimFixedChar)
                                               : QVariant()};
        // "is not distinct from" lets a NULL key match a NULL column, which "=" never does. With
        // two SET parameters already in params, the first key becomes $3.
        parts << QStringLiteral("%1 is not distinct from $%2").arg(quoteColumn(d->tableColumns[i])).arg(params.size());
    }
    // The key text is used twice: once as the filter and once inside the count subquery, with the
    // same parameter references. If the key matches several rows, the statement therefore touches
    // none and the caller's row check fails.
    const QString key = parts.join(QStringLiteral(" and "));
    // Exactly one row, or none is written.
    return QStringLiteral("%1 and (select count(*) from %2 where %1) = 1").arg(key, WritableTable());
}

// On insert, writes every mapped non-NULL value. On update, writes only the columns whose value or
// type changed, addressing the row by key fields or, without them, by ctid. Both statements return
// the new ctid and must hit exactly one row. On success the row keeps the new ctid and a snapshot
// of its values as original, which later updates and key conditions compare against.
void TPgDataSet::writeRow(Row& row, bool inserting) {
    resolveColumns();
    TPgConnection* c = checkConnection();
    const QString table = WritableTable();
    const QVariantList& values = *row.values;
    QStringList parts;
    QList<PgParam> params;
    if (inserting) {
        QStringList cols, marks;
        for (int i = 0; i < d->tableColumns.size(); ++i) {
            // NULL columns are left out, so the table's defaults apply.
            if (d->tableColumns[i].isEmpty() || values.value(i).isNull()) continue;
            cols << quoteColumn(d->tableColumns[i]);
            params << PgParam{values.value(i)};
            marks << QStringLiteral("$%1").arg(params.size());
        }
        QString sql = cols.isEmpty()
                          ? QStringLiteral("insert into %1 default values returning ctid").arg(table)
                          : QStringLiteral("insert into %1 (%2) values (%3) returning ctid")
                                .arg(table, cols.join(u','), marks.join(u','));
        auto r = c->Execute(sql, params, this);
        if (r->Rows() != 1) rowGone();
        row.ctid = QByteArray(r->RawValue(0, 0));
    } else {
        const QByteArray ctid = rowCtid(row);
        // With neither a ctid nor key fields there is nothing to address the row by, so it counts
        // as gone.
        if (ctid.isEmpty() && KeyFields.trimmed().isEmpty()) rowGone();
        for (int i = 0; i < d->tableColumns.size(); ++i) {
            if (d->tableColumns[i].isEmpty()) continue;
            QVariant old = row.original ? row.original->value(i)
                           : row.resultRow >= 0 ? d->result->Value(row.resultRow, d->defColumn[size_t(i)], TrimFixedChar)
                                                : QVariant();
            // A value that compares equal but changed its variant type is still written. Only
            // values equal in both respects are skipped.
            if (dbvalue::Equal(old, values.value(i)) && old.typeId() == values.value(i).typeId()) continue;
            params << PgParam{values.value(i)};
            parts << QStringLiteral("%1 = $%2").arg(quoteColumn(d->tableColumns[i])).arg(params.size());
        }
        // When nothing changed no statement runs, yet the row still counts as written and its
        // snapshot is refreshed.
        if (!parts.isEmpty()) {
            QString where = keyCondition(row, params);
            if (where.isEmpty()) {
                // The ctid travels as its text "(block,item)" and is cast back to tid on the
                // server.
                params << PgParam{QString::fromLatin1(ctid)};
                where = QStringLiteral("ctid = $%1::tid").arg(params.size());
            }
            QString sql = QStringLiteral("update %1 set %2 where %3 returning ctid")
                              .arg(table, parts.join(QStringLiteral(", ")), where);
            auto r = c->Execute(sql, params, this);
            // In PostgreSQL an update moves the row to a new ctid. The returned ctid is stored so
            // the next write still finds the row.
            if (r->Rows() != 1) rowGone();
            row.ctid = QByteArray(r->RawValue(0, 0));
        }
    }
    rowsAffected_ = 1;
    row.original = std::make_shared<QVariantList>(values);
}

// Deletes by key fields when KeyFields is set, otherwise by ctid. Anything other than exactly one
// deleted row throws.
void TPgDataSet::deleteRow(Row& row) {
    resolveColumns();
    QList<PgParam> params;
    QString where = keyCondition(row, params);
    if (where.isEmpty()) {
        const QByteArray ctid = rowCtid(row);
        if (ctid.isEmpty()) rowGone();
        params << PgParam{QString::fromLatin1(ctid)};
        where = QStringLiteral("ctid = $1::tid");
    }
    auto r = checkConnection()->Execute(QStringLiteral("delete from %1 where %2").arg(WritableTable(), where),
                                        params, this);
    if (r->AffectedRows() != 1) rowGone();
    rowsAffected_ = 1;
}

// Builds a full values list in field-definition order, starting from all NULLs on insert or from
// the current row's values on edit. It then overlays every data field from the buffer, converted
// to its definition's type. FieldNo is 1-based, hence no - 1. Without cached updates the row is
// written at once. With cached updates it is only stored and marked for ApplyUpdates.
void TPgDataSet::InternalPost(TRecordBuffer& buffer, bool inserting, bool append) {
    const int ndefs = FieldDefs().Count();
    QVariantList values;
    values.reserve(ndefs);
    if (inserting) {
        for (int i = 0; i < ndefs; ++i) values << QVariant();
    } else {
        for (int i = 0; i < ndefs; ++i) values << rowValue(d->cur, i);
    }
    for (TField* f : Fields()) {
        int no = f->FieldNo();
        // Fields with no definition and non-data fields (calculated, lookup) carry no table value
        // and are skipped.
        if (no <= 0 || f->FieldKind() != fkData) continue;
        QVariant v = buffer.values.value(f->Index());
        TFieldType defType = FieldDefs()[no - 1].DataType;
        if (!v.isNull() && f->DataType() != defType) v = dbvalue::Convert(v, defType, 0, f->FieldName());
        values[no - 1] = v;
    }
    if (inserting) {
        Row row;
        // Ids only grow, so CancelUpdates can sort rows back into their insertion order.
        row.id = d->nextId++;
        row.values = std::make_shared<QVariantList>(values);
        row.status = usInserted;
        if (!cachedUpdates_) {
            writeRow(row, true);
            row.status = usUnmodified;
        }
        std::vector<Row>& rows = d->MakeRows();
        int n = int(rows.size());
        // With 5 rows and cur 2 (no append) the new row goes to index 2, before the current one.
        // With append set or an invalid cursor it goes to index 5, the end.
        int pos = (append || d->cur < 0 || d->cur >= n) ? n : d->cur;
        rows.insert(rows.begin() + pos, std::move(row));
        d->cur = pos;
    } else {
        Row& row = d->MakeRows().at(size_t(d->cur));
        if (!cachedUpdates_) {
            // The write goes to a copy, so if writeRow throws, the cached row keeps its old
            // values, ctid and snapshot.
            Row copy = row;
            copy.values = std::make_shared<QVariantList>(values);
            writeRow(copy, false);
            row = std::move(copy);
        } else {
            row.values = std::make_shared<QVariantList>(values);
            // A row still marked inserted stays inserted, so ApplyUpdates inserts it with its
            // latest values.
            if (row.status == usUnmodified) row.status = usModified;
        }
    }
}

// Removes the current row. Without cached updates the server delete runs first, so a failure
// leaves the row in place. With cached updates a row read from the server is remembered in deleted
// for ApplyUpdates, while a row only inserted in the cache is simply dropped.
void TPgDataSet::InternalDelete() {
    std::vector<Row>& rows = d->MakeRows();
    Row row = rows.at(size_t(d->cur));
    if (!cachedUpdates_) {
        deleteRow(row);
    } else if (row.status != usInserted) {
        row.status = usDeleted;
        d->deleted.push_back(row);
    }
    rows.erase(rows.begin() + d->cur);
    // The cursor moves to the new last row when the last one was removed, and becomes -1 when no
    // rows remain.
    if (d->cur >= int(rows.size())) d->cur = int(rows.size()) - 1;
}

bool TPgDataSet::UpdatesPending() const {
    if (!d->deleted.empty()) return true;
    return std::any_of(d->rows.begin(), d->rows.end(), [](const Row& r) { return r.status != usUnmodified; });
}

// While inserting, the pending row counts as inserted. Otherwise the status is that of the row the
// active buffer's bookmark points to, and unmodified when that row is not found or the rows are
// not made.
TUpdateStatus TPgDataSet::UpdateStatus() const {
    if (!Active()) return usUnmodified;
    if (State() == dsInsert) return usInserted;
    int i = indexOfBookmark(ActiveBuffer().bookmark.value);
    return i < 0 || !d->rowsMade ? usUnmodified : d->rows[size_t(i)].status;
}

// Sends cached changes in one transaction: deletes first, then inserts and updates in row order.
// All writes go to copies of the rows and of the deleted list, so if any write or the commit
// throws, the cache keeps every pending change. Needs an active dataset in browse mode with cached
// updates on.
void TPgDataSet::ApplyUpdates() {
    CheckActive();
    if (!cachedUpdates_)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation when cached updates are not enabled"));
    CheckBrowseMode();
    if (!UpdatesPending()) return;
    // Written on copies inside one transaction; the cache takes the new row
    // identities only once everything is committed.
    std::vector<Row> rows = d->MakeRows();
    std::vector<Row> deleted = d->deleted;
    {
        TPgTransaction tx(checkConnection());
        for (Row& r : deleted) deleteRow(r);
        for (Row& r : rows) {
            if (r.status == usInserted) writeRow(r, true);
            else if (r.status == usModified) writeRow(r, false);
        }
        tx.Commit();
    }
    // writeRow has already given each written copy its new ctid and snapshot, so only the statuses
    // remain to reset.
    for (Row& r : rows) r.status = usUnmodified;
    d->rows = std::move(rows);
    d->deleted.clear();
    Resync();
}

// Accepts the cached changes as if applied, without writing anything. Each changed row's current
// values become its snapshot, and the deleted rows are forgotten.
void TPgDataSet::CommitUpdates() {
    for (Row& r : d->rows) {  // none while the rows are not made
        if (r.status == usUnmodified) continue;
        if (r.values) r.original = std::make_shared<QVariantList>(*r.values);
        r.status = usUnmodified;
    }
    d->deleted.clear();
}

// Drops rows inserted in the cache, puts modified rows back to their snapshot, and brings deleted
// rows back. Any edit or insert in progress is cancelled first, and the cursor ends on the first
// row.
void TPgDataSet::CancelUpdates() {
    if (!Active()) return;
    if (State() == dsEdit || State() == dsInsert) Cancel();
    std::vector<Row> rows;
    for (Row& r : d->MakeRows()) {
        if (r.status == usInserted) continue;
        if (r.status == usModified) {
            r.values = r.original;  // null: as read
            r.status = usUnmodified;
        }
        rows.push_back(std::move(r));
    }
    for (Row& r : d->deleted) {
        r.status = usUnmodified;
        rows.push_back(std::move(r));
    }
    // The restored deleted rows were appended at the end. Sorting by the ever-growing id puts them
    // back where they were, and stable_sort keeps equal ids in order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    d->rows = std::move(rows);
    d->deleted.clear();
    First();
}
