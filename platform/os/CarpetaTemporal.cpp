#include "platform/os/CarpetaTemporal.h"

#include "platform/rtl/Exceptions.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when Ruta is a folder of this user that only the user can enter
// (its mode is narrowed to 0700 when it was wider).
bool EsCarpetaPrivada(const QByteArray& ruta)
{
    struct stat datos {};
    if (lstat(ruta.constData(), &datos) != 0 || !S_ISDIR(datos.st_mode) || datos.st_uid != geteuid())
        return false;
    if ((datos.st_mode & 07777) != 0700 && chmod(ruta.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString CrearCarpetaTemporalPrivada(const QString& base)
{
    QString carpetaBase = base.isEmpty() ? QDir::tempPath() : base;
    while (carpetaBase.size() > 1 && carpetaBase.endsWith(u'/'))
        carpetaBase.chop(1);
    const QString nombre = carpetaBase + QStringLiteral("/quorix-") + QString::number(geteuid());

    const QByteArray ruta = QFile::encodeName(nombre);
    if ((mkdir(ruta.constData(), 0700) == 0 || errno == EEXIST) && EsCarpetaPrivada(ruta))
        return nombre + u'/';

    // The usual name is taken by something else: a fresh unique folder.
    QByteArray plantilla = ruta + "-XXXXXX";
    if (mkdtemp(plantilla.data()) && EsCarpetaPrivada(plantilla))
        return QFile::decodeName(plantilla) + u'/';
    throw EInOutError(QStringLiteral("No se puede crear la carpeta temporal privada en %1: %2")
                          .arg(carpetaBase, QString::fromLocal8Bit(strerror(errno))));
}
