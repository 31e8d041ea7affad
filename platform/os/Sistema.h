#pragma once
// Questions to the system: who runs the program, the host, the operating
// system, the running binary, and the resolution of screen and printer.
#include <QMap>
#include <QSize>
#include <QString>

class QWidget;

// Login name of the real user id (never taken from the environment);
// empty when the user database does not know it.
QString NombreUsuarioSistema();

// The host name; empty when it cannot be read.
QString NombreHost();
// First IPv4 address of the host Nombre, in dotted form; false when the name
// cannot be resolved.
bool DireccionIPv4(const QString& nombre, QString& ip);
// The DNS domain of this host (its canonical name after the first dot);
// empty when it has none.
QString DominioHost();

// The variables of an os-release file (quotes and escapes removed); the
// default is /etc/os-release, or /usr/lib/os-release when that is missing.
// Empty when no file can be read.
QMap<QString, QString> LeerOsRelease(const QString& archivo = QString());
// Release of the running kernel ("6.1.0-18-amd64").
QString VersionNucleo();

// Full path of the running binary.
QString ArchivoEjecutable();

// Logical dots per inch of the window (or of the primary screen when none
// is given); 96 each way without a screen.
QSize PuntosPorPulgadaPantalla(const QWidget* ventana = nullptr);
// Dots per inch of the default printer; with no printer installed, those of
// the PDF printer that stands in for it; 0 each way without a GUI application.
QSize PuntosPorPulgadaImpresora();
