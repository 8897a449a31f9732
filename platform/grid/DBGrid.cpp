/*
 * Defines the streamed classes of the data-aware grid's columns, bands, summaries and filter, plus
 * the summary and number formatting that column footers use. Each JA_DEFINE_CLASS call registers
 * properties by name with a reader, an optional writer and a default. A column joins a grid
 * through SetGrid, which keeps the grid's column list in step, and every change is reported back
 * through the grid's columnsChanged. Cell text comes from the virtual DisplayValueText, which
 * typed columns override; CellText then passes it to OnGetText, and FooterText computes Summarize
 * over the grid's field values before formatting the result with FormatSummary.
 */
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGrid_model.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "platform/classes/Strings.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

// The identifiers are listed in the order of the summary types, and several registrations below
// share them for every summary-type property.
const QStringList& SummaryTypeIdents() {
    static const QStringList l{"cstNone", "cstSum", "cstMin", "cstMax", "cstCount", "cstAvg"};
    return l;
}

namespace {
// A function-local static, so the getter and setter share one text, and a change by
// SetDxGroupPanelText is seen by every later reader.
QString& groupPanelText() {
    static QString text = QStringLiteral("Drag a column header here to group by that column");
    return text;
}
// The position of each identifier is the number that alignment properties store.
const QStringList kAlignment{"taLeftJustify", "taRightJustify", "taCenter"};
}  // namespace

QString dxGroupPanelText() { return groupPanelText(); }
void SetDxGroupPanelText(const QString& text) { groupPanelText() = text; }

// --- summaries and formats ------------------------------------------------------------------

namespace {
// Only these metatypes count as numbers, so a string holding "12" is not formatted as a number and
// is shown as plain text by FormatSummary.
bool isNumeric(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default: return false;
    }
}
bool lessThan(const QVariant& a, const QVariant& b) { return CompareGridValues(a, b) < 0; }
}  // namespace

// Nulls are dropped before anything else: Count counts what is left, so an empty list gives 0,
// while every other type returns null when nothing is left; for example, 2, null and 4 give Count
// 2, Sum 6.0 and Avg 3.0.
QVariant Summarize(TdxSummaryType type, const QVariantList& values) {
    QVariantList present;
    for (const QVariant& v : values)
        if (!v.isNull()) present << v;
    switch (type) {
    case cstCount: return int(present.size());
    case cstNone: return QVariant();
    default: break;
    }
    if (present.isEmpty()) return QVariant();
    if (type == cstMin || type == cstMax) {
        QVariant best = present.first();
        // The strict comparison keeps the first of several equal values as the minimum or maximum.
        for (const QVariant& v : present)
            if (type == cstMin ? lessThan(v, best) : lessThan(best, v)) best = v;
        return best;
    }
    double sum = 0;
    for (const QVariant& v : present) sum += v.toDouble();
    return type == cstSum ? sum : sum / double(present.size());
}

QString FormatFloat(const QString& formatAll, double value) {
    // Sections: positive;negative;zero.
    const QStringList sections = formatAll.split(u';');
    QString format = sections.value(0);
    bool negSection = false;
    // The negative section takes over only when it is present and not empty, and then its own text
    // supplies any sign; an exact zero prefers the third section.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) format = sections[1], negSection = true;
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) format = sections[2];
    if (format.isEmpty()) return FloatToStr(value);
    // Find the numeric run (outside quotes).
    int start = -1, end = -1;
    bool inQuote = false;
    QChar quote;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (inQuote) { if (c == quote) inQuote = false; continue; }
        if (c == u'"' || c == u'\'') { inQuote = true, quote = c; continue; }
        if (c == u'0' || c == u'#' || c == u',' || c == u'.') {
            if (start < 0) start = i;
            end = i + 1;
        } else if (start >= 0 && (c == u'E' || c == u'e') && i + 1 < format.size() &&
                   (format[i + 1] == u'+' || format[i + 1] == u'-')) {
            break;
        } else if (start >= 0) {
            break;
        }
    }
    // Removes the quote characters and keeps quoted text unchanged; a quote that is never closed
    // keeps the rest of the text.
    auto literal = [](const QString& s) {
        QString out;
        bool q = false;
        QChar qc;
        for (QChar c : s) {
            if (q) { if (c == qc) q = false; else out += c; continue; }
            if (c == u'"' || c == u'\'') { q = true, qc = c; continue; }
            out += c;
        }
        return out;
    };
    // A format with no digit placeholder is printed as text alone, and the value itself does not
    // appear.
    if (start < 0) return literal(format);
    const QString num = format.mid(start, end - start);
    const int dot = num.indexOf(u'.');
    const QString intPart = dot < 0 ? num : num.left(dot);
    const QString fracPart = dot < 0 ? QString() : num.mid(dot + 1);
    // For example, "#,##0.0#" gives an integer part of "#,##0" with separators, a fraction part of
    // "0#", minFrac 1, maxFrac 2 and minInt 1.
    const bool thousands = intPart.contains(u',');
    const int minFrac = int(fracPart.count(u'0'));
    const int maxFrac = int(fracPart.count(u'0') + fracPart.count(u'#'));
    const int minInt = int(intPart.count(u'0'));
    double v = std::fabs(value);
    // The absolute value is rounded to maxFrac places, and trailing zeros beyond minFrac are
    // trimmed: 1234.5 becomes "1234.50", the fraction becomes "5", and with ',' and '.' as
    // separators the result is "1,234.5".
    QString digits = QString::number(v, 'f', maxFrac);
    QString ip = digits.section(u'.', 0, 0), fp = digits.section(u'.', 1, 1);
    while (fp.size() > minFrac && fp.endsWith(u'0')) fp.chop(1);
    // A lone zero integer part is dropped when the format has no '0' before the point, so "#.##"
    // with 0.5 gives ".5".
    if (ip == QLatin1String("0") && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.prepend(u'0');
    if (thousands) {
        const QChar sep = Formats().ThousandSeparator;
        // Separators go in every three digits from the right: "1234567" receives one at position 4
        // and then at 1, giving "1,234,567".
        for (int i = int(ip.size()) - 3; i > 0; i -= 3) ip.insert(i, sep);
    }
    QString text = ip;
    if (!fp.isEmpty()) text += Formats().DecimalSeparator + fp;
    // The minus sign is added only when no negative section was used and the rounded digits hold a
    // non-zero digit, so -0.001 formatted with "0.00" prints "0.00" rather than "-0.00".
    if (value < 0 && !negSection && (!ip.isEmpty() || !fp.isEmpty()) && std::any_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'1' && c <= u'9'; }))
        text.prepend(u'-');
    return literal(format.left(start)) + text + literal(format.mid(end));
}

// Null values give empty text, and a date-time uses the format only when one is given; plain dates
// and times ignore the format, numbers including Count's integer go through FormatFloat, and
// anything else uses toString.
QString FormatSummary(const QString& format, const QVariant& value) {
    if (value.isNull()) return QString();
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return format.isEmpty() ? DateTimeToStr(dt) : FormatDateTime(format, dt);
    }
    if (value.typeId() == QMetaType::QDate) return DateToStr(value.toDate());
    if (value.typeId() == QMetaType::QTime) return TimeToStr(value.toTime());
    if (isNumeric(value)) return format.isEmpty() ? FloatToStr(value.toDouble()) : FormatFloat(format, value.toDouble());
    return value.toString();
}

// --- TdxDBTreeListColumn ----------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBTreeListColumn, TComponent, [](TClassBuilder<TdxDBTreeListColumn>& b) {
    using C = TdxDBTreeListColumn;
    // Enumeration writers pass the raw stored number through ClampEnum before assigning it.
    b.Enumeration("Alignment", kAlignment, &C::Alignment,
                  [](C& c, qint64 v) { c.Alignment = ClampEnum(v, taCenter, taLeftJustify); }, taLeftJustify);
    b.String("Caption", &C::Caption, &C::SetCaption);
    b.IdentInteger("Color", ColorIdents(), &C::Color, &C::SetColor, clWindow);
    b.Boolean("DisableCaption", &C::DisableCaption, &C::DisableCaption, false);
    b.Boolean("DisableDragging", &C::DisableDragging, &C::DisableDragging, false);
    b.Boolean("DisableEditor", &C::DisableEditor, &C::DisableEditor, false);
    b.Boolean("DisableFilter", &C::DisableFilter, &C::DisableFilter, false);
    b.Boolean("DisableGrouping", &C::DisableGrouping, &C::DisableGrouping, false);
    // The font is written only while ParentFont is false, that is, while the column uses its own
    // font.
    b.Object("Font", TFont::StaticClass(), [](const C& c) { return c.Font(); }).IsStored =
        [](const TPersistent* o) { return !static_cast<const C*>(o)->ParentFont; };
    b.Enumeration("HeaderAlignment", kAlignment, &C::HeaderAlignment,
                  [](C& c, qint64 v) { c.HeaderAlignment = ClampEnum(v, taCenter, taLeftJustify); }, taLeftJustify);
    b.Integer("MinWidth", &C::MinWidth, 20);
    b.Boolean("ParentFont", &C::ParentFont, &C::ParentFont, true);
    b.Boolean("ReadOnly", &C::ReadOnly, &C::ReadOnly, false);
    b.Enumeration("Sorted", {"csNone", "csUp", "csDown"}, &C::Sorted,
                  [](C& c, qint64 v) { c.Sorted = ClampEnum(v, csDown, csNone); }, csNone);
    b.Boolean("Visible", &C::Visible, &C::SetVisible, true);
    b.Integer("Width", &C::Width, &C::SetWidth);
    b.Integer("BandIndex", &C::BandIndex, &C::SetBandIndex);
    b.Integer("RowIndex", &C::RowIndex, &C::SetRowIndex);
    b.String("FieldName", &C::FieldName, &C::SetFieldName);
    // The footer type is assigned through SetSummaryFooterType, while the SummaryType property
    // assigns its field directly.
    b.Enumeration("SummaryFooterType", SummaryTypeIdents(), &C::SummaryFooterType,
                  [](C& c, qint64 v) { c.SetSummaryFooterType(ClampEnum(v, cstAvg, cstNone)); }, cstNone);
    b.String("SummaryFooterField", &C::SummaryFooterField, &C::SetSummaryFooterField);
    b.String("SummaryFooterFormat", &C::SummaryFooterFormat, &C::SetSummaryFooterFormat);
    b.Enumeration("SummaryType", SummaryTypeIdents(), &C::SummaryType,
                  [](C& c, qint64 v) { c.SummaryType = ClampEnum(v, cstAvg, cstNone); }, cstNone);
    // These three strings are registered with no writer function.
    b.String("SummaryField", &C::SummaryField);
    b.String("SummaryFormat", &C::SummaryFormat);
    b.String("SummaryGroupName", &C::SummaryGroupName);
})

TdxDBTreeListColumn::TdxDBTreeListColumn(TComponent* owner) : TComponent(owner) {
    // Any change to the column's own font turns off ParentFont, which makes Font stored, and tells
    // the grid.
    font_.OnChange = [this](TFont*) { ParentFont = false; changed(); };
}

// Detaching in the destructor takes the column out of its grid's list before it is freed.
TdxDBTreeListColumn::~TdxDBTreeListColumn() { SetGrid(nullptr); }

// Setting the same grid again does nothing; otherwise the column leaves the old grid before
// joining the new one, and nullptr only detaches it.
void TdxDBTreeListColumn::SetGrid(TdxDBGrid* grid) {
    if (grid == grid_) return;
    if (grid_) grid_->removeColumn(this);
    grid_ = grid;
    if (grid_) grid_->addColumn(this);
}

// Returns the column's place in the grid's list, or -1 while it is not attached; the const_cast is
// needed because the list holds non-const pointers.
int TdxDBTreeListColumn::Index() const { return grid_ ? int(grid_->columns_.indexOf(const_cast<TdxDBTreeListColumn*>(this))) : -1; }

void TdxDBTreeListColumn::SetIndex(int index) {
    if (!grid_) return;
    const int from = Index();
    // The target is clamped: with five columns, 9 becomes 4 and -2 becomes 0; an unchanged place
    // triggers no columnsChanged.
    index = qBound(0, index, int(grid_->columns_.size()) - 1);
    if (from == index) return;
    grid_->columns_.move(from, index);
    grid_->columnsChanged();
}

TComponent* TdxDBTreeListColumn::GetParentComponent() const { return grid_; }

// Parents that are not grids are ignored, so the column keeps its current grid.
void TdxDBTreeListColumn::SetParentComponent(TComponent* parent) {
    if (auto* g = dynamic_cast<TdxDBGrid*>(parent)) SetGrid(g);
}

void TdxDBTreeListColumn::changed() {
    if (grid_) grid_->columnsChanged();
}

TField* TdxDBTreeListColumn::Field() const {
    TDataSet* ds = grid_ ? grid_->DataSet() : nullptr;
    // The field is looked up only when there is a grid whose dataset is active and the field name
    // is not empty.
    return ds && ds->Active() && !fieldName_.isEmpty() ? ds->FindField(fieldName_) : nullptr;
}

// Floats use the field's DisplayFormat through FormatFloat when one is set, and other types get
// fixed text; typed columns override this method.
QString TdxDBTreeListColumn::DisplayValueText(const QVariant& value) const {
    if (value.isNull()) return QString();
    switch (value.typeId()) {
    case QMetaType::QDateTime: return DateTimeToStr(value.toDateTime());
    case QMetaType::QDate: return DateToStr(value.toDate());
    case QMetaType::QTime: return TimeToStr(value.toTime());
    case QMetaType::Double: case QMetaType::Float: {
        TField* f = Field();
        if (f && !f->DisplayFormat.isEmpty()) return FormatFloat(f->DisplayFormat, value.toDouble());
        return FloatToStr(value.toDouble());
    }
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    default: return value.toString();
    }
}

QString TdxDBTreeListColumn::CellText(int row, const QVariant& value) const {
    QString text = DisplayValueText(value);
    // OnGetText may rewrite the text for this row; the const_cast is there because the handler
    // takes a non-const column.
    if (OnGetText) OnGetText(const_cast<TdxDBTreeListColumn*>(this), row, text);
    return text;
}

QString TdxDBTreeListColumn::FooterText() const {
    if (!grid_ || footerType_ == cstNone) return QString();
    // The footer summarizes SummaryFooterField when it is set and the column's own field
    // otherwise, over the values that the grid's FieldValues returns.
    const QString field = footerField_.isEmpty() ? fieldName_ : footerField_;
    const QVariant v = Summarize(footerType_, grid_->FieldValues(field));
    return FormatSummary(footerFormat_, v);
}

// --- typed columns --------------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBGridColumn, TdxDBTreeListColumn, [](TClassBuilder<TdxDBGridColumn>& b) {
    b.Enumeration("CharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"}, &TdxDBGridColumn::CharCase,
                  [](TdxDBGridColumn& c, qint64 v) { c.CharCase = ClampEnum(v, ecLowerCase, ecNormal); }, ecNormal);
    b.Integer("MaxLength", &TdxDBGridColumn::MaxLength, 0);
})

JA_DEFINE_CLASS(TdxDBGridMaskColumn, TdxDBGridColumn, [](TClassBuilder<TdxDBGridMaskColumn>& b) {
    b.String("EditMask", &TdxDBGridMaskColumn::EditMask);
})

JA_DEFINE_CLASS(TdxDBGridDateColumn, TdxDBGridColumn, [](TClassBuilder<TdxDBGridDateColumn>& b) {
    using C = TdxDBGridDateColumn;
    b.Set("DateButtons", {"btnToday", "btnClear"}, &C::DateButtons, &C::DateButtons, 0x3u);
    b.Boolean("SaveTime", &C::SaveTime, &C::SaveTime, true);
    b.Boolean("UseEditMask", &C::UseEditMask, &C::UseEditMask, false);
})

JA_DEFINE_CLASS(TdxDBGridTimeColumn, TdxDBGridColumn, [](TClassBuilder<TdxDBGridTimeColumn>& b) {
    using C = TdxDBGridTimeColumn;
    // TimeEditFormat clamps by hand: any stored number outside 0 to 2 becomes 0.
    b.Enumeration("TimeEditFormat", {"tfHourMinSec", "tfHourMin", "tfHour"}, &C::TimeEditFormat,
                  [](C& c, qint64 v) { c.TimeEditFormat = int(v < 0 || v > 2 ? 0 : v); }, 0);
    b.Boolean("UseCtrlIncrement", &C::UseCtrlIncrement, &C::UseCtrlIncrement, false);
})

JA_DEFINE_CLASS(TdxDBGridCheckColumn, TdxDBGridColumn, [](TClassBuilder<TdxDBGridCheckColumn>& b) {
    using C = TdxDBGridCheckColumn;
    // Each check text is written only when it differs from "True" or "False" respectively.
    b.String("ValueChecked", &C::ValueChecked).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->ValueChecked != QLatin1String("True");
    };
    b.String("ValueUnchecked", &C::ValueUnchecked).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->ValueUnchecked != QLatin1String("False");
    };
})

QVariant TdxDBGridCheckColumn::CheckState(const QVariant& value) const {
    if (value.isNull()) return QVariant();
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    const QString s = value.toString();
    if (s.compare(ValueChecked, Qt::CaseInsensitive) == 0) return true;
    if (s.compare(ValueUnchecked, Qt::CaseInsensitive) == 0) return false;
    return QVariant();
}

QString TdxDBGridCheckColumn::DisplayValueText(const QVariant& value) const {
    const QVariant s = CheckState(value);
    // A recognised state shows the configured text and anything else shows nothing; for example,
    // "yes" with a ValueChecked of "Yes" shows "Yes".
    return s.isNull() ? QString() : s.toBool() ? ValueChecked : ValueUnchecked;
}

JA_DEFINE_CLASS(TdxDBGridImageColumn, TdxDBGridColumn, [](TClassBuilder<TdxDBGridImageColumn>& b) {
    using C = TdxDBGridImageColumn;
    b.Strings("Descriptions", TStringList::StaticClass(), [](const C& c) { return c.Descriptions(); });
    b.Strings("ImageIndexes", TStringList::StaticClass(), [](const C& c) { return c.ImageIndexes(); });
    b.Boolean("ShowDescription", &C::ShowDescription, &C::ShowDescription, false);
    b.Strings("Values", TStringList::StaticClass(), [](const C& c) { return c.Values(); });
})

TdxDBGridImageColumn::TdxDBGridImageColumn(TComponent* owner)
    : TdxDBGridColumn(owner), descriptions_(std::make_unique<TStringList>()),
      imageIndexes_(std::make_unique<TStringList>()), values_(std::make_unique<TStringList>()) {}
// The three lists are owned through unique_ptr and freed together with the column.
TdxDBGridImageColumn::~TdxDBGridImageColumn() = default;
TStrings* TdxDBGridImageColumn::Descriptions() const { return descriptions_.get(); }
TStrings* TdxDBGridImageColumn::ImageIndexes() const { return imageIndexes_.get(); }
TStrings* TdxDBGridImageColumn::Values() const { return values_.get(); }

QString TdxDBGridImageColumn::DisplayValueText(const QVariant& value) const {
    // Values and Descriptions are matched by position; for example, with Values "A" and "B" and
    // only one description, "B" falls back to the base text.
    const int i = values_->IndexOf(value.toString());
    return i >= 0 && i < descriptions_->Count() ? descriptions_->Strings(i) : TdxDBGridColumn::DisplayValueText(value);
}

JA_DEFINE_CLASS(TdxDBGridGraphicColumn, TdxDBGridColumn, [](TClassBuilder<TdxDBGridGraphicColumn>& b) {
    b.Boolean("Center", &TdxDBGridGraphicColumn::Center, &TdxDBGridGraphicColumn::Center, true);
    b.Boolean("Stretch", &TdxDBGridGraphicColumn::Stretch, &TdxDBGridGraphicColumn::Stretch, false);
})

QImage TdxDBGridGraphicColumn::CellImage(const QVariant& value) const {
    // The cell bytes are loaded into a TPicture and converted to an image; a null value gives an
    // empty image.
    if (value.isNull()) return QImage();
    TPicture p;
    p.SetFieldBytes(value.toByteArray());
    return p.ToImage();
}

QString TdxDBGridGraphicColumn::DisplayValueText(const QVariant& value) const {
    // The grid shows only placeholder text in graphic cells, and empty text for null ones.
    return value.isNull() ? QString() : QStringLiteral("(GRAPHIC)");
}

JA_DEFINE_CLASS(TdxDBGridLookupColumn, TdxDBGridColumn, [](TClassBuilder<TdxDBGridLookupColumn>& b) {
    b.Integer("DropDownRows", &TdxDBGridLookupColumn::DropDownRows, 7);
    b.Integer("DropDownWidth", &TdxDBGridLookupColumn::DropDownWidth, 0);
    b.String("ListFieldName", &TdxDBGridLookupColumn::ListFieldName);
})

JA_DEFINE_CLASS(TdxDBGridButtonColumn, TdxDBGridColumn, [](TClassBuilder<TdxDBGridButtonColumn>& b) {
    b.Boolean("HideEditCursor", &TdxDBGridButtonColumn::HideEditCursor, &TdxDBGridButtonColumn::HideEditCursor, false);
})

JA_DEFINE_CLASS(TdxDBGridPickColumn, TdxDBGridColumn, [](TClassBuilder<TdxDBGridPickColumn>& b) {
    b.Boolean("DropDownListStyle", &TdxDBGridPickColumn::DropDownListStyle, &TdxDBGridPickColumn::DropDownListStyle,
              false);
    b.Strings("Items", TStringList::StaticClass(), [](const TdxDBGridPickColumn& c) { return c.Items(); });
})

TdxDBGridPickColumn::TdxDBGridPickColumn(TComponent* owner)
    : TdxDBGridColumn(owner), items_(std::make_unique<TStringList>()) {}
TdxDBGridPickColumn::~TdxDBGridPickColumn() = default;
TStrings* TdxDBGridPickColumn::Items() const { return items_.get(); }

JA_DEFINE_CLASS(TdxDBGridPopupColumn, TdxDBGridColumn, [](TClassBuilder<TdxDBGridPopupColumn>& b) {
    // PopupControl is streamed as a reference to another component.
    b.Component("PopupControl", &TdxDBGridPopupColumn::PopupControl, &TdxDBGridPopupColumn::PopupControl);
})

// --- bands, summaries, filter -------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxTreeListBand, TCollectionItem, [](TClassBuilder<TdxTreeListBand>& b) {
    using C = TdxTreeListBand;
    b.Enumeration("Alignment", kAlignment, &C::Alignment,
                  [](C& c, qint64 v) { c.Alignment = ClampEnum(v, taCenter, taCenter); }, taCenter);
    b.String("Caption", &C::Caption);
    b.Enumeration("Fixed", {"bfNone", "bfLeft", "bfRight"}, &C::Fixed,
                  [](C& c, qint64 v) { c.Fixed = ClampEnum(v, bfRight, bfNone); }, bfNone);
    b.Integer("MinWidth", &C::MinWidth, 20);
    b.Boolean("Sizing", &C::Sizing, &C::Sizing, true);
    b.Boolean("Visible", &C::Visible, &C::Visible, true);
    b.Integer("Width", &C::Width, 0);
})

JA_DEFINE_CLASS(TdxDBGridSummaryItem, TCollectionItem, [](TClassBuilder<TdxDBGridSummaryItem>& b) {
    using C = TdxDBGridSummaryItem;
    b.String("ColumnName", &C::ColumnName);
    b.String("SummaryField", &C::SummaryField);
    b.String("SummaryFormat", &C::SummaryFormat);
    b.Enumeration("SummaryType", SummaryTypeIdents(), &C::SummaryType,
                  [](C& c, qint64 v) { c.SummaryType = ClampEnum(v, cstAvg, cstNone); }, cstNone);
})

JA_DEFINE_CLASS(TdxDBGridSummaryGroup, TCollectionItem, [](TClassBuilder<TdxDBGridSummaryGroup>& b) {
    using C = TdxDBGridSummaryGroup;
    b.Boolean("DefaultGroup", &C::DefaultGroup, &C::DefaultGroup, false);
    b.Collection("SummaryItems", TCollection::StaticClass(), &C::SummaryItems);
    b.String("Name", &C::Name);
})

TdxDBGridSummaryGroup::TdxDBGridSummaryGroup(TCollection* c) : TCollectionItem(c) {}

JA_DEFINE_CLASS(TdxDBGridFilter, TPersistent, [](TClassBuilder<TdxDBGridFilter>& b) {
    using C = TdxDBGridFilter;
    b.Boolean("Active", &C::Active, &C::Active, false);
    b.Boolean("AutoDataSetFilter", &C::AutoDataSetFilter, &C::AutoDataSetFilter, false);
    b.Boolean("CaseInsensitive", &C::CaseInsensitive, &C::CaseInsensitive, false);
    b.Integer("DropDownCount", &C::DropDownCount, 15);
    b.Integer("MaxDropDownCount", &C::MaxDropDownCount, 0);
})

// --- TColumn / TColumnTitle ------------------------------------------------------------------------------

JA_DEFINE_CLASS(TColumnTitle, TPersistent, [](TClassBuilder<TColumnTitle>& b) {
    using C = TColumnTitle;
    b.Enumeration("Alignment", kAlignment, &C::Alignment,
                  [](C& c, qint64 v) { c.Alignment = ClampEnum(v, taCenter, taLeftJustify); }, taLeftJustify);
    b.String("Caption", &C::Caption);
    // A title's colour defaults to clBtnFace, while a column's colour defaults to clWindow.
    b.IdentInteger("Color", ColorIdents(), &C::Color, &C::Color, clBtnFace);
    b.Object("Font", TFont::StaticClass(), &C::Font);
})

JA_DEFINE_CLASS(TColumn, TCollectionItem, [](TClassBuilder<TColumn>& b) {
    using C = TColumn;
    b.Enumeration("Alignment", kAlignment, &C::Alignment,
                  [](C& c, qint64 v) { c.Alignment = ClampEnum(v, taCenter, taLeftJustify); }, taLeftJustify);
    b.Enumeration("ButtonStyle", {"cbsAuto", "cbsEllipsis", "cbsNone"}, &C::ButtonStyle,
                  [](C& c, qint64 v) { c.ButtonStyle = ClampEnum(v, cbsNone, cbsAuto); }, cbsAuto);
    b.IdentInteger("Color", ColorIdents(), &C::Color, &C::Color, clWindow);
    b.Integer("DropDownRows", &C::DropDownRows, 7);
    b.Boolean("Expanded", &C::Expanded, &C::Expanded, true);
    b.String("FieldName", &C::FieldName);
    b.Object("Font", TFont::StaticClass(), &C::Font);
    // PickList is streamed through the column's own TStringList, which is freed together with the
    // column.
    b.Strings("PickList", TStringList::StaticClass(), [](const C& c) { return c.PickList(); });
    b.Boolean("ReadOnly", &C::ReadOnly, &C::ReadOnly, false);
    b.Object("Title", TColumnTitle::StaticClass(), &C::Title);
    b.Boolean("Visible", &C::Visible, &C::Visible, true);
    b.Integer("Width", &C::Width, 64);
})

TColumn::TColumn(TCollection* c) : TCollectionItem(c), pickList_(std::make_unique<TStringList>()) {}
TColumn::~TColumn() = default;
TStrings* TColumn::PickList() const { return pickList_.get(); }
