/*
 * Sends HTTP requests through libcurl, whose functions come from a table obtained at run time, and
 * offers helpers to build JSON and multipart bodies and to recognise loopback addresses. Callers
 * reach the client through ClienteHTTP(), which gives the one installed with SetClienteHTTP or
 * else the libcurl one. A body made by a helper goes into the request, and Ejecutar fills the
 * response or an error text. The installed client is a shared plain pointer that is not owned, so
 * it must outlive its use.
 */
#include "platform/net/ClienteHTTP.h"

#include "platform/os/CurlDinamico.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QUrl>

namespace {

// libcurl may call this many times for one body, so the pieces are appended. Returning a count
// other than tam * n would make it abort the transfer.
size_t Recibir(char* datos, size_t tam, size_t n, void* destino)
{
    static_cast<QByteArray*>(destino)->append(datos, qsizetype(tam * n));
    return tam * n;
}

class TClienteCurl final : public TClienteHTTP {
public:
    // True means that an answer arrived, whatever its status: a 404 is a success here, with 404 in
    // estado. False means no complete answer, with the reason in error. The checks come before the
    // handle exists, so those returns have nothing to release.
    bool Ejecutar(const TPeticionHTTP& peticion, TRespuestaHTTP& respuesta, QString& error) override
    {
        // Clears what an earlier request left, since the received bytes are appended.
        respuesta = {};
        const QUrl url(peticion.url);
        const QString esquema = url.scheme().toLower();
        if (!url.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https"))) {
            error = QStringLiteral("La dirección del servicio web no es válida: %1").arg(peticion.url);
            return false;
        }
        // A line break would end the header early and turn the rest into another line of the
        // request.
        for (const auto& cabecera : peticion.cabeceras)
            if (cabecera.first.contains('\r') || cabecera.first.contains('\n') || cabecera.second.contains('\r')
                || cabecera.second.contains('\n')) {
                error = QStringLiteral("Una cabecera HTTP contiene saltos de línea.");
                return false;
            }
        const TCurlDinamico* f = CurlDinamico(error);
        if (!f)
            return false;
        CURL* curl = f->easy_init();
        if (!curl) {
            error = QStringLiteral("No se ha podido preparar la petición HTTP.");
            return false;
        }
        curl_slist* lista = nullptr;
        // libcurl would wait for "100 Continue" on large bodies; the servers answer at once.
        lista = f->slist_append(lista, "Expect:");
        for (const auto& cabecera : peticion.cabeceras)
            lista = f->slist_append(lista, (cabecera.first + ": " + cabecera.second).constData());
        const QByteArray direccion = url.toEncoded();
        // libcurl writes its detail here during the transfer, so the buffer must live until the
        // handle is cleaned up.
        char mensaje[CURL_ERROR_SIZE] = {};
        f->easy_setopt(curl, CURLOPT_URL, direccion.constData());
        f->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are not followed: a 302 reaches the caller as the status.
        f->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        f->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        f->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Stops libcurl from using signals for its timeouts, which would disturb a program with
        // several threads.
        f->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        f->easy_setopt(curl, CURLOPT_ERRORBUFFER, mensaje);
        f->easy_setopt(curl, CURLOPT_HTTPHEADER, lista);
        f->easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Recibir);
        f->easy_setopt(curl, CURLOPT_WRITEDATA, &respuesta.cuerpo);
        // Zero or less leaves libcurl's own default in force.
        if (peticion.esperaConexionMs > 0)
            f->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(peticion.esperaConexionMs));
        if (peticion.esperaRespuestaMs > 0) {
            // No byte for that long ends the transfer; a slow steady answer goes on.
            f->easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
            // The option takes whole seconds, so the value is rounded up: 1500 ms gives 2499 /
            // 1000 = 2, and 1 ms gives 1 rather than 0, which would turn the limit off.
            f->easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long((peticion.esperaRespuestaMs + 999) / 1000));
        }
        if (peticion.conCuerpo) {
            f->easy_setopt(curl, CURLOPT_POST, 1L);
            // The explicit size lets the body contain zero bytes. libcurl does not copy the body,
            // so the request's buffer must stay unchanged until easy_perform returns.
            f->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(peticion.cuerpo.size()));
            f->easy_setopt(curl, CURLOPT_POSTFIELDS, peticion.cuerpo.constData());
        } else {
            f->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        const QByteArray metodo = peticion.metodo.toUpper();
        // NOBODY tells libcurl to expect no body; a mere change of method name would leave it
        // waiting for one. GET without a body and POST with one are already set above; other
        // combinations, such as PUT, need their name sent.
        if (metodo == "HEAD")
            f->easy_setopt(curl, CURLOPT_NOBODY, 1L);
        else if (!(metodo == "GET" && !peticion.conCuerpo) && !(metodo == "POST" && peticion.conCuerpo))
            f->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, peticion.metodo.constData());
        const CURLcode rc = f->easy_perform(curl);
        long estado = 0;
        // Read before the cleanup, which destroys the handle. The header list is freed last
        // because the handle refers to it.
        f->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &estado);
        f->easy_cleanup(curl);
        f->slist_free_all(lista);
        if (rc != CURLE_OK) {
            // cuerpo may still hold the bytes received before the failure.
            respuesta.estado = 0;
            const QString detalle = mensaje[0] ? QString::fromUtf8(mensaje) : QStringLiteral("código %1").arg(int(rc));
            if (rc == CURLE_OPERATION_TIMEDOUT)
                error = QStringLiteral("Tiempo de espera agotado en la petición a %1: %2").arg(url.host(), detalle);
            else
                error = QStringLiteral("No se ha podido completar la petición a %1: %2").arg(url.host(), detalle);
            return false;
        }
        respuesta.estado = int(estado);
        return true;
    }
};

TClienteCurl& ClienteReal()
{
    static TClienteCurl cliente;
    return cliente;
}

TClienteHTTP* g_cliente = nullptr;

} // namespace

TClienteHTTP& ClienteHTTP()
{
    return g_cliente ? *g_cliente : ClienteReal();
}

// Returns the previous client so that a caller can put it back; null restores the libcurl one.
TClienteHTTP* SetClienteHTTP(TClienteHTTP* cliente)
{
    TClienteHTTP* anterior = g_cliente;
    g_cliente = cliente;
    return anterior;
}

QByteArray EscribirJSON(const nlohmann::ordered_json& valor)
{
    // Invalid UTF-8 becomes U+FFFD rather than an exception halfway through a request.
    const std::string texto = valor.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
    return QByteArray(texto.data(), qsizetype(texto.size()));
}

// The outputs are assigned at the end, so they keep their old values when a file cannot be opened.
bool CuerpoMultipart(const QList<TParteFormulario>& partes, QByteArray& cuerpo, QByteArray& tipoContenido,
                     QString& error)
{
    // Four random 32-bit numbers in hexadecimal make it very unlikely that the boundary appears
    // inside a part.
    QByteArray limite = "----QuorixFormulario";
    for (int i = 0; i < 4; ++i)
        limite += QByteArray::number(QRandomGenerator::global()->generate(), 16);
    QByteArray datos;
    for (const TParteFormulario& parte : partes) {
        datos += "--" + limite + "\r\n";
        if (parte.archivo.isEmpty()) {
            datos += "Content-Disposition: form-data; name=\"" + parte.nombre + "\"\r\n\r\n";
            datos += parte.valor;
        } else {
            QFile archivo(parte.archivo);
            if (!archivo.open(QIODevice::ReadOnly)) {
                error = QStringLiteral("No se puede leer el archivo %1: %2").arg(parte.archivo, archivo.errorString());
                return false;
            }
            QByteArray nombre = QFileInfo(parte.archivo).fileName().toUtf8();
            // Backslashes go first; otherwise those added before quotes would be doubled. The name
            // a"b becomes a\"b.
            nombre.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', ' ').replace('\n', ' ');
            datos += "Content-Disposition: form-data; name=\"" + parte.nombre + "\"; filename=\"" + nombre + "\"\r\n";
            datos += "Content-Type: " + (parte.tipo.isEmpty() ? QByteArray("application/octet-stream") : parte.tipo)
                     + "\r\n\r\n";
            datos += archivo.readAll();
        }
        // This line break belongs to the next delimiter, not to the part's content.
        datos += "\r\n";
    }
    datos += "--" + limite + "--\r\n";
    cuerpo = datos;
    tipoContenido = "multipart/form-data; boundary=" + limite;
    return true;
}

bool EsDireccionLocal(const QString& url)
{
    const QString host = QUrl(url).host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress direccion(host);
    return !direccion.isNull() && direccion.isLoopback();
}
