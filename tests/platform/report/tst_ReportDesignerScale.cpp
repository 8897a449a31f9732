// The report designer at the object count a report stream takes: a report
// of 10,000 objects written by the project and opened from its file; every
// object selected (select all, and a rubber band over the page), moved by a
// drag and put back by undo. What the selection costs is counted: one
// look-up per painted part, and a handful of selection lists per action
// whatever the number of objects.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "platform/classes/StreamBinary.h"
#include "platform/report/designer/DesignerForm.h"
#include "platform/report/designer/PageSurface.h"
#include "tests/platform/report/SurfaceInput.h"
#include "tests/support/ReportFixture.h"

namespace {

constexpr int kBands = 10;
// The stream counts the report and its page besides the bands.
constexpr int kMemos = kMaxStreamObjects - 2 - kBands;
// The most selection lists an action may build, whatever is selected.
constexpr qint64 kListsPerAction = 6;

class ReportDesignerScale : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        TfrReport made;
        TfrPage* page = rpt::page(made);
        QList<TfrBand*> bands;
        for (int b = 0; b < kBands; ++b)
            bands << rpt::band(page, QStringLiteral("MasterData%1").arg(b + 1), btMasterData, 40 + b * 104, 100);
        for (int i = 0; i < kMemos; ++i) {
            const int slot = i / kBands;
            TfrMemoView* m = rpt::memo(bands[i % kBands], QStringLiteral("Memo%1").arg(i + 1),
                                       QStringLiteral("[Поле %1]").arg(i + 1), 8 + slot % 10 * 68, 64);
            m->Top = slot / 10 % 4 * 24;
        }
        dir = new QTemporaryDir;
        made.SaveToFile(file());
    }
    static void TearDownTestSuite() { delete dir; }
    static QString file() { return dir->filePath(QStringLiteral("big.frf")); }

    void SetUp() override {
        form = std::make_unique<TfrDesignerForm>(&report, nullptr);
        form->show();
        ASSERT_TRUE(form->OpenReport(file()));
        ASSERT_EQ(report.ComponentCount() + 1, kMaxStreamObjects);   // the report itself is one
        for (TComponent* c : report.ComponentList())
            if (auto* m = dynamic_cast<TfrMemoView*>(c)) memos << m->Name(), places << m->Left;
        ASSERT_EQ(memos.size(), kMemos);
    }
    void TearDown() override {
        form->Modified = false;
        form.reset();
    }

    TfrPageSurface* surface() { return form->CurrentSurface(); }
    void drag(QPoint from, QPoint to) { surfaceDrag(surface(), from, to); }
    // Each memo's left edge, against where the file has it.
    int memosShiftedBy(int dx) {
        int n = 0;
        for (int i = 0; i < memos.size(); ++i)
            if (auto* v = dynamic_cast<TfrView*>(report.FindObject(memos[i])); v && v->Left == places[i] + dx) ++n;
        return n;
    }
    // The cost of one action: what it added to the counts.
    template <class F>
    TfrDesignerForm::SelectionCounts cost(F&& action) {
        const TfrDesignerForm::SelectionCounts before = form->SelectionCost;
        action();
        return {form->SelectionCost.Lookups - before.Lookups, form->SelectionCost.ListsBuilt - before.ListsBuilt};
    }
    // A whole paint of the page asks once for each band and object.
    void expectPaintAsksOncePerPart() {
        const auto paint = cost([&] { surface()->grab(); });
        EXPECT_EQ(paint.Lookups, kBands + kMemos);
        EXPECT_EQ(paint.ListsBuilt, 0);
    }

    TfrReport report;
    std::unique_ptr<TfrDesignerForm> form;
    QStringList memos;
    QList<int> places;
    static QTemporaryDir* dir;
};
QTemporaryDir* ReportDesignerScale::dir = nullptr;

TEST_F(ReportDesignerScale, AllObjectsAreSelectedMovedAndUndoneAtOneLookUpPerPart) {
    const auto select = cost([&] { form->SelectAll(); });
    EXPECT_EQ(form->Selection().size(), kMemos);
    EXPECT_EQ(form->SingleSelected(), nullptr);
    EXPECT_LE(select.ListsBuilt, kListsPerAction);
    expectPaintAsksOncePerPart();

    // A drag of one memo by two grid steps moves every one of them; undo puts
    // them back and keeps them selected.
    const QRect first = surface()->ObjectRect(report.FindObject(memos[0]));
    const auto move = cost([&] { drag(first.center(), first.center() + QPoint(16, 0)); });
    EXPECT_EQ(memosShiftedBy(16), kMemos);
    EXPECT_LE(move.ListsBuilt, kListsPerAction);
    EXPECT_LE(move.Lookups, 1);
    ASSERT_TRUE(form->CanUndo());
    const auto undo = cost([&] { form->Undo(); });
    EXPECT_EQ(memosShiftedBy(0), kMemos);
    EXPECT_LE(undo.ListsBuilt, kListsPerAction);
    EXPECT_EQ(undo.Lookups, 0);
    EXPECT_EQ(form->Selection().size(), kMemos);
    expectPaintAsksOncePerPart();

    // A paint of a corner of the first band draws only the parts there.
    QImage image(surface()->size(), QImage::Format_ARGB32_Premultiplied);
    const QRect corner(surface()->BandRect(static_cast<TfrBand*>(report.FindObject("MasterData1"))).topLeft(),
                       QSize(80, 30));
    const auto part = cost([&] { surface()->render(&image, QPoint(), QRegion(corner)); });
    EXPECT_GT(part.Lookups, kBands);
    EXPECT_LT(part.Lookups, kBands + kMemos / kBands);
}

TEST_F(ReportDesignerScale, RubberBandOverThePageSelectsEveryObjectOnce) {
    const QRect page = surface()->PageRect();
    // From the top margin, above the first band, past the page's far corner.
    const auto rubber = cost([&] { drag(page.topLeft() + QPoint(2, 2), page.bottomRight() + QPoint(4, 4)); });
    EXPECT_EQ(form->Selection().size(), kMemos);
    EXPECT_LE(rubber.ListsBuilt, kListsPerAction);
    EXPECT_TRUE(form->IsSelected(report.FindObject(memos.last().toUpper())));   // names compare ignoring case
    EXPECT_FALSE(form->IsSelected(report.FindObject(QStringLiteral("MasterData1"))));
}

}  // namespace
