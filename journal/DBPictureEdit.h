#pragma once
// A data-aware picture editor: shows the picture held in a blob field and
// replaces it from a bitmap file chosen by the user (double click).
#include <QLabel>
#include <memory>

class TDataSource;
class TFieldDataLink;

class TDBPictureEdit : public QLabel {
public:
    explicit TDBPictureEdit(QWidget* parent = nullptr);
    ~TDBPictureEdit() override;

    void SetDataSource(TDataSource* source);
    void SetDataField(const QString& field);
    QString Filter = QStringLiteral("Картинки (*.bmp)|*.bmp");
    // The picture was changed through the editor since it was bound.
    bool Modified() const { return modified_; }
    // Stores the picture file's bytes into the field (the dataset must be
    // in edit state).
    void LoadFromFile(const QString& fileName);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void showField();
    std::unique_ptr<TFieldDataLink> link_;
    bool modified_ = false;
};
