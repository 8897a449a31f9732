/*
 * Draws random report descriptions from a seed, turns a description into a report model over
 * in-memory data sets, and compares the engine's build with the reference's. RandomSpec takes
 * every draw from its own Rng in a fixed order, so a seed always yields the same ReportSpec.
 * GeneratedReport fills and opens the master, detail and cards data sets, registers them, installs
 * a reread hook that filters detail rows by the master's current KEY, and lays the bands out on
 * one page. EngineDifference runs the reference and then the engine's builder on that one model.
 * It returns an empty string when they agree, else the mismatch followed by Describe.
 */
#include "tests/platform/report/BandGenerator.h"

#include <algorithm>
#include <cmath>

#include "platform/classes/StreamText.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/engine/Builder.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/Views.h"
#include "tests/platform/report/BandReference.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/ReportFixture.h"

namespace bandref {
namespace {

// Our own generator, so that a seed draws the same report with any
// standard library.
class Rng {
public:
    // The seed is mixed into a fixed starting state. The stream depends only on this arithmetic,
    // not on any library generator.
    explicit Rng(uint32_t seed) : s_(0x9E3779B97F4A7C15ull ^ seed) {}
    // Each call advances the state by a fixed step, then scrambles a copy with shifts and
    // multiplies; unsigned arithmetic wraps modulo 2^64.
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A value in [0, n), e.g. below(4) is next() % 4. For n <= 0 it returns 0 without drawing, so
    // that call consumes no state.
    int below(int n) { return n <= 0 ? 0 : int(next() % uint64_t(n)); }
    // Inclusive on both ends: range(1, 3) is 1 + below(3), giving 1, 2 or 3.
    int range(int lo, int hi) { return lo + below(hi - lo + 1); }
    // chance(30) is true for the 30 outcomes 0..29 of below(100).
    bool chance(int percent) { return below(100) < percent; }
    // The vector must not be empty; the index comes from below(size).
    template <class T>
    const T& pick(const std::vector<T>& v) { return v[size_t(below(int(v.size())))]; }

private:
    // The only state; every draw reads and advances it.
    uint64_t s_;
};

// Which record a band's memo reads: the master's (group bands included), the detail's, or neither
// (page-level bands).
enum class Flow { None, Master, Detail };

// Group headers and footers print between master records, so they read the master record;
// page-level bands and children map to None.
Flow flowOf(TfrBandType t) {
    switch (t) {
    case btDetailHeader:
    case btDetailData:
    case btDetailFooter: return Flow::Detail;
    case btMasterHeader:
    case btMasterData:
    case btMasterFooter:
    case btGroupHeader:
    case btGroupFooter: return Flow::Master;
    default: return Flow::None;
    }
}

// Parts a memo may show, by the record its band reads.
const std::vector<QString>& partsFor(Flow f) {
    // Master-flow parts: T.Master fields, system variables, aggregates, and the dictionary
    // variables vA and vB. The last entry reads the page count inside an aggregate.
    static const std::vector<QString> master{
        "[AMOUNT]",      "[NAME]",        "[G1]",         "[LINE#]",        "[PAGE#]",
        "[TOTALPAGES]",  "[SUM(AMOUNT)]", "[COUNT()]",    "[MIN(AMOUNT)]",  "[MAX(AMOUNT)]",
        "[AVG(AMOUNT)]", "[SUM(vA)]",     "[vB]",         "[SUM(LINE#)]",   "[SUM(AMOUNT*60 div TOTALPAGES)]"};
    // Detail-flow parts read QTY and NOTE of T.Detail.
    static const std::vector<QString> detail{"[QTY]",      "[NOTE]",      "[LINE#]",    "[PAGE#]",
                                             "[SUM(QTY)]", "[COUNT()]",   "[MAX(QTY)]", "[MIN(QTY)]",
                                             "[vB]",       "[TOTALPAGES]"};
    // The reference gives bands outside the detail kinds the master data band, so NAME and AMOUNT
    // here read the master record.
    static const std::vector<QString> page{"[PAGE#]",    "[TOTALPAGES]",  "[vB]",   "[SUM(AMOUNT)]",
                                           "[COUNT()]",  "[MAX(AMOUNT)]", "[NAME]", "[LINE#]"};
    return f == Flow::Master ? master : f == Flow::Detail ? detail : page;
}

// The label followed by one to three parts, each after a space. For example, label "MD" with n = 2
// might give "MD [NAME] [PAGE#]".
QString text(Rng& rng, const QString& label, Flow f) {
    QString t = label;
    const int n = rng.range(1, 3);
    for (int i = 0; i < n; ++i) t += u' ' + rng.pick(partsFor(f));
    return t;
}

// Band-name prefixes. Group bands get their number appended by RandomSpec; any kind not listed
// falls through to "B".
const char* shortName(TfrBandType t) {
    switch (t) {
    case btReportTitle: return "RT";
    case btReportSummary: return "RS";
    case btPageHeader: return "PH";
    case btPageFooter: return "PF";
    case btColumnHeader: return "CH";
    case btColumnFooter: return "CF";
    case btMasterHeader: return "MH";
    case btMasterData: return "MD";
    case btMasterFooter: return "MF";
    case btDetailHeader: return "DH";
    case btDetailData: return "DD";
    case btDetailFooter: return "DF";
    case btGroupHeader: return "GH";
    case btGroupFooter: return "GF";
    case btChild: return "C";
    }
    return "B";
}

}  // namespace

// Each draw shifts all later ones, so the order of calls below fixes what every seed produces.
ReportSpec RandomSpec(uint32_t seed) {
    Rng rng(seed);
    ReportSpec s;
    s.seed = seed;
    // About one seed in twenty has no master rows; otherwise there are 1 to 14.
    const int rows = rng.chance(5) ? 0 : rng.range(1, 14);
    // Group keys change independently at 30%, 40% and 50% per row. The first row never changes
    // them, so row 1 always has A0, B0, C0.
    int g1 = 0, g2 = 0, g3 = 0;
    for (int k = 1; k <= rows; ++k) {
        if (k > 1) {
            if (rng.chance(30)) ++g1;
            if (rng.chance(40)) ++g2;
            if (rng.chance(50)) ++g3;
        }
        // KEY equals the row number, starting at 1, and AMOUNT is 1 to 20.
        s.rows.push_back({k, QStringLiteral("A%1").arg(g1), QStringLiteral("B%1").arg(g2),
                          QStringLiteral("C%1").arg(g3), QStringLiteral("R%1").arg(k), rng.range(1, 20)});
    }
    s.columns = rng.chance(30) ? 2 : 1;
    s.columnGapMm = rng.chance(50) ? 5 : 0;
    // vA reads AMOUNT and PAGE#, and vB reads PAGE# and TOTALPAGES, so both depend on where they
    // print.
    s.variables = {QStringLiteral("vA=AMOUNT*10+PAGE#"), QStringLiteral("vB=PAGE#*100+TOTALPAGES")};

    const bool detail = rng.chance(40);
    // Up to three group headers, with 0 to that many footers; headers beyond the footers go
    // unpaired.
    const int groups = rng.below(4);
    const int footers = groups ? rng.range(0, groups) : 0;
    std::vector<TfrBandType> kinds;
    // Each call consumes exactly one draw, whether or not it adds the band.
    auto maybe = [&](TfrBandType t, int percent) {
        if (rng.chance(percent)) kinds.push_back(t);
    };
    // Kinds are pushed in top order: title, page, column and master headers, group headers, data
    // and detail bands, group footers, then the closing bands.
    maybe(btReportTitle, 50);
    maybe(btPageHeader, 60);
    maybe(btColumnHeader, 40);
    maybe(btMasterHeader, 50);
    for (int i = 0; i < groups; ++i) kinds.push_back(btGroupHeader);
    kinds.push_back(btMasterData);
    if (detail) {
        maybe(btDetailHeader, 60);
        kinds.push_back(btDetailData);
        maybe(btDetailFooter, 60);
        // Each master row gets 0 to 3 detail rows. NOTE is numbered across all rows (N1, N2, ...),
        // so notes are unique.
        for (const MasterRow& r : s.rows)
            for (int i = rng.below(4); i > 0; --i)
                s.details.push_back({r.key, QStringLiteral("N%1").arg(s.details.size() + 1), rng.range(1, 9)});
    }
    for (int i = 0; i < footers; ++i) kinds.push_back(btGroupFooter);
    maybe(btMasterFooter, 50);
    maybe(btReportSummary, 50);
    maybe(btColumnFooter, 40);
    maybe(btPageFooter, 60);

    int groupNo = 0, footerNo = 0;
    std::vector<BandSpec> children;
    for (TfrBandType t : kinds) {
        BandSpec b;
        b.type = t;
        b.name = QLatin1String(shortName(t));
        // Header i reads field Gi; there are at most three groups, so G1 to G3 exist.
        if (t == btGroupHeader) {
            b.name += QString::number(++groupNo);
            b.condition = QStringLiteral("G%1").arg(groupNo);
            // Now and then one that needs the page count (unknown at first).
            if (rng.chance(10)) b.condition = QStringLiteral("IF(600 div TOTALPAGES > 0, %1, '')").arg(b.condition);
        }
        if (t == btGroupFooter) b.name += QString::number(++footerNo);
        b.height = rng.range(10, 40);
        // Only data-flow bands and the summary may force a new page, each at 8%.
        b.startNewPage = (flowOf(t) != Flow::None || t == btReportSummary) && rng.chance(8);
        b.memoLeft = rng.chance(50) ? 0 : 20;
        b.text = text(rng, b.name, flowOf(t));
        // Children, sometimes two deep, read what their parent reads.
        for (int depth = 0; depth < 2 && rng.chance(depth ? 20 : 25); ++depth) {
            // parent.child is set before the push_back below, which may move the vector's elements
            // and invalidate this reference.
            BandSpec& parent = depth ? children.back() : b;
            BandSpec c;
            c.type = btChild;
            c.name = parent.name + QStringLiteral("c");
            c.height = rng.range(10, 30);
            c.memoLeft = rng.chance(50) ? 0 : 20;
            // The child uses the head's flow, since it reads what its parent reads.
            c.text = text(rng, c.name, flowOf(t));
            parent.child = c.name;
            children.push_back(c);
        }
        s.bands.push_back(b);
    }
    // One child now and then shared by the master and the detail band.
    if (detail && rng.chance(10)) {
        BandSpec c;
        c.type = btChild;
        c.name = QStringLiteral("SC");
        c.height = 15;
        c.text = QStringLiteral("SC [LINE#] [PAGE#]");
        for (BandSpec& b : s.bands)
            if ((b.type == btMasterData || b.type == btDetailData) && b.child.isEmpty()) b.child = c.name;
        children.push_back(c);
    }
    // Children come after all head bands, so their Top is larger; the reference skips btChild
    // bands and reaches them by name.
    s.bands.insert(s.bands.end(), children.begin(), children.end());

    // A page that holds its fixed bands and a few more, so that the data
    // breaks it (one band taller than what is left would overprint).
    int fixed = 2 * TfrPage::MmToPx(10), tallest = 0;
    // Follows child names through s.bands and stops at an unknown name. The chains drawn so far
    // never loop back on themselves.
    auto chainHeight = [&](const BandSpec& b) {
        int h = b.height;
        for (QString c = b.child; !c.isEmpty();) {
            auto it = std::find_if(s.bands.begin(), s.bands.end(), [&](const BandSpec& x) { return x.name == c; });
            if (it == s.bands.end()) break;
            h += it->height;
            c = it->child;
        }
        return h;
    };
    for (const BandSpec& b : s.bands) {
        if (b.type == btChild) continue;
        const TfrBandType t = b.type;
        if (t == btPageHeader || t == btPageFooter || t == btColumnHeader || t == btColumnFooter ||
            t == btReportTitle)
            fixed += chainHeight(b);
        else
            tallest = std::max(tallest, chainHeight(b));
    }
    // The body holds 2 to 5 of the tallest chain, so data overflows onto further pages.
    const int body = tallest * rng.range(2, 5);
    // Pixels to millimetres at 96 per inch, rounded up, plus 1. For example, 400 px gives 400 ×
    // 25.4 / 96 = 105.8, so 106 + 1 = 107 mm.
    s.paperHeightMm = int(std::ceil((fixed + body) * 25.4 / 96.0)) + 1;

    // Now and then a group footer more than there are headers: the
    // outermost one pairs with none and never prints. Drawn last, so that
    // the draws above stay what they were for every seed.
    if (rng.chance(10)) {
        // MasterData is always in the list, so the search always finds a band. base() is the
        // position just after it, so GFX follows every other group footer.
        auto last = std::find_if(s.bands.rbegin(), s.bands.rend(), [](const BandSpec& b) {
            return b.type == btGroupFooter || b.type == btMasterData || flowOf(b.type) == Flow::Detail;
        });
        BandSpec extra;
        extra.type = btGroupFooter;
        extra.name = QStringLiteral("GFX");
        extra.height = 20;
        extra.text = QStringLiteral("GFX [SUM(AMOUNT)]");
        s.bands.insert(last.base(), extra);
    }
    // Now and then a band of another kind named as a child: it prints
    // there by the child rules and in its own place too.
    if (rng.chance(8)) {
        std::vector<size_t> parents, targets;
        for (size_t i = 0; i < s.bands.size(); ++i) {
            const TfrBandType t = s.bands[i].type;
            if (t == btChild || t == btMasterData || t == btDetailData) continue;
            if (s.bands[i].child.isEmpty()) parents.push_back(i);
            targets.push_back(i);
        }
        if (!parents.empty() && targets.size() > 1) {
            const size_t p = rng.pick(parents);
            size_t t = rng.pick(targets);
            // parents is a subset of targets and there are at least two targets, so stepping to
            // the next target (wrapping) always gives t != p.
            if (t == p) t = targets[(std::find(targets.begin(), targets.end(), t) - targets.begin() + 1) % targets.size()];
            // The parent has no child, so the target's chain cannot come
            // back to it.
            s.bands[p].child = s.bands[t].name;
        }
    }
    if (rng.chance(10)) {
        s.multiple = true;
        // Zero cards still builds once in the reference (see pass).
        s.cards = rng.range(0, 3);
    }
    return s;
}

// Report classes are registered before any model object is made; the data sets are filled and
// opened before they are registered.
GeneratedReport::GeneratedReport(const ReportSpec& spec) : spec_(spec) {
    RegisterReportClasses();
    master_ = std::make_unique<MemoryTestDataSet>(std::vector<MemoryTestDataSet::Column>{
        {"KEY", ftInteger, 0}, {"G1", ftString, 10}, {"G2", ftString, 10}, {"G3", ftString, 10},
        {"NAME", ftString, 10}, {"AMOUNT", ftInteger, 0}});
    for (const MasterRow& r : spec.rows) master_->AddRow({r.key, r.g1, r.g2, r.g3, r.name, r.amount});
    detail_ = std::make_unique<MemoryTestDataSet>(
        std::vector<MemoryTestDataSet::Column>{{"MKEY", ftInteger, 0}, {"NOTE", ftString, 10}, {"QTY", ftInteger, 0}});
    for (const DetailRow& r : spec.details) detail_->AddRow({r.masterKey, r.note, r.qty});
    cards_ = std::make_unique<MemoryTestDataSet>(std::vector<MemoryTestDataSet::Column>{{"CARD", ftInteger, 0}});
    for (int i = 1; i <= spec.cards; ++i) cards_->AddRow({i});
    master_->Open();
    detail_->Open();
    cards_->Open();
    sets_ = std::make_unique<rpt::ScopedDataSets>(std::initializer_list<std::pair<QString, TDataSet*>>{
        {QStringLiteral("T.Master"), master_.get()},
        {QStringLiteral("T.Detail"), detail_.get()},
        {QStringLiteral("T.Cards"), cards_.get()}});
    // The detail rows of the master's current record.
    MemoryTestDataSet* master = master_.get();
    // Called to reread T.Detail. When the master is empty (Eof and Bof) the key is -1, which
    // matches no MKEY since keys start at 1.
    frDataSets().SetReread(QStringLiteral("T.Detail"), [master](TDataSet* d) {
        const int key = master->Eof() && master->Bof() ? -1 : master->FieldByName(QStringLiteral("KEY"))->AsInteger();
        // The filter is set while the data set is closed and takes effect on Open.
        d->Close();
        d->SetFilter(QStringLiteral("MKEY = %1").arg(key));
        d->SetFiltered(true);
        d->Open();
    });

    report_ = std::make_unique<TfrReport>();
    report_->ShowDialogs = false;
    // A multiple report is linked to T.Cards through its own TfrDBDataSet, which this object owns.
    if (spec.multiple) {
        cardsLink_ = std::make_unique<TfrDBDataSet>();
        cardsLink_->DataSet = QStringLiteral("T.Cards");
        report_->Dataset = cardsLink_.get();
        report_->ReportType = rtMultiple;
    }
    for (const QString& v : spec.variables) report_->Dictionary()->Variables.Add(v);
    TfrPage* p = rpt::page(*report_);
    p->PaperHeight = spec.paperHeightMm;
    p->Columns = spec.columns;
    p->ColumnGap = spec.columnGapMm;
    int top = 0;
    for (const BandSpec& b : spec.bands) {
        const bool data = b.type == btMasterData || b.type == btDetailData;
        // Only data bands are bound to a data set by name; all others get an empty name.
        TfrBand* band = rpt::band(p, b.name, b.type, top, b.height,
                                  !data                       ? QString()
                                  : b.type == btMasterData    ? QStringLiteral("T.Master")
                                                              : QStringLiteral("T.Detail"));
        // Tops rise by 50 per band whatever its height, so top order is spec order.
        top += 50;
        band->ChildBand = b.child;
        band->Condition = b.condition;
        band->StartNewPage = b.startNewPage;
        if (!b.text.isEmpty())
            rpt::memo(band, b.name + QStringLiteral("Memo"), b.text, b.memoLeft, 150, std::min(20, b.height));
    }
}

// The explicit resets fix the order: report, cards link, then the registrations. The data sets
// themselves are destroyed afterwards with the remaining members.
GeneratedReport::~GeneratedReport() {
    report_.reset();
    cardsLink_.reset();
    sets_.reset();
}

QString GeneratedReport::Describe() const {
    QString out = QStringLiteral("seed %1; master rows (KEY G1 G2 G3 NAME AMOUNT):\n").arg(spec_.seed);
    if (spec_.multiple)
        out = QStringLiteral("multiple report over %1 cards; ").arg(spec_.cards) + out;
    for (const MasterRow& r : spec_.rows)
        out += QStringLiteral("  %1 %2 %3 %4 %5 %6\n").arg(r.key).arg(r.g1, r.g2, r.g3, r.name).arg(r.amount);
    out += QStringLiteral("detail rows (MKEY NOTE QTY):\n");
    for (const DetailRow& r : spec_.details)
        out += QStringLiteral("  %1 %2 %3\n").arg(r.masterKey).arg(r.note).arg(r.qty);
    // The whole model is saved and converted to text, so the failure message can rebuild the
    // report.
    out += QString::fromLatin1(ObjectBinaryToText(report_->SaveToStream()));
    return out;
}

QString EngineDifference(const ReportSpec& spec) {
    // The reference runs first on the same model and data sets; the engine builds afterwards.
    GeneratedReport g(spec);
    const ReferenceResult expected = ReferenceTexts(g.Report());
    TfrPreparedReport prepared;
    QString engineError;
    try {
        TfrReportBuilder(&g.Report()).Build(prepared);
    } catch (const EReportError& e) {
        engineError = e.message();
    }
    QString difference;
    // If both refuse the report, that counts as agreement, whatever their messages; only builds
    // versus refuses is reported.
    if (!expected.error.isEmpty() || !engineError.isEmpty()) {
        if (expected.error.isEmpty() != engineError.isEmpty())
            difference = QStringLiteral("reference: %1\nengine: %2\n")
                             .arg(expected.error.isEmpty() ? QStringLiteral("builds") : expected.error,
                                  engineError.isEmpty() ? QStringLiteral("builds") : engineError);
    } else {
        difference = FirstDifference(expected.texts, PreparedTexts(prepared));
        // The page count is compared only when all texts agree, so an extra empty page is still
        // caught.
        if (difference.isEmpty() && prepared.PageCount() != expected.pages)
            difference = QStringLiteral("pages: %1 expected, %2 built\n").arg(expected.pages).arg(prepared.PageCount());
    }
    return difference.isEmpty() ? QString() : difference + g.Describe();
}

}  // namespace bandref
