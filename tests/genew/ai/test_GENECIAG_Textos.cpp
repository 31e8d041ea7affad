// The conversation's text routines: SQL laid out for reading, data-set
// references, line breaks and insertion marks, and which generated
// statements may run as read-only queries.
#include "genew/ai/GENECIAG_Textos.h"

#include <gtest/gtest.h>

namespace {

TEST(TextosConversacion, SqlUnaClausulaPorLinea)
{
    // Clause words start a line and are put in capitals, with ON, AND and OR indented by two
    // spaces; select and count keep the case they were typed in. INNER JOIN and LEFT JOIN move as
    // one phrase. The layout takes no notice of parentheses, so the FROM of a subquery gets its
    // own line as well.
    const std::pair<QString, QString> casos[] = {
        {"SELECT C.Nombre, F.Total FROM CLIENTE C INNER JOIN FACTURA F ON F.Cliente = C.Codigo AND F.Total > 0",
         "SELECT C.Nombre, F.Total\r\nFROM CLIENTE C\r\nINNER JOIN FACTURA F\r\n  ON F.Cliente = C.Codigo\r\n"
         "  AND F.Total > 0"},
        {"select a from t where x = 1 or y = 2 group  by a having count(*) > 1 order by a",
         "select a\r\nFROM t\r\nWHERE x = 1\r\n  OR y = 2\r\nGROUP BY a\r\nHAVING count(*) > 1\r\nORDER BY a"},
        {"SELECT a FROM t JOIN u ON 1 = 1 LEFT JOIN v ON 2 = 2",
         "SELECT a\r\nFROM t\r\nJOIN u\r\n  ON 1 = 1\r\nLEFT JOIN v\r\n  ON 2 = 2"},
        {"SELECT a FROM t WHERE a IN (SELECT b FROM u)", "SELECT a\r\nFROM t\r\nWHERE a IN (SELECT b\r\nFROM u)"},
        {"<ins>SELECT</ins>\r\n  Codigo\tFROM <INS class=\"x\">CLIENTE</ins> ", "SELECT Codigo\r\nFROM CLIENTE"},
    };
    for (const auto& [sql, esperado] : casos)
        EXPECT_EQ(FormatSqlText(sql), esperado) << sql.toStdString();
}

TEST(TextosConversacion, ConjuntosReferenciados)
{
    // Both @1 and @10 exist so that a search by prefix would show up: asking for @10 must not
    // bring @1. The last one has a heading row and no data.
    const QList<TStoredDataSet> conjuntos = {
        {"@1", "ventas", "Mes|Total\r\nEnero|10"},
        {"@2", "clientes", "Codigo\r\n7"},
        {"@10", "décimo", "X\r\n1"},
        {"@4", "cuarto", "Y"},
    };
    // A set named twice appears once. The @10 block goes before @2, which is neither the order of
    // the question nor that of the list.
    EXPECT_EQ(GetReferencedDataSets("compara @2 con @10 y otra vez @2", conjuntos),
              "@10 | décimo\r\nX\r\n1\r\n\r\n@2 | clientes\r\nCodigo\r\n7");
    EXPECT_EQ(GetReferencedDataSets("y @5?", conjuntos), "");
    EXPECT_EQ(GetReferencedDataSets("sin referencias", conjuntos), "");
    // An unknown reference is skipped without spoiling the known one beside it.
    EXPECT_EQ(GetReferencedDataSets("@4 y @5", conjuntos), "@4 | cuarto\r\nY");
}

TEST(TextosConversacion, SaltosDeLineaYMarcasDeInsercion)
{
    // CR LF is one break, but the final LF CR is two, which is why the result ends with two pairs.
    EXPECT_EQ(NormalizeLineBreaks("a\r\nb\rc\nd\n\r"), "a\r\nb\r\nc\r\nd\r\n\r\n");
    // Tags are removed in either case and without needing a partner, while insert is a different
    // word and stays. Runs of blanks shrink to one space and the ends are trimmed.
    EXPECT_EQ(StripInsTags(" <ins>uno</ins>\r\n\t dos <insert>tres</INS>"), "uno dos <insert>tres");
}

TEST(TextosConversacion, SoloSentenciasDeLectura)
{
    struct Caso {
        const char* sql;
        bool admitida;
    };
    // Words inside strings, brackets and comments do not count, so 'DELETE; DROP' and [Update] are
    // admitted, and so is a single semicolon at the end. WITH is judged by the statement that
    // follows it. An unclosed string or comment is refused, as nobody can tell where the statement
    // ends.
    const Caso casos[] = {
        {"SELECT * FROM CLIENTE", true},
        {"  select Codigo from CLIENTE where Nombre = 'DELETE; DROP' ;", true},
        {"WITH v AS (SELECT 1 AS n) SELECT n FROM v", true},
        {"SELECT [Update] FROM T -- DELETE FROM T", true},
        {"UPDATE CLIENTE SET Nombre = ''", false},
        {"DELETE FROM CLIENTE", false},
        {"SELECT 1; DROP TABLE T", false},
        {"WITH v AS (SELECT Codigo FROM CLIENTE) DELETE FROM CLIENTE WHERE Codigo IN (SELECT Codigo FROM v)", false},
        {"SELECT * INTO COPIA FROM CLIENTE", false},
        {"EXEC sp_who", false},
        {"SELECT 1 /* sin cerrar", false},
        {"SELECT 'sin cerrar", false},
        {"", false},
        {"WITH v AS (SELECT 1 AS n) INSERT INTO T SELECT n FROM v", false},
    };
    // The function returns the reason for refusing, so an empty result means admitted; even an
    // empty statement must therefore give a reason.
    for (const Caso& c : casos)
        EXPECT_EQ(MotivoSentenciaNoLectura(c.sql).isEmpty(), c.admitida) << c.sql;
    EXPECT_EQ(MotivoSentenciaNoLectura("SELECT 1; DROP TABLE T"), "solo se permite una sentencia.");
    EXPECT_EQ(MotivoSentenciaNoLectura("SELECT * INTO COPIA FROM CLIENTE"),
              "la consulta no puede usar INTO; solo se permite leer datos.");
}

} // namespace
