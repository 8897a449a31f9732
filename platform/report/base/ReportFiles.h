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

// Reads the bytes of a file with a size limit; EReportError on failure.
QByteArray ReadReportFile(const QString& fileName);
// Writes a whole file or nothing: the bytes go to a temporary file beside
// it that replaces the file only once complete, so a failure never leaves
// a partial file in its place. EReportError on failure.
void WriteReportFile(const QString& fileName, const QByteArray& bytes);
// The same for writers that need a file name of their own: `write` fills
// the temporary file it is given (raising on failure).
void WriteReportFileWith(const QString& fileName, const std::function<void(const QString& tempName)>& write);
