#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"

void TModuloDatos::GeneracionIncidenciaAplicacion(const QString&, const QString&, QObject*)
{
    if (NivelCapturaIncidencias == QLatin1String("Ninguno"))
        return;
    // The incident table of the general database cannot be reached yet
    // (no general connection, no table component on it): the incident is
    // not stored, and the user is told so as with any other store failure.
    MensajeAviso(QStringLiteral("¡Imposible grabar la incidencia de la aplicación!"));
}
