#pragma once
// The "OK" and cancel buttons at the foot of a dialog. Each dialog keeps the
// cancel caption it has always had ("Отказ" in some, "Отмена" in others).
#include <utility>

class QBoxLayout;
class QDialog;
class QDialogButtonBox;
class QPushButton;
class QString;
class QWidget;

// Makes the buttons in a button box (QDialogButtonBox, the platform's order
// and spacing) at the foot of the layout; answers "OK" and the cancel
// button, which the dialog connects itself: the box closes nothing on its
// own, so a dialog that checks its input keeps its OK handler. With
// okIsDefault Enter presses "OK"; without it neither button takes Enter
// (for a dialog whose editor wants Enter for a new line).
std::pair<QPushButton*, QPushButton*> AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, const QString& cancelCaption,
                                                     bool okIsDefault = true);

// "OK" alone in the same box, taking Enter: for a dialog that only shows.
QPushButton* AddOkRow(QWidget* dialog, QBoxLayout* layout);

// The same two buttons, "OK" taking Enter, at the foot of a column of side
// buttons (below a stretch), for a dialog whose buttons stand beside its
// content.
std::pair<QPushButton*, QPushButton*> AddOkCancelColumn(QWidget* dialog, QBoxLayout* column,
                                                        const QString& cancelCaption);

// The same row as a box to place in any layout, for a dialog that checks
// nothing: "OK" accepts it and the cancel button rejects it.
QDialogButtonBox* NewOkCancelBox(QDialog* dialog, const QString& cancelCaption);
