#include "journal/DBPictureEdit.h"

#include <QFile>
#include <QFileDialog>

#include "platform/core/Exception.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/Guard.h"

TDBPictureEdit::TDBPictureEdit(QWidget* parent) : QLabel(parent), link_(std::make_unique<TFieldDataLink>()) {
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignCenter);
    setScaledContents(true);
    link_->OnDataChange = [this] { showField(); };
    link_->OnActiveChange = [this] { showField(); };
}

TDBPictureEdit::~TDBPictureEdit() = default;

void TDBPictureEdit::SetDataSource(TDataSource* source) {
    link_->SetDataSource(source);
    modified_ = false;
    showField();
}

void TDBPictureEdit::SetDataField(const QString& field) {
    link_->SetFieldName(field);
    modified_ = false;
    showField();
}

void TDBPictureEdit::showField() {
    TField* f = link_->Field();
    QPixmap p;
    if (f && !f->IsNull()) p.loadFromData(f->AsBytes());
    setPixmap(p);
}

void TDBPictureEdit::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("Cannot open file ") + fileName);
    const QByteArray bytes = file.readAll();
    QPixmap check;
    if (!check.loadFromData(bytes)) throw Exception(QStringLiteral("Bitmap image is not valid"));
    TField* f = link_->Field();
    if (!f) return;
    if (f->DataSet() && f->DataSet()->State() == dsBrowse) f->DataSet()->Edit();
    f->SetAsBytes(bytes);
    modified_ = true;
    showField();
}

void TDBPictureEdit::mouseDoubleClickEvent(QMouseEvent*) {
    RunGuarded([&] {
        if (!link_->Field()) return;
        const QStringList parts = Filter.split(u'|');
        const QString qtFilter = parts.size() >= 2 ? parts[0] : Filter;
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), qtFilter);
        if (!file.isEmpty()) LoadFromFile(file);
    });
}
