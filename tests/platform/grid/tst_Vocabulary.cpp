// The stored-form vocabulary: every platform class streams and reads back
// to the same bytes; data-aware editors show and change their field; the
// grid shows rows and footer summaries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamText.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/grid/DBGrid.h"
#include "platform/grid/DBGrid_view.h"
#include "platform/grid/Vocabulary.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/QtPrint.h"

namespace {

// Registers the journal vocabulary, then the extra classes, so that stored streams and
// FindClass/GetClass can create these classes by name. It runs once per suite from SetUpTestSuite.
void registerAll() {
    TJournalVocabulary j;
    j.UForm = &TForm::StaticClass();  // the root class stands in for the journal's form
    RegisterVocabulary(j);
    RegisterClasses({&TButton::StaticClass(), &TBitBtn::StaticClass(), &TSpeedButton::StaticClass(),
                     &TdxDBDateEdit::StaticClass(), &TdxDBTimeEdit::StaticClass(), &TdxDBGridColumn::StaticClass(),
                     &TdxDBGridDateColumn::StaticClass(), &TdxDBGridTimeColumn::StaticClass(),
                     &TdxDBGridCheckColumn::StaticClass(), &TdxDBGridImageColumn::StaticClass(),
                     &TdxDBGridGraphicColumn::StaticClass(), &TdxDBGridLookupColumn::StaticClass(),
                     &TdxDBGridButtonColumn::StaticClass(), &TdxDBGridPickColumn::StaticClass(),
                     &TdxDBGridMaskColumn::StaticClass(), &TdxDBGridPopupColumn::StaticClass()});
}

// Each component is owned by the form, which frees it. Only controls get a parent. For non-control
// types the parent argument is ignored and callers pass nullptr. The if constexpr keeps SetParent
// from being compiled for types that have none.
template <class T>
T* make(TForm* form, TControl* parent, const char* name) {
    auto* c = new T(form);
    c->SetName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<TControl, T>) c->SetParent(parent);
    return c;
}

// A 4×4 red image. Tests read one pixel back to check that a picture survived streaming or a field
// write.
QImage redSquare() {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    return img;
}

// A form holding one component of every platform class, with values away
// from their defaults.
std::unique_ptr<TForm> everyClassForm() {
    auto form = std::make_unique<TForm>();
    form->SetName("UForm");
    form->SetCaption(QStringLiteral("Форма записи"));
    // With AutoScroll off, the form stores its client size instead of its outer size. The
    // round-trip test checks this in the text form.
    form->SetAutoScroll(false);
    form->SetClientSize(504, 295);
    form->Font()->SetCharset(RUSSIAN_CHARSET);
    form->SetFormStyle(fsStayOnTop);
    form->SetPosition(poScreenCenter);
    form->OnClose = "FormClose";
    form->OnDestroy = "FormDestroy";
    TForm* f = form.get();

    // The style controller is a non-visual component that the editors below refer to. Streaming
    // must write the reference by name and resolve it on read.
    auto* style = make<TdxEditStyleController>(f, nullptr, "aStyleController");
    style->SetBorderStyle(xbsFlat);
    style->SetButtonStyle(btsFlat);
    auto* ds = make<TDataSource>(f, nullptr, "DataSource1");
    ds->AutoEdit = false;
    auto* box = make<TScrollBox>(f, f, "ScrollBox1");
    box->SetAlign(alClient);
    auto* panel = make<TPanel>(f, box, "Panel1");
    panel->SetBounds(4, 4, 200, 60);
    panel->SetBevelOuter(bvLowered);
    panel->SetBevelInner(bvRaised);
    panel->SetBorderWidth(2);
    panel->SetCaption(QStringLiteral("Панель"));
    panel->SetColor(clInfoBk);
    auto* label = make<TLabel>(f, panel, "ULabel1");
    label->SetBounds(10, 5, 20, 13);
    label->SetWordWrap(true);
    label->SetCaption(QStringLiteral("Наименование"));
    label->Font()->SetStyle(1u << fsBold);
    auto* group = make<TGroupBox>(f, box, "GroupBox1");
    group->SetCaption("Group");
    group->SetAnchors((1u << akLeft) | (1u << akTop) | (1u << akRight));
    auto* image = make<TImage>(f, group, "Image1");
    image->Picture()->SetImage(redSquare());
    image->SetStretch(true);
    auto* bevel = make<TBevel>(f, group, "Bevel1");
    bevel->SetShape(bsTopLine);
    bevel->SetStyle(bsRaised);

    auto* dbEdit = make<TDBEdit>(f, box, "DBEdit1");
    dbEdit->SetDataField("NAME");
    dbEdit->SetDataSource(ds);
    dbEdit->MaxLength = 40;
    make<TDBCheckBox>(f, box, "DBCheckBox1")->ValueChecked = "Y";
    auto* nav = make<TDBNavigator>(f, box, "DBNavigator1");
    nav->SetVisibleButtons((1u << nbFirst) | (1u << nbNext));
    nav->SetDataSource(ds);
    make<TDBMemo>(f, box, "DBMemo1")->ScrollBars = ssVertical;
    auto* dbGrid = make<TDBGrid>(f, box, "DBGrid1");
    auto* col = static_cast<TColumn*>(dbGrid->Columns.Add());
    col->FieldName = "NAME";
    col->Title.Caption = QStringLiteral("Имя");
    make<TRxDBCalcEdit>(f, box, "RxDBCalcEdit1")->DecimalPlaces = 3;
    make<TDBDateEdit>(f, box, "DBDateEdit1")->DefaultToday = true;
    auto* lookup = make<TDBLookupComboBox>(f, box, "DBLookupComboBox1");
    lookup->KeyField = "ID";
    lookup->ListField = "NAME";
    lookup->SetListSource(ds);
    make<TDBComboBox>(f, box, "DBComboBox1")->Items()->SetCommaText("a,b,\"c d\"");
    make<TDBImage>(f, box, "DBImage1")->SetStretch(true);
    auto* dlg = make<TOpenPictureDialog>(f, nullptr, "OpenPictureDialog1");
    dlg->Filter = "Bitmaps|*.bmp";
    make<TDBText>(f, box, "DBText1")->SetDataField("NAME");

    int n = 0;
    // Each editor passed through dx gets the style controller and the NAME field, and is placed 26
    // pixels below the previous one: tops 5, 31, 57, and so on.
    auto dx = [&](TdxInplaceEdit* e) {
        e->SetStyleController(style);
        e->SetDataField("NAME");
        e->SetBounds(110, 5 + 26 * n++, 121, 21);
    };
    dx(make<TdxDBEdit>(f, box, "UsEdit1"));
    dx(make<TdxDBMRUEdit>(f, box, "UsEdit2"));
    make<TdxDBMaskEdit>(f, box, "UsEdit3")->EditMask = "!99/99/0000;1;_";
    dx(make<TdxDBMemo>(f, box, "UsEdit4"));
    auto* date = make<TdxDBDateEdit>(f, box, "UsEdit5");
    date->SaveTime = false;
    date->UseEditMask = true;
    auto* check = make<TdxDBCheckEdit>(f, box, "UsEdit6");
    check->SetCaption("");
    check->ValueChecked = "1";
    make<TdxDBImageEdit>(f, box, "UsEdit7")->Values()->Add("1");
    make<TdxDBSpinEdit>(f, box, "UsEdit8")->MaxValue = 10;
    make<TdxDBPickEdit>(f, box, "UsEdit9")->Items()->Add(QStringLiteral("Да"));
    make<TdxDBCalcEdit>(f, box, "UsEdit10")->Precision = 4;
    make<TdxDBTimeEdit>(f, box, "UsTime5")->TimeEditFormat = tfHourMin;
    make<TdxDBGraphicEdit>(f, box, "UsEdit11")->SetStretch(true);
    auto* popup = make<TdxDBPopupEdit>(f, box, "UsEdit12");
    popup->PopupFormBorderStyle = pbsSysPanel;
    // The popup edit refers to the panel. The read-back test checks that the reference resolves to
    // the copy's panel.
    popup->SetPopupControl(panel);
    make<TdxDBLookupEdit>(f, box, "UsEdit13")->SetReadOnly(true);

    auto* grid = make<TdxDBGrid>(f, f, "UGrid");
    grid->SetVisible(false);
    grid->KeyField = "RECID";
    grid->ShowSummaryFooter = true;
    grid->LookAndFeel = lfFlat;
    grid->Filter()->Active = true;
    grid->OptionsView |= 1u << edgoRowSelect;
    grid->AddBand()->Caption = QStringLiteral("Секция");
    auto* sg = grid->AddSummaryGroup();
    // ColumnName refers to the column by its name, "ClNAME", which the first column receives just
    // below.
    auto* si = TdxDBGrid::AddSummaryItem(sg);
    si->ColumnName = "ClNAME";
    si->SummaryType = cstCount;
    auto* c1 = static_cast<TdxDBTreeListColumn*>(grid->CreateColumn(TdxDBTreeListColumn::StaticClass()));
    // A new column is named from the grid's name plus "Column1" before it is renamed.
    EXPECT_EQ(c1->Name(), "UGridColumn1");
    c1->SetName("ClNAME");
    c1->SetFieldName("NAME");
    c1->SetCaption(QStringLiteral("Наименование"));
    c1->SetWidth(70);
    c1->DisableEditor = true;
    auto* c2 = grid->CreateColumn(TdxDBGridDateColumn::StaticClass());
    c2->SetName("ClDTDate");
    c2->SetFieldName("DT");
    c2->SetSummaryFooterType(cstMax);
    c2->SetSummaryFooterFormat("dd.mm.yyyy");
    auto* c3 = static_cast<TdxDBGridTimeColumn*>(grid->CreateColumn(TdxDBGridTimeColumn::StaticClass()));
    c3->SetName("ClDTTime");
    c3->TimeEditFormat = tfHourMin;
    // Band index 0 is the band added above.
    c3->SetBandIndex(0);
    auto* c4 = grid->CreateColumn(TdxDBGridCheckColumn::StaticClass());
    c4->SetName("ClFLAG");
    c4->SetFieldName("FLAG");
    auto* c5 = grid->CreateColumn(TdxDBGridGraphicColumn::StaticClass());
    c5->SetName("ClPIC");
    auto* c6 = grid->CreateColumn(TdxDBGridLookupColumn::StaticClass());
    c6->SetName("ClS_REF");
    auto* c7 = grid->CreateColumn(TdxDBGridButtonColumn::StaticClass());
    c7->SetName("ClBTN");
    c7->SetVisible(false);

    auto* ok = make<TBitBtn>(f, panel, "OKButton");
    // Setting the kind to bkOK also gives the button mrOk as its modal result. The read-back test
    // checks this. Default is cleared after the kind is set, and it must stay false after reading
    // back.
    ok->SetKind(bkOK);
    ok->SetCaption(QStringLiteral("Запись"));
    ok->SetDefault(false);
    ok->SetAnchors((1u << akRight) | (1u << akBottom));
    // A speed button is graphic, not a windowed control. The focus-chain check in the shown-form
    // test steps past it.
    auto* sb = make<TSpeedButton>(f, panel, "PicButton1");
    sb->SetFlat(true);
    sb->Glyph()->SetImage(redSquare());
    make<TButton>(f, panel, "Button1")->SetModalResult(mrCancel);
    return form;
}

class VocabularyTest : public ::testing::Test {
protected:
    // Registration is global and done once for every test of the fixture, including the
    // parameterized editor tests that derive from it.
    static void SetUpTestSuite() { registerAll(); }
};

TEST_F(VocabularyTest, PlatformPartHasItsClassesInOrder) {
    const auto classes = PlatformVocabulary();
    ASSERT_EQ(classes.size(), 35u);  // 47 less the journal form and its 11 controls
    // The order of the platform classes is fixed. The first, the eighth and the last entries are
    // checked.
    EXPECT_EQ(classes.front()->Name(), "TPanel");
    EXPECT_EQ(classes[7]->Name(), "TDataSource");
    EXPECT_EQ(classes.back()->Name(), "TdxDBTreeListColumn");
    // Each class in the list must resolve by its name to the very same class-info object.
    for (const TClassInfo* c : classes) EXPECT_EQ(GetClass(c->Name()), c) << c->Name().toStdString();
}

TEST_F(VocabularyTest, FormOfEveryClassReadsBackToTheSameBytesAndText) {
    auto form = everyClassForm();
    // The form is written, read back, and written again. Equal bytes show that every stored
    // property is read into the same value. On failure, both streams are printed as text for
    // comparison.
    const QByteArray first = WriteComponent(form.get());
    auto copy = ReadComponent(first);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ComponentCount(), form->ComponentCount());
    const QByteArray second = WriteComponent(copy.get());
    EXPECT_EQ(second, first) << ObjectBinaryToText(first).toStdString() << "\n---\n"
                             << ObjectBinaryToText(second).toStdString();
    const QByteArray text = ObjectBinaryToText(first);
    // Converting to text and back must also give the same bytes.
    EXPECT_EQ(ObjectTextToBinary(text), first);
    EXPECT_TRUE(text.contains("object UGrid: TdxDBGrid"));
    EXPECT_TRUE(text.contains("object ClNAME: TdxDBTreeListColumn"));
    EXPECT_TRUE(text.contains("StyleController = aStyleController"));
    EXPECT_TRUE(text.contains("ClientWidth = 504"));
    // A Width line indented by two spaces would be a property of the form itself.
    EXPECT_FALSE(text.contains("\n  Width = ")) << "a form without AutoScroll stores its client size";
    EXPECT_TRUE(text.contains("PixelsPerInch = 96"));
}

TEST_F(VocabularyTest, DamagedStreamsFailCleanlyOrReadIntoWorkingForms) {
    const QByteArray good = WriteComponent(everyClassForm().get());
    int read = 0, refused = 0;
    // Every 7th byte replaced by a few telling values, and a few truncations.
    for (int pos = 4; pos < good.size(); pos += 7) {
        for (char v : {char(0), char(0x7F), char(0xFF)}) {
            QByteArray bad = good;
            bad[pos] = v;
            if (pos % 91 == 4) bad.truncate(pos);
            try {
                // Each damaged stream must either read into a component that can be written again
                // or throw the platform Exception. Both outcomes must happen at least once.
                auto c = ReadComponent(bad);
                ++read;
                WriteComponent(c.get());
                // For every seventh position tried (pos 4, 53, 102, …) the read component's widget
                // is also created.
                if (pos % 49 == 4) static_cast<TWidgetControl*>(c.get())->Widget();
            } catch (const Exception&) {
                ++refused;
            }
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(VocabularyTest, ReadFormKeepsValuesReferencesAndPlacement) {
    auto form = everyClassForm();
    auto copy = ReadComponent(WriteComponent(form.get()));
    auto* f = dynamic_cast<TForm*>(copy.get());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Caption(), QStringLiteral("Форма записи"));
    EXPECT_EQ(f->ClientWidth(), 504);
    EXPECT_EQ(f->FormStyle(), fsStayOnTop);
    EXPECT_EQ(f->OnClose, "FormClose");
    auto* panel = dynamic_cast<TPanel*>(f->FindComponent("Panel1"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->Parent(), f->FindComponent("ScrollBox1"));
    EXPECT_EQ(panel->BevelOuter(), bvLowered);
    EXPECT_EQ(panel->Color(), clInfoBk);
    // Setting a colour clears ParentColor, and the stream keeps it cleared. Likewise, the bold
    // font clears the label's ParentFont.
    EXPECT_FALSE(panel->ParentColor());
    auto* label = dynamic_cast<TLabel*>(f->FindComponent("ULabel1"));
    EXPECT_EQ(label->Parent(), panel);
    EXPECT_FALSE(label->ParentFont());
    EXPECT_EQ(label->Font()->Style(), 1u << fsBold);
    auto* edit = dynamic_cast<TdxDBEdit*>(f->FindComponent("UsEdit1"));
    // The reference must point to the copy's own style controller, found by name in the new form.
    EXPECT_EQ(edit->StyleController(), f->FindComponent("aStyleController"));
    EXPECT_EQ(edit->DataField(), "NAME");
    auto* grid = dynamic_cast<TdxDBGrid*>(f->FindComponent("UGrid"));
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->ColumnCount(), 7);
    EXPECT_EQ(grid->Columns(0)->Name(), "ClNAME");
    EXPECT_EQ(grid->Columns(1)->ClassName(), "TdxDBGridDateColumn");
    EXPECT_EQ(grid->Columns(1)->SummaryFooterType(), cstMax);
    EXPECT_TRUE(grid->Columns(0)->DisableEditor);
    EXPECT_EQ(grid->Band(0)->Caption, QStringLiteral("Секция"));
    ASSERT_EQ(grid->SummaryGroups.Count(), 1);
    // The summary group was never named by the test. It gets a name from the grid's name, and that
    // name survives the round trip.
    EXPECT_EQ(grid->SummaryGroup(0)->Name, "UGridSummaryGroup1");
    EXPECT_EQ(static_cast<TdxDBGridSummaryItem*>(grid->SummaryGroup(0)->SummaryItems.Items(0))->SummaryType, cstCount);
    EXPECT_TRUE(grid->OptionsView & (1u << edgoRowSelect));
    auto* ok = dynamic_cast<TBitBtn*>(f->FindComponent("OKButton"));
    EXPECT_EQ(ok->Kind(), bkOK);
    EXPECT_EQ(ok->ModalResult(), mrOk);
    EXPECT_EQ(ok->Caption(), QStringLiteral("Запись"));
    EXPECT_FALSE(ok->Default());
    auto* image = dynamic_cast<TImage*>(f->FindComponent("Image1"));
    EXPECT_EQ(image->Picture()->ToImage().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(dynamic_cast<TdxDBPopupEdit*>(f->FindComponent("UsEdit12"))->PopupControl(), panel);
}

TEST_F(VocabularyTest, FreshControlsWriteOnlyGeometryAndTabOrder) {
    TForm form;
    form.SetName("F");
    auto* e = make<TdxDBEdit>(&form, &form, "E");
    (void)e;
    const QByteArray text = ObjectBinaryToText(WriteComponent(&form));
    const int at = text.indexOf("object E: TdxDBEdit");
    ASSERT_GE(at, 0);
    // The body runs from the object line to the first "end\n" after it. The + 4 keeps that
    // "end\n".
    const QByteArray body = text.mid(at, text.indexOf("end\n", at) + 4 - at);
    EXPECT_EQ(body.count('\n'), 7) << body.toStdString();  // header, 4 geometry, TabOrder, end
    EXPECT_TRUE(body.contains("TabOrder = 0"));
}

TEST_F(VocabularyTest, OutOfRangeEnumerationsAreRefused) {
    TPanel panel;
    // Ordinal 1 is a valid value and sets bvLowered.
    SetPropValue(&panel, "BevelOuter", 1);
    EXPECT_EQ(panel.BevelOuter(), bvLowered);
    // Ordinal 17 is out of range. The property does not keep the earlier bvLowered and does not
    // take the invalid number: it reads bvNone.
    GetPropInfo(&panel, "BevelOuter")->SetOrd(&panel, 17);
    EXPECT_EQ(panel.BevelOuter(), bvNone);
}

TEST_F(VocabularyTest, ShownFormRealisesItsControlsInsideTheirParents) {
    auto read = ReadComponent(WriteComponent(everyClassForm().get()));
    auto* f = static_cast<TForm*>(read.get());
    // poDesigned replaces the stored screen-centre position before showing.
    f->SetPosition(poDesigned);
    f->Show();
    // The shown window's size equals the stored client size, 504 by 295.
    EXPECT_EQ(f->Window()->size(), QSize(504, 295));
    auto* label = static_cast<TLabel*>(f->FindComponent("ULabel1"));
    auto* panel = static_cast<TPanel*>(f->FindComponent("Panel1"));
    ASSERT_TRUE(label->HasWidget());
    EXPECT_EQ(label->Widget()->parentWidget(), panel->Widget());
    EXPECT_EQ(label->Widget()->pos(), QPoint(10, 5));
    EXPECT_EQ(static_cast<QLabel*>(label->Widget())->text(), QStringLiteral("Наименование"));
    EXPECT_TRUE(label->Widget()->font().bold());
    EXPECT_TRUE(label->Widget()->isVisibleTo(f->Window()));
    auto* grid = static_cast<TdxDBGrid*>(f->FindComponent("UGrid"));
    // The grid was stored hidden, so its widget is not visible within the window.
    EXPECT_FALSE(grid->Widget()->isVisibleTo(f->Window()));
    // Focus moves by TabOrder, past the graphic speed button between them.
    auto* ok = static_cast<TWinControl*>(f->FindComponent("OKButton"));
    auto* b1 = static_cast<TWinControl*>(f->FindComponent("Button1"));
    EXPECT_EQ(ok->Widget()->nextInFocusChain(), b1->Widget());
    // Growing the form in the model grows its window; aligned children follow.
    f->SetClientHeight(395);
    EXPECT_EQ(f->Window()->height(), 395);
    EXPECT_EQ(static_cast<TScrollBox*>(f->FindComponent("ScrollBox1"))->Widget()->height(), 395);
}

// --- alignment and anchors --------------------------------------------------------------------

TEST_F(VocabularyTest, AlignedAndAnchoredChildrenFollowTheirParent) {
    TForm form;
    form.SetAutoScroll(false);
    form.SetClientSize(400, 300);
    // The bottom panel is 40 high in a client area 300 high, so it sits at top 260 and spans the
    // full width of 400. The client panel fills the remaining 260.
    auto* bottom = make<TPanel>(&form, &form, "Bottom");
    bottom->SetHeight(40);
    bottom->SetAlign(alBottom);
    auto* client = make<TPanel>(&form, &form, "Client");
    client->SetAlign(alClient);
    auto* button = make<TButton>(&form, bottom, "B");
    button->SetBounds(300, 8, 80, 25);
    // Anchored right but not left, the button keeps its width and its distance to the right edge.
    // Widening by 100 moves it from 300 to 400.
    button->SetAnchors((1u << akRight) | (1u << akBottom));
    EXPECT_EQ(bottom->Top(), 260);
    EXPECT_EQ(bottom->Width(), 400);
    EXPECT_EQ(client->Height(), 260);
    form.SetClientWidth(500);
    EXPECT_EQ(bottom->Width(), 500);
    EXPECT_EQ(button->Left(), 400);
    EXPECT_EQ(button->Width(), 80);
}

// --- data-aware editors ------------------------------------------------------------------------

struct DataFixture {
    // The first two rows have values in every field except PIC. The third row is null in DT, FLAG
    // and PIC, so tests reach null handling with Last.
    MemoryTestDataSet ds{{{"NAME", ftString, 40}, {"DT", ftDateTime, 0}, {"FLAG", ftBoolean, 0},
                          {"N", ftInteger, 0}, {"PIC", ftBlob, 0}}};
    // The form is declared after the dataset, so it is destroyed first. Every editor it owns is
    // freed while the dataset it watches still exists.
    TForm form;
    TDataSource* source;
    DataFixture() {
        ds.AddRow({QStringLiteral("Насос"), QDateTime(QDate(2024, 3, 5), QTime(10, 30)), true, 7, QVariant()});
        ds.AddRow({"Valve", QDateTime(QDate(2024, 1, 2), QTime(8, 0)), false, 5, QVariant()});
        ds.AddRow({"Pipe", QVariant(), QVariant(), 30, QVariant()});
        ds.Open();
        // The data source is owned by the form and is freed with it.
        source = new TDataSource(&form);
        source->SetDataSet(&ds);
    }
};

struct EditorCase {
    const char* cls;
    const char* field;
    const char* shown;   // the field's text in the editor
    const char* typed;   // what the user types
    const char* stored;  // the field's text afterwards
};

// Deriving from VocabularyTest runs the suite-level registration, so FindClass can create each
// editor from its class name.
class DataAwareEditors : public VocabularyTest, public ::testing::WithParamInterface<EditorCase> {};

TEST_P(DataAwareEditors, ShowAndChangeTheField) {
    const EditorCase& p = GetParam();
    DataFixture d;
    // The editor is created from its stored class name, and the cast checks that every listed
    // class is a data-aware edit.
    auto* e = dynamic_cast<TDBEditBase*>(FindClass(p.cls).CreateComponent(&d.form));
    ASSERT_TRUE(e);
    e->SetParent(&d.form);
    e->SetDataField(p.field);
    e->SetDataSource(d.source);
    // After binding, the editor shows the first record's field text. For editors whose widget is a
    // QLineEdit, the widget's text matches it.
    EXPECT_EQ(e->EditText(), QString::fromUtf8(p.shown));
    if (auto* line = qobject_cast<QLineEdit*>(e->Widget())) {
        EXPECT_EQ(line->text(), QString::fromUtf8(p.shown));
    }
    // A user edit with AutoEdit on puts the dataset into dsEdit. UpdateRecord then writes the text
    // into the field.
    ASSERT_TRUE(e->SetEditTextByUser(QString::fromUtf8(p.typed)));
    EXPECT_EQ(d.ds.State(), dsEdit);
    e->UpdateRecord();
    EXPECT_EQ(d.ds.FieldByName(p.field)->Text(), QString::fromUtf8(p.stored));
    d.ds.Post();
    d.ds.Next();
    // After posting and moving to the second record, the editor's text must follow that record.
    EXPECT_NE(e->EditText(), QString::fromUtf8(p.typed)) << "the editor follows the current record";
}

INSTANTIATE_TEST_SUITE_P(
    Classes, DataAwareEditors,
    ::testing::Values(EditorCase{"TDBEdit", "NAME", "Насос", "Насос 2", "Насос 2"},
                      EditorCase{"TDBMemo", "NAME", "Насос", "a", "a"},
                      EditorCase{"TRxDBCalcEdit", "N", "7", "12", "12"},
                      EditorCase{"TDBComboBox", "NAME", "Насос", "Кран", "Кран"},
                      EditorCase{"TdxDBEdit", "NAME", "Насос", "Клапан", "Клапан"},
                      EditorCase{"TdxDBMaskEdit", "N", "7", "8", "8"},
                      EditorCase{"TdxDBMRUEdit", "NAME", "Насос", "x", "x"},
                      EditorCase{"TdxDBMemo", "NAME", "Насос", "m", "m"},
                      EditorCase{"TdxDBSpinEdit", "N", "7", "9", "9"},
                      EditorCase{"TdxDBPickEdit", "NAME", "Насос", "Да", "Да"},
                      EditorCase{"TdxDBCalcEdit", "N", "7", "100", "100"},
                      EditorCase{"TdxDBPopupEdit", "NAME", "Насос", "p", "p"},
                      EditorCase{"TDBDateEdit", "DT", "05.03.2024", "06.03.2024", "06.03.2024"},
                      EditorCase{"TdxDBDateEdit", "DT", "05.03.2024", "07.03.2024", "07.03.2024 10:30:00"}),
    [](const auto& info) { return std::string(info.param.cls); });

TEST_F(VocabularyTest, TypingIntoTheWidgetEditsTheFieldWhenLeft) {
    for (const char* cls : {"TDBEdit", "TdxDBEdit", "TdxDBDateEdit"}) {
        DataFixture d;
        auto* e = static_cast<TDBEditBase*>(FindClass(cls).CreateComponent(&d.form));
        e->SetParent(&d.form);
        const bool date = QByteArray(cls).contains("Date");
        e->SetDataField(date ? "DT" : "NAME");
        e->SetDataSource(d.source);
        d.form.Show();
        auto* line = static_cast<QLineEdit*>(e->Widget());
        line->setFocus();
        // The cursor is moved to the end, so the typed "X" is appended to "Насос". The date
        // editor's text is cleared first and a whole date is typed.
        line->end(false);
        if (date) line->setText(QString());
        const QString typed = date ? QStringLiteral("01.01.2020") : QStringLiteral("X");
        for (QChar ch : typed) {
            // The key events carry only text, with key code 0, which the line edit inserts as
            // typed characters.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(line, &key);
        }
        const QString expected = date ? typed : QStringLiteral("НасосX");
        EXPECT_EQ(line->text(), expected) << cls;
        EXPECT_EQ(d.ds.State(), dsEdit) << cls;
        // The field is written only when editing finishes. Only the leading part is compared
        // because the date field's text can add a time.
        emit line->editingFinished();
        EXPECT_EQ(d.ds.FieldByName(date ? "DT" : "NAME")->Text().left(expected.size()), expected) << cls;
    }
}

TEST_F(VocabularyTest, TimeEditorKeepsTheDateAndDateEditorKeepsTheTime) {
    DataFixture d;
    auto* time = new TdxDBTimeEdit(&d.form);
    time->TimeEditFormat = tfHourMin;
    time->SetDataField("DT");
    time->SetDataSource(d.source);
    // tfHourMin shows hours and minutes only, "10:30" for the first record.
    EXPECT_EQ(time->EditText(), "10:30");
    ASSERT_TRUE(time->SetEditTextByUser("11:45"));
    time->UpdateRecord();
    // The time editor changes only the time. The record's date is kept.
    EXPECT_EQ(d.ds.FieldByName("DT")->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(11, 45)));
    auto* date = new TdxDBDateEdit(&d.form);
    date->SaveTime = false;
    date->SetDataField("DT");
    date->SetDataSource(d.source);
    ASSERT_TRUE(date->SetEditTextByUser("01.02.2025"));
    date->UpdateRecord();
    // Also without SaveTime: the time belongs to the time editor beside it.
    EXPECT_EQ(d.ds.FieldByName("DT")->AsDateTime(), QDateTime(QDate(2025, 2, 1), QTime(11, 45)));
}

TEST_F(VocabularyTest, ReadOnlyControlFieldOrSourceRefusesTheChange) {
    struct Case { const char* what; std::function<void(DataFixture&, TdxDBEdit*)> setup; };
    const Case cases[] = {
        {"control", [](DataFixture&, TdxDBEdit* e) { e->SetReadOnly(true); }},
        {"field", [](DataFixture& d, TdxDBEdit*) { d.ds.FieldByName("NAME")->ReadOnly = true; }},
        {"dataset", [](DataFixture& d, TdxDBEdit*) { d.ds.SetReadOnly(true); }},
        {"no auto edit", [](DataFixture& d, TdxDBEdit*) { d.source->AutoEdit = false; }},
    };
    // Each case sets one source of read-only state on a fresh fixture. Every one of them makes the
    // widget read-only, refuses the user edit, leaves the dataset in dsBrowse and keeps the shown
    // text.
    for (const Case& c : cases) {
        DataFixture d;
        auto* e = new TdxDBEdit(&d.form);
        e->SetParent(&d.form);
        e->SetDataField("NAME");
        e->SetDataSource(d.source);
        c.setup(d, e);
        e->Widget();
        EXPECT_TRUE(static_cast<QLineEdit*>(e->Widget())->isReadOnly()) << c.what;
        EXPECT_FALSE(e->SetEditTextByUser("changed")) << c.what;
        EXPECT_EQ(d.ds.State(), dsBrowse) << c.what;
        EXPECT_EQ(e->EditText(), QStringLiteral("Насос")) << c.what;
    }
}

TEST_F(VocabularyTest, HiddenFieldHidesTheEditorWidgetButNotTheStoredVisibility) {
    DataFixture d;
    d.ds.FieldByName("NAME")->Visible = false;
    auto* e = new TDBEdit(&d.form);
    e->SetParent(&d.form);
    e->SetDataField("NAME");
    e->SetDataSource(d.source);
    // A hidden field hides the widget but leaves the control's own Visible property true, so the
    // stored form keeps the control visible.
    EXPECT_TRUE(e->Widget()->isHidden());
    EXPECT_TRUE(e->Visible());
}

TEST_F(VocabularyTest, CheckBoxesWriteTheirValuesAtOnce) {
    DataFixture d;
    auto* c = new TDBCheckBox(&d.form);
    c->SetDataField("FLAG");
    c->SetDataSource(d.source);
    EXPECT_EQ(c->State(), cbChecked);
    // A check box writes the field at once, with no UpdateRecord step.
    ASSERT_TRUE(c->SetCheckedByUser(false));
    EXPECT_FALSE(d.ds.FieldByName("FLAG")->AsBoolean());
    auto* x = new TdxDBCheckEdit(&d.form);
    x->SetParent(&d.form);
    x->SetDataField("FLAG");
    x->SetDataSource(d.source);
    // The first record was already changed to false by the check box above, so the second editor
    // starts unchecked.
    EXPECT_EQ(x->State(), cbUnchecked);
    auto* box = static_cast<QCheckBox*>(x->Widget());
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    // A click on the widget writes true into the field straight away.
    box->click();
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_TRUE(d.ds.FieldByName("FLAG")->AsBoolean());
    d.ds.Cancel();
    d.ds.Last();
    // Cancel drops the changes, and Last moves to the third record, whose FLAG is null.
    EXPECT_EQ(x->State(), cbGrayed) << "a null value is neither checked nor unchecked";
}

TEST_F(VocabularyTest, DataTextShowsTheDisplayTextOfTheCurrentRecord) {
    DataFixture d;
    auto* t = new TDBText(&d.form);
    t->SetParent(&d.form);
    t->SetDataField("NAME");
    t->SetDataSource(d.source);
    // TDBText shows the field's display text and follows the dataset: moving to the next record
    // changes the label.
    EXPECT_EQ(static_cast<QLabel*>(t->Widget())->text(), QStringLiteral("Насос"));
    d.ds.Next();
    EXPECT_EQ(static_cast<QLabel*>(t->Widget())->text(), "Valve");
}

TEST_F(VocabularyTest, LookupEditsWriteTheKeyOfThePickedEntry) {
    DataFixture d;
    MemoryTestDataSet refs{{{"ID", ftInteger, 0}, {"NAME", ftString, 20}}};
    refs.AddRow({5, "five"});
    refs.AddRow({30, "thirty"});
    refs.Open();
    TDataSource refSource;
    refSource.SetDataSet(&refs);
    auto* c = new TDBLookupComboBox(&d.form);
    c->KeyField = "ID";
    c->ListField = "NAME";
    c->SetListSource(&refSource);
    c->SetDataField("N");
    c->SetDataSource(d.source);
    ASSERT_EQ(c->ListItems().size(), 2);
    // Picking list entry 1 ("thirty") writes its key, 30, into the data field N, and the editor
    // then shows the list text. Entry 7 is past the two entries and is refused.
    ASSERT_TRUE(c->SelectByUser(1));
    EXPECT_EQ(d.ds.FieldByName("N")->AsInteger(), 30);
    EXPECT_EQ(c->EditText(), "thirty");
    EXPECT_FALSE(c->SelectByUser(7));
}

TEST_F(VocabularyTest, LookupFieldEditorShowsTheLookedUpTextAndWritesTheKey) {
    MemoryTestDataSet refs{{{"aCode", ftInteger, 0}, {"aValue", ftString, 20}}};
    refs.AddRow({1, QStringLiteral("Новая")});
    refs.AddRow({2, QStringLiteral("Закрыта")});
    refs.Open();
    MemoryTestDataSet journal{{{"STATE", ftInteger, 0}}};
    auto* state = new TIntegerField(&journal);
    state->SetFieldName("STATE");
    state->SetDataSet(&journal);
    auto* s = new TStringField(&journal);
    // S_STATE is a lookup field: it takes STATE's value, finds the row of refs whose aCode
    // matches, and shows that row's aValue.
    s->SetFieldKind(fkLookup);
    s->SetLookupDataSet(&refs);
    s->KeyFields = "STATE";
    s->LookupKeyFields = "aCode";
    s->LookupResultField = "aValue";
    s->SetFieldName("S_STATE");
    s->SetDataSet(&journal);
    journal.AddRow({1});
    journal.Open();
    TForm form;
    TDataSource source;
    source.SetDataSet(&journal);
    auto* e = new TdxDBLookupEdit(&form);
    e->SetParent(&form);
    e->KeyFieldName = "aCode";
    e->ListFieldName = "aValue";
    e->SetDataField("S_STATE");
    e->SetDataSource(&source);
    // The first record's STATE is 1, so the editor shows the text looked up for key 1.
    EXPECT_EQ(e->EditText(), QStringLiteral("Новая"));
    ASSERT_EQ(e->ListItems().size(), 2);
    // Picking entry 1 writes its key, 2, into STATE, the key field behind the lookup, and the
    // combo then shows the entry's text.
    ASSERT_TRUE(e->SelectByUser(1));
    EXPECT_EQ(journal.FieldByName("STATE")->AsInteger(), 2);
    EXPECT_EQ(static_cast<QComboBox*>(e->Widget())->currentText(), QStringLiteral("Закрыта"));
    journal.Cancel();
    state->ReadOnly = true;  // the column's rights: the key may not change
    EXPECT_FALSE(e->SelectByUser(1));
    // The refused selection does not put the dataset into edit.
    EXPECT_EQ(journal.State(), dsBrowse);
}

TEST_F(VocabularyTest, GraphicEditorTakesAnAssignedPictureIntoItsField) {
    DataFixture d;
    auto* g = new TdxDBGraphicEdit(&d.form);
    g->SetDataField("PIC");
    g->SetDataSource(d.source);
    // The first record's PIC is null, so the picture starts empty.
    EXPECT_TRUE(g->Picture()->Empty());
    TPicture p;
    p.SetImage(redSquare());
    d.ds.Edit();
    // The dataset is put into edit first. Assigning a picture to the editor then writes it into
    // the blob field at once.
    g->Picture()->Assign(&p);
    EXPECT_FALSE(d.ds.FieldByName("PIC")->IsNull());
    d.ds.Post();
    d.ds.Next();
    // The second record has no picture, and going back shows the saved red picture read from the
    // first record's field.
    EXPECT_TRUE(g->Picture()->Empty());
    d.ds.Prior();
    EXPECT_EQ(g->Picture()->ToImage().pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(VocabularyTest, PopupEditRunsItsHandlersAroundTheDropDown) {
    DataFixture d;
    auto* e = new TdxDBPopupEdit(&d.form);
    e->SetParent(&d.form);
    e->SetDataField("NAME");
    e->SetDataSource(d.source);
    QWidget content;
    e->SetPopupWidget(&content);
    QString seen;
    // OnPopup receives the editor's current text when the drop-down opens.
    e->OnPopup = [&](TComponent*, QString& text) { seen = text; };
    e->OnCloseUp = [&](TComponent*, QString&, bool& accept) {
        d.ds.Edit();
        d.ds.FieldByName("NAME")->SetAsString("picked");
        accept = true;
    };
    e->Widget();
    e->DropDown();
    EXPECT_EQ(seen, QStringLiteral("Насос"));
    // While dropped down, the hosted widget is reparented into the popup window.
    EXPECT_EQ(content.parentWidget(), e->PopupWindow());
    e->CloseUp(true);
    EXPECT_EQ(content.parentWidget(), nullptr) << "the hosted widget is handed back";
    // Because OnCloseUp accepted, the editor shows the value it wrote into the field.
    EXPECT_EQ(e->EditText(), "picked");
}

// --- buttons and forms -------------------------------------------------------------------------

TEST_F(VocabularyTest, ModalFormEndsWithTheButtonsResultOnlyAfterItsHandlerSucceeds) {
    TForm form;
    auto* ok = make<TBitBtn>(&form, &form, "OK");
    ok->SetKind(bkOK);
    int clicks = 0;
    ok->OnClick = [&](TComponent*) {
        // The first click throws, standing in for a failed save, and the second succeeds.
        if (++clicks == 1) throw Exception("save failed");
    };
    // The zero-time single shot runs inside ShowModal's event loop, after the window is shown.
    QTimer::singleShot(0, [&] {
        try { ok->Click(); } catch (const Exception&) {}
        EXPECT_TRUE(form.Window()->isVisible()) << "a failed handler leaves the window open";
        ok->Click();
    });
    // Only the successful second click ends the modal run, with the bkOK button's mrOk result.
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(clicks, 2);
}

TEST_F(VocabularyTest, CloseHandlerDecidesWhetherTheWindowCloses) {
    TForm form;
    TCloseAction next = caNone;
    // The close handler decides the action. caNone keeps the window open, and caHide hides it and
    // clears the form's Visible property.
    form.CloseHandler = [&](TComponent*, TCloseAction& a) { a = next; };
    form.Show();
    form.Close();
    EXPECT_TRUE(form.Window()->isVisible());
    next = caHide;
    form.Close();
    EXPECT_FALSE(form.Window()->isVisible());
    EXPECT_FALSE(form.Visible());
}

TEST_F(VocabularyTest, ReleasedFormFreedByItsOwnerFirstIsNotFreedTwice) {
    auto* form = new TForm;
    form->CloseHandler = [](TComponent*, TCloseAction& a) { a = caFree; };
    form->Show();
    form->Close();   // asks for a deferred free
    delete form;     // the owner frees it first
    QCoreApplication::processEvents();
    // The test passes when processing the deferred free does not touch the already deleted form
    // again.
    SUCCEED();
}

TEST_F(VocabularyTest, FormFreedOnCloseOutlivesItsModalRun) {
    auto* form = new TForm;
    bool destroyed = false;
    form->DestroyHandler = [&](TComponent*) { destroyed = true; };
    form->CloseHandler = [](TComponent*, TCloseAction& a) { a = caFree; };
    auto* cancel = make<TButton>(form, form, "Cancel");
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    // The Escape key is sent from inside the modal loop, where the Cancel button answers it.
    QTimer::singleShot(0, [&] {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(form->Window(), &esc);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel) << "Esc clicks the Cancel button";
    // The caFree form is not destroyed while ShowModal returns. It is freed only when the posted
    // events are delivered, and the destroy handler records that.
    EXPECT_FALSE(destroyed);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(destroyed);
}

TEST_F(VocabularyTest, EscapeWithoutCancelButtonLeavesAWindowOpen) {
    TForm form;
    form.Show();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.Window(), &esc);
    // With no button marked Cancel, Escape does not close the window.
    EXPECT_TRUE(form.Window()->isVisible());
}

// --- the grid ---------------------------------------------------------------------------------------

TEST_F(VocabularyTest, GridShowsRowsTypedCellsAndFooterSummaries) {
    DataFixture d;
    auto* grid = new TdxDBGrid(&d.form);
    grid->SetParent(&d.form);
    grid->ShowSummaryFooter = true;
    grid->ShowGroupPanel = true;
    auto* name = grid->CreateColumn(TdxDBGridColumn::StaticClass());
    name->SetFieldName("NAME");
    auto* n = grid->CreateColumn(TdxDBGridColumn::StaticClass());
    n->SetFieldName("N");
    n->SetSummaryFooterType(cstSum);
    n->SetSummaryFooterFormat(QStringLiteral("Итого 0.00"));
    auto* dt = grid->CreateColumn(TdxDBGridDateColumn::StaticClass());
    dt->SetFieldName("DT");
    dt->SetSummaryFooterType(cstMin);
    auto* flag = grid->CreateColumn(TdxDBGridCheckColumn::StaticClass());
    flag->SetFieldName("FLAG");
    grid->SetDataSource(d.source);
    // RowCount counts all three records. CellText takes a row and a column, both zero-based.
    ASSERT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->CellText(0, 0), QStringLiteral("Насос"));
    EXPECT_EQ(grid->CellText(2, 1), "30");
    EXPECT_EQ(grid->CellText(1, 2), "02.01.2024 8:00:00");
    // A boolean field shows "True", and the null FLAG of the third row shows an empty cell.
    EXPECT_EQ(grid->CellText(0, 3), "True");
    EXPECT_EQ(grid->CellText(2, 3), "");
    // The sum of N is 7 + 5 + 30 = 42. The format "Итого 0.00" gives two decimals with a comma as
    // separator.
    EXPECT_EQ(grid->FooterText(1), QStringLiteral("Итого 42,00"));
    // The minimum of DT is the second record's value. The null DT of the third record is left out.
    EXPECT_EQ(grid->FooterText(2), "02.01.2024 8:00:00");
    // A column with no summary type has an empty footer.
    EXPECT_EQ(grid->FooterText(0), "");
    // The group-panel text is a global setting, read back through dxGroupPanelText.
    SetDxGroupPanelText(QStringLiteral("Перетащите сюда"));
    grid->Widget();
    // The widget is created first and then filled, so the view's group panel and footer cells can
    // be inspected.
    grid->RefreshRows();
    auto* view = static_cast<TdxDBGridView*>(grid->Widget());
    EXPECT_TRUE(view->groupPanel->isVisibleTo(view));
    EXPECT_EQ(dxGroupPanelText(), QStringLiteral("Перетащите сюда"));
    bool footerShown = false;
    for (const auto& cell : view->footer->cells()) footerShown |= cell.text == QStringLiteral("Итого 42,00");
    EXPECT_TRUE(view->footer->isVisibleTo(view));
    EXPECT_TRUE(footerShown);
    grid->SetFocusedRow(2);
    // Focused rows count from 0 and RecNo counts from 1, so row 2 is record 3.
    EXPECT_EQ(d.ds.RecNo(), 3);
    d.ds.Edit();
    d.ds.FieldByName("N")->SetAsInteger(1);
    d.ds.Post();
    // After the third record's N becomes 1, the footer recomputes: 7 + 5 + 1 = 13.
    EXPECT_EQ(grid->FooterText(1), QStringLiteral("Итого 13,00"));
}

TEST_F(VocabularyTest, ColumnsHiddenByTheirFieldAndGetTextHandlers) {
    DataFixture d;
    auto* grid = new TdxDBGrid(&d.form);
    auto* dt = grid->CreateColumn(TdxDBGridDateColumn::StaticClass());
    dt->SetFieldName("DT");
    // OnGetText receives the cell text and may replace it. Here it keeps the part before the first
    // space, dropping the time.
    dt->OnGetText = [](TdxDBTreeListColumn*, int, QString& text) { text = text.section(u' ', 0, 0); };
    grid->SetDataSource(d.source);
    EXPECT_EQ(grid->CellText(0, 0), "05.03.2024");
    EXPECT_EQ(dt->Field(), d.ds.FieldByName("DT"));
    // Deleting a column object takes it out of its grid.
    delete dt;
    EXPECT_EQ(grid->ColumnCount(), 0);
}

TEST(SummaryTest, SummariesLeaveNullsOut) {
    const QVariantList v{1, QVariant(), 5.5, 3};
    // The null entry is skipped: the sum is 1 + 5.5 + 3 = 9.5 and the count is 3. The average
    // divides by that count of 3, not by 4.
    EXPECT_EQ(Summarize(cstSum, v).toDouble(), 9.5);
    EXPECT_EQ(Summarize(cstMin, v).toDouble(), 1);
    EXPECT_EQ(Summarize(cstMax, v).toDouble(), 5.5);
    EXPECT_EQ(Summarize(cstCount, v).toInt(), 3);
    EXPECT_NEAR(Summarize(cstAvg, v).toDouble(), 9.5 / 3, 1e-9);
    // On no values at all, the average is null rather than a division by zero, while the count is
    // 0.
    EXPECT_TRUE(Summarize(cstAvg, {}).isNull());
    EXPECT_EQ(Summarize(cstCount, {}).toInt(), 0);
}

TEST(SummaryTest, FormatFloatSections) {
    struct Case { const char* format; double value; QString text; };
    // FormatFloat uses a comma as the decimal separator and a non-breaking space between
    // thousands. "0.##" drops unneeded zeros, and literal text is copied with the value rounded
    // (41.6 gives 42). A second section formats negative values without a minus sign, and a quoted
    // '#' is printed as is. An empty format falls back to a general form.
    const Case cases[] = {
        {"0.00", 3.14159, "3,14"},
        {"#,##0.00", 1234567.5, QStringLiteral("1 234 567,50").replace(u' ', QChar(0x00A0))},
        {"0.##", 2.5, "2,5"},
        {"Sum = 0", 41.6, "Sum = 42"},
        {"0.00;(0.00)", -2, "(2,00)"},
        {"0", -3, "-3"},
        {"'#'0", 7, "#7"},
        {"", 1.5, "1,5"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFloat(QString::fromLatin1(c.format), c.value), c.text) << c.format;
}

}  // namespace
