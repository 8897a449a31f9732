#pragma once
// The database creation dialog: makes the missing system tables and writes
// the type map.
#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class TfrmDBCreate : public QDialog {
public:
    explicit TfrmDBCreate(QWidget* parent = nullptr);
    QLabel* Image1;
    QLabel* Label1;
    QRadioButton* RadioGroup1PostgreSQL;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    void BitBtn1Click();
};

extern TfrmDBCreate* frmDBCreate;
