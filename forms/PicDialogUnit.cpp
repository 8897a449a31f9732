/*
 * Edits the shared picture DlgPicture in place. Load reads a file chosen in a file dialog, Save
 * writes the picture's stored bytes to a file, and Clear empties it. The preview box is painted
 * from an event filter using PictureRect. Load and Clear repaint and re-evaluate whether Save and
 * Clear are enabled, and load or save errors go to the application's error box. The dialog keeps
 * no copy to restore on Cancel, so ShowPicDialog's result only tells the caller whether OK ended
 * it.
 */
#include "forms/PicDialogUnit.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "journal/MagCommon.h"
#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Pictures.h"

// Empty by default. When set, runFileDialog calls it instead of running the dialog modally.
std::function<QString(QFileDialog&)> TPicDialog::RunFileDialog;

namespace {
const QString kPictureFilter = QStringLiteral(
    "All (*.bmp *.ico *.emf *.wmf);;Bitmaps (*.bmp);;Icons (*.ico);;Enhanced Metafiles (*.emf);;Metafiles (*.wmf)");

// Larger files are no picture the dialog edits; refused before reading.
constexpr qint64 kMaxPictureFile = 64 * 1024 * 1024;

int mulDiv(int a, int b, int c) {
    if (c == 0) return 0;
    const qint64 p = qint64(a) * b;
    // The 64-bit product avoids int overflow, and adding half the divisor rounds to nearest for
    // positive values. mulDiv(100, 221, 300) is (22100 + 150) / 300 = 74, where plain division
    // gives 73.
    return int((p + c / 2) / c);
}

QString runFileDialog(QFileDialog& dlg) {
    if (TPicDialog::RunFileDialog) return TPicDialog::RunFileDialog(dlg);
    // Cancel or an empty selection gives an empty name, which every caller treats as doing
    // nothing.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    return dlg.selectedFiles().constFirst();
}

// The class library's default extension and filter of a graphic class.
void graphicFileKind(const QString& cls, QString& ext, QString& filter) {
    // Any class name not listed falls back to bitmap.
    if (cls == QLatin1String("TJPEGImage")) ext = QStringLiteral("jpg"), filter = QStringLiteral("JPEG Image File (*.jpg)");
    else if (cls == QLatin1String("TIcon")) ext = QStringLiteral("ico"), filter = QStringLiteral("Icons (*.ico)");
    else if (cls == QLatin1String("TMetafile"))
        ext = QStringLiteral("emf"), filter = QStringLiteral("Enhanced Metafiles (*.emf);;Metafiles (*.wmf)");
    else ext = QStringLiteral("bmp"), filter = QStringLiteral("Bitmaps (*.bmp)");
}

// Reads a picture file in the format its extension names; metafiles are
// kept byte for byte.
void loadPicture(TPicture& picture, const QString& fileName) {
    const QString ext = QFileInfo(fileName).suffix().toLower();
    const bool metafile = ext == QLatin1String("emf") || ext == QLatin1String("wmf");
    // Metafiles are accepted by extension alone at this point. Other extensions must be a format
    // QImageReader reports, and a name without an extension is refused.
    if (ext.isEmpty() || (!metafile && !QImageReader::supportedImageFormats().contains(ext.toLatin1())))
        throw Exception(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("Cannot open file \"%1\"").arg(fileName));
    // The size is checked after opening but before readAll, so an oversized file is never read
    // into memory.
    if (f.size() > kMaxPictureFile) throw Exception(QStringLiteral("Picture file \"%1\" is too large").arg(fileName));
    const QByteArray bytes = f.readAll();
    TPicture loaded;
    // Metafile bytes must also be recognised as TMetafile by GraphicClassOf before they are
    // loaded.
    const bool ok = metafile ? GraphicClassOf(bytes) == QLatin1String("TMetafile") && loaded.LoadFromBytes(bytes)
                             : loaded.LoadFromBytes(bytes);
    if (!ok) throw Exception(QStringLiteral("Picture file \"%1\" is not valid").arg(fileName));
    // Loading into a temporary and assigning only after every check passes leaves DlgPicture
    // unchanged on any throw.
    picture.Assign(&loaded);
}
}  // namespace

TPicDialog::TPicDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PicDialog"));
    setWindowTitle(QStringLiteral("Изображение"));
    ImagePanel = new QFrame(this);
    ImagePanel->setFrameShape(QFrame::Box);
    ImagePanel->setAutoFillBackground(true);
    QPalette pal = ImagePanel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    ImagePanel->setPalette(pal);
    ImagePaintBox = new QWidget(ImagePanel);
    // PictureRect fits every picture into this fixed 221 by 221 box.
    ImagePaintBox->setFixedSize(221, 221);
    // The box has no paint handler of its own; eventFilter draws it.
    ImagePaintBox->installEventFilter(this);
    auto* panelLayout = new QVBoxLayout(ImagePanel);
    panelLayout->setContentsMargins(5, 5, 5, 5);
    panelLayout->addWidget(ImagePaintBox);
    LoadBtn = new QPushButton(QStringLiteral("Загрузить"), this);
    SaveBtn = new QPushButton(QStringLiteral("Сохранить"), this);
    ClearBtn = new QPushButton(QStringLiteral("Очистить"), this);
    OpenDialog = new QFileDialog(this, QString(), QString(), kPictureFilter);
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::ExistingFile);
    SaveDialog = new QFileDialog(this, QString(), QString(), kPictureFilter);
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);  // asks before overwriting

    auto* side = new QVBoxLayout;
    side->addWidget(LoadBtn);
    side->addWidget(SaveBtn);
    side->addWidget(ClearBtn);
    // AddOkCancelColumn places both buttons under the side column and returns them in this order.
    std::tie(OKBtn, CancelBtn) = AddOkCancelColumn(this, side, QStringLiteral("Отмена"));
    auto* top = new QHBoxLayout(this);
    top->addWidget(ImagePanel);
    top->addLayout(side);

    QObject::connect(LoadBtn, &QPushButton::clicked, this, Guarded([this] { LoadBtnClick(); }));
    QObject::connect(SaveBtn, &QPushButton::clicked, this, Guarded([this] { SaveBtnClick(); }));
    QObject::connect(ClearBtn, &QPushButton::clicked, this, Guarded([this] { ClearBtnClick(); }));
    QObject::connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    QObject::connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // With no picture at start, Save and Clear begin disabled.
    updateButtons();
}

TPicDialog::~TPicDialog() = default;

void TPicDialog::updateButtons() {
    const bool has = DlgPicture && !DlgPicture->Empty();
    SaveBtn->setEnabled(has);
    ClearBtn->setEnabled(has);
}

void TPicDialog::LoadBtnClick() {
    if (!DlgPicture) return;
    const QString fileName = runFileDialog(*OpenDialog);
    if (fileName.isEmpty()) return;
    try {
        loadPicture(*DlgPicture, fileName);
    } catch (const std::exception& e) {
        // The picture stays as it was; the error goes to the error box.
        TApplication::ShowException(e);
    }
    // Repainting after a failed load only redraws the unchanged picture.
    ImagePaintBox->update();
    updateButtons();
}

void TPicDialog::SaveBtnClick() {
    if (!DlgPicture || DlgPicture->Empty()) return;
    QString ext, filter;
    // The save dialog's suffix and filter follow the picture's class, so a TIcon picture is
    // offered as ".ico".
    graphicFileKind(DlgPicture->GraphicClassName(), ext, filter);
    SaveDialog->setDefaultSuffix(ext);
    SaveDialog->setNameFilter(filter);
    const QString fileName = runFileDialog(*SaveDialog);
    if (fileName.isEmpty()) return;
    QFile f(fileName);
    // The stored bytes are written without re-encoding. A failure to open, write or flush is
    // reported as the one cannot-create message.
    if (!f.open(QIODevice::WriteOnly) || f.write(DlgPicture->FieldBytes()) < 0 || !f.flush()) {
        TApplication::ShowException(Exception(QStringLiteral("Cannot create file \"%1\"").arg(fileName)));
    }
}

void TPicDialog::ClearBtnClick() {
    if (DlgPicture) DlgPicture->Clear();
    ImagePaintBox->update();
    updateButtons();
}

QRect TPicDialog::PictureRect(const QSize& size, const QRect& box) {
    const int w = size.width(), h = size.height(), rw = box.width(), rh = box.height();
    if (w <= 0 || h <= 0) return QRect();
    // A 100 by 50 picture in the 221 box is drawn at natural size, offset by 60 across and 85
    // down.
    if (w <= rw && h <= rh) return QRect(box.left() + (rw - w) / 2, box.top() + (rh - h) / 2, w, h);
    // A 442 by 221 picture takes the full width, and its height is mulDiv(221, 221, 442) = 111.
    if (w > h) return QRect(box.left(), box.top(), rw, mulDiv(h, rw, w));
    // A 100 by 300 picture takes the full height, and its width is mulDiv(100, 221, 300) = 74.
    return QRect(box.left(), box.top(), mulDiv(w, rh, h), rh);
}

void TPicDialog::ImagePaintBoxPaint() {
    QPainter painter(ImagePaintBox);
    // The background is filled first, so an empty picture leaves only the panel's colour.
    painter.fillRect(ImagePaintBox->rect(), ImagePanel->palette().color(QPalette::Window));
    if (!DlgPicture || DlgPicture->Empty()) return;
    const QImage img = DlgPicture->DisplayImage();
    const QRect target = PictureRect(img.size(), ImagePaintBox->rect());
    if (!target.isEmpty()) painter.drawImage(target, img);
}

bool TPicDialog::eventFilter(QObject* watched, QEvent* event) {
    return RunGuarded(false, [&] {
        if (watched == ImagePaintBox && event->type() == QEvent::Paint) {
            ImagePaintBoxPaint();
            // Returning true stops the box's own handling of this paint event.
            return true;
        }
        return QDialog::eventFilter(watched, event);
    });
}

bool ShowPicDialog() {
    // The dialog lives only for this one modal run, parented to the active window.
    TPicDialog dlg(QApplication::activeWindow());
    return dlg.exec() == QDialog::Accepted;
}
