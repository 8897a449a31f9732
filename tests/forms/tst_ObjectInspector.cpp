// The extended object inspector on a designed form: its groups, an editor
// for every property kind, values written through the property tables and
// kept by the stored stream, refused values, dialogs working on copies.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

#include "forms/UsUnit.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/designer/RTDesigner.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/StdCtrls.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {
// Builds a form named "UForm" with one control of each class the tests inspect. Each control is
// made with the form as its constructor argument and as its parent. The struct keeps only raw
// pointers to the controls and deletes nothing itself except the form.
struct DesignedForm {
    DesignedForm() {
        RegisterUFormVocabulary();
        form = std::make_unique<TUForm>();
        form->SetName(QStringLiteral("UForm"));
        label = place<TLabel>("Label1");
        edit = place<TdxDBEdit>("Edit1");
        spin = place<TdxDBSpinEdit>("Spin1");
        pick = place<TdxDBPickEdit>("Pick1");
        image = place<TImage>("Image1");
        grid = place<TdxDBGrid>("Grid1");
        // One band gives the grid a "Bands.0" row, so the band's own properties can be found and
        // edited through the path "Bands.0.Caption".
        grid->Bands.Add();
    }
    template <class T>
    T* place(const char* name) {
        auto* c = new T(form.get());
        // The name lets rows such as FocusControl and DataSource refer to the control, and lets
        // FindComponent find it again in a form read back from the stream.
        c->SetName(QString::fromLatin1(name));
        c->SetParent(form.get());
        return c;
    }
    std::unique_ptr<TUForm> form;
    TLabel* label;
    TdxDBEdit* edit;
    TdxDBSpinEdit* spin;
    TdxDBPickEdit* pick;
    TImage* image;
    TdxDBGrid* grid;
};

// A solid image whose pixel colour can be checked after the picture has been written and read
// back.
QImage square(int side, QRgb colour) {
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}
}  // namespace

// For a label, groups come in a fixed order, and within a group the properties are sorted by name,
// as the exact "Положение" list shows: Align, AutoSize, Height, Left, Top, Width.
TEST(ObjectInspector, GroupsInOrderPropertiesByNameNoEvents) {
    DesignedForm d;
    TObjectInspector oi;
    oi.SetObject(d.label);
    const QStringList groups = oi.Groups();
    // Only groups with properties of the class are shown, in the table's order, named in Russian.
    EXPECT_LT(groups.indexOf("Внешний вид"), groups.indexOf("Шрифт"));
    EXPECT_LT(groups.indexOf("Шрифт"), groups.indexOf("Разное"));
    EXPECT_LT(groups.indexOf("Разное"), groups.indexOf("Положение"));
    // indexOf gives -1 for a missing group, so if "Внешний вид" were missing, the first comparison
    // above would pass on its own; this line makes sure that group really exists.
    EXPECT_GE(groups.indexOf("Внешний вид"), 0);
    EXPECT_FALSE(groups.contains("Мышь"));  // events are never shown
    EXPECT_EQ(oi.GroupProperties("Положение"), (QStringList{"Align", "AutoSize", "Height", "Left", "Top", "Width"}));
    EXPECT_EQ(oi.GroupProperties("Шрифт"), (QStringList{"Font", "ParentFont"}));
    EXPECT_TRUE(oi.GroupProperties("Разное").contains("Name"));
    EXPECT_TRUE(oi.GroupProperties("Разное").contains("FocusControl"));
    // A property the table does not name goes to the catch-all group.
    EXPECT_TRUE(oi.GroupProperties("Разное").contains("Layout"));
    // Event properties get no row at all, not just no group.
    EXPECT_EQ(oi.FindRow("OnClick"), nullptr);
    // Nested objects and sets open below their row.
    EXPECT_NE(oi.FindRow("Font.Name"), nullptr);
    EXPECT_NE(oi.FindRow("Anchors.akRight"), nullptr);
    // A plain integer row shows the property's decimal text.
    EXPECT_EQ(oi.RowText("Left"), QString::number(d.label->Left()));

    oi.SetObject(d.grid);
    // A collection item's row shows its class name, and the item's own properties sit under its
    // index in the path.
    EXPECT_EQ(oi.RowText("Bands.0"), QStringLiteral("TdxTreeListBand"));
    EXPECT_NE(oi.FindRow("Bands.0.Caption"), nullptr);

    // No group of any inspected class is named in English.
    for (TPersistent* object : std::initializer_list<TPersistent*>{d.form.get(), d.label, d.edit, d.spin, d.pick,
                                                                    d.image, d.grid}) {
        oi.SetObject(object);
        // Each group name must hold at least one Cyrillic letter, so an English name left in the
        // table fails here for whichever class shows it.
        for (const QString& g : oi.Groups())
            EXPECT_TRUE(std::any_of(g.begin(), g.end(), [](QChar c) { return c.script() == QChar::Script_Cyrillic; }))
                << g.toStdString();
    }
}

TEST(ObjectInspector, EditorOfEachPropertyKind) {
    DesignedForm d;
    TObjectInspector oi;
    struct Case {
        TPersistent* object;
        const char* path;
        // Line means the editor is itself a line edit. List means a combo box with no tool button,
        // and ListWithButton means both. Button means a tool button with no combo. None means no
        // editor is made, as for sets, their elements and collections.
        enum { Line, List, ListWithButton, Button, None } editor;
    };
    const Case cases[] = {
        {d.label, "Left", Case::Line},             {d.label, "Caption", Case::Line},
        {d.spin, "MaxValue", Case::Line},          {d.edit, "PasswordChar", Case::Line},
        {d.label, "Align", Case::List},            {d.label, "Transparent", Case::List},
        {d.label, "Cursor", Case::List},           {d.label, "FocusControl", Case::List},
        {d.label, "Color", Case::ListWithButton},  {d.label, "Font", Case::Button},
        {d.pick, "Items", Case::Button},           {d.image, "Picture", Case::Button},
        {d.label, "Anchors", Case::None},          {d.label, "Anchors.akLeft", Case::None},
        {d.grid, "Bands", Case::None},
    };
    for (const Case& c : cases) {
        oi.SetObject(c.object);
        ASSERT_NE(oi.FindRow(c.path), nullptr) << c.path;
        // The editor is made without a parent, so the test owns it and the unique_ptr deletes it
        // at the end of each loop turn.
        std::unique_ptr<QWidget> e(oi.CreateRowEditor(c.path, nullptr));
        // The combo box is looked for among the editor's children and also as the editor itself.
        // This way a plain list and a list inside a composite widget with a button are both
        // recognised.
        auto* combo = e ? e->findChild<QComboBox*>() : nullptr;
        if (!combo) combo = qobject_cast<QComboBox*>(e.get());
        const bool button = e && e->findChild<QToolButton*>();
        switch (c.editor) {
        case Case::Line: EXPECT_NE(qobject_cast<QLineEdit*>(e.get()), nullptr) << c.path; break;
        case Case::List: EXPECT_TRUE(combo && !button) << c.path; break;
        case Case::ListWithButton: EXPECT_TRUE(combo && button) << c.path; break;
        case Case::Button: EXPECT_TRUE(!combo && button) << c.path; break;
        case Case::None: EXPECT_EQ(e, nullptr) << c.path; break;
        }
    }
    // The lists offer the identifiers and the form's components.
    oi.SetObject(d.label);
    std::unique_ptr<QWidget> align(oi.CreateRowEditor("Align", nullptr));
    // The Align list is read at a fixed index, so any item inserted before alClient in that list
    // changes what this line sees.
    EXPECT_EQ(qobject_cast<QComboBox*>(align.get())->itemText(5), QStringLiteral("alClient"));
    std::unique_ptr<QWidget> focus(oi.CreateRowEditor("FocusControl", nullptr));
    auto* names = qobject_cast<QComboBox*>(focus.get());
    // A component reference list starts with an empty item for no component, then offers the
    // form's component names.
    EXPECT_EQ(names->itemText(0), QString());
    EXPECT_GE(names->findText("Edit1"), 0);
}

TEST(ObjectInspector, EveryKindEditedIsWrittenAndReadBackFromTheStoredForm) {
    DesignedForm d;
    ScopedMessageBoxes boxes;
    TObjectInspector oi;
    int modified = 0, steps = 0;
    oi.OnModified = [&] { ++modified; };
    // OnModify gets the component and a closure that makes the change. Running the closure at once
    // writes the value without a designer, and counting the calls counts the edit steps.
    oi.OnModify = [&](TComponent*, const std::function<void()>& change) {
        ++steps;
        change();
    };
    // Each dialog hook changes the value handed to it and returns true, and the inspector then
    // keeps the changed value.
    oi.EditColor = [](TColor& c) { c = clRed; return true; };
    oi.EditFont = [](TFont& f) { f.SetName("Arial"); f.SetStyle(1u << fsBold); return true; };
    oi.EditStrings = [](QStringList& lines) { lines = {"один", "два"}; return true; };
    oi.EditPicture = [](TPicture& p) { p.SetImage(square(4, qRgb(0, 0, 255))); return true; };

    // The row text is compared ignoring case, so a row that shows the typed word in another letter
    // case, such as a Boolean or an identifier, still passes.
    auto edit = [&](TPersistent* obj, const char* path, const QString& text) {
        oi.SetObject(obj);
        EXPECT_TRUE(oi.SetRowText(path, text)) << path;
        EXPECT_EQ(oi.RowText(path).toLower(), text.toLower()) << path;
    };
    edit(d.label, "Left", "24");                    // integer
    edit(d.label, "Caption", "Заголовок");           // string
    edit(d.label, "Alignment", "taCenter");          // enumeration
    edit(d.label, "Transparent", "True");            // Boolean
    edit(d.label, "Cursor", "crHandPoint");          // identifier integer
    edit(d.label, "FocusControl", "Edit1");          // component reference
    edit(d.label, "Font.Size", "12");                // a nested object's property
    edit(d.label, "Font.Style.fsItalic", "True");    // a set element
    edit(d.label, "Anchors.akRight", "True");
    edit(d.spin, "MaxValue", "12.5");                // float
    edit(d.edit, "PasswordChar", "*");               // character
    edit(d.grid, "Bands.0.Caption", "Секция");       // a collection item's property
    oi.SetObject(d.label);
    EXPECT_TRUE(oi.ExecuteRowDialog("Color"));       // colour
    EXPECT_EQ(oi.RowText("Color"), QStringLiteral("clRed"));
    EXPECT_TRUE(oi.ExecuteRowDialog("Font"));        // font
    oi.SetObject(d.pick);
    EXPECT_TRUE(oi.ExecuteRowDialog("Items"));       // string list
    oi.SetObject(d.image);
    EXPECT_TRUE(oi.ExecuteRowDialog("Picture"));     // picture
    // Sixteen steps: the twelve text edits above plus the four confirmed dialogs. OnModified also
    // fires once for each of them.
    EXPECT_EQ(steps, 16);
    EXPECT_EQ(modified, 16);
    // No message box was shown, so every value given above was accepted.
    EXPECT_TRUE(boxes->shown.isEmpty());

    // Saving the form and reading it back gives the edited values.
    const QByteArray stream = WriteComponent(d.form.get());
    std::unique_ptr<TComponent> back = ReadComponent(stream);
    auto* f = dynamic_cast<TUForm*>(back.get());
    ASSERT_NE(f, nullptr);
    auto* label = dynamic_cast<TLabel*>(f->FindComponent("Label1"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Left(), 24);
    EXPECT_EQ(label->Caption(), QStringLiteral("Заголовок"));
    EXPECT_EQ(label->Alignment(), taCenter);
    EXPECT_TRUE(label->Transparent());
    EXPECT_EQ(GetPropValue(label, "Cursor").toInt(), -21);  // crHandPoint
    EXPECT_EQ(label->FocusControl(), f->FindComponent("Edit1"));
    EXPECT_EQ(label->Color(), clRed);
    EXPECT_EQ(label->Font()->Name(), QStringLiteral("Arial"));
    // The font hook sets the whole style, so the italic bit set earlier through
    // Font.Style.fsItalic is gone and only bold remains.
    EXPECT_EQ(label->Font()->Style(), 1u << fsBold);  // the dialog's choice replaced the italic
    EXPECT_EQ(label->Font()->Size(), 12);
    EXPECT_EQ(label->Anchors(), kDefaultAnchors | (1u << akRight));
    EXPECT_EQ(GetPropValue(f->FindComponent("Spin1"), "MaxValue").toDouble(), 12.5);
    EXPECT_EQ(GetPropValue(f->FindComponent("Edit1"), "PasswordChar").toString(), QStringLiteral("*"));
    auto* pick = dynamic_cast<TdxDBPickEdit*>(f->FindComponent("Pick1"));
    // The string list's text ends every line with CR LF, including the last one.
    EXPECT_EQ(pick->Items()->Text(), QStringLiteral("один\r\nдва\r\n"));
    auto* image = dynamic_cast<TImage*>(f->FindComponent("Image1"));
    EXPECT_EQ(image->Picture()->ToImage().pixel(1, 1), qRgb(0, 0, 255));
    auto* grid = dynamic_cast<TdxDBGrid*>(f->FindComponent("Grid1"));
    EXPECT_EQ(grid->Band(0)->Caption, QStringLiteral("Секция"));
}

TEST(ObjectInspector, RefusedValuesLeaveTheOldOneWithAMessage) {
    DesignedForm d;
    ScopedMessageBoxes boxes;
    TObjectInspector oi;
    int modified = 0;
    oi.OnModified = [&] { ++modified; };
    // A data source owned by the form. It is used at the end to show that a value of the right
    // class is still accepted after all the refusals.
    auto* source = new TDataSource(d.form.get());
    source->SetName("Source1");
    struct Case {
        TPersistent* object;
        const char* path;
        const char* text;
        // Left null where the message is not checked word for word; any non-empty text then
        // passes.
        const char* said = nullptr;  // the box's text, where it is worded for the user
    };
    const Case cases[] = {
        {d.label, "Left", "abc"},               // not an integer
        {d.label, "Left", "99999999999"},       // beyond 32 bits
        {d.label, "Align", "alNowhere"},        // an unknown enumeration word
        {d.label, "Transparent", "Да"},
        {d.label, "Cursor", "crNothing"},
        {d.label, "Color", "clNoSuchColour"},
        {d.spin, "MaxValue", "12,5x"},
        {d.edit, "PasswordChar", "**"},
        {d.label, "FocusControl", "Nobody"},    // no such component
        {d.edit, "DataSource", "Label1"},       // a component of the wrong class
        // The class library's own refusals, said in Russian with the name.
        {d.label, "Name", "1Label",
         "\"1Label\" не годится как имя компонента: имя начинается с латинской буквы или знака \"_\" и "
         "состоит только из латинских букв, цифр и знаков \"_\"."},
        {d.label, "Name", "Edit1", "Имя \"Edit1\" уже занято: на форме есть другой компонент с этим именем."},
    };
    for (const Case& c : cases) {
        oi.SetObject(c.object);
        // The old text is taken before each attempt. After the refusal, both the inspector's row
        // text and the tree item's value column must show it again.
        const QString before = oi.RowText(c.path);
        // Cleared on each turn, so that exactly one box per refused value is counted.
        boxes->clear();
        EXPECT_FALSE(oi.SetRowText(c.path, c.text)) << c.path << " " << c.text;
        ASSERT_EQ(boxes->shown.size(), 1) << c.path << " " << c.text;
        EXPECT_EQ(boxes->shown[0].caption, QStringLiteral("Внимание"));
        EXPECT_FALSE(boxes->shown[0].text.isEmpty());
        if (c.said) {
            EXPECT_EQ(boxes->shown[0].text, QString::fromUtf8(c.said));
        }
        EXPECT_EQ(oi.RowText(c.path), before) << c.path;
        EXPECT_EQ(oi.FindRow(c.path)->text(1), before) << c.path;
    }
    // The last case, a name already in use, names the component that has it.
    EXPECT_TRUE(boxes->shown.last().text.contains("Edit1"));
    EXPECT_EQ(d.edit->DataSource(), nullptr);
    // No refused value ever raised OnModified.
    EXPECT_EQ(modified, 0);
    // A value the property takes after all still goes in.
    oi.SetObject(d.edit);
    // Lower-case "source1" finds "Source1", so component names are matched regardless of letter
    // case.
    EXPECT_TRUE(oi.SetRowText("DataSource", "source1"));
    EXPECT_EQ(d.edit->DataSource(), source);
}

// Hooks that change their argument but return false must leave the property as it was. Writing a
// row's own current text succeeds, but since nothing changes it makes no step.
TEST(ObjectInspector, CancelledDialogsAndUnchangedValuesMakeNoStep) {
    DesignedForm d;
    TObjectInspector oi;
    int steps = 0;
    oi.OnModify = [&](TComponent*, const std::function<void()>& change) {
        ++steps;
        change();
    };
    oi.EditColor = [](TColor& c) { c = clRed; return false; };
    oi.EditFont = [](TFont& f) { f.SetName("Arial"); return false; };
    oi.EditPicture = [](TPicture& p) { p.SetImage(square(4, qRgb(0, 0, 255))); return false; };
    oi.SetObject(d.label);
    const TColor color = d.label->Color();
    EXPECT_FALSE(oi.ExecuteRowDialog("Color"));
    EXPECT_FALSE(oi.ExecuteRowDialog("Font"));
    EXPECT_TRUE(oi.SetRowText("Left", oi.RowText("Left")));
    EXPECT_EQ(d.label->Color(), color);
    EXPECT_NE(d.label->Font()->Name(), QStringLiteral("Arial"));
    oi.SetObject(d.image);
    EXPECT_FALSE(oi.ExecuteRowDialog("Picture"));
    // The picture hook put an image into what it was handed, yet the image control's picture stays
    // empty.
    EXPECT_TRUE(d.image->Picture()->Empty());
    EXPECT_EQ(steps, 0);
}

TEST(ObjectInspector, SetElementCheckBoxWritesTheSet) {
    DesignedForm d;
    TObjectInspector oi;
    oi.SetObject(d.label);
    QTreeWidgetItem* right = oi.FindRow("Anchors.akRight");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->checkState(1), Qt::Unchecked);
    // Ticking the element's check box in column 1 writes the set at once, with no SetRowText call,
    // and the parent row then lists every element that is set, in brackets.
    right->setCheckState(1, Qt::Checked);
    EXPECT_EQ(d.label->Anchors(), kDefaultAnchors | (1u << akRight));
    EXPECT_EQ(oi.RowText("Anchors"), QStringLiteral("[akLeft,akTop,akRight]"));
}

TEST(ObjectInspector, EachEditIsOneUndoStepOfTheSurface) {
    DesignedForm d;
    ScopedMessageBoxes boxes;
    d.form->Show();
    TRTDesigner designer;
    designer.SetBaseControl(d.form.get());
    TObjectInspector oi;
    // Each change runs inside the designer's ModifyComponent, which is what turns it into an undo
    // step here.
    oi.OnModify = [&](TComponent* c, const std::function<void()>& change) { designer.ModifyComponent(c, change); };
    oi.EditFont = [](TFont& f) { f.SetName("Arial"); return true; };
    oi.EditStrings = [](QStringList& lines) { lines = {"один"}; return true; };

    const QString caption = d.label->Caption(), font = d.label->Font()->Name();
    oi.SetObject(d.label);
    EXPECT_TRUE(oi.SetRowText("Caption", "Новая"));
    EXPECT_TRUE(oi.SetRowText("Anchors.akBottom", "True"));
    EXPECT_TRUE(oi.ExecuteRowDialog("Font"));
    EXPECT_FALSE(oi.SetRowText("Left", "x"));  // refused: no step
    oi.SetObject(d.pick);
    EXPECT_TRUE(oi.ExecuteRowDialog("Items"));
    oi.SetObject(d.grid);
    EXPECT_TRUE(oi.SetRowText("Bands.0.Caption", "Секция"));
    oi.SetObject(d.edit);
    EXPECT_FALSE(oi.SetRowText("DataSource", "Label1"));  // refused by the setter: put back, no step
    // Five steps: caption, akBottom, font, items and band caption. The two refused edits add none.
    EXPECT_EQ(designer.UndoCount(), 5);

    // Undo runs in the reverse order of the edits, and each call restores one value.
    designer.Undo();
    EXPECT_EQ(d.grid->Band(0)->Caption, QString());
    designer.Undo();
    EXPECT_EQ(d.pick->Items()->Count(), 0);
    designer.Undo();
    EXPECT_EQ(d.label->Font()->Name(), font);
    designer.Undo();
    EXPECT_EQ(d.label->Anchors(), kDefaultAnchors);
    designer.Undo();
    EXPECT_EQ(d.label->Caption(), caption);
    // Inspecting the label again makes the row show the restored caption.
    oi.SetObject(d.label);
    EXPECT_EQ(oi.RowText("Caption"), caption);
    // The designer lets go of the form while both still exist; the designer is destroyed before
    // the form at the end of the test.
    designer.SetBaseControl(nullptr);
}

TEST(ObjectInspector, TheSelectedRowShowsItsNameAndValue) {
    DesignedForm d;
    d.label->SetCaption(QStringLiteral("Заголовок"));
    TObjectInspector oi;
    oi.resize(300, 400);
    oi.SetObject(d.label);
    oi.show();
    QTreeWidget* tree = oi.Tree();
    QTreeWidgetItem* row = oi.FindRow("Caption");
    ASSERT_NE(row, nullptr);
    // setCurrentItem selects the row, so both of its cells are drawn in the selected style.
    tree->setCurrentItem(row, 0);
    ASSERT_TRUE(row->isSelected());
    // Text drawn over the cell gives it more than its background and border colours.
    auto colours = [tree](QTreeWidgetItem* item, int column) {
        const QImage img = tree->viewport()->grab(tree->visualItemRect(item)).toImage();
        // For the value column, the column's viewport position is shifted by the row rectangle's
        // left edge so that it lands in the grabbed image's coordinates.
        const int x0 = column == 0 ? 0 : tree->columnViewportPosition(1) - tree->visualItemRect(item).left();
        const int x1 = column == 0 ? tree->columnWidth(0) : img.width();
        QSet<QRgb> seen;
        for (int y = 0; y < img.height(); ++y)
            for (int x = qMax(0, x0); x < qMin(img.width(), x1); ++x) seen.insert(img.pixel(x, y));
        return seen.size();
    };
    EXPECT_GT(colours(row, 0), 4);
    EXPECT_GT(colours(row, 1), 4);
}

TEST(ObjectInspector, ACollectionItemIsFollowedByItsPlaceUnderItsComponent) {
    DesignedForm d;
    d.grid->Bands.Add();
    TObjectInspector oi;
    // The inspector holds band 1 of the grid, which it later looks up again by that index under
    // the grid.
    oi.SetObject(d.grid->Band(1));
    // The grid's bands read anew (as an undo does): the band at that place is shown.
    d.grid->Bands.Clear();
    d.grid->Bands.Add();
    d.grid->Bands.Add();
    d.grid->Band(1)->Caption = QStringLiteral("Новая");
    oi.Refresh();
    EXPECT_EQ(oi.Object(), d.grid->Band(1));
    EXPECT_EQ(oi.RowText("Caption"), QStringLiteral("Новая"));
    // No band at that place any more: let go.
    d.grid->Bands.Delete(1);
    oi.Refresh();
    EXPECT_EQ(oi.Object(), nullptr);
    // The grid freed: its band is let go at once.
    oi.SetObject(d.grid->Band(0));
    // Deleting the grid clears the inspected band at once, with no Refresh call.
    delete d.grid;
    EXPECT_EQ(oi.Object(), nullptr);
}
