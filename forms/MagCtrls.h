#pragma once
// The journal controls stored forms are built from, next to the platform
// vocabulary: the record window's buttons, the picture button, the records
// grid, the equipment editor and column, and the date and time editors and
// columns. Each sets its handlers in its constructor, so a control read from
// a stream behaves as one the designer made.
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/ui/DxEditors.h"
#include "platform/ui/StdCtrls.h"

class TEQRefForm;
class TPgQuery;
class TdxTreeList;

// Set at start-up by the windows of other units: the picture dialog on
// DlgPicture (true on OK), and the signature window of a record for a user.
extern std::function<bool()> ShowPicDialogHook;
extern std::function<void(int recId, int userId)> ShowSignaturesHook;
// The data module's journal records query (DM.GRQuery); null without one.
TPgQuery* JournalRecordsQuery();
// What a double click on the records grid does: the current record of
// DM.GRQuery in the record window, read-only; a warning without records.
void ShowGridRecord();

// A speed button that edits the picture of a graphic editor of its form.
class TPicButton : public TSpeedButton {
    JA_CLASS(TPicButton)
public:
    explicit TPicButton(TComponent* owner = nullptr);
    // The editor whose picture the button edits: its own unplaced one until
    // the designer points it at one of the form's editors.
    TdxDBGraphicEdit* PicField() const { return picField_; }
    void SetPicField(TdxDBGraphicEdit* edit);
    TdxDBGraphicEdit* OwnPicField() const { return own_; }
    // Edits a copy of the picture in the picture dialog and stores it on OK;
    // nothing happens when the editor's field may not change.
    static void PicButtonClick(TComponent* sender);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TdxDBGraphicEdit* own_ = nullptr;
    TdxDBGraphicEdit* picField_ = nullptr;
};

// The record window's save button: stores the record, then closes with OK;
// a failed save leaves the window open.
class TOKButton : public TBitBtn {
    JA_CLASS(TOKButton)
public:
    explicit TOKButton(TComponent* owner = nullptr);
    static void OKButtonClick(TComponent* sender);
};

class TCancelButton : public TBitBtn {
    JA_CLASS(TCancelButton)
public:
    explicit TCancelButton(TComponent* owner = nullptr);
};

// Opens the signature window of the current journal record.
class TSignButton : public TBitBtn {
    JA_CLASS(TSignButton)
public:
    explicit TSignButton(TComponent* owner = nullptr);
    static void SignButtonClick(TComponent* sender);
};

// An equipment reference: shows levels of the equipment's full description
// and picks a node of the equipment picker's tree into the key field.
class TEQRefCombo : public TdxDBPopupEdit {
    JA_CLASS(TEQRefCombo)
public:
    explicit TEQRefCombo(TComponent* owner = nullptr);
    ~TEQRefCombo() override;
    QString FullPath;
    int EQFromLevel = 0;
    int EQToLevel = 0;  // the stream default is 99, the constructor's 0
    QString DisplayValue() const override;
    void EQRefComboPopup(TComponent* sender, QString& editText);
    void EQRefComboCloseUp(TComponent* sender, QString& text, bool& accept);
    // The field that holds the equipment path (KeyFields of the bound
    // lookup field); null without a bound field.
    TField* KeyField() const;

protected:
    void UpdateWidget() override;

private:
    TdxTreeList* tree() const;
    QPointer<TEQRefForm> FEQRefForm;
};

// Date and time editors that paint their own edit text.
class TdxDBDateEditEx : public TdxDBDateEdit {
    JA_CLASS(TdxDBDateEditEx)
public:
    explicit TdxDBDateEditEx(TComponent* owner = nullptr) : TdxDBDateEdit(owner) {}
    QString DisplayValue() const override { return EditText(); }
};

class TdxDBTimeEditEx : public TdxDBTimeEdit {
    JA_CLASS(TdxDBTimeEditEx)
public:
    explicit TdxDBTimeEditEx(TComponent* owner = nullptr) : TdxDBTimeEdit(owner) {}
    QString DisplayValue() const override { return EditText(); }
};

// Levels from+1 .. to+1 (1-based) of a path or full description (levels
// each followed by a grave accent, runs of accents counted as one) joined by
// blanks; a path shorter than to+1 levels leaves one trailing blank. A path
// of blanks only comes back unchanged.
QString FormatEQPath(const QString& path, int fromLevel, int toLevel);
// The date and the time piece of a date-time text (its first and second
// blank-separated pieces).
QString DateColumnText(const QString& text);
QString TimeColumnText(const QString& text);
