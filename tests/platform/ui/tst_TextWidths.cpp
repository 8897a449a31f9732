// A window is shown at least as wide as its title bar needs for the title:
// however its width comes about (its layout, a fixed size, its own size),
// and again when a fixed-size layout sizes it anew; a stored form keeps the
// width it was designed with.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "platform/ui/Forms.h"
#include "platform/ui/TextWidths.h"

namespace {
const QString kTitle = QStringLiteral("Добавить/изменить  поле");

void showAndSettle(QWidget* w) {
    w->show();
    QApplication::processEvents();
}

struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    bool fixedWidth;
};
}  // namespace

TEST(TitleWidth, EveryKindOfNarrowWindowIsShownAsWideAsItsTitle) {
    const Case cases[] = {
        {"dialog sized by its layout",
         [] {
             auto d = std::make_unique<QDialog>();
             (new QVBoxLayout(d.get()))->addWidget(new QLabel(QStringLiteral("Имя"), d.get()));
             return d;
         },
         false},
        {"dialog of a fixed-size layout",
         [] {
             auto d = std::make_unique<QDialog>();
             auto* lay = new QVBoxLayout(d.get());
             lay->addWidget(new QLabel(QStringLiteral("Имя"), d.get()));
             lay->setSizeConstraint(QLayout::SetFixedSize);
             return d;
         },
         true},
        {"dialog of a fixed size",
         [] {
             auto d = std::make_unique<QDialog>();
             d->setFixedSize(120, 80);
             return d;
         },
         true},
        {"tool window resized by its maker",
         [] {
             auto w = std::make_unique<QWidget>(nullptr, Qt::Tool);
             w->resize(100, 100);
             return w;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> w = c.make();
        w->setWindowTitle(kTitle);
        showAndSettle(w.get());
        EXPECT_GE(w->width(), TitleBarWidth(kTitle));
        EXPECT_EQ(w->minimumWidth() == w->maximumWidth(), c.fixedWidth);
        // Shown again after a new, longer title.
        w->hide();
        w->setWindowTitle(kTitle + kTitle);
        showAndSettle(w.get());
        EXPECT_GE(w->width(), TitleBarWidth(kTitle + kTitle));
    }
}

TEST(TitleWidth, AFixedSizeLayoutSizingTheShownDialogAgainKeepsTheTitleWidth) {
    QDialog d;
    auto* lay = new QVBoxLayout(&d);
    auto* label = new QLabel(QStringLiteral("Имя"), &d);
    lay->addWidget(label);
    lay->setSizeConstraint(QLayout::SetFixedSize);
    d.setWindowTitle(kTitle);
    showAndSettle(&d);
    label->setText(QStringLiteral("Ф"));
    QApplication::processEvents();
    EXPECT_GE(d.width(), TitleBarWidth(kTitle));
    // A text wider than the title still widens the dialog.
    label->setText(QString(80, u'Ш'));
    QApplication::processEvents();
    EXPECT_GE(d.width(), label->sizeHint().width());
}

TEST(TitleWidth, AStoredFormKeepsItsDesignedWidth) {
    TForm form;
    form.SetCaption(kTitle);
    form.SetClientWidth(120);
    form.Show();
    QApplication::processEvents();
    EXPECT_EQ(form.Window()->width(), 120);
    EXPECT_EQ(form.ClientWidth(), 120);
    form.Window()->hide();
}
