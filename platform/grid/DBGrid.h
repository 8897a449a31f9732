#pragma once
// The data grid of stored list forms (TdxDBGrid) with its columns, bands,
// summary groups and footer, and the class library's TDBGrid.
//
// Columns are components owned by the form and placed in the grid (as
// controls are placed in their parent): a stream nests them inside the
// grid's object. Create one with `new TdxDBGridDateColumn(form)` and then
// `column->SetGrid(grid)` (or grid->CreateColumn(cls)).
//
// Subclassing a column (TdxEQColumn, TdxDateColumnEx...): derive, declare
// your published properties, and set OnGetText in the constructor to change
// the text of a cell.
//
// Subclassing the grid (TUGrid): derive; set OptionsBehavior/OptionsDB/
// OptionsView and the handlers (OnDblClick, OnCustomDrawCell) in your
// constructor.
#include <QColor>
#include <QHash>
#include <QList>
#include <vector>
#include <memory>

#include "platform/classes/Collection.h"
#include "platform/ui/DBCtrls.h"

class TdxDBGrid;
class TdxDBGridView;
class TdxGridDataLink;
class TdxGridGroups;
class TdxGridRecords;
class TdxGridSortFilter;
class TFieldDataLink;

enum TdxSummaryType { cstNone, cstSum, cstMin, cstMax, cstCount, cstAvg };
#include "platform/grid/TreeListTypes.h"
enum TdxBandFixed { bfNone, bfLeft, bfRight };
enum TdxLookAndFeel { lfStandard, lfFlat, lfUltraFlat };

const QStringList& SummaryTypeIdents();

// The text of an empty group-by panel, shared by every grid.
QString dxGroupPanelText();
void SetDxGroupPanelText(const QString& text);

// The summary of values (nulls left out): sum, min, max, count or average;
// null when there is nothing to summarise (count gives 0).
QVariant Summarize(TdxSummaryType type, const QVariantList& values);
// The library's FormatFloat: "0", "#", ",", "." and "E+" in the first
// numeric run, other characters (and quoted text) literal; ";" separates
// the positive, negative and zero sections.
QString FormatFloat(const QString& format, double value);
// A summary value as the footer shows it with a summary format.
QString FormatSummary(const QString& format, const QVariant& value);

// --- columns -----------------------------------------------------------------------------

class TdxDBTreeListColumn : public TComponent {
    JA_CLASS(TdxDBTreeListColumn)
public:
    explicit TdxDBTreeListColumn(TComponent* owner = nullptr);
    ~TdxDBTreeListColumn() override;

    TdxDBGrid* Grid() const { return grid_; }
    void SetGrid(TdxDBGrid* grid);
    // Position among the grid's columns.
    int Index() const;
    void SetIndex(int index);

    TAlignment Alignment = taLeftJustify;
    QString Caption() const { return caption_; }
    void SetCaption(const QString& c) { caption_ = c; changed(); }
    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; changed(); }
    bool DisableCaption = false;
    bool DisableDragging = false;
    bool DisableEditor = false;
    bool DisableFilter = false;
    bool DisableGrouping = false;
    TFont* Font() { return &font_; }
    const TFont* Font() const { return &font_; }
    bool ParentFont = true;
    TAlignment HeaderAlignment = taLeftJustify;
    int MinWidth = 20;
    bool ReadOnly = false;
    TdxTreeListColumnSort Sorted = csNone;
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; changed(); }
    int Width() const { return width_; }
    void SetWidth(int w) { width_ = qMax(0, w); changed(); }
    int BandIndex() const { return bandIndex_; }
    void SetBandIndex(int i) { bandIndex_ = i; changed(); }
    int RowIndex() const { return rowIndex_; }
    void SetRowIndex(int i) { rowIndex_ = i; changed(); }
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& n) { fieldName_ = n; changed(); }
    TdxSummaryType SummaryFooterType() const { return footerType_; }
    void SetSummaryFooterType(TdxSummaryType t) { footerType_ = t; changed(); }
    QString SummaryFooterField() const { return footerField_; }
    void SetSummaryFooterField(const QString& f) { footerField_ = f; changed(); }
    QString SummaryFooterFormat() const { return footerFormat_; }
    void SetSummaryFooterFormat(const QString& f) { footerFormat_ = f; changed(); }
    TdxSummaryType SummaryType = cstNone;
    QString SummaryField;
    QString SummaryFormat;
    QString SummaryGroupName;

    // The field of the grid's dataset named by FieldName (null when none).
    TField* Field() const;
    // The text of a cell: DisplayValueText(value), then OnGetText.
    QString CellText(int row, const QVariant& value) const;
    // The footer's text for the current data.
    QString FooterText() const;
    // The header's text: the caption, or the field name without one.
    QString HeaderText() const;
    // (sender, row, text): change the text shown for a row.
    std::function<void(TdxDBTreeListColumn*, int, QString&)> OnGetText;

    bool HasParent() const override { return grid_ != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

protected:
    // A value as the column shows it (before OnGetText).
    virtual QString DisplayValueText(const QVariant& value) const;
    void changed();

private:
    friend class TdxDBGrid;
    TdxDBGrid* grid_ = nullptr;
    QString caption_;
    TColor color_ = clWindow;
    TFont font_;
    bool visible_ = true;
    int width_ = 100;
    int bandIndex_ = 0, rowIndex_ = 0;
    QString fieldName_;
    TdxSummaryType footerType_ = cstNone;
    QString footerField_, footerFormat_;
};

class TdxDBGridColumn : public TdxDBTreeListColumn {
    JA_CLASS(TdxDBGridColumn)
public:
    explicit TdxDBGridColumn(TComponent* owner = nullptr) : TdxDBTreeListColumn(owner) {}
    TEditCharCase CharCase = ecNormal;
    int MaxLength = 0;
};

class TdxDBGridMaskColumn : public TdxDBGridColumn {
    JA_CLASS(TdxDBGridMaskColumn)
public:
    explicit TdxDBGridMaskColumn(TComponent* owner = nullptr) : TdxDBGridColumn(owner) {}
    QString EditMask;
};

class TdxDBGridDateColumn : public TdxDBGridColumn {
    JA_CLASS(TdxDBGridDateColumn)
public:
    explicit TdxDBGridDateColumn(TComponent* owner = nullptr) : TdxDBGridColumn(owner) {}
    unsigned DateButtons = 0x3;
    bool SaveTime = true;
    bool UseEditMask = false;
};

class TdxDBGridTimeColumn : public TdxDBGridColumn {
    JA_CLASS(TdxDBGridTimeColumn)
public:
    explicit TdxDBGridTimeColumn(TComponent* owner = nullptr) : TdxDBGridColumn(owner) {}
    int TimeEditFormat = 0;  // tfHourMinSec, tfHourMin, tfHour
    bool UseCtrlIncrement = false;
};

class TdxDBGridCheckColumn : public TdxDBGridColumn {
    JA_CLASS(TdxDBGridCheckColumn)
public:
    explicit TdxDBGridCheckColumn(TComponent* owner = nullptr) : TdxDBGridColumn(owner) {}
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    // Checked, unchecked or null (grayed) for a value.
    QVariant CheckState(const QVariant& value) const;

protected:
    QString DisplayValueText(const QVariant& value) const override;
};

class TdxDBGridImageColumn : public TdxDBGridColumn {
    JA_CLASS(TdxDBGridImageColumn)
public:
    explicit TdxDBGridImageColumn(TComponent* owner = nullptr);
    ~TdxDBGridImageColumn() override;
    TStrings* Descriptions() const;
    TStrings* ImageIndexes() const;
    TStrings* Values() const;
    bool ShowDescription = false;

protected:
    QString DisplayValueText(const QVariant& value) const override;

private:
    std::unique_ptr<TStringList> descriptions_, imageIndexes_, values_;
};

class TdxDBGridGraphicColumn : public TdxDBGridColumn {
    JA_CLASS(TdxDBGridGraphicColumn)
public:
    explicit TdxDBGridGraphicColumn(TComponent* owner = nullptr) : TdxDBGridColumn(owner) {}
    bool Stretch = false;
    bool Center = true;
    QImage CellImage(const QVariant& value) const;

protected:
    QString DisplayValueText(const QVariant& value) const override;
};

class TdxDBGridLookupColumn : public TdxDBGridColumn {
    JA_CLASS(TdxDBGridLookupColumn)
public:
    explicit TdxDBGridLookupColumn(TComponent* owner = nullptr) : TdxDBGridColumn(owner) {}
    int DropDownRows = 7;
    int DropDownWidth = 0;
    QString ListFieldName;
};

class TdxDBGridButtonColumn : public TdxDBGridColumn {
    JA_CLASS(TdxDBGridButtonColumn)
public:
    explicit TdxDBGridButtonColumn(TComponent* owner = nullptr) : TdxDBGridColumn(owner) {}
    bool HideEditCursor = false;
    TNotifyEvent OnButtonClick;
};

class TdxDBGridPickColumn : public TdxDBGridColumn {
    JA_CLASS(TdxDBGridPickColumn)
public:
    explicit TdxDBGridPickColumn(TComponent* owner = nullptr);
    ~TdxDBGridPickColumn() override;
    TStrings* Items() const;
    bool DropDownListStyle = false;

private:
    std::unique_ptr<TStringList> items_;
};

class TdxDBGridPopupColumn : public TdxDBGridColumn {
    JA_CLASS(TdxDBGridPopupColumn)
public:
    explicit TdxDBGridPopupColumn(TComponent* owner = nullptr) : TdxDBGridColumn(owner) {}
    TComponent* PopupControl = nullptr;
};

// --- bands, summaries, filter ----------------------------------------------------------------

class TdxTreeListBand : public TCollectionItem {
    JA_CLASS(TdxTreeListBand)
public:
    explicit TdxTreeListBand(TCollection* c = nullptr) : TCollectionItem(c) {}
    TAlignment Alignment = taCenter;
    QString Caption;
    TdxBandFixed Fixed = bfNone;
    int MinWidth = 20;
    bool Sizing = true;
    bool Visible = true;
    int Width = 0;
};

class TdxDBGridSummaryItem : public TCollectionItem {
    JA_CLASS(TdxDBGridSummaryItem)
public:
    explicit TdxDBGridSummaryItem(TCollection* c = nullptr) : TCollectionItem(c) {}
    QString ColumnName;
    QString SummaryField;
    QString SummaryFormat;
    TdxSummaryType SummaryType = cstNone;
};

class TdxDBGridSummaryGroup : public TCollectionItem {
    JA_CLASS(TdxDBGridSummaryGroup)
public:
    explicit TdxDBGridSummaryGroup(TCollection* c = nullptr);
    bool DefaultGroup = false;
    QString Name;
    TCollection SummaryItems{TdxDBGridSummaryItem::StaticClass(), this};
    QString DisplayName() const override { return Name; }
};

class TdxDBGridFilter : public TPersistent {
    JA_CLASS(TdxDBGridFilter)
public:
    TdxDBGridFilter() = default;
    bool Active = false;
    bool AutoDataSetFilter = false;
    bool CaseInsensitive = false;
    int DropDownCount = 15;
    int MaxDropDownCount = 0;
};

// A column's condition in the automatic filter.
struct TdxColumnFilter {
    enum Kind { fkNone, fkValue, fkBlanks, fkNonBlanks, fkCondition };
    enum Operator { opEqual, opNotEqual, opLess, opLessEqual, opGreater, opGreaterEqual, opBeginsWith, opContains };
    Kind kind = fkNone;
    Operator op = opEqual;
    QString text;  // the value's text as the column shows it, or the condition's operand
    // The drop-down's first entries (all, condition, blanks, non-blanks) and
    // the condition dialog's operators in Operator order.
    static QStringList FixedItems();
    static QStringList OperatorNames();
};

// --- the grid ----------------------------------------------------------------------------------------

enum TdxDBGridOptionBehavior {
    edgoAnsiSort, edgoAutoCopySelectedToClipboard, edgoAutoSearch, edgoAutoSort, edgoCaseInsensitive,
    edgoCollapsedReload, edgoDragCollapse, edgoDragExpand, edgoDragScroll, edgoEditing, edgoEnterShowEditor,
    edgoEnterThrough, edgoHorzThrough, edgoImmediateEditor, edgoMouseScroll, edgoMultiSelect, edgoMultiSort,
    edgoSeekDetail, edgoShowHourGlass, edgoStoreToIniFile, edgoStoreToRegistry, edgoTabs, edgoTabThrough,
    edgoVertThrough
};
enum TdxDBGridOptionDB {
    edgoCancelOnExit, edgoCanDelete, edgoCanInsert, edgoCanNavigation, edgoConfirmDelete, edgoLoadAllRecords,
    edgoPartialLoad, edgoResetColumnFocus, edgoSmartRefresh, edgoSmartReload, edgoSyncSelection, edgoUseBookmarks,
    edgoUseLocate
};
enum TdxDBGridOptionView {
    edgoAutoCalcPreviewLines, edgoAutoWidth, edgoBandHeaderWidth, edgoDrawEndEllipsis, edgoHideFocusRect,
    edgoHotTrack, edgoIndicator, edgoInvertSelect, edgoPreview, edgoRowAutoHeight, edgoRowSelect, edgoUseBitmap
};

// (sender, row, column, selected, colour): change a cell's background.
using TdxCustomDrawCellEvent = std::function<void(TComponent*, int, TdxDBTreeListColumn*, bool, QColor&)>;

class TdxDBGrid : public TCustomControl {
    JA_CLASS(TdxDBGrid)
public:
    explicit TdxDBGrid(TComponent* owner = nullptr);
    ~TdxDBGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TDataSet* DataSet() const;

    int ColumnCount() const { return int(columns_.size()); }
    TdxDBTreeListColumn* Columns(int index) const { return columns_.at(index); }
    const QList<TdxDBTreeListColumn*>& ColumnList() const { return columns_; }
    TdxDBTreeListColumn* ColumnByFieldName(const QString& name) const;
    // The grid's factories (the columns editor's): a new column of `cls`
    // owned by the grid's owner, placed last and named grid name + "Column"
    // + the first free number; a band; a summary group named grid name +
    // "SummaryGroup" + the first free number; an item of a group.
    TdxDBTreeListColumn* CreateColumn(const TClassInfo& cls);
    TdxTreeListBand* AddBand();
    TdxDBGridSummaryGroup* AddSummaryGroup();
    static TdxDBGridSummaryItem* AddSummaryItem(TdxDBGridSummaryGroup* group);

    TCollection Bands{TdxTreeListBand::StaticClass(), this};
    TCollection SummaryGroups{TdxDBGridSummaryGroup::StaticClass(), this};
    TdxTreeListBand* Band(int i) const { return static_cast<TdxTreeListBand*>(Bands.Items(i)); }
    TdxDBGridSummaryGroup* SummaryGroup(int i) const { return static_cast<TdxDBGridSummaryGroup*>(SummaryGroups.Items(i)); }
    TdxDBGridFilter* Filter() { return &filter_; }
    const TdxDBGridFilter* Filter() const { return &filter_; }
    TFont* HeaderFont() { return &headerFont_; }
    const TFont* HeaderFont() const { return &headerFont_; }
    TFont* PreviewFont() { return &previewFont_; }
    const TFont* PreviewFont() const { return &previewFont_; }
    TFont* BandFont() { return &bandFont_; }
    const TFont* BandFont() const { return &bandFont_; }

    bool DefaultLayout = true;
    int HeaderPanelRowCount = 1;
    QString KeyField;
    QString PreviewFieldName;
    int PreviewLines = -1;
    QString SummarySeparator = QStringLiteral(", ");
    TColor GroupPanelColor = clBtnShadow;
    TColor GroupPanelFontColor = clBtnFace;
    TColor HighlightColor = clHighlight;
    TColor HighlightTextColor = clHighlightText;
    TdxLookAndFeel LookAndFeel = lfStandard;
    unsigned OptionsBehavior = 0;
    unsigned OptionsDB = 0;
    unsigned OptionsView = 0;
    bool ShowBands = false;
    bool ShowGroupPanel = false;
    bool ShowHeader = true;
    bool ShowGrid = true;
    bool ShowPreviewGrid = true;
    bool ShowRowFooter = false;
    bool ShowSummaryFooter = false;
    bool ShowNewItemRow = false;

    // Handlers (set by subclasses; streams carry method names only).
    TNotifyEvent OnDblClick;
    TdxCustomDrawCellEvent OnCustomDrawCell;
    TdxCustomDrawCellEvent OnCustomDrawPreviewCell;

    // Records loaded (the dataset's records in order) and the text of a cell
    // by record (from 0).
    int RowCount() const;
    QString CellText(int row, int column) const;
    QVariant CellValue(int row, int column) const;
    // The footer text of a column ("" without a footer summary): the summary
    // of the rows the automatic filter lets through.
    QString FooterText(int column) const;
    // The values of a field over the rows the filter lets through.
    QVariantList FieldValues(const QString& fieldName) const;
    // The background of a shown row's cell after OnCustomDrawCell.
    QColor CellColor(int shownRow, int column, bool selected) const;
    // Re-reads the rows (after the dataset changed).
    void RefreshRows();
    // The record of the dataset's current record (-1 when none) and moving
    // to a record.
    int FocusedRow() const;
    void SetFocusedRow(int row);
    // A double click on the rows, as the mouse does it.
    void DblClick();

    // --- rows as shown: filtered, sorted, grouped -------------------------------------------------
    int ShownRowCount() const;
    bool ShownRowIsGroup(int row) const;
    bool ShownRowIsFooter(int row) const;
    int ShownRowLevel(int row) const;
    // The record of a shown row; -1 for a group or group footer row.
    int ShownRowRecord(int row) const;
    // A record row's cell text; a group row's text (its column caption,
    // " : ", its value and, in brackets, its summaries or its record count);
    // a group footer row's cell under the column.
    QString ShownText(int row, int column) const;
    bool GroupExpanded(int row) const;
    void SetGroupExpanded(int row, bool expanded);
    void FullExpand();
    void FullCollapse();

    // Sorting (a header click where edgoAutoSort is on): by one column, or,
    // with add, by one more; a second click turns the column's order round.
    void SortByColumn(TdxDBTreeListColumn* column, bool add);
    void SetColumnSort(TdxDBTreeListColumn* column, TdxTreeListColumnSort order, bool add);
    // Sorted columns by priority.
    QList<TdxDBTreeListColumn*> SortColumns() const;
    // Grouping (a header dropped on the group panel, dragged back out).
    void GroupByColumn(TdxDBTreeListColumn* column, int position = -1);
    void UngroupColumn(TdxDBTreeListColumn* column);
    const QList<TdxDBTreeListColumn*>& GroupColumns() const { return groupColumns_; }
    // The automatic filter, by column.
    void SetColumnFilter(TdxDBTreeListColumn* column, const TdxColumnFilter& filter);
    TdxColumnFilter ColumnFilter(TdxDBTreeListColumn* column) const;
    void ClearColumnFilters();
    // A column's distinct texts over the loaded rows, in sort order (the
    // filter's drop-down; at most Filter.MaxDropDownCount when set).
    QStringList FilterValues(TdxDBTreeListColumn* column) const;
    bool HasFilterButton(int column) const;
    // Incremental search: from the focused row on (wrapping), the first
    // record whose text in the column starts with text, case ignored, made
    // current; its shown row, or -1.
    int SearchText(const QString& text, int column);
    // The summary texts of a group's records (its summary group's items, or
    // the column's own group summary).
    QStringList GroupSummaryTexts(TdxDBTreeListColumn* groupColumn, const std::vector<int>& records) const;
    // A group footer's cell under a column (row footers shown): the summary
    // group's items placed under the column and the column's own group
    // summary, or else the column's footer summary, over the group's records.
    QString GroupFooterText(TdxDBTreeListColumn* groupColumn, int column, const std::vector<int>& records) const;

    // --- in-cell editing through the dataset --------------------------------------------------------
    bool CanEditColumn(int column) const;
    // The current record's field text for the cell editor.
    QString EditText(int column) const;
    // Writes typed text into the current record's field (editing it first);
    // throws what the dataset refuses.
    void WriteCellText(int column, const QString& text);
    // The user changed the text of the open cell editor: a save of the
    // record (a post, a move to another record) takes that text first.
    void CellEdited();
    void PostRecord();
    bool CanInsertFromGrid() const;
    void InsertRecordFromGrid(bool append);
    // Deletes the current record, after the confirmation where asked for.
    void DeleteRecordFromGrid();
    // Escape and Enter on a row: cancel or store the record being edited;
    // false when there was none.
    bool CancelRecordFromGrid();
    bool PostRecordFromGrid();
    // The focus left the grid: an untouched new record goes away.
    void CancelOnExit();

    // --- layout ------------------------------------------------------------------------------------------
    // Column order, widths and sorting as one text, and back.
    QString LayoutText() const;
    void SetLayoutText(const QString& text);

    // Used by the models and widgets of the grid.
    int loadedRowCount() const;
    int insertingRow() const;
    bool RowPassesFilter(int row) const;
    bool ColumnShown(TdxDBTreeListColumn* column) const;
    int ColumnBand(TdxDBTreeListColumn* column) const;
    // The side a column's band is fixed to (bfNone without shown bands).
    TdxBandFixed ColumnFixed(TdxDBTreeListColumn* column) const;
    // A column's row within its band, inside the header's rows.
    int ColumnRow(TdxDBTreeListColumn* column) const;
    // Lines of the header and of each record: the header's row count where a
    // shown column sits below the first row, else 1 (one line of cells).
    int RecordLineCount() const;
    QList<int> ShownColumnOrder() const;
    void ColumnResized(int column, int width);
    // The user moved a header: the columns (by index) in their new order.
    void ColumnsMoved(const QList<int>& order);
    bool PreviewShown() const;
    QString PreviewText(int shownRow) const;
    QColor PreviewColor(int shownRow, bool selected) const;
    TdxGridGroups* groupsModel() const { return groups_.get(); }

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void Loaded() override;
    // The view options, bands and header rows are plain fields: laid out anew.
    void PropertiesChanged() override;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TdxDBTreeListColumn;
    friend class TdxGridDataLink;
    void addColumn(TdxDBTreeListColumn* c);
    void removeColumn(TdxDBTreeListColumn* c);
    void columnsChanged();
    // The rows changed (re-read), the current record's values changed
    // (repaint), or the cursor moved (select).
    void dataChanged();
    void recordChanged();
    void scrolled();
    // The record is about to be saved: the open cell editor's text goes in.
    void updateData();
    // A field is to take the input: its column's cell of the current record.
    void focusField(TField* field);
    // Sorts, filters and groups the loaded rows again.
    void arrange();
    // Runs an arrangement asked for since (columns changed).
    void ensureArranged() const;
    const QVariantList& rowValues(int row) const;
    void loadRows() const;
    // The summary group of a grouped column (its named group, or the default).
    TdxDBGridSummaryGroup* summaryGroupOf(TdxDBTreeListColumn* groupColumn) const;
    bool summaryOf(const QString& fieldName, TdxSummaryType type, const QString& format,
                   const std::vector<int>& records, QString& text) const;
    QString itemField(const TdxDBGridSummaryItem* item) const;
    bool columnSummaryLinked(TdxDBTreeListColumn* column, TdxDBGridSummaryGroup* group) const;
    // A loaded form's band widths given to the bands' last columns.
    void applyBandWidths();

    QList<TdxDBTreeListColumn*> columns_;
    QList<TdxDBTreeListColumn*> sortColumns_;
    QList<TdxDBTreeListColumn*> groupColumns_;
    QList<TdxDBTreeListColumn*> order_;  // display order the user chose
    mutable bool arrangePending_ = false;
    QHash<TdxDBTreeListColumn*, TdxColumnFilter> filters_;
    TdxDBGridFilter filter_;
    TFont headerFont_, previewFont_, bandFont_;
    std::unique_ptr<TdxGridDataLink> link_;
    mutable QList<QVariantList> rows_;
    mutable bool rowsValid_ = false;
    mutable int inserting_ = -1;
    bool destroying_ = false;
    bool arranging_ = false;
    bool navigating_ = false;  // the grid itself is moving the dataset to a record
    std::unique_ptr<TdxGridRecords> records_;
    std::unique_ptr<TdxGridSortFilter> sorter_;
    std::unique_ptr<TdxGridGroups> groups_;
    TdxDBGridView* view_ = nullptr;
};

// --- the class library's grid --------------------------------------------------------------------

class TColumnTitle : public TPersistent {
    JA_CLASS(TColumnTitle)
public:
    TColumnTitle() = default;
    TAlignment Alignment = taLeftJustify;
    QString Caption;
    TColor Color = clBtnFace;
    TFont Font;
};

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

class TColumn : public TCollectionItem {
    JA_CLASS(TColumn)
public:
    explicit TColumn(TCollection* c = nullptr);
    ~TColumn() override;
    TAlignment Alignment = taLeftJustify;
    TColumnButtonStyle ButtonStyle = cbsAuto;
    TColor Color = clWindow;
    int DropDownRows = 7;
    bool Expanded = true;
    QString FieldName;
    TFont Font;
    TStrings* PickList() const;
    bool ReadOnly = false;
    TColumnTitle Title;
    bool Visible = true;
    int Width = 64;

private:
    std::unique_ptr<TStringList> pickList_;
};

enum TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
    dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect
};

class TDBGrid : public TCustomControl {
    JA_CLASS(TDBGrid)
public:
    explicit TDBGrid(TComponent* owner = nullptr);
    ~TDBGrid() override;
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    TCollection Columns{TColumn::StaticClass(), this};
    TColumn* Column(int i) const { return static_cast<TColumn*>(Columns.Items(i)); }
    bool DefaultDrawing = true;
    TColor FixedColor = clBtnFace;
    unsigned Options = 0;
    bool ReadOnly = false;
    TFont* TitleFont() { return &titleFont_; }
    const TFont* TitleFont() const { return &titleFont_; }
    // The fields shown: the columns' (or every visible field without columns).
    QStringList ShownFields() const;
    int RowCount() const;
    QString CellText(int row, int column) const;

protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void UpdateWidget() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    TFont titleFont_;
    TDBBinding binding_;
};
