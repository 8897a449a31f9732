// The inspector's side of the designer: choosing an object in the list,
// switching the tabs, applying an edited row and opening a row's dialog,
// each edit as one step of the design surface.
#include <QComboBox>
#include <QSignalBlocker>
#include <QTabWidget>

#include "forms/ColorUnit.h"
#include "forms/DesignUnit.h"
#include "forms/ItemsUnit.h"
#include "forms/PicDialogUnit.h"
#include "forms/PropsEdit.h"
#include "forms/UsUnit.h"
#include "forms/magOI.h"
#include "forms/oiUnit.h"
#include "journal/MagCommon.h"
#include "platform/classes/Strings.h"
#include "platform/designer/RTDesigner.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/DxEditors.h"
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

void openGridEditor(TComponent* grid, int page) { ShowGridEditor(dynamic_cast<TdxDBGrid*>(grid), page); }
}  // namespace


namespace {
// The designer this inspector belongs to; null for a window without one.
TDesignForm* designerOf(const ToiForm* oi) { return DesignForm && oiForm == oi ? DesignForm : nullptr; }
}  // namespace

void ToiForm::ComboBox1Change() {
    TComponent* obj = EntryComponent(ComboBox1->currentIndex());
    DreamOI->SetObject(obj);
    if (!obj) return;
    TDesignForm* d = designerOf(this);
    if (obj == FForm) {
        if (d) d->SetInspected(FForm);
        ShowFormProperties(FForm);
        if (d) d->RTDesigner1->ClearSelection();
    } else if (auto* column = dynamic_cast<TdxDBTreeListColumn*>(obj)) {
        // A column is not on the surface: only its rows are shown.
        if (d) d->SetInspected(column);
        ShowColumnProperties(column);
    } else if (d) {
        // Selecting raises the designer's selection handling, which shows the rows.
        d->RTDesigner1->ClearSelection();
        if (auto* control = dynamic_cast<TControl*>(obj)) d->RTDesigner1->SelectControl(control);
        else d->SetInspected(obj);
        d->RTDesigner1->ShowGrabHandles();
    }
}

void ToiForm::PageControl1Change() {
    TDesignForm* d = designerOf(this);
    if (PageControl1->currentWidget() == TabSheet2) {
        if (d) {
            d->Action3->setChecked(true);
            d->Action2->setChecked(false);
            d->RTDesigner1->ClearSelection();
            DreamOI->SetObject(d->FSelColumn ? static_cast<TPersistent*>(d->FSelColumn.get()) : d->FSelected.get());
        } else {
            DreamOI->SetObject(EntryComponent(ComboBox1->currentIndex()));
        }
    } else {
        if (d) {
            d->Action2->setChecked(true);
            d->Action3->setChecked(false);
        }
        DreamOI->SetObject(nullptr);
        bool modified = true;
        try {
            showSimpleRows(d ? d->FModified : modified);
        } catch (...) {
            // Showing the simple rows never reports a failure.
        }
    }
}

void ToiForm::showSimpleRows(bool& Modified) {
    TDesignForm* d = designerOf(this);
    if (d && d->FSelColumn) {
        ShowColumnProperties(d->FSelColumn);
        return;
    }
    if (d && d->FSelSummaryItem) {
        ShowSummaryItemProperties(d->FSelSummaryItem);
        return;
    }
    ShowControlProperties(d ? d->FSelected.get() : EntryComponent(ComboBox1->currentIndex()), Modified, Modified);
}

void ToiForm::DesignChanged() {
    RefreshEntries();
    // An edit of the inspector shows its own result.
    if (editing_) return;
    DreamOI->Refresh();
    if (PageControl1->currentWidget() != TabSheet1) return;
    // A band or summary group chosen in the columns editor has no rows of its
    // own; showing the grid's would take the choice away.
    if (TDesignForm* d = designerOf(this); d && (d->FSelBand || d->FSelSummaryGroup)) return;
    bool modified = false;
    try {
        showSimpleRows(modified);
    } catch (...) {
        // As when the tab is turned: the rows stay as they were.
    }
}

void ToiForm::designModify(TComponent* target, const std::function<void()>& change) {
    TDesignForm* d = designerOf(this);
    if (!d || !target) {
        change();
        RefreshEntries();
        return;
    }
    // The surface reports the step while the edit is under way; the editor
    // that made it must not be rebuilt under itself.
    const bool was = editing_;
    editing_ = true;
    try {
        d->RTDesigner1->ModifyComponent(target, change);
    } catch (...) {
        editing_ = was;
        RefreshEntries();
        throw;
    }
    editing_ = was;
    RefreshEntries();
}

void ToiForm::markModified() {
    if (TDesignForm* d = designerOf(this)) d->FModified = true;
}

void ToiForm::OIEdited(TMagOI* Sender, int AbsoluteIndex) {
    (void)Sender;
    TDesignForm* d = designerOf(this);
    TPersistent* inspected = d ? d->Inspected() : EntryComponent(ComboBox1->currentIndex());
    TComponent* target = OwningComponent(ApplyTarget(inspected, AbsoluteIndex));
    // ApplyProperty marks the form modified itself, and only when something
    // is inspected.
    designModify(target, [AbsoluteIndex] { ApplyProperty(AbsoluteIndex); });
}

void ToiForm::OIDlgButtonClick(TMagOI* Sender, int AbsoluteIndex) {
    (void)Sender;
    markModified();
    RowTargets t;
    if (TDesignForm* d = designerOf(this)) {
        t.selected = d->FSelected.get();
        t.column = d->FSelColumn.get();
        t.styleController = d->FStyleController.get();
    } else {
        t.selected = EntryComponent(ComboBox1->currentIndex());
        t.styleController = FForm ? FForm->FindComponent(QStringLiteral("aStyleController")) : nullptr;
    }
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
            if (!items || !ItemsForm) break;
            // Each opening starts from the editor's items, never from lines
            // of an earlier opening that was cancelled.
            QStringList current;
            for (int i = 0; i < items->Count(); ++i) current << items->Strings(i);
            ItemsForm->SetLines(current);
            if (ItemsForm->exec() != QDialog::Accepted) break;
            TStringList lines;
            lines.AddStrings(ItemsForm->Lines());
            designModify(target, [items, &lines] { items->Assign(&lines); });
            break;
        }
        case DialogKind::GridEditor: openGridEditor(target, row.page); break;
        }
    }
}

// --- the designer's hooks -------------------------------------------------------------------

void JoinInspectorToDesigner() {
    TInspectorLink& l = InspectorLink;
    // The window floats above the designer that owns it.
    l.Create = [] { new ToiForm(DesignForm); };
    l.Destroy = [] { delete oiForm; };
    l.Show = [] {
        if (!oiForm) return;
        oiForm->show();
        oiForm->raise();
    };
    l.Hide = [] {
        if (oiForm) oiForm->hide();
    };
    l.LoadForm = [](TUForm* form) {
        if (oiForm) oiForm->LoadForm(form);
    };
    l.AddEntry = [](TComponent* c, const QString& separator) {
        if (oiForm) oiForm->ComboBox1->setCurrentIndex(oiForm->AddComponentEntry(c, separator));
    };
    l.ChooseEntry = [](TComponent* c) {
        if (const int i = oiForm ? oiForm->IndexOfComponent(c) : -1; i >= 0) oiForm->ComboBox1->setCurrentIndex(i);
    };
    l.HasEntry = [](TComponent* c) { return oiForm && oiForm->IndexOfComponent(c) >= 0; };
    l.SetExtendedObject = [](TPersistent* object) {
        if (oiForm) oiForm->DreamOI->SetObject(object);
    };
    l.ShowTab = [](bool extended) {
        if (!oiForm) return;
        // The designer's mode actions do what turning the tab would.
        const QSignalBlocker quiet(oiForm->PageControl1);
        oiForm->PageControl1->setCurrentWidget(extended ? oiForm->TabSheet2 : oiForm->TabSheet1);
    };
    l.ShowControlProperties = [](TComponent* c, bool& allow, bool& modified) { ShowControlProperties(c, allow, modified); };
    l.ShowFormProperties = [](TUForm* form) { ShowFormProperties(form); };
    l.SelectInComponentList = [](TComponent* c) { SelectInComponentList(c); };
    l.RemoveFromComponentList = [](TComponent* c) { RemoveFromComponentList(c); };
    l.Refresh = [] {
        if (oiForm) oiForm->DesignChanged();
    };
}
