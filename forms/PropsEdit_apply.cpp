// The appliers: an edited row of the simple inspector written back to the
// object it belongs to. Every value is checked against the row's word list
// or range first, so the stored form never carries a value its readers
// cannot take.
#include <climits>

#include "forms/DesignUnit.h"
#include "forms/MagCtrls.h"
#include "forms/PropsEdit.h"
#include "forms/PropsEdit_p.h"
#include "forms/UsUnit.h"
#include "journal/DMUnit.h"
#include "platform/designer/RTDesigner.h"
#include "platform/grid/DBGrid.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/StdCtrls.h"

using namespace props;

namespace {
// Sets an enumeration from an exact word of its list; other text is ignored.
template <class Set>
void applyWord(int row, const QString& words, int count, Set set) {
    const int i = WordIndex(EditedText(row), words);
    if (i >= 0 && i < count) set(i);
}

template <class Set>
void applyBool(int row, Set set) {
    bool v = false;
    if (ToBool(EditedText(row), v)) set(v);
}
}  // namespace

void ApplyProperty(int Row) {
    if (!DesignForm) return;
    TPersistent* target = DesignForm->Inspected();
    if (!target) return;
    DesignForm->FModified = true;
    // A dialog row (fonts, colours, the grid editor's "Итоги"...) is
    // written by its dialog, never from its text.
    TMagOI* g = Grid();
    if (g && Row >= 0 && Row < g->FActiveProps->Count() && g->FActiveProps->GetKind(Row) == ekDialog) return;
    if (dynamic_cast<TdxDBGridSummaryItem*>(target)) {
        ApplySummaryItemProperty(Row);
        return;
    }
    if (dynamic_cast<TdxDBTreeListColumn*>(target)) {
        ApplyColumnProperty(Row);
        return;
    }
    if (auto* band = dynamic_cast<TdxTreeListBand*>(target)) {
        band->Caption = EditedText(Row);
        return;
    }
    auto* c = dynamic_cast<TControl*>(target);
    if (!c) return;  // a summary group has no rows
    if (auto* form = dynamic_cast<TUForm*>(c)) ApplyFormProperty(form, Row);
    if (auto* panel = dynamic_cast<TPanel*>(c)) ApplyPanelProperty(panel, Row);
    if (auto* grid = dynamic_cast<TdxDBGrid*>(c)) ApplyGridProperty(grid, Row);

    if (Is(Row, 0)) SetControlCaption(c, EditedText(Row));
    if (Is(Row, 1) && !dynamic_cast<TUForm*>(c))
        if (auto* w = dynamic_cast<TWidgetControl*>(c))
            applyWord(Row, AlignNames, alClient + 1, [w](int v) { w->SetAlign(TAlign(v)); });
    if (Is(Row, 25))
        if (auto* bevel = dynamic_cast<TBevel*>(c))
            applyWord(Row, BevelShapeNames, bsSpacer + 1, [bevel](int v) { bevel->SetShape(TBevelShape(v)); });
    if (Is(Row, 3))
        if (auto* button = dynamic_cast<TPicButton*>(c)) applyBool(Row, [button](bool v) { button->SetFlat(v); });
    if (Is(Row, 4))
        if (auto* image = dynamic_cast<TImage*>(c)) applyBool(Row, [image](bool v) { image->SetStretch(v); });
    if (Is(Row, 5)) ApplyDataField(c, Row);
    if (Is(Row, 7))
        if (auto* button = dynamic_cast<TPicButton*>(c)) button->SetPicField(FindDBImage(EditedText(Row)));
    if (Is(Row, 6))
        if (auto* lookup = dynamic_cast<TdxDBLookupEdit*>(c)) lookup->SetDataField(EditedText(Row));
    if (auto* eq = dynamic_cast<TEQRefCombo*>(c)) {
        int level = 0;
        if (Is(Row, 41) && ToLevel(Row, level)) eq->EQFromLevel = level;
        if (Is(Row, 42) && ToLevel(Row, level)) eq->EQToLevel = level;
    }
    if (DesignForm->RTDesigner1) DesignForm->RTDesigner1->ShowGrabHandles();
}

void ApplyFormProperty(TUForm* Form, int Row) {
    // A form without its style controller ignores the style rows.
    TdxEditStyleController* style =
        DesignForm && DesignForm->FForm == Form
            ? DesignForm->FStyleController.get()
            : dynamic_cast<TdxEditStyleController*>(Form->FindComponent(QStringLiteral("aStyleController")));
    if (!style) return;
    if (Is(Row, 44))
        applyWord(Row, BorderStyleNames, xbs3D + 1, [style](int v) { style->SetBorderStyle(TdxEditBorderStyle(v)); });
    if (Is(Row, 45))
        applyWord(Row, ButtonStyleNames, btsHotFlat + 1,
                  [style](int v) { style->SetButtonStyle(TdxEditButtonViewStyle(v)); });
    if (Is(Row, 46)) applyBool(Row, [style](bool v) { style->SetHotTrack(v); });
    if (Is(Row, 47)) applyBool(Row, [style](bool v) { style->SetShadow(v); });
}

void ApplyPanelProperty(TPanel* Panel, int Row) {
    // bvSpace shares the word "Нет" with bvNone and is never picked.
    if (Is(Row, 20)) applyWord(Row, PanelBevelNames, bvRaised + 1, [Panel](int v) { Panel->SetBevelOuter(TBevelCut(v)); });
    if (Is(Row, 21)) applyWord(Row, PanelBevelNames, bvRaised + 1, [Panel](int v) { Panel->SetBevelInner(TBevelCut(v)); });
    int v = 0;
    // The panel keeps widths of 1 (0) to 1000 pixels.
    if (Is(Row, 22)) {
        if (ToInt(EditedText(Row), 1, 1000, v)) Panel->SetBevelWidth(v);
        else Refuse(kBadPropertyValue);
    }
    if (Is(Row, 23)) {
        if (ToInt(EditedText(Row), 0, 1000, v)) Panel->SetBorderWidth(v);
        else Refuse(kBadPropertyValue);
    }
}

void ApplyGridProperty(TdxDBGrid* Grid, int Row) {
    if (Is(Row, 26)) applyBool(Row, [Grid](bool v) { Grid->Filter()->Active = v; });
    if (Is(Row, 27)) applyBool(Row, [Grid](bool v) { Grid->ShowGroupPanel = v; });
    if (Is(Row, 34)) applyBool(Row, [Grid](bool v) { Grid->ShowBands = v; });
    // The footer switch; the editor button of the same name is a dialog row.
    if (Is(Row, 29)) applyBool(Row, [Grid](bool v) { Grid->ShowSummaryFooter = v; });
    int v = 0;
    if (Is(Row, 30)) {
        if (ToInt(EditedText(Row), 1, 100, v)) Grid->HeaderPanelRowCount = v;
        else return Refuse(kInvalidPropertyValue);
    }
    if (Is(Row, 48))
        applyBool(Row, [Grid](bool on) {
            if (on) Grid->OptionsView |= 1u << edgoPreview;
            else Grid->OptionsView &= ~(1u << edgoPreview);
        });
    if (Is(Row, 49)) Grid->PreviewFieldName = EditedText(Row);
    // -1 lets the grid count the preview lines itself.
    if (Is(Row, 53)) {
        if (ToInt(EditedText(Row), -1, 100, v)) Grid->PreviewLines = v;
        else return Refuse(kInvalidPropertyValue);
    }
}

void SetControlCaption(TControl* Control, const QString& Text) {
    auto* w = dynamic_cast<TWidgetControl*>(Control);
    if (w && (IsCaptioned(w) || dynamic_cast<TUForm*>(w))) w->SetCaption(Text);
}

void ApplyDataField(TControl* Control, int Row) {
    const QString text = EditedText(Row);
    const bool bound = dynamic_cast<TdxDBEdit*>(Control) || dynamic_cast<TdxDBMemo*>(Control) ||
                       dynamic_cast<TdxDBGraphicEdit*>(Control) || dynamic_cast<TdxDBCheckEdit*>(Control) ||
                       dynamic_cast<TdxDBPickEdit*>(Control) || dynamic_cast<TdxDBCalcEdit*>(Control) ||
                       dynamic_cast<TdxDBDateEdit*>(Control) || dynamic_cast<TEQRefCombo*>(Control) ||
                       dynamic_cast<TdxDBTimeEdit*>(Control) || dynamic_cast<TdxDBLookupEdit*>(Control);
    if (bound) dynamic_cast<TDBEditBase*>(Control)->SetDataField(text);
    else if (auto* t = dynamic_cast<TDBText*>(Control)) t->SetDataField(text);
}
