// The OpenAI client against a loopback server that speaks the API's
// endpoints: the bodies sent byte for byte, how answers are read, the store
// life (creation, indexing, lost-store retry) and the transcription.
#include "genew/ai/OpenAIClient.h"

#include "platform/rtl/DateTime.h"
#include "support/ServidorHTTPPrueba.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Key given to the clients whose requests are checked. It has to turn up in the Authorization
// header as "Bearer sk-prueba-123456" and must never turn up in an error text, so the tests search
// for this exact string.
const char* const kClave = "sk-prueba-123456";

// Opens the class's inner operations to the tests.
class TClientePrueba : public TOpenAIClient {
public:
    using TOpenAIClient::TOpenAIClient;
    using TOpenAIClient::AttachStoreFile;
    using TOpenAIClient::CreateStore;
    using TOpenAIClient::DeleteStore;
    using TOpenAIClient::DeleteUploadedFile;
    using TOpenAIClient::DetachStoreFile;
    using TOpenAIClient::GetMimeType;
    using TOpenAIClient::ReplaceSpokenAtSign;
    using TOpenAIClient::StoreExists;
    using TOpenAIClient::WaitForIndexing;
    // Returns a mutable reference, so a test can plant a store id without the creation request
    // that AskAI would otherwise need.
    QString& StoreId() { return FVectorStoreId; }
    const QStringList& ConversationFiles() const { return FConversationFileIds; }
    const QStringList& DirectInputFiles() const { return FDirectInputFileIds; }
    const QStringList& IndexedFiles() const { return FIndexedFileIds; }
};

// The base address, the cache folder and the sleep function are global settings, not part of a
// client, so this fixture swaps them before each test and puts them back afterwards. GoogleTest
// builds a new fixture for each test, which gives every test a fresh server, folder and list of
// waits.
class OpenAIClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old address has to be read before it is overwritten, because TearDown restores it
        // from here.
        m_baseAnterior = TOpenAIClient::BaseAddress();
        TOpenAIClient::SetBaseAddress(servidor.Base());
        m_cacheAnterior = TOpenAIClient::CacheFolder();
        // The cache goes below the temporary folder, so whatever is written there disappears with
        // the fixture.
        TOpenAIClient::SetCacheFolder(carpeta.filePath(QStringLiteral("cache")));
        // Waits are recorded instead of slept. The lambda captures this, so it must not outlive
        // the fixture.
        SetSleep([this](int ms) { esperas.push_back(ms); });
    }
    void TearDown() override
    {
        // Drops the lambda that points at this fixture. Left in place, a later wait would write
        // into a destroyed vector.
        SetSleep(nullptr);
        TOpenAIClient::SetCacheFolder(m_cacheAnterior);
        TOpenAIClient::SetBaseAddress(m_baseAnterior);
    }
    // Writes the bytes unchanged into the temporary folder and returns the full path. The QFile
    // closes when the function returns, so the data is on disk before a client opens the file.
    QString Archivo(const QString& nombre, const QByteArray& datos)
    {
        const QString ruta = carpeta.filePath(nombre);
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
        return ruta;
    }
    // An answer of the Responses endpoint with the given output texts.
    static std::string Respuesta(const std::string& id, const std::string& contenido)
    {
        // Both arguments are pasted in unescaped, so contenido must already be a valid JSON array.
        // The fixed token counts, 11 in and 7 out, are what the tests later expect from
        // LastInputTokens and LastOutputTokens.
        return R"({"id":")" + id + R"(","output":[{"type":"message","content":)" + contenido
               + R"(}],"usage":{"input_tokens":11,"output_tokens":7}})";
    }
    // Makes attaching a file succeed and its first status query answer "completed", so indexing
    // ends without a wait. The answer that creates the store is not included; a test that needs
    // one registers it separately.
    void StoreListo(const std::string& store, const std::string& archivo)
    {
        servidor.Responder("POST", "/v1/vector_stores/" + store + "/files", 200, R"({"id":")" + archivo + "\"}");
        servidor.Responder("GET", "/v1/vector_stores/" + store + "/files/" + archivo, 200,
                           R"({"id":")" + archivo + R"(","status":"completed"})");
    }

    TServidorHTTPPrueba servidor;
    QTemporaryDir carpeta;
    // Milliseconds of each wait requested, in order. It grows over the whole test, so a test that
    // loops over cases has to clear it between them.
    std::vector<int> esperas;

private:
    QString m_baseAnterior;
    QString m_cacheAnterior;
};

const std::string kPrefijoNormal =
    "Responde a la siguiente cuesti\\u00f3n en base al contexto disponible, pero teniendo en cuenta el contexto de "
    "la conversaci\\u00f3n completa. Si incluyes diagramas, devu\\u00e9lvelos como bloque Markdown en formato "
    "```mermaid ... ```: ";
// Three backslashes and a quote in this source yield \" in the body, which is how JSON writes the
// quotes around the error sentence. That sentence begins with "Error:", the mark that makes AskAI
// return such an answer whole.
const std::string kPrefijoSoloLectura =
    "En base al archivo script adjunto, genera una consulta Transact-SQL de acuerdo a las siguientes "
    "intrucciones: - Debe ser de solo lectura - Si no es de solo lectura debe devolver el texto \\\"Error: en este "
    "contexto no es posible generar sentencias Transact-SQL de inserci\\u00f3n, modificaci\\u00f3n o "
    "eliminaci\\u00f3n.\\\" - No debe utilizar la cl\\u00e1usula WITHIN - No debe incluir comentarios La consulta "
    "SQL debe responder a la siguiente pregunta: ";
// The same wording as the read-only prefix without its two read-only rules.
const std::string kPrefijoTotal =
    "En base al archivo script adjunto, genera una consulta Transact-SQL de acuerdo a las siguientes "
    "intrucciones: - No debe utilizar la cl\\u00e1usula WITHIN - No debe incluir comentarios La consulta SQL debe "
    "responder a la siguiente pregunta: ";
// The escaped form of the question that the test passes to AskAI as ordinary text. A change to one
// has to be repeated in the other.
const std::string kPregunta = "\\u00bfCu\\u00e1ntas facturas hay en Espa\\u00f1a?";

// Compares whole bodies, so key order counts as well as content: model, instructions,
// previous_response_id, tools, input. The two optional keys are left out entirely when there is no
// previous answer or no store, rather than sent as null or empty.
TEST_F(OpenAIClient, CuerpoDeLaPreguntaByteAByte)
{
    struct Caso {
        const char* nombre;
        const char* conversacion; // id of the previous answer
        const char* opciones;
        // When true, the client gets a conversation file, which makes AskAI create and fill a
        // store before it asks.
        bool conStore;
        QStringList directos;
        std::string cuerpo;
    };
    // The text part shared by the four cases without SQL options. It is left as a fragment so that
    // a case can append file parts after it inside the same content array.
    const std::string textoNormal = R"({"type":"input_text","text":")" + kPrefijoNormal + kPregunta + "\"}";
    // The options choose the prefix: none gives the normal one, GetTransactSQL the read-only one,
    // and GetTransactSQL(FullAccess) the one without the read-only rules. VersionSQLServer=16 is
    // accepted but leaves no trace in the expected body.
    const Caso casos[] = {
        {"primera pregunta", "", "", false, {},
         R"({"model":"gpt-prueba","instructions":"S\u00e9 breve.\n","input":[{"role":"user","content":[)" + textoNormal
             + "]}]}"},
        {"segunda pregunta", "resp_1", "", false, {},
         R"({"model":"gpt-prueba","instructions":"S\u00e9 breve.\n","previous_response_id":"resp_1","input":[{"role":"user","content":[)"
             + textoNormal + "]}]}"},
        {"con store", "", "", true, {},
         R"({"model":"gpt-prueba","instructions":"S\u00e9 breve.\n","tools":[{"type":"file_search","vector_store_ids":["vs_1"]}],"input":[{"role":"user","content":[)"
             + textoNormal + "]}]}"},
        {"dos archivos directos", "resp_2", "", true, {"file-a", "file-b"},
         R"({"model":"gpt-prueba","instructions":"S\u00e9 breve.\n","previous_response_id":"resp_2","tools":[{"type":"file_search","vector_store_ids":["vs_1"]}],"input":[{"role":"user","content":[)"
             + textoNormal + R"(,{"type":"input_file","file_id":"file-a"},{"type":"input_file","file_id":"file-b"}]}]})"},
        {"solo lectura", "", "GetTransactSQL,VersionSQLServer=16", false, {},
         R"({"model":"gpt-prueba","instructions":"S\u00e9 breve.\n","input":[{"role":"user","content":[{"type":"input_text","text":")"
             + kPrefijoSoloLectura + kPregunta + "\"}]}]}"},
        {"acceso total", "", "GetTransactSQL(FullAccess)", false, {},
         R"({"model":"gpt-prueba","instructions":"S\u00e9 breve.\n","input":[{"role":"user","content":[{"type":"input_text","text":")"
             + kPrefijoTotal + kPregunta + "\"}]}]}"},
    };
    // One registered answer serves all six cases, because the server keeps repeating the last
    // answer it was given for a route.
    servidor.Responder("POST", "/v1/responses", 200, Respuesta("resp_9", R"([{"type":"output_text","text":"Hola"}])"));
    servidor.Responder("POST", "/v1/vector_stores", 200, R"({"id":"vs_1"})");
    StoreListo("vs_1", "file-c");
    // Instructions as a file with a byte-order mark, which is not sent.
    const QString instrucciones = Archivo(QStringLiteral("instr.txt"), "\xEF\xBB\xBFS\xC3\xA9 breve.\n");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A new client per case, so files and stores from one case cannot leak into the body of
        // the next.
        TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("gpt-prueba"));
        cliente.LoadInstructions(instrucciones);
        // The file id itself does not appear in the question. It is attached to vs_1, and the body
        // names just the store.
        if (caso.conStore)
            cliente.AddConversationFile(QStringLiteral("file-c"));
        // Direct files skip the store and become input_file parts after the text, in the order
        // they were added.
        for (const QString& id : caso.directos)
            cliente.AddDirectInputFile(id);
        // The server is shared by all the cases and its request list keeps growing, so the count
        // before the call is needed to tell whether this case sent exactly one question.
        const size_t antes = servidor.Peticiones("POST", "/v1/responses").size();
        QString conversacion = QString::fromLatin1(caso.conversacion);
        // conversacion works both ways: it carries the previous answer's id in and comes back
        // holding the id of the new answer, here resp_9.
        cliente.AskAI(QStringLiteral("¿Cuántas facturas hay en España?"), conversacion,
                      QString::fromLatin1(caso.opciones));
        const auto enviadas = servidor.Peticiones("POST", "/v1/responses");
        // Fatal on purpose: if nothing had been sent, back() would read the previous case's
        // request, or an empty list in the first case.
        ASSERT_EQ(enviadas.size(), antes + 1);
        const TPeticionRecibida& p = enviadas.back();
        EXPECT_EQ(p.cuerpo, caso.cuerpo);
        EXPECT_EQ(p.Cabecera("Authorization"), std::string("Bearer ") + kClave);
        EXPECT_EQ(p.Cabecera("Content-Type"), "application/json");
        EXPECT_EQ(conversacion, QStringLiteral("resp_9"));
        EXPECT_EQ(cliente.LastInputTokens(), 11);
        EXPECT_EQ(cliente.LastOutputTokens(), 7);
    }
}

// Follows an answer from JSON to the returned string. Parts whose type is output_text, in any
// letter case, are joined with CRLF and others are skipped. With a GetTransactSQL option the
// joined text is then reduced to its sql block, unless it begins with "Error:".
TEST_F(OpenAIClient, LecturaDeLaRespuesta)
{
    struct Caso {
        const char* nombre;
        const char* opciones;
        std::string contenido; // the "content" array of the answer
        QString respuesta;
    };
    // In the first case "uno" and "dos" are kept, although the second type is in capitals, and the
    // refusal between them is dropped. In the Error case the text also contains a sql block, which
    // shows that the prefix is checked before the block is extracted. Without a block or that
    // exact prefix the result is an empty string, not the raw text.
    const Caso casos[] = {
        {"dos partes de texto", "",
         R"([{"type":"output_text","text":"uno"},{"type":"refusal","text":"no"},{"type":"OUTPUT_TEXT","text":"dos"}])",
         QStringLiteral("uno\r\ndos")},
        {"ninguna parte de texto", "", R"([{"type":"refusal","text":"no"}])",
         QStringLiteral("OpenAI no ha devuelto una respuesta de texto.")},
        {"Error: se devuelve entero", "GetTransactSQL",
         R"([{"type":"output_text","text":"Error: no se permite ```sql DELETE FROM T```"}])",
         QStringLiteral("Error: no se permite ```sql DELETE FROM T```")},
        {"bloque sql", "GetTransactSQL(FullAccess)",
         R"([{"type":"output_text","text":"Aqu\u00ed est\u00e1:\n```sql\n  SELECT COUNT(*) FROM Facturas\n```\nListo"}])",
         QStringLiteral("SELECT COUNT(*) FROM Facturas")},
        {"sin bloque sql", "GetTransactSQL", R"([{"type":"output_text","text":"SELECT 1"}])", QString()},
        {"error: en minúsculas no cuenta", "GetTransactSQL", R"([{"type":"output_text","text":"error: x"}])",
         QString()},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // A server per case, since answers registered for the same route on a shared one would
        // queue up behind each other. TearDown still restores the right address because it was
        // saved in SetUp.
        TServidorHTTPPrueba propio;
        TOpenAIClient::SetBaseAddress(propio.Base());
        propio.Responder("POST", "/v1/responses", 200, Respuesta("resp_7", caso.contenido));
        TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
        QString conversacion;
        EXPECT_EQ(cliente.AskAI(QStringLiteral("q"), conversacion, QString::fromLatin1(caso.opciones)),
                  caso.respuesta);
        // The conversation id advances even when the answer gives no usable text, so the next
        // question still continues from it.
        EXPECT_EQ(conversacion, QStringLiteral("resp_7"));
    }
}

// A failed question must leave the caller's state as it was: the conversation id keeps its old
// value and the input token count stays at zero.
TEST_F(OpenAIClient, RespuestasQueFallan)
{
    struct Caso {
        const char* nombre;
        int estado;
        std::string cuerpo;
        std::string mensaje;
    };
    // The second case echoes the key in the server's error body, and the raised message must show
    // ******** in its place. The last two have status 200, so they fail while the body is being
    // read and not on the status.
    const Caso casos[] = {
        {"estado de error", 500, R"({"error":"x"})", R"(Error HTTP 500: {"error":"x"})"},
        {"clave repetida en la respuesta", 401, std::string(R"({"error":"clave )") + kClave + " no vale\"}",
         R"(Error HTTP 401: {"error":"clave ******** no vale"})"},
        {"no es JSON", 200, "hola", "La respuesta de OpenAI no contiene JSON válido."},
        {"sin output", 200, R"({"id":"r","usage":{}})", "La respuesta no contiene el campo \"output\"."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TServidorHTTPPrueba propio;
        TOpenAIClient::SetBaseAddress(propio.Base());
        propio.Responder("POST", "/v1/responses", caso.estado, caso.cuerpo);
        TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
        // Starts from a non-empty id, so that both overwriting and clearing it would be noticed.
        QString conversacion = QStringLiteral("anterior");
        EXPECT_EQ(MensajeExcepcion([&] { cliente.AskAI(QStringLiteral("q"), conversacion, QString()); }), caso.mensaje);
        EXPECT_EQ(conversacion, QStringLiteral("anterior"));
        EXPECT_EQ(cliente.LastInputTokens(), 0);
    }
    // An answer without usage fails too, and the conversation id stays.
    TServidorHTTPPrueba propio;
    TOpenAIClient::SetBaseAddress(propio.Base());
    // The output array is empty but present, so the check for "output" passes and the failure
    // comes from the absent usage. This also shows that the id is assigned after usage has been
    // read: r2 never reaches the caller.
    propio.Responder("POST", "/v1/responses", 200, R"({"id":"r2","output":[]})");
    TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
    QString conversacion = QStringLiteral("anterior");
    // MensajeExcepcion returns "(sin excepción)" when nothing is thrown, so this asks for some
    // failure without fixing its wording.
    EXPECT_NE(MensajeExcepcion([&] { cliente.AskAI(QStringLiteral("q"), conversacion, QString()); }), "(sin excepción)");
    EXPECT_EQ(conversacion, QStringLiteral("anterior"));
}

// When a question fails with a 400 saying that its vector store was not found, the client creates
// a new store, attaches the conversation files again and repeats the question once.
TEST_F(OpenAIClient, StorePerdidoSeRehaceUnaVez)
{
    const std::string perdido = R"({"error":{"message":"Vector store vs_1 not found"}})";
    // Answers for one route are served in the order registered, so the first creation yields vs_1
    // and the one made for the retry yields vs_2.
    servidor.Responder("POST", "/v1/vector_stores", 200, R"({"id":"vs_1"})");
    servidor.Responder("POST", "/v1/vector_stores", 200, R"({"id":"vs_2"})");
    StoreListo("vs_1", "file-c");
    StoreListo("vs_2", "file-c");
    // The first question is refused and the second answered, which takes the client through
    // exactly one retry.
    servidor.Responder("POST", "/v1/responses", 400, perdido);
    servidor.Responder("POST", "/v1/responses", 200, Respuesta("resp_3", R"([{"type":"output_text","text":"ok"}])"));
    TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
    cliente.AddConversationFile(QStringLiteral("file-c"));
    QString conversacion;
    EXPECT_EQ(cliente.AskAI(QStringLiteral("q"), conversacion, QString()), QStringLiteral("ok"));
    EXPECT_EQ(servidor.Peticiones("POST", "/v1/vector_stores").size(), 2u);
    const auto preguntas = servidor.Peticiones("POST", "/v1/responses");
    ASSERT_EQ(preguntas.size(), 2u);
    // The repeated question must be built again with the new store id; sending the first body
    // twice would name the lost store once more.
    EXPECT_NE(preguntas[0].cuerpo.find("\"vs_1\""), std::string::npos);
    EXPECT_NE(preguntas[1].cuerpo.find("\"vs_2\""), std::string::npos);
    // file-c was already indexed in vs_1, but that record has to be forgotten along with the
    // store, or vs_2 would stay empty.
    EXPECT_EQ(servidor.Peticiones("POST", "/v1/vector_stores/vs_2/files").size(), 1u);
    EXPECT_EQ(cliente.StoreId(), QStringLiteral("vs_2"));

    // The same answer on the second attempt is raised whole.
    TServidorHTTPPrueba otro;
    TOpenAIClient::SetBaseAddress(otro.Base());
    // Registered once and used twice: the retry creates a store again and is given the same id,
    // vs_5.
    otro.Responder("POST", "/v1/vector_stores", 200, R"({"id":"vs_5"})");
    // An empty object is enough here, because the status query is addressed with the file id the
    // client already has, not with one from this answer.
    otro.Responder("POST", "/v1/vector_stores/vs_5/files", 200, "{}");
    otro.Responder("GET", "/v1/vector_stores/vs_5/files/file-c", 200, R"({"status":"completed"})");
    otro.Responder("POST", "/v1/responses", 400, perdido);
    TClientePrueba segundo(QString::fromLatin1(kClave), QStringLiteral("m"));
    segundo.AddConversationFile(QStringLiteral("file-c"));
    EXPECT_EQ(MensajeExcepcion([&] { segundo.AskAI(QStringLiteral("q"), conversacion, QString()); }),
              "Error HTTP 400: " + perdido);
    // Two questions and two creations show that the retry is limited to one, even though the
    // server would go on giving the same refusal.
    EXPECT_EQ(otro.Peticiones("POST", "/v1/responses").size(), 2u);
    EXPECT_EQ(otro.Peticiones("POST", "/v1/vector_stores").size(), 2u);

    // Without a store a 400 naming one is not retried.
    TServidorHTTPPrueba tercero;
    TOpenAIClient::SetBaseAddress(tercero.Base());
    tercero.Responder("POST", "/v1/responses", 400, perdido);
    // No conversation file is added, so no store is created and there is nothing to rebuild.
    TClientePrueba sinStore(QString::fromLatin1(kClave), QStringLiteral("m"));
    EXPECT_EQ(MensajeExcepcion([&] { sinStore.AskAI(QStringLiteral("q"), conversacion, QString()); }),
              "Error HTTP 400: " + perdido);
    EXPECT_EQ(tercero.Peticiones("POST", "/v1/responses").size(), 1u);
}

// Runs the three deletions against three statuses. A 404 means that the item is already gone, so
// it counts as success just like 200, while a 500 is raised with the operation, the status and the
// body.
TEST_F(OpenAIClient, BorradosCon404CuentanComoHechos)
{
    struct Caso {
        const char* nombre;
        std::string ruta;
        // Each action receives the client, because the client is created inside the loop once the
        // server for that case is up.
        std::function<void(TClientePrueba&)> accion;
        std::string error500;
    };
    const Caso casos[] = {
        {"archivo subido", "/v1/files/file-x", [](TClientePrueba& c) { c.DeleteUploadedFile("file-x"); },
         "Error eliminando archivo subido en OpenAI (500): fallo"},
        {"archivo del store", "/v1/vector_stores/vs_1/files/file-x",
         [](TClientePrueba& c) { c.DetachStoreFile("vs_1", "file-x"); },
         "Error eliminando archivo del vector store (500): fallo"},
        {"store", "/v1/vector_stores/vs_1", [](TClientePrueba& c) { c.DeleteStore(); },
         "Error eliminando vector store (500): fallo"},
    };
    for (const Caso& caso : casos) {
        for (int estado : {200, 404, 500}) {
            SCOPED_TRACE(std::string(caso.nombre) + " " + std::to_string(estado));
            TServidorHTTPPrueba propio;
            TOpenAIClient::SetBaseAddress(propio.Base());
            // The body is not JSON even for 200 and 404, so a deletion that tried to parse its
            // answer would fail here.
            propio.Responder("DELETE", caso.ruta, estado, "fallo");
            TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
            // DeleteStore works on this stored id, while the other two actions pass their ids
            // explicitly and do not need it.
            cliente.StoreId() = QStringLiteral("vs_1");
            const std::string mensaje = MensajeExcepcion([&] { caso.accion(cliente); });
            EXPECT_EQ(mensaje, estado == 500 ? caso.error500 : "(sin excepción)");
            // One request for every status, so a 500 is reported without another attempt.
            EXPECT_EQ(propio.Peticiones().size(), 1u);
        }
    }
    // Nothing to delete sends nothing.
    TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
    cliente.DeleteStore();
    cliente.DetachStoreFile(QStringLiteral(" "), QStringLiteral("file-x"));
    cliente.DeleteUploadedFile(QStringLiteral("\t"));
    EXPECT_TRUE(servidor.Peticiones().empty());
}

// A store that the server no longer knows must also be forgotten by the client; otherwise later
// questions would keep naming it.
TEST_F(OpenAIClient, DeleteStoreVaciaElId)
{
    servidor.Responder("DELETE", "/v1/vector_stores/vs_1", 404, "{}");
    TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
    cliente.StoreId() = QStringLiteral("vs_1");
    cliente.DeleteStore();
    EXPECT_TRUE(cliente.StoreId().isEmpty());
}

// AttachStoreFile sends the file id once and then polls its status until it is final or 120 polls
// have passed. At 500 ms each that is a limit of about 60 seconds.
TEST_F(OpenAIClient, Indexacion)
{
    struct Caso {
        const char* nombre;
        std::string estado; // the status answer
        std::string mensaje;
        size_t consultas;
    };
    // With an empty error message there is no reason to quote, so the expected text carries the
    // whole status answer instead.
    const std::string sinMotivo = R"({"id":"file-c","status":"failed","last_error":{"message":""}})";
    // "Completed" and "FAILED" are recognised whatever their letter case. in_progress is never
    // final, so it runs to the limit and then names both the file and the store. An array instead
    // of an object stops at the first poll.
    const Caso casos[] = {
        {"completado", R"({"status":"Completed"})", "(sin excepción)", 1},
        {"fallo con motivo", R"({"status":"FAILED","last_error":{"code":"x","message":"archivo vac\u00edo"}})",
         "Falló la indexación del archivo en vector store: archivo vacío", 1},
        {"fallo sin motivo", sinMotivo, "Falló la indexación del archivo en vector store: " + sinMotivo, 1},
        {"siempre en curso", R"({"status":"in_progress"})",
         "Tiempo de espera agotado indexando archivo file-c en vector store vs_1.", 120},
        {"no es un objeto", "[]", "Respuesta JSON no válida al consultar indexación.", 1},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TServidorHTTPPrueba propio;
        TOpenAIClient::SetBaseAddress(propio.Base());
        propio.Responder("POST", "/v1/vector_stores/vs_1/files", 200, "{}");
        propio.Responder("GET", "/v1/vector_stores/vs_1/files/file-c", 200, caso.estado);
        // The vector belongs to the fixture, so without this the 120 waits of one case would be
        // counted in the next.
        esperas.clear();
        TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
        EXPECT_EQ(MensajeExcepcion([&] { cliente.AttachStoreFile("vs_1", "file-c"); }), caso.mensaje);
        const auto adjuntos = propio.Peticiones("POST", "/v1/vector_stores/vs_1/files");
        ASSERT_EQ(adjuntos.size(), 1u);
        EXPECT_EQ(adjuntos[0].cuerpo, R"({"file_id":"file-c"})");
        const auto consultas = propio.Peticiones("GET", "/v1/vector_stores/vs_1/files/file-c");
        EXPECT_EQ(consultas.size(), caso.consultas);
        EXPECT_EQ(consultas.front().Cabecera("Content-Type"), "application/json");
        // Waits of 500 ms between polls, none after a final answer; the fake makes them instant.
        EXPECT_EQ(esperas.size(), caso.consultas == 120 ? 120u : 0u);
        // Calling front() on an empty vector is undefined, and the cases that end at the first
        // poll record no wait.
        if (!esperas.empty()) {
            EXPECT_EQ(esperas.front(), 500);
        }
    }
}

// Files are indexed one after another, and each is noted as soon as it is done. If file-b fails,
// the store and file-a stay on record and the question is not sent.
TEST_F(OpenAIClient, UnFalloDeIndexacionDejaLoIndexadoHastaAhi)
{
    servidor.Responder("POST", "/v1/vector_stores", 200, R"({"id":"vs_1"})");
    StoreListo("vs_1", "file-a");
    // A second answer for the route that StoreListo already registered: file-a's attachment takes
    // the first, file-b's takes this one.
    servidor.Responder("POST", "/v1/vector_stores/vs_1/files", 200, "{}");
    servidor.Responder("GET", "/v1/vector_stores/vs_1/files/file-b", 200, R"({"status":"failed"})");
    TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
    cliente.AddConversationFile(QStringLiteral("file-a"));
    cliente.AddConversationFile(QStringLiteral("file-b"));
    QString conversacion;
    EXPECT_NE(MensajeExcepcion([&] { cliente.AskAI(QStringLiteral("q"), conversacion, QString()); }), "(sin excepción)");
    EXPECT_EQ(cliente.StoreId(), QStringLiteral("vs_1"));
    // Just file-a may be listed. Listing file-b as well would claim that the store holds content
    // whose indexing failed.
    EXPECT_EQ(cliente.IndexedFiles(), QStringList{QStringLiteral("file-a")});
    EXPECT_TRUE(servidor.Peticiones("POST", "/v1/responses").empty());
}

// Creation has three separate failures: a status error, an answer that is not a JSON object, and
// an object without a usable id.
TEST_F(OpenAIClient, CrearStore)
{
    struct Caso {
        const char* nombre;
        int estado;
        std::string cuerpo;
        std::string mensaje;
    };
    // An id of null counts as absent, so it raises an error instead of producing a store with an
    // empty id.
    const Caso casos[] = {
        {"bien", 200, R"({"id":"vs_8"})", "(sin excepción)"},
        {"error", 429, "lento", "Error creando vector store (429): lento"},
        {"no es objeto", 200, "[1]", "Respuesta JSON no válida al crear vector store."},
        {"sin id", 200, R"({"id":null})", "No se recibió id del vector store."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TServidorHTTPPrueba propio;
        TOpenAIClient::SetBaseAddress(propio.Base());
        propio.Responder("POST", "/v1/vector_stores", caso.estado, caso.cuerpo);
        TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
        QString id;
        EXPECT_EQ(MensajeExcepcion([&] { id = cliente.CreateStore(); }), caso.mensaje);
        // In the failing cases CreateStore throws before the assignment, so there is no id to
        // compare.
        if (caso.estado == 200 && caso.mensaje == "(sin excepción)") {
            EXPECT_EQ(id, QStringLiteral("vs_8"));
        }
        EXPECT_EQ(propio.Peticiones()[0].cuerpo, R"({"name":"QuorixERP conversation store"})");
    }
}

// An existence check reports every failure as false: a 404 and an unreachable server look the same
// to the caller, and neither throws.
TEST_F(OpenAIClient, StoreExistsNuncaLanza)
{
    servidor.Responder("GET", "/v1/vector_stores/vs_1", 200, "{}");
    servidor.Responder("GET", "/v1/vector_stores/vs_2", 404, "{}");
    EXPECT_TRUE(TClientePrueba::StoreExists(QString::fromLatin1(kClave), QStringLiteral("vs_1")));
    EXPECT_FALSE(TClientePrueba::StoreExists(QString::fromLatin1(kClave), QStringLiteral("vs_2")));
    // Port 1 on this machine is not expected to have a listener, so the connection itself fails
    // and no HTTP status is ever received.
    TOpenAIClient::SetBaseAddress(QStringLiteral("http://127.0.0.1:1"));
    EXPECT_FALSE(TClientePrueba::StoreExists(QString::fromLatin1(kClave), QStringLiteral("vs_1")));
}

// The form sent depends on the model and the language. Both gpt-transcribe names, in either letter
// case, use the field languages[], whisper-1 uses language, and a blank language sends no such
// field.
TEST_F(OpenAIClient, Transcripcion)
{
    struct Caso {
        const char* modelo;
        const char* idioma;
        // Expected field names in the order sent. The checks below index by position, so the model
        // has to come first, the language second if there is one, and the file last.
        std::vector<std::string> campos;
        std::string campoIdioma;
    };
    const Caso casos[] = {
        {"gpt-transcribe", "es", {"model", "languages[]", "file"}, "languages[]"},
        {"GPT-Transcribe-mini", "es", {"model", "languages[]", "file"}, "languages[]"},
        {"whisper-1", "es", {"model", "language", "file"}, "language"},
        {"whisper-1", " \t", {"model", "file"}, ""},
    };
    // The length is given because the data contains a zero byte. Without it QByteArray would stop
    // there and keep 4 of the 7 bytes.
    const QString audio = Archivo(QStringLiteral("NOTA.WAV"), QByteArray("RIFF\0\x01\x02", 7));
    // The expected result "escribe a @3" takes two steps: the outer spaces are trimmed and the
    // spoken "arroba tres" becomes @3.
    servidor.Responder("POST", "/v1/audio/transcriptions", 200, R"({"text":"  escribe a arroba tres  "})");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(std::string(caso.modelo) + "/" + caso.idioma);
        TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
        EXPECT_EQ(cliente.TranscribeAudio(audio, QString::fromLatin1(caso.modelo), QString::fromLatin1(caso.idioma)),
                  QStringLiteral("escribe a @3"));
        // The server is shared by all the cases, so the newest request is the one for this case.
        // It is copied, so it does not depend on how long the returned list lives.
        const TPeticionRecibida p = servidor.Peticiones().back();
        EXPECT_EQ(p.ruta, "/v1/audio/transcriptions");
        EXPECT_EQ(p.Cabecera("Authorization"), std::string("Bearer ") + kClave);
        std::vector<std::string> nombres;
        for (const TCampoRecibido& c : p.campos)
            nombres.push_back(c.nombre);
        EXPECT_EQ(nombres, caso.campos);
        // Fatal, because the lines below index into the list and call back() on it.
        ASSERT_FALSE(p.campos.empty());
        // The model name is sent with its original letter case, even though the choice of language
        // field ignores case.
        EXPECT_EQ(p.campos[0].valor, caso.modelo);
        if (!caso.campoIdioma.empty()) {
            EXPECT_EQ(p.campos[1].valor, caso.idioma);
        }
        const TCampoRecibido& archivo = p.campos.back();
        EXPECT_EQ(archivo.archivo, "NOTA.WAV");
        EXPECT_EQ(archivo.tipo, "application/octet-stream");
        // The length is needed again for the zero byte; comparing with a plain literal would stop
        // at "RIFF".
        EXPECT_EQ(archivo.valor, std::string("RIFF\0\x01\x02", 7));
    }
    TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
    const QString falta = carpeta.filePath(QStringLiteral("no.wav"));
    // The exception type is part of the contract, as callers can catch a missing file separately.
    // The next check repeats the call to read the message.
    EXPECT_THROW(cliente.TranscribeAudio(falta, QStringLiteral("whisper-1"), QString()), EFileNotFoundException);
    EXPECT_EQ(MensajeExcepcion([&] { cliente.TranscribeAudio(falta, QStringLiteral("whisper-1"), QString()); }),
              "No se encuentra el archivo de audio: " + falta.toStdString());
}

// A refused transcription and a successful status with an unusable body must give different
// messages. The array is valid JSON, so the second case shows that an object is required.
TEST_F(OpenAIClient, TranscripcionQueFalla)
{
    const QString audio = Archivo(QStringLiteral("a.wav"), "x");
    struct Caso {
        int estado;
        std::string cuerpo;
        std::string mensaje;
    };
    const Caso casos[] = {
        {400, "mal", "Error transcribiendo audio (400): mal"},
        {200, "[]", "Respuesta JSON no válida en la transcripción de audio."},
    };
    for (const Caso& caso : casos) {
        TServidorHTTPPrueba propio;
        TOpenAIClient::SetBaseAddress(propio.Base());
        propio.Responder("POST", "/v1/audio/transcriptions", caso.estado, caso.cuerpo);
        TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
        EXPECT_EQ(MensajeExcepcion([&] { cliente.TranscribeAudio(audio, QStringLiteral("whisper-1"), QString()); }),
                  caso.mensaje);
    }
}

// Text helpers need no server, so these tests use TEST without the fixture. Their suite has its
// own name because GoogleTest does not allow TEST and TEST_F to share one.
TEST(OpenAIClientTextos, ArrobaHablada)
{
    // The replacement needs the whole word arroba followed by a whole number word from one to ten
    // or a single digit. "arroba diez." becomes "@10." with its full stop kept, while "arroba 12",
    // "arroba once" and "arroba unos" stay as they are, since a partial match would corrupt them.
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral("escribe a arroba tres"), QStringLiteral("escribe a @3")},
        {QStringLiteral("ARROBA Uno"), QStringLiteral("@1")},
        {QStringLiteral("Arroba 5"), QStringLiteral("@5")},
        {QStringLiteral("arroba dos y Arroba Dos"), QStringLiteral("@2 y @2")},
        {QStringLiteral("arroba diez."), QStringLiteral("@10.")},
        {QStringLiteral("arroba 12"), QStringLiteral("arroba 12")},
        {QStringLiteral("arroba once"), QStringLiteral("arroba once")},
        {QStringLiteral("arrobados"), QStringLiteral("arrobados")},
        {QStringLiteral("la arroba una y arroba unos"), QStringLiteral("la @1 y arroba unos")},
    };
    // Braces are needed: with parentheses this would declare a function instead of an object.
    TClientePrueba cliente{QString(), QString()};
    for (const auto& [entrada, salida] : casos) {
        EXPECT_EQ(cliente.ReplaceSpokenAtSign(entrada), salida) << entrada.toStdString();
    }
}

// NumberWordToDigits reports success through its return value and the digits through its second
// argument, which stays empty on failure.
TEST(OpenAIClientTextos, PalabraANumero)
{
    // Outer spaces, letter case and accents are ignored, so "séis" gives 6. Text made of digits
    // passes unchanged, which keeps the zeros of 007, but "3a" is rejected as a whole. Words above
    // ten, such as "once", are not known.
    const std::pair<QString, QString> casos[] = {
        {QStringLiteral(" Uno "), QStringLiteral("1")}, {QStringLiteral("una"), QStringLiteral("1")},
        {QStringLiteral("DIEZ"), QStringLiteral("10")}, {QStringLiteral("séis"), QStringLiteral("6")},
        {QStringLiteral("007"), QStringLiteral("007")}, {QStringLiteral("once"), QString()},
        {QStringLiteral("  "), QString()},              {QStringLiteral("3a"), QString()},
    };
    for (const auto& [palabra, digitos] : casos) {
        QString obtenido;
        // An empty expected value means that the word must be refused, so one table column checks
        // both the result and the return value.
        EXPECT_EQ(NumberWordToDigits(palabra, obtenido), !digitos.isEmpty()) << palabra.toStdString();
        EXPECT_EQ(obtenido, digitos) << palabra.toStdString();
    }
}

// Both answers come from the file name alone; none of these files is created. They are separate
// lists and one cannot be deduced from the other.
TEST(OpenAIClientTextos, TipoDeContenidoYRecuperacion)
{
    struct Caso {
        const char* archivo;
        const char* tipo;
        bool recuperable;
    };
    // LEEME.md and charla.pptx are retrievable although their type is the generic one, while
    // datos.csv and both spreadsheets have a specific type but are not. /tmp/a.b/Manual.PDF checks
    // that the dot in the folder name is not taken for the extension.
    const Caso casos[] = {
        {"NOTA.WAV", "application/octet-stream", false},
        {"VENTAS.XLSX", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", false},
        {"viejo.xls", "application/vnd.ms-excel", false},
        {"/tmp/a.b/Manual.PDF", "application/pdf", true},
        {"datos.csv", "text/csv", false},
        {"notas.txt", "text/plain", true},
        {"carta.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", true},
        {"LEEME.md", "application/octet-stream", true},
        {"charla.pptx", "application/octet-stream", true},
        {"sin_extension", "application/octet-stream", false},
    };
    TClientePrueba cliente{QString(), QString()};
    for (const Caso& caso : casos) {
        EXPECT_EQ(cliente.GetMimeType(QString::fromLatin1(caso.archivo)), QLatin1String(caso.tipo)) << caso.archivo;
        EXPECT_EQ(cliente.IsSupportedForRetrieval(QString::fromLatin1(caso.archivo)), caso.recuperable)
            << caso.archivo;
    }
}

// ExtractBetween returns the trimmed text between the first opening mark and the closing mark
// after it.
TEST(OpenAIClientTextos, ExtraerEntreMarcas)
{
    struct Caso {
        const char* texto;
        const char* resultado;
    };
    // The first case has two openings and must stop at the first block, dropping its line breaks
    // and spaces. A missing mark on either side gives an empty string, the same result as an empty
    // block, so callers cannot tell these apart.
    const Caso casos[] = {
        {"a ```sql\n SELECT 1 \r\n``` b ```sql x```", "SELECT 1"},
        {"```sql SELECT 1", ""},
        {"SELECT 1```", ""},
        {"```sql```", ""},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(ExtractBetween(QString::fromLatin1(caso.texto), QStringLiteral("```sql"), QStringLiteral("```")),
                  QLatin1String(caso.resultado))
            << caso.texto;
    }
}

// The id lists ignore blank entries and refuse duplicates without regard to letter case, keeping
// the spelling that arrived first.
TEST(OpenAIClientTextos, ListasDeIds)
{
    TClientePrueba cliente{QString(), QString()};
    for (const QString& id : {QStringLiteral(" "), QStringLiteral("\t\r\n"), QString(), QStringLiteral(" file-1 "),
                              QStringLiteral("file-2"), QStringLiteral("FILE-2"), QStringLiteral(" file-1 ")})
        cliente.AddConversationFile(id);
    // Seven ids go in and two remain: three are blank, FILE-2 repeats file-2 and the second "
    // file-1 " repeats the first. The spaces around file-1 survive, so blanks are tested for but
    // ids are not trimmed.
    EXPECT_EQ(cliente.ConversationFiles(), (QStringList{QStringLiteral(" file-1 "), QStringLiteral("file-2")}));
    cliente.AddDirectInputFile(QStringLiteral("d"));
    cliente.AddDirectInputFile(QStringLiteral("D"));
    EXPECT_EQ(cliente.DirectInputFiles(), QStringList{QStringLiteral("d")});
    // Setting a file replaces the whole conversation list and also empties the direct list, unlike
    // adding one.
    cliente.SetConversationFile(QStringLiteral("file-9"));
    EXPECT_EQ(cliente.ConversationFiles(), QStringList{QStringLiteral("file-9")});
    EXPECT_TRUE(cliente.DirectInputFiles().isEmpty());
}

TEST_F(OpenAIClient, SubidaDeArchivo)
{
    const QString ruta = Archivo(QStringLiteral("Informe.PDF"), "%PDF-1.4 datos");
    servidor.Responder("POST", "/v1/files", 200, R"({"id":"file-77","object":"file"})");
    // The client has a different key, so the header check below proves that UploadFile uses the
    // key passed to it and not the client's own.
    TClientePrueba cliente(QStringLiteral("otra"), QStringLiteral("m"));
    EXPECT_EQ(cliente.UploadFile(QString::fromLatin1(kClave), ruta), QStringLiteral("file-77"));
    const TPeticionRecibida p = servidor.Peticiones().back();
    EXPECT_EQ(p.Cabecera("Authorization"), std::string("Bearer ") + kClave);
    // Fatal, because both fields are then read by position.
    ASSERT_EQ(p.campos.size(), 2u);
    EXPECT_EQ(p.campos[0].nombre, "purpose");
    EXPECT_EQ(p.campos[0].valor, "user_data");
    EXPECT_EQ(p.campos[1].nombre, "file");
    EXPECT_EQ(p.campos[1].archivo, "Informe.PDF");
    // The type comes from the extension, matched without regard to case, while the file name above
    // keeps its capitals.
    EXPECT_EQ(p.campos[1].tipo, "application/pdf");
    EXPECT_EQ(p.campos[1].valor, "%PDF-1.4 datos");

    struct Caso {
        int estado;
        std::string cuerpo;
        std::string mensaje;
    };
    // The 201 case fails on its body and not on its status, which shows that 201 is accepted as a
    // successful upload.
    const Caso casos[] = {
        {413, "grande", "Error al subir archivo: 413 - grande"},
        {201, "no", "Respuesta JSON no válida"},
    };
    for (const Caso& caso : casos) {
        TServidorHTTPPrueba propio;
        TOpenAIClient::SetBaseAddress(propio.Base());
        propio.Responder("POST", "/v1/files", caso.estado, caso.cuerpo);
        EXPECT_EQ(MensajeExcepcion([&] { cliente.UploadFile(QString::fromLatin1(kClave), ruta); }), caso.mensaje);
    }
    EXPECT_NE(MensajeExcepcion([&] { cliente.UploadFile(QString::fromLatin1(kClave), carpeta.filePath("no.pdf")); }),
              "(sin excepción)");
}

TEST_F(OpenAIClient, ArchivoComoDataURI)
{
    // 0xFB bytes encode to "+/v7", which uses both characters that the URL-safe alphabet replaces.
    // 100 bytes give 136 characters ending in "+w==", long enough to reveal inserted line breaks
    // and with a remainder that needs padding.
    const QString ruta = Archivo(QStringLiteral("d.bin"), QByteArray(100, '\xFB'));
    TClientePrueba cliente{QString(), QString()};
    // The result starts directly with "base64,", with no data: scheme or media type before it.
    EXPECT_EQ(cliente.FileToDataURI(ruta), QStringLiteral("base64,") + QString::fromLatin1(QByteArray(100, '\xFB').toBase64()));
    const QString falta = carpeta.filePath(QStringLiteral("no.bin"));
    EXPECT_EQ(MensajeExcepcion([&] { cliente.FileToDataURI(falta); }), "No se encuentra el archivo: " + falta.toStdString());
}

// A plain HTTP address is accepted for this machine, as the loopback tests rely on, but for any
// other host the client must refuse.
TEST_F(OpenAIClient, LaClaveSoloViajaPorHTTPSOAEstaMaquina)
{
    // Names under .invalid are reserved and never resolve, so no request could arrive anywhere
    // even if the check failed.
    TOpenAIClient::SetBaseAddress(QStringLiteral("http://api.ejemplo.invalid"));
    TClientePrueba cliente(QString::fromLatin1(kClave), QStringLiteral("m"));
    QString conversacion;
    const std::string mensaje = MensajeExcepcion([&] { cliente.AskAI(QStringLiteral("q"), conversacion, QString()); });
    // Looking for HTTPS in the message separates a refusal based on the scheme from an ordinary
    // name lookup failure.
    EXPECT_NE(mensaje.find("HTTPS"), std::string::npos) << mensaje;
    EXPECT_EQ(mensaje.find(kClave), std::string::npos);
}

} // namespace
