// The update's last phases on the embedded engine: the product's SQL objects
// of the command scripts made again where they belong, and the access-log
// triggers writing REGACCES rows for real.
#include "genew/common/RutinasMensajes.h"
#include "genew/common/VariablesGlobales.h"
#include "genew/tools/GENEACTS.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/TCheckBox.h"
#include "platform/ui/TEdit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Stands in for ServicioMensaje during the tests. It shows nothing and leaves Respuesta empty, so
// a message raised by the engine neither waits for a user nor carries an old answer back.
void Callar(const QString&, const QString&, const QString&, QString& Respuesta) { Respuesta.clear(); }

// The structure script shared by the fixture and the golden-file test. In a C line the fields
// after the position are name, type and size, and the final asterisk stands on the columns that
// the table's <Primary> index names: PEDIDO has it on Serie and Numero, and its index line reads
// Serie;Numero. These tables must stay in step with the CREATE TABLE statements in SetUp, because
// the triggers are built from this text but run on those tables.
const char* const kEstructura =
    "EMPRESA/D/|20240101\r\n"
    "EMPRESA/C/1/Codigo/ftSmallint/0/*\r\n"
    "EMPRESA/C/2/Nombre/ftString/40/\r\n"
    "EMPRESA/I/1/<Primary>/Codigo\r\n"
    "PEDIDO/D/|20240101\r\n"
    "PEDIDO/C/1/Serie/ftString/3/*\r\n"
    "PEDIDO/C/2/Numero/ftInteger/0/*\r\n"
    "PEDIDO/C/3/Fecha/ftDateTime/0/\r\n"
    "PEDIDO/C/4/HoraInicio/ftDateTime/0/\r\n"
    "PEDIDO/C/5/Importe/ftBCD/0/\r\n"
    "PEDIDO/C/6/Notas/ftMemo/10/\r\n"
    "PEDIDO/C/7/Cliente/ftString/10/\r\n"
    "PEDIDO/I/1/<Primary>/Serie;Numero\r\n"
    "AGENTE/D/|20240101\r\n"
    "AGENTE/C/1/Codigo/ftInteger/0/*\r\n"
    "AGENTE/C/2/Nombre/ftString/40/\r\n"
    "AGENTE/I/1/<Primary>/Codigo\r\n"
    "REGACCES/D/0/|15/06/2025\r\n"
    "REGACCES/C/1/NombreTabla/ftString/30/\r\n"
    "REGACCES/C/2/ClaveTabla/ftString/255/\r\n"
    "REGACCES/C/3/CodigoUsuario/ftString/100/\r\n"
    "REGACCES/C/4/Fecha/ftDateTime/0/\r\n"
    "REGACCES/C/5/Datos/ftMemo/10/\r\n"
    "REGACCES/C/6/Accion/ftString/10/\r\n"
    "REGACCES/C/7/Aplicacion/ftString/30/\r\n"
    "REGACCES/C/8/IdRegistro/ftAutoInc/0/*\r\n"
    "REGACCES/I/1/<Primary>/IdRegistro\r\n";

// Gives each test its own folder with a general database, GENERAL, and one company, EMP1, plus an
// engine object wired to them. The engine also reads global settings, so SetUp sets them and
// TearDown puts them back or switches them off; tests may change them freely in between.
class ComandosYTriggers : public ::testing::Test {
protected:
    // The order of these members matters: they are destroyed in reverse, so acts goes before the
    // connection it points to, and the connection goes before the folder that holds its databases.
    QTemporaryDir dir;
    TADOConnection conexion;
    TfGENEACTS acts;
    TServicioMensaje servicioAnterior = nullptr;
    QString aliasAnterior;

    void SetUp() override
    {
        RegisterSqliteProvider();
        servicioAnterior = ServicioMensaje;
        // Set before any engine call, so that no message can stop the run.
        ServicioMensaje = Callar;
        aliasAnterior = AliasBaseDatosGeneral;
        AliasBaseDatosGeneral = QStringLiteral("GENERAL");
        // The starting point for the log is on, with PEDIDO as the only listed table.
        // OnlyLoggedTablesOfCompaniesGetTriggers replaces these three values for each of its
        // cases.
        RegistroAccesosActivado = true;
        RegistrarAccesoATodasTablas = false;
        RegistrarAccesoATablas.SetText(QStringLiteral("PEDIDO"));
        ReplicacionBDActivada = QStringLiteral("NO");
        ASSERT_TRUE(dir.isValid());
        // The first connection goes to master because GENERAL does not exist until the loop below
        // has created it. The connection is then closed and opened again on GENERAL, with the new
        // catalog in its connection string.
        conexion.SetConnectionString(Texto(QStringLiteral("master")));
        conexion.Open();
        for (const char* bd : {"GENERAL", "EMP1"})
            conexion.Execute(QStringLiteral("CREATE DATABASE ") + QLatin1String(bd));
        conexion.Close();
        conexion.SetConnectionString(Texto(QStringLiteral("GENERAL")));
        conexion.Open();
        // EMPRESA exists only in GENERAL, and the other three tables only in EMP1. The tests rely
        // on this split to tell what belongs to the general database from what belongs to a
        // company.
        Ejecutar("GENERAL", "CREATE TABLE EMPRESA (Codigo SMALLINT NOT NULL PRIMARY KEY, Nombre VARCHAR(40))");
        // The columns cover the kinds of value the log writes in different ways: key parts, a
        // date, a time, a decimal, a memo and a nullable string. Their order is that of the
        // script, and the expected Datos text follows it.
        Ejecutar("EMP1", "CREATE TABLE PEDIDO (Serie VARCHAR(3) NOT NULL, Numero INT NOT NULL, Fecha DATETIME NULL, "
                         "HoraInicio DATETIME NULL, Importe DECIMAL(12,2) NULL, Notas TEXT NULL, Cliente VARCHAR(10) "
                         "NULL, CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (Serie, Numero))");
        Ejecutar("EMP1", "CREATE TABLE AGENTE (Codigo INT NOT NULL PRIMARY KEY, Nombre VARCHAR(40) NULL)");
        // IdRegistro is an identity, so ordering by it gives the log rows in the order they were
        // written.
        Ejecutar("EMP1", "CREATE TABLE REGACCES (NombreTabla VARCHAR(30) NULL, ClaveTabla VARCHAR(255) NULL, "
                         "CodigoUsuario VARCHAR(100) NULL, Fecha DATETIME NULL, Datos TEXT NULL, Accion VARCHAR(10) "
                         "NULL, Aplicacion VARCHAR(30) NULL, IdRegistro INT IDENTITY(1,1) NOT NULL, "
                         "CONSTRAINT REGACCES_Clave1 PRIMARY KEY (IdRegistro))");
        // Only the address is handed over; the fixture keeps ownership of the connection.
        acts.Conexion = &conexion;
        acts.BaseDatosGeneral = QStringLiteral("GENERAL");
        // The structure is given as text, so no DATABASE.TXT is written. The two file names below
        // still matter: the command-script test puts DATABASE.CMM and DATABASE.CME in the same
        // folder under the same base name.
        acts.ArchivoCfg = QString::fromUtf8(kEstructura);
        acts.NombreArchivoCfg->SetText(dir.filePath("DATABASE.TXT"));
        acts.NombreArchivoCfgEspecial->SetText(dir.filePath("DATABASE.ESP"));
        acts.IncluirArchivoCfgEspecial->SetChecked(true);
    }
    // The message service and the alias get their saved values back, while the log settings go to
    // off and empty, so later tests in the same process start with no table logged.
    void TearDown() override
    {
        ServicioMensaje = servicioAnterior;
        AliasBaseDatosGeneral = aliasAnterior;
        RegistroAccesosActivado = false;
        RegistrarAccesoATodasTablas = false;
        RegistrarAccesoATablas.Clear();
    }

    // The three values go into one arg call, which replaces the markers in a single pass, so a
    // percent sign inside the folder path cannot be taken for a marker. The application name ends
    // up in the log rows; left out, it is empty.
    QString Texto(const QString& catalogo, const QString& aplicacion = QString()) const
    {
        return QStringLiteral("Provider=SQLite;User ID=sa;Password=;Initial Catalog=%1;Data Source=%2;Application Name=%3")
            .arg(catalogo, dir.path(), aplicacion);
    }
    // The USE prefix picks the database for each statement, so one connection serves both GENERAL
    // and EMP1.
    void Ejecutar(const char* bd, const char* sql)
    {
        conexion.Execute(QStringLiteral("USE ") + QLatin1String(bd) + QStringLiteral("; ") + QString::fromUtf8(sql));
    }
    // The file is closed when f goes out of scope, so its text is on disk before the engine is
    // asked to read it. A failed ASSERT here leaves only this helper, not the calling test.
    void Escribir(const char* archivo, const char* texto)
    {
        QFile f(dir.filePath(QString::fromLatin1(archivo)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    // Turns a result into one text that a single comparison can check: fields joined by a bar,
    // rows by a line break, NULL spelled out so that it differs from an empty string. One row with
    // sa and Informes gives "sa|Informes". An engine exception comes back as text too, so the
    // failed comparison shows its message.
    QString Filas(const QString& bd, const QString& sql)
    {
        try {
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
            return QStringLiteral("ERROR ") + e.Message();
        }
    }
    // Lists views, triggers and scalar functions together with the indexes whose names begin with
    // ix. That prefix keeps the primary key indexes out. The names come sorted, and a database
    // with none of these objects gives an empty string.
    QString Objetos(const char* bd)
    {
        return Filas(QLatin1String(bd), "SELECT name FROM sysobjects WHERE xtype IN ('V', 'TR', 'FN') UNION "
                                        "SELECT name FROM sysindexes WHERE name LIKE 'ix%' ORDER BY name");
    }
};

} // namespace

// The name is the bare identifier: brackets and the dbo owner are dropped, and it ends at a space,
// a line break or an opening parenthesis. For an index it is the index's own name, not the table
// after ON. The asterisk marker is still part of the name at this stage, as the last case shows.
TEST(ComandosActualizacion, ObjectNamesOfStatementHeads)
{
    const struct {
        const char* sentencia;
        const char* nombre;
    } casos[] = {
        {"CREATE FUNCTION [dbo].[fnQuorix_GetToken] (@Indice INT)", "fnQuorix_GetToken"},
        {"CREATE FUNCTION dbo.fnQuorix_Total(@a INT) RETURNS INT", "fnQuorix_Total"},
        {"CREATE NONCLUSTERED INDEX [ixQuorix_PEDIDO_Cliente] ON [dbo].[PEDIDO] ([Cliente])", "ixQuorix_PEDIDO_Cliente"},
        {"CREATE VIEW [dbo].[vwQuorix_Pedidos]\r\nAS\r\nSELECT 1", "vwQuorix_Pedidos"},
        {"CREATE PROCEDURE spQuorix_Limpiar\r\nAS", "spQuorix_Limpiar"},
        {"ALTER TYPE [dbo].[tpQuorix*_Lista] AS TABLE (Codigo INT)", "tpQuorix*_Lista"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TfGENEACTS::NombreObjetoComando(QString::fromUtf8(c.sentencia)), QString::fromUtf8(c.nombre))
            << c.sentencia;
}

TEST(ComandosActualizacion, ScriptSplitsAtEachObjectAndMarksGeneralOnes)
{
    // The text holds the awkward cases: a CREATE inside a comment, which must not start a
    // statement, an indented comment between two objects, and a trigger that begins in the middle
    // of the view's line.
    const QString texto = QStringLiteral(
        "-- CREATE VIEW en un comentario\r\n"
        "CREATE FUNCTION [dbo].[fnQuorix*_Uno] (@a INT)\r\nRETURNS INT AS BEGIN RETURN @a END\r\n"
        "   -- otra nota\r\n"
        "CREATE VIEW [dbo].[vwQuorix_Dos] AS SELECT 1 AS Uno CREATE TRIGGER tgQuorix_Tres ON T FOR INSERT AS "
        "DELETE FROM T\n"
        "CREATE NONCLUSTERED INDEX [ixQuorix_T_A] ON [dbo].[T] ([A])");
    const QStringList sentencias = TfGENEACTS::SentenciasComandos(texto);
    // Blank pieces are accepted from the splitter and dropped here, so the test fixes the
    // statements and not the white space around them.
    QStringList limpias;
    for (const QString& s : sentencias)
        if (!s.trimmed().isEmpty())
            limpias << s.trimmed();
    // Four are expected: function, view, trigger and index. This has to be an ASSERT because the
    // lines below index into the list.
    ASSERT_EQ(limpias.size(), 4) << limpias.join("\n#\n").toStdString();
    EXPECT_EQ(limpias[0], "CREATE FUNCTION [dbo].[fnQuorix*_Uno] (@a INT)\r\nRETURNS INT AS BEGIN RETURN @a END");
    EXPECT_EQ(limpias[1], "CREATE VIEW [dbo].[vwQuorix_Dos] AS SELECT 1 AS Uno");

    // Each case gives a statement and the names of replicated objects, then the text, name and
    // mark expected. The asterisk disappears from both text and name and sets general:
    // fnQuorix*_Uno becomes fnQuorix_Uno with true. The replicated names are in capitals and
    // without the asterisk, so the match must ignore case and be made on the cleaned name.
    const struct {
        QString sentencia;
        QStringList replicados;
        const char* resultado;
        const char* nombre;
        bool general;
    } casos[] = {
        {limpias[0], {}, "CREATE FUNCTION [dbo].[fnQuorix_Uno] (@a INT)\r\nRETURNS INT AS BEGIN RETURN @a END",
         "fnQuorix_Uno", true},
        {limpias[1], {}, "CREATE VIEW [dbo].[vwQuorix_Dos] AS SELECT 1 AS Uno", "vwQuorix_Dos", false},
        // a replicated object is not dropped: it is altered
        {limpias[1], {"VWQUORIX_DOS"}, "ALTER VIEW [dbo].[vwQuorix_Dos] AS SELECT 1 AS Uno", "vwQuorix_Dos", false},
        {"CREATE TYPE [dbo].[tpQuorix*_Lista] AS TABLE (A INT)", {"TPQUORIX_LISTA"},
         "ALTER TYPE [dbo].[tpQuorix_Lista] AS TABLE (A INT)", "tpQuorix_Lista", true},
    };
    for (const auto& c : casos) {
        // Both are filled through references, and are declared inside the loop so that nothing
        // carries over from the case before.
        bool general = false;
        QString nombre;
        EXPECT_EQ(TfGENEACTS::SentenciaComando(c.sentencia, c.replicados, general, nombre), QString::fromUtf8(c.resultado));
        EXPECT_EQ(nombre, QString::fromUtf8(c.nombre));
        EXPECT_EQ(general, c.general) << c.resultado;
    }
}

TEST_F(ComandosYTriggers, MarkedFunctionsReachEveryDatabaseOtherObjectsOnlyCompanies)
{
    // The asterisk in fnQuorix*_GetToken sends the function to GENERAL as well as EMP1. The view
    // has none and must stay in EMP1, the only database here that has the PEDIDO table it reads.
    Escribir("DATABASE.CMM", "-- los objetos del producto\r\n"
                             "CREATE FUNCTION [dbo].[fnQuorix*_GetToken] (@Indice INT, @Texto VARCHAR(8000), "
                             "@Separador VARCHAR(100))\r\nRETURNS VARCHAR(8000)\r\nAS\r\nBEGIN\r\n"
                             "  RETURN ''\r\nEND\r\n"
                             "CREATE VIEW [dbo].[vwQuorix_Pedidos]\r\nAS\r\nSELECT Serie, Numero FROM PEDIDO\r\n");
    // This index comes from the special script, so its presence in EMP1 shows whether that script
    // was run.
    Escribir("DATABASE.CME", "CREATE NONCLUSTERED INDEX [ixQuorix_PEDIDO_Cliente] ON [dbo].[PEDIDO] ([Cliente])\r\n");
    // an object of an older script goes
    Ejecutar("EMP1", "CREATE VIEW vwQuorix_Viejo AS SELECT Codigo FROM AGENTE");
    // The second pass finds all the objects already there. It must end with the same lists and no
    // errors, which holds only if the old ones are removed before they are created again.
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        for (const char* bd : {"GENERAL", "EMP1"})
            acts.EjecutarActualizacionComandos(QLatin1String(bd));
        EXPECT_TRUE(acts.Errores.isEmpty()) << acts.Errores.join(u'\n').toStdString();
        EXPECT_EQ(Objetos("GENERAL"), "fnQuorix_GetToken");
        EXPECT_EQ(Objetos("EMP1"), "fnQuorix_GetToken\nixQuorix_PEDIDO_Cliente\nvwQuorix_Pedidos");
    }
    EXPECT_TRUE(acts.Progreso.contains(
        "...Eliminando Funciones de Usuario y Procedimientos Almacenados en EMP1"));
    EXPECT_TRUE(acts.Progreso.contains("...Creando Funciones de Usuario y Procedimientos Almacenados en GENERAL"));

    // without the special script only the main one runs
    acts.IncluirArchivoCfgEspecial->SetChecked(false);
    // The index made by the loop above is gone after this run: objects are removed even when no
    // script that is run creates them again.
    acts.EjecutarActualizacionComandos("EMP1");
    EXPECT_EQ(Objetos("EMP1"), "fnQuorix_GetToken\nvwQuorix_Pedidos");
}

TEST_F(ComandosYTriggers, LoggedTableWritesExactRows)
{
    // GENERAL is asked for as well, and must end with no triggers and no errors.
    acts.EjecutarCreacionTriggers("GENERAL");
    acts.EjecutarCreacionTriggers("EMP1");
    EXPECT_TRUE(acts.Errores.isEmpty()) << acts.Errores.join(u'\n').toStdString();
    EXPECT_EQ(Objetos("GENERAL"), "");
    EXPECT_EQ(Objetos("EMP1"), "TriggerDeletePEDIDO\nTriggerInsertPEDIDO\nTriggerUpdatePEDIDO");
    // made again over the old ones
    acts.EjecutarCreacionTriggers("EMP1");
    EXPECT_TRUE(acts.Errores.isEmpty()) << acts.Errores.join(u'\n').toStdString();

    // The rows are written through a connection of their own because the triggers take user and
    // program from its application name: in "Comercial|ANA" the part before the bar is logged as
    // Aplicacion and the part after it as CodigoUsuario.
    TADOConnection comercial;
    comercial.SetConnectionString(Texto(QStringLiteral("EMP1"), QStringLiteral("Comercial|ANA")));
    comercial.Open();
    comercial.Execute("INSERT INTO PEDIDO (Serie, Numero, Fecha, HoraInicio, Importe, Notas, Cliente) VALUES "
                      "('A', 7, '20250315', '19000101 09:30:00', 12.5, 'nota', NULL)");
    comercial.Execute("UPDATE PEDIDO SET Importe = 20 WHERE Serie = 'A' AND Numero = 7");
    comercial.Execute("UPDATE PEDIDO SET Notas = 'otra' WHERE Serie = 'A' AND Numero = 7");
    comercial.Execute("DELETE FROM PEDIDO WHERE Serie = 'A'");
    // Each field in Datos ends with its own bar and Filas adds another between columns, hence the
    // double bars. An insert or delete lists all the columns; an update lists only the changed
    // one, with the new value and then the old in brackets, as in 20.00 [12.50]. The time loses
    // its 1900 date, a memo shows only a question mark, and the NULL Cliente is left empty.
    EXPECT_EQ(Filas("EMP1", "SELECT NombreTabla, ClaveTabla, CodigoUsuario, Datos, Accion, Aplicacion FROM REGACCES "
                            "ORDER BY IdRegistro"),
              "PEDIDO|A|7|ANA|Serie=A|Numero=7|Fecha=15/03/2025|HoraInicio=09:30:00|Importe=12.50|Notas=?|Cliente=||"
              "Insertar|Comercial\n"
              "PEDIDO|A|7|ANA|Importe=20.00 [12.50]||Editar|Comercial\n"
              "PEDIDO|A|7|ANA|Notas=? [?]||Editar|Comercial\n"
              "PEDIDO|A|7|ANA|Serie=A|Numero=7|Fecha=15/03/2025|HoraInicio=09:30:00|Importe=20.00|Notas=?|Cliente=||"
              "Eliminar|Comercial");
    // The time of logging depends on the clock, so it is only checked to be present.
    EXPECT_EQ(Filas("EMP1", "SELECT COUNT(*) FROM REGACCES WHERE Fecha IS NULL"), "0");
    // a connection of another program: its own name, and the login for the user
    TADOConnection otro;
    // With no bar in the application name, the whole of it is the program and the user is the
    // login, sa.
    otro.SetConnectionString(Texto(QStringLiteral("EMP1"), QStringLiteral("Informes")));
    otro.Open();
    otro.Execute("INSERT INTO PEDIDO (Serie, Numero) VALUES ('B', 1)");
    EXPECT_EQ(Filas("EMP1", "SELECT CodigoUsuario, Aplicacion FROM REGACCES WHERE ClaveTabla = 'B|1'"), "sa|Informes");
}

TEST_F(ComandosYTriggers, OnlyLoggedTablesOfCompaniesGetTriggers)
{
    // The switch wins over everything: in the first case all tables are asked for and none gets a
    // trigger. In the second, REGACCES is left out although listed, as is EMPRESA, which lives in
    // GENERAL. The third has an empty list and takes its tables from the script.
    const struct {
        const char* caso;
        bool activado;
        bool todas;
        const char* tablas;
        const char* triggers;
    } casos[] = {
        {"switched off", false, true, "PEDIDO", ""},
        {"listed tables, REGACCES and general ones left out", true, false, "AGENTE,REGACCES,EMPRESA",
         "TriggerDeleteAGENTE\nTriggerInsertAGENTE\nTriggerUpdateAGENTE"},
        {"every table of the script", true, true, "",
         "TriggerDeleteAGENTE\nTriggerDeletePEDIDO\nTriggerInsertAGENTE\nTriggerInsertPEDIDO\nTriggerUpdateAGENTE\n"
         "TriggerUpdatePEDIDO"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        RegistroAccesosActivado = c.activado;
        RegistrarAccesoATodasTablas = c.todas;
        // The setting holds one table name per line, so the commas of the case become line breaks.
        RegistrarAccesoATablas.SetText(QString::fromLatin1(c.tablas).replace(u',', QStringLiteral("\r\n")));
        for (const char* bd : {"GENERAL", "EMP1"})
            acts.EjecutarCreacionTriggers(QLatin1String(bd));
        EXPECT_TRUE(acts.Errores.isEmpty()) << acts.Errores.join(u'\n').toStdString();
        EXPECT_EQ(Objetos("EMP1"), QString::fromLatin1(c.triggers));
        EXPECT_EQ(Objetos("GENERAL"), "");
        // Cleans up so that the next case starts with no triggers. The existence test is needed
        // because each case creates a different set; one arg call fills both places of the name.
        for (const char* t : {"TriggerDeleteAGENTE", "TriggerInsertAGENTE", "TriggerUpdateAGENTE",
                              "TriggerDeletePEDIDO", "TriggerInsertPEDIDO", "TriggerUpdatePEDIDO"})
            conexion.Execute(QStringLiteral("USE EMP1; IF OBJECT_ID('%1') IS NOT NULL DROP TRIGGER %1").arg(t));
    }
}

TEST(TriggersRegistroAccesos, ServerTextsMatchTheGoldenFiles)
{
    QStringList lineas;
    // Only the PEDIDO lines are passed on, the part of the script that describes the one table
    // asked for.
    for (const QString& l : QString::fromUtf8(kEstructura).split(QStringLiteral("\r\n")))
        if (l.startsWith(QLatin1String("PEDIDO/")))
            lineas << l;
    QStringList textos = TfGENEACTS::TriggersRegistroAccesos(QStringLiteral("PEDIDO"), lineas.join("\r\n"));
    // The texts are matched by position, so this order of delete, insert and update must be the
    // order in which they are returned.
    const QStringList nombres = {"TriggerDeletePEDIDO.sql", "TriggerInsertPEDIDO.sql", "TriggerUpdatePEDIDO.sql"};
    ASSERT_EQ(textos.size(), 3);
    for (int k = 0; k < 3; ++k) {
        QFile f(QStringLiteral(QUORIX_FIXTURES "/triggers/") + nombres[k]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << nombres[k].toStdString();
        // Line ends are made equal on both sides, so a fixture file saved with either kind gives
        // the same result.
        const QString esperado = QString::fromUtf8(f.readAll()).replace("\r\n", "\n");
        textos[k].replace("\r\n", "\n");
        // On a difference the text produced is left in the temporary folder under the fixture's
        // name, ready to be compared with a diff tool. The EXPECT below reports the failure
        // whether or not that file could be written.
        if (textos[k] != esperado) {
            QFile salida(QDir::temp().filePath(nombres[k]));
            if (salida.open(QIODevice::WriteOnly))
                salida.write(textos[k].toUtf8());
        }
        EXPECT_EQ(textos[k], esperado) << nombres[k].toStdString();
    }
}
