// The tree builders of the journal and equipment trees.
#include <QHash>
#include <QImage>
#include <QPainter>

#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/ImageList.h"

namespace {
// Computes a*b/c rounded to nearest in 64 bits, so the product cannot overflow; c == 0 gives 0.
// Example: mulDiv(10, 32, 48) = (640 + 48) / 96 = 7, where 320/48 is about 6.67.
int mulDiv(int a, int b, int c) { return c == 0 ? 0 : int((qint64(a) * b * 2 + c) / (2 * qint64(c))); }

// Name=value lines as the class library's string lists keep them.
struct Lines {
    // Kept in input order; duplicate names are allowed and lookups use the first one, ignoring
    // case.
    QList<QPair<QString, QString>> items;
    int indexOf(const QString& name) const {
        for (int i = 0; i < items.size(); ++i)
            if (items[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // A missing name and an empty value both give an empty string.
    QString value(const QString& name) const {
        const int i = indexOf(name);
        return i < 0 ? QString() : items[i].second;
    }
    // Unifies CRLF and lone CR to LF, drops empty lines and splits each line at its first '='; a
    // line without '=' becomes a name with an empty value.
    static Lines parse(const QString& text) {
        Lines l;
        QString t = text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        for (const QString& line : t.split(u'\n')) {
            if (line.isEmpty()) continue;
            const int eq = line.indexOf(u'=');
            l.items << (eq < 0 ? qMakePair(line, QString()) : qMakePair(line.left(eq), line.mid(eq + 1)));
        }
        return l;
    }
    QString text() const {
        QString out;
        // Every item is written back as name=value with CRLF, also items that had no '='.
        for (const auto& [n, v] : items) out += n + u'=' + v + QStringLiteral("\r\n");
        return out;
    }
};
}  // namespace

// Fits a w×h picture into a 32×32 cell, keeping its proportions and centring it. Example: 64×32
// gives bottom = mulDiv(32, 32, 64) = 16 and d = 8, so the rectangle runs from (0,8) to (31,23),
// 32×16; a square fills the cell.
QRect BadgeRect(int w, int h) {
    if (w > h) {
        const int bottom = mulDiv(h, 32, w);
        const int d = (32 - bottom) / 2;
        return QRect(QPoint(0, d), QPoint(31, bottom + d - 1));
    }
    if (w < h) {
        const int right = mulDiv(w, 32, h);
        const int d = (32 - right) / 2;
        return QRect(QPoint(d, 0), QPoint(right + d - 1, 31));
    }
    return QRect(0, 0, 32, 32);
}

// For each field the first non-empty entry among the current user's, the current group's and ALL
// is taken; fields with none are left out. Example: "U5=RW\r\nALL=R" gives RW to user 5 and R to
// others. With a parent, the parent's merged entries are added for names this node lacks, after
// its own.
QString MergeRights(const QList<QPair<QString, QString>>& fieldPermissions, const QString& parentRights,
                    bool hasParent) {
    QString rights;
    const QString user = QStringLiteral("U") + QString::number(CurUserID);
    const QString group = QStringLiteral("G") + QString::number(CurGroupID);
    for (const auto& [field, permissions] : fieldPermissions) {
        const Lines lines = Lines::parse(permissions);
        QString v = lines.value(user);
        if (v.isEmpty()) v = lines.value(group);
        if (v.isEmpty()) v = lines.value(QStringLiteral("ALL"));
        if (!v.isEmpty()) rights += field + u'=' + v + QStringLiteral("\r\n");
    }
    if (!hasParent) return rights;
    Lines own = Lines::parse(rights);
    for (const auto& [name, value] : Lines::parse(parentRights).items) {
        // This node's own non-empty entry wins over the parent's; entries with an empty name are
        // dropped.
        if (name.isEmpty() || !own.value(name).isEmpty()) continue;
        const int i = own.indexOf(name);
        if (i >= 0) own.items[i].second = value;
        else own.items << qMakePair(name, value);
    }
    return own.text();
}

// Rebuilds the journal tree from scratch: the badge list and MagNodes are emptied first, since
// badges are appended as root rows are read.
void FillMagTree(TdxTreeList* tree) {
    DM->imgJSigns->Clear();
    DM->MagNodes.clear();
    QImage work(32, 32, QImage::Format_ARGB32);

    // Every journal's settings rows, read once and kept in table order.
    QHash<QString, QList<QPair<QString, QString>>> permissions;
    TPgTable* conforms = DM->ConformsTable;
    // The filter goes off so that every journal's settings are read, not only the rows of a
    // previous filter.
    conforms->SetFiltered(false);
    if (conforms->Active()) {
        for (conforms->First(); !conforms->Eof(); conforms->Next())
            permissions[conforms->FieldByName(QStringLiteral("FULLPATH"))->AsString().trimmed()]
                << qMakePair(conforms->FieldByName(QStringLiteral("FIELDNAME"))->AsString(),
                             conforms->FieldByName(QStringLiteral("PERMISSIONS"))->AsString());
    }

    TdxTreeListBuilder build(tree);
    TdxTreeListNode* last = nullptr;
    // Every subtree comes out contiguous: each row's owner is met before it.
    for (const TMagRow& row : DM->ListMags()) {
        auto p = std::make_shared<TInfo>();
        p->FullPath = row.FullPath.trimmed();
        const QString desc = row.Description.trimmed();
        // Searches up from the last node made for the nearest node whose path begins this row's
        // path; none means the row is a top-level journal.
        TdxTreeListNode* parent = FindPathOwner(last, p->FullPath);
        int badge = -1;
        if (!parent) {
            QImage sign;
            const QByteArray& bytes = row.Sign;
            // Only top-level journals get a badge, and only when the stored bytes load as an image
            // with a non-zero height; otherwise the state index stays -1.
            if (!bytes.isEmpty() && sign.loadFromData(bytes) && sign.height() != 0) {
                DM->MagNodes << sign;
                // The 32×32 work image is reused, so it is cleared first to keep the last badge
                // from showing through the transparent margins.
                work.fill(Qt::transparent);
                QPainter painter(&work);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(BadgeRect(sign.width(), sign.height()), sign);
                painter.end();
                badge = DM->imgJSigns->Add(QPixmap::fromImage(work));
            }
        }
        auto* parentInfo = parent ? parent->DataAs<TInfo>() : nullptr;
        // A journal below the top takes its extension table from its parent; only a top-level
        // row's own value is used.
        p->ExtTable = parentInfo ? parentInfo->ExtTable : row.ExtTable.trimmed();
        // Each level appends its description and a backtick, e.g. "A`" at the top and "A`B`" below
        // it.
        p->FullDescription = (parentInfo ? parentInfo->FullDescription : QString()) + desc + u'`';
        TdxTreeListNode* node = parent ? parent->AddChild() : build.Add();
        if (!parent) node->SetStateIndex(badge);
        node->SetValues(0, desc);
        node->Data = p;
        last = node;
        // The parent's rights must already be merged, which the owner-before-row order gives.
        p->Rights = MergeRights(permissions.value(p->FullPath), parentInfo ? parentInfo->Rights : QString(),
                                parent != nullptr);
        node->SetValues(1, p->FullPath);
        node->SetValues(2, p->FullDescription);
        node->SetValues(3, p->ExtTable);
        // Column 4 holds the merged rights that CheckPermission reads back.
        node->SetValues(4, p->Rights);
    }
    build.Put();
    // The filter is reset and the table refreshed only after every row has been read.
    conforms->SetFiltered(false);
    conforms->SetFilter(QString());
    if (conforms->Active()) conforms->Refresh();
    // Sorting comes before images are set; images depend only on each node's place in the
    // hierarchy.
    if (tree->AutoSort()) tree->AlphaSort();
    SetMagTreeImages(tree);
}

namespace {
// Below the top level, nodes with children get image 1 and leaves image 2, both normal and
// selected.
void setSubtreeImages(TdxTreeListNode* node) {
    for (int i = 0; i < node->Count(); ++i) {
        TdxTreeListNode* child = node->Items(i);
        const int image = child->HasChildren() ? 1 : 2;
        child->SetImageIndex(image);
        child->SetSelectedIndex(image);
        setSubtreeImages(child);
    }
}
}  // namespace

// Top-level nodes always get image 0, whether or not they have children.
void SetMagTreeImages(TdxTreeList* tree) {
    for (int i = 0; i < tree->Count(); ++i) {
        TdxTreeListNode* top = tree->Items(i);
        top->SetImageIndex(0);
        top->SetSelectedIndex(0);
        setSubtreeImages(top);
    }
}

// Folds levels above 7 back into 1..7, e.g. 9 → 2 and 15 → 1; levels up to 7 are returned as they
// are.
int EquipImageIndex(int level, TdxTreeList*) {
    while (level > 7) level -= 7;
    return level;
}

void SetEquipNodeImages(TdxTreeListNode* node) {
    for (int i = 0; i < node->Count(); ++i) {
        TdxTreeListNode* child = node->Items(i);
        const int image = EquipImageIndex(child->Level());
        child->SetImageIndex(image);
        child->SetSelectedIndex(image);
        SetEquipNodeImages(child);
    }
}

void FillEquipTree(TdxTreeList* tree) {
    // Tens of thousands of rows: the nodes are built outside the view.
    TdxTreeListBuilder build(tree);
    // The tree is emptied before the dataset is checked, so a missing or closed dataset leaves it
    // empty.
    tree->ClearNodes();
    auto* ds = dynamic_cast<TDataSet*>(DM->FindComponent(QStringLiteral("RefDSEQRef")));
    if (!ds || !ds->Active()) return;
    TControlsDisabler disabled(ds);
    TField* fullPath = ds->FieldByName(QStringLiteral("FULLPATH"));
    TField* description = ds->FieldByName(QStringLiteral("DESCRIPTION"));
    TField* code = ds->FieldByName(QStringLiteral("CODE"));
    TField* fd = ds->FieldByName(QStringLiteral("FULLDESCRIPTION"));
    TdxTreeListNode* last = nullptr;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        auto r = std::make_shared<TEQInfo>();
        r->FullPath = fullPath->AsString();
        const QString desc = description->AsString();
        r->Code = code->AsString();
        // Relies on rows arriving ordered by path, which CreateRefList gives the equipment query
        // through its "C" collation ordering.
        TdxTreeListNode* parent = FindPathOwner(last, r->FullPath);
        auto* parentInfo = parent ? parent->DataAs<TEQInfo>() : nullptr;
        // Built in one allocation: this runs once per equipment row.
        QString full;
        full.reserve((parentInfo ? parentInfo->FullDescription.size() : 0) + desc.size() + 1);
        if (parentInfo) full += parentInfo->FullDescription;
        full += desc;
        full += u'`';
        r->FullDescription = std::move(full);
        // Only an empty but non-null stored FULLDESCRIPTION is filled in from the computed one,
        // one edit and post per row; null values are left.
        if (!fd->IsNull() && fd->AsString().isEmpty()) {
            ds->Edit();
            fd->SetAsString(r->FullDescription);
            ds->Post();
        }
        TdxTreeListNode* node = parent ? parent->AddChild() : build.Add();
        node->Data = r;
        node->SetValues(0, desc);
        const int image = EquipImageIndex(node->Level(), tree);
        node->SetImageIndex(image);
        node->SetSelectedIndex(image);
        last = node;
        if (tree == EquipTreeCtl) {
            // The identifier is the part of the path after the parent's path, backticks removed:
            // parent "A`" and row "A`B`" give "B".
            QString ident = parentInfo ? r->FullPath.mid(parentInfo->FullPath.size()) : r->FullPath;
            ident.remove(u'`');
            node->SetValues(1, ident);
            node->SetValues(2, r->Code);
        }
    }
}
