#pragma once
// Printing and PDF through Qt Print Support.
#include <QString>

class QPrinter;
class QWidget;
class TfrPreparedReport;

// Pages fromPage..toPage (from 1; 0 and 0: all), each `copies` times (the
// printer's own copy count is used when it supports it). Answers false and
// prints nothing for an empty report that must not be printed.
bool PrintPreparedReport(const TfrPreparedReport& report, QPrinter& printer, int fromPage = 0, int toPage = 0);
// The platform's print dialog (range, copies), then printing.
bool PrintPreparedReportWithDialog(const TfrPreparedReport& report, QWidget* parent);
// Every page into a PDF file (page sizes as prepared). EReportError on
// failure.
void ExportPreparedToPdf(const TfrPreparedReport& report, const QString& fileName);
