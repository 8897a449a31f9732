#pragma once
// The component model: named objects owned in a tree, as the class library
// has them. Stored forms, data modules, datasets and fields are components.
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

#include "platform/classes/Persistent.h"
#include "platform/core/Exception.h"

class TComponent;

enum class TOperation { opInsert, opRemove };

// The class library's error for component names and ownership.
class EComponentError : public Exception {
public:
    using Exception::Exception;
};
// A name that is no identifier, and a name another component of the owner
// already has; each carries the name for windows that word it themselves.
class EComponentNameError : public EComponentError {
public:
    const QString& name() const noexcept { return name_; }

protected:
    EComponentNameError(const QString& message, const QString& name) : EComponentError(message), name_(name) {}

private:
    QString name_;
};
class EInvalidComponentName : public EComponentNameError {
public:
    explicit EInvalidComponentName(const QString& name)
        : EComponentNameError(QStringLiteral("''%1'' is not a valid component name").arg(name), name) {}
};
class EComponentNameTaken : public EComponentNameError {
public:
    explicit EComponentNameTaken(const QString& name)
        : EComponentNameError(QStringLiteral("A component named %1 already exists").arg(name), name) {}
};

// Component state flags, as the class library keeps them.
enum TComponentStateFlag : unsigned {
    csLoading = 1, csReading = 2, csWriting = 4, csDestroying = 8, csDesigning = 16
};

class TComponent : public TPersistent {
    JA_CLASS(TComponent)
public:
    explicit TComponent(TComponent* owner = nullptr);
    // Frees every owned component (last first) and tells every component
    // that asked for free notification.
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    // ClassName(): the class name as stored in component streams ("TButton");
    // from TPersistent, overridden by JA_CLASS or by hand.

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

    unsigned ComponentState() const { return state_; }
    void SetComponentStateFlag(unsigned flag, bool on) { state_ = on ? (state_ | flag) : (state_ & ~flag); }

    // --- streaming hooks (the class library's) -------------------------------
    // The components written as nested objects of this one while `root` is
    // written. Default: for the root itself, every owned component without a
    // parent (a data module). Controls (Control.h) give their child controls.
    virtual void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root);
    // Parent/child, apart from ownership: a control placed on a panel has the
    // panel as parent and the form as owner. The reader calls
    // SetParentComponent with the object a child was nested in.
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* parent) { (void)parent; }
    // The owner the reader gives to the components nested in this one; null
    // (the default) makes them the root's, as the class library reads them.
    virtual TComponent* GetChildOwner() const { return nullptr; }
    // The object flags the component was read with (inherited, inline, child
    // position), so writing it again keeps them.
    uint8_t StreamFlags() const { return streamFlags_; }
    qint64 StreamChildPos() const { return streamChildPos_; }
    void SetStreamFlags(uint8_t flags, qint64 childPos) {
        streamFlags_ = flags;
        streamChildPos_ = childPos;
    }
    // Called once a stream has been read completely (references resolved);
    // the default clears csLoading.
    virtual void Loaded();

protected:
    // Called on the owner when a component is inserted or removed, and on
    // every free-notification partner when one is destroyed.
    virtual void Notification(TComponent* component, TOperation operation);

private:
    void validateRename(const QString& name) const;

    QString name_;
    TComponent* owner_ = nullptr;
    QList<TComponent*> components_;
    // Owned components by lower-case name: forms of thousands of controls
    // are named and looked up without a scan.
    QHash<QString, TComponent*> names_;
    QList<TComponent*> freeNotifies_;
    bool destroying_ = false;
    unsigned state_ = 0;
    uint8_t streamFlags_ = 0;
    qint64 streamChildPos_ = 0;
};
