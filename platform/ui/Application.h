#pragma once
// The application object: an exception that escapes an event handler ends in
// the default exception box at the event-loop boundary, and the program goes
// on, as the class library's application does.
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
};
