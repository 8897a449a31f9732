// Handlers that Qt runs catch at their own boundary: the error box comes up
// there, an abort stays silent, and nothing unwinds through Qt to the event
// loop's last guard (whose count tst_MessageBox checks).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"
#include "tests/support/ScriptedMessageBox.h"

TEST(Guard, AHandlerRunByQtShowsItsErrorItselfAndAnAbortStaysSilent) {
    ScopedMessageBoxes boxes;
    QPushButton button;
    int step = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, Guarded([&] {
                         ++step;
                         if (step == 1) throw Exception(QStringLiteral("Нет связи с сервером"));
                         if (step == 2) throw EAbort();
                         if (step == 3) throw 42;
                     }));
    const QStringList said[] = {{"Нет связи с сервером"}, {}, {"Unknown error"}};
    for (const QStringList& expected : said) {
        boxes->clear();
        button.click();
        QStringList shown;
        for (const auto& box : boxes->shown) shown << box.text;
        EXPECT_EQ(shown, expected) << "step " << step;
    }
    EXPECT_EQ(step, 3);
    EXPECT_EQ(TApplication::EscapedExceptions(), 0);
}

TEST(Guard, AGuardedSlotTakesTheSignalsArgumentsItAsksFor) {
    QSpinBox spin;
    struct Form {
        int seen = -1;
        void ValueChange(int v) { seen = v; }
    } form;
    int fromLambda = -1;
    bool plain = false;
    QObject::connect(&spin, &QSpinBox::valueChanged, &spin, Guarded(&form, &Form::ValueChange));
    QObject::connect(&spin, &QSpinBox::valueChanged, &spin, Guarded([&](int v) { fromLambda = v; }));
    QObject::connect(&spin, &QSpinBox::valueChanged, &spin, Guarded([&] { plain = true; }));
    spin.setValue(7);
    EXPECT_EQ(form.seen, 7);
    EXPECT_EQ(fromLambda, 7);
    EXPECT_TRUE(plain);
}

TEST(Guard, ATimerCallbackAndAnEventOverrideCatchAtTheirBoundary) {
    ScopedMessageBoxes boxes;
    QTimer::singleShot(0, qApp, Guarded([] { throw Exception(QStringLiteral("из таймера")); }));
    QApplication::processEvents();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), "из таймера");

    // An override answers Qt with its fallback when the handler failed.
    struct Filter : QObject {
        bool eventFilter(QObject*, QEvent* e) override {
            return RunGuarded(true, [&]() -> bool {
                if (e->type() == QEvent::User) throw Exception(QStringLiteral("из фильтра"));
                return false;
            });
        }
    } filter;
    QObject target;
    target.installEventFilter(&filter);
    QEvent user(QEvent::User);
    boxes->clear();
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &user));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), "из фильтра");
    EXPECT_EQ(TApplication::EscapedExceptions(), 0);
}

// A handler that reads data says first what failed, in Russian, then the
// error's own words; a message that already begins so is not told twice,
// an abort stays silent, and the caller learns whether the handler ran through.
TEST(Guard, AContextLineGoesBeforeTheErrorsOwnText) {
    ScopedMessageBoxes boxes;
    const QString context = QStringLiteral("Не удалось прочитать список справочников");
    const struct {
        const char* what;
        std::function<void()> handler;
        bool ranThrough;
        QStringList said;
    } cases[] = {
        {"no failure", [] {}, true, {}},
        {"the server's words", [] { throw Exception(QStringLiteral("relation \"refs\" does not exist")); }, false,
         {"Не удалось прочитать список справочников:\nrelation \"refs\" does not exist"}},
        {"a message that says it already",
         [&] { throw Exception(context + QStringLiteral(": в данных есть знак")); }, false,
         {"Не удалось прочитать список справочников: в данных есть знак"}},
        {"an abort", [] { throw EAbort(); }, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        EXPECT_EQ(RunGuardedWithContext(context, c.handler), c.ranThrough);
        QStringList shown;
        for (const auto& box : boxes->shown) shown << box.text;
        EXPECT_EQ(shown, c.said);
    }
}
