/*
 * Hosts a web view whose engine lives in a separately loaded module. Vista creates the view on
 * first need, when the widget is shown, a page is loaded or CreateWebView is called, and connects
 * its callbacks to the busy flag and the signals. Script, zoom and history calls do nothing before
 * that, so settings meant for the view must follow its creation. The substitute factory and the
 * request observer are shared by all browsers in the process.
 */
#include "platform/ui/TEdgeBrowser.h"

#include "platform/os/Procesos.h"
#include "platform/rtl/ExceptionText.h"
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
std::function<void(const QUrl&)> observadorPeticiones;

// The web engine's module, loaded once from the program's folder (never
// from the library search path) and kept for the rest of the run.
TCrearVistaWeb FabricaVistaWeb()
{
    // The substitute is looked at before the cached pointer, so it takes effect even after the
    // module has been loaded.
    if (fabricaSustituta)
        return fabricaSustituta;
    static TCrearVistaWeb fabrica = nullptr;
    if (fabrica)
        return fabrica;
    const QString ruta =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lib%1.so").arg(QLatin1String(NombreModuloVistaWeb)));
    QLibrary modulo(ruta); // a library stays loaded when its QLibrary goes
    fabrica = reinterpret_cast<TCrearVistaWeb>(modulo.resolve(NombreCrearVistaWeb));
    // A failed load leaves fabrica null, so the next call tries again.
    if (!fabrica)
        throw Exception(QStringLiteral("No se puede cargar el navegador integrado (%1): %2").arg(ruta, modulo.errorString()));
    return fabrica;
}

} // namespace

TCrearVistaWeb TEdgeBrowser::SetFabricaVistaWeb(TCrearVistaWeb Fabrica)
{
    // Returns the previous factory so the caller can restore it; null goes back to the module.
    // Views already created are not affected.
    return std::exchange(fabricaSustituta, Fabrica);
}

void PrepararMotorWeb()
{
    static bool hecho = false;
    if (hecho)
        return;
    hecho = true;
    // Chromium refuses to start as root with its sandbox on. A value already in the environment is
    // left as it is.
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
    // The environment must be ready before the engine starts, so this precedes loading the module.
    // If the factory throws, m_view stays empty and a later call starts over.
    PrepararMotorWeb();
    m_view.reset(FabricaVistaWeb()(this));
    layout()->addWidget(m_view->Widget());
    m_view->AlEmpezar = [this] { m_busy = true; };
    m_view->AlTerminar = [this](bool ok) {
        m_busy = false;
        emit NavigationCompleted(ok);
    };
    m_view->AlRecibirMensaje = [this](const QString& json) { emit WebMessageReceived(json); };
    // New windows belong to the system's browser, and only for web addresses.
    m_view->AlPedirVentana = [](const QUrl& url) {
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
            LanzadorProcesos().Iniciar(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
    };
    m_view->AlPedirRecurso = [](const QUrl& url) {
        // The observer is read at each request, so replacing it also reaches views that already
        // exist.
        if (observadorPeticiones)
            observadorPeticiones(url);
    };
    return m_view.get();
}

bool TEdgeBrowser::CreateWebView(QString* Motivo)
{
    // Turns a failure to create the view into false and a reason, where Navigate and
    // NavigateToString let the exception through. Motivo may be null.
    try {
        Vista();
        return true;
    } catch (const std::exception& e) {
        if (Motivo)
            *Motivo = MotivoDe(e);
        return false;
    }
}

void TEdgeBrowser::ExecuteScript(const QString& Script, std::function<void(const QVariant&)> Resultado)
{
    if (m_view)
        m_view->EjecutarScript(Script, std::move(Resultado));
}

bool TEdgeBrowser::SetVirtualHostNameToFolderMapping(const QString& Host, const QString& Folder)
{
    return m_view && m_view->MapearHost(Host, Folder);
}

QUrl TEdgeBrowser::VirtualHostUrl(const QString& Host, const QString& FileName, const QString& Query)
{
    QUrl url;
    url.setScheme(QLatin1String(EsquemaHostVirtual));
    url.setHost(Host);
    // The slash is added here, so FileName comes without one: host "app", file "index.html" and
    // query "a=1" give app/index.html?a=1 after the scheme.
    url.setPath(QLatin1Char('/') + FileName);
    if (!Query.isEmpty())
        url.setQuery(Query);
    return url;
}

void TEdgeBrowser::SetZoomFactor(double Factor)
{
    if (m_view)
        m_view->FijarZoom(Factor);
}

void TEdgeBrowser::DisableDefaultContextMenus()
{
    if (m_view)
        m_view->QuitarMenuContextual();
}

std::function<void(const QUrl&)> TEdgeBrowser::SetObservadorPeticiones(std::function<void(const QUrl&)> Observador)
{
    return std::exchange(observadorPeticiones, std::move(Observador));
}

QUrl TEdgeBrowser::DireccionDe(const QString& Url)
{
    const QUrl url = QUrl::fromUserInput(Url.trimmed());
    const QString esquema = url.scheme();
    if (esquema == QLatin1String("http") || esquema == QLatin1String("https") || esquema == QLatin1String("file"))
        return url;
    // A mapped folder's page; the scheme serves nothing else.
    if (esquema == QLatin1String(EsquemaHostVirtual))
        return QUrl(Url.trimmed());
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
    // The address is checked first, so a refused one does not create the view.
    TVistaWeb* vista = Vista();
    // Set before Cargar, so the browser counts as busy at once and an end reported during the call
    // is not overwritten.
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
    // Shared with the callback, which may run after this function has returned; by then the
    // QPointer to the local loop is null and quit is skipped.
    auto estado = std::make_shared<TEstado>();
    QEventLoop bucle;
    estado->bucle = &bucle;
    m_view->Imprimir(Printer, [estado](bool ok) {
        estado->terminado = true;
        estado->resultado = ok;
        if (estado->bucle)
            estado->bucle->quit();
    });
    // If the browser is destroyed during the wait, the loop still ends and the result stays false.
    // From there on just estado is used, no member.
    connect(this, &QObject::destroyed, &bucle, &QEventLoop::quit);
    // The callback may already have run inside Imprimir; a quit before exec has no effect, so the
    // loop would then wait without end.
    if (!estado->terminado)
        bucle.exec();
    return estado->resultado;
}

void TEdgeBrowser::showEvent(QShowEvent* event)
{
    // Creates the view even when no page has been asked for; after a successful CreateWebView this
    // returns the existing one.
    Vista();
    QWidget::showEvent(event);
}
