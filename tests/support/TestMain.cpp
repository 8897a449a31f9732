// Test entry: an offscreen application object exists for every test, so
// window tests and Qt types behave as in the tool. Message boxes never block:
// the scripted handler answers any box a test did not expect.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {
// Handlers catch at their own boundary: a test during which an exception
// unwound through Qt's frames to the event loop's last guard fails.
class EscapedExceptionCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { TApplication::ResetEscapedExceptions(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (const int n = TApplication::EscapedExceptions())
            ADD_FAILURE() << n << " exception(s) unwound through Qt's frames to TApplication::notify";
    }
};
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    TApplication app(argc, argv);
    MessageBoxes::SetHandler(std::make_shared<ScriptedMessageBox>());
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EscapedExceptionCheck);
    return RUN_ALL_TESTS();
}
