// Editing the equipment tree in place: identifier and name changes, moves,
// deletes, copy and paste; the rows, the node records and the picker's copy
// stay in step, and a failed command leaves the trees as the database holds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "journal/EQNodeForm.h"
#include "journal/RefCommon.h"
#include "platform/core/Settings.h"
#include "platform/grid/TreeList.h"
#include "tests/support/JournalFixture.h"

namespace {
// Five rows: a path of backtick-terminated identifier levels, the names joined level by level, the
// node's own name, and a value read back as code. C`B` reuses identifier B under another parent,
// so moving or pasting A`B` into C` has to pick a new identifier. C` and C`B` carry a blank code.
const char* kRows =
    "INSERT INTO equipment VALUES ('A`', 'Щит`', 'Щит', 'k1'), ('A`B`', 'Щит`Ячейка`', 'Ячейка', 'k2'), "
    "('A`B`D`', 'Щит`Ячейка`Реле`', 'Реле', 'k3'), ('C`', 'Шкаф`', 'Шкаф', ' '), "
    "('C`B`', 'Шкаф`Другая`', 'Другая', ' ')";
}

class EquipEdit : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        DropAllTables();
        CreateSchema();
        tree = std::make_unique<TdxTreeList>();
        for (int i = 0; i < 3; ++i) tree->CreateColumn();
        tree->SetMultiSelect(true);
        tree->resize(500, 400);
        EquipTreeCtl = tree.get();
        picker = std::make_unique<TEQRefForm>();
    }
    void TearDown() override {
        // Globals are cleared before the widgets they point into are destroyed. The edit mode and
        // the remembered identifier are also reset, so no test inherits them from the one before.
        EquipTreeCtl = nullptr;
        EquipCopiedNode = nullptr;
        EQRefForm = nullptr;
        picker.reset();
        tree.reset();
        NodeEditMode = TNodeEditMode::None;
        EquipOldIdent.clear();
        JournalSuite::TearDown();
    }
    // Rows are inserted, the reference list is loaded, the tree is filled, and only then is it
    // copied into the picker. That copy is the starting point expectPickerIsCopy compares against.
    void load(const char* sql = kRows) {
        db().exec(sql);
        LoadRefList();
        FillEquipTree(tree.get());
        CopyEquipTreeToPicker();
    }
    QStringList rows() {
        // Reads the table back in byte order (COLLATE "C"), trimmed, with NULL shown as empty.
        // Because '0' sorts before '`', C`B0` comes before C`B`.
        return db().column(
            "SELECT trim(fullpath) || '|' || coalesce(trim(fulldescription), '') || '|' || "
            "coalesce(trim(description), '') FROM equipment ORDER BY fullpath COLLATE \"C\"");
    }
    // Path, description and identifier of every node in tree order.
    static QStringList nodes(TdxTreeList* t) {
        // A node without a TEQInfo record shows "-" in place of path and description, so loose
        // nodes still take part in the comparison.
        QStringList out;
        for (TdxTreeListNode* n = t->FirstNode(); n; n = n->GetNext()) {
            auto* r = n->DataAs<TEQInfo>();
            out << (r ? r->FullPath + '|' + r->FullDescription : QString("-")) + '|' + n->Strings(1);
        }
        return out;
    }
    // Returns null when no node has the path; tests use this to check that a node is gone.
    TdxTreeListNode* node(const QString& path) { return FindNodeByPath(tree->FirstNode(), path); }
    void select(const QString& path) {
        SelectOnly(node(path));
    }
    // Whole lists are compared, order included, so a node that is missing, extra or misplaced in
    // the picker fails the check.
    void expectPickerIsCopy() { EXPECT_EQ(nodes(picker->TreeView1), nodes(tree.get())); }
    std::unique_ptr<TdxTreeList> tree;
    std::unique_ptr<TEQRefForm> picker;
};

TEST_F(EquipEdit, IdentifierAndNameChangeRewritesTheSubtree) {
    load();
    ScopedMessageBoxes boxes;
    TdxTreeListNode* b = node("A`B`");
    // EquipOldIdent is set the way an editor would leave it: to the identifier before the column
    // edit.
    EquipOldIdent = "B";
    b->SetValues(1, "E");
    b->SetValues(0, "Ячейка2");
    ChangeEquipIdent(b);
    // Only the identifier change asks for confirmation, and only once; the name change made in the
    // same call adds no box. Worked: A`B` becomes A`E`, its child A`B`D` follows as A`E`D`, and
    // C`B` keeps its B.
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "ВНИМАНИЕ!");
    EXPECT_EQ(rows(), (QStringList{"A`|Щит`|Щит", "A`E`|Щит`Ячейка2`|Ячейка2", "A`E`D`|Щит`Ячейка2`Реле`|Реле",
                                   "C`|Шкаф`|Шкаф", "C`B`|Шкаф`Другая`|Другая"}));
    EXPECT_EQ(node("A`E`D`")->DataAs<TEQInfo>()->FullDescription, "Щит`Ячейка2`Реле`");
    EXPECT_EQ(NodeEditMode, TNodeEditMode::None);
    expectPickerIsCopy();
}

TEST_F(EquipEdit, NameChangeAloneAsksNothingAndRewritesDescriptions) {
    load();
    ScopedMessageBoxes boxes;
    EquipOldIdent = "B";
    // The name and code are edited but the identifier is not, so nothing is asked. The new name
    // reaches the node's description and its child's full description, and column 2 is stored as
    // the code.
    node("A`B`")->SetValues(0, "Новая");
    node("A`B`")->SetValues(2, "extra");
    ChangeEquipIdent(node("A`B`"));
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(rows().mid(1, 2), (QStringList{"A`B`|Щит`Новая`|Новая", "A`B`D`|Щит`Новая`Реле`|Реле"}));
    EXPECT_EQ(db().scalar("SELECT trim(code) FROM equipment WHERE fullpath = 'A`B`'"), "extra");
}

TEST_F(EquipEdit, RefusedIdentifierChangesRestoreTheOldIdentifier) {
    load();
    const QStringList before = rows();
    struct Case { const char* path; const char* old; const char* ident; int answer; const char* message; };
    // The cases are a cancelled confirmation, a space, a non-Latin letter, an empty text, and the
    // identifier of the existing root A`. Each one must put the old identifier back in column 1
    // and leave the table unchanged.
    const Case cases[] = {
        {"A`B`", "B", "E", mrCancel, nullptr},
        {"A`B`", "B", "E F", mrOk, "Идентификатор может содержать только буквы латинского алфавита и цифры"},
        {"A`B`", "B", "Ж", mrOk, "Идентификатор может содержать только буквы латинского алфавита и цифры"},
        {"A`B`", "B", "", mrOk, "Не указан идентификатор объекта"},
        {"C`", "C", "A", mrOk, "Идентификатор не уникален"},
    };
    // All cases share one loaded tree and one snapshot, so a case that stored anything would also
    // fail every case after it.
    for (const Case& c : cases) {
        ScopedMessageBoxes boxes;
        boxes->answers = {c.answer};
        EquipOldIdent = c.old;
        node(c.path)->SetValues(1, c.ident);
        ChangeEquipIdent(node(c.path));
        EXPECT_EQ(node(c.path)->Strings(1), c.old) << c.ident;
        if (c.message) {
            EXPECT_EQ(boxes->lastText(), c.message) << c.ident;
        }
        EXPECT_EQ(rows(), before) << c.ident;
    }
}

TEST_F(EquipEdit, TheOldIdentifierIsTheOneStoredUnderTheNode) {
    load();
    const QStringList before = rows();
    {
        // Remembered again after a column change, the text is the edited
        // identifier itself: it is still checked before it is stored.
        ScopedMessageBoxes boxes;
        EquipOldIdent = "E F";
        node("A`B`")->SetValues(1, "E F");
        ChangeEquipIdent(node("A`B`"));
        EXPECT_EQ(boxes->lastText(), "Идентификатор может содержать только буквы латинского алфавита и цифры");
        EXPECT_EQ(rows(), before);
        ASSERT_TRUE(node("A`B`"));
        EXPECT_EQ(node("A`B`")->Strings(1), "B");
    }
    {
        // Texts remembered on another node neither ask nor change this one.
        ScopedMessageBoxes boxes;
        EquipOldIdent = "B";
        ChangeEquipIdent(node("C`"));
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_EQ(node("C`")->Strings(1), "C");
        EXPECT_EQ(rows(), before);
    }
    // Enter applies the edit to the node edited, not to the first selected.
    ScopedMessageBoxes boxes;
    // Focus is on A`B` while the first selection is C`, and A`B` is then added to the selection,
    // so the focused node and the first selected node differ.
    tree->SetFocusedNode(node("A`B`"));
    SelectOnly(node("C`"));
    node("A`B`")->SetSelected(true);
    ASSERT_EQ(tree->FocusedNode(), node("A`B`"));
    ASSERT_EQ(tree->Selections(0), node("C`"));
    EquipOldIdent = "B";
    node("A`B`")->SetValues(0, "Ячейка2");
    NodeEditMode = TNodeEditMode::Rename;
    int key = Qt::Key_Return;
    EquipTreeEnterKey(tree.get(), key, Qt::NoModifier);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(rows().mid(1, 2), (QStringList{"A`B`|Щит`Ячейка2`|Ячейка2", "A`B`D`|Щит`Ячейка2`Реле`|Реле"}));
    // C` keeps its identifier, so the selection played no part in the edit.
    EXPECT_EQ(node("C`")->Strings(1), "C");
    // A row below a missing level shows the levels joined as its identifier;
    // a name change there asks nothing either.
    db().exec("INSERT INTO equipment VALUES ('C`X`Y`', 'Шкаф`Сирота`', 'Сирота', ' ')");
    // The table is read again and the tree rebuilt so that the inserted row, whose C`X` level has
    // no row of its own, appears in the tree.
    CreateRefList();
    FillEquipTree(tree.get());
    ASSERT_EQ(node("C`X`Y`")->Strings(1), "XY");
    boxes->clear();
    EquipOldIdent = "XY";
    node("C`X`Y`")->SetValues(0, "Сирота2");
    ChangeEquipIdent(node("C`X`Y`"));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// The path limit is 100 characters. C` renamed to 100 characters gives a 101-character path. Under
// A`B` the longest path is the child's: 96 characters give 101 and are refused, while 95 give
// exactly 100 and are stored.
TEST_F(EquipEdit, IdentifiersWhosePathsWouldNotFitAreRefused) {
    load();
    const QStringList before = rows();
    const QString pathTooLong = "Значение не помещается в поле \"FULLPATH\": не более 100 символов";
    struct Case {
        const char* what;
        QString path, ident;
        const char* message;  // null: stored
    };
    // "A`B`D`" is the deepest row below "A`B`": renaming B to n characters
    // makes it 2 + n + 1 + 2 long.
    const QList<Case> cases = {
        {"the node's own path", "C`", QString(100, u'c'), "Значение не помещается в поле \"FULLPATH\": не более 100 символов"},
        {"a descendant's path", "A`B`", QString(96, u'b'), "Значение не помещается в поле \"FULLPATH\": не более 100 символов"},
        {"exactly fits", "A`B`", QString(95, u'b'), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedMessageBoxes boxes;
        TdxTreeListNode* n = node(c.path);
        // The old identifier is taken from the node itself, so a refused case can compare column 1
        // against it afterwards.
        EquipOldIdent = n->Strings(1);
        n->SetValues(1, c.ident);
        ChangeEquipIdent(n);
        if (c.message) {
            EXPECT_EQ(boxes->lastText(), c.message);
            EXPECT_EQ(rows(), before);
            EXPECT_EQ(n->Strings(1), EquipOldIdent);
        } else {
            // After the accepted case the longest path is exactly 100, and every path still ends
            // in a backtick, so nothing was cut to fit.
            EXPECT_EQ(db().scalar("SELECT max(length(trim(fullpath))) FROM equipment"), "100");
            EXPECT_EQ(db().scalar("SELECT count(*) FROM equipment WHERE right(trim(fullpath), 1) <> '`'"), "0");
        }
    }
    // A new node is refused the same way by the dialog.
    QTemporaryDir settings;
    // Settings go to a file in a temporary directory while the dialog exists; SetFileName({}) at
    // the end points the store back.
    SettingsStore::SetFileName(settings.filePath("registry.ini"));
    TEQNodeForm dialog;
    tree->ClearSelection();
    ScopedMessageBoxes boxes;
    // The timer fires only once ExecuteAppend is running its event loop. No node is selected, and
    // the 10000-character text makes the path far longer than 100. Reject then lets the modal call
    // return instead of waiting.
    QTimer::singleShot(0, [&] {
        dialog.CheckBox1->setChecked(false);
        dialog.Edit1->setText("Узел");
        dialog.Edit3->setText(QString(10000, u'x'));
        dialog.BitBtn1Click();
        dialog.reject();
    });
    dialog.ExecuteAppend();
    EXPECT_EQ(boxes->lastText(), pathTooLong);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM equipment WHERE trim(description) = 'Узел'"), "0");
    EQNodeForm = nullptr;
    SettingsStore::SetFileName({});
}

TEST_F(EquipEdit, RenamingChangesOnlyTheNodesOwnLevel) {
    // Identifier 1 also occurs inside the root's KRU1. The rename must give KRU1`2`, touching
    // neither the root's level nor its other characters.
    load("INSERT INTO equipment VALUES ('KRU1`', 'К`', 'К', ' '), ('KRU1`1`', 'К`Я`', 'Я', ' ')");
    ScopedMessageBoxes boxes;
    EquipOldIdent = "1";
    node("KRU1`1`")->SetValues(1, "2");
    ChangeEquipIdent(node("KRU1`1`"));
    EXPECT_EQ(rows(), (QStringList{"KRU1`|К`|К", "KRU1`2`|К`Я`|Я"}));
}

TEST_F(EquipEdit, AFailedStatementLeavesTheTreeAsStored) {
    load();
    // The constraint accepts A`B` renamed on its own but rejects the child's rewritten path
    // A`E`D`, so the command fails on the child's row.
    db().exec("ALTER TABLE equipment ADD CONSTRAINT no_e CHECK (trim(fullpath) <> 'A`E`D`')");
    const QStringList before = rows();
    ScopedMessageBoxes boxes;
    EquipOldIdent = "B";
    node("A`B`")->SetValues(1, "E");
    EXPECT_ANY_THROW(ChangeEquipIdent(node("A`B`")));
    // The table, the tree and the picker must all show the state from before the command,
    // including the old identifier in column 1.
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(node("A`B`D`"));
    EXPECT_FALSE(node("A`E`"));
    EXPECT_EQ(node("A`B`")->Strings(1), "B");
    expectPickerIsCopy();
}

class EquipMove : public EquipEdit {
protected:
    void SetUp() override {
        EquipEdit::SetUp();
        // The tree is shown, fully expanded, and pending events are processed, so visualRect
        // returns real geometry for the hit tests.
        tree->show();
        load();
        tree->FullExpand();
        QApplication::processEvents();
    }
    // A point on the node's text, or left of its cell (the indent).
    QPoint label(const QString& path) {
        // A point 3 pixels inside the first cell lands on the text (htLabel); a point 2 pixels
        // left of the cell lands in the indent (htIndent). The tests ASSERT both before using
        // them.
        const QRect r = tree->visualRect(tree->IndexOfNode(node(path), 0));
        return {r.left() + 3, r.center().y()};
    }
    QPoint indent(const QString& path) {
        const QRect r = tree->visualRect(tree->IndexOfNode(node(path), 0));
        return {r.left() - 2, r.center().y()};
    }
    void drop(const QString& dragged, QPoint at) {
        select(dragged);
        // MoveEquipNode receives only a point in tree coordinates and a null source, so drop
        // selects the dragged node beforehand.
        MoveEquipNode(nullptr, tree.get(), at.x(), at.y());
    }
};

TEST_F(EquipMove, DropOnANodeMakesAChildWithAUniqueIdentifier) {
    ScopedMessageBoxes boxes;
    ASSERT_EQ(tree->GetHitTestInfoAt(label("C`").x(), label("C`").y()), htLabel);
    drop("A`B`", label("C`"));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Внимание!");
    EXPECT_EQ(boxes->shown[0].text,
              "Переместить узел Щит`Ячейка`\nв узел Шкаф` ?\nПеремещение узла приведет к изменению "
              "идентификаторов и перестройке БД.\nОперация может занять несколько минут");
    // C already has a child B: the moved node becomes B0.
    EXPECT_EQ(rows(), (QStringList{"A`|Щит`|Щит", "C`|Шкаф`|Шкаф", "C`B0`|Шкаф`Ячейка`|Ячейка",
                                   "C`B0`D`|Шкаф`Ячейка`Реле`|Реле", "C`B`|Шкаф`Другая`|Другая"}));
    TdxTreeListNode* moved = node("C`B0`");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->Parent(), node("C`"));
    EXPECT_EQ(moved->Strings(1), "B0");
    // The image index follows the level: C`B0`D` is at level 2 and gets image 2.
    EXPECT_EQ(node("C`B0`D`")->ImageIndex(), 2);
    expectPickerIsCopy();
}

TEST_F(EquipMove, DropBeforeASiblingStoresThePlaceTheTreeShows) {
    ScopedMessageBoxes boxes;
    ASSERT_EQ(tree->GetHitTestInfoAt(indent("C`B`").x(), indent("C`B`").y()), htIndent);
    // A point in the indent of C`B` drops beside it, so D becomes a child of C`. No sibling there
    // is named D, so the identifier is kept.
    drop("A`B`D`", indent("C`B`"));
    EXPECT_EQ(rows().filter("Реле"), QStringList{"C`D`|Шкаф`Реле`|Реле"});
    EXPECT_EQ(node("C`D`")->Parent(), node("C`"));
}

TEST_F(EquipMove, DropsOnItselfItsParentOrItsSubtreeAskNothing) {
    const QStringList before = rows();
    // Dropping A`B` onto itself, onto A` where it already sits, or into its own child asks nothing
    // and stores nothing.
    for (const char* target : {"A`B`", "A`", "A`B`D`"}) {
        ScopedMessageBoxes boxes;
        drop("A`B`", label(target));
        EXPECT_TRUE(boxes->shown.isEmpty()) << target;
        EXPECT_EQ(rows(), before) << target;
    }
    ScopedMessageBoxes boxes;
    // Cancelling the confirmation of an otherwise valid move leaves the table as before.
    boxes->answers = {mrCancel};
    drop("A`B`", label("C`"));
    EXPECT_EQ(rows(), before);
}

TEST_F(EquipEdit, DeleteAsksAndRemovesTheSubtree) {
    load();
    select("A`");
    {
        ScopedMessageBoxes boxes;
        // The question names the node by its name; after Cancel all five rows stay.
        boxes->answers = {mrCancel};
        DeleteEquipNode();
        EXPECT_EQ(boxes->lastText(), "Удалить объект Щит ?");
        EXPECT_EQ(boxes->shown[0].caption, "Удаление");
        EXPECT_EQ(rows().size(), 5);
    }
    ScopedMessageBoxes boxes;
    // The remembered copy lies inside the subtree about to be deleted, and the test expects
    // EquipCopiedNode to be cleared with it.
    RememberEquipCopiedNode(node("A`B`"));
    DeleteEquipNode();
    // A`, A`B` and A`B`D` are deleted together; only C` and its child remain.
    EXPECT_EQ(rows(), (QStringList{"C`|Шкаф`|Шкаф", "C`B`|Шкаф`Другая`|Другая"}));
    EXPECT_FALSE(node("A`"));
    EXPECT_EQ(EquipCopiedNode, nullptr);
    expectPickerIsCopy();
    // A node without an identifier only leaves the tree.
    TdxTreeListNode* loose = tree->Add();
    loose->SetValues(0, "x");
    SelectOnly(loose);
    boxes->clear();
    DeleteEquipNode();
    EXPECT_TRUE(boxes->shown.isEmpty());
    // Once the loose node is removed, C` is the only top-level node left.
    EXPECT_EQ(tree->Count(), 1);
}

TEST_F(EquipEdit, PasteCopiesTheSubtreeWithUniquePaths) {
    load();
    ScopedMessageBoxes boxes;
    // The copy goes under C`, where B is taken by C`B`, so it becomes B0. The codes travel with
    // the rows, k3 included.
    RememberEquipCopiedNode(node("A`B`"));
    select("C`");
    AddEquipNodeTo();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text,
              "Добавить узел \nЩит`Ячейка`\nв узел \nШкаф`\n ?\nОперация может занять несколько минут");
    EXPECT_EQ(rows().filter("C`B0`"), (QStringList{"C`B0`|Шкаф`Ячейка`|Ячейка", "C`B0`D`|Шкаф`Ячейка`Реле`|Реле"}));
    EXPECT_EQ(db().scalar("SELECT trim(code) FROM equipment WHERE fullpath = 'C`B0`D`'"), "k3");
    EXPECT_EQ(node("C`B0`")->Strings(1), "B0");
    // The source subtree keeps its three rows.
    EXPECT_EQ(rows().filter("A`").size(), 3);  // the copied subtree stays
    expectPickerIsCopy();
}

TEST_F(EquipEdit, PasteIntoItselfOrItsSubtreeOrAfterARebuildIsRefused) {
    load();
    const QStringList before = rows();
    RememberEquipCopiedNode(node("A`B`"));
    // Pasting into the copied node itself or into its child is refused with a message.
    for (const char* dest : {"A`B`", "A`B`D`"}) {
        ScopedMessageBoxes boxes;
        select(dest);
        AddEquipNodeTo();
        EXPECT_EQ(boxes->lastText(), "Нельзя добавлять узел сам в себя") << dest;
        EXPECT_EQ(rows(), before);
    }
    // The tree is rebuilt (as by a new connection): the copied node is gone.
    FillEquipTree(tree.get());
    // FillEquipTree rebuilt every node, so the remembered node no longer exists, and the paste
    // does nothing without asking.
    ScopedMessageBoxes boxes;
    select("C`");
    AddEquipNodeTo();
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(rows(), before);
}

TEST_F(EquipEdit, AltArrowsOpenAndCloseTheSelectedNodeOneLevel) {
    load();
    tree->FullCollapse();
    select("A`");
    struct Step {
        int key;
        Qt::KeyboardModifiers shift;
        int keyAfter;
        bool aOpen, bOpen;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, Qt::Key_Right, false, false},
        {Qt::Key_Right, Qt::AltModifier, 0, true, false},
        {Qt::Key_Left, Qt::AltModifier, 0, false, false},
        {Qt::Key_Up, Qt::AltModifier, Qt::Key_Up, false, false},
    };
    for (const Step& s : steps) {
        int key = s.key;
        // The key is passed by reference. A handled Alt arrow sets it to 0; any other key comes
        // back unchanged. Worked: plain Right leaves A` closed, Alt+Right opens A` but not A`B`,
        // Alt+Left closes it again, and Alt+Up is left alone.
        EquipTreeArrowKey(tree.get(), key, s.shift);
        EXPECT_EQ(key, s.keyAfter) << s.key;
        EXPECT_EQ(node("A`")->Expanded(), s.aOpen) << s.key;
        EXPECT_EQ(node("A`B`")->Expanded(), s.bOpen) << s.key;
    }
}

TEST(EquipPaths, DigitsAccumulateUntilUniqueAndInvalidIdentifiersStop) {
    TdxTreeList t;
    for (int i = 0; i < 2; ++i) t.CreateColumn();
    EquipTreeCtl = &t;
    for (const char* p : {"A`Q1`", "A`Q10`", "A`Q101`"}) {
        auto r = std::make_shared<TEQInfo>();
        r->FullPath = p;
        t.Add()->Data = r;
    }
    QString path = "A`Q1`", ident = "Q1";
    // Q1, Q10 and Q101 are taken. The result Q1012 extends each of them by one digit in turn, and
    // both the path and the identifier are rewritten.
    EXPECT_TRUE(MakeUniqueEquipPath(path, ident));
    EXPECT_EQ(path, "A`Q1012`");
    EXPECT_EQ(ident, "Q1012");
    ScopedMessageBoxes boxes;
    path = "A`Q 1`";
    ident = "Q 1";
    // An identifier containing a space gives false and one message.
    EXPECT_FALSE(MakeUniqueEquipPath(path, ident));
    EXPECT_EQ(boxes->shown.size(), 1);
    // Only whole leading levels are replaced: A`B` is a prefix of A`B`C` and becomes X`.
    EXPECT_EQ(RewritePrefix("A`B`C`", "A`B`", "X`"), "X`C`");
    // AB`C` starts with the letter A but not with the level A`, so it stays as it is. An empty
    // prefix changes nothing either.
    EXPECT_EQ(RewritePrefix("AB`C`", "A`", "X`"), "AB`C`");
    EXPECT_EQ(RewritePrefix("A`", "", "X`"), "A`");
    EquipTreeCtl = nullptr;
}
