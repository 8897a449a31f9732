/*
 * Keeps an editable combo box's history in the settings store: it is read once at construction and
 * rewritten, most recent first, on each AddToHistory.
 */
#include "platform/ui/HistoryEdit.h"

#include "platform/core/Settings.h"

THistoryEdit::THistoryEdit(const QString& keyPath, QWidget* parent) : QComboBox(parent), key_(keyPath) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    const QStringList items = SettingsStore::Read(key_, QStringLiteral("History")).toStringList();
    addItems(items);
    setEditText(QString());
}

void THistoryEdit::AddToHistory() {
    const QString text = currentText();
    if (text.isEmpty()) return;
    QStringList items;
    items << text;
    // The older items follow the new text, skipping its duplicate, until the list holds MaxHistory
    // entries.
    for (int i = 0; i < count() && items.size() < MaxHistory; ++i)
        if (itemText(i) != text) items << itemText(i);
    clear();
    addItems(items);
    setEditText(text);
    SettingsStore::Write(key_, QStringLiteral("History"), items);
}
