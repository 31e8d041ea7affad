// Views, row triggers and the engine's own functions made, listed and
// dropped through T-SQL statements.
#include "SqliteTestSupport.h"

#include <QFile>

namespace {

// Every test works on two tables made here: ARTICULO, which views and triggers are built on, and
// HISTORIA, where the triggers write. Statements go through db, and the tests check them in two
// ways: by what sysobjects lists after a CREATE or DROP, and by what the object does when it is
// queried, called or fired. Errors are compared by their text. The access-log test uses the plain
// folder fixture with its own tables, since it needs connections under different application
// names.
class SqlObjects : public SqliteFolder {
protected:
    void SetUp() override
    {
        SqliteFolder::SetUp();
        CreateDatabase("EMPRESA1");
        db = Connect("EMPRESA1", "Comercial|ANA");
        db->Execute("CREATE TABLE [dbo].[ARTICULO] ([Codigo] VARCHAR(10) DEFAULT '' NOT NULL, [Linea] SMALLINT "
                    "DEFAULT 0 NOT NULL, [Precio] DECIMAL(12,2) DEFAULT 0 NULL, [Notas] TEXT NULL, "
                    "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY ([Codigo], [Linea]))");
        // Id is an identity column, so ordering by it gives the order in which the triggers wrote
        // their rows.
        db->Execute("CREATE TABLE dbo.HISTORIA (Id INTEGER IDENTITY(1,1), Texto VARCHAR(255) DEFAULT '' NULL, "
                    "Accion VARCHAR(10) DEFAULT '' NULL, CONSTRAINT HISTORIA_Clave1 PRIMARY KEY (Id))");
        // A at 10.5 and B at 3 lie on either side of the view's Precio > 5, so the view returns A
        // alone.
        db->Execute("INSERT INTO ARTICULO (Codigo, Linea, Precio) VALUES ('A', 1, 10.5), ('B', 2, 3)");
    }
    QString Rows(const QString& sql) { return RowsText(db->Execute(sql)); }
    // xtype is two characters wide: a view comes back as "V " with a trailing blank, which the
    // expected texts must include, while TR and FN fill the width.
    QString Objects() { return Rows("SELECT name, xtype FROM sysobjects WHERE xtype IN ('V', 'TR', 'FN') ORDER BY name"); }
    std::unique_ptr<SqliteSession> db;
};

} // namespace

TEST_F(SqlObjects, ViewIsListedQueriedAndDropped)
{
    db->Execute("CREATE VIEW [dbo].[vwQuorix_Caros] AS\r\nSELECT TOP 10 [Codigo], ISNULL(Precio, 0) * 2 AS Doble "
                "FROM [dbo].[ARTICULO] WITH (NOLOCK) WHERE Precio > 5");
    EXPECT_EQ(Objects(), "vwQuorix_Caros|V ");
    // 10.5 * 2 is 21, and the decimal is shown without trailing zeros.
    EXPECT_EQ(Rows("SELECT Codigo, Doble FROM dbo.vwQuorix_Caros"), "A|21");
    EXPECT_EQ(Rows("SELECT type_desc FROM sys.objects WHERE name = 'vwQuorix_Caros'"), "VIEW");
    EXPECT_EQ(Rows("SELECT CASE WHEN OBJECT_ID('dbo.vwQuorix_Caros') IS NULL THEN 0 ELSE 1 END"), "1");
    // This CREATE leaves out dbo and the brackets, yet it meets the view made above: the different
    // spellings name one object.
    EXPECT_NE(ErrorOf([&] { db->Execute("CREATE VIEW vwQuorix_Caros AS SELECT 1 AS Uno"); }).indexOf("Ya hay un objeto"),
              -1);
    db->Execute("DROP VIEW [dbo].[vwQuorix_Caros]");
    EXPECT_EQ(Objects(), "");
    EXPECT_EQ(ErrorOf([&] { db->Execute("DROP VIEW [dbo].[vwQuorix_Caros]"); }),
              "No se puede quitar la vista 'vwQuorix_Caros' porque no existe o no tiene permiso.");
}

TEST_F(SqlObjects, EngineFunctionsAreRecordedOthersRefused)
{
    // The body returns @r without ever setting it, so running it would give NULL. The "b" expected
    // below therefore comes from the engine's own code, and CREATE FUNCTION just records the name.
    // The index counts from 0: in 'a|b', 0 is a and 1 is b.
    const char* getToken = "CREATE FUNCTION [dbo].[fnQuorix_GetToken] (@Indice INT, @Texto VARCHAR(8000), "
                           "@Separador VARCHAR(100))\r\nRETURNS VARCHAR(8000)\r\nAS\r\nBEGIN\r\n  DECLARE @r VARCHAR(8000)"
                           "\r\n  RETURN @r\r\nEND";
    db->Execute(getToken);
    db->Execute("CREATE FUNCTION dbo.fnQuorix_GetSerie (@Numero INT, @Funcion VARCHAR(40)) RETURNS INT AS BEGIN "
                "RETURN 0 END");
    EXPECT_EQ(Objects(), "fnQuorix_GetSerie|FN\nfnQuorix_GetToken|FN");
    EXPECT_EQ(Rows("SELECT dbo.fnQuorix_GetToken(1, 'a|b', '|')"), "b");
    EXPECT_EQ(ErrorOf([&] { db->Execute(getToken); }),
              "Ya hay un objeto con el nombre 'fnQuorix_GetToken' en la base de datos.");
    db->Execute("DROP FUNCTION [dbo].[fnQuorix_GetToken]");
    EXPECT_EQ(Objects(), "fnQuorix_GetSerie|FN");
    // dropping the record leaves the engine's code in place
    EXPECT_EQ(Rows("SELECT dbo.fnQuorix_GetToken(0, 'a|b', '|')"), "a");
    EXPECT_EQ(ErrorOf([&] { db->Execute("DROP FUNCTION dbo.fnQuorix_GetToken"); }),
              "No se puede quitar la función 'fnQuorix_GetToken' porque no existe o no tiene permiso.");

    // All of these share the start of the message; named is the part that must tell the user which
    // construct or function was refused.
    const struct {
        const char* sql;
        const char* named;
    } refused[] = {
        {"CREATE FUNCTION dbo.fnQuorix_Total (@a INT) RETURNS INT AS BEGIN RETURN @a END", "fnQuorix_Total"},
        {"CREATE PROCEDURE [dbo].[spQuorix_Limpiar] AS DELETE FROM HISTORIA", "CREATE PROCEDURE"},
        {"CREATE TYPE dbo.tpQuorix_Lista AS TABLE (Codigo INT)", "CREATE TYPE"},
        {"CREATE TRIGGER tgQuorix_X ON ARTICULO INSTEAD OF INSERT AS DELETE FROM HISTORIA", "INSTEAD OF"},
        {"CREATE TRIGGER tgQuorix_X ON ARTICULO FOR INSERT, UPDATE AS DELETE FROM HISTORIA", "varias operaciones"},
        {"CREATE TRIGGER tgQuorix_X ON ARTICULO FOR INSERT AS DECLARE @a INT SET @a = 1", "una sola instrucción"},
        {"CREATE VIEW vwQuorix_Sis AS SELECT name FROM sysobjects", "catálogo del sistema"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.sql);
        const QString msg = ErrorOf([&] { db->Execute(QString::fromUtf8(c.sql)); });
        EXPECT_TRUE(msg.startsWith("Construcción T-SQL no soportada")) << msg.toStdString();
        EXPECT_NE(msg.indexOf(QString::fromUtf8(c.named)), -1) << msg.toStdString();
    }
    // The refused statements recorded nothing: the list is the same as before the loop.
    EXPECT_EQ(Objects(), "fnQuorix_GetSerie|FN");
}

TEST_F(SqlObjects, RowTriggersSeeTheirRowsAndChangedColumns)
{
    // Texto itself contains bars, and so does the application name, so the first expected row
    // reads C|3|Comercial|ANA and then the Accion column after one more bar.
    db->Execute("CREATE TRIGGER [dbo].[tgQuorix_Alta] ON [dbo].[ARTICULO] FOR INSERT AS\r\nSET NOCOUNT ON\r\n"
                "INSERT INTO HISTORIA (Texto, Accion) SELECT i.Codigo + '|' + CAST(i.Linea AS VARCHAR(5)) + "
                "'|' + APP_NAME(), 'Insertar' FROM inserted i");
    // The join uses both key columns so that each new row meets its own old values. ISNULL is
    // needed because adding NULL to a text makes the whole text NULL: D had no price, and its row
    // must still read "Precio=7.00 []".
    db->Execute("CREATE TRIGGER tgQuorix_Cambio ON ARTICULO AFTER UPDATE AS INSERT INTO HISTORIA (Texto, Accion) "
                "SELECT i.Codigo + (CASE WHEN UPDATE(Precio) THEN ' Precio=' + ISNULL(CAST(i.Precio AS VARCHAR(20)), '') + "
                "' [' + ISNULL(CAST(d.Precio AS VARCHAR(20)), '') + ']' ELSE '' END) + (CASE WHEN UPDATE([Notas]) "
                "THEN ' Notas=?' ELSE '' END), 'Editar' FROM inserted i INNER JOIN deleted d ON i.Codigo = d.Codigo "
                "AND i.Linea = d.Linea");
    db->Execute("CREATE TRIGGER tgQuorix_Baja ON ARTICULO FOR DELETE AS INSERT INTO HISTORIA (Texto, Accion) "
                "SELECT Codigo, 'Eliminar' FROM deleted");
    EXPECT_EQ(Objects(), "tgQuorix_Alta|TR\ntgQuorix_Baja|TR\ntgQuorix_Cambio|TR");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM sysobjects t INNER JOIN sysobjects p ON t.parent_obj = p.id "
                   "WHERE t.xtype = 'TR' AND p.name = 'ARTICULO'"),
              "3");

    // One statement with two rows has to log two rows, one for C and one for D; the UPDATE after
    // it does the same for A and D.
    db->Execute("INSERT INTO ARTICULO (Codigo, Linea, Precio) VALUES ('C', 3, 1), ('D', 4, NULL)");
    db->Execute("UPDATE ARTICULO SET Precio = 7 WHERE Codigo IN ('A', 'D')");
    // Precio is assigned its own value, and the expected row names Notas alone. UPDATE(Precio)
    // thus goes by whether the value changed, not by whether SET mentions the column.
    db->Execute("UPDATE ARTICULO SET Notas = 'x', Precio = Precio WHERE Codigo = 'B'");
    db->Execute("DELETE FROM ARTICULO WHERE Codigo = 'C'");
    // Six rows: two inserts, two price changes, one change of Notas and one delete. Prices show
    // two decimals, as in 10.50, because a cast to text keeps the scale of DECIMAL(12,2).
    EXPECT_EQ(Rows("SELECT Texto, Accion FROM HISTORIA ORDER BY Id"),
              "C|3|Comercial|ANA|Insertar\nD|4|Comercial|ANA|Insertar\nA Precio=7.00 [10.50]|Editar\n"
              "D Precio=7.00 []|Editar\nB Notas=?|Editar\nC|Eliminar");

    // the table rebuilt under a work name keeps the triggers of other tables working
    db->Execute("CREATE TABLE TEMP_HISTORIA (Id INTEGER IDENTITY(1,1), Texto VARCHAR(255) DEFAULT '' NULL, "
                "Accion VARCHAR(10) DEFAULT '' NULL, CONSTRAINT TEMP_HISTORIA_Clave1 PRIMARY KEY (Id))");
    db->Execute("DROP TABLE HISTORIA");
    // The triggers on ARTICULO name HISTORIA, which does not exist between the DROP and this
    // rename. They must survive that gap and then write to the new table, which starts empty, so
    // the next delete leaves exactly the row D.
    db->Execute("EXEC sp_rename 'TEMP_HISTORIA', 'HISTORIA'");
    db->Execute("DELETE FROM ARTICULO WHERE Codigo = 'D'");
    EXPECT_EQ(Rows("SELECT Texto FROM HISTORIA"), "D");

    db->Execute("DROP TRIGGER tgQuorix_Alta");
    db->Execute("DROP TRIGGER [dbo].[tgQuorix_Cambio], [dbo].[tgQuorix_Baja]");
    EXPECT_EQ(Objects(), "");
    db->Execute("DELETE FROM ARTICULO");
    // Still the one row for D: with the triggers gone, deleting A and B logs nothing.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM HISTORIA"), "1");
    // the engine's own triggers are neither listed nor droppable
    EXPECT_EQ(ErrorOf([&] { db->Execute("DROP TRIGGER _quorix_identidad_HISTORIA"); }),
              "No se puede quitar el desencadenador '_quorix_identidad_HISTORIA' porque no existe o no tiene permiso.");
    // The table is looked up when the trigger is created, so a wrong name fails here and not at
    // the first delete.
    EXPECT_EQ(ErrorOf([&] { db->Execute("CREATE TRIGGER tgQuorix_X ON NOEXISTE FOR DELETE AS DELETE FROM HISTORIA"); }),
              "El nombre de objeto 'NOEXISTE' no es válido.");
}

// The access-log triggers as the structure update writes them for the
// server, run by the embedded engine on a table with a two-column key.
TEST_F(SqliteFolder, AccessLogTriggersWriteTheServersRows)
{
    CreateDatabase("EMPRESA1");
    auto setup = Connect("EMPRESA1");
    // The two key columns are logged as one text joined by a bar, so ('A', 7) becomes A|7. The
    // other columns cover the different ways a value is written: a date, a time of day, a decimal,
    // a long text and a plain text that may be NULL.
    setup->Execute("CREATE TABLE PEDIDO (Serie VARCHAR(3) NOT NULL, Numero INT NOT NULL, Fecha DATETIME NULL, "
                   "HoraInicio DATETIME NULL, Importe DECIMAL(12,2) NULL, Notas TEXT NULL, Cliente VARCHAR(10) NULL, "
                   "CONSTRAINT PEDIDO_Clave1 PRIMARY KEY (Serie, Numero))");
    setup->Execute("CREATE TABLE REGACCES (NombreTabla VARCHAR(30) NULL, ClaveTabla VARCHAR(255) NULL, "
                   "CodigoUsuario VARCHAR(100) NULL, Fecha DATETIME NULL, Datos TEXT NULL, Accion VARCHAR(10) NULL, "
                   "Aplicacion VARCHAR(30) NULL, IdRegistro INT IDENTITY(1,1) NOT NULL, "
                   "CONSTRAINT REGACCES_Clave1 PRIMARY KEY (IdRegistro))");
    // Each file is run whole as one batch. ASSERT stops at a file that cannot be opened and names
    // it, since the rows expected below depend on all three triggers.
    for (const char* archivo : {"TriggerDeletePEDIDO.sql", "TriggerInsertPEDIDO.sql", "TriggerUpdatePEDIDO.sql"}) {
        QFile f(QStringLiteral(QUORIX_FIXTURES "/triggers/") + QLatin1String(archivo));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << archivo;
        setup->Execute(QString::fromUtf8(f.readAll()));
    }
    // The triggers split this name at the bar: Comercial is logged as Aplicacion and ANA as
    // CodigoUsuario.
    auto comercial = Connect("EMPRESA1", "Comercial|ANA");
    // HoraInicio carries the date 1900-01-01 as a mere time of day, and is logged as 09:30:00
    // without it.
    comercial->Execute("INSERT INTO PEDIDO (Serie, Numero, Fecha, HoraInicio, Importe, Notas, Cliente) VALUES "
                       "('A', 7, '20250315', '19000101 09:30:00', 12.5, 'nota', NULL)");
    // An edit logs just the columns that changed, with the old value in brackets: 12.5 to 20 gives
    // "Importe=20.00 [12.50]".
    comercial->Execute("UPDATE PEDIDO SET Importe = 20 WHERE Serie = 'A' AND Numero = 7");
    // The content of the TEXT column is not logged, so old and new both appear as a question mark.
    // Cliente was NULL before, hence the empty brackets.
    comercial->Execute("UPDATE PEDIDO SET Notas = 'otra', Cliente = 'C1' WHERE Serie = 'A'");
    comercial->Execute("DELETE FROM PEDIDO WHERE Serie = 'A'");
    // Datos ends with a bar of its own and RowsText puts another between columns, which is why two
    // bars stand before Accion.
    EXPECT_EQ(RowsText(setup->Execute("SELECT NombreTabla, ClaveTabla, CodigoUsuario, Datos, Accion, Aplicacion "
                                      "FROM REGACCES ORDER BY IdRegistro")),
              "PEDIDO|A|7|ANA|Serie=A|Numero=7|Fecha=15/03/2025|HoraInicio=09:30:00|Importe=12.50|Notas=?|Cliente=||"
              "Insertar|Comercial\n"
              "PEDIDO|A|7|ANA|Importe=20.00 [12.50]||Editar|Comercial\n"
              "PEDIDO|A|7|ANA|Notas=? [?]|Cliente=C1 []||Editar|Comercial\n"
              "PEDIDO|A|7|ANA|Serie=A|Numero=7|Fecha=15/03/2025|HoraInicio=09:30:00|Importe=20.00|Notas=?|Cliente=C1||"
              "Eliminar|Comercial");
    // Fecha holds a value that varies from run to run, so it is left out of the comparison above
    // and merely checked to be filled.
    EXPECT_EQ(RowsText(setup->Execute("SELECT COUNT(*) FROM REGACCES WHERE Fecha IS NULL")), "0");
    // another program's connection: its own name, and the login for the user
    auto informes = Connect("EMPRESA1", "Informes");
    informes->Execute("INSERT INTO PEDIDO (Serie, Numero) VALUES ('B', 1)");
    EXPECT_EQ(RowsText(setup->Execute("SELECT CodigoUsuario, Aplicacion FROM REGACCES WHERE ClaveTabla = 'B|1'")),
              "sa|Informes");
}

TEST_F(SqlObjects, DropOfAMissingObjectFailsOnlyWhenItRuns)
{
    // OBJECT_ID gives NULL, so the DROP is not reached. A missing object must not be reported
    // while the batch is being prepared, or this usual guard would fail; without the IF the same
    // DROP does fail.
    db->Execute("IF OBJECT_ID('tgQuorix_No') IS NOT NULL DROP TRIGGER tgQuorix_No");
    db->Execute("IF OBJECT_ID('vwQuorix_No') IS NOT NULL DROP VIEW vwQuorix_No");
    EXPECT_EQ(ErrorOf([&] { db->Execute("DROP TRIGGER tgQuorix_No"); }),
              "No se puede quitar el desencadenador 'tgQuorix_No' porque no existe o no tiene permiso.");
}
