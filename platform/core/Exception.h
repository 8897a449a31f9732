#pragma once
// The base of the errors our layers raise: a user-visible text, shown as is
// by the default exception box.
#include <QString>
#include <stdexcept>

class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// The user gave up a command; caught silently at the event-loop boundary.
class EAbort : public Exception {
public:
    EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// The text of any exception, for error boxes and trace lines.
inline QString ExceptionText(const std::exception& e) {
    if (auto* ex = dynamic_cast<const Exception*>(&e)) return ex->message();
    return QString::fromUtf8(e.what());
}
