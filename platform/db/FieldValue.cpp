/*
 * Converts values between QVariant forms, text and the dataset field types, and builds the texts
 * of refusals. Convert is the way in for storing a value under a field type: per type it uses
 * toInteger, checkRange and toDateTime, which parse strings through FromText, while FromText calls
 * back into Convert to range-check parsed integers. ToText goes the other way, using the same
 * format settings that FromText parses with. Equal and KeyText compare and key values across
 * variant types, and FormatFloat renders numbers with patterns of up to three ';'-separated
 * sections. Each refusal is an EDatabaseError whose message names the field when a name is given.
 */
#include "platform/db/FieldValue.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/FormatSettings.h"
#include "platform/core/Win1251.h"
#include "platform/db/Field.h"

namespace dbvalue {
namespace {

// Both an invalid QVariant and a valid one holding null count as NULL throughout this code.
bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Every integer-like metatype counts, so values of any width are compared and converted through
// qint64.
bool isIntegral(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool isNumeric(const QVariant& v) {
    return isIntegral(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

[[noreturn]] void fail(const QString& text) { throw EDatabaseError(text); }

// ftUnknown leaves a QDateTime in its full date-and-time text, since ToText narrows only for
// ftDate and ftTime.
QString valueText(const QVariant& v) { return ToText(v, ftUnknown); }

// What a field of the type takes, as the words after "нужно ввести".
QString wanted(TFieldType type) {
    // All integer types share one wording, so a string parsed as ftLargeint on behalf of a
    // smallint field still gives the right message.
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
        return QStringLiteral("целое число");
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        return QStringLiteral("число");
    case ftBoolean: return QStringLiteral("логическое значение (True или False)");
    case ftDate: return QStringLiteral("дату");
    case ftTime: return QStringLiteral("время");
    case ftDateTime: case ftTimeStamp: return QStringLiteral("дату и время");
    // Other types are named by their identifier without its first two characters.
    default: return QStringLiteral("значение типа ") + FieldTypeIdent(type).mid(2);
    }
}

// The start of a refusal: the field named when there is one.
QString inField(const QString& fieldName, const QString& verb) {
    // Without a field name, the verb starts the sentence and gets its first letter capitalised.
    if (fieldName.isEmpty()) return verb.left(1).toUpper() + verb.mid(1);
    return QStringLiteral("В поле \"%1\" ").arg(fieldName) + verb;
}

qint64 toInteger(const QVariant& v, const QString& fieldName, TFieldType type) {
    if (isIntegral(v)) {
        // Unsigned values above the qint64 maximum cannot be held in the result and are refused
        // instead of wrapping.
        if (v.typeId() == QMetaType::ULongLong &&
            v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            fail(NotValidText(valueText(v), type, fieldName));
        return v.toLongLong();
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        double d = v.toDouble();
        // NaN, infinities and magnitudes past 9.2e18 would overflow the qint64 cast, so they are
        // refused first.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) fail(NotValidText(valueText(v), type, fieldName));
        // Rounds to nearest in the current rounding mode; under the default mode 2.5 gives 2 and
        // 3.5 gives 4.
        return qint64(std::nearbyint(d));
    }
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    // Text is parsed as a large integer here; the caller range-checks it for the narrower field
    // type afterwards.
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray)
        return FromText(valueText(v), ftLargeint, fieldName).toLongLong();
    fail(NotValidText(QString(), type, fieldName));
}

// The bounds are inclusive: for a word field 65535 passes and 65536 is refused with a message
// quoting both limits.
void checkRange(qint64 n, qint64 lo, qint64 hi, const QString& fieldName) {
    if (n < lo || n > hi)
        fail(inField(fieldName, QStringLiteral("можно ввести целое число от %1 до %2, а не %3").arg(lo).arg(hi).arg(n)));
}

QDateTime toDateTime(const QVariant& v, TFieldType type, const QString& fieldName) {
    switch (v.typeId()) {
    case QMetaType::QDateTime: return v.toDateTime();
    case QMetaType::QDate: return v.toDate().startOfDay();
    // A bare time is placed on day zero, 1899-12-30, the same base that FromDayNumber counts from.
    case QMetaType::QTime: return QDateTime(QDate(1899, 12, 30), v.toTime());
    case QMetaType::QString: case QMetaType::QByteArray: {
        // The parsed QDate, QTime or QDateTime is passed back in, so it lands in one of the cases
        // above; ftUnknown parses as date and time.
        QVariant p = FromText(valueText(v), type == ftUnknown ? ftDateTime : type, fieldName);
        return toDateTime(p, ftDateTime, fieldName);
    }
    default:
        // Numbers are day counts: 1.5 gives 1899-12-31 12:00.
        if (isNumeric(v)) return FromDayNumber(v.toDouble());
        fail(NotValidText(QString(), ftDateTime, fieldName));
    }
}

}  // namespace

QDateTime FromDayNumber(double days) {
    // Non-finite values and counts beyond three million days give an invalid QDateTime instead of
    // a date.
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6) return {};
    // Fractions become milliseconds, rounded: 0.25 is 21600000 ms, 06:00 on day zero.
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(qint64(std::llround(days * 86400000.0)));
}

QString NotValidText(const QString& value, TFieldType type, const QString& fieldName) {
    QString text = inField(fieldName, QStringLiteral("нужно ввести ")) + wanted(type);
    // A null value string leaves out the quoted value, as when the input had no text form.
    if (!value.isNull()) text += QStringLiteral(", а не \"%1\"").arg(value);
    return text;
}

QString TooLongText(const QString& fieldName, int size) {
    return QStringLiteral("Значение не помещается в поле \"%1\": не более %2 символов").arg(fieldName).arg(size);
}

void CheckFits(const QVariant& value, TFieldType type, int size, const QString& fieldName) {
    // A size of 0 or less means no limit, and NULL always fits.
    if (size <= 0 || isNullValue(value)) return;
    if (type != ftString && type != ftFixedChar && type != ftWideString) return;
    const QString s = valueText(value);
    if (s.size() <= size) return;
    // Blanks past the size are what a CHAR column drops anyway.
    for (qsizetype i = size; i < s.size(); ++i)
        if (s[i] != u' ') throw EDatabaseError(TooLongText(fieldName, size));
}

// NULL stays NULL for every type. Too-long strings are cut here silently; CheckFits is what
// refuses them.
QVariant Convert(const QVariant& value, TFieldType type, int size, const QString& fieldName) {
    if (isNullValue(value)) return {};
    switch (type) {
    case ftString: case ftFixedChar: case ftWideString: case ftGuid: {
        QString s = valueText(value);
        if (size > 0 && s.size() > size) s.truncate(size);
        return s;
    }
    // Memo kinds are never cut to a size.
    case ftMemo: case ftFmtMemo:
        return valueText(value);
    case ftSmallint: {
        qint64 n = toInteger(value, fieldName, type);
        checkRange(n, -32768, 32767, fieldName);
        return int(n);
    }
    case ftWord: {
        qint64 n = toInteger(value, fieldName, type);
        checkRange(n, 0, 65535, fieldName);
        return int(n);
    }
    case ftInteger: case ftAutoInc: {
        qint64 n = toInteger(value, fieldName, type);
        checkRange(n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), fieldName);
        return int(n);
    }
    case ftLargeint:
        return toInteger(value, fieldName, type);
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
        if (isNumeric(value)) return value.toDouble();
        if (value.typeId() == QMetaType::Bool) return value.toBool() ? 1.0 : 0.0;
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
            return FromText(valueText(value), ftFloat, fieldName);
        fail(NotValidText(QString(), type, fieldName));
    }
    case ftBoolean: {
        if (value.typeId() == QMetaType::Bool) return value.toBool();
        if (isNumeric(value)) return value.toDouble() != 0;
        if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray)
            return FromText(valueText(value), ftBoolean, fieldName);
        fail(NotValidText(QString(), type, fieldName));
    }
    case ftDate: {
        if (value.typeId() == QMetaType::QDate) return value;
        return toDateTime(value, type, fieldName).date();
    }
    case ftTime: {
        if (value.typeId() == QMetaType::QTime) return value;
        return toDateTime(value, type, fieldName).time();
    }
    case ftDateTime: case ftTimeStamp:
        return toDateTime(value, type, fieldName);
    // Non-byte values are turned to text and encoded as Windows-1251; only ftBytes and ftVarBytes
    // are cut to the size.
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle:
    case ftDBaseOle: case ftTypedBinary: case ftOraBlob: case ftOraClob: {
        QByteArray b = value.typeId() == QMetaType::QByteArray ? value.toByteArray()
                                                                : cp1251::fromUnicode(valueText(value));
        if ((type == ftBytes || type == ftVarBytes) && size > 0 && b.size() > size) b.truncate(size);
        return b;
    }
    // Types without a case, ftVariant among them, keep the value as given.
    default:
        return value;
    }
}

// Throws NotValidText with the original, untrimmed text when the text does not parse.
QVariant FromText(const QString& text, TFieldType type, const QString& fieldName) {
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint: {
        bool ok = false;
        qint64 n = text.trimmed().toLongLong(&ok);
        if (!ok) fail(NotValidText(text, type, fieldName));
        // Passing size 0 runs only the range check: "70000" for ftSmallint parses, then is refused
        // by checkRange.
        return Convert(n, type, 0, fieldName);
    }
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: {
        bool ok = false;
        // The decimal separator comes from the format settings, not the system locale.
        double d = StrToFloat(text.trimmed(), &ok);
        if (!ok) fail(NotValidText(text, type, fieldName));
        return d;
    }
    case ftBoolean: {
        QString t = text.trimmed().toLower();
        // Matching ignores case and surrounding blanks, so " Yes " is true; ToText writes
        // "True"/"False", which read back here.
        if (t == u"true" || t == u"t" || t == u"yes" || t == u"y" || t == u"1") return true;
        if (t == u"false" || t == u"f" || t == u"no" || t == u"n" || t == u"0") return false;
        fail(NotValidText(text, type, fieldName));
    }
    case ftDate: {
        // The format settings are tried first and ISO 8601 only when they fail; the time and
        // date-time cases below do the same.
        QDate d = StrToDate(text.trimmed());
        if (!d.isValid()) d = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!d.isValid()) fail(NotValidText(text, type, fieldName));
        return d;
    }
    case ftTime: {
        QTime t = StrToTime(text.trimmed());
        if (!t.isValid()) t = QTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        if (!t.isValid()) fail(NotValidText(text, type, fieldName));
        return t;
    }
    case ftDateTime: case ftTimeStamp: {
        QDateTime dt = StrToDateTime(text.trimmed());
        if (!dt.isValid()) dt = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
        if (!dt.isValid()) fail(NotValidText(text, type, fieldName));
        return dt;
    }
    // Text for byte kinds is encoded as Windows-1251 without a size cut; Convert does the cutting.
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary:
        return cp1251::fromUnicode(text);
    default:
        return text;
    }
}

// The case follows the variant's own type; the field type only narrows a QDateTime to its date or
// time part.
QString ToText(const QVariant& v, TFieldType type) {
    if (isNullValue(v)) return {};
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: case QMetaType::Float: return FloatToStr(v.toDouble());
    case QMetaType::QDate: return DateToStr(v.toDate());
    case QMetaType::QTime: return TimeToStr(v.toTime());
    case QMetaType::QDateTime: {
        QDateTime dt = v.toDateTime();
        if (type == ftDate) return DateToStr(dt.date());
        if (type == ftTime) return TimeToStr(dt.time());
        return DateTimeToStr(dt);
    }
    case QMetaType::QByteArray: return cp1251::toUnicode(v.toByteArray());
    default:
        if (isIntegral(v)) return QString::number(v.toLongLong());
        return v.toString();
    }
}

// NULL equals only NULL, and 5 and 5.0 are equal through the numeric branch.
bool Equal(const QVariant& a, const QVariant& b) {
    bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn) return an && bn;
    if (isIntegral(a) && isIntegral(b)) return a.toLongLong() == b.toLongLong();
    if (isNumeric(a) && isNumeric(b)) return a.toDouble() == b.toDouble();
    auto isDate = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate;
    };
    // A QDate compares as its start of day, so a date equals a date-time at midnight of that day.
    if (isDate(a) && isDate(b)) {
        QDateTime x = a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        QDateTime y = b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return x == y;
    }
    // Once one side is a string, both compare as text: 5 and "5" are equal.
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString)
        return valueText(a) == valueText(b);
    return a == b;
}

// Each value gets a kind letter so equal texts of different kinds do not share a key; a list joins
// its parts' keys with a control character, and NULL has its own marker.
QString KeyText(const QVariant& v) {
    if (isNullValue(v)) return QStringLiteral("\x01");
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& x : v.toList()) parts << KeyText(x);
        return parts.join(QChar(2));
    }
    if (isIntegral(v)) return QStringLiteral("n") + QString::number(v.toLongLong());
    // Booleans key as the numbers 1 and 0, so true and 1 give the same key.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("n1") : QStringLiteral("n0");
    if (isNumeric(v)) {
        double d = v.toDouble();
        // Whole doubles below 9e15 key like integers, so 5.0 and 5 both give "n5"; others keep 17
        // significant digits.
        if (std::fabs(d) < 9e15 && d == std::trunc(d)) return QStringLiteral("n") + QString::number(qint64(d));
        return QStringLiteral("n") + QString::number(d, 'g', 17);
    }
    // A QDate keys as its start of day, matching the QDateTime at midnight as Equal does.
    if (v.typeId() == QMetaType::QDate) return QStringLiteral("d") + v.toDate().startOfDay().toString(Qt::ISODateWithMs);
    if (v.typeId() == QMetaType::QDateTime) return QStringLiteral("d") + v.toDateTime().toString(Qt::ISODateWithMs);
    if (v.typeId() == QMetaType::QByteArray) return QStringLiteral("b") + QString::fromLatin1(v.toByteArray().toHex());
    return QStringLiteral("s") + v.toString();
}

namespace {
// Drops quote characters and keeps what they enclose; an unclosed quote runs to the end.
QString unquoteLiterals(const QString& s) {
    QString out;
    QChar quote;
    for (QChar c : s) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            else out += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// With "#,##0.##" and 1234.5: intPat "#,##0" (grouping, minInt 1), fracPat "##" (minFrac 0,
// maxFrac 2); digits "1234.50" lose the trailing zero, giving 1, separator, 234, decimal
// separator, 5.
QString formatSection(const QString& section, double value, bool withSign) {
    // The digit pattern runs from the first to the last placeholder outside
    // quotes; what lies around it is literal text.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        QChar c = section[i];
        if (!quote.isNull()) { if (c == quote) quote = QChar(); continue; }
        if (c == u'\'' || c == u'"') { quote = c; continue; }
        if (c == u'0' || c == u'#') { if (first < 0) first = i; last = i; }
        else if ((c == u'.' || c == u',') && first >= 0) last = std::max(last, i);
    }
    // A section without placeholders is printed as its literal text alone, whatever the value.
    if (first < 0) return unquoteLiterals(section);
    // A decimal point right before the first placeholder belongs to it.
    if (first > 0 && section[first - 1] == u'.') --first;
    QString pattern = section.mid(first, last - first + 1);
    QString prefix = unquoteLiterals(section.left(first));
    QString suffix = unquoteLiterals(section.mid(last + 1));
    int dot = pattern.indexOf(u'.');
    QString intPat = dot < 0 ? pattern : pattern.left(dot);
    QString fracPat = dot < 0 ? QString() : pattern.mid(dot + 1);
    bool grouping = intPat.contains(u',');
    int minInt = int(intPat.count(u'0'));
    int minFrac = int(fracPat.count(u'0'));
    int maxFrac = int(fracPat.count(u'0') + fracPat.count(u'#'));
    bool negative = value < 0;
    // Rounding happens here, to the most fraction digits the pattern allows.
    QString digits = QString::number(std::fabs(value), 'f', maxFrac);
    QString intDigits = digits, fracDigits;
    int p = digits.indexOf(u'.');
    if (p >= 0) { intDigits = digits.left(p); fracDigits = digits.mid(p + 1); }
    while (fracDigits.size() > minFrac && fracDigits.endsWith(u'0')) fracDigits.chop(1);
    // Patterns like "#.##" print 0.5 without a leading zero.
    if (intDigits == u"0" && minInt == 0) intDigits.clear();
    if (intDigits.size() < minInt) intDigits.prepend(QString(minInt - intDigits.size(), u'0'));
    // A separator goes before every position whose distance from the end is a multiple of three:
    // 1234567 becomes 1 234 567 with the configured separator.
    if (grouping && intDigits.size() > 3) {
        QString g;
        int n = int(intDigits.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) g += Formats().ThousandSeparator;
            g += intDigits[i];
        }
        intDigits = g;
    }
    QString body = intDigits;
    if (!fracDigits.isEmpty()) body += Formats().DecimalSeparator + fracDigits;
    if (body.isEmpty()) body = QStringLiteral("0");
    // A value that rounds to all zeros loses its minus sign: -0.001 with "0.00" gives 0.00.
    const bool allZero = std::none_of(body.begin(), body.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return (withSign && negative && !allZero ? QStringLiteral("-") : QString()) + prefix + body + suffix;
}
}  // namespace

// With "0.00;(0.00)", -3 gives (3.00): the negative section gets the magnitude and no sign; a
// third section serves exactly zero.
QString FormatFloat(const QString& format, double value) {
    QStringList sections;
    QString cur;
    QChar quote;
    // Separators inside quotes stay in the section, and quote characters are kept for
    // formatSection to strip.
    for (QChar c : format) {
        if (!quote.isNull()) { if (c == quote) quote = QChar(); cur += c; continue; }
        if (c == u'\'' || c == u'"') quote = c;
        if (c == u';') { sections << cur; cur.clear(); continue; }
        cur += c;
    }
    sections << cur;
    // An empty second or third section falls back to the first, which adds the minus sign itself.
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(sections[1], -value, false);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(sections[2], value, false);
    return formatSection(sections[0], value, true);
}

}  // namespace dbvalue
