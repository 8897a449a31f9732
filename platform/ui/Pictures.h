#pragma once
// Pictures as component streams carry them. "Picture.Data" holds the graphic
// class name (a length byte and the name, "TBitmap") and that class's own
// data; "Glyph.Data" holds a bitmap's data alone. A bitmap's data is its
// size (4 bytes, little endian) and a BMP file; a JPEG image likewise. The
// bytes are kept verbatim, so a loaded picture is written back unchanged.
#include <QByteArray>
#include <QImage>
#include <functional>

#include "platform/classes/Persistent.h"

class TBitmap : public TPersistent {
    JA_CLASS(TBitmap)
public:
    TBitmap() = default;
    QByteArray Data() const { return data_; }
    void SetData(const QByteArray& data);
    bool Empty() const { return data_.isEmpty(); }
    // Null when empty or not decodable.
    QImage ToImage() const;
    void SetImage(const QImage& image);   // stored as a BMP
    void Clear() { SetData(QByteArray()); }
    void Assign(const TPersistent* source) override;
    std::function<void()> OnChange;

private:
    QByteArray data_;
};

class TPicture : public TPersistent {
    JA_CLASS(TPicture)
public:
    TPicture() = default;
    // The stream form: class name with its length byte, then the data.
    QByteArray Data() const { return data_; }
    void SetData(const QByteArray& data);
    bool Empty() const { return data_.isEmpty(); }
    QString GraphicClassName() const;
    QImage ToImage() const;
    // What to draw: the picture, or for one kept but not decodable here
    // (a metafile) a placeholder naming its kind and size.
    QImage DisplayImage() const;
    // A picture from a file's bytes: bitmaps, icons and metafiles keep
    // their bytes and class; any other format Qt reads becomes a bitmap.
    bool LoadFromBytes(const QByteArray& bytes);
    bool LoadFromFile(const QString& fileName);
    void SetImage(const QImage& image);
    // The bytes a blob field holds for this picture: the graphic's own data
    // (a BMP file for a bitmap).
    QByteArray FieldBytes() const;
    // From a blob field: the bytes are kept unchanged, decodable or not.
    void SetFieldBytes(const QByteArray& bytes);
    void Clear() { SetData(QByteArray()); }
    void Assign(const TPersistent* source) override;
    std::function<void()> OnChange;

private:
    QByteArray data_;
};

// The graphic class whose data the bytes are, from their signature
// (TBitmap, TJPEGImage, TIcon, TMetafile), or empty.
QString GraphicClassOf(const QByteArray& bytes);

// Decodes a graphic's own data by its class name (TBitmap, TJPEGImage,
// TIcon, TMetafile) or by sniffing the bytes.
QImage DecodeGraphic(const QString& className, const QByteArray& data);
