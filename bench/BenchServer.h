#pragma once
// The server a database benchmark runs against: libpq's standard
// environment (PGHOST, PGPORT, PGUSER, PGPASSWORD), as scripts/with-test-db
// and the test script hand it over.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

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

// The baseline's raw libpq connection (WIN1251, as ours); exits on failure.
inline PGconn* connectRaw(const QString& database) {
    const QByteArray ci = QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5 client_encoding=WIN1251")
                              .arg(env("PGHOST", "127.0.0.1"), env("PGPORT", "5432"), env("PGUSER"),
                                   env("PGPASSWORD"), database)
                              .toUtf8();
    PGconn* conn = PQconnectdb(ci.constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        std::exit(1);
    }
    return conn;
}
}  // namespace bench
