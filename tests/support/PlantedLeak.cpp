// Leaks on purpose from handlers that Qt runs: one from a timer's slot, one
// from a button's slot reached through a mouse event. Run under the leak
// checker with the project's suppressions, both must be reported; a
// suppression that names a whole Qt module would hide them, as it would hide
// every leak made in a menu command, a button or a dialog.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

namespace {
void* volatile sink = nullptr;

[[gnu::noinline]] void PlantLeak(std::size_t bytes) {
    sink = std::malloc(bytes);
    sink = nullptr;
}
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QPushButton button(QStringLiteral("Leak"));
    button.resize(80, 24);
    QObject::connect(&button, &QPushButton::clicked, &button, [] { PlantLeak(2424); });
    QTimer::singleShot(0, &app, [&] { PlantLeak(4242); });
    QTimer::singleShot(0, &app, [&] {
        const QPointF at(10, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &press);
        QApplication::sendEvent(&button, &release);
        QApplication::quit();
    });
    return app.exec();
}
