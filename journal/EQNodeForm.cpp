/*
 * Implements two dialogs: one collects a name, an identifier and extra text for a new equipment
 * tree node, and the other is a picker that shows a copy of the equipment tree. ExecuteAppend
 * rereads the equipment list, clears the entries and runs the dialog in append mode. The OK button
 * then reaches AppendEquip, which checks the entries, stores the row through DM, adds the tree
 * node and copies the tree into the picker. Each class points its global at itself when
 * constructed and clears it on destruction only if it still points there.
 */
#include "journal/EQNodeForm.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "journal/RefCommon.h"
#include "platform/core/Exception.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgConnection.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

// Each constructor points this at the newest dialog. AppendEquip reads EQRefForm to refresh the
// picker's tree, and does nothing there while it is null.
TEQNodeForm* EQNodeForm = nullptr;
TEQRefForm* EQRefForm = nullptr;

// The globals never point at a freed window (tests make and free several).
TEQNodeForm::~TEQNodeForm() {
    // Only the registered instance clears it, so destroying an older instance leaves a newer one's
    // registration intact.
    if (EQNodeForm == this) EQNodeForm = nullptr;
}

TEQNodeForm::TEQNodeForm(QWidget* parent)
    : TNodeDialog(parent, QStringLiteral("TEQNodeForm"), QStringLiteral("Добавить/изменить "),
                  QStringLiteral("Наименование")) {
    EQNodeForm = this;
    setObjectName(QStringLiteral("EQNodeForm"));
    Label3 = new QLabel(QStringLiteral("Доп.Инфо"), Panel1);
    Edit3 = new QLineEdit(Panel1);
    Edit2 = new QLineEdit(Panel1);
    // The name and the extra text are typed no longer than their columns.
    Edit1->setMaxLength(TDM::kEquipTextSize);
    Edit2->setMaxLength(TDM::kEquipTextSize);
    // The rows run name, identifier (Edit3 beside Label2), extra text (Edit2 beside Label3), then
    // the unlabelled check box. The field numbers do not follow the row order.
    LayOut({{Label1, Edit1}, {Label2, Edit3}, {Label3, Edit2}, {nullptr, CheckBox1}});
    // No dialog result of its own: a refused input keeps the dialog open.
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    // Every change of the name is passed to FillIdent together with the identifier entry.
    QObject::connect(Edit1, &QLineEdit::textChanged, this, Guarded([this] { Edit1Change(); }));
}

void TEQNodeForm::Edit1Change() { FillIdent(Edit3); }

namespace {
const QString kCannotAdd = QStringLiteral("Невозможно добавить объект");

// Why nothing was added when the list itself could not be read.
void cannotAddUnread(const ENotInCodePage& e) { MessageBoxes::Error(kCannotAdd + QStringLiteral(".\n") + e.message()); }
}  // namespace

// Returns false without showing the dialog when the list cannot be read. Otherwise it returns true
// only if the dialog ends accepted, which AppendEquip does after a successful add.
bool TEQNodeForm::ExecuteAppend() {
    // A new object's identifier must differ from the others', so nothing is
    // added while the list cannot be read; put right meanwhile, it is read
    // now and shown.
    try {
        ReadEquipListAgain();
    } catch (const ENotInCodePage& e) {
        cannotAddUnread(e);
        return false;
    }
    // Entries left over from an earlier run are cleared, so each append starts blank.
    setWindowTitle(QStringLiteral("Добавить"));
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
    return Execute(TNodeEditMode::Append) == QDialog::Accepted;
}

void TEQNodeForm::BitBtn1Click() {
    // Only append mode is handled here; in any other mode the button does nothing in this handler.
    if (mode_ == TNodeEditMode::Append) AppendEquip();
}

// Builds the node for a row that is already stored. A null parent makes a top-level node. Its info
// carries the paths and Edit2's text, its three columns show the name, identifier and extra text
// entries, and its picture follows its depth.
TdxTreeListNode* TEQNodeForm::AddNode(TdxTreeListNode* parentNode, const QString& fullPath,
                                      const QString& fullDescription, const QString&) {
    auto info = std::make_shared<TEQInfo>();
    info->FullPath = fullPath;
    info->FullDescription = fullDescription;
    info->Code = Edit2->text();
    TdxTreeListNode* node = parentNode ? parentNode->AddChild() : EquipTreeCtl->Add();
    node->Data = info;
    node->SetValues(0, Edit1->text());
    node->SetValues(1, Edit3->text());
    node->SetValues(2, Edit2->text());
    const int image = EquipImageIndex(node->Level(), EquipTreeCtl);
    // The same index is used for the normal and the selected picture, so selecting the node does
    // not change its icon.
    node->SetImageIndex(image);
    node->SetSelectedIndex(image);
    return node;
}

void TEQNodeForm::AppendEquip() {
    try {
        const QString name = Edit1->text();
        // An empty name only warns, and the dialog stays open for correction.
        if (name.isEmpty()) {
            MessageBoxes::Show(QStringLiteral("Не указано название объекта"), kCaptionWarning, MsgIcon::Warning,
                               MsgButtons::Ok);
            return;
        }
        const QString ident = Edit3->text();
        // NewChild works out the parent node, the full path and the full description of the new
        // node from the tree, the identifier and the name.
        const auto [parent, path, fullDesc] = NewChild(EquipTreeCtl, ident, name);
        // A failed identifier check returns with the dialog still open.
        if (!CheckEquipIdent(ident, path, true)) return;
        // An empty extra text is stored as one space: a blank Edit2 gives code " ", while
        // AddNode's third column still shows the empty entry.
        const QString code = Edit2->text().isEmpty() ? QStringLiteral(" ") : Edit2->text();
        if (!EquipSubtreeFits(nullptr, path, fullDesc, name, code)) return;
        // The row is stored before the node is made, so a throw from DM leaves the tree without
        // the node.
        DM->AddEquipment(name, path, fullDesc, code);
        AddNode(parent, path, fullDesc);
        // The picker's tree is replaced by a full copy, so it now includes the new node.
        if (EQRefForm && EquipTreeCtl) EQRefForm->TreeView1->Assign(*EquipTreeCtl);
        accept();
    } catch (const EAbort&) {
        throw;
    } catch (const ENotInCodePage& e) {
        cannotAddUnread(e);
        reject();
    } catch (const std::exception& e) {
        MessageBoxes::Error(kCannotAdd + ConnectionFailureText(e));
        reject();
    }
}

TEQRefForm::~TEQRefForm() {
    if (EQRefForm == this) EQRefForm = nullptr;
}

TEQRefForm::TEQRefForm(QWidget* parent) : QDialog(parent) {
    EQRefForm = this;
    setObjectName(QStringLiteral("EQRefForm"));
    setWindowTitle(QStringLiteral("Справочник"));
    // Shown as a tool window over its parent.
    setWindowFlag(Qt::Tool);
    setMinimumWidth(205);
    TreeView1 = new TdxTreeList(this);
    TreeView1Column1 = TreeView1->CreateColumn();
    TreeView1Column1->SetCaption(QStringLiteral("Наименование"));
    TreeView1->SetMultiSelect(true);
    auto* top = new QVBoxLayout(this);
    top->addWidget(TreeView1);
    std::tie(BitBtn1, BitBtn2) = AddOkCancelRow(this, top, QStringLiteral("Отмена"));
    QObject::connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // A double click closes a popup only while ClosePopupAccept is set; when the picker is shown
    // as a plain dialog, it does nothing.
    TreeView1->OnDblClick = [this](TdxTreeList*) { TreeView1DblClick(); };
}

void TEQRefForm::TreeView1DblClick() {
    if (ClosePopupAccept) ClosePopupAccept();
}
