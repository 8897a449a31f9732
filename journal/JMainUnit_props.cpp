// The field-properties and access-rights commands of the main window: the
// available-fields grid's caption, reference and numbering of a field, and
// the rights of a field or of a whole journal.
#include <QAction>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "journal/ConformDlg.h"
#include "journal/DMUnit.h"
#include "journal/JMainUnit.h"
#include "journal/MagCommon.h"
#include "journal/Permissions.h"
#include "platform/grid/TreeList.h"
#include "platform/ui/Guard.h"
#include "platform/ui/StringGrid.h"

namespace {
// Builds a flat tool button with a tooltip and an icon from the parent's style. The parent widget
// owns it, so the caller only has to place it.
QToolButton* gridButton(QWidget* parent, const QString& hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

using FieldRights = QHash<QString, QList<QPair<QString, QString>>>;

// Sets each journal node's rights from its own settings rows merged with its parent's rights, then
// descends depth first. A parent is always updated before its children, so each child merges with
// rights that are already current. A node without a TInfo record stops the descent, and the nodes
// below it keep their old rights.
void mergeSubtree(TdxTreeListNode* node, const FieldRights& rows) {
    auto* info = node->DataAs<TInfo>();
    if (!info) return;
    TdxTreeListNode* parent = node->Parent();
    auto* parentInfo = parent ? parent->DataAs<TInfo>() : nullptr;
    // A path with no rows gives an empty list. The root is merged with hasParent false and no
    // parent text.
    info->Rights = MergeRights(rows.value(info->FullPath), parentInfo ? parentInfo->Rights : QString(),
                               parent != nullptr);
    // Column 4 of the journal tree shows the merged rights text.
    node->SetValues(4, info->Rights);
    for (int i = 0; i < node->Count(); ++i) mergeSubtree(node->Items(i), rows);
}
}  // namespace

// The two buttons go in a row just below StringGrid3 only when the page's layout is a QVBoxLayout;
// otherwise they exist but are not placed. Each popup item triggers the same handler as its
// button.
void TfrmJournalMain::buildPropsCommands() {
    QWidget* page = StringGrid3->parentWidget();
    btnFieldProps = gridButton(page, QStringLiteral("Свойства поля"), QStyle::SP_FileDialogDetailedView);
    btnPermissionsField = gridButton(page, QStringLiteral("Права доступа"), QStyle::SP_MessageBoxWarning);
    if (auto* lay = qobject_cast<QVBoxLayout*>(page->layout())) {
        auto* row = new QHBoxLayout;
        row->addWidget(btnFieldProps);
        row->addWidget(btnPermissionsField);
        row->addStretch();
        lay->insertLayout(lay->indexOf(StringGrid3) + 1, row);
    }
    itmFieldProps = PopupMenu3->addAction(QStringLiteral("Свойства"));
    itmFieldPermissions = PopupMenu3->addAction(QStringLiteral("Безопасность"));
    QObject::connect(btnFieldProps, &QToolButton::clicked, this, Guarded([this] { btnFieldPropsClick(); }));
    QObject::connect(btnPermissionsField, &QToolButton::clicked, this, Guarded([this] { btnPermissionsFieldClick(); }));
    QObject::connect(itmFieldProps, &QAction::triggered, this, Guarded([this] { btnFieldPropsClick(); }));
    QObject::connect(itmFieldPermissions, &QAction::triggered, this, Guarded([this] { btnPermissionsFieldClick(); }));
    StringGrid3->setContextMenuPolicy(Qt::CustomContextMenu);
    // The requested point is relative to the grid's viewport, so it is mapped from there to screen
    // coordinates for the popup.
    QObject::connect(StringGrid3, &QWidget::customContextMenuRequested, this,
                     Guarded([this](const QPoint& p) { PopupMenu3->popup(StringGrid3->viewport()->mapToGlobal(p)); }));
}

// Edits the caption, reference and numbering of the field in StringGrid3's current row, and writes
// the dialog's choices back into columns 3 to 5. A row with an empty field name, or no current
// journal, does nothing.
void TfrmJournalMain::btnFieldPropsClick() {
    const int row = StringGrid3->Row();
    const QString field = StringGrid3->Cells(0, row);
    if (field.isEmpty()) return;
    // Settings of a journal deleted meanwhile would have no root to go to.
    TdxTreeListNode* node = CurrentMag();
    if (!node) return;
    TConformDlg dlg(this);
    dlg.SetField({GetRootPath(node), field, StringGrid3->Cells(1, row)},
                 {StringGrid3->Cells(3, row), StringGrid3->Cells(4, row), StringGrid3->Cells(5, row).trimmed().toInt()});
    if (dlg.exec() != QDialog::Accepted) return;
    const TFieldSettings chosen = dlg.Settings();
    StringGrid3->SetCells(3, row, chosen.Caption);
    StringGrid3->SetCells(4, row, chosen.Reference);
    // The grid shows what is stored: no number once the row is gone.
    const int number = chosen.NextNumber.value_or(0);
    StringGrid3->SetCells(5, row, number > 0 ? QString::number(number) : QString());
}

// Edits one field's rights for the current journal. An empty optional means the dialog was
// cancelled and nothing changes. Column 6 only marks whether non-blank rights exist.
void TfrmJournalMain::btnPermissionsFieldClick() {
    TdxTreeListNode* node = CurrentMag();
    auto* info = node ? node->DataAs<TInfo>() : nullptr;
    if (!info || !frmPermissions) return;
    const int row = StringGrid3->Row();
    const QString field = StringGrid3->Cells(0, row);
    if (field.isEmpty()) return;
    const std::optional<QString> rights =
        frmPermissions->Execute(info->FullPath, info->FullDescription, field, StringGrid3->Cells(3, row));
    if (!rights) return;
    StringGrid3->SetCells(6, row, rights->trimmed().isEmpty() ? QString() : QStringLiteral("(есть)"));
    // The whole subtree is refreshed because sub-journals inherit the field's rights.
    RefreshMagRights(node);
}

// "ALL" stands for every field of the journal, and the rights are refreshed only when the dialog
// returns a value.
void TfrmJournalMain::btnPermissionsMagClick() {
    TdxTreeListNode* node = CurrentMag();
    auto* info = node ? node->DataAs<TInfo>() : nullptr;
    if (!info || !frmPermissions) return;
    if (frmPermissions->Execute(info->FullPath, info->FullDescription, QStringLiteral("ALL"),
                                QStringLiteral("ВСЕ ПОЛЯ")))
        RefreshMagRights(node);
}

// Groups the subtree's settings rows by journal path into (field, rights) pairs, then merges them
// down the tree from node. A node without a path does nothing.
void TfrmJournalMain::RefreshMagRights(TdxTreeListNode* node) {
    const QString path = NodeFullPath(node);
    if (path.isEmpty()) return;
    // The journal's own rows and those of its sub-journals, which inherit.
    FieldRights rights;
    for (const TFieldRights& r : DM->SubtreeRights(path)) rights[r.FullPath] << qMakePair(r.FieldName, r.Rights);
    mergeSubtree(node, rights);
}
