/*
 * Builds the list-items dialog: a caption over a stretching, non-wrapping memo, then an OK/Cancel
 * row. OK ends the dialog with result 1 and Cancel with 2. Lines and SetLines convert between the
 * memo text and one string per line.
 */
#include "forms/ItemsUnit.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "platform/ui/DialogButtons.h"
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
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    top->addWidget(Memo, 1);
    // Enter in the memo starts a new line.
    std::tie(OKBtn, CancelBtn) = AddOkCancelRow(this, top, QStringLiteral("Отказ"), false);
    QObject::connect(OKBtn, &QPushButton::clicked, this, Guarded([this] { done(1); }));
    QObject::connect(CancelBtn, &QPushButton::clicked, this, Guarded([this] { done(2); }));
}

TItemsForm::~TItemsForm() {
    // Clears the global only while it still points here, so a newer instance stays reachable.
    if (ItemsForm == this) ItemsForm = nullptr;
}

QStringList TItemsForm::Lines() const {
    QString text = Memo->toPlainText();
    // An empty memo gives no items, not one empty item.
    if (text.isEmpty()) return {};
    // Only one final break is dropped: "a\nb\n" gives ["a","b"], while "a\n\n" gives ["a",""].
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    return text.split(QLatin1Char('\n'));
}

void TItemsForm::SetLines(const QStringList& lines) { Memo->setPlainText(lines.join(QLatin1Char('\n'))); }
