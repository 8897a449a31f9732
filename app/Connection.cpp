#include "app/Connection.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "journal/DMUnit.h"
#include "journal/EQNodeForm.h"
#include "journal/JMainUnit.h"
#include "journal/MagCommon.h"
#include "journal/RefCommon.h"
#include "platform/core/Trace.h"
#include "platform/grid/TreeList.h"
#include "platform/db/DataSet.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/Guard.h"
#include "platform/ui/HistoryEdit.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/StringGrid.h"

TConnect* Connect = nullptr;

namespace {
const QString kRegistryKey = QStringLiteral("Software\\Tavrune\\Pelvastor");

// The password edit masks each typed character with "*", whatever the
// widget style would draw.
class TAsteriskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* result) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return u'*';
        return QProxyStyle::styleHint(hint, option, widget, result);
    }
};
}

TConnect::TConnect(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    Connect = this;
    setObjectName(QStringLiteral("Connect"));
    setWindowTitle(QStringLiteral("Параметры соединения"));
    setModal(false);
    btnOpen = new QPushButton(QStringLiteral("&Подкл."), this);
    btnOpen->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Откл."), this);
    btnClose->setEnabled(false);
    Label7 = new QLabel(QStringLiteral("Укажите IP адрес компьютера,\r\nна котором запущен\r\nсервер БД, имя и пароль \r\nпользователя БД"),
                        this);
    Label7->setFont(QFont(QStringLiteral("Arial")));
    editAddress = new THistoryEdit(kRegistryKey + QStringLiteral("\\TConnect\\editAddress"), this);
    editAlias = new THistoryEdit(kRegistryKey + QStringLiteral("\\TConnect\\editAlias"), this);
    editUserId = new QLineEdit(this);
    editPassword = new QLineEdit(this);
    editPassword->setEchoMode(QLineEdit::Password);
    auto* asterisks = new TAsteriskStyle;
    asterisks->setParent(editPassword);
    editPassword->setStyle(asterisks);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label7, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("TCP сервера"), this), 1, 0);
    grid->addWidget(editAddress, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Имя базы данных"), this), 2, 0);
    grid->addWidget(editAlias, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пользователь"), this), 3, 0);
    grid->addWidget(editUserId, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Пароль"), this), 4, 0);
    grid->addWidget(editPassword, 4, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnClose);
    grid->addLayout(buttons, 5, 0, 1, 2);
    // A dialog border: the size its contents need.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Address and database only; user name and password are never stored.
    FormStorage1 = new TFormStorage(this, kRegistryKey, QStringLiteral("TConnect"));
    FormStorage1->StorePlacement = false;
    FormStorage1->AddProperty(QStringLiteral("editAddress.Text"), [this] { return editAddress->Text(); },
                              [this](const QVariant& v) { editAddress->SetText(v.toString()); });
    FormStorage1->AddProperty(QStringLiteral("editAlias.Text"), [this] { return editAlias->Text(); },
                              [this](const QVariant& v) { editAlias->SetText(v.toString()); });
    FormStorage1->OnRestorePlacement = [this] { FormStorage1RestorePlacement(); };

    QObject::connect(btnOpen, &QPushButton::clicked, this, Guarded([this] { btnOpenClick(); }));
    QObject::connect(btnClose, &QPushButton::clicked, this, Guarded([this] { btnCloseClick(); }));
    Arguments = QCoreApplication::arguments();
}

void TConnect::Present() {
    // Mapped anew, the dialog gets the input from the window manager. Asked
    // to the front as well, the X platform would make it the focus window
    // again when that request comes back: after it has closed, when it
    // connects by itself at once, and no key would reach the main window.
    // Only a dialog already up is asked to the front.
    const bool up = isVisible();
    show();
    raise();
    if (up) activateWindow();
}

void TConnect::FormStorage1RestorePlacement() { btnOpen->setVisible(true); }

void TConnect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen, not on the main window, when it first opens;
    // later it stays where the user leaves it.
    if (!placed_) {
        placed_ = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    editUserId->setFocus();
    FormShow();
}

void TConnect::FormShow() {
    bool connectNow = false;
    for (int i = 1; i < Arguments.size(); ++i) {
        const QString& a = Arguments[i];
        const QString head = a.left(2);
        if (head == QStringLiteral("//") || head == QStringLiteral("\\\\")) {
            const QString rest = a.mid(2);
            editAddress->SetText(rest);
            const QStringList pieces = rest.split(u'\\');
            if (pieces.size() > 1 && !pieces[1].isEmpty()) {
                editAlias->SetText(pieces[1]);
                editAddress->SetText(pieces[0]);
            }
        } else if (head == QStringLiteral("/n")) {
            editUserId->setText(a.mid(2));
        } else if (head == QStringLiteral("/p")) {
            editPassword->setText(a.mid(2));
            connectNow = true;
        }
    }
    // As the posted accelerator of the connect button: runs once the dialog
    // has processed its queue, and only while not connected.
    if (connectNow)
        QTimer::singleShot(0, this, Guarded([this] {
            if (btnOpen->isEnabled() && isVisible()) btnOpenClick();
        }));
}

void TConnect::OpenConnection() {
    TPgConnection* s = DM->Server;
    s->Disconnect();
    const QStringList parts = editAddress->Text().split(u':');
    s->Server = parts.value(0);
    bool ok = false;
    const int port = parts.value(1).toInt(&ok);
    s->Port = ok ? port : 5432;
    s->Database = editAlias->Text();
    s->Username = editUserId->text();
    s->Password = editPassword->text();
    s->Connect();
}

void TConnect::btnOpenClick() {
    QElapsedTimer t0;
    t0.start();
    qint64 inMessageBox = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // The time the user spends reading a message is no start-up time.
    auto warn = [&](const QString& text) {
        QElapsedTimer box;
        box.start();
        QApplication::restoreOverrideCursor();
        MessageBoxes::Warning(text);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        inMessageBox += box.elapsed();
    };
    OpenConnection();
    editAddress->AddToHistory();
    editAlias->AddToHistory();
    frmJournalMain->SetStatusText(QStringLiteral("Соединение установлено"));
    QString unreadable;
    if (DM->DBIsCorrect()) {
        unreadable = loadDatabase();
    } else {
        warn(QStringLiteral("База данных не содержит таблиц или повреждена.\r\n"
                            "Чтобы создать таблицы, выберите в меню "
                            "\"Соединение\" команду \"Создать новую БД\"."));
    }
    btnOpen->setEnabled(false);
    btnClose->setEnabled(true);
    hide();
    // Said once connecting has finished, over a tool that is ready for use.
    if (!unreadable.isEmpty()) warn(unreadable);
    Trace(QStringLiteral("Общее время инициализации ") + QString::number(t0.elapsed() - inMessageBox) +
          QStringLiteral("ms"));
}

void TConnect::LoadDatabase() {
    const QString unreadable = loadDatabase();
    if (!unreadable.isEmpty()) MessageBoxes::Warning(unreadable);
}

QString TConnect::loadDatabase() {
    // A list holding a character that code page 1251 lacks cannot be read
    // over this connection. That locks nobody out: it stays closed (shown
    // empty) while everything else is read, and all such lists are named
    // together once at the end. Any other failure (a table missing) still
    // stops connecting.
    QStringList unreadable;
    auto bear = [&unreadable](const QString& what, const std::function<void()>& read) {
        try {
            NamingNotInCodePage(what, read);
        } catch (const ENotInCodePage& e) {
            unreadable << e.What();
        }
    };
    bear({}, LoadSqlTokens);
    if (!RefListCreated) {
        // A book that cannot be read stays listed and says so again when it
        // is opened.
        CreateRefList(unreadable);
        RefListCreated = true;
    }
    // Re-read: a previous connection may have left them open.
    DM->ConformsTable->Close();
    bear(DM->ConformsTable->Contents, [] { DM->ConformsTable->Open(); });
    DM->UsersTable->Close();
    bear(DM->UsersTable->Contents, [] { DM->UsersTable->Open(); });
    // The trees may already hold the nodes of a load before (the database
    // creation runs this again on a connected database).
    CurMagNode = nullptr;
    MagTreeCtl = frmJournalMain->MagTree;
    MagTreeCtl->ClearNodes();
    bear(DM->MagQuery->Contents, [] { FillMagTree(MagTreeCtl); });
    MagTreeCtl->FullExpand();
    EquipTreeCtl = frmJournalMain->EquipTree;
    EquipTreeCtl->ClearNodes();
    FillEquipTree(EquipTreeCtl);
    // The picker gets the same nodes as a copy: the same result as a second
    // fill, without reading and converting every row again.
    CopyEquipTreeToPicker();
    EnabledButtons(true);
    if (unreadable.isEmpty()) return {};
    return ENotInCodePage::Together(unreadable).message() +
           QStringLiteral("\nДо исправления они не показываются. Исправить их можно и на странице \"SQL Редактор\", "
                          "затем установите соединение заново.");
}

void TConnect::btnCloseClick() {
    // No grid may go on showing the rows of the database just left.
    for (int i = 0; i < DM->ComponentCount(); ++i)
        if (auto* ds = dynamic_cast<TDataSet*>(DM->Components(i))) ds->Close();
    DM->Server->Disconnect();
    if (RefListCreated) {
        FreeRefList();
        RefListCreated = false;
    }
    DM->Refs->Close();
    frmJournalMain->MagTree->ClearNodes();
    frmJournalMain->EquipTree->ClearNodes();
    CurMagNode = nullptr;
    TStringGrid* g1 = frmJournalMain->StringGrid1;
    g1->SetRowCount(2);
    g1->SetCells(0, 1, QString());
    g1->SetCells(1, 1, QString());
    EnabledButtons(false);
    btnClose->setEnabled(false);
    btnOpen->setEnabled(true);
    ClearGrid(frmJournalMain->StringGrid1, 1);
    ClearGrid(frmJournalMain->StringGrid2, 0);
    ClearGrid(frmJournalMain->StringGrid3, 1);
    frmJournalMain->tblEdit->clear();
    frmJournalMain->SetStatusText(QStringLiteral("Соединение разорвано"));
    hide();
}

void TConnect::EnabledButtons(bool enable) {
    TfrmJournalMain* m = frmJournalMain;
    for (QToolButton* b : {m->AddRefButton, m->DelRefButton, m->RenameRefButton, m->SpeedButton3, m->SpeedButton4,
                           m->SpeedButton7, m->SpeedButton13, m->SpeedButton8})
        b->setEnabled(enable);
    for (QAction* a : {m->N4, m->N5, m->N6, m->N26, m->EqAddItem, m->EqDeleteItem, m->EqCopyItem})
        a->setEnabled(enable);
}
