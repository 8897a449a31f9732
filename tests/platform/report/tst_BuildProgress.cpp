// A long report build shows its progress window: pages built so far and
// "Отмена". Cancelled (by the button, Esc or the title bar), the build ends
// and the prepared pages stay as they were; not cancelled, it makes the
// same pages as a build without the window. The designer's preview then
// opens nothing. The preview's exports show the same window; cancelled,
// they leave the file that was there.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/designer/DesignerForm.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/report/engine/Builder.h"
#include "platform/report/export/Exports.h"
#include "platform/report/prepared/Prepared.h"
#include "tests/support/BuildProgressWatch.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/WhenModal.h"

namespace {

constexpr int kRows = 60;

class BuildProgress : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= kRows; ++i) rows.AddRow({QStringLiteral("R%1").arg(i)});
        rows.Open();
        frDataSets().Add(QStringLiteral("T.Rows"), &rows);
        // A band of 200 px a record: a few records a page, a dozen pages.
        TfrBand* md = rpt::band(rpt::page(report), QStringLiteral("M"), btMasterData, 0, 200, QStringLiteral("T.Rows"));
        rpt::memo(md, QStringLiteral("NameMemo"), QStringLiteral("[LINE#]. [NAME]"));
        report.ShowDialogs = false;
    }
    void TearDown() override { frDataSets().Remove(QStringLiteral("T.Rows")); }

    // The pages a build makes without a progress window.
    QByteArray plainBuild() {
        TfrPreparedReport out;
        TfrReportBuilder(&report).Build(out);
        return out.Save();
    }
    // The data set the build walked can be walked again, whole.
    void expectRowsUsable() {
        ASSERT_TRUE(rows.Active());
        EXPECT_EQ(rows.State(), dsBrowse);
        int n = 0;
        for (rows.First(); !rows.Eof(); rows.Next()) ++n;
        EXPECT_EQ(n, kRows);
    }
    static bool progressWindowLeft() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TfrProgressForm*>(w)) return true;
        return false;
    }

    MemoryTestDataSet rows{{{"NAME", ftString, 20}}};
    TfrReport report;
};

TEST_F(BuildProgress, CancelledFromItsWindowTheBuildLeavesThePreparedPagesAsTheyWere) {
    const struct {
        const char* how;
        bool preparedBefore;
        std::function<void(TfrProgressForm*)> cancel;
    } cases[] = {
        {"Отмена", false, [](TfrProgressForm* f) { f->CancelBtn->click(); }},
        {"Esc", true, [](TfrProgressForm* f) { QTest::keyClick(f, Qt::Key_Escape); }},
        {"the title bar's close", true, [](TfrProgressForm* f) { f->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        report.PreparedReport().Clear();
        if (c.preparedBefore) {
            ASSERT_TRUE(report.PrepareReport());
        }
        const QByteArray before = report.PreparedReport().Save();
        bool prepared = true;
        {
            BuildProgressWatch watch;
            watch.CancelAt = 2;
            watch.Cancel = c.cancel;
            prepared = report.PrepareReport();
            EXPECT_EQ(watch.Title, "Построение отчета");
            EXPECT_EQ(watch.Button, "Отмена");
            EXPECT_EQ(watch.Modality, Qt::ApplicationModal);
            ASSERT_FALSE(watch.Labels.isEmpty()) << "no progress window";
            EXPECT_EQ(watch.Labels.front(), BuildProgressWatch::Pages(0));
            // Ended at once: no page after the cancel.
            EXPECT_EQ(watch.Labels.back(), BuildProgressWatch::Pages(2));
        }
        EXPECT_FALSE(prepared);
        EXPECT_EQ(report.PreparedReport().Save(), before);
        if (!c.preparedBefore) {
            EXPECT_EQ(report.PreparedReport().PageCount(), 0);
        }
        EXPECT_FALSE(progressWindowLeft());
        expectRowsUsable();
    }
}

TEST_F(BuildProgress, NotCancelledTheBuildCountsEveryPageAndMakesTheSamePages) {
    const QByteArray plain = plainBuild();
    BuildProgressWatch watch;
    ASSERT_TRUE(report.PrepareReport());
    const int pages = report.PreparedReport().PageCount();
    ASSERT_GT(pages, 5);
    EXPECT_EQ(report.PreparedReport().Save(), plain);
    ASSERT_FALSE(watch.Labels.isEmpty()) << "no progress window";
    EXPECT_EQ(watch.Labels.front(), BuildProgressWatch::Pages(0));
    EXPECT_EQ(watch.Labels.back(), BuildProgressWatch::Pages(pages));
    for (const QString& label : watch.Labels) {
        const int n = label.section(u' ', -1).toInt();
        EXPECT_TRUE(label == BuildProgressWatch::Pages(n) && n >= 0 && n <= pages) << label.toStdString();
    }
    EXPECT_FALSE(progressWindowLeft());
}

// One long step, a memo of text functions over a text at the bound on the
// title: the window shows while it runs, before any page is done, and
// "Отмена" ends the build there.
TEST_F(BuildProgress, TheWindowShowsAndCancelsInsideOneLongStep) {
    TfrReport r;
    for (int i = 1; i < 21; ++i) r.Dictionary()->Variables.Add(QStringLiteral("v%1=v%2 + v%2").arg(i).arg(i + 1));
    r.Dictionary()->Variables.Add(QStringLiteral("v21='x'"));
    rpt::memo(rpt::band(rpt::page(r), QStringLiteral("Title"), btReportTitle, 0, 20), QStringLiteral("Terms"),
              u'[' + QStringList(10, QStringLiteral("LENGTH(UPPERCASE(v1)) + POS('y', LOWERCASE(v1))")).join(u'+') + u']');
    r.ShowDialogs = false;
    BuildProgressWatch watch;
    watch.CancelAt = 0;
    EXPECT_FALSE(r.PrepareReport());
    EXPECT_EQ(watch.Labels, QStringList{BuildProgressWatch::Pages(0)});
    EXPECT_EQ(r.PreparedReport().PageCount(), 0);
    EXPECT_FALSE(progressWindowLeft());
}

// The designer's preview, run as the user runs it while the designer is
// up: the progress window belongs to the designer; cancelled, no preview
// opens, nothing is said, and the designer stays.
TEST_F(BuildProgress, DesignersPreviewCancelledOpensNothing) {
    ScopedMessageBoxes boxes;
    TfrDesigner designer;
    BuildProgressWatch watch;
    watch.CancelAt = 1;
    QWidget* designerWindow = nullptr;
    bool designerStayed = false;
    WhenModal([&](QDialog* d) {
        auto* form = dynamic_cast<TfrDesignerForm*>(d);
        ASSERT_NE(form, nullptr);
        designerWindow = form;
        form->actPreview->trigger();
        designerStayed = form->isVisible();
    });
    report.DesignReport();
    ASSERT_FALSE(watch.Labels.isEmpty()) << "no progress window";
    EXPECT_EQ(watch.Labels.front(), BuildProgressWatch::Pages(0));
    EXPECT_EQ(watch.Labels.back(), BuildProgressWatch::Pages(1));
    EXPECT_EQ(watch.Parent, designerWindow);
    EXPECT_EQ(watch.Previews, 0);
    EXPECT_TRUE(designerStayed);
    EXPECT_EQ(report.PreparedReport().PageCount(), 0);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    expectRowsUsable();
}

// An export from the preview shows the build's window with its own title
// and count; "Отмена" stops it and the file that was there stays, with
// nothing left beside it; not cancelled, it counts every page and its
// window is gone before the export ends.
TEST_F(BuildProgress, PreviewExportsShowTheWindowAndStopOnCancel) {
    ScopedMessageBoxes boxes;
    ASSERT_TRUE(report.PrepareReport());
    const int pages = report.PreparedReport().PageCount();
    ASSERT_GT(pages, 5);
    TfrPreviewForm preview(&report.PreparedReport());
    // -1: PDF; then the filters of the menu (the spreadsheet among them).
    QList<int> filters{-1};
    for (int i = 0; i < frExportFilters().size(); ++i) filters << i;
    for (int filter : filters) {
        const QString ext = filter < 0 ? QStringLiteral("pdf") : frExportFilters()[filter]->Extension();
        SCOPED_TRACE(ext.toStdString());
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("r.") + ext);
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier contents");
        }
        {
            BuildProgressWatch watch;
            watch.CancelAt = 3;
            preview.ExportReport(filter, file);
            EXPECT_EQ(watch.Title, "Экспорт отчета");
            EXPECT_EQ(watch.Button, "Отмена");
            ASSERT_FALSE(watch.Labels.isEmpty()) << "no progress window";
            EXPECT_EQ(watch.Labels.front(), "Выгружено страниц: 0");
            EXPECT_EQ(watch.Labels.back(), "Выгружено страниц: 3");
        }
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("earlier contents"));
        written.close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.") + ext});
        EXPECT_FALSE(progressWindowLeft());
        {
            BuildProgressWatch watch;
            preview.ExportReport(filter, file);
            ASSERT_FALSE(watch.Labels.isEmpty()) << "no progress window";
            EXPECT_EQ(watch.Labels.back(), QStringLiteral("Выгружено страниц: %1").arg(pages));
        }
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_NE(written.readAll(), QByteArray("earlier contents"));
        EXPECT_FALSE(progressWindowLeft());
    }
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

}  // namespace
