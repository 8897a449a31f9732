#include "platform/ui/Application.h"

#include "platform/core/Exception.h"
#include "platform/ui/ErrorText.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalOwner.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // Dialogs open above the stay-on-top windows (stored forms, the inspector).
    InstallModalOwnerWatch(this);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
        // A silent abort: the user has already been told.
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowUnknownException();
    }
    return false;
}

void TApplication::ShowException(const std::exception& e) { MessageBoxes::Error(UserErrorText(e)); }

void TApplication::ShowUnknownException() { MessageBoxes::Error(QStringLiteral("Unknown error")); }
