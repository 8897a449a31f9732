/*
 * Registers the class vocabulary of stored forms in three fixed groups, each mixing platform class
 * descriptors with the journal's own descriptors taken from a TJournalVocabulary. The three list
 * builders fix the order inside each group, and RegisterVocabulary registers the groups in
 * sequence. Null entries, which are journal classes left unset, are skipped both when registering
 * and when listing. PlatformVocabulary reuses the same builders with a default TJournalVocabulary,
 * so its result is the platform classes alone, in registration order.
 */
#include "platform/grid/Vocabulary.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {
using List = std::vector<const TClassInfo*>;

// Container classes and the data source, with the journal's form class first; the order of each
// list is the order in which the classes get registered.
List call1(const TJournalVocabulary& j) {
    return {j.UForm, &TPanel::StaticClass(), &TScrollBox::StaticClass(), &TLabel::StaticClass(),
            &TGroupBox::StaticClass(), &TImage::StaticClass(), &TBevel::StaticClass(), &TTreeNode::StaticClass(),
            &DataSourceClass()};
}
List call2(const TJournalVocabulary& j) {
    return {&TDBEdit::StaticClass(), &TDBCheckBox::StaticClass(), &TDBNavigator::StaticClass(),
            &TDBMemo::StaticClass(), &TDBGrid::StaticClass(), &TRxDBCalcEdit::StaticClass(),
            &TDBDateEdit::StaticClass(), &TDBLookupComboBox::StaticClass(), &TDBComboBox::StaticClass(),
            &TDBImage::StaticClass(), j.PicButton, &TOpenPictureDialog::StaticClass(), j.OKButton,
            j.CancelButton, j.SignButton, j.UGrid, j.EQRefCombo, &TDBText::StaticClass()};
}
List call3(const TJournalVocabulary& j) {
    return {&TdxEditStyleController::StaticClass(), &TdxDBEdit::StaticClass(), &TdxDBMRUEdit::StaticClass(),
            &TdxDBMaskEdit::StaticClass(), &TdxDBMemo::StaticClass(), j.dxDBDateEditEx,
            &TdxDBCheckEdit::StaticClass(), &TdxDBImageEdit::StaticClass(), &TdxDBSpinEdit::StaticClass(),
            &TdxDBPickEdit::StaticClass(), &TdxDBCalcEdit::StaticClass(), j.dxDateColumnEx, j.dxTimeColumnEx,
            j.dxDBTimeEditEx, &TdxDBGraphicEdit::StaticClass(), &TdxDBPopupEdit::StaticClass(),
            &TdxDBLookupEdit::StaticClass(), &TdxDBGrid::StaticClass(), &TdxDBTreeListColumn::StaticClass(),
            j.dxEQColumn};
}

// A null entry is a journal class the caller left unset, and it is skipped rather than registered.
void registerList(const List& l) {
    for (const TClassInfo* c : l)
        if (c) RegisterClass(*c);
}
}  // namespace

// The groups are registered one after another, so the first group's classes are registered before
// any of the second's.
void RegisterVocabulary(const TJournalVocabulary& journal) {
    registerList(call1(journal));
    registerList(call2(journal));
    registerList(call3(journal));
}

std::vector<const TClassInfo*> PlatformVocabulary() {
    List out;
    // Every journal pointer is null here, so the filter below drops exactly the journal slots and
    // keeps the platform classes in the same order RegisterVocabulary uses.
    const TJournalVocabulary none;
    for (const List& l : {call1(none), call2(none), call3(none)})
        for (const TClassInfo* c : l)
            if (c) out.push_back(c);
    return out;
}
