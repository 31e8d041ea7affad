// How the table learns its indexes and their types from the catalog, picks
// its current index, and opens and closes on the embedded engine.
#include "test_KVOTableSoporte.h"

#include <gtest/gtest.h>

// Checks, on tables created afresh for each test, how the table component fills its index list
// from the catalog and derives from the current index the field names, their types and whether
// they identify a single record. The index fields also decide the order of the rows, so some tests
// confirm them by the SQL text or the first rows seen. The rest follow state across opening and
// closing: field properties, read-only mode, the date format and a detail whose master is closed.
// The order of setters and Open matters, because some values are taken when the table opens.
class KVOTableEstructura : public ::testing::Test {
protected:
    void SetUp() override
    {
        e.Ejecutar(QStringLiteral("CREATE TABLE dbo.LINEA (Codigo INTEGER DEFAULT 0, Linea INTEGER DEFAULT 0, "
                                  "Texto VARCHAR(40) DEFAULT '' NULL, Fecha DATETIME NULL, "
                                  "CONSTRAINT LINEA_Clave1 PRIMARY KEY (Codigo, Linea))"));
        // Clave2 lacks Linea, half of the primary key, while Clave3 below holds both key fields.
        // Neither is declared UNIQUE, so Unico can be seen to depend on covering the primary key.
        e.Ejecutar(QStringLiteral("CREATE INDEX LINEA_Clave2 ON LINEA (Texto, Codigo)"));
        e.Ejecutar(QStringLiteral("CREATE INDEX LINEA_Clave3 ON LINEA (Texto, Linea, Codigo)"));
        e.Ejecutar(QStringLiteral("CREATE TABLE dbo.LINEAS (A INTEGER, CONSTRAINT LINEAS_Clave1 PRIMARY KEY (A))"));
        e.Ejecutar(QStringLiteral("CREATE TABLE dbo.SINCLAVE (A INTEGER, B VARCHAR(10))"));
        // Six rows, fewer than one block of 50. Texto runs from T11 to T32: its first digit is
        // Codigo and its second is Linea, so a value tells which row is current.
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 2; ++j)
                e.Ejecutar(QStringLiteral("INSERT INTO LINEA (Codigo, Linea, Texto, Fecha) VALUES (%1, %2, 'T%1%2', "
                                          "'03/1%2/2024')")
                               .arg(i)
                               .arg(j));
    }
    EntornoTablas e;
};

TEST_F(KVOTableEstructura, LosIndicesSeLeenDelCatalogoConElPatronDeLaTabla)
{
    // The schema prefix is not part of the index names: dbo.LINEA still finds LINEA_Clave1.
    TTablaPrueba* t = e.Tabla(QStringLiteral("dbo.LINEA"));
    // The "_" of the pattern matches any character: LINEAS comes along.
    EXPECT_EQ(t->Indices().Text(), QStringLiteral("LINEA_Clave1=Codigo|Linea\r\nLINEA_Clave2=Texto|Codigo\r\n"
                                                  "LINEA_Clave3=Texto|Linea|Codigo\r\nLINEAS_Clave1=A\r\n"));
    // No index has been chosen yet, so the names and types are those of the primary key.
    EXPECT_EQ(t->Nombres().Text(), QStringLiteral("Codigo\r\nLinea\r\n"));
    EXPECT_EQ(t->Tipos().Text(), QStringLiteral("int\r\nint\r\n"));
    EXPECT_TRUE(t->Unico());
    EXPECT_EQ(t->IndexFieldCount(), 2);
}

TEST_F(KVOTableEstructura, ElIndiceSeEligePorSuNombreCortoOCompleto)
{
    struct Caso {
        const char* nombre;
        QString indice;
        QString campos;
        QString tipos;
        bool unico;
    };
    // An unknown name does not fall back to the primary key: it leaves both lists empty and Unico
    // false. Only the empty name selects the primary key.
    const std::vector<Caso> casos = {
        {"nombre corto", QStringLiteral("Clave2"), QStringLiteral("Texto\r\nCodigo\r\n"), QStringLiteral("varchar\r\nint\r\n"), false},
        {"nombre completo", QStringLiteral("LINEA_Clave2"), QStringLiteral("Texto\r\nCodigo\r\n"),
         QStringLiteral("varchar\r\nint\r\n"), false},
        {"con todos los campos primarios", QStringLiteral("Clave3"), QStringLiteral("Texto\r\nLinea\r\nCodigo\r\n"),
         QStringLiteral("varchar\r\nint\r\nint\r\n"), true},
        {"índice que no existe", QStringLiteral("Clave9"), QString(), QString(), false},
        {"vacío: el primario", QString(), QStringLiteral("Codigo\r\nLinea\r\n"), QStringLiteral("int\r\nint\r\n"), true},
    };
    TTablaPrueba* t = e.Tabla(QStringLiteral("LINEA"));
    // One table goes through all the cases, so each also shows that the lists of the previous
    // index were replaced, not added to.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        t->SetIndexName(c.indice);
        EXPECT_EQ(t->Nombres().Text(), c.campos);
        EXPECT_EQ(t->Tipos().Text(), c.tipos);
        EXPECT_EQ(t->Unico(), c.unico);
    }
}

TEST_F(KVOTableEstructura, IndexFieldNamesTomaLosCamposYSusTiposPorNombreExacto)
{
    TTablaPrueba* t = e.Tabla(QStringLiteral("LINEA"));
    // Opened first, so that the next change of fields has to look up the types and read the rows
    // again without another Open.
    t->SetActive(true);
    t->SetIndexFieldNames(QStringLiteral("Texto;Linea;Codigo"));
    EXPECT_EQ(t->Tipos().Text(), QStringLiteral("varchar\r\nint\r\nint\r\n"));
    EXPECT_TRUE(t->Unico());
    EXPECT_EQ(t->Valor(QStringLiteral("Texto")), QStringLiteral("T11"));
    // Another letter case finds no type: the list is shorter than the names.
    t->SetIndexFieldNames(QStringLiteral("texto;Codigo"));
    EXPECT_EQ(t->IndexFieldCount(), 2);
    // Only Codigo is found, so its type sits at position 0 while its name is at position 1: the
    // two lists can't be paired by position here.
    EXPECT_EQ(t->Tipos().Text(), QStringLiteral("int\r\n"));
    EXPECT_FALSE(t->Unico());
    // Closed, the types go so that Open reads those of the new fields.
    t->Close();
    t->SetIndexFieldNames(QStringLiteral("Linea;Codigo"));
    EXPECT_EQ(t->Tipos().Count(), 0);
    t->Open();
    EXPECT_EQ(t->Tipos().Text(), QStringLiteral("int\r\nint\r\n"));
    // Ordered by Linea and then Codigo, the second row is Linea 1, Codigo 2, giving "12". Primary
    // key order would give "21" there.
    EXPECT_EQ(t->Valor(QStringLiteral("Linea")) + t->Valor(QStringLiteral("Codigo")), QStringLiteral("11"));
    t->Next();
    EXPECT_EQ(t->Valor(QStringLiteral("Linea")) + t->Valor(QStringLiteral("Codigo")), QStringLiteral("12"));
}

TEST_F(KVOTableEstructura, UnaTablaSinClavePrimariaNoTieneCamposYEsUnica)
{
    TTablaPrueba* t = e.Tabla(QStringLiteral("SINCLAVE"));
    EXPECT_EQ(t->IndexFieldCount(), 0);
    // The field list is empty, as with an unknown index name, but here Unico is true: there is no
    // primary key field left uncovered.
    EXPECT_TRUE(t->Unico());
    t->Open();
    // Without index fields the order falls back to the first column by position, so the statement
    // keeps a valid ORDER BY.
    EXPECT_EQ(t->SQL().Text(), QStringLiteral("SELECT TOP 50 * FROM SINCLAVE ORDER BY 1 ASC\r\n"));
    EXPECT_TRUE(t->IsEmpty());
}

TEST_F(KVOTableEstructura, ElMismoTableNameNoLeeNadaYOtroReiniciaElIndice)
{
    TTablaPrueba* t = e.Tabla(QStringLiteral("LINEA"));
    t->SetIndexName(QStringLiteral("Clave2"));
    // A probe put in by hand: reading the catalog again would replace the list and lose it, so its
    // survival shows that setting the same name reads nothing.
    t->Indices().Add(QStringLiteral("MARCA=X"));
    t->SetTableName(QStringLiteral("LINEA"));
    EXPECT_EQ(t->Indices().Values(QStringLiteral("MARCA")), QStringLiteral("X"));
    EXPECT_EQ(t->IndexName(), QStringLiteral("Clave2"));
    t->SetTableName(QStringLiteral("dbo.LINEAS"));
    EXPECT_EQ(t->Indices().Text(), QStringLiteral("LINEAS_Clave1=A\r\n"));
    // The old index name is dropped with the old table, which makes the primary key of LINEAS, its
    // field A, the current index.
    EXPECT_EQ(t->IndexName(), QString());
    EXPECT_EQ(t->Nombres().Text(), QStringLiteral("A\r\n"));
}

TEST_F(KVOTableEstructura, OpenYCloseDejanLosIndicadoresYElFormatoDeFechas)
{
    TTablaPrueba* t = e.Tabla(QStringLiteral("LINEA"));
    // Set before activating, because opening is what makes this format the active one.
    e.database->FormatoFechaSQL = QStringLiteral("dd/mm/yyyy");
    t->SetActive(true);
    EXPECT_EQ(FormatoFechaSQLActivo, QStringLiteral("dd/mm/yyyy"));
    EXPECT_TRUE(t->Active());
    EXPECT_TRUE(t->Bof());
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->CommandTimeout(), 0);
    EXPECT_EQ(t->RecordCount(), 6);
    t->Close();
    EXPECT_FALSE(t->Active());
    // Closing clears the statement text as well, and a closed table stands at both ends at once.
    EXPECT_TRUE(t->SQL().Text().isEmpty());
    EXPECT_TRUE(t->Bof());
    EXPECT_TRUE(t->Eof());
}

TEST_F(KVOTableEstructura, UnDetalleConSuMaestroCerradoQuedaCerradoPeroActivo)
{
    TTablaPrueba* maestro = e.Tabla(QStringLiteral("LINEAS"));
    TFuentePrueba fuente;
    fuente.SetDataSet(maestro);
    TTablaPrueba* detalle = e.Tabla(QStringLiteral("LINEA"));
    detalle->SetMasterSource(&fuente);
    detalle->SetActive(true);
    EXPECT_TRUE(detalle->Active());
    // The table's own Active and the one of its base class disagree on purpose: the detail counts
    // as active and has its statement built, but no rows are open until the master has some to
    // offer.
    EXPECT_FALSE(detalle->TDataSet::Active());
    EXPECT_FALSE(detalle->SQL().Text().isEmpty());
}

TEST_F(KVOTableEstructura, LasPropiedadesDeLosCamposSobrevivenALasRecargas)
{
    TTablaPrueba* t = e.Tabla(QStringLiteral("LINEA"));
    t->Open();
    // These are set on the fields of the open table, so they have to be carried over when its rows
    // are read again.
    t->FieldByName(QStringLiteral("Texto"))->SetTag(5);
    t->FieldByName(QStringLiteral("Texto"))->SetReadOnly(true);
    t->FieldByName(QStringLiteral("Linea"))->SetDisplayWidth(3);
    t->Close();
    t->Open();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Texto"))->Tag(), 5);
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Texto"))->ReadOnly());
    EXPECT_EQ(t->FieldByName(QStringLiteral("Linea"))->DisplayWidth(), 3);
    t->Last(); // a block of the helper query, cloned in
    EXPECT_EQ(t->FieldByName(QStringLiteral("Texto"))->Tag(), 5);
    EXPECT_TRUE(t->FieldByName(QStringLiteral("Texto"))->ReadOnly());
    // The properties go back to the field they came from; Codigo was never made read-only and must
    // not become so.
    EXPECT_FALSE(t->FieldByName(QStringLiteral("Codigo"))->ReadOnly());
}

TEST_F(KVOTableEstructura, UnaTablaDeSoloLecturaNoSeEditaNiEnLosBloquesCargados)
{
    TTablaPrueba* t = e.Tabla(QStringLiteral("LINEA"));
    // Must come before Open, which fixes the lock type of the rows.
    t->SetReadOnly(true);
    t->Open();
    EXPECT_THROW(t->Edit(), EDatabaseError);
    // Last brings in another block, and its rows must refuse editing just like the first ones.
    t->Last();
    EXPECT_THROW(t->Edit(), EDatabaseError);
    // Open, the lock type stays as it was: the change is ignored.
    t->SetReadOnly(false);
    // The property changes at once, yet Edit still follows the lock the rows were opened with.
    EXPECT_FALSE(t->ReadOnly());
    EXPECT_THROW(t->Edit(), EDatabaseError);
}

TEST_F(KVOTableEstructura, UnErrorAlLeerLosCamposDelIndiceSeMuestraYElTextoSeConstruye)
{
    // Collects the messages shown, so the test can count them.
    MensajesSimples mensajes;
    auto* t = new TTablaPrueba(e.formulario);
    t->SetTableName(QStringLiteral("LINEA")); // no connection yet: nothing is read
    t->SetDatabaseName(QStringLiteral("?NOEXISTE"));
    // Building the text needs the index fields, and reading them fails on the unknown database.
    // The error is shown rather than thrown, and the text comes out as for a table without a key.
    EXPECT_EQ(t->ConstruirSQL(QStringLiteral("first")), QStringLiteral("SELECT TOP 50 * FROM LINEA ORDER BY 1 ASC"));
    // Fatal if it fails, because the next line reads the first message.
    ASSERT_EQ(mensajes.mensajes.size(), 1);
    EXPECT_TRUE(mensajes.mensajes[0].contains(QLatin1String("NOEXISTE"))) << mensajes.mensajes[0].toStdString();
}
