// Every text of the journal dialogs and of the main window's pages fits the
// room it is given at the default font: window titles, labels, button and
// check-box captions, the fixed choices of lists and the headers of grids.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "journal/AddField.h"
#include "journal/ConformDlg.h"
#include "journal/DBCreate.h"
#include "journal/EQNodeForm.h"
#include "journal/JMainUnit.h"
#include "journal/NodeForm.h"
#include "journal/PasswordDlg.h"
#include "journal/Permissions.h"
#include "journal/RefProps.h"
#include "platform/core/Settings.h"
#include "platform/grid/TreeList.h"
#include "platform/ui/SqlMemo.h"
#include "tests/journal/MainWindowFixture.h"
#include "tests/support/JournalFixture.h"
#include "tests/support/TextFit.h"

namespace {
// A named factory for each dialog. The name goes to SCOPED_TRACE so a failure says which dialog it
// was, and the unique_ptr owns each new widget, so every dialog is destroyed at the end of its own
// turn of the loop.
struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};
}  // namespace

// TProps is measured three times: as built, and with Label3 holding each of the two texts it is
// given elsewhere. The second of those has a line break, so the label's room must hold two lines
// as well.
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
    // Each dialog is measured at the size it is shown with, not at its size before showing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> dialog = c.make();
        dialog->show();
        // Waiting for the window to be exposed and then handling pending events lets layouts
        // settle to their real sizes before UnfittedTexts measures. Comparing with an empty list
        // makes gtest print any texts that do not fit.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        QApplication::processEvents();
        EXPECT_EQ(UnfittedTexts(dialog.get()), QStringList());
    }
}

// The main window on a database with a journal and its column table, a
// reference book, users and equipment: each page as the user brings it to
// the front, the opened book and a query's result included.
class MainWindowTexts : public JournalSuite {
protected:
    // The order matters. The settings file is set before the window is built, the persons,
    // equipment and reference book rows are written before the lists are loaded, and the window is
    // shown and settled before the journal node is selected and its forms are shown.
    void SetUp() override {
        JournalSuite::SetUp();
        SettingsStore::SetFileName(settings.filePath("registry.ini"));
        StartWithJournal(false);
        db().exec("ALTER TABLE jt ADD summa FLOAT");
        db().exec("INSERT INTO persons (uid, gid, fio) VALUES (1, 0, 'Иванов Иван Иванович')");
        db().exec("INSERT INTO equipment VALUES ('A`', 'Щит`', 'Щит', 'k1'), "
                  "('A`B`', 'Щит`Ячейка`', 'Ячейка', 'k2')");
        {
            // The boxes live only around AddReference, so any message it raises is caught instead
            // of waiting for a click.
            ScopedMessageBoxes boxes;
            dm->AddReference("R1", "Виды работ");
        }
        db().exec("INSERT INTO r1 VALUES (1, 'Плановый ремонт')");
        LoadRefList();
        dm->UsersTable->Open();
        main = MakeConnectedMainWindow();
        journal = AddJournalNode(*main->MagTree, nullptr, "J`", "JT", "Журнал");
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        main->activateWindow();
        settle();
        SelectOnly(journal);
        main->ShowNodeForms();
    }
    // The current-journal globals and EquipTreeCtl are cleared before the window is destroyed, so
    // that no later test sees pointers into it.
    void TearDown() override {
        EquipTreeCtl = nullptr;
        CurMagNode = nullptr;
        CurMagPath.clear();
        CurMagTable.clear();
        main.reset();
        SettingsStore::SetFileName({});
        JournalSuite::TearDown();
    }
    // Four rounds of event handling, so that events posted while handling an earlier round also
    // run before anything is measured.
    static void settle() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }

    // Holds registry.ini, which SetUp points SettingsStore at. The directory goes away with the
    // fixture.
    QTemporaryDir settings;
    std::unique_ptr<TfrmJournalMain> main;
    TdxTreeListNode* journal = nullptr;
};

// Each page is brought forward with the same button clicks a user makes. It must then be visible
// before the whole window is measured, so that a hidden page's texts are not the ones judged.
TEST_F(MainWindowTexts, EveryPageLabelsButtonsHeadersAndGroups) {
    struct Page {
        const char* name;
        QWidget* panel;
        std::function<void()> bring;
    };
    const Page pages[] = {
        {"structure, forms", main->pnlStructure,
         [&] {
             main->SpeedButton5->click();
             main->PageControl2->setCurrentIndex(0);
         }},
        {"structure, column table", main->pnlStructure,
         [&] {
             main->SpeedButton5->click();
             main->PageControl2->setCurrentIndex(1);
         }},
        {"references, books with one opened", main->pnlReferences,
         [&] {
             main->SpeedButton6->click();
             main->PageControl3->setCurrentIndex(0);
             // With R1 as the only book, the cell click opens it. This fills the book's grid and
             // sets Label2, which the check after the loop relies on.
             main->DBGrid3CellClick();
         }},
        {"references, equipment", main->pnlReferences,
         [&] {
             main->SpeedButton6->click();
             main->PageControl3->setCurrentIndex(1);
         }},
        {"SQL editor with a result", main->pnlSQLEditor,
         [&] {
             main->SpeedButton1->click();
             main->MemoSQL->setText(QStringLiteral("select uid, gid, fio from persons"));
             // Running the query fills the result grid, so its column headers uid, gid and fio are
             // measured too.
             main->btnExecClick();
         }},
        {"users", main->pnlUsers, [&] { main->SpeedButton11->click(); }},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        page.bring();
        settle();
        ASSERT_TRUE(page.panel->isVisible());
        EXPECT_EQ(UnfittedTexts(main.get()), QStringList());
    }
    // The opened book's label was among the texts measured.
    EXPECT_TRUE(main->Label2->text().endsWith(QStringLiteral("ВИДЫ РАБОТ")));
}
