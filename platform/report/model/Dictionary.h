#pragma once
// The data dictionary of a report: the data sets the report may not use
// and the report's own variables ("name=expression"). Stored inside the
// report stream ("Dictionary.*") and on its own as a ".frd" file, whose
// root is this component.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/classes/Component.h"
#include "platform/classes/Strings.h"

class TfrDataDictionary : public TComponent {
    JA_CLASS(TfrDataDictionary)
public:
    explicit TfrDataDictionary(TComponent* owner = nullptr) : TComponent(owner) {}

    static constexpr int CurrentVersion = 1;
    int Version = CurrentVersion;
    TStringList Variables;
    TStringList DisabledDataSets;

    // The names of every data set the running program registered
    // (DataSetRegistry), whether disabled or not.
    void GetDataSetNames(QStringList& names) const;
    // Registered and not disabled (exact names, as the list keeps them).
    bool DataSetEnabled(const QString& name) const;
    // The expression of a variable, ignoring case; false when none.
    bool FindVariable(const QString& name, QString& expression) const;

    void Clear();
    void Assign(const TPersistent* source) override;
    QByteArray SaveToStream() const;
    // Checks the whole stream first: a damaged or newer one raises
    // EReportError and leaves the dictionary as it was.
    void LoadFromStream(const QByteArray& bytes);
    void SaveToFile(const QString& fileName) const;   // ".frd"
    void LoadFromFile(const QString& fileName);
};
