/*
 * Wraps one libpq connection whose statement texts, parameters and server messages cross in code
 * page 1251. Connect opens the session from keyword/value arrays. Execute encodes the statement
 * and its parameters, then runs them either through PQexecParams or through a prepare, describe
 * and execute sequence. Execute turns failures into EPgError, ENotInCodePage or EPgConnectionLost;
 * when the link breaks, it asks OnConnectionLost, resets, and runs the statement a second time
 * only for a plain read outside a transaction. Transaction calls read libpq's transaction status,
 * and TPgTransaction nests scopes through savepoints named from a counter in Impl that starts
 * again at zero after each connect or reset.
 */
#include "platform/pg/PgConnection.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <libpq-fe.h>
#include <vector>

#include "platform/core/Win1251.h"
#include "platform/pg/PgQuery.h"
#include "platform/pg/PgResult.h"

namespace {
// Lets the unique_ptr close the connection with PQfinish, so a reset() both closes the session and
// frees it.
struct ConnDeleter {
    void operator()(PGconn* c) const { PQfinish(c); }
};
using ConnPtr = std::unique_ptr<PGconn, ConnDeleter>;

// The type OID sent with QByteArray parameters, so the server reads their binary bytes as bytea
// rather than as text.
constexpr unsigned ByteaOid = 17;

// libpq's own messages come in UTF-8 or ASCII before the client encoding
// applies; the server's afterwards in code page 1251.
QString decodeMessage(const char* text, bool serverEncoding) {
    // A null pointer reads as empty text. Trailing newlines and spaces are dropped so the message
    // can be embedded in a longer text.
    QByteArray b(text ? text : "");
    while (b.endsWith('\n') || b.endsWith(' ')) b.chop(1);
    if (serverEncoding) return cp1251::toUnicode(b);
    // Text that is not valid UTF-8 decodes with replacement characters, and in that case it is
    // read again as code page 1251.
    QString u = QString::fromUtf8(b);
    return u.contains(QChar::ReplacementCharacter) ? cp1251::toUnicode(b) : u;
}

// Builds the text form of a parameter. The server parses it by the statement's expected type,
// because text parameters are sent with type 0.
QByteArray paramText(const QVariant& v) {
    switch (v.typeId()) {
    // "1"/"0" is read by both boolean and bit(1) columns.
    case QMetaType::Bool: return v.toBool() ? "1" : "0";
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    case QMetaType::Double: case QMetaType::Float: {
        double d = v.toDouble();
        if (std::isnan(d)) return "NaN";
        if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
        // Seventeen significant digits bring a double back to the same value, for example 0.1 is
        // sent as "0.10000000000000001".
        return QByteArray::number(d, 'g', 17);
    }
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::Long:
        return QByteArray::number(v.toLongLong());
    case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::UShort: case QMetaType::ULong:
        return QByteArray::number(v.toULongLong());
    default:
        // Any other type goes through its QString form and is encoded to code page 1251, like the
        // statement text.
        return cp1251::fromUnicode(v.toString());
    }
}

// A statement that cannot have changed anything when run again: a plain
// read. Functions called from a SELECT could still write; the ones that
// visibly do (sequences, SELECT INTO, row locks) are refused.
bool isPlainRead(const QString& sql) {
    // Leading whitespace and opening parentheses are allowed, so "(select 1) union (select 2)"
    // still counts as a read.
    static const QRegularExpression lead(QStringLiteral("^[\\s(]*(select|show|values)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression writes(
        QStringLiteral("\\b(into|nextval|setval|for\\s+update|for\\s+share|for\\s+no\\s+key|"
                       "for\\s+key|insert|update|delete|lo_\\w+|pg_\\w*advisory\\w*)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // The write check matches whole words anywhere in the text, string literals included, so a
    // read that merely mentions "update" is treated as possibly writing and is never run again.
    return lead.match(sql).hasMatch() && !writes.match(sql).hasMatch();
}
// Runs a statement as the unnamed prepared statement, described before it
// runs, with its rows in the binary format when every column's type allows;
// describeOnly answers the description without running it. Answers the
// first failing step's result, so errors read as with PQexecParams.
PGresult* executeDescribed(PGconn* conn, const QByteArray& text, int sent, const std::vector<unsigned>& types,
                           const std::vector<const char*>& values, const std::vector<int>& lengths,
                           const std::vector<int>& formats, bool describeOnly) {
    // The unnamed statement is replaced on every call. Parameter types are given only when
    // parameters are sent, and an OID of 0 leaves the type to the server.
    PGresult* step = PQprepare(conn, "", text.constData(), sent, sent ? types.data() : nullptr);
    if (!step || PQresultStatus(step) != PGRES_COMMAND_OK) return step;
    PQclear(step);
    step = PQdescribePrepared(conn, "");
    if (!step || PQresultStatus(step) != PGRES_COMMAND_OK || describeOnly) return step;
    // Binary rows are used only when there is at least one column and every column type passes
    // BinarySafe. A result without columns runs in text.
    int binary = PQnfields(step) > 0 ? 1 : 0;
    for (int c = 0; c < PQnfields(step) && binary; ++c)
        if (!PgResult::BinarySafe(PQftype(step, c))) binary = 0;
    PQclear(step);
    return PQexecPrepared(conn, "", sent, sent ? values.data() : nullptr, sent ? lengths.data() : nullptr,
                          sent ? formats.data() : nullptr, binary);
}
const QString kHowToReconnect = QStringLiteral(
    "Команда не выполнена. Когда сервер станет доступен, повторите её или подключитесь заново: "
    "\"Соединение\" → \"Установить/завершить соединение\".");
const QString kLostNotRestored =
    QStringLiteral("Соединение с сервером БД потеряно и не восстановлено: %1\r\n") + kHowToReconnect;
const QString kNotConnected = QStringLiteral("Нет соединения с сервером БД");
const QString kNotInCodePageState = QStringLiteral("22P05");

// What a dataset's rows are, for naming them in a message.
QString contentsOf(const TComponent* component) {
    // A null component or one that is not a dataset gives an empty name, and the message then
    // falls back to the server's answer in general.
    auto* ds = dynamic_cast<const TPgDataSet*>(component);
    return ds ? ds->Contents : QString();
}

QString notReadText(const QString& what, bool several) {
    return QStringLiteral("Не удалось прочитать %1: в данных есть %2.\n"
                          "Исправьте эти данные в программе, которой они были внесены.")
        .arg(what.isEmpty() ? QStringLiteral("ответ сервера БД") : what, ENotInCodePage::Characters(several));
}
}  // namespace

ENotInCodePage::ENotInCodePage(const QString& what) : ENotInCodePage(what, notReadText(what, false)) {}

ENotInCodePage ENotInCodePage::Together(const QStringList& whats) {
    // Zero names or one name use the single-name text; value(0) on an empty list gives an empty
    // name.
    if (whats.size() <= 1) return ENotInCodePage(whats.value(0));
    // For example {"A", "B", "C"} gives "A, B и C". With two names this gives "A и B".
    const QString what = whats.first(whats.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" и ") + whats.last();
    return ENotInCodePage(what, notReadText(what, true));
}

ENotInCodePage::ENotInCodePage(const QString& what, const QString& message)
    : EPgError(message, kNotInCodePageState), what_(what) {}

QString ENotInCodePage::Characters(bool several) {
    return several ? QStringLiteral("знаки, которых нет в кодовой странице 1251, и программа не может их показать")
                   : QStringLiteral("знак, которого нет в кодовой странице 1251, и программа не может его показать");
}

const QString& NotConnectedText() {
    static const QString text = kNotConnected +
                                QStringLiteral(".\r\nУстановите соединение командой \"Соединение\" → "
                                               "\"Установить/завершить соединение\" (Ctrl+L).");
    return text;
}

QString ConnectionFailureText(const std::exception& e) {
    auto* pg = dynamic_cast<const EPgError*>(&e);
    // Only SQLSTATE class 08, the connection classes, adds text; any other error, or an exception
    // that is not an EPgError, gives an empty string.
    if (!pg || !pg->SqlState().startsWith(QLatin1String("08"))) return QString();
    return QStringLiteral("\r\n") + pg->message();
}

// savepoints numbers the savepoints of nested TPgTransaction scopes; closedOnPurpose remembers a
// Disconnect until the next successful Connect.
struct TPgConnection::Impl {
    ConnPtr conn;
    int savepoints = 0;
    bool closedOnPurpose = false;

    PGconn* get() const { return conn.get(); }
};

TPgConnection::TPgConnection(TComponent* owner) : TComponent(owner), d(std::make_unique<Impl>()) {}

TPgConnection::~TPgConnection() {
    d->conn.reset();
}

bool TPgConnection::Connected() const {
    // A connection object that is kept after a failed reset still reports false here.
    return d->conn && PQstatus(d->conn.get()) == CONNECTION_OK;
}

bool TPgConnection::ClosedOnPurpose() const { return d->closedOnPurpose; }

void TPgConnection::Connect() {
    if (Connected()) return;
    // Drops any broken connection object left over from an earlier failure before opening a new
    // one.
    d->conn.reset();
    // Parameters go as keyword/value arrays: no connection string is built
    // from the values, so nothing in them can add parameters.
    std::vector<QByteArray> keys, values;
    auto add = [&](const char* k, const QString& v) {
        keys.emplace_back(k);
        values.emplace_back(v.toUtf8());
    };
    if (!Server.trimmed().isEmpty()) add("host", Server.trimmed());
    // An out-of-range port, such as 0 or 70000, falls back to 5432.
    add("port", QString::number(Port > 0 && Port < 65536 ? Port : 5432));
    if (!Database.isEmpty()) add("dbname", Database);
    if (!Username.isEmpty()) add("user", Username);
    if (!Password.isEmpty()) add("password", Password);
    add("client_encoding", Options.Charset.isEmpty() ? QStringLiteral("WIN1251") : Options.Charset);
    if (ConnectTimeout > 0) add("connect_timeout", QString::number(ConnectTimeout));
    // Every session gets ISO DateStyle, hex bytea output and extra_float_digits 3, whatever the
    // server's defaults are.
    add("options", QStringLiteral("-c DateStyle=ISO -c bytea_output=hex -c extra_float_digits=3"));
    add("fallback_application_name", QStringLiteral("journal-admin"));
    // PQconnectdbParams takes null-terminated arrays of C strings. These point into keys and
    // values, which must stay alive until the call returns.
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    // expand_dbname is 0, so a dbname value is taken literally and never parsed as a connection
    // string.
    ConnPtr conn(PQconnectdbParams(k.data(), v.data(), 0));
    if (!conn) throw EPgError(QStringLiteral("Out of memory while connecting"));
    if (PQstatus(conn.get()) != CONNECTION_OK)
        throw EPgError(QStringLiteral("Не удалось подключиться к серверу БД:\r\n") +
                           decodeMessage(PQerrorMessage(conn.get()), false),
                       QStringLiteral("08001"));
    // Server notices ("table does not exist, skipping") are not errors and
    // would otherwise go to stderr; they are dropped.
    PQsetNoticeProcessor(conn.get(), [](void*, const char*) {}, nullptr);
    // The savepoint counter and the purpose flag are reset only after the connection succeeded; a
    // failed Connect throws before reaching this point.
    d->conn = std::move(conn);
    d->savepoints = 0;
    d->closedOnPurpose = false;
    if (AfterConnect) AfterConnect(this);
}

void TPgConnection::Disconnect() {
    // The flag is set even when there is no connection, so a second Disconnect or a Disconnect
    // before any Connect still marks the connection as closed on purpose.
    d->closedOnPurpose = true;
    if (!d->conn) return;
    if (BeforeDisconnect) BeforeDisconnect(this);
    d->conn.reset();
    if (AfterDisconnect) AfterDisconnect(this);
}

int TPgConnection::ServerVersion() const {
    // Without a connection object this answers 0 rather than asking libpq.
    return d->conn ? PQserverVersion(d->conn.get()) : 0;
}

// Each part allows 1 to 63 characters. "public.colors" passes, while "1a", "a-b" or "a.b.c" throw
// with SQLSTATE 42602.
QString TPgConnection::CheckIdentifier(const QString& name) {
    static const QRegularExpression ident(
        QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}(\\.[A-Za-z_][A-Za-z0-9_]{0,62})?$"));
    if (!ident.match(name).hasMatch())
        throw EPgError(QStringLiteral("Invalid identifier: \"%1\"").arg(name), QStringLiteral("42602"));
    return name;
}

std::shared_ptr<PgResult> TPgConnection::Execute(const QString& sql, const QList<PgParam>& params,
                                                 TComponent* component, Rows rows) {
    // Never opened or closed by the user: say how to connect.
    if (!d->conn) throw EPgError(NotConnectedText(), QStringLiteral("08003"));
    // A connection lost earlier whose restoring failed is tried once more
    // now, before the statement has run, so the command goes on as if
    // nothing happened once the server is back.
    if (PQstatus(d->get()) == CONNECTION_BAD) {
        // PQreset blocks until it succeeds or fails. Any savepoints died with the old session, so
        // their numbering starts again.
        PQreset(d->get());
        d->savepoints = 0;
        if (PQstatus(d->get()) != CONNECTION_OK)
            throw EPgConnectionLost(kLostNotRestored.arg(decodeMessage(PQerrorMessage(d->get()), false)), false);
    }
    // A test may run another statement in its place (a fault), without parameters.
    const QString substitute = OnBeforeExecute ? OnBeforeExecute(sql) : QString();
    QByteArray text = cp1251::fromUnicode(substitute.isEmpty() ? sql : substitute);
    const int n = int(params.size());
    // A substituted statement is sent without parameters.
    int sent = substitute.isEmpty() ? n : 0;
    const size_t count = static_cast<size_t>(n);
    // storage holds the encoded bytes until libpq has read them; values points into it. An invalid
    // or null QVariant keeps a null pointer, which libpq sends as SQL NULL.
    std::vector<QByteArray> storage(count);
    std::vector<const char*> values(count, nullptr);
    std::vector<int> lengths(count, 0), formats(count, 0);
    std::vector<unsigned> types(count, 0);
    for (int i = 0; i < n; ++i) {
        const QVariant& v = params[i].value;
        if (!v.isValid() || v.isNull()) continue;
        if (v.typeId() == QMetaType::QByteArray) {
            storage[size_t(i)] = v.toByteArray();
            formats[size_t(i)] = 1;  // binary: every byte value as is
            types[size_t(i)] = ByteaOid;
        } else {
            storage[size_t(i)] = paramText(v);
        }
        values[size_t(i)] = storage[size_t(i)].constData();
        lengths[size_t(i)] = int(storage[size_t(i)].size());
    }

    // attempt can exceed 0 only through the rerun below, which is allowed on the first attempt
    // alone, so a statement runs at most twice.
    for (int attempt = 0;; ++attempt) {
        // Taken before running, because once the link breaks libpq no longer reports the
        // transaction that was open.
        const bool inTransaction = InTransaction();
        PGresult* raw =
            rows == Rows::Text
                ? PQexecParams(d->get(), text.constData(), sent, sent ? types.data() : nullptr,
                               sent ? values.data() : nullptr, sent ? lengths.data() : nullptr,
                               sent ? formats.data() : nullptr, 0)
                : executeDescribed(d->get(), text, sent, types, values, lengths, formats, rows == Rows::None);
        auto result = std::make_shared<PgResult>(raw);
        // A null result, as on out-of-memory, is handled as a fatal error.
        ExecStatusType status = raw ? PQresultStatus(raw) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
            return result;
        // The connection still works, so this is the server refusing the statement; the error
        // carries its SQLSTATE and detail.
        if (PQstatus(d->get()) != CONNECTION_BAD) {
            auto field = [&](int code) {
                return raw ? decodeMessage(PQresultErrorField(raw, code), true) : QString();
            };
            const QString state = field(PG_DIAG_SQLSTATE);
            // The server's words ("... has no equivalent in encoding ...")
            // tell the user neither what nor where.
            if (state == kNotInCodePageState) throw ENotInCodePage(contentsOf(component));
            QString message = field(PG_DIAG_MESSAGE_PRIMARY);
            // With no primary message in the result, libpq's connection-level text is used.
            if (message.isEmpty()) message = decodeMessage(PQerrorMessage(d->get()), true);
            throw EPgError(message, state, field(PG_DIAG_MESSAGE_DETAIL));
        }

        // The connection broke. Ask the owner what to do, then never run a
        // statement again that may have written.
        QString lost = decodeMessage(PQerrorMessage(d->get()), false);
        // With no handler, or with LocalFailover off, the answer stays rmRaise.
        TRetryMode mode = rmRaise;
        if (OnConnectionLost && Options.LocalFailover) OnConnectionLost(this, component, clExecute, mode);
        if (mode == rmRaise) {
            // Dropping the object makes later calls report "not connected" instead of trying to
            // reconnect.
            d->conn.reset();
            throw EPgConnectionLost(QStringLiteral("Соединение с сервером БД потеряно: %1\r\n%2").arg(lost, kHowToReconnect),
                                    false);
        }
        // Reached for rmReconnect and rmReconnectExecute alike.
        PQreset(d->get());
        d->savepoints = 0;
        if (PQstatus(d->get()) != CONNECTION_OK) {
            // The connection object stays: the next command tries again.
            throw EPgConnectionLost(kLostNotRestored.arg(decodeMessage(PQerrorMessage(d->get()), false)), false);
        }
        // Only the first attempt is rerun, only outside a transaction and only for a plain read.
        // The rerun uses the caller's own text and parameters, even if a substitute ran the first
        // time.
        if (mode == rmReconnectExecute && attempt == 0 && !inTransaction && isPlainRead(sql)) {
            text = cp1251::fromUnicode(sql);
            sent = n;
            continue;
        }
        // The connection works again here, so reconnected is true. The message says whether an
        // open transaction was lost or the command may not have run.
        throw EPgConnectionLost(
            inTransaction
                ? QStringLiteral("Соединение с сервером БД было потеряно и восстановлено; начатая транзакция "
                                 "отменена сервером, команда не выполнена. Повторите её.\r\n%1").arg(lost)
                : QStringLiteral("Соединение с сервером БД было потеряно и восстановлено; команда могла не "
                                 "выполниться и не повторялась. Проверьте результат.\r\n%1").arg(lost),
            true);
    }
}

int TPgConnection::ExecSQL(const QString& sql, const QList<PgParam>& params) {
    return Execute(sql, params)->AffectedRows();
}

QVariant TPgConnection::ExecScalar(const QString& sql, const QList<PgParam>& params) {
    auto r = Execute(sql, params);
    // No rows or no columns give a null QVariant.
    if (r->Rows() == 0 || r->Columns() == 0) return {};
    return r->Value(0, 0);
}

QStringList TPgConnection::GetTableNames(bool includeViews) {
    // The relation kinds go in as one array parameter: ordinary and partitioned tables, plus views
    // and materialized views when asked. In the LIKE pattern the escaped underscore matches
    // literally, so only schemas starting with "pg_" are excluded.
    auto r = Execute(QStringLiteral(
                         "select c.relname from pg_catalog.pg_class c "
                         "join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
                         "where c.relkind = any($1::\"char\"[]) and pg_catalog.pg_table_is_visible(c.oid) "
                         "and n.nspname <> 'information_schema' and n.nspname not like 'pg\\_%' "
                         "order by 1"),
                     {PgParam{includeViews ? QStringLiteral("{r,p,v,m}") : QStringLiteral("{r,p}")}});
    QStringList names;
    for (int i = 0; i < r->Rows(); ++i) names << r->Value(i, 0).toString();
    return names;
}

bool TPgConnection::InTransaction() const {
    if (!d->conn) return false;
    PGTransactionStatusType s = PQtransactionStatus(d->conn.get());
    // A command in progress counts as a transaction too; the idle and unknown states do not.
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void TPgConnection::StartTransaction() {
    if (InTransaction()) throw EPgError(QStringLiteral("A transaction is already active"), QStringLiteral("25001"));
    ExecSQL(QStringLiteral("BEGIN"));
}

void TPgConnection::Commit() {
    if (!InTransaction()) throw EPgError(QStringLiteral("No transaction is active"), QStringLiteral("25P01"));
    // The server answers COMMIT of a failed transaction with a rollback and
    // no error: that must not pass for a commit.
    if (PQtransactionStatus(d->conn.get()) == PQTRANS_INERROR) {
        ExecSQL(QStringLiteral("ROLLBACK"));
        throw EPgError(QStringLiteral("The transaction was rolled back after an earlier error"), QStringLiteral("25P02"));
    }
    ExecSQL(QStringLiteral("COMMIT"));
}

void TPgConnection::Rollback() {
    // Outside a transaction this does nothing, so it is harmless to call again.
    if (!InTransaction()) return;
    ExecSQL(QStringLiteral("ROLLBACK"));
}

// --- TPgTransaction -------------------------------------------------------------

TPgTransaction::TPgTransaction(TPgConnection* connection) : connection_(connection) {
    if (!connection_) throw EPgError(kNotConnected, QStringLiteral("08003"));
    if (connection_->InTransaction()) {
        // Each nested scope on a connection takes the next number (ja_sp_1, ja_sp_2, and so on).
        // The counter goes back to 0 only when the connection is opened or reset.
        savepoint_ = QStringLiteral("ja_sp_%1").arg(++connection_->d->savepoints);
        connection_->ExecSQL(QStringLiteral("SAVEPOINT ") + savepoint_);
    } else {
        connection_->StartTransaction();
    }
}

TPgTransaction::~TPgTransaction() {
    // A scope that was already committed or rolled back leaves the destructor with nothing to do.
    if (done_) return;
    try {
        Rollback();
    } catch (...) {
        // The connection may be gone; the server has then rolled back itself.
    }
}

void TPgTransaction::Commit() {
    if (done_) return;
    try {
        // The outermost scope commits the transaction, while a nested scope only releases its
        // savepoint and leaves the outer transaction to decide.
        if (savepoint_.isEmpty()) connection_->Commit();
        else connection_->ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    } catch (...) {
        // Whatever failed, the scope ends rolled back, never left open.
        try {
            // done_ is still false here, so Rollback still acts before the original exception is
            // rethrown.
            Rollback();
        } catch (...) {
        }
        throw;
    }
    // The scope is marked finished only after a successful commit or release.
    done_ = true;
}

void TPgTransaction::Rollback() {
    if (done_) return;
    // Marked finished before any statement runs, so a failing rollback is not tried again by the
    // destructor.
    done_ = true;
    // With the connection gone or the transaction already ended by the server, there is nothing
    // left to undo.
    if (!connection_->Connected() || !connection_->InTransaction()) return;
    if (savepoint_.isEmpty()) {
        connection_->Rollback();
    } else {
        // Rolling back to the savepoint keeps it alive, so it is then released to leave the outer
        // transaction as it was before the scope.
        connection_->ExecSQL(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_);
        connection_->ExecSQL(QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    }
}
