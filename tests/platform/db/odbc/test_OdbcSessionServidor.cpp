/*
 * Runs an OdbcSession against an in-process server that speaks TDS, so the real driver is
 * exercised without a database. The fixture starts the server with Responder, which maps the text
 * of a batch to canned reply bytes, and opens the session on its port. Tests then look at both
 * ends: what the session returns, and what the server recorded as batches, remote calls and
 * transaction requests. A new statement that needs rows or a count needs a branch in Responder;
 * otherwise it gets an empty success.
 */
#include "FakeTdsServer.h"
#include "platform/db/odbc/OdbcSession.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace tds;

namespace {

// After name and type come the nullable and identity flags, so Codigo is NOT NULL and an identity.
// The size 50 and 30 and the precision 38 that FilasYColumnasTipadas expects are not given here;
// they come from the fake server's side. Rows built with this list must hold six values in this
// order.
const std::vector<Column> ColumnasClientes = {
    {QStringLiteral("Codigo"), Col::Int, false, true},
    {QStringLiteral("Nombre"), Col::NVarChar},
    {QStringLiteral("Alta"), Col::DateTime},
    {QStringLiteral("Importe"), Col::Float},
    {QStringLiteral("Saldo"), Col::Numeric},
    {QStringLiteral("Poblacion"), Col::VarChar},
};

// Only the integer member is set. It serves Numeric columns too: Saldo is sent as Entero(-7) and
// the identity as Entero(42).
Value Entero(qint64 v)
{
    Value x;
    x.integer = v;
    return x;
}
Value Texto(const QString& s)
{
    Value x;
    x.text = s;
    return x;
}
Value Real(double d)
{
    Value x;
    x.real = d;
    return x;
}
Value Nulo()
{
    Value x;
    x.null = true;
    return x;
}
// A datetime travels as days since 1 January 1900 plus ticks of 1/300 second since midnight. For 5
// March 2024 at 10:30 that is 45354 days and 37800 * 300 = 11340000 ticks.
Value FechaHora(int y, int m, int d, int h, int mi)
{
    Value x;
    x.days = int(EncodeDate(y, m, d) - EncodeDate(1900, 1, 1));
    x.ticks = quint32((h * 3600 + mi * 60) * 300);
    return x;
}

// Some statements are matched whole and others by their beginning, and the first match wins, so a
// narrower prefix has to stand before a wider one. The column list given to Row must be the one
// announced by ColMetadata, since the row bytes carry no description of their own.
QByteArray Responder(const QString& sql)
{
    if (sql == u"SELECT @@SPID")
        return ColMetadata({{QString(), Col::Int, false}}) + Row({{QString(), Col::Int}}, {Entero(57)}) +
               Done(DoneCount, 1);
    if (sql.startsWith(u"SELECT Codigo"))
        return ColMetadata(ColumnasClientes) +
               Row(ColumnasClientes,
                   {Entero(1), Texto(QStringLiteral("Peña")), FechaHora(2024, 3, 5, 10, 30), Real(12.5), Entero(-7),
                    Texto(QStringLiteral("A Coruña"))}) +
               Row(ColumnasClientes, {Entero(2), Nulo(), Nulo(), Nulo(), Nulo(), Nulo()}) + Done(DoneCount, 2);
    if (sql == u"SELECT Largo FROM T") {
        const std::vector<Column> largo = {{QStringLiteral("Largo"), Col::VarChar, true, false, 8000}};
        // 7000 single-byte letters and a final ñ: long enough to need more than one read, with a
        // last character that shows whether the tail arrived intact.
        return ColMetadata(largo) + Row(largo, {Texto(QString(7000, u'x') + QStringLiteral("ñ"))}) +
               Done(DoneCount, 1);
    }
    // Two results for one batch: the insert's own count of 1, marked DoneMore because another
    // result follows, and then the row holding the identity. The column name must match the alias
    // the session appends to the INSERT.
    if (sql.startsWith(u"INSERT")) {
        const std::vector<Column> id = {{QStringLiteral("QuorixScopeIdentity_9F3A"), Col::Numeric}};
        return Done(DoneCount | DoneMore, 1) + ColMetadata(id) + Row(id, {Entero(42)}) + Done(DoneCount, 1);
    }
    // Must come before the general UPDATE branch, which would answer 3 for this statement as well.
    if (sql.startsWith(u"UPDATE T SET A = 1 WHERE 1 = 0"))
        return Done(DoneCount, 0);
    if (sql.startsWith(u"UPDATE"))
        return Done(DoneCount, 3);
    if (sql.startsWith(u"SELECT * FROM NOEXISTE"))
        return Error(208, QStringLiteral("El nombre de objeto 'NOEXISTE' no es válido.")) + Done(DoneError);
    // The new database comes first and the old one second; this notice is how the client learns
    // that the catalog changed.
    if (sql == u"USE EMPRESA2")
        return EnvDatabase(QStringLiteral("EMPRESA2"), QStringLiteral("EMPRESA1")) + Done(0);
    // No DoneCount flag, so the client gets no row count at all, which differs from a count of 0.
    // SET and SAVE TRANSACTION batches end up here.
    return Done(0);
}

QString Cadena(int port)
{
    return QStringLiteral("Provider=SQLOLEDB.1;Persist Security Info=False;User ID=usuario;Password=clave;"
                          "Connect Timeout=5;Initial Catalog=EMPRESA1;Data Source=127.0.0.1,%1;"
                          "Application Name=QuorixERP_ZAVUVO|ADMIN")
        .arg(port);
}

// Gives each test its own server and an open session. If the port check or Open fails in SetUp,
// the test body does not run.
class OdbcServidor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(servidor.Port(), 0);
        sesion.Open(Cadena(servidor.Port()));
    }
    // Declared before the session so that it is destroyed after it: the session still has a live
    // server when it disconnects.
    Server servidor{Responder};
    OdbcSession sesion;
};

} // namespace

TEST_F(OdbcServidor, AbreConElUsuarioYLeeSesionYBase)
{
    EXPECT_TRUE(sesion.IsOpen());
    EXPECT_EQ(servidor.Login(), QStringLiteral("usuario"));
    // 57 is the number Responder sends for SELECT @@SPID, so the value was really asked of the
    // server.
    EXPECT_EQ(sesion.Spid(), 57);
    EXPECT_EQ(sesion.Catalog(), QStringLiteral("EMPRESA1"));
    EXPECT_EQ(sesion.ApplicationName(), QStringLiteral("QuorixERP_ZAVUVO|ADMIN"));
    // USE moves the connection; the driver follows the server.
    sesion.Execute(QStringLiteral("USE EMPRESA2"));
    EXPECT_EQ(sesion.Catalog(), QStringLiteral("EMPRESA2"));
    sesion.Close();
    EXPECT_FALSE(sesion.IsOpen());
}

TEST_F(OdbcServidor, FilasYColumnasTipadas)
{
    const SqlResult r =
        sesion.Execute(QStringLiteral("SELECT Codigo, Nombre, Alta, Importe, Saldo, Poblacion FROM CLIENTES"));
    ASSERT_EQ(r.Columns.size(), 6u);
    EXPECT_EQ(r.Columns[0].Name, QStringLiteral("Codigo"));
    EXPECT_EQ(r.Columns[0].TypeName, QStringLiteral("int"));
    EXPECT_FALSE(r.Columns[0].Nullable);
    EXPECT_TRUE(r.Columns[0].Identity);
    EXPECT_EQ(r.Columns[1].TypeName, QStringLiteral("nvarchar"));
    EXPECT_EQ(r.Columns[1].Size, 50);
    EXPECT_TRUE(r.Columns[1].Nullable);
    EXPECT_EQ(r.Columns[2].TypeName, QStringLiteral("datetime"));
    EXPECT_EQ(r.Columns[3].TypeName, QStringLiteral("float"));
    EXPECT_EQ(r.Columns[4].TypeName, QStringLiteral("numeric"));
    EXPECT_EQ(r.Columns[4].Precision, 38);
    EXPECT_EQ(r.Columns[5].TypeName, QStringLiteral("varchar"));
    EXPECT_EQ(r.Columns[5].Size, 30);

    ASSERT_EQ(r.Rows.size(), 2u);
    const SqlRow& a = r.Rows[0];
    EXPECT_EQ(a[0], Variant(1));
    EXPECT_EQ(a[1], Variant(QStringLiteral("Peña")));
    // The type is checked apart from the value, so a date delivered as text or as a plain number
    // does not pass.
    EXPECT_EQ(a[2].VarType(), TVarType::DateTime);
    EXPECT_DOUBLE_EQ(a[2].AsDateTime(), EncodeDate(2024, 3, 5) + EncodeTime(10, 30, 0, 0));
    EXPECT_EQ(a[3], Variant(12.5));
    EXPECT_EQ(a[4], Variant(-7.0));
    EXPECT_EQ(a[5], Variant(QStringLiteral("A Coruña"))); // varchar in the server's code page
    const SqlRow& b = r.Rows[1];
    EXPECT_EQ(b[0], Variant(2));
    // Starts at 1 because Codigo, column 0, is NOT NULL; the other five are sent as NULL, one for
    // each type in the list.
    for (int c = 1; c < 6; ++c)
        EXPECT_TRUE(b[size_t(c)].IsNull()) << c;
}

TEST_F(OdbcServidor, TextoLargoEnVariasLecturas)
{
    const SqlResult r = sesion.Execute(QStringLiteral("SELECT Largo FROM T"));
    ASSERT_EQ(r.Rows.size(), 1u);
    EXPECT_EQ(r.Rows[0][0], Variant(QString(7000, u'x') + QStringLiteral("ñ")));
}

TEST_F(OdbcServidor, InsertDevuelveSuIdentidadEnElMismoLote)
{
    const SqlResult r = sesion.Execute(QStringLiteral("INSERT INTO CLIENTES (Nombre) VALUES ('Ana')"));
    // The count of the INSERT itself, taken from the first of the two results in the reply.
    EXPECT_EQ(r.RowsAffected, 1);
    EXPECT_EQ(r.LastIdentity, 42);
    EXPECT_FALSE(r.HasRowset()); // the identity query is the session's, not a result
    EXPECT_EQ(sesion.LastIdentity(), 42);
    // Same batch: SCOPE_IDENTITY() sees only its own batch.
    EXPECT_EQ(servidor.Batches().last(),
              QStringLiteral("INSERT INTO CLIENTES (Nombre) VALUES ('Ana')\nSELECT SCOPE_IDENTITY() AS "
                             "QuorixScopeIdentity_9F3A"));
    // Other statements leave it as it was.
    sesion.Execute(QStringLiteral("UPDATE T SET A = 2"));
    EXPECT_EQ(sesion.LastIdentity(), 42);
}

TEST_F(OdbcServidor, FilasAfectadas)
{
    EXPECT_EQ(sesion.Execute(QStringLiteral("UPDATE T SET A = 2")).RowsAffected, 3);
    // Touching no row is 0, not "unknown": write-back relies on it.
    EXPECT_EQ(sesion.Execute(QStringLiteral("UPDATE T SET A = 1 WHERE 1 = 0")).RowsAffected, 0);
    // The reply carries no count, and the session reports that as -1.
    EXPECT_EQ(sesion.Execute(QStringLiteral("SET NOCOUNT ON")).RowsAffected, -1);
}

TEST_F(OdbcServidor, ElTextoDelServidorLlegaTalCual)
{
    try {
        sesion.Execute(QStringLiteral("SELECT * FROM NOEXISTE"));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // An exact comparison: a driver or server prefix in front of the text would make it fail.
        EXPECT_EQ(e.Message(), QStringLiteral("El nombre de objeto 'NOEXISTE' no es válido."));
    }
    // The connection stays usable.
    EXPECT_EQ(sesion.Execute(QStringLiteral("SELECT @@SPID")).Rows.size(), 1u);
}

TEST_F(OdbcServidor, TransaccionesAnidadasYNivelDeAislamiento)
{
    sesion.BeginTransaction();
    sesion.BeginTransaction();
    EXPECT_EQ(sesion.TransactionLevel(), 2);
    // The level only drops from 2 to 1 here, so the session is still in a transaction until the
    // second commit.
    sesion.CommitTransaction(); // inner: nothing reaches the server yet
    EXPECT_TRUE(sesion.InTransaction());
    sesion.CommitTransaction();
    EXPECT_FALSE(sesion.InTransaction());
    sesion.BeginTransaction();
    sesion.BeginTransaction();
    sesion.RollbackTransaction(); // any rollback ends them all
    EXPECT_EQ(sesion.TransactionLevel(), 0);
    // The rollback took the level from 2 straight to 0, so there is nothing left to commit.
    EXPECT_THROW(sesion.CommitTransaction(), EDatabaseError);

    // On an open connection the level is sent at once, as a batch of its own.
    sesion.SetIsolationLevel(SqlIsolation::ReadUncommitted);
    EXPECT_EQ(servidor.Batches().last(), QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"));
    EXPECT_EQ(sesion.IsolationLevel(), SqlIsolation::ReadUncommitted);
}

TEST_F(OdbcServidor, ParametrosConSusTipos)
{
    const SqlResult r = sesion.Execute(
        QStringLiteral("UPDATE T SET N = :Nombre, M = ?, F = ?, B = ?, X = ? WHERE C = ?"),
        {{QStringLiteral("Nombre"), Variant(QStringLiteral("Peña"))},
         {QString(), Variant(QStringLiteral("Ωmega"))},
         {QString(), Variant(2.5)},
         {QString(), Variant(true)},
         {QString(), Null()},
         {QString(), Variant(7)}});
    // Responder would answer 3 to an UPDATE batch. With parameters the statement travels as a
    // remote call instead, whose reply counts 1.
    EXPECT_EQ(r.RowsAffected, 1);
    ASSERT_EQ(servidor.Rpcs().size(), 1);
    const QByteArray rpc = servidor.Rpcs().front();
    // The statement and the declarations travel as UTF-16, so they are searched for as encoded
    // bytes inside the raw request.
    auto utf16 = [](const char* text) {
        QByteArray b;
        Ucs2(b, QString::fromUtf8(text));
        return b;
    };
    // Named and positional marks share one numbering in text order: :Nombre becomes @P1 and the
    // five ? marks become @P2 to @P6.
    EXPECT_TRUE(rpc.contains(utf16("UPDATE T SET N = @P1, M = @P2, F = @P3, B = @P4, X = @P5 WHERE C = @P6")));
    // Texts of the server's code page go as varchar (indexes on varchar
    // keys keep seeking), others as nvarchar; numbers, bits and NULL typed.
    for (const char* declaracion : {"@P1 VARCHAR(4)", "@P2 NVARCHAR(5)", "@P3 FLOAT", "@P4 BIT", "@P6 INT"})
        EXPECT_TRUE(rpc.contains(utf16(declaracion))) << declaracion;
    EXPECT_TRUE(rpc.contains(QByteArray::fromHex("50 65 f1 61"))); // "Peña" in the server's code page
}

TEST_F(OdbcServidor, SoloLecturaSeDeshaceSiempre)
{
    // Outside a transaction: one of its own, begun before the batch and
    // rolled back after it, also when the batch fails; never committed.
    for (const char* lote : {"UPDATE T SET Nombre = 'X'", "SELECT * FROM NOEXISTE"}) {
        SCOPED_TRACE(lote);
        // Opening the session and earlier rounds may already have left entries, so the sizes are
        // noted and mid() looks only at what this round adds.
        const qsizetype lotes = servidor.Batches().size();
        const qsizetype peticiones = servidor.Transactions().size();
        try {
            sesion.ExecuteReadOnly(QString::fromLatin1(lote));
        } catch (const EDatabaseError&) {
        }
        EXPECT_FALSE(sesion.InTransaction());
        EXPECT_EQ(servidor.Batches().mid(lotes), QStringList({QString::fromLatin1(lote)}));
        const QList<int> transaccion = servidor.Transactions().mid(peticiones);
        ASSERT_FALSE(transaccion.isEmpty());
        // Request types of the TDS transaction manager: 5 begins, 7 commits and 8 rolls back.
        EXPECT_EQ(transaccion.first(), 5);
        EXPECT_TRUE(transaccion.contains(8));
        EXPECT_FALSE(transaccion.contains(7));
    }
    // Inside the caller's transaction: a savepoint of it, rolled back to,
    // and the caller's transaction goes on.
    sesion.BeginTransaction();
    const qsizetype antes = servidor.Batches().size();
    const qsizetype peticiones = servidor.Transactions().size();
    // The caller still sees the batch's own count of 3, although its changes are undone before the
    // call returns.
    EXPECT_EQ(sesion.ExecuteReadOnly(QStringLiteral("UPDATE T SET Nombre = 'X'")).RowsAffected, 3);
    EXPECT_EQ(servidor.Batches().mid(antes),
              QStringList({"SAVE TRANSACTION qx_solo_lectura", "UPDATE T SET Nombre = 'X'",
                           "ROLLBACK TRANSACTION qx_solo_lectura"}));
    // The savepoint is handled with plain batches, so no transaction request is added and the
    // caller's level stays at 1.
    EXPECT_EQ(servidor.Transactions().size(), peticiones);
    EXPECT_EQ(sesion.TransactionLevel(), 1);
    sesion.RollbackTransaction();
}
