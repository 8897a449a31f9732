/*
 * Builds the application object and wraps every event delivery in a last-resort catch that counts
 * and reports exceptions no handler caught.
 */
#include "platform/ui/Application.h"

#include <atomic>

#include "platform/ui/ErrorText.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalOwner.h"
#include "platform/ui/TextWidths.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Dialogs open above the stay-on-top windows (stored forms, the inspector).
    InstallModalOwnerWatch(this);
    // Window managers cut a title wider than its window.
    InstallTitleWidthWatch(this);
}

namespace {
// Atomic, so reading it from any thread is defined. It counts the catches in notify since start or
// since the last reset.
std::atomic<int> escaped{0};
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ++escaped;
        ShowCurrentException();
    }
    // An event whose handler threw is reported as not handled, and the event loop keeps running.
    return false;
}

int TApplication::EscapedExceptions() { return escaped; }

void TApplication::ResetEscapedExceptions() { escaped = 0; }

void TApplication::ShowException(const std::exception& e) { MessageBoxes::Error(UserErrorText(e)); }

void TApplication::ShowUnknownException() { MessageBoxes::Error(QStringLiteral("Unknown error")); }
