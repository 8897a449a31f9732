/*
 * Backs SettingsStore with one INI-format QSettings, opened lazily and held in a function-local
 * pointer. store() opens it on first use under FileName(). SetFileName flushes the current object
 * and drops it, so the next call reopens under the new name. Each read, write and removal joins
 * the converted group path and the value name with "/".
 */
#include "platform/core/Settings.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString& overrideName() {
    static QString name;
    return name;
}
std::unique_ptr<QSettings>& instance() {
    static std::unique_ptr<QSettings> s;
    return s;
}
QString group(const QString& keyPath) {
    QString g = keyPath;
    // Registry-style paths become groups, with leading slashes stripped: "\Software\X" turns into
    // "Software/X".
    g.replace(u'\\', u'/');
    while (g.startsWith(u'/')) g.remove(0, 1);
    return g;
}
}  // namespace

QString SettingsStore::FileName() {
    // Order of precedence: a name set by SetFileName, then the environment variable, then the
    // config directory, or home plus "/.config" when that directory is unknown.
    if (!overrideName().isEmpty()) return overrideName();
    const QByteArray env = qgetenv("JA_SETTINGS_FILE");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/journal-admin/registry.ini");
}

void SettingsStore::SetFileName(const QString& file) {
    if (instance()) instance()->sync();
    instance().reset();
    overrideName() = file;
}

QSettings& SettingsStore::store() {
    if (!instance()) instance() = std::make_unique<QSettings>(FileName(), QSettings::IniFormat);
    return *instance();
}

QVariant SettingsStore::Read(const QString& keyPath, const QString& name, const QVariant& def) {
    return store().value(group(keyPath) + u'/' + name, def);
}

void SettingsStore::Write(const QString& keyPath, const QString& name, const QVariant& value) {
    store().setValue(group(keyPath) + u'/' + name, value);
}

void SettingsStore::Remove(const QString& keyPath, const QString& name) {
    store().remove(group(keyPath) + u'/' + name);
}

QStringList SettingsStore::Names(const QString& keyPath) {
    QSettings& s = store();
    s.beginGroup(group(keyPath));
    // Lists only the values directly in the group, not its subgroups. beginGroup and endGroup must
    // pair so the shared object is left at its root.
    QStringList keys = s.childKeys();
    s.endGroup();
    return keys;
}

void SettingsStore::Sync() { store().sync(); }
