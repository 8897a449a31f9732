/*
 * A separate, simpler model of the band rules. It walks the single page's bands over the
 * registered data sets and records each memo's text and position, for comparison with the engine's
 * prepared pages. Reference is also the expression context: it resolves fields against the band
 * being compiled or drawn, the system variables PAGE#, TOTALPAGES and LINE#, dictionary variables,
 * and the aggregates it registers while compiling memos. Run builds one Inst per band per parent,
 * then repeats whole passes, each fed the page count of the one before. print leads to draw and
 * place, with newPage and endPage for page furniture and accumulate and restart for totals.
 */
#include "tests/platform/report/BandReference.h"

#include <QHash>
#include <algorithm>
#include <memory>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/expr/Evaluator.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/model/Views.h"
#include "platform/report/prepared/Prepared.h"

namespace bandref {
namespace {

// System variables, after the dictionary's (numbered from 0).
enum { kPage = 1 << 20, kTotalPages, kLine };

// The page count read before any pass came to one: the expression gives
// no value.
struct NoCount {};

// Page header and footer are placed outside the body and never break a page.
bool isFurniture(TfrBandType t) { return t == btPageHeader || t == btPageFooter; }
bool isData(TfrBandType t) { return t == btMasterData || t == btDetailData; }
bool isDetailKind(TfrBandType t) { return t == btDetailHeader || t == btDetailData || t == btDetailFooter; }
// Kinds whose totals start again once they (and their children) printed.
bool restartsTotals(TfrBandType t) {
    return t == btGroupFooter || t == btMasterFooter || t == btDetailFooter || t == btPageFooter ||
           t == btColumnFooter;
}
// Kinds drawn in the current column (with their children).
bool flowsInColumns(TfrBandType t) {
    return t == btMasterHeader || t == btMasterData || t == btMasterFooter || t == btDetailHeader ||
           t == btDetailData || t == btDetailFooter || t == btGroupHeader || t == btGroupFooter;
}

// One object per ReferenceTexts call; its state covers one Run.
class Reference : public TfrExprContext {
public:
    explicit Reference(TfrReport& r) : report_(r) {}
    ReferenceResult Run();

    // A bare field name reads the data set of the instance in current_, or none outside any band.
    TDataSet* ResolveDataSet(const QString& name) override {
        if (name.isEmpty()) return current_ ? current_->ds : nullptr;
        return frDataSets().Find(name);
    }
    // System names match in any case. Their ids start at 1 << 20, so they never collide with
    // dictionary indices.
    int ResolveVariable(const QString& name) override {
        const QString up = name.toUpper();
        if (up == u"PAGE#") return kPage;
        if (up == u"TOTALPAGES") return kTotalPages;
        if (up == u"LINE#") return kLine;
        return report_.Dictionary()->Variables.IndexOfName(name);
    }
    QVariant VariableValue(int id) override;
    int RegisterAggregate(frx::Node* node) override;
    QVariant AggregateValue(int slot) override;

private:
    // Literal text, or an expression with its compiled node.
    struct Segment {
        QString text;
        std::shared_ptr<frx::Node> node;
    };
    // Position is relative to the band's top-left; lines are joined with line breaks.
    struct Memo {
        int left = 0, top = 0;
        std::vector<std::vector<Segment>> lines;
    };
    // A band as it prints under one parent: a child band named by two
    // parents prints (and totals) apart under each.
    struct Inst {
        TfrBand* band = nullptr;
        TfrBandType kind = btChild;   // the kind of the band at the head of its chain
        Inst* data = nullptr;         // the data band whose record and LINE# it reads
        TDataSet* ds = nullptr;
        Inst* child = nullptr;
        // False for children; only a root restarts its chain's totals after printing.
        bool root = true;
        // Set only with more than one column, for kinds that flow in columns.
        bool inColumns = false;
        std::vector<Memo> memos;
        // Slots in aggs_ registered while this instance's memos were compiled.
        std::vector<int> aggs;
        std::shared_ptr<frx::Node> condition;
        // A group header's condition text for the current group.
        QString groupValue;
        // LINE# counter, kept on data-band instances.
        int line = 0;
    };
    // Totals kept in integers. min and max stay null until the first value, and COUNT() has no
    // argument.
    struct Agg {
        frx::AggKind kind = frx::AggKind::Sum;
        const frx::Node* arg = nullptr;
        Inst* owner = nullptr;
        qint64 sum = 0, count = 0;
        QVariant min, max;
    };

    Inst* make(TfrBand* band, Inst* data, TfrBandType headKind, int depth);
    void compile(Inst* b);
    void pass();
    void run();
    void newPage(bool title);
    void endPage();
    void runMaster();
    void runDetail();
    void print(Inst* b);
    void draw(Inst* b, int x, int y);
    void place(Inst* b, int x, int y);
    void accumulate(Inst* dataBand);
    void restart(Inst* b);
    int chainHeight(const Inst* b) const;
    QString evalText(const Memo& m);
    // An expression's value; none (null) where it reaches the page count
    // and that count is not known yet, or it fails on a count that may not
    // hold (the failure then stands for the pass).
    QVariant value(const frx::Node* n);

    TfrReport& report_;
    TfrPage* page_ = nullptr;
    std::vector<std::unique_ptr<Inst>> insts_;
    std::vector<Agg> aggs_;
    // Compiled once per variable and data set, since a short field name in the text binds to the
    // reading band's data set.
    QHash<QPair<int, const void*>, std::shared_ptr<frx::Node>> variables_;
    // The instance whose record and LINE# expressions read; null between bands.
    Inst* current_ = nullptr;
    // Set only inside compile, so aggregates attach to the band being compiled.
    Inst* compiling_ = nullptr;
    Inst *title_ = nullptr, *summary_ = nullptr, *pageHeader_ = nullptr, *pageFooter_ = nullptr;
    Inst *columnHeader_ = nullptr, *columnFooter_ = nullptr, *masterHeader_ = nullptr, *master_ = nullptr;
    Inst *masterFooter_ = nullptr, *detailHeader_ = nullptr, *detail_ = nullptr, *detailFooter_ = nullptr;
    std::vector<Inst*> groupHeaders_, groupFooters_;   // footers paired by header index (or null)

    // Geometry and the cursor.
    int left_ = 0, top_ = 0, bottom_ = 0, columnWidth_ = 0, gap_ = 0, columns_ = 1;
    // totalPages_ holds the previous pass's count. pageNo_ is 1-based and keeps counting across
    // cards. columnTop_ is where columns start on the page.
    int totalPages_ = 0, pageNo_ = 0, y_ = 0, column_ = 0, columnTop_ = 0;
    int low_ = 0;   // below the lowest band drawn on the page, in any column
    // pageHasBody_: a body band printed, outside the page opening. furniture_: page header and
    // footer show only when the master has data. dataRunning_: between master data start and
    // column footer.
    bool pageHasBody_ = false, openingPage_ = false, furniture_ = true, dataRunning_ = false;
    // countKnown_: whether totalPages_ applies. readCount_: an evaluation reached TOTALPAGES.
    bool countKnown_ = false, readCount_ = false;
    QString passError_;
    std::vector<PrintedText> out_;
};

QVariant Reference::VariableValue(int id) {
    if (id == kPage) return pageNo_;
    // Marks the read even when it fails. An unknown count throws NoCount, which value turns into
    // no value.
    if (id == kTotalPages) {
        readCount_ = true;
        if (!countKnown_) throw NoCount();
        return totalPages_;
    }
    if (id == kLine) {
        const Inst* d = current_ ? (current_->data ? current_->data : current_) : nullptr;
        return d ? d->line : 0;
    }
    const TStringList& vars = report_.Dictionary()->Variables;
    // An id outside the dictionary gives null rather than failing.
    if (id < 0 || id >= vars.Count()) return QVariant();
    // Short field names in a variable read the band that uses it.
    const QPair<int, const void*> key(id, current_ ? current_->ds : nullptr);
    auto it = variables_.find(key);
    if (it == variables_.end()) it = variables_.insert(key, frx::Compile(vars.ValueFromIndex(id), *this));
    return frx::Eval(it->get(), *this);
}

// Reached through Compile while compile has set compiling_. COUNT() gets a null arg; the returned
// index is the slot AggregateValue reads.
int Reference::RegisterAggregate(frx::Node* node) {
    Agg a;
    a.kind = node->agg;
    a.arg = node->args.empty() ? nullptr : node->args.front().get();
    a.owner = compiling_;
    aggs_.push_back(a);
    compiling_->aggs.push_back(int(aggs_.size() - 1));
    return int(aggs_.size() - 1);
}

// Values 2, 5 and 8 give SUM 15, COUNT 3 and AVG 5.0; AVG with no values is 0.
QVariant Reference::AggregateValue(int slot) {
    const Agg& a = aggs_[size_t(slot)];
    switch (a.kind) {
    case frx::AggKind::Sum: return a.sum;
    case frx::AggKind::Count: return a.count;
    case frx::AggKind::Avg: return a.count ? QVariant(double(a.sum) / double(a.count)) : QVariant(0);
    case frx::AggKind::Min: return a.min;
    case frx::AggKind::Max: return a.max;
    }
    return QVariant();
}

// insts_ owns every instance, so raw pointers between them stay valid for the whole run.
Reference::Inst* Reference::make(TfrBand* band, Inst* data, TfrBandType headKind, int depth) {
    auto owned = std::make_unique<Inst>();
    Inst* b = owned.get();
    insts_.push_back(std::move(owned));
    b->band = band;
    b->kind = headKind;
    b->root = depth == 0;
    // A data band reads its own record, so its data stays null and its data set comes from its own
    // DataSet name; others inherit their data instance's set.
    b->data = isData(band->BandType) ? nullptr : data;
    b->ds = isData(band->BandType) ? frDataSets().Find(band->DataSet) : data ? data->ds : nullptr;
    b->inColumns = columns_ > 1 && flowsInColumns(headKind);
    compile(b);
    // The depth limit stops child names that loop, such as A naming B and B naming A, after eight
    // levels.
    if (!band->ChildBand.isEmpty() && depth < 8)
        if (auto* c = dynamic_cast<TfrBand*>(report_.FindObject(band->ChildBand)))
            b->child = make(c, isData(band->BandType) ? b : data, headKind, depth + 1);
    return b;
}

void Reference::compile(Inst* b) {
    // current_ makes field names bind to b's data set; compile errors propagate to Run's catch.
    compiling_ = current_ = b;
    if (!b->band->Condition.isEmpty()) b->condition = frx::Compile(b->band->Condition, *this);
    for (TfrComponent* c : b->band->Children()) {
        auto* m = dynamic_cast<TfrMemoView*>(c);
        if (!m || !m->Visible) continue;
        Memo memo;
        memo.left = m->Left;
        memo.top = m->Top;
        for (int i = 0; i < m->Memo.Count(); ++i) {
            std::vector<Segment> line;
            for (const frx::MemoSegment& s : frx::SplitMemo(m->Memo[i]))
                line.push_back({s.text, s.isExpression ? std::shared_ptr<frx::Node>(frx::Compile(s.text, *this))
                                                       : nullptr});
            memo.lines.push_back(std::move(line));
        }
        b->memos.push_back(std::move(memo));
    }
    compiling_ = current_ = nullptr;
}

ReferenceResult Reference::Run() {
    ReferenceResult result;
    const QList<TfrPage*> pages = report_.Pages();
    if (pages.size() != 1) {
        result.error = QStringLiteral("one page of bands is expected");
        return result;
    }
    page_ = pages.front();
    left_ = TfrPage::MmToPx(page_->LeftMargin);
    top_ = TfrPage::MmToPx(page_->TopMargin);
    bottom_ = page_->PageHeightPx() - TfrPage::MmToPx(page_->BottomMargin);
    columns_ = std::max(1, page_->Columns);
    gap_ = TfrPage::MmToPx(page_->ColumnGap);
    const int right = page_->PageWidthPx() - TfrPage::MmToPx(page_->RightMargin);
    // Integer division, e.g. 700 px across 2 columns with a 19 px gap gives (700 − 19) / 2 = 340.
    columnWidth_ = (right - left_ - (columns_ - 1) * gap_) / columns_;

    QList<TfrBand*> bands = page_->Bands();
    // A stable sort keeps bands of equal Top in page order. find returns the last band of a kind,
    // so with duplicates the lowest one is used.
    std::stable_sort(bands.begin(), bands.end(), [](TfrBand* a, TfrBand* b) { return a->Top < b->Top; });
    auto find = [&](TfrBandType t) -> TfrBand* {
        TfrBand* last = nullptr;
        for (TfrBand* b : bands)
            if (b->BandType == t) last = b;
        return last;
    };
    try {
        // Data bands first: every other band reads one of them.
        if (TfrBand* m = find(btMasterData)) master_ = make(m, nullptr, btMasterData, 0);
        if (TfrBand* d = find(btDetailData)) detail_ = make(d, nullptr, btDetailData, 0);
        std::vector<TfrBand*> footers;
        for (TfrBand* b : bands) {
            const TfrBandType t = b->BandType;
            if (t == btChild || isData(t)) continue;
            // Detail kinds read detail_ and all others master_, which is null when there is no
            // such band.
            Inst* i = make(b, isDetailKind(t) ? detail_ : master_, t, 0);
            switch (t) {
            case btReportTitle: title_ = i; break;
            case btReportSummary: summary_ = i; break;
            case btPageHeader: pageHeader_ = i; break;
            case btPageFooter: pageFooter_ = i; break;
            case btColumnHeader: columnHeader_ = i; break;
            case btColumnFooter: columnFooter_ = i; break;
            case btMasterHeader: masterHeader_ = i; break;
            case btMasterFooter: masterFooter_ = i; break;
            case btDetailHeader: detailHeader_ = i; break;
            case btDetailFooter: detailFooter_ = i; break;
            case btGroupHeader: groupHeaders_.push_back(i); break;
            case btGroupFooter: groupFooters_.push_back(i); break;
            default: break;
            }
        }
        // Footers pair with headers from the inside out: the footer nearest
        // the data (first in top order) closes the innermost group.
        std::vector<Inst*> paired(groupHeaders_.size(), nullptr);
        // With 3 headers and 2 footers, footer 0 goes to paired[2] and footer 1 to paired[1],
        // leaving header 0 unpaired; footers beyond the header count are dropped.
        for (size_t k = 0; k < groupFooters_.size() && k < paired.size(); ++k)
            paired[paired.size() - 1 - k] = groupFooters_[k];
        groupFooters_ = paired;
    } catch (const EReportError& e) {
        result.error = e.message();
        return result;
    }

    // The first pass does not know the page count; each pass after it
    // takes the count of the one before, and only the pass whose count
    // holds is judged.
    countKnown_ = false;
    // For example, pass 1 without a count makes 3 pages and reads the count; pass 2 with 3 makes 3
    // pages and is kept. A pass making 4 would make the next one try 4.
    for (int passes = 0; passes < 5; ++passes) {
        readCount_ = false;
        passError_.clear();
        try {
            pass();
        } catch (const EReportError& e) {
            result.error = e.message();
            return result;
        }
        const int pages = pageNo_;
        // A failure recorded against the count is reported only for the pass that is kept.
        if (countKnown_ && pages == totalPages_) {
            result.texts = out_;
            result.pages = pages;
            result.error = passError_;
            return result;
        }
        // Nothing read the count: the first pass holds as it is.
        if (!countKnown_ && !readCount_) {
            result.texts = out_;
            result.pages = pages;
            return result;
        }
        countKnown_ = true;
        totalPages_ = pages;
    }
    result.error = QStringLiteral("the page count does not settle");
    return result;
}

// A multiple report runs its page once per record of its main data set
// (once when that has none).
void Reference::pass() {
    out_.clear();
    pageNo_ = 0;
    TDataSet* cards = nullptr;
    if (report_.ReportType == rtMultiple && report_.Dataset && !report_.Dataset->DataSet.isEmpty())
        cards = frDataSets().Find(report_.Dataset->DataSet);
    if (!cards) {
        run();
        return;
    }
    cards->First();
    do {
        run();
        if (!cards->Eof()) cards->Next();
    } while (!cards->Eof());
}

// Totals, LINE# counters and group values start fresh on each run, i.e. on each card.
void Reference::run() {
    dataRunning_ = false;
    for (Agg& a : aggs_) a = Agg{a.kind, a.arg, a.owner, 0, 0, {}, {}};
    for (auto& i : insts_) i->line = 0, i->groupValue.clear();
    bool hasData = true;
    if (master_) {
        master_->ds->First();
        hasData = !master_->ds->Eof();
    }
    // With no master band, hasData stays true, so the furniture prints.
    furniture_ = hasData;
    newPage(true);
    if (master_ && hasData) runMaster();
    if (summary_) print(summary_);
    endPage();
}

int Reference::chainHeight(const Inst* b) const {
    int h = 0;
    for (; b; b = b->child) h += b->band->Height;
    return h;
}

// What a new page opens with is no part of its body: a band of it that
// does not fit is placed anyway.
void Reference::newPage(bool title) {
    // The title opens only the first page of a run; the column header repeats only while data
    // runs.
    ++pageNo_;
    y_ = low_ = top_;
    column_ = 0;
    pageHasBody_ = false;
    openingPage_ = true;
    if (title && title_) print(title_);
    if (furniture_ && pageHeader_) print(pageHeader_);
    if (dataRunning_ && columnHeader_) print(columnHeader_);
    openingPage_ = false;
    columnTop_ = y_;
}

void Reference::endPage() {
    // The column footer goes below the lowest band in any column; the page footer chain is aligned
    // to the bottom.
    if (dataRunning_ && columnFooter_) {
        place(columnFooter_, left_, low_);
        restart(columnFooter_);
    }
    if (furniture_ && pageFooter_) {
        place(pageFooter_, left_, bottom_ - chainHeight(pageFooter_));
        restart(pageFooter_);
    }
}

// A band and its children, one after another from (x, y).
void Reference::place(Inst* b, int x, int y) {
    // A chain is stacked with no break checks.
    for (Inst* i = b; i; i = i->child) {
        draw(i, x, y);
        y += i->band->Height;
    }
}

void Reference::draw(Inst* b, int x, int y) {
    Inst* keep = current_;
    current_ = b;
    // Pages are 0-based in the output. current_ is switched so the memo reads b's record, and
    // restored for a caller mid-band.
    for (const Memo& m : b->memos) out_.push_back({pageNo_ - 1, x + m.left, y + m.top, evalText(m)});
    current_ = keep;
    low_ = std::max(low_, y + b->band->Height);
}

QString Reference::evalText(const Memo& m) {
    QString text;
    for (size_t l = 0; l < m.lines.size(); ++l) {
        if (l) text += u'\n';
        // A segment with no value still prints whatever ToText gives for null.
        for (const Segment& s : m.lines[l]) text += s.node ? frx::ToText(value(s.node.get())) : s.text;
    }
    return text;
}

QVariant Reference::value(const frx::Node* n) {
    // The flag is cleared so it tells whether this expression read the count, and afterwards it is
    // or-ed with the earlier state.
    const bool readBefore = readCount_;
    readCount_ = false;
    QVariant v;
    try {
        v = frx::Eval(n, *this);
    } catch (const NoCount&) {
    } catch (const EReportError& e) {
        // A failure that did not touch the count fails the whole run through Run's catch. One that
        // did may be caused by a wrong count, so only its first message is kept and the value is
        // null.
        if (!readCount_) throw;
        if (passError_.isEmpty()) passError_ = e.message();
    }
    readCount_ = readCount_ || readBefore;
    return v;
}

void Reference::print(Inst* b) {
    const TfrBandType t = b->band->BandType;
    const int h = b->band->Height;
    // Furniture is judged by head kind, so a page header's children never break either.
    if (!isFurniture(b->kind)) {
        if (b->band->StartNewPage && pageHasBody_) {
            endPage();
            newPage(false);
        }
        // For example, bottom 1000, page footer 40, y 950 and height 20 give limit 960; 970 > 960,
        // so the band moves on.
        int limit = bottom_;
        if (furniture_ && pageFooter_) limit -= chainHeight(pageFooter_);
        if (dataRunning_ && columnFooter_) limit -= chainHeight(columnFooter_);
        // Breaking only with a body on the page lets an oversized band print on an empty page
        // instead of breaking forever.
        if (y_ + h > limit && pageHasBody_) {
            if (b->inColumns && column_ + 1 < columns_) {
                ++column_;
                y_ = columnTop_;
            } else {
                endPage();
                newPage(false);
            }
        }
    }
    // Accumulating before drawing lets a record's own band show totals that include it.
    if (isData(t)) accumulate(b);
    const int x = left_ + (b->inColumns ? column_ * (columnWidth_ + gap_) : 0);
    draw(b, x, y_);
    y_ += h;
    if (!isFurniture(b->kind) && !openingPage_) pageHasBody_ = true;
    if (b->child) print(b->child);
    // t is the band's own kind, so only a root restarts, and only after its last child printed.
    if (b->root && restartsTotals(t)) restart(b);
}

// The chain's totals start again together, once the last child printed.
void Reference::restart(Inst* b) {
    // Every aggregate in the chain is cleared, keeping its kind, argument and owner.
    for (Inst* i = b; i; i = i->child)
        for (int slot : i->aggs) {
            Agg& a = aggs_[size_t(slot)];
            a = Agg{a.kind, a.arg, a.owner, 0, 0, {}, {}};
        }
}

// A record adds to the totals of every band that reads its data band,
// where it was placed (its page number is the one it printed with).
void Reference::accumulate(Inst* dataBand) {
    for (Agg& a : aggs_) {
        // An aggregate counts a record when its owner reads this data band, directly or as a data
        // band itself.
        Inst* reads = a.owner->data ? a.owner->data : a.owner;
        if (reads != dataBand) continue;
        if (!a.arg) {
            ++a.count;
            continue;
        }
        Inst* keep = current_;
        current_ = a.owner;
        const QVariant v = value(a.arg);
        current_ = keep;
        // A null value (count unknown, or no field value) is left out of every total, COUNT
        // included.
        if (v.isNull()) continue;
        ++a.count;
        const qint64 n = v.toLongLong();
        a.sum += n;
        if (a.min.isNull() || n < a.min.toLongLong()) a.min = n;
        if (a.max.isNull() || n > a.max.toLongLong()) a.max = n;
    }
}

void Reference::runMaster() {
    TDataSet* ds = master_->ds;
    if (columnHeader_) {
        // The column header opens the data on the page the data starts on;
        // placed there (unlike on a new page) it is part of the page's body.
        print(columnHeader_);
        columnTop_ = y_;
    }
    dataRunning_ = true;
    if (masterHeader_) print(masterHeader_);
    const size_t groups = groupHeaders_.size();
    bool first = true;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        // changed is the outermost group whose value moved, and every group inside it restarts.
        // Previous A0/B0 then A0/B1 gives changed = 1; the first record gives 0.
        size_t changed = groups;
        std::vector<QString> values(groups);
        for (size_t i = 0; i < groups; ++i) {
            current_ = groupHeaders_[i];
            values[i] = frx::ToText(value(groupHeaders_[i]->condition.get()));
            current_ = nullptr;
            if (changed == groups && (first || values[i] != groupHeaders_[i]->groupValue)) changed = i;
        }
        if (!first && changed < groups) {
            // Stepping back lets the closing footers read the last record of their group before
            // moving forward again.
            ds->Prior();
            // Footers close innermost first, from the last group down to changed.
            for (size_t j = groups; j-- > changed;)
                if (groupFooters_[j]) print(groupFooters_[j]);
            ds->Next();
        }
        for (size_t j = changed; j < groups; ++j) {
            groupHeaders_[j]->groupValue = values[j];
            print(groupHeaders_[j]);
        }
        first = false;
        // The counter rises before printing, so the first record shows LINE# 1.
        ++master_->line;
        print(master_);
        if (detail_) runDetail();
    }
    // At the end, every open group closes, innermost first.
    for (size_t j = groups; j-- > 0;)
        if (groupFooters_[j]) print(groupFooters_[j]);
    if (masterFooter_) print(masterFooter_);
    // The column footer closes the data below every column, and what
    // follows spans the page below it.
    if (columnFooter_) {
        place(columnFooter_, left_, low_);
        restart(columnFooter_);
    }
    dataRunning_ = false;
    // What follows starts below the lowest column and spans the page again.
    y_ = low_;
    column_ = 0;
}

void Reference::runDetail() {
    TDataSet* ds = detail_->ds;
    // Runs the reread hook for this data set, e.g. the generator's filter on the master's current
    // KEY.
    frDataSets().Reread(frDataSets().NameOf(ds), ds);
    ds->First();
    // Without detail rows, neither detail header nor footer prints, and LINE# keeps its old value.
    if (ds->Eof()) return;
    detail_->line = 0;
    if (detailHeader_) print(detailHeader_);
    for (; !ds->Eof(); ds->Next()) {
        ++detail_->line;
        print(detail_);
    }
    if (detailFooter_) print(detailFooter_);
}

QString describe(const PrintedText& t) {
    // Shows the page 1-based.
    return QStringLiteral("page %1 (%2,%3) \"%4\"").arg(t.page + 1).arg(t.x).arg(t.y).arg(t.text);
}

}  // namespace

ReferenceResult ReferenceTexts(TfrReport& report) {
    Reference r(report);
    return r.Run();
}

// Keeps only text objects, in stored order, with the page index and the rectangle's top-left.
std::vector<PrintedText> PreparedTexts(const TfrPreparedReport& prepared) {
    std::vector<PrintedText> out;
    for (size_t p = 0; p < prepared.Pages.size(); ++p)
        for (const TfrPreparedObject& o : prepared.Pages[p].Objects)
            if (o.Kind == TfrObjectKind::Text) out.push_back({int(p), o.Rect.left(), o.Rect.top(), o.Text});
    return out;
}

QString FirstDifference(const std::vector<PrintedText>& expected, const std::vector<PrintedText>& actual) {
    // The comparison is positional, so the same texts in another order count as different.
    size_t i = 0;
    while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
    if (i == expected.size() && i == actual.size()) return QString();
    QString out = QStringLiteral("first difference at text %1:\n").arg(i + 1);
    // Shows up to three agreeing texts before, then up to three from each side. With i = 5 that
    // means texts 2 to 4 as same and 5 to 7 as expected and printed.
    const size_t from = i >= 3 ? i - 3 : 0;
    for (size_t k = from; k < i; ++k) out += QStringLiteral("  same:     %1\n").arg(describe(expected[k]));
    for (size_t k = i; k < i + 3; ++k) {
        if (k < expected.size()) out += QStringLiteral("  expected: %1\n").arg(describe(expected[k]));
        if (k < actual.size()) out += QStringLiteral("  printed:  %1\n").arg(describe(actual[k]));
    }
    return out;
}

}  // namespace bandref
