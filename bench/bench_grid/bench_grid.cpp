// Opens a list form's grid over a journal of 100,000 records (the journal
// query through TDM::OpenUserQuery, the records grid shown with a column per
// field), sorts it by the date column and groups it by the state column; in
// the same run the baseline reads the same rows through raw libpq into a
// QStandardItemModel shown in a QTableView and sorts them by the same column
// through a QSortFilterProxyModel. Prints our time over the baseline's and
// the peak memory. The server comes from PGHOST/PGPORT/PGUSER/PGPASSWORD (run
// under scripts/with-test-db).
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <sys/resource.h>

#include "bench/BenchJournal.h"
#include "bench/BenchServer.h"
#include "forms/MagCtrls_grid.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/Forms.h"

namespace {
// The record count that is inserted, and the RowCount the grid must show.
constexpr int Rows = 100000;

// The baseline's query matches rows whose fullpath starts with the path in $1, joins each record's
// jt row and its journal description, and orders the rows by recid.
const char* Select =
    "select c.recid, c.fullpath, c.datecreate, c.date1, c.date2, c.object, c.comment, c.num, c.state, "
    "jt.f1, jt.f2, m.fulldescription from coretable c left join jt on jt.recid = c.recid "
    "left join mags m on m.fullpath = c.fullpath "
    "where c.recid > 0 and left(c.fullpath, length($1)) = $1 order by c.recid";

double baseline(const QString& database) {
    // The connection is opened before the timer starts, so connecting is not counted.
    bench::RawConn conn = bench::connectRaw(database);
    QElapsedTimer t;
    t.start();
    // The same path that the records are inserted under in main.
    const char* path = "J`";
    bench::RawResult result = bench::queryRaw(conn.get(), Select, Rows, 1, &path);
    PGresult* r = result.get();
    const int rows = PQntuples(r), cols = PQnfields(r);
    // The column is found by name; it selects the date conversion below and is the column the
    // proxy sorts by.
    int dateColumn = PQfnumber(r, "datecreate");
    QStandardItemModel model(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int c = 0; c < cols; ++c) {
            // NULL cells get no item at all.
            if (PQgetisnull(r, i, c)) continue;
            const char* v = PQgetvalue(r, i, c);
            QVariant value;
            // Dates become QDateTime so the proxy sorts them as times rather than as text.
            if (c == dateColumn) value = QDateTime::fromString(QString::fromLatin1(v), Qt::ISODate);
            else if (PQftype(r, c) == 23) value = QByteArray(v).toInt();
            else value = QString::fromLocal8Bit(v);
            auto* item = new QStandardItem;
            item->setData(value, Qt::DisplayRole);
            model.setItem(i, c, item);
        }
    // Frees the libpq result inside the timing, since every value has already been copied into the
    // model.
    result.reset();
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // Locale-aware comparison is used for string columns.
    proxy.setSortLocaleAware(true);
    QTableView view;
    view.setModel(&proxy);
    view.resize(900, 600);
    view.show();
    // Shows the unsorted view first, so the sort and its repaint are measured on a visible table.
    QApplication::processEvents();
    proxy.sort(dateColumn, Qt::DescendingOrder);
    // repaint paints synchronously, so drawing the sorted rows is inside the timing.
    view.viewport()->repaint();
    QApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    return ms;
}

double ours(TDM& dm, TdxTreeListNode* node, int& groups) {
    QElapsedTimer t;
    t.start();
    // Opens dm.GRQuery for the journal node, so the query's reading is inside the timing.
    dm.OpenUserQuery(node, QString(), false, QString());
    TForm form;
    form.SetBounds(0, 0, 900, 600);
    auto* source = new TDataSource(&form);
    source->SetDataSet(dm.GRQuery);
    auto* grid = new TUGrid(&form);
    grid->SetName(QStringLiteral("UGrid"));
    grid->SetParent(&form);
    grid->SetAlign(alClient);
    grid->ShowGroupPanel = true;
    grid->ZebraColors = true;
    // Creates one 70 px column per field, skipping RECID in any letter case.
    for (TField* f : dm.GRQuery->Fields()) {
        if (f->FieldName().compare(QStringLiteral("RECID"), Qt::CaseInsensitive) == 0) continue;
        auto* c = grid->CreateColumn(TdxDBGridColumn::StaticClass());
        c->SetFieldName(f->FieldName());
        c->SetWidth(70);
    }
    grid->SetDataSource(source);
    form.Show();
    QApplication::processEvents();
    // Sorts by DATECREATE first, then groups by STATE, the same date column the baseline sorts.
    grid->SetColumnSort(grid->ColumnByFieldName(QStringLiteral("DATECREATE")), csDown, false);
    grid->GroupByColumn(grid->ColumnByFieldName(QStringLiteral("STATE")));
    grid->Widget()->repaint();
    QApplication::processEvents();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // Read after the timer has stopped.
    groups = grid->ShownRowCount();
    // state is g % 10, so grouping by it should yield exactly 10 groups over all 100,000 records;
    // otherwise the run stops.
    if (grid->RowCount() != Rows || groups != 10) {
        std::fprintf(stderr, "grid shows %d records in %d groups\n", grid->RowCount(), groups);
        std::exit(1);
    }
    // Removes the grid and closes the query, so the next round opens everything again from
    // scratch.
    form.Hide();
    delete grid;
    dm.GRQuery->Close();
    return ms;
}
}  // namespace

int main(int argc, char** argv) {
    bench::App app(argc, argv);
    try {
        bench::ScratchDatabase scratch("bench_grid");
        const QString& database = scratch.Name();
        double raw = 1e18, our = 1e18;
        int groups = 0;
        {
            // The data module lives in this scope so that it is gone before the scratch database
            // is dropped.
            TDM dm;
            bench::CreateJournal(dm, database, true);
            TPgConnection* c = dm.Server;
            // Adds the two columns that the query's jt.f1 and jt.f2 read.
            c->ExecSQL(QStringLiteral("alter table jt add f1 integer, add f2 char (20)"));
            // datecreate is 2024-01-01 plus (g * 7919) % Rows minutes, for example 7919 minutes
            // for g = 1 and 15838 for g = 2. Since 7919 is prime and does not divide 100,000, the
            // dates are all distinct and out of recid order, so the sort has real work to do.
            c->ExecSQL(QStringLiteral("insert into coretable select g, 'J`', "
                                      "timestamp '2024-01-01' + ((g * 7919) % $1) * interval '1 minute', "
                                      "null, null, 'EQ' || (g % 50) || '`', 'Запись ' || g, g, g % 10 "
                                      "from generate_series(1, $1) g"),
                       {PgParam{Rows}});
            // Gives every record a jt row, with f1 = g % 7 and f2 = 'K' followed by g.
            c->ExecSQL(QStringLiteral("insert into jt select g, g % 7, 'K' || g from generate_series(1, $1) g"),
                       {PgParam{Rows}});
            // Collects planner statistics on the freshly filled tables before anything is timed.
            c->ExecSQL(QStringLiteral("analyze"));
            dm.ConformsTable->Refresh();
            TdxTreeList tree;
            TdxTreeListNode* node = bench::JournalNode(tree, QStringLiteral("JT"));
            // Alternates the two sides and keeps each side's best of three.
            for (int i = 0; i < 3; ++i) {
                raw = std::min(raw, baseline(database));
                our = std::min(our, ours(dm, node, groups));
            }
            // Disconnects before the data module is destroyed and before the database is dropped.
            dm.Server->Disconnect();
        }
        scratch.Drop();
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("baseline (libpq, QStandardItemModel, QSortFilterProxyModel sort): %.1f ms; "
                    "list grid opened, sorted and grouped into %d groups: %.1f ms (%d records, best of 3)\n",
                    raw, groups, our, Rows);
        // A ratio above 1 means the list grid took longer than the plain Qt model and view.
        std::printf("bench_grid: ratio %.2f peak_mib %.1f\n", our / raw, double(ru.ru_maxrss) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_grid: %s\n", e.what());
        return 1;
    }
    return 0;
}
