// Zip extraction: what lands where, and archives refused whole because an
// entry could write outside the target folder.
#include "platform/os/ArchivoZip.h"

#include "support/PaquetesPrueba.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TTipo = TEntradaZip::TTipo;

// Returns the path it was given, so a call can stand directly where a path is needed. The file is
// closed when f goes out of scope, so the data is on disk before the caller uses the path. A
// failed open is reported without stopping the test.
QString Escribir(const QString& ruta, const QByteArray& datos)
{
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
    f.write(datos);
    return ruta;
}

// A file that cannot be opened gives a marker text instead of empty data, so a missing file never
// compares equal to an empty one.
QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

// Every file and link under the folder, relative, sorted.
QStringList Contenido(const QString& carpeta)
{
    QStringList r;
    // System also lists links whose target is missing, and Hidden the dot files, so a stray write
    // of either kind shows up. Folders are left out: an empty one needs a check of its own.
    QDirIterator it(carpeta, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        r << QDir(carpeta).relativeFilePath(it.next());
    // The iterator promises no order; sorting lets callers compare with a fixed list.
    r.sort();
    return r;
}

TEST(ArchivoZip, ExtraeConCarpetasYSobrescribe)
{
    QTemporaryDir d;
    const QString destino = d.filePath("programa");
    QDir().mkpath(destino + "/ayuda");
    Escribir(destino + "/ayuda/indice.html", "viejo");
    Escribir(destino + "/otro.txt", "queda");
    // The second entry replaces a file already there, and "bin\\aux.sh" must land as bin/aux.sh
    // although no entry creates bin.
    const QString zip = Escribir(d.filePath("p.zip"), CrearZip({
                                                          {"ayuda/", {}, TTipo::Carpeta, 0755},
                                                          {"ayuda/indice.html", "nuevo"},
                                                          {"bin\\aux.sh", "#!/bin/sh\n", TTipo::Archivo, 0755},
                                                          {"vacia/", {}, TTipo::Carpeta, 0755},
                                                      }));
    // Folder entries count too: two folders and two files.
    EXPECT_EQ(EntradasZip(zip), 4);
    QString error;
    ASSERT_TRUE(ExtraerZip(zip, destino, error)) << error.toStdString();
    // otro.txt is not in the archive and must survive. vacia is absent because the listing skips
    // folders.
    EXPECT_EQ(Contenido(destino), QStringList({"ayuda/indice.html", "bin/aux.sh", "otro.txt"}));
    EXPECT_EQ(Leer(destino + "/ayuda/indice.html"), "nuevo");
    EXPECT_TRUE(QFileInfo(destino + "/vacia").isDir());
    EXPECT_TRUE(QFileInfo(destino + "/bin/aux.sh").isExecutable()) << "a program keeps its execute bit";
    EXPECT_FALSE(QFileInfo(destino + "/ayuda/indice.html").isExecutable());
}

TEST(ArchivoZip, LoQueNoEsUnArchivo)
{
    QTemporaryDir d;
    const struct {
        const char* nombre;
        QByteArray datos;
        int entradas;
    } casos[] = {
        {"texto.zip", "no soy un zip", -1},
        {"vacio.zip", "", -1},
        {"sinentradas.zip", CrearZip({}), 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QString zip = Escribir(d.filePath(c.nombre), c.datos);
        // An empty archive may be stored as an empty file: either way nothing to extract.
        EXPECT_LE(EntradasZip(zip), 0);
        // Just the sign of entradas matters: a negative one demands a failed extraction with a
        // reason, while for zero no extraction is tried.
        if (c.entradas < 0) {
            QString error;
            EXPECT_FALSE(ExtraerZip(zip, d.filePath("destino"), error));
            EXPECT_FALSE(error.isEmpty());
        }
    }
    EXPECT_EQ(EntradasZip(d.filePath("no-existe.zip")), -1);
}

TEST(ArchivoZip, UnaEntradaPeligrosaRechazaElPaqueteEntero)
{
    // Each name leaves the target in its own way. "ayuda/../../fuera.txt" goes down one folder and
    // up two, ending one above the target, so looking at the start of a name is not enough. The
    // backslash forms must be judged as separators on every platform, and "C:fuera.txt" has a
    // drive but no separator at all.
    const struct {
        const char* caso;
        TEntradaZip entrada;
    } casos[] = {
        {"sube", {"../fuera.txt", "x"}},
        {"sube en medio", {"ayuda/../../fuera.txt", "x"}},
        {"sube con barra invertida", {"ayuda\\..\\..\\fuera.txt", "x"}},
        {"absoluta", {"/tmp/quorix_fuera.txt", "x"}},
        {"absoluta de Windows", {"\\fuera.txt", "x"}},
        {"unidad", {"C:fuera.txt", "x"}},
        {"unidad con barra", {"c:/fuera.txt", "x"}},
        {"enlace", {"enlace", "/etc/passwd", TTipo::Enlace, 0777}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir d;
        const QString destino = d.filePath("programa");
        // The harmless entry comes first: nothing of it may be written either.
        const QString zip =
            Escribir(d.filePath("p.zip"), CrearZip({{"primero.txt", "antes"}, c.entrada, {"ultimo.txt", "despues"}}));
        // Proves that the archive itself can be read, so the refusal below comes from the entry
        // and not from a damaged file.
        ASSERT_EQ(EntradasZip(zip), 3);
        QString error;
        EXPECT_FALSE(ExtraerZip(zip, destino, error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.entrada.nombre))) << error.toStdString();
        // Lists the parent of the target, so that a file written by "../fuera.txt" would appear
        // beside p.zip.
        EXPECT_EQ(Contenido(d.path()), QStringList("p.zip")) << "nothing written, inside or out";
        // The absolute path lies outside the temporary folder, where the listing above cannot see
        // it.
        EXPECT_FALSE(QFileInfo::exists("/tmp/quorix_fuera.txt"));
    }
}

TEST(ArchivoZip, UnaCarpetaEnlazadaFueraNoSeSigue)
{
    // The target holds a link to a folder elsewhere: an entry through it
    // would write outside.
    QTemporaryDir d;
    const QString destino = d.filePath("programa");
    QDir().mkpath(destino);
    QDir().mkpath(d.filePath("fuera"));
    // The entry name is harmless by itself; what makes it dangerous is this link already on disk,
    // so checking names alone would let it through.
    ASSERT_TRUE(QFile::link(d.filePath("fuera"), destino + "/ayuda"));
    const QString zip = Escribir(d.filePath("p.zip"), CrearZip({{"ayuda/indice.html", "x"}}));
    QString error;
    EXPECT_FALSE(ExtraerZip(zip, destino, error));
    EXPECT_TRUE(Contenido(d.filePath("fuera")).isEmpty());
}

} // namespace
