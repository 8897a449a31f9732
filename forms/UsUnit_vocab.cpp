// The class vocabulary of stored forms: the only classes a stored stream may
// name. Registered in the unit's three calls, in their order.
#include "forms/MagCtrls_grid.h"
#include "forms/UsUnit.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/StdCtrls.h"

// A class added to one of the three calls must also be added at the same place in UFormVocabulary,
// or the two lists stop agreeing. The group-panel text is set at the end of this same call.
void RegisterUFormVocabulary() {
    // Nine classes: the form root, containers, static controls, TTreeNode and the data source
    // class, which comes from DataSourceClass() instead of a StaticClass member.
    RegisterClasses({&TUForm::StaticClass(), &TPanel::StaticClass(), &TScrollBox::StaticClass(),
                     &TLabel::StaticClass(), &TGroupBox::StaticClass(), &TImage::StaticClass(),
                     &TBevel::StaticClass(), &TTreeNode::StaticClass(), &DataSourceClass()});
    // Eighteen classes: the TDB controls, the picture, OK, cancel and sign buttons, the picture
    // dialog, TUGrid and TEQRefCombo.
    RegisterClasses({&TDBEdit::StaticClass(), &TDBCheckBox::StaticClass(), &TDBNavigator::StaticClass(),
                     &TDBMemo::StaticClass(), &TDBGrid::StaticClass(), &TRxDBCalcEdit::StaticClass(),
                     &TDBDateEdit::StaticClass(), &TDBLookupComboBox::StaticClass(), &TDBComboBox::StaticClass(),
                     &TDBImage::StaticClass(), &TPicButton::StaticClass(), &TOpenPictureDialog::StaticClass(),
                     &TOKButton::StaticClass(), &TCancelButton::StaticClass(), &TSignButton::StaticClass(),
                     &TUGrid::StaticClass(), &TEQRefCombo::StaticClass(), &TDBText::StaticClass()});
    // Twenty classes of the Tdx editor family, among them its grid, its tree-list column and the
    // date, time and EQ columns.
    RegisterClasses({&TdxEditStyleController::StaticClass(), &TdxDBEdit::StaticClass(),
                     &TdxDBMRUEdit::StaticClass(), &TdxDBMaskEdit::StaticClass(), &TdxDBMemo::StaticClass(),
                     &TdxDBDateEditEx::StaticClass(), &TdxDBCheckEdit::StaticClass(),
                     &TdxDBImageEdit::StaticClass(), &TdxDBSpinEdit::StaticClass(), &TdxDBPickEdit::StaticClass(),
                     &TdxDBCalcEdit::StaticClass(), &TdxDateColumnEx::StaticClass(),
                     &TdxTimeColumnEx::StaticClass(), &TdxDBTimeEditEx::StaticClass(),
                     &TdxDBGraphicEdit::StaticClass(), &TdxDBPopupEdit::StaticClass(),
                     &TdxDBLookupEdit::StaticClass(), &TdxDBGrid::StaticClass(),
                     &TdxDBTreeListColumn::StaticClass(), &TdxEQColumn::StaticClass()});
    // The journal controls' unit sets the grid library's group-panel text.
    SetDxGroupPanelText(QStringLiteral("Перетащите сюда заголовок столбца для группировки по нему"));
}

const QList<const TClassInfo*>& UFormVocabulary() {
    // A function-local static is built once, on the first call, and C++ makes that construction
    // thread-safe. Its 9, 18 and 20 entries follow the three registration calls in turn.
    static const QList<const TClassInfo*> classes = {
        &TUForm::StaticClass(), &TPanel::StaticClass(), &TScrollBox::StaticClass(), &TLabel::StaticClass(),
        &TGroupBox::StaticClass(), &TImage::StaticClass(), &TBevel::StaticClass(), &TTreeNode::StaticClass(),
        &DataSourceClass(),
        &TDBEdit::StaticClass(), &TDBCheckBox::StaticClass(), &TDBNavigator::StaticClass(),
        &TDBMemo::StaticClass(), &TDBGrid::StaticClass(), &TRxDBCalcEdit::StaticClass(),
        &TDBDateEdit::StaticClass(), &TDBLookupComboBox::StaticClass(), &TDBComboBox::StaticClass(),
        &TDBImage::StaticClass(), &TPicButton::StaticClass(), &TOpenPictureDialog::StaticClass(),
        &TOKButton::StaticClass(), &TCancelButton::StaticClass(), &TSignButton::StaticClass(),
        &TUGrid::StaticClass(), &TEQRefCombo::StaticClass(), &TDBText::StaticClass(),
        &TdxEditStyleController::StaticClass(), &TdxDBEdit::StaticClass(), &TdxDBMRUEdit::StaticClass(),
        &TdxDBMaskEdit::StaticClass(), &TdxDBMemo::StaticClass(), &TdxDBDateEditEx::StaticClass(),
        &TdxDBCheckEdit::StaticClass(), &TdxDBImageEdit::StaticClass(), &TdxDBSpinEdit::StaticClass(),
        &TdxDBPickEdit::StaticClass(), &TdxDBCalcEdit::StaticClass(), &TdxDateColumnEx::StaticClass(),
        &TdxTimeColumnEx::StaticClass(), &TdxDBTimeEditEx::StaticClass(), &TdxDBGraphicEdit::StaticClass(),
        &TdxDBPopupEdit::StaticClass(), &TdxDBLookupEdit::StaticClass(), &TdxDBGrid::StaticClass(),
        &TdxDBTreeListColumn::StaticClass(), &TdxEQColumn::StaticClass()};
    // The reference stays valid for the rest of the program, and every call returns the same list.
    return classes;
}
