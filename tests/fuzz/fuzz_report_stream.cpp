// The report stream reader on arbitrary bytes: a report it accepts saves,
// reads back and saves again to the same bytes; it builds against a few
// memory records under the program's data set names, failing only with an
// EReportError; and what the build makes, the preview's file keeps (its
// save reads back).
#include <cstdint>
#include <cstdlib>

#include "platform/report/model/ReportModel.h"
#include "platform/report/prepared/Prepared.h"
#include "tests/fuzz/ReportFuzzData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    reportfuzz::StartOffscreenApplication();
    static reportfuzz::DataSets data;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    TfrReport report;
    if (!reportfuzz::ReadsAndRoundTrips(
            report, in, [](TfrReport& r, const QByteArray& b) { r.LoadFromStream(b); },
            [](const TfrReport& r) { return r.SaveToStream(); }))
        return 0;

    report.ShowDialogs = false;
    try {
        report.PrepareReport();
    } catch (const EReportError&) {
        return 0;
    }
    const QByteArray prepared = report.PreparedReport().Save();
    TfrPreparedReport back;
    try {
        back.Load(prepared);
    } catch (const EReportError&) {
        std::abort();
    }
    if (back.Save() != prepared) std::abort();
    return 0;
}
