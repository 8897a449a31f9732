// The journal controls' editors on datasets in memory: the picture button,
// the equipment reference combo with the picker's tree, the date and time
// editors.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "forms/MagCtrls.h"
#include "journal/EQNodeForm.h"
#include "journal/MagCommon.h"
#include "platform/db/DataSource.h"
#include "platform/grid/TreeList.h"
#include "tests/support/MemoryTestDataSet.h"
#include "tests/support/QtPrint.h"

namespace {
// Encodes a 4×4 single-colour image through TPicture, so the bytes are what a picture editor
// writes to its field; the tests compare the field against these bytes, red for the stored picture
// and blue for the dialog's.
QByteArray pictureBytes(QRgb colour) {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(colour);
    TPicture p;
    p.SetImage(img);
    return p.FieldBytes();
}

// A record with a picture in a blob field and the picture button's editor
// bound to it.
struct PictureRecord {
    // Puts one red-picture row in the dataset, binds the editor to PIC through the source, and
    // points the button at that editor, so a click reaches the field only through the editor.
    PictureRecord() {
        ds.AddRow({1, pictureBytes(qRgb(255, 0, 0))});
        ds.Open();
        source.SetDataSet(&ds);
        edit.SetDataSource(&source);
        edit.SetDataField("PIC");
        button.SetPicField(&edit);
    }
    // Clears the global dialog hook so a lambda that captured this record cannot run after the
    // record is gone.
    ~PictureRecord() { ShowPicDialogHook = nullptr; }
    // An integer RECID and the blob PIC that the editor shows; a size of 0 is given for both.
    MemoryTestDataSet ds{{{"RECID", ftInteger, 0}, {"PIC", ftBlob, 0}}};
    TDataSource source;
    TdxDBGraphicEdit edit;
    TPicButton button;
    // Counts the hook's runs; stays 0 when the button does not open the dialog at all.
    int dialogs = 0;
    // The dialog paints the picture blue and answers ok.
    void dialogAnswers(bool ok) {
        // Stands in for the modal dialog: it puts a blue image into the shared DlgPicture and
        // returns ok as the dialog's answer.
        ShowPicDialogHook = [this, ok] {
            ++dialogs;
            QImage img(4, 4, QImage::Format_RGB32);
            img.fill(qRgb(0, 0, 255));
            DlgPicture->SetImage(img);
            return ok;
        };
    }
};
}  // namespace

// After ok the record is left in edit state, not posted, with the blue picture's bytes in PIC, and
// DlgPicture is null again once the click returns.
TEST(PicButton, OkStoresTheEditedPictureInTheEditorsField) {
    PictureRecord r;
    r.dialogAnswers(true);
    r.button.Click();
    EXPECT_EQ(r.dialogs, 1);
    EXPECT_EQ(r.ds.State(), dsEdit);
    EXPECT_EQ(r.ds.FieldByName("PIC")->AsBytes(), pictureBytes(qRgb(0, 0, 255)));
    EXPECT_EQ(DlgPicture, nullptr) << "the shared picture does not point at a copy that is gone";
}

// The hook still paints blue, yet on cancel both the field and the editor's picture stay red and
// the dataset stays in browse.
TEST(PicButton, CancelLeavesPictureAndFieldAsTheyWere) {
    PictureRecord r;
    r.dialogAnswers(false);
    r.button.Click();
    EXPECT_EQ(r.dialogs, 1);
    EXPECT_EQ(r.ds.FieldByName("PIC")->AsBytes(), pictureBytes(qRgb(255, 0, 0)));
    EXPECT_EQ(r.edit.Picture()->FieldBytes(), pictureBytes(qRgb(255, 0, 0)));
    EXPECT_EQ(r.ds.State(), dsBrowse);
}

namespace {
// Writes a 16×16 green image in ICO format with Qt's image writer; the cases below expect these
// bytes to be reported as a TIcon.
QByteArray iconBytes() {
    QImage img(16, 16, QImage::Format_ARGB32);
    img.fill(qRgb(0, 128, 0));
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "ICO");
    return b;
}
// Graphics as the data-entry program stores them in a blob field.
QByteArray placeableMetafile() {
    // Fixed test bytes that the cases below expect to be reported as a TMetafile.
    QByteArray b("\xD7\xCD\xC6\x9A", 4);
    b += QByteArray(18, '\x01');
    b += QByteArray("\x01\x00\x09\x00\x00\x03", 6) + QByteArray(40, '\x00');
    return b;
}
// An 88-byte zeroed buffer with a few bytes set, also expected to be reported as a TMetafile.
QByteArray enhancedMetafile() {
    QByteArray b(88, '\0');
    b[0] = 1;
    b.replace(40, 4, " EMF");
    return b;
}
}  // namespace

TEST(PicButton, OkOnAPictureNotDecodableHereKeepsItsBytes) {
    // Each case gives the graphic class the editor's picture must report once the bytes are
    // stored; the last case expects bytes of no known kind to fall back to TBitmap.
    const struct { const char* name; QByteArray bytes; const char* cls; } cases[] = {
        {"placeable WMF", placeableMetafile(), "TMetafile"},
        {"EMF", enhancedMetafile(), "TMetafile"},
        {"icon", iconBytes(), "TIcon"},
        {"unknown bytes", QByteArray("\x01\x02not a picture", 15), "TBitmap"},
    };
    // Uses a fresh record for each case so that the dataset state of one case does not carry into
    // the next; the bytes are posted first so the editor loads them.
    for (const auto& c : cases) {
        PictureRecord r;
        r.ds.Edit();
        r.ds.FieldByName("PIC")->SetAsBytes(c.bytes);
        r.ds.Post();
        EXPECT_EQ(r.edit.Picture()->GraphicClassName(), QString(c.cls)) << c.name;
        EXPECT_FALSE(r.edit.Picture()->DisplayImage().isNull()) << c.name << ": drawn or shown as a placeholder";
        // This hook leaves DlgPicture alone, so ok must write back exactly the bytes that were
        // read, both before and after a post.
        ShowPicDialogHook = [] { return true; };  // OK without loading anything
        r.button.Click();
        EXPECT_EQ(r.ds.FieldByName("PIC")->AsBytes(), c.bytes) << c.name;
        // Posts only if the click left the record in edit, since the test accepts either state.
        if (r.ds.State() == dsEdit) r.ds.Post();
        EXPECT_EQ(r.ds.FieldByName("PIC")->AsBytes(), c.bytes) << c.name;
    }
}

TEST(PicButton, ReadOnlyDataChangesNothing) {
    // With how 0 the whole dataset is read-only, with how 1 only the PIC field; in both cases no
    // dialog opens, nothing enters edit and the red picture stays.
    for (int how = 0; how < 2; ++how) {
        PictureRecord r;
        if (how == 0) r.ds.SetReadOnly(true);
        else r.ds.FieldByName("PIC")->ReadOnly = true;
        r.dialogAnswers(true);
        r.button.Click();
        EXPECT_EQ(r.dialogs, 0) << how;
        EXPECT_EQ(r.ds.State(), dsBrowse) << how;
        EXPECT_EQ(r.ds.FieldByName("PIC")->AsBytes(), pictureBytes(qRgb(255, 0, 0))) << how;
    }
}

// A button with no editor set points at its own; once an assigned editor is deleted, it points at
// nothing and a click opens no dialog.
TEST(PicButton, PointsAtTheEditorUntilThatIsGone) {
    TPicButton button;
    EXPECT_EQ(button.PicField(), button.OwnPicField());
    auto* edit = new TdxDBGraphicEdit;
    button.SetPicField(edit);
    delete edit;
    EXPECT_EQ(button.PicField(), nullptr);
    int dialogs = 0;
    // The comma operator counts the call and then returns true.
    ShowPicDialogHook = [&] { return ++dialogs, true; };
    button.Click();
    // Cleared here by hand, since this test has no PictureRecord whose destructor would clear it.
    ShowPicDialogHook = nullptr;
    EXPECT_EQ(dialogs, 0);
}

namespace {
// A journal record whose EQ column holds an equipment path, with the
// companions E_EQ (full description) and C_EQ, and the picker's tree.
struct EquipmentRecord {
    // The equipment rows form the chain A`, A`B`, A`B`C`; the journal gets RECID and EQ plus the
    // lookup E_EQ, which maps EQ through FULLPATH to FULLDESCRIPTION.
    EquipmentRecord() {
        equipment.AddRow({"A`", "Подстанция`"});
        equipment.AddRow({"A`B`", "Подстанция`Щит`"});
        equipment.AddRow({"A`B`C`", "Подстанция`Щит`Ячейка`"});
        equipment.Open();
        // The first letter of the name picks the type: an integer field for RECID, a string field
        // of size 100 for EQ.
        for (const char* name : {"RECID", "EQ"}) {
            TField* f = name[0] == 'R' ? static_cast<TField*>(new TIntegerField(&journal)) : new TStringField(&journal);
            f->SetFieldName(name);
            if (name[0] == 'E') f->SetSize(100);
            f->SetDataSet(&journal);
        }
        auto* e = new TStringField(&journal);
        e->SetFieldName("E_EQ");
        e->SetSize(150);
        e->SetFieldKind(fkLookup);
        e->SetLookupDataSet(&equipment);
        e->KeyFields = "EQ";
        e->LookupKeyFields = "FULLPATH";
        e->LookupResultField = "FULLDESCRIPTION";
        e->SetDataSet(&journal);
        journal.AddRow({1, "A`B`"});
        journal.Open();
        source.SetDataSet(&journal);
        // Builds the picker tree as a chain, each path a child of the one before, with the path
        // kept in a TEQInfo on the node.
        TdxTreeListNode* parent = nullptr;
        for (const char* path : {"A`", "A`B`", "A`B`C`"}) {
            TdxTreeListNode* n = parent ? parent->AddChild() : form.TreeView1->Add();
            auto info = std::make_shared<TEQInfo>();
            info->FullPath = path;
            n->Data = info;
            parent = n;
        }
        combo = std::make_unique<TEQRefCombo>();
        combo->SetDataSource(&source);
        combo->SetDataField("E_EQ");
    }
    // Finds a node by its full path, searching from the tree's first node.
    TdxTreeListNode* node(const QString& path) { return FindNodeByPath(form.TreeView1->FirstNode(), path); }

    TEQRefForm form;  // the picker: EQRefForm while it lives
    MemoryTestDataSet equipment{{{"FULLPATH", ftString, 100}, {"FULLDESCRIPTION", ftString, 200}}};
    MemoryTestDataSet journal{{{"RECID", ftInteger, 0}, {"EQ", ftString, 100}}};
    TDataSource source;
    std::unique_ptr<TEQRefCombo> combo;
};
}  // namespace

// At the default level only "Подстанция" shows from "Подстанция`Щит`"; with level 9, past both
// parts, both are shown with a space after each.
TEST(EQRefCombo, ShowsLevelsOfTheFullDescription) {
    EquipmentRecord r;
    EXPECT_EQ(r.combo->DisplayValue(), "Подстанция");
    r.combo->EQToLevel = 9;
    EXPECT_EQ(r.combo->DisplayValue(), "Подстанция Щит ");
}

// Opening the drop-down selects only the node whose path equals the record's EQ, A`B`, and keeps
// the edit cursor visible.
TEST(EQRefCombo, DropDownSelectsTheNodeOfTheKey) {
    EquipmentRecord r;
    QString text;
    r.combo->EQRefComboPopup(r.combo.get(), text);
    EXPECT_TRUE(r.node("A`B`")->Selected());
    EXPECT_FALSE(r.node("A`")->Selected());
    EXPECT_FALSE(r.combo->HideEditCursor);
}

// A read-only EQ gives a popup of zero width and height and hides the edit cursor.
TEST(EQRefCombo, ReadOnlyKeyOpensTheDropDownWithNoSize) {
    EquipmentRecord r;
    r.journal.FieldByName("EQ")->ReadOnly = true;
    QString text;
    r.combo->EQRefComboPopup(r.combo.get(), text);
    EXPECT_EQ(r.combo->PopupWidth, 0);
    EXPECT_EQ(r.combo->PopupHeight, 0);
    EXPECT_TRUE(r.combo->HideEditCursor);
}

// In edit state with A`B`C` focused, closing accepts and sets FullPath and EQ to that path; the
// lookup E_EQ then reads the third row's description.
TEST(EQRefCombo, ClosingWhileEditingWritesTheSelectedPathIntoTheKey) {
    EquipmentRecord r;
    r.journal.Edit();
    r.node("A`B`C`")->SetFocused(true);
    QString text;
    bool accept = true;
    r.combo->EQRefComboCloseUp(r.combo.get(), text, accept);
    EXPECT_TRUE(accept);
    EXPECT_EQ(r.combo->FullPath, "A`B`C`");
    EXPECT_EQ(r.journal.FieldByName("EQ")->AsString(), "A`B`C`");
    EXPECT_EQ(r.journal.FieldByName("E_EQ")->AsString(), "Подстанция`Щит`Ячейка`");
}

// accept comes back false both in browse and after Append; Cancel then drops the appended row, so
// EQ still reads A`B`.
TEST(EQRefCombo, ClosingWhileBrowsingOrInsertingChangesNothing) {
    EquipmentRecord r;
    r.node("A`B`C`")->SetFocused(true);
    for (bool insert : {false, true}) {
        if (insert) r.journal.Append();
        QString text;
        bool accept = true;
        r.combo->EQRefComboCloseUp(r.combo.get(), text, accept);
        EXPECT_FALSE(accept) << insert;
    }
    r.journal.Cancel();
    EXPECT_EQ(r.journal.FieldByName("EQ")->AsString(), "A`B`");
}

// Two editors on the same date-time field each show, as their display value, their own non-empty
// edit text.
TEST(DateTimeEditors, PaintTheirOwnEditText) {
    MemoryTestDataSet ds{{{"D", ftDateTime, 0}}};
    ds.AddRow({QDateTime(QDate(2026, 2, 1), QTime(9, 5))});
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    TdxDBDateEditEx date;
    date.SetDataSource(&source);
    date.SetDataField("D");
    TdxDBTimeEditEx time;
    time.SetDataSource(&source);
    time.SetDataField("D");
    EXPECT_EQ(date.DisplayValue(), date.EditText());
    EXPECT_EQ(time.DisplayValue(), time.EditText());
    EXPECT_FALSE(date.EditText().isEmpty());
}

// Opening the popup sets ClosePopupAccept; a double-click then writes the focused node's path into
// EQ and clears that callback.
TEST(EQRefCombo, DoubleClickInThePickerTreePicksTheNode) {
    EquipmentRecord r;
    r.journal.Edit();
    QString text;
    r.combo->EQRefComboPopup(r.combo.get(), text);
    r.node("A`")->SetFocused(true);
    ASSERT_TRUE(bool(r.form.ClosePopupAccept));
    r.form.TreeView1DblClick();
    EXPECT_EQ(r.journal.FieldByName("EQ")->AsString(), "A`");
    EXPECT_FALSE(bool(r.form.ClosePopupAccept));
}

TEST(DateTimeEditors, WriteBackOnlyWhatTheUserChangedAndKeepTheStoredTime) {
    const QDateTime stored(QDate(2026, 2, 1), QTime(9, 5));
    MemoryTestDataSet ds{{{"D", ftDateTime, 0}, {"S", ftString, 20}}};
    ds.AddRow({stored, "old"});
    ds.Open();
    TDataSource source;
    source.SetDataSet(&ds);
    // The pair the edit-form generator makes for a date-time field.
    TdxDBDateEditEx date;
    // With SaveTime off, the date editor must still keep the stored time of day when it writes a
    // new date.
    date.SaveTime = false;
    date.SetDataSource(&source);
    date.SetDataField("D");
    TdxDBTimeEditEx time;
    time.SetDataSource(&source);
    time.SetDataField("D");
    TdxDBEdit text;
    text.SetDataSource(&source);
    text.SetDataField("S");

    ds.Edit();
    // Focus leaves the untouched date and time editors (their direct write-back).
    date.UpdateRecord();
    time.UpdateRecord();
    ASSERT_TRUE(text.SetEditTextByUser("new"));
    text.UpdateRecord();
    ds.Post();
    EXPECT_EQ(ds.FieldByName("D")->AsDateTime(), stored);
    EXPECT_EQ(ds.FieldByName("S")->AsString(), "new");

    // Only the date changed: the time of day stays.
    ds.Edit();
    // Only the day typed by the user changes; the 9:05 time of day comes from the stored value.
    ASSERT_TRUE(date.SetEditTextByUser("03.04.2026"));
    date.UpdateRecord();
    ds.Post();
    EXPECT_EQ(ds.FieldByName("D")->AsDateTime(), QDateTime(QDate(2026, 4, 3), QTime(9, 5)))
        << ds.FieldByName("D")->AsDateTime().toString().toStdString();
}
