#pragma once
// A prepared report: pages of light objects with their resolved texts and
// geometry (pixels at 96 per inch on the page), never page bitmaps. Styles
// (font, alignment, frame, fill) are kept once in a table and referred to
// by index. Saved and loaded in our own versioned binary form (see
// FORMATS.md); loading checks every length and count.
#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/classes/Graphics.h"

enum class TfrObjectKind : quint8 { Text, Line, Rectangle, RoundRectangle, Ellipse, Picture, Chart };

struct TfrPreparedStyle {
    QString FontName = QStringLiteral("Arial");
    int FontHeight = -13;          // negative: pixels of the character height
    TColor FontColor = clBlack;
    quint8 FontStyle = 0;          // TFontStyle bits
    quint8 Alignment = 0;          // TfrHAlign
    quint8 VAlignment = 0;         // TfrVAlign
    bool WordWrap = true;
    quint8 Frame = 0;              // TfrFrameSide bits
    int FrameWidth = 1;
    TColor FrameColor = clBlack;
    TColor FillColor = clNone;
    int LineWidth = 1;             // lines and shapes
    TColor LineColor = clBlack;

    bool operator==(const TfrPreparedStyle&) const = default;
};

struct TfrPreparedObject {
    TfrObjectKind Kind = TfrObjectKind::Text;
    int Style = 0;
    QRect Rect;
    QString Text;
    // A text made of one expression keeps its value (number, date) for
    // typed exports; null otherwise.
    QVariant Value;
    // The display format Text was made from Value with (FormatFloat or
    // FormatDateTime specifiers); empty: the value's own text.
    QString Format;
    // Picture: image file bytes; chart: the chart's points (TfrChartData).
    QByteArray Data;
};

struct TfrPreparedPage {
    int Width = 794;
    int Height = 1123;
    std::vector<TfrPreparedObject> Objects;
};

// The points and kind of a prepared chart.
struct TfrChartData {
    int Kind = 0;   // TfrChartKind
    QString Title;
    bool ShowLegend = true;
    QStringList Labels;
    QList<double> Values;
    QByteArray Save() const;
    static TfrChartData Load(const QByteArray& bytes);
};

class TfrPreparedReport {
public:
    static constexpr int CurrentVersion = 2;
    // The sizes a prepared file holds (FORMATS.md): page and object sizes
    // and positions in page pixels, font heights, frame and line widths.
    // Far beyond any real report, small enough that painting at any zoom
    // stays within integer range; the builder refuses to make more.
    static constexpr int MaxPagePx = 100000;
    static constexpr int MaxFontHeight = 2000;
    static constexpr int MaxLineWidth = 1000;
    // The longest text of one object, in characters: far beyond any real
    // memo, short enough that laying it out and painting it takes well
    // under a second. Expressions refuse a longer text before they build it.
    static constexpr qsizetype MaxTextLength = qsizetype(1) << 20;
    // The text of all objects of a report together: long texts repeated on
    // every record would otherwise fill the machine's memory. A listing of
    // 200,000 records with a 1,000-character comment fits (512 MiB at
    // most), and a prepared file this size still reads back.
    static constexpr qsizetype MaxReportText = qsizetype(1) << 28;
    // Corners within +-MaxPagePx; width and height too, either sign (a
    // line drawn up or left).
    static bool ValidRect(const QRect& rect);

    QString Title;
    // No data record was printed (an empty data set): not printed when
    // the report says so.
    bool Empty = false;
    bool PrintIfEmpty = true;
    std::vector<TfrPreparedPage> Pages;

    int PageCount() const { return int(Pages.size()); }
    const std::vector<TfrPreparedStyle>& Styles() const { return styles_; }
    const TfrPreparedStyle& Style(int index) const;
    // The index of an equal style, added when new.
    int AddStyle(const TfrPreparedStyle& style);
    void Clear();

    QByteArray Save() const;
    // EReportError for a damaged or newer file; the report is left as it
    // was then.
    void Load(const QByteArray& bytes);
    void SaveToFile(const QString& fileName) const;
    void LoadFromFile(const QString& fileName);

private:
    std::vector<TfrPreparedStyle> styles_{TfrPreparedStyle()};
};
