#include "forms/PropsEdit.h"

#include <QComboBox>

#include "forms/UsUnit.h"
#include "forms/magOI.h"
#include "forms/oiUnit.h"
#include "platform/classes/Strings.h"
#include "platform/ui/DBCtrls.h"

TStringList* DBImageList = nullptr;

namespace {
// The first entry whose object carries the component's name (exactly).
int entryByName(TComponent* component) {
    if (!oiForm || !component) return -1;
    for (int i = 0; i < oiForm->ComboBox1->count(); ++i) {
        TComponent* c = oiForm->EntryComponent(i);
        if (c && c->Name() == component->Name()) return i;
    }
    return -1;
}
}  // namespace

void ShowControlProperties(TComponent* Control, bool& Allow, bool& Modified) {
    (void)Allow;
    Modified = true;
    if (!Control) {
        if (oiForm) ShowFormProperties(oiForm->FForm);
        return;
    }
    // The rows of each control class come with the property rows.
    if (oiForm) {
        oiForm->OI->FActiveProps->Clear();
        oiForm->OI->ShowProperties();
    }
}

void ShowFormProperties(TUForm* Form) {
    (void)Form;
    // The form's rows come with the property rows.
    if (oiForm) {
        oiForm->OI->FActiveProps->Clear();
        oiForm->OI->ShowProperties();
    }
}

void ShowColumnProperties(TdxDBTreeListColumn* Column) {
    (void)Column;
    // The column rows come with the property rows.
    if (oiForm) {
        oiForm->OI->FActiveProps->Clear();
        oiForm->OI->ShowProperties();
    }
}

void SelectInComponentList(TComponent* Component) {
    const int i = entryByName(Component);
    if (i >= 0) oiForm->ComboBox1->setCurrentIndex(i);
}

void RemoveFromComponentList(TComponent* Component) {
    const int i = entryByName(Component);
    if (i >= 0) oiForm->ComboBox1->removeItem(i);
}

void CollectDBImages(TControl* Parent) {
    if (!DBImageList || !Parent) return;
    DBImageList->Clear();
    std::function<void(TControl*)> walk = [&walk](TControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            if (auto* image = dynamic_cast<TDBImage*>(c)) {
                if (oiForm) oiForm->OI->FValueLists->GetPickColumn(6)->Items << image->Name();
                DBImageList->AddObject(image->Name(), image);
            }
            if (c->ControlCount() > 0) walk(c);
        }
    };
    walk(Parent);
}

void ApplyProperty(int Row) {
    // The appliers of the rows come with the property rows.
    (void)Row;
}
