// The suite's data source on tables of the embedded engine: details ranged
// on their master's fields, the limit of master fields, the messages of a
// failed range, the mark of the table shown, and the form's own handlers.
#include "genew/kvo/KVODataSource.h"
#include "test_KVOTableSoporte.h"

#include <gtest/gtest.h>

// Fixture with a master table t on CLIENTE and a detail d on CONTACTO. SetUp leaves them unlinked
// and closed: each test sets MasterFields, MasterSource and the source's data set itself, and the
// links take effect once Cargar has run.
class KVODataSource : public ::testing::Test {
protected:
    void SetUp() override
    {
        e.CrearClientes(20);
        // The detail's key starts with the master's code, so a range on Cliente alone selects the
        // three contacts of one client, and a second value would narrow it to one Numero.
        e.Ejecutar(QStringLiteral("CREATE TABLE dbo.CONTACTO (Cliente INTEGER DEFAULT 0, Numero INTEGER DEFAULT 0, "
                                  "Nombre VARCHAR(40) DEFAULT '' NULL, CONSTRAINT CONTACTO_Clave1 PRIMARY KEY "
                                  "(Cliente, Numero))"));
        // Sixty rows. Nombre repeats both keys, so one name identifies a row: C3-2 is contact 2 of
        // client 3.
        for (int c = 1; c <= 20; ++c)
            for (int n = 1; n <= 3; ++n)
                e.Ejecutar(QStringLiteral("INSERT INTO CONTACTO (Cliente, Numero, Nombre) VALUES (%1, %2, 'C%1-%2')")
                               .arg(c)
                               .arg(n));
        t = e.Tabla(QStringLiteral("CLIENTE"));
        t->SetName(QStringLiteral("Table1"));
        d = e.Tabla(QStringLiteral("CONTACTO"));
        // This name and DataSource1 below appear literally in the messages expected further down.
        d->SetName(QStringLiteral("Contactos"));
        fuente = new TKVODataSource(e.formulario);
        fuente->SetName(QStringLiteral("DataSource1"));
    }
    // The form's description is read: the hooks go in.
    void Cargar() { e.formulario->LoadedAll(); }
    // The master's codes of the contacts held.
    QStringList Clientes(TKVOTable* tabla)
    {
        QStringList r;
        // The TDataSet:: qualifier calls the base class's own versions, whatever TKVOTable defines
        // under the same names.
        for (tabla->TDataSet::First(); !tabla->TDataSet::Eof(); tabla->TDataSet::Next())
            r << tabla->FieldByName(QStringLiteral("Cliente"))->AsString();
        // Back from the end to the first row, so that a later Cliente(tabla) reads a current
        // record.
        tabla->TDataSet::First();
        return r;
    }
    // Reads the current row without moving, so the table must be open and on a record.
    QString Cliente(TKVOTable* tabla) { return tabla->FieldByName(QStringLiteral("Cliente"))->AsString(); }

    // Declared first, so it is built before the other members and destroyed after them.
    EntornoTablas e;
    // Gathers the messages in the order they are given; tests clear the list between steps.
    MensajesSimples mensajes;
    TTablaPrueba* t = nullptr;
    TTablaPrueba* d = nullptr;
    TKVODataSource* fuente = nullptr;
};

TEST_F(KVODataSource, ElDetalleSigueAlMaestroYElManejadorDelFormularioVaDespues)
{
    // One entry per call of the form's handler, holding the client the detail shows at that
    // moment. A new client code here means the range was applied before the handler ran.
    QStringList vistos;
    fuente->OnDataChange = [&](TComponent* Sender, TField* Field) {
        EXPECT_EQ(Sender, fuente);
        EXPECT_EQ(Field, nullptr);
        vistos << (d->TDataSet::Active() ? Cliente(d) : QStringLiteral("cerrado"));
    };
    Cargar();
    d->SetMasterFields(QStringLiteral("Codigo"));
    d->SetMasterSource(fuente);
    // The master is still closed: linking it must not open the detail.
    fuente->SetDataSet(t);
    EXPECT_FALSE(d->TDataSet::Active());
    t->Open(); // the master's first record opens the detail through its range
    EXPECT_EQ(Clientes(d), QStringList({"1", "1", "1"}));
    EXPECT_TRUE(d->Active());
    EXPECT_EQ(t->MyDataSource, fuente);

    EXPECT_TRUE(t->FindKey({7}));
    EXPECT_EQ(Clientes(d), QStringList({"7", "7", "7"}));
    t->Next();
    EXPECT_EQ(Clientes(d), QStringList({"8", "8", "8"}));
    // The flag is up only while a range is being applied, so it must be down between moves.
    EXPECT_FALSE(d->AplicandoMasterDetail);
    // One call each for Open, FindKey and Next. Walking the detail inside Clientes adds none.
    EXPECT_EQ(vistos, QStringList({"1", "7", "8"}));

    // A detail given its master while the master is open follows at once,
    // without the form's handler.
    TTablaPrueba* otro = e.Tabla(QStringLiteral("CONTACTO"));
    // The final semicolon adds no second, empty field: the list still ranges on Codigo alone.
    otro->SetMasterFields(QStringLiteral("Codigo;"));
    otro->SetMasterSource(fuente);
    EXPECT_EQ(Clientes(otro), QStringList({"8", "8", "8"}));
    EXPECT_EQ(vistos.size(), 3);
}

TEST_F(KVODataSource, VariosCamposMaestrosYUnCambioDeOtroCampoNoReordenaNada)
{
    e.Ejecutar(QStringLiteral("CREATE TABLE dbo.FACTURA (Empresa INTEGER DEFAULT 0, Serie VARCHAR(2) DEFAULT '', "
                              "Numero INTEGER DEFAULT 0, Obs VARCHAR(20) DEFAULT '' NULL, CONSTRAINT FACTURA_Clave1 "
                              "PRIMARY KEY (Empresa, Serie, Numero))"));
    e.Ejecutar(QStringLiteral("CREATE TABLE dbo.LINEA (Empresa INTEGER DEFAULT 0, Serie VARCHAR(2) DEFAULT '', "
                              "Numero INTEGER DEFAULT 0, Linea INTEGER DEFAULT 0, Texto VARCHAR(20) DEFAULT '' NULL, "
                              "CONSTRAINT LINEA_Clave1 PRIMARY KEY (Empresa, Serie, Numero, Linea))"));
    for (const char* serie : {"A", "B"})
        for (int n = 1; n <= 2; ++n) {
            e.Ejecutar(QStringLiteral("INSERT INTO FACTURA (Empresa, Serie, Numero) VALUES (1, '%1', %2)").arg(serie).arg(n));
            for (int l = 1; l <= n + 1; ++l)
                e.Ejecutar(QStringLiteral("INSERT INTO LINEA (Empresa, Serie, Numero, Linea, Texto) VALUES "
                                          "(1, '%1', %2, %3, '%1%2-%3')")
                               .arg(serie)
                               .arg(n)
                               .arg(l));
        }
    TTablaPrueba* factura = e.Tabla(QStringLiteral("FACTURA"));
    TTablaPrueba* lineas = e.Tabla(QStringLiteral("LINEA"));
    lineas->SetMasterFields(QStringLiteral("Empresa;Serie;Numero"));
    lineas->SetMasterSource(fuente);
    Cargar();
    fuente->SetDataSet(factura);
    factura->Open();
    auto textos = [&] {
        QStringList r;
        for (lineas->TDataSet::First(); !lineas->TDataSet::Eof(); lineas->TDataSet::Next())
            r << lineas->FieldByName(QStringLiteral("Texto"))->AsString();
        return r;
    };
    EXPECT_EQ(textos(), QStringList({"A1-1", "A1-2"}));
    factura->Next();
    EXPECT_EQ(textos(), QStringList({"A2-1", "A2-2", "A2-3"}));

    // A field outside the list changes: the detail keeps the rows it holds.
    factura->TDataSet::Edit();
    // Kept to compare after the edit: finding the same record set shows that the change of Obs did
    // not range the detail again.
    const auto filas = lineas->Recordset();
    factura->FieldByName(QStringLiteral("Obs"))->SetAsString(QStringLiteral("nota"));
    EXPECT_EQ(lineas->Recordset(), filas);
    // One of the list (named in another case) ranges again.
    factura->FieldByName(QStringLiteral("SERIE"))->SetAsString(QStringLiteral("B"));
    // The new series is read from the record being edited, before any post: 1, B, 2 selects the
    // three lines of B2.
    EXPECT_EQ(textos(), QStringList({"B2-1", "B2-2", "B2-3"}));
    // Cancelling brings back series A, and the detail has to follow that change too.
    factura->Cancel();
    EXPECT_EQ(textos(), QStringList({"A2-1", "A2-2", "A2-3"}));
}

TEST_F(KVODataSource, MasDeSeisCamposOUnCampoQueNoExisteSeAvisanYElSiguienteDetalleSigue)
{
    // A second detail on the same source, to see that a failure in d does not stop the ones after
    // it.
    TTablaPrueba* segundo = e.Tabla(QStringLiteral("CONTACTO"));
    segundo->SetName(QStringLiteral("Segundo"));
    d->SetMasterFields(QStringLiteral("Codigo"));
    d->SetMasterSource(fuente);
    segundo->SetMasterFields(QStringLiteral("Codigo"));
    segundo->SetMasterSource(fuente);
    Cargar();
    fuente->SetDataSet(t);
    t->Open();
    ASSERT_EQ(Cliente(d), QStringLiteral("1"));
    EXPECT_TRUE(mensajes.mensajes.isEmpty());

    // Seven names, one above the limit. Repeated names count, since only four different fields are
    // listed.
    d->SetMasterFields(QStringLiteral("Codigo;Nombre;Importe;Alta;Codigo;Nombre;Importe"));
    t->Next();
    EXPECT_EQ(mensajes.mensajes, QStringList({"Error en el evento OnDataChange de DataSource1. Número de campos "
                                              "MasterFields excesivo (>6) en Contactos"}));
    EXPECT_EQ(Cliente(d), QStringLiteral("1")); // left as it was
    EXPECT_EQ(Cliente(segundo), QStringLiteral("2"));
    EXPECT_FALSE(d->AplicandoMasterDetail);

    mensajes.mensajes.clear();
    // One failure gives two messages: first the one naming the source and the detail, then the
    // bare error text.
    d->SetMasterFields(QStringLiteral("Codigo;NoExiste"));
    t->Next();
    EXPECT_EQ(mensajes.mensajes, QStringList({"Error en el evento OnDataChange de DataSource1. Error aplicando "
                                              "SetRange (Master/Detail) en Contactos\r\nField 'NoExiste' not found",
                                              "Field 'NoExiste' not found"}));
    EXPECT_EQ(Cliente(segundo), QStringLiteral("3"));
    EXPECT_FALSE(d->AplicandoMasterDetail);

    // Six fields are still one range: Cliente = 3 and Numero = 3 (the
    // values beyond the index's two fields are not used).
    mensajes.mensajes.clear();
    // The master is on client 3 after two moves, so six values of 3 are gathered. The first two
    // fill Cliente and Numero, which leaves the single row C3-3.
    d->SetMasterFields(QStringLiteral("Codigo;Codigo;Codigo;Codigo;Codigo;Codigo"));
    // Called directly: it ranges this one detail without the master moving.
    fuente->actualizarTableDetail(d);
    EXPECT_TRUE(mensajes.mensajes.isEmpty());
    EXPECT_EQ(d->RecordCount(), 1);
    EXPECT_EQ(d->Valor(QStringLiteral("Nombre")), QStringLiteral("C3-3"));
    // No fields: the detail is left alone, without a message.
    d->SetMasterFields(QString());
    t->Next();
    EXPECT_EQ(d->Valor(QStringLiteral("Nombre")), QStringLiteral("C3-3"));
    EXPECT_TRUE(mensajes.mensajes.isEmpty());
}

TEST_F(KVODataSource, SoloLaTablaQueMuestraLaFuenteConservaSuMarca)
{
    TTablaPrueba* u = e.Tabla(QStringLiteral("CONTACTO"));
    // Created before Cargar, so that loading the form reaches this source as well.
    auto* otra = new TKVODataSource(e.formulario);
    Cargar();
    t->Open();
    // The table is already open here, and the mark is set at once.
    fuente->SetDataSet(t);
    EXPECT_EQ(t->MyDataSource, fuente);
    // The source now shows another table: the first loses the mark.
    fuente->SetDataSet(u);
    u->Open();
    EXPECT_EQ(u->MyDataSource, fuente);
    EXPECT_EQ(t->MyDataSource, nullptr);
    // A table released by one source can be marked by another, and this leaves the first source's
    // own table untouched.
    otra->SetDataSet(t);
    EXPECT_EQ(t->MyDataSource, otra);
    EXPECT_EQ(u->MyDataSource, fuente);
}

TEST_F(KVODataSource, MientrasSeAsignanAnchosNoSeReordenaPeroElFormularioSeEntera)
{
    int llamadas = 0;
    fuente->OnDataChange = [&](TComponent*, TField*) { ++llamadas; };
    d->SetMasterFields(QStringLiteral("Codigo"));
    d->SetMasterSource(fuente);
    Cargar();
    fuente->SetDataSet(t);
    t->Open();
    ASSERT_EQ(Cliente(d), QStringLiteral("1"));
    // Counted from here, so the calls made while opening do not matter.
    const int antes = llamadas;
    // With the flag up the range is skipped but the handler still runs: the master goes to client
    // 2 while the detail stays on 1.
    fuente->AsignandoDisplayWidth = true;
    t->Next();
    EXPECT_EQ(Cliente(d), QStringLiteral("1"));
    EXPECT_EQ(llamadas, antes + 1);
    fuente->AsignandoDisplayWidth = false;
    // The next move catches up: the detail jumps from client 1 to 3 without having shown 2.
    t->Next();
    EXPECT_EQ(Cliente(d), QStringLiteral("3"));
}

TEST_F(KVODataSource, ElCambioDeEstadoNoLlegaAlFormularioMientrasSeAplicaUnRango)
{
    int estados = 0;
    bool lanzar = false;
    fuente->OnStateChange = [&](TComponent* Sender) {
        EXPECT_EQ(Sender, fuente);
        // Counted before the throw, so a call that fails is still seen.
        ++estados;
        if (lanzar)
            throw EDatabaseError(QStringLiteral("fallo del formulario"));
    };
    Cargar();
    fuente->SetDataSet(t);
    t->Open();
    EXPECT_EQ(estados, 1);
    // The table shown applies a range: its own reload is not a state change for the form.
    t->SetRange({5}, {9});
    EXPECT_EQ(estados, 1);
    EXPECT_FALSE(fuente->AplicandoSetRange);
    lanzar = true;
    // The handler throws, yet Edit returns normally; the count of 2 below shows that it did run
    // and its error was swallowed.
    EXPECT_NO_THROW(t->TDataSet::Edit());
    EXPECT_EQ(estados, 2);
    t->Cancel();
}

TEST_F(KVODataSource, LosErroresDeLaBaseDeDatosSeCallanSalvoUnaColumnaQueNoExiste)
{
    // Chooses what the handler throws; while it is empty nothing is thrown, which lets Open
    // finish.
    QString error;
    fuente->OnDataChange = [&](TComponent*, TField*) {
        if (error == QLatin1String("convert"))
            throw EConvertError(QStringLiteral("'x' is not a valid integer value"));
        if (!error.isEmpty())
            throw EDatabaseError(error);
    };
    Cargar();
    fuente->SetDataSet(t);
    t->Open();
    error = QStringLiteral("Violation of PRIMARY KEY constraint 'CLIENTE_Clave1'.");
    EXPECT_NO_THROW(t->Next());
    // The text decides: a database error about an invalid column name comes out of Next, while the
    // key violation above did not.
    error = QStringLiteral("El nombre de columna 'Otra' no es válido.");
    EXPECT_THROW(t->Next(), EDatabaseError);
    // An error of another class is not silenced either.
    error = QStringLiteral("convert");
    EXPECT_THROW(t->Next(), EConvertError);
}

// Same links as in the other tests but without Cargar: opening the master neither opens the detail
// nor marks the table.
TEST_F(KVODataSource, SinLoadedNoHayMaestroNiDetalle)
{
    d->SetMasterFields(QStringLiteral("Codigo"));
    d->SetMasterSource(fuente);
    fuente->SetDataSet(t);
    t->Open();
    EXPECT_FALSE(d->TDataSet::Active());
    EXPECT_EQ(t->MyDataSource, nullptr);
}
