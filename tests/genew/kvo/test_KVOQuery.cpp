/*
 * Checks how a database name given to a query or table becomes either one of the frame's shared
 * connections or a private connection string, and how a query behaves once connected. Both
 * fixtures hang a frame and a form from Application(); a query owned by the form is resolved by
 * climbing its owners and finding the frame by name. The first fixture opens nothing and compares
 * pointers and strings, while the second runs real statements on SQLite. The frame and its
 * connections must exist before a name is assigned, and the query must be closed for a new name to
 * take effect. Error messages are gathered in a collector, so tests can also check that none
 * appeared.
 */
#include "genew/kvo/KVODatabase.h"
#include "genew/kvo/KVOQuery.h"
#include "platform/component/TApplication.h"
#include "platform/db/DbSession.h"
#include "platform/rtl/Exceptions.h"

#include "KvoTestSupport.h"

#include <memory>

namespace {

// Tail of the expected private string. The tests compare whole strings, so its text and order
// count.
const QString kExtras = ";Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True";

// The string of the company connection with another catalog.
QString CadenaEmpresa(const QString& catalogo, const QString& clave = "clave")
{
    // The password goes in exactly as received. A caller whose password holds ";" has to pass it
    // already quoted, because no quoting is done here.
    return "Provider=MSOLEDBSQL19;Persist Security Info=False;User ID=sa;Password=" + clave +
        ";Connect Timeout=0;Initial Catalog=" + catalogo + ";Data Source=SRV01;Application Name=ZAVUVO" + kExtras;
}

// The application owns a frame-like component "fGENEINIC" with the three
// connections, and a form that owns the queries.
class Resolucion : public ::testing::Test {
protected:
    // The frame and the form are siblings under Application(), so a query owned by the form
    // reaches the frame only by going up to the application and looking through its components.
    void SetUp() override
    {
        marco = std::make_unique<TNonVisualComponent>(Application());
        marco->SetName("fGENEINIC");
        database = Conexion("Database", "EMPRESA1");
        general = Conexion("DatabaseGeneral", "GENERAL");
        alt = Conexion("DatabaseAlt", "EMPRESA2");
        formulario = std::make_unique<TNonVisualComponent>(Application());
        formulario->SetName("fFormulario");
    }
    // Removing both components from Application() keeps a later test from finding a frame left by
    // this one. The connections are freed with the frame that owns them.
    void TearDown() override
    {
        formulario.reset();
        marco.reset();
    }

    // The two arguments play different parts: nombre says which connection of the frame this is,
    // while catalogo is what a requested database name is compared with.
    TKVODatabase* Conexion(const QString& nombre, const QString& catalogo)
    {
        auto* db = new TKVODatabase(marco.get());
        db->SetName(nombre);
        db->Params().SetText("DRIVER NAME=MSOLEDBSQL19\r\nUSER NAME=sa\r\nPASSWORD=clave\r\nSERVER NAME=SRV01\r\n"
                             "APPLICATION NAME=ZAVUVO\r\nDATABASE NAME=" + catalogo + "\r\n");
        return db;
    }

    std::unique_ptr<TNonVisualComponent> marco;
    std::unique_ptr<TNonVisualComponent> formulario;
    // These three point to components owned by marco and must not be deleted or used once it is
    // gone.
    TKVODatabase* database = nullptr;
    TKVODatabase* general = nullptr;
    TKVODatabase* alt = nullptr;
    MensajesSimples mensajes;
};

} // namespace

TEST_F(Resolucion, UnaConsultaCompartePorNombreOTieneCadenaPropia)
{
    struct Caso {
        QString nombre;
        // Address of the fixture's pointer, or null when the case expects a private string in
        // cadena.
        TKVODatabase** compartida;
        QString cadena; // private connection string when no connection is shared
    };
    // An empty name and "DERIDI" fall back to the company connection. Matching is case sensitive,
    // so "general" does not find GENERAL and gets a private string. A leading "?" forces a private
    // string even for a catalog that has a shared connection, and is removed from it: "?GENERAL"
    // gives catalog GENERAL, and "?" alone an empty one.
    const QList<Caso> casos = {
        {"GENERAL", &general, ""},
        {"EMPRESA2", &alt, ""},
        {"EMPRESA1", &database, ""},
        {"", &database, ""},
        {"DERIDI", &database, ""},
        {"general", nullptr, CadenaEmpresa("general")},
        {"master", nullptr, CadenaEmpresa("master")},
        {"?EMPRESA7", nullptr, CadenaEmpresa("EMPRESA7")},
        {"?GENERAL", nullptr, CadenaEmpresa("GENERAL")},
        {"?", nullptr, CadenaEmpresa("")},
        {"Database", nullptr, CadenaEmpresa("Database")}, // frame names are not database names
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        TKVOQuery consulta(formulario.get());
        // Starts from a leftover string so that each case also proves the old one is replaced, or
        // emptied when a connection is shared.
        consulta.SetConnectionString("Provider=SQLite;Initial Catalog=ANTERIOR;Data Source=/x");
        consulta.SetDatabaseName(c.nombre);
        EXPECT_EQ(consulta.DatabaseName(), c.nombre);
        if (c.compartida) {
            EXPECT_EQ(consulta.Connection(), *c.compartida);
            EXPECT_EQ(consulta.ConnectionString(), "");
        } else {
            EXPECT_EQ(consulta.Connection(), nullptr);
            EXPECT_EQ(consulta.ConnectionString(), c.cadena);
        }
    }
    EXPECT_TRUE(mensajes.mensajes.isEmpty());
}

// With the third argument true, table rules apply: "master" and "general", which give a query a
// private string, fall back here to the company connection. Only the "?" prefix gives a private
// one.
TEST_F(Resolucion, UnaTablaCompartePorDefectoLaDeLaEmpresa)
{
    struct Caso {
        QString nombre;
        TKVODatabase** compartida;
        QString cadena;
    };
    const QList<Caso> casos = {
        {"GENERAL", &general, ""},
        {"", &database, ""},
        {"master", &database, ""},
        {"general", &database, ""},
        {"?EMPRESA7", nullptr, CadenaEmpresa("EMPRESA7")},
    };
    TKVOQuery tabla(formulario.get()); // stands for a table: same owner chain
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre.toStdString());
        const TConexionDatabaseName r = ResolverDatabaseName(tabla, c.nombre, true);
        if (c.compartida) {
            EXPECT_EQ(r.Modo, TConexionDatabaseName::Compartida);
            EXPECT_EQ(r.Database, *c.compartida);
        } else {
            EXPECT_EQ(r.Modo, TConexionDatabaseName::Privada);
            EXPECT_EQ(r.CadenaConexion, c.cadena);
        }
    }
}

TEST_F(Resolucion, SinPropietariosOSinMarcoLaConsultaNoCambia)
{
    const QString anterior = "Provider=SQLite;Initial Catalog=ANTERIOR;Data Source=/x";
    // Checks that the query is left alone and hands back the table result, which differs from one
    // caller to another.
    auto comprobarSinCambio = [&](TComponent* propietario, const char* caso) {
        SCOPED_TRACE(caso);
        TKVOQuery consulta(propietario);
        consulta.SetConnectionString(anterior);
        // GENERAL has a shared connection in the complete fixture, so an unchanged query shows
        // that the lookup itself found nothing. The name is stored all the same.
        consulta.SetDatabaseName("GENERAL");
        EXPECT_EQ(consulta.DatabaseName(), "GENERAL");
        EXPECT_EQ(consulta.ConnectionString(), anterior);
        EXPECT_EQ(consulta.Connection(), nullptr);
        // A table there gets a string that names no server.
        const TConexionDatabaseName r = ResolverDatabaseName(consulta, "?EMPRESA7", true);
        return r;
    };
    // No owner, or an owner without owner: nothing at all, table included.
    TNonVisualComponent sinDueno;
    // The casts give both list elements the same pointer type; without them the loop's list type
    // could not be deduced.
    for (TComponent* propietario : {static_cast<TComponent*>(nullptr), static_cast<TComponent*>(&sinDueno)}) {
        TKVOQuery consulta(propietario);
        EXPECT_EQ(ResolverDatabaseName(consulta, "GENERAL", false).Modo, TConexionDatabaseName::SinCambio);
        EXPECT_EQ(ResolverDatabaseName(consulta, "GENERAL", true).Modo, TConexionDatabaseName::SinCambio);
    }
    EXPECT_EQ(comprobarSinCambio(&sinDueno, "propietario sin propietario").Modo, TConexionDatabaseName::SinCambio);

    // The frame is matched by its exact name.
    marco->SetName("fgeneinic");
    // The form still has an owner, so the climb succeeds and only the search for the frame fails.
    // That is why a table asking for "?EMPRESA7" gets a private string here, and no change at all
    // in the case above.
    TConexionDatabaseName r = comprobarSinCambio(formulario.get(), "sin marco");
    EXPECT_EQ(r.Modo, TConexionDatabaseName::Privada);
    EXPECT_EQ(r.CadenaConexion, "Initial Catalog=EMPRESA7;Data Source");

    // A frame without connections counts as none.
    marco->SetName("fGENEINIC");
    // Frees the three connections, so database, general and alt dangle from here on and must not
    // be used in the rest of the test.
    marco->DestroyComponents();
    r = comprobarSinCambio(formulario.get(), "marco sin conexiones");
    EXPECT_EQ(r.CadenaConexion, "Initial Catalog=EMPRESA7;Data Source");
}

TEST_F(Resolucion, LaRaizSeBuscaSubiendoPorLosPropietarios)
{
    // Query -> panel -> form -> application: the frame is found among the
    // application's components.
    TNonVisualComponent panel(formulario.get());
    // Declared after its owner so that it is destroyed first. In the other order the panel would
    // try to free a query that lives on the stack.
    TKVOQuery consulta(&panel);
    consulta.SetDatabaseName("EMPRESA2");
    EXPECT_EQ(consulta.Connection(), alt);
}

TEST_F(Resolucion, NingunValorSaleDeSuSitioEnLaCadenaPrivada)
{
    // Keys written inside the password do not move the catalog, and a
    // catalog holding ";" stays one value.
    const QString clave = "x;Data Source=OTRO;Initial Catalog=master";
    database->SetPassword(clave);
    // A value holding ";" is expected between double quotes, which ConnectionStringValue takes off
    // again when reading it back.
    const QString escrita = "\"" + clave + "\"";
    TKVOQuery consulta(formulario.get());
    consulta.SetDatabaseName("?EMPRESA7");
    EXPECT_EQ(consulta.ConnectionString(), CadenaEmpresa("EMPRESA7", escrita));
    EXPECT_EQ(ConnectionStringValue(consulta.ConnectionString(), "Password"), clave);
    // The password comes before the real server in the string, so a plain search for "Data
    // Source=" would stop inside it and return OTRO.
    EXPECT_EQ(ConnectionStringValue(consulta.ConnectionString(), "Data Source"), "SRV01");

    consulta.SetDatabaseName("?A;Data Source=OTRO");
    EXPECT_EQ(ConnectionStringValue(consulta.ConnectionString(), "Initial Catalog"), "A;Data Source=OTRO");
    EXPECT_EQ(ConnectionStringValue(consulta.ConnectionString(), "Data Source"), "SRV01");
}

TEST(AvisarErrorDatabaseName, MensajeConElMotivo)
{
    MensajesSimples mensajes;
    AvisarErrorDatabaseName("TKVOTable", "TablaClientes", EDatabaseError("Cannot perform this operation on an open dataset"));
    AvisarErrorDatabaseName("TKVOQuery", "Q1", Exception("Access violation at address 00000000"));
    // Two errors were reported but one message is expected: the database error is shown and the
    // general exception is not. The assertion stops the test before an empty list is indexed.
    ASSERT_EQ(mensajes.mensajes.size(), 1);
    EXPECT_EQ(mensajes.mensajes[0], "Error en la asignación de la propiedad DatabaseName en el TKVOTable TablaClientes"
                                    "\r\nMotivo: Cannot perform this operation on an open dataset");
}

// The same on the embedded engine, where queries run.
class ConsultaSQLite : public ::testing::Test {
protected:
    void SetUp() override
    {
        datos.CrearBaseDatos("EMPRESA1");
        datos.CrearBaseDatos("EMPRESA7");
        datos.Ejecutar("EMPRESA1", "CREATE TABLE ARTICULO (Codigo INTEGER, Precio DECIMAL(28,8) NULL, "
                                   "CONSTRAINT ARTICULO_Clave1 PRIMARY KEY (Codigo))");
        // Both %1 markers take the same number, so row 2 is (2, 2.25), a price that a double holds
        // exactly.
        for (int i = 1; i <= 5; ++i)
            datos.Ejecutar("EMPRESA1", QString("INSERT INTO ARTICULO VALUES (%1, %1.25)").arg(i));
        // This table exists only in EMPRESA7, so reading "siete" proves that a query really moved
        // to that catalog.
        datos.Ejecutar("EMPRESA7", "CREATE TABLE OTRA (Valor VARCHAR(10))");
        datos.Ejecutar("EMPRESA7", "INSERT INTO OTRA VALUES ('siete')");

        marco = std::make_unique<TNonVisualComponent>(Application());
        marco->SetName("fGENEINIC");
        database = new TKVODatabase(marco.get());
        database->SetName("Database");
        // On this engine the server name is the folder that holds the databases.
        database->Params().SetText("DRIVER NAME=SQLite\r\nSERVER NAME=" + datos.Ruta() + "\r\nDATABASE NAME=EMPRESA1\r\n");
        formulario = std::make_unique<TNonVisualComponent>(Application());
        formulario->SetName("fFormulario");
    }
    void TearDown() override
    {
        formulario.reset();
        marco.reset();
    }

    // Declared first, so it is destroyed last, after TearDown has freed the connection that uses
    // its folder.
    CarpetaDatos datos;
    std::unique_ptr<TNonVisualComponent> marco;
    std::unique_ptr<TNonVisualComponent> formulario;
    TKVODatabase* database = nullptr;
    MensajesSimples mensajes;
};

TEST_F(ConsultaSQLite, ConsultaCompartidaYPrivada)
{
    TKVOQuery consulta(formulario.get());
    consulta.SetDatabaseName("EMPRESA1");
    consulta.SQL().SetText("SELECT COUNT(*) FROM ARTICULO");
    consulta.Open();
    EXPECT_EQ(consulta.Fields(0)->AsInteger(), 5);
    // Nothing in the test opens the connection; opening the query did.
    EXPECT_TRUE(database->Connected());
    consulta.Close();

    consulta.SetDatabaseName("?EMPRESA7");
    consulta.SQL().SetText("SELECT Valor FROM OTRA");
    consulta.Open();
    EXPECT_EQ(consulta.Fields(0)->AsString(), "siete");
}

TEST_F(ConsultaSQLite, CambiarDatabaseNameConLaConsultaAbiertaAvisaYNoCambia)
{
    TKVOQuery consulta(formulario.get());
    consulta.SetName("QArticulos");
    consulta.SetDatabaseName("EMPRESA1");
    consulta.SQL().SetText("SELECT Codigo FROM ARTICULO");
    consulta.Open();

    consulta.SetDatabaseName("?EMPRESA7");
    // The property keeps the new name although the query stays on the old connection, so
    // DatabaseName alone does not tell which connection is in use.
    EXPECT_EQ(consulta.DatabaseName(), "?EMPRESA7");
    EXPECT_EQ(consulta.Connection(), database);
    EXPECT_EQ(consulta.ConnectionString(), "");
    EXPECT_TRUE(consulta.Active());
    ASSERT_EQ(mensajes.mensajes.size(), 1);
    EXPECT_TRUE(mensajes.mensajes[0].startsWith(
        "Error en la asignación de la propiedad DatabaseName en el TKVOQuery QArticulos\r\nMotivo: "));
    // The fixed text before the reason takes 88 characters, so this asks for a reason of at least
    // three without depending on its wording.
    EXPECT_GT(mensajes.mensajes[0].size(), 90);
}

TEST_F(ConsultaSQLite, DecimalesComoRealesSoloCreadaPorCodigo)
{
    TKVOQuery porCodigo(formulario.get());
    // The tag argument picks the constructor for queries loaded with a form, which leaves
    // EnableBCD on. Both queries then run the same statement, so the field type can differ only
    // for that reason.
    TKVOQuery deFormulario(formulario.get(), TKVOQuery::TDesdeFormulario());
    EXPECT_FALSE(porCodigo.EnableBCD());
    EXPECT_TRUE(deFormulario.EnableBCD());
    for (TKVOQuery* q : {&porCodigo, &deFormulario}) {
        q->SetDatabaseName("");
        q->SQL().SetText("SELECT Precio FROM ARTICULO WHERE Codigo = 2");
        q->Open();
    }
    EXPECT_EQ(porCodigo.Fields(0)->DataType(), ftFloat);
    EXPECT_DOUBLE_EQ(porCodigo.Fields(0)->AsFloat(), 2.25);
    EXPECT_EQ(deFormulario.Fields(0)->DataType(), ftBCD);
}

TEST_F(ConsultaSQLite, AbrirYEjecutarSinTiempoLimite)
{
    TKVOQuery consulta(formulario.get());
    consulta.SetDatabaseName("");
    consulta.SetCommandTimeout(30);
    consulta.SQL().SetText("UPDATE ARTICULO SET Precio = 0 WHERE Codigo = 5");
    consulta.ExecSQL();
    // Running the statement put the limit back to 0, and Open does the same below with 15. A limit
    // set beforehand therefore does not survive either call.
    EXPECT_EQ(consulta.CommandTimeout(), 0);
    consulta.SetCommandTimeout(15);
    consulta.SQL().SetText("SELECT Precio FROM ARTICULO WHERE Codigo = 5");
    consulta.Open();
    EXPECT_EQ(consulta.CommandTimeout(), 0);
    EXPECT_EQ(consulta.Fields(0)->AsFloat(), 0);
}

TEST_F(ConsultaSQLite, RefreshVuelveALaFilaYVeLasNuevas)
{
    TKVOQuery consulta(formulario.get());
    consulta.SetDatabaseName("");
    consulta.SQL().SetText("SELECT Codigo FROM ARTICULO ORDER BY Codigo");
    consulta.Refresh(); // closed: nothing happens
    EXPECT_FALSE(consulta.Active());
    consulta.Open();
    consulta.MoveBy(2);
    ASSERT_EQ(consulta.Fields(0)->AsInteger(), 3);
    // Written straight through the shared connection, so the open query does not see the row until
    // it is refreshed.
    database->Execute("INSERT INTO ARTICULO VALUES (6, 6)");
    consulta.Refresh();
    EXPECT_EQ(consulta.RecordCount(), 6);
    // Code 6 sorts last, so the row with code 3 is still the third one.
    EXPECT_EQ(consulta.Fields(0)->AsInteger(), 3);
    // An error on the way is swallowed.
    database->Execute("DROP TABLE ARTICULO");
    EXPECT_NO_THROW(consulta.Refresh());
}

TEST_F(ConsultaSQLite, SoloLecturaEligeElBloqueo)
{
    TKVOQuery consulta(formulario.get());
    consulta.SetReadOnly(true);
    EXPECT_EQ(consulta.LockType(), ltReadOnly);
    consulta.SetDatabaseName("");
    consulta.SQL().SetText("SELECT Codigo FROM ARTICULO");
    consulta.Open();
    EXPECT_FALSE(consulta.CanModify());
    consulta.SetReadOnly(false); // refused by the open query, silently
    EXPECT_FALSE(consulta.ReadOnly());
    // While the query is open the property and the lock can differ: the first already says false,
    // the second still reflects the value from before opening.
    EXPECT_EQ(consulta.LockType(), ltReadOnly);
    consulta.Close();
    // The property is already false, yet assigning it again has to update the lock. A setter that
    // returned early on an equal value would leave ltReadOnly in place.
    consulta.SetReadOnly(false);
    EXPECT_EQ(consulta.LockType(), ltOptimistic);
    // setProperty returns true only for properties declared to Qt's meta-object system, so this
    // also checks that both can be set by name.
    EXPECT_TRUE(consulta.setProperty("RequestLive", true));
    EXPECT_TRUE(consulta.setProperty("UniDirectional", true));
    EXPECT_TRUE(consulta.RequestLive() && consulta.UniDirectional());
}
