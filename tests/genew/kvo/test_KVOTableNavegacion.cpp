// Navigation over a table larger than a block on the embedded engine: the
// blocks loaded at the edges of the rows held, the table's own BOF and EOF,
// and the rows a grid keeps showing across a load.
#include "test_KVOTableSoporte.h"

#include <gtest/gtest.h>

namespace {

// 50 + 1000 + 1000 + 550 rows, so a full walk needs three loads after the one made by Open.
constexpr int kFilas = 2600; // a first block, two blocks of 1000 and a short one

// Both ends are included and the order of the arguments gives the direction: Secuencia(3, 1) gives
// "3", "2", "1", and equal ends give one code.
QStringList Secuencia(int desde, int hasta)
{
    QStringList r;
    for (int i = desde; desde <= hasta ? i <= hasta : i >= hasta; desde <= hasta ? ++i : --i)
        r << QString::number(i);
    return r;
}

} // namespace

// Each test starts with the table filled but still closed, so it can set an index, a descending
// field or a data source before Open. The walking helpers start at the current record and leave
// the table at the extreme they reach, so one walk can follow another.
class KVOTableNavegacion : public ::testing::Test {
protected:
    void SetUp() override
    {
        e.CrearClientes(kFilas);
        t = e.Tabla(QStringLiteral("CLIENTE"));
    }
    QString Codigo() { return t->Valor(QStringLiteral("Codigo")); }
    // Codes seen going forward from the current record to the end of the table.
    QStringList HaciaDelante(int* cargas = nullptr)
    {
        QStringList codigos;
        auto filas = t->Recordset();
        while (!t->Eof()) {
            codigos << Codigo();
            t->Next();
            // A load shows as a different Recordset(). The Next made on the last row of the table
            // must keep the rows held, or it would be counted as one more load.
            if (cargas && t->Recordset() != filas) {
                ++*cargas;
                filas = t->Recordset();
            }
        }
        return codigos;
    }
    QStringList HaciaAtras()
    {
        QStringList codigos;
        // Bof() turns true only when a Prior finds nothing before the current record, so the first
        // row is collected before the loop ends and stays current after it.
        while (!t->Bof()) {
            codigos << Codigo();
            t->Prior();
        }
        return codigos;
    }

    EntornoTablas e;
    TTablaPrueba* t = nullptr;
};

TEST_F(KVOTableNavegacion, NextRecorreTodaLaTablaCargandoBloquesDeMil)
{
    t->Open();
    EXPECT_EQ(t->RecordCount(), 50);
    EXPECT_TRUE(t->Bof());
    int cargas = 0;
    const QStringList codigos = HaciaDelante(&cargas);
    EXPECT_EQ(codigos, Secuencia(1, kFilas));
    // The loads come when passing from 50 to 51, from 1050 to 1051 and from 2050 to 2051.
    EXPECT_EQ(cargas, 3);
    EXPECT_EQ(Codigo(), QString::number(kFilas));
    EXPECT_TRUE(t->Eof());
    EXPECT_FALSE(t->Bof());
}

TEST_F(KVOTableNavegacion, LastYPriorRecorrenLaTablaHaciaAtras)
{
    t->Open();
    t->Last();
    EXPECT_EQ(Codigo(), QString::number(kFilas));
    EXPECT_TRUE(t->Eof());
    // Last reads a block of the initial size from the end, codes 2551 to 2600, not one of 1000.
    EXPECT_EQ(t->RecordCount(), 50);
    // Going back, the blocks begin at 2551, 1551, 551 and 1, so the short one is now at the start
    // of the table.
    EXPECT_EQ(HaciaAtras(), Secuencia(kFilas, 1));
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
    EXPECT_TRUE(t->Bof());
    EXPECT_FALSE(t->Eof());
    t->First();
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
}

// Walking without asking Bof() or Eof() between moves must cross blocks
// just as walking with the usual loop does.
TEST_F(KVOTableNavegacion, RecorrerVariosBloquesPreguntandoONoLosExtremos)
{
    const struct Caso {
        const char* nombre;
        bool haciaAtras;
        bool preguntando;
    } casos[] = {
        {"Last y Prior sin preguntar", true, false},
        {"Last y Prior preguntando", true, true},
        {"Open y Next sin preguntar", false, false},
        {"Open y Next preguntando", false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Closing first makes each case begin with a newly read first block, wherever the case
        // before it stopped.
        t->Close();
        t->Open();
        if (c.haciaAtras)
            t->Last();
        QStringList codigos;
        // There are kFilas moves for kFilas rows, so the final one is made from the last row of
        // the walk. It cannot move, and that is what sets the extreme checked after the loop.
        for (int i = 0; i < kFilas; ++i) {
            codigos << Codigo();
            if (c.preguntando) {
                // Standing on the end row is not yet the extreme: at i = 2599 going back the
                // record is 1 and Bof() must still be false, since no Prior has failed.
                EXPECT_FALSE(c.haciaAtras ? t->Bof() : t->Eof()) << i;
            }
            c.haciaAtras ? t->Prior() : t->Next();
        }
        EXPECT_EQ(codigos, c.haciaAtras ? Secuencia(kFilas, 1) : Secuencia(1, kFilas));
        EXPECT_EQ(Codigo(), c.haciaAtras ? QStringLiteral("1") : QString::number(kFilas));
        EXPECT_TRUE(c.haciaAtras ? t->Bof() : t->Eof());
        EXPECT_FALSE(c.haciaAtras ? t->Eof() : t->Bof());
    }
}

TEST_F(KVOTableNavegacion, NextCruzaElBordeDelBloqueYSeQuedaEnElSiguiente)
{
    t->Open();
    // The qualified call runs the base MoveBy and not an override of the table, so it moves within
    // the 50 rows held, from 1 to 50, and loads nothing.
    t->TDataSet::MoveBy(49);
    EXPECT_EQ(Codigo(), QStringLiteral("50"));
    t->Next();
    EXPECT_EQ(Codigo(), QStringLiteral("51"));
    // The block of 51 to 1050 has taken the place of the first 50 rows.
    EXPECT_EQ(t->RecordCount(), 1000);
    // 51 is the first row held but not the first of the table, so the edge of a block must not
    // pass for BOF.
    EXPECT_FALSE(t->Bof());
    EXPECT_FALSE(t->Eof());
    t->Prior(); // the first row held: the block before it comes
    EXPECT_EQ(Codigo(), QStringLiteral("50"));
    // Prior asks for up to 1000 rows, but only 50 come before 51.
    EXPECT_EQ(t->RecordCount(), 50);
    EXPECT_FALSE(t->Eof());
}

TEST_F(KVOTableNavegacion, EnLosExtremosSoloLaPrimeraLlamadaPregunta)
{
    t->Open();
    auto filas = t->Recordset();
    t->Prior(); // BOF is already true: no query
    EXPECT_EQ(t->Recordset(), filas);
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(Codigo(), QStringLiteral("1"));

    t->Last();
    filas = t->Recordset();
    // Last has already left EOF true, so this Next must neither query nor replace the rows held.
    t->Next();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(t->Recordset(), filas);
    t->Next();
    EXPECT_EQ(Codigo(), QString::number(kFilas));
}

TEST_F(KVOTableNavegacion, FirstConBofNoVuelveALeerLaTabla)
{
    t->Open();
    // The row goes in past the open table, so its code 0 can appear only if the first block is
    // read again.
    e.Ejecutar(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (0, 'NUEVO')"));
    t->First();
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
    t->Next();
    t->First(); // moved: BOF is false, the first block is read again
    EXPECT_EQ(Codigo(), QStringLiteral("0"));
    EXPECT_TRUE(t->Bof());
}

TEST_F(KVOTableNavegacion, UnaTablaVaciaEstaEnAmbosExtremos)
{
    // The key matters here: the moves below follow the path of a table that can load blocks, yet
    // find no row to compare from.
    e.Ejecutar(QStringLiteral("CREATE TABLE dbo.VACIA (Codigo INTEGER, CONSTRAINT VACIA_Clave1 PRIMARY KEY (Codigo))"));
    TTablaPrueba* v = e.Tabla(QStringLiteral("VACIA"));
    v->Open();
    EXPECT_TRUE(v->Bof());
    EXPECT_TRUE(v->Eof());
    v->Next();
    v->Prior();
    v->Last();
    v->First();
    EXPECT_TRUE(v->Bof());
    EXPECT_TRUE(v->Eof());
    EXPECT_TRUE(v->IsEmpty());
}

// Without key fields there is nothing to compare with the current record, so the condition for the
// next block selects no row and the walk ends at 50 of the 60 rows.
TEST_F(KVOTableNavegacion, UnaTablaSinClaveSoloMuestraSuPrimerBloque)
{
    e.Ejecutar(QStringLiteral("CREATE TABLE dbo.SINCLAVE (A INTEGER, B VARCHAR(10))"));
    for (int i = 1; i <= 60; ++i)
        e.Ejecutar(QStringLiteral("INSERT INTO SINCLAVE (A, B) VALUES (%1, 'B')").arg(i));
    TTablaPrueba* s = e.Tabla(QStringLiteral("SINCLAVE"));
    s->Open();
    int filas = 0;
    while (!s->Eof()) {
        ++filas;
        s->Next();
    }
    EXPECT_EQ(filas, 50);
    EXPECT_EQ(s->Valor(QStringLiteral("A")), QStringLiteral("50"));
}

TEST_F(KVOTableNavegacion, UnCampoDescendenteSeRecorreEnSuOrdenAlCruzarBloques)
{
    // Set before Open so that the first block is already read from the highest code down.
    t->SetDescendingFields(QStringLiteral("Codigo"));
    t->Open();
    EXPECT_EQ(Codigo(), QString::number(kFilas));
    EXPECT_EQ(HaciaDelante(), Secuencia(kFilas, 1));
    // The forward walk ended on code 1, so this one goes back through the same rows from there.
    EXPECT_EQ(HaciaAtras(), Secuencia(1, kFilas));
}

TEST_F(KVOTableNavegacion, ConGridLasFilasMostradasSeConservanAlCargar)
{
    TGridPrueba grid;
    TFuentePrueba fuente;
    fuente.grid = &grid;
    // The table reaches the grid, and its number of visible rows, through MyDataSource, while
    // SetDataSet is what feeds the window of rows. The test needs both links.
    t->MyDataSource = &fuente;
    fuente.SetDataSet(t);
    TVentanaPrueba ventana(&fuente, grid.filas);
    t->Open();
    t->TDataSet::MoveBy(49);
    // With 8 visible rows and the current one at the bottom, the window shows 43 to 50.
    EXPECT_EQ(ventana.Filas(QStringLiteral("Codigo")), Secuencia(43, 50));
    t->Next();
    EXPECT_EQ(Codigo(), QStringLiteral("51"));
    // The window moves by one row only. Rows 44 to 50 belong to the earlier block, so the load has
    // to keep them along with the new ones.
    EXPECT_EQ(ventana.Filas(QStringLiteral("Codigo")), Secuencia(44, 51));
    // Controls disabled during a load must be enabled again when it ends, or the grid would stop
    // following the table.
    EXPECT_FALSE(t->ControlsDisabled());

    t->Last();
    EXPECT_EQ(fuente.DataSet(), t);
    EXPECT_EQ(ventana.Filas(QStringLiteral("Codigo")), Secuencia(kFilas - 7, kFilas));
    // From 2600 up to 2551, the first row of the last block, which is now at the top of the
    // window.
    t->TDataSet::MoveBy(-49);
    EXPECT_EQ(Codigo(), QString::number(kFilas - 49));
    EXPECT_EQ(ventana.Filas(QStringLiteral("Codigo")), Secuencia(kFilas - 49, kFilas - 42));
    t->Prior();
    EXPECT_EQ(Codigo(), QString::number(kFilas - 50));
    // The same in the other direction: 2550 comes in at the top and 2551 to 2557 stay below it.
    EXPECT_EQ(ventana.Filas(QStringLiteral("Codigo")), Secuencia(kFilas - 50, kFilas - 43));
    EXPECT_FALSE(t->ControlsDisabled());
}

TEST_F(KVOTableNavegacion, UnIndiceNoUnicoTieneTodasLasFilasYNoCargaBloques)
{
    // Nombre alone does not identify a row. A next block that starts at a greater Nombre would
    // skip rows with the same value, so a table on such an index reads everything at once.
    e.Ejecutar(QStringLiteral("CREATE INDEX CLIENTE_Clave3 ON CLIENTE (Nombre)"));
    TTablaPrueba* n = e.Tabla(QStringLiteral("CLIENTE"));
    n->SetIndexName(QStringLiteral("Clave3"));
    n->Open();
    EXPECT_EQ(n->RecordCount(), kFilas);
    EXPECT_EQ(n->Bloque(), QStringLiteral("100 PERCENT"));
    // Nombre runs against Codigo: 2600 has 'T0001' and comes first.
    EXPECT_EQ(n->Valor(QStringLiteral("Codigo")), QString::number(kFilas));
    const auto filas = n->Recordset();
    n->Last();
    EXPECT_TRUE(n->Eof());
    n->First();
    EXPECT_TRUE(n->Bof());
    EXPECT_EQ(n->Recordset(), filas);
}

TEST_F(KVOTableNavegacion, CambiarDeIndiceAbiertoCargaElPrimerBloqueEnSuOrden)
{
    t->Open();
    t->SetIndexName(QStringLiteral("Clave2")); // Nombre, Codigo: the codes backwards
    EXPECT_EQ(Codigo(), QString::number(kFilas));
    t->TDataSet::MoveBy(49);
    t->Next();
    // MoveBy stops at 2551, the last row of the first block, and Next brings the block that starts
    // at 2550 in the order of the new index.
    EXPECT_EQ(Codigo(), QString::number(kFilas - 50));
    t->SetIndexName(QString());
    EXPECT_EQ(Codigo(), QStringLiteral("1"));
}

TEST_F(KVOTableNavegacion, RefreshReleeLasFilasYSigueEnElMismoRegistro)
{
    t->Open();
    t->TDataSet::MoveBy(29);
    e.Ejecutar(QStringLiteral("UPDATE CLIENTE SET Nombre = 'CAMBIADO' WHERE Codigo = 30"));
    // Row 10 is before the current one, so 30 becomes the 29th row. Refresh must find the record
    // again by its key and not by its position.
    e.Ejecutar(QStringLiteral("DELETE FROM CLIENTE WHERE Codigo = 10"));
    t->Refresh();
    EXPECT_EQ(Codigo(), QStringLiteral("30"));
    EXPECT_EQ(t->Valor(QStringLiteral("Nombre")), QStringLiteral("CAMBIADO"));
    // The block is filled up again to 50: codes 1 to 51 without 10.
    EXPECT_EQ(t->RecordCount(), 50);
    // A block of the helper query is read again by its own statement.
    t->TDataSet::MoveBy(100);
    // The first block now ends at 51, so this Next loads the 1000 rows from 52 on.
    t->Next();
    t->TDataSet::MoveBy(10);
    const QString codigo = Codigo();
    t->Refresh();
    EXPECT_EQ(Codigo(), codigo);
    EXPECT_EQ(t->RecordCount(), 1000);
}
