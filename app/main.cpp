// Start-up: the application object, then the windows, then the loop.
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <libpq-fe.h>

#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

namespace {
// Reads "//host[:port][\db]", "/nUSER" and "/pPASSWORD" from the arguments.
struct CommandLine {
    QString host, port, db, user, password;
    bool hasPassword = false;
};

CommandLine parse(const QStringList& args) {
    CommandLine c;
    for (const QString& a : args.mid(1)) {
        if (a.startsWith(QStringLiteral("//")) || a.startsWith(QStringLiteral("\\\\"))) {
            QString rest = a.mid(2);
            const int bs = rest.indexOf(u'\\');
            if (bs >= 0) { c.db = rest.mid(bs + 1); rest = rest.left(bs); }
            const int colon = rest.indexOf(u':');
            if (colon >= 0) { c.port = rest.mid(colon + 1); rest = rest.left(colon); }
            c.host = rest;
        } else if (a.startsWith(QStringLiteral("/n"), Qt::CaseInsensitive)) {
            c.user = a.mid(2);
        } else if (a.startsWith(QStringLiteral("/p"), Qt::CaseInsensitive)) {
            c.password = a.mid(2);
            c.hasPassword = true;
        }
    }
    return c;
}
}  // namespace

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Администратор журналов"));
    w.setCentralWidget(new QLabel(QStringLiteral("Журналы"), &w));
    w.resize(800, 600);
    w.show();

    const CommandLine cl = parse(app.arguments());
    if (cl.hasPassword) {
        QString ci = QStringLiteral("host='%1' port='%2' dbname='%3' user='%4' client_encoding=WIN1251")
                         .arg(cl.host, cl.port.isEmpty() ? QStringLiteral("5432") : cl.port, cl.db, cl.user);
        if (!cl.password.isEmpty()) ci += QStringLiteral(" password='%1'").arg(cl.password);
        PGconn* conn = PQconnectdb(ci.toUtf8().constData());
        if (PQstatus(conn) == CONNECTION_OK)
            w.statusBar()->showMessage(QStringLiteral("Соединение установлено"));
        else
            MessageBoxes::Error(QString::fromLocal8Bit(PQerrorMessage(conn)));
        PQfinish(conn);
    }
    return app.exec();
}
