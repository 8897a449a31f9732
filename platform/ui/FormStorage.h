#pragma once
// Form storage: a window's placement and named properties kept in the
// settings store under a registry-style key, restored when the window is
// first shown and saved whenever it is hidden or closed.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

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
    QList<Property> properties_;
    bool restored_ = false;
};
