/*
 * Keeps a two-way ownership link between components: the constructor adds the component to its
 * owner's list, and the destructor frees what it owns and then leaves that list. Name and class
 * name are read from the companion QObject, which therefore has to outlive this part.
 */
#include "platform/component/TComponent.h"

#include <QMetaObject>
#include <algorithm>

TComponent::TComponent(QObject* self, TComponent* owner) : m_self(self), m_owner(owner)
{
    if (m_owner)
        m_owner->m_components.push_back(this);
}

TComponent::~TComponent()
{
    DestroyComponents();
    if (m_owner) {
        auto& list = m_owner->m_components;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_owner = nullptr;
    }
}

QString TComponent::Name() const { return m_self ? m_self->objectName() : QString(); }

void TComponent::SetName(const QString& name)
{
    if (m_self)
        m_self->setObjectName(name);
}

QString TComponent::ClassName() const
{
    return m_self ? QString::fromLatin1(m_self->metaObject()->className()) : QString();
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        return nullptr;
    return m_components[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!m_owner)
        return -1;
    const auto& list = m_owner->m_components;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    // Unnamed components have an empty Name, so an empty search would otherwise return the first
    // of them.
    if (name.isEmpty())
        return nullptr;
    for (TComponent* c : m_components)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::DestroyComponents()
{
    // Deleting one component may delete others (a panel deletes the widgets
    // on it); each removes itself from this list, so always take the last.
    while (!m_components.empty())
        delete m_components.back();
}

void TComponent::LoadedAll()
{
    // A copy: a Loaded handler may create components (a context menu).
    const std::vector<TComponent*> list = m_components;
    // Each component is looked for in the live list before use, since an earlier handler may have
    // deleted it; one created by a handler is not in the copy and is not run by this pass.
    for (TComponent* c : list)
        if (std::find(m_components.begin(), m_components.end(), c) != m_components.end())
            c->RunLoaded();
    RunLoaded();
}

void TComponent::RunLoaded()
{
    if (m_loaded)
        return;
    // Set before the call, so that a Loaded that leads back here does not run twice.
    m_loaded = true;
    Loaded();
}

TComponent* ComponentOf(QObject* object) { return dynamic_cast<TComponent*>(object); }
