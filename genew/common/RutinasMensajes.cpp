/*
 * Decides where a message goes: into MensajeProceso while the process is silent, else to the
 * installed ServicioMensaje, else to a plain dialog or a fixed answer. The public functions test
 * silence first and then reach Mostrar with a type letter, I, A, E, C or P.
 */
#include "genew/common/RutinasMensajes.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/os/Dialogos.h"

namespace {

const QString CRLF = QStringLiteral("\r\n");

void Mostrar(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    if (ServicioMensaje) {
        ServicioMensaje(Tipo, Texto, ValorDefecto, Respuesta);
        return;
    }
    // Without a service a confirmation answers "NO" even when ValorDefecto is "SI"; only silent
    // mode uses the default.
    if (Tipo == QLatin1String("C"))
        Respuesta = QStringLiteral("NO");
    else if (Tipo == QLatin1String("P"))
        Respuesta.clear();
    else
        Dialogos().MostrarMensaje(Texto);
}

void Notificar(const QString& Tipo, const QString& Texto)
{
    if (ProcesoSilencioso()) {
        MensajeProceso += CRLF + Texto;
        return;
    }
    // Notices have no answer, but the service signature needs a variable to write to.
    QString descartada;
    Mostrar(Tipo, Texto, QStringLiteral("NO"), descartada);
}

} // namespace

bool ProcesoSilencioso() { return GradoSilencioProceso == QLatin1String("Silenciosa"); }

void MensajeInformacion(const QString& Texto) { Notificar(QStringLiteral("I"), Texto); }

void MensajeAviso(const QString& Texto) { Notificar(QStringLiteral("A"), Texto); }

void MensajeError(const QString& Texto) { Notificar(QStringLiteral("E"), Texto); }

void MensajeConfirmacion(const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    if (ProcesoSilencioso()) {
        Respuesta = ValorDefecto;
        return;
    }
    Mostrar(QStringLiteral("C"), Texto, ValorDefecto, Respuesta);
}

void MensajePregunta(const QString& Texto, QString& Respuesta)
{
    // Returning without touching Respuesta is what keeps the caller's proposed answer.
    if (ProcesoSilencioso())
        return;
    Mostrar(QStringLiteral("P"), Texto, QStringLiteral("NO"), Respuesta);
}

void MostrarProgreso(const QString& Funcion, const QString& Titulo, const QString& Valor, const QString& Mensaje)
{
    if (ServicioProgreso)
        ServicioProgreso(Funcion, Titulo, Valor, Mensaje);
}
