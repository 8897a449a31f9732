#pragma once
// The data grids of the main window's pages, behind plain functions: the data
// grid's header and the tree list's cannot meet in one unit.
#include <QString>
#include <functional>

class QObject;
class QWidget;
class TComponent;
class TDataSource;
class TdxDBGrid;

// A read-only grid selects whole rows; an editing one is typed into.
TdxDBGrid* MakePageGrid(TComponent* owner, const QString& name, bool editing);
void AddPageGridColumn(TdxDBGrid* grid, const QString& field, const QString& caption, int width);
// Columns for every field of the grid's open dataset (none when closed).
void PageGridColumnsFromFields(TdxDBGrid* grid);
QWidget* PageGridWidget(TdxDBGrid* grid);
TDataSource* PageGridSource(TdxDBGrid* grid);
void SetPageGridSource(TdxDBGrid* grid, TDataSource* source);
void SetPageGridUsers(TdxDBGrid* grid);  // key field UID, group panel, sorting by header clicks
void SortPageGridColumn(TdxDBGrid* grid, int column);  // ascending, alone
// Column order, widths and sorting as one text (kept in the settings).
QString PageGridLayout(TdxDBGrid* grid);
void SetPageGridLayout(TdxDBGrid* grid, const QString& layout);
void OnPageGridClick(TdxDBGrid* grid, QObject* context, std::function<void()> handler);
// Rows and cell texts as the grid shows them.
int PageGridRowCount(TdxDBGrid* grid);
QString PageGridCellText(TdxDBGrid* grid, int row, int column);
int PageGridColumnCount(TdxDBGrid* grid);
