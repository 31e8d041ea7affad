// The answer's markers on the conversation page: SQL toggles, co-ordinates,
// maps, and places looked up on a loopback geocoding service.
#include "genew/ai/GENECIAG_Mapas.h"
#include "genew/ai/GENECIAG_Pagina.h"
#include "genew/common/VariablesGlobales.h"
#include "platform/net/ClienteHTTP.h"

#include "support/ServidorHTTPPrueba.h"

#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Appears only as text inside the expected iframe and link addresses; these tests compare it and
// never open it, so nothing has to listen on that port.
const QString kSitio = QStringLiteral("http://127.0.0.1:9/osm");

// Each test runs with the geocoding address pointing at its own loopback server and the map site
// at a fixed address. Since gtest builds a new fixture for each test, request counts start from
// zero every time.
class MarcasPagina : public ::testing::Test {
protected:
    TServidorHTTPPrueba servidor;
    QString geocodificacionAnterior;
    QString sitioAnterior;

    void SetUp() override
    {
        // Both addresses are globals shared by the whole test program, so the old values are kept
        // before being overwritten and put back in TearDown; otherwise later tests would talk to a
        // server that no longer exists.
        geocodificacionAnterior = DireccionGeocodificacion;
        sitioAnterior = DireccionSitioMapas;
        DireccionGeocodificacion = servidor.Base();
        DireccionSitioMapas = kSitio;
    }
    void TearDown() override
    {
        DireccionGeocodificacion = geocodificacionAnterior;
        DireccionSitioMapas = sitioAnterior;
    }
    // The page's body as the form renders it, markers included.
    static QString Cuerpo(const QString& markdown, TGeocodedLocations& encontrados)
    {
        // The template is nothing but the body placeholder, so the result is the converted body
        // alone and can be compared whole, without a page around it.
        return MarkdownToHtml(markdown, QStringLiteral("{{BODY_HTML}}"), encontrados);
    }
    static QString Cuerpo(const QString& markdown)
    {
        // A new, empty store of found places for each call. Tests that care about remembering
        // places must use the overload that takes the store.
        TGeocodedLocations encontrados;
        return Cuerpo(markdown, encontrados);
    }
    static std::string Busqueda(const QString& lugar)
    {
        // The server is asked for exact paths, so this text has to match the request character by
        // character, including the order of the parameters and the percent encoding of the place.
        return "/search?format=jsonv2&limit=1&q=" + QUrl::toPercentEncoding(lugar).toStdString();
    }
    // Counts what has arrived since the test began, not since the last call, so expected numbers
    // grow as a test goes on.
    size_t Peticiones(const QString& lugar) const { return servidor.Peticiones("GET", Busqueda(lugar)).size(); }
};

TEST(TextoPagina, EscapeYCoordenadas)
{
    // The ampersand of the input becomes &amp; but those of the new entities stay single, so
    // replacement has to deal with & first or go through the text once.
    EXPECT_EQ(EscapeHtml("a&b<c>\"d'e"), "a&amp;b&lt;c&gt;&quot;d&#39;e");
    // Text that already looks like an entity is escaped again: the input is taken as plain text,
    // never as HTML.
    EXPECT_EQ(EscapeHtml("&lt;"), "&amp;lt;");

    struct Caso {
        QString texto;
        double maximo, minimo;
        bool valido;
        QString salida;
    };
    // The maximum comes before the minimum, as in ParseCoordinate: 90 and -90 for latitudes, 180
    // and -180 for longitudes, both limits included. A comma serves as decimal point and the
    // result keeps at most six decimals without trailing zeros, so 1.23456789 gives 1.234568. A
    // value that rounds to zero, such as -0.0000001, comes out as 0 with no minus sign. The words
    // nan and inf are refused even though number parsers often accept them.
    const Caso casos[] = {
        {"40,4168", 90, -90, true, "40.4168"},
        {"  -3,7038 ", 180, -180, true, "-3.7038"},
        {"40.10000", 90, -90, true, "40.1"},
        {"1.23456789", 90, -90, true, "1.234568"},
        {"-0.0000001", 90, -90, true, "0"},
        {"90", 90, -90, true, "90"},
        {"-90", 90, -90, true, "-90"},
        {"180", 180, -180, true, "180"},
        {"95", 90, -90, false, ""},
        {"-180.000001", 180, -180, false, ""},
        {"", 90, -90, false, ""},
        {"abc", 90, -90, false, ""},
        {"1,2,3", 90, -90, false, ""},
        {"nan", 90, -90, false, ""},
        {"inf", 180, -180, false, ""},
    };
    for (const Caso& c : casos) {
        // Starts with a value so that the refused rows, which expect an empty string, prove that
        // failure clears the output instead of leaving the old text.
        QString salida = "previa";
        EXPECT_EQ(ParseCoordinate(c.texto, salida, c.maximo, c.minimo), c.valido) << c.texto.toStdString();
        EXPECT_EQ(salida, c.salida) << c.texto.toStdString();
    }
}

TEST_F(MarcasPagina, BotonesDeSql)
{
    // Percent encoding hides the spaces, quotes, < and & of the statement from the Markdown
    // converter, which would otherwise see them before the marker is replaced.
    const QString sql = QUrl::toPercentEncoding("select a from t where x < 1 and y = 'a&b'");
    // The statement comes out decoded, laid out and escaped. FROM, WHERE and AND start new lines
    // in capitals while the leading select stays as typed, and then x < 1 reads x &lt; 1. Decoding
    // has to happen before escaping, or the encoded < would reach the page as a live character.
    const QString boton =
        "<button type=\"button\" class=\"ai-sql-toggle\" data-target=\"ai-sql-7\" style=\"display:inline-block; "
        "margin-left:8px; vertical-align:middle;\" onclick=\"window.QuorixERPGeneciagScripts.toggleSql(this);\">"
        "Mostrar SQL</button><div style=\"display:none; width:100%; box-sizing:border-box; clear:both; "
        "padding-top:1em;\"><pre id=\"ai-sql-7\" style=\"display:none; width:100%; box-sizing:border-box; margin:0; "
        "white-space:pre-wrap; font-family:Consolas, monospace; background:#f7f7f7; border:1px solid #ddd; "
        "padding:10px; border-radius:6px;\">select a\r\nFROM t\r\nWHERE x &lt; 1\r\n  AND y = &#39;a&amp;b&#39;"
        "</pre></div>";
    struct Caso {
        const char* nombre;
        QString markdown;
        QString esperado;
    };
    // A marker at the edge of a paragraph takes the neighbouring paragraph tag with it. After a
    // label only the closing tag goes; alone in its paragraph, or with one marker at each end,
    // both go. A marker without an id is not recognised and stays as typed.
    const Caso casos[] = {
        {"tras la etiqueta del conjunto de datos", "<b>Id dataset: @1</b> [[SQLTOGGLE|ai-sql-7|" + sql + "]]",
         "<p><b>Id dataset: @1</b> " + boton + "\n"},
        {"bloque solo en su párrafo", "Texto\r\n\r\n[[SQLTOGGLEBLOCK|ai-sql-7|" + sql + "]]",
         "<p>Texto</p>\n" + boton + "\n"},
        {"sin distinguir mayúsculas", "[[sqlToggle|ai-sql-7|" + sql + "]]", boton + "\n"},
        {"la misma marca dos veces", "[[SQLTOGGLE|ai-sql-7|" + sql + "]] y [[SQLTOGGLE|ai-sql-7|" + sql + "]]",
         boton + " y " + boton + "\n"},
        {"sin id no es marca", "[[SQLTOGGLE||SELECT]]", "<p>[[SQLTOGGLE||SELECT]]</p>\n"},
        {"lo escrito en la marca no sale como HTML",
         "[[SQLTOGGLE|x\" onmouseover=\"y|" + QString(QUrl::toPercentEncoding("</pre><script>")) + "]]",
         "<button type=\"button\" class=\"ai-sql-toggle\" data-target=\"x&quot; onmouseover=&quot;y\""},
    };
    for (const Caso& c : casos) {
        const QString html = Cuerpo(c.markdown);
        // Only the beginning is compared because the last row gives just the start of the button;
        // its id must appear with the quotes escaped, so that it cannot close the attribute.
        EXPECT_TRUE(html.startsWith(c.esperado)) << c.nombre << "\n" << html.toStdString();
        // Looks at the whole output, which covers the part of the last row that the prefix leaves
        // out: its encoded statement decodes to a script tag.
        EXPECT_FALSE(html.contains("<script>")) << c.nombre;
    }
}

TEST_F(MarcasPagina, Mapas)
{
    // The title must be passed in already escaped, and the box is written out by hand in each row
    // rather than calculated, so the margins are really checked and not repeated from a formula.
    const auto mapa = [](const QString& titulo, const QString& caja, const QString& lat, const QString& lon) {
        return "<div class=\"ai-map\"><iframe title=\"" + titulo + "\" loading=\"lazy\" src=\"" + kSitio
               + "/export/embed.html?bbox=" + caja + "&amp;layer=mapnik&amp;marker=" + lat + "%2C" + lon
               + "\"></iframe><a href=\"" + kSitio + "/?mlat=" + lat + "&amp;mlon=" + lon + "#map=16/" + lat + "/"
               + lon + "\" target=\"_blank\" rel=\"noopener\">Abrir en OpenStreetMap</a></div>";
    };
    // The box goes 0.015 degrees to each side and 0.01 up and down, in the order west, south,
    // east, north: -3.7038 gives -3.7188 and -3.6888, and 40.4168 gives 40.4068 and 40.4268. The
    // title is the one used when the label is missing or blank.
    const QString madrid = mapa("Ubicación", "-3.7188%2C40.4068%2C-3.6888%2C40.4268", "40.4168", "-3.7038");
    struct Caso {
        const char* nombre;
        QString markdown;
        QString esperado;
    };
    // At the limits the box is not cut back, so 180 gives 180.015 and 90 gives 90.01. A marker
    // with bad co-ordinates disappears along with its paragraph and leaves an empty line, whereas
    // an empty place is not a marker at all and stays visible as text.
    const Caso casos[] = {
        {"comas decimales y sin etiqueta", "[[MAP|40,4168|-3,7038|]]", madrid + "\n"},
        {"etiqueta en blanco", "[[map| 40.4168 | -3.7038 |   ]]", madrid + "\n"},
        {"dentro de una frase", "Aquí: [[MAP|40,4168|-3,7038|]] fin", "<p>Aquí: " + madrid + " fin</p>\n"},
        {"en los límites", "[[MAP|90|180|Polo]]", mapa("Polo", "179.985%2C89.99%2C180.015%2C90.01", "90", "180") + "\n"},
        {"etiqueta escapada una sola vez", "[[MAP|0|0|Sol & \"Luna\" <b>]]",
         mapa("Sol &amp; &quot;Luna&quot; &lt;b&gt;", "-0.015%2C-0.01%2C0.015%2C0.01", "0", "0") + "\n"},
        {"latitud fuera de rango", "Antes\r\n\r\n[[MAP|95|-3|Norte]]\r\n\r\nDespués", "<p>Antes</p>\n\n<p>Después</p>\n"},
        {"longitud fuera de rango", "[[MAP|40|-181|X]]", "\n"},
        {"coordenada ilegible", "[[MAP|norte|3|X]]", "\n"},
        {"lugar vacío no es marca", "[[MAPADDRESS|]]", "<p>[[MAPADDRESS|]]</p>\n"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(Cuerpo(c.markdown), c.esperado) << c.nombre;
    // Markers that carry their own co-ordinates, good or bad, must not cost a request to the
    // geocoding service.
    EXPECT_TRUE(servidor.Peticiones().empty());
}

TEST_F(MarcasPagina, LugaresEncontradosUnaVezPorFormulario)
{
    const QString sol = "Puerta del Sol, Madrid";
    const QString atlantida = "Atlántida";
    // Seven decimals on purpose: 40.4169019 must be rounded to 40.416902, and -3.7035030 must lose
    // its last zero. The other place gets an empty list, which is how the service says it found
    // nothing.
    servidor.Responder("GET", Busqueda(sol), 200, R"([{"place_id":1,"lat":"40.4169019","lon":"-3.7035030"}])");
    servidor.Responder("GET", Busqueda(atlantida), 200, "[]");
    // The first marker has spaces around the place and the last has none; both must end up as the
    // same key, or the service would be asked twice.
    const QString markdown = "En [[MAPADDRESS|  " + sol + " ]] y [[MAPADDRESS|" + atlantida + "]].\r\n\r\n"
                             "[[MAPADDRESS|" + sol + "]]";
    // Stops at the end of the iframe's opening tag, enough to count maps. The box is worked out
    // from the rounded co-ordinates: 40.416902 gives 40.406902 and 40.426902.
    const QString mapaSol = "<div class=\"ai-map\"><iframe title=\"Puerta del Sol, Madrid\" loading=\"lazy\" src=\""
                            + kSitio + "/export/embed.html?bbox=-3.718503%2C40.406902%2C-3.688503%2C40.426902"
                              "&amp;layer=mapnik&amp;marker=40.416902%2C-3.703503\">";

    // Lives outside the loop so that the second rendering finds what the first one stored.
    TGeocodedLocations formulario;
    for (int vez = 1; vez <= 2; ++vez) {
        const QString html = Cuerpo(markdown, formulario);
        EXPECT_EQ(html.count(mapaSol), 2) << html.toStdString();
        EXPECT_TRUE(html.contains("<p>En <div class=\"ai-map\">"));
        // A place that was not found leaves nothing behind, neither a map nor its name, and the
        // sentence around it is kept.
        EXPECT_TRUE(html.contains("</div> y .</p>")) << html.toStdString();
        EXPECT_FALSE(html.contains("MAPADDRESS")) << html.toStdString();
        // Found once for the form; not found asked at every rendering.
        EXPECT_EQ(Peticiones(sol), 1u);
        EXPECT_EQ(Peticiones(atlantida), size_t(vez));
    }
    // Stored under the trimmed place as latitude, bar, longitude, with the decimals already
    // rounded.
    EXPECT_EQ(formulario.value(sol), "40.416902|-3.703503");
    EXPECT_FALSE(formulario.contains(atlantida));

    // Found places belong to the store the caller passes in and not to the program: with a new one
    // the same place is asked again, and its count goes from 1 to 2.
    TGeocodedLocations otroFormulario;
    Cuerpo(markdown, otroFormulario);
    EXPECT_EQ(Peticiones(sol), 2u);

    const auto peticion = servidor.Peticiones("GET", Busqueda(sol)).front();
    EXPECT_EQ(peticion.ruta, "/search?format=jsonv2&limit=1&q=Puerta%20del%20Sol%2C%20Madrid");
    EXPECT_EQ(peticion.Cabecera("User-Agent"), "QuorixERP/27");
    EXPECT_EQ(peticion.Cabecera("Accept-Language"), "es");
}

TEST_F(MarcasPagina, LugaresQueNoSeEncuentran)
{
    struct Caso {
        QString lugar;
        int estado;
        std::string cuerpo;
    };
    // The description also serves as the place looked up, so each row has its own path on the
    // server and its own count. A status of 500 or 301 is refused although the body could be read,
    // and only the first element counts: in the row that starts with 1, the good second element
    // does not help.
    const Caso casos[] = {
        {"error del servicio", 500, R"([{"lat":"1","lon":"2"}])"},
        {"redirección", 301, R"([{"lat":"1","lon":"2"}])"},
        {"cuerpo que no es JSON", 200, "<html>"},
        {"objeto en vez de lista", 200, R"({"lat":"1","lon":"2"})"},
        {"primer elemento que no es objeto", 200, R"([1,{"lat":"1","lon":"2"}])"},
        {"falta la longitud", 200, R"([{"lat":"1"}])"},
        {"latitud fuera de rango", 200, R"([{"lat":"95","lon":"2"}])"},
        {"longitud ilegible", 200, R"([{"lat":"1","lon":"este"}])"},
    };
    TGeocodedLocations encontrados;
    for (const Caso& c : casos) {
        servidor.Responder("GET", Busqueda(c.lugar), c.estado, c.cuerpo);
        // Filled in beforehand to show that a failed search empties both outputs.
        QString lat = "x", lon = "y";
        EXPECT_FALSE(GeocodeAddress(c.lugar, lat, lon, encontrados)) << c.lugar.toStdString();
        EXPECT_TRUE(lat.isEmpty() && lon.isEmpty());
        EXPECT_EQ(Cuerpo("a [[MAPADDRESS|" + c.lugar + "]] b", encontrados), "<p>a  b</p>\n");
        // One request from the direct call and one from the rendering: failures are not
        // remembered, so a passing fault of the service does not hide the place for good.
        EXPECT_EQ(Peticiones(c.lugar), 2u) << c.lugar.toStdString();
    }
    EXPECT_TRUE(encontrados.isEmpty());

    QString lat, lon;
    EXPECT_FALSE(GeocodeAddress("   ", lat, lon, encontrados));
    // A loopback port where no service is expected, for the case of a connection that fails
    // instead of a bad answer. TearDown puts the address back.
    DireccionGeocodificacion = "http://127.0.0.1:1";
    EXPECT_FALSE(GeocodeAddress("Madrid", lat, lon, encontrados));
    EXPECT_TRUE(encontrados.isEmpty());
}

// The request as the platform's client gets it: the two waits.
class ClienteAnotador : public TClienteHTTP {
public:
    // A copy, since it is read after the call that made the request has returned.
    TPeticionHTTP ultima;
    // Tells a search that was refused beforehand from one that reached the client.
    int llamadas = 0;
    bool Ejecutar(const TPeticionHTTP& peticion, TRespuestaHTTP& respuesta, QString&) override
    {
        ++llamadas;
        ultima = peticion;
        respuesta.estado = 200;
        respuesta.cuerpo = R"([{"lat":"-33.8688","lon":"151.2093"}])";
        return true;
    }
};

TEST_F(MarcasPagina, EsperasYServicioSinCifrar)
{
    ClienteAnotador anotador;
    // The client in use is global and here it points to a local object, so the previous one has to
    // be back before this test returns.
    TClienteHTTP* anterior = SetClienteHTTP(&anotador);
    TGeocodedLocations encontrados;
    QString lat, lon;
    const bool encontrado = GeocodeAddress("Sídney", lat, lon, encontrados);
    // Places never leave this machine in the clear.
    DireccionGeocodificacion = "http://geocodificacion.example";
    const bool sinCifrar = GeocodeAddress("Madrid", lat, lon, encontrados);
    SetClienteHTTP(anterior);

    EXPECT_TRUE(encontrado);
    EXPECT_EQ(encontrados.value("Sídney"), "-33.8688|151.2093");
    EXPECT_EQ(anotador.ultima.metodo, "GET");
    // Five seconds to connect and ten for the answer; the recorder is needed because the loopback
    // server cannot see these limits.
    EXPECT_EQ(anotador.ultima.esperaConexionMs, 5000);
    EXPECT_EQ(anotador.ultima.esperaRespuestaMs, 10000);
    EXPECT_FALSE(sinCifrar);
    // The only call is the loopback one. The second search was refused because of its address,
    // before the client was asked.
    EXPECT_EQ(anotador.llamadas, 1);
}

} // namespace
