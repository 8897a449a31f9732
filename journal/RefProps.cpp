#include "journal/RefProps.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRefProps* RefProps = nullptr;

TRefProps::TRefProps(QWidget* parent) : QDialog(parent) {
    RefProps = this;
    setObjectName(QStringLiteral("RefProps"));
    setWindowTitle(QStringLiteral("Справочник"));
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(50);  // REFS.NAME
    Edit3 = new QLineEdit(this);
    Edit3->setMaxLength(9);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Отмена"), this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Описание"), this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Таблица"), this), 1, 0);
    grid->addWidget(Edit3, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addLayout(buttons);
    QObject::connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TRefProps::~TRefProps() {
    if (RefProps == this) RefProps = nullptr;
}

void TRefProps::SetBook(const TRefBook& book) {
    Edit3->setText(book.Table);
    Edit3->setReadOnly(true);
    Edit1->setText(book.Description);
}

TRefBook TRefProps::Book() const { return {Edit3->text(), Edit1->text()}; }
