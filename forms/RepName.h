#pragma once
// The report name dialog: asks for the name a report is stored under and
// checks it against what the journal already holds. Created once at start.
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;

class TRepName : public QDialog {
public:
    explicit TRepName(QWidget* parent = nullptr);
    ~TRepName() override;

    QLineEdit* Edit1;
    QPushButton* BitBtn1;  // "OK"

    // The name shown when the dialog opens (nothing for one of blanks only)
    // and the one chosen on OK, without blanks around it.
    QString ReportName;

    void FormShow();
    // Refuses an empty (or all-blank) name; a name some entry of the current journal
    // already has is accepted only when the user agrees to replace it.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TRepName* RepName;
