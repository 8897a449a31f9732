#include "platform/ui/Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QtEndian>

namespace {

// A size-prefixed graphic (bitmap, JPEG): the prefix must fit the data.
QByteArray unprefixed(const QByteArray& data) {
    if (data.size() >= 4) {
        const quint32 n = qFromLittleEndian<quint32>(data.constData());
        if (n <= quint32(data.size() - 4)) return data.mid(4, int(n));
    }
    return data;
}

QByteArray prefixed(const QByteArray& data) {
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(data.size()), out.data());
    return out + data;
}

QByteArray bmpBytes(const QImage& image) {
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "BMP");
    return bmp;
}

}  // namespace

QImage DecodeGraphic(const QString& className, const QByteArray& data) {
    QImage img;
    if (className == QLatin1String("TBitmap") || className == QLatin1String("TJPEGImage")) {
        if (img.loadFromData(unprefixed(data))) return img;
    }
    if (img.loadFromData(data)) return img;
    img.loadFromData(unprefixed(data));
    return img;
}

// --- TBitmap ----------------------------------------------------------------------

JA_DEFINE_CLASS(TBitmap, TPersistent, [](TClassBuilder<TBitmap>& b) {
    b.Binary("Data", &TBitmap::Data, &TBitmap::SetData);
})

void TBitmap::SetData(const QByteArray& data) {
    if (data == data_) return;
    data_ = data;
    if (OnChange) OnChange();
}

QImage TBitmap::ToImage() const { return data_.isEmpty() ? QImage() : DecodeGraphic(QStringLiteral("TBitmap"), data_); }

void TBitmap::SetImage(const QImage& image) { SetData(image.isNull() ? QByteArray() : prefixed(bmpBytes(image))); }

void TBitmap::Assign(const TPersistent* source) {
    if (auto* b = dynamic_cast<const TBitmap*>(source)) return SetData(b->data_);
    if (!source) return Clear();
    TPersistent::Assign(source);
}

// --- TPicture ---------------------------------------------------------------------

JA_DEFINE_CLASS(TPicture, TPersistent, [](TClassBuilder<TPicture>& b) {
    b.Binary("Data", &TPicture::Data, &TPicture::SetData);
})

void TPicture::SetData(const QByteArray& data) {
    if (data == data_) return;
    data_ = data;
    if (OnChange) OnChange();
}

QString TPicture::GraphicClassName() const {
    if (data_.isEmpty()) return QString();
    const int n = quint8(data_.at(0));
    if (n + 1 > data_.size()) return QString();
    return QString::fromLatin1(data_.mid(1, n));
}

QByteArray TPicture::FieldBytes() const {
    if (data_.isEmpty()) return QByteArray();
    const int n = quint8(data_.at(0));
    if (n + 1 > data_.size()) return QByteArray();
    const QByteArray own = data_.mid(1 + n);
    const QString cls = GraphicClassName();
    return (cls == QLatin1String("TBitmap") || cls == QLatin1String("TJPEGImage")) ? unprefixed(own) : own;
}

void TPicture::SetFieldBytes(const QByteArray& bytes) {
    if (bytes.isEmpty()) return Clear();
    if (!LoadFromBytes(bytes)) Clear();
}

QImage TPicture::ToImage() const {
    if (data_.isEmpty()) return QImage();
    const int n = quint8(data_.at(0));
    if (n + 1 > data_.size()) return QImage();
    return DecodeGraphic(GraphicClassName(), data_.mid(1 + n));
}

void TPicture::SetImage(const QImage& image) {
    if (image.isNull()) return Clear();
    const QByteArray cls("TBitmap");
    SetData(char(cls.size()) + cls + prefixed(bmpBytes(image)));
}

bool TPicture::LoadFromBytes(const QByteArray& bytes) {
    QImage img;
    if (!img.loadFromData(bytes)) return false;
    // A BMP file is kept as it is; other formats become a bitmap.
    const QByteArray cls("TBitmap");
    if (bytes.startsWith("BM")) SetData(char(cls.size()) + cls + prefixed(bytes));
    else SetImage(img);
    return true;
}

bool TPicture::LoadFromFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    return LoadFromBytes(f.readAll());
}

void TPicture::Assign(const TPersistent* source) {
    if (auto* p = dynamic_cast<const TPicture*>(source)) return SetData(p->data_);
    if (auto* b = dynamic_cast<const TBitmap*>(source)) {
        if (b->Empty()) return Clear();
        const QByteArray cls("TBitmap");
        return SetData(char(cls.size()) + cls + b->Data());
    }
    if (!source) return Clear();
    TPersistent::Assign(source);
}
