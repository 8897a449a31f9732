// The signature list of the window: kept apart because the grid's header
// and the journal tree's cannot meet in one unit.
#include "platform/db/DataSource.h"
#include "platform/grid/DBGrid.h"
#include "signature/Signature.h"

// Builds the signature list in code: a grid that fills the client area, is bound to DataSource1
// and keyed on IDX, and shows each row's COMMENT as a preview of up to 20 lines, with all records
// loaded and whole rows selected. The column helper makes each column owned by the form, attaches
// it to the grid and binds it to one field. DATECREATE, FIO and SignCheck are read-only;
// RecDiffers is not. DataSource1 must exist before this runs, because its pointer is taken here.
void TfrmSignature::createGrid() {
    dxDBGrid1 = new TdxDBGrid(this);
    dxDBGrid1->SetName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->SetParent(this);
    dxDBGrid1->SetBounds(0, 0, 567, 192);
    dxDBGrid1->SetAlign(alClient);
    dxDBGrid1->KeyField = QStringLiteral("IDX");
    dxDBGrid1->PreviewFieldName = QStringLiteral("COMMENT");
    dxDBGrid1->PreviewLines = 20;
    dxDBGrid1->OptionsDB = (1u << edgoLoadAllRecords) | (1u << edgoUseBookmarks);
    dxDBGrid1->OptionsView = (1u << edgoPreview) | (1u << edgoRowSelect) | (1u << edgoAutoWidth);
    dxDBGrid1->SetDataSource(DataSource1);
    auto column = [this](const char* name, const QString& caption, const char* field, bool readOnly) {
        auto* c = new TdxDBGridColumn(this);
        c->SetName(QString::fromLatin1(name));
        c->SetGrid(dxDBGrid1);
        c->SetCaption(caption);
        c->SetFieldName(QString::fromLatin1(field));
        c->ReadOnly = readOnly;
        return c;
    };
    dxDBGrid1Column1 = column("dxDBGrid1Column1", QStringLiteral("Дата/Время"), "DATECREATE", true);
    dxDBGrid1Column2 = column("dxDBGrid1Column2", QStringLiteral("ФИО"), "FIO", true);
    dxDBGrid1Column4 = column("dxDBGrid1Column4", QStringLiteral("Проверка"), "SignCheck", true);
    dxDBGrid1Column5 = column("dxDBGrid1Column5", QStringLiteral("Запись"), "RecDiffers", false);

}
