#pragma once
// A journal on the server with a stored edit form at its root and one record
// in its sub-journal, the journal tree with full rights, and DM.GRQuery open
// on the records: for the record window and the binding of stored forms.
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
#include "tests/support/JournalFixture.h"

namespace {
struct Shown {
    bool shown = false;
    QString caption;
    QStringList buttons;  // visible push buttons
    QString lockRows;
    QString lockUid;
};

inline QPushButton* button(QDialog* d, const QString& text) {
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}
}  // namespace

class RecordSuite : public JournalSuite {
protected:
    void SetUp() override {
        JournalSuite::SetUp();
        StartWithJournal(true, NoTable);
        LoadRefList();
        RegisterUFormVocabulary();
        // The edit form is the root journal's; the sub-journal uses it.
        TUForm form;
        auto* edit = new TDBEdit(&form);
        edit->SetName("ObjectEdit");
        edit->SetParent(&form);
        edit->SetDataField("OBJECT");
        storeForm(form);
        db().exec("INSERT INTO coretable (recid, fullpath, object) VALUES (1, 'J`S`', 'pump')");
        root = AddJournalNode(tree, nullptr, "J`");
        root->SetValues(4, QString("ALL=r,w\r\n"));
        sub = AddJournalNode(tree, root, "J`S`");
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
    static void storeForm(TUForm& form) { TDBStream(WriteComponent(&form)).SaveToDB("J`", " ", 1); }
    // The stored edit form holds only an editor of the numeric NUM (record 1
    // holds 7), captioned "Номер наряда".
    void useNumberForm() {
        db().exec("UPDATE coretable SET num = 7 WHERE recid = 1");
        db().exec("INSERT INTO conforms VALUES ('J`', 'NUM', 'Номер наряда', NULL, NULL)");
        dm->ConformsTable->Refresh();
        TUForm form;
        auto* edit = new TDBEdit(&form);
        edit->SetName("NumEdit");
        edit->SetParent(&form);
        edit->SetDataField("NUM");
        db().exec("DELETE FROM userforms");
        storeForm(form);
        dm->OpenUserQuery(sub, "", false, "");
    }
    QString storedNumber() { return db().scalar("select num from coretable where recid = 1"); }
    QString lockRows() { return db().scalar("select count(*) from history where kind = 2"); }
    TField* field(const char* name) { return dm->GRQuery->FieldByName(name); }

    // Shows the record window (or runs `open`, which shows one); `act` runs
    // while it is open and must close it.
    Shown show(const std::function<void(QDialog*)>& act, const std::function<void()>& open = {}) {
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
        if (open) open();
        else ShowRecordForm(dm->GRQuery);
        return s;
    }

    TdxTreeList tree;
    TdxTreeListNode* root = nullptr;
    TdxTreeListNode* sub = nullptr;
};

