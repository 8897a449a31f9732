// The simple inspector's rows of the designed form, its controls, a grid's
// columns and summary items, and the appliers that write edited rows back.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "forms/ColorUnit.h"
#include "forms/GrColUnit.h"
#include "forms/ItemsUnit.h"
#include "forms/MagCtrls.h"
#include "forms/MagCtrls_grid.h"
#include "platform/classes/Strings.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "tests/forms/InspectedFormFixture.h"

using PropertyRows = InspectedForm;

// Each case makes one control, selects it and compares the row names in order. The grid shows
// "Итоги" twice: the first row opens a dialog and the second is a list. The lookup edit's row is
// spelt "Поле  БД" with two blanks, the same text its applier case below uses.
TEST_F(PropertyRows, EachClassShowsItsRowsInOrder) {
    const QStringList grid = {"Выравнивание", "Шрифт", "Цвет фона", "Столбцы", "Секции", "Итоги", "Шрифт шапки",
                              "АвтоФильтр", "Группировки", "Цвет панели групп", "Итоги", "Показывать секции",
                              "Кол-во строк заголовка", "Область просмотра", "Поле области просмотра",
                              "Строк в области просмотра", "Шрифт области просмотра"};
    const struct {
        std::function<TControl*()> make;
        QStringList rows;
    } cases[] = {
        {[this] { return add<TPanel>("Panel1"); },
         {"Выравнивание", "Шрифт", "Цвет фона", "Надпись", "Внешняя рамка", "Внутренняя рамка", "Ширина рамок",
          "Между рамками"}},
        {[this] { return add<TBevel>("Bevel1"); }, {"Выравнивание", "Фигура"}},
        {[this] { return add<TLabel>("Label1"); }, {"Выравнивание", "Шрифт", "Цвет фона", "Надпись"}},
        {[this] { return add<TDBText>("DBText1"); }, {"Выравнивание", "Шрифт", "Цвет фона", "Поле БД"}},
        {[this] { return add<TDBNavigator>("DBNavigator1"); }, {"Выравнивание"}},
        {[this] { return add<TdxDBSpinEdit>("Spin1"); }, {"Выравнивание"}},
        {[this] { return add<TdxDBPickEdit>("Pick1"); },
         {"Выравнивание", "Шрифт", "Цвет фона", "Поле БД", "Элементы списка"}},
        {[this] { return add<TdxDBDateEditEx>("Date1"); }, {"Выравнивание", "Шрифт", "Цвет фона", "Поле БД"}},
        {[this] { return add<TdxDBLookupEdit>("Lookup1"); }, {"Выравнивание", "Шрифт", "Цвет фона", "Поле  БД"}},
        {[this] { return add<TEQRefCombo>("EQ1"); },
         {"Выравнивание", "Шрифт", "Цвет фона", "Поле БД", "С уровня", "До уровня"}},
        {[this] { return add<TPicButton>("Pic1"); },
         {"Выравнивание", "Шрифт", "Надпись", "Плоский", "Поле изображения"}},
        {[this] { return add<TImage>("Image1"); }, {"Выравнивание", "Рисунок", "Растягивать"}},
        {[this] { return box; }, {"Выравнивание", "Шрифт", "Цвет фона"}},
        {[this] { return add<TUGrid>("UGrid"); }, grid},
    };
    for (const auto& c : cases) {
        TControl* control = c.make();
        // Cleared before each selection, so the check below shows that selecting alone sets it.
        designer->FModified = false;
        select(control);
        EXPECT_EQ(rowNames(), c.rows) << control->ClassName().toStdString();
        // Merely selecting marks the form as modified.
        EXPECT_TRUE(designer->FModified);
        EXPECT_EQ(designer->FSelected.get(), control);
        // The selected control is also the component behind ComboBox1's current entry.
        EXPECT_EQ(oi->EntryComponent(oi->ComboBox1->currentIndex()), control);
    }
}

TEST_F(PropertyRows, ValuesAreTheWordsOfTheProperties) {
    auto* panel = add<TPanel>("Panel1");
    panel->SetCaption("Панель");
    panel->SetBevelOuter(bvSpace);
    panel->SetBevelInner(bvLowered);
    panel->SetBevelWidth(2);
    panel->SetBorderWidth(3);
    panel->SetAlign(alCustom);
    panel->Font()->SetName("Arial");
    panel->SetColor(TColor(0x123456));
    select(panel);
    // alCustom has no word, so its row is empty. The colour 0x123456 shows as "$00123456": a
    // dollar sign followed by eight hex digits. bvSpace shows as "Нет".
    EXPECT_EQ(rows(), (QStringList{"Выравнивание=", "Шрифт=Arial", "Цвет фона=$00123456", "Надпись=Панель",
                                   "Внешняя рамка=Нет", "Внутренняя рамка=Вдавлена", "Ширина рамок=2",
                                   "Между рамками=3"}));

    const struct {
        TBevelShape shape;
        const char* word;
    } shapes[] = {{bsSpacer, "Нет"}, {bsTopLine, "Линия сверху"}, {bsBox, "Прямоугольник"}};
    auto* bevel = add<TBevel>("Bevel1");
    // Each shape is set and the bevel selected again, so the rows are rebuilt for every shape.
    for (const auto& s : shapes) {
        bevel->SetShape(s.shape);
        select(bevel);
        EXPECT_EQ(row("Фигура"), QString::fromUtf8(s.word));
    }

    auto* grid = add<TUGrid>("UGrid");
    grid->Filter()->Active = true;
    grid->ShowSummaryFooter = true;
    grid->HeaderPanelRowCount = 2;
    grid->OptionsView = 1u << edgoPreview;
    grid->PreviewFieldName = "NOTE";
    grid->HeaderFont()->SetName("Arial");
    select(grid);
    // mid(3, 13) skips the alignment, font and colour rows and takes the thirteen grid rows. "Цвет
    // панели групп" is compared with its own shown value because it is not set here. "Строк в
    // области просмотра" shows -1, since PreviewLines is never set.
    EXPECT_EQ(rows().mid(3, 13),
              (QStringList{"Столбцы=[Столбцы]", "Секции=[Секции]", "Итоги=[Итоги]", "Шрифт шапки=Arial",
                           "АвтоФильтр=Да", "Группировки=Нет", "Цвет панели групп=" + row("Цвет панели групп"),
                           "Итоги=Да", "Показывать секции=Нет", "Кол-во строк заголовка=2", "Область просмотра=Да",
                           "Поле области просмотра=NOTE", "Строк в области просмотра=-1"}));
    // Rows 5 and 10 are the two "Итоги" rows. Index 5 counts from the alignment row at 0, past
    // font, colour, columns and bands. Index 10 is the footer switch, which comes after the
    // group-panel colour.
    EXPECT_EQ(oi->OI->FActiveProps->GetKind(5), ekDialog);  // the editor's "Итоги"
    EXPECT_EQ(oi->OI->FActiveProps->GetKind(10), ekList);   // the footer's

    auto* eq = add<TEQRefCombo>("EQ1");
    eq->SetDataField("E_OBJECT");
    eq->EQFromLevel = 1;
    eq->EQToLevel = 3;
    select(eq);
    // The first three rows are the common ones; the level rows show EQFromLevel and EQToLevel as
    // plain numbers.
    EXPECT_EQ(rows().mid(3), (QStringList{"Поле БД=E_OBJECT", "С уровня=1", "До уровня=3"}));

    auto* picture = add<TdxDBGraphicEdit>("Photo");
    auto* button = add<TPicButton>("Pic1");
    button->SetCaption("Кнопка");
    button->SetFlat(true);
    select(button);
    // mid(2) starts at the caption row, which stays empty even though the button's caption is
    // "Кнопка". The picture field row is empty until SetPicField, and then shows the graphic
    // edit's name.
    EXPECT_EQ(rows().mid(2), (QStringList{"Надпись=", "Плоский=Да", "Поле изображения="}));
    button->SetPicField(picture);
    select(button);
    EXPECT_EQ(row("Поле изображения"), "Photo");

    auto* pick = add<TdxDBPickEdit>("Pick1");
    pick->SetDataField("STATE");
    select(pick);
    EXPECT_EQ(row("Поле БД"), "STATE");
    // A pick edit with no items shows an empty list row.
    EXPECT_EQ(row("Элементы списка"), "");
}

// A control that takes colour and font from its parent shows the ones it
// has, on both tabs, and still stores neither.
TEST_F(PropertyRows, ControlFollowingItsParentShowsTheParentsColourAndFont) {
    auto* before = add<TLabel>("Label1");
    form()->SetColor(clInfoBk);
    form()->Font()->SetName("Arial");
    auto* after = add<TLabel>("Label2");
    // Label1 exists before the form's colour and font change and Label2 after it, so a label that
    // only copied its parent's values when it was made would fail here.
    for (TLabel* label : {before, after}) {
        SCOPED_TRACE(label->Name().toStdString());
        ASSERT_TRUE(label->ParentColor());
        select(label);
        // The simple inspector words the colour with TColorDlg::ColorToStr and the extended one
        // with ColorToString. Reading the rows through either must leave ParentColor and
        // ParentFont set.
        EXPECT_EQ(row("Цвет фона"), TColorDlg::ColorToStr(clInfoBk));
        EXPECT_EQ(row("Шрифт"), "Arial");
        oi->DreamOI->SetObject(label);
        EXPECT_EQ(oi->DreamOI->RowText("Color"), ColorToString(clInfoBk));
        EXPECT_TRUE(label->ParentColor());
        EXPECT_TRUE(label->ParentFont());
    }
    oi->DreamOI->SetObject(nullptr);

    QTemporaryDir dir;
    // After a save and load through a form file, ParentColor is still set, and the label still has
    // the form's colour and font.
    SaveFormFile(form(), dir.filePath("form.frm"));
    std::unique_ptr<TUForm> back = LoadFormFile(dir.filePath("form.frm"));
    auto* label = dynamic_cast<TLabel*>(back->FindComponent("Label2"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->ParentColor());
    EXPECT_EQ(label->Color(), clInfoBk);
    EXPECT_EQ(label->Font()->Name(), "Arial");
}

// The list-items dialog opens on the editor's items each time: lines of a
// cancelled opening are neither shown again nor stored by a later OK.
TEST_F(PropertyRows, ItemsDialogStartsFromTheEditorsItems) {
    TItemsForm dialog;
    auto* pick = add<TdxDBPickEdit>("Pick1");
    pick->Items()->Add("a");
    pick->Items()->Add("b");
    select(pick);
    const int row = rowNames().indexOf("Элементы списка");
    QStringList shown;
    // answer arms a zero-interval timer that keeps firing until a TItemsForm is the active modal
    // widget. It then records the memo's text, replaces it with lines, clicks OK or Cancel, and
    // stops and deletes itself.
    auto answer = [&shown](const QString& lines, bool ok) {
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, &shown, lines, ok] {
            auto* dlg = dynamic_cast<TItemsForm*>(QApplication::activeModalWidget());
            if (!dlg) return;
            timer->stop();
            timer->deleteLater();
            shown << dlg->Memo->toPlainText();
            dlg->Memo->setPlainText(lines);
            (ok ? dlg->OKBtn : dlg->CancelBtn)->click();
        });
        timer->start(0);
    };
    answer("x", false);
    // The dialog runs modally here, so the armed timer answers it from inside the dialog's own
    // event loop.
    oi->OIDlgButtonClick(oi->OI, row);
    answer("a\nb\nc", true);
    oi->OIDlgButtonClick(oi->OI, row);
    // Both openings showed "a\nb": the "x" from the cancelled opening was not kept, and the OK
    // added "c" as the third item.
    EXPECT_EQ(shown, (QStringList{"a\nb", "a\nb"}));
    EXPECT_EQ(pick->Items()->Count(), 3);
    EXPECT_EQ(pick->Items()->Strings(2), "c");
}

TEST_F(PropertyRows, FormRowsWithAndWithoutTheStyleController) {
    // The form's edit style controller is found by its component name, "aStyleController".
    auto* style = static_cast<TdxEditStyleController*>(form()->FindComponent("aStyleController"));
    style->SetBorderStyle(xbsFlat);
    style->SetButtonStyle(btsHotFlat);
    style->SetHotTrack(true);
    style->SetBorderColor(clBlack);
    designer->FModified = false;
    // Selecting nothing selects the form itself, and it still marks the form modified.
    select(nullptr);
    EXPECT_TRUE(designer->FModified);
    EXPECT_EQ(designer->FSelected.get(), form());
    const QStringList names = {"Надпись", "Цвет фона", "Цвет рамок редакторов", "Стиль редакторов",
                               "Стиль кнопок редакторов", "Подсветка активных", "Тень"};
    EXPECT_EQ(rowNames(), names);
    // mid(2) skips the caption and background colour rows. xbsFlat, btsHotFlat and the hot-track
    // flag show as words, and the border colour shows as its identifier.
    EXPECT_EQ(rows().mid(2), (QStringList{"Цвет рамок редакторов=clBlack", "Стиль редакторов=Плоский",
                                          "Стиль кнопок редакторов=СуперПлоский", "Подсветка активных=Да",
                                          "Тень=Нет"}));
    EXPECT_EQ(row("Надпись"), "Форма");

    edit("Стиль редакторов", "3D");
    edit("Тень", "Да");
    EXPECT_EQ(style->BorderStyle(), xbs3D);
    EXPECT_TRUE(style->Shadow());

    // Without the controller the style rows are empty and their edits ignored.
    delete style;
    designer->FStyleController = nullptr;
    ShowFormProperties(form());
    EXPECT_EQ(rowNames(), names);
    EXPECT_EQ(rows().mid(2), (QStringList{"Цвет рамок редакторов=", "Стиль редакторов=",
                                          "Стиль кнопок редакторов=", "Подсветка активных=", "Тень="}));
    // Editing a style row now changes nothing, while the caption row still writes the form's
    // caption.
    edit("Тень", "Да");
    edit("Надпись", "Новая");
    EXPECT_EQ(form()->Caption(), "Новая");
}

// Each case makes a fresh control, selects it, edits one row, then checks the control's value and
// the last message box text. That text is empty where nothing is said; otherwise it is one of the
// two messages above, shown with the caption "Внимание" and an error icon.
TEST_F(PropertyRows, AppliersWriteEachRowKindAndRefuseBadValues) {
    const QString bad = "Некорректное значение свойства";
    const QString invalid = "Недопустимое значение свойства";
    auto* graphic = add<TdxDBGraphicEdit>("Photo");
    // Graphic edits are collected once, here; "Later" is added afterwards, and one case picks it.
    CollectDBImages(form());
    add<TdxDBGraphicEdit>("Later");
    const struct {
        const char* what;
        std::function<TControl*()> make;
        const char* row;
        const char* text;
        // Which row of that name to edit, counting from 0; this is how the grid's two "Итоги" rows
        // are told apart.
        int occurrence;
        std::function<bool(TControl*)> check;
        QString message;
    } cases[] = {
        {"caption", [this] { return add<TLabel>("L"); }, "Надпись", "Текст", 0,
         [](TControl* c) { return static_cast<TLabel*>(c)->Caption() == "Текст"; }, {}},
        {"button caption ignored", [this] { return add<TPicButton>("B"); }, "Надпись", "Текст", 0,
         [](TControl* c) { return static_cast<TPicButton*>(c)->Caption().isEmpty(); }, {}},
        {"align", [this] { return add<TPanel>("P"); }, "Выравнивание", "Все свободное", 0,
         [](TControl* c) { return static_cast<TPanel*>(c)->Align() == alClient; }, {}},
        {"align: no such word", [this] { return add<TPanel>("P"); }, "Выравнивание", "все свободное", 0,
         [](TControl* c) { return static_cast<TPanel*>(c)->Align() == alNone; }, {}},
        {"shape Нет is the spacer", [this] { return add<TBevel>("V"); }, "Фигура", "Нет", 0,
         [](TControl* c) { return static_cast<TBevel*>(c)->Shape() == bsSpacer; }, {}},
        {"bevel Нет is bvNone",
         [this] {
             // Starts from bvSpace, which the row shows as "Нет"; writing "Нет" must still give
             // bvNone.
             auto* p = add<TPanel>("P");
             p->SetBevelOuter(bvSpace);
             return p;
         },
         "Внешняя рамка", "Нет", 0, [](TControl* c) { return static_cast<TPanel*>(c)->BevelOuter() == bvNone; }, {}},
        {"bevel width", [this] { return add<TPanel>("P"); }, "Ширина рамок", "4", 0,
         [](TControl* c) { return static_cast<TPanel*>(c)->BevelWidth() == 4; }, {}},
        {"bevel width not a number", [this] { return add<TPanel>("P"); }, "Ширина рамок", "abc", 0,
         [](TControl* c) { return static_cast<TPanel*>(c)->BevelWidth() == 1; }, bad},
        {"bevel width out of range", [this] { return add<TPanel>("P"); }, "Ширина рамок", "0", 0,
         [](TControl* c) { return static_cast<TPanel*>(c)->BevelWidth() == 1; }, bad},
        {"border width negative", [this] { return add<TPanel>("P"); }, "Между рамками", "-2", 0,
         [](TControl* c) { return static_cast<TPanel*>(c)->BorderWidth() == 0; }, bad},
        {"stretch", [this] { return add<TImage>("I"); }, "Растягивать", "Да", 0,
         [](TControl* c) { return static_cast<TImage*>(c)->Stretch(); }, {}},
        {"Boolean: other text", [this] { return add<TImage>("I"); }, "Растягивать", "да", 0,
         [](TControl* c) { return !static_cast<TImage*>(c)->Stretch(); }, {}},
        {"flat", [this] { return add<TPicButton>("B"); }, "Плоский", "Да", 0,
         [](TControl* c) { return static_cast<TPicButton*>(c)->Flat(); }, {}},
        {"picture field", [this] { return add<TPicButton>("B"); }, "Поле изображения", "Photo", 0,
         [graphic](TControl* c) { return static_cast<TPicButton*>(c)->PicField() == graphic; }, {}},
        {"picture field placed after loading", [this] { return add<TPicButton>("B"); }, "Поле изображения", "Later", 0,
         [this](TControl* c) {
             // Picking "Later" works even though it was added after CollectDBImages, and the pick
             // list then holds both graphic edits' names in order.
             return static_cast<TPicButton*>(c)->PicField() == form()->FindComponent("Later") &&
                    oi->OI->FValueLists->GetPickColumn(vlDBImage)->Items == QStringList({"Photo", "Later"});
         },
         {}},
        {"picture field unknown",
         [this, graphic] {
             // Starts with a picture field set, so it can be seen that an unknown name clears the
             // field without any message.
             auto* b = add<TPicButton>("B");
             b->SetPicField(graphic);
             return b;
         },
         "Поле изображения", "Nothing", 0, [](TControl* c) { return !static_cast<TPicButton*>(c)->PicField(); }, {}},
        {"data field", [this] { return add<TdxDBPickEdit>("E"); }, "Поле БД", "STATE", 0,
         [](TControl* c) { return static_cast<TdxDBPickEdit*>(c)->DataField() == "STATE"; }, {}},
        {"lookup field", [this] { return add<TdxDBLookupEdit>("E"); }, "Поле  БД", "S_STATE", 0,
         [](TControl* c) { return static_cast<TdxDBLookupEdit*>(c)->DataField() == "S_STATE"; }, {}},
        {"equipment field", [this] { return add<TEQRefCombo>("Q"); }, "Поле БД", "E_OBJECT", 0,
         [](TControl* c) { return static_cast<TEQRefCombo*>(c)->DataField() == "E_OBJECT"; }, {}},
        {"level", [this] { return add<TEQRefCombo>("Q"); }, "До уровня", "2", 0,
         [](TControl* c) { return static_cast<TEQRefCombo*>(c)->EQToLevel == 2; }, {}},
        {"level not a number", [this] { return add<TEQRefCombo>("Q"); }, "С уровня", "x", 0,
         [](TControl* c) { return static_cast<TEQRefCombo*>(c)->EQFromLevel == 0; }, invalid},
        {"level negative", [this] { return add<TEQRefCombo>("Q"); }, "С уровня", "-1", 0,
         [](TControl* c) { return static_cast<TEQRefCombo*>(c)->EQFromLevel == 0; }, invalid},
        {"grid switch", [this] { return add<TUGrid>("G"); }, "АвтоФильтр", "Да", 0,
         [](TControl* c) { return static_cast<TUGrid*>(c)->Filter()->Active; }, {}},
        {"editor button Итоги sets nothing", [this] { return add<TUGrid>("G"); }, "Итоги", "Да", 0,
         [](TControl* c) { return !static_cast<TUGrid*>(c)->ShowSummaryFooter; }, {}},
        {"footer Итоги", [this] { return add<TUGrid>("G"); }, "Итоги", "Да", 1,
         [](TControl* c) { return static_cast<TUGrid*>(c)->ShowSummaryFooter; }, {}},
        {"header rows", [this] { return add<TUGrid>("G"); }, "Кол-во строк заголовка", "3", 0,
         [](TControl* c) { return static_cast<TUGrid*>(c)->HeaderPanelRowCount == 3; }, {}},
        {"header rows not a number", [this] { return add<TUGrid>("G"); }, "Кол-во строк заголовка", "abc", 0,
         [](TControl* c) { return static_cast<TUGrid*>(c)->HeaderPanelRowCount == 1; }, invalid},
        {"preview keeps the other options",
         [this] {
             // Starts with row select on, so turning the preview on must add its bit rather than
             // replace OptionsView.
             auto* g = add<TUGrid>("G");
             g->OptionsView = 1u << edgoRowSelect;
             return g;
         },
         "Область просмотра", "Да", 0,
         [](TControl* c) {
             return static_cast<TUGrid*>(c)->OptionsView == ((1u << edgoRowSelect) | (1u << edgoPreview));
         },
         {}},
        {"preview lines", [this] { return add<TUGrid>("G"); }, "Строк в области просмотра", "2", 0,
         [](TControl* c) { return static_cast<TUGrid*>(c)->PreviewLines == 2; }, {}},
    };
    // Words must match exactly: "все свободное" in lower case and "да" leave the value as it was,
    // with no message. Bad or out-of-range numbers are refused with a message: the width rows give
    // the "Некорректное" one, and the level and header-row rows give the "Недопустимое" one.
    for (const auto& c : cases) {
        TControl* control = c.make();
        select(control);
        boxes->clear();
        edit(QString::fromUtf8(c.row), QString::fromUtf8(c.text), c.occurrence);
        EXPECT_TRUE(c.check(control)) << c.what;
        EXPECT_EQ(boxes->lastText(), c.message) << c.what;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes->shown.last().caption, "Внимание");
            EXPECT_EQ(boxes->shown.last().icon, MsgIcon::Error);
        }
        // Every edit marks the form modified, even one refused with a message.
        EXPECT_TRUE(designer->FModified) << c.what;
        // The control is deleted so the next case can add another one under the same name.
        delete control;
    }
}

TEST_F(PropertyRows, ClearedLevelShowsZeroAndNothingInspectedChangesNothing) {
    auto* eq = add<TEQRefCombo>("EQ1");
    eq->EQFromLevel = 2;
    select(eq);
    // An empty level text is taken as 0 and shown back as "0", not refused.
    edit("С уровня", "");
    EXPECT_EQ(eq->EQFromLevel, 0);
    EXPECT_EQ(row("С уровня"), "0");

    auto* label = add<TLabel>("Label1");
    select(label);
    // With nothing inspected, writing and applying the caption row changes neither the label nor
    // the modified flag.
    designer->SetInspected(nullptr);
    designer->FModified = false;
    oi->OI->SetPropertyValue(rowNames().indexOf("Надпись"), "Текст");
    ApplyProperty(rowNames().indexOf("Надпись"));
    EXPECT_TRUE(label->Caption().isEmpty());
    EXPECT_FALSE(designer->FModified);
}

namespace {
// A list form's grid with a band, a summary group and three columns.
struct GridParts {
    TUGrid* grid;
    TdxDBTreeListColumn *text, *date, *time;
};
}  // namespace

// Adds to the list form a grid with a band, a summary group and three columns. The date and time
// columns both use field DATE1. Each column is also entered in the component list with a ":  "
// prefix. ShowGridEditor runs last, once every column exists.
class ColumnRows : public InspectedForm {
protected:
    void SetUp() override {
        InspectedForm::SetUp();
        grid = add<TUGrid>("UGrid");
        grid->AddBand();
        grid->AddSummaryGroup();
        auto col = [this](const TClassInfo& cls, const char* name, const char* field) {
            TdxDBTreeListColumn* c = grid->CreateColumn(cls);
            c->SetName(name);
            c->SetFieldName(field);
            oi->AddComponentEntry(c, QStringLiteral(":  "));
            return c;
        };
        text = col(TdxDBTreeListColumn::StaticClass(), "ClNUM", "NUM");
        date = col(TdxDateColumnEx::StaticClass(), "ClDATE1Date", "DATE1");
        time = col(TdxTimeColumnEx::StaticClass(), "ClDATE1Time", "DATE1");
        ShowGridEditor(grid, 0);
    }
    // The inspected object is set before the rows are shown, and edits of those rows go to it.
    void inspectColumn(TdxDBTreeListColumn* c) {
        designer->SetInspected(c);
        ShowColumnProperties(c);
    }
    TUGrid* grid = nullptr;
    TdxDBTreeListColumn *text = nullptr, *date = nullptr, *time = nullptr;
};

TEST_F(ColumnRows, ColumnAndSummaryItemRows) {
    date->SetCaption("");
    date->SetWidth(70);
    date->Font()->SetName("Arial");
    date->SetColor(clRed);
    date->DisableFilter = true;
    date->SetRowIndex(1);
    date->SetSummaryFooterField("NUM");
    date->SetSummaryFooterType(cstCount);
    date->SetSummaryFooterFormat("0");
    date->SummaryGroupName = "UGridSummaryGroup1";
    inspectColumn(date);
    // A column without caption takes its field name.
    EXPECT_EQ(date->Caption(), "DATE1");
    // A date column has thirteen rows. Its type shows as "Дата", the summary type cstCount as
    // "Количество", and the band and row numbers as 0 and 1.
    EXPECT_EQ(rows(), (QStringList{"Поле БД=DATE1", "Ширина столбца=70", "Шрифт столбца=Arial", "Цвет столбца=clRed",
                                   "Шапка=DATE1", "Тип столбца=Дата", "Запретить фильтр=Да", "Номер секции=0",
                                   "Номер строки секции=1", "Итоговое поле=NUM", "Тип итогов=Количество",
                                   "Формат итогов=0", "Группа итогов=UGridSummaryGroup1"}));
    auto* eq = static_cast<TdxEQColumn*>(grid->CreateColumn(TdxEQColumn::StaticClass()));
    eq->EQToLevel = 4;
    inspectColumn(eq);
    // An equipment column has the same thirteen rows, plus "С уровня" and "До уровня" at the end.
    EXPECT_EQ(rows().mid(5, 1), QStringList{"Тип столбца=Оборудование"});
    EXPECT_EQ(rows().mid(13), (QStringList{"С уровня=0", "До уровня=4"}));
    inspectColumn(text);
    EXPECT_EQ(row("Тип столбца"), "По умолчанию");

    TdxDBGridSummaryItem* item = TdxDBGrid::AddSummaryItem(grid->SummaryGroup(0));
    item->ColumnName = "ClNUM";
    item->SummaryType = cstCount;
    designer->SetInspected(item);
    // The rows are cleared before the item's rows are added, and ShowProperties then draws them.
    oi->OI->FActiveProps->Clear();
    ShowSummaryItemProperties(item);
    oi->OI->ShowProperties();
    EXPECT_EQ(rows(), (QStringList{"Столбец=ClNUM", "Итоговое поле=", "Формат итогов=", "Тип итогов=Количество"}));
    edit("Тип итогов", "Сумма");
    edit("Формат итогов", "0.00");
    EXPECT_EQ(item->SummaryType, cstSum);
    EXPECT_EQ(item->SummaryFormat, "0.00");
    // "Итого" is not a summary type word, so the type stays cstSum.
    edit("Тип итогов", "Итого");
    EXPECT_EQ(item->SummaryType, cstSum);
}

TEST_F(ColumnRows, ColumnAppliersKeepTheEditorsListInStep) {
    // The editor list's current row is the text column, whose item text the appliers keep up to
    // date.
    GrColumns->ColumnsList->setCurrentRow(0);
    inspectColumn(text);
    edit("Шапка", "Номер");
    EXPECT_EQ(text->Caption(), "Номер");
    EXPECT_EQ(GrColumns->ColumnsList->item(0)->text(), "Номер");
    // With the field cleared, the list item shows "Столбцы0" instead of a field name.
    edit("Поле БД", "");
    EXPECT_EQ(text->FieldName(), "");
    EXPECT_EQ(GrColumns->ColumnsList->item(0)->text(), "Столбцы0");
    edit("Ширина столбца", "55");
    edit("Номер строки секции", "2");
    edit("Тип итогов", "Max");
    edit("Запретить фильтр", "Да");
    EXPECT_EQ(QList<int>({text->Width(), text->RowIndex(), int(text->SummaryFooterType())}),
              QList<int>({55, 2, int(cstMax)}));
    EXPECT_TRUE(text->DisableFilter);
    boxes->clear();
    edit("Ширина столбца", "wide");
    // A bad width gives the general message, while a bad band number says an integer was needed
    // and quotes the text. Neither changes the column.
    EXPECT_EQ(boxes->lastText(), "Некорректное значение свойства");
    edit("Номер секции", "x");
    EXPECT_EQ(boxes->lastText(), "Нужно ввести целое число, а не \"x\"");
    EXPECT_EQ(text->Width(), 55);
    EXPECT_EQ(text->BandIndex(), 0);

    // A band gets its caption from its row.
    designer->SetInspected(grid->Band(0));
    oi->OI->FActiveProps->Clear();
    // The band gets one text row added by hand, which is then applied like any other row.
    oi->OI->AddProperty("Заголовок секции", "", ekText, -1);
    oi->OI->ShowProperties();
    edit("Заголовок секции", "Главная");
    EXPECT_EQ(grid->Band(0)->Caption, "Главная");
}

TEST_F(ColumnRows, TypeChangeReplacesTheColumnInPlaceAndTheFormStillStores) {
    date->SetCaption("Дата");
    date->SetBandIndex(0);
    date->SetRowIndex(1);
    date->SetWidth(33);
    date->SetSummaryFooterField("NUM");
    date->SetSummaryFooterType(cstSum);
    date->SetSummaryFooterFormat("0.0");
    date->SummaryGroupName = "G";
    date->DisableFilter = true;
    GrColumns->ColumnsList->setCurrentRow(1);
    // The date column's combo entry is noted, to check later that the new column takes over the
    // same entry.
    oi->ComboBox1->setCurrentIndex(oi->IndexOfComponent(date));
    const int comboEntry = oi->ComboBox1->currentIndex();
    inspectColumn(date);

    // The change replaces the column: its undo step is the grid's.
    EXPECT_EQ(ApplyTarget(date, rowNames().indexOf("Тип столбца")), grid);
    EXPECT_EQ(ApplyTarget(date, rowNames().indexOf("Шапка")), date);
    // An unknown type word leaves the same column object at index 1.
    edit("Тип столбца", "Нечто");  // no such type
    EXPECT_EQ(grid->Columns(1), date);

    edit("Тип столбца", "Оборудование");
    auto* eq = dynamic_cast<TdxEQColumn*>(grid->Columns(1));
    ASSERT_TRUE(eq);
    // The new column takes the old one's place. The count stays at three, and the name, owner,
    // field, caption, summary settings, band and row numbers and filter flag all carry over.
    EXPECT_EQ(grid->ColumnCount(), 3);
    EXPECT_EQ(eq->Name(), "ClDATE1Date");
    EXPECT_EQ(eq->Owner(), form());
    EXPECT_EQ(QStringList({eq->FieldName(), eq->Caption(), eq->SummaryFooterField(), eq->SummaryFooterFormat(),
                           eq->SummaryGroupName}),
              QStringList({"DATE1", "Дата", "NUM", "0.0", "G"}));
    EXPECT_EQ(QList<int>({eq->BandIndex(), eq->RowIndex(), int(eq->SummaryFooterType()), eq->DisableFilter}),
              QList<int>({0, 1, int(cstSum), 1}));
    // The width is compared with that of a freshly made TdxEQColumn, so the old width of 33 must
    // not carry over.
    EXPECT_EQ(eq->Width(), TdxEQColumn().Width());  // not copied
    // The designer's selected column, the editor list and the component combo entry now all point
    // to the new object.
    EXPECT_EQ(designer->FSelColumn.get(), eq);
    EXPECT_EQ(GrColumns->ColumnOf(1), eq);
    EXPECT_EQ(oi->EntryComponent(comboEntry), eq);
    EXPECT_EQ(oi->ComboBox1->count(), comboEntry + 2);  // nothing added, nothing lost
    // The rows are those of the new column, once the edit has finished.
    QCoreApplication::processEvents();
    EXPECT_EQ(row("Тип столбца"), "Оборудование");
    EXPECT_EQ(row("До уровня"), "0");

    // "По умолчанию" gives the vocabulary's plain column, even for a plain one.
    inspectColumn(text);
    edit("Тип столбца", "По умолчанию");
    EXPECT_EQ(grid->Columns(0)->ClassName(), "TdxDBTreeListColumn");
    EXPECT_NE(grid->Columns(0), text);
    EXPECT_EQ(grid->Columns(0)->Name(), "ClNUM");

    QTemporaryDir dir;
    const QString file = dir.filePath("form.frm");
    SaveFormFile(form(), file);
    std::unique_ptr<TUForm> back = LoadFormFile(file);
    auto* g = dynamic_cast<TUGrid*>(back->FindComponent("UGrid"));
    ASSERT_TRUE(g);
    QStringList columns;
    // The stored form reads back each column with its class and name, in grid order.
    for (TdxDBTreeListColumn* c : g->ColumnList()) columns << c->ClassName() + " " + c->Name();
    EXPECT_EQ(columns, (QStringList{"TdxDBTreeListColumn ClNUM", "TdxEQColumn ClDATE1Date",
                                    "TdxTimeColumnEx ClDATE1Time"}));

    // Each change is one undo step of the designer that gives the old column back.
    designer->UndoBtnClick();
    designer->UndoBtnClick();
    columns.clear();
    for (TdxDBTreeListColumn* c : grid->ColumnList()) columns << c->ClassName() + " " + c->Name();
    EXPECT_EQ(columns, (QStringList{"TdxDBTreeListColumn ClNUM", "TdxDateColumnEx ClDATE1Date",
                                    "TdxTimeColumnEx ClDATE1Time"}));
    EXPECT_EQ(grid->Columns(1)->Caption(), "Дата");
    EXPECT_EQ(grid->Columns(1)->Width(), 33);
    EXPECT_EQ(GrColumns->ColumnOf(1), grid->Columns(1));
}
