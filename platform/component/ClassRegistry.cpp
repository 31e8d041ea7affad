/*
 * Keeps a process-wide table from upper-cased class name to factory, so that code can create a
 * component knowing only its name; a name nobody registered gives an empty factory and then a null
 * component.
 */
#include "platform/component/ClassRegistry.h"

#include <QHash>

namespace {

QHash<QString, TComponentFactory>& Registry()
{
    // Built on first use, so a registration made during static initialisation already finds a live
    // table.
    static QHash<QString, TComponentFactory> registry;
    return registry;
}

QString Key(const QString& className) { return className.toUpper(); }

} // namespace

void RegisterClass(const QString& className, TComponentFactory factory)
{
    if (className.isEmpty() || !factory)
        return;
    Registry().insert(Key(className), std::move(factory));
}

void UnRegisterClass(const QString& className) { Registry().remove(Key(className)); }

TComponentFactory FindClass(const QString& className) { return Registry().value(Key(className)); }

bool IsClassRegistered(const QString& className) { return Registry().contains(Key(className)); }

TComponent* CreateByName(const QString& className, TComponent* owner)
{
    const TComponentFactory factory = FindClass(className);
    return factory ? factory(owner) : nullptr;
}
