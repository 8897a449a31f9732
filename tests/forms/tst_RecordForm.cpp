// The record window on a journal of the server: view, edit and create, the
// edit lock in HISTORY, saving and a failed save. Windows run offscreen; a
// timer acts on the modal window while it is open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include "forms/MagCtrls.h"
#include "forms/RecordForm.h"
#include "forms/UsUnit.h"
#include "journal/DBStream.h"
#include "platform/classes/Filer.h"
#include "platform/db/Field.h"
#include "platform/grid/TreeList.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/DBCtrls.h"
#include "tests/journal/JournalFixture.h"

namespace {
struct Shown {
    bool shown = false;
    QString caption;
    QStringList buttons;  // visible push buttons
    QString lockRows;
    QString lockUid;
};

QPushButton* button(QDialog* d, const QString& text) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}
}  // namespace

class RecordForm : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        DropAllTables();
        CreateSchema();
        LoadSqlTokens();
        dm->ConformsTable->Open();
        dm->InsertMags("Журнал", "J`", "Журнал`", 0);
        dm->InsertMags("Смена", "J`S`", "Журнал`Смена`", 1);
        CreateRefList();
        RefListCreated = true;
        RegisterUFormVocabulary();
        // The edit form is the root journal's; the sub-journal uses it.
        TUForm form;
        auto* edit = new TDBEdit(&form);
        edit->SetName("ObjectEdit");
        edit->SetParent(&form);
        edit->SetDataField("OBJECT");
        TDBStream(WriteComponent(&form)).SaveToDB("J`", " ", 1);
        db().exec("INSERT INTO coretable (recid, fullpath, object) VALUES (1, 'J`S`', 'pump')");
        root = tree.Add();
        auto info = std::make_shared<TInfo>();
        info->FullPath = "J`";
        root->Data = info;
        root->SetValues(4, QString("ALL=r,w\r\n"));
        sub = root->AddChild();
        auto subInfo = std::make_shared<TInfo>();
        subInfo->FullPath = "J`S`";
        sub->Data = subInfo;
        sub->SetValues(4, QString("ALL=r,w\r\n"));
        CurMagNode = sub;
        CurMagPath = "J`S`";
        CurMagTable.clear();
        dm->OpenUserQuery(sub, "", false, "");
    }
    void TearDown() override {
        CurMagNode = nullptr;
        CurMagPath.clear();
        NewRecordFlag = false;
        JournalSuite::TearDown();
    }
    QString lockRows() { return db().scalar("select count(*) from history where kind = 2"); }
    TField* field(const char* name) { return dm->GRQuery->FieldByName(name); }

    // Shows the record window; `act` runs while it is open and must close it.
    Shown show(const std::function<void(QDialog*)>& act) {
        Shown s;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || s.shown) return;
            s.shown = true;
            s.caption = d->windowTitle();
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->isVisibleTo(d)) s.buttons << b->text();
            s.lockRows = lockRows();
            s.lockUid = db().scalar("select string_agg(uid::text, ',') from history where kind = 2");
            act(d);
        });
        timer.start();
        ShowRecordForm(dm->GRQuery);
        return s;
    }

    TdxTreeList tree;
    TdxTreeListNode* root = nullptr;
    TdxTreeListNode* sub = nullptr;
};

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

TEST_F(RecordForm, EditingHoldsTheLockAndCancellingDropsLockAndChanges) {
    Shown s = show([this](QDialog* d) {
        field("OBJECT")->SetAsString("changed");
        d->reject();
    });
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.caption, "Редактирование записи");
    EXPECT_TRUE(s.buttons.contains("Запись"));
    EXPECT_EQ(s.lockRows, "1");
    EXPECT_EQ(s.lockUid, "-1");
    EXPECT_EQ(lockRows(), "0");
    EXPECT_EQ(dm->GRQuery->State(), dsBrowse);
    EXPECT_EQ(field("OBJECT")->AsString(), "pump");
    EXPECT_EQ(db().scalar("select rtrim(object) from coretable where recid = 1"), "pump");
}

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
    db().exec("create function refuse() returns trigger language plpgsql as $$ begin "
              "raise exception 'refused by the server'; end $$");
    db().exec("create trigger refuse before update on coretable for each row execute function refuse()");
    ScopedMessageBoxes boxes;
    bool stillOpen = false;
    QString typed;
    Shown s = show([&](QDialog* d) {
        field("OBJECT")->SetAsString("changed");
        button(d, "Запись")->click();
        stillOpen = d->isVisible();
        typed = field("OBJECT")->AsString();
        d->reject();
    });
    ASSERT_TRUE(s.shown);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(typed, "changed");
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].text.contains("refused by the server")) << boxes->shown[0].text.toStdString();
    EXPECT_EQ(lockRows(), "0");
    EXPECT_EQ(db().scalar("select rtrim(object) from coretable where recid = 1"), "pump");
}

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
    EXPECT_EQ(lockRows(), "2") << "the other users' locks stay";
    EXPECT_EQ(dm->GRQuery->State(), dsBrowse);
}

TEST_F(RecordForm, LockOfAUserWithoutPersonsRowAlsoBlocks) {
    db().exec("INSERT INTO history (idx, recid, datecreate, uid, kind) VALUES (1, 1, '2026-01-02 03:04:05', -1, 2)");
    ScopedMessageBoxes boxes;
    Shown s = show([](QDialog* d) { d->reject(); });
    EXPECT_FALSE(s.shown);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].text.startsWith("Запись открыта на редактирование другим пользователем\r\n"
                                                "Пользователь: \r\n"));
}

TEST_F(RecordForm, NewRecordIsCreatedWithoutLock) {
    dm->BeforeInsert();
    ASSERT_TRUE(field("RECID")->IsNull());
    Shown s = show([](QDialog* d) { d->reject(); });
    ASSERT_TRUE(s.shown);
    EXPECT_EQ(s.caption, "Создание записи");
    EXPECT_EQ(s.lockRows, "0");
    EXPECT_EQ(db().scalar("select count(*) from history"), "0");
}

TEST_F(RecordForm, JournalWithoutAnyFormShowsTheErrorOnce) {
    db().exec("delete from userforms");
    ScopedMessageBoxes boxes;
    Shown s = show([](QDialog* d) { d->reject(); });
    EXPECT_FALSE(s.shown);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "ОШИБКА! Форма не найдена");
}
