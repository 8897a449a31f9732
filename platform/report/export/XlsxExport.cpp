// The spreadsheet export through libxlsxwriter.
#include <QDateTime>
#include <QFile>
#include <cmath>
#include <map>
#include <xlsxwriter.h>

#include "platform/report/export/ExcelFormat.h"
#include "platform/report/export/Exports.h"
#include "platform/report/export/TableGrid.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/prepared/Prepared.h"
#include "platform/report/prepared/PreparedStyle.h"
#include "platform/ui/MessageBox.h"

namespace {
// Excel's limits.
constexpr int kMaxRows = 1048576;
// Checked against the grid before any file is touched.
constexpr int kMaxColumns = 16384;

// Seconds carry the milliseconds as a fraction: 12 s 250 ms gives 12.25.
lxw_datetime toLxw(const QDateTime& dt) {
    return lxw_datetime{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                        dt.time().minute(), double(dt.time().second()) + dt.time().msec() / 1000.0};
}

// "A1" for a row and column from 0.
QString cellName(int row, int col) {
    QString letters;
    // Column letters in bijective base 26: col 0 is A and 25 is Z. Col 27 takes c=28, giving 'B',
    // then c=1, giving 'A', which makes "AB"; with row 4 the result is "AB5".
    for (int c = col + 1; c > 0; c = (c - 1) / 26) letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// A text cut to what one cell holds, without splitting a surrogate pair.
QByteArray cellText(const QString& text, bool& cut) {
    // The limit counts UTF-16 code units, the QString size.
    cut = text.size() > TfrOLEExcelExport::MaxCellText;
    if (!cut) return text.toUtf8();
    qsizetype n = TfrOLEExcelExport::MaxCellText;
    // Dropping a trailing high surrogate keeps a pair whole and leaves 32766 units.
    if (text[n - 1].isHighSurrogate()) --n;
    return text.left(n).toUtf8();
}

// The cell formats of one workbook, made once per font and number format.
class Formats {
public:
    Formats(lxw_workbook* wb, const TfrPreparedReport& report, bool fonts) : wb_(wb), report_(report), fonts_(fonts) {}

    lxw_format* Get(int style, const QString& numberFormat) {
        // Without ExportFonts the style is ignored; with no number format either, nullptr selects
        // the default cell format.
        if (!fonts_) style = -1;
        if (style < 0 && numberFormat.isEmpty()) return nullptr;
        // Each (style, number format) pair gets one format, created in the workbook and reused for
        // every cell that needs it.
        const auto key = std::make_pair(style, numberFormat);
        auto it = made_.find(key);
        if (it != made_.end()) return it->second;
        lxw_format* f = workbook_add_format(wb_);
        if (!numberFormat.isEmpty()) format_set_num_format(f, numberFormat.toUtf8().constData());
        if (style >= 0) {
            const TfrPreparedStyle& st = report_.Style(style);
            format_set_font_name(f, st.FontName.toUtf8().constData());
            // Pixels become points at 96 px per inch, taken as an absolute value: 16 px gives 12
            // pt.
            format_set_font_size(f, std::abs(st.FontHeight) * 72.0 / 96.0);
            if (st.FontStyle & 1) format_set_bold(f);
            if (st.FontStyle & 2) format_set_italic(f);
            const QColor c = ReportColor(st.FontColor);
            // Packs the color as 0xRRGGBB.
            format_set_font_color(f, lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue()));
        }
        return made_[key] = f;
    }

private:
    lxw_workbook* wb_;
    const TfrPreparedReport& report_;
    bool fonts_;
    std::map<std::pair<int, QString>, lxw_format*> made_;
};

bool isNumber(int t) {
    return t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Float ||
           t == QMetaType::UInt || t == QMetaType::ULongLong || t == QMetaType::Short;
}
}  // namespace

void TfrOLEExcelExport::ExportTo(const TfrPreparedReport& report, const QString& fileName) {
    const TfrTableGrid g = TfrTableGrid::Build(report);
    if (g.RowCount > kMaxRows || int(g.ColumnX.size()) > kMaxColumns)
        throw EReportError(QStringLiteral("Отчет не помещается на лист книги (%1 строк, %2 столбцов)")
                               .arg(g.RowCount)
                               .arg(g.ColumnX.size()));
    int cutCount = 0;
    QString firstCut;
    WriteReportFileWith(fileName, [&](const QString& tempName) {
        // The C library takes the temporary file name in the local 8-bit encoding.
        const QByteArray path = QFile::encodeName(tempName);
        lxw_workbook* wb = workbook_new(path.constData());
        if (!wb) throw EReportError(QStringLiteral("Не удается создать файл %1").arg(fileName));
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        Formats formats(wb, report, ExportFonts);
        // Column widths from the layout: characters of about 7 pixels.
        for (size_t c = 0; c + 1 < g.ColumnX.size(); ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), (g.ColumnX[c + 1] - g.ColumnX[c]) / 7.0, nullptr);
        lxw_error err = LXW_NO_ERROR;
        TfrGridPages pages(g, OnProgress);
        try {
            // Cells are ordered by row, so AtRow sees rows in ascending order.
            for (const TfrGridCell& cell : g.Cells) {
                pages.AtRow(cell.Row);
                const TfrPreparedObject& o = *cell.Object;
                const lxw_row_t r = lxw_row_t(cell.Row);
                const lxw_col_t c = lxw_col_t(cell.Col);
                const QVariant& v = o.Value;
                const int t = v.typeId();
                if (!ExportAsText && isNumber(t)) {
                    // Integer types with no report format get "0"; floating values without one
                    // keep the general format.
                    const bool integer = t != QMetaType::Double && t != QMetaType::Float;
                    const QString numberFormat = !o.Format.isEmpty() ? ExcelNumberFormat(o.Format)
                                                 : integer          ? QStringLiteral("0")
                                                                    : QString();
                    // The digits the report showed (15 significant), not the
                    // binary noise of a sum (488738.7800000002).
                    const double x = integer ? v.toDouble() : QString::number(v.toDouble(), 'g', 15).toDouble();
                    err = worksheet_write_number(ws, r, c, x, formats.Get(o.Style, numberFormat));
                } else if (!ExportAsText && (t == QMetaType::QDate || t == QMetaType::QDateTime)) {
                    // A plain date becomes midnight of that day.
                    const QDateTime dt = t == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
                    lxw_datetime d = toLxw(dt);
                    const QString numberFormat =
                        ExcelDateFormat(o.Format, t == QMetaType::QDateTime && dt.time() != QTime(0, 0));
                    err = worksheet_write_datetime(ws, r, c, &d, formats.Get(o.Style, numberFormat));
                } else {
                    bool cut = false;
                    const QByteArray text = cellText(o.Text, cut);
                    // Every cut cell is counted, and the name of the first one is kept for the
                    // message.
                    if (cut && cutCount++ == 0) firstCut = cellName(cell.Row, cell.Col);
                    lxw_format* font = formats.Get(o.Style, QString());
                    // Merging is done only on request and only for a span wider than one column.
                    if (MergeCells && cell.ColSpan > 1)
                        err = worksheet_merge_range(ws, r, c, r, lxw_col_t(cell.Col + cell.ColSpan - 1),
                                                    text.constData(), font);
                    else err = worksheet_write_string(ws, r, c, text.constData(), font);
                }
                // The first write error ends the loop and is reported after the workbook is
                // closed.
                if (err != LXW_NO_ERROR) break;
            }
            // The final progress call happens only when every cell was written.
            if (err == LXW_NO_ERROR) pages.Done();
        } catch (...) {
            // Stopped: the workbook is dropped unwritten.
            lxw_workbook_free(wb);
            // Rethrows after freeing, so a cancellation or error still reaches the caller.
            throw;
        }
        // workbook_close writes the file; its error counts only when no write had already failed.
        const lxw_error closeErr = workbook_close(wb);
        if (err == LXW_NO_ERROR) err = closeErr;
        if (err != LXW_NO_ERROR)
            throw EReportError(
                QStringLiteral("Не удается записать файл %1: %2").arg(fileName, QString::fromUtf8(lxw_strerror(err))));
    });
    // Shown once, after the file is written, however many cells were cut.
    if (cutCount > 0)
        MessageBoxes::Warning(QStringLiteral("Ячейка книги вмещает не более %1 знаков: более длинный текст обрезан "
                                             "(ячейка %2, всего таких ячеек: %3).\n"
                                             "Полный текст есть в других форматах экспорта.")
                                  .arg(MaxCellText)
                                  .arg(firstCut)
                                  .arg(cutCount));
}
