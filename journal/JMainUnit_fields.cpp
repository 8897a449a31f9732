// The column table page of the main window (the table of a root journal, its
// columns, adding and dropping them) and the two field grids.
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "journal/AddField.h"
#include "journal/DMUnit.h"
#include "journal/JMainUnit.h"
#include "journal/MagCommon.h"
#include "platform/core/Exception.h"
#include "platform/grid/TreeList.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringGrid.h"

// Fills the main window's column-table page and the two field grids from the database layer DM.
// StringGrid1 lists the columns of a root journal's own table. StringGrid3 lists the core table's
// columns plus that table's, joined with each field's caption, reference, next number and rights.
// UpdateFieldsPage chooses between showing a bound table and offering to bind one; the bind,
// unbind, add and drop commands call DM and then refill the grids through FillGrid and
// appendColumn. Each grid keeps a fixed header row and an empty last row that appendColumn writes
// into, and a table name bound to a root is copied onto every node beneath it.
QString FieldTypeName(int code) {
    static const char* const names[] = {
        "Неизвестный",
        "Строковый",
        "Короткий целый  (2байта)",
        "Целый  (4 байта)",
        "Целый  беззнаковый (2 байта)",
        "Логический",
        "Действительный ",
        "Денежный",
        "Двоично-кодированный десятичный (BCD)",
        "Дата",
        "Время",
        "Дата/Время",
        "Фиксированное число байт (Bytes)",
        "Любое число байт",
        "Автоинкремент (32-битный целый)",
        "Двоичный объект (BLOB)",
        "Текст (Memo)",
        "Графическое поле",
        "Форматированный текст (FmtMemo)",
        "Поле Paradox OLE",
        "Поле dBase OLE",
        "Двоичное поле",
        "Неподдерживаемый тип(Cursor)",
        "Символьный",
        "Длинный строковый",
        "Длинное целое",
        "Неподдерживаемый тип (ADT)",
        "Неподдерживаемый тип (Array)",
        "Неподдерживаемый тип (REF)",
        "Неподдерживаемый тип (DataSet)",
        "Неподдерживаемый тип (OraBLOB)",
        "Неподдерживаемый тип (OraCLOB)",
        "Неподдерживаемый тип (Variant)",
        "Неподдерживаемый тип (Interface)",
        "Неподдерживаемый тип (Dispatch)",
        "Неподдерживаемый тип (Guid)",
    };
    // The table has 36 entries, so codes 0 to 35 map by position (3 gives "Целый  (4 байта)"); a
    // negative code or one from 36 up gets the same text as code 0.
    if (code < 0 || code >= int(std::size(names))) return QStringLiteral("Неизвестный");
    return QString::fromUtf8(names[code]);
}

namespace {
// Writes the name into this node's TInfo and, recursively, into every descendant's; a node without
// TInfo is skipped but its children are still visited.
void SetNodeExtTable(TdxTreeListNode* node, const QString& name) {
    if (auto* info = node->DataAs<TInfo>()) info->ExtTable = name;
    for (int i = 0; i < node->Count(); ++i) SetNodeExtTable(node->Items(i), name);
}

// An empty ExtTable is what UpdateFieldsPage and UpdateFormsPage read as no table.
void ClearNodeExtTable(TdxTreeListNode* node) { SetNodeExtTable(node, QString()); }

// A column into the empty last row of a field grid, and a new empty row.
void appendColumn(TStringGrid* grid, const QString& name, int dataType, int size) {
    // The last row is always the empty one, so with 2 rows (header plus empty) the column lands in
    // row 1 and the count grows to 3, keeping an empty row at the end.
    const int row = grid->RowCount() - 1;
    grid->SetCells(0, row, name);
    grid->SetCells(1, row, FieldTypeName(dataType));
    grid->SetCells(2, row, QString::number(size));
    grid->SetRowCount(row + 2);
}

// One grid row per column of the table, but the left-out names.
void appendColumns(TStringGrid* grid, const QString& table, const QStringList& leftOut) {
    // leftOut is matched against the upper-cased column name, so its entries must be upper case;
    // columns keep the order DM->TableColumns gives them.
    for (const TTableColumn& c : DM->TableColumns(table))
        if (!leftOut.contains(c.Name.toUpper())) appendColumn(grid, c.Name, c.DataType, c.Size);
}
}  // namespace

void TfrmJournalMain::buildFieldsPage(QWidget* page) {
    StringGrid1->SetColWidths(0, 163);
    StringGrid1->SetColWidths(1, 140);
    StringGrid1->SetColWidths(2, 81);
    StringGrid1->SetOptions(StringGrid1->Options() | goRowSelect);
    StringGrid1->SetFixedRows(1);
    // StringGrid3's seven columns are filled by FillGrid as name, type, size, caption, reference,
    // next number and rights.
    StringGrid3->SetColCount(7);
    const int widths3[] = {89, 89, 49, 126, 165, 78, 45};
    for (int i = 0; i < 7; ++i) StringGrid3->SetColWidths(i, widths3[i]);
    StringGrid3->SetOptions(StringGrid3->Options() | goRowSelect | goColSizing);
    StringGrid3->SetFixedRows(1);
    tblEdit->setReadOnly(true);

    auto* buttons = new QHBoxLayout;
    AddFldBtn = new QToolButton(page);
    AddFldBtn->setAutoRaise(true);
    AddFldBtn->setToolTip(QStringLiteral("Добавит поле"));
    AddFldBtn->setIcon(page->style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    delFldBtn = new QToolButton(page);
    delFldBtn->setAutoRaise(true);
    delFldBtn->setToolTip(QStringLiteral("Удалить поле"));
    delFldBtn->setIcon(page->style()->standardIcon(QStyle::SP_TrashIcon));
    buttons->addWidget(AddFldBtn);
    buttons->addWidget(delFldBtn);
    buttons->addStretch();
    // The buttons join the page only when its layout is a vertical box layout.
    if (auto* lay = qobject_cast<QVBoxLayout*>(page->layout())) lay->addLayout(buttons);
    // EnableFields touches AddFldBtn and delFldBtn, so it can only run after they exist; the page
    // starts disabled until UpdateFieldsPage finds a table.
    EnableFields(false);

    QObject::connect(bitbtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    QObject::connect(bitbtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(); }));
    QObject::connect(AddFldBtn, &QToolButton::clicked, this, Guarded([this] { AddFldBtnClick(); }));
    QObject::connect(delFldBtn, &QToolButton::clicked, this, Guarded([this] { DelFldBtnClick(); }));
}

void TfrmJournalMain::EnableFields(bool enable) {
    StringGrid1->setEnabled(enable);
    AddFldBtn->setEnabled(enable);
    delFldBtn->setEnabled(enable);
    // bitbtn3 follows the grid here; UpdateFieldsPage then narrows it to root journals.
    bitbtn3->setEnabled(enable);
    StringGrid1->SetColor(enable ? palette().color(QPalette::Base) : palette().color(QPalette::Midlight));
}

// Rebuilds a grid from the core table without FULLPATH and RECID, then the journal's table without
// RECID, where either name may be empty; only StringGrid3 also gets captions, references, next
// numbers and rights.
void TfrmJournalMain::FillGrid(TStringGrid* grid, const QString& tableName, const QString& coreTableName) {
    const bool available = grid == StringGrid3;
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < (available ? 6 : 3); ++c) grid->SetCells(c, r, QString());
    // The selected row is saved before shrinking and restored only if the refilled grid still has
    // more rows than its index.
    const int selected = grid->Row();
    // Two rows: the fixed header and the empty row appendColumn writes into.
    grid->SetRowCount(2);
    if (!coreTableName.isEmpty())
        appendColumns(grid, coreTableName, {QStringLiteral("FULLPATH"), QStringLiteral("RECID")});
    if (!tableName.isEmpty()) appendColumns(grid, tableName, {QStringLiteral("RECID")});
    if (available) {
        // Settings are kept under the root journal, rights under the journal itself.
        const QList<TFieldSettings> settings = DM->ListFieldSettings(GetRootPath(CurrentMag()));
        const QStringList rights = DM->FieldsWithRights(CurMagPath);
        for (int r = 1; r < grid->RowCount(); ++r) {
            const QString name = grid->Cells(0, r).trimmed();
            for (const TFieldSettings& s : settings) {
                // The first setting whose trimmed name matches case-insensitively wins; a field
                // without one keeps the cells emptied above, and a missing next number shows as an
                // empty cell.
                if (s.FieldName.trimmed().compare(name, Qt::CaseInsensitive) != 0) continue;
                grid->SetCells(3, r, s.Caption);
                grid->SetCells(4, r, s.Reference);
                grid->SetCells(5, r, s.NextNumber ? QString::number(*s.NextNumber) : QString());
                break;
            }
            grid->SetCells(6, r, QString());
            for (const QString& field : rights)
                if (!name.isEmpty() && field.trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                    grid->SetCells(6, r, QStringLiteral("(есть)"));
                    break;
                }
        }
    }
    // The type names ("Целый  (4 байта)") are longer than the column's
    // design width; widen it to the longest one shown, never narrowing.
    const QFontMetrics fm(grid->font());
    int typeWidth = grid->ColWidths(1);
    for (int r = 1; r < grid->RowCount(); ++r)
        typeWidth = qMax(typeWidth, fm.horizontalAdvance(grid->Cells(1, r)) + 8);
    grid->SetColWidths(1, typeWidth);
    if (grid->RowCount() > selected) grid->SetRow(selected);
}

// node may be null. Only a root (level 0) journal may bind or unbind a table; a sub-journal shows
// the table copied to it from its root, read-only.
void TfrmJournalMain::UpdateFieldsPage(TdxTreeListNode* node) {
    auto* info = node ? node->DataAs<TInfo>() : nullptr;
    const bool root = node && node->Level() == 0;
    const QString table = info ? info->ExtTable.trimmed() : QString();
    if (!table.isEmpty()) {
        try {
            // A name whose table no longer exists falls through to the unbound view but keeps
            // ExtTable; only a read error clears it.
            if (DM->TableExist(table)) {
                tblEdit->setText(table);
                tblEdit->setReadOnly(true);
                FillGrid(StringGrid1, table, QString());
                bitbtn1->setEnabled(false);
                EnableFields(true);
                bitbtn3->setEnabled(root);
                return;
            }
        } catch (const std::exception&) {
            // The table cannot be read: the journal is shown without one.
            info->ExtTable.clear();
        }
    }
    // Unbound view: an empty grid, with the bind button and an editable name on a root only.
    EnableFields(false);
    FillGrid(StringGrid1, QString(), QString());
    bitbtn1->setEnabled(root);
    tblEdit->setReadOnly(!root);
}

// Checks run in order: a selected journal and a non-blank name, a root with TInfo, identifier
// rules, forbidden names, then length. Each refusal returns before anything is written.
void TfrmJournalMain::BitBtn1Click() {
    TdxTreeListNode* node = SelectedMag();
    // A blank anywhere in the name makes it invalid, also a leading one.
    const QString name = tblEdit->text();
    if (!node || name.trimmed().isEmpty()) return;
    auto* info = node->DataAs<TInfo>();
    // Only a root journal owns a column table; its sub-journals use it.
    if (!info || node->Level() != 0) return;
    if (!IsValidNewIdent(name) || !IsSqlIdentifier(name)) {
        MessageBoxes::Warning(QStringLiteral("Имя таблицы должно содержать только буквы латинского алфавита"));
        return;
    }
    // System tables and reference books are never a journal's column table:
    // removing the binding would offer to drop them.
    if (IndexOfCommaItem(name.toUpper(), kSystemTables) >= 0 || DM->IsReferenceTable(name)) {
        MessageBoxes::Warning(QStringLiteral("Недопустимое имя таблицы"));
        return;
    }
    // A 9-character name that passes the earlier checks is refused here; 8 is the longest allowed.
    if (name.size() > 8) {
        MessageBoxes::Warning(QStringLiteral("Имя таблицы не может быть длиннее 8 символов"));
        return;
    }
    try {
        // Any std::exception in this block, not only a name clash, ends in the same message.
        DM->BindUT(info->FullPath, node->Values(0).toString(), name);
        // The root and all its sub-journals take the name, so selecting any of them shows the
        // table.
        SetNodeExtTable(node, name);
        FillGrid(StringGrid1, name, QString());
        EnableFields(true);
        CurMagTable = name;
        SetStatusText(QStringLiteral("Таблица  добавлена"));
    } catch (const std::exception&) {
        MessageBoxes::Error(QStringLiteral("Таблица с таким именем существует"));
        SetStatusText(QStringLiteral("Таблица не добавлена"));
    }
}

// Asks first, even before checking that a journal is selected; a cancel leaves everything as it
// is.
void TfrmJournalMain::BitBtn3Click() {
    if (!MessageBoxes::AskOkCancel(QStringLiteral(" Удалить привязку таблицы к журналу?"), kCaptionWarning)) return;
    TdxTreeListNode* node = SelectedMag();
    const QString name = tblEdit->text().trimmed();
    if (!node || name.isEmpty()) return;
    auto* info = node->DataAs<TInfo>();
    if (!info) return;
    try {
        // Only this journal's field settings go with a dropped table; the
        // binding and the table go in one transaction.
        DM->UnbindUT(info->FullPath, node->Values(0).toString(), name, {GetRootPath(node)});
        // On success the root and every sub-journal lose the name, and the page returns to its
        // unbound, disabled state.
        ClearNodeExtTable(node);
        CurMagTable.clear();
        tblEdit->clear();
        EnableFields(false);
        SetStatusText(QStringLiteral("Таблица  удалена"));
        for (int r = 1; r < StringGrid1->RowCount(); ++r) {
            StringGrid1->SetCells(0, r, QString());
            StringGrid1->SetCells(1, r, QString());
        }
        StringGrid1->SetRowCount(2);
    } catch (const std::exception&) {
        MessageBoxes::Error(QStringLiteral("Таблица  не найдена"));
        SetStatusText(QStringLiteral("Невозможно удалить таблицу"));
    }
}

// The dialog gets the table to add to; the name is read again after it closes, and an empty one
// stops the command.
void TfrmJournalMain::AddFldBtnClick() {
    TAddField dlg(this);
    dlg.TableName = tblEdit->text().trimmed();
    if (dlg.exec() != QDialog::Accepted) return;
    const QString table = tblEdit->text().trimmed();
    if (table.isEmpty()) return;
    // AddColumn is not wrapped in a try here; the column it returns, not the dialog's, goes into
    // the grid's empty last row.
    const TTableColumn added = DM->AddColumn(table, dlg.Column());
    appendColumn(StringGrid1, added.Name, added.DataType, added.Size);
    // StringGrid3 on the forms page lists the same table's columns, so it is refilled.
    if (TdxTreeListNode* node = CurrentMag()) UpdateFormsPage(node);
}

// Confirmation comes first; the selected row's name is read afterwards, and the empty last row or
// RecID ends the command.
void TfrmJournalMain::DelFldBtnClick() {
    if (!MessageBoxes::AskOkCancel(QStringLiteral("Поле будет удалено"), QStringLiteral("Удаление"))) return;
    const QString name = StringGrid1->Cells(0, StringGrid1->Row()).trimmed();
    if (name.isEmpty()) return;
    if (name.compare(QStringLiteral("RecID"), Qt::CaseInsensitive) == 0) {
        MessageBoxes::Error(QStringLiteral("Поле RecID  удалять нельзя"));
        return;
    }
    const QString table = tblEdit->text().trimmed();
    // node is the selected journal; the root path comes from CurMagNode when it is set, otherwise
    // from node.
    TdxTreeListNode* node = SelectedMag();
    try {
        // The journal's setting of the field and its root's.
        DM->DropColumn(table, name, NodeFullPath(node), GetRootPath(CurMagNode ? CurMagNode : node));
        // The grid is refilled from the table's columns rather than having one row removed.
        FillGrid(StringGrid1, table, QString());
        SetStatusText(QStringLiteral("Поле удалено "));
    } catch (const std::exception& e) {
        MessageBoxes::Show(QStringLiteral("Невозможно удалить поле ") + name + u'\n' + ExceptionText(e),
                           QApplication::applicationName(), MsgIcon::None, MsgButtons::Ok);
    }
    // Runs on failure too, so the forms page follows whatever DropColumn left.
    if (TdxTreeListNode* current = CurrentMag()) UpdateFormsPage(current);
}
