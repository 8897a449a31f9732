/*
 * Holds the shared current-journal and tree state that the tool's parts read and set, plus string
 * helpers: comma-list items, identifier checks, a Latin identifier proposal, grave-accent path
 * levels and name=value lookup. Paths end each level with a grave accent, and the path helpers
 * rely on that. The helpers keep no state between calls.
 */
#include "journal/MagCommon.h"

#include "platform/core/Win1251.h"
#include "platform/pg/PgConnection.h"

QString CurMagTable;
QString CurMagPath;
QString CurMagFullDesc;
TdxTreeListNode* CurMagNode = nullptr;
int CurUserID = -1;
int CurGroupID = 0;
bool RefListCreated = false;
int CurFormType = 0;
bool NewRecordFlag = false;
QList<TSQLWords> SqlTokens;
TdxTreeList* MagTreeCtl = nullptr;
TdxTreeList* EquipTreeCtl = nullptr;
TNodeEditMode NodeEditMode = TNodeEditMode::None;

// Skips index commas, then cuts up to the next comma. For example, index 2 of "a,b,c" skips two
// commas to start 4 and returns "c", while index 3 finds no third comma and returns "".
QString GetCommaItem(int index, const QString& list) {
    if (index < 0 || list.isEmpty()) return {};
    int start = 0;
    for (int i = 0; i < index; ++i) {
        const int comma = list.indexOf(u',', start);
        if (comma < 0) return {};
        start = comma + 1;
    }
    const int end = list.indexOf(u',', start);
    return end < 0 ? list.mid(start) : list.mid(start, end - start);
}

int IndexOfCommaItem(const QString& item, const QString& list) {
    // Each probe rescans the list from the start, and only indices 0 to 100 are tried.
    for (int i = 0; i <= 100; ++i)
        if (GetCommaItem(i, list) == item) return i;
    return -1;
}

bool IsValidIdent(const QString& ident) {
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|.& % ;,!^");
    for (QChar c : ident) {
        // Any code above 122 fails, so Cyrillic letters and "{", "|", "}", "~" are all rejected.
        // The forbidden list also holds a space.
        if (c.unicode() > 122 || forbidden.contains(c)) return false;
    }
    return true;
}

bool IsValidNewIdent(const QString& ident) {
    return IsValidIdent(ident) && !ident.contains(u'`') && !ident.contains(u'\'');
}

bool IsSqlIdentifier(const QString& name, bool qualified) {
    // An unqualified name containing a dot is refused before the server check. Only EPgError
    // counts as a refusal; other exceptions propagate.
    if (!qualified && name.contains(u'.')) return false;
    try {
        TPgConnection::CheckIdentifier(name);
        return true;
    } catch (const EPgError&) {
        return false;
    }
}

QString MakeIdent(const QString& name) {
    static const QString capitals =
        QStringLiteral("А,Б,В,Г,Д,Е,Ё,Ж,З,И,Й,К,Л,М,Н,О,П,Р,С,Т,У,Ф,Х,Ц,Ч,Ш,Щ,Ь,Ы,Ъ,Э,Ю,Я");
    static const QString smalls = QStringLiteral(
        "а,б,в,г,д,е,ё,ж,з,и,й,к,л,м,н,о,п,р,с,т,у,ф,х,ц,ч,ш,щ,ь,ы,ъ,э,ю,я,0,1,2,3,4,5,6,7,8,9");
    static const QString latin = QStringLiteral(
        "A,B,V,G,D,E,E,J,Z,I,Y,K,L,M,N,O,P,R,S,T,U,F,H,TS,CH,SH,SH,,Y,,E,YU,YA,0,1,2,3,4,5,6,7,8,9");
    QString out;
    // Only the first five characters count. The two Cyrillic lists line up item for item with
    // latin. For example, "Нас" gives Н at index 14 ("N"), а at 0 ("A") and с at 18 ("S"), so
    // "NAS". The letters whose latin item is empty add nothing.
    for (QChar c : name.left(5)) {
        const QString s(c);
        int i = IndexOfCommaItem(s, capitals);
        if (i < 0) i = IndexOfCommaItem(s, smalls);
        if (i >= 0) {
            out += GetCommaItem(i, latin);
            continue;
        }
        // Other characters above "@" in the code page are kept as they are.
        const int code = cp1251::byteOf(c.unicode());
        if (code > 64) out += c;
    }
    return out;
}

QString GetParentPath(const QString& path) {
    // The last level is the last maximal run of characters other than "`".
    int end = path.size();
    while (end > 0 && path[end - 1] == u'`') --end;
    if (end == 0) return {};
    int start = end;
    while (start > 0 && path[start - 1] != u'`') --start;
    return path.left(start);
}

QString RootPathOf(const QString& path) {
    const int accent = path.indexOf(u'`');
    // "A`B`" gives "A`", and "A" with no accent gives "A`".
    return (accent < 0 ? path : path.left(accent)) + u'`';
}

bool PathHasPrefix(const QString& path, const QString& prefix) {
    return path.startsWith(prefix, Qt::CaseSensitive);
}

QString NameValue(const QString& lines, const QString& name) {
    // CR LF and lone CR both become line breaks. Only the first "=" splits a line, so "Mode=a=b"
    // gives "a=b". Neither side is trimmed.
    const QStringList list = QString(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                 .replace(u'\r', u'\n').split(u'\n');
    for (const QString& line : list) {
        const int eq = line.indexOf(u'=');
        if (eq < 0) continue;
        if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}
