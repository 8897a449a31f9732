// TdxDBGrid and TDBGrid: property tables, rows and their Qt view.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>

#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGrid_model.h"
#include "platform/grid/DBGrid_view.h"
#include "platform/ui/Guard.h"

namespace {
// Names of the OptionsBehavior flags, handed to the set property below; the constructor builds the
// default value from the same enumerators through bit().
const QStringList kBehavior{
    "edgoAnsiSort", "edgoAutoCopySelectedToClipboard", "edgoAutoSearch", "edgoAutoSort", "edgoCaseInsensitive",
    "edgoCollapsedReload", "edgoDragCollapse", "edgoDragExpand", "edgoDragScroll", "edgoEditing",
    "edgoEnterShowEditor", "edgoEnterThrough", "edgoHorzThrough", "edgoImmediateEditor", "edgoMouseScroll",
    "edgoMultiSelect", "edgoMultiSort", "edgoSeekDetail", "edgoShowHourGlass", "edgoStoreToIniFile",
    "edgoStoreToRegistry", "edgoTabs", "edgoTabThrough", "edgoVertThrough"};
// Names of the OptionsDB flags, used the same way for the OptionsDB set property.
const QStringList kDB{"edgoCancelOnExit", "edgoCanDelete", "edgoCanInsert", "edgoCanNavigation",
                      "edgoConfirmDelete", "edgoLoadAllRecords", "edgoPartialLoad", "edgoResetColumnFocus",
                      "edgoSmartRefresh", "edgoSmartReload", "edgoSyncSelection", "edgoUseBookmarks", "edgoUseLocate"};
// Names of the OptionsView flags for the OptionsView set property.
const QStringList kView{"edgoAutoCalcPreviewLines", "edgoAutoWidth", "edgoBandHeaderWidth", "edgoDrawEndEllipsis",
                        "edgoHideFocusRect", "edgoHotTrack", "edgoIndicator", "edgoInvertSelect", "edgoPreview",
                        "edgoRowAutoHeight", "edgoRowSelect", "edgoUseBitmap"};
// One-bit mask for flag number n, e.g. bit(3) is 8; n must stay in 0..31, since shifting a 32-bit
// unsigned by 32 or more is undefined.
constexpr unsigned bit(int n) { return 1u << n; }
}  // namespace

// The grid's link: a scroll only moves the selection; the rows are read
// again only when the dataset's contents change.
class TdxGridDataLink : public TDataLink {
public:
    // Keeps a plain pointer to the grid; the grid holds this link in link_ and so outlives it.
    explicit TdxGridDataLink(TdxDBGrid* grid) : grid_(grid) {}

protected:
    // Activation, dataset-wide changes and layout changes all make the grid read its rows again.
    void ActiveChanged() override { grid_->dataChanged(); }
    void DataSetChanged() override { grid_->dataChanged(); }
    void DataSetScrolled(int) override { grid_->scrolled(); }
    void LayoutChanged() override { grid_->dataChanged(); }
    // A change to one record, or to the editing state, goes to recordChanged rather than to a full
    // reread.
    void RecordChanged(TField*) override { grid_->recordChanged(); }
    void EditingChanged() override { grid_->recordChanged(); }
    // The grid answers by committing the view's open editor, so a value still being typed reaches
    // the field.
    void UpdateData() override { grid_->updateData(); }
    // Called with a field to focus; the grid looks for a visible column bound to that field.
    void FocusControl(TField* field) override { grid_->focusField(field); }

private:
    TdxDBGrid* grid_;
};

// --- TdxDBGrid --------------------------------------------------------------------------------------

void TdxDBGrid::CellEdited() { link_->Modified(); }

// Without a view there is no editor to commit.
void TdxDBGrid::updateData() {
    if (view_) view_->commitEditor();
}

// Does nothing while the view is missing or hidden; the first visible column bound to the field
// gets focus, and if none matches, nothing moves.
void TdxDBGrid::focusField(TField* field) {
    if (!view_ || !view_->isVisible()) return;
    for (TdxDBTreeListColumn* c : columns_)
        if (c->Field() == field && c->Visible()) return view_->focusCell(c->Index());
}

// Streamed properties: each entry gives the property name, its accessors and, where one is passed,
// the default value.
JA_DEFINE_CLASS(TdxDBGrid, TCustomControl, [](TClassBuilder<TdxDBGrid>& b) {
    using C = TdxDBGrid;
    b.Collection("Bands", TCollection::StaticClass(), &C::Bands);
    b.Boolean("DefaultLayout", &C::DefaultLayout, &C::DefaultLayout, true);
    b.Integer("HeaderPanelRowCount", &C::HeaderPanelRowCount, 1);
    b.String("KeyField", &C::KeyField);
    b.Collection("SummaryGroups", TCollection::StaticClass(), &C::SummaryGroups);
    // SummarySeparator is written only when it differs from ", ".
    b.String("SummarySeparator", &C::SummarySeparator).IsStored = [](const TPersistent* o) {
        return static_cast<const C*>(o)->SummarySeparator != QLatin1String(", ");
    };
    // Colour is read from Color and written through SetColor rather than into the field directly.
    b.IdentInteger("Color", ColorIdents(), &C::Color, &C::SetColor, clWindow);
    // Any component may be streamed in; dynamic_cast turns one that is not a TDataSource into
    // null, which detaches the grid.
    b.Component(
        "DataSource", [](const C& c) -> TComponent* { return c.DataSource(); },
        [](C& c, TComponent* s) { c.SetDataSource(dynamic_cast<TDataSource*>(s)); });
    b.Object("Filter", TdxDBGridFilter::StaticClass(), [](const C& c) { return c.Filter(); });
    b.IdentInteger("GroupPanelColor", ColorIdents(), &C::GroupPanelColor, &C::GroupPanelColor, clBtnShadow);
    b.IdentInteger("GroupPanelFontColor", ColorIdents(), &C::GroupPanelFontColor, &C::GroupPanelFontColor, clBtnFace);
    b.Object("BandFont", TFont::StaticClass(), [](const C& c) { return c.BandFont(); });
    b.Object("HeaderFont", TFont::StaticClass(), [](const C& c) { return c.HeaderFont(); });
    b.IdentInteger("HighlightColor", ColorIdents(), &C::HighlightColor, &C::HighlightColor, clHighlight);
    b.IdentInteger("HighlightTextColor", ColorIdents(), &C::HighlightTextColor, &C::HighlightTextColor,
                   clHighlightText);
    // A streamed integer goes through ClampEnum with lfUltraFlat and lfStandard before it is
    // stored, instead of being cast to the enum as it stands.
    b.Enumeration("LookAndFeel", {"lfStandard", "lfFlat", "lfUltraFlat"}, &C::LookAndFeel,
                  [](C& c, qint64 v) { c.LookAndFeel = ClampEnum(v, lfUltraFlat, lfStandard); }, lfStandard);
    // The option sets are always written, as the pack writes them.
    b.Set("OptionsBehavior", kBehavior, &C::OptionsBehavior, &C::OptionsBehavior, std::nullopt);
    b.Set("OptionsDB", kDB, &C::OptionsDB, &C::OptionsDB, std::nullopt);
    b.Set("OptionsView", kView, &C::OptionsView, &C::OptionsView, std::nullopt);
    b.String("PreviewFieldName", &C::PreviewFieldName);
    b.Object("PreviewFont", TFont::StaticClass(), [](const C& c) { return c.PreviewFont(); });
    // A PreviewLines of -1 is the default and is not written.
    b.Integer("PreviewLines", &C::PreviewLines, -1);
    b.Boolean("ShowBands", &C::ShowBands, &C::ShowBands, false);
    b.Boolean("ShowGrid", &C::ShowGrid, &C::ShowGrid, true);
    b.Boolean("ShowGroupPanel", &C::ShowGroupPanel, &C::ShowGroupPanel, false);
    b.Boolean("ShowHeader", &C::ShowHeader, &C::ShowHeader, true);
    b.Boolean("ShowNewItemRow", &C::ShowNewItemRow, &C::ShowNewItemRow, false);
    b.Boolean("ShowPreviewGrid", &C::ShowPreviewGrid, &C::ShowPreviewGrid, true);
    b.Boolean("ShowRowFooter", &C::ShowRowFooter, &C::ShowRowFooter, false);
    b.Boolean("ShowSummaryFooter", &C::ShowSummaryFooter, &C::ShowSummaryFooter, false);
    // TabStop is written through SetTabStop, the same setter the constructor uses.
    b.Boolean("TabStop", &C::TabStop, &C::SetTabStop, true);
})

TdxDBGrid::TdxDBGrid(TComponent* owner)
    : TCustomControl(owner), link_(std::make_unique<TdxGridDataLink>(this)),
      records_(std::make_unique<TdxGridRecords>(this)), sorter_(std::make_unique<TdxGridSortFilter>(this)),
      groups_(std::make_unique<TdxGridGroups>(this, sorter_.get())) {
    // Rows flow from records_ into the sorter and from the sorter into groups_; groups_ was given
    // sorter_.get(), so it depends on sorter_ being built before it.
    sorter_->setSourceModel(records_.get());
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    // A new grid starts at the origin, 320 by 120.
    SetBounds(0, 0, 320, 120);
    // The default option bits; OptionsView below keeps only edgoBandHeaderWidth and edgoUseBitmap.
    OptionsBehavior = bit(edgoDragScroll) | bit(edgoEditing) | bit(edgoEnterShowEditor) | bit(edgoImmediateEditor) |
                      bit(edgoTabThrough) | bit(edgoVertThrough);
    OptionsDB = bit(edgoCancelOnExit) | bit(edgoCanDelete) | bit(edgoCanInsert) | bit(edgoCanNavigation) |
                bit(edgoConfirmDelete) | bit(edgoUseBookmarks);
    OptionsView = bit(edgoBandHeaderWidth) | bit(edgoUseBitmap);
}

// destroying_ is set first so that removeColumn, reached while the columns are torn down, skips
// columnsChanged.
TdxDBGrid::~TdxDBGrid() {
    destroying_ = true;
    // Detaching the link first keeps dataset notifications from reaching a grid that is being torn
    // down.
    link_->SetDataSource(nullptr);
    // The pack frees a grid's columns with it.
    while (!columns_.isEmpty()) delete columns_.last();
    // The widget (and its views on the models) goes before the models.
    if (view_) delete view_;
}

// Both come from the link, so they are null while no source is attached.
TDataSource* TdxDBGrid::DataSource() const { return link_->DataSource(); }
TDataSet* TdxDBGrid::DataSet() const { return link_->DataSet(); }

// Setting the current source again does nothing; otherwise the free notification moves from the
// old source to the new one, so the grid hears when the new one is freed, and the rows are read
// again.
void TdxDBGrid::SetDataSource(TDataSource* source) {
    if (source == link_->DataSource()) return;
    if (link_->DataSource()) RemoveFreeNotification(link_->DataSource());
    link_->SetDataSource(source);
    if (source) FreeNotification(source);
    dataChanged();
}

// When the attached source is freed, the link drops it before the pointer dangles, and the rows
// are read again.
void TdxDBGrid::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == link_->DataSource()) {
        link_->SetDataSource(nullptr);
        dataChanged();
    }
    TCustomControl::Notification(component, operation);
}

// Any change to the column list goes through columnsChanged.
void TdxDBGrid::addColumn(TdxDBTreeListColumn* c) {
    columns_.append(c);
    columnsChanged();
}

// The column is purged from the sort, group and filter lists too, so none of them keeps a pointer
// to it; while the grid is being destroyed the re-layout is skipped.
void TdxDBGrid::removeColumn(TdxDBTreeListColumn* c) {
    columns_.removeAll(c);
    sortColumns_.removeAll(c);
    groupColumns_.removeAll(c);
    filters_.remove(c);
    if (!destroying_) columnsChanged();
}

// Case-insensitive; returns the first match in column order, or null when none matches.
TdxDBTreeListColumn* TdxDBGrid::ColumnByFieldName(const QString& name) const {
    for (TdxDBTreeListColumn* c : columns_)
        if (c->FieldName().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

// A class that does not derive from the column class is refused with EConvertError. The column is
// owned by the grid's owner when there is one, otherwise by the grid. For a grid named Grid1 whose
// owner already holds Grid1Column1 and Grid1Column2, the new column becomes Grid1Column3; a grid
// without a name leaves its column unnamed.
TdxDBTreeListColumn* TdxDBGrid::CreateColumn(const TClassInfo& cls) {
    if (!cls.InheritsFrom(TdxDBTreeListColumn::StaticClass()))
        throw EConvertError(QStringLiteral("%1 is not a grid column class").arg(cls.Name()));
    TComponent* owner = Owner() ? Owner() : this;
    auto* c = static_cast<TdxDBTreeListColumn*>(cls.CreateComponent(owner));
    if (!Name().isEmpty()) {
        int n = 1;
        while (owner->FindComponent(Name() + QStringLiteral("Column") + QString::number(n))) ++n;
        c->SetName(Name() + QStringLiteral("Column") + QString::number(n));
    }
    c->SetGrid(this);
    return c;
}

// The band comes from the Bands collection and is cast to the band class.
TdxTreeListBand* TdxDBGrid::AddBand() { return static_cast<TdxTreeListBand*>(Bands.Add()); }

// Names the new group after the grid, using the lowest free number; names are compared
// case-insensitively against the other summary groups only, so with Grid1SummaryGroup1 already
// present the new group gets Grid1SummaryGroup2.
TdxDBGridSummaryGroup* TdxDBGrid::AddSummaryGroup() {
    auto taken = [this](const QString& name) {
        for (int i = 0; i < SummaryGroups.Count(); ++i)
            if (SummaryGroup(i)->Name.compare(name, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    int n = 1;
    while (taken(Name() + QStringLiteral("SummaryGroup") + QString::number(n))) ++n;
    auto* g = static_cast<TdxDBGridSummaryGroup*>(SummaryGroups.Add());
    g->Name = Name() + QStringLiteral("SummaryGroup") + QString::number(n);
    return g;
}

// A null group yields null and adds nothing.
TdxDBGridSummaryItem* TdxDBGrid::AddSummaryItem(TdxDBGridSummaryGroup* group) {
    return group ? static_cast<TdxDBGridSummaryItem*>(group->SummaryItems.Add()) : nullptr;
}

// Only columns owned by root are reported; the loop runs over a copy of columns_, so a proc that
// adds or removes columns does not disturb it.
void TdxDBGrid::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    // Columns first, as the pack writes them, then any child controls.
    for (TdxDBTreeListColumn* c : QList<TdxDBTreeListColumn*>(columns_))
        if (c->Owner() == root) proc(c);
    TCustomControl::GetChildren(proc, root);
}

// After streaming, band widths are applied before the rows are read, so that the reread sees the
// loaded layout.
void TdxDBGrid::Loaded() {
    TCustomControl::Loaded();
    applyBandWidths();
    dataChanged();
}

void TdxDBGrid::PropertiesChanged() {
    TCustomControl::PropertiesChanged();
    // Sorting, grouping and the rows' lines follow the bands and header rows.
    arrange();
}

// The destroyed hook clears view_, so every later "if (view_)" check sees null once Qt has deleted
// the widget.
QWidget* TdxDBGrid::CreateWidget(QWidget* parent) {
    view_ = new TdxDBGridView(this, parent);
    QObject::connect(view_, &QObject::destroyed, Guarded([this] { view_ = nullptr; }));
    view_->refresh();
    return view_;
}

// Each widget update also refreshes the grid view, if one exists.
void TdxDBGrid::UpdateWidget() {
    TCustomControl::UpdateWidget();
    if (view_) view_->refresh();
}

// --- TDBGrid -------------------------------------------------------------------------------------------

JA_DEFINE_CLASS(TDBGrid, TCustomControl, [](TClassBuilder<TDBGrid>& b) {
    using C = TDBGrid;
    b.IdentInteger("Color", ColorIdents(), &C::Color, &C::SetColor, clWindow);
    b.Collection("Columns", TCollection::StaticClass(), &C::Columns);
    b.Component(
        "DataSource", [](const C& c) -> TComponent* { return c.DataSource(); },
        [](C& c, TComponent* s) { c.SetDataSource(dynamic_cast<TDataSource*>(s)); });
    b.Boolean("DefaultDrawing", &C::DefaultDrawing, &C::DefaultDrawing, true);
    b.IdentInteger("FixedColor", ColorIdents(), &C::FixedColor, &C::FixedColor, clBtnFace);
    // These defaults match the bits the constructor puts in Options.
    b.Set("Options", {"dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize", "dgColLines",
                      "dgRowLines", "dgTabs", "dgRowSelect", "dgAlwaysShowSelection", "dgConfirmDelete",
                      "dgCancelOnExit", "dgMultiSelect"},
          &C::Options, &C::Options,
          bit(dgEditing) | bit(dgTitles) | bit(dgIndicator) | bit(dgColumnResize) | bit(dgColLines) |
              bit(dgRowLines) | bit(dgTabs) | bit(dgConfirmDelete) | bit(dgCancelOnExit));
    b.Boolean("ReadOnly", &C::ReadOnly, &C::ReadOnly, false);
    b.Boolean("TabStop", &C::TabStop, &C::SetTabStop, true);
    b.Object("TitleFont", TFont::StaticClass(), [](const C& c) { return c.TitleFont(); });
})

TDBGrid::TDBGrid(TComponent* owner) : TCustomControl(owner), binding_(this) {
    SetTabStop(true);
    SetParentColor(false);
    SetColor(clWindow);
    SetBounds(0, 0, 320, 120);
    Options = bit(dgEditing) | bit(dgTitles) | bit(dgIndicator) | bit(dgColumnResize) | bit(dgColLines) |
              bit(dgRowLines) | bit(dgTabs) | bit(dgConfirmDelete) | bit(dgCancelOnExit);
    TFieldDataLink& l = binding_.Link();
    // Data and active-state changes rebuild the view's model, but only once a widget exists.
    l.OnDataChange = [this] { if (HasWidget()) UpdateWidget(); };
    l.OnActiveChange = [this] { if (HasWidget()) UpdateWidget(); };
}

TDBGrid::~TDBGrid() = default;

TDataSource* TDBGrid::DataSource() const { return binding_.DataSource(); }

// Unlike TdxDBGrid, setting the same source again still refreshes the widget.
void TDBGrid::SetDataSource(TDataSource* source) {
    binding_.SetDataSource(source);
    if (HasWidget()) UpdateWidget();
}

// Every removed component is passed to the binding, which checks whether it is the source.
void TDBGrid::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove) binding_.SourceRemoved(component);
    TCustomControl::Notification(component, operation);
}

// A non-empty Columns collection decides the field list even when all of its columns are hidden,
// which gives an empty list. Only when it is empty are the visible fields of an active dataset
// used; an inactive or missing dataset gives none.
QStringList TDBGrid::ShownFields() const {
    QStringList out;
    if (Columns.Count() > 0) {
        for (int i = 0; i < Columns.Count(); ++i)
            if (Column(i)->Visible) out << Column(i)->FieldName;
        return out;
    }
    if (TDataSet* ds = binding_.Link().DataSet(); ds && ds->Active())
        for (TField* f : ds->Fields())
            if (f->Visible) out << f->FieldName();
    return out;
}

// Zero rows while the dataset is missing or inactive.
int TDBGrid::RowCount() const {
    TDataSet* ds = binding_.Link().DataSet();
    return ds && ds->Active() ? ds->RecordCount() : 0;
}

// Rows are counted from 0 here, while GetRecordValues is passed row + 1, so row 0 reads record 1.
// Each call rebuilds the field list and fetches the whole record, then picks the value at the
// field's Index.
QString TDBGrid::CellText(int row, int column) const {
    TDataSet* ds = binding_.Link().DataSet();
    const QStringList fields = ShownFields();
    // A column outside the shown fields, or a missing or inactive dataset, gives an empty cell.
    if (!ds || !ds->Active() || column < 0 || column >= fields.size()) return QString();
    TField* f = ds->FindField(fields[column]);
    QVariantList values;
    // A field name with no field in the dataset, or a record that cannot be read, also gives an
    // empty cell.
    if (!f || !ds->GetRecordValues(row + 1, values)) return QString();
    const QVariant v = values.value(f->Index());
    TdxDBGridColumn shown;  // the same value texts as the pack's grid
    return shown.CellText(row, v);
}

QWidget* TDBGrid::CreateWidget(QWidget* parent) { return new QTableView(parent); }

// Each update replaces the whole model; the old one is deleted only after setModel, so the view
// never holds a freed model.
void TDBGrid::UpdateWidget() {
    TCustomControl::UpdateWidget();
    auto* view = static_cast<QTableView*>(Widget());
    // A small static model: the class library's grid is shown, not edited, here.
    class Model : public QAbstractTableModel {
    public:
        explicit Model(TDBGrid* g, QObject* parent) : QAbstractTableModel(parent), g_(g) {}
        // A flat table: any valid parent has no child rows or columns.
        int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : g_->RowCount(); }
        int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(g_->ShownFields().size()); }
        QVariant data(const QModelIndex& i, int role) const override {
            return role == Qt::DisplayRole ? QVariant(g_->CellText(i.row(), i.column())) : QVariant();
        }
        // Only horizontal display headers get text: a column's non-empty Title.Caption if Columns
        // has an entry at that position, otherwise the field name, which value() turns into an
        // empty string when out of range.
        QVariant headerData(int s, Qt::Orientation o, int role) const override {
            if (o != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
            if (s < g_->Columns.Count() && !g_->Column(s)->Title.Caption.isEmpty()) return g_->Column(s)->Title.Caption;
            return g_->ShownFields().value(s);
        }

    private:
        TDBGrid* g_;
    };
    QAbstractItemModel* old = view->model();
    view->setModel(new Model(this, view));
    delete old;
    // Column titles follow dgTitles and the row header follows dgIndicator.
    view->horizontalHeader()->setVisible(Options & bit(dgTitles));
    view->verticalHeader()->setVisible(Options & bit(dgIndicator));
}
