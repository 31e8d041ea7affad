#include "platform/ui/TEdgeBrowser.h"

#include "platform/ui/TForm.h"

#include "platform/os/FakesOs.h"
#include "support/VistaWebFalsa.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(TEdgeBrowser, DireccionesQueMuestra)
{
    const struct {
        const char* texto;
        const char* direccion; // empty: not shown
    } casos[] = {
        {"https://example.org/a?b=1", "https://example.org/a?b=1"},
        {"http://example.org", "http://example.org"},
        {"  example.org/ruta  ", "http://example.org/ruta"},
        {"/tmp/pagina.html", "file:///tmp/pagina.html"},
        {"file:///tmp/pagina.html", "file:///tmp/pagina.html"},
        {"", ""},
        {"about:blank", "about:blank"},
        {"about:config", ""},
        {"javascript:alert(1)", ""},
        {"data:text/html,<b>x</b>", ""},
        {"ftp://example.org/", ""},
        {"chrome://settings", ""},
        {"quorix-local://paginas.invalid/chat.html?v=12", "quorix-local://paginas.invalid/chat.html?v=12"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TEdgeBrowser::DireccionDe(c.texto).toString(), QString(c.direccion));
    }
}

TEST(TEdgeBrowser, LaVistaWebNoSeCreaHastaQueHaceFalta)
{
    TForm f;
    TEdgeBrowser navegador(&f, &f);
    EXPECT_FALSE(navegador.WebViewCreated());
    EXPECT_EQ(navegador.WebView(), nullptr);
    // A refused address does not make it either.
    EXPECT_FALSE(navegador.Navigate("javascript:alert(1)"));
    navegador.GoBack();
    navegador.GoForward();
    EXPECT_FALSE(navegador.WebViewCreated());
    EXPECT_FALSE(navegador.Busy());
    EXPECT_TRUE(navegador.LocationURL().isEmpty());
}

// The mapped folder serves its own files only: never a path that climbs out
// of it, a link that leads elsewhere, a folder, or a folder whose name merely
// begins like it.
TEST(TEdgeBrowser, CarpetaServidaSoloSusArchivos)
{
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    const QString carpeta = base.filePath("pag");
    ASSERT_TRUE(QDir().mkpath(carpeta + "/sub"));
    ASSERT_TRUE(QDir().mkpath(base.filePath("pag2")));
    for (const QString& archivo : {carpeta + "/chat.html", carpeta + "/sub/estilo.css", base.filePath("secreto.txt"),
                                   base.filePath("pag2/secreto.txt")}) {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(base.filePath("secreto.txt"), carpeta + "/enlace.html"));
    ASSERT_TRUE(QFile::link(base.path(), carpeta + "/arriba"));

    const struct {
        const char* ruta;
        const char* archivo; // relative to the folder; empty: refused
    } casos[] = {
        {"/chat.html", "chat.html"},
        {"/sub/estilo.css", "sub/estilo.css"},
        {"/sub/../chat.html", "chat.html"},
        {"chat.html", "chat.html"},
        {"/../secreto.txt", ""},
        {"/sub/../../secreto.txt", ""},
        {"/../pag2/secreto.txt", ""},
        {"/enlace.html", ""},
        {"/arriba/secreto.txt", ""},
        {"/", ""},
        {"/sub", ""},
        {"/no-existe.html", ""},
        {"", ""},
    };
    const QString raiz = QFileInfo(carpeta).canonicalFilePath();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ruta);
        const QString esperado = *c.archivo ? raiz + "/" + c.archivo : QString();
        EXPECT_EQ(ArchivoDeCarpetaServida(carpeta, c.ruta), esperado);
    }
    EXPECT_EQ(ArchivoDeCarpetaServida(base.filePath("no-existe"), "/chat.html"), QString());
    EXPECT_EQ(ArchivoDeCarpetaServida(carpeta, QString("/chat.html") + QChar(0)), QString());

    const QUrl url = TEdgeBrowser::VirtualHostUrl("paginas.invalid", "chat.html", "v=7");
    EXPECT_EQ(url.toString(), "quorix-local://paginas.invalid/chat.html?v=7");
}

// Chromium refuses to run as root with its sandbox: the first web view of
// a program run as root turns it off.
TEST(TEdgeBrowser, ComoRootSinAislamiento)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "not root";
    const QByteArray antes = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    unsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    PrepararMotorWeb();
    EXPECT_EQ(qgetenv("QTWEBENGINE_DISABLE_SANDBOX"), "1");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", antes);
}

// After the test above: making a view prepares the engine once per run.
TVistaWebFalsa* ultimaVista = nullptr;
TVistaWeb* CrearVistaRecordada(QWidget* Padre)
{
    ultimaVista = new TVistaWebFalsa(Padre);
    return ultimaVista;
}

// What the view reports reaches the control: messages as a signal, requests
// to the tests' observer, and new windows to the system's browser for web
// addresses only.
TEST(TEdgeBrowser, AvisosDeLaVista)
{
    const TCrearVistaWeb anterior = TEdgeBrowser::SetFabricaVistaWeb(&CrearVistaRecordada);
    QList<QUrl> vistas;
    const auto observadorAnterior = TEdgeBrowser::SetObservadorPeticiones([&](const QUrl& u) { vistas << u; });
    TForm f;
    TEdgeBrowser navegador(&f, &f);
    // Nothing to do before the view exists.
    navegador.ExecuteScript("1");
    EXPECT_FALSE(navegador.SetVirtualHostNameToFolderMapping("h.invalid", "/tmp"));
    ASSERT_TRUE(navegador.CreateWebView());
    ASSERT_TRUE(ultimaVista);
    navegador.DisableDefaultContextMenus();
    navegador.SetZoomFactor(0.9);
    EXPECT_TRUE(ultimaVista->SinMenuContextual);
    EXPECT_DOUBLE_EQ(ultimaVista->Zoom, 0.9);

    QSignalSpy mensajes(&navegador, &TEdgeBrowser::WebMessageReceived);
    ultimaVista->AlRecibirMensaje(R"({"type":"print-start"})");
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_EQ(mensajes[0][0].toString(), R"({"type":"print-start"})");

    ultimaVista->AlPedirRecurso(QUrl("http://127.0.0.1:9/a.png"));
    EXPECT_EQ(vistas, QList<QUrl>{QUrl("http://127.0.0.1:9/a.png")});

    TLanzadorFalso lanzador;
    for (const char* direccion : {"https://example.org/a?b=1", "http://example.org/", "file:///etc/passwd",
                                  "javascript:alert(1)", "quorix-local://h.invalid/chat.html", "mailto:a@b.c"})
        ultimaVista->AlPedirVentana(QUrl(direccion));
    ASSERT_EQ(lanzador.llamadas.size(), 2);
    EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList("https://example.org/a?b=1"));
    EXPECT_EQ(lanzador.llamadas[1].argumentos, QStringList("http://example.org/"));

    TEdgeBrowser::SetObservadorPeticiones(observadorAnterior);
    TEdgeBrowser::SetFabricaVistaWeb(anterior);
    ultimaVista = nullptr;
}

} // namespace
