// The words an error box uses: the class library's errors that carry what
// failed are said in Russian, while the errors keep their own texts.
#include <gtest/gtest.h>

#include <functional>

#include "platform/classes/Component.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamText.h"
#include "platform/classes/StreamValue.h"
#include "platform/ui/Application.h"
#include "platform/ui/ErrorText.h"
#include "tests/support/ScriptedMessageBox.h"

TEST(ErrorText, TheClassLibrarysErrorsAreSaidInRussianAndKeepTheirTexts) {
    TComponent owner;
    auto* first = new TComponent(&owner);
    // The first child takes "Edit1" so that the second child's attempt at "edit1" in the first
    // case clashes with it; the expected text shows the clash is found even though the letter case
    // differs.
    first->SetName("Edit1");
    auto* second = new TComponent(&owner);
    // Each case pairs an action that must throw with two texts: the one ExceptionText must return
    // unchanged and the Russian one UserErrorText must give. In the last case none of the other
    // messages match, so the Russian text is the English one as it stands.
    const struct {
        const char* what;
        std::function<void()> raise;
        QString english, russian;
    } cases[] = {
        {"name taken", [&] { second->SetName("edit1"); }, "A component named edit1 already exists",
         "Имя \"edit1\" уже занято: на форме есть другой компонент с этим именем."},
        {"name not allowed", [&] { second->SetName("x y"); }, "''x y'' is not a valid component name",
         "\"x y\" не годится как имя компонента: имя начинается с латинской буквы или знака \"_\" и состоит только "
         "из латинских букв, цифр и знаков \"_\"."},
        {"symbol missing", [] { ObjectTextToBinary("object A: TX\n\n  P 1\nend\n"); }, "'=' expected on line 3",
         "Текст формы повреждён: ошибка в строке 3, ожидается \"=\"."},
        {"keyword missing", [] { ObjectTextToBinary("object A: TX\n  P = <item end\n"); }, "'item' expected on line 3",
         "Текст формы повреждён: ошибка в строке 3, ожидается \"item\"."},
        {"no identifier", [] { ObjectTextToBinary("object 1X: TX\nend\n"); }, "Identifier expected on line 1",
         "Текст формы повреждён: ошибка в строке 1."},
        {"unknown class", [] { ReadComponent(ObjectTextToBinary("object X: TNoSuchThing\nend\n")); },
         "Class TNoSuchThing not found",
         "Неизвестный класс компонента \"TNoSuchThing\": программа не может прочитать такой компонент."},
        {"no stream", [] { ReadComponent(QByteArray()); }, "Invalid stream format",
         "Данные формы повреждены: это не сохранённая форма."},
        {"other", [] { throw EComponentError("Control cannot have itself as its parent"); },
         "Control cannot have itself as its parent", "Control cannot have itself as its parent"},
    };
    // Every box that ShowException puts up is collected in boxes->shown for the checks below.
    ScopedMessageBoxes boxes;
    for (const auto& c : cases) {
        try {
            c.raise();
            // Reached only when raise returned normally; the loop then goes on with the next case.
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const std::exception& e) {
            EXPECT_EQ(ExceptionText(e), c.english) << c.what;
            EXPECT_EQ(UserErrorText(e), c.russian) << c.what;
            // The default error box says it the same way.
            boxes->clear();
            // The list was cleared just before, so the size check counts only this case's box; the
            // default handler must put up exactly one box, with the Russian text.
            TApplication::ShowException(e);
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->lastText(), c.russian) << c.what;
        }
    }
    // Both rejected SetName calls leave the second component with an empty name.
    EXPECT_EQ(second->Name(), QString());
}
