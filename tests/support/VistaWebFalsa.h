#pragma once
// A web view that loads nothing: it keeps the address asked for and records
// every address loaded, so tests of browser windows run without an engine.
#include "platform/ui/VistaWeb.h"

#include <QPrinter>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>

// Every address any fake view was asked to load, in order.
inline QStringList& DireccionesCargadas()
{
    static QStringList cargadas;
    return cargadas;
}

class TVistaWebFalsa : public TVistaWeb {
public:
    explicit TVistaWebFalsa(QWidget* Parent) : m_widget(new QWidget(Parent)) {}
    QWidget* Widget() override { return m_widget; }
    void Cargar(const QUrl& Url) override
    {
        DireccionesCargadas() << Url.toString();
        m_direccion = Url;
    }
    void CargarHtml(const QString&, const QUrl& BaseUrl) override { m_direccion = BaseUrl; }
    void Atras() override {}
    void Adelante() override {}
    QUrl Direccion() const override { return m_direccion; }
    void Imprimir(QPrinter&, std::function<void(bool)> Terminado) override { Terminado(false); }

    // The factory browsers are given in tests.
    static TVistaWeb* Crear(QWidget* Parent) { return new TVistaWebFalsa(Parent); }

private:
    QWidget* m_widget;
    QUrl m_direccion;
};
