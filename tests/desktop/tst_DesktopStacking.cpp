// Dialogs over stay-on-top windows on a real X server with a window manager
// (Xvfb and openbox, started here): the designed form, the inspector and a
// tested list form stay on top, and every modal window opened meanwhile (a
// message box, the colour, font and file dialogs, the record window, the
// progress window of a long report build) must be stacked above them by the
// window manager and take a real click.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "forms/ColorUnit.h"
#include "forms/DesignUnit.h"
#include "forms/MagCtrls.h"
#include "forms/oiUnit.h"
#include "forms/PicDialogUnit.h"
#include "journal/MagCommon.h"
#include "forms/RepUnit.h"
#include "forms/RepUnit_funcs.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/designer/DesignerForm.h"
#include "platform/report/designer/ReportDesigner.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/model/Views.h"
#include "platform/report/render/BuildProgress.h"
#include "platform/report/render/Preview.h"
#include "platform/ui/Application.h"
#include "platform/classes/Graphics.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgConnection.h"
#include "tests/app/ToolWindows.h"
#include "tests/forms/FormsPageFixture.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/RecordFixture.h"
#include "tests/desktop/XSession.h"

using namespace desktop;

namespace {
// --- what the window manager shows ------------------------------------------------------------

// Client windows from the bottom up, as the window manager stacks them.
QList<quint64> stacking() {
    const QString out = run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    QList<quint64> ids;
    for (const QString& part : out.section(u'#', 1).split(u',', Qt::SkipEmptyParts)) ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}

quint64 activeWindow() {
    return run("xprop", {"-root", "_NET_ACTIVE_WINDOW"}).section(u'#', 1).section(u',', 0, 0).trimmed().toULongLong(nullptr, 16);
}

struct Seen {
    QString title;            // the modal window's
    int position = -1;        // in the stacking order, from the bottom
    QList<int> onTop;         // the stay-on-top windows' positions
    bool active = false;      // the window manager gave it the input
    bool closedByClick = false;
    QList<quint64> stack;     // the whole stacking order, from the bottom
};

int positionOf(const QList<quint64>& stack, const QWidget* w) { return w ? int(stack.indexOf(w->winId())) : -1; }

QAbstractButton* buttonIn(QWidget* window, const QString& text) {
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && QString(b->text()).remove(u'&') == text) return b;
    return nullptr;
}

// Runs `open`, which blocks in a modal window; once the window manager has
// mapped that window, notes where it stacks it against the stay-on-top
// windows and clicks `button` in it through the X server (xdotool), which
// must close it. A modal window already up before `open` is not the one
// `open` opened. `first`, when given, works in the window before that.
Seen whileModal(const std::function<void()>& open, const QString& button, const QList<QWidget*>& stayOnTop,
                const QString& shot, const std::function<void(QWidget*)>& first = {}) {
    Seen seen;
    QPointer<QWidget> before = QApplication::activeModalWidget();
    QPointer<QWidget> modal;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setInterval(50);
    int phase = 0;
    bool forced = false;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (phase == 0) {
            modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || modal == before) {
                if (clock.elapsed() > 10000) timer.stop();
                return;
            }
            phase = 1;
            timer.stop();
            pause(600);  // mapped, placed and focused by the window manager
            if (first && modal) {
                first(modal);
                pause(600);
            }
            if (!modal) return;
            seen.title = modal->windowTitle();
            const QList<quint64> ids = stacking();
            seen.stack = ids;
            seen.position = int(ids.indexOf(modal->winId()));
            for (QWidget* w : stayOnTop)
                if (w && w->isVisible()) seen.onTop << int(ids.indexOf(w->winId()));
            if (qEnvironmentVariableIsSet("JA_DESKTOP_DEBUG")) {
                QWindow* tp = modal->windowHandle()->transientParent();
                fprintf(stderr, "modal %llx tp %llx stack:", (unsigned long long)modal->winId(), tp ? (unsigned long long)tp->winId() : 0ull);
                for (quint64 id : ids) fprintf(stderr, " %llx", (unsigned long long)id);
                fprintf(stderr, "\n");
            }
            const quint64 active = activeWindow();
            seen.active = active == modal->winId();
            screenshot(shot);
            QAbstractButton* b = buttonIn(modal, button);
            if (b) {
                const QPoint at = b->mapToGlobal(b->rect().center());
                run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
            }
            clock.restart();
            phase = 2;
            timer.start();
            return;
        }
        if (!modal || !modal->isVisible()) {
            timer.stop();
            return;
        }
        if (clock.elapsed() > 3000) {
            // The click went elsewhere: close it, so the test goes on.
            forced = true;
            timer.stop();
            if (auto* d = qobject_cast<QDialog*>(modal.data())) d->reject();
            else modal->close();
        }
    });
    timer.start();
    open();
    timer.stop();
    // The click closed it when the run ended after the click, unforced.
    seen.closedByClick = phase == 2 && !forced;
    return seen;
}

// Starts something that opens a modal window later, through the X server
// (a key or a click), and turns the event loop until that window has come and
// gone, or long after it would have.
void untilModalCameAndWent(const std::function<void()>& start) {
    QPointer<QWidget> before = QApplication::activeModalWidget();
    bool came = false;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        came |= m && m != before;
    });
    watch.start();
    start();
    QElapsedTimer t;
    t.start();
    while (!came && t.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void expectAbove(const Seen& s, const char* what) {
    ASSERT_GE(s.position, 0) << what << ": not mapped";
    ASSERT_FALSE(s.onTop.isEmpty()) << what;
    for (int p : s.onTop) {
        EXPECT_GE(p, 0) << what;
        EXPECT_GT(s.position, p) << what << " \"" << s.title.toStdString() << "\" is beneath a stay-on-top window";
    }
    EXPECT_TRUE(s.active) << what << " did not get the input";
    EXPECT_TRUE(s.closedByClick) << what << " did not take the click";
}
}  // namespace

// The designer with its stay-on-top designed form and inspector.
class DesktopDesigner : public ::testing::Test {
protected:
    void SetUp() override {
        if (!session()->why.isEmpty()) GTEST_SKIP() << session()->why.toStdString();
        RegisterUFormVocabulary();
        JoinInspectorToDesigner();
        colors = new TColorDlg;
        designer = new TDesignForm;
        auto* form = new TUForm;
        form->SetName("UForm");
        form->SetCaption("Проектируемая форма");
        form->SetBounds(0, 0, 900, 700);
        designer->SetDesignedForm(form);
        designer->show();
        designer->FForm->Window()->raise();
        designer->FForm->Window()->activateWindow();
        pause(800);
    }
    void TearDown() override {
        if (designer) {
            designer->FModified = false;
            delete designer.data();
        }
        delete colors.data();
        InspectorLink = TInspectorLink();
        pause(200);
    }
    QList<QWidget*> onTop() const { return {designer->FForm->Window(), oiForm}; }

    QPointer<TDesignForm> designer;
    QPointer<TColorDlg> colors;
};

TEST_F(DesktopDesigner, EveryDialogOfTheDesignerOpensAboveItsStayOnTopWindows) {
    ASSERT_TRUE(designer->FForm->Window()->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_TRUE(oiForm && (oiForm->windowFlags() & Qt::WindowStaysOnTopHint));

    // The close question, answered "Отмена": the designer stays open.
    designer->FModified = true;
    Seen question = whileModal([&] { designer->close(); }, "Отмена", onTop(), "close-question");
    expectAbove(question, "the close question");
    EXPECT_EQ(question.title, "Подтвердите");
    EXPECT_TRUE(designer->isVisible());
    designer->FModified = false;

    // An error box of the designer.
    Seen error = whileModal([] { MessageBoxes::Error("Ошибка при сохранении"); }, "OK", onTop(), "error-box");
    expectAbove(error, "an error box");

    Seen colour = whileModal([&] { colors->Execute(clRed); }, "Отказ", onTop(), "colour-dialog");
    expectAbove(colour, "the colour dialog");

    // The font dialog from the inspector, activated last.
    oiForm->raise();
    oiForm->activateWindow();
    pause(300);
    TFont font;
    Seen fonts = whileModal([&] { oiForm->EditFont(font); }, "Cancel", onTop(), "font-dialog");
    expectAbove(fonts, "the font dialog");

    // "Сохранить в файле..." from the designer's own menu: the designer's
    // window is active, the stay-on-top windows are still above it.
    designer->raise();
    designer->activateWindow();
    pause(300);
    Seen file = whileModal([&] { designer->itmSaveToFileClick(); }, "Cancel", onTop(), "file-dialog");
    expectAbove(file, "the file dialog");
}

// Alt+F4 on the designed form, the active window after Ctrl+S, reaches the
// designer through the window manager: its save question comes up above the
// form, and "Отмена" keeps both open.
TEST_F(DesktopDesigner, AltF4OnTheDesignedFormAsksTheDesignersCloseQuestion) {
    designer->FModified = true;
    QWidget* form = designer->FForm->Window();
    form->raise();
    form->activateWindow();
    pause(400);
    ASSERT_EQ(activeWindow(), form->winId());
    Seen question = whileModal(
        [] { untilModalCameAndWent([] { run("xdotool", {"key", "--clearmodifiers", "alt+F4"}); }); },
        "Отмена", onTop(), "alt-f4-question");
    expectAbove(question, "the close question after Alt+F4");
    EXPECT_EQ(question.title, "Подтвердите");
    EXPECT_TRUE(designer->isVisible());
    EXPECT_TRUE(form->isVisible());
    designer->FModified = false;
}

// "Изображение": a picture loaded through the file dialog (its "Open"
// clicked through the X server), then the first click on "OK" closes the
// picture dialog with OK; the file dialog opens above the picture dialog and
// the picture dialog above the stay-on-top windows it was opened from.
static void loadPictureAndOk(const QList<QWidget*>& onTop, const QString& shot) {
    QTemporaryDir dir;
    const QString file = dir.filePath("picture.bmp");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(file, "BMP"));
    TPicture picture;
    DlgPicture = &picture;
    bool ok = false;
    Seen opened;
    Seen pictureDialog = whileModal(
        [&] { ok = ShowPicDialog(); }, "OK", onTop, shot,
        [&](QWidget* dialog) {
            auto* pic = dynamic_cast<TPicDialog*>(dialog);
            ASSERT_NE(pic, nullptr);
            opened = whileModal([&] { untilModalCameAndWent([&] { clickAt(pic->LoadBtn); }); }, "Open", {dialog},
                                shot + "-file", [&](QWidget* fileDialog) {
                                    // The name typed into the dialog's own name box.
                                    auto* name = fileDialog->findChild<QLineEdit*>("fileNameEdit");
                                    ASSERT_NE(name, nullptr);
                                    name->setText(file);
                                    pause(200);
                                });
        });
    DlgPicture = nullptr;
    expectAbove(opened, "the picture's file dialog");
    EXPECT_FALSE(picture.Empty()) << "the picture was not loaded";
    expectAbove(pictureDialog, "the picture dialog after loading");
    EXPECT_TRUE(ok) << "the first OK did not close the picture dialog with OK";
}

// From the inspector of the designer.
TEST_F(DesktopDesigner, TheFirstOkAfterLoadingAPictureClosesThePictureDialog) {
    oiForm->raise();
    oiForm->activateWindow();
    pause(300);
    loadPictureAndOk(onTop(), "picture-dialog");
}

// From a form under test that is itself modal and stays on top, as a tested
// edit form with a picture field is.
TEST(DesktopTestedEditForm, TheFirstOkAfterLoadingAPictureClosesThePictureDialog) {
    if (!session()->why.isEmpty()) GTEST_SKIP() << session()->why.toStdString();
    QDialog form(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    form.setWindowTitle("Проверяемая форма");
    form.resize(700, 500);
    QTimer::singleShot(0, [&] {
        pause(600);
        loadPictureAndOk({&form}, "picture-over-modal-form");
        form.reject();
    });
    form.exec();
}

// A list form under test stays on top beside the main window; the record
// window that a double click on its grid opens comes above it.
class DesktopTestedForm : public RecordSuite {
protected:
    void SetUp() override {
        if (!session()->why.isEmpty()) GTEST_SKIP() << session()->why.toStdString();
        RecordSuite::SetUp();
    }
};

TEST_F(DesktopTestedForm, TheRecordWindowOpensAboveATestedListForm) {
    ScopedMessageBoxes boxes;
    auto* list = new TUForm;
    list->SetCaption("Список");
    list->SetFormStyle(fsStayOnTop);
    list->SetBounds(0, 0, 1000, 800);
    list->FCloseAction = caFree;
    list->FNode = sub;
    list->SetUDataSet(dm->GRQuery);
    list->Show();
    QPointer<QWidget> window = list->Window();
    window->activateWindow();
    pause(800);
    Seen record = whileModal([] { ShowGridRecord(); }, "Отмена", {window}, "record-window");
    expectAbove(record, "the record window");
    EXPECT_EQ(record.title, "Просмотр записи");
    delete list;
}

// The wizard's report road: the main window and the wizard are up, the
// report designer runs modally above them, and saving the new report asks
// for its name in the name dialog, which the program makes with the main
// window as its parent. The name dialog comes above the designer and takes
// the click; the designer stays above the main window and the wizard, also
// once the name dialog has closed.
class DesktopReportDesigner : public FormsPageSuite {
protected:
    void SetUp() override {
        if (!session()->why.isEmpty()) GTEST_SKIP() << session()->why.toStdString();
        FormsPageSuite::SetUp();
        // As at start-up: the name dialog belongs to the main window.
        repName.reset();
        repName.reset(new TRepName(w.get()));
        RegisterJournalReportFunctions();
        RegisterJournalDataSets(dm.get());
        select(sub);
        CurMagPath = "J`S`";
        w->show();
        pause(600);
    }
    void TearDown() override {
        if (!session()->why.isEmpty()) return;
        ReportExists = false;
        frDataSets().RemoveModule(dm.get());
        FormsPageSuite::TearDown();
        pause(200);
    }
};

TEST_F(DesktopReportDesigner, SavingANewReportKeepsTheNameDialogAndTheDesignerAboveTheMainWindowAndTheWizard) {
    ScopedMessageBoxes boxes;
    wizard->ShowFor(sub);
    pause(600);
    wizard->RadioGroup1Items->button(2)->click();

    QPointer<TfrDesignerForm> designer;
    QList<quint64> designing, afterName;
    quint64 activeAfterName = 0, designerId = 0;
    Seen name;
    bool stored = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        designer = dynamic_cast<TfrDesignerForm*>(QApplication::activeModalWidget());
        if (!designer || !designer->isVisible()) return;
        poll.stop();
        designerId = designer->winId();
        pause(600);
        designing = stacking();
        repName->ReportName = QStringLiteral("Сводка за смену");
        name = whileModal([&] { stored = designer->SaveReport(); }, "OK", {designer}, "report-name");
        pause(800);
        afterName = stacking();
        activeAfterName = activeWindow();
        screenshot("report-designer-after-name");
        designer->close();
    });
    poll.start();
    wizard->nxtButton->click();  // runs the designer modally
    poll.stop();

    ASSERT_FALSE(designing.isEmpty()) << "the report designer did not open";
    const auto expectDesignerOnTop = [&](const QList<quint64>& stack, const QString& when) {
        const int at = int(stack.indexOf(designerId));
        ASSERT_GE(at, 0) << when.toStdString();
        EXPECT_GT(at, positionOf(stack, w.get())) << "the main window is above the designer " << when.toStdString();
        EXPECT_GT(at, positionOf(stack, wizard.get())) << "the wizard is above the designer " << when.toStdString();
    };
    ASSERT_GE(name.position, 0) << "the name dialog was not mapped";
    EXPECT_EQ(name.title, "Название отчета");
    expectAbove(name, "the name dialog");
    expectDesignerOnTop(designing, "while designing");
    expectDesignerOnTop(name.stack, "while the name is asked");
    expectDesignerOnTop(afterName, "after the name dialog closed");
    EXPECT_EQ(activeAfterName, designerId) << "the designer did not get the input back";
    EXPECT_TRUE(stored);
    EXPECT_EQ(db().scalar("SELECT count(*) FROM userforms WHERE fullpath = 'J`S`' AND rtype = 3 "
                          "AND trim(formname) = 'Сводка за смену'").toInt(), 1);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// A long build from the report designer: after about a second its progress
// window comes up above the designer with the pages built so far, takes the
// input, and "Отмена" clicked through the X server ends the build at once;
// no preview opens and the designer stays.
TEST(DesktopReportBuild, TheProgressWindowOfALongBuildComesAboveTheDesignerAndItsCancelEndsTheBuild) {
    if (!session()->why.isEmpty()) GTEST_SKIP() << session()->why.toStdString();
    ScopedMessageBoxes boxes;
    // Thousands of records with a text of ten thousand operators each: far
    // longer than the second before the window shows.
    MemoryTestDataSet rows{{{"NAME", ftString, 20}}};
    for (int i = 1; i <= 5000; ++i) rows.AddRow({QStringLiteral("R%1").arg(i)});
    rows.Open();
    frDataSets().Add("T.Rows", &rows);
    TfrReport report;
    report.ShowDialogs = false;
    auto* page = new TfrPage(&report);
    page->SetName("Page1");
    auto* md = new TfrBand(&report);
    md->SetName("Records");
    md->BandType = btMasterData;
    md->Height = 20;
    md->DataSet = "T.Rows";
    md->SetParent(page);
    auto* memo = new TfrMemoView(&report);
    memo->SetName("Operators");
    memo->Memo.SetText("[NAME] [" + QString("1+").repeated(10000) + "1]");
    memo->Width = 400;
    memo->Height = 20;
    memo->SetParent(md);
    TfrDesigner designer;

    QPointer<TfrDesignerForm> form;
    Seen progress;
    QString pagesShown;
    int previews = 0;
    QTimer previewGuard;  // a preview that opens all the same is closed
    QObject::connect(&previewGuard, &QTimer::timeout, [&] {
        if (auto* p = dynamic_cast<TfrPreviewForm*>(QApplication::activeModalWidget())) {
            ++previews;
            p->reject();
        }
    });
    previewGuard.start(50);
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        form = dynamic_cast<TfrDesignerForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible()) return;
        poll.stop();
        pause(600);
        progress = whileModal([&] { form->actPreview->trigger(); }, "Отмена", {form}, "build-progress",
                              [&](QWidget* window) {
                                  if (auto* f = dynamic_cast<TfrProgressForm*>(window)) pagesShown = f->Label->text();
                              });
        if (form) form->close();
    });
    poll.start();
    report.DesignReport();
    poll.stop();
    previewGuard.stop();
    frDataSets().Remove("T.Rows");

    EXPECT_EQ(progress.title, "Построение отчета");
    expectAbove(progress, "the progress window");
    EXPECT_TRUE(pagesShown.startsWith("Построено страниц: ")) << pagesShown.toStdString();
    EXPECT_EQ(previews, 0);
    EXPECT_EQ(report.PreparedReport().PageCount(), 0);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

// Started with a password, the connection dialog connects by itself and
// closes at once, before the window manager has finished bringing it up. The
// keyboard is the main window's afterwards: Ctrl+L typed through the X
// server opens the dialog again. Round after round, as the race between the
// dialog's closing and its coming up differs each time.
class DesktopStartUp : public DbSuite {};

TEST_F(DesktopStartUp, AfterTheConnectionDialogConnectedByItselfKeysReachTheMainWindow) {
    if (!session()->why.isEmpty()) GTEST_SKIP() << session()->why.toStdString();
    ToolWindows::dropTables(db());
    ScopedMessageBoxes boxes;  // the missing tables' warning
    ToolWindows w;
    TConnect* connect = Connect;
    connect->Arguments = ToolWindows::args(db());
    const auto until = [](const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) pause(50);
        return done();
    };
    w.main->show();  // connecting is the first thing it does
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(until([&] { return DM->Server->Connected() && !connect->isVisible(); }, 10000))
            << "round " << round << ": did not connect by itself";
        pause(800);
        run("xdotool", {"key", "ctrl+l"});
        EXPECT_TRUE(until([&] { return connect->isVisible(); }, 3000))
            << "round " << round << ": Ctrl+L did not reach the main window";
        if (!connect->isVisible()) break;
        screenshot(QString("connect-again-%1").arg(round));
        connect->btnCloseClick();
        pause(300);
        connect->Present();  // connects by itself again, as at start-up
    }
}

// A database with lists the connection cannot read: connecting says so in
// one box that gets the input, then the main window has it; a list named
// again when it comes into view leaves its panel in front when the box
// closes, instead of the activation turning the window to the journals.
TEST_F(DesktopStartUp, UnreadableListsAreNamedAndTheToolStaysUsable) {
    if (!session()->why.isEmpty()) GTEST_SKIP() << session()->why.toStdString();
    ToolWindows::createSystemTables(db());
    ToolWindows::fillWithUnreadableLists(db());
    ToolWindows w;
    Connect->Arguments = ToolWindows::args(db());
    Seen warned = whileModal(
        [&] {
            w.main->show();  // connects by itself; the warning ends connecting
            QElapsedTimer t;
            t.start();
            while ((!DM->Server->Connected() || Connect->isVisible() || QApplication::activeModalWidget()) &&
                   t.elapsed() < 15000)
                pause(50);
        },
        "OK", {}, "unreadable-lists");
    EXPECT_EQ(warned.title, "Внимание");
    EXPECT_TRUE(warned.active) << "the warning did not get the input";
    EXPECT_TRUE(warned.closedByClick);
    pause(800);
    EXPECT_FALSE(Connect->isVisible());
    EXPECT_EQ(activeWindow(), w.main->winId()) << "the main window did not get the input back";
    EXPECT_EQ(w.main->MagTree->AbsoluteCount(), 2);

    Seen again = whileModal([&] { clickAt(w.main->SpeedButton6); pause(1500); }, "OK", {}, "unreadable-equipment");
    EXPECT_EQ(again.title, "Ошибка");
    EXPECT_TRUE(again.closedByClick);
    pause(800);
    EXPECT_EQ(w.main->panels->currentWidget(), w.main->pnlReferences);
}

int main(int argc, char** argv) { return RunDesktopTests(argc, argv, "tst_DesktopStacking"); }
