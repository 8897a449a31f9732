/*
 * Implements the run-time class information behind streaming and property access. Each TClassInfo
 * copies its parent's property lists when it is built, then lets its describe callback add its
 * own, so a name look-up scans one flat list. TPersistent ties an object to its class information,
 * keeps stream properties the class does not model together with their anchors, and implements
 * assignment by double dispatch. The free functions copy published properties between objects and
 * resolve dotted paths such as "Font.Name" by walking owned sub-objects, then read or write the
 * last property through its TPropInfo accessors.
 */
#include "platform/classes/Persistent.h"

#include "platform/classes/Component.h"

// Linear scan that returns the value of the first entry whose name matches, ignoring case, or
// nullopt when no entry does.
std::optional<int> TIdentMap::toInt(QStringView ident) const {
    for (const TIdentMapEntry& e : entries)
        if (ident.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) return e.value;
    return std::nullopt;
}

// Reverse look-up: returns the name of the first entry holding value, so when two names share a
// value the earlier one wins.
std::optional<QString> TIdentMap::toIdent(int value) const {
    for (const TIdentMapEntry& e : entries)
        if (e.value == value) return QString::fromLatin1(e.name);
    return std::nullopt;
}

// --- TClassInfo ----------------------------------------------------------------

TClassInfo::TClassInfo(QString name, const TClassInfo* parent, ComponentFactory componentFactory,
                       ItemFactory itemFactory, const std::function<void(TClassInfo&)>& describe)
    : name_(std::move(name)), parent_(parent), componentFactory_(std::move(componentFactory)),
      itemFactory_(std::move(itemFactory)) {
    // Copying the parent's lists first is what puts inherited properties ahead of this class's
    // own. The parent's StaticClass is built on its first call, so it is complete by this point.
    if (parent_) {
        all_ = parent_->all_;
        allDefined_ = parent_->allDefined_;
    }
    // describe runs last so that the builder's Add calls can replace entries copied from the
    // parent.
    if (describe) describe(*this);
}

TPropInfo& TClassInfo::Add(TPropInfo info) {
    // own_ owns each TPropInfo while all_ and allDefined_ only borrow pointers. The pointers stay
    // valid as own_ grows because unique_ptr keeps every TPropInfo at a fixed address.
    own_.push_back(std::make_unique<TPropInfo>(std::move(info)));
    const TPropInfo* p = own_.back().get();
    auto& list = p->Published ? all_ : allDefined_;
    // Example: the parent lists Left, Caption and this class adds Caption. The child's entry
    // replaces the pointer in second place, giving Left, Caption with no duplicate.
    for (const TPropInfo*& existing : list)
        if (existing->Name.compare(p->Name, Qt::CaseInsensitive) == 0) {
            existing = p;  // redeclared: keeps the ancestor's place
            return *own_.back();
        }
    list.push_back(p);
    return *own_.back();
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    // Walks the parent chain starting at this class, so a class counts as inheriting from itself.
    // Classes are compared by address.
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c == &other) return true;
    return false;
}

bool TClassInfo::InheritsFrom(QStringView className) const {
    for (const TClassInfo* c = this; c; c = c->parent_)
        if (c->name_.compare(className, Qt::CaseInsensitive) == 0) return true;
    return false;
}

const TPropInfo* TClassInfo::FindProperty(QStringView name) const {
    for (const TPropInfo* p : all_)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0) return p;
    return nullptr;
}

const TPropInfo* TClassInfo::FindDefined(QStringView name) const {
    for (const TPropInfo* p : allDefined_)
        if (p->Name.compare(name, Qt::CaseInsensitive) == 0) return p;
    return nullptr;
}

// Both factories are empty for abstract classes and for classes without the matching constructor,
// and then this returns null.
TComponent* TClassInfo::CreateComponent(TComponent* owner) const {
    return componentFactory_ ? componentFactory_(owner) : nullptr;
}

TCollectionItem* TClassInfo::CreateItem(TCollection* collection) const {
    return itemFactory_ ? itemFactory_(collection) : nullptr;
}

// --- TPersistent ---------------------------------------------------------------

TPersistent::~TPersistent() = default;

const TClassInfo& TPersistent::StaticClass() {
    // The root class has no parent, no factories and no properties.
    static const TClassInfo info(QStringLiteral("TPersistent"), nullptr, {}, {}, {});
    return info;
}

bool TPersistent::InheritsFrom(QStringView className) const {
    // ClassName is checked first because a subclass that overrides only ClassName reports a name
    // that is absent from its ClassType chain.
    return ClassName().compare(className, Qt::CaseInsensitive) == 0 || ClassType()->InheritsFrom(className);
}

void TPersistent::AddUnknownProperty(TStreamProperty property, QByteArray after) {
    // Keep the anchors in step with entries added through the vector.
    unknownAfter_.resize(unknown_.size());
    unknown_.push_back(std::move(property));
    unknownAfter_.push_back(std::move(after));
}

const QByteArray* TPersistent::UnknownPropertyAnchor(size_t i) const {
    // An index past the end of either vector gives null, and the property is then written at the
    // end.
    if (i >= unknownAfter_.size() || i >= unknown_.size()) return nullptr;
    return &unknownAfter_[i];
}

void TPersistent::Assign(const TPersistent* source) {
    if (source) {
        // Double dispatch: the source's AssignTo decides whether it can fill this object. The base
        // AssignTo throws, so unless one side overrides, the error names the source's class first.
        source->AssignTo(this);
        return;
    }
    // A null source always throws, naming this object's class.
    throw EConvertError(QStringLiteral("Cannot assign a nil to a %1").arg(ClassName()));
}

void TPersistent::AssignTo(TPersistent* dest) const {
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(ClassName(), dest->ClassName()));
}

void AssignPublishedProperties(TPersistent* dest, const TPersistent* src) {
    if (!dest || !src) return;
    for (const TPropInfo* p : src->ClassType()->Properties()) {
        // A property is copied only when dest is src's class or a descendant of it, or when dest
        // resolves the name to the very same TPropInfo, meaning a shared ancestor declared it and
        // no class redeclared it.
        if (!dest->ClassType()->InheritsFrom(*src->ClassType()) &&
            dest->ClassType()->FindProperty(p->Name) != p)
            continue;
        switch (p->Kind) {
        case TPropKind::Integer: case TPropKind::IdentInteger: case TPropKind::Enumeration:
        case TPropKind::Set: case TPropKind::Boolean: case TPropKind::Char:
            p->SetOrd(dest, p->GetOrd(src));
            break;
        case TPropKind::String: case TPropKind::Event: p->SetStr(dest, p->GetStr(src)); break;
        case TPropKind::Float: p->SetFloat(dest, p->GetFloat(src)); break;
        case TPropKind::Component: p->SetComponent(dest, p->GetComponent(src)); break;
        case TPropKind::Object: case TPropKind::Collection: case TPropKind::Strings:
            // The existing sub-object is filled through its own Assign rather than replaced.
            // Nothing happens when either side has none.
            if (TPersistent* d = p->GetObject(dest))
                if (const TPersistent* s = p->GetObject(src)) d->Assign(s);
            break;
        // The builder adds these kinds as defined properties, so they are skipped here. Binary
        // ones are copied by the loop below.
        case TPropKind::Binary: case TPropKind::Custom: break;
        }
    }
    // Defined Binary properties get the same same-TPropInfo check. Custom ones are not copied.
    for (const TPropInfo* p : src->ClassType()->DefinedProperties())
        if (p->Kind == TPropKind::Binary && dest->ClassType()->FindDefined(p->Name) == p)
            p->SetBytes(dest, p->GetBytes(src));
}

// --- run-time access -----------------------------------------------------------

namespace {
QString setToText(const TPropInfo& p, qint64 mask) {
    QStringList names;
    // Bit i stands for identifier i, and only 64 bits fit in the mask. Example: identifiers a, b,
    // c and mask 5 (bits 0 and 2) give "a,c".
    for (int i = 0; i < p.Identifiers.size() && i < 64; ++i)
        if (mask & (qint64(1) << i)) names << p.Identifiers[i];
    return names.join(u',');
}

qint64 textToSet(const TPropInfo& p, QString text) {
    text = text.trimmed();
    // Accepts the stream form "[a, c]" as well as "a,c". For identifiers a, b, c both give mask 5.
    if (text.startsWith(u'[') && text.endsWith(u']')) text = text.mid(1, text.size() - 2);
    qint64 mask = 0;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        // An exact match wins. Otherwise the last identifier that matches ignoring case is used,
        // and a part matching neither throws.
        const int i = int(p.Identifiers.indexOf(part.trimmed(), 0));
        int found = -1;
        for (int k = 0; k < p.Identifiers.size(); ++k)
            if (p.Identifiers[k].compare(part.trimmed(), Qt::CaseInsensitive) == 0) found = k;
        if (i < 0 && found < 0) throw EPropertyError(QStringLiteral("Invalid property element: %1").arg(part.trimmed()));
        mask |= qint64(1) << (i >= 0 ? i : found);
    }
    return mask;
}
}  // namespace

QVariant TPropInfo::Value(const TPersistent* obj) const {
    switch (Kind) {
    case TPropKind::Integer: case TPropKind::IdentInteger: return int(GetOrd(obj));
    case TPropKind::Enumeration: {
        const qint64 v = GetOrd(obj);
        // An ordinal outside the identifier list comes back as a plain int, e.g. 5 when there are
        // two identifiers.
        return v >= 0 && v < Identifiers.size() ? QVariant(Identifiers[int(v)]) : QVariant(int(v));
    }
    case TPropKind::Set: return setToText(*this, GetOrd(obj));
    case TPropKind::Boolean: return GetOrd(obj) != 0;
    // The ordinal holds one UTF-16 code unit.
    case TPropKind::Char: return QString(QChar(char16_t(GetOrd(obj))));
    case TPropKind::String: case TPropKind::Event: return GetStr(obj);
    case TPropKind::Float: return double(GetFloat(obj));
    case TPropKind::Component: {
        TComponent* c = GetComponent(obj);
        // A null reference reads as an empty name.
        return c ? QVariant(c->Name()) : QVariant(QString());
    }
    case TPropKind::Binary: return GetBytes(obj);
    default: return {};
    }
}

void TPropInfo::SetValue(TPersistent* obj, const QVariant& value) const {
    switch (Kind) {
    case TPropKind::Integer: SetOrd(obj, value.toLongLong()); break;
    case TPropKind::IdentInteger: {
        // A string is first looked up in the identifier map. When that fails, or the value is not
        // a string, it is taken as a number.
        if (value.typeId() == QMetaType::QString && IdentMap)
            if (auto v = IdentMap->toInt(value.toString())) {
                SetOrd(obj, *v);
                break;
            }
        SetOrd(obj, value.toLongLong());
        break;
    }
    case TPropKind::Enumeration: {
        // A string must name an identifier, compared ignoring case. Any other variant is taken as
        // the ordinal directly.
        if (value.typeId() == QMetaType::QString) {
            for (int i = 0; i < Identifiers.size(); ++i)
                if (Identifiers[i].compare(value.toString(), Qt::CaseInsensitive) == 0) {
                    SetOrd(obj, i);
                    return;
                }
            throw EPropertyError(QStringLiteral("Invalid property value"));
        }
        SetOrd(obj, value.toLongLong());
        break;
    }
    case TPropKind::Set:
        SetOrd(obj, value.typeId() == QMetaType::QString ? textToSet(*this, value.toString()) : value.toLongLong());
        break;
    case TPropKind::Boolean: SetOrd(obj, value.toBool() ? 1 : 0); break;
    case TPropKind::Char: {
        const QString s = value.toString();
        // Only the first code unit is kept, and an empty text stores 0.
        SetOrd(obj, s.isEmpty() ? 0 : s[0].unicode());
        break;
    }
    case TPropKind::String: case TPropKind::Event: SetStr(obj, value.toString()); break;
    case TPropKind::Float: SetFloat(obj, value.toDouble()); break;
    case TPropKind::Binary: SetBytes(obj, value.toByteArray()); break;
    case TPropKind::Component: {
        // Only a variant that converts to TComponent* is accepted; anything else throws.
        if (value.canConvert<TComponent*>()) SetComponent(obj, value.value<TComponent*>());
        else throw EPropertyError(QStringLiteral("Invalid property value"));
        break;
    }
    default: throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(Name));
    }
}

namespace {
// Walks "A.B.C" through sub-objects; returns the owner of the last part.
const TPersistent* walk(const TPersistent* obj, const QString& path, QString& last) {
    // Example "Font.Name": the loop finds Font on obj and moves to the sub-object it returns, then
    // last becomes "Name". A path without dots skips the loop and returns obj unchanged.
    const QStringList parts = path.split(u'.');
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const TPropInfo* p = obj ? obj->ClassType()->FindProperty(parts[i]) : nullptr;
        // A missing property, a property with no sub-object getter and a null sub-object all raise
        // the same error, naming the whole path.
        if (!p || !p->GetObject || !(obj = p->GetObject(obj)))
            throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(path));
    }
    last = parts.back();
    return obj;
}
}  // namespace

const TPropInfo* GetPropInfo(const TPersistent* obj, const QString& name) {
    QString last;
    const TPersistent* owner = walk(obj, name, last);
    // A null owner, which occurs when obj is null and the path has no dots, is reported as a
    // missing property.
    const TPropInfo* p = owner ? owner->ClassType()->FindProperty(last) : nullptr;
    if (!p) throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(name));
    return p;
}

bool IsPublishedProp(const TPersistent* obj, const QString& name) {
    try {
        // GetPropInfo never returns null, so this is true exactly when it does not throw.
        return GetPropInfo(obj, name) != nullptr;
    } catch (const EPropertyError&) {
        return false;
    }
}

QVariant GetPropValue(const TPersistent* obj, const QString& path) {
    QString last;
    const TPersistent* owner = walk(obj, path, last);
    // Only published properties are found, so defined ones such as Binary cannot be reached by
    // path.
    const TPropInfo* p = owner->ClassType()->FindProperty(last);
    if (!p) throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(path));
    return p->Value(owner);
}

void SetPropValue(TPersistent* obj, const QString& path, const QVariant& value) {
    QString last;
    // walk takes and returns const pointers. The cast restores the non-const obj passed in, or the
    // non-const sub-object that GetObject returned.
    TPersistent* owner = const_cast<TPersistent*>(walk(obj, path, last));
    const TPropInfo* p = owner->ClassType()->FindProperty(last);
    if (!p) throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(path));
    p->SetValue(owner, value);
}
