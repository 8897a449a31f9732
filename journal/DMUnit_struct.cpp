// Journal, reference and equipment structure statements. Values always go
// as parameters; an empty value is sent as NULL where the data-entry program
// expects NULL. Path prefixes are compared exactly, never with LIKE, since
// identifiers may hold "_".
#include "journal/DMUnit.h"

#include "journal/MagCommon.h"
#include "platform/core/Exception.h"
#include "platform/core/Trace.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"
#include "platform/pg/PgResult.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

namespace {
// Matches a path and every path that begins with the same characters; the prefix is always
// parameter $1, so each query using it passes the path first. An empty $1 matches every row, since
// left(x, 0) equals ''.
const QString kSubtree = QStringLiteral("left(fullpath, length($1)) = $1");
// REFNAME given to each new root journal's OBJECT field; kBoundToBook excludes this exact text, so
// the two must stay equal.
const QString kEquipmentBinding = QStringLiteral("Equipment (Оборудование)");
}  // namespace

// Returns the column's maximum plus one, or 1 when the table is empty (MAX gives NULL) or the
// maximum is below 1: a maximum of 7 gives 8, while 0 or -3 gives 1. Both names are checked
// because they are spliced into the statement text.
int TDM::MaxID(const QString& table, const QString& field) {
    TPgConnection::CheckIdentifier(table);
    TPgConnection::CheckIdentifier(field);
    const QVariant v =
        Server->ExecScalar(QStringLiteral("SELECT MAX(") + field + QStringLiteral(") as  MaxId from ") + table);
    if (v.isNull()) return 1;
    const qint64 max = v.toLongLong();
    return max < 1 ? 1 : int(max + 1);
}

// Takes the lock and then reads the maximum, so the number returned stays unused until the
// caller's transaction ends; the caller must insert the row inside that same transaction.
int TDM::NewID(const QString& table, const QString& field) {
    if (!Server->InTransaction())
        throw EDatabaseError(QStringLiteral("A new number is taken only inside a transaction"));
    // SHARE ROW EXCLUSIVE conflicts with itself and with every insert, so
    // the maximum read next stays the maximum until this transaction ends,
    // also against the data-entry program's inserts; the signature takes
    // the same lock on HISTORY.
    Server->ExecSQL(QStringLiteral("LOCK TABLE ") + TPgConnection::CheckIdentifier(table) +
                    QStringLiteral(" IN SHARE ROW EXCLUSIVE MODE"));
    return MaxID(table, field);
}

// The MAGS row and, for a root journal (level 0), its OBJECT binding are written in one
// transaction, so neither is left without the other.
void TDM::InsertMags(const QString& description, const QString& fullPath, const QString& fullDescription,
                     int level) {
    {
        TPgTransaction tr(Server);
        Server->ExecSQL(QStringLiteral("INSERT INTO Mags (Description,FullPath,FULLDESCRIPTION) VALUES ($1, $2, $3)"),
                        {{NullIfEmpty(description)}, {NullIfEmpty(fullPath)}, {NullIfEmpty(fullDescription)}});
        if (level == 0)
            // Every new root journal's OBJECT field is bound to the equipment tree.
            Server->ExecSQL(QStringLiteral("INSERT INTO Conforms VALUES ($1, 'OBJECT', $2, $3, null)"),
                            {{NullIfEmpty(fullPath)}, {QStringLiteral("Объект")}, {kEquipmentBinding}});
        tr.Commit();
    }
    // Only a root journal changes CONFORMS, so only then are its cached rows refreshed, after the
    // commit has closed the block.
    if (level == 0) RefreshAfterCommit(ConformsTable);
}

// Has no transaction of its own and runs inside the caller's (BindUT, UnbindUT). An empty extTable
// is stored as NULL, which leaves the journal without a table.
void TDM::UpdateMags(const QString& fullPath, const QString& description, const QString& extTable) {
    Server->ExecSQL(QStringLiteral("UPDATE mags SET Description=$1, ExtTable=$2 Where (fullpath=$3)"),
                    {{NullIfEmpty(description)}, {NullIfEmpty(extTable)}, {NullIfEmpty(fullPath)}});
}

// Returns on an empty path because kSubtree with an empty prefix would match, and delete, every
// journal. Everything, including the table drop, is done in one transaction, which PostgreSQL
// rolls back as a whole.
void TDM::CascadingDelete(const QString& fullPath, const QString& extTable) {
    if (fullPath.isEmpty()) return;
    {
        TPgTransaction tr(Server);
        // CORETABLE before HISTORY, in the order a save takes them, so a save
        // and a deletion never wait on each other.
        Server->ExecSQL(QStringLiteral("LOCK TABLE coretable IN ROW EXCLUSIVE MODE"));
        // HISTORY rows are found through CORETABLE, so they must be deleted before the CORETABLE
        // rows, or the subquery would find nothing.
        Server->ExecSQL(QStringLiteral("DELETE FROM history WHERE recid IN (SELECT recid FROM coretable WHERE ") +
                            kSubtree + u')',
                        {{fullPath}});
        Server->ExecSQL(QStringLiteral("DELETE FROM coretable WHERE ") + kSubtree, {{fullPath}});
        // Only the settings of the exact path go; settings are stored under root paths.
        Server->ExecSQL(QStringLiteral("DELETE FROM conforms WHERE fullpath = $1"), {{fullPath}});
        // Checking that the table exists first keeps a missing table from failing the DROP and
        // aborting the whole deletion.
        if (!extTable.isEmpty() && TableExist(extTable)) {
            // Another journal outside the subtree may still use the table.
            const QVariant others = Server->ExecScalar(
                QStringLiteral("SELECT count(*) FROM mags WHERE upper(trim(exttable)) = upper($2) AND NOT ") +
                    kSubtree,
                {{fullPath}, {extTable}});
            // Zero means that only journals in this subtree, which are deleted next, used the
            // table.
            if (others.toInt() == 0)
                Server->ExecSQL(QStringLiteral("DROP TABLE ") + TPgConnection::CheckIdentifier(extTable));
        }
        Server->ExecSQL(QStringLiteral("DELETE FROM mags WHERE ") + kSubtree, {{fullPath}});
        tr.Commit();
    }
    RefreshAfterCommit(ConformsTable);
}

// Reads every path of the table in "C" order, finds the matching tree node and rewrites its full
// description from that node. Paths with no node in the tree are skipped. The name is checked
// once, since it is spliced into both statements.
void TDM::UpdateFullDescription(TdxTreeList* tree, const QString& table) {
    TPgConnection::CheckIdentifier(table);
    Query->Close();
    Query->SetSQL(QStringLiteral("SELECT FullPath as FP from ") + table +
                  QStringLiteral(" order by FullPath COLLATE \"C\""));
    // The reading query is opened before the transaction begins, and the writes go through Server
    // while it is walked.
    Query->Open();
    TPgTransaction tr(Server);
    for (Query->First(); !Query->Eof(); Query->Next()) {
        const QString fp = Query->FieldByName(QStringLiteral("FP"))->AsString();
        TdxTreeListNode* node = FindNodeByPath(tree ? tree->FirstNode() : nullptr, fp);
        if (!node) continue;
        const QString desc = NodeFullDescription(node);
        Server->ExecSQL(QStringLiteral("UPDATE  ") + table + QStringLiteral(" SET FullDescription=$1 Where (fullpath=$2)"),
                        {{NullIfEmpty(desc)}, {NullIfEmpty(fp)}});
    }
    // All updates become visible together at this commit.
    tr.Commit();
    Query->Close();
    // The cached rows of the table hold the old descriptions.
    RefreshAfterCommit(FindComponent(table.compare(QStringLiteral("Equipment"), Qt::CaseInsensitive) == 0
                                     ? QStringLiteral("RefDSEQRef")
                                     : QStringLiteral("MagQuery")));
}

namespace {
// A journal's MAGS row, writable, found again by its path when written.
std::unique_ptr<TPgQuery> magRow(TDM* dm, const QString& fullPath) {
    // KeyFields makes Post write the edited row back by its FULLPATH.
    auto q = dm->NewQuery(QStringLiteral("select * from MAGS where FULLPATH=:FULLPATH"));
    q->KeyFields = QStringLiteral("FULLPATH");
    q->ParamByName(QStringLiteral("FULLPATH")).SetAsString(fullPath);
    q->Open();
    return q;
}
}  // namespace

// Fields are looked up once before the loop instead of once per row.
QList<TMagRow> TDM::ListMags() {
    // "C" order keeps every subtree contiguous whatever the server's collation.
    auto q = NewQuery(QStringLiteral("SELECT * from mags order by FULLDESCRIPTION COLLATE \"C\""));
    // Borrows MagQuery's Contents so that this query is described as that one.
    q->Contents = MagQuery->Contents;
    q->Open();
    TField* path = q->FieldByName(QStringLiteral("FULLPATH"));
    TField* description = q->FieldByName(QStringLiteral("DESCRIPTION"));
    TField* table = q->FieldByName(QStringLiteral("EXTTABLE"));
    TField* sign = q->FieldByName(QStringLiteral("SIGN"));
    QList<TMagRow> rows;
    for (q->First(); !q->Eof(); q->Next())
        rows.append({path->AsString(), description->AsString(), table->AsString(), sign->AsBytes()});
    return rows;
}

// nullopt tells a missing journal apart from one that exists with a picture.
std::optional<QByteArray> TDM::MagBadge(const QString& fullPath) {
    auto q = magRow(this, fullPath);
    if (q->IsEmpty()) return std::nullopt;
    return q->FieldByName(QStringLiteral("SIGN"))->AsBytes();
}

// Edits the row through magRow, so Post locates it again by FULLPATH.
void TDM::StoreMagBadge(const QString& fullPath, const QByteArray& picture) {
    auto q = magRow(this, fullPath);
    // A journal deleted meanwhile gets no row of its own back.
    if (q->IsEmpty()) return;
    q->Edit();
    q->FieldByName(QStringLiteral("SIGN"))->SetAsBytes(picture);
    q->Post();
}

// Deletes the field's setting under the root of the current journal node; kConformsField takes the
// field name as $2. Errors are swallowed, and the refresh runs either way.
void TDM::DeleteConforms(const QString& fieldName) {
    try {
        Server->ExecSQL(QStringLiteral("delete from Conforms  where FULLPATH=$1 and ") + kConformsField,
                        {{GetRootPath(CurMagNode)}, {fieldName}});
    } catch (const std::exception&) {
    }
    RefreshAfterCommit(ConformsTable);
}

// Updates the setting row first and inserts one only when no row changed. Values are numbered from
// $3 after the path and field name, and both statements share one parameter list: columns RUSNAME,
// REFNAME give "set RUSNAME = $3, REFNAME = $4" and "values ($1, $2, $3, $4)". Table and column
// names go into the text as given; the callers here pass fixed names.
void TDM::StoreFieldSetting(const QString& table, const QString& fullPath, const QString& fieldName,
                            const QStringList& columns, const QVariantList& values) {
    QList<PgParam> params = {{fullPath}, {fieldName}};
    QStringList assignments, numbers;
    for (int i = 0; i < columns.size(); ++i) {
        params.append({values.value(i)});
        const QString number = QStringLiteral("$") + QString::number(i + 3);
        assignments << columns[i] + QStringLiteral(" = ") + number;
        numbers << number;
    }
    const QString update = QStringLiteral("update ") + table + QStringLiteral(" set ") +
                           assignments.join(QStringLiteral(", ")) + QStringLiteral(" where FULLPATH = $1 and ") +
                           kConformsField;
    if (Server->ExecSQL(update, params) > 0) return;
    Server->ExecSQL(QStringLiteral("insert into ") + table + QStringLiteral(" (FULLPATH, FIELDNAME, ") +
                        columns.join(QStringLiteral(", ")) + QStringLiteral(") values ($1, $2, ") +
                        numbers.join(QStringLiteral(", ")) + u')',
                    params);
}

// Shows the error and then throws EAbort, so a caller that catches into this method stops there
// and skips whatever follows its catch.
void TDM::ShowFailure(const std::exception& e) {
    TApplication::ShowException(e);
    throw EAbort();
}

// Runs the writes in one transaction. On failure ShowFailure throws, so the refresh below runs
// only after a successful commit.
void TDM::CommitFieldSettings(const std::function<void()>& writes) {
    try {
        TPgTransaction tr(Server);
        writes();
        tr.Commit();
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    RefreshAfterCommit(ConformsTable);
}

void TDM::StoreFieldSettings(const QString& rootPath, const QString& fieldName, const TFieldSettings& settings) {
    CommitFieldSettings([&] {
        StoreFieldSetting(QStringLiteral("CONFORMS"), rootPath, fieldName,
                          {QStringLiteral("RUSNAME"), QStringLiteral("REFNAME")},
                          {NullIfEmpty(settings.Caption), NullIfEmpty(settings.Reference)});
        // A positive number is stored; nullopt, 0 or a negative number removes the field's
        // NEXTNUMS row, so 5 stores NEXTNUM=5 and 0 switches auto-numbering off.
        if (settings.NextNumber.value_or(0) > 0)
            StoreFieldSetting(QStringLiteral("NEXTNUMS"), rootPath, fieldName, {QStringLiteral("NEXTNUM")},
                              {*settings.NextNumber});
        else
            Server->ExecSQL(QStringLiteral("delete from NEXTNUMS where FULLPATH = $1 and ") + kConformsField,
                            {{rootPath}, {fieldName}});
    });
}

// Returns PERMISSIONS, the third selected column, of the first matching row, and an empty string
// when there is none.
QString TDM::FieldRights(const QString& fullPath, const QString& fieldName) {
    auto row = Server->Execute(
        QStringLiteral("select FULLPATH, FIELDNAME, PERMISSIONS from CONFORMS where FULLPATH = $1 and ") +
            kConformsField,
        {{fullPath}, {fieldName}});
    return row->Rows() > 0 ? row->Value(0, 2).toString() : QString();
}

void TDM::StoreFieldRights(const QString& fullPath, const QString& fieldName, const QString& rights) {
    CommitFieldSettings([&] {
        StoreFieldSetting(QStringLiteral("CONFORMS"), fullPath, fieldName, {QStringLiteral("PERMISSIONS")},
                          {NullIfEmpty(rights)});
    });
}

// The left join keeps fields that have no NEXTNUMS row; for them NEXTNUM is NULL and NextNumber
// becomes nullopt. Columns read by index: 0 field name, 1 caption, 2 reference, 4 next number;
// PERMISSIONS (3) is not read.
QList<TFieldSettings> TDM::ListFieldSettings(const QString& rootPath) {
    auto rows = Server->Execute(
        QStringLiteral("Select CONFORMS.FIELDNAME as FIELDNAME, RUSNAME, REFNAME, PERMISSIONS, NEXTNUM from CONFORMS\r\n"
                       "left JOIN NEXTNUMS on (CONFORMS.FullPath=NEXTNUMS.FullPath and "
                       "CONFORMS.FIELDNAME=NEXTNUMS.FIELDNAME)\r\n"
                       "where CONFORMS.FullPath =$1"),
        {{rootPath}});
    QList<TFieldSettings> settings;
    for (int i = 0; i < rows->Rows(); ++i)
        settings.append({rows->Value(i, 1).toString(), rows->Value(i, 2).toString(),
                         rows->IsNull(i, 4) ? std::nullopt : std::optional<int>(rows->Value(i, 4).toInt()),
                         rows->Value(i, 0).toString()});
    return settings;
}

// A NULL or blank PERMISSIONS counts as no rights.
QStringList TDM::FieldsWithRights(const QString& fullPath) {
    auto rows = Server->Execute(
        QStringLiteral("select FIELDNAME from CONFORMS where FULLPATH = $1 and trim(coalesce(PERMISSIONS, '')) <> ''"),
        {{fullPath}});
    QStringList names;
    for (int i = 0; i < rows->Rows(); ++i) names << rows->Value(i, 0).toString();
    return names;
}

// Covers the path and every path below it; both names are trimmed, since CHAR columns come back
// padded.
QList<TFieldRights> TDM::SubtreeRights(const QString& fullPath) {
    auto rows = Server->Execute(QStringLiteral("select trim(FULLPATH), trim(FIELDNAME), PERMISSIONS from CONFORMS "
                                               "where left(FULLPATH, length($1)) = $1"),
                                {{fullPath}});
    QList<TFieldRights> rights;
    for (int i = 0; i < rows->Rows(); ++i)
        rights.append({rows->Value(i, 0).toString(), rows->Value(i, 1).toString(), rows->Value(i, 2).toString()});
    return rights;
}

// Only numbers above zero count as auto-numbering.
QStringList TDM::AutoNumberFields(const QString& rootPath) {
    auto q = NewQuery(QStringLiteral("select FieldName from NEXTNUMS where FullPath=:FullPath and NextNum>0"));
    q->ParamByName(QStringLiteral("FullPath")).SetAsString(rootPath);
    q->Open();
    QStringList names;
    for (q->First(); !q->Eof(); q->Next()) names << q->FieldByName(QStringLiteral("FieldName"))->AsString().trimmed();
    return names;
}

// Opens ARef on the book currently selected in Refs, and does nothing when Refs is closed. The
// table name is trimmed and checked before it is spliced in.
void TDM::OpenRefQuery() {
    if (!Refs->Active()) return;
    const QString table = Refs->FieldByName(QStringLiteral("ReferenceTable"))->AsString().trimmed();
    ARef->Close();
    ARef->SetSQL(QStringLiteral("Select * from ") + TPgConnection::CheckIdentifier(table));
    ARef->Contents = BookContents(table, Refs->FieldByName(QStringLiteral("Name"))->AsString());
    ARef->Open();
}

// Compares trimmed and case-insensitive, because table names fold to lower case on the server.
bool TDM::IsReferenceTable(const QString& table) {
    return Server->ExecScalar(QStringLiteral("select count(*) from refs where upper(trim(referencetable)) = upper($1)"),
                              {{table}})
               .toInt() > 0;
}

// Probes the table through the aCode column that AddReference creates. Any failure, an invalid
// name included, gives false.
bool TDM::RefExist(const QString& table) {
    if (table.isEmpty()) return false;
    try {
        TPgConnection::CheckIdentifier(table);
        auto q = NewQuery(QStringLiteral("Select * from ") + table + QStringLiteral(" where aCode=0"));
        q->Open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Widths are checked before anything is written; a refusal is shown and aborts through
// ShowFailure. The table and its REFS row are then created in one transaction.
void TDM::AddReference(const QString& table, const QString& name) {
    try {
        // A name too long for its column (or for the bindings) is refused
        // naming the column, so the user knows what to shorten.
        CheckBookWidths(table, name);
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    try {
        TPgConnection::CheckIdentifier(table);
        TPgTransaction tr(Server);
        Server->ExecSQL(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (aCode INTEGER, aValue Char(50))"));
        Server->ExecSQL(QStringLiteral("INSERT INTO refs (ReferenceTable, Name) VALUES ($1, $2)"),
                        {{NullIfEmpty(table)}, {NullIfEmpty(name)}});
        tr.Commit();
    } catch (const std::exception&) {
        // Nothing was created, so no dataset is made for the book either.
        MessageBoxes::Error(QStringLiteral("Невозможно добавить справочник"));
        throw EAbort();
    }
    RefreshAfterCommit(Refs);
    // "RefDS" plus the table name is how NameBookDataSet, GetStateLookup and DeleteReference find
    // this dataset, so a dataset left from before under that name is reused.
    const QString dsName = QStringLiteral("RefDS") + table;
    auto* q = dynamic_cast<TPgQuery*>(FindComponent(dsName));
    if (!q) {
        q = new TPgQuery(this);
        q->SetName(dsName);
    }
    q->Close();
    q->SetSQL(QStringLiteral("Select * from  ") + table);
    q->SetConnection(Server);
    q->SetReadOnly(false);
    NameBookDataSet(table, name);
    RefreshAfterCommit(q, true);
}

namespace {
// CONFORMS rows bound to a book: REFNAME is its table, a blank and its name
// in parentheses. The equipment binding and books whose table names merely
// begin alike are not matched.
const QString kBoundToBook =
    QStringLiteral("upper(split_part(trim(refname), ' ', 1)) = upper($1) AND position(' (' in trim(refname)) = "
                   "length($1) + 1 AND trim(refname) <> 'Equipment (Оборудование)'");
}  // namespace

// ARef is closed first because OpenRefQuery may have it open on this very table. The drop, the
// clearing of bindings and the REFS row go in one transaction.
void TDM::DeleteReference(const QString& table) {
    ARef->Close();
    try {
        TPgConnection::CheckIdentifier(table);
        TPgTransaction tr(Server);
        Server->ExecSQL(QStringLiteral("DROP TABLE ") + table);
        Server->ExecSQL(QStringLiteral("UPDATE conforms SET refname = NULL WHERE ") + kBoundToBook, {{table}});
        Server->ExecSQL(QStringLiteral("Delete from Refs WHERE trim(ReferenceTable)=$1"), {{table}});
        tr.Commit();
    } catch (const std::exception& e) {
        // Nothing was removed: the book and its dataset stay.
        ShowFailure(e);
    }
    RefreshAfterCommit(ConformsTable);
    // Detached from its owner before it is deleted.
    if (TComponent* c = FindComponent(QStringLiteral("RefDS") + table)) {
        RemoveComponent(c);
        delete c;
    }
    RefreshAfterCommit(Refs);
}

// Rewrites the REFNAME of every binding to this book with the new binding text: table CITY with
// name "Cities" gives "CITY (Cities)".
void TDM::UpdateConforms(const QString& table, const QString& name) {
    Server->ExecSQL(QStringLiteral("UPDATE conforms SET refname = $2 WHERE ") + kBoundToBook,
                    {{table}, {NullIfEmpty(BookBinding(table, name))}});
    // Inside a transaction the caller refreshes once it has committed.
    if (!Server->InTransaction()) RefreshAfterCommit(ConformsTable);
}

// Only trailing blanks are cut, and leading ones stay: "Cities  " gives "CITY (Cities)".
QString TDM::BookBinding(const QString& table, const QString& name) {
    // Read back, the name has no trailing blanks (a CHAR column): the
    // binding is made of the name as it will be read.
    QString n = name;
    while (n.endsWith(u' ')) n.chop(1);
    return table + QStringLiteral(" (") + n + u')';
}

// A blank name gives a text that names only the table.
QString TDM::BookContents(const QString& table, const QString& name) {
    const QString n = name.trimmed();
    return n.isEmpty() ? QStringLiteral("справочник ") + table
                       : QStringLiteral("справочник \"%1\" (таблица %2)").arg(n, table);
}

void TDM::NameBookDataSet(const QString& table, const QString& name) {
    if (auto* q = dynamic_cast<TPgDataSet*>(FindComponent(QStringLiteral("RefDS") + table)))
        q->Contents = BookContents(table, name);
}

// The limits match REFS.REFERENCETABLE CHAR (10), REFS.NAME CHAR (50) and CONFORMS.REFNAME CHAR
// (50). The binding adds three characters to table and name, so a 10-character table with a
// 38-character name gives 51 and is refused even though the name fits.
void TDM::CheckBookWidths(const QString& table, const QString& name) {
    CheckWidth(table, QStringLiteral("REFERENCETABLE"), 10);
    CheckWidth(name, QStringLiteral("NAME"), 50);
    CheckWidth(BookBinding(table, name), QStringLiteral("REFNAME"), 50);
}

// Passes the column name along so that a refusal names it.
void TDM::CheckWidth(const QString& value, const QString& field, int size) {
    dbvalue::CheckFits(value, ftString, size, field);
}

// Exactly one REFS row must change; any other count, such as a book removed meanwhile, fails. The
// new name and the rewritten bindings are then committed together.
void TDM::RenameReference(const QString& table, const QString& name) {
    try {
        CheckBookWidths(table, name);
        TPgTransaction tr(Server);
        if (Server->ExecSQL(QStringLiteral("UPDATE refs SET name = $2 WHERE trim(referencetable) = $1"),
                            {{table}, {NullIfEmpty(name)}}) != 1)
            throw EDatabaseError(RecordChangedText());
        // Runs inside the transaction, so it does not refresh; the refreshes below do that after
        // the commit.
        UpdateConforms(table, name);
        tr.Commit();
    } catch (const std::exception& e) {
        ShowFailure(e);
    }
    NameBookDataSet(table, name);
    RefreshAfterCommit(Refs);
    RefreshAfterCommit(ConformsTable);
}

// Clears the filter and scans the cached CONFORMS rows for the STATE field of the journal's root.
// It returns the dataset of the bound book, named by the first word of REFNAME ("CITY (Cities)"
// gives RefDSCITY), and sets caption only when that row is found. It returns null when there is no
// row, no binding or no such dataset.
TDataSet* TDM::GetStateLookup(const QString& fullPath, QString& caption) {
    ConformsTable->SetFiltered(false);
    ConformsTable->SetFilter(QString());
    if (!ConformsTable->Active()) return nullptr;
    ConformsTable->First();
    const QString root = RootPathOf(fullPath);
    // The path exactly, the field name in any case: the server reports it
    // in lower case.
    TField* path = ConformsTable->FieldByName(QStringLiteral("FULLPATH"));
    TField* field = ConformsTable->FieldByName(QStringLiteral("FIELDNAME"));
    while (!ConformsTable->Eof() && (path->AsString() != root ||
                                     field->AsString().trimmed().compare(QStringLiteral("STATE"), Qt::CaseInsensitive) != 0))
        ConformsTable->Next();
    if (ConformsTable->Eof()) return nullptr;
    TField* ref = ConformsTable->FieldByName(QStringLiteral("REFNAME"));
    if (ref->IsNull()) return nullptr;
    caption = ConformsTable->FieldByName(QStringLiteral("RUSNAME"))->AsString();
    const QString book = ref->AsString().trimmed().section(u' ', 0, 0);
    return dynamic_cast<TDataSet*>(FindComponent(QStringLiteral("RefDS") + book));
}

// Widths are checked before writing. The row goes through the cached RefDSEQRef dataset, so the
// cache holds it at once; without that dataset nothing is written.
void TDM::AddEquipment(const QString& description, const QString& fullPath, const QString& fullDescription,
                       const QString& code) {
    CheckEquipmentWidths(fullPath, fullDescription, description, code);
    auto* ds = dynamic_cast<TDataSet*>(FindComponent(QStringLiteral("RefDSEQRef")));
    if (!ds) return;
    ds->Append();
    ds->FieldByName(QStringLiteral("FullPath"))->SetAsString(fullPath);
    ds->FieldByName(QStringLiteral("FullDescription"))->SetAsString(fullDescription);
    ds->FieldByName(QStringLiteral("Description"))->SetAsString(description);
    ds->FieldByName(QStringLiteral("Code"))->SetAsString(code);
    ds->Post();
}

// Falls back to a direct UPDATE by the old path when the dataset is missing, closed or does not
// hold the row.
void TDM::UpdateEquipment(const QString& oldPath, const QString& newPath, const QString& fullDescription,
                          const QString& description, const QString& code) {
    CheckEquipmentWidths(newPath, fullDescription, description, code);
    auto* ds = dynamic_cast<TDataSet*>(FindComponent(QStringLiteral("RefDSEQRef")));
    if (ds && ds->Active() && ds->Locate(QStringLiteral("FULLPATH"), oldPath)) {
        // One write that also keeps the cached row in step: the dataset
        // names the row exactly. Empty texts are stored as NULL.
        ds->Edit();
        ds->FieldByName(QStringLiteral("FullPath"))->SetValue(NullIfEmpty(newPath));
        ds->FieldByName(QStringLiteral("FullDescription"))->SetValue(NullIfEmpty(fullDescription));
        ds->FieldByName(QStringLiteral("Description"))->SetValue(NullIfEmpty(description));
        ds->FieldByName(QStringLiteral("Code"))->SetValue(NullIfEmpty(code));
        ds->Post();
        return;
    }
    Server->ExecSQL(QStringLiteral("UPDATE Equipment SET FullPath=$1, FullDescription=$2, Description=$3, Code=$4 "
                                   "Where (fullpath =$5)"),
                    {{NullIfEmpty(newPath)}, {NullIfEmpty(fullDescription)}, {NullIfEmpty(description)},
                     {NullIfEmpty(code)}, {NullIfEmpty(oldPath)}});
}

// Checks the new path, the one that will be stored.
void TDM::CheckEquipmentWidths(const QString& fullPath, const QString& fullDescription,
                               const QString& description, const QString& code) {
    CheckWidth(fullPath, QStringLiteral("FULLPATH"), kEquipPathSize);
    CheckWidth(fullDescription, QStringLiteral("FULLDESCRIPTION"), kEquipPathSize);
    CheckWidth(description, QStringLiteral("DESCRIPTION"), kEquipTextSize);
    CheckWidth(code, QStringLiteral("CODE"), kEquipTextSize);
}

void TDM::DeleteEquipment(const QString& fullPath) {
    // An empty path would match every row of the equipment tree through kSubtree.
    if (fullPath.isEmpty()) return;
    Server->ExecSQL(QStringLiteral("DELETE FROM equipment WHERE ") + kSubtree, {{fullPath}});
}

// A form is stored in numbered chunks, so selecting SeqID 1 lists each form once.
QStringList TDM::ListUserForms(const QString& fullPath, int rType) {
    auto q = NewQuery(QStringLiteral("Select * from UserForms where Fullpath=:FullPath and SeqID=1 and rType=:RType"));
    q->ParamByName(QStringLiteral("FullPath")).SetAsString(fullPath);
    q->ParamByName(QStringLiteral("RType")).SetAsInteger(rType);
    q->Open();
    QStringList names;
    for (q->First(); !q->Eof(); q->Next()) names << q->FieldByName(QStringLiteral("FORMNAME"))->AsString();
    return names;
}

bool TDM::UserFormExists(const QString& fullPath, const QString& formName) {
    // Any kind and any chunk under that name counts.
    auto found = Server->Execute(QStringLiteral("SELECT * from  UserForms where FormName=$1 and Fullpath=$2"),
                                 {{formName}, {fullPath}});
    return found->Rows() > 0;
}

// Deletes every chunk of the form of that kind.
void TDM::DeleteUserForm(const QString& fullPath, int rType, const QString& formName) {
    Server->ExecSQL(QStringLiteral("Delete from  UserForms where Fullpath=$1 and rType=$2 and FormName=$3"),
                    {{fullPath}, {rType}, {formName}});
}

// Refuses, returning false, when the new name is already taken at that path and kind; renaming to
// the same name therefore also returns false. Otherwise every chunk is renamed.
bool TDM::RenameReport(const QString& fullPath, const QString& oldName, const QString& newName) {
    auto found = Server->Execute(QStringLiteral("SELECT SeqID FROM USERFORMS\r\n"
                                                "WHERE FULLPATH=$1 and RTYPE=3 and FORMNAME=$2"),
                                 {{fullPath}, {newName}});
    if (found->Rows() > 0) return false;
    Server->ExecSQL(QStringLiteral("UPDATE USERFORMS SET FORMNAME=$1\r\n"
                                   "WHERE FULLPATH=$2 and RTYPE=3 and FORMNAME=$3"),
                    {{newName}, {fullPath}, {oldName}});
    return true;
}
