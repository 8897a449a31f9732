/*
 * Hosts the form designer: a maximized main window whose design surface, RTDesigner1, edits one
 * user form at a time, with file and edit menus, toolbars and two exclusive palettes that choose
 * what the surface inserts next. OpenDesignerWindow creates a window that deletes itself on close,
 * pins the journal and form kind with SetJournal, and hands over the form through SetDesignedForm,
 * which detaches and deletes any previous form and attaches the new one to the surface and the
 * inspector. The surface's callbacks route selections, inserts, deletes and undo steps into the
 * inspected-object fields and the optional InspectorLink hooks, and mark the form modified. Saving
 * writes the surface's base control to the journal's database stream under the form kind. Closing
 * asks whether to save, shows the journal main window again and refreshes its forms list.
 */
#include "forms/DesignUnit.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include "forms/ColumnType.h"
#include "forms/CrtUnit.h"
#include "forms/GrColUnit.h"
#include "forms/MagCtrls.h"
#include "forms/MagCtrls_grid.h"
#include "forms/UsUnit.h"
#include "journal/DBStream.h"
#include "journal/JMainUnit.h"
#include "journal/MagCommon.h"
#include "platform/classes/Filer.h"
#include "platform/designer/DesignClipboard.h"
#include "platform/designer/RTDesigner.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdCtrls.h"

// Points at the most recently constructed designer. The destructor clears it only if it still
// points at that window, and FormDesignerBusy reads it to refuse a second open designer.
TDesignForm* DesignForm = nullptr;
// Optional inspector hooks. Every call in this file tests the hook first, so an unset hook just
// skips that inspector step.
TInspectorLink InspectorLink;

namespace {
// The storage location for the window's saved settings, handed to TFormStorage together with the
// section name TDesignForm.
const QString kRegistryKey = QStringLiteral("Software\\Tavrune\\Pelvastor");

// The palette's "nothing to insert" button: an arrow.
QIcon arrowIcon() {
    // Drawn at run time as a filled black polygon on a transparent 16×16 pixmap, so the palette
    // needs no image resource.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::black);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygon({{4, 1}, {4, 14}, {7, 11}, {9, 15}, {11, 14}, {9, 10}, {13, 10}}));
    return QIcon(pm);
}

// Shared by the open and save dialogs. In save mode any new name is allowed and .frm is appended
// when none is typed; in open mode only existing files are accepted. Returns an empty string on
// cancel, which both callers treat as doing nothing.
QString chooseFile(QWidget* parent, const QString& start, bool save) {
    QFileDialog dlg(parent, QString(), start, QStringLiteral("Forms (*.frm)"));
    dlg.setDefaultSuffix(QStringLiteral("frm"));
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Preselecting start reopens the dialog on the last used file, which the callers pass in as
    // FFileName.
    if (!start.isEmpty()) dlg.selectFile(start);
    // An accepted dialog with no selected file still yields an empty string.
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().constFirst()
                                                                             : QString();
}
}  // namespace

TDesignForm::TDesignForm(QWidget* parent) : QMainWindow(parent) {
    // DesignForm points at this window before the inspector's Create hook runs below.
    DesignForm = this;
    // The kind the opener set; SetJournal gives the journal and the kind at once.
    FFormType = CurFormType;
    setWindowTitle(QStringLiteral("Дизайнер форм"));
    auto* work = new QWidget(this);
    work->setAutoFillBackground(true);
    QPalette pal = work->palette();
    pal.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));  // the application work space
    work->setPalette(pal);
    setCentralWidget(work);

    // The surface snaps to an 8-pixel grid, keeps up to 255 undo steps, and handles the listed
    // Ctrl shortcuts, Del and Ins itself. Its events are forwarded to the RTDesigner1* member
    // handlers below.
    RTDesigner1 = std::make_unique<TRTDesigner>();
    RTDesigner1->SetName(QStringLiteral("RTDesigner1"));
    RTDesigner1->EditMode = true;
    RTDesigner1->GrabHandleKind = ghkPlain;
    RTDesigner1->GridX = 8;
    RTDesigner1->GridY = 8;
    RTDesigner1->Options = rtdPropertiesMenuItem | rtdSnapToGrid;
    RTDesigner1->SetUndoLimit(255);
    RTDesigner1->KeySupportOptions = rtkCtrlA | rtkCtrlC | rtkCtrlN | rtkCtrlV | rtkCtrlX | rtkCtrlZ | rtkDel | rtkIns;
    RTDesigner1->DesignCursor = 0;
    RTDesigner1->OnInsertQuery = [this](TRTDesigner* s, const TClassInfo*& c) { RTDesigner1InsertQuery(s, c); };
    RTDesigner1->AfterInsert = [this](TRTDesigner* s, TControl* c) { RTDesigner1AfterInsert(s, c); };
    RTDesigner1->BeforeSelectControl = [this](TRTDesigner* s, TControl* c, bool& a) {
        RTDesigner1BeforeSelectControl(s, c, a);
    };
    RTDesigner1->OnDeleteQuery = [this](TRTDesigner* s, bool& a) { RTDesigner1DeleteQuery(s, a); };
    RTDesigner1->OnBaseControlClick = [this](TRTDesigner* s) { RTDesigner1BaseControlClick(s); };
    RTDesigner1->OnKeyDown = [this](TRTDesigner* s, int& k, unsigned sh) { RTDesigner1KeyDown(s, k, sh); };
    RTDesigner1->OnUndoChange = [this](TRTDesigner* s) { RTDesigner1UndoChange(s); };
    // The surface's Properties menu item opens the inspector, just as F11 and the Редактор свойств
    // action do.
    RTDesigner1->OnPropertiesClick = [this](TRTDesigner*) { Action1Execute(); };

    buildMenus();
    buildToolBars();
    FollowClipboard(this, TRTDesigner::CanPaste, {itmPaste}, {btnPaste});

    // The dialogs are held as member hooks that the file commands call; when a hook is unset, the
    // command that needs it does nothing.
    OpenFormDialog = [this](const QString& start) { return chooseFile(this, start, false); };
    SaveFormDialog = [this](const QString& start) { return chooseFile(this, start, true); };

    // The inspector, the columns editor and its column type dialog live as
    // long as the designer.
    if (InspectorLink.Create) InspectorLink.Create();
    CreateColumnsEditor();

    // Persists which inspector mode is checked. This must come after buildMenus, because the
    // getter and setter lambdas dereference Action2 and Action3.
    FormStorage1 = new TFormStorage(this, kRegistryKey, QStringLiteral("TDesignForm"));
    FormStorage1->AddProperty(QStringLiteral("Action2.Checked"), [this] { return Action2->isChecked(); },
                              [this](const QVariant& v) { Action2->setChecked(v.toBool()); });
    FormStorage1->AddProperty(QStringLiteral("Action3.Checked"), [this] { return Action3->isChecked(); },
                              [this](const QVariant& v) { Action3->setChecked(v.toBool()); });
    setWindowState(Qt::WindowMaximized);
    // Runs last, once menus, toolbars and the surface exist. With no form yet it disables both
    // save commands and the save button.
    updateCommands();
}

TDesignForm::~TDesignForm() {
    // The surface is detached and the inspected object cleared before the form is deleted, so
    // neither is left pointing at the freed form.
    RTDesigner1->SetBaseControl(nullptr);
    SetInspected(nullptr);
    delete FForm.get();
    FForm = nullptr;
    // A designer released after another was opened leaves that one's inspector alone.
    if (DesignForm == this) {
        if (InspectorLink.Destroy) InspectorLink.Destroy();
        DesignForm = nullptr;
    }
}

void TDesignForm::SetJournal(TdxTreeListNode* node, int kind) {
    // Stores the node and its full path at open time. selectedJournalPath prefers this path, so
    // saving targets the journal the designer was opened for even if the tree selection changes
    // meanwhile.
    FJournal = node;
    FJournalPath = node ? NodeFullPath(node) : QString();
    FFormType = kind;
}

void TDesignForm::CreateColumnsEditor() {
    // Children of the designer, released with it.
    new TGrColumns(this);
    new TColTypeForm(this);
}

void TDesignForm::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
    itmOpen = file->addAction(QStringLiteral("Открыть"), this, Guarded([this] { OpenTBClick(); }));
    itmOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    itmLoadFromFile = file->addAction(QStringLiteral("Загрузить из файла..."), this, Guarded([this] { itmLoadFromFileClick(); }));
    itmSave = file->addAction(QStringLiteral("Сохранить"), this, Guarded([this] { SaveTBClick(); }));
    itmSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    itmSaveToFile = file->addAction(QStringLiteral("Сохранить в файле..."), this, Guarded([this] { itmSaveToFileClick(); }));
    file->addSeparator();
    itmExit = file->addAction(QStringLiteral("Выход"), this, Guarded([this] { close(); }));
    itmExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("Редактирование"));
    itmUndo = edit->addAction(QStringLiteral("Откат"), this, Guarded([this] { UndoBtnClick(); }));
    itmUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    itmCut = edit->addAction(QStringLiteral("Вырезать"), this, Guarded([this] { btnCutClick(); }));
    itmCut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    itmCopy = edit->addAction(QStringLiteral("Копировать"), this, Guarded([this] { btnCopyClick(); }));
    itmCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    itmPaste = edit->addAction(QStringLiteral("Вставить"), this, Guarded([this] { btnPasteClick(); }));
    itmPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // Delete is on Ctrl+Del here; plain Del is handled by the surface itself through rtkDel.
    N13 = edit->addAction(QStringLiteral("Удалить"), this, Guarded([this] { N13Click(); }));
    N13->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));

    QMenu* view = menuBar()->addMenu(QStringLiteral("&Вид"));
    Action1 = new QAction(QStringLiteral("Редактор свойств"), this);
    Action1->setShortcut(QKeySequence(Qt::Key_F11));
    connect(Action1, &QAction::triggered, this, Guarded([this] { Action1Execute(); }));
    // N16 names the same action as Action1, so both fields reach one F11 command.
    N16 = Action1;
    view->addAction(Action1);
    view->addSeparator();
    Action2 = view->addAction(QStringLiteral("Простой Редактор свойств"), this, Guarded([this] { Action2Execute(); }));
    Action3 = view->addAction(QStringLiteral("Расширенный Редактор свойств"), this, Guarded([this] { Action3Execute(); }));
    // Action2 (simple) and Action3 (extended) are exclusive checkable modes, and Action2 starts
    // checked.
    auto* modes = new QActionGroup(this);
    for (QAction* a : {Action2, Action3}) {
        a->setCheckable(true);
        modes->addAction(a);
    }
    Action2->setChecked(true);
    menuBar()->addMenu(QStringLiteral("?"));
}

void TDesignForm::buildToolBars() {
    // Makes a text-only tool button. Given a group, the button becomes checkable and joins that
    // exclusive group, which is how the palette buttons act as radio choices that GetControlClass
    // reads.
    auto button = [](QToolBar* bar, const QString& hint, QButtonGroup* group) {
        auto* b = new QToolButton(bar);
        b->setToolTip(hint);
        b->setText(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        if (group) {
            b->setCheckable(true);
            group->addButton(b);
        }
        bar->addWidget(b);
        return b;
    };
    frToolBar4 = addToolBar(QStringLiteral("Файл"));
    frToolBar4->setObjectName(QStringLiteral("frToolBar4"));
    frTBButton1 = button(frToolBar4, QStringLiteral("Загрузить из файла..."), nullptr);
    connect(frTBButton1, &QToolButton::clicked, this, Guarded([this] { itmLoadFromFileClick(); }));
    frTBButton2 = button(frToolBar4, QStringLiteral("Сохранить"), nullptr);
    connect(frTBButton2, &QToolButton::clicked, this, Guarded([this] { SaveTBClick(); }));

    frToolBar3 = addToolBar(QStringLiteral("Правка"));
    frToolBar3->setObjectName(QStringLiteral("frToolBar3"));
    btnCut = button(frToolBar3, QStringLiteral("Вырезать"), nullptr);
    connect(btnCut, &QToolButton::clicked, this, Guarded([this] { btnCutClick(); }));
    btnCopy = button(frToolBar3, QStringLiteral("Копировать"), nullptr);
    connect(btnCopy, &QToolButton::clicked, this, Guarded([this] { btnCopyClick(); }));
    btnPaste = button(frToolBar3, QStringLiteral("Вставить"), nullptr);
    connect(btnPaste, &QToolButton::clicked, this, Guarded([this] { btnPasteClick(); }));
    UndoBtn = button(frToolBar3, QStringLiteral("Откат"), nullptr);
    connect(UndoBtn, &QToolButton::clicked, this, Guarded([this] { UndoBtnClick(); }));

    frToolBar1 = addToolBar(QStringLiteral("Стандартные"));
    frToolBar1->setObjectName(QStringLiteral("frToolBar1"));
    Group1 = new QButtonGroup(this);
    Group1->setExclusive(true);
    // BNone here and BNone1 below are the arrow buttons meaning nothing to insert; GetControlClass
    // checks them again after every query.
    BNone = button(frToolBar1, QString(), Group1);
    BNone->setIcon(arrowIcon());
    BNone->setToolButtonStyle(Qt::ToolButtonIconOnly);
    BLabel = button(frToolBar1, QStringLiteral("Текст"), Group1);
    BGroupBox = button(frToolBar1, QStringLiteral("Группировка"), Group1);
    BPanel = button(frToolBar1, QStringLiteral("Панель"), Group1);
    BBevel = button(frToolBar1, QStringLiteral("Линии"), Group1);
    BImage = button(frToolBar1, QStringLiteral("Картинка"), Group1);
    BNone->setChecked(true);

    // The data-aware palette docks on the left edge, unlike the other toolbars, which go to the
    // top.
    frToolBar2 = new QToolBar(QStringLiteral("Доступ к БД"), this);
    frToolBar2->setObjectName(QStringLiteral("frToolBar2"));
    addToolBar(Qt::LeftToolBarArea, frToolBar2);
    Group2 = new QButtonGroup(this);
    Group2->setExclusive(true);
    BNone1 = button(frToolBar2, QString(), Group2);
    BNone1->setIcon(arrowIcon());
    BNone1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    BDBText = button(frToolBar2, QStringLiteral("Поле-метка"), Group2);
    BDBEdit = button(frToolBar2, QStringLiteral("Поле"), Group2);
    BDBComboBox = button(frToolBar2, QStringLiteral("Поле со списком"), Group2);
    BDBCalcEdit = button(frToolBar2, QStringLiteral("Поле с калькулятором"), Group2);
    BDBDateEdit = button(frToolBar2, QStringLiteral("Поле с календарем"), Group2);
    BTimeEdit = button(frToolBar2, QStringLiteral("Поле время"), Group2);
    BDBCheckBox = button(frToolBar2, QStringLiteral("Логическое поле"), Group2);
    BDBMemo = button(frToolBar2, QStringLiteral("Поле МЕМО"), Group2);
    BDBLookupComboBox = button(frToolBar2, QStringLiteral("Поле со справочником"), Group2);
    EQRef = button(frToolBar2, QStringLiteral("Поле со справочником оборудования"), Group2);
    BDBImage = button(frToolBar2, QStringLiteral("Поле изображения"), Group2);
    BGrid = button(frToolBar2, QStringLiteral("Таблица"), Group2);
    BNone1->setChecked(true);
    BNone->setToolTip(QString());
    BNone1->setToolTip(QString());
}

// --- the designed form ------------------------------------------------------------------------

void TDesignForm::SetDesignedForm(TUForm* Form) {
    // A null form is ignored, leaving the current form in place.
    if (!Form) return;
    // Closing the designed form's own window (Alt+F4 on it, its title bar's
    // button) is closing the designer, with the designer's save question;
    // the form itself is never closed on its own, whoever opened it.
    Form->FCloseAction = caNone;
    // A guarded pointer, because the form may outlive this designer window. In that case its close
    // request is still refused, but no deleted designer is touched.
    QPointer<TDesignForm> self(this);
    Form->CloseQueryHandler = [self](TComponent*, bool& canClose) {
        canClose = false;
        if (self) self->close();
    };
    // Stay-on-top keeps the designed form above the maximized designer window.
    Form->SetFormStyle(fsStayOnTop);
    TUForm* old = FForm;
    // Setting the same form again skips the delete. A different old form is first detached from
    // the surface and the inspector, and only then deleted.
    if (old && old != Form) {
        RTDesigner1->SetBaseControl(nullptr);
        SetInspected(nullptr);
        delete old;
    }
    FForm = Form;
    // Null if the form has no component named aStyleController or that component is of another
    // type.
    FStyleController = dynamic_cast<TdxEditStyleController*>(Form->FindComponent(QStringLiteral("aStyleController")));
    if (InspectorLink.LoadForm) InspectorLink.LoadForm(Form);
    // The surface is attached after the inspector has loaded the form. The form is shown and
    // raised last, so it sits on top of the designer.
    RTDesigner1->SetBaseControl(Form);
    Form->Show();
    Form->Window()->raise();
    Form->Window()->activateWindow();
    // Ctrl+O and Ctrl+S must also work while the form's own window has focus, so those two actions
    // are added to that window.
    shareShortcuts();
    updateCommands();
}

void TDesignForm::shareShortcuts() {
    // The surface answers Ctrl+A, C, N, V, X, Z, Del and Ins itself, and F11
    // through its key handler; Alt+F4 closes a window, not a command.
    if (QWidget* window = FForm ? FForm->Window() : nullptr) window->addActions({itmOpen, itmSave});
}

void TDesignForm::showFormAgain() {
    if (!FForm) return;
    // Shown again, a centred form would jump back to the middle of the screen.
    QWidget* window = FForm->Window();
    const QPoint at = window->pos();
    FForm->Show();
    // Moved back only when Show actually changed the position.
    if (window->pos() != at) window->move(at);
}

void TDesignForm::replaceForm(std::unique_ptr<TUForm> form) {
    // From here the designer owns the form through FForm, and SetDesignedForm deletes the previous
    // one.
    SetDesignedForm(form.release());
}

// Returns true when a visible designer exists, after bringing it and its form forward and telling
// the user; the caller then abandons opening another designer.
bool FormDesignerBusy() {
    // A designer closed but not yet released is no longer open.
    TDesignForm* open = DesignForm && DesignForm->isVisible() ? DesignForm : nullptr;
    if (!open) return false;
    open->raise();
    open->activateWindow();
    if (open->FForm) open->FForm->Window()->raise();
    MessageBoxes::Information(
        QStringLiteral("Дизайнер форм уже открыт. Закройте его, чтобы открыть в дизайнере другую форму."));
    return true;
}

void OpenDesignerWindow(std::unique_ptr<TUForm> form, TdxTreeListNode* node, int kind, bool modified) {
    // When busy, the function returns with form still owned by its unique_ptr, so the passed form
    // is freed on return.
    if (FormDesignerBusy()) return;
    // Created without a parent and deleted on close; the destructor then deletes the designed
    // form.
    auto* d = new TDesignForm;
    d->setAttribute(Qt::WA_DeleteOnClose);
    // The journal and kind are set before the form is attached, so any save later targets that
    // journal and kind.
    d->SetJournal(node, kind);
    d->SetDesignedForm(form.release());
    // Set after SetDesignedForm. True makes closing ask whether to save a form that was never
    // stored.
    d->FModified = modified;
    d->show();
    if (d->FForm) d->FForm->Window()->raise();
}

TdxTreeListNode* TDesignForm::JournalNode() const {
    // The node a form was opened for, while it is still in the tree.
    if (FJournal && (!frmJournalMain || frmJournalMain->MagTree->Contains(FJournal))) return FJournal;
    // When the pinned node has left the tree, falls back to the journal selected in the main
    // window. Without a main window the pinned node is returned as is.
    return frmJournalMain ? frmJournalMain->SelectedMag() : nullptr;
}

QString TDesignForm::selectedJournalPath() const {
    // Order of preference: the path captured by SetJournal, then the TInfo path of JournalNode,
    // then the global CurMagPath.
    if (!FJournalPath.isEmpty()) return FJournalPath;
    if (TdxTreeListNode* node = JournalNode())
        if (auto* info = node->DataAs<TInfo>()) return info->FullPath;
    return CurMagPath;
}

void TDesignForm::updateCommands() {
    // The save commands need a form. The undo state follows the surface, and this method runs
    // again on every undo change.
    const bool has = FForm;
    itmSave->setEnabled(has);
    frTBButton2->setEnabled(has);
    itmSaveToFile->setEnabled(has);
    // The inspector's commands wait for the inspector.
    for (QAction* a : {Action1, Action2, Action3}) a->setEnabled(bool(InspectorLink.Show));
    const bool undo = RTDesigner1->CanUndo();
    UndoBtn->setEnabled(undo);
    itmUndo->setEnabled(undo);
}

// --- selection ----------------------------------------------------------------------------------

void TDesignForm::SetInspected(TPersistent* object) {
    // The grid parts (column, band, summary group and summary item) replace one another, while
    // FSelected keeps the last control, so a column chosen in the columns editor leaves the
    // control selection intact. Any other object replaces FSelected, which becomes null for
    // nullptr or for a non-control.
    if (auto* column = dynamic_cast<TdxDBTreeListColumn*>(object)) {
        FSelColumn = column;
    } else if (auto* band = dynamic_cast<TdxTreeListBand*>(object)) {
        FSelColumn = nullptr;
        FSelBand = band;
    } else if (auto* group = dynamic_cast<TdxDBGridSummaryGroup*>(object)) {
        FSelColumn = nullptr;
        FSelSummaryGroup = group;
    } else if (auto* item = dynamic_cast<TdxDBGridSummaryItem*>(object)) {
        FSelColumn = nullptr;
        FSelSummaryItem = item;
    } else {
        FSelColumn = nullptr;
        FSelected = dynamic_cast<TControl*>(object);
    }
    // The chain above sets only its own kind's field; these three lines clear the other grid-part
    // fields.
    if (!dynamic_cast<TdxTreeListBand*>(object)) FSelBand = nullptr;
    if (!dynamic_cast<TdxDBGridSummaryGroup*>(object)) FSelSummaryGroup = nullptr;
    if (!dynamic_cast<TdxDBGridSummaryItem*>(object)) FSelSummaryItem = nullptr;
}

TPersistent* TDesignForm::Inspected() const {
    // Grid parts take priority over the control, so a chosen column wins over the grid that holds
    // it.
    if (FSelColumn) return FSelColumn.get();
    if (FSelBand) return FSelBand.get();
    if (FSelSummaryGroup) return FSelSummaryGroup.get();
    if (FSelSummaryItem) return FSelSummaryItem.get();
    return FSelected.get();
}

const TClassInfo* TDesignForm::GetControlClass() {
    // Maps the checked palette button to the class to insert; the result is null when both arrows
    // are checked. If one button is checked in each palette, the earlier entry in this table wins.
    const std::pair<QToolButton*, const TClassInfo*> palette[] = {
        {BLabel, &TLabel::StaticClass()},
        {BGroupBox, &TGroupBox::StaticClass()},
        {BPanel, &TPanel::StaticClass()},
        {BBevel, &TBevel::StaticClass()},
        {BImage, &TImage::StaticClass()},
        {BDBEdit, &TdxDBEdit::StaticClass()},
        {BDBMemo, &TdxDBMemo::StaticClass()},
        {BDBImage, &TdxDBGraphicEdit::StaticClass()},
        {BDBLookupComboBox, &TdxDBLookupEdit::StaticClass()},
        {BDBComboBox, &TdxDBPickEdit::StaticClass()},
        {BDBCalcEdit, &TdxDBCalcEdit::StaticClass()},
        {BDBDateEdit, &TdxDBDateEditEx::StaticClass()},
        {BDBCheckBox, &TdxDBCheckEdit::StaticClass()},
        {BGrid, &TdxDBGrid::StaticClass()},
        {BTimeEdit, &TdxDBTimeEditEx::StaticClass()},
        {BDBText, &TDBText::StaticClass()},
        {EQRef, &TEQRefCombo::StaticClass()},
    };
    const TClassInfo* cls = nullptr;
    for (auto& [b, c] : palette)
        if (b->isChecked()) {
            cls = c;
            break;
        }
    // Both palettes are reset, so each palette choice inserts only one control.
    BNone->setChecked(true);
    BNone1->setChecked(true);
    return cls;
}

// Asked by the surface on each insert; cls stays null when nothing is chosen on either palette.
void TDesignForm::RTDesigner1InsertQuery(TRTDesigner*, const TClassInfo*& cls) { cls = GetControlClass(); }

void TDesignForm::RTDesigner1AfterInsert(TRTDesigner*, TControl* Control) {
    if (auto* label = dynamic_cast<TLabel*>(Control)) label->SetTransparent(true);
    // A new text, panel or group box shows its name, as the class library
    // gives it: with no caption it could not be seen once deselected.
    if (auto* w = dynamic_cast<TWidgetControl*>(Control); w && w->CaptionFromName() && w->Caption().isEmpty())
        w->SetCaption(w->Name());
    // The entry is made before a grid takes its name "UGrid", and keeps the old one.
    if (InspectorLink.AddEntry) InspectorLink.AddEntry(Control, QStringLiteral(": "));
    TdxEditStyleController* style =
        FForm ? dynamic_cast<TdxEditStyleController*>(FForm->FindComponent(QStringLiteral("aStyleController")))
              : nullptr;
    // In-place editors share the form's style controller, or get none when the form has no
    // controller.
    if (auto* editor = dynamic_cast<TdxInplaceEdit*>(Control)) editor->SetStyleController(style);
    if (auto* grid = dynamic_cast<TdxDBGrid*>(Control)) {
        // A second grid keeps its own name: the form has its "UGrid" already.
        if (!RTDesigner1->FindByName(QStringLiteral("UGrid"))) grid->SetName(QStringLiteral("UGrid"));
        grid->LookAndFeel = lfFlat;
        // Ensures the new grid has at least one band.
        if (grid->Bands.Count() == 0) grid->AddBand();
        grid->KeyField = QStringLiteral("DATECREATE");
        grid->OptionsDB |= 1u << edgoLoadAllRecords;
        grid->OptionsBehavior |= 1u << edgoAutoSort;
        grid->ShowGroupPanel = true;
        grid->SetHint(grid->Hint());  // shows the group panel on the realised grid
    }
    if (auto* lookup = dynamic_cast<TdxDBLookupEdit*>(Control)) {
        // Lookup edits take their key from aCode and their displayed list from aValue.
        lookup->KeyFieldName = QStringLiteral("aCode");
        lookup->ListFieldName = QStringLiteral("aValue");
    }
    FModified = true;
}

void TDesignForm::RTDesigner1BeforeSelectControl(TRTDesigner*, TControl* Control, bool& Allow) {
    // Each selection is routed to the inspected-object fields, the inspector's component list, its
    // extended tab and its simple tab, in that order.
    SetInspected(Control);
    if (InspectorLink.SelectInComponentList) InspectorLink.SelectInComponentList(Control);
    if (InspectorLink.SetExtendedObject) InspectorLink.SetExtendedObject(Control);
    if (InspectorLink.ShowControlProperties) InspectorLink.ShowControlProperties(Control, Allow, FModified);
}

// Clicking the form's background inspects the form itself.
void TDesignForm::RTDesigner1BaseControlClick(TRTDesigner*) {
    if (!FForm) return;
    SetInspected(FForm.get());
    showFormInInspector();
}

// The form's entry, the form in the extended tab and its rows in the simple one.
void TDesignForm::showFormInInspector() {
    if (InspectorLink.ChooseEntry) InspectorLink.ChooseEntry(FForm);
    if (InspectorLink.SetExtendedObject) InspectorLink.SetExtendedObject(FForm.get());
    if (InspectorLink.ShowFormProperties) InspectorLink.ShowFormProperties(FForm);
}

void TDesignForm::RTDesigner1KeyDown(TRTDesigner*, int& Key, unsigned) {
    if (Key == Qt::Key_Escape) {
        // SetInspected(nullptr) first clears every field, FSelected included, before the form
        // becomes the inspected object.
        SetInspected(nullptr);
        RTDesigner1->ClearSelection();
        if (FForm) {
            SetInspected(FForm.get());
            showFormInInspector();
        }
        // Key is zeroed for both keys this handler acts on.
        Key = 0;
    } else if (Key == Qt::Key_F11) {
        Action1Execute();
        Key = 0;
    }
}

void TDesignForm::RTDesigner1DeleteQuery(TRTDesigner*, bool& Allow) {
    // The scroll box that holds an edit form's controls is never deleted.
    bool scrollBox = dynamic_cast<TScrollBox*>(FSelected.get()) != nullptr;
    // Checks the whole multi-selection, not only the control last selected.
    for (TControl* c : RTDesigner1->Selection()) scrollBox = scrollBox || dynamic_cast<TScrollBox*>(c);
    if (scrollBox) {
        Allow = false;
        return;
    }
    // Any answer other than Yes cancels the delete.
    if (MessageBoxes::Show(QStringLiteral("Вы уверены что хотите удалить этот объект (эти объекты)?"),
                           QStringLiteral("Удаление"), MsgIcon::Question, MsgButtons::YesNo) != mrYes) {
        Allow = false;
        return;
    }
    // The entries are removed while the selected controls still exist, before the surface deletes
    // them.
    if (InspectorLink.RemoveFromComponentList)
        for (TControl* c : RTDesigner1->Selection()) InspectorLink.RemoveFromComponentList(c);
    // The inspector turns to the form rather than to whatever entry is next.
    if (FForm) showFormInInspector();
    // Cleared because the selection is about to be deleted.
    SetInspected(nullptr);
    FModified = true;
}

namespace {
// Components the surface made again (paste, undo of a delete) join the list;
// true when there were any.
bool listNewComponents(TUForm* form) {
    // Returns false when there is no form or either of the two hooks is unset.
    if (!form || !InspectorLink.HasEntry || !InspectorLink.AddEntry) return false;
    bool added = false;
    for (TComponent* c : form->ComponentList())
        if (!InspectorLink.HasEntry(c)) {
            InspectorLink.AddEntry(c, QStringLiteral(":  "));
            added = true;
        }
    return added;
}
}  // namespace

void TDesignForm::RTDesigner1UndoChange(TRTDesigner*) {
    updateCommands();
    const int steps = RTDesigner1->UndoCount();
    // A drop in UndoCount means an undo ran, and undoSteps_ keeps the last count. For example, 5
    // then 4 is an undo, while 4 then 5 is a new step.
    const bool undone = steps < undoSteps_;
    undoSteps_ = steps;
    // Steps are dropped only while the surface is detached; any other change
    // is a move, size, edit or undo of the form, which the inspector shows.
    if (!RTDesigner1->BaseControl()) return;
    FModified = true;
    listNewComponents(FForm);
    // The list names what is inspected (a grid column chosen in the columns
    // editor, else the selection): entries of components the step took away
    // are gone, and the list would name whatever entry came next. With
    // nothing left to inspect after an undo the inspector turns to the form
    // (a delete has turned it there itself).
    if (undone && !Inspected() && FForm) {
        SetInspected(FForm.get());
        showFormInInspector();
    }
    // A grid column is preferred over the control when choosing the list entry.
    TComponent* shown = FSelColumn ? static_cast<TComponent*>(FSelColumn.get()) : FSelected.get();
    if (shown && InspectorLink.ChooseEntry) InspectorLink.ChooseEntry(shown);
    if (InspectorLink.Refresh) InspectorLink.Refresh();
    // An undo may have put back or taken away the grid's columns, bands and groups.
    if (undone && GrColumns && GrColumns->isVisible()) GrColumns->Reopen();
}

// --- commands -----------------------------------------------------------------------------------

void TDesignForm::UndoBtnClick() {
    if (!RTDesigner1->CanUndo()) return;
    RTDesigner1->Undo();
}

void TDesignForm::btnCutClick() { RTDesigner1->CutToClipboard(); }
void TDesignForm::btnCopyClick() { RTDesigner1->CopyToClipboard(); }

void TDesignForm::btnPasteClick() {
    if (!FForm) return;
    // Runs when nothing is selected or the form itself named UForm is selected.
    if (!FSelected || FSelected->Name() == QStringLiteral("UForm")) {
        // Into the edit form's scroll box, else into the form itself.
        RTDesigner1->ClearSelection();
        if (auto* box = dynamic_cast<TControl*>(FForm->FindComponent(QStringLiteral("ScrollBox1"))))
            RTDesigner1->SelectControl(box);
    }
    // The pasted controls join the inspector's list with the step (RTDesigner1UndoChange).
    RTDesigner1->PasteFromClipboard();
}

void TDesignForm::N13Click() { RTDesigner1->DeleteSelection(); }

void TDesignForm::Action1Execute() {
    if (InspectorLink.Show) InspectorLink.Show();
}

void TDesignForm::Action2Execute() {
    // Simple mode: clears the extended tab's object and shows the selected control's rows.
    Action2->setChecked(true);
    Action3->setChecked(false);
    if (InspectorLink.ShowTab) InspectorLink.ShowTab(false);
    if (InspectorLink.SetExtendedObject) InspectorLink.SetExtendedObject(nullptr);
    if (InspectorLink.ShowControlProperties) InspectorLink.ShowControlProperties(FSelected, FModified, FModified);
}

void TDesignForm::Action3Execute() {
    // Extended mode: the surface selection is cleared, and the last selected control is handed to
    // the extended tab.
    Action3->setChecked(true);
    Action2->setChecked(false);
    if (InspectorLink.ShowTab) InspectorLink.ShowTab(true);
    RTDesigner1->ClearSelection();
    if (InspectorLink.SetExtendedObject) InspectorLink.SetExtendedObject(FSelected.get());
}

void TDesignForm::SaveUserForm() {
    if (!FForm) return;
    // The path is resolved before the form is hidden and written.
    const QString fullPath = selectedJournalPath();
    TDBStream stream;
    // The stored copy is written hidden.
    FForm->Hide();
    try {
        // On failure the form is shown again and the exception goes on to the caller, leaving
        // FModified and stored_ unchanged.
        stream.SetBytes(RTDesigner1->WriteBaseControl());
        // FFormType selects which of the journal's forms is written; OpenTBClick reads back the
        // same kind.
        stream.SaveToDB(fullPath, QStringLiteral(" "), FFormType);
    } catch (...) {
        showFormAgain();
        throw;
    }
    FModified = false;
    // stored_ makes FormClose refresh the forms list even when no save question was asked.
    stored_ = true;
}

// SaveUserForm leaves the form hidden on success, so it is shown again here. The close path saves
// without showing it.
void TDesignForm::SaveTBClick() {
    if (!FForm) return;
    SaveUserForm();
    showFormAgain();
}

void TDesignForm::OpenTBClick() {
    TDBStream stream;
    // The kind is read before loading, and the warning below names that same kind.
    const int kind = FFormType;
    stream.LoadFromDB(selectedJournalPath(), QStringLiteral(" "), kind);
    if (stream.Size() == 0) {
        // Nothing stored yet: the designed form stays as it is.
        MessageBoxes::Warning(QStringLiteral("У журнала нет сохранённой %1: открывать нечего.")
                                  .arg(kind == 2 ? QStringLiteral("формы списка") : QStringLiteral("формы редактирования")));
        return;
    }
    // Read in full before the designed form is given up.
    std::unique_ptr<TComponent> read = ReadStoredForm(stream.Bytes(), QStringLiteral("Форма на экране не изменена."));
    auto* form = dynamic_cast<TUForm*>(read.get());
    // A stream that holds some other component is rejected with a format error, and read still
    // frees that component.
    if (!form) throw EInvalidStreamFormat();
    // Ownership moves from read to a new unique_ptr. The current form is deleted only inside
    // SetDesignedForm, after reading has succeeded.
    read.release();
    replaceForm(std::unique_ptr<TUForm>(form));
}

void TDesignForm::itmLoadFromFileClick() {
    // A cancelled dialog or an unset hook leaves everything as it is. FFileName keeps the chosen
    // name for the next dialog.
    const QString name = OpenFormDialog ? OpenFormDialog(FFileName) : QString();
    if (name.isEmpty()) return;
    FFileName = name;
    replaceForm(LoadFormFile(name));
}

void TDesignForm::itmSaveToFileClick() {
    if (!FForm) return;
    const QString name = SaveFormDialog ? SaveFormDialog(FFileName) : QString();
    if (name.isEmpty()) return;
    FFileName = name;
    // Writes to a file only. FModified stays set, because the journal's stored copy is unchanged.
    SaveFormFile(FForm, name);
}

// --- showing and closing --------------------------------------------------------------------

void TDesignForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // FormShow runs on every show, after the base class has handled the event.
    FormShow();
}

void TDesignForm::FormShow() {
    // The journal main window is hidden while the designer is shown; FormClose shows it again.
    if (frmJournalMain) frmJournalMain->hide();
    if (InspectorLink.Show) InspectorLink.Show();
}

void TDesignForm::FormCloseQuery(bool& CanClose) {
    // An unmodified form closes without a question. Yes saves, detaches the surface and refreshes
    // the journal's forms list, and a failed save throws to closeEvent. No detaches the surface
    // without saving, and any other answer keeps the designer open.
    CanClose = true;
    if (!FModified) return;
    const int answer = MessageBoxes::Show(QStringLiteral("Сохранить изменения?"), kCaptionConfirm, MsgIcon::Question,
                                          MsgButtons::YesNoCancel);
    if (answer == mrYes) {
        SaveUserForm();
        RTDesigner1->SetBaseControl(nullptr);
        if (frmJournalMain)
            if (TdxTreeListNode* node = JournalNode()) frmJournalMain->FillFormsList(node);
    } else if (answer == mrNo) {
        RTDesigner1->SetBaseControl(nullptr);
    } else {
        CanClose = false;
    }
}

void TDesignForm::closeEvent(QCloseEvent* e) {
    RunGuarded([&] {
        // A std::exception from the question or the save is shown and the close refused, so the
        // window and its unsaved form stay open.
        bool canClose = false;
        try {
            FormCloseQuery(canClose);
        } catch (const std::exception& ex) {
            TApplication::ShowException(ex);
            canClose = false;
        }
        if (!canClose) {
            e->ignore();
            return;
        }
        e->accept();
        FormClose();
    });
}

void TDesignForm::FormClose() {
    // The form is only hidden here; with WA_DeleteOnClose the destructor deletes it afterwards.
    if (FForm) FForm->Hide();
    // Only the current designer hides the inspector, so a designer released after another one
    // opened leaves that one's inspector shown.
    if (InspectorLink.Hide && DesignForm == this) InspectorLink.Hide();
    if (frmJournalMain) {
        // A form stored with "Сохранить" before an unquestioned close is
        // listed too, not only one stored by the close question.
        if (stored_)
            if (TdxTreeListNode* node = JournalNode()) frmJournalMain->FillFormsList(node);
        // The main window is shown again on every close, undoing FormShow.
        frmJournalMain->show();
    }
}
