// The spreadsheet export through libxlsxwriter.
#include <QDateTime>
#include <QFile>
#include <xlsxwriter.h>

#include "platform/report/export/Exports.h"
#include "platform/report/export/TableGrid.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/prepared/Prepared.h"
#include "platform/report/render/PagePainter.h"

namespace {
// Excel's limits.
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

lxw_datetime toLxw(const QDateTime& dt) {
    return lxw_datetime{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                        dt.time().minute(), double(dt.time().second()) + dt.time().msec() / 1000.0};
}
}  // namespace

void TfrOLEExcelExport::ExportTo(const TfrPreparedReport& report, const QString& fileName) {
    const TfrTableGrid g = TfrTableGrid::Build(report);
    if (g.RowCount > kMaxRows || int(g.ColumnX.size()) > kMaxColumns)
        throw EReportError(QStringLiteral("Отчет не помещается на лист книги (%1 строк, %2 столбцов)")
                               .arg(g.RowCount)
                               .arg(g.ColumnX.size()));
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb) throw EReportError(QStringLiteral("Не удается создать файл %1").arg(fileName));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format* dateTimeFormat = workbook_add_format(wb);
    format_set_num_format(dateTimeFormat, "dd.mm.yyyy hh:mm");
    std::vector<lxw_format*> fonts;
    if (ExportFonts) {
        fonts.resize(report.Styles().size(), nullptr);
        for (size_t i = 0; i < fonts.size(); ++i) {
            const TfrPreparedStyle& st = report.Styles()[i];
            lxw_format* f = workbook_add_format(wb);
            format_set_font_name(f, st.FontName.toUtf8().constData());
            format_set_font_size(f, std::abs(st.FontHeight) * 72.0 / 96.0);
            if (st.FontStyle & 1) format_set_bold(f);
            if (st.FontStyle & 2) format_set_italic(f);
            const QColor c = ReportColor(st.FontColor);
            format_set_font_color(f, lxw_color_t((c.red() << 16) | (c.green() << 8) | c.blue()));
            fonts[i] = f;
        }
    }
    // Column widths from the layout: characters of about 7 pixels.
    for (size_t c = 0; c + 1 < g.ColumnX.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), (g.ColumnX[c + 1] - g.ColumnX[c]) / 7.0, nullptr);
    lxw_error err = LXW_NO_ERROR;
    for (const TfrGridCell& cell : g.Cells) {
        const TfrPreparedObject& o = *cell.Object;
        const lxw_row_t r = lxw_row_t(cell.Row);
        const lxw_col_t c = lxw_col_t(cell.Col);
        lxw_format* font = ExportFonts ? fonts[size_t(o.Style) < fonts.size() ? size_t(o.Style) : 0] : nullptr;
        const QVariant& v = o.Value;
        const int t = v.typeId();
        if (!ExportAsText && (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int ||
                              t == QMetaType::Float || t == QMetaType::UInt)) {
            err = worksheet_write_number(ws, r, c, v.toDouble(), font);
        } else if (!ExportAsText && t == QMetaType::QDate) {
            lxw_datetime d = toLxw(QDateTime(v.toDate(), QTime(0, 0)));
            err = worksheet_write_datetime(ws, r, c, &d, dateFormat);
        } else if (!ExportAsText && t == QMetaType::QDateTime) {
            lxw_datetime d = toLxw(v.toDateTime());
            err = worksheet_write_datetime(ws, r, c, &d, dateTimeFormat);
        } else if (MergeCells && cell.ColSpan > 1) {
            err = worksheet_merge_range(ws, r, c, r, lxw_col_t(cell.Col + cell.ColSpan - 1),
                                        o.Text.toUtf8().constData(), font);
        } else {
            err = worksheet_write_string(ws, r, c, o.Text.toUtf8().constData(), font);
        }
        if (err != LXW_NO_ERROR) break;
    }
    const lxw_error closeErr = workbook_close(wb);
    if (err == LXW_NO_ERROR) err = closeErr;
    if (err != LXW_NO_ERROR)
        throw EReportError(
            QStringLiteral("Не удается записать файл %1: %2").arg(fileName, QString::fromUtf8(lxw_strerror(err))));
}
