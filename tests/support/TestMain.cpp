// Test entry: an offscreen application object exists for every test, so
// window tests and Qt types behave as in the tool. Message boxes never block:
// the scripted handler answers any box a test did not expect.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "tests/support/ScriptedMessageBox.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TApplication app(argc, argv);
    MessageBoxes::SetHandler(std::make_shared<ScriptedMessageBox>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
