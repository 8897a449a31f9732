// The colour dialog with its colour list, the picture dialog behind the
// picture button, and the list-items window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "forms/ColorUnit.h"
#include "forms/ItemsUnit.h"
#include "forms/MagCtrls.h"
#include "forms/PicDialogUnit.h"
#include "forms/STColors.h"
#include "journal/MagCommon.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/Pictures.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/QtPrint.h"
#include "tests/support/ScriptedMessageBox.h"

namespace {
// Runs Action on the next modal dialog of class T once it is shown.
template <class T>
void whenModal(std::function<void(T&)> action) {
    // The timer is created with no parent and started with interval zero, so it ticks on each pass
    // of any event loop, including the nested loop that a modal exec() runs. The caller must
    // therefore arm it before the blocking Execute, exec or Click.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        // Until a modal widget of class T is active, each tick returns here and the timer keeps
        // polling.
        auto* dlg = dynamic_cast<T*>(QApplication::activeModalWidget());
        if (!dlg) return;
        // The timer is stopped and released before the action runs, so the action runs once even
        // when it spins the event loop itself, for example by clicking OK.
        timer->stop();
        timer->deleteLater();
        action(*dlg);
    });
    timer->start(0);
}

// Returns a w by h 32-bit RGB image filled with one colour, used as picture data in the picture
// tests.
QImage filled(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}
}  // namespace

// --- colour table and names -------------------------------------------------------

TEST(ColorTable, BasicAndSystemColoursInListOrder) {
    // TColor keeps blue in the high byte and red in the low one, as the custom-colour test shows:
    // RGB 12,34,56 becomes 0x563412. So entry 9, 0x0000FF, is the red the picking test expects.
    const TColor basic[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                            0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    ASSERT_EQ(BasicColorNames().size(), 16);
    ASSERT_EQ(SysColorNames().size(), 25);
    for (int n = 0; n < 16; ++n) EXPECT_EQ(ColorDlgColor(n), basic[n]) << n;
    for (int n = 0; n < 25; ++n) {
        // Entries 16 to 40 are system colours whose value is 0x80000000 plus their index among the
        // 25. Entry 16 is 0x80000000 and entry 40 is 0x80000018.
        EXPECT_EQ(ColorDlgColor(16 + n), TColor(0x80000000u + unsigned(n))) << n;
        // The list's identifiers are the class library's own names.
        EXPECT_EQ(ColorToString(SystemColor(n)), SysColorNames().at(n)) << n;
    }
    // The list holds 16 basic and 25 system entries, 41 in all. Switching system colours off
    // leaves only the 16 basic ones.
    TSTColorsList list;
    ASSERT_EQ(list.count(), 41);
    EXPECT_EQ(list.item(10)->text(), QStringLiteral("Зеленый"));
    EXPECT_EQ(list.item(40)->text(), QStringLiteral("clInfoBk"));
    list.SetSystemColors(false);
    EXPECT_EQ(list.count(), 16);
}

// Both 0x00FF00 and 0x008000 get the same name. System identifiers keep their cl names. A colour
// not in the list falls back to "$" and eight hex digits of the value.
TEST(ColorTable, ColorToStrNames) {
    const struct { TColor color; const char* name; } cases[] = {
        {0x00FF00, "Зеленый"}, {0x008000, "Зеленый"}, {0xFFFFFF, "Белый"},
        {clBtnFace, "clBtnFace"}, {0x563412, "$00563412"},
    };
    for (const auto& c : cases) EXPECT_EQ(TColorDlg::ColorToStr(c.color), QString::fromUtf8(c.name)) << c.name;
}

// White and black swap, and 0x0000FF gets its 24-bit complement 0xFFFF00. The near-grey 0x80807F
// gets 0x0000FF.
TEST(ColorTable, ContrastTextColour) {
    const struct { TColor in, out; } cases[] = {
        {0xFFFFFF, 0x000000}, {0x000000, 0xFFFFFF}, {0x0000FF, 0xFFFF00}, {0x80807F, 0x0000FF}};
    for (const auto& c : cases) EXPECT_EQ(ContrastTextColor(c.in), c.out) << std::hex << c.in;
}

// --- the colour list ----------------------------------------------------------------

TEST(ColorList, ClickOnASystemColourSelectsItAndRaisesClick) {
    // ClickItem(16) selects the first system entry, value 0x80000000. OnClick fires twice because
    // the selection setter and the inherited click each raise it.
    TSTColorsList list;
    int clicks = 0;
    list.OnClick = [&] { ++clicks; };
    list.ClickItem(16);
    EXPECT_EQ(list.currentRow(), 16);
    EXPECT_EQ(list.ColorSelected(), TColor(0x80000000u));
    EXPECT_EQ(clicks, 2) << "the setter and the inherited click each raise it";
}

// clInfoBk selects row 40, the last entry. clRed and 0x123456 then leave both the row and
// ColorSelected at clInfoBk.
TEST(ColorList, SetterSelectsOnlyListedIdentifiers) {
    TSTColorsList list;
    list.SetColorSelected(clInfoBk);
    EXPECT_EQ(list.currentRow(), 40);
    for (TColor unlisted : {TColor(clRed), TColor(0x123456)}) {
        list.SetColorSelected(unlisted);
        EXPECT_EQ(list.currentRow(), 40);
        EXPECT_EQ(list.ColorSelected(), clInfoBk);
    }
}

// Display names of system entries drop the cl prefix, so index 16 gives ScrollBar. Swatch text is
// empty by default, "%1" is replaced by the entry's short name, and any other text is shown as
// given. SetColorNames renames only as many entries as names given, so index 2 keeps its own. The
// swatch sits 2 pixels inside the item: from x 2 to 24 while names show, and out to 197, the right
// edge 199 minus 2, without them.
TEST(ColorList, NamesAndSwatchTexts) {
    TSTColorsList list;
    EXPECT_EQ(list.DisplayName(16), QStringLiteral("ScrollBar"));
    EXPECT_EQ(list.DisplayName(22), QStringLiteral("WindowFrame"));
    EXPECT_EQ(list.DisplayName(9), QStringLiteral("Красный"));
    EXPECT_EQ(list.SwatchText(9), QString());
    list.SetColorText(QStringLiteral("%1"));
    EXPECT_EQ(list.SwatchText(31), QStringLiteral("BtnFace"));
    list.SetColorText(QStringLiteral("Ab"));
    EXPECT_EQ(list.SwatchText(31), QStringLiteral("Ab"));
    list.SetColorNames({QStringLiteral("Один"), QStringLiteral("Два")});
    EXPECT_EQ(list.DisplayName(1), QStringLiteral("Два"));
    EXPECT_EQ(list.DisplayName(2), QStringLiteral("Зеленый"));
    const QRect item(0, 0, 200, 16);
    EXPECT_EQ(list.SwatchRect(item), QRect(QPoint(2, 2), QPoint(24, 13)));
    list.SetDisplayNames(false);
    EXPECT_EQ(list.SwatchRect(item), QRect(QPoint(2, 2), QPoint(197, 13)));
}

// --- the colour dialog -------------------------------------------------------------

TEST(ColorDialog, ExecuteSelectsListedColoursOnly) {
    // Execute returns 1 for OK and 2 for Cancel, and the preset clBtnFace selects row 31. With
    // clRed the row and FColorName keep the earlier choice, yet FColor still takes the preset
    // passed in.
    TColorDlg dlg;
    whenModal<TColorDlg>([](TColorDlg& d) { d.OKBtn->click(); });
    EXPECT_EQ(dlg.Execute(clBtnFace), 1);
    EXPECT_EQ(dlg.STColorsList1->currentRow(), 31);
    EXPECT_EQ(dlg.FColorName, QStringLiteral("clBtnFace"));
    EXPECT_EQ(dlg.FColor, clBtnFace);

    whenModal<TColorDlg>([](TColorDlg& d) { d.CancelBtn->click(); });
    EXPECT_EQ(dlg.Execute(clRed), 2);
    EXPECT_EQ(dlg.STColorsList1->currentRow(), 31);
    EXPECT_EQ(dlg.FColorName, QStringLiteral("clBtnFace")) << "the name of the previous choice stays";
    EXPECT_EQ(dlg.FColor, clRed);
}

// Clicking row 9 in the running dialog replaces the preset white with 0x0000FF and that entry's
// list name.
TEST(ColorDialog, PickingANamedColour) {
    TColorDlg dlg;
    whenModal<TColorDlg>([](TColorDlg& d) {
        d.STColorsList1->ClickItem(9);
        d.OKBtn->click();
    });
    EXPECT_EQ(dlg.Execute(clWhite), 1);
    EXPECT_EQ(dlg.FColor, TColor(0x0000FF));
    EXPECT_EQ(dlg.FColorName, QStringLiteral("Красный"));
}

// RunColorDialog is a static hook that runs the QColorDialog. Returning false leaves the name
// unchanged. Returning true with RGB 12,34,56 gives 0x563412, named in the $00 hex form because it
// is not listed. The hook is reset before the checks so it cannot reach other tests.
TEST(ColorDialog, CustomColourFromTheSystemDialog) {
    TColorDlg dlg;
    dlg.FColorName = QStringLiteral("before");
    TColorDlg::RunColorDialog = [](QColorDialog&) { return false; };
    dlg.BitBtn1Click();
    EXPECT_EQ(dlg.FColorName, QStringLiteral("before"));
    TColorDlg::RunColorDialog = [](QColorDialog& c) {
        c.setCurrentColor(QColor(0x12, 0x34, 0x56));
        return true;
    };
    dlg.BitBtn1Click();
    TColorDlg::RunColorDialog = nullptr;
    EXPECT_EQ(dlg.FColor, TColor(0x563412));
    EXPECT_EQ(dlg.FColorName, QStringLiteral("$00563412"));
}

// --- the picture dialog ------------------------------------------------------------

TEST(PicDialog, PreviewRectangle) {
    // A picture that fits is centred: 100x50 lands at 60,85, from (221-100)/2 and (221-50)/2 with
    // integer division. A larger one shrinks with its aspect kept, at the top-left: 442x200 halves
    // to 221x100, and 443x100 gives 221x50. A zero dimension gives an empty rect.
    const QRect box(0, 0, 221, 221);
    const struct { QSize picture; QRect drawn; } cases[] = {
        {{100, 50}, {60, 85, 100, 50}},  {{442, 200}, {0, 0, 221, 100}}, {{200, 442}, {0, 0, 100, 221}},
        {{221, 221}, {0, 0, 221, 221}},  {{300, 300}, {0, 0, 221, 221}}, {{443, 100}, {0, 0, 221, 50}},
        {{0, 10}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(TPicDialog::PictureRect(c.picture, box), c.drawn) << c.picture.width();
}

namespace {
// Makes a temporary directory holding a 100x50 green BMP. The destructor clears the static
// RunFileDialog hook and the global DlgPicture so no later test sees them.
struct PictureFiles {
    PictureFiles() {
        EXPECT_TRUE(dir.isValid());
        EXPECT_TRUE(filled(100, 50, qRgb(0, 128, 0)).save(path("green.bmp"), "BMP"));
    }
    ~PictureFiles() {
        TPicDialog::RunFileDialog = nullptr;
        DlgPicture = nullptr;
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A failing ASSERT here returns only from this helper, not from the test.
    void write(const char* name, const QByteArray& bytes) const {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Makes the next file dialog return the given path without showing anything.
    void choose(const QString& file) {
        TPicDialog::RunFileDialog = [file](QFileDialog&) { return file; };
    }
    QTemporaryDir dir;
};
}  // namespace

// Save and Clear are disabled while DlgPicture is empty, and a load enables both. After Clear,
// copy.bmp is removed first, so its absence after SaveBtnClick shows that nothing was written.
TEST(PicDialog, LoadSaveAndClear) {
    PictureFiles files;
    TPicture picture;
    DlgPicture = &picture;
    TPicDialog dlg;
    EXPECT_FALSE(dlg.SaveBtn->isEnabled());
    EXPECT_FALSE(dlg.ClearBtn->isEnabled());

    files.choose(files.path("green.bmp"));
    dlg.LoadBtnClick();
    EXPECT_EQ(picture.ToImage().size(), QSize(100, 50));
    EXPECT_EQ(picture.ToImage().pixel(5, 5), qRgb(0, 128, 0));
    EXPECT_TRUE(dlg.SaveBtn->isEnabled());
    EXPECT_TRUE(dlg.ClearBtn->isEnabled());

    files.choose(files.path("copy.bmp"));
    dlg.SaveBtnClick();
    QImage saved(files.path("copy.bmp"));
    EXPECT_EQ(saved.size(), QSize(100, 50));
    EXPECT_EQ(saved.pixel(5, 5), qRgb(0, 128, 0));

    dlg.ClearBtnClick();
    EXPECT_TRUE(picture.Empty());
    EXPECT_FALSE(dlg.SaveBtn->isEnabled());
    EXPECT_FALSE(dlg.ClearBtn->isEnabled());
    QFile::remove(files.path("copy.bmp"));
    dlg.SaveBtnClick();
    EXPECT_FALSE(QFile::exists(files.path("copy.bmp"))) << "nothing to save";
}

// The three names give a BMP header followed by garbage, an unknown extension and a missing file.
// Each leaves the picture's bytes as before and shows exactly one error box. The boxes object is
// scoped per pass, so counts do not add up across passes. Save stays enabled because the red
// picture is kept.
TEST(PicDialog, UnreadableFilesLeaveThePictureAndShowAnError) {
    PictureFiles files;
    files.write("broken.bmp", QByteArray("BM\x10\0\0\0garbage", 13));
    files.write("picture.xyz", QByteArray("anything"));
    TPicture picture;
    picture.SetImage(filled(4, 4, qRgb(255, 0, 0)));
    const QByteArray before = picture.Data();
    DlgPicture = &picture;
    TPicDialog dlg;
    for (const char* name : {"broken.bmp", "picture.xyz", "missing.bmp"}) {
        ScopedMessageBoxes boxes;
        files.choose(files.path(name));
        dlg.LoadBtnClick();
        EXPECT_EQ(picture.Data(), before) << name;
        ASSERT_EQ(boxes->shown.size(), 1) << name;
        EXPECT_EQ(boxes->shown.first().icon, MsgIcon::Error) << name;
    }
    EXPECT_TRUE(dlg.SaveBtn->isEnabled());
}

namespace {
// A record with a picture in a blob field and the picture button bound to
// its editor; the button shows the real picture dialog.
struct PictureRecord {
    // The row is added before Open, and the source is bound before the field name is set. The
    // picture button is then tied to the editor. Setting ShowPicDialogHook makes the button run
    // ShowPicDialog, and the destructor clears the hook.
    PictureRecord() {
        ds.AddRow({1, QVariant()});
        ds.Open();
        source.SetDataSet(&ds);
        edit.SetDataSource(&source);
        edit.SetDataField("PIC");
        button.SetPicField(&edit);
        ShowPicDialogHook = ShowPicDialog;
    }
    ~PictureRecord() { ShowPicDialogHook = nullptr; }
    // Two fields, integer RECID and blob PIC. The single row has a null picture.
    MemoryTestDataSet ds{{{"RECID", ftInteger, 0}, {"PIC", ftBlob, 0}}};
    TDataSource source;
    TdxDBGraphicEdit edit;
    TPicButton button;
};
}  // namespace

// Each pass uses fresh files and a fresh record. The loaded picture reaches the blob field and the
// editor only when OK is clicked. Either way DlgPicture is back to nullptr after the dialog.
TEST(PicDialog, PictureButtonTakesTheLoadedPictureOnOkOnly) {
    for (bool ok : {false, true}) {
        PictureFiles files;
        PictureRecord r;
        files.choose(files.path("green.bmp"));
        whenModal<TPicDialog>([ok](TPicDialog& d) {
            d.LoadBtnClick();
            (ok ? d.OKBtn : d.CancelBtn)->click();
        });
        r.button.Click();
        // The stored bytes are decoded through a TPicture so that images are compared, not raw
        // blob bytes.
        const QImage stored = [&] {
            TPicture p;
            p.SetFieldBytes(r.ds.FieldByName("PIC")->AsBytes());
            return p.ToImage();
        }();
        if (ok) {
            EXPECT_EQ(stored.size(), QSize(100, 50));
            EXPECT_EQ(r.edit.Picture()->ToImage().size(), QSize(100, 50));
        } else {
            EXPECT_TRUE(stored.isNull());
            EXPECT_TRUE(r.edit.Picture()->Empty());
        }
        EXPECT_EQ(DlgPicture, nullptr);
    }
}

// --- the list-items window ---------------------------------------------------------

TEST(ItemsForm, MemoLinesRoundTrip) {
    // SetLines and Lines round-trip an empty list, a Cyrillic line and a list holding an empty
    // line. A trailing newline in the memo adds no empty last line. exec returns 1 for OK, and the
    // global ItemsForm then refers to this form.
    TItemsForm form;
    const QList<QStringList> cases = {
        {}, {QStringLiteral("один")}, {QStringLiteral("a"), QString(), QStringLiteral("b c")}};
    for (const QStringList& lines : cases) {
        form.SetLines(lines);
        EXPECT_EQ(form.Lines(), lines);
    }
    form.Memo->setPlainText(QStringLiteral("x\ny\n"));
    EXPECT_EQ(form.Lines(), (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
    whenModal<TItemsForm>([](TItemsForm& f) {
        f.Memo->setPlainText(QStringLiteral("x\ny\nz"));
        f.OKBtn->click();
    });
    EXPECT_EQ(form.exec(), 1);
    EXPECT_EQ(form.Lines(), (QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}));
    EXPECT_EQ(ItemsForm, &form);
}
