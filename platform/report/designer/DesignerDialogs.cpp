/*
 * Dialogs of the report designer. Three insert dialogs build the text of a field, variable or
 * function expression. Other dialogs edit a text object, a band, a page's setup, the properties of
 * other objects, and the report's data dictionary. Each editing dialog copies the model object
 * into widgets in its constructor and writes them back only in Apply, which reports whether any
 * value changed. The text editor and the argument and condition buttons open the insert dialogs
 * modally and take their Expression(). Data set names come from the report's dictionary, keeping
 * only enabled ones, and field names come from the program's data set registry.
 */
#include "platform/report/designer/DesignerDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/db/DataSet.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/designer/DesignerForm.h"
#include "platform/report/expr/Functions.h"
#include "platform/report/model/DialogControls.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/Views.h"
#include "platform/report/render/PagePainter.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

namespace {
// An OK/Cancel box whose cancel button reads "Отмена".
QDialogButtonBox* okCancel(QDialog* d) { return NewOkCancelBox(d, QStringLiteral("Отмена")); }

// The range is set before the value. Setting the value first would clamp it to QSpinBox's default
// range of 0 to 99, so a band height of 300 would come out as 99.
QSpinBox* spin(QWidget* parent, int min, int max, int value) {
    auto* s = new QSpinBox(parent);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

// Writes only when the value differs and returns whether it wrote. This lets every Apply OR the
// results into one "changed" flag.
template <class T>
bool assign(T& target, const T& value) {
    if (target == value) return false;
    target = value;
    return true;
}

// A drop-down of the standard colours (with "Нет" where transparent is
// allowed), showing each as a swatch; the item data is the TColor.
QComboBox* colorBox(QWidget* parent, TColor current, bool allowNone) {
    // The sixteen standard colours in a fixed order, each stored in the item data as a qint64 so
    // colorOf can read it back.
    static const std::pair<TColor, const char*> colors[] = {
        {clBlack, "Черный"},   {clMaroon, "Бордовый"},  {clGreen, "Зеленый"},  {clOlive, "Оливковый"},
        {clNavy, "Темно-синий"}, {clPurple, "Фиолетовый"}, {clTeal, "Сине-зеленый"}, {clGray, "Серый"},
        {clSilver, "Светло-серый"}, {clRed, "Красный"}, {clLime, "Салатовый"}, {clYellow, "Желтый"},
        {clBlue, "Синий"},     {clFuchsia, "Розовый"},  {clAqua, "Голубой"},   {clWhite, "Белый"}};
    auto* box = new QComboBox(parent);
    auto add = [box](TColor c, const QString& text) {
        QPixmap swatch(14, 14);
        // clNone gets a transparent swatch, because it has no colour of its own to paint.
        swatch.fill(c == clNone ? QColor(Qt::transparent) : ReportColor(c));
        box->addItem(QIcon(swatch), text, QVariant::fromValue(qint64(c)));
    };
    if (allowNone) add(clNone, QStringLiteral("Нет"));
    for (const auto& [c, name] : colors) add(c, QString::fromUtf8(name));
    // A current colour outside the list is appended under its ColorToString text. The combo then
    // still shows it, and Apply reads the same value back, so it does not count as a change.
    int at = box->findData(QVariant::fromValue(qint64(current)));
    if (at < 0) {
        add(current, ColorToString(current));
        at = box->count() - 1;
    }
    box->setCurrentIndex(at);
    return box;
}

// Reads the selected item's stored qint64 back as a TColor.
TColor colorOf(const QComboBox* box) { return TColor(box->currentData().toLongLong()); }

// Returns an empty list when the registry does not know the data set.
QStringList fieldNames(const QString& dataSet) {
    QStringList names;
    if (TDataSet* ds = frDataSets().Find(dataSet)) ds->GetFieldNames(names);
    return names;
}
}  // namespace

// Keeps the dictionary's order and drops the data sets it rules out.
QStringList frEnabledDataSets(const TfrReport* report) {
    QStringList names, out;
    report->Dictionary()->GetDataSetNames(names);
    for (const QString& n : names)
        if (report->Dictionary()->DataSetEnabled(n)) out << n;
    return out;
}

// For example, data set "DM.GRQuery" and field "NAME" give [DM.GRQuery."NAME"]. The field is
// quoted and the whole expression is in brackets.
QString frFieldExpression(const QString& dataSet, const QString& field) {
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
}

// --- fields ------------------------------------------------------------------------------

TfrFieldsForm::TfrFieldsForm(const TfrReport* report, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Вставить поле"));
    DataSets = new QComboBox(this);
    DataSets->addItems(frEnabledDataSets(report));
    Fields = new QListWidget(this);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Набор данных"), this));
    lay->addWidget(DataSets);
    lay->addWidget(new QLabel(QStringLiteral("Поля"), this));
    lay->addWidget(Fields, 1);
    lay->addWidget(okCancel(this));
    resize(320, 400);
    // The list of fields follows the chosen data set.
    connect(DataSets, &QComboBox::currentIndexChanged, this, Guarded([this] { fillFields(); }));
    connect(Fields, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    // addItems already selected the first data set before the signal was connected, so the first
    // fill has to be called here.
    fillFields();
}

void TfrFieldsForm::fillFields() {
    Fields->clear();
    Fields->addItems(fieldNames(DataSets->currentText()));
    // The first field is preselected, so OK or a double-click yields an expression without a click
    // first.
    if (Fields->count() > 0) Fields->setCurrentRow(0);
}

QString TfrFieldsForm::Expression() const {
    const QListWidgetItem* item = Fields->currentItem();
    // Empty when no field is selected, for example when no data set is enabled.
    return item ? frFieldExpression(DataSets->currentText(), item->text()) : QString();
}

// --- variables ------------------------------------------------------------------------------

TfrVariablesForm::TfrVariablesForm(const TfrReport* report, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Вставить переменную"));
    Variables = new QListWidget(this);
    // Dictionary variables are stored as "name=expression" lines; only the name is offered, and
    // lines with an empty name are skipped.
    for (const QString& line : report->Dictionary()->Variables.ToStringList()) {
        const QString name = line.section(u'=', 0, 0).trimmed();
        if (!name.isEmpty()) Variables->addItem(name);
    }
    // Controls on dialog pages are offered by component name, except labels and buttons.
    for (TfrDialogPage* page : report->DialogPages())
        for (TfrComponent* c : page->Children())
            if (dynamic_cast<TfrControl*>(c) && !dynamic_cast<TfrLabelControl*>(c) && !dynamic_cast<TfrButtonControl*>(c))
                Variables->addItem(c->Name());
    // System variables show a caption, but the UserRole data holds the bare name. "PAGE# - номер
    // страницы" yields "PAGE#".
    struct System { const char* name; const char* caption; };
    const System system[] = {{"PAGE#", "номер страницы"}, {"TOTALPAGES", "всего страниц"}, {"DATE", "текущая дата"},
                             {"TIME", "текущее время"}, {"LINE#", "номер строки"}};
    for (const System& s : system) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 - %2").arg(QString::fromLatin1(s.name), QString::fromUtf8(s.caption)));
        item->setData(Qt::UserRole, QString::fromLatin1(s.name));
        Variables->addItem(item);
    }
    // The list always contains at least the five system variables, so row 0 exists.
    Variables->setCurrentRow(0);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Variables, 1);
    lay->addWidget(okCancel(this));
    resize(320, 360);
    connect(Variables, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

QString TfrVariablesForm::Expression() const {
    const QListWidgetItem* item = Variables->currentItem();
    if (!item) return QString();
    const QString system = item->data(Qt::UserRole).toString();
    // Items without UserRole data (dictionary variables and controls) yield their text as shown.
    return system.isEmpty() ? item->text() : system;
}

// --- functions ------------------------------------------------------------------------------

TfrFunctionsForm::TfrFunctionsForm(const TfrReport* report, QWidget* parent) : QDialog(parent), report_(report) {
    setWindowTitle(QStringLiteral("Вставить функцию"));
    Categories = new QListWidget(this);
    Functions = new QListWidget(this);
    QStringList categories;
    // Categories are listed in first-seen order, each once.
    for (const TfrFunctionDescription& d : frFunctionDescriptions())
        if (!categories.contains(d.Category)) categories << d.Category;
    Categories->addItems(categories);
    TemplateLabel = new QLabel(this);
    QFont bold = TemplateLabel->font();
    bold.setBold(true);
    TemplateLabel->setFont(bold);
    TemplateLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    DescriptionLabel = new QLabel(this);
    DescriptionLabel->setWordWrap(true);
    DescriptionLabel->setMinimumHeight(36);
    DescriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Категории"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Функции"), this), 0, 1);
    lists->addWidget(Categories, 1, 0);
    lists->addWidget(Functions, 1, 1);
    auto* args = new QGroupBox(QStringLiteral("Аргументы"), this);
    auto* argLay = new QGridLayout(args);
    // Exactly three argument rows. showFunction enables only as many as the selected function's
    // template names.
    for (int i = 0; i < 3; ++i) {
        ArgLabels[i] = new QLabel(args);
        Args[i] = new QLineEdit(args);
        ArgFields[i] = new QPushButton(QStringLiteral("Поле..."), args);
        argLay->addWidget(ArgLabels[i], i, 0);
        argLay->addWidget(Args[i], i, 1);
        argLay->addWidget(ArgFields[i], i, 2);
        // i is captured by value, so each "Поле..." button inserts a field expression at the
        // cursor of its own row.
        connect(ArgFields[i], &QPushButton::clicked, this, Guarded([this, i] {
            TfrFieldsForm fields(report_, this);
            if (fields.exec() == QDialog::Accepted) Args[i]->insert(fields.Expression());
        }));
    }
    argLay->setColumnStretch(1, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(lists, 1);
    lay->addWidget(TemplateLabel);
    lay->addWidget(DescriptionLabel);
    lay->addWidget(args);
    lay->addWidget(okCancel(this));
    resize(560, 480);
    connect(Categories, &QListWidget::currentRowChanged, this, Guarded([this] { fillFunctions(); }));
    connect(Functions, &QListWidget::currentRowChanged, this, Guarded([this] { showFunction(); }));
    // The signal is connected by now, so selecting the first category runs fillFunctions, which in
    // turn selects the first function. With no categories nothing is selected.
    Categories->setCurrentRow(0);
}

void TfrFunctionsForm::fillFunctions() {
    Functions->clear();
    const QListWidgetItem* cat = Categories->currentItem();
    if (cat)
        for (const TfrFunctionDescription& d : frFunctionDescriptions())
            if (d.Category == cat->text()) Functions->addItem(d.Name);
    // A non-empty list selects its first row, and the currentRowChanged signal runs showFunction.
    // An empty list does not emit that, so showFunction is called directly to clear the labels and
    // disable the arguments.
    if (Functions->count() > 0) Functions->setCurrentRow(0);
    else showFunction();
}

void TfrFunctionsForm::showFunction() {
    const QListWidgetItem* item = Functions->currentItem();
    const TfrFunctionDescription* d = item ? frFindFunctionDescription(item->text()) : nullptr;
    TemplateLabel->setText(d ? d->CallTemplate : QString());
    DescriptionLabel->setText(d ? d->Description : QString());
    // The placeholders of the call template name the arguments.
    QStringList placeholders;
    if (d) {
        // The argument names come from the text between the first "(" and the last ")", split at
        // commas with empty parts skipped. For example, "NAME(<X>, <Y>)" gives " <X>" and " <Y>",
        // shown as "X" and "Y". A template without parentheses gives no arguments.
        const qsizetype open = d->CallTemplate.indexOf(u'('), close = d->CallTemplate.lastIndexOf(u')');
        if (open >= 0 && close > open)
            placeholders = d->CallTemplate.mid(open + 1, close - open - 1).split(u',', Qt::SkipEmptyParts);
    }
    // At most three arguments are used; a template naming more gets rows for the first three only.
    argCount_ = int(std::min<qsizetype>(3, placeholders.size()));
    for (int i = 0; i < 3; ++i) {
        const bool used = i < argCount_;
        QString caption = used ? placeholders[i].trimmed() : QString();
        caption.remove(u'<').remove(u'>');
        ArgLabels[i]->setText(caption);
        for (QWidget* w : {static_cast<QWidget*>(ArgLabels[i]), static_cast<QWidget*>(Args[i]),
                           static_cast<QWidget*>(ArgFields[i])})
            w->setEnabled(used);
        // Unused rows are emptied, so a later function that uses the row starts blank.
        if (!used) Args[i]->clear();
    }
}

bool TfrFunctionsForm::SelectFunction(const QString& name) {
    const TfrFunctionDescription* d = frFindFunctionDescription(name);
    if (!d) return false;
    const QList<QListWidgetItem*> cats = Categories->findItems(d->Category, Qt::MatchExactly);
    if (cats.isEmpty()) return false;
    // Selecting the category runs fillFunctions synchronously through the signal. Functions is
    // therefore refilled before it is searched below.
    Categories->setCurrentItem(cats[0]);
    const QList<QListWidgetItem*> fns = Functions->findItems(d->Name, Qt::MatchExactly);
    // Returns false when the description is unknown, or when its category or name is not listed.
    if (fns.isEmpty()) return false;
    Functions->setCurrentItem(fns[0]);
    return true;
}

QString TfrFunctionsForm::Expression() const {
    const QListWidgetItem* item = Functions->currentItem();
    if (!item) return QString();
    // A function with no arguments is inserted as its bare name, without parentheses.
    if (argCount_ == 0) return item->text();
    QStringList args;
    for (int i = 0; i < argCount_; ++i) args << Args[i]->text().trimmed();
    // For example, NAME with arguments "1" and "" gives "NAME(1, )". Empty arguments keep their
    // place.
    return item->text() + u'(' + args.join(QStringLiteral(", ")) + u')';
}

// --- text objects ------------------------------------------------------------------------------

TfrMemoEditorForm::TfrMemoEditorForm(TfrReport* report, TfrMemoView* memo, QWidget* parent)
    : QDialog(parent), report_(report), memo_(memo) {
    setWindowTitle(QStringLiteral("Текст: %1").arg(memo->Name()));
    Memo = new QPlainTextEdit(this);
    // The memo's lines are joined with newlines; Apply splits them again.
    Memo->setPlainText(memo->Memo.ToStringList().join(u'\n'));
    Memo->setTabChangesFocus(true);
    FieldButton = new QPushButton(QStringLiteral("Поле..."), this);
    VariableButton = new QPushButton(QStringLiteral("Переменная..."), this);
    FunctionButton = new QPushButton(QStringLiteral("Функция..."), this);
    auto* inserts = new QHBoxLayout;
    inserts->addWidget(new QLabel(QStringLiteral("Вставить:"), this));
    for (QPushButton* b : {FieldButton, VariableButton, FunctionButton}) inserts->addWidget(b);
    inserts->addStretch();

    Alignment = new QComboBox(this);
    Alignment->addItems({QStringLiteral("Влево"), QStringLiteral("Вправо"), QStringLiteral("По центру"),
                         QStringLiteral("По ширине")});
    // The combo's item order has to match TfrHAlign, because the index is used as the enum value
    // here and in Apply.
    Alignment->setCurrentIndex(memo->Alignment);
    WordWrap = new QCheckBox(QStringLiteral("Перенос слов"), this);
    WordWrap->setChecked(memo->WordWrap);
    Stretched = new QCheckBox(QStringLiteral("Растягивается"), this);
    Stretched->setChecked(memo->Stretched);
    FrameBox = new QCheckBox(QStringLiteral("Рамка:"), this);
    // The master box is checked only when all four sides are set.
    FrameBox->setChecked(memo->Frame == frAllSides);
    FrameLeft = new QCheckBox(QStringLiteral("слева"), this);
    FrameTop = new QCheckBox(QStringLiteral("сверху"), this);
    FrameRight = new QCheckBox(QStringLiteral("справа"), this);
    FrameBottom = new QCheckBox(QStringLiteral("снизу"), this);
    QCheckBox* sides[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
    // Bit i of Frame belongs to the side at index i (left, top, right, bottom). For example, Frame
    // 5 (bits 0 and 2) checks left and right.
    for (int i = 0; i < 4; ++i) sides[i]->setChecked(memo->Frame & (1u << i));
    FrameWidth = spin(this, 1, 20, memo->FrameWidth);
    FrameColor = colorBox(this, memo->FrameColor, false);
    FontColor = colorBox(this, memo->Font.Color(), false);
    FillColor = colorBox(this, memo->FillColor, true);
    // Without the syncingFrame_ flag, checking this box would check "left" first. Left's handler
    // would see not all four sides checked and uncheck this box again, which would clear every
    // side.
    connect(FrameBox, &QCheckBox::toggled, this, Guarded([this](bool on) {
        if (syncingFrame_) return;
        syncingFrame_ = true;
        for (QCheckBox* c : {FrameLeft, FrameTop, FrameRight, FrameBottom}) c->setChecked(on);
        syncingFrame_ = false;
    }));
    for (QCheckBox* c : {FrameLeft, FrameTop, FrameRight, FrameBottom})
        connect(c, &QCheckBox::toggled, this, Guarded([this] {
            if (syncingFrame_) return;
            syncingFrame_ = true;
            FrameBox->setChecked(FrameLeft->isChecked() && FrameTop->isChecked() && FrameRight->isChecked() &&
                                 FrameBottom->isChecked());
            syncingFrame_ = false;
        }));
    DisplayFormat = new QLineEdit(memo->DisplayFormat, this);
    DisplayFormat->setPlaceholderText(QStringLiteral("#,##0.00 или dd.mm.yyyy"));
    FontName = new QFontComboBox(this);
    // The font is chosen first so the combo shows a matching entry; the edit text then keeps the
    // stored name.
    FontName->setCurrentFont(QFont(memo->Font.Name()));
    FontName->setEditText(memo->Font.Name());   // as stored, also when not installed here
    FontSize = spin(this, 4, 72, memo->Font.Size());
    Bold = new QCheckBox(QStringLiteral("Жирный"), this);
    // Bit value 1 of Style is treated as bold, here and in Apply.
    Bold->setChecked(memo->Font.Style() & 1);
    auto* settings = new QGridLayout;
    settings->addWidget(new QLabel(QStringLiteral("Выравнивание"), this), 0, 0);
    settings->addWidget(Alignment, 0, 1);
    settings->addWidget(new QLabel(QStringLiteral("Формат"), this), 0, 2);
    settings->addWidget(DisplayFormat, 0, 3);
    settings->addWidget(new QLabel(QStringLiteral("Шрифт"), this), 1, 0);
    settings->addWidget(FontName, 1, 1);
    settings->addWidget(new QLabel(QStringLiteral("Размер"), this), 1, 2);
    auto* size = new QHBoxLayout;
    size->addWidget(FontSize);
    size->addWidget(Bold);
    size->addStretch();
    settings->addLayout(size, 1, 3);
    settings->addWidget(new QLabel(QStringLiteral("Цвет текста"), this), 2, 0);
    settings->addWidget(FontColor, 2, 1);
    settings->addWidget(new QLabel(QStringLiteral("Заливка"), this), 2, 2);
    auto* fill = new QHBoxLayout;
    fill->addWidget(FillColor);
    fill->addStretch();
    settings->addLayout(fill, 2, 3);
    auto* frame = new QHBoxLayout;
    for (QCheckBox* c : {FrameBox, FrameLeft, FrameTop, FrameRight, FrameBottom}) frame->addWidget(c);
    frame->addSpacing(12);
    frame->addWidget(new QLabel(QStringLiteral("толщина"), this));
    frame->addWidget(FrameWidth);
    frame->addWidget(new QLabel(QStringLiteral("цвет"), this));
    frame->addWidget(FrameColor);
    frame->addStretch();
    settings->addLayout(frame, 3, 0, 1, 4);
    auto* checks = new QHBoxLayout;
    for (QCheckBox* c : {WordWrap, Stretched}) checks->addWidget(c);
    checks->addStretch();
    settings->addLayout(checks, 4, 0, 1, 4);
    settings->setColumnStretch(3, 1);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(inserts);
    lay->addWidget(Memo, 1);
    lay->addLayout(settings);
    lay->addWidget(okCancel(this));
    resize(620, 420);
    connect(FieldButton, &QPushButton::clicked, this, Guarded([this] { InsertField(); }));
    connect(VariableButton, &QPushButton::clicked, this, Guarded([this] { InsertVariable(); }));
    connect(FunctionButton, &QPushButton::clicked, this, Guarded([this] { InsertFunction(); }));
}

void TfrMemoEditorForm::InsertExpression(const QString& expression) {
    // An accepted dialog with nothing selected gives an empty expression, which inserts nothing. A
    // field expression such as [DM.Q."F"] goes in as is. PAGE# becomes [PAGE#]. NAME([DM.Q."F"])
    // does not start with "[", so it is wrapped whole.
    if (expression.isEmpty()) return;
    // A field expression carries its own brackets.
    Memo->insertPlainText(expression.startsWith(u'[') && expression.endsWith(u']') && expression.count(u'[') == 1
                              ? expression
                              : u'[' + expression + u']');
    // Focus returns to the text so typing continues at the inserted expression.
    Memo->setFocus();
}

void TfrMemoEditorForm::InsertField() {
    // Each click builds a new modal dialog on the stack, filled from the report's current state.
    TfrFieldsForm fields(report_, this);
    if (fields.exec() == QDialog::Accepted) InsertExpression(fields.Expression());
}

void TfrMemoEditorForm::InsertVariable() {
    TfrVariablesForm vars(report_, this);
    if (vars.exec() == QDialog::Accepted) InsertExpression(vars.Expression());
}

void TfrMemoEditorForm::InsertFunction() {
    TfrFunctionsForm fns(report_, this);
    if (fns.exec() == QDialog::Accepted) InsertExpression(fns.Expression());
}

bool TfrMemoEditorForm::Apply() {
    bool changed = false;
    const QString text = Memo->toPlainText();
    // An empty text gives no lines. Splitting it would give one empty line, which would differ
    // from an empty memo and count as a change.
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(u'\n');
    // The memo's lines are replaced only when they differ, so an untouched text does not count as
    // a change.
    if (lines != memo_->Memo.ToStringList()) {
        memo_->Memo.Clear();
        memo_->Memo.AddStrings(lines);
        changed = true;
    }
    changed |= assign(memo_->Alignment, TfrHAlign(Alignment->currentIndex()));
    changed |= assign(memo_->WordWrap, WordWrap->isChecked());
    changed |= assign(memo_->Stretched, Stretched->isChecked());
    // Frame is rebuilt from the four side boxes alone. The master box is not stored; it only sets
    // the sides.
    unsigned frameSides = 0;
    const QCheckBox* sides[] = {FrameLeft, FrameTop, FrameRight, FrameBottom};
    for (int i = 0; i < 4; ++i)
        if (sides[i]->isChecked()) frameSides |= 1u << i;
    changed |= assign(memo_->Frame, frameSides);
    changed |= assign(memo_->FrameWidth, FrameWidth->value());
    changed |= assign(memo_->FrameColor, colorOf(FrameColor));
    changed |= assign(memo_->FillColor, colorOf(FillColor));
    // The font's colour, name, size and style are reached through getters and setters, so they are
    // compared by hand rather than with assign.
    if (memo_->Font.Color() != colorOf(FontColor)) {
        memo_->Font.SetColor(colorOf(FontColor));
        changed = true;
    }
    changed |= assign(memo_->DisplayFormat, DisplayFormat->text());
    const QString fontName = FontName->currentText().trimmed();
    // An empty font name keeps the stored one instead of clearing it.
    if (!fontName.isEmpty() && fontName != memo_->Font.Name()) {
        memo_->Font.SetName(fontName);
        changed = true;
    }
    if (memo_->Font.Size() != FontSize->value()) {
        memo_->Font.SetSize(FontSize->value());
        changed = true;
    }
    // Only bit value 1 is changed, and other style bits are kept. For example, style 3 with Bold
    // unchecked becomes 2.
    const TFontStyles style = Bold->isChecked() ? TFontStyles(memo_->Font.Style() | 1) : TFontStyles(memo_->Font.Style() & ~1);
    if (style != memo_->Font.Style()) {
        memo_->Font.SetStyle(style);
        changed = true;
    }
    return changed;
}

// --- bands -----------------------------------------------------------------------------------

TfrBandPropsForm::TfrBandPropsForm(TfrReport* report, TfrBand* band, QWidget* parent)
    : QDialog(parent), report_(report), band_(band) {
    setWindowTitle(QStringLiteral("Полоса: %1").arg(band->Name()));
    TypeLabel = new QLabel(frBandTypeCaption(band->BandType), this);
    DataSet = new QComboBox(this);
    // The empty first item stands for "no data set"; Apply then stores an empty name.
    DataSet->addItem(QString());
    DataSet->addItems(frEnabledDataSets(report));
    // A data set the report may no longer use is still shown as it is set.
    if (!band->DataSet.isEmpty() && DataSet->findText(band->DataSet) < 0) DataSet->addItem(band->DataSet);
    DataSet->setCurrentText(band->DataSet);
    // A data set can be chosen only for master and detail data bands, and a condition only for
    // group headers. Disabled widgets keep their loaded values, so Apply writes those values back
    // unchanged.
    const bool data = band->BandType == btMasterData || band->BandType == btDetailData;
    DataSet->setEnabled(data);
    Condition = new QLineEdit(band->Condition, this);
    ConditionField = new QPushButton(QStringLiteral("Поле..."), this);
    const bool group = band->BandType == btGroupHeader;
    Condition->setEnabled(group);
    ConditionField->setEnabled(group);
    Height = spin(this, 4, 2000, band->Height);
    Stretched = new QCheckBox(QStringLiteral("Растягивается по содержимому"), this);
    Stretched->setChecked(band->Stretched);
    StartNewPage = new QCheckBox(QStringLiteral("С новой страницы"), this);
    StartNewPage->setChecked(band->StartNewPage);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Тип"), TypeLabel);
    form->addRow(QStringLiteral("Набор данных"), DataSet);
    auto* cond = new QHBoxLayout;
    cond->addWidget(Condition, 1);
    cond->addWidget(ConditionField);
    form->addRow(QStringLiteral("Условие группы"), cond);
    form->addRow(QStringLiteral("Высота"), Height);
    form->addRow(QString(), Stretched);
    form->addRow(QString(), StartNewPage);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(okCancel(this));
    setMinimumWidth(420);
    connect(ConditionField, &QPushButton::clicked, this, Guarded([this] {
        TfrFieldsForm fields(report_, this);
        if (fields.exec() == QDialog::Accepted) Condition->setText(fields.Expression());
    }));
}

bool TfrBandPropsForm::Apply() {
    bool changed = false;
    // Applied for every band type. A disabled combo still returns the band's own value, so nothing
    // changes for other types.
    changed |= assign(band_->DataSet, DataSet->currentText());
    changed |= assign(band_->Condition, Condition->text().trimmed());
    changed |= assign(band_->Height, Height->value());
    changed |= assign(band_->Stretched, Stretched->isChecked());
    changed |= assign(band_->StartNewPage, StartNewPage->isChecked());
    return changed;
}

// --- page setup ---------------------------------------------------------------------------------

namespace {
struct PaperSize {
    const char* name;
    int width, height;
};
// Paper sizes in millimetres, in portrait form: width is the shorter side, height the longer one.
const PaperSize kPapers[] = {{"A4 (210 × 297 мм)", 210, 297}, {"A3 (297 × 420 мм)", 297, 420},
                             {"A5 (148 × 210 мм)", 148, 210}, {"Letter (216 × 279 мм)", 216, 279}};
}  // namespace

TfrPageSetupForm::TfrPageSetupForm(TfrPage* page, QWidget* parent) : QDialog(parent), page_(page) {
    setWindowTitle(QStringLiteral("Параметры страницы"));
    Paper = new QComboBox(this);
    for (const PaperSize& p : kPapers) Paper->addItem(QString::fromUtf8(p.name));
    // "Другой размер" sits at index std::size(kPapers) and stands for any size not in the table.
    Paper->addItem(QStringLiteral("Другой размер"));
    // The boxes show the page as it is laid out: in landscape "Ширина" is
    // the paper's longer side.
    const bool landscape = page->Orientation == poLandscape;
    // The page stores the portrait size, so landscape swaps it for display. A landscape A4 page
    // shows as 297 by 210.
    PaperWidth = spin(this, 50, 2000, landscape ? page->PaperHeight : page->PaperWidth);
    PaperHeight = spin(this, 50, 2000, landscape ? page->PaperWidth : page->PaperHeight);
    Orientation = new QComboBox(this);
    Orientation->addItems({QStringLiteral("Книжная"), QStringLiteral("Альбомная")});
    // The combo's order has to match TfrOrientation, because the index is used as the enum value
    // here and in Apply.
    Orientation->setCurrentIndex(page->Orientation);
    LeftMargin = spin(this, 0, 200, page->LeftMargin);
    TopMargin = spin(this, 0, 200, page->TopMargin);
    RightMargin = spin(this, 0, 200, page->RightMargin);
    BottomMargin = spin(this, 0, 200, page->BottomMargin);
    Columns = spin(this, 1, 10, page->Columns);
    ColumnGap = spin(this, 0, 100, page->ColumnGap);
    // Columns gets no suffix because it is a count, not a length.
    for (QSpinBox* s : {PaperWidth, PaperHeight, LeftMargin, TopMargin, RightMargin, BottomMargin, ColumnGap})
        s->setSuffix(QStringLiteral(" мм"));

    auto* paperBox = new QGroupBox(QStringLiteral("Бумага"), this);
    auto* pf = new QFormLayout(paperBox);
    pf->addRow(QStringLiteral("Размер"), Paper);
    pf->addRow(QStringLiteral("Ширина"), PaperWidth);
    pf->addRow(QStringLiteral("Высота"), PaperHeight);
    pf->addRow(QStringLiteral("Ориентация"), Orientation);
    auto* marginBox = new QGroupBox(QStringLiteral("Поля"), this);
    auto* mf = new QFormLayout(marginBox);
    mf->addRow(QStringLiteral("Левое"), LeftMargin);
    mf->addRow(QStringLiteral("Верхнее"), TopMargin);
    mf->addRow(QStringLiteral("Правое"), RightMargin);
    mf->addRow(QStringLiteral("Нижнее"), BottomMargin);
    auto* colBox = new QGroupBox(QStringLiteral("Колонки"), this);
    auto* cf = new QFormLayout(colBox);
    cf->addRow(QStringLiteral("Число колонок"), Columns);
    cf->addRow(QStringLiteral("Промежуток"), ColumnGap);
    auto* row = new QHBoxLayout;
    row->addWidget(paperBox);
    row->addWidget(marginBox);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(row);
    lay->addWidget(colBox);
    lay->addWidget(okCancel(this));
    // The paper is matched before any signal is connected, so choosing the initial item does not
    // overwrite the loaded sizes.
    matchPaper();
    connect(Paper, &QComboBox::currentIndexChanged, this, Guarded([this](int i) {
        // "Другой размер" and no selection leave the sizes alone. Each setValue below reruns
        // matchPaper, which selects the same paper again without firing this handler.
        if (i < 0 || i >= int(std::size(kPapers))) return;
        const bool landscape = Orientation->currentIndex() == poLandscape;
        PaperWidth->setValue(landscape ? kPapers[i].height : kPapers[i].width);
        PaperHeight->setValue(landscape ? kPapers[i].width : kPapers[i].height);
    }));
    connect(Orientation, &QComboBox::currentIndexChanged, this, Guarded([this] {
        const int width = PaperWidth->value();
        // The two boxes are swapped with their signals blocked, so matchPaper never sees
        // half-swapped values. The swapped size still matches the same paper: A4 goes from 210×297
        // portrait to 297×210 landscape.
        QSignalBlocker blockWidth(PaperWidth), blockHeight(PaperHeight);
        PaperWidth->setValue(PaperHeight->value());
        PaperHeight->setValue(width);
    }));
    connect(PaperWidth, &QSpinBox::valueChanged, this, Guarded([this] { matchPaper(); }));
    connect(PaperHeight, &QSpinBox::valueChanged, this, Guarded([this] { matchPaper(); }));
}

// Turns the shown size back into portrait form and selects the table entry with both sides equal,
// or "Другой размер" when none matches. For example, landscape 420×297 gives shorter 297 and
// longer 420, which is A3.
void TfrPageSetupForm::matchPaper() {
    const bool landscape = Orientation->currentIndex() == poLandscape;
    const int shorter = landscape ? PaperHeight->value() : PaperWidth->value();
    const int longer = landscape ? PaperWidth->value() : PaperHeight->value();
    int match = std::size(kPapers);
    for (int i = 0; i < int(std::size(kPapers)); ++i)
        if (kPapers[i].width == shorter && kPapers[i].height == longer) match = i;
    // Blocked so selecting the match does not run the paper handler, which would rewrite the
    // sizes.
    QSignalBlocker block(Paper);
    Paper->setCurrentIndex(match);
}

// Returns the first problem found as user text, or an empty string when the layout fits.
QString TfrPageSetupForm::Problem() const {
    const int width = PaperWidth->value() - LeftMargin->value() - RightMargin->value();
    if (width < 1)
        return QStringLiteral("Поля не оставляют места по ширине: ширина страницы %1 мм, левое и правое поле "
                              "вместе %2 мм.")
            .arg(PaperWidth->value())
            .arg(LeftMargin->value() + RightMargin->value());
    const int height = PaperHeight->value() - TopMargin->value() - BottomMargin->value();
    if (height < 1)
        return QStringLiteral("Поля не оставляют места по высоте: высота страницы %1 мм, верхнее и нижнее поле "
                              "вместе %2 мм.")
            .arg(PaperHeight->value())
            .arg(TopMargin->value() + BottomMargin->value());
    const int columns = Columns->value(), gaps = (columns - 1) * ColumnGap->value();
    // Each column needs at least 1 mm. For example, 3 columns with a 5 mm gap need 3 + 2×5 = 13 mm
    // between the margins, so 10 mm fails.
    if (width - gaps < columns)
        return QStringLiteral("Колонки получаются уже 1 мм: число колонок %1, промежуток %2 мм, между полями "
                              "%3 мм, а нужно не меньше %4 мм.")
            .arg(columns)
            .arg(ColumnGap->value())
            .arg(width)
            .arg(columns + gaps);
    return QString();
}

// With a problem, OK shows the error and the dialog stays open; only a valid layout closes it with
// Accepted.
void TfrPageSetupForm::accept() {
    RunGuarded([&] {
        const QString problem = Problem();
        if (!problem.isEmpty()) return MessageBoxes::Error(problem);
        QDialog::accept();
    });
}

bool TfrPageSetupForm::Apply() {
    const bool landscape = Orientation->currentIndex() == poLandscape;
    bool changed = false;
    // Stored back in portrait form. Shown landscape 297×210 becomes PaperWidth 210 and PaperHeight
    // 297.
    changed |= assign(page_->PaperWidth, landscape ? PaperHeight->value() : PaperWidth->value());
    changed |= assign(page_->PaperHeight, landscape ? PaperWidth->value() : PaperHeight->value());
    changed |= assign(page_->Orientation, TfrOrientation(Orientation->currentIndex()));
    changed |= assign(page_->LeftMargin, LeftMargin->value());
    changed |= assign(page_->TopMargin, TopMargin->value());
    changed |= assign(page_->RightMargin, RightMargin->value());
    changed |= assign(page_->BottomMargin, BottomMargin->value());
    changed |= assign(page_->Columns, Columns->value());
    changed |= assign(page_->ColumnGap, ColumnGap->value());
    return changed;
}

// --- other objects --------------------------------------------------------------------------------

TfrObjectPropsForm::TfrObjectPropsForm(TfrReport* report, TfrComponent* object, QWidget* parent)
    : QDialog(parent), report_(report), object_(object) {
    setWindowTitle(QStringLiteral("Свойства: %1").arg(object->Name()));
    auto* form = new QFormLayout;
    // Only the first type that matches gets its widgets; all other widget members are left unset.
    // Apply walks the same chain in the same order, so it reads only widgets made here.
    if (auto* page = dynamic_cast<TfrDialogPage*>(object)) {
        text1_ = new QLineEdit(page->Caption, this);
        width_ = spin(this, 80, 2000, page->Width);
        height_ = spin(this, 60, 2000, page->Height);
        form->addRow(QStringLiteral("Заголовок окна"), text1_);
        form->addRow(QStringLiteral("Ширина"), width_);
        form->addRow(QStringLiteral("Высота"), height_);
    } else if (auto* pic = dynamic_cast<TfrPictureView*>(object)) {
        text1_ = new QLineEdit(pic->DataField, this);
        text1_->setPlaceholderText(QStringLiteral("[DM.GRQuery.\"FIELD\"]"));
        check_ = new QCheckBox(QStringLiteral("Сохранять пропорции"), this);
        check_->setChecked(pic->KeepAspect);
        form->addRow(QStringLiteral("Поле с рисунком"), text1_);
        form->addRow(QString(), check_);
    } else if (auto* l = dynamic_cast<TfrLineView*>(object)) {
        width_ = spin(this, 1, 20, l->LineWidth);
        form->addRow(QStringLiteral("Толщина линии"), width_);
    } else if (auto* s = dynamic_cast<TfrShapeView*>(object)) {
        kind_ = new QComboBox(this);
        kind_->addItems({QStringLiteral("Прямоугольник"), QStringLiteral("Скругленный прямоугольник"), QStringLiteral("Эллипс")});
        kind_->setCurrentIndex(s->Shape);
        width_ = spin(this, 1, 20, s->LineWidth);
        form->addRow(QStringLiteral("Фигура"), kind_);
        form->addRow(QStringLiteral("Толщина линии"), width_);
    } else if (auto* ch = dynamic_cast<TfrChartView*>(object)) {
        kind_ = new QComboBox(this);
        kind_->addItems({QStringLiteral("Столбцы"), QStringLiteral("Линия"), QStringLiteral("Круговая")});
        kind_->setCurrentIndex(ch->ChartType);
        dataSet_ = new QComboBox(this);
        dataSet_->addItem(QString());
        dataSet_->addItems(frEnabledDataSets(report));
        // The empty first item stands for "no data set", as in the band dialog.
        dataSet_->setCurrentText(ch->DataSet);
        text1_ = new QLineEdit(ch->LabelExpression, this);
        text2_ = new QLineEdit(ch->ValueExpression, this);
        text3_ = new QLineEdit(ch->ChartTitle, this);
        check_ = new QCheckBox(QStringLiteral("Легенда"), this);
        check_->setChecked(ch->ShowLegend);
        form->addRow(QStringLiteral("Вид"), kind_);
        form->addRow(QStringLiteral("Набор данных"), dataSet_);
        form->addRow(QStringLiteral("Подписи"), text1_);
        form->addRow(QStringLiteral("Значения"), text2_);
        form->addRow(QStringLiteral("Заголовок"), text3_);
        form->addRow(QString(), check_);
    } else if (auto* k = dynamic_cast<TfrControl*>(object)) {
        // Every control gets a caption row. Edit, combo and date controls add a value row, the
        // combo adds its items, a check box adds "Отмечен", and a button adds its action.
        text1_ = new QLineEdit(k->Caption, this);
        form->addRow(QStringLiteral("Надпись"), text1_);
        if (auto* e = dynamic_cast<TfrEditControl*>(k)) text2_ = new QLineEdit(e->Text, this);
        if (auto* c = dynamic_cast<TfrComboBoxControl*>(k)) {
            text2_ = new QLineEdit(c->Text, this);
            // The items are shown joined with ";" and split on ";" again in Apply, so an item that
            // itself contains ";" comes back as two items.
            text4_ = new QLineEdit(c->Items.ToStringList().join(u';'), this);
            form->addRow(QStringLiteral("Элементы списка (через ;)"), text4_);
        }
        if (auto* d = dynamic_cast<TfrDateEditControl*>(k)) text2_ = new QLineEdit(d->Date, this);
        // The value row is added only for the control types that created text2_ above.
        if (text2_) form->addRow(QStringLiteral("Значение"), text2_);
        if (auto* c = dynamic_cast<TfrCheckBoxControl*>(k)) {
            check_ = new QCheckBox(QStringLiteral("Отмечен"), this);
            check_->setChecked(c->Checked);
            form->addRow(QString(), check_);
        }
        if (auto* b = dynamic_cast<TfrButtonControl*>(k)) {
            kind_ = new QComboBox(this);
            kind_->addItems({QStringLiteral("OK"), QStringLiteral("Отмена")});
            // The combo's order has to match TfrButtonKind, because the index is used as the enum
            // value here and in Apply.
            kind_->setCurrentIndex(b->Kind);
            form->addRow(QStringLiteral("Действие"), kind_);
        }
    }
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(okCancel(this));
    setMinimumWidth(380);
}

bool TfrObjectPropsForm::Apply() {
    bool changed = false;
    if (auto* page = dynamic_cast<TfrDialogPage*>(object_)) {
        changed |= assign(page->Caption, text1_->text());
        changed |= assign(page->Width, width_->value());
        changed |= assign(page->Height, height_->value());
    } else if (auto* pic = dynamic_cast<TfrPictureView*>(object_)) {
        changed |= assign(pic->DataField, text1_->text().trimmed());
        changed |= assign(pic->KeepAspect, check_->isChecked());
    } else if (auto* l = dynamic_cast<TfrLineView*>(object_)) {
        changed |= assign(l->LineWidth, width_->value());
    } else if (auto* s = dynamic_cast<TfrShapeView*>(object_)) {
        changed |= assign(s->Shape, TfrShapeKind(kind_->currentIndex()));
        changed |= assign(s->LineWidth, width_->value());
    } else if (auto* ch = dynamic_cast<TfrChartView*>(object_)) {
        changed |= assign(ch->ChartType, TfrChartKind(kind_->currentIndex()));
        changed |= assign(ch->DataSet, dataSet_->currentText());
        changed |= assign(ch->LabelExpression, text1_->text());
        changed |= assign(ch->ValueExpression, text2_->text());
        changed |= assign(ch->ChartTitle, text3_->text());
        changed |= assign(ch->ShowLegend, check_->isChecked());
    } else if (auto* k = dynamic_cast<TfrControl*>(object_)) {
        changed |= assign(k->Caption, text1_->text());
        if (auto* e = dynamic_cast<TfrEditControl*>(k)) changed |= assign(e->Text, text2_->text());
        if (auto* c = dynamic_cast<TfrComboBoxControl*>(k)) {
            changed |= assign(c->Text, text2_->text());
            // Empty parts between semicolons are dropped, and each kept item is trimmed before it
            // is stored.
            const QStringList items = text4_->text().split(u';', Qt::SkipEmptyParts);
            if (items != c->Items.ToStringList()) {
                c->Items.Clear();
                for (const QString& i : items) c->Items.Add(i.trimmed());
                changed = true;
            }
        }
        if (auto* d = dynamic_cast<TfrDateEditControl*>(k)) changed |= assign(d->Date, text2_->text());
        if (auto* c = dynamic_cast<TfrCheckBoxControl*>(k)) changed |= assign(c->Checked, check_->isChecked());
        if (auto* b = dynamic_cast<TfrButtonControl*>(k)) changed |= assign(b->Kind, TfrButtonKind(kind_->currentIndex()));
    }
    return changed;
}

// --- dictionary ---------------------------------------------------------------------------------------

TfrDictionaryForm::TfrDictionaryForm(TfrReport* report, QWidget* parent) : QDialog(parent), report_(report) {
    setWindowTitle(QStringLiteral("Словарь данных"));
    DataSets = new QTreeWidget(this);
    DataSets->setHeaderLabel(QStringLiteral("Наборы данных и поля"));
    // Each enabled data set becomes a tree node holding its field names, expanded so the fields
    // show at once.
    for (const QString& name : frEnabledDataSets(report)) {
        auto* item = new QTreeWidgetItem(DataSets, {name});
        for (const QString& f : fieldNames(name)) new QTreeWidgetItem(item, {f});
        item->setExpanded(true);
    }
    Variables = new QTableWidget(0, 2, this);
    Variables->setHorizontalHeaderLabels({QStringLiteral("Переменная"), QStringLiteral("Выражение")});
    Variables->horizontalHeader()->setStretchLastSection(true);
    Variables->verticalHeader()->hide();
    fillVariables(report->Dictionary()->Variables.ToStringList());
    AddVariable = new QPushButton(QStringLiteral("Добавить"), this);
    DeleteVariable = new QPushButton(QStringLiteral("Удалить"), this);
    LoadDictionary = new QPushButton(QStringLiteral("Загрузить..."), this);
    LoadDictionary->setToolTip(QStringLiteral("Загрузить словарь из файла (*.frd)"));
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Переменные отчета"), this));
    right->addWidget(Variables, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddVariable);
    buttons->addWidget(DeleteVariable);
    buttons->addStretch();
    buttons->addWidget(LoadDictionary);
    right->addLayout(buttons);
    auto* row = new QHBoxLayout;
    row->addWidget(DataSets, 1);
    row->addLayout(right, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(row, 1);
    lay->addWidget(okCancel(this));
    resize(720, 440);
    connect(AddVariable, &QPushButton::clicked, this, Guarded([this] {
        const int r = Variables->rowCount();
        Variables->insertRow(r);
        // The new name counts from the new row's number: with two rows already present it is
        // "Переменная3".
        Variables->setItem(r, 0, new QTableWidgetItem(QStringLiteral("Переменная%1").arg(r + 1)));
        Variables->setItem(r, 1, new QTableWidgetItem(QString()));
        // Tab goes on from the current cell: the new name must be it, so
        // that Tab leads to its own expression.
        Variables->setCurrentCell(r, 0);
        Variables->editItem(Variables->item(r, 0));
    }));
    connect(DeleteVariable, &QPushButton::clicked, this, Guarded([this] {
        // Nothing is deleted when no row is current.
        if (Variables->currentRow() >= 0) Variables->removeRow(Variables->currentRow());
    }));
    connect(LoadDictionary, &QPushButton::clicked, this, Guarded([this] {
        const QString name = TfrDesignerForm::AskFileName(this, QStringLiteral("Загрузить словарь"),
                                                          QStringLiteral("Словарь (*.frd)"), false);
        // An empty name means the file dialog was cancelled.
        if (!name.isEmpty()) LoadFromFile(name);
    }));
}

void TfrDictionaryForm::fillVariables(const QStringList& lines) {
    // Clearing first makes a loaded dictionary replace the table rather than add to it.
    Variables->setRowCount(0);
    for (const QString& line : lines) {
        const int row = Variables->rowCount();
        Variables->insertRow(row);
        Variables->setItem(row, 0, new QTableWidgetItem(line.section(u'=', 0, 0)));
        // The line is split at its first "=", so "X=A=B" gives the name "X" and the expression
        // "A=B".
        Variables->setItem(row, 1, new QTableWidgetItem(line.section(u'=', 1)));
    }
}

bool TfrDictionaryForm::LoadFromFile(const QString& fileName) {
    // The file is read into a separate dictionary, so a failed read leaves both the table and the
    // report as they were.
    TfrDataDictionary read;
    try {
        read.LoadFromFile(fileName);
    } catch (const EReportError& e) {
        MessageBoxes::Error(ReportReadFailureText(
            e,
            QStringLiteral("Файл словаря \"%1\" повреждён: словарь не загружен.").arg(fileName),
            QStringLiteral("Словарь на экране не изменён.")));
        return false;
    }
    // Only the form changes here. The report takes the variables and the disabled data sets when
    // Apply runs.
    fillVariables(read.Variables.ToStringList());
    loaded_ = true;
    loadedDisabled_ = read.DisabledDataSets.ToStringList();
    return true;
}

bool TfrDictionaryForm::Apply() {
    QStringList lines;
    for (int r = 0; r < Variables->rowCount(); ++r) {
        // A row may lack a cell item, so a missing item counts as empty text.
        const QString name = Variables->item(r, 0) ? Variables->item(r, 0)->text().trimmed() : QString();
        const QString expr = Variables->item(r, 1) ? Variables->item(r, 1)->text() : QString();
        // Rows with an empty name are dropped silently. Names containing "=" are reported and
        // dropped, because "=" separates the name from the expression in the stored line.
        if (name.isEmpty()) continue;
        if (name.contains(u'=')) {
            MessageBoxes::Error(QStringLiteral("Имя переменной не может содержать знак \"=\": %1").arg(name));
            continue;
        }
        lines << name + u'=' + expr;
    }
    bool changed = false;
    // The data sets the report rules out stay ruled out; a loaded
    // dictionary may rule out more.
    TStringList& disabled = report_->Dictionary()->DisabledDataSets;
    if (loaded_)
        for (const QString& d : loadedDisabled_)
            if (disabled.IndexOf(d) < 0) disabled.Add(d), changed = true;
    // When the variables are unchanged, the result is whether the disabled list grew.
    if (lines == report_->Dictionary()->Variables.ToStringList()) return changed;
    report_->Dictionary()->Variables.Clear();
    // The variables are rewritten whole, in table order.
    for (const QString& l : lines) report_->Dictionary()->Variables.Add(l);
    return true;
}
