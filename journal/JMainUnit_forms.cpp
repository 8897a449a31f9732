// The forms page of the main window: the stored edit form, list form and
// reports of the selected journal, and the commands that open, add, test,
// delete and rename them.
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "journal/DBStream.h"
#include "journal/DMUnit.h"
#include "journal/JMainUnit.h"
#include "journal/MagCommon.h"
#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringGrid.h"

// Shows and runs the forms page. FillFormsList reads each kind of stored form of the selected
// journal from DM into StringGrid2 and keeps a parallel list formsEntries_, one entry per row,
// which the commands read through FormsListEntry and selectFormsEntry. Editing, testing and
// previewing load the stored form into a TDBStream and hand it to callbacks, doing nothing or
// telling the user when a callback is unset. Testing a form opens the journal's records in DM and
// keeps a history query on the current record through GRdsDataChange. FormTypeNames is indexed by
// kind: 1 edit form, 2 list form, 3 report, with 0 unused.
const QString FormTypeNames[4] = {QString(), QStringLiteral("Форма редактирования "),
                                  QStringLiteral("Форма просмотра списком "), QStringLiteral("Отчет ")};

namespace {
// Every command button starts disabled; FillFormsList enables them.
QToolButton* formsButton(QWidget* parent, const QString& hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setEnabled(false);
    return b;
}
}  // namespace

// The list has one column and no fixed row, and it stays disabled until FillFormsList finds a
// form.
void TfrmJournalMain::buildFormsCommands() {
    StringGrid2->SetColCount(1);
    StringGrid2->SetRowCount(1);
    StringGrid2->SetFixedRows(0);
    StringGrid2->SetFixedCols(0);
    StringGrid2->SetColWidths(0, 319);
    StringGrid2->SetOptions(StringGrid2->Options() | goRowSelect);
    StringGrid2->setEnabled(false);
    StringGrid2->SetColor(palette().color(QPalette::Midlight));
    // The disabled list shows no current row.
    QPalette colours = StringGrid2->palette();
    colours.setColor(QPalette::Disabled, QPalette::Highlight, palette().color(QPalette::Midlight));
    StringGrid2->setPalette(colours);

    EditFormBtn = formsButton(gbFormsList, QStringLiteral("Изменить форму"), QStyle::SP_FileDialogDetailedView);
    AddFormBtn = formsButton(gbFormsList, QStringLiteral("Добавить форму"), QStyle::SP_FileDialogNewFolder);
    LookFormBtn = formsButton(gbFormsList, QStringLiteral("Тест"), QStyle::SP_MediaPlay);
    DelFormBtn = formsButton(gbFormsList, QStringLiteral("Удалить форму"), QStyle::SP_TrashIcon);
    btnRenameForm = formsButton(gbFormsList, QStringLiteral("Переименовать"), QStyle::SP_FileDialogContentsView);
    auto* row = new QHBoxLayout;
    for (QToolButton* b : {EditFormBtn, AddFormBtn, LookFormBtn, DelFormBtn, btnRenameForm}) row->addWidget(b);
    row->addStretch();
    if (auto* lay = qobject_cast<QVBoxLayout*>(gbFormsList->layout())) lay->addLayout(row);

    QObject::connect(EditFormBtn, &QToolButton::clicked, this, Guarded([this] { EditFormBtnClick(); }));
    QObject::connect(AddFormBtn, &QToolButton::clicked, this, Guarded([this] { AddFormBtnClick(); }));
    QObject::connect(LookFormBtn, &QToolButton::clicked, this, Guarded([this] { LookFormBtnClick(); }));
    QObject::connect(DelFormBtn, &QToolButton::clicked, this, Guarded([this] { DelFormBtnClick(); }));
    QObject::connect(btnRenameForm, &QToolButton::clicked, this, Guarded([this] { btnRenameFormClick(); }));
}

void TfrmJournalMain::UpdateFormsPage(TdxTreeListNode* node) {
    FillFormsList(node);
    auto* info = node ? node->DataAs<TInfo>() : nullptr;
    QString table = info ? info->ExtTable.trimmed() : QString();
    // A column table dropped behind the tool's back: the core fields only.
    if (!table.isEmpty() && !DM->TableExist(table)) table.clear();
    // The core table is always listed, without the FULLPATH and RECID columns that FillGrid leaves
    // out.
    FillGrid(StringGrid3, table, QStringLiteral("CoreTable"));
}

// Rows and formsEntries_ are filled together from row 0 in the same order, so row i's form is
// formsEntries_[i] and the empty last row has no entry. For example, two edit forms and one report
// give rows 0 to 2, a RowCount of 4 and 3 entries. Add stays enabled even when no journal is
// given.
void TfrmJournalMain::FillFormsList(TdxTreeListNode* node) {
    const int selected = StringGrid2->Row();
    for (int r = 0; r < StringGrid2->RowCount(); ++r) {
        StringGrid2->SetCells(0, r, QString());
        StringGrid2->SetObjects(0, r, nullptr);
    }
    StringGrid2->SetRowCount(1);
    formsEntries_.clear();
    StringGrid2->SetColor(palette().color(QPalette::Midlight));
    StringGrid2->setEnabled(false);
    AddFormBtn->setEnabled(true);
    for (QToolButton* b : {EditFormBtn, btnRenameForm, LookFormBtn, DelFormBtn}) b->setEnabled(false);

    auto* info = node ? node->DataAs<TInfo>() : nullptr;
    if (info) {
        const QString caption = node->Values(0).toString();
        for (int kind = 1; kind <= 3; ++kind) {
            for (QString name : DM->ListUserForms(info->FullPath, kind)) {
                QString title = FormTypeNames[kind];
                // Only a report shows its name; a blank edit or list form name is stored in the
                // entry as a single space.
                if (kind == 3) title += u'"' + name + u'"';
                else if (name.trimmed().isEmpty()) name = QStringLiteral(" ");
                const int row = StringGrid2->RowCount() - 1;
                StringGrid2->SetCells(0, row, caption + QStringLiteral(" - ") + title);
                StringGrid2->SetObjects(0, row, node);
                formsEntries_.append({kind, name, node});
                StringGrid2->SetRowCount(row + 2);
                StringGrid2->setEnabled(true);
                StringGrid2->SetColor(palette().color(QPalette::Base));
                for (QToolButton* b : {EditFormBtn, LookFormBtn, DelFormBtn, btnRenameForm}) b->setEnabled(true);
            }
        }
    }
    // The saved row is restored when the list still has it; otherwise the grid keeps its current
    // row.
    if (selected < StringGrid2->RowCount()) StringGrid2->SetRow(selected);
}

const TfrmJournalMain::TFormsListEntry* TfrmJournalMain::FormsListEntry(int row) const {
    // Out-of-range rows, including the empty last one, give null.
    return row >= 0 && row < formsEntries_.size() ? &formsEntries_.at(row) : nullptr;
}

namespace {
// A form under test may hold an edit the user has not saved; testing again
// reads the records anew, so the user says first what becomes of it.
bool settleTestedEdit() {
    TPgQuery* records = DM->GRQuery;
    if (records->State() != dsEdit && records->State() != dsInsert) return true;
    const int answer =
        MessageBoxes::Show(QStringLiteral("Запись в проверяемой форме изменена и не сохранена. Сохранить изменения?"),
                           kCaptionConfirm, MsgIcon::Question, MsgButtons::YesNoCancel);
    // Cancel, or any answer other than Yes or No, stops the test with the edit left open.
    if (answer != mrYes && answer != mrNo) return false;
    // A failed save has been shown and ends the command (EAbort).
    if (answer == mrYes) DM->UsrModify();
    else records->Cancel();
    return true;
}

// A copy: a command refills the list while it still needs the entry.
std::optional<TfrmJournalMain::TFormsListEntry> entryCopy(const TfrmJournalMain::TFormsListEntry* e) {
    if (!e) return std::nullopt;
    return *e;
}
}  // namespace

// Besides choosing the entry, sets CurFormType and calls the report name callback. The pointer is
// into formsEntries_, so callers copy it at once.
const TfrmJournalMain::TFormsListEntry* TfrmJournalMain::selectFormsEntry() {
    if (!SelectedMag()) return nullptr;
    const TFormsListEntry* e = FormsListEntry(StringGrid2->Row());
    // A journal deleted or rebuilt since the list was filled is no journal.
    if (!e || !MagTree->Contains(e->Node) || !e->Node->DataAs<TInfo>()) return nullptr;
    CurFormType = e->Kind;
    if (SetReportName) SetReportName(e->Name);
    return e;
}

void TfrmJournalMain::EditFormBtnClick() {
    const auto e = entryCopy(selectFormsEntry());
    if (!e) return;
    // A report needs DesignStoredReport and tells the user when it is missing; an edit or list
    // form without DesignStoredForm does nothing.
    if (e->Kind == 3 && !DesignStoredReport) {
        MessageBoxes::Information(kReportsNotAvailable);
        return;
    }
    if (e->Kind != 3 && !DesignStoredForm) return;
    TDBStream stream;
    stream.LoadFromDB(NodeFullPath(e->Node), e->Name, e->Kind);
    // A report reads the journal through data sets of its own.
    if (e->Kind == 3) {
        DesignStoredReport(stream, e->Name, e->Node);
        return;
    }
    DesignStoredForm(stream, e->Node, e->Kind);
}

void TfrmJournalMain::AddFormBtnClick() {
    TdxTreeListNode* node = SelectedMag();
    // With no selected journal or no wizard callback, nothing happens.
    if (node && ShowCreationWizard) ShowCreationWizard(node);
}

void TfrmJournalMain::LookFormBtnClick() {
    const auto e = entryCopy(selectFormsEntry());
    if (!e) return;
    const QString path = NodeFullPath(e->Node);
    // A report reads the journal through data sets of its own, so a form
    // under test keeps its records and what is being typed into them.
    if (e->Kind == 3) {
        if (!PreviewStoredReport) {
            MessageBoxes::Information(kReportsNotAvailable);
            return;
        }
        TDBStream stream;
        stream.LoadFromDB(path, e->Name, 3);
        PreviewStoredReport(stream, e->Name, e->Node);
        return;
    }
    // Only forms, not reports, settle a pending edit and reopen the journal's records.
    if (!settleTestedEdit()) return;
    DM->OpenUserQuery(e->Node, QString(), false, QString());
    // Once: testing again must not stack handlers or replace another's.
    if (grdsAttached_ != DM->GRds) {
        DM->GRds->OnDataChange = [this](TDataSource* sender, TField* field) { GRdsDataChange(sender, field); };
        grdsAttached_ = DM->GRds;
    }
    // A null field forces the history to reload for the current record right away.
    GRdsDataChange(DM->GRds, nullptr);
    // The form is handed over to TestStoredForm; with no callback it is released at the end of
    // this method.
    std::unique_ptr<TComponent> form = LoadUserForm(path, e->Name, e->Kind);
    if (form && TestStoredForm) TestStoredForm(std::move(form), e->Node, e->Kind);
}

// Keeps DM->HistoryQ on the current record of DM->GRQuery. It is closed when the query is inactive
// or RecID is missing or null, and reopened when the record changes or field is null. Example:
// with FLastRecID 17, a change in a field of record 17 keeps the history, while a change on record
// 18 reopens it and stores 18.
void TfrmJournalMain::GRdsDataChange(TDataSource*, TField* field) {
    TPgQuery* g = DM->GRQuery;
    TField* recId = g->Active() ? g->FindField(QStringLiteral("RecID")) : nullptr;
    if (!recId || recId->IsNull()) {
        DM->HistoryQ->Close();
        return;
    }
    const int id = recId->AsInteger();
    // Typing in a field of the same record keeps the history shown.
    if (field && id == FLastRecID) return;
    DM->HistoryQ->Close();
    FLastRecID = id;
    DM->OpenHistory(DM->HistoryQ, g);
}

void TfrmJournalMain::DelFormBtnClick() {
    // Confirms before checking the selection; after deleting, the whole page, both the list and
    // the field grid, is refilled.
    if (!MessageBoxes::AskOkCancel(QStringLiteral("Удалить форму ? "), QStringLiteral("Удаление"))) return;
    const auto e = entryCopy(selectFormsEntry());
    if (!e) return;
    DM->DeleteUserForm(NodeFullPath(e->Node), e->Kind, e->Name);
    UpdateFormsPage(e->Node);
}

void TfrmJournalMain::btnRenameFormClick() {
    // The kind is checked on the raw row first, so a non-report row never reaches selectFormsEntry
    // and its side effects.
    const TFormsListEntry* row = SelectedMag() ? FormsListEntry(StringGrid2->Row()) : nullptr;
    if (!row || row->Kind != 3) return;
    const auto e = entryCopy(selectFormsEntry());
    if (!e || !AskReportName) return;
    QString name = e->Name;
    if (!AskReportName(name)) return;
    // Compared after trimming: typing "Sales " for a report named "Sales" changes nothing.
    name = name.trimmed();
    if (name == e->Name) return;
    // A false result is taken to mean the name is already in use.
    if (!DM->RenameReport(NodeFullPath(e->Node), e->Name, name)) {
        MessageBoxes::Error(QStringLiteral("Такое имя уже существует"));
        return;
    }
    // Only the list is refilled; the field grid does not depend on report names.
    FillFormsList(e->Node);
}
