#pragma once
// An image list: pictures of one nominal size addressed by index, as the
// trees show them beside their nodes (image, selected image, state image).
#include <QList>
#include <QPixmap>

#include "platform/classes/Component.h"

class TImageList : public TComponent {
public:
    explicit TImageList(TComponent* owner = nullptr, int width = 16, int height = 16);
    QString ClassName() const override { return QStringLiteral("TImageList"); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changing the size empties the list, as the class library does.
    void SetSize(int width, int height);

    // Adds a copy of the picture, scaled to the list's size when it differs;
    // returns its index.
    int Add(const QPixmap& picture);
    int Count() const { return int(images_.size()); }
    // The picture at index, or a null pixmap when there is none.
    QPixmap Get(int index) const;
    void Delete(int index);
    void Clear() { images_.clear(); }

private:
    int width_;
    int height_;
    QList<QPixmap> images_;
};
