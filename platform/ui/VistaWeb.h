#pragma once
// The seam between the browser control and the web engine. The engine lives
// in a module of its own (libquorix_vistaweb.so, beside the program) that the
// control loads on first use: its libraries are large and slow to load, and
// a program that never browses must not pay for them at start.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

class QPrinter;
class QWidget;

class TVistaWeb {
public:
    virtual ~TVistaWeb() = default;
    // The view's widget, a child of the parent it was made with.
    virtual QWidget* Widget() = 0;
    virtual void Cargar(const QUrl& Url) = 0;
    virtual void CargarHtml(const QString& Html, const QUrl& BaseUrl) = 0;
    virtual void Atras() = 0;
    virtual void Adelante() = 0;
    virtual QUrl Direccion() const = 0;
    // Lays the page out for the printer; Terminado(ok) runs once the job is done.
    virtual void Imprimir(QPrinter& Printer, std::function<void(bool)> Terminado) = 0;

    // What a view without scripts, folders or zoom does: nothing.
    // Runs a script in the page; Resultado, when given, gets its value.
    virtual void EjecutarScript(const QString&, std::function<void(const QVariant&)>) {}
    // Serves the files of Carpeta (and nothing else) at the addresses
    // EsquemaHostVirtual + "://" + Host + "/..."; false when it cannot.
    virtual bool MapearHost(const QString&, const QString&) { return false; }
    virtual void FijarZoom(double) {}
    virtual void QuitarMenuContextual() {}

    // A navigation starts / has finished.
    std::function<void()> AlEmpezar;
    std::function<void(bool)> AlTerminar;
    // The page posted a message (window.chrome.webview.postMessage): its JSON text.
    std::function<void(const QString&)> AlRecibirMensaje;
    // A link asks for a new window with that address; no window is made.
    std::function<void(const QUrl&)> AlPedirVentana;
    // Every request the page makes, before it is made.
    std::function<void(const QUrl&)> AlPedirRecurso;
};

// The scheme of the mapped folders' addresses: "https" would send a name
// that does not resolve to the network first.
inline constexpr const char* EsquemaHostVirtual = "quorix-local";

// The file of Carpeta that Ruta (an address's decoded path) names; empty
// when it names none or lies outside the folder (by "..", or by a link
// that leads elsewhere).
inline QString ArchivoDeCarpetaServida(const QString& Carpeta, const QString& Ruta)
{
    const QString raiz = QFileInfo(Carpeta).canonicalFilePath();
    if (raiz.isEmpty() || Ruta.contains(QChar(0)))
        return QString();
    const QFileInfo archivo(QDir(raiz).filePath(QStringLiteral("./") + Ruta));
    const QString real = archivo.canonicalFilePath();
    if (real.isEmpty() || !real.startsWith(raiz + QLatin1Char('/')) || !QFileInfo(real).isFile())
        return QString();
    return real;
}

// What the module exports under this name: a new view inside Parent.
using TCrearVistaWeb = TVistaWeb* (*)(QWidget* Parent);
inline constexpr const char* NombreCrearVistaWeb = "QuorixCrearVistaWeb";
inline constexpr const char* NombreModuloVistaWeb = "quorix_vistaweb";
