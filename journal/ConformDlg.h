#pragma once
// The field-properties dialog: a field's Russian caption, its reference
// binding and the next number new records receive in it. The settings belong
// to the root journal and are shared by all its journals.
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TConformDlg : public QDialog {
public:
    explicit TConformDlg(QWidget* parent = nullptr);

    QLineEdit* FieldName;  // "Поле", disabled
    QLineEdit* RusName;    // "Русское имя"
    QComboBox* RefEdit;    // "Справочник", disabled until the caller enables it
    QSpinBox* NumEdit;     // "Следующий номер", disabled until enabled
    QPushButton* OKBtn;    // "OK": writes the settings, then closes
    QPushButton* BitBtn2;  // "Отказ"

    // Set by the caller before showing.
    QString RootPath;      // the root journal's FULLPATH
    QString FieldType;     // the field's type name (FieldTypeName)
    QString StoredRef;     // the reference the field is bound to now, or ""

    // Enables or disables an editor with the window or inactive-border colour.
    static void SetEditorEnabled(QWidget* editor, bool enabled);
    // True for the type names the program treats as integer ("целый").
    static bool IsIntegerType(const QString& typeName);

    void FormShow();
    void RefEditChange();
    // Writes CONFORMS and NEXTNUMS in one transaction and closes with OK; on
    // failure shows the error and stays open, nothing written.
    void OKBtnClick();
    // The chosen reference as stored: "" for "Нет" or no choice.
    QString ChosenRef() const;

protected:
    void showEvent(QShowEvent* event) override;
};
