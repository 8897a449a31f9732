#pragma once
// Form storage: a window's placement and named properties kept in the
// settings store under a registry-style key, restored when the window is
// first shown and saved whenever it is hidden or closed. A window destroyed
// while shown is not saved: its own members, which the named properties
// read, are gone by the time its base hides it.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <typeinfo>

class QWidget;

class TFormStorage : public QObject {
public:
    // section: the part below the key (the class library uses the form's class name).
    TFormStorage(QWidget* form, const QString& keyPath, const QString& section);

    bool StorePlacement = true;
    // A named property ("CheckBox1.Checked") with its getter and setter.
    void AddProperty(const QString& name, std::function<QVariant()> get, std::function<void(const QVariant&)> set);

    void RestoreFormPlacement();
    void SaveFormPlacement();
    // After the stored values were applied.
    std::function<void()> OnRestorePlacement;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Property {
        QString name;
        std::function<QVariant()> get;
        std::function<void(const QVariant&)> set;
    };
    QPointer<QWidget> form_;
    QString key_;
    // Whether the form is still the object that was shown: once its own
    // destructor has run, the base classes' destructors see a base type.
    bool formAlive() const;

    QList<Property> properties_;
    bool restored_ = false;
    const std::type_info* shownType_ = nullptr;
};
