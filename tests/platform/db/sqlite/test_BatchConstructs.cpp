// Statements the server accepts that go beyond single-table reads: CASE in
// any clause, common table expressions with column lists, UPDATE ... FROM,
// ALTER COLUMN, window functions, CONCAT and the variables of a batch. Each
// case holds the rows the server returns for it.
#include "SqliteTestSupport.h"

namespace {

// Starts each test with four documents and two tariffs, whose gaps the cases rely on: document 2
// has no name, document 4 has no date, and its type PED has no tariff. Changing a row here changes
// expected results in nearly all the tests below.
class BatchConstructs : public SqliteFolder {
protected:
    void SetUp() override
    {
        // Must come first: it checks the folder and sets the month/day/year format in which the
        // date literals below are read, so '02/01/2024' is 1 February.
        SqliteFolder::SetUp();
        CreateDatabase("EMPRESA1");
        db = Connect("EMPRESA1");
        db->Execute("CREATE TABLE dbo.DOCUMENTO (Codigo INTEGER DEFAULT 0, Tipo VARCHAR(10) DEFAULT '' NULL, "
                    "Importe DECIMAL(28,8) DEFAULT 0 NULL, Fecha DATETIME NULL, Nombre VARCHAR(40) NULL, "
                    "CONSTRAINT DOCUMENTO_Clave1 PRIMARY KEY (Codigo))");
        db->Execute("CREATE INDEX DOCUMENTO_Tipo ON DOCUMENTO (Tipo, Codigo)");
        db->Execute("INSERT INTO DOCUMENTO (Codigo, Tipo, Importe, Fecha, Nombre) VALUES "
                    "(1, 'FAC', 100, '01/15/2024', 'Ana'), (2, 'FAC', 50, '02/01/2024 14:05:00', NULL), "
                    "(3, 'ALB', 75, '02/10/2024', 'Luis'), (4, 'PED', 75, NULL, 'Eva')");
        db->Execute("CREATE TABLE TARIFA (Tipo VARCHAR(10) DEFAULT '', Precio DECIMAL(28,8) DEFAULT 0 NULL, "
                    "Nombre VARCHAR(40) NULL, CONSTRAINT TARIFA_Clave1 PRIMARY KEY (Tipo))");
        db->Execute("INSERT INTO TARIFA (Tipo, Precio, Nombre) VALUES ('FAC', 10, 'Factura'), ('ALB', 20, 'Albarán')");
    }
    QString Rows(const QString& sql) { return RowsText(db->Execute(sql)); }
    void ExpectRows(const char* sql, const char* rows)
    {
        SCOPED_TRACE(sql);
        EXPECT_EQ(Rows(QString::fromUtf8(sql)), QString::fromUtf8(rows));
    }
    // Looks for the text anywhere in the message. A statement that raises nothing gives an empty
    // message, where the text is not found, so it fails as well.
    void ExpectError(const char* sql, const char* message)
    {
        SCOPED_TRACE(sql);
        const QString error = ErrorOf([&] { db->Execute(QString::fromUtf8(sql)); });
        EXPECT_NE(error.indexOf(QString::fromUtf8(message)), -1) << error.toStdString();
    }

    // Belongs to the derived class and so is destroyed before the base's temporary folder, which
    // closes the database before its files are removed.
    std::unique_ptr<SqliteSession> db;
};

struct Case {
    const char* sql;
    const char* rows; // the server's answer; for errors, part of its message
};

} // namespace

// The ELSE and END of a CASE end no statement of the batch.
TEST_F(BatchConstructs, CaseInEveryClause)
{
    // Execute hands back the rows of the SELECT even when BEGIN TRAN, an UPDATE and a ROLLBACK
    // surround it in the batch, so a change can be shown and undone in one case. In the sort by
    // CASE, ALB gets 0 and puts document 3 first; the rest tie on 1 and follow by descending code:
    // 4, 2, 1.
    const Case cases[] = {
        {"SELECT Codigo, CASE WHEN Importe > 60 THEN 'alto' ELSE 'bajo' END FROM DOCUMENTO ORDER BY Codigo",
         "1|alto\n2|bajo\n3|alto\n4|alto"},
        {"SELECT Codigo FROM DOCUMENTO WHERE CASE Tipo WHEN 'FAC' THEN 1 ELSE 0 END = 1 ORDER BY Codigo", "1\n2"},
        {"SELECT Codigo FROM DOCUMENTO ORDER BY CASE WHEN Tipo = 'ALB' THEN 0 ELSE 1 END, Codigo DESC",
         "3\n4\n2\n1"},
        {"SELECT CASE WHEN Codigo > 2 THEN CASE WHEN Tipo = 'ALB' THEN 'a' ELSE 'p' END ELSE 'f' END FROM DOCUMENTO "
         "ORDER BY Codigo",
         "f\nf\na\np"},
        {"BEGIN TRAN UPDATE DOCUMENTO SET Nombre = CASE WHEN Nombre IS NULL THEN 'sin nombre' ELSE Nombre END "
         "SELECT Nombre FROM DOCUMENTO WHERE Codigo <= 2 ORDER BY Codigo ROLLBACK",
         "Ana\nsin nombre"},
        {"BEGIN TRAN INSERT INTO DOCUMENTO (Codigo, Tipo) VALUES (9, CASE WHEN 1 = 1 THEN 'X' ELSE 'Y' END) "
         "SELECT Tipo FROM DOCUMENTO WHERE Codigo = 9 ROLLBACK",
         "X"},
        // in the condition of IF and in both of its statements
        {"IF CASE WHEN (SELECT COUNT(*) FROM DOCUMENTO) > 2 THEN 1 ELSE 0 END = 1 SELECT CASE WHEN 1 = 1 THEN 'si' "
         "ELSE 'no' END ELSE SELECT CASE WHEN 1 = 0 THEN 'x' ELSE 'otro' END",
         "si"},
        {"IF CASE WHEN (SELECT COUNT(*) FROM DOCUMENTO) > 20 THEN 1 ELSE 0 END = 1 SELECT CASE WHEN 1 = 1 THEN 'si' "
         "ELSE 'no' END ELSE SELECT CASE WHEN 1 = 0 THEN 'x' ELSE 'otro' END",
         "otro"},
    };
    for (const Case& c : cases)
        ExpectRows(c.sql, c.rows);
    // the data is as it was: each case rolled back its changes
    EXPECT_EQ(Rows("SELECT COUNT(*), COUNT(Nombre) FROM DOCUMENTO"), "4|3");
}

TEST_F(BatchConstructs, CommonTableExpressionsWithColumnLists)
{
    // In the second case Tipos counts FAC twice and ALB and PED once, so only FAC passes Numero >
    // 1 and is joined to its tariff. In the last case two SELECTs follow each other and the result
    // is that of the first, the highest code, 4.
    const Case cases[] = {
        {"WITH Documentos(NombreTabla, ClaveTabla) AS (SELECT Tipo, Codigo FROM DOCUMENTO) SELECT NombreTabla, "
         "ClaveTabla FROM Documentos WHERE ClaveTabla > 1 ORDER BY ClaveTabla",
         "FAC|2\nALB|3\nPED|4"},
        {"WITH Tipos(Tipo, Numero) AS (SELECT Tipo, COUNT(*) FROM DOCUMENTO GROUP BY Tipo), "
         "Repetidos([Tipo]) AS (SELECT Tipo FROM Tipos WHERE Numero > 1) "
         "SELECT R.Tipo, T.Nombre FROM Repetidos R JOIN TARIFA T ON T.Tipo = R.Tipo",
         "FAC|Factura"},
        // the statement after it in the batch still runs
        {"WITH D(C) AS (SELECT Codigo FROM DOCUMENTO) SELECT MAX(C) FROM D SELECT 1", "4"},
    };
    for (const Case& c : cases)
        ExpectRows(c.sql, c.rows);
}

TEST_F(BatchConstructs, UpdateFromOtherTables)
{
    // The derived table sums 100 + 50 = 150 for FAC, and both FAC documents receive it. Where
    // TARIFA is joined, document 4 keeps its values because PED has no match. The last case has a
    // LEFT JOIN too, but the target is not on its optional side, so the update is accepted; Precio
    // = 10 limits it to the FAC documents 1 and 2.
    const Case cases[] = {
        // a derived table
        {"BEGIN TRAN UPDATE DOCUMENTO SET Importe = X.Total FROM (SELECT Tipo, SUM(Importe) AS Total FROM DOCUMENTO "
         "GROUP BY Tipo) X WHERE DOCUMENTO.Tipo = X.Tipo SELECT Codigo, Importe FROM DOCUMENTO ORDER BY Codigo ROLLBACK",
         "1|150\n2|150\n3|75\n4|75"},
        // the target again in FROM, joined
        {"BEGIN TRAN UPDATE DOCUMENTO SET Nombre = T.Nombre FROM DOCUMENTO INNER JOIN TARIFA T ON T.Tipo = "
         "DOCUMENTO.Tipo WHERE T.Precio > 15 SELECT Codigo, Nombre FROM DOCUMENTO ORDER BY Codigo ROLLBACK",
         "1|Ana\n2|NULL\n3|Albarán\n4|Eva"},
        // the target named by its alias, its columns qualified in SET
        {"BEGIN TRAN UPDATE D SET D.Nombre = T.Nombre, D.Importe = T.Precio FROM DOCUMENTO D JOIN TARIFA T ON "
         "T.Tipo = D.Tipo SELECT Codigo, Nombre, Importe FROM DOCUMENTO ORDER BY Codigo ROLLBACK",
         "1|Factura|10\n2|Factura|10\n3|Albarán|20\n4|Eva|75"},
        // the target second in FROM, with a filter of its own
        {"BEGIN TRAN UPDATE D SET Nombre = T.Nombre FROM TARIFA T, DOCUMENTO D WHERE D.Tipo = T.Tipo AND D.Codigo > 1 "
         "SELECT Codigo, Nombre FROM DOCUMENTO ORDER BY Codigo ROLLBACK",
         "1|Ana\n2|Factura\n3|Albarán\n4|Eva"},
        {"BEGIN TRAN UPDATE DOCUMENTO SET Nombre = 'x' FROM TARIFA T INNER JOIN DOCUMENTO D ON D.Tipo = T.Tipo "
         "LEFT JOIN TARIFA O ON O.Tipo = 'ALB' WHERE T.Precio = 10 SELECT Codigo, Nombre FROM DOCUMENTO ORDER BY "
         "Codigo ROLLBACK",
         "1|x\n2|x\n3|Luis\n4|Eva"},
    };
    for (const Case& c : cases)
        ExpectRows(c.sql, c.rows);
    // Documents 1, 2 and 3 have a tariff and count; document 4 does not. No transaction surrounds
    // this update, so the new names stay for the rest of the test.
    const SqlResult r = db->Execute("UPDATE D SET Nombre = T.Nombre FROM DOCUMENTO D JOIN TARIFA T ON T.Tipo = D.Tipo");
    EXPECT_EQ(r.RowsAffected, 3);
    // the target on the outer side of a join cannot be written so
    const Case refused[] = {
        {"UPDATE D SET Nombre = T.Nombre FROM DOCUMENTO D LEFT JOIN TARIFA T ON T.Tipo = D.Tipo",
         "UPDATE ... FROM con la tabla de destino en una combinación externa (LEFT JOIN)"},
        {"UPDATE D SET Nombre = T.Nombre FROM TARIFA T RIGHT OUTER JOIN DOCUMENTO D ON T.Tipo = D.Tipo",
         "(RIGHT JOIN)"},
    };
    // The expected texts are fragments; for the second statement only the join kind in brackets is
    // compared.
    for (const Case& c : refused)
        ExpectError(c.sql, c.rows);
}

TEST_F(BatchConstructs, AlterColumnRebuildsTheTable)
{
    // Widens the column and forbids NULL in one step, which works because all four rows have a
    // type.
    db->Execute("ALTER TABLE DOCUMENTO ALTER COLUMN Tipo VARCHAR(20) NOT NULL");
    const SqlResult r = db->Execute("SELECT Codigo, Tipo FROM DOCUMENTO ORDER BY Codigo");
    EXPECT_EQ(RowsText(r), "1|FAC\n2|FAC\n3|ALB\n4|PED");
    EXPECT_EQ(r.Columns.at(1).Size, 20);
    EXPECT_FALSE(r.Columns.at(1).Nullable);
    // SQLite cannot change a column's type in place, so the table is rebuilt; the key mark on
    // Codigo shows that the new table got its primary key back.
    EXPECT_TRUE(r.Columns.at(0).Key);
    // the key, the index and the default stay
    EXPECT_EQ(Rows("EXEC sp_helpindex 'DOCUMENTO'"),
              "DOCUMENTO_Clave1|clustered, unique, primary key located on PRIMARY|Codigo\n"
              "DOCUMENTO_Tipo|nonclustered located on PRIMARY|Tipo, Codigo");
    ExpectError("INSERT INTO DOCUMENTO (Codigo, Tipo) VALUES (1, 'X')", "Violation of PRIMARY KEY constraint");
    // The row names no type, so the default '' must still apply; with NULL instead, the
    // concatenation would not give "[]". The row stays in the table and is the fifth one in the
    // check at the end.
    ExpectRows("INSERT INTO DOCUMENTO (Codigo) VALUES (5) SELECT '[' + Tipo + ']' FROM DOCUMENTO WHERE Codigo = 5",
               "[]");
    // a type of another kind: values converted as CAST does
    db->Execute("ALTER TABLE DOCUMENTO ALTER COLUMN Importe INT NULL");
    // The stored 75 takes part in integer arithmetic and prints as 76, with no decimals.
    ExpectRows("SELECT Importe + 1 FROM DOCUMENTO WHERE Codigo = 3", "76");
    db->Execute("ALTER TABLE DOCUMENTO ALTER COLUMN Fecha VARCHAR(30)");
    // The server's default text for a datetime: day and hour are padded with a space to two
    // places, and 14:05 becomes 2:05PM.
    ExpectRows("SELECT Fecha FROM DOCUMENTO WHERE Codigo = 2", "Feb  1 2024  2:05PM");

    // as the server: nothing changes when a value does not fit or a NULL stays
    const Case refused[] = {
        {"ALTER TABLE DOCUMENTO ALTER COLUMN Nombre VARCHAR(3)", "String or binary data would be truncated."},
        {"ALTER TABLE DOCUMENTO ALTER COLUMN Nombre VARCHAR(40) NOT NULL",
         "No se puede insertar el valor NULL en la columna 'Nombre', tabla 'EMPRESA1.dbo.DOCUMENTO'."},
        {"ALTER TABLE DOCUMENTO ALTER COLUMN NoHay INT", "El nombre de columna 'NoHay' no es válido."},
        {"ALTER TABLE NOHAY ALTER COLUMN Tipo INT", "El nombre de objeto 'NOHAY' no es válido."},
    };
    // Luis has four letters and does not fit in VARCHAR(3), and documents 2 and 5 have no name, so
    // NOT NULL cannot hold either.
    for (const Case& c : refused)
        ExpectError(c.sql, c.rows);
    // Both the rows and the column's description must be untouched: still size 40 and nullable
    // after the failed attempts.
    const SqlResult after = db->Execute("SELECT Nombre FROM DOCUMENTO ORDER BY Codigo");
    EXPECT_EQ(RowsText(after), "Ana\nNULL\nLuis\nEva\nNULL");
    EXPECT_EQ(after.Columns.at(0).Size, 40);
    EXPECT_TRUE(after.Columns.at(0).Nullable);
}

TEST_F(BatchConstructs, AlterColumnKeepsTheIdentity)
{
    db->Execute("CREATE TABLE SERIE (Id INT IDENTITY(1,1), Texto VARCHAR(5) NULL, CONSTRAINT SERIE_Clave1 PRIMARY "
                "KEY (Id))");
    // Two statements in one batch, which take the identities 1 and 2.
    db->Execute("INSERT INTO SERIE (Texto) VALUES ('a') INSERT INTO SERIE (Texto) VALUES ('b')");
    db->Execute("ALTER TABLE SERIE ALTER COLUMN Texto VARCHAR(50) NULL");
    // The text is longer than the original 5 characters, so it needs the new size, and the
    // identity 3 shows that the rebuilt table goes on counting instead of starting again.
    const SqlResult r = db->Execute("INSERT INTO SERIE (Texto) VALUES ('una línea más larga')");
    EXPECT_EQ(r.LastIdentity, 3);
    EXPECT_EQ(Rows("SELECT Id, Texto FROM SERIE ORDER BY Id"), "1|a\n2|b\n3|una línea más larga");
    // The rebuilt column must still refuse explicit values, as an identity does; the message is
    // recognised by the option it names.
    ExpectError("INSERT INTO SERIE (Id, Texto) VALUES (7, 'x')", "IDENTITY_INSERT");
    ExpectError("ALTER TABLE SERIE ALTER COLUMN Id BIGINT", "columna de identidad Id");
    // inside a transaction that is rolled back, the table is as before
    db->Execute("BEGIN TRAN ALTER TABLE SERIE ALTER COLUMN Texto VARCHAR(60) NOT NULL");
    // The transaction was begun by text inside a batch, yet the session knows of it and can end it
    // with its own method.
    db->RollbackTransaction();
    // 50 comes from the earlier change; 60 would mean that the rollback left the new table in
    // place.
    EXPECT_EQ(db->Execute("SELECT Texto FROM SERIE").Columns.at(0).Size, 50);
}

TEST_F(BatchConstructs, WindowFunctions)
{
    // Sorted by amount the documents are 2 with 50, 3 and 4 with 75, and 1 with 100. RANK gives 1,
    // 2, 2, 4 because the tie uses up a place, and DENSE_RANK gives 1, 2, 2, 3. In the case that
    // partitions by LEFT, documents 1 and 2 share the F group, and descending order puts Ana
    // before the empty text that replaces the missing name.
    const Case cases[] = {
        {"SELECT Codigo, ROW_NUMBER() OVER (PARTITION BY Tipo ORDER BY Codigo DESC) AS N FROM DOCUMENTO ORDER BY "
         "Codigo",
         "1|2\n2|1\n3|1\n4|1"},
        {"SELECT Codigo, RANK() OVER (ORDER BY Importe), DENSE_RANK() OVER (ORDER BY Importe) FROM DOCUMENTO ORDER BY "
         "Codigo",
         "1|4|3\n2|1|1\n3|2|2\n4|2|2"},
        {"SELECT Codigo, NTILE(2) OVER (ORDER BY Codigo) FROM DOCUMENTO ORDER BY Codigo", "1|1\n2|1\n3|2\n4|2"},
        {"SELECT Codigo, SUM(Importe) OVER (PARTITION BY Tipo), COUNT(*) OVER () FROM [dbo].[DOCUMENTO] ORDER BY "
         "Codigo",
         "1|150|4\n2|150|4\n3|75|4\n4|75|4"},
        {"SELECT Codigo, SUM(Importe) OVER (ORDER BY Codigo ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) FROM "
         "DOCUMENTO ORDER BY Codigo",
         "1|100\n2|150\n3|225\n4|300"},
        // the window's names and functions are written as anywhere else
        {"SELECT [Codigo], ROW_NUMBER() OVER (PARTITION BY LEFT([Tipo], 1) ORDER BY ISNULL(Nombre, '') DESC) FROM "
         "DOCUMENTO WHERE Tipo <> 'ALB' ORDER BY Codigo",
         "1|1\n2|2\n4|1"},
        // the first of each group
        {"SELECT Tipo, Codigo FROM (SELECT Tipo, Codigo, ROW_NUMBER() OVER (PARTITION BY Tipo ORDER BY Importe, "
         "Codigo) AS N FROM DOCUMENTO) X WHERE N = 1 ORDER BY Tipo",
         "ALB|3\nFAC|2\nPED|4"},
    };
    for (const Case& c : cases)
        ExpectRows(c.sql, c.rows);
}

TEST_F(BatchConstructs, Concat)
{
    // CONCAT treats NULL as empty text, unlike the + operator, so document 2 ends in a bare dash
    // and two NULLs give an empty string; a NULL result would be printed as NULL by RowsText.
    // Numbers are converted one by one, so 1 and 2.5 become 12.5 and are not added.
    const Case cases[] = {
        {"SELECT CONCAT('a', NULL, 'b')", "ab"},
        {"SELECT CONCAT(NULL, NULL)", ""},
        {"SELECT CONCAT(Codigo, '-', Tipo, '-', Nombre) FROM DOCUMENTO WHERE Codigo IN (1, 2) ORDER BY Codigo",
         "1-FAC-Ana\n2-FAC-"},
        {"SELECT CONCAT('F:', Fecha) FROM DOCUMENTO WHERE Codigo = 1", "F:Jan 15 2024 12:00AM"},
        {"SELECT CONCAT(1, 2.5, 'x')", "12.5x"},
    };
    for (const Case& c : cases)
        ExpectRows(c.sql, c.rows);
    // One argument is below the minimum, and the message states the accepted range.
    ExpectError("SELECT CONCAT('a')", "La función CONCAT necesita 2 a 254 argumentos.");
}

TEST_F(BatchConstructs, VariablesOfABatch)
{
    // A SELECT that assigns returns no rows, so the result is that of the SELECT after it.
    // Assigning a value converts it to the declared type: 'abcdef' is cut to abc and 7.9 to 7. In
    // the last case @D is midnight on 1 February, so document 2, at 14:05 that day, is later and
    // is included.
    const Case cases[] = {
        {"DECLARE @N INT, @T VARCHAR(10) = 'x' SELECT @N, @T", "NULL|x"},
        {"DECLARE @N INT SET @N = (SELECT COUNT(*) FROM DOCUMENTO) SELECT @N + 1", "5"},
        {"DECLARE @N INT = 0 SELECT @N = MAX(Codigo) FROM DOCUMENTO SELECT @N", "4"},
        // the last row gives the value; no row leaves it as it was
        {"DECLARE @N INT, @S VARCHAR(40) SELECT @N = Codigo, @S = Nombre FROM DOCUMENTO WHERE Nombre IS NOT NULL ORDER "
         "BY Codigo SELECT @N, @S",
         "4|Eva"},
        {"DECLARE @N INT SET @N = 5 SELECT @N = Codigo FROM DOCUMENTO WHERE Codigo > 100 SELECT @N", "5"},
        // the declared type decides the value
        {"DECLARE @T VARCHAR(3) SET @T = 'abcdef' SELECT @T", "abc"},
        {"DECLARE @N INT SET @N = 7.9 SELECT @N", "7"},
        {"DECLARE @N INT = CASE WHEN 1 = 1 THEN 2 ELSE 3 END, @M INT = 10 SELECT @N * @M", "20"},
        {"DECLARE @N INT SET @N = CASE WHEN 1 = 0 THEN 1 ELSE 2 END SELECT @N", "2"},
        // in other statements
        {"DECLARE @T VARCHAR(10) = 'nuevo' BEGIN TRAN UPDATE DOCUMENTO SET Nombre = @T WHERE Codigo = 1 "
         "SELECT Nombre FROM DOCUMENTO WHERE Codigo = 1 ROLLBACK",
         "nuevo"},
        {"DECLARE @N INT SET @N = 3 IF @N > 0 SELECT 'positivo' ELSE SELECT 'no'", "positivo"},
        {"DECLARE @D DATETIME SET @D = '02/01/2024' SELECT Codigo FROM DOCUMENTO WHERE Fecha > @D ORDER BY Codigo",
         "2\n3"},
    };
    for (const Case& c : cases)
        ExpectRows(c.sql, c.rows);

    // The message for a failed conversion names the value and both types. The text for DECLARE ...
    // TABLE is only a fragment, enough to show that the refusal is about that form.
    const Case errors[] = {
        {"SELECT @X", "Debe declarar la variable escalar \"@X\"."},
        {"SET @X = 1", "Debe declarar la variable escalar \"@X\"."},
        {"DECLARE @N INT DECLARE @N INT", "El nombre de variable '@N' ya se ha declarado."},
        {"DECLARE @N INT SELECT @N = Codigo, Nombre FROM DOCUMENTO",
         "Una instrucción SELECT que asigna un valor a una variable no debe combinarse con operaciones de "
         "recuperación de datos."},
        {"DECLARE @N INT SET @N = 'abc'", "Error de conversión al convertir el valor varchar 'abc' al tipo de datos int."},
        {"DECLARE @L TABLE (A INT)", "DECLARE ... TABLE"},
    };
    for (const Case& c : errors)
        ExpectError(c.sql, c.rows);
    // a variable lives for its batch only
    db->Execute("DECLARE @N INT SET @N = 1");
    // Runs on the same connection as the batch before it, so what is tested is that the end of the
    // batch drops the variable, not the end of the session.
    ExpectError("SELECT @N", "Debe declarar la variable escalar \"@N\".");
}

// Variables beside the parameters the data-access layer binds by name, and
// statements run again from the translation caches with other values.
TEST_F(BatchConstructs, VariablesWithParametersAndCachedStatements)
{
    // The parameter's own name may be written with @, with a colon or bare; all three supply the
    // @Codigo of the statement, which no DECLARE introduces.
    for (const char* name : {"@Codigo", ":Codigo", "Codigo"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(RowsText(db->Execute("SELECT Nombre FROM DOCUMENTO WHERE Codigo = @Codigo",
                                       std::vector<SqlParam>{{name, 3}})),
                  "Luis");
    }
    // Tope is both a declared variable and a parameter, and the two stay apart: the parameter's 3
    // is assigned to the variable. @Tipo is not declared, so it is taken from the parameters.
    // Documents 1 and 2 are FAC with a code up to 3, hence 2.
    EXPECT_EQ(RowsText(db->Execute("DECLARE @Tope INT SET @Tope = :Tope SELECT COUNT(*) FROM DOCUMENTO WHERE Codigo "
                                   "<= @Tope AND Tipo = @Tipo",
                                   std::vector<SqlParam>{{"Tope", 3}, {"@Tipo", "FAC"}})),
              "2");
    // The first statement keeps its text and changes only the bound value; the second changes a
    // literal in the text. A translation reused with an old value would be noticed from the second
    // round for the code, and at n = 3 for the type, where FAC turns into ALB.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(RowsText(db->Execute("DECLARE @N INT SET @N = ? SELECT Codigo FROM DOCUMENTO WHERE Codigo = @N",
                                       std::vector<Variant>{n})),
                  QString::number(n));
        // statements of one shape, with the literal in the assignment's query
        EXPECT_EQ(Rows(QStringLiteral("DECLARE @T VARCHAR(10) SELECT @T = Tipo FROM DOCUMENTO WHERE Codigo = %1 "
                                      "SELECT @T")
                           .arg(n)),
                  QStringList({"FAC", "FAC", "ALB", "PED"}).at(n - 1));
    }
}

// A table renamed inside a transaction keeps its rows and its key, which
// takes the table's name; a rollback gives the old name back.
TEST_F(BatchConstructs, SpRenameOfATableAndItsKey)
{
    // The transaction is opened and rolled back by SQL text here, and the rename in between has to
    // take part in it like any other change.
    db->Execute("BEGIN TRANSACTION");
    db->Execute("EXEC sp_rename 'TARIFA', 'TEMP_TARIFA'");
    ExpectRows("SELECT Tipo FROM TEMP_TARIFA ORDER BY Tipo", "ALB\nFAC");
    db->Execute("ROLLBACK TRANSACTION");
    ExpectRows("SELECT Tipo FROM TARIFA ORDER BY Tipo", "ALB\nFAC");

    db->Execute("CREATE TABLE TEMP_PRECIO (Tipo VARCHAR(10), CONSTRAINT TEMP_PRECIO_Clave1 PRIMARY KEY (Tipo))");
    db->Execute("INSERT INTO TEMP_PRECIO VALUES ('X')");
    db->Execute("EXEC sp_rename 'TEMP_PRECIO', 'PRECIO'");
    // The key is renamed by a call of its own, after the table, and sp_helpindex must then list it
    // under the new name.
    db->Execute("EXEC sp_rename 'TEMP_PRECIO_Clave1', 'PRECIO_Clave1'");
    ExpectRows("SELECT Tipo FROM PRECIO", "X");
    ExpectRows("EXEC sp_helpindex 'PRECIO'", "PRECIO_Clave1|clustered, unique, primary key located on PRIMARY|Tipo");
    // The catalog view must follow the rename as well: the old name is no longer listed.
    ExpectRows("SELECT COUNT(*) FROM sysobjects WHERE name = 'TEMP_PRECIO'", "0");

    const Case refused[] = {
        {"EXEC sp_rename 'NOHAY', 'OTRA'", "No se encuentra el objeto 'NOHAY'"},
        {"EXEC sp_rename 'PRECIO', 'TARIFA'", "Ya hay un objeto con el nombre 'TARIFA'"},
        {"EXEC sp_rename 'NOHAY_Clave1', 'OTRA_Clave1'", "No se encuentra el objeto 'NOHAY_Clave1'"},
        {"EXEC sp_rename 'PRECIO'", "sp_rename necesita"},
        {"EXEC sp_rename 'PRECIO.Tipo', 'Clase', 'COLUMN'", "COLUMN"},
    };
    // Both a missing object and a name already taken are refused, as are a call without the new
    // name and the COLUMN form.
    for (const Case& c : refused)
        ExpectError(c.sql, c.rows);
    // After the refusals the table still answers to its name, with its column Tipo and its one
    // row.
    ExpectRows("SELECT Tipo FROM PRECIO", "X");
}
