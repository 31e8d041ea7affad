// The HTTP client's refusals and time-outs, on this machine only.
#include "platform/net/ClienteHTTP.h"

#include <QElapsedTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// A refused address must give all three signs: a false result, an error text and an empty body.
// Request, response and error are new for each address, so nothing carries over from the previous
// one.
TEST(ClienteHTTP, DireccionesQueNoSeAtienden)
{
    const char* const casos[] = {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1:70/", "sin esquema",
                                 ""};
    for (const char* url : casos) {
        TPeticionHTTP peticion;
        peticion.url = QString::fromLatin1(url);
        TRespuestaHTTP respuesta;
        QString error;
        EXPECT_FALSE(ClienteHTTP().Ejecutar(peticion, respuesta, error)) << url;
        EXPECT_FALSE(error.isEmpty()) << url;
        EXPECT_TRUE(respuesta.cuerpo.isEmpty()) << url;
    }
}

TEST(ClienteHTTP, UnaCabeceraConSaltoDeLineaNoSeEnvia)
{
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    TPeticionHTTP peticion;
    peticion.url = QStringLiteral("http://127.0.0.1:%1/").arg(servidor.serverPort());
    // The line break inside the value would end X-Dato and make the rest a second header of its
    // own.
    peticion.cabeceras.append({QByteArray("X-Dato"), QByteArray("a\r\nX-Inyectada: 1")});
    TRespuestaHTTP respuesta;
    QString error;
    EXPECT_FALSE(ClienteHTTP().Ejecutar(peticion, respuesta, error));
    EXPECT_FALSE(servidor.hasPendingConnections());
}

TEST(ClienteHTTP, SinRespuestaVenceLaEspera)
{
    // Listens but never answers: the request ends after the response time-out.
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    TPeticionHTTP peticion;
    peticion.url = QStringLiteral("http://127.0.0.1:%1/lento").arg(servidor.serverPort());
    peticion.esperaConexionMs = 1000;
    peticion.esperaRespuestaMs = 1000;
    TRespuestaHTTP respuesta;
    QString error;
    QElapsedTimer reloj;
    reloj.start();
    EXPECT_FALSE(ClienteHTTP().Ejecutar(peticion, respuesta, error));
    // The two waits add up to 2 seconds. The wide limit leaves room for a slow machine and still
    // catches a request that hangs.
    EXPECT_LT(reloj.elapsed(), 20000);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Tiempo de espera agotado"))) << error.toStdString();
}

TEST(ClienteHTTP, EscrituraJSON)
{
    using json = nlohmann::ordered_json;
    struct Caso {
        json valor;
        const char* texto;
    };
    // ordered_json keeps insertion order, so "z" must be written before "a".
    json ordenado = json::object();
    ordenado["z"] = 1;
    ordenado["a"] = json::array({"\x01\t", nullptr});
    const Caso casos[] = {
        {ordenado, R"({"z":1,"a":["\u0001\t",null]})"},
        {json("\xC3\xB1\xC2\xBF\xE2\x82\xAC\xF0\x9F\x98\x80"), R"("\u00f1\u00bf\u20ac\ud83d\ude00")"},
        {json("a\"b\\c/"), R"("a\"b\\c/")"},
        {json("mal \xFF"), R"("mal \ufffd")"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(EscribirJSON(caso.valor), QByteArray(caso.texto));
}

TEST(ClienteHTTP, DireccionLocal)
{
    const std::pair<const char*, bool> casos[] = {
        {"http://127.0.0.1:8080/v1", true}, {"http://127.8.0.1/", true}, {"http://[::1]:99/", true},
        {"http://LOCALHOST/", true},        {"http://10.0.0.1/", false}, {"http://localhost.ejemplo.invalid/", false},
    };
    for (const auto& [url, local] : casos)
        EXPECT_EQ(EsDireccionLocal(QString::fromLatin1(url)), local) << url;
}

} // namespace
