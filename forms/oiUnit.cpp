/*
 * The property-editor tool window: a list of the loaded form and its components above two tabs,
 * the simple TMagOI grid and the extended TObjectInspector. Each list entry carries its
 * component's pointer as item data, and the Tracker's free notifications remove an entry as soon
 * as its component is destroyed. LoadForm rebuilds the list, hands the form to ShowFormProperties
 * and refills the journal-field word lists. The constructor fills the fixed word lists and wires
 * both inspectors' callbacks to this window's handlers and to the shared colour, items, picture
 * and font dialogs.
 */
#include "forms/oiUnit.h"

#include <QComboBox>
#include <QFontDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QResizeEvent>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "forms/ColorUnit.h"
#include "forms/DesignUnit.h"
#include "forms/ItemsUnit.h"
#include "forms/PicDialogUnit.h"
#include "forms/PropsEdit.h"
#include "forms/UsUnit.h"
#include "forms/magOI.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/TextWidths.h"

// Each constructor sets this pointer, and only the destructor of the window it still points at
// clears it.
ToiForm* oiForm = nullptr;

namespace {
// An entry keeps the blanks it was made with when its text is made again.
constexpr int kSeparatorRole = Qt::UserRole + 1;
}  // namespace

// Receives the free notification of every listed component, so a component
// destroyed anywhere leaves the list at once.
class ToiForm::Tracker : public TComponent {
public:
    explicit Tracker(ToiForm* form) : form_(form) {}

protected:
    void Notification(TComponent* component, TOperation operation) override {
        // The base notification runs first. Only removals are passed on, and componentDestroyed
        // then drops every entry of that component.
        TComponent::Notification(component, operation);
        if (operation == TOperation::opRemove) form_->componentDestroyed(component);
    }

private:
    ToiForm* form_;
};

ToiForm::ToiForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), tracker_(new Tracker(this)) {
    oiForm = this;
    setObjectName(QStringLiteral("oiForm"));
    setWindowTitle(QStringLiteral("Редактор свойств"));
    Panel1 = new QWidget(this);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setEditable(false);
    auto* top = new QVBoxLayout(Panel1);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(ComboBox1);

    PageControl1 = new QTabWidget(this);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    PageControl1->addTab(TabSheet1, QStringLiteral("Простой"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Расширенный"));
    OI = new TMagOI(TabSheet1);
    auto* l1 = new QVBoxLayout(TabSheet1);
    l1->setContentsMargins(0, 0, 0, 0);
    l1->addWidget(OI);
    DreamOI = new TObjectInspector(TabSheet2);
    auto* l2 = new QVBoxLayout(TabSheet2);
    l2->setContentsMargins(0, 0, 0, 0);
    l2->addWidget(DreamOI);
    FontDialog1 = new QFontDialog(this);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(Panel1);
    lay->addWidget(PageControl1, 1);
    // The window starts on the extended tab.
    PageControl1->setCurrentWidget(TabSheet2);
    // The longest simple row name beside the longest word of the value lists
    // (in its drop-down box) and the scroll bar, at the window's font.
    const int nameWidth = CellTextWidth(OI, PropNames.split(u','));
    // All value-list words are joined and split again into one list, so the drop-down is as wide
    // as the longest word of any list.
    const QStringList words = QStringList{AlignNames, CommonValues, SummaryTypeNames, ColumnTypeNames,
                                          BorderStyleNames, ButtonStyleNames}.join(u',').split(u',');
    OI->header()->resizeSection(TMagOI::FNameColumn, nameWidth);
    // Example: a 120-pixel name column, a 180-pixel drop-down, 1-pixel frames and a 17-pixel
    // scroll bar give 319, so the window takes the 330 minimum; its height is 520.
    resize(std::max(330, nameWidth + DropDownWidth(OI, words) + 2 * OI->frameWidth() +
                             style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, OI)),
           520);
    // Until a placement is stored: at the right edge of the screen, clear of
    // the designer's menu and palettes on the left and top.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The right edge sits 8 pixels inside the available area, and the top sits 96 pixels below
        // the top of that area.
        move(area.right() - width() - 8, area.top() + 96);
    }

    FormStorage1 = new TFormStorage(this, QStringLiteral("Software\\Tavrune\\Pelvastor"), QStringLiteral("oiUnit"));

    OI->OnEdited = [this](TMagOI* s, int i) { OIEdited(s, i); };
    OI->OnDlgButtonClick = [this](TMagOI* s, int i) { OIDlgButtonClick(s, i); };
    // QComboBox::activated is emitted only by user action, so LoadForm's own setCurrentIndex calls
    // do not run ComboBox1Change.
    QObject::connect(ComboBox1, &QComboBox::activated, this, Guarded([this] { ComboBox1Change(); }));
    // This is connected after the extended tab was made current, so construction raises no
    // PageControl1Change.
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, Guarded([this] { PageControl1Change(); }));

    // The extended tab edits through the design surface and the inspector's dialogs.
    DreamOI->OnModify = [this](TComponent* c, const std::function<void()>& change) { designModify(c, change); };
    DreamOI->OnModified = [this] { markModified(); };
    DreamOI->EditColor = [](TColor& c) {
        // The edit counts as done only when the colour dialog exists and returns 1; its FColor is
        // then copied back.
        if (!ColorDlg || ColorDlg->Execute(c) != 1) return false;
        c = ColorDlg->FColor;
        return true;
    };
    DreamOI->EditFont = [this](TFont& f) { return EditFont(f); };
    DreamOI->EditStrings = [](QStringList& lines) {
        // Without the items form, the lines stay as they were and false is returned.
        if (!ItemsForm) return false;
        ItemsForm->SetLines(lines);
        if (ItemsForm->exec() != QDialog::Accepted) return false;
        lines = ItemsForm->Lines();
        return true;
    };
    DreamOI->EditPicture = [](TPicture& picture) {
        // The shared picture pointer is aimed at the edited picture while the dialog runs and set
        // back afterwards.
        TPicture* saved = DlgPicture;
        DlgPicture = &picture;
        const bool ok = ShowPicDialog();
        DlgPicture = saved;
        return ok;
    };

    // FormCreate: the name and value columns are the grid's band; then the lists.
    IniValuesList();
}

ToiForm::~ToiForm() {
    // The tracker goes first, so no free notification reaches a window being destroyed.
    delete tracker_;
    if (oiForm == this) oiForm = nullptr;
}

void ToiForm::IniValuesList() {
    TOIValueLists* lists = OI->FValueLists;
    // The order of these names gives each list its index from AddValueList, which is the index the
    // vl constants here and in fillJournalFields address.
    static const char* const names[] = {"Align", "Fields", "Boolean", "Bevel", "Shape", "Style",
                                        "DBImage", "Refs", "refFields", "NavButton", "EQFields", "SummaryType",
                                        "SummaryFields", "ColumnType", "BorderStyle", "ButtonStyle", "Columns",
                                        "SummaryGroups"};
    for (const char* n : names) lists->AddValueList(QString::fromLatin1(n));
    // fill adds chosen items of a comma list by GetCommaItem index, and fillAll adds every item.
    // Example: vlBevel gets items 1, 2 and 3 of CommonValues.
    auto fill = [lists](int list, const QString& words, std::initializer_list<int> items) {
        for (int i : items) lists->GetPickColumn(list)->Items << GetCommaItem(i, words);
    };
    auto fillAll = [lists](int list, const QString& words) {
        lists->GetPickColumn(list)->Items << words.split(u',');
    };
    // Lists not filled here start empty. The four journal-field lists are refilled by
    // fillJournalFields on each LoadForm.
    fill(vlAlign, QStringLiteral("Нет,Вверх,Вниз,Влево,Вправо,Все свободное"), {0, 1, 2, 3, 4, 5});
    fill(vlBoolean, CommonValues, {0, 1});
    fill(vlBevel, CommonValues, {1, 2, 3});
    fill(vlShape, CommonValues, {4, 5, 6, 7, 1});
    fill(vlStyle, CommonValues, {8, 9});
    fill(vlNavButton, CommonValues, {10, 11});
    fillAll(vlSummaryType, SummaryTypeNames);
    fillAll(vlColumnType, ColumnTypeNames);
    fillAll(vlBorderStyle, BorderStyleNames);
    fillAll(vlButtonStyle, ButtonStyleNames);
}

// --- the component list ------------------------------------------------------------------------

int ToiForm::AddComponentEntry(TComponent* component, const QString& separator) {
    if (!component) return -1;
    // The notification is registered before the entry exists. The pointer goes in as item data,
    // and the separator is kept under kSeparatorRole so RefreshEntries rebuilds the same text. A
    // null component adds nothing and gives -1.
    tracker_->FreeNotification(component);
    ComboBox1->addItem(component->Name() + separator + component->ClassName(),
                       QVariant::fromValue(reinterpret_cast<quintptr>(component)));
    ComboBox1->setItemData(ComboBox1->count() - 1, separator, kSeparatorRole);
    return ComboBox1->count() - 1;
}

void ToiForm::RefreshEntries() {
    for (int i = 0; i < ComboBox1->count(); ++i)
        if (TComponent* c = EntryComponent(i)) {
            // Each entry is rebuilt from the component's current name and class, so a rename
            // shows; texts that have not changed are left alone.
            const QString text = c->Name() + ComboBox1->itemData(i, kSeparatorRole).toString() + c->ClassName();
            if (ComboBox1->itemText(i) != text) ComboBox1->setItemText(i, text);
        }
}

TComponent* ToiForm::EntryComponent(int i) const {
    if (i < 0 || i >= ComboBox1->count()) return nullptr;
    return reinterpret_cast<TComponent*>(ComboBox1->itemData(i).value<quintptr>());
}

int ToiForm::IndexOfComponent(const TComponent* component) const {
    if (!component) return -1;
    for (int i = 0; i < ComboBox1->count(); ++i)
        if (EntryComponent(i) == component) return i;
    return -1;
}

void ToiForm::componentDestroyed(TComponent* component) {
    // The scan runs backwards, so removing an entry does not skip the one after it. The loaded
    // form's pointer is cleared as well.
    for (int i = ComboBox1->count() - 1; i >= 0; --i)
        if (EntryComponent(i) == component) ComboBox1->removeItem(i);
    if (component == FForm) FForm = nullptr;
}

// --- loading a form ---------------------------------------------------------------------------

void ToiForm::LoadForm(TUForm* Form) {
    FForm = Form;
    // Notifications of the old entries are removed before the list is cleared. A null form leaves
    // the list empty and FForm null.
    for (int i = 0; i < ComboBox1->count(); ++i) tracker_->RemoveFreeNotification(EntryComponent(i));
    ComboBox1->clear();
    if (!Form) return;
    // The form is entry 0, with one blank after its colon; its components get two blanks.
    AddComponentEntry(Form, QStringLiteral(": "));
    for (TComponent* c : Form->ComponentList()) AddComponentEntry(c, QStringLiteral(":  "));
    ComboBox1->setCurrentIndex(0);
    ShowFormProperties(Form);
    fillJournalFields();
    ComboBox1->setCurrentIndex(IndexOfComponent(Form));
    CollectDBImages(Form);
    // The extended tab shows what the list shows.
    if (PageControl1->currentWidget() == TabSheet2) DreamOI->SetObject(Form);
}

TdxTreeListNode* ToiForm::designedJournal() const {
    // With a designer open under this global inspector, the result is the designer's journal node;
    // otherwise it is the first selected node of the main tree, or null.
    if (DesignForm && oiForm == this) return DesignForm->JournalNode();
    // An inspector without a designer: the journal selected in the main window.
    return MagTreeCtl && MagTreeCtl->SelectionCount() > 0 ? MagTreeCtl->Selections(0) : nullptr;
}

void ToiForm::fillJournalFields() {
    TOIValueLists* lists = OI->FValueLists;
    // The lists are cleared first, so without DM or a journal they are empty rather than holding
    // the previous journal's names.
    for (int list : {vlFields, vlRefFields, vlEQFields, vlSummaryFields}) lists->GetPickColumn(list)->Items.clear();
    if (!DM) return;
    // The journal the designer was opened for, not the one selected since.
    TdxTreeListNode* node = designedJournal();
    if (!node) return;
    for (const TJournalField& f : DM->JournalFields(node)) {
        const QString& name = f.Name;
        lists->GetPickColumn(vlFields)->Items << name;
        // Example: a field named S_CITY goes into both Fields and refFields. Only the numeric,
        // date and time types below also go into SummaryFields.
        if (name.startsWith(QLatin1String("S_"))) lists->GetPickColumn(vlRefFields)->Items << name;
        if (name.startsWith(QLatin1String("E_"))) lists->GetPickColumn(vlEQFields)->Items << name;
        switch (f.DataType) {
        case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftDate: case ftTime:
        case ftDateTime: lists->GetPickColumn(vlSummaryFields)->Items << name; break;
        default: break;
        }
    }
}

// --- window -----------------------------------------------------------------------------------

void ToiForm::FormResize() { ComboBox1->setFixedWidth(qMax(0, width())); }

void ToiForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormResize();
}

bool ToiForm::EditFont(TFont& font) {
    FontDialog1->setCurrentFont(ToQFont(font));
    // RunFontDialog, when set, takes the place of exec, and the font is written back only when the
    // dialog is accepted.
    const bool ok = RunFontDialog ? RunFontDialog(*FontDialog1) : FontDialog1->exec() == QDialog::Accepted;
    if (ok) AssignQFont(font, FontDialog1->currentFont());
    return ok;
}
