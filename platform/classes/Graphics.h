#pragma once
// Colours, character sets and fonts as component streams carry them: a
// colour is a 32-bit value written as its identifier when it has one
// (clBtnFace), system colours are $80000000 + the system colour index.
#include <QString>
#include <functional>

#include "platform/classes/Persistent.h"

using TColor = int;

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clLtGray = 0xC0C0C0,
                 clDkGray = 0x808080, clWhite = 0xFFFFFF, clMoneyGreen = 0xC0DCC0,
                 clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF, clMedGray = 0xA4A0A0,
                 clNone = 0x1FFFFFFF, clDefault = 0x20000000;
constexpr TColor SystemColor(int index) { return TColor(0x80000000u + unsigned(index)); }
constexpr TColor clScrollBar = SystemColor(0), clBackground = SystemColor(1),
                 clActiveCaption = SystemColor(2), clInactiveCaption = SystemColor(3),
                 clMenu = SystemColor(4), clWindow = SystemColor(5), clWindowFrame = SystemColor(6),
                 clMenuText = SystemColor(7), clWindowText = SystemColor(8),
                 clCaptionText = SystemColor(9), clActiveBorder = SystemColor(10),
                 clInactiveBorder = SystemColor(11), clAppWorkSpace = SystemColor(12),
                 clHighlight = SystemColor(13), clHighlightText = SystemColor(14),
                 clBtnFace = SystemColor(15), clBtnShadow = SystemColor(16),
                 clGrayText = SystemColor(17), clBtnText = SystemColor(18),
                 clInactiveCaptionText = SystemColor(19), clBtnHighlight = SystemColor(20),
                 cl3DDkShadow = SystemColor(21), cl3DLight = SystemColor(22),
                 clInfoText = SystemColor(23), clInfoBk = SystemColor(24);

// The class library's identifier tables.
const TIdentMap& ColorIdents();
const TIdentMap& CharsetIdents();
// Identifier, else "$" and eight hexadecimal digits ("$00FF8000").
QString ColorToString(TColor color);
// Identifier (any case) or integer ("$hex" or decimal); EConvertError
// "'x' is not a valid integer value" otherwise.
TColor StringToColor(const QString& text);
bool ColorToIdent(TColor color, QString& ident);
bool IdentToColor(const QString& ident, TColor& color);

constexpr int DEFAULT_CHARSET = 1, ANSI_CHARSET = 0, RUSSIAN_CHARSET = 204;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = unsigned;  // bit n for TFontStyle n
enum TFontPitch { fpDefault, fpVariable, fpFixed };

class TFont : public TPersistent {
    JA_CLASS(TFont)
public:
    // A new font: "MS Sans Serif", height -11, clWindowText, DEFAULT_CHARSET.
    TFont();

    int Charset() const { return charset_; }
    void SetCharset(int v) { set(charset_, v); }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { set(color_, v); }
    int Height() const { return height_; }
    void SetHeight(int v) { set(height_, v); }
    QString Name() const { return name_; }
    void SetName(const QString& v) { set(name_, v); }
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch v) { set(pitch_, v); }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles v) { set(style_, v); }
    // Points at PixelsPerInch 96; derived from Height, never stored.
    int Size() const;
    void SetSize(int points);
    static constexpr int PixelsPerInch = 96;

    std::function<void(TFont*)> OnChange;
    void Assign(const TPersistent* source) override;

private:
    template <class V> void set(V& field, const V& v) {
        if (field == v) return;
        field = v;
        if (OnChange) OnChange(this);
    }
    int charset_ = DEFAULT_CHARSET;
    TColor color_ = clWindowText;
    int height_ = -11;
    QString name_ = QStringLiteral("MS Sans Serif");
    TFontPitch pitch_ = fpDefault;
    TFontStyles style_ = 0;
};
