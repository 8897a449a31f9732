// The signature window on a journal of the server: signing with the key on
// the simulated token, verification by the window and by the history query,
// tampered rows, revoking, the signed copy, and the refusals. The window's
// steps run without showing it; the resolution dialog is answered by a timer.
#include <QComboBox>
#include <QPlainTextEdit>
#include <QAbstractItemView>
#include <QHeaderView>
#include <QTemporaryDir>

#include "crypto/ECCrypt.h"
#include "crypto/MemSet.h"
#include "crypto/SHA.h"
#include "crypto/dls_tmc.h"
#include "platform/core/Settings.h"
#include "platform/token/KeyToken.h"
#include "platform/ui/FormStorage.h"
#include "signature/Signature.h"
#include "tests/support/RecordFixture.h"

namespace {
// The uid every test signs as and opens the window for; SetUp gives this uid a persons row
// carrying the public key of the pair in own.
constexpr int kUser = 7;

struct KeyPair {
    QString secret, pub;
};
// Builds a key pair from a pass phrase through the curve component. SetUp uses it for the signer's
// own pair, and RefusalsWriteNothing for a second pair whose secret does not match the public key
// stored for kUser.
KeyPair keys(const QString& phrase) {
    TEllipticCurve c;
    c.SetPassPhrase(phrase);
    c.GenerateKeys();
    return {c.KeySecret(), c.KeyPublic()};
}

// The reference digest for HashFields: the whole text is fed as one string, then finished. The
// cases compare against it, so they check how the fields are joined rather than the hash itself.
QByteArray sha(const QString& text) {
    TSHA s;
    s.Init();
    s.UpdateString(text);
    s.Final();
    return s.GetDigest();
}

// Answers the resolution dialog once it is shown.
struct CommentAnswer {
    // Position of the word picked in cbTemplate. With the default list, index 1 produces the
    // "Разрешить" line that the stored comments begin with.
    int index = 1;
    QString text = "see the log";
    // true presses Button1, which accepts the dialog; false presses Button2, which cancels it.
    bool ok = true;
    // Set by the timer the first time it finds the dialog, so the dialog is answered once. Tests
    // read it to learn whether the dialog appeared at all.
    bool shown = false;
};
}  // namespace

// Each test gets its own settings file and token simulator directory inside dir, the signer's
// persons row, the registered window, and scripted message boxes.
class Signatures : public RecordSuite {
protected:
    // Order matters here: the settings file must point into dir before the simulator directory is
    // stored in it, and the persons row must exist before any window opens for kUser.
    void SetUp() override {
        RecordSuite::SetUp();
        ASSERT_TRUE(dir.isValid());
        SettingsStore::SetFileName(dir.filePath("registry.ini"));
        SettingsStore::Write(keytoken::kSettingsKey, "SimulatorDir", dir.filePath("tokens"));
        own = keys("pass phrase of seven");
        db().exec(QString("INSERT INTO persons (uid, gid, fio, publickey) VALUES (%1, 0, 'Ivanov', '%2')")
                      .arg(kUser)
                      .arg(own.pub));
        RegisterSignatureWindow();
    }
    // Nulls both hooks and drops the settings file name, so no window registration or settings
    // path carries over into the next test.
    void TearDown() override {
        HashFieldsHook = nullptr;
        ShowSignaturesHook = nullptr;
        SettingsStore::SetFileName(QString());
        RecordSuite::TearDown();
    }
    // Inserts a simulated token on the USB port, slot 0, then writes secret as its key subkey. A
    // zero result from the write fails the test. Passing another pair's secret lets a test present
    // a wrong key.
    void putKeyOnToken(const QString& secret) {
        ASSERT_TRUE(keytoken::TKeyTokenSimulator::InsertToken(dir.filePath("tokens"), keytoken::kPortUsb, 0,
                                                             QByteArray::fromHex("0102030405060708")));
        ASSERT_NE(KeyWriteSubkey(keytoken::kPortUsb, 0, tmc::SubkeyPassword(), tmc::SecKeySubkeyID, 2, secret), 0);
    }
    // Presses "Подписать" with the resolution dialog answered as given.
    void sign(TfrmSignature& w, CommentAnswer& answer) {
        // The timer is started before the click because btnSignAddClick blocks in the dialog's
        // modal loop. Ticking every 10 ms, it answers that loop from inside.
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = dynamic_cast<TfrmSignComment*>(QApplication::activeModalWidget());
            // Any other modal widget, or none, is ignored; when no comment dialog ever opens, as
            // in the refusals, shown stays false.
            if (!d || answer.shown) return;
            answer.shown = true;
            d->cbTemplate->setCurrentIndex(answer.index);
            d->edtComment->setPlainText(answer.text);
            answer.ok ? d->Button1->click() : d->Button2->click();
        });
        timer.start();
        w.btnSignAddClick();
    }
    // Signs record 1 as the user with the key on the token.
    void signOnce() {
        // The ASSERT below stops a test built on this helper when the resolution dialog never
        // appeared, which means nothing was signed.
        putKeyOnToken(own.secret);
        TfrmSignature w;
        ASSERT_TRUE(w.OpenSignatures(1, kUser));
        CommentAnswer a;
        sign(w, a);
        ASSERT_TRUE(a.shown);
    }
    QStringList column(TfrmSignature& w, const char* name) {
        // Walks ServerQuery1 from its first row to Eof and collects the named field as text, one
        // entry per listed signature. It leaves the query's cursor at the end.
        QStringList out;
        for (w.ServerQuery1->First(); !w.ServerQuery1->Eof(); w.ServerQuery1->Next())
            out << w.ServerQuery1->FieldByName(name)->AsString();
        return out;
    }
    QStringList historyChecks() {
        // Reopens HistoryQ for record 1 so that each call sees the current table. The server-side
        // check comes back as "1" for a valid signature and "0" for an invalid one.
        dm->HistoryQ->Close();
        dm->HistoryQ->ParamByName("RecID").SetAsInteger(1);
        dm->HistoryQ->Open();
        QStringList out;
        for (dm->HistoryQ->First(); !dm->HistoryQ->Eof(); dm->HistoryQ->Next())
            out << dm->HistoryQ->FieldByName("SignCheck")->AsString();
        dm->HistoryQ->Close();
        return out;
    }

    QTemporaryDir dir;
    KeyPair own;
    ScopedMessageBoxes boxes;
};

// With A empty, B "x", C null and N 5, the case "B,,Z,C,N" works out as follows. B gives "x". The
// empty name and Z are skipped. The null C counts as an empty text after a non-empty one, so it
// adds a comma. N then adds ",5", and the digest is that of "x,,5". Twenty commas before B make B
// the 21st name, past the first 20, so the digest is that of "".
TEST_F(Signatures, HashFieldsJoinsTheTextsOfKnownFieldsWithCommas) {
    auto q = dm->NewQuery("select ''::text as A, 'x'::text as B, null::text as C, 5 as N");
    q->Open();
    struct Case {
        const char* names;
        QString text;
    } cases[] = {
        {"A,B", "x"},          // a leading empty text adds no comma
        {"B,A", "x,"},         // an empty text after a non-empty one does
        {"B,,Z,C,N", "x,,5"},  // empty and unknown names skipped
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TfrmSignature::HashFields(q.get(), c.names), sha(c.text)) << c.names;
    // Only the first 20 items count.
    EXPECT_EQ(TfrmSignature::HashFields(q.get(), QString(",").repeated(20) + "B"), sha(""));
}

TEST_F(Signatures, SignedRowVerifiesInTheWindowAndInTheHistoryQuery) {
    signOnce();
    // The new history row gets number 1, kind 100 for a signature, the signer's uid and the
    // record's id. The comment holds the chosen word and the typed text joined by CRLF.
    EXPECT_EQ(db().scalar("select idx || ':' || kind || ':' || uid || ':' || recid from history"), "1:100:7:1");
    EXPECT_EQ(db().scalar("select comment from history"), "Разрешить\r\nsee the log");
    EXPECT_FALSE(db().scalar("select signature from history").isEmpty());

    TfrmSignature w;
    ASSERT_TRUE(w.OpenSignatures(1, kUser));
    EXPECT_EQ(column(w, "SignCheck"), QStringList{"OK"});
    EXPECT_EQ(column(w, "RecDiffers"), QStringList{"OK"});
    EXPECT_EQ(column(w, "FIO"), QStringList{"Ivanov"});
    EXPECT_TRUE(w.btnSignDelete->Enabled());
    // Signer and verifier take the digest over the same texts.
    EXPECT_EQ(historyChecks(), QStringList{"1"});
    // No key text is left in the window's component.
    EXPECT_TRUE(w.EllipticCurve1->KeySecret().isEmpty());
}

TEST_F(Signatures, TamperedRowsVerifyInvalid) {
    signOnce();
    const QString sig = db().scalar("select signature from history");
    // The altered signature swaps its first character between 'A' and 'B', so it differs from the
    // original whatever that character is.
    const QStringList tampering = {
        "update history set reccontext = reccontext || 'A'",
        "update history set comment = 'Отказать'",
        "update history set datecreate = datecreate + interval '1 second'",
        "update history set signature = '" + QString(sig).replace(0, 1, sig[0] == 'A' ? "B" : "A") + "'",
        "update history set signature = null",
        "update persons set fio = 'Petrov'",
    };
    // The three signed values are joined by '|' so each pass can restore them with split_part.
    // This needs none of them to contain '|'.
    const QString saved = db().scalar("select reccontext || '|' || comment || '|' || datecreate from history");
    for (const QString& sql : tampering) {
        db().exec("update history set reccontext = split_part('" + saved + "', '|', 1), comment = split_part('" +
                  saved + "', '|', 2), datecreate = split_part('" + saved + "', '|', 3)::timestamp, signature = '" +
                  sig + "'");
        // The last case renames the signer, so the name is put back before each pass as well.
        db().exec("update persons set fio = 'Ivanov'");
        // Checking that the restored row verifies first ties each failure to its own single
        // change. It shows that the signer's name, the copy, the comment, the time and the
        // signature all take part in the check.
        TfrmSignature before;
        ASSERT_TRUE(before.OpenSignatures(1, kUser));
        ASSERT_EQ(column(before, "SignCheck"), QStringList{"OK"}) << sql.toStdString();
        db().exec(sql);
        TfrmSignature w;
        ASSERT_TRUE(w.OpenSignatures(1, kUser));
        EXPECT_EQ(column(w, "SignCheck"), QStringList{"Ошибка"}) << sql.toStdString();
        EXPECT_EQ(historyChecks(), QStringList{"0"}) << sql.toStdString();
    }
}

TEST_F(Signatures, ChangedRecordShowsChangedButTheSignatureStillVerifies) {
    signOnce();
    // Changing the live record changes only the RecDiffers column, which compares the record with
    // its signed copy; the signature over the stored copy still verifies.
    db().exec("update coretable set object = 'valve' where recid = 1");
    TfrmSignature w;
    ASSERT_TRUE(w.OpenSignatures(1, kUser));
    EXPECT_EQ(column(w, "RecDiffers"), QStringList{"Изменена"});
    EXPECT_EQ(column(w, "SignCheck"), QStringList{"OK"});
}

TEST_F(Signatures, SignedCopyUnpacksToTheValuesAsSigned) {
    signOnce();
    db().exec("update coretable set object = 'valve' where recid = 1");
    TfrmSignature w;
    ASSERT_TRUE(w.OpenSignatures(1, kUser));
    // Unpacking the stored copy fills MemoryDataSet1 with the values as signed ('pump', path
    // J`S`), even though the record now says 'valve'.
    w.UnpackRecordContext(db().scalar("select reccontext from history"));
    ASSERT_TRUE(w.MemoryDataSet1->Active());
    EXPECT_EQ(w.MemoryDataSet1->RecordCount(), 1);
    EXPECT_EQ(w.MemoryDataSet1->FieldByName("OBJECT")->AsString().trimmed(), "pump");
    EXPECT_EQ(w.MemoryDataSet1->FieldByName("FULLPATH")->AsString().trimmed(), "J`S`");
    // The current state packs to another text; a copy of the same content to the same.
    const QString now = w.BuildRecordContext();
    // Packing the record as it is now gives a different text from the signed one, but packing it
    // twice gives the same text.
    EXPECT_NE(now, db().scalar("select reccontext from history"));
    EXPECT_EQ(now, w.BuildRecordContext());
}

TEST_F(Signatures, SignedCopyOfAJournalWithColumnTableKeepsBothTables) {
    db().exec("create table ext1 (recid int, depth int)");
    db().exec("insert into ext1 values (1, 42)");
    // With EXT1 as the column table, the unpacked copy carries fields from both the core record
    // (object) and ext1 (depth). It is cleared at the end so later windows open without it.
    CurMagTable = "EXT1";
    TfrmSignature w;
    ASSERT_TRUE(w.OpenSignatures(1, kUser));
    w.UnpackRecordContext(w.CurrentContext());
    EXPECT_EQ(w.MemoryDataSet1->FieldByName("depth")->AsInteger(), 42);
    EXPECT_EQ(w.MemoryDataSet1->FieldByName("object")->AsString().trimmed(), "pump");
    CurMagTable.clear();
}

TEST_F(Signatures, DamagedSignedCopyFailsWithAClearError) {
    TfrmSignature w;
    ASSERT_TRUE(w.OpenSignatures(1, kUser));
    const QString good = w.CurrentContext();
    const QString cases[] = {
        "",
        "not base64 at all",
        good.left(good.size() / 2),
        QString::fromLatin1(QByteArray("!HZL\xff\xff\xff\x7f" "abc").toBase64()),  // huge announced size
        QString::fromLatin1(QByteArray("WRZL\x10\0\0\0\x01\0\x80", 11).toBase64()),  // sizes disagree
    };
    // Every damaged text must raise Exception with the damaged-copy prefix and leave
    // MemoryDataSet1 inactive, so no partly filled copy is left behind.
    for (const QString& c : cases) {
        try {
            w.UnpackRecordContext(c);
            ADD_FAILURE() << "accepted: " << c.toStdString();
        } catch (const Exception& e) {
            EXPECT_TRUE(e.message().startsWith("Подписанная копия записи повреждена: ")) << e.message().toStdString();
        }
        EXPECT_FALSE(w.MemoryDataSet1->Active());
    }
    // The window shows the error and does not open the record window.
    db().exec("INSERT INTO history (idx, recid, kind, uid, reccontext) VALUES (5, 1, 100, 7, 'QUJD')");
    // Refresh lets the window's list see the row just inserted with an unusable copy. Pressing the
    // check button then shows one error box instead of the record window.
    w.ServerQuery1->Refresh();
    w.btnSignCheckClick();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_TRUE(boxes->shown[0].text.startsWith("Подписанная копия записи повреждена: "));
}

TEST_F(Signatures, WhatWasSignedOpensTheCopyReadOnlyAndANewSignatureCopiesTheCurrentRecord) {
    signOnce();
    db().exec("update coretable set object = 'valve' where recid = 1");
    TfrmSignature w;
    ASSERT_TRUE(w.OpenSignatures(1, kUser));
    QString object;
    // show runs the click and answers the dialog it opens, reporting the dialog's caption and the
    // lock count taken while it was open. The copy appears with the signed 'pump', and no record
    // lock is held either during or after.
    const Shown s = show(
        [&](QDialog* d) {
            object = w.MemoryDataSet1->FieldByName("OBJECT")->AsString().trimmed();
            d->reject();
        },
        [&] { w.btnSignCheckClick(); });
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.caption, "Просмотр записи");
    EXPECT_EQ(object, "pump");
    EXPECT_EQ(s.lockRows, "0");   // the copy is shown without a record lock
    EXPECT_EQ(lockRows(), "0");
    // A new copy is the record as it is now, not the copy just shown.
    w.UnpackRecordContext(w.BuildRecordContext());
    EXPECT_EQ(w.MemoryDataSet1->FieldByName("OBJECT")->AsString().trimmed(), "valve");
    EXPECT_EQ(w.BuildRecordContext(), w.CurrentContext());
}

TEST_F(Signatures, RevokingOwnSignatureAfterYesRemovesItFromTheList) {
    signOnce();
    TfrmSignature w;
    ASSERT_TRUE(w.OpenSignatures(1, kUser));
    boxes->clear();
    // The first answer, No, leaves kind 100 and the row still listed. After Yes the kind becomes
    // 101, the list empties, the revoke button is disabled and RecSigned reports false. The box
    // log holds both confirmations, so the second is index 1.
    boxes->answers = {mrNo};
    w.btnSignDeleteClick();
    EXPECT_EQ(db().scalar("select kind from history"), "100");
    EXPECT_EQ(column(w, "IDX"), QStringList{"1"});
    boxes->answers = {mrYes};
    w.btnSignDeleteClick();
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->shown[1].caption, "Подтвердите");
    EXPECT_EQ(boxes->shown[1].text, "Вы на самом деле хотите отозвать свою подпись?");
    EXPECT_EQ(db().scalar("select kind from history"), "101");
    EXPECT_TRUE(column(w, "IDX").isEmpty());
    EXPECT_FALSE(w.btnSignDelete->Enabled());
    EXPECT_FALSE(dm->RecSigned(1));
}

TEST_F(Signatures, AnotherUsersSignatureCannotBeRevoked) {
    signOnce();
    db().exec("INSERT INTO persons (uid, gid, fio) VALUES (8, 0, 'Petrov')");
    TfrmSignature w;
    // uid 8 has no public key and signed nothing. The button is disabled, and a direct call still
    // refuses with a message and leaves the kind at 100.
    ASSERT_TRUE(w.OpenSignatures(1, 8));
    EXPECT_FALSE(w.btnSignDelete->Enabled());
    w.btnSignDeleteClick();
    EXPECT_EQ(boxes->lastText(), "Вы не можете отозвать чужую подпись");
    EXPECT_EQ(db().scalar("select kind from history"), "100");
}

TEST_F(Signatures, RefusalsWriteNothing) {
    const KeyPair other = keys("somebody else");
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString message;
        bool dialogShown;
        bool cancel;
    } cases[] = {
        {"no token", [] {}, "Секретный ключ недоступен, подпись невозможна", false, false},
        {"another user's key", [&] { putKeyOnToken(other.secret); }, "Секретный ключ неверен, подпись невозможна",
         false, false},
        {"no public key", [&] {
             putKeyOnToken(own.secret);
             db().exec("update persons set publickey = null");
         },
         "Публичный ключ недоступен, подпись невозможна", false, false},
        {"no user row", [&] {
             putKeyOnToken(own.secret);
             db().exec("delete from persons");
         },
         "Публичный ключ недоступен, подпись невозможна", false, false},
        {"dialog cancelled", [&] { putKeyOnToken(own.secret); }, "", true, true},
    };
    // Each pass rebuilds the start state: token removed, signer row restored, then the case's own
    // preparation. Every case first shows the prompt to insert the token. A refusal adds a second
    // box with its reason; a cancelled dialog adds none. History stays empty in all cases.
    for (const Case& c : cases) {
        keytoken::TKeyTokenSimulator::RemoveToken(dir.filePath("tokens"), keytoken::kPortUsb, 0);
        db().exec("delete from persons");
        db().exec(QString("INSERT INTO persons (uid, gid, fio, publickey) VALUES (7, 0, 'Ivanov', '%1')").arg(own.pub));
        c.prepare();
        boxes->clear();
        TfrmSignature w;
        ASSERT_TRUE(w.OpenSignatures(1, kUser));
        CommentAnswer a;
        a.ok = !c.cancel;
        sign(w, a);
        EXPECT_EQ(a.shown, c.dialogShown) << c.name;
        ASSERT_FALSE(boxes->shown.isEmpty()) << c.name;
        EXPECT_EQ(boxes->shown[0].caption, "Внимание") << c.name;
        EXPECT_EQ(boxes->shown[0].text, "Вставьте в считыватель брелок с Вашим секретным ключом и нажмите \"OK\"");
        EXPECT_EQ(boxes->shown.size(), c.message.isEmpty() ? 1 : 2) << c.name;
        if (!c.message.isEmpty()) {
            EXPECT_EQ(boxes->lastText(), c.message) << c.name;
        }
        EXPECT_EQ(db().scalar("select count(*) from history"), "0") << c.name;
    }
}

TEST_F(Signatures, FailedSignatureWriteLeavesNoRow) {
    putKeyOnToken(own.secret);
    // The trigger makes every UPDATE of history fail. The test expects signing to raise EPgError,
    // leave the table with no rows, and keep the list empty with revoking disabled.
    db().exec("create function refuse() returns trigger language plpgsql as $$ begin "
              "raise exception 'refused by the server'; end $$");
    db().exec("create trigger refuse before update on history for each row execute function refuse()");
    TfrmSignature w;
    ASSERT_TRUE(w.OpenSignatures(1, kUser));
    CommentAnswer a;
    EXPECT_THROW(sign(w, a), EPgError);
    EXPECT_EQ(db().scalar("select count(*) from history"), "0");
    // Nor does the list show the row that was rolled back.
    EXPECT_TRUE(column(w, "IDX").isEmpty());
    EXPECT_FALSE(w.btnSignDelete->Enabled());
}

TEST_F(Signatures, NumbersContinueFromTheHistoryMaximum) {
    // A non-signature row numbered 41 already exists, so the new signature is numbered 42, one
    // past the table's maximum.
    db().exec("INSERT INTO history (idx, recid, kind, uid) VALUES (41, 9, 0, -1)");
    signOnce();
    EXPECT_EQ(db().scalar("select idx from history where kind = 100"), "42");
}

TEST_F(Signatures, ASignatureIsNumberedAfterAnotherWritersRowOnceThatIsCommitted) {
    // A record save holds the history lock with its row not yet committed.
    WhileAnotherWriterHoldsTheLock("history", "INSERT INTO history (idx, recid, kind, uid) VALUES (41, 9, 0, -1)",
                                   [&] { signOnce(); });
    EXPECT_EQ(db().column("select idx || ':' || kind || ':' || uid || ':' || coalesce(comment, 'NULL') || ':' || "
                          "(reccontext is not null) || ':' || (signature is not null) from history order by idx"),
              (QStringList{"41:0:-1:NULL:false:false", "42:100:7:Разрешить\r\nsee the log:true:true"}));
    EXPECT_EQ(historyChecks(), QStringList{"1"});
}

TEST_F(Signatures, UserWithoutRegistrationIsRefusedAndNoWindowOpens) {
    bool opened = false;
    QTimer timer;
    timer.setInterval(10);
    // Any modal dialog that opens is flagged and rejected, so a window opening by mistake fails
    // the test instead of blocking it.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            d->reject();
        }
    });
    timer.start();
    ShowSignaturesHook(1, CurUserID);  // the tool's user is -1
    EXPECT_FALSE(opened);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(boxes->shown[0].text, "ОШИБКА - Вы не зарегистрировались как пользователь ОИК");
}

TEST_F(Signatures, ResolutionTextFollowsTheChosenWord) {
    struct Case {
        int index;
        QString comment;
    } cases[] = {{-1, "\r\nline1\r\nline2"}, {0, "line1\r\nline2"}, {2, "Отказать\r\nline1\r\nline2"}};
    // Worked results for the text "line1\nline2": with no word chosen (-1), the comment starts
    // with an empty line; index 0 adds no word line; index 2 puts "Отказать" first. Each line ends
    // in CRLF. A new dialog starts with no word chosen.
    for (const Case& c : cases) {
        TfrmSignComment d;
        EXPECT_EQ(d.cbTemplate->currentIndex(), -1);
        d.cbTemplate->setCurrentIndex(c.index);
        d.edtComment->setPlainText("line1\nline2");
        EXPECT_EQ(d.CommentText(), c.comment) << c.index;
    }
}

TEST_F(Signatures, SavedWordListReplacesTheDefaults) {
    {
        // The inner block destroys the first dialog before the second is made. The second dialog
        // then loads four words with the added one last and still nothing chosen, and no Placement
        // value is written.
        TfrmSignComment d;
        EXPECT_EQ(d.cbTemplate->count(), 3);
        d.cbTemplate->addItem("Согласовать");
        d.FormStorage1->SaveFormPlacement();
    }
    TfrmSignComment d;
    ASSERT_EQ(d.cbTemplate->count(), 4);
    EXPECT_EQ(d.cbTemplate->itemText(3), "Согласовать");
    EXPECT_EQ(d.cbTemplate->currentIndex(), -1);
    EXPECT_FALSE(SettingsStore::Names(kSignCommentSettingsKey + "\\TfrmSignComment").contains("Placement"));
}

TEST_F(Signatures, WindowListsTheSignaturesWithTheirChecks) {
    signOnce();
    TfrmSignature w;
    bool shown = false;
    QString caption;
    QStringList cells, headers;
    int rows = 0;
    QTimer timer;
    timer.setInterval(10);
    // ShowSignatures blocks in the dialog's modal loop. The timer reads the rows' view once and
    // then closes the dialog through OK, or reject when there is no OK button.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || shown) return;
        shown = true;
        caption = d->windowTitle();
        // The rows' view, not its header; the window is closed whatever is found,
        // so a missing view fails the checks below instead of leaving it open.
        QAbstractItemView* table = nullptr;
        // Header views are item views too, so they are skipped; the last other view found is the
        // one read.
        for (auto* v : d->findChildren<QAbstractItemView*>())
            if (!qobject_cast<QHeaderView*>(v)) table = v;
        if (QAbstractItemModel* m = table ? table->model() : nullptr) {
            rows = m->rowCount();
            for (int c = 0; c < m->columnCount(); ++c) {
                headers << m->headerData(c, Qt::Horizontal).toString();
                cells << m->index(0, c).data().toString();
            }
        }
        if (QPushButton* ok = button(d, "OK")) ok->click();
        else d->reject();
    });
    timer.start();
    w.ShowSignatures(1, kUser);
    ASSERT_TRUE(shown);
    EXPECT_EQ(caption, "Электронная подпись");
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(headers, (QStringList{"Дата/Время", "ФИО", "Проверка", "Запись"}));
    ASSERT_EQ(cells.size(), 4);
    // The first cell is the signing time, which changes from run to run, so only the name and the
    // two checks are compared. Afterwards ServerQuery1 is expected to be closed.
    EXPECT_EQ(cells.mid(1), (QStringList{"Ivanov", "OK", "OK"}));
    EXPECT_FALSE(w.ServerQuery1->Active());
}
