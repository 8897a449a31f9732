#pragma once
// Inner parts of the design surface: the input filter on every designed
// widget, the overlay that paints grab handles and the rubber band, and the
// undo steps.
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <deque>

#include "platform/classes/StreamValue.h"
#include "platform/designer/RTDesigner.h"

class QMouseEvent;
class QKeyEvent;

// One undo step; every component is named, never pointed at.
struct TDesignUndoStep {
    enum Kind { Geometry, Create, Delete, Property } kind = Geometry;
    // Geometry: the bounds the controls had before.
    std::vector<std::pair<QString, QRect>> bounds;
    // Consecutive arrow-key moves of the same controls make one step.
    bool keyMove = false;
    // Create: the controls to free again.
    QStringList names;
    // Delete: each freed control as it was written, its parent ("" for the
    // base) and its place among the parent's children; undone backwards.
    struct Deleted {
        TStreamObject object;
        QString parent;
        int index = 0;
    };
    std::vector<Deleted> deleted;
    // Property: the name and properties before and after the edit ("" names
    // the root).
    QString nameBefore, nameAfter;
    bool root = false;
    std::vector<TStreamProperty> before, after;
    // The parts the component places that are not controls (a grid's
    // columns), as they were before, when the edit changed them.
    bool partsChanged = false;
    std::vector<TStreamObject> partsBefore;
};

// Paints the handles of the selection and the rubber band above every
// designed widget; mouse events pass through it to the widgets below.
class TDesignOverlay : public QWidget {
public:
    TDesignOverlay(TRTDesignerPrivate* d, QWidget* parent);
    // The selected control and handle (0 top-left, clockwise to 7 left) at
    // a point of the base widget; -1 when none.
    int HandleAt(QPoint pos, TControl** control) const;
    TRubberBand rubber;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TRTDesignerPrivate* d_;
};

class TRTDesignerPrivate : public QObject {
public:
    explicit TRTDesignerPrivate(TRTDesigner* q) : q(q) {}

    TRTDesigner* q;
    // In the order chosen; the set answers "is it selected" in one look-up
    // (keyed as components: a control being freed is no longer a TControl).
    QList<TControl*> selection;
    QSet<const TComponent*> selected;
    QPointer<QWidget> baseWidget;
    QPointer<TDesignOverlay> overlay;
    std::deque<TDesignUndoStep> steps;

    // Widget -> control of every realised control under the base; the
    // widgets children are placed in (grid dots are drawn there).
    QHash<QWidget*, TControl*> widgetMap;
    QSet<QWidget*> containerWidgets;
    bool mapDirty = true;
    // UniqueName's next number per prefix, valid while no component went.
    QHash<QString, int> nameCache;
    int nameCacheCount = 0;
    bool adoptPending = false;

    enum Mode { None, Pressing, Moving, Sizing, Rubber, Inserting };
    Mode mode = None;
    QPoint pressPos;  // base coordinates
    TControl* dragControl = nullptr;
    int dragHandle = -1;
    std::vector<std::pair<QString, QRect>> dragOrigin;
    TControl* targetContainer = nullptr;  // rubber band or insertion
    const TClassInfo* insertClass = nullptr;
    bool shiftPress = false;

    TComponent* root() const;
    QWidget* widgetOf(TControl* c) const;
    void rebuildMap();
    void adopt(QWidget* w);
    void adoptAll();
    void adoptControl(TControl* c);
    void scheduleAdopt();
    void setDesigning(bool on);
    void detachWidgets();
    TControl* containerFor(TControl* c) const;
    QPoint toClient(TControl* container, QPoint basePos) const;
    QString parentRef(TControl* parent) const;
    TControl* resolveParent(const QString& ref) const;
    bool isDesigned(const TControl* c) const;
    void deselect(TControl* c);
    QRect boundsOf(TControl* c) const;
    void updateOverlay();

    void pushStep(TDesignUndoStep step);
    void undoChanged();
    void clearSteps();
    void undoStep(TDesignUndoStep& step);
    void moveBy(int dx, int dy, bool snap, bool keys);
    void sizeBy(int dw, int dh);
    std::vector<TControl*> topSelection() const;
    void paintGrid(QWidget* w, const QRect& area);

    bool eventFilter(QObject* o, QEvent* e) override;
    void mousePress(QWidget* w, QMouseEvent* e);
    void mouseMove(QWidget* w, QMouseEvent* e);
    void mouseRelease(QWidget* w, QMouseEvent* e);
    void keyPress(QKeyEvent* e);
    void contextMenu(QPoint globalPos);
};
