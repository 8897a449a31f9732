#pragma once
// Base64 for stored streams: standard alphabet, "=" padding, one line.
#include <QByteArray>

namespace base64 {
QByteArray encode(QByteArrayView data);
// Lenient: every character outside the alphabet ("=" and line breaks
// included) is skipped; a final group of three characters gives two bytes,
// of two gives one, and a lone character gives nothing.
QByteArray decode(QByteArrayView text);
}  // namespace base64
