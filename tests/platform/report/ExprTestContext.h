#pragma once
// An expression context for tests: one data set "DM.T" (also the band's)
// with a first record, and the variables X = 5 and NUL (empty).
#include <QDateTime>
#include <limits>

#include "platform/report/expr/Evaluator.h"
#include "tests/support/MemoryTestDataSet.h"

class ExprTestContext : public TfrExprContext {
public:
    ExprTestContext()
        : ds({{"NAME", ftString, 20}, {"NUM", ftInteger, 0}, {"SUMMA", ftFloat, 0}, {"BIG", ftLargeint, 0},
              {"WHEN", ftDateTime, 0}}) {
        ds.AddRow({QStringLiteral("Первый"), 7, 2.5, std::numeric_limits<qint64>::max(),
                   QDateTime(QDate(2024, 3, 5), QTime(10, 0))});
        ds.Open();
    }
    TDataSet* ResolveDataSet(const QString& name) override {
        return name.isEmpty() || name.compare(QStringLiteral("DM.T"), Qt::CaseInsensitive) == 0 ? &ds : nullptr;
    }
    int ResolveVariable(const QString& name) override {
        if (name.compare(QStringLiteral("X"), Qt::CaseInsensitive) == 0) return 0;
        if (name.compare(QStringLiteral("NUL"), Qt::CaseInsensitive) == 0) return 1;
        return -1;
    }
    QVariant VariableValue(int id) override { return id == 0 ? QVariant(5) : QVariant(); }
    MemoryTestDataSet ds;
};
