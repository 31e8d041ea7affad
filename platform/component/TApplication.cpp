/*
 * Creates the application root on demand and lets it own the forms it builds by registered class
 * name; a Qt post routine frees the root together with them.
 */
#include "platform/component/TApplication.h"

#include "platform/component/ClassRegistry.h"

#include <QCoreApplication>

namespace {

TApplication* g_application = nullptr;

void FreeApplication()
{
    // Cleared only after the delete, so a destructor that calls Application() meanwhile gets this
    // root and does not create a second one.
    delete g_application;
    g_application = nullptr;
}

} // namespace

TApplication::TApplication() : QObject(nullptr), TComponent(this, nullptr) {}

TComponent* TApplication::CreateForm(const QString& className)
{
    TComponent* c = CreateByName(className, this);
    // m_mainForm empties itself when its form is freed, so the next form created here takes the
    // role.
    if (c && !m_mainForm)
        SetMainForm(c);
    return c;
}

TComponent* TApplication::FindComponentOfClass(const QString& className) const
{
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        for (const QMetaObject* mo = c->AsQObject()->metaObject(); mo; mo = mo->superClass())
            if (QString::fromLatin1(mo->className()).compare(className, Qt::CaseInsensitive) == 0)
                return c;
    }
    return nullptr;
}

TApplication* Application()
{
    if (!g_application) {
        g_application = new TApplication;
        // Runs at the start of the QApplication's destructor, while the
        // widgets the root owns can still be deleted.
        qAddPostRoutine(FreeApplication);
    }
    return g_application;
}
