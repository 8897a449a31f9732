#pragma once
// The picture dialog: loads, saves and clears the shared picture DlgPicture
// and shows it in a preview box. Created for each use.
#include <QDialog>
#include <functional>

class QFileDialog;
class QFrame;
class QPushButton;
class QWidget;
class TPicture;

class TPicDialog : public QDialog {
public:
    explicit TPicDialog(QWidget* parent = nullptr);
    ~TPicDialog() override;

    QFrame* ImagePanel;
    QWidget* ImagePaintBox;
    QPushButton* LoadBtn;
    QPushButton* SaveBtn;
    QPushButton* ClearBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QFileDialog* OpenDialog;
    QFileDialog* SaveDialog;

    void LoadBtnClick();
    void SaveBtnClick();
    void ClearBtnClick();

    // Where a picture of Size is drawn in Box: centred at natural size when
    // it fits, else stretched with its aspect kept at Box's top-left corner.
    static QRect PictureRect(const QSize& size, const QRect& box);

    // Runs a file dialog (tests replace it): the chosen file, or empty.
    static std::function<QString(QFileDialog&)> RunFileDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateButtons();
    void ImagePaintBoxPaint();
};

// Shows a picture dialog on DlgPicture; true on OK. Installed into the
// picture button at start-up.
bool ShowPicDialog();
