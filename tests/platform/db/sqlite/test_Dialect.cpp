// The statements the data-access components and the frame send, run on a
// real catalog file and compared with the rows the server returns for them.
#include "SqliteTestSupport.h"
#include "platform/db/sqlite/SqliteEngine.h"

namespace {

// Each test starts from the tables and rows that SetUp writes, so a test may update or drop them.
// The expected rows in the tables of cases depend on exactly this data.
class Dialect : public SqliteFolder {
protected:
    void SetUp() override
    {
        SqliteFolder::SetUp();
        CreateDatabase("EMPRESA1");
        db = Connect("EMPRESA1", "QuorixERP_ZAVUVO|ADMIN");
        // the shapes of the frame's table scripts
        db->Execute("CREATE TABLE dbo.CLIENTE (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(40) DEFAULT '' NULL, "
                    "Importe DECIMAL(28,8) DEFAULT 0 NULL, Fecha DATETIME DEFAULT '12/30/1899 00:00:00' NULL, "
                    "Notas TEXT DEFAULT '' NULL, CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))");
        // The key has two fields, which is what the block queries need: a position in this table
        // is a pair such as (7, 3), not a single value.
        db->Execute("CREATE TABLE dbo.LINEAS (Codigo INTEGER DEFAULT 0, Linea SMALLINT DEFAULT 0, "
                    "Texto VARCHAR(20) DEFAULT '' NULL, HoraInicio DATETIME DEFAULT '12/30/1899 00:00:00' NULL, "
                    "CONSTRAINT LINEAS_Clave1 PRIMARY KEY (Codigo, Linea))");
        db->Execute("CREATE INDEX LINEAS_Texto  ON LINEAS (Texto) ");
        // The dates are written month first, so '02/01/2024' is 1 February. 30 December 1899 is
        // day zero, the value 0.0 as a date, and serves as the empty date. The names carry accents
        // and an Ñ for the comparisons that ignore them.
        db->Execute("INSERT INTO CLIENTE (Codigo, Nombre, Importe, Fecha, Notas) VALUES "
                    "(1, 'José Pérez', 12.5, '01/15/2024', 'a'), (2, 'Ana', 0, '02/01/2024 10:30:00', ''), "
                    "(3, 'ÑANDÚ S.L.', -3, '12/30/1899 00:00:00', 'nota')");
        // Writes twelve rows, Codigo 6 to 8 by Linea 1 to 4. Each can be told by its text and its
        // time: (7, 3) has T73 and 03:15:00 on day zero. QString replaces every occurrence of a
        // marker, so one arg call fills both places of %1.
        for (int c = 6; c <= 8; ++c)
            for (int l = 1; l <= 4; ++l)
                db->Execute(QStringLiteral("INSERT INTO LINEAS (Codigo, Linea, Texto, HoraInicio) VALUES (%1, %2, "
                                           "'T%1%2', '12/30/1899 0%2:15:00')")
                                .arg(c)
                                .arg(l));
    }
    // The whole result as one text: fields joined by "|", rows by a line break. A result without
    // rows is an empty text.
    QString Rows(const QString& sql) { return RowsText(db->Execute(sql)); }

    std::unique_ptr<SqliteSession> db;
};

// A statement and what it should give. Most tests put the expected rows here; the SET DATEFORMAT
// test joins the rows of two sessions, and the test of unsupported statements keeps a part of the
// error message.
struct Case {
    const char* sql;
    const char* rows;
};

} // namespace

// A table is read in blocks that continue from a key, not from a row count. After (7, 3) the
// condition takes the rest of Codigo 7, which is 7|4, and then every higher Codigo, 8|1 to 8|4. A
// block that ends before a key is read in descending order, so that TOP keeps the nearest rows,
// and an outer query puts them back in ascending order.
TEST_F(Dialect, BlockQueriesOfTheTableComponent)
{
    // In the last block, the inner query gives 8|4 and 8|3, and the outer one turns them into 8|3
    // and 8|4. A percentage is rounded up to whole rows: 50 percent of three clients is 1.5, so
    // two rows come back.
    const Case cases[] = {
        // first block
        {"SELECT TOP 3 Codigo,Linea,Texto FROM LINEAS ORDER BY Codigo ASC, Linea ASC", "6|1|T61\n6|2|T62\n6|3|T63"},
        // next block after 7, 3 (integer keys written as quoted literals)
        {"SELECT TOP 1000 Codigo,Linea FROM LINEAS WHERE ((Codigo = '7' AND Linea > '3') OR ((Codigo > '7'))) "
         "ORDER BY Codigo ASC, Linea ASC",
         "7|4\n8|1\n8|2\n8|3\n8|4"},
        // with a range or filter after the keyset condition
        {"SELECT TOP 1000 Codigo,Linea FROM LINEAS WHERE ((Codigo = 7 AND Linea > 3) OR ((Codigo > 7)))         AND "
         "(Texto <> 'T82') ORDER BY Codigo ASC, Linea ASC",
         "7|4\n8|1\n8|3\n8|4"},
        // prior block before 7, 2
        {"SELECT Codigo,Linea FROM (SELECT TOP 1000 Codigo,Linea      FROM LINEAS      WHERE ((Codigo = '7' AND "
         "Linea < '2') OR ((Codigo < '7')))      ORDER BY Codigo DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC",
         "6|1\n6|2\n6|3\n6|4\n7|1"},
        // last block
        {"SELECT Codigo,Linea FROM (SELECT TOP 2 Codigo,Linea      FROM LINEAS      ORDER BY Codigo DESC, Linea DESC) "
         "AS C ORDER BY Codigo ASC, Linea ASC",
         "8|3\n8|4"},
        // the block that starts at a key, and one value of a two-field key
        {"SELECT TOP 2 Codigo,Linea FROM LINEAS WHERE ((Codigo = '7' AND Linea>= '3') OR ((Codigo>'7'))) ORDER BY "
         "Codigo ASC, Linea ASC",
         "7|3\n7|4"},
        {"SELECT TOP 1 Codigo,Linea FROM LINEAS WHERE ((Codigo>= '8')) ORDER BY Codigo ASC, Linea ASC", "8|1"},
        // rows whose key equals the values
        {"SELECT Codigo,Linea,Texto FROM LINEAS WHERE (Codigo = '7' AND Linea = '3')", "7|3|T73"},
        // without index fields: nothing after the first block
        {"SELECT TOP 1000 Codigo FROM CLIENTE WHERE ((1=2)) ORDER BY 1 ASC", ""},
        // TOP n PERCENT: 100 gives every row, 0 none, others rounded up
        {"SELECT TOP 100 PERCENT Codigo FROM CLIENTE ORDER BY Codigo ASC", "1\n2\n3"},
        {"SELECT TOP 0 PERCENT Codigo FROM CLIENTE ORDER BY Codigo ASC", ""},
        {"SELECT TOP 50 PERCENT Codigo FROM CLIENTE ORDER BY Codigo DESC", "3\n2"},
        // a range from a master: equalities only
        {"SELECT TOP 100 PERCENT Codigo,Linea FROM LINEAS WHERE (Codigo = '8') AND (Linea = '2') ORDER BY Codigo ASC, "
         "Linea ASC",
         "8|2"},
        // locate on other fields, and names in brackets with schema
        {"SELECT TOP 1 Codigo,Linea FROM [dbo].[LINEAS] WHERE Texto = 't73' ORDER BY Codigo,Linea", "7|3"},
        {"SELECT [Codigo], [Nombre] FROM [dbo].[CLIENTE] WHERE [Codigo] = 2", "2|Ana"},
        {"SELECT MAX(Codigo)  FROM CLIENTE WITH(NOLOCK)", "3"},
        {"SELECT COUNT(*) FROM LINEAS L WITH (NOLOCK) WHERE L.Codigo = 6", "4"},
    };
    // The statements here just read, so their order does not matter and each runs against the rows
    // of SetUp.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Rows(QString::fromUtf8(c.sql)), QString::fromUtf8(c.rows));
    }
}

// The inner order decides which rows TOP keeps, the outer order how they are shown. In the first
// case the inner query gives 8|1, 7|1, 7|2 and the outer order is its exact reverse. In the second
// it gives 8|4, 8|3, 8|2, and the outer order of Linea is again descending, so reversing would be
// wrong and the rows need a sort. The last case filters after TOP: moved inside, the filter would
// let 7|4 in.
TEST_F(Dialect, PriorBlocksComeBackInTheOuterOrder)
{
    // read backwards and reversed by the engine, or sorted again: the rows are the same
    const Case cases[] = {
        {"SELECT Codigo,Linea FROM (SELECT TOP 3 Codigo,Linea FROM LINEAS WHERE ((Codigo = '8' AND Linea < '2') OR "
         "((Codigo < '8'))) ORDER BY Codigo DESC, Linea ASC) AS C ORDER BY Codigo ASC, Linea DESC",
         "7|2\n7|1\n8|1"},
        {"SELECT Codigo,Linea FROM (SELECT TOP 3 Codigo,Linea FROM LINEAS ORDER BY Codigo DESC, Linea DESC) AS C "
         "ORDER BY Codigo ASC, Linea DESC",
         "8|4\n8|3\n8|2"},
        {"SELECT * FROM (SELECT TOP 2 * FROM CLIENTE ORDER BY Codigo DESC) X ORDER BY [Codigo]",
         "2|Ana|0|2024-02-01 10:30:00|\n3|ÑANDÚ S.L.|-3|1899-12-30 00:00:00|nota"},
        {"SELECT Nombre FROM (SELECT TOP 100 PERCENT Nombre FROM CLIENTE ORDER BY 1 DESC) AS C ORDER BY 1",
         "Ana\nJosé Pérez\nÑANDÚ S.L."},
        {"SELECT Codigo FROM (SELECT TOP 0 PERCENT Codigo FROM CLIENTE ORDER BY Codigo DESC) AS C ORDER BY Codigo", ""},
        {"SELECT Codigo,Texto FROM (SELECT TOP 2 Codigo,Texto FROM LINEAS WHERE Codigo = 7 ORDER BY Texto DESC) AS C "
         "ORDER BY Texto ASC",
         "7|T73\n7|T74"},
        {"SELECT Codigo,Linea FROM (SELECT TOP 3 Codigo,Linea FROM LINEAS ORDER BY Codigo DESC, Linea DESC) AS C "
         "WHERE Linea > 2 ORDER BY Codigo ASC, Linea ASC",
         "8|3\n8|4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Rows(QString::fromUtf8(c.sql)), QString::fromUtf8(c.rows));
    }
    // a column the derived table does not give fails as before
    EXPECT_EQ(ErrorOf([&] {
                  // Linea orders the inner query but is not in its select list, so the outer query
                  // cannot see it. Were both queries merged into one, the name would resolve and
                  // the error would be lost.
                  db->Execute("SELECT Codigo FROM (SELECT TOP 2 Codigo FROM LINEAS ORDER BY Linea DESC) AS C ORDER BY "
                              "Linea ASC");
              }),
              "El nombre de columna 'Linea' no es válido.");
}

// Statements that differ only in their literals share one translation after
// the second of them; each still gives its own rows.
TEST_F(Dialect, StatementsOfOneShapeGiveTheirOwnRows)
{
    struct Run {
        const char* sql;
        const char* rows;
    };
    // The order of the runs matters: neighbours have the same shape and other values, so a value
    // kept from the statement before would show up in the rows. The fifth run has the shape of a
    // keyset condition but compares Codigo with 6 and then with 7. Read as a keyset from (6, 3) it
    // would give 6|4, 7|1, 7|2; the right rows skip Codigo 7.
    const Run runs[] = {
        // keyset blocks after different keys, and the probe before them
        {"SELECT TOP 3 Codigo,Linea FROM LINEAS WHERE ((Codigo = '6' AND Linea > '3') OR ((Codigo > '6'))) ORDER BY "
         "Codigo ASC, Linea ASC",
         "6|4\n7|1\n7|2"},
        {"SELECT TOP 3 Codigo,Linea FROM LINEAS WHERE ((Codigo = '7' AND Linea > '2') OR ((Codigo > '7'))) ORDER BY "
         "Codigo ASC, Linea ASC",
         "7|3\n7|4\n8|1"},
        {"SELECT TOP 3 Codigo,Linea FROM LINEAS WHERE ((Codigo = '8' AND Linea > '2') OR ((Codigo > '8'))) ORDER BY "
         "Codigo ASC, Linea ASC",
         "8|3\n8|4"},
        {"SELECT TOP 1 Codigo,Linea FROM LINEAS WHERE ((Codigo = '6' AND Linea > '1') OR ((Codigo > '6'))) ORDER BY "
         "Codigo ASC, Linea ASC",
         "6|2"},
        // the same shape with unequal values is no keyset, and still right
        {"SELECT TOP 3 Codigo,Linea FROM LINEAS WHERE ((Codigo = '6' AND Linea > '3') OR ((Codigo > '7'))) ORDER BY "
         "Codigo ASC, Linea ASC",
         "6|4\n8|1\n8|2"},
        // prior blocks
        {"SELECT Codigo,Linea FROM (SELECT TOP 2 Codigo,Linea FROM LINEAS WHERE ((Codigo = '7' AND Linea < '2') OR "
         "((Codigo < '7'))) ORDER BY Codigo DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC",
         "6|4\n7|1"},
        {"SELECT Codigo,Linea FROM (SELECT TOP 2 Codigo,Linea FROM LINEAS WHERE ((Codigo = '8' AND Linea < '4') OR "
         "((Codigo < '8'))) ORDER BY Codigo DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC",
         "8|2\n8|3"},
        {"SELECT Codigo,Linea FROM (SELECT TOP 3 Codigo,Linea FROM LINEAS WHERE ((Codigo = '6' AND Linea < '3') OR "
         "((Codigo < '6'))) ORDER BY Codigo DESC, Linea DESC) AS C ORDER BY Codigo ASC, Linea ASC",
         "6|1\n6|2"},
        // texts with quotes, numbers, and values of the wrong kind for the column
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = 'Ana'", "2"},
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = 'O''Brien'", ""},
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = 'josé pérez'", "1"},
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = N'ñandú s.l.'", "3"},
        {"SELECT Nombre FROM CLIENTE WHERE Codigo = 3", "ÑANDÚ S.L."},
        {"SELECT Nombre FROM CLIENTE WHERE Codigo = 1", "José Pérez"},
        {"SELECT Nombre FROM CLIENTE WHERE Codigo = '2'", "Ana"},
        {"SELECT Nombre FROM CLIENTE WHERE Codigo = 9223372036854775807", ""},
        {"SELECT Nombre FROM CLIENTE WHERE Codigo = 2.0", "Ana"},
        {"SELECT Nombre FROM CLIENTE WHERE Codigo IN (1, 3) ORDER BY Codigo", "José Pérez\nÑANDÚ S.L."},
        {"SELECT Nombre FROM CLIENTE WHERE Codigo IN (2, 3) ORDER BY Codigo", "Ana\nÑANDÚ S.L."},
        {"SELECT Nombre FROM CLIENTE WHERE Codigo BETWEEN 1 AND 2 ORDER BY Codigo", "José Pérez\nAna"},
        {"SELECT Nombre FROM CLIENTE WHERE Codigo BETWEEN 2 AND 3 ORDER BY Codigo", "Ana\nÑANDÚ S.L."},
        // dates are read from their literal each time, also next to literals that are parameters
        {"SELECT TOP 2 Codigo,Linea FROM LINEAS WHERE ((Codigo = '7' AND HoraInicio > '12/30/1899 02:15:00') OR "
         "((Codigo > '7'))) ORDER BY Codigo, HoraInicio",
         "7|3\n7|4"},
        {"SELECT TOP 2 Codigo,Linea FROM LINEAS WHERE ((Codigo = '6' AND HoraInicio > '12/30/1899 03:15:00') OR "
         "((Codigo > '6'))) ORDER BY Codigo, HoraInicio",
         "6|4\n7|1"},
        {"SELECT TOP 2 Codigo,Linea FROM LINEAS WHERE ((Codigo = '8' AND HoraInicio > '12/30/1899 01:15:00') OR "
         "((Codigo > '8'))) ORDER BY Codigo, HoraInicio",
         "8|2\n8|3"},
        {"SELECT TOP 2 Codigo,Linea FROM LINEAS WHERE ((Codigo = '7' AND HoraInicio > '12/30/1899 04:15:00') OR "
         "((Codigo > '7'))) ORDER BY Codigo, HoraInicio",
         "8|1\n8|2"},
        {"SELECT Codigo FROM CLIENTE WHERE Fecha > '01/01/2024' ORDER BY Codigo", "1\n2"},
        {"SELECT Codigo FROM CLIENTE WHERE Fecha > '01/20/2024' ORDER BY Codigo", "2"},
        {"SELECT Codigo FROM CLIENTE WHERE Fecha > '01/01/1900' ORDER BY Codigo", "1\n2"},
        {"SELECT Codigo FROM CLIENTE WHERE Fecha > '12/01/1899' ORDER BY Codigo", "1\n2\n3"},
        // positions of ORDER BY are no values
        {"SELECT TOP 2 Codigo,Nombre FROM CLIENTE WHERE Codigo > 0 ORDER BY 1", "1|José Pérez\n2|Ana"},
        {"SELECT TOP 2 Codigo,Nombre FROM CLIENTE WHERE Codigo > 0 ORDER BY 2", "2|Ana\n1|José Pérez"},
        {"SELECT TOP 2 Codigo,Nombre FROM CLIENTE WHERE Codigo > 1 ORDER BY 2", "2|Ana\n3|ÑANDÚ S.L."},
        // TOP n PERCENT is read from its value
        {"SELECT TOP 50 PERCENT Codigo FROM CLIENTE WHERE Codigo > 0 ORDER BY Codigo", "1\n2"},
        {"SELECT TOP 100 PERCENT Codigo FROM CLIENTE WHERE Codigo > 0 ORDER BY Codigo", "1\n2\n3"},
        {"SELECT TOP 10 PERCENT Codigo FROM CLIENTE WHERE Codigo > 1 ORDER BY Codigo", "2"},
    };
    // The first round goes from new shapes to shared ones. In the second round every shape has
    // been met before, and the rows must still be the same.
    for (int round = 0; round < 2; ++round)
        for (const Run& r : runs) {
            SCOPED_TRACE(r.sql);
            EXPECT_EQ(Rows(QString::fromUtf8(r.sql)), QString::fromUtf8(r.rows));
        }
    // a text that is no number, compared with a number, fails as on the server
    EXPECT_TRUE(ErrorOf([&] { db->Execute("SELECT Nombre FROM CLIENTE WHERE Codigo = 'x'"); })
                    .startsWith("Error de conversión al convertir el valor varchar 'x' al tipo de datos int"));
    // a literal of the select list names its column, whatever the WHERE
    for (int code = 1; code <= 3; ++code) {
        // The 100 in the select list is part of the column's name and has to stay in the text,
        // while the code in the WHERE may become a parameter. The five columns of the table and
        // the expression make six.
        const SqlResult res = db->Execute(QStringLiteral("SELECT *, Codigo + 100 FROM CLIENTE WHERE Codigo = %1").arg(code));
        ASSERT_EQ(res.Columns.size(), 6u);
        EXPECT_EQ(res.Columns[5].Name, "\"Codigo\" + 100");
        // Gives 101, 102 and 103 in turn, so both the kept literal and the changing one are
        // checked.
        EXPECT_EQ(res.Rows.at(0).at(5).AsInteger(), 100 + code);
    }
    // from the second statement of a shape on, its literals are parameters
    auto handle = FolderOf(Folder()).Acquire("EMPRESA1");
    // Declared outside the loop so that the translation of the third statement is still there for
    // the checks.
    std::shared_ptr<const Statement> st;
    for (int code = 1; code <= 3; ++code) {
        // Both literals come from the same marker: code 3 gives Codigo > 3 and 'x3'. SplitBatch
        // returns the statements of a batch, here a single one.
        const auto raw =
            SplitBatch(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo > %1 AND Nombre <> 'x%1'").arg(code));
        // The date order is an argument because the same date text has another meaning in another
        // order, so a translation holds for one order.
        st = handle->Translate(raw.at(0), SqlDateOrder());
    }
    // The literals are numbered from $q0 in the order of the text, and their values stand beside
    // the translation, not in it. Each keeps its kind: 3 is an integer and 'x3' a text without its
    // quotes.
    EXPECT_EQ(st->sqls.at(0), "SELECT \"Nombre\" FROM \"CLIENTE\" WHERE \"Codigo\" > $q0 AND \"Nombre\" <> $q1");
    ASSERT_EQ(st->literals.size(), 2u);
    EXPECT_EQ(st->literals[0].AsInteger(), 3);
    EXPECT_EQ(st->literals[1].AsString(), "x3");
    FolderOf(Folder()).Release(handle);
    // errors are those of the statement itself
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT Codigo FROM CLIENTE WHERE Fecha = '31/02/2024'"); }),
                  ErrorOf([&] { db->Execute("SELECT Codigo FROM CLIENTE WHERE Fecha = '31/02/2024' "); }));
}

// A text is read as a date because of what it is compared with, not because of how it looks.
// Against Fecha, '02/01/2024' is 1 February, so the range of the first case holds just 15 January;
// against Nombre, the same kind of text stays text and finds nothing.
TEST_F(Dialect, DatesAreReadInTheInstallationFormatOnlyForDateColumns)
{
    // DATEDIFF counts the boundaries crossed, not the time between: 10:59 to 11:00 is one hour,
    // and the last minute of 2023 to the first of 2024 is one day. DATEADD by months stays inside
    // the target month, so 31 January plus one month is 29 February 2024. A style in CONVERT fixes
    // the order of the text: 103 is day first, whatever the installation uses.
    const Case cases[] = {
        {"SELECT Codigo FROM CLIENTE WHERE Fecha >= '01/01/2024' AND Fecha < '02/01/2024'", "1"},
        {"SELECT Codigo FROM CLIENTE WHERE Fecha = '02/01/2024 10:30:00'", "2"},
        {"SELECT Codigo FROM CLIENTE WHERE Fecha BETWEEN '01/15/2024' AND '02/01/2024 23:59:59' ORDER BY Codigo",
         "1\n2"},
        {"SELECT Codigo FROM CLIENTE WHERE Fecha IN ('12/30/1899', '01/15/2024') ORDER BY Codigo", "1\n3"},
        {"SELECT Codigo FROM CLIENTE WHERE '01/15/2024' = Fecha", "1"},
        // a text column compared with a date-shaped text stays a text comparison
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = '01/15/2024'", ""},
        // times on day zero, as the literal writer sends them for "Hora" fields
        {"SELECT Codigo,Linea FROM LINEAS WHERE HoraInicio = '12/30/1899 03:15:00' AND Codigo = 6", "6|3"},
        {"SELECT TOP 2 Codigo,Linea FROM LINEAS WHERE ((Codigo = '7' AND HoraInicio > '12/30/1899 02:15:00') OR "
         "((Codigo > '7'))) ORDER BY Codigo, HoraInicio",
         "7|3\n7|4"},
        {"SELECT Fecha FROM CLIENTE WHERE Codigo = 2", "2024-02-01 10:30:00"},
        {"SELECT DATEADD(day, -14, Fecha) FROM CLIENTE WHERE Codigo = 1", "2024-01-01 00:00:00"},
        {"SELECT DATEADD(month, 1, '01/31/2024')", "2024-02-29 00:00:00"},
        {"SELECT DATEDIFF(day, '12/31/2023 23:59:00', '01/01/2024 00:01:00')", "1"},
        {"SELECT DATEDIFF(year, '12/31/2023', '01/01/2024'), DATEDIFF(month, '01/31/2024', '02/01/2024')", "1|1"},
        {"SELECT DATEDIFF(hour, '01/01/2024 10:59', '01/01/2024 11:00')", "1"},
        {"SELECT CONVERT(VARCHAR(10), Fecha, 103) FROM CLIENTE WHERE Codigo = 1", "15/01/2024"},
        {"SELECT CONVERT(VARCHAR(8), Fecha, 14) FROM CLIENTE WHERE Codigo = 2", "10:30:00"},
        {"SELECT CONVERT(VARCHAR(10), Fecha, 112), CONVERT(VARCHAR(19), Fecha, 120) FROM CLIENTE WHERE Codigo = 2",
         "20240201|2024-02-01 10:30:00"},
        {"SELECT CONVERT(DATETIME, '15/01/2024', 103)", "2024-01-15 00:00:00"},
        {"SELECT YEAR(Fecha), MONTH(Fecha), DAY(Fecha) FROM CLIENTE WHERE Codigo = 1", "2024|1|15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Rows(QString::fromUtf8(c.sql)), QString::fromUtf8(c.rows));
    }
    // assignments read the installation's order; a day-first installation reads 02/01 as 2 January
    db->Execute("UPDATE CLIENTE SET Fecha = '03/04/2024' WHERE Codigo = 3");
    // Month first, '03/04/2024' was stored as 4 March. The stored date has no order of its own,
    // which the next steps rely on.
    EXPECT_EQ(Rows("SELECT Fecha FROM CLIENTE WHERE Codigo = 3"), "2024-03-04 00:00:00");
    SetSqlDateFormat("dd/mm/yyyy");
    // The same 4 March, now written day first. A translation made under the month-first order
    // would look for 3 April and find nothing.
    EXPECT_EQ(Rows("SELECT Codigo FROM CLIENTE WHERE Fecha = '04/03/2024'"), "3");
    // Day first this is 31 February, a day that does not exist. It must be an error with the text
    // in it, not an empty result or a date moved into March.
    EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT Codigo FROM CLIENTE WHERE Fecha = '31/02/2024'"); }),
              "Error de conversión al convertir una cadena de caracteres en fecha y/u hora. ('31/02/2024')");
}

// Two sessions on one catalog send the same texts but read them in different orders. So neither
// the session setting nor a stored translation may pass from one to the other.
TEST_F(Dialect, SetDateformatOrdersTheDateTextsOfItsSessionOnly)
{
    // a day-first session beside db (month first) on the same catalog, the same texts sent by both
    auto dmy = Connect("EMPRESA1");
    dmy->Execute("SET DATEFORMAT dmy");
    // Rows of a given session, since the fixture's Rows is bound to db.
    auto rows = [](SqliteSession& s, const QString& sql) { return RowsText(s.Execute(sql)); };
    // The expected text is what db gives, then "|", then what dmy gives, with "ERROR" for a
    // failure in db. "|2" therefore means no rows for db and client 2 for dmy. Month first,
    // '15/01/2024' has month 15 and fails. DATEDIFF gives 31 from 2 January to 2 February, but 1
    // from 1 to 2 February.
    const Case cases[] = {
        // literals compared with a DATETIME column: 01/02 is 2 January for db, 1 February for dmy
        {"SELECT Codigo FROM CLIENTE WHERE Fecha = '01/02/2024 10:30:00'", "|2"},
        {"SELECT Codigo FROM CLIENTE WHERE Fecha >= '15/01/2024'", "ERROR|1\n2"},
        // CONVERT without style and the date functions read texts in the session's order
        {"SELECT CONVERT(DATETIME, '01/02/2024')", "2024-01-02 00:00:00|2024-02-01 00:00:00"},
        {"SELECT DATEDIFF(day, '01/02/2024', '02/02/2024')", "31|1"},
        // a style names its own order
        {"SELECT CONVERT(DATETIME, '01/02/2024', 103)", "2024-02-01 00:00:00|2024-02-01 00:00:00"},
    };
    for (int round = 0; round < 2; ++round) // the second round runs on cached translations
        for (const Case& c : cases) {
            SCOPED_TRACE(c.sql);
            const QString sql = QString::fromUtf8(c.sql);
            // The statement runs once to see whether it fails and again for its rows. Just db is
            // guarded this way, as the table has no case that fails for dmy.
            const QString mdyRows = ErrorOf([&] { rows(*db, sql); }).isEmpty() ? rows(*db, sql) : "ERROR";
            EXPECT_EQ(mdyRows + "|" + rows(*dmy, sql), QString::fromUtf8(c.rows));
        }
    // statements of one shape, other literals each time, in turns
    const Case shaped[] = {{"01/02/2024", "1|2"}, {"01/03/2024", "1|3"}, {"02/01/2024", "2|1"}};
    // Counts the clients before a date; the empty date of client 3 always counts. For
    // '01/02/2024', db looks before 2 January and finds 1, while dmy looks before 1 February and
    // also finds client 1, so 2. For '02/01/2024' the two change places.
    for (const Case& c : shaped) {
        const QString sql = QString("SELECT COUNT(*) FROM CLIENTE WHERE Fecha < '%1'").arg(c.sql);
        EXPECT_EQ(rows(*db, sql) + "|" + rows(*dmy, sql), c.rows) << sql.toStdString();
    }
    // parameters written to a DATETIME column
    dmy->Execute("UPDATE CLIENTE SET Fecha = ? WHERE Codigo = 3", std::vector<Variant>{QString("05/03/2024")});
    EXPECT_EQ(rows(*db, "SELECT Fecha FROM CLIENTE WHERE Codigo = 3"), "2024-03-05 00:00:00");
    // the setting stays with the connection across USE and outlives the process default
    dmy->Execute("USE master USE EMPRESA1");
    // Changes the process default to a third order. A session that had fallen back to it would not
    // read '05/03/2024' as 5 March below.
    SetSqlDateFormat("yyyy/mm/dd");
    EXPECT_EQ(rows(*dmy, "SELECT Codigo FROM CLIENTE WHERE Fecha = '05/03/2024'"), "3");
    // A later SET replaces the earlier one: the same 5 March is now found with the month first.
    dmy->Execute("SET DATEFORMAT mdy");
    EXPECT_EQ(rows(*dmy, "SELECT Codigo FROM CLIENTE WHERE Fecha = '03/05/2024'"), "3");
    // An unknown order is refused by name. This message differs from the one for ydm, a known
    // order that counts as an unsupported construct.
    EXPECT_EQ(ErrorOf([&] { dmy->Execute("SET DATEFORMAT xyz"); }),
              "No se admite el orden de fecha 'xyz' de SET DATEFORMAT.");
}

// A fixed clock makes GETDATE() predictable. The time set must come back unchanged in a SELECT, in
// a stored column and as a typed value, so a shift to another time zone on the way would show.
TEST_F(Dialect, GetdateIsLocalTime)
{
    SetClock([] { return EncodeDate(2024, 5, 6) + EncodeTime(7, 8, 9, 0); });
    EXPECT_EQ(Rows("SELECT CONVERT(VARCHAR(10), GETDATE(), 103), CONVERT(VARCHAR(8), GETDATE(), 14)"),
              "06/05/2024|07:08:09");
    db->Execute("UPDATE CLIENTE SET Fecha = GETDATE() WHERE Codigo = 1");
    EXPECT_EQ(Rows("SELECT Fecha FROM CLIENTE WHERE Codigo = 1"), "2024-05-06 07:08:09");
    const SqlResult r = db->Execute("SELECT GETDATE()");
    // No table column stands behind GETDATE(), so the type has to come from the expression itself,
    // both as the column's type name and as a real date value.
    EXPECT_EQ(r.Columns.at(0).TypeName, "datetime");
    EXPECT_EQ(r.Rows.at(0).at(0).VarType(), TVarType::DateTime);
    // The clock is set outside the fixture and would stay fixed for the tests that follow.
    SetClock(nullptr);
}

// SQL Server's text functions differ from SQLite's in their edge cases. LEN leaves out trailing
// blanks but keeps NULL as NULL, and SUBSTRING from 0 counts the position before the first letter,
// so three characters from there are just "ab".
TEST_F(Dialect, TextFunctionsAndConcatenation)
{
    // The fourth case cuts out the user after the bar: the length without trailing blanks is 22,
    // the bar is at 17, and the 5 characters on the right are "ADMIN". For "+", one number makes
    // it a sum, so Codigo + '1' is 7; to join them, the number must be cast first, as in 'T62' and
    // '2' giving T622.
    const Case cases[] = {
        {"SELECT LEN('abc  '), LEN(''), LEN(NULL)", "3|0|NULL"},
        {"SELECT LEFT('QuorixERP', 6), RIGHT('QuorixERP', 3), SUBSTRING('abcdef', 0, 3)", "Quorix|ERP|ab"},
        {"SELECT CHARINDEX('|', 'QuorixERP_ZAVUVO|ADMIN'), CHARINDEX('X', 'abc')", "17|0"},
        {"SELECT RIGHT(RTRIM('QuorixERP_ZAVUVO|ADMIN  '),LEN('QuorixERP_ZAVUVO|ADMIN  ')-CHARINDEX('|', "
         "'QuorixERP_ZAVUVO|ADMIN  '))",
         "ADMIN"},
        {"SELECT ISNULL(NULL, 'x'), ISNULL(Nombre, '') FROM CLIENTE WHERE Codigo = 2", "x|Ana"},
        // "+" joins texts and adds numbers, by the types of literals and columns
        {"SELECT Nombre + ' (' + Notas + ')' FROM CLIENTE WHERE Codigo = 3", "ÑANDÚ S.L. (nota)"},
        {"SELECT Codigo + 1, Codigo + '1', Linea + Codigo FROM LINEAS WHERE Codigo = 6 AND Linea = 2", "7|7|8"},
        {"SELECT Texto + CAST(Linea AS VARCHAR(5)) FROM LINEAS WHERE Codigo = 6 AND Linea = 2", "T622"},
        {"SELECT COUNT(DISTINCT CAST(Codigo AS VARCHAR(10)) + Texto) FROM LINEAS", "12"},
        {"SELECT TOP 100 * FROM CLIENTE WHERE (( ISNULL(CAST(Codigo AS VARCHAR(MAX)), '') + ' ' +  "
         "ISNULL(CAST(Nombre AS VARCHAR(MAX)), '') LIKE '%p[eé]r[eé]z%'))  ORDER BY Codigo",
         "1|José Pérez|12.5|2024-01-15 00:00:00|a"},
        {"SELECT UPPER('ñandú'), LOWER('ÁRBOL')", "ÑANDÚ|árbol"},
        // the company database's token function: element n from 0, empty past the end
        {"SELECT dbo.fnQuorix_GetToken(0, 'ANA|PC1', '|'), dbo.fnQuorix_GetToken(1, 'ANA|PC1', '|'), "
         "dbo.fnQuorix_GetToken(2, 'ANA|PC1', '|'), dbo.fnQuorix_GetToken(0, 'ANA', '|')",
         "ANA|PC1||ANA"},
        {"SELECT ISNUMERIC('10'), ISNUMERIC(' -1,234.5 '), ISNUMERIC('1e5'), ISNUMERIC('$3'), ISNUMERIC('-'), "
         "ISNUMERIC('X'), ISNUMERIC(''), ISNUMERIC('1e'), ISNUMERIC('1.2.3'), ISNUMERIC(NULL), ISNUMERIC(7)",
         "1|1|1|1|1|0|0|0|0|0|1"},
        {"SELECT CAST('12' AS INT) + 1, CAST(2.567 AS DECIMAL(10,2)), CAST(3.9 AS INT)", "13|2.57|3"},
        {"SELECT N'unicode', 'it''s'", "unicode|it's"},
        // comments and quotes stay intact
        {"SELECT 'a -- b' /* comentario */ , '[x]' -- fin", "a -- b|[x]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Rows(QString::fromUtf8(c.sql)), QString::fromUtf8(c.rows));
    }
}

// A series owns the numbers of a fixed length that begin with its code. Code 12 with 6 digits is
// padded by four places and holds 120000 to 129999. Where several series hold a number, one with
// the function asked for comes first, and then the one with the narrowest range.
TEST_F(Dialect, SeriesOfADocumentNumber)
{
    // without the series table the function fails as the server does
    EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT dbo.fnQuorix_GetSerie(1, '')"); }),
              "El nombre de objeto 'SERIE' no es válido.");
    db->Execute("CREATE TABLE dbo.SERIE (Codigo INTEGER DEFAULT 0, NumeroDigitos INTEGER DEFAULT 0 NULL, "
                "Funcion VARCHAR(40) DEFAULT '' NULL, CONSTRAINT SERIE_Clave1 PRIMARY KEY (Codigo))");
    // The codes overlap on purpose: 1, 12 and 125 all have 6 digits, and the range of each lies
    // inside that of the one before. Code 7 with one digit, code 9 with twelve digits and code 3
    // with no number of digits are the edge cases.
    db->Execute("INSERT INTO SERIE VALUES (12, 6, 'Facturas'), (1, 6, 'Albaranes'), (125, 6, 'Abonos'), "
                "(7, 1, 'Corta'), (9, 12, 'Demasiado larga'), (3, NULL, '')");
    // 125000 lies in the ranges of 125, 12 and 1, and 125 is the narrowest; 129999 is outside it
    // and falls to 12. Asking for 'albaranes' gives 1 in spite of its wider range, and without
    // regard to case. When the function's own series does not hold the number, as with 130000 for
    // 'Facturas', another may. No match gives 0, and a NULL number gives NULL.
    const Case cases[] = {
        // 12 of 6 digits: 120000..129999; 1 of 6 digits: 100000..199999 holds it too, and is wider
        {"SELECT dbo.fnQuorix_GetSerie(120001, 'Facturas')", "12"},
        {"SELECT dbo.fnQuorix_GetSerie(120001, '')", "12"},
        {"SELECT dbo.fnQuorix_GetSerie(125000, ''), dbo.fnQuorix_GetSerie(129999, '')", "125|12"},
        // the series of the function asked for comes first where ranges overlap
        {"SELECT dbo.fnQuorix_GetSerie(120001, 'albaranes')", "1"},
        {"SELECT dbo.fnQuorix_GetSerie(130000, 'Facturas'), dbo.fnQuorix_GetSerie(100000, NULL)", "1|1"},
        // a code as long as its digits is its only number; bounds past an int hold nothing
        {"SELECT dbo.fnQuorix_GetSerie(7, ''), dbo.fnQuorix_GetSerie(70, ''), dbo.fnQuorix_GetSerie(3, ''), "
         "dbo.fnQuorix_GetSerie(9, '')",
         "7|0|3|0"},
        {"SELECT dbo.fnQuorix_GetSerie(555, 'Facturas'), dbo.fnQuorix_GetSerie(-1, '')", "0|0"},
        {"SELECT dbo.fnQuorix_GetSerie(NULL, '')", "NULL"},
        // a number column of a query, and the result typed as a number
        {"SELECT dbo.fnQuorix_GetSerie(Codigo * 10000, '') + 1 FROM SERIE WHERE Codigo = 12", "13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Rows(QString::fromUtf8(c.sql)), QString::fromUtf8(c.rows));
    }
    // series 0 covers every number, behind any narrower series
    db->Execute("INSERT INTO SERIE VALUES (0, 0, 'General')");
    // Code 0 with no digits holds every number, so it must lose to any narrower range: 120001
    // still belongs to 12.
    EXPECT_EQ(Rows("SELECT dbo.fnQuorix_GetSerie(555, ''), dbo.fnQuorix_GetSerie(120001, '')"), "0|12");
    // The function's type must be known even without an operation around it, or the column would
    // come back untyped.
    EXPECT_EQ(db->Execute("SELECT dbo.fnQuorix_GetSerie(120001, '')").Columns.at(0).TypeName, "int");
}

// Texts compare without case, accents or trailing blanks unless the statement names a collation.
// With CI_AS, case is still ignored but accents count: 'jose perez' finds nothing and 'josé pérez'
// finds client 1.
TEST_F(Dialect, TextComparesWithoutCaseAccentsOrTrailingBlanks)
{
    const Case cases[] = {
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = 'JOSE PEREZ'", "1"},
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = 'ana   '", "2"},
        {"SELECT Codigo FROM CLIENTE WHERE Nombre LIKE 'ñand%'", "3"},
        {"SELECT Codigo FROM CLIENTE WHERE Nombre LIKE 'nand%'", "3"},
        {"SELECT Codigo FROM LINEAS WHERE Texto = 't61'", "6"},
        // a collation named in the statement: case and accents count with _CS_AS
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = 'ana' COLLATE Modern_Spanish_CS_AS", ""},
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = 'Ana' COLLATE Modern_Spanish_CS_AS", "2"},
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = 'jose perez' COLLATE SQL_Latin1_General_CP1_CI_AS", ""},
        {"SELECT Codigo FROM CLIENTE WHERE Nombre = 'josé pérez' COLLATE SQL_Latin1_General_CP1_CI_AS", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(Rows(QString::fromUtf8(c.sql)), QString::fromUtf8(c.rows));
    }
    // The key is a text here, so the same comparison rules must hold in the index, in ORDER BY and
    // in the conditions of the block queries.
    db->Execute("CREATE TABLE dbo.PAIS (Codigo VARCHAR(10) DEFAULT '', Nombre VARCHAR(40) DEFAULT '' NULL, "
                "CONSTRAINT PAIS_Clave1 PRIMARY KEY (Codigo))");
    for (const char* c : {"Zeta", "ñu", "Nube", "nata", "árbol", "Oso", "Abeja", "ÑANDÚ"})
        db->Execute(QStringLiteral("INSERT INTO PAIS (Codigo) VALUES ('%1')").arg(QString::fromUtf8(c)));
    // ORDER BY and the > of a block query agree: accents and case ignored, ñ an accented n
    EXPECT_EQ(Rows("SELECT Codigo FROM PAIS ORDER BY Codigo"), "Abeja\nárbol\nÑANDÚ\nnata\nñu\nNube\nOso\nZeta");
    // 'ÑU' equals the stored 'ñu', so a strict comparison leaves it out and the block starts at
    // Nube.
    EXPECT_EQ(Rows("SELECT TOP 3 Codigo FROM PAIS WHERE ((Codigo > 'ÑU')) ORDER BY Codigo ASC"), "Nube\nOso\nZeta");
    // the key compares the same way: 'NATA' is the existing 'nata'
    EXPECT_NE(ErrorOf([&] { db->Execute("INSERT INTO PAIS (Codigo) VALUES ('NATA ')"); }).indexOf("PRIMARY KEY"), -1);
}

// Two kinds of identity column: one that is the primary key and counts 1, 2, 3, and one outside
// the key that starts at 100 and goes up by 10. SQLite numbers rows by itself just for an integer
// primary key, so the second kind needs more than that.
TEST_F(Dialect, IdentityColumnsAndScopeIdentity)
{
    db->Execute("CREATE TABLE dbo.INCAPLIC (Numero INTEGER IDENTITY(1,1), Texto VARCHAR(40) DEFAULT '' NULL, "
                "CONSTRAINT INCAPLIC_Clave1 PRIMARY KEY (Numero))");
    db->Execute("CREATE TABLE dbo.CONTADOR (Codigo INTEGER DEFAULT 0, Serie INTEGER IDENTITY(100,10) NULL, "
                "CONSTRAINT CONTADOR_Clave1 PRIMARY KEY (Codigo))");
    SqlResult r = db->Execute("INSERT INTO INCAPLIC (Texto) VALUES ('a')");
    EXPECT_EQ(r.RowsAffected, 1);
    EXPECT_EQ(r.LastIdentity, 1);
    db->Execute("INSERT INTO INCAPLIC (Texto) VALUES ('b')");
    // Removes the highest number. Taking the largest one present plus one would now give 2 again.
    db->Execute("DELETE FROM INCAPLIC WHERE Numero = 2");
    // never reused, as the server does
    EXPECT_EQ(Rows("INSERT INTO INCAPLIC (Texto) VALUES ('c') SELECT SCOPE_IDENTITY()"), "3");
    db->Execute("INSERT INTO CONTADOR (Codigo) VALUES (5)");
    db->Execute("INSERT INTO CONTADOR (Codigo) VALUES (6)");
    EXPECT_EQ(Rows("SELECT Codigo, Serie FROM CONTADOR ORDER BY Codigo"), "5|100\n6|110");
    // @@IDENTITY belongs to the session, not to the batch or the table: the 110 given to the last
    // CONTADOR row is still there two batches later.
    EXPECT_EQ(Rows("SELECT @@IDENTITY"), "110");
    // SCOPE_IDENTITY() belongs to the batch that inserted
    EXPECT_EQ(Rows("SELECT SCOPE_IDENTITY()"), "NULL");
    // A value for an identity column is refused, and the message must contain the name of the
    // setting that would allow it.
    EXPECT_NE(ErrorOf([&] { db->Execute("INSERT INTO INCAPLIC (Numero, Texto) VALUES (9, 'x')"); }).indexOf("IDENTITY_INSERT"), -1);
    const SqlResult cols = db->Execute("SELECT Numero, Texto FROM INCAPLIC");
    EXPECT_TRUE(cols.Columns[0].Identity);
    EXPECT_TRUE(cols.Columns[0].Key);
    EXPECT_EQ(cols.Columns[0].TypeName, "int");
}

// Components take field types, keys and the table to write to from the result columns, so these
// must survive a derived table. The names alone would not tell that Codigo comes from CLIENTE in
// EMPRESA1.
TEST_F(Dialect, ResultColumnsCarryServerTypesAndOrigins)
{
    const SqlResult r = db->Execute(
        "SELECT Codigo,Nombre,Importe,Fecha,Notas FROM (SELECT TOP 2 Codigo,Nombre,Importe,Fecha,Notas      FROM "
        "CLIENTE      ORDER BY Codigo DESC) AS C ORDER BY Codigo ASC");
    ASSERT_EQ(r.Columns.size(), 5u);
    const char* types[] = {"int", "varchar", "decimal", "datetime", "text"};
    // Each of the five columns has another declared type but the same origin.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(r.Columns[i].TypeName, QString::fromLatin1(types[i]));
        EXPECT_EQ(r.Columns[i].OriginTable, "CLIENTE");
        EXPECT_EQ(r.Columns[i].OriginCatalog, "EMPRESA1");
    }
    EXPECT_EQ(r.Columns[1].Size, 40);
    EXPECT_EQ(r.Columns[2].Precision, 28);
    EXPECT_EQ(r.Columns[2].Scale, 8);
    EXPECT_TRUE(r.Columns[0].Key);
    EXPECT_FALSE(r.Columns[0].Nullable);
    EXPECT_TRUE(r.Columns[1].Nullable);
    EXPECT_EQ(r.Columns[0].OriginColumn, "Codigo");
    // decimal values come back as floating point, also when they are whole
    EXPECT_EQ(r.Rows[1][2].VarType(), TVarType::Float);
    EXPECT_EQ(r.Rows[1][3].VarType(), TVarType::DateTime);
    // The empty date of client 3 is day zero and must come back as exactly 0.0.
    EXPECT_DOUBLE_EQ(r.Rows[1][3].AsDateTime(), 0.0);
    // an expression without alias has no name, as the server gives it
    const SqlResult e = db->Execute("SELECT COUNT(*), MAX(Nombre) AS Mayor, Codigo FROM CLIENTE GROUP BY Codigo");
    EXPECT_EQ(e.Columns[0].Name, "");
    EXPECT_EQ(e.Columns[1].Name, "Mayor");
    EXPECT_EQ(e.Columns[2].Name, "Codigo");
}

// Values can be given by position for "?" or by name for ":Codigo". They go in with their own
// types, so a date value finds the row that was stored from a text.
TEST_F(Dialect, ParametersAndServerValues)
{
    EXPECT_EQ(RowsText(db->Execute("SELECT Nombre FROM CLIENTE WHERE Codigo = ? AND Fecha = ?",
                                   std::vector<Variant>{2, Variant::FromDateTime(EncodeDate(2024, 2, 1) +
                                                                                 EncodeTime(10, 30, 0, 0))})),
              "Ana");
    EXPECT_EQ(RowsText(db->Execute("SELECT Nombre FROM CLIENTE WHERE Codigo = :Codigo",
                                   std::vector<SqlParam>{{"Codigo", 3}})),
              "ÑANDÚ S.L.");
    // a text given for a DATETIME column is read in the installation's format
    db->Execute("UPDATE CLIENTE SET Fecha = ? WHERE Codigo = ?", std::vector<Variant>{"03/04/2024 08:00:00", 3});
    // The text has no seconds while the stored one was written with them. Both are read as dates,
    // so they are equal; compared as texts they would differ.
    EXPECT_EQ(RowsText(db->Execute("SELECT Codigo FROM CLIENTE WHERE Fecha = ?", std::vector<Variant>{"03/04/2024 08:00"})),
              "3");
    EXPECT_EQ(RowsText(db->Execute("SELECT Fecha FROM CLIENTE WHERE Codigo = 3")), "2024-03-04 08:00:00");
    // TOP moves to the end as LIMIT; the values still go to their places
    EXPECT_EQ(RowsText(db->Execute("SELECT TOP (?) Codigo FROM CLIENTE WHERE Codigo > ? ORDER BY Codigo",
                                   std::vector<Variant>{1, 1})),
              "2");
    // the statements of a batch take the values in order
    EXPECT_EQ(RowsText(db->Execute("UPDATE CLIENTE SET Notas = ? WHERE Codigo = ? SELECT Notas FROM CLIENTE WHERE "
                                   "Codigo = ?",
                                   std::vector<Variant>{"nueva", 2, 2})),
              "nueva");
    // A placeholder without a value must be an error. SQLite itself would treat it as NULL and
    // give no rows, which would hide the mistake.
    EXPECT_FALSE(ErrorOf([&] { db->Execute("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"); }).isEmpty());
    // The number must agree with what the session object reports, since callers can ask for it
    // either way.
    EXPECT_EQ(Rows("SELECT @@SPID"), QString::number(db->Spid()));
    const QString version = Rows("SELECT @@VERSION");
    EXPECT_FALSE(version.isEmpty());
    EXPECT_EQ(version.indexOf("SQL Server 2000"), -1);
    EXPECT_EQ(Rows("SELECT DB_NAME()"), "EMPRESA1");
}

// Runs creation, change and removal of tables in one sequence on two tables. Each step relies on
// the one before it, so the order of the statements is part of the test.
TEST_F(Dialect, ScriptsOfTheFrame)
{
    // working tables: dropped first when present, then created
    const QString drop = "IF OBJECT_ID('TMP_LISTA_0', 'U') IS NOT NULL DROP TABLE TMP_LISTA_0";
    db->Execute(drop); // absent: nothing happens
    db->Execute("CREATE TABLE dbo.TMP_LISTA_0 (CodigoTemporal INTEGER DEFAULT 0, Linea SMALLINT DEFAULT 0, "
                "Valor1 VARCHAR(40) DEFAULT '' NULL, Valor5 TEXT DEFAULT '' NULL, Dato IMAGE  NULL, "
                "Otro VARBINARY(500)  NULL, CONSTRAINT TMP_LISTA_0_Clave1 PRIMARY KEY (CodigoTemporal, Linea))");
    // The length is given explicitly because the first byte is zero, which would end a C string at
    // once and leave an empty value.
    db->Execute("INSERT INTO TMP_LISTA_0 (CodigoTemporal, Linea, Dato) VALUES (1, 1, ?)",
                std::vector<Variant>{QByteArray("\x00\x01\x02", 3)});
    EXPECT_EQ(db->Execute("SELECT Dato FROM TMP_LISTA_0").Rows.at(0).at(0).AsBytes(), QByteArray("\x00\x01\x02", 3));
    // The same text now finds the table and drops it, so the condition has to be evaluated on each
    // run and not fixed when the statement is first translated.
    db->Execute(drop);
    EXPECT_FALSE(db->TableNames().contains("TMP_LISTA_0"));
    // table and indexes in one script, "; " between them
    db->Execute("CREATE TABLE dbo.ARTICULO (Codigo VARCHAR(20) DEFAULT '', Familia INTEGER DEFAULT 0 NULL, "
                "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo)); CREATE INDEX ARTICULO_Familia  ON ARTICULO "
                "(Familia,Codigo) ");
    // The index of the key is listed under the name of its constraint and described as clustered.
    // The other index shows its fields in the order of its definition.
    EXPECT_EQ(Rows("EXEC sp_helpindex 'ARTICULO'"),
              "ARTICULO_Clave1|clustered, unique, primary key located on PRIMARY|Codigo\n"
              "ARTICULO_Familia|nonclustered located on PRIMARY|Familia, Codigo");
    // The SET and the SELECT stand in one batch with nothing between them. The count is the
    // result, and the session must also remember the level, which the next check reads.
    EXPECT_EQ(Rows("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED SELECT COUNT(*) FROM ARTICULO"), "0");
    EXPECT_EQ(db->IsolationLevel(), SqlIsolation::ReadUncommitted);
    // The index is named through its table. The listing afterwards, asked for with the schema in
    // front, must show just the key.
    db->Execute("DROP INDEX ARTICULO.ARTICULO_Familia");
    EXPECT_EQ(Rows("EXEC sp_helpindex 'dbo.ARTICULO'"),
              "ARTICULO_Clave1|clustered, unique, primary key located on PRIMARY|Codigo");
    // Leaves one row in the table, so that the columns added next have an existing row to fill.
    db->Execute("SET NOCOUNT ON INSERT INTO ARTICULO (Codigo) VALUES ('A1')");
    // Adds two columns with one statement. The existing row takes the defaults, and the date
    // default has to be read as a date: A1 shows 0 and day zero, not the literal's text.
    db->Execute("ALTER TABLE ARTICULO ADD Precio DECIMAL(28,8) DEFAULT 0 NULL, Alta DATETIME DEFAULT "
                "'12/30/1899 00:00:00' NULL");
    EXPECT_EQ(Rows("SELECT Codigo, Precio, Alta FROM ARTICULO"), "A1|0|1899-12-30 00:00:00");
    db->Execute("ALTER TABLE ARTICULO DROP COLUMN Precio");
    // SQLite has no TRUNCATE, so this has to be translated. The table must remain, as the count
    // after it shows.
    db->Execute("TRUNCATE TABLE ARTICULO");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM ARTICULO"), "0");
    db->Execute("DROP TABLE dbo.ARTICULO");
    // After the drop the table must be unknown at once, also to a session that has already used
    // it.
    EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT * FROM ARTICULO"); }), "El nombre de objeto 'ARTICULO' no es válido.");
}

// Callers see the text of an error, so the engine's own failures must come out in the server's
// words, with the names of the object, column or constraint. The name of a missing table appears
// without the schema, even when the statement wrote it.
TEST_F(Dialect, ErrorsCarryTheServerTexts)
{
    EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT * FROM dbo.NOEXISTE"); }), "El nombre de objeto 'NOEXISTE' no es válido.");
    // Row (6, 1) exists already. SQLite reports a broken key by its columns, so the name of the
    // constraint has to be found from the table's definition.
    EXPECT_EQ(ErrorOf([&] { db->Execute("INSERT INTO LINEAS (Codigo, Linea) VALUES (6, 1)"); }),
              "Violation of PRIMARY KEY constraint 'LINEAS_Clave1'. Cannot insert duplicate key in object 'dbo.LINEAS'.");
    EXPECT_EQ(ErrorOf([&] { db->Execute("INSERT INTO CLIENTE (Codigo) VALUES (1)"); }),
              "Violation of PRIMARY KEY constraint 'CLIENTE_Clave1'. Cannot insert duplicate key in object 'dbo.CLIENTE'.");
    EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT NoHay FROM CLIENTE"); }), "El nombre de columna 'NoHay' no es válido.");
    // The number is too large even for 64 bits, so it has to be caught as an overflow before it is
    // used to move a date.
    EXPECT_EQ(ErrorOf([&] { db->Execute("SELECT DATEADD(day, 4444444444444444444444444444430, Fecha) FROM CLIENTE"); }),
              "Error de desbordamiento aritmético al convertir expression al tipo de datos int.");
    // what the engine does not support is named, never dropped
    const Case unsupported[] = {
        {"SELECT * FROM CLIENTE FOR XML AUTO", "FOR"},
        {"EXEC sp_who", "sp_who"},
        {"SELECT TOP 5 WITH TIES Codigo FROM CLIENTE ORDER BY Codigo", "WITH TIES"},
        {"SELECT SOUNDEX(Nombre) FROM CLIENTE", "SOUNDEX"},
        {"SELECT Codigo INTO COPIA FROM CLIENTE", "SELECT ... INTO"},
        {"SELECT * FROM CLIENTE WITH (INDEX(CLIENTE_Clave1))", "WITH"},
        {"CREATE PROCEDURE P AS SELECT 1", "CREATE PROCEDURE"},
        {"SET DATEFORMAT ydm", "SET DATEFORMAT ydm"},
        {"SELECT Codigo FROM CLIENTE WHERE Fecha > GETDATE() - 7", "DATEADD"},
        {"UPDATE C SET Nombre = L.Texto FROM CLIENTE C LEFT JOIN LINEAS L ON L.Codigo = C.Codigo", "UPDATE ... FROM"},
        {"DELETE C FROM CLIENTE C JOIN LINEAS L ON L.Codigo = C.Codigo", "DELETE ... FROM"},
    };
    // Here the second field of a case is the part of the message that names the construct. For
    // GETDATE() - 7 it is DATEADD, the function that does this arithmetic.
    for (const Case& c : unsupported) {
        SCOPED_TRACE(c.sql);
        const QString msg = ErrorOf([&] { db->Execute(QString::fromUtf8(c.sql)); });
        EXPECT_TRUE(msg.startsWith("Construcción T-SQL no soportada")) << msg.toStdString();
        // The case is ignored because the message may write the construct differently from the
        // statement. The start of the message was checked first, so a syntax error that happens to
        // contain the same word does not pass.
        EXPECT_NE(msg.indexOf(QString::fromUtf8(c.rows), 0, Qt::CaseInsensitive), -1) << msg.toStdString();
    }
}
