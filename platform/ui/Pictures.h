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
    // A picture from a file's bytes (any format Qt reads): stored as a
    // bitmap, the one graphic class every reader of the streams knows.
    bool LoadFromBytes(const QByteArray& bytes);
    bool LoadFromFile(const QString& fileName);
    void SetImage(const QImage& image);
    // The bytes a blob field holds for this picture: the graphic's own data
    // (a BMP file for a bitmap).
    QByteArray FieldBytes() const;
    void SetFieldBytes(const QByteArray& bytes);
    void Clear() { SetData(QByteArray()); }
    void Assign(const TPersistent* source) override;
    std::function<void()> OnChange;

private:
    QByteArray data_;
};

// Decodes a graphic's own data by its class name (TBitmap, TJPEGImage,
// TIcon, TMetafile) or by sniffing the bytes.
QImage DecodeGraphic(const QString& className, const QByteArray& data);
