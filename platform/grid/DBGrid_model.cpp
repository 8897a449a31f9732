/*
 * Turns the grid's loaded records into three stacked Qt models. TdxGridRecords exposes each loaded
 * record as a table row and reads every cell through the grid. TdxGridSortFilter filters those
 * rows by the grid's column conditions and orders them with keys computed once per sort.
 * TdxGridGroups walks the sorted order to build nested group rows, the records of expanded groups
 * and footer rows as one flat list. A rebuild must go in that order, records, then sorter, then
 * groups, because each layer reads the one below it; expansion state survives rebuilds through
 * each group's value path.
 */
#include "platform/grid/DBGrid_model.h"

#include <QCollator>
#include <QDateTime>
#include <QTimeZone>
#include <QLocale>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/grid/DBGrid.h"

namespace {
// The tool speaks Russian whatever the machine's locale is, so its texts
// sort the same everywhere.
const QCollator& collator() {
    // Built on first call and shared afterwards, so CompareGridValues and the sorter's collation
    // keys order text in exactly the same way.
    static const QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
    return c;
}

// Puts numbers, booleans, dates and times on one double scale so they compare with plain < and >;
// anything else, strings included, returns false and is left to the collator. A date becomes
// milliseconds at UTC midnight, on the same scale as a date-time; a time becomes milliseconds
// since midnight.
bool numberOf(const QVariant& v, double& out) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    // A boolean becomes 0 or 1, so false orders before true.
    case QMetaType::Bool:
        out = v.toDouble();
        return true;
    case QMetaType::QDateTime: out = double(v.toDateTime().toMSecsSinceEpoch()); return true;
    case QMetaType::QDate: out = double(v.toDate().startOfDay(Qt::UTC).toMSecsSinceEpoch()); return true;
    case QMetaType::QTime: out = double(v.toTime().msecsSinceStartOfDay()); return true;
    default: return false;
    }
}

// Three-way compare; if either side is NaN, neither test holds and the result is 0.
int sign(double a, double b) { return a < b ? -1 : a > b ? 1 : 0; }
}  // namespace

// A numeric comparison is used only when both sides convert; comparing 5 with "abc" fails for the
// string, so both go to the collator as the texts "5" and "abc".
int CompareGridValues(const QVariant& a, const QVariant& b) {
    // NULL orders first: null against 3 gives -1, 3 against null gives 1, and two nulls give 0.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : a.isNull() ? -1 : 1;
    double x, y;
    if (numberOf(a, x) && numberOf(b, y)) return sign(x, y);
    // QCollator::compare may return any negative or positive number, so the result is clamped to
    // -1, 0 or 1.
    const int c = collator().compare(a.toString(), b.toString());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// --- records ------------------------------------------------------------------------------------

void TdxGridRecords::reset() {
    // An empty begin/end pair makes the attached proxy and views query everything again; the data
    // itself lives in the grid and is read cell by cell on demand.
    beginResetModel();
    endResetModel();
}

void TdxGridRecords::rowChanged(int row) {
    // Rows outside the current count are ignored; otherwise the whole row is signalled, e.g. row 3
    // of a 5-column grid gives (3,0) to (3,4).
    if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int TdxGridRecords::rowCount(const QModelIndex& parent) const {
    // Flat table: any valid parent has no children. The count comes from the grid and includes the
    // record being inserted.
    return parent.isValid() ? 0 : grid_->loadedRowCount();
}

int TdxGridRecords::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->ColumnCount();
}

QVariant TdxGridRecords::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return QVariant();
    switch (role) {
    // DisplayRole gives the column's formatted text, while GridValueRole gives the raw field
    // value.
    case Qt::DisplayRole: return grid_->CellText(index.row(), index.column());
    case GridValueRole: return grid_->CellValue(index.row(), index.column());
    default: return QVariant();
    }
}

QVariant TdxGridRecords::headerData(int section, Qt::Orientation o, int role) const {
    // Vertical headers, other roles and sections past the last column give an empty value.
    if (o != Qt::Horizontal || role != Qt::DisplayRole || section >= grid_->ColumnCount()) return QVariant();
    return grid_->Columns(section)->HeaderText();
}

Qt::ItemFlags TdxGridRecords::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Editability is asked of the grid on every call, so it follows the grid's options and the
    // dataset's state at that moment.
    if (index.isValid() && grid_->CanEditColumn(index.column())) f |= Qt::ItemIsEditable;
    return f;
}

// --- sorting and filtering ---------------------------------------------------------------------------

TdxGridSortFilter::TdxGridSortFilter(TdxDBGrid* grid) : grid_(grid) {
    // Rows are ordered again only when asked (apply), not under an open editor.
    setDynamicSortFilter(false);
}

// Reads each loaded row's value once per sort column, so lessThan compares prepared vectors
// instead of reading cells again. The snapshot goes stale when the data changes, which is why
// apply rebuilds it first. It also records which row is being inserted.
void TdxGridSortFilter::buildKeys() {
    keys_.clear();
    insertRow_ = grid_->insertingRow();
    const int n = grid_->loadedRowCount();
    auto add = [&](TdxDBTreeListColumn* c, bool descending) {
        TField* f = c->Field();
        const int column = c->Index();
        // A column without a field, or with a negative index, adds no key.
        if (!f || column < 0) return;
        Key k;
        k.column = column;
        k.descending = descending;
        k.null.resize(static_cast<size_t>(n));
        std::vector<QVariant> values(static_cast<size_t>(n));
        for (int r = 0; r < n; ++r) {
            values[size_t(r)] = grid_->CellValue(r, column);
            k.null[size_t(r)] = values[size_t(r)].isNull();
            double d;
            // One non-null value that is not a number makes the whole column textual, so a mixed
            // column sorts consistently; the values 2 and 10 in it then compare as texts, and 10
            // comes before 2.
            if (!k.null[size_t(r)] && !numberOf(values[size_t(r)], d)) k.textual = true;
        }
        if (k.textual) {
            k.text.reserve(static_cast<size_t>(n));
            // Null rows still get a key, from their empty text, but lessThan decides nulls by the
            // flag before it reads text.
            for (int r = 0; r < n; ++r) k.text.push_back(collator().sortKey(values[size_t(r)].toString()));
        } else {
            k.number.resize(static_cast<size_t>(n));
            for (int r = 0; r < n; ++r)
                if (!k.null[size_t(r)]) numberOf(values[size_t(r)], k.number[size_t(r)]);
        }
        keys_.push_back(std::move(k));
    };
    // Group columns come first in keys_, so the rows of one group end up next to each other, which
    // TdxGridGroups::rebuild relies on; each group's direction follows its column's Sorted.
    for (TdxDBTreeListColumn* c : grid_->GroupColumns()) add(c, c->Sorted == csDown);
    // A column that is both sorted and grouped is keyed only once, at its group position.
    for (TdxDBTreeListColumn* c : grid_->SortColumns())
        if (!grid_->GroupColumns().contains(c)) add(c, c->Sorted == csDown);
}

void TdxGridSortFilter::clearKeys() {
    keys_.clear();
    // sort(-1) returns the proxy to source order, so it holds no sorted mapping while the records
    // below it are reset.
    sort(-1);
}

// Keys must be built first because lessThan reads them; invalidateFilter then re-runs
// filterAcceptsRow, and only after that is the order computed.
void TdxGridSortFilter::apply() {
    buildKeys();
    invalidateFilter();
    if (keys_.empty()) sort(-1);
    else {
        // A second sort on the same column would be skipped by the proxy.
        sort(-1);
        // Column 0 only triggers the sort: lessThan ignores the column and walks keys_, which
        // carry their own direction, so ascending is always requested.
        sort(0, Qt::AscendingOrder);
    }
}

bool TdxGridSortFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const int l = left.row(), r = right.row();
    // The record being inserted counts as greater than every other row, so it ends up last;
    // comparing it with itself gives false.
    if (l == insertRow_ || r == insertRow_) return r == insertRow_ && l != insertRow_;
    for (const Key& k : keys_) {
        // Rows beyond the key snapshot compare as equal.
        if (size_t(l) >= k.null.size() || size_t(r) >= k.null.size()) return false;
        int c;
        const bool ln = k.null[size_t(l)], rn = k.null[size_t(r)];
        // Nulls come before values; under a descending key the result is flipped below, so they
        // come after.
        if (ln || rn) c = ln == rn ? 0 : ln ? -1 : 1;
        else if (k.textual) c = k.text[size_t(l)].compare(k.text[size_t(r)]);
        else c = sign(k.number[size_t(l)], k.number[size_t(r)]);
        // The first key that differs decides. Example: with keys (A ascending, B descending), two
        // rows with the same A are ordered by B, largest first.
        if (c != 0) return k.descending ? c > 0 : c < 0;
    }
    // Rows equal on every key are not less either way.
    return false;
}

bool TdxGridSortFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // The record being inserted skips the column filters, so the row the user is typing into stays
    // shown.
    if (sourceRow == grid_->insertingRow()) return true;
    return grid_->RowPassesFilter(sourceRow);
}

// --- groups ------------------------------------------------------------------------------------------

TdxGridGroups::TdxGridGroups(TdxDBGrid* grid, TdxGridSortFilter* sorted) : grid_(grid), sorted_(sorted) {}

// Walks the sorted rows in order; because the sort keys begin with the group columns, equal group
// values are adjacent. For each row it finds the shallowest level whose value differs from that
// level's open group, then opens new groups there and at every deeper level. Example: grouping by
// City then Year over (A,1),(A,1),(A,2),(B,2) gives A[0,3), A/1[0,2), A/2[2,3), B[3,4) and
// B/2[3,4).
void TdxGridGroups::rebuild() {
    beginResetModel();
    groups_.clear();
    const int n = sorted_->rowCount();
    std::vector<int> source(static_cast<size_t>(n));
    // The sorted-to-source mapping is cached once, because groups store sorted positions but cell
    // values are read by source record.
    for (int s = 0; s < n; ++s) source[size_t(s)] = sorted_->mapToSource(sorted_->index(s, 0)).row();
    const int insertRow = grid_->insertingRow();
    int grouped = n;
    // The record being inserted sorts last, so when it is the final row it is left out of
    // grouping.
    if (insertRow >= 0 && n > 0 && source[size_t(n - 1)] == insertRow) grouped = n - 1;

    QList<TdxDBTreeListColumn*> columns;
    for (TdxDBTreeListColumn* c : grid_->GroupColumns())
        if (c->Field()) columns << c;
    // open[level] is the index in groups_ of the group currently open at that level, or -1 before
    // the first row.
    std::vector<int> open(size_t(columns.size()), -1);
    for (int s = 0; s < grouped; ++s) {
        const int src = source[size_t(s)];
        for (int level = 0; level < columns.size(); ++level) {
            const int column = columns[level]->Index();
            int& g = open[size_t(level)];
            // The row is compared by value, not text, against the first row of the open group.
            if (g >= 0 &&
                CompareGridValues(grid_->CellValue(src, column),
                                  grid_->CellValue(source[size_t(groups_[size_t(g)].first)], column)) == 0)
                continue;
            // A new value at this level closes the groups below it.
            for (int below = level; below < columns.size(); ++below) {
                const int c = columns[below]->Index();
                Group grp;
                grp.level = below;
                grp.first = s;
                grp.parent = below > 0 ? open[size_t(below - 1)] : -1;
                grp.value = grid_->CellText(src, c);
                // The path joins the values of all enclosing groups, each preceded by the
                // character 0x1f; e.g. group 1 inside A gets 0x1f A 0x1f 1.
                grp.path = (grp.parent >= 0 ? groups_[size_t(grp.parent)].path : QString()) + QChar(0x1f) + grp.value;
                // Expansion is looked up by path, so a group that reappears after a rebuild keeps
                // its state even if its index changed.
                grp.expanded = expandedPaths_.contains(grp.path);
                groups_.push_back(grp);
                open[size_t(below)] = int(groups_.size()) - 1;
            }
            // The deeper levels were just reopened, so they need no check.
            break;
        }
        // Every open group, one per level, now reaches through row s; last is exclusive.
        for (int g : open) groups_[size_t(g)].last = s + 1;
    }
    // Rows are laid out inside the same reset, so views see the groups and rows change together.
    layoutRows();
    endResetModel();
}

// Flattens the groups depth first: a group row, then its child groups or, for a leaf group, its
// records if expanded, then an optional footer. It also fills shownOfSorted_, which maps each
// sorted row to its shown row or to the row of its innermost collapsed group; a collapsed group
// holding three records gives one shown row, and all three map to it.
void TdxGridGroups::layoutRows() {
    rows_.clear();
    const int n = sorted_->rowCount();
    shownOfSorted_.assign(size_t(n), -1);
    // Without grouping, shown rows map one to one onto sorted rows.
    if (groups_.empty()) {
        rows_.reserve(static_cast<size_t>(n));
        for (int s = 0; s < n; ++s) {
            shownOfSorted_[size_t(s)] = s;
            rows_.push_back({-1, s});
        }
        return;
    }
    std::vector<std::vector<int>> children(groups_.size());
    std::vector<int> top;
    for (int g = 0; g < int(groups_.size()); ++g)
        (groups_[size_t(g)].parent >= 0 ? children[size_t(groups_[size_t(g)].parent)] : top).push_back(g);
    const bool footers = grid_->ShowRowFooter;
    std::function<void(int)> add = [&](int g) {
        const Group& grp = groups_[size_t(g)];
        const int row = int(rows_.size());
        rows_.push_back({g, -1});
        if (!grp.expanded) {
            // A collapsed group's children are never visited, so all of its records map to this
            // group's row.
            for (int s = grp.first; s < grp.last; ++s) shownOfSorted_[size_t(s)] = row;
            return;
        }
        if (!children[size_t(g)].empty()) {
            // Only leaf groups list records; inner groups list their child groups, which hold the
            // records.
            for (int c : children[size_t(g)]) add(c);
        } else {
            for (int s = grp.first; s < grp.last; ++s) {
                shownOfSorted_[size_t(s)] = int(rows_.size());
                rows_.push_back({-1, s});
            }
        }
        // A footer row carries the group index with the footer flag and is added only after an
        // expanded group.
        if (footers) rows_.push_back({g, -1, true});
    };
    for (int g : top) add(g);
    // The record being inserted stays outside every group, last.
    const int lastGrouped = groups_.empty() ? 0 : groups_[size_t(top.back())].last;
    for (int s = lastGrouped; s < n; ++s) {
        shownOfSorted_[size_t(s)] = int(rows_.size());
        rows_.push_back({-1, s});
    }
}

void TdxGridGroups::setExpanded(int row, bool expanded) {
    // Only group rows toggle, and an unchanged state returns early; otherwise the whole model is
    // reset, because the row count changes.
    if (!isGroup(row)) return;
    Group& g = groups_[size_t(rows_[size_t(row)].group)];
    if (g.expanded == expanded) return;
    g.expanded = expanded;
    // The path set is what lets rebuild restore this state later.
    if (expanded) expandedPaths_.insert(g.path);
    else expandedPaths_.remove(g.path);
    beginResetModel();
    layoutRows();
    endResetModel();
}

void TdxGridGroups::setAllExpanded(bool expanded) {
    for (Group& g : groups_) {
        g.expanded = expanded;
        if (expanded) expandedPaths_.insert(g.path);
    }
    // Collapsing all clears the whole set, including paths of groups not present now.
    if (!expanded) expandedPaths_.clear();
    beginResetModel();
    layoutRows();
    endResetModel();
}

int TdxGridGroups::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TdxGridGroups::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_->ColumnCount();
}

bool TdxGridGroups::isGroup(int row) const {
    // Footer rows also carry a group index, so both tests are needed.
    return row >= 0 && row < int(rows_.size()) && rows_[size_t(row)].group >= 0 && !rows_[size_t(row)].footer;
}
bool TdxGridGroups::isFooter(int row) const { return row >= 0 && row < int(rows_.size()) && rows_[size_t(row)].footer; }
int TdxGridGroups::level(int row) const {
    if (row < 0 || row >= int(rows_.size()) || rows_[size_t(row)].group < 0) return 0;
    return groups_[size_t(rows_[size_t(row)].group)].level;
}
bool TdxGridGroups::expanded(int row) const { return isGroup(row) && groups_[size_t(rows_[size_t(row)].group)].expanded; }

int TdxGridGroups::record(int row) const {
    if (row < 0 || row >= int(rows_.size()) || rows_[size_t(row)].group >= 0) return -1;
    // Maps the sorted position back to the source record, the grid's row index.
    return sorted_->mapToSource(sorted_->index(rows_[size_t(row)].sorted, 0)).row();
}

QString TdxGridGroups::groupText(int row) const {
    if (!isGroup(row)) return QString();
    const Group& g = groups_[size_t(rows_[size_t(row)].group)];
    // The caption is cached in the group's mutable field on first request; rebuild creates new
    // groups, which drops it.
    if (g.text.isNull()) g.text = makeGroupText(g);
    return g.text;
}

// Builds "<header> : <value> (<summaries>)", or the record count when there are no summaries, e.g.
// "City : A (3)".
QString TdxGridGroups::makeGroupText(const Group& g) const {
    const QList<TdxDBTreeListColumn*> columns = grid_->GroupColumns();
    // A level past the grid's group columns gives no header and passes a null column to the
    // summary lookup.
    TdxDBTreeListColumn* column = g.level < columns.size() ? columns[g.level] : nullptr;
    const std::vector<int> records = groupRecords(g);
    const QStringList summaries = grid_->GroupSummaryTexts(column, records);
    QString text = (column ? column->HeaderText() : QString()) + QStringLiteral(" : ") + g.value;
    text += QStringLiteral(" (") +
            (summaries.isEmpty() ? QString::number(records.size()) : summaries.join(grid_->SummarySeparator)) +
            u')';
    return text;
}

std::vector<int> TdxGridGroups::groupRecords(const Group& g) const {
    std::vector<int> records;
    records.reserve(size_t(g.last - g.first));
    for (int s = g.first; s < g.last; ++s) records.push_back(sorted_->mapToSource(sorted_->index(s, 0)).row());
    return records;
}

QString TdxGridGroups::footerText(int row, int column) const {
    if (!isFooter(row)) return QString();
    const Group& g = groups_[size_t(rows_[size_t(row)].group)];
    // The cells for all columns are built on the first request and cached; QStringList::value
    // gives an empty string for a column past the end.
    if (g.footer.isEmpty()) {
        const QList<TdxDBTreeListColumn*> columns = grid_->GroupColumns();
        TdxDBTreeListColumn* groupColumn = g.level < columns.size() ? columns[g.level] : nullptr;
        const std::vector<int> records = groupRecords(g);
        for (int c = 0; c < grid_->ColumnCount(); ++c) g.footer << grid_->GroupFooterText(groupColumn, c, records);
    }
    return g.footer.value(column);
}

int TdxGridGroups::rowOfRecord(int record) const {
    // Two steps: record to sorted position through the proxy, which gives -1 when it is filtered
    // out, then sorted position to shown row.
    if (record < 0 || record >= sorted_->sourceModel()->rowCount()) return -1;
    const int s = sorted_->mapFromSource(sorted_->sourceModel()->index(record, 0)).row();
    return s < 0 || s >= int(shownOfSorted_.size()) ? -1 : shownOfSorted_[size_t(s)];
}

// Walks the sorted order, so records in collapsed groups are included too, in sorted order; only
// the record being inserted is left out.
std::vector<int> TdxGridGroups::visibleRecords() const {
    std::vector<int> out;
    const int n = sorted_->rowCount();
    const int insertRow = grid_->insertingRow();
    out.reserve(static_cast<size_t>(n));
    for (int s = 0; s < n; ++s) {
        const int src = sorted_->mapToSource(sorted_->index(s, 0)).row();
        if (src != insertRow) out.push_back(src);
    }
    return out;
}

QVariant TdxGridGroups::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return QVariant();
    const Row& r = rows_[size_t(index.row())];
    // Each of the three row kinds answers roles differently; record rows delegate to the sorter,
    // which forwards to the records model.
    if (r.footer) {
        switch (role) {
        case Qt::DisplayRole: return footerText(index.row(), index.column());
        case GridFooterRole: return true;
        case GridGroupRole: return false;
        case GridLevelRole: return groups_[size_t(r.group)].level;
        default: return QVariant();
        }
    }
    if (r.group >= 0) {
        switch (role) {
        // A group row's caption sits in column 0 only.
        case Qt::DisplayRole: return index.column() == 0 ? QVariant(groupText(index.row())) : QVariant();
        case GridGroupRole: return true;
        case GridLevelRole: return groups_[size_t(r.group)].level;
        case GridExpandedRole: return groups_[size_t(r.group)].expanded;
        default: return QVariant();
        }
    }
    // Record rows answer GridGroupRole explicitly, since the records model returns nothing for
    // that role.
    if (role == GridGroupRole) return false;
    return sorted_->index(r.sorted, index.column()).data(role);
}

QVariant TdxGridGroups::headerData(int section, Qt::Orientation o, int role) const {
    return sorted_->headerData(section, o, role);
}

Qt::ItemFlags TdxGridGroups::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return Qt::NoItemFlags;
    const Row& r = rows_[size_t(index.row())];
    // Footer rows cannot be selected; group rows can be selected but not edited; record rows take
    // their flags, editability included, from the records model.
    if (r.footer) return Qt::ItemIsEnabled;
    if (r.group >= 0) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return sorted_->index(r.sorted, index.column()).flags();
}
