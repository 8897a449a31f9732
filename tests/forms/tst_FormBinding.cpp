// Binding a loaded stored form to the journal records: controls of fields
// the journal has, signed records, grids, and the records grid's double click.
#include "platform/db/DataSource.h"
#include "tests/support/RecordFixture.h"

namespace {
// Creates a control owned by the form, names it and parents it. DataField is set through the
// property system only when one is given.
template <class T>
T* place(TUForm& form, TControl* parent, const char* name, const char* dataField = nullptr) {
    auto* c = new T(&form);
    c->SetName(name);
    c->SetParent(parent);
    if (dataField) SetPropValue(c, "DataField", QString(dataField));
    return c;
}
}  // namespace

using FormBinding = RecordSuite;

// After SetUDataSet, data controls naming a journal field share the form's DataSource, and the
// lower-case "object" binds to the OBJECT value "pump". A control naming a missing field gets its
// DataField cleared and is disabled, while plain controls stay enabled.
TEST_F(FormBinding, ControlsOfJournalFieldsAreBoundOthersDisabled) {
    TUForm form;
    auto* panel = place<TPanel>(form, &form, "Panel1");
    auto* object = place<TDBEdit>(form, panel, "ObjectEdit", "object");
    auto* missing = place<TDBEdit>(form, &form, "MissingEdit", "NOSUCH");
    auto* label = place<TDBText>(form, panel, "CommentText", "COMMENT");
    auto* plain = place<TLabel>(form, &form, "Label1");
    form.SetUDataSet(dm->GRQuery);
    EXPECT_EQ(object->DataSource(), form.DataSource());
    EXPECT_EQ(label->DataSource(), form.DataSource());
    EXPECT_EQ(missing->DataField(), "");
    EXPECT_FALSE(missing->Enabled());
    EXPECT_TRUE(plain->Enabled());
    EXPECT_EQ(object->Field()->AsString(), "pump");
}

// OBJECT and COMMENT are write-only, so their fields become hidden yet writable. The edit and grid
// column of OBJECT are hidden, while the STATE column stays shown. The grid gets the form's
// DataSource.
TEST_F(FormBinding, HiddenFieldsHideTheirControlsAndGridColumns) {
    sub->SetValues(4, QString("ALL=r,w\r\nOBJECT=w\r\nCOMMENT=w\r\n"));
    // A list form as the generator makes it: the grid and its columns.
    std::unique_ptr<TComponent> loaded = ReadComponentText(
        "object UForm: TUForm\n"
        "  object ObjectEdit: TDBEdit\n    DataField = 'OBJECT'\n  end\n"
        "  object UGrid: TUGrid\n"
        "    object ColObject: TdxDBTreeListColumn\n      FieldName = 'OBJECT'\n    end\n"
        "    object ColState: TdxDBTreeListColumn\n      FieldName = 'STATE'\n    end\n"
        "  end\n"
        "end\n");
    auto* form = dynamic_cast<TUForm*>(loaded.get());
    ASSERT_TRUE(form);
    form->SetUDataSet(dm->GRQuery);
    EXPECT_FALSE(GetPropValue(form->FindComponent("ObjectEdit"), "Visible").toBool());
    TComponent* grid = form->FindComponent("UGrid");
    EXPECT_EQ(GetPropInfo(grid, "DataSource")->GetComponent(grid), static_cast<TComponent*>(form->DataSource()));
    EXPECT_FALSE(GetPropValue(form->FindComponent("ColObject"), "Visible").toBool());
    EXPECT_TRUE(GetPropValue(form->FindComponent("ColState"), "Visible").toBool());
    EXPECT_FALSE(field("COMMENT")->Visible);
    EXPECT_FALSE(field("COMMENT")->ReadOnly);
}

// With state 1 and a history row of kind 100 on record 1, a field holding a value becomes
// read-only. The empty COMMENT and STATE stay writable.
TEST_F(FormBinding, SignedRecordMakesFieldsWithValuesReadOnlyButState) {
    db().exec("UPDATE coretable SET state = 1 WHERE recid = 1");
    db().exec("INSERT INTO history (idx, recid, uid, kind) VALUES (1, 1, 5, 100)");
    dm->OpenUserQuery(sub, "", false, "");
    TUForm form;
    for (const char* f : {"OBJECT", "COMMENT", "STATE"})
        place<TDBEdit>(form, &form, (QByteArray(f) + "Edit").constData(), f);
    form.SetUDataSet(dm->GRQuery);
    EXPECT_TRUE(field("OBJECT")->ReadOnly);
    EXPECT_FALSE(field("COMMENT")->ReadOnly) << "an empty field can still be filled in";
    EXPECT_FALSE(field("STATE")->ReadOnly);
}

// A history row of kind 101 alone leaves OBJECT writable.
TEST_F(FormBinding, RevokedSignatureDoesNotLockFields) {
    db().exec("INSERT INTO history (idx, recid, uid, kind) VALUES (1, 1, 5, 101)");
    TUForm form;
    place<TDBEdit>(form, &form, "ObjectEdit", "OBJECT");
    form.SetUDataSet(dm->GRQuery);
    EXPECT_FALSE(field("OBJECT")->ReadOnly);
}

// The polling timer catches the modal record view and records its caption. The query is not
// read-only before or after, and lockRows reports "0" once it closes.
TEST_F(FormBinding, DoubleClickOnRecordsViewsTheRecordAndRestoresReadOnly) {
    Shown s = show([](QDialog* d) { d->reject(); });  // warm-up: the form opens
    ASSERT_TRUE(s.shown);
    QString caption;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            caption = d->windowTitle();
            d->reject();
        }
    });
    timer.start();
    EXPECT_FALSE(dm->GRQuery->ReadOnly());
    ShowGridRecord();
    timer.stop();
    EXPECT_EQ(caption, "Просмотр записи");
    EXPECT_FALSE(dm->GRQuery->ReadOnly());
    EXPECT_EQ(lockRows(), "0");
}

// On an empty grid, ShowGridRecord shows one warning box and nothing else.
TEST_F(FormBinding, DoubleClickOnAnEmptyGridOnlyWarns) {
    dm->OpenUserQuery(root, "nothing like this", false, "");
    ASSERT_TRUE(dm->GRQuery->IsEmpty());
    ScopedMessageBoxes boxes;
    ShowGridRecord();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "В таблице нет ни одной записи");
    EXPECT_EQ(boxes->shown[0].caption, "Внимание");
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Warning);
}
