/*
 * Builds the password-change dialog once, registers it in the global PasswordDlg and runs it
 * modally on demand. Execute shows the user's name, empties both entries and loops. Each accepted
 * showing compares the two texts: a match is answered through newPassword with true, and a
 * mismatch is reported before the dialog is shown again. A cancel ends the loop with false, and
 * both entries are emptied on the way out in either case.
 */
#include "journal/PasswordDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "platform/ui/DialogButtons.h"
#include "platform/ui/MessageBox.h"

TPasswordDlg* PasswordDlg = nullptr;

TPasswordDlg::TPasswordDlg(QWidget* parent) : QDialog(parent) {
    PasswordDlg = this;
    setObjectName(QStringLiteral("PasswordDlg"));
    setWindowTitle(QStringLiteral("Смена пароля пользователя"));
    lbUserName = new QLabel(this);
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(13);
    bold.setBold(true);
    lbUserName->setFont(bold);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    pwConfirm = new QLineEdit(this);
    pwConfirm->setEchoMode(QLineEdit::Password);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Имя пользователя: "), this), 0, 0);
    grid->addWidget(lbUserName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Введите новый пароль"), this), 1, 0);
    grid->addWidget(Password, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Подтвердите ввод"), this), 2, 0);
    grid->addWidget(pwConfirm, 2, 1);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    std::tie(OKBtn, CancelBtn) = AddOkCancelRow(this, top, QStringLiteral("Отмена"));
    QObject::connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TPasswordDlg::~TPasswordDlg() {
    // The global is cleared only while it still names this object, so destroying an older instance
    // cannot unset a newer one.
    if (PasswordDlg == this) PasswordDlg = nullptr;
}

bool TPasswordDlg::Execute(const QString& userName, QString& newPassword) {
    lbUserName->setText(userName);
    Password->clear();
    pwConfirm->clear();
    bool result = false;
    for (;;) {
        // Focus returns to the first entry before every showing, including each retry after a
        // mismatch.
        Password->setFocus();
        if (exec() != QDialog::Accepted) break;
        // Two empty entries also match, so an empty new password is answered with true.
        if (Password->text() == pwConfirm->text()) {
            newPassword = Password->text();
            result = true;
            break;
        }
        MessageBoxes::Error(QStringLiteral("Введённые пароли не сходятся"));
    }
    // The typed texts do not stay in the dialog after it is done.
    Password->clear();
    pwConfirm->clear();
    return result;
}
