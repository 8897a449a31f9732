#pragma once
// Text forms of keys and signatures: integers as upper-case hex (four digits
// per 16-bit digit, most significant first) and hex as radix-64 text.
#include <QString>
#include <cstdint>

class TvlPoint;

// Overwrites the characters of a string that nobody else shares, then
// empties it. A shared buffer belongs to its other holder and is left alone.
void WipeString(QString& s);

// The radix-64 coder of key texts: standard Base64 alphabet, no padding.
class TBase64 {
public:
    TBase64() { Reset(); }
    ~TBase64();
    TBase64(const TBase64&) = delete;
    TBase64& operator=(const TBase64&) = delete;

    void Reset();
    void EncodeByte(uint8_t b);
    // Completes a partial group with one zero byte; returns the text.
    QString EncodeResult();
    void DecodeChar(QChar c);
    // Completes a pending byte (one character of value 2); returns the hex
    // text of the decoded bytes.
    QString DecodeResult();
    // Position in the alphabet; characters outside it count as 0.
    static int CharValue(QChar c);
    static QChar ValueChar(int v);

private:
    int pos_ = 0;
    uint32_t pending_ = 0;
    QString result_;
};

QString HexToBase64(const QString& hex);
QString Base64ToHex(const QString& text);
// Reads length div 4 groups of four characters from the start; the rest is
// ignored. Characters other than 0-9 and A-F read as 0. False (v unchanged)
// when the text holds more digits than an integer can.
bool HexToVl(const QString& hex, TvlPoint& v);
QString VlToHex(const TvlPoint& v);
