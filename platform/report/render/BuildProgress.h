#pragma once
// The progress of a report build, export or printing. A build runs on the UI thread, on the
// program's own data sets and connection, so the windows stay frozen while
// it runs. Once a build has gone on for a while its progress window comes
// up, modal, over the window that started it: the pages built so far and
// "Отмена". Now and then the window is brought up to date and takes the
// events waiting, so it repaints and the user's click reaches it; after
// "Отмена" the build's next step ends it.
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

// What a progress window says: its title and the count of pages done
// (Pages holds "%1" for the number).
struct TfrProgressText {
    QString Title;
    QString Pages;
    static TfrProgressText Build();    // "Построение отчета", "Построено страниц: N"
    static TfrProgressText Export();   // "Экспорт отчета", "Выгружено страниц: N"
    static TfrProgressText Print();    // "Печать отчета", "Напечатано страниц: N"
};

// The window. It never closes itself: "Отмена", Esc and the title bar's
// close only mark the build cancelled, and the build closes it as it ends.
class TfrProgressForm : public QDialog {
public:
    explicit TfrProgressForm(QWidget* parent = nullptr, const TfrProgressText& text = TfrProgressText::Build());

    void SetPages(int pages);
    bool Cancelled() const { return cancelled_; }
    void reject() override;

    QLabel* Label;        // "Построено страниц: N" (or as the text says)
    QProgressBar* Bar;    // busy: the number of pages is not known ahead
    QPushButton* CancelBtn;

private:
    QString pages_;
    bool cancelled_ = false;
};

// Follows one build (or export, or printing): its progress callback calls
// Step.
class TfrBuildProgress {
public:
    explicit TfrBuildProgress(const TfrProgressText& text = TfrProgressText::Build());
    ~TfrBuildProgress();
    TfrBuildProgress(const TfrBuildProgress&) = delete;
    TfrBuildProgress& operator=(const TfrBuildProgress&) = delete;

    // Where the build stands (pages finished). Shows the window once the
    // build has run ShowAfterMs, updates it and takes the waiting events at
    // most every UpdateEveryMs; raises EReportCancelled once the user has
    // cancelled.
    void Step(int pages);
    // Takes the window down once the work is done, before what follows it
    // (a message) shows.
    void Close();

    // How long a build runs before its window shows, and how often at most
    // the window is brought up to date. Tests set both to 0: the window
    // shows at the first step and takes its events at every step.
    static int ShowAfterMs;
    static int UpdateEveryMs;

private:
    TfrProgressText text_;
    QElapsedTimer clock_;
    qint64 updated_ = 0;
    QPointer<TfrProgressForm> form_;
};
