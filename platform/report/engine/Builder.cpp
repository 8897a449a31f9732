/*
 * Turns a report model into a prepared report. Build first checks and compiles every page's bands
 * and visible objects into expression trees. It then lays the pages out once per record of the
 * main data set; when a text or condition depends on TOTALPAGES, it repeats the layout with the
 * previous pass's page count until that count holds. Compiled bands, aggregates and variable
 * caches live in s_, while the page number, totals and output of one pass live in p_, which is
 * replaced for each pass. The builder is also the expression context: it resolves data sets and
 * system, dialog and dictionary variables to ids, and answers their values and aggregate totals.
 * Texts that need only the page count are filled in at the end by fillTotals.
 */
#include "platform/report/engine/Builder.h"

#include <QDateTime>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/engine/BuilderState.h"
#include "platform/report/model/DialogControls.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/model/Views.h"

namespace {
// System variables take ids 0..4; dialog controls start at kDialogBase and dictionary variables at
// kDictionaryBase. ResolveVariable returns -1 for a name that is none of these, so dictionary
// variable 3 becomes 100003 and the second dialog control becomes 101.
enum SystemVariable { svPage, svTotalPages, svDate, svTime, svLine };
constexpr int kDialogBase = 100;
constexpr int kDictionaryBase = 100000;
constexpr int kMaxVariableDepth = 256;

// Laying out again with the count the build before came to settles in a
// pass or two; a count still moving after this many is taken to move for
// ever (each count gives another).
constexpr int kMaxCountPasses = 4;

// Every band has its children copied for it, so bands naming each other in
// a long chain would copy it over and over; real reports have a few.
constexpr size_t kMaxChildCopies = 10000;

// Copies font, alignments, word wrap, frame and fill into a prepared style, which compileObject
// registers through AddStyle.
TfrPreparedStyle memoStyle(const TfrMemoView* m) {
    TfrPreparedStyle s;
    s.FontName = m->Font.Name();
    s.FontHeight = m->Font.Height();
    s.FontColor = m->Font.Color();
    s.FontStyle = quint8(m->Font.Style());
    s.Alignment = quint8(m->Alignment);
    s.VAlignment = quint8(m->VAlignment);
    s.WordWrap = m->WordWrap;
    s.Frame = quint8(m->Frame);
    s.FrameWidth = m->FrameWidth;
    s.FrameColor = m->FrameColor;
    s.FillColor = m->FillColor;
    return s;
}

// Every view gives frame and fill; only line and shape views add a line width and colour, and the
// rest keep the style's defaults.
TfrPreparedStyle viewStyle(const TfrView* v) {
    TfrPreparedStyle s;
    s.Frame = quint8(v->Frame);
    s.FrameWidth = v->FrameWidth;
    s.FrameColor = v->FrameColor;
    s.FillColor = v->FillColor;
    if (auto* l = dynamic_cast<const TfrLineView*>(v)) s.LineWidth = l->LineWidth, s.LineColor = l->LineColor;
    if (auto* sh = dynamic_cast<const TfrShapeView*>(v)) s.LineWidth = sh->LineWidth, s.LineColor = sh->LineColor;
    return s;
}

// Sizes beyond any real report, within what a prepared page holds: paper
// of up to 26 m is 98268 pixels.
constexpr int kMaxPaperMm = 26000;
constexpr int kMaxColumns = 100;

// Both bounds are inclusive. A value outside them throws EReportError naming the object, the
// property and the allowed range.
void checkRange(const QString& owner, const char* property, qint64 value, qint64 low, qint64 high) {
    if (value < low || value > high)
        throw EReportError(QStringLiteral("Объект \"%1\": %2 = %3 вне допустимых пределов %4..%5")
                               .arg(owner, QLatin1String(property))
                               .arg(value)
                               .arg(low)
                               .arg(high));
}

// Paper must be at least 1 mm on each side, while margins and the column gap may be 0 and columns
// run from 0 to 100.
void checkPage(const TfrPage* p) {
    const QString& n = p->Name();
    checkRange(n, "PaperWidth", p->PaperWidth, 1, kMaxPaperMm);
    checkRange(n, "PaperHeight", p->PaperHeight, 1, kMaxPaperMm);
    checkRange(n, "LeftMargin", p->LeftMargin, 0, kMaxPaperMm);
    checkRange(n, "TopMargin", p->TopMargin, 0, kMaxPaperMm);
    checkRange(n, "RightMargin", p->RightMargin, 0, kMaxPaperMm);
    checkRange(n, "BottomMargin", p->BottomMargin, 0, kMaxPaperMm);
    checkRange(n, "Columns", p->Columns, 0, kMaxColumns);
    checkRange(n, "ColumnGap", p->ColumnGap, 0, kMaxPaperMm);
}

// A band's Top may be negative down to -MaxPagePx, but its Height must not be.
void checkBand(const TfrBand* b) {
    constexpr int px = TfrPreparedReport::MaxPagePx;
    checkRange(b->Name(), "Top", b->Top, -px, px);
    checkRange(b->Name(), "Height", b->Height, 0, px);
}

// Position and size may be negative within the page bound; frame and line widths must be
// non-negative. A memo's font height is checked symmetrically, since it may be negative.
void checkView(const TfrView* v) {
    constexpr int px = TfrPreparedReport::MaxPagePx;
    constexpr int lw = TfrPreparedReport::MaxLineWidth;
    const QString& n = v->Name();
    checkRange(n, "Left", v->Left, -px, px);
    checkRange(n, "Top", v->Top, -px, px);
    checkRange(n, "Width", v->Width, -px, px);
    checkRange(n, "Height", v->Height, -px, px);
    checkRange(n, "FrameWidth", v->FrameWidth, 0, lw);
    if (auto* l = dynamic_cast<const TfrLineView*>(v)) checkRange(n, "LineWidth", l->LineWidth, 0, lw);
    if (auto* sh = dynamic_cast<const TfrShapeView*>(v)) checkRange(n, "LineWidth", sh->LineWidth, 0, lw);
    if (auto* m = dynamic_cast<const TfrMemoView*>(v))
        checkRange(n, "Font.Height", m->Font.Height(), -TfrPreparedReport::MaxFontHeight,
                   TfrPreparedReport::MaxFontHeight);
}

// Which data band a band's short field references and aggregates belong to.
bool belongsToDetail(TfrBandType t) { return t == btDetailHeader || t == btDetailData || t == btDetailFooter; }
}  // namespace

// The builder owns its long-lived state; the per-pass state p_ is only created by Build.
TfrReportBuilder::TfrReportBuilder(TfrReport* report) : s_(std::make_unique<State>()) { s_->report = report; }
TfrReportBuilder::~TfrReportBuilder() = default;

// --- context -------------------------------------------------------------------------

TDataSet* TfrReportBuilder::ResolveDataSet(const QString& name) {
    // An empty name means the data set of the band being processed, or null outside any band.
    if (name.isEmpty()) return p_->current ? p_->current->ds : nullptr;
    // A data set disabled in the dictionary is answered like an unknown one, with null; callers
    // turn that into their own error.
    if (!s_->report->Dictionary()->DataSetEnabled(name)) return nullptr;
    TDataSet* ds = frDataSets().Find(name);
    // Inactive data sets are opened on first use, and an open failure is rethrown as a report
    // error carrying the data set's name.
    if (ds && !ds->Active()) {
        try {
            ds->Open();
        } catch (const Exception& e) {
            throw EReportError(QStringLiteral("Набор данных %1 не открывается: %2").arg(name, e.message()));
        }
    }
    return ds;
}

// Matching is case-insensitive and follows a fixed order. System names are checked first, so a
// dialog control or dictionary variable named PAGE is never reached; dialog controls are checked
// before dictionary variables.
int TfrReportBuilder::ResolveVariable(const QString& name) {
    const QString up = name.toUpper();
    if (up == u"PAGE#" || up == u"PAGE") return svPage;
    if (up == u"TOTALPAGES") return svTotalPages;
    if (up == u"DATE") return svDate;
    if (up == u"TIME") return svTime;
    if (up == u"LINE#" || up == u"LINE") return svLine;
    for (int i = 0; i < s_->dialogControls.size(); ++i)
        if (s_->dialogControls[i]->Name().compare(name, Qt::CaseInsensitive) == 0) return kDialogBase + i;
    const TStringList& vars = s_->report->Dictionary()->Variables;
    const int i = vars.IndexOfName(name);
    if (i >= 0) return kDictionaryBase + i;
    return -1;
}

// Ids are routed by range. An id at or above kDictionaryBase is a dictionary index, and one in the
// dialog range past the control list gives null. A dialog component that is not a TfrControl also
// gives null.
QVariant TfrReportBuilder::VariableValue(int id) {
    switch (id) {
    case svPage: return p_->pageNo;
    case svTotalPages: return p_->totalPages;
    case svDate: return s_->date;
    case svTime: return s_->time;
    case svLine: return currentLine();
    default: break;
    }
    if (id >= kDictionaryBase) return dictionaryValue(id - kDictionaryBase);
    if (id >= kDialogBase && id - kDialogBase < s_->dialogControls.size())
        if (auto* c = dynamic_cast<TfrControl*>(s_->dialogControls[id - kDialogBase])) return c->Value();
    return QVariant();
}

// LINE# is the row counter of the data band the current band reads, or of the current band itself
// when it is a data band, since data bands have no dataBand. Outside any band it is 0.
int TfrReportBuilder::currentLine() const {
    const Band* b = p_->current ? (p_->current->dataBand ? p_->current->dataBand : p_->current) : nullptr;
    return b ? p_->bands[b->id].lineNo : 0;
}

// Equal moments mean that nothing a variable could read has moved: no data set change, the same
// page, page count, data set and line.
TfrReportBuilder::Moment TfrReportBuilder::moment() const {
    return {TDataSet::Changes(), p_->pageNo, p_->totalPages, p_->current ? p_->current->ds : nullptr,
            currentLine()};
}

// Variables that use each other many times over would be computed again at
// every use, exponentially often; so each is computed once for where the
// build stands. Library functions, like the built-in ones, give the same
// value for the same arguments.
QVariant TfrReportBuilder::dictionaryValue(int index) {
    // An index beyond the dictionary or the per-pass cache yields a null value rather than an
    // error.
    const TStringList& vars = s_->report->Dictionary()->Variables;
    if (index >= vars.Count() || size_t(index) >= p_->variables.size()) return QVariant();
    VariableRun& v = p_->variables[size_t(index)];
    // The evaluating flag catches a variable reaching itself, directly or through others, before
    // it can recurse.
    if (v.evaluating)
        throw EExprError(QStringLiteral("Переменная %1 ссылается сама на себя").arg(vars.Names(index)));
    const Moment now = moment();
    // Example: a variable used twice in one memo on the same row is computed once, and the second
    // use returns the cached value.
    if (v.known && v.at == now) return v.value;
    // A chain this long is refused by its name, well before the evaluator's
    // bound on the stack would stop it without one.
    if (p_->variableDepth >= kMaxVariableDepth)
        throw EExprError(QStringLiteral("Переменная %1: цепочка вложенных переменных длиннее %2")
                             .arg(vars.Names(index))
                             .arg(kMaxVariableDepth));
    // The Leave guard restores depth and flag even when Calc throws, so a failed variable is not
    // left marked as in progress.
    ++p_->variableDepth;
    v.evaluating = true;
    struct Leave {
        int& depth;
        bool& evaluating;
        ~Leave() {
            --depth;
            evaluating = false;
        }
    } leave{p_->variableDepth, v.evaluating};
    // Counts real computations only, not cache hits; VariableEvaluations exposes these counts.
    ++s_->evaluations[size_t(index)];
    QVariant value = frParser.Calc(vars.ValueFromIndex(index), *this);
    // Not kept when computing it moved the build on (its text opened a
    // data set).
    if (moment() == now) {
        v.known = true;
        v.at = now;
        v.value = value;
    }
    return value;
}

std::vector<int> TfrReportBuilder::VariableEvaluations() const {
    return s_->evaluations;
}

// Bound nodes carry their variable; a variable's own text is only parsed,
// so its names are looked up here (one that is no variable is a field).
TfrReportBuilder::Reach TfrReportBuilder::reachOf(const frx::Node* n, std::vector<int>* names) {
    Reach r;
    std::vector<const frx::Node*> pending;
    if (n) pending.push_back(n);
    while (!pending.empty()) {
        const frx::Node* cur = pending.back();
        pending.pop_back();
        for (const frx::NodePtr& a : cur->args) pending.push_back(a.get());
        if (cur->kind == frx::Node::Field || cur->kind == frx::Node::Aggregate) r.buildState = true;
        if (cur->kind != frx::Node::Name) continue;
        const int id = cur->variable >= 0 ? cur->variable : ResolveVariable(cur->name);
        if (id == svTotalPages) r.totalPages = true;
        else if (id == svLine || id < 0) r.buildState = true;
        else if (id < kDictionaryBase) continue;
        else if (names) names->push_back(id - kDictionaryBase);
        else r |= variableReach(id - kDictionaryBase);
    }
    return r;
}

// Computes a variable's reach through every variable it uses, transitively; seen stops cycles.
// Each variable's own text is parsed and scanned once (scanned), and only the asked-for variable
// caches the combined result. Example: if A uses B and B uses TOTALPAGES, A's reach has totalPages
// set.
TfrReportBuilder::Reach TfrReportBuilder::variableReach(int index) {
    const TStringList& vars = s_->report->Dictionary()->Variables;
    if (index >= vars.Count() || size_t(index) >= s_->variables.size()) return {};
    if (s_->variables[size_t(index)].reach) return *s_->variables[size_t(index)].reach;
    Reach r;
    std::vector<bool> seen(s_->variables.size());
    std::vector<int> pending{index};
    while (!pending.empty()) {
        const size_t i = size_t(pending.back());
        pending.pop_back();
        if (i >= seen.size() || seen[i]) continue;
        seen[i] = true;
        Variable& v = s_->variables[i];
        if (!v.scanned) {
            v.scanned = true;
            // A text that does not parse reaches nothing: using it says
            // what is wrong with it.
            try {
                const frx::NodePtr tree = frx::Parse(vars.ValueFromIndex(int(i)));
                v.own = reachOf(tree.get(), &v.names);
            } catch (const EReportError&) {
            }
        }
        r |= v.own;
        pending.insert(pending.end(), v.names.begin(), v.names.end());
    }
    s_->variables[size_t(index)].reach = r;
    return r;
}

// Any expression found to need the page count makes Build run the counting passes.
bool TfrReportBuilder::noteCount(const frx::Node* n) {
    const bool reaches = reachOf(n).totalPages;
    if (reaches) s_->needsCount = true;
    return reaches;
}

// Outside compiling, or with no band being compiled, the base context handles the aggregate.
// Otherwise it is tied to a data band: the band's own data band, or the band itself when it is a
// top-level data band. Child copies count the rows of their root's data band. The returned slot
// indexes both s_->aggs and each pass's totals.
int TfrReportBuilder::RegisterAggregate(frx::Node* node) {
    Band* owner = s_->compiling;
    if (!s_->inCompile || !owner) return TfrExprContext::RegisterAggregate(node);
    Band* data = owner->dataBand;
    if (!owner->root && owner->band && isDataBand(owner->band)) data = owner;
    if (!data)
        throw EExprError(QStringLiteral("Агрегатная функция %1 вне бэнда, связанного с данными").arg(node->name),
                         node->pos);
    Aggregate a;
    a.kind = node->agg;
    a.arg = node->args.empty() ? nullptr : node->args.front().get();
    a.dataBand = data;
    a.owner = owner;
    a.root = owner->root ? owner->root : owner;
    a.object = s_->compilingObject;
    a.expression = s_->compilingText;
    a.countReach = a.arg && reachOf(a.arg).totalPages;
    s_->aggs.push_back(a);
    return int(s_->aggs.size() - 1);
}

// SUM returns the integer total while every value was an integer, and the double total otherwise;
// an integer overflow throws only when the sum is read. AVG of no rows is 0, and MIN or MAX of no
// rows is null.
QVariant TfrReportBuilder::AggregateValue(int slot) {
    const Aggregate& def = s_->aggs.at(size_t(slot));
    const Total& a = p_->totals.at(size_t(slot));
    switch (def.kind) {
    case frx::AggKind::Count: return a.count;
    case frx::AggKind::Sum:
        if (!a.integral) return a.sum;
        if (a.overflow) throw EExprError(QStringLiteral("Сумма вне диапазона целых чисел"));
        return a.isum;
    case frx::AggKind::Avg: return a.count ? QVariant(a.sum / double(a.count)) : QVariant(0);
    case frx::AggKind::Min: return a.min;
    case frx::AggKind::Max: return a.max;
    }
    return QVariant();
}

// Reports the index of the last page being built, never below 0, and 0 before any pass exists.
void TfrReportBuilder::Poll() {
    if (OnProgress) OnProgress(p_ ? qMax(0, int(p_->out.Pages.size()) - 1) : 0);
}

// Walks the aggregates attached to this data band by compile; an aggregate without an argument
// counts rows. Its argument is evaluated with current set to the band that owns it, so short field
// names resolve as in that band; current is restored both on error and afterwards.
void TfrReportBuilder::accumulate(Band* dataBand) {
    for (size_t slot : dataBand->rowTotals) {
        const Aggregate& def = s_->aggs[slot];
        Total& a = p_->totals[slot];
        if (!def.arg) {
            ++a.count;
            continue;
        }
        Band* keep = p_->current;
        p_->current = def.owner;
        QVariant v;
        const bool given = judged(def.countReach, [&] {
            try {
                v = frx::Eval(def.arg, *this);
            } catch (const EReportError& e) {
                p_->current = keep;
                objectError(def.object.isEmpty() ? def.owner->band->Name() : def.object, def.expression,
                            e.message());
            }
        });
        p_->current = keep;
        // A row whose value judged does not give, or whose value is null, adds nothing, not even
        // to COUNT with an argument.
        if (!given || v.isNull()) continue;
        ++a.count;
        if (def.kind == frx::AggKind::Sum || def.kind == frx::AggKind::Avg) {
            a.sum += frx::ToNumber(v);
            const int type = v.typeId();
            // Non-numbers, doubles, floats and unsigned 64-bit values turn the result into the
            // double sum. Example: adding 1 then 2.5 gives 3.5 as a double, while 1 then 2 stays
            // the integer 3.
            if (!frx::IsNumber(v) || type == QMetaType::Double || type == QMetaType::Float ||
                type == QMetaType::ULongLong)
                a.integral = false;
            else if (!a.overflow && __builtin_add_overflow(a.isum, v.toLongLong(), &a.isum))
                a.overflow = true;
        } else if (def.kind == frx::AggKind::Min || def.kind == frx::AggKind::Max) {
            // The comparison is numeric when the new value is a number and by text otherwise; the
            // first non-null value always sets MIN or MAX.
            const bool num = frx::IsNumber(v);
            auto less = [num](const QVariant& x, const QVariant& y) {
                return num ? frx::ToNumber(x) < frx::ToNumber(y) : frx::ToText(x) < frx::ToText(y);
            };
            if (def.kind == frx::AggKind::Min && (a.min.isNull() || less(v, a.min))) a.min = v;
            if (def.kind == frx::AggKind::Max && (a.max.isNull() || less(a.max, v))) a.max = v;
        }
    }
}

// A null root clears every total; otherwise only the aggregates whose root band matches are
// cleared.
void TfrReportBuilder::resetAggregates(Band* root) {
    for (size_t slot = 0; slot < s_->aggs.size(); ++slot)
        if (!root || s_->aggs[slot].root == root) p_->totals[slot] = Total();
}

// Always throws; the message names the object and the expression text being compiled or evaluated.
[[noreturn]] void TfrReportBuilder::objectError(const QString& objectName, const QString& expression,
                                                const QString& message) {
    throw EReportError(
        QStringLiteral("Ошибка в объекте \"%1\", выражение \"%2\": %3").arg(objectName, expression, message));
}

// --- compiling -------------------------------------------------------------------------

TfrReportBuilder::Band* TfrReportBuilder::bandOf(TfrBand* band) {
    for (PageBands& p : s_->pages)
        for (auto& b : p.bands)
            if (b->band == band) return b.get();
    return nullptr;
}

// Dialog controls are gathered in order first, since their position is their variable id.
void TfrReportBuilder::compile() {
    s_->inCompile = true;
    for (TfrDialogPage* dp : s_->report->DialogPages())
        for (TfrComponent* c : dp->Children()) s_->dialogControls.append(c);
    for (TfrPage* page : s_->report->Pages()) {
        checkPage(page);
        PageBands pb;
        pb.page = page;
        QList<TfrBand*> bands = page->Bands();
        for (TfrBand* band : bands) checkBand(band);
        // A stable sort keeps bands with equal Top in page order. For single-slot types such as
        // the title, the last band of that type wins.
        std::stable_sort(bands.begin(), bands.end(), [](TfrBand* a, TfrBand* b) { return a->Top < b->Top; });
        for (TfrBand* band : bands) {
            Band* raw = newBand();
            raw->band = band;
            pb.bands.emplace_back(raw);
            switch (band->BandType) {
            case btReportTitle: pb.title = raw; break;
            case btReportSummary: pb.summary = raw; break;
            case btPageHeader: pb.pageHeader = raw; break;
            case btPageFooter: pb.pageFooter = raw; break;
            case btColumnHeader: pb.columnHeader = raw; break;
            case btColumnFooter: pb.columnFooter = raw; break;
            case btMasterHeader: pb.masterHeader = raw; break;
            case btMasterData: pb.masterData = raw; break;
            case btMasterFooter: pb.masterFooter = raw; break;
            case btDetailHeader: pb.detailHeader = raw; break;
            case btDetailData: pb.detailData = raw; break;
            case btDetailFooter: pb.detailFooter = raw; break;
            case btGroupHeader: pb.groupHeaders.push_back(raw); break;
            case btGroupFooter: pb.groupFooters.push_back(raw); break;
            case btChild: break;
            }
        }
        s_->pages.push_back(std::move(pb));
    }
    // The total number of bands bounds any chain that has no cycle.
    size_t bandCount = 0;
    for (const PageBands& pb : s_->pages) bandCount += pb.bands.size();
    for (PageBands& pb : s_->pages) {
        p_->page = &pb;
        // Data sets first: every band's short references need them.
        for (Band* data : {pb.masterData, pb.detailData}) {
            if (!data) continue;
            const QString name = data->band->DataSet.trimmed();
            if (name.isEmpty()) continue;
            data->ds = ResolveDataSet(name);
            if (!data->ds)
                throw EReportError(QStringLiteral("Бэнд \"%1\": неизвестный или недоступный набор данных %2")
                                       .arg(data->band->Name(), name));
        }
        for (auto& b : pb.bands) {
            if (isDataBand(b->band)) continue;
            // Detail headers and footers read the detail data band; every other non-data band,
            // group bands included, reads the master data band, or none when the page lacks it.
            b->dataBand = belongsToDetail(b->band->BandType) ? pb.detailData : pb.masterData;
            if (b->dataBand) b->ds = b->dataBand->ds;
        }
        for (auto& b : pb.bands) {
            if (b->band->ChildBand.isEmpty()) continue;
            // Child names are looked up across the whole report, but only bands on some page are
            // accepted.
            auto* child = dynamic_cast<TfrBand*>(s_->report->FindObject(b->band->ChildBand));
            b->child = child ? bandOf(child) : nullptr;
            if (!b->child)
                throw EReportError(QStringLiteral("Бэнд \"%1\": нет дочернего бэнда %2")
                                       .arg(b->band->Name(), b->band->ChildBand));
        }
    }
    // A band printed as its own child (directly or down a chain) would
    // print for ever.
    for (const PageBands& pb : s_->pages)
        for (const auto& b : pb.bands) {
            // A chain longer than the band count must revisit a band, which proves a cycle.
            size_t steps = 0;
            for (const Band* c = b->child; c; c = c->child)
                if (++steps > bandCount)
                    throw EReportError(QStringLiteral("Бэнд \"%1\": дочерние бэнды образуют цикл (%2)")
                                           .arg(b->band->Name(), b->band->ChildBand));
        }
    for (PageBands& pb : s_->pages) {
        p_->page = &pb;
        // Each band gets its own copies of its children, compiled for it:
        // they read its record and LINE# and add up its rows, so a child
        // named by two bands reads the one it follows.
        std::vector<const Band*> chained;
        size_t copies = 0;
        // Copies are counted per page. The data band for a copy is its root when the root is a
        // data band, and otherwise the root's data band.
        for (auto& root : pb.bands) {
            if (root->band->BandType == btChild) continue;
            Band* data = isDataBand(root->band) ? root.get() : root->dataBand;
            Band* last = root.get();
            for (const Band* t = root->child; t; t = t->child) {
                if (++copies > kMaxChildCopies)
                    throw EReportError(QStringLiteral("Бэнд \"%1\": в цепочках дочерних бэндов больше %2 бэндов")
                                           .arg(root->band->Name())
                                           .arg(kMaxChildCopies));
                Band* c = newBand();
                c->band = t->band;
                c->root = root.get();
                c->dataBand = data;
                c->ds = data ? data->ds : nullptr;
                pb.children.emplace_back(c);
                last->next = c;
                last = c;
                chained.push_back(t);
            }
        }
        // A child band that appears in some chain is compiled only through its copies; child bands
        // named by no chain are compiled on their own.
        for (auto& b : pb.bands)
            if (b->band->BandType != btChild || std::find(chained.begin(), chained.end(), b.get()) == chained.end())
                compileBand(*b);
        for (auto& c : pb.children) compileBand(*c);
    }
    // Runs after every page is compiled, so each slot joins its data band's rowTotals exactly
    // once, in slot order.
    for (size_t slot = 0; slot < s_->aggs.size(); ++slot) s_->aggs[slot].dataBand->rowTotals.push_back(slot);
    s_->inCompile = false;
    s_->compiling = nullptr;
}

// current is set to the band so that short field names in its expressions bind to its data set.
void TfrReportBuilder::compileBand(Band& b) {
    s_->compiling = &b;
    p_->current = &b;
    if (b.band->BandType == btGroupHeader) {
        const QString cond = b.band->Condition.trimmed();
        // A group header without a condition is an error. Square brackets around the condition are
        // stripped, so "[Customer]" compiles as Customer, while errors still quote the original
        // text.
        if (cond.isEmpty()) objectError(b.band->Name(), cond, QStringLiteral("не задано условие группы"));
        try {
            QString text = cond;
            if (text.startsWith(u'[') && text.endsWith(u']')) text = text.mid(1, text.size() - 2);
            s_->compilingObject = b.band->Name();
            s_->compilingText = cond;
            b.condition = frx::Compile(text, *this);
            b.conditionCount = noteCount(b.condition.get());
        } catch (const EReportError& e) {
            objectError(b.band->Name(), cond, e.message());
        }
    }
    // Views that are not visible, and children that are not views, produce no object.
    for (TfrComponent* c : b.band->Children())
        if (auto* v = dynamic_cast<TfrView*>(c))
            if (v->Visible) compileObject(b, v);
}

void TfrReportBuilder::compileObject(Band& b, TfrView* view) {
    checkView(view);
    Object o;
    o.view = view;
    o.rect = QRect(view->Left, view->Top, view->Width, view->Height);
    QString current;
    // Records the object and text for RegisterAggregate and for error messages, and turns compile
    // errors into object errors.
    auto compileText = [&](const QString& text) -> std::shared_ptr<frx::Node> {
        current = text;
        s_->compilingObject = view->Name();
        s_->compilingText = text;
        try {
            return frx::Compile(text, *this);
        } catch (const EReportError& e) {
            objectError(view->Name(), text, e.message());
        }
    };
    if (auto* m = dynamic_cast<TfrMemoView*>(view)) {
        o.kind = TfrObjectKind::Text;
        o.style = s_->proto.AddStyle(memoStyle(m));
        o.format = m->DisplayFormat;
        // A memo stretches only when both it and its band are marked stretched.
        o.stretch = m->Stretched && b.band->Stretched;
        bool readsBuild = false;
        for (int i = 0; i < m->Memo.Count(); ++i) {
            std::vector<frx::MemoSegment> parts;
            try {
                parts = frx::SplitMemo(m->Memo[i]);
            } catch (const EReportError& e) {
                objectError(view->Name(), m->Memo[i], e.message());
            }
            std::vector<Segment> line;
            for (const frx::MemoSegment& p : parts) {
                Segment seg;
                seg.text = p.text;
                if (p.isExpression) {
                    seg.node = compileText(p.text);
                    const Reach reach = reachOf(seg.node.get());
                    seg.total = reach.totalPages;
                    seg.bareField = seg.node->kind == frx::Node::Field;
                    o.needsTotal = o.needsTotal || seg.total;
                    readsBuild = readsBuild || (seg.total && reach.buildState);
                }
                line.push_back(std::move(seg));
            }
            o.lines.push_back(std::move(line));
        }
        // An object whose page-count parts read no build state and does not stretch is filled by
        // fillTotals after layout. Any other use of the page count needs the counting passes.
        o.fillLater = o.needsTotal && !readsBuild && !o.stretch;
        if (o.needsTotal && !o.fillLater) s_->needsCount = true;
        // True only for exactly one line holding exactly one expression segment.
        o.singleValue = o.lines.size() == 1 && o.lines[0].size() == 1 && o.lines[0][0].node;
    } else if (auto* p = dynamic_cast<TfrPictureView*>(view)) {
        o.kind = TfrObjectKind::Picture;
        o.style = s_->proto.AddStyle(viewStyle(view));
        o.picture = p->Picture;
        // Brackets around DataField are stripped as for group conditions.
        if (!p->DataField.trimmed().isEmpty()) {
            QString text = p->DataField.trimmed();
            if (text.startsWith(u'[') && text.endsWith(u']')) text = text.mid(1, text.size() - 2);
            o.pictureExpr = compileText(text);
            o.pictureText = text;
            o.pictureCount = noteCount(o.pictureExpr.get());
        }
    } else if (auto* l = dynamic_cast<TfrLineView*>(view)) {
        (void)l;
        o.kind = TfrObjectKind::Line;
        o.style = s_->proto.AddStyle(viewStyle(view));
    } else if (auto* sh = dynamic_cast<TfrShapeView*>(view)) {
        o.kind = sh->Shape == skEllipse ? TfrObjectKind::Ellipse
               : sh->Shape == skRoundRectangle ? TfrObjectKind::RoundRectangle : TfrObjectKind::Rectangle;
        o.style = s_->proto.AddStyle(viewStyle(view));
    } else if (auto* ch = dynamic_cast<TfrChartView*>(view)) {
        o.kind = TfrObjectKind::Chart;
        o.style = s_->proto.AddStyle(viewStyle(view));
        // The chart gets its own band, so its expressions read the chart's data set, or the owning
        // band's data set when none is named; a null data set is an error.
        o.chartBand.reset(newBand());
        o.chartBand->band = b.band;
        o.chartBand->ds = ch->DataSet.trimmed().isEmpty() ? b.ds : ResolveDataSet(ch->DataSet.trimmed());
        if (!o.chartBand->ds)
            objectError(view->Name(), ch->DataSet, QStringLiteral("неизвестный или недоступный набор данных"));
        Band* keep = p_->current;
        p_->current = o.chartBand.get();
        if (!ch->LabelExpression.trimmed().isEmpty()) o.chartLabel = compileText(ch->LabelExpression.trimmed());
        if (ch->ValueExpression.trimmed().isEmpty())
            objectError(view->Name(), QString(), QStringLiteral("не задано выражение значений"));
        o.chartValue = compileText(ch->ValueExpression.trimmed());
        o.chartCount = noteCount(o.chartLabel.get());
        // noteCount runs before the ||, so the value expression is always noted even when the
        // label already needs the count.
        o.chartCount = noteCount(o.chartValue.get()) || o.chartCount;
        p_->current = keep;
        o.chart.Kind = ch->ChartType;
        o.chart.Title = ch->ChartTitle;
        o.chart.ShowLegend = ch->ShowLegend;
    } else {
        // Views of any other kind are dropped without an object.
        return;
    }
    b.objects.push_back(std::move(o));
}

// --- building ------------------------------------------------------------------------------

void TfrReportBuilder::Build(TfrPreparedReport& out) {
    s_->proto.Clear();
    s_->proto.Title = s_->report->Title;
    s_->proto.PrintIfEmpty = s_->report->PrintIfEmpty;
    // Date and time are taken once, so every pass and page shows the same values.
    s_->date = QDate::currentDate();
    s_->time = QTime::currentTime();
    s_->variables.assign(size_t(s_->report->Dictionary()->Variables.Count()), Variable());
    s_->evaluations.assign(s_->variables.size(), 0);
    // Compiling binds short field names through the band it stands on.
    p_ = std::make_unique<Pass>(*s_, 0, false);
    compile();
    p_ = std::make_unique<Pass>(*s_, 0, false);
    layoutReport();
    if (s_->needsCount) {
        // The pages again, from the first, with the count the pass before
        // came to; the date and time stay those of the first pages.
        int passes = 0;
        // Each pass assumes the previous pass's page count and stops when its own count matches.
        // Example: 9 pages, then assuming 9 gives 10, then assuming 10 gives 10, which stops; a
        // fifth pass throws.
        do {
            if (++passes > kMaxCountPasses)
                throw EReportError(QStringLiteral("Число страниц отчета не устанавливается: тексты и условия с "
                                                  "TOTALPAGES меняют его при каждом построении"));
            p_ = std::make_unique<Pass>(*s_, p_->out.PageCount(), true);
            layoutReport();
        } while (p_->out.PageCount() != p_->totalPages);
        // The pass whose count holds is judged.
        if (p_->failure) throw EReportError(*p_->failure);
    }
    fillTotals();
    out = std::move(p_->out);
}

// Without a main data set, each page is laid out once; Empty is set when a master data band exists
// but no data was printed.
void TfrReportBuilder::layoutReport() {
    TDataSet* main = mainDataSet();
    if (!main) {
        for (PageBands& pb : s_->pages) layoutPage(pb.page);
        p_->out.Empty = !p_->anyData && p_->hasMasterData;
    } else {
        // Once per record of the main data set. A data band walking the same
        // data set leaves it at its end, so such a report is built once.
        main->First();
        const bool empty = main->Eof();
        // The loop body always runs once, even for an empty main data set. Totals are reset for
        // every record, and Next is skipped at Eof, so a band that walked main to its end ends the
        // loop.
        do {
            resetAggregates(nullptr);
            // Data sets that follow a record (the record's history) are read
            // again for the main data set's record of this pass.
            for (PageBands& pb : s_->pages)
                if (Band* b = pb.masterData; b && b->ds && b->ds != main) {
                    const QString name = frDataSets().NameOf(b->ds);
                    if (frDataSets().FollowsRecord(name)) frDataSets().Reread(name, b->ds);
                }
            for (PageBands& pb : s_->pages) layoutPage(pb.page);
            if (!main->Eof()) main->Next();
        } while (!main->Eof());
        // An empty main data set still gets one pass (title and summary),
        // marked empty as a report with an empty data band is.
        p_->out.Empty = empty || (!p_->anyData && p_->hasMasterData);
    }
}

// Ids are sequential across every band, child copies and chart bands included, and index the
// per-pass band table.
TfrReportBuilder::Band* TfrReportBuilder::newBand() {
    auto* b = new Band;
    b->id = s_->bandCount++;
    return b;
}

// Only multiple-record reports with a named data set have a main data set. Such a name that does
// not resolve, because it is unknown or disabled, throws.
TDataSet* TfrReportBuilder::mainDataSet() {
    TfrReport* r = s_->report;
    if (r->ReportType != rtMultiple || !r->Dataset || r->Dataset->DataSet.isEmpty()) return nullptr;
    TDataSet* ds = ResolveDataSet(r->Dataset->DataSet);
    if (!ds)
        throw EReportError(QStringLiteral("Основной набор данных отчета %1 недоступен").arg(r->Dataset->DataSet));
    return ds;
}

// Only texts that read nothing but the page number and count wait here, so
// the page number is all they need back.
void TfrReportBuilder::fillTotals() {
    // The final page count becomes TOTALPAGES. pageNo and current are restored from each deferred
    // entry, so the page-count segments read as they would have during layout.
    p_->totalPages = p_->out.PageCount();
    for (Deferred& d : p_->deferred) {
        p_->pageNo = d.pageNo;
        p_->current = d.band;
        TfrPreparedObject& p = p_->out.Pages[size_t(d.page)].Objects[d.index];
        const QString& name = d.object->view->Name();
        QString text;
        size_t k = 0;
        bool firstLine = true;
        for (const auto& line : d.object->lines) {
            if (!firstLine) AppendObjectText(name, text, QStringLiteral("\n"));
            firstLine = false;
            for (const Segment& seg : line) {
                // k counts segments across all lines in order; segments without the page count
                // reuse the text recorded at layout, and lines are joined with a newline.
                AppendObjectText(name, text, seg.total ? segmentText(*d.object, seg, p) : d.parts.at(k));
                ++k;
            }
        }
        p.Text = std::move(text);
    }
}
