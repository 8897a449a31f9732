// Objects beyond text: charts over a data set, pictures (fixed and from a
// field), lines and shapes; dialog pages shown before building; page
// columns and child bands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/prepared/Prepared.h"
#include "platform/report/render/DialogPages.h"
#include "platform/report/render/PagePainter.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/ReportFixture.h"

namespace {

// Tests compare prepared picture data against a fresh call with the same colour, so they rely on
// one colour always encoding to the same PNG bytes.
QByteArray png(QColor color) {
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Fixture with three records, the third with a null PIC value. It registers them globally as
// "T.Rows" so bands and charts can name the set. Dialogs are switched off so that preparing the
// report never waits on a modal window unless a test turns them back on.
class ReportObjects : public ::testing::Test {
protected:
    void SetUp() override {
        rows.AddRow({QStringLiteral("Насосы"), 3, png(Qt::red)});
        rows.AddRow({QStringLiteral("Клапаны"), 5, png(Qt::blue)});
        rows.AddRow({QStringLiteral("Задвижки"), 2, QVariant()});
        rows.Open();
        frDataSets().Add(QStringLiteral("T.Rows"), &rows);
        report.ShowDialogs = false;
    }
    // The registry only holds a pointer to the member rows, so the name is removed before the
    // fixture that owns them is destroyed.
    void TearDown() override { frDataSets().Remove(QStringLiteral("T.Rows")); }
    // Each AddRow and AppendRecord call gives its values in this column order: NAME, QTY, PIC.
    MemoryTestDataSet rows{{{"NAME", ftString, 20}, {"QTY", ftInteger, 0}, {"PIC", ftBlob, 0}}};
    TfrReport report;
};

TEST_F(ReportObjects, ChartCollectsOnePointPerRecordAndPaints) {
    TfrPage* p = rpt::page(report);
    TfrBand* title = rpt::band(p, QStringLiteral("Title"), btReportTitle, 0, 220);
    auto* chart = new TfrChartView(&report);
    chart->SetName(QStringLiteral("Chart1"));
    chart->DataSet = QStringLiteral("T.Rows");
    chart->LabelExpression = QStringLiteral("[NAME]");
    chart->ValueExpression = QStringLiteral("[QTY] * 10");
    chart->ChartTitle = QStringLiteral("Остатки");
    chart->SetParent(title);
    // One chart is prepared three times. Each PrepareReport rebuilds the pages, so Objects[0] is
    // always the chart with the kind just set.
    for (TfrChartKind kind : {ckBar, ckLine, ckPie}) {
        chart->ChartType = kind;
        ASSERT_TRUE(report.PrepareReport());
        const TfrPreparedObject& o = report.PreparedReport().Pages[0].Objects[0];
        ASSERT_EQ(o.Kind, TfrObjectKind::Chart);
        const TfrChartData data = TfrChartData::Load(o.Data);
        EXPECT_EQ(data.Kind, int(kind));
        EXPECT_EQ(data.Labels, QStringList({"Насосы", "Клапаны", "Задвижки"}));
        // Values are QTY * 10, one per record in data set order: 3, 5, 2 give 30, 50, 20.
        EXPECT_EQ(data.Values, QList<double>({30, 50, 20}));
        // The image reaches 10 px past the chart's rect, so every sampled pixel lies inside it.
        QImage img(o.Rect.right() + 10, o.Rect.bottom() + 10, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        PaintPreparedPage(painter, report.PreparedReport(), 0);
        painter.end();
        int inked = 0;
        // Every third pixel of the rect is sampled. More than 100 non-white samples counts as the
        // chart having been drawn for that kind.
        for (int y = o.Rect.top(); y < o.Rect.bottom(); y += 3)
            for (int x = o.Rect.left(); x < o.Rect.right(); x += 3) inked += img.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(inked, 100) << "chart kind " << int(kind);
    }
    // An unknown field in the value expression stops preparation with an error instead of giving
    // an empty chart.
    chart->ValueExpression = QStringLiteral("[NOPE]");
    EXPECT_THROW(report.PrepareReport(), EReportError);
}

TEST_F(ReportObjects, PicturesLinesAndShapes) {
    TfrPage* p = rpt::page(report);
    TfrBand* md = rpt::band(p, QStringLiteral("Data"), btMasterData, 0, 40, QStringLiteral("T.Rows"));
    auto* fromField = new TfrPictureView(&report);
    fromField->SetName(QStringLiteral("Pic"));
    fromField->DataField = QStringLiteral("[T.Rows.\"PIC\"]");
    fromField->SetParent(md);
    auto* fixed = new TfrPictureView(&report);
    fixed->SetName(QStringLiteral("Logo"));
    fixed->Picture = png(Qt::green);
    fixed->Left = 120;
    fixed->SetParent(md);
    auto* line = new TfrLineView(&report);
    line->SetName(QStringLiteral("Line"));
    line->SetParent(md);
    auto* shape = new TfrShapeView(&report);
    shape->SetName(QStringLiteral("Shape"));
    shape->Shape = skRoundRectangle;
    shape->SetParent(md);
    ASSERT_TRUE(report.PrepareReport());
    const auto& objs = report.PreparedReport().Pages[0].Objects;
    // Four objects per record over three records. Within a record they follow child order (Pic,
    // Logo, Line, Shape), so indices 0, 4 and 8 are the field pictures.
    ASSERT_EQ(objs.size(), 12u);
    EXPECT_EQ(objs[0].Data, png(Qt::red));
    EXPECT_EQ(objs[4].Data, png(Qt::blue));
    // The third record's null PIC still yields an object, with empty data, which keeps the count
    // at 12.
    EXPECT_TRUE(objs[8].Data.isEmpty());
    EXPECT_EQ(objs[1].Data, png(Qt::green));
    EXPECT_EQ(objs[2].Kind, TfrObjectKind::Line);
    EXPECT_EQ(objs[3].Kind, TfrObjectKind::RoundRectangle);
    QImage img(report.PreparedReport().Pages[0].Width, 200, QImage::Format_RGB32);
    QPainter painter(&img);
    PaintPreparedPage(painter, report.PreparedReport(), 0);
    painter.end();
    // The first record's field picture is painted from its stored PNG, so its centre is red.
    const QPoint red = objs[0].Rect.center();
    EXPECT_EQ(QColor(img.pixel(red)), QColor(Qt::red));
}

TEST_F(ReportObjects, ColumnsFlowAndChildBands) {
    // Added to the fixture's three rows, this gives 203 records.
    for (int i = 0; i < 200; ++i) rows.AppendRecord({QStringLiteral("x%1").arg(i), i, QVariant()});
    TfrPage* p = rpt::page(report);
    p->Columns = 2;
    p->ColumnGap = 5;
    TfrBand* md = rpt::band(p, QStringLiteral("Data"), btMasterData, 0, 20, QStringLiteral("T.Rows"));
    rpt::memo(md, QStringLiteral("Name"), QStringLiteral("[NAME]"), 0, 100);
    // The child band prints after each master record: 20 px plus 10 px, so each record takes 30
    // px.
    md->ChildBand = QStringLiteral("Child");
    TfrBand* child = rpt::band(p, QStringLiteral("Child"), btChild, 30, 10);
    rpt::memo(child, QStringLiteral("Sub"), QStringLiteral("-"), 0, 100, 10);
    ASSERT_TRUE(report.PrepareReport());
    const TfrPreparedReport& r = report.PreparedReport();
    const auto& objs = r.Pages[0].Objects;
    EXPECT_EQ(objs[1].Text, QStringLiteral("-"));
    // Rect bottom is inclusive, so the child's memo starts on the pixel right after the master's
    // memo.
    EXPECT_EQ(objs[1].Rect.top(), objs[0].Rect.bottom() + 1);
    // The second column starts at the top, half a page to the right.
    const int left = TfrPage::MmToPx(10);
    const int columnWidth = (r.Pages[0].Width - 2 * left - TfrPage::MmToPx(5)) / 2;
    int second = -1;
    // Memos sit at Left 0, so objects in the first column start at the margin. The first object
    // further right opens the second column.
    for (size_t i = 0; i < objs.size() && second < 0; ++i)
        if (objs[i].Rect.left() > left) second = int(i);
    ASSERT_GT(second, 0);
    EXPECT_EQ(objs[size_t(second)].Rect.left(), left + columnWidth + TfrPage::MmToPx(5));
    EXPECT_EQ(objs[size_t(second)].Rect.top(), objs[0].Rect.top());
    // 2 columns × 34 = 68 records per page, and 203 records fill 68 + 68 + 67.
    EXPECT_EQ(r.PageCount(), 3);   // 203 records of 30 px, 34 to a column of 1047 px
}

TEST_F(ReportObjects, DialogPageValuesAndCancel) {
    auto* dlg = new TfrDialogPage(&report);
    dlg->SetName(QStringLiteral("Dialog1"));
    dlg->Caption = QStringLiteral("Отбор");
    auto* edit = new TfrEditControl(&report);
    edit->SetName(QStringLiteral("Who"));
    edit->SetParent(dlg);
    auto* check = new TfrCheckBoxControl(&report);
    check->SetName(QStringLiteral("Totals"));
    check->Caption = QStringLiteral("Итоги");
    check->Top = 40;
    check->SetParent(dlg);
    auto* cancel = new TfrButtonControl(&report);
    cancel->SetName(QStringLiteral("CancelBtn"));
    cancel->Kind = bkCancel;
    cancel->SetParent(dlg);
    // The memo reads the dialog controls by their names: Who as text and Totals as a boolean.
    rpt::memo(rpt::band(rpt::page(report), QStringLiteral("T"), btReportTitle, 0, 20), QStringLiteral("M"),
              QStringLiteral("[Who]: [IF(Totals, 'с итогами', 'без итогов')]"));
    // With dialogs on, PrepareReport shows the dialog page modally. The zero-delay timers below
    // run inside that modal loop.
    report.ShowDialogs = true;
    // The dialog is filled in and accepted as a user would.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Отбор"));
        // Widgets are found by object names equal to the control component names.
        d->findChild<QLineEdit*>(QStringLiteral("Who"))->setText(QStringLiteral("Иванов"));
        d->findChild<QCheckBox*>(QStringLiteral("Totals"))->setChecked(true);
        QPushButton* ok = nullptr;
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == u"OK") ok = b;
        ASSERT_TRUE(ok);   // added, since the page has only a cancel button
        ok->click();
    });
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.PreparedReport().Pages[0].Objects[0].Text, QStringLiteral("Иванов: с итогами"));
    // Accepting the dialog writes the entered value back into the edit component.
    EXPECT_EQ(edit->Text, QStringLiteral("Иванов"));
    // Cancel: nothing is built, the pages stay.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    // Cancelling makes PrepareReport return false and leaves the earlier prepared pages in place,
    // so the previous text is still there.
    EXPECT_FALSE(report.PrepareReport());
    EXPECT_EQ(report.PreparedReport().Pages[0].Objects[0].Text, QStringLiteral("Иванов: с итогами"));
}

}  // namespace
