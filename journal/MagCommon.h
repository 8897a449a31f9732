#pragma once
// The state the whole tool shares about the journal being worked on, and the
// small helpers every part uses: comma lists, identifier rules, paths.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include "platform/grid/TreeList.h"

class TControl;
class TDataSet;
class TDataSource;
class TStringGrid;
class TPicture;

struct TSQLWords {
    QString SQL92;     // standard type name
    QString CurrentV;  // the server's name for it
};

// Current-journal state; the tool is single-threaded.
extern QString CurMagTable;
extern QString CurMagPath;
extern QString CurMagFullDesc;
extern TdxTreeListNode* CurMagNode;
extern int CurUserID;   // -1: the tool never signs a journal user in
extern int CurGroupID;  // 0
extern bool RefListCreated;
extern int CurFormType;
extern bool NewRecordFlag;
extern QList<TSQLWords> SqlTokens;
extern TdxTreeList* MagTreeCtl;
extern TdxTreeList* EquipTreeCtl;
// What OK of a node dialog does: add a node, or rename the selected one.
enum class TNodeEditMode { None, Append, Rename };
// The equipment tree's in-place edit: Rename from the first change typed in
// a cell until it is stored, None otherwise. The node dialogs take their
// mode as a parameter (TNodeDialog::Execute).
extern TNodeEditMode NodeEditMode;
// The picture the picture dialog shows and edits; callers point it at the
// picture to edit before showing the dialog.
extern TPicture* DlgPicture;

// The key-token subkey that holds a user's secret signature key.
inline const QString SecKeySubkeyID = QStringLiteral("xjpulxxl");

// The ten system tables, in creation order.
inline const QString kSystemTables =
    QStringLiteral("MAGS,SQLTOKENS,CORETABLE,EQUIPMENT,HISTORY,PERSONS,REFS,CONFORMS,NEXTNUMS,USERFORMS");

// Item Index (from 0) of a comma list; every comma separates and nothing is
// trimmed. Past the end: "".
QString GetCommaItem(int index, const QString& list);
// Position of Item among the first 101 items (case-sensitive), or -1.
int IndexOfCommaItem(const QString& item, const QString& list);

// No forbidden character and nothing above "z"; the empty string passes.
bool IsValidIdent(const QString& ident);
// IsValidIdent, and also no grave accent (it separates path levels) and no
// apostrophe; used for identifiers of new journals, equipment, tables and
// reference books.
bool IsValidNewIdent(const QString& ident);
// True when a statement takes name as a table or column name
// (TPgConnection::CheckIdentifier); a schema-qualified "s.name" only when
// qualified is set.
bool IsSqlIdentifier(const QString& name, bool qualified = false);
// A Latin identifier proposed from the first five characters of a name.
QString MakeIdent(const QString& name);

// The path without its last level ("A`B`" -> "A`"); "" for one level.
QString GetParentPath(const QString& path);
// The root's path: the text up to the first grave accent, with it.
QString RootPathOf(const QString& path);
// True when prefix is the beginning of path, compared exactly.
bool PathHasPrefix(const QString& path, const QString& prefix);

// The record on every journal-tree node.
struct TInfo : TNodeRecord {
    QString FullDescription;
    QString ExtTable;  // the root journal's column table
    QString Rights;    // "FIELD=items" lines, CR LF ended
};

// The record on every equipment-tree node.
struct TEQInfo : TNodeRecord {
    QString FullDescription;
    QString Code;
};

// FullDescription of a node's record of either kind; "" without one.
QString NodeFullDescription(const TdxTreeListNode* node);
QString NodeFullPath(const TdxTreeListNode* node);

// --- look-ups on the open journal and its settings -------------------------
QString GetFieldCaption(const QString& fieldName);
bool FieldExists(const QString& fieldName, const QString& tableName);
bool QueryHasField(const QString& fieldName);
bool HasLookupField(const QString& fieldName);

// --- trees --------------------------------------------------------------------
QString GetRootPath(const TdxTreeListNode* node);
TdxTreeListNode* FindNodeByPath(TdxTreeListNode* startNode, const QString& path);
TdxTreeListNode* FindPathOwner(TdxTreeListNode* node, const QString& path);
// Usable as the last level of fullPath in the equipment tree; says why not.
bool CheckEquipIdent(const QString& ident, const QString& fullPath, bool reportDuplicate);
// The rights item of the field (or of "ALL") that begins with mode.
QString CheckPermission(TdxTreeListNode* root, const QString& fullPath, const QString& fieldName,
                        const QString& mode);

// --- per-connection reference datasets ---------------------------------------------
// Makes (or opens again) the books' datasets and the equipment's. A list
// holding a character that code page 1251 lacks stays closed while the
// others are read; one ENotInCodePage names all such lists at the end. Any
// other failure (a book's table missing) stops at once.
void CreateRefList();
// The same, adding what could not be read to `unreadable` instead of
// raising for it.
void CreateRefList(QStringList& unreadable);
void FreeRefList();

// Value of the line "name=value" among CR/LF separated lines, name matched
// ignoring case; the first matching line counts.
QString NameValue(const QString& lines, const QString& name);

// --- tree builders ----------------------------------------------------------------
// Builds the journal tree from MAGS with each node's record, badge and the
// current user's merged field rights; joins whatever the tree holds.
void FillMagTree(TdxTreeList* tree);
void SetMagTreeImages(TdxTreeList* tree);
// Empties the tree and fills it from the equipment dataset "RefDSEQRef".
void FillEquipTree(TdxTreeList* tree);
int EquipImageIndex(int level, TdxTreeList* tree = nullptr);
void SetEquipNodeImages(TdxTreeListNode* node);
// The rectangle of the 32 x 32 badge square a w x h picture is drawn into.
QRect BadgeRect(int w, int h);
// The rights lines of one journal: U<user>, else G<group>, else ALL of
// each settings row, merged with the parent's lines field by field.
QString MergeRights(const QList<QPair<QString, QString>>& fieldPermissions, const QString& parentRights,
                    bool hasParent);

// Empties columns 0 to 4 of the rows from fromRow on and leaves two rows.
void ClearGrid(TStringGrid* grid, int fromRow);

// --- binding stored forms ---------------------------------------------------------
// Binds every windowed control and data-aware label below parent (depth
// first) with BindControl.
void BindFormControls(TControl* parent, TDataSource* dataSource, bool recordSigned);
// Binds a data grid or a control with a DataField to the source when the
// journal query has that field (read-only when the record is signed and the
// field holds a value, STATE and S_STATE excepted; visible as the field);
// otherwise empties DataField and disables the control.
void BindControl(TControl* control, TDataSource* dataSource, bool recordSigned);
