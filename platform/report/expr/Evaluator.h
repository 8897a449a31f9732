#pragma once
// Binding and evaluating expression trees. A context (the report builder's,
// or a test's) resolves data sets, variables and aggregates; values are
// variants: null, bool, qint64 or double, QString, QDate/QDateTime/QTime.
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include "platform/report/expr/Expression.h"
#include "platform/report/prepared/Prepared.h"

// A text longer than one object may show (TfrPreparedReport::MaxTextLength):
// refused before it is built. Variable: the dictionary variable whose value
// it would have been, when one is involved.
class ETextTooLong : public EExprError {
public:
    explicit ETextTooLong(int pos = -1, const QString& variable = QString());
    const QString& variable() const { return variable_; }

private:
    QString variable_;
};

class TfrExprContext {
public:
    virtual ~TfrExprContext();

    // The data set a field reference names; an empty name is the current
    // band's. Null: no such data set (an error for the caller).
    virtual TDataSet* ResolveDataSet(const QString& name) = 0;
    // A variable (system variables, dialog values, dictionary variables):
    // its number, or -1 when the context has none of that name.
    virtual int ResolveVariable(const QString& name) = 0;
    virtual QVariant VariableValue(int id) = 0;
    // Aggregates: the context gives the node an accumulator while it
    // compiles; raising EExprError refuses aggregates where they cannot be.
    virtual int RegisterAggregate(frx::Node* node);
    virtual QVariant AggregateValue(int slot);

    // Called now and then while an expression evaluates (see frx::Work),
    // so that a long evaluation can show how the work goes on; what it
    // raises ends the evaluation.
    virtual void Poll();

    // Parsed and bound expressions by text, for frParser.Calc.
    QHash<std::pair<QString, const void*>, std::shared_ptr<frx::Node>> CalcCache;
    // Characters copied into the texts that "+" joins, reallocations
    // included: a chain of joins costs in proportion to its result.
    qint64 JoinedCharacters = 0;
};

namespace frx {
// Resolves fields, variables, functions and aggregates below n; raises
// EExprError naming what is unknown.
void Bind(Node* n, TfrExprContext& ctx);
QVariant Eval(const Node* n, TfrExprContext& ctx);
// Parse and Bind.
NodePtr Compile(const QString& text, TfrExprContext& ctx);

bool IsNumber(const QVariant& v);
bool IsDate(const QVariant& v);
double ToNumber(const QVariant& v);
// The whole part of a number, exact for integers; EExprError (at pos) when
// it lies outside the 64-bit range.
qint64 TruncToInteger(double d, int pos = -1);
qint64 TruncToInteger(const QVariant& v, int pos = -1);
bool ToBool(const QVariant& v);
QString ToText(const QVariant& v);
// A value as a report shows it: numbers and dates in the display format
// when one is given (FormatFloat and FormatDateTime specifiers). A date
// format that would make a text past the bound raises ETextTooLong.
QString ValueToText(const QVariant& v, const QString& displayFormat);
// FormatDateTime held to the bound of a text: ETextTooLong instead of a
// longer result, raised before it is built.
QString FormatDateText(const QString& format, const QDateTime& value);
// Work done by the evaluation in progress, in characters of text walked (a
// node evaluated counts as NodeWork of them). Every PollWork of it calls
// the Poll of the innermost context, so that no single step runs long
// without it; functions that walk long texts say their work as they go.
constexpr qint64 NodeWork = 64;
constexpr qint64 PollWork = qint64(1) << 16;
void Work(qint64 characters);
// Raises ETextTooLong (at pos) for a text of more than
// TfrPreparedReport::MaxTextLength characters; functions that build texts
// ask before they build one.
void CheckTextLength(qint64 length, int pos = -1);
// text + part, or ETextTooLong when that would be too long.
void AppendText(QString& text, const QString& part);
}  // namespace frx

// The engine's expression parser, as function libraries reach it.
class TfrParser {
public:
    // Evaluates expression text in the context of the evaluation in
    // progress (a library function's argument texts). Outside an
    // evaluation only literals and built-in functions work.
    QVariant Calc(const QVariant& expression);
    QVariant Calc(const QString& text, TfrExprContext& ctx);
};
extern TfrParser frParser;
