#pragma once
// The colour dialog of the property inspector: a named colour from the list
// or any colour from the system colour dialog. Created once at start.
#include <QDialog>
#include <functional>

#include "platform/classes/Graphics.h"

class QColorDialog;
class QFrame;
class QPushButton;
class TSTColorsList;

class TColorDlg : public QDialog {
public:
    explicit TColorDlg(QWidget* parent = nullptr);
    ~TColorDlg() override;

    TSTColorsList* STColorsList1;
    QFrame* Shape1;
    QPushButton* BitBtn1;
    QColorDialog* ColorDialog1;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // Selects Color in the list when it is listed there, shows the window
    // modally; 1 for OK, 2 for Cancel. Read FColor and FColorName after OK.
    int Execute(TColor color);
    // The Russian name of the first basic colour with that value, else the
    // class library's name (an identifier or "$" and hexadecimal digits).
    static QString ColorToStr(TColor color);
    // Takes the list's current item as the choice.
    void setColor();
    void BitBtn1Click();

    TColor FColor = clBlack;
    QString FColorName;

    // Runs the system colour dialog (tests replace it); true on OK.
    static std::function<bool(QColorDialog&)> RunColorDialog;

private:
    void showColor(TColor color);
};

// The 41 colours of the list, basic first, by list position.
TColor ColorDlgColor(int position);

extern TColorDlg* ColorDlg;
