#include "platform/os/ProcesoSalida.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

TResultadoProceso EjecutarConSalida(const QString& Programa, const QStringList& Argumentos, const QString& Carpeta,
                                    int Espera)
{
    TResultadoProceso r;
    const QString ruta = Programa.contains(u'/') ? Programa : QStandardPaths::findExecutable(Programa);
    if (ruta.isEmpty()) {
        r.Error = ENOENT;
        return r;
    }
    QProcess proceso;
    proceso.setProgram(ruta);
    proceso.setArguments(Argumentos);
    proceso.setStandardInputFile(QProcess::nullDevice());
    if (!Carpeta.isEmpty())
        proceso.setWorkingDirectory(Carpeta);
    proceso.start();
    if (!proceso.waitForStarted(-1)) {
        r.Error = proceso.error() == QProcess::FailedToStart && !QFileInfo::exists(ruta) ? ENOENT : -1;
        return r;
    }
    if (!proceso.waitForFinished(Espera)) {
        proceso.kill();
        proceso.waitForFinished(-1);
    } else {
        r.Terminado = proceso.exitStatus() == QProcess::NormalExit;
        r.CodigoSalida = r.Terminado ? proceso.exitCode() : -1;
    }
    r.Salida = proceso.readAllStandardOutput();
    r.Errores = proceso.readAllStandardError();
    return r;
}
