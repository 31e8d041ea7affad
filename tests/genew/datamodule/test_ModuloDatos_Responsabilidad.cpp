// Records by table name and the document responsibility rows: reading a
// record's row with its operators' names and copying it to another record.
#include "RegistrosPrueba.h"

#include "genew/datamodule/ModuloDatos.h"
#include "genew/kvo/KVOTable.h"
#include "platform/rtl/DateTime.h"

#include <memory>

namespace {

// Fixture with the responsibility table and two operators: 7, whose user is the current one, and
// 8. The services read and copy RESPDOC rows, which are found by table name and record key and
// refer to operators by code.
class Responsabilidad : public EntornoModulo {
protected:
    void SetUp() override
    {
        EntornoModulo::SetUp();
        CodigoUsuarioActual = QStringLiteral("ANA");
        CamposUsuario();
        // A failed ASSERT leaves SetUp at once, and the test body is then not run on missing
        // tables.
        for (const char* tabla : {"RESPDOC", "OPERARIO", "CONFRESP"})
            ASSERT_TRUE(marco->CreacionTablaSQLOk(tabla, "?EMPRESA1", "")) << tabla;
        // The doubled quote stores "Ana O'Neil", so the tests that read operator names also cover
        // a name with a quote in it.
        Ejecutar("EMPRESA1", "INSERT INTO OPERARIO (Codigo, Nombre, CodigoUsuario) VALUES (7, 'Ana O''Neil', 'ANA')");
        Ejecutar("EMPRESA1", "INSERT INTO OPERARIO (Codigo, Nombre, CodigoUsuario) VALUES (8, 'Luis', 'LUIS')");
        modulo.reset(new TModuloDatos(Application()));
        ListaMensajes.clear();
    }
    // A RESPDOC row: performed by 7 on 5 March, approved by 8 on 6 March,
    // registered by 7 on 1 March.
    void Fila(const QString& tabla, const QString& clave, int realizado = 7, int aprobado = 8)
    {
        // The values go in by column order, so a change in the columns of RESPDOC must be followed
        // here. The arg() with two texts fills %1 and %2 together, and the next two take the
        // lowest marker left, %3 and then %4.
        Ejecutar("EMPRESA1", QString("INSERT INTO RESPDOC VALUES ('%1', '%2', %3, '03/05/2026', %4, '03/06/2026', 7, "
                                     "'03/01/2026')")
                                 .arg(tabla, clave)
                                 .arg(realizado)
                                 .arg(aprobado));
    }

    // An answer that is not an array, such as Null, gives an empty list and can be compared
    // directly with an expected {}.
    static QStringList Textos(const Variant& v)
    {
        QStringList lista;
        if (v.IsArray())
            for (const Variant& e : v.Items())
                lista << e.AsString();
        return lista;
    }
};

// The final bar is forgiven in one direction: "1|" finds the row stored as "1", but "2" does not
// find the one stored as "2|". The owner prefix "dbo." makes no difference to the table name.
TEST_F(Responsabilidad, AKeyWithAFinalBarIsFoundAsStoredAndWithout)
{
    Fila("ARTIC", "1");
    Fila("ARTIC", "2|");
    // The final ";" does not add an item to the answer: two names give the two expected texts.
    const QString campos = "FechaRealizacion;NombreRealizadoPor;";
    const QStringList esperado = {DateToStr(EncodeDate(2026, 3, 5)), "Ana O'Neil"};
    // stored without the bar: found with and without it
    EXPECT_EQ(Textos(TModuloDatos::MirarRegistroResponsabilidad("ARTIC", "1", campos)), esperado);
    EXPECT_EQ(Textos(TModuloDatos::MirarRegistroResponsabilidad("dbo.ARTIC", "1|", campos)), esperado);
    // stored with it: found only when asked for with it
    EXPECT_EQ(Textos(TModuloDatos::MirarRegistroResponsabilidad("ARTIC", "2|", campos)), esperado);
    EXPECT_TRUE(TModuloDatos::MirarRegistroResponsabilidad("ARTIC", "2", campos).IsNull());
    EXPECT_TRUE(TModuloDatos::MirarRegistroResponsabilidad("CLIENTE", "1", campos).IsNull());
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

// With no names given the answer has 11 texts: the eight columns of the row and then the three
// operator names. Operator 9 has no OPERARIO row, so his code is still read at index 2 while his
// name, at index 8, is empty.
TEST_F(Responsabilidad, ReadingGivesOneTextPerNameAndEveryColumnWithoutNames)
{
    Fila("ARTIC", "1", 9, 8); // operator 9 does not exist
    const Variant todo = TModuloDatos::MirarRegistroResponsabilidad("ARTIC", "1", "");
    const QStringList textos = Textos(todo);
    ASSERT_EQ(textos.size(), 11);
    EXPECT_EQ(textos.mid(0, 3), QStringList({"ARTIC", "1", "9"}));
    EXPECT_EQ(textos[6], "7");
    EXPECT_EQ(textos.mid(8), QStringList({"", "Luis", "Ana O'Neil"}));
    // a name that is no column leaves its place empty
    EXPECT_EQ(Textos(TModuloDatos::MirarRegistroResponsabilidad("ARTIC", "1", "AprobadoPor;NoExiste;NombreAprobadoPor;")),
              QStringList({"8", "", "Luis"}));
}

// The source is given first and the destination last, and either may carry "dbo.": the rows are
// stored under the bare name. Key "5" has a row to be updated and key "6" has none, so one is
// added.
TEST_F(Responsabilidad, CopyingGivesTheDestinationTheSourceOperatorsButNotItsRegistration)
{
    Fila("ARTIC", "1|");
    // an existing destination keeps its own registration
    Ejecutar("EMPRESA1", "INSERT INTO RESPDOC VALUES ('ARTIC', '5', 0, NULL, 0, NULL, 8, '02/01/2026')");
    modulo->AsignaResponsabilidadDocumental("ARTIC", "1|", "dbo.ARTIC", "5");
    modulo->AsignaResponsabilidadDocumental("dbo.ARTIC", "1|", "ARTIC", "6");
    // RegistradoPor is among the columns compared, so row 5 goes from operator 8 to 7. What it
    // keeps of its own is the registration date, which the second query reads.
    const QString cinco = "SELECT RealizadoPor, AprobadoPor, FechaRealizacion, FechaAprobacion, RegistradoPor "
                          "FROM RESPDOC WHERE NombreTabla = 'ARTIC' AND ClaveTabla = '%1'";
    const QString registro = "SELECT FechaRegistro FROM RESPDOC WHERE NombreTabla = 'ARTIC' AND ClaveTabla = '%1'";
    // Without this check a source that was not found would compare equal to a destination that was
    // not found either.
    ASSERT_EQ(Filas("EMPRESA1", cinco.arg("1|")).size(), 1);
    EXPECT_EQ(Filas("EMPRESA1", cinco.arg("5")), Filas("EMPRESA1", cinco.arg("1|")));
    EXPECT_EQ(Filas("EMPRESA1", cinco.arg("6")), Filas("EMPRESA1", cinco.arg("1|")));
    // The expected date also goes through the engine, so both sides are turned into text in the
    // same way.
    EXPECT_EQ(Filas("EMPRESA1", registro.arg("5")), Filas("EMPRESA1", "SELECT CAST('02/01/2026' AS DATETIME)"));
    // The row added for "6" must not take over the source's registration date of 1 March.
    EXPECT_NE(Filas("EMPRESA1", registro.arg("6")), Filas("EMPRESA1", registro.arg("1|")));
    // The source, row 5 and row 6: updating a destination must not leave a second row for it.
    EXPECT_EQ(Filas("EMPRESA1", "SELECT COUNT(*) FROM RESPDOC"), QStringList({"3"}));
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();

    // a source without a row changes nothing (a key without the bar does
    // not find one stored with it)
    const QStringList antes = Filas("EMPRESA1", "SELECT * FROM RESPDOC ORDER BY ClaveTabla");
    modulo->AsignaResponsabilidadDocumental("ARTIC", "1", "ARTIC", "5");
    modulo->AsignaResponsabilidadDocumental("ARTIC", "99", "ARTIC", "5");
    // A source without a row must not create an empty destination either, so there is still no row
    // "100".
    modulo->AsignaResponsabilidadDocumental("ARTIC", "99", "ARTIC", "100");
    EXPECT_EQ(Filas("EMPRESA1", "SELECT * FROM RESPDOC ORDER BY ClaveTabla"), antes);
}

// Key values are handled as data, quotes included, and are matched by position against the primary
// key.
TEST_F(Responsabilidad, RecordsByTableNameWithQuotesPartialKeysAndDates)
{
    Ejecutar("EMPRESA1", "CREATE TABLE dbo.SERIE (Serie VARCHAR(10) NOT NULL, Numero VARCHAR(10) NOT NULL, "
                         "Fecha DATETIME NULL, CONSTRAINT SERIE_Clave1 PRIMARY KEY (Serie, Numero))");
    Ejecutar("EMPRESA1", "INSERT INTO SERIE VALUES ('O''A', '1', '03/05/2024')");
    Ejecutar("EMPRESA1", "CREATE TABLE dbo.DIARIO (Dia DATETIME NOT NULL, Texto VARCHAR(20) NULL, "
                         "CONSTRAINT DIARIO_Clave1 PRIMARY KEY (Dia))");
    Ejecutar("EMPRESA1", "INSERT INTO DIARIO VALUES ('03/05/2024', 'Martes')");

    // The key is Serie and Numero. An empty second value in "O'A;;" is compared as it is and finds
    // nothing, until "ClaveParcial" lets the first value be enough. The text with OR inside is
    // just a series that no row has, and an empty table name answers false.
    EXPECT_TRUE(TModuloDatos::ExisteRegistroSinTabla("SERIE", "O'A;1;", ""));
    EXPECT_FALSE(TModuloDatos::ExisteRegistroSinTabla("SERIE", "O'A;;", ""));
    EXPECT_TRUE(TModuloDatos::ExisteRegistroSinTabla("SERIE", "O'A;;", "ClaveParcial"));
    EXPECT_FALSE(TModuloDatos::ExisteRegistroSinTabla("SERIE", "x' OR '1'='1;1", ""));
    EXPECT_FALSE(TModuloDatos::ExisteRegistroSinTabla("", "1", ""));

    EXPECT_EQ(Textos(TModuloDatos::MirarRegistroSinTabla("SERIE", "O'A;1", "Numero;Serie")), QStringList({"1", "O'A"}));
    // a day/month/year key with a two-digit year
    EXPECT_EQ(Textos(TModuloDatos::MirarRegistroSinTabla("DIARIO", "5/3/24;", "Texto")), QStringList({"Martes"}));
    EXPECT_TRUE(TModuloDatos::MirarRegistroSinTabla("DIARIO", "6/3/24", "Texto").IsNull());
    EXPECT_TRUE(TModuloDatos::MirarRegistroSinTabla("SERIE", "O'A;2", "").IsNull());
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

// EMPRESA lives in the general database: its key is found there, so a code
// reads its own row and an unknown code none, by either name.
TEST_F(Responsabilidad, AGeneralTableByItsBareNameIsReadAtItsKey)
{
    // Emptied first so that the table holds just the two rows added here and code 9 is sure to be
    // unknown.
    Ejecutar("GENERAL", "DELETE FROM EMPRESA");
    Ejecutar("GENERAL", "INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (1, 'Uno SA', 'UNO')");
    Ejecutar("GENERAL", "INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (2, 'Dos SL', 'DOS')");
    struct Caso {
        const char* tabla;
        const char* codigo;
        QStringList textos; // empty: no row
    };
    const Caso casos[] = {
        {"EMPRESA", "2", {"DOS", "Dos SL"}},
        {"EMPRESA", "1", {"UNO", "Uno SA"}},
        {"EMPRESA", "9", {}},
        {"dbo.EMPRESA", "2", {"DOS", "Dos SL"}},
        {"dbo.EMPRESA", "9", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tabla) + " " + c.codigo);
        // The fields are asked for in another order than the columns were inserted, and the answer
        // must follow the order asked for.
        const Variant fila = TModuloDatos::MirarRegistroSinTabla(c.tabla, c.codigo, "Abreviatura;Nombre");
        // Checked apart from the texts, because Textos gives the same empty list for Null and for
        // an array without items.
        EXPECT_EQ(fila.IsNull(), c.textos.isEmpty());
        EXPECT_EQ(Textos(fila), c.textos);
        // The test for existence must agree with the reading about the same code, whichever way
        // the table is named.
        EXPECT_EQ(TModuloDatos::ExisteRegistroSinTabla(c.tabla, c.codigo, ""), !c.textos.isEmpty());
    }
    EXPECT_TRUE(ListaMensajes.isEmpty()) << ListaMensajes.toStdString();
}

} // namespace
