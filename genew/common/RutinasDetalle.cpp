/*
 * Shows a text in a viewer form known only by its class name, trying the application's existing
 * form first and a temporary one after that.
 */
#include "genew/common/RutinasDetalle.h"

#include "platform/component/ClassRegistry.h"
#include "platform/component/TApplication.h"

#include <QWidget>
#include <memory>

namespace {

const QString ClaseVisor = QStringLiteral("TfGENEDETA");

bool Mostrar(QObject* Visor, const QString& Texto, const QString& Titulo, const QString& Opciones)
{
    // The call goes by name, so the viewer must expose MostrarDetalle to Qt's meta-object system
    // with three QString parameters; otherwise invokeMethod returns false.
    return Visor && QMetaObject::invokeMethod(Visor, "MostrarDetalle", Q_ARG(QString, Texto), Q_ARG(QString, Titulo),
                                              Q_ARG(QString, Opciones));
}

} // namespace

bool MostrarDetalle(const QString& Texto, const QString& Titulo, const QString& Opciones)
{
    if (Texto.trimmed().isEmpty())
        return true;
    if (TComponent* global = Application()->FindComponentOfClass(ClaseVisor)) {
        auto* ventana = qobject_cast<QWidget*>(global->AsQObject());
        // A modal window cannot be shown again while it is up.
        if (!(ventana && ventana->isVisible()) && Mostrar(global->AsQObject(), Texto, Titulo, Opciones))
            return true;
    }
    // Null when this program has not registered the viewer.
    std::unique_ptr<TComponent> visor(CreateByName(ClaseVisor, Application()));
    // visor owns the temporary form and destroys it when this function returns.
    return visor && Mostrar(visor->AsQObject(), Texto, Titulo, Opciones);
}
