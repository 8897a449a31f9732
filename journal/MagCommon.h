#pragma once
// The state the whole tool shares about the journal being worked on, and the
// small helpers every part uses: comma lists, identifier rules, paths.
#include <QList>
#include <QString>

class TdxTreeListNode;
class TdxTreeList;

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
extern QString NodeEditMode;  // "Append" or "Rename"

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
// A Latin identifier proposed from the first five characters of a name.
QString MakeIdent(const QString& name);

// The path without its last level ("A`B`" -> "A`"); "" for one level.
QString GetParentPath(const QString& path);
// The root's path: the text up to the first grave accent, with it.
QString RootPathOf(const QString& path);
// True when prefix is the beginning of path, compared exactly.
bool PathHasPrefix(const QString& path, const QString& prefix);

// Value of the line "name=value" among CR/LF separated lines, name matched
// ignoring case; the first matching line counts.
QString NameValue(const QString& lines, const QString& name);
