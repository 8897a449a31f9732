#include "platform/report/export/TableGrid.h"

#include <algorithm>
#include <unordered_map>

namespace {
constexpr int kSnap = 3;

// Coordinates grouped into runs whose members lie within kSnap of the
// run's first: each distinct value knows its run.
struct Snapped {
    std::vector<int> values;   // sorted, distinct
    std::vector<int> run;      // run of each value
    std::vector<int> starts;   // first value of each run

    explicit Snapped(std::vector<int> v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        values = std::move(v);
        for (int x : values) {
            if (starts.empty() || x - starts.back() >= kSnap) starts.push_back(x);
            run.push_back(int(starts.size()) - 1);
        }
    }
    int indexOf(int x) const { return run[size_t(std::lower_bound(values.begin(), values.end(), x) - values.begin())]; }
};

// Columns that begin inside a rectangle reaching to `to`: its span.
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
    const Snapped columns(std::move(lefts));
    g.ColumnX = columns.starts;
    for (const TfrPreparedPage& p : report.Pages) {
        std::vector<int> tops;
        for (const TfrPreparedObject& o : p.Objects)
            if (isCellObject(o)) tops.push_back(o.Rect.top());
        const Snapped rows(std::move(tops));
        g.PageFirstRow.push_back(g.RowCount);
        // The texts of the page by snapped row, then by their own top and left.
        struct Placed {
            int row, col;
            const TfrPreparedObject* object;
        };
        std::vector<Placed> placed;
        for (const TfrPreparedObject& o : p.Objects)
            if (isCellObject(o)) placed.push_back({rows.indexOf(o.Rect.top()), columns.indexOf(o.Rect.left()), &o});
        std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            if (a.row != b.row) return a.row < b.row;
            if (a.object->Rect.top() != b.object->Rect.top()) return a.object->Rect.top() < b.object->Rect.top();
            return a.object->Rect.left() < b.object->Rect.left();
        });
        const size_t firstCell = g.Cells.size();
        for (size_t i = 0; i < placed.size();) {
            size_t j = i;
            while (j < placed.size() && placed[j].row == placed[i].row) ++j;
            // Each text goes to the first line of this row whose cell is
            // free: its column's next line.
            std::unordered_map<int, int> used;   // lines taken per column
            int lines = 0;
            for (size_t k = i; k < j; ++k) {
                const int line = used[placed[k].col]++;
                lines = std::max(lines, line + 1);
                TfrGridCell c;
                c.Row = g.RowCount + line;
                c.Col = placed[k].col;
                c.ColSpan = spanOf(g.ColumnX, c.Col, placed[k].object->Rect.left() + placed[k].object->Rect.width());
                c.Object = placed[k].object;
                g.Cells.push_back(c);
            }
            g.RowCount += lines;
            i = j;
        }
        auto begin = g.Cells.begin() + std::ptrdiff_t(firstCell);
        std::stable_sort(begin, g.Cells.end(), [](const TfrGridCell& a, const TfrGridCell& b) {
            return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
        });
        // A text spans columns only up to the next text of its row.
        for (auto it = begin; it != g.Cells.end(); ++it) {
            auto next = it + 1;
            if (next != g.Cells.end() && next->Row == it->Row) it->ColSpan = std::min(it->ColSpan, next->Col - it->Col);
        }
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
