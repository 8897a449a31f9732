#pragma once
// The application object. Handlers catch at their own boundary (Guard.h);
// an exception that still reaches the event loop ends in the default
// exception box there, and the program goes on. That catch is a last guard:
// it counts what it caught, so tests can show that nothing reaches it.
#include <QApplication>

class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the text of the exception (UserErrorText) in an error box; public so that code
    // running outside notify() (timers, queued calls in tests) can use it.
    static void ShowException(const std::exception& e);
    static void ShowUnknownException();

    // Exceptions that unwound through Qt's frames to notify() so far.
    static int EscapedExceptions();
    static void ResetEscapedExceptions();
};
