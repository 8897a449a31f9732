#include "forms/ItemsUnit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/Guard.h"

TItemsForm* ItemsForm = nullptr;

TItemsForm::TItemsForm(QWidget* parent) : QDialog(parent) {
    ItemsForm = this;
    setObjectName(QStringLiteral("ItemsForm"));
    setWindowTitle(QStringLiteral("Элементы списка"));
    Label1 = new QLabel(QStringLiteral("Строки"), this);
    Memo = new QPlainTextEdit(this);
    Memo->setFrameShape(QFrame::Box);  // the main window's flat editor style
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setDefault(false);
    OKBtn->setAutoDefault(false);  // Enter in the memo starts a new line
    CancelBtn = new QPushButton(QStringLiteral("Отказ"), this);
    CancelBtn->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    top->addWidget(Memo, 1);
    top->addLayout(buttons);
    QObject::connect(OKBtn, &QPushButton::clicked, this, Guarded([this] { done(1); }));
    QObject::connect(CancelBtn, &QPushButton::clicked, this, Guarded([this] { done(2); }));
}

TItemsForm::~TItemsForm() {
    if (ItemsForm == this) ItemsForm = nullptr;
}

QStringList TItemsForm::Lines() const {
    QString text = Memo->toPlainText();
    if (text.isEmpty()) return {};
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void TItemsForm::SetLines(const QStringList& lines) { Memo->setPlainText(lines.join(QLatin1Char('\n'))); }
