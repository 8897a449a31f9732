/*
 * Asks for a new column's name, type and character length and checks them before closing with OK.
 * The constructor builds the form with no type chosen, and ComboBox1Change keeps the size editor
 * enabled only for the first type. BitBtn1Click runs its checks in order and accepts only when all
 * of them pass. Column() then reads the answers back for the caller.
 */
#include "journal/AddField.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <tuple>

#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

namespace {
// Built once, on the first call; Column() maps each position to a column type, so index 0 is the
// character type.
const QStringList& typeNames() {
    static const QStringList names = {QStringLiteral("Строковый"), QStringLiteral("Действительный"),
                                      QStringLiteral("Целый"),     QStringLiteral("Дата/Время"),
                                      QStringLiteral("Логический"), QStringLiteral("Текст"),
                                      QStringLiteral("Графический")};
    return names;
}
}  // namespace

TAddField::TAddField(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Добавить/изменить  поле"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    MaskEdit1 = new QLineEdit(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->addItems(typeNames());
    // No type is chosen at first, so OK warns until one is picked or typed.
    ComboBox1->setCurrentIndex(-1);
    SizeEdit1 = new QSpinBox(this);
    SizeEdit1->setRange(1, 10485760);
    SizeEdit1->setValue(10);
    form->addRow(QStringLiteral("Имя поля"), MaskEdit1);
    form->addRow(QStringLiteral("Тип"), ComboBox1);
    form->addRow(QStringLiteral("Размер"), SizeEdit1);
    lay->addLayout(form);
    std::tie(BitBtn1, BitBtn2) = AddOkCancelRow(this, lay, QStringLiteral("Отказ"));
    // Runs once before the connections so the size editor starts disabled: an empty text has index
    // -1, not 0.
    ComboBox1Change();
    QObject::connect(ComboBox1, &QComboBox::currentIndexChanged, this, Guarded([this] { ComboBox1Change(); }));
    // Typed text may leave the index unchanged, so text edits are followed too.
    QObject::connect(ComboBox1, &QComboBox::editTextChanged, this, Guarded([this] { ComboBox1Change(); }));
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    QObject::connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
}

void TAddField::ComboBox1Change() {
    // Only the first type, a character column, takes a length; for example "Целый" gives index 2,
    // so the size editor is disabled and greyed.
    const bool isChar = typeNames().indexOf(ComboBox1->currentText()) == 0;
    SizeEdit1->setEnabled(isChar);
    SizeEdit1->setStyleSheet(isChar ? QString() : QStringLiteral("background: palette(midlight)"));
}

// Each failed check warns and returns with the dialog still open; accept() is reached only when
// every check passes.
void TAddField::BitBtn1Click() {
    const QString name = MaskEdit1->text().trimmed();
    if (name.isEmpty() || ComboBox1->currentText().isEmpty()) {
        MessageBoxes::Warning(QStringLiteral("Не задано имя или тип поля"));
        return;
    }
    // The list takes typed text; a type it does not hold has no column type.
    if (!typeNames().contains(ComboBox1->currentText())) {
        MessageBoxes::Warning(QStringLiteral("Неизвестный тип поля \"%1\". Выберите тип из списка: %2")
                                  .arg(ComboBox1->currentText(), typeNames().join(QStringLiteral(", "))));
        return;
    }
    if (!IsValidIdent(name) || !IsSqlIdentifier(name)) {
        MessageBoxes::Warning(QStringLiteral("Имя поля не корректно"));
        return;
    }
    // The upper-cased name must be absent from CoreTable, and also from TableName when that is not
    // blank.
    if ((!TableName.trimmed().isEmpty() && FieldExists(name.toUpper(), TableName.trimmed())) ||
        FieldExists(name.toUpper(), QStringLiteral("CoreTable"))) {
        MessageBoxes::Warning(QStringLiteral("Имя поля должно быть уникальным"));
        return;
    }
    accept();
}

void TAddField::BitBtn2Click() { reject(); }

TNewColumn TAddField::Column() const {
    TNewColumn column;
    column.Name = MaskEdit1->text().trimmed();
    // The list holds the types in TNewColumn::TType's order.
    const int type = typeNames().indexOf(ComboBox1->currentText());
    // Text outside the list gives -1 and leaves Type as TNewColumn sets it.
    if (type >= 0) column.Type = TNewColumn::TType(type);
    // Read even when the editor is disabled, so a non-character column still carries its value, 10
    // unless changed.
    column.Size = SizeEdit1->value();
    return column;
}
