#pragma once
// Prepared pages as one table, for the exports: the left edges of the
// texts (snapped together within a few pixels) become columns, their top
// edges rows (page after page); each text takes the cell at its top-left
// corner and spans the columns its rectangle covers, up to the next text
// of its row. Texts that would share a cell (nearly the same place) go to
// rows of their own under it, in the order of their tops: every text of
// the report gets a cell.
#include <functional>
#include <vector>

#include "platform/report/prepared/Prepared.h"

struct TfrGridCell {
    int Row = 0, Col = 0, RowSpan = 1, ColSpan = 1;
    const TfrPreparedObject* Object = nullptr;
};

struct TfrTableGrid {
    std::vector<int> ColumnX;           // left edge of each column
    int RowCount = 0;
    std::vector<int> PageFirstRow;      // the first row of each page
    std::vector<TfrGridCell> Cells;     // by row, then column

    static TfrTableGrid Build(const TfrPreparedReport& report);
    // The cells of each row (indexes into Cells), for writers that go row by row.
    std::vector<std::pair<size_t, size_t>> RowRanges() const;
};

// Tells a writer's progress hook the pages written as it goes row by row:
// at the first row of each page, then once at the end with all of them.
class TfrGridPages {
public:
    TfrGridPages(const TfrTableGrid& grid, const std::function<void(int pages)>& hook) : grid_(grid), hook_(hook) {}
    void AtRow(int row) {
        for (; next_ < grid_.PageFirstRow.size() && grid_.PageFirstRow[next_] <= row; ++next_)
            if (hook_) hook_(int(next_));
    }
    void Done() {
        if (hook_) hook_(int(grid_.PageFirstRow.size()));
    }

private:
    const TfrTableGrid& grid_;
    const std::function<void(int pages)>& hook_;
    size_t next_ = 0;
};
