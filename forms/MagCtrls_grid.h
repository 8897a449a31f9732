#pragma once
// The journal controls of list forms: the records grid and its columns.
// Apart from MagCtrls.h because the grid library's header cannot share a
// unit with the tree list's.
#include "forms/MagCtrls.h"
#include "platform/grid/DBGrid.h"

// The list form's records grid: read-only rows, automatic sorting, optional
// alternating row colours; a double click shows the current record.
class TUGrid : public TdxDBGrid {
    JA_CLASS(TUGrid)
public:
    explicit TUGrid(TComponent* owner = nullptr);
    bool ZebraColors = false;
    static void UGridDblClick(TComponent* sender);
    void UGridCustomDrawCell(TComponent* sender, int row, TdxDBTreeListColumn* column, bool selected,
                             QColor& color);
};

// A grid column of equipment paths, showing some of their levels.
class TdxEQColumn : public TdxDBGridColumn {
    JA_CLASS(TdxEQColumn)
public:
    explicit TdxEQColumn(TComponent* owner = nullptr);
    int EQFromLevel = 0;
    int EQToLevel = 0;  // the stream default is 99, the constructor's 0
};

// Grid columns showing the date or the time of a date-time value.
class TdxDateColumnEx : public TdxDBGridDateColumn {
    JA_CLASS(TdxDateColumnEx)
public:
    explicit TdxDateColumnEx(TComponent* owner = nullptr);
};

class TdxTimeColumnEx : public TdxDBGridTimeColumn {
    JA_CLASS(TdxTimeColumnEx)
public:
    explicit TdxTimeColumnEx(TComponent* owner = nullptr);
};

