// Pass 1 of the builder: pages, bands and the texts of their objects.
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

void TfrReportBuilder::newPage(Band* title) {
    TfrPreparedPage p;
    p.Width = p_->page->page->PageWidthPx();
    p.Height = p_->page->page->PageHeightPx();
    p_->out.Pages.push_back(std::move(p));
    ++p_->pageNo;
    p_->y = p_->top;
    p_->column = 0;
    p_->pageHasBody = false;
    p_->columnHeaderDone = false;
    if (title) printBand(title);
    if (p_->furniture && p_->page->pageHeader) printBand(p_->page->pageHeader);
    if (p_->dataRunning && p_->page->columnHeader) {
        printBand(p_->page->columnHeader);
        p_->columnHeaderDone = true;
    }
    p_->columnTop = p_->y;
    p_->pageHasBody = false;
}

void TfrReportBuilder::endPage() {
    if (p_->dataRunning && p_->page->columnFooter) {
        std::vector<TfrPreparedObject> objects;
        evaluateBand(p_->page->columnFooter, objects);
        emitBand(p_->page->columnFooter, p_->y, p_->left, objects);
        resetAggregates(p_->page->columnFooter);
    }
    if (p_->furniture && p_->page->pageFooter) {
        Band* f = p_->page->pageFooter;
        std::vector<TfrPreparedObject> objects;
        evaluateBand(f, objects);
        emitBand(f, p_->bottom - f->band->Height, p_->left, objects);
        resetAggregates(f);
    }
    if (OnProgress) OnProgress(int(p_->out.Pages.size()));
}

void TfrReportBuilder::runMaster() {
    PageBands& pb = *p_->page;
    Band* md = pb.masterData;
    TDataSet* ds = md->ds;
    const size_t groups = pb.groupHeaders.size();
    p_->dataRunning = true;
    if (pb.columnHeader && !p_->columnHeaderDone) {
        printBand(pb.columnHeader);
        p_->columnHeaderDone = true;
        p_->columnTop = p_->y;
    }
    if (pb.masterHeader) printBand(pb.masterHeader);
    auto footer = [&](size_t i) { return i < pb.groupFooters.size() ? pb.groupFooters[i] : nullptr; };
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
            try {
                values[i] = frx::ToText(frx::Eval(gh->condition.get(), *this));
            } catch (const EReportError& e) {
                objectError(gh->band->Name(), gh->band->Condition, e.message());
            }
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
        accumulate(md, false);
        printBand(md);
        if (pb.detailData) runDetail();
    }
    for (size_t j = groups; j-- > 0;)
        if (Band* f = footer(j)) printBand(f);
    if (pb.masterFooter) printBand(pb.masterFooter);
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
        accumulate(dd, false);
        printBand(dd);
    }
    if (pb.detailFooter) printBand(pb.detailFooter);
}

void TfrReportBuilder::printBand(Band* b, bool inColumn) {
    const TfrBandType t = b->band->BandType;
    const bool furniture = t == btPageHeader || t == btPageFooter;
    // Data and group bands (and their child bands) flow in the page's columns.
    const bool columnar = p_->columns > 1 && (inColumn || t == btMasterData || t == btDetailData ||
                                              t == btGroupHeader || t == btGroupFooter);
    std::vector<TfrPreparedObject> objects;
    if (!furniture && b->band->StartNewPage && p_->pageHasBody) {
        endPage();
        newPage();
    }
    int h = evaluateBand(b, objects);
    if (!furniture) {
        int limit = p_->bottom;
        if (p_->furniture && p_->page->pageFooter) limit -= p_->page->pageFooter->band->Height;
        if (p_->dataRunning && p_->page->columnFooter) limit -= p_->page->columnFooter->band->Height;
        if (p_->y + h > limit && p_->pageHasBody) {
            if (columnar && p_->column + 1 < p_->columns) {
                ++p_->column;
                p_->y = p_->columnTop;
            } else {
                endPage();
                newPage();
            }
            // Page numbers may appear in the band: evaluate on the new page.
            objects.clear();
            h = evaluateBand(b, objects);
        }
    }
    if (t == btMasterData || t == btDetailData) accumulate(b, true);
    const int x = p_->left + (columnar ? p_->column * (p_->columnWidth + p_->columnGap) : 0);
    emitBand(b, p_->y, x, objects);
    p_->y += h;
    if (!furniture) p_->pageHasBody = true;
    if (resetsTotals(b->band->BandType)) resetAggregates(b);
    if (b->child) printBand(b->child, columnar);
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
            else if (!seg.total || p_->countKnown) part = segmentText(o, seg, p);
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
    try {
        v = frx::Eval(seg.node.get(), *this);
    } catch (const EReportError& e) {
        objectError(o.view->Name(), seg.text, e.message());
    }
    // A field shows its display text (its own format); memos and other
    // blobs show their content.
    const TField* f = seg.bareField && o.format.isEmpty() ? seg.node->field : nullptr;
    if (o.singleValue && (frx::IsNumber(v) || frx::IsDate(v))) {
        p.Value = v;
        p.Format = f ? f->DisplayFormat : o.format;
    }
    return f && !f->IsBlob() ? f->DisplayText() : frx::ValueToText(v, o.format);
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
    try {
        return frx::Eval(o.pictureExpr.get(), *this).toByteArray();
    } catch (const EReportError& e) {
        objectError(o.view->Name(), o.view->Name(), e.message());
    }
}

QByteArray TfrReportBuilder::chartData(const Object& o) {
    TfrChartData c = o.chart;
    TDataSet* ds = o.chartBand->ds;
    const TBookmark keep = ds->GetBookmark();
    Band* outer = p_->current;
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
