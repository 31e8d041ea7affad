// The web engine's side of the browser control: a Chromium web view behind
// the control's seam, built as the module the control loads on first use.
#include "platform/ui/VistaWeb.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QPointer>
#include <QPrinter>
#include <QStandardPaths>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

// Serves the mapped folders: only regular files inside them, only to GET.
class TServidorCarpetas : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    // The host is stored in lower case and requestStarted lowers the address's host too, so "Docs"
    // and "docs" name one folder. Mapping a host again replaces its folder.
    void Mapear(const QString& Host, const QString& Carpeta) { m_carpetas.insert(Host.toLower(), Carpeta); }
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestMethod() != QByteArrayLiteral("GET")) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QUrl url = job->requestUrl();
        const auto carpeta = m_carpetas.constFind(url.host().toLower());
        if (carpeta == m_carpetas.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The path is decoded before it is checked, so an escaped ".." is judged as a plain one.
        // An empty answer stands for a missing file as well as for one outside the folder, and
        // both are refused alike.
        const QString ruta = ArchivoDeCarpetaServida(*carpeta, url.path(QUrl::FullyDecoded));
        if (ruta.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // The engine goes on reading the file after this method has returned, so it cannot be a
        // local variable. As a child of the job it is freed with it, also on the failure below.
        auto* archivo = new QFile(ruta, job);
        if (!archivo->open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        job->reply(QMimeDatabase().mimeTypeForFile(ruta).name().toUtf8(), archivo);
    }

private:
    QHash<QString, QString> m_carpetas;
};

// Reports the address of each request and leaves the request itself unchanged, so watching neither
// blocks nor redirects it.
class TObservadorPeticiones : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    std::function<void(const QUrl&)> Aviso;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (Aviso)
            Aviso(info.requestUrl());
    }
};

// What the page's postMessage calls through the web channel.
class TPuenteMensajes : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<void(const QString&)> Aviso;
public slots:
    // It must stay a public slot of this name: the web channel offers slots to the page, and the
    // script in ScriptMensajes calls puente.recibir.
    void recibir(const QString& Json)
    {
        if (Aviso)
            Aviso(Json);
    }
};

// The shared profile and the folder server installed in it. Both are null until the first call of
// Perfil() fills them together.
struct TPerfil {
    QWebEngineProfile* Perfil = nullptr;
    TServidorCarpetas* Servidor = nullptr;
};

// One profile for every view, kept in the user's data folder; its scheme
// is registered before the engine starts, as the engine requires.
TPerfil& Perfil()
{
    static TPerfil perfil;
    // The steps below run once per process. Later calls get the same pair, so a folder mapped
    // through one view is served to the others too.
    if (perfil.Perfil)
        return perfil;
    QWebEngineUrlScheme esquema(EsquemaHostVirtual);
    // With Host syntax the addresses carry a host and no port, which is what lets requestStarted
    // find the folder by url.host().
    esquema.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    esquema.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(esquema);
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                            + QStringLiteral("/NavegadorIntegrado");
    // The application is the parent, not a view, because the profile has to outlive the pages made
    // with it. The application object must therefore exist before the first view.
    perfil.Perfil = new QWebEngineProfile(QStringLiteral("QuorixERP"), QCoreApplication::instance());
    perfil.Perfil->setPersistentStoragePath(carpeta);
    perfil.Perfil->setCachePath(carpeta + QStringLiteral("/cache"));
    perfil.Servidor = new TServidorCarpetas(perfil.Perfil);
    perfil.Perfil->installUrlSchemeHandler(EsquemaHostVirtual, perfil.Servidor);
    return perfil;
}

// window.chrome.webview.postMessage over the web channel; messages posted
// before the channel is up wait for it.
QString ScriptMensajes()
{
    // The channel's own library goes first in the same text because the code after it calls
    // QWebChannel. If it cannot be read the whole script is empty, and pages get no postMessage
    // from here.
    QFile canal(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!canal.open(QIODevice::ReadOnly))
        return QString();
    // Messages travel as JSON text: posting the string hola delivers "hola" with its quotes, and
    // posting undefined sends nothing. Those posted early wait in cola and are sent in order once
    // the channel answers.
    return QString::fromUtf8(canal.readAll()) + QStringLiteral(R"JS(
(function () {
    if (!window.qt || !window.qt.webChannelTransport) return;
    var cola = [], puente = null;
    new QWebChannel(window.qt.webChannelTransport, function (canal) {
        puente = canal.objects.puenteQuorix;
        cola.forEach(function (m) { puente.recibir(m); });
        cola = [];
    });
    window.chrome = window.chrome || {};
    window.chrome.webview = window.chrome.webview || {};
    window.chrome.webview.postMessage = function (mensaje) {
        var texto = JSON.stringify(mensaje);
        if (texto === undefined) return;
        if (puente) puente.recibir(texto); else cola.push(texto);
    };
})();
)JS");
}

// Ties the engine's signals to the seam's callbacks. Each callback is tested when its event comes,
// not when it is connected, so the owner can set or change them after the view is made.
class TVistaWebEngine : public TVistaWeb {
public:
    explicit TVistaWebEngine(QWidget* Parent) : m_view(new QWebEngineView(Parent))
    {
        m_view->setObjectName(QStringLiteral("WebView"));
        // The profile is given when the page is made, since a page cannot change it later; without
        // it the mapped folders' scheme would have no server.
        auto* pagina = new QWebEnginePage(Perfil().Perfil, m_view);
        m_view->setPage(pagina);

        auto* observador = new TObservadorPeticiones(pagina);
        observador->Aviso = [this](const QUrl& url) {
            if (AlPedirRecurso)
                AlPedirRecurso(url);
        };
        // Set on the page and not on the shared profile, so this view's AlPedirRecurso hears only
        // of its own page's requests.
        pagina->setUrlRequestInterceptor(observador);

        auto* puente = new TPuenteMensajes(pagina);
        puente->Aviso = [this](const QString& json) {
            if (AlRecibirMensaje)
                AlRecibirMensaje(json);
        };
        auto* canal = new QWebChannel(pagina);
        // The script looks the object up as canal.objects.puenteQuorix, so both names must change
        // together.
        canal->registerObject(QStringLiteral("puenteQuorix"), puente);
        pagina->setWebChannel(canal);
        QWebEngineScript mensajes;
        mensajes.setName(QStringLiteral("MensajesQuorix"));
        // Injected before the page's own scripts run, so they can post from their first line. It
        // needs the main world because an isolated one would hide window.chrome.webview from them.
        mensajes.setInjectionPoint(QWebEngineScript::DocumentCreation);
        mensajes.setWorldId(QWebEngineScript::MainWorld);
        mensajes.setRunsOnSubFrames(false);
        mensajes.setSourceCode(ScriptMensajes());
        pagina->scripts().insert(mensajes);

        QObject::connect(pagina, &QWebEnginePage::newWindowRequested, m_view,
                         [this](QWebEngineNewWindowRequest& peticion) {
                             if (AlPedirVentana)
                                 AlPedirVentana(peticion.requestedUrl());
                         });
        QObject::connect(m_view, &QWebEngineView::loadStarted, m_view, [this] {
            if (AlEmpezar)
                AlEmpezar();
        });
        QObject::connect(m_view, &QWebEngineView::loadFinished, m_view, [this](bool ok) {
            if (AlTerminar)
                AlTerminar(ok);
        });
        QObject::connect(m_view, &QWebEngineView::printFinished, m_view, [this](bool ok) {
            // The callback is taken out and the member emptied before the call, so that terminado
            // can itself start the next print without being refused as busy.
            auto terminado = std::move(m_impresion);
            m_impresion = nullptr;
            if (terminado)
                terminado(ok);
        });
    }
    // Freed with the view: its signals must not reach a view that is gone.
    ~TVistaWebEngine() override
    {
        // The callbacks are emptied before the view is deleted, because signals sent during its
        // destruction still reach the lambdas above. A print still pending ends without its
        // callback being run.
        AlEmpezar = nullptr;
        AlTerminar = nullptr;
        AlRecibirMensaje = nullptr;
        AlPedirVentana = nullptr;
        AlPedirRecurso = nullptr;
        m_impresion = nullptr;
        delete m_view;
    }

    QWidget* Widget() override { return m_view; }
    void Cargar(const QUrl& Url) override { m_view->load(Url); }
    void CargarHtml(const QString& Html, const QUrl& BaseUrl) override { m_view->setHtml(Html, BaseUrl); }
    void Atras() override { m_view->back(); }
    void Adelante() override { m_view->forward(); }
    QUrl Direccion() const override { return m_view->url(); }
    void Imprimir(QPrinter& Printer, std::function<void(bool)> Terminado) override
    {
        // One job at a time: the engine refuses a second while one runs.
        if (m_impresion) {
            // The refusal is reported at once, before this method returns, and the running job
            // keeps its own callback.
            Terminado(false);
            return;
        }
        // Stored before printing starts, so printFinished finds it; until then it also marks the
        // view as busy. Printing goes on after this method returns, so Printer must stay alive
        // until Terminado runs.
        m_impresion = std::move(Terminado);
        m_view->print(&Printer);
    }
    void EjecutarScript(const QString& Script, std::function<void(const QVariant&)> Resultado) override
    {
        // An empty std::function throws when called, so a script without a receiver is run without
        // a callback.
        if (!Resultado) {
            m_view->page()->runJavaScript(Script);
            return;
        }
        // The answer may come after the view is gone.
        QPointer<QWebEngineView> vista(m_view);
        m_view->page()->runJavaScript(Script, [vista, Resultado](const QVariant& valor) {
            if (vista)
                Resultado(valor);
        });
    }
    bool MapearHost(const QString& Host, const QString& Carpeta) override
    {
        // Only an existing folder is accepted. Its files are looked up anew at each request, so
        // later changes inside it are seen without mapping it again.
        if (Host.isEmpty() || !QFileInfo(Carpeta).isDir())
            return false;
        Perfil().Servidor->Mapear(Host, Carpeta);
        return true;
    }
    void FijarZoom(double Factor) override { m_view->setZoomFactor(Factor); }
    void QuitarMenuContextual() override { m_view->setContextMenuPolicy(Qt::NoContextMenu); }

private:
    QWebEngineView* m_view;
    std::function<void(bool)> m_impresion;
};

} // namespace

// The C linkage keeps the exported name plain, so it can be found by the text in
// NombreCrearVistaWeb; name and signature must match that constant and TCrearVistaWeb. Nothing
// here deletes the view: the caller does, through the virtual destructor.
extern "C" Q_DECL_EXPORT TVistaWeb* QuorixCrearVistaWeb(QWidget* Parent) { return new TVistaWebEngine(Parent); }

#include "VistaWebEngine.moc"
