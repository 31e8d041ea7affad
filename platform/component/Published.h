#pragma once
// Published methods called by name: a QObject's slots and Q_INVOKABLE
// methods. Names are matched exactly first, then ignoring case (the
// platform's method table ignores case).
#include "platform/component/TComponent.h"

#include <QObject>
#include <QString>

// True when the object publishes a method of that name taking no argument
// or one component (a Sender).
bool HasPublishedMethod(const QObject* object, const QString& name);

// Calls the parameterless published method; false when there is none.
// Exceptions of the method reach the caller.
bool CallPublishedMethod(QObject* object, const QString& name);

// Calls the published method taking one TComponent* argument; false when
// there is none. Exceptions of the method reach the caller.
bool CallPublishedMethod(QObject* object, const QString& name, TComponent* argument);
