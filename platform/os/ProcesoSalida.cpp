/*
 * Resolves a program, starts it, feeds it input when there is any, waits for its end and gathers
 * its output and error bytes. Both public functions end in one private routine, and the input
 * pointer tells them apart: null means the null device, while an empty array still opens a pipe
 * and closes it. The calling thread is blocked throughout.
 */
#include "platform/os/ProcesoSalida.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>

namespace {

TResultadoProceso Ejecutar(const QString& Programa, const QStringList& Argumentos, const QString& Carpeta, int Espera,
                           const QByteArray* Entrada)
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
    if (!Entrada)
        proceso.setStandardInputFile(QProcess::nullDevice());
    if (!Carpeta.isEmpty())
        proceso.setWorkingDirectory(Carpeta);
    proceso.start();
    if (!proceso.waitForStarted(-1)) {
        // ENOENT is kept for a file that is not there; a file that exists but cannot be started
        // gives -1.
        r.Error = proceso.error() == QProcess::FailedToStart && !QFileInfo::exists(ruta) ? ENOENT : -1;
        return r;
    }
    if (Entrada) {
        proceso.write(*Entrada);
        // A program that reads its input to the end would wait for more if the channel stayed
        // open.
        proceso.closeWriteChannel();
    }
    if (!proceso.waitForFinished(Espera)) {
        proceso.kill();
        // The kill takes effect later, so this second wait lets the process end before its output
        // is read. Terminado stays false and CodigoSalida -1, but what was written before the kill
        // is still returned.
        proceso.waitForFinished(-1);
    } else {
        r.Terminado = proceso.exitStatus() == QProcess::NormalExit;
        r.CodigoSalida = r.Terminado ? proceso.exitCode() : -1;
    }
    r.Salida = proceso.readAllStandardOutput();
    r.Errores = proceso.readAllStandardError();
    return r;
}

} // namespace

TResultadoProceso EjecutarConSalida(const QString& Programa, const QStringList& Argumentos, const QString& Carpeta,
                                    int Espera)
{
    return Ejecutar(Programa, Argumentos, Carpeta, Espera, nullptr);
}

TResultadoProceso EjecutarConEntrada(const QString& Programa, const QStringList& Argumentos, const QByteArray& Entrada,
                                     int Espera)
{
    return Ejecutar(Programa, Argumentos, QString(), Espera, &Entrada);
}
