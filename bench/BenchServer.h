#pragma once
// The server a database benchmark runs against: libpq's standard
// environment (PGHOST, PGPORT, PGUSER, PGPASSWORD), as scripts/with-test-db
// and the test script hand it over.
#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "bench/BenchCheck.h"
#include "platform/pg/PgConnection.h"

namespace bench {
inline QString env(const char* name, const char* fallback = "") {
    const char* v = std::getenv(name);
    return QString::fromLocal8Bit(v && *v ? v : fallback);
}

inline void configure(TPgConnection& c, const QString& database) {
    c.Server = env("PGHOST", "127.0.0.1");
    c.Port = env("PGPORT", "5432").toInt();
    c.Username = env("PGUSER");
    c.Password = env("PGPASSWORD");
    c.Database = database;
}

// A database of the run's own ("bench_NAME_<pid>"), made through the
// server's "postgres" database. Drop() removes it at the end of a run, its
// errors failing the run; a run that stops early removes it quietly.
class ScratchDatabase {
public:
    explicit ScratchDatabase(const char* benchmark)
        : name_(QStringLiteral("%1_%2").arg(QLatin1String(benchmark)).arg(getpid())) {
        configure(admin_, QStringLiteral("postgres"));
        admin_.Connect();
        admin_.ExecSQL(QStringLiteral("create database ") + name_);
        created_ = true;
    }
    ~ScratchDatabase() {
        if (!created_) return;
        try {
            admin_.ExecSQL(dropStatement(QStringLiteral("if exists ")));
        } catch (...) {
        }
    }
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    const QString& Name() const { return name_; }
    void Drop() {
        admin_.ExecSQL(dropStatement(QString()));
        created_ = false;
    }

private:
    // Forced: a connection the run left open must not keep it.
    QString dropStatement(const QString& ifExists) const {
        return QStringLiteral("drop database ") + ifExists + name_ + QStringLiteral(" with (force)");
    }
    QString name_;
    TPgConnection admin_;
    bool created_ = false;
};

struct ConnCloser {
    void operator()(PGconn* c) const { PQfinish(c); }
};
struct ResultClearer {
    void operator()(PGresult* r) const { PQclear(r); }
};
using RawConn = std::unique_ptr<PGconn, ConnCloser>;
using RawResult = std::unique_ptr<PGresult, ResultClearer>;

// The baseline's raw libpq connection (WIN1251, as ours). Keyword arrays as
// TPgConnection uses: an empty or odd value can never turn into another
// keyword. Fails the benchmark when the server refuses.
inline RawConn connectRaw(const QString& database) {
    std::vector<std::pair<const char*, QByteArray>> params;
    auto add = [&](const char* key, const QString& value) {
        if (!value.isEmpty()) params.emplace_back(key, value.toUtf8());
    };
    add("host", env("PGHOST", "127.0.0.1"));
    add("port", env("PGPORT", "5432"));
    add("user", env("PGUSER"));
    add("password", env("PGPASSWORD"));
    add("dbname", database);
    add("client_encoding", QStringLiteral("WIN1251"));
    std::vector<const char*> keys, values;
    for (const auto& [k, v] : params) {
        keys.push_back(k);
        values.push_back(v.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    RawConn conn(PQconnectdbParams(keys.data(), values.data(), 0));
    if (!conn || PQstatus(conn.get()) != CONNECTION_OK)
        fail("baseline connection to " + database.toStdString() + " failed: " +
             (conn ? PQerrorMessage(conn.get()) : "out of memory"));
    return conn;
}

// Runs one baseline statement (text results, as ours) and fails the
// benchmark unless it answered rows and exactly `expectedRows` of them.
inline RawResult queryRaw(PGconn* conn, const char* sql, int expectedRows, int paramCount = 0,
                          const char* const* params = nullptr) {
    RawResult r(PQexecParams(conn, sql, paramCount, nullptr, params, nullptr, nullptr, 0));
    if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK)
        fail(std::string("baseline statement failed: ") + sql + ": " +
             (r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn)));
    if (PQntuples(r.get()) != expectedRows)
        fail(std::string("baseline statement read ") + std::to_string(PQntuples(r.get())) + " rows instead of " +
             std::to_string(expectedRows) + ": " + sql);
    return r;
}

// Server-bound benchmarks run the baseline and our side this often,
// interleaved, and keep each side's best time: on a shared machine the
// server's time for the same statement swings by half from run to run, and
// with only a few runs that swing, not our code, decided the ratio.
constexpr int ServerRuns = 7;

// Keeps both sides' times of each run and prints them on one line, so a
// swing shows next to the best times.
class RunTimes {
public:
    void Add(double baseline, double ours) { runs_.emplace_back(baseline, ours); }
    void Print(const char* label) const {
        std::printf("%s, each run (baseline/ours ms):", label);
        for (const auto& [b, o] : runs_) std::printf(" %.0f/%.0f", b, o);
        std::printf("\n");
    }

private:
    std::vector<std::pair<double, double>> runs_;
};
}  // namespace bench
