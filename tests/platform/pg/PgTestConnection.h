/*
 * Builds a TPgConnection aimed at the suite's database, taking host, port, user and password from
 * its server and the database's own name, connects it, and hands ownership to the caller.
 */
#pragma once
// A TPgConnection on the suite's fresh database.
#include <memory>

#include "platform/pg/PgConnection.h"
#include "tests/support/PgTestDatabase.h"

inline std::unique_ptr<TPgConnection> ConnectTo(const PgTestDatabase& db) {
    auto c = std::make_unique<TPgConnection>();
    c->Server = db.server().host;
    c->Port = db.server().port;
    c->Database = db.name();
    c->Username = db.server().user;
    c->Password = db.server().password;
    c->Connect();
    return c;
}
