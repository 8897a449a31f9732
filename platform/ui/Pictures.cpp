/*
 * Converts pictures between the stream form and Qt images. A TPicture's bytes are a length byte, a
 * graphic class name, then that class's own bytes; for TBitmap and TJPEGImage the own bytes start
 * with a 4-byte little-endian size, which unprefixed strips and prefixed adds. GraphicClassOf
 * names the class of raw bytes by their signature, so field bytes and file bytes get a class.
 * DecodeGraphic hands the own bytes to Qt, with and without the size. TBitmap and TPicture keep
 * their bytes as given and fire OnChange only when the bytes really differ.
 */
#include "platform/ui/Pictures.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QtEndian>

namespace {

// A size-prefixed graphic (bitmap, JPEG): the prefix must fit the data.
QByteArray unprefixed(const QByteArray& data) {
    // The first 4 bytes count as a size only when they fit what follows. For 10 bytes with size 6,
    // bytes 4 to 9 come back; with size 7 the data comes back whole, as if it had no prefix. A
    // size smaller than the rest drops the trailing bytes.
    if (data.size() >= 4) {
        const quint32 n = qFromLittleEndian<quint32>(data.constData());
        if (n <= quint32(data.size() - 4)) return data.mid(4, int(n));
    }
    return data;
}

QByteArray prefixed(const QByteArray& data) {
    // Four zero bytes are overwritten with the size, so a 54-byte BMP gets 36 00 00 00 in front of
    // it.
    QByteArray out(4, '\0');
    qToLittleEndian<quint32>(quint32(data.size()), out.data());
    return out + data;
}

QByteArray bmpBytes(const QImage& image) {
    // The image is encoded as BMP straight into the byte array through an in-memory buffer.
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    image.save(&buf, "BMP");
    return bmp;
}

QByteArray withClass(const char* cls, const QByteArray& own) {
    const QByteArray name(cls);
    // The name's length goes in as a single char, so "TIcon" becomes 05 followed by "TIcon" and
    // then the class's own bytes.
    return char(name.size()) + name + own;
}

}  // namespace

QString GraphicClassOf(const QByteArray& bytes) {
    // The readers do no bounds checks of their own; each test below first checks that the size
    // covers every offset it reads. The first test that matches decides the class.
    const auto u8 = [&](int i) { return quint8(bytes.at(i)); };
    const auto u16 = [&](int i) { return qFromLittleEndian<quint16>(bytes.constData() + i); };
    const auto u32 = [&](int i) { return qFromLittleEndian<quint32>(bytes.constData() + i); };
    if (bytes.size() >= 2 && bytes.startsWith("BM")) return QStringLiteral("TBitmap");
    if (bytes.size() >= 3 && u8(0) == 0xFF && u8(1) == 0xD8 && u8(2) == 0xFF) return QStringLiteral("TJPEGImage");
    if (bytes.size() >= 6 && u16(0) == 0 && u16(2) == 1 && u16(4) > 0) return QStringLiteral("TIcon");
    // An enhanced metafile starts with its header record (type 1) carrying
    // the signature " EMF"; a placeable Windows metafile with 9AC6CDD7, a
    // plain one with its type (1 or 2) and a header of 9 words.
    if (bytes.size() >= 44 && u32(0) == 1 && bytes.mid(40, 4) == " EMF") return QStringLiteral("TMetafile");
    if (bytes.size() >= 4 && u32(0) == 0x9AC6CDD7u) return QStringLiteral("TMetafile");
    if (bytes.size() >= 18 && (u16(0) == 1 || u16(0) == 2) && u16(2) == 9) return QStringLiteral("TMetafile");
    return QString();
}

// Bitmaps and JPEGs are tried without their size first. Then the bytes are tried as given. Last,
// they are tried without a prefix for any class, such as an empty name over prefixed data. When
// all three fail, the image is null.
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
    // Equal bytes change nothing and fire no OnChange, so storing the same data again leaves the
    // owner unmarked.
    if (data == data_) return;
    data_ = data;
    if (OnChange) OnChange();
}

// Bitmap data is always decoded as TBitmap, so its size prefix is stripped first.
QImage TBitmap::ToImage() const { return data_.isEmpty() ? QImage() : DecodeGraphic(QStringLiteral("TBitmap"), data_); }

// A null image clears the bitmap. Any other image is stored as a size-prefixed BMP.
void TBitmap::SetImage(const QImage& image) { SetData(image.isNull() ? QByteArray() : prefixed(bmpBytes(image))); }

void TBitmap::Assign(const TPersistent* source) {
    // Another bitmap's bytes are copied, a null source clears, and any other kind goes to
    // TPersistent::Assign.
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
    // The first byte counts the name's characters. When the data is shorter than that count plus
    // one, for example 07 followed by only 4 bytes, the name is empty.
    const int n = quint8(data_.at(0));
    if (n + 1 > data_.size()) return QString();
    return QString::fromLatin1(data_.mid(1, n));
}

QByteArray TPicture::FieldBytes() const {
    if (data_.isEmpty()) return QByteArray();
    const int n = quint8(data_.at(0));
    if (n + 1 > data_.size()) return QByteArray();
    // The own part follows the name. Bitmaps and JPEGs lose their size, so the field holds a bare
    // BMP or JPEG file.
    const QByteArray own = data_.mid(1 + n);
    const QString cls = GraphicClassName();
    return (cls == QLatin1String("TBitmap") || cls == QLatin1String("TJPEGImage")) ? unprefixed(own) : own;
}

void TPicture::SetFieldBytes(const QByteArray& bytes) {
    if (bytes.isEmpty()) return Clear();
    // The field's bytes are kept as they are, whatever their kind and
    // whether or not they can be drawn here, so writing the picture back
    // never changes or loses it.
    const QString cls = GraphicClassOf(bytes);
    // Icons and metafiles are kept without a size. Everything else, unrecognised bytes included,
    // is filed as TBitmap with a size added. FieldBytes strips that size again and gives back the
    // same bytes.
    if (cls == QLatin1String("TIcon") || cls == QLatin1String("TMetafile"))
        return SetData(withClass(cls.toLatin1().constData(), bytes));
    SetData(withClass(cls.isEmpty() ? "TBitmap" : cls.toLatin1().constData(), prefixed(bytes)));
}

QImage TPicture::ToImage() const {
    if (data_.isEmpty()) return QImage();
    const int n = quint8(data_.at(0));
    if (n + 1 > data_.size()) return QImage();
    return DecodeGraphic(GraphicClassName(), data_.mid(1 + n));
}

QImage TPicture::DisplayImage() const {
    QImage img = ToImage();
    // A null image over non-empty data means the bytes are kept but cannot be decoded. The
    // placeholder is a 120 by 90 white image with a gray frame, the kind, and the field's byte
    // count.
    if (!img.isNull() || data_.isEmpty()) return img;
    // Kept but not drawable here (a metafile): a placeholder with its size.
    img = QImage(120, 90, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::gray);
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    const QString kind = GraphicClassName() == QLatin1String("TMetafile") ? QStringLiteral("Метафайл")
                                                                           : QStringLiteral("Изображение");
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap,
               kind + u'\n' + QString::number(FieldBytes().size()) + QStringLiteral(" байт"));
    return img;
}

void TPicture::SetImage(const QImage& image) {
    if (image.isNull()) return Clear();
    const QByteArray cls("TBitmap");
    // Whatever its source format, the image is stored as a BMP under TBitmap.
    SetData(char(cls.size()) + cls + prefixed(bmpBytes(image)));
}

bool TPicture::LoadFromBytes(const QByteArray& bytes) {
    // Bitmaps, icons and metafiles keep their own bytes and class; other
    // formats become a bitmap, the class every reader of the streams knows.
    const QString cls = GraphicClassOf(bytes);
    // Metafiles are stored before any decoding is tried, because Qt may not read them. Any other
    // bytes must decode, or false is returned and the picture is left unchanged. Icons and bitmaps
    // keep their bytes, while JPEG and other formats are re-encoded as BMP through SetImage.
    if (cls == QLatin1String("TMetafile")) return SetData(withClass("TMetafile", bytes)), true;
    QImage img;
    if (!img.loadFromData(bytes)) return false;
    if (cls == QLatin1String("TIcon")) SetData(withClass("TIcon", bytes));
    else if (cls == QLatin1String("TBitmap")) SetData(withClass("TBitmap", prefixed(bytes)));
    else SetImage(img);
    return true;
}

bool TPicture::LoadFromFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // A file that cannot be opened gives false and leaves the picture unchanged.
    return LoadFromBytes(f.readAll());
}

void TPicture::Assign(const TPersistent* source) {
    // A bitmap's data already carries its size, so putting the class name in front gives the full
    // stream form.
    if (auto* p = dynamic_cast<const TPicture*>(source)) return SetData(p->data_);
    if (auto* b = dynamic_cast<const TBitmap*>(source)) {
        if (b->Empty()) return Clear();
        const QByteArray cls("TBitmap");
        return SetData(char(cls.size()) + cls + b->Data());
    }
    if (!source) return Clear();
    TPersistent::Assign(source);
}
