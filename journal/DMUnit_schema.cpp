// Schema: the ten system tables, the type map, column tables.
#include "journal/DMUnit.h"

#include "platform/core/Exception.h"
#include "platform/db/Field.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/MessageBox.h"

namespace {
// Column lists of the system tables in creation order; the standard type
// names DATETIME and BLOB go through the type map.
struct TableDef {
    const char* name;
    QList<QPair<const char*, const char*>> columns;
};

const QList<TableDef>& systemTables() {
    static const QList<TableDef> tables = {
        {"MAGS", {{"FULLPATH", "CHAR (100)"}, {"FULLDESCRIPTION", "CHAR (150)"}, {"DESCRIPTION", "CHAR (20)"},
                  {"EXTTABLE", "CHAR (8)"}, {"SIGN", "BLOB"}}},
        {"SQLTOKENS", {{"SQL92", "CHAR (20)"}, {"CURRENTV", "CHAR (20)"}}},
        {"CORETABLE", {{"RECID", "INT"}, {"FULLPATH", "CHAR (100)"}, {"DATECREATE", "DATETIME"},
                       {"DATE1", "DATETIME"}, {"DATE2", "DATETIME"}, {"OBJECT", "CHAR (50)"},
                       {"COMMENT", "TEXT"}, {"NUM", "INT"}, {"STATE", "INT"}}},
        {"EQUIPMENT", {{"FULLPATH", "CHAR (100)"}, {"FULLDESCRIPTION", "CHAR (100)"},
                       {"DESCRIPTION", "CHAR (50)"}, {"CODE", "CHAR (50)"}}},
        {"HISTORY", {{"IDX", "INT"}, {"RECID", "INT"}, {"DATECREATE", "DATETIME"}, {"UID", "INT"},
                     {"KIND", "INT"}, {"COMMENT", "TEXT"}, {"RECCONTEXT", "TEXT"}, {"SIGNATURE", "TEXT"}}},
        {"PERSONS", {{"UID", "INT"}, {"GID", "INT"}, {"FIO", "CHAR (50)"}, {"PWDHASH", "TEXT"},
                     {"PUBLICKEY", "TEXT"}}},
        {"REFS", {{"NAME", "CHAR (50)"}, {"REFERENCETABLE", "CHAR (10)"}}},
        {"CONFORMS", {{"FULLPATH", "CHAR (100)"}, {"FIELDNAME", "CHAR (20)"}, {"RUSNAME", "CHAR (20)"},
                      {"REFNAME", "CHAR (50)"}, {"PERMISSIONS", "TEXT"}}},
        {"NEXTNUMS", {{"FULLPATH", "CHAR (100)"}, {"FIELDNAME", "CHAR (20)"}, {"NEXTNUM", "INT"}}},
        {"USERFORMS", {{"FULLPATH", "CHAR (100)"}, {"RTYPE", "INT"}, {"SEQID", "INT"},
                       {"FORMNAME", "CHAR (100)"}, {"FORMBLOB", "TEXT"}}},
    };
    return tables;
}

const QList<TSQLWords>& creationTokens() {
    static const QList<TSQLWords> tokens = {{QStringLiteral("TEXT"), QStringLiteral("TEXT")},
                                            {QStringLiteral("DATETIME"), QStringLiteral("TIMESTAMP")},
                                            {QStringLiteral("BLOB"), QStringLiteral("BYTEA")},
                                            {QStringLiteral("BIT"), QStringLiteral("BIT")}};
    return tokens;
}
// The type words of a new column, spaced as the statement takes them. Only
// they go through the type map: a column named BLOBDATA keeps its name.
// What the type map is, for naming it; set while it could not be read, so
// that no column is made with a type word the map would have changed.
const QString kSqlTokensContents = QStringLiteral("таблицу соответствия типов данных (SQLTOKENS)");
bool sqlTokensUnread = false;

QString columnTypeWords(TNewColumn::TType type, int size) {
    if (sqlTokensUnread) throw ENotInCodePage(kSqlTokensContents);
    QString words;
    switch (type) {
    case TNewColumn::ctChar: words = QStringLiteral(" CHAR (") + QString::number(size) + QStringLiteral(") "); break;
    case TNewColumn::ctFloat: words = QStringLiteral(" FLOAT "); break;
    case TNewColumn::ctInteger: words = QStringLiteral(" INTEGER "); break;
    case TNewColumn::ctDateTime: words = QStringLiteral(" DATETIME "); break;
    case TNewColumn::ctBit: words = QStringLiteral(" BIT "); break;
    case TNewColumn::ctText: words = QStringLiteral(" TEXT"); break;
    case TNewColumn::ctBlob: words = QStringLiteral(" BLOB"); break;
    }
    for (const TSQLWords& w : SqlTokens)
        if (!w.SQL92.isEmpty()) words.replace(w.SQL92, w.CurrentV, Qt::CaseSensitive);
    return words;
}

// "table ADD column" and the like, for AlterUT: both names are checked
// before anything is sent, the column unqualified.
QString columnClause(const QString& table, const QString& action, const QString& column) {
    TPgConnection::CheckIdentifier(table);
    if (!IsSqlIdentifier(column))
        throw EPgError(QStringLiteral("Invalid column name: \"%1\"").arg(column), QStringLiteral("42602"));
    return table + action + column;
}
}  // namespace

QStringList DBCreateScript(const QList<TSQLWords>& tokens) {
    QStringList script;
    for (const TableDef& t : systemTables()) {
        QStringList cols;
        for (const auto& c : t.columns)
            cols << QString::fromLatin1(c.first).leftJustified(16) + QString::fromLatin1(c.second);
        QString stmt = QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromLatin1(t.name), cols.join(u','));
        for (const TSQLWords& w : tokens) stmt.replace(u' ' + w.SQL92, u' ' + w.CurrentV);
        script << stmt;
    }
    return script;
}

bool TDM::TableExist(const QString& name) {
    const QString wanted = name.toUpper();
    for (const QString& t : Server->GetTableNames())
        if (t.toUpper() == wanted) return true;
    return false;
}

bool TDM::DBIsCorrect() {
    QStringList present;
    for (const QString& t : Server->GetTableNames()) present << t.toUpper();
    for (int i = 0; i < 10; ++i)
        if (!present.contains(GetCommaItem(i, kSystemTables))) return false;
    return true;
}

bool TDM::UTExist(const QString& name) {
    if (name.isEmpty() || !IsSqlIdentifier(name, true)) return false;
    try {
        auto q = NewQuery(QStringLiteral("Select RECID from ") + name + QStringLiteral(" where RECID=0"));
        q->Open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void TDM::CreateUT(const QString& name) {
    TPgConnection::CheckIdentifier(name);
    Query->Close();
    Query->SetSQL(QStringLiteral("CREATE TABLE ") + name + QStringLiteral(" (RecID   INTEGER)"));
    Query->ExecSQL();
}

void TDM::BindUT(const QString& fullPath, const QString& description, const QString& name) {
    // Asked before the transaction: a failed probe would end it.
    const bool exists = UTExist(name);
    TPgTransaction tr(Server);
    if (!exists) CreateUT(name);
    UpdateMags(fullPath, description, name);
    tr.Commit();
}

void TDM::AlterUT(const QString& clause, const QString& fieldName, const QString& path) {
    {
        TPgTransaction tr(Server);
        Query->Close();
        Query->SetSQL(QStringLiteral("ALTER TABLE ") + clause);
        Query->ExecSQL();
        if (!path.isEmpty())
            Server->ExecSQL(QStringLiteral("Delete from Conforms Where FullPath=$1 and ") + kConformsField,
                            {{NullIfEmpty(path)}, {NullIfEmpty(fieldName)}});
        tr.Commit();
    }
    // Inside a caller's transaction the caller refreshes once it has committed.
    if (!Server->InTransaction()) RefreshAfterCommit(ConformsTable);
}

TTableColumn TDM::AddColumn(const QString& table, const TNewColumn& column) {
    const QString clause = columnClause(table, QStringLiteral(" ADD "), column.Name);
    if (!column.Type) throw EPgError(QStringLiteral("Не задан тип поля \"%1\"").arg(column.Name));
    AlterUT(clause + columnTypeWords(*column.Type, column.Size), QString(), QString());
    // The server folds the unquoted name to lower case.
    const QList<TTableColumn> columns = TableColumns(table);
    for (const TTableColumn& c : columns)
        if (c.Name.compare(column.Name, Qt::CaseInsensitive) == 0) return c;
    return columns.isEmpty() ? TTableColumn{column.Name} : columns.last();
}

void TDM::DropColumn(const QString& table, const QString& column, const QString& path, const QString& rootPath) {
    const QString clause = columnClause(table, QStringLiteral(" DROP COLUMN "), column);
    {
        // The column and its settings go together or not at all.
        TPgTransaction tr(Server);
        AlterUT(clause, column, path);
        Server->ExecSQL(QStringLiteral("delete from Conforms  where FULLPATH=$1 and ") + kConformsField,
                        {{rootPath}, {column}});
        tr.Commit();
    }
    RefreshAfterCommit(ConformsTable);
}

QList<TTableColumn> TDM::TableColumns(const QString& table) {
    auto q = NewQuery(QStringLiteral("SELECT * from ") + TPgConnection::CheckIdentifier(table) +
                      QStringLiteral(" where recid=0"));
    q->Open();
    QList<TTableColumn> columns;
    for (TField* f : q->Fields()) columns.append({f->FieldName(), f->DataType(), f->DataSize()});
    return columns;
}

void TDM::UTclear(const QString& name, const QStringList& formerRoots) {
    if (name.isEmpty()) return;
    // Table names fold to lower case on the server, so "T1" and "t1" are one table.
    auto q = NewQuery(QStringLiteral("Select * from  mags where upper(trim(ExtTable))=upper(:ExtTable)"));
    q->ParamByName(QStringLiteral("ExtTable")).SetAsString(name);
    q->Open();
    if (!q->IsEmpty()) return;
    if (MessageBoxes::Show(QStringLiteral(" Таблица ") + name +
                               QStringLiteral(" не привязана к другим журналам. Удалить?"),
                           kCaptionWarning, MsgIcon::Question, MsgButtons::OkCancel) == mrOk)
        DeleteUT(name, formerRoots);
}

void TDM::UnbindUT(const QString& fullPath, const QString& description, const QString& name,
                   const QStringList& formerRoots) {
    // Asked before anything is written, so no transaction waits on the user.
    const QString othersSql = QStringLiteral("select count(*) from mags where upper(trim(ExtTable)) = upper($1) "
                                             "and fullpath <> $2");
    bool drop = false;
    if (!name.isEmpty() && Server->ExecScalar(othersSql, {{name}, {fullPath}}).toInt() == 0)
        drop = MessageBoxes::Show(QStringLiteral(" Таблица ") + name +
                                      QStringLiteral(" не привязана к другим журналам. Удалить?"),
                                  kCaptionWarning, MsgIcon::Question, MsgButtons::OkCancel) == mrOk;
    {
        TPgTransaction tr(Server);
        UpdateMags(fullPath, description, QString());
        // A journal bound to the table meanwhile keeps it.
        if (drop) {
            Server->ExecSQL(QStringLiteral("LOCK TABLE mags IN SHARE ROW EXCLUSIVE MODE"));
            if (Server->ExecScalar(othersSql, {{name}, {fullPath}}).toInt() == 0) DeleteUT(name, formerRoots);
        }
        tr.Commit();
    }
    RefreshAfterCommit(ConformsTable);
}

void TDM::DeleteUT(const QString& name, const QStringList& formerRoots) {
    TPgConnection::CheckIdentifier(name);
    {
        TPgTransaction tr(Server);
        QStringList columns;
        for (const TTableColumn& c : TableColumns(name)) columns << c.Name;
        // Only the settings of the journals that used this table go (a root
        // and the sub-journals below it, whose rights name its columns too):
        // other journals may have columns of the same names.
        for (const QString& root : formerRoots)
            for (const QString& column : columns)
                Server->ExecSQL(QStringLiteral("DELETE FROM conforms WHERE left(fullpath, length($1)) = $1 AND ") +
                                    kConformsField,
                                {{root}, {column}});
        Query->Close();
        Query->SetSQL(QStringLiteral("DROP TABLE ") + name);
        Query->ExecSQL();
        tr.Commit();
    }
    // Inside a caller's transaction the caller refreshes once it has committed.
    if (!Server->InTransaction()) RefreshAfterCommit(ConformsTable);
}

void GetTableFields(const QString& table, QString& fields) {
    const QList<TTableColumn> columns = DM->TableColumns(table);
    const int n = int(columns.size());
    for (int i = 0; i < n; ++i) {
        const QString name = columns[i].Name.trimmed();
        if (name.toUpper() == QStringLiteral("RECID")) continue;
        fields += name + (i == n - 1 ? QStringLiteral(" ") : QStringLiteral(", "));
    }
}

void LoadSqlTokens() {
    SqlTokens.clear();
    sqlTokensUnread = false;
    if (DM->TableExist(QStringLiteral("SQLTOKENS"))) {
        TPgQuery* q = DM->Query;
        q->Close();
        q->SetSQL(QStringLiteral("Select * from SQLTOKENS"));
        // All or nothing: a map read half way would give some types and not
        // others. The shared query names nothing of its own, so the table
        // is named here.
        QList<TSQLWords> read;
        try {
            NamingNotInCodePage(kSqlTokensContents, [&] {
                q->Open();
                for (q->First(); !q->Eof(); q->Next())
                    read << TSQLWords{q->FieldByName(QStringLiteral("SQL92"))->AsString(),
                                      q->FieldByName(QStringLiteral("Currentv"))->AsString()};
            });
        } catch (const ENotInCodePage&) {
            sqlTokensUnread = true;
            throw;
        }
        q->Close();
        SqlTokens = read;
    } else {
        for (const char* w : {"TEXT", "DATETIME", "BLOB", "BIT"})
            SqlTokens << TSQLWords{QString::fromLatin1(w), QString::fromLatin1(w)};
    }
}

void CreateDBTables(TPgConnection* connection) {
    const QStringList script = DBCreateScript(creationTokens());
    QString last;
    try {
        QStringList present;
        for (const QString& t : connection->GetTableNames()) present << t.toUpper();
        // All or nothing: a failure leaves the database as it was.
        TPgTransaction tr(connection);
        for (int i = 0; i < 10; ++i) {
            if (present.contains(GetCommaItem(i, kSystemTables))) continue;
            last = script[i];
            connection->ExecSQL(last);
        }
        // One creation at a time rewrites the map: a second one waiting on
        // this delete would otherwise miss the rows written here and add its
        // own beside them.
        connection->ExecSQL(QStringLiteral("LOCK TABLE sqltokens IN SHARE ROW EXCLUSIVE MODE"));
        connection->ExecSQL(QStringLiteral("delete from SQLTOKENS where SQL92<>''"));
        for (const TSQLWords& w : creationTokens()) {
            last = QStringLiteral("INSERT INTO  SQLTOKENS VALUES  ('%1' , '%2')").arg(w.SQL92, w.CurrentV);
            connection->ExecSQL(QStringLiteral("INSERT INTO  SQLTOKENS VALUES  ($1 , $2)"),
                                {{w.SQL92}, {w.CurrentV}});
        }
        tr.Commit();
    } catch (const std::exception& e) {
        MessageBoxes::Show(ExceptionText(e) + QStringLiteral("\n\rв строке \"") + last, kCaptionError,
                           MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    MessageBoxes::Show(QStringLiteral("Создана новая база данных"), kCaptionInfo, MsgIcon::Information,
                       MsgButtons::Ok);
    if (EnabledButtonsHook) EnabledButtonsHook(true);
    LoadSqlTokens();
}
