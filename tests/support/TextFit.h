#pragma once
// Whether the texts of a window fit the room they are given, measured with
// the font each widget draws with. Every check returns one line per text
// that does not fit (which widget, which text, the room and the need), so a
// test prints what to widen; an empty list means everything fits.
#include <QStringList>

class QAbstractItemView;
class QWidget;

// Every shown text of the window's visible widgets: the window's title in
// the title bar a window manager draws (TitleBarWidth), labels (each line,
// or the height a word-wrapped one needs), the captions of push buttons,
// check boxes and radio buttons beside their marks and of flat buttons
// beside their pictures, group box titles, tab captions, the captions of
// header sections (and that each lies inside its view, unless the view
// scrolls to it), and the items of combo boxes.
QStringList UnfittedTexts(const QWidget* window);

// The texts a column of an item view shows in its rows, with the cell
// margins the view draws them with.
QStringList UnfittedCells(const QAbstractItemView* view, int column);

// Words a column of view offers for picking: each must fit both the cell
// and, while it is picked, the drop-down editor in the cell (the field left
// beside the arrow).
QStringList UnfittedPickWords(const QAbstractItemView* view, int column, const QStringList& words);
