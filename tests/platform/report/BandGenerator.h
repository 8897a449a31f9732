#pragma once
// Random reports over memory data sets, deterministic from a seed, for
// holding the report engine to the band rules (BandReference.h). A report
// is first drawn as a plain description (ReportSpec), which fixed cases may
// also write by hand, and then made into a report model with its data sets
// registered under "T.Master" and "T.Detail".
//
// Only what the band rules define is drawn: fixed band heights (nothing
// stretches), integer amounts (sums are exact), one page of bands.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/report/model/ReportModel.h"

class MemoryTestDataSet;
class TfrDBDataSet;
namespace rpt {
class ScopedDataSets;
}

namespace bandref {

struct MasterRow {
    int key = 0;
    QString g1, g2, g3;
    QString name;
    int amount = 0;
};

struct DetailRow {
    int masterKey = 0;
    QString note;
    int qty = 0;
};

struct BandSpec {
    TfrBandType type = btMasterData;
    QString name;
    int height = 20;
    // The text of the band's one memo; empty: the band has no memo.
    QString text;
    int memoLeft = 0;
    QString child;       // the name of its child band
    QString condition;   // group headers
    bool startNewPage = false;
};

struct ReportSpec {
    uint32_t seed = 0;
    std::vector<MasterRow> rows;
    std::vector<DetailRow> details;
    int paperHeightMm = 100;
    int columns = 1;
    int columnGapMm = 0;
    std::vector<BandSpec> bands;   // in top order
    QStringList variables;         // "name=expression"
    // A multiple report, built once per record of "T.Cards" (of `cards`
    // records, none too).
    bool multiple = false;
    int cards = 0;
};

// The description a seed draws.
ReportSpec RandomSpec(uint32_t seed);

// A report model made from a description, with its data sets; the data
// sets stay registered while it lives.
class GeneratedReport {
public:
    explicit GeneratedReport(const ReportSpec& spec);
    ~GeneratedReport();
    GeneratedReport(const GeneratedReport&) = delete;
    GeneratedReport& operator=(const GeneratedReport&) = delete;

    TfrReport& Report() { return *report_; }
    const ReportSpec& Spec() const { return spec_; }
    // The report as .frf text, with its rows, for a failure message.
    QString Describe() const;

private:
    ReportSpec spec_;
    std::unique_ptr<MemoryTestDataSet> master_, detail_, cards_;
    std::unique_ptr<TfrDBDataSet> cardsLink_;
    std::unique_ptr<rpt::ScopedDataSets> sets_;
    std::unique_ptr<TfrReport> report_;
};

// Builds the report of a description with the engine and with the
// reference (BandReference.h): empty when both print the same texts at the
// same places (or both refuse it); else the first difference and the
// report (Describe).
QString EngineDifference(const ReportSpec& spec);

}  // namespace bandref
