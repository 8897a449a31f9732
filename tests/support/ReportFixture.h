#pragma once
// Building report models in tests.
#include <utility>
#include <vector>

#include "platform/report/data/DataSetRegistry.h"
#include "platform/report/model/DialogControls.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/model/Views.h"
#include "platform/report/prepared/Prepared.h"

namespace rpt {
// Data sets reports reach by name while it lives; gone with it, and so is
// any reread given for those names.
class ScopedDataSets {
public:
    ScopedDataSets(std::initializer_list<std::pair<QString, TDataSet*>> sets) : sets_(sets) {
        for (const auto& [name, ds] : sets_) frDataSets().Add(name, ds);
    }
    ~ScopedDataSets() {
        for (const auto& [name, ds] : sets_) {
            frDataSets().Remove(name);
            frDataSets().SetReread(name, nullptr);
        }
    }
    ScopedDataSets(const ScopedDataSets&) = delete;
    ScopedDataSets& operator=(const ScopedDataSets&) = delete;

private:
    std::vector<std::pair<QString, TDataSet*>> sets_;
};

inline TfrPage* page(TfrReport& r, const QString& name = QStringLiteral("Page1")) {
    auto* p = new TfrPage(&r);
    p->SetName(name);
    return p;
}

inline TfrBand* band(TfrPage* p, const QString& name, TfrBandType type, int top, int height,
                     const QString& dataSet = QString()) {
    auto* b = new TfrBand(p->Owner());
    b->SetName(name);
    b->BandType = type;
    b->Top = top;
    b->Height = height;
    b->DataSet = dataSet;
    b->SetParent(p);
    return b;
}

inline TfrMemoView* memo(TfrBand* b, const QString& name, const QString& text, int left = 0, int width = 200,
                         int height = 20) {
    auto* m = new TfrMemoView(b->Owner());
    m->SetName(name);
    m->Memo.SetText(text);
    m->Left = left;
    m->Top = 0;
    m->Width = width;
    m->Height = height;
    m->SetParent(b);
    return m;
}

// The texts a prepared page (or report) shows, in the order they were laid out.
inline QStringList texts(const TfrPreparedPage& p) {
    QStringList out;
    for (const TfrPreparedObject& o : p.Objects)
        if (o.Kind == TfrObjectKind::Text) out << o.Text;
    return out;
}

inline QStringList allTexts(const TfrPreparedReport& r) {
    QStringList out;
    for (const TfrPreparedPage& p : r.Pages) out << texts(p);
    return out;
}
}  // namespace rpt
