#pragma once
// The class registry: the classes a component stream may name. Reading a
// stream creates each object through the registered class's factory.
#include <QString>
#include <initializer_list>

class TClassInfo;

// Registering a class twice is harmless; another class under a registered
// name raises EFilerError "A class named X already exists".
void RegisterClass(const TClassInfo& cls);
void RegisterClasses(std::initializer_list<const TClassInfo*> classes);
void UnRegisterClass(const TClassInfo& cls);
// Null when the name (any case) is not registered.
const TClassInfo* GetClass(const QString& name);
// Raises EClassNotFound "Class X not found" when not registered.
const TClassInfo& FindClass(const QString& name);
