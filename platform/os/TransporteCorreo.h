#pragma once
// Sending e-mail over SMTP. The message is composed here (MIME, UTF-8,
// attachments in base64); the transport that delivers it is a seam: libcurl
// by default, a fake in tests.
#include <QByteArray>
#include <QString>
#include <QStringList>

// How the connection is protected.
enum class TSeguridadCorreo {
    Ninguna,          // plain SMTP
    STARTTLSSiExiste, // STARTTLS when the server offers it
    STARTTLS          // STARTTLS required: fails when the server does not offer it
};

// The lowest TLS version accepted; newer ones are always allowed.
enum class TVersionTLS { Cualquiera, TLS1_0, TLS1_1, TLS1_2 };

struct TServidorCorreo {
    QString Servidor;
    int Puerto = 25;
    TSeguridadCorreo Seguridad = TSeguridadCorreo::Ninguna;
    TVersionTLS VersionMinima = TVersionTLS::Cualquiera;
    // Authentication only when either is given. The password is only handed
    // to the transport; never logged or shown.
    QString Usuario;
    QString Clave;
    // The password may also go over a connection without TLS. Off: a send
    // with a password and no TLS is refused, and STARTTLS "when offered"
    // becomes required.
    bool ClaveSinTLS = false;
    // Trusted authorities (PEM) besides the system's, for a company's own.
    QString ArchivoCA;
};

struct TMensajeCorreo {
    QString NombreRemitente;
    QString Remitente;
    QStringList Para;
    QStringList CC;
    QStringList CCO; // blind copies: recipients, never in the headers
    QString Asunto;
    QString Texto;
    bool TextoHtml = false;      // the body is HTML rather than plain text
    QString ConfirmacionLectura; // address of Disposition-Notification-To, or empty
    QStringList Adjuntos;        // paths of files that exist
};

// The message as sent (CR LF lines). Empty and the reason in Error when a
// header value holds a line break or control character, an address is not
// a plain mailbox, there is no sender or recipient, or an attachment
// cannot be read.
QByteArray ComponerMensajeCorreo(const TMensajeCorreo& mensaje, QString& error);
// A header value made safe: ASCII as it stands, anything else as UTF-8
// encoded words (RFC 2047), folded. The caller refuses line breaks first.
QByteArray CodificarCabeceraCorreo(const QString& valor);

class TTransporteCorreo {
public:
    virtual ~TTransporteCorreo() = default;
    // Delivers the composed message to every recipient (To, Cc and Bcc):
    // true once the server accepted it; otherwise false and the reason, in
    // Spanish, in Error.
    virtual bool Enviar(const TServidorCorreo& servidor, const TMensajeCorreo& mensaje, const QByteArray& datos,
                        QString& error) = 0;
};

// The process-wide transport: libcurl unless replaced.
TTransporteCorreo& TransporteCorreo();
// Installs another transport (null: the real one again); returns the previous one.
TTransporteCorreo* SetTransporteCorreo(TTransporteCorreo* transporte);

// Composes and sends through the process-wide transport.
bool EnviarCorreo(const TServidorCorreo& servidor, const TMensajeCorreo& mensaje, QString& error);
