// The main window's references, equipment, users and SQL pages, driven as a
// user would (offscreen).
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTest>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "journal/EQNodeForm.h"
#include "journal/JMainUnit.h"
#include "journal/JMainUnit_grids.h"
#include "journal/PasswordDlg.h"
#include "journal/RefCommon.h"
#include "journal/RefProps.h"
#include "platform/core/Settings.h"
#include "platform/core/Win1251.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Guard.h"
#include "platform/ui/SqlMemo.h"

#include <Qsci/qscilexersql.h>
#include "tests/journal/MainWindowFixture.h"
#include "tests/support/JournalFixture.h"

// Each test starts from a fresh schema holding two persons and three equipment rows (A`, its child
// A`B`, and C`). It loads the reference list, opens the conformity and users tables and only then
// builds a connected main window. Settings go to an ini file in a per-fixture temporary directory,
// so a window made by restartMain reads what the previous one wrote, and nothing reaches the real
// settings store.
class Pages : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        // Tables made by earlier tests, such as book tables, go first, so each test sees only the
        // base schema.
        DropAllTables();
        CreateSchema();
        SettingsStore::SetFileName(dir.filePath("registry.ini"));
        db().exec("INSERT INTO persons (uid, gid, fio) VALUES (1, 0, 'Иванов'), (2, 3, 'Петров')");
        // The extra information of C` is a single space; the rows file test expects it written as
        // an empty field.
        db().exec("INSERT INTO equipment VALUES ('A`', 'Щит`', 'Щит', 'k1'), ('A`B`', 'Щит`Ячейка`', 'Ячейка', 'k2'), "
                  "('C`', 'Шкаф`', 'Шкаф', ' ')");
        // What the connect command does.
        LoadRefList();
        dm->ConformsTable->Open();
        dm->UsersTable->Open();
        makeMain();
    }
    void makeMain() {
        main = MakeConnectedMainWindow();
    }
    // The globals that point into this window's tree, and the edit mode, are cleared before the
    // window is destroyed. This way nothing left for the next test refers to a freed node.
    void TearDown() override {
        EquipTreeCtl = nullptr;
        EquipCopiedNode = nullptr;
        NodeEditMode = TNodeEditMode::None;
        FreeRefListQuietly();
        // Reset together with the freed list so the flag agrees with it.
        RefListCreated = false;
        main.reset();  // its picker and node dialog clear their globals
        SettingsStore::SetFileName({});
        JournalSuite::TearDown();
    }
    // AddRefButtonClick shows the dialog and waits in its event loop. The typing is therefore
    // queued on a zero timer that fires inside that loop, fills the name and table and presses OK.
    void addBook(const QString& name, const QString& table) {
        QTimer::singleShot(0, [=] {
            RefProps->Edit1->setText(name);
            RefProps->Edit3->setText(table);
            RefProps->BitBtn1->click();
        });
        main->AddRefButtonClick();
    }
    // Closes the main window and makes a new one, as the next start does.
    void restartMain() {
        // Events are run after hiding and again after showing, so the work each step posts is done
        // before the next.
        main->hide();
        settle();
        // Cleared before the window goes, because it points into its tree.
        EquipTreeCtl = nullptr;
        main.reset();
        makeMain();
        main->show();
        settle();
    }
    static void settle() {
        // Several passes are made, since handling one event can post another (such as a call
        // deferred by an activation) that a single pass may leave waiting.
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    static void activate(QWidget* w) {
        w->activateWindow();
        settle();
    }
    // Returns the first item view under the grid's page widget, or null when there is none, which
    // callers assert.
    static QAbstractItemView* rowsOf(TdxDBGrid* grid) { return PageGridWidget(grid)->findChild<QAbstractItemView*>(); }
    // Types into a cell as the keyboard does and leaves it with a key.
    static void typeCell(QAbstractItemView* view, int row, int column, const QString& text, int key) {
        const QModelIndex index = view->model()->index(row, column);
        view->setCurrentIndex(index);
        view->edit(index);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(index));
        // An ASSERT here only leaves this helper; the calling test goes on.
        ASSERT_TRUE(editor) << row << "," << column;
        editor->setText(text);
        // QLineEdit::setText clears the modified flag, so it is set again to look like typed text.
        editor->setModified(true);
        // The key (Tab or Return) is what commits the cell, then moves on or posts the row.
        QTest::keyClick(editor, Qt::Key(key));
        settle();
    }
    int tables(const QString& name) {
        // Gives 1 when a table of that name exists and 0 once it is dropped.
        return db().scalar(QString("SELECT count(*) FROM pg_tables WHERE tablename = '%1'").arg(name)).toInt();
    }
    QTemporaryDir dir;
    std::unique_ptr<TfrmJournalMain> main;
};

TEST_F(Pages, AddedBookIsCreatedAndOpened) {
    ScopedMessageBoxes boxes;
    addBook("Цвета", "colors");
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(tables("colors"), 1);
    EXPECT_EQ(db().scalar("SELECT trim(name) FROM refs WHERE trim(referencetable) = 'colors'"), "Цвета");
    // The label shows the book's name in upper case.
    EXPECT_EQ(main->Label2->text(), "Открыт справочник   ЦВЕТА");
    EXPECT_FALSE(main->Label2->isHidden());
    // The opened book's dataset is the data module component named "RefDS" followed by the table
    // name.
    EXPECT_EQ(main->DataSource1->DataSet(), dm->FindComponent("RefDScolors"));
    // A new book has two columns, the code and the value that later tests fill in.
    EXPECT_EQ(PageGridColumnCount(main->DBGrid2), 2);
    EXPECT_EQ(PageGridRowCount(main->DBGrid3), 1);
}

// A book value holding a character that code page 1251 lacks: refreshing
// the opened book, opening it from the list and reading the books again (as
// connecting does) say in Russian which book holds it and what to do, never
// the server's words; once corrected the book opens without a word.
TEST_F(Pages, ABookValueOutsideTheCodePageIsNamedWithItsBook) {
    ScopedMessageBoxes boxes;
    addBook("Цвета", "colors");
    addBook("Формы", "shapes");
    const QString said = "Не удалось прочитать справочник \"Цвета\" (таблица colors): в данных есть знак, которого "
                         "нет в кодовой странице 1251, и программа не может его показать.\nИсправьте эти данные в "
                         "программе, которой они были внесены.";
    // "nav9" is the navigator's refresh button.
    auto refresh = [this] {
        auto* button = main->DBNavigator1->Widget()->findChild<QToolButton*>("nav9");
        ASSERT_NE(button, nullptr);
        button->click();
    };
    auto open = [this] {
        // The list's current row is moved to the book first, since the cell click opens the
        // current row.
        ASSERT_TRUE(dm->Refs->Locate("ReferenceTable", "colors"));
        main->DBGrid3CellClick();
    };
    // The third road runs CreateRefList through RunGuarded, so its failure reaches a message box
    // as the other two roads' handler failures do.
    const struct {
        const char* road;
        std::function<void()> run;
    } roads[] = {
        {"refreshing the opened book", refresh},
        {"opening it from the list", open},
        {"reading the books again", [] { RunGuarded([] { CreateRefList(); }); }},
    };
    // Opened while its rows could still be read.
    open();
    // Opened before the bad row exists, so refreshing has an open book to fail on.
    ASSERT_EQ(main->DataSource1->DataSet(), dm->FindComponent("RefDScolors"));
    // "ā" has no code in the Cyrillic 1251 page, so the second row cannot be shown.
    db().exec("INSERT INTO colors VALUES (1, 'красный'), (2, 'Zāle')");
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        // Cleared each time so that every road is held to its own message.
        boxes->clear();
        r.run();
        ASSERT_FALSE(boxes->shown.isEmpty());
        EXPECT_EQ(boxes->shown.last().caption, "Ошибка");
        EXPECT_EQ(boxes->lastText(), said);
        // The server's own wording about the encoding must not reach the user.
        EXPECT_FALSE(boxes->lastText().contains("encoding"));
    }
    db().exec("UPDATE colors SET avalue = 'Зелёный' WHERE acode = 2");
    boxes->clear();
    // All three roads run again, now silently, and the opened book still shows both rows.
    for (const auto& r : roads) r.run();
    EXPECT_TRUE(boxes->shown.isEmpty()) << qPrintable(boxes->lastText());
    EXPECT_EQ(main->Label2->text(), "Открыт справочник   ЦВЕТА");
    EXPECT_EQ(PageGridRowCount(main->DBGrid2), 2);
}

// A refused name is said while the dialog is still open, so the user
// corrects it there; cancelled then, nothing is created.
TEST_F(Pages, RefusedBookNamesAreReportedBeforeTheDialogCloses) {
    // Covers an empty name and names with a space, a dot, a backquote or Cyrillic letters.
    struct Case { const char* typed; const char* message; };
    const Case cases[] = {
        {"", "Не указано имя таблицы"},
        {"a b", "Имя таблицы может содержать только буквы латинского алфавита"},
        {"a.b", "Имя таблицы может содержать только буквы латинского алфавита"},
        {"a`b", "Имя таблицы может содержать только буквы латинского алфавита"},
        {"цвет", "Имя таблицы может содержать только буквы латинского алфавита"},
    };
    for (const Case& c : cases) {
        // A fresh recorder per case keeps the count of exactly one box exact.
        ScopedMessageBoxes boxes;
        bool openAfterRefusal = false;
        QTimer::singleShot(0, [&] {
            RefProps->Edit1->setText("x");
            RefProps->Edit3->setText(c.typed);
            RefProps->BitBtn1->click();
            // Read right after OK: the dialog must still be up for the user to correct the name.
            // Cancel (BitBtn2) then closes it.
            openAfterRefusal = RefProps->isVisible();
            RefProps->BitBtn2->click();
        });
        main->AddRefButtonClick();
        EXPECT_TRUE(openAfterRefusal) << c.typed;
        ASSERT_EQ(boxes->shown.size(), 1) << c.typed;
        EXPECT_EQ(boxes->lastText(), c.message) << c.typed;
        EXPECT_EQ(boxes->shown.last().caption, "Внимание");
        // Checked after every cancel, so no refs row is ever written.
        EXPECT_EQ(db().scalar("SELECT count(*) FROM refs").toInt(), 0);
    }
    // The edit stops at nine characters.
    ScopedMessageBoxes boxes;
    addBook("Длинный", "abcdefghij");
    EXPECT_EQ(tables("abcdefghi"), 1);
}

TEST_F(Pages, RenameAndDeleteOfABook) {
    ScopedMessageBoxes boxes;
    addBook("Цвета", "colors");
    addBook("Цвета2", "colors2");
    // Conformity rows name a book as "table (name)". The rename rewrites that text and the delete
    // clears it, each only for the book concerned.
    db().exec("INSERT INTO conforms VALUES ('A`', 'F1', 'Поле', 'colors (Цвета)', NULL), "
              "('A`', 'F2', 'Поле2', 'colors2 (Цвета2)', NULL)");
    dm->Refs->Locate("ReferenceTable", "colors");
    QTimer::singleShot(0, [] {
        // The table name is read-only here, so a rename changes only the display name.
        EXPECT_TRUE(RefProps->Edit3->isReadOnly());
        EXPECT_EQ(RefProps->Edit3->text(), "colors");
        RefProps->Edit1->setText("Краски");
        RefProps->BitBtn1->click();
    });
    main->RenameRefButtonClick();
    EXPECT_EQ(db().column("SELECT trim(name) FROM refs ORDER BY referencetable"), (QStringList{"Краски", "Цвета2"}));
    EXPECT_EQ(db().column("SELECT trim(refname) FROM conforms ORDER BY fieldname"),
              (QStringList{"colors (Краски)", "colors2 (Цвета2)"}));

    dm->Refs->Locate("ReferenceTable", "colors");
    // The first delete is answered with Cancel; the second, with no answer queued, goes through.
    boxes->answers = {mrCancel};
    main->DelRefButtonClick();
    EXPECT_EQ(boxes->lastText(), "Удалить справочник colors ?");
    EXPECT_EQ(tables("colors"), 1);
    main->DelRefButtonClick();
    EXPECT_EQ(tables("colors"), 0);
    EXPECT_EQ(db().column("SELECT trim(referencetable) FROM refs"), QStringList{"colors2"});
    // The deleted book's conformity row becomes NULL, while the other book's row is kept.
    EXPECT_EQ(db().column("SELECT coalesce(trim(refname), 'NULL') FROM conforms ORDER BY fieldname"),
              (QStringList{"NULL", "colors2 (Цвета2)"}));
    // Afterwards no book is shown as open.
    EXPECT_TRUE(main->Label2->isHidden());
    EXPECT_EQ(main->DataSource1->DataSet(), nullptr);
}

TEST_F(Pages, PasswordChangeStoresTheDigestOfTheCp1251Bytes) {
    ScopedMessageBoxes boxes;
    // Selects Петров, whose name the dialog must show.
    dm->UsersTable->Locate("UID", 2);
    QTimer::singleShot(0, [] {
        EXPECT_EQ(PasswordDlg->lbUserName->text(), "Петров");
        PasswordDlg->Password->setText("пароль");
        // Differs only in the case of the first letter, which must still count as a mismatch.
        PasswordDlg->pwConfirm->setText("Пароль");
        // Queued before the first OK, this runs in the next event loop, which is the dialog's
        // second showing after the mismatch message.
        QTimer::singleShot(0, [] {
            // Shown again with what was typed.
            EXPECT_EQ(PasswordDlg->Password->text(), "пароль");
            PasswordDlg->pwConfirm->setText("пароль");
            PasswordDlg->OKBtn->click();
        });
        PasswordDlg->OKBtn->click();
    });
    main->SpeedButton17Click();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Введённые пароли не сходятся");
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    // The stored value is the SHA-1 of the password's cp1251 bytes, as upper-case hex text.
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(cp1251::fromUnicode(QStringLiteral("пароль")), QCryptographicHash::Sha1).toHex().toUpper());
    EXPECT_EQ(db().scalar("SELECT pwdhash FROM persons WHERE uid = 2"), expected);
    // The other user's hash stays NULL, so only the chosen row is written.
    EXPECT_EQ(db().scalar("SELECT coalesce(pwdhash, 'NULL') FROM persons WHERE uid = 1"), "NULL");

    // Cancel changes nothing; an empty password is the digest of nothing.
    QTimer::singleShot(0, [] { PasswordDlg->CancelBtn->click(); });
    main->SpeedButton17Click();
    EXPECT_EQ(db().scalar("SELECT pwdhash FROM persons WHERE uid = 2"), expected);
    QTimer::singleShot(0, [] { PasswordDlg->OKBtn->click(); });
    main->SpeedButton17Click();
    EXPECT_EQ(db().scalar("SELECT pwdhash FROM persons WHERE uid = 2"), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
}

TEST_F(Pages, CommandsOnAnEmptyUsersTableSayAUserMustBeChosenAndCreateNoRow) {
    ScopedMessageBoxes boxes;
    db().exec("DELETE FROM persons");
    // Refreshed so the dataset sees the emptied table.
    dm->UsersTable->Refresh();
    int shownFor = -1;
    // The key generator is replaced by a recorder; shownFor stays -1 unless it is called.
    main->ShowKeyGenerator = [&](int uid) { shownFor = uid; };
    for (QToolButton* command : {main->SpeedButton17, main->SpeedButton18}) {
        boxes->clear();
        // Clicked as widgets, so the buttons' connections run and not just the handlers.
        command->click();
        ASSERT_EQ(boxes->shown.size(), 1) << command->text().toStdString();
        EXPECT_EQ(boxes->shown[0].text, "Выберите пользователя");
        EXPECT_EQ(boxes->shown[0].caption, "Внимание");
        EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Warning);
    }
    EXPECT_EQ(shownFor, -1);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM persons").toInt(), 0);
    db().exec("INSERT INTO persons (uid, gid, fio) VALUES (5, 0, 'Сидоров')");
    dm->UsersTable->Refresh();
    // With a user present, the command passes that user's uid (5) to the hook.
    main->SpeedButton18Click();
    EXPECT_EQ(shownFor, 5);
}

// "Выход" takes the close button's road: a close that is refused (as a
// window that asks first may refuse it) leaves the window open.
TEST_F(Pages, ExitClosesTheWindowFromTheMenuAndByAltF4) {
    // Counts close events. With refuse set, it ignores the event and swallows it, as a window
    // asking for confirmation might.
    struct CloseWatch : QObject {
        int seen = 0;
        bool refuse = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::Close) return false;
            ++seen;
            if (refuse) e->ignore();
            return refuse;
        }
    } watch;
    main->installEventFilter(&watch);
    const std::function<void()> roads[] = {
        [&] { main->N3->trigger(); },
        [&] { QTest::keyClick(main.get(), Qt::Key_F4, Qt::AltModifier); },
    };
    for (const auto& exit : roads) {
        // Shown and activated each pass, since the previous pass closed it and Alt+F4 reaches a
        // window shortcut only while the window is active.
        main->show();
        activate(main.get());
        ASSERT_TRUE(main->isActiveWindow());
        watch.seen = 0;
        watch.refuse = true;
        // A refused close leaves the window visible; the same road then closes it.
        exit();
        settle();
        EXPECT_EQ(watch.seen, 1);
        EXPECT_TRUE(main->isVisible());
        watch.refuse = false;
        exit();
        settle();
        EXPECT_EQ(watch.seen, 2);
        EXPECT_FALSE(main->isVisible());
    }
    EXPECT_EQ(main->N3->text(), "Выход");
    EXPECT_EQ(main->N3->shortcut(), QKeySequence("Alt+F4"));
}

TEST_F(Pages, AboutShowsTheProgramsNameAndVersion) {
    ScopedMessageBoxes boxes;
    const QString version = QCoreApplication::applicationVersion();
    // Restored right after the trigger, before any assertion can stop the test, so later tests see
    // the real version.
    QCoreApplication::setApplicationVersion("4.2");
    main->N7->trigger();
    QCoreApplication::setApplicationVersion(version);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "О программе");
    // The name and version are separated by CR LF.
    EXPECT_EQ(boxes->shown[0].text, "Настройка оперативных журналов\r\nВерсия 4.2");
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(boxes->shown[0].buttons, MsgButtons::Ok);
}

TEST_F(Pages, SqlPageOpensOnlyTextsWithLowerCaseSelect) {
    // Every style of the editor in the 13-pixel font, sized in points as the
    // editor needs (a size in pixels shows its smallest font).
    for (int style : {QsciLexerSQL::Default, QsciLexerSQL::Keyword, QsciLexerSQL::Comment}) {
        const QFont font = main->MemoSQL->lexer()->font(style);
        // A positive point size means the font was sized in points; QFont reports -1 here for a
        // size set in pixels.
        EXPECT_GT(font.pointSizeF(), 0) << style;
        // One pixel of slack allows for rounding from points at the screen's DPI.
        EXPECT_NEAR(QFontInfo(font).pixelSize(), 13, 1) << style;
    }
    // Ctrl+L is the window's connection command, not the editor's line cut.
    main->MemoSQL->setPlainText("select 1");
    QTest::keyClick(main->MemoSQL, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(main->MemoSQL->toPlainText(), "select 1");
    main->MemoSQL->setPlainText("select uid, fio from persons order by uid");
    // Text with a lower-case "select" opens the query, so the result grid shows its rows.
    main->btnExecClick();
    ASSERT_TRUE(dm->Query1->Active());
    EXPECT_EQ(PageGridRowCount(main->dxDBGrid1), 2);
    EXPECT_EQ(PageGridColumnCount(main->dxDBGrid1), 2);
    // Row 1, column 1 is the second person's name, with rows ordered by uid.
    EXPECT_EQ(PageGridCellText(main->dxDBGrid1, 1, 1), "Петров");
    // Until a book is opened the books' grid shows the same result.
    EXPECT_EQ(main->DataSource1->DataSet(), dm->Query1);
    EXPECT_EQ(PageGridRowCount(main->DBGrid2), 2);

    main->MemoSQL->setPlainText("SELECT 1");
    main->btnExecClick();
    // An upper-case SELECT is only executed, so the query is left closed.
    EXPECT_FALSE(dm->Query1->Active());

    // "select" inside a literal opens: an UPDATE with RETURNING shows its rows.
    main->MemoSQL->setPlainText("UPDATE persons SET fio = 'selected' WHERE uid = 1 RETURNING uid");
    main->btnExecClick();
    EXPECT_TRUE(dm->Query1->Active());
    EXPECT_EQ(db().scalar("SELECT trim(fio) FROM persons WHERE uid = 1"), "selected");

    // With no "select" at all, the statement is executed and changes every row.
    main->MemoSQL->setPlainText("UPDATE persons SET gid = 9");
    main->btnExecClick();
    EXPECT_EQ(db().scalar("SELECT min(gid) FROM persons").toInt(), 9);

    main->MemoSQL->setPlainText("select * from no_such_table");
    // A failing statement leaves the handler as an exception.
    EXPECT_ANY_THROW(main->btnExecClick());
}

TEST_F(Pages, EquipmentRowsFileListsEveryNodeInCp1251) {
    main->EquipTree->FullCollapse();  // sorted as code page 1251 bytes: Шкаф before Щит
    const QString base = dir.filePath("rows");
    // The save dialog is replaced by a hook returning a path without an extension; ".txt" is
    // appended to it.
    main->SaveDialog1Execute = [&] { return base; };
    main->btnPrintEqListClick();
    QFile f(base + ".txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds a header line and an empty line, then one CR LF line per node in tree order.
    // Each line has the name, the last path segment without its backquote, and the extra
    // information (C`'s single space is written as nothing), all in cp1251.
    EXPECT_EQ(f.readAll(), cp1251::fromUnicode(QString("Наименование\tИдентификатор\tДоп.инфо\r\n\r\n"
                                               "Шкаф\tC\t\r\nЩит\tA\tk1\r\nЯчейка\tB\tk2\r\n")));
    main->SaveDialog1Execute = [] { return QString(); };
    main->btnPrintEqListClick();  // cancelled: nothing happens
}

TEST_F(Pages, EquipmentButtonsAddCopyAndPaste) {
    ScopedMessageBoxes boxes;
    // With nothing selected, the new node is placed at the root, so its path has a single segment.
    main->EquipTree->ClearSelection();
    QTimer::singleShot(0, [] {
        EXPECT_EQ(EQNodeForm->windowTitle(), "Добавить");
        EXPECT_EQ(EQNodeForm->Mode(), TNodeEditMode::Append);
        EQNodeForm->Edit1->setText("Panel");
        EQNodeForm->Edit2->setText("x");
        EQNodeForm->BitBtn1->click();
    });
    main->SpeedButton4Click();
    // The dialog resets the shared edit mode when it closes.
    EXPECT_EQ(NodeEditMode, TNodeEditMode::None);
    EXPECT_EQ(db().scalar("SELECT trim(fullpath) FROM equipment WHERE trim(description) = 'Panel'"), "Panel`");

    // Paste stays disabled until something is copied.
    EXPECT_FALSE(main->SpeedButton15->isEnabled());
    FindNodeByPath(main->EquipTree->FirstNode(), "A`")->SetSelected(true);
    main->SpeedButton8Click();
    EXPECT_TRUE(main->SpeedButton15->isEnabled());
    EXPECT_TRUE(main->EqPasteItem->isEnabled());
    SelectOnly(FindNodeByPath(main->EquipTree->FirstNode(), "C`"));
    // Pasting A` under C` copies the whole subtree, A`B` included, with paths under C`.
    main->SpeedButton15Click();
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM equipment WHERE left(fullpath, 2) = 'C`' ORDER BY fullpath"),
              (QStringList{"C`", "C`A`", "C`A`B`"}));
    // The reference form's tree also shows the pasted nodes.
    ASSERT_TRUE(FindNodeByPath(EQRefForm->TreeView1->FirstNode(), "C`A`B`"));

    // A drag from another control is refused.
    bool accept = true;
    QObject other;
    // accept is read and written: a source other than the tree itself sets it false, and the tree
    // sets it back to true.
    main->EquipTreeDragOver(&other, accept);
    EXPECT_FALSE(accept);
    main->EquipTreeDragOver(main->EquipTree, accept);
    EXPECT_TRUE(accept);
}

TEST_F(Pages, InPlaceEditIsAppliedWhenTheFocusMoves) {
    ScopedMessageBoxes boxes;
    TdxTreeListNode* b = FindNodeByPath(main->EquipTree->FirstNode(), "A`B`");
    // Starting an edit keeps the node's last ident and name segments for the rename.
    main->EquipTreeEditing(b);
    EXPECT_EQ(EquipOldIdentSeg, "B`");
    EXPECT_EQ(EquipOldNameSeg, "Ячейка`");
    b->SetValues(0, "Ячейка 2");
    // A changed value puts the tree into rename mode.
    main->EquipTreeEditChange();
    EXPECT_EQ(NodeEditMode, TNodeEditMode::Rename);
    // Moving to C` applies the pending rename and ends the mode; the old ident then holds C's
    // segment.
    main->EquipTreeChangeNode(b, FindNodeByPath(main->EquipTree->FirstNode(), "C`"));
    EXPECT_EQ(NodeEditMode, TNodeEditMode::None);
    EXPECT_EQ(EquipOldIdent, "C");
    // Only the last segment of the full description changes.
    EXPECT_EQ(db().scalar("SELECT trim(fulldescription) FROM equipment WHERE fullpath = 'A`B`'"), "Щит`Ячейка 2`");
}

TEST_F(Pages, UpdateNamesRewritesDescriptionsFromTheTree) {
    db().exec("UPDATE equipment SET fulldescription = 'wrong' WHERE fullpath = 'A`B`'");
    // Descriptions are rebuilt from the names shown in the tree, so the damaged row gets its path
    // of names back, ordered by fullpath as A`, A`B`, C`.
    main->SpeedButton13Click();
    EXPECT_EQ(db().column("SELECT trim(fulldescription) FROM equipment ORDER BY fullpath"),
              (QStringList{"Щит`", "Щит`Ячейка`", "Шкаф`"}));
}

TEST_F(Pages, UsersAndReferenceValuesAreTypedIntoTheirGrids) {
    ScopedMessageBoxes boxes;
    QAbstractItemView* users = rowsOf(main->dxDBGrid2);
    ASSERT_TRUE(users);
    users->setFocus();
    // Insert starts a new row below the existing two.
    QTest::keyClick(users, Qt::Key_Insert);
    ASSERT_EQ(dm->UsersTable->State(), dsInsert);
    const int last = users->model()->rowCount() - 1;
    EXPECT_EQ(last, 2) << "the new user has a row under the others";
    // The columns are uid, group and name. Tab moves to the next cell, and Return posts the row.
    typeCell(users, last, 0, "3", Qt::Key_Tab);
    typeCell(users, last, 1, "4", Qt::Key_Tab);
    typeCell(users, last, 2, "Сидоров", Qt::Key_Return);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(dm->UsersTable->State(), dsBrowse);
    EXPECT_EQ(db().scalar("SELECT trim(fio) || '/' || gid FROM persons WHERE uid = 3"), "Сидоров/4");

    addBook("Цвета", "colors");
    QAbstractItemView* book = rowsOf(main->DBGrid2);
    book->setFocus();
    QTest::keyClick(book, Qt::Key_Insert);
    TDataSet* colors = main->DataSource1->DataSet();
    ASSERT_EQ(colors->State(), dsInsert);
    // A code that is no number is refused: the cell stays in edit with it.
    typeCell(book, 0, 0, "abc", Qt::Key_Tab);
    // The code column is numeric, so "abc" brings exactly one error box.
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    auto* editor = qobject_cast<QLineEdit*>(book->indexWidget(book->model()->index(0, 0)));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), "abc");
    EXPECT_EQ(colors->State(), dsInsert);
    typeCell(book, 0, 0, "1", Qt::Key_Tab);
    typeCell(book, 0, 1, "Красный", Qt::Key_Return);
    // Still one box, because the corrected code brings no new message.
    EXPECT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(db().scalar("SELECT trim(avalue) FROM colors WHERE acode = 1"), "Красный");
}

// Text typed into the numeric "Группа" of a new user and of a listed one is
// refused in Russian naming the column; nothing reaches the database.
TEST_F(Pages, ANonNumberTypedIntoTheUsersGroupIsRefusedNamingIt) {
    ScopedMessageBoxes boxes;
    QAbstractItemView* users = rowsOf(main->dxDBGrid2);
    ASSERT_TRUE(users);
    const struct {
        const char* who;
        bool insert;
        int row;
        const char* typed;
    } cases[] = {{"a new user", true, 2, "Диспетчеры"}, {"Петров", false, 1, "+"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        boxes->clear();
        users->setFocus();
        if (c.insert) {
            QTest::keyClick(users, Qt::Key_Insert);
            typeCell(users, c.row, 0, "3", Qt::Key_Tab);
        }
        typeCell(users, c.row, 1, QString::fromUtf8(c.typed), Qt::Key_Tab);
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
        EXPECT_EQ(boxes->shown[0].text,
                  QString("В поле \"Группа\" нужно ввести целое число, а не \"%1\"").arg(QString::fromUtf8(c.typed)));
        // Cancel drops the insert or edit, so the next case starts from browse, and the table
        // keeps its two rows unchanged.
        dm->UsersTable->Cancel();
        settle();
        EXPECT_EQ(db().column("SELECT uid || '/' || gid FROM persons ORDER BY uid"), (QStringList{"1/0", "2/3"}));
    }
}

// "abc" typed into the numeric "Группа" of a new user holds the row: the
// navigator's save and a click on another user say so once and store
// nothing, and the cell keeps the text and the focus; corrected, the save
// stores the user.
TEST_F(Pages, ARefusedCellTextHoldsTheNewUserUntilCorrected) {
    ScopedMessageBoxes boxes;
    QAbstractItemView* users = rowsOf(main->dxDBGrid2);
    ASSERT_TRUE(users);
    // "nav7" is the navigator's save button.
    auto* save = main->DBNavigator3->Widget()->findChild<QToolButton*>("nav7");
    ASSERT_TRUE(save);
    // Each way stores a user, so the second way needs a uid of its own.
    const struct {
        const char* how;
        const char* uid;
        bool clickOtherUser;
    } ways[] = {{"the navigator's save", "3", false}, {"a click on another user", "5", true}};
    // Rows expected in persons: two at the start and one more after each way.
    int stored = 2;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        boxes->clear();
        users->setFocus();
        QTest::keyClick(users, Qt::Key_Insert);
        ASSERT_EQ(dm->UsersTable->State(), dsInsert);
        const int row = users->model()->rowCount() - 1;
        typeCell(users, row, 0, way.uid, Qt::Key_Tab);
        const QModelIndex group = users->model()->index(row, 1);
        users->setCurrentIndex(group);
        users->edit(group);
        auto* editor = qobject_cast<QLineEdit*>(users->indexWidget(group));
        ASSERT_TRUE(editor);
        // Typed key by key and left in edit, unlike typeCell, which leaves the cell with a key.
        QTest::keyClicks(editor, "abc");
        // Making another user's row current acts as the click on it.
        if (way.clickOtherUser) users->setCurrentIndex(users->model()->index(0, 2));
        else save->click();  // the navigator's buttons take no focus
        settle();
        ASSERT_EQ(boxes->shown.size(), 1) << boxes->lastText().toStdString();
        EXPECT_EQ(boxes->shown[0].text, "В поле \"Группа\" нужно ввести целое число, а не \"abc\"");
        EXPECT_EQ(dm->UsersTable->State(), dsInsert);
        EXPECT_EQ(db().scalar("SELECT count(*) FROM persons").toInt(), stored);
        // Looked up again to prove the same cell is still being edited.
        editor = qobject_cast<QLineEdit*>(users->indexWidget(group));
        ASSERT_TRUE(editor) << "the cell is no longer in edit";
        EXPECT_EQ(editor->text(), "abc");
        // The whole text is selected so that "4" replaces it.
        editor->selectAll();
        QTest::keyClicks(editor, "4");
        save->click();
        settle();
        EXPECT_EQ(boxes->shown.size(), 1) << boxes->lastText().toStdString();
        EXPECT_EQ(dm->UsersTable->State(), dsBrowse);
        EXPECT_EQ(db().scalar(QString("SELECT gid FROM persons WHERE uid = %1").arg(way.uid)), "4");
        ++stored;
    }
}

TEST_F(Pages, UsersGridAndEquipmentTreeLayoutsSurviveARestart) {
    main->show();
    settle();
    auto* users = qobject_cast<QTreeView*>(rowsOf(main->dxDBGrid2));
    ASSERT_TRUE(users);
    QHeaderView* h = users->header();
    // Header clicks (the users panel is not in front here, so signalled).
    emit h->sectionClicked(2);
    emit h->sectionClicked(2);  // the second click turns the order round
    EXPECT_EQ(users->model()->index(0, 2).data().toString(), "Петров");
    // Width, position, column order and sort of both views are changed here, then checked after a
    // new window reads them back.
    h->resizeSection(2, 240);
    h->moveSection(h->visualIndex(2), 0);
    main->EquipTreeColumn2->SetWidth(150);
    main->EquipTreeColumn3->SetColIndex(0);
    main->EquipTree->header()->setSortIndicator(1, Qt::DescendingOrder);  // as a header click does
    restartMain();
    users = qobject_cast<QTreeView*>(rowsOf(main->dxDBGrid2));
    h = users->header();
    EXPECT_EQ(h->sectionSize(2), 240);
    EXPECT_EQ(h->visualIndex(2), 0);
    EXPECT_EQ(users->model()->index(0, 2).data().toString(), "Петров");
    // The second header click left the names descending.
    EXPECT_EQ(users->model()->index(1, 2).data().toString(), "Иванов");
    EXPECT_EQ(main->EquipTreeColumn2->Width(), 150);
    EXPECT_EQ(main->EquipTreeColumn3->ColIndex(), 0);
    EXPECT_EQ(main->EquipTreeColumn2->Sorted(), csDown);
    // The layouts are written under these exact keys, the second one with a leading backslash.
    EXPECT_TRUE(SettingsStore::Read("Software\\Tavrune\\Pelvastor\\UsersList", "Layout").isValid());
    EXPECT_TRUE(SettingsStore::Read("\\Software\\Tavrune\\Kelmiro\\CurrentVersion\\Fenwarde\\EqTreeEdit", "Layout").isValid());
    main->hide();
}

TEST_F(Pages, WindowAndPagesAreLaidOutAsDesigned) {
    // Centred on the screen at its design size.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window must lie within two pixels of the screen centre, which allows for rounding.
    EXPECT_EQ(main->size(), QSize(804, 593));
    EXPECT_LE((main->geometry().center() - screen.center()).manhattanLength(), 2);

    // The books above the opened book, a splitter between them.
    auto* books = qobject_cast<QSplitter*>(PageGridWidget(main->DBGrid3)->parentWidget()->parentWidget());
    // The list grid's page sits two levels below this splitter.
    ASSERT_TRUE(books);
    EXPECT_EQ(books->orientation(), Qt::Vertical);
    EXPECT_TRUE(books->isAncestorOf(main->AddRefButton));
    EXPECT_TRUE(books->widget(1)->isAncestorOf(PageGridWidget(main->DBGrid2)));
    EXPECT_TRUE(books->widget(1)->isAncestorOf(main->Label2));

    // SQL: the run button and the navigator in one strip, the text above the
    // result with a splitter between them.
    QHBoxLayout* strip = nullptr;
    // Looks for the horizontal layout that holds the run button.
    for (auto* row : main->pnlSQLEditor->findChildren<QHBoxLayout*>())
        if (row->indexOf(main->SpeedButton3) >= 0) strip = row;
    ASSERT_TRUE(strip);
    EXPECT_GE(strip->indexOf(main->DBNavigator2->Widget()), 0);
    auto* sql = qobject_cast<QSplitter*>(main->MemoSQL->parentWidget());
    ASSERT_TRUE(sql);
    EXPECT_EQ(sql->orientation(), Qt::Vertical);
    EXPECT_EQ(sql->indexOf(PageGridWidget(main->dxDBGrid1)), 1);

    // Buttons named by their captions show them.
    for (QToolButton* b : {main->SpeedButton17, main->SpeedButton18, main->SpeedButton13, main->btnPrintEqList}) {
        // Each of these buttons shows its caption next to its icon and repeats it as the tooltip.
        EXPECT_EQ(b->text(), b->toolTip());
        EXPECT_EQ(b->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << b->text().toStdString();
    }
}

// Coming back to the window (a dialog closed) shows the structure panel;
// where the activation comes only after the click that caused it (no window
// manager), the panel the click chose stays.
TEST_F(Pages, ActivationBringsTheStructurePanelButNeverUndoesTheClickThatCausedIt) {
    QWidget other;
    other.show();
    main->show();
    activate(main.get());
    // Shows the references panel, which the activation below then replaces.
    main->SpeedButton6Click();
    activate(&other);
    ASSERT_FALSE(main->isActiveWindow());
    activate(main.get());
    EXPECT_EQ(main->panels->currentWidget(), main->pnlStructure);

    activate(&other);
    // Through the window, as the window system hands a click in.
    const QPoint bar = main->SpeedButton6->mapTo(main.get(), main->SpeedButton6->rect().center());
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, Qt::NoModifier, bar);
    // The click picks the references panel while the window is still inactive.
    EXPECT_EQ(main->panels->currentWidget(), main->pnlReferences);
    activate(main.get());
    EXPECT_TRUE(main->isActiveWindow());
    // The activation that follows the click keeps that panel.
    EXPECT_EQ(main->panels->currentWidget(), main->pnlReferences);

    // The press counts for that one activation only.
    activate(&other);
    activate(main.get());
    EXPECT_EQ(main->panels->currentWidget(), main->pnlStructure);
    main->hide();
}

// Adding a book shows it: the input that comes back to the window from the
// closed dialog leaves the references panel in front, whenever the window
// system hands it back. The next return to the window shows the structure
// panel again.
TEST_F(Pages, AddedBookStaysInFrontWhenTheInputComesBackFromTheDialog) {
    ScopedMessageBoxes boxes;
    QWidget other;
    other.show();
    main->show();
    // Runs both orders: the main window active again inside the command, or only after it ends.
    for (bool handedBackAtOnce : {false, true}) {
        SCOPED_TRACE(handedBackAtOnce ? "input back before the command ends" : "input back after the command");
        activate(main.get());
        main->SpeedButton6Click();
        // A different table each pass, since the first pass's table remains.
        const QString table = handedBackAtOnce ? "sizes" : "colors";
        QTimer::singleShot(0, [&] {
            RefProps->Edit1->setText("Книга " + table);
            RefProps->Edit3->setText(table);
            // The dialog takes the activation, as a real window system would give it.
            RefProps->activateWindow();
            settle();
            ASSERT_FALSE(main->isActiveWindow());
            RefProps->BitBtn1->click();
            // A window system that gives the input back at once.
            if (handedBackAtOnce) activate(main.get());
        });
        main->AddRefButtonClick();
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        // Activated in both cases before the check.
        activate(main.get());
        ASSERT_TRUE(main->isActiveWindow());
        EXPECT_EQ(main->panels->currentWidget(), main->pnlReferences);
        EXPECT_EQ(main->DataSource1->DataSet(), dm->FindComponent("RefDS" + table));

        activate(&other);
        activate(main.get());
        EXPECT_EQ(main->panels->currentWidget(), main->pnlStructure);
    }
    main->hide();
}

TEST_F(Pages, FormsListKeepsTheHeightTheUserGaveIt) {
    main->show();
    settle();
    auto* split = qobject_cast<QSplitter*>(main->gbFormsList->parentWidget());
    ASSERT_TRUE(split);
    // Total of both panes, so the new sizes fill the splitter exactly.
    const int total = split->sizes().value(0) + split->sizes().value(1);
    // Checked first so that a default of 250 cannot make the test pass by itself.
    ASSERT_NE(main->gbFormsList->height(), 250);
    split->setSizes({250, total - 250});
    ASSERT_EQ(main->gbFormsList->height(), 250);
    restartMain();
    EXPECT_EQ(main->gbFormsList->height(), 250);
    // A taller window gives the room to the fields.
    main->resize(main->width(), main->height() + 100);
    settle();
    // The extra 100 pixels go to the other pane.
    EXPECT_EQ(main->gbFormsList->height(), 250);
    main->hide();
}
