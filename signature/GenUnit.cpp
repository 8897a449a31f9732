/*
 * A dialog that makes a signature key pair from a pass phrase, shows both keys as text, then
 * stores the public key in the users table row whose UID is the spin box's number, and writes the
 * secret key into a hardware key token. Generating enables saving. Saving stores the public key
 * first and stops if that fails, so the token is written only after the database holds the
 * matching key. The global GenForm points at the latest instance. The window is centred on its
 * first show unless a saved placement exists.
 */
#include "signature/GenUnit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include "crypto/ECCrypt.h"
#include "crypto/dls_tmc.h"
#include "journal/DMUnit.h"
#include "platform/core/Settings.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"
#include "platform/ui/FormStorage.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

// Set by each constructor; cleared only by the destructor of the instance it still points at.
TGenForm* GenForm = nullptr;

namespace {
// The settings key given to FormStorage1. showEvent reads the same key with "\TGenForm" appended
// to look for a saved placement.
const QString kStorageKey = QStringLiteral("Software\\Tavrune\\Pelvastor");

// A plain-text edit that does not wrap, one line tall: line spacing plus 12 pixels for frame and
// margins (for example, spacing 16 gives a height of 28).
QPlainTextEdit* oneLineMemo(QWidget* parent) {
    auto* m = new QPlainTextEdit(parent);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setFixedHeight(QFontMetrics(m->font()).lineSpacing() + 12);
    return m;
}
}  // namespace

// owner_ owns the curve component made below. The widgets are children of the dialog.
TGenForm::TGenForm(QWidget* parent) : QDialog(parent), owner_(std::make_unique<TComponent>()) {
    GenForm = this;
    setObjectName(QStringLiteral("GenForm"));
    setWindowTitle(QStringLiteral("Генератор ключей"));
    // A dialog border: the window keeps its size.
    setFixedSize(502, 254);
    auto* heading = new QLabel(QStringLiteral("    Создание ключа ЭЦП"), this);
    heading->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 15px"));
    MaskEdit1 = new QSpinBox(this);
    // Accepts every int but the lowest. Execute puts the user number here, and it stays editable
    // until Save.
    MaskEdit1->setRange(-2147483647, 2147483647);
    edtPassPhrase = new QLineEdit(this);
    edtPrivateKey = oneLineMemo(this);
    edtPublicKey = oneLineMemo(this);
    BitBtn1 = new QPushButton(QStringLiteral("Создать/восстановить"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Сохранить"), this);
    // Stays off until BitBtn1Click has filled both key fields.
    BitBtn2->setEnabled(false);
    BitBtn3 = new QPushButton(QStringLiteral("Выход"), this);
    EllipticCurve1 = new TEllipticCurve(owner_.get());
    EllipticCurve1->IOMode = TMode::Base64;

    auto* grid = new QGridLayout;
    // Each label text carries CR LF; the loop below removes the CR so QLabel breaks on the LF
    // alone, giving two-line labels.
    const QList<QPair<QString, QWidget*>> rows = {{QStringLiteral("Номер\r\nпользователя"), MaskEdit1},
                                                  {QStringLiteral("Ключевая\r\nфраза"), edtPassPhrase},
                                                  {QStringLiteral("Приватный\r\nключ"), edtPrivateKey},
                                                  {QStringLiteral("Публичный\r\nключ"), edtPublicKey}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(new QLabel(QString(rows[i].first).remove(u'\r'), this), i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    auto* buttons = new QHBoxLayout;
    // The stretch pushes the three buttons to the right edge.
    buttons->addStretch();
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);
    auto* top = new QVBoxLayout(this);
    top->addWidget(heading);
    top->addLayout(grid);
    top->addLayout(buttons);

    FormStorage1 = new TFormStorage(this, kStorageKey, QStringLiteral("TGenForm"));
    // Both handlers run inside Qt's signal delivery, so they go through Guarded, as showEvent's
    // read goes through RunGuarded. Exit only rejects, which ends exec() in Execute.
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    QObject::connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
    QObject::connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
}

TGenForm::~TGenForm() {
    // The check keeps a newer instance's pointer if an older one is destroyed after it.
    if (GenForm == this) GenForm = nullptr;
}

void TGenForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the screen the first time, unless a placement was kept in
    // the settings file (read inside Qt's delivery: guarded).
    RunGuarded([&] {
        // placed_ limits centring to the first show of this instance; later shows keep the window
        // where it was.
        if (placed_) return;
        placed_ = true;
        // Any non-null Placement value means a position was saved, and the window is left where it
        // is.
        if (!SettingsStore::Read(kStorageKey + QStringLiteral("\\TGenForm"), QStringLiteral("Placement")).isNull())
            return;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The frame includes the title bar, so centring it centres the whole window within the
            // primary screen's available area.
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    });
}

void TGenForm::Execute(int userId) {
    MaskEdit1->setValue(userId);
    // Blocks until the window is closed or Exit is pressed.
    exec();
}

void TGenForm::BitBtn1Click() {
    // The component holds the pass phrase only for the generation; the line edit keeps its text.
    EllipticCurve1->SetPassPhrase(edtPassPhrase->text());
    EllipticCurve1->GenerateKeys();
    edtPublicKey->setPlainText(EllipticCurve1->KeyPublic());
    edtPrivateKey->setPlainText(EllipticCurve1->KeySecret());
    // The component keeps no copy of the secret beyond what the window shows.
    EllipticCurve1->ClearKeys();
    EllipticCurve1->SetPassPhrase(QString());
    // From here on Save can store these keys, and a later generation replaces them.
    BitBtn2->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void TGenForm::BitBtn2Click() {
    // If no row has this UID, nothing is stored and no message appears.
    TPgQuery* users = DM->UsersTable;
    if (!users->Locate(QStringLiteral("UID"), MaskEdit1->value())) return;
    const QString publicKey = edtPublicKey->toPlainText();
    TField* stored = users->FieldByName(QStringLiteral("PUBLICKEY"));
    // Asks only when a different, non-empty key is already stored; an empty stored key or the same
    // key passes without asking, and any answer but Yes stops before anything is written.
    if (!stored->AsString().isEmpty() && stored->AsString() != publicKey &&
        MessageBoxes::Show(QStringLiteral("ВНИМАНИЕ! Вновь созданный публичный ключ отличается от сохраненного в базе. "
                                          "Подтвердите смену ключа"),
                           kCaptionConfirm, MsgIcon::Information, MsgButtons::YesNo) != mrYes)
        return;
    // The secret goes to the token only once its public key is stored: a
    // token whose key PERSONS does not know makes signatures that are refused.
    try {
        users->Edit();
        stored->SetAsString(publicKey);
        users->Post();
    } catch (const std::exception& e) {
        // Cancel discards the pending edit, so the row keeps its old key, and the return leaves
        // the token untouched.
        users->Cancel();
        MessageBoxes::Error(QStringLiteral("ОШИБКА: Не удалось сохранить публичный ключ; секретный ключ не "
                                           "записан.\r\n") + ExceptionText(e));
        return;
    }
    TKeyTokenInfo info;
    // Called with an empty id and password only to find where a token sits; false means none was
    // found.
    if (!FindKeyToken(info, QString(), QString())) {
        MessageBoxes::Error(QStringLiteral("ОШИБКА: Аппаратный ключ не обнаружен"));
        return;
    }
    const QString port = info.PortType == 0 ? QStringLiteral("COM") : info.PortType == 2 ? QStringLiteral("USB")
                                                                                         : QStringLiteral("???");
    if (!MessageBoxes::Confirm(QStringLiteral("Перезаписать ключ на порту ") + port +
                               QString::number(info.PortNumber) + QStringLiteral("?")))
        return;
    // The private key text goes into the subkey with the program's subkey id and number, under its
    // password; a non-zero result counts as written.
    const int written = KeyWriteSubkey(info.PortType, info.PortNumber, tmc::SubkeyPassword(), tmc::SecKeySubkeyID,
                                       tmc::SecKeySubkeyNumber, edtPrivateKey->toPlainText());
    if (written != 0)
        MessageBoxes::Information(QStringLiteral("Секретный ключ записан"));
    else
        MessageBoxes::Show(QStringLiteral("ОШИБКА: Не удалось записать секретный ключ"), kCaptionInfo, MsgIcon::Error,
                           MsgButtons::Ok);
}
