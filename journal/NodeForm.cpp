/*
 * Dialogs that add or rename a journal node and show a node's properties. TNodeDialog builds the
 * shared name and identifier editors, the auto-identifier checkbox, stored settings and the
 * OK/Cancel row, and Execute records the edit mode only for the modal run. TNodeForm's OK handler
 * reads that mode: AppendMag validates, adds the node to MagTreeCtl and stores it through DM,
 * removing the node again if storing fails; RenameMag updates the database and the full
 * descriptions of the node and its descendants in one transaction, rebuilding the whole tree on
 * any error. NodeForm and Props point to the live instance and are cleared by its destructor.
 */
#include "journal/NodeForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "journal/DBPictureEdit.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/core/Exception.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgConnection.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

// Set by each constructor, cleared by the destructor only while it still points at that instance.
TNodeForm* NodeForm = nullptr;
TProps* Props = nullptr;

namespace {
const QString kRegistryKey = QStringLiteral("Software\\Tavrune\\Pelvastor");

const QString kNoSeparatorInName = QStringLiteral("Название журнала не может содержать символ \"`\"");

void warn(const QString& text) { MessageBoxes::Show(text, kCaptionWarning, MsgIcon::Warning, MsgButtons::Ok); }
}  // namespace

// CurMagNode is dropped before the nodes are cleared, so it never keeps a freed node; nothing
// happens without a tree.
void RebuildMagTree() {
    if (!MagTreeCtl) return;
    CurMagNode = nullptr;
    MagTreeCtl->ClearNodes();
    FillMagTree(MagTreeCtl);
    MagTreeCtl->FullExpand();
}

TNodeForm::~TNodeForm() {
    if (NodeForm == this) NodeForm = nullptr;
}

// --- TNodeDialog ----------------------------------------------------------------------------

TNodeDialog::TNodeDialog(QWidget* parent, const QString& className, const QString& caption,
                         const QString& nameCaption)
    : QDialog(parent) {
    setWindowTitle(caption);
    Panel1 = new QWidget(this);
    Label1 = new QLabel(nameCaption, Panel1);
    Label2 = new QLabel(QStringLiteral("Идентификатор"), Panel1);
    Edit1 = new QLineEdit(Panel1);
    CheckBox1 = new QCheckBox(QStringLiteral("Автоподстановка идентификатора"), Panel1);
    CheckBox1->setChecked(true);
    // Settings are stored per class name, so each dialog keeps its own.
    FormStorage1 = new TFormStorage(this, kRegistryKey, className);
}

// Label in column 0 when there is one, editor in column 1; the tab order follows the rows and then
// OK and Cancel. Only Cancel is connected here; each subclass connects OK.
void TNodeDialog::LayOut(const std::vector<TRow>& rows) {
    auto* grid = new QGridLayout(Panel1);
    QWidget* previous = nullptr;
    for (int row = 0; row < int(rows.size()); ++row) {
        auto [label, editor, align] = rows[size_t(row)];
        if (label) grid->addWidget(label, row, 0);
        grid->addWidget(editor, row, 1, align);
        if (previous) setTabOrder(previous, editor);
        previous = editor;
    }
    auto* top = new QVBoxLayout(this);
    top->addWidget(Panel1);
    std::tie(BitBtn1, BitBtn2) = AddOkCancelRow(this, top, QStringLiteral("Отмена"));
    if (previous) setTabOrder(previous, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    QObject::connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

// mode_ holds the mode only during exec, so the OK handler can tell appending from renaming.
int TNodeDialog::Execute(TNodeEditMode mode) {
    mode_ = mode;
    const int result = exec();
    mode_ = TNodeEditMode::None;
    return result;
}

void TNodeDialog::FillIdent(QLineEdit* ident) {
    // A node being renamed keeps its identifier (read-only), also while its
    // name is typed.
    if (CheckBox1->isChecked() && !ident->isReadOnly()) ident->setText(MakeIdent(Edit1->text()));
}

// The first selected node becomes the parent, or none for a top-level node. Example: parent path
// "A`" and identifier "B" give "A`B`"; the description is built the same way.
TNodeDialog::TNewNode TNodeDialog::NewChild(TdxTreeList* tree, const QString& ident, const QString& name) {
    TdxTreeListNode* parent = tree && tree->SelectionCount() > 0 ? tree->Selections(0) : nullptr;
    return {parent, NodeFullPath(parent) + ident + u'`', NodeFullDescription(parent) + name + u'`'};
}

// --- TNodeForm -------------------------------------------------------------------------------

TNodeForm::TNodeForm(QWidget* parent)
    : TNodeDialog(parent, QStringLiteral("TNodeForm"), QStringLiteral("Добавить/изменить журнал"),
                  QStringLiteral("Название журнала")) {
    NodeForm = this;
    setObjectName(QStringLiteral("NodeForm"));
    Edit1->setMaxLength(20);  // MAGS.DESCRIPTION
    Edit2 = new QLineEdit(Panel1);
    Label4 = new QLabel(QStringLiteral("Картинка для\nпереносного\nзначка"), Panel1);
    edtSign = new TDBPictureEdit(Panel1);
    edtSign->setFixedSize(40, 40);
    // The checkbox row has no label; the badge editor stays left-aligned at its fixed size.
    LayOut({{Label1, Edit1}, {Label2, Edit2}, {nullptr, CheckBox1}, {Label4, edtSign, Qt::AlignLeft}});
    FormStorage1->AddProperty(QStringLiteral("CheckBox1.Checked"), [this] { return CheckBox1->isChecked(); },
                              [this](const QVariant& v) { CheckBox1->setChecked(v.toBool()); });

    // The button closes the dialog after its handler, also after a refusal.
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] {
        try {
            BitBtn1Click();
        } catch (...) {
            accept();
            // The exception is rethrown after closing, so Guarded still receives it.
            throw;
        }
        accept();
    }));
    // Each edit of the name proposes an identifier again, while the checkbox is on.
    QObject::connect(Edit1, &QLineEdit::textChanged, this, Guarded([this] { Edit1Change(); }));
}

void TNodeForm::Edit1Change() { FillIdent(Edit2); }

bool TNodeForm::ExecuteAppend() {
    // Undoes the read-only identifier that a rename leaves behind; a new journal never gets a
    // badge here.
    Edit2->setReadOnly(false);
    edtSign->hide();
    Label4->hide();
    return Execute(TNodeEditMode::Append) == QDialog::Accepted;
}

TNodeForm::TRenameAnswer TNodeForm::ExecuteRename(const TRenamed& journal) {
    // The name first: setting it proposes an identifier, which the
    // journal's own then replaces.
    Edit1->setText(journal.Name);
    Edit1->setModified(false);
    Edit2->setText(journal.Ident);
    // Read-only, so typing a new name cannot change the identifier through FillIdent.
    Edit2->setReadOnly(true);
    Edit2->setStyleSheet(QStringLiteral("background: palette(midlight)"));
    const bool badge = journal.Badge.has_value();
    // The badge editor appears only for a journal that has a badge.
    edtSign->setVisible(badge);
    Label4->setVisible(badge);
    edtSign->SetPicture(journal.Badge.value_or(QByteArray()));
    TRenameAnswer answer;
    answer.Accepted = Execute(TNodeEditMode::Rename) == QDialog::Accepted;
    // A badge is returned only when the dialog was accepted and the picture was changed.
    if (answer.Accepted && badge && edtSign->Modified()) answer.Badge = edtSign->Picture();
    // Cleared so that the next run does not show this journal's picture.
    edtSign->SetPicture(QByteArray());
    Edit2->setStyleSheet(QString());
    return answer;
}

void TNodeForm::BitBtn1Click() {
    if (mode_ == TNodeEditMode::Append) AppendMag();
    // A rename whose name was not edited since ExecuteRename set it does nothing.
    if (mode_ == TNodeEditMode::Rename && Edit1->isModified()) RenameMag();
}

// A parentless node goes to the top level of MagTreeCtl; its caption is the name in Edit1.
TdxTreeListNode* TNodeForm::AddNode(TdxTreeListNode* parentNode, const QString& fullPath,
                                    const QString& extTable, const QString& fullDescription) {
    auto info = std::make_shared<TInfo>();
    info->FullPath = fullPath;
    info->ExtTable = extTable;
    info->FullDescription = fullDescription;
    TdxTreeListNode* node = parentNode ? parentNode->AddChild() : MagTreeCtl->Add();
    node->Data = info;
    node->SetValues(0, Edit1->text());
    return node;
}

void TNodeForm::AppendMag() {
    const QString name = Edit1->text();
    const QString ident = Edit2->text();
    // Each refusal warns and returns without storing anything; the dialog still closes.
    if (name.isEmpty()) return warn(QStringLiteral("Не указано название журнала"));
    if (name.contains(u'`')) return warn(kNoSeparatorInName);
    if (ident.isEmpty()) return warn(QStringLiteral("Не указан идентификатор журнала"));
    if (!IsValidNewIdent(ident))
        return warn(QStringLiteral("Идентификатор должен содержать только буквы латинского алфавита"));
    const auto [parent, path, fullDesc] = NewChild(MagTreeCtl, ident, name);
    auto* parentInfo = parent ? parent->DataAs<TInfo>() : nullptr;
    // A child journal inherits its parent's extension table; a top-level one has none.
    const QString extTable = parentInfo ? parentInfo->ExtTable : QString();
    // The whole tree is searched, so a path equal to any existing journal's is refused.
    if (MagTreeCtl && FindNodeByPath(MagTreeCtl->FirstNode(), path))
        return warn(QStringLiteral("Идентификатор не уникален"));
    try {
        // A path or description too wide for its column is reported as a warning before any node
        // is made.
        TDM::CheckWidth(path, QStringLiteral("FULLPATH"), 100);
        TDM::CheckWidth(fullDesc, QStringLiteral("FULLDESCRIPTION"), 150);
    } catch (const std::exception& e) {
        return warn(ExceptionText(e));
    }
    TdxTreeListNode* node = nullptr;
    try {
        // The node is added to the tree before inserting so that its level can be stored with it.
        node = AddNode(parent, path, extTable, fullDesc);
        DM->InsertMags(name, path, fullDesc, node->Level());
        SetMagTreeImages(MagTreeCtl);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // Nothing was stored, so the tree must not show the journal either.
        if (node) node->Delete();
        MessageBoxes::Error(QStringLiteral("Невозможно добавить журнал") + ConnectionFailureText(e));
    }
}

void TNodeForm::RenameMag() {
    // The first selected node is renamed; with no selection, or one without journal data, nothing
    // happens.
    TdxTreeListNode* node = MagTreeCtl && MagTreeCtl->SelectionCount() > 0 ? MagTreeCtl->Selections(0) : nullptr;
    if (!node) return;
    auto* info = node->DataAs<TInfo>();
    if (!info) return;
    const QString newName = Edit1->text();
    // The separator in a name would split the full description of every
    // journal below.
    if (newName.contains(u'`')) return warn(kNoSeparatorInName);
    // The level is the index of this node's segment in every full description below it. Example:
    // level 1 and "A`B`C`" split to A, B, C and an empty tail, so B is replaced.
    const int level = node->Level();
    try {
        TPgTransaction tr(DM->Server);
        DM->UpdateMags(info->FullPath, newName, CurMagTable);
        // Only the segment of the renamed level changes, in the node and in
        // every descendant.
        auto rename = [&](TdxTreeListNode* n) {
            auto* i = n->DataAs<TInfo>();
            if (!i) return;
            QStringList segments = i->FullDescription.split(u'`');
            // Descriptions with too few segments are left unchanged.
            if (level < segments.size() - 1) segments[level] = newName;
            i->FullDescription = segments.join(u'`');
            n->SetValues(2, i->FullDescription);
        };
        rename(node);
        // Descendants follow the node in GetNext order, so the loop stops at the first node that
        // is not one.
        for (TdxTreeListNode* n = node->GetNext(); n && n->HasAsParent(node); n = n->GetNext()) rename(n);
        node->SetValues(0, newName);
        // The tree's updated full descriptions are written back inside the same transaction.
        DM->UpdateFullDescription(MagTreeCtl, QStringLiteral("Mags"));
        tr.Commit();
    } catch (...) {
        RebuildMagTree();
        throw;
    }
}

// The globals never point at a freed window (tests make and free several).
TProps::~TProps() {
    if (Props == this) Props = nullptr;
}

// Shows a node's name, path and a third value read-only, with only an OK button.
TProps::TProps(QWidget* parent) : QDialog(parent) {
    Props = this;
    setObjectName(QStringLiteral("Props"));
    setWindowTitle(QStringLiteral("Свойства"));
    Label1 = new QLabel(QStringLiteral("Название"), this);
    Label2 = new QLabel(QStringLiteral("Путь"), this);
    Label3 = new QLabel(QStringLiteral("Таблица\nрасширения"), this);
    Edit1 = new QLineEdit(this);
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    for (QLineEdit* e : {Edit1, Edit2, Edit3}) {
        e->setReadOnly(true);
        e->setStyleSheet(QStringLiteral("background: palette(midlight)"));
        // A whole journal name (20 characters) is seen without scrolling.
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QString(22, u'Ж')));
    }
    auto* grid = new QGridLayout;
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit3, 2, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    BitBtn1 = AddOkRow(this, top);
    QObject::connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// The caller supplies the third row's caption and value, so one dialog serves different kinds of
// nodes.
void TProps::Execute(const TShown& node) {
    Edit1->setText(node.Name);
    Edit2->setText(node.Path);
    Edit3->setText(node.Third);
    Label3->setText(node.ThirdCaption);
    exec();
}
