#pragma once
// Classes found by name: a higher layer registers its forms, a lower one
// creates them by name without linking upward.
#include "platform/component/TComponent.h"

#include <QString>
#include <functional>

using TComponentFactory = std::function<TComponent*(TComponent* owner)>;

// Names are matched ignoring case; registering a name again replaces it.
void RegisterClass(const QString& className, TComponentFactory factory);
void UnRegisterClass(const QString& className);
// The factory of a registered class; empty when the name is unknown.
TComponentFactory FindClass(const QString& className);
bool IsClassRegistered(const QString& className);
// A new component of the registered class with that owner; null when the
// class is unknown. Exceptions of the constructor reach the caller.
TComponent* CreateByName(const QString& className, TComponent* owner);

// RegisterClass<TfGENEDASH>(): by the class's own (Q_OBJECT) name.
template <typename T>
void RegisterClass()
{
    RegisterClass(QString::fromLatin1(T::staticMetaObject.className()),
                  [](TComponent* owner) -> TComponent* { return new T(owner); });
}
