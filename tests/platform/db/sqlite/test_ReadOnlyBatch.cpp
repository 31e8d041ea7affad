// A batch run read-only: what only reads runs as usual; anything that would
// write is refused before it runs, leaves the data and an open transaction
// as they were, and the next ordinary batch writes again.
#include "SqliteTestSupport.h"

namespace {

// Each test starts with a table T holding Ana and Luis and passes batches to ExecuteReadOnly on
// the one connection c. Reading batches are judged by their rows, writing batches by their exact
// error text. After a refusal, the transaction state, the catalog and the rows of T are read back
// on the same connection, so a partial effect of the batch would show.
const QString Refused = QStringLiteral("La sentencia modificaría la base de datos y solo se permite leer datos.");

class ReadOnlyBatch : public SqliteFolder {
protected:
    void SetUp() override
    {
        SqliteFolder::SetUp();
        CreateDatabase("EMPRESA1");
        c = Connect("EMPRESA1");
        c->Execute("CREATE TABLE T (Nombre VARCHAR(20))");
        c->Execute("INSERT INTO T (Nombre) VALUES ('Ana'), ('Luis')");
    }
    // Reads through plain Execute on c itself, so inside an open transaction it also sees that
    // transaction's uncommitted rows.
    QString Names() const { return RowsText(c->Execute("SELECT Nombre FROM T ORDER BY Nombre")); }
    std::unique_ptr<SqliteSession> c;
};

} // namespace

TEST_F(ReadOnlyBatch, ReadsRun)
{
    // T has two rows, so COUNT(*) gives 2 and @n + 1 gives 3. DECLARE and SET of a local variable
    // count as reading, unlike the SET options in the next test.
    const struct {
        QString batch;
        QString rows;
    } cases[] = {
        {"SELECT Nombre FROM T WHERE Nombre = 'Ana'", "Ana"},
        {"WITH c AS (SELECT Nombre FROM T) SELECT COUNT(*) FROM c", "2"},
        {"DECLARE @n INT SET @n = (SELECT COUNT(*) FROM T) SELECT @n + 1", "3"},
        {"IF EXISTS (SELECT * FROM T) SELECT 'si' ELSE SELECT 'no'", "si"},
        {"SELECT name FROM sysobjects WHERE name = 'T'", "T"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.batch.toStdString());
        EXPECT_EQ(RowsText(c->ExecuteReadOnly(k.batch)), k.rows);
    }
}

TEST_F(ReadOnlyBatch, WritesAreRefusedAndChangeNothing)
{
    // SELECT ... INTO is not supported by the engine at all.
    const QString intoRefused = QStringLiteral("Construcción T-SQL no soportada por el motor de base de datos "
                                               "embebido: SELECT ... INTO.");
    // One writing statement refuses the whole batch: "SELECT 1; DROP TABLE T" fails although it
    // starts with a read. USE and the SET options change no rows but are refused too, because they
    // would alter the connection.
    const struct {
        QString batch;
        QString error;
    } cases[] = {
        {"UPDATE T SET Nombre = 'X'", Refused},
        {"DELETE FROM T", Refused},
        {"INSERT INTO T (Nombre) VALUES ('Eva')", Refused},
        {"SELECT 1; DROP TABLE T", Refused},
        {"SELECT Nombre FROM T DELETE FROM T", Refused},
        {"WITH c AS (SELECT Nombre FROM T) DELETE FROM T", Refused},
        {"SELECT Nombre INTO T2 FROM T", intoRefused},
        {"SELECT Nombre INTO #T2 FROM T", intoRefused},
        {"CREATE TABLE T3 (N INT)", Refused},
        {"IF 1 = 1 DELETE FROM T", Refused},
        {"DECLARE @n INT SET @n = 1 UPDATE T SET Nombre = 'X'", Refused},
        {"BEGIN TRAN DELETE FROM T COMMIT", Refused},
        {"USE master", Refused},
        {"SET DATEFORMAT dmy", Refused},
        {"SET NOCOUNT ON", Refused},
        {"CREATE DATABASE OTRA", Refused},
        {"EXEC sp_helpindex 'T'", Refused},
    };
    for (bool transaction : {false, true}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(k.batch.toStdString() + (transaction ? " (in a transaction)" : ""));
            // Eva is an uncommitted row that acts as a marker. If a refusal ended the transaction
            // by rolling it back, Names() would lose her and InTransaction() would turn false.
            if (transaction) {
                c->BeginTransaction();
                c->Execute("INSERT INTO T (Nombre) VALUES ('Eva')");
            }
            EXPECT_EQ(ErrorOf([&] { c->ExecuteReadOnly(k.batch); }), k.error);
            EXPECT_EQ(c->InTransaction(), transaction);
            EXPECT_EQ(c->Catalog(), "EMPRESA1");
            EXPECT_EQ(Names(), transaction ? "Ana\nEva\nLuis" : "Ana\nLuis");
            if (transaction)
                c->RollbackTransaction();
            // An error that names T2 shows that the failed SELECT ... INTO T2 left no table
            // behind.
            EXPECT_TRUE(ErrorOf([&] { c->Execute("SELECT * FROM T2"); }).contains("T2")) << "T2";
            EXPECT_FALSE(CatalogFileExists("OTRA"));
        }
    }
    // The connection writes again once the read-only batch is over.
    c->Execute("DELETE FROM T WHERE Nombre = 'Luis'");
    // Luis has just been deleted and each Eva was rolled back in its own round, so Ana alone
    // remains.
    EXPECT_EQ(Names(), "Ana");
}
