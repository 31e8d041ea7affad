// The conversation window against the loopback server and a company whose
// general parameters hold a key: who may open it, the general mode's
// statement, run and stored result, the statement mode's answer, and the
// generated statements that must never change the database.
#include "genew/ai/GENECIAG.h"

#include "../datamodule/UsuariosPrueba.h"
#include "genew/ai/OpenAIClient.h"
#include "genew/common/RutinasSQL.h"
#include "platform/component/ClassRegistry.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ModalDialogs.h"
#include "platform/ui/TEdgeBrowser.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSpeedButton.h"
#include "platform/ui/TStatusBar.h"
#include "support/ServidorHTTPPrueba.h"
#include "support/VistaWebFalsa.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// This table needs no fixture because both functions take plain strings. AccesoIAPermitido weighs
// the level against the origin, while ParamsDeOrigenIA sees the origin alone, so its expected
// value does not change with the level.
TEST(AccesoIA, NivelPorOrigen)
{
    struct Caso {
        const char* nivel;
        const char* origen;
        bool abre;
        // The origin is cut out of any surrounding text, so "desde Origen:TfGENEPREV del informe"
        // gives "Origen:TfGENEPREV". An empty origin becomes "Origen:General".
        const char* params;
    };
    // An empty level behaves like "Consultas" in its two rows: the grid opens and the general mode
    // does not. The unknown level "Otro" also opens the grid but not GetTransactSQL, which "Total"
    // does open. The FullAccess suffix is part of the origin and is refused under "Consultas".
    const Caso casos[] = {
        {"Ninguno", "Origen:TKVODBGrid", false, "Origen:TKVODBGrid"},
        {"Ninguno", "", false, "Origen:General"},
        {"Consultas", "Origen:TKVODBGrid", true, "Origen:TKVODBGrid"},
        {"Consultas", "desde Origen:TfGENEPREV del informe", true, "Origen:TfGENEPREV"},
        {"Consultas", "", false, "Origen:General"},
        {"Consultas", "Origen:GetTransactSQL(FullAccess)", false, "Origen:GetTransactSQL(FullAccess)"},
        {"Total", "", true, "Origen:General"},
        {"Total", "Origen:GetTransactSQL(FullAccess)", true, "Origen:GetTransactSQL(FullAccess)"},
        {"Total", "Origen:GetTransactSQL", true, "Origen:GetTransactSQL"},
        {"Total", "Origen:TfGENEPREV", true, "Origen:TfGENEPREV"},
        {"", "Origen:TKVODBGrid", true, "Origen:TKVODBGrid"},
        {"", "", false, "Origen:General"},
        {"Otro", "Origen:GetTransactSQL", false, "Origen:GetTransactSQL"},
        {"Otro", "Origen:TKVODBGrid", true, "Origen:TKVODBGrid"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.nivel) + " / " + c.origen);
        EXPECT_EQ(AccesoIAPermitido(c.nivel, c.origen), c.abre);
        EXPECT_EQ(ParamsDeOrigenIA(c.origen), c.params);
    }
}

// Statements the service might write that would change the database. The
// engine refuses for reading only those it can run; it runs no other.
const struct {
    const char* sql;
    // True where the error text must end with the read-only reason. The two false rows must still
    // fail, but with some other reason.
    bool rechazoDeLectura;
} Escrituras[] = {
    {"UPDATE T SET Nombre = 'X'", true},
    {"DELETE FROM T", true},
    {"SELECT 1; DROP TABLE T", true},
    {"WITH c AS (SELECT Nombre FROM T) DELETE FROM T", true},
    {"SELECT Nombre FROM T INSERT INTO T (Nombre) VALUES ('Eva')", true},
    {"SELECT Nombre INTO T2 FROM T", false},
    {"EXEC sp_borrar", false},
};

// Builds a complete response body. The text passes through the JSON library, which quotes and
// escapes it, so line breaks and quotation marks in an answer stay valid; the id is pasted as it
// is and must not need escaping. The token counts are the same in every reply, which lets a test
// derive its totals from the number of calls.
std::string Respuesta(const std::string& id, const QString& texto)
{
    return R"({"id":")" + id + R"(","output":[{"type":"message","content":[{"type":"output_text","text":)"
           + nlohmann::json(texto.toStdString()).dump() + R"(}]}],"usage":{"input_tokens":11,"output_tokens":7}})";
}
// The service writes a statement inside a fenced SQL block.
std::string Sentencia(const std::string& id, const QString& sql)
{
    return Respuesta(id, "```sql\n" + sql + "\n```");
}

// Gives each test its own temporary folder, company data, loopback server and fake web view. A
// test normally queues replies with Respuestas, opens the window with Abrir, sends a question with
// Preguntar, and then looks at the form's state and at the requests the server recorded, read
// through Preguntas and Texto. The program keeps its settings in globals, so SetUp saves the ones
// it replaces and TearDown puts them back.
class ConversacionIA : public ::testing::Test {
protected:
    TfGENEINIC marco{Application()};
    // Declared before the user environment, which is built on this folder, so the folder is
    // removed after that environment is gone.
    QTemporaryDir dir;
    std::unique_ptr<EntornoUsuarios> usuarios;
    TServidorHTTPPrueba servidor;
    // Holds four settings by position: general database path, service address, database alias and
    // cache folder. TearDown reads them back by index, so the order in SetUp and the indexes there
    // must change together.
    QStringList anteriores;
    int empresaAnterior = 0;
    TCrearVistaWeb fabricaAnterior = nullptr;
    QString nivelAnterior;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        anteriores = {PathBaseDatosGeneral, TOpenAIClient::BaseAddress(), AliasBaseDatosGeneral,
                      TOpenAIClient::CacheFolder()};
        nivelAnterior = NivelAccesoIA;
        AliasBaseDatosGeneral = "GENERAL";
        empresaAnterior = CodigoEmpresaActual;
        usuarios = std::make_unique<EntornoUsuarios>(marco, dir.path());
        // Set after the user environment is built and before the program's own routine creates
        // PARAGENE. The table T further down is made with plain SQL instead, because it belongs to
        // these tests only.
        PathBaseDatosGeneral = QStringLiteral(QUORIX_FIXTURES "/../../installation/");
        ASSERT_TRUE(marco.CreacionTablaSQLOk("PARAGENE", "?EMPRESA1", ""));
        EntornoUsuarios::Sql("INSERT INTO PARAGENE (IdRegistro) VALUES (1)", "Database");
        // The assistant's settings live in one text field as name=value lines separated by CRLF.
        // EntrecomillarSQL turns the whole text into an SQL literal.
        EntornoUsuarios::Sql("UPDATE PARAGENE SET CfgIAG = "
                                 + EntrecomillarSQL("LangModel=gpt-x\r\nChatGPTAPIKey=sk-prueba"),
                             "Database");
        // The tests rely on this table holding exactly Ana and Luis: some compare its row count
        // before and after, and one compares its full contents.
        EntornoUsuarios::Sql("CREATE TABLE T (Nombre VARCHAR(20))", "Database");
        EntornoUsuarios::Sql("INSERT INTO T (Nombre) VALUES ('Ana')", "Database");
        EntornoUsuarios::Sql("INSERT INTO T (Nombre) VALUES ('Luis')", "Database");
        CodigoEmpresaActual = 1;
        usuarios->CrearModulo();
        TOpenAIClient::SetBaseAddress(servidor.Base());
        // A folder inside this test's new temporary directory, so nothing cached by another test
        // can be found and the upload requests below have to be answered.
        TOpenAIClient::SetCacheFolder(dir.filePath("cache"));
        // The setter returns the factory it replaces, which TearDown needs. From here on, each
        // window gets a fake view that records what it is asked to load or run.
        fabricaAnterior = TEdgeBrowser::SetFabricaVistaWeb(&TVistaWebFalsa::Crear);
        // The core files go up once and are searched through one store.
        servidor.Responder("POST", "/v1/files", 200, R"({"id":"file-1"})");
        servidor.Responder("POST", "/v1/vector_stores", 200, R"({"id":"vs_1"})");
        servidor.Responder("POST", "/v1/vector_stores/vs_1/files", 200, R"({"id":"file-1"})");
        // The file is reported as completed at the first query, so indexing ends without repeated
        // polling.
        servidor.Responder("GET", "/v1/vector_stores/vs_1/files/file-1", 200,
                           R"({"id":"file-1","status":"completed"})");
        // Pauses made through this hook return at once, which keeps the tests from really waiting.
        SetSleep([](int) {});
    }
    void TearDown() override
    {
        SetSleep(nullptr);
        TEdgeBrowser::SetFabricaVistaWeb(fabricaAnterior);
        // The environment is destroyed while the globals still hold the test's values; only then
        // are the earlier ones restored.
        usuarios.reset();
        PathBaseDatosGeneral = anteriores[0];
        TOpenAIClient::SetBaseAddress(anteriores[1]);
        AliasBaseDatosGeneral = anteriores[2];
        TOpenAIClient::SetCacheFolder(anteriores[3]);
        CodigoEmpresaActual = empresaAnterior;
        NivelAccesoIA = nivelAnterior;
    }
    // The service's next answers, in order (the last one repeats).
    void Respuestas(const std::vector<std::string>& cuerpos)
    {
        // Earlier replies are dropped first, otherwise the new ones would queue behind them. The
        // record of received requests is kept: after three questions and a second call to this
        // method, the next request is still number 3 in Preguntas, counting from 0.
        servidor.Olvidar("POST", "/v1/responses");
        for (const std::string& c : cuerpos)
            servidor.Responder("POST", "/v1/responses", 200, c);
    }
    std::unique_ptr<TfGENECIAG> Abrir(const QString& params)
    {
        auto f = std::make_unique<TfGENECIAG>();
        // The mode has to be known before the window is shown, since the conversation has already
        // started when this helper returns.
        f->Params = params;
        f->show();
        return f;
    }
    // Sends a question as the button would and waits for its end. The reply is handled on this
    // same thread, so events must be pumped or the request would never finish. The wait gives up
    // after 20 seconds. The assertion at the end leaves only this helper, so a test goes on to its
    // own checks after a timeout.
    static void Preguntar(TfGENECIAG& f, const QString& texto)
    {
        f.edPrompt->setPlainText(texto);
        f.pbEnviarClick(&f);
        QElapsedTimer reloj;
        reloj.start();
        while (f.RequestInProgress() && reloj.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(f.RequestInProgress());
    }
    // Parses the body of each question sent since the test began, oldest first.
    std::vector<nlohmann::json> Preguntas() const
    {
        std::vector<nlohmann::json> r;
        for (const auto& p : servidor.Peticiones("POST", "/v1/responses"))
            r.push_back(nlohmann::json::parse(p.cuerpo));
        return r;
    }
    // Reads the prompt from the first content part of the first input item, which is where the
    // tests look for the attached data and the instructions.
    static QString Texto(const nlohmann::json& peticion)
    {
        return QString::fromStdString(peticion["input"][0]["content"][0]["text"].get<std::string>());
    }
    static QString Filas() { return EntornoUsuarios::Sql("SELECT COUNT(*) FROM T", "Database"); }
};

// A question that needs data takes two calls: the first reply carries the statement, and the
// second carries the text shown to the user. "Resume @1" uses a result already stored and takes
// one call, so three replies cover both questions.
TEST_F(ConversacionIA, ModoGeneralSentenciaDatosYSegundaPregunta)
{
    // The line break and the ins tags inside the statement are deliberate. They must be gone from
    // the statement kept in the conversation, which reads SELECT Nombre FROM T with its spaces
    // written as %20.
    Respuestas({Sentencia("resp_1", "SELECT Nombre\n<ins>FROM</ins> T"), Respuesta("resp_2", "Son **Ana** y Luis."),
                Respuesta("resp_3", "Dos.")});
    auto f = Abrir("Origen:General");
    ASSERT_TRUE(f->ConversationStarted());
    Preguntar(*f, "¿Quiénes?");
    QString conversacion = f->Conversation();
    // The number in the toggle's identifier is not fixed, so it is replaced by N before the exact
    // comparison.
    conversacion.replace(QRegularExpression("ai-sql-[0-9]+"), "ai-sql-N");
    EXPECT_EQ(conversacion, "\r\n\r\n---\r\n### <div class=\"ai-question\" data-question-id=\"question-1\">¿Quiénes?</div>"
                            "\r\n\r\nSon **Ana** y Luis.\r\n\r\n<b>Id dataset: @1</b> "
                            "[[SQLTOGGLE|ai-sql-N|SELECT%20Nombre%20FROM%20T]]");
    ASSERT_EQ(f->StoredDataSets().size(), 1);
    EXPECT_EQ(f->StoredDataSets()[0].Id, "@1");
    EXPECT_EQ(f->StoredDataSets()[0].Description, "¿Quiénes?");
    EXPECT_TRUE(f->StoredDataSets()[0].DataSetText.startsWith("Nombre\r\n")) << f->StoredDataSets()[0].DataSetText.toStdString();
    EXPECT_TRUE(f->StoredDataSets()[0].DataSetText.contains("Luis"));
    // Two calls, their tokens summed in the question's row.
    ASSERT_EQ(f->TokenUsage().size(), 1);
    // Each reply reports 11 input and 7 output tokens, so two calls give 22 and 14.
    EXPECT_EQ(f->TokenUsage()[0].InputTokens, 22);
    EXPECT_EQ(f->TokenUsage()[0].OutputTokens, 14);
    // Answer holds the page built as HTML, while Conversation keeps the Markdown source. The same
    // name therefore appears here in strong tags and above between asterisks.
    EXPECT_TRUE(f->Answer.contains("<strong>Ana</strong>"));
    EXPECT_TRUE(f->edPrompt->toPlainText().isEmpty());

    Preguntar(*f, "Resume @1");
    const auto preguntas = Preguntas();
    ASSERT_EQ(preguntas.size(), 3u);
    EXPECT_FALSE(preguntas[0].contains("previous_response_id"));
    // The chain also links the two calls of one question: the call that asks for the text
    // continues from the reply that held the statement.
    EXPECT_EQ(preguntas[1]["previous_response_id"], "resp_1");
    EXPECT_EQ(preguntas[2]["previous_response_id"], "resp_2");
    // The stored result travels inside the prompt, headed by its identifier and the question that
    // produced it, with the column names on the next line.
    EXPECT_TRUE(Texto(preguntas[2]).contains("@1 | ¿Quiénes?\r\nNombre"));
    EXPECT_EQ(f->LastResponseId(), "resp_3");

    // A new conversation numbers from 1 again and forgets the context.
    f->pbNuevoClick(f.get());
    EXPECT_TRUE(f->Conversation().isEmpty());
    EXPECT_TRUE(f->StoredDataSets().isEmpty());
    EXPECT_TRUE(f->LastResponseId().isEmpty());
    Respuestas({Sentencia("resp_4", "SELECT Nombre FROM T"), Respuesta("resp_5", "Otra vez.")});
    Preguntar(*f, "Otra");
    EXPECT_TRUE(f->Conversation().contains("question-1\">Otra"));
    EXPECT_TRUE(f->Conversation().contains("Id dataset: @1"));
    EXPECT_FALSE(Preguntas()[3].contains("previous_response_id"));
    f->close();
}

TEST_F(ConversacionIA, PaginaConBotonesYMapas)
{
    // Keeps the geocoding address on construction and restores it when the test's scope ends,
    // however it ends. It must therefore be declared before the address is changed.
    struct Restaurar {
        QString direccion = DireccionGeocodificacion;
        ~Restaurar() { DireccionGeocodificacion = direccion; }
    } restaurar;
    DireccionGeocodificacion = servidor.Base();
    // The server matches the whole path with its query, so the window has to ask with exactly
    // these parameters.
    const std::string busqueda = "/search?format=jsonv2&limit=1&q=Sevilla";
    servidor.Responder("GET", busqueda, 200, R"([{"lat":"37.3886","lon":"-5.9823"}])");
    // Two questions with two replies each, both naming the same place, so the second page contains
    // the place twice.
    const auto preguntarDos = [this](TfGENECIAG& f) {
        Respuestas({Sentencia("resp_1", "SELECT Nombre FROM T"), Respuesta("resp_2", "En [[MAPADDRESS|Sevilla]]."),
                    Sentencia("resp_3", "SELECT Nombre FROM T"), Respuesta("resp_4", "Sí: [[MAPADDRESS|Sevilla]]")});
        Preguntar(f, "¿Dónde?");
        Preguntar(f, "¿Seguro?");
    };

    auto f = Abrir("Origen:General");
    preguntarDos(*f);
    EXPECT_EQ(f->Answer.count("class=\"ai-map\""), 2);
    EXPECT_EQ(f->Answer.count("class=\"ai-sql-toggle\""), 2);
    // No opening brackets may remain, which shows that both kinds of marker were turned into page
    // elements.
    EXPECT_FALSE(f->Answer.contains("[[")) << f->Answer.toStdString();
    // The page is rebuilt after each answer; the place is asked once per form.
    EXPECT_EQ(servidor.Peticiones("GET", busqueda).size(), 1u);
    f->close();

    auto g = Abrir("Origen:General");
    preguntarDos(*g);
    // The count covers the whole test: one request from each window. The second window does not
    // reuse the place found by the first.
    EXPECT_EQ(servidor.Peticiones("GET", busqueda).size(), 2u);
    g->close();
}

TEST_F(ConversacionIA, RespuestasSinDatos)
{
    struct Caso {
        const char* nombre;
        QString sql;
        QString respuesta;
        // Whether the conversation must carry a statement block. It does when a statement was
        // tried and gave nothing, and does not when the service declined to write one.
        bool bloque;
    };
    const Caso casos[] = {
        {"sin filas", "SELECT Nombre FROM T WHERE Nombre = 'Nadie'",
         "No existen datos para su consulta. Pruebe a reformular la pregunta.", true},
        {"tabla que no existe", "SELECT X FROM NoHay", "Se ha producido un error al extraer los datos: Error", true},
        {"el servicio declina", "Error: no es posible.", "Error: no es posible.", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // One reply is enough, because these questions end with the first. Text starting with
        // "Error:" is sent without the SQL fence, as a refusal would arrive, and must be shown
        // unchanged.
        Respuestas({c.sql.startsWith("Error:") ? Respuesta("resp_1", c.sql) : Sentencia("resp_1", c.sql)});
        auto f = Abrir("Origen:General");
        Preguntar(*f, "¿Algo?");
        EXPECT_TRUE(f->Conversation().contains(c.respuesta)) << f->Conversation().toStdString();
        EXPECT_EQ(f->Conversation().contains("[[SQLTOGGLEBLOCK|"), c.bloque);
        EXPECT_TRUE(f->StoredDataSets().isEmpty());
        f->close();
    }
}

TEST_F(ConversacionIA, LasSentenciasQueEscribenNoSeEjecutan)
{
    const QString antes = Filas();
    for (const auto& e : Escrituras) {
        const QString sql = e.sql;
        SCOPED_TRACE(e.sql);
        Respuestas({Sentencia("resp_1", sql)});
        auto f = Abrir("Origen:General");
        Preguntar(*f, "¿Algo?");
        EXPECT_TRUE(f->Conversation().contains("Se ha producido un error al extraer los datos: Error. "))
            << f->Conversation().toStdString();
        EXPECT_TRUE(f->StoredDataSets().isEmpty());
        f->close();
        // Checked after each statement, so a failure points at the one that caused it. The row
        // count reveals an insertion, a deletion or a dropped table, and the query on T2 must fail
        // because SELECT INTO would have created it.
        EXPECT_EQ(Filas(), antes);
        EXPECT_TRUE(EntornoUsuarios::Sql("SELECT COUNT(*) FROM T2", "Database").startsWith("Error"));
    }
}

TEST_F(ConversacionIA, ElMotorRechazaLasEscriturasSinLaComprobacionPrevia)
{
    // The same statements straight to the data module with the read-only
    // option: the engine refuses them by itself.
    const QString antes = Filas();
    for (const auto& e : Escrituras) {
        SCOPED_TRACE(e.sql);
        // The statement mode of the window is bypassed here, so only the SoloLectura option stands
        // between these statements and the data.
        const QString resultado =
            EjecutarSentenciaSQLModuloDatos(e.sql, QString(), "Query,FieldNamesON,Silenciosa,SoloLectura");
        EXPECT_TRUE(resultado.startsWith("Error. No es posible ejecutar la sentencia SQL. Motivo: "));
        EXPECT_EQ(resultado.endsWith("La sentencia modificaría la base de datos y solo se permite leer datos."),
                  e.rechazoDeLectura)
            << resultado.toStdString();
        EXPECT_EQ(Filas(), antes);
        EXPECT_TRUE(EntornoUsuarios::Sql("SELECT COUNT(*) FROM T2", "Database").startsWith("Error"));
    }
    // A missing table of the installation's structure is not created for
    // it, as it is for the program's own statements.
    EXPECT_TRUE(EjecutarSentenciaSQLModuloDatos("SELECT * FROM PAIS", QString(), "Query,Silenciosa,SoloLectura")
                    .startsWith("Error"));
    // Without the read-only option the missing table is created and the query succeeds with no
    // rows. This has to follow the read-only attempt, since afterwards the table exists and that
    // attempt would no longer fail.
    EXPECT_EQ(EjecutarSentenciaSQLModuloDatos("SELECT * FROM PAIS", QString(), "Query,Silenciosa"), "");
    // Reading still works under the option. The result is one text with the column name first,
    // CRLF between lines and none after the last.
    EXPECT_EQ(EjecutarSentenciaSQLModuloDatos("SELECT Nombre FROM T ORDER BY Nombre", QString(),
                                              "Query,FieldNamesON,Silenciosa,SoloLectura"),
              "Nombre\r\nAna\r\nLuis");
}

TEST_F(ConversacionIA, ReferenciasADatosGuardados)
{
    // Replies r1 to r8 serve four questions in pairs, and r9 answers the one that compares
    // results. The statements select a constant, so each gives one row without needing a table.
    Respuestas({Sentencia("r1", "SELECT 'a' AS C"), Respuesta("r2", "A"), Sentencia("r3", "SELECT 'b' AS C"),
                Respuesta("r4", "B"), Sentencia("r5", "SELECT 'c' AS C"), Respuesta("r6", "C"),
                Sentencia("r7", "SELECT 'd' AS C"), Respuesta("r8", "D"), Respuesta("r9", "Vale")});
    auto f = Abrir("Origen:General");
    for (const char* pregunta : {"uno", "dos", "tres", "cuatro"})
        Preguntar(*f, pregunta);
    ASSERT_EQ(f->StoredDataSets().size(), 4);
    EXPECT_EQ(f->StoredDataSets().back().Id, "@4");
    // A repeated @2 must be attached once. The reference @10 must not be read as @1 followed by a
    // zero, which would attach the first result, and @5 is passed over because only four are
    // stored.
    Preguntar(*f, "Compara @2, luego @10 y otra vez @2, y @5");
    const QString texto = Texto(Preguntas().back());
    EXPECT_EQ(texto.count("@2 | dos"), 1);
    EXPECT_FALSE(texto.contains("@1 |"));
    // The data-set question is asked plainly, with no statement.
    EXPECT_TRUE(texto.contains("En base a los conjuntos de datos que te proporciono")) << texto.toStdString();
    EXPECT_FALSE(texto.contains("Transact-SQL"));

    Respuestas({Respuesta("r10", "Nada")});
    Preguntar(*f, "¿Y @5?");
    // When none of the references exists the question is still sent, with this notice at the end
    // of its prompt in place of the data.
    EXPECT_TRUE(Texto(Preguntas().back()).endsWith("No se han encontrado datasets para los identificadores indicados."));
    f->close();
}

TEST_F(ConversacionIA, ModoSentenciaDevuelveElTextoFormateado)
{
    // The statement arrives on one line and is only formatted, never run: its tables A and B do
    // not exist in the test data.
    Respuestas({Sentencia("resp_1", "SELECT a.X, b.Y FROM A a INNER JOIN B b ON a.Id = b.Id AND b.Z = 1")});
    auto f = Abrir("Origen:GetTransactSQL");
    EXPECT_EQ(f->Caption(), "Preguntar a la IA para crear una consulta Transact SQL");
    Preguntar(*f, "¿Qué?");
    // Each clause starts a line, and the join's conditions are indented by two spaces under it,
    // with CRLF as the separator.
    EXPECT_EQ(f->Answer, "SELECT a.X, b.Y\r\nFROM A a\r\nINNER JOIN B b\r\n  ON a.Id = b.Id\r\n  AND b.Z = 1");
    EXPECT_TRUE(f->TokenUsage().isEmpty());
    // The window closes itself once the statement is ready, leaving it in Answer for the caller.
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(Texto(Preguntas()[0]).contains("Transact-SQL"));
}

TEST_F(ConversacionIA, SalirVaciaLaRespuestaYElCierreDejaLaPagina)
{
    Respuestas({Respuesta("resp_1", "Hola")});
    auto f = Abrir("Origen:TKVODBGrid");
    Preguntar(*f, "¿Qué?");
    // Closing only hides this window, since the test owns the object, so Answer can still be read
    // and the window shown again. The exit button below is the way out that discards the answer.
    f->close();
    EXPECT_TRUE(f->Answer.contains("Hola"));
    f->show();
    f->pbSalirClick(f.get());
    EXPECT_TRUE(f->Answer.isEmpty());
}

// The page goes through its file in the page folder; without a mapping it
// goes as a string, and one too large for that shows a message instead.
TEST_F(ConversacionIA, PaginaPorArchivoOPorTexto)
{
    // These are 1,638,400 characters. A QString keeps two bytes for each, so the text takes
    // 3,276,800 bytes, above the 2 MB named in the message.
    const QString grande = QString(1600 * 1024, u'x');
    const struct {
        const char* nombre;
        bool mapeo;
        QString respuesta;
    } casos[] = {
        {"archivo", true, "Hola."},
        {"texto", false, "Hola."},
        {"texto demasiado grande", false, grande},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The setting is shared by all fake views, so it is chosen before the window creates its
        // own and put back to true once the question ends.
        TVistaWebFalsa::MapeoPosibleInicial() = c.mapeo;
        Respuestas({Respuesta("resp_1", c.respuesta)});
        // Both records are shared as well, and would otherwise still hold what the previous case
        // loaded.
        DireccionesCargadas().clear();
        UltimoHtmlCargado().clear();
        auto f = Abrir("Origen:TKVODBGrid");
        Preguntar(*f, "¿Qué?");
        TVistaWebFalsa::MapeoPosibleInicial() = true;
        // The full reply stays in Answer in all three cases, even when the view shows only the
        // message.
        EXPECT_TRUE(f->Answer.contains(c.respuesta));
        if (c.mapeo) {
            ASSERT_FALSE(DireccionesCargadas().isEmpty());
            // The address ends in a version value that is not compared, only its presence.
            EXPECT_TRUE(DireccionesCargadas().last().startsWith("quorix-local://" + f->SecureHostName()
                                                                 + "/chat.html?v="))
                << DireccionesCargadas().last().toStdString();
            QFile pagina(QDir(f->SecureHostFolder()).filePath("chat.html"));
            ASSERT_TRUE(pagina.open(QIODevice::ReadOnly));
            // The file must be the page in UTF-8 preceded by the byte order mark, with nothing
            // else added.
            EXPECT_EQ(pagina.readAll(), "\xEF\xBB\xBF" + f->Answer.toUtf8());
            EXPECT_TRUE(UltimoHtmlCargado().isEmpty());
        } else if (c.respuesta.size() < 1000) {
            EXPECT_TRUE(DireccionesCargadas().isEmpty());
            EXPECT_EQ(UltimoHtmlCargado(), f->Answer);
        } else {
            EXPECT_TRUE(UltimoHtmlCargado().contains("no puede mostrarse")) << UltimoHtmlCargado().left(300).toStdString();
            EXPECT_FALSE(UltimoHtmlCargado().contains("xxxx"));
            EXPECT_TRUE(UltimoHtmlCargado().contains("2 MB"));
        }
        f->close();
    }
}

// What the page posts: printing marks, deletion of a question (the page
// sends it for the last one only; any other still leaves the rest whole),
// and anything else ignored. The buttons run the page's navigation.
TEST_F(ConversacionIA, MensajesDeLaPaginaYNavegacion)
{
    auto f = Abrir("Origen:TKVODBGrid");
    // The text one question leaves in the conversation. The first arg call fills the number in %1,
    // and the following one fills the question and its answer in %2 and %3.
    const QString pregunta = "\r\n\r\n---\r\n### <div class=\"ai-question\" data-question-id=\"question-%1\">%2</div>"
                             "\r\n\r\n%3";
    const QString uno = pregunta.arg(1).arg("Primera", "Uno.");
    const QString dos = pregunta.arg(2).arg("Segunda", "Dos.");
    const QString tres = pregunta.arg(3).arg("Tercera", "Tres.");
    for (const auto& [texto, respuesta] : {std::pair{"Primera", "Uno."}, {"Segunda", "Dos."}, {"Tercera", "Tres."}}) {
        Respuestas({Respuesta("resp", respuesta)});
        Preguntar(*f, texto);
    }
    ASSERT_EQ(f->Conversation(), uno + dos + tres);

    // The cases share one window and run in order, each starting from what the last one left. The
    // first six must be ignored: broken JSON, an array, a bare string, a missing id, an unknown id
    // and an id without a number. Deleting question-2 does not renumber the others, so question-3
    // is still a valid id in the last case.
    const struct {
        const char* mensaje;
        QString conversacion;
        bool imprimiendo;
        const char* estado;
    } casos[] = {
        {"no es JSON", uno + dos + tres, false, ""},
        {R"([{"type":"delete-question","questionId":"question-3"}])", uno + dos + tres, false, ""},
        {R"("delete-question")", uno + dos + tres, false, ""},
        {R"({"type":"delete-question"})", uno + dos + tres, false, ""},
        {R"({"type":"delete-question","questionId":"question-9"})", uno + dos + tres, false, ""},
        {R"({"type":"delete-question","questionId":"question-"})", uno + dos + tres, false, ""},
        {R"({"type":"print-start"})", uno + dos + tres, true, "Imprimiendo..."},
        {R"({"type":"print-end"})", uno + dos + tres, false, ""},
        {R"({"type":"delete-question","questionId":"question-2"})", uno + tres, false, ""},
        {R"({"type":"delete-question","questionId":"question-3"})", uno + "\r\n\r\n", false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensaje);
        // The handler is called directly with the message text, as the fake view has no page to
        // post it.
        f->EdgeBrowserWebMessageReceived(c.mensaje);
        EXPECT_EQ(f->Conversation(), c.conversacion);
        EXPECT_EQ(f->PrintInProgress(), c.imprimiendo);
        EXPECT_EQ(f->StatusBar1->SimpleText(), c.estado);
    }
    // The page is rebuilt after a deletion, so the removed answer is gone from Answer as well as
    // from the conversation.
    EXPECT_FALSE(f->Answer.contains("Tres."));
    EXPECT_TRUE(f->Answer.contains("Uno."));

    const struct {
        TSpeedButton* boton;
        const char* direccion;
    } botones[] = {{f->pbPrimero, "first"}, {f->pbAnterior, "prev"}, {f->pbSiguiente, "next"}, {f->pbUltimo, "last"}};
    for (const auto& b : botones) {
        SCOPED_TRACE(b.direccion);
        // Scripts run while the page was loaded are discarded, so the single entry expected below
        // belongs to this click.
        ScriptsEjecutados().clear();
        QTest::mouseClick(b.boton, Qt::LeftButton);
        ASSERT_EQ(ScriptsEjecutados().size(), 1);
        // Wrapping an empty script gives the common opening, so the two checks fix the beginning
        // and the end of what was run.
        EXPECT_TRUE(ScriptsEjecutados()[0].startsWith(TfGENECIAG::WrapPageScript(QString())));
        EXPECT_TRUE(ScriptsEjecutados()[0].endsWith(
            QString("window.QuorixERPGeneciagScripts.navigateToQuestion(\"%1\");").arg(b.direccion)));
    }
    f->close();
}

TEST_F(ConversacionIA, EntradaSegunNivel)
{
    RegisterClass<TfGENECIAG>();
    TScriptedModalDialogs modales;
    NivelAccesoIA = "Consultas";
    // The starting value tells a refusal, which must leave the variable alone, from an opened
    // window, which empties it.
    QString respuesta = "previa";
    mensajesUsuarios.clear();
    ConsultarIA("", "", respuesta);
    EXPECT_EQ(respuesta, "previa");
    ASSERT_EQ(mensajesUsuarios.size(), 1);
    EXPECT_TRUE(mensajesUsuarios[0].contains("Su nivel de acceso a la IA es insuficiente."));
    EXPECT_EQ(modales.Shown(), 0);

    // Queued before the call, because ConsultarIA shows the dialog and waits for it. The callback
    // stands in for the user and has to close the form.
    modales.Add([](TForm& form) {
        auto& ia = dynamic_cast<TfGENECIAG&>(form);
        EXPECT_EQ(ia.Params, "Origen:TKVODBGrid");
        form.close();
    });
    ConsultarIA("", "Origen:TKVODBGrid", respuesta);
    EXPECT_EQ(modales.Shown(), 1);
    EXPECT_EQ(modales.Captions().value(0), "Preguntar a la IA acerca de esta consulta");

    // The general entry opens a window of its own and answers at once.
    NivelAccesoIA = "Total";
    ConsultarIA("", "", respuesta);
    EXPECT_TRUE(respuesta.isEmpty());
    // Still one: the general window was not shown through the modal dialogs.
    EXPECT_EQ(modales.Shown(), 1);
    TfGENECIAG* general = nullptr;
    // ConsultarIA gives back no pointer to the window, so it is looked for among the visible
    // top-level widgets.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* ia = qobject_cast<TfGENECIAG*>(w); ia && ia->isVisible())
            general = ia;
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->Params, "Origen:General");
    EXPECT_EQ(general->Caption(), "Consultar a la IA");
    EXPECT_TRUE(general->ConversationStarted());
    // This pointer becomes null when the window is destroyed. Unlike the windows made by Abrir,
    // this one has no owner in the test and must free itself on closing.
    QPointer<TfGENECIAG> vigilado(general);
    general->close();
    // Deferred deletion waits for an event loop, which is not running here, so the pending
    // deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigilado.isNull());
    UnRegisterClass("TfGENECIAG");
}

TEST_F(ConversacionIA, EntradaGeneralComoHijoMDI)
{
    RegisterClass<TfGENECIAG>();
    NivelAccesoIA = "Total";
    const QString modoAnterior = ModalidadInterfazOperativa;
    TComponent* principalAnterior = Application()->MainForm();
    TForm principal;
    principal.SetFormStyle(fsMDIForm);
    auto* area = new QMdiArea(&principal);
    (new QVBoxLayout(&principal))->addWidget(area);
    // The size is set and the form shown before the viewport is measured, so that the layout has
    // already given the area its final size.
    principal.resize(1200, 800);
    Application()->SetMainForm(&principal);
    principal.show();
    const QRect vista = area->viewport()->rect();
    // The right-hand quarter at full height. With a viewport 1001 wide the quarter is 250 and
    // starts at 751, so the remainder of the division stays on the left.
    const QRect derecha(vista.width() - vista.width() / 4, 0, vista.width() / 4, vista.height());
    const struct {
        const char* modo;
        bool aLaDerecha;
    } casos[] = {{"Lateral", true}, {"Clasica", true}, {"Tabulada", false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        ModalidadInterfazOperativa = c.modo;
        QString respuesta = "previa";
        ConsultarIA("", "", respuesta);
        EXPECT_TRUE(respuesta.isEmpty());
        ASSERT_EQ(principal.MDIChildCount(), 1);
        auto* ia = dynamic_cast<TfGENECIAG*>(principal.MDIChildren(0));
        ASSERT_NE(ia, nullptr);
        EXPECT_EQ(ia->FormStyle(), fsMDIChild);
        EXPECT_EQ(ia->Params, "Origen:General");
        // In an MDI area the form sits inside a frame, and it is the frame that has the position
        // and is closed below.
        auto* marco = qobject_cast<QMdiSubWindow*>(ia->parentWidget());
        ASSERT_NE(marco, nullptr);
        // The tabbed mode is only required not to take that quarter; its actual geometry is left
        // open.
        EXPECT_EQ(marco->geometry() == derecha, c.aLaDerecha) << marco->geometry().x() << "," << marco->width();
        // Closing the window frees it with its frame.
        marco->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(principal.MDIChildCount(), 0);
    }
    // The earlier main form is restored before the local one goes out of scope, so the application
    // does not keep a pointer to a destroyed form.
    Application()->SetMainForm(principalAnterior);
    ModalidadInterfazOperativa = modoAnterior;
    UnRegisterClass("TfGENECIAG");
}

TEST_F(ConversacionIA, SalirSinTituloDondeNoCabe)
{
    auto f = Abrir("Origen:TKVODBGrid");
    // Lets the pending layout work finish, so the positions read below are final.
    QCoreApplication::processEvents();
    // At its design size the caption fits at the bar's right edge.
    EXPECT_EQ(f->pbSalir->Caption(), "&Salir");
    EXPECT_EQ(f->pbSalir->width(), 90);
    EXPECT_EQ(f->pbSalir->x() + f->pbSalir->width(), f->PanelControl->width() - 2);
    const int finUltimo = f->pbUltimo->x() + f->pbUltimo->width();
    // The caption needs 90 pixels plus a margin of 2 after the last navigation button. With
    // exactly 92 the exit button touches that one and keeps its caption; with 91 it loses it. The
    // last row widens the bar again to show that the caption comes back.
    const struct {
        int ancho; // of the bar
        bool conTitulo;
    } casos[] = {
        {finUltimo + 2 + 90, true},
        {finUltimo + 2 + 89, false},
        {finUltimo + 2, false},
        {finUltimo + 400, true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ancho);
        f->PanelControl->resize(c.ancho, f->PanelControl->height());
        EXPECT_EQ(f->pbSalir->Caption(), c.conTitulo ? "&Salir" : "");
        // Without its caption the button becomes square, as wide as it is high, and it stays 2
        // pixels from the right edge either way.
        EXPECT_EQ(f->pbSalir->width(), c.conTitulo ? 90 : f->pbSalir->height());
        EXPECT_EQ(f->pbSalir->x() + f->pbSalir->width(), c.ancho - 2);
    }
    f->close();
}

TEST_F(ConversacionIA, TeclasYCierreMientrasPregunta)
{
    Respuestas({Respuesta("resp_1", "Hola")});
    auto f = Abrir("Origen:TKVODBGrid");
    // Enter in an empty memo sends nothing and adds no line.
    QTest::keyClick(f->edPrompt, Qt::Key_Return);
    EXPECT_FALSE(f->RequestInProgress());
    EXPECT_TRUE(f->edPrompt->toPlainText().isEmpty());
    EXPECT_TRUE(servidor.Peticiones("POST", "/v1/responses").empty());

    f->edPrompt->setPlainText("¿Qué?");
    // Enter sends the question just as the button does, and returns while the request is pending.
    QTest::keyClick(f->edPrompt, Qt::Key_Return);
    ASSERT_TRUE(f->RequestInProgress());
    // The completion runs on this thread, so the question is still on its way.
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    // A refused closing tells the user why in the status bar instead of opening a message.
    EXPECT_EQ(f->StatusBar1->SimpleText(), "Espere a que termine la consulta en curso.");
    QElapsedTimer reloj;
    reloj.start();
    while (f->RequestInProgress() && reloj.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(f->Conversation().contains("Hola"));
    // Once the answer is in, Escape closes the window and keeps Answer, as an ordinary closing
    // does and the exit button does not.
    QTest::keyClick(f->edPrompt, Qt::Key_Escape);
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(f->Answer.contains("Hola"));
}

} // namespace
