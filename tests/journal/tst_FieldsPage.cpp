// The column table page of the main window and the field grids, against the
// server: type names and sizes, creating, binding and unbinding a column
// table, adding and dropping columns, the available-fields grid.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "journal/AddField.h"
#include "journal/JMainUnit.h"
#include "journal/NodeForm.h"
#include "platform/core/Settings.h"
#include "platform/db/DBTypes.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/StringGrid.h"
#include "tests/support/JournalFixture.h"

// Tests the main window's column table page against a live server: a test drives the page through
// its button handlers, answers modal dialogs from zero-delay timers, catches message boxes with
// ScopedMessageBoxes, and then checks both the widgets and the server catalog. The fixture
// rebuilds the schema and adds three journals, A` with the sub-journal A`S` and a second root B`,
// to both the mags table and the tree, so every test starts with no column table bound. The
// create() helper selects a journal, types a table name and presses the create button, which also
// binds a table that already exists. This first test checks FieldTypeName for codes 0 to 35 and
// expects the unknown name for ftTimeStamp, ftFMTBcd, 38 and -1.
TEST(FieldTypeNames, EveryCode) {
    const QStringList names = {
        "Неизвестный", "Строковый", "Короткий целый  (2байта)", "Целый  (4 байта)", "Целый  беззнаковый (2 байта)",
        "Логический", "Действительный ", "Денежный", "Двоично-кодированный десятичный (BCD)", "Дата", "Время",
        "Дата/Время", "Фиксированное число байт (Bytes)", "Любое число байт", "Автоинкремент (32-битный целый)",
        "Двоичный объект (BLOB)", "Текст (Memo)", "Графическое поле", "Форматированный текст (FmtMemo)",
        "Поле Paradox OLE", "Поле dBase OLE", "Двоичное поле", "Неподдерживаемый тип(Cursor)", "Символьный",
        "Длинный строковый", "Длинное целое", "Неподдерживаемый тип (ADT)", "Неподдерживаемый тип (Array)",
        "Неподдерживаемый тип (REF)", "Неподдерживаемый тип (DataSet)", "Неподдерживаемый тип (OraBLOB)",
        "Неподдерживаемый тип (OraCLOB)", "Неподдерживаемый тип (Variant)", "Неподдерживаемый тип (Interface)",
        "Неподдерживаемый тип (Dispatch)", "Неподдерживаемый тип (Guid)"};
    // The size check keeps names[code] inside the list for every code the loop visits.
    ASSERT_EQ(names.size(), 36);
    for (int code = 0; code < 36; ++code) EXPECT_EQ(FieldTypeName(code), names[code]) << code;
    // ftGuid being 35 ties the last listed name to the enum, so the loop covers every code up to
    // it.
    EXPECT_EQ(ftGuid, 35);
    for (int code : {int(ftTimeStamp), int(ftFMTBcd), 38, -1}) EXPECT_EQ(FieldTypeName(code), "Неизвестный") << code;
}

namespace {
// Shows the new-column dialog's answers once it is open; the dialog closes
// with Cancel when it refuses them.
void answerAddField(const QString& name, const QString& type, int size = 10) {
    // The zero-delay timer fires inside the dialog's own modal loop, so activeModalWidget is the
    // new-column dialog; run directly, this code would run before the dialog exists.
    QTimer::singleShot(0, [=] {
        auto* d = dynamic_cast<TAddField*>(QApplication::activeModalWidget());
        // A failed ASSERT here returns only from the lambda, not from the test.
        ASSERT_NE(d, nullptr);
        d->MaskEdit1->setText(name);
        d->ComboBox1->setCurrentText(type);
        d->SizeEdit1->setValue(size);
        // If the OK handler refuses the answers, the dialog stays visible and Cancel ends its
        // modal loop so that AddFldBtnClick returns.
        d->BitBtn1Click();
        if (d->isVisible()) d->BitBtn2Click();
    });
}

// Skips header row 0 and joins the first cols cells of each row with '|'; the grid's empty last
// row comes out as "||" when cols is 3, so a grid holding only column x reads {"x|Целый  (4
// байта)|4", "||"}.
QStringList gridRows(TStringGrid* g, int cols = 3) {
    QStringList rows;
    for (int r = 1; r < g->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c) cells << g->Cells(c, r);
        rows << cells.join(u'|');
    }
    return rows;
}
}  // namespace

class FieldsPage : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        // Settings go to an ini file in this test's own temporary directory.
        SettingsStore::SetFileName(settings.filePath("registry.ini"));
        // Dropping every table before building the schema means no column table from an earlier
        // test is left on the server.
        DropAllTables();
        CreateSchema();
        LoadSqlTokens();
        dm->ConformsTable->Open();
        dm->InsertMags("Первый", "A`", "Первый`", 0);
        dm->InsertMags("Под", "A`S`", "Первый`Под`", 1);
        dm->InsertMags("Второй", "B`", "Второй`", 0);
        w = std::make_unique<TfrmJournalMain>();
        // The tree nodes mirror the mags rows; s hangs under a, matching its path A`S`.
        a = AddJournalNode(*w->MagTree, nullptr, "A`", "", "Первый");
        s = AddJournalNode(*w->MagTree, a, "A`S`", "", "Под");
        b = AddJournalNode(*w->MagTree, nullptr, "B`", "", "Второй");
    }
    void TearDown() override {
        // The window goes first; the globals are then cleared because CurMagNode points into the
        // destroyed tree, and the selection globals would otherwise carry into the next test.
        w.reset();
        CurMagNode = nullptr;
        CurMagPath.clear();
        CurMagTable.clear();
        // An empty file name detaches the settings store before the temporary directory is
        // removed.
        SettingsStore::SetFileName({});
        JournalSuite::TearDown();
    }
    // The page is refreshed only through ShowNodeForms, so a selection change alone does not
    // update it here.
    void select(TdxTreeListNode* node) {
        SelectOnly(node);
        w->ShowNodeForms();
    }
    QString extTable(const char* path) {
        // coalesce turns a null binding into the text NULL, so an unbound journal can be told from
        // an empty name; trim drops the padding of the fixed-width column.
        return db().scalar(QString("SELECT coalesce(trim(exttable), 'NULL') FROM mags WHERE fullpath = '%1'").arg(path));
    }
    void create(TdxTreeListNode* node, const QString& name) {
        select(node);
        w->tblEdit->setText(name);
        w->BitBtn1Click();
    }

    QTemporaryDir settings;
    std::unique_ptr<TfrmJournalMain> w;
    TdxTreeListNode* a = nullptr;
    TdxTreeListNode* s = nullptr;
    TdxTreeListNode* b = nullptr;
};

TEST_F(FieldsPage, PageStateFollowsTheSelectedJournal) {
    select(a);
    EXPECT_TRUE(w->bitbtn1->isEnabled());
    EXPECT_FALSE(w->tblEdit->isReadOnly());
    // With no table bound, the column grid and the add button are off while the create button is
    // on.
    EXPECT_FALSE(w->StringGrid1->isEnabled());
    EXPECT_FALSE(w->AddFldBtn->isEnabled());
    select(s);
    // A sub-journal cannot create a table, and its name field is read-only.
    EXPECT_FALSE(w->bitbtn1->isEnabled());
    EXPECT_TRUE(w->tblEdit->isReadOnly());
    // A binding to a table that is gone: the page offers to create it again.
    db().exec("UPDATE mags SET exttable = 'GONE' WHERE fullpath = 'A`'");
    // The node's cached TInfo is changed along with the row, since the page shows what the node
    // holds.
    a->DataAs<TInfo>()->ExtTable = "GONE";
    select(a);
    EXPECT_TRUE(w->bitbtn1->isEnabled());
    EXPECT_FALSE(w->StringGrid1->isEnabled());
    // Two rows are the header and the one empty row.
    EXPECT_EQ(w->StringGrid1->RowCount(), 2);
    ScopedMessageBoxes boxes;
    w->tblEdit->setText("GONE");
    w->BitBtn1Click();
    EXPECT_TRUE(dm->TableExist("GONE"));
    EXPECT_TRUE(w->StringGrid1->isEnabled());
    EXPECT_TRUE(w->AddFldBtn->isEnabled());
    EXPECT_TRUE(w->bitbtn3->isEnabled());
    // The sub-journal shows the root's table and columns but can neither create nor unbind.
    select(s);
    EXPECT_EQ(w->tblEdit->text(), "GONE");
    EXPECT_TRUE(w->StringGrid1->isEnabled());
    EXPECT_FALSE(w->bitbtn3->isEnabled());
    EXPECT_FALSE(w->bitbtn1->isEnabled());
}

TEST_F(FieldsPage, RefusedTableNames) {
    {
        ScopedMessageBoxes boxes;
        // The inner scope keeps this reference's boxes out of the counts below; its name R1 is
        // later refused as the table name r1, so the comparison ignores case.
        dm->AddReference("R1", "Книга");
    }
    struct Case {
        QString name, message;
    };
    const QString latin = "Имя таблицы должно содержать только буквы латинского алфавита";
    const QString refused = "Недопустимое имя таблицы";
    // Spaces, including a leading or trailing one, Cyrillic, dot and hyphen get the Latin-letters
    // warning, so names are not trimmed; schema tables in any case and the reference name get the
    // refusal; nine letters exceed the limit of eight.
    const QList<Case> cases = {{"A B", latin},       {"Щит", latin},         {"T.X", latin},
                               {"T-1", latin},       {"coretable", refused}, {"Mags", refused},
                               {"HISTORY", refused}, {"refs", refused},      {"Persons", refused},
                               {"sqltokens", refused}, {"EQUIPMENT", refused}, {"conforms", refused},
                               {"NextNums", refused}, {"userforms", refused}, {"r1", refused},
                               {"ABCDEFGHI", "Имя таблицы не может быть длиннее 8 символов"},
                               {" lead", latin},     {"tail ", latin}};
    // Counting public tables before and after shows that no refused name left a table behind.
    const int tables = db().scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'").toInt();
    for (const Case& c : cases) {
        ScopedMessageBoxes boxes;
        create(a, c.name);
        ASSERT_EQ(boxes->shown.size(), 1) << qPrintable(c.name);
        EXPECT_EQ(boxes->shown[0].text, c.message) << qPrintable(c.name);
        EXPECT_EQ(boxes->shown[0].caption, "Внимание");
        EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Warning);
    }
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'").toInt(), tables);
    EXPECT_EQ(extTable("A`"), "NULL");
    EXPECT_TRUE(a->DataAs<TInfo>()->ExtTable.isEmpty());

    // The table is made only together with the binding.
    db().exec("ALTER TABLE mags ADD CONSTRAINT no_bad CHECK (exttable <> 'BAD')");
    ScopedMessageBoxes boxes;
    create(a, "BAD");
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Таблица с таким именем существует");
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_EQ(w->StatusBar1->text(), "Таблица не добавлена");
    EXPECT_FALSE(dm->TableExist("BAD"));
    // A sub-journal never gets a table of its own.
    s->DataAs<TInfo>()->ExtTable.clear();
    select(s);
    w->tblEdit->setText("SUBT");
    w->BitBtn1Click();
    EXPECT_FALSE(dm->TableExist("SUBT"));
}

TEST_F(FieldsPage, CreateBindAndUnbindASharedTable) {
    ScopedMessageBoxes boxes;
    create(a, "T1");
    EXPECT_TRUE(boxes->shown.isEmpty());
    // The status text with its two spaces is compared as shown.
    EXPECT_EQ(w->StatusBar1->text(), "Таблица  добавлена");
    EXPECT_EQ(extTable("A`"), "T1");
    EXPECT_EQ(db().scalar("SELECT trim(description) FROM mags WHERE fullpath = 'A`'"), "Первый");
    // Binding the root reaches the sub-journal's node and the CurMagTable global.
    EXPECT_EQ(s->DataAs<TInfo>()->ExtTable, "T1");
    EXPECT_EQ(CurMagTable, "T1");
    db().exec("ALTER TABLE t1 ADD x INTEGER");
    // A column and a row are added so the second binding can be seen to keep the table as it is.
    db().exec("INSERT INTO t1 VALUES (1, 5)");
    // The second journal binds the existing table as it is.
    create(b, "t1");
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(extTable("B`"), "t1");
    EXPECT_EQ(db().scalar("SELECT x FROM t1"), "5");
    // The grid shows x with its type name and size but not recid, the one column a new table gets.
    EXPECT_EQ(gridRows(w->StringGrid1), (QStringList{"x|Целый  (4 байта)|4", "||"}));
    // Settings rows for x under both journals let the later drop show which journal's settings are
    // removed.
    db().exec("INSERT INTO conforms VALUES ('A`', 'x', 'Икс', NULL, NULL), ('B`', 'x', 'Икс', NULL, NULL)");

    // Unbinding one of them asks only whether to unbind.
    select(a);
    // B` still holds t1, so only the unbind question comes.
    w->BitBtn3Click();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, " Удалить привязку таблицы к журналу?");
    EXPECT_EQ(boxes->shown[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(w->StatusBar1->text(), "Таблица  удалена");
    EXPECT_EQ(extTable("A`"), "NULL");
    EXPECT_TRUE(s->DataAs<TInfo>()->ExtTable.isEmpty());
    EXPECT_TRUE(dm->TableExist("t1"));
    EXPECT_FALSE(w->StringGrid1->isEnabled());
    EXPECT_EQ(w->StringGrid1->RowCount(), 2);

    // The last binding offers the drop; only that journal's settings go.
    boxes->clear();
    select(b);
    w->BitBtn3Click();
    // The last binding brings two questions, unbind and then drop, both answered OK by default.
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->shown[1].text, " Таблица t1 не привязана к другим журналам. Удалить?");
    EXPECT_FALSE(dm->TableExist("t1"));
    // Only B`'s settings for x go; A`'s row stays though A` was unbound earlier.
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM conforms WHERE fieldname = 'x'"), QStringList{"A`"});

    // Cancelling the question keeps the binding.
    create(a, "T2");
    boxes->clear();
    // The queued answer is returned to the first question shown, the unbind question.
    boxes->answers << mrCancel;
    select(a);
    w->BitBtn3Click();
    EXPECT_EQ(extTable("A`"), "T2");
}

TEST_F(FieldsPage, AFailedUnbindChangesNothing) {
    ScopedMessageBoxes boxes;
    create(a, "T1");
    // A settings row for recid that must still be there after each failed unbind.
    db().exec("INSERT INTO conforms VALUES ('A`', 'recid', 'Номер', NULL, NULL)");
    struct Case {
        const char* what;
        const char* breakIt;
        const char* repair;
    };
    const QList<Case> cases = {
        // The drop fails after the binding was removed in the same command.
        {"the drop fails", "CREATE VIEW v AS SELECT recid FROM t1", "DROP VIEW v"},
        {"the binding fails", "CREATE FUNCTION fail() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'no'; END $$ "
                              "LANGUAGE plpgsql; CREATE TRIGGER t BEFORE UPDATE ON mags FOR EACH ROW EXECUTE FUNCTION fail()",
         "DROP TRIGGER t ON mags; DROP FUNCTION fail()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(c.breakIt);
        boxes->clear();
        select(a);
        w->BitBtn3Click();
        ASSERT_FALSE(boxes->shown.isEmpty());
        // Both failures end in the same not-found text.
        EXPECT_EQ(boxes->shown.last().text, "Таблица  не найдена");
        EXPECT_EQ(extTable("A`"), "T1");
        EXPECT_EQ(a->DataAs<TInfo>()->ExtTable, "T1");
        EXPECT_TRUE(dm->TableExist("t1"));
        EXPECT_EQ(db().scalar("SELECT count(*) FROM conforms WHERE fieldname = 'recid'"), "1");
        // Undoing the breakage leaves t1 bound and droppable for the next case.
        db().exec(c.repair);
    }
}

TEST_F(FieldsPage, AddColumnsOfEveryTypeWithTheTypeMap) {
    ScopedMessageBoxes boxes;
    create(a, "T1");
    struct Case {
        QString name, type;
        int size;
        QString row, serverType;
    };
    // Only a string honours the size: 30 becomes character(30) and the grid shows 31; the other
    // types ignore the 10 and show their fixed sizes, 8, 4, 8, 2, and 0 for text and bytea.
    const QList<Case> cases = {
        {"c1", "Строковый", 30, "c1|Строковый|31", "character(30)"},
        {"c2", "Действительный", 10, "c2|Действительный |8", "double precision"},
        {"c3", "Целый", 10, "c3|Целый  (4 байта)|4", "integer"},
        {"c4", "Дата/Время", 10, "c4|Дата/Время|8", "timestamp without time zone"},
        {"c5", "Логический", 10, "c5|Логический|2", "bit(1)"},
        {"c6", "Текст", 10, "c6|Текст (Memo)|0", "text"},
        {"c7", "Графический", 10, "c7|Двоичный объект (BLOB)|0", "bytea"},
        // The map changes the type words only.
        {"BLOBDATA", "Графический", 10, "blobdata|Двоичный объект (BLOB)|0", "bytea"},
        {"DATETIMEX", "Дата/Время", 10, "datetimex|Дата/Время|8", "timestamp without time zone"},
    };
    QStringList expected;
    for (const Case& c : cases) {
        answerAddField(c.name, c.type, c.size);
        w->AddFldBtnClick();
        expected << c.row;
        // mid compares only the rows added so far, leaving out the empty last row, and shows that
        // the grid keeps columns in the order they were added.
        EXPECT_EQ(gridRows(w->StringGrid1).mid(0, expected.size()), expected) << qPrintable(c.name);
        // format_type gives the server's own spelling with its length; the name is lowered because
        // the server folds unquoted names.
        EXPECT_EQ(db().scalar(QString("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                      "WHERE attrelid = 't1'::regclass AND attname = '%1'")
                                  .arg(c.name.toLower())),
                  c.serverType);
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
    // After all additions the grid still ends with an empty row.
    EXPECT_EQ(w->StringGrid1->Cells(0, w->StringGrid1->RowCount() - 1), "");

    // A journal of the table shows the new columns and a column table whose
    // name holds a standard type name stays usable.
    create(b, "DATETIME");
    ASSERT_EQ(extTable("B`"), "DATETIME");
    answerAddField("d1", "Целый");
    w->AddFldBtnClick();
    // first() skips the trailing empty row.
    EXPECT_EQ(gridRows(w->StringGrid1).first(), "d1|Целый  (4 байта)|4");
}

TEST_F(FieldsPage, TheNewColumnDialogRefusesBadNames) {
    ScopedMessageBoxes boxes;
    create(a, "T1");
    db().exec("ALTER TABLE t1 ADD x INTEGER");
    struct Case {
        QString name, type, message;
    };
    // X clashes with x whatever its case, and Comment is refused though t1 has no such column, so
    // the uniqueness check covers more than t1's own columns.
    const QList<Case> cases = {
        {"", "Целый", "Не задано имя или тип поля"},
        {"y", "", "Не задано имя или тип поля"},
        {"A B", "Целый", "Имя поля не корректно"},
        {"Поле", "Целый", "Имя поля не корректно"},
        {"a-b", "Целый", "Имя поля не корректно"},
        {"X", "Целый", "Имя поля должно быть уникальным"},
        {"Comment", "Текст", "Имя поля должно быть уникальным"},
        {"recid", "Целый", "Имя поля должно быть уникальным"},
    };
    for (const Case& c : cases) {
        boxes->clear();
        answerAddField(c.name, c.type);
        w->AddFldBtnClick();
        ASSERT_EQ(boxes->shown.size(), 1) << qPrintable(c.name);
        EXPECT_EQ(boxes->shown[0].text, c.message) << qPrintable(c.name);
        EXPECT_EQ(boxes->shown[0].caption, "Внимание");
    }
    // Two columns, recid and x, show that no refused answer altered t1.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_attribute WHERE attrelid = 't1'::regclass AND attnum > 0 "
                          "AND NOT attisdropped"),
              "2");

    // A dialog built on its own: the size box is on for a string and off for an integer.
    TAddField d;
    d.ComboBox1->setCurrentText("Строковый");
    EXPECT_TRUE(d.SizeEdit1->isEnabled());
    d.ComboBox1->setCurrentText("Целый");
    EXPECT_FALSE(d.SizeEdit1->isEnabled());
}

// The type list takes typed text: a type that is none of the seven is
// refused in Russian, the dialog stays open with what was typed, and the
// table is not altered.
TEST_F(FieldsPage, AnUnknownTypedTypeIsRefusedAndTheDialogKeepsWhatWasTyped) {
    ScopedMessageBoxes boxes;
    create(a, "T1");
    bool stillOpen = false;
    QString name, type;
    // The locals are captured by reference; the lambda runs inside AddFldBtnClick's modal loop,
    // while they are still in scope.
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<TAddField*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->MaskEdit1->setText("z");
        d->ComboBox1->setCurrentText("cnt");
        // The buttons are clicked rather than their handlers called, so the path goes through the
        // button's signal.
        d->BitBtn1->click();
        // Read right after the refused OK, before Cancel closes the dialog.
        stillOpen = d->isVisible();
        name = d->MaskEdit1->text();
        type = d->ComboBox1->currentText();
        d->BitBtn2->click();
    });
    w->AddFldBtnClick();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Неизвестный тип поля \"cnt\". Выберите тип из списка: Строковый, Действительный, "
                                    "Целый, Дата/Время, Логический, Текст, Графический");
    EXPECT_EQ(boxes->shown[0].caption, "Внимание");
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(name, "z");
    EXPECT_EQ(type, "cnt");
    EXPECT_EQ(db().column("SELECT attname FROM pg_attribute WHERE attrelid = 't1'::regclass AND attnum > 0 "
                          "AND NOT attisdropped"),
              QStringList{"recid"});
    // Only the empty row: nothing was added.
    EXPECT_EQ(gridRows(w->StringGrid1), QStringList{"||"});
}

TEST_F(FieldsPage, DropAColumnWithItsSettings) {
    ScopedMessageBoxes boxes;
    create(a, "T1");
    db().exec("ALTER TABLE t1 ADD x INTEGER, ADD y TEXT");
    // Settings for x under A`, A`S` and B`, and a next-number row for A`.
    db().exec("INSERT INTO conforms VALUES ('A`', 'x', 'Икс', NULL, NULL), ('A`S`', 'x', NULL, NULL, 'r'), "
              "('B`', 'x', 'Другой', NULL, NULL)");
    db().exec("INSERT INTO nextnums VALUES ('A`', 'x', 3)");
    select(a);
    ASSERT_EQ(gridRows(w->StringGrid1), (QStringList{"x|Целый  (4 байта)|4", "y|Текст (Memo)|0", "||"}));
    // Row 1 is the first column row, x.
    w->StringGrid1->SetRow(1);
    boxes->clear();
    w->DelFldBtnClick();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Поле будет удалено");
    EXPECT_EQ(boxes->shown[0].caption, "Удаление");
    EXPECT_EQ(w->StatusBar1->text(), "Поле удалено ");
    EXPECT_EQ(gridRows(w->StringGrid1), (QStringList{"y|Текст (Memo)|0", "||"}));
    // Only the current journal's settings for x go; A`S` and B` keep theirs.
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM conforms WHERE fieldname = 'x' ORDER BY 1"),
              (QStringList{"A`S`", "B`"}));
    EXPECT_EQ(db().scalar("SELECT count(*) FROM nextnums"), "1");

    // The empty last row and a cancelled question do nothing.
    w->StringGrid1->SetRow(2);
    w->DelFldBtnClick();
    boxes->answers << mrCancel;
    w->StringGrid1->SetRow(1);
    w->DelFldBtnClick();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_attribute WHERE attrelid = 't1'::regclass AND attname = 'y'"),
              "1");

    // A failing drop is reported with the server's text and changes nothing.
    db().exec("CREATE VIEW v AS SELECT y FROM t1");
    boxes->clear();
    w->DelFldBtnClick();
    // The first box is the confirmation, the second the error, which carries the server's message
    // after a newline.
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_TRUE(boxes->shown[1].text.startsWith("Невозможно удалить поле y\n")) << qPrintable(boxes->shown[1].text);
    EXPECT_EQ(gridRows(w->StringGrid1), (QStringList{"y|Текст (Memo)|0", "||"}));
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM conforms WHERE fieldname = 'x' ORDER BY 1"),
              (QStringList{"A`S`", "B`"}));

    // The column and its settings go together: a refused settings delete
    // keeps the column.
    db().exec("DROP VIEW v");
    db().exec("INSERT INTO conforms VALUES ('A`', 'y', 'Игрек', NULL, NULL)");
    // A trigger refusing every delete from conforms makes removing y's settings fail, and the test
    // expects y to stay.
    db().exec("CREATE FUNCTION keep_conforms() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'locked'; END $$ "
              "LANGUAGE plpgsql; CREATE TRIGGER keep BEFORE DELETE ON conforms FOR EACH ROW "
              "EXECUTE FUNCTION keep_conforms()");
    boxes->clear();
    w->DelFldBtnClick();
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_TRUE(boxes->shown[1].text.contains("locked")) << qPrintable(boxes->shown[1].text);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_attribute WHERE attrelid = 't1'::regclass AND attname = 'y'"),
              "1");
    db().exec("DROP TRIGGER keep ON conforms");

    // The cell is renamed in the grid only, which is enough to reach the refusal for RecID.
    w->StringGrid1->SetCells(0, 1, "RecID");
    boxes->clear();
    w->DelFldBtnClick();
    ASSERT_EQ(boxes->shown.size(), 2);
    // The double space is part of the expected text.
    EXPECT_EQ(boxes->shown[1].text, "Поле RecID  удалять нельзя");
    EXPECT_EQ(boxes->shown[1].caption, "Ошибка");
}

TEST_F(FieldsPage, AvailableFieldsShowSettingsAndOwnRights) {
    ScopedMessageBoxes boxes;
    create(a, "T1");
    db().exec("ALTER TABLE t1 ADD x CHAR (12)");
    // x gets a caption and a reference, state a caption and a blank rights value under A`, and
    // A`S` gets rights for x.
    db().exec("INSERT INTO conforms VALUES ('A`', 'x', 'Икс', 'R1 (Книга)', NULL), ('A`', 'state', 'Сост', NULL, ' '), "
              "('A`S`', 'x', NULL, NULL, 'U1=r')");
    db().exec("INSERT INTO nextnums VALUES ('A`', 'x', 7)");
    select(a);
    // The grid lists the CoreTable fields first and then t1's columns; its seven columns are name,
    // type, size, caption, reference, the next number from nextnums and rights, so x reads caption
    // Икс, reference R1 (Книга) and 7, and CHAR(12) shows size 13.
    w->FillGrid(w->StringGrid3, "T1", "CoreTable");
    EXPECT_EQ(gridRows(w->StringGrid3, 7),
              (QStringList{"datecreate|Дата/Время|8||||", "date1|Дата/Время|8||||", "date2|Дата/Время|8||||",
                           "object|Строковый|51|Объект|Equipment (Оборудование)||",
                           "comment|Текст (Memo)|0||||", "num|Целый  (4 байта)|4||||",
                           "state|Целый  (4 байта)|4|Сост|||", "x|Строковый|13|Икс|R1 (Книга)|7|", "||||||"}));
    // The type names are shown whole.
    const QFontMetrics fm(w->StringGrid3->font());
    // Column 1 must be as wide as every type name measured in the grid's own font.
    for (int r = 1; r < w->StringGrid3->RowCount(); ++r)
        EXPECT_GE(w->StringGrid3->ColWidths(1), fm.horizontalAdvance(w->StringGrid3->Cells(1, r)))
            << w->StringGrid3->Cells(1, r).toStdString();
    // Rights count only under the journal's own path.
    select(s);
    w->FillGrid(w->StringGrid3, "T1", "CoreTable");
    // Row 8 is x: the rights marker comes from A`S`'s row, while its caption still comes from
    // A`'s, as A`S`'s caption is null.
    EXPECT_EQ(w->StringGrid3->Cells(6, 8), "(есть)");
    EXPECT_EQ(w->StringGrid3->Cells(3, 8), "Икс");
    // Row 7 is state, whose rights value is under A` only and is not shown here.
    EXPECT_EQ(w->StringGrid3->Cells(6, 7), "");
}

TEST_F(FieldsPage, DeletingAJournalTakesItsSubtreeAndOnlyARootDropsTheTable) {
    ScopedMessageBoxes boxes;
    create(a, "T1");
    boxes->clear();
    // A sub-journal goes alone; the root's table, shown on its page, stays.
    select(s);
    // ToolButton4Click deletes the selected journal after its question.
    w->ToolButton4Click();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Удалить журнал \"Под\" ?");
    EXPECT_EQ(boxes->shown[0].caption, "Удаление");
    EXPECT_EQ(boxes->shown[0].buttons, MsgButtons::OkCancel);
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM mags ORDER BY 1"), (QStringList{"A`", "B`"}));
    EXPECT_TRUE(dm->TableExist("T1"));
    // The sub-journal's node leaves the tree as well as its row.
    EXPECT_EQ(a->Count(), 0);
    EXPECT_TRUE(w->tblEdit->text().isEmpty());
    EXPECT_FALSE(w->StringGrid1->isEnabled());
    EXPECT_EQ(w->StringGrid1->RowCount(), 2);

    // Cancelled, nothing goes; confirmed, the root takes its table along.
    boxes->clear();
    // The queued Cancel answers the delete question, so A` and T1 must stay.
    boxes->answers << mrCancel;
    select(a);
    w->ToolButton4Click();
    EXPECT_EQ(db().scalar("SELECT count(*) FROM mags"), "2");
    select(a);
    w->ToolButton4Click();
    EXPECT_EQ(db().column("SELECT trim(fullpath) FROM mags"), QStringList{"B`"});
    EXPECT_FALSE(dm->TableExist("T1"));
    EXPECT_EQ(w->MagTree->Count(), 1);
    // With nothing selected the command does nothing.
    boxes->clear();
    // With no selection the command asks nothing and deletes nothing.
    w->MagTree->ClearSelection();
    w->ToolButton4Click();
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(FieldsPage, ColumnTablePageGroupsTheNameAndTheColumns) {
    auto* table = qobject_cast<QGroupBox*>(w->tblEdit->parentWidget());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->title(), "Таблица");
    EXPECT_EQ(w->bitbtn1->parentWidget(), table);
    EXPECT_EQ(w->bitbtn3->parentWidget(), table);
    QStringList labels;
    for (QLabel* l : table->findChildren<QLabel*>()) labels << l->text();
    // The table group holds exactly one label.
    EXPECT_EQ(labels, QStringList{"Имя  таблицы"});
    auto* columns = qobject_cast<QGroupBox*>(w->StringGrid1->parentWidget());
    ASSERT_TRUE(columns);
    EXPECT_EQ(columns->title(), "Поля");
    EXPECT_EQ(w->AddFldBtn->parentWidget(), columns);
    EXPECT_EQ(w->delFldBtn->parentWidget(), columns);
}

TEST_F(FieldsPage, PropertiesShowTheJournalsNamePathAndTable) {
    create(a, "T1");
    new TProps(w.get());
    select(s);
    QStringList shown;
    bool nameFits = false;
    QTimer::singleShot(0, [&] {
        shown = QStringList{Props->Edit1->text(), Props->Edit2->text(), Props->Edit3->text(), Props->Label3->text()};
        // The name field must be wider than twenty wide Cyrillic letters.
        nameFits = Props->Edit1->width() > Props->Edit1->fontMetrics().horizontalAdvance(QString(20, u'Ж'));
        Props->BitBtn1->click();
    });
    w->N26Click();
    // For the sub-journal the dialog shows its own name and path with the root's table.
    EXPECT_EQ(shown, (QStringList{"Под", "A`S`", "T1", "Таблица  \nрасширения"}));
    EXPECT_TRUE(nameFits);
}

TEST_F(FieldsPage, KeysAndClicksInTheTreeSelectAJournalAndAnEmptySelectionKeepsTheLast) {
    create(a, "T1");
    // The window is shown so the key and mouse events below reach the tree.
    w->show();
    a->Expand(false);
    a->SetFocused(true);
    w->MagTree->setFocus();
    // An arrow key moves to the sub-journal; releasing it shows that journal.
    QTest::keyClick(w->MagTree, Qt::Key_Down);
    ASSERT_EQ(w->SelectedMag(), s);
    EXPECT_EQ(CurMagPath, "A`S`");
    EXPECT_EQ(CurMagNode, s);
    EXPECT_EQ(w->tblEdit->text(), "T1");
    EXPECT_TRUE(w->StringGrid1->isEnabled());
    EXPECT_FALSE(w->bitbtn3->isEnabled());
    // Nothing selected: the page is disabled, the globals stay.
    w->MagTree->ClearSelection();
    // The click lands near the bottom of the viewport, below the three rows; the selection is
    // cleared again after it in case the click selected something.
    QTest::mouseClick(w->MagTree->viewport(), Qt::LeftButton, {}, QPoint(5, w->MagTree->viewport()->height() - 5));
    w->MagTree->ClearSelection();
    // A Shift key press and release run the key-release path with nothing selected.
    QTest::keyClick(w->MagTree, Qt::Key_Shift);
    EXPECT_FALSE(w->StringGrid1->isEnabled());
    EXPECT_FALSE(w->bitbtn1->isEnabled());
    EXPECT_FALSE(w->bitbtn3->isEnabled());
    // The globals still name the last journal that was shown.
    EXPECT_EQ(CurMagPath, "A`S`");
    EXPECT_EQ(CurMagTable, "T1");
}
