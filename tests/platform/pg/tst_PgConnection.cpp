// The connection: parameters, errors with the server's text, the table
// list, transaction scopes and the handling of a lost connection.
#include <gtest/gtest.h>

#include "platform/pg/PgQuery.h"
#include "platform/pg/PgResult.h"
#include "tests/platform/pg/PgTestConnection.h"

namespace {

// Each test gets freshly created t1, "Mixed" and counter tables through db(), then its own conn;
// results are read back through db() rather than through conn.
class PgConnectionTest : public DbSuite {
protected:
    void SetUp() override {
        // Dropping before creating empties the tables for every test; the quoted "Mixed" keeps its
        // capital letter on the server, which the table-list test relies on.
        db().exec("drop table if exists t1, \"Mixed\", counter; "
                  "create table t1 (a int); create table \"Mixed\" (b int); create table counter (n int)");
        conn = ConnectTo(db());
    }
    std::unique_ptr<TPgConnection> conn;
};

TEST_F(PgConnectionTest, ListsTablesAsTheServerNamesThem) {
    // Names must come back with the case the server stores, and system catalogs such as pg_class
    // must be left out.
    QStringList names = conn->GetTableNames();
    EXPECT_TRUE(names.contains("t1"));
    EXPECT_TRUE(names.contains("Mixed"));
    EXPECT_FALSE(names.contains("pg_class"));
}

TEST_F(PgConnectionTest, RefusedConnectionsCarryTheServersText) {
    TPgConnection bad;
    bad.Server = db().server().host;
    bad.Port = db().server().port;
    bad.Database = db().name();
    bad.Username = db().server().user;
    // A password that differs from the real one, so the test can also check that the error text
    // does not echo it.
    bad.Password = "wrong password";
    try {
        bad.Connect();
        FAIL() << "connected with a wrong password";
    } catch (const EPgError& e) {
        EXPECT_TRUE(e.message().contains("password authentication failed")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("wrong password"));
    }
    // A failed Connect leaves the object disconnected and reusable: with the right password but an
    // unknown database, Connect throws again.
    EXPECT_FALSE(bad.Connected());
    bad.Password = db().server().password;
    bad.Database = "no_such_database_here";
    EXPECT_THROW(bad.Connect(), EPgError);
}

TEST_F(PgConnectionTest, StatementErrorsCarryTheServersTextAndState) {
    try {
        conn->ExecSQL("select * from no_such_table");
        FAIL();
    } catch (const EPgError& e) {
        // The message is exactly the server's primary text, and 42P01 is the standard SQLSTATE for
        // an undefined table.
        EXPECT_EQ(e.message(), QStringLiteral("relation \"no_such_table\" does not exist"));
        EXPECT_EQ(e.SqlState(), QStringLiteral("42P01"));
    }
    // Server texts in Russian come through the 1251 boundary intact.
    try {
        conn->ExecSQL(QStringLiteral("select 1/0 as \"Деление\""));
        FAIL();
    } catch (const EPgError& e) {
        // 22012 is division by zero; reaching it shows the Cyrillic alias did not break the
        // statement on the way to the server.
        EXPECT_EQ(e.SqlState(), QStringLiteral("22012"));
    }
    try {
        // The server fills % with the second argument, so the exact comparison checks Cyrillic
        // text in both directions.
        conn->ExecSQL(QStringLiteral("do $$ begin raise exception 'Ошибка: %', 'текст'; end $$"));
        FAIL();
    } catch (const EPgError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Ошибка: текст"));
    }
}

TEST_F(PgConnectionTest, TransactionScopeRollsBackOnAnException) {
    try {
        // The scope is left by an exception without Commit, so the insert must be undone and conn
        // must no longer be in a transaction.
        TPgTransaction tx(conn.get());
        conn->ExecSQL("insert into t1 values (1)");
        throw std::runtime_error("fails half way");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(db().scalar("select count(*) from t1"), "0");
    {
        TPgTransaction tx(conn.get());
        conn->ExecSQL("insert into t1 values (2)");
        {
            TPgTransaction inner(conn.get());  // a savepoint
            conn->ExecSQL("insert into t1 values (3)");
        }
        tx.Commit();
    }
    EXPECT_EQ(db().column("select a from t1 order by a"), QStringList{"2"});
    // No transaction is open after the commit, so Commit throws; a second StartTransaction throws
    // too, and Rollback ends the one just started.
    EXPECT_THROW(conn->Commit(), EPgError);
    conn->StartTransaction();
    EXPECT_THROW(conn->StartTransaction(), EPgError);
    conn->Rollback();
}

TEST_F(PgConnectionTest, FailedStatementInsideAScopeRollsItBack) {
    try {
        TPgTransaction tx(conn.get());
        conn->ExecSQL("insert into t1 values (5)");
        // This insert fails on the server; Commit is never reached, the scope unwinds, and row 5
        // goes with it, leaving a count of 0.
        conn->ExecSQL("insert into t1 values ('not a number')");
        tx.Commit();
    } catch (const EPgError& e) {
        EXPECT_TRUE(e.message().contains("invalid input syntax")) << e.message().toStdString();
    }
    EXPECT_EQ(db().scalar("select count(*) from t1"), "0");
    EXPECT_FALSE(conn->InTransaction());
}

// Reads conn's own server process id and ends that process from the db() side, so conn finds the
// loss only at its next command.
void KillBackend(TPgConnection& c, const PgTestDatabase& db) {
    QString pid = c.ExecScalar("select pg_backend_pid()").toString();
    db.exec("select pg_terminate_backend(" + pid + ")");
}

TEST_F(PgConnectionTest, LostConnectionRerunsOnlyReads) {
    int calls = 0;
    // The handler asks for rmReconnectExecute on every loss; calls counts how often it is
    // consulted.
    conn->OnConnectionLost = [&](TPgConnection*, TComponent*, TConnLostCause, TRetryMode& mode) {
        ++calls;
        mode = rmReconnectExecute;
    };
    KillBackend(*conn, db());
    // A read outside a transaction is reconnected and repeated: one handler call, and 41 + 1 still
    // yields 42.
    EXPECT_EQ(conn->ExecScalar("select 41 + 1").toInt(), 42);  // reconnected and read again
    EXPECT_EQ(calls, 1);

    KillBackend(*conn, db());
    try {
        // A write is not repeated even under rmReconnectExecute: the connection is restored, but
        // the exception reaches the caller and counter stays at 0 until the insert is issued
        // again.
        conn->ExecSQL("insert into counter values (1)");
        FAIL() << "a write was run again after the connection was lost";
    } catch (const EPgConnectionLost& e) {
        EXPECT_TRUE(e.WasReconnected());
    }
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(db().scalar("select count(*) from counter"), "0");
    conn->ExecSQL("insert into counter values (1)");
    EXPECT_EQ(db().scalar("select count(*) from counter"), "1");

    // Inside a transaction even a read is not repeated: the work before it is gone.
    conn->StartTransaction();
    conn->ExecSQL("insert into counter values (2)");
    KillBackend(*conn, db());
    // Insert 2 died with the backend, so the read is not rerun; conn throws, reports no
    // transaction, and counter keeps only its first row.
    EXPECT_THROW(conn->ExecScalar("select 1"), EPgConnectionLost);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(db().scalar("select count(*) from counter"), "1");
}

TEST_F(PgConnectionTest, AServerBackAfterAFailedReconnectServesTheNextCommand) {
    conn->OnConnectionLost = [&](TPgConnection*, TComponent*, TConnLostCause, TRetryMode& mode) {
        mode = rmReconnectExecute;
    };
    // The server "down": the database takes no connections for a while.
    TPgConnection admin;
    admin.Server = db().server().host;
    admin.Port = db().server().port;
    admin.Username = db().server().user;
    admin.Password = db().server().password;
    // admin works from the postgres database because the test database is about to refuse new
    // connections.
    admin.Database = "postgres";
    admin.Connect();
    KillBackend(*conn, db());
    // The backend is killed first, so conn's reconnect attempts meet a database that takes no
    // connections.
    admin.ExecSQL("ALTER DATABASE " + db().name() + " ALLOW_CONNECTIONS false");
    // The destructor re-enables connections even if FAIL() leaves the test early; its errors are
    // swallowed because a destructor must not throw.
    struct Allow {
        TPgConnection& a;
        QString name;
        ~Allow() {
            try {
                a.ExecSQL("ALTER DATABASE " + name + " ALLOW_CONNECTIONS true");
            } catch (...) {
            }
        }
    } allow{admin, db().name()};
    // Two rounds show a failed reconnect does not wedge conn: each attempt fails the same way,
    // unreconnected, and its message contains both phrases checked below.
    for (int i = 0; i < 2; ++i) {
        try {
            conn->ExecSQL("insert into counter values (1)");
            FAIL() << "no server, yet the command succeeded";
        } catch (const EPgConnectionLost& e) {
            EXPECT_FALSE(e.WasReconnected());
            EXPECT_TRUE(e.message().contains("Соединение с сервером БД потеряно")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("Установить/завершить соединение")) << e.message().toStdString();
        }
    }
    admin.ExecSQL("ALTER DATABASE " + db().name() + " ALLOW_CONNECTIONS true");
    // Back: the next command reconnects once and runs.
    conn->ExecSQL("insert into counter values (1)");
    EXPECT_TRUE(conn->Connected());
    EXPECT_EQ(db().scalar("select count(*) from counter"), "1");
}

TEST_F(PgConnectionTest, LostConnectionWithoutAHandlerIsReported) {
    KillBackend(*conn, db());
    try {
        conn->ExecScalar("select 1");
        FAIL();
    } catch (const EPgConnectionLost& e) {
        // With no OnConnectionLost handler nothing reconnects; conn stays disconnected until
        // Connect is called explicitly.
        EXPECT_FALSE(e.WasReconnected());
    }
    EXPECT_FALSE(conn->Connected());
    conn->Connect();
    EXPECT_EQ(conn->ExecScalar("select 2").toInt(), 2);
}

// A dataset opens a connection nobody has opened yet, but never reopens one
// that was closed: after the user disconnected no
// query may quietly bring the old database back.
TEST_F(PgConnectionTest, ADatasetNeverReopensAClosedConnection) {
    TPgQuery q;
    q.SetConnection(conn.get());
    q.SetSQL("select 7 as n");
    // The query is opened only after Disconnect, so Open must fail with 08003, the standard state
    // for a missing connection, instead of connecting.
    conn->Disconnect();
    try {
        q.Open();
        FAIL() << "the closed connection was opened again";
    } catch (const EPgError& e) {
        EXPECT_EQ(e.SqlState(), "08003");
        EXPECT_EQ(e.message(), NotConnectedText());
    }
    EXPECT_FALSE(conn->Connected());
    EXPECT_FALSE(q.Active());
    try {
        // Statements on the connection itself are refused with the same text.
        conn->ExecSQL("select 1");
        FAIL() << "a statement ran on the closed connection";
    } catch (const EPgError& e) {
        EXPECT_EQ(e.message(), NotConnectedText());
    }

    // An explicit Connect lifts the refusal, and the same query opens and reads 7.
    conn->Connect();
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsInteger(), 7);
    q.Close();

    auto fresh = ConnectTo(db());
    // Disconnect followed by Connect on a new connection also clears the refusal for a query
    // attached afterwards.
    fresh->Disconnect();
    fresh->Connect();  // connecting again lifts the refusal
    TPgQuery q2;
    q2.SetConnection(fresh.get());
    q2.SetSQL("select 8");
    q2.Open();
    EXPECT_EQ(q2.Fields()[0]->AsInteger(), 8);
}

TEST(PgIdentifier, OnlyPlainIdentifiersPass) {
    for (const char* ok : {"mags", "CoreTable", "_x1", "public.mags"})
        EXPECT_EQ(TPgConnection::CheckIdentifier(ok), QString::fromLatin1(ok));
    for (const char* bad : {"", "1abc", "a b", "a;drop table x", "a\"b", "a.b.c", "таблица", "a-b"})
        EXPECT_THROW(TPgConnection::CheckIdentifier(QString::fromUtf8(bad)), EPgError) << bad;
}

}  // namespace
