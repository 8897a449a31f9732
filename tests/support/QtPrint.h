/*
 * PrintTo overloads that gtest uses to show Qt values in failure messages: strings quoted, byte
 * arrays as hex, variants with their type name.
 */
#pragma once
// Readable gtest output for Qt values.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << "QByteArray(" << b.toHex().toStdString() << ')'; }
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << "QVariant(" << v.typeName() << ", " << v.toString().toStdString() << ')';
}
