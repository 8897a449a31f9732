#include "platform/ui/Guard.h"

#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/ErrorText.h"
#include "platform/ui/MessageBox.h"

void ShowCurrentException() noexcept { ShowCurrentException(QString()); }

void ShowCurrentException(const QString& context) noexcept {
    try {
        try {
            throw;
        } catch (const EAbort&) {
            // A silent abort: the user has already been told.
        } catch (const std::exception& e) {
            if (context.isEmpty()) {
                TApplication::ShowException(e);
                return;
            }
            // A message that already says what failed is not told twice.
            const QString text = UserErrorText(e);
            MessageBoxes::Error(text.startsWith(context) ? text : context + QStringLiteral(":\n") + text);
        } catch (...) {
            TApplication::ShowUnknownException();
        }
    } catch (...) {
        // The box itself failed: nothing sensible is left to show.
    }
}
