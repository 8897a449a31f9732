#pragma once
// The SQL page's editor: SQL syntax highlighting in Courier New of 13 pixels,
// a tab of 8 blanks (tab stops at columns 9 and 17), automatic indent, and
// typing undone in groups rather than character by character.
#include <Qsci/qsciscintilla.h>

class TSqlMemo : public QsciScintilla {
public:
    explicit TSqlMemo(QWidget* parent = nullptr);
    QString toPlainText() const { return text(); }
    void setPlainText(const QString& text) { setText(text); }
};
