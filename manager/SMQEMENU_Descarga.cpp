// The main menu's version download: the packages are chosen, fetched,
// checked and extracted; a new manager replaces the running one and is
// started in its place.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "manager/DescargaVersion.h"
#include "manager/SMQEMENU.h"
#include "platform/os/Procesos.h"
#include "platform/ui/ApplicationTerminate.h"

void TfSMQEMENU::DescargadelaUltimaVersindeQuorixERP1Click(TComponent*)
{
    if (!Administrador())
        return;
    TDescargaVersion descarga = TDescargaVersion::DesdeConfiguracion();
    const QString crlf = QStringLiteral("\r\n");
    const QString parametros = QStringLiteral("Titulo=Seleccion de Descargas") + crlf +
                               QStringLiteral("Formato=0,0,300,0") + crlf + QStringLiteral("Modo=Multiple");
    const QString datos = descarga.Lineas().join(crlf);
    QString eleccion;
    if (TModuloDatos::DialogoSeleccionOpciones)
        eleccion = TModuloDatos::DialogoSeleccionOpciones(parametros, datos);
    else if (fGENEINIC)
        eleccion = fGENEINIC->SeleccionOpciones(parametros, datos);
    const QStringList elegidas = eleccion.split(crlf, Qt::SkipEmptyParts);
    if (elegidas.isEmpty())
        return;
    if (!descarga.Ejecutar(elegidas))
        return;
    MensajeInformacion(QStringLiteral("Este proceso cerrará la aplicación actual y, a continuación, la volverá a abrir"));
    // The new program takes the same user, INI file, language and password.
    const QString argumentos = fGENEINIC ? fGENEINIC->GetParametrosEntrada() : QString();
    // Without a new program running, this one stays open.
    if (LanzadorProcesos().Iniciar(descarga.ejecutableActual,
                                   DividirLineaComandos(QStringLiteral("x") + argumentos).mid(1)) != 0) {
        MensajeError(QStringLiteral("No se ha podido iniciar %1: ábralo de nuevo para usar la nueva versión.")
                         .arg(descarga.ejecutableActual));
        return;
    }
    ApplicationTerminate();
}
