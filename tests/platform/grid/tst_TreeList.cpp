/*
 * Tests TdxTreeList and its nodes: values stored beyond the columns, change reports to the Qt
 * model, copying with Assign, deletion, tree-order walks, moves, selection order, hit testing,
 * sorting, text export, image columns, in-place editing, key handlers and drop handling. Most
 * tests build the fixed seven-node SampleTree and compare the text from dump against an expected
 * string, so the structure and sibling order are checked in one line. Tests that need pixel
 * geometry or editors show the widget and process events before they measure or send input.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/core/Exception.h"
#include "platform/core/Win1251.h"
#include "platform/grid/TreeList.h"
#include "platform/ui/ImageList.h"
#include "tests/support/QtPrint.h"

namespace {

// Adds a Code field to the shared record so a test can write through one tree's node and read the
// change back through a copied tree's node.
struct TestRecord : TNodeRecord {
    QString Code;
};

// "A(A1(A1a) A2) B" : captions in tree order with children in parentheses.
QString dump(const TdxTreeListNode* node) {
    // Only column 0 is printed. The HasChildren check means a leaf, or a node whose children were
    // all deleted, prints no empty "()", so a test can tell "B" from a B that still has children.
    QString s = node->Strings(0);
    if (node->HasChildren()) {
        QStringList kids;
        for (int i = 0; i < node->Count(); ++i) kids << dump(node->Items(i));
        s += "(" + kids.join(' ') + ")";
    }
    return s;
}
// Top-level nodes are joined by single spaces, so an empty tree dumps as an empty string.
QString dump(const TdxTreeList& tree) {
    QStringList top;
    for (int i = 0; i < tree.Count(); ++i) top << dump(tree.Items(i));
    return top.join(' ');
}

// AddChild appends after any existing children, so the order of calls fixes the sibling order that
// dump shows.
TdxTreeListNode* child(TdxTreeListNode* parent, const QString& caption) {
    auto* n = parent->AddChild();
    n->SetStrings(0, caption);
    return n;
}

// A(A1(A1a) A2) B(B1) C, every node with a record whose path is its caption.
struct SampleTree {
    TdxTreeList tree;
    TdxTreeListNode *A, *A1, *A1a, *A2, *B, *B1, *C;
    SampleTree() {
        // The single column is created before any node is added, so every node has a column 0
        // whose caption dump can read.
        tree.CreateColumn()->SetCaption("Наименование");
        auto top = [&](const QString& c) {
            auto* n = tree.Add();
            n->SetStrings(0, c);
            return n;
        };
        A = top("A");
        A1 = child(A, "A1");
        A1a = child(A1, "A1a");
        A2 = child(A, "A2");
        B = top("B");
        B1 = child(B, "B1");
        C = top("C");
        // FirstNode/GetNext visit every node in tree order, including those in collapsed branches,
        // so each of the seven nodes gets its own record. FullPath is the caption plus a backtick,
        // e.g. "A1`" for A1.
        for (auto* n = tree.FirstNode(); n; n = n->GetNext()) {
            auto r = std::make_shared<TestRecord>();
            r->FullPath = n->Strings(0) + "`";
            n->Data = r;
        }
    }
    // Linear search in tree order. It returns the first match, or nullptr when no caption matches.
    TdxTreeListNode* byCaption(const QString& c) const {
        for (auto* n = tree.FirstNode(); n; n = n->GetNext())
            if (n->Strings(0) == c) return n;
        return nullptr;
    }
};

}  // namespace

// With one column, indexes 4 and 6 still keep what was written. Reads at an index never written
// (2), far beyond (99) or negative (-1) give a null QVariant rather than failing.
TEST(TreeList, NodesKeepValuesBeyondTheColumns) {
    TdxTreeList tree;
    tree.CreateColumn();
    auto* n = tree.Add();
    n->SetStrings(0, "Журнал");
    n->SetStrings(4, "A=r,w\r\n");
    n->SetValues(6, 42);
    EXPECT_EQ(n->Strings(0), "Журнал");
    EXPECT_EQ(n->Strings(4), "A=r,w\r\n");
    EXPECT_EQ(n->Values(6).toInt(), 42);
    EXPECT_TRUE(n->Values(2).isNull());
    EXPECT_TRUE(n->Values(99).isNull());
    EXPECT_TRUE(n->Values(-1).isNull());

    // Adding a column later shows the value already stored at its index.
    tree.CreateColumn();
    // CreateColumn grows the header's column count, so the value already stored at index 1 becomes
    // visible as the node's text in the new column.
    EXPECT_EQ(tree.headerItem()->columnCount(), 2);
    n->SetStrings(1, "ID");
    EXPECT_EQ(n->text(1), "ID");
}

// A node keeps its values itself; the view must still hear of every change
// (and only of real ones), and a write through the model must land in the node.
TEST(TreeList, ValueAndImageChangesReachTheView) {
    TdxTreeList tree;
    tree.CreateColumn();
    tree.CreateColumn();
    auto* n = tree.Add();
    // Both the model's dataChanged and the widget's itemChanged are watched, so a write that
    // bypasses either one would show up as a missing count.
    QSignalSpy changed(tree.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy itemChanged(&tree, &QTreeWidget::itemChanged);
    n->SetStrings(1, "Ячейка");
    ASSERT_EQ(changed.size(), 1);
    // The reported index is exactly column 1 of this node, not the whole row.
    EXPECT_EQ(changed[0][0].value<QModelIndex>(), tree.IndexOfNode(n, 1));
    EXPECT_EQ(itemChanged.size(), 1);
    EXPECT_EQ(tree.model()->data(tree.IndexOfNode(n, 1)).toString(), "Ячейка");
    n->SetStrings(1, "Ячейка");
    EXPECT_EQ(changed.size(), 1) << "an unchanged value is not reported";
    // An image belongs to the row, so the report spans from column 0 to the last column (1) rather
    // than naming one cell.
    n->SetImageIndex(2);
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[1][0].value<QModelIndex>(), tree.IndexOfNode(n, 0));
    EXPECT_EQ(changed[1][1].value<QModelIndex>(), tree.IndexOfNode(n, 1));
    // A write made through the Qt model must come back through Strings, so the view and the node
    // share one value store.
    EXPECT_TRUE(tree.model()->setData(tree.IndexOfNode(n, 0), QStringLiteral("Шкаф")));
    EXPECT_EQ(n->Strings(0), "Шкаф");
    // Only indexes 0 and 1 were ever written, so the node holds two values. The model write did
    // not add a slot.
    EXPECT_EQ(n->ValueCount(), 2);

    // A copy keeps the values; a node built outside the tree reports nothing
    // until the builder puts it in, after the nodes already there.
    {
        TdxTreeListBuilder build(&tree);
        build.Add()->SetStrings(0, "Новый");
        // The third report comes from the setData call above. The builder's node, not yet in the
        // tree, adds none.
        EXPECT_EQ(changed.size(), 3);
        // While the builder is alive the tree still has only its first top-level node.
        EXPECT_EQ(tree.Count(), 1);
    }
    // When the builder goes out of scope its node is appended after the existing node, at index 1.
    EXPECT_EQ(tree.Items(1)->Strings(0), "Новый");
    TdxTreeList copy;
    copy.CreateColumn();
    // Assign replaces the copy's contents, and both the stored value in column 1 and the image
    // index carry over.
    copy.Assign(tree);
    EXPECT_EQ(copy.Items(0)->Strings(1), "Ячейка");
    EXPECT_EQ(copy.Items(0)->ImageIndex(), 2);
}

// The node has values v0..v4 across three columns. Deleting column 1 drops v1 and shifts every
// later value down by one, including those beyond the columns: index 1 becomes v2, index 3 becomes
// v4, and index 4 is left empty.
TEST(TreeList, DeletingAColumnShiftsTheLaterValues) {
    TdxTreeList tree;
    for (const char* c : {"Свойство", "Значение", "Скрытая"}) tree.CreateColumn()->SetCaption(c);
    tree.Columns(2)->SetVisible(false);
    auto* n = tree.Add();
    for (int i = 0; i < 5; ++i) n->SetValues(i, QString("v%1").arg(i));
    tree.DeleteColumn(tree.Columns(1));
    ASSERT_EQ(tree.ColumnCount(), 2);
    EXPECT_EQ(tree.Columns(1)->Caption(), "Скрытая");
    // The hidden column is renumbered to index 1 and keeps its hidden state.
    EXPECT_EQ(tree.Columns(1)->Index(), 1);
    EXPECT_FALSE(tree.Columns(1)->Visible());
    EXPECT_EQ(n->Strings(1), "v2");
    EXPECT_EQ(n->Strings(3), "v4");
    EXPECT_TRUE(n->Values(4).isNull());
}

TEST(TreeList, AssignCopiesNodesAndSharesRecordsThatLiveWhileReferenced) {
    SampleTree s;
    s.A1->SetImageIndex(1);
    s.A1->SetSelectedIndex(2);
    s.A->SetStateIndex(0);
    s.A1->SetStrings(2, "extra");
    s.A->Expand(false);
    // The weak_ptr does not keep the record alive, so expired() shows when the last owning node is
    // gone.
    std::weak_ptr<TNodeRecord> record = s.A1->Data;

    TdxTreeList copy;
    copy.CreateColumn();
    // This node must be gone after Assign, so the copy is replaced rather than extended.
    copy.Add()->SetStrings(0, "old");
    copy.Assign(s.tree);
    EXPECT_EQ(dump(copy), "A(A1(A1a) A2) B(B1) C");

    auto* a = copy.Items(0);
    auto* a1 = a->Items(0);
    EXPECT_EQ(a1->Data.get(), s.A1->Data.get());  // shared, not deep-copied
    EXPECT_EQ(a1->DataAs<TestRecord>()->FullPath, "A1`");
    EXPECT_EQ(a1->ImageIndex(), 1);
    EXPECT_EQ(a1->SelectedIndex(), 2);
    EXPECT_EQ(a->StateIndex(), 0);
    EXPECT_EQ(a1->Strings(2), "extra");
    // A->Expand(false) expanded A alone. The copy keeps A expanded and A1 collapsed.
    EXPECT_TRUE(a->Expanded());
    EXPECT_FALSE(a1->Expanded());

    // A change through one tree is seen through the other.
    s.A1->DataAs<TestRecord>()->Code = "K1";
    EXPECT_EQ(a1->DataAs<TestRecord>()->Code, "K1");

    s.tree.ClearNodes();
    // Clearing the source tree does not free A1's record, because the copy's node still holds a
    // shared_ptr to it.
    ASSERT_FALSE(record.expired());
    EXPECT_EQ(a1->DataAs<TestRecord>()->FullPath, "A1`");
    a->Delete();  // frees the subtree with it
    // Deleting the copy's A frees A1 with it, dropping the last owner of the record.
    EXPECT_TRUE(record.expired());
    EXPECT_EQ(dump(copy), "B(B1) C");
}

TEST(TreeList, DeleteFreesTheSubtreeAndContainsForgetsIt) {
    SampleTree s;
    TdxTreeListNode* remembered = s.A1a;
    // Contains checks whether a pointer names a node currently in the tree. It is false for nodes
    // deleted with their parent and for nullptr.
    EXPECT_TRUE(s.tree.Contains(remembered));
    s.A1->Delete();
    EXPECT_FALSE(s.tree.Contains(remembered));
    EXPECT_FALSE(s.tree.Contains(nullptr));
    EXPECT_EQ(dump(s.tree), "A(A2) B(B1) C");
    // DeleteChildren keeps B and removes only B1, so B prints without parentheses.
    s.B->DeleteChildren();
    EXPECT_EQ(dump(s.tree), "A(A2) B C");
}

TEST(TreeList, GetNextWalksEveryNodeInTreeOrderAlsoInsideCollapsedBranches) {
    SampleTree s;
    s.A->Collapse(true);
    QStringList order;
    // A is collapsed, yet the walk still enters A's branch.
    for (auto* n = s.tree.FirstNode(); n; n = n->GetNext()) order << n->Strings(0);
    EXPECT_EQ(order.join(' '), "A A1 A1a A2 B B1 C");

    QStringList back;
    // Starting from the last absolute item, GetPrev walks the same order backwards.
    for (auto* n = s.tree.AbsoluteItems(s.tree.AbsoluteCount() - 1); n; n = n->GetPrev()) back << n->Strings(0);
    EXPECT_EQ(back.join(' '), "C B1 B A2 A1a A1 A");

    EXPECT_EQ(s.tree.AbsoluteCount(), 7);
    // Absolute indexes count every node in tree order from 0: A=0, A1=1, A1a=2, A2=3. Index 7 is
    // one past the last of the seven nodes, so it gives nullptr.
    EXPECT_EQ(s.A2->AbsoluteIndex(), 3);
    EXPECT_EQ(s.tree.AbsoluteItems(5), s.B1);
    EXPECT_EQ(s.tree.AbsoluteItems(7), nullptr);
    // Level counts from 0 at the top, and Index is the position among siblings. HasAsParent is
    // true for an ancestor at any depth, not only the direct parent.
    EXPECT_EQ(s.A1a->Level(), 2);
    EXPECT_EQ(s.A2->Index(), 1);
    EXPECT_EQ(s.A1a->Parent(), s.A1);
    EXPECT_EQ(s.A->Parent(), nullptr);
    EXPECT_TRUE(s.A1a->HasAsParent(s.A));
    EXPECT_FALSE(s.B1->HasAsParent(s.A));
}

// Modes as the cases show them: natlAddChild appends as the last child of the destination,
// natlAddChildFirst makes it the first child, and natlInsert places the node just before the
// destination. natlAdd appends after the last sibling on the destination's level, or at the end of
// the top level when there is no destination. A move into the node's own subtree, or onto itself
// as a child, returns false and changes nothing. Inserting a node before itself returns true with
// no change.
TEST(TreeList, MoveToAttachesAsLastChildBeforeANodeOrAfterTheLastOfALevel) {
    struct Case {
        const char* node;
        const char* destination;  // "" for none (top level)
        TdxTreeListNodeAttachMode mode;
        bool moved;
        const char* after;
    } cases[] = {
        {"A1", "B", natlAddChild, true, "A(A2) B(B1 A1(A1a)) C"},
        {"A1", "B1", natlInsert, true, "A(A2) B(A1(A1a) B1) C"},
        {"A1", "B", natlAdd, true, "A(A2) B(B1) C A1(A1a)"},
        {"A1", "B1", natlAdd, true, "A(A2) B(B1 A1(A1a)) C"},
        {"C", "A", natlInsert, true, "C A(A1(A1a) A2) B(B1)"},
        {"A1a", "", natlAdd, true, "A(A1 A2) B(B1) C A1a"},
        {"C", "A", natlAddChildFirst, true, "A(C A1(A1a) A2) B(B1)"},
        {"A", "A1a", natlAddChild, false, "A(A1(A1a) A2) B(B1) C"},  // into its own subtree
        {"A", "A1", natlInsert, false, "A(A1(A1a) A2) B(B1) C"},
        {"A", "A", natlAddChild, false, "A(A1(A1a) A2) B(B1) C"},
        {"A", "A", natlInsert, true, "A(A1(A1a) A2) B(B1) C"},
        {"A", "A", natlAdd, true, "B(B1) C A(A1(A1a) A2)"},
    };
    for (const Case& c : cases) {
        SampleTree s;
        // A1 is expanded before each move, so the check at the end of the loop shows that a move
        // keeps expansion.
        s.A1->Expand(false);
        auto* node = s.byCaption(c.node);
        // An empty destination string means a null destination.
        auto* dest = *c.destination ? s.byCaption(c.destination) : nullptr;
        // The same record pointer must stay on the moved node, so a move relinks the node rather
        // than rebuilding it.
        TNodeRecord* record = node->Data.get();
        EXPECT_EQ(node->MoveTo(dest, c.mode), c.moved) << c.node << " -> " << c.destination;
        EXPECT_EQ(dump(s.tree), c.after) << c.node << " -> " << c.destination << " mode " << c.mode;
        EXPECT_EQ(node->Data.get(), record);
        EXPECT_TRUE(s.A1->Expanded()) << "expansion kept across the move";
    }
}

TEST(TreeList, FirstSelectedNodeIsTheEarliestSelectedStillSelected) {
    SampleTree s;
    s.tree.SetMultiSelect(true);
    // With nothing selected the count is 0 and Selections(0) returns nullptr rather than failing.
    EXPECT_EQ(s.tree.SelectionCount(), 0);
    EXPECT_EQ(s.tree.Selections(0), nullptr);
    s.C->SetSelected(true);
    s.A->SetSelected(true);
    s.B1->SetSelected(true);  // inside a collapsed branch
    ASSERT_EQ(s.tree.SelectionCount(), 3);
    // Selections are ordered by when each node was selected, not by tree order, and a node inside
    // a collapsed branch counts. An index past the end gives nullptr.
    EXPECT_EQ(s.tree.Selections(0), s.C);
    EXPECT_EQ(s.tree.Selections(1), s.A);
    EXPECT_EQ(s.tree.Selections(2), s.B1);
    EXPECT_EQ(s.tree.Selections(3), nullptr);

    s.C->SetSelected(false);
    // Unselecting C promotes the next remaining selection, A, to first place.
    EXPECT_EQ(s.tree.Selections(0), s.A);

    // Selecting again moves a node to the end; a moved node keeps its place.
    s.A->SetSelected(false);
    s.A->SetSelected(true);
    EXPECT_EQ(s.tree.Selections(0), s.B1);
    // Moving B1 under C keeps it selected and keeps its position in the selection order.
    s.B1->MoveTo(s.C, natlAddChild);
    EXPECT_TRUE(s.B1->Selected());
    EXPECT_EQ(s.tree.Selections(0), s.B1);

    // A range selected at once counts in tree order.
    s.tree.clearSelection();
    // The range is selected through Qt's selection model in one call, with Rows so whole rows
    // count.
    QItemSelection range(s.tree.IndexOfNode(s.A), s.tree.IndexOfNode(s.C));
    s.tree.selectionModel()->select(range, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Selected at once, the nodes in the range are ordered in tree order from A to C.
    EXPECT_EQ(s.tree.Selections(0), s.A);
    EXPECT_EQ(s.tree.Selections(s.tree.SelectionCount() - 1), s.C);

    // Removing the first selected node leaves the next one first.
    s.tree.clearSelection();
    s.A2->SetSelected(true);
    s.B->SetSelected(true);
    // Deleting a selected node takes it out of the selection, leaving B first and the count at 1.
    s.A2->Delete();
    EXPECT_EQ(s.tree.SelectionCount(), 1);
    EXPECT_EQ(s.tree.Selections(0), s.B);
}

TEST(TreeList, HitTestOnAShownTree) {
    TImageList images(nullptr, 16, 16);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    images.Add(red);

    TdxTreeList tree;
    tree.resize(400, 300);
    tree.header()->setStretchLastSection(false);
    // The columns span 250 + 100 = 350 pixels in a 400-pixel-wide widget. With stretching off, the
    // area right of 350 is outside every column.
    tree.CreateColumn()->SetWidth(250);
    tree.CreateColumn()->SetWidth(100);
    tree.SetImages(&images);
    auto* parent = tree.Add();
    parent->SetStrings(0, "Цех");
    parent->SetImageIndex(0);
    auto* leaf = parent->AddChild();
    leaf->SetStrings(0, "Щит");
    leaf->SetImageIndex(0);
    auto* bare = tree.Add();  // no image
    bare->SetStrings(0, "Без картинки");
    tree.FullExpand();
    tree.show();
    QApplication::processEvents();

    auto rowY = [&](TdxTreeListNode* n) { return tree.visualItemRect(n).center().y(); };
    auto cell = [&](TdxTreeListNode* n) { return tree.visualRect(tree.IndexOfNode(n, 0)); };
    // Half an indentation left of a cell falls in the branch area reserved for the node's expand
    // button.
    const int ind = tree.indentation();

    // GetNodeAt finds nodes by row, so x=5 in the indent and x=390 past the columns still return
    // the row's node.
    EXPECT_EQ(tree.GetNodeAt(5, rowY(leaf)), leaf);
    EXPECT_EQ(tree.GetNodeAt(390, rowY(parent)), parent);
    // Twenty pixels below the last row there is no node, and the hit test reports htNowhere.
    const int below = tree.visualItemRect(bare).bottom() + 20;
    EXPECT_EQ(tree.GetNodeAt(50, below), nullptr);
    EXPECT_EQ(tree.GetHitTestInfoAt(50, below), htNowhere);

    struct Case {
        TdxTreeListNode* node;
        int x;
        TdxTreeListHitTest want;
    } cases[] = {
        {parent, cell(parent).left() - ind / 2, htButton},
        {leaf, cell(leaf).left() - ind / 2, htIndent},  // no children: no button
        {leaf, 1, htIndent},
        {leaf, cell(leaf).left() + 6, htIcon},
        {leaf, cell(leaf).left() + 30, htLabel},
        {leaf, 240, htRight},
        {bare, cell(bare).left() + 6, htLabel},
        {leaf, 300, htLabel},  // another column's cell
        {leaf, 380, htRight},  // right of all columns
    };
    for (const Case& c : cases)
        EXPECT_EQ(tree.GetHitTestInfoAt(c.x, rowY(c.node)), c.want) << c.node->Strings(0).toStdString() << " x=" << c.x;
}

TEST(TreeList, AutomaticSortingFollowsCodePage1251ByteOrder) {
    TdxTreeList tree;
    tree.CreateColumn();
    // Sorting is on before any node is added, so the adds inside BeginUpdate test that sorting
    // waits for EndUpdate.
    tree.SetAutoSort(true);
    tree.BeginUpdate();
    for (const char* c : {"Яблоко", "апельсин", "Ёж", "Apple", "banana", "Жук", "ёлка", "Zebra", "Ж"}) {
        tree.Add()->SetStrings(0, c);
    }
    EXPECT_EQ(tree.Items(0)->Strings(0), "Яблоко") << "no sorting inside an update";
    tree.EndUpdate();
    // Latin capitals, Latin small letters, Ё (0xA8), ё (0xB8), А..Я, а..я.
    EXPECT_EQ(dump(tree), "Apple Zebra banana Ёж ёлка Ж Жук Яблоко апельсин");

    // Later additions and changed captions take their place at once, children too.
    auto* z = tree.Items(1);
    z->AddChild()->SetStrings(0, "б");
    z->AddChild()->SetStrings(0, "a");
    tree.Add()->SetStrings(0, "Б");
    // Renaming the first node ("Apple") re-sorts it at once to the end.
    tree.Items(0)->SetStrings(0, "яя");
    EXPECT_EQ(dump(tree), "Zebra(a б) banana Ёж ёлка Б Ж Жук Яблоко апельсин яя");

    // Sorting column 0 descending reverses the order, bringing "яя" to the front.
    tree.Columns(0)->SetSorted(csDown);
    EXPECT_EQ(tree.Items(0)->Strings(0), "яя");
}

TEST(TreeList, TextExportWritesVisibleColumnsOfEveryNodeInCodePage1251) {
    TdxTreeList tree;
    for (const char* c : {"Наименование", "Идентификатор", "Доп.инфо"}) tree.CreateColumn()->SetCaption(c);
    // Column 1 is hidden and column 2 is moved to display position 0. The export must follow the
    // display order and skip the hidden column.
    tree.Columns(1)->SetVisible(false);
    tree.Columns(2)->SetColIndex(0);
    auto* shop = tree.Add();
    shop->SetStrings(0, "Цех №1");
    shop->SetStrings(1, "C1");
    shop->SetStrings(2, "");
    // Index 5 is not a column, so this value must not appear in the export.
    shop->SetStrings(5, "not a column");
    auto* board = shop->AddChild();
    board->SetStrings(0, "Щит");
    board->SetStrings(2, "ё");
    // The child stays in the export although its parent is collapsed.
    shop->Collapse(true);

    // The expected bytes are a tab-separated header of the visible captions, an empty line, then
    // one line per node with an empty cell left empty. Every line ends with CRLF.
    const QByteArray want = QByteArray("\xC4\xEE\xEF.\xE8\xED\xF4\xEE\t\xCD\xE0\xE8\xEC\xE5\xED\xEE\xE2\xE0\xED\xE8\xE5\r\n"
                                       "\r\n"
                                       "\t\xD6\xE5\xF5 \xB9" "1\r\n"
                                       "\xB8\t\xD9\xE8\xF2\r\n");
    EXPECT_EQ(tree.ExportText(), want);

    QTemporaryDir dir;
    const QString path = dir.filePath("eq.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is filled with 500 bytes first, so an equal result shows that the old content
        // is truncated, not overwritten in place.
        f.write(QByteArray(500, 'x'));
    }
    tree.SaveToTextFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), want) << "an existing file is replaced";

    // Writing into a directory that does not exist throws the platform Exception.
    EXPECT_THROW(tree.SaveToTextFile(dir.filePath("missing/dir/eq.txt")), Exception);
}

TEST(TreeList, ImageColumnShowsAndExportsTheWordOfItsValue) {
    TdxTreeList tree;
    tree.CreateColumn()->SetCaption("Столбец");
    auto* kind = tree.CreateColumn();
    kind->SetCaption("Тип итогов");
    // An Image column shows the entry of Items at the stored value's index: value 1 gives "Сумма".
    kind->Kind = TdxColumnKind::Image;
    kind->Items = QStringList{"Нет", "Сумма", "Min"};
    auto* n = tree.Add();
    n->SetStrings(0, "SUMMA");
    n->SetValues(1, 1);
    EXPECT_EQ(n->text(1), "Сумма");
    // The node keeps the number itself. Only the shown text is mapped.
    EXPECT_EQ(n->Values(1).toInt(), 1);
    n->SetValues(1, 7);
    // Value 7 is past the three Items entries, so the shown text is empty.
    EXPECT_EQ(n->text(1), "");
    // The export writes the shown text, not the number, so the out-of-range value exports as an
    // empty cell.
    EXPECT_EQ(tree.ExportText(), cp1251::fromUnicode(QString("Столбец\tТип итогов\r\n\r\nSUMMA\t\r\n")));
}

TEST(TreeList, InPlaceEditingAsksFirstAndReportsTheEditedNode) {
    TdxTreeList tree;
    tree.CreateColumn();
    tree.CreateColumn();
    tree.resize(300, 200);
    auto* n = tree.Add();
    n->SetStrings(0, "Щит");
    n->SetStrings(1, "KRU1");
    tree.show();
    QApplication::processEvents();

    int editing = 0, changes = 0;
    bool allow = false;
    TdxTreeListNode* edited = nullptr;
    // OnEditing receives the node and a flag it sets to allow or refuse the editor. The test feeds
    // it from allow.
    tree.OnEditing = [&](TdxTreeList*, TdxTreeListNode* node, bool& a) {
        EXPECT_EQ(node, n);
        ++editing;
        a = allow;
    };
    tree.OnEditChange = [&](TdxTreeList*) { ++changes; };
    tree.OnEdited = [&](TdxTreeList*, TdxTreeListNode* node) { edited = node; };

    tree.setCurrentItem(n, 1);
    // With editing switched off, ShowEditor opens nothing and does not ask OnEditing.
    tree.ShowEditor();
    EXPECT_FALSE(tree.IsEditing()) << "editing is off";
    EXPECT_EQ(editing, 0);

    tree.SetEditing(true);
    tree.ShowEditor();
    EXPECT_EQ(editing, 1);
    EXPECT_FALSE(tree.IsEditing()) << "refused by OnEditing";

    allow = true;
    tree.ShowEditor();
    ASSERT_TRUE(tree.IsEditing());
    // The editor is a QLineEdit placed on the viewport, and it starts with the cell's current
    // text.
    auto* editor = tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "KRU1");
    // Selecting all first makes the typed "2" replace "KRU1". Each change of text fires
    // OnEditChange once.
    editor->selectAll();
    QKeyEvent type(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
    QApplication::sendEvent(editor, &type);
    EXPECT_EQ(changes, 1);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return commits the text into the node and reports the node through OnEdited.
    QApplication::sendEvent(editor, &enter);
    QApplication::processEvents();
    EXPECT_EQ(edited, n);
    EXPECT_EQ(n->Strings(1), "2");

    // A read-only column opens no editor and does not ask OnEditing at all.
    tree.Columns(0)->ReadOnly = true;
    tree.setCurrentItem(n, 0);
    editing = 0;
    tree.ShowEditor();
    EXPECT_FALSE(tree.IsEditing());
    EXPECT_EQ(editing, 0);
}

TEST(TreeList, AReferenceColumnLendsItsEditorAndButton) {
    TdxTreeList tree;
    tree.resize(300, 200);
    tree.CreateColumn()->ReadOnly = true;
    auto* value = tree.CreateColumn();
    auto* pick = tree.CreateColumn();
    pick->SetVisible(false);
    pick->Kind = TdxColumnKind::PickList;
    pick->DropDownListStyle = true;
    pick->Items = QStringList{"Да", "Нет"};
    auto* button = tree.CreateColumn();
    button->SetVisible(false);
    button->Kind = TdxColumnKind::Button;
    int pressedRow = -1;
    button->OnButtonClick = [&](TdxTreeListColumn*, int row) { pressedRow = row; };
    // The value column borrows, per node, another column's editor kind: row 0 gets the pick list
    // and any other row gets the button column. The borrowed columns are hidden and still lend
    // their settings.
    value->OnGetReferenceColumn = [&](TdxTreeListColumn*, TdxTreeListNode* node, TdxTreeListColumn*& column) {
        column = node->Index() == 0 ? pick : button;
    };
    auto* r0 = tree.Add();
    r0->SetStrings(1, "Нет");
    auto* r1 = tree.Add();
    r1->SetStrings(1, "(картинка)");
    tree.SetEditing(true);
    tree.show();
    QApplication::processEvents();

    tree.setCurrentItem(r0, 1);
    tree.ShowEditor();
    auto* combo = tree.viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    // DropDownListStyle makes the combo non-editable, and it starts on the cell's current value.
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->currentText(), "Нет");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(combo, &escape);
    // The editor is freed through deferred delete, so those events are delivered before checking
    // that editing ended.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tree.IsEditing());

    tree.setCurrentItem(r1, 1);
    tree.ShowEditor();
    QLineEdit* edit = nullptr;
    // The search keeps the visible line edit that carries an action, since other line edits may
    // still be children of the viewport.
    for (auto* e : tree.viewport()->findChildren<QLineEdit*>())
        if (e->isVisible() && !e->actions().isEmpty()) edit = e;
    ASSERT_NE(edit, nullptr);
    edit->actions().first()->trigger();
    // Triggering the editor's button action calls the button column's OnButtonClick with the
    // node's row, here 1.
    EXPECT_EQ(pressedRow, 1);
}

TEST(TreeList, KeyHandlersSeeKeysFirstAndCanSwallowThem) {
    SampleTree s;
    s.tree.show();
    s.tree.setCurrentItem(s.A);
    int released = 0;
    // OnKeyDown sees the key before the tree and can swallow it by setting it to 0. Here only
    // Alt+Right is swallowed.
    s.tree.OnKeyDown = [](TdxTreeList*, int& key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_Right && (mods & Qt::AltModifier)) key = 0;
    };
    s.tree.OnKeyUp = [&](TdxTreeList*, int& key, Qt::KeyboardModifiers) { released = key; };
    QKeyEvent altRight(QEvent::KeyPress, Qt::Key_Right, Qt::AltModifier);
    QApplication::sendEvent(&s.tree, &altRight);
    // Alt+Right was swallowed, so the tree did not expand A. The plain Right that follows does
    // expand it.
    EXPECT_FALSE(s.A->Expanded()) << "the swallowed key did not reach the tree";
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&s.tree, &right);
    EXPECT_TRUE(s.A->Expanded());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&s.tree, &up);
    // OnKeyUp receives the released key's code.
    EXPECT_EQ(released, int(Qt::Key_Return));
}

TEST(TreeList, DropsGoToOnDragDropOnlyWhenOnDragOverAccepts) {
    SampleTree s;
    s.tree.resize(300, 200);
    s.tree.SetDragAutomatic(true);
    s.tree.show();
    QApplication::processEvents();
    const QPoint at = s.tree.visualItemRect(s.B).center();
    int drops = 0;
    QPoint dropped;
    s.tree.OnDragDrop = [&](TdxTreeList*, QObject*, int x, int y) {
        ++drops;
        dropped = QPoint(x, y);
    };
    // The drag enter and the drop go to the viewport, the widget that receives drop events for the
    // tree.
    auto drop = [&] {
        QMimeData mime;
        mime.setText("x");
        // Drop events go to the widget that took the drag's enter event.
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.tree.viewport(), &enter);
        QDropEvent event(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(s.tree.viewport(), &event);
    };
    drop();
    // With no OnDragOver handler, every drop is refused and OnDragDrop never runs.
    EXPECT_EQ(drops, 0) << "no OnDragOver: refused";
    bool accept = false;
    // OnDragOver receives an acceptance flag. Leaving it false refuses the drop.
    s.tree.OnDragOver = [&](TdxTreeList*, QObject*, int, int, bool& a) { a = accept; };
    drop();
    EXPECT_EQ(drops, 0);
    accept = true;
    drop();
    EXPECT_EQ(drops, 1);
    // OnDragDrop receives coordinates that GetNodeAt maps back to the node under the drop point,
    // here B.
    EXPECT_EQ(s.tree.GetNodeAt(dropped.x(), dropped.y()), s.B);
    EXPECT_EQ(dump(s.tree), "A(A1(A1a) A2) B(B1) C") << "the tree itself moves nothing";
}
