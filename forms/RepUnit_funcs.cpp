#include "forms/RepUnit_funcs.h"

#include <cmath>

#include "forms/RepUnit.h"
#include "journal/DMUnit.h"
#include "platform/db/Field.h"
#include "platform/pg/PgQuery.h"
#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/expr/Evaluator.h"
#include "platform/report/model/ReportModel.h"
#include "platform/ui/MessageBox.h"

TMyFunctionLibrary* MyFunctionLibrary = nullptr;

namespace {
constexpr QChar kLevelSeparator = u'`';

// The argument's value as a whole number; a fraction or a text that is not
// a number is the engine's conversion error.
qint64 wholeNumber(const QVariant& v) {
    const double d = frx::ToNumber(v);
    if (d != std::trunc(d) || !std::isfinite(d))
        throw EExprError(QStringLiteral("Значение '%1' не является целым числом").arg(frx::ToText(v)));
    return frx::TruncToInteger(v);
}
}  // namespace

TMyFunctionLibrary::TMyFunctionLibrary() {
    List.Add(QStringLiteral("GETLEVEL"));
    List.Add(QStringLiteral("REPLACESEP"));
}

void TMyFunctionLibrary::EvalFunction(int FNo, const QVariant& P1, const QVariant& P2, const QVariant&, QVariant& Val) {
    Val = 0;
    switch (FNo) {
    case 0:
        Val = GetLevel(frx::ToText(frParser.Calc(P1)), wholeNumber(frParser.Calc(P2)));
        break;
    case 1:
        Val = ReplaceSep(frx::ToText(frParser.Calc(P1)), frx::ToText(frParser.Calc(P2)));
        break;
    default:
        break;
    }
}

QString GetLevel(const QString& text, qint64 level) {
    if (level <= 0) return QString();
    // Empty pieces count: neighbouring separators make an empty level.
    const QStringList pieces = text.split(kLevelSeparator);
    return level <= pieces.size() ? pieces.at(level - 1) : QString();
}

QString ReplaceSep(const QString& text, const QString& replacement) {
    // Asked before it is built: each separator may grow into a long text.
    frx::CheckTextLength(text.size() + text.count(kLevelSeparator) * (qint64(replacement.size()) - 1));
    QString s = text;
    return s.replace(kLevelSeparator, replacement);
}

void RegisterJournalReportFunctions() {
    frRegisterFunctionLibrary<TMyFunctionLibrary>();
    static TMyFunctionLibrary instance;
    MyFunctionLibrary = &instance;
    const QString category = QStringLiteral("Для журналов");
    instance.AddFunctionDesc(
        QStringLiteral("GETLEVEL"), category,
        QStringLiteral("GETLEVEL(<Текст>,<Число>)/Возвращает указанный уровень из полного названия оборудования или журнала"));
    instance.AddFunctionDesc(
        QStringLiteral("REPLACESEP"), category,
        QStringLiteral("REPLACESEP(<Текст>,<Текст>)/Заменяет знаки-разделители уровней оборудования(или журналов) на указанный текст"));
}

void RegisterJournalDataSets(TDM* dm) {
    frDataSets().AddModule(dm);
    // The history and the records it follows as reports know them now: the
    // module's, or those of a report's own journal data.
    frDataSets().SetReread(kRecordHistory, [](TDataSet* history) {
        auto* q = dynamic_cast<TPgQuery*>(history);
        if (q && DM) DM->OpenHistory(q, frDataSets().Find(kJournalRecords));
    });
}

TReportJournalData::TReportJournalData(TdxTreeListNode* node, bool fieldsOnly)
    : records_(DM->NewQuery()), history_(DM->NewHistoryQuery()) {
    // Cached as the module's records are, so they read alike.
    records_->SetCachedUpdates(true);
    DM->OpenUserQuery(records_.get(), node, QString(), fieldsOnly, QString());
    frDataSets().Add(kJournalRecords, records_.get());
    frDataSets().Add(kRecordHistory, history_.get());
}

TReportJournalData::~TReportJournalData() {
    frDataSets().Remove(kJournalRecords);
    frDataSets().Remove(kRecordHistory);
}

void PreviewReportStream(const QByteArray& bytes, const QString& name) {
    TReps reps;
    TfrReport& report = *reps.Report;
    try {
        report.LoadFromStream(bytes);
    } catch (const EReportError& e) {
        MessageBoxes::Error(StoredReportReadFailureText(e, name));
        return;
    }
    report.FileName = name;
    try {
        if (!report.PrepareReport()) return;
    } catch (const EReportError& e) {
        MessageBoxes::Error(e.message());
        return;
    }
    report.ShowPreparedReport();
}
