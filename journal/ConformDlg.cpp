#include "journal/ConformDlg.h"

#include <QComboBox>
#include <QShowEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <limits>
#include <tuple>

#include "journal/DMUnit.h"
#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"

namespace {
const QString kNone = QStringLiteral("Нет");
const QString kEquipment = QStringLiteral("Equipment (Оборудование)");
// CONFORMS.RUSNAME is CHAR (20): a longer caption would not be stored.
constexpr int kRusNameLength = 20;

// Enables or disables an editor with the window or inactive-border colour.
void setEditorEnabled(QWidget* editor, bool enabled) {
    editor->setEnabled(enabled);
    editor->setStyleSheet(enabled ? QString() : QStringLiteral("background: palette(midlight)"));
}

// The type names the program treats as integer ("целый").
bool isIntegerType(const QString& typeName) {
    return typeName.contains(QStringLiteral("целый")) || typeName.contains(QStringLiteral("Целый"));
}
}  // namespace

TConformDlg::TConformDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Свойства поля"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    FieldName = new QLineEdit(this);
    FieldName->setEnabled(false);
    RusName = new QLineEdit(this);
    RusName->setMaxLength(kRusNameLength);
    RefEdit = new QComboBox(this);
    NumEdit = new QSpinBox(this);
    NumEdit->setRange(0, std::numeric_limits<int>::max());
    // An empty editor is the value 0: no numbering.
    NumEdit->setSpecialValueText(QStringLiteral(" "));
    setEditorEnabled(RefEdit, false);
    setEditorEnabled(NumEdit, false);
    form->addRow(QStringLiteral("Поле"), FieldName);
    form->addRow(QStringLiteral("Русское имя"), RusName);
    form->addRow(QStringLiteral("Справочник"), RefEdit);
    form->addRow(QStringLiteral("Следующий номер"), NumEdit);
    lay->addLayout(form);
    std::tie(OKBtn, BitBtn2) = AddOkCancelRow(this, lay, QStringLiteral("Отказ"));
    QObject::connect(RefEdit, &QComboBox::currentIndexChanged, this, Guarded([this] { RefEditChange(); }));
    QObject::connect(OKBtn, &QPushButton::clicked, this, Guarded([this] { OKBtnClick(); }));
    QObject::connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { reject(); }));
}

void TConformDlg::SetField(const TShownField& field, const TFieldSettings& stored) {
    field_ = field;
    storedRef_ = stored.Reference;
    // References bind to integer and character fields only, never to RECID;
    // numbering is for integer fields (the showing decides again).
    const bool integer = isIntegerType(field.Type);
    if (integer || field.Type.contains(QStringLiteral("Строковый")))
        setEditorEnabled(RefEdit, field.Name.toUpper() != QStringLiteral("RECID"));
    setEditorEnabled(NumEdit, integer);
    FieldName->setText(field.Name);
    RusName->setText(stored.Caption);
    NumEdit->setValue(stored.NextNumber.value_or(0));
}

void TConformDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    // Without the list of books OK would store "no book" over the field's
    // binding: the dialog closes after the message, nothing written.
    if (!RunGuardedWithContext(QStringLiteral("Не удалось прочитать список справочников"), [this] { FormShow(); }))
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TConformDlg::FormShow() {
    // Filling the list is not a choice of the user's.
    const QSignalBlocker block(RefEdit);
    RefEdit->clear();
    RefEdit->addItem(kNone);
    RefEdit->setCurrentIndex(-1);
    if (isIntegerType(field_.Type)) {
        TPgTable* refs = DM->Refs;
        if (!refs->Active()) refs->Open();
        if (refs->IsEmpty()) return;
        for (refs->First(); !refs->Eof(); refs->Next())
            RefEdit->addItem(refs->FieldByName(QStringLiteral("REFERENCETABLE"))->AsString().trimmed() +
                             QStringLiteral(" (") + refs->FieldByName(QStringLiteral("NAME"))->AsString().trimmed() +
                             u')');
    } else {
        RefEdit->addItem(kEquipment);
    }
    // The choice grows to its longest text.
    int longest = 0;
    for (int i = 0; i < RefEdit->count(); ++i)
        longest = qMax(longest, RefEdit->fontMetrics().horizontalAdvance(RefEdit->itemText(i)));
    RefEdit->setMinimumWidth(longest + 2 * RefEdit->fontMetrics().height() + 8);
    adjustSize();
    RefEdit->setCurrentIndex(RefEdit->findText(storedRef_.isEmpty() ? kNone : storedRef_, Qt::MatchExactly));
    setEditorEnabled(NumEdit, RefEdit->currentText() == kNone);
}

void TConformDlg::RefEditChange() {
    const bool none = RefEdit->currentText() == kNone;
    if (!none) NumEdit->setValue(0);
    setEditorEnabled(NumEdit, none);
}

TFieldSettings TConformDlg::Settings() const {
    const QString ref = RefEdit->currentText();
    return {RusName->text(), ref == kNone ? QString() : ref, NumEdit->value()};
}

void TConformDlg::OKBtnClick() {
    // On failure nothing is stored and the dialog stays: the user may
    // correct or cancel.
    DM->StoreFieldSettings(field_.RootPath, field_.Name.trimmed(), Settings());
    accept();
}
