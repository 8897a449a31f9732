#pragma once
// The small dialog that asks the grid columns editor for the class of a new
// column.
#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class TClassInfo;

class TColTypeForm : public QDialog {
public:
    explicit TColTypeForm(QWidget* parent = nullptr);
    ~TColTypeForm() override;

    QLabel* Label1;          // "Тип"
    QComboBox* dxPickEdit1;  // "Простой текст", "Дата", "Время", "Оборудование"
    QPushButton* Button1;    // "OK"
    QPushButton* Button2;    // "Отмена"

    // Shows the dialog modally from "Простой текст"; tests replace RunModal
    // to answer it.
    int Execute();
    std::function<int(TColTypeForm&)> RunModal;

    // The column class of the chosen item (nothing chosen: a plain column);
    // null for a position past the four.
    static const TClassInfo* ColumnClass(int position);
};

extern TColTypeForm* ColTypeForm;
