/*
 * Keeps the program's registry of named data sets, in two kinds. A whole module has its data sets
 * enumerated live from its component list at each lookup. Single entries are stacked per name. A
 * private Watcher component gets free notification for every registered module and data set, and
 * drops their entries when they are destroyed. Find, Names and NameOf all go through
 * Impl::forEach. It yields module data sets first, each replaced by the latest single entry of the
 * same name, and then each remaining single name once. Reread handlers are kept separately, keyed
 * by upper-cased name.
 */
#include "platform/report/data/DataSetRegistry.h"

#include <algorithm>

#include <QHash>
#include <QList>
#include <QPointer>

#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"
#include "platform/report/model/Dictionary.h"

namespace {
// Hears of destroyed modules and data sets through free notification.
class Watcher : public TComponent {
public:
    // Set once by the registry's constructor; called for each registered component as it is
    // destroyed.
    std::function<void(TComponent*)> onRemove;

protected:
    // Only removals are passed on; other notifications are ignored.
    void Notification(TComponent* component, TOperation operation) override {
        if (operation == TOperation::opRemove && onRemove) onRemove(component);
    }
};
}  // namespace

struct TfrDataSetRegistry::Impl {
    Watcher watcher;
    QList<TComponent*> modules;
    // A name may appear many times, and the last entry for it wins.
    QList<QPair<QString, TDataSet*>> single;   // in the order added: later ones stand in for earlier
    QHash<QString, TfrRereadDetail> reread;   // upper-case name

    // Searches from the end so the latest entry wins. Case is ignored, and -1 means no entry has
    // the name.
    qsizetype latest(const QString& name) const {
        for (qsizetype i = single.size() - 1; i >= 0; --i)
            if (single[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    TDataSet* singleNamed(const QString& name) const {
        const qsizetype i = latest(name);
        return i < 0 ? nullptr : single[i].second;
    }

    // A single entry added under a module's name stands in for that
    // module's data set, in its place, while it is registered.
    void forEach(const std::function<bool(const QString&, TDataSet*)>& f) const {
        QStringList moduleNames;
        for (TComponent* m : modules)
            for (TComponent* c : m->ComponentList()) {
                auto* ds = dynamic_cast<TDataSet*>(c);
                // Components that are not data sets, and data sets without a name, are not listed.
                if (!ds || ds->Name().isEmpty()) continue;
                // For example, module "DM" with data set "GRQuery" gives "DM.GRQuery".
                const QString name = m->Name() + u'.' + ds->Name();
                moduleNames.append(name);
                TDataSet* standIn = singleNamed(name);
                // Returning false from f stops the whole walk; Find and NameOf use this to stop at
                // the first match.
                if (!f(name, standIn ? standIn : ds)) return;
            }
        QStringList seen;
        for (const auto& e : single) {
            if (moduleNames.contains(e.first, Qt::CaseInsensitive) || seen.contains(e.first, Qt::CaseInsensitive))
                continue;
            seen.append(e.first);
            if (!f(e.first, singleNamed(e.first))) return;
        }
    }
};

TfrDataSetRegistry::TfrDataSetRegistry() : d(new Impl) {
    // Drops the destroyed component wherever it appears: as a module, and as every single entry
    // pointing to it. The loop runs backwards so removeAt does not skip entries.
    d->watcher.onRemove = [this](TComponent* c) {
        d->modules.removeAll(c);
        for (qsizetype i = d->single.size() - 1; i >= 0; --i)
            if (d->single[i].second == c) d->single.removeAt(i);
    };
}

TfrDataSetRegistry::~TfrDataSetRegistry() {
    // Unsubscribes from everything still registered, so components that outlive the registry do
    // not notify a destroyed watcher.
    for (TComponent* m : d->modules) d->watcher.RemoveFreeNotification(m);
    for (const auto& e : d->single) d->watcher.RemoveFreeNotification(e.second);
    delete d;
}

void TfrDataSetRegistry::AddModule(TComponent* module) {
    // Null and already-added modules are ignored, so the same module is never listed twice.
    if (!module || d->modules.contains(module)) return;
    d->modules.append(module);
    d->watcher.FreeNotification(module);
}

void TfrDataSetRegistry::RemoveModule(TComponent* module) {
    if (d->modules.removeAll(module)) d->watcher.RemoveFreeNotification(module);
}

void TfrDataSetRegistry::Add(const QString& name, TDataSet* dataSet) {
    if (!dataSet) return;
    d->single.append({name, dataSet});
    d->watcher.FreeNotification(dataSet);
}

void TfrDataSetRegistry::Remove(const QString& name) {
    const qsizetype i = d->latest(name);
    if (i < 0) return;
    TDataSet* ds = d->single.takeAt(i).second;
    const bool stillIn = std::any_of(d->single.cbegin(), d->single.cend(), [ds](const auto& e) { return e.second == ds; });
    // Notification is kept while the same data set is still registered under another name, or is
    // also registered as a module.
    if (!stillIn && !d->modules.contains(ds)) d->watcher.RemoveFreeNotification(ds);
}

TDataSet* TfrDataSetRegistry::Find(const QString& name) const {
    TDataSet* found = nullptr;
    d->forEach([&](const QString& n, TDataSet* ds) {
        if (n.compare(name, Qt::CaseInsensitive) != 0) return true;
        found = ds;
        return false;
    });
    return found;
}

QStringList TfrDataSetRegistry::Names() const {
    QStringList out;
    d->forEach([&](const QString& n, TDataSet*) {
        out.append(n);
        return true;
    });
    return out;
}

QString TfrDataSetRegistry::NameOf(const TDataSet* dataSet) const {
    QString found;
    d->forEach([&](const QString& n, TDataSet* ds) {
        if (ds != dataSet) return true;
        found = n;
        return false;
    });
    return found;
}

void TfrDataSetRegistry::SetReread(const QString& name, TfrRereadDetail reread) {
    // An empty handler removes the name's handler instead of storing it.
    if (reread) d->reread.insert(name.toUpper(), std::move(reread));
    else d->reread.remove(name.toUpper());
}

void TfrDataSetRegistry::Reread(const QString& name, TDataSet* dataSet) const {
    // A registered handler replaces the default Close-then-Open.
    if (const TfrRereadDetail f = d->reread.value(name.toUpper())) {
        f(dataSet);
        return;
    }
    dataSet->Close();
    dataSet->Open();
}

bool TfrDataSetRegistry::FollowsRecord(const QString& name) const { return d->reread.contains(name.toUpper()); }

TfrDataSetRegistry& frDataSets() {
    // A function-local static, created on first use and shared by every caller.
    static TfrDataSetRegistry registry;
    return registry;
}

// --- the dictionary's view of the registry ----------------------------------------

void TfrDataDictionary::GetDataSetNames(QStringList& names) const { names = frDataSets().Names(); }

bool TfrDataDictionary::DataSetEnabled(const QString& name) const {
    // A data set is enabled only when the registry knows it and the dictionary does not list it as
    // disabled.
    return frDataSets().Find(name) && DisabledDataSets.IndexOf(name) < 0;
}
