#pragma once
// The settings store in place of the per-user registry: one INI file whose
// groups mirror the registry key paths ("Software\Tavrune\Pelvastor" becomes
// the group "Software/Tavrune/Pelvastor").
#include <QSettings>
#include <QString>
#include <QVariant>
#include <memory>

class SettingsStore {
public:
    // The file in use: $JA_SETTINGS_FILE if set, else the user's config
    // directory.
    static QString FileName();
    // Points the store at another file (tests); an empty name resets.
    static void SetFileName(const QString& file);

    static QVariant Read(const QString& keyPath, const QString& name, const QVariant& def = {});
    static void Write(const QString& keyPath, const QString& name, const QVariant& value);
    static void Remove(const QString& keyPath, const QString& name);
    static QStringList Names(const QString& keyPath);
    static void Sync();

private:
    static QSettings& store();
};
