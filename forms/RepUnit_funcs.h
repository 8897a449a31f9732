#pragma once
// The journal functions of report expressions: GETLEVEL picks one level of
// a journal's or equipment's full path or description, REPLACESEP replaces
// the level separators (the grave accent) with a text.
#include <memory>

#include "platform/report/expr/Functions.h"

class TMyFunctionLibrary : public TfrFunctionLibrary {
public:
    TMyFunctionLibrary();
    void EvalFunction(int FNo, const QVariant& P1, const QVariant& P2, const QVariant& P3, QVariant& Val) override;
};

// The instance through which the descriptions were registered.
extern TMyFunctionLibrary* MyFunctionLibrary;

// Registers the library with the report engine and the two descriptions in
// the category "Для журналов"; done once at start-up (repeating is harmless).
void RegisterJournalReportFunctions();

class TDM;
// Makes the data module's data sets known to reports ("DM.GRQuery",
// "DM.HistoryQ"); the history is read again for each journal record.
void RegisterJournalDataSets(TDM* dm);

class TPgQuery;
class TdxTreeListNode;
// While it lives, a report designed or run reads the journal of the node
// (its records, or with fieldsOnly only its fields) and their history from
// queries of its own, known to reports as "DM.GRQuery" and "DM.HistoryQ".
// The records of a tested stored form, its current record and an edit the
// user has not saved yet stay as they are.
class TReportJournalData {
public:
    TReportJournalData(TdxTreeListNode* node, bool fieldsOnly);
    ~TReportJournalData();
    TReportJournalData(const TReportJournalData&) = delete;
    TReportJournalData& operator=(const TReportJournalData&) = delete;

private:
    std::unique_ptr<TPgQuery> records_;
    std::unique_ptr<TPgQuery> history_;
};

// Reads a stored report into a report host, builds it and shows the
// preview; a report that cannot be read or built is reported in an error
// box and nothing is shown.
void PreviewReportStream(const QByteArray& bytes, const QString& name);

// The pure text operations behind the two functions.
QString GetLevel(const QString& text, qint64 level);
QString ReplaceSep(const QString& text, const QString& replacement);
