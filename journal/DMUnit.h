#pragma once
// The data module: the one PostgreSQL connection of the tool, the shared
// datasets, and the journal statements. One instance, the global DM, named
// "DM" so stored reports can reach "DM.GRQuery" and "DM.HistoryQ". Windows
// ask it for what they show (plain values, lists, structs, a journal's
// fields) and read none of its shared queries but the records a record
// window edits; only the SQL page runs what the user typed in Query1.
// Two units beside it keep statements of their own, each the only one for
// what it reads: TDBStream (DBStream.cpp) writes and reads a stored item's
// chunks, in the transaction its save opens around the module's delete;
// CreateRefList (MagCommon_data.cpp) gives each reference book and the
// equipment list its dataset, owned by the module, with the text that
// reads it.
//
// How its functions fail. What the tool must do fixes some of it:
//  - quiet: the connection probe and its reconnect only trace; UTExist and
//    RefExist answer false for a table they cannot read; DeleteConforms lets
//    a failed statement pass;
//  - said in their own words: CreateDBTables shows the statement that failed
//    and returns; AddReference shows "Невозможно добавить справочник" (then
//    throws EAbort, as below); UTclear and UnbindUT ask before a table is
//    dropped;
//  - everything else that fails reaches the caller as an exception with the
//    server's text, and the handler boundary of the window that called
//    shows it in the default exception box.
// The module's own choice, where it does more than that (it undoes a whole
// command and keeps the caller's window as it was: StoreFieldSettings,
// StoreFieldRights, UsrModify, AddReference's width check, DeleteReference,
// RenameReference), is one rule: nothing stays written, the failure is shown
// once, as the default exception box would show it, and EAbort is thrown,
// which the boundary passes over in silence; a caller that keeps its window
// open or its record in edit simply lets it go by, and one that must put
// something back catches EAbort. None of them answers a failure with false.
// A refresh after a command has committed is no failure of the command: it
// is only traced.
#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "journal/MagCommon.h"
#include "platform/classes/Component.h"

class QTimer;
class TDataSet;
class TDataSource;
class TField;
class TPgConnection;
class TPgQuery;
class TPgTable;
class TImageList;
class TdxTreeList;
class TdxTreeListNode;

// A column to add to a column table, as the new-column dialog answers it.
struct TNewColumn {
    // The dialog's seven types, in the order of its list.
    enum TType { ctChar, ctFloat, ctInteger, ctDateTime, ctBit, ctText, ctBlob };
    QString Name;
    std::optional<TType> Type;  // none: a typed text that is none of the seven
    int Size = 0;               // the length of a ctChar column
};

// A field's settings under its root journal, as the available-fields grid
// lists them and the field-properties dialog shows and answers them.
struct TFieldSettings {
    QString Caption;                // CONFORMS.RUSNAME
    QString Reference;              // CONFORMS.REFNAME: the bound reference, "" for none
    std::optional<int> NextNumber;  // NEXTNUMS.NEXTNUM; none (or 0) numbers nothing
    QString FieldName = {};         // CONFORMS.FIELDNAME as stored, in a listed row
};

// A column of a table as the dataset layer describes it.
struct TTableColumn {
    QString Name;      // as the server reports it
    int DataType = 0;  // the field type code
    int Size = 0;      // bytes, as the dataset layer sizes the field
};

// A field of a journal's records as the record query lists it: the data
// columns, then the lookup companions ("S_", "E_", "C_") and the journal
// names the module adds.
struct TJournalField {
    QString Name;      // as the record query names it
    int DataType = 0;  // the field type code
    int Size = 0;      // bytes, as the dataset layer sizes the field
    QString Caption;   // CONFORMS.RUSNAME where set, else the name
    bool Lookup = false;
};
using TJournalFields = QList<TJournalField>;
// The field of that name (ignoring case), or null.
const TJournalField* FindJournalField(const TJournalFields& fields, const QString& name);
// True when a lookup companion ("S_" or "E_") shows the field; never for
// OBJECT, whose companion stands in its place.
bool HasLookupCompanion(const TJournalFields& fields, const QString& name);

// A rights text stored under a journal for one of its fields (or "ALL").
struct TFieldRights {
    QString FullPath;   // the journal's, trimmed
    QString FieldName;  // trimmed
    QString Rights;     // CONFORMS.PERMISSIONS as stored
};

// A MAGS row as the journal tree is built from it.
struct TMagRow {
    QString FullPath, Description, ExtTable;
    QByteArray Sign;  // the badge picture, empty without one
};

// Who holds a record's edit lock: the first lock row's user and time.
struct TEditLockHolder {
    QString FIO;  // empty for a user without a PERSONS row
    QDateTime DateCreate;
};

class TDM : public TComponent {
public:
    explicit TDM(TComponent* owner = nullptr);
    ~TDM() override;
    QString ClassName() const override { return QStringLiteral("TDM"); }

    // Components, in declaration order.
    TDataSource* GRds;
    TDataSource* DSQ;
    TPgQuery* GRQuery;
    TPgQuery* Query;
    TDataSource* RefsDS;
    TPgTable* Refs;
    TPgQuery* ARef;
    TDataSource* ArefDS;
    TDataSource* DSQ1;
    TPgQuery* Query1;
    TPgQuery* MagQuery;
    TDataSource* UsersDS;
    TPgTable* ConformsTable;
    TPgQuery* UsersTable;
    QTimer* ConnCheckTimer;
    TPgQuery* HistoryQ;
    TDataSource* HistoryDS;
    // Journal badges, 32 x 32, in the order of the root journals that have one.
    TImageList* imgJSigns;
    // Copies of the badges' source pictures, refilled with the journal tree.
    QList<QImage> MagNodes;
    TPgConnection* Server;

    // --- numbering and look-ups -------------------------------------------
    // The column's maximum plus 1; 1 for an empty table or a maximum below 1.
    int MaxID(const QString& table, const QString& field);
    // MaxID under a lock on the table held to the end of the current
    // transaction (which must be open): two writers never take one number.
    int NewID(const QString& table, const QString& field);

    // --- schema ---------------------------------------------------------------
    bool TableExist(const QString& name);
    bool RefExist(const QString& table);
    bool UTExist(const QString& name);
    bool DBIsCorrect();
    void CreateUT(const QString& name);
    // Binds a journal to its column table, creating the table when it does
    // not exist: in one transaction.
    void BindUT(const QString& fullPath, const QString& description, const QString& name);
    // "ALTER TABLE " + clause; with a path also drops that field's settings.
    // Both in one transaction.
    void AlterUT(const QString& clause, const QString& fieldName, const QString& path);
    // ALTER TABLE table ADD the column: table and column name validated, the
    // type words through the type map (SqlTokens). A column without a type
    // is refused before anything is sent. Answers the column as added.
    TTableColumn AddColumn(const QString& table, const TNewColumn& column);
    // ALTER TABLE table DROP COLUMN column with the field's settings under
    // the journal (path) and its root (rootPath), in one transaction; the
    // names validated as AddColumn's are.
    void DropColumn(const QString& table, const QString& column, const QString& path, const QString& rootPath);
    // The table's columns in the server's order, read on a query of their
    // own: the one way the tool reads a table's columns.
    QList<TTableColumn> TableColumns(const QString& table);
    // Offers to drop a column table that no journal names any more. The
    // journals that used it (their root paths) tell which field settings go
    // with it.
    void UTclear(const QString& name, const QStringList& formerRoots = {});
    void DeleteUT(const QString& name, const QStringList& formerRoots = {});
    // Removes a journal's column-table binding and, when no other journal
    // names the table and the user agrees (asked first), the table with its
    // settings: all in one transaction.
    void UnbindUT(const QString& fullPath, const QString& description, const QString& name,
                  const QStringList& formerRoots);

    // --- journals ---------------------------------------------------------------
    void InsertMags(const QString& description, const QString& fullPath, const QString& fullDescription,
                    int level);
    void UpdateMags(const QString& fullPath, const QString& description, const QString& extTable);
    void CascadingDelete(const QString& fullPath, const QString& extTable);
    void UpdateFullDescription(TdxTreeList* tree, const QString& table);
    void DeleteConforms(const QString& fieldName);
    // Every MAGS row, ordered for the tree builder (FULLDESCRIPTION, "C").
    QList<TMagRow> ListMags();
    // A journal's badge picture (MAGS.SIGN): empty without one; none when
    // MAGS has no row of that path.
    std::optional<QByteArray> MagBadge(const QString& fullPath);
    // Writes a journal's badge picture into its MAGS row, found by the path.
    void StoreMagBadge(const QString& fullPath, const QByteArray& picture);

    // Field settings, each found by the field's name ignoring case. The two
    // Store… functions write in one transaction, then re-read CONFORMS; a
    // failure writes nothing and follows the module's rule (shown, EAbort).
    // A field's caption and reference binding into its CONFORMS row under the
    // root journal's path, and its NEXTNUMS row, kept only while the number
    // is above 0. Empty texts are stored as NULL.
    void StoreFieldSettings(const QString& rootPath, const QString& fieldName, const TFieldSettings& settings);
    // The rights text of a field (or "ALL") of the journal at the path, as
    // stored; empty without a row.
    QString FieldRights(const QString& fullPath, const QString& fieldName);
    // The rights text as given (empty as NULL) into the field's CONFORMS row
    // under the journal's own path.
    void StoreFieldRights(const QString& fullPath, const QString& fieldName, const QString& rights);
    // The stored settings of the fields of a root journal, each with its
    // field's name.
    QList<TFieldSettings> ListFieldSettings(const QString& rootPath);
    // The fields that have access rights set under the journal's own path.
    QStringList FieldsWithRights(const QString& fullPath);
    // The rights texts stored under the journal at the path and under every
    // journal below it (exact path prefix), in the table's order.
    QList<TFieldRights> SubtreeRights(const QString& fullPath);
    // The fields of a root journal that new records number (NEXTNUM above 0).
    QStringList AutoNumberFields(const QString& rootPath);

    // --- reference books ---------------------------------------------------------------
    void OpenRefQuery();
    void AddReference(const QString& table, const QString& name);
    void DeleteReference(const QString& table);
    // Rebinds the fields bound to the book to its new name; errors reach
    // the caller (RenameReference runs it inside its transaction).
    void UpdateConforms(const QString& table, const QString& name);
    // New name of a book and its bindings, in one transaction, the widths
    // checked first; a failure is shown with the server's text and ends in
    // EAbort with nothing changed. DeleteReference fails the same way.
    void RenameReference(const QString& table, const QString& name);
    // True when a reference book keeps its values in the table.
    bool IsReferenceTable(const QString& table);
    // REFNAME of a field bound to the book: "table (name)".
    static QString BookBinding(const QString& table, const QString& name);
    // The book as a message names it when a text in it cannot be read.
    static QString BookContents(const QString& table, const QString& name);
    // Gives the book's dataset ("RefDS" + table), when there is one, that name.
    void NameBookDataSet(const QString& table, const QString& name);
    // Refuses a book whose table, name or binding would not fit its column.
    static void CheckBookWidths(const QString& table, const QString& name);
    // Refuses a text longer than the column (trailing blanks aside) with a
    // message naming the column and its size.
    static void CheckWidth(const QString& value, const QString& field, int size);
    // The reference dataset bound to field STATE of the journal's root.
    TDataSet* GetStateLookup(const QString& fullPath, QString& caption);

    // --- equipment -----------------------------------------------------------------------
    void AddEquipment(const QString& description, const QString& fullPath, const QString& fullDescription,
                      const QString& code);
    void UpdateEquipment(const QString& oldPath, const QString& newPath, const QString& fullDescription,
                         const QString& description, const QString& code);
    void DeleteEquipment(const QString& fullPath);
    // Widths of EQUIPMENT: FULLPATH and FULLDESCRIPTION, DESCRIPTION and CODE.
    static constexpr int kEquipPathSize = 100;
    static constexpr int kEquipTextSize = 50;
    // Refuses a row whose texts would not fit (AddEquipment and
    // UpdateEquipment check every row they write).
    static void CheckEquipmentWidths(const QString& fullPath, const QString& fullDescription,
                                     const QString& description, const QString& code);

    // --- stored forms --------------------------------------------------------------------
    // The names (FORMNAME) of a journal's stored items of one kind, one per
    // item, in the server's order.
    QStringList ListUserForms(const QString& fullPath, int rType);
    // True when the journal keeps an item of any kind under that name.
    bool UserFormExists(const QString& fullPath, const QString& formName);
    // Removes every chunk of a stored item; runs in the caller's transaction
    // when one is open.
    void DeleteUserForm(const QString& fullPath, int rType, const QString& formName);
    // Gives every chunk of a journal's report the new name; answers false,
    // changing nothing, when a report of that name exists.
    bool RenameReport(const QString& fullPath, const QString& oldName, const QString& newName);

    // --- journal records --------------------------------------------------------------------
    // Rebuilds GRQuery for the journal of the node: its records and those of
    // its sub-journals (exact path prefix), optionally only those whose
    // OBJECT begins with objectFilter, with the program's date condition
    // appended; structureOnly: all fields and no rows.
    void OpenUserQuery(TdxTreeListNode* node, const QString& objectFilter, bool structureOnly,
                       const QString& dateCondition);
    // The same on a query of the caller's (a report's own journal data),
    // leaving GRQuery as it is.
    void OpenUserQuery(TPgQuery* records, TdxTreeListNode* node, const QString& objectFilter, bool structureOnly,
                       const QString& dateCondition);
    // The fields of the journal's records as OpenUserQuery lists them, read
    // on a query of their own: windows learn a journal's fields here and
    // leave GRQuery (and a tested form's records) alone.
    TJournalFields JournalFields(TdxTreeListNode* node);
    void AddFields(TDataSet* dataSet);
    void AddLookUpFields(const QString& rootPath, TDataSet* dataSet);
    // Appends a new record (RECID null) for CurMagPath to GRQuery's cache.
    void BeforeInsert();
    // Stores the current record of GRQuery with its history in one
    // transaction. On failure nothing is stored and the record stays in
    // edit as the user left it (the module's rule: shown, EAbort).
    void UsrModify(TComponent* form = nullptr);
    // The numbers of a new record (RECID under a table lock held to the end
    // of the save, DATECREATE, automatic numbers) put into GRQuery; run by
    // UsrModify inside its transaction, which then writes the rows whole.
    void UsrInsert();
    void UpdateTables(TDataSet* core, TDataSet* extra, TDataSet* source);
    // Appends a HISTORY row of the current user (CurUserID), an empty
    // comment as NULL; answers its IDX.
    int InsertHistory(int recID, int kind, const QString& comment);
    // Appends a signature row (KIND 100) of the user with the signed copy of
    // the record, the comment as given; answers its IDX. The signature text
    // is written later, in the caller's transaction.
    int InsertSignatureHistory(int recID, int uid, const QString& comment, const QString& recContext);
    // Takes a record's edit lock (a HISTORY row of KIND 2) unless a lock row
    // exists: the check and the new row under one advisory lock, so two
    // windows cannot both pass. Answers the holder when the record is locked.
    std::optional<TEditLockHolder> TakeEditLock(int recID);
    // Removes every edit lock row of the record, whoever wrote it.
    void ReleaseEditLock(int recID);
    // Gives the query the signature rows (KIND 100) of a record, with the
    // signer's name and public key, in number order; parameter RecID.
    static void InitSignaturesQuery(TPgQuery* query);
    // Opens the query on a record's row as it is stored now: CORETABLE and,
    // with a column table, that table's row beside it.
    static void OpenRecordRow(TPgQuery* query, int recID, const QString& table);
    // The public key texts of the user's PERSONS rows (one per row).
    QStringList PublicKeys(int uid);
    // The signature text of a signature row, found by its number.
    void StoreSignature(int idx, const QString& signature);
    // Marks the user's own signature row revoked (KIND 101).
    void RevokeSignature(int idx, int uid);
    void UsrDelete();
    bool RecSigned(int recID);
    bool RecExists(int recID, QString& fullDescription, QString& comment);
    // The field of a data-aware control, or null.
    TField* GetField(TComponent* control);
    void HistoryQCalcFields(TDataSet* dataSet);
    // HistoryQ's text and persistent fields (made with the module).
    void InitHistoryQ();
    // A query on Server set up as HistoryQ (text, fields, calculated
    // fields), for a reader that must not move the module's.
    std::unique_ptr<TPgQuery> NewHistoryQuery();
    // Opens a history query (HistoryQ or one of NewHistoryQuery) on the
    // record the records stand on (no record: no rows); a text there that
    // cannot be read is named with the record and its journal.
    void OpenHistory(TPgQuery* history, TDataSet* records);
    TField* HistoryQKIND = nullptr;
    TField* HistoryQUID = nullptr;
    TField* HistoryQDATECREATE = nullptr;
    TField* HistoryQCOMMENT = nullptr;
    TField* HistoryQSIGNATURE = nullptr;
    TField* HistoryQRECCONTEXT = nullptr;
    TField* HistoryQFIO = nullptr;
    TField* HistoryQPUBLICKEY = nullptr;
    TField* HistoryQSignCheck = nullptr;
    TField* HistoryQKindExplain = nullptr;

    // --- connection ------------------------------------------------------------------------
    void ConnCheckTimerTimer();
    void DataModuleCreate();
    void ServerConnectionLost(TPgConnection* sender, TComponent* component, int cause, int& retryMode);

    // A query on Server owned by the caller, for one operation.
    std::unique_ptr<TPgQuery> NewQuery(const QString& sql = {});
    // Re-reads (or opens) a cached dataset after a command has committed;
    // a failure then is only traced, never reported as the command's.
    void RefreshAfterCommit(TComponent* dataSet, bool open = false);
    // Empty texts go to the server as NULL, as the data-entry program stores them.
    static QVariant NullIfEmpty(const QString& value);

private:
    // Writes columns of a field's row in a table of field settings keyed by
    // FULLPATH and FIELDNAME (CONFORMS, NEXTNUMS): the row is updated where
    // it exists (the name matched ignoring case), inserted otherwise. Table
    // and column names are constants of the Store… functions; runs in their
    // transaction.
    void StoreFieldSetting(const QString& table, const QString& fullPath, const QString& fieldName,
                           const QStringList& columns, const QVariantList& values);
    // Runs the writes of field settings in one transaction, then re-reads
    // CONFORMS; a failure writes nothing (shown, EAbort).
    void CommitFieldSettings(const std::function<void()>& writes);
    // The module's own failures: shown as the default exception box shows
    // them, then EAbort.
    [[noreturn]] static void ShowFailure(const std::exception& e);
};

extern TDM* DM;

// A CONFORMS row's field name matched against $2: the server reports column
// names in lower case, while settings may hold them as typed.
inline const QString kConformsField = QStringLiteral("upper(trim(FIELDNAME)) = upper($2)");

// The type map and the schema creation.
void LoadSqlTokens();
void CreateDBTables(TPgConnection* connection);
// The CREATE TABLE statements of the ten system tables in creation order,
// with the type map applied (a blank before each standard name).
QStringList DBCreateScript(const QList<TSQLWords>& tokens);
// Appends the table's columns but RECID, comma-separated, to fields.
void GetTableFields(const QString& table, QString& fields);
// The probe's reconnect.
void ReconnectOnError();
// The text of a HISTORY.KIND code ("Создана", ..., "???").
QString HistoryKindText(const QVariant& kind);
// The signature digest of a history row over the named fields; set at
// start-up by the signature window. Unset: the history query leaves its
// SignCheck column empty for signed rows.
extern std::function<QByteArray(TDataSet* row, const QString& fieldNames)> HashFieldsHook;
// Set by the connection dialog: enables or disables the main window's
// connection-dependent commands (the schema creation enables them).
extern std::function<void(bool enable)> EnabledButtonsHook;
