#pragma once
// The access-rights dialog: the rights text of one field (or "ALL") of one
// journal, stored as typed in CONFORMS.PERMISSIONS under the journal's own path.
#include <QDialog>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmPermissions : public QDialog {
public:
    explicit TfrmPermissions(QWidget* parent = nullptr);
    ~TfrmPermissions() override;

    QLabel* Label1;          // the journal's description
    QLabel* Label2;          // the field's caption
    QPlainTextEdit* Memo1;   // the rights text
    QPushButton* BitBtn1;    // "OK"
    QPushButton* BitBtn2;    // "Отказ"

    // Shows the stored rights of the field under the path and stores the
    // edited text on OK. Answers the text stored, none when cancelled.
    std::optional<QString> Execute(const QString& path, const QString& description, const QString& fieldName,
                                   const QString& fieldCaption);
    // Stores the memo under the path and field of the running Execute and
    // closes with OK; on failure shows the error and stays open.
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The memo's lines, each ended by CR LF, as the rights text is stored.
    QString rightsText() const;

    QString path_;
    QString fieldName_;
};

extern TfrmPermissions* frmPermissions;
