// The connection components reach SQL Server through the providers an
// installation names for it.
#include "FakeTdsServer.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TADOQuery.h"
#include "platform/db/odbc/OdbcDbSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tds;

namespace {

// Runs on the server's thread. A SELECT gets one row with a single integer column; other batches
// are answered as done, with no result.
QByteArray Responder(const QString& sql)
{
    const std::vector<Column> entero = {{QStringLiteral("N"), Col::Int, false}};
    Value v;
    // The two numbers differ, so the 42 the test reads cannot be the answer to the session number
    // query.
    v.integer = sql == u"SELECT @@SPID" ? 57 : 42;
    if (sql.startsWith(u"SELECT"))
        return ColMetadata(entero) + Row(entero, {v}) + Done(DoneCount, 1);
    return Done(0);
}

} // namespace

TEST(OdbcProveedores, CadaProveedorDeSqlServerAbreUnaSesionOdbc)
{
    // Must come before the connections are opened, since they look up their provider by name.
    RegisterOdbcProviders();
    Server servidor{Responder};
    // Port 0 means that the server is not listening, and the connections below would have nothing
    // to reach.
    ASSERT_GT(servidor.Port(), 0);
    for (const char* proveedor : {"SQLOLEDB", "SQLOLEDB.1", "MSOLEDBSQL19"}) {
        SCOPED_TRACE(proveedor);
        EXPECT_TRUE(DbProviderRegistered(proveedor));
        // Local to the loop, so it is closed before the next provider connects: the server handles
        // one client at a time.
        TADOConnection conexion;
        conexion.SetConnectionString(QStringLiteral("Provider=%1;User ID=usuario;Password=clave;Connect Timeout=5;"
                                                    "Initial Catalog=EMPRESA1;Data Source=127.0.0.1,%2")
                                         .arg(proveedor)
                                         .arg(servidor.Port()));
        conexion.Open();
        TADOQuery consulta;
        consulta.SetConnection(&conexion);
        consulta.SQL().SetText(QStringLiteral("SELECT 42 AS N"));
        consulta.Open();
        EXPECT_EQ(consulta.Fields(0)->AsInteger(), 42);
        conexion.Close();
    }
    // The filter skips whatever else the sessions send; three providers leave three matching
    // batches.
    EXPECT_EQ(servidor.Batches().filter(QStringLiteral("SELECT 42 AS N")).size(), 3)
        << servidor.Batches().join(QStringLiteral("\n")).toStdString();
}
