// The form designer window on a small edit form of a journal of the server:
// palette and insertion defaults, delete question, paste targets, storing
// and opening, ".frm" files and the close question.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "forms/DesignUnit.h"
#include "forms/MagCtrls.h"
#include "forms/MagCtrls_grid.h"
#include "forms/PropsEdit.h"
#include "forms/UsUnit.h"
#include "forms/magOI.h"
#include "forms/oiUnit.h"
#include "journal/DBStream.h"
#include "journal/DMUnit.h"
#include "platform/classes/Filer.h"
#include "platform/classes/StreamBinary.h"
#include "platform/designer/ObjectInspector.h"
#include "platform/designer/RTDesigner.h"
#include "platform/grid/DBGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DxEditors.h"
#include "platform/ui/StdCtrls.h"
#include "tests/forms/FormsPageFixture.h"
#include "tests/support/JournalFixture.h"

namespace {
template <class T>
T* find(TComponent* form, const char* name) {
    return dynamic_cast<T*>(form->FindComponent(QString::fromLatin1(name)));
}

// A click of the mouse on the designed form at a point of its client area.
void clickAt(TUForm* form, QPoint p) {
    QWidget* base = form->Widget();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(p), QPointF(base->mapToGlobal(p)), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
        QApplication::sendEvent(base, &e);
    }
}

// A menu command run by the event loop: an error ends in the default box.
void runFromTheLoop(QAction* command) {
    QMetaObject::invokeMethod(command, &QAction::trigger, Qt::QueuedConnection);
    QApplication::processEvents();
}

void keyOn(TUForm* form, int key) {
    QKeyEvent e(QEvent::KeyPress, key, {});
    QApplication::sendEvent(form->Widget(), &e);
}
}  // namespace

class Designer : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        DropAllTables();
        CreateSchema();
        dm->InsertMags("Журнал", "J`", "Журнал`", 0);
        db().exec("UPDATE mags SET exttable = 'JT' WHERE fullpath = 'J`'");
        dm->CreateUT("JT");
        RegisterUFormVocabulary();
        node = AddJournalNode(tree, nullptr, "J`", "JT");
        CurMagNode = node;
        CurMagPath = "J`";
        CurMagTable = "JT";
        CurFormType = 1;
        // The inspector's side, recorded.
        InspectorLink.AddEntry = [this](TComponent* c, const QString& sep) { entries << qMakePair(c, sep); };
        InspectorLink.HasEntry = [this](TComponent* c) {
            for (auto& e : entries)
                if (e.first == c) return true;
            return false;
        };
        InspectorLink.ChooseEntry = [this](TComponent* c) { chosen = c; };
        InspectorLink.LoadForm = [this](TUForm* f) {
            entries.clear();
            entries << qMakePair<TComponent*, QString>(f, ": ");
            for (TComponent* c : f->ComponentList()) entries << qMakePair(c, QString(":  "));
        };
        designer = new TDesignForm;
        designer->FJournal = node;
        designer->SetDesignedForm(newForm(true).release());
    }
    void TearDown() override {
        delete designer.data();
        InspectorLink = TInspectorLink();
        CurMagNode = nullptr;
        CurMagPath.clear();
        CurMagTable.clear();
        JournalSuite::TearDown();
    }
    // An edit form as the wizard makes it: style controller, scroll box
    // filling the form, a label and an editor in it.
    static std::unique_ptr<TUForm> newForm(bool withScrollBox) {
        auto form = std::make_unique<TUForm>();
        auto* style = new TdxEditStyleController(form.get());
        style->SetName("aStyleController");
        TControl* holder = form.get();
        if (withScrollBox) {
            auto* box = new TScrollBox(form.get());
            box->SetName("ScrollBox1");
            box->SetParent(form.get());
            box->SetAlign(alClient);
            holder = box;
        }
        auto* panel = new TPanel(form.get());
        panel->SetName("Panel1");
        panel->SetParent(holder);
        panel->SetBounds(240, 120, 160, 96);
        auto* label = new TLabel(form.get());
        label->SetName("Label1");
        label->SetParent(holder);
        label->SetBounds(8, 8, 65, 13);
        return form;
    }
    TUForm* form() const { return designer->FForm; }
    TRTDesigner* surface() const { return designer->RTDesigner1.get(); }
    QByteArray stored() {
        TDBStream s;
        s.LoadFromDB("J`", " ", CurFormType);
        return s.Bytes();
    }

    TdxTreeList tree;
    TdxTreeListNode* node = nullptr;
    QPointer<TDesignForm> designer;
    QList<QPair<TComponent*, QString>> entries;
    TComponent* chosen = nullptr;
};

TEST_F(Designer, EachPaletteButtonInsertsItsClassOnceWithTheDefaults) {
    struct Case {
        QToolButton* TDesignForm::*button;
        const char* className;
    };
    const Case cases[] = {
        {&TDesignForm::BLabel, "TLabel"},           {&TDesignForm::BGroupBox, "TGroupBox"},
        {&TDesignForm::BPanel, "TPanel"},           {&TDesignForm::BBevel, "TBevel"},
        {&TDesignForm::BImage, "TImage"},           {&TDesignForm::BDBEdit, "TdxDBEdit"},
        {&TDesignForm::BDBMemo, "TdxDBMemo"},       {&TDesignForm::BDBImage, "TdxDBGraphicEdit"},
        {&TDesignForm::BDBLookupComboBox, "TdxDBLookupEdit"},
        {&TDesignForm::BDBComboBox, "TdxDBPickEdit"}, {&TDesignForm::BDBCalcEdit, "TdxDBCalcEdit"},
        {&TDesignForm::BDBDateEdit, "TdxDBDateEditEx"}, {&TDesignForm::BDBCheckBox, "TdxDBCheckEdit"},
        {&TDesignForm::BGrid, "TdxDBGrid"},         {&TDesignForm::BTimeEdit, "TdxDBTimeEditEx"},
        {&TDesignForm::BDBText, "TDBText"},         {&TDesignForm::EQRef, "TEQRefCombo"},
    };
    auto* style = find<TdxEditStyleController>(form(), "aStyleController");
    for (const Case& c : cases) {
        designer->FModified = false;
        (designer->*c.button)->click();
        ASSERT_TRUE((designer->*c.button)->isChecked());
        const int before = form()->ComponentCount();
        clickAt(form(), {100, 250});  // into the scroll box, or the container inserted there
        ASSERT_EQ(form()->ComponentCount(), before + 1) << c.className;
        auto* made = dynamic_cast<TControl*>(form()->Components(before));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->Parent()->AcceptsControls()) << c.className;
        EXPECT_EQ(made->ClassName(), c.className);
        EXPECT_EQ(made->Left() % 8, 0);
        EXPECT_EQ(made->Top() % 8, 0);
        EXPECT_TRUE(designer->FModified) << c.className;
        EXPECT_EQ(surface()->Selection(), QList<TControl*>{made});
        EXPECT_EQ(designer->FSelected.get(), made);
        // The palette is back on "nothing".
        EXPECT_TRUE(designer->BNone->isChecked() && designer->BNone1->isChecked());
        if (auto* label = dynamic_cast<TLabel*>(made)) {
            EXPECT_TRUE(label->Transparent());
        }
        // Texts, panels and group boxes show their names; a field label shows its field.
        if (auto* w = dynamic_cast<TWidgetControl*>(made)) {
            const bool named = made->ClassName() == "TLabel" || made->ClassName() == "TPanel" ||
                               made->ClassName() == "TGroupBox";
            EXPECT_EQ(w->Caption(), named ? made->Name() : QString()) << c.className;
        }
        if (auto* editor = dynamic_cast<TdxInplaceEdit*>(made)) {
            EXPECT_EQ(editor->StyleController(), style);
        }
        if (auto* lookup = dynamic_cast<TdxDBLookupEdit*>(made)) {
            EXPECT_EQ(lookup->KeyFieldName, "aCode");
            EXPECT_EQ(lookup->ListFieldName, "aValue");
        }
        if (auto* grid = dynamic_cast<TdxDBGrid*>(made)) {
            EXPECT_EQ(grid->Name(), "UGrid");
            EXPECT_EQ(grid->LookAndFeel, lfFlat);
            EXPECT_EQ(grid->Bands.Count(), 1);
            EXPECT_EQ(grid->KeyField, "DATECREATE");
            EXPECT_TRUE(grid->OptionsDB & (1u << edgoLoadAllRecords));
            EXPECT_TRUE(grid->OptionsBehavior & (1u << edgoAutoSort));
            EXPECT_TRUE(grid->ShowGroupPanel);
        }
        // The inspector lists it.
        ASSERT_FALSE(entries.isEmpty());
        EXPECT_EQ(entries.last().first, made);
        EXPECT_EQ(entries.last().second, ": ");
    }
    // The next click only selects.
    const int count = form()->ComponentCount();
    clickAt(form(), {100, 250});
    EXPECT_EQ(form()->ComponentCount(), count);

    // A second grid keeps its own name and still gets the defaults.
    designer->BGrid->click();
    clickAt(form(), {8, 280});
    auto* second = dynamic_cast<TdxDBGrid*>(form()->Components(count));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Name(), "dxDBGrid1");  // not "UGrid"
    EXPECT_EQ(second->Bands.Count(), 1);
    EXPECT_EQ(second->KeyField, "DATECREATE");
}

TEST_F(Designer, DeleteAsksItsQuestionAndNeverDeletesTheScrollBox) {
    ScopedMessageBoxes boxes;
    auto* panel = find<TPanel>(form(), "Panel1");
    surface()->SelectControl(panel);
    designer->FModified = false;
    boxes->answers = {mrNo};
    designer->N13Click();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Вы уверены что хотите удалить этот объект (эти объекты)?");
    EXPECT_EQ(boxes->shown[0].caption, "Удаление");
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(boxes->shown[0].buttons, MsgButtons::YesNo);
    EXPECT_NE(find<TPanel>(form(), "Panel1"), nullptr);

    boxes->answers = {mrYes};
    keyOn(form(), Qt::Key_Delete);
    EXPECT_EQ(find<TPanel>(form(), "Panel1"), nullptr);
    EXPECT_EQ(designer->FSelected.get(), nullptr);
    EXPECT_TRUE(designer->FModified);
    EXPECT_TRUE(designer->UndoBtn->isEnabled());
    designer->UndoBtnClick();
    EXPECT_NE(find<TPanel>(form(), "Panel1"), nullptr);

    // The scroll box: refused without a question.
    boxes->clear();
    surface()->ClearSelection();
    surface()->SelectControl(find<TScrollBox>(form(), "ScrollBox1"));
    designer->N13Click();
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_NE(find<TScrollBox>(form(), "ScrollBox1"), nullptr);
}

TEST_F(Designer, PasteGoesIntoTheScrollBoxThePanelChosenOrAFormWithoutOne) {
    auto* label = find<TLabel>(form(), "Label1");
    surface()->SelectControl(label);
    designer->btnCopyClick();

    // The form chosen (its rows shown): into "ScrollBox1".
    surface()->ClearSelection();
    designer->SetInspected(form());
    designer->btnPasteClick();
    auto* copy = find<TLabel>(form(), "Label2");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Parent(), find<TControl>(form(), "ScrollBox1"));
    EXPECT_EQ(copy->Left(), 16);
    EXPECT_TRUE(InspectorLink.HasEntry(copy));

    // A panel chosen: into the panel.
    surface()->ClearSelection();
    surface()->SelectControl(find<TPanel>(form(), "Panel1"));
    designer->btnPasteClick();
    ASSERT_NE(find<TLabel>(form(), "Label3"), nullptr);
    EXPECT_EQ(find<TLabel>(form(), "Label3")->Parent(), find<TControl>(form(), "Panel1"));

    // A form without a scroll box and nothing chosen: into the form.
    designer->SetDesignedForm(newForm(false).release());
    designer->SetInspected(nullptr);
    designer->btnPasteClick();
    ASSERT_NE(find<TLabel>(form(), "Label2"), nullptr);
    EXPECT_EQ(find<TLabel>(form(), "Label2")->Parent(), form());
}

// "Вставить" is offered while the clipboard holds controls, not for an
// empty clipboard, plain words or the report designer's objects.
TEST_F(Designer, PasteIsOfferedOnlyWhileTheClipboardHoldsControls) {
    auto pasteOffered = [this] {
        EXPECT_EQ(designer->itmPaste->isEnabled(), designer->btnPaste->isEnabled());
        return designer->itmPaste->isEnabled();
    };
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    EXPECT_FALSE(pasteOffered());
    clipboard->setText("Иванов");
    EXPECT_FALSE(pasteOffered());
    auto* report = new QMimeData;
    report->setData("application/x-journal-admin-report-objects", "object Memo1: TfrMemoView\nend\n");
    report->setText("object Memo1: TfrMemoView\nend\n");
    clipboard->setMimeData(report);
    EXPECT_FALSE(pasteOffered());

    surface()->SelectControl(find<TLabel>(form(), "Label1"));
    designer->btnCopyClick();
    EXPECT_TRUE(pasteOffered());
    clipboard->setText("Иванов");
    EXPECT_FALSE(pasteOffered());
}

TEST_F(Designer, StoredHiddenAndOpenedAgainTheSameBytes) {
    designer->SaveTBClick();
    EXPECT_TRUE(form()->Visible());  // "Сохранить" shows it again
    EXPECT_FALSE(designer->FModified);
    const QByteArray bytes = stored();
    ASSERT_FALSE(bytes.isEmpty());
    std::unique_ptr<TComponent> read = ReadComponent(bytes);
    EXPECT_FALSE(static_cast<TUForm*>(read.get())->Visible());  // stored invisible

    TUForm* before = form();
    designer->OpenTBClick();
    EXPECT_NE(form(), before);
    EXPECT_FALSE(designer->FModified);  // left as it was
    EXPECT_EQ(surface()->BaseControl(), form());
    form()->Hide();
    EXPECT_EQ(surface()->WriteBaseControl(), bytes);
    EXPECT_EQ(entries.value(0).first, form());

    // A failed store shows the form again and keeps the old copy.
    db().exec("ALTER TABLE userforms RENAME TO uf_away");
    EXPECT_ANY_THROW(designer->SaveUserForm());
    EXPECT_TRUE(form()->Widget()->isVisible());
    db().exec("ALTER TABLE uf_away RENAME TO userforms");
    EXPECT_EQ(stored(), bytes);
}

TEST_F(Designer, FrmFilesRoundTripAndAFailedReadKeepsTheDesignedForm) {
    QTemporaryDir dir;
    const QString file = dir.filePath("form.frm");
    designer->SaveFormDialog = [&](const QString&) { return file; };
    designer->OpenFormDialog = [&](const QString& start) {
        EXPECT_EQ(start, file);  // starts where the last one was
        return file;
    };
    designer->itmSaveToFileClick();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    f.close();
    EXPECT_TRUE(text.startsWith("object UForm: TUForm"));
    EXPECT_TRUE(text.contains("Visible = True"));  // the file holds it shown

    const QByteArray bytes = surface()->WriteBaseControl();
    designer->FModified = true;
    designer->itmLoadFromFileClick();
    EXPECT_EQ(surface()->WriteBaseControl(), bytes);
    EXPECT_TRUE(designer->FModified);  // left as it was

    // Damaged text, an unknown class, a file of another component, no
    // stored form: nothing changes, and the box says in Russian what failed.
    ScopedMessageBoxes boxes;
    TUForm* kept = form();
    const struct {
        QByteArray text;
        QString said;
    } bad[] = {
        {"object UForm: TUForm\n  Left = \n", "Текст формы повреждён: ошибка в строке 3."},
        {"object UForm: TUForm\n  Left 5\nend\n", "Текст формы повреждён: ошибка в строке 2, ожидается \"=\"."},
        {"object UForm: TUForm\nobject X: TdxDBDateEdit\nend\nend\n",
         "Неизвестный класс компонента \"TdxDBDateEdit\": программа не может прочитать такой компонент."},
        {"object L: TLabel\nend\n", "Данные формы повреждены: это не сохранённая форма."},
    };
    for (const auto& b : bad) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b.text);
        f.close();
        boxes->clear();
        runFromTheLoop(designer->itmLoadFromFile);
        ASSERT_EQ(boxes->shown.size(), 1) << b.text.constData();
        EXPECT_EQ(boxes->lastText(), b.said);
        // The menu command's own guard showed it: nothing unwound through Qt to the event loop.
        EXPECT_EQ(TApplication::EscapedExceptions(), 0) << b.text.constData();
        EXPECT_EQ(form(), kept);
        EXPECT_EQ(surface()->BaseControl(), kept);
        EXPECT_EQ(surface()->WriteBaseControl(), bytes);
    }
    boxes->clear();
    designer->FFormType = 2;  // no list form stored
    runFromTheLoop(designer->itmOpen);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), "У журнала нет сохранённой формы списка: открывать нечего.");
    EXPECT_EQ(TApplication::EscapedExceptions(), 0);
    EXPECT_EQ(form(), kept);

    // A stored form cut short: damaged, and the form on screen unchanged.
    TDBStream(bytes.left(bytes.size() / 2)).SaveToDB("J`", " ", 2);
    boxes->clear();
    runFromTheLoop(designer->itmOpen);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_TRUE(boxes->lastText().startsWith("Сохранённая форма повреждена: форма не открыта. Форма на экране не "
                                             "изменена.\n\nStream read error"))
        << qPrintable(boxes->lastText());
    EXPECT_EQ(form(), kept);
    EXPECT_EQ(surface()->WriteBaseControl(), bytes);
}

TEST_F(Designer, TheCloseQuestionsThreeAnswers) {
    ScopedMessageBoxes boxes;
    // Unchanged: closes without a question.
    designer->FModified = false;
    bool can = false;
    designer->FormCloseQuery(can);
    EXPECT_TRUE(can);
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(surface()->BaseControl(), form());

    designer->FModified = true;
    boxes->answers = {mrCancel};
    EXPECT_FALSE(designer->close());
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Сохранить изменения?");
    EXPECT_EQ(boxes->shown[0].caption, "Подтвердите");
    EXPECT_EQ(boxes->shown[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Question);
    EXPECT_TRUE(designer->isVisible() || !designer->testAttribute(Qt::WA_WState_ExplicitShowHide));

    boxes->answers = {mrNo};
    can = false;
    designer->FormCloseQuery(can);
    EXPECT_TRUE(can);
    EXPECT_EQ(surface()->BaseControl(), nullptr);
    EXPECT_TRUE(stored().isEmpty());  // No stores nothing

    surface()->SetBaseControl(form());
    boxes->answers = {mrYes};
    can = false;
    designer->FormCloseQuery(can);
    EXPECT_TRUE(can);
    EXPECT_EQ(surface()->BaseControl(), nullptr);
    EXPECT_FALSE(stored().isEmpty());
    EXPECT_FALSE(designer->FModified);
}

TEST_F(Designer, EscShowsTheFormsRowsAndClosingTheDesignedFormIsClosingTheDesigner) {
    surface()->SelectControl(find<TPanel>(form(), "Panel1"));
    keyOn(form(), Qt::Key_Escape);
    EXPECT_EQ(surface()->SelectedCount(), 0);
    EXPECT_EQ(designer->FSelected.get(), form());
    EXPECT_EQ(chosen, form());

    // The designed form's window closed by the window system (Alt+F4 on it,
    // the usual state after Ctrl+S) or through the form: the designer's
    // close with its save question. Cancel keeps both open.
    ScopedMessageBoxes boxes;
    designer->FModified = true;
    boxes->answers = {mrCancel};
    form()->Window()->close();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->lastText(), "Сохранить изменения?");
    EXPECT_TRUE(form()->Widget()->isVisible());
    EXPECT_EQ(surface()->BaseControl(), form());

    // No: the designer closes, the form goes with it, nothing is stored.
    boxes->answers = {mrNo};
    form()->Close();
    ASSERT_EQ(boxes->shown.size(), 2);
    ASSERT_FALSE(designer.isNull());
    EXPECT_FALSE(form()->Widget()->isVisible());
    EXPECT_EQ(surface()->BaseControl(), nullptr);
    EXPECT_TRUE(stored().isEmpty());
}

class DesignerOverTheMainWindow : public FormsPageSuite {};

// A form stored with "Сохранить" is listed on the main window's forms page
// once the designer closes, though the close asks nothing.
TEST_F(DesignerOverTheMainWindow, AFormStoredWithSaveIsListedWhenTheDesignerCloses) {
    ScopedMessageBoxes boxes;
    select(root);
    const QString listed = QStringLiteral("Журнал - ") + FormTypeNames[1];
    ASSERT_EQ(formsRow(listed), -1);
    CurFormType = 1;
    OpenDesignerWindow(std::make_unique<TUForm>(), root, 1, false);
    QPointer<TDesignForm> designer = DesignForm;
    ASSERT_TRUE(designer);
    EXPECT_TRUE(w->isHidden());
    designer->SaveTBClick();
    EXPECT_TRUE(designer->close());
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_FALSE(w->isHidden());
    EXPECT_GE(formsRow(listed), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(designer.isNull());
}

// The designer opened as the tool opens it (forms page, creation wizard),
// with its inspector, over a journal whose stored edit and list forms differ
// by caption, and records in the root journal and its sub-journal.
class DesignerOnTheDesktop : public FormsPageSuite {
protected:
    void SetUp() override {
        FormsPageSuite::SetUp();
        FormDesignerHook = OpenDesignerWindow;
        JoinInspectorToDesigner();
        TUForm edit;
        edit.SetCaption("Правка");
        storeForm(edit, "J`", 1);
        TUForm list;
        list.SetCaption("Список");
        auto* grid = new TUGrid(&list);
        grid->SetName("UGrid");
        grid->SetParent(&list);
        storeForm(list, "J`", 2);
        db().exec("INSERT INTO coretable (recid, fullpath, object) VALUES (1, 'J`', 'насос'), (2, 'J`S`', 'клапан')");
        select(root);
    }
    void TearDown() override {
        if (QPointer<TDesignForm> d = DesignForm) {
            d->FModified = false;
            d->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            delete d.data();
        }
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == "Список") top->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        InspectorLink = TInspectorLink();
        FormsPageSuite::TearDown();
    }
    static QString storedCaption(const char* path, int kind) {
        TDBStream s;
        s.LoadFromDB(path, " ", kind);
        std::unique_ptr<TComponent> read = ReadComponent(s.Bytes());
        auto* form = dynamic_cast<TUForm*>(read.get());
        return form ? form->Caption() : QString("<none>");
    }
    // "Изменить форму" on the row of the kind (1 edit form, 2 list form).
    void designStored(int kind) {
        select(root);
        w->StringGrid2->SetRow(kind - 1);
        w->EditFormBtnClick();
    }
    // The wizard from "Добавить форму" on the journal, through to the
    // designer: an edit form ("Одна запись") with one field.
    void designNew(TdxTreeListNode* journal, TdxTreeListNode* selectedMeanwhile = nullptr) {
        select(journal);
        w->AddFormBtnClick();
        if (selectedMeanwhile) select(selectedMeanwhile);
        wizard->RadioGroup1Items->button(0)->click();
        wizard->nxtButton->click();
        if (wizard->FieldsList1->count() == 0) return;
        wizard->FieldsList1->setCurrentRow(0);
        wizard->Button6->click();
        wizard->endButton->click();
    }
    static QStringList valueList(int list) { return oiForm->OI->FValueLists->GetPickColumn(list)->Items; }
    static QWidget* testedList() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == "Список") return top;
        return nullptr;
    }
};

// With the wizard left open beside a designer, neither the wizard nor the
// forms page opens a second designer, and the designer stores the kind and
// journal it was opened for, whatever the current-journal globals say.
TEST_F(DesignerOnTheDesktop, OneDesignerAtATimeStoringItsOwnKindAndJournal) {
    ScopedMessageBoxes boxes;
    designStored(1);
    QPointer<TDesignForm> first = DesignForm;
    ASSERT_TRUE(first);
    QPointer<ToiForm> inspector = oiForm;
    ASSERT_TRUE(inspector);
    EXPECT_EQ(first->FForm->Caption(), "Правка");
    EXPECT_TRUE(w->isHidden());

    // The wizard, left open, tries a list form of the sub-journal; the forms
    // page and the program's own opener try too.
    wizard->ShowFor(sub);
    wizard->RadioGroup1Items->button(1)->click();
    wizard->nxtButton->click();
    EXPECT_EQ(wizard->Pages->currentWidget(), wizard->FirstPanel);
    EXPECT_EQ(wizard->FieldsList1->count(), 0);
    OpenDesignerWindow(std::make_unique<TUForm>(), sub, 2, true);
    w->StringGrid2->SetRow(1);
    w->EditFormBtnClick();
    ASSERT_EQ(boxes->shown.size(), 3);
    for (const MessageRequest& m : boxes->shown) {
        EXPECT_EQ(m.caption, "Информация");
        EXPECT_EQ(m.text, "Дизайнер форм уже открыт. Закройте его, чтобы открыть в дизайнере другую форму.");
    }
    EXPECT_EQ(DesignForm, first.data());
    EXPECT_EQ(oiForm, inspector.data());

    // Whatever was chosen meanwhile, "Сохранить" stores the root's edit form.
    select(sub);
    CurFormType = 2;
    first->FForm->SetCaption("Правка 2");
    first->SaveTBClick();
    EXPECT_EQ(storedCaption("J`", 1), "Правка 2");
    EXPECT_EQ(storedCaption("J`", 2), "Список");
    EXPECT_EQ(db().scalar("select count(*) from userforms where fullpath <> 'J`'"), "0");
    // "Открыть" reads that form again.
    first->FForm->SetCaption("не сохранено");
    first->OpenTBClick();
    EXPECT_EQ(first->FForm->Caption(), "Правка 2");

    // Closed, it releases its own inspector and shows the main window; then
    // the wizard opens a designer for its journal and kind.
    EXPECT_TRUE(first->close());
    EXPECT_FALSE(w->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(inspector.isNull());
    boxes->clear();
    designNew(sub);
    ASSERT_TRUE(DesignForm);
    EXPECT_EQ(DesignForm->FFormType, 1);
    EXPECT_EQ(DesignForm->FJournalPath, "J`S`");
    ASSERT_TRUE(oiForm);
    EXPECT_EQ(oiForm->FForm, DesignForm->FForm.get());
    CurFormType = 2;
    DesignForm->SaveTBClick();
    EXPECT_EQ(db().column("select fullpath || rtype from userforms order by 1"),
              (QStringList{"J`1", "J`2", "J`S`1"}));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// The inspector's field lists are the designed journal's, even when another
// journal with other columns was selected after the wizard was opened.
TEST_F(DesignerOnTheDesktop, TheInspectorsFieldListsAreTheDesignedJournals) {
    ScopedMessageBoxes boxes;
    dm->InsertMags("Другой", "K`", "Другой`", 0);
    db().exec("UPDATE mags SET exttable = 'KT' WHERE fullpath = 'K`'");
    dm->CreateUT("KT");
    db().exec("ALTER TABLE kt ADD kfield INTEGER");
    TdxTreeListNode* other = AddJournalNode(*w->MagTree, nullptr, "K`", "JT", "Другой", kOpenToAll);
    other->DataAs<TInfo>()->ExtTable = "KT";
    designNew(root, other);
    ASSERT_TRUE(oiForm);
    EXPECT_TRUE(valueList(vlFields).contains("amount"));
    EXPECT_TRUE(valueList(vlSummaryFields).contains("amount"));
    EXPECT_FALSE(valueList(vlFields).contains("kfield"));
    EXPECT_EQ(DesignForm->FJournalPath, "J`");
    // Loading the form again (Open) reads the same journal's fields.
    DesignForm->SaveTBClick();
    DesignForm->OpenTBClick();
    EXPECT_TRUE(valueList(vlFields).contains("amount"));
    EXPECT_FALSE(valueList(vlFields).contains("kfield"));
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// A list form under test keeps its records while a designer is opened from
// the forms page or the wizard, while the inspector reads the fields and
// binds a data field, and after the designer closes.
TEST_F(DesignerOnTheDesktop, ATestedListFormKeepsItsRecordsUnderTheDesigner) {
    ScopedMessageBoxes boxes;
    w->StringGrid2->SetRow(1);
    w->LookFormBtnClick();
    ASSERT_NE(testedList(), nullptr);
    TPgQuery* records = dm->GRQuery;
    ASSERT_TRUE(records->Active());
    ASSERT_EQ(records->RecordCount(), 2);
    records->Last();
    auto keeps = [&](const char* step) {
        EXPECT_EQ(dm->GRQuery, records) << step;
        EXPECT_TRUE(records->Active()) << step;
        EXPECT_EQ(records->RecordCount(), 2) << step;
        EXPECT_EQ(records->FieldByName("object")->AsString(), "клапан") << step;
    };
    // The wizard's field list, then the designer it opens.
    select(root);
    w->AddFormBtnClick();
    wizard->RadioGroup1Items->button(0)->click();
    wizard->nxtButton->click();
    keeps("wizard fields");
    wizard->FieldsList1->setCurrentRow(0);
    wizard->Button6->click();
    wizard->endButton->click();
    keeps("designer from the wizard");
    ASSERT_TRUE(DesignForm);
    EXPECT_FALSE(valueList(vlFields).isEmpty());
    // A data field set in the inspector.
    auto* edit = dynamic_cast<TControl*>(DesignForm->FForm->FindComponent("ScrollBox1"));
    ASSERT_NE(edit, nullptr);
    ApplyDataField(edit, 0);
    keeps("data field applied");
    DesignForm->FModified = false;
    DesignForm->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    keeps("designer closed");
    // And a designer from the forms page.
    designStored(1);
    keeps("designer from the forms page");
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// Ctrl+S and Ctrl+O answer while the designed form has the focus; storing
// leaves the form where the user put it; after undo the inspector's list
// names what it shows.
TEST_F(DesignerOnTheDesktop, KeysOnTheDesignedFormPlacementAndTheListAfterUndo) {
    ScopedMessageBoxes boxes;
    designStored(1);
    TDesignForm* d = DesignForm;
    ASSERT_TRUE(d);
    QWidget* window = d->FForm->Window();
    window->move(37, 45);
    const QPoint at = window->pos();
    QApplication::setActiveWindow(window);
    d->FForm->SetCaption("по Ctrl+S");
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(storedCaption("J`", 1), "по Ctrl+S");
    EXPECT_FALSE(d->FModified);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), at);

    d->FForm->SetCaption("изменено");
    window = d->FForm->Window();
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(d->FForm->Caption(), "по Ctrl+S");

    // Two panels inserted, the second selected; undoing both leaves nothing
    // of them to inspect, and the list turns to the form with its rows.
    for (int i = 0; i < 2; ++i) {
        d->BPanel->setChecked(true);
        clickAt(d->FForm, QPoint(16 + 80 * i, 16));
    }
    ASSERT_NE(d->FSelected.get(), nullptr);
    ASSERT_NE(d->FSelected.get(), d->FForm.get());
    for (int i = 0; i < 2 && d->RTDesigner1->CanUndo(); ++i) d->UndoBtnClick();
    auto listed = [&] { return oiForm->EntryComponent(oiForm->ComboBox1->currentIndex()); };
    EXPECT_EQ(d->Inspected(), d->FForm.get());
    EXPECT_EQ(listed(), d->FForm.get());
    EXPECT_EQ(oiForm->DreamOI->Object(), d->FForm.get());
    // A control selected again is what the list names after an undo that keeps it.
    d->BPanel->setChecked(true);
    clickAt(d->FForm, QPoint(16, 16));
    TControl* panel = d->FSelected;
    d->BLabel->setChecked(true);
    clickAt(d->FForm, QPoint(120, 16));
    d->RTDesigner1->ClearSelection();
    d->RTDesigner1->SelectControl(panel);
    d->UndoBtnClick();  // the label goes
    EXPECT_EQ(d->Inspected(), panel);
    EXPECT_EQ(listed(), panel);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// A form the designer could not open again is refused on saving, in
// Russian, before anything is written: the copy stored before and the
// ".frm" file saved before stay as they were.
TEST_F(Designer, AFormOfMoreObjectsThanAReaderTakesIsNotSaved) {
    designer->SaveTBClick();
    const QByteArray bytes = stored();
    QTemporaryDir dir;
    const QString file = dir.filePath("form.frm");
    designer->SaveFormDialog = [&](const QString&) { return file; };
    designer->itmSaveToFileClick();
    auto fileText = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray text = fileText();
    ASSERT_FALSE(text.isEmpty());
    for (int i = 0; i < kMaxStreamObjects; ++i) {
        auto* label = new TLabel(form());
        label->SetName(QStringLiteral("Extra%1").arg(i));
        label->SetParent(form());
    }
    const QString refused = QStringLiteral("Сохранение невозможно: объектов больше 10000. "
                                           "Сохранённое не удалось бы прочитать.");
    for (const auto& save : {std::function<void()>([&] { designer->SaveUserForm(); }),
                             std::function<void()>([&] { designer->itmSaveToFileClick(); })}) {
        try {
            save();
            ADD_FAILURE() << "saved";
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.message(), refused);
        }
    }
    EXPECT_TRUE(form()->Widget()->isVisible());
    EXPECT_EQ(stored(), bytes);
    EXPECT_EQ(fileText(), text);
}
