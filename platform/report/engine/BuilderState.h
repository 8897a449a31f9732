#pragma once
// The builder's working state (private to engine/).
#include <QDate>
#include <QFont>
#include <QHash>
#include <QTime>
#include <optional>

#include "platform/report/engine/Builder.h"
#include "platform/report/model/ReportModel.h"

class TfrComponent;

inline bool isDataBand(const TfrBand* b) { return b->BandType == btMasterData || b->BandType == btDetailData; }

// Footers start their totals again after they print.
inline bool resetsTotals(TfrBandType t) {
    return t == btGroupFooter || t == btMasterFooter || t == btDetailFooter || t == btPageFooter ||
           t == btColumnFooter;
}

// An object's text grows by its segments and lines; past what one object
// may show it is refused, naming the object.
inline void AppendObjectText(const QString& object, QString& text, const QString& part) {
    try {
        frx::AppendText(text, part);
    } catch (const ETextTooLong& e) {
        throw EReportError(QStringLiteral("Ошибка в объекте \"%1\": %2").arg(object, e.message()));
    }
}

struct TfrReportBuilder::Segment {
    QString text;                          // literal text, or the expression's source
    std::shared_ptr<frx::Node> node;       // null for literal text
    bool total = false;                    // needs the total page count
    bool bareField = false;                // one field: shown with its display text
};

struct TfrReportBuilder::Object {
    TfrView* view = nullptr;
    TfrObjectKind kind = TfrObjectKind::Text;
    int style = 0;
    QRect rect;
    // Text
    std::vector<std::vector<Segment>> lines;
    QString format;
    bool stretch = false;
    bool needsTotal = false;
    // Needs the count and nothing that moves on with the build, and keeps
    // its height: finished once the count is known, where it was printed.
    bool fillLater = false;
    bool singleValue = false;
    // Picture
    QByteArray picture;
    std::shared_ptr<frx::Node> pictureExpr;
    QString pictureText;          // its expression, for errors
    bool pictureCount = false;    // reaches the page count
    // Chart
    std::unique_ptr<Band> chartBand;
    std::shared_ptr<frx::Node> chartLabel, chartValue;
    bool chartCount = false;
    TfrChartData chart;
};

struct TfrReportBuilder::Band {
    TfrBand* band = nullptr;
    std::vector<Object> objects;
    TDataSet* ds = nullptr;
    Band* dataBand = nullptr;   // headers, footers, children: the data band they go with
    Band* child = nullptr;      // as the report names it
    // A band's children are its own copies, compiled for it: the first
    // hangs on the band, each on the one before; they know the band.
    Band* next = nullptr;
    Band* root = nullptr;
    std::shared_ptr<frx::Node> condition;
    bool conditionCount = false;     // the condition reaches the page count
    std::vector<size_t> rowTotals;   // data bands: the aggregates their rows add to
    size_t id = 0;              // where a pass keeps what it knows of the band
};

// An aggregate as compiled: what it adds up and where it stands.
struct TfrReportBuilder::Aggregate {
    frx::AggKind kind = frx::AggKind::Sum;
    const frx::Node* arg = nullptr;
    Band* dataBand = nullptr;
    Band* owner = nullptr;        // its argument is evaluated there
    Band* root = nullptr;         // starts again with this band
    QString object, expression;   // where it stands, for errors
    bool countReach = false;      // its argument reaches the page count
};

// An aggregate's running value in a pass.
struct TfrReportBuilder::Total {
    double sum = 0;
    qint64 isum = 0;              // the exact sum while every value is whole
    bool integral = true;
    bool overflow = false;
    qint64 count = 0;
    QVariant min, max;
};

struct TfrReportBuilder::Deferred {
    int page = 0;
    size_t index = 0;
    int pageNo = 0;
    Band* band = nullptr;
    const Object* object = nullptr;
    QStringList parts;          // every segment's text, the total ones empty
};

// Where the build stands, as far as a dictionary variable's value can
// tell: the data sets' records (any change of any data set), the page
// number and count, and the band in progress (the data set its short field
// names read, and its LINE#). The date and time are fixed for a build,
// dialog values are answered before it, and a variable's text cannot hold
// aggregates (it is compiled outside the report's compile step, which alone
// gives them their totals).
struct TfrReportBuilder::Moment {
    quint64 dataChanges = 0;
    int pageNo = 0;
    int totalPages = 0;
    const TDataSet* bandDataSet = nullptr;
    int line = 0;
    bool operator==(const Moment&) const = default;
};

// What an expression reaches, through the variables it names at any
// depth: the page count, and what moves on as the build goes (fields,
// LINE#, totals), which a text finished after the build would read wrong.
struct TfrReportBuilder::Reach {
    bool totalPages = false;
    bool buildState = false;
    Reach& operator|=(const Reach& o) {
        totalPages = totalPages || o.totalPages;
        buildState = buildState || o.buildState;
        return *this;
    }
};

// A dictionary variable as the report holds it: its text is read once for
// what it reaches.
struct TfrReportBuilder::Variable {
    bool scanned = false;
    Reach own;                 // its text alone
    std::vector<int> names;    // the variables its text names
    std::optional<Reach> reach;   // with every variable below it
};

// A dictionary variable during a pass: its value, kept for the moment it
// was computed at, and whether it is being computed (met again then, it
// uses itself).
struct TfrReportBuilder::VariableRun {
    bool known = false;
    Moment at;
    QVariant value;
    bool evaluating = false;
};

// A band during a pass.
struct TfrReportBuilder::BandRun {
    QString groupValue;
    int lineNo = 0;
};

struct PageBands {
    using Band = TfrReportBuilder::Band;
    TfrPage* page = nullptr;
    std::vector<std::unique_ptr<Band>> bands;
    Band *title = nullptr, *summary = nullptr, *pageHeader = nullptr, *pageFooter = nullptr;
    Band *columnHeader = nullptr, *columnFooter = nullptr;
    Band *masterHeader = nullptr, *masterData = nullptr, *masterFooter = nullptr;
    Band *detailHeader = nullptr, *detailData = nullptr, *detailFooter = nullptr;
    std::vector<Band*> groupHeaders, groupFooters;   // in top order
    std::vector<std::unique_ptr<Band>> children;     // every band's own children
};

// What is compiled once for a build: the bands and their objects, the
// aggregates' and variables' definitions, the styles.
struct TfrReportBuilder::State {
    TfrReport* report = nullptr;
    TfrPreparedReport proto;    // title and styles; every pass starts from it
    std::vector<PageBands> pages;
    size_t bandCount = 0;       // every Band made, charts' included
    Band* compiling = nullptr;
    QString compilingObject, compilingText;
    bool inCompile = false;
    std::vector<Aggregate> aggs;
    QList<TfrComponent*> dialogControls;
    std::vector<Variable> variables;   // by index in the dictionary
    std::vector<int> evaluations;      // of each variable, over the whole build
    QDate date;
    QTime time;
    bool needsCount = false;    // some text or condition must be built with the count
    QHash<int, QFont> fonts;
};

// One layout of the whole report: its pages, running values and cursor.
// Every pass starts from a fresh one.
struct TfrReportBuilder::Pass {
    Pass(const State& s, int totalPages, bool countKnown)
        : out(s.proto), totals(s.aggs.size()), variables(s.variables.size()), bands(s.bandCount),
          totalPages(totalPages), countKnown(countKnown) {}
    TfrPreparedReport out;
    std::vector<Deferred> deferred;
    std::vector<Deferred> pendingDeferred;   // of the band being evaluated
    std::vector<Total> totals;          // by aggregate
    std::vector<VariableRun> variables;  // by index in the dictionary
    std::vector<BandRun> bands;          // by Band::id
    PageBands* page = nullptr;
    Band* current = nullptr;
    int variableDepth = 0;
    int pageNo = 0;
    int totalPages = 0;
    bool countKnown = false;    // totalPages holds the count of a build before
    qsizetype textTotal = 0;    // characters of the texts on the pages so far
    // Layout of the page being built.
    int left = 0, top = 0, right = 0, bottom = 0;
    int y = 0;
    int lowest = 0;             // the bottom of the lowest band on the page
    int columns = 1, column = 0, columnWidth = 0, columnGap = 0, columnTop = 0;
    bool pageHasBody = false;
    // While a new page places its title, page and column header chains: they are
    // no part of its body and never break the page again (a child there
    // with StartNewPage, or a chain taller than the page, would open new
    // pages without end).
    bool opening = false;
    bool dataRunning = false;
    bool columnHeaderDone = false;
    bool furniture = true;      // page header and footer are printed
    bool anyData = false;
    bool hasMasterData = false;
    std::vector<int> grow;      // per object of the band being evaluated
    std::vector<Total> rowBefore;   // a row's totals before it, until it is placed
    // The first failure of an expression reaching the page count: raised
    // only if this pass's count holds.
    std::optional<QString> failure;
};

// Evaluates what may reach the page count. While the count is provisional
// such an expression gives nothing: in the first pass it is not evaluated;
// in a later one its failure is kept, and raised only once the pass's
// count holds. Returns whether it gave its value.
template <class F>
bool TfrReportBuilder::judged(bool reachesCount, F&& eval) {
    if (!reachesCount) {
        eval();
        return true;
    }
    if (!p_->countKnown) return false;
    try {
        eval();
        return true;
    } catch (const EReportError& e) {
        if (!p_->failure) p_->failure = e.message();
        return false;
    }
}
