// The connect sequence on a database of 2,000 journals and 50,000 equipment
// rows (type map, reference datasets, settings, users, the journal tree and
// both equipment trees) against the same SELECTs through raw libpq in the
// same run. The server comes from PGHOST/PGPORT/PGUSER/PGPASSWORD.
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>
#include <libpq-fe.h>
#include <sys/resource.h>

#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgConnection.h"
#include "bench/BenchJournal.h"
#include "bench/BenchServer.h"
#include "platform/pg/PgQuery.h"

namespace {
// These are the counts that main's inserts produce: 40 + 40 × 7 + 40 × 7 × 6 = 2,000 journals and
// 50 + 50 × 10 + 50 × 10 × 99 = 50,050 equipment rows.
constexpr int Journals = 2000;
constexpr int EquipmentRows = 50050;

// The order matters: main checks index 3 against EquipmentRows and index 6 against Journals, and
// rawLibpq pairs each statement with the expectedRows entry at the same index.
const char* Selects[] = {
    "select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace where c.relkind = 'r' and "
    "n.nspname not in ('pg_catalog', 'information_schema')",
    "Select * from SQLTOKENS",
    "select * from refs",
    "Select FULLPATH, DESCRIPTION, CODE, FULLDESCRIPTION from Equipment order by FULLPATH",
    "select * from CONFORMS",
    "select * from PERSONS",
    "SELECT * from mags order by FULLDESCRIPTION COLLATE \"C\"",
};

// The baseline reads every statement's rows (its expected row count found
// once through our own connection) and looks at every value.
double rawLibpq(const QString& database, const std::vector<int>& expectedRows) {
    QElapsedTimer t;
    t.start();
    // Opening the connection falls inside the timed span, as Connect does in ours.
    bench::RawConn conn = bench::connectRaw(database);
    long long sum = 0;
    for (size_t i = 0; i < std::size(Selects); ++i) {
        bench::RawResult result = bench::queryRaw(conn.get(), Selects[i], expectedRows[i]);
        PGresult* r = result.get();
        for (int row = 0; row < PQntuples(r); ++row)
            for (int c = 0; c < PQnfields(r); ++c) sum += PQgetlength(r, row, c);
    }
    const double ms = double(t.nsecsElapsed()) / 1e6;
    bench::check(sum > 0, "the baseline read no values");
    return ms;
}

double ours(const QString& database, int& journals, int& equipment) {
    TDM dm;
    bench::configure(*dm.Server, database);
    // The trees and their columns are built before the timer starts, so only the connect sequence
    // is timed: one column for the journal tree, three for the equipment tree and one for the
    // picker.
    TdxTreeList magTree, equipTree, picker;
    magTree.CreateColumn();
    for (int i = 0; i < 3; ++i) equipTree.CreateColumn();
    picker.CreateColumn();
    QElapsedTimer t;
    t.start();
    dm.Server->Connect();
    bench::check(dm.DBIsCorrect(), "the database lacks system tables");
    LoadSqlTokens();
    CreateRefList();
    dm.ConformsTable->Open();
    dm.UsersTable->Open();
    // Each global points at its tree before that tree is filled and is reset to nullptr before
    // return, since the trees are locals of this call.
    MagTreeCtl = &magTree;
    FillMagTree(&magTree);
    magTree.FullExpand();
    EquipTreeCtl = &equipTree;
    FillEquipTree(&equipTree);
    picker.Assign(equipTree);  // as the connection copies it
    // Timing ends before the node counts are read and the reference list is freed.
    const double ms = double(t.nsecsElapsed()) / 1e6;
    journals = magTree.AbsoluteCount();
    equipment = equipTree.AbsoluteCount();
    // FreeRefList pairs with the CreateRefList call made inside the timed span.
    FreeRefList();
    MagTreeCtl = EquipTreeCtl = nullptr;
    return ms;
}
}  // namespace

int main(int argc, char** argv) {
    bench::App app(argc, argv);
    try {
        bench::ScratchDatabase scratch("bench_trees");
        const QString& database = scratch.Name();
        {
            // Setup uses its own TDM, whose life ends with the block before any run is timed.
            TDM setup;
            bench::configure(*setup.Server, database);
            setup.Server->Connect();
            CreateDBTables(setup.Server);
            // 40 roots, each with 49 sub-journals in two levels: 2,000 journals.
            setup.Server->ExecSQL(QStringLiteral(
                "insert into mags (fullpath, description, fulldescription) "
                "select 'R' || r || '`', 'Журнал ' || r, 'Журнал ' || r || '`' from generate_series(1, 40) r"));
            setup.Server->ExecSQL(QStringLiteral(
                "insert into mags (fullpath, description, fulldescription) "
                "select 'R' || r || '`S' || s || '`', 'Смена ' || s, 'Журнал ' || r || '`Смена ' || s || '`' "
                "from generate_series(1, 40) r, generate_series(1, 7) s"));
            setup.Server->ExecSQL(QStringLiteral(
                "insert into mags (fullpath, description, fulldescription) "
                "select 'R' || r || '`S' || s || '`T' || x || '`', 'Участок ' || x, "
                "'Журнал ' || r || '`Смена ' || s || '`Участок ' || x || '`' "
                "from generate_series(1, 40) r, generate_series(1, 7) s, generate_series(1, 6) x"));
            // One conforms row for each of the 2,000 journals, all on field F1.
            setup.Server->ExecSQL(QStringLiteral(
                "insert into conforms select fullpath, 'F1', 'Поле', NULL, E'ALL=r\\r\\nU-1=r,w' from mags"));
            // 50 stations x 10 bays x 99 cells plus their parents: 50,000 rows.
            setup.Server->ExecSQL(QStringLiteral(
                "insert into equipment select 'P' || p || '`', 'Подстанция ' || p || '`', 'Подстанция ' || p, "
                "'K' || p from generate_series(1, 50) p"));
            setup.Server->ExecSQL(QStringLiteral(
                "insert into equipment select 'P' || p || '`B' || b || '`', '', 'Ячейка ' || b, ' ' "
                "from generate_series(1, 50) p, generate_series(1, 10) b"));
            // The cells make up the bulk: 50 × 10 × 99 = 49,500 rows under 500 bays and 50
            // stations.
            setup.Server->ExecSQL(QStringLiteral(
                "insert into equipment select 'P' || p || '`B' || b || '`C' || c || '`', 'x', 'Выключатель ' || c, "
                "'Q' || c from generate_series(1, 50) p, generate_series(1, 10) b, generate_series(1, 99) c"));
            setup.Server->ExecSQL(QStringLiteral("insert into persons values (1, 0, 'Иванов', NULL, NULL)"));
        }
        int journals = 0, equipment = 0;
        // The first run repairs the empty descriptions; time the later ones.
        ours(database, journals, equipment);
        std::vector<int> expectedRows;
        {
            TPgConnection counter;
            bench::configure(counter, database);
            counter.Connect();
            // Each statement's row count is found once through the project's connection by
            // wrapping it in a count(*) subquery; rawLibpq passes these counts to queryRaw.
            for (const char* sql : Selects)
                expectedRows.push_back(
                    counter.ExecScalar(QStringLiteral("select count(*) from (%1) s").arg(QLatin1String(sql))).toInt());
        }
        // Indices 3 and 6 are the equipment and journal SELECTs, so this checks the data before
        // any run is timed.
        bench::check(expectedRows[3] == EquipmentRows && expectedRows[6] == Journals,
                     "the database holds " + std::to_string(expectedRows[6]) + " journals and " +
                         std::to_string(expectedRows[3]) + " equipment rows");
        double raw = 1e18, our = 1e18;
        bench::RunTimes runs;
        // Each round runs the libpq baseline and then the connect sequence, records the pair and
        // keeps each side's minimum; the tree counts are checked in every round.
        for (int i = 0; i < bench::ServerRuns; ++i) {
            const double r = rawLibpq(database, expectedRows), o = ours(database, journals, equipment);
            runs.Add(r, o);
            raw = std::min(raw, r);
            our = std::min(our, o);
            bench::check(journals == Journals && equipment == EquipmentRows,
                         "the trees hold " + std::to_string(journals) + " journals and " + std::to_string(equipment) +
                             " equipment nodes");
        }
        // The scratch database is dropped after all rounds and before anything is printed.
        scratch.Drop();
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        runs.Print("libpq SELECTs against the connect sequence");
        std::printf("libpq SELECTs: %.1f ms, connect sequence: %.1f ms (%d journals, %d equipment rows, best of %d)\n",
                    raw, our, journals, equipment, bench::ServerRuns);
        // A ratio above 1 means the connect sequence is slower than the raw SELECTs.
        std::printf("bench_trees: ratio %.2f peak_mib %.1f\n", our / raw, double(ru.ru_maxrss) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_trees: %s\n", e.what());
        return 1;
    }
    return 0;
}
