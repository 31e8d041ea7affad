/*
 * Checks how a mail message is composed and how it is sent. The composing tests take the valid
 * message from MensajeBase, alter it, and pick the resulting bytes apart with Cabeceras, Cabecera
 * and Decodificar. The sending tests call EnviarCorreo; where a server has to answer,
 * ServidorSMTPPrueba does so from its own thread on a loopback port and records the commands and
 * data it receives. That record belongs to the server's thread until wait() has joined it, so the
 * tests wait before reading it. Failures are judged by the returned value together with the
 * Spanish text left in the error argument.
 */
#include "platform/os/TransporteCorreo.h"

#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <future>

namespace {

// The header block of a composed message, unfolded, one "Name: value" per line.
QStringList Cabeceras(const QByteArray& datos)
{
    // The first blank line ends the message's own headers, so the headers of the parts of a
    // multipart body stay out of the list.
    QString bloque = QString::fromLatin1(datos.left(datos.indexOf("\r\n\r\n")));
    // A folded header continues after CR LF and a blank. Joining must come before the split, or a
    // long subject would be cut at its first line.
    bloque.replace(QStringLiteral("\r\n "), QStringLiteral(" "));
    return bloque.split(QStringLiteral("\r\n"));
}

// Value of the first header with exactly this name, case included. For "Cc" the prefix is "Cc: ",
// so the value starts at position 2 + 2 = 4. A missing header gives a marker text, which keeps it
// apart from one that is there but empty.
QString Cabecera(const QByteArray& datos, const QString& nombre)
{
    for (const QString& linea : Cabeceras(datos))
        if (linea.startsWith(nombre + QStringLiteral(": ")))
            return linea.mid(nombre.size() + 2);
    return QStringLiteral("<ausente>");
}

// Encoded words back to text.
QString Decodificar(const QString& valor)
{
    // The capture is the base64 text alone; other character sets and the Q encoding do not match.
    static const QRegularExpression palabra(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?="));
    QByteArray utf8;
    auto it = palabra.globalMatch(valor);
    // Text without encoded words comes back unchanged, so plain values can be compared by the same
    // route.
    if (!it.hasNext())
        return valor;
    // The bytes of the words are joined first and turned into text once. What stands between two
    // words, such as the blank left by unfolding, is dropped.
    while (it.hasNext())
        utf8 += QByteArray::fromBase64(it.next().captured(1).toLatin1());
    return QString::fromUtf8(utf8);
}

// A valid message with four recipients: one in Para, two in CC, one in CCO. The accents in the
// sender's name and the subject force both to be encoded. It is returned by value, so a test may
// change its copy freely.
TMensajeCorreo MensajeBase()
{
    TMensajeCorreo m;
    m.NombreRemitente = QStringLiteral("Ferretería Núñez, S.L.");
    m.Remitente = QStringLiteral("ventas@nunez.es");
    m.Para = {QStringLiteral("ana@cliente.es")};
    m.CC = {QStringLiteral("luis@cliente.es"), QStringLiteral("eva@cliente.es")};
    m.CCO = {QStringLiteral("copias@nunez.es")};
    m.Asunto = QStringLiteral("Nuestra Factura N.12 de Fecha 01/02/2026 (Ferretería Núñez)");
    m.Texto = QStringLiteral("Adjunto le remitimos la factura.\r\n\r\nAtentamente,");
    return m;
}

// The loopback server at that port.
TServidorCorreo ServidorLocal(quint16 puerto)
{
    // Fields not set here keep the defaults of TServidorCorreo.
    TServidorCorreo s;
    s.Servidor = QStringLiteral("127.0.0.1");
    s.Puerto = puerto;
    return s;
}

// A loopback SMTP server speaking the few commands a plain send needs. It
// runs in its own thread: the sender blocks the test's thread.
class ServidorSMTPPrueba : public QThread {
public:
    // Returns once run() has published its port, so Puerto is usable and the server is already
    // listening when a test builds its settings.
    explicit ServidorSMTPPrueba(bool rechazarDestinatarios) : m_rechazar(rechazarDestinatarios)
    {
        std::future<quint16> puerto = m_puerto.get_future();
        start();
        Puerto = puerto.get();
    }
    // A QThread must not be destroyed while it runs; this gives run() up to ten seconds to finish.
    ~ServidorSMTPPrueba() override { wait(10000); }

    quint16 Puerto = 0;
    QStringList Comandos; // read once the thread ended (wait())
    // The raw lines between DATA and the closing dot, line breaks included; empty if no DATA
    // command came.
    QByteArray Datos;

protected:
    void run() override
    {
        // Created inside run() so that the server and its socket belong to this thread, where the
        // blocking waitFor calls are made.
        QTcpServer servidor;
        servidor.listen(QHostAddress::LocalHost);
        // The port is known after listen(); publishing it releases the constructor.
        m_puerto.set_value(servidor.serverPort());
        if (!servidor.waitForNewConnection(10000))
            return;
        QTcpSocket* s = servidor.nextPendingConnection();
        auto responder = [s](const QByteArray& linea) {
            s->write(linea + "\r\n");
            // This thread runs no event loop, so the reply is pushed out at once.
            s->flush();
        };
        auto leerLinea = [s](QByteArray& linea) {
            // Ten seconds of silence or a closed connection ends the reading, and with it the
            // session loop.
            while (!s->canReadLine())
                if (!s->waitForReadyRead(10000))
                    return false;
            linea = s->readLine();
            return true;
        };
        responder("220 prueba ESMTP");
        QByteArray linea;
        while (leerLinea(linea)) {
            const QByteArray comando = linea.trimmed();
            Comandos << QString::fromLatin1(comando);
            // SMTP verbs ignore case, and the four first letters are enough to tell them apart
            // here.
            const QByteArray verbo = comando.left(4).toUpper();
            if (verbo == "EHLO" || verbo == "HELO") {
                // "250-" announces a further line and "250 " ends the reply. Neither STARTTLS nor
                // AUTH is offered.
                responder("250-prueba");
                responder("250 8BITMIME");
            } else if (verbo == "RCPT" && m_rechazar) {
                responder("550 5.1.1 Mailbox unavailable");
            } else if (verbo == "DATA") {
                responder("354 End data with <CR><LF>.<CR><LF>");
                // Compared untrimmed: a dot alone on its line ends the message, while a text line
                // that merely contains dots goes into Datos.
                while (leerLinea(linea) && linea != ".\r\n")
                    Datos += linea;
                responder("250 OK queued");
            } else if (verbo == "QUIT") {
                responder("221 Bye");
                s->waitForBytesWritten(1000);
                break;
            } else {
                responder("250 OK");
            }
        }
        s->disconnectFromHost();
    }

private:
    bool m_rechazar;
    std::promise<quint16> m_puerto;
};

} // namespace

TEST(TransporteCorreo, MessageCarriesRecipientsEncodedSubjectBodyAndAttachmentButNoBcc)
{
    QTemporaryDir carpeta;
    const QString ruta = carpeta.filePath(QStringLiteral("Factura nº 12.pdf"));
    QFile archivo(ruta);
    ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
    // The length is given because the text holds a NUL: 18 readable characters and 3 binary ones
    // make 21.
    const QByteArray contenido("%PDF-1.4 contenido\x00\x01\xFF", 21);
    archivo.write(contenido);
    archivo.close();

    TMensajeCorreo m = MensajeBase();
    m.Adjuntos = {ruta};
    QString error;
    const QByteArray datos = ComponerMensajeCorreo(m, error);
    ASSERT_FALSE(datos.isEmpty()) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());

    EXPECT_EQ(Cabecera(datos, "To"), "ana@cliente.es");
    EXPECT_EQ(Cabecera(datos, "Cc"), "luis@cliente.es, eva@cliente.es");
    EXPECT_FALSE(datos.contains("copias@nunez.es")) << "the blind copy must not show";
    EXPECT_EQ(Cabecera(datos, "Bcc"), "<ausente>");
    const QString asunto = Cabecera(datos, "Subject");
    EXPECT_TRUE(asunto.startsWith("=?UTF-8?B?"));
    EXPECT_EQ(Decodificar(asunto), m.Asunto);
    EXPECT_TRUE(Cabecera(datos, "From").endsWith(" <ventas@nunez.es>"));
    EXPECT_EQ(Decodificar(Cabecera(datos, "From").section(" <", 0, 0)), m.NombreRemitente);
    EXPECT_EQ(Cabecera(datos, "Disposition-Notification-To"), "<ausente>");
    // Splitting at LF leaves the CR on the line, so 999 stands for SMTP's limit of 998 characters
    // plus that CR.
    for (const QByteArray& linea : datos.split('\n'))
        EXPECT_LE(linea.size(), 999);

    // The body and the file, each in its base64 part.
    const QByteArray todo = datos;
    EXPECT_TRUE(todo.contains("Content-Type: text/plain; charset=UTF-8"));
    EXPECT_TRUE(todo.contains("Content-Disposition: attachment; filename*=UTF-8''Factura%20n%C2%BA%2012.pdf"));
    EXPECT_TRUE(todo.contains("Content-Type: application/pdf"));
    // A part's content follows a blank line, so the blocks start with base64 and are cut where the
    // next boundary begins. Header blocks decode to bytes that match nothing; hexadecimal keeps
    // the binary content comparable as text.
    const auto bloques = QString::fromLatin1(todo).split(QStringLiteral("\r\n\r\n"));
    QStringList decodificados;
    for (const QString& b : bloques)
        decodificados << QString::fromLatin1(QByteArray::fromBase64(b.section(QStringLiteral("\r\n--"), 0, 0).toLatin1()).toHex());
    EXPECT_TRUE(decodificados.contains(QString::fromLatin1(contenido.toHex())));
    EXPECT_TRUE(decodificados.contains(QString::fromLatin1(m.Texto.toUtf8().toHex())));

    // A read receipt names its address; an ASCII subject stays readable.
    m.Adjuntos.clear();
    m.Asunto = QStringLiteral("Pedido 7");
    m.ConfirmacionLectura = m.Remitente;
    // With no attachment left the message is a single text part, hence no multipart header below.
    const QByteArray simple = ComponerMensajeCorreo(m, error);
    EXPECT_EQ(Cabecera(simple, "Subject"), "Pedido 7");
    EXPECT_EQ(Cabecera(simple, "Disposition-Notification-To"), "ventas@nunez.es");
    EXPECT_FALSE(simple.contains("multipart"));
}

TEST(TransporteCorreo, LongAccentedSubjectsAreSplitIntoShortWordsThatDecodeBack)
{
    // Four times 45 bytes plus 8 for the ending make 188 bytes of UTF-8. A word of 75 characters
    // has room for 45 bytes, so at least five are needed; the last two symbols take three and four
    // bytes.
    const QString asunto = QString(QStringLiteral("Situación de pedidos y albaranes pendientes ")).repeated(4) + QStringLiteral("€ 😀");
    const QByteArray codificado = CodificarCabeceraCorreo(asunto);
    // 75 is the longest an encoded word may be; trimming removes the CR and the folding blank.
    for (const QByteArray& linea : codificado.split('\n'))
        EXPECT_LE(linea.trimmed().size(), 75);
    QString unido = QString::fromLatin1(codificado);
    unido.replace(QStringLiteral("\r\n "), QStringLiteral(" "));
    EXPECT_EQ(Decodificar(unido), asunto);
    // A plain text that merely looks like an encoded word is encoded too.
    EXPECT_EQ(Decodificar(QString::fromLatin1(CodificarCabeceraCorreo("=?x?=").trimmed())), "=?x?=");
    EXPECT_NE(CodificarCabeceraCorreo("=?x?="), QByteArray("=?x?="));
}

TEST(TransporteCorreo, LineBreaksInHeadersAndMalformedAddressesAreRefused)
{
    struct Caso {
        const char* nombre;
        std::function<void(TMensajeCorreo&)> cambio;
        QString error;
    };
    // The refused address follows this prefix, except when it has control characters: then a fixed
    // phrase takes its place and the line break does not reach the error text.
    const QString invalida = QStringLiteral("La dirección de correo no es válida: ");
    const Caso casos[] = {
        {"subject CR LF", [](TMensajeCorreo& m) { m.Asunto = "Hola\r\nBcc: otro@x.es"; },
         "El asunto del correo no puede contener saltos de línea ni caracteres de control."},
        {"subject LF", [](TMensajeCorreo& m) { m.Asunto = "Hola\nX: y"; },
         "El asunto del correo no puede contener saltos de línea ni caracteres de control."},
        {"sender name", [](TMensajeCorreo& m) { m.NombreRemitente = "Empresa\rBcc: a@b.es"; },
         "El nombre del remitente no puede contener saltos de línea ni caracteres de control."},
        {"address with LF", [](TMensajeCorreo& m) { m.Para = {"a@b.es\nBcc: c@d.es"}; },
         invalida + "con caracteres de control"},
        {"address with brackets", [](TMensajeCorreo& m) { m.CC = {"x@y.es> NOTIFY=NEVER"}; },
         invalida + "x@y.es> NOTIFY=NEVER"},
        {"address without domain", [](TMensajeCorreo& m) { m.CCO = {"copias@"}; }, invalida + "copias@"},
        {"receipt address", [](TMensajeCorreo& m) { m.ConfirmacionLectura = "sin arroba"; },
         invalida + "sin arroba"},
        {"no sender", [](TMensajeCorreo& m) { m.Remitente.clear(); }, "No hay dirección de remitente para el correo."},
        {"no recipients", [](TMensajeCorreo& m) { m.Para.clear(); m.CC.clear(); m.CCO.clear(); },
         "El correo no tiene destinatarios."},
        {"missing attachment", [](TMensajeCorreo& m) { m.Adjuntos = {"/no/existe.pdf"}; },
         "No se puede leer el archivo adjunto /no/existe.pdf"},
    };
    for (const Caso& caso : casos) {
        // A fresh message per case, so that one change alone can cause the refusal.
        TMensajeCorreo m = MensajeBase();
        caso.cambio(m);
        QString error;
        EXPECT_TRUE(ComponerMensajeCorreo(m, error).isEmpty()) << caso.nombre;
        EXPECT_EQ(error, caso.error) << caso.nombre;
    }
}

TEST(TransporteCorreo, LibcurlDeliversToEveryRecipientThroughALoopbackServer)
{
    SetTransporteCorreo(nullptr);
    ServidorSMTPPrueba servidor(false);
    const TServidorCorreo s = ServidorLocal(servidor.Puerto);
    const TMensajeCorreo m = MensajeBase();
    QString error;
    EXPECT_TRUE(EnviarCorreo(s, m, error)) << error.toStdString();
    EXPECT_TRUE(error.isEmpty());
    // Joins the server's thread; Comandos and Datos may be read from here on.
    servidor.wait(10000);

    EXPECT_TRUE(servidor.Comandos.contains("MAIL FROM:<ventas@nunez.es>")) << servidor.Comandos.join('|').toStdString();
    // The envelope names the recipients in the order Para, CC, CCO. The blind copy gets its mail
    // this way although the headers leave it out.
    const QStringList rcpt = servidor.Comandos.filter(QRegularExpression("^RCPT TO:"));
    EXPECT_EQ(rcpt, QStringList({"RCPT TO:<ana@cliente.es>", "RCPT TO:<luis@cliente.es>", "RCPT TO:<eva@cliente.es>",
                                 "RCPT TO:<copias@nunez.es>"}));
    EXPECT_EQ(servidor.Comandos.last(), "QUIT");
    EXPECT_EQ(Decodificar(Cabecera(servidor.Datos, "Subject")), m.Asunto);
    EXPECT_FALSE(servidor.Datos.contains("copias@nunez.es"));
}

TEST(TransporteCorreo, ServerRefusalsAndUnreachableServersFailWithASpanishReason)
{
    SetTransporteCorreo(nullptr);
    {
        ServidorSMTPPrueba servidor(true);
        TServidorCorreo s = ServidorLocal(servidor.Puerto);
        s.Usuario = QStringLiteral("ventas");
        // Given so that the check below can show the password does not turn up in the error text.
        s.Clave = QStringLiteral("S3creta!");
        s.ClaveSinTLS = true; // this plain server has no TLS
        QString error;
        EXPECT_FALSE(EnviarCorreo(s, MensajeBase(), error));
        EXPECT_TRUE(error.startsWith("Error en el envío del correo: El servidor SMTP ha rechazado el envío (respuesta 550)."))
            << error.toStdString();
        EXPECT_FALSE(error.contains("S3creta!"));
        servidor.wait(10000);
        // The refusal came at RCPT, before the message itself was transmitted.
        EXPECT_TRUE(servidor.Datos.isEmpty());
    }
    {
        // A port nobody listens on.
        quint16 libre = 0;
        {
            // Listening yields a free port number; leaving the block closes it again, so the
            // connection is refused.
            QTcpServer ocupado;
            ASSERT_TRUE(ocupado.listen(QHostAddress::LocalHost));
            libre = ocupado.serverPort();
        }
        QString error;
        EXPECT_FALSE(EnviarCorreo(ServidorLocal(libre), MensajeBase(), error));
        EXPECT_TRUE(error.startsWith("Error en el envío del correo: No se puede conectar con el servidor SMTP 127.0.0.1:" +
                                     QString::number(libre) + "."))
            << error.toStdString();
    }
    {
        // A server name that would change the URL is refused before anything is sent.
        TServidorCorreo s;
        // In a URL the slash would end the host name and the question mark would start a query.
        s.Servidor = QStringLiteral("smtp.x.es/../?a=b");
        QString error;
        EXPECT_FALSE(EnviarCorreo(s, MensajeBase(), error));
        EXPECT_EQ(error, "El nombre del servidor SMTP no es válido.");
    }
    {
        // A file of authorities that is not there: refused before connecting.
        TServidorCorreo s = ServidorLocal(25);
        s.ArchivoCA = QStringLiteral("/no/existe/ca.pem");
        QString error;
        EXPECT_FALSE(EnviarCorreo(s, MensajeBase(), error));
        EXPECT_EQ(error, "No se encuentra el archivo de autoridades de certificación: /no/existe/ca.pem");
    }
}
