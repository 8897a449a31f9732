#include "platform/report/export/TableGrid.h"

#include <algorithm>

namespace {
constexpr int kSnap = 3;

// Sorted distinct values, neighbours closer than kSnap merged into the first.
std::vector<int> snapped(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    std::vector<int> out;
    for (int x : v)
        if (out.empty() || x - out.back() >= kSnap) out.push_back(x);
    return out;
}

// Index of the snapped value a coordinate belongs to.
int indexOf(const std::vector<int>& edges, int x) {
    auto it = std::upper_bound(edges.begin(), edges.end(), x + kSnap - 1);
    return it == edges.begin() ? 0 : int(it - edges.begin()) - 1;
}

// Edges that lie inside [from, to): the span of a rectangle.
int spanOf(const std::vector<int>& edges, int index, int to) {
    int n = 1;
    while (size_t(index + n) < edges.size() && edges[size_t(index + n)] < to - kSnap + 1) ++n;
    return n;
}

bool isCellObject(const TfrPreparedObject& o) { return o.Kind == TfrObjectKind::Text && !o.Text.isEmpty(); }
}  // namespace

TfrTableGrid TfrTableGrid::Build(const TfrPreparedReport& report) {
    TfrTableGrid g;
    std::vector<int> lefts;
    for (const TfrPreparedPage& p : report.Pages)
        for (const TfrPreparedObject& o : p.Objects)
            if (isCellObject(o)) lefts.push_back(o.Rect.left());
    g.ColumnX = snapped(std::move(lefts));
    for (const TfrPreparedPage& p : report.Pages) {
        std::vector<int> tops;
        for (const TfrPreparedObject& o : p.Objects)
            if (isCellObject(o)) tops.push_back(o.Rect.top());
        const std::vector<int> rows = snapped(std::move(tops));
        g.PageFirstRow.push_back(g.RowCount);
        const size_t firstCell = g.Cells.size();
        for (const TfrPreparedObject& o : p.Objects) {
            if (!isCellObject(o)) continue;
            TfrGridCell c;
            const int r = indexOf(rows, o.Rect.top());
            c.Col = indexOf(g.ColumnX, o.Rect.left());
            c.Row = g.RowCount + r;
            c.ColSpan = spanOf(g.ColumnX, c.Col, o.Rect.left() + o.Rect.width());
            c.Object = &o;
            g.Cells.push_back(c);
        }
        auto begin = g.Cells.begin() + std::ptrdiff_t(firstCell);
        std::stable_sort(begin, g.Cells.end(), [](const TfrGridCell& a, const TfrGridCell& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
        });
        // One text per cell: the first placed wins.
        g.Cells.erase(std::unique(begin, g.Cells.end(),
                                  [](const TfrGridCell& a, const TfrGridCell& b) {
                                      return a.Row == b.Row && a.Col == b.Col;
                                  }),
                      g.Cells.end());
        // A text spans columns only up to the next text of its row.
        for (auto it = begin; it != g.Cells.end(); ++it) {
            auto next = it + 1;
            if (next != g.Cells.end() && next->Row == it->Row) it->ColSpan = std::min(it->ColSpan, next->Col - it->Col);
        }
        g.RowCount += int(rows.size());
    }
    return g;
}

std::vector<std::pair<size_t, size_t>> TfrTableGrid::RowRanges() const {
    std::vector<std::pair<size_t, size_t>> out(size_t(RowCount), {0, 0});
    size_t i = 0;
    while (i < Cells.size()) {
        size_t j = i;
        while (j < Cells.size() && Cells[j].Row == Cells[i].Row) ++j;
        out[size_t(Cells[i].Row)] = {i, j};
        i = j;
    }
    return out;
}
