#include "platform/report/expr/Evaluator.h"

#include <QDateTime>
#include <cmath>

#include "platform/core/FormatSettings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldValue.h"
#include "platform/report/expr/Functions.h"

TfrParser frParser;

TfrExprContext::~TfrExprContext() = default;

int TfrExprContext::RegisterAggregate(frx::Node* node) {
    throw EExprError(QStringLiteral("Агрегатная функция %1 здесь недопустима").arg(node->name), node->pos);
}

QVariant TfrExprContext::AggregateValue(int) { return QVariant(); }

namespace frx {
namespace {

// The contexts of the evaluations in progress, innermost last.
thread_local std::vector<TfrExprContext*> g_contexts;

struct ContextScope {
    explicit ContextScope(TfrExprContext& c) { g_contexts.push_back(&c); }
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

[[noreturn]] void unknownField(const Node* n) {
    const QString ref = n->dataSet.isEmpty() ? QStringLiteral("\"%1\"").arg(n->name)
                                             : QStringLiteral("%1.\"%2\"").arg(n->dataSet, n->name);
    throw EExprError(QStringLiteral("Неизвестное поле %1").arg(ref), n->pos);
}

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

TField* fieldOf(const Node* n) {
    TDataSet* ds = n->ds;
    if (!n->field || n->generation != ds->Generation()) {
        n->field = ds->FindField(n->name);
        n->generation = ds->Generation();
        if (!n->field) unknownField(n);
    }
    return n->field;
}

bool bothIntegral(const QVariant& a, const QVariant& b) {
    auto integral = [](const QVariant& v) {
        const int t = v.typeId();
        return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt ||
               t == QMetaType::ULongLong || t == QMetaType::Short || t == QMetaType::Bool || v.isNull();
    };
    return integral(a) && integral(b);
}

QDateTime toDateTime(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QTime) return QDateTime(QDate(1899, 12, 30), v.toTime());
    if (IsNumber(v)) return dbvalue::FromDayNumber(ToNumber(v));
    return StrToDateTime(ToText(v));
}

int compare(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) {
        if (a.isNull() && b.isNull()) return 0;
        if (a.isNull()) return (IsNumber(b) ? ToNumber(b) == 0 : ToText(b).isEmpty()) ? 0 : -1;
        return (IsNumber(a) ? ToNumber(a) == 0 : ToText(a).isEmpty()) ? 0 : 1;
    }
    if (IsDate(a) || IsDate(b)) {
        const QDateTime x = toDateTime(a), y = toDateTime(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (IsNumber(a) && IsNumber(b)) {
        const double x = ToNumber(a), y = ToNumber(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (IsNumber(a) != IsNumber(b)) {
        // A number against a text that reads as one compares as numbers.
        bool ok = false;
        const double other = StrToFloat(ToText(IsNumber(a) ? b : a), &ok);
        if (ok) {
            const double x = IsNumber(a) ? ToNumber(a) : other, y = IsNumber(a) ? other : ToNumber(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
    }
    return QString::compare(ToText(a), ToText(b));
}

QVariant arithmetic(Op op, const QVariant& a, const QVariant& b, int pos) {
    if (op == Op::Add && (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString))
        return QVariant(ToText(a) + ToText(b));
    if (op == Op::Add && IsDate(a) && !IsDate(b) && !b.isNull())
        return QVariant(toDateTime(a).addSecs(qint64(std::llround(ToNumber(b) * 86400.0))));
    if (bothIntegral(a, b) && op != Op::Div) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        switch (op) {
        case Op::Add: return x + y;
        case Op::Sub: return x - y;
        case Op::Mul: return x * y;
        case Op::Mod:
        case Op::IntDiv:
            if (y == 0) throw EExprError(QStringLiteral("Деление на ноль"), pos);
            return op == Op::Mod ? x % y : x / y;
        default: break;
        }
    }
    const double x = ToNumber(a), y = ToNumber(b);
    switch (op) {
    case Op::Add: return x + y;
    case Op::Sub: return x - y;
    case Op::Mul: return x * y;
    case Op::Div:
        if (y == 0) throw EExprError(QStringLiteral("Деление на ноль"), pos);
        return x / y;
    case Op::Mod:
    case Op::IntDiv: {
        const qint64 yi = qint64(std::trunc(y));
        if (yi == 0) throw EExprError(QStringLiteral("Деление на ноль"), pos);
        const qint64 xi = qint64(std::trunc(x));
        return op == Op::Mod ? xi % yi : xi / yi;
    }
    default: return QVariant();
    }
}

QVariant evalNode(const Node* n, TfrExprContext& ctx);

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
        return val;
    }
    QVariantList args;
    args.reserve(int(n->args.size()));
    for (const NodePtr& a : n->args) args.append(evalNode(a.get(), ctx));
    try {
        return BuiltinAt(n->builtin).eval(args);
    } catch (const EExprError& e) {
        if (e.pos() >= 0) throw;
        throw EExprError(e.message(), n->pos);
    }
}

QVariant evalNode(const Node* n, TfrExprContext& ctx) {
    switch (n->kind) {
    case Node::Literal: return n->literal;
    case Node::Field: return fieldOf(n)->Value();
    case Node::Name: return ctx.VariableValue(n->variable);
    case Node::Aggregate: return ctx.AggregateValue(n->slot);
    case Node::Call: return evalCall(n, ctx);
    case Node::Unary: {
        const QVariant v = evalNode(n->args[0].get(), ctx);
        if (n->op == Op::Not) return !ToBool(v);
        if (v.isNull()) return QVariant();
        if (bothIntegral(v, v)) return -v.toLongLong();
        return -ToNumber(v);
    }
    case Node::Binary: {
        if (n->op == Op::And || n->op == Op::Or) {
            const bool l = ToBool(evalNode(n->args[0].get(), ctx));
            if (n->op == Op::And ? !l : l) return l;
            return ToBool(evalNode(n->args[1].get(), ctx));
        }
        const QVariant a = evalNode(n->args[0].get(), ctx), b = evalNode(n->args[1].get(), ctx);
        switch (n->op) {
        case Op::Eq: return compare(a, b) == 0;
        case Op::Ne: return compare(a, b) != 0;
        case Op::Lt: return compare(a, b) < 0;
        case Op::Gt: return compare(a, b) > 0;
        case Op::Le: return compare(a, b) <= 0;
        case Op::Ge: return compare(a, b) >= 0;
        default: return arithmetic(n->op, a, b, n->pos);
        }
    }
    }
    return QVariant();
}

}  // namespace

void Bind(Node* n, TfrExprContext& ctx) {
    switch (n->kind) {
    case Node::Field: bindField(n, ctx); return;
    case Node::Name: {
        n->variable = ctx.ResolveVariable(n->name);
        if (n->variable >= 0) return;
        // Not a variable: a field of the band's data set.
        TDataSet* ds = ctx.ResolveDataSet(QString());
        if (ds && (!ds->Active() || ds->FindField(n->name))) {
            n->kind = Node::Field;
            n->ds = ds;
            return;
        }
        throw EExprError(QStringLiteral("Неизвестная переменная %1").arg(n->name), n->pos);
    }
    case Node::Call: {
        AggKind kind;
        if (aggName(n->name, kind)) {
            if (n->args.size() > 1 || (kind != AggKind::Count && n->args.empty()))
                throw EExprError(QStringLiteral("Неверное число аргументов функции %1").arg(n->name), n->pos);
            n->kind = Node::Aggregate;
            n->agg = kind;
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
    default:
        for (NodePtr& a : n->args) Bind(a.get(), ctx);
    }
}

QVariant Eval(const Node* n, TfrExprContext& ctx) {
    ContextScope scope(ctx);
    return evalNode(n, ctx);
}

NodePtr Compile(const QString& text, TfrExprContext& ctx) {
    NodePtr n = Parse(text);
    Bind(n.get(), ctx);
    return n;
}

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

bool ToBool(const QVariant& v) {
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::Bool) return v.toBool();
    if (IsNumber(v)) return v.toDouble() != 0;
    const QString s = v.toString().trimmed();
    return !s.isEmpty() && s != u"0" && s.compare(u"false", Qt::CaseInsensitive) != 0;
}

QString ToText(const QVariant& v) { return ValueToText(v, QString()); }

QString ValueToText(const QVariant& v, const QString& format) {
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QString: return v.toString();
    case QMetaType::QDate:
        return format.isEmpty() ? DateToStr(v.toDate()) : FormatDateTime(format, QDateTime(v.toDate(), QTime(0, 0)));
    case QMetaType::QDateTime:
        return format.isEmpty() ? DateTimeToStr(v.toDateTime()) : FormatDateTime(format, v.toDateTime());
    case QMetaType::QTime:
        return format.isEmpty() ? TimeToStr(v.toTime())
                                : FormatDateTime(format, QDateTime(QDate(1899, 12, 30), v.toTime()));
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

QVariant TfrParser::Calc(const QVariant& expression) {
    if (frx::g_contexts.empty()) {
        frx::EmptyContext empty;
        return Calc(expression.toString(), empty);
    }
    return Calc(expression.toString(), *frx::g_contexts.back());
}

QVariant TfrParser::Calc(const QString& text, TfrExprContext& ctx) {
    std::shared_ptr<frx::Node> n = ctx.CalcCache.value(text);
    if (!n) {
        n = frx::Compile(text, ctx);
        ctx.CalcCache.insert(text, n);
    }
    return frx::Eval(n.get(), ctx);
}
