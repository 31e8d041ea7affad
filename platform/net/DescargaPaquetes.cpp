/*
 * Fetches files with libcurl into a local file opened for appending and accepts a package only
 * once its Ed25519 signature has been verified with OpenSSL. DescargarPaqueteFirmado drives the
 * work: DescargarArchivo brings the package and then its signature, ComprobarFirma judges the
 * bytes on disk, and a rename gives the package its final name. Transferir does a single transfer
 * and tells DescargarArchivo whether it succeeded, failed, or must start again from zero. The size
 * of the partial file is the only record of progress between runs, so a failed transfer leaves it
 * in place.
 */
#include "platform/net/DescargaPaquetes.h"

#include "platform/os/CurlDinamico.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

// Shared by Transferir and the Escribir callback during one easy_perform; it lives on Transferir's
// stack. Both limite and escritos count the bytes of this transfer only, and a limite of zero or
// less turns the size check off.
struct TEscritura {
    QFile* archivo;
    const TCurlDinamico* f;
    CURL* curl;
    bool http;
    qint64 limite;
    qint64 escritos = 0;
    bool excedido = false;
    bool fallo = false;
};

// Called by libcurl for each block received. Returning less than total makes libcurl abort the
// transfer, so the two flags record which of the reasons it was.
size_t Escribir(char* datos, size_t tam, size_t n, void* destino)
{
    auto* e = static_cast<TEscritura*>(destino);
    const size_t total = tam * n;
    if (e->http) {
        // An error page is not part of the file.
        long estado = 0;
        e->f->easy_getinfo(e->curl, CURLINFO_RESPONSE_CODE, &estado);
        // Claiming the block as consumed lets the transfer end normally, and Transferir then
        // reports the status instead of a write error.
        if (estado != 200 && estado != 206)
            return total;
    }
    // Checked before writing, so the block that would pass the limit leaves no bytes in the file.
    if (e->limite > 0 && e->escritos + qint64(total) > e->limite) {
        e->excedido = true;
        return 0;
    }
    if (e->archivo->write(datos, qint64(total)) != qint64(total)) {
        e->fallo = true;
        return 0;
    }
    e->escritos += qint64(total);
    return total;
}

// SinReanudar means that what is on disk cannot be continued: DescargarArchivo empties the file
// and tries again, while Error ends the download at once.
enum class TResultado { Ok, Error, SinReanudar };

// Appends one transfer to archivo, asking the server for the bytes from desde on. The file must be
// open in append mode and hold exactly desde bytes, or the new data would not join up with the
// old.
TResultado Transferir(const TOrigenDescarga& origen, const QString& ruta, QFile& archivo, qint64 desde,
                      qint64 limite, QString& error)
{
    const QUrl url(DireccionDescarga(origen, ruta));
    const QString esquema = url.scheme().toLower();
    const bool http = esquema == QLatin1String("https");
    const bool ftp = esquema == QLatin1String("ftp") || esquema == QLatin1String("ftps");
    const bool local = esquema == QLatin1String("file");
    if (!url.isValid() || !(http || ftp || local) || (local && !url.host().isEmpty())) {
        error = QStringLiteral("El servidor de descargas debe ser una dirección https, ftp (con TLS) o file: %1")
                    .arg(origen.servidor);
        return TResultado::Error;
    }
    const TCurlDinamico* f = CurlDinamico(error);
    if (!f)
        return TResultado::Error;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(f->easy_init(), f->easy_cleanup);
    if (!curl) {
        error = QStringLiteral("No se ha podido preparar la descarga.");
        return TResultado::Error;
    }
    CURL* c = curl.get();
    const QByteArray direccion = url.toEncoded();
    char mensaje[CURL_ERROR_SIZE] = {};
    f->easy_setopt(c, CURLOPT_URL, direccion.constData());
    f->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,ftp,ftps,file");
    // Redirects are not followed: a 3xx answer over https falls through to the status check below
    // and ends as an error.
    f->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    f->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    f->easy_setopt(c, CURLOPT_ERRORBUFFER, mensaje);
    f->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // Less than one byte per second for 120 seconds ends the transfer. There is no limit on the
    // total time, so a large package on a slow line is not cut.
    f->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    f->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 120L);
    f->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    f->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray archivoCA = QFile::encodeName(origen.archivoCA);
    // CAINFO takes the place of libcurl's default authority file, so the system's certificate
    // folder is added, where it exists, to keep the usual authorities accepted.
    if (!origen.archivoCA.isEmpty()) {
        f->easy_setopt(c, CURLOPT_CAINFO, archivoCA.constData());
        if (QFileInfo(QStringLiteral("/etc/ssl/certs")).isDir())
            f->easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
    // The account goes only where the connection is encrypted: ftp must
    // switch to TLS before the login, or nothing is sent.
    if (ftp)
        f->easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    const QByteArray usuario = origen.usuario.toUtf8();
    const QByteArray clave = origen.clave.toUtf8();
    if (!local && (!usuario.isEmpty() || !clave.isEmpty())) {
        f->easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        f->easy_setopt(c, CURLOPT_PASSWORD, clave.constData());
    }
    if (desde > 0)
        f->easy_setopt(c, CURLOPT_RESUME_FROM_LARGE, curl_off_t(desde));
    TEscritura escritura{&archivo, f, c, http, limite > 0 ? limite - desde : 0};
    f->easy_setopt(c, CURLOPT_WRITEFUNCTION, &Escribir);
    f->easy_setopt(c, CURLOPT_WRITEDATA, &escritura);

    const CURLcode rc = f->easy_perform(c);
    long estado = 0;
    f->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &estado);
    const QString nombre = QFileInfo(url.path()).fileName();
    // The flags are looked at before rc, because a stop asked for by Escribir reaches rc only as a
    // generic write error.
    if (escritura.excedido) {
        error = QStringLiteral("El archivo %1 es mayor de lo admitido.").arg(nombre);
        return TResultado::Error;
    }
    if (escritura.fallo) {
        error = QStringLiteral("No se puede escribir %1: %2").arg(archivo.fileName(), archivo.errorString());
        return TResultado::Error;
    }
    if (rc == CURLE_RANGE_ERROR || rc == CURLE_BAD_DOWNLOAD_RESUME)
        return TResultado::SinReanudar;
    if (rc != CURLE_OK) {
        // libcurl does not fill the message buffer for every failure; when it is empty the numeric
        // code is shown.
        const QString detalle = mensaje[0] ? QString::fromUtf8(mensaje) : QStringLiteral("código %1").arg(int(rc));
        error = QStringLiteral("No se ha podido descargar %1 de %2: %3").arg(nombre, url.host(), detalle);
        return TResultado::Error;
    }
    // A resumed file that was already whole is answered "range not satisfiable".
    if (http && !(estado == 200 || estado == 206 || (estado == 416 && desde > 0))) {
        error = QStringLiteral("No se ha podido descargar %1 de %2: respuesta %3").arg(nombre, url.host()).arg(estado);
        return TResultado::Error;
    }
    // A plain 200 to a resumed request carries the file from its first byte; appended to the old
    // part it would repeat the beginning, so the caller has to start over.
    if (http && estado == 200 && desde > 0)
        return TResultado::SinReanudar;
    return TResultado::Ok;
}

// Returns the raw signature, or nothing when the text is not strict base64; ComprobarFirma then
// refuses it by its length. The two forms cannot be confused: 64 bytes in base64 take 88
// characters, or 86 without padding.
QByteArray LeerFirma(const QByteArray& datos)
{
    if (datos.size() == 64)
        return datos;
    const auto base64 = QByteArray::fromBase64Encoding(datos.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    return base64 ? *base64 : QByteArray();
}

} // namespace

QString DireccionDescarga(const TOrigenDescarga& origen, const QString& ruta)
{
    QString base = origen.servidor.trimmed();
    while (base.endsWith(u'/'))
        base.chop(1);
    return ruta.startsWith(u'/') ? base + ruta : base + u'/' + ruta;
}

bool DescargarArchivo(const TOrigenDescarga& origen, const QString& ruta, const QString& destino, QString& error,
                      qint64 limite)
{
    // The second round runs only after SinReanudar, with the file emptied, so it asks for the
    // whole file.
    for (int intento = 0; intento < 2; ++intento) {
        QFile archivo(destino);
        if (!archivo.open(QIODevice::WriteOnly | QIODevice::Append)) {
            error = QStringLiteral("No se puede escribir %1: %2").arg(destino, archivo.errorString());
            return false;
        }
        const qint64 desde = archivo.size();
        const TResultado r = Transferir(origen, ruta, archivo, desde, limite, error);
        if (r == TResultado::Ok) {
            // QFile buffers its writes, so a full disk may show up only here; without this check a
            // truncated file would count as downloaded.
            if (!archivo.flush()) {
                error = QStringLiteral("No se puede escribir %1: %2").arg(destino, archivo.errorString());
                return false;
            }
            return true;
        }
        if (r == TResultado::Error)
            return false;
        // The server would not continue: what is there is dropped and the file fetched whole.
        if (!archivo.resize(0)) {
            error = QStringLiteral("No se puede escribir %1: %2").arg(destino, archivo.errorString());
            return false;
        }
    }
    error = QStringLiteral("El servidor no permite continuar la descarga de %1.").arg(QFileInfo(destino).fileName());
    return false;
}

bool ComprobarFirma(const QString& archivo, const QByteArray& firma, const QString& archivoClave, QString& error)
{
    const QString nombre = QFileInfo(archivo).fileName();
    QFile clave(archivoClave);
    if (archivoClave.isEmpty() || !clave.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("No se puede leer la clave pública de las descargas: %1").arg(archivoClave);
        return false;
    }
    const QByteArray pem = clave.readAll();
    // The BIO reads straight from pem without copying it, so pem must outlive it.
    std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> llave(
        bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    // Other key types are turned away here, since the 64-byte length and the null digest used
    // below fit Ed25519.
    if (!llave || EVP_PKEY_get_base_id(llave.get()) != EVP_PKEY_ED25519) {
        error = QStringLiteral("La clave pública de las descargas no es una clave Ed25519 válida: %1").arg(archivoClave);
        return false;
    }
    const QByteArray bytesFirma = LeerFirma(firma);
    QFile datos(archivo);
    if (!datos.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("No se puede leer %1: %2").arg(archivo, datos.errorString());
        return false;
    }
    // Ed25519 signs the whole message in one pass: the file is mapped, not copied.
    const qint64 tam = datos.size();
    // An empty file cannot be mapped; a non-null pointer with length 0 stands in, so its signature
    // is still checked.
    const uchar* bytes = tam > 0 ? datos.map(0, tam) : reinterpret_cast<const uchar*>("");
    if (!bytes) {
        error = QStringLiteral("No se puede leer %1: %2").arg(archivo, datos.errorString());
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 does its own hashing, hence the null digest. OpenSSL answers 1 only for a match and
    // zero or a negative number otherwise, so the comparison must be with 1 and not a plain truth
    // test.
    const bool valida = bytesFirma.size() == 64 && ctx &&
                        EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, llave.get()) == 1 &&
                        EVP_DigestVerify(ctx.get(), reinterpret_cast<const uchar*>(bytesFirma.constData()),
                                         size_t(bytesFirma.size()), bytes, size_t(tam)) == 1;
    if (!valida) {
        error = QStringLiteral("La firma del paquete %1 no es válida: no se instala.").arg(nombre);
        return false;
    }
    return true;
}

bool DescargarPaqueteFirmado(const TOrigenDescarga& origen, const QString& ruta, const QString& destino,
                             const QString& archivoClave, QString& error)
{
    // Without a key nothing can be checked, so nothing is fetched.
    if (archivoClave.isEmpty()) {
        error = QStringLiteral("No hay clave pública configurada para comprobar las descargas: no se descarga nada.");
        return false;
    }
    const QString parcial = destino + QStringLiteral(".part");
    const QString firma = destino + QStringLiteral(".sig");
    // A finished package of an earlier run may be out of date: it is fetched again.
    for (const QString& viejo : {destino, firma})
        if (QFileInfo::exists(viejo) && !QFile::remove(viejo)) {
            error = QStringLiteral("No se puede borrar %1.").arg(viejo);
            return false;
        }
    // A ".part" of an earlier run may belong to another edition of the
    // package: when what it grows into does not check out, the package is
    // fetched once more from the start.
    const bool continuado = QFileInfo(parcial).size() > 0;
    // Two rounds at most. With a continued ".part", a failed check at intento 0 deletes it and
    // fetches everything again; a failure at intento 1, or of a part begun in this run, is final.
    for (int intento = 0;; ++intento) {
        if (!DescargarArchivo(origen, ruta, parcial, error)) {
            // Nothing fetched leaves nothing to continue.
            if (QFileInfo(parcial).size() == 0)
                QFile::remove(parcial);
            return false;
        }
        // Fetched after the package and limited to 4096 bytes. If this fails, the package's
        // ".part" stays, and the next run can continue from it.
        const bool firmaLeida = DescargarArchivo(origen, ruta + QStringLiteral(".sig"), firma, error, 4096);
        QByteArray bytesFirma;
        if (firmaLeida) {
            QFile f(firma);
            if (f.open(QIODevice::ReadOnly))
                bytesFirma = f.readAll();
        }
        // Removed whatever the outcome, since DescargarArchivo appends: a leftover would be
        // continued in the next round instead of fetched anew.
        QFile::remove(firma);
        if (!firmaLeida)
            return false;
        if (ComprobarFirma(parcial, bytesFirma, archivoClave, error))
            break;
        // Continuing a file that does not check out would never mend it.
        QFile::remove(parcial);
        if (!continuado || intento > 0)
            return false;
    }
    // QFile::rename does not overwrite an existing file, which is why destino was removed at the
    // start.
    if (!QFile::rename(parcial, destino)) {
        error = QStringLiteral("No se puede renombrar %1.").arg(parcial);
        return false;
    }
    return true;
}
