/*
 * Copies the source in blocks to a temporary file in the destination's own folder, which keeps
 * both on one file system so that the rename can swap them in a single step. The order matters:
 * content, mode and flush come before the rename, and the folder is synced after it.
 */
#include "platform/os/ReemplazoArchivo.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool EscribirTodo(int fd, const char* datos, qint64 n)
{
    while (n > 0) {
        // A write may take fewer bytes than asked, so the loop advances by what was accepted and
        // repeats a call interrupted by a signal.
        const ssize_t escritos = ::write(fd, datos, size_t(n));
        if (escritos < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        datos += escritos;
        n -= escritos;
    }
    return true;
}

} // namespace

bool ReemplazarArchivo(QIODevice& origen, const QString& destino, QString& error)
{
    const QByteArray ruta = QFile::encodeName(destino);
    struct stat viejo {};
    const bool existe = ::stat(ruta.constData(), &viejo) == 0;
    QByteArray plantilla = ruta + ".nuevo.XXXXXX";
    // The X characters are overwritten in place, so plantilla holds the real temporary name from
    // here on.
    const int fd = ::mkstemp(plantilla.data());
    if (fd < 0) {
        error = QStringLiteral("No se puede escribir junto a %1: %2").arg(destino, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // The reason arrives as finished text, built before close and unlink can change errno.
    const auto fallar = [&](const QString& motivo) {
        ::close(fd);
        ::unlink(plantilla.constData());
        error = QStringLiteral("No se ha podido sustituir %1: %2").arg(destino, motivo);
        return false;
    };
    char bloque[65536];
    for (;;) {
        const qint64 leidos = origen.read(bloque, sizeof bloque);
        if (leidos < 0)
            return fallar(origen.errorString().isEmpty() ? QStringLiteral("error de lectura") : origen.errorString());
        if (leidos == 0)
            break;
        if (!EscribirTodo(fd, bloque, leidos))
            return fallar(QString::fromLocal8Bit(std::strerror(errno)));
    }
    // mkstemp creates the file for its owner only, so the mode has to be set: the old file's
    // permission bits, or 0755 for a new one.
    const mode_t modo = existe ? (viejo.st_mode & 07777) : mode_t(0755);
    if (::fchmod(fd, modo) != 0 || ::fsync(fd) != 0)
        return fallar(QString::fromLocal8Bit(std::strerror(errno)));
    // The descriptor is not to be closed twice, so this failure does not go through fallar.
    if (::close(fd) != 0) {
        ::unlink(plantilla.constData());
        error = QStringLiteral("No se ha podido sustituir %1: %2").arg(destino, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // A rename keeps the old file alive for whoever runs it.
    if (::rename(plantilla.constData(), ruta.constData()) != 0) {
        // Kept because unlink may set errno itself.
        const int e = errno;
        ::unlink(plantilla.constData());
        error = QStringLiteral("No se ha podido sustituir %1: %2").arg(destino, QString::fromLocal8Bit(std::strerror(e)));
        return false;
    }
    // The folder's entry is made durable too.
    const QByteArray carpeta = QFile::encodeName(QFileInfo(destino).absolutePath());
    // The replacement is already in place, so trouble syncing the folder does not turn the result
    // into a failure.
    const int dfd = ::open(carpeta.constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}
