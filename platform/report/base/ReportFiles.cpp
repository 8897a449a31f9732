/*
 * Reads and writes whole report files under one size limit, and builds the text a window shows
 * when reading fails. Reading refuses a file larger than 1 GiB (2^30 bytes). Writing refuses the
 * same sizes, so anything written here can be read back. Both writers put the bytes in a temporary
 * file in the target's directory, which takes the target's place only when it is complete.
 * WriteReportFile uses QSaveFile for bytes already in memory. WriteReportFileWith hands a named
 * temporary file to a callback and then renames it over the target.
 */
#include "platform/report/base/ReportFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
// A prepared report of the whole-report text bound (512 MiB of text) fits.
constexpr qint64 kMaxReportFile = qint64(1) << 30;
}

QString ReportReadFailureText(const EReportError& e, const QString& damaged, const QString& unchanged) {
    // The damaged case is chosen by the error's dynamic type. The reader's detail follows after a
    // blank line, and only when it is not empty.
    if (auto* d = dynamic_cast<const EReportDamaged*>(&e))
        return damaged + u' ' + unchanged + (d->Detail().isEmpty() ? QString() : QStringLiteral("\n\n") + d->Detail());
    return e.message() + u'\n' + unchanged;
}

QByteArray ReadReportFile(const QString& fileName) {
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EReportError(QStringLiteral("Не удается открыть файл %1: %2").arg(fileName, f.errorString()));
    // The size is checked after opening and before readAll, so a file over the limit is never
    // loaded into memory.
    if (f.size() > kMaxReportFile) throw EReportError(QStringLiteral("Файл %1 слишком велик").arg(fileName));
    return f.readAll();
}

void WriteReportFile(const QString& fileName, const QByteArray& bytes) {
    // What reading would refuse is not written either.
    if (bytes.size() > kMaxReportFile)
        throw EReportError(QStringLiteral("Файл %1 не записан: в нем было бы больше %2 байт, а больше этого "
                                          "файл не читается.")
                               .arg(fileName)
                               .arg(kMaxReportFile));
    QSaveFile f(fileName);
    // A short write counts as a failure. The target is replaced only by commit(); if an earlier
    // step fails, QSaveFile discards its temporary file and leaves the target as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EReportError(QStringLiteral("Не удается записать файл %1: %2").arg(fileName, f.errorString()));
}

void WriteReportFileWith(const QString& fileName, const std::function<void(const QString& tempName)>& write) {
    const QFileInfo target(fileName);
    // The hidden name starts with a dot and sits in the target's directory, so the final rename
    // stays on one file system. QTemporaryFile fills in the XXXXXX part.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open())
        throw EReportError(QStringLiteral("Не удается записать файл %1: %2").arg(fileName, temp.errorString()));
    // The file is closed so the callback can open it by name itself. The QTemporaryFile object
    // keeps the name and still deletes the file when it goes out of scope.
    temp.close();
    // An exception from the callback propagates from here. The temporary file is then removed by
    // the destructor, and the target is untouched.
    write(temp.fileName());
    // Readable as a file the user saves would be; the temporary one is private.
    temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    // On failure, errno's text goes into the message, and the temporary file is still deleted when
    // the function unwinds.
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(fileName).constData()) != 0)
        throw EReportError(
            QStringLiteral("Не удается записать файл %1: %2").arg(fileName, QString::fromLocal8Bit(strerror(errno))));
    // Auto-removal is turned off only after the rename succeeds, so every earlier throw still
    // cleans up the temporary file.
    temp.setAutoRemove(false);
}
