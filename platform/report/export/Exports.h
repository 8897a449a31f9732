#pragma once
// Export filters of prepared reports. Each writes one file; the preview's
// export menu lists frExportFilters(). Texts go out in code page 1251
// (text, CSV, RTF escapes) or UTF-8 (HTML, XLSX), as each format expects.
#include <QList>
#include <QString>
#include <functional>

#include "platform/classes/Component.h"

class TfrPreparedReport;

class TfrExportFilter : public TComponent {
public:
    explicit TfrExportFilter(TComponent* owner = nullptr) : TComponent(owner) {}
    // The file dialog's filter ("Текстовый файл (*.txt)") and extension.
    virtual QString FilterDescription() const = 0;
    virtual QString Extension() const = 0;
    // Raises EReportError when the file cannot be written; a file that
    // cannot be written whole is not written at all.
    virtual void ExportTo(const TfrPreparedReport& report, const QString& fileName) = 0;
    // The export the preview's export menu offers first.
    bool Default = false;
    // Called with the pages written as the export goes, and once at the end
    // with all of them; what it raises (EReportCancelled) stops the export,
    // and the file that was there stays as it was.
    std::function<void(int pages)> OnProgress;
};

// Plain text: each row of the table on a line, texts at their column's
// character position.
class TfrTextExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
    QString ClassName() const override { return QStringLiteral("TfrTextExport"); }
    QString FilterDescription() const override { return QStringLiteral("Текстовый файл (*.txt)"); }
    QString Extension() const override { return QStringLiteral("txt"); }
    void ExportTo(const TfrPreparedReport& report, const QString& fileName) override;
    // Pixels per character column.
    int CharWidth = 7;
};

// CSV: each row of the table, its cells split by Delimiter; a cell holding
// the delimiter, a quote or a line break is quoted ("" for a quote).
class TfrCSVExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
    QString ClassName() const override { return QStringLiteral("TfrCSVExport"); }
    QString FilterDescription() const override { return QStringLiteral("Файл CSV (*.csv)"); }
    QString Extension() const override { return QStringLiteral("csv"); }
    void ExportTo(const TfrPreparedReport& report, const QString& fileName) override;
    QString Delimiter = QStringLiteral(";");
};

// An HTML page with one table (escaped texts, column spans).
class TfrHTMLTableExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
    QString ClassName() const override { return QStringLiteral("TfrHTMLTableExport"); }
    QString FilterDescription() const override { return QStringLiteral("Таблица HTML (*.html)"); }
    QString Extension() const override { return QStringLiteral("html"); }
    void ExportTo(const TfrPreparedReport& report, const QString& fileName) override;
};

// Spreadsheet (XLSX): numbers and dates typed as such, in the display
// format the report showed them with; merged cells and fonts only when
// asked for.
class TfrOLEExcelExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
    QString ClassName() const override { return QStringLiteral("TfrOLEExcelExport"); }
    QString FilterDescription() const override { return QStringLiteral("Книга Excel (*.xlsx)"); }
    QString Extension() const override { return QStringLiteral("xlsx"); }
    void ExportTo(const TfrPreparedReport& report, const QString& fileName) override;
    bool MergeCells = false;
    bool ExportFonts = false;
    // Every cell as text, numbers and dates too.
    bool ExportAsText = false;
    // What one cell holds: a longer text is cut to it and the user told.
    static constexpr int MaxCellText = 32767;
};

// RTF: each page's rows as paragraphs with tab stops at the columns.
class TfrRtfAdvExport : public TfrExportFilter {
public:
    using TfrExportFilter::TfrExportFilter;
    QString ClassName() const override { return QStringLiteral("TfrRtfAdvExport"); }
    QString FilterDescription() const override { return QStringLiteral("Документ RTF (*.rtf)"); }
    QString Extension() const override { return QStringLiteral("rtf"); }
    void ExportTo(const TfrPreparedReport& report, const QString& fileName) override;
    // Opens the written file with the desktop's program for it; without one
    // the user is told where the file was saved.
    bool OpenAfterExport = false;
};

// The filters the preview offers, in menu order: those a report host
// registered while it lives, else a default set (made on first use).
QList<TfrExportFilter*> frExportFilters();
void frRegisterExportFilter(TfrExportFilter* filter);
void frUnregisterExportFilter(TfrExportFilter* filter);
