// The structure update of tables on a general and two company catalogs of the
// embedded engine: rebuilding keeps rows under mapped names, drops columns,
// renumbers identities, leaves a table whose copy fails as it was, creates
// missing tables where they belong, and the dated adjustment statements.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/RutinasSQL.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/tools/GENEACTS.h"
#include "platform/db/DbSession.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Calls the rebuild and creation routines of TfGENEACTS directly, without its buttons, on catalogs
// GENERAL, EMP1 and EMP2 made anew for each test in a temporary folder. ArchivoCfg holds the
// wanted structure and ListaMapeado the column renames; a test adjusts them, picks tables, runs
// the routines and reads the outcome back through Filas and the form's Errores and Progreso lists.
// The connection uses a provider that notes every statement in this list before the SQLite engine
// runs it, which lets one test compare the exact sequence of a rebuild.
QStringList enviadas;

// Sits between the connection and the SQLite session as a recorder; results and errors of the base
// class pass through unchanged.
class SesionTraza : public SqliteDbSession {
public:
    void Open(const TConnectionParams& params) override
    {
        TConnectionParams p = params;
        // The connection string names the recording provider. The parameters are const, so a copy
        // is given the plain SQLite name before the base class opens it.
        p.ConnectionString.replace("Provider=SQLiteTrazaActs", "Provider=SQLite");
        SqliteDbSession::Open(p);
    }
    SqlResult Execute(const QString& sql, const std::vector<SqlParam>& params, int timeout) override
    {
        // Noted before it runs, so a statement that fails is in the list too.
        enviadas << sql;
        return SqliteDbSession::Execute(sql, params, timeout);
    }
};

QStringList avisos;
void Anotar(const QString& Tipo, const QString& Texto, const QString&, QString& Respuesta)
{
    avisos << Tipo + u'|' + Texto;
    Respuesta.clear();
}

// EMPRESA is a general table, IDIOMA lives everywhere, the rest in companies.
const char* const kEstructura =
    "EMPRESA/D/|20240101\r\n"
    "EMPRESA/C/1/Codigo/ftInteger/0/*\r\n"
    "EMPRESA/C/2/Nombre/ftString/40/\r\n"
    "EMPRESA/I/1/<Primary>/Codigo\r\n"
    "IDIOMA/D/|20240101\r\n"
    "IDIOMA/C/1/Codigo/ftString/3/*\r\n"
    "IDIOMA/C/2/Nombre/ftString/30/\r\n"
    "IDIOMA/I/1/<Primary>/Codigo\r\n"
    "ARTICULO/D/|20240101\r\n"
    "ARTICULO/C/1/Id/ftAutoInc/0/*\r\n"
    "ARTICULO/C/2/Codigo/ftString/10/\r\n"
    "ARTICULO/C/3/Denominacion/ftString/40/\r\n"
    "ARTICULO/I/1/<Primary>/Id\r\n"
    "ARTICULO/I/2/Clave2/Codigo\r\n"
    "ARTICULO/SQL/1/20240105/UPDATE ARTICULO SET Codigo = Codigo + '$SEPARADOR$N'\r\n"
    "ARTICULO/SQL/2/231231/UPDATE ARTICULO SET Codigo = Codigo + '$SEPARADOR$V'\r\n"
    "CLIENTE/D/|20240101\r\n"
    "CLIENTE/C/1/Codigo/ftInteger/0/*\r\n"
    "CLIENTE/C/2/Nombre/ftString/40/\r\n"
    "CLIENTE/I/1/<Primary>/Codigo\r\n";

// Gives each test the same starting point: EMPRESA in GENERAL, ARTICULO and IDIOMA in EMP1, and an
// empty EMP2. The tables differ on purpose from kEstructura, so a rebuild has columns to add,
// widen, rename and drop.
class ActualizacionTablas : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Declared after dir and before acts. Members are destroyed in reverse order, so acts, which
    // holds a pointer to the connection, goes first, then the connection, and the folder with the
    // database files last.
    TADOConnection conexion;
    TfGENEACTS acts;
    TServicioMensaje servicioAnterior = nullptr;
    QString aliasAnterior;

    void SetUp() override
    {
        RegisterDbProvider(QStringLiteral("SQLiteTrazaActs"), [] { return std::unique_ptr<TDbSession>(new SesionTraza); });
        servicioAnterior = ServicioMensaje;
        ServicioMensaje = Anotar;
        aliasAnterior = AliasBaseDatosGeneral;
        AliasBaseDatosGeneral = QStringLiteral("GENERAL");
        avisos.clear();
        ASSERT_TRUE(dir.isValid());
        // The three catalogs do not exist yet, so the first connection is to master. It is closed
        // before the string changes and reopened on GENERAL, the catalog the tests start from.
        conexion.SetConnectionString(Texto(QStringLiteral("master")));
        conexion.Open();
        for (const char* bd : {"GENERAL", "EMP1", "EMP2"})
            conexion.Execute(QStringLiteral("CREATE DATABASE ") + QLatin1String(bd));
        conexion.Close();
        conexion.SetConnectionString(Texto(QStringLiteral("GENERAL")));
        conexion.Open();
        Ejecutar("GENERAL", "CREATE TABLE EMPRESA (Codigo INTEGER NOT NULL PRIMARY KEY, Nombre VARCHAR(20))"
                            " INSERT INTO EMPRESA VALUES (1, 'Uno') INSERT INTO EMPRESA VALUES (2, 'Dos')");
        // EMP1: a column to rename, one to drop, identities to renumber
        Ejecutar("EMP1", "CREATE TABLE ARTICULO (Id INTEGER IDENTITY(1,1) NOT NULL, Codigo VARCHAR(10), "
                         "Descripcion VARCHAR(40), Obsoleto INTEGER, CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Id))"
                         " INSERT INTO ARTICULO (Codigo, Descripcion, Obsoleto) VALUES ('A', 'Alfa', 1)"
                         " INSERT INTO ARTICULO (Codigo, Descripcion, Obsoleto) VALUES ('X', 'Borrado', 1)"
                         " INSERT INTO ARTICULO (Codigo, Descripcion, Obsoleto) VALUES ('B', 'Beta', 0)"
                         " INSERT INTO ARTICULO (Codigo, Descripcion, Obsoleto) VALUES ('Y', 'Borrado', 1)"
                         " INSERT INTO ARTICULO (Codigo, Descripcion, Obsoleto) VALUES ('C', 'Gamma', 0)"
                         " DELETE FROM ARTICULO WHERE Codigo IN ('X', 'Y')");
        // This IDIOMA lacks the Nombre column of kEstructura, so its rebuild has to add one while
        // keeping the row 'ES'.
        Ejecutar("EMP1", "CREATE TABLE IDIOMA (Codigo VARCHAR(3) NOT NULL PRIMARY KEY) "
                         "INSERT INTO IDIOMA VALUES ('ES')");
        acts.Conexion = &conexion;
        // the dated statements only where a case asks for them
        acts.AjustarSentenciasSQL->SetChecked(false);
        acts.BaseDatosGeneral = QStringLiteral("GENERAL");
        acts.ArchivoCfg = QString::fromUtf8(kEstructura);
        // Each entry reads table=old column,new column. The note in parentheses does not stop the
        // first from applying: the values of Descripcion arrive in Denominacion. The second leads
        // to Apellidos, a column kEstructura does not have.
        acts.ListaMapeado = {QStringLiteral("(*Version 5) ARTICULO=Descripcion,Denominacion"),
                             QStringLiteral("CLIENTE=Nombre,Apellidos")};
        // Emptied last, so that the statements of this preparation do not count among those of the
        // test.
        enviadas.clear();
    }
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        AliasBaseDatosGeneral = aliasAnterior;
    }

    QString Texto(const QString& catalogo) const
    {
        // Both values go in with one arg call, which makes a single pass, so a percent sign in the
        // folder's path is not taken for a place marker.
        return QStringLiteral("Provider=SQLiteTrazaActs;User ID=sa;Password=;Initial Catalog=%1;Data Source=%2")
            .arg(catalogo, dir.path());
    }
    void Ejecutar(const char* bd, const char* sql)
    {
        // One connection serves all the catalogs, so each batch names its own with USE and does
        // not depend on where the previous one left off.
        conexion.Execute(QStringLiteral("USE ") + QLatin1String(bd) + QStringLiteral("; ") + QString::fromUtf8(sql));
    }
    // Rows as "a|b" lines, or the error text.
    QString Filas(const QString& bd, const QString& sql)
    {
        try {
            // Goes through the recording session, so these reads are added to enviadas as well; a
            // test that compares that list must do so before calling Filas.
            const SqlResult r = conexion.Session()->Execute(QStringLiteral("USE ") + bd + QStringLiteral("; ") + sql, {}, 0);
            QStringList filas;
            for (const SqlRow& fila : r.Rows) {
                QStringList campos;
                for (const Variant& v : fila)
                    campos << (v.IsNull() ? QStringLiteral("NULL") : v.AsString());
                filas << campos.join(u'|');
            }
            return filas.join(u'\n');
        } catch (const Exception& e) {
            // Returned as text instead of thrown, so a query on a missing table or column shows up
            // as a failed comparison carrying the engine's message, and the remaining cases still
            // run.
            return QStringLiteral("ERROR ") + e.Message();
        }
    }
    // Runs both routines on every catalog with the same table selection, leaving it to them to
    // decide which tables belong in which catalog.
    void Todo()
    {
        for (const char* bd : {"GENERAL", "EMP1", "EMP2"}) {
            acts.EjecutarActualizacionTablas(QLatin1String(bd));
            acts.EjecutarCreacionTablas(QLatin1String(bd));
        }
    }
};

TEST_F(ActualizacionTablas, RebuildsAndCreatesEveryTableWhereItBelongs)
{
    acts.TablasSeleccionadas = {"EMPRESA", "IDIOMA", "ARTICULO", "CLIENTE"};
    Todo();
    EXPECT_TRUE(acts.Errores.isEmpty()) << acts.Errores.join(u'\n').toStdString();
    struct Caso {
        const char* bd;
        const char* consulta;
        const char* filas;
    };
    // The order matters, because one case inserts a row. EMP1 starts with the identities 1, 3 and
    // 5, since 2 and 4 were deleted; the rebuild makes them 1, 2 and 3, and the row 'D' inserted
    // afterwards gets 4. The first case would see that row if it came later.
    const Caso casos[] = {
        // the mapped column keeps its values, the unknown one is gone, the identity renumbered
        {"EMP1", "SELECT Id, Codigo, Denominacion FROM ARTICULO ORDER BY Id", "1|A|Alfa\n2|B|Beta\n3|C|Gamma"},
        {"EMP1", "SELECT COUNT(*) FROM syscolumns c JOIN sysobjects o ON c.id = o.id WHERE o.name = 'ARTICULO'", "3"},
        {"EMP1", "SELECT COUNT(*) FROM syscolumns c JOIN sysobjects o ON c.id = o.id "
                 "WHERE o.name = 'ARTICULO' AND c.name IN ('Descripcion', 'Obsoleto')", "0"},
        // the new identity goes on from the copied rows
        {"EMP1", "INSERT INTO ARTICULO (Codigo) VALUES ('D') SELECT MAX(Id) FROM ARTICULO", "4"},
        // the key and the index under the table's own names; no working table left
        {"EMP1", "SELECT name FROM sysindexes WHERE id = OBJECT_ID('ARTICULO') AND name LIKE 'ARTICULO%' ORDER BY name",
         "ARTICULO_Clave1\nARTICULO_Clave2"},
        {"EMP1", "SELECT COUNT(*) FROM sysobjects WHERE name LIKE 'TEMP%'", "0"},
        {"EMP1", "SELECT Codigo FROM IDIOMA", "ES"},
        // missing tables made by the rebuild or the creation
        {"EMP2", "SELECT name FROM sysobjects WHERE xtype = 'U' ORDER BY name", "ARTICULO\nCLIENTE\nIDIOMA"},
        {"GENERAL", "SELECT name FROM sysobjects WHERE xtype = 'U' ORDER BY name", "EMPRESA\nIDIOMA"},
        {"GENERAL", "SELECT Codigo, Nombre FROM EMPRESA ORDER BY Codigo", "1|Uno\n2|Dos"},
        // the general table's new length
        {"GENERAL", "SELECT length FROM syscolumns WHERE id = OBJECT_ID('EMPRESA') AND name = 'Nombre'", "40"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.consulta);
        EXPECT_EQ(Filas(QLatin1String(c.bd), QString::fromUtf8(c.consulta)), QString::fromUtf8(c.filas));
    }
    // All four tables were selected for all three catalogs, so the progress lines show that a
    // company skips the general table and the general catalog skips a company table.
    EXPECT_TRUE(acts.Progreso.contains("...Actualizando la Tabla EMP1:ARTICULO"));
    EXPECT_FALSE(acts.Progreso.contains("...Actualizando la Tabla EMP1:EMPRESA"));
    EXPECT_FALSE(acts.Progreso.contains("...Actualizando la Tabla GENERAL:ARTICULO"));
}

TEST_F(ActualizacionTablas, ACopyThatFailsLeavesTheTableAsItWas)
{
    // the new key is Nombre, which the rows repeat
    acts.ArchivoCfg.replace("CLIENTE/C/1/Codigo/ftInteger/0/*", "CLIENTE/C/1/Codigo/ftInteger/0/");
    // The asterisk at the end of a column line marks a key column. Moving it from Codigo to Nombre
    // makes the two 'Pepe' rows collide when they are copied to the working table.
    acts.ArchivoCfg.replace("CLIENTE/C/2/Nombre/ftString/40/", "CLIENTE/C/2/Nombre/ftString/40/*");
    // The default mapping would send Nombre to Apellidos; without it the column keeps its name and
    // the copy meets the repeated key.
    acts.ListaMapeado.clear();
    Ejecutar("EMP2", "CREATE TABLE CLIENTE (Codigo INTEGER NOT NULL PRIMARY KEY, Nombre VARCHAR(20)) "
                     "INSERT INTO CLIENTE VALUES (1, 'Pepe') INSERT INTO CLIENTE VALUES (2, 'Pepe')");
    // CLIENTE comes first so that its failure precedes ARTICULO. EMP2 has no ARTICULO at this
    // point, so finding one afterwards shows that the run went on.
    acts.TablasSeleccionadas = {"CLIENTE", "ARTICULO"};
    acts.EjecutarActualizacionTablas("EMP2");
    ASSERT_FALSE(acts.Errores.isEmpty());
    EXPECT_TRUE(acts.Progreso.contains("...Deshaciendo transacción en EMP2: CLIENTE"));
    EXPECT_EQ(Filas("EMP2", "SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo"), "1|Pepe\n2|Pepe");
    // Still 20 and not the 40 of kEstructura: this is the old table itself, not a rebuilt one
    // holding the same rows.
    EXPECT_EQ(Filas("EMP2", "SELECT length FROM syscolumns WHERE id = OBJECT_ID('CLIENTE') AND name = 'Nombre'"), "20");
    EXPECT_EQ(Filas("EMP2", "SELECT COUNT(*) FROM sysobjects WHERE name LIKE 'TEMP%'"), "0");
    // the next table is still rebuilt
    EXPECT_EQ(Filas("EMP2", "SELECT COUNT(*) FROM sysobjects WHERE name = 'ARTICULO'"), "1");
}

TEST_F(ActualizacionTablas, DatedStatementsRunFromTheChosenDate)
{
    struct Caso {
        const char* desde;
        const char* codigos;
    };
    // The statements are dated 5 January 2024 (N) and, with a two-digit year, 31 December 2023
    // (V). From 01/01/2024 only N runs, giving A/N. Without a usable date both run, N first
    // although V is older, so A becomes A/N and then A/N/V. $SEPARADOR$ turns into the slash that
    // otherwise divides the fields of a line.
    const Caso casos[] = {
        {"Inicio", "A/N/V"}, // both, in the file's order
        {"01/01/2024", "A/N"}, // only the one of 2024
        {"no es fecha", "A/N/V"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.desde);
        // Made again for each case, because the statements append to Codigo and a second run would
        // build on the first one's result.
        Ejecutar("EMP1", "IF OBJECT_ID('ARTICULO', 'U') IS NOT NULL DROP TABLE ARTICULO "
                         "CREATE TABLE ARTICULO (Codigo VARCHAR(10)) INSERT INTO ARTICULO VALUES ('A')");
        acts.AjustarSentenciasSQL->SetChecked(true);
        acts.ActualizarDesdeFechaSQL->SetText(QString::fromUtf8(c.desde));
        acts.TablasSeleccionadas = {"ARTICULO"};
        acts.EjecutarActualizacionTablas("EMP1");
        EXPECT_EQ(Filas("EMP1", "SELECT Codigo FROM ARTICULO"), QString::fromUtf8(c.codigos));
    }
    EXPECT_TRUE(acts.Errores.isEmpty()) << acts.Errores.join(u'\n').toStdString();
}

TEST_F(ActualizacionTablas, DateTextsOfAdjustmentLines)
{
    struct Caso {
        const char* texto;
        QDate fecha;
        bool aviso;
    };
    // Eight digits are year, month and day, and further ones are ignored. Six have a two-digit
    // year: 24 gives 2024 and 99 gives 1999. Five have a one-digit year: 4 gives 2004. Four
    // digits, month 13 and empty text give 30 December 1899, day zero of TDateTime, together with
    // a warning.
    const Caso casos[] = {
        {"20240105", QDate(2024, 1, 5), false},   {"2024010599", QDate(2024, 1, 5), false},
        {"240105", QDate(2024, 1, 5), false},     {"990105", QDate(1999, 1, 5), false},
        {"40105", QDate(2004, 1, 5), false},      {"90105", QDate(2009, 1, 5), false},
        {"2401", QDate(1899, 12, 30), true},      {"20241340", QDate(1899, 12, 30), true},
        {"", QDate(1899, 12, 30), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        avisos.clear();
        EXPECT_EQ(acts.FechaLineaSQL(QString::fromUtf8(c.texto)), c.fecha);
        EXPECT_EQ(avisos, c.aviso ? QStringList{QStringLiteral("A|El formato de la fecha ") + c.texto +
                                                QStringLiteral(" es incorrecto")}
                                  : QStringList());
    }
}

TEST_F(ActualizacionTablas, UserFieldsReachTheCreatedAndTheRebuiltTables)
{
    // The user fields of every company are read from this table in GENERAL. SetUp does not create
    // it, so the other tests also show that the routines work without it.
    Ejecutar("GENERAL", "CREATE TABLE CAMPOUSR (NombreTabla VARCHAR(20), OrdenCampo INTEGER, NombreCampo VARCHAR(20), "
                        "TipoCampo VARCHAR(20), LongitudCampo INTEGER) "
                        "INSERT INTO CAMPOUSR VALUES ('CLIENTE', 1, 'Zona', 'Alfanumerico', 8) "
                        "INSERT INTO CAMPOUSR VALUES ('ARTICULO', 1, 'Color', 'Alfanumerico', 5)");
    acts.EjecutarCreacionTablas("EMP2");
    acts.TablasSeleccionadas = {"ARTICULO"};
    acts.EjecutarActualizacionTablas("EMP1");
    EXPECT_TRUE(acts.Errores.isEmpty()) << acts.Errores.join(u'\n').toStdString();
    EXPECT_EQ(Filas("EMP2", "SELECT length FROM syscolumns WHERE id = OBJECT_ID('CLIENTE') AND name = 'Zona'"), "8");
    EXPECT_EQ(Filas("EMP1", "SELECT length FROM syscolumns WHERE id = OBJECT_ID('ARTICULO') AND name = 'Color'"), "5");
    // The rows survive although Color exists neither in the old table nor in kEstructura.
    EXPECT_EQ(Filas("EMP1", "SELECT Codigo, Denominacion FROM ARTICULO ORDER BY Codigo"), "A|Alfa\nB|Beta\nC|Gamma");
}

TEST_F(ActualizacionTablas, AnExistenceQueryThatFailsIsAnErrorNotATable)
{
    // No catalog has this name, so even asking whether a table exists fails. That must be
    // reported, and not be taken as "the table is missing, create it".
    acts.EjecutarCreacionTablas("NOEXISTE");
    EXPECT_FALSE(acts.Errores.isEmpty());
    EXPECT_FALSE(acts.Progreso.contains("...Creando la Tabla CLIENTE"));
}

TEST_F(ActualizacionTablas, TheStatementsOfARebuild)
{
    acts.TablasSeleccionadas = {"ARTICULO"};
    acts.EjecutarActualizacionTablas("EMP1");
    QStringList cambios;
    for (const QString& s : enviadas)
        if (!s.contains("SYSCOLUMNS") && !s.contains("ReplicationObjects") && !s.contains("CAMPOUSR"))
            cambios << s;
    // Everything lies within one transaction, and both tables are counted before the old one is
    // dropped. Id is absent from the INSERT, which is why the identities are renumbered. The
    // working table's key is renamed along with it, and the second index is created only once the
    // final name is free. Joining the lines into one string lets a failure show the differing
    // line.
    EXPECT_EQ(cambios.join("\n").toStdString(),
              (QStringList{
                  "USE [EMP1]; BEGIN TRANSACTION",
                  "USE [EMP1]; IF OBJECT_ID('TEMP_ARTICULO', 'U') IS NOT NULL DROP TABLE TEMP_ARTICULO",
                  "USE [EMP1]; CREATE TABLE dbo.TEMP_ARTICULO (Id INTEGER IDENTITY(1,1), Codigo VARCHAR(10) DEFAULT '' "
                  "NULL, Denominacion VARCHAR(40) DEFAULT '' NULL, CONSTRAINT TEMP_ARTICULO_Clave1 PRIMARY KEY (Id))",
                  "USE [EMP1]; INSERT INTO TEMP_ARTICULO ([Codigo], [Denominacion])  SELECT [Codigo], [Descripcion] "
                  "FROM ARTICULO",
                  "USE [EMP1];   SELECT COUNT(*) FROM ARTICULO",
                  "USE [EMP1];   SELECT COUNT(*) FROM TEMP_ARTICULO",
                  "USE [EMP1]; DROP TABLE ARTICULO",
                  "USE [EMP1]; EXEC sp_rename 'TEMP_ARTICULO', 'ARTICULO'",
                  "USE [EMP1]; EXEC sp_rename 'TEMP_ARTICULO_Clave1', 'ARTICULO_Clave1'",
                  "USE [EMP1]; CREATE INDEX ARTICULO_Clave2  ON ARTICULO (Codigo) ",
                  "USE [EMP1]; COMMIT TRANSACTION",
              }
                   .join("\n")
                   .toStdString()));
}

} // namespace
