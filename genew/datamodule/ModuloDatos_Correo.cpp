// The mail sender's settings, the texts of the mail that sends a document,
// and the certificates configured for signing and web services.
#include "genew/datamodule/ModuloDatos.h"

#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasOpciones.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/AlmacenCertificados.h"
#include "genew/datamodule/ProteccionSecretos.h"
#include "genew/frame/GENEINIC.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TStringList.h"

#include <QRegularExpression>
#include <QSslCertificate>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// These names serve as keys both in the user's configuration and in the company text, and their
// order is the order of the lines GetCfgCorreoElectronico returns.
const char* const ClavesNormales[] = {"ClienteSMTP",
                                      "ServidorSMTP",
                                      "CodigoUsuarioSMTP",
                                      "ClaveAccesoSMTP",
                                      "PuertoSSL",
                                      "NivelSeguridad",
                                      "CuentaSMTPCopiasDocumentos",
                                      "SolicitarConfirmacionEntrega",
                                      "SolicitarConfirmacionLectura",
                                      "CuentaFromSMTP"};
// The bulk list has no SolicitarConfirmacion entries, so the "NO" default for confirmations does
// not come into play here.
const char* const ClavesMasivas[] = {"ClienteSMTP(Masivo)",    "ServidorSMTP(Masivo)",
                                     "CodigoUsuarioSMTP(Masivo)", "ClaveAccesoSMTP(Masivo)",
                                     "PuertoSSL(Masivo)",      "NivelSeguridad(Masivo)",
                                     "CuentaSMTPCopiasDocumentos(Masivo)", "CuentaFromSMTP(Masivo)"};

// A prefix test, so that "ClaveAccesoSMTP" and "ClaveAccesoSMTP(Masivo)" are both taken for
// passwords.
bool EsClaveAcceso(const QString& Clave) { return Clave.startsWith(QLatin1String("ClaveAccesoSMTP")); }

bool EsConfirmacion(const QString& Clave) { return Clave.startsWith(QLatin1String("SolicitarConfirmacion")); }

// Every "$Name$" of the Name=Value lines replaced by its value.
QString SustituirVariables(QString Texto, const QString& Variables)
{
    // Lines are applied in order over the text as already replaced: a value that itself holds
    // "$Otro$" is expanded too when Otro comes on a later line.
    TStringList lineas;
    lineas.SetText(Variables);
    for (int i = 0; i < lineas.Count(); ++i) {
        const QString nombre = lineas.Names(i);
        // A line without a name would otherwise search for "$$".
        if (!nombre.isEmpty())
            Texto.replace(u'$' + nombre + u'$', lineas.ValueFromIndex(i));
    }
    return Texto;
}

// A thumbprint of the user's INI section, else of the general parameters.
QString AjusteCertificado(const TModuloDatos& Modulo, const QString& ClaveINI, const QString& Parametro)
{
    const QString valor = TModuloDatos::LeerValorArchivoINI(
        QString(), QStringLiteral("Configuración ") + GetNombreUsuarioWindows(), ClaveINI, QString());
    // An empty INI value counts as absent, so a user cannot blank out the certificate of the
    // general parameters from the INI file.
    return valor.isEmpty() ? Modulo.ParamGeneral(Parametro) : valor;
}

} // namespace

// Turns round the byte order of a hexadecimal text, keeping the two digits of each byte: "0A1B2C"
// gives "2C1B0A". An empty text gives an empty one.
QString InvertirParesHex(const QString& Texto)
{
    QString resultado;
    resultado.reserve(Texto.size());
    qsizetype i = Texto.size() - 2;
    for (; i >= 0; i -= 2)
        resultado += Texto.mid(i, 2);
    // The index ends at -1 just when the length is odd, and the first digit is then still pending:
    // "ABC" gives "BC" and then "A".
    if (i == -1)
        resultado += Texto.front();
    return resultado;
}

// Returns Key=Value lines for the normal or the bulk sender. The source is chosen for the whole
// set, not key by key: a user with just ServidorSMTP filled in gets the other values empty, not
// the company's, so that one sender's account is never mixed with another's server.
QString TModuloDatos::GetCfgCorreoElectronico(const QString& CodUsuario, const QString& Opciones) const
{
    QStringList claves;
    if (Opciones.contains(QLatin1String("Masivo"))) {
        for (const char* clave : ClavesMasivas)
            claves << QString::fromLatin1(clave);
    } else {
        for (const char* clave : ClavesNormales)
            claves << QString::fromLatin1(clave);
    }

    QStringList valores;
    bool delUsuario = false;
    for (const QString& clave : claves) {
        valores << LeerConfiguracionUsuario(CodUsuario, clave, QString());
        delUsuario = delUsuario || !valores.back().isEmpty();
    }
    // Reached with a list of empty texts, one for each key, so the company's values can be written
    // over them by index.
    if (!delUsuario) {
        const QString cfgEmpresa = ParamGeneral(QStringLiteral("CfgCorreoElectronico"));
        for (qsizetype i = 0; i < claves.size(); ++i)
            valores[i] = LeerValorTexto(claves[i], cfgEmpresa);
    }

    QStringList lineas;
    for (qsizetype i = 0; i < claves.size(); ++i) {
        QString valor = valores[i];
        // Applies to the user's own settings alone; a confirmation missing from the company text
        // stays empty.
        if (delUsuario && EsConfirmacion(claves[i]) && valor.isEmpty())
            valor = QStringLiteral("NO");
        // A password that is not in protected form passes through as it is. A failed unprotecting
        // warns the user but does not stop the method, which still returns all its lines.
        if (EsClaveAcceso(claves[i]) && EsSecretoProtegido(valor)) {
            QString error;
            valor = DesprotegerSecreto(valor, &error);
            if (!error.isEmpty())
                MensajeAviso(QStringLiteral("La clave de acceso SMTP guardada no se puede usar: ") + error
                             + QStringLiteral(" Vuelva a introducirla en la configuración de correo electrónico."));
        }
        lineas << claves[i] + u'=' + valor;
    }
    return lineas.join(CRLF);
}

// Gives the form in which a password is to be stored; GetCfgCorreoElectronico undoes it when the
// settings are read.
QString TModuloDatos::ProtegerClaveCorreo(const QString& Clave) { return ProtegerSecreto(Clave); }

// Builds the subject as a pattern and fills it at the end. With TipoDocumento=Pedido and
// NumeroDocumento=15 it starts "Nuestro Pedido N.15 de Fecha" and ends with the company name in
// brackets.
QString TModuloDatos::GetAsuntoEMailEnvioDocs(const QString& Variables) const
{
    const QString tipo = LeerValorTexto(QStringLiteral("TipoDocumento"), Variables);
    // The possessive agrees with the document's Spanish gender: "Nuestro Albarán", but "Nuestra
    // Factura". A missing type also takes the feminine.
    const QString articulo = tipo == QStringLiteral("Albarán") || tipo == QLatin1String("Pedido")
                                 ? QStringLiteral("Nuestro")
                                 : QStringLiteral("Nuestra");
    const QString asunto = articulo
                           + QStringLiteral(" $TipoDocumento$ N.$NumeroDocumento$ de Fecha $FechaDocumento$")
                           + u' ' + GetFirmaAsuntoEMailPorDefecto();
    return SustituirVariables(asunto, Variables);
}

// Uses the text of the general parameters, or a fixed one when there is none; both go through the
// same replacements.
QString TModuloDatos::GetTextoEMailEnvioDocs(const QString& Variables) const
{
    QString texto = ParamGeneral(QStringLiteral("TextoEMailEnvioDocs"));
    if (texto.isEmpty())
        texto = QStringLiteral("Adjunto le remitimos Nuestro Documento de $TipoDocumento$ N.$NumeroDocumento$ de "
                               "Fecha $FechaDocumento$")
                + CRLF + CRLF + QStringLiteral("$FirmaEmpresa$");
    texto = SustituirVariables(texto, Variables);
    // Done after the caller's variables, so a FirmaEmpresa line among them wins over the default
    // signature, and "$...$" inside the default signature is not expanded.
    texto.replace(QStringLiteral("$FirmaEmpresa$"), GetFirmaTextoEMailPorDefecto());
    // Takes away a marker the variables did not fill, along with the two line breaks after it,
    // which would leave a gap. The atomic group keeps "\r\n" as one break: without it, a single
    // "\r\n" could be matched as two.
    static const QRegularExpression verificacion(
        QStringLiteral("\\$InformacionVerificacionFirma\\$(?>\\r\\n|\\r|\\n){2}"));
    texto.remove(verificacion);
    texto.remove(QStringLiteral("$PublicidadKVO$"));
    return texto;
}

QString TModuloDatos::GetFirmaAsuntoEMailPorDefecto() { return u'(' + NombreEmpresaActual + u')'; }

// Every line keeps its place even when its parameter is empty, so a company without Provincia gets
// a blank line there, and the " - ", "Tfno: " and "FAX: " labels are written regardless.
QString TModuloDatos::GetFirmaTextoEMailPorDefecto() const
{
    QString razonSocial = ParamGeneral(QStringLiteral("RazonSocial"));
    if (razonSocial.isEmpty())
        razonSocial = NombreEmpresaActual;
    const QStringList lineas = {
        QStringLiteral("Atentamente,"),
        QString(),
        razonSocial,
        ParamGeneral(QStringLiteral("Direccion")),
        ParamGeneral(QStringLiteral("CodigoPostal")) + QStringLiteral(" - ") + ParamGeneral(QStringLiteral("Poblacion")),
        ParamGeneral(QStringLiteral("Provincia")),
        QString(),
        QStringLiteral("Tfno: ") + ParamGeneral(QStringLiteral("Telefono")) + QStringLiteral("  FAX: ")
            + ParamGeneral(QStringLiteral("FAX")),
    };
    return lineas.join(CRLF);
}

QString TModuloDatos::GetTipoUbicacionCertificadoFirmaElectronica() const
{
    return AjusteCertificado(*this, QStringLiteral("TipoUbicacionCertificado"),
                             QStringLiteral("TipoUbicacionCertificado"));
}

// In the demo mode the word "Demo" is returned before any setting is read, so a certificate
// configured by the user or the company has no effect there.
QString TModuloDatos::GetHuellaDigitalCertificadoFirmaElectronica() const
{
    if (ModoDemo.contains(QLatin1String("TicketBAIDemo")))
        return QStringLiteral("Demo");
    return AjusteCertificado(*this, QStringLiteral("CertificadoFirmaElectronica"),
                             QStringLiteral("HuellaDigitalCertificado"));
}

QString TModuloDatos::GetHuellaDigitalCertificadoOrganismoTributario() const
{
    // The INI key and the general parameter have different names for the same setting; both must
    // be kept in step with whatever writes them.
    return AjusteCertificado(*this, QStringLiteral("CertificadoOrganismoTributario"),
                             QStringLiteral("HuellaDigitalCertifSII"));
}

QString TModuloDatos::GetHuellaDigitalCertificadoTransporte() const
{
    return AjusteCertificado(*this, QStringLiteral("CertificadoTransporte"), QStringLiteral("HuellaDigitalCertifTrans"));
}

// Finds the certificate by thumbprint first, then its place in the given list by serial number. A
// thumbprint that finds nothing raises an exception, while a certificate found but absent from the
// list gives -1, so callers must handle both.
int TModuloDatos::GetIndiceCertificadoDigital(const QList<QSslCertificate>& ACertificateList,
                                              const QString& HuellaDigital)
{
    QSslCertificate certificado;
    QString error;
    if (!BuscarCertificadoPorHuella(HuellaDigital, certificado, error))
        throw Exception(QStringLiteral("Error al obtener el certificado digital. ") + error);
    // The store keeps the serial least significant byte first; a list may
    // show it either way.
    const QString serie = SerieCertificadoAlReves(certificado);
    // The whole list is searched for the reversed serial before the straight one is tried, so a
    // match on the reversed form wins even if the other form appears earlier in the list.
    for (const QString& buscada : {serie, InvertirParesHex(serie)}) {
        for (qsizetype i = 0; i < ACertificateList.size(); ++i) {
            if (SerieCertificado(ACertificateList[i]) == buscada)
                return static_cast<int>(i);
        }
    }
    return -1;
}
