#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/frame/GENEINIC.h"
#include "platform/os/TransporteCorreo.h"
#include "support/TestSupport.h"
#include "tests/platform/os/FakesOs.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Records what would have been sent and answers as told.
class TransporteFalso : public TTransporteCorreo {
public:
    TransporteFalso() : m_anterior(SetTransporteCorreo(this)) {}
    ~TransporteFalso() override { SetTransporteCorreo(m_anterior); }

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

QStringList mensajesMostrados;
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString&, QString&)
{
    mensajesMostrados << Tipo + "|" + Texto;
}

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

    bool Enviar(const QString& cfg, const QString& destino, QString& error, const QString& asunto = "Asunto",
                const QString& adjuntos = QString(), const QString& otros = QString())
    {
        return marco.EnviarEMail(cfg, destino, asunto, "Texto", adjuntos, error, otros, QString());
    }
};

} // namespace

TEST_F(Correo, SmtpSendsWithTheAccountAndSplitsRecipientsIntoToCcAndBcc)
{
    QString error = "anterior";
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
    for (const char* clave : {"ClienteSMTP", "ServidorSMTP", "PuertoSSL", "CuentaFromSMTP"})
        masivo.replace(QString(clave) + "=", QString(clave) + "(Masivo)=");
    masivo.replace("smtp.nunez.es", "masivo.nunez.es");
    EXPECT_TRUE(Enviar(masivo, "ana@cliente.es", error));
    EXPECT_EQ(transporte.servidor.Servidor, "masivo.nunez.es");
    EXPECT_EQ(transporte.envios, 3);
}

TEST_F(Correo, SecurityLevelsPortAndSenderFollowTheSettings)
{
    struct Caso {
        QString nivel;
        TSeguridadCorreo seguridad;
        TVersionTLS version;
    };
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
        cfg.replace("PuertoSSL=587", "PuertoSSL=");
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

TEST_F(Correo, AttachmentsStopAtTheFirstEmptyItemAndMissingFilesAreSkipped)
{
    QTemporaryDir carpeta;
    const QString a = carpeta.filePath("a.pdf"), b = carpeta.filePath("b.pdf");
    for (const QString& ruta : {a, b}) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QString error;
    EXPECT_TRUE(Enviar(CfgSMTP, "ana@cliente.es", error, "Asunto", a + "||" + b));
    EXPECT_EQ(transporte.mensaje.Adjuntos, QStringList{a});
    EXPECT_TRUE(Enviar(CfgSMTP, "ana@cliente.es", error, "Asunto", carpeta.filePath("no.pdf") + "|" + b));
    EXPECT_EQ(transporte.mensaje.Adjuntos, QStringList{b});
}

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
    EXPECT_EQ(mensajesMostrados, QStringList{"A|" + transporte.respuestaError});
    transporte.respuestaError.clear();
    transporte.envios = 0;

    // A line break in the subject, a bad port: refused before any sending.
    EXPECT_FALSE(Enviar(CfgSMTP, "ana@cliente.es", error, "Factura\r\nBcc: otro@x.es"));
    EXPECT_EQ(error, "El asunto del correo no puede contener saltos de línea ni caracteres de control.");
    QString cfg = CfgSMTP;
    cfg.replace("PuertoSSL=587", "PuertoSSL=58x");
    EXPECT_FALSE(Enviar(cfg, "ana@cliente.es", error));
    EXPECT_EQ(error, "El puerto SMTP no es válido: 58x");
    EXPECT_FALSE(Enviar(CfgSMTP, " ; ", error));
    EXPECT_EQ(error, "El correo no tiene destinatarios.");
    EXPECT_EQ(transporte.envios, 0);

    // No settings or no recipient: false at once, silently.
    EXPECT_FALSE(marco.EnviarEMailIndy(QString(), "ana@cliente.es", "A", "T", QString(), QString()));
    EXPECT_FALSE(marco.EnviarEMailIndy(CfgSMTP, QString(), "A", "T", QString(), QString()));
    EXPECT_EQ(transporte.envios, 0);
    EXPECT_EQ(mensajesMostrados.size(), 1);
}

TEST_F(Correo, OutlookGoesBySmtpWithItsRecipientRulesAndMapiIsNotAvailable)
{
    QString cfg = CfgSMTP;
    cfg.replace("ClienteSMTP=Indy", "ClienteSMTP(Masivo)=Outlook");
    QString error;
    // An empty recipient list and a copy address: the copy is the only, blind, recipient.
    EXPECT_TRUE(marco.EnviarEMail(cfg, QString(), "Asunto", "Línea 1\r\nLínea 2", QString(), error,
                                  "EMailDestinatarioCC=jefe@nunez.es", QString()));
    EXPECT_TRUE(transporte.mensaje.Para.isEmpty());
    EXPECT_TRUE(transporte.mensaje.CC.isEmpty());
    EXPECT_EQ(transporte.mensaje.CCO, QStringList{"jefe@nunez.es"});
    EXPECT_TRUE(transporte.mensaje.TextoHtml);
    EXPECT_EQ(transporte.mensaje.Texto, "<html><body>Línea 1<br/>Línea 2</body></html>");
    // Several: first To, the others Cc, the copy Bcc.
    EXPECT_TRUE(marco.EnviarEMailOutlook(cfg, "a@x.es;b@x.es;c@x.es", "S", "T", QString(), "jefe@nunez.es", true));
    EXPECT_EQ(transporte.mensaje.Para, QStringList{"a@x.es"});
    EXPECT_EQ(transporte.mensaje.CC, QStringList({"b@x.es", "c@x.es"}));
    EXPECT_EQ(transporte.mensaje.CCO, QStringList{"jefe@nunez.es"});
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
    EXPECT_EQ(transporte.envios, envios);
    mensajesMostrados.clear();
    EXPECT_FALSE(marco.EnviarEMail("", "a@x.es", "S", "T", QString(), QString(), QString()));
    EXPECT_TRUE(mensajesMostrados.isEmpty());
}

TEST_F(Correo, SupportMailOpensAMailtoLinkWithoutAShell)
{
    TLanzadorFalso lanzador;
    marco.EnviarEMailASoporte(nullptr);
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList{"mailto:" + DireccionEMailSoporte});
    lanzador.error = 2;
    marco.EnviarEMailASoporte(nullptr);
    EXPECT_EQ(mensajesMostrados.size(), 1);
}
