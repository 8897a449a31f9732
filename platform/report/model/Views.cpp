/*
 * Registers the published properties of band objects, the memo font and dialog controls, so the
 * component streams read and write a report through these lists. Each JA_DEFINE_CLASS names a
 * class, its parent class and one builder call per property. Enumerations and sets are named by
 * identifier lists in the order of their C++ enums, so a value is its index in the list. Only the
 * date control's Value has code of its own here.
 */
#include "platform/report/model/Views.h"

#include "platform/core/FormatSettings.h"
#include "platform/report/model/DialogControls.h"

namespace {
// Kept in TfrFrameSide order, so a name's index is its bit in TfrView::Frame: fsLeft is bit 0 and
// fsBottom bit 3, which is how frAllSides comes to 0xF.
const QStringList FrameSides{"fsLeft", "fsTop", "fsRight", "fsBottom"};
}

JA_DEFINE_CLASS(TfrView, TfrComponent, [](TClassBuilder<TfrView>& b) {
    // Geometry passes std::nullopt, where the other integer properties pass a default equal to the
    // field's initial value (FrameWidth 1).
    b.Integer("Left", &TfrView::Left, std::nullopt);
    b.Integer("Top", &TfrView::Top, std::nullopt);
    b.Integer("Width", &TfrView::Width, std::nullopt);
    b.Integer("Height", &TfrView::Height, std::nullopt);
    // Frame is streamed as a set of the names above; its default 0u is the empty set, matching the
    // field's initial value.
    b.Set("Frame", FrameSides, &TfrView::Frame, &TfrView::Frame, 0u);
    b.Integer("FrameWidth", &TfrView::FrameWidth, 1);
    // Frame, fill and line colours all go through the same ColorIdents() list; fill defaults to
    // clNone, which TfrView treats as transparent.
    b.IdentInteger("FrameColor", ColorIdents(), &TfrView::FrameColor, &TfrView::FrameColor, clBlack);
    b.IdentInteger("FillColor", ColorIdents(), &TfrView::FillColor, &TfrView::FillColor, clNone);
    b.Boolean("Visible", &TfrView::Visible, &TfrView::Visible, true);
})

JA_DEFINE_CLASS(TfrFont, TFont, [](TClassBuilder<TfrFont>& b) {
    // Only Name is added here, with HasDefault set on the returned property; the rest comes from
    // TFont, the parent class given above.
    b.String("Name", &TFont::Name, &TFont::SetName).HasDefault = true;
})

TfrMemoView::TfrMemoView(TComponent* owner) : TfrView(owner) {
    // The constructor sets the memo's starting font, so a memo made in code or read from a stream
    // begins as Arial, height -13, black, Russian charset before any stream value is applied.
    Font.SetName(QStringLiteral("Arial"));
    Font.SetHeight(-13);
    Font.SetColor(clBlack);
    Font.SetCharset(RUSSIAN_CHARSET);
}

JA_DEFINE_CLASS(TfrMemoView, TfrView, [](TClassBuilder<TfrMemoView>& b) {
    b.Strings("Memo", TStringList::StaticClass(), &TfrMemoView::Memo);
    b.Object("Font", TfrFont::StaticClass(), &TfrMemoView::Font);
    // Names follow TfrHAlign's order (haLeft 0 to haJustify 3), so the default 0 is haLeft, as is
    // the field's initial value.
    b.Enumeration("Alignment", {"haLeft", "haRight", "haCenter", "haJustify"}, &TfrMemoView::Alignment,
                  &TfrMemoView::Alignment, 0);
    b.Enumeration("VAlignment", {"vaTop", "vaCenter", "vaBottom"}, &TfrMemoView::VAlignment,
                  &TfrMemoView::VAlignment, 0);
    b.Boolean("WordWrap", &TfrMemoView::WordWrap, &TfrMemoView::WordWrap, true);
    b.String("DisplayFormat", &TfrMemoView::DisplayFormat);
    b.Boolean("Stretched", &TfrMemoView::Stretched, &TfrMemoView::Stretched, false);
})

JA_DEFINE_CLASS(TfrPictureView, TfrView, [](TClassBuilder<TfrPictureView>& b) {
    b.String("DataField", &TfrPictureView::DataField);
    b.Boolean("KeepAspect", &TfrPictureView::KeepAspect, &TfrPictureView::KeepAspect, true);
    b.Boolean("Centered", &TfrPictureView::Centered, &TfrPictureView::Centered, true);
    // Picture is stored as a binary property holding the image file's bytes unchanged.
    b.Binary("Picture", &TfrPictureView::Picture, &TfrPictureView::Picture);
})

JA_DEFINE_CLASS(TfrLineView, TfrView, [](TClassBuilder<TfrLineView>& b) {
    b.Integer("LineWidth", &TfrLineView::LineWidth, 1);
    b.IdentInteger("LineColor", ColorIdents(), &TfrLineView::LineColor, &TfrLineView::LineColor, clBlack);
})

JA_DEFINE_CLASS(TfrShapeView, TfrView, [](TClassBuilder<TfrShapeView>& b) {
    b.Enumeration("Shape", {"skRectangle", "skRoundRectangle", "skEllipse"}, &TfrShapeView::Shape,
                  &TfrShapeView::Shape, 0);
    b.Integer("LineWidth", &TfrShapeView::LineWidth, 1);
    b.IdentInteger("LineColor", ColorIdents(), &TfrShapeView::LineColor, &TfrShapeView::LineColor, clBlack);
})

JA_DEFINE_CLASS(TfrChartView, TfrView, [](TClassBuilder<TfrChartView>& b) {
    b.Enumeration("ChartType", {"ckBar", "ckLine", "ckPie"}, &TfrChartView::ChartType, &TfrChartView::ChartType, 0);
    b.String("DataSet", &TfrChartView::DataSet);
    b.String("LabelExpression", &TfrChartView::LabelExpression);
    b.String("ValueExpression", &TfrChartView::ValueExpression);
    b.String("ChartTitle", &TfrChartView::ChartTitle);
    b.Boolean("ShowLegend", &TfrChartView::ShowLegend, &TfrChartView::ShowLegend, true);
})

// --- dialog controls -----------------------------------------------------------

JA_DEFINE_CLASS(TfrControl, TfrComponent, [](TClassBuilder<TfrControl>& b) {
    b.Integer("Left", &TfrControl::Left, std::nullopt);
    b.Integer("Top", &TfrControl::Top, std::nullopt);
    b.Integer("Width", &TfrControl::Width, std::nullopt);
    b.Integer("Height", &TfrControl::Height, std::nullopt);
    b.String("Caption", &TfrControl::Caption);
})
JA_DEFINE_CLASS(TfrLabelControl, TfrControl, nullptr)
JA_DEFINE_CLASS(TfrEditControl, TfrControl, [](TClassBuilder<TfrEditControl>& b) {
    b.String("Text", &TfrEditControl::Text);
})
JA_DEFINE_CLASS(TfrComboBoxControl, TfrControl, [](TClassBuilder<TfrComboBoxControl>& b) {
    b.Strings("Items", TStringList::StaticClass(), &TfrComboBoxControl::Items);
    b.String("Text", &TfrComboBoxControl::Text);
})
JA_DEFINE_CLASS(TfrDateEditControl, TfrControl, [](TClassBuilder<TfrDateEditControl>& b) {
    b.String("Date", &TfrDateEditControl::Date);
})
JA_DEFINE_CLASS(TfrCheckBoxControl, TfrControl, [](TClassBuilder<TfrCheckBoxControl>& b) {
    b.Boolean("Checked", &TfrCheckBoxControl::Checked, &TfrCheckBoxControl::Checked, false);
})
JA_DEFINE_CLASS(TfrButtonControl, TfrControl, [](TClassBuilder<TfrButtonControl>& b) {
    // The default 0 is bkOK.
    b.Enumeration("Kind", {"bkOK", "bkCancel"}, &TfrButtonControl::Kind, &TfrButtonControl::Kind, 0);
})

QVariant TfrDateEditControl::Value() const {
    // An empty Date stands for today; otherwise StrToDate parses the text. Example: Date "" gives
    // QDate::currentDate(), while a text that yields an invalid QDate returns a null QVariant.
    const QDate d = Date.isEmpty() ? QDate::currentDate() : StrToDate(Date);
    return d.isValid() ? QVariant(d) : QVariant();
}
