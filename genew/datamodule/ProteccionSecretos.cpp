/*
 * Encrypts text values with AES-256-GCM under a key kept in a file of the installation, and
 * decrypts them again. A protected value is a marker followed by the Base64 of nonce, ciphertext
 * and tag; the decrypting side cuts the bytes at the same fixed sizes. Both directions get the key
 * through ClaveInstalacion, but only protecting may create the file. A value can therefore be read
 * back only with the key file it was protected under. Protecting reports failure with an
 * exception, unprotecting with an empty result and an optional message.
 */
#include "genew/datamodule/ProteccionSecretos.h"

#include "genew/common/VariablesGlobales.h"

#include <QDir>
#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These three sizes define the stored layout as well as the cipher parameters; changing one makes
// values already stored unreadable.
constexpr int BytesClave = 32;
constexpr int BytesNonce = 12;
constexpr int BytesEtiqueta = 16;

// Wipes the key bytes when it goes out of scope.
struct TClave {
    // Do not share this array: data() detaches from a shared buffer, so the wipe would clear a
    // fresh copy and leave the key in memory.
    QByteArray Bytes;
    ~TClave()
    {
        if (!Bytes.isEmpty())
            OPENSSL_cleanse(Bytes.data(), static_cast<size_t>(Bytes.size()));
    }
};

QString ErrorSistema(int Codigo) { return QString::fromLocal8Bit(std::strerror(Codigo)); }

// NoExiste is kept apart from Fallida because only a missing file may lead to a new key.
enum class TLectura { Leida, NoExiste, Fallida };

TLectura LeerClave(const QString& Ruta, TClave& Clave, QString& Error)
{
    const int fd = ::open(QFile::encodeName(Ruta).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, since later calls may overwrite errno.
        const int codigo = errno;
        if (codigo == ENOENT)
            return TLectura::NoExiste;
        Error = QStringLiteral("No se puede leer el archivo de clave de la instalación %1: %2")
                    .arg(Ruta, ErrorSistema(codigo));
        return TLectura::Fallida;
    }
    // One byte more than the key is requested, so that a file that is too long shows: 33 bytes
    // read is rejected just like 31.
    Clave.Bytes.resize(BytesClave + 1);
    qsizetype leidos = 0;
    while (leidos < Clave.Bytes.size()) {
        const ssize_t n = ::read(fd, Clave.Bytes.data() + leidos, static_cast<size_t>(Clave.Bytes.size() - leidos));
        // A read interrupted by a signal is retried; end of file or another error ends the loop.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        leidos += n;
    }
    ::close(fd);
    if (leidos != BytesClave) {
        Error = QStringLiteral("El archivo de clave de la instalación %1 no es válido.").arg(Ruta);
        return TLectura::Fallida;
    }
    Clave.Bytes.resize(BytesClave);
    return TLectura::Leida;
}

// write may take fewer bytes than asked, so it is repeated from where it stopped. After a failed
// write errno is left for the caller's message.
bool EscribirTodo(int Fd, const QByteArray& Datos)
{
    qsizetype escritos = 0;
    while (escritos < Datos.size()) {
        const ssize_t n = ::write(Fd, Datos.constData() + escritos, static_cast<size_t>(Datos.size() - escritos));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        escritos += n;
    }
    return true;
}

// The key of the installation; with Crear a missing file is made: written
// whole under a private temporary name, then linked to its name, which
// fails when another process got there first (its key is then the one).
bool ClaveInstalacion(bool Crear, TClave& Clave, QString& Error)
{
    const QString ruta = ArchivoClaveSecretos();
    const TLectura lectura = LeerClave(ruta, Clave, Error);
    if (lectura == TLectura::Leida)
        return true;
    // A key file that exists but cannot be read or has the wrong size is not replaced: a new key
    // would make every value protected under the old one undecipherable.
    if (lectura == TLectura::Fallida)
        return false;
    if (!Crear) {
        Error = QStringLiteral("No existe el archivo de clave de la instalación %1.").arg(ruta);
        return false;
    }

    Clave.Bytes.resize(BytesClave);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(Clave.Bytes.data()), BytesClave) != 1) {
        Error = QStringLiteral("No se ha podido generar la clave de la instalación.");
        return false;
    }
    // The temporary file lies in the same folder as the key because a hard link cannot cross file
    // systems. mkstemp writes the real name over the X's, so temporal is the name to link and
    // unlink afterwards.
    QByteArray temporal = QFile::encodeName(ruta) + ".XXXXXX";
    const int fd = ::mkstemp(temporal.data());
    if (fd < 0) {
        const int codigo = errno;
        Error = QStringLiteral("No se puede crear el archivo de clave de la instalación %1: %2")
                    .arg(ruta, ErrorSistema(codigo));
        return false;
    }
    // The data is flushed to disk before the file gets its final name, so that name does not
    // appear with a half-written key. errno is saved before close and unlink can change it.
    const bool escrito = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && EscribirTodo(fd, Clave.Bytes) && ::fsync(fd) == 0;
    const int errorEscritura = errno;
    ::close(fd);
    if (!escrito) {
        ::unlink(temporal.constData());
        Error = QStringLiteral("No se puede crear el archivo de clave de la instalación %1: %2")
                    .arg(ruta, ErrorSistema(errorEscritura));
        return false;
    }
    // Unlike rename, link does not overwrite an existing file. Removing the temporary name
    // afterwards leaves the contents reachable under ruta.
    const bool enlazado = ::link(temporal.constData(), QFile::encodeName(ruta).constData()) == 0;
    const int errorEnlace = errno;
    ::unlink(temporal.constData());
    if (enlazado)
        return true;
    // Another process created the file after the first read. The key generated here is dropped and
    // the one on disk is loaded over it, so both processes use the same key.
    if (errorEnlace == EEXIST)
        return LeerClave(ruta, Clave, Error) == TLectura::Leida;
    Error = QStringLiteral("No se puede crear el archivo de clave de la instalación %1: %2")
                .arg(ruta, ErrorSistema(errorEnlace));
    return false;
}

using TContexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The const overload reads in place; the other detaches a shared array before OpenSSL writes into
// it.
const unsigned char* Bytes(const QByteArray& Datos) { return reinterpret_cast<const unsigned char*>(Datos.constData()); }
unsigned char* Bytes(QByteArray& Datos) { return reinterpret_cast<unsigned char*>(Datos.data()); }

// The mark is authenticated with the text, so it cannot be moved onto another value.
QByteArray DatosAsociados() { return MarcaSecretoProtegido.toLatin1(); }

} // namespace

// With no DirectorioTrabajo the path follows the current folder, so starting elsewhere means
// looking for another key file.
QString ArchivoClaveSecretos()
{
    QString carpeta = DirectorioTrabajo.isEmpty() ? QDir::currentPath() : DirectorioTrabajo;
    if (!carpeta.endsWith(u'/'))
        carpeta += u'/';
    return carpeta + QStringLiteral("ZAVUVO.KEY");
}

bool EsSecretoProtegido(const QString& Valor) { return Valor.startsWith(MarcaSecretoProtegido); }

QString ProtegerSecreto(const QString& Valor)
{
    // Marked values come back unchanged, so protecting twice does not encrypt twice. An empty
    // value stays empty and needs no key.
    if (Valor.isEmpty() || EsSecretoProtegido(Valor))
        return Valor;
    TClave clave;
    QString error;
    if (!ClaveInstalacion(true, clave, error))
        throw EProteccionSecreto(QStringLiteral("No se puede proteger la clave de acceso. ") + error);

    const QByteArray claro = Valor.toUtf8();
    // GCM must not reuse a nonce under the same key, so each call draws a new one; the same text
    // thus gives a different result each time.
    QByteArray nonce(BytesNonce, '\0');
    QByteArray cifrado(claro.size(), '\0');
    QByteArray etiqueta(BytesEtiqueta, '\0');
    TContexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const QByteArray asociados = DatosAsociados();
    int n = 0, final = 0;
    // The order matters: cipher, nonce length, then key and nonce, then the associated data (null
    // output), then the text. The tag can be fetched only after the final step. The first failure
    // skips the rest.
    const bool ok = ctx && RAND_bytes(Bytes(nonce), BytesNonce) == 1
                    && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
                    && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, BytesNonce, nullptr) == 1
                    && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(clave.Bytes), Bytes(nonce)) == 1
                    && EVP_EncryptUpdate(ctx.get(), nullptr, &n, Bytes(asociados),
                                         static_cast<int>(asociados.size())) == 1
                    && EVP_EncryptUpdate(ctx.get(), Bytes(cifrado), &n, Bytes(claro), static_cast<int>(claro.size())) == 1
                    && EVP_EncryptFinal_ex(ctx.get(), Bytes(cifrado) + n, &final) == 1
                    && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, BytesEtiqueta, Bytes(etiqueta)) == 1;
    if (!ok)
        throw EProteccionSecreto(QStringLiteral("No se puede proteger la clave de acceso: error de cifrado."));
    // A 5-byte text gives 12 + 5 + 16 = 33 bytes, that is 44 Base64 characters after the marker.
    return MarcaSecretoProtegido + QString::fromLatin1((nonce + cifrado + etiqueta).toBase64());
}

QString DesprotegerSecreto(const QString& Valor, QString* Error)
{
    // Text without the marker is taken as plain and returned as it is, without touching the key
    // file.
    if (!EsSecretoProtegido(Valor))
        return Valor;
    // Error may be null. It is written only on failure, so the caller should clear it beforehand
    // if it tests it afterwards.
    const auto fallo = [Error](const QString& Motivo) {
        if (Error)
            *Error = Motivo;
        return QString();
    };
    const auto decodificado = QByteArray::fromBase64Encoding(Valor.mid(MarcaSecretoProtegido.size()).toLatin1(),
                                                             QByteArray::AbortOnBase64DecodingErrors);
    // Fewer than 28 bytes cannot hold nonce and tag, and the length computed for the ciphertext
    // below would be negative.
    if (!decodificado || decodificado.decoded.size() < BytesNonce + BytesEtiqueta)
        return fallo(QStringLiteral("La clave de acceso protegida está dañada."));
    const QByteArray& datos = decodificado.decoded;
    TClave clave;
    QString error;
    // No key is created here, since a new one could not decrypt an existing value.
    if (!ClaveInstalacion(false, clave, error))
        return fallo(QStringLiteral("La clave de acceso protegida no se puede descifrar. ") + error);

    const QByteArray nonce = datos.left(BytesNonce);
    const QByteArray cifrado = datos.mid(BytesNonce, datos.size() - BytesNonce - BytesEtiqueta);
    QByteArray etiqueta = datos.right(BytesEtiqueta);
    QByteArray claro(cifrado.size(), '\0');
    TContexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    const QByteArray asociados = DatosAsociados();
    int n = 0, final = 0;
    // The expected tag has to be set before the final step, which compares it; until that succeeds
    // the contents of claro are unverified.
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
                    && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, BytesNonce, nullptr) == 1
                    && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(clave.Bytes), Bytes(nonce)) == 1
                    && EVP_DecryptUpdate(ctx.get(), nullptr, &n, Bytes(asociados),
                                         static_cast<int>(asociados.size())) == 1
                    && EVP_DecryptUpdate(ctx.get(), Bytes(claro), &n, Bytes(cifrado), static_cast<int>(cifrado.size())) == 1
                    && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, BytesEtiqueta, Bytes(etiqueta)) == 1
                    && EVP_DecryptFinal_ex(ctx.get(), Bytes(claro) + n, &final) == 1;
    if (!ok) {
        // The update step may already have written decrypted bytes before the tag was rejected;
        // they are wiped, not returned.
        OPENSSL_cleanse(claro.data(), static_cast<size_t>(claro.size()));
        return fallo(QStringLiteral("La clave de acceso protegida no se puede descifrar con la clave de esta "
                                    "instalación (%1).")
                         .arg(ArchivoClaveSecretos()));
    }
    const QString resultado = QString::fromUtf8(claro);
    // The text has been converted to its own QString by now, so wiping the UTF-8 buffer does not
    // affect the result.
    OPENSSL_cleanse(claro.data(), static_cast<size_t>(claro.size()));
    return resultado;
}
