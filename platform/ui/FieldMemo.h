#pragma once
// The multi-line text widget of the data-aware memo editors. Field texts keep
// CR LF line ends as stored; the widget works with plain line feeds.
#include <QPlainTextEdit>
#include <functional>

// modified gets the user's text (CR LF line ends) on every change the user
// makes; finished runs when the widget loses the focus.
QPlainTextEdit* MakeFieldMemo(QWidget* parent, std::function<void(const QString& text)> modified,
                              std::function<void()> finished);
// Shows a field's text without reporting it as the user's change.
void ShowFieldMemo(QWidget* memo, const QString& text);
