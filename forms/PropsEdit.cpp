/*
 * Fills the designer's property grid with rows for the selected component. ShowControlProperties
 * adds a group of rows for each type the control matches, ShowFormProperties adds the form's rows
 * and its style controller's, and columns go to ShowColumnProperties. Each row is named by its
 * index in PropNames and added through AddRow. Without the inspector form every Add call does
 * nothing. The props helpers convert edited text back to values (yes/no words, bounded integers,
 * levels) and refuse bad ones. The component list and the DBImageList registry of graphic editors
 * are kept in step with the designed form.
 */
#include "forms/PropsEdit.h"

#include <QComboBox>
#include <functional>
#include <memory>

#include "forms/ColorUnit.h"
#include "forms/DesignUnit.h"
#include "forms/ItemsUnit.h"
#include "forms/MagCtrls.h"
#include "forms/MagCtrls_grid.h"
#include "forms/PropsEdit_p.h"
#include "forms/UsUnit.h"
#include "forms/magOI.h"
#include "forms/oiUnit.h"
#include "journal/MagCommon.h"
#include "platform/classes/Strings.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StdCtrls.h"

// DBImageList points at the list CollectDBImages owns and stays null until its first call.
TStringList* DBImageList = nullptr;

namespace props {

// Row n's name is the n-th comma item of PropNames; the numbers passed to AddRow below are those
// indices.
QString RowName(int n) { return GetCommaItem(n, PropNames); }

TMagOI* Grid() { return oiForm ? oiForm->OI : nullptr; }

void AddRow(int n, const QVariant& value, TOIEditKind kind, int valueList) {
    if (TMagOI* g = Grid()) g->AddProperty(RowName(n), value, kind, valueList);
}

void ClearRows() {
    // Only the pending rows are dropped; the grid changes on the next ShowRows.
    if (TMagOI* g = Grid()) g->FActiveProps->Clear();
}

void ShowRows() {
    TMagOI* g = Grid();
    if (!g) return;
    g->ShowProperties();
    // The longest row name shows whole.
    g->resizeColumnToContents(TMagOI::FNameColumn);
    // The name column is never narrower than 120, even when every row name is shorter.
    if (g->columnWidth(TMagOI::FNameColumn) < 120) g->setColumnWidth(TMagOI::FNameColumn, 120);
}

QString EditedName(int row) { return Grid() ? Grid()->GetPropertyName(row) : QString(); }
QString EditedText(int row) { return Grid() ? Grid()->GetPropertyValue(row).toString() : QString(); }
// Rows are matched by name, not position, so the check holds whatever order the rows were added
// in.
bool Is(int row, int n) { return EditedName(row) == RowName(n); }

bool ToBool(const QString& text, bool& value) {
    // Only the exact words Да and Нет convert. Any other text returns false and leaves value
    // untouched.
    if (text == QStringLiteral("Да")) value = true;
    else if (text == QStringLiteral("Нет")) value = false;
    else return false;
    return true;
}

bool ToInt(const QString& text, int min, int max, int& value) {
    bool ok = false;
    // Blanks around the number are trimmed. " 7 " in 0..999 gives 7, while "1000" fails and keeps
    // value as it was.
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < min || v > max) return false;
    value = v;
    return true;
}

int WordIndex(const QString& text, const QString& words) { return IndexOfCommaItem(text, words); }
QString Word(int ordinal, const QString& words) { return GetCommaItem(ordinal, words); }
QString YesNo(bool value) { return value ? QStringLiteral("Да") : QStringLiteral("Нет"); }

void Refuse(const QString& text) { MessageBoxes::Show(text, kCaptionWarning, MsgIcon::Error, MsgButtons::Ok); }

// A TDBText is a label here but, as a data-aware text, has no caption row.
bool IsCaptioned(const TControl* c) {
    return (dynamic_cast<const TLabel*>(c) && !dynamic_cast<const TDBText*>(c)) || dynamic_cast<const TPanel*>(c) ||
           dynamic_cast<const TGroupBox*>(c);
}

bool ToLevel(int row, int& value) {
    // An emptied cell is written back as 0 before converting, so clearing a level means level 0.
    if (EditedText(row).isEmpty() && Grid()) Grid()->SetPropertyValue(row, 0);
    // Levels count the parts of an equipment path; none is negative.
    if (ToInt(EditedText(row), 0, 999, value)) return true;
    Refuse(kInvalidPropertyValue);
    return false;
}

}  // namespace props

using namespace props;

namespace {
TUForm* designedForm() {
    // The designer's form takes precedence over the inspector's.
    if (DesignForm) return DesignForm->FForm;
    return oiForm ? oiForm->FForm : nullptr;
}

TdxEditStyleController* styleControllerOf(TUForm* form) {
    // For the designer's own form its controller is used; any other form is searched for a
    // component named aStyleController, which may give null.
    if (DesignForm && DesignForm->FForm == form) return DesignForm->FStyleController;
    return form ? dynamic_cast<TdxEditStyleController*>(form->FindComponent(QStringLiteral("aStyleController")))
                : nullptr;
}

void inspect(TPersistent* object) {
    if (DesignForm) DesignForm->SetInspected(object);
}

bool isDataEditor(const TControl* c) {
    return dynamic_cast<const TdxDBEdit*>(c) || dynamic_cast<const TdxDBMemo*>(c) ||
           dynamic_cast<const TdxDBGraphicEdit*>(c) || dynamic_cast<const TdxDBCheckEdit*>(c) ||
           dynamic_cast<const TdxDBPickEdit*>(c) || dynamic_cast<const TdxDBCalcEdit*>(c) ||
           dynamic_cast<const TdxDBDateEdit*>(c) || dynamic_cast<const TdxDBTimeEdit*>(c) ||
           dynamic_cast<const TDBText*>(c);
}

QString dataFieldOf(const TControl* c) {
    if (auto* e = dynamic_cast<const TDBEditBase*>(c)) return e->DataField();
    if (auto* t = dynamic_cast<const TDBText*>(c)) return t->DataField();
    return {};
}

void fontAndColor(TControl* c) {
    AddFontProperty(c);
    AddColorProperty(c);
}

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

// --- control and form rows -------------------------------------------------------------------

void ShowControlProperties(TComponent* Control, bool& Allow, bool& Modified) {
    (void)Allow;
    // Modified is set before anything is shown, so it is true even when showing fails.
    Modified = true;
    try {
        // Columns are handled before the TControl cast and get rows of their own.
        if (auto* column = dynamic_cast<TdxDBTreeListColumn*>(Control)) {
            inspect(column);
            ShowColumnProperties(column);
            return;
        }
        auto* c = dynamic_cast<TControl*>(Control);
        // The designed form has rows of its own, without "Выравнивание".
        if (!c || dynamic_cast<TUForm*>(c)) {
            ShowFormProperties(c ? static_cast<TUForm*>(c) : designedForm());
            return;
        }
        ClearRows();
        inspect(c);
        AddAlignProperty(c);
        SelectInComponentList(c);
        // The checks below are independent, so a control matching several gets every matching
        // group's rows, in this order.
        if (isDataEditor(c)) {
            fontAndColor(c);
            AddDataFieldProperty(c);
        }
        if (IsCaptioned(c)) {
            fontAndColor(c);
            AddCaptionProperty(c);
        }
        if (dynamic_cast<TScrollBox*>(c)) fontAndColor(c);
        if (auto* image = dynamic_cast<TImage*>(c)) AddImageProperties(image);
        if (auto* panel = dynamic_cast<TPanel*>(c)) AddPanelProperties(panel);
        if (auto* bevel = dynamic_cast<TBevel*>(c)) AddBevelProperties(bevel);
        if (auto* grid = dynamic_cast<TdxDBGrid*>(c)) {
            fontAndColor(c);
            AddGridProperties(grid);
        }
        if (auto* button = dynamic_cast<TPicButton*>(c)) {
            AddFontProperty(c);
            AddCaptionProperty(c);
            AddFlatProperty(button);
            // The picture editors placed since the form was loaded are offered too.
            CollectDBImages(designedForm());
            AddPicFieldProperty(button->PicField());
        }
        if (auto* pick = dynamic_cast<TdxDBPickEdit*>(c)) AddItemsProperty(pick);
        if (auto* lookup = dynamic_cast<TdxDBLookupEdit*>(c)) {
            fontAndColor(c);
            AddLookupFieldProperty(lookup);
        }
        if (auto* eq = dynamic_cast<TEQRefCombo*>(c)) {
            fontAndColor(c);
            AddEQRefProperties(eq);
        }
        ShowRows();
    } catch (...) {
        // Showing rows never reports a failure; the grid keeps what it showed.
    }
}

void ShowFormProperties(TUForm* Form) {
    ClearRows();
    inspect(Form);
    if (Form) {
        AddCaptionProperty(Form);
        AddColorProperty(Form);
        // Without the style controller its rows are shown empty.
        TdxEditStyleController* style = styleControllerOf(Form);
        // Rows 43 to 47 hold the controller's border colour, border style, button style, hot
        // tracking and shadow.
        AddRow(43, style ? ColorToString(style->BorderColor()) : QString(), ekDialog);
        AddRow(44, style ? Word(style->BorderStyle(), BorderStyleNames) : QString(), ekList, vlBorderStyle);
        AddRow(45, style ? Word(style->ButtonStyle(), ButtonStyleNames) : QString(), ekList, vlButtonStyle);
        AddRow(46, style ? YesNo(style->HotTrack()) : QString(), ekList, vlBoolean);
        AddRow(47, style ? YesNo(style->Shadow()) : QString(), ekList, vlBoolean);
    }
    ShowRows();
}

void AddAlignProperty(TControl* Control) {
    auto* c = dynamic_cast<TWidgetControl*>(Control);
    // A control that is not a TWidgetControl gets an empty alignment row.
    AddRow(1, c ? Word(c->Align(), AlignNames) : QString(), ekList, vlAlign);
}

void AddFontProperty(TControl* Control) {
    auto* c = dynamic_cast<TWidgetControl*>(Control);
    AddRow(12, c ? c->Font()->Name() : QString(), ekDialog);
}

void AddColorProperty(TControl* Control) {
    auto* c = dynamic_cast<TWidgetControl*>(Control);
    AddRow(9, c ? TColorDlg::ColorToStr(c->Color()) : QString(), ekDialog);
}

void AddCaptionProperty(TControl* Control) {
    QString text;
    if (auto* form = dynamic_cast<TUForm*>(Control)) {
        // A form without a name shows an empty caption.
        if (!form->Name().isEmpty()) text = form->Caption();
    } else if (IsCaptioned(Control)) {
        text = static_cast<TWidgetControl*>(Control)->Caption();
    }
    AddRow(0, text, ekText);
}

void AddDataFieldProperty(TControl* Control) { AddRow(5, dataFieldOf(Control), ekList, vlFields); }

void AddImageProperties(TImage* Image) {
    // The picture row carries no text; its dialog does the editing.
    AddRow(17, QString(), ekDialog);
    AddRow(4, YesNo(Image->Stretch()), ekList, vlBoolean);
}

void AddPanelProperties(TPanel* Panel) {
    AddRow(20, Word(Panel->BevelOuter(), PanelBevelNames), ekList, vlBevel);
    AddRow(21, Word(Panel->BevelInner(), PanelBevelNames), ekList, vlBevel);
    AddRow(22, Panel->BevelWidth(), ekText);
    AddRow(23, Panel->BorderWidth(), ekText);
}

void AddBevelProperties(TBevel* Bevel) { AddRow(25, Word(Bevel->Shape(), BevelShapeNames), ekList, vlShape); }

void AddFlatProperty(TPicButton* Button) { AddRow(3, YesNo(Button->Flat()), ekList, vlBoolean); }

void AddPicFieldProperty(TdxDBGraphicEdit* PicField) {
    // The value is picked from the vlDBImage list that CollectDBImages fills.
    AddRow(7, PicField ? PicField->Name() : QString(), ekList, vlDBImage);
}

void AddItemsProperty(TdxDBPickEdit* Edit) {
    // The list-items dialog starts from the editor's items.
    if (ItemsForm) {
        QStringList lines;
        for (int i = 0; i < Edit->Items()->Count(); ++i) lines << Edit->Items()->Strings(i);
        ItemsForm->SetLines(lines);
    }
    AddRow(16, QString(), ekDialog);
}

void AddLookupFieldProperty(TdxDBLookupEdit* Edit) { AddRow(6, Edit->DataField(), ekList, vlRefFields); }

void AddEQRefProperties(TEQRefCombo* Combo) {
    // Row 5 is the same data field row as other editors', but offers the equipment field list.
    AddRow(5, Combo->DataField(), ekList, vlEQFields);
    AddRow(41, Combo->EQFromLevel, ekText);
    AddRow(42, Combo->EQToLevel, ekText);
}

void AddGridProperties(TdxDBGrid* Grid) {
    // Rows 15, 33 and 29 show their own name in square brackets; their values are edited in
    // dialogs.
    for (int n : {15, 33, 29}) AddRow(n, QStringLiteral("[") + RowName(n) + QStringLiteral("]"), ekDialog);
    AddRow(13, Grid->HeaderFont()->Name(), ekDialog);
    AddRow(26, YesNo(Grid->Filter()->Active), ekList, vlBoolean);
    AddRow(27, YesNo(Grid->ShowGroupPanel), ekList, vlBoolean);
    AddRow(28, TColorDlg::ColorToStr(Grid->GroupPanelColor), ekDialog);
    AddRow(55, YesNo(Grid->ShowSummaryFooter), ekList, vlBoolean);
    AddRow(34, YesNo(Grid->ShowBands), ekList, vlBoolean);
    AddRow(30, Grid->HeaderPanelRowCount, ekText);
    // The preview flag is the edgoPreview bit of OptionsView.
    AddRow(48, YesNo(Grid->OptionsView & (1u << edgoPreview)), ekList, vlBoolean);
    AddRow(49, Grid->PreviewFieldName, ekList, vlFields);
    AddRow(53, Grid->PreviewLines, ekText);
    AddRow(54, Grid->PreviewFont()->Name(), ekDialog);
}

// --- the component list ------------------------------------------------------------------------

void SelectInComponentList(TComponent* Component) {
    const int i = entryByName(Component);
    // A component with no entry leaves the current selection as it was.
    if (i >= 0) oiForm->ComboBox1->setCurrentIndex(i);
}

void RemoveFromComponentList(TComponent* Component) {
    const int i = entryByName(Component);
    // Only the first entry with that name is removed.
    if (i >= 0) oiForm->ComboBox1->removeItem(i);
}

// --- picture controls ---------------------------------------------------------------------------

void CollectDBImages(TControl* Parent) {
    // The list lives for the whole process; each call empties and refills it instead of making a
    // new one.
    static std::unique_ptr<TStringList> registry;
    if (!registry) registry = std::make_unique<TStringList>();
    DBImageList = registry.get();
    DBImageList->Clear();
    // The list offers the pictures of the form just loaded, each once.
    TOIColumn* names = oiForm ? oiForm->OI->FValueLists->GetPickColumn(vlDBImage) : nullptr;
    // The pick column is emptied even when Parent is null, so it never offers names from an
    // earlier form.
    if (names) names->Items.clear();
    if (!Parent) return;
    // The walk descends into every nested control, adding to the pick column and the registry in
    // the same order.
    std::function<void(TControl*)> walk = [&](TControl* parent) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            TControl* c = parent->Controls(i);
            if (auto* picture = dynamic_cast<TdxDBGraphicEdit*>(c)) {
                if (names) names->Items << picture->Name();
                DBImageList->AddObject(picture->Name(), picture);
            }
            if (c->ControlCount() > 0) walk(c);
        }
    };
    walk(Parent);
}

TdxDBGraphicEdit* FindDBImage(const QString& Name) {
    if (!DBImageList) return nullptr;
    for (int i = 0; i < DBImageList->Count(); ++i) {
        if (DBImageList->Strings(i) != Name) continue;
        // The registry outlives controls deleted in the designer: only a
        // control still on the designed form under that name is taken.
        TUForm* form = designedForm();
        auto* found = form ? dynamic_cast<TdxDBGraphicEdit*>(form->FindComponent(Name)) : nullptr;
        // Only the first entry with that name is checked, and it must still be the same object
        // found on the form.
        return found && found == DBImageList->Objects(i) ? found : nullptr;
    }
    return nullptr;
}
