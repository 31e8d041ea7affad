#pragma once
// Fetching signed packages from a download server: https, ftp with TLS
// required, or a local folder (file://). Each file is fetched into
// "<name>.part", continued from there on the next try, checked against its
// detached Ed25519 signature ("<name>.sig") and only then renamed to its name.
#include <QByteArray>
#include <QString>

struct TOrigenDescarga {
    // "https://host[:port][/base]", "ftp://host", "ftps://host" or "file:///folder".
    QString servidor;
    QString usuario;
    QString clave; // sent only over TLS, never over file://
    // An authority file trusted besides the system's; empty: the system's only.
    QString archivoCA;
};

// The address of a path under the server's base; the path is encoded by the
// caller (segments through QUrl::toPercentEncoding).
QString DireccionDescarga(const TOrigenDescarga& origen, const QString& ruta);

// Fetches the address into destino, appending to what destino holds already
// (a transfer cut earlier goes on from there). A server that cannot resume
// makes it start again from nothing. At most limite bytes in all (0: none).
bool DescargarArchivo(const TOrigenDescarga& origen, const QString& ruta, const QString& destino, QString& error,
                      qint64 limite = 0);

// True when firma (64 raw bytes, or their base64 text) is the Ed25519
// signature of the file's bytes under the PEM public key of archivoClave.
bool ComprobarFirma(const QString& archivo, const QByteArray& firma, const QString& archivoClave, QString& error);

// Fetches ruta into destino: a finished destino from an earlier run is
// removed first, "<destino>.part" is continued, the signature ruta + ".sig"
// is fetched anew, and the file is renamed to destino only when its
// signature holds under the key; a file that fails the check is removed.
bool DescargarPaqueteFirmado(const TOrigenDescarga& origen, const QString& ruta, const QString& destino,
                             const QString& archivoClave, QString& error);
