#pragma once
// Printing and PDF through Qt Print Support.
#include <QString>
#include <functional>

class QPrinter;
class QWidget;
class TfrPreparedReport;

// Called with the pages done before each page and once at the end; what it
// raises (EReportCancelled) stops the work.
using TfrPageProgress = std::function<void(int pages)>;

// Pages fromPage..toPage (from 1; 0 and 0: all), each `copies` times (the
// printer's own copy count is used when it supports it). Answers false and
// prints nothing for an empty report that must not be printed. Stopped by
// `progress`, the print job is aborted and the exception goes on.
bool PrintPreparedReport(const TfrPreparedReport& report, QPrinter& printer, int fromPage = 0, int toPage = 0,
                         const TfrPageProgress& progress = {});
// The platform's print dialog (range, copies), then printing.
bool PrintPreparedReportWithDialog(const TfrPreparedReport& report, QWidget* parent,
                                   const TfrPageProgress& progress = {});
// Every page into a PDF file (page sizes as prepared). EReportError on
// failure; failed or stopped by `progress`, it leaves the file that was
// there as it was.
void ExportPreparedToPdf(const TfrPreparedReport& report, const QString& fileName,
                         const TfrPageProgress& progress = {});
