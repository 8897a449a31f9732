#pragma once
// The form designer: one stored edit or list form of one journal on the
// design surface, with a palette of the stored-form vocabulary, clipboard,
// undo, storing in the database and ".frm" files. The designed form floats
// above as a window of its own; the main window is hidden while a designer
// is open. The inspector (oiForm) and the columns editor follow what is
// selected through the selection fields below.
#include <QMainWindow>
#include <functional>
#include <memory>

#include "platform/classes/ComponentRef.h"

class QAction;
class QActionGroup;
class QButtonGroup;
class QToolBar;
class QToolButton;
class TClassInfo;
class TComponent;
class TControl;
class TFormStorage;
class TPersistent;
class TRTDesigner;
class TUForm;
class TdxDBTreeListColumn;
class TdxEditStyleController;
class TdxTreeListBand;
class TdxDBGridSummaryGroup;
class TdxDBGridSummaryItem;
class TdxTreeListNode;

class TDesignForm : public QMainWindow {
public:
    explicit TDesignForm(QWidget* parent = nullptr);
    ~TDesignForm() override;

    // Makes Form (now owned by the designer) the designed form: stay-on-top,
    // its own window's close does nothing, listed in the inspector, on the
    // surface, shown in front. The form it replaces is released.
    void SetDesignedForm(TUForm* Form);
    // The class of the palette button that is down (null: none); the
    // palettes go back to "nothing" afterwards, so a button inserts once.
    const TClassInfo* GetControlClass();
    // Stores the designed form (hidden) as its journal's form of its kind
    // (FJournalPath, FFormType). The form is shown again afterwards only when the
    // store failed (and the error goes on); "Сохранить" shows it either way.
    void SaveUserForm();

    // --- components -------------------------------------------------------------------------
    std::unique_ptr<TRTDesigner> RTDesigner1;
    QToolBar* frToolBar1;  // "Стандартные"
    QToolBar* frToolBar2;  // "Доступ к БД"
    QToolBar* frToolBar3;  // clipboard and undo
    QToolBar* frToolBar4;  // load from file, save to the database
    QToolButton *BNone, *BLabel, *BGroupBox, *BPanel, *BBevel, *BImage;
    QToolButton *BNone1, *BDBText, *BDBEdit, *BDBComboBox, *BDBCalcEdit, *BDBDateEdit, *BTimeEdit, *BDBCheckBox,
        *BDBMemo, *BDBLookupComboBox, *EQRef, *BDBImage, *BGrid;
    QToolButton *frTBButton1, *frTBButton2;
    QToolButton *btnCut, *btnCopy, *btnPaste, *UndoBtn;
    QButtonGroup* Group1;  // palette of frToolBar1
    QButtonGroup* Group2;  // palette of frToolBar2
    // Menu items (the tool buttons above run the same handlers).
    QAction *itmOpen, *itmLoadFromFile, *itmSave, *itmSaveToFile, *itmExit;
    QAction *itmUndo, *itmCut, *itmCopy, *itmPaste, *N13;
    QAction* N16;
    QAction* Action1;  // F11: show the inspector
    QAction* Action2;  // simple inspector mode
    QAction* Action3;  // extended inspector mode
    TFormStorage* FormStorage1;

    // File dialogs of the ".frm" commands: the chosen name, "" when
    // cancelled. Replaceable (tests); by default Qt's dialogs with the
    // filter "Forms (*.frm)" and the default extension "frm".
    std::function<QString(const QString& start)> OpenFormDialog;
    std::function<QString(const QString& start)> SaveFormDialog;

    // --- state the inspector, the property rows and the columns editor share ---------------
    TComponentRef<TUForm> FForm;  // the designed form (owned)
    QString FFileName;
    // The journal and the form kind the designer was opened for (a copy of
    // the current-journal globals at creation, or SetJournal's): it stores,
    // re-reads and lists its form there whatever the globals say later.
    TdxTreeListNode* FJournal = nullptr;
    QString FJournalPath;
    int FFormType = 0;
    void SetJournal(TdxTreeListNode* node, int kind);
    // FJournal while it is still in the journal tree, else the journal
    // selected in the main window.
    TdxTreeListNode* JournalNode() const;
    // The control last selected, the form itself while its rows are shown,
    // or null. Weak, as are the four below.
    TComponentRef<TControl> FSelected;
    TComponentRef<TdxDBTreeListColumn> FSelColumn;
    TItemRef<TdxDBGridSummaryGroup> FSelSummaryGroup;
    TItemRef<TdxDBGridSummaryItem> FSelSummaryItem;
    TItemRef<TdxTreeListBand> FSelBand;
    bool FModified = false;
    TComponentRef<TdxEditStyleController> FStyleController;

    // Every selection path sets the one object the inspector shows through
    // this: a control (or the form) becomes FSelected and clears the four
    // grid selections; a grid column, band, summary group or item becomes
    // its field and clears the other three. Null clears all five.
    void SetInspected(TPersistent* object);
    // The object whose rows are shown: the grid selection when one is set,
    // else FSelected.
    TPersistent* Inspected() const;

    // Makes the grid columns editor and its column type dialog with the
    // designer.
    void CreateColumnsEditor();

    // --- handlers -------------------------------------------------------------------------
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void FormClose();
    void RTDesigner1InsertQuery(TRTDesigner* Sender, const TClassInfo*& cls);
    void RTDesigner1AfterInsert(TRTDesigner* Sender, TControl* Control);
    void RTDesigner1BeforeSelectControl(TRTDesigner* Sender, TControl* Control, bool& Allow);
    void RTDesigner1DeleteQuery(TRTDesigner* Sender, bool& Allow);
    void RTDesigner1BaseControlClick(TRTDesigner* Sender);
    void RTDesigner1KeyDown(TRTDesigner* Sender, int& Key, unsigned Shift);
    void RTDesigner1UndoChange(TRTDesigner* Sender);
    void OpenTBClick();
    void itmLoadFromFileClick();
    void SaveTBClick();
    void itmSaveToFileClick();
    void UndoBtnClick();
    void btnCutClick();
    void btnCopyClick();
    void btnPasteClick();
    void N13Click();
    void Action1Execute();
    void Action2Execute();
    void Action3Execute();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int undoSteps_ = 0;   // the surface's undo steps when last told
    bool stored_ = false;  // the form was stored while the designer was open
    void buildMenus();
    void buildToolBars();
    // Replaces the designed form by one just read (SetDesignedForm's steps).
    void replaceForm(std::unique_ptr<TUForm> form);
    void showFormInInspector();
    // Shows the designed form again where it stood (storing hides it).
    void showFormAgain();
    // Menu commands the surface leaves alone also answer their keys while
    // the designed form, a window of its own, has the focus.
    void shareShortcuts();
    void updateCommands();
    QString selectedJournalPath() const;
};

extern TDesignForm* DesignForm;

// A new designer on the form (owned by it from here), for the journal node
// and the form kind; the program sets it as the wizard's and forms page's
// FormDesignerHook. Refused (the form is dropped) while a designer is open.
void OpenDesignerWindow(std::unique_ptr<TUForm> form, TdxTreeListNode* node, int kind, bool modified);

// One designer at a time: while one is open, tells the user so, brings that
// designer and its form to the front and returns true.
bool FormDesignerBusy();

// The property inspector's side of the designer (oiForm and the property
// rows), filled by the inspector's unit; each call is skipped while unset,
// and the commands that show the inspector stay disabled until Show is set.
struct TInspectorLink {
    std::function<void()> Create;   // with the designer (oiForm)
    std::function<void()> Destroy;  // with the designer
    std::function<void()> Show;     // the inspector window (F11)
    std::function<void()> Hide;
    std::function<void(TUForm* form)> LoadForm;
    // Appends Name + separator + ClassName with the component and chooses it.
    std::function<void(TComponent* component, const QString& separator)> AddEntry;
    // Chooses the entry of the component (its object, not its name).
    std::function<void(TComponent* component)> ChooseEntry;
    std::function<bool(TComponent* component)> HasEntry;
    std::function<void(TPersistent* object)> SetExtendedObject;  // DreamOI
    std::function<void(bool extended)> ShowTab;  // "Простой" / "Расширенный"
    std::function<void(TComponent* control, bool& allow, bool& modified)> ShowControlProperties;
    std::function<void(TUForm* form)> ShowFormProperties;
    std::function<void(TComponent* component)> SelectInComponentList;
    std::function<void(TComponent* component)> RemoveFromComponentList;
    // The surface changed the form (a step done or undone: moved, sized,
    // edited, renamed): the inspector reads what it shows again.
    std::function<void()> Refresh;
};
extern TInspectorLink InspectorLink;
