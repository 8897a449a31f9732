#pragma once
// The controls of a dialog page. A dialog page is shown before the report
// is built; each control's value is then usable in expressions by the
// control's name ("[Edit1]", "IF(CheckBox1, ...)").
#include <QString>
#include <QVariant>

#include "platform/report/model/ReportModel.h"

class TfrControl : public TfrComponent {
    JA_CLASS(TfrControl)
public:
    explicit TfrControl(TComponent* owner = nullptr) : TfrComponent(owner) {}
    int Left = 8, Top = 8, Width = 120, Height = 21;
    QString Caption;
    // The value the control holds (set from the shown dialog, or by hand).
    virtual QVariant Value() const { return Caption; }
};

class TfrLabelControl : public TfrControl {
    JA_CLASS(TfrLabelControl)
public:
    explicit TfrLabelControl(TComponent* owner = nullptr) : TfrControl(owner) {}
};

class TfrEditControl : public TfrControl {
    JA_CLASS(TfrEditControl)
public:
    explicit TfrEditControl(TComponent* owner = nullptr) : TfrControl(owner) {}
    QString Text;
    QVariant Value() const override { return Text; }
};

class TfrComboBoxControl : public TfrControl {
    JA_CLASS(TfrComboBoxControl)
public:
    explicit TfrComboBoxControl(TComponent* owner = nullptr) : TfrControl(owner) {}
    TStringList Items;
    QString Text;
    QVariant Value() const override { return Text; }
};

class TfrDateEditControl : public TfrControl {
    JA_CLASS(TfrDateEditControl)
public:
    explicit TfrDateEditControl(TComponent* owner = nullptr) : TfrControl(owner) {}
    // Stored as text "dd.mm.yyyy"; empty: today when shown.
    QString Date;
    QVariant Value() const override;
};

class TfrCheckBoxControl : public TfrControl {
    JA_CLASS(TfrCheckBoxControl)
public:
    explicit TfrCheckBoxControl(TComponent* owner = nullptr) : TfrControl(owner) {}
    bool Checked = false;
    QVariant Value() const override { return Checked; }
};

enum TfrButtonKind { bkOK, bkCancel };

class TfrButtonControl : public TfrControl {
    JA_CLASS(TfrButtonControl)
public:
    explicit TfrButtonControl(TComponent* owner = nullptr) : TfrControl(owner) {}
    TfrButtonKind Kind = bkOK;
};
