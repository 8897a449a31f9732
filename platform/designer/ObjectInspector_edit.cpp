// The extended inspector's values: their texts, the editors that change
// them, the checks that refuse what a property cannot take, and the dialogs.
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QLocale>
#include <QToolButton>
#include <QTreeWidget>
#include <climits>
#include <optional>

#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/Strings.h"
#include "platform/designer/ObjectInspector_p.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ErrorText.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Pictures.h"

namespace {
// Gives the texts that parseBool accepts back and that updateValues compares a set element's value
// against, so a shown value can always be read back in.
QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Case-insensitive and ignores surrounding blanks, so " true " gives true; any other text,
// including an empty one, gives no value.
std::optional<bool> parseBool(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

// A 32-bit integer, decimal or "$" and hexadecimal digits.
std::optional<qint64> parseInt(const QString& text) {
    // Values from INT_MIN up to UINT_MAX are accepted, and those above INT_MAX wrap into the
    // negative 32-bit range. For example "$FFFFFFFF" is 4294967295, passes the range check and
    // comes back as -1. Anything outside that range, or text that is not a whole number, gives no
    // value.
    QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(u'$')) v = t.mid(1).toLongLong(&ok, 16);
    else v = t.toLongLong(&ok, 10);
    if (!ok || v < INT_MIN || v > qint64(UINT_MAX)) return std::nullopt;
    return qint64(qint32(quint32(v)));
}

// Packs the channels with red in the low byte, so pure red (255, 0, 0) becomes 0x0000FF and pure
// blue becomes 0xFF0000.
TColor fromQColor(const QColor& c) { return TColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// The editor of a dialog row: the value, and the button that opens it.
class DialogEditor : public QWidget {
public:
    // Takes ownership of valueEditor by reparenting it. That is why createEditor can build its
    // read-only line without a parent.
    DialogEditor(QWidget* parent, QWidget* valueEditor, const std::function<void()>& click)
        : QWidget(parent), value(valueEditor) {
        // The editor covers the cell, and filling its background keeps the cell's own painted text
        // from showing through behind it.
        setAutoFillBackground(true);
        value->setParent(this);
        button = new QToolButton(this);
        button->setObjectName(QStringLiteral("DialogButton"));
        button->setText(QStringLiteral("..."));
        // Without focus the button leaves keyboard focus in the value widget. setFocusProxy below
        // sends focus given to the whole editor there as well.
        button->setFocusPolicy(Qt::NoFocus);
        auto* lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        lay->addWidget(value, 1);
        lay->addWidget(button);
        // The click handler runs through Guarded, so an exception from the dialog path does not
        // leave the slot.
        QObject::connect(button, &QToolButton::clicked, this, Guarded(click));
        setFocusProxy(value);
    }
    QWidget* value;
    QToolButton* button;
};

// The combo box is editable so a value can also be typed. NoInsert keeps typed text out of the
// list; the delegate reads it from currentText instead.
QComboBox* wordList(QWidget* parent, const QStringList& words) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(words);
    return combo;
}

// The ordinal a text stands for in a property of an ordinal kind (integer,
// identifier or integer, enumeration, boolean, character); otherwise
// nothing, with the reason in why.
std::optional<qint64> ordinalOf(const TPropInfo* p, const QString& text, QString& why) {
    // Returns the number that SetOrd would store for the text. For example, an enumeration gives
    // the position of the matching identifier, and a character gives its UTF-16 code.
    switch (p->Kind) {
    case TPropKind::Integer:
        if (auto v = parseInt(text)) return v;
        why = QStringLiteral("нужно целое число");
        break;
    case TPropKind::IdentInteger:
        // An identifier is tried before a number, so text that is both a known identifier and a
        // number takes the identifier's value.
        if (p->IdentMap)
            if (auto i = p->IdentMap->toInt(text.trimmed())) return qint64(*i);
        if (auto v = parseInt(text)) return v;
        why = QStringLiteral("нужен идентификатор или целое число");
        break;
    case TPropKind::Enumeration:
        for (int k = 0; k < p->Identifiers.size(); ++k)
            if (p->Identifiers[k].compare(text.trimmed(), Qt::CaseInsensitive) == 0) return k;
        why = QStringLiteral("допустимы ") + p->Identifiers.join(QStringLiteral(", "));
        break;
    case TPropKind::Boolean:
        if (auto b = parseBool(text)) return *b ? 1 : 0;
        why = QStringLiteral("допустимы True и False");
        break;
    case TPropKind::Char:
        // An empty text stands for character 0, which valueText shows as an empty cell. Two or
        // more characters are refused.
        if (text.size() <= 1) return text.isEmpty() ? 0 : text[0].unicode();
        why = QStringLiteral("нужен один символ");
        break;
    default: break;
    }
    return std::nullopt;
}
}  // namespace

void AssignQFont(TFont& font, const QFont& q) {
    font.SetName(q.family());
    // A pixel size is stored as a negative height and a point size as a rounded size, so 10.5
    // points becomes 11. Only one of the two is set.
    if (q.pixelSize() > 0) font.SetHeight(-q.pixelSize());
    else if (q.pointSizeF() > 0) font.SetSize(qRound(q.pointSizeF()));
    // The style is built from scratch, so a style the dialog turned off is cleared rather than
    // kept from the old font.
    TFontStyles s = 0;
    if (q.bold()) s |= 1u << fsBold;
    if (q.italic()) s |= 1u << fsItalic;
    if (q.underline()) s |= 1u << fsUnderline;
    if (q.strikeOut()) s |= 1u << fsStrikeOut;
    font.SetStyle(s);
}

// --- texts ---------------------------------------------------------------------------------

QString TObjectInspector::valueText(const Row& row) const {
    // A row whose owner can no longer be resolved shows an empty text instead of failing.
    const TPersistent* owner = resolveOwner(row);
    if (!owner) return {};
    const TPropInfo* p = row.prop;
    // A set element shows the bit at its identifier's position. For example, an ordinal of 5
    // (binary 101) shows True for bit 0 and False for bit 1.
    if (row.bit >= 0) return boolText((p->GetOrd(owner) >> row.bit) & 1);
    if (row.item >= 0) {
        auto* coll = dynamic_cast<const TCollection*>(owner);
        // A collection item row shows the item's class name. An index past the current count gives
        // an empty text.
        return coll && row.item < coll->Count() ? coll->Items(row.item)->ClassName() : QString();
    }
    switch (p->Kind) {
    case TPropKind::Integer: return QString::number(p->GetOrd(owner));
    case TPropKind::IdentInteger: {
        const int v = int(p->GetOrd(owner));
        // Colour properties go through ColorToString rather than the generic identifier lookup,
        // which falls back to the plain number when no identifier matches.
        if (p->IdentMap == &ColorIdents()) return ColorToString(v);
        if (p->IdentMap)
            if (auto ident = p->IdentMap->toIdent(v)) return *ident;
        return QString::number(v);
    }
    case TPropKind::Enumeration: case TPropKind::Set: case TPropKind::String: case TPropKind::Component:
        // Sets are wrapped in brackets around the text the property table gives. The other three
        // kinds show that text unchanged.
        return p->Value(owner).toString().prepend(p->Kind == TPropKind::Set ? "[" : "")
            .append(p->Kind == TPropKind::Set ? "]" : "");
    case TPropKind::Boolean: return boolText(p->GetOrd(owner) != 0);
    // Uses the C locale with 15 significant digits, so the decimal point is always '.' whatever
    // the user's locale, matching what applyFloat parses.
    case TPropKind::Float: return QLocale::c().toString(double(p->GetFloat(owner)), 'g', 15);
    case TPropKind::Char: {
        const qint64 c = p->GetOrd(owner);
        return c ? QString(QChar(char16_t(c))) : QString();
    }
    case TPropKind::Object: {
        const TPersistent* sub = p->GetObject(owner);
        // A picture shows its graphic class, or a fixed text when it is empty. Other sub-objects
        // show their class in parentheses, or nothing when null.
        if (auto* pic = dynamic_cast<const TPicture*>(sub))
            return pic->Empty() ? QStringLiteral("(Нет)") : QStringLiteral("(%1)").arg(pic->GraphicClassName());
        return sub ? QStringLiteral("(%1)").arg(sub->ClassName()) : QString();
    }
    case TPropKind::Collection: case TPropKind::Strings: {
        const TPersistent* sub = p->GetObject(owner);
        return sub ? QStringLiteral("(%1)").arg(sub->ClassName()) : QString();
    }
    default: return {};
    }
}

void TObjectInspector::updateValues() {
    // Re-locates a followed collection item first, so the values below are read from the item's
    // current place.
    followItem();
    // Marks the writes below as part of a rebuild while they run. The previous value is restored
    // rather than cleared, so a call made during a rebuild leaves the flag set.
    const bool was = rebuilding_;
    rebuilding_ = true;
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if (Row* r = rowOf(*it)) {
            // Set elements show their value as a check state, not as text in column 1.
            if (r->bit >= 0) (*it)->setCheckState(1, valueText(*r) == QLatin1String("True") ? Qt::Checked : Qt::Unchecked);
            else (*it)->setText(1, valueText(*r));
        }
    rebuilding_ = was;
}

// --- changing values -------------------------------------------------------------------------

TComponent* OwningComponent(TPersistent* object) {
    auto* component = dynamic_cast<TComponent*>(object);
    // Climbs from a collection item to its collection's owner, repeating until a component is
    // reached. For example, a band goes to the grid owning its collection. It gives null when an
    // object is neither a component nor an item with a collection.
    while (!component && object) {
        auto* item = dynamic_cast<TCollectionItem*>(object);
        object = item && item->Collection() ? item->Collection()->Owner() : nullptr;
        component = dynamic_cast<TComponent*>(object);
    }
    return component;
}

void TObjectInspector::refuse(const QString& message) {
    MessageBoxes::Show(message, kCaptionWarning, MsgIcon::Error, MsgButtons::Ok);
}

// All accepted edits pass through here. An exception from the change is caught, the shown values
// are re-read and the message is shown, and the result is false. On success the values are re-read
// before OnModified runs.
bool TObjectInspector::modify(const std::function<void()>& change) {
    try {
        // A grid's band or summary item is recorded as a change of its grid.
        TComponent* target = OwningComponent(object_);
        // With no handler or no owning component the change runs directly and is not wrapped by
        // OnModify.
        if (OnModify && target) OnModify(target, change);
        else change();
    } catch (const std::exception& e) {
        updateValues();
        refuse(UserErrorText(e));
        return false;
    }
    updateValues();
    if (OnModified) OnModified();
    return true;
}

bool TObjectInspector::applyText(Row& row, const QString& text) {
    // A call made while another is still running returns false. The Guard resets the flag on every
    // return path, including the early ones below.
    if (applying_) return false;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(applying_);

    TPersistent* owner = resolveOwner(row);
    if (!owner) return false;
    // A set element row is checked before the property kind, since its prop is the whole set.
    if (row.bit >= 0) return applyBit(row, owner, text);
    switch (row.prop->Kind) {
    case TPropKind::Integer:
    case TPropKind::IdentInteger:
    case TPropKind::Enumeration:
    case TPropKind::Boolean:
    case TPropKind::Char: return applyOrdinal(row, owner, text);
    case TPropKind::Float: return applyFloat(row, owner, text);
    case TPropKind::String: return applyString(row, owner, text);
    case TPropKind::Component: return applyComponent(row, owner, text);
    default: return false;
    }
}

bool TObjectInspector::refuseText(const Row& row, const QString& text, const QString& why) {
    updateValues();
    // A set element is named by its dotted path, such as "Anchors.akRight", since its prop name
    // alone would name the whole set.
    const QString shown = row.bit >= 0 ? row.path : row.prop->Name;
    refuse(QStringLiteral("Значение «%1» не подходит для свойства %2: %3.").arg(text, shown, why));
    return false;
}

// Every change finds its row again: the steps stay valid across undo.
std::function<void()> TObjectInspector::setOrdinal(const QString& path, qint64 v) {
    // The closure holds the path, not the Row pointer, and finds the row again when it runs. A row
    // that is gone throws, and modify then reports the error.
    return [this, path, v] {
        Row* r = rowOf(FindRow(path));
        TPersistent* o = r ? resolveOwner(*r) : nullptr;
        if (!o) throw Exception(QStringLiteral("Свойство %1 недоступно").arg(path));
        r->prop->SetOrd(o, v);
    };
}

bool TObjectInspector::applyBit(const Row& row, TPersistent* owner, const QString& text) {
    const auto b = parseBool(text);
    if (!b) return refuseText(row, text, QStringLiteral("допустимы True и False"));
    const qint64 old = row.prop->GetOrd(owner);
    // Only this element's bit changes. For example, old 0b0101 with bit 1 set to True gives
    // 0b0111.
    const qint64 v = *b ? (old | (qint64(1) << row.bit)) : (old & ~(qint64(1) << row.bit));
    // An unchanged value counts as accepted without calling modify, so nothing is recorded and
    // OnModified is not raised.
    return v == old || modify(setOrdinal(row.path, v));
}

bool TObjectInspector::applyOrdinal(const Row& row, TPersistent* owner, const QString& text) {
    QString why;
    const auto v = ordinalOf(row.prop, text, why);
    if (!v) return refuseText(row, text, why);
    const qint64 old = row.prop->GetOrd(owner);
    // A boolean property holding any non-zero value is True already.
    const bool same = row.prop->Kind == TPropKind::Boolean ? (*v != 0) == (old != 0) : *v == old;
    return same || modify(setOrdinal(row.path, *v));
}

bool TObjectInspector::applyFloat(const Row& row, TPersistent* owner, const QString& text) {
    bool ok = false;
    // A comma is taken as the decimal point, so "1,5" becomes 1.5. Parsing then uses the C locale.
    const double v = QLocale::c().toDouble(QString(text.trimmed()).replace(u',', u'.'), &ok);
    if (!ok) return refuseText(row, text, QStringLiteral("нужно число"));
    if (v == double(row.prop->GetFloat(owner))) return true;
    return modify([this, path = row.path, v] {
        Row* r = rowOf(FindRow(path));
        // Unlike setOrdinal, a row that cannot be found again is skipped silently here and in
        // applyString.
        if (TPersistent* o = r ? resolveOwner(*r) : nullptr) r->prop->SetFloat(o, v);
    });
}

bool TObjectInspector::applyString(const Row& row, TPersistent* owner, const QString& text) {
    // Compares with the stored string, not the displayed one. Identical text is accepted without
    // an edit.
    if (text == row.prop->GetStr(owner)) return true;
    return modify([this, path = row.path, text] {
        Row* r = rowOf(FindRow(path));
        if (TPersistent* o = r ? resolveOwner(*r) : nullptr) r->prop->SetStr(o, text);
    });
}

// A component by its name on the form (or the form itself); empty clears.
bool TObjectInspector::applyComponent(const Row& row, TPersistent* owner, const QString& text) {
    const QString name = text.trimmed();
    TComponent* target = nullptr;
    if (!name.isEmpty()) {
        auto* self = dynamic_cast<TComponent*>(object_);
        // Names are looked up from the top of the owner chain, so the inspected component's root
        // and everything the root finds by name can be picked.
        TComponent* root = self;
        while (root && root->Owner()) root = root->Owner();
        // The root itself matches its own name without regard to case. Other components are found
        // through FindComponent.
        if (root) target = root->Name().compare(name, Qt::CaseInsensitive) == 0 ? root : root->FindComponent(name);
        if (!target) return refuseText(row, text, QStringLiteral("на форме нет компонента с таким именем"));
    }
    // An empty name leaves target null, which clears the reference unless the property is already
    // empty.
    if (target == row.prop->GetComponent(owner)) return true;
    return modify([this, path = row.path, target, name] {
        Row* r = rowOf(FindRow(path));
        TPersistent* o = r ? resolveOwner(*r) : nullptr;
        if (!o) return;
        r->prop->SetComponent(o, target);
        // A setter that does not take that class leaves its own value.
        if (r->prop->GetComponent(o) != target)
            throw Exception(QStringLiteral("Компонент %1 не подходит для свойства %2.").arg(name, r->prop->Name));
    });
}

bool TObjectInspector::applyDialog(Row& row) {
    TPersistent* owner = resolveOwner(row);
    // Only rows that hasDialog accepts reach a dialog; for any other row this returns false.
    if (!owner || !row.hasDialog()) return false;
    const QString path = row.path;
    // The dialogs edit a copy, so a cancelled dialog changes nothing and an
    // accepted one is a single step.
    auto subObject = [this, path]() -> TPersistent* {
        Row* r = rowOf(FindRow(path));
        TPersistent* o = r ? resolveOwner(*r) : nullptr;
        return o ? r->prop->GetObject(o) : nullptr;
    };
    if (row.isColor()) {
        TColor c = TColor(row.prop->GetOrd(owner));
        const TColor old = c;
        // A supplied EditColor replaces the system dialog entirely. An invalid colour from the
        // system dialog means it was cancelled.
        const bool ok = EditColor ? EditColor(c) : [&] {
            const QColor q = QColorDialog::getColor(ToQColor(c), this, QStringLiteral("Цвет"));
            if (q.isValid()) c = fromQColor(q);
            return q.isValid();
        }();
        // A cancelled dialog, or the same colour picked again, returns false with no edit.
        if (!ok || c == old) return false;
        return modify([this, path, c] {
            Row* r = rowOf(FindRow(path));
            if (TPersistent* o = r ? resolveOwner(*r) : nullptr) r->prop->SetOrd(o, c);
        });
    }
    TPersistent* sub = row.prop->GetObject(owner);
    if (auto* font = dynamic_cast<TFont*>(sub)) {
        TFont copy;
        copy.Assign(font);
        const bool ok = EditFont ? EditFont(copy) : [&] {
            bool accepted = false;
            const QFont q = QFontDialog::getFont(&accepted, ToQFont(copy), this);
            if (accepted) AssignQFont(copy, q);
            return accepted;
        }();
        // An accepted font dialog always leads to an edit, even when nothing in the copy changed.
        if (!ok) return false;
        return modify([subObject, &copy] {
            if (auto* f = dynamic_cast<TFont*>(subObject())) f->Assign(&copy);
        });
    }
    if (auto* strings = dynamic_cast<TStrings*>(sub)) {
        QStringList lines;
        // Copies the lines into a plain list, which the dialog edits. An unchanged result returns
        // false.
        for (int i = 0; i < strings->Count(); ++i) lines << strings->Strings(i);
        const QStringList old = lines;
        const bool ok = EditStrings ? EditStrings(lines) : [&] {
            bool accepted = false;
            const QString t = QInputDialog::getMultiLineText(this, row.prop->Name, QString(),
                                                             lines.join(u'\n'), &accepted);
            // Splitting on newlines turns an empty text into one empty line, not an empty list.
            if (accepted) lines = t.split(u'\n');
            return accepted;
        }();
        if (!ok || lines == old) return false;
        // Builds a TStringList from the new lines and assigns it, so the owned strings object is
        // replaced as a whole in one step.
        return modify([subObject, lines] {
            if (auto* s = dynamic_cast<TStrings*>(subObject())) {
                TStringList copy;
                copy.AddStrings(lines);
                s->Assign(&copy);
            }
        });
    }
    if (auto* pic = dynamic_cast<TPicture*>(sub)) {
        // Without EditPicture the button does nothing. An accepted picture whose Data equals the
        // old one is not applied.
        if (!EditPicture) return false;
        TPicture copy;
        copy.Assign(pic);
        if (!EditPicture(copy) || copy.Data() == pic->Data()) return false;
        return modify([subObject, &copy] {
            if (auto* p = dynamic_cast<TPicture*>(subObject())) p->Assign(&copy);
        });
    }
    return false;
}

// --- editors ---------------------------------------------------------------------------------

QWidget* TObjectInspector::createEditor(Row& row, QWidget* parent) {
    // Set elements and collection items get no editor widget here.
    if (row.bit >= 0 || !row.isProperty()) return nullptr;
    const TPropInfo* p = row.prop;
    const QString path = row.path;
    // The button finds its row by path again at click time, so it still works after the rows were
    // rebuilt.
    auto dialogButton = [this, path] {
        if (Row* r = rowOf(FindRow(path))) applyDialog(*r);
    };
    switch (p->Kind) {
    case TPropKind::Enumeration: return wordList(parent, p->Identifiers);
    case TPropKind::Boolean: return wordList(parent, {QStringLiteral("False"), QStringLiteral("True")});
    case TPropKind::Component: return wordList(parent, QStringList{QString()} + componentNames());
    case TPropKind::IdentInteger: {
        QStringList idents;
        if (p->IdentMap)
            for (const TIdentMapEntry& e : p->IdentMap->entries) idents << QString::fromLatin1(e.name);
        QComboBox* combo = wordList(parent, idents);
        // Colour properties get both the identifier list and a dialog button. Other identifier
        // integers get only the list.
        if (!row.isColor()) return combo;
        return new DialogEditor(parent, combo, dialogButton);
    }
    case TPropKind::Integer: case TPropKind::Float: case TPropKind::String: case TPropKind::Char: {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        return line;
    }
    default: break;
    }
    // Kinds not handled above get an editor only when they have a dialog. That editor is a
    // read-only line with the button.
    if (!row.hasDialog()) return nullptr;
    auto* shown = new QLineEdit;
    shown->setReadOnly(true);
    shown->setFrame(false);
    return new DialogEditor(parent, shown, dialogButton);
}

QWidget* TObjectInspector::Delegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                                  const QModelIndex& index) const {
    auto* item = oi_->tree_->itemFromIndex(index);
    Row* row = oi_->rowOf(item);
    // Only the value column (1) opens an editor.
    if (!row || index.column() != 1) return nullptr;
    QWidget* editor = oi_->createEditor(*row, parent);
    QComboBox* combo = qobject_cast<QComboBox*>(editor);
    if (auto* d = dynamic_cast<DialogEditor*>(editor)) combo = qobject_cast<QComboBox*>(d->value);
    if (combo) {
        // A word picked from the list is a finished edit.
        auto* self = const_cast<Delegate*>(this);
        // Picking an item commits at once, without waiting for focus to leave the editor.
        QObject::connect(combo, &QComboBox::activated, self, Guarded([self, editor] { emit self->commitData(editor); }));
    }
    return editor;
}

void TObjectInspector::Delegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The editor starts from the cell's displayed text, which updateValues keeps equal to
    // valueText.
    const QString text = index.data(Qt::DisplayRole).toString();
    QWidget* w = editor;
    if (auto* d = dynamic_cast<DialogEditor*>(editor)) w = d->value;
    if (auto* combo = qobject_cast<QComboBox*>(w)) combo->setCurrentText(text);
    else if (auto* line = qobject_cast<QLineEdit*>(w)) line->setText(text);
}

void TObjectInspector::Delegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
    RunGuarded([&] {
        Row* row = oi_->rowOf(oi_->tree_->itemFromIndex(index));
        if (!row) return;
        QWidget* w = editor;
        if (auto* d = dynamic_cast<DialogEditor*>(editor)) {
            w = d->value;
            // A read-only value inside a dialog editor is never written back from its text.
            if (qobject_cast<QLineEdit*>(w)) return;  // changed only through the dialog
        }
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(w)) text = combo->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(w)) text = line->text();
        else return;
        // Text equal to the current value is ignored, so closing an editor without a change does
        // not reach applyText or record an edit.
        if (text != oi_->valueText(*row)) oi_->applyText(*row, text);
    });
}
