/*
 * Implements the report expression functions: a fixed table of built-ins, each a plain function
 * taking already evaluated arguments, and a process-wide registry of function libraries and of the
 * descriptions the designer lists. The registry is built on first use and seeded with descriptions
 * of the built-ins and of the parser's own IF and aggregates. Libraries then add their instances
 * and descriptions through it. Functions that walk long texts charge their work to frx::Work piece
 * by piece and grow results through frx::AppendText. Lookups of built-ins, library functions and
 * descriptions all ignore case.
 */
#include "platform/report/expr/Functions.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/core/FormatSettings.h"
#include "platform/db/FieldValue.h"
#include "platform/report/expr/Evaluator.h"

namespace {

// Holds everything the running program registers: library instances in registration order, the
// keys already seen so that each library is made only once, and the description list the designer
// shows.
struct LibraryRegistry {
    std::vector<std::unique_ptr<TfrFunctionLibrary>> libraries;
    std::set<std::string> keys;
    QList<TfrFunctionDescription> descriptions;
};

LibraryRegistry& registry();

using frx::ToNumber;
using frx::ToText;

// Argument 0 is the format and argument 1 the value; a null value formats as an empty text. A date
// becomes midnight of that day, a time is put on 1899-12-30, a number is read as a day number, and
// anything else is parsed as text. An invalid result raises an error that names the value.
QVariant fnFormatDateTime(const QVariantList& a) {
    const QVariant& v = a[1];
    if (v.isNull()) return QString();
    QDateTime dt;
    if (v.typeId() == QMetaType::QDateTime) dt = v.toDateTime();
    else if (v.typeId() == QMetaType::QDate) dt = QDateTime(v.toDate(), QTime(0, 0));
    else if (v.typeId() == QMetaType::QTime) dt = QDateTime(QDate(1899, 12, 30), v.toTime());
    else if (frx::IsNumber(v)) dt = dbvalue::FromDayNumber(v.toDouble());
    else dt = StrToDateTime(ToText(v));
    if (!dt.isValid()) throw EExprError(QStringLiteral("Значение '%1' не является датой").arg(ToText(v)));
    return frx::FormatDateText(ToText(a[0]), dt);
}
QVariant fnFormatFloat(const QVariantList& a) { return dbvalue::FormatFloat(ToText(a[0]), ToNumber(a[1])); }
QVariant fnStr(const QVariantList& a) { return ToText(a[0]); }
// Integer-typed values, booleans included, which the text and rounding functions take as they are
// instead of passing them through a double.
bool isWhole(const QVariant& v) {
    const int t = v.typeId();
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt || t == QMetaType::Short ||
           t == QMetaType::UShort || t == QMetaType::Bool;
}
QVariant fnInt(const QVariantList& a) { return frx::TruncToInteger(a[0]); }
QVariant fnFrac(const QVariantList& a) {
    const double d = ToNumber(a[0]);
    return d - std::trunc(d);
}
// A position or count for texts: beyond any text's length is as good as
// the largest one.
qint64 textIndex(const QVariant& v) {
    // Whole values pass unchanged. Others are truncated toward zero, so 2.9 gives 2 and -2.9 gives
    // -2, then clamped to ±1e15 so the cast to qint64 cannot overflow. NaN is an error.
    if (isWhole(v)) return v.toLongLong();
    const double d = std::trunc(ToNumber(v));
    if (std::isnan(d)) throw EExprError(QStringLiteral("Значение '%1' не является числом").arg(ToText(v)));
    return qint64(std::clamp(d, -1e15, 1e15));
}
// With one argument it rounds to a whole number, halves away from zero (std::round); integers and
// null go straight to qint64. With two, the digit count is clamped to ±400, far beyond what a
// double or a qint64 can show.
QVariant fnRound(const QVariantList& a) {
    if (a.size() < 2) {
        if (isWhole(a[0]) || a[0].isNull()) return a[0].toLongLong();
        return frx::TruncToInteger(std::round(ToNumber(a[0])));
    }
    const qint64 digits = std::clamp<qint64>(textIndex(a[1]), -400, 400);
    if (isWhole(a[0]) || a[0].isNull()) {
        // Integers round exactly, to tens, hundreds and so on.
        const qint64 x = a[0].toLongLong();
        if (digits >= 0) return x;
        if (digits < -19) return qint64(0);   // |x| < 0.5e20
        // p = 10^-digits, held in 128 bits so that 10^19 fits. For x = 1250 and digits = -2: p =
        // 100, q = 12, r = 50, and 2*50 >= 100 makes q 13, so the result is 1300. For -1250, q
        // becomes -13 and the result -1300.
        __int128 p = 1;
        for (qint64 i = 0; i < -digits; ++i) p *= 10;
        __int128 q = x / p;
        const __int128 r = x % p;
        if (2 * (r < 0 ? -r : r) >= p) q += x < 0 ? -1 : 1;
        const __int128 result = q * p;
        // Rounding away from zero near the qint64 limits can leave its range; for example
        // 9223372036854775807 to -1 digits would be 9223372036854775810.
        if (result < std::numeric_limits<qint64>::min() || result > std::numeric_limits<qint64>::max())
            throw EExprError(QStringLiteral("Результат вне диапазона целых чисел"));
        return qint64(result);
    }
    const double d = ToNumber(a[0]);
    if (!std::isfinite(d)) throw EExprError(QStringLiteral("Значение вне диапазона чисел"));
    if (digits >= 0) {
        // Past 2^52 a double has no fraction left to round.
        const double scaled = d * std::pow(10.0, double(digits));
        // A scaled value past 2^52 holds no fraction, and an overflowing scale means d needs no
        // rounding at that precision; either way d is returned unchanged.
        if (!std::isfinite(scaled) || std::fabs(scaled) >= 4503599627370496.0) return d;
        return std::round(scaled) / std::pow(10.0, double(digits));
    }
    const double scale = std::pow(10.0, double(-digits));
    // When 10^-digits overflows, below about -308 digits, every finite d rounds to 0.
    if (!std::isfinite(scale)) return 0.0;
    // For d = 1234.5 and digits = -2: 1234.5 / 100 = 12.345, which rounds to 12, and 12 * 100
    // gives 1200.
    const double r = std::round(d / scale) * scale;
    if (!std::isfinite(r)) throw EExprError(QStringLiteral("Результат вне диапазона чисел"));
    return r;
}
QVariant fnCopy(const QVariantList& a) {
    const QString s = ToText(a[0]);
    const qint64 from = textIndex(a[1]), count = textIndex(a[2]);
    // Positions are 1-based: COPY('abcdef', 2, 3) starts at index 1 and gives 'bcd'. A
    // non-positive count or a start past the end gives an empty text. A start below 1 is moved to
    // the first character, and mid cuts a count that runs past the end.
    if (count <= 0 || from > s.size()) return QString();
    const qint64 start = std::max<qint64>(from, 1) - 1;
    return s.mid(start, count);
}
// Long texts are walked in pieces of this many characters, the work said
// after each.
constexpr qsizetype kPiece = 1 << 15;

// Where needle first starts in text, -1 when nowhere; an empty needle is
// found at 0. Short needles go to the library's search piece by piece;
// longer ones, where that search can take the product of the two lengths,
// to a search that reads each character of the text a bounded number of
// times (Knuth, Morris and Pratt).
qsizetype findText(const QString& needle, const QString& text) {
    const qsizetype m = needle.size(), n = text.size();
    if (m == 0) return 0;
    if (m > n) return -1;
    if (m <= 16) {
        // Pieces overlap by m - 1 characters, so a match that straddles a boundary lies wholly in
        // the earlier piece. With m = 4, the first piece spans 0..32770 and holds every start up
        // to 32767. Pieces are searched in order, so the first hit is the earliest match.
        for (qsizetype from = 0; from <= n - m; from += kPiece) {
            const qsizetype reach = std::min(n, from + kPiece + m - 1);
            const qsizetype at = QStringView(text).mid(from, reach - from).indexOf(QStringView(needle));
            // The whole piece is charged, even when the match lies early in it.
            frx::Work(reach - from);
            if (at >= 0) return from + at;
        }
        return -1;
    }
    // border[i]: the longest proper border of needle[0..i].
    std::vector<qsizetype> border(size_t(m), 0);
    // k is the length of the border being extended, and a mismatch falls back to the next shorter
    // border. For example, the needle 'abab' gives borders 0, 0, 1, 2.
    for (qsizetype i = 1, k = 0; i < m; ++i) {
        while (k > 0 && needle[i] != needle[k]) k = border[size_t(k - 1)];
        if (needle[i] == needle[k]) ++k;
        border[size_t(i)] = k;
        if ((i + 1) % kPiece == 0) frx::Work(kPiece);
    }
    // k counts the needle characters matched so far. The text index never moves back, which keeps
    // the comparisons linear in n.
    for (qsizetype i = 0, k = 0; i < n; ++i) {
        while (k > 0 && text[i] != needle[k]) k = border[size_t(k - 1)];
        if (text[i] == needle[k] && ++k == m) return i - m + 1;
        if ((i + 1) % kPiece == 0) frx::Work(kPiece);
    }
    return -1;
}

// Upper or lower case, piece by piece (a surrogate pair kept whole); the
// result is held to the bound as it grows, since a letter may become two.
QString changeCase(const QString& s, bool upper) {
    QString out;
    for (qsizetype i = 0; i < s.size();) {
        qsizetype n = std::min(kPiece, s.size() - i);
        // If the piece would end on a high surrogate with more text after it, it ends one
        // character earlier, so the pair goes into the next piece together.
        if (i + n < s.size() && s[i + n - 1].isHighSurrogate()) --n;
        QString piece(s.constData() + i, n);
        piece = upper ? std::move(piece).toUpper() : std::move(piece).toLower();
        frx::AppendText(out, piece);
        frx::Work(n);
        i += n;
    }
    return out;
}

// The -1 that findText returns for no match becomes 0, and a match at index 0 becomes 1. An empty
// needle gives 1.
QVariant fnPos(const QVariantList& a) { return qint64(findText(ToText(a[0]), ToText(a[1])) + 1); }
QVariant fnLength(const QVariantList& a) { return qint64(ToText(a[0]).size()); }
QVariant fnUpper(const QVariantList& a) { return changeCase(ToText(a[0]), true); }
QVariant fnLower(const QVariantList& a) { return changeCase(ToText(a[0]), false); }
QVariant fnTrim(const QVariantList& a) { return ToText(a[0]).trimmed(); }
QVariant fnStrToDate(const QVariantList& a) {
    const QDate d = StrToDate(ToText(a[0]));
    if (!d.isValid()) throw EExprError(QStringLiteral("'%1' не является датой").arg(ToText(a[0])));
    return d;
}

// Each entry holds the name, the least and most argument counts, and the evaluator. FindBuiltin
// and BuiltinAt index into this table.
const frx::Builtin kBuiltins[] = {
    {"FORMATDATETIME", 2, 2, fnFormatDateTime}, {"FORMATFLOAT", 2, 2, fnFormatFloat},
    {"STR", 1, 1, fnStr}, {"INT", 1, 1, fnInt}, {"FRAC", 1, 1, fnFrac}, {"ROUND", 1, 2, fnRound},
    {"COPY", 3, 3, fnCopy}, {"POS", 2, 2, fnPos}, {"LENGTH", 1, 1, fnLength},
    {"UPPERCASE", 1, 1, fnUpper}, {"LOWERCASE", 1, 1, fnLower}, {"TRIM", 1, 1, fnTrim},
    {"STRTODATE", 1, 1, fnStrToDate},
};

struct BuiltinDesc {
    const char* name;
    const char* category;
    const char* text;
};
// Descriptions seeded into the registry, in the order the designer lists them. Each text is a call
// template, then '/', then the description, and describe splits it.
const BuiltinDesc kBuiltinDescs[] = {
    {"IF", "Логические", "IF(<Условие>,<Выражение1>,<Выражение2>)/Выражение1, если условие истинно, иначе выражение2"},
    {"SUM", "Агрегатные", "SUM(<Выражение>)/Сумма значений выражения по записям бэнда данных"},
    {"AVG", "Агрегатные", "AVG(<Выражение>)/Среднее значение выражения по записям бэнда данных"},
    {"MIN", "Агрегатные", "MIN(<Выражение>)/Наименьшее значение выражения по записям бэнда данных"},
    {"MAX", "Агрегатные", "MAX(<Выражение>)/Наибольшее значение выражения по записям бэнда данных"},
    {"COUNT", "Агрегатные", "COUNT/Число записей бэнда данных"},
    {"FORMATDATETIME", "Дата и время",
     "FORMATDATETIME(<Формат>,<Дата>)/Дата и время в указанном формате (dd.mm.yyyy hh:nn:ss)"},
    {"STRTODATE", "Дата и время", "STRTODATE(<Текст>)/Дата из текста"},
    {"FORMATFLOAT", "Математические", "FORMATFLOAT(<Формат>,<Число>)/Число в указанном формате (#,##0.00)"},
    {"STR", "Строковые", "STR(<Значение>)/Значение в виде текста"},
    {"INT", "Математические", "INT(<Число>)/Целая часть числа"},
    {"FRAC", "Математические", "FRAC(<Число>)/Дробная часть числа"},
    {"ROUND", "Математические", "ROUND(<Число>,<Знаков>)/Число, округленное до указанного числа знаков"},
    {"COPY", "Строковые", "COPY(<Текст>,<Позиция>,<Длина>)/Часть текста с указанной позиции"},
    {"POS", "Строковые", "POS(<Подстрока>,<Текст>)/Позиция подстроки в тексте (0: нет)"},
    {"LENGTH", "Строковые", "LENGTH(<Текст>)/Длина текста"},
    {"UPPERCASE", "Строковые", "UPPERCASE(<Текст>)/Текст заглавными буквами"},
    {"LOWERCASE", "Строковые", "LOWERCASE(<Текст>)/Текст строчными буквами"},
    {"TRIM", "Строковые", "TRIM(<Текст>)/Текст без пробелов в начале и в конце"},
};

// Splits at the first '/', so 'F(<X>)/Does Y' gives the template 'F(<X>)' and the description
// 'Does Y'. With no '/', the whole text is the template. The name is uppercased so that
// replacement in AddFunctionDesc matches names case by case.
TfrFunctionDescription describe(const QString& name, const QString& category, const QString& text) {
    const qsizetype slash = text.indexOf(u'/');
    return {name.toUpper(), category, slash < 0 ? text : text.left(slash), slash < 0 ? QString() : text.mid(slash + 1)};
}

LibraryRegistry& registry() {
    // A function-local static built on the first call. The built-in descriptions are in place
    // before any library adds its own, so they come first in the list.
    static LibraryRegistry r = [] {
        LibraryRegistry init;
        for (const BuiltinDesc& d : kBuiltinDescs)
            init.descriptions.append(describe(QString::fromUtf8(d.name), QString::fromUtf8(d.category),
                                              QString::fromUtf8(d.text)));
        return init;
    }();
    return r;
}

}  // namespace

TfrFunctionLibrary::TfrFunctionLibrary() = default;
TfrFunctionLibrary::~TfrFunctionLibrary() = default;

void TfrFunctionLibrary::AddFunctionDesc(const QString& FuncName, const QString& Category, const QString& Description) {
    QList<TfrFunctionDescription>& list = registry().descriptions;
    TfrFunctionDescription d = describe(FuncName, Category, Description);
    // A name already described (after uppercasing) is replaced where it stands, so a library can
    // override a built-in description without changing the list order.
    for (TfrFunctionDescription& e : list)
        if (e.Name == d.Name) {
            e = d;
            return;
        }
    list.append(d);
}

void frRegisterFunctionLibrary(const char* key, const std::function<std::unique_ptr<TfrFunctionLibrary>()>& factory) {
    LibraryRegistry& r = registry();
    // The key alone decides duplicates: a key already seen returns without calling the factory.
    if (!r.keys.insert(key).second) return;
    r.libraries.push_back(factory());
}

const std::vector<std::unique_ptr<TfrFunctionLibrary>>& frFunctionLibraries() { return registry().libraries; }

bool frFindLibraryFunction(const QString& name, TfrFunctionLibrary*& library, int& fno) {
    // Libraries are searched in registration order, and the first one with the name wins.
    for (const auto& lib : registry().libraries)
        for (int i = 0; i < lib->List.Count(); ++i)
            if (lib->List[i].compare(name, Qt::CaseInsensitive) == 0) {
                library = lib.get();
                fno = i;
                return true;
            }
    return false;
}

const QList<TfrFunctionDescription>& frFunctionDescriptions() { return registry().descriptions; }

const TfrFunctionDescription* frFindFunctionDescription(const QString& name) {
    for (const TfrFunctionDescription& d : registry().descriptions)
        if (d.Name.compare(name, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

namespace frx {
int FindBuiltin(const QString& name) {
    for (int i = 0; i < int(std::size(kBuiltins)); ++i)
        if (name.compare(QLatin1String(kBuiltins[i].name), Qt::CaseInsensitive) == 0) return i;
    return -1;
}
// There is no range check: the index must be a non-negative result of FindBuiltin.
const Builtin& BuiltinAt(int index) { return kBuiltins[index]; }
}  // namespace frx
