#include "platform/ui/Guard.h"

#include "platform/core/Exception.h"
#include "platform/ui/Application.h"

void ShowCurrentException() noexcept {
    try {
        try {
            throw;
        } catch (const EAbort&) {
            // A silent abort: the user has already been told.
        } catch (const std::exception& e) {
            TApplication::ShowException(e);
        } catch (...) {
            TApplication::ShowUnknownException();
        }
    } catch (...) {
        // The box itself failed: nothing sensible is left to show.
    }
}
