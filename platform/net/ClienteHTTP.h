#pragma once
// The platform's HTTP client: one request per call over libcurl (a new handle
// each time, TLS checks always on), behind a seam tests can replace; plus the
// JSON text writer and the multipart body the web clients send.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

struct TPeticionHTTP {
    QByteArray metodo = "GET";                      // any method, sent as given
    QString url;                                    // http:// or https:// only
    QList<QPair<QByteArray, QByteArray>> cabeceras; // in the order sent
    bool conCuerpo = false;                         // false: no body at all
    QByteArray cuerpo;
    int esperaConexionMs = 0;  // 0: libcurl's default
    int esperaRespuestaMs = 0; // no data for that long ends the request; 0: none
};

struct TRespuestaHTTP {
    int estado = 0;
    QByteArray cuerpo;
};

class TClienteHTTP {
public:
    virtual ~TClienteHTTP() = default;
    // Sends one request and reads the whole answer: true once an answer of
    // any status arrived; otherwise false and the reason, in Spanish, in error.
    virtual bool Ejecutar(const TPeticionHTTP& peticion, TRespuestaHTTP& respuesta, QString& error) = 0;
};

// The process-wide client: libcurl unless replaced.
TClienteHTTP& ClienteHTTP();
// Installs another client (null: the real one again); returns the previous one.
TClienteHTTP* SetClienteHTTP(TClienteHTTP* cliente);

// Compact JSON in member insertion order, control characters and every
// character above 127 escaped as \u, so the bytes are plain ASCII.
QByteArray EscribirJSON(const nlohmann::ordered_json& valor);

// One field of a multipart/form-data body: a text value, or a file read
// from disk when archivo is set (its name and content type go in the part).
struct TParteFormulario {
    QByteArray nombre;
    QByteArray valor;
    QString archivo;
    QByteArray tipo;
};

// Builds the body, parts in the order given, and the matching
// Content-Type value; false and the reason when a file cannot be read.
bool CuerpoMultipart(const QList<TParteFormulario>& partes, QByteArray& cuerpo, QByteArray& tipoContenido,
                     QString& error);

// True when the address names this machine (127.0.0.0/8, ::1, localhost).
bool EsDireccionLocal(const QString& url);
