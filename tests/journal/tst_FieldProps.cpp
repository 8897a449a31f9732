// Field properties and access rights of the main window, against the server:
// caption, reference binding and next number written and read back, the
// rights text of a field or of a whole journal, refusals and failures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include "journal/ConformDlg.h"
#include "journal/JMainUnit.h"
#include "journal/Permissions.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/Application.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/JournalFixture.h"
#include "tests/support/WhenModal.h"

namespace {
// Lists a combo box's items in order, so a whole list of choices can be compared in one EXPECT_EQ.
QStringList items(QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    return list;
}
}  // namespace

class FieldProps : public JournalSuite {
protected:
    // Three nested journals A`, A`S` and A`S`L` over one table, t1, whose columns have different
    // types. Only the root's mags row names the extension table. There are also two books in refs,
    // and an upper-case OBJECT row in conforms bound to equipment, which later cases edit.
    void SetUp() override {
        JournalSuite::SetUp();
        StartEmpty();
        db().exec("CREATE TABLE t1 (recid INTEGER, x INTEGER, big BIGINT, code CHAR (12), d TIMESTAMP)");
        db().exec("INSERT INTO mags (description, fullpath, exttable) VALUES ('Первый', 'A`', 'T1'), "
                  "('Под', 'A`S`', NULL), ('Низ', 'A`S`L`', NULL)");
        db().exec("INSERT INTO conforms VALUES ('A`', 'OBJECT', 'Объект', 'Equipment (Оборудование)', NULL)");
        db().exec("INSERT INTO refs VALUES ('Книга', 'R1'), ('Цех', 'R2')");
        w = std::make_unique<TfrmJournalMain>();
        perms = std::make_unique<TfrmPermissions>();
        a = AddJournalNode(*w->MagTree, nullptr, "A`", "T1", "Первый");
        s = AddJournalNode(*w->MagTree, a, "A`S`", "T1", "Под");
        l = AddJournalNode(*w->MagTree, s, "A`S`L`", "T1", "Низ");
    }
    // Both windows go before the current-journal globals are cleared.
    void TearDown() override {
        perms.reset();
        w.reset();
        CurMagNode = nullptr;
        CurMagPath.clear();
        CurMagTable.clear();
        JournalSuite::TearDown();
    }
    // Makes the node the only selected one, shows its forms and refills StringGrid3 from T1.
    // Settings shown in the grid therefore come from the database, not from an earlier edit.
    void select(TdxTreeListNode* node) {
        SelectOnly(node);
        w->ShowNodeForms();
        w->FillGrid(w->StringGrid3, "T1", "CoreTable");
    }
    // Row 0 is the header, so the search starts at row 1. It gives -1 when the field is absent.
    int rowOf(const QString& field) {
        for (int r = 1; r < w->StringGrid3->RowCount(); ++r)
            if (w->StringGrid3->Cells(0, r) == field) return r;
        return -1;
    }
    // The settings columns (caption, reference, next number, rights) of a field.
    QString shown(const QString& field) {
        // Columns 3 to 6 joined by '|'. For example, "Икс||5|" is caption Икс, no reference, next
        // number 5 and no rights.
        const int r = rowOf(field);
        QStringList c;
        for (int col = 3; col <= 6; ++col) c << w->StringGrid3->Cells(col, r);
        return c.join(u'|');
    }
    // The current row is set first because the button works on it. The handler is registered
    // before the click so that it runs once the dialog is modal.
    void editProps(const QString& field, std::function<void(TConformDlg*)> f) {
        w->StringGrid3->SetRow(rowOf(field));
        WhenModal<TConformDlg>(f);
        w->btnFieldPropsClick();
    }
    QString stored(const QString& sql) { return db().scalar(sql); }

    std::unique_ptr<TfrmJournalMain> w;
    std::unique_ptr<TfrmPermissions> perms;
    TdxTreeListNode* a = nullptr;
    TdxTreeListNode* s = nullptr;
    TdxTreeListNode* l = nullptr;
};

// The settings are written under the root path A`, even though the sub-journal s is current.
// Refilling the grid afterwards proves the values are read back from the database, not kept from
// the edit.
TEST_F(FieldProps, CaptionBindingAndNumberAreStoredUnderTheRootAndReadBack) {
    ScopedMessageBoxes boxes;
    select(s);  // a sub-journal: the settings still belong to the root
    editProps("x", [](TConformDlg* d) {
        EXPECT_EQ(d->windowTitle(), "Свойства поля");
        EXPECT_EQ(d->FieldName->text(), "x");
        EXPECT_EQ(items(d->RefEdit), (QStringList{"Нет", "R1 (Книга)", "R2 (Цех)"}));
        EXPECT_EQ(d->RefEdit->currentText(), "Нет");
        EXPECT_TRUE(d->NumEdit->isEnabled());
        d->RusName->setText("Икс");
        d->NumEdit->setValue(5);
        d->OKBtn->click();
    });
    EXPECT_EQ(stored("SELECT trim(rusname) || '|' || coalesce(refname, 'NULL') FROM conforms "
                     "WHERE fullpath = 'A`' AND fieldname = 'x'"),
              "Икс|NULL");
    EXPECT_EQ(stored("SELECT nextnum FROM nextnums WHERE fullpath = 'A`' AND fieldname = 'x'"), "5");
    EXPECT_EQ(shown("x"), "Икс||5|");
    w->FillGrid(w->StringGrid3, "T1", "CoreTable");
    EXPECT_EQ(shown("x"), "Икс||5|");

    // Choosing a reference ends the numbering: the number's row goes.
    editProps("x", [](TConformDlg* d) {
        EXPECT_EQ(d->RusName->text(), "Икс");
        EXPECT_EQ(d->NumEdit->value(), 5);
        // Choosing a book disables the number and sets it to 0. On OK, the next-number row is then
        // deleted instead of being written as 0.
        d->RefEdit->setCurrentText("R2 (Цех)");
        EXPECT_FALSE(d->NumEdit->isEnabled());
        EXPECT_EQ(d->NumEdit->value(), 0);
        d->OKBtn->click();
    });
    EXPECT_EQ(stored("SELECT trim(refname) FROM conforms WHERE fullpath = 'A`' AND fieldname = 'x'"), "R2 (Цех)");
    EXPECT_EQ(db().scalar("SELECT count(*) FROM nextnums").toInt(), 0);
    w->FillGrid(w->StringGrid3, "T1", "CoreTable");
    EXPECT_EQ(shown("x"), "Икс|R2 (Цех)||");
    // One row for x: the second edit updated the first row.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM conforms WHERE fieldname = 'x'").toInt(), 1);
    EXPECT_TRUE(boxes->shown.isEmpty());

    // Reopened, the binding is chosen and numbering stays off; cancel writes nothing.
    editProps("x", [](TConformDlg* d) {
        EXPECT_EQ(d->RefEdit->currentText(), "R2 (Цех)");
        EXPECT_FALSE(d->NumEdit->isEnabled());
        d->RusName->setText("Другое");
        // BitBtn2 is the cancel button, so the changed caption must not reach the database.
        d->BitBtn2->click();
    });
    EXPECT_EQ(stored("SELECT trim(rusname) FROM conforms WHERE fullpath = 'A`' AND fieldname = 'x'"), "Икс");
    EXPECT_EQ(shown("x"), "Икс|R2 (Цех)||");
}

TEST_F(FieldProps, TheFieldTypeDecidesWhatCanBeBound) {
    struct Case {
        QString type;
        bool refEnabled;
        QStringList offered;
        bool numEnabled;
    };
    const QStringList books = {"Нет", "R1 (Книга)", "R2 (Цех)"};
    const QStringList equipment = {"Нет", "Equipment (Оборудование)"};
    // All six types leave the number editable. Only the short integer types and the string type
    // leave the binding open to choice; integer types are offered the books, and the others only
    // equipment.
    const QList<Case> cases = {
        {"Целый  (4 байта)", true, books, true},
        {"Короткий целый  (2байта)", true, books, true},
        {"Автоинкремент (32-битный целый)", true, books, true},
        {"Длинное целое", false, equipment, true},  // "целое" is not "целый"
        {"Строковый", true, equipment, true},
        {"Дата/Время", false, equipment, true},
    };
    select(a);
    for (const Case& c : cases) {
        // Row 1 is overwritten in the grid only, with field f of the case's type and an empty
        // reference column. The dialog therefore judges by the grid's cells, and no earlier
        // binding is preselected.
        w->StringGrid3->SetCells(0, 1, "f");
        w->StringGrid3->SetCells(1, 1, c.type);
        w->StringGrid3->SetCells(4, 1, QString());
        w->StringGrid3->SetRow(1);
        WhenModal<TConformDlg>([&](TConformDlg* d) {
            EXPECT_EQ(d->RefEdit->isEnabled(), c.refEnabled) << qPrintable(c.type);
            EXPECT_EQ(items(d->RefEdit), c.offered) << qPrintable(c.type);
            EXPECT_EQ(d->RefEdit->currentText(), "Нет") << qPrintable(c.type);
            EXPECT_EQ(d->NumEdit->isEnabled(), c.numEnabled) << qPrintable(c.type);
        });
        w->btnFieldPropsClick();
    }

    // A stored binding none of the offered items matches shows no choice,
    // and OK then stores none.
    db().exec("INSERT INTO conforms VALUES ('A`', 'x', NULL, 'R9 (Нет такой)', NULL)");
    select(a);
    editProps("x", [](TConformDlg* d) {
        // Index -1: no item is chosen, so the stored R9 binding is not shown as if it were valid.
        EXPECT_EQ(d->RefEdit->currentIndex(), -1);
        EXPECT_FALSE(d->NumEdit->isEnabled());
        d->OKBtn->click();
    });
    EXPECT_EQ(stored("SELECT coalesce(refname, 'NULL') FROM conforms WHERE fullpath = 'A`' AND fieldname = 'x'"),
              "NULL");

    // Without reference books an integer field is offered only "Нет", with
    // nothing chosen, and its number stays editable.
    db().exec("DELETE FROM refs");
    // The refs dataset must be refreshed to see the deletion. Otherwise the dialog would still
    // offer the two books.
    dm->Refs->Refresh();
    editProps("x", [](TConformDlg* d) {
        EXPECT_EQ(items(d->RefEdit), QStringList{"Нет"});
        EXPECT_EQ(d->RefEdit->currentIndex(), -1);
        EXPECT_TRUE(d->NumEdit->isEnabled());
    });
}

// The grid lists the field as object, while its conforms row is OBJECT. Editing must find that row
// whatever the case, so the count stays at 1 and the new caption lands in it.
TEST_F(FieldProps, AnUpperCaseRowOfTheFieldIsUpdatedNotDuplicated) {
    ScopedMessageBoxes boxes;
    select(a);
    EXPECT_EQ(shown("object"), "Объект|Equipment (Оборудование)||");
    editProps("object", [](TConformDlg* d) {
        EXPECT_EQ(d->RefEdit->currentText(), "Equipment (Оборудование)");
        // The choice is read whole.
        EXPECT_GT(d->RefEdit->width(), d->RefEdit->fontMetrics().horizontalAdvance(d->RefEdit->currentText()));
        d->RusName->setText("Место");
        d->OKBtn->click();
    });
    EXPECT_EQ(db().scalar("SELECT count(*) FROM conforms WHERE upper(fieldname) = 'OBJECT'").toInt(), 1);
    EXPECT_EQ(stored("SELECT trim(rusname) FROM conforms WHERE fieldname = 'OBJECT'"), "Место");
}

// The CHECK allows next numbers below 1000, so 5000 makes the write fail after the caption has
// already been written.
TEST_F(FieldProps, AFailedWriteStoresNothingAndKeepsTheDialogOpen) {
    ScopedMessageBoxes boxes;
    db().exec("INSERT INTO conforms VALUES ('A`', 'x', 'Икс', NULL, NULL)");
    db().exec("INSERT INTO nextnums VALUES ('A`', 'x', 7)");
    db().exec("ALTER TABLE nextnums ADD CONSTRAINT small CHECK (nextnum < 1000)");
    select(a);
    bool stillOpen = false;
    editProps("x", [&](TConformDlg* d) {
        d->RusName->setText("Новое");
        d->NumEdit->setValue(5000);
        d->OKBtn->click();
        stillOpen = d->isVisible();
    });
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    // The server's message is shown, recognised by the constraint's name.
    EXPECT_TRUE(boxes->shown[0].text.contains("small")) << qPrintable(boxes->shown[0].text);
    // The caption written before the failing number went back with it.
    EXPECT_EQ(stored("SELECT trim(rusname) FROM conforms WHERE fieldname = 'x'"), "Икс");
    EXPECT_EQ(stored("SELECT nextnum FROM nextnums WHERE fieldname = 'x'"), "7");
    EXPECT_EQ(shown("x"), "Икс||7|");
}

// The list of books cannot be read when the dialog opens (its table gone,
// no right to read it): the message says so in Russian, the server's words
// after it; nothing unwinds through Qt (the test main counts that), and the
// dialog closes by itself, so the field's binding is not overwritten.
TEST_F(FieldProps, AnUnreadableBookListIsSaidInRussianAndTheDialogClosesWritingNothing) {
    // An existing binding, so the test can show that it survives the failure unchanged.
    db().exec("INSERT INTO conforms VALUES ('A`', 'x', 'Икс', 'R2 (Цех)', NULL)");
    // Roles belong to the whole PostgreSQL cluster. Deriving the name from the database keeps test
    // databases from sharing one role.
    const QString role = db().name() + "_noref";
    db().exec("CREATE ROLE " + role + " NOLOGIN");
    // Drops the role even when an assertion ends the test early. Errors are swallowed because a
    // destructor must not throw.
    struct DropRole {
        QString role;
        ~DropRole() {
            try {
                db().exec("DROP ROLE IF EXISTS " + role);
            } catch (...) {
            }
        }
    } dropRole{role};
    const struct {
        const char* why;
        std::function<void()> spoil, mend;
        const char* server;
    } cases[] = {
        {"the table renamed", [] { db().exec("ALTER TABLE refs RENAME TO refs_gone"); },
         [] { db().exec("ALTER TABLE refs_gone RENAME TO refs"); }, "relation \"refs\" does not exist"},
        {"no right to read it", [&] { dm->Server->ExecSQL("SET ROLE " + role); },
         [&] { dm->Server->ExecSQL("RESET ROLE"); }, "permission denied for table refs"},
    };
    select(a);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedMessageBoxes boxes;
        // Closing Refs makes the dialog read the book list anew, from the spoiled table or under
        // the restricted role.
        dm->Refs->Close();
        c.spoil();
        // Looked at once the dialog's own queue has turned: a dialog still
        // open then has not closed itself, and is closed so the test goes on.
        bool leftOpen = false;
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [&] {
                if (auto* d = dynamic_cast<TConformDlg*>(QApplication::activeModalWidget())) {
                    leftOpen = true;
                    d->reject();
                }
            });
        });
        w->StringGrid3->SetRow(rowOf("x"));
        // Runs the dialog's modal loop and returns once it has closed, either by itself or through
        // the timer above.
        w->btnFieldPropsClick();
        QApplication::processEvents();
        // Mended before any ASSERT, so a failed check does not leave the table renamed or the role
        // set for the next case and the fixture's teardown.
        c.mend();
        EXPECT_FALSE(leftOpen);
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
        EXPECT_EQ(boxes->lastText(), QString("Не удалось прочитать список справочников:\n") + c.server);
        // The test main counts exceptions that escaped through Qt's event handling, so 0 means the
        // failure was caught inside the dialog.
        EXPECT_EQ(TApplication::EscapedExceptions(), 0);
        EXPECT_EQ(shown("x"), "Икс|R2 (Цех)||");
        EXPECT_EQ(stored("SELECT trim(rusname) || '|' || trim(refname) FROM conforms WHERE fieldname = 'x'"),
                  "Икс|R2 (Цех)");
    }
}

TEST_F(FieldProps, NothingHappensWithoutAFieldOrAJournal) {
    bool opened = false;
    // Arms a timer that fires inside any modal loop the command opens. A dialog found there is
    // recorded and rejected so that the test does not hang. If nothing opens, the timer fires
    // harmlessly at the next processEvents.
    auto watch = [&] {
        QTimer::singleShot(0, [&] {
            if (auto* d = QApplication::activeModalWidget()) {
                opened = true;
                static_cast<QDialog*>(d)->reject();
            }
        });
    };
    select(a);
    // The last grid row holds no field, so neither command may open a dialog for it.
    w->StringGrid3->SetRow(w->StringGrid3->RowCount() - 1);  // the empty last row
    for (auto command : {&TfrmJournalMain::btnFieldPropsClick, &TfrmJournalMain::btnPermissionsFieldClick}) {
        watch();
        (w.get()->*command)();
        QApplication::processEvents();
    }
    // A current journal deleted meanwhile is no journal at all.
    w->StringGrid3->SetRow(rowOf("x"));
    // The sub-journal goes first. Then a is selected and deleted, so the current journal is one
    // that no longer exists. l and CurMagNode are cleared after the first delete so that neither
    // is used again.
    s->Delete();
    l = nullptr;
    CurMagNode = nullptr;
    select(a);
    a->Delete();
    for (auto command : {&TfrmJournalMain::btnFieldPropsClick, &TfrmJournalMain::btnPermissionsFieldClick,
                         &TfrmJournalMain::btnPermissionsMagClick}) {
        watch();
        (w.get()->*command)();
        QApplication::processEvents();
    }
    EXPECT_FALSE(opened);
    // Only the OBJECT row from SetUp remains: no command wrote anything.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM conforms").toInt(), 1);
}

// The root's row has rights ALL=r for x, but the sub-journal's rights are stored under its own
// path A`S`, in a new row whose caption is NULL. The text is stored with CRLF line ends.
TEST_F(FieldProps, FieldRightsAreStoredUnderTheJournalsOwnPathAndMergedIntoItsSubtree) {
    ScopedMessageBoxes boxes;
    db().exec("INSERT INTO conforms VALUES ('A`', 'x', 'Икс', NULL, 'ALL=r')");
    select(s);
    WhenModal<TfrmPermissions>([](TfrmPermissions* d) {
        EXPECT_EQ(d->windowTitle(), "Права доступа");
        EXPECT_EQ(d->Label1->text(), "Первый / Под");
        EXPECT_EQ(d->Label2->text(), "Икс");
        EXPECT_EQ(d->Memo1->toPlainText(), "");  // the root's row is not this journal's
        d->Memo1->setPlainText("ALL=r\nU-1=r,w(NULL>1)\n");
        d->BitBtn1->click();
    });
    w->StringGrid3->SetRow(rowOf("x"));
    w->btnPermissionsFieldClick();
    EXPECT_EQ(stored("SELECT permissions FROM conforms WHERE fullpath = 'A`S`' AND fieldname = 'x'"),
              "ALL=r\r\nU-1=r,w(NULL>1)\r\n");
    EXPECT_EQ(stored("SELECT coalesce(rusname, 'NULL') FROM conforms WHERE fullpath = 'A`S`'"), "NULL");
    // The rights column shows only a marker, not the text itself.
    EXPECT_EQ(w->StringGrid3->Cells(6, rowOf("x")), "(есть)");
    // The current user's rights of the journal and its sub-journal follow.
    EXPECT_EQ(s->DataAs<TInfo>()->Rights, "x=r,w(NULL>1)\r\n");
    EXPECT_EQ(l->Values(4).toString(), "x=r,w(NULL>1)\r\n");
    // Checking from the root for the path of l gives the conditional write right inherited from
    // A`S`.
    EXPECT_EQ(CheckPermission(a, "A`S`L`", "x", "w"), "w(NULL>1)");
    EXPECT_EQ(a->DataAs<TInfo>()->Rights, "");

    // Reopened: the stored text; its row is updated, not doubled; cancel keeps it.
    WhenModal<TfrmPermissions>([](TfrmPermissions* d) {
        EXPECT_EQ(d->Memo1->toPlainText(), "ALL=r\nU-1=r,w(NULL>1)\n");
        d->Memo1->setPlainText("ALL=r");
        d->BitBtn1->click();
    });
    w->btnPermissionsFieldClick();
    WhenModal<TfrmPermissions>([](TfrmPermissions* d) {
        d->Memo1->clear();
        d->BitBtn2->click();
    });
    w->btnPermissionsFieldClick();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM conforms WHERE fullpath = 'A`S`'").toInt(), 1);
    EXPECT_EQ(stored("SELECT permissions FROM conforms WHERE fullpath = 'A`S`'"), "ALL=r\r\n");
    EXPECT_EQ(l->Values(4).toString(), "x=r\r\n");

    // The root's rights show there only.
    select(a);
    EXPECT_EQ(w->StringGrid3->Cells(6, rowOf("x")), "(есть)");
    select(l);
    // l has no row of its own, so its rights column stays empty, although it inherits A`S`'s
    // rights.
    EXPECT_EQ(w->StringGrid3->Cells(6, rowOf("x")), "");
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// The journal-wide row here is lowercase all, and it is updated in place. The merged rights of l
// then read all=r,w, so any field, code included, gets the write right.
TEST_F(FieldProps, JournalRightsGoToTheAllRow) {
    ScopedMessageBoxes boxes;
    db().exec("INSERT INTO conforms VALUES ('A`S`', 'all', NULL, NULL, 'G0=r')");
    select(s);
    WhenModal<TfrmPermissions>([](TfrmPermissions* d) {
        EXPECT_EQ(d->Label1->text(), "Первый / Под");
        EXPECT_EQ(d->Label2->text(), "ВСЕ ПОЛЯ");
        EXPECT_EQ(d->Memo1->toPlainText(), "G0=r");
        d->Memo1->setPlainText("G0=r,w");
        d->BitBtn1->click();
    });
    w->btnPermissionsMagClick();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM conforms WHERE fullpath = 'A`S`'").toInt(), 1);
    EXPECT_EQ(stored("SELECT permissions FROM conforms WHERE fullpath = 'A`S`'"), "G0=r,w\r\n");
    EXPECT_EQ(l->Values(4).toString(), "all=r,w\r\n");
    EXPECT_EQ(CheckPermission(a, "A`S`L`", "code", "w"), "w");

    // A journal without the row gets one; an emptied text is stored as NULL.
    select(a);
    WhenModal<TfrmPermissions>([](TfrmPermissions* d) {
        EXPECT_EQ(d->Memo1->toPlainText(), "");
        d->BitBtn1->click();
    });
    w->btnPermissionsMagClick();
    // The new row for the root is written with the field name ALL, and its empty text becomes
    // NULL.
    EXPECT_EQ(stored("SELECT coalesce(permissions, 'NULL') FROM conforms WHERE fullpath = 'A`' AND fieldname = 'ALL'"),
              "NULL");

    // A failed write keeps the dialog and the stored text.
    db().exec("ALTER TABLE conforms ADD CONSTRAINT short CHECK (length(permissions) < 20)");
    bool stillOpen = false;
    select(s);
    WhenModal<TfrmPermissions>([&](TfrmPermissions* d) {
        d->Memo1->setPlainText("G0=r,w,and,a,very,long,list");
        d->BitBtn1->click();
        stillOpen = d->isVisible();
    });
    w->btnPermissionsMagClick();
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_EQ(stored("SELECT permissions FROM conforms WHERE fullpath = 'A`S`'"), "G0=r,w\r\n");
}
