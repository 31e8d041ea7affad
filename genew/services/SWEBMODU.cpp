/*
 * Turns a method name, two optional tokens and an optional JSON body into one HTTP request, runs
 * it and sorts the reply into an answer object. Tokens with line breaks, a request that fails to
 * run and a status of 500 or more each end the call early with status -1 and a message. Otherwise
 * the status and the raw text are kept, and the parsed JSON is added as an object or as an array,
 * never both. The POST call only fixes the method.
 */
#include "genew/services/SWEBMODU.h"

#include "platform/net/ClienteHTTP.h"

namespace {

// The REST client's time-outs: 30 s to connect, 30 s without data.
constexpr int kEsperaConexionMs = 30000;
constexpr int kEsperaRespuestaMs = 30000;

bool TieneSaltoDeLinea(const QString& texto)
{
    return texto.contains(QLatin1Char('\r')) || texto.contains(QLatin1Char('\n'));
}

} // namespace

std::unique_ptr<TMDServiciosWeb_RespuestaServicioWeb>
LlamarServicioWeb(TComponent* /*owner*/, const QString& url, const QString& bearerToken, const QString& metodo,
                  const nlohmann::ordered_json* cuerpo, const QString& token)
{
    auto resultado = std::make_unique<TMDServiciosWeb_RespuestaServicioWeb>();
    // A line break in a header value would let the caller's text add headers of its own.
    if (TieneSaltoDeLinea(token) || TieneSaltoDeLinea(bearerToken)) {
        resultado->SetStatusCode(-1);
        resultado->SetMsgError(QStringLiteral("El token del servicio web contiene saltos de línea."));
        return resultado;
    }
    TPeticionHTTP peticion;
    peticion.url = url;
    peticion.esperaConexionMs = kEsperaConexionMs;
    peticion.esperaRespuestaMs = kEsperaRespuestaMs;
    peticion.cabeceras = {{"Accept", "*/*"}, {"Content-Type", "application/json"}, {"Cache-Control", "no-cache"}};
    if (!token.isEmpty())
        peticion.cabeceras.append({"Token", token.toUtf8()});
    if (!bearerToken.isEmpty())
        peticion.cabeceras.append({"Authorization", "Bearer " + bearerToken.toUtf8()});
    if (metodo == QLatin1String("PUT"))
        peticion.metodo = "PUT";
    else if (metodo == QLatin1String("POST"))
        peticion.metodo = "POST";
    else if (metodo == QLatin1String("DEL"))
        peticion.metodo = "DELETE";
    else
        peticion.metodo = "GET";
    // The test is on the caller's word, not on the method chosen above: "PATCH" goes out as GET
    // and still carries its body.
    if (metodo != QLatin1String("GET") && cuerpo) {
        peticion.conCuerpo = true;
        peticion.cuerpo = EscribirJSON(*cuerpo);
    }
    TRespuestaHTTP respuesta;
    QString error;
    if (!ClienteHTTP().Ejecutar(peticion, respuesta, error)) {
        resultado->SetStatusCode(-1);
        resultado->SetMsgError(error);
        return resultado;
    }
    resultado->SetStatusCode(respuesta.estado);
    // Stored before the status is judged, so the caller can still read the server's own text after
    // a 500.
    resultado->SetStringContent(QString::fromUtf8(respuesta.cuerpo));
    // A 404 keeps its number and goes on to the JSON below, while a 503 becomes -1 and its number
    // is left only in the message.
    if (respuesta.estado >= 500) {
        resultado->SetStatusCode(-1);
        resultado->SetMsgError(QStringLiteral("El servicio web ha respondido con el error HTTP %1.").arg(respuesta.estado));
        return resultado;
    }
    const std::string texto = respuesta.cuerpo.toStdString();
    // With false the parser does not throw: malformed or empty text gives a discarded value, and
    // the answer goes back with its HTTP status and no JSON.
    nlohmann::ordered_json valor = nlohmann::ordered_json::parse(texto, nullptr, false);
    if (valor.is_discarded())
        return resultado;
    if (valor.is_array()) {
        resultado->SetJSONContentArray(std::move(valor));
    } else if (valor.is_object()) {
        resultado->SetJSONContent(std::move(valor));
    } else {
        // A bare value such as 5, "ok" or null is valid JSON but counts as an error here, even
        // after a 200.
        resultado->SetStatusCode(-1);
        resultado->SetMsgError(QStringLiteral("La respuesta del servicio web no es un objeto JSON."));
    }
    return resultado;
}

std::unique_ptr<TMDServiciosWeb_RespuestaServicioWeb>
LlamarServicioWebPOST(TComponent* owner, const QString& url, const QString& bearerToken,
                      const nlohmann::ordered_json* cuerpo, const QString& token)
{
    return LlamarServicioWeb(owner, url, bearerToken, QStringLiteral("POST"), cuerpo, token);
}
