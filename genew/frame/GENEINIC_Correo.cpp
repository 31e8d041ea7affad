// E-mail sending: one entry, EnviarEMail, and its channels. SMTP is the real
// one; Outlook goes by SMTP too, and MAPI does not exist on this platform.
// Printed documents are mailed to their recipient through the same entry.
#include "genew/frame/GENEINIC.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/RutinasTexto.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/db/TField.h"
#include "platform/os/Procesos.h"
#include "platform/os/TransporteCorreo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// What a MAPI result code's error text starts with.
const QString ErrorMAPI = QStringLiteral("Error en el envío (MAPI): ");

// The addresses of a ";" list, trimmed, empty ones dropped.
QStringList Direcciones(const QString& Lista)
{
    // A list such as "uno; ;dos" gives two entries, and one made only of separators gives an empty
    // list, which callers have to expect.
    QStringList resultado;
    const QStringList partes = Lista.split(u';');
    for (const QString& parte : partes) {
        const QString direccion = RecortarControl(parte);
        if (!direccion.isEmpty())
            resultado << direccion;
    }
    return resultado;
}

// The items of the "|" list up to the first empty one that name existing files.
QStringList AdjuntosExistentes(const QString& ArchivosAdjuntos)
{
    // "a.pdf||b.pdf" stops at the gap and gives only a.pdf. A name without a file behind it is
    // left out and does not make the sending fail.
    QStringList resultado;
    for (int i = 0;; ++i) {
        const QString archivo = ExtraerElemento(i, ArchivosAdjuntos, QStringLiteral("|"));
        if (archivo.isEmpty())
            break;
        if (QFileInfo(archivo).isFile())
            resultado << archivo;
    }
    return resultado;
}

// With a place for the error, the text goes to the caller and nothing is shown; without one, the
// user is told at once. It returns false so that callers can end with a single return.
bool Fallo(const QString& Error, QString* ErrorEnvio)
{
    if (ErrorEnvio)
        *ErrorEnvio = Error;
    else
        MensajeAviso(Error);
    return false;
}

// Server, port, security and account of the settings text.
bool LeerServidor(const QString& Cfg, TServidorCorreo& Servidor, QString& Error)
{
    // The server name is trimmed, but user and password are kept exactly as written.
    Servidor.Servidor = LeerValorTexto(QStringLiteral("ServidorSMTP"), Cfg).trimmed();
    Servidor.Usuario = LeerValorTexto(QStringLiteral("CodigoUsuarioSMTP"), Cfg);
    Servidor.Clave = LeerValorTexto(QStringLiteral("ClaveAccesoSMTP"), Cfg);
    // These two come from global settings and not from the settings text, so they apply to each
    // account alike.
    Servidor.ClaveSinTLS = PermitirClaveSMTPSinTLS;
    Servidor.ArchivoCA = ArchivoAutoridadesSMTP;
    const QString puerto = LeerValorTexto(QStringLiteral("PuertoSSL"), Cfg).trimmed();
    // An empty port leaves the structure's own default. Text such as "abc" or a number such as
    // 70000 is refused before any connection is tried.
    if (!puerto.isEmpty()) {
        bool ok = false;
        Servidor.Puerto = puerto.toInt(&ok);
        if (!ok || Servidor.Puerto <= 0 || Servidor.Puerto > 65535) {
            Error = QStringLiteral("El puerto SMTP no es válido: ") + puerto;
            return false;
        }
    }
    const QString nivel = LeerValorTexto(QStringLiteral("NivelSeguridad"), Cfg);
    // Any level that mentions TLS demands STARTTLS. Only the exact texts for 1.1 and 1.2 raise the
    // minimum version above 1.0.
    if (nivel.contains(QStringLiteral("TLS"))) {
        Servidor.Seguridad = TSeguridadCorreo::STARTTLS;
        if (nivel == QStringLiteral("TLSv1.1"))
            Servidor.VersionMinima = TVersionTLS::TLS1_1;
        else if (nivel == QStringLiteral("TLSv1.2"))
            Servidor.VersionMinima = TVersionTLS::TLS1_2;
        else
            Servidor.VersionMinima = TVersionTLS::TLS1_0;
    }
    // Comes after the TLS test on purpose: a level naming both keeps the required STARTTLS, and
    // only its minimum version is lifted.
    if (nivel.contains(QStringLiteral("SSL"))) {
        // SSL 2 and 3 no longer exist in the TLS library: the versions are
        // negotiated, and TLS is used whenever the server offers it.
        Servidor.VersionMinima = TVersionTLS::Cualquiera;
        if (!nivel.contains(QStringLiteral("TLS")))
            Servidor.Seguridad = TSeguridadCorreo::STARTTLSSiExiste;
    }
    // A level that fits none of these tests leaves the security defaults of the structure
    // untouched.
    if (nivel == QStringLiteral("Auto"))
        Servidor.Seguridad = TSeguridadCorreo::STARTTLSSiExiste;
    return true;
}

// Sender: the company's name and "CuentaFromSMTP", else a user code that
// is an address, else the copy account.
void LeerRemitente(const QString& Cfg, TMensajeCorreo& Mensaje)
{
    // Without the data module the message goes out with no sender name.
    if (ModuloDatos)
        Mensaje.NombreRemitente = ModuloDatos->ParamGeneral(QStringLiteral("RazonSocial")).trimmed();
    Mensaje.Remitente = LeerValorTexto(QStringLiteral("CuentaFromSMTP"), Cfg).trimmed();
    if (Mensaje.Remitente.isEmpty()) {
        // With no sender account and the user code "ventas", which has no at sign, the copy
        // account is used. All three can be empty, and then so is the sender.
        const QString usuario = LeerValorTexto(QStringLiteral("CodigoUsuarioSMTP"), Cfg).trimmed();
        Mensaje.Remitente = usuario.contains(u'@')
                                ? usuario
                                : LeerValorTexto(QStringLiteral("CuentaSMTPCopiasDocumentos"), Cfg).trimmed();
    }
}

// What stands in for Outlook: the message goes by SMTP with the account
// of the settings, when there is one.
bool EnviarComoOutlook(const QString& Cfg, TMensajeCorreo Mensaje, const QString& Texto, bool ConfirmacionLectura,
                       QString* ErrorEnvio)
{
    // The message arrives by value, so the sender, text and receipt filled in here do not change
    // the caller's.
    TServidorCorreo servidor;
    QString error;
    // Checked before the rest of the settings, so the user reads that Outlook is missing and not
    // an error about an empty server.
    if (LeerValorTexto(QStringLiteral("ServidorSMTP"), Cfg).trimmed().isEmpty())
        return Fallo(QStringLiteral("El envío por Outlook no está disponible en esta plataforma y no hay "
                                    "servidor SMTP configurado."),
                     ErrorEnvio);
    if (!LeerServidor(Cfg, servidor, error))
        return Fallo(error, ErrorEnvio);
    LeerRemitente(Cfg, Mensaje);
    // The receipt goes back to the sender's address, so it can be set only after LeerRemitente has
    // filled it in.
    if (ConfirmacionLectura)
        Mensaje.ConfirmacionLectura = Mensaje.Remitente;
    // Outlook reads the text as HTML, line breaks as <br/>.
    QString html = Texto;
    // "Uno\r\nDos" becomes "Uno<br/>Dos". The rest is inserted as it stands, so markup already in
    // a template keeps its effect.
    html.replace(QStringLiteral("\r\n"), QStringLiteral("<br/>"));
    Mensaje.Texto = QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>");
    Mensaje.TextoHtml = true;
    if (!EnviarCorreo(servidor, Mensaje, error))
        return Fallo(error, ErrorEnvio);
    return true;
}

} // namespace

// Chooses the channel from the settings text: Indy first, then Outlook, and MAPI when neither is
// named. The settings come by value because the bulk mark is cut out of them here.
bool TfGENEINIC::EnviarEMail(QString ConfiguracionSMTP, const QString& EMailDestinatario, const QString& Asunto,
                             const QString& Texto, const QString& ArchivoAdjunto, QString& ErrorEnvio,
                             const QString& OtrosDatos, const QString& Opciones)
{
    const QString masivo = QStringLiteral("(Masivo)");
    const bool EsMasivo = ConfiguracionSMTP.contains(masivo);
    // Removing the mark turns "ClienteSMTP(Masivo)=Indy" into "ClienteSMTP=Indy", so from here on
    // bulk and single sending read the same keys.
    ConfiguracionSMTP.remove(masivo);
    // Clears what an earlier call left, so any text found afterwards belongs to this sending.
    ErrorEnvio.clear();

    QString copia = LeerValorTexto(QStringLiteral("EMailDestinatarioCC"), OtrosDatos);
    QString nombreCopia = LeerValorTexto(QStringLiteral("NombreDestinatarioCC"), OtrosDatos);
    // Without an explicit copy address, the account for document copies receives one, and its
    // address also serves as its name.
    if (copia.isEmpty()) {
        copia = LeerValorTexto(QStringLiteral("CuentaSMTPCopiasDocumentos"), ConfiguracionSMTP);
        nombreCopia = copia;
    }

    // Passing the address of ErrorEnvio keeps the channel silent: the failure returns as text, and
    // the caller decides whether to show it.
    if (ConfiguracionSMTP.contains(QStringLiteral("ClienteSMTP=Indy")))
        return EnviarEMailIndy(ConfiguracionSMTP, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, copia,
                               &ErrorEnvio);
    if (ConfiguracionSMTP.contains(QStringLiteral("ClienteSMTP=Outlook")))
        return EnviarEMailOutlook(ConfiguracionSMTP, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, copia,
                                  EsMasivo, &ErrorEnvio);

    const int codigo = EnviarEMailMAPI(
        Asunto, Texto, ArchivoAdjunto, LeerValorTexto(QStringLiteral("NombreRemitente"), OtrosDatos),
        LeerValorTexto(QStringLiteral("EMailRemitente"), OtrosDatos),
        LeerValorTexto(QStringLiteral("NombreDestinatario"), OtrosDatos), EMailDestinatario, nombreCopia, copia,
        Opciones);
    // Codes 0 and 1 both end as sent; any other becomes an error text that starts with the common
    // MAPI prefix.
    if (codigo == 0 || codigo == 1)
        return true;
    ErrorEnvio = ErrorMAPI + QString::number(codigo);
    // This is the code EnviarEMailMAPI gives here, so the text adds which client to choose
    // instead.
    if (codigo == -1)
        ErrorEnvio += QStringLiteral(". El envío por MAPI no está disponible en esta plataforma: elija el cliente "
                                     "de correo \"Indy\" (SMTP) en la configuración de correo electrónico.");
    return false;
}

bool TfGENEINIC::EnviarEMail(const QString& ConfiguracionSMTP, const QString& EMailDestinatario, const QString& Asunto,
                             const QString& Texto, const QString& ArchivoAdjunto, const QString& OtrosDatos,
                             const QString& Opciones)
{
    // SMTP and Outlook failures are still told (they are not MAPI codes the
    // caller chose to ignore).
    QString error;
    const bool enviado =
        EnviarEMail(ConfiguracionSMTP, EMailDestinatario, Asunto, Texto, ArchivoAdjunto, error, OtrosDatos, Opciones);
    // The MAPI prefix is how this overload recognises the failures it keeps quiet about; the
    // result is still false for them.
    if (!enviado && !error.isEmpty() && !error.startsWith(ErrorMAPI))
        MensajeAviso(error);
    return enviado;
}

// The first address becomes the main recipient, the rest go in copy and the copy account in blind
// copy: "a;b" with copy "c" gives To a, CC b and BCC c.
bool TfGENEINIC::EnviarEMailIndy(const QString& ConfiguracionSMTP, const QString& DireccionEMail,
                                 const QString& Asunto, const QString& Texto, const QString& ArchivosAdjuntos,
                                 const QString& EMailDestinatarioCC, QString* ErrorEnvio)
{
    // Missing settings or recipient end the call with false and no error text, so no message
    // appears.
    if (ConfiguracionSMTP.isEmpty() || DireccionEMail.isEmpty())
        return false;
    TServidorCorreo servidor;
    QString error;
    if (!LeerServidor(ConfiguracionSMTP, servidor, error))
        return Fallo(error, ErrorEnvio);

    TMensajeCorreo mensaje;
    LeerRemitente(ConfiguracionSMTP, mensaje);
    mensaje.Asunto = Asunto;
    const QStringList destinatarios = Direcciones(DireccionEMail);
    // A text such as ";" passes the test for an empty address but yields no entries, and taking
    // the first of an empty list would not be valid.
    if (destinatarios.isEmpty())
        return Fallo(QStringLiteral("El correo no tiene destinatarios."), ErrorEnvio);
    mensaje.Para << destinatarios.first();
    mensaje.CC = destinatarios.mid(1);
    // EnviarEMail has already applied this same fallback; it is repeated for callers that come
    // here directly.
    mensaje.CCO = Direcciones(EMailDestinatarioCC.isEmpty()
                                  ? LeerValorTexto(QStringLiteral("CuentaSMTPCopiasDocumentos"), ConfiguracionSMTP)
                                  : EMailDestinatarioCC);
    mensaje.Texto = Texto;
    // Uses the sender's address, so it depends on LeerRemitente having run above.
    if (LeerValorTexto(QStringLiteral("SolicitarConfirmacionLectura"), ConfiguracionSMTP) == QStringLiteral("SI"))
        mensaje.ConfirmacionLectura = mensaje.Remitente;
    // Attachments that do not exist are dropped here, so the message can go out with fewer files
    // than were named.
    mensaje.Adjuntos = AdjuntosExistentes(ArchivosAdjuntos);
    if (!EnviarCorreo(servidor, mensaje, error))
        return Fallo(error, ErrorEnvio);
    return true;
}

bool TfGENEINIC::EnviarEMailOutlook(const QString& ConfiguracionSMTP, const QString& DireccionEMail,
                                    const QString& Asunto, const QString& Texto, const QString& ArchivosAdjuntos,
                                    const QString& EMailDestinatarioCC, bool EsMasivo, QString* ErrorEnvio)
{
    // Outlook's recipient rule: the copy address always travels as a blind copy.
    QStringList lineas = Direcciones(DireccionEMail);
    const QString copia = RecortarControl(EMailDestinatarioCC);
    // The copy address is added at the end, and the loop recognises it by that last position, so
    // nothing may be appended after it.
    if (!copia.isEmpty())
        lineas << copia;
    TMensajeCorreo mensaje;
    for (int i = 0; i < lineas.size(); ++i) {
        // With recipients "a;b" and copy "c", index 0 goes to To, 1 to CC and 2 to BCC. With only
        // a copy address, the message has just a blind recipient.
        if (!copia.isEmpty() && i == lineas.size() - 1)
            mensaje.CCO << lineas[i];
        else if (i == 0)
            mensaje.Para << lineas[i];
        else
            mensaje.CC << lineas[i];
    }
    mensaje.Asunto = Asunto;
    mensaje.Adjuntos = AdjuntosExistentes(ArchivosAdjuntos);
    // Nothing to show the message in for the user to finish: it is always sent at once.
    Q_UNUSED(EsMasivo);
    // Only the wish is passed on, because the sender's address that receives the confirmation is
    // not known until EnviarComoOutlook reads it.
    const bool confirmacion =
        LeerValorTexto(QStringLiteral("SolicitarConfirmacionLectura"), ConfiguracionSMTP) == QStringLiteral("SI");
    return EnviarComoOutlook(ConfiguracionSMTP, mensaje, Texto, confirmacion, ErrorEnvio);
}

bool TfGENEINIC::EnviarEMailOutlook(const QString& ConfiguracionSMTP, const QString& DireccionEMail,
                                    const QString& Asunto, const QString& Texto, const QString& ArchivosAdjuntos,
                                    const QString& EMailDestinatarioCC, const QString& EMailDestinatarioBCC,
                                    bool EsMasivo, QString* ErrorEnvio)
{
    TMensajeCorreo mensaje;
    // Here the caller has sorted the recipients already: all in the first list are main ones, and
    // the copy account is not added from the settings.
    mensaje.Para = Direcciones(DireccionEMail);
    mensaje.CC = Direcciones(EMailDestinatarioCC);
    mensaje.CCO = Direcciones(EMailDestinatarioBCC);
    mensaje.Asunto = Asunto;
    mensaje.Adjuntos = AdjuntosExistentes(ArchivosAdjuntos);
    Q_UNUSED(EsMasivo);
    // This overload never asks for a read receipt, whatever the settings say.
    return EnviarComoOutlook(ConfiguracionSMTP, mensaje, Texto, false, ErrorEnvio);
}

// Each call gives -1 whatever the arguments, and EnviarEMail turns that into its error text with
// the advice to use SMTP.
int TfGENEINIC::EnviarEMailMAPI(const QString& Asunto, const QString& Texto, const QString& ArchivosAdjuntos,
                                const QString& NombreRemitente, const QString& EMailRemitente,
                                const QString& NombreDestinatario, const QString& EMailDestinatario,
                                const QString& NombreDestinatarioCC, const QString& EMailDestinatarioCC,
                                const QString& Opciones)
{
    // No Simple MAPI here: the answer of a failed logon.
    return -1;
}

void TfGENEINIC::EnviarEMailASoporte(TComponent* Sender)
{
    // This opens the desktop's mail program on a new message and sends nothing itself. Zero means
    // that the launcher started, so only a failure to start is reported.
    if (LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {QStringLiteral("mailto:") + DireccionEMailSoporte}) !=
        0)
        MensajeAviso(QStringLiteral("No se ha podido abrir el programa de correo para escribir a ") +
                     DireccionEMailSoporte);
}

namespace {

// What the document's recipient row gives.
struct TDestinatarioDocumento {
    // An empty Direccion means that no address was found. Idioma is filled only when Formato is
    // empty, since a format code already picks the template.
    QString Direccion, Formato, Contacto, Idioma;
};

// One column of the recipient's row; empty when there is none or it fails.
QString ColumnaDestinatario(const QString& Tabla, const QString& Clave, int Codigo, const QString& Columna)
{
    // Table, key and column are joined into the statement as they come, so they must be fixed
    // names from the code; the only outside value is the code, and it arrives as a number.
    const QString sentencia = QStringLiteral("SELECT ") + Columna + QStringLiteral(" FROM ") + Tabla +
                              QStringLiteral(" WHERE ") + Clave + QStringLiteral(" = ") + QString::number(Codigo);
    const QString valor = TModuloDatos::EjecutarSentenciaSQL(sentencia, QStringLiteral("Database"), QString());
    // A failed query comes back as text starting with "Error.", which must not end up as an
    // address or a contact name.
    return valor.startsWith(QLatin1String("Error.")) ? QString() : valor;
}

// The recipient's address, format code, contact and (without a format code)
// language. The codes are integers: any other text finds no row.
TDestinatarioDocumento LeerDestinatarioDocumento(const QString& Destinatario, const QString& CodigoDestinatario,
                                                 const QString& Documento)
{
    // Returned with all its fields empty for an unknown kind of recipient or a code that is not a
    // number.
    TDestinatarioDocumento d;
    QString tabla, clave, contacto;
    if (Destinatario == QLatin1String("Cliente") || Destinatario == QLatin1String("Proveedor")) {
        tabla = Destinatario == QLatin1String("Cliente") ? QStringLiteral("CLIENTE") : QStringLiteral("PROVEEDR");
        clave = QStringLiteral("Codigo");
        contacto = QStringLiteral("PersonaContacto");
    } else if (Destinatario == QLatin1String("Personal")) {
        tabla = QStringLiteral("PERSONAL");
        clave = QStringLiteral("CodigoOperario");
        contacto = QStringLiteral("Nombre");
    } else {
        return d;
    }
    bool ok = false;
    const int codigo = CodigoDestinatario.trimmed().toInt(&ok);
    // A code such as "12A" stops here, before any query is made.
    if (!ok)
        return d;
    QString sinBlancos = Documento;
    // The document's name becomes part of the instruction's name without blanks: "Nota Entrega" is
    // looked up as "EMailEnvioNotaEntrega".
    sinBlancos.remove(u' ');
    // Customers and suppliers can have an address for each kind of document. Staff have none, so
    // theirs comes straight from the general column below.
    if (tabla != QLatin1String("PERSONAL"))
        d.Direccion = TModuloDatos::GetValorInstruccionTabla(tabla, codigo, QStringLiteral("EMailEnvio") + sinBlancos)
                          .trimmed();
    if (d.Direccion.isEmpty())
        d.Direccion = ColumnaDestinatario(tabla, clave, codigo, QStringLiteral("DirecCorreoElectronico")).trimmed();
    d.Formato = TModuloDatos::GetValorInstruccionTabla(tabla, codigo, QStringLiteral("FormatoEMail") + sinBlancos)
                    .trimmed();
    d.Contacto = ColumnaDestinatario(tabla, clave, codigo, contacto);
    // The language serves only to search for a template, so the query is spared when a format code
    // exists.
    if (d.Formato.isEmpty())
        d.Idioma = ColumnaDestinatario(tabla, clave, codigo, QStringLiteral("Idioma"));
    return d;
}

// A file name made of outside text: it stays in its folder and names one file.
QString NombreArchivoSeguro(QString Nombre)
{
    // Each character is replaced one for one: "A/12" becomes "A_12", so a document number cannot
    // add a folder to the path.
    for (QChar& c : Nombre)
        if (c == u'/' || c == u'\\' || c == u'*' || c == u'?' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    return Nombre;
}

} // namespace

// Sends one document: it finds the recipient, picks a template, renames the file, fills in the
// texts and hands all of it to the channel overload. The renamed file is removed at the end.
bool TfGENEINIC::EnviarEMail(const QString& Datos, QString& ErrorEnvio, const QString& OtrosDatos,
                             const QString& Opciones)
{
    const QString modo = LeerValorTexto(QStringLiteral("Modo"), Datos);
    const QString destinatario = LeerValorTexto(QStringLiteral("Destinatario"), Datos);
    const QString documento = LeerValorTexto(QStringLiteral("Documento"), Datos);
    const QString tipo = LeerValorTexto(QStringLiteral("TipoDocumento"), Datos);
    const QString numero = LeerValorTexto(QStringLiteral("NumeroDocumento"), Datos);
    const QString fecha = LeerValorTexto(QStringLiteral("FechaDocumento"), Datos);
    const QString archivos = LeerValorTexto(QStringLiteral("ArchivoTemporal"), Datos);
    QString clase = documento;
    // Offers and orders exist for both customers and suppliers, so their class carries the
    // recipient: "Pedido" for "Cliente" becomes "Pedido Cliente". The template search uses this
    // name.
    if (documento == QLatin1String("Oferta") || documento == QLatin1String("Pedido"))
        clase = documento + u' ' + destinatario;

    // The settings, the default subject and the default text all come from the data module, so
    // nothing can be prepared without it.
    if (!ModuloDatos) {
        ErrorEnvio = QStringLiteral("No hay conexión con la base de datos para enviar el documento.");
        return false;
    }
    const bool masivo = modo == QLatin1String("Masivo");
    const QString cfg = ModuloDatos->GetCfgCorreoElectronico(CodigoUsuarioActual,
                                                             masivo ? QStringLiteral("Masivo") : QString());
    // The settings still carry the bulk mark at this point, so the key is looked for with it; the
    // overload called at the end takes it out.
    const QString sufijo = masivo ? QStringLiteral("(Masivo)") : QString();
    const bool smtp = cfg.contains(QStringLiteral("ClienteSMTP") + sufijo + QStringLiteral("=Indy"));
    const bool outlook = cfg.contains(QStringLiteral("ClienteSMTP") + sufijo + QStringLiteral("=Outlook"));

    TDestinatarioDocumento d = LeerDestinatarioDocumento(
        destinatario, LeerValorTexto(QStringLiteral("CodigoDestinatario"), Datos), documento);
    // Outlook goes by SMTP here and sends at once: nobody could add the
    // address afterwards, so it is asked for as on SMTP.
    if (d.Direccion.isEmpty() && (smtp || outlook)) {
        QString respuesta;
        MensajePregunta(QStringLiteral("Introduzca la dirección de Correo Electrónico:"), respuesta);
        d.Direccion = respuesta.trimmed();
        // An empty answer counts as giving up: the call returns false without setting an error
        // text.
        if (d.Direccion.isEmpty())
            return false;
    }

    // Outlook messages are sent as HTML, so their templates are searched for in that format.
    const QString formato = outlook ? QStringLiteral("HTML") : QStringLiteral("Texto");
    QString consultaPlantilla;
    // A format code leads straight to its template. Otherwise language, class, mode and format
    // must all match, and the lowest code wins. With neither code nor language there is no query,
    // and the default texts apply.
    if (!d.Formato.isEmpty())
        consultaPlantilla = QStringLiteral("SELECT PrefijoDocumento, Asunto, Cuerpo  FROM EMAILFMT   WHERE Codigo=") +
                            EntrecomillarSQL(d.Formato);
    else if (!d.Idioma.isEmpty())
        consultaPlantilla =
            QStringLiteral("SELECT TOP 1 PrefijoDocumento, Asunto, Cuerpo  FROM EMAILFMT   WHERE Idioma=") +
            EntrecomillarSQL(d.Idioma) + QStringLiteral("  AND TipoDocumento= ") + EntrecomillarSQL(clase) +
            QStringLiteral("  AND Modo= ") + EntrecomillarSQL(modo) + QStringLiteral("  AND Formato= ") +
            EntrecomillarSQL(formato) + QStringLiteral(" ORDER BY Codigo");
    QString prefijo, asunto, cuerpo;
    if (!consultaPlantilla.isEmpty()) {
        // The query has the frame as owner, but the pointer frees it at the end of this block and
        // does not leave it until the frame goes.
        std::unique_ptr<TKVOQuery> consulta(new TKVOQuery(this));
        consulta->SQL().SetText(consultaPlantilla);
        // A failed query and an empty result are treated alike: the three texts stay empty and are
        // completed further on.
        if (TModuloDatos::EjecutarQuery(consulta.get(), QStringLiteral("Open")) && !consulta->Eof()) {
            prefijo = consulta->Fields(0)->AsString();
            asunto = consulta->Fields(1)->AsString();
            cuerpo = consulta->Fields(2)->AsString();
        }
    }
    if (prefijo.isEmpty())
        prefijo = QString(documento).replace(u' ', u'_');
    // With no template prefix, document "Nota Entrega" and number "A/12" give "Nota_Entrega_A_12".
    prefijo = NombreArchivoSeguro(prefijo + u'_' + numero);

    // The document goes out under its own name; without it nothing is sent.
    QStringList adjuntos;
    for (const QString& a : archivos.split(u'|'))
        if (!a.isEmpty())
            adjuntos << a;
    QString renombrado;
    if (!adjuntos.isEmpty()) {
        // Only the first file is the document and gets the new name; the others travel under their
        // own.
        const QFileInfo original(adjuntos.first());
        const QString sufijoArchivo = original.suffix().isEmpty() ? QString() : u'.' + original.suffix();
        renombrado = original.absoluteDir().filePath(prefijo + sufijoArchivo);
        // A rename does not overwrite an existing file, so a document that already has the right
        // name must skip it, or it would fail against itself. If another file holds the name, the
        // sending stops.
        if (QFileInfo(renombrado).absoluteFilePath() != original.absoluteFilePath()) {
            if (!QFile::rename(original.filePath(), renombrado)) {
                ErrorEnvio = QStringLiteral("No se ha podido dar al documento el nombre ") + renombrado +
                             QStringLiteral(": no se ha enviado.");
                return false;
            }
        }
        adjuntos.first() = renombrado;
    }

    for (QString* texto : {&asunto, &cuerpo}) {
        texto->replace(QStringLiteral("$NumeroDocumento$"), numero);
        texto->replace(QStringLiteral("$FechaDocumento$"), fecha);
        // The contact's name is filled in only in the body; the pointer comparison tells which of
        // the two texts is in turn.
        if (texto == &cuerpo)
            texto->replace(QStringLiteral("$PersonaContacto$"), d.Contacto);
        texto->replace(QStringLiteral("$TipoDocumento$"), tipo);
    }
    const QString variables = QStringLiteral("TipoDocumento=") + tipo + QStringLiteral("\r\nNumeroDocumento=") +
                              numero + QStringLiteral("\r\nFechaDocumento=") + fecha;
    // Subject and body are completed separately, so a template with only one of them gets the
    // default for the other.
    if (asunto.isEmpty())
        asunto = ModuloDatos->GetAsuntoEMailEnvioDocs(variables);
    if (cuerpo.isEmpty())
        cuerpo = ModuloDatos->GetTextoEMailEnvioDocs(variables);

    // The names are joined again with the bar that AdjuntosExistentes splits on.
    const bool enviado =
        EnviarEMail(cfg, d.Direccion, asunto, cuerpo, adjuntos.join(u'|'), ErrorEnvio, OtrosDatos, Opciones);
    // The document is removed whether or not the sending worked, even if it already had this name.
    // A caller that wants to try again has to produce it anew.
    if (!renombrado.isEmpty())
        QFile::remove(renombrado);
    return enviado;
}

bool TfGENEINIC::EnviarEMail(const QString& Datos, const QString& OtrosDatos, const QString& Opciones)
{
    QString error;
    const bool enviado = EnviarEMail(Datos, error, OtrosDatos, Opciones);
    // An empty error, as when the user gives no address, shows nothing, and neither do MAPI
    // failures; the caller learns of both from the result.
    if (!enviado && !error.isEmpty() && !error.startsWith(ErrorMAPI))
        MensajeAviso(error);
    return enviado;
}
