/*
 * Draws one report page or dialog page in a widget and turns mouse and keys into edits of the
 * parts the designer form owns. Geometry runs from a part's bounds in its container (frPartBounds)
 * through the container's origin on the surface (ContainerOrigin), and every hit test, paint and
 * drop uses that path. The selection lives in the form by name, so each handler asks the form for
 * it again rather than keeping part pointers. A press records a mode and the report's stream, and
 * moves change parts in place and repaint. The release commits that stream as one undo step, while
 * arrow keys run each step through the form's Change instead.
 */
#include "platform/report/designer/PageSurface.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <algorithm>

#include "platform/designer/DesignGrid.h"
#include "platform/report/designer/DesignerForm.h"
#include "platform/report/model/DialogControls.h"
#include "platform/report/model/Views.h"
#include "platform/report/render/PagePainter.h"
#include "platform/ui/Guard.h"

namespace {
const QColor kBandColour(0xF2, 0xF5, 0xFA);
const QColor kBandLine(0x9A, 0xA8, 0xC0);
const QColor kSelection(0x20, 0x60, 0xD0);

bool isBand(const TfrComponent* c) { return dynamic_cast<const TfrBand*>(c) != nullptr; }

QString memoText(const TfrMemoView* m) { return m->Memo.Text().trimmed(); }

// Edit and combo boxes show their text, and a date edit shows its date or a day-month-year mask.
// Other controls show their caption. Each falls back to the control's name, so an empty control
// can still be found on the page.
QString controlText(const TfrControl* c) {
    if (auto* e = dynamic_cast<const TfrEditControl*>(c)) return e->Text.isEmpty() ? c->Name() : e->Text;
    if (auto* cb = dynamic_cast<const TfrComboBoxControl*>(c)) return cb->Text.isEmpty() ? c->Name() : cb->Text;
    if (auto* d = dynamic_cast<const TfrDateEditControl*>(c)) return d->Date.isEmpty() ? QStringLiteral("дд.мм.гггг") : d->Date;
    return c->Caption.isEmpty() ? c->Name() : c->Caption;
}
}  // namespace

// Only a TfrView or a TfrControl has bounds; for any other part this returns false and leaves
// bounds untouched.
bool frPartBounds(const TfrComponent* c, QRect& bounds) {
    if (auto* v = dynamic_cast<const TfrView*>(c)) {
        bounds = QRect(v->Left, v->Top, v->Width, v->Height);
        return true;
    }
    if (auto* k = dynamic_cast<const TfrControl*>(c)) {
        bounds = QRect(k->Left, k->Top, k->Width, k->Height);
        return true;
    }
    return false;
}

// Writes bounds back in container coordinates; a part that is neither a view nor a control is left
// as it is.
void frSetPartBounds(TfrComponent* c, const QRect& r) {
    if (auto* v = dynamic_cast<TfrView*>(c)) {
        // A horizontal line keeps its height of 0, a vertical one its width.
        const bool line = dynamic_cast<TfrLineView*>(v) != nullptr;
        v->Left = r.left(), v->Top = r.top();
        v->Width = line && v->Width == 0 ? 0 : r.width();
        v->Height = line && v->Height == 0 ? 0 : r.height();
    } else if (auto* k = dynamic_cast<TfrControl*>(c)) {
        k->Left = r.left(), k->Top = r.top(), k->Width = r.width(), k->Height = r.height();
    }
}

QString frPartStatus(const TfrComponent* c) {
    QRect r;
    if (!c || !frPartBounds(c, r)) return QString();
    return QStringLiteral("%1: %2, %3  %4 × %5").arg(c->Name()).arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// Mouse tracking lets mouseMoveEvent set the cursor over handles and band edges with no button
// down, and StrongFocus lets the arrow keys reach keyPressEvent. The grey window colour shows
// around the page.
TfrPageSurface::TfrPageSurface(TfrDesignerForm* form, TfrComponent* page, QWidget* parent)
    : QWidget(parent), form_(form), page_(page) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xAB, 0xAB, 0xAB));
    setPalette(pal);
    UpdateSize();
}

// A report page's size comes from its paper size in pixels; any other page is treated as a dialog
// page and takes its Width and Height.
QRect TfrPageSurface::PageRect() const {
    if (auto* p = dynamic_cast<TfrPage*>(page_)) return QRect(kOrigin, kOrigin, p->PageWidthPx(), p->PageHeightPx());
    auto* d = static_cast<TfrDialogPage*>(page_);
    return QRect(kOrigin, kOrigin, d->Width, d->Height);
}

// Bands may reach below the paper, because their Top and Height are free, so the minimum size also
// covers the lowest band, plus a kOrigin margin on the right and bottom. For example, a 794 px
// wide page gives a width of 805 + 12 = 817, since QRect's right is left + width - 1.
void TfrPageSurface::UpdateSize() {
    const QRect r = PageRect();
    int bottom = r.bottom();
    if (auto* p = dynamic_cast<TfrPage*>(page_))
        for (TfrBand* b : p->Bands()) bottom = std::max(bottom, BandRect(b).bottom());
    setMinimumSize(r.right() + kOrigin, bottom + kOrigin);
    resize(minimumSize());
}

// Bands span the page between the left and right margins. A band with Top 40 and Height 30 covers
// surface y 52 to 81. Dialog pages have no bands and give an empty rect.
QRect TfrPageSurface::BandRect(const TfrBand* band) const {
    auto* p = dynamic_cast<TfrPage*>(page_);
    if (!p) return {};
    const int left = TfrPage::MmToPx(p->LeftMargin), right = TfrPage::MmToPx(p->RightMargin);
    return QRect(kOrigin + left, kOrigin + band->Top, p->PageWidthPx() - left - right, band->Height);
}

// A band's objects are placed from the band's top-left corner; anything else, such as a dialog
// page's controls, is placed from the page corner.
QPoint TfrPageSurface::ContainerOrigin(const TfrComponent* container) const {
    if (auto* b = dynamic_cast<const TfrBand*>(container)) return BandRect(b).topLeft();
    return PageRect().topLeft();
}

// Widening a zero height or width to 1 keeps lines from being empty rects, which paintPart and the
// rubber band selection would otherwise skip.
QRect TfrPageSurface::ObjectRect(const TfrComponent* c) const {
    if (auto* b = dynamic_cast<const TfrBand*>(c)) return BandRect(b);
    QRect r;
    if (!frPartBounds(c, r)) return {};
    r.translate(ContainerOrigin(c->Parent()));
    if (r.height() == 0) r.setHeight(1);   // a horizontal line
    if (r.width() == 0) r.setWidth(1);
    return r;
}

// Walks the page's children backwards so the part drawn last wins. A band's objects get a 2 px
// margin so thin lines can be hit, while a band itself is only found by BandAt after every object
// has missed.
TfrComponent* TfrPageSurface::PartAt(QPoint pos) const {
    const QList<TfrComponent*> parts = page_->Children();
    // Objects first, the last drawn on top.
    for (auto bi = parts.rbegin(); bi != parts.rend(); ++bi) {
        if (isBand(*bi)) {
            const QList<TfrComponent*> objects = (*bi)->Children();
            for (auto oi = objects.rbegin(); oi != objects.rend(); ++oi)
                if (ObjectRect(*oi).adjusted(-2, -2, 2, 2).contains(pos)) return *oi;
        } else if (ObjectRect(*bi).contains(pos)) {
            return *bi;
        }
    }
    return BandAt(pos);
}

TfrBand* TfrPageSurface::BandAt(QPoint pos) const {
    auto* p = dynamic_cast<TfrPage*>(page_);
    if (!p) return nullptr;
    const QList<TfrBand*> bands = p->Bands();
    for (auto it = bands.rbegin(); it != bands.rend(); ++it)
        if (BandRect(*it).contains(pos)) return *it;
    return nullptr;
}

// Only a single selected object with a container has handles. Bands never do; their height is set
// from their bottom edge instead.
int TfrPageSurface::HandleAt(QPoint pos) const {
    TfrComponent* one = form_->SingleSelected();
    if (!one || isBand(one) || one->Parent() == nullptr) return -1;
    QRect r;
    if (!frPartBounds(one, r)) return -1;
    return GrabHandleAt(ObjectRect(one), pos);
}

// The edge is the line just under the band (bottom() + 1 = top + height), with 2 px of slack
// either way. A band from y 52 with Height 30 answers for y 80 to 84 within its width. Where edges
// meet, the first band in Bands() order wins.
TfrBand* TfrPageSurface::BandEdgeAt(QPoint pos) const {
    auto* p = dynamic_cast<TfrPage*>(page_);
    if (!p) return nullptr;
    for (TfrBand* b : p->Bands()) {
        const QRect r = BandRect(b);
        if (pos.x() >= r.left() && pos.x() <= r.right() && std::abs(pos.y() - (r.bottom() + 1)) <= 2) return b;
    }
    return nullptr;
}

// Never below 1, so a GridSize of 0 or less still gives a usable step to the grid helpers.
int TfrPageSurface::grid() const { return std::max(1, form_->GridSize); }

// --- painting -------------------------------------------------------------------------

void TfrPageSurface::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // Only parts in the area to paint are drawn (the handles reach past a part).
    const QRect area = e->rect().adjusted(-4, -4, 4, 4);
    const bool single = form_->SingleSelected() != nullptr;
    const QRect page = PageRect();
    const bool dialog = dynamic_cast<TfrDialogPage*>(page_) != nullptr;
    // A shadow sits 3 px down and right of the page. The page itself is white for a report page
    // and takes the button colour for a dialog.
    p.fillRect(page.translated(3, 3), QColor(0x70, 0x70, 0x70));
    p.fillRect(page, dialog ? palette().color(QPalette::Button) : Qt::white);
    p.setPen(Qt::black);
    p.drawRect(page.adjusted(0, 0, -1, -1));
    if (auto* rp = dynamic_cast<TfrPage*>(page_)) {
        // Margins.
        const QRect inner = page.adjusted(TfrPage::MmToPx(rp->LeftMargin), TfrPage::MmToPx(rp->TopMargin),
                                          -TfrPage::MmToPx(rp->RightMargin), -TfrPage::MmToPx(rp->BottomMargin));
        p.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 1, Qt::DashLine));
        p.drawRect(inner.adjusted(0, 0, -1, -1));
        QFont small = font();
        small.setPixelSize(10);
        for (TfrBand* b : rp->Bands()) {
            const QRect r = BandRect(b);
            p.fillRect(r, kBandColour);
            // Grid dots.
            const int g = std::max(4, form_->GridSize * 2);
            p.setPen(QColor(0xC8, 0xCE, 0xDA));
            for (int y = r.top(); y < r.bottom(); y += g)
                for (int x = r.left(); x < r.right(); x += g) p.drawPoint(x, y);
            p.setPen(kBandLine);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.setFont(small);
            p.setPen(QColor(0x60, 0x70, 0x90));
            // The caption is the band type's caption and the band's name, plus the data set in
            // brackets when the band has one. It is drawn right-aligned in the band's top corner.
            QString caption = frBandTypeCaption(b->BandType) + QStringLiteral(": ") + b->Name();
            if (!b->DataSet.isEmpty()) caption += QStringLiteral(" (") + b->DataSet + u')';
            p.drawText(r.adjusted(2, 1, -2, 0), Qt::AlignRight | Qt::AlignTop, caption);
            // A selected band gets a 2 px outline inside its rect rather than grab handles.
            if (form_->IsSelected(b)) {
                p.setPen(QPen(kSelection, 2));
                p.drawRect(r.adjusted(1, 1, -1, -1));
            }
            for (TfrComponent* c : b->Children()) paintPart(p, c, area, single);
        }
    } else {
        for (TfrComponent* c : page_->Children()) paintPart(p, c, area, single);
    }
    rubber_.Paint(p);
}

// Skips empty rects and parts outside the area to paint. Each part is clipped to its rect widened
// by 1 px on the left and top and 2 px on the right and bottom, so frames on the edges still show.
// save/restore keeps the pen, font and clip from leaking into the next part.
void TfrPageSurface::paintPart(QPainter& p, TfrComponent* c, const QRect& area, bool single) {
    const QRect r = ObjectRect(c);
    if (r.isEmpty() || !r.intersects(area)) return;
    p.save();
    p.setClipRect(r.adjusted(-1, -1, 2, 2));
    if (auto* m = dynamic_cast<TfrMemoView*>(c)) {
        // The object's own fill and frame sides as the page shows them; a
        // dotted outline where it has no frame, so it can be found.
        if (m->FillColor != clNone) p.fillRect(r, ReportColor(m->FillColor));
        if (m->Frame != frAllSides) {
            p.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 1, Qt::DotLine));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        TfrPreparedStyle frame;   // no fill: painted above
        frame.Frame = quint8(m->Frame);
        frame.FrameWidth = m->FrameWidth;
        frame.FrameColor = m->FrameColor;
        PaintFillAndFrame(p, r, frame);
        QFont f = font();
        f.setFamily(m->Font.Name());
        // The pixel size is the absolute font height, at least 6; bit 1 of Style sets bold and bit
        // 2 sets italic.
        f.setPixelSize(std::max(6, std::abs(m->Font.Height())));
        f.setBold(m->Font.Style() & 1);
        f.setItalic(m->Font.Style() & 2);
        p.setFont(f);
        p.setPen(ReportColor(m->Font.Color()));
        int align = m->Alignment == haRight ? Qt::AlignRight : m->Alignment == haCenter ? Qt::AlignHCenter : Qt::AlignLeft;
        align |= m->VAlignment == vaBottom ? Qt::AlignBottom : m->VAlignment == vaCenter ? Qt::AlignVCenter : Qt::AlignTop;
        if (m->WordWrap) align |= Qt::TextWordWrap;
        p.drawText(r.adjusted(2, 1, -2, -1), align, memoText(m));
    } else if (auto* l = dynamic_cast<TfrLineView*>(c)) {
        p.setPen(QPen(Qt::black, std::max(1, l->LineWidth)));
        QRect b;
        frPartBounds(l, b);
        const QPoint o = ContainerOrigin(l->Parent());
        // Lines ignore the clip and run from their top-left corner by their width and height, so a
        // vertical line (width 0) is drawn straight down.
        p.setClipping(false);
        p.drawLine(o + b.topLeft(), o + b.topLeft() + QPoint(b.width(), b.height()));
    } else if (auto* s = dynamic_cast<TfrShapeView*>(c)) {
        p.setPen(QPen(Qt::black, std::max(1, s->LineWidth)));
        const QRect a = r.adjusted(0, 0, -1, -1);
        if (s->Shape == skEllipse) p.drawEllipse(a);
        else if (s->Shape == skRoundRectangle) p.drawRoundedRect(a, 8, 8);
        else p.drawRect(a);
    } else if (auto* pic = dynamic_cast<TfrPictureView*>(c)) {
        QImage img;
        // The picture bytes are decoded on every paint. When they are empty or not an image, a
        // dashed box shows the data field or a generic caption.
        if (!pic->Picture.isEmpty() && img.loadFromData(pic->Picture)) {
            p.drawImage(r, img);
        } else {
            p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.drawText(r, Qt::AlignCenter, pic->DataField.isEmpty() ? QStringLiteral("Рисунок") : pic->DataField);
        }
    } else if (auto* ch = dynamic_cast<TfrChartView*>(c)) {
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawText(r, Qt::AlignCenter,
                   QStringLiteral("Диаграмма") + (ch->DataSet.isEmpty() ? QString() : u'\n' + ch->DataSet));
    } else if (auto* k = dynamic_cast<TfrControl*>(c)) {
        // Edit, combo and date controls look like white boxes and buttons like raised faces; other
        // controls draw only their text.
        const bool box = dynamic_cast<TfrEditControl*>(k) || dynamic_cast<TfrComboBoxControl*>(k) ||
                         dynamic_cast<TfrDateEditControl*>(k);
        if (box) {
            p.fillRect(r, Qt::white);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        } else if (dynamic_cast<TfrButtonControl*>(k)) {
            p.fillRect(r, palette().color(QPalette::Button).lighter(105));
            p.setPen(QColor(0x60, 0x60, 0x60));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        p.setPen(Qt::black);
        QRect t = r.adjusted(3, 0, -3, 0);
        if (auto* cb = dynamic_cast<TfrCheckBoxControl*>(k)) {
            // The tick box is 13 px square at the control's left edge, centred vertically, and the
            // text starts 5 px past it.
            const QRect tick(r.left(), r.center().y() - 6, 13, 13);
            p.fillRect(tick, Qt::white);
            p.drawRect(tick);
            if (cb->Checked) p.drawText(tick, Qt::AlignCenter, QStringLiteral("✓"));
            t.setLeft(tick.right() + 5);
        }
        p.drawText(t, (dynamic_cast<TfrButtonControl*>(k) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter),
                   controlText(k));
    }
    p.restore();
    // Handles are drawn after restore, so they are not clipped to the part.
    if (form_->IsSelected(c)) PaintGrabHandles(p, r, ghkPlain, single, palette());
}

// --- mouse ------------------------------------------------------------------------------

void TfrPageSurface::mousePressEvent(QMouseEvent* e) {
    // The press decides the mode in this order: an insert tool, then a band's bottom edge (unless
    // a grab handle is under the point), then a grab handle, then a part, then the empty page.
    // Each dragging mode takes the report's stream here so the release can commit it as one undo
    // step.
    RunGuarded([&] {
        setFocus();
        if (e->button() != Qt::LeftButton) return;
        press_ = e->position().toPoint();
        if (form_->InsertClass()) {
            mode_ = Inserting;
            rubber_.Start(press_);
            return;
        }
        if (TfrBand* band = HandleAt(press_) < 0 ? BandEdgeAt(press_) : nullptr) {
            mode_ = BandSizing;
            sizedBand_ = band;
            sizeStart_ = BandRect(band);
            before_ = form_->Snapshot();
            // The band is selected so it shows as the one being sized.
            form_->SetSelection({band});
            return;
        }
        handle_ = HandleAt(press_);
        if (handle_ >= 0) {
            mode_ = Sizing;
            // sizeStart_ holds the object's bounds in its container, the frame that DragGrabHandle
            // works in.
            frPartBounds(form_->SingleSelected(), sizeStart_);
            before_ = form_->Snapshot();
            return;
        }
        TfrComponent* part = PartAt(press_);
        const bool shift = e->modifiers() & Qt::ShiftModifier;
        if (!part) {
            // Without Shift, a press on empty space clears the selection first; the rubber band
            // may then add to whatever selection is left.
            if (!shift) form_->SetSelection({});
            mode_ = Rubber;
            rubber_.Start(press_);
            return;
        }
        // Shift toggles the part in the selection and starts no drag.
        if (shift) {
            QList<TfrComponent*> sel = form_->Selection();
            if (sel.contains(part)) sel.removeOne(part);
            else sel.append(part);
            form_->SetSelection(sel);
            mode_ = None;
            return;
        }
        // A press on a part that is already selected keeps the whole selection, so a group can be
        // dragged together.
        if (!form_->IsSelected(part)) form_->SetSelection({part});
        // The pressed part's corner snaps to the grid; the rest keep their distance.
        QRect bounds;
        // A band moves only up and down, so only its Top is tracked, with x held at 0.
        if (auto* band = dynamic_cast<TfrBand*>(part)) bounds = QRect(0, band->Top, 0, 0);
        else frPartBounds(part, bounds);
        moveOrigin_ = bounds.topLeft();
        moved_ = QPoint();
        mode_ = Pressing;
        before_ = form_->Snapshot();
    });
}

void TfrPageSurface::mouseMoveEvent(QMouseEvent* e) {
    RunGuarded([&] {
        const QPoint pos = e->position().toPoint();
        // With no button down only the cursor changes: a cross while inserting, otherwise a handle
        // cursor, a band-edge cursor or the arrow, in that order.
        if (mode_ == None) {
            const int h = HandleAt(pos);
            setCursor(form_->InsertClass()  ? Qt::CrossCursor
                      : h >= 0               ? GrabHandleCursor(h)
                      : BandEdgeAt(pos)      ? Qt::SizeVerCursor
                                             : Qt::ArrowCursor);
            return;
        }
        // A press turns into a move only after 3 px of travel, so a plain click never shifts a
        // part.
        if (mode_ == Pressing && (pos - press_).manhattanLength() >= 3) mode_ = Moving;
        const QPoint delta = pos - press_;
        if (mode_ == Moving) {
            // to is the snapped total offset of the pressed part's corner since the press. Only
            // its change since the last event is applied, because parts are moved in place and
            // would otherwise move twice.
            const QPoint to(GridFloor(moveOrigin_.x() + delta.x(), grid()) - moveOrigin_.x(),
                            GridFloor(moveOrigin_.y() + delta.y(), grid()) - moveOrigin_.y());
            const QPoint step = to - moved_;
            moved_ = to;
            if (!step.isNull()) moveSelection(step.x(), step.y());
        } else if (mode_ == Sizing) {
            // Sizing works from the bounds at the press plus the full mouse travel, not from the
            // current bounds, so snapping errors do not pile up.
            const QRect r = DragGrabHandle(sizeStart_, handle_, delta, QSize(grid(), grid()));
            TfrComponent* c = form_->SingleSelected();
            if (c) {
                frSetPartBounds(c, r);
                form_->ShowStatus(frPartStatus(c));
                update();
            }
        } else if (mode_ == BandSizing && sizedBand_) {
            // Dragged as the band's bottom handle, from a top at 0.
            sizedBand_->Height =
                DragGrabHandle(QRect(0, 0, 1, sizeStart_.height()), 5, delta, QSize(grid(), grid())).height();
            form_->ShowStatus(QStringLiteral("%1: высота %2").arg(sizedBand_->Name()).arg(sizedBand_->Height));
            UpdateSize();
            update();
        } else if (mode_ == Rubber || mode_ == Inserting) {
            rubber_.to = pos;
            update();
        }
    });
}

void TfrPageSurface::mouseReleaseEvent(QMouseEvent* e) {
    RunGuarded([&] {
        // The mode and rubber band are reset before anything else, so the next press starts from
        // None. The local copy of the rubber band takes the release point as its end.
        const Mode mode = mode_;
        mode_ = None;
        TRubberBand band = rubber_;
        band.to = e->position().toPoint();
        rubber_ = TRubberBand();
        // A move ends by handing objects whose middle left their band to the new band, then
        // commits. A click that never reached Moving commits nothing.
        if (mode == Moving) {
            dropIntoBands();
            form_->CommitSnapshot(before_);
        } else if (mode == Sizing || mode == BandSizing) {
            sizedBand_ = nullptr;
            form_->CommitSnapshot(before_);
        } else if (mode == Rubber) {
            const QRect area = band.Area();
            QList<TfrComponent*> sel = (e->modifiers() & Qt::ShiftModifier) ? form_->Selection() : QList<TfrComponent*>();
            // Only a real drag selects by area. Shift keeps the earlier selection, and the set
            // stops any part from being added twice. Bands themselves are never picked this way,
            // only their objects.
            if (band.Dragged()) {
                QSet<TfrComponent*> in(sel.cbegin(), sel.cend());
                for (TfrComponent* c : page_->Children()) {
                    const QList<TfrComponent*> inner = isBand(c) ? c->Children() : QList<TfrComponent*>{c};
                    for (TfrComponent* o : inner)
                        if (ObjectRect(o).intersects(area) && !in.contains(o)) sel.append(o), in.insert(o);
                }
            }
            form_->SetSelection(sel);
        } else if (mode == Inserting) {
            const QRect area = band.Area();
            // The container is the band under the press point, not the release point; on a dialog
            // page it is the page itself.
            TfrComponent* container = dynamic_cast<TfrDialogPage*>(page_) ? page_ : BandAt(press_);
            if (!container) {
                form_->ShowStatus(QStringLiteral("Объект помещается на полосу: сначала вставьте полосу"));
            } else {
                const QPoint o = ContainerOrigin(container);
                const int g = grid();
                // The position is taken relative to the container and snapped. A plain click
                // leaves a 0 × 0 size so InsertObject uses the class's default size, while a drag
                // gives at least one grid step each way.
                QRect r(GridFloor(area.left() - o.x(), g), GridFloor(area.top() - o.y(), g), 0, 0);
                if (band.Dragged())
                    r.setSize(QSize(std::max(g, GridFloor(area.width(), g)), std::max(g, GridFloor(area.height(), g))));
                form_->InsertObject(*form_->InsertClass(), container, r);
            }
        }
        update();
    });
}

void TfrPageSurface::mouseDoubleClickEvent(QMouseEvent* e) {
    RunGuarded([&] {
        // With an insert tool active a double click does nothing. Otherwise it opens the part's
        // editor, or page setup when the click lands on the page but on no part.
        if (form_->InsertClass()) return;
        TfrComponent* part = PartAt(e->position().toPoint());
        if (part) form_->EditObject(part);
        else if (PageRect().contains(e->position().toPoint())) form_->PageSetup();
    });
}

void TfrPageSurface::contextMenuEvent(QContextMenuEvent* e) {
    RunGuarded([&] {
        TfrComponent* part = PartAt(e->pos());
        // A right click on an unselected part makes it the selection, so Cut, Copy and Delete act
        // on what was clicked. Edit is offered only over a part.
        if (part && !form_->IsSelected(part)) form_->SetSelection({part});
        QMenu menu(this);
        if (part) menu.addAction(form_->actEdit);
        menu.addAction(form_->actCut);
        menu.addAction(form_->actCopy);
        menu.addAction(form_->actPaste);
        menu.addAction(form_->actDelete);
        menu.addSeparator();
        menu.addAction(form_->actPageSetup);
        menu.exec(e->globalPos());
    });
}

// --- moving and sizing ----------------------------------------------------------------------

void TfrPageSurface::moveSelection(int dx, int dy) {
    // Bands move vertically only and never above 0; other parts shift by both steps. The surface
    // is resized because a band may now reach further down.
    const QList<TfrComponent*> sel = form_->Selection();
    for (TfrComponent* c : sel) {
        if (auto* b = dynamic_cast<TfrBand*>(c)) {
            b->Top = std::max(0, b->Top + dy);
            continue;
        }
        QRect r;
        if (frPartBounds(c, r)) frSetPartBounds(c, r.translated(dx, dy));
    }
    UpdateSize();
    update();
    if (sel.size() == 1 && !isBand(sel[0])) form_->ShowStatus(frPartStatus(sel[0]));
}

// Arrows take each selected part to the next grid line that way (Shift:
// its right or bottom edge), or one pixel with Ctrl.
void TfrPageSurface::stepSelection(int dx, int dy, bool size, bool fine) {
    const int g = grid();
    // With Ctrl each step is one pixel; otherwise NextGridLine moves the value to the next grid
    // line in direction d. A direction of zero leaves the value as it is.
    auto step = [&](int v, int d) { return d == 0 ? v : fine ? v + d : NextGridLine(v, g, d); };
    const QList<TfrComponent*> sel = form_->Selection();
    for (TfrComponent* c : sel) {
        if (auto* b = dynamic_cast<TfrBand*>(c)) {
            if (!size) b->Top = std::max(0, step(b->Top, dy));
            else if (const int h = step(b->Top + b->Height, dy) - b->Top; h >= 1) b->Height = h;
            continue;
        }
        QRect r;
        if (!frPartBounds(c, r)) continue;
        if (size) {
            // Sizing moves the right or bottom edge. For example, Ctrl+Shift+Left on an object 1
            // px wide gives a width of 0, so that object is skipped and keeps its size.
            const int w = step(r.left() + r.width(), dx) - r.left(), h = step(r.top() + r.height(), dy) - r.top();
            if (w < 1 || h < 1) continue;
            r.setSize(QSize(w, h));
        } else {
            r.moveTopLeft(QPoint(step(r.left(), dx), step(r.top(), dy)));
        }
        frSetPartBounds(c, r);
    }
    UpdateSize();
    update();
    if (sel.size() == 1 && !isBand(sel[0])) form_->ShowStatus(frPartStatus(sel[0]));
}

// Objects whose middle now lies over another band move to that band.
void TfrPageSurface::dropIntoBands() {
    // Only report pages have bands. A part moves when the band under its centre differs from its
    // container, and its bounds shift by the difference of the two band origins so it stays where
    // it was dropped. With origins at y 52 and 82, a top of 40 becomes 10 and the surface y stays
    // 92.
    if (!dynamic_cast<TfrPage*>(page_)) return;
    for (TfrComponent* c : form_->Selection()) {
        if (isBand(c) || !c->Parent()) continue;
        const QRect r = ObjectRect(c);
        TfrBand* target = BandAt(r.center());
        if (!target || target == c->Parent()) continue;
        QRect b;
        frPartBounds(c, b);
        const QPoint from = ContainerOrigin(c->Parent()), to = ContainerOrigin(target);
        c->SetParent(target);
        frSetPartBounds(c, b.translated(from - to));
    }
}

// Arrows go through Change, so each key press is one undo step. Escape drops the insert tool first
// and clears the selection on a second press. Enter edits the single selected part, and other keys
// go on to QWidget.
void TfrPageSurface::keyPressEvent(QKeyEvent* e) {
    RunGuarded([&] {
        int dx = 0, dy = 0;
        switch (e->key()) {
        case Qt::Key_Left: dx = -1; break;
        case Qt::Key_Right: dx = 1; break;
        case Qt::Key_Up: dy = -1; break;
        case Qt::Key_Down: dy = 1; break;
        case Qt::Key_Escape:
            if (form_->InsertClass()) form_->SetInsertClass(nullptr);
            else form_->SetSelection({});
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (form_->Selection().size() == 1) form_->EditObject(form_->Selection()[0]);
            return;
        default:
            QWidget::keyPressEvent(e);
            return;
        }
        if (form_->Selection().isEmpty()) return;
        const bool fine = e->modifiers() & Qt::ControlModifier, size = e->modifiers() & Qt::ShiftModifier;
        form_->Change([&] { stepSelection(dx, dy, size, fine); });
    });
}
