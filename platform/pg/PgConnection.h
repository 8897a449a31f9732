#pragma once
// TPgConnection: one libpq connection with the client encoding WIN1251. Text
// crosses this boundary in code page 1251 both ways (statement texts,
// parameters, results, names); everything above works with QString.
// libpq itself is kept inside platform/pg.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>

#include "platform/classes/Component.h"
#include "platform/core/Exception.h"

class PgResult;
class TPgConnection;

// A failure reported by the server or by libpq: the server's text and, when
// the server sent one, its SQLSTATE ("42P01").
class EPgError : public Exception {
public:
    EPgError(const QString& message, const QString& sqlState = QString(), const QString& detail = QString())
        : Exception(message), sqlState_(sqlState), detail_(detail) {}
    const QString& SqlState() const { return sqlState_; }
    const QString& Detail() const { return detail_; }

private:
    QString sqlState_;
    QString detail_;
};

// The connection broke while a statement ran. Raised when the statement may
// have changed data (it is not run again) or when reconnecting failed.
// WasReconnected tells whether the connection is usable again; when it is
// not, each later statement first tries once more to reconnect.
class EPgConnectionLost : public EPgError {
public:
    EPgConnectionLost(const QString& message, bool reconnected)
        : EPgError(message, QStringLiteral("08006")), reconnected_(reconnected) {}
    bool WasReconnected() const { return reconnected_; }

private:
    bool reconnected_;
};

// A text in the database holds a character that code page 1251 lacks, so the
// server cannot send it over this connection (SQLSTATE 22P05). Raised in
// Russian instead of the server's words, naming what was being read where
// the reader knows it: a dataset by its Contents, any other reader through
// NamingNotInCodePage.
class ENotInCodePage : public EPgError {
public:
    // `what`: what was being read, as the object of "Не удалось прочитать"
    // ("справочник \"Цвета\" (таблица colors)"); empty when not known.
    explicit ENotInCodePage(const QString& what = QString());
    // A reader's own message that says more (which rows, what to do).
    ENotInCodePage(const QString& what, const QString& message);
    // Several things read one after the other, named together in one
    // message ("A, B и C"); one thing as the constructor names it.
    static ENotInCodePage Together(const QStringList& whats);
    const QString& What() const { return what_; }
    // The words for such characters in a message: one, or several.
    static QString Characters(bool several = false);

private:
    QString what_;
};

// Runs read; a text outside code page 1251 met there and not named yet by a
// nearer reader is reported naming what.
template <class F>
decltype(auto) NamingNotInCodePage(const QString& what, F&& read) {
    try {
        return std::forward<F>(read)();
    } catch (const ENotInCodePage& e) {
        if (!e.What().isEmpty()) throw;
        throw ENotInCodePage(what);
    }
}

// For a message about a failed command: a line break and the error's text
// when the failure is the connection's (SQLSTATE class 08: no connection,
// lost, not restored), so the user learns that and how to reconnect;
// empty for any other error.
QString ConnectionFailureText(const std::exception& e);

// "No connection" with how to connect again: what a command hears when the
// connection was closed (the user's "disconnect") and not opened again.
const QString& NotConnectedText();

// The answer of OnConnectionLost: rmRaise reports the failure; rmReconnect
// reconnects and reports; rmReconnectExecute reconnects and runs the
// statement again, which the connection honours only for statements that
// cannot have written (a read outside a transaction) and otherwise
// downgrades to rmReconnect.
enum TRetryMode { rmRaise = 0, rmReconnect = 1, rmReconnectExecute = 2 };
enum TConnLostCause { clUnknown, clExecute, clOpen, clApply, clServiceQuery, clTransStart, clConnectionApply, clConnect };

using TConnectionLostEvent = std::function<void(TPgConnection* sender, TComponent* component,
                                                TConnLostCause cause, TRetryMode& retryMode)>;
using TConnectionNotifyEvent = std::function<void(TPgConnection* sender)>;

// One value for a statement parameter: a null QVariant is NULL; QByteArray
// goes as bytea (binary); everything else as text in code page 1251.
struct PgParam {
    QVariant value;
};

struct TPgConnectionOptions {
    QString Charset = QStringLiteral("WIN1251");
    // OnConnectionLost is asked only with local failover on; otherwise a
    // lost connection is always reported (rmRaise).
    bool LocalFailover = true;
};

class TPgConnection : public TComponent {
public:
    explicit TPgConnection(TComponent* owner = nullptr);
    ~TPgConnection() override;
    QString ClassName() const override { return QStringLiteral("TPgConnection"); }

    // Connection parameters; take effect at the next Connect.
    QString Server;            // host name or address (empty: libpq default)
    int Port = 5432;
    QString Database;
    QString Username;
    QString Password;          // never traced or stored by us
    // Seconds; 0 waits as long as libpq does.
    int ConnectTimeout = 15;
    TPgConnectionOptions Options;
    bool LoginPrompt = false;

    void Connect();
    void Disconnect();
    bool Connected() const;
    // True from a Disconnect until the next Connect: a connection someone
    // closed stays closed, and datasets refuse to open it again by themselves.
    bool ClosedOnPurpose() const;
    void SetConnected(bool on) { on ? Connect() : Disconnect(); }
    void Open() { Connect(); }
    void Close() { Disconnect(); }

    // Names of the database's tables (ordinary tables and views of every
    // schema but the system ones), as the server reports them.
    QStringList GetTableNames(bool includeViews = false);
    void GetTableNames(QStringList& list) { list = GetTableNames(); }

    // Transactions. Nested StartTransaction calls are an error; use
    // TPgTransaction for scopes that may nest (it uses savepoints).
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement with $1..$n parameters (PQexecParams) and answers
    // the number of rows it changed. Throws EPgError with the server's text.
    int ExecSQL(const QString& sql, const QList<PgParam>& params = {});
    // How Execute answers rows.
    enum class Rows {
        Text,    // as text
        Binary,  // described first; in the binary format when every column is of
                 // a type that reads to the same value from either form: less work
                 // for the server and for us on large results, at the price of two
                 // more exchanges with the server
        None,    // only described, never run: the columns without any row
    };
    // Runs a statement and answers its result.
    std::shared_ptr<PgResult> Execute(const QString& sql, const QList<PgParam>& params = {},
                                      TComponent* component = nullptr, Rows rows = Rows::Text);
    // First column of the first row, or null.
    QVariant ExecScalar(const QString& sql, const QList<PgParam>& params = {});

    // Server version number (150004) once connected.
    int ServerVersion() const;

    TConnectionLostEvent OnConnectionLost;
    // Fault injection for tests: asked with the text of every statement
    // (transaction control included) before it is sent; a non-empty answer
    // is run in its place, without the parameters.
    std::function<QString(const QString& sql)> OnBeforeExecute;
    TConnectionNotifyEvent AfterConnect, BeforeDisconnect, AfterDisconnect;

    // Validates a table or column name for a statement: a plain identifier
    // (Latin letters, digits, "_", not starting with a digit), optionally
    // schema-qualified. Answers it unchanged (unquoted, so the server folds
    // it to lower case); throws EPgError otherwise.
    static QString CheckIdentifier(const QString& name);

    struct Impl;
private:
    std::unique_ptr<Impl> d;
    friend class TPgTransaction;
};

// A transaction for one scope: rolls back unless Commit() was called. Inside
// another transaction it makes a savepoint, so scopes nest.
class TPgTransaction {
public:
    explicit TPgTransaction(TPgConnection* connection);
    ~TPgTransaction();
    TPgTransaction(const TPgTransaction&) = delete;
    TPgTransaction& operator=(const TPgTransaction&) = delete;
    void Commit();
    void Rollback();

private:
    TPgConnection* connection_;
    QString savepoint_;
    bool done_ = false;
};
