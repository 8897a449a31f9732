#pragma once
// The design surface of one report page (its bands and their objects) or
// dialog page (its controls), drawn 1:1 in pixels at 96 per inch.
//
// Mouse: with the selection arrow a click selects the object or band under
// it (Shift adds or removes), a drag moves the selection (an object dropped
// over another band moves to that band), a drag on one of the eight grab
// handles of a single selected object sizes it, a drag on a band's bottom
// edge sets its height, a drag on the page draws a
// rubber band that selects what it touches; a double click opens the
// object's editor. With an object class from the palette a click (or a
// drag, giving the size) on a band inserts the object. Arrows move the
// selection by a grid step (Ctrl: one pixel), Shift+arrows size it.
#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

#include "platform/designer/DesignGrid.h"

class TfrComponent;
class TfrDesignerForm;
class TfrBand;

class TfrPageSurface : public QWidget {
public:
    TfrPageSurface(TfrDesignerForm* form, TfrComponent* page, QWidget* parent = nullptr);

    TfrComponent* Page() const { return page_; }
    // Where the page's top-left corner is drawn.
    static constexpr int kOrigin = 12;

    // Rectangles in surface coordinates.
    QRect PageRect() const;
    QRect BandRect(const TfrBand* band) const;
    QRect ObjectRect(const TfrComponent* c) const;
    // The part under a point: an object, else a band, else null.
    TfrComponent* PartAt(QPoint pos) const;
    TfrBand* BandAt(QPoint pos) const;
    // Grab handle of a single selected object under pos (0 top-left,
    // clockwise to 7 left), -1 when none.
    int HandleAt(QPoint pos) const;
    // The band whose bottom edge is under pos (dragging it sets the height).
    TfrBand* BandEdgeAt(QPoint pos) const;
    void UpdateSize();

    // Surface coordinates to an object's place in its container and back.
    QPoint ContainerOrigin(const TfrComponent* container) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    int grid() const;
    void moveSelection(int dx, int dy);
    void stepSelection(int dx, int dy, bool size, bool fine);
    void dropIntoBands();
    // single: one part is selected, so its handles size it.
    void paintPart(class QPainter& p, TfrComponent* c, const QRect& area, bool single);

    TfrDesignerForm* form_;
    TfrComponent* page_;
    enum Mode { None, Pressing, Moving, Sizing, BandSizing, Rubber, Inserting } mode_ = None;
    QPoint press_;
    QPoint moveOrigin_;   // the pressed part's corner when the move began
    QPoint moved_;        // how far the selection has moved since
    int handle_ = -1;
    QRect sizeStart_;
    TfrBand* sizedBand_ = nullptr;   // valid while a band's edge is dragged
    TRubberBand rubber_;
    QByteArray before_;
};

// Bounds of an object or dialog control in its container (a band keeps
// its left edge at 0 and the page's width); false for other parts.
bool frPartBounds(const TfrComponent* c, QRect& bounds);
void frSetPartBounds(TfrComponent* c, const QRect& bounds);
// "Memo1: 8, 16  100 × 20" for the status line; empty for other parts.
QString frPartStatus(const TfrComponent* c);
