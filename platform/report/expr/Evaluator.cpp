/*
 * Binds parsed expression trees to a report context and evaluates them to variants. Compile parses
 * text and Bind resolves each node, turning bare names into variable, field, call or aggregate
 * nodes. Eval then walks the tree through evalNode, which hands off to evalCall, evalBinary,
 * arithmetic and compare. Thread-local state holds the stack of contexts being evaluated, a work
 * counter that calls the innermost context's Poll, and the stack address of the outermost
 * evaluation, which caps how deep evaluations may nest. TfrParser::Calc lets library functions
 * evaluate their argument texts inside the evaluation in progress, caching compiled trees in each
 * context.
 */
#include "platform/report/expr/Evaluator.h"

#include <QDateTime>
#include <QVarLengthArray>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldValue.h"
#include "platform/report/expr/Functions.h"

// The single parser instance that function libraries call to evaluate their argument texts.
TfrParser frParser;

TfrExprContext::~TfrExprContext() = default;

// The base context refuses every aggregate at bind time; contexts that keep accumulators override
// this and return a slot number.
int TfrExprContext::RegisterAggregate(frx::Node* node) {
    throw EExprError(QStringLiteral("Агрегатная функция %1 здесь недопустима").arg(node->name), node->pos);
}

QVariant TfrExprContext::AggregateValue(int) { return QVariant(); }

void TfrExprContext::Poll() {}

// With a variable name the message names that variable; without one it only states the bound.
ETextTooLong::ETextTooLong(int pos, const QString& variable)
    : EExprError(variable.isEmpty() ? QStringLiteral("Текст длиннее %1 знаков").arg(TfrPreparedReport::MaxTextLength)
                                    : QStringLiteral("Переменная %1: текст длиннее %2 знаков")
                                          .arg(variable)
                                          .arg(TfrPreparedReport::MaxTextLength),
                 pos),
      variable_(variable) {}

namespace frx {
namespace {

// The contexts of the evaluations in progress, innermost last.
thread_local std::vector<TfrExprContext*> g_contexts;
// Work since the last Poll.
thread_local qint64 g_work = 0;

// Expressions evaluate inside expressions (variables, library functions),
// each nesting as deep as the parser allows: together they may take this
// much of the stack, measured from the outermost evaluation, so that no
// report can exhaust it (frames are larger in sanitized builds, so the
// measure is the stack itself, not a count).
constexpr std::uintptr_t kMaxEvalStack = 3u << 20;
// Frame address of the outermost evaluation on this thread; ContextScope sets it only when no
// context is pushed yet, so nested evaluations are all measured from the same base.
thread_local std::uintptr_t g_stackBase = 0;

std::uintptr_t stackHere() { return reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)); }

// Pushes the context for the length of one Eval and pops it even when an exception leaves, so Poll
// and TfrParser::Calc always see the innermost live context.
struct ContextScope {
    explicit ContextScope(TfrExprContext& c) {
        if (g_contexts.empty()) g_stackBase = stackHere();
        g_contexts.push_back(&c);
    }
    ~ContextScope() { g_contexts.pop_back(); }
};

// The context of frParser.Calc outside any evaluation: literals and
// built-in functions only.
class EmptyContext : public TfrExprContext {
public:
    TDataSet* ResolveDataSet(const QString&) override { return nullptr; }
    int ResolveVariable(const QString&) override { return -1; }
    QVariant VariableValue(int) override { return QVariant(); }
};

// Compares case-sensitively against upper-case names; on a match it sets kind and returns the
// canonical name, otherwise it returns null and leaves kind untouched.
const char* aggName(const QString& upper, AggKind& kind) {
    static const struct { const char* n; AggKind k; } table[] = {
        {"SUM", AggKind::Sum}, {"AVG", AggKind::Avg}, {"MIN", AggKind::Min},
        {"MAX", AggKind::Max}, {"COUNT", AggKind::Count}};
    for (const auto& e : table)
        if (upper == QLatin1String(e.n)) {
            kind = e.k;
            return e.n;
        }
    return nullptr;
}

// The message quotes the field and prefixes the data set when one was named, e.g. Orders."Total".
[[noreturn]] void unknownField(const Node* n) {
    const QString ref = n->dataSet.isEmpty() ? QStringLiteral("\"%1\"").arg(n->name)
                                             : QStringLiteral("%1.\"%2\"").arg(n->dataSet, n->name);
    throw EExprError(QStringLiteral("Неизвестное поле %1").arg(ref), n->pos);
}

// An unknown data set is an error whether it is named or implied by the band. Fields are checked
// only in active data sets; for inactive ones fieldOf checks on each evaluation.
void bindField(Node* n, TfrExprContext& ctx) {
    n->ds = ctx.ResolveDataSet(n->dataSet);
    if (!n->ds) {
        if (n->dataSet.isEmpty())
            throw EExprError(QStringLiteral("Поле \"%1\" указано без набора данных, а у бэнда его нет").arg(n->name),
                             n->pos);
        throw EExprError(QStringLiteral("Неизвестный набор данных %1").arg(n->dataSet), n->pos);
    }
    if (n->ds->Active() && !n->ds->FindField(n->name)) unknownField(n);
}

// Caches the field pointer together with the data set's generation and looks the field up again
// whenever the generation changes; the members are mutable so this works on a const node.
TField* fieldOf(const Node* n) {
    TDataSet* ds = n->ds;
    if (!n->field || n->generation != ds->Generation()) {
        n->field = ds->FindField(n->name);
        n->generation = ds->Generation();
        if (!n->field) unknownField(n);
    }
    return n->field;
}

// ULongLong is left out because it may exceed qint64; Bool is left out here and added by
// bothIntegral.
bool isIntegral(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::Short ||
           t == QMetaType::UShort;
}

bool bothIntegral(const QVariant& a, const QVariant& b) {
    // Bool and null count as integers, so True + 1 gives the qint64 2 and null * 3 gives 0, with
    // no double.
    auto integral = [](const QVariant& v) { return isIntegral(v) || v.typeId() == QMetaType::Bool || v.isNull(); };
    return integral(a) && integral(b);
}

// Numbers are day numbers. A bare time is placed on 1899-12-30, the same day zero that ToNumber
// counts from. Any other value is parsed as text.
QDateTime toDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), v.toTime());
    if (IsNumber(v)) return dbvalue::FromDayNumber(ToNumber(v));
    return StrToDateTime(ToText(v));
}

// NULL takes the kind of the other side: 0 against a number (or False
// against a logical value), the empty text against a text; against a date
// it is the empty date, before every date.
int compare(QVariant a, QVariant b) {
    if (a.isNull() && b.isNull()) return 0;
    if (a.isNull() || b.isNull()) {
        const QVariant& other = a.isNull() ? b : a;
        // A null against a date is always the smaller one, whichever side it is on.
        if (IsDate(other)) return a.isNull() ? -1 : 1;
        const QVariant empty = other.typeId() == QMetaType::Bool ? QVariant(false)
                             : IsNumber(other)                   ? QVariant(qint64(0))
                                                                 : QVariant(QString());
        (a.isNull() ? a : b) = empty;
    }
    if (IsDate(a) || IsDate(b)) {
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Without this case, 2^53 + 1 and 2^53 would compare equal as doubles.
    if (isIntegral(a) && isIntegral(b)) {
        // Exactly: doubles lose digits past 2^53.
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (IsNumber(a) && IsNumber(b)) {
        const double x = ToNumber(a), y = ToNumber(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Example: 10 against '9' reads the text as 9 and returns 1, where a text comparison of '10'
    // with '9' would return -1.
    if (IsNumber(a) != IsNumber(b)) {
        // A number against a text that reads as one compares as numbers.
        bool ok = false;
        const double other = StrToFloat(ToText(IsNumber(a) ? b : a), &ok);
        if (ok) {
            const double x = IsNumber(a) ? ToNumber(a) : other, y = IsNumber(a) ? other : ToNumber(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
    }
    // Falls back to a case-sensitive comparison of the display texts.
    return QString::compare(ToText(a), ToText(b));
}

// Texts that come in whole (fields, variables, what functions return).
const QVariant& checkedText(const QVariant& v, int pos) {
    // Only strings are measured; the argument is returned by reference, so callers copy it before
    // it goes away.
    if (v.typeId() == QMetaType::QString) CheckTextLength(v.toString().size(), pos);
    return v;
}

// One more part of a text that "+" joins: appended in place, so that each
// part is copied once and the buffer grows by doubling, where joining
// copies of the growing left side cost the square of the result.
void joinText(QString& text, const QString& part, int pos, TfrExprContext& ctx) {
    // The length is checked before appending, so an oversized text is never built.
    CheckTextLength(qint64(text.size()) + part.size(), pos);
    Work(part.size());
    const qsizetype before = text.size();
    const QChar* at = text.constData();
    text += part;
    // A new buffer (one that was shared, or grown elsewhere) took a copy.
    ctx.JoinedCharacters += part.size() + (text.constData() != at ? before : 0);
}

[[noreturn]] void integerOverflow(int pos) {
    throw EExprError(QStringLiteral("Результат вне диапазона целых чисел"), pos);
}

QVariant checkedReal(double d, int pos) {
    if (!std::isfinite(d)) throw EExprError(QStringLiteral("Результат вне диапазона чисел"), pos);
    return d;
}

QVariant integerDivision(Op op, qint64 x, qint64 y, int pos) {
    if (y == 0) throw EExprError(QStringLiteral("Деление на ноль"), pos);
    // The one quotient that does not fit (and the machine traps on it).
    if (y == -1) {
        if (op == Op::Mod) return qint64(0);
        if (x == std::numeric_limits<qint64>::min()) integerOverflow(pos);
        return -x;
    }
    // C++ truncates toward zero: -7 div 2 is -3 and -7 mod 2 is -1, the remainder taking the sign
    // of x.
    return op == Op::Mod ? x % y : x / y;
}

QVariant arithmetic(Op op, const QVariant& a, const QVariant& b, int pos) {
    // A text on either side joins as text: 1 + 'a' gives '1a'.
    if (op == Op::Add && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)) {
        const QString x = ToText(a), y = ToText(b);
        CheckTextLength(qint64(x.size()) + y.size(), pos);
        return QVariant(x + y);
    }
    // Only a date plus a number makes a date; fractional days become rounded seconds (0.5 adds
    // 43200). The 1e7-day bound keeps the seconds within qint64. A subtraction involving a date
    // falls through to the numeric path and gives a day number.
    if (op == Op::Add && IsDate(a) != IsDate(b)) {
        const QVariant& date = IsDate(a) ? a : b;
        const double days = ToNumber(IsDate(a) ? b : a);
        if (!std::isfinite(days) || std::fabs(days) > 1e7)
            throw EExprError(QStringLiteral("Результат вне диапазона дат"), pos);
        return QVariant(toDateTime(date).addSecs(qint64(std::llround(days * 86400.0))));
    }
    // Division is excluded so that 7 / 2 gives 3.5, not 3.
    if (bothIntegral(a, b) && op != Op::Div) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        qint64 r = 0;
        switch (op) {
        case Op::Add:
            if (__builtin_add_overflow(x, y, &r)) integerOverflow(pos);
            return r;
        case Op::Sub:
            if (__builtin_sub_overflow(x, y, &r)) integerOverflow(pos);
            return r;
        case Op::Mul:
            if (__builtin_mul_overflow(x, y, &r)) integerOverflow(pos);
            return r;
        case Op::Mod:
        case Op::IntDiv: return integerDivision(op, x, y, pos);
        default: break;
        }
    }
    // ToNumber raises for text that is not a number, so 'abc' * 2 fails here.
    const double x = ToNumber(a), y = ToNumber(b);
    switch (op) {
    case Op::Add: return checkedReal(x + y, pos);
    case Op::Sub: return checkedReal(x - y, pos);
    case Op::Mul: return checkedReal(x * y, pos);
    case Op::Div:
        if (y == 0) throw EExprError(QStringLiteral("Деление на ноль"), pos);
        return checkedReal(x / y, pos);
    case Op::Mod:
    // Both operands are truncated first: 7.9 div 2.5 is 7 div 2 = 3, and a divisor of 0.5
    // truncates to 0 and counts as division by zero.
    case Op::IntDiv: {
        const double yt = std::trunc(y);
        if (yt == 0) throw EExprError(QStringLiteral("Деление на ноль"), pos);
        return integerDivision(op, TruncToInteger(x, pos), TruncToInteger(yt, pos), pos);
    }
    default: return QVariant();
    }
}

QVariant evalNode(const Node* n, TfrExprContext& ctx);
QVariant evalBinary(const Node* n, const QVariant& a, TfrExprContext& ctx);

// Handles three kinds of call: IF evaluates lazily, a library function receives its arguments'
// source texts (it evaluates them itself through frParser), and a built-in receives the evaluated
// values.
QVariant evalCall(const Node* n, TfrExprContext& ctx) {
    if (n->name == u"IF") {
        // Only the branch taken is evaluated.
        const bool c = ToBool(evalNode(n->args[0].get(), ctx));
        if (c) return evalNode(n->args[1].get(), ctx);
        return n->args.size() > 2 ? evalNode(n->args[2].get(), ctx) : QVariant();
    }
    if (n->library) {
        const QVariant p1 = n->argTexts.value(0), p2 = n->argTexts.value(1), p3 = n->argTexts.value(2);
        QVariant val;
        n->library->EvalFunction(n->fno, p1, p2, p3, val);
        return checkedText(val, n->pos);
    }
    QVariantList args;
    args.reserve(int(n->args.size()));
    for (const NodePtr& a : n->args) {
        args.append(evalNode(a.get(), ctx));
        if (args.back().typeId() == QMetaType::QString) Work(args.back().toString().size());
    }
    try {
        const QVariant result = checkedText(BuiltinAt(n->builtin).eval(args), n->pos);
        if (result.typeId() == QMetaType::QString) Work(result.toString().size());
        return result;
    } catch (const ETextTooLong& e) {
        if (e.pos() >= 0) throw;
        throw ETextTooLong(n->pos, e.variable());
    } catch (const EExprError& e) {
        if (e.pos() >= 0) throw;
        throw EExprError(e.message(), n->pos);
    }
}

QVariant evalNode(const Node* n, TfrExprContext& ctx) {
    Work(NodeWork);
    const std::uintptr_t here = stackHere();
    // The stack grows downward from g_stackBase; once more than kMaxEvalStack lies between it and
    // this frame, the evaluation stops with an error instead of overflowing.
    if (here < g_stackBase && g_stackBase - here > kMaxEvalStack)
        throw EExprError(QStringLiteral("Слишком глубокая вложенность выражений"), n->pos);
    switch (n->kind) {
    case Node::Literal: return n->literal;
    case Node::Field: return checkedText(fieldOf(n)->Value(), n->pos);
    case Node::Name:
        // A text too long is said with the name of the variable that would
        // have held it: the innermost one, met first on the way out.
        try {
            return checkedText(ctx.VariableValue(n->variable), n->pos);
        } catch (const ETextTooLong& e) {
            if (!e.variable().isEmpty()) throw;
            throw ETextTooLong(n->pos, n->name);
        }
    // The slot is the one RegisterAggregate returned while binding.
    case Node::Aggregate: return ctx.AggregateValue(n->slot);
    case Node::Call: return evalCall(n, ctx);
    case Node::Unary: {
        const QVariant v = evalNode(n->args[0].get(), ctx);
        if (n->op == Op::Not) return !ToBool(v);
        if (v.isNull()) return qint64(0);   // empty counts as 0
        // Unary plus keeps numbers and dates as they are and converts text to a double: +'12'
        // gives 12.0.
        if (n->op == Op::Add) return IsNumber(v) || IsDate(v) ? v : QVariant(ToNumber(v));
        // Integers and booleans negate exactly: -True gives -1. Negating the minimum qint64 has no
        // result and raises.
        if (bothIntegral(v, v)) {
            const qint64 x = v.toLongLong();
            if (x == std::numeric_limits<qint64>::min()) integerOverflow(n->pos);
            return -x;
        }
        return -ToNumber(v);
    }
    case Node::Binary: {
        // A chain "a + b + c ..." hangs to the left: walk it in a loop, so
        // that thousands of operators take no stack.
        QVarLengthArray<const Node*, 16> spine;
        const Node* leaf = n;
        while (leaf->kind == Node::Binary) {
            spine.append(leaf);
            leaf = leaf->args[0].get();
        }
        QVariant value = evalNode(leaf, ctx);
        // Once "+" has made a text, the chain's value is this buffer until
        // another operator needs it.
        QString text;
        bool joining = false;
        // Runs from the leftmost operator outward, in source order: 'x' + 1 + 2 gives 'x12', while
        // 1 + 2 + 'x' gives '3x'.
        for (qsizetype i = spine.size(); i-- > 0;) {
            const Node* s = spine[i];
            if (s->op == Op::Add) {
                const QVariant b = evalNode(s->args[1].get(), ctx);
                // The rule of arithmetic(): a text on either side joins.
                if (joining || value.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
                    if (!joining) {
                        text = ToText(value);
                        value = QVariant();
                        joining = true;
                    }
                    joinText(text, ToText(b), s->pos, ctx);
                } else {
                    value = arithmetic(Op::Add, value, b, s->pos);
                }
                continue;
            }
            // Any operator other than "+" needs the joined text as a value, so the buffer is moved
            // into value before evalBinary runs.
            if (joining) {
                value = QVariant(std::exchange(text, QString()));
                joining = false;
            }
            value = evalBinary(s, value, ctx);
        }
        return joining ? QVariant(std::move(text)) : value;
    }
    }
    return QVariant();
}

// And and Or evaluate the right side only when it decides the result, and always return a bool:
// False and anything is False without evaluating the right side.
QVariant evalBinary(const Node* n, const QVariant& a, TfrExprContext& ctx) {
    if (n->op == Op::And || n->op == Op::Or) {
        const bool l = ToBool(a);
        if (n->op == Op::And ? !l : l) return l;
        return ToBool(evalNode(n->args[1].get(), ctx));
    }
    const QVariant b = evalNode(n->args[1].get(), ctx);
    switch (n->op) {
    // The comparisons follow compare's rules for null, dates, numbers and numeric texts, and
    // return a bool.
    case Op::Eq: return compare(a, b) == 0;
    case Op::Ne: return compare(a, b) != 0;
    case Op::Lt: return compare(a, b) < 0;
    case Op::Gt: return compare(a, b) > 0;
    case Op::Le: return compare(a, b) <= 0;
    case Op::Ge: return compare(a, b) >= 0;
    default: return arithmetic(n->op, a, b, n->pos);
    }
}

}  // namespace

// Bound trees are changed in place: a Name can become a Field, a Call or an Aggregate, and calls
// record which built-in or library function they use.
void Bind(Node* n, TfrExprContext& ctx) {
    switch (n->kind) {
    case Node::Field: bindField(n, ctx); return;
    case Node::Name: {
        // Variables come first, so a variable hides a field of the band's data set that has the
        // same name.
        n->variable = ctx.ResolveVariable(n->name);
        if (n->variable >= 0) return;
        // Not a variable: a field of the band's data set.
        TDataSet* ds = ctx.ResolveDataSet(QString());
        // An inactive data set accepts any name; fieldOf raises later if the field turns out not
        // to exist.
        if (ds && (!ds->Active() || ds->FindField(n->name))) {
            n->kind = Node::Field;
            n->ds = ds;
            return;
        }
        // COUNT needs no argument, so it may stand without parentheses.
        if (n->name.compare(u"COUNT", Qt::CaseInsensitive) == 0) {
            // The node becomes a call named COUNT in upper case, so the recursive Bind finds it
            // through aggName and makes it an aggregate with no argument.
            n->kind = Node::Call;
            n->name = n->name.toUpper();
            Bind(n, ctx);
            return;
        }
        throw EExprError(QStringLiteral("Неизвестная переменная %1").arg(n->name), n->pos);
    }
    case Node::Call: {
        AggKind kind;
        if (aggName(n->name, kind)) {
            // Aggregates take at most one argument; only COUNT may take none.
            if (n->args.size() > 1 || (kind != AggKind::Count && n->args.empty()))
                throw EExprError(QStringLiteral("Неверное число аргументов функции %1").arg(n->name), n->pos);
            n->kind = Node::Aggregate;
            n->agg = kind;
            // The argument is bound before RegisterAggregate, so the context receives a fully
            // resolved node.
            for (NodePtr& a : n->args) Bind(a.get(), ctx);
            n->slot = ctx.RegisterAggregate(n);
            return;
        }
        int minArgs = 0, maxArgs = 0;
        if (n->name == u"IF") {
            minArgs = 2, maxArgs = 3;
        } else if ((n->builtin = FindBuiltin(n->name)) >= 0) {
            minArgs = BuiltinAt(n->builtin).minArgs, maxArgs = BuiltinAt(n->builtin).maxArgs;
        } else if (frFindLibraryFunction(n->name, n->library, n->fno)) {
            // Libraries read their argument texts themselves (at most three).
            minArgs = 0, maxArgs = 3;
        } else {
            throw EExprError(QStringLiteral("Неизвестная функция %1").arg(n->name), n->pos);
        }
        if (int(n->args.size()) < minArgs || int(n->args.size()) > maxArgs)
            throw EExprError(QStringLiteral("Неверное число аргументов функции %1").arg(n->name), n->pos);
        // A library evaluates its arguments through frParser; they are
        // still checked here so that errors show before anything is built.
        for (NodePtr& a : n->args) Bind(a.get(), ctx);
        return;
    }
    case Node::Binary: {
        // Left-hanging chains in a loop, as in evaluation.
        std::vector<Node*> spine;
        Node* leaf = n;
        while (leaf->kind == Node::Binary) {
            spine.push_back(leaf);
            leaf = leaf->args[0].get();
        }
        Bind(leaf, ctx);
        for (size_t i = spine.size(); i-- > 0;) Bind(spine[i]->args[1].get(), ctx);
        return;
    }
    // Oversized text literals are refused at compile time rather than when evaluated.
    case Node::Literal: checkedText(n->literal, n->pos); return;
    // Unary nodes, and any other kind, bind each of their arguments.
    default:
        for (NodePtr& a : n->args) Bind(a.get(), ctx);
    }
}

// Pushes ctx so that Work polls it and TfrParser::Calc called from library functions evaluates
// within it.
QVariant Eval(const Node* n, TfrExprContext& ctx) {
    ContextScope scope(ctx);
    return evalNode(n, ctx);
}

NodePtr Compile(const QString& text, TfrExprContext& ctx) {
    NodePtr n = Parse(text);
    Bind(n.get(), ctx);
    return n;
}

// Example: 1e19 lies outside the range and raises, while -2^63 truncates exactly.
qint64 TruncToInteger(double d, int pos) {
    const double t = std::trunc(d);
    // [-2^63, 2^63): both bounds are exact doubles.
    if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
        throw EExprError(QStringLiteral("Число %1 вне диапазона целых чисел").arg(FloatToStr(d)), pos);
    return qint64(t);
}

qint64 TruncToInteger(const QVariant& v, int pos) {
    if (v.isNull() || isIntegral(v) || v.typeId() == QMetaType::Bool) return v.toLongLong();
    if (v.typeId() == QMetaType::ULongLong) {
        // Values above the qint64 maximum go through the double overload, which raises because
        // they are at least 2^63.
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max())) return TruncToInteger(v.toDouble(), pos);
        return v.toLongLong();
    }
    return TruncToInteger(ToNumber(v), pos);
}

// Bool is not a number here, although ToNumber and bothIntegral accept it.
bool IsNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default: return false;
    }
}

bool IsDate(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::QDate || t == QMetaType::QDateTime || t == QMetaType::QTime;
}

// Dates become days since 1899-12-30 with a fraction, so noon on 1899-12-31 gives 1.5. Blank text
// counts as 0; any other non-numeric text raises with no position.
double ToNumber(const QVariant& v) {
    if (v.isNull()) return 0;
    if (IsNumber(v) || v.typeId() == QMetaType::Bool) return v.toDouble();
    if (IsDate(v)) {
        const QDateTime dt = toDateTime(v);
        return double(QDateTime(QDate(1899, 12, 30), QTime(0, 0)).msecsTo(dt)) / 86400000.0;
    }
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return 0;
    bool ok = false;
    const double d = StrToFloat(s, &ok);
    if (!ok) throw EExprError(QStringLiteral("Значение '%1' не является числом").arg(s));
    return d;
}

// Text is false only when it is empty, "0" or "false" in any case; "no" is true.
bool ToBool(const QVariant& v) {
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (IsNumber(v)) return v.toDouble() != 0;
    const QString s = v.toString().trimmed();
    return !s.isEmpty() && s != u"0" && s.compare(u"false", Qt::CaseInsensitive) != 0;
}

QString ToText(const QVariant& v) { return ValueToText(v, QString()); }

// The counter is per thread and carries over between evaluations. Only the innermost context is
// polled, and whatever Poll raises ends the evaluation.
void Work(qint64 characters) {
    g_work += characters;
    if (g_work < PollWork) return;
    g_work = 0;
    if (!g_contexts.empty()) g_contexts.back()->Poll();
}

QString FormatDateText(const QString& format, const QDateTime& value) {
    QString out;
    const bool whole = FormatDateTimeWithin(format, value, TfrPreparedReport::MaxTextLength, out);
    // The work is counted before the bound is checked, so a refused format still counts toward
    // polling.
    Work(format.size() + out.size());
    if (!whole) throw ETextTooLong();
    return out;
}

void CheckTextLength(qint64 length, int pos) {
    if (length > TfrPreparedReport::MaxTextLength) throw ETextTooLong(pos);
}

// Raises without a position; callers that know one rethrow with it, as evalCall does.
void AppendText(QString& text, const QString& part) {
    CheckTextLength(qint64(text.size()) + part.size());
    text += part;
}

// Dates use the display format when one is given. A bare time is formatted on day zero. Integers
// print exactly through toLongLong, and doubles through FloatToStr.
QString ValueToText(const QVariant& v, const QString& format) {
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString: return v.toString();
    case QMetaType::QDate:
        return format.isEmpty() ? DateToStr(v.toDate()) : FormatDateText(format, QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return format.isEmpty() ? DateTimeToStr(v.toDateTime()) : FormatDateText(format, v.toDateTime());
    case QMetaType::QTime:
        return format.isEmpty() ? TimeToStr(v.toTime())
                                : FormatDateText(format, QDateTime(QDate(1899, 12, 30), v.toTime()));
    default: break;
    }
    if (IsNumber(v)) {
        if (!format.isEmpty()) return dbvalue::FormatFloat(format, v.toDouble());
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return FloatToStr(v.toDouble());
        return QString::number(v.toLongLong());
    }
    return v.toString();
}

}  // namespace frx

// Outside any evaluation a temporary EmptyContext is used, so its cache lasts only for this call.
QVariant TfrParser::Calc(const QVariant& expression) {
    if (frx::g_contexts.empty()) {
        frx::EmptyContext empty;
        return Calc(expression.toString(), empty);
    }
    return Calc(expression.toString(), *frx::g_contexts.back());
}

QVariant TfrParser::Calc(const QString& text, TfrExprContext& ctx) {
    // Short field names bind to the data set of the band in progress, so
    // the same text compiled for another band is another expression.
    const std::pair<QString, const void*> key(text, ctx.ResolveDataSet(QString()));
    // Each key is compiled once per context; later calls reuse the bound tree, whose cached fields
    // recheck their data set's generation.
    std::shared_ptr<frx::Node> n = ctx.CalcCache.value(key);
    if (!n) {
        n = frx::Compile(text, ctx);
        ctx.CalcCache.insert(key, n);
    }
    return frx::Eval(n.get(), ctx);
}
