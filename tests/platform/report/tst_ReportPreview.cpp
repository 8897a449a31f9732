// The preview window on the offscreen platform: zoom modes, page list and
// navigation, find, save and load of a prepared report, the export menu;
// printing to a PDF printer with a page range; long texts laid out only as
// far as they show, once, and painted as the painter's own text drawing
// paints them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <climits>
#include <QPainter>
#include <QImage>
#include <QDataStream>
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

#include "platform/report/model/ReportModel.h"
#include "platform/report/render/PagePainter.h"
#include "platform/report/render/Preview.h"
#include "platform/report/render/Printing.h"
#include "platform/report/render/TextLayouts.h"
#include "platform/report/engine/Builder.h"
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
    // The editors of the toolbar leave Ctrl+Home and Ctrl+End to the window.
    for (QWidget* editor : {static_cast<QWidget*>(form.ZoomBox), static_cast<QWidget*>(form.PageEdit),
                            static_cast<QWidget*>(form.FindEdit)}) {
        SCOPED_TRACE(editor->metaObject()->className());
        editor->setFocus();
        ASSERT_TRUE(editor->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(form.Preview->CurrentPage(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(form.Preview->CurrentPage(), 0);
    }
    EXPECT_EQ(form.ZoomBox->currentText(), QStringLiteral("По ширине"));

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

// Words up to `length` characters, ending in a run of letters with no blank.
QString words(qsizetype length) {
    QString text;
    text.reserve(length);
    for (int i = 0; text.size() + 12 <= length; ++i) text += QStringLiteral("слово%1 ").arg(i % 100);
    return text + QString(length - text.size(), u'ж');
}

// A page of texts at the bound, one under another, each a line high.
TfrPreparedReport longTexts(int count) {
    const QString text = words(TfrPreparedReport::MaxTextLength);
    TfrPreparedReport r;
    TfrPreparedPage page;
    for (int i = 0; i < count; ++i) {
        TfrPreparedObject o;
        o.Rect = QRect(40, 40 + i * 20, 700, 20);
        o.Text = text;
        page.Objects.push_back(o);
    }
    r.Pages.push_back(page);
    return r;
}

// Each text laid out once, and only its first lines: a text at the bound
// costs a few thousand characters, not a million, and a repaint costs
// nothing. At 200 % only the texts in view are laid out; a scroll lays out
// the ones it brings into view and no other.
TEST(PreviewPainting, LongTextsAreLaidOutOnceAndOnlyAsFarAsTheyShow) {
    constexpr int kTexts = 50;
    TfrPreparedReport report = longTexts(kTexts);
    {
        TfrPreviewForm form(&report);
        form.resize(1000, 760);
        form.Preview->SetZoomMode(TfrPreviewWidget::zmWholePage);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.Preview->viewport()->repaint();
        const TfrTextLayouts& made = form.Preview->TextLayouts();
        EXPECT_EQ(made.LayoutsMade, kTexts);
        const qint64 chars = made.CharactersLaidOut;
        EXPECT_LT(chars, kTexts * 20000) << "a text laid out beyond what its rectangle shows";
        form.Preview->viewport()->repaint();
        EXPECT_EQ(made.LayoutsMade, kTexts);
        EXPECT_EQ(made.CharactersLaidOut, chars);
    }
    TfrPreviewForm form(&report);
    form.resize(1000, 760);
    form.Preview->SetZoom(2.0);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.Preview->viewport()->repaint();
    const TfrTextLayouts& made = form.Preview->TextLayouts();
    const qint64 inView = made.LayoutsMade;
    EXPECT_GT(inView, 0);
    EXPECT_LT(inView, kTexts / 2);
    QScrollBar* bar = form.Preview->verticalScrollBar();
    bar->setValue(bar->value() + 200);   // 100 page pixels: five more texts
    form.Preview->viewport()->repaint();
    EXPECT_GE(made.LayoutsMade, inView + 4);
    EXPECT_LE(made.LayoutsMade, inView + 6);
    bar->setValue(0);
    form.Preview->viewport()->repaint();
    EXPECT_LE(made.LayoutsMade, inView + 6);
}

// What a text shows is what the painter's own text drawing shows: a short
// text whole, in every alignment and wrapping; a long one as the same
// drawing shows its first thousand characters.
TEST(PreviewPainting, TextsPaintAsThePainterDrawsThem) {
    struct Case {
        const char* what;
        QString text;
        quint8 alignment, vAlignment;
        bool wordWrap;
    };
    const QString longText = words(TfrPreparedReport::MaxTextLength);
    const QString twoLines = QStringLiteral("Первая строка\r\nвторая строка");
    const Case cases[] = {
        {"short, left", QStringLiteral("Итого за месяц"), 0, 0, true},
        {"short, right, middle", QStringLiteral("12 345,67"), 1, 1, true},
        {"short, centred, bottom", QStringLiteral("Заголовок"), 2, 2, true},
        {"two lines, centred, no wrap", twoLines, 2, 1, false},
        {"wrapped, justified", words(300), 3, 0, true},
        {"long, left", longText, 0, 0, true},
        {"long, right, middle", longText, 1, 1, true},
        {"long, justified", longText, 3, 2, true},
        {"long, no wrap", longText, 0, 0, false},
        {"long run of letters", QString(TfrPreparedReport::MaxTextLength, u'ж'), 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrPreparedReport report;
        TfrPreparedStyle style;
        style.Alignment = c.alignment;
        style.VAlignment = c.vAlignment;
        style.WordWrap = c.wordWrap;
        TfrPreparedObject o;
        o.Style = report.AddStyle(style);
        o.Rect = QRect(20, 20, 300, 60);
        o.Text = c.text;
        TfrPreparedPage page;
        page.Width = 340, page.Height = 100;
        page.Objects.push_back(o);
        report.Pages.push_back(page);

        QImage ours(340, 100, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&ours);
            PaintPreparedPage(p, report, 0);
        }
        QImage drawn(340, 100, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&drawn);
            p.fillRect(drawn.rect(), Qt::white);
            p.setFont(PreparedFont(style));
            p.setPen(Qt::black);
            int flags = c.alignment == 1 ? Qt::AlignRight : c.alignment == 2 ? Qt::AlignHCenter
                                                          : c.alignment == 3 ? Qt::AlignJustify : Qt::AlignLeft;
            flags |= c.vAlignment == 1 ? Qt::AlignVCenter : c.vAlignment == 2 ? Qt::AlignBottom : Qt::AlignTop;
            QTextOption option{Qt::Alignment(flags)};
            option.setWrapMode(c.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
            p.drawText(QRectF(o.Rect).adjusted(kTextPadding, kTextPadding, -kTextPadding, -kTextPadding),
                       c.text.left(1000), option);
        }
        EXPECT_TRUE(ours == drawn);
    }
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

// Stopped from its progress hook, printing goes no further.
TEST(ReportPrinting, StoppedFromTheProgressHook) {
    QTemporaryDir dir;
    TfrPreparedReport report = threePages();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("stopped.pdf")));
    std::vector<int> calls;
    EXPECT_THROW(PrintPreparedReport(report, printer, 0, 0,
                                     [&](int pages) {
                                         calls.push_back(pages);
                                         if (pages == 2) throw EReportCancelled();
                                     }),
                 EReportCancelled);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    // Not stopped, the hook hears of every page and of the end.
    calls.clear();
    printer.setOutputFileName(dir.filePath(QStringLiteral("whole.pdf")));
    ASSERT_TRUE(PrintPreparedReport(report, printer, 0, 0, [&](int pages) { calls.push_back(pages); }));
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(pdfPages(printer.outputFileName()), 3);
}

// Prepared files whose sizes or positions no page could hold are refused
// whole on load; the largest ones accepted paint without trouble.
TEST(PreparedFiles, DamagedGeometryIsRefusedAndTheLargestValidPaints) {
    struct Case {
        const char* what;
        QRect rect;
        int fontHeight, frameWidth, lineWidth;
        bool valid;
    };
    const int big = 100000;
    const Case cases[] = {
        {"ordinary", QRect(40, 40, 300, 20), -13, 1, 1, true},
        {"line drawn up and left", QRect(QPoint(300, 300), QPoint(40, 40)), -13, 1, 1, true},
        {"largest", QRect(-big, -big, big, big), -2000, 1000, 1000, true},
        {"left far out", QRect(2000000000, 40, 10, 10), -13, 1, 1, false},
        {"top far out", QRect(40, -big - 1, 10, 10), -13, 1, 1, false},
        {"too wide", QRect(0, 0, big + 2, 10), -13, 1, 1, false},
        {"corners across the range", QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX)), -13, 1, 1, false},
        {"font height INT_MIN", QRect(40, 40, 300, 20), INT_MIN, 1, 1, false},
        {"font height huge", QRect(40, 40, 300, 20), 2001, 1, 1, false},
        {"frame width negative", QRect(40, 40, 300, 20), -13, -1, 1, false},
        {"line width huge", QRect(40, 40, 300, 20), -13, 1, 1 << 30, false},
    };
    const TfrPreparedReport before = threePages();
    const QByteArray beforeBytes = before.Save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrPreparedReport bad;
        TfrPreparedStyle style;
        style.FontHeight = c.fontHeight;
        style.FrameWidth = c.frameWidth;
        style.Frame = 0xF;
        style.FillColor = clYellow;
        style.LineWidth = c.lineWidth;
        TfrPreparedPage page;
        for (TfrObjectKind kind : {TfrObjectKind::Text, TfrObjectKind::Line, TfrObjectKind::Ellipse,
                                   TfrObjectKind::Picture, TfrObjectKind::Chart}) {
            TfrPreparedObject o;
            o.Kind = kind;
            o.Style = bad.AddStyle(style);
            o.Rect = c.rect;
            o.Text = QStringLiteral("Текст");
            page.Objects.push_back(o);
        }
        bad.Pages.push_back(page);
        TfrPreparedReport loaded = before;
        if (!c.valid) {
            EXPECT_THROW(loaded.Load(bad.Save()), EReportError);
            EXPECT_EQ(loaded.Save(), beforeBytes);
            continue;
        }
        ASSERT_NO_THROW(loaded.Load(bad.Save()));
        EXPECT_EQ(loaded.Save(), bad.Save());
        for (double zoom : {0.1, 1.0, 8.0}) {
            QImage image(200, 200, QImage::Format_ARGB32);
            QPainter p(&image);
            p.scale(zoom, zoom);
            PaintPreparedPage(p, loaded, 0);
        }
    }
}

// Files of the first version (no display formats) still read.
TEST(PreparedFiles, FirstVersionFilesRead) {
    QByteArray bytes("JAPREP");
    {
        QDataStream out(&bytes, QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_0);
        out << quint32(1) << QStringLiteral("Старый") << false << true << quint32(1);
        const TfrPreparedStyle s;
        out << s.FontName << qint32(s.FontHeight) << qint32(s.FontColor) << s.FontStyle << s.Alignment
            << s.VAlignment << s.WordWrap << s.Frame << qint32(s.FrameWidth) << qint32(s.FrameColor)
            << qint32(s.FillColor) << qint32(s.LineWidth) << qint32(s.LineColor);
        out << quint32(1) << qint32(794) << qint32(1123) << quint32(1);
        out << quint8(0) << qint32(0) << QRect(40, 40, 100, 20) << QStringLiteral("12,5") << quint8(2) << 12.5
            << QByteArray();
    }
    TfrPreparedReport r;
    r.Load(bytes);
    EXPECT_EQ(r.Title, QStringLiteral("Старый"));
    ASSERT_EQ(r.PageCount(), 1);
    ASSERT_EQ(r.Pages[0].Objects.size(), 1u);
    EXPECT_EQ(r.Pages[0].Objects[0].Value, QVariant(12.5));
    EXPECT_TRUE(r.Pages[0].Objects[0].Format.isEmpty());
    // Saved again, it is a file of the current version with the same content.
    TfrPreparedReport again;
    again.Load(r.Save());
    EXPECT_EQ(again.Save(), r.Save());
}

}  // namespace
