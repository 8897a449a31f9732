#pragma once
// An edit with a drop-down history of the texts it held, kept in the
// settings store under a registry-style key.
#include <QComboBox>

class THistoryEdit : public QComboBox {
public:
    THistoryEdit(const QString& keyPath, QWidget* parent = nullptr);
    QString Text() const { return currentText(); }
    void SetText(const QString& text) { setEditText(text); }
    // Puts the current text first in the history and stores the history.
    void AddToHistory();
    int MaxHistory = 10;

private:
    QString key_;
};
