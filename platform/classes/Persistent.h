#pragma once
// Class information in the class library's manner: every streamable class
// has a static TClassInfo (name, parent, factory, published properties) that
// drives the component streams, the object inspector and run-time property
// look-up by name.
//
// Declaring a class:
//   class TMyEdit : public TComponent {
//       JA_CLASS(TMyEdit)
//   public:
//       explicit TMyEdit(TComponent* owner = nullptr);
//       int Count = 5;  QString Caption;
//   };
//   JA_DEFINE_CLASS(TMyEdit, TComponent, [](TClassBuilder<TMyEdit>& b) {
//       b.Integer("Count", &TMyEdit::Count, 5);          // member or getter/setter
//       b.String("Caption", &TMyEdit::Caption);
//   })
// and RegisterClass(TMyEdit::StaticClass()) where streams must create it.
// A class that only overrides ClassName() still streams under that name and
// with the properties of its nearest declared ancestor.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/classes/StreamValue.h"

class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TClassInfo;
struct TIdentMapEntry;

// A class library conversion error ("Cannot assign a TFont to a TStrings").
class EConvertError : public Exception { public: using Exception::Exception; };
// A property look-up by name failed.
class EPropertyError : public Exception { public: using Exception::Exception; };

enum class TPropKind {
    Integer,       // 32-bit integer
    IdentInteger,  // integer written as an identifier when it has one (colours, charsets)
    Enumeration,   // ordinal with identifiers
    Set,           // bit set of an enumeration's identifiers (bit n = identifier n)
    String,        // text, stored in code page 1251
    Boolean,
    Float,         // the class library's 80-bit extended
    Char,          // one character, stored as a one-byte string
    Component,     // reference to another component, stored by name
    Object,        // owned sub-object (TFont): its properties as "Font.Name"
    Collection,    // owned TCollection
    Strings,       // owned TStrings: "Lines.Strings = ( ... )"
    Binary,        // bytes (a defined property: "Picture.Data = { ... }")
    Event,         // the name of a handler method of the root
    Custom         // defined property with its own stream reader and writer
};

struct TIdentMapEntry {
    int value;
    const char* name;
};
// An identifier table of integer constants (clBtnFace, RUSSIAN_CHARSET).
struct TIdentMap {
    std::vector<TIdentMapEntry> entries;
    std::optional<int> toInt(QStringView ident) const;       // ignores case
    std::optional<QString> toIdent(int value) const;
};

// How a Float property is written: the class library picks the encoding
// from the property's type (Extended and Double, Single, Currency, TDateTime).
enum class TFloatType { ftExtended, ftSingle, ftCurrency, ftDate };

class TPropInfo {
public:
    QString Name;
    TPropKind Kind = TPropKind::Integer;
    // Ordinal default (integer, enumeration, set mask, boolean, char); a
    // property without one is always written, as the class library does.
    // On a String property it says the class default is not empty, so an
    // empty text is written too (reading it back must not bring the default).
    bool HasDefault = false;
    qint64 Default = 0;
    QStringList Identifiers;                 // Enumeration, Set
    const TIdentMap* IdentMap = nullptr;     // IdentInteger
    const TClassInfo* ObjectClass = nullptr; // Object/Collection/Strings: declared class
    TFloatType FloatType = TFloatType::ftExtended;
    bool Published = true;                   // false: defined property (streams only)
    QString Group;                           // free use by the object inspector

    std::function<qint64(const TPersistent*)> GetOrd;
    std::function<void(TPersistent*, qint64)> SetOrd;
    std::function<QString(const TPersistent*)> GetStr;
    std::function<void(TPersistent*, const QString&)> SetStr;
    std::function<long double(const TPersistent*)> GetFloat;
    std::function<void(TPersistent*, long double)> SetFloat;
    std::function<TComponent*(const TPersistent*)> GetComponent;
    std::function<void(TPersistent*, TComponent*)> SetComponent;
    std::function<TPersistent*(const TPersistent*)> GetObject;
    std::function<QByteArray(const TPersistent*)> GetBytes;
    std::function<void(TPersistent*, const QByteArray&)> SetBytes;
    // Custom defined properties: the value to write (none: not written) and
    // the reader of a stream value.
    std::function<std::optional<TStreamValue>(const TPersistent*)> WriteValue;
    std::function<void(TPersistent*, const TStreamValue&)> ReadValue;
    // Optional "stored" condition (ParentFont and the like).
    std::function<bool(const TPersistent*)> IsStored;

    bool stored(const TPersistent* obj) const { return !IsStored || IsStored(obj); }

    // Run-time access as a variant: integers, identifier texts for
    // enumerations, "a,b" for sets, QString, bool, double, component names.
    QVariant Value(const TPersistent* obj) const;
    void SetValue(TPersistent* obj, const QVariant& value) const;
};

class TClassInfo {
public:
    using ComponentFactory = std::function<TComponent*(TComponent* owner)>;
    using ItemFactory = std::function<TCollectionItem*(TCollection* collection)>;

    TClassInfo(QString name, const TClassInfo* parent, ComponentFactory componentFactory,
               ItemFactory itemFactory, const std::function<void(TClassInfo&)>& describe);
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const QString& Name() const { return name_; }
    const TClassInfo* Parent() const { return parent_; }
    bool InheritsFrom(const TClassInfo& other) const;
    bool InheritsFrom(QStringView className) const;

    // Published properties, inherited first, in declaration order; a
    // redeclared property keeps its ancestor's place.
    const std::vector<const TPropInfo*>& Properties() const { return all_; }
    // Defined properties (written after the published ones).
    const std::vector<const TPropInfo*>& DefinedProperties() const { return allDefined_; }
    const TPropInfo* FindProperty(QStringView name) const;   // published, ignores case
    const TPropInfo* FindDefined(QStringView name) const;

    TComponent* CreateComponent(TComponent* owner) const;     // null when not a component class
    TCollectionItem* CreateItem(TCollection* collection) const;
    bool IsComponentClass() const { return bool(componentFactory_); }

    // Used while describing (by TClassBuilder).
    TPropInfo& Add(TPropInfo info);

private:
    QString name_;
    const TClassInfo* parent_;
    ComponentFactory componentFactory_;
    ItemFactory itemFactory_;
    std::vector<std::unique_ptr<TPropInfo>> own_;
    std::vector<const TPropInfo*> all_, allDefined_;
};

class TPersistent {
public:
    TPersistent() = default;
    virtual ~TPersistent();
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;

    static const TClassInfo& StaticClass();
    // The nearest declared class of this object.
    virtual const TClassInfo* ClassType() const { return &StaticClass(); }
    virtual QString ClassName() const { return QStringLiteral("TPersistent"); }
    // "is": true for this class name or that of any ancestor.
    bool InheritsFrom(QStringView className) const;

    // The class library's assignment: Assign asks the source to AssignTo us;
    // with neither knowing the other it raises "Cannot assign a X to a Y".
    virtual void Assign(const TPersistent* source);

    // Properties read from a stream that the class does not model, kept
    // verbatim and written back where they stood: after the property that
    // preceded them in the stream (`after`, empty: first), or at the end
    // when that one is no longer written.
    std::vector<TStreamProperty>& UnknownProperties() { return unknown_; }
    const std::vector<TStreamProperty>& UnknownProperties() const { return unknown_; }
    void AddUnknownProperty(TStreamProperty property, QByteArray after);
    // The anchor of UnknownProperties()[i]; null when it has none (appended
    // by hand), which writes it at the end.
    const QByteArray* UnknownPropertyAnchor(size_t i) const;

protected:
    virtual void AssignTo(TPersistent* dest) const;

private:
    std::vector<TStreamProperty> unknown_;
    std::vector<QByteArray> unknownAfter_;
};

// Copies every stored published property of src to dest (same class or
// dest an ancestor of it): ordinals, strings, floats, references, events,
// and sub-objects through their own Assign.
void AssignPublishedProperties(TPersistent* dest, const TPersistent* src);

// Run-time look-up by name or dotted path ("Font.Name"); ignores case.
// Raises EPropertyError "Property X does not exist" when there is none.
const TPropInfo* GetPropInfo(const TPersistent* obj, const QString& name);
QVariant GetPropValue(const TPersistent* obj, const QString& path);
void SetPropValue(TPersistent* obj, const QString& path, const QVariant& value);
bool IsPublishedProp(const TPersistent* obj, const QString& name);

// --- declaring properties ---------------------------------------------------
namespace classes_detail {
template <class F> struct SetterArg;
template <class C, class A> struct SetterArg<void (C::*)(A)> { using type = std::decay_t<A>; };
template <class C, class A> struct SetterArg<void (C::*)(A) const> { using type = std::decay_t<A>; };

// Getter: a member pointer or anything invocable with const T&.
template <class T, class R, class G>
auto getter(G g) {
    return [g](const TPersistent* p) -> R {
        const T& obj = *static_cast<const T*>(p);
        if constexpr (std::is_member_object_pointer_v<G>) return static_cast<R>(obj.*g);
        else return static_cast<R>(std::invoke(g, obj));
    };
}
// Setter: a member pointer, a member function or anything invocable with
// (T&, value).
template <class T, class V, class S>
auto setter(S s) {
    return [s](TPersistent* p, V v) {
        T& obj = *static_cast<T*>(p);
        if constexpr (std::is_member_object_pointer_v<S>) {
            using M = std::remove_reference_t<decltype(obj.*s)>;
            obj.*s = static_cast<M>(v);
        } else if constexpr (std::is_member_function_pointer_v<S>) {
            using A = typename SetterArg<S>::type;
            (obj.*s)(static_cast<A>(v));
        } else {
            std::invoke(s, obj, v);
        }
    };
}
}  // namespace classes_detail

template <class T>
class TClassBuilder {
public:
    explicit TClassBuilder(TClassInfo& info) : info_(info) {}

    template <class G, class S = G>
        requires(!std::is_arithmetic_v<S> && !std::is_same_v<S, std::nullopt_t> &&
                 !std::is_same_v<S, std::optional<int>>)
    TPropInfo& Integer(const char* name, G get, S set, std::optional<int> def = std::nullopt) {
        return ordinal(name, TPropKind::Integer, get, set, def);
    }
    template <class G>
    TPropInfo& Integer(const char* name, G member, std::optional<int> def = std::nullopt) {
        return Integer(name, member, member, def);
    }
    template <class G, class S = G>
    TPropInfo& IdentInteger(const char* name, const TIdentMap& map, G get, S set, std::optional<int> def = std::nullopt) {
        TPropInfo& p = ordinal(name, TPropKind::IdentInteger, get, set, def);
        p.IdentMap = &map;
        return p;
    }
    template <class G, class S = G>
    TPropInfo& Enumeration(const char* name, QStringList idents, G get, S set, std::optional<int> def) {
        TPropInfo& p = ordinal(name, TPropKind::Enumeration, get, set, def);
        p.Identifiers = std::move(idents);
        return p;
    }
    // Sets are bit masks (bit n for identifier n).
    template <class G, class S = G>
    TPropInfo& Set(const char* name, QStringList idents, G get, S set, std::optional<unsigned> def) {
        TPropInfo& p = ordinal(name, TPropKind::Set, get, set, def ? std::optional<qint64>(*def) : std::nullopt);
        p.Identifiers = std::move(idents);
        return p;
    }
    template <class G, class S = G>
    TPropInfo& Boolean(const char* name, G get, S set, std::optional<bool> def) {
        return ordinal(name, TPropKind::Boolean, get, set, def ? std::optional<qint64>(*def) : std::nullopt);
    }
    template <class G, class S = G>
    TPropInfo& Char(const char* name, G get, S set, std::optional<char16_t> def) {
        TPropInfo p = base(name, TPropKind::Char);
        p.GetOrd = [get](const TPersistent* o) -> qint64 {
            return qint64(QChar(classes_detail::getter<T, QChar>(get)(o)).unicode());
        };
        p.SetOrd = [set](TPersistent* o, qint64 v) { classes_detail::setter<T, QChar>(set)(o, QChar(char16_t(v))); };
        if (def) p.HasDefault = true, p.Default = *def;
        return info_.Add(std::move(p));
    }
    template <class G, class S = G>
    TPropInfo& String(const char* name, G get, S set) {
        TPropInfo p = base(name, TPropKind::String);
        p.GetStr = classes_detail::getter<T, QString>(get);
        p.SetStr = classes_detail::setter<T, const QString&>(set);
        return info_.Add(std::move(p));
    }
    template <class G>
    TPropInfo& String(const char* name, G member) { return String(name, member, member); }
    template <class G, class S = G>
    TPropInfo& Float(const char* name, G get, S set) {
        TPropInfo p = base(name, TPropKind::Float);
        p.GetFloat = classes_detail::getter<T, long double>(get);
        p.SetFloat = classes_detail::setter<T, long double>(set);
        return info_.Add(std::move(p));
    }
    template <class G, class S = G>
    TPropInfo& Component(const char* name, G get, S set) {
        TPropInfo p = base(name, TPropKind::Component);
        p.GetComponent = classes_detail::getter<T, TComponent*>(get);
        p.SetComponent = classes_detail::setter<T, TComponent*>(set);
        return info_.Add(std::move(p));
    }
    template <class G, class S = G>
    TPropInfo& Event(const char* name, G get, S set) {
        TPropInfo& p = String(name, get, set);
        p.Kind = TPropKind::Event;
        return p;
    }
    // Owned sub-objects: the getter returns the object the instance owns.
    template <class G>
    TPropInfo& Object(const char* name, const TClassInfo& cls, G get) { return owned(name, TPropKind::Object, cls, get); }
    template <class G>
    TPropInfo& Collection(const char* name, const TClassInfo& cls, G get) { return owned(name, TPropKind::Collection, cls, get); }
    template <class G>
    TPropInfo& Strings(const char* name, const TClassInfo& cls, G get) { return owned(name, TPropKind::Strings, cls, get); }
    // A defined binary property, written when not empty.
    template <class G, class S = G>
    TPropInfo& Binary(const char* name, G get, S set) {
        TPropInfo p = base(name, TPropKind::Binary);
        p.Published = false;
        p.GetBytes = classes_detail::getter<T, QByteArray>(get);
        p.SetBytes = classes_detail::setter<T, const QByteArray&>(set);
        return info_.Add(std::move(p));
    }
    // A defined property with its own stream form.
    TPropInfo& Defined(const char* name, std::function<std::optional<TStreamValue>(const T&)> write,
                       std::function<void(T&, const TStreamValue&)> read) {
        TPropInfo p = base(name, TPropKind::Custom);
        p.Published = false;
        p.WriteValue = [write](const TPersistent* o) { return write(*static_cast<const T*>(o)); };
        p.ReadValue = [read](TPersistent* o, const TStreamValue& v) { read(*static_cast<T*>(o), v); };
        return info_.Add(std::move(p));
    }

private:
    TPropInfo base(const char* name, TPropKind kind) {
        TPropInfo p;
        p.Name = QString::fromLatin1(name);
        p.Kind = kind;
        return p;
    }
    template <class G, class S, class D>
    TPropInfo& ordinal(const char* name, TPropKind kind, G get, S set, const std::optional<D>& def) {
        TPropInfo p = base(name, kind);
        p.GetOrd = classes_detail::getter<T, qint64>(get);
        p.SetOrd = classes_detail::setter<T, qint64>(set);
        if (def) p.HasDefault = true, p.Default = qint64(*def);
        return info_.Add(std::move(p));
    }
    template <class G>
    TPropInfo& owned(const char* name, TPropKind kind, const TClassInfo& cls, G get) {
        TPropInfo p = base(name, kind);
        p.ObjectClass = &cls;
        p.GetObject = [get](const TPersistent* o) -> TPersistent* {
            const T& obj = *static_cast<const T*>(o);
            if constexpr (std::is_member_object_pointer_v<G>) return toPtr(obj.*get);
            else return toPtr(std::invoke(get, obj));
        };
        return info_.Add(std::move(p));
    }
    template <class P> static TPersistent* toPtr(const P& p) {
        if constexpr (std::is_pointer_v<P>) return const_cast<std::remove_const_t<std::remove_pointer_t<P>>*>(p);
        else if constexpr (std::is_base_of_v<TPersistent, P>) return const_cast<P*>(&p);
        else return const_cast<typename P::element_type*>(p.get());
    }

    TClassInfo& info_;
};

namespace classes_detail {
template <class T>
TClassInfo::ComponentFactory componentFactory() {
    if constexpr (!std::is_abstract_v<T> && std::is_base_of_v<TComponent, T> && std::is_constructible_v<T, TComponent*>)
        return [](TComponent* owner) -> TComponent* { return new T(owner); };
    else return {};
}
template <class T>
TClassInfo::ItemFactory itemFactory() {
    if constexpr (!std::is_abstract_v<T> && std::is_base_of_v<TCollectionItem, T> && std::is_constructible_v<T, TCollection*>)
        return [](TCollection* c) -> TCollectionItem* { return new T(c); };
    else return {};
}
}  // namespace classes_detail

// In the class body: the static class information and the overrides that
// report it.
#define JA_CLASS(Class)                                                          \
public:                                                                          \
    static const TClassInfo& StaticClass();                                      \
    const TClassInfo* ClassType() const override { return &Class::StaticClass(); } \
    QString ClassName() const override { return Class::StaticClass().Name(); }   \
                                                                                 \
private:

// In one .cpp: defines Class::StaticClass() with its parent and properties.
#define JA_DEFINE_CLASS(Class, Parent, ...) JA_DEFINE_CLASS_AS(Class, #Class, Parent, __VA_ARGS__)

// The same under another stream name (a stand-in for a class of the class
// library that keeps the library's name).
#define JA_DEFINE_CLASS_AS(Class, StreamName, Parent, ...)                        \
    const TClassInfo& Class::StaticClass() {                                     \
        static const TClassInfo info(                                            \
            QStringLiteral(StreamName), &Parent::StaticClass(),                  \
            classes_detail::componentFactory<Class>(), classes_detail::itemFactory<Class>(), \
            [](TClassInfo& ci) {                                                 \
                TClassBuilder<Class> b(ci);                                      \
                (void)b;                                                         \
                std::function<void(TClassBuilder<Class>&)> describe{__VA_ARGS__}; \
                if (describe) describe(b);                                       \
            });                                                                  \
        return info;                                                             \
    }
