// Report expressions from arbitrary bytes (UTF-8 text): parsed, bound to a
// small memory data set and a few variables, then evaluated, as memo text
// split into its bracketed parts, and as a memo's display format for a
// date and a number. Any outcome but a clean value or an EReportError is a
// fault.
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "tests/platform/report/ExprTestContext.h"

namespace {
// The test context with a second record of empty and extreme values.
struct FuzzContext : ExprTestContext {
    FuzzContext() {
        ds.Close();
        ds.AddRow({QVariant(), QVariant(), -1e308, std::numeric_limits<qint64>::min(), QVariant()});
        ds.Open();
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 20000) return 0;
    static FuzzContext* ctx = new FuzzContext;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int row = 0; row < 2; ++row) {
        ctx->ds.First();
        if (row) ctx->ds.Next();
        try {
            frx::NodePtr n = frx::Compile(text, *ctx);
            (void)frx::ToText(frx::Eval(n.get(), *ctx));
        } catch (const EReportError&) {
        }
    }
    try {
        for (const frx::MemoSegment& s : frx::SplitMemo(text)) (void)s.text.size();
    } catch (const EReportError&) {
    }
    try {
        (void)frx::ValueToText(QDateTime(QDate(2024, 3, 5), QTime(10, 7, 9, 12)), text);
        (void)frx::ValueToText(-1234.5, text);
    } catch (const EReportError&) {
    }
    return 0;
}
