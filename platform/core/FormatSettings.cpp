/*
 * Implements the fixed-format date, time and number conversions. Formats() hands out one
 * process-wide settings object, and every conversion reads it at the time of the call.
 * FormatDateTime and its bounded form make one pass of a DateFormatter over the format, append a
 * piece only when it still fits the bound, and add the format characters read to a per-thread
 * tally. Parsing pulls the digit runs out of the text and assigns them in the order the short date
 * format names day, month and year. Floats are written and read with the fixed decimal separator.
 */
#include "platform/core/FormatSettings.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

FormatSettings& Formats() {
    static FormatSettings settings;
    return settings;
}

namespace {
QString pad(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }

// Counted per thread and cumulative; nothing here resets it.
thread_local qint64 g_formatRead = 0;

// One pass over a format. A run of one letter ("dddd", "cccc") is measured
// once, at its start, and then taken in the pieces its letter reads.
class DateFormatter {
public:
    DateFormatter(const QString& format, const QDateTime& value, qsizetype maxLength, QString& out)
        : f_(format), value_(value), max_(maxLength), out_(out) {}

    bool run() {
        const FormatSettings& fs = Formats();
        const QDate d = value_.date();
        const QTime t = value_.time();
        bool lastWasHour = false;
        qsizetype runEnd = 0;   // end of the run of one letter that i lies in
        for (qsizetype i = 0; i < f_.size();) {
            const QChar c = f_[i];
            const QChar lc = c.toLower();
            if (c == u'"' || c == u'\'') {
                const qsizetype end = f_.indexOf(c, i + 1);
                // An unclosed quote copies everything up to the end of the format.
                const qsizetype stop = end < 0 ? f_.size() : end;
                g_formatRead += stop + 1 - i;
                if (!put(QStringView(f_).mid(i + 1, stop - i - 1))) return false;
                i = stop + 1;
                continue;
            }
            // A run is measured only when i reaches its start. Later visits inside the same run
            // use what is left of it as n, so "dddd" is scanned once even though the loop stops in
            // it twice.
            if (i >= runEnd) {
                runEnd = i + 1;
                while (runEnd < f_.size() && f_[runEnd].toLower() == lc) ++runEnd;
                g_formatRead += runEnd - i;
            }
            const qsizetype n = runEnd - i;
            bool ok = true;
            if (lc == u'c') {
                ok = put(shortDateTime());
                i += 1;
            } else if (lc == u'd') {
                ok = put(n >= 2 ? pad(d.day(), 2) : QString::number(d.day()));
                // The day takes at most two letters. On day 5, "dddd" gives "05" and then, with n
                // = 2 left, "05" again.
                i += qMin<qsizetype>(n, 2);
            } else if (lc == u'y') {
                // A run of three or more "y" is used up as one four-digit year. "y" or "yy" gives
                // the last two digits, padded.
                ok = put(n >= 3 ? pad(d.year(), 4) : pad(d.year() % 100, 2));
                i += n;
            } else if (lc == u'm') {
                // "m" right after an hour means minutes, as in the class library.
                const int v = lastWasHour ? t.minute() : d.month();
                // lastWasHour survives separators such as ':', because only the letters checked at
                // the end of the loop clear it. So "h:mm" at 9:05 gives "9:05".
                ok = put(n >= 2 ? pad(v, 2) : QString::number(v));
                i += qMin<qsizetype>(n, 2);
                lastWasHour = false;
            } else if (lc == u'h') {
                ok = put(n >= 2 ? pad(t.hour(), 2) : QString::number(t.hour()));
                i += qMin<qsizetype>(n, 2);
                lastWasHour = true;
            } else if (lc == u'n') {
                ok = put(n >= 2 ? pad(t.minute(), 2) : QString::number(t.minute()));
                i += qMin<qsizetype>(n, 2);
            } else if (lc == u's') {
                ok = put(n >= 2 ? pad(t.second(), 2) : QString::number(t.second()));
                i += qMin<qsizetype>(n, 2);
            } else if (lc == u'z') {
                // "zzz" gives three padded digits and moves three letters. A shorter run is taken
                // one letter at a time, unpadded, and "zzzz" gives the padded form and then the
                // plain form.
                ok = put(n >= 3 ? pad(t.msec(), 3) : QString::number(t.msec()));
                i += n >= 3 ? 3 : 1;
            } else {
                // Any other character is copied as is, except '/' and ':', which become the
                // configured separators.
                ok = put(c == u'/' ? fs.DateSeparator : c == u':' ? fs.TimeSeparator : c);
                i += 1;
            }
            if (!ok) return false;
            if (lc == u'd' || lc == u'y' || lc == u'n' || lc == u's' || lc == u'z' || lc == u'c') lastWasHour = false;
        }
        return true;
    }

private:
    bool put(QStringView part) {
        // The check is against the room that is left, so a part is appended whole or not at all;
        // out then ends at the last piece that fitted.
        if (part.size() > max_ - out_.size()) return false;
        out_ += part;
        return true;
    }
    bool put(QChar c) { return put(QStringView(&c, 1)); }

    // What "c" stands for, made at its first use.
    const QString& shortDateTime() {
        // Cached because each "c" in the format produces the same text. The nested FormatDateTime
        // calls also add to the read count.
        if (!haveC_) {
            const FormatSettings& fs = Formats();
            c_ = FormatDateTime(fs.ShortDateFormat, value_);
            if (value_.time() != QTime(0, 0)) c_ += u' ' + FormatDateTime(fs.LongTimeFormat, value_);
            haveC_ = true;
        }
        return c_;
    }

    const QString& f_;
    const QDateTime& value_;
    const qsizetype max_;
    QString& out_;
    QString c_;
    bool haveC_ = false;
};
}  // namespace

bool FormatDateTimeWithin(const QString& format, const QDateTime& value, qsizetype maxLength, QString& out) {
    // out is cleared first, so after a failure it holds only the prefix this call built.
    out.clear();
    return DateFormatter(format, value, maxLength, out).run();
}

QString FormatDateTime(const QString& format, const QDateTime& value) {
    QString out;
    // With the largest possible bound put never refuses, so the result of the bounded call can be
    // ignored.
    FormatDateTimeWithin(format, value, std::numeric_limits<qsizetype>::max(), out);
    return out;
}

qint64 FormatCharactersRead() { return g_formatRead; }

QString DateToStr(const QDate& d) {
    return FormatDateTime(Formats().ShortDateFormat, QDateTime(d, QTime(0, 0)));
}

QString TimeToStr(const QTime& t) {
    return FormatDateTime(Formats().LongTimeFormat, QDateTime(QDate(1899, 12, 30), t));
}

QString DateTimeToStr(const QDateTime& dt) { return FormatDateTime(QStringLiteral("c"), dt); }

namespace {
QList<int> numbers(const QString& text) {
    static const QRegularExpression re(QStringLiteral("\\d+"));
    QList<int> out;
    auto it = re.globalMatch(text);
    while (it.hasNext()) out << it.next().captured().toInt();
    return out;
}

// Order of day, month and year in the short date format.
QString dateOrder() {
    QString order;
    for (QChar c : Formats().ShortDateFormat.toLower())
        if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c)) order += c;
    // Falls back to "dmy" unless all three letters appear. The default "dd.mm.yyyy" also gives
    // "dmy".
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

QDate dateFrom(const QList<int>& v) {
    if (v.size() < 2) return {};
    const QString order = dateOrder();
    // With only two numbers the year stays the current one. For example, [5, 3] in "dmy" order
    // gives day 5, month 3 of this year.
    int day = 0, month = 0, year = QDate::currentDate().year();
    int k = 0;
    for (QChar c : order) {
        if (k >= v.size()) break;
        if (c == u'd') day = v[k];
        else if (c == u'm') month = v[k];
        else year = v[k];
        ++k;
    }
    // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950. Parts out of range make
    // the QDate invalid.
    if (year < 100) year += year < 50 ? 2000 : 1900;
    return QDate(year, month, day);
}

QTime timeFrom(const QList<int>& v) {
    if (v.isEmpty()) return {};
    // Missing parts read as 0 through value(), so [9, 5] gives 09:05:00.000.
    return QTime(v.value(0), v.value(1), v.value(2), v.value(3));
}
}  // namespace

QDate StrToDate(const QString& text) {
    const QList<int> v = numbers(text);
    // Only two or three numbers make a date. Any other count, including none for an empty text,
    // gives an invalid date.
    return v.size() == 3 || v.size() == 2 ? dateFrom(v) : QDate();
}

QTime StrToTime(const QString& text) {
    const QList<int> v = numbers(text);
    return v.size() >= 2 && v.size() <= 4 ? timeFrom(v) : QTime();
}

QDateTime StrToDateTime(const QString& text) {
    const QString s = text.trimmed();
    // After trimming, the text is split at the first blank: the date is before it and the time
    // after it. Without a blank the time is midnight.
    const int blank = s.indexOf(u' ');
    const QDate d = StrToDate(blank < 0 ? s : s.left(blank));
    if (!d.isValid()) return {};
    if (blank < 0) return QDateTime(d, QTime(0, 0));
    const QTime t = StrToTime(s.mid(blank + 1));
    return t.isValid() ? QDateTime(d, t) : QDateTime();
}

QString FloatToStr(double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // The 'g' form with 15 significant digits uses exponent notation only for very large or very
    // small magnitudes.
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // Exponents as the class library writes them: "1E+20", "1E-5".
        s.replace(u'e', u'E');
    }
    // The default separator is ',', so 0.5 gives "0,5".
    s.replace(u'.', Formats().DecimalSeparator);
    return s;
}

double StrToFloat(const QString& text, bool* ok) {
    QString s = text.trimmed();
    // Both the configured separator and ',' become '.', so "1,5" and "1.5" each read as 1.5. Text
    // that does not parse returns 0.0.
    s.replace(Formats().DecimalSeparator, u'.');
    s.replace(u',', u'.');
    bool good = false;
    const double v = s.toDouble(&good);
    if (ok) *ok = good;
    return good ? v : 0.0;
}
