#pragma once
// Value conversions of the dataset model, shared by fields, datasets and the
// PostgreSQL layer: a value to a field type, a value to and from text with
// the fixed format settings, equality and key texts for searches.
#include <QString>
#include <QVariant>

#include "platform/db/DBTypes.h"

namespace dbvalue {
// To the QVariant kind a field of the type keeps: QString for string and
// memo types (cut to size when size > 0), int for small integers and
// integers, qint64 for large integers, double for float/currency/BCD, bool,
// QDate, QTime, QDateTime, QByteArray for bytes and blobs. Null stays null.
// Throws EDatabaseError when it cannot, saying in Russian what the field
// (named by fieldName, when not empty) takes: NotValidText, or the range of
// an integer field.
QVariant Convert(const QVariant& value, TFieldType type, int size, const QString& fieldName);
QVariant FromText(const QString& text, TFieldType type, const QString& fieldName);
// Why a value cannot go into a field of the type: "В поле "Группа" нужно
// ввести целое число, а не "Диспетчеры"". A null value is not quoted.
QString NotValidText(const QString& value, TFieldType type, const QString& fieldName);
// A text that does not fit a string field of the size (trailing blanks
// aside) is refused with a message naming the field and its size, never cut.
void CheckFits(const QVariant& value, TFieldType type, int size, const QString& fieldName);
QString TooLongText(const QString& fieldName, int size);
QString ToText(const QVariant& value, TFieldType type);
// Numbers compare as numbers, texts as texts, dates as dates.
bool Equal(const QVariant& a, const QVariant& b);
// A text that is equal for values Equal() finds equal (lookup caches).
QString KeyText(const QVariant& value);
// The class library's number format subset: "0", "#", ".", "," grouping,
// literal text around the digits, ";" sections for positive;negative;zero.
QString FormatFloat(const QString& format, double value);
// Days since 1899-12-30 (the class library's date-time numbers).
QDateTime FromDayNumber(double days);
}  // namespace dbvalue
