// The general REST call against a loopback server: what goes out per method
// and token, and how each kind of answer comes back.
#include "genew/services/SWEBMODU.h"

#include "support/ServidorHTTPPrueba.h"

#include <QTcpServer>

#include <thread>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using json = nlohmann::ordered_json;

namespace {

// One request received raw on 127.0.0.1, body included whatever the method
// (the library server drops the body of a GET); answers 200 "{}".
class TReceptorCrudo {
public:
    // Port 0, left by the zeroed address, lets the system pick a free port, and getsockname reads
    // it back. Listening starts before the thread does, so a client may connect at once: the
    // connection waits in the queue until Atender accepts it.
    TReceptorCrudo()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in dir{};
        dir.sin_family = AF_INET;
        dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t largo = sizeof dir;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&dir), sizeof dir);
        ::listen(m_socket, 1);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&dir), &largo);
        m_puerto = ntohs(dir.sin_port);
        m_hilo = std::thread([this] { Atender(); });
    }
    // On Linux the shutdown wakes a thread still blocked in accept, so the join can end even when
    // no request came. Closing after the join keeps the descriptor valid for as long as the thread
    // may use it.
    ~TReceptorCrudo()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        m_hilo.join();
        ::close(m_socket);
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_puerto); }
    // Request line, headers and body as received.
    std::string Peticion()
    {
        // Waits until the one request has been handled, so this must be called after the client's
        // call. The join also makes m_peticion readable without a lock, since its writer has
        // ended.
        m_hilo.join();
        // An empty thread takes the place of the finished one: joining the same thread twice
        // throws, and the destructor, or a second call here, joins again.
        m_hilo = std::thread([] {});
        return m_peticion;
    }

private:
    void Atender()
    {
        const int conexion = ::accept(m_socket, nullptr, nullptr);
        if (conexion < 0)
            return;
        char bloque[4096];
        size_t esperado = std::string::npos;
        while (esperado == std::string::npos || m_peticion.size() < esperado) {
            const ssize_t n = ::recv(conexion, bloque, sizeof bloque, 0);
            if (n <= 0)
                break;
            m_peticion.append(bloque, size_t(n));
            const size_t fin = m_peticion.find("\r\n\r\n");
            if (esperado == std::string::npos && fin != std::string::npos) {
                size_t largo = 0;
                // The name is matched with exact case and counts only before the blank line, so
                // the same text inside a body is ignored. Without the header the body length stays
                // 0.
                const size_t p = m_peticion.find("Content-Length: ");
                if (p != std::string::npos && p < fin)
                    largo = std::stoul(m_peticion.substr(p + 16));
                // The 4 covers "\r\n\r\n": headers ending at 120 with a Content-Length of 30 make
                // 154 bytes to wait for.
                esperado = fin + 4 + largo;
            }
        }
        // The length matches the two bytes of {}. MSG_NOSIGNAL in the send makes a connection
        // closed by the client an error return instead of a SIGPIPE that would end the test
        // program.
        const std::string respuesta = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
        ::send(conexion, respuesta.data(), respuesta.size(), MSG_NOSIGNAL);
        ::close(conexion);
    }

    int m_socket = -1;
    int m_puerto = 0;
    std::thread m_hilo;
    std::string m_peticion;
};

struct CasoMetodo {
    const char* metodo;        // as the caller passes it
    bool conCuerpo;            // the caller gives a body
    const char* metodoEnviado; // what the server sees
    bool cuerpoEnviado;
};

TEST(LlamarServicioWeb, MetodoYCuerpoSegunElTextoDelMetodo)
{
    // Methods match by exact text: GET, POST and PUT go out as they are and DEL goes out as
    // DELETE. The other texts here, even DELETE and get, go out as GET yet keep their body, while
    // an exact GET drops it.
    const CasoMetodo casos[] = {
        {"GET", true, "GET", false},   {"GET", false, "GET", false},  {"POST", true, "POST", true},
        {"POST", false, "POST", false}, {"PUT", true, "PUT", true},    {"DEL", true, "DELETE", true},
        {"DELETE", true, "GET", true},  {"get", true, "GET", true},    {"Post", true, "GET", true},
    };
    const json cuerpo = json::parse(R"({"texto":"¿Año?\n","n":1,"lista":[true,null]})");
    const std::string esperado = R"({"texto":"\u00bfA\u00f1o?\n","n":1,"lista":[true,null]})";
    for (const CasoMetodo& caso : casos) {
        SCOPED_TRACE(std::string(caso.metodo) + (caso.conCuerpo ? " con cuerpo" : " sin cuerpo"));
        // A receiver serves one connection, so each case needs its own.
        TReceptorCrudo receptor;
        const auto r = LlamarServicioWeb(nullptr, receptor.Base() + "/api/v1/pedidos?x=1", QString(),
                                         QString::fromLatin1(caso.metodo), caso.conCuerpo ? &cuerpo : nullptr,
                                         QString());
        EXPECT_EQ(r->StatusCode(), 200) << r->MsgError().toStdString();
        const std::string peticion = receptor.Peticion();
        EXPECT_EQ(peticion.substr(0, peticion.find("\r\n")),
                  std::string(caso.metodoEnviado) + " /api/v1/pedidos?x=1 HTTP/1.1");
        const size_t fin = peticion.find("\r\n\r\n");
        // Without this stop, npos + 4 would wrap round to 3 and the wrong text would be compared
        // as the body.
        ASSERT_NE(fin, std::string::npos);
        EXPECT_EQ(peticion.substr(fin + 4), caso.cuerpoEnviado ? esperado : std::string());
    }
}

TEST(LlamarServicioWeb, CabecerasFijasYTokens)
{
    struct Caso {
        const char* bearer;
        const char* token;
        const char* autorizacion; // null: no header
        const char* cabeceraToken;
    };
    // An empty token means no header at all, not an empty one, and each token sets its own header
    // whether or not the other is given.
    const Caso casos[] = {
        {"", "", nullptr, nullptr},
        {"abc.def", "", "Bearer abc.def", nullptr},
        {"", "T-77", nullptr, "T-77"},
        {"k", "t", "Bearer k", "t"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string("bearer=") + caso.bearer + " token=" + caso.token);
        TServidorHTTPPrueba servidor;
        servidor.Responder("POST", "/s", 200, "{}");
        const json cuerpo = json::object();
        LlamarServicioWebPOST(nullptr, servidor.Base() + "/s", QString::fromLatin1(caso.bearer), &cuerpo,
                              QString::fromLatin1(caso.token));
        const auto peticiones = servidor.Peticiones();
        ASSERT_EQ(peticiones.size(), 1u);
        const TPeticionRecibida& p = peticiones[0];
        EXPECT_EQ(p.metodo, "POST");
        EXPECT_EQ(p.Cabecera("Accept"), "*/*");
        EXPECT_EQ(p.Cabecera("Content-Type"), "application/json");
        EXPECT_EQ(p.Cabecera("Cache-Control"), "no-cache");
        EXPECT_EQ(p.TieneCabecera("Authorization"), caso.autorizacion != nullptr);
        if (caso.autorizacion) {
            EXPECT_EQ(p.Cabecera("Authorization"), caso.autorizacion);
        }
        EXPECT_EQ(p.TieneCabecera("Token"), caso.cabeceraToken != nullptr);
        if (caso.cabeceraToken) {
            EXPECT_EQ(p.Cabecera("Token"), caso.cabeceraToken);
        }
    }
}

TEST(LlamarServicioWeb, CadaClaseDeRespuesta)
{
    enum class Json { Ninguno, Objeto, Lista };
    struct Caso {
        const char* nombre;
        int estado;
        const char* cuerpo;
        int estadoResultado;
        Json json;
        bool conError;
    };
    // An object or a list fills its own pointer. A body that is not JSON keeps its status and sets
    // no error, but valid JSON that is a bare number or string gives -1 with a message. 400 and
    // 404 are kept as answers, while 503 becomes -1.
    const Caso casos[] = {
        {"objeto", 200, R"({"id":7,"nombre":"Peña"})", 200, Json::Objeto, false},
        {"lista", 201, R"([{"id":1},{"id":2}])", 201, Json::Lista, false},
        {"cuerpo vacío", 204, "", 204, Json::Ninguno, false},
        {"no es JSON", 200, "hola", 200, Json::Ninguno, false},
        {"número suelto", 200, "42", -1, Json::Ninguno, true},
        {"texto JSON suelto", 200, R"("hola")", -1, Json::Ninguno, true},
        {"404 se guarda", 404, R"({"error":"no existe"})", 404, Json::Objeto, false},
        {"400 se guarda", 400, R"([])", 400, Json::Lista, false},
        {"503 es un error", 503, R"({"error":"ocupado"})", -1, Json::Ninguno, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TServidorHTTPPrueba servidor;
        servidor.Responder("GET", "/r", caso.estado, caso.cuerpo);
        const auto r = LlamarServicioWeb(nullptr, servidor.Base() + "/r", "x", "GET", nullptr, QString());
        EXPECT_EQ(r->StatusCode(), caso.estadoResultado);
        // The body text is kept even when the status becomes -1, as with the 503 case.
        EXPECT_EQ(r->StringContent(), QString::fromUtf8(caso.cuerpo));
        EXPECT_EQ(!r->MsgError().isEmpty(), caso.conError) << r->MsgError().toStdString();
        EXPECT_EQ(r->JSONContent() != nullptr, caso.json == Json::Objeto);
        EXPECT_EQ(r->JSONContentArray() != nullptr, caso.json == Json::Lista);
        if (caso.json != Json::Ninguno) {
            const json* valor = caso.json == Json::Objeto ? r->JSONContent() : r->JSONContentArray();
            EXPECT_EQ(*valor, json::parse(caso.cuerpo));
        }
    }
}

TEST(LlamarServicioWeb, ConexionRechazadaDaMenosUnoYCuerpoVacio)
{
    // Listening without a port number lets the system pick a free one; closing then leaves a known
    // port that refuses connections.
    QTcpServer libre;
    ASSERT_TRUE(libre.listen(QHostAddress::LocalHost));
    const quint16 puerto = libre.serverPort();
    libre.close(); // nothing listens there now
    const auto r = LlamarServicioWeb(nullptr, QStringLiteral("http://127.0.0.1:%1/x").arg(puerto), QString(),
                                     "GET", nullptr, QString());
    EXPECT_EQ(r->StatusCode(), -1);
    EXPECT_TRUE(r->StringContent().isEmpty());
    EXPECT_FALSE(r->MsgError().isEmpty());
    EXPECT_EQ(r->JSONContent(), nullptr);
    EXPECT_EQ(r->JSONContentArray(), nullptr);
}

TEST(LlamarServicioWeb, UnTokenConSaltoDeLineaNoSeEnvia)
{
    // A line break ends an HTTP header line, so the first token would add a header X-Otra of its
    // own. The second shows that a lone "\n" is refused as well.
    for (const QString& token : {QStringLiteral("a\r\nX-Otra: 1"), QStringLiteral("a\nb")}) {
        for (bool comoBearer : {false, true}) {
            TServidorHTTPPrueba servidor;
            servidor.Responder("GET", "/t", 200, "{}");
            const auto r = LlamarServicioWeb(nullptr, servidor.Base() + "/t", comoBearer ? token : QString(), "GET",
                                             nullptr, comoBearer ? QString() : token);
            EXPECT_EQ(r->StatusCode(), -1);
            EXPECT_FALSE(r->MsgError().isEmpty());
            // The message must explain the failure without repeating the token, which is a
            // credential.
            EXPECT_FALSE(r->MsgError().contains(token));
            // The refusal has to come before sending: the server has an answer ready for /t and
            // must still see no request.
            EXPECT_TRUE(servidor.Peticiones().empty());
        }
    }
}

} // namespace
