#pragma once
// The run-time design surface: turns the child controls of a base control
// (a stored form) into objects the user places with the mouse and keys.
// Designed controls take no input of their own: mouse, key, wheel, focus
// and context-menu events of every widget under the base are eaten and
// handled as design commands (only scroll bars keep working).
//
// The model is the component tree (platform/classes); the surface only
// changes it through the controls' own properties, so writing the base
// control afterwards gives the stream of what is on screen. Undo steps name
// components (never hold pointers), so a step stays valid whatever was freed
// and re-created in between. The selection is weak: a selected control that
// is freed leaves the selection by free notification.
//
// Mouse: a click selects the control under it (Shift adds or removes it),
// a drag moves the selection, a drag on one of the eight grab handles sizes
// that control, a drag on the base control (or on an aligned container)
// draws a rubber band that selects the controls it touches. With a class to
// insert (OnInsertQuery) a click inserts it there (a drag gives its size).
// Keys (each only when in KeySupportOptions): Del, Shift+Del cut, Ctrl+C /
// Ctrl+Ins copy, Ctrl+X cut, Ctrl+V / Shift+Ins paste, Ctrl+Z undo, Ctrl+A
// select all, Ctrl+N select the next control; arrows move by a grid step,
// Shift+arrows size by a grid step, Ctrl+arrows move by one pixel.
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/designer/DesignGrid.h"

class QMimeData;
class QObject;
class QWidget;
class TClassInfo;
class TControl;
class TWidgetControl;
class TRTDesignerPrivate;


enum TRTDesignerOption { rtdPropertiesMenuItem = 1, rtdSnapToGrid = 2 };
// Keys the surface handles itself (KeySupportOptions).
enum TRTKeySupport {
    rtkCtrlA = 1, rtkCtrlC = 2, rtkCtrlN = 4, rtkCtrlV = 8, rtkCtrlX = 16, rtkCtrlZ = 32, rtkDel = 64, rtkIns = 128
};
constexpr unsigned kAllKeySupport = 255;

// MIME type of the clipboard's component text (also put there as plain text).
inline constexpr const char* kComponentMimeType = "application/x-journal-admin-components";

class TRTDesigner : public TComponent {
    JA_CLASS(TRTDesigner)
public:
    explicit TRTDesigner(TComponent* owner = nullptr);
    ~TRTDesigner() override;

    // The control whose children are designed (a form); null detaches the
    // surface, clearing the selection and the undo steps. Its widget is
    // made when needed. Freeing it detaches the surface too.
    TControl* BaseControl() const { return base_; }
    void SetBaseControl(TControl* base);

    // --- settings --------------------------------------------------------------------------
    // False: the surface stays attached but lets input through.
    bool EditMode = true;
    TGrabHandleKind GrabHandleKind = ghkPlain;
    int GridX = 8;
    int GridY = 8;
    unsigned Options = rtdSnapToGrid;
    unsigned KeySupportOptions = kAllKeySupport;
    int DesignCursor = 0;  // crDefault
    int UndoLimit() const { return undoLimit_; }
    // Dropping the oldest steps beyond the new limit; at least 1.
    void SetUndoLimit(int limit);
    bool SnapToGrid() const { return Options & rtdSnapToGrid; }

    // --- events ----------------------------------------------------------------------------
    // A click on the surface asks which class to insert (null: none).
    std::function<void(TRTDesigner* sender, const TClassInfo*& cls)> OnInsertQuery;
    std::function<void(TRTDesigner* sender, TControl* control)> AfterInsert;
    // Raised before a control joins the selection; allow false refuses it.
    std::function<void(TRTDesigner* sender, TControl* control, bool& allow)> BeforeSelectControl;
    // Raised before the selection is freed (delete and cut).
    std::function<void(TRTDesigner* sender, bool& allow)> OnDeleteQuery;
    // A click on the base control itself.
    std::function<void(TRTDesigner* sender)> OnBaseControlClick;
    // Every key pressed on the surface, before the surface's own handling;
    // setting key to 0 stops it. shift holds Qt::KeyboardModifiers.
    std::function<void(TRTDesigner* sender, int& key, unsigned shift)> OnKeyDown;
    // The undo steps changed (one pushed, undone or dropped, or a held
    // arrow key's move added to the last step).
    std::function<void(TRTDesigner* sender)> OnUndoChange;
    // The properties item of the surface's context menu (rtdPropertiesMenuItem).
    std::function<void(TRTDesigner* sender)> OnPropertiesClick;

    // --- selection --------------------------------------------------------------------------
    int SelectedCount() const;
    TControl* Selected(int index) const;
    QList<TControl*> Selection() const;
    bool IsSelected(const TControl* control) const;
    // Adds a control under the base to the selection after BeforeSelectControl
    // allows it; false when refused or not a designed control.
    bool SelectControl(TControl* control);
    void ClearSelection();
    // Selects every child of the container of the selection (or of the base).
    void SelectAll();
    // Repaints the grab handles of the selection.
    void ShowGrabHandles();

    // --- operations ------------------------------------------------------------------------
    // Creates a control of cls owned by the base's root and placed on
    // parent (the base when null) at pos (snapped), with the class's own
    // size (or size when given, snapped), a unique name, then AfterInsert,
    // one undo step and the new control as the selection. Raises the
    // component errors of the class library.
    TControl* InsertControl(const TClassInfo& cls, TControl* parent, QPoint pos, QSize size = QSize());
    // Moves / sizes the selection as the arrow keys do: to the next grid
    // line in the direction (by dx, dy pixels without snapping). One step.
    void MoveSelection(int dx, int dy);
    void SizeSelection(int dw, int dh);
    // Sets one control's bounds as one undo step.
    void SetControlBounds(TControl* control, const QRect& bounds);
    bool CanUndo() const;
    int UndoCount() const;
    void Undo();
    // Copies the selection to the clipboard as component text.
    void CopyToClipboard();
    // Copies, then deletes through OnDeleteQuery.
    void CutToClipboard();
    // Pastes the clipboard's component text (see PasteText); nothing when
    // CanPaste says there is none.
    void PasteFromClipboard();
    // Whether a clipboard content is component text: ours, or plain text
    // that begins as component text does (a form's text copied from a file);
    // never what another designer of the tool put there.
    static bool CanPaste(const QMimeData* mime);
    // Reads component text into the single selected container, else into
    // the base: every clashing name is made unique, the controls are
    // shifted by one grid step and become the selection. One undo step;
    // on a read error nothing is added and the error is raised.
    QList<TControl*> PasteText(const QByteArray& text);
    // The component text of the selection (top-most selected controls).
    QByteArray SelectionText() const;
    // Raises OnDeleteQuery, then frees the selected controls. False when
    // refused or nothing was selected.
    bool DeleteSelection();
    // The base control as a root component stream (binary, "TPF0").
    QByteArray WriteBaseControl() const;

    // Records a property edit of c (a control, or any component of the
    // base's root: a grid column; for a band or summary of a grid pass the
    // grid) as ONE undo step addressed by name: snapshot before, run
    // change, snapshot after, push the step when something changed and raise
    // OnUndoChange. When change throws, c is put back and the error goes on.
    // Undoing sets back the properties (and the name) c had before.
    void ModifyComponent(TComponent* c, const std::function<void()>& change);

    // The first free name of the root for a class: the class name without
    // its leading "T" followed by the lowest unused number ("Label1").
    QString UniqueName(const QString& className) const;
    // The component of the root with that name (the root itself for its
    // own name); null when none.
    TComponent* FindByName(const QString& name) const;
    // The deepest designed control at a point of the base widget (the base
    // itself where there is none).
    TControl* ControlAt(QPoint basePos) const;
    // A control's rectangle in the base widget's coordinates.
    QRect ControlRect(TControl* control) const;
    // Grid rounding (floor, also for negative values) when snapping is on.
    int SnapX(int x) const;
    int SnapY(int y) const;
    // The widget that paints the handles (tests look at its hit test).
    QWidget* OverlayWidget() const;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TRTDesignerPrivate;
    TControl* base_ = nullptr;
    int undoLimit_ = 255;
    std::unique_ptr<TRTDesignerPrivate> d_;
};
