#include "platform/ui/FormStorage.h"

#include <QEvent>
#include <QWidget>

#include "platform/core/Settings.h"
#include "platform/ui/Guard.h"

TFormStorage::TFormStorage(QWidget* form, const QString& keyPath, const QString& section)
    : QObject(form), form_(form), key_(keyPath + u'\\' + section) {
    if (form) form->installEventFilter(this);
}

void TFormStorage::AddProperty(const QString& name, std::function<QVariant()> get,
                               std::function<void(const QVariant&)> set) {
    properties_ << Property{name, std::move(get), std::move(set)};
}

void TFormStorage::RestoreFormPlacement() {
    restored_ = true;
    if (form_ && StorePlacement) {
        const QByteArray geometry = SettingsStore::Read(key_, QStringLiteral("Placement")).toByteArray();
        if (!geometry.isEmpty()) form_->restoreGeometry(geometry);
    }
    for (const Property& p : properties_) {
        const QVariant v = SettingsStore::Read(key_, p.name);
        if (v.isValid() && p.set) p.set(v);
    }
    if (OnRestorePlacement) OnRestorePlacement();
}

void TFormStorage::SaveFormPlacement() {
    if (form_ && StorePlacement) SettingsStore::Write(key_, QStringLiteral("Placement"), form_->saveGeometry());
    for (const Property& p : properties_)
        if (p.get) SettingsStore::Write(key_, p.name, p.get());
    SettingsStore::Sync();
}

bool TFormStorage::formAlive() const {
    // A form never shown gets no events from its destructors.
    const QWidget* form = form_.data();
    return form && (!shownType_ || typeid(*form) == *shownType_);
}

bool TFormStorage::eventFilter(QObject* watched, QEvent* event) {
    // The settings file and the named properties' own code are read and
    // written here, inside Qt's delivery of the event.
    RunGuarded([&] {
        if (watched != form_) return;
        if (event->type() == QEvent::Show) {
            // Shown only once construction is over, so this is the form's full type.
            const QWidget* form = form_.data();
            shownType_ = &typeid(*form);
            if (!restored_) RestoreFormPlacement();
        } else if ((event->type() == QEvent::Hide || event->type() == QEvent::Close) && formAlive()) {
            SaveFormPlacement();
        }
    });
    return QObject::eventFilter(watched, event);
}
