/*
 * Builds the memo widget of the data-aware editors and loads field text into it. The setting flag
 * is raised only by ShowFieldMemo, so the textChanged handler reports only the user's edits. Line
 * ends become CR LF going out and LF coming in.
 */
#include "platform/ui/FieldMemo.h"

#include "platform/ui/Guard.h"

namespace {
class FieldMemo : public QPlainTextEdit {
public:
    FieldMemo(QWidget* parent, std::function<void()> finished)
        : QPlainTextEdit(parent), finished_(std::move(finished)) {}

    bool setting = false;

protected:
    void focusOutEvent(QFocusEvent* e) override {
        RunGuarded([&] {
            QPlainTextEdit::focusOutEvent(e);
            if (finished_) finished_();
        });
    }

private:
    std::function<void()> finished_;
};
}  // namespace

QPlainTextEdit* MakeFieldMemo(QWidget* parent, std::function<void(const QString&)> modified,
                              std::function<void()> finished) {
    auto* m = new FieldMemo(parent, std::move(finished));
    QObject::connect(m, &QPlainTextEdit::textChanged, m, Guarded([m, modified = std::move(modified)] {
        if (m->setting || !modified) return;
        QString text = m->toPlainText();
        text.replace(u'\n', QLatin1String("\r\n"));
        modified(text);
    }));
    return m;
}

void ShowFieldMemo(QWidget* memo, const QString& text) {
    // Valid only for a widget made by MakeFieldMemo.
    auto* m = static_cast<FieldMemo*>(memo);
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Equal text is not loaded again, because setPlainText would clear the undo history and move
    // the cursor.
    if (m->toPlainText() == plain) return;
    m->setting = true;
    m->setPlainText(plain);
    m->setting = false;
}
