#include "forms/PropsEdit.h"

#include <QComboBox>

#include "forms/UsUnit.h"
#include "forms/oiUnit.h"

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
}

void ShowFormProperties(TUForm* Form) {
    (void)Form;
    // The form's rows come with the property rows.
}

void SelectInComponentList(TComponent* Component) {
    const int i = entryByName(Component);
    if (i >= 0) oiForm->ComboBox1->setCurrentIndex(i);
}

void RemoveFromComponentList(TComponent* Component) {
    const int i = entryByName(Component);
    if (i >= 0) oiForm->ComboBox1->removeItem(i);
}
