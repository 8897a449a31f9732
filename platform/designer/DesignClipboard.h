#pragma once
// What both designers (the form designer and the report designer) share
// about the clipboard: their paste commands follow it, enabled only while it
// holds something that designer can paste, also when another program or
// the other designer changes it.
#include <QList>
#include <functional>

class QAction;
class QMimeData;
class QObject;
class QWidget;

// Whether a designer can paste the clipboard's content (null: empty).
using TCanPaste = std::function<bool(const QMimeData* mime)>;

// Sets the commands' enabled state from the clipboard now and again on
// every change of it for as long as `context` lives.
void FollowClipboard(QObject* context, TCanPaste canPaste, const QList<QAction*>& actions,
                     const QList<QWidget*>& widgets = {});
