/*
 * Gives each test suite a PostgreSQL database of its own through libpq. The constructor derives a
 * unique name and creates the database over an admin connection, and the destructor drops it.
 * exec, column and scalar each open a short-lived connection for one statement. DbSuite keeps one
 * such database in a static pointer from SetUpTestSuite to TearDownTestSuite, so db() works only
 * between them.
 */
#include "tests/support/PgTestDatabase.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <libpq-fe.h>
#include <atomic>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace {
using ConnPtr = std::unique_ptr<PGconn, decltype(&PQfinish)>;
using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

QString quoteConnValue(const QString& v) {
    QString s = v;
    // Backslashes are escaped before quotes, else the backslash added for a quote would be
    // doubled: it's becomes 'it\'s'.
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + s + u'\'';
}

QString serverConnInfo(const PgServer& s, const QString& db) {
    QString ci = QStringLiteral("host=%1 port=%2 dbname=%3 client_encoding=UTF8 connect_timeout=10")
                     .arg(quoteConnValue(s.host)).arg(s.port).arg(quoteConnValue(db));
    // User and password are left out when empty, so libpq applies its own defaults.
    if (!s.user.isEmpty()) ci += QStringLiteral(" user=") + quoteConnValue(s.user);
    if (!s.password.isEmpty()) ci += QStringLiteral(" password=") + quoteConnValue(s.password);
    return ci;
}

ConnPtr connect(const QString& connInfo) {
    ConnPtr c(PQconnectdb(connInfo.toUtf8().constData()), &PQfinish);
    if (PQstatus(c.get()) != CONNECTION_OK)
        throw std::runtime_error(std::string("test database: cannot connect: ") + PQerrorMessage(c.get()));
    return c;
}

ResultPtr run(PGconn* c, const QString& sql) {
    ResultPtr r(PQexec(c, sql.toUtf8().constData()), &PQclear);
    const auto st = PQresultStatus(r.get());
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
        throw std::runtime_error(std::string("test database: ") + PQerrorMessage(c));
    return r;
}
}  // namespace

PgServer PgServer::FromEnvironment() {
    PgServer s;
    s.host = qEnvironmentVariable("PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("PGPORT");
    if (s.port <= 0) s.port = 5432;
    s.user = qEnvironmentVariable("PGUSER");
    s.password = qEnvironmentVariable("PGPASSWORD");
    return s;
}

PgTestDatabase::PgTestDatabase(const QString& prefix) : server_(PgServer::FromEnvironment()) {
    static std::atomic<int> counter{0};
    QString base = prefix.toLower();
    base.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    // Example: prefix "My-Suite" in process 812, first fixture, gives t_my_suite_812_0. The folded
    // name needs no quoting below, and the pid and counter keep concurrent processes and fixtures
    // apart.
    name_ = QStringLiteral("t_%1_%2_%3").arg(base.left(40)).arg(getpid()).arg(counter++);
    auto admin = connect(serverConnInfo(server_, QStringLiteral("postgres")));
    // The admin connection uses the postgres database because a database cannot be dropped while
    // connected to it; a leftover of the same name is dropped first.
    run(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name_));
    // template0 lets the new database take UTF8 whatever the template's encoding is.
    run(admin.get(), QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(name_));
}

PgTestDatabase::~PgTestDatabase() {
    try {
        auto admin = connect(serverConnInfo(server_, QStringLiteral("postgres")));
        // FORCE ends sessions still open on the database; errors are printed, not thrown, since a
        // destructor must not throw.
        run(admin.get(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const std::exception& e) {
        fprintf(stderr, "%s\n", e.what());
    }
}

QString PgTestDatabase::connInfo() const { return serverConnInfo(server_, name_); }

void PgTestDatabase::exec(const QString& sql) const {
    auto c = connect(connInfo());
    run(c.get(), sql);
}

QStringList PgTestDatabase::column(const QString& sql) const {
    auto c = connect(connInfo());
    auto r = run(c.get(), sql);
    QStringList out;
    for (int i = 0; i < PQntuples(r.get()); ++i)
        out << QString::fromUtf8(PQgetvalue(r.get(), i, 0));
    return out;
}

QString PgTestDatabase::scalar(const QString& sql) const {
    const QStringList c = column(sql);
    return c.isEmpty() ? QString() : c.first();
}

std::unique_ptr<PgTestDatabase> DbSuite::db_;

void DbSuite::SetUpTestSuite() {
    const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
    db_ = std::make_unique<PgTestDatabase>(QString::fromUtf8(suite ? suite->name() : "suite"));
}

void DbSuite::TearDownTestSuite() { db_.reset(); }

PgTestDatabase& DbSuite::db() {
    if (!db_) throw std::runtime_error("DbSuite: no database (SetUpTestSuite did not run)");
    return *db_;
}
