#pragma once
// The preview window of a prepared report: pages drawn at any zoom (whole
// page, page width, 100 %, any percentage), the page list and navigation,
// find text, print through the print dialog, save and load a prepared
// report, the export menu, close.
#include <QAbstractScrollArea>
#include <QDialog>
#include <functional>

#include "platform/report/prepared/Prepared.h"
#include "platform/report/render/TextLayouts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QAction;
class TfrExportFilter;

// The pages, one below the other, drawn through the painter's transform.
class TfrPreviewWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomMode { zmWholePage, zmPageWidth, zmPercent };
    explicit TfrPreviewWidget(QWidget* parent = nullptr);

    void SetReport(const TfrPreparedReport* report);
    void SetZoomMode(ZoomMode mode);
    ZoomMode GetZoomMode() const { return mode_; }
    // Percent mode: 1.0 is 100 %.
    void SetZoom(double factor);
    // The scale in use (pixels on screen per page pixel).
    double Scale() const { return scale_; }
    int CurrentPage() const { return current_; }   // from 0
    void SetCurrentPage(int page);
    void SetHighlight(const QString& text);
    // The page rectangle in content coordinates (before scrolling).
    QRect PageRect(int page) const;
    // The texts laid out for painting, kept while the report is shown.
    const TfrTextLayouts& TextLayouts() const { return layouts_; }

signals:
    void CurrentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void relayout();
    void updateCurrentFromScroll();

    const TfrPreparedReport* report_ = nullptr;
    ZoomMode mode_ = zmPageWidth;
    double zoom_ = 1.0;
    double scale_ = 1.0;
    int current_ = 0;
    QString highlight_;
    std::vector<QRect> pages_;
    QSize content_;
    TfrTextLayouts layouts_;
};

class TfrPreviewForm : public QDialog {
    Q_OBJECT
public:
    // Shows (and may replace, by loading) the given prepared report.
    explicit TfrPreviewForm(TfrPreparedReport* report, QWidget* parent = nullptr);

    TfrPreviewWidget* Preview;
    QListWidget* PageList;
    QComboBox* ZoomBox;
    QSpinBox* PageEdit;
    QLineEdit* FindEdit;
    QLabel* StatusLabel;
    QToolBar* ToolBar;
    QToolButton* ExportButton;
    QAction *actFirst, *actPrior, *actNext, *actLast, *actFind, *actPrint, *actOpen, *actSave, *actHelp, *actClose;

    // Finds the text from the current match on (from the first page when
    // fromStart); shows its page. False when there is no (further) match.
    bool FindText(const QString& text, bool fromStart);
    void ShowPage(int page);
    void RefreshPages();
    void SaveReport(const QString& fileName);
    void LoadReport(const QString& fileName);
    void ExportReport(int filterIndex, const QString& fileName);

    // Asks for a file name (tests replace it): caption, filter, saving.
    static std::function<QString(QWidget*, const QString&, const QString&, bool)> AskFileName;
    // What the help button shows: the window's commands and their keys.
    static QString HelpText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addZoomBox();
    void addPageButtons();
    void addFindControls();
    void addFileButtons();
    void addExportButton();
    void addHelpAndClose();
    void assignKeys();
    void addPageArea(QVBoxLayout* layout);
    void connectNavigation();
    void connectFileCommands();
    void applyZoomText(const QString& text);
    void updateStatus();
    TfrPreparedReport* report_;
    // The export filters of the menu, fixed while the window is open.
    QList<TfrExportFilter*> exportFilters_;
    int findPage_ = 0;
    int findObject_ = -1;
};
