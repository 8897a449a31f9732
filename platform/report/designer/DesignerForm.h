#pragma once
// The report designer window: one tab per report page or dialog page, a
// palette of bands and objects, the page surface where objects are placed,
// selected, moved and sized on a grid, clipboard and undo, the text editor
// with fields, variables and functions, band properties, page setup, the
// data dictionary, preview, and new / open / save / save as (save and save
// as go to the designer component's save event when it has one).
//
// Every change of the report is one undo step: the report's stream before
// the change is kept and read back on undo, and the selection is kept by
// object names, so nothing holds a pointer across a step.
#include <QDialog>
#include <QSet>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/report/model/ReportModel.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;
class TClassInfo;
class TfrBand;
class TfrDesigner;
class TfrPageSurface;
class TfrView;

class TfrDesignerForm : public QDialog {
public:
    TfrDesignerForm(TfrReport* report, TfrDesigner* designer, QWidget* parent = nullptr);
    ~TfrDesignerForm() override;

    TfrReport* Report;
    TfrDesigner* Designer;
    QTabWidget* Pages;
    QToolBar* ToolBar;
    QToolBar* Palette;
    QToolButton* BandButton;
    QMenu* BandMenu;
    QLabel* StatusLabel;
    QAction *actNew, *actOpen, *actSave, *actSaveAs, *actPreview, *actClose;
    QAction *actUndo, *actRedo, *actCut, *actCopy, *actPaste, *actDelete, *actSelectAll, *actEdit;
    QAction *actAddPage, *actAddDialog, *actDeletePage, *actPageSetup, *actDictionary;
    // Palette tools: the selection arrow, then one per object class.
    QActionGroup* Tools;
    QAction* actSelectTool;

    // Grid step of placing, moving and sizing, in pixels.
    int GridSize = 4;
    bool Modified = false;

    // --- commands (the menus and keys call these) -----------------------------------
    void NewReport();
    bool OpenReport(const QString& fileName);
    // True when the report was kept (the save event said so, or the file
    // was written).
    bool SaveReport();
    bool SaveReportAs();
    void PreviewReport();
    TfrPage* AddPage();
    TfrDialogPage* AddDialogPage();
    void DeletePage();
    TfrBand* InsertBand(TfrBandType type);
    // A new object of cls on the band (report page) or dialog page at rect
    // (page coordinates of the surface); an empty size takes the class's.
    TfrComponent* InsertObject(const TClassInfo& cls, TfrComponent* container, QRect rect);
    void Undo();
    void Redo();
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void CopySelection();
    void CutSelection();
    void Paste();
    void DeleteSelection();
    void SelectAll();
    // Opens the editor of a part: text objects, bands, pictures, dialog
    // controls; the page setup for a page.
    void EditObject(TfrComponent* c);
    void EditBand(TfrBand* band);
    void PageSetup();
    void ShowDictionary();

    // --- selection (names, weak) --------------------------------------------------------
    // The selected parts of the page on screen, in the order they were chosen.
    QList<TfrComponent*> Selection() const;
    void SetSelection(const QList<TfrComponent*>& parts);
    // One look-up in a set of names (compared as names are, ignoring case):
    // every painted part asks it.
    bool IsSelected(const TfrComponent* c) const;
    // The part when exactly one is selected (on the page on screen), else null.
    TfrComponent* SingleSelected() const;
    // What selection queries cost (tests read it): IsSelected calls, and the
    // times the selected names were resolved into a list of parts.
    struct SelectionCounts {
        qint64 Lookups = 0;
        qint64 ListsBuilt = 0;
    };
    mutable SelectionCounts SelectionCost;
    // The page (report or dialog) of the current tab.
    TfrComponent* CurrentPage() const;
    TfrPageSurface* CurrentSurface() const;
    // The class a click on the page inserts (null: the selection arrow).
    const TClassInfo* InsertClass() const;
    void SetInsertClass(const TClassInfo* cls);

    // Runs change as one undo step; when it throws, the report is put back
    // and the error goes on.
    void Change(const std::function<void()>& change);
    // A drag keeps the stream from its start and commits it as one step
    // when the drag changed something.
    QByteArray Snapshot() const;
    void CommitSnapshot(const QByteArray& before);
    // Redraws after a change made in place (a drag in progress).
    void Refresh();
    void ShowStatus(const QString& text);
    // The first free name "Prefix<n>" among the report's parts.
    QString UniqueName(const QString& prefix) const;

    // Asks for a file name (tests replace it): caption, filter, saving.
    static std::function<QString(QWidget*, const QString&, const QString&, bool)> AskFileName;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildMenus();
    void buildPalette();
    void rebuildTabs(int current = -1);
    void restore(const QByteArray& bytes);
    void setModified(bool modified);
    void updateActions();
    void updateCaption();
    void pushUndo(const QByteArray& before);
    // With unsaved changes asks whether to save them (Yes / No / Cancel):
    // true when they are saved or may go.
    bool mayDropChanges();
    bool raiseSave(bool saveAs);
    bool writeReportFile(const QString& fileName);

    void clearSelection();

    std::vector<QByteArray> undo_, redo_;
    // The name the save event keeps the report under (the host's, then
    // what each save gives back): the title shows it whatever file is
    // opened, since "Сохранить" stores there. Empty without a save event.
    QString storedName_;
    // The report as last kept (stored, saved or opened): "*" once the one
    // on screen differs after a file is opened.
    QByteArray kept_;
    // Names in the order chosen, and the same names in lower case for look-ups.
    QStringList selection_;
    QSet<QString> selectedKeys_;
    const TClassInfo* insertClass_ = nullptr;
    bool rebuilding_ = false;
};

// Band types as the designer names them, and the name prefix of each.
QString frBandTypeCaption(TfrBandType type);
QString frBandTypeName(TfrBandType type);
