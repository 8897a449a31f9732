// The design surface on a small form: insertion, selection, moving and
// sizing on the grid, clipboard, delete, undo by name, and designed
// controls that take no input of their own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/Filer.h"
#include "platform/designer/DesignClipboard.h"
#include "platform/designer/RTDesigner.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"

namespace {

// Input as the window system delivers it (no test module needed).
void mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::KeyboardModifiers m = {},
           Qt::MouseButtons buttons = Qt::LeftButton) {
    // The event's button is always Left. A release reports no buttons still held, and other events
    // report the buttons passed in.
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : buttons, m);
    // sendEvent delivers at once, so each check right after a call sees its effect.
    QApplication::sendEvent(w, &e);
}
void mouseClick(QWidget* w, QPoint local = QPoint(2, 2)) {
    mouse(w, QEvent::MouseButtonPress, local);
    mouse(w, QEvent::MouseButtonRelease, local);
}
void keyClick(QWidget* w, int key, Qt::KeyboardModifiers m = {}, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, m, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, m, text);
    QApplication::sendEvent(w, &release);
}
void keyClicks(QWidget* w, const QString& text) {
    // Qt key codes for letters are the upper-case code points, and the text carries the character
    // actually typed.
    for (QChar c : text) keyClick(w, c.toUpper().unicode(), {}, QString(c));
}

// Builds a 480x320 form holding an edit at (16,16), a panel at (200,96) and a label inside the
// panel at (8,8). The designer works on this form, and undoChanges counts its undo notifications.
// Expected positions follow an 8-pixel grid.
struct Surface : ::testing::Test {
    void SetUp() override {
        // Registers the classes the tests insert, paste or bring back by undo.
        RegisterClasses({&TForm::StaticClass(), &TPanel::StaticClass(), &TLabel::StaticClass(),
                         &TdxDBEdit::StaticClass(), &TdxDBCheckEdit::StaticClass(), &TScrollBox::StaticClass()});
        form = new TForm;
        form->SetName("Form1");
        form->SetClientSize(480, 320);
        panel = new TPanel(form);
        panel->SetName("Panel1");
        panel->SetParent(form);
        panel->SetBounds(200, 96, 160, 120);
        edit = new TdxDBEdit(form);
        edit->SetName("Edit1");
        edit->SetParent(form);
        edit->SetBounds(16, 16, 121, 21);
        inner = new TLabel(form);
        inner->SetName("Label1");
        inner->SetParent(panel);
        inner->SetBounds(8, 8, 65, 13);
        // The form is shown before the designer attaches, so its widgets exist for the mouse and
        // key events.
        form->Show();
        designer.SetBaseControl(form);
        designer.OnUndoChange = [this](TRTDesigner*) { ++undoChanges; };
        // press, moveTo, release and click all take points in this widget's coordinates.
        base = form->Widget();
    }
    void TearDown() override {
        // Detaching first means the designer does not work on a form being freed. form may already
        // be null, and deleting null does nothing.
        designer.SetBaseControl(nullptr);
        delete form;
    }
    // Mouse on the base widget at base coordinates.
    void press(QPoint p, Qt::KeyboardModifiers m = {}) {
        // The widget under the press keeps every later move and the release, like a mouse grab,
        // until release clears it.
        grabbed = target(p);
        mouse(grabbed, QEvent::MouseButtonPress, grabbed->mapFrom(base, p), m);
    }
    void moveTo(QPoint p) {
        QWidget* w = grabbed ? grabbed : target(p);
        mouse(w, QEvent::MouseMove, w->mapFrom(base, p));
    }
    void release(QPoint p) {
        QWidget* w = grabbed ? grabbed : target(p);
        mouse(w, QEvent::MouseButtonRelease, w->mapFrom(base, p));
        grabbed = nullptr;
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers m = {}) {
        press(from, m);
        // A move halfway is sent before the end, so the designer sees a real drag and not a jump.
        moveTo(from + (to - from) / 2);
        moveTo(to);
        release(to);
    }
    void click(QPoint p, Qt::KeyboardModifiers m = {}) {
        press(p, m);
        release(p);
    }
    void key(int k, Qt::KeyboardModifiers m = {}) { keyClick(base, k, m); }
    QWidget* target(QPoint p) {
        QWidget* w = base->childAt(p);
        // childAt would return the overlay, but it lets the mouse through, so the widget beneath
        // is used.
        if (w == designer.OverlayWidget()) w = nullptr;  // mouse-transparent
        return w ? w : base;
    }
    // The control's own Left and Top, which are relative to its parent.
    static QRect bounds(TControl* c) { return QRect(c->Left(), c->Top(), c->Width(), c->Height()); }

    TRTDesigner designer;
    TForm* form = nullptr;
    TPanel* panel = nullptr;
    TdxDBEdit* edit = nullptr;
    TLabel* inner = nullptr;
    QWidget* base = nullptr;
    QWidget* grabbed = nullptr;
    int undoChanges = 0;
};

TEST_F(Surface, AClickInsertsTheQueriedClassOnTheGridWithAUniqueNameIntoTheContainerClicked) {
    const TClassInfo* next = &TLabel::StaticClass();
    // Hands out the class once and then nullptr, so the second click only selects.
    designer.OnInsertQuery = [&](TRTDesigner*, const TClassInfo*& cls) { cls = next, next = nullptr; };
    TControl* inserted = nullptr;
    designer.AfterInsert = [&](TRTDesigner*, TControl* c) { inserted = c; };

    // (45,83) snaps down to (40,80). The label keeps its default 65x13 size.
    click({45, 83});  // on the form
    ASSERT_NE(inserted, nullptr);
    EXPECT_EQ(inserted->Name(), "Label2");  // Label1 is taken
    EXPECT_EQ(inserted->Parent(), form);
    EXPECT_EQ(bounds(inserted), QRect(40, 80, 65, 13));
    EXPECT_EQ(designer.Selection(), QList<TControl*>{inserted});

    // No class: the click only selects.
    click({20, 20});
    EXPECT_EQ(designer.Selection(), QList<TControl*>{edit});

    next = &TdxDBEdit::StaticClass();
    // The base point (237,139) is (37,43) in the panel and snaps to (32,40). The new name is the
    // class name without its leading T, plus a number.
    click({200 + 37, 96 + 43});  // into the panel
    EXPECT_EQ(inserted->Name(), "dxDBEdit1");
    EXPECT_EQ(inserted->Parent(), panel);
    EXPECT_EQ(inserted->Left(), 32);
    EXPECT_EQ(inserted->Top(), 40);

    // Negative positions snap down, not towards zero.
    TControl* neg = designer.InsertControl(TLabel::StaticClass(), form, {-3, -9});
    EXPECT_EQ(neg->Left(), -8);
    EXPECT_EQ(neg->Top(), -16);

    const int steps = designer.UndoCount();
    // Three steps, one per insertion; the click that only selected adds none.
    EXPECT_EQ(steps, 3);
    designer.Undo();
    designer.Undo();
    EXPECT_EQ(form->FindComponent("dxDBEdit1"), nullptr);
    // Two undos remove the last two insertions, leaving the panel with its original label only.
    EXPECT_EQ(panel->ControlCount(), 1);
}

TEST_F(Surface, MouseMovesAndSizesSnapToTheGridAndUndoPutsThemBack) {
    const QRect before = bounds(edit);
    // The edit at (16,16) moved by (21,13) would reach (37,29), which snaps down to (32,24).
    drag({30, 25}, {30 + 21, 25 + 13});  // by 21, 13: the edit goes to the grid lines below
    EXPECT_EQ(bounds(edit), QRect(32, 24, 121, 21));

    // The bottom-right handle of the selected edit.
    const QRect r = designer.ControlRect(edit);
    // The handle sits at (152,44). Moved by (30,12) it reaches (182,56), so the right edge snaps
    // to 176 and the bottom to 56.
    drag(r.bottomRight(), r.bottomRight() + QPoint(30, 12));
    EXPECT_EQ(bounds(edit), QRect(32, 24, 176 - 32, 56 - 24));  // edges on grid lines

    designer.Undo();
    EXPECT_EQ(bounds(edit), QRect(32, 24, 121, 21));
    designer.Undo();
    EXPECT_EQ(bounds(edit), before);
    EXPECT_FALSE(designer.CanUndo());
}

TEST_F(Surface, ArrowKeysMoveAndSizeByGridStepsAndAHeldKeyIsOneStep) {
    edit->SetBounds(13, 21, 121, 21);
    designer.SelectControl(edit);
    // From x 13, the first step goes to the grid line at 16 and the next to 24. Up takes y from 21
    // to 16.
    key(Qt::Key_Right);
    EXPECT_EQ(edit->Left(), 16);
    key(Qt::Key_Right);
    EXPECT_EQ(edit->Left(), 24);
    key(Qt::Key_Up);
    EXPECT_EQ(edit->Top(), 16);
    // All the presses so far make one undo step. The single Undo below also undoes the Ctrl and
    // Shift presses, going back to the starting bounds.
    EXPECT_EQ(designer.UndoCount(), 1);
    key(Qt::Key_Left, Qt::ControlModifier);  // one pixel, no snapping
    EXPECT_EQ(edit->Left(), 23);
    // The right edge 23+121=144 goes to the next grid line, 152.
    key(Qt::Key_Right, Qt::ShiftModifier);  // the right edge to the next grid line
    EXPECT_EQ(edit->Left() + edit->Width(), 152);
    designer.Undo();
    EXPECT_EQ(bounds(edit), QRect(13, 21, 121, 21));
}

TEST_F(Surface, ShiftClickAndTheRubberBandSelectSeveralControlsWithHandles) {
    click({20, 20});
    // Shift-click adds a control, and a second Shift-click on the same control takes it out.
    click({300, 200}, Qt::ShiftModifier);
    EXPECT_EQ(designer.Selection(), (QList<TControl*>{edit, panel}));
    click({300, 200}, Qt::ShiftModifier);  // again: out of the selection
    EXPECT_EQ(designer.Selection(), QList<TControl*>{edit});

    // A band over the form's empty area touching both the edit and the panel.
    int baseClicks = 0;
    designer.OnBaseControlClick = [&](TRTDesigner*) { ++baseClicks; };
    // The band spans x 10..210 and y 30..300, touching the edit and the panel's left part. The
    // press on the empty form fires OnBaseControlClick once.
    drag({10, 300}, {210, 30});
    EXPECT_EQ(baseClicks, 1);
    EXPECT_EQ(designer.SelectedCount(), 2);
    EXPECT_TRUE(designer.IsSelected(edit) && designer.IsSelected(panel));

    // A refused control does not join.
    designer.BeforeSelectControl = [](TRTDesigner*, TControl*, bool& allow) { allow = false; };
    designer.ClearSelection();
    EXPECT_FALSE(designer.SelectControl(inner));
    EXPECT_EQ(designer.SelectedCount(), 0);
}

TEST_F(Surface, CopyAndPasteGiveNewUniqueNamesOneGridStepAwayAndUndoRemovesThem) {
    designer.SelectControl(panel);
    designer.CopyToClipboard();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime->hasFormat(kComponentMimeType));
    EXPECT_TRUE(mime->text().startsWith("object Panel1: TPanel"));
    // A streamed text of the whole form, used to check that undo brings everything back byte for
    // byte.
    const QByteArray original = designer.WriteBaseControl();

    designer.ClearSelection();
    designer.PasteFromClipboard();  // nothing selected: into the form
    auto* copy = dynamic_cast<TPanel*>(form->FindComponent("Panel2"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), form);
    // The copy lands one 8-pixel step right and down from (200,96), and the nested label is
    // renamed as well.
    EXPECT_EQ(bounds(copy), QRect(208, 104, 160, 120));
    ASSERT_EQ(copy->ControlCount(), 1);
    EXPECT_EQ(copy->Controls(0)->Name(), "Label2");  // the nested label too
    EXPECT_EQ(designer.Selection(), QList<TControl*>{copy});

    // With a container selected the controls land in it.
    designer.ClearSelection();
    designer.SelectControl(edit);
    designer.CopyToClipboard();
    designer.ClearSelection();
    designer.SelectControl(copy);
    designer.PasteFromClipboard();
    TControl* edit2 = dynamic_cast<TControl*>(form->FindComponent("Edit2"));
    ASSERT_NE(edit2, nullptr);
    EXPECT_EQ(edit2->Parent(), copy);

    designer.Undo();
    designer.Undo();
    EXPECT_EQ(form->FindComponent("Panel2"), nullptr);
    // The form's text matches the one from before the two pastes.
    EXPECT_EQ(designer.WriteBaseControl(), original);

    // A text that is not a component adds nothing.
    EXPECT_ANY_THROW(designer.PasteText("object X: TNoSuchClass\nend\n"));
    EXPECT_EQ(designer.WriteBaseControl(), original);
}

namespace {
// Plain text is set through setText and every other format through setData. setMimeData hands the
// object to the clipboard.
QMimeData* clipboardOf(const QList<QPair<QString, QByteArray>>& formats) {
    auto* mime = new QMimeData;
    for (const auto& [format, data] : formats) {
        if (format == "text/plain") mime->setText(QString::fromLatin1(data));
        else mime->setData(format, data);
    }
    return mime;
}
}  // namespace

// The designers' paste commands are enabled by what the clipboard holds,
// whoever puts it there; pasting what they refuse adds nothing.
TEST_F(Surface, PasteFollowsTheClipboardAndTakesOnlyComponentText) {
    QWidget window;
    QAction paste(&window);
    QPushButton button(&window);
    // The action and button are enabled whenever CanPaste accepts the clipboard, and they are
    // updated on each clipboard change.
    FollowClipboard(&window, TRTDesigner::CanPaste, {&paste}, {&button});
    const QByteArray component = "object Label9: TLabel\n  Left = 4\nend\n";
    const struct {
        const char* what;
        QList<QPair<QString, QByteArray>> formats;
        bool pastable;
    } cases[] = {
        {"empty", {}, false},
        {"plain words", {{"text/plain", "hello"}}, false},
        {"a word that only begins like one", {{"text/plain", "objection\nend\n"}}, false},
        {"a picture only", {{"image/png", "\x89PNG"}}, false},
        {"our component text", {{kComponentMimeType, component}, {"text/plain", component}}, true},
        {"component text from a file", {{"text/plain", "  \n" + component}}, true},
        {"the report designer's objects",
         {{"application/x-journal-admin-report-objects", component}, {"text/plain", component}}, false},
    };
    const QByteArray original = designer.WriteBaseControl();
    for (const auto& c : cases) {
        QApplication::clipboard()->setMimeData(clipboardOf(c.formats));
        EXPECT_EQ(paste.isEnabled(), c.pastable) << c.what;
        EXPECT_EQ(button.isEnabled(), c.pastable) << c.what;
        // Pasting is tried only where it is refused, to show it neither throws nor changes the
        // form.
        if (c.pastable) continue;
        designer.ClearSelection();
        EXPECT_NO_THROW(designer.PasteFromClipboard()) << c.what;
        EXPECT_EQ(designer.WriteBaseControl(), original) << c.what;
    }
    QApplication::clipboard()->clear();
    EXPECT_FALSE(paste.isEnabled());
    designer.SelectControl(panel);
    designer.CopyToClipboard();
    EXPECT_TRUE(paste.isEnabled());
    EXPECT_TRUE(button.isEnabled());
    // A window made while the clipboard holds something starts enabled.
    QAction later;
    // The state is set when FollowClipboard is called, not only on the next change.
    FollowClipboard(&window, TRTDesigner::CanPaste, {&later});
    EXPECT_TRUE(later.isEnabled());
}

TEST_F(Surface, DeleteAsksFirstAndUndoBringsTheSameControlsBack) {
    const QByteArray original = designer.WriteBaseControl();
    bool allow = false;
    int asked = 0;
    designer.OnDeleteQuery = [&](TRTDesigner*, bool& a) { ++asked, a = allow; };
    designer.SelectControl(panel);
    // A control inside a selected container is deleted with it.
    designer.SelectControl(inner);  // inside the panel: goes with it
    key(Qt::Key_Delete);
    // A refused query keeps everything, and one Delete asks exactly once.
    EXPECT_EQ(asked, 1);
    EXPECT_NE(form->FindComponent("Panel1"), nullptr);

    allow = true;
    key(Qt::Key_Delete);
    EXPECT_EQ(form->FindComponent("Panel1"), nullptr);
    EXPECT_EQ(form->FindComponent("Label1"), nullptr);
    EXPECT_EQ(designer.SelectedCount(), 0);

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(designer.WriteBaseControl(), original);
    auto* back = dynamic_cast<TControl*>(form->FindComponent("Panel1"));
    ASSERT_NE(back, nullptr);
    // The panel was the form's first child and comes back at index 0, selected again.
    EXPECT_EQ(form->IndexOfControl(back), 0);  // its place among the children
    EXPECT_EQ(designer.Selection(), QList<TControl*>{back});

    // Cut is copy and delete; undo brings it back too.
    designer.CutToClipboard();
    EXPECT_EQ(form->FindComponent("Panel1"), nullptr);
    designer.Undo();
    EXPECT_EQ(designer.WriteBaseControl(), original);
}

TEST_F(Surface, DesignedControlsTakeNoKeyboardOrMouseInput) {
    auto* line = qobject_cast<QLineEdit*>(edit->Widget());
    ASSERT_NE(line, nullptr);
    line->setText("before");
    // The editor is made writable, so an unchanged text shows the designer blocked the typing.
    line->setReadOnly(false);  // an editor that would take typing
    line->setFocus();
    keyClicks(line, "typed");
    mouseClick(line);
    mouse(line, QEvent::MouseButtonDblClick, QPoint(2, 2));
    EXPECT_EQ(line->text(), "before");
    // The bound editor's text also stays empty.
    EXPECT_EQ(edit->EditText(), "");
    EXPECT_FALSE(line->hasFocus());

    auto* check = new TdxDBCheckEdit(form);
    check->SetName("Check1");
    check->SetParent(form);
    check->SetBounds(16, 200, 100, 17);
    QApplication::processEvents();
    auto* box = check->Widget()->findChild<QCheckBox*>();
    QAbstractButton* button = box ? box : qobject_cast<QAbstractButton*>(check->Widget());
    ASSERT_NE(button, nullptr);
    // The check box is made to take the mouse, so any block comes from the designer and not from
    // the widget.
    button->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    button->setEnabled(true);
    const bool was = button->isChecked();
    mouseClick(button);
    keyClick(button, Qt::Key_Space, {}, " ");
    EXPECT_EQ(button->isChecked(), was);
    EXPECT_TRUE(designer.IsSelected(check));  // the click selected it instead

    // A read-only editor lets the mouse through its widget; a click on it
    // still chooses it.
    designer.ClearSelection();
    // A widget that lets the mouse through still gets its control chosen, because the click
    // reaches the form below.
    button->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    click(designer.ControlRect(check).center());
    EXPECT_EQ(designer.Selection(), QList<TControl*>{check});
}

// A box asking before a delete is made with the designed form as its parent;
// its buttons and keys must still work.
TEST_F(Surface, AWindowOpenedOverTheFormTakesItsOwnInput) {
    auto* box = new QDialog(base);
    auto* yes = new QPushButton(QStringLiteral("Да"), box);
    auto* text = new QLineEdit(box);
    text->move(0, 40);
    int pressed = 0;
    QObject::connect(yes, &QPushButton::clicked, [&] { ++pressed; });
    box->show();
    QApplication::processEvents();
    mouseClick(yes);
    EXPECT_EQ(pressed, 1);
    text->setFocus();
    keyClicks(text, "typed");
    EXPECT_EQ(text->text(), "typed");
    // Input to a window over the form is not treated as design input.
    EXPECT_EQ(designer.SelectedCount(), 0) << "nothing on the form was chosen";
    delete box;
    // The form itself is still designed.
    click(designer.ControlRect(panel).center());
    EXPECT_EQ(designer.Selection(), QList<TControl*>{panel});
}

TEST_F(Surface, UndoKeepsTheLast255StepsAndFindsControlsByName) {
    designer.SelectControl(edit);
    // 300 moves keep only the last 255, those from i=45 on.
    for (int i = 0; i < 300; ++i) designer.SetControlBounds(edit, QRect(i, 0, 10, 10));
    EXPECT_EQ(designer.UndoCount(), 255);
    undoChanges = 0;
    for (int i = 0; i < 255; ++i) designer.Undo();
    EXPECT_EQ(undoChanges, 255);
    // Undoing the i=45 move restores the i=44 bounds. OnUndoChange fired once per Undo.
    EXPECT_EQ(bounds(edit), QRect(44, 0, 10, 10));
    EXPECT_FALSE(designer.CanUndo());

    // A step names the control: after a delete and its undo the control is
    // a new object, and an earlier move still finds it.
    designer.SetControlBounds(edit, QRect(64, 64, 10, 10));
    designer.OnDeleteQuery = [](TRTDesigner*, bool& a) { a = true; };
    designer.ClearSelection();
    designer.SelectControl(edit);
    designer.DeleteSelection();
    designer.Undo();
    // The first Undo brings the deleted edit back as a new object, and the second finds that
    // object by name to undo the move.
    designer.Undo();
    auto* again = dynamic_cast<TControl*>(form->FindComponent("Edit1"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bounds(again), QRect(44, 0, 10, 10));
}

TEST_F(Surface, APropertyEditIsOneUndoStepByName) {
    // Every change inside one call, the rename included, makes one step. Undo finds the panel
    // under its new name.
    designer.ModifyComponent(panel, [&] {
        panel->SetCaption("Итого");
        panel->SetName("Totals");
        panel->SetBevelOuter(bvLowered);
    });
    EXPECT_EQ(designer.UndoCount(), 1);
    designer.ModifyComponent(panel, [] {});  // nothing changed: no step
    EXPECT_EQ(designer.UndoCount(), 1);
    designer.Undo();
    EXPECT_EQ(panel->Name(), "Panel1");
    EXPECT_EQ(panel->Caption(), "");
    EXPECT_EQ(panel->BevelOuter(), bvRaised);

    // A failing edit is put back and leaves no step.
    EXPECT_THROW(designer.ModifyComponent(edit,
                                          [&] {
                                              edit->SetBounds(0, 0, 5, 5);
                                              throw EComponentError("refused");
                                          }),
                 EComponentError);
    EXPECT_EQ(bounds(edit), QRect(16, 16, 121, 21));
    EXPECT_FALSE(designer.CanUndo());

    // The form's own properties.
    designer.ModifyComponent(form, [&] { form->SetCaption("Новая"); });
    designer.Undo();
    EXPECT_EQ(form->Caption(), "");
}

TEST_F(Surface, FreedControlsLeaveTheSelectionAndAFreedBaseDetaches) {
    designer.SelectControl(edit);
    designer.SelectControl(inner);
    delete panel;  // frees the label inside it
    EXPECT_EQ(designer.Selection(), QList<TControl*>{edit});
    // Deleting the base control clears the selection and the undo list, and it detaches the
    // designer. form is set to null so TearDown deletes nothing.
    delete form;
    form = nullptr;
    EXPECT_EQ(designer.BaseControl(), nullptr);
    EXPECT_EQ(designer.SelectedCount(), 0);
    EXPECT_FALSE(designer.CanUndo());
}

}  // namespace
