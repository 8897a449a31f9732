/*
 * Builds the modal dialog in which the grid columns editor picks the kind of a new column from
 * four items, and maps the chosen index to a column class. Execute resets the combo box to its
 * first item each time and runs the dialog through RunModal when that is set, else through exec.
 * ColumnClass then turns dxPickEdit1's current index into the class to create.
 */
#include "forms/ColumnType.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "forms/MagCtrls_grid.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/DialogButtons.h"

TColTypeForm* ColTypeForm = nullptr;

TColTypeForm::TColTypeForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    // The global names the last dialog built; the destructor clears it only while it still points
    // here.
    ColTypeForm = this;
    setObjectName(QStringLiteral("ColTypeForm"));
    setWindowTitle(QStringLiteral("Выберите тип столбца"));
    Label1 = new QLabel(QStringLiteral("Тип"), this);
    dxPickEdit1 = new QComboBox(this);
    dxPickEdit1->addItems({QStringLiteral("Простой текст"), QStringLiteral("Дата"), QStringLiteral("Время"),
                           QStringLiteral("Оборудование")});
    Label1->setBuddy(dxPickEdit1);
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(dxPickEdit1, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(row);
    lay->addStretch(1);
    std::tie(Button1, Button2) = AddOkCancelRow(this, lay, QStringLiteral("Отмена"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(260);
}

TColTypeForm::~TColTypeForm() {
    if (ColTypeForm == this) ColTypeForm = nullptr;
}

int TColTypeForm::Execute() {
    // Reset before every show so an earlier pick is not carried into the next column.
    dxPickEdit1->setCurrentIndex(0);
    return RunModal ? RunModal(*this) : exec();
}

const TClassInfo* TColTypeForm::ColumnClass(int position) {
    switch (position) {
    // -1 is what a combo box reports with no current item; it gets the plain column, like index 0.
    case -1:
    case 0: return &TdxDBTreeListColumn::StaticClass();
    case 1: return &TdxDateColumnEx::StaticClass();
    case 2: return &TdxTimeColumnEx::StaticClass();
    case 3: return &TdxEQColumn::StaticClass();
    default: return nullptr;
    }
}
