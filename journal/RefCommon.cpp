/*
 * Carries out the structural edits of the equipment tree: changing an identifier or name, moving
 * by drag, deleting, and pasting a copy of a remembered node. Throughout, it keeps each node's
 * TEQInfo (full path, full description, code) and the database rows in step. A full path is the
 * chain of identifiers, each closed by a grave accent, and a full description is the same chain
 * built from names. Descendants are rewritten by swapping the old prefix for the new one. Each
 * writing command runs through inTransaction, which rebuilds the tree from the database on any
 * failure and rethrows. After a change, the tree is copied into the picker's tree.
 */
#include "journal/RefCommon.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <memory>

#include "journal/DMUnit.h"
#include "journal/EQNodeForm.h"
#include "journal/MagCommon.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgConnection.h"
#include "platform/ui/MessageBox.h"

// The identifier remembered before an edit. ChangeEquipIdent does nothing while it is empty, and
// uses it when no identifier can be read from the node's own path.
QString EquipOldIdent;
QString EquipOldIdentSeg;
QString EquipOldNameSeg;
TdxTreeListNode* EquipCopiedNode = nullptr;
// Held beside EquipCopiedNode: the record the node carried when it was remembered. It is weak, so
// it does not keep that record alive.
static std::weak_ptr<TNodeRecord> copiedRecord;

void RememberEquipCopiedNode(TdxTreeListNode* node) {
    EquipCopiedNode = node;
    copiedRecord = node ? node->Data : nullptr;
}

// Answers the remembered node only while the tree still contains it, its record still lives, and
// the node still carries that same record. Otherwise the node is forgotten and null is answered.
TdxTreeListNode* ValidEquipCopiedNode() {
    const TNodeRecordPtr r = copiedRecord.lock();
    if (EquipCopiedNode && EquipTreeCtl && EquipTreeCtl->Contains(EquipCopiedNode) && r &&
        EquipCopiedNode->Data == r)
        return EquipCopiedNode;
    EquipCopiedNode = nullptr;
    return nullptr;
}

namespace {
// The override cursor is restored when the scope ends, including when a write throws.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

TEQInfo* infoOf(const TdxTreeListNode* n) { return n ? n->DataAs<TEQInfo>() : nullptr; }
QString pathOf(const TdxTreeListNode* n) { return infoOf(n) ? infoOf(n)->FullPath : QString(); }
QString descOf(const TdxTreeListNode* n) { return infoOf(n) ? infoOf(n)->FullDescription : QString(); }

// The identifier stored under the node, read from its path as the tree
// shows it: the part after the parent's path, without grave accents.
QString storedIdent(const TdxTreeListNode* n) {
    // Example: a parent path "A`" and a node path "A`B1`" give "B1". A path that does not start
    // with the parent's gives an empty string.
    const QString path = pathOf(n), parent = pathOf(n ? n->Parent() : nullptr);
    if (!PathHasPrefix(path, parent)) return {};
    return path.mid(parent.size()).remove(u'`');
}

TdxTreeListNode* firstSelected() {
    // Null when there is no tree or nothing is selected.
    return EquipTreeCtl && EquipTreeCtl->SelectionCount() > 0 ? EquipTreeCtl->Selections(0) : nullptr;
}

// Runs the writes of one command in a transaction; on any failure the trees
// are rebuilt from the database and the error goes on to the caller.
template <class F>
void inTransaction(F&& writes) {
    // The catch also covers the TEQInfo fields changed inside writes; the rebuild replaces those
    // nodes with ones read from the database.
    try {
        TPgTransaction tr(DM->Server);
        writes();
        tr.Commit();
    } catch (...) {
        RebuildEquipTree();
        throw;
    }
}

void resetImages(TdxTreeListNode* node) {
    // The image follows the node's level, so it is reset after a move changes that level.
    const int image = EquipImageIndex(node->Level(), EquipTreeCtl);
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
    SetEquipNodeImages(node);
}
}  // namespace

QString RewritePrefix(const QString& text, const QString& oldPrefix, const QString& newPrefix) {
    // Example: text "A`B`C`", old prefix "A`B`" and new prefix "X`" give "X`C`". An empty old
    // prefix, or text outside it, is returned unchanged.
    if (oldPrefix.isEmpty() || !PathHasPrefix(text, oldPrefix)) return text;
    return newPrefix + text.mid(oldPrefix.size());
}

bool EquipSubtreeFits(TdxTreeListNode* node, const QString& newPath, const QString& newDesc, const QString& name,
                      const QString& code) {
    // The deepest descendant decides: its path and description grow or
    // shrink by what the node's own do.
    qsizetype path = newPath.size(), desc = newDesc.size();
    if (TEQInfo* r = infoOf(node)) {
        // Walks the nodes that follow node for as long as they are still its descendants. Example:
        // the node goes from "A`B`" (4 characters) to "A`BB`" (5), and a child is "A`B`C`" (6);
        // the child then needs 5 + 6 − 4 = 7.
        for (TdxTreeListNode* n = node->GetNext(); n && n->HasAsParent(node); n = n->GetNext())
            if (TEQInfo* c = infoOf(n)) {
                path = std::max(path, newPath.size() + c->FullPath.size() - r->FullPath.size());
                desc = std::max(desc, newDesc.size() + c->FullDescription.size() - r->FullDescription.size());
            }
    }
    try {
        // Only lengths are checked, so the longest path and description are stood in for by runs
        // of 'x'. A failure is shown as a warning and answered with false.
        TDM::CheckEquipmentWidths(QString(path, u'x'), QString(desc, u'x'), name, code);
    } catch (const std::exception& e) {
        MessageBoxes::Show(ExceptionText(e), kCaptionWarning, MsgIcon::Warning, MsgButtons::Ok);
        return false;
    }
    return true;
}

void CopyEquipTreeToPicker() {
    if (EQRefForm && EquipTreeCtl) EQRefForm->TreeView1->Assign(*EquipTreeCtl);
}

void RebuildEquipTree() {
    // The copied node is forgotten because the rebuild replaces every node.
    EquipCopiedNode = nullptr;
    if (!DM || !EquipTreeCtl) return;
    try {
        if (auto* ds = dynamic_cast<TDataSet*>(DM->FindComponent(QStringLiteral("RefDSEQRef")))) {
            // The cached rows may hold writes that were rolled back.
            ds->Close();
            ds->Open();
        }
    } catch (const std::exception&) {
        // Without the rows the tree is shown empty rather than wrong.
    }
    FillEquipTree(EquipTreeCtl);
    CopyEquipTreeToPicker();
}

void ReadEquipListAgain() {
    auto* ds = DM ? dynamic_cast<TDataSet*>(DM->FindComponent(QStringLiteral("RefDSEQRef"))) : nullptr;
    // Acts only when the dataset exists but is closed and the server is connected; otherwise it
    // does nothing.
    if (!ds || ds->Active() || !DM->Server->Connected() || !EquipTreeCtl) return;
    ds->Open();
    FillEquipTree(EquipTreeCtl);
    CopyEquipTreeToPicker();
}

void RenameEquipChildren(TdxTreeListNode* node, const QString& oldPath, const QString& newPath,
                         const QString& oldDesc, const QString& newDesc) {
    if (!node) return;
    for (int i = 0; i < node->Count(); ++i) {
        TdxTreeListNode* c = node->Items(i);
        TEQInfo* r = infoOf(c);
        // A child without TEQInfo is skipped together with its whole subtree.
        if (!r) continue;
        const QString p = RewritePrefix(r->FullPath, oldPath, newPath);
        const QString d = RewritePrefix(r->FullDescription, oldDesc, newDesc);
        // The row is found by the child's old path, so the database is updated before TEQInfo is
        // overwritten.
        DM->UpdateEquipment(r->FullPath, p, d, c->Strings(0), r->Code);
        r->FullPath = p;
        r->FullDescription = d;
        // The recursion passes on the same subtree-root prefixes, because every descendant's path
        // begins with the root's old path.
        if (c->HasChildren()) RenameEquipChildren(c, oldPath, newPath, oldDesc, newDesc);
    }
}

void ChangeEquipIdent(TdxTreeListNode* node) {
    NodeEditMode = TNodeEditMode::None;
    TEQInfo* r = infoOf(node);
    if (!node || !r || EquipOldIdent.isEmpty()) return;
    // The identifier stored under the node is the old one: the remembered
    // text may have been taken from an edited cell (after a column change)
    // or from another node, and a check skipped on its word would store an
    // unchecked identifier or put a foreign one into this node.
    const QString stored = storedIdent(node);
    const QString oldIdent = stored.isEmpty() ? EquipOldIdent : stored;
    // The new identifier, name and code are read from cells 1, 0 and 2 of the node.
    const QString newIdent = node->Strings(1);
    const QString newName = node->Strings(0);
    TdxTreeListNode* parent = node->Parent();
    const QString newPath = pathOf(parent) + newIdent + u'`';
    const QString newDesc = descOf(parent) + newName + u'`';
    const QString oldPath = r->FullPath;
    const QString oldDesc = r->FullDescription;
    // Only a changed identifier asks for confirmation and is checked for uniqueness; a name or
    // code change goes straight to the width check. A refusal puts the old identifier back into
    // its cell.
    if (newIdent != oldIdent) {
        const bool ok =
            MessageBoxes::Show(
                QStringLiteral("ВНИМАНИЕ! Изменение идентификатора  оборудования  приведетк перестройке базы данных, "
                               "потере наименования оборудования в журнале истории записей. Перед выполнением "
                               "этого действия убедитесь,что вы сохранили резервную копию базы данных.Перестройка "
                               "базы данных может занять несколько минут"),
                QStringLiteral("ВНИМАНИЕ!"), MsgIcon::Warning, MsgButtons::OkCancel) == mrOk;
        if (!ok || !CheckEquipIdent(newIdent, newPath, true)) {
            node->SetValues(1, oldIdent);
            return;
        }
    }
    if (!EquipSubtreeFits(node, newPath, newDesc, newName, node->Strings(2))) {
        node->SetValues(1, oldIdent);
        return;
    }
    WaitCursor wait;
    inTransaction([&] {
        DM->UpdateEquipment(oldPath, newPath, newDesc, newName, node->Strings(2));
        r->FullPath = newPath;
        r->FullDescription = newDesc;
        r->Code = node->Strings(2);
        // The node's own row is updated under its old path first; descendants follow only when the
        // path or description actually changed.
        if (newPath != oldPath || newDesc != oldDesc) RenameEquipChildren(node, oldPath, newPath, oldDesc, newDesc);
    });
    CopyEquipTreeToPicker();
    NodeEditMode = TNodeEditMode::None;
}

void MoveEquipNode(QObject*, QObject*, int x, int y) {
    TdxTreeList* tree = EquipTreeCtl;
    if (!tree || tree->SelectionCount() == 0) return;
    TdxTreeListNode* target = tree->GetNodeAt(x, y);
    if (!target) return;
    const TdxTreeListHitTest hit = tree->GetHitTestInfoAt(x, y);
    TdxTreeListNode* first = tree->Selections(0);
    const QString firstPath = pathOf(first);
    // Dropping onto the first selected node, onto anything inside it (checked by path prefix), or
    // onto its parent does nothing.
    if (target == first || (!firstPath.isEmpty() && PathHasPrefix(pathOf(target), firstPath)) ||
        target == first->Parent())
        return;
    if (!MessageBoxes::AskOkCancel(QStringLiteral("Переместить узел ") + descOf(first) + u'\n' +
                                       QStringLiteral("в узел ") + descOf(target) + QStringLiteral(" ?") + u'\n' +
                                       QStringLiteral("Перемещение узла приведет ") +
                                       QStringLiteral("к изменению идентификаторов и перестройке БД.") + u'\n' +
                                       QStringLiteral("Операция может занять несколько минут"),
                                   QStringLiteral("Внимание!")))
        return;
    // The stored paths follow where the tree puts the nodes: a child of the
    // target, a sibling before it, or a top-level node.
    TdxTreeListNodeAttachMode mode;
    TdxTreeListNode* newParent;
    // Example: a drop on a node's label makes the selection its children. A drop on its indent
    // inserts the selection under that node's parent, before it. A drop on empty space adds the
    // selection at top level, anchored on the first node. Any other hit moves nothing.
    switch (hit) {
    case htButton:
    case htIcon:
    case htStateIcon:
    case htLabel:
        mode = natlAddChild;
        newParent = target;
        break;
    case htIndent:
        mode = natlInsert;
        newParent = target->Parent();
        break;
    case htNowhere:
        mode = natlAdd;
        target = tree->FirstNode();
        newParent = nullptr;
        break;
    default:
        return;
    }
    // An identifier that breaks the character rule could never be made
    // unique by appending digits: refuse the whole move up front.
    for (int i = 0; i < tree->SelectionCount(); ++i) {
        TdxTreeListNode* m = tree->Selections(i);
        const QString ident = m->Strings(1);
        if (ident.isEmpty() || !IsValidNewIdent(ident)) {
            CheckEquipIdent(ident, pathOf(newParent) + ident + u'`', true);
            return;
        }
    }
    WaitCursor wait;
    inTransaction([&] {
        // Each pass takes the first selection and deselects it, so the loop ends once every node
        // has been handled, skipped ones included.
        while (tree->SelectionCount() > 0) {
            TdxTreeListNode* m = tree->Selections(0);
            m->SetSelected(false);
            // Already there, or the destination lies inside m: nothing to do.
            if (m->Parent() == newParent || (newParent && (newParent == m || newParent->HasAsParent(m)))) continue;
            TEQInfo* r = infoOf(m);
            if (!r) continue;
            TdxTreeListNode* oldParent = m->Parent();
            const QString oldPath = r->FullPath;
            const QString oldDesc = r->FullDescription;
            // Example: old parent "A`", node "A`B`" and new parent "X`" give the remainder "B`",
            // so the new path is "X`B`". A top-level node keeps its whole path as the remainder.
            const QString restPath = oldParent ? oldPath.mid(pathOf(oldParent).size()) : oldPath;
            const QString restDesc = oldParent ? oldDesc.mid(descOf(oldParent).size()) : oldDesc;
            QString newPath = pathOf(newParent) + restPath;
            const QString newDesc = descOf(newParent) + restDesc;
            QString ident = m->Strings(1);
            MakeUniqueEquipPath(newPath, ident);
            // The identifier may have gained digits while being made unique, so the cell is
            // updated to match the new path.
            m->SetValues(1, ident);
            DM->UpdateEquipment(oldPath, newPath, newDesc, m->Strings(0), m->Strings(2));
            r->FullPath = newPath;
            r->FullDescription = newDesc;
            RenameEquipChildren(m, oldPath, newPath, oldDesc, newDesc);
            // The tree node is moved only after its rows and its descendants' rows have been
            // rewritten.
            m->MoveTo(target, mode);
        }
    });
    if (tree->AutoSort()) tree->AlphaSort();
    for (int i = 0; i < tree->Count(); ++i) resetImages(tree->Items(i));
    CopyEquipTreeToPicker();
}

void DeleteEquipNode() {
    TdxTreeList* tree = EquipTreeCtl;
    TdxTreeListNode* m = firstSelected();
    if (!m) return;
    // Only the topmost selected nodes: their subtrees go with them.
    QList<TdxTreeListNode*> tops;
    for (int i = 0; i < tree->SelectionCount(); ++i) {
        TdxTreeListNode* n = tree->Selections(i);
        bool inside = false;
        // A node with any selected ancestor is left out, so no subtree is deleted twice.
        for (TdxTreeListNode* p = n->Parent(); p && !inside; p = p->Parent()) inside = p->Selected();
        if (!inside) tops << n;
    }
    auto removeFromTree = [&] {
        for (TdxTreeListNode* n : tops) {
            // The copied node is forgotten before Delete if it lies in a deleted subtree.
            if (EquipCopiedNode && (EquipCopiedNode == n || EquipCopiedNode->HasAsParent(n))) EquipCopiedNode = nullptr;
            n->Delete();
        }
    };
    // When the first selected node has a blank identifier, every top node is taken off the tree
    // without asking and without touching the database.
    if (m->Strings(1).trimmed().isEmpty()) {
        removeFromTree();
        return;
    }
    if (!MessageBoxes::AskOkCancel(QStringLiteral("Удалить объект ") + m->Strings(0) + QStringLiteral(" ?"),
                                   QStringLiteral("Удаление")))
        return;
    // Every node that leaves the tree leaves the database too.
    inTransaction([&] {
        for (TdxTreeListNode* n : tops)
            if (!pathOf(n).isEmpty()) DM->DeleteEquipment(pathOf(n));
    });
    // The tree changes only after the transaction has committed.
    removeFromTree();
    // The cached rows would otherwise still hold the deleted paths.
    DM->RefreshAfterCommit(DM->FindComponent(QStringLiteral("RefDSEQRef")));
    CopyEquipTreeToPicker();
}

bool MakeUniqueEquipPath(QString& path, QString& ident) {
    if (ident.isEmpty() || !IsValidNewIdent(ident)) {
        CheckEquipIdent(ident, path, true);
        return false;
    }
    // Example: path "A`B`" with the identifier "B" taken. Counter 0 gives "A`B0`" and "B0"; if
    // that is taken too, counter 1 gives "A`B01`" and "B01", because the digits accumulate.
    for (int counter = 0; !CheckEquipIdent(ident, path, false); ++counter) {
        path.chop(1);
        path += QString::number(counter) + u'`';
        ident += QString::number(counter);
    }
    return true;
}

TdxTreeListNode* CopyEquipNode(TdxTreeListNode* dest, TdxTreeListNode* src) {
    QString ident = src->Strings(1);
    QString path = pathOf(dest) + ident + u'`';
    // EAbort inside inTransaction rebuilds the tree and abandons the whole paste.
    if (!MakeUniqueEquipPath(path, ident)) throw EAbort();
    auto r = std::make_shared<TEQInfo>();
    r->FullPath = path;
    r->FullDescription = descOf(dest) + src->Strings(0) + u'`';
    // The code comes from the source's record, or from its cell when it has none.
    r->Code = infoOf(src) ? infoOf(src)->Code : src->Strings(2);
    // A null dest makes the copy a top-level node.
    TdxTreeListNode* node = dest ? dest->AddChild() : EquipTreeCtl->Add();
    node->SetValues(0, src->Strings(0));
    node->SetValues(1, ident);
    node->SetValues(2, src->Strings(2));
    node->Data = r;
    const int image = EquipImageIndex(node->Level(), EquipTreeCtl);
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
    // The row is added last, under the path that was made unique above.
    DM->AddEquipment(src->Strings(0), path, r->FullDescription, r->Code);
    return node;
}

void CopyEquipChildren(TdxTreeListNode* dest, TdxTreeListNode* src) {
    // The count is taken once, before the loop; children are created in dest, which lies outside
    // src's subtree.
    const int count = src->Count();
    for (int i = 0; i < count; ++i) {
        TdxTreeListNode* c = src->Items(i);
        TdxTreeListNode* n = CopyEquipNode(dest, c);
        if (c->HasChildren()) CopyEquipChildren(n, c);
    }
}

void AddEquipNodeTo() {
    // Clears a stale remembered node first, so the check on the next lines sees null.
    ValidEquipCopiedNode();
    TdxTreeListNode* dest = firstSelected();
    if (!EquipCopiedNode || !dest) return;
    // A copy into the copied node's own subtree would copy what it creates.
    if (dest == EquipCopiedNode || dest->HasAsParent(EquipCopiedNode)) {
        MessageBoxes::Error(QStringLiteral("Нельзя добавлять узел сам в себя"));
        return;
    }
    if (!MessageBoxes::AskOkCancel(QStringLiteral("Добавить узел ") + u'\n' + descOf(EquipCopiedNode) + u'\n' +
                                       QStringLiteral("в узел ") + u'\n' + descOf(dest) + u'\n' +
                                       QStringLiteral(" ?") + u'\n' +
                                       QStringLiteral("Операция может занять несколько минут"),
                                   QStringLiteral("Внимание!")))
        return;
    TdxTreeListNode* src = EquipCopiedNode;
    WaitCursor wait;
    inTransaction([&] {
        TdxTreeListNode* n = CopyEquipNode(dest, src);
        if (src->HasChildren()) CopyEquipChildren(n, src);
    });
    CopyEquipTreeToPicker();
}

void EquipTreeArrowKey(QObject*, int& key, Qt::KeyboardModifiers shift) {
    TdxTreeListNode* n = firstSelected();
    if (!(shift & Qt::AltModifier) || !n) return;
    if (key == Qt::Key_Right) {
        n->Expand(false);
        // Setting key to 0 keeps the tree from handling the same arrow again.
        key = 0;
    } else if (key == Qt::Key_Left) {
        n->Collapse(false);
        key = 0;
    }
}

void EquipTreeEnterKey(QObject*, int& key, Qt::KeyboardModifiers) {
    // Enter counts only while a rename is in progress; any other key or mode leaves it untouched.
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || NodeEditMode != TNodeEditMode::Rename) return;
    // The edit was made on the focused node, which with several nodes
    // selected need not be the first selected one.
    TdxTreeListNode* edited = EquipTreeCtl ? EquipTreeCtl->FocusedNode() : nullptr;
    ChangeEquipIdent(edited ? edited : firstSelected());
}
