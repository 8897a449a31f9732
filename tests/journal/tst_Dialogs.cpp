// The button rows of the tool's dialogs: one box of OK and cancel at the
// foot of each, "OK" taking Enter, the cancel caption each dialog has always
// had, and Tab running from the last entry to "OK" and on to cancel. The box
// closes nothing by itself, so a dialog's OK handler decides.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "journal/AddField.h"
#include "journal/ConformDlg.h"
#include "journal/DBCreate.h"
#include "journal/EQNodeForm.h"
#include "journal/NodeForm.h"
#include "journal/PasswordDlg.h"
#include "journal/Permissions.h"
#include "journal/RefProps.h"
#include "platform/ui/DialogButtons.h"

namespace {
struct Case {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    QString cancel;  // empty: "OK" alone
    // The entry Tab leaves for "OK"; none: not checked.
    std::function<QWidget*(QDialog*)> lastEntry;
};

template <class D>
std::function<std::unique_ptr<QDialog>()> make() {
    return [] { return std::make_unique<D>(); };
}

// Where the Tab key takes the focus from w.
QWidget* afterTab(QWidget* w) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key_Tab);
    return QApplication::focusWidget();
}
}  // namespace

TEST(DialogButtons, EachDialogHasOneRowWithOkTakingEnter) {
    const Case cases[] = {
        {"NodeForm", make<TNodeForm>(), "Отмена",
         [](QDialog* d) { return static_cast<TNodeForm*>(d)->CheckBox1; }},
        {"EQNodeForm", make<TEQNodeForm>(), "Отмена",
         [](QDialog* d) { return static_cast<TEQNodeForm*>(d)->CheckBox1; }},
        {"RefProps", make<TRefProps>(), "Отмена", [](QDialog* d) { return static_cast<TRefProps*>(d)->Edit3; }},
        {"EQRefForm", make<TEQRefForm>(), "Отмена", nullptr},
        {"Props", make<TProps>(), "", nullptr},
        {"AddField", make<TAddField>(), "Отказ", nullptr},
        {"ConformDlg", make<TConformDlg>(), "Отказ", nullptr},
        {"frmPermissions", make<TfrmPermissions>(), "Отказ", nullptr},
        {"PasswordDlg", make<TPasswordDlg>(), "Отмена", nullptr},
        {"frmDBCreate", make<TfrmDBCreate>(), "Отмена", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> d = c.make();
        d->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get()));
        const QList<QDialogButtonBox*> boxes = d->findChildren<QDialogButtonBox*>();
        ASSERT_EQ(boxes.size(), 1);
        const QList<QAbstractButton*> buttons = boxes[0]->buttons();
        ASSERT_EQ(buttons.size(), c.cancel.isEmpty() ? 1 : 2);
        auto* ok = qobject_cast<QPushButton*>(buttons[0]);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->text(), "OK");
        EXPECT_TRUE(ok->isDefault());
        // No other push button of the dialog takes Enter.
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
            if (b == ok) continue;
            EXPECT_FALSE(b->isDefault()) << qPrintable(b->text());
        }
        if (c.cancel.isEmpty()) continue;
        EXPECT_EQ(buttons[1]->text(), c.cancel);
        EXPECT_EQ(boxes[0]->buttonRole(buttons[1]), QDialogButtonBox::RejectRole);
        if (!c.lastEntry) continue;
        EXPECT_EQ(afterTab(c.lastEntry(d.get())), ok);
        EXPECT_EQ(afterTab(ok), buttons[1]);
    }
}

// A dialog whose editor wants Enter for a new line gets no default button,
// also once the box is shown; and clicking a button closes nothing that the
// dialog has not connected.
TEST(DialogButtons, TheRowLeavesEnterAndClosingToTheDialog) {
    for (bool okIsDefault : {true, false}) {
        SCOPED_TRACE(okIsDefault ? "OK takes Enter" : "Enter left to the editor");
        QDialog d;
        auto* top = new QVBoxLayout(&d);
        top->addWidget(new QPlainTextEdit(&d));
        const auto [ok, cancel] = AddOkCancelRow(&d, top, QStringLiteral("Отказ"), okIsDefault);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        QApplication::processEvents();
        EXPECT_EQ(ok->isDefault(), okIsDefault);
        EXPECT_FALSE(cancel->isDefault());
        ok->click();
        cancel->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.result(), 0);
    }
}
