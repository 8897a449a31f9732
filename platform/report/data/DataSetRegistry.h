#pragma once
// The running program's named data sets, as reports reach them: by the
// data module's name and the component's ("DM.GRQuery"). A data module is
// added whole (each of its data sets under "Module.Name"); single data
// sets may be added under any name, also under a module's, where they
// stand in for the module's data set until removed. Stand-ins under one
// name nest: the latest one added is the one reports see, and when it
// ends the one before it shows again. Entries leave the registry when
// their data set or module is destroyed.
#include <QString>
#include <QStringList>
#include <functional>

class TComponent;
class TDataSet;

// Reads a detail data set again for the master's current record (the
// record history follows the journal grid this way).
using TfrRereadDetail = std::function<void(TDataSet* detail)>;

class TfrDataSetRegistry {
public:
    TfrDataSetRegistry();
    ~TfrDataSetRegistry();
    TfrDataSetRegistry(const TfrDataSetRegistry&) = delete;
    TfrDataSetRegistry& operator=(const TfrDataSetRegistry&) = delete;

    void AddModule(TComponent* module);
    void RemoveModule(TComponent* module);
    // Adds a stand-in under a name, over any added before it (a null data
    // set adds nothing).
    void Add(const QString& name, TDataSet* dataSet);
    // Ends the latest stand-in added under the name.
    void Remove(const QString& name);

    // Exact name, ignoring case; null when unknown.
    TDataSet* Find(const QString& name) const;
    // Every name, modules' data sets in component order.
    QStringList Names() const;
    // The name under which a data set is known (empty when it is not).
    QString NameOf(const TDataSet* dataSet) const;

    // How a detail data set is read again per master record. Without a
    // handler it is closed and opened again.
    void SetReread(const QString& name, TfrRereadDetail reread);
    void Reread(const QString& name, TDataSet* dataSet) const;
    // Whether the data set follows another one's record (has a handler).
    bool FollowsRecord(const QString& name) const;

private:
    struct Impl;
    Impl* d;
};

// The program's one registry.
TfrDataSetRegistry& frDataSets();
