#pragma once
// The new-column dialog of the column table page: a name, one of seven
// types and the length of a character column.
#include <QDialog>

struct TNewColumn;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TAddField : public QDialog {
public:
    explicit TAddField(QWidget* parent = nullptr);

    QLineEdit* MaskEdit1;   // "Имя поля"
    QComboBox* ComboBox1;   // "Тип"
    QSpinBox* SizeEdit1;    // "Размер"
    QPushButton* BitBtn1;   // "OK"
    QPushButton* BitBtn2;   // "Отказ"

    // The column table the name must be new in (besides CoreTable).
    QString TableName;

    void ComboBox1Change();
    void BitBtn1Click();
    void BitBtn2Click();

    // The column the answers describe; the data module adds it.
    TNewColumn Column() const;
};
