#pragma once
// The new-password dialog of the users page; created once at start.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TPasswordDlg : public QDialog {
public:
    explicit TPasswordDlg(QWidget* parent = nullptr);
    ~TPasswordDlg() override;
    QLabel* lbUserName;
    QLineEdit* Password;
    QLineEdit* pwConfirm;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    // Asks until both entries agree (true, the text in newPassword) or the
    // dialog is cancelled (false).
    bool Execute(const QString& userName, QString& newPassword);
};

extern TPasswordDlg* PasswordDlg;
