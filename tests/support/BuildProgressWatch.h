#pragma once
// Watches the progress windows of the report builds (exports, printing) a
// test starts: what
// each shows, and a cancel once it shows a given number of pages built. The
// window shows at a build's first step and takes its events at every step,
// so the watch sees every count without waiting for the clock. A preview
// that opens all the same is counted and closed, so the test goes on.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "platform/report/render/BuildProgress.h"
#include "platform/report/render/Preview.h"

class BuildProgressWatch {
public:
    BuildProgressWatch() : showAfter_(TfrBuildProgress::ShowAfterMs), updateEvery_(TfrBuildProgress::UpdateEveryMs) {
        TfrBuildProgress::ShowAfterMs = 0;
        TfrBuildProgress::UpdateEveryMs = 0;
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(0);
    }
    ~BuildProgressWatch() {
        TfrBuildProgress::ShowAfterMs = showAfter_;
        TfrBuildProgress::UpdateEveryMs = updateEvery_;
    }

    // Cancels the work once its window shows this many pages (-1: never),
    // the way `cancel` does (default: a click on "Отмена").
    int CancelAt = -1;
    std::function<void(TfrProgressForm*)> Cancel = [](TfrProgressForm* f) { f->CancelBtn->click(); };

    // What the windows showed: the counts in turn (a repeat of the last one
    // left out), the title, the button, and whom the window belongs to.
    QStringList Labels;
    QString Title, Button;
    QWidget* Parent = nullptr;
    QWindow* Owner = nullptr;
    Qt::WindowModality Modality = Qt::NonModal;
    bool Cancelled = false;
    int Previews = 0;

    static QString Pages(int n) { return QStringLiteral("Построено страниц: %1").arg(n); }
    // The number a window's label ends with.
    static int Count(const QString& label) { return label.section(u' ', -1).toInt(); }

private:
    void look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* preview = dynamic_cast<TfrPreviewForm*>(modal)) {
            ++Previews;
            preview->reject();
            return;
        }
        auto* f = dynamic_cast<TfrProgressForm*>(modal);
        if (!f || !f->isVisible()) return;
        Title = f->windowTitle();
        Button = f->CancelBtn->text();
        Parent = f->parentWidget();
        Owner = f->windowHandle() ? f->windowHandle()->transientParent() : nullptr;
        Modality = f->windowModality();
        const QString label = f->Label->text();
        if (Labels.isEmpty() || Labels.back() != label) Labels << label;
        if (!Cancelled && CancelAt >= 0 && Count(label) == CancelAt) {
            Cancelled = true;
            Cancel(f);
        }
    }

    int showAfter_, updateEvery_;
    QTimer timer_;
};
