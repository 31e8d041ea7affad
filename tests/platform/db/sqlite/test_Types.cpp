// Types and conversions as the server gives them: exact decimals, data type
// precedence between texts and numbers, ISNULL's type, derived tables, BIT,
// division by zero and integer keys. Each case has the server's answer.
#include "SqliteTestSupport.h"

namespace {

// Most tests here run a table of queries against MOV and compare the text of the rows with the
// server's answer; others change data first and read it back. MOV has one column for each type of
// interest, with a NULL in row 2 for the cases that need one. CENTIMO holds ten amounts of 0.1 for
// the exact sum. Rows() and Error() both run a statement on the same connection, one for its
// result and one for its failure.
class SqlTypes : public SqliteFolder {
protected:
    void SetUp() override
    {
        SqliteFolder::SetUp();
        CreateDatabase("EMPRESA1");
        m_db = Connect("EMPRESA1");
        m_db->Execute("CREATE TABLE dbo.MOV (Numero INTEGER DEFAULT 0, Importe DECIMAL(28,8) DEFAULT 0 NULL, "
                      "Texto VARCHAR(10) DEFAULT '' NULL, Corto VARCHAR(5) NULL, Activo BIT DEFAULT 0 NULL, "
                      "Fecha DATETIME NULL, CONSTRAINT MOV_Clave1 PRIMARY KEY (Numero))");
        // Inserts without a column list depend on the column order of MOV. The date is read month
        // first, so it is 15 March.
        m_db->Execute("INSERT INTO MOV VALUES (1, 7, '9', 'abc', 1, '03/15/2024 10:30:00')");
        m_db->Execute("INSERT INTO MOV VALUES (2, 12.5, '10', NULL, 0, NULL)");
        // Adding 0.1 ten times in binary floating point gives slightly less than 1, so a SUM of
        // exactly 1 shows that decimals are used.
        m_db->Execute("CREATE TABLE dbo.CENTIMO (Linea INTEGER DEFAULT 0, Importe DECIMAL(28,8) DEFAULT 0 NULL, "
                      "CONSTRAINT CENTIMO_Clave1 PRIMARY KEY (Linea))");
        for (int i = 1; i <= 10; ++i)
            m_db->Execute(QStringLiteral("INSERT INTO CENTIMO VALUES (%1, 0.1)").arg(i));
    }
    QString Rows(const QString& sql) { return RowsText(m_db->Execute(sql)); }
    QString Error(const QString& sql)
    {
        return ErrorOf([&] { m_db->Execute(sql); });
    }

    std::unique_ptr<SqliteSession> m_db;
};

// expected is the text of RowsText: a bar between columns, a line break between rows, NULL as a
// word. In the error cases it is a part of the message, and in the datetime test sql holds just a
// time.
struct Case {
    const char* sql;
    const char* expected;
};

} // namespace

TEST_F(SqlTypes, DecimalsComputeExactly)
{
    // Worked values: AVG(Numero) is 3 / 2, cut to 1, while AVG(Importe) is 19.5 / 2 = 9.75.
    // Integer division cuts towards zero, so -7 / 2 is -3. ROUND(1.005, 2) must give 1.01, though
    // the nearest double to 1.005 lies just below it. A number too long for its VARCHAR gives an
    // asterisk.
    const Case cases[] = {
        {"SELECT Importe / 2 FROM MOV WHERE Numero = 1", "3.5"},           // decimal(28,8) / int
        {"SELECT Importe * 3 - 1 FROM MOV WHERE Numero = 2", "36.5"},
        {"SELECT (Importe + 0.25) / 2 FROM MOV WHERE Numero = 1", "3.625"},
        {"SELECT ROUND(1.005, 2)", "1.01"},
        {"SELECT ROUND(Importe / 3, 2) FROM MOV WHERE Numero = 1", "2.33"},
        {"SELECT SUM(Importe) FROM CENTIMO", "1"},                        // ten times 0.1
        {"SELECT SUM(Importe) FROM CENTIMO WHERE Linea > 20", "NULL"},
        {"SELECT AVG(Numero) FROM MOV", "1"},                              // AVG of an int is an int
        {"SELECT AVG(Importe) FROM MOV", "9.75"},
        {"SELECT 7 / 2, 7 % 3, -7 / 2", "3|1|-3"},                         // int / int stays an int
        {"SELECT 7.0 / 2", "3.5"},
        {"SELECT CAST(Importe AS VARCHAR(30)) FROM MOV WHERE Numero = 2", "12.50000000"},
        {"SELECT CAST(Importe AS DECIMAL(10,2)) FROM MOV WHERE Numero = 2", "12.5"},
        {"SELECT CAST(123 AS VARCHAR(2))", "*"},
        {"SELECT CAST(2.675 AS DECIMAL(10,2))", "2.68"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rows(c.sql), c.expected) << c.sql;
    // the result column has the server's type
    const SqlResult r = m_db->Execute("SELECT Importe / 2 FROM MOV WHERE Numero = 1");
    EXPECT_EQ(r.Columns[0].TypeName, "decimal");
    // The int counts as decimal(10,0). The scale would be 8 + 10 + 1 = 19 and the precision 20 +
    // 19 = 39; one digit over the limit of 38 is taken from the scale, leaving 18.
    EXPECT_EQ(r.Columns[0].Precision, 38);
    EXPECT_EQ(r.Columns[0].Scale, 18);
}

TEST_F(SqlTypes, TextsAndNumbersConvertByPrecedence)
{
    m_db->Execute("CREATE TABLE dbo.NUMTXT (Codigo VARCHAR(10) DEFAULT '', CONSTRAINT NUMTXT_Clave1 PRIMARY KEY "
                  "(Codigo))");
    m_db->Execute("INSERT INTO NUMTXT VALUES ('9') INSERT INTO NUMTXT VALUES ('10') INSERT INTO NUMTXT VALUES ('7')");
    // As numbers, 9 and 10 are above 8; as texts, just '9' is above '8', since '10' starts with a
    // 1. The order stays that of texts, so 10 comes before 9. ISNULL takes the type of its first
    // argument, so VARCHAR(5) cuts 'abcdefgh' to abcde.
    const Case cases[] = {
        {"SELECT Codigo FROM NUMTXT WHERE Codigo > 8 ORDER BY Codigo", "10\n9"}, // compared as numbers
        {"SELECT Codigo FROM NUMTXT WHERE Codigo > '8' ORDER BY Codigo", "9"},   // compared as texts
        {"SELECT Codigo FROM NUMTXT WHERE LTRIM(Codigo) > 8 ORDER BY Codigo", "10\n9"},
        {"SELECT Codigo FROM NUMTXT WHERE 8 < Codigo + '' ORDER BY Codigo", "10\n9"},
        {"SELECT 1 WHERE '10' > 8", "1"},
        {"SELECT Numero FROM MOV WHERE Numero = '2'", "2"},
        {"SELECT '1' + 1", "2"},
        {"SELECT Texto + 1 FROM MOV WHERE Numero = 2", "11"},
        {"SELECT 'a' + 'b'", "ab"},
        {"SELECT CAST('' AS INT), CAST(' 12 ' AS INT)", "0|12"},
        {"SELECT CAST('' AS DATETIME)", "1900-01-01 00:00:00"},
        {"SELECT ISNULL(Corto, 'abcdefgh') FROM MOV WHERE Numero = 2", "abcde"},
        {"SELECT ISNULL(Corto, 'x') FROM MOV WHERE Numero = 1", "abc"},
        {"SELECT X.A + X.B FROM (SELECT Texto AS A, Corto AS B FROM MOV WHERE Numero = 1) X", "9abc"},
        {"SELECT CONVERT(VARCHAR(10), X.F, 103) FROM (SELECT Fecha AS F FROM MOV WHERE Numero = 1) AS X",
         "15/03/2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rows(c.sql), c.expected) << c.sql;
    // A text that is not a number must stop the statement and be quoted in the message, not count
    // as 0.
    const Case errors[] = {
        {"SELECT 'x' + 1", "varchar 'x'"},
        {"SELECT 1 / 0", "Divide by zero error encountered."},
        {"SELECT 5 % 0", "Divide by zero error encountered."},
        {"SELECT Importe / 0 FROM MOV", "Divide by zero error encountered."},
    };
    for (const Case& c : errors) {
        const QString error = Error(c.sql);
        EXPECT_TRUE(error.contains(QLatin1String(c.expected))) << c.sql << ": " << error.toStdString();
    }
}

TEST_F(SqlTypes, BitTakesTrueAndFalse)
{
    m_db->Execute("INSERT INTO MOV (Numero, Activo) VALUES (3, 'TRUE')");
    m_db->Execute("UPDATE MOV SET Activo = 'false' WHERE Numero = 1");
    EXPECT_EQ(Rows("SELECT Numero FROM MOV WHERE Activo = 'TRUE' ORDER BY Numero"), "3");
    // Rows 1 and 2 hold 0 after the update, and row 3 holds 1.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM MOV WHERE Activo = 0"), "2");
}

TEST_F(SqlTypes, IntegerKeysAreKeysNotRowNumbers)
{
    m_db->Execute("CREATE TABLE dbo.SERIE (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(10) DEFAULT '' NULL, "
                  "CONSTRAINT SERIE_Clave1 PRIMARY KEY (Codigo))");
    // SQLite by itself fills a NULL in an INTEGER PRIMARY KEY with a new row number. The server
    // refuses it, and so must the engine.
    EXPECT_TRUE(Error("INSERT INTO SERIE (Codigo, Nombre) VALUES (NULL, 'a')")
                    .startsWith("No se puede insertar el valor NULL en la columna 'Codigo'"));
    m_db->Execute("INSERT INTO SERIE (Nombre) VALUES ('a')"); // the default, 0
    EXPECT_EQ(Rows("SELECT Codigo, Nombre FROM SERIE"), "0|a");
    // The default gives 0 again, the key already taken by 'a'; a generated row number would have
    // let this insert pass.
    EXPECT_EQ(Error("INSERT INTO SERIE (Nombre) VALUES ('b')"),
              "Violation of PRIMARY KEY constraint 'SERIE_Clave1'. Cannot insert duplicate key in object "
              "'dbo.SERIE'.");
    EXPECT_EQ(Error("CREATE TABLE dbo.SERIE (Codigo INTEGER)"),
              "Ya hay un objeto con el nombre 'SERIE' en la base de datos.");
}

TEST_F(SqlTypes, DatetimeKeepsThreeHundredthsOfASecond)
{
    // Times are rounded to steps of 1/300 second: .005 is 1.5 steps, rounded to 2, which is .00667
    // and shows as .007. With 59.999 the rounding reaches 300 steps and carries into the next
    // minute.
    const Case cases[] = {
        {"10:30:00.001", "2024-03-15 10:30:00.000"}, {"10:30:00.002", "2024-03-15 10:30:00.003"},
        {"10:30:00.005", "2024-03-15 10:30:00.007"}, {"10:30:00.998", "2024-03-15 10:30:00.997"},
        {"10:30:59.999", "2024-03-15 10:31:00.000"},
    };
    for (const Case& c : cases) {
        m_db->Execute(QStringLiteral("UPDATE MOV SET Fecha = '03/15/2024 %1' WHERE Numero = 2").arg(c.sql));
        EXPECT_EQ(Rows("SELECT CONVERT(VARCHAR(23), Fecha, 121) FROM MOV WHERE Numero = 2"), c.expected) << c.sql;
    }
}

TEST_F(SqlTypes, CommonTableExpressionsKeepTheirColumnTypes)
{
    // Each case fails if the type is lost on the way through WITH: A + B must join texts, 7 / 2
    // must stay decimal, and style 103 needs a date.
    const Case cases[] = {
        {"WITH D (A, B) AS (SELECT Texto, Corto FROM MOV WHERE Numero = 1) SELECT A + B FROM D", "9abc"},
        {"WITH D AS (SELECT Importe AS I FROM MOV WHERE Numero = 1) SELECT D.I / 2 FROM D", "3.5"},
        {"WITH D (F) AS (SELECT Fecha FROM MOV WHERE Numero = 1) SELECT CONVERT(VARCHAR(10), F, 103) FROM D",
         "15/03/2024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rows(c.sql), c.expected) << c.sql;
}

TEST_F(SqlTypes, DecimalColumnsStoreTheirScale)
{
    // DECIMAL(28,8) rounds on storing, whether the value comes from VALUES, a SELECT or an UPDATE:
    // 1.123456789 becomes 1.12345679, 7 / 3 becomes 2.33333333 and 12.5 / 3 becomes 4.16666667.
    m_db->Execute("INSERT INTO MOV (Numero, Importe) VALUES (3, 1.123456789)");
    m_db->Execute("INSERT INTO MOV (Numero, Importe) SELECT 4, Importe / 3 FROM MOV WHERE Numero = 1");
    m_db->Execute("UPDATE MOV SET Importe = Importe / 3, Texto = 'x' WHERE Numero = 2");
    EXPECT_EQ(Rows("SELECT Importe FROM MOV WHERE Numero > 1 ORDER BY Numero"), "4.16666667\n1.12345679\n2.33333333");
    // NULL must pass through that rounding unchanged and not turn into 0.
    m_db->Execute("UPDATE MOV SET Importe = NULL WHERE Numero = 4");
    EXPECT_EQ(Rows("SELECT Importe FROM MOV WHERE Numero = 4"), "NULL");
}
