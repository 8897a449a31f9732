/*
 * Converts object trees to and from the text form: nested "object ... end" blocks holding "name =
 * value" lines. TextWriter prints a tree that CheckWritableObject has accepted, using spellings
 * that TextParser reads back: the suffixes s, d and c for single, date and currency, quoted pieces
 * and #nnn codes for strings, and braces of hex for binary. TextParser keeps one lookahead token
 * in tok_, text_, sym_ and the string buffers, which next() fills. Each grammar method inspects
 * that token and calls next() to consume it. Parse errors raise EParserError with the current
 * line, and ObjectBinaryToText and ObjectTextToBinary link the two forms through the tree.
 */
#include "platform/classes/StreamText.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/classes/StreamBinary.h"

namespace {

// Line ends are a bare "\n"; the parser also skips "\r".
const char* const kEol = "\n";

// Builds the text into out. object() is the entry point; it recurses with the indent growing by
// two.
class TextWriter {
public:
    QByteArray out;

    void object(const TStreamObject& obj, int indent) {
        pad(indent);
        // ffInherited is tested before ffInline; WriteCheck has already refused an object that has
        // both.
        if (obj.flags & ffInherited) out += "inherited ";
        else if (obj.flags & ffInline) out += "inline ";
        else out += "object ";
        // A header comes out as, for example, "object Button1: TButton[3]", or "object TButton"
        // when the object has no name.
        if (!obj.name.isEmpty()) out += obj.name + ": ";
        out += obj.className;
        // The position is printed in decimal and may be negative; TextParser::object reads it back
        // with its sign.
        if (obj.flags & ffChildPos) out += '[' + QByteArray::number(obj.childPos) + ']';
        out += kEol;
        for (const TStreamProperty& p : obj.properties) property(p, indent + 2);
        for (const TStreamObject& child : obj.children) object(child, indent + 2);
        pad(indent);
        out += "end";
        out += kEol;
    }

private:
    void pad(int n) { out.append(n, ' '); }

    void property(const TStreamProperty& p, int indent) {
        pad(indent);
        out += p.name + " = ";
        value(p.value, indent);
        out += kEol;
    }

    // `indent` is that of the line the value starts on.
    void value(const TStreamValue& v, int indent) {
        switch (v.type) {
        case TValueType::vaList:
            // Each element goes on its own line one step deeper, and the closing parenthesis sits
            // at the value's own indent. An empty list prints as "()".
            out += '(';
            for (const TStreamValue& item : v.list) {
                out += kEol;
                pad(indent + 2);
                value(item, indent + 2);
            }
            if (!v.list.empty()) out += kEol;
            pad(indent);
            out += ')';
            break;
        case TValueType::vaInt8:
        case TValueType::vaInt16:
        case TValueType::vaInt32:
        case TValueType::vaInt64: out += QByteArray::number(v.integer); break;
        case TValueType::vaExtended: out += formatExtended(ExtendedFromBytes(v.bytes)); break;
        case TValueType::vaSingle: {
            float f = 0;
            // The four bytes are read as a host float; WriteCheck guarantees the size.
            std::memcpy(&f, v.bytes.constData(), 4);
            // Prints up to 9 significant digits plus the s suffix, e.g. "0.1s".
            out += formatShortest(double(f), 9) + 's';
            break;
        }
        case TValueType::vaDate: {
            double d = 0;
            std::memcpy(&d, v.bytes.constData(), 8);
            out += formatShortest(d, 17) + 'd';
            break;
        }
        case TValueType::vaCurrency: {
            const qint64 whole = v.integer / 10000, frac = std::abs(v.integer % 10000);
            // For a value between -1 and 0, whole is 0 and the sign would be lost, so it is added
            // here: -5000 prints as "-0.5c".
            QByteArray text = (v.integer < 0 && whole == 0 ? "-" : "") + QByteArray::number(whole);
            if (frac) {
                // Fraction digits keep their leading zeros and drop trailing ones: 123405 gives 12
                // and 3405, so "12.3405c"; 120500 gives frac 500, then "0500", then "05", so
                // "12.05c".
                QByteArray digits = QByteArray::number(frac).rightJustified(4, '0');
                while (digits.endsWith('0')) digits.chop(1);
                text += '.' + digits;
            }
            out += text + 'c';
            break;
        }
        case TValueType::vaString:
        // Short and long strings both hold bytes, so both print through quoted8.
        case TValueType::vaLString: quoted8(v.bytes); break;
        case TValueType::vaWString: quotedWide(v.wide); break;
        // UTF-8 bytes are decoded to UTF-16, so non-ASCII characters come out as #nnn codes of
        // their units.
        case TValueType::vaUTF8String: quotedWide(QString::fromUtf8(v.bytes)); break;
        case TValueType::vaIdent: out += v.bytes; break;
        case TValueType::vaFalse: out += "False"; break;
        case TValueType::vaTrue: out += "True"; break;
        case TValueType::vaNil: out += "nil"; break;
        case TValueType::vaBinary: {
            out += '{';
            out += kEol;
            // 32 bytes per line become 64 upper-case hex digits. An empty value prints "{", a line
            // end, then "}".
            for (qsizetype i = 0; i < v.bytes.size(); i += 32) {
                pad(indent + 2);
                out += v.bytes.mid(i, 32).toHex().toUpper();
                out += kEol;
            }
            pad(indent);
            out += '}';
            break;
        }
        case TValueType::vaSet: {
            out += '[';
            for (size_t i = 0; i < v.set.size(); ++i) {
                if (i) out += ", ";
                out += v.set[i];
            }
            out += ']';
            break;
        }
        case TValueType::vaCollection:
            // Each item starts on a new line at indent + 2, with its order in brackets if it has
            // one. Its properties sit at indent + 4, and it closes with "end"; ">" follows the
            // last "end" directly.
            out += '<';
            for (const TStreamItem& item : v.items) {
                pad(indent);
                out += kEol;
                pad(indent + 2);
                out += "item";
                if (item.hasOrder) out += " [" + QByteArray::number(item.order.integer) + ']';
                out += kEol;
                for (const TStreamProperty& p : item.properties) property(p, indent + 4);
                pad(indent + 2);
                out += "end";
            }
            out += '>';
            break;
        case TValueType::vaNull: break;
        }
    }

    // Printable ASCII in quotes, every other character as #nnn.
    template <class Code>
    void quotedCodes(qsizetype n, Code code) {
        // An empty string needs explicit quotes, because the loop below would print nothing.
        if (n == 0) {
            out += "''";
            return;
        }
        bool inQuote = false;
        for (qsizetype i = 0; i < n; ++i) {
            const uint32_t c = code(i);
            // A string holding it's and a line feed becomes 'it''s'#10: a quote is doubled inside
            // quotes.
            if (c >= 32 && c < 127) {
                if (!inQuote) out += '\'';
                inQuote = true;
                if (c == '\'') out += '\'';
                out += char(c);
            } else {
                if (inQuote) out += '\'';
                inQuote = false;
                // Wide characters appear as their UTF-16 unit in decimal, e.g. #1049.
                out += '#' + QByteArray::number(c);
            }
        }
        if (inQuote) out += '\'';
    }
    void quoted8(const QByteArray& b) {
        // Bytes go through uint8_t, so those above 127 print as #128..#255 rather than as negative
        // numbers.
        quotedCodes(b.size(), [&](qsizetype i) { return uint32_t(uint8_t(b[i])); });
    }
    void quotedWide(const QString& s) {
        quotedCodes(s.size(), [&](qsizetype i) { return uint32_t(s[i].unicode()); });
    }

    // " d.dddddddddddddddddddd E+dddd": sign or blank, 21 significant
    // digits, a four-digit exponent.
    // Values without digits keep their sign, so "+Nan" never reads as an identifier.
    static QByteArray formatSpecial(long double x) {
        // A NaN keeps its sign bit, so "-Nan" and "+Nan" stay apart.
        if (std::isnan(x)) return std::signbit(x) ? "-Nan" : "+Nan";
        if (std::isinf(x)) return x < 0 ? "-Inf" : "+Inf";
        return QByteArray();
    }
    // Example: 1.5 prints as " 1.50000000000000000000E+0000".
    static QByteArray formatExtended(long double x) {
        if (!std::isfinite(x)) return formatSpecial(x);
        char buf[64];
        // "%.20Le" takes a long double and yields one digit, a point, 20 more digits and an
        // exponent.
        std::snprintf(buf, sizeof buf, "%.20Le", x);
        QByteArray s(buf);
        const qsizetype e = s.indexOf('e');
        QByteArray mant = s.left(e), exp = s.mid(e + 1);
        // The exponent keeps its sign, and its digits are zero-padded to four: "e-05" becomes
        // "E-0005".
        const char expSign = exp[0];
        exp = exp.mid(1).rightJustified(4, '0');
        // A positive mantissa gets a leading blank, so every value has a sign column.
        if (!mant.startsWith('-')) mant.prepend(' ');
        return mant + 'E' + expSign + exp;
    }
    // Tries 1, 2, ... digits until the printed text converts back to d. For singles (maxDigits 9)
    // the test compares after rounding to float, so 0.1f stops at "0.1" even though its double
    // differs.
    static QByteArray formatShortest(double d, int maxDigits) {
        if (!std::isfinite(d)) return formatSpecial(d);
        char buf[64];
        for (int digits = 1; digits <= maxDigits; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*g", digits, d);
            if (maxDigits == 9 ? float(std::strtod(buf, nullptr)) == float(d) : std::strtod(buf, nullptr) == d) break;
        }
        QByteArray s(buf);
        // A bare integer such as "1" gets ".0", so it keeps a decimal point. Exponent forms such
        // as "1e+20" are left as they are.
        if (!s.contains('.') && !s.contains('e') && !s.contains('n') && !s.contains('i')) s += ".0";
        return s;
    }
};

// Tokens of the text form, after the class library's parser.
enum class Tok { End, Symbol, Ident, String, Integer, Float, Binary };

// A recursive descent over one token of lookahead. The constructor reads the first token, and each
// method leaves tok_ on the token after what it consumed.
class TextParser {
public:
    explicit TextParser(const QByteArray& text) : src_(text) { next(); }

    // The text must hold exactly one root object; any token left after it is an error.
    TStreamObject parse() {
        TStreamObject root = object(0);
        if (tok_ != Tok::End) error(QStringLiteral("End of file expected"));
        return root;
    }

    // Empty text gives an empty vector.
    std::vector<TStreamObject> parseList() {
        std::vector<TStreamObject> out;
        while (tok_ != Tok::End) out.push_back(object(0));
        return out;
    }

private:
    // line_ is the scanner's line, which is that of the current lookahead token.
    [[noreturn]] void error(const QString& what, const QString& expected = QString()) const {
        throw EParserError(what, line_, expected);
    }
    // "'x' expected", with x kept apart for the error's reader.
    [[noreturn]] void missing(const QString& x) const { error(QStringLiteral("'%1' expected").arg(x), x); }
    void depth(int level) const {
        if (level > kMaxStreamDepth) error(QStringLiteral("Nesting too deep"));
    }
    bool isSymbol(char c) const { return tok_ == Tok::Symbol && sym_ == c; }
    void expectSymbol(char c) {
        if (!isSymbol(c)) missing(QString(QLatin1Char(c)));
        next();
    }
    // The text is copied before next() overwrites text_.
    QByteArray identifier() {
        if (tok_ != Tok::Ident) error(QStringLiteral("Identifier expected"));
        QByteArray id = text_;
        next();
        return id;
    }
    // Keywords match without regard to case.
    bool keyword(const char* word) const {
        return tok_ == Tok::Ident && text_.compare(word, Qt::CaseInsensitive) == 0;
    }

    // Grammar: a keyword, then "[Name:] Class", an optional "[pos]", property lines, child objects
    // and finally "end".
    TStreamObject object(int level) {
        depth(level);
        if (++objects_ > kMaxStreamObjects) error(QStringLiteral("More than %1 objects").arg(kMaxStreamObjects));
        TStreamObject obj;
        if (keyword("inherited")) obj.flags |= ffInherited;
        else if (keyword("inline")) obj.flags |= ffInline;
        else if (!keyword("object")) missing(QStringLiteral("object"));
        next();
        QByteArray first = identifier();
        // "object A: B" gives name A and class B; "object B" gives class B only.
        if (isSymbol(':')) {
            next();
            obj.name = first;
            obj.className = identifier();
        } else {
            obj.className = first;
        }
        if (isSymbol('[')) {
            next();
            // The binary form carries any 32-bit position, negative ones too.
            const TStreamValue pos = number(isSymbol('-'));
            if (!pos.isInteger() || pos.type == TValueType::vaInt64) error(QStringLiteral("Integer expected"));
            obj.flags |= ffChildPos;
            obj.childPos = pos.integer;
            expectSymbol(']');
        }
        // Only the length is checked here; the scanner already limits which characters an
        // identifier may hold.
        checkName(obj.className);
        checkName(obj.name);
        // Properties stop at the first "end" or child keyword. After that only children or "end"
        // may follow, so properties and children cannot be mixed.
        while (!keyword("end") && !keyword("object") && !keyword("inherited") && !keyword("inline")) {
            if (tok_ == Tok::End) missing(QStringLiteral("end"));
            obj.properties.push_back(property(level + 1));
        }
        while (!keyword("end")) {
            if (tok_ == Tok::End) missing(QStringLiteral("end"));
            obj.children.push_back(object(level + 1));
        }
        // Consumes "end".
        next();
        return obj;
    }

    void checkName(const QByteArray& n) const {
        if (n.size() > 255) error(QStringLiteral("Identifier longer than 255 characters"));
    }

    TStreamProperty property(int level) {
        TStreamProperty p;
        // Inside a collection item these words can only end it: the binary
        // form takes none of them as a property name.
        for (const char* word : {"object", "inherited", "inline"})
            if (keyword(word)) missing(QStringLiteral("end"));
        p.name = identifier();
        checkName(p.name);
        expectSymbol('=');
        p.value = value(level);
        return p;
    }

    // Chooses the kind of value from the current token. A symbol falls through to the sign, set,
    // list and collection forms below.
    TStreamValue value(int level) {
        depth(level);
        TStreamValue v;
        switch (tok_) {
        case Tok::Integer:
        case Tok::Float: return number(false);
        case Tok::String: return string();
        case Tok::Binary:
            v = TStreamValue::Binary(text_);
            next();
            return v;
        case Tok::Ident:
            // These words match without regard to case, so "TRUE" is a boolean and not an
            // identifier.
            if (text_.compare("false", Qt::CaseInsensitive) == 0) v = TStreamValue::Boolean(false);
            else if (text_.compare("true", Qt::CaseInsensitive) == 0) v = TStreamValue::Boolean(true);
            else if (text_.compare("nil", Qt::CaseInsensitive) == 0) v = TStreamValue::Nil();
            else {
                checkName(text_);
                v = TStreamValue::Ident(text_);
            }
            next();
            return v;
        case Tok::Symbol: break;
        case Tok::End: error(QStringLiteral("Invalid property value"));
        }
        // A leading sign starts a number, including the signed specials such as "+Inf".
        if (isSymbol('-') || isSymbol('+')) return number(true);
        // "[]" is an empty set; otherwise identifiers are separated by commas.
        if (isSymbol('[')) {
            next();
            v.type = TValueType::vaSet;
            if (!isSymbol(']')) {
                for (;;) {
                    QByteArray id = identifier();
                    checkName(id);
                    if (id.isEmpty()) error(QStringLiteral("Identifier expected"));
                    v.set.push_back(id);
                    if (isSymbol(']')) break;
                    expectSymbol(',');
                }
            }
            next();
            return v;
        }
        // Elements run up to ")". Reaching the end of the text first reports "')' expected".
        if (isSymbol('(')) {
            next();
            v.type = TValueType::vaList;
            while (!isSymbol(')')) {
                if (tok_ == Tok::End) missing(QStringLiteral(")"));
                v.list.push_back(value(level + 1));
            }
            next();
            return v;
        }
        // Items run up to ">", and each must begin with the word "item".
        if (isSymbol('<')) {
            next();
            v.type = TValueType::vaCollection;
            while (!isSymbol('>')) {
                if (!keyword("item")) missing(QStringLiteral("item"));
                next();
                TStreamItem item;
                if (isSymbol('[')) {
                    next();
                    item.hasOrder = true;
                    // number(false) accepts no sign, so an order must be an unsigned literal, and
                    // it must fit 32 bits.
                    item.order = number(false);
                    if (!item.order.isInteger() || item.order.type == TValueType::vaInt64) error(QStringLiteral("Integer expected"));
                    expectSymbol(']');
                }
                while (!keyword("end")) {
                    if (tok_ == Tok::End) missing(QStringLiteral("end"));
                    item.properties.push_back(property(level + 2));
                }
                // Consumes the item's "end".
                next();
                v.items.push_back(std::move(item));
            }
            next();
            return v;
        }
        error(QStringLiteral("Invalid property value"));
    }

    // A plain decimal ("-922337203685477.5808") scaled by 10000 without a
    // detour through floating point, so every currency value reads back.
    static std::optional<qint64> exactCurrency(const QByteArray& t) {
        // Example: "-922337203685477.5808" accumulates 9223372036854775808 with four fraction
        // digits; that equals the negative limit INT64_MAX + 1, so the result is INT64_MIN.
        qsizetype i = 0;
        const bool negative = i < t.size() && (t[i] == '-' || t[i] == '+') ? t[i++] == '-' : false;
        unsigned __int128 scaled = 0;
        int fracDigits = -1;
        bool any = false;
        for (; i < t.size(); ++i) {
            const char c = t[i];
            if (c == '.' && fracDigits < 0) {
                fracDigits = 0;
                continue;
            }
            if (!std::isdigit(uchar(c))) return std::nullopt;
            // A fifth fraction digit gives up, and number() then rounds through floating point.
            if (fracDigits >= 0 && ++fracDigits > 4) return std::nullopt;
            scaled = scaled * 10 + unsigned(c - '0');
            // Stops the 128-bit accumulator once its digits exceed anything that could still fit,
            // so a 6000-digit literal cannot overflow it.
            if (scaled > (unsigned __int128)(INT64_MAX) * 10000 + 10000) return std::nullopt;
            any = true;
        }
        if (!any) return std::nullopt;
        // Scales to four fraction digits: "12.5" accumulates 125 with one digit and becomes
        // 125000.
        for (int d = fracDigits < 0 ? 0 : fracDigits; d < 4; ++d) scaled *= 10;
        const unsigned __int128 limit = negative ? (unsigned __int128)(INT64_MAX) + 1 : (unsigned __int128)(INT64_MAX);
        if (scaled > limit) return std::nullopt;
        // Negation is done in unsigned arithmetic so that INT64_MIN can be formed.
        return negative ? qint64(0 - uint64_t(scaled)) : qint64(uint64_t(scaled));
    }

    // "+Nan", "-Nan", "+Inf", "-Inf", with the "s" or "d" suffix of a single
    // or a date: what the writer prints for the values that have no digits.
    TStreamValue special(bool negative) {
        // The word after the sign is matched without regard to case, so "NAN" and "Nan" both read.
        QByteArray t = text_.toLower();
        char suffix = 0;
        // Only a four-letter word can carry a suffix: "infd" is a date infinity and "inf" an
        // extended.
        if (t.size() == 4 && (t.endsWith('s') || t.endsWith('d'))) {
            suffix = t.back();
            t.chop(1);
        }
        if (t != "nan" && t != "inf") error(QStringLiteral("Number expected"));
        long double x = t == "nan" ? std::numeric_limits<long double>::quiet_NaN()
                                   : std::numeric_limits<long double>::infinity();
        if (negative) x = -x;
        TStreamValue v = floatValue(x, suffix);
        next();
        return v;
    }

    // When signPending is set, the current token is a "-" or "+" symbol, and it is consumed here.
    TStreamValue number(bool signPending) {
        bool negative = false;
        if (signPending) {
            negative = isSymbol('-');
            next();
            // After a sign, an identifier can only be one of the specials.
            if (tok_ == Tok::Ident) return special(negative);
            if (tok_ != Tok::Integer && tok_ != Tok::Float) error(QStringLiteral("Number expected"));
        }
        if (tok_ != Tok::Integer && tok_ != Tok::Float) error(QStringLiteral("Number expected"));
        TStreamValue v;
        if (tok_ == Tok::Integer) {
            bool ok = false;
            qint64 n;
            // Hex literals keep their "$" in text_, so it is skipped before the conversion.
            if (text_.startsWith('$')) {
                const quint64 u = text_.mid(1).toULongLong(&ok, 16);
                n = qint64(u);
                // "$FFFFFFFF" is the 32-bit pattern, as the class library reads it.
                if (ok && text_.size() <= 9 && u > 0x7FFFFFFFu) n = qint64(int32_t(uint32_t(u)));
            } else {
                const quint64 u = text_.toULongLong(&ok, 10);
                // 9223372036854775808 is allowed only with a minus sign, and it wraps to INT64_MIN
                // below.
                ok = ok && u <= (negative ? quint64(INT64_MAX) + 1 : quint64(INT64_MAX));
                n = qint64(u);
            }
            if (!ok) error(QStringLiteral("Invalid integer value"));
            // Negation in unsigned arithmetic, so INT64_MIN forms without signed overflow.
            v = TStreamValue::Integer(negative ? qint64(0 - quint64(n)) : n);
            next();
            return v;
        }
        // A Float token's text looks like "1.5", "2e3" or "12.5c".
        QByteArray t = text_;
        const char suffix = t.isEmpty() ? 0 : char(std::tolower(uchar(t.back())));
        if (suffix == 's' || suffix == 'c' || suffix == 'd') t.chop(1);
        // The sign goes back on, so both exactCurrency and the strtod functions see it.
        if (negative) t.prepend('-');
        char* endp = nullptr;
        // Singles and dates read as the writer proves its shortest digits: through a double.
        const long double x = suffix == 's' || suffix == 'd' ? std::strtod(t.constData(), &endp)
                                                             : std::strtold(t.constData(), &endp);
        // The whole text must convert, and the result must be finite, so a literal such as 1e5000
        // fails.
        if (!endp || *endp || !std::isfinite(x)) error(QStringLiteral("Invalid floating point value"));
        // A value that is finite as a long double can still overflow a float or double: "1e39s"
        // fails here.
        if ((suffix == 's' && !std::isfinite(float(x))) || (suffix == 'd' && !std::isfinite(double(x))))
            error(QStringLiteral("Invalid floating point value"));
        if (suffix == 'c') {
            v.type = TValueType::vaCurrency;
            if (auto exact = exactCurrency(t)) {
                v.integer = *exact;
            } else {
                // Fallback for currency text that exactCurrency refuses, such as "1e3c" or more
                // than four decimals. The 9.2e18 bound keeps the cast to qint64 in range.
                const long double scaled = std::round(x * 10000.0L);
                if (!(std::fabs(scaled) < 9.2e18L)) error(QStringLiteral("Invalid floating point value"));
                v.integer = qint64(scaled);
            }
        } else {
            v = floatValue(x, suffix);
        }
        next();
        return v;
    }

    // A single ("s"), a date ("d") or else an extended of the value.
    static TStreamValue floatValue(long double x, char suffix) {
        TStreamValue v;
        if (suffix == 's') {
            v.type = TValueType::vaSingle;
            const float f = float(x);
            // The float's bytes are kept in host order, the same order in which TextWriter copies
            // them back.
            v.bytes = QByteArray(reinterpret_cast<const char*>(&f), 4);
        } else if (suffix == 'd') {
            v.type = TValueType::vaDate;
            const double d = double(x);
            v.bytes = QByteArray(reinterpret_cast<const char*>(&d), 8);
        } else {
            v = TStreamValue::Extended(x);
        }
        return v;
    }

    // Quoted pieces and #nnn joined, also across "+" and line ends. Any
    // character above 255 makes a wide string; otherwise the bytes are kept.
    TStreamValue string() {
        std::vector<uint32_t> codes;
        std::vector<bool> raw;
        for (;;) {
            // The pieces of the current String token are appended; next() then refills the buffers
            // for the following token.
            codes.insert(codes.end(), strCodes_.begin(), strCodes_.end());
            raw.insert(raw.end(), strRaw_.begin(), strRaw_.end());
            next();
            if (isSymbol('+')) {
                next();
                // After "+", only another string may follow.
                if (tok_ != Tok::String) error(QStringLiteral("String expected"));
                continue;
            }
            break;
        }
        bool wide = false;
        // Raw bytes from inside quotes never make the string wide; only #nnn codes above 255 do.
        for (size_t i = 0; i < codes.size(); ++i)
            if (!raw[i] && codes[i] > 255) wide = true;
        TStreamValue v;
        if (wide) {
            v.type = TValueType::vaWString;
            for (size_t i = 0; i < codes.size(); ++i) {
                // In a wide string, raw source bytes are mapped through cp1251::charOf. Code
                // points above 0xFFFF become a surrogate pair: 0x1F600 gives 0xD83D, then 0xDE00.
                const uint32_t c = raw[i] ? cp1251Char(uint8_t(codes[i])) : codes[i];
                if (c > 0xFFFF) {
                    v.wide += QChar(char16_t(0xD800 + ((c - 0x10000) >> 10)));
                    v.wide += QChar(char16_t(0xDC00 + ((c - 0x10000) & 0x3FF)));
                } else {
                    v.wide += QChar(char16_t(c));
                }
            }
        } else {
            QByteArray b;
            b.reserve(qsizetype(codes.size()));
            // Without a wide character, every code fits one byte, whether raw or from #nnn.
            for (uint32_t c : codes) b += char(uint8_t(c));
            v = TStreamValue::RawString(b);
        }
        return v;
    }
    // Defined after Win1251.h is included below.
    static uint32_t cp1251Char(uint8_t b);

    // --- scanner ---
    void skipBlanks() {
        // NUL counts as a blank, and each "\n" advances line_ for error messages.
        while (pos_ < src_.size()) {
            const char c = src_[pos_];
            if (c == '\n') ++line_;
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0') ++pos_;
            else break;
        }
    }
    static bool identStart(char c) { return std::isalpha(uchar(c)) || c == '_'; }
    static bool identChar(char c) { return std::isalnum(uchar(c)) || c == '_' || c == '.'; }

    // Fills tok_ and text_ (or sym_, or the string buffers) from the next lexeme. Any other
    // character becomes a one-character Symbol.
    void next() {
        skipBlanks();
        text_.clear();
        if (pos_ >= src_.size()) {
            tok_ = Tok::End;
            return;
        }
        const char c = src_[pos_];
        // Identifier characters include ".", so "Font.Name" is a single token.
        if (identStart(c)) {
            const qsizetype start = pos_;
            while (pos_ < src_.size() && identChar(src_[pos_])) ++pos_;
            text_ = src_.mid(start, pos_ - start);
            tok_ = Tok::Ident;
            return;
        }
        if (c == '\'' || c == '#') {
            scanString();
            return;
        }
        // "$" followed by 1 to 16 hex digits; text_ keeps the "$" for number().
        if (c == '$') {
            const qsizetype start = pos_++;
            while (pos_ < src_.size() && std::isxdigit(uchar(src_[pos_]))) ++pos_;
            text_ = src_.mid(start, pos_ - start);
            if (text_.size() < 2 || text_.size() > 17) error(QStringLiteral("Invalid integer value"));
            tok_ = Tok::Integer;
            return;
        }
        if (std::isdigit(uchar(c))) {
            const qsizetype start = pos_;
            tok_ = Tok::Integer;
            while (pos_ < src_.size() && std::isdigit(uchar(src_[pos_]))) ++pos_;
            // A "." counts only when a digit follows it, so "12." stays an Integer followed by a
            // Symbol.
            if (pos_ < src_.size() && src_[pos_] == '.' && pos_ + 1 < src_.size() && std::isdigit(uchar(src_[pos_ + 1]))) {
                tok_ = Tok::Float;
                ++pos_;
                while (pos_ < src_.size() && std::isdigit(uchar(src_[pos_]))) ++pos_;
            }
            // The exponent is taken only when digits follow the "e" and its optional sign.
            if (pos_ < src_.size() && (src_[pos_] == 'e' || src_[pos_] == 'E')) {
                qsizetype p = pos_ + 1;
                if (p < src_.size() && (src_[p] == '+' || src_[p] == '-')) ++p;
                if (p < src_.size() && std::isdigit(uchar(src_[p]))) {
                    tok_ = Tok::Float;
                    pos_ = p;
                    while (pos_ < src_.size() && std::isdigit(uchar(src_[pos_]))) ++pos_;
                }
            }
            // A suffix letter makes the token a Float even without a point, as in "12c" or "1s".
            // The '\0' test is needed because std::strchr also finds the string's terminating NUL.
            if (pos_ < src_.size() && std::strchr("sScCdD", src_[pos_]) && src_[pos_] != '\0') {
                tok_ = Tok::Float;
                ++pos_;
            }
            text_ = src_.mid(start, pos_ - start);
            // Caps the token's length before strtold and exactCurrency see it.
            if (text_.size() > 6000) error(QStringLiteral("Number expected"));
            return;
        }
        if (c == '{') {
            scanBinary();
            return;
        }
        tok_ = Tok::Symbol;
        sym_ = c;
        ++pos_;
    }

    // Reads a run of quoted pieces and #codes written back to back, such as 'a'#13#10'b', into one
    // String token.
    void scanString() {
        strCodes_.clear();
        strRaw_.clear();
        tok_ = Tok::String;
        for (;;) {
            if (pos_ < src_.size() && src_[pos_] == '\'') {
                ++pos_;
                for (;;) {
                    // A quoted piece must close on the line it starts on.
                    if (pos_ >= src_.size() || src_[pos_] == '\n' || src_[pos_] == '\r')
                        error(QStringLiteral("Unterminated string"));
                    const char ch = src_[pos_++];
                    if (ch == '\'') {
                        // Two quotes in a row inside quotes stand for one quote character.
                        if (pos_ < src_.size() && src_[pos_] == '\'') ++pos_;
                        else break;
                    }
                    strCodes_.push_back(uint8_t(ch));
                    // Bytes of 0x80 and above inside quotes are marked raw: they are bytes of the
                    // source text, not code points.
                    strRaw_.push_back(uint8_t(ch) >= 0x80);
                }
            } else if (pos_ < src_.size() && src_[pos_] == '#') {
                ++pos_;
                uint32_t code = 0;
                int digits = 0;
                if (pos_ < src_.size() && src_[pos_] == '$') {
                    ++pos_;
                    // Up to 8 digits are taken in either base.
                    while (pos_ < src_.size() && std::isxdigit(uchar(src_[pos_])) && digits < 8) {
                        // Converts one hex digit to its value.
                        code = code * 16 + uint32_t(QByteArray(1, src_[pos_]).toUInt(nullptr, 16));
                        ++pos_, ++digits;
                    }
                } else {
                    while (pos_ < src_.size() && std::isdigit(uchar(src_[pos_])) && digits < 8) {
                        code = code * 10 + uint32_t(src_[pos_] - '0');
                        ++pos_, ++digits;
                    }
                }
                // A "#" needs at least one digit, and codes above 0x10FFFF are refused.
                if (!digits || code > 0x10FFFF) error(QStringLiteral("Invalid string constant"));
                strCodes_.push_back(code);
                strRaw_.push_back(false);
            } else {
                break;
            }
        }
    }

    // Takes hex digits, with blanks and line ends allowed between them, up to "}". text_ receives
    // the decoded bytes.
    void scanBinary() {
        ++pos_;
        QByteArray hex;
        for (;;) {
            if (pos_ >= src_.size()) error(QStringLiteral("Invalid binary value"));
            const char ch = src_[pos_++];
            if (ch == '}') break;
            if (ch == '\n') ++line_;
            if (std::isxdigit(uchar(ch))) hex += ch;
            else if (ch != ' ' && ch != '\t' && ch != '\r' && ch != '\n') error(QStringLiteral("Invalid binary value"));
        }
        // An odd number of hex digits cannot form whole bytes.
        if (hex.size() % 2) error(QStringLiteral("Invalid binary value"));
        text_ = QByteArray::fromHex(hex);
        tok_ = Tok::Binary;
    }

    // Only a reference is held, so the text must outlive the parser.
    const QByteArray& src_;
    qsizetype pos_ = 0;
    // Counts all objects of parse() or parseList() against one bound.
    int objects_ = 0;
    // Lines are numbered from 1.
    int line_ = 1;
    Tok tok_ = Tok::End;
    char sym_ = 0;
    QByteArray text_;
    // Holds one entry per code, and strRaw_ holds its flag at the same index.
    std::vector<uint32_t> strCodes_;
    std::vector<bool> strRaw_;
};

}  // namespace

#include "platform/core/Win1251.h"

// Delegates to cp1251::charOf from Win1251.h.
uint32_t TextParser::cp1251Char(uint8_t b) { return cp1251::charOf(b); }

// The check runs first, so a refused tree raises EWriteError before any text is produced.
QByteArray ObjectToText(const TStreamObject& root) {
    int objects = 0;
    CheckWritableObject(root, objects);
    TextWriter w;
    w.object(root, 0);
    return w.out;
}

// Accepts exactly one object and raises EParserError otherwise.
TStreamObject ObjectFromText(const QByteArray& text) {
    return TextParser(text).parse();
}

QByteArray ObjectListToText(const std::vector<TStreamObject>& objects) {
    // The reader counts the objects of the whole list.
    int count = 0;
    // Every object is checked before any is written.
    for (const TStreamObject& obj : objects) CheckWritableObject(obj, count);
    TextWriter w;
    for (const TStreamObject& obj : objects) w.object(obj, 0);
    return w.out;
}

// All the objects share one count against kMaxStreamObjects.
std::vector<TStreamObject> ObjectListFromText(const QByteArray& text) {
    return TextParser(text).parseList();
}

// EReadError from the binary reader and EWriteError from the check pass through unchanged.
QByteArray ObjectBinaryToText(const QByteArray& binary) {
    return ObjectToText(ReadObjectBinary(binary));
}

// Raises EParserError for bad text and EWriteError for a tree the binary form cannot hold.
QByteArray ObjectTextToBinary(const QByteArray& text) {
    return WriteObjectBinary(ObjectFromText(text));
}
