/*
 * Implements the stored form root. The constructor sets the resource defaults and binds the close
 * handler. SetUDataSet first drops any earlier binding. When the dataset has a FULLPATH it applies
 * the journal's field rights, then creates a data source owned by the form and binds the form's
 * data-aware controls through it. That data source is left out of GetChildren, so it is never
 * written; FormDestroy deletes it, and the destructor calls FormDestroy itself.
 */
#include "forms/UsUnit.h"

#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/classes/Graphics.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

JA_DEFINE_CLASS(TUForm, TForm, [](TClassBuilder<TUForm>& b) {
    // A component that is not a TDataSet arrives as null through the dynamic_cast, so assigning it
    // unbinds the form.
    b.Component("UDataSet", [](const TUForm& f) -> TComponent* { return f.UDataSet(); },
                [](TUForm& f, TComponent* c) { f.SetUDataSet(dynamic_cast<TDataSet*>(c)); });
})

TUForm::TUForm(TComponent* owner) : TForm(owner) {
    // The defaults of the form's own resource; a stored stream overrides them.
    if (!owner || !owner->FindComponent(QStringLiteral("UForm"))) SetName(QStringLiteral("UForm"));
    SetCaption(QStringLiteral("UForm"));
    SetAutoScroll(false);
    SetClientSize(504, 295);
    SetColor(clBtnFace);
    Font()->SetName(QStringLiteral("MS Sans Serif"));
    Font()->SetHeight(-11);
    Font()->SetCharset(RUSSIAN_CHARSET);
    SetFormStyle(fsStayOnTop);
    SetPosition(poScreenCenter);
    // Only the handler names are stored as text; the close handler itself is bound in code on the
    // next line.
    OnClose = QStringLiteral("FormClose");
    OnDestroy = QStringLiteral("FormDestroy");
    CloseHandler = [this](TComponent* sender, TCloseAction& action) { FormClose(sender, action); };
    FCloseAction = caFree;
}

TUForm::~TUForm() {
    // TForm's destructor would run the handler after this part is gone.
    DestroyHandler = nullptr;
    FormDestroy(this);
}

void TUForm::FormClose(TComponent*, TCloseAction& action) { action = FCloseAction; }

void TUForm::FormDestroy(TComponent*) {
    delete FDataSource;
    FDataSource = nullptr;
}

void TUForm::ValidateField(TField* sender) { ValidateTransition(sender); }

void TUForm::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    TForm::GetChildren([&](TComponent* c) { if (c != FDataSource) proc(c); }, root);
}

void TUForm::SetUDataSet(TDataSet* value) {
    delete FDataSource;
    FDataSource = nullptr;
    if (!value) return;
    TField* path = value->FieldByName(QStringLiteral("FULLPATH"));
    if (!path->IsNull()) {
        // Rights come from the tree of the selected journal.
        TdxTreeList* tree = CurMagNode ? CurMagNode->Owner() : MagTreeCtl;
        ApplyFieldRights(value, tree ? tree->FirstNode() : nullptr, path->AsString());
    }
    FDataSource = new TDataSource(this);
    FDataSource->SetDataSet(value);
    TField* recId = value->FieldByName(QStringLiteral("RecID"));
    // The signed flag is true only when RecID has a value, DM exists and DM reports that record as
    // signed.
    BindFormControls(this, FDataSource, !recId->IsNull() && DM && DM->RecSigned(recId->AsInteger()));
}
