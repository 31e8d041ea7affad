/*
 * Checks the helpers that build, rewrite and describe SQL text: quoting, literals, range
 * conditions, rules for empty values, table and field facts, and the translation of query names.
 * Most tests run a table of inputs against the exact expected text, blanks included. Several
 * helpers read globals such as the date format, the general database alias or the language, so the
 * fixture sets known values and restores the earlier ones. No database is needed: the translation
 * tests install a lambda as statement runner and examine the statements it receives.
 */
#include "genew/common/RutinasSQL.h"

#include "genew/common/VariablesGlobales.h"
#include "platform/db/TField.h"
#include "platform/rtl/DateTime.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class RutinasSQL : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_settings = FormatSettings();
        FormatSettings() = TFormatSettings::Spanish();
        m_formato = FormatoFechaSQLGeneral;
        m_cero = FechaCeroSQL;
        m_alias = AliasBaseDatosGeneral;
        m_idioma = IdiomaAplicacion;
        m_runner = EjecutarSentenciaSQLModuloDatos;
        // Month first, unlike the Spanish settings, so a date that was not reordered shows up:
        // 05/03/2024 must come out as 03/05/2024.
        FormatoFechaSQLGeneral = QStringLiteral("mm/dd/yyyy");
        FechaCeroSQL = QStringLiteral("12/30/1899 00:00:00");
    }
    void TearDown() override
    {
        FormatSettings() = m_settings;
        FormatoFechaSQLGeneral = m_formato;
        FechaCeroSQL = m_cero;
        AliasBaseDatosGeneral = m_alias;
        IdiomaAplicacion = m_idioma;
        // The tests' lambdas hold references to their own local variables, so none may stay
        // installed once its test has ended.
        EjecutarSentenciaSQLModuloDatos = m_runner;
    }

private:
    TFormatSettings m_settings;
    QString m_formato, m_cero, m_alias, m_idioma;
    TEjecutarSentenciaSQL m_runner;
};

struct CasoTexto {
    const char* entrada;
    const char* esperado;
};

} // namespace

TEST_F(RutinasSQL, EntrecomillarNoEscapaYEntrecomillarSQLDobla)
{
    EXPECT_EQ(Entrecomillar(QStringLiteral("O'Neil")), QStringLiteral("'O'Neil'"));
    EXPECT_EQ(EntrecomillarSQL(QStringLiteral("O'Neil")), QStringLiteral("'O''Neil'"));
    // Each of the two quotes is doubled, and the outer pair makes six.
    EXPECT_EQ(EntrecomillarSQL(QStringLiteral("''")), QStringLiteral("''''''"));
    EXPECT_EQ(EntrecomillarSQL(QString()), QStringLiteral("''"));
}

TEST_F(RutinasSQL, EntrecomillarLista)
{
    // In the first row the final comma goes, " b " loses its blanks and the empty item between the
    // commas is skipped. A list with no items still gives one empty literal, so the result is
    // never blank and can stand inside IN (...). Quotes within an item are doubled.
    const CasoTexto casos[] = {
        {"a, b ,,c,", "'a','b','c'"},
        {"", "''"},
        {",,", "''"},
        {",", "''"},
        {"O'Neil,x", "'O''Neil','x'"},
        {"uno", "'uno'"},
        {"a,,", "'a'"},                 // only one final comma is dropped; the empty item goes
        {"a  ,b", "'a ','b'"},          // one blank before the comma is removed, not two
        {"x') OR 1=1 --", "'x'') OR 1=1 --'"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EntrecomillarLista(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado)) << c.entrada;
}

TEST_F(RutinasSQL, VariantALiteralSQLPorTipo)
{
    // Day and month differ and the hour is past noon, so the expected '03/05/2024 14:30:07' shows
    // both the month-first order and the 24-hour clock.
    const TDateTime fecha = EncodeDate(2024, 3, 5) + EncodeTime(14, 30, 7, 0);
    // Floating values get six decimals and a point even under Spanish settings, while integers get
    // none. "Desentrecomillar" removes the outer quotes and also leaves inner ones undoubled, as
    // L'Hospitalet shows. It must match in case but may stand anywhere in the option list. Null,
    // empty and array values give an empty literal.
    const struct {
        Variant valor;
        const char* opciones;
        const char* esperado;
    } casos[] = {
        {Variant(1234.5), "", "'1234.500000'"},
        {Variant(1234.5), "Desentrecomillar", "1234.500000"},
        {Variant(1234.5), "Opciones,Desentrecomillar,", "1234.500000"},
        {Variant(1234.5), "desentrecomillar", "'1234.500000'"}, // case-sensitive
        {Variant(-0.25), "", "'-0.250000'"},
        {Variant(1234567.0), "", "'1234567.000000'"}, // no thousands separator
        {Variant(12), "", "'12'"},
        {Variant(-7), "Desentrecomillar", "-7"},
        {Variant("L'Hospitalet"), "", "'L''Hospitalet'"},
        {Variant("L'Hospitalet"), "Desentrecomillar", "L'Hospitalet"},
        {Variant::FromDateTime(0), "", "'12/30/1899 00:00:00'"},
        {Variant::FromDateTime(fecha), "", "'03/05/2024 14:30:07'"},
        {Null(), "", "''"},
        {Null(), "Desentrecomillar", ""},
        {Variant(), "", "''"},
        {Variant(true), "", "'True'"},
        {VarArrayOf({1, 2}), "", "''"}, // no text conversion: empty
    };
    for (const auto& c : casos)
        EXPECT_EQ(VariantALiteralSQL(c.valor, QString::fromUtf8(c.opciones)), QString::fromUtf8(c.esperado))
            << c.esperado;
}

TEST_F(RutinasSQL, VariantALiteralSQLSigueFormatoYFechaCero)
{
    // The format and the zero date are read at each call, so a change takes effect without any
    // setup step.
    FormatoFechaSQLGeneral = QStringLiteral("dd/mm/yyyy");
    FechaCeroSQL = QStringLiteral("30/12/1899 00:00:00");
    EXPECT_EQ(VariantALiteralSQL(Variant::FromDateTime(0), QString()), QStringLiteral("'30/12/1899 00:00:00'"));
    EXPECT_EQ(VariantALiteralSQL(Variant::FromDateTime(EncodeDate(2024, 3, 5)), QString()),
              QStringLiteral("'05/03/2024 00:00:00'"));
    // The settings' separators stand in for "/" and ":"; decimals always ".".
    FormatSettings().DateSeparator = u'-';
    FormatSettings().DecimalSeparator = u'.';
    FormatSettings().ThousandSeparator = u',';
    EXPECT_EQ(VariantALiteralSQL(Variant::FromDateTime(EncodeDate(2024, 3, 5)), QString()),
              QStringLiteral("'05-03-2024 00:00:00'"));
    EXPECT_EQ(VariantALiteralSQL(Variant(2.5), QString()), QStringLiteral("'2.500000'"));
}

TEST_F(RutinasSQL, CondicionRangoSQL)
{
    // Equal bounds collapse into one "=" test. Text bounds are quoted with inner quotes doubled;
    // numeric bounds go in bare, so whatever does not read as a number is replaced by 0, as "0) OR
    // (1=1" is. A lower bound that ends up as 0 also admits NULL, and so does an empty one for
    // ftString. Dates are rewritten in the SQL format without their time, so 05/03/2024 10:00
    // gives '03/05/2024'. With CAST_AS_INTEGER the cast wraps the comparisons, but IS NULL tests
    // the bare field.
    const struct {
        const char *campo, *desde, *hasta, *tipo, *esperado;
    } casos[] = {
        {"Cliente", "", "Z", "ftString", "((Cliente >= '' AND Cliente <= 'Z') OR (Cliente IS NULL))"},
        {"Cliente", "A", "Z", "ftString", "(Cliente >= 'A' AND Cliente <= 'Z')"},
        {"Cliente", "O'N", "O'N", "ftString", "(Cliente = 'O''N')"},
        {"Cliente", "x' OR 1=1 --", "z", "ftWideString", "(Cliente >= 'x'' OR 1=1 --' AND Cliente <= 'z')"},
        {"Codigo", "5", "5", "ftInteger", "(Codigo = 5)"},
        {"Codigo", "abc", "9", "ftInteger", "((Codigo >= 0 AND Codigo <= 9) OR (Codigo IS NULL))"},
        {"Codigo", "1", "0) OR (1=1", "ftSmallint", "(Codigo >= 1 AND Codigo <= 0)"},
        {"Codigo", "", "", "ftInteger", "((Codigo = 0) OR (Codigo IS NULL))"},
        {"Codigo", "abc", "0", "ftInteger", "((Codigo = 0) OR (Codigo IS NULL))"}, // equal once replaced
        {"Cod", "3", "7", "CAST_AS_INTEGER", "(CAST(Cod AS INTEGER) >= 3 AND  CAST(Cod AS INTEGER) <= 7)"},
        {"Cod", "4", "4", "CAST_AS_INTEGER", "(CAST(Cod AS INTEGER) = 4)"},
        {"Cod", "", "7", "CAST_AS_INTEGER",
         "((CAST(Cod AS INTEGER) >= 0 AND  CAST(Cod AS INTEGER) <= 7) OR (Cod IS NULL))"},
        {"Importe", "1,5", "20", "ftFloat", "(Importe >= 1,5 AND Importe <= 20)"},
        {"Importe", "x", "20", "ftBCD", "((Importe >= 0 AND Importe <= 20) OR (Importe IS NULL))"},
        {"Importe", "0,0", "1; DROP TABLE X", "ftFloat", "((Importe = 0) OR (Importe IS NULL))"},
        {"Fecha", "05/03/2024", "31/03/2024", "ftDate", "(Fecha >= '03/05/2024' AND Fecha <= '03/31/2024')"},
        {"Fecha", "", "31/03/2024", "ftDateTime",
         "((Fecha >= '12/30/1899' AND Fecha <= '03/31/2024') OR (Fecha IS NULL))"},
        {"Fecha", "05/03/2024 10:00", "05/03/2024 10:00", "ftDateTime", "(Fecha = '03/05/2024')"},
        {"Fecha", "no", "31/03/2024", "ftDate", "(Fecha >= '12/30/1899' AND Fecha <= '03/31/2024')"},
        {"Activo", "", "", "ftBoolean", "(Activo = '')"}, // only ftString admits NULL for text bounds
    };
    for (const auto& c : casos)
        EXPECT_EQ(CondicionRangoSQL(QString::fromUtf8(c.campo), QString::fromUtf8(c.desde), QString::fromUtf8(c.hasta),
                                    QString::fromUtf8(c.tipo)),
                  QString::fromUtf8(c.esperado))
            << c.campo << " " << c.desde << " " << c.hasta << " " << c.tipo;
}

TEST_F(RutinasSQL, NormalizarCondicionesVacias)
{
    // Each comparison with an empty literal after WHERE is widened: A = '' also accepts NULL, and
    // B <> '' also excludes it. The same text in a SET list is an assignment, so it must not be
    // widened. Double-quoted literals become single-quoted, with their inner quotes adapted:
    // "O'Neil" turns into 'O''Neil'. A doubled blank before "=" leaves the whole statement as it
    // was, even the well-formed A = '' ahead of it. Text after "--" is not touched.
    const CasoTexto casos[] = {
        {"SELECT * FROM T WHERE A = '' AND B <> ''",
            "SELECT * FROM T WHERE (A = '' OR A IS NULL) AND (B <> '' AND B IS NOT NULL)"},
        {"SELECT * FROM T WHERE A = \"\"", "SELECT * FROM T WHERE (A = '' OR A IS NULL)"},
        {"UPDATE T SET A = \"\"", "UPDATE T SET A = ''"},
        {"UPDATE T SET A = ''", "UPDATE T SET A = ''"},
        // a first comparison before the WHERE stops the rule for every later one
        {"UPDATE T SET A = '' WHERE B = ''", "UPDATE T SET A = '' WHERE B = ''"},
        {"UPDATE T SET A = 'x' WHERE B = '' AND C = ''",
            "UPDATE T SET A = 'x' WHERE (B = '' OR B IS NULL) AND (C = '' OR C IS NULL)"},
        {"select * from T where T.A = ''", "select * from T where (T.A = '' OR T.A IS NULL)"},
        {"SELECT * FROM T WHERE (A = '')", "SELECT * FROM T WHERE ((A = '' OR A IS NULL))"},
        {"SELECT * FROM T\r\nWHERE A <> ''\r\nORDER BY A",
            "SELECT * FROM T\r\nWHERE (A <> '' AND A IS NOT NULL)\r\nORDER BY A"},
        {"SELECT * FROM T WHERE A = 'x'", "SELECT * FROM T WHERE A = 'x'"},
        {"SELECT * FROM T WHERE A='' AND B  = ''",
            "SELECT * FROM T WHERE A='' AND B  = ''"}, // empty operand: as step 1
        {"SELECT * FROM T WHERE A = '' AND B  = ''", "SELECT * FROM T WHERE A = '' AND B  = ''"},
        // quotes inside literals never move a literal's end
        {"SELECT * FROM T WHERE A = 'say \"hi\"'", "SELECT * FROM T WHERE A = 'say \"hi\"'"},
        {"SELECT * FROM T WHERE A = \"O'Neil\"", "SELECT * FROM T WHERE A = 'O''Neil'"},
        {"SELECT * FROM T WHERE A = \"a\"\"b\"", "SELECT * FROM T WHERE A = 'a\"b'"},
        {"SELECT * FROM T WHERE A = 'x = '' OR 1=1' AND B = ''",
            "SELECT * FROM T WHERE A = 'x = '' OR 1=1' AND (B = '' OR B IS NULL)"},
        {"SELECT * FROM T WHERE A = ''''", "SELECT * FROM T WHERE A = ''''"}, // one quote, not empty
        {"SELECT * FROM T WHERE 'a b' = ''", "SELECT * FROM T WHERE ('a b' = '' OR 'a b' IS NULL)"},
        {"SELECT * FROM T WHERE A = '' -- B = ''", "SELECT * FROM T WHERE (A = '' OR A IS NULL) -- B = ''"},
        {"SELECT * FROM T WHERE A = '$$' AND B = ''", "SELECT * FROM T WHERE A = '$$' AND (B = '' OR B IS NULL)"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(NormalizarCondicionesVacias(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado))
            << c.entrada;
}

TEST_F(RutinasSQL, NormalizarCondicionesVaciasNoDejaSalirValoresDeSuLiteral)
{
    // Values written by the literal writer, whatever quotes they hold, keep
    // their text and stay one literal after normalisation.
    const QString valores[] = {
        QStringLiteral("O'Neil"),  QStringLiteral("x\" OR \"1\"=\"1"), QStringLiteral("' OR 1=1 --"),
        QStringLiteral("a = '' b"), QStringLiteral("\"\""),             QStringLiteral("''"),
    };
    for (const QString& v : valores) {
        // The trailing B = '' is the probe. If a quote inside the value ended its literal early,
        // the scan would lose its place and B would not be widened as expected.
        const QString sql =
            QStringLiteral("SELECT * FROM T WHERE A = ") + EntrecomillarSQL(v) + QStringLiteral(" AND B = ''");
        EXPECT_EQ(NormalizarCondicionesVacias(sql),
            QStringLiteral("SELECT * FROM T WHERE A = ") + EntrecomillarSQL(v) +
                QStringLiteral(" AND (B = '' OR B IS NULL)"))
            << v.toStdString();
    }
}

TEST_F(RutinasSQL, DescripcionRangos)
{
    // Each line holds a field, its lower bound and its upper bound. FechaAlta has neither bound
    // and is skipped; Nombre has only an upper one, so its lower bound is shown blank. Field names
    // are split into words, and each part ends in ", ", the last one too.
    const QString rangos = QStringLiteral("CodigoCliente|1|9\r\nFechaAlta||\r\nNombre||Z\r\n");
    EXPECT_EQ(DescripcionRangos(rangos), QStringLiteral("Desde Codigo Cliente: 1, Hasta Codigo Cliente: 9, "
                                                        "Desde Nombre: , Hasta Nombre: Z, "));
    EXPECT_EQ(DescripcionRangos(QStringLiteral("A||")), QString());
    EXPECT_EQ(DescripcionRangos(QString()), QString());
}

TEST_F(RutinasSQL, TablaDeSentenciaSQL)
{
    // Only a capitalised FROM is recognised, so the second row gives nothing. The name after the
    // first FROM is taken, without parentheses and in capitals, and line breaks count as blanks.
    // Later tables, whether joined or in a subquery, are ignored.
    const CasoTexto casos[] = {
        {"select a FROM dbo.Clientes c WHERE x", "DBO.CLIENTES"},
        {"select a from dbo.Clientes", ""},
        {"SELECT COUNT(*) FROM (ARTICULO)", "ARTICULO"},
        {"SELECT *\r\nFROM\r\nClientes\r\nWHERE 1=1", "CLIENTES"},
        {"SELECT a  FROM  Clientes", "CLIENTES"},
        {"  SELECT * FROM Ventas", "VENTAS"},
        {"SELECT * FROM A JOIN B ON 1=1 WHERE X IN (SELECT Y FROM C)", "A"},
        {"", ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TablaDeSentenciaSQL(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.esperado)) << c.entrada;
}

TEST_F(RutinasSQL, NombreTipoCampo)
{
    // The position in this list is the type number, from 0 to 21. Position 8 repeats "ftFloat"
    // because ftBCD is reported under that name.
    const QStringList nombres = {
        "ftUnknown", "ftString",  "ftSmallint", "ftInteger",  "ftWord",       "ftBoolean",
        "ftFloat",   "ftCurrency", "ftFloat",   "ftDate",     "ftTime",       "ftDateTime",
        "ftBytes",   "ftVarBytes", "ftAutoInc", "ftBlob",     "ftMemo",       "ftGraphic",
        "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary",
    };
    for (int i = 0; i < nombres.size(); ++i)
        EXPECT_EQ(NombreTipoCampo(i), nombres[i]) << i;
    EXPECT_EQ(NombreTipoCampo(ftBCD), QStringLiteral("ftFloat"));
    EXPECT_EQ(NombreTipoCampo(ftTypedBinary), QStringLiteral("ftTypedBinary"));
    EXPECT_EQ(NombreTipoCampo(ftFixedChar), QStringLiteral("ftUnknown"));
    // 22 is the first number past the list; 24 and -1 check that other numbers outside it also
    // fall back to ftUnknown.
    EXPECT_EQ(NombreTipoCampo(22), QStringLiteral("ftUnknown"));
    EXPECT_EQ(NombreTipoCampo(24), QStringLiteral("ftUnknown"));
    EXPECT_EQ(NombreTipoCampo(-1), QStringLiteral("ftUnknown"));
}

TEST_F(RutinasSQL, AnchoCampo)
{
    // A null field is accepted and has no width.
    EXPECT_EQ(AnchoCampo(nullptr), 0);
    // The fields belong to no dataset, so the widths below come from the field objects alone.
    TSmallintField corto;
    TIntegerField entero;
    TFloatField real;
    TBCDField bcd;
    TDateField fecha;
    TDateTimeField fechaHora;
    TMemoField memo;
    TTimeField hora;
    EXPECT_EQ(AnchoCampo(&corto), 5);
    EXPECT_EQ(AnchoCampo(&entero), 13);
    EXPECT_EQ(AnchoCampo(&real), 13);
    EXPECT_EQ(AnchoCampo(&bcd), 13);
    EXPECT_EQ(AnchoCampo(&fecha), 10);
    // A field with date and time gets the same 10 as a plain date, which is room for 05/03/2024
    // and not for the time.
    EXPECT_EQ(AnchoCampo(&fechaHora), 10);
    EXPECT_EQ(AnchoCampo(&memo), 10);
    EXPECT_EQ(AnchoCampo(&hora), 8);
    // Any other type: its data size (a text keeps room for its terminator).
    TStringField texto;
    texto.SetSize(30);
    EXPECT_EQ(AnchoCampo(&texto), 31);
    TBooleanField logico;
    EXPECT_EQ(AnchoCampo(&logico), 2);
    TAutoIncField contador;
    // Although it holds integers, a counter does not get their fixed 13 but its 4 bytes of data.
    EXPECT_EQ(AnchoCampo(&contador), 4);
    TBlobField blob;
    // Unlike the memo with its fixed 10, a plain blob falls to its data size, which is 0.
    EXPECT_EQ(AnchoCampo(&blob), 0);
}

TEST_F(RutinasSQL, EsTablaTemporal)
{
    // The name must begin with TEMP in any case and have more than eight characters: TEMP1234 has
    // eight and fails, TEMP12345 has nine and passes. A leading "dbo." is removed before
    // measuring, since dbo.TEMP1234 still fails. With a database in front as well, the name no
    // longer counts.
    const struct {
        const char* tabla;
        bool esperado;
    } casos[] = {
        {"TEMP1234", false},           {"TEMP12345", true},        {"temp_listado", true},
        {"dbo.TEMP_LISTADO", true},    {"BD.dbo.TEMP_LISTADO", false}, {"dbo.TEMP1234", false},
        {"CLIENTES_TEMPORAL", false},  {"", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EsTablaTemporal(QString::fromUtf8(c.tabla)), c.esperado) << c.tabla;
}

TEST_F(RutinasSQL, EsTablaBaseDatosGeneral)
{
    AliasBaseDatosGeneral = QStringLiteral("GENERAL");
    // A table counts if it carries the alias as its database, or if it is one of certain tables
    // written with "dbo." alone. Case matters in both parts, and naming another database, as in
    // EMP1.dbo.USUARIO, rules the table out.
    const struct {
        const char* tabla;
        bool esperado;
    } casos[] = {
        {"dbo.USUARIO", true},       {"usuario", false},          {"USUARIO", false},
        {"GENERAL.dbo.ARTICULO", true}, {"general.dbo.ARTICULO", false}, {"dbo.usuario", false},
        {"dbo.MSESSION", true},      {"dbo.ARTICULO", false},     {"EMP1.dbo.USUARIO", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(EsTablaBaseDatosGeneral(QString::fromUtf8(c.tabla)), c.esperado) << c.tabla;
    AliasBaseDatosGeneral.clear();
    // With the alias empty, even ARTICULO counts, although it has neither of the prefixes that the
    // rows above rely on.
    EXPECT_TRUE(EsTablaBaseDatosGeneral(QStringLiteral("ARTICULO")));
}

TEST_F(RutinasSQL, TraducirNombreConsultaSinIdiomaNoPregunta)
{
    int llamadas = 0;
    // Its answer differs from the name asked for, so a call would show in the result as well as in
    // the counter.
    EjecutarSentenciaSQLModuloDatos = [&](const QString&, const QString&, const QString&) {
        ++llamadas;
        return QStringLiteral("X");
    };
    IdiomaAplicacion.clear();
    EXPECT_EQ(TraducirNombreConsulta(QStringLiteral("Sales by month")), QStringLiteral("Sales by month"));
    EXPECT_EQ(llamadas, 0);
    // Without a statement runner nothing can be asked either.
    IdiomaAplicacion = QStringLiteral("EN");
    // The language is set this time, so the missing runner alone has to stop the query; it must be
    // tested before it is called.
    EjecutarSentenciaSQLModuloDatos = nullptr;
    EXPECT_EQ(TraducirNombreConsulta(QStringLiteral("Sales by month")), QStringLiteral("Sales by month"));
}

TEST_F(RutinasSQL, TraducirNombreConsultaBuscaLaClave)
{
    IdiomaAplicacion = QStringLiteral("EN");
    QStringList sentencias, bases;
    QString respuestaClave = QStringLiteral("Ventas por mes");
    QString respuestaFiltro = QStringLiteral("Ventas por mes\r\nStock de O'Neil");
    // The statement is stored before the size is read, so the first call sees 1 and gets the
    // filter list, and later calls get the key. For this reason the list has to be cleared before
    // each new translation.
    EjecutarSentenciaSQLModuloDatos = [&](const QString& sql, const QString& base, const QString&) {
        sentencias << sql;
        bases << base;
        return sentencias.size() == 1 ? respuestaFiltro : respuestaClave;
    };
    // Two statements run in turn. The first returns the filter descriptions, one per line; these
    // become the quoted IN list of the second, which looks for the key whose translated text is
    // "Bob's sales". Limiting the search to that list keeps out keys that belong to other texts.
    EXPECT_EQ(TraducirNombreConsulta(QStringLiteral("Bob's sales")), QStringLiteral("Ventas por mes"));
    ASSERT_EQ(sentencias.size(), 2);
    EXPECT_EQ(sentencias[0], QStringLiteral("SELECT Descripcion FROM FILTRO   WHERE NombreTabla = 'SQL'"));
    EXPECT_EQ(sentencias[1], QStringLiteral("SELECT TOP 1 ClaveTexto FROM TXIDIOMA   WHERE Texto = 'Bob''s sales'"
                                            "    AND ClaveTexto IN ('Ventas por mes','Stock de O''Neil')"));
    // The filters are read from one database and the translations from another, so swapping the
    // two names would query the wrong one.
    EXPECT_EQ(bases, QStringList({QStringLiteral("Database"), QStringLiteral("DatabaseGeneral")}));

    sentencias.clear();
    TraducirNombreConsulta(QStringLiteral("Informe"), TipoFiltroGeneradorInformes);
    // value(0) gives an empty string if no statement ran, so the check fails cleanly where an
    // index would be out of range.
    EXPECT_EQ(sentencias.value(0),
              QStringLiteral("SELECT Descripcion FROM FILTRO   WHERE NombreTabla = 'GeneradorInformes'"));

    // No row, or a failing statement: the name stays.
    sentencias.clear();
    // The filter list is still filled, so the second statement runs and it is its empty answer
    // that keeps the name.
    respuestaClave.clear();
    EXPECT_EQ(TraducirNombreConsulta(QStringLiteral("Otro")), QStringLiteral("Otro"));
    sentencias.clear();
    respuestaFiltro = QStringLiteral("Error. La tabla no existe");
    EXPECT_EQ(TraducirNombreConsulta(QStringLiteral("Otro")), QStringLiteral("Otro"));
    // The failed first answer ends the work. Without that stop, the error text would be quoted
    // into the IN list of a second statement as if it were a description.
    EXPECT_EQ(sentencias.size(), 1);
}
