/*
 * A raised frame that shows a compression component's caption in a centred label. The component
 * calls OnRepaint to refresh it and OnProcessMessages to let Qt handle pending events. The
 * destructor removes both callbacks, so the component never calls into a panel that is gone.
 */
#include "signature/LZRW1Panel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>

#include "crypto/LZRW1.h"

TLZRW1Panel::TLZRW1Panel(Tlzrw1* component, QWidget* parent)
    : QFrame(parent), component_(component), label_(new QLabel(this)) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    label_->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(label_);
    component_->OnRepaint = [this] { Refresh(); };
    // Control goes back to the message loop between pieces of input.
    component_->OnProcessMessages = [] { QCoreApplication::processEvents(); };
    component_->SetVisible(!isHidden());
    Refresh();
}

TLZRW1Panel::~TLZRW1Panel() {
    component_->OnRepaint = nullptr;
    component_->OnProcessMessages = nullptr;
}

void TLZRW1Panel::setVisible(bool visible) {
    QFrame::setVisible(visible);
    component_->SetVisible(visible);
}

void TLZRW1Panel::Refresh() {
    label_->setText(component_->Caption());
    // Paints at once instead of waiting for the event loop, so the caption changes during a long
    // operation.
    label_->repaint();
}
