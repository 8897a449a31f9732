#pragma once
// Report expressions: our own lexer and Pratt parser producing a small AST.
//
//   expression := or-expr
//   or-expr    := and-expr { "or" and-expr }
//   and-expr   := not-expr { "and" not-expr }
//   not-expr   := "not" not-expr | comparison
//   comparison := sum [ ("=" | "<>" | "<" | ">" | "<=" | ">=") sum ]
//   sum        := product { ("+" | "-") product }      ("+" joins texts)
//   product    := unary { ("*" | "/" | "mod" | "div") unary }
//   unary      := ("-" | "+") unary | primary
//   primary    := number | 'text' | "(" expression ")" | "[" expression "]"
//               | name "(" [ expression { "," expression } ] ")"
//               | reference
//   reference  := [ name { "." name } "." ] "FIELD"    a field ("FIELD" alone:
//                                                     of the band's data set)
//               | name { "." name }                   a variable, or a field
//                                                     (the last name) of the
//                                                     data set the others name
// Names are letters (any alphabet), digits, "_" and "#" ("PAGE#"); keywords
// and function names ignore case. Texts are in single quotes ('' for one).
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/report/model/ReportModel.h"

class TDataSet;
class TField;
class TfrFunctionLibrary;

// An expression that cannot be parsed, bound or evaluated. Pos: the
// character where the parser stopped (-1 when not known).
class EExprError : public EReportError {
public:
    EExprError(const QString& message, int pos = -1) : EReportError(message), pos_(pos) {}
    int pos() const { return pos_; }

private:
    int pos_;
};

namespace frx {

enum class Op { Add, Sub, Mul, Div, Mod, IntDiv, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Not, Neg };

enum class AggKind { Sum, Avg, Min, Max, Count };

struct Node {
    Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    // Frees the tree without recursing: a chain of thousands of operators
    // is one node deep per operator.
    ~Node();

    enum Kind { Literal, Field, Name, Unary, Binary, Call, Aggregate } kind = Literal;
    QVariant literal;
    QString dataSet;   // Field: the data set's name; empty: the band's
    QString name;      // Field: field name; Name: the name; Call: function name
    Op op = Op::Add;
    std::vector<std::unique_ptr<Node>> args;
    QStringList argTexts;  // Call: each argument's source text
    int pos = 0;

    // Bound (see Evaluator.h).
    TDataSet* ds = nullptr;                   // Field
    mutable TField* field = nullptr;          // Field: cached, checked by generation
    mutable quint64 generation = 0;
    int builtin = -1;                         // Call: built-in function
    TfrFunctionLibrary* library = nullptr;    // Call: library function
    int fno = -1;
    AggKind agg = AggKind::Sum;               // Aggregate
    int slot = -1;                            // Aggregate: accumulator
    int variable = -1;                        // Name: a context variable
};
using NodePtr = std::unique_ptr<Node>;

// Parses a whole expression; raises EExprError with the position.
NodePtr Parse(const QString& text);

// Whether a node or any below it satisfies the predicate.
bool AnyNode(const Node* n, bool (*pred)(const Node*));

// A memo line split into literal text and bracketed expressions.
struct MemoSegment {
    bool isExpression = false;
    QString text;       // literal text, or the expression inside the brackets
};
// Raises EExprError for an unclosed bracket.
std::vector<MemoSegment> SplitMemo(const QString& text);

}  // namespace frx
