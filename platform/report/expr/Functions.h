#pragma once
// Functions of report expressions: the built-in ones, function libraries,
// and the descriptions (category, call template, description) that the
// report designer's function list shows.
//
// A function library names its functions in List (the function's number
// is its index there). The engine calls EvalFunction with that number and
// the source texts of up to three argument expressions; the library
// evaluates the ones it needs with frParser.Calc and sets Val.
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "platform/classes/Strings.h"

class TfrFunctionLibrary {
public:
    TfrFunctionLibrary();
    virtual ~TfrFunctionLibrary();
    TfrFunctionLibrary(const TfrFunctionLibrary&) = delete;
    TfrFunctionLibrary& operator=(const TfrFunctionLibrary&) = delete;

    TStringList List;
    virtual void EvalFunction(int FNo, const QVariant& P1, const QVariant& P2, const QVariant& P3, QVariant& Val) = 0;
    // Registers the description of one function. Description: the call
    // template, "/", then the description proper ("F(<Текст>)/Делает ...").
    void AddFunctionDesc(const QString& FuncName, const QString& Category, const QString& Description);
};

// Registers a library class: the engine makes its own instance and asks it
// for every name in its List. A second registration of the same class is
// ignored.
template <class T>
void frRegisterFunctionLibrary();
void frRegisterFunctionLibrary(const char* key, const std::function<std::unique_ptr<TfrFunctionLibrary>()>& factory);
// The engine's library instances, in registration order.
const std::vector<std::unique_ptr<TfrFunctionLibrary>>& frFunctionLibraries();
// The library and number of a function name (ignoring case); false when no
// library has it.
bool frFindLibraryFunction(const QString& name, TfrFunctionLibrary*& library, int& fno);

struct TfrFunctionDescription {
    QString Name;
    QString Category;
    QString CallTemplate;
    QString Description;
};
// Built-in functions first, then those added by libraries.
const QList<TfrFunctionDescription>& frFunctionDescriptions();
const TfrFunctionDescription* frFindFunctionDescription(const QString& name);

// The built-in functions (aggregates and IF are the parser's own).
namespace frx {
struct Builtin {
    const char* name;
    int minArgs;
    int maxArgs;
    QVariant (*eval)(const QVariantList& args);
};
// Index of a built-in function name (ignoring case), -1 when none.
int FindBuiltin(const QString& name);
const Builtin& BuiltinAt(int index);
}  // namespace frx

template <class T>
void frRegisterFunctionLibrary() {
    frRegisterFunctionLibrary(typeid(T).name(), [] { return std::unique_ptr<TfrFunctionLibrary>(new T); });
}
