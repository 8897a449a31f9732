#pragma once
// Building report models in tests.
#include "platform/report/model/DialogControls.h"
#include "platform/report/model/Dictionary.h"
#include "platform/report/model/ReportModel.h"
#include "platform/report/model/Views.h"

namespace rpt {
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
}  // namespace rpt
