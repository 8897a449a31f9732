#include "platform/report/render/BuildProgress.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/report/engine/Builder.h"

int TfrBuildProgress::ShowAfterMs = 1000;
int TfrBuildProgress::UpdateEveryMs = 50;

TfrProgressText TfrProgressText::Build() {
    return {QStringLiteral("Построение отчета"), QStringLiteral("Построено страниц: %1")};
}
TfrProgressText TfrProgressText::Export() {
    return {QStringLiteral("Экспорт отчета"), QStringLiteral("Выгружено страниц: %1")};
}
TfrProgressText TfrProgressText::Print() {
    return {QStringLiteral("Печать отчета"), QStringLiteral("Напечатано страниц: %1")};
}

TfrProgressForm::TfrProgressForm(QWidget* parent, const TfrProgressText& text)
    // A title and its close only: hidden or maximised, a window that holds
    // every other one would only be in the way.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      pages_(text.Pages) {
    setWindowTitle(text.Title);
    // Above every window of the program: nothing else may use the data
    // sets while the build walks them.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    Label = new QLabel(this);
    Bar = new QProgressBar(this);
    Bar->setRange(0, 0);
    Bar->setTextVisible(false);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setDefault(true);
    connect(CancelBtn, &QPushButton::clicked, this, &TfrProgressForm::reject);
    layout->addWidget(Label);
    layout->addWidget(Bar);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(CancelBtn);
    row->addStretch();
    layout->addLayout(row);
    // Room for the count to grow without the window changing size.
    SetPages(99999);
    // And for the title beside the title bar's icon and buttons.
    QFont bold = font();
    bold.setBold(true);
    Label->setMinimumWidth(
        std::max(Label->sizeHint().width(), QFontMetrics(bold).horizontalAdvance(text.Title) + 120));
    SetPages(0);
    setFixedSize(sizeHint());
}

void TfrProgressForm::SetPages(int pages) { Label->setText(pages_.arg(pages)); }

void TfrProgressForm::reject() {
    cancelled_ = true;
    CancelBtn->setEnabled(false);
}

TfrBuildProgress::TfrBuildProgress(const TfrProgressText& text) : text_(text) { clock_.start(); }

TfrBuildProgress::~TfrBuildProgress() { Close(); }

void TfrBuildProgress::Close() { delete form_.data(); }

void TfrBuildProgress::Step(int pages) {
    pages = std::max(pages, 0);
    const qint64 now = clock_.elapsed();
    if (!form_) {
        // Without widgets (a tool run without windows) there is nothing to show.
        if (now < ShowAfterMs || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        QWidget* starter = QApplication::activeModalWidget();
        if (!starter) starter = QApplication::activeWindow();
        form_ = new TfrProgressForm(starter, text_);
        form_->show();
        updated_ = now - UpdateEveryMs;
    }
    if (now - updated_ >= UpdateEveryMs) {
        updated_ = now;
        form_->SetPages(pages);
        QCoreApplication::processEvents();
    }
    if (form_ && form_->Cancelled()) throw EReportCancelled();
}
