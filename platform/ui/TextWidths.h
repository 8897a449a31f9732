#pragma once
// Widths that let texts fit at the font a widget draws with, for columns and
// windows whose sizes are given in pixels: a given width stays where its
// texts fit and grows where they do not.
#include <QStringList>

class QApplication;
class QWidget;

// The width a cell of view needs to show the widest of texts (the item
// view's text margins included).
int CellTextWidth(const QWidget* view, const QStringList& texts);

// The width a drop-down box in a cell of view needs to show the widest of
// words beside its arrow (also enough for the cell itself).
int DropDownWidth(const QWidget* view, const QStringList& words);

// What a window manager's title bar takes beside the title's text: the
// window's icon, its minimise, maximise and close buttons, their gaps and
// the bar's own edges (openbox's default theme cuts a title below about 105).
constexpr int kTitleBarAllowance = 110;

// The width a window needs for its title bar to show the title whole: the
// title in the application's font made bold (as title bars draw it) plus
// kTitleBarAllowance.
int TitleBarWidth(const QString& title);

// A window whose width is data of its own (a stored form, which writes its
// size back) is never widened for its title.
void KeepDesignedWidth(QWidget* window);

// From now on every titled top-level window (a dialog sized to its contents
// is often narrower than its title, which the window manager then cuts) is
// widened to TitleBarWidth as it is shown, and a fixed-width one stays that
// wide when its layout sizes it again.
void InstallTitleWidthWatch(QApplication* app);
