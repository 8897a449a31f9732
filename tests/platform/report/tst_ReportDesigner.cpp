// The report designer window on the offscreen platform: placing, moving
// and sizing objects with the mouse on the grid, undo and redo, the
// clipboard, band properties, page setup and the dictionary as undo steps,
// the disabled data sets kept out of every list, and save / save as.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QFile>
#include <QFontComboBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QSpinBox>
#include <QTest>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include "platform/core/Exception.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/designer/DesignerDialogs.h"
#include "platform/report/designer/DesignerForm.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/designer/PageSurface.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/report/expr/Functions.h"
#include "platform/report/prepared/Prepared.h"
#include "platform/ui/Application.h"
#include "tests/platform/report/SurfaceInput.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/WhenModal.h"

namespace {

class ReportDesigner : public ::testing::Test {
protected:
    void SetUp() override {
        frDataSets().Add(QStringLiteral("T.Rows"), &rows);
        frDataSets().Add(QStringLiteral("T.Other"), &other);
        rows.AddRow({QStringLiteral("первая"), 1});
        rows.AddRow({QStringLiteral("вторая"), 2});
        rows.Open();
        report.Dictionary()->DisabledDataSets.Add(QStringLiteral("T.Other"));
        form = std::make_unique<TfrDesignerForm>(&report, designer.get());
        form->show();
    }
    void TearDown() override {
        form.reset();
        frDataSets().Remove(QStringLiteral("T.Rows"));
        frDataSets().Remove(QStringLiteral("T.Other"));
    }
    TfrPageSurface* surface() { return form->CurrentSurface(); }
    void mouse(QEvent::Type type, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        surfaceMouse(surface(), type, pos, mods);
    }
    void drag(QPoint from, QPoint to) { surfaceDrag(surface(), from, to); }
    static QRect bounds(TfrComponent* c) {
        QRect r;
        frPartBounds(c, r);
        return r;
    }

    MemoryTestDataSet rows{{{"NAME", ftString, 20}, {"AMOUNT", ftInteger, 0}}};
    MemoryTestDataSet other{{{"X", ftString, 5}}};
    TfrReport report;
    std::unique_ptr<TfrDesigner> designer = std::make_unique<TfrDesigner>();
    std::unique_ptr<TfrDesignerForm> form;
};

TEST_F(ReportDesigner, ObjectsArePlacedMovedAndSizedOnTheGridAndUndone) {
    ASSERT_EQ(report.Pages().size(), 1);   // an empty report gets a page
    EXPECT_FALSE(form->CanUndo());
    TfrBand* band = form->InsertBand(btMasterData);
    EXPECT_EQ(band->Name(), "MasterData1");
    EXPECT_EQ(band->DataSet, "T.Rows");   // the disabled set is not offered
    const QPoint origin = surface()->BandRect(band).topLeft();

    // A click with the text tool inserts at the grid point at or before it; a
    // drag gives the size, snapped down too.
    form->SetInsertClass(&TfrMemoView::StaticClass());
    mouse(QEvent::MouseButtonPress, origin + QPoint(21, 9));
    mouse(QEvent::MouseButtonRelease, origin + QPoint(21, 9));
    ASSERT_EQ(band->Children().size(), 1);
    auto* memo = dynamic_cast<TfrMemoView*>(band->Children()[0]);
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Name(), "Memo1");
    EXPECT_EQ(bounds(memo), QRect(20, 8, 100, 20));
    EXPECT_EQ(form->InsertClass(), nullptr);
    EXPECT_TRUE(form->IsSelected(memo));
    form->SetInsertClass(&TfrShapeView::StaticClass());
    drag(origin + QPoint(201, 1), origin + QPoint(263, 31));
    TfrComponent* shape = band->Children().value(1);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(bounds(shape), QRect(200, 0, 60, 28));

    // Move the memo by a drag (its corner 37, 15 snaps to 36, 12), then size it
    // by its right-bottom handle (the right edge 177 snaps to 176).
    drag(origin + QPoint(30, 15), origin + QPoint(47, 22));
    EXPECT_EQ(bounds(memo), QRect(36, 12, 100, 20));
    const QRect onScreen = surface()->ObjectRect(memo);
    form->SetSelection({memo});
    drag(onScreen.bottomRight() + QPoint(1, 1), onScreen.bottomRight() + QPoint(42, 1));
    EXPECT_EQ(bounds(memo), QRect(36, 12, 140, 20));

    // Arrows move to the next grid line, Shift+arrows move the right or
    // bottom edge there; each is one step.
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(surface(), &right);
    QKeyEvent taller(QEvent::KeyPress, Qt::Key_Down, Qt::ShiftModifier);
    QApplication::sendEvent(surface(), &taller);
    EXPECT_EQ(bounds(memo), QRect(40, 12, 140, 24));

    // Undo walks back through every step by name; redo goes forward again.
    form->Undo();
    form->Undo();
    auto* again = dynamic_cast<TfrMemoView*>(report.FindObject("Memo1"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(bounds(again), QRect(36, 12, 140, 20));
    form->Undo();
    form->Undo();
    EXPECT_EQ(bounds(report.FindObject("Memo1")), QRect(20, 8, 100, 20));
    form->Undo();
    EXPECT_EQ(report.FindObject("Shape1"), nullptr);
    form->Redo();
    ASSERT_NE(report.FindObject("Shape1"), nullptr);
    while (form->CanUndo()) form->Undo();
    EXPECT_EQ(report.FindObject("MasterData1"), nullptr);
    EXPECT_TRUE(form->CanRedo());
}

TEST_F(ReportDesigner, ObjectDraggedOverAnotherBandMovesIntoIt) {
    TfrBand* title = form->InsertBand(btReportTitle);
    TfrBand* data = form->InsertBand(btMasterData);
    auto* memo = form->InsertObject(TfrMemoView::StaticClass(), title, QRect(8, 8, 80, 20));
    const QRect r = surface()->ObjectRect(memo);
    const int down = surface()->BandRect(data).top() - surface()->BandRect(title).top();
    drag(r.center(), r.center() + QPoint(0, down));
    EXPECT_EQ(memo->Parent(), data);
    EXPECT_EQ(bounds(memo).topLeft(), QPoint(8, 8));
    form->Undo();
    EXPECT_EQ(report.FindObject("Memo1")->Parent(), report.FindObject("ReportTitle1"));

    // A band's bottom edge drags its height, snapped down: 40 + 22 -> 60.
    data = static_cast<TfrBand*>(report.FindObject("MasterData1"));
    const QRect b = surface()->BandRect(data);
    drag(QPoint(b.center().x(), b.bottom() + 1), QPoint(b.center().x(), b.bottom() + 23));
    EXPECT_EQ(data->Height, 60);
    EXPECT_TRUE(form->IsSelected(data));
    form->Undo();
    EXPECT_EQ(static_cast<TfrBand*>(report.FindObject("MasterData1"))->Height, 40);
}

// An object an undo takes away leaves the selection: the one left is the
// single selected object again, with handles that size it.
TEST_F(ReportDesigner, AnObjectTakenAwayByUndoLeavesTheSelection) {
    TfrBand* band = form->InsertBand(btMasterData);
    form->InsertObject(TfrMemoView::StaticClass(), band, QRect(8, 8, 80, 20));
    form->InsertObject(TfrMemoView::StaticClass(), band, QRect(8, 40, 80, 20));
    form->SetSelection({report.FindObject("Memo1"), report.FindObject("Memo2")});
    EXPECT_EQ(form->SingleSelected(), nullptr);
    form->Undo();
    TfrComponent* memo = report.FindObject("Memo1");
    ASSERT_EQ(report.FindObject("Memo2"), nullptr);
    EXPECT_EQ(form->Selection(), QList<TfrComponent*>{memo});
    EXPECT_EQ(form->SingleSelected(), memo);
    EXPECT_EQ(surface()->HandleAt(surface()->ObjectRect(memo).bottomRight() + QPoint(1, 1)), 4);
    form->Redo();
    EXPECT_FALSE(form->IsSelected(report.FindObject("Memo2")));
}

TEST_F(ReportDesigner, ClipboardCopiesCutsAndPastesUnderFreeNames) {
    TfrBand* band = form->InsertBand(btMasterData);
    auto* memo = static_cast<TfrMemoView*>(form->InsertObject(TfrMemoView::StaticClass(), band, QRect(8, 8, 80, 20)));
    memo->Memo.SetText("[NAME]");
    form->SetSelection({memo});
    form->CopySelection();
    form->Paste();
    auto* copy = dynamic_cast<TfrMemoView*>(report.FindObject("Memo2"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), band);
    EXPECT_EQ(copy->Memo.ToStringList(), QStringList{"[NAME]"});
    EXPECT_EQ(bounds(copy), QRect(16, 16, 80, 20));
    EXPECT_TRUE(form->IsSelected(copy) && !form->IsSelected(memo));

    // A band comes with its objects, all renamed.
    form->SetSelection({band});
    form->CutSelection();
    EXPECT_EQ(report.FindObject("MasterData1"), nullptr);
    EXPECT_EQ(report.FindObject("Memo1"), nullptr);
    form->Paste();
    form->Paste();
    auto* pasted = dynamic_cast<TfrBand*>(report.FindObject("MasterData2"));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->Children().size(), 2);
    EXPECT_NE(report.FindObject("MasterData1"), nullptr);
    EXPECT_EQ(report.Pages()[0]->Bands().size(), 2);
    form->Undo();
    form->Undo();
    form->Undo();
    EXPECT_EQ(report.FindObject("Memo2")->Parent(), report.FindObject("MasterData1"));
}

// A report read from a file, one read from a stored stream before the
// designer opens, and a drawn one put back from its stream by an undo: a
// click picks an object of each, and every command works on it as on an
// object just drawn.
TEST_F(ReportDesigner, ObjectsOfALoadedReportAreEditedAsDrawnOnes) {
    QTemporaryDir dir;
    TfrReport made;
    rpt::memo(rpt::band(rpt::page(made), "ReportTitle1", btReportTitle, 38, 40), "Memo1", "Журнал", 16, 200, 24);
    const QString file = dir.filePath("rep2.frf");
    made.SaveToFile(file);
    auto memo = [&] { return dynamic_cast<TfrMemoView*>(report.FindObject("Memo1")); };
    auto click = [&](QPoint at) {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseButtonRelease, at);
    };
    auto pick = [&] {
        click(surface()->ObjectRect(memo()).center());
        EXPECT_EQ(form->Selection(), QList<TfrComponent*>{memo()});
        for (QAction* a : {form->actCut, form->actCopy, form->actDelete, form->actEdit})
            EXPECT_TRUE(a->isEnabled()) << qPrintable(a->text());
    };

    enum Road { FromFile, FromStoredStream, DrawnThenUndone };
    for (Road road : {FromFile, FromStoredStream, DrawnThenUndone}) {
        SCOPED_TRACE(road);
        form.reset();
        report.Clear();
        if (road == FromStoredStream) report.LoadFromStream(made.SaveToStream());
        form = std::make_unique<TfrDesignerForm>(&report, designer.get());
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));   // Del is a shortcut of the window
        if (road == FromFile) {
            ASSERT_TRUE(form->OpenReport(file));
        }
        if (road == DrawnThenUndone) {
            TfrBand* band = form->InsertBand(btReportTitle);
            auto* drawn = form->InsertObject(TfrMemoView::StaticClass(), band, QRect(16, 0, 200, 24));
            static_cast<TfrMemoView*>(drawn)->Memo.SetText("Журнал");
            form->InsertBand(btPageFooter);
            form->Undo();
        }
        ASSERT_NE(memo(), nullptr);

        // Dragged by whole grid steps, then sized by its right-bottom handle
        // (the right edge 236 + 42 snaps to 276); undone step by step.
        pick();
        const QPoint centre = surface()->ObjectRect(memo()).center();
        drag(centre, centre + QPoint(21, 9));
        EXPECT_EQ(bounds(memo()), QRect(36, 8, 200, 24));
        const QRect onScreen = surface()->ObjectRect(memo());
        drag(onScreen.bottomRight() + QPoint(1, 1), onScreen.bottomRight() + QPoint(43, 1));
        EXPECT_EQ(bounds(memo()), QRect(36, 8, 240, 24));
        form->actUndo->trigger();
        form->actUndo->trigger();
        EXPECT_EQ(bounds(memo()), QRect(16, 0, 200, 24));

        // Copied and pasted beside itself, the copy deleted with Del; then
        // cut and brought back.
        pick();
        form->actCopy->trigger();
        form->actPaste->trigger();
        TfrComponent* copy = report.FindObject("Memo2");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Parent()->Name(), "ReportTitle1");
        EXPECT_EQ(form->Selection(), QList<TfrComponent*>{copy});
        QTest::keyClick(surface(), Qt::Key_Delete);
        EXPECT_EQ(report.FindObject("Memo2"), nullptr);
        pick();
        form->actCut->trigger();
        EXPECT_EQ(memo(), nullptr);
        form->actUndo->trigger();
        ASSERT_NE(memo(), nullptr);
        EXPECT_EQ(memo()->Parent()->Name(), "ReportTitle1");

        // Its properties: the text editor of this object.
        pick();
        ASSERT_TRUE(form->actEdit->isEnabled());
        WhenModal<TfrMemoEditorForm>([](TfrMemoEditorForm* editor) {
            editor->Memo->setPlainText("Сводка");
            editor->accept();
        });
        form->actEdit->trigger();
        EXPECT_EQ(memo()->Memo.ToStringList(), QStringList{"Сводка"});
        form->actUndo->trigger();
        EXPECT_EQ(memo()->Memo.ToStringList(), QStringList{"Журнал"});
    }
}

// "Вставить" (menu, context menu and Ctrl+V) is offered only while the
// clipboard holds report objects, whoever changes it.
TEST_F(ReportDesigner, PasteIsOfferedOnlyWhileTheClipboardHoldsReportObjects) {
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    EXPECT_FALSE(form->actPaste->isEnabled());
    clipboard->setText("object Memo1: TfrMemoView\nend\n");
    EXPECT_FALSE(form->actPaste->isEnabled());
    auto* controls = new QMimeData;   // what the form designer copies
    controls->setData("application/x-journal-admin-components", "object Label1: TLabel\nend\n");
    controls->setText("object Label1: TLabel\nend\n");
    clipboard->setMimeData(controls);
    EXPECT_FALSE(form->actPaste->isEnabled());
    const QByteArray original = report.SaveToStream();
    form->Paste();
    EXPECT_EQ(report.SaveToStream(), original);

    TfrBand* band = form->InsertBand(btMasterData);
    form->SetSelection({band});
    form->CopySelection();
    EXPECT_TRUE(form->actPaste->isEnabled());
    // A designer opened later finds the clipboard as it is.
    TfrReport other;
    TfrDesignerForm second(&other, designer.get());
    EXPECT_TRUE(second.actPaste->isEnabled());
    clipboard->setText("Иванов");
    EXPECT_FALSE(form->actPaste->isEnabled());
    EXPECT_FALSE(second.actPaste->isEnabled());
}

TEST_F(ReportDesigner, TextEditorSetsTextAndLayoutOfItsObjectOnlyWhenChanged) {
    TfrBand* band = form->InsertBand(btMasterData);
    auto* memo = static_cast<TfrMemoView*>(form->InsertObject(TfrMemoView::StaticClass(), band, QRect(8, 8, 80, 20)));
    memo->Memo.SetText("Итого:\r\n[AMOUNT]");
    TfrMemoEditorForm editor(&report, memo);
    EXPECT_EQ(editor.Memo->toPlainText(), "Итого:\n[AMOUNT]");
    EXPECT_EQ(editor.FontName->currentText(), "Arial");
    EXPECT_FALSE(editor.Apply());
    editor.Memo->moveCursor(QTextCursor::End);
    editor.InsertExpression("SUM([T.Rows.\"AMOUNT\"])");
    editor.InsertExpression("[T.Rows.\"NAME\"]");
    editor.FontName->setEditText("Courier New");
    editor.FontSize->setValue(14);
    editor.Bold->setChecked(true);
    editor.Alignment->setCurrentIndex(haRight);
    editor.FrameBox->setChecked(true);
    ASSERT_TRUE(editor.Apply());
    EXPECT_EQ(memo->Memo.ToStringList(), (QStringList{"Итого:", "[AMOUNT][SUM([T.Rows.\"AMOUNT\"])][T.Rows.\"NAME\"]"}));
    EXPECT_EQ(memo->Font.Name(), "Courier New");
    EXPECT_EQ(memo->Font.Size(), 14);
    EXPECT_EQ(memo->Font.Style() & 1, 1);
    EXPECT_EQ(memo->Alignment, haRight);
    EXPECT_EQ(memo->Frame, frAllSides);
    EXPECT_FALSE(editor.Apply());

    // Single sides, colours and frame width; a colour outside the list is kept.
    editor.FrameTop->setChecked(false);
    editor.FrameLeft->setChecked(false);
    EXPECT_FALSE(editor.FrameBox->isChecked());
    editor.FrameWidth->setValue(2);
    editor.FrameColor->setCurrentIndex(editor.FrameColor->findText("Синий"));
    editor.FontColor->setCurrentIndex(editor.FontColor->findText("Красный"));
    editor.FillColor->setCurrentIndex(editor.FillColor->findText("Желтый"));
    ASSERT_TRUE(editor.Apply());
    EXPECT_EQ(memo->Frame, (1u << fsRight) | (1u << fsBottom));
    EXPECT_EQ(memo->FrameWidth, 2);
    EXPECT_EQ(memo->FrameColor, clBlue);
    EXPECT_EQ(memo->Font.Color(), clRed);
    EXPECT_EQ(memo->FillColor, clYellow);
    editor.FillColor->setCurrentIndex(editor.FillColor->findText("Нет"));
    ASSERT_TRUE(editor.Apply());
    EXPECT_EQ(memo->FillColor, clNone);

    memo->FillColor = TColor(0x123456);
    TfrMemoEditorForm again(&report, memo);
    EXPECT_EQ(again.FillColor->currentText(), ColorToString(TColor(0x123456)));
    EXPECT_EQ(again.FrameRight->isChecked() && again.FrameBottom->isChecked() && !again.FrameTop->isChecked(), true);
    EXPECT_FALSE(again.Apply());
}

TEST_F(ReportDesigner, BandPageAndDictionaryEditsAreUndoSteps) {
    TfrBand* band = form->InsertBand(btGroupHeader);
    {
        TfrBandPropsForm props(&report, band);
        EXPECT_FALSE(props.DataSet->isEnabled());
        EXPECT_TRUE(props.Condition->isEnabled());
        props.Condition->setText("[T.Rows.\"NAME\"]");
        props.StartNewPage->setChecked(true);
        props.Stretched->setChecked(true);
        props.Height->setValue(32);
        ASSERT_TRUE(props.Apply());
        EXPECT_FALSE(props.Apply());
    }
    EXPECT_EQ(band->Condition, "[T.Rows.\"NAME\"]");
    EXPECT_TRUE(band->StartNewPage && band->Stretched);
    EXPECT_EQ(band->Height, 32);

    TfrPage* page = report.Pages()[0];
    {
        TfrPageSetupForm setup(page);
        setup.Paper->setCurrentIndex(1);   // A3
        setup.Orientation->setCurrentIndex(1);
        setup.LeftMargin->setValue(25);
        setup.Columns->setValue(2);
        ASSERT_TRUE(setup.Apply());
    }
    EXPECT_EQ(QList<int>({page->PaperWidth, page->PaperHeight, page->Orientation, page->LeftMargin, page->Columns}),
              QList<int>({297, 420, 1, 25, 2}));
    {
        TfrDictionaryForm dict(&report);
        ASSERT_EQ(dict.DataSets->topLevelItemCount(), 1);
        EXPECT_EQ(dict.DataSets->topLevelItem(0)->text(0), "T.Rows");
        EXPECT_EQ(dict.DataSets->topLevelItem(0)->childCount(), 2);
        dict.AddVariable->click();
        dict.Variables->item(0, 0)->setText("Итого");
        dict.Variables->item(0, 1)->setText("[AMOUNT] * 2");
        ASSERT_TRUE(dict.Apply());
    }
    EXPECT_EQ(report.Dictionary()->Variables.ToStringList(), QStringList{"Итого=[AMOUNT] * 2"});
    TfrVariablesForm vars(&report);
    EXPECT_EQ(vars.Variables->item(0)->text(), "Итого");
    TfrFunctionsForm fns(&report);
    ASSERT_TRUE(fns.SelectFunction("COPY"));
    fns.Args[0]->setText("[NAME]");
    fns.Args[1]->setText("1");
    fns.Args[2]->setText("3");
    EXPECT_EQ(fns.Expression(), "COPY([NAME], 1, 3)");
    ASSERT_TRUE(fns.SelectFunction("COUNT"));
    EXPECT_EQ(fns.Expression(), "COUNT");

    // Through the window each dialog is one step.
    const int steps = [&] { int n = 0; while (form->CanUndo()) form->Undo(), ++n; return n; }();
    EXPECT_EQ(steps, 1);   // the band; the dialogs above ran outside the window
    while (form->CanRedo()) form->Redo();
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<TfrPageSetupForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->TopMargin->setValue(30);
        d->accept();
    });
    form->PageSetup();
    EXPECT_EQ(report.Pages()[0]->TopMargin, 30);
    form->Undo();
    EXPECT_EQ(report.Pages()[0]->TopMargin, 10);

    // On a dialog page the same command sets the dialog's caption and size.
    TfrDialogPage* dialog = form->AddDialogPage();
    EXPECT_EQ(form->CurrentPage(), dialog);
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<TfrObjectPropsForm*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->findChildren<QLineEdit*>().value(0)->setText("Период");
        d->findChildren<QSpinBox*>().value(0)->setValue(400);
        d->accept();
    });
    form->PageSetup();
    EXPECT_EQ(dialog->Caption, "Период");
    EXPECT_EQ(dialog->Width, 400);
    EXPECT_EQ(surface()->PageRect().width(), 400);
}

// Page setup refuses a page that cannot be laid out: margins that leave no
// room across or down, columns narrower than 1 mm. Width and height are
// the page's as laid out, so they follow the orientation.
TEST_F(ReportDesigner, PageSetupRefusesWhatCannotBeLaidOut) {
    const struct {
        int orientation, width, height, left, top, right, bottom, columns, gap;
        QString problem;
    } cases[] = {
        {1, 297, 210, 150, 10, 150, 10, 2, 0,
         "Поля не оставляют места по ширине: ширина страницы 297 мм, левое и правое поле вместе 300 мм."},
        {0, 210, 297, 100, 10, 110, 10, 1, 0,
         "Поля не оставляют места по ширине: ширина страницы 210 мм, левое и правое поле вместе 210 мм."},
        {0, 210, 297, 100, 10, 109, 10, 1, 0, ""},
        {0, 210, 297, 10, 150, 10, 147, 1, 0,
         "Поля не оставляют места по высоте: высота страницы 297 мм, верхнее и нижнее поле вместе 297 мм."},
        {1, 297, 210, 10, 100, 10, 100, 1, 0, ""},
        {1, 297, 210, 10, 110, 10, 100, 1, 0,
         "Поля не оставляют места по высоте: высота страницы 210 мм, верхнее и нижнее поле вместе 210 мм."},
        {0, 210, 297, 10, 10, 10, 10, 10, 20, ""},
        {0, 210, 297, 10, 10, 10, 10, 10, 21,
         "Колонки получаются уже 1 мм: число колонок 10, промежуток 21 мм, между полями 190 мм, а нужно не "
         "меньше 199 мм."},
        {0, 210, 297, 54, 10, 55, 10, 2, 100,
         "Колонки получаются уже 1 мм: число колонок 2, промежуток 100 мм, между полями 101 мм, а нужно не "
         "меньше 102 мм."},
        {0, 210, 297, 54, 10, 54, 10, 2, 100, ""},
    };
    TfrPage* page = report.Pages()[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem.isEmpty() ? std::string("accepted") : c.problem.toStdString());
        TfrPageSetupForm setup(page);
        setup.Orientation->setCurrentIndex(c.orientation);
        setup.PaperWidth->setValue(c.width);
        setup.PaperHeight->setValue(c.height);
        setup.LeftMargin->setValue(c.left);
        setup.TopMargin->setValue(c.top);
        setup.RightMargin->setValue(c.right);
        setup.BottomMargin->setValue(c.bottom);
        setup.Columns->setValue(c.columns);
        setup.ColumnGap->setValue(c.gap);
        EXPECT_EQ(setup.Problem(), c.problem);
    }

    // The boxes show the page as laid out: A4 in landscape is 297 wide.
    {
        TfrPageSetupForm setup(page);
        setup.Paper->setCurrentIndex(0);
        EXPECT_EQ(QList<int>({setup.PaperWidth->value(), setup.PaperHeight->value()}), QList<int>({210, 297}));
        setup.Orientation->setCurrentIndex(1);
        EXPECT_EQ(QList<int>({setup.PaperWidth->value(), setup.PaperHeight->value()}), QList<int>({297, 210}));
        EXPECT_EQ(setup.Paper->currentIndex(), 0);
        setup.Paper->setCurrentIndex(1);   // A3, still landscape
        EXPECT_EQ(QList<int>({setup.PaperWidth->value(), setup.PaperHeight->value()}), QList<int>({420, 297}));
        ASSERT_TRUE(setup.Apply());
    }
    EXPECT_EQ(QList<int>({page->PaperWidth, page->PaperHeight, page->Orientation}), QList<int>({297, 420, 1}));
    TfrPageSetupForm again(page);
    EXPECT_EQ(QList<int>({again.PaperWidth->value(), again.PaperHeight->value()}), QList<int>({420, 297}));
    EXPECT_EQ(again.Paper->currentIndex(), 1);
}

// OK on a page that cannot be laid out says why and keeps the dialog open
// with what was typed; the page changes only once it can be.
TEST_F(ReportDesigner, PageSetupStaysOpenOnARefusedPage) {
    ScopedMessageBoxes boxes;
    bool stayedOpen = false;
    auto ok = [](QDialog* d) {
        QDialogButtonBox* box = d->findChild<QDialogButtonBox*>();
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return b;
        return static_cast<QAbstractButton*>(nullptr);
    };
    WhenModal<TfrPageSetupForm>([&](TfrPageSetupForm* d) {
        d->Orientation->setCurrentIndex(1);
        d->Columns->setValue(2);
        d->LeftMargin->setValue(150);
        d->RightMargin->setValue(150);
        ok(d)->click();
        stayedOpen = d->isVisible() && d->LeftMargin->value() == 150;
        d->RightMargin->setValue(10);
        ok(d)->click();
    });
    form->PageSetup();
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, kCaptionError);
    EXPECT_EQ(boxes->lastText(),
              "Поля не оставляют места по ширине: ширина страницы 297 мм, левое и правое поле вместе 300 мм.");
    const TfrPage* page = report.Pages()[0];
    EXPECT_EQ(QList<int>({page->Orientation, page->Columns, page->LeftMargin, page->RightMargin}),
              QList<int>({1, 2, 150, 10}));
    EXPECT_TRUE(form->CanUndo());
}

// What the function dialog inserts into a text runs in a report, for every
// function it lists (each argument typed as a user would).
TEST_F(ReportDesigner, EveryFunctionTheDialogInsertsRunsInAReport) {
    const QHash<QString, QString> samples = {
        {"Условие", "AMOUNT > 1"}, {"Выражение1", "'да'"}, {"Выражение2", "'нет'"},
        {"Выражение", "AMOUNT"},   {"Формат", "'0.00'"},   {"Дата", "STRTODATE('05.03.2024')"},
        {"Число", "AMOUNT"},       {"Знаков", "1"},        {"Текст", "NAME"},
        {"Позиция", "2"},          {"Длина", "3"},         {"Подстрока", "'о'"},
        {"Значение", "NAME"},      {"STRTODATE/Текст", "'05.03.2024'"},
    };
    ASSERT_FALSE(report.Pages().isEmpty());
    TfrBand* md = rpt::band(report.Pages()[0], QStringLiteral("M"), btMasterData, 0, 20, QStringLiteral("T.Rows"));
    TfrMemoView* memo = rpt::memo(md, QStringLiteral("FunctionMemo"), QString());
    report.ShowDialogs = false;
    int checked = 0;
    for (const TfrFunctionDescription& d : frFunctionDescriptions()) {
        TfrFunctionsForm fns(&report);
        ASSERT_TRUE(fns.SelectFunction(d.Name)) << d.Name.toStdString();
        for (int i = 0; i < 3 && fns.Args[i]->isEnabled(); ++i) {
            // A sample by argument name, or for one function's argument.
            const QString caption = fns.ArgLabels[i]->text(), own = d.Name + u'/' + caption;
            ASSERT_TRUE(samples.contains(own) || samples.contains(caption)) << "no sample for " << own.toStdString();
            fns.Args[i]->setText(samples.value(own, samples.value(caption)));
        }
        memo->Memo.Clear();
        TfrMemoEditorForm editor(&report, memo);
        editor.InsertExpression(fns.Expression());
        ASSERT_TRUE(editor.Apply());
        try {
            ASSERT_TRUE(report.PrepareReport());
            EXPECT_EQ(report.PreparedReport().Pages.front().Objects.size(), 2u) << d.Name.toStdString();
        } catch (const EReportError& e) {
            ADD_FAILURE() << memo->Memo.Text().toStdString() << ": " << e.message().toStdString();
        }
        ++checked;
    }
    EXPECT_GE(checked, 19);
    // COUNT stands without parentheses, and counts the band's records.
    memo->Memo.SetText(QStringLiteral("[COUNT]"));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.PreparedReport().Pages.front().Objects.back().Text, QStringLiteral("2"));
}

TEST_F(ReportDesigner, SaveGoesToTheSaveEventOrToTheFile) {
    ScopedMessageBoxes boxes;
    QTemporaryDir dir;
    QList<bool> events;
    designer->OnSaveReport = [&](TfrReport* r, QString&, bool saveAs, bool& saved) {
        EXPECT_EQ(r, &report);
        events << saveAs;
        saved = !saveAs;
    };
    form->InsertBand(btReportTitle);
    EXPECT_TRUE(form->Modified);
    EXPECT_FALSE(form->SaveReportAs());
    EXPECT_TRUE(form->Modified);
    EXPECT_TRUE(form->SaveReport());
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(events, (QList<bool>{true, false}));

    // Without a handler the designer writes the file itself.
    designer->OnSaveReport = nullptr;
    form->InsertBand(btPageHeader);
    const auto ask = TfrDesignerForm::AskFileName;
    TfrDesignerForm::AskFileName = [&](QWidget*, const QString&, const QString&, bool) { return dir.filePath("r"); };
    EXPECT_TRUE(form->SaveReport());
    EXPECT_EQ(report.FileName, dir.filePath("r.frf"));
    TfrReport copy;
    copy.LoadFromFile(dir.filePath("r.frf"));
    EXPECT_EQ(copy.SaveToStream(), report.SaveToStream());

    // New keeps the ruled-out data sets; open reads the file back.
    form->NewReport();
    EXPECT_TRUE(report.Pages()[0]->Bands().isEmpty());
    EXPECT_EQ(report.Dictionary()->DisabledDataSets.ToStringList(), QStringList{"T.Other"});
    EXPECT_TRUE(form->OpenReport(dir.filePath("r.frf")));
    EXPECT_EQ(report.Pages()[0]->Bands().size(), 2);
    EXPECT_FALSE(form->CanUndo());
    // A file that rules nothing out does not bring the other data sets back.
    copy.Dictionary()->DisabledDataSets.Clear();
    copy.SaveToFile(dir.filePath("free.frf"));
    EXPECT_TRUE(form->OpenReport(dir.filePath("free.frf")));
    EXPECT_EQ(report.Dictionary()->DisabledDataSets.ToStringList(), QStringList{"T.Other"});

    // Closing with changes asks; Cancel keeps the window open.
    form->InsertBand(btPageFooter);
    boxes->answers << mrCancel;
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxes->lastText(), "Сохранить изменения в отчете?");
    // A save that fails says why and keeps the window and its changes.
    designer->OnSaveReport = [](TfrReport*, QString&, bool, bool&) {
        throw Exception(QStringLiteral("Нет связи с сервером"));
    };
    boxes->answers << mrYes;
    form->close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(boxes->lastText(), "Нет связи с сервером");
    EXPECT_EQ(TApplication::EscapedExceptions(), 0);
    designer->OnSaveReport = nullptr;
    boxes->answers << mrNo;
    form->close();
    EXPECT_FALSE(form->isVisible());
    TfrDesignerForm::AskFileName = ask;
}

// Variables typed into the dictionary window one after another: "Добавить",
// the name, Tab, the expression, Enter. Each expression lands beside its
// own name.
TEST_F(ReportDesigner, DictionaryTakesEachTypedVariableIntoItsOwnRow) {
    TfrDictionaryForm dict(&report);
    dict.show();
    dict.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dict));   // typing goes to the focused editor
    const QStringList typed[] = {{"v1", "[v2] + [v2]"}, {"v2", "[AMOUNT] * 2"}, {"v3", "[v1] - 1"}};
    for (const QStringList& v : typed) {
        dict.AddVariable->click();
        QWidget* name = QApplication::focusWidget();
        ASSERT_NE(name, nullptr);
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name, v[0]);
        QTest::keyClick(name, Qt::Key_Tab);
        QWidget* expression = QApplication::focusWidget();
        ASSERT_NE(expression, nullptr);
        QTest::keyClicks(expression, v[1]);
        QTest::keyClick(expression, Qt::Key_Return);
        QCoreApplication::processEvents();   // the view takes an Enter in its next turn
    }
    ASSERT_EQ(dict.Variables->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(dict.Variables->item(r, 0)->text(), typed[r][0]) << r;
        EXPECT_EQ(dict.Variables->item(r, 1)->text(), typed[r][1]) << r;
    }
    ASSERT_TRUE(dict.Apply());
    EXPECT_EQ(report.Dictionary()->Variables.ToStringList(),
              (QStringList{"v1=[v2] + [v2]", "v2=[AMOUNT] * 2", "v3=[v1] - 1"}));
}

// "Открыть..." over unsaved work asks first, as closing does: Cancel, or a
// save that does not happen, keeps the report with its undo steps; No
// drops it; Yes saves it, then opens. "Новый отчет" asks nothing: it is an
// undo step.
TEST_F(ReportDesigner, OpeningAFileOverUnsavedWorkAsksToSaveItFirst) {
    ScopedMessageBoxes boxes;
    QTemporaryDir dir;
    TfrReport other;
    rpt::band(rpt::page(other), "Opened1", btPageHeader, 38, 40);
    const QString file = dir.filePath("other.frf");
    other.SaveToFile(file);
    const auto ask = TfrDesignerForm::AskFileName;
    int asked = 0;
    TfrDesignerForm::AskFileName = [&](QWidget*, const QString&, const QString&, bool) {
        ++asked;
        return file;
    };
    bool saves = true;
    int saveEvents = 0;
    designer->OnSaveReport = [&](TfrReport*, QString&, bool saveAs, bool& saved) {
        EXPECT_FALSE(saveAs);
        ++saveEvents;
        saved = saves;
    };
    const struct { int answer; bool saves; bool opened; } cases[] = {
        {mrCancel, true, false}, {mrYes, false, false}, {mrNo, true, true}, {mrYes, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer * 10 + c.saves);
        form->InsertBand(btReportTitle);
        ASSERT_TRUE(form->Modified);
        const QByteArray before = report.SaveToStream();
        boxes->clear();
        boxes->answers << c.answer;
        asked = saveEvents = 0;
        saves = c.saves;
        form->actOpen->trigger();
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].text, "Сохранить изменения в отчете?");
        EXPECT_EQ(boxes->shown[0].buttons, MsgButtons::YesNoCancel);
        EXPECT_EQ(saveEvents, c.answer == mrYes ? 1 : 0);
        EXPECT_EQ(asked, c.opened ? 1 : 0);
        EXPECT_EQ(report.FindObject("Opened1") != nullptr, c.opened);
        // Once the save event has kept the report, "Сохранить" stores there:
        // an opened file is imported into it, a change not kept yet.
        EXPECT_EQ(form->Modified, !c.opened || c.answer == mrYes);
        if (!c.opened) {
            EXPECT_EQ(report.SaveToStream(), before);
            EXPECT_TRUE(form->actUndo->isEnabled());
        }
    }
    // Nothing unsaved: nothing to ask.
    ASSERT_TRUE(form->SaveReport());
    boxes->clear();
    form->actOpen->trigger();
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(asked, 2);

    form->InsertBand(btReportTitle);
    const QByteArray work = report.SaveToStream();
    form->actNew->trigger();
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(report.FindObject("Opened1"), nullptr);
    form->actUndo->trigger();
    EXPECT_EQ(report.SaveToStream(), work);
    EXPECT_TRUE(form->Modified);
    TfrDesignerForm::AskFileName = ask;
}

// A damaged report file opened in the designer: the box says first, in
// Russian, that the file is damaged and the report on screen unchanged, then
// the reader's words; the report, its undo steps and its state stay.
TEST_F(ReportDesigner, ADamagedReportFileLeavesTheReportOnScreenAsItWas) {
    QTemporaryDir dir;
    form->InsertBand(btReportTitle);
    const QByteArray before = report.SaveToStream();
    const QString bad = dir.filePath(QStringLiteral("bad.frf"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before.left(before.size() / 2));
    }
    const auto ask = TfrDesignerForm::AskFileName;
    TfrDesignerForm::AskFileName = [&](QWidget*, const QString&, const QString&, bool) { return bad; };
    ScopedMessageBoxes boxes;
    boxes->answers << mrNo;   // the unsaved band need not be saved first
    form->actOpen->trigger();
    TfrDesignerForm::AskFileName = ask;
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->shown[1].caption, kCaptionError);
    const QString starts =
        "Файл отчета \"" + bad + "\" повреждён: отчет не открыт. Отчет на экране не изменён.\n\nStream read error";
    EXPECT_TRUE(boxes->lastText().startsWith(starts)) << qPrintable(boxes->lastText());
    EXPECT_EQ(report.SaveToStream(), before);
    EXPECT_TRUE(form->Modified);
    EXPECT_TRUE(form->CanUndo());
}

// The dictionary window loads a ".frd" file: its variables replace the
// table's and its disabled data sets join the report's on OK; a damaged
// file or a report file is refused and nothing changes.
TEST_F(ReportDesigner, DictionaryWindowLoadsADictionaryFile) {
    QTemporaryDir dir;
    TfrDataDictionary saved;
    saved.Variables.Add(QStringLiteral("Итого=[AMOUNT] * 2"));
    saved.Variables.Add(QStringLiteral("Шапка='Журнал'"));
    saved.DisabledDataSets.Add(QStringLiteral("DM.Refs"));
    const QString frd = dir.filePath(QStringLiteral("d.frd"));
    saved.SaveToFile(frd);
    const QString damaged = dir.filePath(QStringLiteral("bad.frd"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray bytes = saved.SaveToStream();
        f.write(bytes.left(bytes.size() - 5));
    }
    const QString frf = dir.filePath(QStringLiteral("r.frf"));
    report.SaveToFile(frf);
    report.Dictionary()->Variables.Add(QStringLiteral("Было=1"));
    const QByteArray before = report.SaveToStream();

    const auto ask = TfrDesignerForm::AskFileName;
    QString next;
    QString filter;
    TfrDesignerForm::AskFileName = [&](QWidget*, const QString&, const QString& f, bool save) {
        EXPECT_FALSE(save);
        filter = f;
        return next;
    };
    {
        ScopedMessageBoxes boxes;
        TfrDictionaryForm dict(&report);
        // The box says first, in Russian, what failed and that the
        // dictionary on screen is unchanged; the reader's words follow.
        const QString missing = dir.filePath(QStringLiteral("missing.frd"));
        const struct {
            QString file, starts, detail;
        } bads[] = {
            {damaged,
             "Файл словаря \"" + damaged + "\" повреждён: словарь не загружен. Словарь на экране не изменён.\n\n",
             "Stream read error"},
            {frf, "Файл словаря \"" + frf + "\" повреждён: словарь не загружен. Словарь на экране не изменён.\n\n",
             "поток не является TfrDataDictionary (класс TfrReport)"},
            {missing, "Не удается открыть файл " + missing + ": ", "\nСловарь на экране не изменён."},
        };
        for (const auto& bad : bads) {
            SCOPED_TRACE(qPrintable(bad.file));
            boxes->clear();
            next = bad.file;
            dict.LoadDictionary->click();
            ASSERT_EQ(boxes->shown.size(), 1);
            EXPECT_EQ(boxes->shown[0].caption, kCaptionError);
            EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Error);
            const QString& text = boxes->shown[0].text;
            EXPECT_TRUE(text.startsWith(bad.starts)) << qPrintable(text);
            EXPECT_TRUE(text.mid(bad.starts.size()).contains(bad.detail)) << qPrintable(text);
            ASSERT_EQ(dict.Variables->rowCount(), 1);
            EXPECT_EQ(dict.Variables->item(0, 0)->text(), QStringLiteral("Было"));
        }
        EXPECT_FALSE(dict.Apply());
        EXPECT_EQ(report.SaveToStream(), before);
        // Cancelled file dialog: nothing happens either.
        next.clear();
        dict.LoadDictionary->click();
        EXPECT_EQ(dict.Variables->rowCount(), 1);

        boxes->clear();
        next = frd;
        dict.LoadDictionary->click();
        EXPECT_TRUE(boxes->shown.isEmpty());
        EXPECT_EQ(filter, QStringLiteral("Словарь (*.frd)"));
        ASSERT_EQ(dict.Variables->rowCount(), 2);
        EXPECT_EQ(dict.Variables->item(1, 1)->text(), QStringLiteral("'Журнал'"));
        ASSERT_TRUE(dict.Apply());
    }
    TfrDesignerForm::AskFileName = ask;
    EXPECT_EQ(report.Dictionary()->Variables.ToStringList(), saved.Variables.ToStringList());
    EXPECT_EQ(report.Dictionary()->DisabledDataSets.ToStringList(), (QStringList{"T.Other", "DM.Refs"}));
}

}  // namespace
