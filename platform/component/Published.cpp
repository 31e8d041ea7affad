/*
 * Finds a method by name through Qt's meta-object and invokes it directly, so it has run by the
 * time the call returns. Parameterless and one-component methods are looked up separately, and
 * each overload of the call reaches only its own kind.
 */
#include "platform/component/Published.h"

#include <QMetaMethod>
#include <QMetaObject>

namespace {

bool IsCallable(const QMetaMethod& m)
{
    return m.methodType() == QMetaMethod::Slot || m.methodType() == QMetaMethod::Method;
}

// -1 when none; withArgument selects the one-component overload.
int FindMethod(const QObject* object, const QString& name, bool withArgument)
{
    if (!object || name.isEmpty())
        return -1;
    const QMetaObject* mo = object->metaObject();
    const QByteArray componentType = QByteArrayLiteral("TComponent*");
    int caseless = -1;
    // Runs from the last index down because Qt numbers inherited methods first: a derived class's
    // method wins over a base one of the same name.
    for (int i = mo->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod m = mo->method(i);
        if (!IsCallable(m))
            continue;
        if (withArgument ? (m.parameterCount() != 1 || m.parameterTypeName(0) != componentType)
                         : m.parameterCount() != 0)
            continue;
        const QString methodName = QString::fromLatin1(m.name());
        if (methodName == name)
            return i;
        // Keeps the first caseless match, the most derived one, and goes on looking: asked for
        // "print", a derived Print gives way to an inherited print.
        if (caseless < 0 && methodName.compare(name, Qt::CaseInsensitive) == 0)
            caseless = i;
    }
    return caseless;
}

} // namespace

bool HasPublishedMethod(const QObject* object, const QString& name)
{
    return FindMethod(object, name, false) >= 0 || FindMethod(object, name, true) >= 0;
}

bool CallPublishedMethod(QObject* object, const QString& name)
{
    const int index = FindMethod(object, name, false);
    if (index < 0)
        return false;
    object->metaObject()->method(index).invoke(object, Qt::DirectConnection);
    return true;
}

bool CallPublishedMethod(QObject* object, const QString& name, TComponent* argument)
{
    const int index = FindMethod(object, name, true);
    if (index < 0)
        return false;
    object->metaObject()->method(index).invoke(object, Qt::DirectConnection, Q_ARG(TComponent*, argument));
    return true;
}
