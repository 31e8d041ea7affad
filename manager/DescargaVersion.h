#pragma once
// The download of the suite's latest version: the packages offered, where
// each one is fetched from and extracted into, and the replacement of the
// manager's own executable. Every package is checked against its signature
// before anything of it is extracted.
#include "platform/net/DescargaPaquetes.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TPaqueteDescarga {
    enum class TDestino { Programa, Estructura, Descargas };
    QString titulo;
    QString archivo; // the package's file name (an installation setting)
    TDestino destino = TDestino::Programa;
    bool especial = false; // from the customer's folder, not "/estandar/"
};

class TDescargaVersion {
public:
    // From the installation's settings (section "Descargas" of ArchivoINI)
    // and the program's folders.
    static TDescargaVersion DesdeConfiguracion();

    TOrigenDescarga origen;
    QString clavePublica;      // PEM file of the key the packages are signed with
    QString ejecutableGestor;  // the manager's executable inside its package
    QString carpetaPrograma;   // ends with "/"
    QString carpetaEstructura; // where the structure files go
    QString carpetaCliente;    // the customer's folder on the server; empty: none
    QString ejecutableActual;  // the running program's file
    QList<TPaqueteDescarga> paquetes;

    // The download folder: "DOWNLOAD" in the program's folder.
    QString CarpetaDescargas() const;
    // "Caption (file)" per package, in order.
    QStringList Lineas() const;
    // Fetches, checks and extracts the chosen lines; when the manager's
    // package was among them, its executable replaces the running one and
    // the database update is marked pending. True then: the program must
    // start again. Raises Exception with the reason on any failure, the
    // progress window closed.
    bool Ejecutar(const QStringList& Elegidas);

private:
    const TPaqueteDescarga* Paquete(const QString& Archivo) const;
    QString RutaRemota(const TPaqueteDescarga& Paquete) const;
    QString CarpetaDestino(const TPaqueteDescarga& Paquete) const;
};
