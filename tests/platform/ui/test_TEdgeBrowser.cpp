#include "platform/ui/TEdgeBrowser.h"

#include "platform/ui/TForm.h"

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

} // namespace
