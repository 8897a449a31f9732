/*
 * Implements a four-page wizard that builds a new edit form, list form or report for a journal
 * node. Page one picks the kind; a report goes straight to DesignNewReport, while forms go to the
 * fields page, where the chosen list FieldsList2 and the summary grid TL_SummaryItems2 are kept
 * row for row in step. A list form may then pass through the options page and the summaries page.
 * CreateUserForm gathers the choices, builds the form under JournalScope so the generators see the
 * wizard's journal, and hands it to OpenFormDesigner. ShowFor pins the journal by node, tree and
 * path, and Journal re-checks all three before each use.
 */
#include "forms/CrtUnit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <tuple>
#include <utility>

#include "forms/DesignUnit.h"
#include "forms/UsUnit.h"
#include "journal/DMUnit.h"
#include "journal/JMainUnit.h"
#include "journal/MagCommon.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TextWidths.h"

TCrtForm* CrtForm = nullptr;
TdxTreeListNode* CurrentJournalNode = nullptr;
// When empty, choosing a report shows kReportsNotAvailable instead of designing one.
std::function<void(TdxTreeListNode* node)> DesignNewReport;
// When empty, OpenFormDesigner frees the built form and shows a notice instead.
std::function<void(std::unique_ptr<TUForm> form, TdxTreeListNode* node, int kind, bool modified)> FormDesignerHook;

namespace {
// Indexed by radio button id: 0 one record, 1 table, 2 report.
const QStringList kKindDescriptions = {QStringLiteral("Одна запись - форма редактирования (детализации)"),
                                       QStringLiteral("Таблица - форма просмотра записей списком"),
                                       QStringLiteral("Отчет - шаблон печатного документа")};
const QString kNext = QStringLiteral("Далее  >>");
// kNext is used on page one; kNextList is used on buttons that lead on to the options or summaries
// page.
const QString kNextList = QStringLiteral("Далее>>");
const QString kFinish = QStringLiteral("Готово");
const QString kBack = QStringLiteral("<<  Назад");

// The data types a footer summary can be taken over.
bool summable(int dataType) {
    switch (dataType) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency:
    case ftDate: case ftTime: case ftDateTime:
        return true;
    default:
        return false;
    }
}

// A page: the header strip, the prompt, room for the content and a row of
// buttons at the bottom right.
struct Page {
    QWidget* panel;
    QVBoxLayout* content;
    QHBoxLayout* header;
    QHBoxLayout* buttons;
};

Page makePage(QWidget* parent, const QString& title, const QString& prompt) {
    Page p;
    // The panel is parented to the stack but joins it only in finishPage, so the stack's order
    // follows the order of the add*Page calls.
    p.panel = new QWidget(parent);
    auto* lay = new QVBoxLayout(p.panel);
    lay->setContentsMargins(0, 0, 0, 8);
    auto* strip = new QFrame(p.panel);
    strip->setAutoFillBackground(true);
    strip->setStyleSheet(QStringLiteral("QFrame { background: white; border-bottom: 1px solid palette(mid); }"));
    p.header = new QHBoxLayout(strip);
    p.header->setContentsMargins(4, 6, 8, 6);
    auto* head = new QLabel(title, strip);
    head->setStyleSheet(QStringLiteral("font-weight: bold; border: none"));
    p.header->addWidget(head);
    p.header->addStretch();
    lay->addWidget(strip);
    p.content = new QVBoxLayout;
    p.content->setContentsMargins(12, 4, 12, 0);
    if (!prompt.isEmpty()) {
        // CRLF pairs in the prompts become single newlines before the label gets the text.
        auto* text = new QLabel(QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), p.panel);
        p.content->addWidget(text);
    }
    lay->addLayout(p.content, 1);
    auto* line = new QFrame(p.panel);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    lay->addWidget(line);
    p.buttons = new QHBoxLayout;
    p.buttons->setContentsMargins(12, 0, 12, 0);
    p.buttons->addStretch();
    lay->addLayout(p.buttons);
    return p;
}

QPushButton* pageButton(const Page& page, const QString& caption) {
    auto* b = new QPushButton(caption, page.panel);
    // Not auto-default, so focusing a page button does not make it the dialog's default for Enter.
    b->setAutoDefault(false);
    b->setMinimumWidth(90);
    page.buttons->addWidget(b);
    return b;
}

// The page's two buttons, then the page joins the wizard's pages.
std::pair<QPushButton*, QPushButton*> finishPage(QStackedWidget* pages, const Page& page, const QString& left,
                                                 const QString& right) {
    QPushButton* l = pageButton(page, left);
    QPushButton* r = pageButton(page, right);
    pages->addWidget(page.panel);
    return {l, r};
}

QLabel* picture(QWidget* parent, QStyle::StandardPixmap which, int size) {
    auto* l = new QLabel(parent);
    l->setPixmap(parent->style()->standardIcon(which).pixmap(size, size));
    l->setStyleSheet(QStringLiteral("border: none"));
    return l;
}

QListWidget* fieldList(QWidget* parent, QVBoxLayout* column, const QString& heading) {
    column->addWidget(new QLabel(heading, parent));
    auto* list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(list, 1);
    return list;
}

// The entry of the list that is selected, or -1.
int selectedRow(QListWidget* list) {
    QListWidgetItem* item = list->currentItem();
    // An item that is current but not selected counts as none, so after a deselect the arrow
    // buttons and Ctrl+arrow moves do nothing.
    return item && item->isSelected() ? list->row(item) : -1;
}

// The generators and the captions they give read the journal being worked on
// from the shared state; the wizard's journal is put there for the build
// and the main window's is given back afterwards.
class JournalScope {
public:
    // Saves the four shared journal globals, replaces them from node's TInfo, and restores them in
    // the destructor, so an exception from a generator still leaves the main window's journal in
    // place. node must carry TInfo data, because info is used as is.
    explicit JournalScope(TdxTreeListNode* node)
        : node_(CurMagNode), path_(CurMagPath), table_(CurMagTable), desc_(CurMagFullDesc) {
        auto* info = node->DataAs<TInfo>();
        CurMagNode = node;
        CurMagPath = info->FullPath;
        CurMagTable = info->ExtTable;
        CurMagFullDesc = info->FullDescription;
    }
    ~JournalScope() {
        CurMagNode = node_;
        CurMagPath = path_;
        CurMagTable = table_;
        CurMagFullDesc = desc_;
    }
    // Not copyable, so the saved values are restored exactly once.
    JournalScope(const JournalScope&) = delete;
    JournalScope& operator=(const JournalScope&) = delete;

private:
    TdxTreeListNode* node_;
    QString path_, table_, desc_;
};
}  // namespace

TCrtForm::TCrtForm(QWidget* parent) : QDialog(parent) {
    CrtForm = this;
    setObjectName(QStringLiteral("CrtForm"));
    setWindowTitle(QStringLiteral("Создание форм/отчетов"));
    // This is the starting size; addSummaryGrid may widen it when the grid columns need more room.
    setFixedSize(456, 303);
    Pages = new QStackedWidget(this);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(Pages);
    // Pages join the stack in this order, and connectHandlers runs last because it needs every
    // button and list built.
    addKindPage();
    addFieldsPage();
    addOptionsPage();
    addSummaryPage();
    connectHandlers();
}

void TCrtForm::addKindPage() {
    Page p1 = makePage(Pages, QStringLiteral("   Тип формы"),
                       QStringLiteral("Выберите тип формы, который вы хотите создать."));
    FirstPanel = p1.panel;
    auto* kindRow = new QHBoxLayout;
    Image2 = picture(FirstPanel, QStyle::SP_FileDialogDetailedView, 48);
    kindRow->addWidget(Image2, 0, Qt::AlignTop);
    auto* kindColumn = new QVBoxLayout;
    RadioGroup1 = new QGroupBox(FirstPanel);
    RadioGroup1Items = new QButtonGroup(this);
    auto* radios = new QVBoxLayout(RadioGroup1);
    const QStringList kinds = {QStringLiteral("Одна запись"), QStringLiteral("Таблица"), QStringLiteral("Отчет")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto* r = new QRadioButton(kinds[i], RadioGroup1);
        RadioGroup1Items->addButton(r, i);
        radios->addWidget(r);
    }
    // Kind 0 starts checked to match the first description given to Label3.
    RadioGroup1Items->button(0)->setChecked(true);
    kindColumn->addWidget(RadioGroup1);
    Label3 = new QLabel(kKindDescriptions[0], FirstPanel);
    Label3->setWordWrap(true);
    kindColumn->addWidget(Label3);
    kindColumn->addStretch();
    kindRow->addLayout(kindColumn, 1);
    p1.content->addLayout(kindRow, 1);
    std::tie(cnlButton, nxtButton) = finishPage(Pages, p1, QStringLiteral("Отменить"), kNext);
}

void TCrtForm::addFieldsPage() {
    Page p2 = makePage(Pages, QStringLiteral("   Поля"),
                       QStringLiteral("Выберите из списка доступных полей те, которые\r\n вы хотите разместить в форме"));
    SecondPanel = p2.panel;
    Image3 = picture(SecondPanel, QStyle::SP_FileDialogContentsView, 24);
    // Hidden until the report kind is chosen in RadioGroup1Click.
    Image3->hide();
    p2.header->addWidget(Image3);
    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    FieldsList1 = fieldList(SecondPanel, left, QStringLiteral("Все доступные поля"));
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    Button6 = new QPushButton(QStringLiteral(">"), SecondPanel);
    Button5 = new QPushButton(QStringLiteral(">>"), SecondPanel);
    Button8 = new QPushButton(QStringLiteral("<"), SecondPanel);
    Button7 = new QPushButton(QStringLiteral("<<"), SecondPanel);
    // The > button adds the selected field, >> adds every field, < removes the selected chosen
    // field, and << clears the chosen fields.
    for (QPushButton* b : {Button6, Button5, Button8, Button7}) {
        b->setAutoDefault(false);
        b->setFixedWidth(36);
        middle->addWidget(b);
    }
    middle->addStretch();
    auto* right = new QVBoxLayout;
    FieldsList2 = fieldList(SecondPanel, right, QStringLiteral("Поля в форме"));
    lists->addLayout(left, 1);
    lists->addLayout(middle);
    lists->addLayout(right, 1);
    p2.content->addLayout(lists, 1);
    std::tie(prButton, endButton) = finishPage(Pages, p2, kBack, kFinish);
}

void TCrtForm::addOptionsPage() {
    Page p3 = makePage(Pages, QStringLiteral("   Параметры  таблицы"),
                       QStringLiteral("Выберите  дополнительные параметры для\r\nформы просмотра списком"));
    Panel7 = p3.panel;
    CheckBox1 = new QCheckBox(QStringLiteral("Автофильтр"), Panel7);
    CheckBox2 = new QCheckBox(QStringLiteral("Группировки"), Panel7);
    CheckBox3 = new QCheckBox(QStringLiteral("Автопоиск"), Panel7);
    CheckBox5 = new QCheckBox(QStringLiteral("Автоперенос в строках"), Panel7);
    CheckBox4 = new QCheckBox(QStringLiteral("Итоги"), Panel7);
    // Every option but Summaries starts on; Summaries decides whether the summaries page follows.
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox5}) c->setChecked(true);
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox5, CheckBox4}) p3.content->addWidget(c);
    p3.content->addStretch();
    std::tie(Button9, Button10) = finishPage(Pages, p3, kBack, kFinish);
}

void TCrtForm::addSummaryPage() {
    Page p4 = makePage(Pages, QStringLiteral("   Итоги"),
                       QStringLiteral("Для столбцов с итогами выберите поле, по которому\n"
                                      "они считаются, формат и тип итогов."));
    Panel11 = p4.panel;
    addSummaryGrid();
    p4.content->addWidget(TL_SummaryItems2, 1);
    std::tie(Button1, Button2) = finishPage(Pages, p4, kBack, kFinish);
}

void TCrtForm::addSummaryGrid() {
    TL_SummaryItems2 = new TdxTreeList(Panel11);
    TL_SummaryItems2->setObjectName(QStringLiteral("TL_SummaryItems2"));
    TL_SummaryItems2->setRootIsDecorated(false);
    colColumnName2 = TL_SummaryItems2->CreateColumn();
    colColumnName2->SetCaption(QStringLiteral("Столбец"));
    colColumnName2->ReadOnly = true;
    colFieldName2 = TL_SummaryItems2->CreateColumn();
    colFieldName2->SetCaption(QStringLiteral("Имя поля"));
    colFieldName2->Kind = TdxColumnKind::PickList;
    colSummaryFormat2 = TL_SummaryItems2->CreateColumn();
    colSummaryFormat2->SetCaption(QStringLiteral("Формат "));
    colSummaryFormat2->Kind = TdxColumnKind::PickList;
    colSummaryFormat2->Items = {QStringLiteral("(Сумма=0.00)"), QStringLiteral("(MIN=0.00)"),
                                QStringLiteral("(MAX=0.00)"), QStringLiteral("(Количество=0)"),
                                QStringLiteral("(Среднее=0.00)")};
    colSummaryType2 = TL_SummaryItems2->CreateColumn();
    colSummaryType2->SetCaption(QStringLiteral("Тип итогов"));
    colSummaryType2->Kind = TdxColumnKind::Image;
    // Choices passes this column's stored value on as a number string, or as empty when nothing is
    // stored.
    colSummaryType2->Items = {QStringLiteral("Нет"), QStringLiteral("Сумма"), QStringLiteral("Min"),
                              QStringLiteral("Max"), QStringLiteral("Количество"), QStringLiteral("Среднее")};
    // The given widths, wider where a column's words do not fit at the font
    // (a picked format, DATECREATE as the summed field); the window grows
    // to hold the columns beside the grid's scroll bar.
    const int widths[] = {std::max(125, CellTextWidth(TL_SummaryItems2, {QStringLiteral("FULLDESCRIPTION")})),
                          std::max(95, DropDownWidth(TL_SummaryItems2, {QStringLiteral("DATECREATE")})),
                          std::max(105, DropDownWidth(TL_SummaryItems2, colSummaryFormat2->Items)),
                          std::max(95, DropDownWidth(TL_SummaryItems2, colSummaryType2->Items))};
    for (int i = 0; i < 4; ++i) TL_SummaryItems2->Columns(i)->SetWidth(widths[i]);
    // Worked example at the least widths: 125+95+105+95 = 420, plus a 1-pixel frame on each side
    // (2) and a 16-pixel scroll bar gives 438; adding 24 gives 462, so the window grows from 456
    // to 462.
    const int room = widths[0] + widths[1] + widths[2] + widths[3] + 2 * TL_SummaryItems2->frameWidth() +
                     style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TL_SummaryItems2);
    setFixedSize(std::max(456, room + 24), 303);  // the page's margins beside the grid
    // The last column takes what the others leave, beside a vertical scroll
    // bar too: a grid a few pixels too wide slides sideways when a cell of
    // its last column is chosen. (A stretched last section would keep its
    // first width as its least.)
    QHeaderView* head = TL_SummaryItems2->header();
    head->setStretchLastSection(false);
    // Only the type column stretches, so it absorbs spare width and shrinks back when a scroll bar
    // appears.
    head->setSectionResizeMode(colSummaryType2->Index(), QHeaderView::Stretch);
    // Puts the grid into editing mode so its cells can be changed in place.
    TL_SummaryItems2->SetEditing(true);
}

void TCrtForm::connectHandlers() {
    // The handler reads checkedId itself rather than the id the signal carries.
    QObject::connect(RadioGroup1Items, &QButtonGroup::idClicked, this, Guarded([this] { RadioGroup1Click(); }));
    QObject::connect(nxtButton, &QPushButton::clicked, this, Guarded([this] { nxtButtonClick(); }));
    QObject::connect(cnlButton, &QPushButton::clicked, this, Guarded([this] { cnlButtonClick(); }));
    QObject::connect(Button6, &QPushButton::clicked, this, Guarded([this] { Button6Click(); }));
    QObject::connect(Button5, &QPushButton::clicked, this, Guarded([this] { Button5Click(); }));
    QObject::connect(Button8, &QPushButton::clicked, this, Guarded([this] { Button8Click(); }));
    QObject::connect(Button7, &QPushButton::clicked, this, Guarded([this] { Button7Click(); }));
    QObject::connect(prButton, &QPushButton::clicked, this, Guarded([this] { prButtonClick(); }));
    QObject::connect(endButton, &QPushButton::clicked, this, Guarded([this] { endButtonClick(); }));
    QObject::connect(CheckBox4, &QCheckBox::clicked, this, Guarded([this] { CheckBox4Click(); }));
    QObject::connect(Button9, &QPushButton::clicked, this, Guarded([this] { Button9Click(); }));
    QObject::connect(Button10, &QPushButton::clicked, this, Guarded([this] { Button10Click(); }));
    QObject::connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    QObject::connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    // Filters catch Ctrl+Up and Ctrl+Down in both lists before the list's own key handling sees
    // them.
    FieldsList1->installEventFilter(this);
    FieldsList2->installEventFilter(this);
    // A double click does the same as the single-arrow buttons: add from the left list, remove
    // from the right.
    QObject::connect(FieldsList1, &QListWidget::itemDoubleClicked, this, Guarded([this] { Button6Click(); }));
    QObject::connect(FieldsList2, &QListWidget::itemDoubleClicked, this, Guarded([this] { Button8Click(); }));
}

TCrtForm::~TCrtForm() {
    if (CrtForm == this) CrtForm = nullptr;
}

// Returns -1 when no radio button is checked.
int TCrtForm::Kind() const { return RadioGroup1Items->checkedId(); }

void TCrtForm::SetKind(int index) {
    // An index with no button leaves the check as it is, but the label and Next caption are still
    // refreshed.
    if (QAbstractButton* b = RadioGroup1Items->button(index)) b->setChecked(true);
    RadioGroup1Click();
}

void TCrtForm::ShowFor(TdxTreeListNode* node) {
    CurrentJournalNode = node;
    // Node, owning tree and path are saved so Journal can later tell whether this node is still
    // the same journal.
    pinned_ = node;
    pinnedTree_ = node ? node->Owner() : nullptr;
    pinnedPath_ = NodeFullPath(node);
    Pages->setCurrentWidget(FirstPanel);
    // The wizard opens in the middle of the screen, not over the main window.
    if (!isVisible())
        if (QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

TdxTreeListNode* TCrtForm::Journal() const {
    // The tree is asked before the node is touched: it may have been freed.
    if (!pinned_ || !pinnedTree_ || !pinnedTree_->Contains(pinned_)) return nullptr;
    // The path comparison catches a node that now sits elsewhere or holds another entry; the TInfo
    // check rules out nodes that are not journals.
    return NodeFullPath(pinned_) == pinnedPath_ && pinned_->DataAs<TInfo>() ? pinned_ : nullptr;
}

TdxTreeListNode* TCrtForm::journalOrClose() {
    if (TdxTreeListNode* node = Journal()) return node;
    // Callers stop on null; the wizard is hidden before the error is reported.
    hide();
    MessageBoxes::Error(QStringLiteral("Журнал, для которого открыт мастер, удален"));
    return nullptr;
}

void TCrtForm::changeEvent(QEvent* event) {
    RunGuarded([&] {
        // Coming back to the wizard from another window starts the choice anew.
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
        QDialog::changeEvent(event);
    });
}

bool TCrtForm::eventFilter(QObject* watched, QEvent* event) {
    return RunGuarded(false, [&] {
        if (event->type() == QEvent::KeyPress && (watched == FieldsList1 || watched == FieldsList2)) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The keypad flag is masked off, so Ctrl with the keypad arrows counts the same as
            // Ctrl with the main arrows.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if (mods == Qt::ControlModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                if (watched == FieldsList1) FieldsList1KeyDown(key->key(), mods);
                else FieldsList2KeyDown(key->key(), mods);
                // Returning true consumes the key, so the list does not also move its current row.
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    });
}

void TCrtForm::clearChoice() {
    FieldsList1->clear();
    FieldsList2->clear();
    TL_SummaryItems2->ClearNodes();
}

void TCrtForm::FormActivate() {
    clearChoice();
    Pages->setCurrentWidget(FirstPanel);
}

void TCrtForm::RadioGroup1Click() {
    const int kind = Kind();
    // With nothing checked (-1), the label and buttons are left as they are.
    if (kind < 0) return;
    Label3->setText(kKindDescriptions.value(kind));
    // For a report, page one is the last page, so its right button reads kFinish.
    nxtButton->setText(kind == 2 ? kFinish : kNext);
    if (kind == 2) {
        Image2->hide();
        Image3->show();
    }
}

void TCrtForm::nxtButtonClick() {
    if (Kind() == 2) {
        // A report is made for the journal selected in the main window now,
        // whose forms list shows it and under whose path it is saved; the
        // wizard's own journal only when nothing is selected there.
        TdxTreeListNode* node = frmJournalMain ? frmJournalMain->SelectedMag() : nullptr;
        if (!node) node = journalOrClose();
        if (!node) return;
        if (!DesignNewReport) {
            MessageBoxes::Information(kReportsNotAvailable);
            return;
        }
        {
            JournalScope scope(node);
            // The report designer runs with the shared journal globals set to node; they are
            // restored before the wizard hides and the forms list is refilled.
            DesignNewReport(node);
        }
        hide();
        // Refills the forms list for whatever journal is selected in the main window now.
        if (frmJournalMain) frmJournalMain->FillFormsList(frmJournalMain->SelectedMag());
        return;
    }
    // One designer at a time: no fields are chosen for a form that could not be opened.
    if (FormDesignerBusy()) return;
    TdxTreeListNode* node = journalOrClose();
    if (!node) return;
    // The lists are refilled from scratch on every Next, so going back to page one and on again
    // drops earlier choices.
    clearChoice();
    colFieldName2->Items.clear();
    ReadFields();
    // For an edit form the fields page is the last; for a list form it leads on to the options
    // page.
    endButton->setText(Kind() == 0 ? kFinish : kNextList);
    Pages->setCurrentWidget(SecondPanel);
}

void TCrtForm::cnlButtonClick() { hide(); }

void TCrtForm::ReadFields() {
    TdxTreeListNode* node = Journal();
    if (!node) return;
    const TJournalFields fields = DM->JournalFields(node);
    for (const TJournalField& f : fields) {
        const QString name = f.Name;
        const QString upper = name.toUpper();
        // Internal fields are skipped, as is any field for which HasLookupCompanion reports a
        // companion in the same field set.
        if (upper == QStringLiteral("E_OBJECT") || upper == QStringLiteral("FULLPATH") ||
            upper == QStringLiteral("RECID") || HasLookupCompanion(fields, name))
            continue;
        FieldsList1->addItem(name);
        // Only summable types are offered in the summary grid's field picker.
        if (summable(f.DataType)) colFieldName2->Items << name;
        // The journal's name comes second, right after the number.
        if (name == QStringLiteral("FULLDESCRIPTION") && FieldsList1->count() > 2)
            FieldsList1->insertItem(1, FieldsList1->takeItem(FieldsList1->count() - 1));
    }
}

void TCrtForm::addField(const QString& name) {
    // Each added field appends one list row and one grid node carrying its name in column 0;
    // choosing a field already present adds a second row and node.
    FieldsList2->addItem(name);
    TL_SummaryItems2->Add()->SetValues(0, name);
}

void TCrtForm::Button6Click() {
    const int row = selectedRow(FieldsList1);
    if (row >= 0) addField(FieldsList1->item(row)->text());
}

void TCrtForm::Button5Click() {
    for (int i = 0; i < FieldsList1->count(); ++i) addField(FieldsList1->item(i)->text());
}

void TCrtForm::Button8Click() {
    const int row = selectedRow(FieldsList2);
    if (row < 0) return;
    // Removes the grid node at the same row before the list item, so the two stay aligned.
    if (TdxTreeListNode* summary = TL_SummaryItems2->Items(row)) summary->Delete();
    delete FieldsList2->takeItem(row);
}

void TCrtForm::Button7Click() {
    // Clears both together, keeping the row-for-row pairing at zero rows.
    FieldsList2->clear();
    TL_SummaryItems2->ClearNodes();
}

void TCrtForm::moveEntry(QListWidget* list, int from, int to) {
    list->insertItem(to, list->takeItem(from));
    list->setCurrentRow(to);
    // A field keeps its summary: the list-form generator pairs them by position.
    if (list != FieldsList2) return;
    // Only adjacent moves reach this point, so the higher node is moved in front of the lower node
    // with natlInsert, which swaps them in either direction.
    TdxTreeListNode* moved = TL_SummaryItems2->Items(from);
    TdxTreeListNode* other = TL_SummaryItems2->Items(to);
    if (!moved || !other) return;
    if (to < from) moved->MoveTo(other, natlInsert);
    else other->MoveTo(moved, natlInsert);
}

void TCrtForm::listKeyDown(QListWidget* list, int key, Qt::KeyboardModifiers shift) {
    // Only Ctrl on its own counts; Ctrl+Shift and other mixes are ignored.
    if (shift != Qt::ControlModifier) return;
    const int row = selectedRow(list);
    if (row < 0) return;
    // The first row cannot move up and the last row cannot move down, so the target row always
    // exists.
    if (key == Qt::Key_Up && row > 0) moveEntry(list, row, row - 1);
    else if (key == Qt::Key_Down && row < list->count() - 1) moveEntry(list, row, row + 1);
}

void TCrtForm::FieldsList1KeyDown(int key, Qt::KeyboardModifiers shift) { listKeyDown(FieldsList1, key, shift); }
void TCrtForm::FieldsList2KeyDown(int key, Qt::KeyboardModifiers shift) { listKeyDown(FieldsList2, key, shift); }

void TCrtForm::prButtonClick() { Pages->setCurrentWidget(FirstPanel); }

void TCrtForm::endButtonClick() {
    // A list form goes on to the options page, where Button10's caption depends on Summaries; an
    // edit form is built here.
    if (Kind() == 1) {
        Button10->setText(CheckBox4->isChecked() ? kNextList : kFinish);
        Pages->setCurrentWidget(Panel7);
    } else {
        CreateUserForm();
    }
}

void TCrtForm::CheckBox4Click() { Button10->setText(CheckBox4->isChecked() ? kNextList : kFinish); }

void TCrtForm::Button9Click() { Pages->setCurrentWidget(SecondPanel); }

void TCrtForm::Button10Click() {
    // With Summaries on, the summaries page follows; otherwise the form is built now.
    if (CheckBox4->isChecked()) Pages->setCurrentWidget(Panel11);
    else CreateUserForm();
}

void TCrtForm::Button1Click() { Pages->setCurrentWidget(Panel7); }

void TCrtForm::Button2Click() { CreateUserForm(); }

TFormChoices TCrtForm::Choices() const {
    TFormChoices c;
    // Fields and SummaryRows come in the same order, so SummaryRows[i] belongs to Fields[i].
    for (int i = 0; i < FieldsList2->count(); ++i) c.Fields << FieldsList2->item(i)->text();
    c.AutoFilter = CheckBox1->isChecked();
    c.Groupings = CheckBox2->isChecked();
    c.AutoSearch = CheckBox3->isChecked();
    c.Summaries = CheckBox4->isChecked();
    c.RowAutoHeight = CheckBox5->isChecked();
    for (int i = 0; i < TL_SummaryItems2->Count(); ++i) {
        TdxTreeListNode* n = TL_SummaryItems2->Items(i);
        const QVariant type = n->Values(colSummaryType2->Index());
        // A null type becomes -1 and then an empty string; a stored 1 becomes "1".
        const int kind = type.isNull() ? -1 : type.toInt();
        c.SummaryRows << TSummaryChoice{n->Strings(colFieldName2->Index()), n->Strings(colSummaryFormat2->Index()),
                                        kind >= 0 ? QString::number(kind) : QString()};
    }
    return c;
}

void TCrtForm::CreateUserForm() {
    // Checked again at the finish as well as on Next.
    if (FormDesignerBusy()) return;
    TdxTreeListNode* node = journalOrClose();
    if (!node) return;
    auto form = std::make_unique<TUForm>();
    form->FCloseAction = caNone;
    // Choices are read before the wizard hides and resets to page one.
    const TFormChoices choices = Choices();
    const bool editForm = Kind() == 0;
    hide();
    Pages->setCurrentWidget(FirstPanel);
    {
        JournalScope scope(node);
        // Built inside the scope so the generators and captions read the wizard's journal; the
        // globals are back before the designer opens.
        if (editForm) BuildEditForm(form.get(), choices);
        else BuildGridForm(form.get(), choices);
    }
    // Kind 1 marks an edit form and kind 2 a list form; the new form is passed as modified.
    OpenFormDesigner(std::move(form), node, editForm ? 1 : 2, true);
}

// Hands ownership of the form to FormDesignerHook when it is set; without one, the form is freed
// and a notice is shown.
void OpenFormDesigner(std::unique_ptr<TUForm> form, TdxTreeListNode* node, int kind, bool modified) {
    if (FormDesignerHook) {
        FormDesignerHook(std::move(form), node, kind, modified);
        return;
    }
    form.reset();
    MessageBoxes::Information(QStringLiteral("Дизайнер форм пока не подключен"));
}
