#pragma once
// The message box service: every message of the tool goes through it, so
// tests can script the answers and read back what was shown.
#include <QString>
#include <functional>
#include <memory>

enum class MsgIcon { None, Error, Warning, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// Results with the class library's modal-result numbers.
enum MsgResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

struct MessageRequest {
    QString caption;
    QString text;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
};

class MessageBoxHandler {
public:
    virtual ~MessageBoxHandler() = default;
    virtual int Show(const MessageRequest& request) = 0;
};

class MessageBoxes {
public:
    static int Show(const QString& text, const QString& caption, MsgIcon icon, MsgButtons buttons);

    // The captions and icons the tool uses throughout.
    static void Error(const QString& text);        // "Ошибка", error icon
    static void Warning(const QString& text);      // "Внимание", warning icon
    static void Information(const QString& text);  // "Информация"
    static bool Confirm(const QString& text);      // "Подтвердите", Yes/No; true on Yes
    // OK/Cancel with the question icon under a caption of the caller's.
    static bool AskOkCancel(const QString& text, const QString& caption);

    // Installs a handler (tests); returns the previous one. Null restores the
    // Qt dialogs.
    static std::shared_ptr<MessageBoxHandler> SetHandler(std::shared_ptr<MessageBoxHandler> handler);
};

inline const QString kCaptionError = QStringLiteral("Ошибка");
inline const QString kCaptionWarning = QStringLiteral("Внимание");
inline const QString kCaptionInfo = QStringLiteral("Информация");
inline const QString kCaptionConfirm = QStringLiteral("Подтвердите");
