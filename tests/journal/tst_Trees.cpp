// Building the journal and equipment trees, rights and badges.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/ImageList.h"
#include "tests/support/JournalFixture.h"

class Trees : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        // Every test starts from an empty database and a one-column tree; column 0 carries the
        // names.
        StartEmpty();
        tree = std::make_unique<TdxTreeList>();
        tree->CreateColumn();
    }
    void TearDown() override {
        // The globals are cleared before the tree they may point at is destroyed.
        MagTreeCtl = nullptr;
        EquipTreeCtl = nullptr;
        tree.reset();
        JournalSuite::TearDown();
    }
    static QString describe(TdxTreeList* t) {
        // Two spaces per level make nesting visible in one string, for example "Цех|  Смена".
        QStringList out;
        for (TdxTreeListNode* n = t->FirstNode(); n; n = n->GetNext())
            out << QString(n->Level() * 2, u' ') + n->Values(0).toString();
        return out.join('|');
    }
    std::unique_ptr<TdxTreeList> tree;
};

TEST_F(Trees, JournalTreeFollowsPathsAndComputesDescriptions) {
    db().exec("INSERT INTO mags (fullpath, fulldescription, description, exttable) VALUES "
              "('A`', 'Цех`', 'Цех', 'T1'), ('A`B`', 'Цех`Смена`', 'Смена', NULL), "
              "('A`B`C`', 'Цех`Смена`Старая`', 'Старая', NULL), ('Z`Q`', 'Ааа`', 'Сирота', NULL)");
    // The node is added before filling, and describe then lists it first.
    tree->Add()->SetStrings(0, "Прежний");  // nodes already there stay first
    FillMagTree(tree.get());
    // "C" order: the orphan ("Ааа`") comes first and stays top-level.
    EXPECT_EQ(describe(tree.get()), "Прежний|Сирота|Цех|  Смена|    Старая");
    tree->FirstNode()->Delete();
    TdxTreeListNode* c = FindNodeByPath(tree->FirstNode(), "A`B`C`");
    ASSERT_TRUE(c);
    auto* info = c->DataAs<TInfo>();
    EXPECT_EQ(info->FullDescription, "Цех`Смена`Старая`");
    EXPECT_EQ(info->ExtTable, "T1");  // a sub-journal has its root's table
    // Column 1 holds the path and column 3 the table. Images follow the level: 2 for C, 1 for B,
    // and 0 for the orphan, which is first once the old node is deleted.
    EXPECT_EQ(c->Values(1).toString(), "A`B`C`");
    EXPECT_EQ(c->Values(3).toString(), "T1");
    EXPECT_EQ(c->ImageIndex(), 2);
    EXPECT_EQ(c->Parent()->ImageIndex(), 1);
    EXPECT_EQ(tree->FirstNode()->ImageIndex(), 0);
    // No badges: no images, state index -1.
    EXPECT_EQ(dm->imgJSigns->Count(), 0);
    EXPECT_EQ(tree->FirstNode()->StateIndex(), -1);
}

TEST_F(Trees, RightsAreMergedPerFieldDownTheTree) {
    db().exec("INSERT INTO mags (fullpath, description) VALUES ('A`', 'a'), ('A`B`', 'b')");
    // Worked: for A`, F1 gets r,w, F2 gets r, and F3 gets no entry at all. B` has its own F1=r,
    // which drops the w, and takes F2=r from A`.
    db().exec("INSERT INTO conforms (fullpath, fieldname, permissions) VALUES "
              "('A`', 'F1', E'ALL=r\\r\\nU-1=r,w'), ('A`', 'F2', E'G0=\\r\\nALL=r'), ('A`', 'F3', 'U5=r'), "
              "('A`B`', 'F1', 'ALL=r')");
    dm->ConformsTable->Refresh();
    FillMagTree(tree.get());
    TdxTreeListNode* a = FindNodeByPath(tree->FirstNode(), "A`");
    TdxTreeListNode* b = FindNodeByPath(tree->FirstNode(), "A`B`");
    EXPECT_EQ(a->DataAs<TInfo>()->Rights, "F1=r,w\r\nF2=r\r\n");
    EXPECT_EQ(b->DataAs<TInfo>()->Rights, "F1=r\r\nF2=r\r\n");
    // w is granted on A` but not on B`, F3 grants nothing, and an unknown path gives an empty
    // result.
    EXPECT_EQ(CheckPermission(tree->FirstNode(), "A`", "F1", "w"), "w");
    EXPECT_EQ(CheckPermission(tree->FirstNode(), "A`B`", "F1", "w"), "");
    EXPECT_EQ(CheckPermission(tree->FirstNode(), "A`", "F3", "r"), "");
    EXPECT_EQ(CheckPermission(tree->FirstNode(), "NOPE`", "F1", "r"), "");
}

TEST(Rights, CheckPermissionFindsTheModeItem) {
    TdxTreeList t;
    t.CreateColumn();
    TdxTreeListNode* n = t.Add();
    auto info = std::make_shared<TInfo>();
    info->FullPath = "A`";
    n->Data = info;
    // Column 4 holds the merged rights text that CheckPermission reads.
    n->SetValues(4, "F=r,w(NULL>1)\r\nALL=r\r\n");
    // The whole item comes back, bracketed part included. The mode is matched ignoring case, and a
    // mode not listed gives "".
    EXPECT_EQ(CheckPermission(n, "", "F", "w"), "w(NULL>1)");
    EXPECT_EQ(CheckPermission(n, "", "F", "W"), "w(NULL>1)");
    EXPECT_EQ(CheckPermission(n, "", "F", "x"), "");
    EXPECT_EQ(CheckPermission(n, "", "G", "r"), "r");  // falls back to ALL
}

TEST(Badges, PicturesAreFittedIntoTheSquare) {
    // Pictures are scaled to fit a 32-pixel square and centred. 64x32 halves to 32x16 in rows 8 to
    // 23; 10x40 scales by 0.8 to 8x32 in columns 12 to 19; 5x5 is enlarged to the whole square.
    EXPECT_EQ(BadgeRect(64, 32), QRect(QPoint(0, 8), QPoint(31, 23)));
    EXPECT_EQ(BadgeRect(10, 40), QRect(QPoint(12, 0), QPoint(19, 31)));
    EXPECT_EQ(BadgeRect(5, 5), QRect(0, 0, 32, 32));
}

TEST_F(Trees, RootBadgesGoIntoTheImageList) {
    // The image is saved as BMP into memory and written hex-encoded into the sign column of B`
    // only.
    QImage img(64, 32, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    db().exec("INSERT INTO mags (fullpath, description) VALUES ('A`', 'a'), ('B`', 'b')");
    db().exec(QString("UPDATE mags SET sign = decode('%1', 'hex') WHERE fullpath = 'B`'").arg(QString::fromLatin1(bmp.toHex())));
    FillMagTree(tree.get());
    // One picture gives one image: B` gets state index 0, and A` keeps -1.
    EXPECT_EQ(dm->imgJSigns->Count(), 1);
    EXPECT_EQ(FindNodeByPath(tree->FirstNode(), "A`")->StateIndex(), -1);
    EXPECT_EQ(FindNodeByPath(tree->FirstNode(), "B`")->StateIndex(), 0);
}

TEST_F(Trees, EquipmentTreeRepairsEmptyDescriptions) {
    // A` has an empty description, A`B` a NULL one, and Q`R` has no Q` row, so it stays top-level.
    // Column 1 then shows the identifier and column 2 the code.
    db().exec("INSERT INTO equipment VALUES ('A`', '', 'Щит', 'k1'), ('A`B`', NULL, 'Ячейка', 'k2'), "
              "('Q`R`', 'x', 'Сирота', NULL)");
    LoadRefList();
    EquipTreeCtl = tree.get();
    for (int i = 0; i < 2; ++i) tree->CreateColumn();
    FillEquipTree(tree.get());
    EXPECT_EQ(describe(tree.get()), "Щит|  Ячейка|Сирота");
    TdxTreeListNode* b = FindNodeByPath(tree->FirstNode(), "A`B`");
    EXPECT_EQ(b->DataAs<TEQInfo>()->FullDescription, "Щит`Ячейка`");
    EXPECT_EQ(b->Values(1).toString(), "B");
    EXPECT_EQ(b->Values(2).toString(), "k2");
    // The empty text is repaired, NULL is not.
    EXPECT_EQ(db().column("SELECT coalesce(trim(fulldescription), 'NULL') FROM equipment ORDER BY fullpath"),
              (QStringList{"Щит`", "NULL", "x"}));
    // The picker's tree carries names only.
    TdxTreeList picker;
    picker.CreateColumn();
    // With only one column, the picker's tree gets names only, so column 1 stays null.
    FillEquipTree(&picker);
    EXPECT_TRUE(FindNodeByPath(picker.FirstNode(), "A`B`")->Values(1).isNull());
}

TEST(EquipImages, LevelsAboveSevenWrap) {
    // Index 0 is used only at level 0. Levels 1 to 7 map to themselves, and deeper levels cycle
    // through 1 to 7: 8 gives 1, 14 gives 7, 15 gives 1.
    EXPECT_EQ(EquipImageIndex(0), 0);
    EXPECT_EQ(EquipImageIndex(7), 7);
    EXPECT_EQ(EquipImageIndex(8), 1);
    EXPECT_EQ(EquipImageIndex(14), 7);
    EXPECT_EQ(EquipImageIndex(15), 1);
}
