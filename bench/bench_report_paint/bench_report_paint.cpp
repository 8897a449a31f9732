// The preview of a page of 50 texts at the text bound: opening it (shown
// and painted) and a repaint, against Qt drawing what the page shows in the
// same run; and 10,000 one-line pages written to PDF, against writing the
// same lines with QPdfWriter directly. The last line gives the larger of
// the two ratios.
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

#include "bench/BenchApp.h"
#include "bench/BenchCheck.h"
#include "platform/report/render/Preview.h"
#include "platform/report/render/Printing.h"

namespace {
constexpr int kTexts = 50;
constexpr int kPages = 10000;

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// Words to the bound: each of the 50 rectangles shows a line or two of it.
TfrPreparedReport longTexts() {
    QString text;
    text.reserve(TfrPreparedReport::MaxTextLength);
    while (text.size() + 8 <= TfrPreparedReport::MaxTextLength)
        text += QStringLiteral("текст %1 ").arg(text.size() % 10);
    text += QString(TfrPreparedReport::MaxTextLength - text.size(), u'x');
    TfrPreparedReport r;
    TfrPreparedPage page;
    for (int i = 0; i < kTexts; ++i) {
        TfrPreparedObject o;
        o.Rect = QRect(40, 40 + i * 20, 700, 20);
        o.Text = text;
        page.Objects.push_back(o);
    }
    r.Pages.push_back(std::move(page));
    return r;
}

TfrPreparedReport oneLinePages() {
    TfrPreparedReport r;
    for (int i = 0; i < kPages; ++i) {
        TfrPreparedPage page;
        TfrPreparedObject o;
        o.Rect = QRect(40, 40, 300, 20);
        o.Text = QStringLiteral("Строка %1").arg(i + 1);
        page.Objects.push_back(o);
        r.Pages.push_back(std::move(page));
    }
    return r;
}

// What the page shows, drawn by Qt: each rectangle's first 200 characters.
double plainPaint(const TfrPreparedReport& r) {
    QImage image(r.Pages[0].Width, r.Pages[0].Height, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer t;
    t.start();
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    p.setFont(QFont(QStringLiteral("Arial")));
    for (const TfrPreparedObject& o : r.Pages[0].Objects) {
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        p.drawText(QRectF(o.Rect), o.Text.left(200), opt);
    }
    p.end();
    return ms(t);
}

int countPages(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    int n = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
        if (at + 11 < bytes.size() && bytes[at + 11] != 's') ++n;
    return n;
}

double plainPdf(const TfrPreparedReport& r, const QString& file) {
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(file);
    writer.setResolution(300);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    p.scale(300 / 96.0, 300 / 96.0);
    p.setFont(QFont(QStringLiteral("Arial")));
    for (int i = 0; i < r.PageCount(); ++i) {
        if (i > 0) writer.newPage();
        const TfrPreparedObject& o = r.Pages[size_t(i)].Objects.front();
        p.drawText(QRectF(o.Rect), o.Text);
    }
    p.end();
    return ms(t);
}
}  // namespace

int main(int argc, char** argv) {
    bench::App app(argc, argv);
    return bench::guarded("bench_report_paint", [&] {
        TfrPreparedReport texts = longTexts();
        const double plain = plainPaint(texts);
        QElapsedTimer t;
        t.start();
        TfrPreviewForm form(&texts);
        form.resize(1000, 760);
        form.show();
        QApplication::processEvents();
        form.Preview->viewport()->repaint();
        const double first = ms(t);
        t.restart();
        form.Preview->viewport()->repaint();
        const double again = ms(t);
            std::printf("page of %d texts of %lld characters: Qt drawing what it shows %.1f ms, preview opened and "
                    "painted %.1f ms, repaint %.1f ms\n",
                    kTexts, qlonglong(TfrPreparedReport::MaxTextLength), plain, first, again);

        const TfrPreparedReport pages = oneLinePages();
        QTemporaryDir dir;
        const QString rawFile = dir.filePath(QStringLiteral("raw.pdf"));
        const QString ourFile = dir.filePath(QStringLiteral("our.pdf"));
        // Ours first: the allocator settings it makes for the PDF engine's
        // page buffers then serve the plain writer too.
        t.restart();
        ExportPreparedToPdf(pages, ourFile);
        const double ourPdf = ms(t);
        const double rawPdf = plainPdf(pages, rawFile);
        bench::check(countPages(ourFile) == kPages, "the PDF has not every page");
        std::printf("%d one-line pages to PDF: QPdfWriter %.1f ms, export %.1f ms\n", kPages, rawPdf, ourPdf);

        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        const double paintRatio = again / std::max(plain, 0.01), pdfRatio = ourPdf / std::max(rawPdf, 0.01);
        std::printf("repaint ratio %.2f, PDF ratio %.2f\n", paintRatio, pdfRatio);
        std::printf("bench_report_paint: ratio %.2f peak_mib %.1f\n", std::max(paintRatio, pdfRatio),
                    double(ru.ru_maxrss) / 1024.0);
        return 0;
    });
}
