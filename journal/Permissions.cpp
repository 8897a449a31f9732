/*
 * Edits the access-rights text of one field of one journal. Execute remembers the path and field
 * name for BitBtn1Click, shows the journal's description and the field's caption, and loads the
 * stored rights from DM with CR LF turned into plain line breaks before running modally. OK stores
 * the memo through DM and then accepts, after which Execute answers the same text. The dialog
 * registers itself in the global frmPermissions and centres itself on the primary screen each time
 * it is shown.
 */
#include "journal/Permissions.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <tuple>

#include "journal/DMUnit.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"

TfrmPermissions* frmPermissions = nullptr;

TfrmPermissions::TfrmPermissions(QWidget* parent) : QDialog(parent) {
    frmPermissions = this;
    setObjectName(QStringLiteral("frmPermissions"));
    setWindowTitle(QStringLiteral("Права доступа"));
    auto* lay = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    head->addWidget(new QLabel(QStringLiteral("Журнал:"), this), 0, 0);
    head->addWidget(Label1, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Поле:"), this), 1, 0);
    head->addWidget(Label2, 1, 1);
    head->setColumnStretch(1, 1);
    lay->addLayout(head);
    Memo1 = new QPlainTextEdit(this);
    lay->addWidget(Memo1, 1);
    std::tie(BitBtn1, BitBtn2) = AddOkCancelRow(this, lay, QStringLiteral("Отказ"));
    resize(400, 300);
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    QObject::connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { reject(); }));
}

TfrmPermissions::~TfrmPermissions() {
    if (frmPermissions == this) frmPermissions = nullptr;
}

void TfrmPermissions::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred on the desktop, not on the main window.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QString TfrmPermissions::rightsText() const {
    QString text = Memo1->toPlainText();
    // CR LF and lone CR both become LF first, so the split below sees a single kind of break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // An empty memo is answered as an empty string, with no line break at all.
    if (text.isEmpty()) return {};
    QStringList lines = text.split(u'\n');
    // A final line break ends the last line; it opens no empty line.
    if (lines.last().isEmpty()) lines.removeLast();
    QString out;
    // Example: "a\r\nb\n" splits into a, b and an empty last entry; the empty entry is dropped,
    // giving "a\r\nb\r\n". Empty inner lines are kept, and each one gets its own CR LF.
    for (const QString& line : lines) out += line + QStringLiteral("\r\n");
    return out;
}

std::optional<QString> TfrmPermissions::Execute(const QString& path, const QString& description,
                                                const QString& fieldName, const QString& fieldCaption) {
    path_ = path;
    fieldName_ = fieldName;
    // The journal's captions from the top, not the stored chain with its
    // grave accents.
    Label1->setText(description.split(u'`', Qt::SkipEmptyParts).join(QStringLiteral(" / ")));
    Label2->setText(fieldCaption);
    // Stored CR LF becomes plain line breaks, so the memo's text matches what rightsText later
    // normalizes.
    Memo1->setPlainText(DM->FieldRights(path, fieldName).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (exec() != QDialog::Accepted) return std::nullopt;
    // The text is rebuilt from the same memo that BitBtn1Click stored, so the answer equals the
    // stored text.
    return rightsText();
}

void TfrmPermissions::BitBtn1Click() {
    // On failure nothing is stored and the dialog stays: the typed text is
    // there for another try.
    DM->StoreFieldRights(path_, fieldName_, rightsText());
    accept();
}
