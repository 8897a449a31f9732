// The surface's input: every event of a designed widget lands here and is
// turned into a design command; the widgets never see mouse or keys.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include "platform/classes/Control.h"
#include "platform/designer/RTDesigner_p.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Guard.h"

// --- overlay ------------------------------------------------------------------------------


TDesignOverlay::TDesignOverlay(TRTDesignerPrivate* d, QWidget* parent) : QWidget(parent), d_(d) {
    // The overlay only paints, so mouse events pass through it to the designed widget underneath,
    // whose event filter turns them into design commands; with no system background the form stays
    // visible below the handles.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

// Walks the selection from its last control to its first, so where the handles of two selected
// controls overlap, the one selected later wins; the control is written only when an out-pointer
// is given.
int TDesignOverlay::HandleAt(QPoint pos, TControl** control) const {
    for (auto it = d_->selection.crbegin(); it != d_->selection.crend(); ++it) {
        const int i = GrabHandleAt(d_->q->ControlRect(*it), pos);
        if (i < 0) continue;
        if (control) *control = *it;
        return i;
    }
    return -1;
}

void TDesignOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The single flag lets PaintGrabHandles draw the handles of a lone selection differently from
    // those of a group.
    const bool single = d_->selection.size() == 1;
    for (TControl* c : d_->selection)
        if (const QRect r = d_->q->ControlRect(c); !r.isNull())
            PaintGrabHandles(p, r, d_->q->GrabHandleKind, single, palette());
    // The rubber band is painted after every handle, so it lies on top of them.
    rubber.Paint(p);
}

// Draws one dot on every grid point inside the repainted area; a step below 2 on either axis draws
// no grid at all.
void TRTDesignerPrivate::paintGrid(QWidget* w, const QRect& area) {
    const int gx = q->GridX, gy = q->GridY;
    if (gx < 2 || gy < 2) return;
    QPolygon dots;
    // Each loop starts from the area's edge rounded down to a multiple of the step, so the dots
    // stay on the widget's grid wherever the repaint begins.
    for (int y = FloorDiv(area.top(), gy) * gy; y <= area.bottom(); y += gy)
        for (int x = FloorDiv(area.left(), gx) * gx; x <= area.right(); x += gx) dots << QPoint(x, y);
    QPainter p(w);
    p.setPen(w->palette().color(QPalette::WindowText));
    p.drawPoints(dots);
}

// --- the filter -----------------------------------------------------------------------------

bool TRTDesignerPrivate::eventFilter(QObject* o, QEvent* e) {
    // The whole filter runs inside RunGuarded, with false as the fallback result it is given.
    return RunGuarded(false, [&] {
        // The filter stays idle until a base control is set, and objects that are not widgets pass
        // straight through.
        if (!o->isWidgetType() || !q->base_) return false;
        auto* w = static_cast<QWidget*>(o);
        // A window opened over the form with the form as its parent (a message
        // box asking before a delete) is no part of the design: its buttons and
        // keys are its own.
        if (baseWidget && w->window() != baseWidget->window()) return false;
        // The first switch only keeps the bookkeeping up to date and always returns false, so in
        // either mode these events still reach the widgets.
        switch (e->type()) {
        case QEvent::ChildAdded:
            // Each new child widget gets this filter, so widgets created later are designed as
            // well; the overlay and separate windows are left out, and the map and adoption are
            // refreshed later rather than now.
            if (QObject* child = static_cast<QChildEvent*>(e)->child();
                child->isWidgetType() && child != overlay && !static_cast<QWidget*>(child)->isWindow()) {
                child->installEventFilter(this);
                mapDirty = true;
                scheduleAdopt();
            }
            return false;
        case QEvent::ChildRemoved:
            mapDirty = true;
            return false;
        case QEvent::Resize:
            // When the base widget is resized, the overlay is stretched to cover all of it.
            if (w == baseWidget && overlay) overlay->setGeometry(w->rect());
            updateOverlay();
            return false;
        case QEvent::Move:
            // The handles follow the control rectangles, so any move of a designed widget repaints
            // the overlay.
            updateOverlay();
            return false;
        case QEvent::Paint:
            if (q->EditMode) {
                // The map is rebuilt lazily here because the container check on the next line
                // reads containerWidgets, which the map fills.
                if (mapDirty) rebuildMap();
                if (containerWidgets.contains(w) || w == baseWidget)
                    paintGrid(w, static_cast<QPaintEvent*>(e)->rect());
            }
            return false;
        default: break;
        }
        // Outside edit mode, every remaining event reaches the widgets unchanged.
        if (!q->EditMode) return false;
        // Scroll bars of a scroll box still scroll: that changes nothing stored.
        if (qobject_cast<QScrollBar*>(w)) return false;
        switch (e->type()) {
        // The three mouse button events are consumed after handling, so a designed button or
        // editor never reacts to clicks.
        case QEvent::MouseButtonPress:
            mousePress(w, static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::MouseMove:
            mouseMove(w, static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::MouseButtonRelease:
            mouseRelease(w, static_cast<QMouseEvent*>(e));
            return true;
        // These events are swallowed with no action, so designed widgets neither scroll, hover,
        // accept drops nor react to touch; only KeyPress acts among key events.
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
        case QEvent::HoverMove:
        case QEvent::KeyRelease:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            return true;
        case QEvent::ContextMenu:
            contextMenu(static_cast<QContextMenuEvent*>(e)->globalPos());
            return true;
        case QEvent::KeyPress:
            keyPress(static_cast<QKeyEvent*>(e));
            return true;
        case QEvent::FocusIn:
            // Keys go to the base window, never to a designed editor.
            if (w != baseWidget && baseWidget) baseWidget->setFocus(Qt::OtherFocusReason);
            // FocusIn is consumed even after focus has been moved to the base widget.
            return true;
        default: return false;
        }
    });
}

// --- mouse -----------------------------------------------------------------------------------

void TRTDesignerPrivate::mousePress(QWidget* w, QMouseEvent* e) {
    // Only the left button starts anything; any other button leaves the current mode as it is.
    if (!baseWidget || e->button() != Qt::LeftButton) return;
    baseWidget->setFocus(Qt::MouseFocusReason);
    // The point is taken through global coordinates so that presses on any nested widget share the
    // base widget's coordinate system, in which pressPos is kept.
    const QPoint pos = baseWidget->mapFromGlobal(e->globalPosition().toPoint());
    pressPos = pos;
    shiftPress = e->modifiers() & Qt::ShiftModifier;
    mode = None;

    (void)w;
    TControl* hit = q->ControlAt(pos);
    // An empty spot hits the base control itself, which the later steps treat as a background
    // click.
    if (!hit) hit = q->base_;
    // A class to insert wins over everything, grab handles included.
    const TClassInfo* cls = nullptr;
    // OnInsertQuery fills cls when a class is waiting to be placed; the press only remembers it,
    // and the insertion happens on release into containerFor(hit).
    if (q->OnInsertQuery) q->OnInsertQuery(q, cls);
    if (cls) {
        mode = Inserting;
        insertClass = cls;
        targetContainer = containerFor(hit);
        return;
    }
    TControl* grabbed = nullptr;
    if (overlay) {
        const int handle = overlay->HandleAt(pos, &grabbed);
        if (handle >= 0 && grabbed) {
            mode = Sizing;
            dragControl = grabbed;
            dragHandle = handle;
            // Sizing keeps only the grabbed control's original bounds, stored by name like every
            // undo record.
            dragOrigin = {{grabbed->Name(), boundsOf(grabbed)}};
            return;
        }
    }
    // A background click clears the selection and reports itself only without Shift; in both cases
    // a drag then opens a rubber band in the base.
    if (hit == q->base_) {
        if (!shiftPress) {
            q->ClearSelection();
            if (q->OnBaseControlClick) q->OnBaseControlClick(q);
        }
        mode = Rubber;
        targetContainer = q->base_;
        return;
    }
    // Shift toggles the hit control in or out of the selection and starts no drag.
    if (shiftPress) {
        if (q->IsSelected(hit)) deselect(hit);
        else q->SelectControl(hit);
        return;
    }
    // Pressing an already selected control keeps the whole selection so the group can be dragged;
    // if SelectControl refuses the control, the press ends here.
    if (!q->IsSelected(hit)) {
        q->ClearSelection();
        if (!q->SelectControl(hit)) return;
    }
    auto* wc = dynamic_cast<TWidgetControl*>(hit);
    if (hit->AcceptsControls() && wc && wc->Align() != alNone) {
        // A container that fills its place cannot move: dragging selects in it.
        mode = Rubber;
        targetContainer = hit;
        return;
    }
    // Nothing moves yet: the original bounds of every top-level selected control are stored by
    // name, for the move and for its undo step.
    mode = Pressing;
    dragControl = hit;
    dragOrigin.clear();
    for (TControl* c : topSelection()) dragOrigin.push_back({c->Name(), boundsOf(c)});
}

void TRTDesignerPrivate::mouseMove(QWidget* w, QMouseEvent* e) {
    if (!baseWidget) return;
    const QPoint pos = baseWidget->mapFromGlobal(e->globalPosition().toPoint());
    // With no button action going on, the move only sets the cursor to the shape of the grab
    // handle under the pointer.
    if (mode == None) {
        const int handle = overlay ? overlay->HandleAt(pos, nullptr) : -1;
        w->setCursor(GrabHandleCursor(handle));
        return;
    }
    const QPoint delta = pos - pressPos;
    switch (mode) {
    case Pressing:
        // Below the system drag distance a press stays a click; once it reaches that distance it
        // becomes a move and falls through so the first offset is applied at once.
        if (delta.manhattanLength() < QApplication::startDragDistance()) return;
        mode = Moving;
        [[fallthrough]];
    case Moving: {
        if (!dragControl) return;
        // Snapping applies to the dragged control's original top-left and the same offset moves
        // every control; for example, with left 10 and delta 7, if SnapX(17) returns 16 then dx is
        // 6 for all, keeping the group's layout.
        QRect primary;
        for (auto& [name, r] : dragOrigin)
            if (name == dragControl->Name()) primary = r;
        const int dx = q->SnapX(primary.left() + delta.x()) - primary.left();
        const int dy = q->SnapY(primary.top() + delta.y()) - primary.top();
        // Bounds are recomputed from the stored originals on every move rather than added up, so
        // the steps never pile up errors; controls no longer found by name are skipped.
        for (auto& [name, r] : dragOrigin)
            if (auto* c = dynamic_cast<TControl*>(q->FindByName(name)))
                c->SetBounds(r.left() + dx, r.top() + dy, r.width(), r.height());
        updateOverlay();
        break;
    }
    case Sizing: {
        if (!dragControl || dragOrigin.empty()) return;
        // The new rectangle is always derived from the bounds at press time plus the total delta,
        // in grid steps when snapping is on and in single pixels otherwise.
        const QSize grid = q->SnapToGrid() ? QSize(q->GridX, q->GridY) : QSize(1, 1);
        const QRect r = DragGrabHandle(dragOrigin[0].second, dragHandle, delta, grid);
        dragControl->SetBounds(r.left(), r.top(), r.width(), r.height());
        updateOverlay();
        break;
    }
    case Rubber:
    case Inserting:
        if (overlay) {
            // The band is started lazily at the press point on the first move, so a plain click
            // never shows one.
            if (!overlay->rubber.active) overlay->rubber.Start(pressPos);
            overlay->rubber.to = pos;
            overlay->update();
        }
        break;
    default: break;
    }
}

void TRTDesignerPrivate::mouseRelease(QWidget*, QMouseEvent* e) {
    if (!baseWidget || e->button() != Qt::LeftButton) return;
    const QPoint pos = baseWidget->mapFromGlobal(e->globalPosition().toPoint());
    // The mode is saved and reset first, and the band is rebuilt locally from the press and
    // release points, because the overlay's band is cleared here and may never have been started.
    const Mode was = mode;
    mode = None;
    TRubberBand band;
    band.Start(pressPos);
    band.to = pos;
    if (overlay) {
        overlay->rubber = TRubberBand();
        overlay->update();
    }
    switch (was) {
    case Moving:
    case Sizing: {
        // Only controls whose bounds actually changed are recorded, so a drag that ends where it
        // began pushes no undo step.
        TDesignUndoStep step;
        for (auto& [name, r] : dragOrigin)
            if (auto* c = dynamic_cast<TControl*>(q->FindByName(name)); c && boundsOf(c) != r)
                step.bounds.push_back({name, r});
        if (!step.bounds.empty()) pushStep(std::move(step));
        break;
    }
    case Rubber: {
        TControl* container = targetContainer;
        // A rubber click without dragging selects nothing here; Shift adds the enclosed controls
        // to the current selection instead of replacing it.
        if (!container || !band.Dragged()) break;
        if (!shiftPress) q->ClearSelection();
        QList<TControl*> inside;
        // Only direct children of the target container are tested, and touching the band is enough
        // to select one.
        for (int i = 0; i < container->ControlCount(); ++i)
            if (q->ControlRect(container->Controls(i)).intersects(band.Area())) inside << container->Controls(i);
        for (TControl* c : inside) q->SelectControl(c);
        break;
    }
    case Inserting: {
        TControl* container = targetContainer;
        if (!container || !insertClass) break;
        const QRect r = band.Area();
        const bool dragged = band.Dragged();
        // A dragged band gives both the place and the size; a click places the control at the
        // press point with an empty size, converted into the container's client coordinates.
        const QPoint at = toClient(container, dragged ? r.topLeft() : pressPos);
        q->InsertControl(*insertClass, container, at, dragged ? r.size() : QSize());
        break;
    }
    default: break;
    }
    // All drag state is cleared after every left-button release, whatever the mode was.
    dragControl = nullptr;
    targetContainer = nullptr;
    insertClass = nullptr;
    dragOrigin.clear();
}

void TRTDesignerPrivate::contextMenu(QPoint globalPos) {
    // The menu appears only when the option is set and a handler exists; the handler is tested
    // again after exec returns, because the menu runs its own event loop.
    if (!(q->Options & rtdPropertiesMenuItem) || !q->OnPropertiesClick) return;
    QMenu menu;
    QAction* props = menu.addAction(QStringLiteral("Свойства..."));
    if (menu.exec(globalPos) == props && q->OnPropertiesClick) q->OnPropertiesClick(q);
}

// --- keys --------------------------------------------------------------------------------------

void TRTDesignerPrivate::keyPress(QKeyEvent* e) {
    int key = e->key();
    // Only Shift, Ctrl and Alt are kept, so other modifier flags do not stop the exact comparisons
    // below.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (q->OnKeyDown) {
        q->OnKeyDown(q, key, unsigned(mods));
        // The key is read again after OnKeyDown, so a handler that sets it to 0 cancels the
        // default action; base_ is also checked again after the handler has run.
        if (key == 0 || !q->base_) return;
    }
    // Modifiers must match exactly, so Ctrl+Shift or any combination with Alt matches none of
    // these flags and does nothing.
    const bool ctrl = mods == Qt::ControlModifier, shift = mods == Qt::ShiftModifier, plain = mods == Qt::NoModifier;
    const unsigned keys = q->KeySupportOptions;
    switch (key) {
    // Shift+Del cuts, while Del alone or Ctrl+Del deletes; all three need rtkDel.
    case Qt::Key_Delete:
        if (shift && (keys & rtkDel)) q->CutToClipboard();
        else if ((plain || ctrl) && (keys & rtkDel)) q->DeleteSelection();
        return;
    case Qt::Key_Insert:
        // Ctrl+Ins copies and Shift+Ins pastes, both only when rtkIns is set.
        if (ctrl && (keys & rtkIns)) q->CopyToClipboard();
        else if (shift && (keys & rtkIns)) q->PasteFromClipboard();
        return;
    case Qt::Key_A:
        if (ctrl && (keys & rtkCtrlA)) q->SelectAll();
        return;
    case Qt::Key_C:
        if (ctrl && (keys & rtkCtrlC)) q->CopyToClipboard();
        return;
    case Qt::Key_X:
        if (ctrl && (keys & rtkCtrlX)) q->CutToClipboard();
        return;
    case Qt::Key_V:
        if (ctrl && (keys & rtkCtrlV)) q->PasteFromClipboard();
        return;
    case Qt::Key_Z:
        if (ctrl && (keys & rtkCtrlZ)) q->Undo();
        return;
    case Qt::Key_N:
        if (ctrl && (keys & rtkCtrlN)) {
            // The next control of the same parent, round.
            TControl* parent = selection.isEmpty() ? q->base_ : selection.constFirst()->Parent();
            if (!parent || parent->ControlCount() == 0) return;
            // For example, with three children and the selected one at index 2, (2 + 1) % 3 wraps
            // to 0; with nothing selected, at is -1, which picks the base's first child.
            const int at = selection.isEmpty() ? -1 : parent->IndexOfControl(selection.constFirst());
            TControl* next = parent->Controls((at + 1) % parent->ControlCount());
            q->ClearSelection();
            q->SelectControl(next);
        }
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        // Each arrow step is one pixel: Shift resizes, Ctrl moves ignoring the grid, and no
        // modifier moves with snapping when it is on; the final true marks a key move so that
        // consecutive presses merge into one undo step.
        const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
        if (shift) sizeBy(dx, dy);
        else if (ctrl) moveBy(dx, dy, false, true);
        else if (plain) moveBy(dx, dy, q->SnapToGrid(), true);
        return;
    }
    default: return;
    }
}
