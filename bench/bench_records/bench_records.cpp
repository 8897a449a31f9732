// Opens a journal of 100,000 records with two lookup companions through
// TDM::OpenUserQuery and reads every field of every record; in the same run
// raw libpq reads the same join (the companions as joins on the reference
// book). Prints our time over libpq's and the peak memory. The server comes
// from PGHOST/PGPORT/PGUSER/PGPASSWORD (run under scripts/with-test-db).
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <libpq-fe.h>
#include <sys/resource.h>

#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"
#include "bench/BenchJournal.h"
#include "bench/BenchServer.h"
#include "platform/pg/PgQuery.h"

namespace {
// The record count both sides must read; ours checks it against RecordCount and the walk.
constexpr int Rows = 100000;

// r1 is joined twice, once on state and once on jt.f1, giving the lookup values that the
// companions S_STATE and S_F1 carry on our side.
const char* Join =
    "select c.recid, c.fullpath, c.datecreate, c.date1, c.date2, c.object, c.comment, c.num, c.state, "
    "jt.f1, jt.f2, m.fulldescription, m.description, s.avalue, t.avalue "
    "from coretable c left join jt on jt.recid = c.recid "
    "left join mags m on m.fullpath = c.fullpath "
    "left join r1 s on s.acode = c.state left join r1 t on t.acode = jt.f1 "
    "where c.recid > 0 and left(c.fullpath, length($1)) = $1 order by c.recid";

double rawLibpq(const QString& database, long long& checksum) {
    // The connection is made before the timer starts, so connecting is not counted.
    bench::RawConn conn = bench::connectRaw(database);
    QElapsedTimer t;
    t.start();
    const char* path = "J`";
    bench::RawResult result = bench::queryRaw(conn.get(), Join, Rows, 1, &path);
    PGresult* r = result.get();
    const int rows = PQntuples(r), cols = PQnfields(r);
    // Adds the length plus the first byte of every non-null cell; for example, "42" adds 2 + '4' =
    // 54.
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c)
            if (!PQgetisnull(r, i, c)) checksum += PQgetlength(r, i, c) + PQgetvalue(r, i, c)[0];
    // Freeing the result is timed, matching q->Close() on our side.
    result.reset();
    return double(t.nsecsElapsed()) / 1e6;
}

double ours(TDM& dm, TdxTreeListNode* node, long long& checksum) {
    QElapsedTimer t;
    t.start();
    dm.OpenUserQuery(node, QString(), false, QString());
    TPgQuery* q = dm.GRQuery;
    const int n = q->FieldCount();
    int walked = 0;
    // walked counts the rows actually visited, independently of RecordCount.
    for (q->First(); !q->Eof(); q->Next(), ++walked)
        for (int c = 0; c < n; ++c) {
            QVariant v = q->Fields()[c]->Value();
            // This checksum adds type ids, not lengths and bytes, so it never equals the libpq
            // sum, and main does not compare the two.
            if (!v.isNull()) checksum += v.typeId();
        }
    // Both the count and the companion fields are read before Close.
    const int count = q->RecordCount();
    const bool companions = q->FindField("S_STATE") && q->FindField("S_F1");
    // Releasing the rows counts, as the baseline's PQclear does.
    q->Close();
    // The timer stops only after Close, and the checks below run outside the timing.
    const double ms = double(t.nsecsElapsed()) / 1e6;
    bench::check(count == Rows && walked == Rows,
                 "OpenUserQuery read " + std::to_string(walked) + " records instead of " + std::to_string(Rows));
    bench::check(companions, "the lookup companions S_STATE and S_F1 are missing");
    return ms;
}
}  // namespace

int main(int argc, char** argv) {
    bench::App app(argc, argv);
    try {
        bench::ScratchDatabase scratch("bench_records");
        const QString& database = scratch.Name();
        long long sumRaw = 0, sumOurs = 0;
        double raw = 1e18, our = 1e18;
        {
            TDM dm;
            bench::CreateJournal(dm, database, true);
            TPgConnection* c = dm.Server;
            c->ExecSQL(QStringLiteral("alter table jt add f1 integer, add f2 char (20)"));
            // Creates the reference book R1, which the next insert fills with codes 0 to 9.
            dm.AddReference(QStringLiteral("R1"), QStringLiteral("Состояния"));
            // Codes 0 to 9 cover state (g % 10) and f1 (g % 7), so every record finds both lookup
            // values.
            c->ExecSQL(QStringLiteral("insert into r1 select g, 'Состояние ' || g from generate_series(0, 9) g"));
            // These rows tie the fields STATE and f1 of journal J` to R1, which is what the query
            // needs to add its two lookup companions.
            c->ExecSQL(QStringLiteral("insert into conforms values ('J`', 'STATE', 'Состояние', 'R1 (Состояния)', null), "
                                      "('J`', 'f1', 'Поле', 'R1 (Состояния)', null)"));
            c->ExecSQL(QStringLiteral("insert into coretable select g, 'J`', timestamp '2024-01-01' + g * interval '1 minute', "
                                      "null, null, 'EQ' || (g % 50) || '`', 'Запись ' || g, g, g % 10 "
                                      "from generate_series(1, $1) g"),
                       {PgParam{Rows}});
            c->ExecSQL(QStringLiteral("insert into jt select g, g % 7, 'K' || g from generate_series(1, $1) g"),
                       {PgParam{Rows}});
            c->ExecSQL(QStringLiteral("analyze"));
            dm.ConformsTable->Refresh();
            // Reloads the reference book's data set, found by name, so the rows just inserted into
            // r1 are visible.
            dynamic_cast<TDataSet*>(dm.FindComponent(QStringLiteral("RefDSR1")))->Refresh();
            TdxTreeList tree;
            TdxTreeListNode* node = bench::JournalNode(tree, QStringLiteral("JT"));
            // Alternates libpq and ours three times and keeps each side's minimum; the checksums
            // keep accumulating across rounds.
            for (int i = 0; i < 3; ++i) {
                raw = std::min(raw, rawLibpq(database, sumRaw));
                our = std::min(our, ours(dm, node, sumOurs));
            }
            dm.Server->Disconnect();
        }
        scratch.Drop();
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("libpq: %.1f ms, OpenUserQuery and walk: %.1f ms (%d records, 2 lookup companions, best of 3)\n",
                    raw, our, Rows);
        // A ratio above 1 means OpenUserQuery and the walk took longer than raw libpq.
        std::printf("bench_records: ratio %.2f peak_mib %.1f\n", our / raw, double(ru.ru_maxrss) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_records: %s\n", e.what());
        return 1;
    }
    return 0;
}
