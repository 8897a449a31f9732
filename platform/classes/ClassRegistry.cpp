/*
 * A process-wide hash maps each class name to its registered class info. Every entry point
 * lower-cases the name, so registering, looking up and removing all ignore case. The map is a
 * function-local static, built on first use.
 */
#include "platform/classes/ClassRegistry.h"

#include <QHash>

#include "platform/classes/Persistent.h"

namespace {
QHash<QString, const TClassInfo*>& registry() {
    static QHash<QString, const TClassInfo*> map;
    return map;
}
}  // namespace

void RegisterClass(const TClassInfo& cls) {
    const QString key = cls.Name().toLower();
    auto it = registry().constFind(key);
    if (it != registry().constEnd()) {
        // The same object registered again returns quietly. A different info whose name matches
        // ignoring case, say "tbutton" after "TButton", throws.
        if (it.value() == &cls) return;
        throw EFilerError(QStringLiteral("A class named %1 already exists").arg(cls.Name()));
    }
    registry().insert(key, &cls);
}

void RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
    for (const TClassInfo* c : classes)
        if (c) RegisterClass(*c);
}

void UnRegisterClass(const TClassInfo& cls) {
    auto it = registry().find(cls.Name().toLower());
    // Removes the entry only when it points at this very object, so an unregistered info never
    // drops the class registered under that name.
    if (it != registry().end() && it.value() == &cls) registry().erase(it);
}

const TClassInfo* GetClass(const QString& name) {
    return registry().value(name.toLower(), nullptr);
}

const TClassInfo& FindClass(const QString& name) {
    if (const TClassInfo* c = GetClass(name)) return *c;
    throw EClassNotFound::Named(name);
}
