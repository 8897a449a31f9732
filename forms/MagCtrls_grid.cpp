/*
 * Registers the stream properties of the records grid and of the equipment, date and time columns,
 * and wires each one's behaviour in its constructor. The grid's double click opens the current
 * journal record read-only, and cell and preview-cell drawing share one colouring handler. The
 * columns rewrite their display text through FormatEQPath, DateColumnText and TimeColumnText.
 */
#include "forms/MagCtrls_grid.h"
#include "forms/RecordForm.h"
#include "platform/db/DataSet.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/MessageBox.h"

JA_DEFINE_CLASS(TUGrid, TdxDBGrid, [](TClassBuilder<TUGrid>& b) {
    // No default: always written.
    b.Boolean("ZebraColors", &TUGrid::ZebraColors, &TUGrid::ZebraColors, std::nullopt);
})

JA_DEFINE_CLASS(TdxEQColumn, TdxDBGridColumn, [](TClassBuilder<TdxEQColumn>& b) {
    b.Integer("EQFromLevel", &TdxEQColumn::EQFromLevel, 0);
    b.Integer("EQToLevel", &TdxEQColumn::EQToLevel, 99);
})

JA_DEFINE_CLASS(TdxDateColumnEx, TdxDBGridDateColumn, nullptr)
JA_DEFINE_CLASS(TdxTimeColumnEx, TdxDBGridTimeColumn, nullptr)

TUGrid::TUGrid(TComponent* owner) : TdxDBGrid(owner) {
    OnDblClick = &TUGrid::UGridDblClick;
    auto draw = [this](TComponent* s, int row, TdxDBTreeListColumn* c, bool selected, QColor& color) {
        UGridCustomDrawCell(s, row, c, selected, color);
    };
    OnCustomDrawCell = draw;
    OnCustomDrawPreviewCell = draw;
    // Each option is a bit at its enum's position. Automatic sorting is set and in-grid editing
    // cleared, so the grid's cells are read-only.
    OptionsBehavior = (OptionsBehavior | (1u << edgoAutoSort)) & ~(1u << edgoEditing);
    OptionsDB |= 1u << edgoLoadAllRecords;
    OptionsView |= 1u << edgoRowSelect;
}

void TUGrid::UGridDblClick(TComponent*) { ShowGridRecord(); }

void ShowGridRecord() {
    TPgQuery* q = JournalRecordsQuery();
    if (!q || !q->Active() || q->IsEmpty()) {
        MessageBoxes::Warning(QStringLiteral("В таблице нет ни одной записи"));
        return;
    }
    // Viewed read-only; the query's own flag comes back however the window ends.
    struct Restore {
        TPgQuery* q;
        bool readOnly;
        // The destructor runs on a normal return and when ShowRecordForm throws, so the query's
        // earlier flag is put back either way.
        ~Restore() { q->SetReadOnly(readOnly); }
    } restore{q, q->ReadOnly()};
    q->SetReadOnly(true);
    ShowRecordForm(q);
}

void TUGrid::UGridCustomDrawCell(TComponent*, int row, TdxDBTreeListColumn*, bool selected, QColor& color) {
    if (selected || !ZebraColors) return;
    // Row 0 is white, row 1 takes the clInfoBk colour, row 2 white again. Selected cells, and
    // every cell when ZebraColors is off, keep the colour the grid chose.
    color = row % 2 == 0 ? QColor(Qt::white) : ToQColor(clInfoBk);
}

TdxEQColumn::TdxEQColumn(TComponent* owner) : TdxDBGridColumn(owner) {
    OnGetText = [this](TdxDBTreeListColumn*, int, QString& text) {
        // With the stream defaults 0..99, "A`B`" shows as "A B ", because the third word is empty
        // and ends the loop after a trailing accent.
        text = FormatEQPath(text, EQFromLevel, EQToLevel);
    };
}

TdxDateColumnEx::TdxDateColumnEx(TComponent* owner) : TdxDBGridDateColumn(owner) {
    // For a text "d t" the date column shows "d" and the time column "t". A text without a blank
    // gives the time column nothing.
    OnGetText = [](TdxDBTreeListColumn*, int, QString& text) { text = DateColumnText(text); };
}

TdxTimeColumnEx::TdxTimeColumnEx(TComponent* owner) : TdxDBGridTimeColumn(owner) {
    OnGetText = [](TdxDBTreeListColumn*, int, QString& text) { text = TimeColumnText(text); };
}
