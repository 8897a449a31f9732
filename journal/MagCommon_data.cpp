// Helpers over the data module: field captions and tests, and the
// per-connection datasets of the reference books.
#include "journal/MagCommon.h"

#include <QElapsedTimer>

#include "journal/DMUnit.h"
#include "platform/core/Trace.h"
#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"

QString GetFieldCaption(const QString& fieldName) {
    if (fieldName == QStringLiteral("FULLDESCRIPTION")) return QStringLiteral("Журнал");
    TPgTable* c = DM->ConformsTable;
    c->SetFilter(QString());
    c->SetFiltered(false);
    if (!c->Active()) return {};
    const QString root = RootPathOf(CurMagPath);
    // The path exactly; the field name ignoring case, since the server
    // reports column names in lower case while settings keep them as typed.
    for (c->First(); !c->Eof(); c->Next()) {
        if (c->FieldByName(QStringLiteral("FULLPATH"))->AsString() != root) continue;
        if (c->FieldByName(QStringLiteral("FIELDNAME"))->AsString().compare(fieldName, Qt::CaseInsensitive) != 0)
            continue;
        const QString rus = c->FieldByName(QStringLiteral("RUSNAME"))->AsString();
        return rus.isEmpty() ? fieldName : rus;
    }
    return {};
}

bool FieldExists(const QString& fieldName, const QString& tableName) {
    for (const TTableColumn& c : DM->TableColumns(tableName))
        if (c.Name.compare(fieldName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool QueryHasField(const QString& fieldName) {
    if (!DM->GRQuery->Active()) return false;
    for (TField* f : DM->GRQuery->Fields())
        if (f->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool HasLookupField(const QString& fieldName) {
    if (fieldName.toUpper() == QStringLiteral("OBJECT") || !DM->GRQuery->Active()) return false;
    // The companions are named after the column in upper case, while the
    // server reports the column itself in lower case.
    for (TField* f : DM->GRQuery->Fields())
        if (f->FieldName().compare(QStringLiteral("S_") + fieldName, Qt::CaseInsensitive) == 0 ||
            f->FieldName().compare(QStringLiteral("E_") + fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

namespace {
QString ms(QElapsedTimer& t) {
    const QString s = QString::number(t.elapsed());
    t.restart();
    return s;
}
}  // namespace

void CreateRefList() {
    QStringList unreadable;
    CreateRefList(unreadable);
    if (!unreadable.isEmpty()) throw ENotInCodePage::Together(unreadable);
}

void CreateRefList(QStringList& unreadable) {
    QElapsedTimer t;
    t.start();
    // A list holding a character that code page 1251 lacks cannot be read
    // over this connection. That is no reason to leave the others unread:
    // its dataset is made all the same and stays closed, and all such lists
    // are named once everything else has been read.
    auto open = [&](TDataSet* ds) {
        try {
            ds->Open();
            return true;
        } catch (const ENotInCodePage& e) {
            unreadable << e.What();
            return false;
        }
    };
    const bool books = open(DM->Refs);
    Trace(QStringLiteral("CreateRefList: DM.Refs.Open") + ms(t) + QStringLiteral("ms"));
    QStringList tables, names;
    for (DM->Refs->First(); books && !DM->Refs->Eof(); DM->Refs->Next()) {
        tables << DM->Refs->FieldByName(QStringLiteral("REFERENCETABLE"))->AsString();
        names << DM->Refs->FieldByName(QStringLiteral("NAME"))->AsString();
    }
    for (int i = 0; i < tables.size(); ++i) {
        const QString& stored = tables[i];
        const QString table = stored.trimmed();
        const QString name = QStringLiteral("RefDS") + table;
        auto* q = dynamic_cast<TPgQuery*>(DM->FindComponent(name));
        if (!q) {
            q = new TPgQuery(DM);
            q->SetName(name);
        }
        q->Close();
        q->SetSQL(QStringLiteral("Select * from  ") + TPgConnection::CheckIdentifier(table) +
                  QStringLiteral(" order by aCode"));
        q->SetConnection(DM->Server);
        q->SetReadOnly(false);
        DM->NameBookDataSet(table, names[i]);
        open(q);
        Trace(QStringLiteral("CreateRefList: open \"") + stored + QStringLiteral("\" ") + ms(t) + QStringLiteral("ms"));
    }
    if (books) DM->Refs->Refresh();
    auto* eq = dynamic_cast<TPgQuery*>(DM->FindComponent(QStringLiteral("RefDSEQRef")));
    if (!eq) {
        eq = new TPgQuery(DM);
        eq->SetName(QStringLiteral("RefDSEQRef"));
        eq->SetConnection(DM->Server);
        eq->SetReadOnly(false);
        eq->Contents = QStringLiteral("список оборудования");
        const struct { const char* name; int size; } fields[] = {
            {"FULLPATH", 100}, {"DESCRIPTION", 50}, {"CODE", 50}, {"FULLDESCRIPTION", 200}};
        for (const auto& f : fields) {
            auto* sf = new TStringField(eq);
            sf->SetFieldName(QString::fromLatin1(f.name));
            sf->SetSize(f.size);
            sf->SetDataSet(eq);
        }
    }
    eq->Close();
    // A node's rows are written by its path, so renames by other statements
    // (the names update) never leave the cached row unaddressable.
    eq->KeyFields = QStringLiteral("FULLPATH");
    // "C" order keeps every subtree contiguous whatever the column's collation.
    eq->SetSQL(QStringLiteral("Select FULLPATH, DESCRIPTION, CODE, FULLDESCRIPTION from Equipment "
                              "order by FULLPATH COLLATE \"C\""));
    open(eq);
    Trace(QStringLiteral("CreateRefList: open Equipment ") + ms(t) + QStringLiteral("ms"));
}

void FreeRefList() {
    QStringList names;
    try {
        DM->Refs->Open();
        for (DM->Refs->First(); !DM->Refs->Eof(); DM->Refs->Next())
            names << QStringLiteral("RefDS") + DM->Refs->FieldByName(QStringLiteral("REFERENCETABLE"))->AsString().trimmed();
    } catch (const std::exception&) {
        // Without the connection the list cannot be read; every reference
        // dataset goes all the same below.
    }
    names << QStringLiteral("RefDSEQRef");
    // Also datasets of books deleted meanwhile: nothing of the old
    // connection may be found by name afterwards.
    for (TComponent* c : QList<TComponent*>(DM->ComponentList()))
        if (c->Name().startsWith(QStringLiteral("RefDS")) && c->Name() != QStringLiteral("RefDS") &&
            !names.contains(c->Name()))
            names << c->Name();
    for (const QString& n : names)
        if (TComponent* c = DM->FindComponent(n)) {
            DM->RemoveComponent(c);
            delete c;
        }
    DM->Refs->Close();
}
