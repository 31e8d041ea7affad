/*
 * Checks that the database component keeps three views of its settings in step: the named
 * properties, the Params list of NAME=value lines, and the connection string built from them. A
 * property writes its line, and a change in the list updates both the properties and the string.
 * The first tests need no connection. The later ones open SQLite databases to check transactions,
 * and to check that a change of the string is refused while the connection is open, with Params
 * left as they were.
 */
#include "genew/kvo/KVODatabase.h"
#include "platform/db/TADOQuery.h"
#include "platform/rtl/Exceptions.h"

#include "KvoTestSupport.h"

#include <functional>

namespace {

// The string for parameters without values: the keys stay, with nothing after the equals sign.
const QString kSinValores = "Provider=SQLOLEDB;Persist Security Info=False;User ID=;Password=;Connect Timeout=0;"
                            "Initial Catalog=;Data Source=;Application Name=";

// Returns a copy, so lines taken before a change can be compared with those after it.
QStringList Lineas(const TKVODatabase& db)
{
    return db.Params().Lines();
}

} // namespace

TEST(KVODatabase, LaCreacionNoConstruyeLaCadena)
{
    TKVODatabase db;
    // Seven lines exist from the start, without values. AUTENTICACION WINDOWS is not among them.
    EXPECT_EQ(Lineas(db), QStringList({"ALIAS NAME=", "DATABASE NAME=", "DRIVER NAME=", "SERVER NAME=", "USER NAME=",
                                       "HOST NAME=", "PASSWORD="}));
    EXPECT_EQ(db.ConnectionString(), "");
    EXPECT_FALSE(db.LoginPrompt());
    // The first change builds it: SQL Server authentication, provider SQLOLEDB.
    db.Params().SetValues("USER NAME", "sa");
    EXPECT_EQ(db.ConnectionString(),
              "Provider=SQLOLEDB;Persist Security Info=False;User ID=sa;Password=;Connect Timeout=0;"
              "Initial Catalog=;Data Source=;Application Name=");
    EXPECT_EQ(db.UserName(), "sa");
}

TEST(KVODatabase, PropiedadesReflejadasEnParams)
{
    // A parameter name with the setter and getter of its property, held as member pointers so that
    // one loop can check them all.
    struct Caso {
        const char* clave;
        void (TKVODatabase::*asignar)(const QString&);
        QString (TKVODatabase::*leer)() const;
    };
    const QList<Caso> casos = {
        {"ALIAS NAME", &TKVODatabase::SetAliasName, &TKVODatabase::AliasName},
        {"DATABASE NAME", &TKVODatabase::SetDatabaseName, &TKVODatabase::DatabaseName},
        {"DRIVER NAME", &TKVODatabase::SetDriverName, &TKVODatabase::DriverName},
        {"SERVER NAME", &TKVODatabase::SetServerName, &TKVODatabase::ServerName},
        {"USER NAME", &TKVODatabase::SetUserName, &TKVODatabase::UserName},
        {"HOST NAME", &TKVODatabase::SetHostName, &TKVODatabase::HostName},
        {"PASSWORD", &TKVODatabase::SetPassword, &TKVODatabase::Password},
        {"AUTENTICACION WINDOWS", &TKVODatabase::SetAutenticacionWindows, &TKVODatabase::AutenticacionWindows},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.clave);
        // A new object for each case, so no value carries over from the one before.
        TKVODatabase db;
        (db.*c.asignar)("VALOR");
        EXPECT_EQ(db.Params().Values(c.clave), "VALOR");
        EXPECT_EQ((db.*c.leer)(), "VALOR");
        // Empty removes the line.
        (db.*c.asignar)("");
        EXPECT_EQ(db.Params().IndexOfName(c.clave), -1);
        EXPECT_EQ((db.*c.leer)(), "");
        // And the list drives the property.
        db.Params().SetValues(c.clave, "OTRO");
        EXPECT_EQ((db.*c.leer)(), "OTRO");
    }
}

TEST(KVODatabase, DatabaseNameCambiaElCatalogo)
{
    TKVODatabase db;
    db.SetDatabaseName("EMPRESA1");
    // The line is changed in its place, second in the list, not added at the end.
    EXPECT_EQ(db.Params()[1], "DATABASE NAME=EMPRESA1");
    // The semicolons on both sides make sure the whole value is matched, not just its beginning.
    EXPECT_TRUE(db.ConnectionString().contains(";Initial Catalog=EMPRESA1;"));
    db.SetDatabaseName("");
    EXPECT_FALSE(db.Params().Lines().join("\n").contains("DATABASE NAME"));
    // The line is gone from Params, but the string keeps its key with an empty value.
    EXPECT_EQ(db.ConnectionString(), kSinValores);
    EXPECT_EQ(db.GetConnectionString(), db.ConnectionString());
}

TEST(KVODatabase, CambiosDeLaListaEntera)
{
    TKVODatabase db;
    db.Params().Clear();
    db.Params().Add("SERVER NAME=SRV");
    EXPECT_EQ(db.ServerName(), "SRV");
    db.Params().Add("AUTENTICACION WINDOWS=SI");
    EXPECT_EQ(db.AutenticacionWindows(), "SI");
    // With Windows authentication, Integrated Security takes the place of the user, password and
    // timeout keys.
    EXPECT_EQ(db.ConnectionString(), "Provider=SQLOLEDB;Integrated Security=SSPI;Persist Security Info=False;"
                                     "Initial Catalog=;Data Source=SRV;Application Name=");

    // Loading a text sets every property at once; extra lines stay.
    db.Params().SetText("DRIVER NAME=MSOLEDBSQL19\r\nUSER NAME=sa\r\nPASSWORD=clave\r\nDATABASE NAME=GENERAL\r\n"
                        "SERVER NAME=SRV01\r\nAPPLICATION NAME=ZAVUVO\r\nBLOB SIZE=32\r\n");
    EXPECT_EQ(db.DriverName(), "MSOLEDBSQL19");
    EXPECT_EQ(db.UserName(), "sa");
    EXPECT_EQ(db.Password(), "clave");
    EXPECT_EQ(db.DatabaseName(), "GENERAL");
    // SetText replaced the whole list, and the SI added earlier went with it; the string below
    // therefore carries user and password again.
    EXPECT_EQ(db.AutenticacionWindows(), "");
    EXPECT_EQ(db.Params().Values("BLOB SIZE"), "32");
    // This provider adds the last three keys. BLOB SIZE stays in the list but has no place in the
    // string.
    EXPECT_EQ(db.ConnectionString(),
              "Provider=MSOLEDBSQL19;Persist Security Info=False;User ID=sa;Password=clave;Connect Timeout=0;"
              "Initial Catalog=GENERAL;Data Source=SRV01;Application Name=ZAVUVO;Use Encryption for Data=Optional;"
              "DataTypeCompatibility=80;MARS Connection=True");

    // Clearing empties every property and every value of the string.
    db.Params().Clear();
    // The joined text is empty only if all five properties are.
    EXPECT_EQ(db.DriverName() + db.UserName() + db.Password() + db.DatabaseName() + db.ServerName(), "");
    EXPECT_EQ(db.ConnectionString(), kSinValores);
}

TEST(KVODatabase, MismoValorNoCambiaNadaYSessionNameSiempreVacio)
{
    TKVODatabase db;
    db.SetServerName("SRV");
    int cambios = 0;
    // Assigning OnChange replaces the component's own handler, so that one is kept and called from
    // the new one; without it the list would no longer update the properties and the string.
    auto anterior = db.Params().OnChange.handler();
    db.Params().OnChange = [&] {
        ++cambios;
        anterior();
    };
    db.SetServerName("SRV");
    EXPECT_EQ(cambios, 0);
    // The value is accepted and dropped: reading gives an empty text again.
    db.SetSessionName("Sesion1");
    EXPECT_EQ(db.SessionName(), "");
    // Qt returns true here only for a declared property that can be written, so this also shows
    // that SessionName is published although it keeps nothing.
    EXPECT_TRUE(db.setProperty("SessionName", "Sesion2"));
    EXPECT_EQ(db.property("SessionName").toString(), "");
    // Published properties are reachable by name, as form descriptions set them.
    EXPECT_TRUE(db.setProperty("DatabaseName", "EMPRESA3"));
    EXPECT_EQ(db.DatabaseName(), "EMPRESA3");
}

TEST(KVODatabase, NivelDeAislamiento)
{
    TKVODatabase db;
    // Setting one level must also set the other: tiDirtyRead, for example, gives
    // ilReadUncommitted.
    const QList<QPair<TTransIsolation, TIsolationLevel>> casos = {
        {tiDirtyRead, ilReadUncommitted}, {tiRepeatableRead, ilRepeatableRead}, {tiReadCommitted, ilReadCommitted}};
    for (const auto& [nivel, ado] : casos) {
        db.SetTransIsolation(nivel);
        EXPECT_EQ(db.TransIsolation(), nivel);
        EXPECT_EQ(db.IsolationLevel(), ado);
    }
}

class KVODatabaseSQLite : public ::testing::Test {
protected:
    // A data folder whose name holds ";": it reaches the engine whole.
    CarpetaDatos datos{"datos;x"};

    // Call it before Open, since these values go into the string. The password holds a semicolon
    // too, so it has to be quoted there.
    void Configurar(TKVODatabase& db, const QString& catalogo)
    {
        db.SetDriverName("SQLite");
        db.SetServerName(datos.Ruta());
        db.SetUserName("sa");
        db.SetPassword("una;clave");
        db.SetDatabaseName(catalogo);
    }
    void CrearBaseDatos(const QString& nombre)
    {
        // A separate connection to master, which goes out of scope before the test opens the new
        // database.
        TKVODatabase master;
        Configurar(master, "master");
        master.Open();
        master.Execute("CREATE DATABASE " + nombre);
    }
};

TEST_F(KVODatabaseSQLite, ConectaYGestionaTransacciones)
{
    CrearBaseDatos("EMPRESA1");
    TKVODatabase db;
    Configurar(db, "EMPRESA1");
    db.Open();
    ASSERT_TRUE(db.Connected());
    db.Execute("CREATE TABLE T (Codigo INTEGER)");

    // A new query on the same connection for each count, so it sees the rows as the last rollback
    // or commit left them.
    auto filas = [&] {
        TADOQuery q;
        q.SetConnection(&db);
        q.SQL().SetText("SELECT COUNT(*) FROM T");
        q.Open();
        return q.Fields(0)->AsInteger();
    };
    db.StartTransaction();
    db.Execute("INSERT INTO T VALUES (1)");
    db.Rollback();
    EXPECT_EQ(filas(), 0);
    db.StartTransaction();
    db.Execute("INSERT INTO T VALUES (2)");
    db.Commit();
    // One row, not two: the insert of 1 was rolled back and only that of 2 was committed.
    EXPECT_EQ(filas(), 1);
    EXPECT_FALSE(db.InTransaction());
    // No transaction is active any more, so a second Commit must raise an error.
    EXPECT_THROW(db.Commit(), EDatabaseError);
}

TEST_F(KVODatabaseSQLite, CambiarLaCadenaConLaConexionAbiertaFallaSinTocarParams)
{
    CrearBaseDatos("EMPRESA1");
    TKVODatabase db;
    Configurar(db, "EMPRESA1");
    db.Params().Add("APPLICATION NAME=ZAVUVO");
    db.Open();
    // Both are taken while open, as the state each refused change has to leave behind.
    const QString cadena = db.ConnectionString();
    const QStringList params = Lineas(db);
    // Four ways to alter the string: the property, one line, emptying the list and loading a text.
    // They run in turn on the same object, so each relies on the one before having been undone.
    const QList<std::function<void()>> cambios = {
        [&] { db.SetDatabaseName("EMPRESA2"); },
        [&] { db.Params().SetValues("DATABASE NAME", "EMPRESA2"); },
        [&] { db.Params().Clear(); },
        [&] { db.Params().SetText("DATABASE NAME=EMPRESA2\r\n"); },
    };
    for (const auto& cambio : cambios) {
        try {
            cambio();
            // Records the failure without leaving the loop, so the remaining changes are still
            // tried.
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Operation is not allowed when the object is open.");
        }
        // The parameters still name the database the connection is on.
        EXPECT_EQ(Lineas(db), params);
        EXPECT_EQ(db.DatabaseName(), "EMPRESA1");
        EXPECT_EQ(db.Password(), "una;clave");
        EXPECT_EQ(db.ConnectionString(), cadena);
        EXPECT_TRUE(db.Connected());
    }
    // What the string does not carry, or the same value, may change while open.
    db.SetHostName("PUESTO7");
    db.SetServerName(datos.Ruta());
    EXPECT_EQ(db.HostName(), "PUESTO7");
    db.Close();
    // The change refused above is accepted once the connection is closed.
    db.SetDatabaseName("EMPRESA2");
    EXPECT_TRUE(db.ConnectionString().contains("Initial Catalog=EMPRESA2;"));
}
