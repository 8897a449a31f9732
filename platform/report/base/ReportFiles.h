#pragma once
// What every part of the report engine shares beneath the model: its error
// and the reading and writing of whole report files.
#include <QByteArray>
#include <QString>
#include <functional>

#include "platform/core/Exception.h"

// An error of the report engine: a damaged or newer report, a bad
// expression, a missing data set. The text is shown to the user as is.
class EReportError : public Exception {
public:
    using Exception::Exception;
};

// A report or dictionary whose bytes cannot be read. The reader's own words
// are kept apart from the message, so a window can first say in Russian
// what was damaged and what stayed as it was.
class EReportDamaged : public EReportError {
public:
    EReportDamaged(const QString& message, const QString& detail) : EReportError(message), detail_(detail) {}
    const QString& Detail() const { return detail_; }

private:
    QString detail_;
};

// What a window shows when reading a report or dictionary failed: for a
// damaged one, `damaged` (what was damaged and not read) and `unchanged`
// (what stayed as it was), then the reader's detail; for any other failure
// (a file that cannot be opened, a newer format) its own text, then
// `unchanged`.
QString ReportReadFailureText(const EReportError& e, const QString& damaged, const QString& unchanged);

// Reads the bytes of a file with a size limit; EReportError on failure.
QByteArray ReadReportFile(const QString& fileName);
// Writes a whole file or nothing: the bytes go to a temporary file beside
// it that replaces the file only once complete, so a failure never leaves
// a partial file in its place. EReportError on failure.
void WriteReportFile(const QString& fileName, const QByteArray& bytes);
// The same for writers that need a file name of their own: `write` fills
// the temporary file it is given (raising on failure).
void WriteReportFileWith(const QString& fileName, const std::function<void(const QString& tempName)>& write);
