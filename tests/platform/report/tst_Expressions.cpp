// The expression parser and evaluator: precedence, types, functions,
// errors, and memo texts with bracketed expressions.
#include <gtest/gtest.h>

#include <QDate>

#include "platform/report/expr/Evaluator.h"
#include "platform/report/expr/Functions.h"
#include "tests/platform/db/MemoryTestDataSet.h"

namespace {

// One data set "DM.T" (also the band's), one variable X = 5.
class TestContext : public TfrExprContext {
public:
    TestContext() : ds({{"NAME", ftString, 20}, {"NUM", ftInteger, 0}, {"SUMMA", ftFloat, 0}}) {
        ds.AddRow({QStringLiteral("Первый"), 7, 2.5});
        ds.Open();
    }
    TDataSet* ResolveDataSet(const QString& name) override {
        return name.isEmpty() || name.compare(QStringLiteral("DM.T"), Qt::CaseInsensitive) == 0 ? &ds : nullptr;
    }
    int ResolveVariable(const QString& name) override { return name.compare(QStringLiteral("X"), Qt::CaseInsensitive) ? -1 : 0; }
    QVariant VariableValue(int) override { return 5; }
    MemoryTestDataSet ds;
};

QString evalText(const QString& expr) {
    TestContext ctx;
    return frx::ToText(frParser.Calc(expr, ctx));
}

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
    for (const auto& c : cases)
        EXPECT_EQ(evalText(QString::fromUtf8(c.expr)), QString::fromUtf8(c.result)) << c.expr;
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
    for (const auto& c : cases) {
        try {
            evalText(QString::fromUtf8(c.expr));
            ADD_FAILURE() << "no error for " << c.expr;
        } catch (const EExprError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.expr;
        }
    }
}

TEST(Expressions, DeepNestingIsRefusedNotCrashed) {
    EXPECT_THROW(frx::Parse(QString(5000, u'(') + u'1' + QString(5000, u')')), EExprError);
}

TEST(Expressions, MemoSplitsAtBalancedBrackets) {
    const auto parts = frx::SplitMemo(QStringLiteral("Итого: [SUM([DM.T.\"NUM\"])] шт. [IF(X > 0, ']', '[')]"));
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_FALSE(parts[0].isExpression);
    EXPECT_EQ(parts[0].text, QStringLiteral("Итого: "));
    EXPECT_EQ(parts[1].text, QStringLiteral("SUM([DM.T.\"NUM\"])"));
    EXPECT_EQ(parts[2].text, QStringLiteral(" шт. "));
    EXPECT_EQ(parts[3].text, QStringLiteral("IF(X > 0, ']', '[')"));
    EXPECT_THROW(frx::SplitMemo(QStringLiteral("a [b")), EExprError);
}

// A library sees the argument texts and evaluates them through frParser.
class EchoLibrary : public TfrFunctionLibrary {
public:
    EchoLibrary() { List.Add(QStringLiteral("ECHOTEXT")); }
    void EvalFunction(int, const QVariant& p1, const QVariant& p2, const QVariant&, QVariant& val) override {
        val = p1.toString() + QStringLiteral(" = ") + frx::ToText(frParser.Calc(p1)) + u'|' + p2.toString();
    }
};

TEST(Expressions, LibrariesGetArgumentTextsAndEvaluateThem) {
    frRegisterFunctionLibrary<EchoLibrary>();
    frRegisterFunctionLibrary<EchoLibrary>();   // a second registration is ignored
    EXPECT_EQ(evalText(QStringLiteral("echotext(NUM + 1, 'x')")), QStringLiteral("NUM + 1 = 8|'x'"));
    EchoLibrary desc;
    desc.AddFunctionDesc(QStringLiteral("ECHOTEXT"), QStringLiteral("Тест"), QStringLiteral("ECHOTEXT(<X>)/Эхо/и всё"));
    const TfrFunctionDescription* d = frFindFunctionDescription(QStringLiteral("echotext"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Category, QStringLiteral("Тест"));
    EXPECT_EQ(d->CallTemplate, QStringLiteral("ECHOTEXT(<X>)"));
    EXPECT_EQ(d->Description, QStringLiteral("Эхо/и всё"));
}

}  // namespace
