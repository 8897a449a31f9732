#pragma once
// The reference book dialog: description and table name. Made for one use.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TRefProps : public QDialog {
public:
    explicit TRefProps(QWidget* parent = nullptr);
    ~TRefProps() override;
    QLineEdit* Edit1;  // description
    QLineEdit* Edit3;  // table name, at most 9 characters
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

// The dialog while it exists.
extern TRefProps* RefProps;
