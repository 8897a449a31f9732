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
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"

namespace {
const QString kNone = QStringLiteral("Нет");
const QString kEquipment = QStringLiteral("Equipment (Оборудование)");
// CONFORMS.RUSNAME is CHAR (20): a longer caption would not be stored.
constexpr int kRusNameLength = 20;
// Field names are matched ignoring case: the server reports column names in
// lower case while older rows may hold them in upper case ("OBJECT").
const QString kFieldMatch = QStringLiteral("FULLPATH = $1 and upper(trim(FIELDNAME)) = upper($2)");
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
    SetEditorEnabled(RefEdit, false);
    SetEditorEnabled(NumEdit, false);
    form->addRow(QStringLiteral("Поле"), FieldName);
    form->addRow(QStringLiteral("Русское имя"), RusName);
    form->addRow(QStringLiteral("Справочник"), RefEdit);
    form->addRow(QStringLiteral("Следующий номер"), NumEdit);
    lay->addLayout(form);
    std::tie(OKBtn, BitBtn2) = AddOkCancelRow(this, lay);
    QObject::connect(RefEdit, &QComboBox::currentIndexChanged, this, Guarded([this] { RefEditChange(); }));
    QObject::connect(OKBtn, &QPushButton::clicked, this, Guarded([this] { OKBtnClick(); }));
    QObject::connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { reject(); }));
}

void TConformDlg::SetEditorEnabled(QWidget* editor, bool enabled) {
    editor->setEnabled(enabled);
    editor->setStyleSheet(enabled ? QString() : QStringLiteral("background: palette(midlight)"));
}

bool TConformDlg::IsIntegerType(const QString& typeName) {
    return typeName.contains(QStringLiteral("целый")) || typeName.contains(QStringLiteral("Целый"));
}

void TConformDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TConformDlg::FormShow() {
    // Filling the list is not a choice of the user's.
    const QSignalBlocker block(RefEdit);
    RefEdit->clear();
    RefEdit->addItem(kNone);
    RefEdit->setCurrentIndex(-1);
    if (IsIntegerType(FieldType)) {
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
    RefEdit->setCurrentIndex(RefEdit->findText(StoredRef.isEmpty() ? kNone : StoredRef, Qt::MatchExactly));
    SetEditorEnabled(NumEdit, RefEdit->currentText() == kNone);
}

void TConformDlg::RefEditChange() {
    const bool none = RefEdit->currentText() == kNone;
    if (!none) NumEdit->setValue(0);
    SetEditorEnabled(NumEdit, none);
}

QString TConformDlg::ChosenRef() const {
    const QString text = RefEdit->currentText();
    return text == kNone ? QString() : text;
}

void TConformDlg::OKBtnClick() {
    const QString field = FieldName->text().trimmed();
    // On failure nothing is stored: the user may correct or cancel.
    const bool stored = DM->CommitFieldSettings([&] {
        DM->StoreFieldSetting(QStringLiteral("CONFORMS"), RootPath, field,
                              {QStringLiteral("RUSNAME"), QStringLiteral("REFNAME")},
                              {TDM::NullIfEmpty(RusName->text()), TDM::NullIfEmpty(ChosenRef())});
        const int next = NumEdit->value();
        if (next > 0)
            DM->StoreFieldSetting(QStringLiteral("NEXTNUMS"), RootPath, field, {QStringLiteral("NEXTNUM")}, {next});
        else
            DM->Server->ExecSQL(QStringLiteral("delete from NEXTNUMS where ") + kFieldMatch, {{RootPath}, {field}});
    });
    if (stored) accept();
}
