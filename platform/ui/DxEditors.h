#pragma once
// The editor pack's data-aware editors and their style controller. Every
// editor has DataSource/DataField/ReadOnly (TDBEditBase) and a reference to
// a TdxEditStyleController (StyleController) whose border and button
// styles it takes.
//
// Subclassing (TdxDBDateEditEx, TEQRefCombo...): derive, override
// DisplayValue() to change the text the editor paints, and set the popup
// handlers (OnPopup/OnCloseUp) of TdxDBPopupEdit in your constructor.
#include <memory>

#include "platform/ui/DBCtrls.h"

class TStrings;
class TStringList;

enum TdxEditBorderStyle { xbsNone, xbsSingle, xbsThick, xbsFlat, xbs3D };
enum TdxEditButtonViewStyle { btsDefault, bts3D, btsFlat, btsSimple, btsHotFlat };
enum TdxEditButtonTransparence { ebtNone, ebtInactive, ebtAlways, ebtHideInactive, ebtHideUnselected };

const QStringList& EditBorderStyleIdents();
const QStringList& EditButtonStyleIdents();

class TdxEditStyleController : public TComponent {
    JA_CLASS(TdxEditStyleController)
public:
    explicit TdxEditStyleController(TComponent* owner = nullptr);
    ~TdxEditStyleController() override;
    TColor BorderColor() const { return borderColor_; }
    void SetBorderColor(TColor c) { borderColor_ = c; changed(); }
    TdxEditBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TdxEditBorderStyle s) { borderStyle_ = s; changed(); }
    TdxEditButtonViewStyle ButtonStyle() const { return buttonStyle_; }
    void SetButtonStyle(TdxEditButtonViewStyle s) { buttonStyle_ = s; changed(); }
    TdxEditButtonTransparence ButtonTransparence() const { return buttonTransparence_; }
    void SetButtonTransparence(TdxEditButtonTransparence t) { buttonTransparence_ = t; changed(); }
    unsigned Edges() const { return edges_; }
    void SetEdges(unsigned e) { edges_ = e & 0xF; changed(); }
    bool HotTrack() const { return hotTrack_; }
    void SetHotTrack(bool on) { hotTrack_ = on; changed(); }
    bool Shadow() const { return shadow_; }
    void SetShadow(bool on) { shadow_ = on; changed(); }

private:
    friend class TdxInplaceEdit;
    void changed();
    QList<class TdxInplaceEdit*> editors_;
    TColor borderColor_ = clWindowFrame;
    TdxEditBorderStyle borderStyle_ = xbs3D;
    TdxEditButtonViewStyle buttonStyle_ = btsDefault;
    TdxEditButtonTransparence buttonTransparence_ = ebtNone;
    unsigned edges_ = 0xF;
    bool hotTrack_ = false, shadow_ = false;
};

// Base of the pack's editors (the pack's in-place editor class).
class TdxInplaceEdit : public TDBEditBase {
    JA_CLASS(TdxInplaceEdit)
public:
    explicit TdxInplaceEdit(TComponent* owner = nullptr);
    ~TdxInplaceEdit() override;
    TdxEditStyleController* StyleController() const { return styleController_; }
    void SetStyleController(TdxEditStyleController* controller);
    bool AutoSelect = true;
    bool AutoSize = true;
    TEditCharCase CharCase = ecNormal;
    bool HideSelection = true;
    int MaxLength = 0;
    // The text the editor paints when it is not being edited; the pack
    // derives it from the field (dates in the short date format).
    virtual QString DisplayValue() const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;
    void Notification(TComponent* component, TOperation operation) override;
    // The line edit of a text-like editor (null for others).
    virtual class QLineEdit* lineEdit();
    void applyStyle(QWidget* w);

private:
    friend class TdxEditStyleController;
    TdxEditStyleController* styleController_ = nullptr;
};

class TdxDBEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBEdit)
public:
    explicit TdxDBEdit(TComponent* owner = nullptr) : TdxInplaceEdit(owner) {}
    QChar PasswordChar = QChar(0);
};

class TdxDBMaskEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBMaskEdit)
public:
    explicit TdxDBMaskEdit(TComponent* owner = nullptr) : TdxInplaceEdit(owner) {}
    QString EditMask;
    bool IgnoreMaskBlank = false;

protected:
    void UpdateWidget() override;
};

class TdxDBMRUEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBMRUEdit)
public:
    explicit TdxDBMRUEdit(TComponent* owner = nullptr);
    ~TdxDBMRUEdit() override;
    TStrings* Items() const;
    int MaxItemCount = 7;
    bool ShowEllipsis = true;

private:
    std::unique_ptr<TStringList> items_;
};

class TdxDBMemo : public TdxInplaceEdit {
    JA_CLASS(TdxDBMemo)
public:
    explicit TdxDBMemo(TComponent* owner = nullptr);
    TScrollStyle ScrollBars = ssNone;
    bool WantReturns = true;
    bool WantTabs = false;
    bool WordWrap = true;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;
    class QLineEdit* lineEdit() override { return nullptr; }
};

enum TdxDateButton { btnToday, btnClear };
enum TdxDateOnError { deNoChange, deToday, deNull };

class TdxDBDateEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBDateEdit)
public:
    explicit TdxDBDateEdit(TComponent* owner = nullptr);
    unsigned DateButtons = (1u << btnToday) | (1u << btnClear);
    TdxDateOnError DateOnError = deNoChange;
    bool SaveTime = true;
    bool UseEditMask = false;
    QString DisplayValue() const override;
    QString FieldText() const override;

protected:
    void UpdateWidget() override;
    void WriteFieldValue() override;
};

enum TdxTimeEditFormat { tfHourMinSec, tfHourMin, tfHour };

class TdxDBTimeEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBTimeEdit)
public:
    explicit TdxDBTimeEdit(TComponent* owner = nullptr);
    TdxTimeEditFormat TimeEditFormat = tfHourMinSec;
    bool UseCtrlIncrement = false;
    QString DisplayValue() const override;
    QString FieldText() const override;

protected:
    void WriteFieldValue() override;
};

class TdxDBCheckEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBCheckEdit)
public:
    explicit TdxDBCheckEdit(TComponent* owner = nullptr);
    bool AllowGrayed = false;
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    QString ValueGrayed;
    TCheckBoxState State() const { return state_; }
    bool SetCheckedByUser(bool checked);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowFieldValue() override;
    void WriteFieldValue() override;
    class QLineEdit* lineEdit() override { return nullptr; }

private:
    TCheckBoxState state_ = cbUnchecked;
};

// A value shown as a description picked from a list (Values[i] shown as
// Descriptions[i]).
class TdxDBImageEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBImageEdit)
public:
    explicit TdxDBImageEdit(TComponent* owner = nullptr);
    ~TdxDBImageEdit() override;
    TStrings* Descriptions() const;
    TStrings* ImageIndexes() const;
    TStrings* Values() const;
    bool DefaultImages = true;
    bool MultiLineText = false;
    bool ShowDescription = false;
    QString DisplayValue() const override;
    bool SelectByUser(int index);

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;
    class QLineEdit* lineEdit() override { return nullptr; }

private:
    std::unique_ptr<TStringList> descriptions_, imageIndexes_, values_;
};

enum TdxValueType { vtInt, vtFloat };

class TdxDBSpinEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBSpinEdit)
public:
    explicit TdxDBSpinEdit(TComponent* owner = nullptr) : TdxInplaceEdit(owner) {}
    long double Increment = 1;
    long double MaxValue = 0, MinValue = 0;
    TdxValueType ValueType = vtInt;
    bool EditorEnabled = true;
};

class TdxDBPickEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBPickEdit)
public:
    explicit TdxDBPickEdit(TComponent* owner = nullptr);
    ~TdxDBPickEdit() override;
    TStrings* Items() const;
    bool DropDownListStyle = false;
    int DropDownRows = 7;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;
    class QLineEdit* lineEdit() override { return nullptr; }

private:
    std::unique_ptr<TStringList> items_;
};

class TdxDBCalcEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBCalcEdit)
public:
    explicit TdxDBCalcEdit(TComponent* owner = nullptr);
    bool QuickClose = false;
    int Precision = 0;
    bool BeepOnError = true;
};

// A picture held in a blob field.
class TdxDBGraphicEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBGraphicEdit)
public:
    explicit TdxDBGraphicEdit(TComponent* owner = nullptr);
    bool Center() const { return center_; }
    void SetCenter(bool on) { center_ = on; Changed(); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on) { stretch_ = on; Changed(); }
    bool QuickDraw = false;
    bool DblClickActivate = true;
    QString CustomFilter;
    // The picture of the current record. Assigning to it while the dataset
    // is being edited marks it changed for the field (PictureChanged).
    TPicture* Picture() { return &picture_; }
    // Writes the picture into the field (dataset put into edit state when
    // the source allows it); false when the value may not change.
    bool PictureChanged();

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowFieldValue() override;
    void WriteFieldValue() override;
    class QLineEdit* lineEdit() override { return nullptr; }

private:
    TPicture picture_;
    bool center_ = true, stretch_ = false, loading_ = false;
};

enum TdxPopupEditFormBorderStyle { pbsDialog, pbsDialogHelp, pbsSimple, pbsSysPanel };

// A text editor with a drop-down window hosting another control.
class TdxDBPopupEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBPopupEdit)
public:
    explicit TdxDBPopupEdit(TComponent* owner = nullptr);
    ~TdxDBPopupEdit() override;
    TComponent* PopupControl() const { return popupControl_; }
    void SetPopupControl(TComponent* c);
    // A plain widget as the drop-down's content (an application window's
    // tree that is no control of the form).
    void SetPopupWidget(QWidget* w);
    QWidget* PopupContent() const;
    bool PopupAutoSize = true;
    bool PopupClientEdge = false;
    TdxPopupEditFormBorderStyle PopupFormBorderStyle = pbsDialog;
    QString PopupFormCaption;
    int PopupHeight = 200, PopupWidth = 250, PopupMinHeight = 0, PopupMinWidth = 0;
    bool PopupSizeable = true;
    bool HideEditCursor = false;
    // The text cannot be typed (only the drop-down changes the value).
    bool TextReadOnly = false;

    // OnPopup(sender, editText) runs before the window shows; OnCloseUp
    // (sender, text, accept) when it closes: with accept the editor shows
    // the (possibly changed) text.
    std::function<void(TComponent*, QString&)> OnPopup;
    std::function<void(TComponent*, QString&, bool&)> OnCloseUp;
    // The drop-down window (made on first use).
    QWidget* PopupWindow();
    void DropDown();
    void CloseUp(bool accept);
    bool DroppedDown() const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TComponent* popupControl_ = nullptr;
    QPointer<QWidget> popupWidget_;
    // Where the hosted content lived before it was dropped down, to hand it back.
    QPointer<QWidget> homeParent_;
    int homeIndex_ = -1;
    void restoreContent();
    QPointer<QWidget> window_;
};

// An editor of a lookup field: shows the looked-up text and writes the key.
class TdxDBLookupEdit : public TdxInplaceEdit {
    JA_CLASS(TdxDBLookupEdit)
public:
    explicit TdxDBLookupEdit(TComponent* owner = nullptr);
    int DropDownRows = 7;
    int DropDownWidth = 0;
    // The key and shown columns of the lookup dataset; empty: the lookup
    // field's own (LookupKeyFields, LookupResultField).
    QString KeyFieldName;
    QString ListFieldName;
    bool ClearKey = false;
    QList<QPair<QVariant, QString>> ListItems() const;
    bool SelectByUser(int index);
    QString FieldText() const override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void ShowEditText() override;
    void WriteFieldValue() override;
    class QLineEdit* lineEdit() override { return nullptr; }
};
