#pragma once
// Fixed format settings in place of the Windows regional settings. They never
// follow the host's locale, so texts that are hashed, signed or stored come
// out the same on every machine.
#include <QDateTime>
#include <QString>

struct FormatSettings {
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = QChar(0x00A0);
    // Class library specifiers: d dd m mm yy yyyy h hh n nn s ss z zzz.
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString ShortTimeFormat = QStringLiteral("h:nn");
    QString LongTimeFormat = QStringLiteral("h:nn:ss");
};

// The one set in force; tests may change and restore it.
FormatSettings& Formats();

// FormatDateTime with the class library's specifiers ("c" gives the short
// date and, when the time is not midnight, the long time; text in quotes is
// copied). Each character of the format is read once, so the cost follows
// the format's length and the result's.
QString FormatDateTime(const QString& format, const QDateTime& value);
// The same held to maxLength characters: false, with out as far as it got,
// when the result would be longer (nothing past the bound is built).
bool FormatDateTimeWithin(const QString& format, const QDateTime& value, qsizetype maxLength, QString& out);
// Characters of formats FormatDateTime has read on this thread, for tests
// of its cost.
qint64 FormatCharactersRead();
QString DateToStr(const QDate& d);
QString TimeToStr(const QTime& t);
QString DateTimeToStr(const QDateTime& dt);  // time left out at midnight

// Parsing follows the short date order; a year of two digits falls in
// 1950..2049. Invalid text gives an invalid value.
QDate StrToDate(const QString& text);
QTime StrToTime(const QString& text);
QDateTime StrToDateTime(const QString& text);

// Up to 15 significant digits, the fixed decimal separator, no exponent for
// ordinary magnitudes.
QString FloatToStr(double value);
// Accepts either "," or "." as the decimal separator; ok tells success.
double StrToFloat(const QString& text, bool* ok = nullptr);
