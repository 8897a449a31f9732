// The key generator window: keys from a pass phrase, the public key stored
// in PERSONS and the secret key written to a simulated token.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>

#include "crypto/dls_tmc.h"
#include "platform/core/Settings.h"
#include "platform/pg/PgQuery.h"
#include "platform/token/KeyToken.h"
#include "signature/GenUnit.h"
#include "tests/support/JournalFixture.h"
#include "tests/support/WhenModal.h"

class KeyGenerator : public JournalSuite {
protected:
    // Each test gets a fresh schema and a settings file that points the token simulator at the
    // temporary directory. It also gets two persons, 1 with no public key and 2 with one, and a
    // new form.
    void SetUp() override {
        JournalSuite::SetUp();
        DropAllTables();
        CreateSchema();
        SettingsStore::SetFileName(dir.filePath("registry.ini"));
        SettingsStore::Write(keytoken::kSettingsKey, "SimulatorDir", dir.path());
        db().exec("INSERT INTO persons (uid, gid, fio, publickey) VALUES (1, 0, 'Иванов', NULL), "
                  "(2, 0, 'Петров', 'stored-key')");
        dm->UsersTable->Open();
        form = std::make_unique<TGenForm>();
    }
    void TearDown() override {
        // The form is destroyed before the settings file is reset and the base fixture is torn
        // down.
        form.reset();
        SettingsStore::SetFileName({});
        JournalSuite::TearDown();
    }
    // create types the phrase and presses BitBtn1; save sets the user number and presses BitBtn2.
    void create(const QString& phrase) {
        form->edtPassPhrase->setText(phrase);
        form->BitBtn1->click();
    }
    void save(int uid) {
        form->MaskEdit1->setValue(uid);
        form->BitBtn2->click();
    }
    QString storedKey(int uid) {
        return db().scalar(QString("SELECT coalesce(publickey, '') FROM persons WHERE uid = %1").arg(uid));
    }
    QString tokenSecret() {
        TKeyTokenInfo info;
        // Returns "no token" when none is found, so that case cannot be confused with an empty
        // subkey text.
        if (!FindKeyToken(info, tmc::SecKeySubkeyID, tmc::SubkeyPassword())) return "no token";
        return info.SubkeyText();
    }
    QTemporaryDir dir;
    std::unique_ptr<TGenForm> form;
};

TEST_F(KeyGenerator, CreateThenSaveStoresThePublicKeyAndWritesTheSecret) {
    ASSERT_TRUE(keytoken::TKeyTokenSimulator::InsertToken(dir.path(), keytoken::kPortUsb, 0, "\x01\x02\x03\x04\x05\x06\x07\x08"));
    // Saving stays disabled until keys have been created.
    EXPECT_FALSE(form->BitBtn2->isEnabled());
    create("фраза пользователя");
    EXPECT_TRUE(form->BitBtn2->isEnabled());
    const QString pub = form->edtPublicKey->toPlainText();
    const QString sec = form->edtPrivateKey->toPlainText();
    EXPECT_EQ(pub.size(), 44);
    EXPECT_EQ(sec.size(), 40);
    // The same phrase gives the same keys.
    create("фраза пользователя");
    EXPECT_EQ(form->edtPublicKey->toPlainText(), pub);
    EXPECT_EQ(form->edtPrivateKey->toPlainText(), sec);

    // Saving twice to user 1: the first save fills an empty key and the second stores an equal
    // one, so neither asks about a key change. Each still asks to overwrite the token and reports
    // the write.
    for (int round = 0; round < 2; ++round) {
        ScopedMessageBoxes boxes;
        save(1);
        ASSERT_EQ(boxes->shown.size(), 2) << round;  // no key-change question: empty, then equal
        EXPECT_EQ(boxes->shown[0].text, "Перезаписать ключ на порту USB0?");
        EXPECT_EQ(boxes->shown[0].caption, "Подтвердите");
        EXPECT_EQ(boxes->shown[1].text, "Секретный ключ записан");
        EXPECT_EQ(storedKey(1), pub);
        EXPECT_EQ(tokenSecret(), sec);
    }
}

TEST_F(KeyGenerator, ADifferentStoredKeyAsksBeforeItIsReplaced) {
    ASSERT_TRUE(keytoken::TKeyTokenSimulator::InsertToken(dir.path(), keytoken::kPortCom, 2, "ABCDEFGH"));
    create("x");
    {
        ScopedMessageBoxes boxes;
        // Refusing the key-change question stops the save: PERSONS keeps its key and nothing
        // reaches the token.
        boxes->answers = {mrNo};
        save(2);
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Information);
        EXPECT_EQ(storedKey(2), "stored-key");
        EXPECT_EQ(tokenSecret(), "");
    }
    ScopedMessageBoxes boxes;
    // Yes to the key change, then No to the token overwrite.
    boxes->answers = {mrYes, mrNo};
    save(2);
    EXPECT_EQ(boxes->shown[1].text, "Перезаписать ключ на порту COM2?");
    // Stored before the token is asked for; the refused overwrite writes nothing.
    EXPECT_EQ(storedKey(2), form->edtPublicKey->toPlainText());
    EXPECT_EQ(tokenSecret(), "");
}

TEST_F(KeyGenerator, NoTokenOrNoUser) {
    create("y");
    ScopedMessageBoxes boxes;
    // User 7 does not exist, so the save does nothing and shows no message.
    save(7);
    EXPECT_TRUE(boxes->shown.isEmpty());
    save(1);
    // With no token inserted, the public key is still stored before the missing token is reported.
    EXPECT_EQ(boxes->lastText(), "ОШИБКА: Аппаратный ключ не обнаружен");
    EXPECT_EQ(boxes->shown.last().caption, "Ошибка");
    EXPECT_EQ(storedKey(1), form->edtPublicKey->toPlainText());
}

TEST_F(KeyGenerator, ARefusedPublicKeyStoreLeavesTheTokenAloneAndSaysSo) {
    ASSERT_TRUE(keytoken::TKeyTokenSimulator::InsertToken(dir.path(), keytoken::kPortUsb, 0, "12345678"));
    // A trigger makes every update of PERSONS fail, so storing the public key fails with the
    // server's text.
    db().exec("create function refuse() returns trigger language plpgsql as $$ begin "
              "raise exception 'refused by the server'; end $$");
    db().exec("create trigger refuse before update on persons for each row execute function refuse()");
    create("z");
    ScopedMessageBoxes boxes;
    save(1);
    ASSERT_EQ(boxes->shown.size(), 1) << boxes->lastText().toStdString();
    EXPECT_EQ(boxes->shown[0].caption, "Ошибка");
    EXPECT_TRUE(boxes->shown[0].text.contains("refused by the server")) << boxes->shown[0].text.toStdString();
    EXPECT_EQ(storedKey(1), "");
    EXPECT_EQ(tokenSecret(), "") << "the token keeps the secret that matches PERSONS";
    // After the failed post the users table must be back in browse state.
    EXPECT_EQ(dm->UsersTable->State(), dsBrowse);
}

TEST_F(KeyGenerator, OpensForTheGivenUserKeepingTheLastPhraseAndKeys) {
    create("фраза");
    const QString pub = form->edtPublicKey->toPlainText();
    int shownUser = 0;
    QString shownPhrase, shownKey;
    bool canSave = false;
    // The handler reads the form's fields while it is shown modally, then leaves with BitBtn3.
    WhenModal<TGenForm>([&](TGenForm* d) {
        shownUser = d->MaskEdit1->value();
        shownPhrase = d->edtPassPhrase->text();
        shownKey = d->edtPublicKey->toPlainText();
        canSave = d->BitBtn2->isEnabled();
        d->BitBtn3->click();
    });
    // Execute opens for user 2 and keeps the phrase and keys from the earlier create, so saving is
    // enabled at once.
    form->Execute(2);
    EXPECT_EQ(shownUser, 2);
    EXPECT_EQ(shownPhrase, "фраза");
    EXPECT_EQ(shownKey, pub);
    EXPECT_TRUE(canSave);
    EXPECT_EQ(storedKey(2), "stored-key");  // leaving stores nothing
}

TEST_F(KeyGenerator, KeepsItsSizeAndOpensCentredOnTheScreen) {
    QWidget main;
    main.setGeometry(10, 10, 300, 200);
    main.show();
    TGenForm dialog(&main);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.minimumSize(), QSize(502, 254));
    EXPECT_EQ(dialog.maximumSize(), QSize(502, 254));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The dialog is centred on the primary screen within 2 pixels, not on its parent window placed
    // at 10,10.
    EXPECT_LE((dialog.frameGeometry().center() - screen.center()).manhattanLength(), 2);
    dialog.hide();
}
