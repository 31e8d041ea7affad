// Fetching signed packages: the signature decides, transfers resume from
// their ".part", finished files are fetched anew, the account travels only
// over TLS. Only loopback servers and local folders are used.
#include "platform/net/DescargaPaquetes.h"

#include "support/PaquetesPrueba.h"
#include "support/ServidorDescargasPrueba.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray Leer(const QString& ruta)
{
    QFile f(ruta);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

// Creates the folder when needed and replaces an existing file. A failed ASSERT here leaves only
// this function; the calling test goes on.
void Escribir(const QString& ruta, const QByteArray& datos)
{
    QDir().mkpath(QFileInfo(ruta).path());
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
    f.write(datos);
}

// Repeats a to z, so the same n gives the same bytes and a shorter result is a prefix of a longer
// one.
QByteArray Contenido(int n)
{
    QByteArray datos;
    for (int i = 0; i < n; ++i)
        datos += char('a' + i % 26);
    return datos;
}

// The same packages from a local folder and from the https server.
class Descarga : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks the source: true for the https server with an account and its own CA
    // file, false for a "servidor" folder given as a file URL. Downloads go to a separate
    // "bajadas" folder, so whatever is found there was left by a download or put there by the
    // test.
    void SetUp() override
    {
        ASSERT_TRUE(clave.GuardarPublica(d.filePath("publica.pem")));
        llave = d.filePath("publica.pem");
        if (GetParam()) {
            if (!https.Iniciar())
                GTEST_SKIP() << "openssl is not installed (scripts/setup.sh)";
            origen.servidor = https.Base();
            origen.archivoCA = https.ArchivoCA();
            origen.usuario = "cliente";
            origen.clave = "secreta";
        } else {
            origen.servidor = QUrl::fromLocalFile(d.filePath("servidor")).toString();
        }
        QDir().mkpath(d.filePath("bajadas"));
    }
    // Publishes the package and its signature (of firmado, when given).
    void Publicar(const QString& ruta, const QByteArray& datos, const QByteArray& firmado = {})
    {
        // Signing other bytes than those published is how a test gets a package that does not
        // match its signature. Without `firmado` the published bytes are signed.
        const QByteArray firma = clave.Firmar(firmado.isNull() ? datos : firmado);
        if (GetParam()) {
            https.Poner(ruta.toStdString(), datos);
            https.Poner((ruta + ".sig").toStdString(), firma);
        } else {
            Escribir(d.filePath("servidor") + ruta, datos);
            Escribir(d.filePath("servidor") + ruta + ".sig", firma);
        }
    }
    // Lists every plain file, so a forgotten ".part" or ".sig" shows up as well.
    QStringList Bajadas() const { return QDir(d.filePath("bajadas")).entryList(QDir::Files); }

    QTemporaryDir d;
    TClaveFirma clave;
    QString llave;
    TOrigenDescarga origen;
    TServidorDescargasPrueba https;
};

TEST_P(Descarga, LaFirmaDecide)
{
    const QByteArray bueno = Contenido(70000);
    QByteArray cambiado = bueno;
    // Contenido yields only lower-case letters, so the capital X is sure to differ from the byte
    // it replaces.
    cambiado[35000] = 'X';
    TClaveFirma otra;
    ASSERT_TRUE(otra.GuardarPublica(d.filePath("otra.pem")));
    Escribir(d.filePath("no-es-clave.pem"), "-----BEGIN PUBLIC KEY-----\nxx\n-----END PUBLIC KEY-----\n");
    const struct {
        const char* caso;
        QByteArray publicado;
        QString llave;
        bool bien;
        const char* error;
    } casos[] = {
        {"firmado", bueno, llave, true, ""},
        {"un byte cambiado", cambiado, llave, false, "firma"},
        {"firmado con otra clave", bueno, d.filePath("otra.pem"), false, "firma"},
        {"clave ilegible", bueno, d.filePath("no-es-clave.pem"), false, "Ed25519"},
        {"sin clave", bueno, QString(), false, "clave pública"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The signature is made over `bueno` in every case; only the published bytes or the key
        // used for checking vary.
        Publicar("/estandar/P.ZIP", c.publicado, bueno);
        const QString destino = d.filePath("bajadas/P.ZIP");
        QString error;
        EXPECT_EQ(DescargarPaqueteFirmado(origen, "/estandar/P.ZIP", destino, c.llave, error), c.bien)
            << error.toStdString();
        if (c.bien) {
            EXPECT_EQ(Leer(destino), bueno);
            EXPECT_EQ(Bajadas(), QStringList("P.ZIP"));
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
            EXPECT_TRUE(Bajadas().isEmpty()) << "a file that fails the check is not kept";
        }
        // Removes the package the good case leaves, since the failing cases after it expect an
        // empty folder.
        QFile::remove(destino);
    }
    // A package published without its signature is not kept either.
    Publicar("/estandar/P.ZIP", bueno);
    // Publicar has just written a valid pair, so the missing signature is the only thing wrong.
    if (GetParam())
        https.Quitar("/estandar/P.ZIP.sig");
    else
        QFile::remove(d.filePath("servidor/estandar/P.ZIP.sig"));
    QString error;
    EXPECT_FALSE(DescargarPaqueteFirmado(origen, "/estandar/P.ZIP", d.filePath("bajadas/P.ZIP"), llave, error));
    EXPECT_TRUE(error.contains("P.ZIP.sig")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(d.filePath("bajadas/P.ZIP")));
}

TEST_P(Descarga, ContinuaLoInterrumpidoYNoReutilizaLoTerminado)
{
    const QByteArray datos = Contenido(200000);
    Publicar("/estandar/P.ZIP", datos);
    const QString destino = d.filePath("bajadas/P.ZIP");
    // An earlier run was cut halfway; another one left a finished package.
    Escribir(destino + ".part", datos.left(120000));
    QString error;
    ASSERT_TRUE(DescargarPaqueteFirmado(origen, "/estandar/P.ZIP", destino, llave, error)) << error.toStdString();
    EXPECT_EQ(Leer(destino), datos);
    EXPECT_EQ(Bajadas(), QStringList("P.ZIP"));
    if (GetParam()) {
        const auto recibidas = https.Recibidas();
        ASSERT_FALSE(recibidas.empty());
        EXPECT_EQ(recibidas.front().ruta, "/estandar/P.ZIP");
        // The partial file holds bytes 0 to 119999, so the request starts at offset 120000 and
        // leaves the end open.
        EXPECT_EQ(recibidas.front().rango, "bytes=120000-") << "the transfer goes on where it stopped";
        EXPECT_EQ(recibidas.front().autorizacion, "Basic Y2xpZW50ZTpzZWNyZXRh") << "the account, over TLS";
    }

    // The next run does not take the finished package as it is.
    const QByteArray nueva = Contenido(5000) + "v2";
    Publicar("/estandar/P.ZIP", nueva);
    // Forgets the requests of the first run, so that front() below is the first one of the second
    // run.
    https.Olvidar();
    ASSERT_TRUE(DescargarPaqueteFirmado(origen, "/estandar/P.ZIP", destino, llave, error)) << error.toStdString();
    EXPECT_EQ(Leer(destino), nueva);
    if (GetParam()) {
        ASSERT_FALSE(https.Recibidas().empty());
        // The first run left no ".part", so there is nothing to resume and no range is asked for,
        // even though a finished P.ZIP exists.
        EXPECT_EQ(https.Recibidas().front().rango, "");
    }
}

TEST_P(Descarga, UnParcialDeOtraEdicionSeDescargaDeNuevo)
{
    const QByteArray datos = Contenido(90000);
    Publicar("/estandar/P.ZIP", datos);
    const QString destino = d.filePath("bajadas/P.ZIP");
    // These bytes do not belong to the package. Resuming would give a file of the right size,
    // 30000 wrong bytes and 60000 good ones, which only the signature can tell apart.
    Escribir(destino + ".part", QByteArray(30000, 'z'));
    QString error;
    ASSERT_TRUE(DescargarPaqueteFirmado(origen, "/estandar/P.ZIP", destino, llave, error)) << error.toStdString();
    EXPECT_EQ(Leer(destino), datos);
    EXPECT_EQ(Bajadas(), QStringList("P.ZIP"));
    if (GetParam()) {
        QStringList rangos;
        for (const auto& r : https.Recibidas())
            rangos << QString::fromStdString(r.ruta + " " + r.rango);
        // The first pair is the resumed transfer and its signature, which fails the check; the
        // second is the full package without a range, with the signature fetched again.
        EXPECT_EQ(rangos, QStringList({"/estandar/P.ZIP bytes=30000-", "/estandar/P.ZIP.sig ", "/estandar/P.ZIP ",
                                       "/estandar/P.ZIP.sig "}));
    }
}

TEST_P(Descarga, UnArchivoQueNoEstaEsUnError)
{
    QString error;
    EXPECT_FALSE(DescargarPaqueteFirmado(origen, "/estandar/NO.ZIP", d.filePath("bajadas/NO.ZIP"), llave, error));
    EXPECT_TRUE(error.contains("NO.ZIP")) << error.toStdString();
    EXPECT_TRUE(Bajadas().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(d.filePath("bajadas/NO.ZIP")));
}

// Runs each test twice and names the variants by their source, so a failure report says "carpeta"
// or "https" instead of an index.
INSTANTIATE_TEST_SUITE_P(Origenes, Descarga, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "https" : "carpeta"; });

TEST(DescargaOrigen, DireccionesQueNoSeAtienden)
{
    // Cleartext transports are refused before anything is sent.
    QTemporaryDir d;
    // A file URL is accepted only for this machine: the one here names another host and is refused
    // like the cleartext schemes.
    const char* const casos[] = {"http://127.0.0.1:9/", "gopher://127.0.0.1/", "file://otra-maquina/x", "", "sin esquema"};
    for (const char* servidor : casos) {
        SCOPED_TRACE(servidor);
        TOrigenDescarga origen{QString::fromLatin1(servidor), "u", "c", {}};
        QString error;
        EXPECT_FALSE(DescargarArchivo(origen, "/estandar/P.ZIP", d.filePath("P.ZIP"), error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST(DescargaOrigen, FtpSinTLSNoRecibeLaCuenta)
{
    // A loopback ftp server that refuses to switch to TLS: the account
    // must never be sent.
    const int escucha = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(escucha, 0);
    // Zeroed, so the port is 0 and the system picks a free one at bind; getsockname then reads it
    // back for the URL.
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(escucha, reinterpret_cast<sockaddr*>(&dir), sizeof dir), 0);
    ASSERT_EQ(listen(escucha, 1), 0);
    socklen_t largo = sizeof dir;
    getsockname(escucha, reinterpret_cast<sockaddr*>(&dir), &largo);
    std::string recibido;
    // Plays the server for one connection: greets first, as FTP requires, then keeps whatever
    // arrives and answers each block with a 534 refusal until the client hangs up. MSG_NOSIGNAL
    // turns a write to a closed connection into an error instead of a signal that would end the
    // test program.
    std::thread servidor([&] {
        const int c = accept(escucha, nullptr, nullptr);
        if (c < 0)
            return;
        const std::string saludo = "220 Servicio de prueba\r\n";
        send(c, saludo.data(), saludo.size(), MSG_NOSIGNAL);
        char bloque[512];
        ssize_t n;
        while ((n = recv(c, bloque, sizeof bloque, 0)) > 0) {
            recibido.append(bloque, size_t(n));
            const std::string no = "534 Sin TLS\r\n";
            send(c, no.data(), no.size(), MSG_NOSIGNAL);
        }
        close(c);
    });
    QTemporaryDir d;
    TOrigenDescarga origen{QStringLiteral("ftp://127.0.0.1:%1").arg(ntohs(dir.sin_port)), "cliente", "secreta", {}};
    QString error;
    EXPECT_FALSE(DescargarArchivo(origen, "/estandar/P.ZIP", d.filePath("P.ZIP"), error));
    // `recibido` is written by the thread without a lock, so it may be read only after the join.
    servidor.join();
    close(escucha);
    EXPECT_FALSE(error.isEmpty());
    // Seeing AUTH proves that the client connected and asked for TLS; without that, the absence of
    // USER and the password would prove nothing.
    EXPECT_NE(recibido.find("AUTH"), std::string::npos) << recibido;
    EXPECT_EQ(recibido.find("USER"), std::string::npos) << recibido;
    EXPECT_EQ(recibido.find("secreta"), std::string::npos) << recibido;
}

} // namespace
