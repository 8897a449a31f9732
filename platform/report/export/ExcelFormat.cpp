#include "platform/report/export/ExcelFormat.h"

#include "platform/core/FormatSettings.h"

namespace {
// The length of the run of one letter from i on. A run is measured once,
// at its start (runEnd keeps where it ends), so a long run costs its
// length, not its square.
int runLength(const QString& s, int i, int& runEnd) {
    if (i >= runEnd) {
        const QChar c = s[i].toLower();
        runEnd = i + 1;
        while (runEnd < s.size() && s[runEnd].toLower() == c) ++runEnd;
    }
    return runEnd - i;
}

// Appends literal text as one quoted run (merged with a run just before).
void literal(QString& out, const QString& text) {
    if (text.isEmpty()) return;
    QString t = text;
    t.remove(u'"');
    if (out.endsWith(u'"') && !out.endsWith(QStringLiteral("\\\""))) out.chop(1);
    else out += u'"';
    out += t + u'"';
}

// Copies a quoted text ('..' or "..") at i as a literal; returns the index after it.
int quoted(QString& out, const QString& format, int i) {
    const int end = format.indexOf(format[i], i + 1);
    const int stop = end < 0 ? int(format.size()) : end;
    literal(out, format.mid(i + 1, stop - i - 1));
    return stop + 1;
}

bool plainDateChar(QChar c) { return c == u' ' || c == u'.' || c == u'-' || c == u','; }
}  // namespace

QString ExcelNumberFormat(const QString& format) {
    QString out;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            i = quoted(out, format, i);
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u',' || c == u';') {
            out += c, ++i;
        } else if ((c == u'E' || c == u'e') && i + 1 < format.size() && (format[i + 1] == u'+' || format[i + 1] == u'-')) {
            out += QStringLiteral("E") + format[i + 1], i += 2;
        } else if (c == u' ' || c == u'-') {
            out += c, ++i;
        } else {
            literal(out, QString(c)), ++i;
        }
    }
    return out;
}

QString ExcelDateFormat(const QString& format, bool withTime) {
    const FormatSettings& fs = Formats();
    if (format.isEmpty() || format.compare(QStringLiteral("c"), Qt::CaseInsensitive) == 0)
        return ExcelDateFormat(fs.ShortDateFormat, false) +
               (withTime ? u' ' + ExcelDateFormat(fs.LongTimeFormat, false) : QString());
    QString out;
    int runEnd = 0;
    for (int i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            i = quoted(out, format, i);
            continue;
        }
        const int n = runLength(format, i, runEnd);
        // The same runs FormatDateTime takes, in the spreadsheet's letters
        // ("n" for minutes becomes "m", which follows an hour there too).
        if (lc == u'c') {
            out += ExcelDateFormat(QStringLiteral("c"), withTime), i += 1;
        } else if (lc == u'd') {
            out += n >= 2 ? QStringLiteral("dd") : QStringLiteral("d"), i += std::min(n, 2);
        } else if (lc == u'y') {
            out += n >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy"), i += n;
        } else if (lc == u'm' || lc == u'n') {
            out += n >= 2 ? QStringLiteral("mm") : QStringLiteral("m"), i += std::min(n, 2);
        } else if (lc == u'h') {
            out += n >= 2 ? QStringLiteral("hh") : QStringLiteral("h"), i += std::min(n, 2);
        } else if (lc == u's') {
            out += n >= 2 ? QStringLiteral("ss") : QStringLiteral("s"), i += std::min(n, 2);
        } else if (lc == u'z') {
            out += n >= 3 ? QStringLiteral("000") : QStringLiteral("0"), i += n >= 3 ? 3 : 1;
        } else if (c == u'/') {
            literal(out, QString(fs.DateSeparator)), i += 1;
        } else if (c == u':') {
            if (fs.TimeSeparator == u':') out += u':';
            else literal(out, QString(fs.TimeSeparator));
            i += 1;
        } else if (plainDateChar(c)) {
            out += c, i += 1;
        } else {
            literal(out, QString(c)), i += 1;
        }
    }
    return out;
}
