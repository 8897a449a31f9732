/*
 * A dialog with two line edits (description and table name) above an OK/Cancel row. SetBook fills
 * both fields for a rename and locks the table field, and Book reads both fields back. OK checks
 * the table name only while the field is still editable, so SetBook has to be called before the
 * dialog is shown. The global RefProps points at the newest instance from its construction until
 * that instance is destroyed.
 */
#include "journal/RefProps.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "journal/MagCommon.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

TRefProps* RefProps = nullptr;

TRefProps::TRefProps(QWidget* parent) : QDialog(parent) {
    // A newer dialog replaces the global. The destructor clears it only while it still points
    // here, so destroying an older dialog never nulls a newer one.
    RefProps = this;
    setObjectName(QStringLiteral("RefProps"));
    setWindowTitle(QStringLiteral("Справочник"));
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(50);  // REFS.NAME
    Edit3 = new QLineEdit(this);
    Edit3->setMaxLength(9);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Описание"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Таблица"), this), 1, 0);
    grid->addWidget(Edit3, 1, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    std::tie(BitBtn1, BitBtn2) = AddOkCancelRow(this, top, QStringLiteral("Отмена"));
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    QObject::connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TRefProps::~TRefProps() {
    if (RefProps == this) RefProps = nullptr;
}

void TRefProps::SetBook(const TRefBook& book) {
    Edit3->setText(book.Table);
    // Read-only is the flag BitBtn1Click reads to tell a rename from a new book: a renamed book's
    // table is not checked again.
    Edit3->setReadOnly(true);
    Edit1->setText(book.Description);
}

TRefBook TRefProps::Book() const { return {Edit3->text(), Edit1->text()}; }

void TRefProps::BitBtn1Click() {
    // A book being renamed keeps its table; a new one needs a usable name.
    if (!Edit3->isReadOnly()) {
        const QString table = Edit3->text();
        // Empty is tested first so that it gets its own message rather than the identifier
        // message.
        if (table.isEmpty()) {
            MessageBoxes::Warning(QStringLiteral("Не указано имя таблицы"));
            return;
        }
        if (!IsValidNewIdent(table)) {
            MessageBoxes::Warning(QStringLiteral("Имя таблицы может содержать только буквы латинского алфавита"));
            return;
        }
    }
    accept();
}
