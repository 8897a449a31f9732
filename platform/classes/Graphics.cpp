/*
 * Holds the identifier tables for colours and character sets, and the conversions between colours
 * and text. Colours use a named identifier when one exists, and hexadecimal or decimal integers
 * otherwise. Also registers TFont's published property table, converts between point size and
 * pixel height at 96 pixels per inch, and copies one font into another.
 */
#include "platform/classes/Graphics.h"

#include <cmath>

// The table is built once, on first call. clLtGray and clDkGray share values with clSilver and
// clGray and have no entries of their own.
const TIdentMap& ColorIdents() {
    static const TIdentMap map{{
        {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
        {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
        {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
        {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
        {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
        {clMedGray, "clMedGray"},
        {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
        {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
        {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
        {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
        {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
        {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"},
        {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"},
        {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
        {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
        {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
        {clInfoBk, "clInfoBk"},
        {clNone, "clNone"}, {clDefault, "clDefault"},
    }};
    return map;
}

const TIdentMap& CharsetIdents() {
    static const TIdentMap map{{
        {0, "ANSI_CHARSET"}, {1, "DEFAULT_CHARSET"}, {2, "SYMBOL_CHARSET"}, {77, "MAC_CHARSET"},
        {128, "SHIFTJIS_CHARSET"}, {129, "HANGEUL_CHARSET"}, {130, "JOHAB_CHARSET"},
        {134, "GB2312_CHARSET"}, {136, "CHINESEBIG5_CHARSET"}, {161, "GREEK_CHARSET"},
        {162, "TURKISH_CHARSET"}, {163, "VIETNAMESE_CHARSET"}, {177, "HEBREW_CHARSET"},
        {178, "ARABIC_CHARSET"}, {186, "BALTIC_CHARSET"}, {204, "RUSSIAN_CHARSET"},
        {222, "THAI_CHARSET"}, {238, "EASTEUROPE_CHARSET"}, {255, "OEM_CHARSET"},
    }};
    return map;
}

bool ColorToIdent(TColor color, QString& ident) {
    if (auto s = ColorIdents().toIdent(color)) {
        ident = *s;
        return true;
    }
    return false;
}

bool IdentToColor(const QString& ident, TColor& color) {
    if (auto v = ColorIdents().toInt(ident)) {
        color = *v;
        return true;
    }
    return false;
}

QString ColorToString(TColor color) {
    QString ident;
    if (ColorToIdent(color, ident)) return ident;
    // A colour with no identifier is written as "$" and eight hex digits: 0x00FF8000 gives
    // "$00FF8000". The uint cast keeps system-range values positive, so 0x80000019 gives
    // "$80000019".
    return QStringLiteral("$%1").arg(uint(color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString& text) {
    TColor color = 0;
    // The identifier is tried before trimming; only the integer forms allow surrounding blanks.
    if (IdentToColor(text, color)) return color;
    const QString t = text.trimmed();
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(u'$')) {
        v = t.mid(1).toLongLong(&ok, 16);
        // A hex value up to 0xFFFFFFFF is accepted and reinterpreted as 32 bits, so "$80000000"
        // gives clScrollBar; "$" alone fails.
        ok = ok && t.size() > 1 && v <= 0xFFFFFFFFll;
        if (ok) return TColor(uint32_t(v));
    } else {
        v = t.toLongLong(&ok, 10);
        ok = ok && v >= INT32_MIN && v <= INT32_MAX;
        if (ok) return TColor(v);
    }
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

JA_DEFINE_CLASS(TFont, TPersistent, [](TClassBuilder<TFont>& b) {
    b.IdentInteger("Charset", CharsetIdents(), &TFont::Charset, &TFont::SetCharset);
    b.IdentInteger("Color", ColorIdents(), &TFont::Color, &TFont::SetColor);
    b.Integer("Height", &TFont::Height, &TFont::SetHeight);
    b.String("Name", &TFont::Name, &TFont::SetName);
    b.Enumeration("Pitch", {"fpDefault", "fpVariable", "fpFixed"}, &TFont::Pitch, &TFont::SetPitch, fpDefault);
    // Size is derived from Height and is never stored, so only Height is written.
    b.Integer("Size", &TFont::Size, &TFont::SetSize).IsStored = [](const TPersistent*) { return false; };
    b.Set("Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, &TFont::Style, &TFont::SetStyle, std::nullopt);
})

TFont::TFont() = default;

int TFont::Size() const {
    // Height is negative for character height in pixels: -11 gives 11*72/96 = 8.25, which rounds
    // to 8 points.
    return int(std::lround(-height_ * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int points) {
    // 8 points gives 8*96/72 = 10.67, which rounds to 11, stored as -11, so the default font
    // round-trips.
    SetHeight(-int(std::lround(points * double(PixelsPerInch) / 72.0)));
}

// Copies the fields directly rather than through the setters, so OnChange fires once and fires
// even when nothing changed. Sources that are not TFont are passed to the base class.
void TFont::Assign(const TPersistent* source) {
    if (auto* f = dynamic_cast<const TFont*>(source)) {
        charset_ = f->charset_;
        color_ = f->color_;
        height_ = f->height_;
        name_ = f->name_;
        pitch_ = f->pitch_;
        style_ = f->style_;
        if (OnChange) OnChange(this);
        return;
    }
    TPersistent::Assign(source);
}
