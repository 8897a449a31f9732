/*
 * Builds the module's components, each owned by it and named, with every data source bound to its
 * dataset, then binds every PostgreSQL dataset among them to Server. A lost connection is answered
 * with reconnect-and-execute. The timer probe checks the connection with a query and reconnects on
 * failure, tracing instead of reporting. NewQuery, RefreshAfterCommit and NullIfEmpty serve the
 * statements run elsewhere in the module.
 */
#include "journal/DMUnit.h"

#include <QThread>
#include <QTimer>

#include "platform/core/Exception.h"
#include "platform/core/Trace.h"
#include "platform/db/DataSource.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/Guard.h"
#include "platform/ui/ImageList.h"

TDM* DM = nullptr;
// Empty until the connection dialog sets it.
std::function<void(bool)> EnabledButtonsHook;

namespace {
template <class T>
T* make(TComponent* owner, const char* name) {
    // The owner frees the component; the name lets it be found among the module's components by
    // name.
    auto* c = new T(owner);
    c->SetName(QString::fromLatin1(name));
    return c;
}

TDataSource* source(TComponent* owner, const char* name, TDataSet* ds) {
    auto* s = make<TDataSource>(owner, name);
    s->SetDataSet(ds);
    return s;
}
}  // namespace

TDM::TDM(TComponent* owner) : TComponent(owner) {
    SetName(QStringLiteral("DM"));
    // Set before any component is built, so code run during construction already reaches the
    // module through the global.
    DM = this;
    GRQuery = make<TPgQuery>(this, "GRQuery");
    // Edits to GRQuery are held in its cache until written, which is where BeforeInsert appends
    // new records.
    GRQuery->SetCachedUpdates(true);
    Query = make<TPgQuery>(this, "Query");
    GRds = source(this, "GRds", GRQuery);
    DSQ = source(this, "DSQ", Query);
    Refs = make<TPgTable>(this, "Refs");
    Refs->SetTableName(QStringLiteral("refs"));
    Refs->Contents = QStringLiteral("список справочников");
    RefsDS = source(this, "RefsDS", Refs);
    ARef = make<TPgQuery>(this, "ARef");
    ArefDS = source(this, "ArefDS", ARef);
    Query1 = make<TPgQuery>(this, "Query1");
    DSQ1 = source(this, "DSQ1", Query1);
    MagQuery = make<TPgQuery>(this, "MagQuery");
    MagQuery->SetSQL(QStringLiteral("select FULLPATH,FULLDESCRIPTION,DESCRIPTION from mags"));
    MagQuery->AutoCalcFields = false;
    MagQuery->Contents = QStringLiteral("список журналов");
    ConformsTable = make<TPgTable>(this, "ConformsTable");
    ConformsTable->SetTableName(QStringLiteral("CONFORMS"));
    ConformsTable->AutoCalcFields = false;
    ConformsTable->Contents = QStringLiteral("настройки полей журналов");
    UsersTable = make<TPgQuery>(this, "UsersTable");
    UsersTable->SetSQL(QStringLiteral("select * from PERSONS"));
    UsersTable->AutoCalcFields = false;
    UsersTable->Contents = QStringLiteral("список пользователей");
    // A typed value the users page refuses names its column as shown there.
    UsersTable->AfterOpen = [](TDataSet* users) {
        // Each pair maps a PERSONS column to its caption; a column the query does not return is
        // skipped.
        const struct { const char* field; const char* label; } labels[] = {
            {"UID", "Номер"}, {"GID", "Группа"}, {"FIO", "Имя пользователя"}};
        for (const auto& l : labels)
            if (TField* f = users->FindField(QString::fromLatin1(l.field))) f->SetDisplayLabel(QString::fromUtf8(l.label));
    };
    UsersDS = source(this, "UsersDS", UsersTable);
    HistoryQ = make<TPgQuery>(this, "HistoryQ");
    HistoryDS = source(this, "HistoryDS", HistoryQ);
    InitHistoryQ();
    imgJSigns = new TImageList(this, 32, 32);
    imgJSigns->SetName(QStringLiteral("imgJSigns"));
    Server = make<TPgConnection>(this, "Server");
    Server->Options.Charset = QStringLiteral("WIN1251");
    Server->Options.LocalFailover = true;
    // Adapts the connection's enum retry mode to the int reference ServerConnectionLost takes, and
    // writes its answer back.
    Server->OnConnectionLost = [this](TPgConnection* sender, TComponent* component, TConnLostCause cause,
                                      TRetryMode& mode) {
        int m = mode;
        ServerConnectionLost(sender, component, int(cause), m);
        mode = TRetryMode(m);
    };
    // The probe exists but nothing starts it.
    ConnCheckTimer = new QTimer();
    ConnCheckTimer->setInterval(3000);
    QObject::connect(ConnCheckTimer, &QTimer::timeout, Guarded([this] { ConnCheckTimerTimer(); }));
    // Must follow the creation of Server: it binds each owned dataset to that connection.
    DataModuleCreate();
}

TDM::~TDM() {
    delete ConnCheckTimer;
    // Clears the global only when it still points at this module.
    if (DM == this) DM = nullptr;
}

void TDM::DataModuleCreate() {
    // Components that are not PostgreSQL datasets, such as the data sources, are skipped.
    for (TComponent* c : ComponentList())
        if (auto* ds = dynamic_cast<TPgDataSet*>(c)) ds->SetConnection(Server);
    MagNodes.clear();
}

void TDM::ServerConnectionLost(TPgConnection*, TComponent*, int, int& retryMode) {
    // Reconnect and run again; the connection itself refuses to repeat a
    // statement that may have written, and reports it instead.
    retryMode = rmReconnectExecute;
}

std::unique_ptr<TPgQuery> TDM::NewQuery(const QString& sql) {
    // The query has no owner; the caller's unique_ptr frees it, and an empty text leaves its SQL
    // unset.
    auto q = std::make_unique<TPgQuery>();
    q->SetConnection(Server);
    if (!sql.isEmpty()) q->SetSQL(sql);
    return q;
}

void TDM::RefreshAfterCommit(TComponent* component, bool open) {
    auto* ds = dynamic_cast<TDataSet*>(component);
    // A component that is not a dataset is ignored. With open false, an inactive dataset is left
    // closed; only an active one is refreshed.
    if (!ds) return;
    try {
        if (open) ds->Open();
        else if (ds->Active()) ds->Refresh();
    } catch (const std::exception& e) {
        Trace(QStringLiteral("Refresh ") + ds->Name() + QStringLiteral(": ") + ExceptionText(e));
    }
}

QVariant TDM::NullIfEmpty(const QString& value) { return value.isEmpty() ? QVariant() : QVariant(value); }

// When connected, a read of SQLTOKENS on Query1 is the probe; a failure traces and reconnects, and
// Query1 is closed afterwards either way.
void TDM::ConnCheckTimerTimer() {
    if (Server->Connected()) {
        try {
            Query1->Close();
            Query1->SetConnection(Server);
            Query1->SetSQL(QStringLiteral("SELECT * from SQLTOKENS"));
            Query1->Open();
        } catch (const std::exception& e) {
            Trace(QStringLiteral("DM.Timer1: ") + ExceptionText(e));
            ReconnectOnError();
        }
        Query1->Close();
    } else {
        ReconnectOnError();
    }
}

// Closes ConformsTable before dropping the connection and reopens it, with the reference datasets
// rebuilt, only when the new connection is up; any failure is only traced.
void ReconnectOnError() {
    try {
        DM->ConformsTable->Close();
        DM->Server->Disconnect();
        // Blocks the calling thread for 500 ms between the disconnect and the connect.
        QThread::msleep(500);
        DM->Server->Connect();
        if (DM->Server->Connected()) {
            DM->ConformsTable->Open();
            CreateRefList();
        }
    } catch (const std::exception& e) {
        Trace(QStringLiteral("jReconnectOnError") + ExceptionText(e));
    }
}
