#pragma once
// The main window with the windows of its forms page (wizard, report name
// dialog) on a journal of the server: root "J`" with the column table JT and
// the sub-journal "J`S`"; CORETABLE.STATE is bound to the reference R1.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

#include "forms/CrtUnit.h"
#include "forms/FormsPage.h"
#include "forms/RepName.h"
#include "forms/UsUnit.h"
#include "journal/DBStream.h"
#include "journal/JMainUnit.h"
#include "platform/classes/Filer.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/JournalFixture.h"
#include "tests/support/WhenModal.h"

class FormsPageSuite : public JournalSuite {
protected:
    // The rights text of the suite's journals: every field for everyone.
    static inline const QString kOpenToAll = QStringLiteral("ALL=r,w\r\n");
    void SetUp() override {
        JournalSuite::SetUp();
        StartWithJournal(true);
        db().exec("ALTER TABLE jt ADD amount INTEGER, ADD note CHAR (20)");
        {
            ScopedMessageBoxes boxes;
            dm->AddReference("R1", "Состояния");
        }
        db().exec("INSERT INTO conforms VALUES ('J`', 'STATE', 'Состояние', 'R1 (Состояния)', NULL), "
                  "('J`', 'amount', 'Сумма', NULL, NULL)");
        dm->ConformsTable->Refresh();
        LoadRefList();
        RegisterUFormVocabulary();
        w = std::make_unique<TfrmJournalMain>();
        MagTreeCtl = w->MagTree;
        wizard = std::make_unique<TCrtForm>();
        repName = std::make_unique<TRepName>();
        ConnectFormsPage(w.get());
        root = AddJournalNode(*w->MagTree, nullptr, "J`", "JT", "Журнал", kOpenToAll);
        sub = AddJournalNode(*w->MagTree, root, "J`S`", "JT", "Смена", kOpenToAll);
    }
    void TearDown() override {
        repName.reset();
        wizard.reset();
        w.reset();
        MagTreeCtl = nullptr;
        FormDesignerHook = nullptr;
        CurMagNode = nullptr;
        CurrentJournalNode = nullptr;
        CurMagPath.clear();
        CurMagTable.clear();
        CurMagFullDesc.clear();
        JournalSuite::TearDown();
    }
    // A click on the journal in the tree.
    void select(TdxTreeListNode* node) {
        SelectOnly(node);
        w->MagTreeClick();
    }
    static void storeForm(TUForm& form, const QString& path, int kind) {
        TDBStream(WriteComponent(&form)).SaveToDB(path, " ", kind);
    }
    static void storeReport(const QString& path, const QString& name, const QByteArray& content = "report") {
        TDBStream(content).SaveToDB(path, name, 3);
    }
    QStringList formsRows() const {
        QStringList rows;
        for (int r = 0; r < w->StringGrid2->RowCount(); ++r) rows << w->StringGrid2->Cells(0, r);
        return rows;
    }
    // The one error box said when record 2's history in the shift holds a
    // character outside code page 1251: Russian, naming whose history it
    // is, never the server's words.
    static void expectRecord2HistoryNamed(const ScriptedMessageBox& boxes) {
        ASSERT_EQ(boxes.shown.size(), 1);
        EXPECT_EQ(boxes.shown[0].caption, "Ошибка");
        EXPECT_EQ(boxes.lastText(), "Не удалось прочитать историю записи номер 2 журнала \"Журнал / Смена\": в данных "
                                    "есть знак, которого нет в кодовой странице 1251, и программа не может его "
                                    "показать.\nИсправьте эти данные в программе, которой они были внесены.");
        EXPECT_FALSE(boxes.lastText().contains("encoding"));
    }
    int formsRow(const QString& text) const {
        for (int r = 0; r < w->StringGrid2->RowCount(); ++r)
            if (w->StringGrid2->Cells(0, r) == text) return r;
        return -1;
    }

    std::unique_ptr<TfrmJournalMain> w;
    std::unique_ptr<TCrtForm> wizard;
    std::unique_ptr<TRepName> repName;
    TdxTreeListNode* root = nullptr;
    TdxTreeListNode* sub = nullptr;
};
