#pragma once
// The start every window-using benchmark shares: Qt's offscreen platform
// (unless one is chosen), the application, message boxes answered OK without
// being shown, and no trace output.
#include <QApplication>
#include <memory>

#include "platform/core/Trace.h"
#include "platform/ui/MessageBox.h"

namespace bench {
// Every box answers OK without showing anything.
class SilentBoxes : public MessageBoxHandler {
public:
    int Show(const MessageRequest&) override { return mrOk; }
};

class App {
public:
    App(int& argc, char** argv) : app_(offscreen(argc), argv) {
        MessageBoxes::SetHandler(std::make_shared<SilentBoxes>());
        SetTraceSink([](const QString&) {});
    }

private:
    // Runs before the application is made, which reads the platform.
    static int& offscreen(int& argc) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
    QApplication app_;
};
}  // namespace bench
