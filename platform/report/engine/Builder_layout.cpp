// The layout of a pass: pages, bands and the texts of their objects (each
// pass lays the whole report out again until the page count holds).
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/engine/BuilderState.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/model/Views.h"
#include "platform/report/prepared/PreparedStyle.h"

void TfrReportBuilder::layoutPage(TfrPage* page) {
    PageBands* pb = nullptr;
    for (PageBands& p : s_->pages)
        if (p.page == page) pb = &p;
    p_->page = pb;
    // Each card of a multiple report (and each layout again) counts its
    // lines from 0: the title and page header print before its data does.
    for (auto& b : pb->bands) p_->bands[b->id].lineNo = 0;
    p_->left = TfrPage::MmToPx(page->LeftMargin);
    p_->top = TfrPage::MmToPx(page->TopMargin);
    p_->right = page->PageWidthPx() - TfrPage::MmToPx(page->RightMargin);
    p_->bottom = page->PageHeightPx() - TfrPage::MmToPx(page->BottomMargin);
    p_->columns = std::max(1, page->Columns);
    p_->columnGap = TfrPage::MmToPx(page->ColumnGap);
    p_->columnWidth = (p_->right - p_->left - (p_->columns - 1) * p_->columnGap) / p_->columns;

    // An empty master data set: the title and the summary only.
    bool hasData = true;
    if (pb->masterData) {
        p_->hasMasterData = true;
        if (pb->masterData->ds) {
            pb->masterData->ds->First();
            hasData = !pb->masterData->ds->Eof();
        } else {
            hasData = false;
        }
    }
    p_->furniture = hasData;
    p_->anyData = p_->anyData || (hasData && pb->masterData);

    // The title opens the first page, above its page header.
    newPage(pb->title);
    if (hasData && pb->masterData) runMaster();
    if (pb->summary) printBand(pb->summary);
    endPage();
}

namespace {
// Where a band is drawn (the rules are in BANDS.md).
enum class Place {
    Flow,    // the data flow: in the current column
    Span,    // across the page, at the left margin, checked against its bottom
    Fixed,   // page header, page footer, column footer: never break
};

Place placeOf(TfrBandType t) {
    switch (t) {
    case btMasterHeader:
    case btMasterData:
    case btMasterFooter:
    case btDetailHeader:
    case btDetailData:
    case btDetailFooter:
    case btGroupHeader:
    case btGroupFooter: return Place::Flow;
    case btPageHeader:
    case btPageFooter:
    case btColumnFooter: return Place::Fixed;
    default: return Place::Span;
    }
}

// What a band and its children take, as designed (kept free on every page).
int chainHeight(const TfrReportBuilder::Band* b) {
    int h = 0;
    for (; b; b = b->next) h += b->band->Height;
    return h;
}
}  // namespace

void TfrReportBuilder::newPage(Band* title) {
    TfrPreparedPage p;
    p.Width = p_->page->page->PageWidthPx();
    p.Height = p_->page->page->PageHeightPx();
    p_->out.Pages.push_back(std::move(p));
    ++p_->pageNo;
    p_->y = p_->lowest = p_->top;
    p_->column = 0;
    p_->pageHasBody = false;
    p_->columnHeaderDone = false;
    // A failure here ends the build, and its pass with it: no reset owed.
    p_->opening = true;
    if (title) printBand(title);
    if (p_->furniture && p_->page->pageHeader) printBand(p_->page->pageHeader);
    if (p_->dataRunning && p_->page->columnHeader) {
        printBand(p_->page->columnHeader);
        p_->columnHeaderDone = true;
    }
    p_->opening = false;
    p_->columnTop = p_->y;
    p_->pageHasBody = false;
}

void TfrReportBuilder::endPage() {
    if (p_->dataRunning) printColumnFooter();
    if (p_->furniture && p_->page->pageFooter) {
        Band* f = p_->page->pageFooter;
        int y = p_->bottom - chainHeight(f);
        for (Band* c = f; c; c = c->next) {
            std::vector<TfrPreparedObject> objects;
            evaluateBand(c, objects);
            emitBand(c, y, p_->left, objects);
            y += c->band->Height;
        }
        resetAggregates(f);
    }
    if (OnProgress) OnProgress(int(p_->out.Pages.size()));
}

// Below the lowest band of the page, in whichever column.
void TfrReportBuilder::printColumnFooter() {
    p_->y = p_->lowest;
    if (Band* f = p_->page->columnFooter) printBand(f);
}

void TfrReportBuilder::runMaster() {
    PageBands& pb = *p_->page;
    Band* md = pb.masterData;
    TDataSet* ds = md->ds;
    const size_t groups = pb.groupHeaders.size();
    if (pb.columnHeader && !p_->columnHeaderDone) {
        printBand(pb.columnHeader);
        p_->columnHeaderDone = true;
        p_->columnTop = p_->y;
    }
    p_->dataRunning = true;
    if (pb.masterHeader) printBand(pb.masterHeader);
    // Footers pair with headers from the inside out: the footer nearest
    // the data closes the innermost group.
    auto footer = [&](size_t i) {
        const size_t k = groups - 1 - i;
        return k < pb.groupFooters.size() ? pb.groupFooters[k] : nullptr;
    };
    std::vector<QString> values(groups);
    bool first = true;
    int& line = p_->bands[md->id].lineNo;
    line = 0;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        if (OnProgress) OnProgress(int(p_->out.Pages.size()) - 1);
        size_t changed = groups;
        for (size_t i = 0; i < groups; ++i) {
            Band* gh = pb.groupHeaders[i];
            p_->current = gh;
            values[i].clear();
            judged(gh->conditionCount, [&] {
                try {
                    values[i] = frx::ToText(frx::Eval(gh->condition.get(), *this));
                } catch (const EReportError& e) {
                    objectError(gh->band->Name(), gh->band->Condition, e.message());
                }
            });
            if (changed == groups && (first || values[i] != p_->bands[gh->id].groupValue)) changed = i;
        }
        if (!first && changed < groups) {
            // The footers of the groups that end see their last record.
            ds->Prior();
            for (size_t j = groups; j-- > changed;)
                if (Band* f = footer(j)) printBand(f);
            ds->Next();
        }
        for (size_t j = changed; j < groups; ++j) {
            p_->bands[pb.groupHeaders[j]->id].groupValue = values[j];
            printBand(pb.groupHeaders[j]);
        }
        first = false;
        ++line;
        printBand(md);
        if (pb.detailData) runDetail();
    }
    for (size_t j = groups; j-- > 0;)
        if (Band* f = footer(j)) printBand(f);
    if (pb.masterFooter) printBand(pb.masterFooter);
    // The page on which the data ends has its column footer too; what
    // follows spans the page below every column.
    printColumnFooter();
    p_->dataRunning = false;
}

void TfrReportBuilder::runDetail() {
    PageBands& pb = *p_->page;
    Band* dd = pb.detailData;
    TDataSet* ds = dd->ds;
    if (!ds) return;
    frDataSets().Reread(frDataSets().NameOf(ds), ds);
    ds->First();
    if (ds->Eof()) return;
    int& line = p_->bands[dd->id].lineNo;
    line = 0;
    if (pb.detailHeader) printBand(pb.detailHeader);
    for (; !ds->Eof(); ds->Next()) {
        if (OnProgress) OnProgress(int(p_->out.Pages.size()) - 1);
        ++line;
        printBand(dd);
    }
    if (pb.detailFooter) printBand(pb.detailFooter);
}

// A band and its children, each placed on its own; the band's totals start
// again once the whole chain has printed.
void TfrReportBuilder::printBand(Band* b) {
    for (Band* c = b; c; c = c->next) placeBand(c, b);
    if (resetsTotals(b->band->BandType)) resetAggregates(b);
}

void TfrReportBuilder::placeBand(Band* b, Band* root) {
    const Place place = placeOf(root->band->BandType);
    const bool columnar = place == Place::Flow && p_->columns > 1;
    // A data band's row adds to the totals where it is finally placed: its
    // totals as they were before it are kept until it has its place.
    const bool row = b == root && isDataBand(b->band);
    std::vector<Total>& before = p_->rowBefore;
    auto addRow = [&] {
        if (!row) return;
        before.clear();
        for (size_t slot : b->rowTotals) before.push_back(p_->totals[slot]);
        accumulate(b);
    };
    std::vector<TfrPreparedObject> objects;
    const bool mayBreak = place != Place::Fixed && !p_->opening;
    if (mayBreak && b->band->StartNewPage && p_->pageHasBody) {
        endPage();
        newPage();
    }
    addRow();
    int h = evaluateBand(b, objects);
    if (place != Place::Fixed) {
        int limit = p_->bottom;
        if (p_->furniture) limit -= chainHeight(p_->page->pageFooter);
        if (p_->dataRunning) limit -= chainHeight(p_->page->columnFooter);
        if (mayBreak && p_->y + h > limit && p_->pageHasBody) {
            if (row)
                for (size_t i = 0; i < before.size(); ++i) p_->totals[b->rowTotals[i]] = before[i];
            if (columnar && p_->column + 1 < p_->columns) {
                ++p_->column;
                p_->y = p_->columnTop;
            } else {
                endPage();
                newPage();
            }
            // Page numbers and totals may appear in the band: evaluate it
            // where it lands.
            objects.clear();
            addRow();
            h = evaluateBand(b, objects);
        }
    }
    const int x = p_->left + (columnar ? p_->column * (p_->columnWidth + p_->columnGap) : 0);
    emitBand(b, p_->y, x, objects);
    p_->y += h;
    p_->lowest = std::max(p_->lowest, p_->y);
    if (place != Place::Fixed) p_->pageHasBody = true;
}

void TfrReportBuilder::emitBand(Band* b, int y, int x, std::vector<TfrPreparedObject>& objects) {
    TfrPreparedPage& page = p_->out.Pages.back();
    const int pageIndex = int(p_->out.Pages.size() - 1);
    for (size_t i = 0; i < objects.size(); ++i) {
        TfrPreparedObject& o = objects[i];
        o.Rect.translate(x, y);
        // Stretched texts and tall bands can push an object past what a
        // prepared page holds (and its file reads back).
        if (!TfrPreparedReport::ValidRect(o.Rect))
            throw EReportError(
                QStringLiteral("Объект \"%1\" выходит за пределы страницы").arg(b->objects[i].view->Name()));
        p_->textTotal += o.Text.size();
        if (p_->textTotal > TfrPreparedReport::MaxReportText)
            throw EReportError(QStringLiteral("Объект \"%1\": в отчете больше %2 знаков текста")
                                   .arg(b->objects[i].view->Name())
                                   .arg(TfrPreparedReport::MaxReportText));
        page.Objects.push_back(std::move(o));
    }
    // Texts that wait for the page count learn where they ended up.
    for (Deferred& d : p_->pendingDeferred) {
        d.page = pageIndex;
        d.index = page.Objects.size() - objects.size() + d.index;
        d.pageNo = p_->pageNo;
        d.band = b;
        p_->deferred.push_back(std::move(d));
    }
    p_->pendingDeferred.clear();
}

int TfrReportBuilder::evaluateBand(Band* b, std::vector<TfrPreparedObject>& objects) {
    p_->current = b;
    p_->pendingDeferred.clear();
    objects.reserve(b->objects.size());
    p_->grow.assign(b->objects.size(), 0);
    for (size_t i = 0; i < b->objects.size(); ++i) {
        const Object& o = b->objects[i];
        TfrPreparedObject p;
        p.Kind = o.kind;
        p.Style = o.style;
        p.Rect = o.rect;
        switch (o.kind) {
        case TfrObjectKind::Text:
            fillText(o, objects.size(), p);
            p_->grow[i] = textGrowth(o, p.Text);
            break;
        case TfrObjectKind::Picture: p.Data = pictureData(o); break;
        case TfrObjectKind::Chart: p.Data = chartData(o); break;
        default: break;
        }
        objects.push_back(std::move(p));
    }
    return stretchObjects(*b, objects);
}

void TfrReportBuilder::fillText(const Object& o, size_t index, TfrPreparedObject& p) {
    // Until the page count is known, what needs it stays empty; such a text
    // is finished where it stands once the count is known, or laid out
    // again with it.
    std::optional<Deferred> d;
    if (o.fillLater && !p_->countKnown) d.emplace();
    QString text;
    bool firstLine = true;
    for (const auto& line : o.lines) {
        if (!firstLine) AppendObjectText(o.view->Name(), text, QStringLiteral("\n"));
        firstLine = false;
        for (const Segment& seg : line) {
            QString part;
            if (!seg.node) part = seg.text;
            else judged(seg.total, [&] { part = segmentText(o, seg, p); });
            if (d) d->parts.append(part);
            AppendObjectText(o.view->Name(), text, part);
        }
    }
    p.Text = std::move(text);
    if (d) {
        d->object = &o;
        d->index = index;
        p_->pendingDeferred.push_back(std::move(*d));
    }
}

QString TfrReportBuilder::segmentText(const Object& o, const Segment& seg, TfrPreparedObject& p) {
    QVariant v;
    QString text;
    // A field shows its display text (its own format); memos and other
    // blobs show their content.
    const TField* f = nullptr;
    try {
        v = frx::Eval(seg.node.get(), *this);
        f = seg.bareField && o.format.isEmpty() ? seg.node->field : nullptr;
        text = f && !f->IsBlob() ? f->DisplayText() : frx::ValueToText(v, o.format);
    } catch (const EReportError& e) {
        objectError(o.view->Name(), seg.text, e.message());
    }
    if (o.singleValue && (frx::IsNumber(v) || frx::IsDate(v))) {
        p.Value = v;
        p.Format = f ? f->DisplayFormat : o.format;
    }
    return text;
}

int TfrReportBuilder::textGrowth(const Object& o, const QString& text) {
    if (!o.stretch || text.isEmpty()) return 0;
    const TfrPreparedStyle& st = p_->out.Style(o.style);
    auto it = s_->fonts.find(o.style);
    if (it == s_->fonts.end()) it = s_->fonts.insert(o.style, PreparedFont(st));
    const double need = TextHeight(*it, o.rect.width() - 2 * kTextPadding, text, st.WordWrap);
    // Capped before the conversion: a text taller than any page is refused
    // where the band is placed.
    const int height = int(std::ceil(std::min(need, double(TfrPreparedReport::MaxPagePx)))) + 2 * kTextPadding;
    return std::max(0, height - o.rect.height());
}

QByteArray TfrReportBuilder::pictureData(const Object& o) {
    if (!o.pictureExpr) return o.picture;
    QByteArray data;
    judged(o.pictureCount, [&] {
        try {
            data = frx::Eval(o.pictureExpr.get(), *this).toByteArray();
        } catch (const EReportError& e) {
            objectError(o.view->Name(), o.pictureText, e.message());
        }
    });
    return data;
}

QByteArray TfrReportBuilder::chartData(const Object& o) {
    TfrChartData c = o.chart;
    TDataSet* ds = o.chartBand->ds;
    const TBookmark keep = ds->GetBookmark();
    Band* outer = p_->current;
    const bool given = judged(o.chartCount, [&] {
        p_->current = o.chartBand.get();
        try {
            for (ds->First(); !ds->Eof(); ds->Next()) {
                c.Labels.append(o.chartLabel ? frx::ToText(frx::Eval(o.chartLabel.get(), *this))
                                             : QString::number(c.Labels.size() + 1));
                c.Values.append(frx::ToNumber(frx::Eval(o.chartValue.get(), *this)));
            }
        } catch (const EReportError& e) {
            p_->current = outer;
            objectError(o.view->Name(), o.view->Name(), e.message());
        }
        p_->current = outer;
    });
    if (!given) c.Labels.clear(), c.Values.clear();
    if (!keep.isNull() && ds->BookmarkValidFor(keep)) ds->GotoBookmark(keep);
    return c.Save();
}

int TfrReportBuilder::stretchObjects(const Band& b, std::vector<TfrPreparedObject>& objects) {
    const std::vector<int>& grow = p_->grow;
    int height = b.band->Height;
    if (std::none_of(grow.begin(), grow.end(), [](int g) { return g > 0; })) return height;
    // An object moves down by the growth of the stretching objects that end
    // above it.
    std::vector<int> shift(objects.size(), 0);
    for (size_t i = 0; i < objects.size(); ++i)
        for (size_t j = 0; j < objects.size(); ++j)
            if (grow[j] > 0 && j != i && b.objects[j].rect.bottom() < b.objects[i].rect.top())
                shift[i] = std::max(shift[i], grow[j]);
    for (size_t i = 0; i < objects.size(); ++i) {
        objects[i].Rect.translate(0, shift[i]);
        objects[i].Rect.setHeight(objects[i].Rect.height() + grow[i]);
        height = std::max(height, objects[i].Rect.bottom() + 1);
    }
    return height;
}
