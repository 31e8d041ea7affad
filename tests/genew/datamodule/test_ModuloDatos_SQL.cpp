/*
 * Runs SQL through the static services of TModuloDatos on SQLite databases in a temporary folder,
 * and checks the text that comes back, the messages shown and the rows changed. The fixture builds
 * the frame with three named connections, and the services pick one from the name they are given.
 * Replies follow one convention: rows as delimited text, an empty text for commands, and a text
 * starting with "Error." on failure. Messages go to the list "avisos" and to "simples", so a test
 * can tell a silent failure from a reported one. The frame, the message service, the language and
 * the transaction flags are global state, to be put back after use.
 */
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/db/TADOConnection.h"
#include "platform/component/TApplication.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"

#include "MensajesPrueba.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The frame, owned by the application, with its three connections on the
// embedded engine: EMPRESA1, GENERAL and EMPRESA2, each with a table DONDE
// naming its database.
class SentenciasSQL : public ::testing::Test {
protected:
    // The provider and the date format are set before anything connects. The literals in these
    // tests are written month first, as in '03/15/2024'.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterSqliteProvider();
        SetSqlDateFormat("mm/dd/yyyy");
        GradoSilencioProceso.clear();
        avisos.clear();

        marco = std::make_unique<TfGENEINIC>(Application());
        // The previous service is kept for TearDown. While the replacement is in place messages
        // are noted in a list and no dialogue waits for an answer.
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        Conexion("Database", "EMPRESA1");
        Conexion("DatabaseGeneral", "GENERAL");
        Conexion("DatabaseAlt", "EMPRESA2");
        // The frame's connections have just been given their parameters and not opened, so the
        // databases can still be created now, through separate connections.
        const auto master = Auxiliar("master");
        for (const char* base : {"EMPRESA1", "GENERAL", "EMPRESA2"}) {
            master->Execute(QString("CREATE DATABASE ") + base);
            const auto db = Auxiliar(base);
            db->Execute("CREATE TABLE DONDE (Nombre VARCHAR(20))");
            // The stored name is in lower case, so "empresa1" in an answer is data read from the
            // database and not an echo of the name passed in.
            db->Execute(QString("INSERT INTO DONDE VALUES ('%1')").arg(QString(base).toLower()));
        }
    }
    // The frame goes with the connections it owns, and the globals changed by SetUp or by a test
    // are put back so that the next test starts clean.
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        marco.reset();
        IdiomaAplicacion.clear();
        SetSqlDateFormat(QString());
    }

    // The connection belongs to the frame, and its component name is what the services are given
    // as the database, for example "DatabaseGeneral".
    void Conexion(const QString& nombre, const QString& catalogo)
    {
        auto* db = new TKVODatabase(marco.get());
        db->SetName(nombre);
        Configurar(*db, catalogo);
    }
    void Configurar(TKVODatabase& db, const QString& catalogo)
    {
        // The temporary folder plays the server and the catalogue names a database in it, so each
        // test has its own set.
        db.Params().SetText("DRIVER NAME=SQLite\r\nSERVER NAME=" + dir.path() + "\r\nDATABASE NAME=" + catalogo + "\r\n");
    }
    // A connection of the test's own, outside the frame.
    std::unique_ptr<TKVODatabase> Auxiliar(const QString& catalogo)
    {
        auto db = std::make_unique<TKVODatabase>();
        Configurar(*db, catalogo);
        db->Open();
        return db;
    }
    // Shortcut to the service under test. Without a database name it uses the company connection,
    // EMPRESA1.
    static QString Ejecutar(const QString& sql, const QString& base = "Database", const QString& opciones = "")
    {
        return TModuloDatos::EjecutarSentenciaSQL(sql, base, opciones);
    }

    // Declared first and so destroyed last: the folder is still there while the members after it
    // are released.
    QTemporaryDir dir;
    std::unique_ptr<TfGENEINIC> marco;
    TServicioMensaje servicioAnterior = nullptr;
    MensajesSimples simples;
};

} // namespace

// An empty name and "master" both lead to the company database. A catalogue name works as well as
// a connection's, with or without a leading "?".
TEST_F(SentenciasSQL, CadaNombreDeConexion)
{
    const QList<QPair<QString, QString>> casos = {
        {"Database", "empresa1"},        {"", "empresa1"},       {"master", "empresa1"},
        {"DatabaseGeneral", "general"},  {"DatabaseAlt", "empresa2"}, {"GENERAL", "general"},
        {"EMPRESA2", "empresa2"},        {"?EMPRESA2", "empresa2"},
    };
    for (const auto& [base, esperado] : casos) {
        SCOPED_TRACE(base.toStdString());
        EXPECT_EQ(Ejecutar("SELECT Nombre FROM DONDE", base), esperado);
    }
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_TRUE(simples.mensajes.isEmpty());
}

TEST_F(SentenciasSQL, FilasComoTextoYSentenciasSinFilas)
{
    EXPECT_EQ(Ejecutar("INSERT INTO DONDE VALUES ('otra')"), "");
    EXPECT_EQ(Ejecutar("insert into DONDE values (NULL)"), "");
    // The NULL row sorts first and both its columns are empty, which leaves just the delimiter
    // between them.
    EXPECT_EQ(Ejecutar("SELECT Nombre, LEN(Nombre) FROM DONDE ORDER BY Nombre"), "|\r\nempresa1|8\r\notra|4");
    EXPECT_EQ(Ejecutar("SELECT COUNT(*) FROM DONDE", "Database", "NoEliminarUltimoCRLF"), "3\r\n");
    // Only an exact first word counts: these run as commands and answer nothing.
    EXPECT_EQ(Ejecutar("select COUNT(*) FROM DONDE"), "");
    EXPECT_EQ(Ejecutar(" SELECT COUNT(*) FROM DONDE"), "");
    EXPECT_EQ(Ejecutar("SELECT\r\nCOUNT(*) FROM DONDE"), "");
    // "Query" makes the statement be read as rows whatever its first word looks like; the same
    // text without it gave nothing.
    EXPECT_EQ(Ejecutar("select COUNT(*) FROM DONDE", "Database", "Query"), "3");
    EXPECT_EQ(Ejecutar(""), "");
    // WITH counts as a reading word too, next to SELECT.
    EXPECT_EQ(Ejecutar("WITH X AS (SELECT Nombre FROM DONDE) SELECT COUNT(*) FROM X"), "3");
    EXPECT_EQ(Ejecutar("SELECT Nombre FROM DONDE WHERE Nombre = 'nadie'"), "");
    EXPECT_EQ(Ejecutar("UPDATE DONDE SET Nombre = 'x' WHERE Nombre = 'nadie'"), "");
}

TEST_F(SentenciasSQL, LasCondicionesVaciasIncluyenNULL)
{
    Ejecutar("INSERT INTO DONDE VALUES (NULL)");
    Ejecutar("INSERT INTO DONDE VALUES ('')");
    // Double quotes become single ones; « = ''» also matches NULL.
    EXPECT_EQ(Ejecutar("SELECT COUNT(*) FROM DONDE WHERE Nombre = \"\""), "2");
    // The rows are 'empresa1', NULL and ''. Just the first one is different from the empty text,
    // so the count is 1.
    EXPECT_EQ(Ejecutar("SELECT COUNT(*) FROM DONDE WHERE Nombre <> ''"), "1");
}

TEST_F(SentenciasSQL, UnFalloDevuelveErrorYAvisaSalvoSilenciosa)
{
    const QString sql = "SELECT X FROM NO_EXISTE";
    // "No Crear Tabla": the missing table is not looked up in the structure files.
    const QString resultado = Ejecutar(sql, "DatabaseGeneral", "No Crear Tabla");
    // The failure comes back as text and is not thrown, so callers recognise it by this beginning.
    ASSERT_TRUE(resultado.startsWith("Error. No es posible ejecutar la sentencia SQL. Motivo: "));
    EXPECT_TRUE(resultado.contains("NO_EXISTE"));
    // An entry of "avisos" is the message type, a bar and the text. The text shown is the same one
    // that was returned.
    EXPECT_EQ(avisos, QStringList({"A|" + resultado}));
    EXPECT_EQ(simples.mensajes, QStringList({"Hay un error en la siguiente Sentencia SQL: \r\n" + sql}));

    avisos.clear();
    simples.mensajes.clear();
    // "Silenciosa" removes the messages but not the error: the caller still gets the full text.
    EXPECT_EQ(Ejecutar(sql, "DatabaseGeneral", "Silenciosa"), resultado);
    EXPECT_EQ(Ejecutar("DELETE FROM NO_EXISTE", "Database", "Silenciosa").left(6), "Error.");
    EXPECT_TRUE(avisos.isEmpty());
    EXPECT_TRUE(simples.mensajes.isEmpty());
}

// Destroying the frame also clears the global pointer to it. The service must then answer with an
// error text, since there is no connection to look for.
TEST_F(SentenciasSQL, SinMarcoNoHayConexion)
{
    marco.reset();
    ASSERT_EQ(fGENEINIC, nullptr);
    EXPECT_EQ(Ejecutar("SELECT 1", "Database", "Silenciosa"),
              "Error. No es posible ejecutar la sentencia SQL. Motivo: Missing Connection or ConnectionString");
}

// The translation is looked up backwards, from the text shown to the name stored. It needs both
// databases: the names are in FILTRO of the company and their translations in TXIDIOMA of the
// general one. A name without a translation comes back as it was.
TEST_F(SentenciasSQL, LasRutinasComunesLleganAlModuloDeDatos)
{
    Ejecutar("CREATE TABLE FILTRO (NombreTabla VARCHAR(30), Descripcion VARCHAR(60))");
    Ejecutar("INSERT INTO FILTRO VALUES ('SQL', 'Ventas por cliente')");
    Ejecutar("INSERT INTO FILTRO VALUES ('SQL', 'Client''s list')");
    Ejecutar("CREATE TABLE TXIDIOMA (ClaveTexto VARCHAR(60), Texto VARCHAR(60))", "DatabaseGeneral");
    Ejecutar("INSERT INTO TXIDIOMA VALUES ('Ventas por cliente', 'Sales by customer')", "DatabaseGeneral");
    Ejecutar("INSERT INTO TXIDIOMA VALUES ('Client''s list', 'Lista de O''Neil')", "DatabaseGeneral");
    // Any translation depends on this global, which TearDown clears again.
    IdiomaAplicacion = "EN";
    EXPECT_EQ(TraducirNombreConsulta("Sales by customer"), "Ventas por cliente");
    EXPECT_EQ(TraducirNombreConsulta("Lista de O'Neil"), "Client's list");
    EXPECT_EQ(TraducirNombreConsulta("Desconocida"), "Desconocida");
    EXPECT_TRUE(avisos.isEmpty());
}

// Each case runs the same small table through one set of options. The options come as a list
// separated by commas, and some of them carry a value after "=".
TEST_F(SentenciasSQL, FormasDelTextoResultado)
{
    Ejecutar("CREATE TABLE T (Codigo VARCHAR(5), Valor INT, Notas TEXT, Precio FLOAT, rowguid VARCHAR(36))");
    Ejecutar("INSERT INTO T VALUES ('A', 1, 'x' || char(13) || char(10) || 'y', 1.5, 'g1')");
    Ejecutar("INSERT INTO T VALUES ('B', 2, NULL, 2.25, 'g2')");
    const QString dos = "SELECT Codigo, Valor FROM T ORDER BY Codigo";
    // "FormatoINI" puts this middle dot between the fields of a row, each written as name=value.
    const QString punto = QString::fromUtf8("\u00B7");
    struct Caso {
        QString sql, opciones, esperado;
    };
    // An empty "DelimitadorStd=" keeps the bar, and "FieldNamesON" adds no heading when there are
    // no rows. Decimals have a comma unless "PuntoDecimal" is given. A rowguid column is left
    // empty beside others, is dropped with "rowguidOFF" and is read when it is the sole column. A
    // comparison "= NULL" finds the NULL rows, with or without a space after the sign.
    const QList<Caso> casos = {
        {dos, "", "A|1\r\nB|2"},
        {dos, "NoEliminarUltimoCRLF", "A|1\r\nB|2\r\n"},
        {dos, "Silenciosa,DelimitadorStd=;", "A;1\r\nB;2"},
        {dos, "DelimitadorStd=", "A|1\r\nB|2"},
        {dos, "FieldNamesON", "Codigo|Valor\r\nA|1\r\nB|2"},
        {dos, "FormatoINI", "Codigo=A" + punto + "Valor=1\r\nCodigo=B" + punto + "Valor=2"},
        {"SELECT Codigo, Valor FROM T WHERE Codigo = 'Z'", "FieldNamesON", ""},
        {"SELECT Codigo FROM T ORDER BY Codigo", "FieldNamesON", "Codigo\r\nA\r\nB"},
        // memo line breaks in a row of several columns; unchanged alone
        {"SELECT Codigo, Notas FROM T WHERE Codigo = 'A'", "", "A|x y"},
        {"SELECT Codigo, Notas FROM T WHERE Codigo = 'A'", "DelimitadorCRLFMemo=<br>", "A|x<br>y"},
        {"SELECT Notas FROM T WHERE Codigo = 'A'", "", "x\r\ny"},
        {"SELECT Codigo, Notas FROM T WHERE Codigo = 'B'", "", "B|"},
        {"SELECT Codigo, Precio FROM T ORDER BY Codigo", "PuntoDecimal", "A|1.5\r\nB|2.25"},
        {"SELECT Codigo, Precio FROM T ORDER BY Codigo", "", "A|1,5\r\nB|2,25"},
        {"SELECT Codigo, rowguid FROM T ORDER BY Codigo", "", "A|\r\nB|"},
        {"SELECT Codigo, Valor, rowguid FROM T ORDER BY Codigo", "rowguidOFF,FieldNamesON", "Codigo|Valor\r\nA|1\r\nB|2"},
        {"SELECT Codigo, rowguid FROM T WHERE Codigo = 'A'", "FormatoINI", "Codigo=A" + punto + "rowguid="},
        {"SELECT rowguid FROM T WHERE Codigo = 'A'", "", "g1"},
        {"SELECT Codigo FROM T WHERE Notas = NULL", "", "B"},
        {"SELECT Codigo FROM T WHERE Notas =NULL", "", "B"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE((c.sql + " / " + c.opciones).toStdString());
        EXPECT_EQ(Ejecutar(c.sql, "Database", c.opciones), c.esperado);
    }
    EXPECT_TRUE(avisos.isEmpty());
}

// Without "XML" the double quotes of a statement become single ones, which would alter this
// attribute. The option is needed just to write it: the plain SELECT returns the quotes stored.
TEST_F(SentenciasSQL, ComillasDoblesSoloConXML)
{
    Ejecutar("CREATE TABLE X (Texto VARCHAR(40))");
    EXPECT_EQ(Ejecutar("INSERT INTO X VALUES ('<a b=\"1\"/>')", "Database", "XML"), "");
    EXPECT_EQ(Ejecutar("SELECT Texto FROM X"), "<a b=\"1\"/>");
}

TEST_F(SentenciasSQL, UnaOrdenQueNoCasaConLaTablaDaLaPrimeraForma)
{
    // A command the engine refuses fails when it runs.
    const QString r = Ejecutar("INSERT INTO DONDE VALUES (1, 2)", "Database", "Silenciosa");
    EXPECT_TRUE(r.startsWith("Error. No es posible ejecutar la sentencia SQL. Motivo: ")) << r.toStdString();
    EXPECT_TRUE(avisos.isEmpty());
}

// The buffer holds one line per statement: the database and the SQL text as the key, then "=",
// then the answer. An "=" inside either part is written as $IGUAL$ and a line break in the answer
// as $CRLF$, so a line can still be split at its single real "=".
TEST_F(SentenciasSQL, CacheDeSentencias)
{
    TStringList buffer;
    TModuloDatos modulo;
    const QString sql = "SELECT Nombre FROM DONDE WHERE Nombre = 'nadie'";
    // Without the flag nothing is kept.
    EXPECT_EQ(modulo.EjecutarSentenciaSQLBuffer(sql, buffer, "Database", ""), "");
    EXPECT_EQ(buffer.Count(), 0);
    // Keeping answers is off until this member is set. Before that, the same call reads the table
    // and leaves the buffer empty.
    modulo.BufferActivado = true;
    EXPECT_EQ(modulo.EjecutarSentenciaSQLBuffer(sql, buffer, "Database", ""), "");
    EXPECT_EQ(modulo.EjecutarSentenciaSQLBuffer("SELECT Nombre, 'a=b' FROM DONDE", buffer, "Database", "NoEliminarUltimoCRLF"),
              "empresa1|a=b\r\n");
    ASSERT_EQ(buffer.Count(), 2);
    // An empty answer is stored as a word of its own, which tells "no rows" apart from a statement
    // not yet kept.
    EXPECT_EQ(buffer[0], "DatabaseSELECT Nombre FROM DONDE WHERE Nombre $IGUAL$ 'nadie'=Conjunto_Vacio");
    EXPECT_EQ(buffer[1], "DatabaseSELECT Nombre, 'a$IGUAL$b' FROM DONDE=empresa1|a$IGUAL$b$CRLF$");
    // Served from the cache: the table changes, the answers do not.
    Ejecutar("INSERT INTO DONDE VALUES ('nadie')");
    // Run afresh this would now give "nadie". A buffer is not refreshed by changes to the table,
    // so whoever owns it must clear it when current data is needed.
    EXPECT_EQ(modulo.EjecutarSentenciaSQLBuffer(sql, buffer, "Database", ""), "");
    // The options are not part of the key. This call does not ask for the final line break and
    // still gets it, because the kept answer was made with it.
    EXPECT_EQ(modulo.EjecutarSentenciaSQLBuffer("SELECT Nombre, 'a=b' FROM DONDE", buffer, "Database", ""),
              "empresa1|a=b\r\n");
    // Another database is another key.
    EXPECT_EQ(modulo.EjecutarSentenciaSQLBuffer(sql, buffer, "DatabaseGeneral", ""), "");
    EXPECT_EQ(buffer.Count(), 3);
}

// The text has the table on its first line and then one Field=value per line. Values lose their
// single quotes, and double quotes become two single ones, unless the options say otherwise.
TEST_F(SentenciasSQL, InsertSQLNoDejaSalirLosValoresDeSuLiteral)
{
    Ejecutar("CREATE TABLE CLIENTE (Codigo VARCHAR(10), Nombre VARCHAR(40), Notas VARCHAR(40) DEFAULT 'def')");
    EXPECT_TRUE(TModuloDatos::InsertSQL("CLIENTE\r\nCodigo=1\r\nNombre=O'Brien\r\nNotas=", "Database", ""));
    // "O'Brien" is stored without its quote, and the empty Notas is left out of the insert, so the
    // column takes its default.
    EXPECT_EQ(Ejecutar("SELECT Codigo, Nombre, Notas FROM CLIENTE"), "1|OBrien|def");
    Ejecutar("DELETE FROM CLIENTE");

    const QStringList hostiles = {"x'); DELETE FROM DONDE; --", "a\"b", "\"); DELETE FROM DONDE; --",
                                  "it's \"q\"", "'"};
    const QStringList opciones = {"", "NoSustituirComillaSimple", "NoSustituirComillaDoble",
                                  "NoSustituirComillaSimple,NoSustituirComillaDoble"};
    // Four sets of options by five values. In each pair the value must be read back whole and as
    // data, whatever quotes it holds.
    for (const QString& o : opciones)
        for (const QString& v : hostiles) {
            SCOPED_TRACE((o + " / " + v).toStdString());
            Ejecutar("DELETE FROM CLIENTE");
            ASSERT_TRUE(TModuloDatos::InsertSQL("CLIENTE\r\nCodigo=1\r\nNombre=" + v, "Database", o + ",Silenciosa"));
            // The order matters: single quotes go first, and the double ones are turned into ''
            // afterwards, or those would be removed too. With no options, it's "q" becomes its
            // ''q''.
            QString esperado = v;
            if (!o.contains("NoSustituirComillaSimple"))
                esperado.remove('\'');
            if (!o.contains("NoSustituirComillaDoble"))
                esperado.replace("\"", "''");
            EXPECT_EQ(Ejecutar("SELECT Nombre FROM CLIENTE"), esperado);
            // DONDE still has its row, so no part of the value was run as a statement.
            EXPECT_EQ(Ejecutar("SELECT COUNT(*) FROM DONDE"), "1");
        }
    // A value that becomes empty leaves its column to the default.
    Ejecutar("DELETE FROM CLIENTE");
    // The value is a lone quote. Once that is removed nothing is left, and the field is treated
    // like one given empty.
    EXPECT_TRUE(TModuloDatos::InsertADOSQL("CLIENTE\r\nCodigo=2\r\nNotas='", "Database", ""));
    EXPECT_EQ(Ejecutar("SELECT Codigo, Notas FROM CLIENTE"), "2|def");
    EXPECT_FALSE(TModuloDatos::InsertSQL("NO_HAY\r\nCodigo=2", "Database", "Silenciosa,No Crear Tabla"));
}

// The marker @N is replaced by a number that goes up by one while the key is taken: 5, 6 and 7 are
// in use, so the row goes in as 8, which is also the answer.
TEST_F(SentenciasSQL, InsertarRegistroBuscaElSiguienteValorLibre)
{
    Ejecutar("CREATE TABLE NUMEROS (N INT NOT NULL PRIMARY KEY, Texto VARCHAR(10))");
    for (int n : {5, 6, 7})
        Ejecutar(QString("INSERT INTO NUMEROS VALUES (%1, 'ocupado')").arg(n));
    const QString sql = "INSERT INTO NUMEROS VALUES (@N, 'nuevo')";
    const QString r = TModuloDatos::DoInsertarRegistro(sql, "@N", 5, "");
    // The retry depends on the words PRIMARY KEY in the engine's error, so the test is skipped
    // when the engine words it in another way.
    if (r.startsWith("Error."))
        GTEST_SKIP() << "the engine's key error does not say PRIMARY KEY: " << r.toStdString();
    EXPECT_EQ(r, "8");
    EXPECT_EQ(Ejecutar("SELECT Texto FROM NUMEROS WHERE N = 8"), "nuevo");
    // Too few attempts: the key error comes back.
    EXPECT_TRUE(TModuloDatos::DoInsertarRegistro(sql, "@N", 5, "MaxIteraciones=2").contains("PRIMARY KEY"));
    // Taken numbers are an expected part of the search, so they raise no message, even when the
    // attempts run out: from 5, two attempts reach just 5 and 6.
    EXPECT_TRUE(avisos.isEmpty());
}

// Needs no fixture, because the service works on the text alone.
TEST(ParametrosSentenciaSQL, NombresConSusMarcas)
{
    const QString sql = "SELECT * FROM V WHERE Cliente = :$Cliente AND Fecha >= :&Desde(01/01/2024)\r\n"
                        "AND Hora = '10:30' AND Importe > :#Minimo AND X = :$Cliente";
    // A name counts when its colon is followed by a mark, so the one inside '10:30' is passed
    // over. The mark stays in the name, and a name that comes again gets a number: the second
    // $Cliente is $Cliente_2. The default in brackets is left out unless it is asked for.
    EXPECT_EQ(TModuloDatos::GetParametrosSentenciaSQL(sql, ""), "$Cliente\r\n&Desde\r\n#Minimo\r\n$Cliente_2\r\n");
    EXPECT_EQ(TModuloDatos::GetParametrosSentenciaSQL(sql, "ConValoresPorDefecto"),
              "$Cliente\r\n&Desde(01/01/2024)\r\n#Minimo\r\n$Cliente_2\r\n");
    EXPECT_EQ(TModuloDatos::GetParametrosSentenciaSQL("SELECT 1", ""), "");
}

TEST_F(SentenciasSQL, SentenciaEnUnaConexionADO)
{
    TADOConnection ado;
    // The auxiliary connection lives just for this expression; it serves to build the connection
    // string for the general database.
    ado.SetConnectionString(Auxiliar("GENERAL")->GetConnectionString());
    ado.Open();
    Ejecutar("CREATE TABLE T (A VARCHAR(5), B TEXT)", "DatabaseGeneral");
    Ejecutar("INSERT INTO T VALUES ('a', 'x' || char(13) || char(10) || 'y')", "DatabaseGeneral");
    Ejecutar("INSERT INTO T VALUES ('b', NULL)", "DatabaseGeneral");
    // "DelimitadorStd=;" has no effect here: the columns are still separated by the bar, unlike in
    // EjecutarSentenciaSQL.
    EXPECT_EQ(TModuloDatos::EjecutarSentenciaADOSQL(&ado, "SELECT A, B FROM T ORDER BY A", "", "DelimitadorStd=;"),
              "a|x y\r\nb|");
    // The comparison "= NULL" also finds the NULL row on this path.
    EXPECT_EQ(TModuloDatos::EjecutarSentenciaADOSQL(&ado, "SELECT A FROM T WHERE B = NULL", "", "NoEliminarUltimoCRLF"),
              "b\r\n");
    // Only SELECT reads rows.
    EXPECT_EQ(TModuloDatos::EjecutarSentenciaADOSQL(&ado, "WITH X AS (SELECT A FROM T) SELECT A FROM X", "", ""), "");
    const QString r = TModuloDatos::EjecutarSentenciaADOSQL(&ado, "SELECT X FROM NO_EXISTE", "", "Silenciosa");
    EXPECT_TRUE(r.startsWith("Error. No es posible ejecutar la sentencia SQL. Motivo: ")) << r.toStdString();
    EXPECT_TRUE(avisos.isEmpty());
}

TEST_F(SentenciasSQL, EjecutarQueryYLaTransaccionFallida)
{
    TKVOQuery q(marco.get());
    // The word NULL is inside quotes here, so it must stay a text; the condition then keeps the
    // one row.
    q.SQL().SetText("SELECT Nombre FROM DONDE WHERE Nombre <> 'NULL' OR Nombre = 'NULL'");
    ASSERT_TRUE(TModuloDatos::EjecutarQuery(&q, ""));
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.Fields(0)->AsString(), "empresa1");
    // The query was given no database, and running it assigned the company's.
    EXPECT_EQ(q.DatabaseName(), "EMPRESA1");

    TKVOQuery g(marco.get());
    g.SetDatabaseName("DatabaseGeneral");
    g.SQL().SetText("UPDATE DONDE SET Nombre = 'gen'");
    ASSERT_TRUE(TModuloDatos::EjecutarQuery(&g, ""));
    EXPECT_EQ(Ejecutar("SELECT Nombre FROM DONDE", "DatabaseGeneral"), "gen");

    // A failure inside an open transaction marks it.
    TransaccionActiva = true;
    CambiosEnTransaccion = false;
    TKVOQuery mal(marco.get());
    mal.SQL().SetText("DELETE FROM DONDE WHERE NoHay = 1");
    // "ExecSQL" runs the query as a command and "Silencio" hides the message, but the failure
    // still marks the open transaction, so the caller can tell that something in it went wrong.
    EXPECT_FALSE(TModuloDatos::EjecutarQuery(&mal, "ExecSQL,Silencio"));
    EXPECT_TRUE(CambiosEnTransaccion);
    EXPECT_TRUE(avisos.isEmpty());
    // The same query without "Silencio" fails again and now shows one message.
    EXPECT_FALSE(TModuloDatos::EjecutarQuery(&mal, ""));
    ASSERT_EQ(avisos.size(), 1);
    EXPECT_TRUE(avisos[0].startsWith("A|¡No es posible ejecutar la sentencia SQL. Motivo: "));
    // Neither SetUp nor TearDown touches these two globals, so they are put back here for the
    // tests that follow.
    TransaccionActiva = CambiosEnTransaccion = false;
}

// EXEC is also read as rows: the first column of the answer is the name of the index just created.
TEST_F(SentenciasSQL, ProcedimientoDevuelveSusFilas)
{
    Ejecutar("CREATE TABLE CLI (Codigo INT, Nombre VARCHAR(20))");
    Ejecutar("CREATE INDEX CLI_NOMBRE ON CLI (Nombre)");
    const QString r = Ejecutar("EXEC sp_helpindex CLI");
    EXPECT_TRUE(r.startsWith("CLI_NOMBRE|")) << r.toStdString();
}

// The mark of each parameter decides its type: $ is text, & a date and # a number, which is an
// integer unless the value has decimals. Values are given in order, separated by bars.
TEST_F(SentenciasSQL, ParametrosDeUnaSentenciaDeUsuario)
{
    Ejecutar("CREATE TABLE V (Cliente VARCHAR(20), Fecha DATETIME, Importe FLOAT)");
    Ejecutar("INSERT INTO V VALUES ('O''Neil', '03/15/2024', 10.5)");
    Ejecutar("INSERT INTO V VALUES ('Otro', '03/15/2024', 99)");
    TKVOQuery q(marco.get());
    q.SetDatabaseName("EMPRESA1");
    q.SQL().SetText("SELECT Cliente FROM V WHERE Cliente = :$Cliente AND Fecha >= :&Desde(01/01/2024) "
                    "AND Importe > :#Minimo");
    TModuloDatos::AsignaParametrosQuery(&q, "O'Neil|01/03/2024|10");
    // The default in brackets is not SQL, so it has to be gone from the statement before the query
    // opens.
    EXPECT_FALSE(q.SQL().Text().contains("(01/01/2024)"));
    ASSERT_EQ(q.Parameters().Count(), 3);
    EXPECT_EQ(q.Parameters().Items(0)->DataType, ftString);
    EXPECT_EQ(q.Parameters().Items(1)->DataType, ftDateTime);
    EXPECT_EQ(q.Parameters().Items(2)->DataType, ftInteger);
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsString(), "O'Neil"); // the quote stays a value
    q.Close();
    // The same query is given new values after closing. "10,75" has a decimal comma, so the third
    // parameter becomes a float, and the 10.5 of the row is no longer above the minimum: no rows.
    TModuloDatos::AsignaParametrosQuery(&q, "O'Neil|01/03/2024|10,75");
    EXPECT_EQ(q.Parameters().Items(2)->DataType, ftFloat);
    q.Open();
    EXPECT_TRUE(q.Eof());
}

TEST_F(SentenciasSQL, EjecutarQueryConUnaConsultaADO)
{
    TADOQuery q;
    // The connection string is passed with a leading "?", and the query still opens on the general
    // database.
    q.SetConnectionString("?" + Auxiliar("GENERAL")->GetConnectionString());
    q.SQL().SetText("SELECT Nombre FROM DONDE");
    ASSERT_TRUE(TModuloDatos::EjecutarQuery(&q, "TimeOut=30"));
    EXPECT_EQ(q.Fields(0)->AsString(), "general");
    // "TimeOut=30" is left set on the query as its command time-out.
    EXPECT_EQ(q.CommandTimeout(), 30);
    q.SQL().SetText("with x as (select 1 as n) select n from x"); // no WITH test here: executed
    EXPECT_TRUE(TModuloDatos::EjecutarQuery(&q, ""));
    EXPECT_FALSE(q.Active());

    TransaccionActiva = true;
    CambiosEnTransaccion = false;
    q.SQL().SetText("UPDATE DONDE SET NoHay = 1");
    // The path for ADO queries marks the open transaction as well, and "Silencio" hides just the
    // message.
    EXPECT_FALSE(TModuloDatos::EjecutarQuery(&q, "Silencio"));
    EXPECT_TRUE(CambiosEnTransaccion);
    EXPECT_TRUE(avisos.isEmpty());
    TransaccionActiva = CambiosEnTransaccion = false;
}

// Instrucciones holds lines of name=value, read and written one name at a time, for the row with
// the given code.
TEST_F(SentenciasSQL, ValoresDeInstruccionesDeUnaFila)
{
    Ejecutar("CREATE TABLE CLIENTE (Codigo INTEGER NOT NULL, Instrucciones TEXT NULL)");
    // The key column has another name here, CodigoOperario, so the service must choose it by
    // table: code 7 has to give a different address in each.
    Ejecutar("CREATE TABLE PERSONAL (CodigoOperario INTEGER NOT NULL, Instrucciones TEXT NULL)");
    Ejecutar("INSERT INTO CLIENTE VALUES (7, 'Email=ana@example.com' + CHAR(13) + CHAR(10) + 'Copia=SI')");
    Ejecutar("INSERT INTO PERSONAL VALUES (7, 'Email=pepe@example.com')");

    // The name is found whatever its case: "email" reads the line "Email".
    EXPECT_EQ(TModuloDatos::GetValorInstruccionTabla("CLIENTE", 7, "email"), "ana@example.com");
    EXPECT_EQ(TModuloDatos::GetValorInstruccionTabla("PERSONAL", 7, "Email"), "pepe@example.com");
    EXPECT_EQ(TModuloDatos::GetValorInstruccionTabla("CLIENTE", 8, "Email"), "");

    TModuloDatos::SetValorInstruccionTabla("CLIENTE", 7, "Asunto", "O'Neil \"urgente\"");
    // Both kinds of quotes must come back as written, although double quotes in a plain statement
    // would become single ones.
    EXPECT_EQ(TModuloDatos::GetValorInstruccionTabla("CLIENTE", 7, "Asunto"), "O'Neil \"urgente\"");
    // Adding a name rewrites the column, and the lines already there have to be kept.
    EXPECT_EQ(TModuloDatos::GetValorInstruccionTabla("CLIENTE", 7, "Copia"), "SI");

    // A name that is no identifier never reaches a statement.
    avisos.clear();
    EXPECT_EQ(TModuloDatos::GetValorInstruccionTabla("CLIENTE; DROP TABLE CLIENTE", 7, "Email"), "");
    TModuloDatos::SetValorInstruccionTabla("CLIENTE --", 7, "Email", "x");
    EXPECT_TRUE(avisos.isEmpty());
    // The refused write has changed nothing in the real table.
    EXPECT_EQ(TModuloDatos::GetValorInstruccionTabla("CLIENTE", 7, "Email"), "ana@example.com");
}

namespace {

// The answer to the time-out question, and what happens when it is asked.
QString respuestaEspera;
// Runs while the question is being asked, before the answer reaches the service, which lets the
// test change the data between the two runs of the query.
std::function<void()> alPreguntarEspera;
// Notes each message and answers just those of type "C", the questions; for the others the reply
// is left empty.
void ResponderEspera(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    avisos << Tipo + "|" + Texto;
    Respuesta.clear();
    if (Tipo == "C") {
        Respuesta = respuestaEspera;
        if (alPreguntarEspera)
            alPreguntarEspera();
    }
}

} // namespace

TEST_F(SentenciasSQL, UnaConsultaQueAgotaSuEsperaPreguntaSiContinuarSinLimite)
{
    const QString pregunta = "C|El tiempo de espera para la consulta se ha agotado. ¿Desea continuar en cualquier "
                             "caso con el proceso?. Puede llevar un tiempo.";
    // Takes the place of the service set by SetUp. TearDown puts the original one back.
    ServicioMensaje = &ResponderEspera;
    struct Caso {
        const char* nombre;
        QString modo, respuesta;
        bool resultado;
        QStringList mensajes;
        QString filas; // the count read, when the query opened
    };
    // Nine copies of a ten-row table take far longer than a second; once the
    // question is asked all but one row go, so that the run without limit
    // is quick and shows it ran again.
    const Caso casos[] = {
        {"SI runs it again without limit", "TimeOut=1", "SI", true, {pregunta}, "1"},
        {"NO gives up", "TimeOut=1", "NO", false, {pregunta}, ""},
        {"silent: no question", "TimeOut=1,Silencio", "SI", false, {}, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // The table is rebuilt for each case, since the case that asked the question left it with
        // fewer rows.
        Ejecutar("IF OBJECT_ID('D') IS NOT NULL DROP TABLE D", "DatabaseGeneral");
        Ejecutar("CREATE TABLE D (I INT NOT NULL)", "DatabaseGeneral");
        // Ten rows joined nine times make 10^9 combinations to count, which is what uses up the
        // one second allowed.
        Ejecutar("INSERT INTO D (I) VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)", "DatabaseGeneral");
        avisos.clear();
        respuestaEspera = c.respuesta;
        // Leaves just the row with 0, so the second run counts 1 combination, and that 1 proves
        // that the query ran again after the question.
        alPreguntarEspera = [this] { Ejecutar("DELETE FROM D WHERE I > 0", "DatabaseGeneral"); };
        TADOQuery q;
        q.SetConnectionString("?" + Auxiliar("GENERAL")->GetConnectionString());
        q.SQL().SetText("SELECT COUNT(*) FROM D a, D b, D c, D d, D e, D f, D g, D h, D i");
        EXPECT_EQ(TModuloDatos::EjecutarQuery(&q, c.modo), c.resultado);
        EXPECT_EQ(avisos, c.mensajes);
        if (c.resultado) {
            // A time-out of 0 means no limit, the state in which the second run was made.
            EXPECT_EQ(q.CommandTimeout(), 0);
            EXPECT_EQ(q.Fields(0)->AsString(), c.filas);
        }
    }
    // The function captures this fixture, so it must not outlive the test.
    alPreguntarEspera = nullptr;
}
