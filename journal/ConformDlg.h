#pragma once
// The field-properties dialog: a field's Russian caption, its reference
// binding and the next number new records receive in it. The settings belong
// to the root journal and are shared by all its journals.
#include <QDialog>

struct TFieldSettings;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TConformDlg : public QDialog {
public:
    // The field the dialog shows: the root journal's FULLPATH its settings
    // go under, the field's name and its type name (FieldTypeName).
    struct TShownField {
        QString RootPath;
        QString Name;
        QString Type;
    };

    explicit TConformDlg(QWidget* parent = nullptr);

    // The editors the user works with; the dialog fills and reads them.
    QLineEdit* FieldName;  // "Поле", disabled
    QLineEdit* RusName;    // "Русское имя"
    QComboBox* RefEdit;    // "Справочник", enabled for integer and character fields
    QSpinBox* NumEdit;     // "Следующий номер", enabled for integer fields
    QPushButton* OKBtn;    // "OK": writes the settings, then closes
    QPushButton* BitBtn2;  // "Отказ"

    // Fills the dialog with the field and its settings as stored now,
    // before it is shown.
    void SetField(const TShownField& field, const TFieldSettings& stored);
    // What the user chose, as stored on OK.
    TFieldSettings Settings() const;

    void FormShow();
    void RefEditChange();
    // Writes CONFORMS and NEXTNUMS in one transaction and closes with OK; on
    // failure shows the error and stays open, nothing written.
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TShownField field_;
    QString storedRef_;
};
