// The design surface with 1,000 controls: insert them one by one, select
// all, move them by one grid step with the arrow key, undo 255 times;
// against building, moving and freeing the same widgets directly with Qt
// in the same run.
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>
#include <sys/resource.h>

#include "bench/BenchApp.h"
#include "bench/BenchCpuTimer.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/designer/RTDesigner.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {
using bench::CpuTimer;

// The number of controls each side creates; place() lays them out as 50 rows of 20, and SelectAll
// must report exactly this many.
constexpr int kControls = 1000;
// The number of Undo calls. plainQt mirrors them by moving back once and deleting kUndo - 1
// widgets, leaving 1000 - 254 = 746. main exits unless the surface leaves the same count.
constexpr int kUndo = 255;

// Lays out a grid of 20 columns 72 px apart and rows 24 px apart, with an 8 px margin. For
// example, i = 45 is column 5, row 2, giving (368, 56), and i = 999 gives (1376, 1184), inside the
// 1500 x 1250 client area.
QPoint place(int i) { return QPoint(8 + (i % 20) * 72, 8 + (i / 20) * 24); }

// Times the whole cycle, including creating and deleting the form. left receives the form's
// control count after the undos, once pending events have run.
double surface(int& left) {
    CpuTimer t;
    auto* form = new TForm;
    form->SetName(QStringLiteral("Form1"));
    form->SetClientSize(1500, 1250);
    form->Show();
    {
        // The designer lives in this inner scope so that it is destroyed before the form it was
        // attached to is deleted.
        TRTDesigner designer;
        designer.SetBaseControl(form);
        // Classes cycle by i % 3 in the same order as plainQt's switch: label, edit, panel or
        // frame.
        const TClassInfo* classes[] = {&TLabel::StaticClass(), &TdxDBEdit::StaticClass(), &TPanel::StaticClass()};
        for (int i = 0; i < kControls; ++i) {
            TControl* c = designer.InsertControl(*classes[i % 3], form, place(i), QSize(64, 16));
            if (!c) std::exit(1);
        }
        designer.SelectAll();
        // A partial selection would make the move below touch fewer controls, so the run stops
        // instead.
        if (designer.SelectedCount() != kControls) std::exit(1);
        // Moves the selection one 8 px step to the right; plainQt's counterpart is the pair of
        // moves by 8 px and back.
        designer.MoveSelection(8, 0);
        for (int i = 0; i < kUndo; ++i) designer.Undo();
        // Flushes events queued by the edits so that their handling is counted in the time.
        QApplication::processEvents();
        left = form->ControlCount();
        // Detaches the form before the designer goes out of scope and before the form is deleted.
        designer.SetBaseControl(nullptr);
    }
    delete form;
    return t.elapsed();
}

double plainQt(int& left) {
    CpuTimer t;
    auto* window = new QWidget;
    window->resize(1500, 1250);
    window->show();
    QList<QWidget*> widgets;
    for (int i = 0; i < kControls; ++i) {
        QWidget* w = nullptr;
        switch (i % 3) {
        case 0: w = new QLabel(QStringLiteral("Label%1").arg(i), window); break;
        case 1: w = new QLineEdit(window); break;
        default: w = new QFrame(window); break;
        }
        w->setGeometry(QRect(place(i), QSize(64, 16)));
        w->show();
        widgets << w;
    }
    // Moving there and back stands for the designer's move and the first undo taking it back.
    for (QWidget* w : widgets) w->move(w->pos() + QPoint(8, 0));
    for (QWidget* w : widgets) w->move(w->pos() - QPoint(8, 0));
    // takeLast shrinks the list, so widgets.size() is the remainder: 1000 - 254 = 746.
    for (int i = 0; i < kUndo - 1; ++i) delete widgets.takeLast();
    QApplication::processEvents();
    left = int(widgets.size());
    // Deleting the parent window also deletes the remaining child widgets, so every widget is
    // freed inside the timing.
    delete window;
    return t.elapsed();
}
}  // namespace

int main(int argc, char** argv) {
    bench::App app(argc, argv);
    RegisterClasses({&TForm::StaticClass(), &TPanel::StaticClass(), &TLabel::StaticClass(), &TdxDBEdit::StaticClass()});
    int ourLeft = 0, qtLeft = 0;
    // The warm-up results are discarded. qtLeft and ourLeft are overwritten by the timed rounds.
    surface(ourLeft);  // warm-up: fonts, styles, class tables
    plainQt(qtLeft);
    double our = 1e18, raw = 1e18;
    // Each round runs both sides and keeps each side's minimum of the five.
    for (int i = 0; i < 5; ++i) {
        raw = std::min(raw, plainQt(qtLeft));
        our = std::min(our, surface(ourLeft));
    }
    // With different counts the two sides did different work, so no ratio is printed.
    if (ourLeft != qtLeft) {
        std::fprintf(stderr, "bench_designer: %d controls left, Qt %d\n", ourLeft, qtLeft);
        return 1;
    }
    struct rusage ru {};
    // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives MiB.
    getrusage(RUSAGE_SELF, &ru);
    std::printf("Qt widgets: %.1f ms, design surface: %.1f ms (%d controls, %d undone, CPU time, best of 5)\n", raw, our,
                kControls, kUndo);
    // A ratio above 1 means the design surface took more CPU time than plain Qt.
    std::printf("bench_designer: ratio %.2f peak_mib %.1f\n", our / raw, double(ru.ru_maxrss) / 1024.0);
    return 0;
}
