/*
 * Implements the grid columns editor, a tool window whose three pages list the columns, the bands,
 * and the summary groups with their items of the grid passed to Open. Each list entry stores the
 * raw address of its grid object. ColumnOf, BandOf, GroupOf and ItemOf map a row back only after
 * finding that address among the grid's live objects, so a stale entry gives null. Choosing an
 * entry makes it the designer's inspected object and fills the property rows and the extended
 * inspector. Each change to the grid runs through gridStep, so the designer records it as one
 * undoable step. Afterwards the lists, the inspector's component list and its value lists are
 * updated by hand to match.
 */
#include "forms/GrColUnit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "forms/ColumnType.h"
#include "forms/DesignUnit.h"
#include "forms/Generators.h"
#include "forms/MagCtrls_grid.h"
#include "forms/PropsEdit.h"
#include "forms/PropsEdit_p.h"
#include "forms/UsUnit.h"
#include "forms/magOI.h"
#include "forms/oiUnit.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/designer/RTDesigner.h"
#include "platform/grid/DBGrid.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/Guard.h"

// Set by the constructor and cleared by the destructor, but only while it still points at that
// instance.
TGrColumns* GrColumns = nullptr;

namespace {
// Reads back the address stored by addEntry; a negative or empty row gives null. Whether the
// object still exists is not checked here.
void* objectOf(const QListWidget* list, int row) {
    const QListWidgetItem* item = row >= 0 ? list->item(row) : nullptr;
    return item ? reinterpret_cast<void*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

void addEntry(QListWidget* list, const QString& text, const void* object) {
    auto* item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(object)));
}

// Returns the inspector's pick list for the index. Without the inspector it returns a static list
// that is cleared on every call, so appends to it do not last.
QStringList& valueList(int index) {
    static QStringList none;
    none.clear();
    return oiForm ? oiForm->OI->FValueLists->GetPickColumn(index)->Items : none;
}

// A column's entry in the inspector's list, once, after the others. The
// designer lists a component new to the form as soon as the step that made
// it is recorded, so an entry it has already made moves to the end; the
// list keeps the entry it shows.
void listInInspector(TComponent* column) {
    if (!oiForm) return;
    QComboBox* box = oiForm->ComboBox1;
    // The shown entry is remembered by object, because the removal and the append shift the combo
    // box's indices.
    TComponent* current = oiForm->EntryComponent(box->currentIndex());
    if (const int i = oiForm->IndexOfComponent(column); i >= 0) box->removeItem(i);
    oiForm->AddComponentEntry(column, QStringLiteral(":  "));
    box->setCurrentIndex(oiForm->IndexOfComponent(current));
}

void setExtendedObject(TPersistent* object) {
    if (oiForm) oiForm->DreamOI->SetObject(object);
}

void inspect(TPersistent* object) {
    if (DesignForm) DesignForm->SetInspected(object);
}

// The designer's control selection, with the grid's objects no longer inspected.
void inspectSelectedControl() {
    if (DesignForm) DesignForm->SetInspected(DesignForm->FSelected.get());
}

// Not auto-default, so a button that gets the focus does not become the window's default button.
QPushButton* button(const char* caption, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setAutoDefault(false);
    return b;
}

// A list with its buttons in a column on the right.
QWidget* listPage(QListWidget* list, std::initializer_list<QPushButton*> buttons, QWidget* page) {
    auto* column = new QVBoxLayout;
    for (QPushButton* b : buttons) column->addWidget(b);
    column->addStretch(1);
    auto* lay = new QHBoxLayout(page);
    lay->addWidget(list, 1);
    lay->addLayout(column);
    return page;
}

// A list whose keyboard moves (arrows, pages, typed letters) choose the
// entry they land on, as a click does: the highlighted entry is always the
// one the inspector shows and "Удалить" deletes.
class EntryList : public QListWidget {
public:
    std::function<void()> OnChoose;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        RunGuarded([&] {
            // Only a key that moved the current row chooses an entry; other keys just pass through
            // to the list.
            const int before = currentRow();
            QListWidget::keyPressEvent(e);
            if (currentRow() == before) return;
            // A move with Ctrl leaves the old entry selected: the entry landed on is the one chosen.
            selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
            if (OnChoose) OnChoose();
        });
    }
};

// The parent may be null: the summary lists are placed by listPage's layout instead.
EntryList* entryList(QWidget* parent, std::function<void()> choose) {
    auto* list = new EntryList;
    if (parent) list->setParent(parent);
    list->OnChoose = std::move(choose);
    return list;
}

// One field of the journal as automatic creation lays it out.
struct FieldColumn {
    QString name, captionName;
    bool dateTime = false;
};
}  // namespace

// A tool window with the stay-on-top hint.
TGrColumns::TGrColumns(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    GrColumns = this;
    setObjectName(QStringLiteral("GrColumns"));
    setWindowTitle(QStringLiteral("Столбцы/секции/итоги"));
    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet3 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Столбцы"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Секции"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Группы итогов"));

    ColumnsList = entryList(TabSheet1, [this] { ColumnsListClick(); });
    SpeedButton1 = button("Добавить", TabSheet1);
    SpeedButton2 = button("Удалить", TabSheet1);
    SpeedButton5 = button("Вверх", TabSheet1);
    SpeedButton4 = button("Вниз", TabSheet1);
    SpeedButton6 = button("Очистить", TabSheet1);
    SpeedButton3 = button("Создать авт.", TabSheet1);
    listPage(ColumnsList, {SpeedButton1, SpeedButton2, SpeedButton5, SpeedButton4, SpeedButton6, SpeedButton3},
             TabSheet1);

    BandsList = entryList(TabSheet2, [this] { BandsListClick(); });
    SpeedButton7 = button("Добавить", TabSheet2);
    SpeedButton8 = button("Удалить", TabSheet2);
    SpeedButton11 = button("Вверх", TabSheet2);
    SpeedButton9 = button("Вниз", TabSheet2);
    SpeedButton12 = button("Очистить", TabSheet2);
    // Removing every band would leave the columns without one to stand in.
    SpeedButton12->setEnabled(false);
    listPage(BandsList, {SpeedButton7, SpeedButton8, SpeedButton11, SpeedButton9, SpeedButton12}, TabSheet2);

    // These have no parent here; listPage places them in the two group widgets of the summary
    // page.
    SummaryList = entryList(nullptr, [this] { SummaryListClick(); });
    ItemsList = entryList(nullptr, [this] { ItemsListClick(); });
    Button1 = button("Добавить", TabSheet3);
    Button2 = button("Удалить", TabSheet3);
    Button3 = button("Добавить", TabSheet3);
    Button4 = button("Удалить", TabSheet3);
    auto* groups = new QWidget;
    auto* items = new QWidget;
    listPage(SummaryList, {Button1, Button2}, groups);
    listPage(ItemsList, {Button3, Button4}, items);
    auto* summary = new QVBoxLayout(TabSheet3);
    summary->addWidget(new QLabel(QStringLiteral("   Группы итогов")));
    summary->addWidget(groups, 1);
    summary->addWidget(new QLabel(QStringLiteral("    Элементы итогов")));
    summary->addWidget(items, 1);

    // The delete buttons stay disabled until a choice maps to a live object.
    for (QPushButton* b : {SpeedButton2, SpeedButton8, Button2, Button4}) b->setEnabled(false);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(PageControl1);
    resize(360, 380);
    // Until a placement is stored: beside the inspector at the right edge of
    // the screen, clear of the designer's menu and palettes.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // For example, with the inspector at x 1500, the default 360-wide window goes to x 1132,
        // and never further left than the available area's left edge.
        const int right = oiForm ? oiForm->x() - 8 : area.right();
        move(qMax(area.left(), right - width()), area.top() + 96);
    }

    FormStorage1 = new TFormStorage(this, QStringLiteral("Software\\Tavrune\\Pelvastor"), QStringLiteral("TGrColumns"));

    // A click and a keyboard move in an EntryList run the same choose handler.
    connect(PageControl1, &QTabWidget::currentChanged, this, Guarded([this] { PageControl1Change(); }));
    connect(ColumnsList, &QListWidget::itemClicked, this, Guarded([this] { ColumnsListClick(); }));
    connect(BandsList, &QListWidget::itemClicked, this, Guarded([this] { BandsListClick(); }));
    connect(SummaryList, &QListWidget::itemClicked, this, Guarded([this] { SummaryListClick(); }));
    connect(ItemsList, &QListWidget::itemClicked, this, Guarded([this] { ItemsListClick(); }));
    // ColumnsList, BandsList and ItemsList get F11 and Ctrl+Up/Down through eventFilter;
    // SummaryList is not filtered.
    for (QListWidget* l : {ColumnsList, BandsList, ItemsList}) l->installEventFilter(this);
    const std::pair<QPushButton*, void (TGrColumns::*)()> handlers[] = {
        {SpeedButton1, &TGrColumns::SpeedButton1Click},   {SpeedButton2, &TGrColumns::SpeedButton2Click},
        {SpeedButton3, &TGrColumns::SpeedButton3Click},   {SpeedButton4, &TGrColumns::SpeedButton4Click},
        {SpeedButton5, &TGrColumns::SpeedButton5Click},   {SpeedButton6, &TGrColumns::SpeedButton6Click},
        {SpeedButton7, &TGrColumns::SpeedButton7Click},   {SpeedButton8, &TGrColumns::SpeedButton8Click},
        {SpeedButton9, &TGrColumns::SpeedButton9Click},   {SpeedButton11, &TGrColumns::SpeedButton11Click},
        {Button1, &TGrColumns::Button1Click},             {Button2, &TGrColumns::Button2Click},
        {Button3, &TGrColumns::Button3Click},             {Button4, &TGrColumns::Button4Click}};
    for (const auto& [b, handler] : handlers) {
        // A copy of the member pointer is captured by value for each button's lambda.
        auto h = handler;
        connect(b, &QPushButton::clicked, this, Guarded([this, h] {
            // A failing command shows its error and leaves the window usable.
            try {
                (this->*h)();
            } catch (const std::exception& e) {
                TApplication::ShowException(e);
            }
        }));
    }
}

TGrColumns::~TGrColumns() {
    if (GrColumns == this) GrColumns = nullptr;
}

// --- entries -----------------------------------------------------------------------------------

TdxDBTreeListColumn* TGrColumns::ColumnOf(int row) const {
    auto* c = static_cast<TdxDBTreeListColumn*>(objectOf(ColumnsList, row));
    // For example, when an undo removes a column, its entry is left behind; contains() then fails
    // and null is returned.
    return c && FGrid && FGrid->ColumnList().contains(c) ? c : nullptr;
}

TdxTreeListBand* TGrColumns::BandOf(int row) const {
    // Compared by address against each band still in the grid.
    void* b = objectOf(BandsList, row);
    if (!b || !FGrid) return nullptr;
    for (int i = 0; i < FGrid->Bands.Count(); ++i)
        if (FGrid->Band(i) == b) return FGrid->Band(i);
    return nullptr;
}

TdxDBGridSummaryGroup* TGrColumns::GroupOf(int row) const {
    void* g = objectOf(SummaryList, row);
    if (!g || !FGrid) return nullptr;
    for (int i = 0; i < FGrid->SummaryGroups.Count(); ++i)
        if (FGrid->SummaryGroup(i) == g) return FGrid->SummaryGroup(i);
    return nullptr;
}

TdxDBGridSummaryItem* TGrColumns::ItemOf(int row) const {
    void* item = objectOf(ItemsList, row);
    // Searches only listedGroup_, the group whose items are listed. A group that is gone leaves
    // the weak reference null, so the result is null.
    TdxDBGridSummaryGroup* group = listedGroup_.get();
    if (!item || !group) return nullptr;
    for (int i = 0; i < group->SummaryItems.Count(); ++i)
        if (group->SummaryItems.Items(i) == item) return static_cast<TdxDBGridSummaryItem*>(group->SummaryItems.Items(i));
    return nullptr;
}

void TGrColumns::SetColumnText(TdxDBTreeListColumn* column, const QString& text) {
    // Updates every entry that points at the column.
    for (int i = 0; i < ColumnsList->count(); ++i)
        if (objectOf(ColumnsList, i) == column) ColumnsList->item(i)->setText(text);
}

void TGrColumns::ReplaceColumn(TdxDBTreeListColumn* old, TdxDBTreeListColumn* fresh) {
    // The entry keeps its text and row; only its stored object changes.
    for (int i = 0; i < ColumnsList->count(); ++i)
        if (objectOf(ColumnsList, i) == old)
            ColumnsList->item(i)->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(fresh)));
}

void TGrColumns::listColumn(TdxDBTreeListColumn* column, const QString& text) {
    addEntry(ColumnsList, text, column);
}

void TGrColumns::markModified() {
    if (DesignForm) DesignForm->FModified = true;
}

void TGrColumns::gridStep(const std::function<void()>& change) {
    // Without a designer or a grid, the change runs directly and is not recorded. Otherwise the
    // designer records it as one step on FGrid. On failure the lists are rebuilt from the grid the
    // designer restored, and the error is rethrown to the button handler, which shows it.
    if (!DesignForm || !FGrid) return change();
    try {
        DesignForm->RTDesigner1->ModifyComponent(FGrid, change);
    } catch (...) {
        // The designer took the grid back to where it was before the step.
        relist();
        throw;
    }
}

void TGrColumns::relist() {
    // Rebuilds the four lists, then adds any grid column that the inspector's component list
    // lacks.
    Reopen();
    if (oiForm && FGrid)
        for (TdxDBTreeListColumn* c : FGrid->ColumnList())
            if (oiForm->IndexOfComponent(c) < 0) oiForm->AddComponentEntry(c, QStringLiteral(":  "));
}

void TGrColumns::forgetChoice(QListWidget* list) {
    // After a delete no row is current, and the extended inspector shows the grid itself.
    list->setCurrentRow(-1);
    list->clearSelection();
    setExtendedObject(FGrid);
}

TdxTreeListBand* TGrColumns::keepColumnsBand() {
    // Columns are made for band 0, as a new grid has one: a grid whose last
    // band was deleted gets it back rather than columns in no band.
    return FGrid && FGrid->Bands.Count() == 0 ? FGrid->AddBand() : nullptr;
}

void TGrColumns::listBand(TdxTreeListBand* band) {
    // Null when keepColumnsBand made no band, in which case nothing is listed.
    if (band) addEntry(BandsList, QStringLiteral("TdxTreeListBand") + QString::number(band->Index()), band);
}

// --- opening and closing -------------------------------------------------------------------------

void TGrColumns::Open(TdxDBGrid* Grid, int Page) {
    // Signals are blocked so that switching pages here does not run PageControl1Change. Any Page
    // outside the tabs passes -1.
    PageControl1->blockSignals(true);
    PageControl1->setCurrentIndex(Page >= 0 && Page < PageControl1->count() ? Page : -1);
    PageControl1->blockSignals(false);
    FGrid = Grid;
    // Every list is rebuilt from scratch. With listedGroup_ cleared, the items list stays empty
    // until a group is chosen.
    for (QListWidget* l : {ColumnsList, BandsList, SummaryList, ItemsList}) l->clear();
    listedGroup_ = nullptr;
    // The inspector's column value list is refilled with the column names in grid order, alongside
    // the list entries.
    QStringList& columns = valueList(vlColumns);
    columns.clear();
    for (TdxDBTreeListColumn* c : Grid->ColumnList()) {
        listColumn(c, QString::number(c->Index()) + QStringLiteral("  ") + c->Caption());
        columns << c->Name();
    }
    for (int i = 0; i < Grid->Bands.Count(); ++i) {
        TdxTreeListBand* b = Grid->Band(i);
        // A band without a caption shows as TdxTreeListBand plus its index, for example
        // TdxTreeListBand0.
        addEntry(BandsList, b->Caption.isEmpty() ? QStringLiteral("TdxTreeListBand") + QString::number(i) : b->Caption, b);
    }
    QStringList& groups = valueList(vlSummaryGroups);
    groups.clear();
    for (int i = 0; i < Grid->SummaryGroups.Count(); ++i) {
        TdxDBGridSummaryGroup* g = Grid->SummaryGroup(i);
        addEntry(SummaryList, g->Name, g);
        groups << g->Name;
    }
    for (QPushButton* b : {SpeedButton2, SpeedButton8, Button2, Button4}) b->setEnabled(false);
    show();
    raise();
}

void TGrColumns::Reopen() {
    // With a grid this is Open on the current page. Without one it only empties the lists and
    // disables the delete buttons.
    if (FGrid) return Open(FGrid, PageControl1->currentIndex());
    for (QListWidget* l : {ColumnsList, BandsList, SummaryList, ItemsList}) l->clear();
    listedGroup_ = nullptr;
    for (QPushButton* b : {SpeedButton2, SpeedButton8, Button2, Button4}) b->setEnabled(false);
}

void TGrColumns::closeEvent(QCloseEvent* event) {
    // The close is accepted once FormClose has run.
    RunGuarded([&] {
        FormClose();
        event->accept();
    });
}

void TGrColumns::FormClose() {
    // Drops the grid's rows and hands the inspector back to the designer's selected control,
    // passing the designer's FModified for both flags.
    props::ClearRows();
    inspectSelectedControl();
    if (DesignForm) {
        setExtendedObject(DesignForm->FSelected.get());
        ShowControlProperties(DesignForm->FSelected.get(), DesignForm->FModified, DesignForm->FModified);
    }
}

// Switching pages takes any grid object out of the inspector.
void TGrColumns::PageControl1Change() { inspectSelectedControl(); }

// --- choosing an entry ---------------------------------------------------------------------------

void TGrColumns::ColumnsListClick() {
    // A stale or empty choice shows empty rows and disables Удалить. Failures are swallowed,
    // leaving the rows cleared.
    try {
        props::ClearRows();
        TdxDBTreeListColumn* c = ColumnOf(ColumnsList->currentRow());
        SpeedButton2->setEnabled(c);
        if (!c) return props::ShowRows();
        inspect(c);
        setExtendedObject(c);
        SelectInComponentList(c);
        ShowColumnProperties(c);
    } catch (...) {
        // Choosing an entry never reports a failure; the rows stay cleared.
    }
}

void TGrColumns::BandsListClick() {
    try {
        props::ClearRows();
        TdxTreeListBand* b = BandOf(BandsList->currentRow());
        SpeedButton8->setEnabled(b);
        if (b) {
            inspect(b);
            setExtendedObject(b);
            props::AddRow(32, b->Caption, ekText);
        }
        props::ShowRows();
    } catch (...) {
    }
}

void TGrColumns::SummaryListClick() {
    try {
        props::ClearRows();
        // The rows are shown empty at once, since a group has no rows here; choosing it fills the
        // items list instead.
        props::ShowRows();
        TdxDBGridSummaryGroup* g = GroupOf(SummaryList->currentRow());
        Button2->setEnabled(g);
        if (!g) return;
        inspect(g);
        setExtendedObject(g);
        fillItems(g);
    } catch (...) {
    }
}

void TGrColumns::fillItems(TdxDBGridSummaryGroup* group) {
    // listedGroup_ records which group the items belong to, and both ItemOf and Button3Click rely
    // on it. Null only empties the list.
    ItemsList->clear();
    listedGroup_ = group;
    Button4->setEnabled(false);
    if (!group) return;
    for (int i = 0; i < group->SummaryItems.Count(); ++i)
        addEntry(ItemsList, QStringLiteral("SummuryItem") + QString::number(i), group->SummaryItems.Items(i));
}

void TGrColumns::ItemsListClick() {
    try {
        props::ClearRows();
        TdxDBGridSummaryItem* item = ItemOf(ItemsList->currentRow());
        Button4->setEnabled(item);
        if (item) {
            inspect(item);
            setExtendedObject(item);
            ShowSummaryItemProperties(item);
        }
        props::ShowRows();
    } catch (...) {
    }
}

// --- keys ----------------------------------------------------------------------------------------

bool TGrColumns::eventFilter(QObject* watched, QEvent* event) {
    return RunGuarded(false, [&] {
        if (event->type() == QEvent::KeyPress) {
            auto* e = static_cast<QKeyEvent*>(event);
            const int key = e->key();
            // F11 and Ctrl+Up/Down are consumed so the list does not also move its current row.
            // Other keys, plain arrows included, still reach the list.
            const bool handled = key == Qt::Key_F11 || ((e->modifiers() & Qt::ControlModifier) &&
                                                        (key == Qt::Key_Up || key == Qt::Key_Down));
            if (watched == ColumnsList) ColumnsListKeyDown(key, e->modifiers());
            else if (watched == BandsList) BandsListKeyDown(key, e->modifiers());
            else if (watched == ItemsList) SummaryListKeyDown(key, e->modifiers());
            if (handled) return true;
        }
        return QWidget::eventFilter(watched, event);
    });
}

namespace {
void showInspector() {
    if (DesignForm) DesignForm->Action1Execute();
}
}  // namespace

void TGrColumns::ColumnsListKeyDown(int key, Qt::KeyboardModifiers shift) {
    if (key == Qt::Key_F11) showInspector();
    if (!(shift & Qt::ControlModifier)) return;
    // Ctrl+Up and Ctrl+Down move the chosen column one place, as Вверх and Вниз do.
    if (key == Qt::Key_Up) moveColumn(-1);
    if (key == Qt::Key_Down) moveColumn(1);
}

void TGrColumns::BandsListKeyDown(int key, Qt::KeyboardModifiers shift) {
    if (key == Qt::Key_F11) showInspector();
    if (!(shift & Qt::ControlModifier)) return;
    if (key == Qt::Key_Up) moveBand(-1);
    if (key == Qt::Key_Down) moveBand(1);
}

void TGrColumns::SummaryListKeyDown(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_F11) showInspector();
}

// --- columns page ---------------------------------------------------------------------------------

void TGrColumns::SpeedButton1Click() {
    // Nothing happens without a grid or the column type dialog, when the dialog is cancelled, or
    // when no class matches the chosen index.
    if (!FGrid || !ColTypeForm || ColTypeForm->Execute() != QDialog::Accepted) return;
    const TClassInfo* cls = TColTypeForm::ColumnClass(ColTypeForm->dxPickEdit1->currentIndex());
    if (!cls) return;
    TdxDBTreeListColumn* c = nullptr;
    TdxTreeListBand* band = nullptr;
    // Restoring a missing band and creating the column form a single undo step.
    gridStep([&] {
        band = keepColumnsBand();
        c = FGrid->CreateColumn(*cls);
    });
    listBand(band);
    // A new entry reads Столбец plus the column's index, unlike Open's index-and-caption text.
    listColumn(c, QStringLiteral("Столбец ") + QString::number(c->Index()));
    listInInspector(c);
    valueList(vlColumns) << c->Name();
    markModified();
}

void TGrColumns::SpeedButton2Click() {
    const int row = ColumnsList->currentRow();
    TdxDBTreeListColumn* c = ColumnOf(row);
    if (!c) return;
    // The column leaves the inspector's list before it is destroyed, so that list does not keep
    // the deleted object.
    RemoveFromComponentList(c);
    gridStep([c] { delete c; });
    // The entry is removed only after the step succeeds; on failure gridStep has already relisted
    // everything.
    delete ColumnsList->takeItem(row);
    forgetChoice(ColumnsList);
    props::ClearRows();
    props::ShowRows();
    inspectSelectedControl();
    SpeedButton2->setEnabled(false);
    markModified();
}

void TGrColumns::moveEntry(QListWidget* list, int by, const std::function<bool(int from, int to)>& move) {
    const int row = list->currentRow();
    const int to = row + by;
    // The grid move runs first, and the entry moves only when it reports success. For example, row
    // 2 with by -1 goes to row 1, while row 0 with by -1 does nothing.
    if (row < 0 || to < 0 || to >= list->count() || !move(row, to)) return;
    list->insertItem(to, list->takeItem(row));
    list->setCurrentRow(to);
    markModified();
}

void TGrColumns::moveColumn(int by) {
    moveEntry(ColumnsList, by, [this](int from, int to) {
        TdxDBTreeListColumn* c = ColumnOf(from);
        // The list row is used as the grid index, which holds while the list and grid orders
        // agree.
        if (c) gridStep([c, to] { c->SetIndex(to); });
        return c != nullptr;
    });
}

void TGrColumns::SpeedButton5Click() { moveColumn(-1); }
void TGrColumns::SpeedButton4Click() { moveColumn(1); }

void TGrColumns::SpeedButton6Click() {
    if (FGrid) ClearColumns(FGrid);
}

void TGrColumns::ClearColumns(TdxDBGrid* Grid) {
    // A grid other than the one shown is cleared directly, outside the undo record. Clearing the
    // shown grid is a single step.
    if (Grid != FGrid.get()) return removeColumns(Grid);
    gridStep([this, Grid] { removeColumns(Grid); });
}

void TGrColumns::removeColumns(TdxDBGrid* Grid) {
    ColumnsList->clear();
    inspectSelectedControl();
    SpeedButton2->setEnabled(false);
    // Deletes from the last column down, taking each one out of the inspector's list first.
    while (Grid->ColumnCount() > 0) {
        TdxDBTreeListColumn* last = Grid->Columns(Grid->ColumnCount() - 1);
        SelectInComponentList(last);
        RemoveFromComponentList(last);
        delete last;
    }
    markModified();
}

void TGrColumns::SpeedButton3Click() {
    if (!FGrid) return;
    // The designer's own journal is preferred over the current-journal global.
    TdxTreeListNode* node = DesignForm && DesignForm->FJournal ? DesignForm->FJournal : CurMagNode;
    if (!node || !DM) throw Exception(QStringLiteral("Не выбран журнал"));
    // The journal's fields are read before any column goes, so a failing
    // query leaves the grid as it was.
    const TJournalFields journal = DM->JournalFields(node);
    QList<FieldColumn> fields;
    for (const TJournalField& f : journal) {
        QString name = f.Name;
        const QString upper = name.toUpper();
        // RECID, E_OBJECT, FULLPATH and any field for which HasLookupCompanion holds are skipped.
        // OBJECT becomes E_OBJECT when that field exists.
        if (upper == QLatin1String("RECID") || upper == QLatin1String("E_OBJECT") || upper == QLatin1String("FULLPATH") ||
            HasLookupCompanion(journal, name))
            continue;
        if (upper == QLatin1String("OBJECT") && FindJournalField(journal, QStringLiteral("E_OBJECT")))
            name = QStringLiteral("E_OBJECT");
        QString caption = name;
        if (caption.startsWith(QLatin1String("S_")) || caption.startsWith(QLatin1String("E_"))) caption = caption.mid(2);
        // For example, S_CITY keeps the name S_CITY and takes its caption from CITY.
        fields.append({name, caption, f.DataType == ftDateTime});
    }

    TdxTreeListBand* band = nullptr;
    // Removing the old columns, restoring a band and creating the new columns form a single undo
    // step.
    gridStep([&] {
        removeColumns(FGrid);
        band = keepColumnsBand();
        for (const FieldColumn& f : fields) {
            if (f.dateTime) {
                SetupGridColumn(FGrid->CreateColumn(TdxDateColumnEx::StaticClass()), f.name, f.captionName);
                SetupGridColumn(FGrid->CreateColumn(TdxTimeColumnEx::StaticClass()), f.name, f.captionName);
                continue;
            }
            const TClassInfo& cls = f.name.startsWith(QLatin1String("E_")) ? TdxEQColumn::StaticClass()
                                                                          : TdxDBTreeListColumn::StaticClass();
            TdxDBTreeListColumn* c = FGrid->CreateColumn(cls);
            SetupGridColumn(c, f.name, f.captionName);
            // An exact match puts FULLDESCRIPTION first.
            if (f.name == QLatin1String("FULLDESCRIPTION")) c->SetIndex(0);
        }
    });
    listBand(band);
    // The entries are listed after the step in the grid's final order, so the FULLDESCRIPTION move
    // is reflected.
    for (TdxDBTreeListColumn* c : FGrid->ColumnList()) {
        listColumn(c, QString::number(c->Index()) + QStringLiteral("  ") + c->Caption());
        listInInspector(c);
    }
}

// --- bands page ------------------------------------------------------------------------------------

void TGrColumns::SpeedButton7Click() {
    if (!FGrid) return;
    TdxTreeListBand* b = nullptr;
    gridStep([&] { b = FGrid->AddBand(); });
    listBand(b);
    markModified();
}

void TGrColumns::SpeedButton8Click() {
    const int row = BandsList->currentRow();
    TdxTreeListBand* b = BandOf(row);
    if (!b) return;
    // Inspection returns to the designer's control before the band is deleted, so the inspector no
    // longer shows it.
    inspectSelectedControl();
    gridStep([b] { delete b; });
    delete BandsList->takeItem(row);
    forgetChoice(BandsList);
    props::ClearRows();
    props::ShowRows();
    SpeedButton8->setEnabled(false);
    markModified();
}

void TGrColumns::moveBand(int by) {
    moveEntry(BandsList, by, [this](int from, int to) {
        TdxTreeListBand* b = BandOf(from);
        if (b) gridStep([b, to] { b->SetIndex(to); });
        return b != nullptr;
    });
}

void TGrColumns::SpeedButton11Click() { moveBand(-1); }
void TGrColumns::SpeedButton9Click() { moveBand(1); }

// --- summary page ----------------------------------------------------------------------------------

void TGrColumns::Button1Click() {
    if (!FGrid) return;
    TdxDBGridSummaryGroup* g = nullptr;
    gridStep([&] { g = FGrid->AddSummaryGroup(); });
    addEntry(SummaryList, g->Name, g);
    // The new group's name also goes into the inspector's summary groups value list.
    valueList(vlSummaryGroups) << g->Name;
    markModified();
}

void TGrColumns::Button2Click() {
    const int row = SummaryList->currentRow();
    TdxDBGridSummaryGroup* g = GroupOf(row);
    if (!g) return;
    inspectSelectedControl();
    gridStep([g] { delete g; });
    delete SummaryList->takeItem(row);
    forgetChoice(SummaryList);
    // The deleted group's items are unlisted and listedGroup_ is cleared.
    fillItems(nullptr);
    props::ClearRows();
    props::ShowRows();
    Button2->setEnabled(false);
    markModified();
}

void TGrColumns::Button3Click() {
    // Items go to the group whose items are listed, the chosen one.
    TdxDBGridSummaryGroup* g = listedGroup_.get();
    if (!g) return;
    TdxDBGridSummaryItem* item = nullptr;
    gridStep([&] { item = TdxDBGrid::AddSummaryItem(g); });
    // The entry is named by the item's index within its group.
    addEntry(ItemsList, QStringLiteral("SummuryItem") + QString::number(item->Index()), item);
    markModified();
}

void TGrColumns::Button4Click() {
    const int row = ItemsList->currentRow();
    TdxDBGridSummaryItem* item = ItemOf(row);
    if (!item) return;
    // Inspection returns to the designer's control before the item is deleted, as it does for
    // bands and groups.
    inspectSelectedControl();
    gridStep([item] { delete item; });
    delete ItemsList->takeItem(row);
    forgetChoice(ItemsList);
    props::ClearRows();
    props::ShowRows();
    Button4->setEnabled(false);
    markModified();
}
