#pragma once
// The seam between the browser control and the web engine. The engine lives
// in a module of its own (libquorix_vistaweb.so, beside the program) that the
// control loads on first use: its libraries are large and slow to load, and
// a program that never browses must not pay for them at start.
#include <QString>
#include <QUrl>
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

    // A navigation starts / has finished.
    std::function<void()> AlEmpezar;
    std::function<void(bool)> AlTerminar;
};

// What the module exports under this name: a new view inside Parent.
using TCrearVistaWeb = TVistaWeb* (*)(QWidget* Parent);
inline constexpr const char* NombreCrearVistaWeb = "QuorixCrearVistaWeb";
inline constexpr const char* NombreModuloVistaWeb = "quorix_vistaweb";
