#pragma once
// The connection dialog: reads the command line, connects the data module's
// connection and loads what the journal tool needs, or disconnects.
#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class TFormStorage;
class THistoryEdit;

class TConnect : public QDialog {
public:
    explicit TConnect(QWidget* parent = nullptr);

    QPushButton* btnOpen;
    QPushButton* btnClose;
    QLabel* Label7;
    THistoryEdit* editAddress;
    THistoryEdit* editAlias;
    QLineEdit* editUserId;
    QLineEdit* editPassword;
    TFormStorage* FormStorage1;

    // The program's arguments (the first is the program itself).
    QStringList Arguments;

    // Brings the dialog up for the user (the main window's connection
    // command, and at start-up).
    void Present();
    void FormShow();
    void OpenConnection();
    void btnOpenClick();
    // What a connection to a complete database loads: the type map, the
    // reference datasets, CONFORMS and PERSONS, the trees; then enables the
    // commands. Also run after the database creation made the tables. Lists
    // that cannot be read for a character outside code page 1251 (the type
    // map, the books, the equipment, the field settings, the users, the
    // journals) stay closed and are named in one warning at the end.
    void LoadDatabase();
    void btnCloseClick();
    void EnabledButtons(bool enable);
    void FormStorage1RestorePlacement();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // LoadDatabase without its warning: returns what it would say, or "".
    QString loadDatabase();
    bool placed_ = false;
};

extern TConnect* Connect;
