// The rows of a grid column and of a summary item, their appliers (with the
// change of a column's class), and the opening of the grid columns editor.
#include <QComboBox>
#include <QListWidget>
#include <QTabWidget>
#include <QTimer>
#include <memory>

#include "forms/ColumnType.h"
#include "forms/DesignUnit.h"
#include "forms/GrColUnit.h"
#include "forms/MagCtrls_grid.h"
#include "forms/PropsEdit.h"
#include "forms/PropsEdit_p.h"
#include "forms/UsUnit.h"
#include "forms/oiUnit.h"
#include "journal/MagCommon.h"
#include "platform/db/FieldValue.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/Guard.h"

using namespace props;

namespace {
// The word of a column's class in ColumnTypeNames; a plain column (a
// TdxDBTreeListColumn, the class the vocabulary has) is "По умолчанию".
int columnTypePosition(const TdxDBTreeListColumn* c) {
    if (dynamic_cast<const TdxDateColumnEx*>(c)) return 1;
    if (dynamic_cast<const TdxTimeColumnEx*>(c)) return 2;
    if (dynamic_cast<const TdxEQColumn*>(c)) return 3;
    return 0;
}

TdxDBTreeListColumn* selectedColumn() { return DesignForm ? DesignForm->FSelColumn.get() : nullptr; }

// Replaces the inspected column by a new one of the class at position, in
// one step: the new column is built and named apart, then takes the old
// one's place, name and list entries; on any failure it is freed and the
// old column stays as it was.
void changeColumnType(TdxDBTreeListColumn* old, int position) {
    TdxDBGrid* grid = old->Grid();
    TComponent* owner = DesignForm->FForm ? static_cast<TComponent*>(DesignForm->FForm) : old->Owner();
    if (!grid || !owner) return;
    std::unique_ptr<TdxDBTreeListColumn> fresh(
        static_cast<TdxDBTreeListColumn*>(TColTypeForm::ColumnClass(position)->CreateComponent(nullptr)));
    fresh->SetFieldName(old->FieldName());
    fresh->SetCaption(old->Caption());
    fresh->SetBandIndex(old->BandIndex());
    fresh->SetRowIndex(old->RowIndex());
    fresh->SetSummaryFooterField(old->SummaryFooterField());
    fresh->SetSummaryFooterFormat(old->SummaryFooterFormat());
    fresh->SummaryGroupName = old->SummaryGroupName;
    fresh->SetSummaryFooterType(old->SummaryFooterType());
    fresh->DisableFilter = old->DisableFilter;

    const int index = old->Index();
    const QString name = old->Name();
    try {
        owner->InsertComponent(fresh.get());
        old->SetName(QString());
        fresh->SetName(name);
        fresh->SetGrid(grid);
        fresh->SetIndex(index);
    } catch (...) {
        fresh->SetGrid(nullptr);
        if (fresh->Owner()) fresh->Owner()->RemoveComponent(fresh.get());
        if (old->Name().isEmpty()) old->SetName(name);
        throw;
    }
    TdxDBTreeListColumn* column = fresh.release();
    // Every entry that named the old column names the new one; texts stay.
    if (GrColumns) GrColumns->ReplaceColumn(old, column);
    if (oiForm) {
        const int added = oiForm->AddComponentEntry(column, QString());
        for (int i = 0; i < added; ++i)
            if (oiForm->EntryComponent(i) == old)
                oiForm->ComboBox1->setItemData(i, oiForm->ComboBox1->itemData(added));
        oiForm->ComboBox1->removeItem(added);
    }
    delete old;
    DesignForm->SetInspected(column);
    // The rows are those of the new column once the edit that asked for it
    // has finished with the grid's editor.
    if (oiForm)
        QTimer::singleShot(0, oiForm, Guarded([] {
            if (DesignForm && DesignForm->FSelColumn) ShowColumnProperties(DesignForm->FSelColumn);
        }));
}
}  // namespace

TPersistent* ApplyTarget(TPersistent* Inspected, int Row) {
    auto* column = dynamic_cast<TdxDBTreeListColumn*>(Inspected);
    if (column && column->Grid() && Is(Row, 40)) return column->Grid();
    // The form's editor style rows change its style controller.
    auto* form = dynamic_cast<TUForm*>(Inspected);
    if (form && (Is(Row, 44) || Is(Row, 45) || Is(Row, 46) || Is(Row, 47)))
        if (TComponent* style = form->FindComponent(QStringLiteral("aStyleController"))) return style;
    return Inspected;
}

void ShowColumnProperties(TdxDBTreeListColumn* Column) {
    ClearRows();
    if (Column) {
        if (Column->Caption().isEmpty()) Column->SetCaption(Column->FieldName());
        AddRow(5, Column->FieldName(), ekList, vlFields);
        AddRow(19, Column->Width(), ekText);
        AddRow(14, Column->Font()->Name(), ekDialog);
        AddRow(10, ColorToString(Column->Color()), ekDialog);
        AddRow(18, Column->Caption(), ekText);
        AddRow(40, Word(columnTypePosition(Column), ColumnTypeNames), ekList, vlColumnType);
        AddRow(39, YesNo(Column->DisableFilter), ekList, vlBoolean);
        AddRow(31, Column->BandIndex(), ekText);
        AddRow(38, Column->RowIndex(), ekText);
        AddRow(37, Column->SummaryFooterField(), ekList, vlSummaryFields);
        AddRow(35, Word(Column->SummaryFooterType(), SummaryTypeNames), ekList, vlSummaryType);
        AddRow(36, Column->SummaryFooterFormat(), ekText);
        AddRow(50, Column->SummaryGroupName, ekList, vlSummaryGroups);
        if (auto* eq = dynamic_cast<TdxEQColumn*>(Column)) {
            AddRow(41, eq->EQFromLevel, ekText);
            AddRow(42, eq->EQToLevel, ekText);
        }
    }
    ShowRows();
}

void ShowSummaryItemProperties(TdxDBGridSummaryItem* Item) {
    AddRow(52, Item->ColumnName, ekList, vlColumns);
    AddRow(37, Item->SummaryField, ekList, vlSummaryFields);
    AddRow(36, Item->SummaryFormat, ekText);
    AddRow(35, Word(Item->SummaryType, SummaryTypeNames), ekList, vlSummaryType);
}

void ApplyColumnProperty(int Row) {
    TdxDBTreeListColumn* c = selectedColumn();
    if (!c) return;
    const QString text = EditedText(Row);
    int v = 0;
    if (Is(Row, 5)) {
        c->SetFieldName(text);
        if (GrColumns)
            GrColumns->SetColumnText(c, text.isEmpty() ? QStringLiteral("Столбцы") + QString::number(c->Index()) : text);
    }
    if (Is(Row, 18)) {
        c->SetCaption(text);
        if (GrColumns) GrColumns->SetColumnText(c, text);
    }
    if (Is(Row, 19)) {
        if (ToInt(text, 0, 10000, v)) c->SetWidth(v);
        else Refuse(kBadPropertyValue);
    }
    // Band and row numbers have no message of their own: a bad one shows
    // the error box with the conversion's text.
    if (Is(Row, 31) || Is(Row, 38)) {
        bool ok = false;
        v = text.trimmed().toInt(&ok);
        if (!ok) return TApplication::ShowException(EConvertError(dbvalue::NotValidText(text, ftInteger, QString())));
        if (v < 0) return TApplication::ShowException(EConvertError(kInvalidPropertyValue));
        if (Is(Row, 31)) c->SetBandIndex(v);
        else c->SetRowIndex(v);
    }
    if (Is(Row, 36)) c->SetSummaryFooterFormat(text);
    if (Is(Row, 37)) c->SetSummaryFooterField(text);
    if (Is(Row, 50)) c->SummaryGroupName = text;
    if (Is(Row, 35)) {
        const int t = WordIndex(text, SummaryTypeNames);
        if (t >= 0) c->SetSummaryFooterType(TdxSummaryType(t));
    }
    if (Is(Row, 39)) {
        bool b = false;
        if (ToBool(text, b)) c->DisableFilter = b;
    }
    if (Is(Row, 40)) {
        const int position = WordIndex(text, ColumnTypeNames);
        if (position >= 0) return changeColumnType(c, position);
    }
    if (auto* eq = dynamic_cast<TdxEQColumn*>(c)) {
        if (Is(Row, 41) && ToLevel(Row, v)) eq->EQFromLevel = v;
        if (Is(Row, 42) && ToLevel(Row, v)) eq->EQToLevel = v;
    }
}

void ApplySummaryItemProperty(int Row) {
    TdxDBGridSummaryItem* item = DesignForm ? DesignForm->FSelSummaryItem.get() : nullptr;
    if (!item) return;
    const QString text = EditedText(Row);
    if (Is(Row, 52)) item->ColumnName = text;
    if (Is(Row, 36)) item->SummaryFormat = text;
    if (Is(Row, 37)) item->SummaryField = text;
    if (Is(Row, 35)) {
        const int t = WordIndex(text, SummaryTypeNames);
        if (t >= 0) item->SummaryType = TdxSummaryType(t);
    }
}

void ShowGridEditor(TdxDBGrid* Grid, int Page) {
    if (!GrColumns || !Grid) return;
    GrColumns->Open(Grid, Page);
}
