#include "forms/MagCtrls.h"

namespace {
// Word n (from 1) of text, words separated by runs of the separator.
QString word(const QString& text, int n, QChar separator) {
    if (n < 1) return {};
    int count = 0, i = 0;
    const int size = int(text.size());
    while (i < size) {
        while (i < size && text[i] == separator) ++i;
        if (i >= size) break;
        const int start = i;
        while (i < size && text[i] != separator) ++i;
        if (++count == n) return text.mid(start, i - start);
    }
    return {};
}

bool blankOnly(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 33) return false;
    return true;
}
}  // namespace

QString FormatEQPath(const QString& path, int fromLevel, int toLevel) {
    if (blankOnly(path)) return path;
    const QChar accent(u'`');
    QString result;
    // 64-bit bounds: levels near the integer limits must not overflow.
    for (qint64 i = qint64(fromLevel) + 1; i <= qint64(toLevel) + 1; ++i) {
        if (i > path.size()) break;  // no path has more words than characters
        const QString w = word(path, int(i), accent);
        if (w.isEmpty()) break;
        result += w;
        if (i <= toLevel) result += accent;
    }
    result.replace(accent, QLatin1Char(' '));
    return result;
}

QString DateColumnText(const QString& text) { return word(text, 1, QLatin1Char(' ')); }
QString TimeColumnText(const QString& text) { return word(text, 2, QLatin1Char(' ')); }
