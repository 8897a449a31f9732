#pragma once
// The class vocabulary of stored forms: the platform classes, registered in
// the order of the three registration calls of the stored-form unit, with
// the journal's own classes (made elsewhere) in their places.
//
// Use: RegisterVocabulary({&TUForm::StaticClass(), &TPicButton::StaticClass(), ...});
// or take PlatformVocabulary() and register by hand.
#include <vector>

class TClassInfo;

// The journal's own classes, one pointer each (null ones are skipped).
struct TJournalVocabulary {
    const TClassInfo* UForm = nullptr;
    const TClassInfo* PicButton = nullptr;
    const TClassInfo* OKButton = nullptr;
    const TClassInfo* CancelButton = nullptr;
    const TClassInfo* SignButton = nullptr;
    const TClassInfo* UGrid = nullptr;
    const TClassInfo* EQRefCombo = nullptr;
    const TClassInfo* dxDBDateEditEx = nullptr;
    const TClassInfo* dxDateColumnEx = nullptr;
    const TClassInfo* dxTimeColumnEx = nullptr;
    const TClassInfo* dxDBTimeEditEx = nullptr;
    const TClassInfo* dxEQColumn = nullptr;
};

// Three RegisterClasses calls: the containers and data source; the class
// library's and RxLib's controls with the journal buttons, grid and combo;
// the editor pack's classes with the journal editors and columns.
void RegisterVocabulary(const TJournalVocabulary& journal);

// The platform part alone (36 classes), in registration order.
std::vector<const TClassInfo*> PlatformVocabulary();
