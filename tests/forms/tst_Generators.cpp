// The edit-form and list-form generators on a journal of the server: which
// control or column each chosen field gets, where it is placed, the grid
// options and summaries, and that the generated forms stream and read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QWidget>

#include "forms/Generators.h"
#include "forms/MagCtrls_grid.h"
#include "forms/UsUnit.h"
#include "platform/classes/Filer.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/DBGrid_view.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Forms.h"
#include "tests/support/JournalFixture.h"
#include "tests/support/QtPrint.h"

namespace {
// Names of the components the given component owns, in ownership order, so the tests check the
// order in which the generators create them as well as which ones exist.
QStringList componentNames(const TComponent* c) {
    QStringList names;
    for (int i = 0; i < c->ComponentCount(); ++i) names << c->Components(i)->Name();
    return names;
}

// Names of the grid's columns in ColumnList order, which is the order the list form shows them.
QStringList columnNames(const TdxDBGrid* g) {
    QStringList names;
    for (TdxDBTreeListColumn* c : g->ColumnList()) names << c->Name();
    return names;
}

// Finds a component by name and casts it, so the result is null both when the name is missing and
// when the component is of another class, as the check on UsEdit1 in the streaming test relies on.
template <class T>
T* find(TComponent* form, const char* name) {
    return dynamic_cast<T*>(form->FindComponent(QString::fromLatin1(name)));
}
}  // namespace

// Fixture for every test here: a journal with a root node "J`" and a sub-node "J`S`" on table JT,
// extra JT columns of each kind the generators tell apart, captions in conforms and counters in
// nextnums, with the sub-node made the current journal.
class Generators : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        StartWithJournal(true, RootAndShift);
        // One column per kind: short and long CHAR (10, 200, 100), DATE, TIME, BOOLEAN and BYTEA,
        // so each editor class below has a field to be generated for.
        db().exec("ALTER TABLE jt ADD f2 CHAR (10), ADD long200 CHAR (200), ADD text100 CHAR (100), "
                  "ADD d DATE, ADD t TIME, ADD flag BOOLEAN, ADD pic BYTEA");
        {
            ScopedMessageBoxes boxes;
            dm->AddReference("R1", "Состояния");
        }
        // These rows give the label and column captions read later: STATE with the reference added
        // above, OBJECT with Equipment, f2 as "Поле 2" and datecreate as "Создана".
        db().exec("INSERT INTO conforms VALUES ('J`', 'STATE', 'Состояние', 'R1 (Состояния)', NULL), "
                  "('J`', 'OBJECT', 'Объект', 'Equipment', NULL), ('J`', 'f2', 'Поле 2', NULL, NULL), "
                  "('J`', 'datecreate', 'Создана', NULL, NULL)");
        // NUM has counter 7, so num is numbered automatically and becomes a read-only text; f2 has
        // counter 0, which numbers nothing, so f2 keeps an editor.
        db().exec("INSERT INTO nextnums VALUES ('J`', 'NUM', 7), ('J`', 'f2', 0)");
        // Refreshed after the inserts so that the data module reads the captions just written;
        // LoadRefList likewise follows AddReference.
        dm->ConformsTable->Refresh();
        LoadRefList();
        RegisterUFormVocabulary();
        root = AddJournalNode(tree, nullptr, "J`", "JT");
        sub = AddJournalNode(tree, root, "J`S`", "JT");
        // The generators work on the current journal node, path and table, so all three point at
        // the sub-node; TearDown clears them so that later tests do not see them.
        CurMagNode = sub;
        CurMagPath = "J`S`";
        CurMagTable = "JT";
    }
    void TearDown() override {
        CurMagNode = nullptr;
        CurMagPath.clear();
        CurMagTable.clear();
        JournalSuite::TearDown();
    }
    // The records a tested form shows: the generators read the journal's
    // fields from the data module and leave these open as they are.
    void openFields() { dm->OpenUserQuery(sub, "", false, ""); }
    std::unique_ptr<TUForm> editForm(const QStringList& fields) {
        openFields();
        auto form = std::make_unique<TUForm>();
        TFormChoices c;
        c.Fields = fields;
        BuildEditForm(form.get(), c);
        return form;
    }
    std::unique_ptr<TUForm> gridForm(const TFormChoices& c) {
        openFields();
        auto form = std::make_unique<TUForm>();
        BuildGridForm(form.get(), c);
        return form;
    }

    TdxTreeList tree;
    TdxTreeListNode* root = nullptr;
    TdxTreeListNode* sub = nullptr;
};

// Layout of an edit form: labels at x 10 and editors at x 110, rows 5 apart, and a date-time field
// split into a date and a time editor on one row.
TEST_F(Generators, EditFormPlacesLabelAndEditorsFieldBelowField) {
    auto f = editForm({"f2", "date1", "flag"});
    // The style controller and scroll box come first, then a label and an editor per field; the
    // date-time field adds UsTime2, which shares the index 2 with its date editor.
    EXPECT_EQ(componentNames(f.get()), (QStringList{"aStyleController", "ScrollBox1", "ULabel1", "UsEdit1", "ULabel2",
                                                    "UsEdit2", "UsTime2", "ULabel3", "UsEdit3"}));
    EXPECT_TRUE(dm->GRQuery->Active());
    EXPECT_EQ(CurFormType, 1);
    auto* style = find<TdxEditStyleController>(f.get(), "aStyleController");
    ASSERT_TRUE(style);
    EXPECT_EQ(style->BorderStyle(), xbsFlat);
    auto* box = find<TScrollBox>(f.get(), "ScrollBox1");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->Parent(), f.get());
    EXPECT_EQ(box->Align(), alClient);

    auto* label = find<TLabel>(f.get(), "ULabel1");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Parent(), box);
    EXPECT_EQ(QList<int>({label->Left(), label->Top(), label->Width()}), QList<int>({10, 5, 20}));
    EXPECT_TRUE(label->WordWrap());
    EXPECT_EQ(label->Caption(), "Поле 2");
    // Shown, the narrow label widens to its longest word instead of cutting it.
    QWidget* shown = label->Widget();
    EXPECT_GE(shown->width(), QFontMetrics(shown->font()).horizontalAdvance("Поле"));
    EXPECT_EQ(label->Width(), 20) << "the stored bounds stay";

    auto* e1 = find<TdxDBEdit>(f.get(), "UsEdit1");
    ASSERT_TRUE(e1);
    EXPECT_EQ(e1->Parent(), box);
    EXPECT_EQ(e1->Owner(), f.get());
    EXPECT_EQ(QList<int>({e1->Left(), e1->Top()}), QList<int>({110, 5}));
    EXPECT_EQ(e1->StyleController(), style);
    EXPECT_EQ(e1->DataField(), "f2");
    EXPECT_FALSE(e1->ReadOnly());

    // Each row's top is the previous top plus the editor's height plus 5; with a 21-pixel editor,
    // y2 = 5 + 21 + 5 = 31.
    const int y2 = 5 + e1->Height() + 5;
    auto* date = find<TdxDBDateEditEx>(f.get(), "UsEdit2");
    auto* time = find<TdxDBTimeEditEx>(f.get(), "UsTime2");
    ASSERT_TRUE(date && time);
    // Both halves of the date-time pair are bound to date1, the time editor to the right at x 240
    // on the same row.
    EXPECT_EQ(QList<int>({date->Left(), date->Top(), time->Left(), time->Top()}), QList<int>({110, y2, 240, y2}));
    EXPECT_EQ(find<TLabel>(f.get(), "ULabel2")->Top(), y2);
    EXPECT_EQ(date->DataField(), "date1");
    EXPECT_EQ(time->DataField(), "date1");
    EXPECT_FALSE(date->SaveTime);
    EXPECT_TRUE(date->UseEditMask);
    EXPECT_EQ(time->TimeEditFormat, tfHourMin);
    EXPECT_EQ(time->StyleController(), style);

    auto* check = find<TdxDBCheckEdit>(f.get(), "UsEdit3");
    ASSERT_TRUE(check);
    // A check box starts at x 80, not 110, and its row follows the date row's height plus 5.
    EXPECT_EQ(QList<int>({check->Left(), check->Top()}), QList<int>({80, y2 + date->Height() + 5}));
    EXPECT_EQ(check->Caption(), "");
}

// One edit form per field, checking which editor class each field gets, what it is bound to and
// where it sits.
TEST_F(Generators, EditorOfEachFieldKind) {
    struct Case {
        const char* field;
        const TClassInfo* cls;  // null: no editor
        const char* dataField;
    };
    // A field the journal does not have gets a label and no editor; see the null cls case.
    const Case cases[] = {
        {"S_STATE", &TdxDBLookupEdit::StaticClass(), "S_STATE"},
        {"object", &TEQRefCombo::StaticClass(), "E_OBJECT"},  // its equipment companion
        {"num", &TDBText::StaticClass(), "num"},              // numbered automatically (NUM)
        {"f2", &TdxDBEdit::StaticClass(), "f2"},              // NextNum 0 numbers nothing
        {"FULLDESCRIPTION", &TDBText::StaticClass(), "FULLDESCRIPTION"},
        {"datecreate", &TDBText::StaticClass(), "datecreate"},
        {"long200", &TdxDBMemo::StaticClass(), "long200"},
        {"text100", &TdxDBEdit::StaticClass(), "text100"},
        {"comment", &TdxDBMemo::StaticClass(), "comment"},
        {"state", &TdxDBEdit::StaticClass(), "state"},
        {"d", &TdxDBDateEditEx::StaticClass(), "d"},
        {"t", &TdxDBTimeEditEx::StaticClass(), "t"},
        {"pic", &TdxDBGraphicEdit::StaticClass(), "pic"},
        {"nosuchfield", nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        auto f = editForm({c.field});
        // Editors of different classes are handled through TControl, and DataField is read as a
        // property because the classes share no common accessor for it.
        auto* e = dynamic_cast<TControl*>(f->FindComponent("UsEdit1"));
        if (!c.cls) {
            EXPECT_FALSE(e);
            EXPECT_TRUE(f->FindComponent("ULabel1"));
            continue;
        }
        ASSERT_TRUE(e);
        EXPECT_EQ(e->ClassName(), c.cls->Name());
        EXPECT_EQ(GetPropValue(e, "DataField").toString(), c.dataField);
        EXPECT_EQ(QList<int>({e->Left(), e->Top()}), QList<int>({110, 5}));
        // Read-only texts are 100 wide on the button-face colour with font colour 255; every other
        // editor uses the form's style controller and is editable.
        if (auto* text = dynamic_cast<TDBText*>(e)) {
            EXPECT_EQ(text->Width(), 100);
            EXPECT_EQ(text->Color(), clBtnFace);
            EXPECT_EQ(text->Font()->Color(), TColor(255));
        } else {
            auto* dx = dynamic_cast<TdxInplaceEdit*>(e);
            ASSERT_TRUE(dx);
            EXPECT_EQ(dx->StyleController(), f->FindComponent("aStyleController"));
            EXPECT_FALSE(dx->ReadOnly());
        }
        // Only the time editor is checked for width, which is 90.
        if (c.cls == &TdxDBTimeEditEx::StaticClass()) {
            EXPECT_EQ(e->Width(), 90);
        }
    }
}

TEST_F(Generators, NextFieldMovesDownByTheEditorsHeightPlusFive) {
    struct Case {
        QStringList fields;
        int secondTop;  // -1: 5 + height of UsEdit1 + 5
    };
    const Case cases[] = {
        {{"d", "f2"}, -1},
        {{"long200", "f2"}, -1},
        {{"nosuchfield", "f2"}, 10},  // a label without an editor still moves by 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.fields.join(",")));
        auto f = editForm(c.fields);
        auto* first = dynamic_cast<TControl*>(f->FindComponent("UsEdit1"));
        // A negative secondTop means the expected top is computed from the first editor's actual
        // height.
        const int expected = c.secondTop >= 0 ? c.secondTop : 5 + first->Height() + 5;
        ASSERT_TRUE(find<TControl>(f.get(), "UsEdit2"));
        EXPECT_EQ(find<TControl>(f.get(), "UsEdit2")->Top(), expected);
        EXPECT_EQ(find<TControl>(f.get(), "ULabel2")->Top(), expected);
    }
}

// The edit form accepts the same field twice, giving two label-editor pairs, whereas the list form
// throws on a duplicate.
TEST_F(Generators, ReferenceLabelReadsItsColumnsCaptionAndAFieldMayComeTwice) {
    auto f = editForm({"S_STATE", "S_STATE"});
    EXPECT_EQ(componentNames(f.get()),
              (QStringList{"aStyleController", "ScrollBox1", "ULabel1", "UsEdit1", "ULabel2", "UsEdit2"}));
    EXPECT_EQ(find<TLabel>(f.get(), "ULabel1")->Caption(), "Состояние");
    EXPECT_EQ(find<TLabel>(f.get(), "ULabel2")->Caption(), "Состояние");
}

// GetAutoNumberFields joins, each followed by a comma, the fields of the root journal "J`" with a
// non-zero counter: f2 with 0 and the "JX`" row are left out.
TEST_F(Generators, AutoNumberedFieldsOfTheRootJournal) {
    EXPECT_EQ(GetAutoNumberFields(), "NUM,");
    db().exec("INSERT INTO nextnums VALUES ('J`', 'f1', 3), ('JX`', 'state', 4)");
    EXPECT_EQ(GetAutoNumberFields(), "NUM,f1,");
    db().exec("DELETE FROM nextnums");
    EXPECT_EQ(GetAutoNumberFields(), "");
    // Without numbered fields only FULLDESCRIPTION and DATECREATE are read-only texts.
    auto f = editForm({"num", "state", "FULLDESCRIPTION", "datecreate", "f2"});
    QStringList texts;
    for (int i = 0; i < f->ComponentCount(); ++i)
        if (auto* t = dynamic_cast<TDBText*>(f->Components(i))) texts << t->DataField();
    EXPECT_EQ(texts, (QStringList{"FULLDESCRIPTION", "datecreate"}));
}

// FieldKind groups type codes: 1 strings, 2 numbers and fixed binaries, 4 memo and wide strings, 5
// blobs and graphics, 6 booleans, and 13, 23 and 33 for date, time and date-time; unknown and
// out-of-range codes give 0.
TEST_F(Generators, FieldKindOfEveryTypeCode) {
    const QList<QPair<int, int>> cases = {
        {ftUnknown, 0}, {ftString, 1}, {ftFixedChar, 1}, {ftSmallint, 2}, {ftLargeint, 2}, {ftBCD, 2},
        {ftVarBytes, 2}, {ftTypedBinary, 2}, {ftMemo, 4}, {ftFmtMemo, 4}, {ftWideString, 4}, {ftBytes, 5},
        {ftBlob, 5}, {ftGraphic, 5}, {ftBoolean, 6}, {ftDate, 13}, {ftTime, 23}, {ftDateTime, 33},
        {ftParadoxOle, 0}, {ftCursor, 0}, {-1, 0}, {26, 0}, {ftTimeStamp, 0}, {1000, 0}};
    for (const auto& [type, kind] : cases) EXPECT_EQ(FieldKind(type), kind) << type;
}

TEST_F(Generators, ListFormColumnsAndSummaries) {
    TFormChoices c;
    c.Fields = {"f2", "datecreate", "object", "recid", "FULLDESCRIPTION", "state"};
    // A summary row takes effect only with both a field and a type; recid has both but gets no
    // column, so neither it nor the empty rows leave a trace.
    c.SummaryRows = {{"f2", "(Сумма=0.00)", ""},            // no type: no summary
                     {"datecreate", "(Количество=0)", "4"},  // on the time column
                     {"", "(MAX=0.00)", "3"},                // no field: no summary
                     {"recid", "", "1"},
                     {"", "", ""},
                     {"state", "(MIN=0.00)", "2"}};
    auto f = gridForm(c);
    EXPECT_TRUE(dm->GRQuery->Active());
    EXPECT_EQ(CurFormType, 2);
    EXPECT_EQ(componentNames(f.get()).mid(0, 2), (QStringList{"aStyleController", "UGrid"}));
    auto* g = find<TUGrid>(f.get(), "UGrid");
    ASSERT_TRUE(g);
    // FULLDESCRIPTION comes first although it was chosen fifth, recid gets no column, datecreate
    // splits into a date and a time column, and object is shown through E_OBJECT.
    EXPECT_EQ(columnNames(g), (QStringList{"ClFULLDESCRIPTION", "Clf2", "CldatecreateDate", "CldatecreateTime",
                                           "ClE_OBJECT", "Clstate"}));
    QStringList classes, captions;
    for (TdxDBTreeListColumn* col : g->ColumnList()) {
        classes << col->ClassName();
        captions << col->Caption();
        EXPECT_TRUE(col->DisableEditor);
        EXPECT_EQ(col->Width(), 70);
        EXPECT_EQ(col->BandIndex(), 0);
        EXPECT_EQ(col->Owner(), f.get());
    }
    EXPECT_EQ(classes, (QStringList{"TdxDBTreeListColumn", "TdxDBTreeListColumn", "TdxDateColumnEx",
                                    "TdxTimeColumnEx", "TdxEQColumn", "TdxDBTreeListColumn"}));
    // The caption of the server's "state" comes from the setting stored as STATE.
    EXPECT_EQ(captions,
              (QStringList{"Журнал", "Поле 2", "Создана(дата)", "Создана(время)", "Объект", "Состояние"}));
    EXPECT_EQ(g->Columns(2)->FieldName(), "datecreate");
    EXPECT_EQ(g->Columns(4)->FieldName(), "E_OBJECT");
    EXPECT_EQ(static_cast<TdxTimeColumnEx*>(g->Columns(3))->TimeEditFormat, int(tfHourMin));

    // Each column is encoded as field|format|type; only the time column of datecreate (type 4) and
    // state (type 2) carry summaries.
    QStringList summaries;
    for (TdxDBTreeListColumn* col : g->ColumnList())
        summaries << QString("%1|%2|%3").arg(col->SummaryFooterField(), col->SummaryFooterFormat())
                         .arg(int(col->SummaryFooterType()));
    EXPECT_EQ(summaries, (QStringList{"||0", "||0", "||0", "datecreate|(Количество=0)|4", "||0",
                                      "state|(MIN=0.00)|2"}));
}

// The five checks each switch one grid option, tried on and off; the other options asserted here
// stay the same either way.
TEST_F(Generators, ListFormGridOptionsFollowTheChecks) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        TFormChoices c;
        c.Fields = {"f2"};
        c.AutoFilter = c.Groupings = c.AutoSearch = c.Summaries = c.RowAutoHeight = on;
        auto f = gridForm(c);
        auto* g = find<TUGrid>(f.get(), "UGrid");
        ASSERT_TRUE(g);
        EXPECT_EQ(g->Parent(), f.get());
        EXPECT_EQ(g->Align(), alClient);
        EXPECT_EQ(g->LookAndFeel, lfFlat);
        EXPECT_EQ(g->KeyField, "RECID");
        EXPECT_TRUE(g->ShowRowFooter);
        EXPECT_EQ(g->Filter()->Active, on);
        EXPECT_EQ(g->ShowGroupPanel, on);
        // The option sets are bit masks indexed by the option enums, so each option is tested with
        // a shift by its value.
        EXPECT_EQ(bool(g->OptionsBehavior & (1u << edgoAutoSearch)), on);
        EXPECT_EQ(bool(g->OptionsView & (1u << edgoRowAutoHeight)), on);
        EXPECT_EQ(g->ShowSummaryFooter, on);
        EXPECT_TRUE(g->OptionsDB & (1u << edgoLoadAllRecords));
        EXPECT_TRUE(g->OptionsBehavior & (1u << edgoAutoSort));
        EXPECT_FALSE(g->OptionsBehavior & (1u << edgoEditing));
        EXPECT_TRUE(g->OptionsView & (1u << edgoRowSelect));
    }
}

// The columns are named "Cl" plus the field, as the column names above show, so f2 twice means two
// components named Clf2, and the exception leaves GRQuery open.
TEST_F(Generators, ListFormFieldChosenTwiceFailsLeavingTheRecordsOpen) {
    TFormChoices c;
    c.Fields = {"f2", "f2"};
    openFields();
    TUForm form;
    EXPECT_THROW(BuildGridForm(&form, c), EComponentError);
    EXPECT_TRUE(dm->GRQuery->Active());
}

TEST_F(Generators, GeneratedFormsStreamAndReadBack) {
    TFormChoices c;
    c.Fields = {"FULLDESCRIPTION", "S_STATE", "object", "date1", "d", "t", "flag", "long200", "pic", "num"};
    // Summary rows are matched by position here: the fourth row carries the count for date1.
    c.SummaryRows = {{}, {}, {}, {"date1", "(Количество=0)", "4"}};
    for (bool grid : {false, true}) {
        SCOPED_TRACE(grid);
        auto f = grid ? gridForm(c) : editForm(c.Fields);
        // Written, read back and written again: equal bytes show that the read form keeps every
        // streamed property.
        const QByteArray bytes = WriteComponent(f.get());
        std::unique_ptr<TComponent> back = ReadComponent(bytes);
        ASSERT_TRUE(dynamic_cast<TUForm*>(back.get()));
        // The stream writes the placed controls before the style controller.
        QStringList names = componentNames(back.get()), expected = componentNames(f.get());
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected);
        EXPECT_EQ(WriteComponent(back.get()), bytes);
        // The form read back can be realised, as the designer shows it.
        EXPECT_TRUE(static_cast<TUForm*>(back.get())->Widget());
        if (grid) {
            auto* g = find<TUGrid>(back.get(), "UGrid");
            ASSERT_TRUE(g);
            // Columns 0 to 4 are FULLDESCRIPTION, S_STATE, E_OBJECT, date1 date and date1 time, so
            // the count summary lands on the time column.
            EXPECT_EQ(g->Columns(4)->SummaryFooterType(), cstCount);
            EXPECT_EQ(g->Columns(4)->Name(), "Cldate1Time");
        } else {
            // UsEdit1 is FULLDESCRIPTION, which comes back as a TDBText, so a lookup as TdxDBEdit
            // gives null; UsEdit4 is the date editor of date1.
            EXPECT_EQ(find<TdxDBEdit>(back.get(), "UsEdit1"), nullptr);
            EXPECT_EQ(find<TDBText>(back.get(), "UsEdit1")->Font()->Color(), TColor(255));
            EXPECT_EQ(find<TdxDBDateEditEx>(back.get(), "UsEdit4")->StyleController(),
                      back->FindComponent("aStyleController"));
        }
    }
}

// A generated list form, stored and read back, over journal records: bands
// above the headers, the footer's sum under its column, rows grouped with
// their counts, the automatic filter, and header clicks sorting numbers,
// dates and Cyrillic texts.
TEST_F(Generators, GeneratedListFormShowsBandsFooterGroupsFilterAndSorts) {
    // Four records whose num values are 10, 2, 7 and NULL, so the footer sum is 10 + 2 + 7 = 19,
    // the NULL being left out.
    db().exec("INSERT INTO coretable (recid, fullpath, datecreate, num, comment, state) VALUES "
              "(1, 'J`S`', '2024-03-01 10:00', 10, 'Пуск', 1), (2, 'J`S`', '2024-01-15 08:30', 2, 'Авария', 2), "
              "(3, 'J`S`', '2024-02-10 12:00', 7, 'Ёмкость', 1), (4, 'J`S`', '2024-01-02 09:00', NULL, 'Борт', 2)");
    // JT rows with the same recids, one for each coretable record.
    db().exec("INSERT INTO jt (recid) VALUES (1), (2), (3), (4)");
    TFormChoices c;
    c.Fields = {"num", "comment", "datecreate", "state"};
    c.AutoFilter = c.Groupings = c.Summaries = true;
    c.SummaryRows = {{"num", "Итого 0", "1"}};
    auto generated = gridForm(c);
    auto* g0 = find<TUGrid>(generated.get(), "UGrid");
    // Bands are added after generation and datecreate is moved to band 1, so band 1 starts at
    // datecreate's header section.
    g0->AddBand()->Caption = QStringLiteral("Запись");
    g0->AddBand()->Caption = QStringLiteral("Время");
    g0->ShowBands = true;
    for (TdxDBTreeListColumn* col : g0->ColumnList())
        if (col->FieldName() == "datecreate") col->SetBandIndex(1);
    // The rest of the test works on the copy read back, so bands, band indices and summaries must
    // all survive the stream.
    std::unique_ptr<TComponent> stored = ReadComponent(WriteComponent(generated.get()));
    auto* f = static_cast<TUForm*>(stored.get());
    auto* g = find<TUGrid>(f, "UGrid");
    ASSERT_TRUE(g);
    dm->OpenUserQuery(sub, "", false, "");
    f->SetBounds(0, 0, 900, 500);
    // Bound as the form under test binds it, without the user's field rights.
    auto* source = new TDataSource(f);
    source->SetDataSet(dm->GRQuery);
    g->SetDataSource(source);
    f->Show();
    // Processing events lets the shown form lay out its header, footer and bands before their
    // geometry is read.
    QApplication::processEvents();
    auto* view = static_cast<TdxDBGridView*>(g->Widget());
    auto* num = g->ColumnByFieldName("num");
    auto* comment = g->ColumnByFieldName("comment");
    auto* date = g->ColumnByFieldName("datecreate");
    ASSERT_TRUE(num && comment && date);
    // The texts of the visible rows in one column, top to bottom.
    auto shown = [&](TdxDBTreeListColumn* col) {
        QStringList out;
        for (int r = 0; r < g->ShownRowCount(); ++r) out << g->ShownText(r, col->Index());
        return out;
    };

    const auto bands = view->bands->cells();
    ASSERT_EQ(bands.size(), 2);
    EXPECT_EQ(bands[0].text, QStringLiteral("Запись"));
    EXPECT_EQ(bands[1].text, QStringLiteral("Время"));
    EXPECT_EQ(bands[1].rect.left(), view->rowsOrigin() + view->header->sectionViewportPosition(date->Index()));
    bool sum = false;
    for (const auto& cell : view->footer->cells())
        if (cell.key == num->Index()) {
            sum = cell.text == QStringLiteral("Итого 19");
            EXPECT_EQ(cell.rect.left(), view->rowsOrigin() + view->header->sectionViewportPosition(num->Index()));
        }
    EXPECT_TRUE(sum) << "the footer's sum stands under its column";

    // Clicks 5 pixels inside the column's header section at half its height.
    auto click = [&](TdxDBTreeListColumn* col) {
        QHeaderView* h = view->header;
        QTest::mouseClick(h->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(h->sectionViewportPosition(col->Index()) + 5, h->height() / 2));
    };
    click(num);
    // Ascending by num, with the NULL record's empty text first.
    EXPECT_EQ(shown(num), QStringList({"", "2", "7", "10"}));
    click(date);
    // By date: 2 Jan Борт, 15 Jan Авария, 10 Feb Ёмкость, 1 Mar Пуск.
    EXPECT_EQ(shown(comment), QStringList({"Борт", "Авария", "Ёмкость", "Пуск"}));
    click(comment);
    // Alphabetical, with Ё placed after Б and before П.
    EXPECT_EQ(shown(comment), QStringList({"Авария", "Борт", "Ёмкость", "Пуск"}));

    g->GroupByColumn(g->ColumnByFieldName("state"));
    ASSERT_EQ(g->ShownRowCount(), 2);
    EXPECT_TRUE(g->ShownRowIsGroup(0));
    // Group rows end in the state value and the record count: states 1 and 2 have two records
    // each.
    EXPECT_TRUE(g->ShownText(0, 0).endsWith(QStringLiteral(" : 1 (2)"))) << g->ShownText(0, 0).toStdString();
    EXPECT_TRUE(g->ShownText(1, 0).endsWith(QStringLiteral(" : 2 (2)")));
    // Expanded, each group ends in its footer row with the group's own sum.
    g->FullExpand();
    // Two groups, each with a header row, two records and a footer row, give 8 rows, and the
    // footers are rows 3 and 7: state 1 sums 10 + 7 = 17 and state 2 sums 2 alone.
    ASSERT_EQ(g->ShownRowCount(), 8);
    EXPECT_TRUE(g->ShownRowIsFooter(3));
    EXPECT_EQ(g->ShownText(3, num->Index()), QStringLiteral("Итого 17"));
    EXPECT_EQ(g->ShownText(7, num->Index()), QStringLiteral("Итого 2"));
    // Ungrouped again, so that the filter is checked on plain rows.
    g->UngroupColumn(g->ColumnByFieldName("state"));

    TdxColumnFilter pick;
    pick.kind = TdxColumnFilter::fkValue;
    pick.text = QStringLiteral("Пуск");
    g->SetColumnFilter(comment, pick);
    EXPECT_EQ(shown(comment), QStringList({"Пуск"}));
    // Only record 1 passes the filter, and the footer sums only the records shown: 10.
    EXPECT_EQ(g->FooterText(num->Index()), QStringLiteral("Итого 10"));
    f->Hide();
    // The form is hidden and the records closed before TearDown runs.
    dm->GRQuery->Close();
}
