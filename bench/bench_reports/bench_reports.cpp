// Prepares a grouped report with sums over 100,000 journal records (the
// journal query opened once through TDM::OpenUserQuery) and, in the same
// run, a plain loop that formats the same values of the same data set;
// then exports the prepared report to XLSX against writing the same cells
// straight with libxlsxwriter. Prints both ratios and the peak memory; the
// last line is the prepare ratio. The server comes from
// PGHOST/PGPORT/PGUSER/PGPASSWORD (run under scripts/with-test-db).
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include "bench/BenchJournal.h"
#include "bench/BenchServer.h"
#include "forms/RepUnit_funcs.h"
#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/report/export/Exports.h"
#include "platform/report/export/TableGrid.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/model/Views.h"
#include "platform/report/prepared/Prepared.h"

namespace {
// Rows sets both the journal size and the plain loop's output size; with (g - 1) / 1000 as the
// group column it gives 100 groups of 1,000 records, e.g. records 1 to 1000 fall in group 0 and
// record 100000 in group 99.
constexpr int Rows = 100000;

// Creates a band owned by report r, sets its type, top and height, stores ds as its DataSet (empty
// unless given) and attaches it to page p.
TfrBand* band(TfrReport& r, TfrPage* p, const char* name, TfrBandType t, int top, int h, const char* ds = "") {
    auto* b = new TfrBand(&r);
    b->SetName(QString::fromLatin1(name));
    b->BandType = t, b->Top = top, b->Height = h, b->DataSet = QString::fromLatin1(ds);
    b->SetParent(p);
    return b;
}

// Adds a memo 18 units high to band b at the given left edge and width; format, empty by default,
// becomes its DisplayFormat.
TfrMemoView* memo(TfrReport& r, TfrBand* b, const char* name, const QString& text, int left, int width,
                  const QString& format = QString()) {
    auto* m = new TfrMemoView(&r);
    m->SetName(QString::fromLatin1(name));
    m->Memo.SetText(text);
    m->Left = left, m->Width = width, m->Height = 18;
    m->DisplayFormat = format;
    m->SetParent(b);
    return m;
}

// The report has a page header, a group header on STATE, a master-data band over DM.GRQuery with
// four fields, a group footer with the sum of NUM and the record count, and a page footer with
// page numbers; plainLoop leaves out the page header and footer.
void design(TfrReport& r) {
    auto* p = new TfrPage(&r);
    p->SetName(QStringLiteral("Page1"));
    memo(r, band(r, p, "PageHeader", btPageHeader, 0, 20), "Head", QStringLiteral("Журнал на [DATE]"), 0, 600);
    TfrBand* gh = band(r, p, "GroupHeader", btGroupHeader, 30, 20);
    gh->Condition = QStringLiteral("[DM.GRQuery.\"STATE\"]");
    memo(r, gh, "Group", QStringLiteral("Состояние [\"STATE\"]"), 0, 600);
    TfrBand* md = band(r, p, "MasterData", btMasterData, 60, 18, "DM.GRQuery");
    memo(r, md, "Num", QStringLiteral("[\"NUM\"]"), 0, 80);
    memo(r, md, "Object", QStringLiteral("[\"OBJECT\"]"), 80, 260);
    // This format string is the same one plainLoop passes to FormatDateTime, so both sides format
    // DATECREATE alike.
    memo(r, md, "Created", QStringLiteral("[\"DATECREATE\"]"), 340, 160, QStringLiteral("dd.mm.yyyy hh:nn"));
    memo(r, md, "State", QStringLiteral("[\"STATE\"]"), 500, 100);
    memo(r, band(r, p, "GroupFooter", btGroupFooter, 90, 20), "Total",
         QStringLiteral("Итого [SUM([DM.GRQuery.\"NUM\"])], записей [COUNT()]"), 0, 600);
    memo(r, band(r, p, "PageFooter", btPageFooter, 120, 20), "Foot",
         QStringLiteral("Страница [PAGE#] из [TOTALPAGES]"), 0, 600);
    r.ShowDialogs = false;
}

// The same values formatted by hand: the four fields of every record, the
// group totals, page numbers left out.
double plainLoop(TDataSet* q, long long& checksum) {
    QElapsedTimer t;
    t.start();
    TField* num = q->FieldByName(QStringLiteral("NUM"));
    TField* object = q->FieldByName(QStringLiteral("OBJECT"));
    TField* created = q->FieldByName(QStringLiteral("DATECREATE"));
    TField* state = q->FieldByName(QStringLiteral("STATE"));
    std::vector<QString> out;
    // Four strings per record, and the extra 1,000 holds the 100 group headers and 100 totals.
    out.reserve(size_t(Rows) * 4 + 1000);
    QString group;
    qint64 sum = 0, count = 0;
    // Starting from First means every round reads all 100,000 records, whatever position the query
    // was left at before.
    for (q->First(); !q->Eof(); q->Next()) {
        const QString g = state->DisplayText();
        // On a change of STATE the previous group's total goes out first; count is zero only
        // before the first record, so no empty total comes before the first header.
        if (g != group) {
            if (count) out.push_back(QStringLiteral("Итого %1, записей %2").arg(sum).arg(count));
            out.push_back(QStringLiteral("Состояние ") + g);
            group = g, sum = 0, count = 0;
        }
        out.push_back(num->DisplayText());
        out.push_back(object->DisplayText());
        out.push_back(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn"), created->AsDateTime()));
        out.push_back(g);
        sum += num->AsLargeInt();
        ++count;
    }
    // No change of STATE follows the last group, so its total is added after the loop.
    out.push_back(QStringLiteral("Итого %1, записей %2").arg(sum).arg(count));
    // The checksum is summed after the timer is read, so it takes no part in the measured time.
    const double ms = double(t.nsecsElapsed()) / 1e6;
    for (const QString& s : out) checksum += s.size();
    return ms;
}

double prepare(TfrReport& report, long long& checksum) {
    QElapsedTimer t;
    t.start();
    report.PrepareReport();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // Adds the object count of every prepared page to checksum after timing, as plainLoop adds its
    // string lengths.
    for (const TfrPreparedPage& p : report.PreparedReport().Pages) checksum += qint64(p.Objects.size());
    return ms;
}

// One worksheet cell: row and column from the table grid, with UTF-8 text, or a number when
// isNumber is set.
struct Cell {
    int row, col;
    QByteArray text;
    double number;
    bool isNumber;
};

// The cells the export writes, gathered beforehand.
std::vector<Cell> cellsOf(const TfrPreparedReport& r) {
    const TfrTableGrid g = TfrTableGrid::Build(r);
    std::vector<Cell> out;
    out.reserve(g.Cells.size());
    for (const TfrGridCell& c : g.Cells) {
        const QVariant& v = c.Object->Value;
        const bool n = v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int;
        out.push_back({c.Row, c.Col, n ? QByteArray() : c.Object->Text.toUtf8(), v.toDouble(), n});
    }
    return out;
}

double rawXlsx(const std::vector<Cell>& cells, const QString& file) {
    QElapsedTimer t;
    t.start();
    // The path is passed to the C library in the local 8-bit encoding; workbook_close writes the
    // file, so it falls inside the timed span.
    lxw_workbook* wb = workbook_new(file.toLocal8Bit().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    for (const Cell& c : cells) {
        if (c.isNumber) worksheet_write_number(ws, lxw_row_t(c.row), lxw_col_t(c.col), c.number, nullptr);
        else worksheet_write_string(ws, lxw_row_t(c.row), lxw_col_t(c.col), c.text.constData(), nullptr);
    }
    workbook_close(wb);
    return double(t.nsecsElapsed()) / 1e6;
}

// Times the project's XLSX export of the whole prepared report, the counterpart of rawXlsx over
// the same cells.
double ourXlsx(const TfrPreparedReport& r, const QString& file) {
    QElapsedTimer t;
    t.start();
    TfrOLEExcelExport x;
    x.ExportTo(r, file);
    return double(t.nsecsElapsed()) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    bench::App app(argc, argv);
    try {
        bench::ScratchDatabase scratch("bench_reports");
        const QString& database = scratch.Name();
        long long sumPlain = 0, sumOurs = 0;
        // Each time starts huge so that std::min takes the first round's value; the best round is
        // reported.
        double plain = 1e18, ours = 1e18, xRaw = 1e18, xOurs = 1e18;
        int pages = 0;
        {
            TDM dm;
            bench::CreateJournal(dm, database, false);
            // 100 groups of 1,000 records in recid order.
            dm.Server->ExecSQL(QStringLiteral(
                                   "insert into coretable select g, 'J`', timestamp '2024-01-01' + g * interval '1 minute', "
                                   "null, null, 'Объект ' || g, 'Запись ' || g, g, (g - 1) / 1000 "
                                   "from generate_series(1, $1) g"),
                               {PgParam{Rows}});
            dm.Server->ExecSQL(QStringLiteral("analyze"));
            TdxTreeList tree;
            TdxTreeListNode* node = bench::JournalNode(tree, QString());
            CurMagPath = QStringLiteral("J`");
            dm.OpenUserQuery(node, QString(), false, QString());
            RegisterJournalReportFunctions();
            RegisterJournalDataSets(&dm);
            TfrReport report;
            design(report);
            QTemporaryDir dir;
            // The plain loop and prepare alternate over three rounds on the same open query, and
            // each side keeps its smallest time.
            for (int i = 0; i < 3; ++i) {
                plain = std::min(plain, plainLoop(dm.GRQuery, sumPlain));
                ours = std::min(ours, prepare(report, sumOurs));
            }
            pages = report.PreparedReport().PageCount();
            const std::vector<Cell> cells = cellsOf(report.PreparedReport());
            for (int i = 0; i < 2; ++i) {
                xRaw = std::min(xRaw, rawXlsx(cells, dir.filePath(QStringLiteral("raw.xlsx"))));
                xOurs = std::min(xOurs, ourXlsx(report.PreparedReport(), dir.filePath(QStringLiteral("ours.xlsx"))));
            }
            // The block ends dm's life after the disconnect, so its connection is closed before
            // the scratch database is dropped.
            dm.Server->Disconnect();
        }
        scratch.Drop();
        struct rusage ru {};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("plain loop: %.1f ms, PrepareReport: %.1f ms (%d records, 100 groups, %d pages, best of 3)\n",
                    plain, ours, Rows, pages);
        std::printf("XLSX: libxlsxwriter directly %.1f ms, export %.1f ms (best of 2)\n", xRaw, xOurs);
        // A ratio above 1 means the project code is slower than its baseline; this line is the
        // export's, and the last line is the prepare's.
        std::printf("bench_reports_xlsx: ratio %.2f (goal 1.5 or less)\n", xOurs / xRaw);
        std::printf("bench_reports: ratio %.2f peak_mib %.1f\n", ours / plain, double(ru.ru_maxrss) / 1024.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_reports: %s\n", e.what());
        return 1;
    }
    return 0;
}
