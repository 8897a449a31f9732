/*
 * Binds visual controls to one field of a data set through a TFieldDataLink that TDBBinding owns,
 * and lets the user edit, pick or navigate records through the realised Qt widgets. Editors
 * derived from TDBEditBase keep an edit buffer: link data and active changes run dataChanged,
 * which reloads the buffer from the field (ShowFieldValue) and refreshes the widget, while user
 * input goes through UserModified, which enters edit state and marks the link modified.
 * UserFinished or a one-shot pick then calls UpdateRecord, the link raises OnUpdateData, and
 * writeForLink calls the subclass's WriteFieldValue. The flags showing_ and modifying_ stop the
 * notifications the link raises during these steps from overwriting the buffer. TDBText,
 * TDBNavigator and TOpenPictureDialog use the same binding or stream machinery without the edit
 * buffer.
 */
#include "platform/ui/DBCtrls.h"
#include "platform/ui/FieldMemo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "platform/classes/Strings.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

// --- TDBBinding -------------------------------------------------------------------------

TDBBinding::TDBBinding(TComponent* control) : control_(control), link_(std::make_unique<TFieldDataLink>()) {}

// The callbacks are cleared before the link is detached, so any notification raised while
// detaching reaches no lambda that captures the control being destroyed.
TDBBinding::~TDBBinding() {
    link_->OnDataChange = nullptr;
    link_->OnEditingChange = nullptr;
    link_->OnUpdateData = nullptr;
    link_->OnActiveChange = nullptr;
    link_->SetDataSource(nullptr);
}

QString TDBBinding::DataField() const { return link_->FieldName(); }
void TDBBinding::SetDataField(const QString& name) { link_->SetFieldName(name); }
TDataSource* TDBBinding::DataSource() const { return link_->DataSource(); }
TField* TDBBinding::Field() const { return link_->Field(); }

// Free notification moves with the source: the old source drops it before the switch and the new
// one gets it after, so the owner's Notification(opRemove) arrives when the bound source is freed.
// The same source returns early and leaves the registration as it is.
void TDBBinding::SetDataSource(TDataSource* source) {
    if (source == link_->DataSource()) return;
    if (link_->DataSource()) control_->RemoveFreeNotification(link_->DataSource());
    link_->SetDataSource(source);
    if (source) control_->FreeNotification(source);
}

// Only the currently bound source unbinds the link; a null or unrelated component is ignored.
// Owners call this from their Notification on opRemove.
void TDBBinding::SourceRemoved(TComponent* component) {
    if (component && component == link_->DataSource()) link_->SetDataSource(nullptr);
}

namespace {
// DataSource and DataField, as every data-aware class publishes them.
template <class C>
void bindingProperties(TClassBuilder<C>& b) {
    // The DataSource setter casts with dynamic_cast, so a streamed component that is not a
    // TDataSource binds to null, which leaves the control unbound.
    b.String("DataField", &C::DataField, &C::SetDataField);
    b.Component(
        "DataSource", [](const C& c) -> TComponent* { return c.DataSource(); },
        [](C& c, TComponent* s) { c.SetDataSource(dynamic_cast<TDataSource*>(s)); });
}
}  // namespace

// --- TDBEditBase --------------------------------------------------------------------------

JA_DEFINE_CLASS(TDBEditBase, TWinControl, [](TClassBuilder<TDBEditBase>& b) {
    bindingProperties(b);
    b.Boolean("ReadOnly", &TDBEditBase::ReadOnly, &TDBEditBase::SetReadOnly, false);
    // The default of true matches the constructor's SetTabStop(true), so a stored form omits
    // TabStop unless it was turned off.
    b.Boolean("TabStop", &TDBEditBase::TabStop, &TDBEditBase::SetTabStop, true);
})

TDBEditBase::TDBEditBase(TComponent* owner) : TWinControl(owner), binding_(this) {
    SetTabStop(true);
    // Data and active changes reload the buffer; an editing change only refreshes the widget,
    // whose read-only look depends on the edit state; the link's update request writes the buffer
    // into the field.
    TFieldDataLink& l = binding_.Link();
    l.OnDataChange = [this] { dataChanged(); };
    l.OnActiveChange = [this] { dataChanged(); };
    l.OnEditingChange = [this] { if (HasWidget()) UpdateWidget(); };
    l.OnUpdateData = [this] { writeForLink(); };
}

TDBEditBase::~TDBEditBase() = default;

void TDBEditBase::SetDataSource(TDataSource* source) {
    binding_.SetDataSource(source);
    // Rebinding reloads at once, so the editor shows the new source's field instead of the text
    // left from the old one.
    dataChanged();
}

void TDBEditBase::SetReadOnly(bool on) {
    readOnly_ = on;
    // The flag is also handed to the link, so the link itself treats the field as not writable.
    binding_.Link().ReadOnly = on;
    Changed();
}

void TDBEditBase::Notification(TComponent* component, TOperation operation) {
    // The binding is cleared before the base handles the removal, so no later step reaches a freed
    // data source through the link.
    if (operation == TOperation::opRemove) binding_.SourceRemoved(component);
    TWinControl::Notification(component, operation);
}

// Every condition must hold: control not read-only, a bound field that is writable, and a source
// that either edits automatically or is already in edit or insert state. Example: a writable field
// whose source has AutoEdit off and is browsing gives false, so the typed text is refused.
bool TDBEditBase::CanModify() const {
    if (readOnly_) return false;
    TField* f = binding_.Field();
    if (!f || f->ReadOnly || !f->CanModify()) return false;
    TDataSource* s = binding_.DataSource();
    return s && (s->AutoEdit || s->State() == dsEdit || s->State() == dsInsert);
}

QString TDBEditBase::FieldText() const {
    TField* f = binding_.Field();
    // Without a field the text is empty; subclasses override this for dates and lookups.
    return f ? f->Text() : QString();
}

// Returns while a reload is already under way (a data change raised by the reload itself) or while
// UserModified is entering edit state, when the user's text must survive. A reload means the
// field's value wins, so a pending edit and an earlier refusal are both forgotten. The Reset guard
// clears showing_ even if ShowFieldValue throws.
void TDBEditBase::dataChanged() {
    if (showing_ || modifying_) return;
    pending_ = false;
    refusedOnLeaving_ = false;
    showing_ = true;
    struct Reset { bool& b; ~Reset() { b = false; } } reset{showing_};
    ShowFieldValue();
    if (HasWidget()) UpdateWidget();
}

// The buffer is filled even without a widget; UpdateWidget later shows it when the control is
// realised.
void TDBEditBase::ShowFieldValue() {
    editText_ = FieldText();
    if (HasWidget()) ShowEditText();
}

// The text goes through the field's SetText, so the field parses and validates it; any exception
// reaches writeForLink.
void TDBEditBase::WriteFieldValue() {
    if (TField* f = binding_.Field()) f->SetText(editText_);
}

// Returns true only when the data set is in edit state afterwards. The buffer is set before Edit()
// so that the data changes Edit() raises, skipped through modifying_, cannot replace the user's
// text. When CanModify fails or Edit() refuses, dataChanged restores the field's text. Only after
// success is the link marked modified, which is what lets UpdateRecord write, and OnChange fires
// last.
bool TDBEditBase::UserModified(const QString& text) {
    TFieldDataLink& l = binding_.Link();
    bool editing = false;
    if (CanModify()) {
        // Going into edit state re-announces the record and the state; the
        // user's text must stay what the editor shows meanwhile.
        editText_ = text;
        pending_ = true;
        refusedOnLeaving_ = false;
        modifying_ = true;
        // The guard clears modifying_ when the block ends, including when Edit() throws.
        struct Reset { bool& b; ~Reset() { b = false; } } reset{modifying_};
        editing = l.Edit();
    }
    if (!editing) {
        // Refused: the editor shows the field's value again.
        pending_ = false;
        dataChanged();
        return false;
    }
    l.Modified();
    if (OnChange) OnChange(this);
    return true;
}

// For text that did not come from the widget, the widget is refreshed from the buffer after the
// change is accepted.
bool TDBEditBase::SetEditTextByUser(const QString& text) {
    if (!UserModified(text)) return false;
    if (HasWidget()) ShowEditText();
    return true;
}

// Trace of a refusal on leaving: this clears the flag, UpdateRecord raises OnUpdateData,
// writeForLink sees WriteFieldValue throw and rethrows the original exception because the flag is
// still false; the catch here then sets the flag. The next write the link asks for that fails
// again throws EAbort instead.
void TDBEditBase::UserFinished() {
    refusedOnLeaving_ = false;
    try {
        UpdateRecord();
    } catch (...) {
        refusedOnLeaving_ = true;
        throw;
    }
}

// Called by the link's update request. On failure the focus is always sent back to the editor; the
// original exception propagates unless the value was already refused when the user left the
// editor, in which case the flag is consumed and EAbort is thrown.
void TDBEditBase::writeForLink() {
    try {
        WriteFieldValue();
    } catch (...) {
        focusAfterRefusal();
        if (!refusedOnLeaving_) throw;
        refusedOnLeaving_ = false;
        throw EAbort();
    }
    refusedOnLeaving_ = false;
}

namespace {
// Gives the focus back once no other modal window (the refusal's message
// box) is up: taking it inside the focus change under way, or while the box
// is open, is undone when they end.
void focusWhenFree(QPointer<QWidget> w, int tries) {
    // The first try is queued with no delay so it runs after the focus change under way has
    // finished; later tries wait 50 ms each. Using w as the timer's context drops the call if the
    // widget is destroyed first.
    QTimer::singleShot(tries == 0 ? 0 : 50, w, [w, tries] {
        // A widget that is gone or hidden is not focused, and no retry follows.
        if (!w || !w->isVisible()) return;
        QWidget* modal = QApplication::activeModalWidget();
        // A modal window blocks only when it is neither the editor's own window nor one containing
        // it, so an editor inside a modal dialog gets its focus at once.
        if (modal && modal != w->window() && !modal->isAncestorOf(w)) {
            if (tries < 2400) focusWhenFree(w, tries + 1);  // two minutes, then the user's own click
            return;
        }
        w->setFocus(Qt::OtherFocusReason);
        // The whole text is selected so the user can retype it: the line edit itself, or the first
        // QLineEdit inside the widget (a combo box's), or else a plain text edit.
        auto* line = qobject_cast<QLineEdit*>(w.data());
        if (!line) line = w->findChild<QLineEdit*>();
        if (line) line->selectAll();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w.data())) memo->selectAll();
    });
}
}  // namespace

// Without a realised widget there is nothing to focus.
void TDBEditBase::focusAfterRefusal() {
    if (HasWidget()) focusWhenFree(Widget(), 0);
}

// Called on leaving the editor (UserFinished), after one-shot picks (pickByUser) and after taken
// content (takeByUser).
void TDBEditBase::UpdateRecord() {
    TFieldDataLink& l = binding_.Link();
    // Only what the user changed goes back: leaving an untouched editor
    // must not rewrite its field (a date editor would lose the time).
    if (!l.Editing() || !l.IsModified()) return;
    // A refused value (an exception) stays in the editor, still pending;
    // the field keeps its own.
    l.UpdateRecord();
    pending_ = false;
}

// Example: MaxLength 0 with a string field of Size 30 gives 30; MaxLength 10 with the same field
// gives 10; a non-string field or Size 0 gives MaxLength, or 32767 when MaxLength is 0.
int TDBEditBase::typingLimit(int maxLength) const {
    int limit = maxLength > 0 ? maxLength : 32767;
    if (TField* f = binding_.Field())
        if ((f->DataType() == ftString || f->DataType() == ftFixedChar || f->DataType() == ftWideString) &&
            f->Size() > 0 && f->Size() < limit)
            limit = f->Size();
    return limit;
}

void TDBEditBase::UpdateWidget() {
    TWinControl::UpdateWidget();
    // This step only ever hides the widget: with a visible field the widget keeps what the base
    // update set.
    QWidget* w = Widget();
    TField* f = binding_.Field();
    // A field hidden by rights shows nothing (the control's own Visible is
    // the form's business).
    if (f && !f->Visible) w->setVisible(false);
}

QLineEdit* TDBEditBase::makeLineEdit(QWidget* parent) {
    auto* e = new QLineEdit(parent);
    // textEdited is emitted only for user typing, not for setText, so showing the buffer never
    // loops back into UserModified. editingFinished (Return or focus loss) posts the value.
    QObject::connect(e, &QLineEdit::textEdited, e, Guarded([this](const QString& t) { UserModified(t); }));
    QObject::connect(e, &QLineEdit::editingFinished, e, Guarded([this] { UserFinished(); }));
    return e;
}

QWidget* TDBEditBase::makeMemo(QWidget* parent) {
    // The memo gets the same two callbacks as a line edit: change on each user edit, finish on
    // leaving.
    return MakeFieldMemo(parent, [this](const QString& text) { UserModified(text); }, [this] { UserFinished(); });
}

void TDBEditBase::updateMemo(bool wordWrap) {
    // Expects the realised widget to be the plain text edit that makeMemo produced.
    auto* m = static_cast<QPlainTextEdit*>(Widget());
    m->setReadOnly(readOnlyNow());
    m->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    ShowFieldMemo(m, editText_);
}

QComboBox* TDBEditBase::makeTextCombo(QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setEditable(true);
    // A choice from the list is both a change and a finish, so it is written at once; if the
    // change is refused the combo shows the buffer, which dataChanged has reset to the field's
    // text.
    QObject::connect(c, &QComboBox::textActivated, c, Guarded([this](const QString& t) {
        if (UserModified(t)) UserFinished();
        else ShowEditText();
    }));
    // Typing in the combo's line edit follows the same path as a plain line edit.
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, Guarded([this](const QString& t) { UserModified(t); }));
    QObject::connect(c->lineEdit(), &QLineEdit::editingFinished, c, Guarded([this] { UserFinished(); }));
    return c;
}

QComboBox* TDBEditBase::makePickList(QWidget* parent, std::function<bool(int)> select) {
    auto* c = new QComboBox(parent);
    // The select callback returns false for an out-of-range row or a refused change; the combo
    // then shows the buffer's text again.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), c, Guarded([this, select](int i) {
        if (!select(i)) ShowEditText();
    }));
    return c;
}

QCheckBox* TDBEditBase::makeCheckBox(QWidget* parent, std::function<bool(bool)> setChecked) {
    auto* c = new QCheckBox(parent);
    // clicked is emitted only for user clicks; when the change is refused, ShowFieldValue re-reads
    // the field and undoes the box's visual toggle.
    QObject::connect(c, &QCheckBox::clicked, c, Guarded([this, setChecked](bool on) {
        if (!setChecked(on)) ShowFieldValue();
    }));
    return c;
}

// For one-shot picks that are written at once rather than on leaving. keep runs only after edit
// state is entered, so a refused pick leaves the stored key or state untouched.
bool TDBEditBase::pickByUser(const QString& text, const std::function<void()>& keep) {
    if (!UserModified(text)) return false;
    if (keep) keep();
    UpdateRecord();
    return true;
}

bool TDBEditBase::pickKeyByUser(const QVariant& key, const QString& text) {
    // The lambda captures by reference; that holds because pickByUser runs it before returning.
    return pickByUser(text, [&] {
        pickedKey_ = key;
        keyPicked_ = true;
    });
}

// The flag is consumed before writing, so a later link update without a new pick writes nothing;
// with a null target the pick is consumed and nothing is written.
void TDBEditBase::writePickedKey(TField* target) {
    if (!keyPicked_) return;
    keyPicked_ = false;
    if (target) target->SetValue(pickedKey_);
}

namespace {
// Whether a field value matches one of the ";"-separated values of a list.
bool valueMatches(const QString& list, const QString& text) {
    // Example: list "Yes;Y;1" and text "y" match; an empty list splits into one empty entry and
    // matches only empty text.
    for (const QString& v : list.split(u';'))
        if (v.compare(text, Qt::CaseInsensitive) == 0) return true;
    return false;
}
}  // namespace

// A missing field or a null value is grayed; a boolean field uses its value directly; other fields
// compare their text case-insensitively. Checked is tested first, so a text in both lists reads as
// checked. Example: checked "True", unchecked "False", text "maybe" gives grayed.
TCheckBoxState TDBEditBase::fieldCheckState(const QString& checked, const QString& unchecked, bool valueLists) const {
    TField* f = binding_.Field();
    if (!f || f->IsNull()) return cbGrayed;
    if (f->DataType() == ftBoolean) return f->AsBoolean() ? cbChecked : cbUnchecked;
    const QString text = f->Text();
    auto matches = [&](const QString& values) {
        return valueLists ? valueMatches(values, text) : values.compare(text, Qt::CaseInsensitive) == 0;
    };
    if (matches(checked)) return cbChecked;
    if (matches(unchecked)) return cbUnchecked;
    return cbGrayed;
}

bool TDBEditBase::checkByUser(TCheckBoxState& state, bool checked, const QString& text) {
    // The state is set only once edit state is entered; ShowFieldValue then re-reads the field
    // that UpdateRecord has written, and is not reached when that write throws.
    if (!pickByUser(text, [&] { state = checked ? cbChecked : cbUnchecked; })) return false;
    ShowFieldValue();
    return true;
}

void TDBEditBase::showCheckState(TCheckBoxState state, bool allowGrayed) {
    if (!HasWidget()) return;
    auto* c = static_cast<QCheckBox*>(Widget());
    // Tristate is on whenever grayed is allowed or the current state is grayed, so a null field
    // shows as partially checked even with AllowGrayed off.
    c->setTristate(allowGrayed || state == cbGrayed);
    c->setCheckState(state == cbChecked ? Qt::Checked : state == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TDBEditBase::writeCheckState(TCheckBoxState state, const QString& checkedText, const QString& uncheckedText) {
    TField* f = binding_.Field();
    if (!f) return;
    // Grayed clears the field to null; otherwise boolean fields get a boolean and others the given
    // text.
    if (state == cbGrayed) return f->Clear();
    if (f->DataType() == ftBoolean) f->SetAsBoolean(state == cbChecked);
    else f->SetText(state == cbChecked ? checkedText : uncheckedText);
}

void TDBEditBase::readFieldPicture(TPicture& picture, bool& loading) {
    // The loading flag lets the picture's change handler skip widget updates while the bytes are
    // loaded; a single update follows. A missing field or a null value clears the picture.
    loading = true;
    TField* f = binding_.Field();
    if (f && !f->IsNull()) picture.SetFieldBytes(f->AsBytes());
    else picture.Clear();
    loading = false;
    if (HasWidget()) UpdateWidget();
}

void TDBEditBase::writeFieldPicture(const TPicture& picture) {
    if (TField* f = binding_.Field()) {
        const QByteArray bytes = picture.FieldBytes();
        // An empty byte array clears the field to null instead of storing empty bytes.
        if (bytes.isEmpty()) f->Clear();
        else f->SetAsBytes(bytes);
    }
}

bool TDBEditBase::takeByUser(const std::function<void()>& take) {
    // For content that is not typed (a loaded picture). take runs only after edit state is
    // entered; otherwise nothing changes and false is returned. Unlike UserModified, a refusal
    // does not reload the field and no OnChange fires.
    if (!CanModify() || !binding_.Link().Edit()) return false;
    take();
    binding_.Link().Modified();
    UpdateRecord();
    if (HasWidget()) UpdateWidget();
    return true;
}

// --- TDBEdit --------------------------------------------------------------------------------

namespace {
const QStringList kCharCase{"ecNormal", "ecUpperCase", "ecLowerCase"};

void showLine(QWidget* w, const QString& text) {
    auto* e = static_cast<QLineEdit*>(w);
    // Setting only a different text keeps the cursor and selection when the same text is shown
    // again.
    if (e->text() != text) e->setText(text);
}
}  // namespace

JA_DEFINE_CLASS(TDBEdit, TDBEditBase, [](TClassBuilder<TDBEdit>& b) {
    using C = TDBEdit;
    b.Boolean("AutoSelect", &C::AutoSelect, &C::AutoSelect, true);
    b.Boolean("AutoSize", &C::AutoSize, &C::AutoSize, true);
    b.Enumeration("BorderStyle", BorderStyleIdents(), &C::BorderStyle,
                  [](C& c, qint64 v) { c.BorderStyle = ClampEnum(v, bsSingle, bsNone); }, bsSingle);
    b.Enumeration("CharCase", kCharCase, &C::CharCase,
                  [](C& c, qint64 v) { c.CharCase = ClampEnum(v, ecLowerCase, ecNormal); }, ecNormal);
    b.Integer("MaxLength", &C::MaxLength, 0);
    b.Char("PasswordChar", &C::PasswordChar, &C::PasswordChar, u'\0');
})

TDBEdit::TDBEdit(TComponent* owner) : TDBEditBase(owner) { SetBounds(0, 0, 121, 21); }

QWidget* TDBEdit::CreateWidget(QWidget* parent) { return makeLineEdit(parent); }

void TDBEdit::UpdateWidget() {
    // The base runs first so a hidden field's widget is hidden before the rest is applied; the
    // buffer's text is shown last.
    TDBEditBase::UpdateWidget();
    auto* e = static_cast<QLineEdit*>(Widget());
    e->setReadOnly(readOnlyNow());
    e->setMaxLength(typingLimit(MaxLength));
    // A null PasswordChar means plain text; any other value selects Qt's password echo mode.
    e->setEchoMode(PasswordChar.isNull() ? QLineEdit::Normal : QLineEdit::Password);
    e->setFrame(BorderStyle == bsSingle);
    showLine(e, EditText());
}

void TDBEdit::ShowEditText() { showLine(Widget(), EditText()); }

// --- TDBMemo ---------------------------------------------------------------------------------

JA_DEFINE_CLASS(TDBMemo, TDBEditBase, [](TClassBuilder<TDBMemo>& b) {
    using C = TDBMemo;
    b.Enumeration("Alignment", AlignmentIdents(), &C::Alignment,
                  [](C& c, qint64 v) { c.SetAlignment(ClampEnum(v, taCenter, taLeftJustify)); }, taLeftJustify);
    b.Boolean("AutoDisplay", &C::AutoDisplay, &C::AutoDisplay, true);
    b.Enumeration("BorderStyle", BorderStyleIdents(), &C::BorderStyle,
                  [](C& c, qint64 v) { c.BorderStyle = ClampEnum(v, bsSingle, bsNone); }, bsSingle);
    b.Integer("MaxLength", &C::MaxLength, 0);
    b.Enumeration("ScrollBars", ScrollStyleIdents(), &C::ScrollBars,
                  [](C& c, qint64 v) { c.ScrollBars = ClampEnum(v, ssBoth, ssNone); }, ssNone);
    b.Boolean("WantReturns", &C::WantReturns, &C::WantReturns, true);
    b.Boolean("WantTabs", &C::WantTabs, &C::WantTabs, false);
    b.Boolean("WordWrap", &C::WordWrap, &C::WordWrap, true);
})

TDBMemo::TDBMemo(TComponent* owner) : TDBEditBase(owner) { SetBounds(0, 0, 185, 89); }

QWidget* TDBMemo::CreateWidget(QWidget* parent) { return makeMemo(parent); }

void TDBMemo::UpdateWidget() {
    TDBEditBase::UpdateWidget();
    // Tab moves the focus onward unless WantTabs is set.
    static_cast<QPlainTextEdit*>(Widget())->setTabChangesFocus(!WantTabs);
    updateMemo(WordWrap);
}

void TDBMemo::ShowEditText() { ShowFieldMemo(Widget(), EditText()); }

// --- TDBCheckBox ----------------------------------------------------------------------------------

JA_DEFINE_CLASS(TDBCheckBox, TDBEditBase, [](TClassBuilder<TDBCheckBox>& b) {
    using C = TDBCheckBox;
    b.Enumeration("Alignment", {"taLeftJustify", "taRightJustify"}, &C::Alignment,
                  [](C& c, qint64 v) { c.SetAlignment(ClampEnum(v, taRightJustify, taRightJustify)); }, taRightJustify);
    b.Boolean("AllowGrayed", &C::AllowGrayed, &C::AllowGrayed, false);
    b.String("Caption", &C::Caption, &C::SetCaption);
    b.String("ValueChecked", &C::ValueChecked).IsStored = [](const TPersistent* o) {
        // ValueChecked is written to the stream only when it differs from "True".
        return static_cast<const C*>(o)->ValueChecked != QLatin1String("True");
    };
    b.String("ValueUnchecked", &C::ValueUnchecked).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->ValueUnchecked != QLatin1String("False");
    };
})

TDBCheckBox::TDBCheckBox(TComponent* owner) : TDBEditBase(owner) {
    // Right justification matches the published default, so a new check box stores no Alignment.
    SetAlignment(taRightJustify);
    SetBounds(0, 0, 97, 17);
}

void TDBCheckBox::ShowFieldValue() {
    // Value lists are allowed here, so each of ValueChecked and ValueUnchecked may hold several
    // ";"-separated values.
    state_ = fieldCheckState(ValueChecked, ValueUnchecked, true);
    showCheckState(state_, AllowGrayed);
}

void TDBCheckBox::WriteFieldValue() {
    // Each value may be a ";"-separated list: the first one is written.
    writeCheckState(state_, ValueChecked.section(u';', 0, 0), ValueUnchecked.section(u';', 0, 0));
}

bool TDBCheckBox::SetCheckedByUser(bool checked) {
    // The full list text goes into the buffer; the field gets only the first entry, through
    // WriteFieldValue and state_.
    return checkByUser(state_, checked, checked ? ValueChecked : ValueUnchecked);
}

QWidget* TDBCheckBox::CreateWidget(QWidget* parent) {
    return makeCheckBox(parent, [this](bool on) { return SetCheckedByUser(on); });
}

void TDBCheckBox::UpdateWidget() {
    TDBEditBase::UpdateWidget();
    auto* c = static_cast<QCheckBox*>(Widget());
    c->setText(Caption());
    // Left justification puts the caption before the box by reversing the layout direction.
    c->setLayoutDirection(Alignment() == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
    // When read-only the box ignores the mouse, so clicks cannot toggle it, while it still looks
    // enabled.
    c->setAttribute(Qt::WA_TransparentForMouseEvents, readOnlyNow());
    ShowFieldValue();
}

// --- TDBComboBox ------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TDBComboBox, TDBEditBase, [](TClassBuilder<TDBComboBox>& b) {
    using C = TDBComboBox;
    b.Integer("DropDownCount", &C::DropDownCount, 8);
    b.Strings("Items", TStringList::StaticClass(), [](const C& c) { return c.Items(); });
    b.Boolean("Sorted", &C::Sorted, &C::Sorted, false);
    b.Enumeration("Style", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"},
                  &C::Style, [](C& c, qint64 v) { c.Style = ClampEnum(v, csOwnerDrawVariable, csDropDown); },
                  csDropDown);
})

TDBComboBox::TDBComboBox(TComponent* owner) : TDBEditBase(owner), items_(std::make_unique<TStringList>()) {
    // Any change to Items refreshes the realised list; the destructor clears this callback before
    // items_ is destroyed.
    items_->OnChange = [this](TStrings*) { Changed(); };
    SetBounds(0, 0, 145, 21);
}

TDBComboBox::~TDBComboBox() { items_->OnChange = nullptr; }

TStrings* TDBComboBox::Items() const { return items_.get(); }

QWidget* TDBComboBox::CreateWidget(QWidget* parent) { return makeTextCombo(parent); }

void TDBComboBox::UpdateWidget() {
    TDBEditBase::UpdateWidget();
    auto* c = static_cast<QComboBox*>(Widget());
    QStringList items = items_->ToStringList();
    if (Sorted) items.sort(Qt::CaseInsensitive);
    // Signals are blocked so rebuilding the list and setting the text reach none of the user-input
    // handlers.
    c->blockSignals(true);
    c->clear();
    c->addItems(items);
    // A zero or negative DropDownCount still shows one row.
    c->setMaxVisibleItems(qMax(1, DropDownCount));
    // The drop-down list style makes the line edit read-only, so only a pick from the list changes
    // the value.
    c->lineEdit()->setReadOnly(readOnlyNow() || Style == csDropDownList);
    c->setEditText(EditText());
    c->blockSignals(false);
}

void TDBComboBox::ShowEditText() {
    auto* c = static_cast<QComboBox*>(Widget());
    // The text is set only when it differs, so the cursor in the line edit is not reset.
    if (c->currentText() != EditText()) c->setEditText(EditText());
}

// --- TDBLookupComboBox ------------------------------------------------------------------------------

JA_DEFINE_CLASS(TDBLookupComboBox, TDBEditBase, [](TClassBuilder<TDBLookupComboBox>& b) {
    using C = TDBLookupComboBox;
    b.Integer("DropDownRows", &C::DropDownRows, 7);
    b.Integer("DropDownWidth", &C::DropDownWidth, 0);
    b.String("KeyField", &C::KeyField);
    b.String("ListField", &C::ListField);
    b.Integer("ListFieldIndex", &C::ListFieldIndex, 0);
    b.Component(
        "ListSource", [](const C& c) -> TComponent* { return c.ListSource(); },
        [](C& c, TComponent* s) { c.SetListSource(dynamic_cast<TDataSource*>(s)); });
})

TDBLookupComboBox::TDBLookupComboBox(TComponent* owner) : TDBEditBase(owner) { SetBounds(0, 0, 145, 21); }

void TDBLookupComboBox::SetListSource(TDataSource* source) {
    // Free notification moves to the new list source; Changed rebuilds the realised list from it.
    if (listSource_) RemoveFreeNotification(listSource_);
    listSource_ = source;
    if (source) FreeNotification(source);
    Changed();
}

void TDBLookupComboBox::Notification(TComponent* component, TOperation operation) {
    // The list source pointer is cleared on removal before the base clears the data binding.
    if (operation == TOperation::opRemove && component == listSource_) listSource_ = nullptr;
    TDBEditBase::Notification(component, operation);
}

// For a lookup field this is the field in its own data set named by the first of its KeyFields:
// "CustId;Branch" gives "CustId". A non-lookup field is its own key; null stays null, and a
// missing name gives null.
TField* LookupKeyField(TField* f) {
    if (f && f->Lookup() && f->DataSet()) return f->DataSet()->FindField(f->KeyFields.section(u';', 0, 0));
    return f;
}

TField* TDBLookupComboBox::keyTarget() const { return LookupKeyField(Field()); }

// Records are read by number from 1 to RecordCount; a record whose values cannot be read is
// skipped. An inactive data set or a missing key or list field gives an empty list.
QList<QPair<QVariant, QString>> DataSetListItems(TDataSet* ds, const QString& key, const QString& list) {
    QList<QPair<QVariant, QString>> out;
    if (!ds || !ds->Active()) return out;
    TField* kf = ds->FindField(key);
    TField* lf = ds->FindField(list);
    if (!kf || !lf) return out;
    QVariantList values;
    const int n = ds->RecordCount();
    for (int i = 1; i <= n; ++i)
        if (ds->GetRecordValues(i, values))
            out.append({values.value(kf->Index()), values.value(lf->Index()).toString()});
    return out;
}

// A ListSource with a data set takes precedence; otherwise a lookup field's own definition
// supplies the list; otherwise the list is empty.
QList<QPair<QVariant, QString>> TDBLookupComboBox::ListItems() const {
    if (listSource_ && listSource_->DataSet())
        return DataSetListItems(listSource_->DataSet(), KeyField, ListField.section(u';', 0, 0));
    if (TField* f = Field(); f && f->Lookup())
        return DataSetListItems(f->LookupDataSet(), f->LookupKeyFields.section(u';', 0, 0), f->LookupResultField);
    return {};
}

// A lookup field already shows its looked-up text. For a plain key field the value is searched in
// the list: with value 3 and the pair (3, "Red") the text is "Red"; without a match the field's
// own display text is shown.
QString TDBLookupComboBox::FieldText() const {
    TField* f = Field();
    if (!f) return QString();
    if (f->Lookup()) return f->DisplayText();
    const QVariant key = f->Value();
    for (const auto& item : ListItems())
        if (item.first == key) return item.second;
    return f->DisplayText();
}

bool TDBLookupComboBox::SelectByUser(int index) {
    const auto items = ListItems();
    // An index outside the list, such as -1 for no selection, is refused.
    if (index < 0 || index >= items.size()) return false;
    return pickKeyByUser(items[index].first, items[index].second);
}

// The picked key, not the shown text, is written into the key field.
void TDBLookupComboBox::WriteFieldValue() { writePickedKey(keyTarget()); }

QWidget* TDBLookupComboBox::CreateWidget(QWidget* parent) {
    return makePickList(parent, [this](int i) { return SelectByUser(i); });
}

void TDBLookupComboBox::UpdateWidget() {
    TDBEditBase::UpdateWidget();
    auto* c = static_cast<QComboBox*>(Widget());
    c->blockSignals(true);
    c->clear();
    for (const auto& item : ListItems()) c->addItem(item.second);
    c->setMaxVisibleItems(qMax(1, DropDownRows));
    // A non-editable combo has no read-only mode, so read-only disables it.
    c->setEnabled(Enabled() && !readOnlyNow());
    // findText gives -1 when the buffer's text is not in the list, which shows no selection.
    c->setCurrentIndex(c->findText(EditText()));
    c->blockSignals(false);
}

void TDBLookupComboBox::ShowEditText() {
    auto* c = static_cast<QComboBox*>(Widget());
    // Signals are blocked so the index change reaches no connected handler.
    c->blockSignals(true);
    c->setCurrentIndex(c->findText(EditText()));
    c->blockSignals(false);
}

// --- TRxDBCalcEdit ------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TRxDBCalcEdit, TDBEditBase, [](TClassBuilder<TRxDBCalcEdit>& b) {
    using C = TRxDBCalcEdit;
    b.Enumeration("Alignment", AlignmentIdents(), &C::Alignment,
                  [](C& c, qint64 v) { c.SetAlignment(ClampEnum(v, taCenter, taRightJustify)); }, taRightJustify);
    b.Integer("ButtonWidth", &C::ButtonWidth, 21);
    b.Integer("DecimalPlaces", &C::DecimalPlaces, 2);
    // DisplayFormat is stored only when it differs from ",0.##"; MinValue and MaxValue only when
    // nonzero.
    b.String("DisplayFormat", &C::DisplayFormat).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->DisplayFormat != QLatin1String(",0.##");
    };
    b.Boolean("FormatOnEditing", &C::FormatOnEditing, &C::FormatOnEditing, false);
    b.Float("MaxValue", &C::MaxValue, &C::MaxValue).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->MaxValue != 0;
    };
    b.Float("MinValue", &C::MinValue, &C::MinValue).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->MinValue != 0;
    };
    b.Boolean("ZeroEmpty", &C::ZeroEmpty, &C::ZeroEmpty, true);
})

TRxDBCalcEdit::TRxDBCalcEdit(TComponent* owner) : TDBEditBase(owner) {
    SetAlignment(taRightJustify);
    SetBounds(0, 0, 121, 21);
}

QWidget* TRxDBCalcEdit::CreateWidget(QWidget* parent) { return makeLineEdit(parent); }

void TRxDBCalcEdit::UpdateWidget() {
    TDBEditBase::UpdateWidget();
    auto* e = static_cast<QLineEdit*>(Widget());
    e->setReadOnly(readOnlyNow());
    // Only right justification aligns right; every other value aligns left.
    e->setAlignment(Alignment() == taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
    showLine(e, EditText());
}

void TRxDBCalcEdit::ShowEditText() { showLine(Widget(), EditText()); }

// --- TDBDateEdit -------------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TDBDateEdit, TDBEditBase, [](TClassBuilder<TDBDateEdit>& b) {
    using C = TDBDateEdit;
    b.Boolean("CheckOnExit", &C::CheckOnExit, &C::CheckOnExit, false);
    b.Boolean("DefaultToday", &C::DefaultToday, &C::DefaultToday, false);
    b.String("DialogTitle", &C::DialogTitle);
    b.Enumeration("YearDigits", {"dyDefault", "dyFour", "dyTwo"}, &C::YearDigits, &C::YearDigits, 0);
})

TDBDateEdit::TDBDateEdit(TComponent* owner) : TDBEditBase(owner) {
    YearDigits = 0;
    SetBounds(0, 0, 121, 21);
}

// Only the date part is shown, through DateToStr; a missing field or null value shows empty.
QString TDBDateEdit::FieldText() const {
    TField* f = Field();
    if (!f || f->IsNull()) return QString();
    return DateToStr(f->AsDateTime().date());
}

QWidget* TDBDateEdit::CreateWidget(QWidget* parent) {
    QLineEdit* e = makeLineEdit(parent);
    // Two digits, dot, two digits, dot, four digits are required; "_" marks positions not yet
    // typed.
    e->setInputMask(QStringLiteral("99.99.9999;_"));
    return e;
}

void TDBDateEdit::UpdateWidget() {
    TDBEditBase::UpdateWidget();
    auto* e = static_cast<QLineEdit*>(Widget());
    e->setReadOnly(readOnlyNow());
    showLine(e, EditText());
}

void TDBDateEdit::ShowEditText() { showLine(Widget(), EditText()); }

// --- TDBText -------------------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TDBText, TLabel, [](TClassBuilder<TDBText>& b) {
    b.Boolean("AutoSize", &TDBText::AutoSize, &TDBText::SetAutoSize, false);
    bindingProperties(b);
})

TDBText::TDBText(TComponent* owner) : TLabel(owner), binding_(this) {
    // The default false matches the published AutoSize default, so it is not stored.
    SetAutoSize(false);
    SetBounds(0, 0, 65, 17);
    TFieldDataLink& l = binding_.Link();
    // The label has no edit state, so data and active changes only refresh the text it shows.
    l.OnDataChange = [this] { if (HasWidget()) UpdateWidget(); };
    l.OnActiveChange = [this] { if (HasWidget()) UpdateWidget(); };
}

void TDBText::SetDataSource(TDataSource* source) {
    binding_.SetDataSource(source);
    if (HasWidget()) UpdateWidget();
}

QString TDBText::DisplayText() const {
    TField* f = binding_.Field();
    // A bound source whose field cannot be resolved shows empty text; only a control with no
    // source at all shows its name.
    if (f) return f->DisplayText();
    // Unbound at design time the class library shows the control's name.
    return binding_.DataSource() ? QString() : Name();
}

void TDBText::UpdateWidget() {
    TLabel::UpdateWidget();
    // A field hidden by rights hides the label too.
    if (TField* f = binding_.Field(); f && !f->Visible) Widget()->setVisible(false);
}

void TDBText::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove) binding_.SourceRemoved(component);
    TLabel::Notification(component, operation);
}

// --- TDBImage ---------------------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TDBImage, TDBEditBase, [](TClassBuilder<TDBImage>& b) {
    using C = TDBImage;
    b.Boolean("AutoDisplay", &C::AutoDisplay, &C::AutoDisplay, true);
    b.Enumeration("BorderStyle", BorderStyleIdents(), &C::BorderStyle,
                  [](C& c, qint64 v) { c.BorderStyle = ClampEnum(v, bsSingle, bsNone); }, bsSingle);
    b.Boolean("Center", &C::Center, &C::SetCenter, true);
    b.Boolean("QuickDraw", &C::QuickDraw, &C::QuickDraw, true);
    b.Boolean("Stretch", &C::Stretch, &C::SetStretch, false);
})

TDBImage::TDBImage(TComponent* owner) : TDBEditBase(owner) {
    SetBounds(0, 0, 105, 105);
    // Changes made while the field is being read or a picture taken are skipped; one update
    // follows them.
    picture_.OnChange = [this] { if (HasWidget() && !loading_) UpdateWidget(); };
}

void TDBImage::ShowFieldValue() { readFieldPicture(picture_, loading_); }

void TDBImage::WriteFieldValue() { writeFieldPicture(picture_); }

// Returns false and keeps the current picture when the field cannot be edited; otherwise the copy
// is written to the field at once.
bool TDBImage::LoadPicture(const TPicture& picture) {
    return takeByUser([&] {
        loading_ = true;
        picture_.Assign(&picture);
        loading_ = false;
    });
}

QWidget* TDBImage::CreateWidget(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

void TDBImage::UpdateWidget() {
    TDBEditBase::UpdateWidget();
    auto* l = static_cast<QLabel*>(Widget());
    // Frame, scaling and alignment follow the properties on every update; a null image clears the
    // pixmap.
    l->setFrameShape(BorderStyle == bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
    l->setScaledContents(stretch_);
    l->setAlignment(center_ ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    const QImage img = picture_.DisplayImage();
    l->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

// --- TDBNavigator ------------------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TDBNavigator, TCustomControl, [](TClassBuilder<TDBNavigator>& b) {
    using C = TDBNavigator;
    b.Component(
        "DataSource", [](const C& c) -> TComponent* { return c.DataSource(); },
        [](C& c, TComponent* s) { c.SetDataSource(dynamic_cast<TDataSource*>(s)); });
    // Bit n stands for the n-th button in this list; the default sets all ten bits.
    b.Set("VisibleButtons", {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert", "nbDelete", "nbEdit", "nbPost",
                             "nbCancel", "nbRefresh"},
          &C::VisibleButtons, &C::SetVisibleButtons, 0x3FFu);
    b.Boolean("Flat", &C::Flat, &C::Flat, false);
    b.Boolean("ConfirmDelete", &C::ConfirmDelete, &C::ConfirmDelete, true);
    b.Strings("Hints", TStringList::StaticClass(), [](const C& c) { return c.Hints(); });
})

TDBNavigator::TDBNavigator(TComponent* owner)
    : TCustomControl(owner), binding_(this), hints_(std::make_unique<TStringList>()) {
    SetBounds(0, 0, 240, 25);
    TFieldDataLink& l = binding_.Link();
    // Every link event refreshes the buttons, whose enabled states depend on position and edit
    // state.
    l.OnActiveChange = [this] { if (HasWidget()) UpdateWidget(); };
    l.OnEditingChange = [this] { if (HasWidget()) UpdateWidget(); };
    l.OnDataChange = [this] { if (HasWidget()) UpdateWidget(); };
}

TDBNavigator::~TDBNavigator() = default;

TStrings* TDBNavigator::Hints() const { return hints_.get(); }

void TDBNavigator::SetDataSource(TDataSource* source) {
    binding_.SetDataSource(source);
    Changed();
}

void TDBNavigator::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove) binding_.SourceRemoved(component);
    TCustomControl::Notification(component, operation);
}

// With no data set, an inactive one or a disabled source every button is off. Example: browsing at
// the first record disables First and Prior and enables Next unless at the end; in edit or insert
// state only Post and Cancel are on.
bool TDBNavigator::ButtonEnabled(TNavigateBtn button) const {
    TDataSet* ds = binding_.Link().DataSet();
    if (!ds || !ds->Active() || !binding_.DataSource()->Enabled()) return false;
    const bool editing = ds->State() == dsEdit || ds->State() == dsInsert;
    const bool canModify = ds->CanModify();
    switch (button) {
    case nbFirst: case nbPrior: return !editing && !ds->Bof();
    case nbNext: case nbLast: return !editing && !ds->Eof();
    case nbInsert: return canModify && !editing;
    case nbDelete: return canModify && !editing && !ds->IsEmpty();
    case nbEdit: return canModify && !editing;
    case nbPost: case nbCancel: return editing;
    case nbRefresh: return !editing;
    }
    return false;
}

void TDBNavigator::BtnClick(TNavigateBtn button) {
    TDataSet* ds = binding_.Link().DataSet();
    // The check is repeated so a click on a stale button does nothing; it also means ds is not
    // null below.
    if (!ButtonEnabled(button)) return;
    switch (button) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert:
        ds->Insert();
        // The new record is typed into where its first field is shown (the
        // buttons themselves take no focus).
        for (TField* f : ds->Fields())
            if (f->Visible && f->FieldKind() == fkData) {
                // The first visible field of kind fkData asks its control for the focus;
                // calculated and lookup fields are passed over.
                f->FocusControl();
                break;
            }
        break;
    case nbDelete:
        // With ConfirmDelete off the record is deleted without asking; a declined confirmation
        // leaves it.
        if (!ConfirmDelete || MessageBoxes::Confirm(QStringLiteral("Удалить запись?"))) ds->Delete();
        break;
    case nbEdit: ds->Edit(); break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->Refresh(); break;
    }
}

namespace {
// The navigator's glyphs, drawn in the button text's colour: first, prior,
// next, last, insert, delete, edit, post, cancel, refresh.
QIcon navigatorIcon(TNavigateBtn button, const QColor& colour) {
    // A 16×16 transparent pixmap drawn with a 2-pixel round pen; the closed shapes are filled with
    // the same colour.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(colour);
    const QPolygonF left({QPointF(11, 3), QPointF(11, 13), QPointF(4, 8)});
    const QPolygonF right({QPointF(5, 3), QPointF(5, 13), QPointF(12, 8)});
    switch (button) {
    case nbFirst: p.drawPolygon(left.translated(2, 0)); p.drawLine(QPointF(3, 3), QPointF(3, 13)); break;
    case nbPrior: p.drawPolygon(left); break;
    case nbNext: p.drawPolygon(right); break;
    case nbLast: p.drawPolygon(right.translated(-2, 0)); p.drawLine(QPointF(13, 3), QPointF(13, 13)); break;
    case nbInsert: p.drawLine(QPointF(8, 3), QPointF(8, 13)); p.drawLine(QPointF(3, 8), QPointF(13, 8)); break;
    case nbDelete: p.drawLine(QPointF(3, 8), QPointF(13, 8)); break;
    case nbEdit: p.drawPolygon(QPolygonF({QPointF(3, 11), QPointF(13, 11), QPointF(8, 4)})); break;
    case nbPost:
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case nbCancel: p.drawLine(QPointF(4, 4), QPointF(12, 12)); p.drawLine(QPointF(12, 4), QPointF(4, 12)); break;
    case nbRefresh:
        p.setBrush(Qt::NoBrush);
        // Qt's arc angles are in sixteenths of a degree: the arc starts at 30° and spans 280°,
        // leaving a gap for the arrowhead.
        p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 280 * 16);
        p.setBrush(colour);
        p.drawPolygon(QPolygonF({QPointF(10, 1.5), QPointF(14, 5), QPointF(9.5, 6)}));
        break;
    }
    return QIcon(pm);
}

// One tooltip per button, indexed by TNavigateBtn from nbFirst to nbRefresh; used when Hints gives
// no non-empty line for a button.
const char* const kNavigatorHints[] = {"Первая запись",  "Предыдущая запись", "Следующая запись",
                                       "Последняя запись", "Добавить запись",   "Удалить запись",
                                       "Изменить запись",  "Сохранить изменения", "Отменить изменения",
                                       "Обновить данные"};
}  // namespace

QWidget* TDBNavigator::CreateWidget(QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* lay = new QHBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // The glyph colour is taken once, when the widget is made.
    const QColor colour = w->palette().color(QPalette::ButtonText);
    for (int i = 0; i <= nbRefresh; ++i) {
        auto* b = new QToolButton(w);
        b->setIcon(navigatorIcon(TNavigateBtn(i), colour));
        b->setToolTip(QString::fromUtf8(kNavigatorHints[i]));
        b->setObjectName(QStringLiteral("nav%1").arg(i));
        // Expanding buttons share the navigator's width and height evenly, with no margins or
        // spacing.
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        QObject::connect(b, &QToolButton::clicked, b, Guarded([this, i] { BtnClick(TNavigateBtn(i)); }));
        lay->addWidget(b);
    }
    return w;
}

void TDBNavigator::UpdateWidget() {
    TCustomControl::UpdateWidget();
    // Index i is taken to be the button CreateWidget added i-th. Example: Hints with three lines,
    // the third empty, gives custom tooltips to the first two buttons and built-in ones to the
    // rest.
    const auto buttons = Widget()->findChildren<QToolButton*>();
    for (int i = 0; i < buttons.size() && i <= nbRefresh; ++i) {
        buttons[i]->setVisible(visibleButtons_ & (1u << i));
        buttons[i]->setEnabled(ButtonEnabled(TNavigateBtn(i)));
        buttons[i]->setAutoRaise(Flat);
        buttons[i]->setToolTip(i < hints_->Count() && !hints_->Strings(i).isEmpty()
                                   ? hints_->Strings(i)
                                   : QString::fromUtf8(kNavigatorHints[i]));
    }
}

// --- TOpenPictureDialog ---------------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TOpenPictureDialog, TComponent, [](TClassBuilder<TOpenPictureDialog>& b) {
    using C = TOpenPictureDialog;
    b.String("DefaultExt", &C::DefaultExt);
    b.String("FileName", &C::FileName);
    b.String("Filter", &C::Filter);
    b.Integer("FilterIndex", &C::FilterIndex, 1);
    b.String("InitialDir", &C::InitialDir);
    b.Set("Options", {"ofReadOnly", "ofOverwritePrompt", "ofHideReadOnly", "ofNoChangeDir", "ofShowHelp",
                      "ofNoValidate", "ofAllowMultiSelect", "ofExtensionDifferent", "ofPathMustExist",
                      "ofFileMustExist", "ofCreatePrompt", "ofShareAware", "ofNoReadOnlyReturn", "ofNoTestFileCreate",
                      "ofNoNetworkButton", "ofNoLongNames", "ofOldStyleDialog", "ofNoDereferenceLinks",
                      "ofEnableIncludeNotify", "ofEnableSizing"},
          &C::Options, &C::Options, 0x4u);
    b.String("Title", &C::Title);
})

TOpenPictureDialog::TOpenPictureDialog(TComponent* owner) : TComponent(owner) {}

bool TOpenPictureDialog::Execute() {
    // The class library's filter "Text|*.a;*.b|..." becomes Qt's "Text (*.a *.b);;...".
    QStringList parts = Filter.split(u'|');
    QStringList qtFilters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        qtFilters << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ') + u')';
    // An empty or unpaired filter falls back to a fixed image filter.
    if (qtFilters.isEmpty()) qtFilters << QStringLiteral("Images (*.bmp *.jpg *.jpeg *.png *.ico *.gif)");
    // The dialog starts in InitialDir, or at FileName when InitialDir is empty.
    const QString name = QFileDialog::getOpenFileName(nullptr, Title, InitialDir.isEmpty() ? FileName : InitialDir,
                                                      qtFilters.join(QStringLiteral(";;")));
    // Cancelling returns an empty name, so false is returned and FileName keeps its value.
    if (name.isEmpty()) return false;
    FileName = name;
    return true;
}

// Gives TDataSource's class information through this unit, which includes its header.
const TClassInfo& DataSourceClass() { return TDataSource::StaticClass(); }
