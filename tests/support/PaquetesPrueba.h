/*
 * Produces the three parts of a signed download: the archive's bytes, a signature over them and
 * the public key file that verifies it. CrearZip writes through a temporary file and returns its
 * content, which Firmar can sign; GuardarPublica saves the matching key. Errors are not thrown but
 * come back as an empty array or false, so callers have to check.
 */
#pragma once
// Test packages: zip archives built entry by entry (links and odd names
// included) and Ed25519 key pairs that sign them, as the download server's
// publisher would.
#include <QByteArray>
#include <QTemporaryDir>
#include <QFile>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zip.h>

#include <memory>
#include <sys/stat.h>
#include <utility>
#include <vector>

struct TEntradaZip {
    QByteArray nombre;
    // The content of a file or the target path of a link; not used for a folder.
    QByteArray datos;
    enum class TTipo { Archivo, Carpeta, Enlace } tipo = TTipo::Archivo;
    unsigned modo = 0644;
};

// The bytes of a zip archive holding those entries, in order.
inline QByteArray CrearZip(const std::vector<TEntradaZip>& entradas)
{
    QTemporaryDir carpeta;
    const QByteArray ruta = QFile::encodeName(carpeta.filePath(QStringLiteral("paquete.zip")));
    int codigo = 0;
    zip_t* zip = zip_open(ruta.constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    if (!zip)
        return {};
    for (const TEntradaZip& e : entradas) {
        zip_int64_t i = -1;
        if (e.tipo == TEntradaZip::TTipo::Carpeta) {
            i = zip_dir_add(zip, e.nombre.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // The last argument, 0, leaves the buffer with the caller. libzip reads it in
            // zip_close, so entradas must stay unchanged until then.
            zip_source_t* fuente = zip_source_buffer(zip, e.datos.constData(), zip_uint64_t(e.datos.size()), 0);
            i = zip_file_add(zip, e.nombre.constData(), fuente, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // A successful add takes over the source; after a failed one it is still ours to free.
            if (i < 0)
                zip_source_free(fuente);
        }
        if (i >= 0) {
            const unsigned tipo = e.tipo == TEntradaZip::TTipo::Enlace ? S_IFLNK
                                  : e.tipo == TEntradaZip::TTipo::Carpeta ? S_IFDIR
                                                                           : S_IFREG;
            // Unix mode bits go in the upper half: a plain file with 0644 is 0100644, or 0x81A4,
            // stored as 0x81A40000.
            zip_file_set_external_attributes(zip, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (tipo | e.modo) << 16);
        }
    }
    // The archive is written here, and a failed close leaves the handle open, so it has to be
    // discarded.
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return {};
    }
    QFile archivo(QString::fromLocal8Bit(ruta));
    QByteArray bytes;
    if (archivo.open(QIODevice::ReadOnly))
        bytes = archivo.readAll();
    archivo.remove();
    return bytes;
}

// An Ed25519 key pair: signs data and writes its public half as PEM.
class TClaveFirma {
public:
    TClaveFirma()
    {
        std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                     EVP_PKEY_CTX_free);
        EVP_PKEY* llave = nullptr;
        if (ctx && EVP_PKEY_keygen_init(ctx.get()) == 1)
            EVP_PKEY_keygen(ctx.get(), &llave);
        m_llave.reset(llave);
    }
    QByteArray Firmar(const QByteArray& datos) const
    {
        std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
        // An Ed25519 signature is 64 bytes long.
        unsigned char firma[64];
        size_t n = sizeof firma;
        // No digest is named because Ed25519 does its own hashing and signs the whole message in
        // one call.
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_llave.get()) != 1 ||
            EVP_DigestSign(ctx.get(), firma, &n, reinterpret_cast<const unsigned char*>(datos.constData()),
                           size_t(datos.size())) != 1)
            return {};
        return QByteArray(reinterpret_cast<const char*>(firma), qsizetype(n));
    }
    bool GuardarPublica(const QString& archivo) const
    {
        std::unique_ptr<BIO, int (*)(BIO*)> bio(BIO_new(BIO_s_mem()), BIO_free);
        if (PEM_write_bio_PUBKEY(bio.get(), m_llave.get()) != 1)
            return false;
        char* datos = nullptr;
        // datos points into memory owned by bio, so it is written out before bio is freed.
        const long n = BIO_get_mem_data(bio.get(), &datos);
        QFile f(archivo);
        return f.open(QIODevice::WriteOnly) && f.write(datos, n) == n;
    }

private:
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> m_llave{nullptr, EVP_PKEY_free};
};
