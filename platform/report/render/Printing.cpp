#include "platform/report/render/Printing.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <mutex>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "platform/report/model/ReportModel.h"
#include "platform/report/render/PagePainter.h"

namespace {
// Qt's PDF engine (behind printing too) takes two blocks of 10 MB for every
// page it finishes and frees them again. With the allocator's starting
// thresholds each page then grows the heap and hands it back to the system,
// some milliseconds a page: nearly all the time of a long export. The
// thresholds set here are those the allocator's own adjustment stops at
// (blocks up to 32 MB from the heap, twice that kept free at its top), so
// those blocks are reused page after page.
void keepPageBlocks() {
#ifdef __GLIBC__
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
#endif
}

QPageSize pageSizeOf(const TfrPreparedPage& p) {
    return QPageSize(QSizeF(p.Width * 25.4 / 96.0, p.Height * 25.4 / 96.0), QPageSize::Millimeter,
                     QString(), QPageSize::ExactMatch);
}

// Paints pages first..last (from 0) on a device that starts a new page
// through `next`; the device's resolution gives the scale. A page of the
// size of the one before keeps the device's page size.
template <class NextPage, class SetSize>
void paintPages(const TfrPreparedReport& report, QPainter& painter, int dpi, int first, int last, int copies,
                NextPage next, SetSize setSize, const TfrPageProgress& progress) {
    bool started = false;
    int done = 0;
    QSize size(report.Pages[size_t(first)].Width, report.Pages[size_t(first)].Height);
    for (int c = 0; c < copies; ++c)
        for (int i = first; i <= last; ++i) {
            if (progress) progress(done);
            const TfrPreparedPage& page = report.Pages[size_t(i)];
            if (started) {
                if (QSize(page.Width, page.Height) != size) {
                    size = QSize(page.Width, page.Height);
                    setSize(page);
                }
                next();
            }
            started = true;
            painter.save();
            painter.scale(dpi / 96.0, dpi / 96.0);
            PaintPreparedPage(painter, report, i);
            painter.restore();
            ++done;
        }
    if (progress) progress(done);
}
}  // namespace

bool PrintPreparedReport(const TfrPreparedReport& report, QPrinter& printer, int fromPage, int toPage,
                         const TfrPageProgress& progress) {
    if (report.PageCount() == 0 || (report.Empty && !report.PrintIfEmpty)) return false;
    int first = fromPage > 0 ? fromPage - 1 : 0;
    int last = toPage > 0 ? toPage - 1 : report.PageCount() - 1;
    first = std::clamp(first, 0, report.PageCount() - 1);
    last = std::clamp(last, first, report.PageCount() - 1);
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    printer.setPageSize(pageSizeOf(report.Pages[size_t(first)]));
    printer.setPageOrientation(QPageLayout::Portrait);
    // The printer repeats pages itself when it can; otherwise we do.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    keepPageBlocks();
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    try {
        paintPages(report, painter, printer.resolution(), first, last, copies, [&] { printer.newPage(); },
                   [&](const TfrPreparedPage& p) { printer.setPageSize(pageSizeOf(p)); }, progress);
    } catch (...) {
        // Nothing of a stopped job reaches the printer.
        printer.abort();
        painter.end();
        throw;
    }
    painter.end();
    return true;
}

bool PrintPreparedReportWithDialog(const TfrPreparedReport& report, QWidget* parent,
                                   const TfrPageProgress& progress) {
    if (report.PageCount() == 0 || (report.Empty && !report.PrintIfEmpty)) return false;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, report.PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted) return false;
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) from = printer.fromPage(), to = printer.toPage();
    return PrintPreparedReport(report, printer, from, to, progress);
}

void ExportPreparedToPdf(const TfrPreparedReport& report, const QString& fileName, const TfrPageProgress& progress) {
    // Into a temporary file beside the target that replaces it only when
    // complete: left uncommitted (an error, a cancel) it is removed.
    keepPageBlocks();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EReportError(QStringLiteral("Не удается записать файл %1: %2").arg(fileName, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setTitle(report.Title);
        writer.setCreator(QStringLiteral("journal-admin"));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        if (report.PageCount() > 0) writer.setPageSize(pageSizeOf(report.Pages.front()));
        QPainter painter;
        if (!painter.begin(&writer)) throw EReportError(QStringLiteral("Не удается записать файл %1").arg(fileName));
        if (report.PageCount() > 0)
            paintPages(report, painter, writer.resolution(), 0, report.PageCount() - 1, 1, [&] { writer.newPage(); },
                       [&](const TfrPreparedPage& p) { writer.setPageSize(pageSizeOf(p)); }, progress);
        painter.end();
    }
    if (!file.commit())
        throw EReportError(QStringLiteral("Не удается записать файл %1: %2").arg(fileName, file.errorString()));
}
