// Reads 100,000 rows of 10 columns through TPgQuery (every field's value)
// and, in the same run, through raw libpq; prints our time over libpq's and
// the peak memory. Both times include releasing the rows. The server comes from PGHOST/PGPORT/PGUSER/PGPASSWORD
// (run under scripts/with-test-db).
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <libpq-fe.h>
#include <sys/resource.h>

#include "bench/BenchServer.h"
#include "platform/pg/PgQuery.h"

namespace {
// The inserted row count and the row count both readers must see; each check compares against it.
constexpr int Rows = 100000;

// Ordered by id, so both sides walk the rows in the same order.
const char* Select =
    "select id, big, ratio, amount, note, title, code, stamp, day, flag from bench_rows order by id";

// Each side's time covers running the statement, looking at every value
// and releasing the result.
struct Timing {
    // Milliseconds. release is the part of total spent freeing the rows.
    double total = 0, release = 0;
};

// The baseline: the same statement through libpq, every value looked at.
Timing rawLibpq(const QString& database, long long& checksum) {
    // The connection is made before the timer starts, so only the statement, the reading and the
    // release are timed.
    bench::RawConn conn = bench::connectRaw(database);
    QElapsedTimer t;
    t.start();
    bench::RawResult result = bench::queryRaw(conn.get(), Select, Rows);
    PGresult* r = result.get();
    const int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c)
            if (!PQgetisnull(r, i, c)) checksum += PQgetlength(r, i, c) + PQgetvalue(r, i, c)[0];
    const qint64 read = t.nsecsElapsed();
    // Read time is taken before freeing the result. release is total minus read.
    result.reset();
    const qint64 total = t.nsecsElapsed();
    return {double(total) / 1e6, double(total - read) / 1e6};
}

Timing ours(const QString& database, long long& checksum) {
    TPgConnection conn;
    bench::configure(conn, database);
    conn.Connect();
    TPgQuery q;
    q.SetConnection(&conn);
    q.SetSQL(QString::fromLatin1(Select));
    QElapsedTimer t;
    t.start();
    q.Open();
    const int n = q.FieldCount();
    int walked = 0;
    for (q.First(); !q.Eof(); q.Next(), ++walked)
        for (int c = 0; c < n; ++c) {
            // Every field's value is built as a QVariant, and its type id goes into the checksum.
            QVariant v = q.Fields()[c]->Value();
            if (!v.isNull()) checksum += v.typeId();
        }
    // Taken before Close, which releases the rows.
    const int count = q.RecordCount();
    const qint64 read = t.nsecsElapsed();
    q.Close();
    const qint64 total = t.nsecsElapsed();
    // Checked after timing, so the check does not count against our time.
    bench::check(count == Rows && walked == Rows && n == 10,
                 "TPgQuery read " + std::to_string(walked) + " rows of " + std::to_string(n) + " columns instead of " +
                     std::to_string(Rows) + " of 10");
    return {double(total) / 1e6, double(total - read) / 1e6};
}
}  // namespace

int main() {
    try {
        bench::ScratchDatabase scratch("bench_datasets");
        const QString& database = scratch.Name();
        {
            TPgConnection setup;
            bench::configure(setup, database);
            setup.Connect();
            setup.ExecSQL(QStringLiteral(
                "create table bench_rows (id int, big int8, ratio float8, amount numeric(12,2), note text, "
                "title varchar(40), code char(20), stamp timestamp, day date, flag bool)"));
            // $1 is bound to Rows, so the table holds exactly the count that queryRaw and the walk
            // expect.
            setup.ExecSQL(QStringLiteral(
                                "insert into bench_rows select g, g::int8 * 1000003, g / 7.0, g * 1.25, "
                                "'Запись номер ' || g, 'Журнал ' || (g % 100), 'K' || (g % 1000), "
                                "timestamp '2024-01-01' + g * interval '1 second', date '2024-01-01' + (g % 365), "
                                "g % 2 = 0 from generate_series(1, $1) g"),
                            {PgParam{Rows}});
        }
        long long sumRaw = 0, sumOurs = 0;
        // Starting totals of 1e18 ms mean the first run of each side always replaces them.
        Timing raw{1e18, 0}, our{1e18, 0};
        bench::RunTimes runs;
        for (int i = 0; i < bench::ServerRuns; ++i) {
            // Sides alternate within each run. Each keeps its best total together with that run's
            // release time.
            const Timing r = rawLibpq(database, sumRaw), o = ours(database, sumOurs);
            runs.Add(r.total, o.total);
            if (r.total < raw.total) raw = r;
            if (o.total < our.total) our = o;
        }
        // Drop errors fail the run. An earlier exception leaves removal to the destructor, which
        // drops the database quietly.
        scratch.Drop();
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        runs.Print("libpq against TPgQuery");
        std::printf("libpq: %.1f ms (PQclear %.1f), TPgQuery: %.1f ms (Close %.1f) (%d rows x 10 columns, best of %d)\n",
                    raw.total, raw.release, our.total, our.release, Rows, bench::ServerRuns);
        // A ratio above 1 means TPgQuery took longer than libpq for the same rows.
        std::printf("bench_datasets: ratio %.2f peak_mib %.1f\n", our.total / raw.total, double(ru.ru_maxrss) / 1024.0);
    } catch (const std::exception& e) {
        // Any failure is printed with the benchmark's name, and main returns 1.
        std::fprintf(stderr, "bench_datasets: %s\n", e.what());
        return 1;
    }
    return 0;
}
