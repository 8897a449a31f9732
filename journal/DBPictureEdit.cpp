/*
 * Shows a picture held as raw bytes in a boxed label, scaled to the widget. SetPicture takes bytes
 * as unchanged, while LoadFromFile, reached by a double click through a file dialog, replaces them
 * only after they decode as an image and marks them modified.
 */
#include "journal/DBPictureEdit.h"

#include <QFile>
#include <QFileDialog>

#include "platform/core/Exception.h"
#include "platform/ui/Guard.h"

TDBPictureEdit::TDBPictureEdit(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignCenter);
    setScaledContents(true);
}

TDBPictureEdit::~TDBPictureEdit() = default;

void TDBPictureEdit::SetPicture(const QByteArray& bytes) {
    picture_ = bytes;
    modified_ = false;
    showPicture();
}

void TDBPictureEdit::showPicture() {
    QPixmap p;
    // Empty bytes give a null pixmap, which clears the label.
    if (!picture_.isEmpty()) p.loadFromData(picture_);
    setPixmap(p);
}

void TDBPictureEdit::LoadFromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("Cannot open file ") + fileName);
    const QByteArray bytes = file.readAll();
    QPixmap check;
    // The check comes before the assignment, so a file that does not decode leaves the previous
    // picture and Modified as they were.
    if (!check.loadFromData(bytes)) throw Exception(QStringLiteral("Bitmap image is not valid"));
    picture_ = bytes;
    modified_ = true;
    showPicture();
}

void TDBPictureEdit::mouseDoubleClickEvent(QMouseEvent*) {
    RunGuarded([&] {
        const QStringList parts = Filter.split(u'|');
        // The default "Картинки (*.bmp)|*.bmp" splits in two and the part before '|' becomes the
        // dialog's filter; a filter without '|' is used whole.
        const QString qtFilter = parts.size() >= 2 ? parts[0] : Filter;
        const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), qtFilter);
        // A cancelled dialog answers an empty name and nothing changes.
        if (!file.isEmpty()) LoadFromFile(file);
    });
}
