// The prepared-report reader (the preview's ".frp" files) on arbitrary
// bytes: a file it accepts saves and reads back to the same bytes, and
// every page paints (texts, frames, pictures, charts) onto a small image.
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

#include "platform/report/base/ReportFiles.h"
#include "platform/report/prepared/Prepared.h"
#include "platform/report/render/PagePainter.h"
#include "tests/fuzz/ReportFuzzData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reportfuzz::StartOffscreenApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    TfrPreparedReport report;
    if (!reportfuzz::ReadsAndRoundTrips(
            report, in, [](TfrPreparedReport& r, const QByteArray& b) { r.Load(b); },
            [](const TfrPreparedReport& r) { return r.Save(); }))
        return 0;

    // A thumbnail per page: the painter's scale brings any page size down,
    // as the preview's zoom does.
    static QImage image(120, 170, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < report.PageCount(); ++i) {
        const TfrPreparedPage& page = report.Pages[size_t(i)];
        image.fill(Qt::gray);
        QPainter painter(&image);
        painter.scale(double(image.width()) / page.Width, double(image.height()) / page.Height);
        PaintPreparedPage(painter, report, i, QStringLiteral("а"));
    }
    return 0;
}
