// The journal node dialog on the main window: names holding the path
// separator are refused when added or renamed, and a root journal renamed
// and given a new badge in one go stores both.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "journal/DBPictureEdit.h"
#include "journal/JMainUnit.h"
#include "journal/NodeForm.h"
#include "platform/core/Settings.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "tests/support/JournalFixture.h"

// Tests the journal node dialog: the fixture starts from an empty database with a root A` and its
// sub-journal A`B`, fills the tree from it and creates the dialog with the window as parent.
// answer() arms a zero-delay timer that fills the dialog and presses OK while the rename
// (ToolButton2) or add (ToolButton3) handler waits in it. mags() renders the whole table as
// path|full description|description|picture length, so a test can show that a refusal changed
// nothing. TearDown clears the MagTreeCtl, CurMagNode, NodeEditMode and NodeForm globals so that
// none of them outlives the window.
class JournalNodes : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        SettingsStore::SetFileName(settings.filePath("registry.ini"));
        StartEmpty();
        db().exec("INSERT INTO mags (fullpath, fulldescription, description) VALUES "
                  "('A`', 'Цех`', 'Цех'), ('A`B`', 'Цех`Смена`', 'Смена')");
        w = std::make_unique<TfrmJournalMain>();
        new TNodeForm(w.get());
        MagTreeCtl = w->MagTree;
        FillMagTree(w->MagTree);
    }
    void TearDown() override {
        MagTreeCtl = nullptr;
        CurMagNode = nullptr;
        NodeEditMode = TNodeEditMode::None;
        w.reset();
        // NodeForm is cleared after the window goes, as the dialog was created with the window as
        // parent.
        NodeForm = nullptr;
        SettingsStore::SetFileName({});
        JournalSuite::TearDown();
    }
    void select(const QString& path) {
        w->MagTree->ClearSelection();
        TdxTreeListNode* n = FindNodeByPath(w->MagTree->FirstNode(), path);
        n->SetSelected(true);
        n->SetFocused(true);
        w->ShowNodeForms();
    }
    // Fills the dialog once it shows and presses OK.
    void answer(const QString& name, const QString& ident, const QString& picture = {}) {
        QTimer::singleShot(0, [=] {
            NodeForm->CheckBox1->setChecked(false);
            NodeForm->Edit1->setText(name);
            // QLineEdit::setText clears the modified flag, so it is set again to make the name
            // count as edited.
            NodeForm->Edit1->setModified(true);
            // The identifier is filled only where the dialog lets it be edited.
            if (!NodeForm->Edit2->isReadOnly()) NodeForm->Edit2->setText(ident);
            if (!picture.isEmpty()) NodeForm->edtSign->LoadFromFile(picture);
            NodeForm->BitBtn1->click();
        });
    }
    QString mags() {
        // COLLATE "C" sorts by bytes, so the order does not depend on the server's locale; a row
        // without a picture shows length 0.
        return db().column("SELECT trim(fullpath) || '|' || trim(fulldescription) || '|' || trim(description) || '|' || "
                           "coalesce(length(sign), 0) FROM mags ORDER BY fullpath COLLATE \"C\"")
            .join(' ');
    }
    QTemporaryDir settings;
    std::unique_ptr<TfrmJournalMain> w;
};

TEST_F(JournalNodes, TheSeparatorIsRefusedInNewAndRenamedNames) {
    struct Case {
        const char* what;
        QString name;
        bool rename;
    };
    const QList<Case> cases = {{"new", "Це`х", false}, {"new, only the separator", "`", false},
                               {"renamed root", "Цех`2", true}, {"renamed sub-journal", "См`ена", true}};
    const QString before = mags();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the sub-journal rename selects A`B`; every other case works on A`.
        select(c.rename && c.name.startsWith("См") ? "A`B`" : "A`");
        ScopedMessageBoxes boxes;
        answer(c.name, "X");
        c.rename ? w->ToolButton2Click() : w->ToolButton3Click();
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].text, "Название журнала не может содержать символ \"`\"");
        EXPECT_EQ(mags(), before);
    }
}

TEST_F(JournalNodes, RenamedRootKeepsItsNewBadge) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString file = settings.filePath("badge.bmp");
    // The stored badge length is later compared with this file's size.
    ASSERT_TRUE(img.save(file, "BMP"));
    select("A`");
    ScopedMessageBoxes boxes;
    answer("Цех2", "", file);
    w->ToolButton2Click();
    EXPECT_TRUE(boxes->shown.isEmpty()) << qPrintable(boxes->lastText());
    // Renaming the root rewrites the full description of both rows, and the badge keeps the file's
    // byte count.
    EXPECT_EQ(mags(), QString("A`|Цех2`|Цех2|%1 A`B`|Цех2`Смена`|Смена|0").arg(QFileInfo(file).size()));
}

// The dialog's mode belongs to its run: after adding or renaming a journal
// the equipment tree's in-place edit state is as it was, and the dialog's
// mode is back to none.
TEST_F(JournalNodes, TheDialogsModeEndsWithItsRun) {
    ScopedMessageBoxes boxes;
    select("A`");
    TNodeEditMode during = TNodeEditMode::None;
    // This timer is queued before answer's, so it reads the mode while the dialog is open, before
    // OK is pressed.
    QTimer::singleShot(0, [&] { during = NodeForm->Mode(); });
    answer("Цех2", "");
    w->ToolButton2Click();
    EXPECT_EQ(during, TNodeEditMode::Rename);
    QTimer::singleShot(0, [&] { during = NodeForm->Mode(); });
    answer("Склад", "C");
    w->ToolButton3Click();
    EXPECT_EQ(during, TNodeEditMode::Append);
    EXPECT_TRUE(boxes->shown.isEmpty()) << qPrintable(boxes->lastText());
    EXPECT_EQ(NodeForm->Mode(), TNodeEditMode::None);
    // The global edit mode is back to none as well as the dialog's own.
    EXPECT_EQ(NodeEditMode, TNodeEditMode::None);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM mags WHERE trim(description) IN ('Цех2', 'Склад')"), "2");
}

TEST_F(JournalNodes, PathsThatWouldNotFitAreRefused) {
    struct Case {
        const char* what;
        QString ident;
        const char* message;
    };
    // "A`" + identifier + "`" must fit MAGS.FULLPATH (100).
    const QList<Case> cases = {
        {"one too long", QString(98, u'x'), "Значение не помещается в поле \"FULLPATH\": не более 100 символов"},
        {"ten thousand", QString(10000, u'x'), "Значение не помещается в поле \"FULLPATH\": не более 100 символов"},
    };
    const QString before = mags();
    // With 98 characters the path is 2 + 98 + 1 = 101, one over the limit; 10000 checks a far
    // longer value gets the same message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        select("A`");
        ScopedMessageBoxes boxes;
        answer("Длинный", c.ident);
        w->ToolButton3Click();
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].text, c.message);
        EXPECT_EQ(mags(), before);
    }
    // Exactly 100 characters are stored whole.
    select("A`");
    ScopedMessageBoxes boxes;
    // 2 + 97 + 1 = 100 characters, exactly the column's limit.
    answer("Длинный", QString(97, u'x'));
    w->ToolButton3Click();
    EXPECT_TRUE(boxes->shown.isEmpty()) << qPrintable(boxes->lastText());
    EXPECT_EQ(db().scalar("SELECT length(rtrim(fullpath)) FROM mags WHERE description = 'Длинный'"), "100");
}
