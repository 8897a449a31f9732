/*
 * Builds and drives the main window of the journal setup program, where a side bar of four buttons
 * switches a stacked area between the journal structure, reference books, SQL editor and users
 * panels. The constructor builds the bar, then the panels, the menus and the further page controls
 * in a fixed order, because later builders use widgets and owners made by earlier ones. The
 * journal tree's handlers show the selected journal's table and forms, and they add, rename and
 * delete journals through NodeForm, Props and DM, guarding database commands with connection
 * checks. Activation, show and a window event filter together decide when the window returns to
 * the structure panel. Column and splitter sizes are registered with FormStorage under the
 * window's key.
 */
#include "journal/JMainUnit.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "journal/DBCreate.h"
#include "journal/DMUnit.h"
#include "journal/JMainUnit_grids.h"
#include "journal/MagCommon.h"
#include "journal/NodeForm.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgConnection.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SqlMemo.h"
#include "platform/ui/StringGrid.h"

// The constructor points this at the window, and the destructor clears it only while it still
// points there.
TfrmJournalMain* frmJournalMain = nullptr;

namespace {
// The key under which FormStorage keeps this window's properties.
const QString kRegistryKey = QStringLiteral("Software\\Tavrune\\Pelvastor");
// RequireConnection shows this when DM is missing or its server is not connected.
const QString kNotConnectedText = QStringLiteral(
    "Нет соединения с базой данных.\r\nУстановите его командой \"Соединение\" → "
    "\"Установить/завершить соединение\" (Ctrl+L).");
// RequireDatabase shows this when it is connected but neither the reference list nor a journal
// tree is there.
const QString kNoTablesText = QStringLiteral(
    "База данных не содержит таблиц.\r\nСоздайте их командой \"Соединение\" → \"Создать новую БД\".");

// Makes an auto-raised tool button that shows only a standard icon, with the hint as its tooltip.
// The icon comes from the parent's style, so the parent must not be null.
QToolButton* flatButton(QWidget* parent, const QString& hint, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

// A flat button that shows its caption beside its picture.
QToolButton* captionButton(QWidget* parent, const QString& caption, QStyle::StandardPixmap icon) {
    QToolButton* b = flatButton(parent, caption, icon);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

// Makes a side-bar button: a 45-pixel square with a 32-pixel icon and no tooltip. Its caption is a
// separate label placed below it by the constructor.
QToolButton* barButton(QWidget* parent, QStyle::StandardPixmap icon) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setFixedSize(45, 45);
    b->setIconSize(QSize(32, 32));
    b->setIcon(parent->style()->standardIcon(icon));
    return b;
}

QLabel* barCaption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignHCenter);
    l->setStyleSheet(QStringLiteral("color: white; font-size: 9px"));
    return l;
}

// Holds one hint per navigator button, in button order.
const QString kNavigatorHints =
    QStringLiteral("Начало|Назад|Вперед|Конец|Добавить|Удалить|Редактировать|Сохранить|Отменить|Обновить");

TDBNavigator* makeNavigator(TComponent* owner) {
    auto* n = new TDBNavigator(owner);
    n->Flat = true;
    // Each bar becomes a line break, giving one line per button.
    n->Hints()->SetText(QString(kNavigatorHints).replace(u'|', u'\n'));
    return n;
}

// Widens each header column to its caption (the default widths cut them).
void fitGridHeads(TStringGrid* grid, const QStringList& heads) {
    const QFontMetrics fm(grid->font());
    // Each column becomes the larger of its current width and its caption's pixel width plus 16. A
    // 64-pixel column under a 70-pixel caption widens to 86, while a 120-pixel one stays as it is.
    // Captions beyond ColCount are skipped.
    for (int i = 0; i < heads.size() && i < grid->ColCount(); ++i)
        grid->SetColWidths(i, qMax(grid->ColWidths(i), fm.horizontalAdvance(heads[i]) + 16));
}

TImageList* treeImages(TComponent* owner, QWidget* w, int count) {
    auto* list = new TImageList(owner, 16, 16);
    const QStyle::StandardPixmap pics[] = {QStyle::SP_DirIcon,       QStyle::SP_DirOpenIcon,
                                           QStyle::SP_FileIcon,      QStyle::SP_DriveHDIcon,
                                           QStyle::SP_ComputerIcon,  QStyle::SP_DriveNetIcon,
                                           QStyle::SP_DesktopIcon,   QStyle::SP_FileLinkIcon};
    // The eight pictures repeat in a cycle: with count 3 only the first three are used, and with
    // count 10 the ninth and tenth images repeat the first two.
    for (int i = 0; i < count; ++i) list->Add(w->style()->standardIcon(pics[i % 8]).pixmap(16, 16));
    return list;
}
}  // namespace

// The window's own non-visual components (data source, image lists).
static TComponent* ownComponents() {
    // A function-local static, so every window made in the run hands its data source and image
    // lists to this same owner, which lasts until the program ends.
    static TComponent owner;
    return &owner;
}

TfrmJournalMain::TfrmJournalMain(QWidget* parent) : QMainWindow(parent) {
    frmJournalMain = this;
    setObjectName(QStringLiteral("frmJournalMain"));
    setWindowTitle(QStringLiteral("Настройка оперативных журналов"));
    resize(804, 593);
    // Centred on the screen until a stored placement says otherwise.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    DataSource1 = new TDataSource(ownComponents());
    // ImageList1, with three pictures, goes to the journal tree; ImageList2, with eight, goes to
    // the equipment tree.
    ImageList1 = treeImages(ownComponents(), this, 3);
    ImageList2 = treeImages(ownComponents(), this, 8);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    Panel1 = new QWidget(central);
    Panel1->setFixedWidth(84);
    Panel1->setAutoFillBackground(true);
    Panel1->setStyleSheet(QStringLiteral("background: palette(dark)"));
    auto* bar = new QVBoxLayout(Panel1);
    // The captions under the buttons take the bar's width ("Пользователи").
    bar->setContentsMargins(2, 9, 2, 9);
    SpeedButton5 = barButton(Panel1, QStyle::SP_DirIcon);
    SpeedButton6 = barButton(Panel1, QStyle::SP_FileDialogDetailedView);
    SpeedButton1 = barButton(Panel1, QStyle::SP_FileDialogContentsView);
    SpeedButton11 = barButton(Panel1, QStyle::SP_DirHomeIcon);
    Label4 = barCaption(Panel1, QStringLiteral("Пользователи"));
    // The order of these pairs is the order of the buttons down the bar.
    const QList<QPair<QToolButton*, QLabel*>> barItems = {
        {SpeedButton5, barCaption(Panel1, QStringLiteral("Структура\nжурналов"))},
        {SpeedButton6, barCaption(Panel1, QStringLiteral("Справочники"))},
        {SpeedButton1, barCaption(Panel1, QStringLiteral("SQL\nредактор"))},
        {SpeedButton11, Label4}};
    for (const auto& [button, caption] : barItems) {
        bar->addWidget(button, 0, Qt::AlignHCenter);
        bar->addWidget(caption);
    }
    // The stretch keeps the buttons packed at the top of the bar.
    bar->addStretch();
    row->addWidget(Panel1);

    Panel100 = new QWidget(central);
    auto* area = new QVBoxLayout(Panel100);
    area->setContentsMargins(0, 0, 0, 0);
    panels = new QStackedWidget(Panel100);
    area->addWidget(panels);
    // Stretch 1 gives the panel area all the width that is left beside the fixed 84-pixel bar.
    row->addWidget(Panel100, 1);
    setCentralWidget(central);

    // The pages' grids and navigators belong to this owner, made before the pages.
    pagesComponents_ = std::make_shared<TComponent>();
    // The order matters: buildMenus attaches the popups to MagTree and EquipTree and disables
    // buttons made by the two panel builders, so it must run after them.
    buildStructurePanel();
    buildReferencesPanel();
    buildSqlAndUsersPanels();
    buildMenus();
    buildPagesControls();
    buildFormsCommands();

    // Starts as twenty spaces until SetStatusText replaces the text.
    StatusBar1 = new QLabel(QString(20, u' '), this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->addWidget(StatusBar1, 1);

    QObject::connect(SpeedButton5, &QToolButton::clicked, this, Guarded([this] { SpeedButton5Click(); }));
    QObject::connect(SpeedButton6, &QToolButton::clicked, this, Guarded([this] { SpeedButton6Click(); }));
    QObject::connect(SpeedButton1, &QToolButton::clicked, this, Guarded([this] { SpeedButton1Click(); }));
    QObject::connect(SpeedButton11, &QToolButton::clicked, this, Guarded([this] { SpeedButton11Click(); }));

    FormStorage1 = new TFormStorage(this, kRegistryKey, QStringLiteral("TfrmJournalMain"));
    FormStorage1->AddProperty(QStringLiteral("EquipTreeColumn1.Width"), [this] { return EquipTreeColumn1->Width(); },
                              [this](const QVariant& v) { EquipTreeColumn1->SetWidth(v.toInt()); });
    FormStorage1->AddProperty(QStringLiteral("EquipTreeColumn1.ColIndex"),
                              [this] { return EquipTreeColumn1->ColIndex(); },
                              [this](const QVariant& v) { EquipTreeColumn1->SetColIndex(v.toInt()); });
    // Stored as the list box's height. On restore, the total of the splitter's first two sizes is
    // split, giving the list the stored value and the fields the rest, but at least 1. A total of
    // 450 and a stored 200 give {200,250}; a stored 500 gives {500,1}.
    FormStorage1->AddProperty(QStringLiteral("gbFormsList.Height"), [this] { return gbFormsList->height(); },
                              [this](const QVariant& v) {
                                  // Relies on gbFormsList having the vertical forms splitter as
                                  // its parent, as buildStructurePanel makes it.
                                  auto* split = static_cast<QSplitter*>(gbFormsList->parentWidget());
                                  QList<int> sizes = split->sizes();
                                  const int total = sizes.value(0) + sizes.value(1);
                                  split->setSizes({v.toInt(), qMax(1, total - v.toInt())});
                              });
}

TfrmJournalMain::~TfrmJournalMain() {
    // The data module may outlive the window: its source must not call back.
    if (DM && grdsAttached_ && grdsAttached_ == DM->GRds) DM->GRds->OnDataChange = nullptr;
    if (frmJournalMain == this) frmJournalMain = nullptr;
}

// Creates a page in the stacked area, topped by a bold header strip of fixed height, and hands the
// new page back through the reference argument. The returned layout is for the caller to fill.
QVBoxLayout* TfrmJournalMain::makePanel(QWidget*& panel, const QString& header) {
    panel = new QWidget(panels);
    auto* lay = new QVBoxLayout(panel);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* h = new QLabel(header, panel);
    h->setAutoFillBackground(true);
    h->setStyleSheet(QStringLiteral("background: palette(dark); color: white; font-weight: bold; font-size: 15px"));
    h->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lay->addWidget(h);
    // Pages are switched by widget, not by index, so the order they are added in does not matter.
    panels->addWidget(panel);
    return lay;
}

void TfrmJournalMain::buildStructurePanel() {
    QVBoxLayout* structureLay = makePanel(pnlStructure, QStringLiteral("  Структура журналов"));
    auto* split = new QSplitter(pnlStructure);
    structureLay->addWidget(split);

    auto* left = new QTabWidget(split);
    auto* treePage = new QWidget(left);
    auto* treeLay = new QVBoxLayout(treePage);
    MagTree = new TdxTreeList(treePage);
    MagTree->setObjectName(QStringLiteral("MagTree"));
    MagTreeColumn1 = MagTree->CreateColumn();
    MagTree->setHeaderHidden(true);
    MagTree->SetMultiSelect(true);
    MagTree->SetAutoSort(true);
    MagTree->SetImages(ImageList1);
    treeLay->addWidget(MagTree);
    auto* buttons = new QHBoxLayout;
    SpeedButton2 = flatButton(treePage, QStringLiteral("Добавить журнал"), QStyle::SP_FileDialogNewFolder);
    SpeedButton9 = flatButton(treePage, QStringLiteral("Изменить свойства"), QStyle::SP_FileDialogDetailedView);
    SpeedButton10 = flatButton(treePage, QStringLiteral("Удалить журнал"), QStyle::SP_TrashIcon);
    btnPermissionsMag = flatButton(treePage, QStringLiteral("Права доступа"), QStyle::SP_MessageBoxWarning);
    SpeedButton14 = flatButton(treePage, QStringLiteral("Обновить имена"), QStyle::SP_BrowserReload);
    // The four journal commands sit on the left; the rename refresh is pushed to the right by the
    // stretch.
    for (QToolButton* b : {SpeedButton2, SpeedButton9, SpeedButton10, btnPermissionsMag}) buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(SpeedButton14);
    treeLay->addLayout(buttons);
    left->addTab(treePage, QStringLiteral("Дерево"));

    PageControl2 = new QTabWidget(split);
    // Tab captions are shown whole; the bar scrolls when the page is narrow.
    PageControl2->setElideMode(Qt::ElideNone);
    PageControl2->setUsesScrollButtons(true);
    // The list keeps its height (the user drags the splitter); the fields
    // take the rest.
    auto* formsPage = new QSplitter(Qt::Vertical, PageControl2);
    formsPage->setChildrenCollapsible(false);
    formsPage->setContentsMargins(9, 9, 9, 9);
    gbFormsList = new QGroupBox(QStringLiteral("Список"), formsPage);
    auto* gbLay = new QVBoxLayout(gbFormsList);
    StringGrid2 = new TStringGrid(gbFormsList);
    gbLay->addWidget(StringGrid2);
    auto* gbFields = new QGroupBox(QStringLiteral("Доступные поля"), formsPage);
    auto* fieldsLay = new QVBoxLayout(gbFields);
    StringGrid3 = new TStringGrid(gbFields);
    // The seven columns match the seven headings FormShow writes into row 0.
    StringGrid3->SetColCount(7);
    fieldsLay->addWidget(StringGrid3);
    formsPage->addWidget(gbFormsList);
    formsPage->addWidget(gbFields);
    formsPage->setStretchFactor(0, 0);
    formsPage->setStretchFactor(1, 1);
    // These are starting sizes, in pixels, for the list and the fields.
    formsPage->setSizes({150, 300});
    PageControl2->addTab(formsPage, QStringLiteral("Формы просмотра/редактирования"));

    auto* tablePage = new QWidget(PageControl2);
    auto* tableLay = new QVBoxLayout(tablePage);
    auto* gbTable = new QGroupBox(QStringLiteral("Таблица"), tablePage);
    auto* tableRow = new QHBoxLayout(gbTable);
    tableRow->addWidget(new QLabel(QStringLiteral("Имя  таблицы"), gbTable));
    tblEdit = new QLineEdit(gbTable);
    bitbtn1 = new QPushButton(QStringLiteral("Создать"), gbTable);
    bitbtn3 = new QPushButton(QStringLiteral("Удалить"), gbTable);
    tableRow->addWidget(tblEdit);
    tableRow->addWidget(bitbtn1);
    tableRow->addWidget(bitbtn3);
    auto* gbColumns = new QGroupBox(QStringLiteral("Поля"), tablePage);
    auto* columnsLay = new QVBoxLayout(gbColumns);
    StringGrid1 = new TStringGrid(gbColumns);
    // The three columns match the field, type and size headings FormShow writes.
    StringGrid1->SetColCount(3);
    columnsLay->addWidget(StringGrid1);
    tableLay->addWidget(gbTable);
    tableLay->addWidget(gbColumns, 1);
    buildFieldsPage(gbColumns);
    PageControl2->addTab(tablePage, QStringLiteral("Таблица расширения"));
    // The column table page's commands come with their own page.
    bitbtn1->setEnabled(false);
    bitbtn3->setEnabled(false);

    QObject::connect(SpeedButton2, &QToolButton::clicked, this, Guarded([this] { ToolButton3Click(); }));
    QObject::connect(SpeedButton9, &QToolButton::clicked, this, Guarded([this] { ToolButton2Click(); }));
    QObject::connect(SpeedButton10, &QToolButton::clicked, this, Guarded([this] { ToolButton4Click(); }));
    QObject::connect(btnPermissionsMag, &QToolButton::clicked, this, Guarded([this] { btnPermissionsMagClick(); }));
    QObject::connect(SpeedButton14, &QToolButton::clicked, this, Guarded([this] { SpeedButton14Click(); }));
    // Both a click and a key release show the selection's forms again, so moving through the tree
    // with the keyboard updates the pages too.
    MagTree->OnClick = [this](TdxTreeList*) { MagTreeClick(); };
    MagTree->OnKeyUp = [this](TdxTreeList*, int&, Qt::KeyboardModifiers) { MagTreeKeyUp(); };
}

void TfrmJournalMain::buildReferencesPanel() {
    TComponent* owner = pagesComponents_.get();
    // Creates the panel, then makes the tab widget, stores it in PageControl3 and adds it to the
    // panel's layout, all in one expression.
    makePanel(pnlReferences, QStringLiteral("  Справочники"))->addWidget(PageControl3 = new QTabWidget(pnlReferences));

    // The books' grid with their buttons below it, the opened book under a splitter.
    auto* common = new QSplitter(Qt::Vertical, PageControl3);
    auto* GroupBox5 = new QWidget(common);
    GroupBox5->setObjectName(QStringLiteral("GroupBox5"));
    auto* commonLay = new QVBoxLayout(GroupBox5);
    // The grid of reference books shows each book's Name and ReferenceTable fields.
    DBGrid3 = MakePageGrid(owner, QStringLiteral("DBGrid3"), false);
    AddPageGridColumn(DBGrid3, QStringLiteral("Name"), QStringLiteral("Описание"), 161);
    AddPageGridColumn(DBGrid3, QStringLiteral("ReferenceTable"), QStringLiteral("Имя таблицы"), 127);
    commonLay->addWidget(PageGridWidget(DBGrid3), 1);
    auto* refButtons = new QHBoxLayout;
    AddRefButton = flatButton(GroupBox5, QStringLiteral("Добавить"), QStyle::SP_FileDialogNewFolder);
    DelRefButton = flatButton(GroupBox5, QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    RenameRefButton = flatButton(GroupBox5, QStringLiteral("Переименовать"), QStyle::SP_FileDialogDetailedView);
    for (QToolButton* b : {AddRefButton, DelRefButton, RenameRefButton}) refButtons->addWidget(b);
    refButtons->addStretch();
    commonLay->addLayout(refButtons);
    common->addWidget(GroupBox5);

    // The opened book: its name and navigator above its rows.
    auto* opened = new QWidget(common);
    opened->setObjectName(QStringLiteral("OpenedBook"));
    auto* openedLay = new QVBoxLayout(opened);
    openedLay->setContentsMargins(0, 0, 0, 0);
    auto* strip = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("Открыт справочник   "), opened);
    Label2->setStyleSheet(QStringLiteral("background: yellow"));
    // Starts hidden.
    Label2->hide();
    DBNavigator1 = makeNavigator(owner);
    // The navigator and DBGrid2 share DataSource1, so the navigator moves through the rows the
    // grid shows. ToolButton2Click empties this source after a rename.
    DBNavigator1->SetDataSource(DataSource1);
    strip->addWidget(Label2);
    strip->addStretch();
    strip->addWidget(DBNavigator1->Widget());
    openedLay->addLayout(strip);
    DBGrid2 = MakePageGrid(owner, QStringLiteral("DBGrid2"), true);
    SetPageGridSource(DBGrid2, DataSource1);
    openedLay->addWidget(PageGridWidget(DBGrid2), 1);
    common->addWidget(opened);
    PageControl3->addTab(common, QStringLiteral("Общие"));

    auto* equip = new QWidget(PageControl3);
    auto* equipLay = new QVBoxLayout(equip);
    EquipTree = new TdxTreeList(equip);
    EquipTree->setObjectName(QStringLiteral("EquipTree"));
    EquipTreeColumn1 = EquipTree->CreateColumn();
    EquipTreeColumn1->SetCaption(QStringLiteral("Наименование"));
    EquipTreeColumn2 = EquipTree->CreateColumn();
    EquipTreeColumn2->SetCaption(QStringLiteral("Идентификатор"));
    EquipTreeColumn3 = EquipTree->CreateColumn();
    EquipTreeColumn3->SetCaption(QStringLiteral("Доп.инфо"));
    const QFontMetrics fm(EquipTree->font());
    for (TdxTreeListColumn* c : {EquipTreeColumn1, EquipTreeColumn2, EquipTreeColumn3})
        c->SetWidth(qMax(c->Width(), fm.horizontalAdvance(c->Caption()) + 32));
    EquipTree->SetMultiSelect(true);
    EquipTree->SetAutoSort(true);
    EquipTree->SetImages(ImageList2);
    equipLay->addWidget(EquipTree);
    auto* eqButtons = new QHBoxLayout;
    SpeedButton4 = flatButton(equip, QStringLiteral("Добавить"), QStyle::SP_FileDialogNewFolder);
    SpeedButton7 = flatButton(equip, QStringLiteral("Удалить"), QStyle::SP_TrashIcon);
    SpeedButton13 = captionButton(equip, QStringLiteral("Обновить имена"), QStyle::SP_BrowserReload);
    SpeedButton15 = flatButton(equip, QStringLiteral("Вставить"), QStyle::SP_DialogApplyButton);
    SpeedButton8 = flatButton(equip, QStringLiteral("Копировать"), QStyle::SP_FileLinkIcon);
    btnPrintEqList =
        captionButton(equip, QStringLiteral("Записать выделенные строки в файл"), QStyle::SP_DialogSaveButton);
    for (QToolButton* b : {SpeedButton4, SpeedButton7, SpeedButton13, SpeedButton15, SpeedButton8, btnPrintEqList})
        eqButtons->addWidget(b);
    eqButtons->addStretch();
    equipLay->addLayout(eqButtons);
    PageControl3->addTab(equip, QStringLiteral("Список оборудования"));
    // The equipment tab is the one shown first on this panel.
    PageControl3->setCurrentWidget(equip);
}

void TfrmJournalMain::buildSqlAndUsersPanels() {
    TComponent* owner = pagesComponents_.get();
    QVBoxLayout* sqlLay = makePanel(pnlSQLEditor, QStringLiteral("  SQL Редактор"));
    // A strip with the run button and the navigator, then the text above the
    // result with a splitter between them.
    auto* sqlStrip = new QHBoxLayout;
    SpeedButton3 = flatButton(pnlSQLEditor, QStringLiteral("Выполнить"), QStyle::SP_MediaPlay);
    sqlStrip->addWidget(SpeedButton3);
    DBNavigator2 = makeNavigator(owner);
    sqlStrip->addWidget(DBNavigator2->Widget(), 0, Qt::AlignVCenter);
    sqlStrip->addStretch();
    sqlLay->addLayout(sqlStrip);
    auto* sqlSplit = new QSplitter(Qt::Vertical, pnlSQLEditor);
    MemoSQL = new TSqlMemo(sqlSplit);
    sqlSplit->addWidget(MemoSQL);
    dxDBGrid1 = MakePageGrid(owner, QStringLiteral("dxDBGrid1"), false);
    sqlSplit->addWidget(PageGridWidget(dxDBGrid1));
    // Only the result grid grows when the splitter gets taller; the SQL text keeps its size.
    sqlSplit->setStretchFactor(1, 1);
    sqlLay->addWidget(sqlSplit, 1);

    // The users' grid above their buttons and the navigator.
    QVBoxLayout* usersLay = makePanel(pnlUsers, QStringLiteral("  Список пользователей"));
    dxDBGrid2 = MakePageGrid(owner, QStringLiteral("dxDBGrid2"), true);
    SetPageGridUsers(dxDBGrid2);
    AddPageGridColumn(dxDBGrid2, QStringLiteral("UID"), QStringLiteral("Номер"), 0);
    AddPageGridColumn(dxDBGrid2, QStringLiteral("GID"), QStringLiteral("Группа"), 0);
    AddPageGridColumn(dxDBGrid2, QStringLiteral("FIO"), QStringLiteral("Имя пользователя"), 260);
    // The users' rows are sorted by the first column, UID.
    SortPageGridColumn(dxDBGrid2, 0);
    usersLay->addWidget(PageGridWidget(dxDBGrid2), 1);
    auto* userButtons = new QHBoxLayout;
    SpeedButton17 = captionButton(pnlUsers, QStringLiteral("Сменить пароль"), QStyle::SP_DialogResetButton);
    SpeedButton18 = captionButton(pnlUsers, QStringLiteral("Ключи электронной подписи"), QStyle::SP_MessageBoxWarning);
    userButtons->addWidget(SpeedButton17);
    userButtons->addWidget(SpeedButton18);
    userButtons->addStretch();
    DBNavigator3 = makeNavigator(owner);
    userButtons->addWidget(DBNavigator3->Widget());
    usersLay->addLayout(userButtons);
}

void TfrmJournalMain::buildMenus() {
    QMenu* conn = menuBar()->addMenu(QStringLiteral("Соединение"));
    itmConnect = conn->addAction(QStringLiteral("Установить/завершить соединение"));
    // The shortcut is the one kNotConnectedText tells the user to press.
    itmConnect->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    N8 = conn->addAction(QStringLiteral("Создать новую БД"));
    conn->addSeparator();
    N3 = conn->addAction(QStringLiteral("Выход"));
    N3->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    QMenu* help = menuBar()->addMenu(QStringLiteral("Справка"));
    N7 = help->addAction(QStringLiteral("О программе..."));
    QObject::connect(itmConnect, &QAction::triggered, this, Guarded([this] { ToolButton1Click(); }));
    QObject::connect(N8, &QAction::triggered, this, Guarded([this] { N8Click(); }));
    // The close button's road: whatever asks before closing still asks.
    QObject::connect(N3, &QAction::triggered, this, Guarded([this] { close(); }));
    QObject::connect(N7, &QAction::triggered, this, Guarded([this] { N7Click(); }));

    PopupMenu1 = new QMenu(this);
    N4 = PopupMenu1->addAction(QStringLiteral("Добавить"));
    N6 = PopupMenu1->addAction(QStringLiteral("Удалить"));
    N5 = PopupMenu1->addAction(QStringLiteral("Изменить"));
    PopupMenu1->addSeparator();
    N26 = PopupMenu1->addAction(QStringLiteral("Свойства"));
    N14 = PopupMenu1->addAction(QStringLiteral("Безопасность"));
    // Only the security command starts enabled; the other four wait to be enabled.
    for (QAction* a : {N4, N6, N5, N26}) a->setEnabled(false);
    QObject::connect(N4, &QAction::triggered, this, Guarded([this] { ToolButton3Click(); }));
    QObject::connect(N6, &QAction::triggered, this, Guarded([this] { ToolButton4Click(); }));
    QObject::connect(N5, &QAction::triggered, this, Guarded([this] { ToolButton2Click(); }));
    QObject::connect(N26, &QAction::triggered, this, Guarded([this] { N26Click(); }));
    QObject::connect(N14, &QAction::triggered, this, Guarded([this] { btnPermissionsMagClick(); }));
    MagTree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(MagTree, &QWidget::customContextMenuRequested, this,
                     Guarded([this](const QPoint& p) { PopupMenu1->popup(MagTree->viewport()->mapToGlobal(p)); }));

    PopupMenu2 = new QMenu(this);
    EqAddItem = PopupMenu2->addAction(QStringLiteral("Добавить"));
    EqDeleteItem = PopupMenu2->addAction(QStringLiteral("Удалить"));
    PopupMenu2->addSeparator();
    EqCopyItem = PopupMenu2->addAction(QStringLiteral("Копировать"));
    EqPasteItem = PopupMenu2->addAction(QStringLiteral("Вставить"));
    for (QAction* a : {EqAddItem, EqDeleteItem, EqCopyItem, EqPasteItem}) a->setEnabled(false);
    EquipTree->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(EquipTree, &QWidget::customContextMenuRequested, this,
                     Guarded([this](const QPoint& p) { PopupMenu2->popup(EquipTree->viewport()->mapToGlobal(p)); }));

    PopupMenu3 = new QMenu(this);
    // Needs PopupMenu3 to exist already.
    buildPropsCommands();

    // Commands enabled by the connection start disabled.
    for (QToolButton* b : {AddRefButton, DelRefButton, RenameRefButton, SpeedButton3, SpeedButton4, SpeedButton7,
                           SpeedButton13, SpeedButton8, SpeedButton15})
        b->setEnabled(false);
}

void TfrmJournalMain::SetStatusText(const QString& text) { StatusBar1->setText(text); }

void TfrmJournalMain::ToolButton1Click() {
    // Does nothing while no handler is set.
    if (OnShowConnect) OnShowConnect();
}

// True only with a DM whose server is connected; otherwise it warns and returns false.
bool TfrmJournalMain::RequireConnection() {
    if (DM && DM->Server->Connected()) return true;
    MessageBoxes::Warning(kNotConnectedText);
    return false;
}

bool TfrmJournalMain::RequireDatabase() {
    if (!RequireConnection()) return false;
    // The journal data of a complete database is loaded (or its tree is
    // there to work on).
    if (RefListCreated || MagTreeCtl) return true;
    MessageBoxes::Warning(kNoTablesText);
    return false;
}

void TfrmJournalMain::N8Click() {
    if (!RequireConnection()) return;
    frmDBCreate->exec();
}

// The about text is the window title, plus a version line only when the application version is not
// empty.
void TfrmJournalMain::N7Click() {
    const QString version = QCoreApplication::applicationVersion();
    QString text = windowTitle();
    if (!version.isEmpty()) text += QStringLiteral("\r\nВерсия ") + version;
    MessageBoxes::Show(text, QStringLiteral("О программе"), MsgIcon::Information, MsgButtons::Ok);
}

void TfrmJournalMain::SpeedButton5Click() { panels->setCurrentWidget(pnlStructure); }
void TfrmJournalMain::SpeedButton6Click() { panels->setCurrentWidget(pnlReferences); }
void TfrmJournalMain::SpeedButton1Click() { panels->setCurrentWidget(pnlSQLEditor); }
void TfrmJournalMain::SpeedButton11Click() { panels->setCurrentWidget(pnlUsers); }

// Every activation that is not suppressed in changeEvent returns the window to the structure
// panel.
void TfrmJournalMain::FormActivate() { panels->setCurrentWidget(pnlStructure); }

void TfrmJournalMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        // Without a window manager the window is activated by the click on it,
        // and the activation may come after the click has been handled: the
        // click, meant for the window as the user saw it, is not undone.
        if (isActiveWindow()) {
            if (!pressedInactive_ && !keepPanelOnReturn_) FormActivate();
            keepPanelOnReturn_ = false;
        }
        // Cleared on every activation change, deactivation included, so an old press cannot hold
        // back a later return.
        pressedInactive_ = false;
    }
    QMainWindow::changeEvent(event);
}

bool TfrmJournalMain::eventFilter(QObject* watched, QEvent* event) {
    // Only presses on the window's own handle while it is inactive count. The filter never
    // consumes an event; all of them go on to the base class.
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress && !isActiveWindow())
        pressedInactive_ = true;
    return QMainWindow::eventFilter(watched, event);
}

void TfrmJournalMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Presses reach the window's handle before any of its widgets.
    if (QWindow* handle = windowHandle()) {
        // The handle exists once the window is shown, which is why the filter goes in here.
        // Removing it first keeps a single registration however many times the window is shown.
        handle->removeEventFilter(this);
        handle->installEventFilter(this);
    }
    FormShow();
}

// Writes and fits the heading rows of both grids each time the window is shown.
void TfrmJournalMain::FormShow() {
    const QStringList heads1 = {QStringLiteral("Поле"), QStringLiteral("Тип"), QStringLiteral("Размер")};
    for (int i = 0; i < heads1.size(); ++i) StringGrid1->SetCells(i, 0, heads1[i]);
    fitGridHeads(StringGrid1, heads1);
    const QStringList heads3 = {QStringLiteral("Поле"), QStringLiteral("Тип"), QStringLiteral("Размер"),
                                QStringLiteral("Русское имя"), QStringLiteral("Справочник"),
                                QStringLiteral("След. номер"), QStringLiteral("Безопасность")};
    for (int i = 0; i < heads3.size(); ++i) StringGrid3->SetCells(i, 0, heads3[i]);
    fitGridHeads(StringGrid3, heads3);
    // Handled after the window has appeared, as if the user chose the item.
    if (!DM || !DM->Server->Connected()) QTimer::singleShot(0, this, Guarded([this] { ToolButton1Click(); }));
}

TdxTreeListNode* TfrmJournalMain::SelectedMag() const {
    // Returns the first selected node, or null when nothing is selected.
    return MagTree->SelectionCount() > 0 ? MagTree->Selections(0) : nullptr;
}

TdxTreeListNode* TfrmJournalMain::CurrentMag() const {
    // Null when the remembered node is no longer in the tree, for example after the tree is
    // rebuilt.
    return CurMagNode && MagTree->Contains(CurMagNode) ? CurMagNode : nullptr;
}

void TfrmJournalMain::MagTreeClick() { ShowNodeForms(); }
void TfrmJournalMain::MagTreeKeyUp() { ShowNodeForms(); }

void TfrmJournalMain::ShowNodeForms() {
    tblEdit->clear();
    // Row 0 holds the headings, so clearing starts at row 1.
    for (int r = 1; r < StringGrid1->RowCount(); ++r)
        for (int c = 0; c < 3; ++c) StringGrid1->SetCells(c, r, QString());
    TdxTreeListNode* node = SelectedMag();
    if (node) {
        auto* info = node->DataAs<TInfo>();
        CurMagNode = node;
        // A node without info leaves the table, path and description empty.
        CurMagTable = info ? info->ExtTable : QString();
        CurMagPath = info ? info->FullPath : QString();
        CurMagFullDesc = info ? info->FullDescription : QString();
        UpdateFieldsPage(node);
        UpdateFormsPage(node);
    } else {
        EnableFields(false);
        bitbtn1->setEnabled(false);
        bitbtn3->setEnabled(false);
    }
}

void TfrmJournalMain::ToolButton3Click() {
    if (!RequireDatabase()) return;
    // An empty tree may be a journal list that connecting could not read. A
    // new journal's identifier must differ from the others', so the list is
    // read again first: put right meanwhile, it shows; still unreadable,
    // nothing is added and the user learns which list and why.
    if (MagTree->Count() == 0) {
        try {
            FillMagTree(MagTree);
            MagTree->FullExpand();
        } catch (const ENotInCodePage& e) {
            MessageBoxes::Error(QStringLiteral("Невозможно добавить журнал.\n") + e.message());
            return;
        }
    }
    // The dialog's result is not checked; the tree is sorted again either way.
    NodeForm->ExecuteAppend();
    if (MagTree->AutoSort()) MagTree->AlphaSort();
}

void TfrmJournalMain::ToolButton2Click() {
    TdxTreeListNode* node = SelectedMag();
    if (!node) return;
    auto* info = node->DataAs<TInfo>();
    if (!info) return;
    QString ident = info->FullPath;
    // QString::remove drops every occurrence of the parent's path, and then every backquote. If
    // the node's path is `root``sub` and the parent's is `root`, this leaves `sub`, and then sub.
    if (TdxTreeListNode* parent = node->Parent()) ident.remove(NodeFullPath(parent));
    ident.remove(u'`');
    // Only a root journal has a badge; without a MAGS row its editor shows none.
    std::optional<QByteArray> badge;
    // A root journal without a stored badge gets an empty array, while a child gets no value at
    // all.
    if (node->Level() == 0) badge = DM->MagBadge(info->FullPath).value_or(QByteArray());
    const auto answer = NodeForm->ExecuteRename({node->Values(0).toString(), ident, badge});
    // The references page shows no book afterwards, as after every rename.
    DataSource1->SetDataSet(nullptr);
    // The rename has rewritten the row by then: the badge goes by the path.
    if (answer.Badge) DM->StoreMagBadge(info->FullPath, *answer.Badge);
}

void TfrmJournalMain::ToolButton4Click() {
    TdxTreeListNode* node = SelectedMag();
    if (!node) return;
    auto* info = node->DataAs<TInfo>();
    if (!info) return;
    if (!MessageBoxes::AskOkCancel(QStringLiteral("Удалить журнал \"") + node->Values(0).toString() +
                                       QStringLiteral("\" ?"),
                                   QStringLiteral("Удаление")))
        return;
    try {
        // The extension table is passed only for a root journal; a child passes an empty string.
        DM->CascadingDelete(info->FullPath, node->Level() == 0 ? info->ExtTable : QString());
    } catch (...) {
        // Nothing was deleted: show the tree as the database holds it.
        RebuildMagTree();
        // The exception is passed on after the tree is rebuilt.
        throw;
    }
    // Forgets CurMagNode if it is the deleted node or lies below it. Contains is checked first, so
    // HasAsParent runs only on a node still in the tree.
    if (CurMagNode == node || (CurMagNode && MagTree->Contains(CurMagNode) && CurMagNode->HasAsParent(node)))
        CurMagNode = nullptr;
    node->Delete();
    // Pictures are set again because deleting changes the tree's shape.
    SetMagTreeImages(MagTree);
    tblEdit->clear();
    EnableFields(false);
    // Shrinks the column grid to the heading row plus one row.
    StringGrid1->SetRowCount(2);
    StringGrid1->SetCells(0, 1, QString());
    StringGrid1->SetCells(1, 1, QString());
    if (MagTree->AutoSort()) MagTree->AlphaSort();
}

void TfrmJournalMain::N26Click() {
    TdxTreeListNode* node = SelectedMag();
    if (!node) return;
    auto* info = node->DataAs<TInfo>();
    // Two lines, as the carriage return breaks the caption.
    Props->Execute({node->Values(0).toString(), info ? info->FullPath : QString(), info ? info->ExtTable : QString(),
                    QStringLiteral("Таблица  \nрасширения")});
}

void TfrmJournalMain::SpeedButton14Click() {
    if (!RequireDatabase()) return;
    // Refreshes the journal tree's full descriptions against the Mags table.
    DM->UpdateFullDescription(MagTree, QStringLiteral("Mags"));
}

