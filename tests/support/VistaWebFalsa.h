#pragma once
// A web view that loads nothing: it keeps the address asked for and records
// every address loaded, so tests of browser windows run without an engine.
// Scripts are recorded and answer nothing; a mapped folder is served by no
// one, but its mapping is kept.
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
// The last HTML text any fake view was given.
inline QString& UltimoHtmlCargado()
{
    static QString html;
    return html;
}
// Every script any fake view was asked to run, in order.
inline QStringList& ScriptsEjecutados()
{
    static QStringList ejecutados;
    return ejecutados;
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
    void CargarHtml(const QString& Html, const QUrl& BaseUrl) override
    {
        HtmlCargado = Html;
        UltimoHtmlCargado() = Html;
        m_direccion = BaseUrl;
    }
    QString HtmlCargado;
    void Atras() override {}
    void Adelante() override {}
    QUrl Direccion() const override { return m_direccion; }
    void Imprimir(QPrinter&, std::function<void(bool)> Terminado) override { Terminado(false); }
    void EjecutarScript(const QString& Script, std::function<void(const QVariant&)>) override
    {
        ScriptsEjecutados() << Script;
    }
    bool MapearHost(const QString& Host, const QString& Carpeta) override
    {
        HostMapeado = Host;
        CarpetaMapeada = Carpeta;
        return MapeoPosible;
    }
    void FijarZoom(double Factor) override { Zoom = Factor; }
    void QuitarMenuContextual() override { SinMenuContextual = true; }

    // Whether MapearHost succeeds, for views made from now on.
    static bool& MapeoPosibleInicial()
    {
        static bool posible = true;
        return posible;
    }
    bool MapeoPosible = MapeoPosibleInicial();
    QString HostMapeado, CarpetaMapeada;
    double Zoom = 1.0;
    bool SinMenuContextual = false;

    // The factory browsers are given in tests.
    static TVistaWeb* Crear(QWidget* Parent) { return new TVistaWebFalsa(Parent); }

private:
    QWidget* m_widget;
    QUrl m_direccion;
};
