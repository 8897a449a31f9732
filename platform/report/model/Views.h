#pragma once
// The objects of a band: text, picture, line, shape and chart. Geometry in
// pixels (96 per inch) relative to the band's top-left corner.
#include <QByteArray>
#include <QString>

#include "platform/classes/Graphics.h"
#include "platform/report/model/ReportModel.h"

// Frame sides (a set).
enum TfrFrameSide { fsLeft, fsTop, fsRight, fsBottom };
constexpr unsigned frAllSides = 0xF;

class TfrView : public TfrComponent {
    JA_CLASS(TfrView)
public:
    explicit TfrView(TComponent* owner = nullptr) : TfrComponent(owner) {}
    int Left = 0, Top = 0, Width = 100, Height = 20;
    unsigned Frame = 0;          // TfrFrameSide bits
    int FrameWidth = 1;
    TColor FrameColor = clBlack;
    TColor FillColor = clNone;   // clNone: transparent
    bool Visible = true;

    TfrBand* Band() const { return dynamic_cast<TfrBand*>(Parent()); }
};

enum TfrHAlign { haLeft, haRight, haCenter, haJustify };
enum TfrVAlign { vaTop, vaCenter, vaBottom };

// A memo's font: as the class library's, but an empty name is written
// (the memo's default is "Arial").
class TfrFont : public TFont {
    JA_CLASS(TfrFont)
public:
    TfrFont() = default;
};

// Text with expressions in square brackets: "Итого: [SUM([DM.GRQuery."NUM"])]".
class TfrMemoView : public TfrView {
    JA_CLASS(TfrMemoView)
public:
    explicit TfrMemoView(TComponent* owner = nullptr);
    TStringList Memo;
    TfrFont Font;
    TfrHAlign Alignment = haLeft;
    TfrVAlign VAlignment = vaTop;
    bool WordWrap = true;
    // Format of the expressions' numbers ("#,##0.00") and dates
    // ("dd.mm.yyyy"); empty: the value's own text.
    QString DisplayFormat;
    // Grows downwards to fit its text when its band stretches.
    bool Stretched = false;
};

// A fixed picture (Picture: the bytes of an image file) or one taken from
// a field (DataField: an expression naming a field of image bytes).
class TfrPictureView : public TfrView {
    JA_CLASS(TfrPictureView)
public:
    explicit TfrPictureView(TComponent* owner = nullptr) : TfrView(owner) {}
    QByteArray Picture;
    QString DataField;
    bool KeepAspect = true;
    bool Centered = true;
};

// A line from (Left, Top) to (Left + Width, Top + Height).
class TfrLineView : public TfrView {
    JA_CLASS(TfrLineView)
public:
    explicit TfrLineView(TComponent* owner = nullptr) : TfrView(owner) { Height = 0; }
    int LineWidth = 1;
    TColor LineColor = clBlack;
};

enum TfrShapeKind { skRectangle, skRoundRectangle, skEllipse };

class TfrShapeView : public TfrView {
    JA_CLASS(TfrShapeView)
public:
    explicit TfrShapeView(TComponent* owner = nullptr) : TfrView(owner) {}
    TfrShapeKind Shape = skRectangle;
    int LineWidth = 1;
    TColor LineColor = clBlack;
};

enum TfrChartKind { ckBar, ckLine, ckPie };

// A chart over a data set: one point per record, its label and value taken
// from the two expressions.
class TfrChartView : public TfrView {
    JA_CLASS(TfrChartView)
public:
    explicit TfrChartView(TComponent* owner = nullptr) : TfrView(owner) { Width = 300, Height = 200; }
    TfrChartKind ChartType = ckBar;
    QString DataSet;
    QString LabelExpression;
    QString ValueExpression;
    QString ChartTitle;
    bool ShowLegend = true;
};
