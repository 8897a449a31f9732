#pragma once
// The data grid's models (internal to platform/grid): the loaded records as a
// table, the automatic filter and multi-column sort as a QSortFilterProxyModel
// over it, and the grouping proxy that lays the sorted rows out under group
// rows. Sorting, grouping and filtering never go back to the database.
#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QSortFilterProxyModel>
#include <vector>

class TdxDBGrid;
class TdxDBTreeListColumn;

// Roles the view reads beside the display text.
enum TdxGridRole {
    GridValueRole = Qt::UserRole + 1,  // the field value (records)
    GridGroupRole,                     // true on a group row
    GridLevelRole,                     // nesting level of a group row
    GridExpandedRole,                  // whether a group row is expanded
    GridFooterRole,                    // true on a group's footer row
};

// The loaded records, one row per record in dataset order (plus the record
// being inserted, last); one column per grid column.
class TdxGridRecords : public QAbstractTableModel {
public:
    explicit TdxGridRecords(TdxDBGrid* grid) : grid_(grid) {}
    void reset();
    void rowChanged(int row);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    TdxDBGrid* grid_;
};

// Filter by the columns' automatic-filter conditions; sort by the grouped
// columns, then the sorted ones, comparing keys made once per sort.
class TdxGridSortFilter : public QSortFilterProxyModel {
public:
    explicit TdxGridSortFilter(TdxDBGrid* grid);
    // Re-reads the sort keys and the filter and orders the rows again.
    void apply();
    // Back to the source's order, before the source is reset.
    void clearKeys();

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    struct Key {
        int column = 0;
        bool descending = false;
        bool textual = false;
        std::vector<char> null;
        std::vector<double> number;
        std::vector<QCollatorSortKey> text;
    };
    void buildKeys();
    TdxDBGrid* grid_;
    std::vector<Key> keys_;
    int insertRow_ = -1;
};

// The shown rows: group rows (one per distinct value of each grouped column,
// nested), the records of expanded groups and, where the grid shows row
// footers, an expanded group's footer row after its content, all as one flat
// list so that a row's position is its position on the screen.
class TdxGridGroups : public QAbstractTableModel {
public:
    TdxGridGroups(TdxDBGrid* grid, TdxGridSortFilter* sorted);
    void rebuild();
    void setExpanded(int row, bool expanded);
    void setAllExpanded(bool expanded);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    bool isGroup(int row) const;
    bool isFooter(int row) const;
    // Level of a group row or of a group's footer row.
    int level(int row) const;
    bool expanded(int row) const;
    int record(int row) const;  // -1 for a group or footer row
    QString groupText(int row) const;
    // A footer row's cell: the group's summaries under that column.
    QString footerText(int row, int column) const;
    // The shown row of a record (the row of its innermost collapsed group
    // when hidden, -1 when filtered out).
    int rowOfRecord(int record) const;
    // Records of the shown rows' groups in shown order (for footer summaries).
    std::vector<int> visibleRecords() const;

private:
    struct Group {
        int level = 0;
        int first = 0, last = 0;  // sorted rows [first, last)
        int parent = -1;
        QString path;             // values of this and the enclosing groups
        QString value;            // the group's value text
        bool expanded = false;
        mutable QString text;     // caption, value and summaries, made once
        mutable QStringList footer;  // footer cells by column, made once
    };
    struct Row { int group = -1; int sorted = -1; bool footer = false; };
    std::vector<int> groupRecords(const Group& g) const;
    void layoutRows();
    QString makeGroupText(const Group& g) const;
    TdxDBGrid* grid_;
    TdxGridSortFilter* sorted_;
    std::vector<Group> groups_;
    std::vector<Row> rows_;
    std::vector<int> shownOfSorted_;
    QSet<QString> expandedPaths_;
};

// -1, 0 or 1: NULL first, numbers as numbers, dates and times in time order,
// booleans false first, texts by the Russian collation.
int CompareGridValues(const QVariant& a, const QVariant& b);
