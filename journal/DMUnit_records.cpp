// Journal records: the record query with its lookup companions, saving a
// record with its numbers and history, deleting it, and the history query.
// Values go as parameters; a save is one transaction.
#include "journal/DMUnit.h"

#include <QDateTime>

#include "crypto/ECCrypt.h"
#include "journal/MagCommon.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/core/Trace.h"
#include "platform/core/Win1251.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"
#include "platform/pg/PgResult.h"

// Builds and opens the journal record query over coretable and the journal's extra table, saves
// the current record into both tables with its record numbers and a history row, deletes records
// with their history, and prepares the history query. OpenUserQuery first opens a statement that
// finds no row, only to learn the field definitions, then adds data fields, lookup companions and
// captions before the real open. A save runs UsrModify, which calls UsrInsert for a record without
// RECID, copies the fields with UpdateTables and appends history through appendHistory, all before
// one commit. Edit locks are HISTORY rows of kind 2, taken under a transaction-scoped advisory
// lock. HashFieldsHook, when set, gives HistoryQCalcFields the digest it verifies a signature
// against.
std::function<QByteArray(TDataSet*, const QString&)> HashFieldsHook;

namespace {
// Columns UpdateTables writes to coretable; it looks up the upper-cased field name in this list,
// and any other data field goes to the extra table.
const QString kCoreColumns = QStringLiteral("RECID,FULLPATH,DATECREATE,DATE1,DATE2,OBJECT,COMMENT,NUM,STATE");

// Shown when a record number already names another row, or more than one; %1 receives the RECID.
const QString kNumberTaken = QStringLiteral("Номер записи %1 занят другой строкой; запись не сохранена");

// The prefixes AddLookUpFields gives lookup companions; UpdateTables skips fields named so, and
// the check is case-sensitive.
bool isCompanionName(const QString& name) {
    return name.startsWith(QStringLiteral("S_")) || name.startsWith(QStringLiteral("E_")) ||
           name.startsWith(QStringLiteral("C_"));
}

// The root path of the current journal, also when its node is gone.
QString currentRootPath() {
    // With no current node the root is derived from CurMagPath instead.
    return CurMagNode ? GetRootPath(CurMagNode) : RootPathOf(CurMagPath);
}

// One lookup field on the dataset; nothing when the data module has no
// dataset of that name or the dataset already has a field of the name.
void makeLookup(TDM* dm, TDataSet* ds, const QString& lookupName, TField* key, const QString& lookupKey,
                const QString& result, const QString& prefix) {
    // Looked up by component name on the data module; the dynamic_cast also gives null for a
    // component that is not a dataset.
    auto* lookup = dynamic_cast<TDataSet*>(dm->FindComponent(lookupName));
    if (!lookup) return;
    // Prefix "*" names the field after the result column, e.g. FULLDESCRIPTION; any other prefix
    // goes before the upper-cased key name, so key "obj_ref" with "S_" gives "S_OBJ_REF".
    const QString name = prefix == QStringLiteral("*") ? result : prefix + key->FieldName().toUpper();
    if (ds->FindField(name)) return;
    // The new field is owned by the dataset, holds up to 150 characters and caches the looked-up
    // values.
    auto* f = new TStringField(ds);
    f->SetSize(150);
    f->SetFieldName(name);
    f->SetFieldKind(fkLookup);
    f->SetLookupCache(true);
    f->SetLookupDataSet(lookup);
    // The dataset's key column is matched against lookupKey in the lookup dataset, and result is
    // shown.
    f->KeyFields = key->FieldName();
    f->LookupKeyFields = lookupKey;
    f->LookupResultField = result;
    f->SetDataSet(ds);
}

// Doubles every single quote and wraps the value in quotes for a filter text, e.g. O'Neil becomes
// 'O''Neil'.
QString quotedFilterValue(const QString& v) {
    return u'\'' + QString(v).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// How many record numbers the message lists at most.
constexpr int kListedRecords = 5;

// A pattern for the server matching any character that code page 1251
// lacks, written in escapes only, so the pattern itself crosses the
// connection whatever it holds.
QString outsideCodePagePattern() {
    QString p = QStringLiteral("[^");
    for (int b = 1; b < 256; ++b) {
        const char16_t ch = cp1251::charOf(static_cast<unsigned char>(b));
        if (ch) p += QStringLiteral("\\u%1").arg(int(ch), 4, 16, QLatin1Char('0'));
    }
    return p + u']';
}

// The records among those the query reads that hold such a character, in
// number order, at most one more than the message lists. Best effort: a
// failure here leaves the numbers out of the message, nothing more.
QList<int> recordsOutsideCodePage(TDM* dm, const QString& from, const QString& where, const QString& table,
                                  const QString& fullPath, const QString& objectFilter) {
    QList<int> found;
    try {
        // Casting the whole row to text lets one match cover every column; the extra table's row
        // is tested as well when the journal has one.
        QString test = QStringLiteral("(coretable::text ~ :Outside)");
        if (!table.isEmpty()) test += QStringLiteral(" or (") + table + QStringLiteral("::text ~ :Outside)");
        // Reuses the failed query's from and where, so the same rows and parameters apply; the
        // limit of kListedRecords + 1, that is 6, lets the message tell that more than five exist.
        auto q = dm->NewQuery(QStringLiteral("select coretable.RecID ") + from + where + QStringLiteral(" and (") +
                              test + QStringLiteral(")\r\norder by coretable.RecID limit ") +
                              QString::number(kListedRecords + 1));
        // The pattern goes as a parameter like the path and the object filter.
        q->ParamByName(QStringLiteral("Outside")).SetAsString(outsideCodePagePattern());
        q->ParamByName(QStringLiteral("FullPath")).SetAsString(fullPath);
        if (!objectFilter.isEmpty()) q->ParamByName(QStringLiteral("ObjectFilter")).SetAsString(objectFilter);
        q->Open();
        for (q->First(); !q->Eof(); q->Next()) found << q->Fields()[0]->AsInteger();
    } catch (const std::exception& e) {
        Trace(QStringLiteral("OpenUserQuery: ") + ExceptionText(e));
        found.clear();
    }
    return found;
}

// The journal as the tool names it: its captions (else its levels) from the top.
QString journalTitle(const QString& fullDescription, const QString& fullPath) {
    // A blank caption chain falls back to the path; backtick-separated levels with empty pieces
    // dropped, so "`A`B`" gives "A / B".
    const QString chain = fullDescription.trimmed().isEmpty() ? fullPath : fullDescription;
    return chain.split(u'`', Qt::SkipEmptyParts).join(QStringLiteral(" / "));
}

// What the user reads when a record of the journal cannot be shown.
QString notInCodePageText(const QString& journal, const QList<int>& records) {
    // With no record found or one, the single-record wording is used and the number added only
    // when one is known; two or more are listed up to five, with an ellipsis when a sixth was
    // found.
    QString text = QStringLiteral("Записи журнала \"%1\" не прочитаны: ").arg(journal);
    if (records.size() <= 1) {
        text += QStringLiteral("одна из записей содержит ") + ENotInCodePage::Characters();
        if (!records.isEmpty()) text += QStringLiteral(" (запись номер %1)").arg(records.first());
        return text + QStringLiteral(".\nИсправьте эту запись в программе, которой она была внесена, "
                                     "и откройте журнал снова.");
    }
    QStringList numbers;
    for (int i = 0; i < records.size() && i < kListedRecords; ++i) numbers << QString::number(records[i]);
    if (records.size() > kListedRecords) numbers << QStringLiteral("…");
    return text + QStringLiteral("записи с номерами %1 содержат %2.\nИсправьте эти записи в программе, которой "
                                 "они были внесены, и откройте журнал снова.")
                      .arg(numbers.join(QStringLiteral(", ")), ENotInCodePage::Characters(true));
}
}  // namespace

QString HistoryKindText(const QVariant& kind) {
    if (kind.isNull()) return QStringLiteral("???");
    switch (kind.toInt()) {
    case 0: return QStringLiteral("Создана");
    case 1: return QStringLiteral("Изменена");
    case 2: return QStringLiteral("Заблокирована");
    case 100: return QStringLiteral("Подписана");
    case 101: return QStringLiteral("Подпись отозвана");
    default: return QStringLiteral("???");
    }
}

// --- the record query ------------------------------------------------------------------

void TDM::OpenUserQuery(TdxTreeListNode* node, const QString& objectFilter, bool structureOnly,
                        const QString& dateCondition) {
    // Runs against GRQuery, the record query every save and delete here works on.
    OpenUserQuery(GRQuery, node, objectFilter, structureOnly, dateCondition);
}

// With structureOnly the temporary query ends up opened on the statement that finds no row, so its
// fields, lookups and captions are listed without reading records.
TJournalFields TDM::JournalFields(TdxTreeListNode* node) {
    auto q = NewQuery();
    OpenUserQuery(q.get(), node, QString(), true, QString());
    TJournalFields fields;
    for (TField* f : q->Fields())
        fields.append({f->FieldName(), f->DataType(), f->DataSize(), f->DisplayLabel(), f->Lookup()});
    return fields;
}

// Case-insensitive linear search; the pointer refers into fields and stays valid only while that
// list is not changed.
const TJournalField* FindJournalField(const TJournalFields& fields, const QString& name) {
    for (const TJournalField& f : fields)
        if (f.Name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

bool HasLookupCompanion(const TJournalFields& fields, const QString& name) {
    // The companions are named after the column in upper case, while the
    // server reports the column itself in lower case.
    if (name.compare(QStringLiteral("OBJECT"), Qt::CaseInsensitive) == 0) return false;
    // Only the S_ and E_ companions count here; a C_ field alone does not.
    return FindJournalField(fields, QStringLiteral("S_") + name) || FindJournalField(fields, QStringLiteral("E_") + name);
}

// Clears parameters, text, fields and definitions first so nothing of the journal shown before
// survives; a null node or one without TInfo throws.
void TDM::OpenUserQuery(TPgQuery* g, TdxTreeListNode* node, const QString& objectFilter, bool structureOnly,
                        const QString& dateCondition) {
    g->Close();
    g->Params().Clear();
    g->SetSQL(QString());
    g->Fields().Clear();
    g->FieldDefs().Clear();
    auto* info = node ? node->DataAs<TInfo>() : nullptr;
    if (!info) throw EDatabaseError(QStringLiteral("OpenUserQuery: no journal"));

    QString core;
    // core receives the coretable column list that follows RECID in the select.
    GetTableFields(QStringLiteral("coretable"), core);
    const QString table = info->ExtTable.trimmed();
    QString columns = QStringLiteral("select coretable.RecID as RECID,") + core;
    QString from;
    if (!table.isEmpty()) {
        QString extra;
        GetTableFields(table, extra);
        // The comma is added only when the extra table lists columns, so an empty list still
        // leaves a valid select.
        if (!extra.isEmpty()) extra = QStringLiteral(", ") + extra;
        columns += extra;
        // The LEFT JOIN keeps core rows that have no extra row; their extra columns read as null.
        from = QStringLiteral("from coretable LEFT JOIN ") + table + QStringLiteral(" on ") + table +
               QStringLiteral(".RecID=coretable.RecID\r\n");
    } else {
        from = QStringLiteral("from coretable\r\n");
    }
    const QString journal = journalTitle(info->FullDescription, info->FullPath);
    // A refresh after a save reads the records again: it names them too.
    g->Contents = QStringLiteral("записи журнала \"%1\"").arg(journal);
    // Starting with RecID>0 lets each later condition begin with " and".
    QString where = QStringLiteral("where (coretable.RecID>0) ");
    // The field definitions come from a statement that finds no row.
    g->SetSQL(columns + QStringLiteral("\r\n") + from + where + QStringLiteral(" and (coretable.RECID=0)"));
    g->Open();
    g->Close();

    // The date condition is the program's own text; the path and the object
    // are the user's and go as parameters, compared as exact prefixes.
    if (!dateCondition.isEmpty()) where += dateCondition;
    where += QStringLiteral(" and (left(coretable.fullpath, length(:FullPath)) = :FullPath)");
    if (!objectFilter.isEmpty())
        where += QStringLiteral(" and (left(coretable.object, length(:ObjectFilter)) = :ObjectFilter)");
    // When structureOnly is set the text stays the statement that finds no row, so the open below
    // gives fields without records.
    if (!structureOnly) {
        // Records are ordered by DATE1 when the date condition filters on DATE1 or DATE2, else by
        // RecID.
        const bool byDate = dateCondition.contains(QStringLiteral("and (DATE1")) ||
                            dateCondition.contains(QStringLiteral("and (DATE2"));
        g->SetSQL(columns + QStringLiteral("\r\n") + from + where + QStringLiteral("\r\n") +
                  (byDate ? QStringLiteral("order by CORETABLE.DATE1") : QStringLiteral("order by CORETABLE.RecID")));
        g->ParamByName(QStringLiteral("FullPath")).SetAsString(info->FullPath);
        if (!objectFilter.isEmpty()) g->ParamByName(QStringLiteral("ObjectFilter")).SetAsString(objectFilter);
    }
    // Fields are created before the open so lookups and captions are in place when rows arrive.
    AddFields(g);
    // The root path selects which CONFORMS rows give captions and references.
    AddLookUpFields(GetRootPath(node), g);
    // Journal names for FULLDESCRIPTION and DESCRIPTION, as MAGS holds them now.
    if (MagQuery->Active()) MagQuery->Refresh();
    else MagQuery->Open();
    // Only ENotInCodePage is caught and rethrown with a message naming the records; any other
    // error propagates unchanged.
    try {
        g->Open();
    } catch (const ENotInCodePage& e) {
        // The user is told which records and what to do.
        const QList<int> records = recordsOutsideCodePage(this, from, where, table, info->FullPath, objectFilter);
        throw ENotInCodePage(e.What(), notInCodePageText(journal, records));
    }
}

// Definitions are read only when none are loaded; a field is created only for a definition without
// one, so calling twice adds nothing, and datetime fields get the short date, a space and the
// short time as format.
void TDM::AddFields(TDataSet* dataSet) {
    if (dataSet->FieldDefs().Count() == 0) dataSet->FieldDefs().Update();
    const QString format = Formats().ShortDateFormat + u' ' + Formats().ShortTimeFormat;
    for (int i = 0; i < dataSet->FieldDefs().Count(); ++i) {
        const TFieldDef& def = dataSet->FieldDefs()[i];
        if (dataSet->FindField(def.Name)) continue;
        TField* f = def.CreateField(dataSet, dataSet);
        if (f->DataType() == ftDateTime) f->DisplayFormat = format;
    }
}

// Adds FULLDESCRIPTION and DESCRIPTION from MagQuery keyed on FullPath, then walks the CONFORMS
// rows of the root path for captions and references.
void TDM::AddLookUpFields(const QString& rootPath, TDataSet* dataSet) {
    if (TField* key = dataSet->FindField(QStringLiteral("FullPath"))) {
        makeLookup(this, dataSet, QStringLiteral("MagQuery"), key, QStringLiteral("FULLPATH"),
                   QStringLiteral("FULLDESCRIPTION"), QStringLiteral("*"));
        makeLookup(this, dataSet, QStringLiteral("MagQuery"), key, QStringLiteral("FULLPATH"),
                   QStringLiteral("DESCRIPTION"), QStringLiteral("*"));
    }
    TPgTable* c = ConformsTable;
    // Filtering is switched off while the filter text changes, then on; the table stays open and
    // filtered afterwards.
    c->SetFiltered(false);
    c->SetFilter(QStringLiteral("FULLPATH=") + quotedFilterValue(rootPath));
    c->SetFiltered(true);
    if (!c->Active()) c->Open();
    for (c->First(); !c->Eof(); c->Next()) {
        // The trimmed FIELDNAME must name a field of the dataset; rows for other columns are
        // skipped.
        TField* f = dataSet->FindField(c->FieldByName(QStringLiteral("FIELDNAME"))->AsString().trimmed());
        if (!f) continue;
        // Captions are given whatever the record holds, so every control
        // shows the same label.
        const QString rus = c->FieldByName(QStringLiteral("RUSNAME"))->AsString().trimmed();
        if (!rus.isEmpty()) f->SetDisplayLabel(rus);
        const QString ref = c->FieldByName(QStringLiteral("REFNAME"))->AsString().trimmed();
        if (ref.isEmpty()) continue;
        // A REFNAME containing "Equipment" gets two companions from RefDSEQRef, E_ with the full
        // description and C_ with the code; any other gets an S_ companion from "RefDS" plus the
        // first word, so "Units list" uses RefDSUnits, and none when no such dataset exists.
        if (ref.contains(QStringLiteral("Equipment"))) {
            makeLookup(this, dataSet, QStringLiteral("RefDSEQRef"), f, QStringLiteral("FullPath"),
                       QStringLiteral("FullDescription"), QStringLiteral("E_"));
            makeLookup(this, dataSet, QStringLiteral("RefDSEQRef"), f, QStringLiteral("FullPath"),
                       QStringLiteral("Code"), QStringLiteral("C_"));
        } else {
            makeLookup(this, dataSet, QStringLiteral("RefDS") + ref.section(u' ', 0, 0, QString::SectionSkipEmpty), f,
                       QStringLiteral("aCode"), QStringLiteral("aValue"), QStringLiteral("S_"));
        }
    }
}

// --- saving -------------------------------------------------------------------------------

void TDM::BeforeInsert() {
    // Appends and posts a row holding only the journal path, null when CurMagPath is empty; its
    // RECID stays null, so UsrModify treats it as new.
    NewRecordFlag = true;
    GRQuery->Append();
    GRQuery->FieldByName(QStringLiteral("FULLPATH"))->SetValue(NullIfEmpty(CurMagPath));
    GRQuery->Post();
}

// Gives the record being saved its RECID, creation time and the numbers configured for its root
// path.
void TDM::UsrInsert() {
    TPgQuery* g = GRQuery;
    TPgTransaction tr(Server);
    // The number is taken under a lock held to the end of the save, so no
    // other writer (this tool or the data-entry program) takes it too.
    const int recId = NewID(QStringLiteral("Coretable"), QStringLiteral("RecID"));
    // The fields below can be set only in edit or insert state.
    if (g->State() != dsEdit && g->State() != dsInsert) g->Edit();
    g->FieldByName(QStringLiteral("RECID"))->SetValue(recId);
    g->FieldByName(QStringLiteral("DATECREATE"))->SetValue(QDateTime::currentDateTime());
    // Each number is taken and advanced by one statement, so two saves never
    // draw the same one.
    auto nums = Server->Execute(QStringLiteral("UPDATE NEXTNUMS SET NEXTNUM = NEXTNUM + 1 "
                                               "WHERE FULLPATH = $1 AND NEXTNUM > 0 "
                                               "RETURNING FIELDNAME, NEXTNUM - 1"),
                                {{currentRootPath()}});
    for (int r = 0; r < nums->Rows(); ++r) {
        // A leftover setting of a dropped column numbers nothing.
        if (TField* f = g->FindField(nums->Value(r, 0).toString().trimmed())) f->SetValue(nums->Value(r, 1));
    }
    tr.Commit();
}

// Copies each data field of source into core or extra; calculated and lookup fields, companions,
// RECID (set by the caller) and the two journal names from MAGS are skipped.
void TDM::UpdateTables(TDataSet* core, TDataSet* extra, TDataSet* source) {
    Trace(QStringLiteral("UpdateTables start"));
    QString firstError;
    for (TField* f : source->Fields()) {
        const QString n = f->FieldName();
        const QString upper = n.toUpper();
        if (f->FieldKind() != fkData || isCompanionName(n) || upper == QStringLiteral("RECID") ||
            upper == QStringLiteral("DESCRIPTION") || upper == QStringLiteral("FULLDESCRIPTION"))
            continue;
        try {
            // A column not in kCoreColumns needs the extra table; without one it throws, and the
            // error is caught below like any other.
            if (IndexOfCommaItem(upper, kCoreColumns) >= 0) {
                core->FieldByName(n)->SetValue(f->Value());
                Trace(QStringLiteral("CORE: ") + n);
            } else {
                if (!extra) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(n));
                extra->FieldByName(n)->SetValue(f->Value());
                Trace(QStringLiteral("ADDON: ") + n);
            }
        } catch (const std::exception& e) {
            // Each failure is traced and the loop goes on, so the trace lists every bad field
            // while only the first message is thrown at the end.
            Trace(QStringLiteral("ERR: ") + ExceptionText(e));
            if (firstError.isEmpty()) firstError = ExceptionText(e);
        }
    }
    Trace(QStringLiteral("UpdateTables end"));
    // A record stored in part is worse than one not stored.
    if (!firstError.isEmpty()) throw EDatabaseError(firstError);
}

namespace {
// Posts a row query, tracing a failure under the given name.
void postTraced(TDataSet* ds, const QString& name) {
    try {
        ds->Post();
    } catch (const std::exception& e) {
        Trace(name + QStringLiteral(": ") + ExceptionText(e));
        throw;
    }
}
}  // namespace

// Saves GRQuery's current record into the database; nothing happens when the query is closed or
// the record holds no change.
void TDM::UsrModify(TComponent*) {
    TPgQuery* g = GRQuery;
    if (!g->Active()) return;
    bool editing = g->State() == dsEdit || g->State() == dsInsert;
    // Goes on when the record is in edit or insert with modifications, or when the cache marks it
    // modified.
    if (!(editing && g->Modified()) && g->UpdateStatus() != usModified) return;
    if (!editing) g->Edit();

    // What the record held before this save, so a failure gives it back.
    QList<TField*> data;
    // Kept in the same order as data, so index i pairs a field with its value before the save.
    QVariantList before;
    for (TField* f : g->Fields())
        if (f->FieldKind() == fkData) {
            data << f;
            before << f->Value();
        }
    TField* state = g->FindField(QStringLiteral("STATE"));
    // Compared before a null STATE is set to 0, so that step alone does not count as a state
    // change.
    const bool stateChanged = state && !dbvalue::Equal(state->OldValue(), state->Value());
    if (state && state->IsNull()) state->SetValue(0);
    TField* path = g->FindField(QStringLiteral("FULLPATH"));
    // Without FULLPATH the record is only posted to the cache and nothing is written to the
    // database.
    if (!path || path->IsNull()) {
        g->Post();
        return;
    }
    TField* recField = g->FieldByName(QStringLiteral("RECID"));
    // A record is new while it has no number, whatever the flag says.
    const bool isNew = recField->IsNull();
    try {
        TPgTransaction tr(Server);
        // UsrInsert writes the new RECID into the record query, which is read back on the next
        // line.
        if (isNew) UsrInsert();
        const int recId = recField->AsInteger();
        // The rows of a new record are written whole by one INSERT each and
        // from then on named by their own row address; a stored record is
        // changed only when its number names exactly one row.
        auto core = NewQuery(QStringLiteral("SELECT * FROM Coretable WHERE RecID=:RecID"));
        core->ParamByName(QStringLiteral("RecID")).SetAsInteger(recId);
        core->Open();
        if (isNew) {
            // A new record aborts when any row already has its number; a stored record aborts when
            // the row is gone or more than one carries the number.
            if (!core->IsEmpty()) throw EDatabaseError(kNumberTaken.arg(recId));
            core->Append();
            core->FieldByName(QStringLiteral("RECID"))->SetValue(recId);
        } else {
            if (core->RecordCount() != 1) throw EDatabaseError(core->IsEmpty() ? RecordChangedText() : kNumberTaken.arg(recId));
            core->Edit();
        }
        std::unique_ptr<TPgQuery> extra;
        const QString table = CurMagTable.trimmed();
        if (!table.isEmpty()) {
            // The table name is checked before it is spliced into the text; a stored record may
            // lack its extra row, which the LEFT JOIN allows, so one is appended then.
            extra = NewQuery(QStringLiteral("SELECT * FROM ") + TPgConnection::CheckIdentifier(table) +
                             QStringLiteral(" WHERE RECID=:RecID"));
            extra->ParamByName(QStringLiteral("RecID")).SetAsInteger(recId);
            extra->Open();
            if (extra->RecordCount() > 1) throw EDatabaseError(kNumberTaken.arg(recId));
            if (extra->IsEmpty()) {
                extra->Append();
                extra->FieldByName(QStringLiteral("RECID"))->SetValue(recId);
            } else {
                extra->Edit();
            }
        }
        // Fields are copied, then core and extra rows posted, then history added; any throw here
        // skips the commit.
        UpdateTables(core.get(), extra.get(), g);
        postTraced(core.get(), QStringLiteral("CORETABLE"));
        if (extra) postTraced(extra.get(), table);
        try {
            if (isNew) {
                // A new record gets kind 0; a change gets kind 1, with the S_STATE caption as
                // comment when STATE changed and an empty comment, stored as null, otherwise.
                InsertHistory(recId, 0, QString());
            } else if (stateChanged) {
                TField* text = g->FindField(QStringLiteral("S_STATE"));
                InsertHistory(recId, 1, text ? text->AsString() : QString());
            } else {
                InsertHistory(recId, 1, QString());
            }
        } catch (const std::exception& e) {
            Trace(QStringLiteral("HISTORY: ") + ExceptionText(e));
            throw;
        }
        tr.Commit();
    } catch (const std::exception& e) {
        // Nothing was stored: the record stays in edit as the user left it.
        for (int i = 0; i < data.size(); ++i) {
            // Only fields whose value or nullness differs from the snapshot are set back.
            if (dbvalue::Equal(data[i]->Value(), before[i]) && data[i]->Value().isNull() == before[i].isNull())
                continue;
            try {
                data[i]->SetValue(before[i]);
            } catch (const std::exception&) {
                // A field made read-only meanwhile keeps what it holds.
            }
        }
        ShowFailure(e);
    }
    // Reached after a commit and after a reported failure alike: the new-record flag is cleared,
    // the record posted and the cached updates committed.
    if (isNew) NewRecordFlag = false;
    g->Post();
    // The record is in the database now; the cache holds nothing unsaved.
    g->CommitUpdates();
}

namespace {
// The advisory-lock namespace of record edit locks (any constant other
// clients of the database do not use for something else).
constexpr int kEditLockSpace = 0x4A4C;

// Every HISTORY row is numbered here: the maximum plus 1 under the table
// lock, held to the end of the caller's transaction when one is open.
int appendHistory(TDM& dm, int recID, int kind, int uid, const QVariant& comment, const QVariant& recContext) {
    // IDX comes from NewID and the row is inserted in the same transaction, which is committed
    // before the IDX is returned.
    TPgTransaction tr(dm.Server);
    const int idx = dm.NewID(QStringLiteral("History"), QStringLiteral("idx"));
    dm.Server->ExecSQL(QStringLiteral("INSERT INTO History (RECID, IDX, KIND, DATECREATE, COMMENT, UID, RECCONTEXT) "
                                      "VALUES ($1, $2, $3, $4, $5, $6, $7)"),
                       {{recID}, {idx}, {kind}, {QDateTime::currentDateTime()}, {comment}, {uid}, {recContext}});
    tr.Commit();
    return idx;
}
}  // namespace

int TDM::InsertHistory(int recID, int kind, const QString& comment) {
    // The current user, an empty comment stored as null and no record context.
    return appendHistory(*this, recID, kind, CurUserID, NullIfEmpty(comment), QVariant());
}

int TDM::InsertSignatureHistory(int recID, int uid, const QString& comment, const QString& recContext) {
    // Kind 100 under the given user; the comment is stored as given, and the returned IDX is what
    // StoreSignature and RevokeSignature take.
    return appendHistory(*this, recID, 100, uid, comment, recContext);
}

// The advisory lock makes concurrent attempts on the same record wait until this transaction ends;
// if a kind 2 row exists, the first holder's name and time are returned after a rollback, else a
// kind 2 row is added and nullopt means the lock is taken.
std::optional<TEditLockHolder> TDM::TakeEditLock(int recID) {
    TPgTransaction transaction(Server);
    Server->ExecSQL(QStringLiteral("select pg_advisory_xact_lock($1, $2)"), {{kEditLockSpace}, {recID}});
    // Every lock row blocks, also one of a user without a PERSONS row.
    auto held = Server->Execute(QStringLiteral("select FIO, HISTORY.DATECREATE from HISTORY\n"
                                               "LEFT JOIN PERSONS ON HISTORY.UID = PERSONS.UID\n"
                                               "where RecID=$1\nand Kind=2\norder by HISTORY.IDX"),
                                {{recID}});
    if (held->Rows() > 0) {
        transaction.Rollback();
        // The name reads empty when the holder has no PERSONS row, since the LEFT JOIN gives null.
        return TEditLockHolder{held->Value(0, 0).toString(), held->Value(0, 1).toDateTime()};
    }
    InsertHistory(recID, 2, QString());
    transaction.Commit();
    return std::nullopt;
}

void TDM::ReleaseEditLock(int recID) {
    // Removes every kind 2 row of the record, whoever wrote it, outside any transaction.
    Server->ExecSQL(QStringLiteral("DELETE FROM HISTORY\nwhere RecID=$1\nand Kind=2"), {{recID}});
}

// The inner join leaves out signatures whose UID has no PERSONS row, and revoked ones (kind 101)
// do not match; the caller sets :RecID and opens.
void TDM::InitSignaturesQuery(TPgQuery* query) {
    query->SetSQL(QStringLiteral("select IDX, DATECREATE, PERSONS.UID, PERSONS.FIO, COMMENT, RECCONTEXT,  \r\n"
                                 "          SIGNATURE,  PERSONS.PUBLICKEY \r\n"
                                 "from HISTORY, PERSONS\r\n"
                                 "where \r\n"
                                 "  (RecID=:RecID) and \r\n"
                                 "  (KIND=100) and\r\n"
                                 "  (HISTORY.UID=PERSONS.UID)\r\n"
                                 "order by IDX"));
}

// Reopens the query on one record's core row with the extra row joined; CheckIdentifier is called
// on the trimmed name before it enters the text.
void TDM::OpenRecordRow(TPgQuery* query, int recID, const QString& table) {
    query->Close();
    QString sql = QStringLiteral("select * from CoreTable\r\n");
    const QString t = table.trimmed();
    if (!t.isEmpty()) {
        TPgConnection::CheckIdentifier(t);
        sql += QStringLiteral("left join ") + t + QStringLiteral("\r\non CoreTable.RecID=") + t +
               QStringLiteral(".RecID\r\n");
    }
    sql += QStringLiteral("where CoreTable.RecID=:RecID");
    query->SetSQL(sql);
    query->ParamByName(QStringLiteral("RecID")).SetAsInteger(recID);
    query->Open();
}

// Every key row of the user is returned, in the order the server gives.
QStringList TDM::PublicKeys(int uid) {
    auto q = NewQuery(QStringLiteral("select PUBLICKEY from PERSONS where UID=:UID"));
    q->ParamByName(QStringLiteral("UID")).SetAsInteger(uid);
    q->Open();
    QStringList keys;
    for (q->First(); !q->Eof(); q->Next()) keys << q->FieldByName(QStringLiteral("PUBLICKEY"))->AsString();
    return keys;
}

void TDM::StoreSignature(int idx, const QString& signature) {
    // Sets the signature text of the history row with that IDX.
    Server->ExecSQL(QStringLiteral("UPDATE HISTORY set SIGNATURE=$1 where IDX=$2"), {{signature}, {idx}});
}

// Turns kind 100 into 101; when the row is not the user's or is already revoked no row changes and
// no error is raised.
void TDM::RevokeSignature(int idx, int uid) {
    // Only a signature of the user's own, and only while it stands.
    Server->ExecSQL(QStringLiteral("UPDATE HISTORY set Kind=101 where IDX=$1 and KIND=100 and UID=$2"),
                    {{idx}, {uid}});
}

// A stored record loses its core, extra and history rows in one transaction before the row leaves
// the cache.
void TDM::UsrDelete() {
    TPgQuery* g = GRQuery;
    if (!g->Active() || g->IsEmpty()) return;
    const QVariant recId = g->FieldByName(QStringLiteral("RECID"))->Value();
    if (!recId.isNull()) {
        TPgTransaction tr(Server);
        Server->ExecSQL(QStringLiteral("DELETE FROM  CoreTable WHERE RecID=$1"), {{recId}});
        // The extra table is touched only when the current journal has one, and its name is
        // checked before use.
        if (!CurMagTable.trimmed().isEmpty())
            Server->ExecSQL(QStringLiteral("DELETE FROM ") + TPgConnection::CheckIdentifier(CurMagTable.trimmed()) +
                                QStringLiteral(" WHERE RecID=$1"),
                            {{recId}});
        Server->ExecSQL(QStringLiteral("DELETE FROM  History WHERE RecID=$1"), {{recId}});
        tr.Commit();
    } else {
        // A new record that was never stored.
        NewRecordFlag = false;
    }
    g->Delete();
    g->CommitUpdates();
}

bool TDM::RecSigned(int recID) {
    // Only standing signatures count; revoked ones have kind 101.
    auto r = Server->Execute(QStringLiteral("Select IDX from HISTORY where KIND=100 and RecID=$1"), {{recID}});
    return r->Rows() > 0;
}

bool TDM::RecExists(int recID, QString& fullDescription, QString& comment) {
    // The inner join with MAGS makes a record whose path has no MAGS row report false; a null
    // comment comes back empty.
    auto r = Server->Execute(QStringLiteral("Select RecID, FULLDESCRIPTION, COMMENT from CORETABLE,MAGS\r\n"
                                            "where RecID=$1\r\n"
                                            "and CORETABLE.FULLPATH = MAGS.FULLPATH"),
                             {{recID}});
    if (r->Rows() == 0) return false;
    fullDescription = r->Value(0, 1).toString();
    comment = r->IsNull(0, 2) ? QString() : r->Value(0, 2).toString();
    return true;
}

// Finds the field a data-aware control of one of the listed classes is bound to, through its
// DataSource and DataField properties; any other control, a missing binding or any exception gives
// null.
TField* TDM::GetField(TComponent* control) {
    if (!control) return nullptr;
    static const char* const classes[] = {"TDBEdit",     "TDBMemo",       "TDBImage",   "TDBComboBox",
                                          "TDBCheckBox", "TRxDBCalcEdit", "TDBDateEdit"};
    bool known = false;
    for (const char* c : classes)
        if (control->InheritsFrom(QString::fromLatin1(c))) {
            known = true;
            break;
        }
    if (!known) return nullptr;
    try {
        const TPropInfo* src = GetPropInfo(control, QStringLiteral("DataSource"));
        auto* ds = src && src->GetComponent ? dynamic_cast<TDataSource*>(src->GetComponent(control)) : nullptr;
        if (!ds || !ds->DataSet()) return nullptr;
        // FindField gives null when DataField names no field of the dataset.
        return ds->DataSet()->FindField(GetPropValue(control, QStringLiteral("DataField")).toString());
    } catch (const std::exception&) {
        return nullptr;
    }
}

// --- history ----------------------------------------------------------------------------------

namespace {
// The history query's fields in select order, followed by the two calculated ones.
struct HistoryFields {
    TField *kind, *uid, *dateCreate, *comment, *signature, *recContext, *fio, *publicKey, *signCheck, *kindExplain;
};

// The history text and its fields, owned by owner; calc computes the two
// calculated ones.
HistoryFields setUpHistoryQuery(TPgQuery* h, TComponent* owner, std::function<void(TDataSet*)> calc) {
    // The LEFT JOIN keeps rows of users without a PERSONS row, with FIO and PUBLICKEY null.
    h->SetSQL(QStringLiteral("select HISTORY.KIND, HISTORY.UID, HISTORY.DATECREATE, HISTORY.COMMENT, \r\n"
                             "       HISTORY.SIGNATURE, HISTORY.RECCONTEXT,\r\n"
                             "       PERSONS.FIO, PERSONS.PUBLICKEY\r\n"
                             "from HISTORY\r\n"
                             "LEFT JOIN PERSONS ON HISTORY.UID=PERSONS.UID\r\n"
                             "where  (HISTORY.RecID=:RecID) \r\n"
                             "order by IDX"));
    // Sets the component name, field name and optional caption, then attaches the field to the
    // query.
    auto field = [h](TField* f, const char* component, const char* name, const QString& label = {}) {
        f->SetName(QString::fromLatin1(component));
        f->SetFieldName(QString::fromLatin1(name));
        if (!label.isEmpty()) f->SetDisplayLabel(label);
        f->SetDataSet(h);
        return f;
    };
    HistoryFields out{};
    out.kind = field(new TIntegerField(owner), "HistoryQKIND", "KIND", QStringLiteral("Тип"));
    out.uid = field(new TIntegerField(owner), "HistoryQUID", "UID");
    out.uid->Visible = false;
    out.dateCreate =
        field(new TDateTimeField(owner), "HistoryQDATECREATE", "DATECREATE", QStringLiteral("Дата/время"));
    out.comment = field(new TMemoField(owner), "HistoryQCOMMENT", "COMMENT");
    out.signature = field(new TMemoField(owner), "HistoryQSIGNATURE", "SIGNATURE");
    out.recContext = field(new TMemoField(owner), "HistoryQRECCONTEXT", "RECCONTEXT");
    auto* fio = new TStringField(owner);
    fio->SetSize(50);
    out.fio = field(fio, "HistoryQFIO", "FIO", QStringLiteral("Пользователь"));
    out.publicKey = field(new TMemoField(owner), "HistoryQPUBLICKEY", "PUBLICKEY");
    // SignCheck is -1 for a row that is not a signature, 1 for a valid signature and 0 for an
    // invalid one or a failed check.
    out.signCheck = new TIntegerField(owner);
    out.signCheck->SetFieldKind(fkCalculated);
    field(out.signCheck, "HistoryQSignCheck", "SignCheck");
    auto* kind = new TStringField(owner);
    kind->SetFieldKind(fkCalculated);
    out.kindExplain = field(kind, "HistoryQKindExplain", "KindExplain");
    h->OnCalcFields = std::move(calc);
    return out;
}
}  // namespace

void TDM::InitHistoryQ() {
    // The fields are owned by the data module and kept in its members for other code to use.
    const HistoryFields f = setUpHistoryQuery(HistoryQ, this, [this](TDataSet* ds) { HistoryQCalcFields(ds); });
    HistoryQKIND = f.kind;
    HistoryQUID = f.uid;
    HistoryQDATECREATE = f.dateCreate;
    HistoryQCOMMENT = f.comment;
    HistoryQSIGNATURE = f.signature;
    HistoryQRECCONTEXT = f.recContext;
    HistoryQFIO = f.fio;
    HistoryQPUBLICKEY = f.publicKey;
    HistoryQSignCheck = f.signCheck;
    HistoryQKindExplain = f.kindExplain;
}

std::unique_ptr<TPgQuery> TDM::NewHistoryQuery() {
    // Same text and fields as HistoryQ on a fresh query, which OpenHistory then opens.
    std::unique_ptr<TPgQuery> h = NewQuery();
    // The fields belong to the query, so they go with it.
    setUpHistoryQuery(h.get(), h.get(), [this](TDataSet* ds) { HistoryQCalcFields(ds); });
    return h;
}

void TDM::OpenHistory(TPgQuery* history, TDataSet* records) {
    // With no active records, no RECID field or a null RECID the parameter is null, and the
    // comparison in the text matches no row.
    TField* recId = records && records->Active() ? records->FindField(QStringLiteral("RECID")) : nullptr;
    history->Close();
    history->ParamByName(QStringLiteral("RecID")).SetValue(recId ? recId->Value() : QVariant());
    history->Contents.clear();
    // Contents names the record and its journal only when there is a record number.
    if (recId && !recId->IsNull()) {
        TField* description = records->FindField(QStringLiteral("FULLDESCRIPTION"));
        TField* path = records->FindField(QStringLiteral("FULLPATH"));
        history->Contents = QStringLiteral("историю записи номер %1 журнала \"%2\"")
                                .arg(recId->AsString(), journalTitle(description ? description->AsString() : QString(),
                                                                     path ? path->AsString() : QString()));
    }
    history->Open();
}

void TDM::HistoryQCalcFields(TDataSet* dataSet) {
    TField* kindField = dataSet->FieldByName(QStringLiteral("KIND"));
    dataSet->FieldByName(QStringLiteral("KindExplain"))->SetValue(HistoryKindText(kindField->Value()));
    TField* check = dataSet->FieldByName(QStringLiteral("SignCheck"));
    // Any kind other than 100, or none, gets -1 and no check.
    if (kindField->IsNull() || kindField->AsInteger() != 100) {
        check->SetValue(-1);
        return;
    }
    // Without the hook SignCheck is left as it stands.
    if (!HashFieldsHook) return;
    int result = 0;
    try {
        // The digest covers these columns in this order; it is checked with the signer's public
        // key and signature, and any exception counts as an invalid signature.
        const QByteArray digest = HashFieldsHook(dataSet, QStringLiteral("DATECREATE,UID,FIO,COMMENT,RECCONTEXT"));
        TEllipticCurve curve;
        curve.SetKeyPublic(dataSet->FieldByName(QStringLiteral("PUBLICKEY"))->AsString());
        curve.SetSignature(dataSet->FieldByName(QStringLiteral("SIGNATURE"))->AsString());
        curve.Verify(digest);
        result = curve.Valid() ? 1 : 0;
    } catch (const std::exception&) {
        result = 0;
    }
    check->SetValue(result);
}
