/*
 * Registers the stored properties of a family of data-aware editors (identifiers, defaults and
 * which values are written) and gives each editor its Qt widget. TdxInplaceEdit is the shared
 * base: it builds a QLineEdit, frames it by the border style of an optional
 * TdxEditStyleController, and shows the edit text while typing and the display value otherwise.
 * The controller keeps a list of its editors so that a style change restyles every one, and each
 * side unhooks from the other on destruction or on a removal notification. The subclasses override
 * CreateWidget, UpdateWidget, ShowEditText and the field read and write methods for masks, memos,
 * dates, times, check boxes, value lists, pictures, a drop-down host and lookups. Each
 * UpdateWidget override shown calls its base first.
 */
#include "platform/ui/DxEditors.h"
#include "platform/ui/FieldMemo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/classes/Strings.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/ui/Guard.h"

const QStringList& EditBorderStyleIdents() {
    static const QStringList l{"xbsNone", "xbsSingle", "xbsThick", "xbsFlat", "xbs3D"};
    return l;
}
const QStringList& EditButtonStyleIdents() {
    static const QStringList l{"btsDefault", "bts3D", "btsFlat", "btsSimple", "btsHotFlat"};
    return l;
}

// --- TdxEditStyleController ------------------------------------------------------------

JA_DEFINE_CLASS(TdxEditStyleController, TComponent, [](TClassBuilder<TdxEditStyleController>& b) {
    using C = TdxEditStyleController;
    b.IdentInteger("BorderColor", ColorIdents(), &C::BorderColor, &C::SetBorderColor, clWindowFrame);
    b.Enumeration("BorderStyle", EditBorderStyleIdents(), &C::BorderStyle,
                  [](C& c, qint64 v) { c.SetBorderStyle(ClampEnum(v, xbs3D, xbs3D)); }, xbs3D);
    b.Enumeration("ButtonStyle", EditButtonStyleIdents(), &C::ButtonStyle,
                  [](C& c, qint64 v) { c.SetButtonStyle(ClampEnum(v, btsHotFlat, btsDefault)); }, btsDefault);
    b.Enumeration("ButtonTransparence", {"ebtNone", "ebtInactive", "ebtAlways", "ebtHideInactive", "ebtHideUnselected"},
                  &C::ButtonTransparence,
                  [](C& c, qint64 v) { c.SetButtonTransparence(ClampEnum(v, ebtHideUnselected, ebtNone)); }, ebtNone);
    // 0xF sets the four low bits, one for each of the four listed edges, so by default every edge
    // is on.
    b.Set("Edges", {"edgLeft", "edgTop", "edgRight", "edgBottom"}, &C::Edges, &C::SetEdges, 0xFu);
    b.Boolean("HotTrack", &C::HotTrack, &C::SetHotTrack, false);
    b.Boolean("Shadow", &C::Shadow, &C::SetShadow, false);
})

TdxEditStyleController::TdxEditStyleController(TComponent* owner) : TComponent(owner) {}

// The loop walks a copy because SetStyleController(nullptr) removes each editor from editors_
// while the loop runs.
TdxEditStyleController::~TdxEditStyleController() {
    for (TdxInplaceEdit* e : QList<TdxInplaceEdit*>(editors_)) e->SetStyleController(nullptr);
}

// Editors without a widget are skipped here; they take the style later, when UpdateWidget calls
// applyStyle.
void TdxEditStyleController::changed() {
    for (TdxInplaceEdit* e : QList<TdxInplaceEdit*>(editors_))
        if (e->HasWidget()) e->applyStyle(e->Widget());
}

// --- TdxInplaceEdit ------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxInplaceEdit, TDBEditBase, [](TClassBuilder<TdxInplaceEdit>& b) {
    using C = TdxInplaceEdit;
    b.Enumeration("Alignment", AlignmentIdents(), &C::Alignment,
                  [](C& c, qint64 v) { c.SetAlignment(ClampEnum(v, taCenter, taLeftJustify)); }, taLeftJustify);
    b.Boolean("AutoSelect", &C::AutoSelect, &C::AutoSelect, true);
    b.Boolean("AutoSize", &C::AutoSize, &C::AutoSize, true);
    b.Enumeration("CharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"}, &C::CharCase,
                  [](C& c, qint64 v) { c.CharCase = ClampEnum(v, ecLowerCase, ecNormal); }, ecNormal);
    b.Boolean("HideSelection", &C::HideSelection, &C::HideSelection, true);
    b.Integer("MaxLength", &C::MaxLength, 0);
    b.IdentInteger("Color", ColorIdents(), &C::Color, &C::SetColor, clWindow);
    b.Component(
        "StyleController", [](const C& c) -> TComponent* { return c.StyleController(); },
        [](C& c, TComponent* s) { c.SetStyleController(dynamic_cast<TdxEditStyleController*>(s)); });
})

TdxInplaceEdit::TdxInplaceEdit(TComponent* owner) : TDBEditBase(owner) { SetBounds(0, 0, 121, 21); }

// Leaving the controller here keeps its editors_ list from holding a pointer to a destroyed
// editor.
TdxInplaceEdit::~TdxInplaceEdit() { SetStyleController(nullptr); }

// The same controller is a no-op. Otherwise the editor leaves the old controller's list and drops
// its free notification, joins the new one's, and then reports the change through Changed().
void TdxInplaceEdit::SetStyleController(TdxEditStyleController* controller) {
    if (controller == styleController_) return;
    if (styleController_) {
        styleController_->editors_.removeAll(this);
        RemoveFreeNotification(styleController_);
    }
    styleController_ = controller;
    if (controller) {
        controller->editors_.append(this);
        FreeNotification(controller);
    }
    Changed();
}

// Only the pointer is cleared; the controller that is going away does not have its list touched
// from here.
void TdxInplaceEdit::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == styleController_) styleController_ = nullptr;
    TDBEditBase::Notification(component, operation);
}

QString TdxInplaceEdit::DisplayValue() const { return FieldText(); }

// The result is null before the widget exists and for subclasses whose widget is not a QLineEdit
// (memo, combo boxes, check box, label).
QLineEdit* TdxInplaceEdit::lineEdit() { return HasWidget() ? qobject_cast<QLineEdit*>(Widget()) : nullptr; }

QWidget* TdxInplaceEdit::CreateWidget(QWidget* parent) {
    QLineEdit* e = makeLineEdit(parent);
    // After Enter the editor keeps focus and its typed text stays. Only once focus has left is the
    // text swapped back to the display value.
    QObject::connect(e, &QLineEdit::editingFinished, e, Guarded([this] {
        // Leaving the editor shows the painted value again.
        if (QLineEdit* l = lineEdit(); l && !l->hasFocus()) l->setText(DisplayValue());
    }));
    return e;
}

void TdxInplaceEdit::applyStyle(QWidget* w) {
    if (!w) return;
    // Without a controller, the editor is drawn as xbs3D.
    const TdxEditBorderStyle style = styleController_ ? styleController_->BorderStyle() : xbs3D;
    if (auto* f = qobject_cast<QFrame*>(w)) {
        // xbsNone gives no frame, xbs3D a styled panel, and every other style a box. Only xbsThick
        // doubles the line width to 2.
        f->setFrameShape(style == xbsNone ? QFrame::NoFrame : style == xbs3D ? QFrame::StyledPanel : QFrame::Box);
        f->setLineWidth(style == xbsThick ? 2 : 1);
    }
    if (auto* l = qobject_cast<QLineEdit*>(w)) l->setFrame(style != xbsNone);
}

void TdxInplaceEdit::UpdateWidget() {
    TDBEditBase::UpdateWidget();
    applyStyle(Widget());
    if (QLineEdit* e = lineEdit()) {
        e->setReadOnly(readOnlyNow());
        e->setMaxLength(typingLimit(MaxLength));
        // Any alignment other than right or center falls back to left.
        e->setAlignment(Alignment() == taRightJustify ? Qt::AlignRight
                        : Alignment() == taCenter   ? Qt::AlignHCenter
                                                    : Qt::AlignLeft);
        ShowEditText();
    }
}

void TdxInplaceEdit::ShowEditText() {
    QLineEdit* e = lineEdit();
    if (!e) return;
    // While the user types, the edit text; otherwise the painted value.
    const QString t = e->hasFocus() || Pending() ? EditText() : DisplayValue();
    if (e->text() != t) e->setText(t);
}

// --- text editors -------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBEdit>& b) {
    b.Char("PasswordChar", &TdxDBEdit::PasswordChar, &TdxDBEdit::PasswordChar, u'\0');
})

JA_DEFINE_CLASS(TdxDBMaskEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBMaskEdit>& b) {
    b.String("EditMask", &TdxDBMaskEdit::EditMask);
    b.Boolean("IgnoreMaskBlank", &TdxDBMaskEdit::IgnoreMaskBlank, &TdxDBMaskEdit::IgnoreMaskBlank, false);
})

void TdxDBMaskEdit::UpdateWidget() {
    TdxInplaceEdit::UpdateWidget();
    // The library's masks ("!99/99/0000;1;_") share the character classes
    // that matter here with Qt's; the first section is the mask itself.
    if (QLineEdit* e = lineEdit()) {
        // Only the first ';'-separated section is used. The save-literals and blank-character
        // sections are dropped, so Qt's default blank applies.
        const QString mask = EditMask.section(u';', 0, 0);
        QString qt;
        for (QChar c : mask) {
            // Delphi-style mask characters are translated here. The case switches '!', '>' and '<'
            // are dropped, and '0' and '9' swap because the two mask languages give required and
            // optional digits opposite characters. For example, "!99/99/0000;1;_" becomes
            // "00/00/9999".
            if (c == u'!' || c == u'>' || c == u'<') continue;
            if (c == u'0') qt += u'9';
            else if (c == u'9') qt += u'0';
            else qt += c;
        }
        e->setInputMask(qt);
    }
}

JA_DEFINE_CLASS(TdxDBMRUEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBMRUEdit>& b) {
    b.Strings("Items", TStringList::StaticClass(), [](const TdxDBMRUEdit& c) { return c.Items(); });
    b.Integer("MaxItemCount", &TdxDBMRUEdit::MaxItemCount, 7);
    b.Boolean("ShowEllipsis", &TdxDBMRUEdit::ShowEllipsis, &TdxDBMRUEdit::ShowEllipsis, true);
})

TdxDBMRUEdit::TdxDBMRUEdit(TComponent* owner) : TdxInplaceEdit(owner), items_(std::make_unique<TStringList>()) {}
TdxDBMRUEdit::~TdxDBMRUEdit() = default;
TStrings* TdxDBMRUEdit::Items() const { return items_.get(); }

// --- memo -----------------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBMemo, TdxInplaceEdit, [](TClassBuilder<TdxDBMemo>& b) {
    using C = TdxDBMemo;
    b.Enumeration("ScrollBars", ScrollStyleIdents(), &C::ScrollBars,
                  [](C& c, qint64 v) { c.ScrollBars = ClampEnum(v, ssBoth, ssNone); }, ssNone);
    b.Boolean("WantReturns", &C::WantReturns, &C::WantReturns, true);
    b.Boolean("WantTabs", &C::WantTabs, &C::WantTabs, false);
    b.Boolean("WordWrap", &C::WordWrap, &C::WordWrap, true);
})

TdxDBMemo::TdxDBMemo(TComponent* owner) : TdxInplaceEdit(owner) { SetBounds(0, 0, 185, 89); }

QWidget* TdxDBMemo::CreateWidget(QWidget* parent) { return makeMemo(parent); }

void TdxDBMemo::UpdateWidget() {
    TdxInplaceEdit::UpdateWidget();
    updateMemo(WordWrap);
}

// The memo's widget is no QLineEdit, so it bypasses the base's focus test and always shows
// EditText().
void TdxDBMemo::ShowEditText() { ShowFieldMemo(Widget(), EditText()); }

// --- date and time ------------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBDateEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBDateEdit>& b) {
    using C = TdxDBDateEdit;
    // 0x3 sets both listed buttons, today and clear.
    b.Set("DateButtons", {"btnToday", "btnClear"}, &C::DateButtons, &C::DateButtons, 0x3u);
    b.Enumeration("DateOnError", {"deNoChange", "deToday", "deNull"}, &C::DateOnError,
                  [](C& c, qint64 v) { c.DateOnError = ClampEnum(v, deNull, deNoChange); }, deNoChange);
    b.Boolean("SaveTime", &C::SaveTime, &C::SaveTime, true);
    b.Boolean("UseEditMask", &C::UseEditMask, &C::UseEditMask, false);
})

TdxDBDateEdit::TdxDBDateEdit(TComponent* owner) : TdxInplaceEdit(owner) {}

// A null field, or no field at all, shows empty. A value stored as a string is shown through the
// field's own text. Any other value shows its date part only, so the time of day never appears.
QString TdxDBDateEdit::FieldText() const {
    TField* f = Field();
    if (!f || f->IsNull()) return QString();
    const QVariant v = f->Value();
    if (v.typeId() == QMetaType::QString) return f->Text();
    return DateToStr(f->AsDateTime().date());
}

QString TdxDBDateEdit::DisplayValue() const { return FieldText(); }

void TdxDBDateEdit::UpdateWidget() {
    TdxInplaceEdit::UpdateWidget();
    // '_' is the blank of this mask. An untouched editor therefore reads "__.__.____", which
    // WriteFieldValue treats as empty.
    if (QLineEdit* e = lineEdit()) e->setInputMask(UseEditMask ? QStringLiteral("99.99.9999;_") : QString());
}

void TdxDBDateEdit::WriteFieldValue() {
    TField* f = Field();
    if (!f) return;
    QString text = EditText().trimmed();
    // Trimming and then removing '_' turns an untouched mask, "__.__.____", into ".."; that, or
    // plain empty text, clears the field instead of parsing a date.
    if (text.remove(u'_') == QLatin1String("..") || text.isEmpty()) return f->Clear();
    QDate d = StrToDate(text);
    QDateTime dt(d, QTime(0, 0));
    // A date editor edits the date only: the time of day already in the
    // field stays, also without SaveTime (the time is then a time editor's
    // business, and it writes only when the user changed it).
    if (!f->IsNull() && f->DataType() == ftDateTime) dt.setTime(f->AsDateTime().time());
    // Date-like fields get the date-time: midnight for ftDate and ftTimeStamp, and the kept time
    // for ftDateTime. Any other field type gets the date as text.
    if (f->DataType() == ftDate || f->DataType() == ftDateTime || f->DataType() == ftTimeStamp) f->SetAsDateTime(dt);
    else f->SetText(DateToStr(d));
}

JA_DEFINE_CLASS(TdxDBTimeEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBTimeEdit>& b) {
    using C = TdxDBTimeEdit;
    b.Enumeration("TimeEditFormat", {"tfHourMinSec", "tfHourMin", "tfHour"}, &C::TimeEditFormat,
                  [](C& c, qint64 v) { c.TimeEditFormat = ClampEnum(v, tfHour, tfHourMinSec); }, tfHourMinSec);
    b.Boolean("UseCtrlIncrement", &C::UseCtrlIncrement, &C::UseCtrlIncrement, false);
})

TdxDBTimeEdit::TdxDBTimeEdit(TComponent* owner) : TdxInplaceEdit(owner) {}

// With the time 9:05:07, tfHourMin shows "9:05", tfHour shows "9", and any other format shows
// "9:05:07".
QString TdxDBTimeEdit::FieldText() const {
    TField* f = Field();
    if (!f || f->IsNull()) return QString();
    const QTime t = f->AsDateTime().time();
    switch (TimeEditFormat) {
    case tfHourMin: return t.toString(QStringLiteral("H:mm"));
    case tfHour: return t.toString(QStringLiteral("H"));
    default: return t.toString(QStringLiteral("H:mm:ss"));
    }
}

QString TdxDBTimeEdit::DisplayValue() const { return FieldText(); }

void TdxDBTimeEdit::WriteFieldValue() {
    TField* f = Field();
    if (!f) return;
    const QString text = EditText().trimmed();
    if (text.isEmpty()) return f->Clear();
    // The formats are tried from longest to shortest. "14:30" fails "H:mm:ss" and parses as
    // "H:mm". Text that fits none of the three formats raises an exception naming the field.
    QTime t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!t.isValid()) t = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!t.isValid()) t = QTime::fromString(text, QStringLiteral("H"));
    if (!t.isValid()) throw Exception(dbvalue::NotValidText(text, ftTime, f->DisplayName()));
    // The date part of a date-time field stays.
    QDateTime dt = f->IsNull() ? QDateTime(QDate(1899, 12, 30), t) : f->AsDateTime();
    dt.setTime(t);
    f->SetAsDateTime(dt);
}

// --- check edit -----------------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBCheckEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBCheckEdit>& b) {
    using C = TdxDBCheckEdit;
    b.Boolean("AllowGrayed", &C::AllowGrayed, &C::AllowGrayed, false);
    b.String("Caption", &C::Caption, &C::SetCaption);
    // ValueChecked is written only when it differs from "True", and ValueUnchecked below only when
    // it differs from "False".
    b.String("ValueChecked", &C::ValueChecked).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->ValueChecked != QLatin1String("True");
    };
    b.String("ValueGrayed", &C::ValueGrayed);
    b.String("ValueUnchecked", &C::ValueUnchecked).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->ValueUnchecked != QLatin1String("False");
    };
})

TdxDBCheckEdit::TdxDBCheckEdit(TComponent* owner) : TdxInplaceEdit(owner) {}

// The edit text is the value string matching the state, with ValueGrayed standing in for every
// state other than checked or unchecked. AllowGrayed decides whether the box may show that third
// state.
void TdxDBCheckEdit::ShowFieldValue() {
    state_ = fieldCheckState(ValueChecked, ValueUnchecked, false);
    setEditText(state_ == cbChecked ? ValueChecked : state_ == cbUnchecked ? ValueUnchecked : ValueGrayed);
    showCheckState(state_, AllowGrayed);
}

void TdxDBCheckEdit::WriteFieldValue() { writeCheckState(state_, ValueChecked, ValueUnchecked); }

// The result of checkByUser goes back to the widget's callback, so the check box can tell whether
// the click was accepted.
bool TdxDBCheckEdit::SetCheckedByUser(bool checked) {
    return checkByUser(state_, checked, checked ? ValueChecked : ValueUnchecked);
}

QWidget* TdxDBCheckEdit::CreateWidget(QWidget* parent) {
    return makeCheckBox(parent, [this](bool on) { return SetCheckedByUser(on); });
}

void TdxDBCheckEdit::UpdateWidget() {
    TdxInplaceEdit::UpdateWidget();
    auto* c = static_cast<QCheckBox*>(Widget());
    c->setText(Caption());
    // A read-only editor lets mouse clicks pass through, so the box cannot be toggled with the
    // mouse.
    c->setAttribute(Qt::WA_TransparentForMouseEvents, readOnlyNow());
    ShowFieldValue();
}

// --- image edit (value list) ---------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBImageEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBImageEdit>& b) {
    using C = TdxDBImageEdit;
    b.Boolean("DefaultImages", &C::DefaultImages, &C::DefaultImages, true);
    b.Strings("Descriptions", TStringList::StaticClass(), [](const C& c) { return c.Descriptions(); });
    b.Strings("ImageIndexes", TStringList::StaticClass(), [](const C& c) { return c.ImageIndexes(); });
    b.Boolean("MultiLineText", &C::MultiLineText, &C::MultiLineText, false);
    b.Boolean("ShowDescription", &C::ShowDescription, &C::ShowDescription, false);
    b.Strings("Values", TStringList::StaticClass(), [](const C& c) { return c.Values(); });
})

TdxDBImageEdit::TdxDBImageEdit(TComponent* owner)
    : TdxInplaceEdit(owner), descriptions_(std::make_unique<TStringList>()),
      imageIndexes_(std::make_unique<TStringList>()), values_(std::make_unique<TStringList>()) {}
TdxDBImageEdit::~TdxDBImageEdit() = default;
TStrings* TdxDBImageEdit::Descriptions() const { return descriptions_.get(); }
TStrings* TdxDBImageEdit::ImageIndexes() const { return imageIndexes_.get(); }
TStrings* TdxDBImageEdit::Values() const { return values_.get(); }

// Values and Descriptions pair up by index. With Values {"A","B"} and Descriptions {"Active"}, "A"
// shows "Active", while "B" (no description) and any text not in Values show as typed.
QString TdxDBImageEdit::DisplayValue() const {
    const int i = values_->IndexOf(EditText());
    return i >= 0 && i < descriptions_->Count() ? descriptions_->Strings(i) : EditText();
}

bool TdxDBImageEdit::SelectByUser(int index) {
    // An index outside Values is refused before pickByUser is reached.
    return index >= 0 && index < values_->Count() && pickByUser(values_->Strings(index));
}

QWidget* TdxDBImageEdit::CreateWidget(QWidget* parent) {
    return makePickList(parent, [this](int i) { return SelectByUser(i); });
}

void TdxDBImageEdit::UpdateWidget() {
    TdxInplaceEdit::UpdateWidget();
    auto* c = static_cast<QComboBox*>(Widget());
    // Signals are blocked while the list is rebuilt, so clearing and refilling it are not reported
    // through the combo box's signals.
    c->blockSignals(true);
    c->clear();
    for (int i = 0; i < values_->Count(); ++i)
        c->addItem(i < descriptions_->Count() ? descriptions_->Strings(i) : values_->Strings(i));
    c->setEnabled(Enabled() && !readOnlyNow());
    c->blockSignals(false);
    ShowEditText();
}

void TdxDBImageEdit::ShowEditText() {
    auto* c = static_cast<QComboBox*>(Widget());
    c->blockSignals(true);
    // A value not in the list gives index -1, which leaves the combo box with no current item.
    c->setCurrentIndex(values_->IndexOf(EditText()));
    c->blockSignals(false);
}

// --- spin, pick, calc -------------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBSpinEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBSpinEdit>& b) {
    using C = TdxDBSpinEdit;
    b.Boolean("EditorEnabled", &C::EditorEnabled, &C::EditorEnabled, true);
    // Increment is written only when it is not 1, and MaxValue and MinValue only when they are
    // nonzero.
    b.Float("Increment", &C::Increment, &C::Increment).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->Increment != 1;
    };
    b.Float("MaxValue", &C::MaxValue, &C::MaxValue).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->MaxValue != 0;
    };
    b.Float("MinValue", &C::MinValue, &C::MinValue).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->MinValue != 0;
    };
    b.Enumeration("ValueType", {"vtInt", "vtFloat"}, &C::ValueType,
                  [](C& c, qint64 v) { c.ValueType = ClampEnum(v, vtFloat, vtInt); }, vtInt);
})

JA_DEFINE_CLASS(TdxDBPickEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBPickEdit>& b) {
    using C = TdxDBPickEdit;
    b.Boolean("DropDownListStyle", &C::DropDownListStyle, &C::DropDownListStyle, false);
    b.Integer("DropDownRows", &C::DropDownRows, 7);
    b.Strings("Items", TStringList::StaticClass(), [](const C& c) { return c.Items(); });
})

TdxDBPickEdit::TdxDBPickEdit(TComponent* owner) : TdxInplaceEdit(owner), items_(std::make_unique<TStringList>()) {
    // Any change to the item list reports a change of the editor.
    items_->OnChange = [this](TStrings*) { Changed(); };
}
// Clearing the callback first stops the list from calling back into this editor while it is being
// destroyed.
TdxDBPickEdit::~TdxDBPickEdit() { items_->OnChange = nullptr; }
TStrings* TdxDBPickEdit::Items() const { return items_.get(); }

QWidget* TdxDBPickEdit::CreateWidget(QWidget* parent) { return makeTextCombo(parent); }

void TdxDBPickEdit::UpdateWidget() {
    TdxInplaceEdit::UpdateWidget();
    auto* c = static_cast<QComboBox*>(Widget());
    c->blockSignals(true);
    c->clear();
    c->addItems(items_->ToStringList());
    // A DropDownRows of zero or less still shows one row.
    c->setMaxVisibleItems(qMax(1, DropDownRows));
    // With DropDownListStyle the text cannot be typed, so only the list sets the value.
    c->lineEdit()->setReadOnly(readOnlyNow() || DropDownListStyle);
    c->blockSignals(false);
    ShowEditText();
}

void TdxDBPickEdit::ShowEditText() {
    auto* c = static_cast<QComboBox*>(Widget());
    c->blockSignals(true);
    if (c->currentText() != EditText()) c->setEditText(EditText());
    c->blockSignals(false);
}

JA_DEFINE_CLASS(TdxDBCalcEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBCalcEdit>& b) {
    using C = TdxDBCalcEdit;
    b.Boolean("BeepOnError", &C::BeepOnError, &C::BeepOnError, true);
    b.Integer("Precision", &C::Precision, 0);
    b.Boolean("QuickClose", &C::QuickClose, &C::QuickClose, false);
})

TdxDBCalcEdit::TdxDBCalcEdit(TComponent* owner) : TdxInplaceEdit(owner) {}

// --- graphic edit -------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBGraphicEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBGraphicEdit>& b) {
    using C = TdxDBGraphicEdit;
    b.Boolean("Center", &C::Center, &C::SetCenter, true);
    b.String("CustomFilter", &C::CustomFilter);
    b.Boolean("DblClickActivate", &C::DblClickActivate, &C::DblClickActivate, true);
    b.Boolean("QuickDraw", &C::QuickDraw, &C::QuickDraw, false);
    b.Boolean("Stretch", &C::Stretch, &C::SetStretch, false);
})

TdxDBGraphicEdit::TdxDBGraphicEdit(TComponent* owner) : TdxInplaceEdit(owner) {
    SetBounds(0, 0, 105, 105);
    // loading_ is set while the picture is being read from the field or restored, so those loads
    // are not taken for user changes.
    picture_.OnChange = [this] {
        if (loading_) return;
        // A picture assigned from outside (the picture dialog) goes into the
        // field when the record is being edited.
        TDataSource* s = DataSource();
        // Outside edit or insert state, an outside change only refreshes the display and does not
        // touch the field.
        if (Field() && s && (s->State() == dsEdit || s->State() == dsInsert)) PictureChanged();
        else if (HasWidget()) UpdateWidget();
    };
}

void TdxDBGraphicEdit::ShowFieldValue() { readFieldPicture(picture_, loading_); }

void TdxDBGraphicEdit::WriteFieldValue() { writeFieldPicture(picture_); }

bool TdxDBGraphicEdit::PictureChanged() {
    // A copy is taken first because putting the record into edit state may reload the field into
    // picture_. The lambda puts the copy back under loading_, so OnChange does not run again.
    const QByteArray keep = picture_.Data();
    // Edit() may have re-read the field into the picture; put ours back.
    const bool taken = takeByUser([&] {
        loading_ = true;
        picture_.SetData(keep);
        loading_ = false;
    });
    // When the change is refused, the field is re-read so the editor shows the stored picture
    // again.
    if (!taken) ShowFieldValue();
    return taken;
}

QWidget* TdxDBGraphicEdit::CreateWidget(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    l->setAutoFillBackground(true);
    return l;
}

void TdxDBGraphicEdit::UpdateWidget() {
    TdxInplaceEdit::UpdateWidget();
    auto* l = static_cast<QLabel*>(Widget());
    l->setScaledContents(stretch_);
    l->setAlignment(center_ ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    const QImage img = picture_.DisplayImage();
    // A null image sets an empty pixmap, which clears the label.
    l->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

// --- popup edit -----------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBPopupEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBPopupEdit>& b) {
    using C = TdxDBPopupEdit;
    b.Boolean("HideEditCursor", &C::HideEditCursor, &C::HideEditCursor, false);
    b.Boolean("PopupAutoSize", &C::PopupAutoSize, &C::PopupAutoSize, true);
    b.Boolean("PopupClientEdge", &C::PopupClientEdge, &C::PopupClientEdge, false);
    b.Component("PopupControl", &C::PopupControl, &C::SetPopupControl);
    b.Enumeration("PopupFormBorderStyle", {"pbsDialog", "pbsDialogHelp", "pbsSimple", "pbsSysPanel"},
                  &C::PopupFormBorderStyle,
                  [](C& c, qint64 v) { c.PopupFormBorderStyle = ClampEnum(v, pbsSysPanel, pbsDialog); }, pbsDialog);
    b.String("PopupFormCaption", &C::PopupFormCaption);
    b.Integer("PopupHeight", &C::PopupHeight, 200);
    b.Integer("PopupMinHeight", &C::PopupMinHeight, 0);
    b.Integer("PopupMinWidth", &C::PopupMinWidth, 0);
    b.Boolean("PopupSizeable", &C::PopupSizeable, &C::PopupSizeable, true);
    b.Integer("PopupWidth", &C::PopupWidth, 250);
})

TdxDBPopupEdit::TdxDBPopupEdit(TComponent* owner) : TdxInplaceEdit(owner) {}

TdxDBPopupEdit::~TdxDBPopupEdit() {
    // The hosted widget belongs to someone else: hand it back before the
    // drop-down window goes.
    restoreContent();
    // The window is created with no parent in PopupWindow, so only this editor deletes it.
    delete window_.data();
}

// The free notification follows the current control, so Notification can clear the pointer when
// that component goes.
void TdxDBPopupEdit::SetPopupControl(TComponent* c) {
    if (popupControl_) RemoveFreeNotification(popupControl_);
    popupControl_ = c;
    if (c) FreeNotification(c);
}

void TdxDBPopupEdit::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == popupControl_) popupControl_ = nullptr;
    TdxInplaceEdit::Notification(component, operation);
}

void TdxDBPopupEdit::SetPopupWidget(QWidget* w) { popupWidget_ = w; }

// Nothing happens unless the content currently sits in the drop-down window. It goes back into its
// home parent's box layout at the remembered index, or is appended to another kind of layout, or
// is only reparented when the parent has no layout.
void TdxDBPopupEdit::restoreContent() {
    QWidget* content = PopupContent();
    if (!content || !window_ || content->parentWidget() != window_) return;
    window_->layout()->removeWidget(content);
    content->setParent(homeParent_);
    if (homeParent_) {
        if (auto* box = qobject_cast<QBoxLayout*>(homeParent_->layout()))
            box->insertWidget(homeIndex_ < 0 ? box->count() : homeIndex_, content);
        else if (homeParent_->layout())
            homeParent_->layout()->addWidget(content);
        content->show();
    }
    // Clearing the home marks the content as returned, so the next DropDown records its place
    // afresh.
    homeParent_ = nullptr;
    homeIndex_ = -1;
}

// An explicitly set widget wins over PopupControl. A control that is not a TWidgetControl yields
// no content.
QWidget* TdxDBPopupEdit::PopupContent() const {
    if (popupWidget_) return popupWidget_;
    if (auto* c = dynamic_cast<TWidgetControl*>(popupControl_)) return c->Widget();
    return nullptr;
}

QWidget* TdxDBPopupEdit::PopupWindow() {
    if (!window_) {
        // Qt::Popup makes a top-level window that Qt hides when the user clicks outside it.
        auto* w = new QFrame(nullptr, Qt::Popup);
        w->setFrameShape(QFrame::StyledPanel);
        auto* lay = new QVBoxLayout(w);
        lay->setContentsMargins(1, 1, 1, 1);
        w->resize(PopupWidth, PopupHeight);
        window_ = w;
    }
    return window_;
}

bool TdxDBPopupEdit::DroppedDown() const { return window_ && window_->isVisible(); }

void TdxDBPopupEdit::DropDown() {
    QWidget* win = PopupWindow();
    // The minimums act as lower bounds. For example, PopupWidth 250 with PopupMinWidth 300 opens
    // 300 wide.
    win->resize(qMax(PopupWidth, PopupMinWidth), qMax(PopupHeight, PopupMinHeight));
    if (QWidget* content = PopupContent(); content && content->parentWidget() != win) {
        // The home parent and layout index are recorded before the move so restoreContent can put
        // the content back in the same slot.
        homeParent_ = content->parentWidget();
        homeIndex_ = homeParent_ && homeParent_->layout() ? homeParent_->layout()->indexOf(content) : -1;
        content->setParent(win);
        win->layout()->addWidget(content);
        content->show();
    }
    QString text = EditText();
    if (OnPopup) OnPopup(this, text);
    // The window opens just below the editor's bottom-left corner, in screen coordinates.
    if (HasWidget()) win->move(Widget()->mapToGlobal(QPoint(0, Widget()->height())));
    win->show();
}

void TdxDBPopupEdit::CloseUp(bool accept) {
    QString text = EditText();
    // The handler runs before the window hides and the content goes back, so it still sees the
    // drop-down as it was.
    if (OnCloseUp) OnCloseUp(this, text, accept);
    if (window_) window_->hide();
    // The drop-down's content is someone else's (the picker's tree): put it
    // back where it was, so its own window keeps it.
    restoreContent();
    // Accepted: show what the field holds now (the handler may have written
    // a key that the lookup turns into text).
    if (accept) ShowFieldValue();
}

void TdxDBPopupEdit::UpdateWidget() {
    TdxInplaceEdit::UpdateWidget();
    // These flags can only force read-only on; they never undo a read-only state set by the base.
    if (QLineEdit* e = lineEdit(); e && (TextReadOnly || HideEditCursor)) e->setReadOnly(true);
}

QWidget* TdxDBPopupEdit::CreateWidget(QWidget* parent) {
    QWidget* w = TdxInplaceEdit::CreateWidget(parent);
    auto* e = static_cast<QLineEdit*>(w);
    // The trailing action toggles the drop-down: while open it closes it and accepts, otherwise it
    // opens it.
    QAction* drop = e->addAction(QIcon(), QLineEdit::TrailingPosition);
    drop->setText(QStringLiteral("▼"));
    QObject::connect(drop, &QAction::triggered, e, Guarded([this] {
        if (DroppedDown()) CloseUp(true);
        else DropDown();
    }));
    return w;
}

// --- lookup edit ---------------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TdxDBLookupEdit, TdxInplaceEdit, [](TClassBuilder<TdxDBLookupEdit>& b) {
    using C = TdxDBLookupEdit;
    b.Boolean("ClearKey", &C::ClearKey, &C::ClearKey, false);
    b.Integer("DropDownRows", &C::DropDownRows, 7);
    b.Integer("DropDownWidth", &C::DropDownWidth, 0);
    b.String("KeyFieldName", &C::KeyFieldName);
    b.String("ListFieldName", &C::ListFieldName);
})

TdxDBLookupEdit::TdxDBLookupEdit(TComponent* owner) : TdxInplaceEdit(owner) {}

// A missing field, or one that is not a lookup field, gives an empty list. The stored key and list
// names are used only when both are set and both exist in the lookup dataset. Otherwise the
// field's own lookup setup is used, with only its first key, so "ID;CODE" uses "ID".
QList<QPair<QVariant, QString>> TdxDBLookupEdit::ListItems() const {
    TField* f = Field();
    if (!f || !f->Lookup()) return {};
    TDataSet* ds = f->LookupDataSet();
    // The stored names are used when the lookup dataset has them.
    const bool own = ds && !KeyFieldName.isEmpty() && !ListFieldName.isEmpty() && ds->FindField(KeyFieldName) &&
                     ds->FindField(ListFieldName);
    if (own) return DataSetListItems(ds, KeyFieldName, ListFieldName);
    return DataSetListItems(ds, f->LookupKeyFields.section(u';', 0, 0), f->LookupResultField);
}

QString TdxDBLookupEdit::FieldText() const {
    TField* f = Field();
    return f ? f->DisplayText() : QString();
}

// The items are read afresh, so index i means the i-th entry of the current list. A missing or
// read-only key field refuses the pick.
bool TdxDBLookupEdit::SelectByUser(int index) {
    const auto items = ListItems();
    if (index < 0 || index >= items.size()) return false;
    // The key field must be writable too: the lookup field only shows it.
    TField* key = LookupKeyField(Field());
    if (!key || key->ReadOnly) return false;
    return pickKeyByUser(items[index].first, items[index].second);
}

void TdxDBLookupEdit::WriteFieldValue() { writePickedKey(LookupKeyField(Field())); }

QWidget* TdxDBLookupEdit::CreateWidget(QWidget* parent) {
    return makePickList(parent, [this](int i) { return SelectByUser(i); });
}

void TdxDBLookupEdit::UpdateWidget() {
    TdxInplaceEdit::UpdateWidget();
    auto* c = static_cast<QComboBox*>(Widget());
    c->blockSignals(true);
    c->clear();
    // Only the labels go into the combo box, in ListItems() order, which is the order SelectByUser
    // indexes.
    for (const auto& item : ListItems()) c->addItem(item.second);
    c->setMaxVisibleItems(qMax(1, DropDownRows));
    c->setEnabled(Enabled() && !readOnlyNow());
    c->blockSignals(false);
    ShowEditText();
}

void TdxDBLookupEdit::ShowEditText() {
    auto* c = static_cast<QComboBox*>(Widget());
    c->blockSignals(true);
    // The entry is matched by its label text. No match gives -1 and clears the current item.
    c->setCurrentIndex(c->findText(EditText()));
    c->blockSignals(false);
}
