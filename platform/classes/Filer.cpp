/*
 * Converts components to and from the tree form used by component streams, and names the
 * references between them. Writer walks a component and its GetChildren children. For each one it
 * gathers the stored published properties, the defined properties and any kept unknown properties
 * into one flat list, using dotted names for sub-objects. Reader does the reverse: it creates or
 * finds each child, applies the values, and defers component references as fixups. finish() must
 * run last; it resolves those fixups and then calls Loaded() on every component read. The free
 * functions pair these classes with the binary and text stream encoders.
 */
#include "platform/classes/Filer.h"

#include <cmath>
#include <cstring>

#include <QStringList>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Collection.h"
#include "platform/classes/Component.h"
#include "platform/classes/StreamBinary.h"
#include "platform/classes/StreamText.h"
#include "platform/core/Win1251.h"

namespace {

// Class names, component names, references and event names are encoded through the cp1251 code
// page.
QByteArray bytesOf(const QString& s) { return cp1251::fromUnicode(s); }

// --- writing --------------------------------------------------------------------

class Writer {
public:
    // root_ is the component that references are named from, and it is passed to GetChildren to
    // choose which children are written.
    explicit Writer(TComponent* root) : root_(root) {}

    // Properties come before children, and each child is built by a recursive call, so the result
    // mirrors the parent/child tree.
    TStreamObject object(TComponent* c) {
        TStreamObject obj;
        obj.className = bytesOf(c->ClassName());
        obj.name = bytesOf(c->Name());
        obj.flags = c->StreamFlags();
        obj.childPos = c->StreamChildPos();
        // csWriting is set only while this component's own property list is gathered; each child
        // sets and clears the flag in its own call.
        c->SetComponentStateFlag(csWriting, true);
        obj.properties = propertyList(c);
        c->SetComponentStateFlag(csWriting, false);
        c->GetChildren([&](TComponent* child) { obj.children.push_back(object(child)); }, root_);
        return obj;
    }

    // Appends the stored properties of inst to out, prefixing each name with prefix. Unknown
    // properties are not appended here: they are queued in pending_ and placed later by
    // propertyList.
    void properties(const TPersistent* inst, const QByteArray& prefix, std::vector<TStreamProperty>& out) {
        const TClassInfo* cls = inst->ClassType();
        for (const TPropInfo* p : cls->Properties()) {
            if (!p->stored(inst)) continue;
            const QByteArray name = prefix + p->Name.toLatin1();
            switch (p->Kind) {
            case TPropKind::Object:
            case TPropKind::Strings:
                // A sub-object's properties are flattened into the same list under "Name.", for
                // example "Font.Name"; a null sub-object writes nothing.
                if (const TPersistent* sub = p->GetObject(inst)) properties(sub, name + '.', out);
                break;
            case TPropKind::Collection:
                if (auto* coll = dynamic_cast<const TCollection*>(p->GetObject(inst))) {
                    TStreamValue v;
                    v.type = TValueType::vaCollection;
                    // Each item gets its own propertyList call, so an item's unknown properties
                    // are placed within that item's list rather than the outer one.
                    for (int i = 0; i < coll->Count(); ++i) {
                        TStreamItem item;
                        item.properties = propertyList(coll->Items(i));
                        v.items.push_back(std::move(item));
                    }
                    out.push_back({name, std::move(v)});
                }
                break;
            default:
                // value() returns nullopt for values that should be left out, such as defaults,
                // zero floats, empty texts and unnamed references.
                if (auto v = value(inst, *p)) out.push_back({name, std::move(*v)});
            }
        }
        for (const TPropInfo* p : cls->DefinedProperties()) {
            if (!p->stored(inst)) continue;
            const QByteArray name = prefix + p->Name.toLatin1();
            if (p->Kind == TPropKind::Binary) {
                const QByteArray data = p->GetBytes(inst);
                // An empty binary value is not written.
                if (!data.isEmpty()) out.push_back({name, TStreamValue::Binary(data)});
            } else if (p->WriteValue) {
                if (auto v = p->WriteValue(inst)) out.push_back({name, std::move(*v)});
            }
        }
        const auto& unknown = inst->UnknownProperties();
        for (size_t i = 0; i < unknown.size(); ++i) {
            const QByteArray* after = inst->UnknownPropertyAnchor(i);
            // A null anchor means the unknown property had no known position, so it goes last. A
            // non-null empty anchor means it was read first in its list, so it goes at the start.
            pending_.push_back({prefix + unknown[i].name, unknown[i].value, after != nullptr,
                                after ? *after : QByteArray()});
        }
    }

    // The properties of one list (an object's or a collection item's), with
    // the unknown ones put back after the property they followed.
    std::vector<TStreamProperty> propertyList(const TPersistent* inst) {
        // The outer list's pending unknowns are set aside so that a nested call (a collection
        // item) places only its own; they are restored at the end.
        std::vector<Pending> saved;
        saved.swap(pending_);
        std::vector<TStreamProperty> out;
        properties(inst, QByteArray(), out);
        // Unknowns whose anchor (a known or an unknown property) is written
        // go right after it; the rest go last, in their order.
        std::vector<bool> inserted(out.size(), false);
        std::vector<TStreamProperty> last;
        for (Pending& u : pending_) {
            std::optional<size_t> pos;
            // The loop below does not break, so when a name appears more than once the last match
            // wins. The search also covers unknown properties already inserted, so one unknown can
            // anchor to another.
            if (u.anchored && u.after.isEmpty()) pos = 0;
            else if (u.anchored)
                for (size_t i = 0; i < out.size(); ++i)
                    if (out[i].name == u.after) pos = i + 1;
            // Unanchored unknowns, and those whose anchor was not written this time, keep their
            // relative order at the end of the list.
            if (!pos) {
                last.push_back({u.name, std::move(u.value)});
                continue;
            }
            size_t at = *pos;
            while (at < out.size() && inserted[at]) ++at;
            out.insert(out.begin() + qsizetype(at), {u.name, std::move(u.value)});
            inserted.insert(inserted.begin() + qsizetype(at), true);
        }
        for (TStreamProperty& p : last) out.push_back(std::move(p));
        pending_.swap(saved);
        return out;
    }

private:
    // Returns the stream value for one published property, or nullopt to leave it out.
    std::optional<TStreamValue> value(const TPersistent* inst, const TPropInfo& p) {
        switch (p.Kind) {
        case TPropKind::Integer:
        case TPropKind::IdentInteger:
        case TPropKind::Enumeration:
        case TPropKind::Set:
        case TPropKind::Boolean:
        case TPropKind::Char: {
            const qint64 v = p.GetOrd(inst);
            // An ordinal is left out only when it has a declared default and equals it; without a
            // default it is always written.
            if (p.HasDefault && v == p.Default) return std::nullopt;
            return ordinal(p, v);
        }
        case TPropKind::String: {
            const QString s = p.GetStr(inst);
            // A text whose class default is not empty (HasDefault) is
            // written even when empty, or reading would bring that back.
            if (s.isEmpty() && !p.HasDefault) return std::nullopt;
            return TStreamValue::String(s);
        }
        case TPropKind::Float: {
            const long double x = p.GetFloat(inst);
            // A float equal to zero is always left out, whatever its kind.
            if (x == 0) return std::nullopt;
            TStreamValue v;
            switch (p.FloatType) {
            case TFloatType::ftExtended: return TStreamValue::Extended(x);
            case TFloatType::ftSingle: {
                const float f = float(x);
                v.type = TValueType::vaSingle;
                // Single and Date values are stored as the raw bytes of a float or a double; set()
                // copies them back with memcpy.
                v.bytes = QByteArray(reinterpret_cast<const char*>(&f), 4);
                return v;
            }
            case TFloatType::ftDate: {
                const double d = double(x);
                v.type = TValueType::vaDate;
                v.bytes = QByteArray(reinterpret_cast<const char*>(&d), 8);
                return v;
            }
            case TFloatType::ftCurrency:
                v.type = TValueType::vaCurrency;
                // Currency is stored as a scaled integer: 1.23456 becomes llround(12345.6) =
                // 12346, which reads back as 1.2346.
                v.integer = qint64(std::llround(double(x) * 10000.0));
                return v;
            }
            return std::nullopt;
        }
        case TPropKind::Component: {
            const TComponent* c = p.GetComponent(inst);
            if (!c) return std::nullopt;
            const QString ref = ComponentReferenceName(c, root_);
            // A component with no reference name is left out rather than written as nil.
            if (ref.isEmpty()) return std::nullopt;
            return TStreamValue::Ident(bytesOf(ref));
        }
        case TPropKind::Event: {
            const QString s = p.GetStr(inst);
            if (s.isEmpty()) return std::nullopt;
            return TStreamValue::Ident(bytesOf(s));
        }
        default: return std::nullopt;
        }
    }

    // Chooses the stream form of an ordinal value from the property kind.
    static TStreamValue ordinal(const TPropInfo& p, qint64 v) {
        switch (p.Kind) {
        case TPropKind::IdentInteger:
            if (p.IdentMap)
                if (auto ident = p.IdentMap->toIdent(int(v))) return TStreamValue::Ident(ident->toLatin1());
            return TStreamValue::Integer(int(v));
        case TPropKind::Enumeration:
            // An enumeration value outside the identifier list is written as a plain integer.
            if (v >= 0 && v < p.Identifiers.size()) return TStreamValue::Ident(p.Identifiers[int(v)].toLatin1());
            return TStreamValue::Integer(v);
        case TPropKind::Set: {
            std::vector<QByteArray> idents;
            // Bit i of the mask becomes identifier i; only the first 64 identifiers can be
            // represented.
            for (int i = 0; i < p.Identifiers.size() && i < 64; ++i)
                if (v & (qint64(1) << i)) idents.push_back(p.Identifiers[i].toLatin1());
            return TStreamValue::Set(std::move(idents));
        }
        case TPropKind::Boolean: return TStreamValue::Boolean(v != 0);
        // A Char is written as a one-character string holding that UTF-16 code unit.
        case TPropKind::Char: return TStreamValue::String(QString(QChar(char16_t(v))));
        default: return TStreamValue::Integer(int(v));
        }
    }

    // An unknown property waiting to be placed; anchored together with after records where it was
    // originally read.
    struct Pending {
        QByteArray name;
        TStreamValue value;
        bool anchored;
        QByteArray after;
    };
    TComponent* root_;
    std::vector<Pending> pending_;
};

// --- reading --------------------------------------------------------------------

struct Fixup {
    // A component reference held until finish(). relativeName and after let an unresolved
    // reference be kept as an unknown property in its original place.
    TPersistent* instance;
    const TPropInfo* prop;
    QByteArray relativeName;
    TStreamValue value;
    QByteArray after;
};

// Applies stream trees to components. loaded_, created_ and fixups_ grow across every object read
// by one Reader, and finish() or discardCreated() acts on all of them.
class Reader {
public:
    explicit Reader(TComponent* root) : root_(root) {}

    // Reads one object's properties and then its children into c. lastName_ is reset because each
    // object's unknowns are anchored within its own list.
    void body(TComponent* c, const TStreamObject& obj) {
        c->SetComponentStateFlag(csLoading | csReading, true);
        loaded_.push_back(c);
        current_ = c;
        lastName_.clear();
        for (const TStreamProperty& p : obj.properties) apply(c, p.name, p.value);
        // Children are owned by c's child owner when it has one, and by the root otherwise.
        TComponent* const childOwner = c->GetChildOwner() ? c->GetChildOwner() : root_;
        for (const TStreamObject& child : obj.children) this->child(child, c, childOwner);
    }

    // Clears the kept unknowns before applying the list, so afterwards they hold exactly the
    // unknowns of this list.
    void propertiesOnly(TComponent* c, const std::vector<TStreamProperty>& properties) {
        c->SetComponentStateFlag(csLoading | csReading, true);
        loaded_.push_back(c);
        current_ = c;
        lastName_.clear();
        c->UnknownProperties().clear();
        for (const TStreamProperty& p : properties) apply(c, p.name, p.value);
    }

    TComponent* child(const TStreamObject& obj, TComponent* parent, TComponent* owner) {
        const QString name = QString::fromLatin1(obj.name);
        TComponent* c = nullptr;
        // An inherited child must already exist under owner; it is looked up by name instead of
        // being created.
        if (obj.flags & ffInherited) {
            c = owner->FindComponent(name);
            if (!c) throw EReadError(QStringLiteral("Ancestor for '%1' not found").arg(name));
        } else {
            const TClassInfo& cls = componentClass(obj.className);
            c = cls.CreateComponent(owner);
            // Only components created here are recorded, so discardCreated never deletes an
            // inherited component.
            created_.push_back(c);
            // If the class's constructor did not give the component this owner, it is inserted
            // into owner here.
            if (c->Owner() != owner) owner->InsertComponent(c);
            c->SetName(name);
        }
        c->SetStreamFlags(obj.flags, obj.childPos);
        c->SetParentComponent(parent);
        body(c, obj);
        return c;
    }

    // References are resolved only after the whole stream is read, so they can name components
    // that appear later in it.
    void finish() {
        for (Fixup& f : fixups_) {
            if (TComponent* target = resolve(f.value.bytes)) f.prop->SetComponent(f.instance, target);
            else f.instance->AddUnknownProperty({f.relativeName, f.value}, f.after);
        }
        // Every component leaves the reading state before any Loaded() runs, and Loaded() is
        // called in load order.
        for (TComponent* c : loaded_) c->SetComponentStateFlag(csReading, false);
        for (TComponent* c : loaded_) c->Loaded();
    }

    // Frees what this reader created, children first.
    void discardCreated() {
        while (!created_.empty()) {
            delete created_.back();
            created_.pop_back();
        }
    }

    static const TClassInfo& componentClass(const QByteArray& className) {
        const QString n = QString::fromLatin1(className);
        const TClassInfo* cls = GetClass(n);
        // Fails for names that are missing from the registry or that name a class which is not a
        // component class.
        if (!cls || !cls->IsComponentClass()) throw EClassNotFound::Named(n);
        return *cls;
    }

private:
    // The message cites the current component's name and fullName_, the whole name from the list,
    // rather than the argument.
    [[noreturn]] void invalid(const QByteArray&) const {
        throw EReadError(QStringLiteral("Error reading %1.%2: Invalid property value")
                             .arg(current_ ? current_->Name() : QString(), QString::fromLatin1(fullName_)));
    }

    // fullName_ is set first so that errors cite the full name. lastName_ is updated afterwards,
    // so unknowns recorded while applying this property anchor to the property before it.
    void apply(TPersistent* inst, const QByteArray& name, const TStreamValue& v) {
        fullName_ = name;
        applyPart(inst, name, v);
        lastName_ = name;
    }

    void keepUnknown(TPersistent* inst, const QByteArray& name, const TStreamValue& v) {
        inst->AddUnknownProperty({name, v}, lastName_);
    }

    // Splits at the first dot, so "Font.Name" applies "Name" to the object in Font. A dotted name
    // whose head is not an object or strings property, or whose sub-object is null, is kept whole
    // as an unknown on inst.
    void applyPart(TPersistent* inst, const QByteArray& name, const TStreamValue& v) {
        const qsizetype dot = name.indexOf('.');
        const QByteArray head = dot < 0 ? name : name.left(dot);
        const TClassInfo* cls = inst->ClassType();
        const TPropInfo* p = cls->FindProperty(QString::fromLatin1(head));
        if (dot >= 0) {
            if (p && (p->Kind == TPropKind::Object || p->Kind == TPropKind::Strings))
                if (TPersistent* sub = p->GetObject(inst)) {
                    applyPart(sub, name.mid(dot + 1), v);
                    return;
                }
            keepUnknown(inst, name, v);
            return;
        }
        if (!p) {
            // Names that are not published are checked against the defined properties before being
            // kept as unknown.
            if (const TPropInfo* d = cls->FindDefined(QString::fromLatin1(head))) {
                if (d->Kind == TPropKind::Binary) {
                    if (v.type != TValueType::vaBinary) invalid(name);
                    d->SetBytes(inst, v.bytes);
                } else if (d->ReadValue) {
                    try {
                        d->ReadValue(inst, v);
                    } catch (const EReadError&) {
                        // An EReadError from a defined property's reader is turned into the
                        // standard invalid-value error for this property.
                        invalid(name);
                    }
                }
                return;
            }
            keepUnknown(inst, name, v);
            return;
        }
        set(inst, *p, name, v);
    }

    void set(TPersistent* inst, const TPropInfo& p, const QByteArray& name, const TStreamValue& v) {
        switch (p.Kind) {
        case TPropKind::Integer:
            // Integer properties accept only integer values in the signed 32-bit range.
            if (!v.isInteger() || v.integer < INT32_MIN || v.integer > INT32_MAX) invalid(name);
            p.SetOrd(inst, v.integer);
            break;
        case TPropKind::IdentInteger:
            if (v.type == TValueType::vaIdent && p.IdentMap) {
                auto i = p.IdentMap->toInt(QString::fromLatin1(v.bytes));
                if (!i) invalid(name);
                p.SetOrd(inst, *i);
            } else {
                // The range goes up to 0xFFFFFFFF and the value is reinterpreted as 32 bits, so
                // 2147483648 (0x80000000) becomes -2147483648, which is clScrollBar.
                if (!v.isInteger() || v.integer < INT32_MIN || v.integer > 0xFFFFFFFFll) invalid(name);
                p.SetOrd(inst, int(uint32_t(v.integer)));
            }
            break;
        case TPropKind::Enumeration: {
            // False, True and nil keywords are accepted as identifiers, compared without case
            // against the declared names.
            const QByteArray id = identOf(v);
            const int i = indexOf(p.Identifiers, id);
            if (i < 0) invalid(name);
            p.SetOrd(inst, i);
            break;
        }
        case TPropKind::Set: {
            if (v.type != TValueType::vaSet) invalid(name);
            qint64 mask = 0;
            for (const QByteArray& id : v.set) {
                const int i = indexOf(p.Identifiers, id);
                // Every identifier must be declared and within the first 64, matching the mask
                // width.
                if (i < 0 || i >= 64) invalid(name);
                mask |= qint64(1) << i;
            }
            p.SetOrd(inst, mask);
            break;
        }
        case TPropKind::Boolean:
            if (v.type != TValueType::vaFalse && v.type != TValueType::vaTrue) invalid(name);
            p.SetOrd(inst, v.type == TValueType::vaTrue ? 1 : 0);
            break;
        case TPropKind::Char: {
            if (!v.isString()) invalid(name);
            const QString s = v.toText();
            // A Char needs exactly one UTF-16 code unit.
            if (s.size() != 1) invalid(name);
            p.SetOrd(inst, s[0].unicode());
            break;
        }
        case TPropKind::String:
            if (!v.isString()) invalid(name);
            p.SetStr(inst, v.toText());
            break;
        case TPropKind::Event:
            if (v.type == TValueType::vaNil) p.SetStr(inst, QString());
            else if (v.type == TValueType::vaIdent) p.SetStr(inst, QString::fromLatin1(v.bytes));
            else invalid(name);
            break;
        case TPropKind::Float:
            if (v.type == TValueType::vaExtended) p.SetFloat(inst, ExtendedFromBytes(v.bytes));
            else if (v.type == TValueType::vaSingle) {
                float f = 0;
                std::memcpy(&f, v.bytes.constData(), 4);
                p.SetFloat(inst, f);
            } else if (v.type == TValueType::vaDate) {
                double d = 0;
                std::memcpy(&d, v.bytes.constData(), 8);
                p.SetFloat(inst, d);
            } else if (v.type == TValueType::vaCurrency) p.SetFloat(inst, (long double)v.integer / 10000.0L);
            else if (v.isInteger()) p.SetFloat(inst, (long double)v.integer);
            else invalid(name);
            break;
        case TPropKind::Component:
            // nil clears the reference at once; an identifier is deferred to finish() with
            // lastName_ as its anchor.
            if (v.type == TValueType::vaNil) p.SetComponent(inst, nullptr);
            else if (v.type == TValueType::vaIdent) fixups_.push_back({inst, &p, name, v, lastName_});
            else invalid(name);
            break;
        case TPropKind::Collection: {
            auto* coll = dynamic_cast<TCollection*>(p.GetObject(inst));
            if (!coll || v.type != TValueType::vaCollection) invalid(name);
            // The collection is cleared and one item is added per stream item. EndUpdate is also
            // called when applying an item throws.
            coll->BeginUpdate();
            try {
                coll->Clear();
                for (const TStreamItem& it : v.items) {
                    TCollectionItem* item = coll->Add();
                    // Each item is a separate list: the outer names are saved, lastName_ starts
                    // empty for the item, and both are restored afterwards.
                    const QByteArray outer = fullName_, outerLast = lastName_;
                    lastName_.clear();
                    for (const TStreamProperty& ip : it.properties) apply(item, ip.name, ip.value);
                    fullName_ = outer;
                    lastName_ = outerLast;
                }
            } catch (...) {
                coll->EndUpdate();
                throw;
            }
            coll->EndUpdate();
            break;
        }
        default: invalid(name);
        }
    }

    static QByteArray identOf(const TStreamValue& v) {
        switch (v.type) {
        case TValueType::vaIdent: return v.bytes;
        case TValueType::vaFalse: return "False";
        case TValueType::vaTrue: return "True";
        case TValueType::vaNil: return "nil";
        default: return QByteArray();
        }
    }
    static int indexOf(const QStringList& idents, const QByteArray& id) {
        // An empty identifier never matches, so a value identOf cannot map fails.
        if (id.isEmpty()) return -1;
        const QString s = QString::fromLatin1(id);
        for (int i = 0; i < idents.size(); ++i)
            if (idents[i].compare(s, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }

    // Walks a dotted reference from root_. "Owner" as the first part means the root itself, and
    // later "Owner" parts step to the owner when there is one. For example, "A.A1.Deep" resolves
    // through root_->A->A1->Deep.
    TComponent* resolve(const QByteArray& ref) const {
        const QStringList parts = QString::fromLatin1(ref).split(u'.');
        TComponent* c = nullptr;
        if (parts[0].compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0) c = root_;
        else c = root_->FindComponent(parts[0]);
        // The root can also be named by its own non-empty name, compared without case.
        if (!c && parts[0].compare(root_->Name(), Qt::CaseInsensitive) == 0 && !root_->Name().isEmpty()) c = root_;
        for (int i = 1; c && i < parts.size(); ++i) {
            if (parts[i].compare(QLatin1String("Owner"), Qt::CaseInsensitive) == 0) c = c->Owner() ? c->Owner() : c;
            else c = c->FindComponent(parts[i]);
        }
        return c;
    }

    TComponent* root_;
    TComponent* current_ = nullptr;
    QByteArray fullName_;
    QByteArray lastName_;  // the property read before, in the current list
    std::vector<TComponent*> loaded_;
    std::vector<TComponent*> created_;
    std::vector<Fixup> fixups_;
};

}  // namespace

// Returns an empty string for null, which makes the writer leave the reference out.
QString ComponentReferenceName(const TComponent* component, const TComponent* root) {
    if (!component) return QString();
    if (component == root) return QStringLiteral("Owner");
    // Owned below the root: the names down the chain of owners ("A.A1.Deep").
    QStringList chain;
    // Names are collected upward until the owner is the root; an unnamed link ends the walk. For
    // example, Deep, owned by A1, owned by A, owned by root, gives "A.A1.Deep".
    for (const TComponent* c = component; c && !c->Name().isEmpty(); c = c->Owner()) {
        chain.prepend(c->Name());
        if (root && c->Owner() == root) return chain.join(u'.');
    }
    const TComponent* owner = component->Owner();
    // When the chain never reaches the root, the name is qualified by the nearest owner, as in
    // "Form2.Button1". A named component with no named owner gets ".Owner" appended.
    if (owner && !owner->Name().isEmpty() && !component->Name().isEmpty())
        return owner->Name() + u'.' + component->Name();
    if (!component->Name().isEmpty()) return component->Name() + QStringLiteral(".Owner");
    return QString();
}

TStreamObject ComponentToObject(TComponent* root) {
    return Writer(root).object(root);
}

// References are named from root, which need not be component.
TStreamObject ComponentToObject(TComponent* component, TComponent* root) {
    return Writer(root).object(component);
}

QByteArray WriteComponent(TComponent* root) {
    return WriteObjectBinary(ComponentToObject(root));
}

QByteArray WriteComponentText(TComponent* root) {
    return ObjectToText(ComponentToObject(root));
}

// The instance acts as the reader's root, so references in the stream resolve against it.
void ReadComponentInto(const TStreamObject& root, TComponent* instance) {
    Reader reader(instance);
    instance->SetName(QString::fromLatin1(root.name));
    reader.body(instance, root);
    reader.finish();
}

std::unique_ptr<TComponent> ReadComponentObject(const TStreamObject& root) {
    const TClassInfo& cls = Reader::componentClass(root.className);
    // unique_ptr frees the new root, and the children it owns, if reading throws.
    std::unique_ptr<TComponent> instance(cls.CreateComponent(nullptr));
    ReadComponentInto(root, instance.get());
    return instance;
}

std::unique_ptr<TComponent> ReadComponent(const QByteArray& binary) {
    return ReadComponentObject(ReadObjectBinary(binary));
}

std::unique_ptr<TComponent> ReadComponentText(const QByteArray& text) {
    return ReadComponentObject(ObjectFromText(text));
}

void ReadComponentProperties(const std::vector<TStreamProperty>& properties, TComponent* instance,
                             TComponent* root) {
    Reader reader(root);
    try {
        reader.propertiesOnly(instance, properties);
    } catch (...) {
        // finish() does not run after a failure, so the loading and reading flags are cleared here
        // before rethrowing.
        instance->SetComponentStateFlag(csLoading | csReading, false);
        throw;
    }
    reader.finish();
}

TComponent* ReadChildComponent(const TStreamObject& object, TComponent* owner, TComponent* parent) {
    Reader reader(owner);
    TStreamObject copy = object;
    // The inherited flag is removed so a new component is always created rather than looked up.
    copy.flags &= ~uint8_t(ffInherited);
    try {
        TComponent* c = reader.child(copy, parent, owner);
        reader.finish();
        return c;
    } catch (...) {
        // Components created before the failure are deleted, last created first.
        reader.discardCreated();
        throw;
    }
}
