/*
 * Builds the colour dialog: a list of named colours beside a swatch, a button that opens the
 * system colour dialog, and OK and Cancel buttons. Clicks, key presses and wheel moves in the list
 * all go through setColor, which copies the current row's colour and text into FColor and
 * FColorName. The system dialog path sets FColor from its RGB and names it with ColorToString.
 * Execute preselects the given colour, centres the window on its parent and runs it modally,
 * returning the code passed to done. The global ColorDlg names the live instance and is cleared
 * only by that instance's destructor.
 */
#include "forms/ColorUnit.h"

#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "forms/STColors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/Guard.h"

TColorDlg* ColorDlg = nullptr;
std::function<bool(QColorDialog&)> TColorDlg::RunColorDialog;

TColor ColorDlgColor(int position) {
    // Positions outside the basic plus system range give black instead of reaching
    // ColorOfPosition, so a stale or -1 row cannot index past the table.
    if (position < 0 || position >= kBasicColorCount + kSysColorCount) return clBlack;
    return ColorOfPosition(position);
}

TColorDlg::TColorDlg(QWidget* parent) : QDialog(parent) {
    // The global always names the dialog built last; the destructor clears it only while it still
    // points here.
    ColorDlg = this;
    setObjectName(QStringLiteral("ColorDlg"));
    setWindowTitle(QStringLiteral("Цвет"));
    setWindowFlag(Qt::Tool);
    STColorsList1 = new TSTColorsList(this);
    STColorsList1->SetColorHeight(16);
    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setMinimumSize(40, 40);
    Shape1->setAutoFillBackground(true);
    BitBtn1 = new QPushButton(QStringLiteral("Дополнительные цвета"), this);
    ColorDialog1 = new QColorDialog(this);

    auto* side = new QVBoxLayout;
    side->addWidget(Shape1);
    side->addWidget(BitBtn1);
    std::tie(OKBtn, CancelBtn) = AddOkCancelColumn(this, side, QStringLiteral("Отказ"));
    auto* top = new QHBoxLayout(this);
    top->addWidget(STColorsList1, 1);
    top->addLayout(side);

    STColorsList1->OnClick = [this] { setColor(); };
    STColorsList1->OnKeyPress = [this] { setColor(); };
    STColorsList1->OnWheelDown = [this] { setColor(); };
    QObject::connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    // done(1) and done(2) are the codes Execute returns: 1 for OK, 2 for Cancel.
    QObject::connect(OKBtn, &QPushButton::clicked, this, Guarded([this] { done(1); }));
    QObject::connect(CancelBtn, &QPushButton::clicked, this, Guarded([this] { done(2); }));
}

TColorDlg::~TColorDlg() {
    if (ColorDlg == this) ColorDlg = nullptr;
}

QString TColorDlg::ColorToStr(TColor color) {
    // Basic names are tried first, in list order, so the first basic entry with an equal value
    // wins and only unlisted values fall through to the library's name.
    for (int n = 0; n < kBasicColorCount; ++n)
        if (BasicColorValue(n) == color) return BasicColorNames().at(n);
    return ColorToString(color);
}

void TColorDlg::showColor(TColor color) {
    QPalette pal = Shape1->palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    Shape1->setPalette(pal);
}

void TColorDlg::setColor() {
    const int i = STColorsList1->currentRow();
    // With no current row (-1), the previous choice is kept unchanged.
    if (i < 0) return;
    FColor = ColorDlgColor(i);
    showColor(FColor);
    FColorName = STColorsList1->item(i)->text();
}

void TColorDlg::BitBtn1Click() {
    ColorDialog1->setCurrentColor(ToQColor(FColor));
    // When RunColorDialog is set it replaces exec so tests can answer; on cancel FColor and
    // FColorName stay as they were.
    const bool ok = RunColorDialog ? RunColorDialog(*ColorDialog1) : ColorDialog1->exec() == QDialog::Accepted;
    if (!ok) return;
    const QColor c = ColorDialog1->currentColor();
    // Packs red into the low byte, green into the next and blue into the third: QColor(255, 128,
    // 0) gives 0x0080FF.
    FColor = TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
    FColorName = ColorToString(FColor);
    showColor(FColor);
}

int TColorDlg::Execute(TColor color) {
    STColorsList1->SetColorSelected(color);
    FColor = color;
    showColor(color);
    // Centres the window over the parent's geometry; without a parent, Qt places it.
    if (parentWidget()) move(parentWidget()->geometry().center() - rect().center());
    return exec();
}
