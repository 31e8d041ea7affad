/*
 * Runs the data module's catalogue, position, navigation and working-table services against SQLite
 * databases, and its name and SELECT parsing without one. The fixture creates EMPRESA1 and GENERAL
 * in a temporary directory, opens them for the frame as Database and DatabaseGeneral, and keeps
 * two auxiliary connections for preparing tables and rows. Settings such as the session number,
 * the aliases and the date format travel in global variables, so SetUp fills them before the
 * connections open and TearDown clears them.
 */
#include "genew/common/RutinasArchivos.h"
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/datamodule/ModuloDatos.h"
#include "genew/frame/GENEINIC.h"
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/TApplication.h"
#include "platform/db/TField.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/os/Dialogos.h"
#include "platform/rtl/DateTime.h"

#include "MensajesPrueba.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The frame with EMPRESA1 (company) and GENERAL on the embedded engine.
class Catalogo : public ::testing::Test {
protected:
    // The provider and the date format are set before the first connection opens, and both
    // databases are created through master before anything opens them by name.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        RegisterSqliteProvider();
        SetSqlDateFormat("mm/dd/yyyy");
        GradoSilencioProceso.clear();
        avisos.clear();
        AliasBaseDatosGeneral = "GENERAL";
        AliasBaseDatosTemporales.clear();
        // Working rows belong to a session number; the working-table test stores rows of 54, 55
        // and 56 and expects only those of 55 to be cleared.
        IdSesionSQL = 55;
        CodigoUsuarioActual = "ANA";
        marco = std::make_unique<TfGENEINIC>(Application());
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = &AnotarMensaje;
        // Needed only to issue CREATE DATABASE; the connection is released when SetUp returns.
        const auto master = Auxiliar("master");
        for (const char* base : {"EMPRESA1", "GENERAL"})
            master->Execute(QString("CREATE DATABASE ") + base);
        Conexion("Database", "EMPRESA1");
        Conexion("DatabaseGeneral", "GENERAL");
        empresa = Auxiliar("EMPRESA1");
        general = Auxiliar("GENERAL");
    }
    // Runs even when a test stops at a failed ASSERT, so hooks and flags that a test sets are
    // cleared here and not only in its body. The auxiliary connections are released before the
    // frame.
    void TearDown() override
    {
        TModuloDatos::SeleccionDesdeHasta = nullptr;
        empresa.reset();
        general.reset();
        ServicioMensaje = servicioAnterior;
        marco.reset();
        AliasBaseDatosGeneral.clear();
        AliasBaseDatosTemporales.clear();
        ModuloDatosCreado = false;
        IdSesionSQL = 0;
        CodigoUsuarioActual.clear();
        SetSqlDateFormat(QString());
    }
    // The frame is passed as owner, so no pointer is kept here. The name given is the one that
    // tests later pass to the services, such as "Database".
    void Conexion(const QString& nombre, const QString& catalogo)
    {
        auto* db = new TKVODatabase(marco.get());
        db->SetName(nombre);
        Configurar(*db, catalogo);
        db->FormatoFechaSQL = "mm/dd/yyyy";
        db->Open();
    }
    void Configurar(TKVODatabase& db, const QString& catalogo)
    {
        // Parameters are Name=Value lines. The server is the temporary directory, and the
        // catalogue picks the database inside it.
        db.Params().SetText("DRIVER NAME=SQLite\r\nSERVER NAME=" + dir.path() + "\r\nDATABASE NAME=" + catalogo + "\r\n");
    }
    // A connection without name or owner, held by the caller. Changes made through it reach the
    // database behind the module's back, which the cache test needs.
    std::unique_ptr<TKVODatabase> Auxiliar(const QString& catalogo)
    {
        auto db = std::make_unique<TKVODatabase>();
        Configurar(*db, catalogo);
        db->Open();
        return db;
    }
    // Returns the table closed. The tests hold it in a local pointer, so it is destroyed before
    // TearDown destroys the frame that was passed as its owner.
    std::unique_ptr<TKVOTable> Tabla(const QString& nombre, const QString& base = "EMPRESA1")
    {
        auto t = std::make_unique<TKVOTable>(marco.get());
        t->SetDatabaseName(base);
        t->SetTableName(nombre);
        return t;
    }
    std::unique_ptr<TKVOQuery> Consulta(const QString& sql, const QString& base = "EMPRESA1")
    {
        auto q = std::make_unique<TKVOQuery>(marco.get());
        q->SetDatabaseName(base);
        q->SQL().SetText(sql);
        return q;
    }
    // Codigo is text, so the key order is 10, 15, 30, 7 and not the numeric one; the range and
    // navigation tests depend on that. Notas is the memo column, and it stays null in these rows,
    // as do Alta and rowguid.
    void Clientes()
    {
        empresa->Execute("CREATE TABLE CLIENTE (Codigo VARCHAR(10) NOT NULL, Nombre VARCHAR(40) DEFAULT '' NULL, "
                         "Notas TEXT NULL, Alta DATETIME NULL, rowguid VARCHAR(40) NULL, "
                         "CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
        // arg fills both %1 marks, so code 7 gets the name "Cliente 7", which a later search looks
        // for.
        for (const char* c : {"10", "15", "7", "30"})
            empresa->Execute(QString("INSERT INTO CLIENTE (Codigo, Nombre) VALUES ('%1', 'Cliente %1')").arg(c));
    }

    // Members are destroyed in reverse order, so being declared first keeps the directory in place
    // until the frame and the connections are gone.
    QTemporaryDir dir;
    std::unique_ptr<TfGENEINIC> marco;
    std::unique_ptr<TKVODatabase> empresa, general;
    TServicioMensaje servicioAnterior = nullptr;
    MensajesSimples dialogos;
};

} // namespace

// Needs no database. A bare name gains the dbo. prefix, a qualified one stays as it is, and the
// original name is the last part: OTRA.dbo.CLIENTE gives CLIENTE.
TEST(NombresTabla, FormasDelNombreEIndice)
{
    struct Caso {
        const char* nombre;
        const char* real;
        const char* original;
    };
    for (const Caso& c : {Caso{"CLIENTE", "dbo.CLIENTE", "CLIENTE"}, Caso{"dbo.CLIENTE", "dbo.CLIENTE", "CLIENTE"},
                          Caso{"OTRA.dbo.CLIENTE", "OTRA.dbo.CLIENTE", "CLIENTE"}}) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(TModuloDatos::NombreTablaReal(c.nombre), c.real);
        EXPECT_EQ(TModuloDatos::NombreTablaOriginal(c.nombre), c.original);
    }
    TKVOTable tabla;
    tabla.SetTableName("OTRA.dbo.FACTURA");
    // The index name is built on the last part of the table name, so OTRA.dbo. disappears. An
    // empty suffix and <Primary> both mean the primary key, FACTURA_Clave1.
    for (const auto& [sufijo, esperado] : QList<QPair<QString, QString>>{{"<Primary>", "FACTURA_Clave1"},
                                                                           {"", "FACTURA_Clave1"},
                                                                           {"Clave2", "FACTURA_Clave2"},
                                                                           {"X_Y", "FACTURA_X_Y"}})
        EXPECT_EQ(TModuloDatos::IndexNameReal(&tabla, sufijo), esperado) << sufijo.toStdString();
}

TEST_F(Catalogo, IndicesYColumnasDelCatalogo)
{
    empresa->Execute("CREATE TABLE FACTURA (Serie INTEGER NOT NULL, Numero INTEGER NOT NULL, Linea INTEGER NOT NULL, "
                     "Obs VARCHAR(20) NULL, CONSTRAINT FACTURA_Clave1 PRIMARY KEY (Serie, Numero, Linea))");
    empresa->Execute("CREATE INDEX FACTURA_Clave2 ON FACTURA (Obs, Serie)");
    empresa->Execute("CREATE TABLE SINCLAVE (A INTEGER)");
    empresa->Execute("CREATE TABLE A (X INTEGER, B INTEGER, Y INTEGER, C INTEGER)");
    empresa->Execute("CREATE TABLE B (C INTEGER, Z INTEGER, B INTEGER)");
    // An index can be given by its suffix or by its full name: Clave2 and FACTURA_Clave2 list the
    // same fields.
    const QList<QPair<QString, QString>> indices = {{"<Primary>", ""}, {"", "Serie;Numero;Linea"},
                                                    {"Clave2", "Obs;Serie"}, {"FACTURA_Clave2", "Obs;Serie"}};
    for (const auto& [indice, campos] : indices) {
        if (indice == "<Primary>")
            continue; // only IndexNameReal knows that name
        EXPECT_EQ(TModuloDatos::NombreCamposIndice("FACTURA", indice), campos) << indice.toStdString();
        EXPECT_EQ(TModuloDatos::NumeroCamposIndice("FACTURA", indice), 3) << indice.toStdString();
    }
    // An unknown index gives an empty list and a table without a primary key counts zero fields.
    EXPECT_EQ(TModuloDatos::NombreCamposIndice("FACTURA", "X_Y"), "");
    EXPECT_EQ(TModuloDatos::NumeroCamposIndice("SINCLAVE", ""), 0);
    // Two tables give only the fields they share, in the order of the first (A has X, B, Y, C) and
    // with a semicolon after each one. The list of a single table has no final semicolon.
    EXPECT_EQ(TModuloDatos::NombreCamposTabla("A,B", ""), "B;C;");
    EXPECT_EQ(TModuloDatos::NombreCamposTabla("FACTURA", ""), "Serie;Numero;Linea;Obs");

    // Once the module is ready, permanent tables answer from its cache;
    // working tables always ask the server.
    TModuloDatos modulo;
    ModuloDatosCreado = true;
    empresa->Execute("CREATE TABLE TEMP_LISTA (A INTEGER NOT NULL, CONSTRAINT TEMP_LISTA_Clave1 PRIMARY KEY (A))");
    // Names the database where working tables are looked up, so that TEMP_LISTA is found in
    // EMPRESA1.
    AliasBaseDatosTemporales = "EMPRESA1";
    // These calls come before the changes on purpose: the first one leaves the index fields in the
    // cache, and the second records the list before the column is added.
    EXPECT_EQ(TModuloDatos::NombreCamposIndice("FACTURA", "Clave2"), "Obs;Serie");
    EXPECT_EQ(TModuloDatos::NombreCamposTabla("TEMP_LISTA", ""), "A");
    empresa->Execute("DROP INDEX FACTURA.FACTURA_Clave2");
    empresa->Execute("ALTER TABLE TEMP_LISTA ADD B INTEGER NULL");
    // The index no longer exists in the database, yet the cached answer stands, while TEMP_LISTA
    // shows its new column at once.
    EXPECT_EQ(TModuloDatos::NombreCamposIndice("FACTURA", "Clave2"), "Obs;Serie");
    EXPECT_EQ(TModuloDatos::NombreCamposTabla("TEMP_LISTA", ""), "A;B");
    // With the flag off the cache is not consulted, so the dropped index now gives an empty list.
    ModuloDatosCreado = false;
    EXPECT_EQ(TModuloDatos::NombreCamposIndice("FACTURA", "Clave2"), "");
}

TEST_F(Catalogo, ExistenciaTipoYCamposComunes)
{
    Clientes();
    empresa->Execute("CREATE TABLE CLIENTE2 (Codigo VARCHAR(10), Nombre VARCHAR(40), rowguid VARCHAR(40), Otro INTEGER)");
    EXPECT_TRUE(TModuloDatos::ExisteTabla("CLIENTE"));
    EXPECT_FALSE(TModuloDatos::ExisteTabla("NOESTA"));
    // The quotes have to be taken as part of the name. If they ended the literal, the OR condition
    // would be true and the table would seem to exist.
    EXPECT_FALSE(TModuloDatos::ExisteTabla("X' OR '1'='1"));
    EXPECT_EQ(TModuloDatos::TipoObjetoSQLServer("[dbo].[CLIENTE]", "Database"), "Table");
    EXPECT_EQ(TModuloDatos::TipoObjetoSQLServer("USUARIO", "Database"), "Other"); // general, in neither
    // The fixture creates no object with this name, so the answer does not depend on finding it in
    // the catalogue.
    EXPECT_EQ(TModuloDatos::TipoObjetoSQLServer("fnQuorixTotal", "Database"), "Function");
    // rowguid is in both tables but the third argument leaves it out; Otro is only in the second
    // table.
    EXPECT_EQ(TModuloDatos::GetCommonFields("CLIENTE", "CLIENTE2", "rowguid"), "Codigo,Nombre");
    EXPECT_EQ(TModuloDatos::ListaCamposTabla("CLIENTE", "Sin Campos Memo"), "Codigo\r\nNombre\r\nAlta\r\nrowguid");
    EXPECT_EQ(TModuloDatos::GetClausulaSELECTTabla("CLIENTE", ""), "Codigo,Nombre,Notas,Alta,rowguid");
    // Each field is given as name, type and size. A VARCHAR reports its declared length, and the
    // memo and the date report fixed sizes of 16 and 8.
    EXPECT_EQ(TModuloDatos::NombreCamposTabla("CLIENTE", "CfgExtendida"),
              "Codigo,ftString,10;Nombre,ftString,40;Notas,ftMemo,16;Alta,ftDateTime,8;rowguid,ftString,40");
    empresa->Execute("CREATE TABLE LARGO (Texto VARCHAR(MAX) NULL, N SMALLINT NULL, Importe DECIMAL(28,8) NULL, "
                     "Id INTEGER NULL, Foto IMAGE NULL)");
    // VARCHAR(MAX) is classed as a memo and is followed by a second semicolon, so code that splits
    // this list must expect an empty item. The list with line breaks, checked next, has none.
    EXPECT_EQ(TModuloDatos::NombreCamposTabla("LARGO", "CfgExtendida"),
              "Texto,ftMemo,10;;N,ftSmallInt,2;Importe,ftFloat,13;Id,ftInteger,4;Foto,ftUnknown,16");
    EXPECT_EQ(TModuloDatos::ListaCamposTabla("LARGO", "CfgExtendida"),
              "Texto,ftMemo,10\r\nN,ftSmallInt,2\r\nImporte,ftFloat,13\r\nId,ftInteger,4\r\nFoto,ftUnknown,16");
    EXPECT_TRUE(avisos.isEmpty()) << avisos.join("\n").toStdString();
}

TEST_F(Catalogo, FechaYHoraDelServidor)
{
    // The value depends on the clock, so only its shape is checked. An empty option answers like
    // DateTime.
    const QRegularExpression fecha("^\\d{2}/\\d{2}/\\d{4}$"), hora("^\\d{2}:\\d{2}:\\d{2}$"),
        ambas("^\\d{2}/\\d{2}/\\d{4} \\d{2}:\\d{2}:\\d{2}$");
    EXPECT_TRUE(fecha.match(TModuloDatos::GetServerDateTime("Date")).hasMatch()) << TModuloDatos::GetServerDateTime("Date").toStdString();
    EXPECT_TRUE(hora.match(TModuloDatos::GetServerDateTime("Time")).hasMatch()) << TModuloDatos::GetServerDateTime("Time").toStdString();
    EXPECT_TRUE(ambas.match(TModuloDatos::GetServerDateTime("DateTime")).hasMatch())
        << TModuloDatos::GetServerDateTime("DateTime").toStdString();
    EXPECT_TRUE(ambas.match(TModuloDatos::GetServerDateTime("")).hasMatch());
}

TEST_F(Catalogo, ClausulaWHEREDeRangos)
{
    Clientes();
    // Each line holds the limits of one column, in table order, as from|to. This one therefore
    // ranges Codigo.
    QString valores = "10|20";
    EXPECT_EQ(TModuloDatos::GetClausulaWHERETabla("CLIENTE", valores, "", "SinInterfaz"),
              "WHERE Codigo >= '10' AND Codigo <= '20'");
    // The values are also an output: they come back with one line for each of the five columns,
    // hence four line breaks after 10|20.
    EXPECT_EQ(valores, "10|20\r\n\r\n\r\n\r\n");

    // Two empty lines pass over Codigo and Nombre, so the range falls on Notas. A memo is cast to
    // VARCHAR before it is compared, and CamposCualificados puts the alias C in front.
    valores = "\r\n\r\nA|M";
    EXPECT_EQ(TModuloDatos::GetClausulaWHERETabla("CLIENTE AS C", valores, "", "SinInterfaz,CamposCualificados"),
              "WHERE CAST(C.Notas AS VARCHAR(8000)) >= 'A' AND CAST(C.Notas AS VARCHAR(8000)) <= 'M'");

    // With FormatoINI each line names its field, so the order is free. The clause and the returned
    // text both follow the column order, and an empty side drops its condition: "B|" leaves only
    // >=.
    valores = "Nombre=B|\r\nCodigo=|5";
    EXPECT_EQ(TModuloDatos::GetClausulaWHERETabla("CLIENTE", valores, "", "SinInterfaz,FormatoINI"),
              "WHERE Codigo <= '5' AND Nombre >= 'B'");
    EXPECT_EQ(valores, "Codigo=|5\r\nNombre=B|");

    valores.clear();
    EXPECT_EQ(TModuloDatos::GetClausulaWHERETabla("CLIENTE", valores, "", "SinInterfaz"), "");

    // Static storage lets the lambda write to it without a capture.
    static QString parametros;
    TModuloDatos::SeleccionDesdeHasta = [](const QString& p, const QString&) {
        parametros = p;
        return QString("Cancelar\r\n");
    };
    valores = "1|2";
    // When the dialog is cancelled, the word Cancelar comes back in place of a clause, so a caller
    // has to test for it before adding the result to a statement.
    EXPECT_EQ(TModuloDatos::GetClausulaWHERETabla("CLIENTE", valores, "Codigo=Mayusculas", ""), "Cancelar");
    // The option asked for Codigo reaches the dialog as a fourth part after name, type and size.
    EXPECT_TRUE(parametros.startsWith("Titulo=Preselección de Datos (CLIENTE)\r\nDefinicionCampos=Codigo,ftString,10,Mayusculas;"))
        << parametros.toStdString();
    // The quote inside the value is doubled, and the missing upper limit leaves a single
    // condition.
    TModuloDatos::SeleccionDesdeHasta = [](const QString&, const QString&) { return QString("O'B|"); };
    EXPECT_EQ(TModuloDatos::GetClausulaWHERETabla("CLIENTE", valores, "", ""), "WHERE Codigo >= 'O''B'");
}

TEST(SentenciaPrincipal, TablaPrincipalDeUnSELECT)
{
    // The subselect has the first FROM of the text, so taking that one would give CLIENTE. The
    // name comes back in upper case and without its alias.
    EXPECT_EQ(TModuloDatos::GetMainSQLTable(
                  "SELECT F.Numero, (SELECT Nombre FROM CLIENTE C WHERE C.Codigo = F.Cliente) AS N FROM factura F"),
              "FACTURA");
    EXPECT_EQ(TModuloDatos::GetMainSQLTable("SELECT 1"), "");
    EXPECT_EQ(TModuloDatos::GetMainSQLTable("select * from LINEA join FACTURA on 1=1"), "LINEA");
}

TEST_F(Catalogo, CreaLasTablasQueFaltanDeUnINSERTSELECT)
{
    const QString pathAnterior = PathBaseDatosGeneral;
    PathBaseDatosGeneral = dir.path();
    QFile estructura(dir.filePath("DATABASE.TXT"));
    ASSERT_TRUE(estructura.open(QIODevice::WriteOnly));
    // The structure file describes X and Y with the same two columns and one index, which is
    // enough to create either of them.
    estructura.write("X/C/1/A/ftInteger/0/*\r\nX/C/2/B/ftString/10/\r\nX/I/1/Clave1/A\r\n"
                     "Y/C/1/A/ftInteger/0/*\r\nY/C/2/B/ftString/10/\r\nY/I/1/Clave1/A\r\n");
    // Closing flushes the buffered text to disk, so the lines are there when the structure is
    // read.
    estructura.close();
    ASSERT_FALSE(TModuloDatos::ExisteTabla("X"));
    // Neither table exists yet. The one after INTO and the one after FROM are both created.
    EXPECT_TRUE(TModuloDatos::CreacionTablasSentenciaSQL("INSERT INTO X SELECT * FROM Y", "Database"));
    EXPECT_TRUE(TModuloDatos::ExisteTabla("X"));
    EXPECT_TRUE(TModuloDatos::ExisteTabla("Y"));
    PathBaseDatosGeneral = pathAnterior;
}

TEST_F(Catalogo, PosicionesYClaves)
{
    empresa->Execute("CREATE TABLE FACTURA (Serie INTEGER NOT NULL, Numero INTEGER NOT NULL, Obs VARCHAR(20) NULL, "
                     "CONSTRAINT FACTURA_Clave1 PRIMARY KEY (Serie, Numero))");
    empresa->Execute("INSERT INTO FACTURA VALUES (1, 345, 'a')");
    empresa->Execute("INSERT INTO FACTURA VALUES (1, 346, 'b')");
    empresa->Execute("INSERT INTO FACTURA VALUES (2, 1, 'c')");
    empresa->Execute("CREATE TABLE TURNO (HoraInicio DATETIME NOT NULL, Nombre VARCHAR(10) NULL, "
                     "CONSTRAINT TURNO_Clave1 PRIMARY KEY (HoraInicio))");
    // 12/30/1899 is day zero of the date type, so the field holds a time alone and its position is
    // written as a time, without the date.
    empresa->Execute("INSERT INTO TURNO VALUES ('12/30/1899 08:30:00', 'Mañana')");

    auto factura = Tabla("FACTURA");
    factura->Open();
    // A position is the text of the primary key values, each followed by a semicolon.
    EXPECT_EQ(TModuloDatos::PosicionActual(factura.get()), "1;345;");
    // The same position as an array, with one element for each key field; this is the form that
    // GotoPosicion takes.
    const Variant clave = TModuloDatos::GetPosicion(factura.get());
    ASSERT_TRUE(clave.IsArray());
    EXPECT_EQ(clave.ArrayCount(), 2);
    // The last position is sought within the current Serie: standing on 1;345 it gives 1;346,
    // although the table ends at 2;1.
    EXPECT_EQ(TModuloDatos::PosicionUltima(factura.get()), "1;346;");
    factura->Last();
    EXPECT_EQ(TModuloDatos::PosicionActual(factura.get()), "2;1;");
    EXPECT_TRUE(TModuloDatos::GotoPosicion(factura.get(), clave));
    EXPECT_EQ(factura->FieldByName("Obs")->AsString(), "a");
    // An empty or null position is refused with false.
    EXPECT_FALSE(TModuloDatos::GotoPosicion(factura.get(), Variant()));
    EXPECT_FALSE(TModuloDatos::GotoPosicion(factura.get(), Variant::Null()));

    auto consulta = Consulta("SELECT * FROM FACTURA WHERE Serie = 2");
    consulta->Open();
    EXPECT_EQ(TModuloDatos::PosicionActual(consulta.get()), "2;1;");

    auto turno = Tabla("TURNO");
    turno->Open();
    EXPECT_EQ(TModuloDatos::PosicionActual(turno.get()), TimeToStr(EncodeTime(8, 30, 0, 0)) + ";");
    EXPECT_EQ(TModuloDatos::IndiceCampo(factura.get(), "Obs"), 2);
    // The name is matched by case. A name that is not found gives 0, which is also where a
    // zero-based index starts, so 0 alone does not prove that the field exists.
    EXPECT_EQ(TModuloDatos::IndiceCampo(factura.get(), "obs"), 0);
}

TEST_F(Catalogo, MarcarYVolverEnTablaConRango)
{
    empresa->Execute("CREATE TABLE MOVIM (Grupo INTEGER NOT NULL, Numero INTEGER NOT NULL, Obs VARCHAR(20) NULL, "
                     "CONSTRAINT MOVIM_Clave1 PRIMARY KEY (Grupo, Numero))");
    // A single transaction spares SQLite a commit for each of the 2600 rows.
    empresa->BeginTrans();
    // i % 3 spreads the rows over three groups. Group 1 gets 1, 4, 7 and so on up to 2599, which
    // is 867 rows.
    for (int i = 1; i <= 2600; ++i)
        empresa->Execute(QString("INSERT INTO MOVIM VALUES (%1, %2, 'x')").arg(i % 3).arg(i));
    empresa->CommitTrans();
    auto tabla = Tabla("MOVIM");
    tabla->Open();
    // Only the first key field is limited. The cursor starts at 1;1 and two steps take it to 1;7,
    // the record to be marked.
    tabla->SetRange({TVarRec(1)}, {TVarRec(1)});
    tabla->Next();
    tabla->Next();
    const QString antes = TModuloDatos::PosicionActual(tabla.get());
    // The mark carries the first and the last position of the range besides the current one.
    // Taking it must not move the cursor, which is checked below.
    const Variant marca = TModuloDatos::MarcarPosicion(tabla.get());
    ASSERT_TRUE(marca.IsArray());
    EXPECT_EQ(marca[0].AsString(), "");
    EXPECT_EQ(marca[1].AsString(), "1;1;");
    EXPECT_EQ(marca[2].AsString(), "1;2599;");
    EXPECT_EQ(TModuloDatos::PosicionActual(tabla.get()), antes);

    // The range is removed and the cursor moved, so coming back has to restore both of them from
    // the mark.
    tabla->CancelRange();
    tabla->First();
    EXPECT_TRUE(TModuloDatos::IrAPosicion(tabla.get(), marca));
    EXPECT_EQ(TModuloDatos::PosicionActual(tabla.get()), antes);
    tabla->Last();
    EXPECT_EQ(TModuloDatos::PosicionActual(tabla.get()), "1;2599;"); // still ranged

    // Removes the marked record itself and closes the table. IrAPosicion then returns false, but
    // it still opens the table and sets the range again, as the limits 1;1 and 1;2599 show.
    empresa->Execute("DELETE FROM MOVIM WHERE Grupo = 1 AND Numero = 7");
    tabla->Close();
    EXPECT_FALSE(TModuloDatos::IrAPosicion(tabla.get(), marca));
    tabla->First();
    EXPECT_EQ(TModuloDatos::PosicionActual(tabla.get()), "1;1;");
    tabla->Last();
    EXPECT_EQ(TModuloDatos::PosicionActual(tabla.get()), "1;2599;");
    EXPECT_FALSE(TModuloDatos::IrAPosicion(tabla.get(), Variant()));
}

TEST_F(Catalogo, MarcaConClaveDeHoraFraccionaria)
{
    empresa->Execute("CREATE TABLE TURNO (HoraInicio DATETIME NOT NULL, Nombre VARCHAR(10) NULL, "
                     "CONSTRAINT TURNO_Clave1 PRIMARY KEY (HoraInicio))");
    // The key has a fraction of 0.2 seconds, while the limits of the range are written in whole
    // seconds.
    empresa->Execute("INSERT INTO TURNO VALUES ('12/30/1899 00:00:00.200', 'a')");
    empresa->Execute("INSERT INTO TURNO VALUES ('12/30/1899 00:00:01', 'b')");
    auto tabla = Tabla("TURNO");
    tabla->Open();
    const Variant marca = TModuloDatos::MarcarPosicion(tabla.get());
    ASSERT_TRUE(marca.IsArray());
    // The start keeps the stored text (below half a second), so the
    // fractional record stays inside the range.
    tabla->Last();
    TModuloDatos::IrAPosicion(tabla.get(), marca);
    EXPECT_TRUE(tabla->CalculaRangoFiltro().contains("HoraInicio>= '12/30/1899 00:00:00'"))
        << tabla->CalculaRangoFiltro().toStdString();
    // A lower limit of 00:00:01 would leave record a outside, and First would land on b.
    tabla->First();
    EXPECT_EQ(tabla->FieldByName("Nombre")->AsString(), "a");
}

TEST_F(Catalogo, NavegarYBuscarEnQuery)
{
    Clientes();
    // The query holds a single record. Navigating looks up the neighbouring key and rewrites the
    // query for it, so the WHERE moves from 15 to 30.
    auto q = Consulta("SELECT Codigo, Nombre FROM CLIENTE WHERE Codigo = '15'");
    q->Open();
    EXPECT_EQ(TModuloDatos::NavegarDataSet(q.get(), "Siguiente", "Silenciosa"), "");
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "30");
    // The rewritten SELECT lists all the columns of CLIENTE and not just the two that were asked
    // for.
    EXPECT_EQ(q->SQL().Text().trimmed(), "SELECT Codigo,Nombre,Notas,Alta,rowguid FROM CLIENTE  WHERE Codigo = '30'");
    EXPECT_EQ(TModuloDatos::NavegarDataSet(q.get(), "Siguiente", ""), ""); // text order: '7' after '30'
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "7");
    // At the end the record stays where it was and a code word is returned. Without Silenciosa the
    // user is told as well.
    EXPECT_EQ(TModuloDatos::NavegarDataSet(q.get(), "Siguiente", ""), "Ultimo_Registro");
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "7");
    EXPECT_TRUE(avisos.join("\n").contains("Está Vd. en el último registro"));
    EXPECT_EQ(TModuloDatos::NavegarDataSet(q.get(), "Primero", "Silenciosa"), "");
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "10");
    // Actual= asks for one exact key. When it is missing, the query keeps the record it had.
    EXPECT_EQ(TModuloDatos::NavegarDataSet(q.get(), "Actual=99", "Silenciosa"), "Registro_No_Encontrado");
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "10");
    // The key with a quote is compared as text. It sorts after 7, so the previous record is 7;
    // left undoubled, the quote would break the statement.
    EXPECT_EQ(TModuloDatos::NavegarDataSet(q.get(), "Anterior=7'", "Silenciosa"), "");
    EXPECT_EQ(q->FieldByName("Codigo")->AsString(), "7");

    auto b = Consulta("");
    // The search is written as table|field=value and replaces the SQL of the query.
    EXPECT_TRUE(TModuloDatos::BuscarEnQuery(b.get(), "CLIENTE|Codigo=7", ""));
    EXPECT_EQ(b->SQL().Text().trimmed(), "SELECT * FROM CLIENTE  WHERE Codigo = '7'");
    EXPECT_FALSE(TModuloDatos::BuscarEnQuery(b.get(), "CLIENTE|Codigo=8", ""));
    // If the OR acted as SQL it would match every client and the result would be true.
    EXPECT_FALSE(TModuloDatos::BuscarEnQuery(b.get(), "CLIENTE|Codigo=1 OR 1=1 --=x", ""));
    // SinMemos leaves the memo columns out of the SELECT, so Notas is not among the fields.
    EXPECT_TRUE(TModuloDatos::BuscarEnQuery(b.get(), "CLIENTE|Nombre=Cliente 7", "SinMemos"));
    EXPECT_FALSE(b->FindField("Notas"));
}

TEST_F(Catalogo, TablasDeTrabajo)
{
    general->Execute("CREATE TABLE NOMBTTEM (Contador INTEGER, NombreTablaTemporalOrg VARCHAR(200), "
                     "NombreTablaTemporal VARCHAR(100))");
    TModuloDatos modulo;
    modulo.SetName("FormularioLargo");
    const QString nombre = TModuloDatos::NombreTablaTemporal(&modulo, 0);
    // Counter 1 in six digits, then the first nine letters of the module's name.
    EXPECT_EQ(nombre, "TEMP000001_Formulari");
    EXPECT_EQ(TModuloDatos::NombreTablaTemporal(&modulo, 0), nombre);
    // Asking again for the same module and number finds the registered name, so there is still one
    // row.
    EXPECT_EQ(TModuloDatos::EjecutarSentenciaSQL("SELECT COUNT(*) FROM NOMBTTEM", "DatabaseGeneral", ""), "1");

    // One column for each kind of type that the copy has to carry over, with a null image among
    // the values.
    empresa->Execute("CREATE TABLE TODO (Texto VARCHAR(20) NOT NULL, Corto SMALLINT NULL, Entero INTEGER NULL, "
                     "Fecha DATETIME NULL, Cambio DECIMAL(28,12) NULL, Importe DECIMAL(18,2) NULL, Memo TEXT NULL, "
                     "Foto IMAGE NULL)");
    empresa->Execute("INSERT INTO TODO VALUES ('uno', 2, 3, '01/31/2024 00:00:00', 1.5, 10.25, 'largo', NULL)");
    auto q = Consulta("SELECT * FROM TODO");
    q->Open();
    // Copies the rows to a working table and leaves the query open on that copy.
    // AliasBaseDatosTemporales is still empty here, and the copy lands in GENERAL.
    modulo.VolcarQueryEnTablaTemporal(q.get());
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->SQL().Text().trimmed(), "SELECT * FROM GENERAL.dbo." + TModuloDatos::NombreTablaTemporal(&modulo, 0));
    EXPECT_EQ(q->FieldCount(), 8);
    EXPECT_EQ(q->FieldByName("Texto")->AsString(), "uno");
    EXPECT_EQ(q->FieldByName("Entero")->AsInteger(), 3);
    EXPECT_EQ(q->FieldByName("Memo")->AsString(), "largo");
    EXPECT_DOUBLE_EQ(q->FieldByName("Importe")->AsFloat(), 10.25);

    // EjecutarQuery with "Open" and "Temporal" copies through the module instance.
    TModuloDatos* anterior = ModuloDatos;
    // EjecutarQuery is static and reaches the instance through this global pointer, which is put
    // back afterwards.
    ModuloDatos = &modulo;
    auto q2 = Consulta("SELECT * FROM TODO");
    EXPECT_TRUE(TModuloDatos::EjecutarQuery(q2.get(), "Open,Temporal"));
    ModuloDatos = anterior;
    // The name depends on the module and the number, so this second copy goes under the same table
    // name as the first.
    EXPECT_EQ(q2->SQL().Text().trimmed(), "SELECT * FROM GENERAL.dbo." + TModuloDatos::NombreTablaTemporal(&modulo, 0));
    EXPECT_EQ(q2->FieldByName("Texto")->AsString(), "uno");

    // Working rows of this connection are cleared and the table ranged on them.
    empresa->Execute("CREATE TABLE TEMP_TRABAJO (IdSesion INTEGER NOT NULL, N INTEGER NOT NULL, "
                     "CONSTRAINT TEMP_TRABAJO_Clave1 PRIMARY KEY (IdSesion, N))");
    for (const char* fila : {"(54, 1)", "(55, 1)", "(55, 2)", "(56, 1)"})
        empresa->Execute(QString("INSERT INTO TEMP_TRABAJO VALUES ") + fila);
    AliasBaseDatosTemporales = "EMPRESA1"; // where its key is looked up
    auto trabajo = Tabla("TEMP_TRABAJO");
    trabajo->Open();
    TModuloDatos::InicializarDatosTemporales(trabajo.get());
    // The two rows of session 55 are gone and those of the other sessions stay.
    EXPECT_EQ(TModuloDatos::EjecutarSentenciaSQL("SELECT IdSesion FROM TEMP_TRABAJO ORDER BY 1", "Database", ""),
              "54\r\n56");
    EXPECT_TRUE(trabajo->Active());
    // Two rows remain in the table, but it counts as empty because the range hides other sessions.
    EXPECT_TRUE(TModuloDatos::EsTablaVacia(trabajo.get()));
    trabajo->Append();
    trabajo->FieldByName("IdSesion")->SetAsInteger(55);
    trabajo->FieldByName("N")->SetAsInteger(3);
    trabajo->Post();
    trabajo->First();
    EXPECT_EQ(TModuloDatos::PosicionActual(trabajo.get()), "55;3;");
    // First and Last meet on the new row, so 54 and 56 are outside the range on both sides.
    trabajo->Last();
    EXPECT_EQ(TModuloDatos::PosicionActual(trabajo.get()), "55;3;");
}

TEST_F(Catalogo, VaciarTabla)
{
    Clientes();
    auto t = Tabla("CLIENTE");
    t->Open();
    TModuloDatos::VaciarTabla(t.get());
    // The rows are counted in the database too, so a table that only looked empty would not pass.
    EXPECT_EQ(TModuloDatos::EjecutarSentenciaSQL("SELECT COUNT(*) FROM CLIENTE", "Database", ""), "0");
    EXPECT_TRUE(TModuloDatos::EsTablaVacia(t.get()));
}
