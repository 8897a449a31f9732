/*
 * Free functions that create and drive TdxDBGrid grids for the main window's pages. They make a
 * grid editable or row-selecting, add columns one by one or from a dataset's fields, and set the
 * data source, layout text, sort and click handler. They also read rows and cells.
 */
#include "journal/JMainUnit_grids.h"

#include <QAbstractItemView>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Guard.h"

TdxDBGrid* MakePageGrid(TComponent* owner, const QString& name, bool editing) {
    auto* g = new TdxDBGrid(owner);
    g->SetName(name);
    // The option fields are bit sets indexed by the edgo values, so each option is set or cleared
    // as 1u shifted by its index.
    if (editing) {
        // Typed into through the dataset, with the navigator's rules.
        g->OptionsBehavior |= 1u << edgoEditing;
    } else {
        g->OptionsBehavior &= ~(1u << edgoEditing);
        g->OptionsView |= 1u << edgoRowSelect;
    }
    return g;
}

void AddPageGridColumn(TdxDBGrid* grid, const QString& field, const QString& caption, int width) {
    auto* c = new TdxDBGridColumn(grid->Owner());
    c->SetGrid(grid);
    c->SetFieldName(field);
    c->SetCaption(caption);
    if (width > 0) c->SetWidth(width);
}

void PageGridColumnsFromFields(TdxDBGrid* grid) {
    while (grid->ColumnCount() > 0) delete grid->Columns(grid->ColumnCount() - 1);
    TDataSet* ds = grid->DataSet();
    if (!ds || !ds->Active()) return;
    for (TField* f : ds->Fields()) AddPageGridColumn(grid, f->FieldName(), f->FieldName(), 0);
    grid->RefreshRows();
}

QWidget* PageGridWidget(TdxDBGrid* grid) { return grid->Widget(); }
TDataSource* PageGridSource(TdxDBGrid* grid) { return grid->DataSource(); }
void SetPageGridSource(TdxDBGrid* grid, TDataSource* source) { grid->SetDataSource(source); }

void SetPageGridUsers(TdxDBGrid* grid) {
    grid->KeyField = QStringLiteral("UID");
    grid->ShowGroupPanel = true;
    grid->LookAndFeel = lfFlat;
    grid->OptionsBehavior |= 1u << edgoAutoSort;
    grid->OptionsDB |= 1u << edgoLoadAllRecords;
}

void SortPageGridColumn(TdxDBGrid* grid, int column) {
    // An out-of-range index is ignored.
    if (column >= 0 && column < grid->ColumnCount()) grid->SetColumnSort(grid->Columns(column), csUp, false);
}

QString PageGridLayout(TdxDBGrid* grid) { return grid->LayoutText(); }
void SetPageGridLayout(TdxDBGrid* grid, const QString& layout) { grid->SetLayoutText(layout); }

void OnPageGridClick(TdxDBGrid* grid, QObject* context, std::function<void()> handler) {
    // The handler is attached only when the grid widget has an item view child, and then to the
    // first one found.
    if (auto* view = grid->Widget()->findChild<QAbstractItemView*>())
        QObject::connect(view, &QAbstractItemView::clicked, context, Guarded([handler] { handler(); }));
}

int PageGridRowCount(TdxDBGrid* grid) { return grid->RowCount(); }
QString PageGridCellText(TdxDBGrid* grid, int row, int column) { return grid->CellText(row, column); }
int PageGridColumnCount(TdxDBGrid* grid) { return grid->ColumnCount(); }
