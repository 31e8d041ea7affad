/*
 * Checks how a private folder is obtained for the current user below a given base. A usual name
 * built from the effective user id is created with mode 0700, reused with its contents, or
 * narrowed if its permissions are wider. When something unsuitable holds that name, a different
 * folder must be returned and the occupant left alone. Each case works in its own temporary base,
 * so none depends on another.
 */
#include "platform/os/CarpetaTemporal.h"

#include "platform/rtl/Exceptions.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// lstat does not follow links, so a link at the path gives its own mode and not its target's. The
// mask keeps the special bits as well, making a comparison with 0700 exact.
mode_t Modo(const QString& ruta)
{
    struct stat datos {};
    lstat(QFile::encodeName(ruta).constData(), &datos);
    return datos.st_mode & 07777;
}

// For user id 1000 this gives "quorix-1000" under the base, without the final slash that the
// tested function adds.
QString Habitual(const QTemporaryDir& base) { return base.filePath("quorix-" + QString::number(geteuid())); }

} // namespace

TEST(CarpetaTemporal, CreaYReutiliza)
{
    QTemporaryDir base;
    const QString carpeta = CrearCarpetaTemporalPrivada(base.path() + "/");
    EXPECT_EQ(carpeta, Habitual(base) + "/");
    EXPECT_EQ(Modo(carpeta), 0700u);
    QFile f(carpeta + "dato");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The base comes without its final slash this time and must give the same folder.
    EXPECT_EQ(CrearCarpetaTemporalPrivada(base.path()), carpeta);
    EXPECT_TRUE(QFile::exists(carpeta + "dato"));
}

TEST(CarpetaTemporal, PermisosAmpliosSeEstrechan)
{
    QTemporaryDir base;
    ASSERT_EQ(mkdir(QFile::encodeName(Habitual(base)).constData(), 0777), 0);
    // mkdir is subject to the umask (0777 under 022 becomes 0755); chmod makes the folder really
    // open to all.
    chmod(QFile::encodeName(Habitual(base)).constData(), 0777);
    EXPECT_EQ(CrearCarpetaTemporalPrivada(base.path()), Habitual(base) + "/");
    EXPECT_EQ(Modo(Habitual(base)), 0700u);
}

TEST(CarpetaTemporal, NombreOcupadoNoSeUsa)
{
    // A link planted under the usual name, a file, or someone else's folder.
    enum Ocupante { Enlace, Archivo, Ajena };
    for (Ocupante ocupante : {Enlace, Archivo, Ajena}) {
        QTemporaryDir base;
        QTemporaryDir destino;
        const QByteArray habitual = QFile::encodeName(Habitual(base));
        if (ocupante == Enlace) {
            ASSERT_EQ(symlink(QFile::encodeName(destino.path()).constData(), habitual.constData()), 0);
        } else if (ocupante == Archivo) {
            QFile f(Habitual(base));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        } else {
            if (geteuid() != 0)
                continue; // only root can hand a folder to another user
            ASSERT_EQ(mkdir(habitual.constData(), 0700), 0);
            ASSERT_EQ(chown(habitual.constData(), 65534, 65534), 0);
        }
        // Taken before the call, to detect a permission change that went through the link to its
        // target.
        const mode_t modoDestino = Modo(destino.path());
        const QString carpeta = CrearCarpetaTemporalPrivada(base.path());
        EXPECT_NE(carpeta, Habitual(base) + "/") << ocupante;
        EXPECT_TRUE(carpeta.startsWith(Habitual(base) + "-")) << ocupante;
        EXPECT_EQ(Modo(carpeta), 0700u) << ocupante;
        EXPECT_EQ(Modo(destino.path()), modoDestino) << ocupante;
        EXPECT_TRUE(QDir(destino.path()).isEmpty()) << ocupante;
    }
}

TEST(CarpetaTemporal, BaseInexistente)
{
    QTemporaryDir base;
    EXPECT_THROW(CrearCarpetaTemporalPrivada(base.filePath("no/existe")), EInOutError);
}
