// Each export written and read back: CSV split on ";", the XLSX sheet XML
// with typed cells, HTML parsed as XML, RTF as text, PDF page count, text;
// each stopped from its progress hook.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "platform/core/Win1251.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/engine/Builder.h"
#include "platform/report/export/ExcelFormat.h"
#include "platform/report/export/Exports.h"
#include "platform/report/export/TableGrid.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/render/Printing.h"
#include "tests/platform/report/ZipReader.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {

TfrPreparedObject text(int x, int y, int w, const QString& t, const QVariant& value = {}) {
    TfrPreparedObject o;
    o.Rect = QRect(x, y, w, 20);
    o.Text = t;
    o.Value = value;
    return o;
}

// Two pages: a title spanning both columns, then name/amount/date rows.
TfrPreparedReport sample() {
    TfrPreparedReport r;
    r.Title = QStringLiteral("Проба");
    for (int p = 0; p < 2; ++p) {
        TfrPreparedPage page;
        if (p == 0) page.Objects.push_back(text(38, 38, 600, QStringLiteral("Отчет; \"итоги\" <&>")));
        for (int i = 0; i < 2; ++i) {
            const int n = p * 2 + i + 1, y = 70 + i * 20;
            page.Objects.push_back(text(38, y, 200, QStringLiteral("Запись %1").arg(n)));
            page.Objects.push_back(text(240, y, 100, QStringLiteral("%1,5").arg(n), double(n) + 0.5));
            page.Objects.push_back(text(341, y, 100, QStringLiteral("0%1.02.2024").arg(n), QDate(2024, 2, n)));
        }
        TfrPreparedObject line;
        line.Kind = TfrObjectKind::Line;
        line.Rect = QRect(38, 120, 400, 0);
        page.Objects.push_back(line);
        r.Pages.push_back(page);
    }
    return r;
}

QByteArray readFile(const QString& name) {
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(name);
    return f.readAll();
}

// RTF as plain text: \uN? escapes decoded, paragraphs and tabs as line
// breaks and tabs, other control words dropped.
QString rtfPlainText(const QByteArray& bytes) {
    QString plain;
    const QString s = QString::fromLatin1(bytes);
    static const QRegularExpression token(QStringLiteral("\\\\u(-?\\d+)\\?|\\\\([a-z]+)-?\\d* ?|\\\\([\\\\{}])|([{}])|(.)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (auto it = token.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        if (m.hasCaptured(1)) plain += QChar(char16_t(m.captured(1).toInt()));
        else if (m.captured(2) == u"par") plain += u'\n';
        else if (m.captured(2) == u"tab") plain += u'\t';
        else if (m.hasCaptured(3)) plain += m.captured(3);
        else if (m.hasCaptured(5) && m.captured(5) != u"\n") plain += m.captured(5);
    }
    return plain;
}

// The texts of the HTML export's cells.
QStringList htmlCells(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    QStringList cells;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"td") cells << xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    return cells;
}

// The shared strings of an XLSX workbook, unescaped.
QStringList xlsxStrings(const QByteArray& zip) {
    QXmlStreamReader xml(ZipMember(zip, QStringLiteral("xl/sharedStrings.xml")));
    QStringList out;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"t") out << xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    return out;
}

class ReportExports : public ::testing::Test {
protected:
    QString path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    TfrPreparedReport report = sample();
};

TEST_F(ReportExports, GridMakesColumnsFromLeftEdges) {
    const TfrTableGrid g = TfrTableGrid::Build(report);
    EXPECT_EQ(g.ColumnX, (std::vector<int>{38, 240, 341}));   // 341 is not snapped to 340: 1 px from nothing
    EXPECT_EQ(g.RowCount, 5);
    EXPECT_EQ(g.PageFirstRow, (std::vector<int>{0, 3}));
    EXPECT_EQ(g.Cells.front().ColSpan, 3);
}

TEST_F(ReportExports, CsvSplitsOnSemicolonAndQuotes) {
    TfrCSVExport csv;
    csv.ExportTo(report, path("r.csv"));
    const QStringList lines = cp1251::toUnicode(readFile(path("r.csv"))).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 6);   // five rows and the empty text after the last break
    EXPECT_EQ(lines[0], QStringLiteral("\"Отчет; \"\"итоги\"\" <&>\";;"));
    EXPECT_EQ(lines[1].split(u';'), QStringList({"Запись 1", "1,5", "01.02.2024"}));
    EXPECT_EQ(lines[4].split(u';'), QStringList({"Запись 4", "4,5", "04.02.2024"}));
}

TEST_F(ReportExports, XlsxCellsAreTypedNumbersAndDates) {
    TfrOLEExcelExport xlsx;
    xlsx.ExportTo(report, path("r.xlsx"));
    const QByteArray zip = readFile(path("r.xlsx"));
    const QString sheet = QString::fromUtf8(ZipMember(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString strings = QString::fromUtf8(ZipMember(zip, QStringLiteral("xl/sharedStrings.xml")));
    ASSERT_FALSE(sheet.isEmpty());
    // B2 holds the number 1.5, C2 the date 2024-02-01 as a serial day number.
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B2\"[^>]*><v>1.5</v></c>")))) << qPrintable(sheet);
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C2\" s=\"\\d+\"><v>45323</v></c>"))));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"A2\" t=\"s\">"))));
    EXPECT_TRUE(strings.contains(QStringLiteral("Запись 4")));
    EXPECT_TRUE(strings.contains(QStringLiteral("Отчет; \"итоги\" &lt;&amp;&gt;")));
    // Merged cells only when asked for.
    EXPECT_FALSE(sheet.contains(QStringLiteral("<mergeCell ")));
    xlsx.MergeCells = true;
    xlsx.ExportTo(report, path("m.xlsx"));
    EXPECT_TRUE(QString::fromUtf8(ZipMember(readFile(path("m.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml")))
                    .contains(QStringLiteral("<mergeCell ref=\"A1:C1\"/>")));
}

TEST_F(ReportExports, HtmlIsOneWellFormedTable) {
    TfrHTMLTableExport html;
    html.ExportTo(report, path("r.html"));
    QXmlStreamReader xml(readFile(path("r.html")));
    int rows = 0;
    QStringList cells;
    QString colspan;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"tr") ++rows;
        if (xml.name() == u"td") {
            if (cells.isEmpty()) colspan = xml.attributes().value(QStringLiteral("colspan")).toString();
            cells << xml.readElementText();
        }
    }
    ASSERT_FALSE(xml.hasError()) << qPrintable(xml.errorString());
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(cells.size(), 13);   // the title spans three columns
    EXPECT_EQ(cells[0], QStringLiteral("Отчет; \"итоги\" <&>"));
    EXPECT_EQ(colspan, QStringLiteral("3"));
    EXPECT_EQ(cells[2], QStringLiteral("1,5"));
}

TEST_F(ReportExports, RtfReadsAsText) {
    TfrRtfAdvExport rtf;
    rtf.ExportTo(report, path("r.rtf"));
    const QByteArray bytes = readFile(path("r.rtf"));
    ASSERT_TRUE(bytes.startsWith("{\\rtf1"));
    EXPECT_EQ(bytes.count('{'), bytes.count('}'));
    const QString plain = rtfPlainText(bytes);
    EXPECT_TRUE(plain.contains(QStringLiteral("Запись 1\t1,5\t01.02.2024\n"))) << qPrintable(plain);
    EXPECT_TRUE(plain.contains(QStringLiteral("Отчет; \"итоги\" <&>")));
    EXPECT_EQ(bytes.count("\\page"), 1);
}

// "Open after export" on a desktop with no program for the file: nothing on
// the search path can open it and no desktop session names one, so Qt's
// desktop services answer that they could not open it. The file is written
// and the user is told where it is and why it did not open.
TEST_F(ReportExports, RtfOpenedAfterExportWithNoProgramForItSaysWhereTheFileIs) {
    QTemporaryDir emptyPath;
    const char* const names[] = {"PATH", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                 "GNOME_DESKTOP_SESSION_ID", "BROWSER", "DEFAULT_BROWSER"};
    QList<QPair<const char*, QByteArray>> kept;
    for (const char* n : names) {
        if (qEnvironmentVariableIsSet(n)) kept.append({n, qgetenv(n)});
        qunsetenv(n);
    }
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    ScopedMessageBoxes boxes;
    TfrRtfAdvExport rtf;
    rtf.OpenAfterExport = true;
    rtf.ExportTo(report, path("o.rtf"));
    qunsetenv("PATH");
    for (const auto& [n, v] : kept) qputenv(n, v);

    EXPECT_TRUE(readFile(path("o.rtf")).startsWith("{\\rtf1"));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, kCaptionWarning);
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(boxes->lastText(),
              "Файл сохранён: " + QDir::toNativeSeparators(QFileInfo(path("o.rtf")).absoluteFilePath()) +
                  "\nОткрыть его нечем: в системе не назначена программа, открывающая такие файлы. "
                  "Откройте файл нужной программой сами.");

    // Without the setting nothing is opened and nothing is said.
    boxes->clear();
    TfrRtfAdvExport quiet;
    quiet.ExportTo(report, path("q.rtf"));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(ReportExports, TextAndPdf) {
    TfrTextExport txt;
    txt.ExportTo(report, path("r.txt"));
    const QStringList lines = cp1251::toUnicode(readFile(path("r.txt"))).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[1], QStringLiteral("Запись 1") + QString(28 - 8, u' ') + QStringLiteral("1,5") +
                            QString(12, u' ') + QStringLiteral("01.02.2024"));
    EXPECT_TRUE(lines[3].startsWith(QChar(0x0C)));   // the second page begins with a form feed

    ExportPreparedToPdf(report, path("r.pdf"));
    const QByteArray pdf = readFile(path("r.pdf"));
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(QString::fromLatin1(pdf).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), 2);
}

// Texts a few pixels apart (or on top of each other) all reach every
// table export, each in a cell of its own.
TEST_F(ReportExports, CloseTextsAllReachEveryExport) {
    struct Case {
        const char* what;
        QPoint a, b;
    };
    const Case cases[] = {
        {"2 px below", {40, 40}, {40, 42}},
        {"1 px right", {40, 40}, {41, 40}},
        {"1 px right and below", {40, 40}, {41, 41}},
        {"same place", {40, 40}, {40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TfrPreparedReport r;
        TfrPreparedPage page;
        page.Objects.push_back(text(c.a.x(), c.a.y(), 100, QStringLiteral("Первый")));
        page.Objects.push_back(text(c.b.x(), c.b.y(), 100, QStringLiteral("Второй")));
        page.Objects.push_back(text(200, 40, 100, QStringLiteral("Справа")));
        r.Pages.push_back(page);
        const QStringList want{"Первый", "Второй", "Справа"};

        TfrTextExport txt;
        txt.ExportTo(r, path("c.txt"));
        const QString plain = cp1251::toUnicode(readFile(path("c.txt")));
        TfrCSVExport csv;
        csv.ExportTo(r, path("c.csv"));
        QStringList csvCells;
        for (const QString& line : cp1251::toUnicode(readFile(path("c.csv"))).split(QStringLiteral("\r\n")))
            csvCells << line.split(u';');
        TfrHTMLTableExport html;
        html.ExportTo(r, path("c.html"));
        const QStringList htmlTexts = htmlCells(readFile(path("c.html")));
        TfrOLEExcelExport xlsx;
        xlsx.ExportTo(r, path("c.xlsx"));
        const QStringList xlsxTexts = xlsxStrings(readFile(path("c.xlsx")));
        TfrRtfAdvExport rtf;
        rtf.ExportTo(r, path("c.rtf"));
        const QString rtfText = rtfPlainText(readFile(path("c.rtf")));
        for (const QString& w : want) {
            EXPECT_EQ(plain.count(w), 1) << qPrintable(w);
            EXPECT_EQ(csvCells.count(w), 1) << qPrintable(w);
            EXPECT_EQ(htmlTexts.count(w), 1) << qPrintable(w);
            EXPECT_EQ(xlsxTexts.count(w), 1) << qPrintable(w);
            EXPECT_EQ(rtfText.count(w), 1) << qPrintable(w);
        }
        // The upper (or first) text keeps the row of the text beside it.
        const TfrTableGrid g = TfrTableGrid::Build(r);
        EXPECT_EQ(g.RowCount, 2);
        EXPECT_EQ(g.Cells.size(), 3u);
        EXPECT_EQ(g.Cells[0].Object->Text, QStringLiteral("Первый"));
        EXPECT_EQ(g.Cells[0].Row, g.Cells[1].Row);
    }
}

// A text longer than a cell holds is cut to the limit and the user told;
// the workbook is whole and nothing else is left beside it.
TEST_F(ReportExports, XlsxCutsOverlongTextAndSaysSo) {
    TfrPreparedReport r;
    TfrPreparedPage page;
    const QString longText = QString(99999, u'ж') + u'!';
    page.Objects.push_back(text(40, 40, 100, longText));
    page.Objects.push_back(text(40, 60, 100, QStringLiteral("после")));
    r.Pages.push_back(page);
    ScopedMessageBoxes boxes;
    TfrOLEExcelExport xlsx;
    xlsx.ExportTo(r, path("long.xlsx"));
    const QStringList strings = xlsxStrings(readFile(path("long.xlsx")));
    ASSERT_EQ(strings.size(), 2);
    EXPECT_EQ(strings[0], QString(32767, u'ж'));
    EXPECT_EQ(strings[1], QStringLiteral("после"));
    const QString sheet = QString::fromUtf8(ZipMember(readFile(path("long.xlsx")), QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"A2\" t=\"s\"><v>1</v></c>"))) << qPrintable(sheet.left(2000));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, kCaptionWarning);
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(boxes->shown[0].text.contains(QStringLiteral("32767"))) << qPrintable(boxes->shown[0].text);
    EXPECT_TRUE(boxes->shown[0].text.contains(QStringLiteral("A1")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"long.xlsx"});
    // Texts that fit say nothing.
    boxes->clear();
    xlsx.ExportTo(report, path("r.xlsx"));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// A writer that fails half-way leaves the file that was there as it was and
// no temporary file beside it; so does a target that cannot be replaced.
TEST_F(ReportExports, FailedWritesLeaveNoPartialFile) {
    {
        QFile old(path("r.xlsx"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    EXPECT_THROW(WriteReportFileWith(path("r.xlsx"),
                                     [](const QString& temp) {
                                         QFile f(temp);
                                         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                         f.write("PK half a workbook");
                                         f.close();
                                         throw EReportError(QStringLiteral("сбой"));
                                     }),
                 EReportError);
    EXPECT_EQ(readFile(path("r.xlsx")), QByteArray("old contents"));
    // A directory in the way: every export refuses and leaves nothing.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    TfrTextExport txt;
    TfrCSVExport csv;
    TfrHTMLTableExport html;
    TfrOLEExcelExport xlsx;
    TfrRtfAdvExport rtf;
    for (TfrExportFilter* f : std::initializer_list<TfrExportFilter*>{&txt, &csv, &html, &xlsx, &rtf}) {
        SCOPED_TRACE(qPrintable(f->ClassName()));
        EXPECT_THROW(f->ExportTo(report, path("taken")), EReportError);
    }
    EXPECT_THROW(ExportPreparedToPdf(report, path("taken")), EReportError);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"r.xlsx"});
    // Written whole, a file replaces the old one.
    xlsx.ExportTo(report, path("r.xlsx"));
    EXPECT_TRUE(readFile(path("r.xlsx")).startsWith("PK"));
}

TfrPreparedReport oneLinePages(int count) {
    TfrPreparedReport r;
    for (int i = 0; i < count; ++i) {
        TfrPreparedPage page;
        page.Objects.push_back(text(40, 40, 300, QStringLiteral("Строка %1").arg(i + 1)));
        r.Pages.push_back(std::move(page));
    }
    return r;
}

int pdfPageCount(const QByteArray& pdf) {
    int n = 0;
    static const QByteArray page("/Type /Page");
    for (qsizetype at = pdf.indexOf(page); at >= 0; at = pdf.indexOf(page, at + 1))
        if (at + page.size() < pdf.size() && pdf[at + page.size()] != 's') ++n;
    return n;
}

// The address sanitizer's allocator maps and poisons the PDF engine's two
// 10 MB buffers of every page anew, some tens of milliseconds a page; there
// the long export writes a tenth of the pages.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLongPdf = 1000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kLongPdf = 1000;
#else
constexpr int kLongPdf = 10000;
#endif
#else
constexpr int kLongPdf = 10000;
#endif

// 10,000 one-line pages to PDF: every page there, and the progress hook
// told of each page before it is written and of the end, in order.
TEST(ReportExportsProgress, TenThousandPagesToPdf) {
    constexpr int kPages = kLongPdf;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("r.pdf"));
    int calls = 0, last = -1;
    bool inOrder = true;
    ExportPreparedToPdf(oneLinePages(kPages), file, [&](int pages) {
        inOrder = inOrder && pages == last + 1;
        last = pages;
        ++calls;
    });
    EXPECT_EQ(calls, kPages + 1);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(last, kPages);
    const QByteArray pdf = readFile(file);
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_TRUE(pdf.trimmed().endsWith("%%EOF"));
    EXPECT_EQ(pdfPageCount(pdf), kPages);
}

// Stopped from its progress hook part-way, every export stops there and
// leaves no file under the name: the one that was there stays as it was,
// and nothing is left beside it.
TEST(ReportExportsProgress, StoppedPartWayLeavesTheEarlierFile) {
    constexpr int kPages = 10000, kStopAt = 100;
    const TfrPreparedReport report = oneLinePages(kPages);
    TfrTextExport txt;
    TfrCSVExport csv;
    TfrHTMLTableExport html;
    TfrOLEExcelExport xlsx;
    TfrRtfAdvExport rtf;
    const struct {
        const char* file;
        TfrExportFilter* filter;   // none: PDF
    } cases[] = {{"r.pdf", nullptr}, {"r.txt", &txt}, {"r.csv", &csv}, {"r.html", &html}, {"r.xlsx", &xlsx},
                 {"r.rtf", &rtf}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        QTemporaryDir dir;
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier contents");
        }
        int calls = 0;
        const auto stop = [&](int pages) {
            ++calls;
            if (pages == kStopAt) throw EReportCancelled();
        };
        if (c.filter) {
            c.filter->OnProgress = stop;
            EXPECT_THROW(c.filter->ExportTo(report, file), EReportCancelled);
        } else {
            EXPECT_THROW(ExportPreparedToPdf(report, file, stop), EReportCancelled);
        }
        EXPECT_EQ(calls, kStopAt + 1);
        EXPECT_EQ(readFile(file), QByteArray("earlier contents"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QString::fromLatin1(c.file)});
    }
}

// Display formats as the spreadsheet writes them.
TEST(ExcelFormats, DisplayFormatsMapToNumberFormats) {
    struct Case {
        const char* format;
        const char* excel;
    };
    const Case numbers[] = {
        {"#,##0.00", "#,##0.00"},
        {"0.000", "0.000"},
        {"0.00 'руб.'", "0.00 \"руб.\""},
        {"#,##0.00;-#,##0.00;\"ноль\"", "#,##0.00;-#,##0.00;\"ноль\""},
        {"0%", "0\"%\""},
        {"0.0E+00", "0.0E+00"},
        {"№ 0", "\"№\" 0"},
    };
    for (const Case& c : numbers)
        EXPECT_EQ(ExcelNumberFormat(QString::fromUtf8(c.format)), QString::fromUtf8(c.excel)) << c.format;
    const Case dates[] = {
        {"dd.mm.yyyy", "dd.mm.yyyy"},
        {"dd.mm.yyyy hh:nn", "dd.mm.yyyy hh:mm"},
        {"d/m/yy", "d\".\"m\".\"yy"},
        {"hh:nn:ss.zzz", "hh:mm:ss.000"},
        {"'на' dd.mm.yyyy", "\"на\" dd.mm.yyyy"},
        {"", "dd.mm.yyyy"},
    };
    for (const Case& c : dates)
        EXPECT_EQ(ExcelDateFormat(QString::fromUtf8(c.format), false), QString::fromUtf8(c.excel)) << c.format;
    EXPECT_EQ(ExcelDateFormat(QString(), true), QStringLiteral("dd.mm.yyyy h:mm:ss"));
    EXPECT_EQ(ExcelDateFormat(QStringLiteral("c"), true), QStringLiteral("dd.mm.yyyy h:mm:ss"));
    // Long runs of one letter, each taken in its pieces.
    EXPECT_EQ(ExcelDateFormat(QString(1 << 20, u'd') + u'y', false), QStringLiteral("dd").repeated(1 << 19) + "yy");
    EXPECT_EQ(ExcelDateFormat(QString(1 << 16, u'c'), false), QStringLiteral("dd.mm.yyyy").repeated(1 << 16));
}

// Numbers keep the format they were shown with, and the digits shown.
TEST_F(ReportExports, XlsxNumbersKeepTheirDisplayFormat) {
    TfrPreparedReport r;
    TfrPreparedPage page;
    const double sum = 488738.7800000002;
    page.Objects.push_back(text(40, 40, 100, QStringLiteral("488 738,78"), sum));
    page.Objects.back().Format = QStringLiteral("#,##0.00");
    page.Objects.push_back(text(40, 60, 100, QStringLiteral("488738,78"), sum));
    page.Objects.push_back(text(40, 80, 100, QStringLiteral("1234567890123"), qint64(1234567890123)));
    page.Objects.push_back(text(40, 100, 100, QStringLiteral("01.02.2024 13:05"), QDateTime(QDate(2024, 2, 1), QTime(13, 5))));
    page.Objects.back().Format = QStringLiteral("dd.mm.yyyy hh:nn");
    r.Pages.push_back(page);
    TfrOLEExcelExport xlsx;
    xlsx.ExportTo(r, path("n.xlsx"));
    const QByteArray zip = readFile(path("n.xlsx"));
    const QString sheet = QString::fromUtf8(ZipMember(zip, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString styles = QString::fromUtf8(ZipMember(zip, QStringLiteral("xl/styles.xml")));
    // The style index of a cell, and the format code that style names.
    auto formatOf = [&](const QString& cell) -> QString {
        const auto m = QRegularExpression(QStringLiteral("<c r=\"%1\"(?: s=\"(\\d+)\")?[^>]*><v>([^<]*)</v>").arg(cell))
                           .match(sheet);
        if (!m.hasMatch()) return QStringLiteral("<none>");
        if (m.captured(1).isEmpty()) return QStringLiteral("General");
        QXmlStreamReader xml(styles.toUtf8());
        QMap<QString, QString> codes;
        int xf = -1;
        bool inCellXfs = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"numFmt")
                codes[xml.attributes().value("numFmtId").toString()] = xml.attributes().value("formatCode").toString();
            if (xml.isStartElement() && xml.name() == u"cellXfs") inCellXfs = true;
            if (xml.isEndElement() && xml.name() == u"cellXfs") inCellXfs = false;
            if (inCellXfs && xml.isStartElement() && xml.name() == u"xf" && ++xf == m.captured(1).toInt()) {
                const QString id = xml.attributes().value("numFmtId").toString();
                return codes.value(id, QStringLiteral("builtin ") + id);
            }
        }
        return QStringLiteral("<no xf>");
    };
    auto valueOf = [&](const QString& cell) {
        return QRegularExpression(QStringLiteral("<c r=\"%1\"[^>]*><v>([^<]*)</v>").arg(cell)).match(sheet).captured(1);
    };
    EXPECT_EQ(formatOf("A1"), QStringLiteral("#,##0.00"));
    EXPECT_EQ(valueOf("A1"), QStringLiteral("488738.78"));
    EXPECT_EQ(formatOf("A2"), QStringLiteral("General"));
    EXPECT_EQ(valueOf("A2"), QStringLiteral("488738.78"));
    EXPECT_EQ(formatOf("A3"), QStringLiteral("0"));
    EXPECT_EQ(valueOf("A3"), QStringLiteral("1234567890123"));
    EXPECT_EQ(formatOf("A4"), QStringLiteral("dd.mm.yyyy hh:mm"));
}

// A built report hands each number's display format (the memo's, or the
// field's own for a bare field) to the spreadsheet.
TEST(ReportExportsBuilt, NumbersCarryTheFormatTheyWereShownWith) {
    MemoryTestDataSet rows{{{"PRICE", ftFloat, 0}}};
    for (double v : {0.1, 0.2, 488738.48}) rows.AddRow({v});
    rows.Open();
    rows.FieldByName(QStringLiteral("PRICE"))->DisplayFormat = QStringLiteral("0.000");
    frDataSets().Add(QStringLiteral("T.Prices"), &rows);
    TfrReport report;
    TfrPage* p = rpt::page(report);
    TfrBand* md = rpt::band(p, QStringLiteral("MasterData"), btMasterData, 40, 20, QStringLiteral("T.Prices"));
    rpt::memo(md, QStringLiteral("Own"), QStringLiteral("[PRICE]"));
    rpt::memo(md, QStringLiteral("Twice"), QStringLiteral("[PRICE * 2]"), 300)->DisplayFormat = QStringLiteral("#,##0.00");
    report.ShowDialogs = false;
    ASSERT_TRUE(report.PrepareReport());
    frDataSets().Remove(QStringLiteral("T.Prices"));
    const TfrPreparedReport& prepared = report.PreparedReport();
    QStringList formats;
    for (const TfrPreparedObject& o : prepared.Pages[0].Objects)
        if (o.Kind == TfrObjectKind::Text) formats << o.Format;
    EXPECT_EQ(formats, (QStringList{"0.000", "#,##0.00", "0.000", "#,##0.00", "0.000", "#,##0.00"}));
    QTemporaryDir dir;
    TfrOLEExcelExport xlsx;
    xlsx.ExportTo(prepared, dir.filePath(QStringLiteral("b.xlsx")));
    QFile f(dir.filePath(QStringLiteral("b.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString styles = QString::fromUtf8(ZipMember(f.readAll(), QStringLiteral("xl/styles.xml")));
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"0.000\""))) << qPrintable(styles);
    EXPECT_TRUE(styles.contains(QStringLiteral("formatCode=\"#,##0.00\"")));
}

}  // namespace
