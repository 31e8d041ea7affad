#pragma once
// Questions about the machine (operating system, host name, address,
// domain), the resolution of screen and printer, finding a component by
// name and placing a panel inside its parent.
#include <QString>

class QWidget;
class TComponent;

// The Windows version record. Linux has no such record: ObtenerVersionWindows
// clears it, leaves Tamano at 0 and answers false.
struct TInfoVersionWindows {
    quint32 Tamano = 0;
    quint32 VersionMayor = 0;
    quint32 VersionMenor = 0;
    quint32 Compilacion = 0;
    quint32 IdPlataforma = 0;
    QString ServicePack;
    quint8 TipoProducto = 0;
};
bool ObtenerVersionWindows(TInfoVersionWindows& Info);

// Four "Name=Value" lines (CR LF between them): "PlataformaBase=Linux",
// "Plataforma=" the system's name and version ("Debian GNU/Linux 12"),
// "Version=" the version " (Build " the kernel release ")", and "Nivel=".
QString DescripcionSistemaOperativo();
// The same from the variables of an os-release file and a kernel release.
QString DescripcionSistemaOperativoDe(const QString& Nombre, const QString& Version, const QString& Nucleo);

// The host name; empty when it cannot be read.
QString NombreEquipo();
// The host name and its first IPv4 address. Error empty and true when both
// were found; "gethostname failed" (both "Unknown") or "gethostbyname
// failed" (IP "Unknown") and false otherwise.
bool NombreEIPEquipo(QString& Nombre, QString& IP, QString& Error);
// The DNS domain of the host; empty when unknown.
QString DominioEquipo();

// Dots per inch of the screen, as the main form sees it.
int PixelesPorPulgadaX();
int PixelesPorPulgadaY();
// Dots per inch of the default printer.
int PixelesPorPulgadaImpresoraX();
int PixelesPorPulgadaImpresoraY();

// The component owned by Propietario named Nombre (letters A to Z compared
// ignoring case), searched in creation order; with Recursivo, the components
// each one owns are searched before its next sibling. Null when none (and
// for an empty Nombre).
TComponent* BuscarComponente(TComponent* Propietario, const QString& Nombre, bool Recursivo);

// Moves or widens Panel inside its parent (the main form when it has none):
// "Centro", "Centro-Horizontal", "Centro-Vertical", "Derecha",
// "Expandir-Derecha", "Abajo" (exact text; any other does nothing). Centring
// horizontally in the main form adds DesplazamientoMenuLateral.
void SituarPanel(QWidget* Panel, const QString& Posicion);
