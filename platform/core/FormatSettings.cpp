#include "platform/core/FormatSettings.h"

#include <QRegularExpression>
#include <cmath>

FormatSettings& Formats() {
    static FormatSettings settings;
    return settings;
}

namespace {
QString pad(int v, int width) { return QString::number(v).rightJustified(width, u'0'); }

// Counts how many times the (case-insensitive) letter repeats from i.
int runLength(const QString& f, int i) {
    const QChar c = f[i].toLower();
    int n = 0;
    while (i + n < f.size() && f[i + n].toLower() == c) ++n;
    return n;
}
}  // namespace

QString FormatDateTime(const QString& format, const QDateTime& value) {
    const FormatSettings& fs = Formats();
    const QDate d = value.date();
    const QTime t = value.time();
    QString out;
    bool lastWasHour = false;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int n = runLength(format, i);
        if (lc == u'c') {
            out += FormatDateTime(fs.ShortDateFormat, value);
            if (t != QTime(0, 0)) out += u' ' + FormatDateTime(fs.LongTimeFormat, value);
            i += 1;
        } else if (lc == u'd') {
            out += n >= 2 ? pad(d.day(), 2) : QString::number(d.day());
            i += qMin(n, 2);
        } else if (lc == u'y') {
            out += n >= 3 ? pad(d.year(), 4) : pad(d.year() % 100, 2);
            i += n;
        } else if (lc == u'm') {
            // "m" right after an hour means minutes, as in the class library.
            const int v = lastWasHour ? t.minute() : d.month();
            out += n >= 2 ? pad(v, 2) : QString::number(v);
            i += qMin(n, 2);
            lastWasHour = false;
            continue;
        } else if (lc == u'h') {
            out += n >= 2 ? pad(t.hour(), 2) : QString::number(t.hour());
            i += qMin(n, 2);
            lastWasHour = true;
            continue;
        } else if (lc == u'n') {
            out += n >= 2 ? pad(t.minute(), 2) : QString::number(t.minute());
            i += qMin(n, 2);
        } else if (lc == u's') {
            out += n >= 2 ? pad(t.second(), 2) : QString::number(t.second());
            i += qMin(n, 2);
        } else if (lc == u'z') {
            out += n >= 3 ? pad(t.msec(), 3) : QString::number(t.msec());
            i += n >= 3 ? 3 : 1;
        } else if (c == u'/') {
            out += fs.DateSeparator;
            i += 1;
        } else if (c == u':') {
            out += fs.TimeSeparator;
            i += 1;
        } else {
            out += c;
            i += 1;
        }
        if (lc == u'd' || lc == u'y' || lc == u'n' || lc == u's' || lc == u'z' || lc == u'c') lastWasHour = false;
    }
    return out;
}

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
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

QDate dateFrom(const QList<int>& v) {
    if (v.size() < 2) return {};
    const QString order = dateOrder();
    int day = 0, month = 0, year = QDate::currentDate().year();
    int k = 0;
    for (QChar c : order) {
        if (k >= v.size()) break;
        if (c == u'd') day = v[k];
        else if (c == u'm') month = v[k];
        else year = v[k];
        ++k;
    }
    if (year < 100) year += year < 50 ? 2000 : 1900;
    return QDate(year, month, day);
}

QTime timeFrom(const QList<int>& v) {
    if (v.isEmpty()) return {};
    return QTime(v.value(0), v.value(1), v.value(2), v.value(3));
}
}  // namespace

QDate StrToDate(const QString& text) {
    const QList<int> v = numbers(text);
    return v.size() == 3 || v.size() == 2 ? dateFrom(v) : QDate();
}

QTime StrToTime(const QString& text) {
    const QList<int> v = numbers(text);
    return v.size() >= 2 && v.size() <= 4 ? timeFrom(v) : QTime();
}

QDateTime StrToDateTime(const QString& text) {
    const QString s = text.trimmed();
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
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // Exponents as the class library writes them: "1E+20", "1E-5".
        s.replace(u'e', u'E');
    }
    s.replace(u'.', Formats().DecimalSeparator);
    return s;
}

double StrToFloat(const QString& text, bool* ok) {
    QString s = text.trimmed();
    s.replace(Formats().DecimalSeparator, u'.');
    s.replace(u',', u'.');
    bool good = false;
    const double v = s.toDouble(&good);
    if (ok) *ok = good;
    return good ? v : 0.0;
}
