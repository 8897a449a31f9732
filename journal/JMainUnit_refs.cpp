// The main window's references, equipment, users and SQL pages.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "crypto/SHA.h"
#include "journal/DMUnit.h"
#include "journal/EQNodeForm.h"
#include "journal/JMainUnit.h"
#include "journal/JMainUnit_grids.h"
#include "journal/MagCommon.h"
#include "journal/PasswordDlg.h"
#include "journal/RefCommon.h"
#include "journal/RefProps.h"
#include "platform/classes/Strings.h"
#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SqlMemo.h"

namespace {
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

void TfrmJournalMain::buildPagesControls() {
    connectReferencesCommands();
    buildEquipmentControls();
    connectEquipTreeEvents();
    QObject::connect(SpeedButton3, &QToolButton::clicked, this, Guarded([this] { btnExecClick(); }));
    QObject::connect(SpeedButton17, &QToolButton::clicked, this, Guarded([this] { SpeedButton17Click(); }));
    QObject::connect(SpeedButton18, &QToolButton::clicked, this, Guarded([this] { SpeedButton18Click(); }));
    // The users list comes into view. Left closed by connecting because a
    // text in it could not be read, it is read again: put right meanwhile
    // (on the SQL page), it shows; still unreadable, it says so and its page
    // stays in front.
    QObject::connect(panels, &QStackedWidget::currentChanged, this, Guarded([this] {
        if (panels->currentWidget() != pnlUsers || !DM || DM->UsersTable->Active() || !DM->Server->Connected() ||
            !RefListCreated)
            return;
        try {
            DM->UsersTable->Open();
        } catch (const ENotInCodePage& e) {
            MessageBoxes::Error(e.message());
            keepPanelOnReturn_ = !isActiveWindow();
        }
    }));
    SHA1 = new TSHA(pagesComponents_.get());
    storePagesLayouts();
    SaveDialog1Execute = [this] {
        return QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("*.txt"));
    };
    // The data module is made after the main window.
    QTimer::singleShot(0, this, Guarded([this] { BindPagesData(); }));
}

void TfrmJournalMain::connectReferencesCommands() {
    OnPageGridClick(DBGrid3, this, [this] { DBGrid3CellClick(); });
    QObject::connect(AddRefButton, &QToolButton::clicked, this, Guarded([this] { AddRefButtonClick(); }));
    QObject::connect(DelRefButton, &QToolButton::clicked, this, Guarded([this] { DelRefButtonClick(); }));
    QObject::connect(RenameRefButton, &QToolButton::clicked, this, Guarded([this] { RenameRefButtonClick(); }));
}

void TfrmJournalMain::buildEquipmentControls() {
    EquipTree->SetEditing(true);
    EquipTree->SetDragAutomatic(true);
    // The equipment list comes into view. Left closed by connecting because a
    // text in it could not be read, it is read again: still unreadable, it
    // says so and stays in front when the message closes; put right
    // meanwhile (on the SQL page), it fills the trees.
    QWidget* equipmentTab = PageControl3->widget(PageControl3->count() - 1);  // the last tab
    auto equipmentShown = [this, equipmentTab] {
        if (panels->currentWidget() != pnlReferences || PageControl3->currentWidget() != equipmentTab) return;
        try {
            ReadEquipListAgain();
        } catch (const ENotInCodePage& e) {
            MessageBoxes::Error(e.message());
            keepPanelOnReturn_ = !isActiveWindow();
        }
    };
    QObject::connect(panels, &QStackedWidget::currentChanged, this, Guarded(equipmentShown));
    QObject::connect(PageControl3, &QTabWidget::currentChanged, this, Guarded(equipmentShown));
    QObject::connect(SpeedButton4, &QToolButton::clicked, this, Guarded([this] { SpeedButton4Click(); }));
    QObject::connect(SpeedButton7, &QToolButton::clicked, this, Guarded([this] { SpeedButton7Click(); }));
    QObject::connect(SpeedButton13, &QToolButton::clicked, this, Guarded([this] { SpeedButton13Click(); }));
    QObject::connect(SpeedButton15, &QToolButton::clicked, this, Guarded([this] { SpeedButton15Click(); }));
    QObject::connect(SpeedButton8, &QToolButton::clicked, this, Guarded([this] { SpeedButton8Click(); }));
    QObject::connect(btnPrintEqList, &QToolButton::clicked, this, Guarded([this] { btnPrintEqListClick(); }));
    QObject::connect(EqAddItem, &QAction::triggered, this, Guarded([this] { SpeedButton4Click(); }));
    QObject::connect(EqDeleteItem, &QAction::triggered, this, Guarded([this] { SpeedButton7Click(); }));
    QObject::connect(EqCopyItem, &QAction::triggered, this, Guarded([this] { SpeedButton8Click(); }));
    QObject::connect(EqPasteItem, &QAction::triggered, this, Guarded([this] { SpeedButton15Click(); }));
}

void TfrmJournalMain::connectEquipTreeEvents() {
    EquipTree->OnEditing = [this](TdxTreeList*, TdxTreeListNode* n, bool&) { EquipTreeEditing(n); };
    EquipTree->OnChangeColumn = [this](TdxTreeList*, TdxTreeListNode* n, TdxTreeListColumn*) {
        EquipTreeChangeColumn(n);
    };
    EquipTree->OnEditChange = [this](TdxTreeList*) { EquipTreeEditChange(); };
    EquipTree->OnChangeNode = [this](TdxTreeList*, TdxTreeListNode* o, TdxTreeListNode* n) {
        EquipTreeChangeNode(o, n);
    };
    EquipTree->OnKeyDown = [this](TdxTreeList*, int& k, Qt::KeyboardModifiers s) { EquipTreeKeyDown(k, s); };
    EquipTree->OnKeyUp = [this](TdxTreeList*, int& k, Qt::KeyboardModifiers s) { EquipTreeKeyUp(k, s); };
    EquipTree->OnDragOver = [this](TdxTreeList*, QObject* src, int, int, bool& accept) {
        EquipTreeDragOver(src, accept);
    };
    EquipTree->OnDragDrop = [this](TdxTreeList*, QObject* src, int x, int y) { EquipTreeDragDrop(src, x, y); };
    EquipTree->OnMouseUp = [this](TdxTreeList*, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        EquipTreeMouseUp(x, y);
    };
}

void TfrmJournalMain::storePagesLayouts() {
    // The users grid and the equipment tree keep their layouts (column order,
    // widths, sorting) under keys of their own, saved with the window.
    auto* usersLayout = new TFormStorage(this, QStringLiteral("Software\\Tavrune\\Pelvastor"), QStringLiteral("UsersList"));
    usersLayout->StorePlacement = false;
    usersLayout->AddProperty(
        QStringLiteral("Layout"), [this] { return PageGridLayout(dxDBGrid2); },
        [this](const QVariant& v) { SetPageGridLayout(dxDBGrid2, v.toString()); });
    auto* treeLayout = new TFormStorage(this, QStringLiteral("\\Software\\Tavrune\\Kelmiro\\CurrentVersion\\Fenwarde"),
                                        QStringLiteral("EqTreeEdit"));
    treeLayout->StorePlacement = false;
    treeLayout->AddProperty(
        QStringLiteral("Layout"), [this] { return EquipTree->LayoutText(); },
        [this](const QVariant& v) { EquipTree->SetLayoutText(v.toString()); });
}

void TfrmJournalMain::BindPagesData() {
    if (!DM) return;
    if (PageGridSource(DBGrid3) != DM->RefsDS) SetPageGridSource(DBGrid3, DM->RefsDS);
    if (DBNavigator2->DataSource() != DM->DSQ1) DBNavigator2->SetDataSource(DM->DSQ1);
    if (PageGridSource(dxDBGrid1) != DM->DSQ1) SetPageGridSource(dxDBGrid1, DM->DSQ1);
    if (PageGridSource(dxDBGrid2) != DM->UsersDS) SetPageGridSource(dxDBGrid2, DM->UsersDS);
    if (DBNavigator3->DataSource() != DM->UsersDS) DBNavigator3->SetDataSource(DM->UsersDS);
    // Until a book is opened the books' grid shows the SQL page's result;
    // once only, since later commands may leave the source empty on purpose.
    if (!property("pagesBound").toBool()) {
        setProperty("pagesBound", true);
        if (!DataSource1->DataSet()) DataSource1->SetDataSet(DM->Query1);
    }
}

// --- references ----------------------------------------------------------------------

void TfrmJournalMain::OpenRefBook() {
    BindPagesData();
    try {
        DM->OpenRefQuery();
        const QString table = DM->Refs->FieldByName(QStringLiteral("ReferenceTable"))->AsString().trimmed();
        Label2->setText(QStringLiteral("Открыт справочник   ") +
                        DM->Refs->FieldByName(QStringLiteral("Name"))->AsString().toUpper());
        if (auto* ds = dynamic_cast<TDataSet*>(DM->FindComponent(QStringLiteral("RefDS") + table))) {
            // Left closed by connecting when it could not be read; its rows
            // may have been put right since.
            if (!ds->Active()) ds->Open();
            DataSource1->SetDataSet(ds);
            PageGridColumnsFromFields(DBGrid2);
        }
        Label2->show();
    } catch (const ENotInCodePage& e) {
        // The book cannot be shown until its text is corrected: the user must
        // learn which and why, and stays on the books when the message closes.
        MessageBoxes::Error(e.message());
        keepPanelOnReturn_ = !isActiveWindow();
    } catch (const std::exception&) {
        // Opening a book is a look only: a failure shows nothing.
    }
}

void TfrmJournalMain::DBGrid3CellClick() { OpenRefBook(); }

void TfrmJournalMain::AddRefButtonClick() {
    auto dialog = std::make_unique<TRefProps>(this);
    // The dialog has checked the table name before it closed.
    if (dialog->exec() != QDialog::Accepted) return;
    const TRefBook book = dialog->Book();
    const QString table = book.Table;
    DM->AddReference(table, book.Description);
    // The new book becomes the current row, then opens as a click would.
    DM->Refs->Locate(QStringLiteral("ReferenceTable"), table);
    OpenRefBook();
    // The new book is what the user is shown: the input coming back from the
    // closed dialog does not turn the window to the journal structure.
    SpeedButton6Click();
    keepPanelOnReturn_ = !isActiveWindow();
}

void TfrmJournalMain::DelRefButtonClick() {
    BindPagesData();
    if (!DM->Refs->Active() || DM->Refs->IsEmpty()) return;
    const QString table = DM->Refs->FieldByName(QStringLiteral("ReferenceTable"))->AsString().trimmed();
    if (!MessageBoxes::AskOkCancel(QStringLiteral("Удалить справочник ") + table + QStringLiteral(" ?"),
                                   QStringLiteral("Удаление")))
        return;
    DataSource1->SetDataSet(nullptr);
    PageGridColumnsFromFields(DBGrid2);
    try {
        DM->DeleteReference(table);
    } catch (const EAbort&) {
        // Nothing was removed (the error has been shown): the book stays open.
        OpenRefBook();
        return;
    }
    if (TdxTreeListNode* node = SelectedMag()) UpdateFormsPage(node);
    Label2->hide();
}

void TfrmJournalMain::RenameRefButtonClick() {
    BindPagesData();
    auto dialog = std::make_unique<TRefProps>(this);
    if (!DM->Refs->Active() || DM->Refs->IsEmpty()) return;
    const QString table = DM->Refs->FieldByName(QStringLiteral("ReferenceTable"))->AsString().trimmed();
    dialog->SetBook({table, DM->Refs->FieldByName(QStringLiteral("Name"))->AsString()});
    if (dialog->exec() != QDialog::Accepted) return;
    try {
        // The name and the bindings change together or not at all; a
        // failure has been shown with the server's text.
        DM->RenameReference(table, dialog->Book().Description);
    } catch (const EAbort&) {
        return;
    }
    DM->Refs->Locate(QStringLiteral("ReferenceTable"), table);
    if (TdxTreeListNode* node = SelectedMag()) UpdateFormsPage(node);
}

// --- equipment ----------------------------------------------------------------------

void TfrmJournalMain::SpeedButton4Click() {
    EQNodeForm->ExecuteAppend();
    // A change typed in the tree before is not stored afterwards.
    NodeEditMode = TNodeEditMode::None;
}

void TfrmJournalMain::SpeedButton7Click() { DeleteEquipNode(); }

void TfrmJournalMain::SpeedButton8Click() {
    if (!EquipTreeCtl || EquipTreeCtl->SelectionCount() == 0) return;
    RememberEquipCopiedNode(EquipTreeCtl->Selections(0));
    SpeedButton15->setEnabled(true);
    EqPasteItem->setEnabled(true);
}

void TfrmJournalMain::SpeedButton15Click() { AddEquipNodeTo(); }

void TfrmJournalMain::SpeedButton13Click() {
    WaitCursor wait;
    DM->UpdateFullDescription(EquipTree, QStringLiteral("Equipment"));
}

void TfrmJournalMain::btnPrintEqListClick() {
    QString name = SaveDialog1Execute ? SaveDialog1Execute() : QString();
    if (name.isEmpty()) return;
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".txt");
    EquipTree->SaveToTextFile(name);
}

static void rememberEquipTexts(TdxTreeListNode* node) {
    if (!node) return;
    EquipOldIdent = node->Strings(1);
    EquipOldIdentSeg = EquipOldIdent + u'`';
    EquipOldNameSeg = node->Strings(0) + u'`';
}

void TfrmJournalMain::EquipTreeEditing(TdxTreeListNode* node) { rememberEquipTexts(node); }
void TfrmJournalMain::EquipTreeChangeColumn(TdxTreeListNode* node) { rememberEquipTexts(node); }
void TfrmJournalMain::EquipTreeEditChange() { NodeEditMode = TNodeEditMode::Rename; }

void TfrmJournalMain::EquipTreeChangeNode(TdxTreeListNode* oldNode, TdxTreeListNode* node) {
    if (NodeEditMode == TNodeEditMode::Rename) ChangeEquipIdent(oldNode);
    rememberEquipTexts(node);
}

void TfrmJournalMain::EquipTreeKeyDown(int& key, Qt::KeyboardModifiers shift) {
    EquipTreeArrowKey(EquipTree, key, shift);
}
void TfrmJournalMain::EquipTreeKeyUp(int& key, Qt::KeyboardModifiers shift) {
    EquipTreeEnterKey(EquipTree, key, shift);
}

void TfrmJournalMain::EquipTreeDragOver(QObject* source, bool& accept) { accept = source == EquipTree; }

void TfrmJournalMain::EquipTreeDragDrop(QObject* source, int x, int y) { MoveEquipNode(EquipTree, source, x, y); }

void TfrmJournalMain::EquipTreeMouseUp(int x, int y) {
    if (!EquipTree->GetNodeAt(x, y) && EquipTree->SelectionCount() > 0)
        EquipTree->Selections(0)->SetSelected(false);
}

// --- users ----------------------------------------------------------------------

// The users page's commands act on the selected PERSONS row: without the
// list loaded (no connection, no tables) there is none, and they say so.
// The users list is read with the rest of a complete database; after a
// disconnect the tree may stay while the list is gone, so say what to do.
static bool usersLoaded(TfrmJournalMain* w) {
    if (!w->RequireDatabase()) return false;
    if (DM->UsersTable->Active()) return true;
    MessageBoxes::Warning(QStringLiteral("Список пользователей не загружен.\r\nУстановите соединение с базой "
                                         "данных командой \"Соединение\" → \"Установить/завершить соединение\" (Ctrl+L)."));
    return false;
}

// Without a row there is nobody to act on (and editing an empty dataset
// would append a row of the command's own): the user is told to pick one.
static bool userChosen() {
    if (!DM->UsersTable->IsEmpty()) return true;
    MessageBoxes::Warning(QStringLiteral("Выберите пользователя"));
    return false;
}

void TfrmJournalMain::SpeedButton17Click() {
    if (!usersLoaded(this) || !userChosen()) return;
    TPgQuery* users = DM->UsersTable;
    QString password;
    if (!PasswordDlg->Execute(users->FieldByName(QStringLiteral("FIO"))->AsString(), password)) return;
    SHA1->Init();
    SHA1->UpdateString(password);
    password.fill(u'\0');
    password.clear();
    SHA1->Final();
    users->Edit();
    users->FieldByName(QStringLiteral("PWDHASH"))->SetAsString(SHA1->DigestHex());
    users->Post();
    SHA1->Reset();
}

void TfrmJournalMain::SpeedButton18Click() {
    if (!usersLoaded(this) || !userChosen()) return;
    TPgQuery* users = DM->UsersTable;
    const int uid = users->Fields()[0]->AsString().toInt();
    if (ShowKeyGenerator) ShowKeyGenerator(uid);
}

// --- SQL editor ----------------------------------------------------------------------

void TfrmJournalMain::btnExecClick() {
    BindPagesData();
    TPgQuery* q = DM->Query1;
    q->Close();
    q->SetSQL(MemoSQL->toPlainText());
    // The user's own statement, run as typed: that is this page's job.
    if (MemoSQL->toPlainText().contains(QStringLiteral("select")))
        q->Open();
    else
        q->ExecSQL();
    PageGridColumnsFromFields(dxDBGrid1);
    if (DataSource1->DataSet() == q) PageGridColumnsFromFields(DBGrid2);
}
