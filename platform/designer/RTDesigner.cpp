/*
 * Lets the user place, size, copy, paste and delete the child controls of a base control, working
 * only through the component tree and recording each edit for undo. TRTDesigner holds the base and
 * the public operations, and TRTDesignerPrivate (d_) holds the shared state: the ordered selection
 * with its lookup set, the widget map, the overlay and the undo steps. Widgets under the base get
 * an event filter and an overlay raised above them, and the selected controls and the base are
 * watched by free notification, so Notification drops them when they are freed. Each edit pushes a
 * TDesignUndoStep that names components instead of pointing at them, and undoStep replays the
 * newest step in reverse. SetBaseControl must attach a base first; without a base or root most
 * operations return at once.
 */
#include "platform/designer/RTDesigner.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ComponentRef.h"
#include "platform/classes/Control.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamBinary.h"
#include "platform/classes/StreamText.h"
#include "platform/classes/Strings.h"
#include "platform/designer/RTDesigner_p.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Guard.h"

JA_DEFINE_CLASS(TRTDesigner, TComponent, nullptr)

namespace {
// Set on a widget once the surface has set it up.
constexpr const char* kAdopted = "rtdesignerAdopted";
}  // namespace

// The private part gets this as its back pointer q, through which its helpers reach base_,
// undoLimit_ and the public events.
TRTDesigner::TRTDesigner(TComponent* owner) : TComponent(owner), d_(std::make_unique<TRTDesignerPrivate>(this)) {}

TRTDesigner::~TRTDesigner() {
    // Detaching here, while d_ still exists, drops the selection's free notifications, clears the
    // designing flags and removes the event filters and overlay from the base's widgets.
    SetBaseControl(nullptr);
}

// --- the inner parts ------------------------------------------------------------------------

TComponent* TRTDesignerPrivate::root() const {
    // Null when no base is attached, and every caller treats a null root as nothing to do.
    TControl* base = q->base_;
    if (!base) return nullptr;
    // A form is the root of its stream; any other base writes into its owner's.
    if (dynamic_cast<TForm*>(base) || !base->Owner()) return base;
    return base->Owner();
}

QWidget* TRTDesignerPrivate::widgetOf(TControl* c) const {
    auto* w = dynamic_cast<TWidgetControl*>(c);
    return w ? w->Widget() : nullptr;
}

bool TRTDesignerPrivate::isDesigned(const TControl* c) const {
    // The base is never designed itself; a control counts only when the base is one of its
    // ancestors, at any depth.
    if (!c || !q->base_ || c == q->base_) return false;
    for (const TControl* p = c->Parent(); p; p = p->Parent())
        if (p == q->base_) return true;
    return false;
}

// Rebuilt from scratch: widgetMap maps each existing widget under the base (the base's included)
// to its control, and containerWidgets holds the child-holding widgets of controls that accept
// children. mapDirty marks both stale after any change to the tree.
void TRTDesignerPrivate::rebuildMap() {
    widgetMap.clear();
    containerWidgets.clear();
    if (!q->base_) return;
    std::function<void(TControl*)> walk = [&](TControl* c) {
        if (auto* wc = dynamic_cast<TWidgetControl*>(c); wc && wc->HasWidget()) {
            widgetMap.insert(wc->Widget(), c);
            if (c->AcceptsControls()) containerWidgets.insert(wc->ChildrenWidget());
        }
        // Controls without a widget are still walked, so their children are still mapped.
        for (int i = 0; i < c->ControlCount(); ++i) walk(c->Controls(i));
    };
    walk(q->base_);
    mapDirty = false;
}

void TRTDesignerPrivate::adopt(QWidget* w) {
    if (!w || w == overlay) return;
    // The filter is installed on every call, before the kAdopted check, while the one-time setup
    // below runs once per widget; the overlay is never filtered, so it keeps its own input.
    w->installEventFilter(this);
    if (w->property(kAdopted).toBool()) return;
    w->setProperty(kAdopted, true);
    w->setMouseTracking(true);
    w->setCursor(Qt::ArrowCursor);
    // A scroll bar's moves repaint the overlay so that the handles follow the scrolled controls.
    if (auto* bar = qobject_cast<QScrollBar*>(w))
        QObject::connect(bar, &QScrollBar::valueChanged, this, Guarded([this] { updateOverlay(); }));
}

void TRTDesignerPrivate::adoptControl(TControl* c) {
    QWidget* w = widgetOf(c);
    if (!w) return;
    // The new control's widgets are adopted at once; the queued full pass then catches widgets
    // made later and raises the overlay again.
    adopt(w);
    for (QWidget* child : w->findChildren<QWidget*>()) adopt(child);
    mapDirty = true;
    scheduleAdopt();  // raises the overlay over the new widget
}

void TRTDesignerPrivate::adoptAll() {
    // Cleared first so that a later scheduleAdopt can queue the next pass.
    adoptPending = false;
    if (!baseWidget) return;
    adopt(baseWidget);
    for (QWidget* w : baseWidget->findChildren<QWidget*>()) adopt(w);
    if (overlay) overlay->raise();
    mapDirty = true;
}

void TRTDesignerPrivate::scheduleAdopt() {
    // Repeated calls while a pass is queued do nothing, so one timer serves any number of inserts.
    // The timer is tied to the overlay, so it does not fire once the overlay is gone.
    if (adoptPending || !overlay) return;
    adoptPending = true;
    // Widgets made inside another widget's constructor are finished later.
    QTimer::singleShot(0, overlay, Guarded([this] { adoptAll(); }));
}

void TRTDesignerPrivate::setDesigning(bool on) {
    TComponent* r = root();
    if (!r) return;
    // Only a control whose flag actually changes has its visibility touched. Example: a control
    // with Visible false is shown when design starts and hidden again when it ends, because on is
    // then false and Visible() decides.
    auto mark = [on](TComponent* c) {
        if (bool(c->ComponentState() & csDesigning) == on) return;
        c->SetComponentStateFlag(csDesigning, on);
        // Invisible controls are shown while designed, so they can be chosen.
        if (auto* wc = dynamic_cast<TWidgetControl*>(c); wc && wc->HasWidget() && wc->Widget()->parentWidget())
            wc->Widget()->setVisible(on || wc->Visible());
    };
    mark(r);
    for (TComponent* c : r->ComponentList()) mark(c);
}

// Reverses adopt for the base's widget and every widget under it, then deletes the overlay and
// forgets the base widget.
void TRTDesignerPrivate::detachWidgets() {
    if (baseWidget) {
        baseWidget->removeEventFilter(this);
        for (QWidget* w : baseWidget->findChildren<QWidget*>()) {
            w->removeEventFilter(this);
            w->setProperty(kAdopted, QVariant());
            w->unsetCursor();
        }
        baseWidget->setProperty(kAdopted, QVariant());
        baseWidget->unsetCursor();
    }
    delete overlay.data();
    baseWidget = nullptr;
}

// Goes up from c to the nearest control that accepts children, stopping at the base. A button on a
// panel gives the panel, and null gives the base.
TControl* TRTDesignerPrivate::containerFor(TControl* c) const {
    while (c && c != q->base_ && !c->AcceptsControls()) c = c->Parent();
    return c ? c : q->base_;
}

// Maps a point from the base widget's coordinates into the container's child-holding widget;
// without a widget the point is returned unchanged.
QPoint TRTDesignerPrivate::toClient(TControl* container, QPoint basePos) const {
    auto* wc = dynamic_cast<TWidgetControl*>(container);
    if (!wc || !baseWidget) return basePos;
    return wc->ChildrenWidget()->mapFrom(baseWidget, basePos);
}

// An undo step stores the base as an empty string and any other parent by name; resolveParent
// reverses this and returns null when the name no longer finds a control.
QString TRTDesignerPrivate::parentRef(TControl* parent) const {
    return parent == q->base_ ? QString() : parent->Name();
}

TControl* TRTDesignerPrivate::resolveParent(const QString& ref) const {
    if (ref.isEmpty()) return q->base_;
    return dynamic_cast<TControl*>(q->FindByName(ref));
}

// The model's bounds, in the parent's coordinates, unlike ControlRect, which gives them in the
// base widget's coordinates.
QRect TRTDesignerPrivate::boundsOf(TControl* c) const {
    return QRect(c->Left(), c->Top(), c->Width(), c->Height());
}

void TRTDesignerPrivate::updateOverlay() {
    if (overlay) overlay->update();
}

void TRTDesignerPrivate::deselect(TControl* c) {
    // Returns early for a control that is not selected, so RemoveFreeNotification runs only for
    // controls that SelectControl registered.
    if (!selected.remove(c)) return;
    selection.removeAll(c);
    q->RemoveFreeNotification(c);
    updateOverlay();
}

// Drops each selected control that has a selected ancestor and keeps the selection order. With a
// panel and its button both selected, only the panel is kept, because moving, copying or deleting
// the panel already carries the button.
std::vector<TControl*> TRTDesignerPrivate::topSelection() const {
    std::vector<TControl*> out;
    for (TControl* c : selection) {
        bool nested = false;
        for (TControl* p = c->Parent(); p && !nested; p = p->Parent()) nested = selected.contains(p);
        if (!nested) out.push_back(c);
    }
    return out;
}

// --- base control ---------------------------------------------------------------------------

void TRTDesigner::SetBaseControl(TControl* base) {
    if (base == base_) return;
    // The old base is torn down in this order: the selection is cleared while its controls are
    // alive, the designing flags are removed, the widgets are released, and the undo steps are
    // cleared because they name components of the old root.
    if (base_) {
        ClearSelection();
        d_->setDesigning(false);
        d_->detachWidgets();
        RemoveFreeNotification(base_);
        base_ = nullptr;
        d_->mode = TRTDesignerPrivate::None;
        d_->widgetMap.clear();
        d_->containerWidgets.clear();
        d_->clearSteps();
    }
    if (!base) return;
    base_ = base;
    // Lets Notification hear when the base itself is freed.
    FreeNotification(base);
    d_->setDesigning(true);
    QWidget* bw = d_->widgetOf(base);
    d_->baseWidget = bw;
    if (bw) {
        // The overlay is a child of the base widget and covers its rectangle; adoptAll then raises
        // it above every other child.
        d_->overlay = new TDesignOverlay(d_.get(), bw);
        d_->overlay->setGeometry(bw->rect());
        d_->overlay->show();
        d_->adoptAll();
    }
    d_->mapDirty = true;
}

void TRTDesigner::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == base_) {
        // Its widgets are gone already; only forget them.
        d_->selection.clear();
        // The selection is forgotten without RemoveFreeNotification, because the freed base took
        // its controls with it.
        d_->selected.clear();
        base_ = nullptr;
        d_->baseWidget = nullptr;
        d_->overlay = nullptr;
        d_->mode = TRTDesignerPrivate::None;
        d_->widgetMap.clear();
        d_->containerWidgets.clear();
        d_->clearSteps();
        return;
    }
    // The set answers membership; the list is then cleaned so that Selected and Selection never
    // return a freed control.
    if (d_->selected.remove(component)) {
        d_->selection.removeIf([component](TControl* c) { return static_cast<TComponent*>(c) == component; });
        d_->updateOverlay();
    }
    // A drag or insertion in progress whose control or target container was freed is abandoned.
    if (component == static_cast<TComponent*>(d_->dragControl) ||
        component == static_cast<TComponent*>(d_->targetContainer)) d_->mode = TRTDesignerPrivate::None;
    d_->mapDirty = true;
}

QWidget* TRTDesigner::OverlayWidget() const { return d_->overlay; }

// --- selection -----------------------------------------------------------------------------

int TRTDesigner::SelectedCount() const { return int(d_->selection.size()); }
// Index must lie in 0..SelectedCount()-1.
TControl* TRTDesigner::Selected(int index) const { return d_->selection.at(index); }
QList<TControl*> TRTDesigner::Selection() const { return d_->selection; }
bool TRTDesigner::IsSelected(const TControl* control) const {
    return control && d_->selected.contains(control);
}

bool TRTDesigner::SelectControl(TControl* control) {
    // Selecting an already selected control returns true without raising BeforeSelectControl
    // again.
    if (!d_->isDesigned(control)) return false;
    if (IsSelected(control)) return true;
    bool allow = true;
    if (BeforeSelectControl) BeforeSelectControl(this, control, allow);
    // Checked again because the handler may have freed or moved the control.
    if (!allow || !d_->isDesigned(control)) return false;
    d_->selection.append(control);
    d_->selected.insert(control);
    // Makes the selection weak: Notification removes the control when it is freed.
    FreeNotification(control);
    d_->updateOverlay();
    return true;
}

void TRTDesigner::ClearSelection() {
    // Last chosen first: each is then at the end of the partner list.
    for (auto it = d_->selection.crbegin(); it != d_->selection.crend(); ++it) RemoveFreeNotification(*it);
    d_->selection.clear();
    d_->selected.clear();
    d_->updateOverlay();
}

void TRTDesigner::SelectAll() {
    if (!base_) return;
    TControl* container = base_;
    // A single selected container with children gives its children. Any other selection gives the
    // children of the first selected control's parent, so two buttons on a panel select all of the
    // panel's children, and an empty selection gives the base's children.
    if (d_->selection.size() == 1 && d_->selection[0]->AcceptsControls() && d_->selection[0]->ControlCount() > 0)
        container = d_->selection[0];
    else if (!d_->selection.isEmpty())
        container = d_->selection[0]->Parent();
    // Copied before ClearSelection; each child then passes through SelectControl, so
    // BeforeSelectControl may refuse some of them.
    QList<TControl*> children;
    for (int i = 0; i < container->ControlCount(); ++i) children << container->Controls(i);
    ClearSelection();
    for (TControl* c : children) SelectControl(c);
}

void TRTDesigner::ShowGrabHandles() { d_->updateOverlay(); }

// --- names ---------------------------------------------------------------------------------

QString TRTDesigner::UniqueName(const QString& className) const {
    // "TButton" becomes "Button"; a single "T" is kept, because the size check needs more than one
    // character.
    QString prefix = className;
    if (prefix.size() > 1 && (prefix[0] == u'T' || prefix[0] == u't')) prefix.remove(0, 1);
    TComponent* r = d_->root();
    // Numbers below the last one given stay taken until a component goes.
    auto& cache = d_->nameCache;
    // The cache keeps, per lowercased prefix, the number last handed out. A drop in the root's
    // component count clears it, so numbers freed by deleted components can be reused.
    if (!r || r->ComponentCount() < d_->nameCacheCount) cache.clear();
    d_->nameCacheCount = r ? r->ComponentCount() : 0;
    int& n = cache[prefix.toLower()];
    // n stays at the number returned, so the next call starts there and finds it taken once that
    // name exists. With Button1 and Button2 present, this returns Button3. The root's own name
    // also counts, compared without regard to case.
    for (n = qMax(n, 1);; ++n) {
        const QString name = prefix + QString::number(n);
        if (!r || (!r->FindComponent(name) && r->Name().compare(name, Qt::CaseInsensitive) != 0)) return name;
    }
}

TComponent* TRTDesigner::FindByName(const QString& name) const {
    TComponent* r = d_->root();
    if (!r || name.isEmpty()) return nullptr;
    // The root is matched by its own name first, because FindComponent searches only the
    // components it owns.
    if (r->Name().compare(name, Qt::CaseInsensitive) == 0) return r;
    return r->FindComponent(name);
}

int TRTDesigner::SnapX(int x) const { return SnapToGrid() ? GridFloor(x, GridX) : x; }
int TRTDesigner::SnapY(int y) const { return SnapToGrid() ? GridFloor(y, GridY) : y; }

QRect TRTDesigner::ControlRect(TControl* control) const {
    QWidget* bw = d_->baseWidget;
    if (!control || !bw) return QRect();
    // The base is the whole base widget; other controls are mapped from their real widget
    // position, so scrolling is included. Controls without a made widget give an empty rectangle.
    if (control == base_) return bw->rect();
    auto* wc = dynamic_cast<TWidgetControl*>(control);
    if (!wc || !wc->HasWidget()) return QRect();
    QWidget* w = wc->Widget();
    return QRect(w->mapTo(bw, QPoint(0, 0)), w->size());
}

TControl* TRTDesigner::ControlAt(QPoint basePos) const {
    if (!base_ || !d_->baseWidget) return nullptr;
    // By the model's geometry, top-most child first: a read-only editor's
    // widget may let the mouse through, but it is still there to be chosen.
    TControl* at = base_;
    for (bool deeper = true; deeper;) {
        deeper = false;
        // Children are tried from last to first, so a later sibling wins where siblings overlap.
        // Hidden or widgetless children are skipped, and the search goes deeper only into a hit
        // that has children of its own.
        for (int i = at->ControlCount() - 1; i >= 0; --i) {
            TControl* c = at->Controls(i);
            auto* wc = dynamic_cast<TWidgetControl*>(c);
            if (!wc || !wc->HasWidget() || !wc->Widget()->isVisible()) continue;
            if (ControlRect(c).contains(basePos)) {
                at = c;
                deeper = c->ControlCount() > 0;
                break;
            }
        }
    }
    return at;
}

// --- operations ----------------------------------------------------------------------------

TControl* TRTDesigner::InsertControl(const TClassInfo& cls, TControl* parent, QPoint pos, QSize size) {
    TComponent* r = d_->root();
    if (!r) return nullptr;
    // A parent that is not designed falls back to the base, and containerFor then climbs to a
    // control that accepts children, so a click on a button inserts into its panel.
    if (!parent || (parent != base_ && !d_->isDesigned(parent))) parent = base_;
    parent = d_->containerFor(parent);
    // Created with the root as owner; a class that is not a control is freed before the error is
    // raised.
    TComponent* made = cls.CreateComponent(r);
    auto* c = dynamic_cast<TControl*>(made);
    if (!c) {
        delete made;
        throw EComponentError(QStringLiteral("%1 is not a control").arg(cls.Name()));
    }
    try {
        if (c->Owner() != r) r->InsertComponent(c);
        c->SetName(UniqueName(cls.Name()));
    } catch (...) {
        delete c;
        throw;
    }
    // Set by hand, because setDesigning has already run over the components that existed before.
    c->SetComponentStateFlag(csDesigning, true);
    int w = c->Width(), h = c->Height();
    // The given size is used only when both sides are positive; qMax keeps at least one grid step
    // when snapping is on.
    if (size.isValid() && size.width() > 0 && size.height() > 0) {
        w = SnapToGrid() ? qMax(GridX, SnapX(size.width())) : size.width();
        h = SnapToGrid() ? qMax(GridY, SnapY(size.height())) : size.height();
    }
    // Placed before its widget is made, so the widget is made where it goes.
    c->SetBounds(SnapX(pos.x()), SnapY(pos.y()), w, h);
    c->SetParent(parent);
    d_->adoptControl(c);
    // The step is recorded under the name AfterInsert leaves, even when it fails.
    struct Record {
        TRTDesignerPrivate* d;
        TComponentRef<TControl> c;
        // Runs both when InsertControl returns and when AfterInsert throws. When the reference is
        // empty, nothing is recorded and nothing is selected.
        ~Record() {
            if (!c) return;
            TDesignUndoStep step;
            step.kind = TDesignUndoStep::Create;
            step.names << c->Name();
            d->pushStep(std::move(step));
            d->q->ClearSelection();
            d->q->SelectControl(c);
        }
    } record{d_.get(), c};
    if (AfterInsert) AfterInsert(this, c);
    return c;
}

void TRTDesigner::MoveSelection(int dx, int dy) { d_->moveBy(dx, dy, SnapToGrid(), true); }
void TRTDesigner::SizeSelection(int dw, int dh) { d_->sizeBy(dw, dh); }

// keys marks the step as a key move, which pushStep may merge into the previous one.
void TRTDesignerPrivate::moveBy(int dx, int dy, bool snap, bool keys) {
    if (selection.isEmpty()) return;
    TDesignUndoStep step;
    step.keyMove = keys;
    for (TControl* c : topSelection()) {
        const QRect r = boundsOf(c);
        int l = r.left(), t = r.top();
        if (snap) {
            // Snapping moves to the next grid line in the direction of the sign, whatever the size
            // of dx or dy; without snapping the control moves by the exact pixels.
            if (dx) l = NextGridLine(l, q->GridX, dx > 0 ? 1 : -1);
            if (dy) t = NextGridLine(t, q->GridY, dy > 0 ? 1 : -1);
        } else {
            l += dx, t += dy;
        }
        // Controls that stay put get no entry, so a move that changes nothing pushes no step.
        if (l == r.left() && t == r.top()) continue;
        // The old bounds are stored under the control's name, for undoStep's Geometry case.
        step.bounds.push_back({c->Name(), r});
        c->SetBounds(l, t, r.width(), r.height());
    }
    if (!step.bounds.empty()) pushStep(std::move(step));
    updateOverlay();
}

void TRTDesignerPrivate::sizeBy(int dw, int dh) {
    if (selection.isEmpty()) return;
    const bool snap = q->SnapToGrid();
    TDesignUndoStep step;
    step.keyMove = true;
    for (TControl* c : topSelection()) {
        const QRect r = boundsOf(c);
        int w = r.width(), h = r.height();
        // With snapping, the right or bottom edge goes to the next grid line and the left or top
        // edge stays fixed.
        if (dw) w = snap ? NextGridLine(r.left() + w, q->GridX, dw > 0 ? 1 : -1) - r.left() : w + dw;
        if (dh) h = snap ? NextGridLine(r.top() + h, q->GridY, dh > 0 ? 1 : -1) - r.top() : h + dh;
        // Sizes below one pixel are refused for that control only; the others still change.
        if (w < 1 || h < 1 || (w == r.width() && h == r.height())) continue;
        step.bounds.push_back({c->Name(), r});
        c->SetBounds(r.left(), r.top(), w, h);
    }
    if (!step.bounds.empty()) pushStep(std::move(step));
    updateOverlay();
}

void TRTDesigner::SetControlBounds(TControl* control, const QRect& bounds) {
    // No step for an undesigned control or for bounds that are already equal.
    if (!d_->isDesigned(control) || d_->boundsOf(control) == bounds) return;
    TDesignUndoStep step;
    step.bounds.push_back({control->Name(), d_->boundsOf(control)});
    control->SetBounds(bounds.left(), bounds.top(), bounds.width(), bounds.height());
    d_->pushStep(std::move(step));
    d_->updateOverlay();
}

QByteArray TRTDesigner::SelectionText() const {
    TComponent* r = d_->root();
    std::vector<TStreamObject> objects;
    // Only top-most controls are written, so nested selected children are not written twice.
    for (TControl* c : d_->topSelection()) objects.push_back(ComponentToObject(c, r));
    return objects.empty() ? QByteArray() : ObjectListToText(objects);
}

void TRTDesigner::CopyToClipboard() {
    const QByteArray text = SelectionText();
    if (text.isEmpty()) return;
    // A fresh mime object every time: the clipboard owns what it is given.
    auto* mime = new QMimeData;
    // Also put as Latin-1 plain text, so it can be pasted into a text editor or pasted back by
    // CanPaste's text rule.
    mime->setData(QString::fromLatin1(kComponentMimeType), text);
    mime->setText(QString::fromLatin1(text));
    QApplication::clipboard()->setMimeData(mime);
}

void TRTDesigner::CutToClipboard() {
    if (d_->selection.isEmpty()) return;
    // The copy happens before OnDeleteQuery runs, so a refused delete still leaves the clipboard
    // filled.
    CopyToClipboard();
    DeleteSelection();
}

bool TRTDesigner::CanPaste(const QMimeData* mime) {
    if (!mime) return false;
    const QString ours = QString::fromLatin1(kComponentMimeType);
    // Our own type counts only when its data is not blank.
    if (mime->hasFormat(ours)) return !mime->data(ours).trimmed().isEmpty();
    // The tool's designers mark what they copy with a type of their own.
    for (const QString& format : mime->formats())
        if (format.startsWith(QLatin1String("application/x-journal-admin-"))) return false;
    // Matches text that starts, after optional whitespace, with object, inherited or inline
    // followed by whitespace, in any case: "  object Panel1: TPanel" passes and "objects" does
    // not.
    static const QRegularExpression start(QStringLiteral("^\\s*(object|inherited|inline)\\s"),
                                          QRegularExpression::CaseInsensitiveOption);
    return mime->hasText() && start.match(mime->text()).hasMatch();
}

void TRTDesigner::PasteFromClipboard() {
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!CanPaste(mime)) return;
    // Our own type is preferred; plain text is the fallback.
    QByteArray text = mime->data(QString::fromLatin1(kComponentMimeType));
    if (text.isEmpty()) text = mime->text().toLatin1();
    PasteText(text);
}

namespace {
// Every object and nested object of a pasted tree.
void collectObjects(TStreamObject& o, std::vector<TStreamObject*>& out) {
    // Parents come before their children, so names are checked in that order.
    out.push_back(&o);
    for (TStreamObject& c : o.children) collectObjects(c, out);
}

void renameRefs(TStreamValue& v, const QHash<QByteArray, QByteArray>& renamed) {
    // Identifier values are matched on their lowercased text, so references are found whatever
    // their case; nested lists and collection items are searched too.
    if (v.type == TValueType::vaIdent) {
        if (auto it = renamed.find(v.bytes.toLower()); it != renamed.end()) v.bytes = *it;
    }
    for (TStreamValue& e : v.list) renameRefs(e, renamed);
    for (TStreamItem& item : v.items)
        for (TStreamProperty& p : item.properties) renameRefs(p.value, renamed);
}

void shiftProperty(TStreamObject& o, const char* name, int by) {
    // Only the first integer property with that name is shifted.
    for (TStreamProperty& p : o.properties)
        if (p.name == name && p.value.isInteger()) {
            p.value = TStreamValue::Integer(p.value.integer + by);
            return;
        }
    // A missing property is added with the value by, as if it had been 0.
    o.properties.push_back({name, TStreamValue::Integer(by)});
}
}  // namespace

QList<TControl*> TRTDesigner::PasteText(const QByteArray& text) {
    TComponent* r = d_->root();
    if (!r) return {};
    std::vector<TStreamObject> objects = ObjectListFromText(text);
    if (objects.empty()) return {};
    TControl* target = base_;
    // Only a single selected control that accepts children is the target; any other selection
    // pastes into the base.
    if (d_->selection.size() == 1 && d_->selection[0]->AcceptsControls()) target = d_->selection[0];

    // Every clashing name (nested ones too) becomes the first free one.
    QSet<QString> used;
    // Seeded with the root and all its components, lowercased, so clashes are found without regard
    // to case.
    used.insert(r->Name().toLower());
    for (TComponent* c : r->ComponentList()) used.insert(c->Name().toLower());
    QHash<QByteArray, QByteArray> renamed;
    std::vector<TStreamObject*> all;
    for (TStreamObject& o : objects) collectObjects(o, all);
    for (TStreamObject* o : all) {
        const QString name = QString::fromLatin1(o->name);
        if (name.isEmpty()) continue;
        // The trailing digits are removed to make the prefix. If nothing is left, the class name
        // without its first character is used. With Button1 to Button3 taken, a pasted "Button1"
        // becomes Button4.
        if (used.contains(name.toLower())) {
            QString prefix = name;
            while (!prefix.isEmpty() && prefix.back().isDigit()) prefix.chop(1);
            if (prefix.isEmpty()) prefix = QString::fromLatin1(o->className).mid(1);
            QString fresh;
            for (int n = 1;; ++n) {
                fresh = prefix + QString::number(n);
                if (!used.contains(fresh.toLower())) break;
            }
            renamed.insert(o->name.toLower(), fresh.toLatin1());
            o->name = fresh.toLatin1();
        }
        // Each kept or new name joins used, so two pasted objects never end up with the same name.
        used.insert(QString::fromLatin1(o->name).toLower());
    }
    for (TStreamObject* o : all)
        for (TStreamProperty& p : o->properties) renameRefs(p.value, renamed);
    // Only top-level objects are shifted, because children lie in their parents' coordinates. On
    // an 8-pixel grid, Left 16 becomes 24.
    for (TStreamObject& o : objects) {
        shiftProperty(o, "Left", GridX);
        shiftProperty(o, "Top", GridY);
    }

    QList<TControl*> pasted;
    std::vector<TComponent*> made;
    try {
        for (const TStreamObject& o : objects) {
            // Read into the target and owned by the root; the references renamed above now point
            // at the pasted copies.
            TComponent* c = ReadChildComponent(o, r, target);
            made.push_back(c);
            if (auto* ctl = dynamic_cast<TControl*>(c)) pasted << ctl;
        }
    } catch (...) {
        // The components already read are freed newest first, so a failed paste adds nothing.
        for (auto it = made.rbegin(); it != made.rend(); ++it) delete *it;
        throw;
    }
    // Marks the new components as designing and adopts their widgets.
    d_->setDesigning(true);
    d_->adoptAll();
    TDesignUndoStep step;
    step.kind = TDesignUndoStep::Create;
    // Every made component is named in the step, non-controls included, so Undo frees them all;
    // only controls are selected.
    for (TComponent* c : made) step.names << c->Name();
    d_->pushStep(std::move(step));
    ClearSelection();
    for (TControl* c : pasted) SelectControl(c);
    return pasted;
}

bool TRTDesigner::DeleteSelection() {
    if (d_->selection.isEmpty()) return false;
    bool allow = true;
    // The handler may refuse; nothing has changed at that point.
    if (OnDeleteQuery) OnDeleteQuery(this, allow);
    if (!allow) return false;
    TComponent* r = d_->root();
    TDesignUndoStep step;
    step.kind = TDesignUndoStep::Delete;
    // Left before they go, so no freed control is looked for in the selection.
    const std::vector<TControl*> top = d_->topSelection();
    ClearSelection();
    for (TControl* c : top) {
        // Skips any control that is no longer under the base.
        if (!d_->isDesigned(c)) continue;
        TControl* parent = c->Parent();
        // Keeps the control's stream, its parent by name and its index among its siblings, so undo
        // can rebuild it in place.
        step.deleted.push_back({ComponentToObject(c, r), d_->parentRef(parent), parent->IndexOfControl(c)});
        delete c;
    }
    d_->mapDirty = true;
    // Returns true even when no control was actually freed.
    if (!step.deleted.empty()) d_->pushStep(std::move(step));
    return true;
}

QByteArray TRTDesigner::WriteBaseControl() const {
    TComponent* r = d_->root();
    return r ? WriteComponent(base_ == r ? r : base_) : QByteArray();
}

namespace {
// The components c places that are not controls (a grid's columns): part of
// c's own state, so an edit of c records them with its properties.
QList<TComponent*> partsOf(TComponent* c, TComponent* root) {
    // Collects the components that c places but that are not controls.
    QList<TComponent*> parts;
    if (c == root) return parts;  // the root's components are steps of their own
    c->GetChildren([&](TComponent* child) {
        if (!dynamic_cast<TControl*>(child)) parts << child;
    }, root);
    return parts;
}

std::vector<TStreamObject> partObjects(TComponent* c, TComponent* root) {
    std::vector<TStreamObject> objects;
    for (TComponent* part : partsOf(c, root)) objects.push_back(ComponentToObject(part, root));
    return objects;
}

// The concatenated binary form is used only to compare the parts before and after an edit.
QByteArray partBytes(const std::vector<TStreamObject>& parts) {
    QByteArray bytes;
    for (const TStreamObject& o : parts) bytes += WriteObjectBinary(o);
    return bytes;
}
}  // namespace

void TRTDesigner::ModifyComponent(TComponent* c, const std::function<void()>& change) {
    TComponent* r = d_->root();
    // A change may write plain fields that no setter reports: the control
    // is shown as changed at once.
    auto shown = [c] {
        if (auto* w = dynamic_cast<TWidgetControl*>(c); w && w->HasWidget()) w->PropertiesChanged();
    };
    // Components outside this root are changed without any undo step.
    if (!c || !r || (c != r && c->Owner() != r)) {
        change();
        shown();
        return;
    }
    TDesignUndoStep step;
    step.kind = TDesignUndoStep::Property;
    step.root = c == r;
    step.nameBefore = c->Name();
    step.before = ComponentToObject(c, r).properties;
    step.partsBefore = partObjects(c, r);
    // The byte form of the parts is kept only for comparison; the objects themselves are kept for
    // undo.
    const QByteArray partsBefore = partBytes(step.partsBefore);
    try {
        change();
    } catch (...) {
        // The reverse step is built from the current state and applied; its own errors are
        // swallowed so that the original error is the one that propagates.
        TDesignUndoStep back = step;
        back.nameAfter = c->Name();
        back.after = ComponentToObject(c, r).properties;
        back.partsChanged = partBytes(partObjects(c, r)) != partsBefore;
        try {
            d_->undoStep(back);
        } catch (...) {
        }
        throw;
    }
    shown();
    step.nameAfter = c->Name();
    step.after = ComponentToObject(c, r).properties;
    step.partsChanged = partBytes(partObjects(c, r)) != partsBefore;
    // Unchanged parts are not stored, so undoing leaves them alone.
    if (!step.partsChanged) step.partsBefore.clear();
    // Property lists are compared through a dummy object's binary stream; its class name does not
    // matter.
    auto bytes = [](const std::vector<TStreamProperty>& props) {
        TStreamObject o;
        o.className = "X";
        o.properties = props;
        return WriteObjectBinary(o);
    };
    // An edit that changed neither the name, the properties nor the parts pushes no step and
    // raises no event.
    if (step.nameAfter == step.nameBefore && bytes(step.before) == bytes(step.after) && !step.partsChanged) return;
    d_->pushStep(std::move(step));
    d_->updateOverlay();
}

// --- undo ----------------------------------------------------------------------------------

void TRTDesigner::SetUndoLimit(int limit) {
    // A limit below 1 becomes 1; OnUndoChange fires only if a step was dropped.
    undoLimit_ = qMax(1, limit);
    bool dropped = false;
    while (int(d_->steps.size()) > undoLimit_) d_->steps.pop_front(), dropped = true;
    if (dropped) d_->undoChanged();
}

bool TRTDesigner::CanUndo() const { return !d_->steps.empty(); }
int TRTDesigner::UndoCount() const { return int(d_->steps.size()); }

void TRTDesignerPrivate::undoChanged() {
    if (q->OnUndoChange) q->OnUndoChange(q);
}

void TRTDesignerPrivate::clearSteps() {
    if (steps.empty()) return;
    steps.clear();
    undoChanged();
}

void TRTDesignerPrivate::pushStep(TDesignUndoStep step) {
    // Holding an arrow key moves the same controls on: one step in all.
    if (step.keyMove && !steps.empty() && steps.back().keyMove && steps.back().kind == TDesignUndoStep::Geometry) {
        const auto& last = steps.back().bounds;
        bool same = last.size() == step.bounds.size();
        for (size_t i = 0; same && i < last.size(); ++i) same = last[i].first == step.bounds[i].first;
        if (same) {
            // No new step, but the controls moved on: whoever shows them reads them again.
            undoChanged();
            return;
        }
    }
    steps.push_back(std::move(step));
    while (int(steps.size()) > q->undoLimit_) steps.pop_front();
    undoChanged();
}

void TRTDesigner::Undo() {
    if (d_->steps.empty()) return;
    // Popped before replay, so a failing undo still loses the step and OnUndoChange still fires.
    TDesignUndoStep step = std::move(d_->steps.back());
    d_->steps.pop_back();
    // Cancels any drag that was in progress, since the controls may be replaced.
    d_->mode = TRTDesignerPrivate::None;
    try {
        d_->undoStep(step);
    } catch (...) {
        d_->undoChanged();
        throw;
    }
    d_->undoChanged();
}

namespace {
// The object and property a dotted stream name ("Font.Name") ends at.
std::pair<TPersistent*, const TPropInfo*> propertyAt(TPersistent* obj, const QByteArray& name) {
    // Walks a dotted path such as "Font.Name": Font is found on the control, GetObject yields the
    // font, and Name is looked up there. An unknown part returns its owner with a null property; a
    // null object along the way returns null for both.
    const QList<QByteArray> parts = name.split('.');
    for (int i = 0; obj && i < parts.size(); ++i) {
        const QString part = QString::fromLatin1(parts[i]);
        const TPropInfo* p = obj->ClassType()->FindProperty(part);
        if (!p) p = obj->ClassType()->FindDefined(part);
        if (!p) return {obj, nullptr};
        if (i + 1 == parts.size()) return {obj, p};
        obj = p->GetObject ? p->GetObject(obj) : nullptr;
    }
    return {nullptr, nullptr};
}

// Puts a property that the stream left out back to its declared default.
void resetProperty(TPersistent* obj, const QByteArray& name) {
    // Nothing is done when no owner is reached.
    auto [owner, p] = propertyAt(obj, name);
    if (!owner) return;
    // A list's lines ("Items.Strings") are its own defined property.
    if (!p || (p->Kind == TPropKind::Custom && dynamic_cast<TStrings*>(owner))) {
        if (auto* strings = dynamic_cast<TStrings*>(owner)) strings->Clear();
        return;
    }
    switch (p->Kind) {
    case TPropKind::Integer: case TPropKind::IdentInteger: case TPropKind::Enumeration:
    case TPropKind::Set: case TPropKind::Boolean: case TPropKind::Char:
        // Ordinal kinds are reset only when a default is declared; the other kinds are reset to
        // empty, zero or null.
        if (p->HasDefault && p->SetOrd) p->SetOrd(owner, p->Default);
        break;
    case TPropKind::String: case TPropKind::Event:
        if (p->SetStr) p->SetStr(owner, QString());
        break;
    case TPropKind::Float:
        if (p->SetFloat) p->SetFloat(owner, 0);
        break;
    case TPropKind::Component:
        if (p->SetComponent) p->SetComponent(owner, nullptr);
        break;
    case TPropKind::Binary:
        if (p->SetBytes) p->SetBytes(owner, QByteArray());
        break;
    case TPropKind::Strings:
        if (auto* strings = dynamic_cast<TStrings*>(p->GetObject ? p->GetObject(owner) : nullptr)) strings->Clear();
        break;
    default: break;
    }
}
}  // namespace

void TRTDesignerPrivate::undoStep(TDesignUndoStep& step) {
    TComponent* r = root();
    if (!r) return;
    switch (step.kind) {
    case TDesignUndoStep::Geometry:
        // Names that no longer find a control are skipped.
        for (auto& [name, rect] : step.bounds)
            if (auto* c = dynamic_cast<TControl*>(q->FindByName(name)))
                c->SetBounds(rect.left(), rect.top(), rect.width(), rect.height());
        break;
    case TDesignUndoStep::Create:
        // Frees newest first and never frees the root or the base.
        for (auto it = step.names.crbegin(); it != step.names.crend(); ++it)
            if (TComponent* c = q->FindByName(*it); c && c != r && c != q->base_) delete c;
        mapDirty = true;
        break;
    case TDesignUndoStep::Delete: {
        QList<TControl*> restored;
        // Restored in reverse delete order, each at its recorded index. For siblings A, B, C with
        // A deleted at index 0 and C at index 1, C goes back to index 1 of [B], then A to index 0,
        // which gives [A, B, C].
        for (auto it = step.deleted.rbegin(); it != step.deleted.rend(); ++it) {
            TControl* parent = resolveParent(it->parent);
            if (!parent) continue;
            TComponent* c = ReadChildComponent(it->object, r, parent);
            if (auto* ctl = dynamic_cast<TControl*>(c)) {
                parent->SetControlIndex(ctl, it->index);
                // prepend keeps the restored selection in the original order; a parent that no
                // longer exists skips its entry.
                restored.prepend(ctl);
            }
        }
        setDesigning(true);
        adoptAll();
        q->ClearSelection();
        for (TControl* c : restored) q->SelectControl(c);
        break;
    }
    case TDesignUndoStep::Property: {
        // Found by its current name (nameAfter), or taken as the root itself.
        TComponent* c = step.root ? r : q->FindByName(step.nameAfter);
        if (!c) break;
        if (step.nameAfter != step.nameBefore) c->SetName(step.nameBefore);
        // The parts go back first: the properties may name them.
        if (step.partsChanged) {
            for (TComponent* part : partsOf(c, r)) delete part;
            for (const TStreamObject& o : step.partsBefore) ReadChildComponent(o, r, c);
        }
        // Properties present after the edit but absent before are reset to their defaults, because
        // reading the before list sets only the properties it names.
        QSet<QByteArray> kept;
        for (const TStreamProperty& p : step.before) kept.insert(p.name);
        for (const TStreamProperty& p : step.after)
            if (!kept.contains(p.name)) resetProperty(c, p.name);
        ReadComponentProperties(step.before, c, r);
        break;
    }
    }
    updateOverlay();
}
