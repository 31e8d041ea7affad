// The frame's connections on the embedded engine: names, connection
// strings, company switching, joint transactions, creation, backup and restore.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/TApplication.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/odbc/OdbcDbSession.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"

#include "support/TestSupport.h"
#include "tests/platform/db/odbc/FakeTdsServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList mensajes; // "tipo|texto" of each message of the frame
QStringList respuestas; // answers given in turn to "C" and "P" messages

// Takes the place of the frame's message service, so no dialog waits for a user. The answer goes
// back through Respuesta, and the text is kept for the test to compare.
void AnotarMensaje(const QString& Tipo, const QString& Texto, const QString& ValorDefecto, QString& Respuesta)
{
    // A "P" message records the proposed answer it came with.
    mensajes << Tipo + "|" + Texto + (Tipo == "P" ? "|" + Respuesta : ValorDefecto.isEmpty() ? QString() : "|" + ValorDefecto);
    // Only "C" and "P" messages use up an answer. Other types, or a question asked once the list
    // has run out, get an empty one.
    Respuesta = (Tipo == "C" || Tipo == "P") && !respuestas.isEmpty() ? respuestas.takeFirst() : QString();
}

// Gives each test a new frame over an empty temporary folder, with the global settings pointed at
// it. The settings are globals shared with other tests, so they are saved first and put back
// afterwards.
class Conexiones : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterSqliteProvider();
        // TearDown reads this list by position, so a setting added here needs its matching index
        // there.
        guardadas = {NombreServidorSQL, AliasBaseDatosModelo, AliasBaseDatosGeneral, ProviderMSSQL, CodigoUsuarioSQL,
                     ClaveUsuarioSQL, CodigoUsuarioActual};
        // For the embedded engine the server name is a folder, and each database is a file in it,
        // such as EMPRESA3.db.
        NombreServidorSQL = dir.path();
        AliasBaseDatosModelo = "EMPRESA";
        AliasBaseDatosGeneral = "GENERAL";
        ProviderMSSQL = "SQLite";
        CodigoUsuarioSQL = "sa";
        ClaveUsuarioSQL = "secreta";
        CodigoUsuarioActual = "ANA";
        CodigoEmpresaActual = 0;
        TransaccionActiva = CambiosEnTransaccion = false;
        GradoSilencioProceso.clear();
        mensajes.clear();
        respuestas.clear();
        marco = std::make_unique<TfGENEINIC>(Application());
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        // The frame is destroyed while the globals still hold the values it worked with; they are
        // put back only afterwards.
        marco.reset();
        NombreServidorSQL = guardadas[0];
        AliasBaseDatosModelo = guardadas[1];
        AliasBaseDatosGeneral = guardadas[2];
        ProviderMSSQL = guardadas[3];
        CodigoUsuarioSQL = guardadas[4];
        ClaveUsuarioSQL = guardadas[5];
        CodigoUsuarioActual = guardadas[6];
        CodigoEmpresaActual = 0;
        TransaccionActiva = CambiosEnTransaccion = false;
    }
    // Creates the databases and opens the frame as the start-up does.
    void Arrancar(std::initializer_list<const char*> bases)
    {
        // A failed ASSERT leaves only this helper, not the test that called it: the connections
        // are then not started, but the test goes on.
        for (const char* b : bases)
            ASSERT_TRUE(marco->CreacionBaseDatosOK(b)) << mensajes.join("\n").toStdString();
        marco->IniciarConexiones();
    }
    // Runs a statement through the data module. base is a connection of the frame, or "?" and a
    // database name to reach that database directly. Rows come back joined by CR LF; a statement
    // without rows gives an empty text when it succeeds.
    static QString Sql(const QString& sentencia, const QString& base = "Database", const QString& opciones = "")
    {
        return TModuloDatos::EjecutarSentenciaSQL(sentencia, base, opciones);
    }
    // The pointer is dereferenced unchecked, so nombre must be a connection the frame has.
    TKVODatabase& Db(const char* nombre) { return *marco->ConexionKVO(nombre); }
    TADOConnection& Ado(const char* nombre) { return *marco->ConexionADO(nombre); }
    // The rows of a statement run on a plain connection.
    static QString Filas(TADOConnection& c, const QString& sentencia)
    {
        TADOQuery q;
        q.SetConnection(&c);
        q.SQL().SetText(sentencia);
        q.Open();
        QStringList filas;
        // Only the first column is read, so a statement with several columns shows just that one.
        for (; !q.Eof(); q.Next())
            filas << q.Fields(0)->AsString();
        return filas.join(",");
    }

    QTemporaryDir dir;
    QStringList guardadas;
    std::unique_ptr<TfGENEINIC> marco;
    TServicioMensaje servicioAnterior = nullptr;
};

// The embedded engine behind a server login: only one password opens.
class SesionConClave : public SqliteDbSession {
public:
    // Refuses any password but "buena" before the engine sees the connection, then hands it on
    // under the provider name the engine knows.
    void Open(const TConnectionParams& params) override
    {
        if (ConnectionStringValue(params.ConnectionString, "Password") != "buena")
            throw EDatabaseError("Login failed for user 'sa'.");
        // The parameters arrive as const, so the provider name is changed in a copy.
        TConnectionParams p = params;
        p.ConnectionString.replace("Provider=SQLiteClave", "Provider=SQLite");
        SqliteDbSession::Open(p);
    }
};

} // namespace

TEST_F(Conexiones, ClaveRechazadaAlArrancar)
{
    // Both databases are made while the plain provider is still set; from the switch below on,
    // opening one needs the right password.
    ASSERT_TRUE(marco->CreacionBaseDatosOK("EMPRESA"));
    ASSERT_TRUE(marco->CreacionBaseDatosOK("GENERAL"));
    RegisterDbProvider("SQLiteClave", [] { return std::make_unique<SesionConClave>(); });
    ProviderMSSQL = "SQLiteClave";
    ClaveUsuarioSQL = "mala";
    const QString ini = ArchivoINI;
    // The accepted password is saved to the INI, so a temporary one keeps the real settings
    // untouched.
    ArchivoINI = dir.filePath("ZAVUVO.INI");
    // An INI everyone could read loses that before the password goes in.
    {
        QFile previo(ArchivoINI);
        ASSERT_TRUE(previo.open(QIODevice::WriteOnly));
        previo.write("[Configuración]\r\n");
    }
    ASSERT_TRUE(QFile::setPermissions(ArchivoINI, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    // An empty answer, "NO" to leaving it blank, then the right one.
    respuestas << "" << "NO" << "buena";
    // The first attempt with "mala" fails and the password is asked for. The empty answer brings
    // the confirmation, "NO" brings the first question again, and "buena" opens the connection:
    // two password questions and one confirmation.
    marco->IniciarConexiones();
    UnregisterDbProvider("SQLiteClave");
    EXPECT_TRUE(Db("Database").Connected());
    EXPECT_EQ(ClaveUsuarioSQL, "buena");
    const QString pregunta = "P|La clave de inicio de sesión de SQL Server no coincide con la registrada. "
                             "Puede introducirla ahora si lo desea: |Password";
    EXPECT_EQ(mensajes.filter(pregunta).size(), 2) << mensajes.join("\n").toStdString();
    EXPECT_EQ(mensajes.filter("¿Está seguro de que desea dejar la contraseña en blanco?").size(), 1);
    QFile f(ArchivoINI);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString texto = QString::fromLatin1(f.readAll());
    EXPECT_TRUE(texto.contains("[Microsoft SQL Server]"));
    // The password is stored enciphered, and the next check makes sure the plain text is nowhere
    // in the file.
    EXPECT_TRUE(texto.contains("ClaveUsuarioSQL=" + TfGENEINIC::EncriptarTextoKVO("buena"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains("buena"));
    EXPECT_EQ(QFile::permissions(ArchivoINI) & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    EXPECT_TRUE(QFile::permissions(ArchivoINI) & QFile::ReadGroup) << "the installation's group still reads it";
    // Neither the rejected password nor the accepted one may show up in a message.
    for (const QString& m : mensajes)
        EXPECT_FALSE(m.contains("buena") || m.contains("mala")) << m.toStdString();
    // TearDown does not restore this global, so the test does it itself.
    ArchivoINI = ini;
}

TEST_F(Conexiones, NombresYCadenasDeConexion)
{
    // Company 0 has the bare model name; any other number is appended as it is, sign included.
    EXPECT_EQ(TfGENEINIC::DatabaseNameEmpresa(0), "EMPRESA");
    EXPECT_EQ(TfGENEINIC::DatabaseNameEmpresa(12), "EMPRESA12");
    EXPECT_EQ(TfGENEINIC::DatabaseNameEmpresa(-1), "EMPRESA-1");
    EXPECT_TRUE(TfGENEINIC::GetFullAPPLICATIONNAME("").startsWith("QuorixERP_"));
    EXPECT_TRUE(TfGENEINIC::GetFullAPPLICATIONNAME("X").startsWith("X_"));

    const QString app = TfGENEINIC::GetFullAPPLICATIONNAME("") + "|ANA";
    // After "?" comes the database name itself, not the name of a connection. The empty second
    // argument means the server of the global settings, here the temporary folder.
    EXPECT_EQ(marco->GetADOConnectionString("?ARCHIVO", ""),
              "Provider=SQLite;Persist Security Info=False;User ID=sa;Password=secreta;Connect Timeout=0;"
              "Initial Catalog=ARCHIVO;Data Source=" + dir.path() + ";Application Name=" + app);
    Db("DatabaseAlt").SetDatabaseName("EMPRESA7");
    // A connection other than "Database" gives the catalog it has been set to, and a server passed
    // in replaces the global one.
    EXPECT_TRUE(marco->GetADOConnectionString("DatabaseAlt", "SRV2").contains("Initial Catalog=EMPRESA7;Data Source=SRV2;"));
    // "Database" follows the company code, not where Database points.
    Db("Database").SetDatabaseName("EMPRESA3");
    // The current company is 0, which gives EMPRESA although the connection has just been pointed
    // at EMPRESA3.
    EXPECT_TRUE(marco->GetADOConnectionString("Database", "").contains("Initial Catalog=EMPRESA;"));
    // A value cannot add keywords of its own.
    ClaveUsuarioSQL = "x;Initial Catalog=OTRA";
    // The semicolon in the password would end the value and start a second catalog, so the value
    // has to be quoted. The count below is of plain text and therefore finds two.
    const QString cadena = marco->GetADOConnectionString("?ARCHIVO", "");
    EXPECT_EQ(cadena.count("Initial Catalog="), 2) << cadena.toStdString(); // one inside the quoted password
    EXPECT_TRUE(cadena.contains("Password=\"x;Initial Catalog=OTRA\"") || cadena.contains("Password='x;Initial Catalog=OTRA'"))
        << cadena.toStdString();
    // With Windows authentication the string has no password at all. The flag is not among the
    // saved settings, so it is switched back by hand.
    AutenticacionWindows = true;
    EXPECT_FALSE(marco->GetADOConnectionString("?ARCHIVO", "").contains("Password"));
    AutenticacionWindows = false;
    ProviderMSSQL = "MSOLEDBSQL19.1";
    // This provider gets extra keywords, and they have to come last, after the application name.
    EXPECT_TRUE(marco->GetADOConnectionString("?A", "").endsWith(
        ";Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True"));
}

TEST_F(Conexiones, ArranqueYCambioDeEmpresa)
{
    Arrancar({"EMPRESA", "GENERAL", "EMPRESA1", "EMPRESA2"});
    EXPECT_EQ(Db("Database").DatabaseName(), "EMPRESA");
    EXPECT_EQ(Db("DatabaseGeneral").DatabaseName(), "GENERAL");
    EXPECT_TRUE(Db("Database").Connected());
    // Start-up leaves the plain twin without a connection string; activating a company is what
    // fills it in.
    EXPECT_TRUE(Ado("ADOConnection").ConnectionString().isEmpty());
    // Each database gets a table holding its own name, so one SELECT tells which database a
    // connection really works on.
    for (const char* b : {"EMPRESA1", "EMPRESA2", "GENERAL"}) {
        Sql("CREATE TABLE DONDE (Nombre VARCHAR(20))", QString("?") + b);
        Sql(QString("INSERT INTO DONDE VALUES ('%1')").arg(b), QString("?") + b);
    }
    // Going back to company 1 at the end checks that a company already left can be activated
    // again.
    for (int empresa : {1, 2, 1}) {
        SCOPED_TRACE(empresa);
        marco->ActivarBaseDatosEmpresa(empresa);
        const QString base = "EMPRESA" + QString::number(empresa);
        EXPECT_EQ(Db("Database").DatabaseName(), base);
        EXPECT_EQ(Sql("SELECT Nombre FROM DONDE"), base);
        // The twin has to move together with Database, or the two would read and write different
        // companies.
        EXPECT_EQ(Filas(Ado("ADOConnection"), "SELECT Nombre FROM DONDE"), base);
        EXPECT_TRUE(Ado("ADOConnection").ConnectionString().contains("Initial Catalog=" + base + ";"));
        EXPECT_TRUE(Db("Database").GetConnectionString().contains("|ANA"));
        // A company switch leaves the general connection where it was.
        EXPECT_EQ(Sql("SELECT Nombre FROM DONDE", "DatabaseGeneral"), "GENERAL");
    }
    // Company 0: Database on the general database, its twin on the model.
    marco->ActivarBaseDatosEmpresa(0);
    EXPECT_EQ(Db("Database").DatabaseName(), "GENERAL");
    EXPECT_TRUE(Ado("ADOConnection").ConnectionString().contains("Initial Catalog=EMPRESA;"));

    // With an empty name the company number decides the database; further down, -1 with a name
    // shows that a given name is used instead.
    marco->ActivarBaseDatosAltEmpresa(2, "");
    EXPECT_EQ(Sql("SELECT Nombre FROM DONDE", "DatabaseAlt"), "EMPRESA2");
    Sql("INSERT INTO DONDE VALUES ('otra')", "DatabaseAlt");
    marco->ActivarBaseDatosAltEmpresa(2, ""); // already there: nothing happens
    // The row with its own name and the one just added make two, seen through the twin of the
    // alternative connection.
    EXPECT_EQ(Filas(Ado("ADOConnectionAlt"), "SELECT COUNT(*) FROM DONDE"), "2");
    marco->ActivarBaseDatosAltEmpresa(-1, "EMPRESA1");
    EXPECT_EQ(Db("DatabaseAlt").DatabaseName(), "EMPRESA1");
    // Only the database name changes; the alias is still the model's.
    EXPECT_EQ(Db("DatabaseAlt").AliasName(), "EMPRESA");
    EXPECT_EQ(Sql("SELECT Nombre FROM DONDE", "DatabaseAlt"), "EMPRESA1");
    // Passwords stay out of every message.
    for (const QString& m : mensajes)
        EXPECT_FALSE(m.contains("secreta")) << m.toStdString();
}

TEST_F(Conexiones, TransaccionConjunta)
{
    Arrancar({"EMPRESA", "GENERAL", "EMPRESA1"});
    marco->ActivarBaseDatosEmpresa(1);
    Sql("CREATE TABLE T (N INT)");
    Sql("CREATE TABLE G (N INT)", "DatabaseGeneral");

    // One call opens the transaction on the frame's connection and on its plain twin.
    ASSERT_TRUE(marco->IniciarTransaccion(nullptr));
    EXPECT_TRUE(TransaccionActiva);
    EXPECT_TRUE(Ado("ADOConnection").InTransaction());
    EXPECT_TRUE(marco->IniciarTransaccion(nullptr)); // joins: nothing more started
    // One row goes through each connection and a third into the general database, so the rollback
    // has three places to undo.
    Sql("INSERT INTO T VALUES (1)");
    Ado("ADOConnection").Execute("INSERT INTO T VALUES (2)");
    Sql("INSERT INTO GENERAL.dbo.G VALUES (3)");
    // Each connection sees the row the other has not committed yet. The separators differ because
    // Sql joins rows with CR LF and Filas with commas.
    EXPECT_EQ(Sql("SELECT N FROM T ORDER BY N"), "1\r\n2");
    EXPECT_EQ(Filas(Ado("ADOConnection"), "SELECT N FROM T ORDER BY N"), "1,2");
    // One failing statement rolls everything back.
    CambiosEnTransaccion = true;
    // The flag raised above is enough for the end to return false, undo the rows in both databases
    // and tell the user once.
    EXPECT_FALSE(marco->IntentarFinalizarTransaccionOK(nullptr));
    EXPECT_TRUE(mensajes.filter("¡ La transacción no ha sido completada !. Inténtelo de nuevo.").size() == 1)
        << mensajes.join("\n").toStdString();
    EXPECT_FALSE(TransaccionActiva);
    EXPECT_FALSE(CambiosEnTransaccion);
    EXPECT_FALSE(Ado("ADOConnection").InTransaction());
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM T"), "0");
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM G", "DatabaseGeneral"), "0");

    // A successful one stays, through both connections.
    ASSERT_TRUE(marco->IntentarIniciarTransaccionOK(nullptr));
    Sql("INSERT INTO T VALUES (5)");
    Ado("ADOConnection").Execute("INSERT INTO T VALUES (6)");
    EXPECT_TRUE(marco->IntentarFinalizarTransaccionOK(nullptr));
    // Rows 5 and 6 were written through different connections, and both are kept after the commit.
    EXPECT_EQ(Filas(Ado("ADOConnection"), "SELECT N FROM T ORDER BY N"), "5,6");
    // Without a transaction: true, flags cleared.
    CambiosEnTransaccion = true;
    // With nothing to end, the call succeeds and still clears the flag, so an old mark cannot
    // spoil the next transaction.
    EXPECT_TRUE(marco->FinalizarTransaccion(nullptr));
    EXPECT_FALSE(CambiosEnTransaccion);
    // The question answered "NO" keeps the transaction.
    ASSERT_TRUE(marco->IniciarTransaccion(nullptr));
    respuestas << "NO";
    // False tells the caller that the transaction is still open; the second call, answered "SI",
    // ends it.
    EXPECT_FALSE(marco->FinalizarTransaccionSinCambios(nullptr));
    EXPECT_TRUE(Db("Database").InTransaction());
    respuestas << "SI";
    EXPECT_TRUE(marco->FinalizarTransaccionSinCambios(nullptr));
    EXPECT_FALSE(Db("Database").InTransaction());
}

// A joint transaction in which one step fails is rolled back whole, whichever
// service the failing step went through.
TEST_F(Conexiones, TransaccionConjuntaConUnPasoFallido)
{
    Arrancar({"EMPRESA", "GENERAL", "EMPRESA1"});
    marco->ActivarBaseDatosEmpresa(1);
    // The primary key is what makes the second insert of 1 fail in most of the cases below.
    Sql("CREATE TABLE T (N INT NOT NULL PRIMARY KEY)");
    Sql("CREATE TABLE G (N INT)", "DatabaseGeneral");
    // Each case fails by another road: a statement, an unknown column, a query on the plain twin
    // and a record posted from a table.
    const struct {
        const char* nombre;
        std::function<void()> fallar; // the second step, which fails
    } casos[] = {
        {"sentencia", [] { Sql("INSERT INTO T VALUES (1)", "Database", "Silenciosa"); }},
        {"columna inexistente", [] { Sql("INSERT INTO T (NoExiste) VALUES (2)", "Database", "Silenciosa"); }},
        {"sentencia por el twin plano",
         [this] {
             // This goes through the plain twin, so the failure has to count for the joint
             // transaction even though it happens on the other connection.
             TADOQuery q;
             q.SetConnection(&Ado("ADOConnection"));
             q.SQL().SetText("INSERT INTO T VALUES (1)");
             TModuloDatos::EjecutarQuery(&q, "ExecSQL,Silencio");
         }},
        {"grabación de tabla",
         [this] {
             TKVOTable t(marco.get());
             t.SetDatabaseName(Db("Database").DatabaseName());
             t.SetTableName("T");
             t.Open();
             t.Append();
             t.FieldByName("N")->SetAsInteger(1);
             // Post throws to its caller here, and Cancel then drops the record still being added.
             EXPECT_ANY_THROW(t.Post());
             t.Cancel();
         }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        mensajes.clear();
        ASSERT_TRUE(marco->IntentarIniciarTransaccionOK(nullptr));
        // An empty result means the statement succeeded, so the step under test is the only
        // failure of the round.
        EXPECT_EQ(Sql("INSERT INTO T VALUES (1)"), "");
        EXPECT_EQ(Sql("INSERT INTO GENERAL.dbo.G VALUES (1)"), "");
        c.fallar();
        EXPECT_FALSE(marco->IntentarFinalizarTransaccionOK(nullptr));
        EXPECT_EQ(mensajes.filter("¡ La transacción no ha sido completada !. Inténtelo de nuevo.").size(), 1)
            << mensajes.join("\n").toStdString();
        EXPECT_FALSE(Db("Database").InTransaction());
        // The tables are empty again after each rollback, which lets the next case insert the same
        // key 1.
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM T"), "0");
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM G", "DatabaseGeneral"), "0");
        EXPECT_FALSE(CambiosEnTransaccion);
    }
    // A key violation that the numbering service cures on its own spoils nothing.
    ASSERT_TRUE(marco->IntentarIniciarTransaccionOK(nullptr));
    Sql("INSERT INTO T VALUES (1)");
    // Number 1 is taken by the row above, so the service tries again with 2 and returns it. The
    // violation it got over must not mark the transaction as failed.
    EXPECT_EQ(TModuloDatos::DoInsertarRegistro("INSERT INTO T VALUES (#N)", "#N", 1, ""), "2");
    EXPECT_TRUE(marco->IntentarFinalizarTransaccionOK(nullptr));
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM T"), "2");
}

// The isolation level read from the INI goes into a statement: only a level
// SQL Server knows gets there; anything else runs nothing of its own.
TEST_F(Conexiones, NivelDeAislamientoDelINI)
{
    const QString nivelAnterior = NivelAislamientoTransaccionesMSSQL;
    Arrancar({"EMPRESA", "GENERAL", "EMPRESA1"});
    // A table in each database shows whether extra SQL in the level was run: a DROP TABLE would
    // make the later counts fail.
    Sql("CREATE TABLE CANARIO (N INT)", "DatabaseGeneral");
    marco->ActivarBaseDatosEmpresa(1);
    Sql("CREATE TABLE CANARIO (N INT)");
    // AnotarMensaje adds the default answer to the text, hence the "|NO" at the end.
    const QString aviso = "A|El nivel de aislamiento de transacciones «%1» del archivo de configuración no es "
                          "válido. Se usa READ UNCOMMITTED.|NO";
    // Case and spacing are forgiven: "  read\tuncommitted " becomes READ UNCOMMITTED. A valid
    // level followed by anything more is rejected whole, not cut down to its valid part.
    const struct {
        const char* leido;
        const char* usado;
        bool avisa;
    } casos[] = {
        {"READ COMMITTED", "READ COMMITTED", false},
        {"  read\tuncommitted ", "READ UNCOMMITTED", false},
        {"Repeatable  Read", "REPEATABLE READ", false},
        {"snapshot", "SNAPSHOT", false},
        {"SERIALIZABLE", "SERIALIZABLE", false},
        {"READ UNCOMMITTED; DROP TABLE CANARIO", "READ UNCOMMITTED", true},
        {"READ COMMITTED DROP TABLE CANARIO", "READ UNCOMMITTED", true},
        {"SERIALIZABLE -- ", "READ UNCOMMITTED", true},
        {"CHAOS", "READ UNCOMMITTED", true},
        {"READ", "READ UNCOMMITTED", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.leido);
        // At start-up (both connections) and at a company switch.
        for (const bool arranque : {true, false}) {
            // The frame writes the level it used back into this global, so each round has to set
            // the text under test again.
            NivelAislamientoTransaccionesMSSQL = c.leido;
            mensajes.clear();
            if (arranque) {
                // Both connections are closed first so that start-up has to open them again with
                // the level under test.
                Db("Database").Close();
                Db("DatabaseGeneral").Close();
                marco->IniciarConexiones();
            } else {
                // Company 1 is already active at this point, and the level is checked all the
                // same.
                marco->ActivarBaseDatosEmpresa(1);
            }
            EXPECT_EQ(NivelAislamientoTransaccionesMSSQL, c.usado);
            // The warning quotes the text exactly as it was read, blanks and case included.
            const QStringList esperados = c.avisa ? QStringList{aviso.arg(QString(c.leido))} : QStringList();
            EXPECT_EQ(mensajes, esperados) << "arranque " << arranque;
            // Told once: the next connection runs the default without a word.
            mensajes.clear();
            // The global now holds a valid level, so there is nothing left to warn about. This
            // also leaves Database on company 1, where the first count looks for its table.
            marco->ActivarBaseDatosEmpresa(1);
            EXPECT_EQ(mensajes, QStringList());
            EXPECT_EQ(Sql("SELECT COUNT(*) FROM CANARIO"), "0");
            EXPECT_EQ(Sql("SELECT COUNT(*) FROM CANARIO", "DatabaseGeneral"), "0");
        }
    }
    // TearDown does not cover this setting.
    NivelAislamientoTransaccionesMSSQL = nivelAnterior;
}

TEST_F(Conexiones, CreacionConNombresSeguros)
{
    Arrancar({"EMPRESA", "GENERAL"});
    // Company 3 gives the name EMPRESA3, by the same rule as the connections.
    EXPECT_TRUE(marco->CreacionBDEmpresaOK(3));
    EXPECT_TRUE(QFile::exists(dir.filePath("EMPRESA3.db")));
    // The company connection stays where it was.
    EXPECT_EQ(Db("Database").DatabaseName(), "EMPRESA");
    Sql("CREATE TABLE AQUI (N INT)");
    // A count of 0 instead of an error shows that the table was created in EMPRESA and not in the
    // new database.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM AQUI", "?EMPRESA"), "0");

    ServicioMensaje = &AnotarMensaje;
    // The bracket would close a quoted name and let the rest run as SQL. The name is refused with
    // one message, and GENERAL is still there.
    EXPECT_FALSE(marco->CreacionBaseDatosOK("X] DROP DATABASE GENERAL --"));
    ASSERT_EQ(mensajes.size(), 1);
    EXPECT_TRUE(mensajes[0].startsWith("E|¡Imposible crear la base de datos X] DROP DATABASE GENERAL --!. Motivo:"));
    EXPECT_TRUE(QFile::exists(dir.filePath("GENERAL.db")));
    mensajes.clear();
    EXPECT_FALSE(marco->CreacionBaseDatosOK("EMPRESA3")); // exists
    ASSERT_EQ(mensajes.size(), 1);
    // Only the start is compared; the reason after "Motivo:" is left open.
    EXPECT_TRUE(mensajes[0].startsWith("E|¡Imposible crear la base de datos EMPRESA3!. Motivo:"));
}

TEST_F(Conexiones, NivelDeCompatibilidadQueAceptaCadaServidor)
{
    // These cases need the SQL Server statements, so the frame talks over ODBC to a small server
    // inside the test that records what it receives.
    RegisterOdbcProviders();
    ProviderMSSQL = "SQLOLEDB.1";
    const QString versionAnterior = VersionSQLServer;
    const QString alterar = "ALTER DATABASE [EMPRESA7] SET COMPATIBILITY_LEVEL = 100";
    // Major version 8 gets level 80, versions 9 to 11 get 90, both through sp_dbcmptlevel; from 12
    // on, level 100 is set with ALTER DATABASE.
    const struct {
        const char* leida;    // the frame's VersionSQLServer; empty: not read yet
        const char* servidor; // what the server answers to SELECT @@VERSION
        QString sentencia;
    } casos[] = {
        {"", "Microsoft SQL Server  2000 - 8.00.2039 (Intel X86)", "EXEC sp_dbcmptlevel 'EMPRESA7', 80"},
        {"", "Microsoft SQL Server 2005 - 9.00.5000.00 (Intel X86)", "EXEC sp_dbcmptlevel 'EMPRESA7', 90"},
        {"", "Microsoft SQL Server 2008 R2 (SP2) - 10.50.4000.0 (X64)", "EXEC sp_dbcmptlevel 'EMPRESA7', 90"},
        {"", "Microsoft SQL Server 2012 (SP4) (KB4018073) - 11.0.7001.0 (X64)", "EXEC sp_dbcmptlevel 'EMPRESA7', 90"},
        {"", "Microsoft SQL Server 2014 (SP3) (KB4022619) - 12.0.6024.0 (X64)", alterar},
        {"", "Microsoft SQL Server 2019 (RTM-CU18) (KB5017593) - 15.0.4261.1 (X64)", alterar},
        {"", "Microsoft SQL Server 2022 (RTM) - 16.0.1000.6 (X64)", alterar},
        {"", "Microsoft SQL Azure (RTM) - 12.0.2000.8", alterar},
        // a version the frame has already read is not asked again
        {"Microsoft SQL Server 2016 (SP2) - 13.0.5026.0 (X64)", "", alterar},
        {"Microsoft SQL Server 2000 - 8.00.2039 (Intel X86)", "", "EXEC sp_dbcmptlevel 'EMPRESA7', 80"},
    };
    for (const auto& c : casos) {
        // One of the two texts is empty in each case, so the trace shows just the version that
        // matters.
        SCOPED_TRACE((c.servidor + QString(c.leida)).toStdString());
        const std::vector<tds::Column> texto = {{QString(), tds::Col::VarChar, true, false, 300}};
        const std::vector<tds::Column> entero = {{QString(), tds::Col::Int, false}};
        tds::Value version, spid;
        version.text = c.servidor;
        spid.integer = 60;
        // Only the version and the session number get a row back. Any other statement is reported
        // as done, which is enough for the creation to go on.
        tds::Server servidor([&](const QString& sql) {
            if (sql.trimmed() == u"SELECT @@VERSION")
                return tds::ColMetadata(texto) + tds::Row(texto, {version}) + tds::Done(tds::DoneCount, 1);
            if (sql == u"SELECT @@SPID")
                return tds::ColMetadata(entero) + tds::Row(entero, {spid}) + tds::Done(tds::DoneCount, 1);
            return tds::Done(0);
        });
        ASSERT_GT(servidor.Port(), 0);
        // SQL Server takes the port after a comma; it is read from the server because each round
        // starts a new one.
        NombreServidorSQL = QString("127.0.0.1,%1").arg(servidor.Port());
        VersionSQLServer = c.leida;
        mensajes.clear();
        EXPECT_TRUE(marco->CreacionBaseDatosOK("EMPRESA7")) << mensajes.join("\n").toStdString();
        QStringList enviadas;
        // The session number query is not part of creating a database, so it is left out of the
        // comparison.
        for (const QString& sql : servidor.Batches())
            if (sql != "SELECT @@SPID")
                enviadas << sql.trimmed();
        QStringList esperadas = {"CREATE DATABASE [EMPRESA7]  COLLATE SQL_Latin1_General_Cp1_CI_AI"};
        // The version is asked for only when the frame does not know it yet, and only after the
        // database has been created.
        if (*c.servidor)
            esperadas << "SELECT @@VERSION";
        esperadas << c.sentencia << "ALTER DATABASE [EMPRESA7] SET RECOVERY SIMPLE";
        // The lists are compared in order: create, find out the version if needed, set the level,
        // then the recovery model.
        EXPECT_EQ(enviadas, esperadas);
    }
    VersionSQLServer = versionAnterior;
    // The registered providers outlive the fixture, so they are removed here for the tests that
    // follow.
    for (const char* p : {"SQLOLEDB", "SQLOLEDB.1", "MSOLEDBSQL*"})
        UnregisterDbProvider(p);
}

TEST_F(Conexiones, CopiaYRestauracion)
{
    Arrancar({"EMPRESA", "GENERAL", "EMPRESA1", "EMPRESA2"});
    Sql("CREATE TABLE DATOS (Texto VARCHAR(20))", "?EMPRESA1");
    Sql("INSERT INTO DATOS VALUES ('original')", "?EMPRESA1");
    // The blank and the apostrophe in the folder name check that the path is quoted properly
    // inside the statements.
    const QString carpeta = dir.filePath("Copias d'Ana");
    ASSERT_TRUE(QDir().mkpath(carpeta));

    ASSERT_TRUE(marco->DoBackupBaseDatos("EMPRESA1", carpeta));
    const QStringList copias = QDir(carpeta).entryList({"dbb_EMPRESA1_*.bak"}, QDir::Files);
    ASSERT_EQ(copias.size(), 1);
    // The name ends in a 14-digit date and time that changes with each run, so only its length is
    // compared.
    EXPECT_EQ(copias[0].size(), QString("dbb_EMPRESA1_20240101120000.bak").size());
    const QString copia = carpeta + "/" + copias[0];

    // The data changes after the copy is made, so reading "original" again proves that the restore
    // replaced it.
    Sql("UPDATE DATOS SET Texto = 'cambiado'", "?EMPRESA1");
    ASSERT_TRUE(marco->DoRestoreBaseDatos("EMPRESA1", copia));
    EXPECT_EQ(Sql("SELECT Texto FROM DATOS", "?EMPRESA1"), "original");

    // Onto another company: its own files keep their names.
    ASSERT_TRUE(marco->DoRestoreBaseDatos("EMPRESA2", copia));
    // EMPRESA2 never had this table, so it can only have come from the copy of EMPRESA1.
    EXPECT_EQ(Sql("SELECT Texto FROM DATOS", "?EMPRESA2"), "original");

    // Over the database the company connection holds open: refused.
    marco->ActivarBaseDatosEmpresa(1);
    // The message matters as well as the exception: it has to say that the database is in use.
    try {
        marco->DoRestoreBaseDatos("EMPRESA1", copia);
        FAIL() << "restored over an open database";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("en uso")) << e.Message().toStdString();
    }
    // The refused restore leaves the connection working and its data as it was.
    EXPECT_EQ(Sql("SELECT Texto FROM DATOS"), "original");
    // A name that is no identifier never reaches a statement.
    EXPECT_THROW(marco->DoBackupBaseDatos("EMPRESA1]; DROP DATABASE GENERAL --", carpeta), Exception);
}
