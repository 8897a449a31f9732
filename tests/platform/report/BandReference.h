#pragma once
// An independent reference for what a report prints: a plain loop over the
// records and bands that follows the band rules (platform/report/BANDS.md)
// and gives every text of every band in order, with its page and place.
// It shares nothing with the report engine but the model and the
// expression evaluator: fields, variables, LINE#, PAGE#, TOTALPAGES and
// totals are resolved here. Band heights are taken as fixed (nothing
// stretches), which is all the generated reports (BandGenerator.h) use.
#include <QString>
#include <vector>

class TfrReport;
class TfrPreparedReport;

namespace bandref {

struct PrintedText {
    int page = 0;   // from 0
    int x = 0, y = 0;
    QString text;
    bool operator==(const PrintedText&) const = default;
};

struct ReferenceResult {
    std::vector<PrintedText> texts;
    int pages = 0;
    // Set when the report cannot be built by the rules (a bad expression
    // in the pass whose page count holds, or a count that never holds).
    QString error;
};

ReferenceResult ReferenceTexts(TfrReport& report);

// The texts of prepared pages, in the order they were laid out.
std::vector<PrintedText> PreparedTexts(const TfrPreparedReport& prepared);

// Empty when equal; else where the two first part, with a few texts on
// either side.
QString FirstDifference(const std::vector<PrintedText>& expected, const std::vector<PrintedText>& actual);

}  // namespace bandref
