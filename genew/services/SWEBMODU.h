#pragma once
// The general call of a JSON REST service: one synchronous request with the
// fixed JSON headers and optional tokens, its answer handed back as an object.
#include <QString>

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

class TComponent;

// The answer of one call. It owns its JSON copies: nothing outlives it.
class TMDServiciosWeb_RespuestaServicioWeb {
public:
    const QString& MsgError() const { return FMsgError; }
    void SetMsgError(const QString& valor) { FMsgError = valor; }
    const QString& StringContent() const { return FStringContent; }
    void SetStringContent(const QString& valor) { FStringContent = valor; }
    // The answer's JSON value when it is an object (null otherwise).
    const nlohmann::ordered_json* JSONContent() const { return FJSONContent ? &*FJSONContent : nullptr; }
    void SetJSONContent(std::optional<nlohmann::ordered_json> valor) { FJSONContent = std::move(valor); }
    // The answer's JSON value when it is an array (null otherwise).
    const nlohmann::ordered_json* JSONContentArray() const
    {
        return FJSONContentArray ? &*FJSONContentArray : nullptr;
    }
    void SetJSONContentArray(std::optional<nlohmann::ordered_json> valor) { FJSONContentArray = std::move(valor); }
    // The HTTP status, or -1 after an error.
    int StatusCode() const { return FStatusCode; }
    void SetStatusCode(int valor) { FStatusCode = valor; }

private:
    QString FMsgError;
    QString FStringContent;
    std::optional<nlohmann::ordered_json> FJSONContent;
    std::optional<nlohmann::ordered_json> FJSONContentArray;
    int FStatusCode = 0;
};

// Method: "PUT", "POST", "GET" or "DEL" (exact case); any other text goes as
// GET. A body goes with every method but "GET". Errors are not raised: they
// come back in the answer with status -1.
std::unique_ptr<TMDServiciosWeb_RespuestaServicioWeb>
LlamarServicioWeb(TComponent* owner, const QString& url, const QString& bearerToken, const QString& metodo,
                  const nlohmann::ordered_json* cuerpo, const QString& token);

std::unique_ptr<TMDServiciosWeb_RespuestaServicioWeb>
LlamarServicioWebPOST(TComponent* owner, const QString& url, const QString& bearerToken,
                      const nlohmann::ordered_json* cuerpo, const QString& token);
