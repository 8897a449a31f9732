/*
 * Turns an expression text into a tree of Node objects, and splits memo text into literal runs and
 * bracketed expressions. Lexer yields one token at a time with its start and end offsets. Parser
 * pulls tokens through advance, parses by binding power, and cuts each call argument's source text
 * from those offsets. Lexer and Parser both keep a reference to the text, which must outlive them;
 * Parse holds it for the whole parse. Trees are freed and searched without recursion, because long
 * operator chains build deep trees without deep parse recursion. Every error is an EExprError
 * carrying the offset where it was found.
 */
#include "platform/report/expr/Expression.h"

#include <cmath>
#include <limits>

namespace frx {
namespace {

enum class Tok { End, Number, Text, Quoted, Ident, LParen, RParen, LBracket, RBracket, Comma, Dot, Plus, Minus,
                 Star, Slash, Eq, Ne, Lt, Gt, Le, Ge, And, Or, Not, Mod, Div };

// pos is the token's first character and end is one past its last. Parser uses them to quote the
// token in errors and to cut argument texts.
struct Token {
    Tok kind = Tok::End;
    QString text;
    // Set for Number tokens only: a qint64 when the digits fit, a double otherwise.
    QVariant number;
    int pos = 0;
    int end = 0;
};

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
// '#' is allowed after the first character only.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#'; }

class Lexer {
public:
    explicit Lexer(const QString& s) : s_(s) {}

    // Skips white space, then reads one token. At the end of the text it returns End with pos and
    // end both at the length, and it keeps returning End after that.
    Token next() {
        while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
        Token t;
        t.pos = i_;
        if (i_ >= s_.size()) {
            t.end = i_;
            return t;
        }
        const QChar c = s_[i_];
        if (c.isDigit()) {
            int j = i_;
            while (j < s_.size() && s_[j].isDigit()) ++j;
            bool real = false;
            // A dot counts as a decimal point only when a digit follows it, so '1.' lexes as 1 and
            // then Dot.
            if (j + 1 < s_.size() && s_[j] == u'.' && s_[j + 1].isDigit()) {
                real = true;
                ++j;
                while (j < s_.size() && s_[j].isDigit()) ++j;
            }
            const QString digits = s_.mid(i_, j - i_);
            t.kind = Tok::Number;
            bool ok = false;
            if (!real) {
                // Digits that overflow qint64 fall back to a double, so 9223372036854775808
                // becomes a double.
                const qint64 v = digits.toLongLong(&ok);
                if (ok) t.number = v;
            }
            if (!ok) {
                const double d = digits.toDouble(&ok);
                // Only a non-finite value is rejected, such as a run of several hundred digits.
                if (!ok || !std::isfinite(d)) throw EExprError(QStringLiteral("Слишком большое число"), i_);
                t.number = d;
            }
            i_ = j;
        } else if (c == u'\'' || c == u'"') {
            // 'text' with '' for a quote; "FIELD" names a field.
            QString out;
            int j = i_ + 1;
            for (;;) {
                if (j >= s_.size()) throw EExprError(QStringLiteral("Не закрыта кавычка"), i_);
                if (s_[j] == c) {
                    // A doubled quote stands for one, so 'it''s' gives it's.
                    if (j + 1 < s_.size() && s_[j + 1] == c) {
                        out += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                out += s_[j++];
            }
            t.kind = c == u'\'' ? Tok::Text : Tok::Quoted;
            t.text = out;
            i_ = j + 1;
        } else if (isNameStart(c)) {
            int j = i_;
            while (j < s_.size() && isNameChar(s_[j])) ++j;
            t.text = s_.mid(i_, j - i_);
            const QString up = t.text.toUpper();
            // Keywords are matched ignoring case, so 'and' and 'And' both give And.
            t.kind = up == u"AND" ? Tok::And : up == u"OR" ? Tok::Or : up == u"NOT" ? Tok::Not
                   : up == u"MOD" ? Tok::Mod : up == u"DIV" ? Tok::Div : Tok::Ident;
            i_ = j;
        } else {
            ++i_;
            switch (c.unicode()) {
            case '(': t.kind = Tok::LParen; break;
            case ')': t.kind = Tok::RParen; break;
            case '[': t.kind = Tok::LBracket; break;
            case ']': t.kind = Tok::RBracket; break;
            case ',': t.kind = Tok::Comma; break;
            case '.': t.kind = Tok::Dot; break;
            case '+': t.kind = Tok::Plus; break;
            case '-': t.kind = Tok::Minus; break;
            case '*': t.kind = Tok::Star; break;
            case '/': t.kind = Tok::Slash; break;
            case '=': t.kind = Tok::Eq; break;
            case '<':
                // Two-character operators are taken first, so '<>' and '<=' are checked before a
                // plain '<'.
                if (i_ < s_.size() && s_[i_] == u'>') ++i_, t.kind = Tok::Ne;
                else if (i_ < s_.size() && s_[i_] == u'=') ++i_, t.kind = Tok::Le;
                else t.kind = Tok::Lt;
                break;
            case '>':
                if (i_ < s_.size() && s_[i_] == u'=') ++i_, t.kind = Tok::Ge;
                else t.kind = Tok::Gt;
                break;
            default:
                throw EExprError(QStringLiteral("Недопустимый символ \"%1\"").arg(c), t.pos);
            }
        }
        t.end = i_;
        return t;
    }

private:
    const QString& s_;
    int i_ = 0;
};

// Binding powers: higher binds tighter.
int infixPower(Tok k) {
    switch (k) {
    case Tok::Or: return 10;
    case Tok::And: return 20;
    case Tok::Eq: case Tok::Ne: case Tok::Lt: case Tok::Gt: case Tok::Le: case Tok::Ge: return 30;
    case Tok::Plus: case Tok::Minus: return 40;
    case Tok::Star: case Tok::Slash: case Tok::Mod: case Tok::Div: return 50;
    default: return 0;
    }
}
// NOT binds looser than comparisons and tighter than AND, so 'NOT a = b AND c' parses as (NOT (a =
// b)) AND c. Unary plus and minus bind tighter than any operator, so '-a * b' is (-a) * b.
constexpr int kNotPower = 25;
constexpr int kUnaryPower = 60;
// Bounds the nesting of expression calls (parentheses, unary operators, right operands), not the
// length of an operator chain.
constexpr int kMaxDepth = 200;

Op infixOp(Tok k) {
    switch (k) {
    case Tok::Or: return Op::Or;
    case Tok::And: return Op::And;
    case Tok::Eq: return Op::Eq;
    case Tok::Ne: return Op::Ne;
    case Tok::Lt: return Op::Lt;
    case Tok::Gt: return Op::Gt;
    case Tok::Le: return Op::Le;
    case Tok::Ge: return Op::Ge;
    case Tok::Plus: return Op::Add;
    case Tok::Minus: return Op::Sub;
    case Tok::Star: return Op::Mul;
    case Tok::Slash: return Op::Div;
    case Tok::Mod: return Op::Mod;
    // Only Div reaches the default, since callers pass only tokens whose power is non-zero.
    default: return Op::IntDiv;
    }
}

bool isComparison(Tok k) { return infixPower(k) == 30; }

class Parser {
public:
    // Reads the first token at once, so tok_ always holds the current token.
    explicit Parser(const QString& s) : s_(s), lex_(s) { advance(); }

    NodePtr parseAll() {
        if (tok_.kind == Tok::End) throw EExprError(QStringLiteral("Пустое выражение"), 0);
        NodePtr n = expression(0);
        if (tok_.kind != Tok::End) unexpected();
        return n;
    }

private:
    void advance() {
        // prevEnd_ is the end offset of the token just consumed, which call uses to cut an
        // argument's text without trailing spaces.
        prevEnd_ = tok_.end;
        tok_ = lex_.next();
    }
    [[noreturn]] void unexpected() {
        if (tok_.kind == Tok::End) throw EExprError(QStringLiteral("Неожиданный конец выражения"), tok_.pos);
        throw EExprError(QStringLiteral("Неожиданное \"%1\"").arg(s_.mid(tok_.pos, tok_.end - tok_.pos)), tok_.pos);
    }
    void expect(Tok k, const char* what) {
        if (tok_.kind != k) {
            if (tok_.kind == Tok::End)
                throw EExprError(QStringLiteral("Ожидается \"%1\"").arg(QLatin1String(what)), tok_.pos);
            unexpected();
        }
        advance();
    }
    static NodePtr make(Node::Kind k, int pos) {
        auto n = std::make_unique<Node>();
        n->kind = k;
        n->pos = pos;
        return n;
    }

    // An operator joins only if its power exceeds minPower, and its right operand is parsed with
    // the operator's own power, so equal powers group to the left. For '1-2-3' the inner call
    // stops at the second '-' (40 <= 40), giving (1-2)-3. Chains grow in the loop without
    // recursion.
    NodePtr expression(int minPower) {
        // depth_ is restored only on a normal return; after a throw the parser is not used again.
        if (++depth_ > kMaxDepth) throw EExprError(QStringLiteral("Слишком глубокая вложенность"), tok_.pos);
        NodePtr left = prefix();
        for (;;) {
            const int p = infixPower(tok_.kind);
            if (p == 0 || p <= minPower) break;
            const Tok k = tok_.kind;
            const int pos = tok_.pos;
            advance();
            NodePtr right = expression(p);
            // Comparisons do not chain: "a < b < c" is an error.
            if (isComparison(k) && isComparison(tok_.kind)) unexpected();
            NodePtr n = make(Node::Binary, pos);
            n->op = infixOp(k);
            n->args.push_back(std::move(left));
            n->args.push_back(std::move(right));
            left = std::move(n);
        }
        --depth_;
        return left;
    }

    NodePtr prefix() {
        // A copy, because advance overwrites tok_.
        const Token t = tok_;
        switch (t.kind) {
        case Tok::Number: {
            advance();
            NodePtr n = make(Node::Literal, t.pos);
            n->literal = t.number;
            return n;
        }
        case Tok::Text: {
            advance();
            NodePtr n = make(Node::Literal, t.pos);
            n->literal = t.text;
            return n;
        }
        case Tok::Minus:
        case Tok::Plus:
        case Tok::Not: {
            advance();
            // The smallest integer has no positive literal of its own.
            if (t.kind == Tok::Minus && tok_.kind == Tok::Number &&
                QStringView(s_).mid(tok_.pos, tok_.end - tok_.pos) == u"9223372036854775808") {
                NodePtr n = make(Node::Literal, t.pos);
                n->literal = std::numeric_limits<qint64>::min();
                advance();
                return n;
            }
            // The Unary node takes the operator's own position, not its operand's.
            NodePtr operand = expression(t.kind == Tok::Not ? kNotPower : kUnaryPower);
            NodePtr n = make(Node::Unary, t.pos);
            n->op = t.kind == Tok::Not ? Op::Not : t.kind == Tok::Plus ? Op::Add : Op::Neg;
            n->args.push_back(std::move(operand));
            return n;
        }
        case Tok::LParen: {
            advance();
            NodePtr n = expression(0);
            expect(Tok::RParen, ")");
            return n;
        }
        case Tok::LBracket: {
            // Brackets group just as parentheses do.
            advance();
            NodePtr n = expression(0);
            expect(Tok::RBracket, "]");
            return n;
        }
        case Tok::Quoted: {
            advance();
            NodePtr n = make(Node::Field, t.pos);
            n->name = t.text;
            return n;
        }
        case Tok::Ident: return nameOrCall();
        default: unexpected();
        }
    }

    // A single identifier is a Name. A dotted chain is a Field: its last part is the field and the
    // rest, joined by dots, is the data set, so 'A.B.C' gives data set 'A.B' and field 'C'. A
    // quoted part ends the chain as the field.
    NodePtr nameOrCall() {
        const Token first = tok_;
        advance();
        if (tok_.kind == Tok::LParen) return call(first);
        QStringList names{first.text};
        while (tok_.kind == Tok::Dot) {
            advance();
            if (tok_.kind == Tok::Quoted) {
                NodePtr n = make(Node::Field, first.pos);
                n->dataSet = names.join(u'.');
                n->name = tok_.text;
                advance();
                return n;
            }
            if (tok_.kind != Tok::Ident) unexpected();
            names.append(tok_.text);
            advance();
        }
        if (names.size() == 1) {
            NodePtr n = make(Node::Name, first.pos);
            n->name = first.text;
            return n;
        }
        NodePtr n = make(Node::Field, first.pos);
        n->name = names.takeLast();
        n->dataSet = names.join(u'.');
        return n;
    }

    NodePtr call(const Token& name) {
        NodePtr n = make(Node::Call, name.pos);
        // The function name is stored uppercased.
        n->name = name.text.toUpper();
        advance();  // "("
        if (tok_.kind != Tok::RParen) {
            for (;;) {
                const int start = tok_.pos;
                n->args.push_back(expression(0));
                // Each argument's text runs from its first token to the end of its last, so 'F( a
                // + 1 , b)' gives 'a + 1' and 'b'.
                n->argTexts.append(s_.mid(start, prevEnd_ - start).trimmed());
                if (tok_.kind == Tok::Comma) {
                    advance();
                    continue;
                }
                break;
            }
        }
        expect(Tok::RParen, ")");
        return n;
    }

    const QString& s_;
    Lexer lex_;
    Token tok_;
    int prevEnd_ = 0;
    int depth_ = 0;
};

}  // namespace

NodePtr Parse(const QString& text) { return Parser(text).parseAll(); }

// Frees the subtree with an explicit stack. Each node taken off has its children moved onto the
// stack first, so when that node is destroyed its args are empty and this destructor returns at
// once.
Node::~Node() {
    if (args.empty()) return;
    std::vector<NodePtr> pending = std::move(args);
    while (!pending.empty()) {
        NodePtr n = std::move(pending.back());
        pending.pop_back();
        for (NodePtr& a : n->args) pending.push_back(std::move(a));
        n->args.clear();
    }
}

// Depth-first over an explicit stack, stopping at the first node pred accepts. A null root gives
// false.
bool AnyNode(const Node* n, bool (*pred)(const Node*)) {
    std::vector<const Node*> pending;
    if (n) pending.push_back(n);
    while (!pending.empty()) {
        const Node* cur = pending.back();
        pending.pop_back();
        if (pred(cur)) return true;
        for (const NodePtr& a : cur->args) pending.push_back(a.get());
    }
    return false;
}

// The brackets themselves are dropped: 'Sum: [SUM([Price])] rub' gives 'Sum: ', then the
// expression 'SUM([Price])', then ' rub'. Neighbouring literal characters collect into one
// segment, and empty literals are never emitted.
std::vector<MemoSegment> SplitMemo(const QString& text) {
    std::vector<MemoSegment> out;
    QString literal;
    int i = 0;
    while (i < text.size()) {
        if (text[i] != u'[') {
            literal += text[i++];
            continue;
        }
        // Find the matching bracket; brackets inside quotes do not count.
        const int open = i;
        // depth counts from the opening bracket itself, so the first pass through the loop makes
        // it 1.
        int depth = 0;
        QChar quote;
        int j = i;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                // A doubled quote closes and then reopens the quote, so escaped quotes need no
                // case of their own.
                if (c == quote) quote = QChar();
            } else if (c == u'\'' || c == u'"') {
                quote = c;
            } else if (c == u'[') {
                ++depth;
            } else if (c == u']' && --depth == 0) {
                break;
            }
        }
        // The error points at the unmatched bracket, and no segments are returned.
        if (j >= text.size()) throw EExprError(QStringLiteral("Не закрыта скобка \"[\""), open);
        if (!literal.isEmpty()) out.push_back({false, literal});
        literal.clear();
        out.push_back({true, text.mid(open + 1, j - open - 1)});
        i = j + 1;
    }
    if (!literal.isEmpty()) out.push_back({false, literal});
    return out;
}

}  // namespace frx
