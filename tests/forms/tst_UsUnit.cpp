// Stored user forms: the class vocabulary, streams of every class, the
// journal controls' constructors, and binding a form to journal records.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "forms/MagCtrls_grid.h"
#include "forms/UsUnit.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamText.h"
#include "platform/db/DataSource.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/DBCtrls.h"
#include "tests/forms/FormsFixture.h"
#include "tests/support/QtPrint.h"

namespace {
// A form holding one component of every vocabulary class but the root and
// the tree node (not a component): controls on a panel, columns in a grid.
std::unique_ptr<TUForm> formOfEveryClass() {
    auto form = std::make_unique<TUForm>();
    auto* panel = new TPanel(form.get());
    panel->SetName("Panel0");
    panel->SetParent(form.get());
    auto* grid = new TdxDBGrid(form.get());
    grid->SetName("Grid0");
    grid->SetParent(form.get());
    int n = 0;
    for (const TClassInfo* cls : UFormVocabulary()) {
        if (cls == &TUForm::StaticClass() || !cls->IsComponentClass()) continue;
        TComponent* c = cls->CreateComponent(form.get());
        const QString name = QString("C%1").arg(++n);
        c->SetName(name);
        if (auto* column = dynamic_cast<TdxDBTreeListColumn*>(c)) {
            column->SetGrid(grid);
            column->SetFieldName("OBJECT");
            column->SetCaption(name);
        } else if (auto* control = dynamic_cast<TControl*>(c)) {
            control->SetParent(panel);
            control->SetBounds(n, 2 * n, 50 + n, 20);
        }
        if (IsPublishedProp(c, "DataField")) SetPropValue(c, "DataField", "OBJECT");
    }
    return form;
}
}  // namespace

TEST(Vocabulary, FortySevenRegisteredClassesAndNoOthers) {
    RegisterUFormVocabulary();
    const auto& classes = UFormVocabulary();
    EXPECT_EQ(classes.size(), 47);
    QSet<QString> names;
    for (const TClassInfo* cls : classes) {
        names.insert(cls->Name());
        EXPECT_EQ(GetClass(cls->Name()), cls) << cls->Name().toStdString();
    }
    EXPECT_EQ(names.size(), 47);
    for (const char* name : {"TUForm", "TdxDBDateEditEx", "TdxDBTimeEditEx", "TEQRefCombo", "TdxEQColumn",
                             "TDataSource", "TTreeNode", "TdxDBTreeListColumn"})
        EXPECT_TRUE(names.contains(name)) << name;
    for (const char* name : {"TdxDBDateEdit", "TdxDBTimeEdit", "TdxDBGridDateColumn", "TButton", "TForm"})
        EXPECT_FALSE(names.contains(name)) << name;
}

TEST(Vocabulary, FormOfEveryClassWritesReadsAndWritesTheSameBytes) {
    RegisterUFormVocabulary();
    auto form = formOfEveryClass();
    TEQRefCombo* combo = nullptr;
    for (TComponent* c : form->ComponentList())
        if (!combo) combo = dynamic_cast<TEQRefCombo*>(c);
    ASSERT_TRUE(combo);
    combo->EQFromLevel = 1;
    combo->EQToLevel = 3;
    const QByteArray first = WriteComponent(form.get());
    ASSERT_TRUE(first.startsWith("TPF0"));
    std::unique_ptr<TComponent> read = ReadComponent(first);
    auto* back = dynamic_cast<TUForm*>(read.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->ComponentCount(), form->ComponentCount());
    EXPECT_EQ(WriteComponent(back), first);
    // The text form (".frm") converts back to the same binary.
    const QByteArray text = ObjectBinaryToText(first);
    EXPECT_TRUE(text.startsWith("object UForm: TUForm"));
    EXPECT_EQ(ObjectTextToBinary(text), first);
    auto* readCombo = dynamic_cast<TEQRefCombo*>(back->FindComponent(combo->Name()));
    ASSERT_TRUE(readCombo);
    EXPECT_EQ(readCombo->EQFromLevel, 1);
    EXPECT_EQ(readCombo->EQToLevel, 3);
}

TEST(Vocabulary, StreamsNamingOtherClassesAreRefused) {
    RegisterUFormVocabulary();
    for (const char* cls : {"TdxDBDateEdit", "TdxDBTimeEdit"}) {
        const QByteArray text = QByteArray("object UForm: TUForm\n  object E1: ") + cls + "\n  end\nend\n";
        EXPECT_THROW(ReadComponent(ObjectTextToBinary(text)), EClassNotFound) << cls;
    }
    EXPECT_NO_THROW(ReadComponent(ObjectTextToBinary("object UForm: TUForm\n  object E1: TdxDBDateEditEx\n  end\nend\n")));
}

TEST(UForm, DefaultsOfANewForm) {
    TUForm form;
    EXPECT_EQ(form.Name(), "UForm");
    EXPECT_EQ(form.Caption(), "UForm");
    EXPECT_EQ(form.ClientWidth(), 504);
    EXPECT_EQ(form.ClientHeight(), 295);
    EXPECT_FALSE(form.AutoScroll());
    EXPECT_EQ(form.FormStyle(), fsStayOnTop);
    EXPECT_EQ(form.Position(), poScreenCenter);
    EXPECT_EQ(form.Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(form.OnClose, "FormClose");
    EXPECT_EQ(form.OnDestroy, "FormDestroy");
    TCloseAction action = caHide;
    form.FormClose(&form, action);
    EXPECT_EQ(action, caFree);
    form.FCloseAction = caNone;
    form.FormClose(&form, action);
    EXPECT_EQ(action, caNone);
}

TEST(UForm, ReadingUDataSetGivesNothingAndNoBindingIsStored) {
    RegisterUFormVocabulary();
    JournalInMemory j;
    j.open({QVariant(), QVariant(), 1, "pump"});
    TUForm form;
    form.SetUDataSet(&j.journal);
    ASSERT_TRUE(form.DataSource());
    EXPECT_EQ(form.DataSource()->DataSet(), &j.journal);
    EXPECT_EQ(form.UDataSet(), nullptr);
    const QByteArray text = WriteComponentText(&form);
    EXPECT_FALSE(text.contains("UDataSet")) << text.toStdString();
    EXPECT_FALSE(text.contains("TDataSource")) << text.toStdString();
    form.SetUDataSet(nullptr);
    EXPECT_EQ(form.DataSource(), nullptr);
}

TEST(UForm, RecordWithoutPathKeepsItsFieldsAsTheyWere) {
    JournalInMemory j;
    j.open({QVariant(), QVariant(), 1, "pump"});
    j.field("STATE")->ReadOnly = true;
    j.field("OBJECT")->Visible = false;
    TUForm form;
    form.SetUDataSet(&j.journal);
    EXPECT_TRUE(j.field("STATE")->ReadOnly);
    EXPECT_FALSE(j.field("OBJECT")->Visible);
    EXPECT_TRUE(j.field("RECID")->Visible);
    EXPECT_FALSE(j.field("RECID")->ReadOnly);
}

TEST(JournalControls, RecordButtonsFromTheirConstructors) {
    TUForm form;
    auto* ok = new TOKButton(&form);
    auto* cancel = new TCancelButton(&form);
    auto* sign = new TSignButton(&form);
    EXPECT_EQ(ok->Name(), "OKButton");
    EXPECT_EQ(ok->Caption(), "Запись");
    EXPECT_EQ(ok->Kind(), bkOK);
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_FALSE(ok->Default());
    EXPECT_EQ(ok->TabOrder(), 0);
    EXPECT_EQ(ok->Anchors(), (1u << akRight) | (1u << akBottom));
    EXPECT_EQ(ok->Width(), 80);
    EXPECT_EQ(ok->Height(), 25);
    EXPECT_EQ(cancel->Name(), "CancelButton");
    EXPECT_EQ(cancel->Caption(), "Отмена");
    EXPECT_EQ(cancel->ModalResult(), mrCancel);
    EXPECT_EQ(cancel->TabOrder(), 1);
    EXPECT_EQ(sign->Name(), "SignButton");
    EXPECT_EQ(sign->Caption(), "ЭЦП");
    EXPECT_EQ(QRect(sign->Left(), sign->Top(), sign->Width(), sign->Height()), QRect(4, 8, 80, 25));
    EXPECT_TRUE(bool(ok->OnClick));
    EXPECT_TRUE(bool(sign->OnClick));
    // Fixed names: a second one in the same form is a duplicate.
    EXPECT_THROW(new TOKButton(&form), EComponentError);
}

TEST(JournalControls, HandlersComeBackWhenReadFromAStream) {
    RegisterUFormVocabulary();
    TUForm form;
    (new TOKButton(&form))->SetParent(&form);
    auto* grid = new TUGrid(&form);
    grid->SetName("UGrid");
    grid->SetParent(&form);
    auto* column = new TdxEQColumn(&form);
    column->SetName("Col1");
    column->SetGrid(grid);
    (new TPicButton(&form))->SetName("Pic1");
    std::unique_ptr<TComponent> back = ReadComponent(WriteComponent(&form));
    EXPECT_TRUE(bool(dynamic_cast<TOKButton*>(back->FindComponent("OKButton"))->OnClick));
    auto* g = dynamic_cast<TUGrid*>(back->FindComponent("UGrid"));
    ASSERT_TRUE(g);
    EXPECT_TRUE(bool(g->OnDblClick));
    EXPECT_TRUE(bool(g->OnCustomDrawCell));
    EXPECT_TRUE(bool(dynamic_cast<TdxEQColumn*>(back->FindComponent("Col1"))->OnGetText));
    auto* pic = dynamic_cast<TPicButton*>(back->FindComponent("Pic1"));
    ASSERT_TRUE(pic);
    EXPECT_TRUE(bool(pic->OnClick));
    EXPECT_EQ(pic->PicField(), pic->OwnPicField());
}

TEST(JournalControls, LevelsStartAtZeroAndDefaultsAreLeftOut) {
    RegisterUFormVocabulary();
    TUForm form;
    auto* combo = new TEQRefCombo(&form);
    combo->SetName("Combo1");
    combo->SetParent(&form);
    auto* grid = new TUGrid(&form);
    grid->SetName("UGrid");
    grid->SetParent(&form);
    EXPECT_EQ(combo->EQFromLevel, 0);
    EXPECT_EQ(combo->EQToLevel, 0);
    EXPECT_FALSE(grid->ZebraColors);
    EXPECT_TRUE(grid->OptionsBehavior & (1u << edgoAutoSort));
    EXPECT_FALSE(grid->OptionsBehavior & (1u << edgoEditing));
    EXPECT_TRUE(grid->OptionsDB & (1u << edgoLoadAllRecords));
    EXPECT_TRUE(grid->OptionsView & (1u << edgoRowSelect));
    combo->EQToLevel = 99;  // the stream default: not written, reads back as 0
    const QByteArray text = WriteComponentText(&form);
    EXPECT_TRUE(text.contains("ZebraColors = False")) << text.toStdString();
    EXPECT_FALSE(text.contains("EQToLevel")) << text.toStdString();
    EXPECT_TRUE(text.contains("EQFromLevel") == false);
    std::unique_ptr<TComponent> back = ReadComponentText(text);
    EXPECT_EQ(dynamic_cast<TEQRefCombo*>(back->FindComponent("Combo1"))->EQToLevel, 0);
}

TEST(JournalControls, ZebraColoursOnUnselectedRowsOnly) {
    TUGrid grid;
    QColor c = Qt::red;
    grid.UGridCustomDrawCell(&grid, 0, nullptr, false, c);
    EXPECT_EQ(c, Qt::red) << "without ZebraColors the grid's colours stay";
    grid.ZebraColors = true;
    grid.UGridCustomDrawCell(&grid, 0, nullptr, false, c);
    EXPECT_EQ(c, QColor(Qt::white));
    c = Qt::red;
    grid.UGridCustomDrawCell(&grid, 1, nullptr, false, c);
    EXPECT_EQ(c, ToQColor(clInfoBk));
    c = Qt::red;
    grid.UGridCustomDrawCell(&grid, 2, nullptr, true, c);
    EXPECT_EQ(c, Qt::red);
}

TEST(JournalControls, EquipmentComboShowsLevelsOfItsText) {
    JournalInMemory j;
    j.open({1, "J`", 1, "A`B`C`"});
    TDataSource source;
    source.SetDataSet(&j.journal);
    TEQRefCombo combo;
    combo.SetDataSource(&source);
    combo.SetDataField("OBJECT");
    EXPECT_EQ(combo.DisplayValue(), "A");
    combo.EQFromLevel = 1;
    combo.EQToLevel = 2;
    EXPECT_EQ(combo.DisplayValue(), "B C");
    combo.EQFromLevel = 0;
    combo.EQToLevel = 9;
    EXPECT_EQ(combo.DisplayValue(), "A B C ");
}

TEST(JournalControls, ClosingTheEquipmentDropDownOutsideEditingChangesNothing) {
    JournalInMemory j;
    j.open({1, "J`", 1, "A`"});
    TDataSource source;
    source.SetDataSet(&j.journal);
    TEQRefCombo combo;
    combo.SetDataSource(&source);
    combo.SetDataField("S_STATE");
    QString text;
    for (bool insert : {false, true}) {
        if (insert) j.journal.Append();
        bool accept = true;
        combo.EQRefComboCloseUp(&combo, text, accept);
        EXPECT_FALSE(accept) << (insert ? "insert" : "browse");
    }
}

TEST(JournalControls, ColumnsShowTheirPieceOfTheText) {
    TdxDateColumnEx date;
    TdxTimeColumnEx time;
    TdxEQColumn equipment;
    EXPECT_EQ(date.CellText(0, "01.02.2026 9:05"), "01.02.2026");
    EXPECT_EQ(time.CellText(0, "01.02.2026 9:05"), "9:05");
    EXPECT_EQ(time.CellText(0, "01.02.2026"), "");
    EXPECT_EQ(equipment.CellText(0, "A`B`C`"), "A");
    equipment.EQFromLevel = 1;
    equipment.EQToLevel = 9;
    EXPECT_EQ(equipment.CellText(0, "A`B`C`"), "B C ");
}

TEST(FormFiles, TextFileHoldsTheSameFormAndOtherContentIsRefused) {
    RegisterUFormVocabulary();
    QTemporaryDir dir;
    const QString frm = dir.filePath("form.frm");
    auto form = formOfEveryClass();
    SaveFormFile(form.get(), frm);
    QFile f(frm);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("object UForm: TUForm"));
    std::unique_ptr<TUForm> back = LoadFormFile(frm);
    ASSERT_TRUE(back);
    EXPECT_EQ(WriteComponent(back.get()), WriteComponent(form.get()));

    const struct { const char* text; } bad[] = {
        {"object P: TPanel\nend\n"},               // a root of another class
        {"object UForm: TUForm\n  object D: TdxDBDateEdit\n  end\nend\n"},
        {"not a form at all"},
        {""},
    };
    for (const auto& b : bad) {
        QFile w(dir.filePath("bad.frm"));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(b.text);
        w.close();
        EXPECT_THROW(LoadFormFile(w.fileName()), Exception) << b.text;
    }
    EXPECT_THROW(LoadFormFile(dir.filePath("missing.frm")), Exception);
}
