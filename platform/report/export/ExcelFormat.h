#pragma once
// A report's display formats (the class library's FormatFloat and
// FormatDateTime specifiers) as spreadsheet number formats, so a cell
// shows its number or date the way the report did.
#include <QString>

// "#,##0.00" stays as it is; texts in quotes and other literal characters
// become quoted literals (a "%" too, which would scale the number).
QString ExcelNumberFormat(const QString& displayFormat);
// "dd.mm.yyyy hh:nn" -> "dd.mm.yyyy hh:mm"; "c" and an empty format give
// the short date, and the long time when `withTime`.
QString ExcelDateFormat(const QString& displayFormat, bool withTime);
