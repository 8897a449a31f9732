/*
 * Tests the PostgreSQL test-database helper: two DbSuite fixtures check that each suite sees only
 * its own tables, one test checks that a PgTestDatabase's database is gone after its scope ends,
 * and one checks that a failing statement throws with the server's message.
 */
#include <gtest/gtest.h>

#include "tests/support/PgTestDatabase.h"

// Two suites on the same server: each has a database of its own.
class FixtureFirst : public DbSuite {};
class FixtureSecond : public DbSuite {};

TEST_F(FixtureFirst, CreatesATableInItsOwnDatabase) {
    db().exec("CREATE TABLE only_here (id integer)");
    db().exec("INSERT INTO only_here VALUES (42)");
    EXPECT_EQ(db().scalar("SELECT id FROM only_here"), "42");
}

TEST_F(FixtureSecond, DoesNotSeeTheOtherSuitesTable) {
    // pg_tables lists only the current database, so a count of 0 shows FixtureFirst's table lives
    // elsewhere.
    EXPECT_EQ(db().scalar("SELECT count(*) FROM pg_tables WHERE tablename = 'only_here'"), "0");
    EXPECT_NE(db().name(), QString());
}

TEST(PgTestDatabaseTest, DatabasesAreDroppedAtTheEnd) {
    QString name;
    {
        PgTestDatabase temp("dropped");
        name = temp.name();
        // The probe counts while temp still exists, so 1 proves the database existed before the
        // scope ended.
        PgTestDatabase probe("probe");
        EXPECT_EQ(probe.scalar("SELECT count(*) FROM pg_database WHERE datname = '" + name + "'"), "1");
    }
    PgTestDatabase probe("probe");
    EXPECT_EQ(probe.scalar("SELECT count(*) FROM pg_database WHERE datname = '" + name + "'"), "0");
}

TEST(PgTestDatabaseTest, ServerErrorsCarryTheServersText) {
    PgTestDatabase temp("errors");
    try {
        temp.exec("SELECT * FROM no_such_table");
        // Reached only if exec returned without throwing.
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_table"), std::string::npos);
    }
}
