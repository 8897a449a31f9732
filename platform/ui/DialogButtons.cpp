/*
 * Builds the OK and cancel buttons that close dialogs, either inside a QDialogButtonBox placed at
 * the foot of a layout or stacked at the bottom of a side column. The helpers in the anonymous
 * namespace first create the buttons with their Enter behaviour and then place them, so each
 * public function hands back the same button pointers it put on screen. Only NewOkCancelBox
 * connects the box to the dialog's accept and reject; the other functions leave every connection
 * to the caller.
 */
#include "platform/ui/DialogButtons.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace {
// Turning autoDefault off keeps a non-default OK from becoming the Enter button when it takes
// focus inside a QDialog.
QPushButton* makeOk(QWidget* dialog, bool isDefault) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    if (isDefault) ok->setDefault(true);
    else ok->setAutoDefault(false);
    return ok;
}

// Cancel keeps autoDefault when OK is the default, so a focused cancel takes Enter. When OK is not
// the default, cancel also loses autoDefault, so no button takes Enter.
std::pair<QPushButton*, QPushButton*> makeOkCancel(QWidget* dialog, const QString& cancelCaption, bool okIsDefault) {
    auto* ok = makeOk(dialog, okIsDefault);
    auto* cancel = new QPushButton(cancelCaption, dialog);
    if (!okIsDefault) cancel->setAutoDefault(false);
    return {ok, cancel};
}

// The box is appended after whatever the layout already holds, which puts it at the foot.
QDialogButtonBox* addBox(QWidget* dialog, QBoxLayout* layout) {
    auto* box = new QDialogButtonBox(dialog);
    layout->addWidget(box);
    return box;
}

void addOkCancel(QDialogButtonBox* box, const std::pair<QPushButton*, QPushButton*>& buttons, bool okIsDefault) {
    // A box shown without a default button makes its first accept button
    // the default: "OK" that must not take Enter stands in the action role,
    // which keeps its place before the cancel button.
    box->addButton(buttons.first, okIsDefault ? QDialogButtonBox::AcceptRole : QDialogButtonBox::ActionRole);
    box->addButton(buttons.second, QDialogButtonBox::RejectRole);
}
}  // namespace

// Nothing is connected here: the caller's own handlers decide whether OK closes the dialog.
std::pair<QPushButton*, QPushButton*> AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, const QString& cancelCaption,
                                                     bool okIsDefault) {
    const auto buttons = makeOkCancel(dialog, cancelCaption, okIsDefault);
    addOkCancel(addBox(dialog, layout), buttons, okIsDefault);
    return buttons;
}

QPushButton* AddOkRow(QWidget* dialog, QBoxLayout* layout) {
    QPushButton* ok = makeOk(dialog, true);
    addBox(dialog, layout)->addButton(ok, QDialogButtonBox::AcceptRole);
    return ok;
}

// The stretch pushes both buttons to the bottom of the column. Without a button box, the order is
// OK above cancel on every platform.
std::pair<QPushButton*, QPushButton*> AddOkCancelColumn(QWidget* dialog, QBoxLayout* column,
                                                        const QString& cancelCaption) {
    const auto buttons = makeOkCancel(dialog, cancelCaption, true);
    column->addStretch();
    column->addWidget(buttons.first);
    column->addWidget(buttons.second);
    return buttons;
}

// The box is parented to the dialog but added to no layout, so the caller places it.
QDialogButtonBox* NewOkCancelBox(QDialog* dialog, const QString& cancelCaption) {
    auto* box = new QDialogButtonBox(dialog);
    addOkCancel(box, makeOkCancel(dialog, cancelCaption, true), true);
    // The box's accepted and rejected signals go straight to the dialog, so OK closes it without
    // any input check.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}
