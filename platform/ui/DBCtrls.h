#pragma once
// Data-aware controls: a control bound to one field of a dataset through a
// data source (DataSource + DataField, both published, as BindControl looks
// them up by name). The control shows the field's text; the user's change
// puts the dataset into edit state (when the source allows it) and is
// written into the field when the control is left or the record is posted.
// ReadOnly of the control and of the field, and the field's Visible, are
// respected by the realised widget.
//
// Subclassing an editor: derive from TDBEditBase (windowed) and override
// CreateWidget/UpdateWidget, ShowFieldValue() (field -> widget) and
// WriteFieldValue() (widget -> field); call UserModified() when the user
// changes the widget and UserFinished() when editing ends.
#include <QVariant>
#include <functional>
#include <memory>

#include "platform/ui/Controls.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/StdCtrls.h"

class TDataSource;
class TDataSet;
class TField;
class TFieldDataLink;
class TStrings;
class TStringList;
class QCheckBox;
class QComboBox;
class QLineEdit;

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// What every data-aware control keeps: the link and the stored names.
class TDBBinding {
public:
    explicit TDBBinding(TComponent* control);
    ~TDBBinding();
    TDBBinding(const TDBBinding&) = delete;
    TDBBinding& operator=(const TDBBinding&) = delete;

    QString DataField() const;
    void SetDataField(const QString& name);
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TField* Field() const;
    TFieldDataLink& Link() const { return *link_; }
    // The source went away (free notification of the control).
    void SourceRemoved(TComponent* component);

private:
    TComponent* control_;
    std::unique_ptr<TFieldDataLink> link_;
};

// Base of the windowed data-aware editors (class library, RxLib and the
// editor pack).
class TDBEditBase : public TWinControl {
    JA_CLASS(TDBEditBase)
public:
    explicit TDBEditBase(TComponent* owner = nullptr);
    ~TDBEditBase() override;

    QString DataField() const { return binding_.DataField(); }
    void SetDataField(const QString& name) { binding_.SetDataField(name); }
    TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* source);
    TField* Field() const { return binding_.Field(); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool on);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; Changed(); }

    // Whether the user may change the value now: the control, the link, the
    // field and the dataset all allow it.
    bool CanModify() const;
    // The text of the field as the editor shows it (its edit text).
    virtual QString FieldText() const;
    // Writes a pending change into the field now.
    void UpdateRecord();
    // The text the editor holds (realised or not).
    QString EditText() const { return editText_; }
    // The user changed the text and it is not in the field yet.
    bool Pending() const { return pending_; }
    // Sets the editor's text as the user would: begins editing and marks the
    // value changed; false when the value may not change.
    bool SetEditTextByUser(const QString& text);

    TNotifyEvent OnChange;

protected:
    void UpdateWidget() override;
    void Notification(TComponent* component, TOperation operation) override;
    // Field -> widget: the default puts FieldText() into EditText and
    // calls ShowEditText().
    virtual void ShowFieldValue();
    // EditText -> widget (realised only).
    virtual void ShowEditText() {}
    // EditText -> field: the default sets the field's text.
    virtual void WriteFieldValue();
    // From the widget: the user changed the value (text holds the new
    // edit text); answers whether the change stands.
    bool UserModified(const QString& text);
    // The user left the editor (or pressed Return): the value goes into the
    // field. A refused value stays in the editor, which takes the focus back
    // with the text selected, and the refusal goes on to the caller's guard.
    void UserFinished();
    void setEditText(const QString& text) { editText_ = text; }
    TDBBinding& binding() { return binding_; }
    bool readOnlyNow() const { return !CanModify(); }
    // The longest text the editor takes: its own MaxLength, and no more than
    // the bound string field holds (0 for either: no limit of its own).
    int typingLimit(int maxLength) const;

    // --- what the editor kinds of both families share ---------------------------------
    // A line editor whose typing and leaving reach UserModified / UserFinished.
    QLineEdit* makeLineEdit(QWidget* parent);
    // An editable combo box: typed as a line editor; an item picked is typed
    // and left at once (refused, the editor's text shows again).
    QComboBox* makeTextCombo(QWidget* parent);
    // A memo typed as a line editor; updateMemo sets what the memo's own
    // settings and the link allow, and shows the editor's text.
    QWidget* makeMemo(QWidget* parent);
    void updateMemo(bool wordWrap);
    // A list to pick an entry from (select(index)); refused, the editor's
    // text shows again.
    QComboBox* makePickList(QWidget* parent, std::function<bool(int)> select);
    // A check box whose click goes to setChecked; refused, the field's value
    // shows again.
    QCheckBox* makeCheckBox(QWidget* parent, std::function<bool(bool)> setChecked);
    // A value the user picks or clicks whole: UserModified(text), then
    // keep() lets the editor take its own form of it, then it is written
    // into the field at once. False when the value may not change.
    bool pickByUser(const QString& text, const std::function<void()>& keep = {});
    // A key picked from a list (shown as text): written by writePickedKey.
    bool pickKeyByUser(const QVariant& key, const QString& text);
    void writePickedKey(TField* target);
    // The field as a check box: no field or null is grayed, a boolean field
    // its value, else the value (a ";"-separated list when valueLists) that
    // matches the text, ignoring case; grayed for neither.
    TCheckBoxState fieldCheckState(const QString& checked, const QString& unchecked, bool valueLists) const;
    // A click on a check box: the state and its text go into the field at
    // once, as the class library's check boxes do; then the box shows what
    // the field holds.
    bool checkByUser(TCheckBoxState& state, bool checked, const QString& text);
    // The realised check box shows a state (three-state while grayed).
    void showCheckState(TCheckBoxState state, bool allowGrayed);
    // A state into the field: grayed clears it, a boolean field takes the
    // state, any other the text.
    void writeCheckState(TCheckBoxState state, const QString& checkedText, const QString& uncheckedText);
    // A picture kept in a blob field, read and written whole.
    void readFieldPicture(TPicture& picture, bool& loading);
    void writeFieldPicture(const TPicture& picture);
    // A whole value from outside the widget (a loaded picture): the record
    // goes into edit state, take() sets the value, and it is written at
    // once. False, with nothing taken, when the value may not change.
    bool takeByUser(const std::function<void()>& take);

private:
    void dataChanged();
    // The link asks for the value (a save, a post): a refused value takes the
    // focus back; one already refused on leaving the editor ends the save
    // silently (EAbort), as its message has just been shown.
    void writeForLink();
    void focusAfterRefusal();
    TDBBinding binding_;
    bool readOnly_ = false;
    TAlignment alignment_ = taLeftJustify;
    QString editText_;
    bool showing_ = false;
    bool modifying_ = false;
    bool pending_ = false;
    // Set when leaving the editor refused its text; the save that the same
    // click starts then ends without a second message.
    bool refusedOnLeaving_ = false;
    QVariant pickedKey_;
    bool keyPicked_ = false;
};

// --- the class library's data controls --------------------------------------------

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TDBEdit : public TDBEditBase {
    JA_CLASS(TDBEdit)
public:
    explicit TDBEdit(TComponent* owner = nullptr);
    bool AutoSelect = true;
    bool AutoSize = true;
    TBorderStyle BorderStyle = bsSingle;
    TEditCharCase CharCase = ecNormal;
    int MaxLength = 0;
    QChar PasswordChar = QChar(0);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;
};

class TDBMemo : public TDBEditBase {
    JA_CLASS(TDBMemo)
public:
    explicit TDBMemo(TComponent* owner = nullptr);
    bool AutoDisplay = true;
    TBorderStyle BorderStyle = bsSingle;
    int MaxLength = 0;
    TScrollStyle ScrollBars = ssNone;
    bool WantReturns = true;
    bool WantTabs = false;
    bool WordWrap = true;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;
};

class TDBCheckBox : public TDBEditBase {
    JA_CLASS(TDBCheckBox)
public:
    explicit TDBCheckBox(TComponent* owner = nullptr);
    bool AllowGrayed = false;
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    TCheckBoxState State() const { return state_; }
    bool Checked() const { return state_ == cbChecked; }
    // As a click: the field takes the checked or unchecked value.
    bool SetCheckedByUser(bool checked);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowFieldValue() override;
    void WriteFieldValue() override;

private:
    TCheckBoxState state_ = cbUnchecked;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TDBComboBox : public TDBEditBase {
    JA_CLASS(TDBComboBox)
public:
    explicit TDBComboBox(TComponent* owner = nullptr);
    ~TDBComboBox() override;
    TStrings* Items() const;
    int DropDownCount = 8;
    bool Sorted = false;
    TComboBoxStyle Style = csDropDown;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;

private:
    std::unique_ptr<TStringList> items_;
};

// Shows a list from ListSource (KeyField/ListField) or, for a lookup
// field, from the field's lookup dataset; picking writes the key.
class TDBLookupComboBox : public TDBEditBase {
    JA_CLASS(TDBLookupComboBox)
public:
    explicit TDBLookupComboBox(TComponent* owner = nullptr);
    QString KeyField;
    QString ListField;
    int ListFieldIndex = 0;
    int DropDownRows = 7;
    int DropDownWidth = 0;
    TDataSource* ListSource() const { return listSource_; }
    void SetListSource(TDataSource* source);
    // The (key, text) pairs offered.
    QList<QPair<QVariant, QString>> ListItems() const;
    // As a pick by the user: writes the key of entry `index`.
    bool SelectByUser(int index);
    QString FieldText() const override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;
    void WriteFieldValue() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TField* keyTarget() const;
    TDataSource* listSource_ = nullptr;
};

// RxLib's calculator edit and date edit.
class TRxDBCalcEdit : public TDBEditBase {
    JA_CLASS(TRxDBCalcEdit)
public:
    explicit TRxDBCalcEdit(TComponent* owner = nullptr);
    int DecimalPlaces = 2;
    QString DisplayFormat = QStringLiteral(",0.##");
    long double MaxValue = 0, MinValue = 0;
    bool FormatOnEditing = false;
    bool ZeroEmpty = true;
    int ButtonWidth = 21;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;
};

class TDBDateEdit : public TDBEditBase {
    JA_CLASS(TDBDateEdit)
public:
    explicit TDBDateEdit(TComponent* owner = nullptr);
    bool DefaultToday = false;
    QString DialogTitle;
    bool CheckOnExit = false;
    int YearDigits = 1;  // dyDefault
    QString FieldText() const override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;
};

class TDBText : public TLabel {
    JA_CLASS(TDBText)
public:
    explicit TDBText(TComponent* owner = nullptr);
    bool CaptionFromName() const override { return false; }  // shows its field
    QString DataField() const { return binding_.DataField(); }
    void SetDataField(const QString& name) { binding_.SetDataField(name); }
    TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* source);
    TField* Field() const { return binding_.Field(); }
    // The field's display text.
    QString DisplayText() const override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void UpdateWidget() override;

private:
    TDBBinding binding_;
};

class TDBImage : public TDBEditBase {
    JA_CLASS(TDBImage)
public:
    explicit TDBImage(TComponent* owner = nullptr);
    bool AutoDisplay = true;
    TBorderStyle BorderStyle = bsSingle;
    bool Center() const { return center_; }
    void SetCenter(bool on) { center_ = on; Changed(); }
    bool QuickDraw = true;
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on) { stretch_ = on; Changed(); }
    // The picture of the current record; changing it (LoadPicture) writes
    // the field.
    TPicture* Picture() { return &picture_; }
    bool LoadPicture(const TPicture& picture);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowFieldValue() override;
    void WriteFieldValue() override;

private:
    TPicture picture_;
    bool center_ = true, stretch_ = false, loading_ = false;
};

enum TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };

class TDBNavigator : public TCustomControl {
    JA_CLASS(TDBNavigator)
public:
    explicit TDBNavigator(TComponent* owner = nullptr);
    ~TDBNavigator() override;
    TDataSource* DataSource() const { return binding_.DataSource(); }
    void SetDataSource(TDataSource* source);
    unsigned VisibleButtons() const { return visibleButtons_; }
    void SetVisibleButtons(unsigned buttons) { visibleButtons_ = buttons & 0x3FF; Changed(); }
    bool Flat = false;
    bool ConfirmDelete = true;
    TStrings* Hints() const;
    // What a click on a button does.
    void BtnClick(TNavigateBtn button);
    bool ButtonEnabled(TNavigateBtn button) const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDBBinding binding_;
    unsigned visibleButtons_ = 0x3FF;
    std::unique_ptr<TStringList> hints_;
};

// The picture file dialog (non-visual).
class TOpenPictureDialog : public TComponent {
    JA_CLASS(TOpenPictureDialog)
public:
    explicit TOpenPictureDialog(TComponent* owner = nullptr);
    QString DefaultExt, FileName, Filter, InitialDir, Title;
    int FilterIndex = 1;
    unsigned Options = 0x4;  // [ofHideReadOnly]
    bool Execute();
};

// The (key, text) pairs of a dataset's records (key and list field names).
QList<QPair<QVariant, QString>> DataSetListItems(TDataSet* dataSet, const QString& keyField, const QString& listField);
// The field that holds the key of a lookup field (its first KeyFields
// field); the field itself when it is no lookup field.
TField* LookupKeyField(TField* field);

// The data source class of the vocabulary (platform/db) with its stream form.
const TClassInfo& DataSourceClass();
