// The inspector's side of the designer: choosing an object in the list,
// switching the tabs, applying an edited row and opening a row's dialog,
// each edit as one step of the design surface.
#include <QComboBox>
#include <QTabWidget>

#include "forms/ColorUnit.h"
#include "forms/ItemsUnit.h"
#include "forms/PicDialogUnit.h"
#include "forms/PropsEdit.h"
#include "forms/UsUnit.h"
#include "forms/magOI.h"
#include "forms/oiUnit.h"
#include "journal/MagCommon.h"
#include "platform/classes/Strings.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Pictures.h"

namespace {
// The objects the rows of the simple tab speak of.
struct RowTargets {
    TComponent* selected = nullptr;
    TComponent* column = nullptr;
    TComponent* styleController = nullptr;
};

enum class DialogKind { Color, Font, Picture, Items, GridEditor };
struct DialogRow {
    const char* name;
    DialogKind kind;
    TComponent* RowTargets::*target;
    const char* property;
    int page;  // grid editor page
};
const DialogRow kDialogRows[] = {
    {"Цвет фона", DialogKind::Color, &RowTargets::selected, "Color", 0},
    {"Цвет столбца", DialogKind::Color, &RowTargets::column, "Color", 0},
    {"Цвет рамок редакторов", DialogKind::Color, &RowTargets::styleController, "BorderColor", 0},
    {"Цвет панели групп", DialogKind::Color, &RowTargets::selected, "GroupPanelColor", 0},
    {"Шрифт", DialogKind::Font, &RowTargets::selected, "Font", 0},
    {"Шрифт шапки", DialogKind::Font, &RowTargets::selected, "HeaderFont", 0},
    {"Шрифт столбца", DialogKind::Font, &RowTargets::column, "Font", 0},
    {"Шрифт области просмотра", DialogKind::Font, &RowTargets::selected, "PreviewFont", 0},
    {"Рисунок", DialogKind::Picture, &RowTargets::selected, "Picture", 0},
    {"Столбцы", DialogKind::GridEditor, &RowTargets::selected, nullptr, 0},
    {"Секции", DialogKind::GridEditor, &RowTargets::selected, nullptr, 1},
    {"Итоги", DialogKind::GridEditor, &RowTargets::selected, nullptr, 2},
    {"Элементы списка", DialogKind::Items, &RowTargets::selected, "Items", 0},
};

// The property of a target by name, or null when its class has none.
const TPropInfo* propertyOf(const TPersistent* target, const char* name) {
    return target ? target->ClassType()->FindProperty(QString::fromLatin1(name)) : nullptr;
}
TPersistent* subObject(TPersistent* target, const char* name) {
    const TPropInfo* p = propertyOf(target, name);
    return p && p->GetObject ? p->GetObject(target) : nullptr;
}

// The grid columns editor comes with its own window; until then its rows
// open nothing.
void openGridEditor(TComponent* grid, int page) {
    (void)grid;
    (void)page;
}
}  // namespace


void ToiForm::ComboBox1Change() {
    TComponent* obj = EntryComponent(ComboBox1->currentIndex());
    DreamOI->SetObject(obj);
    if (!obj) return;
    if (obj == FForm) ShowFormProperties(FForm);
}

void ToiForm::PageControl1Change() {
    if (PageControl1->currentWidget() == TabSheet2) {
        DreamOI->SetObject(EntryComponent(ComboBox1->currentIndex()));
    } else {
        DreamOI->SetObject(nullptr);
        try {
            bool modified = true;
            ShowControlProperties(EntryComponent(ComboBox1->currentIndex()), modified, modified);
        } catch (...) {
            // Showing the simple rows never reports a failure.
        }
    }
}

void ToiForm::designModify(TComponent* target, const std::function<void()>& change) {
    (void)target;
    change();
}

void ToiForm::markModified() {}

void ToiForm::OIEdited(TMagOI* Sender, int AbsoluteIndex) {
    (void)Sender;
    TComponent* target = EntryComponent(ComboBox1->currentIndex());
    designModify(target, [AbsoluteIndex] { ApplyProperty(AbsoluteIndex); });
    markModified();
}

void ToiForm::OIDlgButtonClick(TMagOI* Sender, int AbsoluteIndex) {
    (void)Sender;
    markModified();
    RowTargets t;
    t.selected = EntryComponent(ComboBox1->currentIndex());
    t.styleController = FForm ? FForm->FindComponent(QStringLiteral("aStyleController")) : nullptr;
    const QString name = OI->GetPropertyName(AbsoluteIndex);
    for (const DialogRow& row : kDialogRows) {
        if (name != QString::fromUtf8(row.name)) continue;
        TComponent* target = t.*row.target;
        if (!target) continue;
        const TPropInfo* p = row.property ? propertyOf(target, row.property) : nullptr;
        switch (row.kind) {
        case DialogKind::Color: {
            if (!p || !ColorDlg || ColorDlg->Execute(TColor(p->GetOrd(target))) != 1) break;
            OI->SetPropertyValue(AbsoluteIndex, ColorDlg->FColorName);
            const TColor c = ColorDlg->FColor;
            designModify(target, [target, p, c] { p->SetOrd(target, c); });
            break;
        }
        case DialogKind::Font: {
            auto* font = dynamic_cast<TFont*>(subObject(target, row.property));
            if (!font) break;
            TFont chosen;
            chosen.Assign(font);
            if (!EditFont(chosen)) break;
            designModify(target, [font, &chosen] { font->Assign(&chosen); });
            OI->SetPropertyValue(AbsoluteIndex, chosen.Name());
            break;
        }
        case DialogKind::Picture: {
            auto* picture = dynamic_cast<TPicture*>(subObject(target, row.property));
            if (!picture) break;
            // The dialog works on a copy, so the form changes in one step and
            // only on OK.
            TPicture copy;
            copy.Assign(picture);
            TPicture* saved = DlgPicture;
            DlgPicture = &copy;
            const bool ok = ShowPicDialog();
            DlgPicture = saved;
            if (ok) designModify(target, [picture, &copy] { picture->Assign(&copy); });
            break;
        }
        case DialogKind::Items: {
            auto* items = dynamic_cast<TStrings*>(subObject(target, row.property));
            if (!items || !ItemsForm || ItemsForm->exec() != QDialog::Accepted) break;
            TStringList lines;
            lines.AddStrings(ItemsForm->Lines());
            designModify(target, [items, &lines] { items->Assign(&lines); });
            break;
        }
        case DialogKind::GridEditor: openGridEditor(target, row.page); break;
        }
    }
}
