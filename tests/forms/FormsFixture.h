/*
 * Builds an in-memory journal with four stored columns and one lookup column, S_STATE, that takes
 * its text from a three-row reference dataset. The constructor fills and opens the reference, then
 * creates the journal's fields. open() adds the one given row and then opens the journal.
 */
#pragma once
// A journal dataset in memory, for the tests of stored forms.
#include <memory>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "tests/support/MemoryTestDataSet.h"

struct JournalInMemory {
    // Columns RECID, FULLPATH, STATE (integer), OBJECT (string); the lookup
    // field S_STATE shows STATE's text from a reference of codes 1..3.
    JournalInMemory() {
        refs.AddRow({1, QStringLiteral("Открыта")});
        refs.AddRow({2, QStringLiteral("Закрыта")});
        refs.AddRow({3, QStringLiteral("Отменена")});
        // The reference is full and open before the journal is, so S_STATE can resolve codes as
        // soon as open() runs.
        refs.Open();
        // Names a field and attaches it to the journal, returning it so the lookup field can be
        // set up before it is added.
        auto add = [this](TField* f, const char* name) {
            f->SetFieldName(QString::fromLatin1(name));
            f->SetDataSet(&journal);
            return f;
        };
        add(new TIntegerField(&journal), "RECID");
        add(new TStringField(&journal), "FULLPATH");
        add(new TIntegerField(&journal), "STATE");
        add(new TStringField(&journal), "OBJECT");
        auto* s = new TStringField(&journal);
        s->SetSize(150);
        s->SetFieldKind(fkLookup);
        s->SetLookupDataSet(&refs);
        // S_STATE takes the aValue of the reference row whose aCode equals the row's STATE; for
        // example, STATE 2 yields the second reference row's text.
        s->KeyFields = QStringLiteral("STATE");
        s->LookupKeyFields = QStringLiteral("aCode");
        s->LookupResultField = QStringLiteral("aValue");
        add(s, "S_STATE");
    }
    void open(const QVariantList& row) {
        journal.AddRow(row);
        journal.Open();
    }
    TField* field(const char* name) { return journal.FieldByName(QString::fromLatin1(name)); }

    MemoryTestDataSet refs{{{"aCode", ftInteger, 0}, {"aValue", ftString, 20}}};
    MemoryTestDataSet journal{{{"RECID", ftInteger, 0}, {"FULLPATH", ftString, 100},
                               {"STATE", ftInteger, 0}, {"OBJECT", ftString, 50}}};
};
