#pragma once
// The picture editor of a blob value (a journal's badge, MAGS.SIGN): shows
// the picture the caller gives as bytes and replaces it from a bitmap file
// chosen by the user (double click); the caller reads the bytes back and
// stores them, the file's bytes as they are.
#include <QByteArray>
#include <QLabel>

class TDBPictureEdit : public QLabel {
public:
    explicit TDBPictureEdit(QWidget* parent = nullptr);
    ~TDBPictureEdit() override;

    // The picture to show; the editor counts as unchanged afterwards.
    void SetPicture(const QByteArray& bytes);
    const QByteArray& Picture() const { return picture_; }
    QString Filter = QStringLiteral("Картинки (*.bmp)|*.bmp");
    // The picture was changed through the editor since it was given.
    bool Modified() const { return modified_; }
    // Takes the picture file's bytes as the new picture.
    void LoadFromFile(const QString& fileName);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showPicture();
    QByteArray picture_;
    bool modified_ = false;
};
