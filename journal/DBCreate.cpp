/*
 * Builds the database creation dialog, whose only dialect choice is PostgreSQL, and runs the
 * creation on OK. BitBtn1Click creates the tables on DM's connection and calls OnDatabaseCreated
 * only when the connection is still up and the database now checks as correct.
 */
#include "journal/DBCreate.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <tuple>

#include "journal/DMUnit.h"
#include "platform/pg/PgConnection.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"

TfrmDBCreate* frmDBCreate = nullptr;

TfrmDBCreate::TfrmDBCreate(QWidget* parent) : QDialog(parent) {
    // The global always points at the most recently constructed dialog.
    frmDBCreate = this;
    setObjectName(QStringLiteral("frmDBCreate"));
    setWindowTitle(QStringLiteral("Создание БД"));
    Image1 = new QLabel(this);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("   Диалект языка SQL"), this);
    auto* group = new QGroupBox(this);
    RadioGroup1PostgreSQL = new QRadioButton(QStringLiteral("PostgreSQL"), group);
    RadioGroup1PostgreSQL->setChecked(true);
    (new QVBoxLayout(group))->addWidget(RadioGroup1PostgreSQL);
    auto* head = new QHBoxLayout;
    head->addWidget(Image1);
    head->addWidget(Label1, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(head);
    top->addWidget(group);
    // AddOkCancelRow answers the OK and cancel buttons as a pair, unpacked here in that order.
    std::tie(BitBtn1, BitBtn2) = AddOkCancelRow(this, top, QStringLiteral("Отмена"));
    // A dialog border: not resizable.
    top->setSizeConstraint(QLayout::SetFixedSize);
    // If BitBtn1Click throws, accept is never reached, so the dialog stays open and the exception
    // goes to Guarded.
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] {
        BitBtn1Click();
        accept();
    }));
    QObject::connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmDBCreate::BitBtn1Click() {
    // CreateDBTables shows a failed statement itself and returns, so the checks below, not an
    // exception, decide whether loading runs.
    CreateDBTables(DM->Server);
    // After the creation the tool is in the state a connection to this
    // database gives: the commands find their trees and datasets.
    if (OnDatabaseCreated && DM->Server->Connected() && DM->DBIsCorrect()) OnDatabaseCreated();
}
