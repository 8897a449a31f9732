#pragma once
// The row of "OK" and "Отказ" buttons at the foot of a dialog.
#include <utility>

class QBoxLayout;
class QPushButton;
class QWidget;

// Makes the buttons as children of the dialog, right-aligned in a row added
// to the layout; answers "OK" and "Отказ". With okIsDefault Enter presses
// "OK"; without it neither button takes Enter (for a dialog whose editor
// wants Enter for a new line).
std::pair<QPushButton*, QPushButton*> AddOkCancelRow(QWidget* dialog, QBoxLayout* layout, bool okIsDefault = true);
