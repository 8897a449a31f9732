// The preview window on the offscreen platform: zoom modes, page list and
// navigation, find, save and load of a prepared report, the export menu;
// printing to a PDF printer with a page range.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "platform/report/render/Preview.h"
#include "platform/report/render/Printing.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

TfrPreparedReport threePages() {
    TfrPreparedReport r;
    for (int p = 0; p < 3; ++p) {
        TfrPreparedPage page;
        TfrPreparedObject o;
        o.Rect = QRect(40, 40, 300, 20);
        o.Text = p == 2 ? QStringLiteral("Особый текст") : QStringLiteral("Страница %1").arg(p + 1);
        page.Objects.push_back(o);
        r.Pages.push_back(page);
    }
    return r;
}

int pdfPages(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

class ReportPreview : public ::testing::Test {
protected:
    void SetUp() override {
        form.resize(1000, 760);
        form.show();
        TfrPreviewForm::AskFileName = [this](QWidget*, const QString&, const QString&, bool) { return nextFile; };
    }
    void zoom(const QString& text) {
        form.ZoomBox->setCurrentText(text);
        emit form.ZoomBox->textActivated(text);
    }
    TfrPreparedReport report = threePages();
    TfrPreviewForm form{&report};
    QTemporaryDir dir;
    QString nextFile;
};

TEST_F(ReportPreview, ZoomModes) {
    QWidget* vp = form.Preview->viewport();
    zoom(QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(form.Preview->Scale(), 1.0);
    EXPECT_EQ(form.Preview->PageRect(0).width(), report.Pages[0].Width);
    zoom(QStringLiteral("Вся страница"));
    EXPECT_LE(form.Preview->PageRect(0).height(), vp->height());
    EXPECT_GT(form.Preview->PageRect(0).height(), vp->height() - 40);
    zoom(QStringLiteral("По ширине"));
    EXPECT_NEAR(form.Preview->PageRect(0).width(), vp->width() - 24, 2);
    zoom(QStringLiteral("37 %"));
    EXPECT_DOUBLE_EQ(form.Preview->Scale(), 0.37);
    zoom(QStringLiteral("чепуха"));   // not a zoom: nothing changes
    EXPECT_DOUBLE_EQ(form.Preview->Scale(), 0.37);
}

TEST_F(ReportPreview, NavigationAndPageList) {
    EXPECT_EQ(form.PageList->count(), 3);
    EXPECT_EQ(form.StatusLabel->text(), QStringLiteral("Страница 1 из 3"));
    EXPECT_FALSE(form.actPrior->isEnabled());
    form.actNext->trigger();
    EXPECT_EQ(form.Preview->CurrentPage(), 1);
    form.actLast->trigger();
    EXPECT_EQ(form.Preview->CurrentPage(), 2);
    EXPECT_FALSE(form.actNext->isEnabled());
    EXPECT_EQ(form.PageEdit->value(), 3);
    form.PageEdit->setValue(1);
    EXPECT_EQ(form.Preview->CurrentPage(), 0);
    form.PageList->setCurrentRow(1);
    EXPECT_EQ(form.Preview->CurrentPage(), 1);
    EXPECT_EQ(form.StatusLabel->text(), QStringLiteral("Страница 2 из 3"));
    EXPECT_EQ(form.PageList->currentRow(), 1);
}

// The keys the help names do what it says; F1 shows the help.
TEST_F(ReportPreview, KeysAndHelp) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));   // shortcuts need the active window
    form.Preview->setFocus();
    QTest::keyClick(form.Preview, Qt::Key_PageDown);
    EXPECT_EQ(form.Preview->CurrentPage(), 1);
    QTest::keyClick(form.Preview, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(form.Preview->CurrentPage(), 2);
    QTest::keyClick(form.Preview, Qt::Key_PageUp);
    EXPECT_EQ(form.Preview->CurrentPage(), 1);
    QTest::keyClick(form.Preview, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(form.Preview->CurrentPage(), 0);
    QTest::keyClick(form.Preview, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(form.FindEdit->hasFocus());

    ScopedMessageBoxes boxes;
    QTest::keyClick(form.Preview, Qt::Key_F1);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, QStringLiteral("Справка"));
    EXPECT_EQ(boxes->shown[0].text, TfrPreviewForm::HelpText());
    EXPECT_TRUE(boxes->shown[0].text.contains(QStringLiteral("PgUp")));
}

TEST_F(ReportPreview, FindMovesToTheMatchAndStartsOver) {
    EXPECT_TRUE(form.FindText(QStringLiteral("особый"), true));
    EXPECT_EQ(form.Preview->CurrentPage(), 2);
    EXPECT_FALSE(form.FindText(QStringLiteral("особый"), false));   // no second match
    EXPECT_TRUE(form.FindText(QStringLiteral("страница"), false));  // from the start again
    EXPECT_EQ(form.Preview->CurrentPage(), 0);
    EXPECT_TRUE(form.FindText(QStringLiteral("страница"), false));
    EXPECT_EQ(form.Preview->CurrentPage(), 1);
}

TEST_F(ReportPreview, SaveLoadAndExportMenu) {
    nextFile = dir.filePath(QStringLiteral("r.frp"));
    form.actSave->trigger();
    report.Pages.resize(1);
    form.RefreshPages();
    EXPECT_EQ(form.PageList->count(), 1);
    form.actOpen->trigger();
    EXPECT_EQ(form.PageList->count(), 3);
    EXPECT_EQ(report.Pages[2].Objects[0].Text, QStringLiteral("Особый текст"));

    const QList<QAction*> exports = form.ExportButton->menu()->actions();
    ASSERT_EQ(exports.size(), 6);
    EXPECT_EQ(exports.last()->text(), QStringLiteral("Документ PDF (*.pdf)"));
    nextFile = dir.filePath(QStringLiteral("r.pdf"));
    exports.last()->trigger();
    EXPECT_EQ(pdfPages(nextFile), 3);
    nextFile = dir.filePath(QStringLiteral("r.csv"));
    exports[1]->trigger();
    EXPECT_TRUE(QFile::exists(nextFile));
}

TEST(ReportPrinting, RangeAndEmptyReports) {
    QTemporaryDir dir;
    TfrPreparedReport report = threePages();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("range.pdf")));
    ASSERT_TRUE(PrintPreparedReport(report, printer, 2, 3));
    EXPECT_EQ(pdfPages(printer.outputFileName()), 2);
    // An empty report that must not print writes nothing.
    report.Empty = true;
    report.PrintIfEmpty = false;
    printer.setOutputFileName(dir.filePath(QStringLiteral("empty.pdf")));
    EXPECT_FALSE(PrintPreparedReport(report, printer));
    EXPECT_FALSE(QFile::exists(printer.outputFileName()));
}

}  // namespace
