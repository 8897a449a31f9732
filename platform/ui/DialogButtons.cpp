#include "platform/ui/DialogButtons.h"

#include <QHBoxLayout>
#include <QPushButton>

std::pair<QPushButton*, QPushButton*> AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, bool okIsDefault) {
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    auto* cancel = new QPushButton(QStringLiteral("Отказ"), dialog);
    if (okIsDefault) {
        ok->setDefault(true);
    } else {
        ok->setAutoDefault(false);
        cancel->setAutoDefault(false);
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    return {ok, cancel};
}
