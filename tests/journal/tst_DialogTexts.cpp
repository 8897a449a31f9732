// Every text of the journal dialogs fits the room it is given at the
// default font: labels, button and check-box captions, the fixed choices of
// their lists and the headers of their grids.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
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
#include "tests/support/TextFit.h"

namespace {
struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};
}  // namespace

TEST(DialogTexts, EveryTextOfEachJournalDialogFits) {
    const Case cases[] = {
        {"NodeForm", [] { return std::make_unique<TNodeForm>(); }},
        {"Props", [] { return std::make_unique<TProps>(); }},
        {"Props of equipment",
         [] {
             auto d = std::make_unique<TProps>();
             d->Label3->setText(QStringLiteral("Доп.Инфо"));
             return d;
         }},
        {"Props of a journal",
         [] {
             auto d = std::make_unique<TProps>();
             d->Label3->setText(QStringLiteral("Таблица  \nрасширения"));
             return d;
         }},
        {"EQNodeForm", [] { return std::make_unique<TEQNodeForm>(); }},
        {"EQRefForm", [] { return std::make_unique<TEQRefForm>(); }},
        {"AddField", [] { return std::make_unique<TAddField>(); }},
        {"ConformDlg", [] { return std::make_unique<TConformDlg>(); }},
        {"frmPermissions", [] { return std::make_unique<TfrmPermissions>(); }},
        {"PasswordDlg", [] { return std::make_unique<TPasswordDlg>(); }},
        {"RefProps", [] { return std::make_unique<TRefProps>(); }},
        {"frmDBCreate", [] { return std::make_unique<TfrmDBCreate>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> dialog = c.make();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::processEvents();
        EXPECT_EQ(UnfittedTexts(dialog.get()), QStringList());
    }
}
