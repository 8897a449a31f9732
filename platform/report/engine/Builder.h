#pragma once
// Builds a report's prepared pages. First every expression of the report
// is compiled (parsed and bound to its data sets), so a bad expression is
// reported before anything is built. Then all pages are laid out. Texts
// that need the total page count (TOTALPAGES, also through variables) are
// finished afterwards where they read nothing else and keep their height;
// when one also reads the record, LINE# or totals, or stretches, or a
// condition needs the count, the report is laid out again with the count
// the build before came to, until the count holds.
//
// Layout: each page gets its page header (and column header while data
// runs), bands are placed top-down and a band that does not fit starts a
// new page (or the next column); the page footer sits at the bottom of
// every page. Master data walks its data set; group headers open a group
// whenever their condition's value changes, and the group footers print
// first, seeing the group's last record. Detail data walks its data set,
// read again for each master record. Aggregates (SUM, AVG, MIN, MAX,
// COUNT) add up the records of the data band their band belongs to and
// start again after each footer that shows them. What each band kind
// prints, with which record and totals, and where, is written in
// platform/report/BANDS.md; the layout follows it. A report whose master
// data set is empty gets its title and summary only. A multiple report is
// laid out once per record of its main data set.
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/report/expr/Evaluator.h"
#include "platform/report/prepared/Prepared.h"

class TfrReport;
class TfrPage;
class TfrBand;
class TfrView;
class TfrMemoView;
class TDataSet;

// A build given up by the user. Raised by the progress callback and let
// through by the builder; whoever started the build catches it and shows
// nothing. As an abort it is silent wherever else it ends up.
class EReportCancelled : public EAbort {};

class TfrReportBuilder : public TfrExprContext {
public:
    explicit TfrReportBuilder(TfrReport* report);
    ~TfrReportBuilder() override;

    // Builds into out (replaced only when the whole build succeeded).
    // Raises EReportError.
    void Build(TfrPreparedReport& out);

    // Called after each page with the pages finished so far in this pass,
    // before each record of a data band, and now and then while an
    // expression evaluates (Poll), with the same count. What it raises
    // (EReportCancelled) ends the build; out stays as it was.
    std::function<void(int pages)> OnProgress;

    // --- TfrExprContext --------------------------------------------------------
    TDataSet* ResolveDataSet(const QString& name) override;
    int ResolveVariable(const QString& name) override;
    QVariant VariableValue(int id) override;
    int RegisterAggregate(frx::Node* node) override;
    QVariant AggregateValue(int slot) override;
    void Poll() override;

    // How many times the text of each dictionary variable (by its index in
    // the dictionary) was evaluated while building: a variable is computed
    // once for where the build stands and kept until that changes.
    std::vector<int> VariableEvaluations() const;

    struct Band;
    struct Object;
    struct Segment;
    struct Aggregate;
    struct Total;
    struct Deferred;
    struct Moment;
    struct Variable;
    struct VariableRun;
    struct BandRun;
    struct Reach;

private:
    void compile();
    void compileBand(Band& b);
    void compileObject(Band& b, TfrView* view);
    QVariant dictionaryValue(int index);
    Reach reachOf(const frx::Node* n, std::vector<int>* names = nullptr);
    Reach variableReach(int index);
    bool noteCount(const frx::Node* n);  // whether it reaches the page count
    Moment moment() const;
    int currentLine() const;
    [[noreturn]] void objectError(const QString& objectName, const QString& expression, const QString& message);
    TDataSet* mainDataSet();
    void layoutReport();
    Band* newBand();
    void layoutPage(TfrPage* page);
    void runMaster();
    void runDetail();
    void printBand(Band* b);
    void placeBand(Band* b, Band* root);
    void printColumnFooter();
    template <class F>
    bool judged(bool reachesCount, F&& eval);
    void emitBand(Band* b, int y, int x, std::vector<TfrPreparedObject>& objects);
    // Evaluates the band's objects for where the layout stands; returns
    // the band's height once its stretching objects have grown.
    int evaluateBand(Band* b, std::vector<TfrPreparedObject>& objects);
    void fillText(const Object& o, size_t index, TfrPreparedObject& p);
    QString segmentText(const Object& o, const Segment& seg, TfrPreparedObject& p);
    int textGrowth(const Object& o, const QString& text);
    QByteArray pictureData(const Object& o);
    QByteArray chartData(const Object& o);
    int stretchObjects(const Band& b, std::vector<TfrPreparedObject>& objects);
    void newPage(Band* title = nullptr);
    void endPage();
    // A record of a data band adds to every total of that band; called
    // where the record is placed, so a record moved on counts there.
    void accumulate(Band* dataBand);
    void resetAggregates(Band* root);  // null: every aggregate
    void fillTotals();
    Band* bandOf(TfrBand* band);

    struct State;
    struct Pass;
    std::unique_ptr<State> s_;   // compiled once
    std::unique_ptr<Pass> p_;    // the pass being laid out

};
