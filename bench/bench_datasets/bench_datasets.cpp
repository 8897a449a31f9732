// Reads 100,000 rows of 10 columns through TPgQuery (every field's value)
// and, in the same run, through raw libpq; prints our time over libpq's and
// the peak memory. The server comes from PGHOST/PGPORT/PGUSER/PGPASSWORD
// (run under scripts/with-test-db).
#include <QElapsedTimer>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <sys/resource.h>
#include <unistd.h>

#include "bench/BenchServer.h"
#include "platform/pg/PgQuery.h"

namespace {
constexpr int Rows = 100000;

const char* Select =
    "select id, big, ratio, amount, note, title, code, stamp, day, flag from bench_rows order by id";

// The baseline: the same statement through libpq, every value looked at.
double rawLibpq(const QString& database, long long& checksum) {
    PGconn* conn = bench::connectRaw(database);
    QElapsedTimer t;
    t.start();
    PGresult* r = PQexecParams(conn, Select, 0, nullptr, nullptr, nullptr, nullptr, 0);
    int rows = PQntuples(r), cols = PQnfields(r);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c)
            if (!PQgetisnull(r, i, c)) checksum += PQgetlength(r, i, c) + PQgetvalue(r, i, c)[0];
    PQclear(r);
    double ms = double(t.nsecsElapsed()) / 1e6;
    PQfinish(conn);
    return ms;
}

double ours(const QString& database, long long& checksum) {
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
    for (q.First(); !q.Eof(); q.Next())
        for (int c = 0; c < n; ++c) {
            QVariant v = q.Fields()[c]->Value();
            if (!v.isNull()) checksum += v.typeId();
        }
    double ms = double(t.nsecsElapsed()) / 1e6;
    if (q.RecordCount() != Rows) {
        std::fprintf(stderr, "read %d rows\n", q.RecordCount());
        std::exit(1);
    }
    q.Close();
    return ms;
}
}  // namespace

int main() {
    const QString database = QStringLiteral("bench_datasets_%1").arg(getpid());
    TPgConnection admin;
    bench::configure(admin, QStringLiteral("postgres"));
    try {
        admin.Connect();
        admin.ExecSQL(QStringLiteral("create database ") + database);
        {
            TPgConnection setup;
            bench::configure(setup, database);
            setup.Connect();
            setup.ExecSQL(QStringLiteral(
                "create table bench_rows (id int, big int8, ratio float8, amount numeric(12,2), note text, "
                "title varchar(40), code char(20), stamp timestamp, day date, flag bool)"));
            setup.ExecSQL(QStringLiteral(
                                "insert into bench_rows select g, g::int8 * 1000003, g / 7.0, g * 1.25, "
                                "'Запись номер ' || g, 'Журнал ' || (g % 100), 'K' || (g % 1000), "
                                "timestamp '2024-01-01' + g * interval '1 second', date '2024-01-01' + (g % 365), "
                                "g % 2 = 0 from generate_series(1, $1) g"),
                            {PgParam{Rows}});
        }
        long long sumRaw = 0, sumOurs = 0;
        double raw = 1e18, our = 1e18;
        for (int i = 0; i < 3; ++i) {
            raw = std::min(raw, rawLibpq(database, sumRaw));
            our = std::min(our, ours(database, sumOurs));
        }
        admin.ExecSQL(QStringLiteral("drop database ") + database);
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("libpq: %.1f ms, TPgQuery: %.1f ms (%d rows x 10 columns, best of 3)\n", raw, our, Rows);
        std::printf("bench_datasets: ratio %.2f peak_mib %.1f\n", our / raw, double(ru.ru_maxrss) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_datasets: %s\n", e.what());
        try { admin.ExecSQL(QStringLiteral("drop database if exists ") + database); } catch (...) {}
        return 1;
    }
    return 0;
}
