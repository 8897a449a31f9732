#include "forms/RepName.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "journal/DMUnit.h"
#include "journal/MagCommon.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageBox.h"

TRepName* RepName = nullptr;

namespace {
// USERFORMS.FORMNAME holds at most this many characters.
constexpr int kFormNameSize = 100;
}  // namespace

TRepName::TRepName(QWidget* parent) : QDialog(parent) {
    RepName = this;
    setObjectName(QStringLiteral("RepName"));
    setWindowTitle(QStringLiteral("Название отчета"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* label = new QLabel(QStringLiteral("Название отчета"), panel);
    Edit1 = new QLineEdit(panel);
    Edit1->setMinimumWidth(289);
    Edit1->setMaxLength(kFormNameSize);
    auto* panelLay = new QVBoxLayout(panel);
    panelLay->addWidget(label);
    panelLay->addWidget(Edit1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(panel);
    BitBtn1 = AddOkRow(this, top);
    BitBtn1->setMinimumSize(91, 25);
    resize(324, 105);
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
}

TRepName::~TRepName() {
    if (RepName == this) RepName = nullptr;
}

void TRepName::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TRepName::FormShow() {
    // The forms page leaves a single blank here for a form: no name to offer.
    Edit1->setText(ReportName.trimmed().isEmpty() ? QString() : ReportName);
    BitBtn1->setFocus();
}

void TRepName::BitBtn1Click() {
    // Blanks around a name are invisible in the forms list and a leading one
    // makes a different name: a chosen name is stored without them.
    const QString text = Edit1->text().trimmed();
    if (text.isEmpty()) {
        MessageBoxes::Error(QStringLiteral("Не указано название отчета"));
        return;
    }
    // The forms page reads a report's name up to the first double quote.
    if (text.contains(u'"')) {
        MessageBoxes::Error(QStringLiteral("Название отчета не может содержать двойную кавычку"));
        return;
    }
    if (text.size() > kFormNameSize) {
        MessageBoxes::Error(QStringLiteral("Название отчета длиннее %1 знаков").arg(kFormNameSize));
        return;
    }
    // Any kind and any chunk under that name counts.
    if (DM->UserFormExists(CurMagPath, text) &&
        MessageBoxes::Show(QStringLiteral("Отчет с таким именем уже существует. Заменить?"),
                           QStringLiteral("Предупреждение"), MsgIcon::Warning, MsgButtons::OkCancel) != mrOk) {
        done(QDialog::Rejected);
        return;
    }
    ReportName = text;
    done(QDialog::Accepted);
}
