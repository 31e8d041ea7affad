#pragma once
// Components: an owner that frees what it owns, a Name, a Tag, Loaded.
// TComponent is a mixin beside a QObject (never a QObject itself), so a form
// (a QWidget) and a table (a plain QObject) are both components: the Owner
// is kept here, apart from the QObject parent that places a widget on
// screen; the Name is the QObject's objectName, and published methods are
// the QObject's slots and Q_INVOKABLE methods (see Published.h).
#include "platform/rtl/TEvent.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>
#include <vector>

class TComponent {
public:
    // self: the QObject this component is (already constructed: list the
    // QObject base first); owner: frees this component when it goes.
    TComponent(QObject* self, TComponent* owner);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    QObject* AsQObject() const { return m_self; }
    TComponent* Owner() const { return m_owner; }

    QString Name() const;
    void SetName(const QString& name);
    // Class name of the most derived class (its Q_OBJECT declaration).
    QString ClassName() const;

    qint64 Tag() const { return m_tag; }
    void SetTag(qint64 tag) { m_tag = tag; }

    // Owned components in creation order.
    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent* Components(int index) const;
    int ComponentIndex() const;
    // First owned component whose Name matches, ignoring case; null when none.
    TComponent* FindComponent(const QString& name) const;
    // Frees every owned component, the last created first.
    void DestroyComponents();

    // Runs Loaded on every owned component in creation order, then on this
    // one: what a form does once it has built its components. Each
    // component's Loaded runs once only.
    void LoadedAll();
    bool IsLoaded() const { return m_loaded; }

protected:
    // After the owner has built its components; overrides call the base.
    virtual void Loaded() {}

private:
    void RunLoaded();

    QObject* m_self;
    TComponent* m_owner;
    std::vector<TComponent*> m_components;
    qint64 m_tag = 0;
    bool m_loaded = false;
};

Q_DECLARE_METATYPE(TComponent*)

// Events with a Sender (the platform's notify events): a single handler,
// which a hook may save and replace.
using TNotifyEvent = TEvent<TComponent*>;

// A component that is only a QObject (timers, data sets, connections...).
class TNonVisualComponent : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TNonVisualComponent(TComponent* owner = nullptr) : QObject(nullptr), TComponent(this, owner) {}
};

// The component a QObject is, or null.
TComponent* ComponentOf(QObject* object);

// Dynamic cast for components: TKVOTable* t = ComponentCast<TKVOTable>(c).
template <typename T>
T* ComponentCast(TComponent* c)
{
    return dynamic_cast<T*>(c);
}
