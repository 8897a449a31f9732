/*
 * Returns a named member's bytes by way of the archive's central directory, inflating deflated
 * data with zlib. ZipMember finds the end record, walks the central entries, then jumps to the
 * member's local header to find where its data starts. zipU32 and zipU16 read little-endian
 * integers and give 0 outside the buffer, so a bad offset fails the signature checks.
 */
#pragma once
// Reads one member of a ZIP file (stored or deflated), enough to open the
// parts of an XLSX workbook in tests.
#include <QByteArray>
#include <QString>
#include <zlib.h>

inline quint32 zipU32(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 4 > b.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    // p[3] is widened to quint32 before shifting so its top bit never lands in an int's sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (quint32(p[3]) << 24);
}
inline quint16 zipU16(const QByteArray& b, qsizetype at) {
    if (at < 0 || at + 2 > b.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(b.constData() + at);
    return quint16(p[0] | (p[1] << 8));
}

// The member's bytes; empty when it is missing or cannot be read.
inline QByteArray ZipMember(const QByteArray& zip, const QString& name) {
    // The end record takes at least 22 bytes; scanning back from there steps over any trailing
    // archive comment.
    qsizetype eocd = zip.size() - 22;
    while (eocd >= 0 && zipU32(zip, eocd) != 0x06054b50) --eocd;
    if (eocd < 0) return {};
    const quint16 entries = zipU16(zip, eocd + 10);
    qsizetype at = zipU32(zip, eocd + 16);
    for (int i = 0; i < entries && zipU32(zip, at) == 0x02014b50; ++i) {
        const quint16 method = zipU16(zip, at + 10);
        const quint32 csize = zipU32(zip, at + 20), usize = zipU32(zip, at + 24);
        const quint16 nlen = zipU16(zip, at + 28), xlen = zipU16(zip, at + 30), clen = zipU16(zip, at + 32);
        const quint32 local = zipU32(zip, at + 42);
        const QString member = QString::fromUtf8(zip.mid(at + 46, nlen));
        at += 46 + nlen + xlen + clen;
        if (member != name) continue;
        // The local header's own name and extra lengths are read, since they can differ from the
        // central entry's.
        const qsizetype data = local + 30 + zipU16(zip, local + 26) + zipU16(zip, local + 28);
        const QByteArray packed = zip.mid(data, csize);
        if (method == 0) return packed;
        QByteArray out(qsizetype(usize), '\0');
        z_stream s{};
        // A window of -15 selects raw deflate with no zlib header, as ZIP stores it.
        if (inflateInit2(&s, -15) != Z_OK) return {};
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        s.avail_in = uInt(packed.size());
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = uInt(out.size());
        const int rc = inflate(&s, Z_FINISH);
        inflateEnd(&s);
        return rc == Z_STREAM_END ? out : QByteArray();
    }
    return {};
}
