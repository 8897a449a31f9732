#pragma once
// The component model: named objects owned in a tree, as the class library
// has them. Stored forms, data modules, datasets and fields are components.
#include <QList>
#include <QString>

#include "platform/core/Exception.h"

class TComponent;

enum class TOperation { opInsert, opRemove };

// The class library's error for component names and ownership.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

class TComponent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    // Frees every owned component (last first) and tells every component
    // that asked for free notification.
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // The class name as stored in component streams ("TButton").
    virtual QString ClassName() const { return QStringLiteral("TComponent"); }

    const QString& Name() const { return name_; }
    // Validates: empty, or an identifier (letter or "_" first, then letters,
    // digits, "_"), unique among the owner's components ignoring case.
    // Throws EComponentError with the class library's texts.
    virtual void SetName(const QString& name);

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return int(components_.size()); }
    TComponent* Components(int index) const { return components_.at(index); }
    const QList<TComponent*>& ComponentList() const { return components_; }
    int ComponentIndex() const;
    // Looks up an owned component by name, ignoring case; null when absent.
    TComponent* FindComponent(const QString& name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    // Asks to be told (Notification with opRemove) when the other component
    // is destroyed. Symmetric, as in the class library.
    void FreeNotification(TComponent* other);
    void RemoveFreeNotification(TComponent* other);

    int Tag = 0;

    static bool IsValidIdent(const QString& ident);

protected:
    // Called on the owner when a component is inserted or removed, and on
    // every free-notification partner when one is destroyed.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    void validateRename(const QString& name) const;

    QString name_;
    TComponent* owner_ = nullptr;
    QList<TComponent*> components_;
    QList<TComponent*> freeNotifies_;
    bool destroying_ = false;
};
