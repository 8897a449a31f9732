/*
 * Runs the report designer window: it builds the menus, toolbar and tool palette, and gives each
 * report page and dialog page of the report its own tab holding a TfrPageSurface. The selection is
 * kept as object names and resolved against the current page each time it is read. Each edit goes
 * through Change or CommitSnapshot, which save the whole report as bytes before the edit and push
 * those bytes on the undo stack only when the report really changed; Undo and Redo reload such
 * snapshots. Saving goes to the designer's OnSaveReport event when one is set, otherwise to a
 * file, and closing first asks whether to save unsaved changes.
 */
#include "platform/report/designer/DesignerForm.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamText.h"
#include "platform/designer/DesignClipboard.h"
#include "platform/report/designer/DesignerDialogs.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/report/designer/PageSurface.h"
#include "platform/report/model/DialogControls.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/Views.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

namespace {
// Most undo snapshots kept; pushUndo drops the oldest once there are more than this.
constexpr int kUndoLimit = 200;
// Paste reads only data stored under this format; CopySelection also puts the same text on the
// clipboard as plain text.
constexpr const char* kReportMimeType = "application/x-journal-admin-report-objects";
// Filter for the open and save dialogs; SaveReportAs adds ".frf" to a chosen name that has no
// suffix.
const QString kReportFilter = QStringLiteral("Файл отчета (*.frf)");

// Only objects this designer copied can be pasted into a report.
QByteArray reportObjectsText(const QMimeData* mime) {
    // A null mime object or one without the report format gives empty bytes.
    return mime ? mime->data(QString::fromLatin1(kReportMimeType)) : QByteArray();
}
// Text of only whitespace counts as nothing to paste.
bool holdsReportObjects(const QMimeData* mime) { return !reportObjectsText(mime).trimmed().isEmpty(); }

// One band type with the prefix its new bands are named after and its caption in the band menu and
// status line.
struct BandKind {
    TfrBandType type;
    const char* name;
    const char* caption;
};
// The order here is the order of the band menu; a type missing from the table has an empty caption
// and the name prefix "Band".
const BandKind kBandKinds[] = {
    {btReportTitle, "ReportTitle", "Заголовок отчета"},
    {btReportSummary, "ReportSummary", "Итог отчета"},
    {btPageHeader, "PageHeader", "Заголовок страницы"},
    {btPageFooter, "PageFooter", "Подвал страницы"},
    {btColumnHeader, "ColumnHeader", "Заголовок колонки"},
    {btColumnFooter, "ColumnFooter", "Подвал колонки"},
    {btMasterHeader, "MasterHeader", "Заголовок данных 1 уровня"},
    {btMasterData, "MasterData", "Данные 1 уровня"},
    {btMasterFooter, "MasterFooter", "Подвал данных 1 уровня"},
    {btDetailHeader, "DetailHeader", "Заголовок данных 2 уровня"},
    {btDetailData, "DetailData", "Данные 2 уровня"},
    {btDetailFooter, "DetailFooter", "Подвал данных 2 уровня"},
    {btGroupHeader, "GroupHeader", "Заголовок группы"},
    {btGroupFooter, "GroupFooter", "Подвал группы"},
    {btChild, "Child", "Дочерняя полоса"},
};

// One palette tool: the class it inserts, its button caption and the prefix for names of new
// objects; dialog tools are enabled only on dialog pages.
struct ToolKind {
    const TClassInfo* cls;
    const char* caption;
    const char* prefix;
    bool dialog;   // a dialog-page control
    bool chart;
};
// Built afresh on each call; the order is the palette order.
std::vector<ToolKind> toolKinds() {
    return {
        {&TfrMemoView::StaticClass(), "Текст", "Memo", false, false},
        {&TfrPictureView::StaticClass(), "Рисунок", "Picture", false, false},
        {&TfrLineView::StaticClass(), "Линия", "Line", false, false},
        {&TfrShapeView::StaticClass(), "Фигура", "Shape", false, false},
        {&TfrChartView::StaticClass(), "Диаграмма", "Chart", false, true},
        {&TfrLabelControl::StaticClass(), "Надпись", "Label", true, false},
        {&TfrEditControl::StaticClass(), "Поле ввода", "Edit", true, false},
        {&TfrComboBoxControl::StaticClass(), "Список", "ComboBox", true, false},
        {&TfrDateEditControl::StaticClass(), "Дата", "DateEdit", true, false},
        {&TfrCheckBoxControl::StaticClass(), "Флажок", "CheckBox", true, false},
        {&TfrButtonControl::StaticClass(), "Кнопка", "Button", true, false},
    };
}

// Looked up by class identity, e.g. TfrMemoView gives "Memo", so UniqueName names a first text
// object "Memo1"; classes not in the tool list get "Object".
QString prefixOf(const TClassInfo& cls) {
    for (const ToolKind& k : toolKinds())
        if (k.cls == &cls) return QString::fromLatin1(k.prefix);
    return QStringLiteral("Object");
}

// Every object and nested object of a pasted tree.
void collectObjects(TStreamObject& o, std::vector<TStreamObject*>& out) {
    // Depth first, parent before children; the pointers stay valid only while the vectors holding
    // the objects are not resized.
    out.push_back(&o);
    for (TStreamObject& c : o.children) collectObjects(c, out);
}
}  // namespace

// Empty for a type not in the table.
QString frBandTypeCaption(TfrBandType type) {
    for (const BandKind& k : kBandKinds)
        if (k.type == type) return QString::fromUtf8(k.caption);
    return QString();
}

// Used as the name prefix of new bands, e.g. "MasterData" for btMasterData.
QString frBandTypeName(TfrBandType type) {
    for (const BandKind& k : kBandKinds)
        if (k.type == type) return QString::fromLatin1(k.name);
    return QStringLiteral("Band");
}

// A replaceable static hook; the default shows the standard Qt file dialogs, which return an empty
// name on Cancel, and callers treat empty as nothing chosen.
std::function<QString(QWidget*, const QString&, const QString&, bool)> TfrDesignerForm::AskFileName =
    [](QWidget* parent, const QString& caption, const QString& filter, bool save) {
        return save ? QFileDialog::getSaveFileName(parent, caption, QString(), filter)
                    : QFileDialog::getOpenFileName(parent, caption, QString(), filter);
    };

// The menus are built before the palette because buildPalette hides actAddDialog, and the status
// label exists before the first AddPage because AddPage ends in updateActions, which writes to it.
TfrDesignerForm::TfrDesignerForm(TfrReport* report, TfrDesigner* designer, QWidget* parent)
    : QDialog(parent), Report(report), Designer(designer) {
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1100, 780);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildMenus();
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    buildPalette();
    middle->addWidget(Palette);
    Pages = new QTabWidget(this);
    Pages->setTabPosition(QTabWidget::South);
    middle->addWidget(Pages, 1);
    layout->addWidget(ToolBar);
    layout->addLayout(middle, 1);
    StatusLabel = new QLabel(this);
    StatusLabel->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(StatusLabel);
    // The selection belongs to one page, so switching tabs drops it; the switches rebuildTabs
    // makes itself are ignored so a rebuild keeps the selection.
    connect(Pages, &QTabWidget::currentChanged, this, Guarded([this] {
        if (rebuilding_) return;
        clearSelection();
        updateActions();
    }));
    // An empty report gets a first page, but without an undo step and without counting as a
    // change, so a fresh designer does not look edited.
    if (Report->Pages().isEmpty() && Report->DialogPages().isEmpty()) AddPage(), undo_.clear(), Modified = false;
    // With a save event the title shows this name instead of the report's file name, and raiseSave
    // passes it to the event.
    if (Designer && Designer->OnSaveReport) storedName_ = Report->FileName;
    // Bytes of the report as last kept; OpenReport compares an opened report with them.
    kept_ = Snapshot();
    rebuildTabs(0);
    updateCaption();
    if (Designer && Designer->OnShow) Designer->OnShow();
}

TfrDesignerForm::~TfrDesignerForm() = default;

void TfrDesignerForm::buildMenus() {
    QStyle* st = style();
    auto* bar = new QMenuBar(this);
    // The constructor has already set a QVBoxLayout on the form, so this cast holds.
    static_cast<QVBoxLayout*>(layout())->setMenuBar(bar);
    QMenu* file = bar->addMenu(QStringLiteral("Файл"));
    actNew = file->addAction(st->standardIcon(QStyle::SP_FileIcon), QStringLiteral("Новый отчет"), this, Guarded([this] { NewReport(); }));
    // Opening clears the undo and redo stacks, so the question comes before the file dialog.
    actOpen = file->addAction(st->standardIcon(QStyle::SP_DialogOpenButton), QStringLiteral("Открыть..."), this, Guarded([this] {
        // Opening a file cannot be undone: unsaved work is offered for saving first.
        if (!mayDropChanges()) return;
        const QString name = AskFileName(this, QStringLiteral("Открыть отчет"), kReportFilter, false);
        if (!name.isEmpty()) OpenReport(name);
    }));
    actSave = file->addAction(st->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Сохранить"), this, Guarded([this] { SaveReport(); }));
    actSave->setShortcut(QKeySequence::Save);
    actSaveAs = file->addAction(QStringLiteral("Сохранить как..."), this, Guarded([this] { SaveReportAs(); }));
    file->addSeparator();
    actPreview = file->addAction(st->standardIcon(QStyle::SP_FileDialogContentsView), QStringLiteral("Просмотр"), this,
                                 Guarded([this] { PreviewReport(); }));
    actPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    actClose = file->addAction(QStringLiteral("Закрыть"), this, Guarded([this] { close(); }));

    QMenu* edit = bar->addMenu(QStringLiteral("Правка"));
    actUndo = edit->addAction(st->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Отменить"), this, Guarded([this] { Undo(); }));
    actUndo->setShortcut(QKeySequence::Undo);
    actRedo = edit->addAction(st->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Повторить"), this, Guarded([this] { Redo(); }));
    actRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    edit->addSeparator();
    actCut = edit->addAction(QStringLiteral("Вырезать"), this, Guarded([this] { CutSelection(); }));
    actCut->setShortcut(QKeySequence::Cut);
    actCopy = edit->addAction(QStringLiteral("Копировать"), this, Guarded([this] { CopySelection(); }));
    actCopy->setShortcut(QKeySequence::Copy);
    actPaste = edit->addAction(QStringLiteral("Вставить"), this, Guarded([this] { Paste(); }));
    actPaste->setShortcut(QKeySequence::Paste);
    // Paste is tied to the clipboard check above, which holds only for data in the report objects
    // format.
    FollowClipboard(this, holdsReportObjects, {actPaste});
    actDelete = edit->addAction(st->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("Удалить"), this, Guarded([this] { DeleteSelection(); }));
    actDelete->setShortcut(QKeySequence::Delete);
    actSelectAll = edit->addAction(QStringLiteral("Выделить все"), this, Guarded([this] { SelectAll(); }));
    actSelectAll->setShortcut(QKeySequence::SelectAll);
    edit->addSeparator();
    // Properties are edited for exactly one selected object; with two or more the action does
    // nothing.
    actEdit = edit->addAction(QStringLiteral("Свойства объекта..."), this, Guarded([this] {
        const QList<TfrComponent*> sel = Selection();
        if (sel.size() == 1) EditObject(sel[0]);
    }));

    QMenu* rep = bar->addMenu(QStringLiteral("Отчет"));
    actAddPage = rep->addAction(QStringLiteral("Добавить страницу"), this, Guarded([this] { AddPage(); }));
    actAddDialog = rep->addAction(QStringLiteral("Добавить диалог"), this, Guarded([this] { AddDialogPage(); }));
    actDeletePage = rep->addAction(QStringLiteral("Удалить страницу"), this, Guarded([this] { DeletePage(); }));
    rep->addSeparator();
    actPageSetup = rep->addAction(QStringLiteral("Параметры страницы..."), this, Guarded([this] { PageSetup(); }));
    actDictionary = rep->addAction(QStringLiteral("Словарь данных..."), this, Guarded([this] { ShowDictionary(); }));
    for (QAction* a : {actNew, actOpen, actSave, actSaveAs, actPreview, actClose, actUndo, actRedo, actCut, actCopy,
                       actPaste, actDelete, actSelectAll, actEdit, actAddPage, actAddDialog, actDeletePage,
                       actPageSetup, actDictionary})
        addAction(a);   // shortcuts work wherever the focus is

    ToolBar = new QToolBar(this);
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* a : {actNew, actOpen, actSave}) ToolBar->addAction(a);
    ToolBar->addSeparator();
    for (QAction* a : {actUndo, actRedo}) ToolBar->addAction(a);
    ToolBar->addSeparator();
    ToolBar->addAction(actDelete);
    ToolBar->addSeparator();
    // These three get a caption on the toolbar: text only when the action has no icon, text beside
    // the icon otherwise.
    for (QAction* a : {actPageSetup, actDictionary, actPreview}) {
        ToolBar->addAction(a);
        if (auto* b = qobject_cast<QToolButton*>(ToolBar->widgetForAction(a)))
            b->setToolButtonStyle(a->icon().isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    }
    // Short toolbar captions; the menus keep the longer texts.
    actPageSetup->setIconText(QStringLiteral("Страница"));
    actDictionary->setIconText(QStringLiteral("Словарь"));
}

void TfrDesignerForm::buildPalette() {
    Palette = new QToolBar(this);
    Palette->setOrientation(Qt::Vertical);
    Palette->setToolButtonStyle(Qt::ToolButtonTextOnly);
    BandButton = new QToolButton(Palette);
    BandButton->setText(QStringLiteral("Полоса"));
    BandButton->setToolTip(QStringLiteral("Вставить полосу"));
    // A click opens the band menu at once; the button itself triggers nothing.
    BandButton->setPopupMode(QToolButton::InstantPopup);
    BandMenu = new QMenu(BandButton);
    for (const BandKind& k : kBandKinds) {
        const TfrBandType type = k.type;
        // The type is captured by value, so each menu item inserts its own band type.
        BandMenu->addAction(QString::fromUtf8(k.caption), this, Guarded([this, type] { InsertBand(type); }));
    }
    BandButton->setMenu(BandMenu);
    Palette->addWidget(BandButton);
    Palette->addSeparator();
    Tools = new QActionGroup(this);
    // Exclusive: checking a tool unchecks the others, so exactly one tool is checked at a time.
    Tools->setExclusive(true);
    actSelectTool = Palette->addAction(QStringLiteral("Выбор"));
    actSelectTool->setCheckable(true);
    actSelectTool->setChecked(true);
    Tools->addAction(actSelectTool);
    // The select tool means no class is waiting to be inserted.
    connect(actSelectTool, &QAction::triggered, this, Guarded([this] { insertClass_ = nullptr; }));
    bool dialogSeparator = false;
    for (const ToolKind& k : toolKinds()) {
        // Dialog controls and the chart are offered only when available; with dialog controls
        // missing the "add dialog" action is hidden below as well.
        if (k.dialog && !frDialogControlsAvailable()) continue;
        if (k.chart && !frChartObjectAvailable()) continue;
        // One separator, placed before the first dialog control.
        if (k.dialog && !dialogSeparator) Palette->addSeparator(), dialogSeparator = true;
        QAction* a = Palette->addAction(QString::fromUtf8(k.caption));
        a->setCheckable(true);
        // The class name lets SetInsertClass find the action of a class, and the property lets
        // updateActions enable it only on the matching kind of page.
        a->setData(k.cls->Name());
        a->setProperty("dialogTool", k.dialog);
        Tools->addAction(a);
        const TClassInfo* cls = k.cls;
        connect(a, &QAction::triggered, this, Guarded([this, cls] { insertClass_ = cls; }));
    }
    if (!frDialogControlsAvailable()) actAddDialog->setVisible(false);
}

// --- tabs and refresh --------------------------------------------------------------------

void TfrDesignerForm::rebuildTabs(int current) {
    // Makes the tab handler skip the current-tab changes caused by removing and adding tabs.
    rebuilding_ = true;
    // A negative index means the tab shown before the rebuild.
    if (current < 0) current = Pages->currentIndex();
    // The surfaces are deleted with their tabs, so the surfaces of pages that no longer exist go
    // away too.
    while (Pages->count() > 0) {
        QWidget* w = Pages->widget(0);
        Pages->removeTab(0);
        delete w;
    }
    int n = 0;
    // Tabs follow the order of the report's component list; only report pages and dialog pages get
    // one, report pages numbered in order and dialog pages shown by name.
    for (TComponent* c : Report->ComponentList()) {
        auto* page = dynamic_cast<TfrComponent*>(c);
        if (!dynamic_cast<TfrPage*>(c) && !dynamic_cast<TfrDialogPage*>(c)) continue;
        auto* scroll = new QScrollArea;
        scroll->setWidget(new TfrPageSurface(this, page));
        scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QString caption = dynamic_cast<TfrPage*>(c) ? QStringLiteral("Страница %1").arg(++n)
                                                         : QStringLiteral("Диалог: %1").arg(page->Name());
        Pages->addTab(scroll, caption);
    }
    // Out-of-range indexes are clamped: asking for tab 5 with 3 tabs shows tab 2, and with no tabs
    // the index is 0.
    Pages->setCurrentIndex(std::clamp(current, 0, std::max(0, Pages->count() - 1)));
    rebuilding_ = false;
    updateActions();
}

TfrPageSurface* TfrDesignerForm::CurrentSurface() const {
    // Null when no tab exists; every tab widget built by rebuildTabs is a scroll area holding a
    // page surface.
    auto* scroll = qobject_cast<QScrollArea*>(Pages->currentWidget());
    return scroll ? static_cast<TfrPageSurface*>(scroll->widget()) : nullptr;
}

TfrComponent* TfrDesignerForm::CurrentPage() const {
    TfrPageSurface* s = CurrentSurface();
    return s ? s->Page() : nullptr;
}

// Resizes and repaints every page surface, not only the one on screen, then refreshes the actions
// and the status line.
void TfrDesignerForm::Refresh() {
    for (int i = 0; i < Pages->count(); ++i)
        if (auto* scroll = qobject_cast<QScrollArea*>(Pages->widget(i))) {
            auto* s = static_cast<TfrPageSurface*>(scroll->widget());
            s->UpdateSize();
            s->update();
        }
    updateActions();
}

// Called after each change of selection, page or undo state; it is also the only place the status
// line is written from the selection.
void TfrDesignerForm::updateActions() {
    const QList<TfrComponent*> sel = Selection();
    const bool any = !sel.isEmpty();
    actUndo->setEnabled(CanUndo());
    actRedo->setEnabled(CanRedo());
    actCut->setEnabled(any);
    actCopy->setEnabled(any);
    actDelete->setEnabled(any);
    actEdit->setEnabled(sel.size() == 1);
    TfrComponent* page = CurrentPage();
    const bool dialog = dynamic_cast<TfrDialogPage*>(page) != nullptr;
    actPageSetup->setEnabled(page != nullptr);
    BandButton->setEnabled(!dialog && page);
    // The last remaining page cannot be deleted.
    actDeletePage->setEnabled(Pages->count() > 1);
    for (QAction* a : Tools->actions())
        if (a != actSelectTool) a->setEnabled(a->property("dialogTool").toBool() == dialog);
    // A tool that was checked and has just been disabled by a page switch falls back to the select
    // tool.
    if (insertClass_ && Tools->checkedAction() && !Tools->checkedAction()->isEnabled()) SetInsertClass(nullptr);
    if (sel.size() == 1) {
        if (auto* b = dynamic_cast<TfrBand*>(sel[0]))
            ShowStatus(QStringLiteral("%1: %2, высота %3").arg(b->Name(), frBandTypeCaption(b->BandType)).arg(b->Height));
        else
            ShowStatus(frPartStatus(sel[0]));
    } else if (sel.size() > 1) {
        ShowStatus(QStringLiteral("Выделено объектов: %1").arg(sel.size()));
    } else {
        ShowStatus(QString());
    }
}

void TfrDesignerForm::updateCaption() {
    const QString name = !storedName_.isEmpty()       ? storedName_
                         : Report->FileName.isEmpty() ? QStringLiteral("без имени")
                                                      : QFileInfo(Report->FileName).fileName();
    setWindowTitle(QStringLiteral("Дизайнер отчетов - ") + name + (Modified ? QStringLiteral(" *") : QString()));
}

void TfrDesignerForm::setModified(bool modified) {
    Modified = modified;
    updateCaption();
}

void TfrDesignerForm::ShowStatus(const QString& text) { StatusLabel->setText(text); }

// --- selection -----------------------------------------------------------------------------

namespace {
// Names compare ignoring case; the selection keeps them in this form.
QString selectionKey(const QString& name) { return name.toLower(); }

// Only parts of the page on screen count as selected ones.
bool onPage(const TfrComponent* c, const TfrComponent* page) {
    const TfrComponent* top = c;
    while (top->Parent()) top = top->Parent();
    return top == page || c->Parent() == page;
}
}  // namespace

// Names that no longer find an object, or find one outside the current page, are left out, so the
// list can be shorter than the stored selection.
QList<TfrComponent*> TfrDesignerForm::Selection() const {
    // Counts how often the list is built, next to the count of lookups in IsSelected.
    ++SelectionCost.ListsBuilt;
    QList<TfrComponent*> out;
    out.reserve(selection_.size());
    TfrComponent* page = CurrentPage();
    for (const QString& name : selection_)
        if (TfrComponent* c = Report->FindObject(name); c && onPage(c, page)) out.append(c);
    return out;
}

// Null unless exactly one name is selected and it resolves to an object on the current page.
TfrComponent* TfrDesignerForm::SingleSelected() const {
    if (selection_.size() != 1) return nullptr;
    TfrComponent* c = Report->FindObject(selection_[0]);
    return c && onPage(c, CurrentPage()) ? c : nullptr;
}

void TfrDesignerForm::clearSelection() {
    selection_.clear();
    selectedKeys_.clear();
}

// Null and unnamed parts are skipped, as are names already taken ignoring case: "Memo1" and
// "memo1" give one entry.
void TfrDesignerForm::SetSelection(const QList<TfrComponent*>& parts) {
    clearSelection();
    selection_.reserve(parts.size());
    selectedKeys_.reserve(parts.size());
    for (TfrComponent* c : parts) {
        if (!c || c->Name().isEmpty()) continue;
        const QString key = selectionKey(c->Name());
        if (selectedKeys_.contains(key)) continue;
        selectedKeys_.insert(key);
        selection_.append(c->Name());
    }
    if (TfrPageSurface* s = CurrentSurface()) s->update();
    updateActions();
}

bool TfrDesignerForm::IsSelected(const TfrComponent* c) const {
    ++SelectionCost.Lookups;
    // Compares names ignoring case, as SetSelection stores them.
    return c && !selectedKeys_.isEmpty() && selectedKeys_.contains(selectionKey(c->Name()));
}

const TClassInfo* TfrDesignerForm::InsertClass() const { return insertClass_; }

void TfrDesignerForm::SetInsertClass(const TClassInfo* cls) {
    insertClass_ = cls;
    // Checks the action whose stored class name matches, or the select tool when cls is null; the
    // exclusive group unchecks the rest.
    for (QAction* a : Tools->actions())
        if (a == actSelectTool ? !cls : cls && a->data().toString() == cls->Name())
            a->setChecked(true);
}

// The first free number from 1: with Page1 and Page2 in the report, "Page" gives "Page3".
QString TfrDesignerForm::UniqueName(const QString& prefix) const {
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!Report->FindComponent(name)) return name;
    }
}

// --- undo ------------------------------------------------------------------------------------

QByteArray TfrDesignerForm::Snapshot() const { return Report->SaveToStream(); }

// A new edit clears the redo stack, since those steps no longer follow from the current state.
void TfrDesignerForm::pushUndo(const QByteArray& before) {
    undo_.push_back(before);
    if (undo_.size() > size_t(kUndoLimit)) undo_.erase(undo_.begin());
    redo_.clear();
    setModified(true);
}

void TfrDesignerForm::CommitSnapshot(const QByteArray& before) {
    // Bytes are compared, so an edit or dialog that changed nothing leaves no undo step and no
    // change mark; the surfaces are refreshed either way.
    if (Snapshot() != before) pushUndo(before);
    Refresh();
}

// Any exception from the edit reloads the report as it was before and is passed on, so a half-done
// edit never stays.
void TfrDesignerForm::Change(const std::function<void()>& change) {
    const QByteArray before = Snapshot();
    try {
        change();
    } catch (...) {
        restore(before);
        throw;
    }
    CommitSnapshot(before);
}

void TfrDesignerForm::restore(const QByteArray& bytes) {
    // Reloads the whole report; objects are found by name afterwards, which is why the selection
    // holds names and not pointers.
    Report->LoadFromStream(bytes);
    // Names of parts the older report does not have leave the selection, so
    // its size stays the count of selected parts.
    QList<TfrComponent*> kept;
    kept.reserve(selection_.size());
    for (const QString& name : std::as_const(selection_))
        if (TfrComponent* c = Report->FindObject(name)) kept.append(c);
    // Only when some name was lost is the selection rebuilt from the names still found.
    if (kept.size() != selection_.size()) {
        clearSelection();
        for (TfrComponent* c : kept) selection_.append(c->Name()), selectedKeys_.insert(selectionKey(c->Name()));
    }
    // Rebuilt with the tab shown before, since the surfaces refer to objects of the reloaded
    // report.
    rebuildTabs();
}

// The current state goes to the redo stack before the older one is loaded; the report counts as
// changed even when undo returns to the saved state.
void TfrDesignerForm::Undo() {
    if (undo_.empty()) return;
    redo_.push_back(Snapshot());
    const QByteArray bytes = undo_.back();
    undo_.pop_back();
    restore(bytes);
    setModified(true);
}

void TfrDesignerForm::Redo() {
    if (redo_.empty()) return;
    undo_.push_back(Snapshot());
    const QByteArray bytes = redo_.back();
    redo_.pop_back();
    restore(bytes);
    setModified(true);
}

// --- pages, bands and objects ------------------------------------------------------------------

TfrPage* TfrDesignerForm::AddPage() {
    TfrPage* page = nullptr;
    // The new page is owned by the report and takes the next free "PageN" name; rebuilding the
    // tabs then gives it the last tab, which is shown.
    Change([&] {
        page = new TfrPage(Report);
        page->SetName(UniqueName(QStringLiteral("Page")));
    });
    rebuildTabs(Pages->count());
    Pages->setCurrentIndex(Pages->count() - 1);
    return page;
}

TfrDialogPage* TfrDesignerForm::AddDialogPage() {
    TfrDialogPage* page = nullptr;
    Change([&] {
        page = new TfrDialogPage(Report);
        page->SetName(UniqueName(QStringLiteral("Dialog")));
        // A new dialog starts with the report's title as its caption.
        page->Caption = Report->Title;
    });
    rebuildTabs(Pages->count());
    Pages->setCurrentIndex(Pages->count() - 1);
    return page;
}

void TfrDesignerForm::DeletePage() {
    TfrComponent* page = CurrentPage();
    // The last remaining page is never deleted.
    if (!page || Pages->count() <= 1) return;
    const int index = Pages->currentIndex();
    Change([&] {
        // The loops walk copies of the child lists; a band's objects are deleted before the band,
        // and the bands before the page.
        for (TfrComponent* c : QList<TfrComponent*>(page->Children())) {
            for (TfrComponent* o : QList<TfrComponent*>(c->Children())) delete o;
            delete c;
        }
        delete page;
        clearSelection();
        // The tab before the deleted one is shown, or the first tab when the first page was
        // deleted.
        rebuildTabs(std::max(0, index - 1));
    });
}

TfrBand* TfrDesignerForm::InsertBand(TfrBandType type) {
    auto* page = dynamic_cast<TfrPage*>(CurrentPage());
    if (!page) return nullptr;
    TfrBand* band = nullptr;
    Change([&] {
        // The new band goes 8 pixels below the lowest existing band, or at the top margin on an
        // empty page: bands ending at 80 and 120 put it at 128.
        int top = TfrPage::MmToPx(page->TopMargin);
        for (TfrBand* b : page->Bands()) top = std::max(top, b->Top + b->Height + 8);
        band = new TfrBand(Report);
        band->SetName(UniqueName(frBandTypeName(type)));
        band->BandType = type;
        band->Top = top;
        band->Height = 40;
        // Data bands start on the journal data sets the report may use.
        if (type == btMasterData || type == btDetailData) {
            QStringList names;
            Report->Dictionary()->GetDataSetNames(names);
            QStringList enabled;
            for (const QString& n : names)
                if (Report->Dictionary()->DataSetEnabled(n)) enabled << n;
            // A master data band gets the first data set the report may use, a detail band the
            // second one, or the first when there is only one.
            if (!enabled.isEmpty()) band->DataSet = type == btDetailData ? enabled.value(1, enabled[0]) : enabled[0];
        }
        band->SetParent(page);
    });
    SetSelection({band});
    return band;
}

TfrComponent* TfrDesignerForm::InsertObject(const TClassInfo& cls, TfrComponent* container, QRect rect) {
    TfrComponent* made = nullptr;
    Change([&] {
        // The object is owned by the unique pointer until it proves to be a report object, so a
        // wrong class deletes it before the error is thrown.
        std::unique_ptr<TComponent> c(cls.CreateComponent(Report));
        made = dynamic_cast<TfrComponent*>(c.get());
        if (!made) throw EReportError(QStringLiteral("Класс %1 не является объектом отчета").arg(cls.Name()));
        c.release();
        made->SetName(UniqueName(prefixOf(cls)));
        QRect r;
        // Starts from the default size the class reports and moves it to the drawn corner; a drawn
        // rectangle with a size replaces that size.
        frPartBounds(made, r);
        r.moveTopLeft(rect.topLeft());
        if (!rect.size().isEmpty()) r.setSize(rect.size());
        if (auto* band = dynamic_cast<TfrBand*>(container))
            r.moveTop(std::clamp(r.top(), 0, std::max(0, band->Height - std::min(r.height(), band->Height))));
        if (auto* line = dynamic_cast<TfrLineView*>(made)) {
            // Drawn taller than wide: a vertical line; otherwise a horizontal one.
            const bool vertical = rect.height() > rect.width();
            line->Left = r.left(), line->Top = r.top();
            line->Width = vertical ? 0 : r.width();
            line->Height = vertical ? r.height() : 0;
        } else {
            frSetPartBounds(made, r);
        }
        // A new dialog control shows its own name as its caption.
        if (auto* k = dynamic_cast<TfrControl*>(made)) k->Caption = k->Name();
        made->SetParent(container);
    });
    // After one insertion the palette returns to the select tool.
    SetInsertClass(nullptr);
    SetSelection({made});
    return made;
}

void TfrDesignerForm::DeleteSelection() {
    // Resolved before deleting: an object is checked by name, since one deleted with its band is
    // no longer found.
    const QList<TfrComponent*> sel = Selection();
    if (sel.isEmpty()) return;
    Change([&] {
        for (TfrComponent* c : sel) {
            if (!Report->FindObject(c->Name())) continue;   // gone with its band
            for (TfrComponent* o : QList<TfrComponent*>(c->Children())) delete o;
            delete c;
        }
    });
    clearSelection();
    Refresh();
}

void TfrDesignerForm::SelectAll() {
    TfrComponent* page = CurrentPage();
    if (!page) return;
    QList<TfrComponent*> all;
    for (TfrComponent* c : page->Children()) {
        // A band's objects are selected, not the band itself; parts directly on the page, such as
        // dialog controls, are selected as they are.
        if (dynamic_cast<TfrBand*>(c)) all << c->Children();
        else all << c;
    }
    SetSelection(all);
}

// --- clipboard -------------------------------------------------------------------------------

void TfrDesignerForm::CopySelection() {
    // Nothing is put on the clipboard when nothing is selected.
    std::vector<TStreamObject> objects;
    const QList<TfrComponent*> sel = Selection();
    const QSet<TfrComponent*> selected(sel.cbegin(), sel.cend());
    for (TfrComponent* c : sel) {
        // A band brings its objects; an object of a selected band is not copied twice.
        if (c->Parent() && selected.contains(c->Parent())) continue;
        objects.push_back(ComponentToObject(c, Report));
    }
    if (objects.empty()) return;
    const QByteArray text = ObjectListToText(objects);
    // A fresh mime object every time: the clipboard owns what it is given.
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(kReportMimeType), text);
    mime->setText(QString::fromLatin1(text));
    QApplication::clipboard()->setMimeData(mime);
}

void TfrDesignerForm::CutSelection() {
    CopySelection();
    DeleteSelection();
}

void TfrDesignerForm::Paste() {
    const QByteArray text = reportObjectsText(QApplication::clipboard()->mimeData());
    if (text.trimmed().isEmpty()) return;
    TfrComponent* page = CurrentPage();
    if (!page) return;
    std::vector<TStreamObject> objects;
    try {
        // A damaged clipboard text shows its error and leaves the report untouched.
        objects = ObjectListFromText(text);
    } catch (const Exception& e) {
        MessageBoxes::Error(e.message());
        return;
    }
    // Names that clash become the first free ones.
    QSet<QString> used;
    // All names of the report, lowercased, since names clash ignoring case.
    for (TComponent* c : Report->ComponentList()) used.insert(c->Name().toLower());
    std::vector<TStreamObject*> all;
    for (TStreamObject& o : objects) collectObjects(o, all);
    // Nested objects are renamed too; the names given here are added to the used set, so two
    // pasted objects never get the same name.
    for (TStreamObject* o : all) {
        QString name = QString::fromLatin1(o->name);
        if (name.isEmpty() || used.contains(name.toLower())) {
            QString prefix = name;
            while (!prefix.isEmpty() && prefix.back().isDigit()) prefix.chop(1);
            if (prefix.isEmpty()) prefix = QStringLiteral("Object");
            for (int n = 1;; ++n) {
                name = prefix + QString::number(n);
                if (!used.contains(name.toLower())) break;
            }
            o->name = name.toLatin1();
        }
        used.insert(name.toLower());
    }
    auto* reportPage = dynamic_cast<TfrPage*>(page);
    const QList<TfrComponent*> sel = Selection();
    TfrBand* targetBand = nullptr;
    // Objects go into the selected band, the band of the first selected object, or else the first
    // band of the page.
    if (reportPage) {
        if (!sel.isEmpty()) targetBand = dynamic_cast<TfrBand*>(sel[0]) ? static_cast<TfrBand*>(sel[0])
                                                                         : dynamic_cast<TfrBand*>(sel[0]->Parent());
        if (!targetBand && !reportPage->Bands().isEmpty()) targetBand = reportPage->Bands().constFirst();
    }
    QList<TfrComponent*> pasted;
    try {
        Change([&] {
            for (TStreamObject& o : objects) {
                // Bands go to the report page, dialog controls to a dialog page and other objects
                // to the target band; whatever has nowhere to go is skipped.
                const bool band = o.className == "TfrBand";
                const TClassInfo* cls = GetClass(QString::fromLatin1(o.className));
                const bool control = cls && cls->InheritsFrom(TfrControl::StaticClass());
                TfrComponent* parent = nullptr;
                if (band) parent = reportPage;
                else if (control) parent = dynamic_cast<TfrDialogPage*>(page);
                else parent = targetBand;
                if (!parent) continue;   // nothing here can take it
                TComponent* c = ReadChildComponent(o, Report, parent);
                auto* part = dynamic_cast<TfrComponent*>(c);
                if (!part) continue;
                QRect r;
                // Pasted parts are moved two grid cells right and down, so a copy pasted onto its
                // own band does not cover the original.
                if (frPartBounds(part, r)) frSetPartBounds(part, r.translated(GridSize * 2, GridSize * 2));
                if (auto* b = dynamic_cast<TfrBand*>(part)) {
                    int top = 0;
                    // A pasted band goes 8 pixels below the lowest other band of the page.
                    for (TfrBand* other : reportPage->Bands())
                        if (other != b) top = std::max(top, other->Top + other->Height + 8);
                    b->Top = top;
                }
                pasted << part;
            }
        });
    } catch (const Exception& e) {
        MessageBoxes::Error(e.message());
        return;
    }
    // An empty result means nothing had a place to go, so the status line says so instead of
    // changing the selection.
    if (pasted.isEmpty()) ShowStatus(QStringLiteral("Вставить некуда: на странице нет полосы"));
    else SetSelection(pasted);
}

// --- editors -------------------------------------------------------------------------------------

void TfrDesignerForm::EditObject(TfrComponent* c) {
    if (!c) return;
    // Bands have their own dialog and own snapshot handling.
    if (auto* band = dynamic_cast<TfrBand*>(c)) {
        EditBand(band);
        return;
    }
    const QByteArray before = Snapshot();
    bool changed = false;
    if (auto* m = dynamic_cast<TfrMemoView*>(c)) {
        TfrMemoEditorForm editor(Report, m, this);
        changed = editor.exec() == QDialog::Accepted && editor.Apply();
    } else if (auto* pic = dynamic_cast<TfrPictureView*>(c)) {
        TfrObjectPropsForm props(Report, pic, this);
        auto* load = new QPushButton(QStringLiteral("Загрузить рисунок..."), &props);
        static_cast<QVBoxLayout*>(props.layout())->insertWidget(1, load);
        // A loaded picture is written into the object at once, before OK; a file that does not
        // load as an image only shows an error.
        connect(load, &QPushButton::clicked, &props, Guarded([&] {
            const QString name = AskFileName(&props, QStringLiteral("Рисунок"),
                                             QStringLiteral("Рисунки (*.png *.jpg *.jpeg *.bmp *.gif)"), false);
            if (name.isEmpty()) return;
            try {
                const QByteArray bytes = ReadReportFile(name);
                if (QImage().loadFromData(bytes)) pic->Picture = bytes, changed = true;
                else MessageBoxes::Error(QStringLiteral("Файл %1 не является рисунком").arg(name));
            } catch (const EReportError& e) {
                MessageBoxes::Error(e.message());
            }
        }));
        // On OK a loaded picture counts as a change even if Apply reports none; on Cancel a loaded
        // picture is undone by reloading the report as it was.
        if (props.exec() == QDialog::Accepted) changed |= props.Apply();
        else if (changed) restore(before), changed = false;
    } else {
        TfrObjectPropsForm props(Report, c, this);
        changed = props.exec() == QDialog::Accepted && props.Apply();
    }
    // One undo step covers everything the dialog changed, including a loaded picture.
    if (changed) CommitSnapshot(before);
}

void TfrDesignerForm::EditBand(TfrBand* band) {
    const QByteArray before = Snapshot();
    TfrBandPropsForm props(Report, band, this);
    if (props.exec() == QDialog::Accepted && props.Apply()) CommitSnapshot(before);
}

// A report page gets the page setup dialog, a dialog page the properties form for its caption and
// size; with no page nothing is shown.
void TfrDesignerForm::PageSetup() {
    TfrComponent* current = CurrentPage();
    const QByteArray before = Snapshot();
    bool changed = false;
    if (auto* page = dynamic_cast<TfrPage*>(current)) {
        TfrPageSetupForm setup(page, this);
        changed = setup.exec() == QDialog::Accepted && setup.Apply();
    } else if (auto* dialog = dynamic_cast<TfrDialogPage*>(current)) {
        TfrObjectPropsForm props(Report, dialog, this);
        changed = props.exec() == QDialog::Accepted && props.Apply();
    }
    if (changed) CommitSnapshot(before);
}

void TfrDesignerForm::ShowDictionary() {
    const QByteArray before = Snapshot();
    TfrDictionaryForm dict(Report, this);
    if (dict.exec() == QDialog::Accepted && dict.Apply()) CommitSnapshot(before);
}

// --- files and the save event ------------------------------------------------------------------------

void TfrDesignerForm::NewReport() {
    // A new report is one undoable edit: the report is cleared and gets a single "Page1".
    Change([&] {
        // The data sets the host ruled out stay ruled out.
        const QStringList disabled = Report->Dictionary()->DisabledDataSets.ToStringList();
        Report->Clear();
        for (const QString& d : disabled) Report->Dictionary()->DisabledDataSets.Add(d);
        auto* page = new TfrPage(Report);
        page->SetName(QStringLiteral("Page1"));
        clearSelection();
        rebuildTabs(0);
    });
}

bool TfrDesignerForm::OpenReport(const QString& fileName) {
    // Read before loading, so the list survives a file whose own list differs.
    const QStringList disabled = Report->Dictionary()->DisabledDataSets.ToStringList();
    try {
        Report->LoadFromFile(fileName);
    } catch (const EReportError& e) {
        // A failed load shows an error saying the report on screen is unchanged and returns false.
        MessageBoxes::Error(ReportReadFailureText(
            e, QStringLiteral("Файл отчета \"%1\" повреждён: отчет не открыт.").arg(fileName),
            QStringLiteral("Отчет на экране не изменён.")));
        return false;
    }
    // The data sets the host ruled out stay ruled out in a report opened
    // from a file, whatever that file's own list says.
    TStringList& now = Report->Dictionary()->DisabledDataSets;
    for (const QString& d : disabled)
        if (now.IndexOf(d) < 0) now.Add(d);
    // Opening cannot be undone: the undo and redo stacks start empty for the opened report.
    undo_.clear();
    redo_.clear();
    clearSelection();
    // A file without pages gets a "Page1", so there is always a tab to work on.
    if (Report->Pages().isEmpty() && Report->DialogPages().isEmpty()) (new TfrPage(Report))->SetName(QStringLiteral("Page1"));
    rebuildTabs(0);
    // Under a save event's name the file is imported, not yet kept there.
    const QByteArray opened = Snapshot();
    // Without a save event the opened report counts as kept; with one it counts as changed unless
    // it matches what was last kept under the event's name.
    setModified(!storedName_.isEmpty() && opened != kept_);
    if (!Modified) kept_ = opened;
    return true;
}

bool TfrDesignerForm::raiseSave(bool saveAs) {
    bool saved = false;
    // The event's own name when there is one, else the report's file name; the event may change
    // it.
    QString name = storedName_.isEmpty() ? Report->FileName : storedName_;
    Designer->OnSaveReport(Report, name, saveAs, saved);
    // The event gives back the name it kept the report under; the title shows it.
    if (saved) Report->FileName = storedName_ = name;
    return saved;
}

bool TfrDesignerForm::writeReportFile(const QString& fileName) {
    try {
        Report->SaveToFile(fileName);
    } catch (const EReportError& e) {
        MessageBoxes::Error(e.message());
        return false;
    }
    // The file name changes only after a save that succeeded, so a failed save keeps the old name.
    Report->FileName = fileName;
    return true;
}

bool TfrDesignerForm::SaveReport() {
    const bool handled = Designer && Designer->OnSaveReport;
    // Without a save event, a report that has never had a file name asks for one.
    if (!handled && Report->FileName.isEmpty()) return SaveReportAs();
    const bool saved = handled ? raiseSave(false) : writeReportFile(Report->FileName);
    // After a successful save the saved bytes become the kept state and the change mark goes.
    if (saved) kept_ = Snapshot(), setModified(false);
    return saved;
}

bool TfrDesignerForm::SaveReportAs() {
    bool saved = false;
    if (Designer && Designer->OnSaveReport) {
        saved = raiseSave(true);
    } else {
        QString name = AskFileName(this, QStringLiteral("Сохранить отчет"), kReportFilter, true);
        if (name.isEmpty()) return false;
        // "report" becomes "report.frf"; a name with any suffix, such as "report.txt", is kept as
        // given.
        if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".frf");
        saved = writeReportFile(name);
    }
    if (saved) kept_ = Snapshot(), setModified(false);
    // The title is refreshed even on failure, since raiseSave or a new file name may have changed
    // it.
    updateCaption();
    return saved;
}

void TfrDesignerForm::PreviewReport() {
    try {
        // When PrepareReport returns false no preview is shown; an error while preparing is shown
        // as a message.
        if (!Report->PrepareReport()) return;
    } catch (const EReportError& e) {
        MessageBoxes::Error(e.message());
        return;
    }
    Report->ShowPreparedReport();
}

// Escape and the other reject paths go through closeEvent, so unsaved changes are asked about
// there too.
void TfrDesignerForm::reject() { close(); }

bool TfrDesignerForm::mayDropChanges() {
    if (!Modified) return true;
    // Yes saves first, No drops the changes, Cancel keeps the designer as it is.
    const int answer = MessageBoxes::Show(QStringLiteral("Сохранить изменения в отчете?"), kCaptionConfirm,
                                          MsgIcon::Question, MsgButtons::YesNoCancel);
    // A save that fails loses nothing: it counts as Cancel.
    return answer != mrCancel && (answer != mrYes || SaveReport());
}

// The event is accepted only once the changes may be dropped; QDialog::reject then ends the dialog
// with the Rejected result.
void TfrDesignerForm::closeEvent(QCloseEvent* event) {
    // Kept open until it may close.
    event->ignore();
    RunGuarded([&] {
        if (!mayDropChanges()) return;
        event->accept();
        QDialog::reject();
    });
}
