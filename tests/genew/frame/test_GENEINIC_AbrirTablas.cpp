// Opening a form's tables: each in its database, a missing one created from
// the structure files, a failed creation closing the form; refreshing in place.
#include "test_GENEINIC_Estructura.h"

#include "genew/kvo/KVOQuery.h"
#include "genew/kvo/KVOTable.h"
#include "platform/component/ClassRegistry.h"
#include "platform/db/TField.h"
#include "platform/ui/TForm.h"

#include <QGuiApplication>
#include <memory>

namespace {

// Runs the opening, refreshing and related-record calls of marco on a form whose tables each test
// chooses. SetUp fixes company 1, whose database the tests expect as EMPRESA1, and creates an
// empty form; Tabla then adds closed tables to it. After the call under test, the checks look at
// the components themselves and, through Existe, at the database catalogue. The form owns the
// tables and queries, so destroying it in TearDown releases them.
class AbrirTablas : public EntornoEstructura {
protected:
    // The values found before the test; TearDown puts them back, which lets a test change the
    // company freely.
    QString nivelAnterior;
    int empresaAnterior = 0;
    std::unique_ptr<TForm> form;

    void SetUp() override
    {
        // The inherited set-up goes first and the inherited tear-down last, so everything this
        // class creates lives within what the base prepares.
        EntornoEstructura::SetUp();
        nivelAnterior = NivelCapturaIncidencias;
        empresaAnterior = CodigoEmpresaActual;
        NivelCapturaIncidencias = QStringLiteral("Ninguno");
        PathBaseDatosGeneral = CarpetaFixturesEstructura();
        CodigoEmpresaActual = 1;
        Ejecutar("GENERAL", "CREATE TABLE dbo.CAMPOUSR (NombreTabla VARCHAR(20) DEFAULT '', OrdenCampo SMALLINT DEFAULT 0, "
                            "NombreCampo VARCHAR(25) DEFAULT '' NULL, TipoCampo VARCHAR(15) DEFAULT '' NULL, "
                            "LongitudCampo SMALLINT DEFAULT 0 NULL, CONSTRAINT CAMPOUSR_Clave1 PRIMARY KEY (NombreTabla, OrdenCampo))");
        form = std::make_unique<TForm>(Application()); // tables reach the frame through the application
        form->SetName(QStringLiteral("fCLIENTES"));
    }
    void TearDown() override
    {
        // The form goes first, taking its tables and queries with it before the base tears down
        // its part.
        form.reset();
        NivelCapturaIncidencias = nivelAnterior;
        CodigoEmpresaActual = empresaAnterior;
        EntornoEstructura::TearDown();
    }

    // Returns a closed table that belongs to the form, so callers must not delete it. The default
    // database "OTRA" is a marker: if it is still there after the call, the table was passed over;
    // if it has changed, the table was assigned a database.
    TKVOTable* Tabla(const QString& componente, const QString& nombre, const QString& database = "OTRA")
    {
        auto* t = new TKVOTable(form.get());
        t->SetName(componente);
        t->SetDatabaseName(database);
        t->SetTableName(nombre);
        return t;
    }

    // Looks for the bare name in sysobjects, so tabla must come without the "dbo." prefix.
    bool Existe(const QString& catalogo, const QString& tabla) const
    {
        return !Filas(catalogo, "SELECT name FROM sysobjects WHERE name = '" + tabla + "'").isEmpty();
    }
};

// The starting databases are crossed on purpose: CLIENTE begins in GENERAL and must end in
// EMPRESA1, EMPRESA the other way round, so neither result can be a leftover of the initial value.
// The table without a name must stay closed and keep "OTRA".
TEST_F(AbrirTablas, EachTableGoesToItsDatabaseAndAMissingOneIsCreatedSilently)
{
    auto* clientes = Tabla("Table1", "CLIENTE", "GENERAL");
    auto* empresas = Tabla("Table2", "dbo.EMPRESA", "EMPRESA1");
    auto* sinNombre = Tabla("Table3", "");
    // Shown beforehand so that the visibility check after the call proves the form was not closed.
    form->show();
    marco->AbrirTablasForm(form.get());
    EXPECT_TRUE(clientes->Active());
    EXPECT_EQ(clientes->DatabaseName(), "EMPRESA1");
    EXPECT_TRUE(Existe("EMPRESA1", "CLIENTE"));
    EXPECT_FALSE(Existe("GENERAL", "CLIENTE"));
    EXPECT_TRUE(empresas->Active());
    EXPECT_EQ(empresas->DatabaseName(), "GENERAL");
    EXPECT_FALSE(sinNombre->Active());
    EXPECT_EQ(sinNombre->DatabaseName(), "OTRA");
    EXPECT_TRUE(form->isVisible());
    // only company 1's database, which the fixture already has, is refused
    EXPECT_EQ(Lineas(ListaMensajes), QStringList({"¡Imposible crear la base de datos EMPRESA1!. Motivo:La base de "
                                                  "datos 'EMPRESA1' ya existe. Elija otro nombre de base de datos."}));
    EXPECT_TRUE(simples.mensajes.isEmpty()) << simples.mensajes.join("\n").toStdString();
}

TEST_F(AbrirTablas, CompanyParametersWaitForACompany)
{
    // Overrides the company 1 of SetUp. Without a company PARAGENE is left untouched, database
    // name included, while CLIENTE still opens.
    CodigoEmpresaActual = 0;
    auto* parametros = Tabla("Table1", "PARAGENE");
    auto* clientes = Tabla("Table2", "CLIENTE");
    marco->AbrirTablasForm(form.get());
    EXPECT_FALSE(parametros->Active());
    EXPECT_EQ(parametros->DatabaseName(), "OTRA");
    EXPECT_TRUE(clientes->Active());
}

// The failing table is the first one on the form, so the second being active shows that the
// failure does not stop the pass. Closing only hides the form here: its tables are still alive and
// can be checked afterwards.
TEST_F(AbrirTablas, AMissingTableWithoutDefinitionClosesTheFormAndTheOthersStillOpen)
{
    auto* falta = Tabla("Table1", "NOEXISTE");
    auto* clientes = Tabla("Table2", "CLIENTE");
    form->show();
    marco->AbrirTablasForm(form.get());
    EXPECT_FALSE(falta->Active());
    EXPECT_FALSE(Existe("EMPRESA1", "NOEXISTE"));
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(clientes->Active());
    EXPECT_TRUE(simples.mensajes.isEmpty()) << simples.mensajes.join("\n").toStdString();
}

// The rows are changed by direct SQL, behind the table component's back, as another user would.
// The refresh with an empty mode is enough for Last to reach the new row 2; the "Apertura/Cierre"
// one must stay on that row and show its new name.
TEST_F(AbrirTablas, RefreshKeepsTheRecordAndSeesOtherUsersChanges)
{
    auto* clientes = Tabla("Table1", "CLIENTE");
    marco->AbrirTablasForm(form.get());
    ASSERT_TRUE(clientes->Active());
    Ejecutar("EMPRESA1", "INSERT INTO CLIENTE (Codigo, Nombre) VALUES (1, 'Uno')");
    Ejecutar("EMPRESA1", "INSERT INTO CLIENTE (Codigo, Nombre) VALUES (2, 'Dos')");
    marco->RefrescarTablasForm(form.get(), "");
    clientes->Last();
    ASSERT_EQ(clientes->FieldByName("Codigo")->AsInteger(), 2);
    Ejecutar("EMPRESA1", "UPDATE CLIENTE SET Nombre = 'Dos bis' WHERE Codigo = 2");
    marco->RefrescarTablasForm(form.get(), "Apertura/Cierre");
    EXPECT_EQ(clientes->FieldByName("Codigo")->AsInteger(), 2);
    EXPECT_EQ(clientes->FieldByName("Nombre")->AsString(), "Dos bis");
    // Qt returns null when no override cursor is left, so each one set during the refresh has been
    // restored.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(AbrirTablas, TheRelatedRecordIsFoundThroughTheForeignKeyLines)
{
    auto* clientes = Tabla("Table1", "dbo.CLIENTE");
    marco->AbrirTablasForm(form.get());
    ASSERT_TRUE(clientes->Active());
    // A copy, so clearing the global list below does not touch it; it is put back at the end of
    // the test.
    const TStringList anterior = ListaReferenciasForaneas;
    ListaReferenciasForaneas.Clear();
    ListaReferenciasForaneas.Add("CLIENTE.Codigo=NIL");
    ListaReferenciasForaneas.Add("*.Codigo=TfOtraPrueba");
    ListaReferenciasForaneas.Add("*.Nombre=TfSinRegistrarPrueba");
    ListaReferenciasForaneas.Add("*.Telefono=TfRelacionadoPrueba:Codigo");
    int creados = 0;
    std::unique_ptr<TForm> creado;
    // The factory captures locals by reference, so the class has to be unregistered before the
    // test returns. creado owns the form made, which keeps it alive for the checks below.
    RegisterClass("TfRelacionadoPrueba", [&](TComponent* owner) -> TComponent* {
        ++creados;
        creado.reset(new TForm(owner));
        return creado.get();
    });
    const QString sinAcceso = "No hay acceso al registro solicitado desde este contexto";
    // "NIL" stops the jump; an unregistered class too; a column without any line as well
    for (const char* campo : {"Codigo", "Nombre"}) {
        // Emptied on each pass so that the message found belongs to this column alone.
        ListaMensajes.clear();
        EXPECT_FALSE(marco->IrARegistroRelacionado(clientes->FieldByName(campo), form.get())) << campo;
        EXPECT_EQ(Mensajes(), QStringList({sinAcceso})) << campo;
    }
    // Indices start at 0, so 3 is the Telefono line, the last one added; the column is now without
    // any line.
    ListaReferenciasForaneas.Delete(3);
    ListaMensajes.clear();
    EXPECT_FALSE(marco->IrARegistroRelacionado(clientes->FieldByName("Telefono"), form.get()));
    EXPECT_EQ(Mensajes(), QStringList({sinAcceso}));
    // None of the three refused jumps got as far as the factory.
    EXPECT_EQ(creados, 0);
    // a registered form is made, but without the right to it stays hidden
    ListaReferenciasForaneas.Add("*.Telefono=TfRelacionadoPrueba:Codigo");
    ListaMensajes.clear();
    EXPECT_FALSE(marco->IrARegistroRelacionado(clientes->FieldByName("Telefono"), form.get()));
    EXPECT_EQ(creados, 1);
    ASSERT_TRUE(creado);
    EXPECT_FALSE(creado->isVisible());
    // Unlike the refusals above, this one leaves no message in the list.
    EXPECT_TRUE(ListaMensajes.isEmpty());
    UnRegisterClass("TfRelacionadoPrueba");
    ListaReferenciasForaneas = anterior;
}

TEST_F(AbrirTablas, ReopeningAQueryKeepsItsRecordByBookmark)
{
    auto* clientes = Tabla("Table1", "CLIENTE");
    marco->AbrirTablasForm(form.get());
    ASSERT_TRUE(clientes->Active());
    // arg replaces both %1 marks, so i = 2 inserts (2, 'C2').
    for (int i = 1; i <= 3; ++i)
        Ejecutar("EMPRESA1", QString("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (%1, 'C%1')").arg(i));
    auto* consulta = new TKVOQuery(form.get());
    consulta->SetName("Query1");
    consulta->SetDatabaseName("EMPRESA1");
    // The fixed order makes Next land on Codigo 2 and keeps the rows in the same places after
    // reopening.
    consulta->SQL().SetText("SELECT Codigo, Nombre FROM CLIENTE ORDER BY Codigo");
    consulta->Open();
    // Moves to the middle one of three rows, so a reopening that fell back to the first row or ran
    // on to the last would be noticed.
    consulta->Next();
    ASSERT_EQ(consulta->FieldByName("Codigo")->AsInteger(), 2);
    // the light refresh only steps away and back
    marco->RefrescarTablasForm(form.get(), "");
    EXPECT_EQ(consulta->FieldByName("Codigo")->AsInteger(), 2);
    // The key stays the same and only the name changes: the record can still be found, and the new
    // name proves that the query was read again.
    Ejecutar("EMPRESA1", "UPDATE CLIENTE SET Nombre = 'C2 bis' WHERE Codigo = 2");
    marco->RefrescarTablasForm(form.get(), "Apertura/Cierre");
    EXPECT_EQ(consulta->FieldByName("Codigo")->AsInteger(), 2);
    EXPECT_EQ(consulta->FieldByName("Nombre")->AsString(), "C2 bis");
}

} // namespace
