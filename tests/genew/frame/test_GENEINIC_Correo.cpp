/*
 * Sends mail through TfGENEINIC with settings given as text lines, and checks the server data, the
 * message and the error that result. The first fixture swaps the transport for a fake that records
 * what it is handed, so no connection is made. The second uses the real sender against a small
 * SMTP server started as a Python process, and compares the outcome with what that server printed.
 * Both divert the program's messages into mensajesMostrados and put the previous service back
 * afterwards. The transport, the message service and the two SMTP globals are shared by the whole
 * program, so a test that changes them has to restore them.
 */
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/TransporteCorreo.h"
#include "support/TestSupport.h"
#include "tests/platform/os/FakesOs.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records what would have been sent and answers as told.
class TransporteFalso : public TTransporteCorreo {
public:
    // Building the object installs it and keeps the transport that was in use; destroying it puts
    // that one back. Its lifetime is therefore the time the replacement lasts, and nested fakes
    // must be destroyed in reverse order.
    TransporteFalso() : m_anterior(SetTransporteCorreo(this)) {}
    ~TransporteFalso() override { SetTransporteCorreo(m_anterior); }

    // Keeps just the latest message, while envios counts them all. The error is assigned on
    // success too, so text left over from an earlier attempt is overwritten with an empty string.
    bool Enviar(const TServidorCorreo& s, const TMensajeCorreo& m, const QByteArray& d, QString& error) override
    {
        ++envios;
        servidor = s;
        mensaje = m;
        datos = d;
        error = respuestaError;
        return respuestaError.isEmpty();
    }

    int envios = 0;
    TServidorCorreo servidor;
    TMensajeCorreo mensaje;
    QByteArray datos;
    QString respuestaError; // non-empty: the server refuses with it

private:
    TTransporteCorreo* m_anterior;
};

// Outside the fixtures because AnotarMensaje is a free function with no object to write to. Each
// SetUp empties it, or messages of one test would count in the next.
QStringList mensajesMostrados;
// Stands in for the message dialog. It stores type and text joined by "|", so a warning reads "A|"
// followed by its text, and leaves the answer argument untouched.
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString&)
{
    mensajesMostrados << Tipo + "|" + Texto;
}

// Working settings that the tests vary with replace(). The text to be replaced has to match a line
// here exactly; otherwise nothing changes and the test runs with the original value without
// notice.
const QString CfgSMTP = QStringLiteral(
    "ClienteSMTP=Indy\r\nServidorSMTP=smtp.nunez.es\r\nCodigoUsuarioSMTP=ventas\r\nClaveAccesoSMTP=S3creta!\r\n"
    "PuertoSSL=587\r\nNivelSeguridad=TLSv1.2\r\nCuentaSMTPCopiasDocumentos=copias@nunez.es\r\n"
    "SolicitarConfirmacionEntrega=NO\r\nSolicitarConfirmacionLectura=NO\r\nCuentaFromSMTP=ventas@nunez.es");

class Correo : public ::testing::Test {
protected:
    TfGENEINIC marco;
    TransporteFalso transporte;
    TServicioMensaje servicioAnterior = nullptr;

    void SetUp() override
    {
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        mensajesMostrados.clear();
        GradoSilencioProceso.clear();
    }
    void TearDown() override { ServicioMensaje = servicioAnterior; }

    // Uses the form of EnviarEMail that returns the reason of a failure in error. The form without
    // that argument shows the reason as a message instead, and is called directly where that
    // matters.
    bool Enviar(const QString& cfg, const QString& destino, QString& error, const QString& asunto = "Asunto",
                const QString& adjuntos = QString(), const QString& otros = QString())
    {
        return marco.EnviarEMail(cfg, destino, asunto, "Texto", adjuntos, error, otros, QString());
    }
};

} // namespace

TEST_F(Correo, SmtpSendsWithTheAccountAndSplitsRecipientsIntoToCcAndBcc)
{
    // Starts with old text to prove that a successful send empties it.
    QString error = "anterior";
    // Addresses are divided at ";", trimmed of spaces and tabs, and empty ones are dropped, so
    // this text gives three. The first goes to Para and the other two to CC, while the copy
    // account of the settings goes to CCO.
    EXPECT_TRUE(Enviar(CfgSMTP, " ana@cliente.es ; luis@cliente.es;;\teva@cliente.es ", error));
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(transporte.envios, 1);
    EXPECT_EQ(transporte.servidor.Servidor, "smtp.nunez.es");
    EXPECT_EQ(transporte.servidor.Puerto, 587);
    EXPECT_EQ(transporte.servidor.Usuario, "ventas");
    EXPECT_EQ(transporte.servidor.Clave, "S3creta!");
    EXPECT_EQ(transporte.mensaje.Remitente, "ventas@nunez.es");
    EXPECT_EQ(transporte.mensaje.Para, QStringList{"ana@cliente.es"});
    EXPECT_EQ(transporte.mensaje.CC, QStringList({"luis@cliente.es", "eva@cliente.es"}));
    EXPECT_EQ(transporte.mensaje.CCO, QStringList{"copias@nunez.es"});
    EXPECT_FALSE(transporte.mensaje.TextoHtml);
    EXPECT_TRUE(transporte.mensaje.ConfirmacionLectura.isEmpty());
    // The blind copy must reach the server as a recipient without being written in the message
    // that the others receive. The password must not be there either.
    EXPECT_FALSE(transporte.datos.contains("copias@nunez.es"));
    EXPECT_FALSE(transporte.datos.contains("S3creta!"));

    // A copy address of the caller replaces the copy account; a read receipt goes to the sender.
    QString cfg = CfgSMTP;
    cfg.replace("SolicitarConfirmacionLectura=NO", "SolicitarConfirmacionLectura=SI");
    EXPECT_TRUE(Enviar(cfg, "ana@cliente.es", error, "Asunto", QString(), "EMailDestinatarioCC=jefe@nunez.es"));
    EXPECT_EQ(transporte.mensaje.CCO, QStringList{"jefe@nunez.es"});
    EXPECT_EQ(transporte.mensaje.ConfirmacionLectura, "ventas@nunez.es");

    // Bulk settings read as the plain keys.
    QString masivo = CfgSMTP;
    // Four of the keys exist only with the "(Masivo)" suffix in this copy, while the user and
    // password keep their plain names. A send that succeeds shows that both spellings can be
    // mixed.
    for (const char* clave : {"ClienteSMTP", "ServidorSMTP", "PuertoSSL", "CuentaFromSMTP"})
        masivo.replace(QString(clave) + "=", QString(clave) + "(Masivo)=");
    masivo.replace("smtp.nunez.es", "masivo.nunez.es");
    EXPECT_TRUE(Enviar(masivo, "ana@cliente.es", error));
    EXPECT_EQ(transporte.servidor.Servidor, "masivo.nunez.es");
    EXPECT_EQ(transporte.envios, 3);
}

// Two tables: how the security level is translated when there is no password, and which account
// becomes the sender.
TEST_F(Correo, SecurityLevelsPortAndSenderFollowTheSettings)
{
    struct Caso {
        QString nivel;
        TSeguridadCorreo seguridad;
        TVersionTLS version;
    };
    // The three TLS levels demand STARTTLS and set a minimum version, with plain "TLS" meaning
    // 1.0. "SSLv3.0" and "Auto" use it if the server offers it, with any version. "Ninguno" and an
    // empty level ask for no protection.
    const Caso casos[] = {
        {"TLSv1.2", TSeguridadCorreo::STARTTLS, TVersionTLS::TLS1_2},
        {"TLSv1.1", TSeguridadCorreo::STARTTLS, TVersionTLS::TLS1_1},
        {"TLS", TSeguridadCorreo::STARTTLS, TVersionTLS::TLS1_0},
        {"SSLv3.0", TSeguridadCorreo::STARTTLSSiExiste, TVersionTLS::Cualquiera},
        {"Auto", TSeguridadCorreo::STARTTLSSiExiste, TVersionTLS::Cualquiera},
        {"Ninguno", TSeguridadCorreo::Ninguna, TVersionTLS::Cualquiera},
        {"", TSeguridadCorreo::Ninguna, TVersionTLS::Cualquiera},
    };
    for (const Caso& caso : casos) {
        QString cfg = CfgSMTP;
        cfg.replace("NivelSeguridad=TLSv1.2", "NivelSeguridad=" + caso.nivel);
        // An empty port falls back to 25 at every level, as checked at the end of the loop.
        cfg.replace("PuertoSSL=587", "PuertoSSL=");
        // The password is removed because it changes the result: with one, "Auto" becomes a
        // mandatory STARTTLS and an empty level is refused, as the password test below shows.
        cfg.replace("ClaveAccesoSMTP=S3creta!", "ClaveAccesoSMTP=");
        QString error;
        EXPECT_TRUE(Enviar(cfg, "ana@cliente.es", error)) << caso.nivel.toStdString();
        EXPECT_EQ(transporte.servidor.Seguridad, caso.seguridad) << caso.nivel.toStdString();
        EXPECT_EQ(transporte.servidor.VersionMinima, caso.version) << caso.nivel.toStdString();
        EXPECT_EQ(transporte.servidor.Puerto, 25);
    }

    struct Remitente {
        QString from, usuario, esperado;
    };
    const Remitente remitentes[] = {
        {"ventas@nunez.es", "ventas", "ventas@nunez.es"},
        {"", "ana@nunez.es", "ana@nunez.es"},
        {"", "ventas", "copias@nunez.es"},
    };
    for (const Remitente& r : remitentes) {
        QString cfg = CfgSMTP;
        cfg.replace("CuentaFromSMTP=ventas@nunez.es", "CuentaFromSMTP=" + r.from);
        cfg.replace("CodigoUsuarioSMTP=ventas", "CodigoUsuarioSMTP=" + r.usuario);
        QString error;
        EXPECT_TRUE(Enviar(cfg, "ana@cliente.es", error));
        EXPECT_EQ(transporte.mensaje.Remitente, r.esperado) << r.usuario.toStdString();
    }
}

// Same levels as above but with the password present, and with the setting that permits sending it
// unprotected both off and on.
TEST_F(Correo, APasswordTravelsOnlyOverTlsUnlessTheSettingAllowsIt)
{
    struct Caso {
        QString nivel;
        bool permitir; // PermitirClaveSMTPSinTLS
        bool enviado;
        TSeguridadCorreo seguridad;
    };
    // The security of the refused cases is left as {} because the loop compares it only when
    // something was sent.
    const Caso casos[] = {
        {"", false, false, {}},
        {"Ninguno", false, false, {}},
        {"", true, true, TSeguridadCorreo::Ninguna},
        // STARTTLS "when offered" becomes required: a stripped offer fails
        {"Auto", false, true, TSeguridadCorreo::STARTTLS},
        {"SSLv3.0", false, true, TSeguridadCorreo::STARTTLS},
        {"Auto", true, true, TSeguridadCorreo::STARTTLSSiExiste},
        {"TLS", false, true, TSeguridadCorreo::STARTTLS},
    };
    for (const Caso& caso : casos) {
        PermitirClaveSMTPSinTLS = caso.permitir;
        QString cfg = CfgSMTP;
        cfg.replace("NivelSeguridad=TLSv1.2", "NivelSeguridad=" + caso.nivel);
        // Reset in each round so that the count is 1 for a message sent and 0 for one refused
        // before reaching the transport.
        transporte.envios = 0;
        QString error;
        EXPECT_EQ(Enviar(cfg, "ana@cliente.es", error), caso.enviado) << caso.nivel.toStdString();
        EXPECT_EQ(transporte.envios, caso.enviado ? 1 : 0) << caso.nivel.toStdString();
        if (caso.enviado)
            EXPECT_EQ(transporte.servidor.Seguridad, caso.seguridad) << caso.nivel.toStdString();
        else
            EXPECT_TRUE(error.contains("solo se envía por una conexión segura")) << error.toStdString();
        EXPECT_FALSE(error.contains("S3creta!"));
    }
    // TearDown of this fixture restores only the message service, so the setting has to be put
    // back here or it would carry over to later tests.
    PermitirClaveSMTPSinTLS = false;
    EXPECT_TRUE(mensajesMostrados.isEmpty());
}

// An empty item and a missing file are treated differently: the first ends the list, the second is
// passed over and the list goes on.
TEST_F(Correo, AttachmentsStopAtTheFirstEmptyItemAndMissingFilesAreSkipped)
{
    QTemporaryDir carpeta;
    const QString a = carpeta.filePath("a.pdf"), b = carpeta.filePath("b.pdf");
    // The files must really exist, since a path without a file would be skipped and the first
    // check could not tell why b.pdf was left out.
    for (const QString& ruta : {a, b}) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QString error;
    // "a||b" has an empty item in the middle, so reading stops there and b.pdf is not attached
    // although it exists.
    EXPECT_TRUE(Enviar(CfgSMTP, "ana@cliente.es", error, "Asunto", a + "||" + b));
    EXPECT_EQ(transporte.mensaje.Adjuntos, QStringList{a});
    EXPECT_TRUE(Enviar(CfgSMTP, "ana@cliente.es", error, "Asunto", carpeta.filePath("no.pdf") + "|" + b));
    EXPECT_EQ(transporte.mensaje.Adjuntos, QStringList{b});
}

// Goes through the ways a send can fail: refused by the server, refused by the checks before
// sending, and abandoned for lack of data. They differ in where the reason ends up.
TEST_F(Correo, FailuresReturnFalseWithASpanishReasonAndNothingUnsafeIsSent)
{
    // The server refuses: false, its reason in ErrorEnvio, nothing shown.
    transporte.respuestaError = "Error en el envío del correo: El servidor SMTP ha rechazado el envío (respuesta 550).";
    QString error;
    EXPECT_FALSE(Enviar(CfgSMTP, "ana@cliente.es", error));
    EXPECT_EQ(error, transporte.respuestaError);
    EXPECT_TRUE(mensajesMostrados.isEmpty());
    // Without ErrorEnvio the same failure is shown as a warning.
    EXPECT_FALSE(marco.EnviarEMail(CfgSMTP, "ana@cliente.es", "Asunto", "Texto", QString(), QString(), QString()));
    // Type "A" with the server's own text. This is the one message of the whole test, and the last
    // check relies on that count.
    EXPECT_EQ(mensajesMostrados, QStringList{"A|" + transporte.respuestaError});
    // The fake accepts mail again and counts from 0. Any of the following bad inputs that got past
    // the checks would raise the counter.
    transporte.respuestaError.clear();
    transporte.envios = 0;

    // A line break in the subject, a bad port: refused before any sending.
    EXPECT_FALSE(Enviar(CfgSMTP, "ana@cliente.es", error, "Factura\r\nBcc: otro@x.es"));
    // A line break in the subject would end that header and turn the rest into one of its own,
    // here an additional Bcc recipient.
    EXPECT_EQ(error, "El asunto del correo no puede contener saltos de línea ni caracteres de control.");
    QString cfg = CfgSMTP;
    // The number at the start is not enough: "58x" is rejected as a whole and quoted in the error,
    // instead of being read as 58.
    cfg.replace("PuertoSSL=587", "PuertoSSL=58x");
    EXPECT_FALSE(Enviar(cfg, "ana@cliente.es", error));
    EXPECT_EQ(error, "El puerto SMTP no es válido: 58x");
    // Both items are blank once trimmed and so are dropped, which leaves a text that is not empty
    // but has no recipients. This case has its own error, unlike the empty text below.
    EXPECT_FALSE(Enviar(CfgSMTP, " ; ", error));
    EXPECT_EQ(error, "El correo no tiene destinatarios.");
    EXPECT_EQ(transporte.envios, 0);

    // No settings or no recipient: false at once, silently.
    EXPECT_FALSE(marco.EnviarEMailIndy(QString(), "ana@cliente.es", "A", "T", QString(), QString()));
    EXPECT_FALSE(marco.EnviarEMailIndy(CfgSMTP, QString(), "A", "T", QString(), QString()));
    EXPECT_EQ(transporte.envios, 0);
    // Still the single warning from the refusal above: the two calls without settings or recipient
    // returned false without showing anything.
    EXPECT_EQ(mensajesMostrados.size(), 1);
}

// Mail for the Outlook client is sent through the SMTP transport with its text as HTML, and every
// other client that is not "Indy" counts as MAPI, which reports an error.
TEST_F(Correo, OutlookGoesBySmtpWithItsRecipientRulesAndMapiIsNotAvailable)
{
    QString cfg = CfgSMTP;
    // The client is chosen with the "(Masivo)" key, so this also checks that the choice accepts
    // that spelling.
    cfg.replace("ClienteSMTP=Indy", "ClienteSMTP(Masivo)=Outlook");
    QString error;
    // An empty recipient list and a copy address: the copy is the only, blind, recipient.
    EXPECT_TRUE(marco.EnviarEMail(cfg, QString(), "Asunto", "Línea 1\r\nLínea 2", QString(), error,
                                  "EMailDestinatarioCC=jefe@nunez.es", QString()));
    EXPECT_TRUE(transporte.mensaje.Para.isEmpty());
    EXPECT_TRUE(transporte.mensaje.CC.isEmpty());
    EXPECT_EQ(transporte.mensaje.CCO, QStringList{"jefe@nunez.es"});
    EXPECT_TRUE(transporte.mensaje.TextoHtml);
    // The text is wrapped in an HTML body and each CR LF pair becomes one <br/>.
    EXPECT_EQ(transporte.mensaje.Texto, "<html><body>Línea 1<br/>Línea 2</body></html>");
    // Several: first To, the others Cc, the copy Bcc.
    EXPECT_TRUE(marco.EnviarEMailOutlook(cfg, "a@x.es;b@x.es;c@x.es", "S", "T", QString(), "jefe@nunez.es", true));
    EXPECT_EQ(transporte.mensaje.Para, QStringList{"a@x.es"});
    EXPECT_EQ(transporte.mensaje.CC, QStringList({"b@x.es", "c@x.es"}));
    EXPECT_EQ(transporte.mensaje.CCO, QStringList{"jefe@nunez.es"});
    // This form takes two address arguments after the attachments: the first is a list for CC and
    // the second goes to CCO. In the call above, with one such argument, that address went to CCO.
    EXPECT_TRUE(marco.EnviarEMailOutlook(cfg, "a@x.es", "S", "T", QString(), "b@x.es;c@x.es", "d@x.es", false));
    EXPECT_EQ(transporte.mensaje.CC, QStringList({"b@x.es", "c@x.es"}));
    EXPECT_EQ(transporte.mensaje.CCO, QStringList{"d@x.es"});
    // Without an SMTP server there is nothing to stand in for Outlook.
    EXPECT_FALSE(marco.EnviarEMail("ClienteSMTP=Outlook", "a@x.es", "S", "T", QString(), error, QString(), QString()));
    EXPECT_EQ(error, "El envío por Outlook no está disponible en esta plataforma y no hay servidor SMTP configurado.");

    // Any other client is MAPI: not available, reported with its code.
    const int envios = transporte.envios;
    EXPECT_FALSE(marco.EnviarEMail("ClienteSMTP=Por Defecto", "a@x.es", "S", "T", QString(), error, QString(),
                                   "SinDialogo"));
    EXPECT_TRUE(error.startsWith("Error en el envío (MAPI): -1. El envío por MAPI no está disponible")) << error.toStdString();
    // Compared with the count taken just before, because the transport had already sent the
    // messages of the earlier steps.
    EXPECT_EQ(transporte.envios, envios);
    mensajesMostrados.clear();
    // With empty settings the call returns false without a message, even in the form that would
    // otherwise show its error.
    EXPECT_FALSE(marco.EnviarEMail("", "a@x.es", "S", "T", QString(), QString(), QString()));
    EXPECT_TRUE(mensajesMostrados.isEmpty());
}

// The launcher is replaced by a fake that notes the program and its arguments. They arrive
// separately, so the address is one whole argument and no command line is parsed.
TEST_F(Correo, SupportMailOpensAMailtoLinkWithoutAShell)
{
    TLanzadorFalso lanzador;
    marco.EnviarEMailASoporte(nullptr);
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{"mailto:" + DireccionEMailSoporte});
    // Makes the launcher fail on the second call. The first produced no message, so the single one
    // counted comes from this failure.
    lanzador.error = 2;
    marco.EnviarEMailASoporte(nullptr);
    EXPECT_EQ(mensajesMostrados.size(), 1);
}

namespace {

// A loopback SMTP server (python3-aiosmtpd) with AUTH and, when asked,
// STARTTLS with a certificate of a test authority. It prints one line per
// login and per message, with what protected the connection ("plano" or
// the TLS version).
const char* ServidorPython = R"PY(
import asyncio, ssl, sys
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
carpeta, starttls = sys.argv[1], sys.argv[2] == '1'
contexto = None
if starttls:
    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(carpeta + '/servidor.pem', carpeta + '/servidor.key')
def anotar(texto):
    print(texto, flush=True)
def proteccion(server):
    tls = server.transport.get_extra_info('ssl_object')
    return tls.version() if tls else 'plano'
def autenticar(server, session, envelope, mechanism, datos):
    ok = isinstance(datos, LoginPassword) and datos.login == b'ventas' and datos.password == b'S3creta!'
    anotar('AUTH %s %s' % (proteccion(server), 'ok' if ok else 'mal'))
    return AuthResult(success=ok)
class Manejador:
    async def handle_DATA(self, server, session, envelope):
        anotar('DATA %s %s' % (proteccion(server), ','.join(envelope.rcpt_tos)))
        return '250 OK'
async def main():
    loop = asyncio.get_running_loop()
    servidor = await loop.create_server(
        lambda: SMTP(Manejador(), tls_context=contexto, authenticator=autenticar, auth_require_tls=False, loop=loop),
        '127.0.0.1', 0)
    anotar('PUERTO %d' % servidor.sockets[0].getsockname()[1])
    await loop.run_in_executor(None, sys.stdin.read)
asyncio.run(main())
)PY";

// Runs a tool to its end, for 30 seconds at most. A timeout or a non-zero exit code is recorded as
// a failure with the tool's error output and gives false; the callers assert the result, since
// each step needs the files of the one before. salida is optional and is written only on success.
bool Ejecutar(const QString& programa, const QStringList& argumentos, QString* salida = nullptr)
{
    QProcess p;
    p.start(programa, argumentos);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << programa.toStdString() << ": " << p.readAllStandardError().toStdString();
        return false;
    }
    if (salida)
        *salida = QString::fromUtf8(p.readAllStandardOutput());
    return true;
}

// The real libcurl sender against the loopback server.
class CorreoLoopback : public ::testing::Test {
protected:
    // Shared by the whole suite, so that the keys and certificates are made once. While it is null
    // the tools are missing and the tests are skipped.
    static inline QTemporaryDir* carpeta = nullptr;
    static inline QString python;

    static void SetUpTestSuite()
    {
        // The system's python, where the Debian package installs the server.
        python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
        // When openssl is what is missing, python stays filled in and carpeta stays null. This is
        // why SetUp and TearDown look at both.
        if (python.isEmpty() || QStandardPaths::findExecutable("openssl").isEmpty())
            return;
        QProcess prueba;
        // The interpreter may be there without the module, so importing it is the real check. On
        // failure python is emptied, which marks the suite as not available.
        prueba.start(python, {"-c", "import aiosmtpd"});
        if (!prueba.waitForFinished(30000) || prueba.exitCode() != 0) {
            python.clear();
            return;
        }
        carpeta = new QTemporaryDir;
        const QString d = carpeta->path();
        QFile guion(d + "/servidor.py");
        ASSERT_TRUE(guion.open(QIODevice::WriteOnly));
        guion.write(ServidorPython);
        guion.close();
        QFile extensiones(d + "/ext.cnf");
        ASSERT_TRUE(extensiones.open(QIODevice::WriteOnly));
        extensiones.write("subjectAltName=IP:127.0.0.1\n");
        extensiones.close();
        // Common to both keys: an elliptic curve key, quick to generate, and no passphrase, so
        // that the server can load its key without anyone typing it.
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // The order matters: first a self-signed authority, then the key and request of the
        // server, and finally the server certificate signed by that authority. They are valid for
        // two days, enough for one run.
        ASSERT_TRUE(Ejecutar("openssl", QStringList{"req", "-x509"} + ec +
                                            QStringList{"-keyout", d + "/ca.key", "-out", d + "/ca.pem", "-subj",
                                                        "/CN=Autoridad de prueba", "-days", "2"}));
        ASSERT_TRUE(Ejecutar("openssl", QStringList{"req"} + ec +
                                            QStringList{"-keyout", d + "/servidor.key", "-out", d + "/servidor.csr",
                                                        "-subj", "/CN=127.0.0.1"}));
        // The alternative name is supplied in this step, from ext.cnf, because it belongs in the
        // signed certificate and the request was made without it.
        ASSERT_TRUE(Ejecutar("openssl", {"x509", "-req", "-in", d + "/servidor.csr", "-CA", d + "/ca.pem", "-CAkey",
                                         d + "/ca.key", "-CAcreateserial", "-days", "2", "-extfile", d + "/ext.cnf",
                                         "-out", d + "/servidor.pem"}));
    }
    static void TearDownTestSuite()
    {
        delete carpeta;
        carpeta = nullptr;
    }

    void SetUp() override
    {
        if (python.isEmpty() || !carpeta)
            GTEST_SKIP() << "python3-aiosmtpd or openssl is not installed (scripts/setup.sh)";
        // Null removes any replacement, so the mail goes out through the real sender. The previous
        // value is kept for TearDown.
        anterior = SetTransporteCorreo(nullptr);
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        mensajesMostrados.clear();
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp. Nothing was saved in that case, and without
        // this exit the message service would be overwritten with null.
        if (python.isEmpty() || !carpeta)
            return;
        SetTransporteCorreo(anterior);
        ServicioMensaje = servicioAnterior;
        PermitirClaveSMTPSinTLS = false;
        ArchivoAutoridadesSMTP.clear();
    }

    TTransporteCorreo* anterior = nullptr;
    TServicioMensaje servicioAnterior = nullptr;
    TfGENEINIC marco;
};

} // namespace

// Each case sends one message and is checked from both ends: the result and error that the program
// returns, and the lines that the server printed.
TEST_F(CorreoLoopback, LevelsPasswordRuleAndAuthorityAsTheServerSawThem)
{
    struct Caso {
        const char* nivel;
        bool clave;     // the account has user and password
        bool starttls;  // the server offers STARTTLS
        bool permitir;  // PermitirClaveSMTPSinTLS
        bool autoridad; // ArchivoAutoridadesSMTP names the test authority
        bool enviado;
        QString vio;   // what the server printed, "tls" for any TLS version
        QString error; // part of the error text
    };
    // Read vio together with clave: with an account the server sees a login and then a message,
    // without one just the message. The refused cases expect an empty text, meaning that neither a
    // login nor a message reached the server. In the last case the encrypted connection is
    // rejected because nobody vouches for the authority.
    const Caso casos[] = {
        {"TLSv1.2", true, true, false, true, true, "AUTH tls ok|DATA tls", ""},
        {"TLS", true, true, false, true, true, "AUTH tls ok|DATA tls", ""},
        {"SSLv3.0", true, true, false, true, true, "AUTH tls ok|DATA tls", ""},
        {"Auto", true, true, false, true, true, "AUTH tls ok|DATA tls", ""},
        {"", false, true, false, true, true, "DATA plano", ""},
        {"Auto", false, false, false, true, true, "DATA plano", ""},
        // a server without STARTTLS, or one whose offer was stripped
        {"TLS", true, false, false, true, false, "", "no admite conexiones seguras"},
        {"Auto", true, false, false, true, false, "", "solo se envía por una conexión segura"},
        // a password without TLS: refused unless allowed
        {"", true, true, false, true, false, "", "solo se envía por una conexión segura"},
        {"", true, true, true, true, true, "AUTH plano ok|DATA plano", ""},
        // the test authority is unknown to the system
        {"TLS", true, true, false, false, false, "", "certificado del servidor SMTP no es válido"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.nivel) + (caso.starttls ? " starttls" : " plano"));
        // A new server for each case, since whether it offers STARTTLS is decided by its argument
        // at the start.
        QProcess servidor;
        servidor.start(python, {carpeta->path() + "/servidor.py", carpeta->path(), caso.starttls ? "1" : "0"});
        ASSERT_TRUE(servidor.waitForStarted(10000));
        // The server asks the system for a free port and prints it as its first line once it is
        // listening. Waiting for that line tells the port and also that connections are accepted:
        // "PUERTO 40123" gives "40123".
        while (!servidor.canReadLine())
            ASSERT_TRUE(servidor.waitForReadyRead(20000)) << servidor.readAllStandardError().toStdString();
        const QString puerto = QString::fromUtf8(servidor.readLine()).trimmed().section(' ', 1);

        PermitirClaveSMTPSinTLS = caso.permitir;
        // An empty value leaves the system's own authorities, among which the test one is not
        // found.
        ArchivoAutoridadesSMTP = caso.autoridad ? carpeta->path() + "/ca.pem" : QString();
        QString cfg = "ClienteSMTP=Indy\r\nServidorSMTP=127.0.0.1\r\nPuertoSSL=" + puerto +
                      "\r\nNivelSeguridad=" + caso.nivel + "\r\nCuentaFromSMTP=ventas@nunez.es\r\n"
                      "CuentaSMTPCopiasDocumentos=copias@nunez.es";
        if (caso.clave)
            cfg += "\r\nCodigoUsuarioSMTP=ventas\r\nClaveAccesoSMTP=S3creta!";
        QString error;
        EXPECT_EQ(marco.EnviarEMail(cfg, "ana@cliente.es", "Asunto", "Texto", QString(), error, QString(), QString()),
                  caso.enviado)
            << error.toStdString();
        // For the successful cases caso.error is empty and any text contains it, so this checks
        // something only for the refused ones.
        EXPECT_TRUE(error.contains(caso.error)) << error.toStdString();
        EXPECT_FALSE(error.contains("S3creta!"));

        // The server waits for the end of its input in order to finish. Closing the channel ends
        // it, and waiting for its exit guarantees that all of its lines have arrived before they
        // are read.
        servidor.closeWriteChannel();
        ASSERT_TRUE(servidor.waitForFinished(20000));
        QStringList vio;
        const QString salida = QString::fromUtf8(servidor.readAllStandardOutput());
        for (const QString& linea : salida.split('\n', Qt::SkipEmptyParts)) {
            QStringList partes = linea.trimmed().split(' ');
            // The version depends on what both ends agree on, so any of them is reduced to "tls":
            // "AUTH TLSv1.3 ok" becomes "AUTH tls ok".
            if (partes.size() >= 2 && partes[1].startsWith("TLSv1"))
                partes[1] = "tls";
            if (partes[0] == "DATA") {
                // The recipients as the server received them, including the blind copy that the
                // message does not show. They are checked here and then cut off, so that the line
                // compares as "DATA tls" or "DATA plano".
                EXPECT_EQ(partes.value(2), "ana@cliente.es,copias@nunez.es");
                partes = partes.mid(0, 2);
            }
            vio << partes.join(' ');
        }
        EXPECT_EQ(vio.join('|'), caso.vio);
    }
    EXPECT_TRUE(mensajesMostrados.isEmpty());
}
