/*
 * Turns an exception into the text a window shows, testing the specific class-library error types
 * in turn and falling back to ExceptionText for anything else. The name, line, expected token and
 * class name come from the exception itself.
 */
#include "platform/ui/ErrorText.h"

#include "platform/classes/Component.h"
#include "platform/classes/StreamValue.h"
#include "platform/core/Exception.h"

QString UserErrorText(const std::exception& e) {
    if (auto* taken = dynamic_cast<const EComponentNameTaken*>(&e))
        return QStringLiteral("Имя \"%1\" уже занято: на форме есть другой компонент с этим именем.").arg(taken->name());
    if (auto* bad = dynamic_cast<const EInvalidComponentName*>(&e))
        return QStringLiteral("\"%1\" не годится как имя компонента: имя начинается с латинской буквы или знака \"_\" "
                              "и состоит только из латинских букв, цифр и знаков \"_\".")
            .arg(bad->name());
    // A parser error whose line is zero or below carries no position. It falls through to the
    // later checks and, unless another type matches, to ExceptionText. A class error with an empty
    // name does the same.
    if (auto* parse = dynamic_cast<const EParserError*>(&e); parse && parse->line() > 0) {
        QString text = QStringLiteral("Текст формы повреждён: ошибка в строке %1").arg(parse->line());
        if (!parse->expected().isEmpty()) text += QStringLiteral(", ожидается \"%1\"").arg(parse->expected());
        return text + u'.';
    }
    if (auto* cls = dynamic_cast<const EClassNotFound*>(&e); cls && !cls->className().isEmpty())
        return QStringLiteral("Неизвестный класс компонента \"%1\": программа не может прочитать такой компонент.")
            .arg(cls->className());
    if (dynamic_cast<const EInvalidStreamFormat*>(&e))
        return QStringLiteral("Данные формы повреждены: это не сохранённая форма.");
    return ExceptionText(e);
}
