/*
 * Holds pictures at one size: Add scales each non-null picture to that size, and SetSize drops
 * every stored picture when the size changes.
 */
#include "platform/ui/ImageList.h"

TImageList::TImageList(TComponent* owner, int width, int height)
    : TComponent(owner), width_(width), height_(height) {}

void TImageList::SetSize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    images_.clear();
}

int TImageList::Add(const QPixmap& picture) {
    QPixmap copy = picture;
    // A null picture is stored as it is, so it still takes an index.
    if (!copy.isNull() && copy.size() != QSize(width_, height_))
        copy = copy.scaled(width_, height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    images_.append(copy);
    return int(images_.size()) - 1;
}

QPixmap TImageList::Get(int index) const {
    if (index < 0 || index >= images_.size()) return {};
    return images_.at(index);
}

void TImageList::Delete(int index) {
    if (index >= 0 && index < images_.size()) images_.removeAt(index);
}
