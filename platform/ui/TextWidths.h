#pragma once
// Widths that let texts fit at the font a widget draws with, for columns and
// windows whose sizes are given in pixels: a given width stays where its
// texts fit and grows where they do not.
#include <QStringList>

class QWidget;

// The width a cell of view needs to show the widest of texts (the item
// view's text margins included).
int CellTextWidth(const QWidget* view, const QStringList& texts);

// The width a drop-down box in a cell of view needs to show the widest of
// words beside its arrow (also enough for the cell itself).
int DropDownWidth(const QWidget* view, const QStringList& words);
