#pragma once
// The progress of a report build. A build runs on the UI thread, on the
// program's own data sets and connection, so the windows stay frozen while
// it runs. Once a build has gone on for a while its progress window comes
// up, modal, over the window that started it: the pages built so far and
// "Отмена". Now and then the window is brought up to date and takes the
// events waiting, so it repaints and the user's click reaches it; after
// "Отмена" the build's next step ends it.
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

// The window. It never closes itself: "Отмена", Esc and the title bar's
// close only mark the build cancelled, and the build closes it as it ends.
class TfrProgressForm : public QDialog {
public:
    explicit TfrProgressForm(QWidget* parent = nullptr);

    void SetPages(int pages);
    bool Cancelled() const { return cancelled_; }
    void reject() override;

    QLabel* Label;        // "Построено страниц: N"
    QProgressBar* Bar;    // busy: the number of pages is not known ahead
    QPushButton* CancelBtn;

private:
    bool cancelled_ = false;
};

// Follows one build: the builder's progress callback calls Step.
class TfrBuildProgress {
public:
    TfrBuildProgress();
    ~TfrBuildProgress();
    TfrBuildProgress(const TfrBuildProgress&) = delete;
    TfrBuildProgress& operator=(const TfrBuildProgress&) = delete;

    // Where the build stands (pages finished). Shows the window once the
    // build has run ShowAfterMs, updates it and takes the waiting events at
    // most every UpdateEveryMs; raises EReportCancelled once the user has
    // cancelled.
    void Step(int pages);

    // How long a build runs before its window shows, and how often at most
    // the window is brought up to date. Tests set both to 0: the window
    // shows at the first step and takes its events at every step.
    static int ShowAfterMs;
    static int UpdateEveryMs;

private:
    QElapsedTimer clock_;
    qint64 updated_ = 0;
    QPointer<TfrProgressForm> form_;
};
