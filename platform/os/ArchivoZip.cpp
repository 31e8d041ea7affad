/*
 * Counts the entries of a zip archive and extracts it into a folder in two passes. ExtraerZip
 * first puts every entry through RutaSegura and EsEnlace, keeping the accepted paths in a list
 * whose positions match the entry numbers; the second pass writes by that list. Names say nothing
 * of links already on the disk, so CarpetaDentro checks where each folder really lies before a
 * file is written into it. A failure in the second pass leaves the entries extracted before it in
 * place.
 */
#include "platform/os/ArchivoZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace {

using TZip = std::unique_ptr<zip_t, void (*)(zip_t*)>;

TZip Abrir(const QString& archivo)
{
    int codigo = 0;
    // A null pointer tells that the archive could not be opened; the reason in codigo is dropped.
    // zip_discard closes without writing anything back.
    return TZip(zip_open(QFile::encodeName(archivo).constData(), ZIP_RDONLY, &codigo), zip_discard);
}

// The entry's path under the folder with "/" separators, or empty when it
// could leave the folder.
QString RutaSegura(const QString& nombre)
{
    QString ruta = nombre;
    ruta.replace(u'\\', u'/');
    static const QRegularExpression unidad(QStringLiteral("^[A-Za-z]:"));
    if (ruta.isEmpty() || ruta.startsWith(u'/') || unidad.match(ruta).hasMatch())
        return QString();
    // Only a whole part equal to ".." is refused: "a/../b" is, "a..b" is not.
    for (const QString& parte : ruta.split(u'/', Qt::SkipEmptyParts))
        if (parte == QLatin1String(".."))
            return QString();
    return ruta;
}

bool EsEnlace(zip_t* zip, zip_uint64_t i)
{
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    if (zip_file_get_external_attributes(zip, i, 0, &sistema, &atributos) != 0)
        return false;
    // The high 16 bits hold the Unix mode: 0120777 masked with S_IFMT gives 0120000, a link.
    return sistema == ZIP_OPSYS_UNIX && ((atributos >> 16) & S_IFMT) == S_IFLNK;
}

// The permissions stored for the entry (read and execute bits only), or
// the default ones.
QFileDevice::Permissions Permisos(zip_t* zip, zip_uint64_t i)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                 QFileDevice::ReadOther;
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    // A single execute bit gives all three, and the other stored bits are ignored: 0750 becomes
    // 0755, 0600 becomes 0644.
    if (zip_file_get_external_attributes(zip, i, 0, &sistema, &atributos) == 0 && sistema == ZIP_OPSYS_UNIX &&
        ((atributos >> 16) & 0111))
        p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return p;
}

// The folder exists and, links resolved, still lies inside the root.
bool CarpetaDentro(const QString& carpeta, const QString& raiz)
{
    if (!QDir().mkpath(carpeta))
        return false;
    // Only an existing path has a canonical form, so the folder is made first.
    const QString real = QFileInfo(carpeta).canonicalFilePath();
    // The added "/" keeps siblings out: "/a/bc" starts with "/a/b" but is not inside it.
    return real == raiz || real.startsWith(raiz + u'/');
}

} // namespace

int EntradasZip(const QString& archivo)
{
    TZip zip = Abrir(archivo);
    return zip ? int(zip_get_num_entries(zip.get(), 0)) : -1;
}

bool ExtraerZip(const QString& archivo, const QString& carpeta, QString& error)
{
    const QString paquete = QFileInfo(archivo).fileName();
    TZip zip = Abrir(archivo);
    if (!zip) {
        error = QStringLiteral("El paquete %1 no es un archivo comprimido válido.").arg(paquete);
        return false;
    }
    const zip_int64_t total = zip_get_num_entries(zip.get(), 0);
    // Every entry is checked before the first is written.
    QStringList rutas;
    for (zip_int64_t i = 0; i < total; ++i) {
        const char* nombre = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        // An entry without a name becomes the empty text, which RutaSegura refuses.
        const QString texto = nombre ? QString::fromUtf8(nombre) : QString();
        const QString ruta = RutaSegura(texto);
        if (ruta.isEmpty() || EsEnlace(zip.get(), zip_uint64_t(i))) {
            error = QStringLiteral("El paquete %1 contiene una entrada no admitida («%2»): no se instala.")
                        .arg(paquete, texto);
            return false;
        }
        rutas << ruta;
    }
    if (!QDir().mkpath(carpeta)) {
        error = QStringLiteral("No se puede crear la carpeta %1.").arg(carpeta);
        return false;
    }
    const QString raiz = QFileInfo(carpeta).canonicalFilePath();
    for (zip_int64_t i = 0; i < total; ++i) {
        const QString& ruta = rutas.at(int(i));
        const QString destino = raiz + u'/' + ruta;
        if (ruta.endsWith(u'/')) {
            if (!CarpetaDentro(destino, raiz)) {
                error = QStringLiteral("No se puede crear la carpeta %1.").arg(destino);
                return false;
            }
            continue;
        }
        const QFileInfo info(destino);
        // The parent folder is made here too, as an archive need not have entries for its folders.
        // A link standing at the destination is refused because writing through it could land
        // elsewhere.
        if (!CarpetaDentro(info.path(), raiz) || info.isSymLink() || info.isDir()) {
            error = QStringLiteral("No se puede escribir %1 dentro de %2.").arg(ruta, carpeta);
            return false;
        }
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entrada(zip_fopen_index(zip.get(), zip_uint64_t(i), 0),
                                                                  zip_fclose);
        // Written beside and renamed: a cut leaves the old file, never half a new one.
        QSaveFile salida(destino);
        if (!entrada || !salida.open(QIODevice::WriteOnly)) {
            error = QStringLiteral("No se puede extraer %1 del paquete %2.").arg(ruta, paquete);
            return false;
        }
        char bloque[65536];
        zip_int64_t leidos = 0;
        while ((leidos = zip_fread(entrada.get(), bloque, sizeof bloque)) > 0)
            if (salida.write(bloque, leidos) != leidos)
                break;
        // A short write leaves leidos above zero; commit reports it, since QSaveFile remembers the
        // write error. Returning without a commit discards the temporary. The mode is set before
        // the rename, so the file appears with it.
        if (leidos < 0 || !salida.setPermissions(Permisos(zip.get(), zip_uint64_t(i))) || !salida.commit()) {
            error = QStringLiteral("No se puede extraer %1 del paquete %2.").arg(ruta, paquete);
            return false;
        }
    }
    return true;
}
