// Ranges, key search and locate: the exact conditions, and what the table
// holds and where it stands afterwards on the embedded engine.
#include "test_KVOTableSoporte.h"

#include <gtest/gtest.h>
#include <limits>

// ---------------------------------------------------------------- conditions

TEST(KVOTableRango, LasCondicionesDelRangoSonExactas)
{
    // The regional format puts the day first and the database format the month first, so the
    // expected '03/15/2024' can only come from the latter. Both settings are global.
    FormatSettings() = TFormatSettings::Spanish();
    FormatoFechaSQLActivo = QStringLiteral("mm/dd/yyyy");
    // The two lists of values follow the index fields by position and may be shorter or longer
    // than them.
    struct Caso {
        const char* nombre;
        QStringList campos;
        QStringList tipos;
        std::vector<TVarRec> desde;
        std::vector<TVarRec> hasta;
        QString esperado;
    };
    const QStringList cl = {QStringLiteral("Codigo"), QStringLiteral("Linea")};
    const QStringList ii = {QStringLiteral("int"), QStringLiteral("int")};
    const QStringList abc = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const QStringList vvv = {QStringLiteral("varchar"), QStringLiteral("varchar"), QStringLiteral("varchar")};
    // Leading fields with equal values at both ends become "=", and the first that differs opens
    // the range. With several fields left, each end is written as "equal so far and beyond in the
    // next field, or beyond in this one". From {7} to {9, 5} the record (8, 99) is inside, (9, 5)
    // is the last one and (9, 6) is outside. Values beyond the index fields are dropped, and a
    // pair of nulls gives no condition.
    const std::vector<Caso> casos = {
        {"maestro: iguales en un campo", cl, ii, {7}, {7}, QStringLiteral("(Codigo = '7')")},
        {"maestro: iguales en dos campos", cl, ii, {7, 3}, {7, 3}, QStringLiteral("(Codigo = '7') AND (Linea = '3')")},
        {"un campo entre dos valores", cl, ii, {3}, {8}, QStringLiteral("(Codigo>= '3') AND (Codigo<= '8')")},
        {"prefijo igual y después desde-hasta", abc, vvv, {"a", "b1", "c1"}, {"a", "b2", "c2"},
         QStringLiteral("(A = 'a') AND ((B = 'b1' AND C>= 'c1') OR (B>'b1')) AND ((B = 'b2' AND C<= 'c2') OR "
                        "(B<'b2'))")},
        {"inicio más corto que el final", cl, ii, {7}, {9, 5},
         QStringLiteral("((Codigo = '7') OR (Codigo>'7')) AND ((Codigo = '9' AND Linea<= '5') OR (Codigo<'9'))")},
        {"solo el final", cl, ii, {}, {9},
         QStringLiteral("(Codigo<= '9')")},
        {"sin valores", cl, ii, {}, {}, QString()},
        {"valores nulos iguales", cl, ii, {nullptr}, {nullptr}, QString()},
        {"más valores que campos", cl, ii, {1, 2, 3}, {1, 2, 3}, QStringLiteral("(Codigo = '1') AND (Linea = '2')")},
        {"comilla dentro del literal", {QStringLiteral("Nombre")}, {QStringLiteral("varchar")},
         {QStringLiteral("x' OR '1'='1")}, {QStringLiteral("x' OR '1'='1")},
         QStringLiteral("(Nombre = 'x'' OR ''1''=''1')")},
        {"fecha como número", {QStringLiteral("Fecha")}, {QStringLiteral("datetime")}, {EncodeDate(2024, 3, 15)},
         {EncodeDate(2024, 3, 31)}, QStringLiteral("(Fecha>= '03/15/2024') AND (Fecha<= '03/31/2024')")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new table for each case, so that no range is carried over from the one before.
        TTablaPrueba t;
        t.Indice(c.campos, c.tipos);
        t.SetRange(c.desde, c.hasta);
        EXPECT_EQ(t.Rango(), c.esperado);
        EXPECT_FALSE(t.Active());
    }
    // Cleared so that the format does not leak into later tests.
    FormatoFechaSQLActivo.clear();
}

TEST(KVOTableRango, CondicionLocateEscribeCadaTipoYNuncaDejaTextoSinComillas)
{
    TTablaPrueba t;
    // The way a value is written depends on its column's type, so column definitions are enough
    // and no row is needed.
    std::vector<TColumnDef> columnas;
    for (const auto& [nombre, tipo] : std::vector<std::pair<QString, TFieldType>>{
             {QStringLiteral("Nombre"), ftString}, {QStringLiteral("Codigo"), ftInteger},
             {QStringLiteral("Importe"), ftFloat}, {QStringLiteral("Fecha Alta"), ftDateTime}}) {
        TColumnDef c;
        c.Name = nombre;
        c.DataType = tipo;
        columnas.push_back(c);
    }
    t.SetRecordset(std::make_shared<TRecordset>(columnas));
    // The qualified call runs the base class's Open without virtual dispatch, on the recordset
    // assigned just above.
    t.TDataSet::Open();
    struct Caso {
        QString campo;
        Variant valor;
        bool parcial;
        QString esperado;
    };
    // A partial search for empty text turns into an equality, because like '%' would match any
    // non-null name. Text that does not fit a numeric or date column is written as a quoted
    // literal, so "7 OR 1=1" remains a value. A typed 15/03/2024 is read day first and written
    // month first, the time is added when there is one, and a field name with a blank goes in
    // brackets.
    const std::vector<Caso> casos = {
        {QStringLiteral("Nombre"), Variant("O'Neil"), false, QStringLiteral("(Nombre='O''Neil')")},
        {QStringLiteral("Nombre"), Variant("AC"), true, QStringLiteral("(Nombre like 'AC%')")},
        {QStringLiteral("Nombre"), Variant(""), true, QStringLiteral("(Nombre='')")},
        {QStringLiteral("Nombre"), Variant::Null(), false, QStringLiteral("(Nombre=Null)")},
        {QStringLiteral("Codigo"), Variant(7), false, QStringLiteral("(Codigo=7)")},
        {QStringLiteral("Codigo"), Variant("7 OR 1=1"), false, QStringLiteral("(Codigo='7 OR 1=1')")},
        {QStringLiteral("Importe"), Variant(12.5), false, QStringLiteral("(Importe=12.5)")},
        // Dates in the database's format, as typed in the regional one or as dates.
        {QStringLiteral("Fecha Alta"), Variant("15/03/2024"), false, QStringLiteral("([Fecha Alta]='03/15/2024')")},
        {QStringLiteral("Fecha Alta"), Variant::FromDateTime(EncodeDate(2024, 3, 15) + EncodeTime(10, 30, 0, 0)), false,
         QStringLiteral("([Fecha Alta]='03/15/2024 10:30:00')")},
        {QStringLiteral("Fecha Alta"), Variant("mañana"), false, QStringLiteral("([Fecha Alta]='mañana')")},
    };
    FormatSettings() = TFormatSettings::Spanish();
    FormatoFechaSQLActivo = QStringLiteral("mm/dd/yyyy");
    for (const Caso& c : casos)
        EXPECT_EQ(t.CondicionLocate(c.campo, c.valor, c.parcial), c.esperado);
    FormatoFechaSQLActivo.clear();
}

// ---------------------------------------------------------------- on the engine

class KVOTableBusqueda : public ::testing::Test {
protected:
    // Four times the block of 50 rows the table holds, so codes such as 120 or 150 lie outside
    // what Open loads.
    static constexpr int kFilas = 200;
    void SetUp() override
    {
        // The expected values rely on this data: code n has the name "T" plus 201 - n in four
        // digits, and the amount n + 0.5. Code 100 is therefore T0101 with 100.5, and names run in
        // the opposite order to codes.
        e.CrearClientes(kFilas);
        t = e.Tabla(QStringLiteral("CLIENTE"));
    }
    QString Codigo() { return t->Valor(QStringLiteral("Codigo")); }
    // A grid of 8 rows showing the table.
    void Mostrar()
    {
        // Tests call this before Open. With a grid attached, a key search leaves a whole block of
        // rows loaded; without one, just the rows of the key found.
        fuente.grid = &grid;
        fuente.SetDataSet(t);
        t->MyDataSource = &fuente;
    }

    EntornoTablas e;
    TTablaPrueba* t = nullptr;
    TGridPrueba grid;
    TFuentePrueba fuente;
};

TEST_F(KVOTableBusqueda, SetRangeCargaSoloLasFilasDelRangoYCancelRangeLasDevuelve)
{
    t->Open();
    t->SetRange({10}, {120});
    EXPECT_EQ(Codigo(), QStringLiteral("10"));
    // This counts the rows held, not those of the range, which has 111 from 10 to 120 with both
    // ends included. The loop below reaches the rest as Next loads more.
    EXPECT_EQ(t->RecordCount(), 50);
    EXPECT_TRUE(t->Bof());
    int filas = 0;
    while (!t->Eof()) {
        ++filas;
        t->Next();
    }
    EXPECT_EQ(filas, 111);
    EXPECT_EQ(Codigo(), QStringLiteral("120"));
    // Goes to the far end first, so that First has to come back to the start of the range and not
    // to code 1.
    t->Last();
    t->First();
    EXPECT_EQ(Codigo(), QStringLiteral("10"));
    t->CancelRange();
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
    EXPECT_TRUE(t->Rango().isEmpty());
    // A range that gives no condition cancels the range.
    t->SetRange({10}, {20});
    t->SetRange({}, {});
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
}

TEST_F(KVOTableBusqueda, SetRangeConLaTablaCerradaSoloGuardaElRango)
{
    t->SetRange({150}, {160});
    // Asks the base class, so that the check looks at the dataset's own state.
    EXPECT_FALSE(t->TDataSet::Active());
    t->Open();
    EXPECT_EQ(Codigo(), QStringLiteral("150"));
    // Both ends count: 150 to 160 are 11 rows, fewer than a block.
    EXPECT_EQ(t->RecordCount(), 11);
}

TEST_F(KVOTableBusqueda, UnValorConComillaNoCambiaLaSentencia)
{
    t->Open();
    // Range values belong to the fields of the current index, and this one starts with Nombre.
    t->SetIndexName(QStringLiteral("Clave2"));
    t->SetRange({QStringLiteral("x' OR '1'='1")}, {QStringLiteral("x' OR '1'='1")});
    // No client has that whole text as its name. Were the quote not doubled, the OR would hold for
    // all rows and the table would not be empty.
    EXPECT_TRUE(t->IsEmpty());
    EXPECT_FALSE(t->Locate(QStringLiteral("Nombre"), Variant("x' OR '1'='1")));
    t->CancelRange();
    EXPECT_EQ(t->RecordCount(), 50);
}

TEST_F(KVOTableBusqueda, UnDetalleSigueASuMaestroYRecibeSusCamposAlInsertar)
{
    e.Ejecutar(QStringLiteral("CREATE TABLE dbo.CONTACTO (Cliente INTEGER DEFAULT 0, Numero INTEGER DEFAULT 0, "
                              "Nombre VARCHAR(40) DEFAULT '' NULL, CONSTRAINT CONTACTO_Clave1 PRIMARY KEY (Cliente, Numero))"));
    // Twelve contacts, four for each of three clients, with names such as C2-3 for client 2 and
    // number 3.
    for (int c = 1; c <= 3; ++c)
        for (int n = 1; n <= 4; ++n)
            e.Ejecutar(QStringLiteral("INSERT INTO CONTACTO (Cliente, Numero, Nombre) VALUES (%1, %2, 'C%1-%2')").arg(c).arg(n));
    TTablaPrueba* detalle = e.Tabla(QStringLiteral("CONTACTO"));
    QString vistoPorElFormulario;
    // Keeps what the form's handler sees, to prove that the linked field is filled in before the
    // event runs.
    detalle->OnNewRecord = [&](TDataSet* ds) { vistoPorElFormulario = ds->FieldByName(QStringLiteral("Cliente"))->AsString(); };
    e.formulario->LoadedAll();
    t->Open();
    fuente.SetDataSet(t);
    detalle->SetMasterFields(QStringLiteral("Codigo"));
    // Linking to an open master is enough to load the detail: the test never calls Open on it, and
    // the source is expected to have refreshed it once.
    detalle->SetMasterSource(&fuente);
    EXPECT_EQ(fuente.detallesActualizados, 1);
    EXPECT_EQ(detalle->RecordCount(), 4);
    EXPECT_EQ(detalle->Valor(QStringLiteral("Nombre")), QStringLiteral("C1-1"));
    // A detail loads all the rows of its range, not a block.
    EXPECT_EQ(detalle->Bloque(), QStringLiteral("100 PERCENT"));
    EXPECT_TRUE(detalle->Active());

    t->FindKey({2});
    // The test passes the master's move on to the detail itself; FindKey above only moves the
    // master.
    fuente.actualizarTableDetail(detalle);
    EXPECT_EQ(detalle->Valor(QStringLiteral("Nombre")), QStringLiteral("C2-1"));
    detalle->Append();
    EXPECT_EQ(vistoPorElFormulario, QStringLiteral("2"));
    // Cliente is not assigned here. Its value 2 came from the master in Append, and without it the
    // key would not be the one queried below.
    detalle->FieldByName(QStringLiteral("Numero"))->SetAsInteger(9);
    detalle->Post();
    EXPECT_EQ(ConsultaATexto(QStringLiteral("SELECT Nombre FROM CONTACTO WHERE Cliente = 2 AND Numero = 9"), e.database,
                             QString()),
              QString());
    // The four original contacts of client 2 plus the new one.
    EXPECT_EQ(ConsultaATexto(QStringLiteral("SELECT COUNT(*) FROM CONTACTO WHERE Cliente = 2"), e.database, QString()),
              QStringLiteral("5"));
    // Without a master the range goes.
    detalle->SetMasterSource(nullptr);
    // All contacts again: the first twelve and the one just added.
    EXPECT_EQ(detalle->RecordCount(), 13);
}

TEST_F(KVOTableBusqueda, FindKeyEntreLasFilasTenidasNoPreguntaAlServidor)
{
    t->Open();
    // Kept to compare identity: if the same recordset object is still in use after the search, the
    // rows were not loaded again.
    const auto filas = t->Recordset();
    EXPECT_TRUE(t->FindKey({30}));
    EXPECT_EQ(Codigo(), QStringLiteral("30"));
    EXPECT_EQ(t->Recordset(), filas);
}

TEST_F(KVOTableBusqueda, FindKeyEnElServidorTraeLaFilaYUnaClaveQueFaltaNoMueveNada)
{
    t->Open();
    EXPECT_TRUE(t->FindKey({150}));
    EXPECT_EQ(Codigo(), QStringLiteral("150"));
    EXPECT_EQ(t->RecordCount(), 1); // no data source: the rows of that key
    // A single row is held, yet the table knows there are records on both sides, so neither end
    // may be reported. Next then fetches 151.
    EXPECT_FALSE(t->Bof());
    EXPECT_FALSE(t->Eof());
    t->Next();
    EXPECT_EQ(Codigo(), QStringLiteral("151"));
    const auto filas = t->Recordset();
    // A missing key must leave both the rows and the position as they were, so a failed search
    // does not lose the user's place.
    EXPECT_FALSE(t->FindKey({9999}));
    EXPECT_EQ(t->Recordset(), filas);
    EXPECT_EQ(Codigo(), QStringLiteral("151"));
    // A search without values finds nothing instead of stopping at the first record.
    EXPECT_FALSE(t->FindKey({}));
}

TEST_F(KVOTableBusqueda, FindKeyConGridTraeElBloqueQueEmpiezaEnLaClave)
{
    Mostrar();
    t->Open();
    EXPECT_TRUE(t->FindKey({100}));
    EXPECT_EQ(Codigo(), QStringLiteral("100"));
    EXPECT_EQ(t->RecordCount(), 50);
    // The base class's Last stays within the rows held, which shows the limits of the block: 100 +
    // 50 - 1 = 149. The table's own Last would go to the end of the table.
    t->TDataSet::Last();
    EXPECT_EQ(Codigo(), QStringLiteral("149"));
    // Texts match ignoring case and trailing blanks on the second index.
    t->SetIndexName(QStringLiteral("Clave2"));
    EXPECT_TRUE(t->FindKey({QStringLiteral("t0120 ")}));
    EXPECT_EQ(t->Valor(QStringLiteral("Nombre")), QStringLiteral("T0120"));
    // Fewer values than index fields: the first record whose leading fields match.
    EXPECT_EQ(Codigo(), QString::number(kFilas + 1 - 120));
}

TEST_F(KVOTableBusqueda, FindKeyEnUnBloqueCortoCercaDelFinalCargaElUltimoBloque)
{
    Mostrar();
    t->Open();
    // From 195 only six rows remain, so the last 50 are loaded instead, 151 to 200, with the
    // cursor left on the key.
    EXPECT_TRUE(t->FindKey({195}));
    EXPECT_EQ(Codigo(), QStringLiteral("195"));
    EXPECT_EQ(t->RecordCount(), 50);
    t->TDataSet::First();
    EXPECT_EQ(Codigo(), QStringLiteral("151"));
}

TEST_F(KVOTableBusqueda, FindKeyDeUnaTablaConTodasLasFilasRecargaTodas)
{
    // With a calculated filter the table loads all its rows at once instead of a block, as the
    // count after Open shows.
    t->SetFiltroCalculado(QStringLiteral("Codigo > 0"));
    t->Open();
    EXPECT_EQ(t->RecordCount(), kFilas);
    // Inserted behind the table's back. Code 500 is not among the rows held, so finding it takes a
    // full reload, which leaves 201 rows.
    e.Ejecutar(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (500, 'NUEVO')"));
    EXPECT_TRUE(t->FindKey({500}));
    EXPECT_EQ(Codigo(), QStringLiteral("500"));
    EXPECT_EQ(t->RecordCount(), kFilas + 1);
    t->First();
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
}

TEST_F(KVOTableBusqueda, FindNearestVaAlPrimerRegistroEnOTrasLaClave)
{
    // Opens a gap: searching for 77 has to stop at 78, and Prior from there has to skip to 76.
    e.Ejecutar(QStringLiteral("DELETE FROM CLIENTE WHERE Codigo = 77"));
    t->Open();
    t->FindNearest({77});
    EXPECT_EQ(Codigo(), QStringLiteral("78"));
    EXPECT_EQ(t->RecordCount(), 1);
    t->Prior();
    EXPECT_EQ(Codigo(), QStringLiteral("76"));
    // With no record at or after the key, the search ends on the last one and reports the end of
    // the table.
    t->FindNearest({9999});
    EXPECT_EQ(Codigo(), QString::number(kFilas));
    EXPECT_TRUE(t->Eof());
}

TEST_F(KVOTableBusqueda, FindNearestConGridDejaUnBloqueEntero)
{
    Mostrar();
    t->Open();
    t->FindNearest({120});
    EXPECT_EQ(Codigo(), QStringLiteral("120"));
    EXPECT_EQ(t->RecordCount(), 50);
    // Searches backwards from the block loaded for 120, where code 10 is not held.
    t->FindNearest({10});
    EXPECT_EQ(Codigo(), QStringLiteral("10"));
    EXPECT_TRUE(t->FindKey({1}));
}

TEST_F(KVOTableBusqueda, LocateSobreLosCamposDelIndiceEsFindKeyYSobreOtrosBuscaEnElServidor)
{
    t->Open();
    EXPECT_TRUE(t->Locate(QStringLiteral("Codigo"), Variant(120)));
    EXPECT_EQ(Codigo(), QStringLiteral("120"));
    // Nombre is not in the current index, so the search goes by condition; T0150 is code 201 - 150
    // = 51.
    EXPECT_TRUE(t->Locate(QStringLiteral("Nombre"), Variant("T0150")));
    EXPECT_EQ(Codigo(), QStringLiteral("51"));
    EXPECT_TRUE(t->Locate(QStringLiteral("Nombre;Importe"), VarArrayOf({Variant("T0101"), Variant(100.5)})));
    EXPECT_EQ(Codigo(), QStringLiteral("100"));
    // Both conditions have to hold in the same record. T0101 exists, but its amount is 100.5.
    EXPECT_FALSE(t->Locate(QStringLiteral("Nombre;Importe"), VarArrayOf({Variant("T0101"), Variant(7.5)})));
    // The server is asked just for the key of the first match in index order. The line break at
    // the end comes from reading the SQL as a list of lines.
    EXPECT_EQ(t->Aux()->SQL().Text(), QStringLiteral("SELECT TOP 1 Codigo FROM CLIENTE WHERE (Nombre='T0101') AND "
                                                     "(Importe=7.5) ORDER BY Codigo\r\n"));
    // An unknown field is a programming error and throws, unlike a value that is not found, which
    // returns false.
    EXPECT_THROW(t->Locate(QStringLiteral("Nada"), Variant(1)), EDatabaseError);
}

TEST_F(KVOTableBusqueda, LocateEscribeNumerosYFechasComoLosLeeElServidor)
{
    // Written month first, so this is 5 March. The search below types the same day as 05/03/2024
    // in the regional format, and reading it as 3 May would miss the record.
    e.Ejecutar(QStringLiteral("UPDATE CLIENTE SET Alta = '03/05/2024' WHERE Codigo = 120"));
    t->Open();
    EXPECT_TRUE(t->Locate(QStringLiteral("Importe"), Variant(150.5)));
    EXPECT_EQ(Codigo(), QStringLiteral("150"));
    EXPECT_TRUE(t->Locate(QStringLiteral("Alta"), Variant::FromDateTime(EncodeDate(2024, 3, 5))));
    EXPECT_EQ(Codigo(), QStringLiteral("120"));
    // Moves away from code 120, so that the next search cannot pass by staying where it was.
    t->First();
    EXPECT_TRUE(t->Locate(QStringLiteral("Alta;Nombre"), VarArrayOf({Variant("05/03/2024"), Variant("T0081")})));
    EXPECT_EQ(Codigo(), QStringLiteral("120"));
}

TEST_F(KVOTableBusqueda, LocateConNaNOInfinitoNoEncuentraNadaYNoPreguntaAlServidor)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        QString campos;
        Variant valores;
    };
    // Covers a plain number, the index field that goes through the key search, one part of a
    // composite search and a date, since each is converted on its own path.
    const std::vector<Caso> casos = {
        {QStringLiteral("Importe"), Variant(nan)},
        {QStringLiteral("Importe"), Variant(inf)},
        {QStringLiteral("Importe"), Variant(-inf)},
        {QStringLiteral("Codigo"), Variant(nan)},
        {QStringLiteral("Nombre;Importe"), VarArrayOf({Variant("T0101"), Variant(inf)})},
        {QStringLiteral("Alta"), Variant::FromDateTime(nan)},
    };
    t->Open();
    // Sets a known position, code 100, and a known last statement. Both must be intact after each
    // case.
    t->Locate(QStringLiteral("Nombre"), Variant("T0101"));
    const QString anterior = t->Aux()->SQL().Text();
    for (const Caso& c : casos) {
        // Several cases share the same field, so the position in the list, taken from the
        // element's address, tells them apart.
        SCOPED_TRACE(c.campos.toStdString() + " #" + std::to_string(&c - casos.data()));
        EXPECT_FALSE(t->Locate(c.campos, c.valores));
        EXPECT_EQ(Codigo(), QStringLiteral("100"));
        // The same text as before shows that no new search statement was written.
        EXPECT_EQ(t->Aux()->SQL().Text(), anterior);
    }
}

TEST_F(KVOTableBusqueda, LasOpcionesDeLocateSoloValenEntreLasFilasTenidas)
{
    t->Open(); // codes 1..50, names T0200..T0151
    // Rows are tried in code order and names go down as codes go up, so the first name starting
    // with T017 is T0179, at code 22, and not T0170.
    EXPECT_TRUE(t->Locate(QStringLiteral("Nombre"), Variant("t017"), loCaseInsensitive | loPartialKey));
    EXPECT_EQ(t->Valor(QStringLiteral("Nombre")), QStringLiteral("T0179"));
    // Not held: the server compares whole values.
    EXPECT_FALSE(t->Locate(QStringLiteral("Nombre"), Variant("T00"), loPartialKey));
    // The range reaches the server's search.
    t->SetRange({1}, {10});
    // T0100 is code 101, outside the range 1 to 10. It exists in the table, so finding it would
    // mean that the range had been ignored.
    EXPECT_FALSE(t->Locate(QStringLiteral("Nombre"), Variant("T0100")));
    EXPECT_EQ(t->Aux()->SQL().Text(), QStringLiteral("SELECT TOP 1 Codigo FROM CLIENTE WHERE Nombre = 'T0100' AND "
                                                     "((Codigo>= '1') AND (Codigo<= '10')) ORDER BY Codigo\r\n"));
}
