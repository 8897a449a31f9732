/*
 * Four of the export writers live here: text, CSV, HTML and RTF each build a TfrTableGrid from the
 * prepared report and walk its rows through RowRanges(). While walking, each calls
 * TfrGridPages::AtRow on every row and Done() after the last, so OnProgress sees the pages in
 * order. Each writer builds the whole file in one QString and passes it to WriteReportFile only at
 * the end. Text and CSV are encoded in code page 1251, HTML in UTF-8, and RTF in Latin-1, since
 * rtfText leaves only ASCII. The filter list is the registered filters when there are any,
 * otherwise a static default set of five.
 */
#include "platform/report/export/Exports.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <memory>

#include "platform/core/Win1251.h"
#include "platform/report/export/TableGrid.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/prepared/Prepared.h"
#include "platform/ui/MessageBox.h"

namespace {
const QString kLineBreak = QStringLiteral("\r\n");

// Turns each line feed into a space, so a multi-line text stays on its row's single output line; a
// carriage return is left in place.
QString flatText(const QString& s) {
    QString t = s;
    t.replace(u'\n', u' ');
    return t;
}
}  // namespace

void TfrTextExport::ExportTo(const TfrPreparedReport& report, const QString& fileName) {
    const TfrTableGrid g = TfrTableGrid::Build(report);
    // Positions are measured from the first column, so the leftmost column lands at character 0.
    const int origin = g.ColumnX.empty() ? 0 : g.ColumnX.front();
    QString out;
    const auto rows = g.RowRanges();
    TfrGridPages pages(g, OnProgress);
    // Starts at 1 because PageFirstRow[0] is the first page, which needs no form feed before it.
    size_t page = 1;
    for (int r = 0; r < g.RowCount; ++r) {
        pages.AtRow(r);
        if (page < g.PageFirstRow.size() && g.PageFirstRow[page] == r) {
            out += QChar(0x0C);   // form feed between pages
            ++page;
        }
        QString line;
        for (size_t i = rows[size_t(r)].first; i < rows[size_t(r)].second; ++i) {
            const TfrGridCell& c = g.Cells[i];
            // Converts the pixel offset to a character column; with CharWidth 7, a column at x 70
            // and origin 0 gives pos 10. std::max(1, ...) keeps a zero or negative CharWidth from
            // dividing by zero.
            const int pos = std::max(0, (g.ColumnX[size_t(c.Col)] - origin) / std::max(1, CharWidth));
            // If the line already reaches pos because an earlier text was long, a single space is
            // added instead. Texts then shift right rather than overlap: a 12-character line and
            // pos 10 give one space, then the text.
            if (line.size() < pos) line += QString(pos - line.size(), u' ');
            else if (!line.isEmpty()) line += u' ';
            line += flatText(c.Object->Text);
        }
        out += line + kLineBreak;
    }
    pages.Done();
    WriteReportFile(fileName, cp1251::fromUnicode(out));
}

void TfrCSVExport::ExportTo(const TfrPreparedReport& report, const QString& fileName) {
    const TfrTableGrid g = TfrTableGrid::Build(report);
    const auto rows = g.RowRanges();
    const int columns = int(g.ColumnX.size());
    QString out;
    // Only texts holding the delimiter, a quote, CR or LF are quoted, with inner quotes doubled,
    // so a"b becomes "a""b".
    auto quoted = [this](const QString& s) {
        if (!s.contains(Delimiter) && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r')) return s;
        QString q = s;
        q.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return u'"' + q + u'"';
    };
    TfrGridPages pages(g, OnProgress);
    for (int r = 0; r < g.RowCount; ++r) {
        pages.AtRow(r);
        // Sized to the column count so empty cells still produce delimiters and every line has the
        // same number of fields. ColSpan is not used here.
        QStringList fields(columns);
        for (size_t i = rows[size_t(r)].first; i < rows[size_t(r)].second; ++i)
            fields[g.Cells[i].Col] = quoted(g.Cells[i].Object->Text);
        out += fields.join(Delimiter) + kLineBreak;
    }
    pages.Done();
    WriteReportFile(fileName, cp1251::fromUnicode(out));
}

void TfrHTMLTableExport::ExportTo(const TfrPreparedReport& report, const QString& fileName) {
    const TfrTableGrid g = TfrTableGrid::Build(report);
    const auto rows = g.RowRanges();
    const int columns = int(g.ColumnX.size());
    QString out;
    out += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head>\n"
                          "<meta charset=\"UTF-8\"/>\n<title>%1</title>\n"
                          "<style>table{border-collapse:collapse}td{border:1px solid #999;padding:2px 4px;"
                          "vertical-align:top}</style>\n</head>\n<body>\n<table>\n")
               .arg(report.Title.toHtmlEscaped());
    TfrGridPages pages(g, OnProgress);
    for (int r = 0; r < g.RowCount; ++r) {
        pages.AtRow(r);
        out += QStringLiteral("<tr>");
        int col = 0;
        for (size_t i = rows[size_t(r)].first; i < rows[size_t(r)].second; ++i) {
            const TfrGridCell& c = g.Cells[i];
            // Fills the columns skipped before this cell with empty cells.
            for (; col < c.Col; ++col) out += QStringLiteral("<td></td>");
            const TfrPreparedStyle& st = report.Style(c.Object->Style);
            QString attrs;
            if (c.ColSpan > 1) attrs += QStringLiteral(" colspan=\"%1\"").arg(c.ColSpan);
            // Alignment 1 means right and 2 means center; any other value adds no attribute.
            if (st.Alignment == 1) attrs += QStringLiteral(" align=\"right\"");
            else if (st.Alignment == 2) attrs += QStringLiteral(" align=\"center\"");
            QString text = c.Object->Text.toHtmlEscaped();
            text.replace(u'\n', QStringLiteral("<br/>"));
            out += QStringLiteral("<td%1>%2</td>").arg(attrs, text);
            // Skips past the spanned columns so they get no cell of their own; Col 2 with ColSpan
            // 3 continues at column 5.
            col = c.Col + c.ColSpan;
        }
        // Pads the row to the full column count so every row has the same width.
        for (; col < columns; ++col) out += QStringLiteral("<td></td>");
        out += QStringLiteral("</tr>\n");
    }
    pages.Done();
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    // UTF-8, matching the meta charset declared in the head.
    WriteReportFile(fileName, out.toUtf8());
}

namespace {
// RTF text: ASCII as is (with \ { } escaped), other characters as \uN?.
QString rtfText(const QString& s) {
    QString out;
    out.reserve(s.size());
    for (QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') out += u'\\', out += ch;
        else if (c == u'\n') out += QStringLiteral("\\line ");
        else if (c == u'\t') out += QStringLiteral("\\tab ");
        else if (c < 0x80) out += ch;
        else out += QStringLiteral("\\u%1?").arg(qint16(c));
    }
    return out;
}
}  // namespace

void TfrRtfAdvExport::ExportTo(const TfrPreparedReport& report, const QString& fileName) {
    const TfrTableGrid g = TfrTableGrid::Build(report);
    const auto rows = g.RowRanges();
    const int origin = g.ColumnX.empty() ? 0 : g.ColumnX.front();
    // There are 15 twips per pixel (1440/96); ColumnX 100 with origin 20 gives a tab stop at 1200.
    auto twips = [origin](int px) { return (px - origin) * 15; };   // 1440 per inch, 96 px per inch
    QString tabs;
    // Tab stops start from the second column, because the first column sits at the paragraph
    // start.
    for (size_t i = 1; i < g.ColumnX.size(); ++i) tabs += QStringLiteral("\\tx%1").arg(twips(g.ColumnX[i]));
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\n"
                                 "{\\info{\\title %1}}\n\\fs20\n")
                      .arg(rtfText(report.Title));
    TfrGridPages pages(g, OnProgress);
    size_t page = 1;
    for (int r = 0; r < g.RowCount; ++r) {
        pages.AtRow(r);
        if (page < g.PageFirstRow.size() && g.PageFirstRow[page] == r) {
            out += QStringLiteral("\\page\n");
            ++page;
        }
        // Each row is its own paragraph; \pard resets it, so the tab stops are restated every
        // time.
        out += QStringLiteral("\\pard") + tabs + u' ';
        int col = 0;
        for (size_t i = rows[size_t(r)].first; i < rows[size_t(r)].second; ++i) {
            const TfrGridCell& c = g.Cells[i];
            // col stays at the previous cell's column, so this emits one tab per column step
            // between neighbouring texts.
            for (; col < c.Col; ++col) out += QStringLiteral("\\tab ");
            const TfrPreparedStyle& st = report.Style(c.Object->Style);
            // Bit 1 of FontStyle marks bold.
            const bool bold = st.FontStyle & 1;
            out += bold ? QStringLiteral("{\\b ") + rtfText(c.Object->Text) + u'}' : rtfText(c.Object->Text);
        }
        out += QStringLiteral("\\par\n");
    }
    pages.Done();
    out += QStringLiteral("}\n");
    WriteReportFile(fileName, out.toLatin1());
    if (!OpenAfterExport) return;
    const QString path = QFileInfo(fileName).absoluteFilePath();
    // The desktop answers false when it has no program for the file; the
    // file itself is written and stays.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        MessageBoxes::Warning(QStringLiteral("Файл сохранён: %1\nОткрыть его нечем: в системе не назначена программа, "
                                             "открывающая такие файлы. Откройте файл нужной программой сами.")
                                  .arg(QDir::toNativeSeparators(path)));
}

namespace {
// A function-local static, so the list exists from its first use.
QList<TfrExportFilter*>& registeredFilters() {
    static QList<TfrExportFilter*> list;
    return list;
}
}  // namespace

QList<TfrExportFilter*> frExportFilters() {
    // A non-empty registered list replaces the default set entirely.
    if (!registeredFilters().isEmpty()) return registeredFilters();
    // Owned here, so they are freed at exit like every other object.
    static const std::unique_ptr<TfrExportFilter> owned[] = {
        std::make_unique<TfrTextExport>(), std::make_unique<TfrCSVExport>(), std::make_unique<TfrHTMLTableExport>(),
        std::make_unique<TfrOLEExcelExport>(), std::make_unique<TfrRtfAdvExport>()};
    // A fresh list on each call. The pointers belong to the static array, so callers must not
    // delete them.
    QList<TfrExportFilter*> filters;
    for (const auto& f : owned) filters.append(f.get());
    return filters;
}

// The list keeps the pointer without owning it, so duplicates are ignored and a host unregisters a
// filter before destroying it.
void frRegisterExportFilter(TfrExportFilter* filter) {
    if (!registeredFilters().contains(filter)) registeredFilters().append(filter);
}

// A pointer that was never registered leaves the list unchanged.
void frUnregisterExportFilter(TfrExportFilter* filter) { registeredFilters().removeOne(filter); }
