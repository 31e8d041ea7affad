#include "platform/os/TransporteCorreo.h"

#include "platform/os/CurlDinamico.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QSysInfo>
#include <QUrl>
#include <QUuid>

#include <cstring>
#include <memory>

namespace {

const QByteArray CRLF = QByteArrayLiteral("\r\n");

// Header values may hold no line break nor any other control character:
// that is what would let a value add headers of its own.
bool TieneControl(const QString& texto)
{
    for (const QChar c : texto)
        if ((c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F || c == QChar(0x2028) || c == QChar(0x2029))
            return true;
    return false;
}

bool EsAsciiImprimible(const QString& texto)
{
    for (const QChar c : texto)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

QByteArray Base64EnLineas(const QByteArray& datos)
{
    const QByteArray b64 = datos.toBase64();
    QByteArray salida;
    salida.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        salida += b64.mid(i, 76) + CRLF;
    return salida;
}

// Any line end becomes CR LF, as the mail format asks.
QString NormalizarFinesLinea(QString texto)
{
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(u'\r', u'\n');
    texto.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return texto;
}

QByteArray Buzon(const QString& nombre, const QString& direccion)
{
    if (nombre.isEmpty())
        return direccion.toLatin1();
    QByteArray frase;
    if (EsAsciiImprimible(nombre)) {
        QString escapado = nombre;
        escapado.replace(u'\\', QStringLiteral("\\\\"));
        escapado.replace(u'"', QStringLiteral("\\\""));
        frase = '"' + escapado.toLatin1() + '"';
    } else {
        frase = CodificarCabeceraCorreo(nombre);
    }
    return frase + " <" + direccion.toLatin1() + '>';
}

QByteArray ListaDirecciones(const QStringList& direcciones)
{
    QByteArray salida;
    for (const QString& d : direcciones) {
        if (!salida.isEmpty())
            salida += ",\r\n ";
        salida += d.toLatin1();
    }
    return salida;
}

// A file name as a MIME parameter: quoted when plain ASCII, otherwise in
// the extended form (RFC 2231).
QByteArray ParametroNombre(const QString& parametro, const QString& nombre)
{
    if (EsAsciiImprimible(nombre) && !nombre.contains(u'"') && !nombre.contains(u'\\'))
        return parametro.toLatin1() + "=\"" + nombre.toLatin1() + '"';
    return parametro.toLatin1() + "*=UTF-8''" + QUrl::toPercentEncoding(nombre);
}

QByteArray Parte(const QByteArray& tipo, const QByteArray& disposicion, const QByteArray& datos)
{
    QByteArray parte = "Content-Type: " + tipo + CRLF;
    if (!disposicion.isEmpty())
        parte += "Content-Disposition: " + disposicion + CRLF;
    parte += "Content-Transfer-Encoding: base64" + CRLF + CRLF;
    parte += Base64EnLineas(datos);
    return parte;
}

// Why an address cannot be used (empty when it can).
QString DefectoDireccionCorreo(const QString& direccion)
{
    if (direccion.isEmpty())
        return QStringLiteral("Falta la dirección de correo.");
    const QString nombre = TieneControl(direccion) ? QStringLiteral("con caracteres de control") : direccion;
    const QString invalida = QStringLiteral("La dirección de correo no es válida: ") + nombre;
    for (const QChar c : direccion)
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F || QStringLiteral("<>()[],;:\"\\").contains(c))
            return invalida;
    const qsizetype arroba = direccion.lastIndexOf(u'@');
    if (arroba <= 0 || arroba == direccion.size() - 1)
        return invalida;
    return QString();
}

} // namespace

QByteArray CodificarCabeceraCorreo(const QString& valor)
{
    if (EsAsciiImprimible(valor) && !valor.contains(QStringLiteral("=?")) && valor.size() <= 900)
        return valor.toLatin1();
    // Encoded words of at most 75 characters: 45 bytes of UTF-8 each, never
    // splitting a character.
    QByteArray salida;
    QByteArray trozo;
    auto cerrar = [&] {
        if (trozo.isEmpty())
            return;
        if (!salida.isEmpty())
            salida += "\r\n ";
        salida += "=?UTF-8?B?" + trozo.toBase64() + "?=";
        trozo.clear();
    };
    for (qsizetype i = 0; i < valor.size(); ++i) {
        qsizetype largo = 1;
        if (valor[i].isHighSurrogate() && i + 1 < valor.size() && valor[i + 1].isLowSurrogate())
            largo = 2;
        const QByteArray caracter = valor.mid(i, largo).toUtf8();
        if (trozo.size() + caracter.size() > 45)
            cerrar();
        trozo += caracter;
        i += largo - 1;
    }
    cerrar();
    return salida;
}

QByteArray ComponerMensajeCorreo(const TMensajeCorreo& m, QString& error)
{
    error.clear();
    auto fallo = [&](const QString& texto) {
        error = texto;
        return QByteArray();
    };
    if (TieneControl(m.Asunto))
        return fallo(QStringLiteral("El asunto del correo no puede contener saltos de línea ni caracteres de control."));
    if (TieneControl(m.NombreRemitente))
        return fallo(
            QStringLiteral("El nombre del remitente no puede contener saltos de línea ni caracteres de control."));
    if (m.Remitente.isEmpty())
        return fallo(QStringLiteral("No hay dirección de remitente para el correo."));
    if (m.Para.isEmpty() && m.CC.isEmpty() && m.CCO.isEmpty())
        return fallo(QStringLiteral("El correo no tiene destinatarios."));
    QStringList direcciones{m.Remitente};
    direcciones << m.Para << m.CC << m.CCO;
    if (!m.ConfirmacionLectura.isEmpty())
        direcciones << m.ConfirmacionLectura;
    for (const QString& d : direcciones) {
        const QString defecto = DefectoDireccionCorreo(d);
        if (!defecto.isEmpty())
            return fallo(defecto);
    }

    QByteArray cabeceras;
    {
        // English day and month names and the zone as a number, as the mail format asks.
        const QDateTime ahora = QDateTime::currentDateTime();
        const int desfase = ahora.offsetFromUtc() / 60;
        const QByteArray zona = QByteArray(desfase < 0 ? "-" : "+") +
                                QByteArray::number(qAbs(desfase) / 60).rightJustified(2, '0') +
                                QByteArray::number(qAbs(desfase) % 60).rightJustified(2, '0');
        cabeceras += "Date: " + QLocale::c().toString(ahora, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")).toLatin1() +
                     zona + CRLF;
    }
    cabeceras += "From: " + Buzon(m.NombreRemitente, m.Remitente) + CRLF;
    if (!m.Para.isEmpty())
        cabeceras += "To: " + ListaDirecciones(m.Para) + CRLF;
    if (!m.CC.isEmpty())
        cabeceras += "Cc: " + ListaDirecciones(m.CC) + CRLF;
    cabeceras += "Subject: " + CodificarCabeceraCorreo(m.Asunto) + CRLF;
    const QString dominio = m.Remitente.mid(m.Remitente.lastIndexOf(u'@') + 1);
    cabeceras += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' +
                 dominio.toLatin1() + '>' + CRLF;
    if (!m.ConfirmacionLectura.isEmpty())
        cabeceras += "Disposition-Notification-To: " + m.ConfirmacionLectura.toLatin1() + CRLF;
    cabeceras += "MIME-Version: 1.0" + CRLF;

    const QByteArray tipoTexto = m.TextoHtml ? "text/html; charset=UTF-8" : "text/plain; charset=UTF-8";
    const QByteArray texto = NormalizarFinesLinea(m.Texto).toUtf8();
    if (m.Adjuntos.isEmpty())
        return cabeceras + Parte(tipoTexto, QByteArray(), texto);

    const QByteArray limite = "=_Parte_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QByteArray cuerpo = cabeceras + "Content-Type: multipart/mixed; boundary=\"" + limite + '"' + CRLF + CRLF;
    cuerpo += "--" + limite + CRLF + Parte(tipoTexto, QByteArray(), texto);
    QMimeDatabase tipos;
    for (const QString& ruta : m.Adjuntos) {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::ReadOnly))
            return fallo(QStringLiteral("No se puede leer el archivo adjunto ") + ruta);
        const QByteArray datos = archivo.readAll();
        const QString nombre = QFileInfo(ruta).fileName();
        const QByteArray tipo = tipos.mimeTypeForFile(ruta).name().toLatin1() + "; " + ParametroNombre("name", nombre);
        cuerpo += "--" + limite + CRLF + Parte(tipo, "attachment; " + ParametroNombre("filename", nombre), datos);
    }
    cuerpo += "--" + limite + "--" + CRLF;
    return cuerpo;
}

namespace {

class TTransporteCorreoCurl : public TTransporteCorreo {
public:
    bool Enviar(const TServidorCorreo& s, const TMensajeCorreo& m, const QByteArray& datos, QString& error) override;
};

struct TLectura {
    const QByteArray* datos;
    qsizetype posicion = 0;
};

size_t LeerDatos(char* destino, size_t tamano, size_t cantidad, void* usuario)
{
    auto* lectura = static_cast<TLectura*>(usuario);
    const qsizetype quedan = lectura->datos->size() - lectura->posicion;
    const qsizetype n = qMin<qsizetype>(quedan, qsizetype(tamano * cantidad));
    if (n > 0)
        std::memcpy(destino, lectura->datos->constData() + lectura->posicion, size_t(n));
    lectura->posicion += n;
    return size_t(n);
}

// The server name goes into a URL: only host-name characters, or an IPv6
// address, so nothing in it can change what the URL says.
bool ServidorValido(const QString& servidor)
{
    if (servidor.isEmpty())
        return false;
    for (const QChar c : servidor)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'.' && c != u'-' && c != u':' && c != u'_')
            return false;
    return true;
}

QString TextoErrorCurl(CURLcode codigo, long respuesta, const TServidorCorreo& s, const char* detalle)
{
    const QString servidor = s.Servidor + u':' + QString::number(s.Puerto);
    QString texto;
    switch (codigo) {
    case CURLE_COULDNT_RESOLVE_HOST:
        texto = QStringLiteral("No se encuentra el servidor SMTP ") + s.Servidor + u'.';
        break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
        texto = QStringLiteral("No se puede conectar con el servidor SMTP ") + servidor + u'.';
        break;
    case CURLE_LOGIN_DENIED:
        texto = QStringLiteral("El servidor SMTP ha rechazado el usuario o la contraseña.");
        break;
    case CURLE_USE_SSL_FAILED:
        texto = QStringLiteral("El servidor SMTP no admite conexiones seguras (STARTTLS).");
        if (!s.Clave.isEmpty())
            texto += QStringLiteral(" La contraseña de la cuenta solo se envía por una conexión segura.");
        break;
    case CURLE_SSL_CACERT_BADFILE:
        texto = QStringLiteral("El archivo de autoridades de certificación no es válido: ") + s.ArchivoCA + u'.';
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ISSUER_ERROR:
        texto = QStringLiteral("El certificado del servidor SMTP no es válido.");
        break;
    case CURLE_SSL_CONNECT_ERROR:
        texto = QStringLiteral("No se ha podido establecer la conexión segura con el servidor SMTP.");
        break;
    default:
        texto = QStringLiteral("El servidor SMTP ha rechazado el envío");
        if (respuesta >= 400)
            texto += QStringLiteral(" (respuesta ") + QString::number(respuesta) + u')';
        texto += u'.';
        break;
    }
    // libcurl's own words, for whoever supports the installation; they never
    // hold the password (it is not part of the URL).
    if (detalle && *detalle)
        texto += QStringLiteral(" Detalle: ") + QString::fromUtf8(detalle).trimmed();
    return QStringLiteral("Error en el envío del correo: ") + texto;
}

bool TTransporteCorreoCurl::Enviar(const TServidorCorreo& s, const TMensajeCorreo& m, const QByteArray& datos,
                                   QString& error)
{
    error.clear();
    if (!ServidorValido(s.Servidor)) {
        error = s.Servidor.isEmpty() ? QStringLiteral("No hay servidor SMTP configurado.")
                                     : QStringLiteral("El nombre del servidor SMTP no es válido.");
        return false;
    }
    if (s.Puerto <= 0 || s.Puerto > 65535) {
        error = QStringLiteral("El puerto SMTP no es válido: ") + QString::number(s.Puerto);
        return false;
    }
    if (!s.ArchivoCA.isEmpty() && !QFileInfo(s.ArchivoCA).isFile()) {
        error = QStringLiteral("No se encuentra el archivo de autoridades de certificación: ") + s.ArchivoCA;
        return false;
    }
    QString motivo;
    const TCurlDinamico* lib = CurlDinamico(motivo);
    if (!lib) {
        error = QStringLiteral("Error en el envío del correo: ") + motivo;
        return false;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->easy_init(), lib->easy_cleanup);
    if (!curl) {
        error = QStringLiteral("No se ha podido preparar el envío del correo.");
        return false;
    }
    CURL* c = curl.get();
    const QString host = s.Servidor.contains(u':') ? u'[' + s.Servidor + u']' : s.Servidor;
    // The path names this host in EHLO.
    const QByteArray url = "smtp://" + host.toLatin1() + ':' + QByteArray::number(s.Puerto) + '/' +
                           QUrl::toPercentEncoding(QSysInfo::machineHostName());
    lib->easy_setopt(c, CURLOPT_URL, url.constData());
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    lib->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 120L);

    switch (s.Seguridad) {
    case TSeguridadCorreo::Ninguna:
        lib->easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
        break;
    case TSeguridadCorreo::STARTTLSSiExiste:
        lib->easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        break;
    case TSeguridadCorreo::STARTTLS:
        lib->easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        break;
    }
    long version = CURL_SSLVERSION_DEFAULT;
    switch (s.VersionMinima) {
    case TVersionTLS::Cualquiera: break;
    case TVersionTLS::TLS1_0: version = CURL_SSLVERSION_TLSv1_0; break;
    case TVersionTLS::TLS1_1: version = CURL_SSLVERSION_TLSv1_1; break;
    case TVersionTLS::TLS1_2: version = CURL_SSLVERSION_TLSv1_2; break;
    }
    lib->easy_setopt(c, CURLOPT_SSLVERSION, version);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    lib->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray archivoCA = QFile::encodeName(s.ArchivoCA);
    if (!s.ArchivoCA.isEmpty()) {
        // The file replaces libcurl's bundle; the system's folder keeps the
        // public authorities trusted.
        lib->easy_setopt(c, CURLOPT_CAINFO, archivoCA.constData());
        if (QFileInfo(QStringLiteral("/etc/ssl/certs")).isDir())
            lib->easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }

    QByteArray usuario = s.Usuario.toUtf8();
    QByteArray clave = s.Clave.toUtf8();
    if (!usuario.isEmpty() || !clave.isEmpty()) {
        lib->easy_setopt(c, CURLOPT_USERNAME, usuario.constData());
        lib->easy_setopt(c, CURLOPT_PASSWORD, clave.constData());
    }

    const QByteArray remitente = '<' + m.Remitente.toLatin1() + '>';
    lib->easy_setopt(c, CURLOPT_MAIL_FROM, remitente.constData());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> destinatarios(nullptr, lib->slist_free_all);
    for (const QStringList* lista : {&m.Para, &m.CC, &m.CCO})
        for (const QString& d : *lista) {
            const QByteArray rcpt = '<' + d.toLatin1() + '>';
            destinatarios.reset(lib->slist_append(destinatarios.release(), rcpt.constData()));
        }
    lib->easy_setopt(c, CURLOPT_MAIL_RCPT, destinatarios.get());

    TLectura lectura{&datos};
    lib->easy_setopt(c, CURLOPT_UPLOAD, 1L);
    lib->easy_setopt(c, CURLOPT_READFUNCTION, &LeerDatos);
    lib->easy_setopt(c, CURLOPT_READDATA, &lectura);
    lib->easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(datos.size()));
    char detalle[CURL_ERROR_SIZE] = {};
    lib->easy_setopt(c, CURLOPT_ERRORBUFFER, detalle);

    const CURLcode codigo = lib->easy_perform(c);
    long respuesta = 0;
    lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &respuesta);
    curl.reset();
    // The password does not outlive the send in this copy.
    clave.fill('\0');
    if (codigo != CURLE_OK) {
        error = TextoErrorCurl(codigo, respuesta, s, detalle);
        return false;
    }
    return true;
}

TTransporteCorreoCurl transporteReal;
TTransporteCorreo* transporteActual = &transporteReal;

} // namespace

TTransporteCorreo& TransporteCorreo() { return *transporteActual; }

TTransporteCorreo* SetTransporteCorreo(TTransporteCorreo* transporte)
{
    TTransporteCorreo* anterior = transporteActual == &transporteReal ? nullptr : transporteActual;
    transporteActual = transporte ? transporte : &transporteReal;
    return anterior;
}

bool EnviarCorreo(const TServidorCorreo& servidor, const TMensajeCorreo& mensaje, QString& error)
{
    TServidorCorreo s = servidor;
    if (!s.Clave.isEmpty() && !s.ClaveSinTLS) {
        // A password never travels in the clear, nor after a STARTTLS that
        // someone on the way took out of the server's answer.
        if (s.Seguridad == TSeguridadCorreo::Ninguna) {
            error = QStringLiteral("Error en el envío del correo: la contraseña de la cuenta SMTP solo se envía por "
                                   "una conexión segura. Elija un nivel de seguridad TLS en la configuración de "
                                   "correo electrónico.");
            return false;
        }
        s.Seguridad = TSeguridadCorreo::STARTTLS;
    }
    const QByteArray datos = ComponerMensajeCorreo(mensaje, error);
    if (datos.isEmpty())
        return false;
    return TransporteCorreo().Enviar(s, mensaje, datos, error);
}
