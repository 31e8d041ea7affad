// Creating a table from the structure files through its table component,
// opening a table that is missing, working tables, and the missing-table
// retry of the data module's statements.
#include "test_GENEINIC_Estructura.h"

#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOTable.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Exceptions.h"

#include <memory>

namespace {

// Checks how the frame creates and opens tables from structure text, and how the data module
// repeats a statement after creating the tables it misses. Set-up opens GENERAL and EMPRESA1
// through the base fixture and then points the structure path at the fixture folder. The tests
// hand a table component to the frame, or a statement to the data module, and look at the outcome
// with Filas, which uses a connection of its own and so sees what the catalog really holds. Errors
// show in two places, the recorded ListaMensajes and the displayed simples.mensajes. The last test
// does without the fixture and counts sends on a fake session.
class AperturaTablas : public EntornoEstructura {
protected:
    // These two globals are not among those the base fixture saves, so this class keeps and
    // restores them itself.
    QString nivelAnterior, temporalesAnterior;

    void SetUp() override
    {
        // The base set-up has to run first: it saves PathBaseDatosGeneral, which is overwritten
        // below, and its tear-down puts the saved value back. In the other order the fixture path
        // would be saved as the previous one and stay set for later tests.
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        temporalesAnterior = AliasBaseDatosTemporales;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaFixturesEstructura();
    }
    void TearDown() override
    {
        NivelCapturaIncidencias = nivelAnterior;
        AliasBaseDatosTemporales = temporalesAnterior;
        EntornoEstructura::TearDown();
    }

    // The returned pointer holds the table although it also has an owner, so the table must go
    // before that owner does. In a test body it does, because locals are destroyed before TearDown
    // deletes the frame. The component name is the same for each table; tests tell them apart by
    // TableName.
    std::unique_ptr<TKVOTable> Tabla(const QString& nombre, const QString& database, TComponent* propietario = nullptr)
    {
        auto t = std::make_unique<TKVOTable>(propietario ? propietario : marco);
        t->SetName(QStringLiteral("Tabla1"));
        t->SetDatabaseName(database);
        t->SetTableName(nombre);
        return t;
    }

    // Looks the name up in sysobjects of the given catalog, so it must come without its schema:
    // "CLIENTE", not the "dbo.CLIENTE" that TableName holds after a creation.
    bool Existe(const QString& catalogo, const QString& tabla) const
    {
        return !Filas(catalogo, "SELECT name FROM sysobjects WHERE name = '" + tabla + "'").isEmpty();
    }

    // Gives one "name|type" entry per column in table order, with the type as the catalog names
    // it: a column made as INTEGER reads "Codigo|int". Comparing the whole list therefore checks
    // the order and the absence of extra columns too.
    QStringList Columnas(const QString& catalogo, const QString& tabla) const
    {
        return Filas(catalogo, "SELECT COLUMN_NAME, DATA_TYPE FROM information_schema.columns WHERE TABLE_NAME = '" +
                                   tabla + "' ORDER BY ORDINAL_POSITION");
    }

    // Creations read the user fields from this table; when it is missing they still succeed but
    // record a message, so tests that expect an empty ListaMensajes call this first. The INSERTs
    // in the tests name no columns and depend on this column order. The key lets a table have only
    // one user field per OrdenCampo.
    void CrearCAMPOUSR() const
    {
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                            "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY (NombreTabla, OrdenCampo))");
    }
};

TEST_F(AperturaTablas, ATableIsCreatedWithItsMergedDefinitionAndUserFields)
{
    CrearCAMPOUSR();
    // Of the three user fields only Zona (4) and Alta (9) become columns, after the table's own
    // and in OrdenCampo order. Raro (7) has type Booleano, which yields no column; it is left out
    // without a message and without stopping the creation.
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 4, 'Zona', 'Alfanumerico', 10)");
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 7, 'Raro', 'Booleano', 0)");
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 9, 'Alta', 'Fecha', 0)");
    auto t = Tabla("CLIENTE", "EMPRESA1");
    ASSERT_TRUE(marco->CreacionTablaOK(t.get()));
    // A creation rewrites the component's TableName with the schema in front, which is how the
    // test below tells that the second call left its component alone.
    EXPECT_EQ(t->TableName(), "dbo.CLIENTE");
    EXPECT_FALSE(t->Exclusive());
    EXPECT_EQ(Columnas("EMPRESA1", "CLIENTE"), QStringList({"Codigo|int", "Nombre|varchar", "Telefono|varchar",
                                                            "Zona|varchar", "Alta|datetime"}));
    // sp_helpindex returns a row per index, the one behind the primary key included, so 3 stands
    // for the key and two further indexes.
    EXPECT_EQ(Filas("EMPRESA1", "EXEC sp_helpindex 'CLIENTE'").size(), 3);
    // a second creation finds the table and does nothing
    auto otra = Tabla("CLIENTE", "EMPRESA1");
    EXPECT_FALSE(marco->CreacionTablaOK(otra.get()));
    EXPECT_EQ(otra->TableName(), "CLIENTE");
    EXPECT_FALSE(otra->Active());
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
    // a table the structure text does not define is not created
    auto ninguna = Tabla("NOEXISTE", "EMPRESA1");
    // False is also the answer for a table that already exists, so the return value alone does not
    // tell the two cases apart; the catalog has to be asked.
    EXPECT_FALSE(marco->CreacionTablaOK(ninguna.get()));
    EXPECT_FALSE(Existe("EMPRESA1", "NOEXISTE"));
}

TEST_F(AperturaTablas, UnreadableUserFieldsAreToldAndTheTableIsMadeWithout)
{
    // CAMPOUSR is deliberately not created here, so reading the user fields fails. That failure
    // must not stop the creation: the table gets its three defined columns and one message is
    // recorded, of which only the fixed part is compared because the reason comes from the engine.
    auto t = Tabla("ARTICULO", "EMPRESA1");
    ASSERT_TRUE(marco->CreacionTablaOK(t.get()));
    EXPECT_EQ(Columnas("EMPRESA1", "ARTICULO"), QStringList({"Codigo|varchar", "Descripcion|varchar", "Familia|varchar"}));
    ASSERT_EQ(Mensajes().size(), 1);
    EXPECT_TRUE(Mensajes()[0].startsWith("Se ha producido un error al incorporar los Campos de Usuario en la tabla: "
                                         "ARTICULO. Motivo: "))
        << Mensajes()[0].toStdString();
}

// Nothing of a table is left when one of its statements cannot be built or run.
TEST_F(AperturaTablas, AFailedCreationLeavesNoTable)
{
    // The three blocks fail at different stages. MALTIPO has an unknown column type and MALINDICE
    // an index on a column it lacks, so both are stopped while the statements are built; DOBLE is
    // well formed and fails only when the server runs it.
    const QString base = carpeta.filePath("MAL.TXT");
    QFile f(base);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MALTIPO/D/0/|01/01/2025\r\nMALTIPO/C/1/Codigo/ftInteger/0/*\r\nMALTIPO/C/2/Nombre/ftTexto/40/\r\n\r\n"
            "MALINDICE/D/0/|01/01/2025\r\nMALINDICE/C/1/Codigo/ftInteger/0/*\r\nMALINDICE/I/2/Clave2/Nombre\r\n\r\n"
            "DOBLE/D/0/|01/01/2025\r\nDOBLE/C/1/Codigo/ftInteger/0/*\r\n\r\n");
    // Closing flushes the text to disk; the frame reads the file by its path, through a handle of
    // its own.
    f.close();
    CrearCAMPOUSR();
    // a user field named as a column of the table makes the server refuse the statement
    Ejecutar("GENERAL", "INSERT INTO CAMPOUSR VALUES ('DOBLE', 1, 'Codigo', 'Entero', 0)");
    struct Caso {
        const char* tabla;
        const char* aviso;
    };
    // For the first two cases the expected text is the complete message with the offending line.
    // For DOBLE it ends at "Motivo: ", since what follows is the server's wording, and startsWith
    // serves both.
    const Caso casos[] = {
        {"MALTIPO", "¡No es posible crear la tabla SQL (Paso 1)!. Motivo: Línea de estructura no válida "
                    "(tipo de campo desconocido «ftTexto»): MALTIPO/C/2/Nombre/ftTexto/40/"},
        {"MALINDICE", "¡No es posible crear la tabla SQL (Paso 1)!. Motivo: Línea de estructura no válida "
                      "(el índice usa la columna «Nombre», que la tabla no tiene): MALINDICE/I/2/Clave2/Nombre"},
        {"DOBLE", "¡No es posible crear la tabla SQL (Paso 1)!. Motivo: "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabla);
        marco->InicializarListaMensajes("ON");
        // Cleared for each case, so after the loop only the last case's messages remain. The check
        // below the loop expects just the refused DOBLE statement, so DOBLE has to stay last in
        // the array.
        simples.mensajes.clear();
        auto t = Tabla(c.tabla, "EMPRESA1");
        // The reason is already in ListaMensajes when EAbort arrives; the exception only stops the
        // caller and carries no second report.
        EXPECT_THROW(marco->CreacionTablaOK(t.get(), base + ";", -1), EAbort);
        EXPECT_FALSE(Existe("EMPRESA1", c.tabla));
        ASSERT_EQ(Mensajes().size(), 1);
        EXPECT_TRUE(Mensajes()[0].startsWith(QString::fromUtf8(c.aviso))) << Mensajes()[0].toStdString();
        // The cases share this connection, so a failed creation must also end its transaction, or
        // the next case would start inside it.
        EXPECT_FALSE(empresa->InTransaction());
    }
    // the statement the server refused is shown as it was
    EXPECT_EQ(simples.mensajes, QStringList({"CREATE TABLE dbo.DOBLE (Codigo INTEGER DEFAULT 0, Codigo INTEGER DEFAULT 0 NULL, "
                                             "CONSTRAINT DOBLE_Clave1 PRIMARY KEY (Codigo))"}));
}

// Company 1 comes with its database, named after the model database; not
// when the update wizard creates the table.
TEST_F(AperturaTablas, TheCompanyTableStartsWithCompanyOne)
{
    CrearCAMPOUSR();
    // Company 1's database takes the model name plus the number, here MODELO1, which the engine
    // keeps as MODELO1.db in the server folder. With the fixture's EMPRESA the name would be
    // EMPRESA1, which exists already. The base tear-down restores the alias.
    AliasBaseDatosModelo = "MODELO"; // so company 1's database is not there yet
    const QString archivo = carpeta.path() + "/MODELO1.db";
    std::unique_ptr<TForm> asistente(new TForm(Application()));
    // The owner form with this name is what marks the call as coming from the wizard; the creation
    // further down has the frame as owner and does add company 1.
    asistente->SetName("fGENEACTU");
    auto desdeAsistente = Tabla("EMPRESA", "GENERAL", asistente.get());
    ASSERT_TRUE(marco->CreacionTablaOK(desdeAsistente.get()));
    EXPECT_TRUE(Filas("GENERAL", "SELECT Codigo FROM EMPRESA").isEmpty());
    EXPECT_FALSE(QFile::exists(archivo));

    // The table has to be gone, because company 1 is added only when the table is really created
    // and an existing one makes the call return false.
    Ejecutar("GENERAL", "DROP TABLE EMPRESA");
    auto t = Tabla("EMPRESA", "GENERAL");
    ASSERT_TRUE(marco->CreacionTablaOK(t.get()));
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
    // "1|" is code 1 with an empty name: the row is added with nothing but its number to identify
    // it.
    EXPECT_EQ(Filas("GENERAL", "SELECT Codigo, Nombre FROM EMPRESA"), QStringList({"1|"}));
    EXPECT_FALSE(Existe("EMPRESA1", "EMPRESA"));
    EXPECT_TRUE(QFile::exists(archivo));
    EXPECT_TRUE(simples.mensajes.isEmpty());
}

TEST_F(AperturaTablas, CreacionTablaSQLOkCreatesInTheNamedDatabase)
{
    CrearCAMPOUSR();
    CrearBaseDatos("HISTORICO");
    EXPECT_TRUE(marco->CreacionTablaSQLOk("ARTICULO", "DatabaseGeneral", ""));
    EXPECT_TRUE(Existe("GENERAL", "ARTICULO"));
    // A leading "?" means that the rest is a catalog name, while the call above passes the name of
    // a connection component. HISTORICO has no component, so it is reached only this way.
    EXPECT_TRUE(marco->CreacionTablaSQLOk("ARTICULO", "?HISTORICO", ""));
    EXPECT_TRUE(Existe("HISTORICO", "ARTICULO"));
    // The bare name gives false with no message, and the table is not made in the company database
    // instead.
    EXPECT_FALSE(marco->CreacionTablaSQLOk("ARTICULO", "HISTORICO", ""));
    EXPECT_FALSE(Existe("EMPRESA1", "ARTICULO"));
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

TEST_F(AperturaTablas, AMissingTableIsCreatedThenOpenedInTheCompanyDatabase)
{
    CrearCAMPOUSR();
    // OTRA is not one of the catalogs of this fixture. Opening picks the database from the table's
    // name and rewrites DatabaseName: CLIENTE goes to EMPRESA1 here, and EMPRESA goes from
    // EMPRESA1 to GENERAL below.
    auto t = Tabla("CLIENTE", "OTRA");
    ASSERT_TRUE(marco->AperturaTablaOK(t.get()));
    EXPECT_TRUE(t->Active());
    EXPECT_EQ(t->DatabaseName(), "EMPRESA1");
    EXPECT_TRUE(Existe("EMPRESA1", "CLIENTE"));
    // an open table is left as it is
    t->SetDatabaseName("EMPRESA1");
    EXPECT_TRUE(marco->AperturaTablaOK(t.get()));
    // a general table goes to the general database
    auto usuario = Tabla("EMPRESA", "EMPRESA1");
    ASSERT_TRUE(marco->AperturaTablaOK(usuario.get()));
    EXPECT_EQ(usuario->DatabaseName(), "GENERAL");
    // the company table brings company 1, whose database is already here
    EXPECT_EQ(Filas("GENERAL", "SELECT Codigo FROM EMPRESA"), QStringList({"1"}));
    // The refusal to create EMPRESA1 is recorded but not displayed, and it undoes nothing: the
    // table is open and its row for company 1 is in place.
    EXPECT_EQ(Mensajes(), QStringList({"¡Imposible crear la base de datos EMPRESA1!. Motivo:La base de datos "
                                       "'EMPRESA1' ya existe. Elija otro nombre de base de datos."}));
    EXPECT_TRUE(simples.mensajes.isEmpty());
}

TEST_F(AperturaTablas, AMissingTableWithoutDefinitionIsNoOpenAndNoMessage)
{
    CrearCAMPOUSR();
    auto t = Tabla("NOEXISTE", "EMPRESA1");
    // A missing definition is a quiet false, unlike a malformed one, which records its reason and
    // throws EAbort.
    EXPECT_FALSE(marco->AperturaTablaOK(t.get()));
    EXPECT_FALSE(t->Active());
    EXPECT_FALSE(Existe("EMPRESA1", "NOEXISTE"));
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
    EXPECT_TRUE(simples.mensajes.isEmpty());
}

TEST_F(AperturaTablas, WorkingTablesFromATablaTemporalText)
{
    PathBaseDatosGeneral = CarpetaInstalacion(); // NOMBTTEM comes from there
    // Names the catalog that receives working tables; the components below start with an empty
    // DatabaseName and get this one on creation.
    AliasBaseDatosTemporales = "GENERAL";
    CrearCAMPOUSR();
    auto* propio = new TForm(Application()); // the data-access components find the frame through the owner chain
    std::unique_ptr<TForm> formulario(propio);
    formulario->SetName("fPRUEBA");
    // The first line carries the instance number, here 1. The other lines start with "/" because
    // the table part is empty: the frame makes up the name.
    const QString texto = "Tabla Temporal 1\r\n/C/1/Codigo/ftInteger/0/*\r\n/C/2/Valor1/ftString/40/\r\n"
                          "/C/3/Valor2/ftFloat/0/\r\n/I/1/<Primary>/Codigo\r\n/I/2/Clave2/Valor1;Valor2\r\n";
    auto t = Tabla("X", "", formulario.get());
    ASSERT_TRUE(marco->CreacionTablaOK(t.get(), texto, -1));
    // The placeholder X is replaced by TEMP, a six-digit counter and the owner form's name. The
    // digits are the counter registered in NOMBTTEM, not the instance number, as instance 0 shows
    // below by getting 000002.
    EXPECT_EQ(t->TableName(), "dbo.TEMP000001_fPRUEBA");
    EXPECT_EQ(t->DatabaseName(), "GENERAL");
    EXPECT_TRUE(t->Active());
    EXPECT_TRUE(t->Exclusive());
    EXPECT_EQ(Columnas("GENERAL", "TEMP000001_fPRUEBA"), QStringList({"Codigo|int", "Valor1|varchar", "Valor2|decimal"}));
    // This row is a witness: it is gone after the second creation only if the table was dropped
    // and made again, not merely reopened.
    Ejecutar("GENERAL", "INSERT INTO TEMP000001_fPRUEBA (Codigo) VALUES (7)");
    // A working table comes back open and exclusive, unlike CLIENTE above, so it is closed before
    // the next creation drops it.
    t->Close();

    // the same instance again: the earlier table is dropped first
    auto otra = Tabla("X", "", formulario.get());
    ASSERT_TRUE(marco->CreacionTablaOK(otra.get(), texto, -1));
    EXPECT_EQ(otra->TableName(), "dbo.TEMP000001_fPRUEBA");
    EXPECT_TRUE(Filas("GENERAL", "SELECT Codigo FROM TEMP000001_fPRUEBA").isEmpty());
    otra->Close();

    // without a number it is instance 0, registered under the next counter
    auto cero = Tabla("X", "", formulario.get());
    ASSERT_TRUE(marco->CreacionTablaOK(cero.get(), "Tabla Temporal\r\n/C/1/Linea/ftSmallint/0/*\r\n", -1));
    EXPECT_EQ(cero->TableName(), "dbo.TEMP000002_fPRUEBA");
    cero->Close();
    // Three creations leave two rows, because repeating instance 1 for the same form reuses its
    // counter and name.
    EXPECT_EQ(Filas("GENERAL", "SELECT Contador, NombreTablaTemporal FROM NOMBTTEM ORDER BY Contador"),
              QStringList({"1|TEMP000001_fPRUEBA", "2|TEMP000002_fPRUEBA"}));
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

// The data module's statements create the tables they miss and run again.
TEST_F(AperturaTablas, MissingTableRetryOfStatements)
{
    CrearCAMPOUSR();
    const QString falta = "Error. No es posible ejecutar la sentencia SQL. Motivo: El nombre de objeto '%1' no es válido.";
    struct Caso {
        const char* sentencia;
        const char* opciones;
        QString resultado;
        QStringList creadas, ausentes;
    };
    // The order matters, since tables stay from one case to the next: ARTICULO must first be
    // refused under "No Crear Tabla" and only then created. The INSERT misses two tables, so a
    // single call has to create both, and "dbo.PROVEEDR" must be recognised without its schema.
    // NOEXISTE has no definition, so the original error comes back.
    const Caso casos[] = {
        {"SELECT Codigo FROM ARTICULO", "No Crear Tabla,Silenciosa", falta.arg("ARTICULO"), {}, {"ARTICULO"}},
        {"SELECT Codigo FROM ARTICULO", "", "", {"ARTICULO"}, {}},
        {"INSERT INTO CLIENTE (Codigo) SELECT 1 FROM dbo.PROVEEDR", "", "", {"CLIENTE", "PROVEEDR"}, {}},
        {"SELECT * FROM NOEXISTE", "Silenciosa", falta.arg("NOEXISTE"), {}, {"NOEXISTE"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sentencia);
        // An empty result means success; a failure is returned as text, not thrown.
        EXPECT_EQ(TModuloDatos::EjecutarSentenciaSQL(c.sentencia, "Database", c.opciones), c.resultado);
        for (const QString& tabla : c.creadas)
            EXPECT_TRUE(Existe("EMPRESA1", tabla)) << tabla.toStdString();
        for (const QString& tabla : c.ausentes)
            EXPECT_FALSE(Existe("EMPRESA1", tabla)) << tabla.toStdString();
    }
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

// An engine whose statements naming FALTA fail as a missing table does;
// it counts how often they were sent.
class SesionTablaFalta : public TDbSession {
public:
    // Static because the provider's factory creates the session and the test never holds it; each
    // case sets it back to zero.
    static inline int envios = 0;
    void Open(const TConnectionParams&) override { m_abierta = true; }
    void Close() override { m_abierta = false; }
    bool Connected() const override { return m_abierta; }
    SqlResult Execute(const QString& sql, const std::vector<SqlParam>&, int) override
    {
        // Matches anywhere in the text, so "spFALTA" fails as well. Other statements get an empty
        // result, which lets the frame work normally on this session.
        if (sql.contains(QLatin1String("FALTA"))) {
            ++envios;
            throw EDatabaseError(QStringLiteral("El nombre de objeto 'FALTA' no es válido."));
        }
        return SqlResult();
    }
    void BeginTrans() override {}
    void CommitTrans() override {}
    void RollbackTrans() override {}
    bool InTransaction() const override { return false; }
    void SetIsolation(SqlIsolation) override {}
    QString CurrentCatalog() const override { return QStringLiteral("EMPRESA9"); }

private:
    bool m_abierta = false;
};

// The retry runs a statement once more only when no option or kind rules it out.
TEST(ReintentoTablaInexistente, NotWithNoCrearTablaAndNotForEXEC)
{
    // The provider must be registered before db->Open(), which finds it by the driver name.
    RegisterDbProvider(QStringLiteral("TablaFalta"), [] { return std::make_unique<SesionTablaFalta>(); });
    MensajesSimples simples;
    TfGENEINIC* marco = new TfGENEINIC(Application());
    auto* db = new TKVODatabase(marco);
    db->SetName(QStringLiteral("Database"));
    db->SetDriverName(QStringLiteral("TablaFalta"));
    db->SetDatabaseName(QStringLiteral("EMPRESA9"));
    db->Open();
    marco->InicializarListaMensajes(QStringLiteral("ON"));
    const QString primero = QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: El nombre de objeto 'FALTA' no es válido.");
    struct Caso {
        const char* sentencia;
        const char* opciones;
        int envios;
        QString resultado;
    };
    // In the first case the statement is sent, fails, is sent again and fails again: 2 sends, and
    // the different wording shows that the second error is the one returned. The other two stop
    // after 1 send with the first error.
    const Caso casos[] = {
        {"SELECT FALTA()", "Silenciosa", 2,
         "Error. ¡Se ha producido un error en la Sentencia SQL!. Motivo: El nombre de objeto 'FALTA' no es válido."},
        {"SELECT FALTA()", "Silenciosa,No Crear Tabla", 1, primero},
        {"EXEC spFALTA", "Silenciosa", 1, primero},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sentencia);
        SesionTablaFalta::envios = 0;
        EXPECT_EQ(TModuloDatos::EjecutarSentenciaSQL(c.sentencia, "Database", c.opciones), c.resultado);
        EXPECT_EQ(SesionTablaFalta::envios, c.envios);
    }
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
    marco->InicializarListaMensajes(QStringLiteral("OFF"));
    // The connection belongs to the frame and goes with it; the provider is unregistered only
    // afterwards, when its session is no longer in use.
    delete marco;
    UnregisterDbProvider(QStringLiteral("TablaFalta"));
}

} // namespace
