/*
 * Checks the free functions that turn settings, values and rows into text or variants: connection
 * strings from parameter lines, SQL literals from a value with its type and field name, variants
 * from single elements, and query results as lines. Most tests walk a table of inputs with the
 * exact result expected, and a trace names the row that fails. The literals depend on the global
 * FormatoFechaSQLActivo, so their fixture sets it and puts it back. The last fixture runs real
 * queries on a small database of its own.
 */
#include "genew/common/VariablesGlobales.h"
#include "genew/kvo/KVOHelpers.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

#include "KvoTestSupport.h"

#include <cmath>
#include <limits>

namespace {

TStringList Lista(const QStringList& lineas)
{
    return TStringList(lineas);
}

} // namespace

TEST(CadenaConexionDeParametros, CadaFormaDeAutenticacionYProveedor)
{
    // Lines shared by the cases. They name neither provider nor kind of authentication, which each
    // case adds when it needs them.
    const QStringList comunes = {"USER NAME=sa", "PASSWORD=clave", "DATABASE NAME=EMPRESA1", "SERVER NAME=SRV01",
                                 "APPLICATION NAME=ZAVUVO"};
    // Expected only when the provider is MSOLEDBSQL19, with or without the .1 ending.
    const QString extras = ";Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True";
    // No user or password here, although the shared lines give both: Windows authentication leaves
    // them out.
    const QString integrada = ";Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=EMPRESA1;"
                              "Data Source=SRV01;Application Name=ZAVUVO";
    const QString sqlServer = ";Persist Security Info=False;User ID=sa;Password=clave;Connect Timeout=0;"
                              "Initial Catalog=EMPRESA1;Data Source=SRV01;Application Name=ZAVUVO";
    struct Caso {
        const char* descripcion;
        QStringList extra;
        QString esperada;
    };
    // Two independent choices make up the result. AUTENTICACION WINDOWS must be exactly SI to give
    // the integrated form, and the provider decides on the extra keys: MSOLEDBSQL19 with SI gives
    // the provider, then integrada, then extras.
    const QList<Caso> casos = {
        {"Windows sin proveedor", {"AUTENTICACION WINDOWS=SI"}, "Provider=SQLOLEDB" + integrada},
        {"SQL Server sin proveedor", {}, "Provider=SQLOLEDB" + sqlServer},
        {"«si» en minúsculas es SQL Server", {"AUTENTICACION WINDOWS=si"}, "Provider=SQLOLEDB" + sqlServer},
        {"SQLOLEDB.1 sin extras", {"DRIVER NAME=SQLOLEDB.1"}, "Provider=SQLOLEDB.1" + sqlServer},
        {"SQLOLEDB.1 Windows", {"DRIVER NAME=SQLOLEDB.1", "AUTENTICACION WINDOWS=SI"},
         "Provider=SQLOLEDB.1" + integrada},
        {"MSOLEDBSQL19 SQL Server", {"DRIVER NAME=MSOLEDBSQL19"}, "Provider=MSOLEDBSQL19" + sqlServer + extras},
        {"MSOLEDBSQL19 Windows", {"DRIVER NAME=MSOLEDBSQL19", "AUTENTICACION WINDOWS=SI"},
         "Provider=MSOLEDBSQL19" + integrada + extras},
        {"MSOLEDBSQL19.1 también", {"DRIVER NAME=MSOLEDBSQL19.1"}, "Provider=MSOLEDBSQL19.1" + sqlServer + extras},
        {"MSOLEDBSQL sin 19", {"DRIVER NAME=MSOLEDBSQL"}, "Provider=MSOLEDBSQL" + sqlServer},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descripcion);
        const TStringList params = Lista(comunes + c.extra);
        EXPECT_EQ(CadenaConexionDeParametros(&params), c.esperada);
    }
}

TEST(CadenaConexionDeParametros, ClavesSinMayusculasYClavesAusentes)
{
    // No list gives an empty text, while an empty list gives the full string with empty values and
    // the default provider.
    EXPECT_EQ(CadenaConexionDeParametros(nullptr), "");
    const TStringList vacia;
    EXPECT_EQ(CadenaConexionDeParametros(&vacia),
              "Provider=SQLOLEDB;Persist Security Info=False;User ID=;Password=;Connect Timeout=0;"
              "Initial Catalog=;Data Source=;Application Name=");
    // Names are found in any case, but the string is written with its own spelling of the keys.
    const TStringList params = Lista({"driver name=SQLite", "Server Name=/datos", "database name=GENERAL"});
    EXPECT_EQ(CadenaConexionDeParametros(&params),
              "Provider=SQLite;Persist Security Info=False;User ID=;Password=;Connect Timeout=0;"
              "Initial Catalog=GENERAL;Data Source=/datos;Application Name=");
}

TEST(CadenaConexionDeParametros, UnValorNoPuedeAnadirClaves)
{
    struct Caso {
        QString clave, escrita;
    };
    // A value is quoted when it holds a semicolon, starts with a quote, or has a blank at either
    // end; an equals sign alone needs nothing. Double quotes are used unless the value contains
    // one, and then single quotes. With both kinds inside, double quotes are used and the inner
    // ones doubled: a"b'c;d becomes "a""b'c;d".
    const QList<Caso> casos = {
        {"x;Initial Catalog=master", "\"x;Initial Catalog=master\""},
        {"a\"b;c", "'a\"b;c'"},
        {"a\"b'c;d", "\"a\"\"b'c;d\""},
        {"'empieza con comilla", "\"'empieza con comilla\""},
        {" blanco delante", "\" blanco delante\""},
        {"blanco detrás ", "\"blanco detrás \""},
        {"sin;comillas", "\"sin;comillas\""},
        {"normal=con igual", "normal=con igual"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave.toStdString());
        const TStringList params = Lista({"USER NAME=sa", "PASSWORD=" + c.clave, "DATABASE NAME=EMPRESA1",
                                          "SERVER NAME=SRV01"});
        const QString cadena = CadenaConexionDeParametros(&params);
        // The next key is part of the match, so nothing may follow the closing quote.
        EXPECT_TRUE(cadena.contains(";Password=" + c.escrita + ";Connect Timeout=0;"));
        // Read back as the data layer reads it: the password whole, the catalog untouched.
        EXPECT_EQ(ConnectionStringValue(cadena, "Password"), c.clave);
        // Without quotes the first case would bring a second Initial Catalog into the string; the
        // catalog read must still be EMPRESA1.
        EXPECT_EQ(ConnectionStringValue(cadena, "Initial Catalog"), "EMPRESA1");
        EXPECT_EQ(ConnectionStringValue(cadena, "Data Source"), "SRV01");
    }
}

class ValorALiteral : public ::testing::Test {
protected:
    // The date format is global to the program: it is saved here and restored in TearDown, which
    // runs even after a failed check, so that other tests do not inherit it.
    void SetUp() override
    {
        formato = FormatoFechaSQLActivo;
        FormatoFechaSQLActivo = "mm/dd/yyyy";
    }
    void TearDown() override { FormatoFechaSQLActivo = formato; }
    QString formato;
};

TEST_F(ValorALiteral, CadaTipo)
{
    struct Caso {
        QString valor, tipo, campo, esperado;
    };
    // Text has its apostrophes doubled. A decimal is read with a comma and written with a point
    // and six decimals, or as a plain 0 when it is zero or unreadable. An int stays quoted, and
    // text that is not wholly a number gives '0'. For a datetime the field name decides: with
    // Hora, 15/03/2024 10:30:45 keeps only its time, on day zero of TDateTime, 12/30/1899;
    // otherwise only the date is written.
    const QList<Caso> casos = {
        {"O'Neil", "varchar", "Nombre", "'O''Neil'"},
        {"O'Neil", "text", "Notas", "'O''Neil'"},
        {"x' OR '1'='1", "nvarchar", "Nombre", "'x'' OR ''1''=''1'"}, // other types as varchar
        {"12,5", "decimal", "Importe", "12.500000"},
        {"-3", "decimal", "Importe", "-3.000000"},
        {"1234567,125", "decimal", "Importe", "1234567.125000"},
        {"0", "decimal", "Importe", "0"},
        {"abc", "decimal", "Importe", "0"},
        {"12.5", "decimal", "Importe", "0"}, // "." is not the decimal separator here
        {"12,5", "Decimal", "Importe", "'12,5'"}, // the type is compared exactly
        {"7", "int", "Codigo", "'7'"},
        {"-42", "smallint", "Linea", "'-42'"},
        {"7; DROP TABLE X", "int", "Codigo", "'0'"},
        {"15/03/2024 10:30:45", "datetime", "HoraInicio", "'12/30/1899 10:30:45'"},
        {"10:30", "datetime", "HoraInicio", "'12/30/1899 10:30:00'"},
        {"15/03/2024 10:30:45", "datetime", "FechaAlta", "'03/15/2024'"},
        {"15/03/2024 10:30:45", "datetime", "horaInicio", "'03/15/2024'"}, // "Hora" with its capital
        {"no es fecha", "datetime", "FechaAlta", "'12/30/1899'"},
        {"no es fecha", "datetime", "HoraFin", "'12/30/1899 00:00:00'"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.valor + " " + c.tipo + " " + c.campo).toStdString());
        EXPECT_EQ(ValorALiteralSQL(c.valor, c.tipo, c.campo), c.esperado);
    }
}

TEST_F(ValorALiteral, FechasConElFormatoDeLaBaseAbiertaUltima)
{
    FormatoFechaSQLActivo = "dd/mm/yyyy hh:nn:ss";
    // The field keeps its time here because the format asks for it; under mm/dd/yyyy the same
    // value lost it.
    EXPECT_EQ(ValorALiteralSQL("15/03/2024 10:30:45", "datetime", "FechaAlta"), "'15/03/2024 10:30:45'");
    EXPECT_EQ(ValorALiteralSQL("15/03/2024 10:30:45", "datetime", "HoraAlta"), "'30/12/1899 00:00:00 10:30:45'");
}

TEST(VarRecAVariant, CadaClaseDeElemento)
{
    // The fraction is the part of the day, so 0.5 is noon.
    const TDateTime fecha = EncodeDate(2024, 3, 15) + 0.5;
    EXPECT_EQ(VarRecAVariant(7).VarType(), TVarType::Integer);
    EXPECT_EQ(VarRecAVariant(7).AsInteger(), 7);
    EXPECT_EQ(VarRecAVariant(true), Variant(true));
    EXPECT_EQ(VarRecAVariant('\xF1'), Variant(QString("ñ"))); // Windows-1252
    // The literal is split because a hexadecimal escape takes every hex digit that follows:
    // joined, the "a" would become part of the character code.
    EXPECT_EQ(VarRecAVariant(QByteArray("Pe\xF1" "a")), Variant(QString("Peña")));
    EXPECT_EQ(VarRecAVariant("abc"), Variant(QString("abc")));
    EXPECT_EQ(VarRecAVariant(QChar(u'é')), Variant(QString("é")));
    EXPECT_EQ(VarRecAVariant(QString("texto")), Variant(QString("texto")));
    EXPECT_EQ(VarRecAVariant(Variant::FromDateTime(fecha)), Variant::FromDateTime(fecha));
    EXPECT_TRUE(VarRecAVariant(nullptr).IsNull());

    // Floating point: a date-time text, or a number outside the range of dates.
    EXPECT_EQ(VarRecAVariant(fecha), Variant(QString("15/03/2024 12:00:00")));
    // A whole number of days gives the date alone, without 00:00:00.
    EXPECT_EQ(VarRecAVariant(EncodeDate(2024, 3, 15)), Variant(QString("15/03/2024")));
    // The last day still treated as a date; the day after it, in the list below, stays a number.
    EXPECT_EQ(VarRecAVariant(EncodeDate(9999, 12, 31)).VarType(), TVarType::String);
    for (double fuera : {1e10, -1e7, double(EncodeDate(9999, 12, 31) + 1), std::numeric_limits<double>::quiet_NaN()}) {
        const Variant v = VarRecAVariant(fuera);
        EXPECT_EQ(v.VarType(), TVarType::Float);
        // NaN is not equal even to itself, so for that value only the type can be checked.
        if (!std::isnan(fuera)) {
            EXPECT_EQ(v.AsFloat(), fuera);
        }
    }
}

TEST(NombreTablaSinEsquema, SoloConUnPunto)
{
    // With exactly one point the text after it is returned, which is empty for "CLIENTE."; with
    // none or two the name comes back unchanged.
    const QList<QPair<QString, QString>> casos = {
        {"dbo.CLIENTE", "CLIENTE"}, {"CLIENTE.", ""}, {"A.B.C", "A.B.C"}, {"CLIENTE", "CLIENTE"}, {"", ""},
    };
    for (const auto& [nombre, esperado] : casos)
        EXPECT_EQ(NombreTablaSinEsquema(nombre), esperado) << nombre.toStdString();
}

TEST(ListasDeLineas, NombresYElementos)
{
    const TStringList lista = Lista({"A=1", "B=x=y", "sin igual", "", "=vacio"});
    // The name ends at the first equals sign, so B=x=y gives B, and a line without one counts
    // whole. The blank line and =vacio give empty names that keep their commas, hence the two at
    // the end.
    EXPECT_EQ(ListaNombresLista(lista), "A,B,sin igual,,");
    EXPECT_EQ(ListaNombresLista(TStringList()), "");

    const TStringList lineas = Lista({"uno|dos|tres", "a;b"});
    // The line comes first and then the element, both counted from zero.
    EXPECT_EQ(ExtraerElementoLinea(lineas, 0, 1, "|"), "dos");
    EXPECT_EQ(ExtraerElementoLinea(lineas, 1, 0, ";"), "a");
    // The list has two lines, so index 2 is already past the end; like -1 it raises an error
    // instead of giving an empty text.
    EXPECT_THROW(ExtraerElementoLinea(lineas, 2, 0, "|"), EStringListError);
    EXPECT_THROW(ExtraerElementoLinea(lineas, -1, 0, "|"), EStringListError);
}

class ConsultaTexto : public ::testing::Test {
protected:
    void SetUp() override
    {
        datos.CrearBaseDatos("EMPRESA1");
        datos.Ejecutar("EMPRESA1", "CREATE TABLE NOTAS (Codigo INTEGER, Titulo VARCHAR(20) NULL, Texto TEXT NULL, "
                                   "Importe DECIMAL(28,8) NULL)");
        // The text holds a real line break, made with CHAR(13) and CHAR(10), which the one-column
        // and several-column results treat differently.
        datos.Ejecutar("EMPRESA1", "INSERT INTO NOTAS VALUES (1, 'Uno', 'línea 1' + CHAR(13) + CHAR(10) + 'línea 2', 1.5)");
        // The null title shows how a missing value is written: as nothing, with its separator
        // kept.
        datos.Ejecutar("EMPRESA1", "INSERT INTO NOTAS VALUES (2, NULL, 'sola', NULL)");
        // Only the string is set. A test that needs the connection opens it itself, as one of them
        // checks the closed case.
        conexion.SetConnectionString(datos.Cadena("EMPRESA1"));
    }
    // Declared before the connection, so the connection is destroyed first and the data folder
    // after it.
    CarpetaDatos datos;
    TADOConnection conexion;
};

TEST_F(ConsultaTexto, FilasComoTexto)
{
    conexion.Open();
    // One column: memo line breaks stay.
    EXPECT_EQ(ConsultaATexto("SELECT Texto FROM NOTAS ORDER BY Codigo", &conexion, ""),
              "línea 1\r\nlínea 2\r\nsola");
    // Several columns: "|" between them, memo line breaks as blanks.
    EXPECT_EQ(ConsultaATexto("SELECT Codigo, Texto, Titulo FROM NOTAS ORDER BY Codigo", &conexion, ""),
              "1|línea 1 línea 2|Uno\r\n2|sola|");
    // No rows gives an empty text, the same result as when nothing could be run.
    EXPECT_EQ(ConsultaATexto("SELECT Codigo FROM NOTAS WHERE Codigo > 5", &conexion, ""), "");
    // On a connection string of its own.
    EXPECT_EQ(ConsultaATexto("SELECT Codigo, Titulo FROM NOTAS ORDER BY Codigo", nullptr, datos.Cadena("EMPRESA1")),
              "1|Uno\r\n2|");
}

TEST_F(ConsultaTexto, NadaSeEjecutaSinConexionUtil)
{
    const QString sql = "SELECT Codigo FROM NOTAS";
    EXPECT_EQ(ConsultaATexto(sql, nullptr, ""), "");
    EXPECT_EQ(ConsultaATexto(sql, &conexion, ""), ""); // not open
    // The caller's closed connection was not opened on its behalf.
    EXPECT_FALSE(conexion.Connected());
    // A catalog is named here and in the next call, but the server is empty in one and absent in
    // the other; either is enough for nothing to run.
    EXPECT_EQ(ConsultaATexto(sql, nullptr, "Provider=SQLite;Initial Catalog=EMPRESA1;Data Source=;Application Name="), "");
    EXPECT_EQ(ConsultaATexto(sql, nullptr, "Provider=SQLite;Initial Catalog=EMPRESA1"), "");
}

TEST_F(ConsultaTexto, LosErroresLleganAlLlamador)
{
    conexion.Open();
    // Once there is a usable connection, a failing query raises its error instead of returning an
    // empty text.
    EXPECT_THROW(ConsultaATexto("SELECT X FROM NO_EXISTE", &conexion, ""), EDatabaseError);
    // The query itself needs no table, so the error comes from connecting to a database that does
    // not exist.
    EXPECT_THROW(ConsultaATexto("SELECT 1", nullptr, datos.Cadena("NO_EXISTE")), EDatabaseError);
}
