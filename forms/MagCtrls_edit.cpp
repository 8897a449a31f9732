/*
 * Binds the equipment reference combo to the shared equipment picker's tree and registers the
 * stream properties of the combo and of the self-painting date and time editors. The constructor
 * routes popup and close-up to the two handlers. On popup the combo sizes the drop-down, hands the
 * picker a double-click callback that closes with acceptance, and focuses the node matching the
 * key field's path. On close-up it withdraws that callback and, only while the dataset is being
 * edited, writes the selected node's full path into the key field.
 */
#include <QLineEdit>

#include "forms/MagCtrls.h"
#include "journal/EQNodeForm.h"
#include "journal/MagCommon.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"

JA_DEFINE_CLASS(TEQRefCombo, TdxDBPopupEdit, [](TClassBuilder<TEQRefCombo>& b) {
    b.String("FullPath", &TEQRefCombo::FullPath);
    b.Integer("EQFromLevel", &TEQRefCombo::EQFromLevel, 0);
    // A combo read from a stream without EQToLevel gets 99, but one made in code keeps 0. With
    // both levels at 0, FormatEQPath shows only the first level.
    b.Integer("EQToLevel", &TEQRefCombo::EQToLevel, 99);
})

JA_DEFINE_CLASS(TdxDBDateEditEx, TdxDBDateEdit, nullptr)
JA_DEFINE_CLASS(TdxDBTimeEditEx, TdxDBTimeEdit, nullptr)

TEQRefCombo::TEQRefCombo(TComponent* owner) : TdxDBPopupEdit(owner) {
    // FEQRefForm is a QPointer, so a destroyed picker form reads as null rather than dangling. A
    // combo made while EQRefForm is null never gets the tree as its popup.
    FEQRefForm = EQRefForm;
    if (EQRefForm) SetPopupWidget(EQRefForm->TreeView1);
    PopupFormBorderStyle = pbsSysPanel;
    OnCloseUp = [this](TComponent* s, QString& text, bool& accept) { EQRefComboCloseUp(s, text, accept); };
    OnPopup = [this](TComponent* s, QString& text) { EQRefComboPopup(s, text); };
}

TEQRefCombo::~TEQRefCombo() {
    // Only one drop-down is open at a time; its pick must not outlive us.
    if (FEQRefForm) FEQRefForm->ClosePopupAccept = nullptr;
}

void TEQRefCombo::UpdateWidget() {
    TdxDBPopupEdit::UpdateWidget();
    // The text is chosen in the tree, never typed.
    if (QLineEdit* e = lineEdit()) e->setReadOnly(true);
}

TdxTreeList* TEQRefCombo::tree() const { return FEQRefForm ? FEQRefForm->TreeView1 : nullptr; }

TField* TEQRefCombo::KeyField() const {
    TField* f = Field();
    if (!f || !f->DataSet()) return nullptr;
    return f->DataSet()->FieldByName(f->KeyFields);
}

QString TEQRefCombo::DisplayValue() const {
    const QString inherited = TdxDBPopupEdit::DisplayValue();
    const QString text = EditText();
    if (text.isEmpty() && inherited.isEmpty()) return inherited;
    // The edit text, not the inherited text, is formatted. With levels 1..2 the text "A`B`C`"
    // shows as "B C".
    return FormatEQPath(text, EQFromLevel, EQToLevel);
}

void TEQRefCombo::EQRefComboPopup(TComponent*, QString&) {
    TField* key = DataSource() ? KeyField() : nullptr;
    QWidget* window = PopupWindow();
    // Without a data source, a bound key field, or with a read-only key, no accept callback is
    // installed, so a double click in the tree picks nothing.
    if (!key || key->ReadOnly) {
        // Nothing may be chosen: the drop-down opens with no size.
        PopupWidth = 0;
        PopupHeight = 0;
        if (window) window->resize(0, 0);
        HideEditCursor = true;
        return;
    }
    if (window) {
        // The drop-down is at least as wide as the combo. A 150-wide combo keeps a 300-wide window
        // at 300, while a 400-wide combo widens it to 400.
        PopupWidth = qMax(Width(), window->width());
        window->resize(PopupWidth, window->height());
    }
    // A double click in the picker's tree picks the node.
    if (FEQRefForm) FEQRefForm->ClosePopupAccept = [this] { CloseUp(true); };
    TdxTreeList* t = tree();
    if (!t) return;
    // With no node whose path equals the key text, the tree's focus is left as it was.
    if (TdxTreeListNode* node = FindNodeByPath(t->FirstNode(), key->AsString())) {
        node->SetFocused(true);
        node->MakeVisible();
    }
}

void TEQRefCombo::EQRefComboCloseUp(TComponent*, QString&, bool& accept) {
    if (FEQRefForm) FEQRefForm->ClosePopupAccept = nullptr;
    TDataSet* ds = DataSource() ? DataSource()->DataSet() : nullptr;
    // Outside edit state the close-up is rejected and the key field stays untouched.
    if (!ds || ds->State() != dsEdit) {
        accept = false;
        return;
    }
    TdxTreeList* t = tree();
    TdxTreeListNode* node = t && t->SelectionCount() > 0 ? t->Selections(0) : nullptr;
    // FullPath keeps the last pick. An empty pick writes nothing to the key field.
    FullPath = node ? NodeFullPath(node) : QString();
    if (!FullPath.isEmpty())
        if (TField* key = KeyField()) key->SetAsString(FullPath);
}
