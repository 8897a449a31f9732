#include "platform/ui/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
std::pair<QPushButton*, QPushButton*> makeOkCancel(QWidget* dialog, const QString& cancelCaption, bool okIsDefault) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(cancelCaption, dialog);
    if (okIsDefault) {
        ok->setDefault(true);
    } else {
        ok->setAutoDefault(false);
        cancel->setAutoDefault(false);
    }
    return {ok, cancel};
}
}  // namespace

std::pair<QPushButton*, QPushButton*> AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, const QString& cancelCaption,
                                                     bool okIsDefault) {
    const auto buttons = makeOkCancel(dialog, cancelCaption, okIsDefault);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(buttons.first);
    row->addWidget(buttons.second);
    layout->addLayout(row);
    return buttons;
}

std::pair<QPushButton*, QPushButton*> AddOkCancelColumn(QWidget* dialog, QBoxLayout* column,
                                                        const QString& cancelCaption) {
    const auto buttons = makeOkCancel(dialog, cancelCaption, true);
    column->addStretch();
    column->addWidget(buttons.first);
    column->addWidget(buttons.second);
    return buttons;
}
