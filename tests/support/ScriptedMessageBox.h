#pragma once
// A message box handler for tests: records every box and answers from a
// script (the default answer when the script is empty: OK, or Yes).
#include <QList>
#include <memory>

#include "tests/support/QtPrint.h"

#include "platform/ui/MessageBox.h"

class ScriptedMessageBox : public MessageBoxHandler {
public:
    int Show(const MessageRequest& request) override;

    QList<MessageRequest> shown;
    QList<int> answers;  // taken from the front
    int defaultAnswer = -1;  // -1: OK for OK boxes, Yes for Yes/No boxes

    void clear() { shown.clear(); answers.clear(); }
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }
};

// Installs a scripted handler for the scope of a test and restores the
// previous one afterwards.
class ScopedMessageBoxes {
public:
    ScopedMessageBoxes();
    ~ScopedMessageBoxes();
    ScriptedMessageBox& operator*() { return *box_; }
    ScriptedMessageBox* operator->() { return box_.get(); }

private:
    std::shared_ptr<ScriptedMessageBox> box_;
    std::shared_ptr<MessageBoxHandler> previous_;
};
