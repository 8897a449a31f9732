#pragma once
// The database creation dialog: makes the missing system tables and writes
// the type map.
#include <QDialog>
#include <functional>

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
    // Loads what a connection to the now complete database loads (trees,
    // references, users); set at start-up by the program.
    std::function<void()> OnDatabaseCreated;
};

extern TfrmDBCreate* frmDBCreate;
