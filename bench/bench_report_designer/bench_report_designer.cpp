// The report designer at the object count a report stream takes (10,000,
// or the count given as the first argument): the report is written to a
// file and opened in the designer, then select all, a drag that moves the
// whole selection, undo, and a repaint of the page, each timed alone; against
// the work no designer can skip in the same run: the page's objects painted
// straight with QPainter, every object moved in the model, and the report's
// stream written and read back (what an undo step keeps).
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

#include "bench/BenchApp.h"
#include "bench/BenchCpuTimer.h"
#include "platform/classes/StreamBinary.h"
#include "platform/report/designer/DesignerForm.h"
#include "platform/report/designer/PageSurface.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/model/Views.h"

namespace {
using bench::CpuTimer;

constexpr int kBands = 10;
// The stream counts the report and its page too.
constexpr int kOthers = 2 + kBands;

// Bands of 100 px, each with an even share of the memos in rows of 10.
void fill(TfrReport& report, int memos) {
    RegisterReportClasses();
    auto* page = new TfrPage(&report);
    page->SetName(QStringLiteral("Page1"));
    QList<TfrBand*> bands;
    for (int b = 0; b < kBands; ++b) {
        auto* band = new TfrBand(&report);
        band->SetName(QStringLiteral("MasterData%1").arg(b + 1));
        band->Top = 40 + b * 104;
        band->Height = 100;
        band->SetParent(page);
        bands << band;
    }
    for (int i = 0; i < memos; ++i) {
        auto* m = new TfrMemoView(&report);
        m->SetName(QStringLiteral("Memo%1").arg(i + 1));
        m->Memo.SetText(QStringLiteral("[Поле %1]").arg(i + 1));
        const int slot = i / kBands;
        m->Left = 8 + (slot % 10) * 68;
        m->Top = (slot / 10) % 4 * 24;
        m->Width = 64;
        m->Height = 20;
        m->SetParent(bands[i % kBands]);
    }
}

struct Times {
    double selectAll = 0, move = 0, undo = 0, repaint = 0;
    double total() const { return selectAll + move + undo + repaint; }
};

void send(QWidget* w, QEvent::Type type, QPoint pos) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

Times designer(const QString& file, int memos) {
    Times t;
    TfrReport report;
    TfrDesignerForm form(&report, nullptr);
    form.show();
    if (!form.OpenReport(file)) std::exit(1);
    QApplication::processEvents();
    TfrPageSurface* surface = form.CurrentSurface();
    auto* first = static_cast<TfrView*>(report.FindObject(QStringLiteral("Memo1")));
    const int left = first->Left;
    {
        CpuTimer c;
        form.SelectAll();
        QApplication::processEvents();
        t.selectAll = c.elapsed();
    }
    if (form.Selection().size() != memos) std::exit(2);
    {
        CpuTimer c;
        const QPoint at = surface->ObjectRect(first).center();
        send(surface, QEvent::MouseButtonPress, at);
        send(surface, QEvent::MouseMove, at + QPoint(8, 0));
        send(surface, QEvent::MouseMove, at + QPoint(16, 0));
        send(surface, QEvent::MouseButtonRelease, at + QPoint(16, 0));
        QApplication::processEvents();
        t.move = c.elapsed();
    }
    if (first->Left != left + 16) std::exit(3);
    {
        CpuTimer c;
        form.Undo();
        QApplication::processEvents();
        t.undo = c.elapsed();
    }
    if (static_cast<TfrView*>(report.FindObject(QStringLiteral("Memo1")))->Left != left) std::exit(4);
    form.SelectAll();
    QApplication::processEvents();
    {
        CpuTimer c;
        form.CurrentSurface()->repaint();
        t.repaint = c.elapsed();
    }
    form.Modified = false;
    form.close();
    return t;
}

// What any designer does for the same four actions: paint the objects,
// move them, keep the stream and read it back.
Times plain(const QString& file, int memos) {
    Times t;
    TfrReport report;
    report.LoadFromFile(file);
    const QSize size(report.Pages()[0]->PageWidthPx() + 24, report.Pages()[0]->PageHeightPx() + 24);
    QList<TfrView*> views;
    for (TComponent* c : report.ComponentList())
        if (auto* v = dynamic_cast<TfrView*>(c)) views << v;
    if (views.size() != memos) std::exit(5);
    auto paint = [&] {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&image);
        for (TfrView* v : views) {
            const auto* band = static_cast<TfrBand*>(v->Parent());
            const QRect r(12 + v->Left, 12 + band->Top + v->Top, v->Width, v->Height);
            p.drawRect(r);
            p.drawText(r, Qt::AlignLeft | Qt::AlignTop, static_cast<TfrMemoView*>(v)->Memo.Text());
        }
    };
    {
        CpuTimer c;
        paint();
        t.selectAll = c.elapsed();
    }
    {
        CpuTimer c;
        const QByteArray before = report.SaveToStream();
        for (TfrView* v : views) v->Left += 16;
        if (report.SaveToStream() == before) std::exit(6);
        paint();
        t.move = c.elapsed();
        CpuTimer u;
        TfrReport back;
        back.LoadFromStream(before);
        paint();
        t.undo = u.elapsed();
    }
    {
        CpuTimer c;
        paint();
        t.repaint = c.elapsed();
    }
    return t;
}
}  // namespace

int main(int argc, char** argv) {
    bench::App app(argc, argv);
    const int objects = argc > 1 ? std::atoi(argv[1]) : kMaxStreamObjects;
    const int memos = objects - kOthers;
    if (memos < kBands) return 1;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.frf"));
    {
        TfrReport report;
        fill(report, memos);
        report.SaveToFile(file);
    }
    const Times raw = plain(file, memos);
    const Times our = designer(file, memos);
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("%d objects (%d memos), CPU ms: designer / direct\n", objects, memos);
    std::printf("  select all %9.1f / %7.1f\n", our.selectAll, raw.selectAll);
    std::printf("  move       %9.1f / %7.1f\n", our.move, raw.move);
    std::printf("  undo       %9.1f / %7.1f\n", our.undo, raw.undo);
    std::printf("  repaint    %9.1f / %7.1f\n", our.repaint, raw.repaint);
    std::printf("bench_report_designer: ratio %.2f peak_mib %.1f\n", our.total() / raw.total(),
                double(ru.ru_maxrss) / 1024.0);
    return 0;
}
