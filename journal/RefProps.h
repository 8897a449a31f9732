#pragma once
// The reference book dialog: description and table name. Made for one use.
#include <QDialog>

class QLineEdit;
class QPushButton;

// A reference book as the dialog shows and answers it: its REFS row.
struct TRefBook {
    QString Table;        // REFERENCETABLE
    QString Description;  // NAME
};

class TRefProps : public QDialog {
public:
    explicit TRefProps(QWidget* parent = nullptr);
    ~TRefProps() override;
    QLineEdit* Edit1;  // description
    QLineEdit* Edit3;  // table name, at most 9 characters
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    // Shows a book to rename: its table cannot be changed.
    void SetBook(const TRefBook& book);
    // The book as the user typed it.
    TRefBook Book() const;
    // OK: a new book's table name is checked before the dialog closes; a
    // refused one is said and the dialog stays for a correction.
    void BitBtn1Click();
};

// The dialog while it exists.
extern TRefProps* RefProps;
