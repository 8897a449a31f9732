#pragma once
// Editing the equipment tree in place: identifier and name changes, moves by
// drag and drop, deleting, copying a subtree into another node, and the
// tree's keyboard helpers. Each operation keeps the EQUIPMENT rows, the node
// records and the picker's copy of the tree in step; its statements run in
// one transaction, and after a failure the trees are rebuilt from the
// database so they never show what was not stored.
#include <QString>
#include <Qt>

class QObject;
class TdxTreeListNode;

// Remembered by the tree's editing events for ChangeEquipIdent.
extern QString EquipOldIdent;
extern QString EquipOldIdentSeg;
extern QString EquipOldNameSeg;
// The node of the copy command; checked against the tree before use.
extern TdxTreeListNode* EquipCopiedNode;
// The copy command: remembers the node together with its record, so that a
// node freed meanwhile (even one whose memory a new node reuses) is known.
void RememberEquipCopiedNode(TdxTreeListNode* node);
// EquipCopiedNode while it is still the remembered node of the tree; else null.
TdxTreeListNode* ValidEquipCopiedNode();

// The rewrite rule of paths and descriptions: newPrefix followed by the rest
// of text after oldPrefix; text unchanged when it does not begin with
// oldPrefix or oldPrefix is empty.
QString RewritePrefix(const QString& text, const QString& oldPrefix, const QString& newPrefix);

void ChangeEquipIdent(TdxTreeListNode* node);
void MoveEquipNode(QObject* sender, QObject* source, int x, int y);
void DeleteEquipNode();
void AddEquipNodeTo();
TdxTreeListNode* CopyEquipNode(TdxTreeListNode* dest, TdxTreeListNode* src);
void CopyEquipChildren(TdxTreeListNode* dest, TdxTreeListNode* src);
// Appends digits to Ident (and Path's last level) until Path is unique.
// False, after CheckEquipIdent's message, for an identifier that breaks the
// character rule and so can never become valid.
bool MakeUniqueEquipPath(QString& path, QString& ident);
void RenameEquipChildren(TdxTreeListNode* node, const QString& oldPath, const QString& newPath,
                         const QString& oldDesc, const QString& newDesc);
void EquipTreeArrowKey(QObject* sender, int& key, Qt::KeyboardModifiers shift);
void EquipTreeEnterKey(QObject* sender, int& key, Qt::KeyboardModifiers shift);

// Whether the node and every descendant still fit EQUIPMENT once the node
// takes the new path, description, name and extra text; a warning names
// the column and its size when not.
bool EquipSubtreeFits(TdxTreeListNode* node, const QString& newPath, const QString& newDesc, const QString& name,
                      const QString& code);
// The picker's tree becomes a copy of the equipment tree.
void CopyEquipTreeToPicker();
// Re-reads the equipment rows and rebuilds both trees from them.
void RebuildEquipTree();
// The equipment list left closed by connecting (a text in it could not be
// read) is read again and, put right meanwhile, fills both trees. Raises
// ENotInCodePage while it still cannot be read; a list already read, or no
// connection, leaves everything as it is.
void ReadEquipListAgain();
