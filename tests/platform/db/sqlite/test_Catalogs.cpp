// The catalog queries the table component and the frame send, answered for
// tables with a one-column, a two-column and a rowid key.
#include "SqliteTestSupport.h"

namespace {

// Runs catalog queries through a session opened on EMPRESA1 and compares each answer, flattened to
// text, with the expected one. SetUp builds the schema before each test, the static helpers put a
// table name into fixed SQL, and Rows runs a query on the shared session db. In the flattened text
// "|" parts columns, a newline parts rows, and NULL stands for a null. Several tests change the
// structure or the current catalog and then query again, so the order of statements within a test
// matters.
class Catalogs : public SqliteFolder {
protected:
    // The expected strings list columns in the order declared here, so adding, moving or retyping
    // a column changes what the type and structure tests must expect.
    void SetUp() override
    {
        SqliteFolder::SetUp();
        CreateDatabase("EMPRESA1");
        db = Connect("EMPRESA1");
        // rowid key (one INTEGER column)
        db->Execute("CREATE TABLE dbo.CLIENTE (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(40) DEFAULT '' NULL, "
                    "Importe DECIMAL(28,8) DEFAULT 0 NULL, Cambio DECIMAL(28,12) DEFAULT 0 NULL, "
                    "Fecha DATETIME DEFAULT '12/30/1899 00:00:00' NULL, Notas TEXT DEFAULT '' NULL, "
                    "Foto IMAGE  NULL, Orden SMALLINT DEFAULT 0 NULL, CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
        // Codigo comes second in this index though it is first in the table, so the tests can tell
        // key order from column order.
        db->Execute("CREATE INDEX CLIENTE_Nombre  ON CLIENTE (Nombre,Codigo) ");
        // two-column key
        db->Execute("CREATE TABLE dbo.LINEAS (Codigo INTEGER DEFAULT 0, Linea SMALLINT DEFAULT 0, "
                    "Texto VARCHAR(20) DEFAULT '' NULL, CONSTRAINT LINEAS_Clave1 PRIMARY KEY (Codigo, Linea))");
        db->Execute("CREATE INDEX LINEAS_Texto  ON LINEAS (Texto) ");
        // one text column; and a table whose name starts like another one
        db->Execute("CREATE TABLE dbo.PAIS (Codigo VARCHAR(3) DEFAULT '', Nombre VARCHAR(40) DEFAULT '' NULL, "
                    "CONSTRAINT PAIS_Clave1 PRIMARY KEY (Codigo))");
        // PAISES_Clave1 fits the pattern 'PAIS_%': "_" takes the "E" and "%" takes "S_Clave1".
        db->Execute("CREATE TABLE dbo.PAISES (Id INTEGER DEFAULT 0, CONSTRAINT PAISES_Clave1 PRIMARY KEY (Id))");
        // With neither key nor index, this table has an empty index list, which must stay distinct
        // from the error sp_helpindex gives for an unknown table.
        db->Execute("CREATE TABLE dbo.SINCLAVE (A INTEGER DEFAULT 0 NULL, B VARCHAR(5) DEFAULT '' NULL)");
    }
    QString Rows(const QString& sql) { return RowsText(db->Execute(sql)); }
    // Gives one row per index column. The join needs both id and indid because index numbers
    // repeat from table to table, and KeyNo puts the columns of an index in key order. The name
    // becomes a LIKE prefix; arg() replaces "%1" and leaves the last "%" alone, as no digit
    // follows it.
    static QString IndexQuery(const QString& table)
    {
        return QStringLiteral("SELECT I.Name, C.Name FROM SYSINDEXES I      JOIN SYSINDEXKEYS K ON I.id = K.id AND "
                              "I.indid = K.indid      JOIN SYSCOLUMNS C ON I.id = C.id AND K.colid = C.colid WHERE "
                              "I.Name LIKE '%1_%' ORDER BY I.name, K.KeyNo")
            .arg(table);
    }
    // Matches the name exactly, so PAIS does not bring PAISES along. There is no ORDER BY: the
    // tests also hold the view to giving columns in declared order, with added ones last.
    static QString TypeQuery(const QString& table)
    {
        return QStringLiteral("SELECT column_name, data_type FROM information_schema.columns WHERE table_name = '%1'")
            .arg(table);
    }
    // C.id is the id of the table, equal for all columns of one table, so the ORDER BY does not
    // arrange them; the expected rows rely on syscolumns giving declared order.
    static QString ColumnQuery(const QString& table)
    {
        return QStringLiteral("SELECT C.name, T.name, C.length FROM SYSCOLUMNS C   JOIN SYSOBJECTS O ON C.id = O.id   "
                              "JOIN SYSTYPES T ON C.xtype = T.xtype   WHERE O.Name = '%1'  ORDER BY C.id")
            .arg(table);
    }

    std::unique_ptr<SqliteSession> db;
};

} // namespace

TEST_F(Catalogs, IndexDiscoveryOfTheTableComponent)
{
    EXPECT_EQ(Rows(IndexQuery("LINEAS")), "LINEAS_Clave1|Codigo\nLINEAS_Clave1|Linea\nLINEAS_Texto|Texto");
    // the rowid key is still the index CLIENTE_Clave1
    EXPECT_EQ(Rows(IndexQuery("CLIENTE")), "CLIENTE_Clave1|Codigo\nCLIENTE_Nombre|Nombre\nCLIENTE_Nombre|Codigo");
    // "_" matches any character: PAISES_Clave1 comes along, as on the server
    EXPECT_EQ(Rows(IndexQuery("PAIS")), "PAIS_Clave1|Codigo\nPAISES_Clave1|Id");
    EXPECT_EQ(Rows(IndexQuery("SINCLAVE")), "");
    // Index names carry no owner, so the pattern 'dbo.NOEXISTE_%' finds nothing, and the answer is
    // empty rather than an error.
    EXPECT_EQ(Rows(IndexQuery("dbo.NOEXISTE")), "");
}

// Types come back under the server's base names, without length or scale: INTEGER reads as int and
// DECIMAL(28,8) as decimal.
TEST_F(Catalogs, ColumnTypesOfTheTableComponent)
{
    EXPECT_EQ(Rows(TypeQuery("LINEAS")), "Codigo|int\nLinea|smallint\nTexto|varchar");
    EXPECT_EQ(Rows(TypeQuery("CLIENTE")), "Codigo|int\nNombre|varchar\nImporte|decimal\nCambio|decimal\n"
                                          "Fecha|datetime\nNotas|text\nFoto|image\nOrden|smallint");
    EXPECT_EQ(Rows(TypeQuery("PAIS")), "Codigo|varchar\nNombre|varchar");
    EXPECT_EQ(Rows("SELECT TOP 1 collation_name   FROM information_schema.columns   WHERE table_name = 'PAIS'"),
              "SQL_Latin1_General_CP1_CI_AI");
    // Length is filled for text and precision and scale for numbers, the others being NULL. A
    // numeric default comes back in two pairs of parentheses and a text default in one.
    EXPECT_EQ(Rows("SELECT COLUMN_NAME, IS_NULLABLE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
                   "COLUMN_DEFAULT FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'CLIENTE' AND "
                   "ORDINAL_POSITION IN (1, 2, 3)"),
              "Codigo|NO|NULL|10|0|((0))\nNombre|YES|40|NULL|NULL|('')\nImporte|YES|NULL|28|8|((0))");
}

TEST_F(Catalogs, EachViewFollowsTheStructureAfterItWasRead)
{
    // Views are filled one at a time, as statements name them: each one
    // read before a change shows the change when read again.
    EXPECT_EQ(Rows(TypeQuery("LINEAS")), "Codigo|int\nLinea|smallint\nTexto|varchar");
    // Reads the index views before the change as well, so that the later reads test refreshed
    // views and not a first fill.
    EXPECT_EQ(Rows(IndexQuery("LINEAS")), "LINEAS_Clave1|Codigo\nLINEAS_Clave1|Linea\nLINEAS_Texto|Texto");
    db->Execute("ALTER TABLE LINEAS ADD Cantidad INT DEFAULT 0 NULL");
    db->Execute("CREATE INDEX LINEAS_Cantidad ON LINEAS (Cantidad)");
    // The new index comes first because the rows are sorted by index name, and "Ca" precedes "Cl".
    EXPECT_EQ(Rows(IndexQuery("LINEAS")), "LINEAS_Cantidad|Cantidad\nLINEAS_Clave1|Codigo\nLINEAS_Clave1|Linea\n"
                                          "LINEAS_Texto|Texto");
    EXPECT_EQ(Rows(TypeQuery("LINEAS")), "Codigo|int\nLinea|smallint\nTexto|varchar\nCantidad|int");
    db->Execute("CREATE TABLE dbo.NUEVA (Id INTEGER DEFAULT 0, CONSTRAINT NUEVA_Clave1 PRIMARY KEY (Id))");
    // The count is 2 because a primary key constraint is an object of its own beside its table.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM sysobjects WHERE name IN ('NUEVA', 'NUEVA_Clave1')"), "2");
    EXPECT_EQ(Rows(TypeQuery("NUEVA")), "Id|int");
}

TEST_F(Catalogs, StructureReadBackByTheFrame)
{
    // Length is the storage size in bytes, not the declared precision: both decimals have
    // precision 28 and take 13 bytes, whatever their scale. For text and image it is the 16 bytes
    // of the pointer.
    EXPECT_EQ(Rows(ColumnQuery("CLIENTE")), "Codigo|int|4\nNombre|varchar|40\nImporte|decimal|13\nCambio|decimal|13\n"
                                            "Fecha|datetime|8\nNotas|text|16\nFoto|image|16\nOrden|smallint|2");
    EXPECT_EQ(Rows(ColumnQuery("LINEAS")), "Codigo|int|4\nLinea|smallint|2\nTexto|varchar|20");
    // Unlike IndexQuery, this gives one row per index, with the key columns joined by ", " in key
    // order.
    EXPECT_EQ(Rows("EXEC sp_helpindex 'LINEAS'"),
              "LINEAS_Clave1|clustered, unique, primary key located on PRIMARY|Codigo, Linea\n"
              "LINEAS_Texto|nonclustered located on PRIMARY|Texto");
    EXPECT_EQ(Rows("EXEC sp_helpindex 'CLIENTE'"),
              "CLIENTE_Clave1|clustered, unique, primary key located on PRIMARY|Codigo\n"
              "CLIENTE_Nombre|nonclustered located on PRIMARY|Nombre, Codigo");
    EXPECT_EQ(Rows("EXEC sp_helpindex 'SINCLAVE'"), "");
    // indexOf gives -1 when the fragment is missing, so this asks for an error that contains the
    // text, whatever surrounds it.
    EXPECT_NE(ErrorOf([&] { db->Execute("EXEC sp_helpindex 'NOEXISTE'"); }).indexOf("'NOEXISTE' no existe"), -1);
}

TEST_F(Catalogs, ObjectsAndDatabases)
{
    EXPECT_EQ(Rows("SELECT T.name FROM SYSOBJECTS T   WHERE T.name = 'CLIENTE'"), "CLIENTE");
    EXPECT_EQ(Rows("SELECT name FROM sysobjects WHERE xtype = 'U' ORDER BY name"),
              "CLIENTE\nLINEAS\nPAIS\nPAISES\nSINCLAVE");
    EXPECT_EQ(Rows("SELECT type_desc FROM SYS.OBJECTS WHERE name = 'CLIENTE'"), "USER_TABLE");
    EXPECT_EQ(Rows("SELECT type_desc FROM sys.objects WHERE name = 'LINEAS_Clave1'"), "PRIMARY_KEY_CONSTRAINT");
    // A difference of 0 shows that the name with and without its owner gives the same id; an
    // unknown name gives NULL.
    EXPECT_EQ(Rows("SELECT OBJECT_ID('dbo.CLIENTE') - OBJECT_ID('CLIENTE'), OBJECT_ID('NOEXISTE')"), "0|NULL");
    EXPECT_EQ(Rows("SELECT compatibility_level FROM sys.databases   WHERE name =  'EMPRESA1'"), "90");
    // Two statements share the batch with no separator. The USE outlasts the batch, so what
    // follows runs from master until another USE.
    db->Execute("USE master EXEC sp_dbcmptlevel EMPRESA1, 80");
    EXPECT_EQ(db->Catalog(), "master");
    EXPECT_EQ(Rows("SELECT compatibility_level FROM sys.databases   WHERE name =  'EMPRESA1'"), "80");
    // the form servers from 2014 on take, in a batch with no ";"
    db->Execute("ALTER DATABASE [EMPRESA1] SET COMPATIBILITY_LEVEL = 100 ALTER DATABASE EMPRESA1 SET RECOVERY SIMPLE");
    EXPECT_EQ(Rows("SELECT compatibility_level FROM sys.databases   WHERE name =  'EMPRESA1'"), "100");
    EXPECT_EQ(ErrorOf([&] { db->Execute("ALTER DATABASE EMPRESA1 SET COMPATIBILITY_LEVEL = 5"); }),
              "Nivel de compatibilidad 5 no válido.");
    // Without the "=" the statement must fail as a syntax error that names the token where parsing
    // stopped.
    EXPECT_EQ(ErrorOf([&] { db->Execute("ALTER DATABASE EMPRESA1 SET COMPATIBILITY_LEVEL 100"); }),
              "Sintaxis incorrecta cerca de '100'.");
    // The rows are those of the SELECT that ends the batch. The four system databases hold ids 1
    // to 4, so the first user database gets 5.
    EXPECT_EQ(Rows("USE master ALTER DATABASE EMPRESA1 SET RECOVERY SIMPLE SELECT name FROM master.dbo.sysdatabases "
                   "ORDER BY dbid"),
              "master\ntempdb\nmodel\nmsdb\nEMPRESA1");
    EXPECT_EQ(Rows("SELECT DB_ID('EMPRESA1'), DB_ID('master')"), "5|1");
    // the structure catalogs follow changes at once
    db->Execute("USE EMPRESA1 ALTER TABLE PAIS ADD Prefijo VARCHAR(5) DEFAULT '' NULL");
    // TypeQuery names no database, so it depends on the USE in the batch just run having left
    // master.
    EXPECT_EQ(Rows(TypeQuery("PAIS")), "Codigo|varchar\nNombre|varchar\nPrefijo|varchar");
}

TEST_F(Catalogs, ATableMadeAgainByAnotherSessionIsReadWithItsNewColumns)
{
    // Read here, dropped and made again with other columns by another
    // session: read here again, directly and through another catalog.
    CreateDatabase("GENERAL");
    auto general = Connect("GENERAL");
    general->Execute("CREATE TABLE dbo.TRABAJO (Codigo INT NULL, Nota VARCHAR(10) NULL)");
    // A second session on the same catalog, so that the change comes from outside it, while db
    // reaches the table from EMPRESA1 by its three-part name.
    auto lector = Connect("GENERAL");
    // Takes the names from the result's columns, which are there even when the table has no rows,
    // as in the first reads.
    const auto nombres = [](const SqlResult& r) {
        QStringList n;
        for (const SqlColumn& c : r.Columns)
            n << c.Name;
        return n.join(u',');
    };
    EXPECT_EQ(nombres(lector->Execute("SELECT * FROM TRABAJO")), "Codigo,Nota");
    EXPECT_EQ(nombres(db->Execute("SELECT * FROM GENERAL.dbo.TRABAJO")), "Codigo,Nota");
    // Both sessions also write before the drop, so the inserts after it repeat a statement kind
    // already run against the old columns.
    lector->Execute("INSERT INTO TRABAJO (Codigo, Nota) VALUES (1, 'a')");
    db->Execute("INSERT INTO GENERAL.dbo.TRABAJO (Codigo, Nota) VALUES (2, 'b')");
    general->Execute("IF OBJECT_ID('TRABAJO', 'U') IS NOT NULL DROP TABLE TRABAJO");
    general->Execute("CREATE TABLE dbo.TRABAJO (Campo VARCHAR(10) NULL, ValorDesde VARCHAR(10) NULL)");
    EXPECT_EQ(nombres(lector->Execute("SELECT * FROM TRABAJO")), "Campo,ValorDesde");
    EXPECT_EQ(nombres(db->Execute("SELECT * FROM GENERAL.dbo.TRABAJO")), "Campo,ValorDesde");
    lector->Execute("INSERT INTO TRABAJO (Campo, ValorDesde) VALUES ('x', '1')");
    db->Execute("INSERT INTO GENERAL.dbo.TRABAJO (Campo, ValorDesde) VALUES ('y', '2')");
    // The two rows written under the new columns are all that remains; those of the dropped table
    // must not reappear.
    EXPECT_EQ(RowsText(general->Execute("SELECT Campo, ValorDesde FROM TRABAJO ORDER BY Campo")), "x|1\ny|2");
}
