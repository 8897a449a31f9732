/*
 * Reading for the PostgreSQL datasets: the parameter list, the base dataset's cursor over a fully
 * read result, and the statement builders of TPgQuery and TPgTable. Opening runs SelectSQL with
 * SelectParams through the connection, and readResult turns the result's columns into field
 * definitions, hiding the ctid column. It also resets the shared row state in Data so that rows
 * stay unmade until one changes. GetRecord, bookmarks and record numbers all work on positions in
 * that row state, and bookmarks are row ids that InternalRefresh carries over by ctid. TPgQuery
 * rewrites :Name markers to $n placeholders and, for a writable single-table select, adds each
 * row's ctid to the select list.
 */
#include "platform/pg/PgQuery.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

#include "platform/db/FieldValue.h"
#include "platform/pg/PgDataSetData.h"
#include "platform/pg/PgResult.h"

// --- TParams -------------------------------------------------------------------------

TParam* TParams::FindParam(const QString& name) const {
    // A linear scan. Add does not check for duplicate names, so if two names match, the first one
    // added wins.
    for (const auto& p : list_)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0) return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name) const {
    TParam* p = FindParam(name);
    if (!p) throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

TParam& TParams::Add(const QString& name) {
    // Each parameter has its own unique_ptr, so references returned here and by ParamByName stay
    // valid while more are added, until the list is cleared or replaced.
    list_.push_back(std::make_unique<TParam>(name));
    return *list_.back();
}

// --- TPgDataSet: reading ----------------------------------------------------------------

TPgDataSet::TPgDataSet(TComponent* owner) : TDataSet(owner), d(std::make_unique<Data>()) {}

TPgDataSet::~TPgDataSet() { CloseForDestroy(); }

void TPgDataSet::SetConnection(TPgConnection* connection) {
    // The same connection is a no-op. Any other change is refused while the dataset is open, and
    // the free notification lets Notification clear connection_ when that connection is removed.
    if (connection == connection_) return;
    CheckInactive();
    if (connection_) RemoveFreeNotification(connection_);
    connection_ = connection;
    if (connection_) FreeNotification(connection_);
}

void TPgDataSet::Notification(TComponent* component, TOperation operation) {
    TDataSet::Notification(component, operation);
    // The pointer is dropped before closing, so Close cannot reach the removed connection. Errors
    // from closing are swallowed so the removal itself goes on.
    if (operation == TOperation::opRemove && component == connection_) {
        connection_ = nullptr;
        if (Active()) {
            try { Close(); } catch (...) {}
        }
    }
}

TPgConnection* TPgDataSet::checkConnection() const {
    if (!connection_) throw EDatabaseError(QStringLiteral("%1: Connection is not defined").arg(Name()));
    if (!connection_->Connected()) {
        // Only a connection nobody closed is opened on demand (a lost one is
        // restored here); one the user disconnected stays closed, so no grid
        // comes back with the old database's rows behind the user's back.
        if (connection_->ClosedOnPurpose()) throw EPgError(NotConnectedText(), QStringLiteral("08003"));
        connection_->Connect();
    }
    return connection_;
}

void TPgDataSet::SetCachedUpdates(bool on) {
    if (on == cachedUpdates_) return;
    // Cached updates cannot be switched off while the dataset is open and changes are pending. A
    // closed dataset, or one with nothing pending, just takes the new value.
    if (Active() && !on && UpdatesPending())
        throw EDatabaseError(QStringLiteral("Cached updates are pending; apply or cancel them first"));
    cachedUpdates_ = on;
}

// The base dataset names no table. GetCanModify then allows writes only through cached updates.
QString TPgDataSet::WritableTable() const { return {}; }

void TPgDataSet::InternalInitFieldDefs() {
    if (d->open) return;  // an open dataset's definitions are current
    // Described only: the columns are known without reading a single row.
    auto result = checkConnection()->Execute(SelectSQL(), SelectParams(), this, TPgConnection::Rows::None);
    d->result.reset();
    readResult(result, -1);
    // The rows and the result are dropped again, so only FieldDefs, defColumn and ctidColumn
    // remain from the described statement.
    d->ClearRows();
    d->result.reset();
}

void TPgDataSet::readResult(std::shared_ptr<PgResult> result, int) {
    FieldDefs().Clear();
    d->ctidColumn = -1;
    d->defColumn.clear();
    // Every column becomes a field definition except the hidden ctid column. defColumn maps
    // definition index to result column; with the ctid as column 0, definition 0 maps to column 1.
    for (int c = 0; c < result->Columns(); ++c) {
        QString name = result->ColumnName(c);
        if (name == QLatin1String(PgRowIdColumn)) {
            d->ctidColumn = c;
            continue;
        }
        // Two columns of one name: the second is NAME_1, as the access pack
        // names them, so every field can be found by name.
        QString unique = name;
        // For columns id, name, id, id the definitions are id, name, id_1 and id_2; for the
        // fourth, both id and id_1 are taken, so k reaches 2.
        for (int k = 1; FieldDefs().IndexOf(unique) >= 0; ++k) unique = name + QStringLiteral("_%1").arg(k);
        int size = 0;
        bool fixed = false;
        TFieldType type = result->FieldType(c, &size, &fixed);
        TFieldDef& def = FieldDefs().Add(unique, type, size, false);
        def.FixedChar = fixed;
        d->defColumn.push_back(c);
    }
    // Rows are left unmade: rowsAsRead rows stand for result rows 0..n-1 with bookmarks 0..n-1.
    // nextId starts at n, so ids given to new rows differ from these. Cached deletes and the
    // cursor are reset too.
    d->result = result;
    d->rows.clear();
    d->rowsMade = false;
    d->rowsAsRead = result->Rows();
    d->deleted.clear();
    d->nextId = result->Rows();
    d->cur = -1;
    d->columnsResolved = false;
}

void TPgDataSet::InternalOpen() {
    // Rows are read here in binary form, while InternalInitFieldDefs asks for none.
    auto result = checkConnection()->Execute(SelectSQL(), SelectParams(), this, TPgConnection::Rows::Binary);
    readResult(result, -1);
    d->open = true;
}

void TPgDataSet::InternalClose() {
    d->open = false;
    d->result.reset();
    d->ClearRows();
    d->deleted.clear();
    d->cur = -1;
}

bool TPgDataSet::IsCursorOpen() const { return d->open; }
// The cursor parks one before the first row (-1) or one past the last (RowCount), so the next
// gmNext or gmPrior step lands on the first or last row.
void TPgDataSet::InternalFirst() { d->cur = -1; }
void TPgDataSet::InternalLast() { d->cur = d->RowCount(); }

QByteArray TPgDataSet::rowCtid(const Row& row) const {
    // A ctid set by a write wins. Otherwise a result row's ctid is read from the hidden column. A
    // new row, a result without that column, or no result gives an empty ctid.
    if (!row.ctid.isEmpty() || row.resultRow < 0 || d->ctidColumn < 0 || !d->result) return row.ctid;
    return d->result->TidText(row.resultRow, d->ctidColumn);
}

// While rows are unmade, the index is the result row. A made row answers its changed values if it
// has any, else its result row. A new row without values gives a null QVariant.
QVariant TPgDataSet::rowValue(int index, int column) const {
    int resultRow = index;
    if (d->rowsMade) {
        const Row& row = d->rows[size_t(index)];
        if (row.values) return row.values->value(column);
        resultRow = row.resultRow;
    }
    if (resultRow < 0 || !d->result) return {};
    return d->result->Value(resultRow, d->defColumn[size_t(column)], TrimFixedChar);
}

void TPgDataSet::fillBuffer(TRecordBuffer& buffer, int index) const {
    QVariant* out = buffer.values.data();
    for (TField* f : Fields()) {
        int no = f->FieldNo();
        // A field with no field number has no column and is left untouched.
        if (no <= 0) continue;
        QVariant v = rowValue(index, no - 1);
        // A persistent field of another type than the column gets the value
        // in its own type.
        if (f->DataType() != FieldDefs()[no - 1].DataType && !v.isNull()) {
            try {
                v = f->ConvertValue(v);
            } catch (const EDatabaseError&) {
                // A value that cannot be converted shows as null instead of failing the fetch.
                v = QVariant();
            }
        }
        out[f->Index()].swap(v);
    }
    // The bookmark is the row's id, which equals its index while rows are unmade.
    const qint64 id = d->rowsMade ? d->rows[size_t(index)].id : index;
    buffer.bookmark = TBookmark{id};
    buffer.recordId = id;
    buffer.bookmarkFlag = bfCurrent;
}

TGetResult TPgDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode) {
    const int n = d->RowCount();
    switch (mode) {
    case gmNext:
        // Running off either end leaves the cursor at n or -1, as InternalLast and InternalFirst
        // do. With n = 0, gmNext answers EOF at once.
        if (d->cur + 1 >= n) { d->cur = n; return grEOF; }
        ++d->cur;
        break;
    case gmPrior:
        if (d->cur - 1 < 0) { d->cur = -1; return grBOF; }
        --d->cur;
        break;
    case gmCurrent:
        // gmCurrent does not move. A cursor parked before or past the rows is an error.
        if (d->cur < 0 || d->cur >= n) return grError;
        break;
    }
    fillBuffer(buffer, d->cur);
    return grOK;
}

int TPgDataSet::indexOfBookmark(qint64 id) const {
    if (!d->rowsMade) return id >= 0 && id < d->rowsAsRead ? int(id) : -1;
    // Rows keep the order of their numbers until rows are inserted.
    if (id >= 0 && id < qint64(d->rows.size()) && d->rows[size_t(id)].id == id) return int(id);
    for (size_t i = 0; i < d->rows.size(); ++i)
        if (d->rows[i].id == id) return int(i);
    return -1;
}

void TPgDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
    int i = indexOfBookmark(bookmark.value);
    // An unknown bookmark leaves the cursor where it was.
    if (i >= 0) d->cur = i;
}

bool TPgDataSet::BookmarkValid(const TBookmark& bookmark) const {
    return d->open && indexOfBookmark(bookmark.value) >= 0;
}

int TPgDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    int x = indexOfBookmark(a.value), y = indexOfBookmark(b.value);
    // Bookmarks compare by current position. Two unknown bookmarks both give -1 and compare equal.
    return x == y ? 0 : (x < y ? -1 : 1);
}

int TPgDataSet::GetRecordCount() const {
    // With a filter, only the base class can count the visible rows. Without one, the count is the
    // row count.
    if (Filtered()) return CountRecords();
    return d->RowCount();
}

int TPgDataSet::GetRecNo() const {
    if (Filtered()) return TDataSet::GetRecNo();
    int i = indexOfBookmark(ActiveBuffer().bookmark.value);
    // RecNo is 1-based. A buffer whose bookmark is not found gives 0.
    return i < 0 ? 0 : i + 1;
}

void TPgDataSet::InternalSetRecNo(int recNo) {
    if (Filtered()) {
        TDataSet::InternalSetRecNo(recNo);
        return;
    }
    // Numbers outside 1..RowCount are ignored and the cursor stays.
    if (recNo >= 1 && recNo <= d->RowCount()) d->cur = recNo - 1;
}

void TPgDataSet::InternalRefresh() {
    auto result = checkConnection()->Execute(SelectSQL(), SelectParams(), this, TPgConnection::Rows::Binary);
    // A row read again keeps its bookmark (found by its ctid); every other
    // row gets a new one, so no old bookmark names a different row.
    QHash<QByteArray, qint64> byCtid;
    // The ctids are collected before readResult replaces the result, because rowCtid reads
    // unwritten ctids from the current result.
    for (int i = 0; i < d->RowCount(); ++i) {
        const Row r = d->RowAt(i);
        if (QByteArray ctid = rowCtid(r); !ctid.isEmpty()) byCtid.insert(ctid, r.id);
    }
    // first is taken before readResult resets nextId to the new row count. Example: old ids 0..4
    // and nextId 5; in a new result of 3 rows, rows 0 and 2 have ctids known as ids 1 and 4. Row
    // 1's ctid is unknown, so it gets -1 here, then 5 below, and nextId becomes 6.
    const qint64 first = d->nextId;
    readResult(result, -1);
    qint64 next = first;
    // The rows are made at once so each one can hold its carried-over id.
    for (Row& r : d->MakeRows()) {
        const QByteArray ctid = rowCtid(r);
        r.id = ctid.isEmpty() ? next++ : byCtid.value(ctid, -1);
    }
    for (Row& r : d->rows)
        if (r.id < 0) r.id = next++;
    d->nextId = next;
}

bool TPgDataSet::GetCanModify() const {
    // Writable with cached updates on, even with no table, or when a writable table is derived.
    return cachedUpdates_ || !WritableTable().isEmpty();
}

QVariant TPgDataSet::GetOldFieldValue(const TField* field) const {
    // Inserting, or a field without a column, falls back to the base behaviour.
    if (field->FieldNo() <= 0 || State() == dsInsert) return TDataSet::GetOldFieldValue(field);
    int i = indexOfBookmark(ActiveBuffer().bookmark.value);
    if (i < 0) return TDataSet::GetOldFieldValue(field);
    const Row row = d->RowAt(i);
    // A row not yet in the table has no old value.
    if (row.status == usInserted) return {};
    // The value as read (or as last written), whatever the cache holds.
    QVariant v = row.original ? row.original->value(field->FieldNo() - 1)
                              : (row.resultRow >= 0 && d->result
                                     ? d->result->Value(row.resultRow, d->defColumn[size_t(field->FieldNo() - 1)],
                                                        TrimFixedChar)
                                     : QVariant());
    if (!v.isNull() && field->DataType() != FieldDefs()[field->FieldNo() - 1].DataType) {
        try { v = field->ConvertValue(v); } catch (const EDatabaseError&) { v = QVariant(); }
    }
    return v;
}

// --- TPgQuery ---------------------------------------------------------------------------------

TPgQuery::TPgQuery(TComponent* owner) : TPgDataSet(owner) {}

// One pass over the text copies quoted texts, quoted names, comments, dollar-quoted bodies and ::
// casts unchanged. Each :Name becomes $n, where n is the name's first position ignoring case.
// Example: "select :A, ':B', :a::int where x=:c" gives "select $1, ':B', $1::int where x=$2", with
// names A and c.
QString TPgQuery::ParseParams(const QString& sql, QStringList* names) {
    QString out;
    out.reserve(sql.size() + 8);
    QStringList found;
    const int n = int(sql.size());
    auto isStart = [](QChar c) { return c.isLetter() || c == u'_'; };
    auto isPart = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (int i = 0; i < n;) {
        QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Quoted text or name; E'' strings also escape with a backslash.
            bool escapes = c == u'\'' && i > 0 && (sql[i - 1] == u'E' || sql[i - 1] == u'e') &&
                           (i < 2 || !isPart(sql[i - 2]));
            int j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == u'\\') { j += 2; continue; }
                if (sql[j] == c) {
                    // A doubled quote stays inside the text. An unterminated quote runs to the end
                    // of the text.
                    if (j + 1 < n && sql[j + 1] == c) { j += 2; continue; }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            int j = int(sql.indexOf(u'\n', i));
            if (j < 0) j = n;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            int j = int(sql.indexOf(QStringLiteral("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == u'$' && i + 1 < n && (sql[i + 1] == u'$' || isStart(sql[i + 1]))) {
            // Dollar quoting: $tag$ ... $tag$
            int j = i + 1;
            while (j < n && isPart(sql[j])) ++j;
            // Only $tag$ or $$ opens a body, which runs to the same tag or the end. "$abc" without
            // a closing $ is copied as it stands, and "$1" never gets here because a digit does
            // not start a name.
            if (j < n && sql[j] == u'$') {
                QString tag = sql.mid(i, j - i + 1);
                int end = int(sql.indexOf(tag, j + 1));
                end = end < 0 ? n : end + int(tag.size());
                out += sql.mid(i, end - i);
                i = end;
            } else {
                out += sql.mid(i, j - i);
                i = j;
            }
        } else if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            out += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < n && isStart(sql[i + 1]) && (i == 0 || !isPart(sql[i - 1]))) {
            int j = i + 1;
            while (j < n && isPart(sql[j])) ++j;
            QString name = sql.mid(i + 1, j - i - 1);
            int k = -1;
            for (int x = 0; x < found.size(); ++x)
                if (found[x].compare(name, Qt::CaseInsensitive) == 0) { k = x; break; }
            if (k < 0) { found << name; k = int(found.size()) - 1; }
            out += u'$' + QString::number(k + 1);
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    if (names) *names = found;
    return out;
}

void TPgQuery::SetSQL(const QString& text) {
    // Closing comes first because the old result belongs to the old text.
    if (Active()) Close();
    sql_ = text;
    QStringList names;
    ParseParams(text, &names);
    TParams fresh;
    // A name also in the old list keeps its value and type, matched ignoring case. Other names
    // start null and untyped.
    for (const QString& name : names) {
        TParam& p = fresh.Add(name);
        if (TParam* old = params_.FindParam(name)) {
            p.Value = old->Value;
            p.DataType = old->DataType;
        }
    }
    params_ = std::move(fresh);
    // The definitions stay readable (persistent fields are made from them
    // after the text changes); they are read again at the next opening.
    FieldDefs().SetUpdated(false);
}

void TPgQuery::AddSQL(const QString& line) {
    SetSQL(sql_.isEmpty() ? line : sql_ + QStringLiteral("\n") + line);
}

QList<PgParam> TPgQuery::SelectParams() const {
    QList<PgParam> list;
    for (int i = 0; i < params_.Count(); ++i) {
        const TParam& p = params_.Items(i);
        QVariant v = p.Value;
        // Only a typed, non-null value is converted. An untyped value is sent as held.
        if (!v.isNull() && p.DataType != ftUnknown) {
            try {
                v = dbvalue::Convert(v, p.DataType, 0, p.Name);
            } catch (const EDatabaseError&) {
                // Sent as given; the server reports what it cannot take.
            }
        }
        list << PgParam{v};
    }
    return list;
}

namespace {
struct SingleTable {
    QString table;      // as written in FROM
    QString qualifier;  // alias or table
    // The start of the select list, where SelectSQL inserts the ctid column.
    int selectEnd = 0;  // position after "select"
};

// "select <list> from <table> [[as] alias] [where|order|limit|offset|for ...]"
// with no joins, grouping, set operations, DISTINCT or aggregates: the rows
// of the result are rows of that table.
bool singleTableSelect(const QString& sql, SingleTable* out) {
    static const QRegularExpression form(
        QStringLiteral("^\\s*select\\s+(.*?)\\s+from\\s+([A-Za-z_][A-Za-z0-9_]*(?:\\.[A-Za-z_][A-Za-z0-9_]*)?)"
                       "(?:\\s+(?:as\\s+)?([A-Za-z_][A-Za-z0-9_]*))?\\s*(?:$|;|where\\b|order\\b|limit\\b|offset\\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression refused(
        QStringLiteral("\\b(join|union|intersect|except|group\\s+by|having|window)\\b|"
                       "^\\s*select\\s+distinct\\b|"
                       "\\b(count|sum|avg|min|max|string_agg|array_agg|bool_and|bool_or|every)\\s*\\("),
        QRegularExpression::CaseInsensitiveOption);
    // Quoted texts say nothing about the statement's form.
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    static const QStringList keywords = {"where", "order", "limit", "offset", "left", "right", "inner",
                                         "full", "cross", "natural", "join", "group", "having", "union",
                                         "for", "window", "fetch", "on", "using"};
    // The form is matched on the raw text. The refusals are checked on the text with quoted
    // literals emptied, so a word like "join" inside a string refuses nothing.
    auto m = form.match(sql);
    if (!m.hasMatch()) return false;
    QString bare = sql;
    bare.replace(literal, QStringLiteral("''"));
    if (refused.match(bare).hasMatch()) return false;
    QString alias = m.captured(3);
    // An alias that is a clause keyword is refused.
    if (!alias.isEmpty() && keywords.contains(alias.toLower())) return false;
    // A semicolon is allowed only at the end, so a second statement refuses writing. Semicolons
    // inside literals were emptied with them.
    if (bare.contains(u';') && !bare.trimmed().endsWith(u';')) return false;
    out->table = m.captured(2);
    out->qualifier = alias.isEmpty() ? out->table : alias;
    out->selectEnd = m.capturedStart(1);
    return true;
}
}  // namespace

QString TPgQuery::WritableTable() const {
    // ReadOnly, a statement not of the single-table form, or an UpdatingTable naming another table
    // (ignoring case) makes the result unwritable.
    if (ReadOnly()) return {};
    SingleTable t;
    if (!singleTableSelect(sql_, &t)) return {};
    if (!UpdatingTable.isEmpty() && UpdatingTable.compare(t.table, Qt::CaseInsensitive) != 0) return {};
    return t.table;
}

QString TPgQuery::SelectSQL() const {
    QString sql = ParseParams(sql_, nullptr);
    SingleTable t;
    // The ctid is added under the same conditions WritableTable checks, but on the text after
    // :Name replacement. The qualifier is the alias when there is one: "select a from t x" becomes
    // "select x.ctid as ja_rowid_, a from t x".
    if (!ReadOnly() && singleTableSelect(sql, &t) &&
        (UpdatingTable.isEmpty() || UpdatingTable.compare(t.table, Qt::CaseInsensitive) == 0)) {
        // Each row comes with its ctid, so writes name exactly that row.
        sql.insert(t.selectEnd, t.qualifier + QStringLiteral(".ctid as ") + QLatin1String(PgRowIdColumn) +
                                    QStringLiteral(", "));
    }
    return sql;
}

void TPgQuery::ExecSQL() {
    // No ctid is added here, and only the affected-row count is kept from the result.
    auto result = checkConnection()->Execute(ParseParams(sql_, nullptr), SelectParams(), this);
    rowsAffected_ = result->AffectedRows();
}

// --- TPgTable ------------------------------------------------------------------------------------

TPgTable::TPgTable(TComponent* owner) : TPgDataSet(owner) {}

void TPgTable::SetTableName(const QString& name) {
    if (name == tableName_) return;
    CheckInactive();
    tableName_ = name;
    // The definitions are marked stale and are read again at the next opening.
    FieldDefs().SetUpdated(false);
}

QString TPgTable::SelectSQL() const {
    // The table name and each order column pass CheckIdentifier before going into the text. The
    // ctid comes first, so readResult hides column 0.
    TPgConnection::CheckIdentifier(tableName_);
    QString sql = QStringLiteral("select ctid as %1, * from %2").arg(QLatin1String(PgRowIdColumn), tableName_);
    if (!OrderFields.trimmed().isEmpty()) {
        QStringList cols;
        for (const QString& c : OrderFields.split(u',')) cols << TPgConnection::CheckIdentifier(c.trimmed());
        sql += QStringLiteral(" order by ") + cols.join(QStringLiteral(", "));
    }
    return sql;
}
