/*
 * Writes and reads a built report as a binary QDataStream: a raw magic prefix, a format version,
 * title and flags, a style table, then pages of positioned objects that refer to styles by index.
 * Load reads into a local report and checks each count, size and index against fixed limits. It
 * assigns to the object only at the end, so a damaged or newer stream throws EReportError and
 * leaves the current pages as they were. AddStyle shares equal styles, and Style falls back to the
 * first entry, which Clear and Load keep present. TfrChartData has its own small stream of labels
 * and values.
 */
#include "platform/report/prepared/Prepared.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>

#include "platform/report/base/ReportFiles.h"

namespace {
// Written raw, without a length prefix, so Load can test it with startsWith before any QDataStream
// parsing.
const QByteArray kMagic("JAPREP");
// Upper bounds for counts read from a stream; a count above its bound is treated as damage rather
// than allocated.
constexpr quint32 kMaxPages = 1000000;
constexpr quint32 kMaxObjects = 10000000;
constexpr quint32 kMaxStyles = 1000000;
constexpr quint32 kMaxLabels = 1000000;
constexpr int kMaxPagePx = TfrPreparedReport::MaxPagePx;
constexpr int kMaxFontHeight = TfrPreparedReport::MaxFontHeight;
constexpr int kMaxLineWidth = TfrPreparedReport::MaxLineWidth;

// Both bounds are inclusive; qint64 lets callers pass differences of int values without overflow.
bool within(qint64 v, qint64 low, qint64 high) { return v >= low && v <= high; }

[[noreturn]] void damaged() { throw EReportError(QStringLiteral("Файл подготовленного отчета поврежден")); }

void check(QDataStream& in) {
    if (in.status() != QDataStream::Ok) damaged();
}

// Reads a stored quint32 count; a failed read or a value above max both end in damaged().
quint32 count(QDataStream& in, quint32 max) {
    quint32 n = 0;
    in >> n;
    check(in);
    if (n > max) damaged();
    return n;
}

// Values are tagged: 1 for the listed integer types widened to 64 bits, 2 for double or float, 3
// for a date, 4 for a date-time. Every other type, strings and ULongLong included, is written as
// tag 0 and reads back as a null QVariant.
void writeValue(QDataStream& out, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::LongLong: case QMetaType::UInt: case QMetaType::Short:
        out << quint8(1) << v.toLongLong();
        break;
    case QMetaType::Double: case QMetaType::Float: out << quint8(2) << v.toDouble(); break;
    case QMetaType::QDate: out << quint8(3) << v.toDate(); break;
    case QMetaType::QDateTime: out << quint8(4) << v.toDateTime(); break;
    default: out << quint8(0);
    }
}

// An unknown tag throws at once, since the size of what follows it could not be known.
QVariant readValue(QDataStream& in) {
    quint8 tag = 0;
    in >> tag;
    QVariant v;
    switch (tag) {
    case 0: break;
    case 1: { qint64 i = 0; in >> i; v = i; break; }
    case 2: { double d = 0; in >> d; v = d; break; }
    case 3: { QDate d; in >> d; v = d; break; }
    case 4: { QDateTime d; in >> d; v = d; break; }
    default: damaged();
    }
    check(in);
    return v;
}
}  // namespace

// QRect's right() is left() + width() - 1, so the checked spans are width - 1 and height - 1.
// Example: QRect(10, 10, 0, 5) has right() 9 and span -1, which passes. The qint64 cast keeps the
// subtraction from overflowing int.
bool TfrPreparedReport::ValidRect(const QRect& r) {
    // QRect keeps its corners; width and height may be negative (a line
    // drawn up or left) or zero.
    return within(r.left(), -kMaxPagePx, kMaxPagePx) && within(r.top(), -kMaxPagePx, kMaxPagePx) &&
           within(qint64(r.right()) - r.left(), -kMaxPagePx, kMaxPagePx) &&
           within(qint64(r.bottom()) - r.top(), -kMaxPagePx, kMaxPagePx);
}

const TfrPreparedStyle& TfrPreparedReport::Style(int index) const {
    // An out-of-range index gets the first style instead of failing; after Clear or a successful
    // Load styles_ holds at least one entry.
    if (index < 0 || size_t(index) >= styles_.size()) return styles_.front();
    return styles_[size_t(index)];
}

int TfrPreparedReport::AddStyle(const TfrPreparedStyle& style) {
    // Linear search for an equal style, so adding the same style twice returns the same index and
    // the table holds each distinct style once.
    for (size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] == style) return int(i);
    styles_.push_back(style);
    return int(styles_.size() - 1);
}

void TfrPreparedReport::Clear() {
    Pages.clear();
    // Resets to one default style rather than none, since Style() relies on styles_.front().
    styles_.assign(1, TfrPreparedStyle());
    Title.clear();
    Empty = false;
    PrintIfEmpty = true;
}

QByteArray TfrPreparedReport::Save() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned stream version, so the byte layout does not change with the Qt build in use.
    out.setVersion(QDataStream::Qt_6_0);
    out.writeRawData(kMagic.constData(), int(kMagic.size()));
    out << quint32(CurrentVersion) << Title << Empty << PrintIfEmpty;
    out << quint32(styles_.size());
    for (const TfrPreparedStyle& s : styles_)
        out << s.FontName << qint32(s.FontHeight) << qint32(s.FontColor) << s.FontStyle << s.Alignment
            << s.VAlignment << s.WordWrap << s.Frame << qint32(s.FrameWidth) << qint32(s.FrameColor)
            << qint32(s.FillColor) << qint32(s.LineWidth) << qint32(s.LineColor);
    // Per page: size, object count, then each object's kind, style index, rect, text, tagged
    // value, format and data.
    out << quint32(Pages.size());
    for (const TfrPreparedPage& p : Pages) {
        out << qint32(p.Width) << qint32(p.Height) << quint32(p.Objects.size());
        for (const TfrPreparedObject& o : p.Objects) {
            out << quint8(o.Kind) << qint32(o.Style) << o.Rect << o.Text;
            writeValue(out, o.Value);
            out << o.Format << o.Data;
        }
    }
    return bytes;
}

void TfrPreparedReport::Load(const QByteArray& bytes) {
    // Checked before the stream is opened, so a file of another kind gets its own message rather
    // than the damaged-file one.
    if (!bytes.startsWith(kMagic)) throw EReportError(QStringLiteral("Файл не является подготовленным отчетом"));
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    in.skipRawData(int(kMagic.size()));
    quint32 version = 0;
    in >> version;
    check(in);
    // Newer streams are refused with their version in the message; older ones are read.
    if (version > quint32(CurrentVersion))
        throw EReportError(QStringLiteral("Подготовленный отчет записан более новой версией программы (версия %1)")
                               .arg(version));
    // Everything is read into r and moved into *this only at the end, so any throw leaves this
    // report unchanged.
    TfrPreparedReport r;
    in >> r.Title >> r.Empty >> r.PrintIfEmpty;
    check(in);
    const quint32 styleCount = count(in, kMaxStyles);
    // Zero styles counts as damage, because Style() needs an entry at index 0.
    if (styleCount == 0) damaged();
    r.styles_.clear();
    for (quint32 i = 0; i < styleCount; ++i) {
        TfrPreparedStyle s;
        qint32 fh, fc, fw, frc, fill, lw, lc;
        in >> s.FontName >> fh >> fc >> s.FontStyle >> s.Alignment >> s.VAlignment >> s.WordWrap >> s.Frame >> fw >>
            frc >> fill >> lw >> lc;
        check(in);
        s.FontHeight = fh, s.FontColor = fc, s.FrameWidth = fw, s.FrameColor = frc, s.FillColor = fill;
        s.LineWidth = lw, s.LineColor = lc;
        // Font heights may be negative, within ±MaxFontHeight; frame and line widths must lie in
        // 0..MaxLineWidth.
        if (!within(fh, -kMaxFontHeight, kMaxFontHeight) || !within(fw, 0, kMaxLineWidth) ||
            !within(lw, 0, kMaxLineWidth))
            damaged();
        r.styles_.push_back(s);
    }
    const quint32 pageCount = count(in, kMaxPages);
    quint64 total = 0;
    for (quint32 i = 0; i < pageCount; ++i) {
        TfrPreparedPage p;
        qint32 w, h;
        in >> w >> h;
        check(in);
        // Page sides must be positive and at most MaxPagePx.
        if (w <= 0 || h <= 0 || w > kMaxPagePx || h > kMaxPagePx) damaged();
        p.Width = w, p.Height = h;
        const quint32 n = count(in, kMaxObjects);
        // The running total over all pages is capped by kMaxObjects, not just each page's own
        // count.
        if ((total += n) > kMaxObjects) damaged();
        // Reserves at most 100000 slots up front, so a large stated count costs memory only as
        // objects are actually read.
        p.Objects.reserve(std::min<quint32>(n, 100000));
        for (quint32 j = 0; j < n; ++j) {
            TfrPreparedObject o;
            quint8 kind = 0;
            qint32 style = 0;
            in >> kind >> style >> o.Rect >> o.Text;
            check(in);
            // Kind must be a known TfrObjectKind up to Chart, and style must index the table read
            // above, so each loaded object's Style lies within styles_.
            if (kind > quint8(TfrObjectKind::Chart) || style < 0 || quint32(style) >= styleCount ||
                !ValidRect(o.Rect) || o.Text.size() > MaxTextLength)
                damaged();
            o.Kind = TfrObjectKind(kind);
            o.Style = style;
            o.Value = readValue(in);
            if (version >= 2) in >> o.Format;
            in >> o.Data;
            check(in);
            p.Objects.push_back(std::move(o));
        }
        r.Pages.push_back(std::move(p));
    }
    *this = std::move(r);
}

void TfrPreparedReport::SaveToFile(const QString& fileName) const { WriteReportFile(fileName, Save()); }
void TfrPreparedReport::LoadFromFile(const QString& fileName) { Load(ReadReportFile(fileName)); }

QByteArray TfrChartData::Save() const {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << qint32(Kind) << Title << ShowLegend << quint32(Labels.size());
    // QList::value gives 0.0 when Values is shorter than Labels, so every label is written with a
    // value.
    for (int i = 0; i < Labels.size(); ++i) out << Labels[i] << Values.value(i);
    return bytes;
}

TfrChartData TfrChartData::Load(const QByteArray& bytes) {
    TfrChartData c;
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    // Reads the layout Save writes: kind, title, legend flag, count, then label and value pairs.
    // There is no magic or version.
    qint32 kind = 0;
    in >> kind >> c.Title >> c.ShowLegend;
    check(in);
    c.Kind = kind;
    // The label count is bounded by kMaxLabels; a short or damaged stream throws through check().
    const quint32 n = count(in, kMaxLabels);
    for (quint32 i = 0; i < n; ++i) {
        QString l;
        double v = 0;
        in >> l >> v;
        check(in);
        c.Labels.append(l);
        c.Values.append(v);
    }
    return c;
}
