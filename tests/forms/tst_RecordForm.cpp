// The record window on a journal of the server: view, edit and create, the
// edit lock in HISTORY, saving and a failed save. Windows run offscreen; a
// timer acts on the modal window while it is open.
#include <QLineEdit>
#include <QTest>

#include "tests/support/RecordFixture.h"

using RecordForm = RecordSuite;

// With GRQuery set read-only, the window opens in view mode and the callback only rejects it. The
// checks cover the caption, the button row, and that neither the lock count captured in Shown nor
// HISTORY gains a row.
TEST_F(RecordForm, ReadOnlyDataIsViewedWithoutSaveButtonAndWithoutLock) {
    dm->GRQuery->SetReadOnly(true);
    Shown s = show([](QDialog* d) { d->reject(); });
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.caption, "Просмотр записи");
    EXPECT_FALSE(s.buttons.contains("Запись")) << s.buttons.join(',').toStdString();
    EXPECT_TRUE(s.buttons.contains("Отмена"));
    EXPECT_TRUE(s.buttons.contains("ЭЦП"));
    EXPECT_EQ(s.lockRows, "0");
    EXPECT_EQ(db().scalar("select count(*) from history"), "0");
}

// While the dialog is open, the callback records the window width and the geometry of the three
// buttons, changes OBJECT and rejects. Afterwards the lock held during editing (one row, uid -1)
// is gone, and both the field and the stored row still read "pump".
TEST_F(RecordForm, EditingHoldsTheLockAndCancellingDropsLockAndChanges) {
    QRect ok, cancel, sign;
    int width = 0;
    Shown s = show([&](QDialog* d) {
        width = d->width();
        ok = button(d, "Запись")->geometry();
        cancel = button(d, "Отмена")->geometry();
        sign = button(d, "ЭЦП")->geometry();
        field("OBJECT")->SetAsString("changed");
        d->reject();
    });
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.caption, "Редактирование записи");
    EXPECT_TRUE(s.buttons.contains("Запись"));
    // The bottom row: cancel at the right edge, save left of it, signatures left.
    EXPECT_EQ(cancel.right() + 1, width - 4);
    // The gaps are 4 pixels. With a width of 400, cancel.right() is 395 by the previous check, and
    // save must end at cancel.left() - 5 so that its right()+1 sits 4 before cancel.
    EXPECT_EQ(ok.right() + 1, cancel.left() - 4);
    EXPECT_EQ(sign.left(), 4);
    EXPECT_EQ(s.lockRows, "1");
    EXPECT_EQ(s.lockUid, "-1");
    EXPECT_EQ(lockRows(), "0");
    // dsBrowse shows that the reject cancelled the edit state instead of leaving GRQuery in edit.
    EXPECT_EQ(dm->GRQuery->State(), dsBrowse);
    EXPECT_EQ(field("OBJECT")->AsString(), "pump");
    EXPECT_EQ(db().scalar("select rtrim(object) from coretable where recid = 1"), "pump");
}

// Clicking "Запись" inside the callback closes the window itself. Afterwards the stored OBJECT is
// the typed value, the lock row is removed, and string_agg over all of HISTORY yields just "1", so
// exactly one row was written.
TEST_F(RecordForm, SavingStoresTheRecordAndDropsTheLock) {
    Shown s = show([this](QDialog* d) {
        field("OBJECT")->SetAsString("changed");
        button(d, "Запись")->click();
    });
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(lockRows(), "0");
    EXPECT_EQ(db().scalar("select rtrim(object) from coretable where recid = 1"), "changed");
    EXPECT_EQ(db().scalar("select string_agg(kind::text, ',') from history"), "1");
}

TEST_F(RecordForm, FailedSaveShowsTheErrorAndKeepsTheWindowWithWhatWasTyped) {
    // A BEFORE UPDATE trigger that raises an exception makes every update of coretable fail with
    // that text, so the save path must show the server's message.
    db().exec("create function refuse() returns trigger language plpgsql as $$ begin "
              "raise exception 'refused by the server'; end $$");
    db().exec("create trigger refuse before update on coretable for each row execute function refuse()");
    ScopedMessageBoxes boxes;
    bool stillOpen = false;
    QString typed;
    Shown s = show([&](QDialog* d) {
        field("OBJECT")->SetAsString("changed");
        button(d, "Запись")->click();
        // Read while the callback still runs: after the failed click the dialog must still be
        // visible and the field must still hold the typed text.
        stillOpen = d->isVisible();
        typed = field("OBJECT")->AsString();
        d->reject();
    });
    ASSERT_TRUE(s.shown);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(typed, "changed");
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].text.contains("refused by the server")) << boxes->shown[0].text.toStdString();
    // The lock is removed on reject even though the save failed, and the row keeps its old value.
    EXPECT_EQ(lockRows(), "0");
    EXPECT_EQ(db().scalar("select rtrim(object) from coretable where recid = 1"), "pump");
}

// Record 1 gets two HISTORY rows by other holders, one of them with a persons row. The window must
// not open, and the single error box names that person with a time whose hour loses its leading
// zero.
TEST_F(RecordForm, LockedRecordIsRefusedWithItsHolder) {
    db().exec("INSERT INTO persons (uid, gid, fio) VALUES (5, 0, 'Иванов')");
    db().exec("INSERT INTO history (idx, recid, datecreate, uid, kind) VALUES "
              "(1, 1, '2026-01-02 03:04:05', 5, 2), (2, 1, '2026-01-03 00:00:00', -1, 2)");
    ScopedMessageBoxes boxes;
    Shown s = show([](QDialog* d) { d->reject(); });
    EXPECT_FALSE(s.shown);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text,
              "Запись открыта на редактирование другим пользователем\r\nПользователь: Иванов\r\n"
              "Дата/время: 02.01.2026 3:04:05\r\n");
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Error);
    // The refusal deletes neither existing row.
    EXPECT_EQ(lockRows(), "2") << "the other users' locks stay";
    EXPECT_EQ(dm->GRQuery->State(), dsBrowse);
}

// A row whose uid has no persons row still refuses the window; the text after "Пользователь: " is
// then empty.
TEST_F(RecordForm, LockOfAUserWithoutPersonsRowAlsoBlocks) {
    db().exec("INSERT INTO history (idx, recid, datecreate, uid, kind) VALUES (1, 1, '2026-01-02 03:04:05', -1, 2)");
    ScopedMessageBoxes boxes;
    Shown s = show([](QDialog* d) { d->reject(); });
    EXPECT_FALSE(s.shown);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].text.startsWith("Запись открыта на редактирование другим пользователем\r\n"
                                                "Пользователь: \r\n"));
}

// BeforeInsert prepares a record with a null RECID, so the window opens in create mode and writes
// no HISTORY row.
TEST_F(RecordForm, NewRecordIsCreatedWithoutLock) {
    dm->BeforeInsert();
    ASSERT_TRUE(field("RECID")->IsNull());
    Shown s = show([](QDialog* d) { d->reject(); });
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.caption, "Создание записи");
    EXPECT_EQ(s.lockRows, "0");
    EXPECT_EQ(db().scalar("select count(*) from history"), "0");
}

// With USERFORMS emptied there is no form to build, so show() reports failure and exactly one
// error box appears.
TEST_F(RecordForm, JournalWithoutAnyFormShowsTheErrorOnce) {
    db().exec("delete from userforms");
    ScopedMessageBoxes boxes;
    Shown s = show([](QDialog* d) { d->reject(); });
    EXPECT_FALSE(s.shown);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "ОШИБКА! Форма не найдена");
}

// The stored form already holds an OK button at 10,10 sized 80x25 and a sign button. Each of the
// three captions must appear exactly once in the window's button list.
TEST_F(RecordForm, ButtonsTheStoredFormHoldsAreReusedNotDuplicated) {
    TUForm form;
    auto* ok = new TOKButton(&form);
    ok->SetParent(&form);
    ok->SetBounds(10, 10, 80, 25);
    (new TSignButton(&form))->SetParent(&form);
    storeForm(form);
    Shown s = show([](QDialog* d) { d->reject(); });
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.buttons.count("Запись"), 1);
    EXPECT_EQ(s.buttons.count("ЭЦП"), 1);
    EXPECT_EQ(s.buttons.count("Отмена"), 1);
}

// The sign button is disabled for a new record with a null RECID. Moving GRQuery to First selects
// an existing record, and the same button is then enabled.
TEST_F(RecordForm, SignButtonIsDisabledOnARecordWithoutNumber) {
    dm->BeforeInsert();
    bool signEnabled = true;
    Shown s = show([&](QDialog* d) {
        signEnabled = button(d, "ЭЦП")->isEnabled();
        d->reject();
    });
    ASSERT_TRUE(s.shown);
    EXPECT_FALSE(signEnabled);
    bool existingEnabled = false;
    dm->GRQuery->First();
    show([&](QDialog* d) {
        existingEnabled = button(d, "ЭЦП")->isEnabled();
        d->reject();
    });
    EXPECT_TRUE(existingEnabled);
}

// A BEFORE DELETE trigger on history makes removing the lock fail. The row stays after reject, and
// one error box carries both the lock wording and the server text.
TEST_F(RecordForm, ALockThatCannotBeRemovedIsReported) {
    db().exec("create function keep_locks() returns trigger language plpgsql as $$ begin "
              "raise exception 'delete refused'; end $$");
    db().exec("create trigger keep_locks before delete on history for each row execute function keep_locks()");
    ScopedMessageBoxes boxes;
    Shown s = show([](QDialog* d) { d->reject(); });
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(lockRows(), "1");
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_TRUE(boxes->shown[0].text.contains("блокировку")) << boxes->shown[0].text.toStdString();
    EXPECT_TRUE(boxes->shown[0].text.contains("delete refused")) << boxes->shown[0].text.toStdString();
}

// Text typed into a numeric field of the record window is refused in Russian
// naming the field by its caption; the record keeps its number.
TEST_F(RecordForm, ANonNumberTypedIntoANumericFieldIsRefusedNamingIt) {
    // useNumberForm gives a form with exactly one line edit; the record's number starts at 7 and
    // must stay 7.
    useNumberForm();
    ScopedMessageBoxes boxes;
    QString kept;
    Shown s = show([&](QDialog* d) {
        const QList<QLineEdit*> edits = d->findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 1);
        edits[0]->setFocus();
        edits[0]->selectAll();
        // selectAll before keyClicks makes "abc" replace the whole content; Return then commits
        // it, which triggers the refusal.
        QTest::keyClicks(edits[0], "abc");
        QTest::keyClick(edits[0], Qt::Key_Return);
        // The edit keeps the refused text so it can be corrected, while the NUM field keeps its
        // old integer.
        kept = edits[0]->text();
        d->reject();
    });
    ASSERT_TRUE(s.shown);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "В поле \"Номер наряда\" нужно ввести целое число, а не \"abc\"");
    EXPECT_EQ(kept, "abc");
    EXPECT_EQ(field("NUM")->AsInteger(), 7);
    EXPECT_EQ(storedNumber(), "7");
}

// "Запись" clicked with the mouse while the numeric field holds "abc": the
// refusal is said once, the window stays with the text in the field and the
// focus on it, and nothing is stored; corrected, the same click stores it.
TEST_F(RecordForm, ARefusedValueKeepsTheWindowUntilItIsCorrected) {
    useNumberForm();
    ScopedMessageBoxes boxes;
    bool openAfterRefusal = false, focusKept = false, closedBySave = false;
    QString kept, storedMeanwhile;
    Shown s = show([&](QDialog* d) {
        auto* edit = d->findChild<QLineEdit*>();
        ASSERT_TRUE(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "abc");
        // A real mouse click goes through the widget's event handling, unlike click(), so this
        // checks that the refusal leaves focus on the edit.
        QTest::mouseClick(button(d, "Запись"), Qt::LeftButton);
        // Several event-loop passes let queued reactions to the click run before the state is
        // read.
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
        openAfterRefusal = d->isVisible();
        kept = edit->text();
        focusKept = d->focusWidget() == edit;
        storedMeanwhile = storedNumber();
        // The second round replaces "abc" with "12" and clicks again; this time the window must
        // close and 12 must be stored.
        edit->selectAll();
        QTest::keyClicks(edit, "12");
        QTest::mouseClick(button(d, "Запись"), Qt::LeftButton);
        closedBySave = !d->isVisible();
        // Rejects only if the window is still open, so a failed expectation cannot leave the modal
        // loop running.
        if (d->isVisible()) d->reject();
    });
    ASSERT_TRUE(s.shown);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(kept, "abc");
    EXPECT_TRUE(focusKept);
    EXPECT_EQ(storedMeanwhile, "7");
    // Exactly one refusal must appear across both clicks; on failure, lastText prints the extra
    // message.
    ASSERT_EQ(boxes->shown.size(), 1) << boxes->lastText().toStdString();
    EXPECT_EQ(boxes->shown[0].text, "В поле \"Номер наряда\" нужно ввести целое число, а не \"abc\"");
    EXPECT_TRUE(closedBySave);
    EXPECT_EQ(storedNumber(), "12");
    EXPECT_EQ(lockRows(), "0");
}

// Another user deleted the record while it was open: saving says so in
// Russian and the window stays with what was typed.
TEST_F(RecordForm, SavingARecordAnotherUserDeletedSaysSo) {
    ScopedMessageBoxes boxes;
    bool stillOpen = false;
    Shown s = show([&](QDialog* d) {
        field("OBJECT")->SetAsString("changed");
        // The row is deleted from the database behind the open window. The following save finds
        // nothing, one box says so, the window stays open, and coretable ends empty.
        db().exec("DELETE FROM coretable WHERE recid = 1");
        button(d, "Запись")->click();
        stillOpen = d->isVisible();
        d->reject();
    });
    ASSERT_TRUE(s.shown);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Запись не найдена или изменена другим пользователем");
    EXPECT_EQ(db().scalar("select count(*) from coretable"), "0");
}
