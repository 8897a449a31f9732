#pragma once
// The shared database fixture. The test script starts a private PostgreSQL
// cluster and hands it over through libpq's environment (PGHOST, PGPORT,
// PGUSER, PGPASSWORD); each suite gets a fresh database of its own there, so
// suites never see each other's tables.
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "tests/support/QtPrint.h"
#include <memory>

struct PgServer {
    QString host;
    int port = 5432;
    QString user;
    QString password;
    // From the environment; a missing PGHOST means the local loopback.
    static PgServer FromEnvironment();
};

class PgTestDatabase {
public:
    // Creates a database whose name starts with the prefix (folded to a
    // valid lower-case identifier) and is unique on the server.
    explicit PgTestDatabase(const QString& prefix);
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    const QString& name() const { return name_; }
    const PgServer& server() const { return server_; }
    // A libpq connection string for this database (client encoding UTF8).
    QString connInfo() const;

    // Runs statements on a connection of the fixture's own; throws
    // std::runtime_error with the server's text on failure.
    void exec(const QString& sql) const;
    // First column of every row, as text (NULL becomes an empty string).
    QStringList column(const QString& sql) const;
    QString scalar(const QString& sql) const;

private:
    PgServer server_;
    QString name_;
};

// Base of database suites: one fresh database per suite, dropped at its end.
class DbSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static PgTestDatabase& db();

private:
    static std::unique_ptr<PgTestDatabase> db_;
};
