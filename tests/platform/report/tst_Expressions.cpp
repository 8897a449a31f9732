// The expression parser and evaluator: precedence, types, functions,
// errors, and memo texts with bracketed expressions.
#include <gtest/gtest.h>

#include <QDate>

#include "platform/report/expr/Evaluator.h"
#include "platform/report/expr/Functions.h"
#include "tests/platform/report/ExprTestContext.h"
#include "tests/support/QtPrint.h"

namespace {

// Each call builds a fresh ExprTestContext, so no value or state carries from one case to the
// next, and an evaluation error leaves as EExprError.
QString evalText(const QString& expr) {
    ExprTestContext ctx;
    return frx::ToText(frParser.Calc(expr, ctx));
}

// In this context NUM is 7, X is 5 ("NUM + X" gives 12) and the band's SUMMA is 2.5. "2 * 3 mod 4"
// is 6 mod 4 = 2, so mod shares the level of "*" and goes left to right. "2 + 3 + 'x'" adds to 5
// before a text appears and then joins, while "'a' + 'b' + 1" joins all the way.
TEST(Expressions, PrecedenceAndTypes) {
    const struct { const char* expr; const char* result; } cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 - 4 - 3", "3"},                 // left to right
        {"2 * 3 mod 4", "2"},
        {"7 div 2", "3"},
        {"7 / 2", "3,5"},                     // the fixed decimal comma
        {"-2 * -3", "6"},
        {"1 + 2 = 3", "True"},
        {"1 < 2 and 2 < 1", "False"},
        {"1 < 2 or 2 < 1 and 0 = 1", "True"},   // and binds tighter than or
        {"not 1 = 2", "True"},                  // not applies to the comparison
        {"not 0 or 0", "True"},
        {"'a' + 'b' + 1", "ab1"},
        {"'It''s'", "It's"},
        {"2 + 3 + 'x'", "5x"},
        {"IF(X > 3, 'big', 'small')", "big"},
        {"IF(1 = 0, 1 / 0, 'lazy')", "lazy"},  // the branch not taken is never evaluated
        {"[DM.T.\"NUM\"] * 2", "14"},
        {"DM.T.\"NAME\" + '!'", "Первый!"},
        {"\"SUMMA\" + 1", "3,5"},             // the band's data set
        {"NUM + X", "12"},                     // a bare name: variable or band field
        {"[[NUM]]", "7"},
        {"COPY('abcdef', 2, 3)", "bcd"},
        {"POS('cd', 'abcdef')", "3"},
        {"LENGTH(TRIM('  ab  '))", "2"},
        {"UPPERCASE('щит') + LOWERCASE('ЩИТ')", "ЩИТщит"},
        {"FORMATFLOAT('#,##0.00', 1234.5)", "1\u00a0234,50"},
        {"FORMATDATETIME('dd.mm.yyyy', STRTODATE('05.03.2024'))", "05.03.2024"},
        {"ROUND(2.567, 2)", "2,57"},
        {"'b' > 'a'", "True"},
        {"'10' = 10", "True"},
    };
    // Each failure prints its expression, so a broken case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(evalText(QString::fromUtf8(c.expr)), QString::fromUtf8(c.result)) << c.expr;
}

// POS finds where the library's search finds, for needles short and long
// (past 16 characters a search that reads each character of the text a
// bounded number of times), across the pieces a long text is walked in.
TEST(Expressions, PosFindsWhatTheLibrarySearchFinds) {
    // "a" and "b" only, so that needles match in part again and again.
    quint32 seed = 7;
    // A linear congruential generator with a fixed seed gives the same text and the same random
    // start on every run. Each value has 15 bits, so it lies in 0..32767.
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) & 0x7fff);
    };
    QString text;
    // A nonzero remainder picks 'a', so about two characters in three are 'a'.
    for (int i = 0; i < 70000; ++i) text += next() % 3 ? u'a' : u'b';
    // The lengths fall on both sides of 16, so both searches are reached. At 40000 the needle is
    // longer than the part of the text before position 32768.
    for (const int m : {1, 2, 5, 16, 17, 40, 300, 40000}) {
        // The starts are at the head, across position 32768, at the very end, and one drawn from
        // next(). Since next() is at most 32767, that last start lies before 32768.
        const int starts[] = {0, 32768 - m / 2, int(text.size()) - m, next() % int(text.size() - m)};
        for (const int at : starts) {
            for (const bool changed : {false, true}) {
                QString needle = text.mid(at, m);
                // Flipping the middle character can leave no match at all or move the match
                // elsewhere; either way the expected value comes from indexOf.
                if (changed) needle[m / 2] = needle[m / 2] == u'a' ? u'b' : u'a';
                // indexOf counts from 0 and gives -1 when the needle is absent. Adding 1 turns
                // that into POS's place counted from 1, with 0 for no match.
                const QString expected = QString::number(text.indexOf(needle) + 1);
                // Needle and text hold only 'a' and 'b', so no quote has to be doubled inside the
                // literals.
                EXPECT_EQ(evalText(QStringLiteral("POS('%1', '%2')").arg(needle, text)), expected)
                    << m << " characters from " << at << (changed ? ", one changed" : "");
            }
        }
    }
    EXPECT_EQ(evalText(QStringLiteral("POS('', 'ab')")), QStringLiteral("1"));
    EXPECT_EQ(evalText(QStringLiteral("POS('ab', '')")), QStringLiteral("0"));
    // The try at place 1 matches "aa" and then fails on the third character. The real match at 2
    // overlaps that failed try, so the search must not jump past it.
    EXPECT_EQ(evalText(QStringLiteral("POS('aab', 'aaab')")), QStringLiteral("2"));
}

TEST(Expressions, ErrorsNameTheCause) {
    const struct { const char* expr; const char* message; } cases[] = {
        {"1 +", "Неожиданный конец выражения"},
        {"(1 + 2", "Ожидается \")\""},
        {"1 2", "Неожиданное \"2\""},
        {"1 < 2 < 3", "Неожиданное \"<\""},
        {"'open", "Не закрыта кавычка"},
        {"1 ? 2", "Недопустимый символ \"?\""},
        {"", "Пустое выражение"},
        {"NOSUCH(1)", "Неизвестная функция NOSUCH"},
        {"COPY('a')", "Неверное число аргументов функции COPY"},
        {"DM.T.\"NOPE\"", "Неизвестное поле DM.T.\"NOPE\""},
        {"DM.Other.\"NUM\"", "Неизвестный набор данных DM.Other"},
        {"NOTHING", "Неизвестная переменная NOTHING"},
        {"1 / 0", "Деление на ноль"},
        {"'abc' * 2", "Значение 'abc' не является числом"},
        {"SUM(NUM)", "Агрегатная функция SUM здесь недопустима"},
    };
    // Only EExprError is caught here. An expression that evaluates, or any other exception, fails
    // the case.
    for (const auto& c : cases) {
        try {
            evalText(QString::fromUtf8(c.expr));
            ADD_FAILURE() << "no error for " << c.expr;
        } catch (const EExprError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.expr;
        }
    }
}

// Parse runs alone, with no context. 5000 parentheses, 50000 minus signs and 50000 "not"s each
// give EExprError instead of running out of stack.
TEST(Expressions, DeepNestingIsRefusedNotCrashed) {
    EXPECT_THROW(frx::Parse(QString(5000, u'(') + u'1' + QString(5000, u')')), EExprError);
    EXPECT_THROW(frx::Parse(QString(50000, u'-') + u'1'), EExprError);
    EXPECT_THROW(frx::Parse(QStringLiteral("not ").repeated(50000) + u'1'), EExprError);
}

// Long flat chains are parsed, bound, evaluated and freed without a stack
// frame per operator.
TEST(Expressions, FiftyThousandOperatorsAreEvaluated) {
    const int n = 50000;
    // "1" followed by 50000 copies of " + 1" gives 50001.
    EXPECT_EQ(evalText(u'1' + QStringLiteral(" + 1").repeated(n)), QString::number(n + 1));
    EXPECT_EQ(evalText(QStringLiteral("NUM") + QStringLiteral(" - 1 + 1").repeated(n / 2)), QStringLiteral("7"));
    // "*" binds first, so each " * 1 + X" adds 5: 5 + 5 · 25000 = 125005.
    EXPECT_EQ(evalText(QStringLiteral("X") + QStringLiteral(" * 1 + X").repeated(n / 2)),
              QString::number(5 + 5 * (n / 2)));
    // This makes 12500 repeats. The first "1 = 1 and 2 > 1" is already true, so the whole or-chain
    // is True.
    EXPECT_EQ(evalText(QStringLiteral("1 = 1") + QStringLiteral(" and 2 > 1 or X = 0").repeated(n / 4)),
              QStringLiteral("True"));
    // 5000 joins onto 'a' give a text of 5001 characters.
    EXPECT_EQ(evalText(QStringLiteral("'a'") + QStringLiteral(" + 'b'").repeated(n / 10)).size(), n / 10 + 1);
    // Each " * 2 div 2" doubles and then halves, so the value stays 1 and STR of it is one
    // character long.
    EXPECT_EQ(evalText(QStringLiteral("LENGTH(STR(") + u'1' + QStringLiteral(" * 2 div 2").repeated(n) + QStringLiteral("))")),
              QStringLiteral("1"));
    // An error deep in the chain still names its place.
    try {
        evalText(u'1' + QStringLiteral(" + 1").repeated(n) + QStringLiteral(" + NOTHING"));
        ADD_FAILURE();
    } catch (const EExprError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Неизвестная переменная NOTHING"));
        // The position counts from 0. The '1' takes one character, each " + 1" takes four and the
        // last " + " takes three, so NOTHING starts at 1 + 200000 + 3 = 200004.
        EXPECT_EQ(e.pos(), 1 + 4 * n + 3);
    }
}

// Whole numbers are exact or an error: never wrapped, never trapped by the
// machine, never rounded through a double.
TEST(Expressions, IntegerOverflowAndConversionsAreExactOrAnError) {
    const char* outOfRange = "Результат вне диапазона целых чисел";
    // Four hundred digits go past the largest double, so the literal itself is refused.
    const QString huge = u'1' + QString(400, u'0');
    // 10^300 and a half fits in a double, but its square, about 10^600, does not.
    const QString big = u'1' + QString(300, u'0') + QStringLiteral(".5");
    // Each case sets exactly one of result and error. "-9223372036854775808 mod -1" gives 0 while
    // the same div overflows. "-7.9 mod 2" gives -1: the fraction is dropped and the sign comes
    // from the dividend. "9007199254740993 = 9007199254740992" is False, which a compare through a
    // double would lose. In ROUND(-5000000000000000000, -19) the value rounds to -10^19, past the
    // 64-bit range, while 4999999999999999999 rounds down to 0.
    const struct { QString expr; const char* result; const char* error; } cases[] = {
        {"9223372036854775807 + 1", nullptr, outOfRange},
        {"-9223372036854775808 - 1", nullptr, outOfRange},
        {"9223372036854775807 * 2", nullptr, outOfRange},
        {"-9223372036854775808 * -1", nullptr, outOfRange},
        {"-(-9223372036854775808)", nullptr, outOfRange},
        {"-9223372036854775808 div -1", nullptr, outOfRange},
        {"-9223372036854775808 mod -1", "0", nullptr},
        {"-9223372036854775808.0 div -1", nullptr, outOfRange},
        {"-9223372036854775808.0 mod -1", "0", nullptr},
        {"-9223372036854775808 div 1", "-9223372036854775808", nullptr},
        {"-9223372036854775808", "-9223372036854775808", nullptr},
        {"9223372036854775807 - 1 + 1", "9223372036854775807", nullptr},
        {"9007199254740993 + 0", "9007199254740993", nullptr},
        {"9007199254740993 = 9007199254740992", "False", nullptr},
        {"9007199254740993 > 9007199254740992", "True", nullptr},
        {"9223372036854775808 div 1", nullptr, "вне диапазона целых чисел"},
        {"100000000000000000000 mod 3", nullptr, "вне диапазона целых чисел"},
        {"7 mod 0.5", nullptr, "Деление на ноль"},
        {"7.9 div 2", "3", nullptr},
        {"-7.9 mod 2", "-1", nullptr},
        {"INT(9223372036854775807)", "9223372036854775807", nullptr},
        {"INT(-2.7)", "-2", nullptr},
        {"INT(100000000000000000000.5)", nullptr, "вне диапазона целых чисел"},
        {"ROUND(100000000000000000000.5)", nullptr, "вне диапазона целых чисел"},
        {"ROUND(9223372036854775806)", "9223372036854775806", nullptr},
        {"ROUND(2.5)", "3", nullptr},
        {"ROUND(2.5, 400)", "2,5", nullptr},
        {"ROUND(2.5, -400)", "0", nullptr},
        {"ROUND(1234.5678, -2)", "1200", nullptr},
        {"ROUND(1449, -2)", "1400", nullptr},
        {"ROUND(-1450, -2)", "-1500", nullptr},
        {"ROUND(9223372036854775807, -1)", nullptr, outOfRange},
        {"ROUND(9223372036854775807, -19)", nullptr, outOfRange},
        {"ROUND(4999999999999999999, -19)", "0", nullptr},
        {"ROUND(-5000000000000000000, -19)", nullptr, outOfRange},
        {"ROUND(9223372036854775807, -20)", "0", nullptr},
        {"ROUND(9007199254740993, 2)", "9007199254740993", nullptr},
        {"COPY('abcdef', 2, 100000000000000000000.0)", "bcdef", nullptr},
        {"COPY('abcdef', -100000000000000000000.0, 3)", "abc", nullptr},
        {"COPY('abcdef', 100000000000000000000.0, 3)", "", nullptr},
        {big + QStringLiteral(" * ") + big, nullptr, "Результат вне диапазона чисел"},
        {huge, nullptr, "Слишком большое число"},
    };
    for (const auto& c : cases) {
        try {
            // A value where an error was expected is reported along with that value; an error
            // where a value was expected is reported with its message.
            const QString v = evalText(c.expr);
            if (c.result) EXPECT_EQ(v, QString::fromUtf8(c.result)) << c.expr.toStdString();
            else ADD_FAILURE() << "no error for " << c.expr.toStdString() << ": " << v.toStdString();
        } catch (const EExprError& e) {
            // Errors are matched only by their ending, so "вне диапазона целых чисел" also accepts
            // messages that start with other words.
            if (c.error) EXPECT_TRUE(e.message().endsWith(QString::fromUtf8(c.error))) << e.message().toStdString();
            else ADD_FAILURE() << c.expr.toStdString() << ": " << e.message().toStdString();
        }
    }
}

// An empty value counts as 0 against a number, as the empty text against a
// text, and comes before every date; arithmetic takes it as 0.
TEST(Expressions, NullFollowsOneRuleInEveryOperator) {
    // NUL < -5 is False because NUL counts as 0, which is above -5, while NUL < 0.5 is True. In
    // IF(NUL, 1, 2) the NUL is taken as false, so the result is 2.
    const struct { const char* expr; const char* result; } cases[] = {
        {"NUL = 0", "True"},      {"NUL <> 0", "False"},   {"NUL < 0", "False"},
        {"NUL > 0", "False"},     {"NUL <= 0", "True"},    {"NUL >= 0", "True"},
        {"NUL < -5", "False"},    {"NUL > -5", "True"},    {"-5 < NUL", "True"},
        {"0 = NUL", "True"},      {"NUL = 0.0", "True"},   {"NUL < 0.5", "True"},
        {"NUL = ''", "True"},     {"NUL < 'a'", "True"},   {"'a' > NUL", "True"},
        {"NUL = NUL", "True"},    {"NUL < NUL", "False"},
        {"NUL < STRTODATE('01.01.1900')", "True"},
        {"-NUL", "0"},            {"+NUL", "0"},            {"NUL * 2", "0"},
        {"NUL + 1", "1"},         {"1 + NUL", "1"},        {"NUL - 1", "-1"},
        {"NUL + 1.5", "1,5"},     {"NUL / 2", "0"},        {"NUL div 2", "0"},
        {"NUL mod 2", "0"},       {"NUL + NUL", "0"},      {"NUL + 'x'", "x"},
        {"'x' + NUL", "x"},       {"-NUL = NUL * 2", "True"},
        {"FORMATDATETIME('dd.mm.yyyy', STRTODATE('01.01.2000') + NUL)", "01.01.2000"},
        {"not NUL", "True"},      {"NUL and 1", "False"},  {"NUL or 1", "True"},
        {"IF(NUL, 1, 2)", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evalText(QString::fromUtf8(c.expr)), QString::fromUtf8(c.result)) << c.expr;
    // Taken as 0, NUL is still a zero divisor for both div and "/".
    EXPECT_THROW(evalText(QStringLiteral("2 div NUL")), EExprError);
    EXPECT_THROW(evalText(QStringLiteral("2 / NUL")), EExprError);
}

// The inner brackets of "[SUM([...])]" stay within one expression. A ']' or '[' inside quotes
// neither closes nor opens one.
TEST(Expressions, MemoSplitsAtBalancedBrackets) {
    const auto parts = frx::SplitMemo(QStringLiteral("Итого: [SUM([DM.T.\"NUM\"])] шт. [IF(X > 0, ']', '[')]"));
    // The result is two plain texts and two expressions, in order, with the outer brackets
    // dropped.
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_FALSE(parts[0].isExpression);
    EXPECT_EQ(parts[0].text, QStringLiteral("Итого: "));
    EXPECT_EQ(parts[1].text, QStringLiteral("SUM([DM.T.\"NUM\"])"));
    EXPECT_EQ(parts[2].text, QStringLiteral(" шт. "));
    EXPECT_EQ(parts[3].text, QStringLiteral("IF(X > 0, ']', '[')"));
    // An unclosed bracket throws instead of leaving the rest as plain text.
    EXPECT_THROW(frx::SplitMemo(QStringLiteral("a [b")), EExprError);
}

// A library sees the argument texts and evaluates them through frParser.
class EchoLibrary : public TfrFunctionLibrary {
public:
    // This adds the one name the library answers to.
    EchoLibrary() { List.Add(QStringLiteral("ECHOTEXT")); }
    void EvalFunction(int, const QVariant& p1, const QVariant& p2, const QVariant&, QVariant& val) override {
        // p1 and p2 arrive as the argument texts, with their quotes. frParser.Calc(p1), called
        // with no context, still resolves NUM to 7, as the expected "8" shows.
        val = p1.toString() + QStringLiteral(" = ") + frx::ToText(frParser.Calc(p1)) + u'|' + p2.toString();
    }
};

TEST(Expressions, LibrariesGetArgumentTextsAndEvaluateThem) {
    frRegisterFunctionLibrary<EchoLibrary>();
    frRegisterFunctionLibrary<EchoLibrary>();   // a second registration is ignored
    // The lower-case call finds ECHOTEXT. "NUM + 1" is passed as text and evaluates to 8, and 'x'
    // keeps its quotes.
    EXPECT_EQ(evalText(QStringLiteral("echotext(NUM + 1, 'x')")), QStringLiteral("NUM + 1 = 8|'x'"));
    EchoLibrary desc;
    // The third argument is split at its first '/'. The call template is what comes before it; the
    // description is what comes after, later slashes included.
    desc.AddFunctionDesc(QStringLiteral("ECHOTEXT"), QStringLiteral("Тест"), QStringLiteral("ECHOTEXT(<X>)/Эхо/и всё"));
    // The lookup ignores case, so "echotext" finds the upper-case name added above.
    const TfrFunctionDescription* d = frFindFunctionDescription(QStringLiteral("echotext"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Category, QStringLiteral("Тест"));
    EXPECT_EQ(d->CallTemplate, QStringLiteral("ECHOTEXT(<X>)"));
    EXPECT_EQ(d->Description, QStringLiteral("Эхо/и всё"));
}

// The test context with two long texts: V of 10000 characters and H of
// half the longest text a report may hold.
struct LongTexts : ExprTestContext {
    const QString v = QString(10000, u'v');
    // H is half the bound, so H + H sits exactly at it. The second case below shows that H is 2^19
    // characters long.
    const QString half = QString(TfrPreparedReport::MaxTextLength / 2, u'h');
    // Ids 10 and 11 stand for V and H. Any other name falls back to the base context, so NUM and X
    // still resolve.
    int ResolveVariable(const QString& name) override {
        if (name == u"V") return 10;
        if (name == u"H") return 11;
        return ExprTestContext::ResolveVariable(name);
    }
    QVariant VariableValue(int id) override {
        if (id == 10) return v;
        if (id == 11) return half;
        return ExprTestContext::VariableValue(id);
    }
};

// No text grows past the bound: "+" at any place of a chain, a function's
// result and a literal are refused with the bound named, a text at the
// bound is given whole.
TEST(Expressions, TextsStopAtTheBoundBeforeTheyAreBuilt) {
    const QString bound = QString::number(TfrPreparedReport::MaxTextLength);
    const QString tooLong = QStringLiteral("Текст длиннее %1 знаков").arg(bound);
    // The literal is one character over the bound inside its quotes, and it is refused while it is
    // read.
    const QString literal = u'\'' + QString(TfrPreparedReport::MaxTextLength + 1, u'l') + u'\'';
    // In "H + H + 1 - 1" the join of 1 already fails, before "- 1" could bring the length back.
    // COPY from place 2 leaves bound − 1 characters; with 'ß' that is the bound, and the capital
    // "SS" passes it by one. COPY from place 3, with 'ß' and in capitals, ends at exactly the
    // bound.
    const struct {
        QString expr;
        QString result;   // the value, or the error
    } cases[] = {
        {"LENGTH(H + H)", bound},
        {"LENGTH(IF(1, H, '') + COPY(H, 1, 1000) + 'x')", QString::number((1 << 19) + 1001)},
        {"LENGTH(H + H + 'x')", tooLong},
        {"LENGTH('x' + H + H)", tooLong},
        {"LENGTH(H + (H + 'x'))", tooLong},
        {"LENGTH(H + H + 1 - 1)", tooLong},
        {"LENGTH(UPPERCASE(COPY(H + H, 2, 2000000) + 'ß'))", tooLong},   // "ß" is "SS" in capitals
        {"LENGTH(UPPERCASE(COPY(H + H, 3, 2000000) + 'ß'))", bound},
        {"LENGTH(" + literal + ")", tooLong},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh context. The value text, or else the error message, is compared
        // against the same column.
        LongTexts ctx;
        QString result;
        try {
            result = frx::ToText(frParser.Calc(c.expr, ctx));
        } catch (const EExprError& e) {
            result = e.message();
        }
        // An expression can be a million characters long, so only its first 60 are shown.
        EXPECT_EQ(result, c.result) << c.expr.left(60).toStdString();
    }
}

// A chain of "+" copies each part about once, however long it is (joining
// copies of the growing left side cost the square of the result), and
// keeps the rule of when "+" adds and when it joins.
TEST(Expressions, JoiningTextsCostsInProportionToTheResult) {
    // The 100 V's of 10000 characters make 1000000. In the third chain, "V + 1 + 2" joins to
    // 10002, and each " + V + 3" adds 10001, giving 10002 + 99 · 10001 = 1000101.
    const struct {
        QString expr;
        qint64 length;
    } chains[] = {
        {QStringList(100, QStringLiteral("V")).join(QStringLiteral(" + ")), 1000000},
        {QStringLiteral("'a'") + QStringLiteral(" + 'a'").repeated(100000), 100001},
        {QStringLiteral("V + 1 + 2") + QStringLiteral(" + V + 3").repeated(99), 1000000 + 2 + 99},
    };
    for (const auto& c : chains) {
        LongTexts ctx;
        EXPECT_EQ(frx::ToText(frParser.Calc(c.expr, ctx)).size(), c.length) << c.expr.left(40).toStdString();
        // JoinedCharacters is kept by the context. Copying the growing left side on each join
        // would cost about 10000 · (1 + … + 100), some 50 million for the first chain. That is far
        // above three times its length.
        EXPECT_GE(ctx.JoinedCharacters, c.length - 10000);
        EXPECT_LE(ctx.JoinedCharacters, 3 * c.length) << c.expr.left(40).toStdString();
    }
    // "'1' + 1 - 1" joins to "11" and then subtracts, giving 10. "'a' + 1 * 2 + 3" multiplies
    // first, then joins "2" and "3".
    const struct { const char* expr; const char* result; } rules[] = {
        {"1 + 2 + 'x' + 1 + 2", "3x12"},
        {"NUL + NUL + 'x' + NUL", "0x"},
        {"'a' + 1 * 2 + 3", "a23"},
        {"X + 'a' + X * 2", "5a10"},
        {"'1' + 1 - 1", "10"},
        {"'a' + 'b' = 'ab' and 'a' + 'b' + 'c' > 'ab'", "True"},
        {"IF('a' + 'b' = 'ab', 'y' + 'es', 'no')", "yes"},
    };
    for (const auto& r : rules) EXPECT_EQ(evalText(QString::fromUtf8(r.expr)), QString::fromUtf8(r.result)) << r.expr;
}

}  // namespace
