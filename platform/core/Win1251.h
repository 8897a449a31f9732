#pragma once
// Code page 1251, the single-byte Cyrillic code page of every stored text and
// of the connection. Our own table, so the result never depends on the host.
#include <QByteArray>
#include <QString>

namespace cp1251 {
// Characters outside the code page become '?'.
QByteArray fromUnicode(QStringView text);
QString toUnicode(QByteArrayView bytes);
// The code page byte of one character, or -1 when it has none.
int byteOf(char16_t ch);
char16_t charOf(unsigned char byte);
}  // namespace cp1251
