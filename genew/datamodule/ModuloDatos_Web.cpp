// Services that leave the program's windows: the user's mail program and
// browser, the CRM view and the dashboard tool.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/GENEWCRM.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/Procesos.h"
#include "platform/ui/TScreen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

void TModuloDatos::AbrirCorreoElectronico(const QString& Direccion)
{
    // The address goes in as the mail's path: a "?" in it cannot add
    // headers or attachments to the new mail.
    QUrl correo;
    correo.setScheme(QStringLiteral("mailto"));
    correo.setPath(Direccion.trimmed(), QUrl::DecodedMode);
    LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {correo.toString(QUrl::FullyEncoded)});
}

void TModuloDatos::AbrirPaginaWeb(const QString& Direccion)
{
    const QString direccion = DireccionPaginaWeb(Direccion);
    if (direccion.isEmpty()) {
        if (!Direccion.trimmed().isEmpty())
            MensajeAviso(QStringLiteral("«%1» no es la dirección de una página web: solo se abren direcciones http y https.")
                             .arg(Direccion.trimmed()));
        return;
    }
    LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {direccion});
}

void TModuloDatos::AbrirURLWebCRM(const QString& Url, const QString& CodigoDestinatario)
{
    auto ventana = std::make_unique<TfGENEWCRM>();
    ventana->UrlWeb = Url;
    ventana->Filtro = CodigoDestinatario;
    ventana->ShowModal();
}

void TModuloDatos::MostrarDashboardLD(const QString& Parametros, const QString& Configuracion)
{
    // The file holds the access key: a folder of its own (only the user
    // can enter it) that goes, file and all, when the tool has ended.
    const QString base = DirectorioTemporalWindows.isEmpty() ? QDir::tempPath() : DirectorioTemporalWindows;
    QTemporaryDir carpeta(QDir(base).filePath(QStringLiteral("LD_XXXXXX")));
    if (!carpeta.isValid()) {
        MensajeAviso(QStringLiteral("No se puede crear la carpeta temporal del cuadro de mando: ") + carpeta.errorString());
        return;
    }
    const QString archivo = carpeta.filePath(QStringLiteral("LD_") + NombreUnico() + QStringLiteral(".TMP"));
    QFile f(archivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        MensajeAviso(QStringLiteral("No se puede crear el archivo de parámetros del cuadro de mando: ") + f.errorString());
        return;
    }
    QString texto = QStringLiteral("__CodigoUsuario=") + CodigoUsuarioActual + QLatin1Char('\n') +
                    QStringLiteral("__ClaveAcceso=") + TfGENEINIC::EncriptarTextoKVO(ClaveAccesoUsuarioActual) +
                    QLatin1Char('\n') + QStringLiteral("__CodigoEmpresa=") + QString::number(CodigoEmpresaActual) +
                    QLatin1Char('\n') + Configuracion;
    if (!Configuracion.isEmpty() && !Configuracion.endsWith(QLatin1Char('\n')))
        texto += QLatin1Char('\n');
    const QByteArray datos = texto.toUtf8();
    const bool escrito = f.write(datos) == datos.size() && f.flush();
    f.close();
    if (!escrito) {
        MensajeAviso(QStringLiteral("No se puede escribir el archivo de parámetros del cuadro de mando: ") + f.errorString());
        return;
    }

    const QString programa = QDir(DirectorioEjecutable).filePath(QStringLiteral("Lumidash/Lumidash"));
    // Parametros is read as a command line would be; no shell sees it.
    QStringList argumentos = DividirLineaComandos(QStringLiteral("Lumidash ") + Parametros).mid(1);
    argumentos << QStringLiteral("C=") + archivo;
    if (!ArchivoINI.isEmpty())
        argumentos << QStringLiteral("I=") + ArchivoINI;
    static const QStringList estilos = {QStringLiteral("Delhi"), QStringLiteral("Calpe"), QStringLiteral("Habana"),
                                        QStringLiteral("Dublin")};
    if (estilos.contains(AspectoAplicacion))
        argumentos << QStringLiteral("A=") + AspectoAplicacion;

    int error = 0;
    {
        TCursorEspera espera;
        error = LanzadorProcesos().IniciarYEsperar(programa, argumentos);
    }
    if (error != 0)
        MensajeAviso(QStringLiteral("No se puede ejecutar el cuadro de mando: ") + programa);
}
