#include "platform/ui/TEdgeBrowser.h"

#include "platform/rtl/Exceptions.h"
#include "platform/ui/VistaWeb.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLibrary>
#include <QPointer>
#include <QVBoxLayout>
#include <QtDebug>
#include <cstdlib>
#include <unistd.h>
#include <utility>

namespace {

TCrearVistaWeb fabricaSustituta = nullptr;

// The web engine's module, loaded once from the program's folder (never
// from the library search path) and kept for the rest of the run.
TCrearVistaWeb FabricaVistaWeb()
{
    if (fabricaSustituta)
        return fabricaSustituta;
    static TCrearVistaWeb fabrica = nullptr;
    if (fabrica)
        return fabrica;
    const QString ruta =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lib%1.so").arg(QLatin1String(NombreModuloVistaWeb)));
    QLibrary modulo(ruta); // a library stays loaded when its QLibrary goes
    fabrica = reinterpret_cast<TCrearVistaWeb>(modulo.resolve(NombreCrearVistaWeb));
    if (!fabrica)
        throw Exception(QStringLiteral("No se puede cargar el navegador integrado (%1): %2").arg(ruta, modulo.errorString()));
    return fabrica;
}

} // namespace

TCrearVistaWeb TEdgeBrowser::SetFabricaVistaWeb(TCrearVistaWeb Fabrica)
{
    return std::exchange(fabricaSustituta, Fabrica);
}

void PrepararMotorWeb()
{
    static bool hecho = false;
    if (hecho)
        return;
    hecho = true;
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return;
    qWarning("El programa se ejecuta como root: el navegador integrado funciona sin el aislamiento de Chromium.");
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

TEdgeBrowser::TEdgeBrowser(TComponent* owner, QWidget* parent) : QWidget(parent), TComponent(this, owner)
{
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
}

TEdgeBrowser::~TEdgeBrowser() = default;

QWidget* TEdgeBrowser::WebView() const { return m_view ? m_view->Widget() : nullptr; }

TVistaWeb* TEdgeBrowser::Vista()
{
    if (m_view)
        return m_view.get();
    PrepararMotorWeb();
    m_view.reset(FabricaVistaWeb()(this));
    layout()->addWidget(m_view->Widget());
    m_view->AlEmpezar = [this] { m_busy = true; };
    m_view->AlTerminar = [this](bool ok) {
        m_busy = false;
        emit NavigationCompleted(ok);
    };
    return m_view.get();
}

QUrl TEdgeBrowser::DireccionDe(const QString& Url)
{
    const QUrl url = QUrl::fromUserInput(Url.trimmed());
    const QString esquema = url.scheme();
    if (esquema == QLatin1String("http") || esquema == QLatin1String("https") || esquema == QLatin1String("file"))
        return url;
    // The empty page: what a window shows to reload its page from scratch.
    if (url == QUrl(QStringLiteral("about:blank")))
        return url;
    return QUrl();
}

bool TEdgeBrowser::Navigate(const QString& Url)
{
    const QUrl url = DireccionDe(Url);
    if (url.isEmpty() || !url.isValid())
        return false;
    TVistaWeb* vista = Vista();
    m_busy = true;
    vista->Cargar(url);
    return true;
}

void TEdgeBrowser::NavigateToString(const QString& Html, const QUrl& BaseUrl)
{
    TVistaWeb* vista = Vista();
    m_busy = true;
    vista->CargarHtml(Html, BaseUrl);
}

void TEdgeBrowser::GoBack()
{
    if (m_view)
        m_view->Atras();
}

void TEdgeBrowser::GoForward()
{
    if (m_view)
        m_view->Adelante();
}

QString TEdgeBrowser::LocationURL() const { return m_view ? m_view->Direccion().toString() : QString(); }

bool TEdgeBrowser::Print(QPrinter& Printer)
{
    if (!m_view)
        return false;
    // The page is laid out for the printer by the web engine's own process:
    // wait here so the printer is free and the job complete on return.
    struct TEstado {
        bool terminado = false;
        bool resultado = false;
        QPointer<QEventLoop> bucle;
    };
    auto estado = std::make_shared<TEstado>();
    QEventLoop bucle;
    estado->bucle = &bucle;
    m_view->Imprimir(Printer, [estado](bool ok) {
        estado->terminado = true;
        estado->resultado = ok;
        if (estado->bucle)
            estado->bucle->quit();
    });
    connect(this, &QObject::destroyed, &bucle, &QEventLoop::quit);
    if (!estado->terminado)
        bucle.exec();
    return estado->resultado;
}

void TEdgeBrowser::showEvent(QShowEvent* event)
{
    Vista();
    QWidget::showEvent(event);
}
