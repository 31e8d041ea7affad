// A record copied with its field names, same-named fields between datasets,
// and the rows of a table copied by SQL to the same table of another company.
#include "RegistrosPrueba.h"

namespace {

// Exercises three ways of copying records: one record to a text buffer, same-named fields from one
// dataset to another, and whole rows between the ARTIC tables of two databases. CrearTablas gives
// both databases the same structure but different rows: the origin has keys 1, 2 and 3, the
// destination 2 and 8. Key 2 thus exists on both sides with different names, 1 and 3 can only be
// added, and 8 must survive every copy. The row tests compare the destination's full contents
// afterwards, together with the user messages or the transaction flag.
class CopiaRegistros : public EntornoRegistros {
protected:
    void CrearTablas() override
    {
        Sql("CREATE DATABASE EMPRESA2", "master");
        for (const char* base : {"Database", "EMPRESA2"})
            Sql("CREATE TABLE ARTIC (Codigo INT NOT NULL, Nombre VARCHAR(40) DEFAULT '', Notas TEXT NULL, "
                "HoraAlta DATETIME NULL, Precio FLOAT NULL, CONSTRAINT ARTIC_Clave1 PRIMARY KEY (Codigo))",
                base);
        // 30 December 1899 is day zero of the TDateTime type, so HoraAlta holds just a time and is
        // copied as 08:15:00 with no date. The bar inside the name and the line break inside the
        // notes test the separators of the copy.
        Sql("INSERT INTO ARTIC VALUES (1, 'Tubo|cobre', 'linea 1' + CHAR(13) + CHAR(10) + 'linea 2', "
            "'12/30/1899 08:15:00', 2.5)");
        Sql("INSERT INTO ARTIC VALUES (2, 'Codo', NULL, NULL, NULL)");
        Sql("INSERT INTO ARTIC VALUES (3, 'Llave', NULL, NULL, 4)");
        Sql("INSERT INTO ARTIC VALUES (2, 'Codo viejo', NULL, NULL, 9)", "EMPRESA2");
        Sql("INSERT INTO ARTIC VALUES (8, 'Solo en destino', NULL, NULL, 1)", "EMPRESA2");
    }
    // Key and name of each destination row in key order, with "|" between columns and a line break
    // between rows. A bar within a name is not escaped, so row 1 reads "1|Tubo|cobre".
    QString Destino() { return Sql("SELECT Codigo, Nombre FROM ARTIC ORDER BY Codigo", "EMPRESA2"); }
};

TEST_F(CopiaRegistros, TheNamedCopyLeavesOutEmptyFields)
{
    TKVOTable* articulos = Tabla("ARTIC");
    ASSERT_TRUE(articulos->FindKey({1}));
    EXPECT_EQ(TModuloDatos::CopiarRegistroAlBufferConNombres(articulos, ""),
              "Codigo=1|Nombre=Tubo|cobre|Notas=linea 1\r\nlinea 2|HoraAlta=08:15:00|Precio=2,5|");
    // In this format each field has a line of its own, so the line break inside Notas is written
    // as "·" to keep the value on one line.
    EXPECT_EQ(TModuloDatos::CopiarRegistroAlBufferConNombres(articulos, "FormatoINI"),
              "Codigo=1\r\nNombre=Tubo|cobre\r\nNotas=linea 1·linea 2\r\nHoraAlta=08:15:00\r\nPrecio=2,5\r\n");
    // The buffer holds the latest copy, replacing the earlier one made with bars.
    EXPECT_EQ(BufferRegistroCopiado, "Codigo=1\r\nNombre=Tubo|cobre\r\nNotas=linea 1·linea 2\r\nHoraAlta=08:15:00\r\nPrecio=2,5\r\n");
    ASSERT_TRUE(articulos->FindKey({2}));
    EXPECT_EQ(TModuloDatos::CopiarRegistroAlBufferConNombres(articulos, ""), "Codigo=2|Nombre=Codo|");
}

TEST_F(CopiaRegistros, OnlyCoincidingFieldsAreCopied)
{
    TADOQuery otra;
    otra.SetConnection(marco.ConexionADO("ADOConnection"));
    // Row 2 is read with Codigo renamed to Numero, so the key has no counterpart and must stay 3.
    // Precio is null there, and Extra exists only in the origin.
    otra.SQL().SetText("SELECT Codigo AS Numero, Nombre, Precio, 'x' AS Extra FROM ARTIC WHERE Codigo = 2");
    otra.Open();
    TKVOTable* articulos = Tabla("ARTIC");
    ASSERT_TRUE(articulos->FindKey({3}));

    struct Caso {
        const char* campos;
        const char* opciones;
        const char* nombre;
        const char* precio;
    };
    const Caso casos[] = {
        {"", "", "Codo", ""},                  // every field of the same name
        {"", "NoCopiarBlancos", "Codo", "4"}, // an empty value is not copied
        {"Precio;;Nombre", "", "Llave", ""},   // the list ends at its first empty element
        {"Extra;Numero;Nombre", "", "Codo", "4"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campos) + " " + c.opciones);
        // Every case starts from row 3 ("Llave", 4) because the edit is cancelled at the end. For
        // "Precio;;Nombre" the null Precio is copied, the list stops at the gap and Nombre stays
        // "Llave".
        articulos->Edit();
        TModuloDatos::CopiaCamposCoincidentes(&otra, articulos, c.campos, c.opciones);
        EXPECT_EQ(articulos->FieldByName("Codigo")->AsString(), "3"); // no field Codigo in the origin
        EXPECT_EQ(articulos->FieldByName("Nombre")->AsString(), c.nombre);
        EXPECT_EQ(articulos->FieldByName("Precio")->AsString(), c.precio);
        articulos->Cancel();
    }
}

TEST_F(CopiaRegistros, AddingLeavesExistingRowsAndReplacingAddsNone)
{
    TKVOTable* origen = Tabla("ARTIC");
    TKVOTable* destino = Tabla("ARTIC", "EMPRESA2");
    // Keys 1 and 3 are inserted; key 2 is already there and keeps "Codo viejo".
    TModuloDatos::CopiarRegistros(origen, destino, "Agregar");
    EXPECT_EQ(Destino(), "1|Tubo|cobre\r\n2|Codo viejo\r\n3|Llave\r\n8|Solo en destino");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();

    // Leaves origin keys 1 and 3 without a match, so that "Sustituir" can be seen to replace only
    // key 2 and add nothing.
    Sql("DELETE FROM ARTIC WHERE Codigo IN (1, 3)", "EMPRESA2");
    TModuloDatos::CopiarRegistros(origen, destino, "Sustituir");
    EXPECT_EQ(Destino(), "2|Codo\r\n8|Solo en destino");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();

    // Both, limited to the origin's range.
    Sql("UPDATE ARTIC SET Nombre = 'Cambiado' WHERE Codigo = 2", "EMPRESA2");
    // The range leaves key 1 out, so the combined copy replaces 2 and adds 3 but must not bring 1.
    origen->SetRange({2}, {3});
    TModuloDatos::CopiarRegistros(origen, destino, "Agregar/Sustituir");
    EXPECT_EQ(Destino(), "2|Codo\r\n3|Llave\r\n8|Solo en destino");
    EXPECT_FALSE(TransaccionActiva);
}

TEST_F(CopiaRegistros, AReplacementThatCannotInsertKeepsTheOldRows)
{
    // The destination refuses one of the rows: the deletion is undone with it.
    Sql("DROP TABLE ARTIC", "EMPRESA2");
    Sql("CREATE TABLE ARTIC (Codigo INT NOT NULL, Nombre VARCHAR(40) DEFAULT '', Notas TEXT NULL, "
        "HoraAlta DATETIME NULL, Precio FLOAT NULL, Marca INT NOT NULL, CONSTRAINT ARTIC_Clave1 PRIMARY KEY (Codigo))",
        "EMPRESA2");
    Sql("INSERT INTO ARTIC VALUES (2, 'Codo viejo', NULL, NULL, 9, 0)", "EMPRESA2");
    Sql("INSERT INTO ARTIC VALUES (8, 'Solo en destino', NULL, NULL, 1, 0)", "EMPRESA2");
    ASSERT_EQ(Destino(), "2|Codo viejo\r\n8|Solo en destino");
    // Earlier messages are dropped so that the final check can only be met by an error of this
    // copy.
    mensajesUsuarios.clear();
    // (the origin has one column less: its rows cannot go in)
    TModuloDatos::CopiarRegistros(Tabla("ARTIC"), Tabla("ARTIC", "EMPRESA2"), "Agregar/Sustituir");
    EXPECT_EQ(Destino(), "2|Codo viejo\r\n8|Solo en destino");
    EXPECT_FALSE(TransaccionActiva);
    EXPECT_FALSE(mensajesUsuarios.isEmpty()); // the SQL service told the error
}

// The keys have 39 equal characters and differ in the 40th, the full width of the column. If the
// comparison lost even one character, A and B would count as the same row: "solo B" would be
// deleted with A, or 'otro B' would not be added later.
TEST_F(CopiaRegistros, LongKeysThatDifferAtTheirEndStayApart)
{
    const QString comun(39, u'X');
    for (const char* base : {"Database", "EMPRESA2"})
        Sql("CREATE TABLE REFER (Codigo VARCHAR(40) NOT NULL, Nombre VARCHAR(20) DEFAULT '', "
            "CONSTRAINT REFER_Clave1 PRIMARY KEY (Codigo))",
            base);
    Sql("INSERT INTO REFER VALUES ('" + comun + "A', 'nuevo A')");
    Sql("INSERT INTO REFER VALUES ('" + comun + "A', 'viejo A')", "EMPRESA2");
    Sql("INSERT INTO REFER VALUES ('" + comun + "B', 'solo B')", "EMPRESA2");
    TModuloDatos::CopiarRegistros(Tabla("REFER"), Tabla("REFER", "EMPRESA2"), "Agregar/Sustituir");
    EXPECT_EQ(Sql("SELECT RIGHT(Codigo, 1), Nombre FROM REFER ORDER BY Codigo", "EMPRESA2"), "A|nuevo A\r\nB|solo B");

    Sql("INSERT INTO REFER VALUES ('" + comun + "B', 'otro B')");
    TModuloDatos::CopiarRegistros(Tabla("REFER"), Tabla("REFER", "EMPRESA2"), "Agregar");
    EXPECT_EQ(Sql("SELECT RIGHT(Codigo, 1), Nombre FROM REFER ORDER BY Codigo", "EMPRESA2"), "A|nuevo A\r\nB|solo B");
    Sql("DELETE FROM REFER WHERE Codigo LIKE '%B'", "EMPRESA2");
    TModuloDatos::CopiarRegistros(Tabla("REFER"), Tabla("REFER", "EMPRESA2"), "Agregar");
    EXPECT_EQ(Sql("SELECT RIGHT(Codigo, 1), Nombre FROM REFER ORDER BY Codigo", "EMPRESA2"), "A|nuevo A\r\nB|otro B");
    EXPECT_TRUE(mensajesUsuarios.isEmpty()) << mensajesUsuarios.join("\n").toStdString();
}

TEST_F(CopiaRegistros, NamesThatAreNotPlainIdentifiersRunNothing)
{
    TKVOTable* destino = Tabla("ARTIC", "EMPRESA2");
    TKVOTable* origen = Tabla("ARTIC");
    // The table is closed before its database name changes, as an open dataset does not allow
    // that.
    origen->Close();
    origen->SetDatabaseName("EMPRESA1]; DROP TABLE ARTIC; --");
    TModuloDatos::CopiarRegistros(origen, destino, "Agregar/Sustituir");
    // The destination is exactly as CrearTablas left it: neither the deletion nor the insertion
    // ran, and the user gets an "A" message instead.
    EXPECT_EQ(Destino(), "2|Codo viejo\r\n8|Solo en destino");
    ASSERT_FALSE(mensajesUsuarios.isEmpty());
    EXPECT_TRUE(mensajesUsuarios.last().startsWith("A|¡No es posible copiar los registros"));
}

} // namespace
