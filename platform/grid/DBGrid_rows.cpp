// TdxDBGrid: the loaded rows, their arrangement (filter, sort, groups), the
// summaries, in-cell editing through the dataset and the kept layout.
#include <QTimer>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGrid_model.h"
#include "platform/grid/DBGrid_view.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

namespace {
// One bit of an option set numbered by its enum value, e.g. bit(3) is 8.
constexpr unsigned bit(int n) { return 1u << n; }
}  // namespace

QStringList TdxColumnFilter::FixedItems() {
    return {QStringLiteral("(Все)"), QStringLiteral("(Условие...)"), QStringLiteral("(Пустые)"),
            QStringLiteral("(Непустые)")};
}

QStringList TdxColumnFilter::OperatorNames() {
    return {QStringLiteral("равно"),         QStringLiteral("не равно"),         QStringLiteral("меньше"),
            QStringLiteral("не больше"),     QStringLiteral("больше"),           QStringLiteral("не меньше"),
            QStringLiteral("начинается с"), QStringLiteral("содержит")};
}

// Falls back to the field name when no caption is set.
QString TdxDBTreeListColumn::HeaderText() const { return caption_.isEmpty() ? fieldName_ : caption_; }

// --- loaded rows --------------------------------------------------------------------------------------------

void TdxDBGrid::loadRows() const {
    // Caches every record of the active dataset as a value list, by 1-based record number, in
    // rows_; an inactive dataset leaves a valid, empty cache. The record being inserted is not
    // stored: inserting_ is the index just past the loaded ones, so 10 records in insert mode give
    // rows 0..9, inserting_ 10 and loadedRowCount 11.
    rows_.clear();
    inserting_ = -1;
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) {
        rowsValid_ = true;
        return;
    }
    const int n = ds->RecordCount();
    rows_.reserve(n);
    QVariantList values;
    for (int i = 1; i <= n; ++i) {
        values.clear();
        // The buffer is cleared before each read because GetRecordValues fills it for one record
        // at a time.
        ds->GetRecordValues(i, values);
        rows_.append(values);
    }
    if (ds->State() == dsInsert) inserting_ = int(rows_.size());
    rowsValid_ = true;
}

int TdxDBGrid::loadedRowCount() const {
    // Loads lazily on the first demand after the cache was invalidated.
    if (!rowsValid_) loadRows();
    return int(rows_.size()) + (inserting_ >= 0 ? 1 : 0);
}

int TdxDBGrid::insertingRow() const {
    if (!rowsValid_) loadRows();
    return inserting_;
}

int TdxDBGrid::RowCount() const { return loadedRowCount(); }

// Returns a row's values by reference; the record being inserted, or the current record in edit
// mode, gives the fields' live values instead, so typed changes show before posting. Rows are
// 0-based and RecNo 1-based, so row 4 is pending when RecNo is 5.
const QVariantList& TdxDBGrid::rowValues(int row) const {
    static const QVariantList empty;
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return empty;
    if (!rowsValid_) loadRows();
    // The record being edited or inserted shows its pending values.
    const bool pending = (row == inserting_ && inserting_ >= 0) ||
                         (ds->State() == dsEdit && row >= 0 && row + 1 == ds->RecNo());
    if (pending) {
        // The static buffer is refilled on every pending call, so a reference from an earlier call
        // shows the latest values.
        static QVariantList current;
        current.clear();
        for (TField* f : ds->Fields()) current << f->Value();
        return current;
    }
    // An out-of-range row gives the empty list, and .value() on it gives a null QVariant.
    if (row < 0 || row >= rows_.size()) return empty;
    return rows_[row];
}

QVariant TdxDBGrid::CellValue(int row, int column) const {
    if (column < 0 || column >= columns_.size()) return QVariant();
    TField* f = columns_[column]->Field();
    if (!f) return QVariant();
    // Values are indexed by the field's index in the dataset, not by the grid column.
    return rowValues(row).value(f->Index());
}

QString TdxDBGrid::CellText(int row, int column) const {
    if (column < 0 || column >= columns_.size()) return QString();
    return columns_[column]->CellText(row, CellValue(row, column));
}

QVariantList TdxDBGrid::FieldValues(const QString& fieldName) const {
    QVariantList out;
    TDataSet* ds = DataSet();
    TField* f = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
    if (!f) return out;
    // The arrangement must be current so that visibleRecords reflects the present filter and sort.
    ensureArranged();
    for (int r : groups_->visibleRecords()) out << rowValues(r).value(f->Index());
    return out;
}

QString TdxDBGrid::FooterText(int column) const {
    if (column < 0 || column >= columns_.size()) return QString();
    return columns_[column]->FooterText();
}

QColor TdxDBGrid::CellColor(int shownRow, int column, bool selected) const {
    QColor color;
    if (column >= 0 && column < columns_.size()) color = ToQColor(columns_[column]->Color());
    // The column's colour comes first, and the handler may replace it through the reference.
    if (OnCustomDrawCell && column >= 0 && column < columns_.size())
        OnCustomDrawCell(const_cast<TdxDBGrid*>(this), shownRow, columns_[column], selected, color);
    return color;
}

// The preview is shown only when the option bit is set and a preview field is named.
bool TdxDBGrid::PreviewShown() const { return (OptionsView & bit(edgoPreview)) && !PreviewFieldName.isEmpty(); }

QString TdxDBGrid::PreviewText(int shownRow) const {
    TDataSet* ds = DataSet();
    TField* f = ds && ds->Active() ? ds->FindField(PreviewFieldName) : nullptr;
    // Group and footer rows map to record -1, so they get no preview text.
    const int record = ShownRowRecord(shownRow);
    if (!f || record < 0) return QString();
    const QVariant v = rowValues(record).value(f->Index());
    return v.isNull() ? QString() : v.toString();
}

QColor TdxDBGrid::PreviewColor(int shownRow, bool selected) const {
    QColor color = ToQColor(Color());
    if (OnCustomDrawPreviewCell) OnCustomDrawPreviewCell(const_cast<TdxDBGrid*>(this), shownRow, nullptr, selected, color);
    return color;
}

// --- dataset events and arrangement ----------------------------------------------------------------------

void TdxDBGrid::dataChanged() {
    if (destroying_) return;
    // While the grid moves the cursor itself the data is unchanged, so the selection is updated
    // instead of reloading.
    if (navigating_) return scrolled();
    // Invalidating first makes arrange reload every record.
    rowsValid_ = false;
    arrange();
}

void TdxDBGrid::recordChanged() {
    if (view_) view_->repaintRows();
}

void TdxDBGrid::scrolled() {
    // Runs any deferred arrangement before selecting, so the selection lands on current rows.
    ensureArranged();
    if (view_) view_->selectCurrent();
}

void TdxDBGrid::RefreshRows() { dataChanged(); }

void TdxDBGrid::arrange() {
    // A nested call returns at once; Done clears arranging_ on every exit, exceptions included.
    // The order is: load rows, clear the sort keys so the proxy is in source order, reset the
    // records, re-sort and re-filter, rebuild groups, refresh the view.
    if (destroying_ || arranging_) return;
    arranging_ = true;
    arrangePending_ = false;
    struct Done { bool& f; ~Done() { f = false; } } done{arranging_};
    if (!rowsValid_) loadRows();
    sorter_->clearKeys();
    records_->reset();
    sorter_->apply();
    groups_->rebuild();
    if (view_) view_->refresh();
}

void TdxDBGrid::columnsChanged() {
    // Calls during an arrangement are dropped, since that arrangement already reads the columns.
    if (destroying_ || arranging_) return;
    // Column properties come in runs (a stream, a generator): one
    // arrangement after the run.
    if (!arrangePending_) {
        arrangePending_ = true;
        // The zero-delay timer runs once control returns to the event loop, and further calls
        // before that only see arrangePending_; its context object records_ drops the call if
        // records_ is destroyed first.
        QTimer::singleShot(0, records_.get(), Guarded([this] { ensureArranged(); }));
    }
}

void TdxDBGrid::ensureArranged() const {
    // Lets const readers run the deferred arrangement; it is skipped while one is running.
    if (arrangePending_ && !arranging_) const_cast<TdxDBGrid*>(this)->arrange();
}

int TdxDBGrid::FocusedRow() const {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return -1;
    // In insert mode the focused row is the virtual inserting row; otherwise RecNo minus one, or
    // -1 for an empty or inactive dataset.
    if (ds->State() == dsInsert) return insertingRow();
    if (ds->IsEmpty()) return -1;
    return ds->RecNo() - 1;
}

void TdxDBGrid::SetFocusedRow(int row) {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || row < 0 || row >= int(rows_.size())) return;
    // A pending edit or insert is settled by CheckBrowseMode before the cursor moves.
    if (ds->State() == dsInsert || ds->State() == dsEdit) ds->CheckBrowseMode();
    if (ds->RecNo() == row + 1) return;
    // Moving to another record changes no data: the rows stay as arranged
    // (and the current cell where it is) instead of being read again.
    navigating_ = true;
    struct Done { bool& f; ~Done() { f = false; } } done{navigating_};
    ds->SetRecNo(row + 1);
}

void TdxDBGrid::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

// --- shown rows ------------------------------------------------------------------------------------------------

int TdxDBGrid::ShownRowCount() const { ensureArranged(); return groups_->rowCount(); }
bool TdxDBGrid::ShownRowIsGroup(int row) const { ensureArranged(); return groups_->isGroup(row); }
bool TdxDBGrid::ShownRowIsFooter(int row) const { ensureArranged(); return groups_->isFooter(row); }
int TdxDBGrid::ShownRowLevel(int row) const { ensureArranged(); return groups_->level(row); }
int TdxDBGrid::ShownRowRecord(int row) const { ensureArranged(); return groups_->record(row); }
bool TdxDBGrid::GroupExpanded(int row) const { ensureArranged(); return groups_->expanded(row); }

QString TdxDBGrid::ShownText(int row, int column) const {
    ensureArranged();
    // A group row gives its caption, a footer row its cell, and a record row the record's cell
    // text.
    if (groups_->isGroup(row)) return groups_->groupText(row);
    if (groups_->isFooter(row)) return groups_->footerText(row, column);
    const int record = groups_->record(row);
    return record < 0 ? QString() : CellText(record, column);
}

void TdxDBGrid::SetGroupExpanded(int row, bool expanded) {
    ensureArranged();
    groups_->setExpanded(row, expanded);
    // Expanding changes the row count, so the view is refreshed.
    if (view_) view_->refresh();
}

void TdxDBGrid::FullExpand() {
    ensureArranged();
    groups_->setAllExpanded(true);
    if (view_) view_->refresh();
}

void TdxDBGrid::FullCollapse() {
    ensureArranged();
    groups_->setAllExpanded(false);
    if (view_) view_->refresh();
}

// --- sorting, grouping, filtering -----------------------------------------------------------------------------

QList<TdxDBTreeListColumn*> TdxDBGrid::SortColumns() const {
    // Columns in the order they were clicked come first, then any other column with a direction,
    // in column order; e.g. clicks on C then A, with B sorted by property, give C, A, B.
    QList<TdxDBTreeListColumn*> out;
    for (TdxDBTreeListColumn* c : sortColumns_)
        if (c->Sorted != csNone) out << c;
    // Columns sorted by their stored property come after, in column order.
    for (TdxDBTreeListColumn* c : columns_)
        if (c->Sorted != csNone && !out.contains(c)) out << c;
    return out;
}

void TdxDBGrid::SetColumnSort(TdxDBTreeListColumn* column, TdxTreeListColumnSort order, bool add) {
    if (!column || !columns_.contains(column)) return;
    // Without add, every other column loses its direction except grouped ones, which keep theirs
    // because they order the groups.
    if (!add) {
        for (TdxDBTreeListColumn* c : columns_)
            if (c != column && !groupColumns_.contains(c)) c->Sorted = csNone;
        sortColumns_.clear();
    }
    column->Sorted = order;
    // The column moves to the end of the priority list, or leaves it when the order is csNone.
    sortColumns_.removeAll(column);
    if (order != csNone) sortColumns_ << column;
    arrange();
}

void TdxDBGrid::SortByColumn(TdxDBTreeListColumn* column, bool add) {
    if (!column) return;
    const QList<TdxDBTreeListColumn*> sorted = SortColumns();
    // Clicking the only sorted column, a column already sorted while adding, or a group column
    // flips its direction; anything else starts ascending. Example: sorted by A ascending only,
    // clicking A gives A descending, and clicking B without add gives B ascending alone.
    const bool only = sorted.size() == 1 && sorted.first() == column;
    const bool toggle = (add && sorted.contains(column)) || only || groupColumns_.contains(column);
    const TdxTreeListColumnSort order = toggle ? (column->Sorted == csUp ? csDown : csUp) : csUp;
    // Group columns always keep the other sorts, because add is forced.
    SetColumnSort(column, order, add || groupColumns_.contains(column));
}

void TdxDBGrid::GroupByColumn(TdxDBTreeListColumn* column, int position) {
    if (!column || !columns_.contains(column)) return;
    groupColumns_.removeAll(column);
    // A grouped column is moved rather than added twice; an out-of-range position appends.
    if (position < 0 || position > groupColumns_.size()) position = int(groupColumns_.size());
    groupColumns_.insert(position, column);
    // A grouped column always gets a direction, so it has a sort key.
    if (column->Sorted == csNone) column->Sorted = csUp;
    arrange();
}

void TdxDBGrid::UngroupColumn(TdxDBTreeListColumn* column) {
    // removeAll returns how many entries it removed; zero means the column was not grouped.
    if (!groupColumns_.removeAll(column)) return;
    arrange();
}

void TdxDBGrid::SetColumnFilter(TdxDBTreeListColumn* column, const TdxColumnFilter& filter) {
    if (!column || !columns_.contains(column)) return;
    // fkNone drops the entry, so RowPassesFilter never visits it.
    if (filter.kind == TdxColumnFilter::fkNone) filters_.remove(column);
    else filters_[column] = filter;
    arrange();
}

TdxColumnFilter TdxDBGrid::ColumnFilter(TdxDBTreeListColumn* column) const { return filters_.value(column); }

void TdxDBGrid::ClearColumnFilters() {
    filters_.clear();
    arrange();
}

bool TdxDBGrid::HasFilterButton(int column) const {
    return filter_.Active && column >= 0 && column < columns_.size() && !columns_[column]->DisableFilter;
}

bool TdxDBGrid::RowPassesFilter(int row) const {
    // Every column filter must pass; a value counts as blank when it is null or its text is empty.
    const Qt::CaseSensitivity cs = filter_.CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (auto it = filters_.cbegin(); it != filters_.cend(); ++it) {
        const int column = it.key()->Index();
        const TdxColumnFilter& f = it.value();
        const QVariant value = CellValue(row, column);
        const QString text = CellText(row, column);
        const bool blank = value.isNull() || text.isEmpty();
        bool pass = true;
        switch (f.kind) {
        case TdxColumnFilter::fkNone: break;
        // A value filter matches the displayed text, honouring the case option.
        case TdxColumnFilter::fkValue: pass = text.compare(f.text, cs) == 0; break;
        case TdxColumnFilter::fkBlanks: pass = blank; break;
        case TdxColumnFilter::fkNonBlanks: pass = !blank; break;
        case TdxColumnFilter::fkCondition: {
            // Begins-with and contains are always case-insensitive, whatever the case option.
            if (f.op == TdxColumnFilter::opBeginsWith) { pass = text.startsWith(f.text, Qt::CaseInsensitive); break; }
            if (f.op == TdxColumnFilter::opContains) { pass = text.contains(f.text, Qt::CaseInsensitive); break; }
            // The operand in the field's own type where it converts (numbers,
            // dates), else compared as text.
            QVariant operand = f.text;
            if (TField* field = it.key()->Field()) {
                try {
                    // ConvertValue may throw on text it cannot parse; the operand then stays text.
                    operand = field->ConvertValue(f.text);
                } catch (const std::exception&) {
                    operand = f.text;
                }
            }
            // An operand still text against a value that is not text, e.g. "abc" against an
            // integer field, compares the displayed text with it; otherwise the value is compared
            // with the converted operand.
            int c = operand.typeId() == QMetaType::QString && value.typeId() != QMetaType::QString
                        ? CompareGridValues(text, operand)
                        : CompareGridValues(value, operand);
            // An empty operand on a text field equals only blank values and is greater than
            // anything else, so not-equal keeps the non-blank ones.
            if (operand.typeId() == QMetaType::QString && value.typeId() == QMetaType::QString && f.text.isEmpty())
                c = blank ? 0 : 1;
            switch (f.op) {
            case TdxColumnFilter::opEqual: pass = c == 0; break;
            case TdxColumnFilter::opNotEqual: pass = c != 0; break;
            // Less and less-or-equal reject null values explicitly, since CompareGridValues ranks
            // null below everything.
            case TdxColumnFilter::opLess: pass = !value.isNull() && c < 0; break;
            case TdxColumnFilter::opLessEqual: pass = !value.isNull() && c <= 0; break;
            case TdxColumnFilter::opGreater: pass = c > 0; break;
            case TdxColumnFilter::opGreaterEqual: pass = c >= 0; break;
            default: break;
            }
            break;
        }
        }
        if (!pass) return false;
    }
    return true;
}

QStringList TdxDBGrid::FilterValues(TdxDBTreeListColumn* column) const {
    // The drop-down lists the distinct non-empty texts of all loaded records, filtered ones
    // included, ordered by value so that 2 comes before 10; a positive MaxDropDownCount caps the
    // list.
    QStringList out;
    if (!column || !column->Field()) return out;
    const int c = column->Index();
    const int n = int(rows_.size());
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[size_t(i)] = i;
    std::vector<QVariant> values(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) values[size_t(i)] = CellValue(i, c);
    // The stable sort keeps record order among equal values.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return CompareGridValues(values[size_t(a)], values[size_t(b)]) < 0; });
    QSet<QString> seen;
    for (int i : order) {
        const QString text = CellText(i, c);
        // Duplicates are judged by text; the first in value order is kept.
        if (text.isEmpty() || seen.contains(text)) continue;
        seen.insert(text);
        out << text;
        if (filter_.MaxDropDownCount > 0 && out.size() >= filter_.MaxDropDownCount) break;
    }
    return out;
}

// Searches shown rows from the focused record's row and wraps around, e.g. with 10 rows starting
// at 7 it visits 7, 8, 9, 0, ..., 6. It skips group and footer rows and the inserting record, so
// records inside collapsed groups are not reached; the match is a case-insensitive prefix.
int TdxDBGrid::SearchText(const QString& text, int column) {
    ensureArranged();
    const int n = groups_->rowCount();
    if (n == 0 || text.isEmpty()) return -1;
    int start = groups_->rowOfRecord(FocusedRow());
    if (start < 0) start = 0;
    for (int i = 0; i < n; ++i) {
        const int row = (start + i) % n;
        const int record = groups_->record(row);
        if (record < 0 || record == inserting_) continue;
        if (CellText(record, column).startsWith(text, Qt::CaseInsensitive)) {
            // The record index is passed as the row, moving the dataset cursor to that record.
            SetFocusedRow(record);
            if (view_) view_->selectCurrent();
            return row;
        }
    }
    return -1;
}

// A group whose name matches the column's SummaryGroupName, ignoring case, wins at once; otherwise
// the first default group, or null when there is none.
TdxDBGridSummaryGroup* TdxDBGrid::summaryGroupOf(TdxDBTreeListColumn* groupColumn) const {
    TdxDBGridSummaryGroup* group = nullptr;
    for (int i = 0; i < SummaryGroups.Count(); ++i) {
        TdxDBGridSummaryGroup* g = SummaryGroup(i);
        if (groupColumn && !groupColumn->SummaryGroupName.isEmpty() &&
            g->Name.compare(groupColumn->SummaryGroupName, Qt::CaseInsensitive) == 0)
            return g;
        if (g->DefaultGroup && !group) group = g;
    }
    return group;
}

bool TdxDBGrid::summaryOf(const QString& fieldName, TdxSummaryType type, const QString& format,
                          const std::vector<int>& records, QString& text) const {
    TDataSet* ds = DataSet();
    TField* f = ds && ds->Active() ? ds->FindField(fieldName) : nullptr;
    // Fails for an unknown field or cstNone; values are read through rowValues, so the record
    // being edited counts with its pending values.
    if (!f || type == cstNone) return false;
    QVariantList values;
    values.reserve(qsizetype(records.size()));
    for (int r : records) values << rowValues(r).value(f->Index());
    text = FormatSummary(format, Summarize(type, values));
    return true;
}

QString TdxDBGrid::itemField(const TdxDBGridSummaryItem* item) const {
    // Without a SummaryField, the item takes the field of the column whose name matches
    // ColumnName.
    if (!item->SummaryField.isEmpty()) return item->SummaryField;
    for (TdxDBTreeListColumn* c : columns_)
        if (c->Name().compare(item->ColumnName, Qt::CaseInsensitive) == 0) return c->FieldName();
    return QString();
}

bool TdxDBGrid::columnSummaryLinked(TdxDBTreeListColumn* column, TdxDBGridSummaryGroup* group) const {
    // A column's own summary belongs to the summary group named by its SummaryGroupName; with no
    // group, only columns with no group name count.
    return column->SummaryType != cstNone &&
           (group ? column->SummaryGroupName.compare(group->Name, Qt::CaseInsensitive) == 0
                  : column->SummaryGroupName.isEmpty());
}

// Caption summaries are the group's items first, then the linked columns' summaries; an empty list
// makes the caption show the record count.
QStringList TdxDBGrid::GroupSummaryTexts(TdxDBTreeListColumn* groupColumn, const std::vector<int>& records) const {
    QStringList out;
    QString text;
    TdxDBGridSummaryGroup* group = summaryGroupOf(groupColumn);
    if (group) {
        for (int i = 0; i < group->SummaryItems.Count(); ++i) {
            auto* item = static_cast<TdxDBGridSummaryItem*>(group->SummaryItems.Items(i));
            if (summaryOf(itemField(item), item->SummaryType, item->SummaryFormat, records, text)) out << text;
        }
    }
    for (TdxDBTreeListColumn* c : columns_)
        if (columnSummaryLinked(c, group) &&
            summaryOf(c->SummaryField.isEmpty() ? c->FieldName() : c->SummaryField, c->SummaryType, c->SummaryFormat,
                      records, text))
            out << text;
    return out;
}

QString TdxDBGrid::GroupFooterText(TdxDBTreeListColumn* groupColumn, int column, const std::vector<int>& records) const {
    // An out-of-range column gives an empty cell.
    if (column < 0 || column >= columns_.size()) return QString();
    TdxDBTreeListColumn* c = columns_[column];
    TdxDBGridSummaryGroup* group = summaryGroupOf(groupColumn);
    QStringList out;
    QString text;
    // The summary group's items placed under this column, and the column's own
    // group summary.
    if (group)
        for (int i = 0; i < group->SummaryItems.Count(); ++i) {
            auto* item = static_cast<TdxDBGridSummaryItem*>(group->SummaryItems.Items(i));
            if (item->ColumnName.compare(c->Name(), Qt::CaseInsensitive) == 0 && !c->Name().isEmpty() &&
                summaryOf(itemField(item), item->SummaryType, item->SummaryFormat, records, text))
                out << text;
        }
    if (columnSummaryLinked(c, group) &&
        summaryOf(c->SummaryField.isEmpty() ? c->FieldName() : c->SummaryField, c->SummaryType, c->SummaryFormat,
                  records, text))
        out << text;
    // Without either, the column's footer summary over the group's records.
    if (out.isEmpty() &&
        summaryOf(c->SummaryFooterField().isEmpty() ? c->FieldName() : c->SummaryFooterField(), c->SummaryFooterType(),
                  c->SummaryFooterFormat(), records, text))
        out << text;
    return out.join(SummarySeparator);
}

// --- columns as shown --------------------------------------------------------------------------------------

int TdxDBGrid::ColumnBand(TdxDBTreeListColumn* column) const {
    if (!ShowBands || Bands.Count() == 0) return -1;
    // An out-of-range BandIndex is clamped, e.g. BandIndex 7 with 3 bands lands in band 2.
    return qBound(0, column->BandIndex(), Bands.Count() - 1);
}

bool TdxDBGrid::ColumnShown(TdxDBTreeListColumn* column) const {
    // Grouped columns are hidden, since their values appear in the group rows.
    if (!column->Visible() || groupColumns_.contains(column)) return false;
    if (TField* f = column->Field(); f && !f->Visible) return false;
    const int band = ColumnBand(column);
    return band < 0 || Band(band)->Visible;
}

QList<int> TdxDBGrid::ShownColumnOrder() const {
    QList<TdxDBTreeListColumn*> order;
    // The moved order comes first, skipping columns no longer in the grid and repeats; columns
    // never moved are appended in column order.
    for (TdxDBTreeListColumn* c : order_)
        if (columns_.contains(c) && !order.contains(c)) order << c;
    for (TdxDBTreeListColumn* c : columns_)
        if (!order.contains(c)) order << c;
    // Columns follow their bands from left to right, the bands fixed on the
    // left before the others and those fixed on the right after them.
    auto place = [this](TdxDBTreeListColumn* c) {
        const int band = ColumnBand(c);
        const TdxBandFixed fixed = band >= 0 ? Band(band)->Fixed : bfNone;
        // The stable sort by (side, band) keeps the moved order within a band; a column with no
        // band (-1) sorts before band 0 in the middle section.
        return std::pair<int, int>(fixed == bfLeft ? 0 : fixed == bfRight ? 2 : 1, band);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](TdxDBTreeListColumn* a, TdxDBTreeListColumn* b) { return place(a) < place(b); });
    QList<int> out;
    for (TdxDBTreeListColumn* c : order) out << c->Index();
    return out;
}

TdxBandFixed TdxDBGrid::ColumnFixed(TdxDBTreeListColumn* column) const {
    const int band = ColumnBand(column);
    return band >= 0 ? Band(band)->Fixed : bfNone;
}

int TdxDBGrid::ColumnRow(TdxDBTreeListColumn* column) const {
    // The row index is clamped to the header panel's rows, which count as at least one.
    return qBound(0, column->RowIndex(), qMax(1, HeaderPanelRowCount) - 1);
}

int TdxDBGrid::RecordLineCount() const {
    for (TdxDBTreeListColumn* c : columns_)
        if (ColumnShown(c) && ColumnRow(c) > 0) return qMax(1, HeaderPanelRowCount);
    return 1;
}

void TdxDBGrid::applyBandWidths() {
    // As a dragged band edge does: the width beyond the other columns goes to
    // the band's last column. Bands of several rows share their width out
    // when they are laid out instead.
    if (RecordLineCount() > 1) return;
    const QList<int> order = ShownColumnOrder();
    for (int b = 0; b < Bands.Count(); ++b) {
        TdxTreeListBand* band = Band(b);
        // A band without a set width keeps its columns' widths.
        if (band->Width <= 0) continue;
        int others = 0;
        TdxDBTreeListColumn* last = nullptr;
        for (int i : order) {
            TdxDBTreeListColumn* c = columns_[i];
            if (!ColumnShown(c) || ColumnBand(c) != b) continue;
            // others ends up as the sum of all but the last column.
            if (last) others += last->width_;
            last = c;
        }
        if (!last) continue;
        // Example: band width 300, columns 100 and 80 then the last column: others is 180, the
        // last gets 120 (or its MinWidth if larger), and the band is recomputed as 300 or wider.
        last->width_ = qMax(last->MinWidth, qMax(band->MinWidth, band->Width) - others);
        band->Width = others + last->width_;
    }
}

void TdxDBGrid::ColumnResized(int column, int width) {
    if (column < 0 || column >= columns_.size()) return;
    TdxDBTreeListColumn* resized = columns_[column];
    // The width is stored even when no band sum follows.
    resized->width_ = width;
    // A band whose width was set keeps it equal to its columns'.
    const int band = ColumnBand(resized);
    if (band < 0 || Band(band)->Width <= 0 || RecordLineCount() > 1) return;
    int total = 0;
    for (TdxDBTreeListColumn* c : columns_)
        if (ColumnShown(c) && ColumnBand(c) == band) total += c->width_;
    Band(band)->Width = total;
}

void TdxDBGrid::ColumnsMoved(const QList<int>& order) {
    order_.clear();
    // The view's order is stored as columns; invalid indexes are dropped.
    for (int i : order)
        if (i >= 0 && i < columns_.size()) order_ << columns_[i];
}

// --- editing ------------------------------------------------------------------------------------------------

bool TdxDBGrid::CanEditColumn(int column) const {
    if (!(OptionsBehavior & bit(edgoEditing)) || column < 0 || column >= columns_.size()) return false;
    TdxDBTreeListColumn* c = columns_[column];
    TField* f = c->Field();
    TDataSet* ds = DataSet();
    // Editing needs the option bit, a field of kind fkData that neither column nor field marks
    // read-only, a modifiable dataset, and either AutoEdit or a dataset already out of browse
    // mode.
    return f && ds && !c->ReadOnly && !c->DisableEditor && !f->ReadOnly && f->FieldKind() == fkData &&
           ds->CanModify() && (!DataSource() || DataSource()->AutoEdit || ds->State() != dsBrowse);
}

QString TdxDBGrid::EditText(int column) const {
    TField* f = column >= 0 && column < columns_.size() ? columns_[column]->Field() : nullptr;
    return f ? f->Text() : QString();
}

void TdxDBGrid::WriteCellText(int column, const QString& text) {
    TField* f = column >= 0 && column < columns_.size() ? columns_[column]->Field() : nullptr;
    TDataSet* ds = DataSet();
    if (!f || !ds) return;
    // A browsing dataset is put into edit mode first; empty text clears the field rather than
    // setting an empty string.
    if (ds->State() != dsEdit && ds->State() != dsInsert) ds->Edit();
    if (text.isEmpty()) f->Clear();
    else f->SetText(text);
}

void TdxDBGrid::PostRecord() {
    // Posts only when an edit or insert is pending.
    if (TDataSet* ds = DataSet(); ds && (ds->State() == dsEdit || ds->State() == dsInsert)) ds->Post();
}

bool TdxDBGrid::CanInsertFromGrid() const {
    TDataSet* ds = DataSet();
    return (OptionsBehavior & bit(edgoEditing)) && (OptionsDB & bit(edgoCanInsert)) && ds && ds->Active() &&
           ds->CanModify();
}

void TdxDBGrid::InsertRecordFromGrid(bool append) {
    TDataSet* ds = DataSet();
    if (!CanInsertFromGrid()) return;
    if (append) ds->Append();
    else ds->Insert();
}

void TdxDBGrid::DeleteRecordFromGrid() {
    TDataSet* ds = DataSet();
    if (!(OptionsBehavior & bit(edgoEditing)) || !(OptionsDB & bit(edgoCanDelete)) || !ds || !ds->Active() ||
        ds->IsEmpty() || !ds->CanModify())
        return;
    // The same question as the navigator's delete button.
    if ((OptionsDB & bit(edgoConfirmDelete)) && !MessageBoxes::Confirm(QStringLiteral("Delete record?"))) return;
    ds->Delete();
}

bool TdxDBGrid::CancelRecordFromGrid() {
    TDataSet* ds = DataSet();
    // Returns false when there was nothing pending to cancel.
    if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert)) return false;
    ds->Cancel();
    return true;
}

bool TdxDBGrid::PostRecordFromGrid() {
    TDataSet* ds = DataSet();
    if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert)) return false;
    ds->Post();
    return true;
}

void TdxDBGrid::CancelOnExit() {
    TDataSet* ds = DataSet();
    // Only a new record left untouched is cancelled when leaving; an insert with changes stays.
    if ((OptionsDB & bit(edgoCancelOnExit)) && ds && ds->State() == dsInsert && !ds->Modified()) ds->Cancel();
}

// --- layout ---------------------------------------------------------------------------------------------------

// One entry per column, ";"-separated: key (field name, or the column's
// name without one), width, display position, sort (0 none, 1 up, 2 down)
// and sort priority, ","-separated.
QString TdxDBGrid::LayoutText() const {
    // Example entry: a field Price, width 80, at display position 2 and not sorted gives
    // "Price,80,2,0,-1", since an unsorted column's priority index is -1.
    const QList<int> order = ShownColumnOrder();
    const QList<TdxDBTreeListColumn*> sorted = SortColumns();
    QStringList out;
    for (TdxDBTreeListColumn* c : columns_) {
        const QString key = c->FieldName().isEmpty() ? c->Name() : c->FieldName();
        out << QStringLiteral("%1,%2,%3,%4,%5")
                   .arg(key)
                   .arg(c->Width())
                   .arg(order.indexOf(c->Index()))
                   .arg(int(c->Sorted))
                   .arg(sorted.indexOf(c));
    }
    return out.join(u';');
}

void TdxDBGrid::SetLayoutText(const QString& text) {
    // Malformed entries are skipped: not five parts, an unknown key, a width outside 0..10000 or a
    // sort outside 0..2. When several columns match a key, the last one wins; position and
    // priority fall back to 0 when they do not parse.
    struct Entry { TdxDBTreeListColumn* column; int position; int priority; };
    QList<Entry> entries;
    for (const QString& part : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = part.split(u',');
        if (f.size() != 5) continue;
        TdxDBTreeListColumn* column = nullptr;
        for (TdxDBTreeListColumn* c : columns_)
            if ((c->FieldName().isEmpty() ? c->Name() : c->FieldName()).compare(f[0], Qt::CaseInsensitive) == 0)
                column = c;
        bool okWidth, okSort;
        const int width = f[1].toInt(&okWidth);
        const int sort = f[3].toInt(&okSort);
        if (!column || !okWidth || !okSort || width < 0 || width > 10000 || sort < 0 || sort > 2) continue;
        column->width_ = width;
        column->Sorted = TdxTreeListColumnSort(sort);
        // An unsorted entry gets priority -1 and is left out of sortColumns_.
        entries << Entry{column, f[2].toInt(), sort == 0 ? -1 : f[4].toInt()};
    }
    // Text with no usable entry leaves order and sort as they were.
    if (entries.isEmpty()) return;
    QList<Entry> byPosition = entries;
    // The stable sort keeps the text's order for equal positions; columns not listed are appended
    // later by ShownColumnOrder.
    std::stable_sort(byPosition.begin(), byPosition.end(), [](const Entry& a, const Entry& b) { return a.position < b.position; });
    order_.clear();
    for (const Entry& e : byPosition) order_ << e.column;
    QList<Entry> byPriority = entries;
    std::stable_sort(byPriority.begin(), byPriority.end(), [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
    sortColumns_.clear();
    for (const Entry& e : byPriority)
        if (e.priority >= 0) sortColumns_ << e.column;
    arrange();
}
