// The conversation page on the real web engine: the page folder served
// under its own scheme and nothing outside it, the page script's SQL
// toggles, question navigation and deletion with its message back to the
// form, links to new windows, and every request the engine makes kept on
// this machine.
#include "genew/ai/GENECIAG.h"

#include "genew/ai/OpenAIClient.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/os/FakesOs.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TForm.h"
#include "platform/ui/TSpeedButton.h"
#include "support/PixelesPrueba.h"
#include "support/ServidorHTTPPrueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>

namespace {

// Every request of every web view, in order.
QList<QUrl> peticiones;

// Passes the event loop through until Busy() is false, and returns false after 90 seconds of
// loading. A view that has not begun to load also counts as loaded, so call it once the navigation
// has started.
bool Cargada(TEdgeBrowser* web) { return QTest::qWaitFor([web] { return !web->Busy(); }, 90000); }

// Runs a script in the page and waits for its value.
QVariant Valor(TEdgeBrowser* web, const QString& script)
{
    // The callback may still come after the wait below has given up, when this frame is gone. It
    // holds its own reference to the state, so it writes to live memory even then.
    struct TEstado {
        bool listo = false;
        QVariant valor;
    };
    auto estado = std::make_shared<TEstado>();
    web->ExecuteScript(script, [estado](const QVariant& v) {
        estado->valor = v;
        estado->listo = true;
    });
    // A function that returns a value cannot use ASSERT, so a timeout is recorded and an invalid
    // QVariant goes back. Callers get an empty list or string from it and check the size before
    // they index.
    EXPECT_TRUE(QTest::qWaitFor([estado] { return estado->listo; }, 30000)) << script.toStdString();
    return estado->valor;
}

// A real click in the middle of the element the selector names, brought
// into view (the view's zoom turns page pixels into the widget's).
void Clic(TEdgeBrowser* web, const QString& selector)
{
    // The rectangle is relative to the viewport and is read after an instant scroll, so it is
    // already final. With left 10, width 80 and a pixel ratio of 1.5, x is (10 + 40) * 1.5 = 75.
    // The selector goes between single quotes and must hold none itself.
    const QVariantList caja =
        Valor(web, QStringLiteral("(function(){var e=document.querySelector(%1);"
                                  "e.scrollIntoView({block:'center',behavior:'instant'});"
                                  "var r=e.getBoundingClientRect();"
                                  "var z=window.devicePixelRatio;"
                                  "return [(r.left + r.width / 2) * z, (r.top + r.height / 2) * z];})()")
                       .arg(QLatin1Char('\'') + selector + QLatin1Char('\'')))
            .toList();
    // A selector that matches nothing makes the script fail and leaves no pair of numbers. The
    // ASSERT leaves only this function; the calling test goes on.
    ASSERT_EQ(caja.size(), 2) << selector.toStdString();
    // The engine takes its input in a child widget, which the view names as its focus proxy. A
    // click sent to the outer view would not reach the page.
    QWidget* destino = web->WebView()->focusProxy() ? web->WebView()->focusProxy() : web->WebView();
    QTest::mouseClick(destino, Qt::LeftButton, {}, QPoint(qRound(caja[0].toDouble()), qRound(caja[1].toDouble())));
}

// Requests that stay on this machine: the page folder, the loopback server,
// and the engine's own empty page.
QStringList PeticionesDeFuera()
{
    QStringList fuera;
    for (const QUrl& url : peticiones)
        if (url.scheme() != QLatin1String(EsquemaHostVirtual) && url.host() != QLatin1String("127.0.0.1")
            && url.scheme() != QLatin1String("data") && url.scheme() != QLatin1String("about"))
            fuera << url.toString();
    return fuera;
}

// Base of the page fixtures: it records requests from before the first view exists until the test
// ends. A derived fixture calls this SetUp first and, if it has its own TearDown, this one last.
class PaginaReal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list is shared by the whole program, so the requests of an earlier test would
        // otherwise be judged again here.
        peticiones.clear();
        // Setting an observer returns the one it replaces, which is kept so that TearDown can put
        // it back.
        observadorAnterior = TEdgeBrowser::SetObservadorPeticiones([](const QUrl& url) { peticiones << url; });
    }
    void TearDown() override
    {
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the addresses that left the machine.
        EXPECT_EQ(PeticionesDeFuera(), QStringList());
        TEdgeBrowser::SetObservadorPeticiones(observadorAnterior);
    }
    std::function<void(const QUrl&)> observadorAnterior;
    TServidorHTTPPrueba servidor;
};

// A browser in a shown window that serves a folder of the test.
class NavegadorConCarpeta : public PaginaReal {
protected:
    void SetUp() override
    {
        // The observer has to be in place before the web view is created, or its first requests
        // would go unseen.
        PaginaReal::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on
        // both folders, the view and the mapping.
        ASSERT_TRUE(carpeta.isValid());
        ASSERT_TRUE(fuera.isValid());
        ventana.resize(700, 500);
        auto* capa = new QVBoxLayout(&ventana);
        capa->addWidget(web);
        ventana.show();
        ASSERT_TRUE(web->CreateWebView());
        ASSERT_TRUE(web->SetVirtualHostNameToFolderMapping(kHost, carpeta.path()));
    }
    // Writes the bytes as given, replacing a file of that name. The QFile closes when the function
    // returns, so the content is on disk before a page is asked for.
    void Escribir(const QString& nombre, const QByteArray& texto)
    {
        QFile f(carpeta.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    // Shows a file of the folder; whether it loaded.
    bool Mostrar(const QString& nombre)
    {
        // The spy listens before the navigation starts, so a completion that comes at once is not
        // lost.
        QSignalSpy fin(web, &TEdgeBrowser::NavigationCompleted);
        if (!web->Navigate(TEdgeBrowser::VirtualHostUrl(kHost, nombre).toString()))
            return false;
        // False covers a refused navigation, a timeout and a failed load alike; only the last
        // signal's first argument says that the page loaded.
        if (!fin.wait(90000))
            return false;
        return fin.last().at(0).toBool();
    }

    // The .invalid top-level domain is reserved and resolves to no real host, so only the folder
    // mapping can answer for this name.
    const QString kHost = QStringLiteral("prueba.quorix.invalid");
    // Members are destroyed in reverse order, so the folders outlive the window that shows their
    // files. The window comes before the browser, whose initialiser takes its address.
    QTemporaryDir carpeta;
    QTemporaryDir fuera;
    TForm ventana;
    TEdgeBrowser* web = new TEdgeBrowser(&ventana, &ventana);
};

TEST_F(NavegadorConCarpeta, SoloSirveLosArchivosDeLaCarpeta)
{
    Escribir("dentro.html", "<html><body>dentro</body></html>");
    // The file exists, is readable and is closed with its text written, so when the text does not
    // show up the reason is where the file lies and not that it is empty.
    QFile secreto(fuera.filePath("secreto.html"));
    ASSERT_TRUE(secreto.open(QIODevice::WriteOnly));
    secreto.write("<html><body>secreto</body></html>");
    secreto.close();
    // The link's own name lies inside the folder and only its target lies outside. A check on the
    // requested name alone would let it through.
    ASSERT_TRUE(QFile::link(secreto.fileName(), carpeta.filePath("enlace.html")));

    EXPECT_TRUE(Mostrar("dentro.html"));
    EXPECT_EQ(Valor(web, "document.body.innerText").toString(), "dentro");
    // The address differs from a web one in its scheme alone.
    QUrl web1(web->LocationURL());
    EXPECT_EQ(web1.scheme(), QLatin1String(EsquemaHostVirtual));
    web1.setScheme("https");
    EXPECT_EQ(web1.toString(), "https://" + kHost + "/dentro.html");

    // A link that leads out of the folder, a name with no file, and no name at all must each fail
    // to load.
    for (const char* nombre : {"enlace.html", "no-existe.html", ""}) {
        SCOPED_TRACE(nombre);
        EXPECT_FALSE(Mostrar(nombre));
        // The load result alone is not enough: the whole document is searched as well, in case a
        // failed load still showed the text.
        EXPECT_FALSE(Valor(web, "document.documentElement.outerHTML").toString().contains("secreto"));
    }
    // Another host of the same scheme serves nothing.
    QSignalSpy fin(web, &TEdgeBrowser::NavigationCompleted);
    // dentro.html exists and loaded above under the mapped host, so the host name is the only
    // thing that can make this navigation fail.
    ASSERT_TRUE(web->Navigate(TEdgeBrowser::VirtualHostUrl("otro.quorix.invalid", "dentro.html").toString()));
    ASSERT_TRUE(fin.wait(90000));
    EXPECT_FALSE(fin.last().at(0).toBool());
}

TEST_F(NavegadorConCarpeta, BotonesSqlEnlacesYPeticiones)
{
    // An image gives the page a request of its own to the loopback server, which the last check of
    // the test looks for.
    servidor.Responder("GET", "/punto.svg", 200,
                       R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"></svg>)");
    // Both the panel and the statement inside it start hidden, so showing the statement means
    // changing the display of two elements.
    const QString panel = "display:none; width:100%; box-sizing:border-box; clear:both; padding-top:1em;";
    const QString pre = "display:none; width:100%; box-sizing:border-box; margin:0; white-space:pre-wrap; "
                        "font-family:Consolas, monospace; background:#f7f7f7; border:1px solid #ddd; "
                        "padding:10px; border-radius:6px;";
    // The first button names its statement in data-target and the second, huerfano, has no such
    // attribute. The statement is written with entities, so the text read back must have them
    // turned into < and '.
    const QString pagina =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
        "<p>Importes <img src=\"" + servidor.Base() + "/punto.svg\"></p>"
        "<button type=\"button\" class=\"ai-sql-toggle\" data-target=\"ai-sql-7\" "
        "style=\"display:inline-block; margin-left:8px; vertical-align:middle;\" "
        "onclick=\"window.QuorixERPGeneciagScripts.toggleSql(this);\">Mostrar SQL</button>"
        "<div style=\"" + panel + "\"><pre id=\"ai-sql-7\" style=\"" + pre + "\">"
        "SELECT Nombre\nFROM T\nWHERE Importe &lt; 10 AND Nombre = &#39;Ana&#39;</pre></div>"
        "<p><button type=\"button\" id=\"huerfano\" class=\"ai-sql-toggle\" "
        "onclick=\"window.QuorixERPGeneciagScripts.toggleSql(this);\">Mostrar SQL</button></p>"
        "<p><a id=\"web\" href=\"" + servidor.Base() + "/fuera?a=1\" target=\"_blank\">web</a> "
        "<a id=\"archivo\" href=\"file:///etc/hostname\" target=\"_blank\">archivo</a></p>"
        "</body></html>";
    Escribir("pagina.html", pagina.toUtf8());
    ASSERT_TRUE(Mostrar("pagina.html"));
    // The buttons call window.QuorixERPGeneciagScripts, which this page does not define. The
    // wrapped script supplies it and has to run before the first click.
    web->ExecuteScript(TfGENECIAG::WrapPageScript(QString()));

    // Gives the label, the panel's display, the statement's display and its text, in that order.
    // querySelector takes the first match, so the second button is not read.
    const QString estado = "(function(){var b=document.querySelector('.ai-sql-toggle'),"
                           "e=document.getElementById('ai-sql-7');"
                           "return [b.textContent, e.parentElement.style.display, e.style.display, e.innerText];})()";
    const QVariantList oculto = Valor(web, estado).toList();
    ASSERT_EQ(oculto.size(), 4);
    EXPECT_EQ(oculto[0].toString(), "Mostrar SQL");
    EXPECT_EQ(oculto[1].toString(), "none");

    Clic(web, ".ai-sql-toggle");
    // The click is handled in the engine's own time, so the label is polled. value(0) gives an
    // empty value when a script yields no list, where an index would fail.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Valor(web, estado).toList().value(0).toString() == "Ocultar SQL"; },
                                10000));
    const QVariantList visible = Valor(web, estado).toList();
    ASSERT_EQ(visible.size(), 4);
    EXPECT_EQ(visible[1].toString(), "block");
    EXPECT_EQ(visible[2].toString(), "block");
    EXPECT_EQ(visible[3].toString(), "SELECT Nombre\nFROM T\nWHERE Importe < 10 AND Nombre = 'Ana'");

    Clic(web, ".ai-sql-toggle");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Valor(web, estado).toList().value(0).toString() == "Mostrar SQL"; },
                                10000));
    EXPECT_EQ(Valor(web, estado).toList().value(1).toString(), "none");

    // A button that names no statement changes nothing.
    Clic(web, "#huerfano");
    // There is no change to wait for when nothing should happen. The fixed pause gives the click
    // time to be handled, since reading at once would pass whatever the button did.
    QTest::qWait(200);
    EXPECT_EQ(Valor(web, "document.getElementById('huerfano').textContent").toString(), "Mostrar SQL");

    // A link to a new window goes to the system's browser, web addresses only.
    TLanzadorFalso lanzador;
    Clic(web, "#web");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lanzador.llamadas.isEmpty(); }, 10000));
    // The first launch is already recorded at this point, so a count that is still one after the
    // pause shows that the file link launched nothing.
    Clic(web, "#archivo");
    QTest::qWait(500);
    ASSERT_EQ(lanzador.llamadas.size(), 1);
    EXPECT_EQ(lanzador.llamadas[0].programa, "xdg-open");
    // The address arrives as a single argument with its query intact.
    EXPECT_EQ(lanzador.llamadas[0].argumentos, QStringList(servidor.Base() + "/fuera?a=1"));

    // The interceptor saw the page's own request to the loopback server.
    EXPECT_TRUE(peticiones.contains(QUrl(servidor.Base() + "/punto.svg")));
}

// Builds the smallest answer these tests need. dump() quotes and escapes the text, so quotes and
// line breaks in it keep the JSON valid; the id is pasted as it is and must need no escaping.
std::string Respuesta(const std::string& id, const QString& texto)
{
    return R"({"id":")" + id + R"(","output":[{"type":"message","content":[{"type":"output_text","text":)"
           + nlohmann::json(texto.toStdString()).dump() + R"(}]}],"usage":{"input_tokens":1,"output_tokens":1}})";
}

// An answer long enough that each question needs its own screen.
QString Larga(int n)
{
    // Blank lines between the 30 pieces make each its own paragraph, and n keeps the answers
    // apart.
    QStringList parrafos;
    for (int i = 1; i <= 30; ++i)
        parrafos << QStringLiteral("Párrafo %1 de la respuesta %2.").arg(i).arg(n);
    return parrafos.join("\n\n");
}

// Runs the whole form against the loopback server. Preguntar sends a question and returns with the
// new page loaded, and Posiciones and EnPregunta then read where that page rests.
class ConversacionEnPagina : public PaginaReal {
protected:
    void SetUp() override
    {
        PaginaReal::SetUp();
        ASSERT_TRUE(dir.isValid());
        // TearDown reads these by position: 0 is the program's path, 1 the service address and 2
        // the cache folder.
        anteriores = {PathBaseDatosGeneral, TOpenAIClient::BaseAddress(), TOpenAIClient::CacheFolder()};
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        TOpenAIClient::SetBaseAddress(servidor.Base());
        TOpenAIClient::SetCacheFolder(dir.filePath("cache"));
        // Pauses made through the program's sleep function return at once.
        SetSleep([](int) {});
        f = std::make_unique<TfGENECIAG>();
        // A grid's question sends no files: only the questions reach the server.
        f->Params = "Origen:TKVODBGrid";
        f->resize(600, 520);
        f->show();
        ASSERT_TRUE(f->WebViewReady());
        ASSERT_TRUE(Cargada(f->EdgeBrowser));
    }
    void TearDown() override
    {
        // The form goes first, while the addresses and folders it uses are still the test's. The
        // base TearDown comes last, so requests made during the close are judged too.
        f.reset();
        SetSleep(nullptr);
        PathBaseDatosGeneral = anteriores[0];
        TOpenAIClient::SetBaseAddress(anteriores[1]);
        TOpenAIClient::SetCacheFolder(anteriores[2]);
        PaginaReal::TearDown();
    }
    void Preguntar(const QString& texto, const QString& respuesta)
    {
        // The server goes on repeating its last answer, so the earlier one is dropped before this
        // question's is set.
        servidor.Olvidar("POST", "/v1/responses");
        servidor.Responder("POST", "/v1/responses", 200, Respuesta("resp", respuesta));
        f->edPrompt->setPlainText(texto);
        f->pbEnviarClick(f.get());
        QElapsedTimer reloj;
        reloj.start();
        // The request needs the event loop to finish, so the loop is run by hand for up to 20
        // seconds. The check after it tells an end from a timeout.
        while (f->RequestInProgress() && reloj.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(f->RequestInProgress());
        ASSERT_TRUE(Cargada(f->EdgeBrowser));
    }
    // The page's scroll position, its largest, and the top of each question.
    QList<double> Posiciones()
    {
        // The top of question i is at index 2 + i. Adding the scroll offset to the viewport
        // position makes the tops independent of where the page is at that moment.
        QList<double> r;
        const QVariantList v = Valor(f->EdgeBrowser,
                                     "(function(){var q=document.querySelectorAll('.ai-question');"
                                     "var r=[window.pageYOffset,"
                                     "document.documentElement.scrollHeight-window.innerHeight];"
                                     "for(var i=0;i<q.length;i++)"
                                     "r.push(q[i].getBoundingClientRect().top+window.pageYOffset);"
                                     "return r;})()")
                                   .toList();
        for (const QVariant& x : v)
            r << x.toDouble();
        return r;
    }
    // Waits until the page rests where question i (-1: the bottom) shows at its top.
    bool EnPregunta(int i)
    {
        return QTest::qWaitFor(
            [&] {
                const QList<double> p = Posiciones();
                if (p.size() < 2)
                    return false;
                // A question rests 24 pixels below the top edge, within what the page can scroll.
                // With a maximum of 1400, a top of 900 gives 876, a top of 10 gives 0 and a top of
                // 1490 gives 1400. The question must exist, since a missing one would read as 0.
                const double esperado = i < 0 ? p[1] : std::min(std::max(0.0, p.value(2 + i) - 24), p[1]);
                // Element positions can be fractional, so a difference of one pixel counts as at
                // rest.
                return std::abs(p[0] - esperado) <= 1.0;
            },
            10000);
    }
    int Preguntas() { return Valor(f->EdgeBrowser, "document.querySelectorAll('.ai-question').length").toInt(); }

    QTemporaryDir dir;
    QStringList anteriores;
    std::unique_ptr<TfGENECIAG> f;
};

TEST_F(ConversacionEnPagina, LaPaginaVaPorSuArchivoYSeRecorrePorPreguntas)
{
    // An empty conversation: the template with its warning, from the file.
    EXPECT_TRUE(f->Answer.contains("ai-warning"));
    const QUrl direccion(f->EdgeBrowser->LocationURL());
    EXPECT_EQ(direccion.scheme(), QLatin1String(EsquemaHostVirtual));
    EXPECT_EQ(direccion.host(), f->SecureHostName());
    EXPECT_EQ(direccion.path(), "/chat.html");
    EXPECT_TRUE(direccion.query().startsWith("v="));
    EXPECT_TRUE(f->SecureHostFolder().contains("/QuorixERPWebView2/"));
    // With no question the page rests at its bottom.
    EXPECT_TRUE(EnPregunta(-1));

    Preguntar("Primera", Larga(1));
    Preguntar("Segunda", Larga(2));
    Preguntar("Tercera", Larga(3) + "\n\n## Resumen\n\nFin.");
    ASSERT_EQ(Preguntas(), 3);
    QFile archivo(QDir(f->SecureHostFolder()).filePath("chat.html"));
    ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
    const QByteArray datos = archivo.readAll();
    // The file is the UTF-8 mark, three bytes, followed by exactly the text the form holds in
    // Answer.
    EXPECT_TRUE(datos.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(datos.mid(3), f->Answer.toUtf8());
    // The answer's second-level heading must come out as an h3, leaving no h2 in the page.
    EXPECT_EQ(Valor(f->EdgeBrowser, "document.querySelectorAll('h2').length").toInt(), 0);
    EXPECT_EQ(Valor(f->EdgeBrowser, "document.querySelector('h3:last-of-type').textContent").toString(), "Resumen");
    // Each load shows the last question.
    EXPECT_TRUE(EnPregunta(2));

    // Each step starts where the one before it ended, the first from question 2, where the load
    // left the page. Going back from 0 and forward from 2 must both stay put.
    const struct {
        TSpeedButton* boton;
        int pregunta;
    } pasos[] = {
        {f->pbPrimero, 0}, {f->pbAnterior, 0}, {f->pbSiguiente, 1}, {f->pbSiguiente, 2},
        {f->pbSiguiente, 2}, {f->pbAnterior, 1}, {f->pbUltimo, 2}, {f->pbPrimero, 0},
    };
    int n = 0;
    for (const auto& paso : pasos) {
        SCOPED_TRACE(n++);
        QTest::mouseClick(paso.boton, Qt::LeftButton);
        EXPECT_TRUE(EnPregunta(paso.pregunta)) << Posiciones().value(0);
    }
}

// An answer with a statement and a place: the button shows the statement
// through the page, the map comes from the (loopback) map site, and a
// picture of the page is kept.
TEST_F(ConversacionEnPagina, BotonSqlYMapaEnLaConversacion)
{
    // Keeps both addresses before they are changed and puts them back in its destructor, which
    // also runs when an ASSERT leaves the test early.
    struct Restaurar {
        QString geocodificacion = DireccionGeocodificacion;
        QString mapas = DireccionSitioMapas;
        ~Restaurar()
        {
            DireccionGeocodificacion = geocodificacion;
            DireccionSitioMapas = mapas;
        }
    } restaurar;
    DireccionGeocodificacion = servidor.Base();
    DireccionSitioMapas = servidor.Base();
    // Tall enough for the whole answer in the picture.
    f->resize(700, 1000);
    servidor.Responder("GET", "/search?format=jsonv2&limit=1&q=Sevilla", 200, R"([{"lat":"37.3886","lon":"-5.9823"}])");
    // The box reaches 0.015 degrees of longitude and 0.01 of latitude to each side of the place:
    // -5.9823 - 0.015 = -5.9973 and 37.3886 - 0.01 = 37.3786. The box gives longitude first, the
    // marker latitude first.
    servidor.Responder("GET",
                       "/export/embed.html?bbox=-5.9973%2C37.3786%2C-5.9673%2C37.3986&layer=mapnik"
                       "&marker=37.3886%2C-5.9823",
                       TRespuestaGuion{200, "<html><body style=\"margin:0;background:#3cb371;height:100vh\">mapa</body></html>",
                                       "text/html"});

    // The answer carries two marks for the form to replace: an address for the map, and a block
    // with the element's id and the percent-encoded statement.
    Preguntar("¿Dónde vendemos más?",
              "Las ventas mayores están en [[MAPADDRESS|Sevilla]].\n\n"
              "[[SQLTOGGLEBLOCK|ai-sql-1|SELECT%20Nombre%2C%20Importe%20FROM%20T%20WHERE%20Importe%20%3C%2010]]");
    TEdgeBrowser* web = f->EdgeBrowser;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // rfind with position 0 tests only the start of the path, so the frame's request is
            // found whatever its query holds.
            for (const auto& p : servidor.Peticiones())
                if (p.ruta.rfind("/export/embed.html?", 0) == 0)
                    return true;
            return false;
        },
        20000));

    const QString estado = "(function(){var b=document.querySelector('.ai-sql-toggle');"
                           "var e=document.getElementById(b.getAttribute('data-target'));"
                           "return [b.textContent, e.parentElement.style.display, e.innerText];})()";
    EXPECT_EQ(Valor(web, estado).toList().value(0).toString(), "Mostrar SQL");
    Clic(web, ".ai-sql-toggle");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Valor(web, estado).toList().value(0).toString() == "Ocultar SQL"; }, 10000));
    const QVariantList visible = Valor(web, estado).toList();
    ASSERT_EQ(visible.size(), 3);
    EXPECT_EQ(visible[1].toString(), "block");
    const QString sql = visible[2].toString();
    EXPECT_TRUE(sql.contains("WHERE Importe < 10")) << sql.toStdString();
    // The statement was sent on a single line, so two line breaks or more show that it was laid
    // out before being shown.
    EXPECT_GE(sql.count('\n'), 2) << sql.toStdString();

    // The page reaches the screen a moment after it has loaded.
    Valor(web, "window.QuorixERPGeneciagScripts.scrollToLastQuestion(true);0");
    QTest::qWait(300);
    QStringList rutas;
    for (const auto& p : servidor.Peticiones())
        rutas << QString::fromStdString(p.ruta);
    QImage captura;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // A new picture is taken at each try until the map's background shows in over 1000
            // pixels. TColor keeps blue in the high byte, so the page's #3cb371 is written
            // 0x71b33c. The last picture stays in captura to be saved.
            captura = Captura(*f);
            return Pixeles(captura, captura.rect(), TColor(0x71b33c)) > 1000;
        },
        20000))
        << rutas.join('\n').toStdString();
    const QString carpetaCapturas = QStringLiteral(CARPETA_ARTEFACTOS);
    ASSERT_TRUE(QDir().mkpath(carpetaCapturas));
    EXPECT_TRUE(captura.save(carpetaCapturas + "/ConversacionConMapa.png"));
}

TEST_F(ConversacionEnPagina, SoloSeBorraLaUltimaPregunta)
{
    Preguntar("Primera", "Uno.");
    const QString unaPregunta = f->Conversation();
    Preguntar("Segunda", "Dos.");
    const QString dosPreguntas = f->Conversation();
    ASSERT_EQ(Preguntas(), 2);

    // The final expression is the script's value: the number of questions left in the page right
    // after the call. %1 takes the index of the question to delete.
    const QString borrar = TfGENECIAG::WrapPageScript(
        "window.QuorixERPGeneciagScripts.deleteQuestion(document.querySelectorAll('.ai-question')[%1]);"
        "document.querySelectorAll('.ai-question').length");
    // Question 0 is not the last, so the page must keep both and the form's conversation must stay
    // as it was. The pause below leaves time for a message that should not come.
    EXPECT_EQ(Valor(f->EdgeBrowser, borrar.arg(0)).toInt(), 2);
    QTest::qWait(300);
    EXPECT_EQ(f->Conversation(), dosPreguntas);

    EXPECT_EQ(Valor(f->EdgeBrowser, borrar.arg(1)).toInt(), 1);
    EXPECT_FALSE(Valor(f->EdgeBrowser, "document.body.innerText").toString().contains("Dos."));
    // The page's message reaches the form, which drops the question and shows the page again.
    // The line breaks that led to the separator stay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return f->Conversation() == unaPregunta + "\r\n\r\n"; }, 10000))
        << f->Conversation().toStdString();
    // Dropping the question makes the form load the page again, so the checks below wait for that
    // load and read the new page, not the edited one.
    ASSERT_TRUE(Cargada(f->EdgeBrowser));
    EXPECT_EQ(Preguntas(), 1);
    EXPECT_TRUE(Valor(f->EdgeBrowser, "document.body.innerText").toString().contains("Uno."));
}

} // namespace
