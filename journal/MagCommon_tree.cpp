// Path helpers of the journal and equipment trees.
#include "journal/MagCommon.h"

#include "platform/ui/MessageBox.h"
#include "platform/ui/StringGrid.h"

// Empty for a null node or a node without data.
QString NodeFullPath(const TdxTreeListNode* node) {
    return node && node->Data ? node->Data->FullPath : QString();
}

QString NodeFullDescription(const TdxTreeListNode* node) {
    if (!node) return {};
    // Journal nodes carry TInfo, equipment nodes TEQInfo; a node with neither gives an empty
    // string.
    if (auto* i = node->DataAs<TInfo>()) return i->FullDescription;
    if (auto* e = node->DataAs<TEQInfo>()) return e->FullDescription;
    return {};
}

// Climbs to the top-level ancestor and returns its path.
QString GetRootPath(const TdxTreeListNode* node) {
    if (!node) return {};
    while (node->Parent()) node = node->Parent();
    return NodeFullPath(node);
}

// Scans forward in GetNext order from startNode, comparing paths exactly; null when no node
// matches.
TdxTreeListNode* FindNodeByPath(TdxTreeListNode* startNode, const QString& path) {
    for (TdxTreeListNode* n = startNode; n; n = n->GetNext())
        if (NodeFullPath(n) == path) return n;
    return nullptr;
}

// Returns the nearest node, starting at node itself and going up, whose non-empty path begins the
// given path. Since each segment ends with a backtick, "A`" owns "A`B`", while "A`" does not begin
// "AB`".
TdxTreeListNode* FindPathOwner(TdxTreeListNode* node, const QString& path) {
    for (TdxTreeListNode* n = node; n; n = n->Parent()) {
        const QString p = NodeFullPath(n);
        if (!p.isEmpty() && path.startsWith(p)) return n;
    }
    return nullptr;
}

bool CheckEquipIdent(const QString& ident, const QString& fullPath, bool reportDuplicate) {
    auto warn = [](const QString& text) {
        MessageBoxes::Show(text, kCaptionWarning, MsgIcon::Warning, MsgButtons::Ok);
    };
    // The checks run in order and stop at the first failure.
    if (ident.isEmpty()) {
        warn(QStringLiteral("Не указан идентификатор объекта"));
        return false;
    }
    if (!IsValidNewIdent(ident)) {
        warn(QStringLiteral("Идентификатор может содержать только буквы латинского алфавита и цифры"));
        return false;
    }
    // A taken path is refused even when reportDuplicate is false, only silently; without an
    // equipment tree, uniqueness is not checked.
    if (EquipTreeCtl && FindNodeByPath(EquipTreeCtl->FirstNode(), fullPath)) {
        if (reportDuplicate) warn(QStringLiteral("Идентификатор не уникален"));
        return false;
    }
    return true;
}

// An empty path means root itself. The field's entry, else the ALL entry, is split at commas, and
// the first of up to 20 items that begins with mode, ignoring case, is returned; empty when none
// does.
QString CheckPermission(TdxTreeListNode* root, const QString& fullPath, const QString& fieldName,
                        const QString& mode) {
    TdxTreeListNode* n = fullPath.isEmpty() ? root : FindNodeByPath(root, fullPath);
    // A journal deleted meanwhile has no rights at all.
    if (!n) return {};
    const QString rights = n->Values(4).toString();
    QString r = NameValue(rights, fieldName);
    if (r.isEmpty()) r = NameValue(rights, QStringLiteral("ALL"));
    if (r.isEmpty()) return {};
    for (int i = 0; i < 20; ++i) {
        const QString item = GetCommaItem(i, r);
        if (item.left(mode.size()).compare(mode, Qt::CaseInsensitive) == 0 && item.size() >= mode.size())
            return item;
    }
    return {};
}

// Blanks columns 0 to 4 from fromRow down, then cuts the grid to two rows whatever fromRow was.
void ClearGrid(TStringGrid* grid, int fromRow) {
    if (!grid) return;
    for (int r = fromRow; r < grid->RowCount(); ++r)
        for (int c = 0; c <= 4 && c < grid->ColCount(); ++c) grid->SetCells(c, r, QString());
    grid->SetRowCount(2);
}
