// Builds a listing of a big journal: 200,000 records, each with its own
// comment of 1,000 characters (the journal query opened once through
// TDM::OpenUserQuery), and, in the same run, a plain loop that collects the
// same numbers and comments of the same data set. Prints both times, the
// report's characters and pages, and the peak memory of the whole run (the
// records held by the query included); the last line is the build ratio.
// The server comes from PGHOST/PGPORT/PGUSER/PGPASSWORD (run under
// scripts/with-test-db).
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

#include "bench/BenchApp.h"
#include "bench/BenchJournal.h"
#include "bench/BenchServer.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/model/Views.h"
#include "platform/report/prepared/Prepared.h"
#include "forms/RepUnit_funcs.h"

namespace {
constexpr int Rows = 200000;
constexpr int CommentLength = 1000;

void design(TfrReport& r) {
    auto* p = new TfrPage(&r);
    p->SetName(QStringLiteral("Page1"));
    auto* md = new TfrBand(&r);
    md->SetName(QStringLiteral("MasterData"));
    md->BandType = btMasterData, md->Top = 20, md->Height = 18, md->DataSet = QStringLiteral("DM.GRQuery");
    md->SetParent(p);
    const struct { const char* name; const char* text; int left, width; } memos[] = {
        {"Num", "[\"NUM\"]", 0, 80}, {"Comment", "[\"COMMENT\"]", 80, 620}};
    for (const auto& m : memos) {
        auto* v = new TfrMemoView(&r);
        v->SetName(QString::fromLatin1(m.name));
        v->Memo.SetText(QString::fromUtf8(m.text));
        v->Left = m.left, v->Width = m.width, v->Height = 18;
        v->SetParent(md);
    }
    r.ShowDialogs = false;
}

// The same texts collected by hand.
double plainLoop(TDataSet* q, qint64& characters) {
    QElapsedTimer t;
    t.start();
    TField* num = q->FieldByName(QStringLiteral("NUM"));
    TField* comment = q->FieldByName(QStringLiteral("COMMENT"));
    std::vector<QString> out;
    out.reserve(size_t(Rows) * 2);
    for (q->First(); !q->Eof(); q->Next()) {
        out.push_back(num->DisplayText());
        out.push_back(comment->AsString());
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    characters = 0;
    for (const QString& s : out) characters += s.size();
    return ms;
}

double peakMib() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024.0;
}

double build(TfrReport& report, qint64& characters) {
    QElapsedTimer t;
    t.start();
    bench::check(report.PrepareReport(), "the listing was not built");
    const double ms = double(t.nsecsElapsed()) / 1e6;
    characters = 0;
    for (const TfrPreparedPage& p : report.PreparedReport().Pages)
        for (const TfrPreparedObject& o : p.Objects) characters += o.Text.size();
    return ms;
}
}  // namespace

int main(int argc, char** argv) {
    bench::App app(argc, argv);
    try {
        bench::ScratchDatabase scratch("bench_listing");
        double plain = 1e18, ours = 1e18;
        qint64 plainChars = 0, ourChars = 0;
        int pages = 0;
        double beforeBuild = 0;
        {
            TDM dm;
            bench::CreateJournal(dm, scratch.Name(), false);
            // Every comment differs from the others in its first characters.
            dm.Server->ExecSQL(QStringLiteral("insert into coretable select g, 'J`', timestamp '2024-01-01' + g * "
                                              "interval '1 minute', null, null, 'Объект ' || g, "
                                              "lpad(g::text, 8, '0') || repeat('x', $2 - 8), g, 0 "
                                              "from generate_series(1, $1) g"),
                               {PgParam{Rows}, PgParam{CommentLength}});
            dm.Server->ExecSQL(QStringLiteral("analyze"));
            TdxTreeList tree;
            TdxTreeListNode* node = bench::JournalNode(tree, QString());
            CurMagPath = QStringLiteral("J`");
            dm.OpenUserQuery(node, QString(), false, QString());
            RegisterJournalDataSets(&dm);
            TfrReport report;
            design(report);
            for (int i = 0; i < 2; ++i) plain = std::min(plain, plainLoop(dm.GRQuery, plainChars));
            beforeBuild = peakMib();
            for (int i = 0; i < 2; ++i) ours = std::min(ours, build(report, ourChars));
            bench::check(ourChars == plainChars, "the listing's texts differ from the records'");
            bench::check(ourChars > qint64(1) << 26, "the listing is smaller than intended");
            pages = report.PreparedReport().PageCount();
            dm.Server->Disconnect();
        }
        scratch.Drop();
        std::printf("peak memory: %.1f MiB with the records read, %.1f MiB once built\n", beforeBuild, peakMib());
        std::printf("plain loop: %.1f ms, PrepareReport: %.1f ms (%d records of %d characters, %lld characters "
                    "in %d pages, best of 2)\n",
                    plain, ours, Rows, CommentLength, static_cast<long long>(ourChars), pages);
        std::printf("bench_listing: ratio %.2f peak_mib %.1f\n", ours / plain, peakMib());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_listing: %s\n", e.what());
        return 1;
    }
    return 0;
}
