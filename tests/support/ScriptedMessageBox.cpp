/*
 * Logs every request, then answers with the next scripted answer, else defaultAnswer when it is
 * set, else by button kind. ScopedMessageBoxes installs one handler and restores the previous
 * handler when it is destroyed.
 */
#include "tests/support/ScriptedMessageBox.h"

int ScriptedMessageBox::Show(const MessageRequest& request) {
    shown << request;
    if (!answers.isEmpty()) return answers.takeFirst();
    if (defaultAnswer >= 0) return defaultAnswer;
    switch (request.buttons) {
        case MsgButtons::YesNo:
        case MsgButtons::YesNoCancel: return mrYes;
        case MsgButtons::RetryCancel: return mrCancel;
        case MsgButtons::AbortRetryIgnore: return mrAbort;
        default: return mrOk;
    }
}

ScopedMessageBoxes::ScopedMessageBoxes() : box_(std::make_shared<ScriptedMessageBox>()) {
    previous_ = MessageBoxes::SetHandler(box_);
}

ScopedMessageBoxes::~ScopedMessageBoxes() { MessageBoxes::SetHandler(previous_); }
