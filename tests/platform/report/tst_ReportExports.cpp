// Each export written and read back: CSV split on ";", the XLSX sheet XML
// with typed cells, HTML parsed as XML, RTF as text, PDF page count, text.
#include <gtest/gtest.h>

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "platform/core/Win1251.h"
#include "platform/report/export/Exports.h"
#include "platform/report/export/TableGrid.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/render/Printing.h"
#include "tests/platform/report/ZipReader.h"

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
    // Plain text: \uN? escapes decoded, control words dropped.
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
    EXPECT_TRUE(plain.contains(QStringLiteral("Запись 1\t1,5\t01.02.2024\n"))) << qPrintable(plain);
    EXPECT_TRUE(plain.contains(QStringLiteral("Отчет; \"итоги\" <&>")));
    EXPECT_EQ(bytes.count("\\page"), 1);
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

}  // namespace
