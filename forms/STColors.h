#pragma once
// An owner-drawn list of colours: the 16 basic colours under their Russian
// names, then (optionally) the 25 system colours under their identifiers.
// Each item's data is its colour value.
#include <QListWidget>
#include <functional>

#include "platform/classes/Graphics.h"

// The basic colours' names and values (red in the low byte); "Зеленый"
// stands at 2 and at 10.
inline constexpr int kBasicColorCount = 16;
inline constexpr int kSysColorCount = 25;
const QStringList& BasicColorNames();
TColor BasicColorValue(int n);
const QStringList& SysColorNames();

// The colour of list position p: basic colour p, or system colour p - 16.
TColor ColorOfPosition(int p);
// Each component below 128 becomes 255, every other 0 (system colours are
// resolved first).
TColor ContrastTextColor(TColor color);

class TSTColorsList : public QListWidget {
public:
    explicit TSTColorsList(QWidget* parent = nullptr);
    ~TSTColorsList() override;

    QStringList ColorNames() const { return colorNames_; }
    void SetColorNames(const QStringList& names);
    int ColorHeight() const { return colorHeight_; }
    void SetColorHeight(int h);
    TColor ColorSelected() const { return colorSelected_; }
    // Selects the item whose text is the colour's identifier; colours without
    // such an item (basic colours, unlisted ones) change nothing.
    void SetColorSelected(TColor color);
    QString ColorText() const { return colorText_; }
    void SetColorText(const QString& text);
    int ColorWidth() const { return colorWidth_; }
    void SetColorWidth(int w);
    bool DisplayNames() const { return displayNames_; }
    void SetDisplayNames(bool v);
    bool SystemColors() const { return systemColors_; }
    void SetSystemColors(bool v);

    void FillColorList();
    // What a click on item p does (the mouse handler uses it too).
    void ClickItem(int p);

    // Drawing parts of item p within its rectangle.
    QString DisplayName(int p) const;   // ColorNames entry, or text without "cl"
    QString SwatchText(int p) const;    // empty: nothing drawn in the swatch
    QRect SwatchRect(const QRect& item) const;
    void DrawColorItem(QPainter& painter, int p, const QRect& rect, bool selected) const;

    std::function<void()> OnClick;
    std::function<void()> OnKeyPress;
    std::function<void()> OnWheelDown;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void updateItemHeight();
    void raiseClick() { if (OnClick) OnClick(); }

    QStringList colorNames_;
    int colorHeight_ = 16;
    TColor colorSelected_ = clBlack;
    QString colorText_;
    int colorWidth_ = 22;
    bool displayNames_ = true;
    bool systemColors_ = true;
};
