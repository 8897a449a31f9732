#pragma once
// The list-items window: the items of a drop-down editor typed one per
// line. Created once at start; the caller fills the memo, shows the window
// modally and reads the memo back on OK.
#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TItemsForm : public QDialog {
public:
    explicit TItemsForm(QWidget* parent = nullptr);
    ~TItemsForm() override;

    QLabel* Label1;
    QPlainTextEdit* Memo;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Memo.Lines: one item per line; a final line break adds no empty item.
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
};

extern TItemsForm* ItemsForm;
