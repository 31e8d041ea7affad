// USE inside an open transaction: the connection's transaction goes on in
// the new catalog and one COMMIT or ROLLBACK ends it in every catalog it
// reached, nesting included.
#include "SqliteTestSupport.h"

namespace {

// Two catalogs, GENERAL and EMPRESA1, each get an empty table T with an integer key. A test opens
// a connection on GENERAL, begins a transaction, moves with USE and inserts on both sides, so that
// the row counts tell which catalogs were committed. The counts are read by Committed() over a
// separate connection once the first one is closed.
class TransactionUse : public SqliteFolder {
protected:
    void SetUp() override
    {
        SqliteFolder::SetUp();
        for (const char* name : {"GENERAL", "EMPRESA1"}) {
            CreateDatabase(name);
            auto c = Connect(name);
            c->Execute("CREATE TABLE dbo.T (Codigo INTEGER DEFAULT 0, CONSTRAINT T_Clave1 PRIMARY KEY (Codigo))");
        }
    }
    // What another connection sees once the transaction is over.
    QString Committed()
    {
        // The result is GENERAL's count and then EMPRESA1's, so "1|1" means that both kept their
        // row.
        auto other = Connect("master");
        return RowsText(other->Execute("SELECT (SELECT COUNT(*) FROM GENERAL.dbo.T), (SELECT COUNT(*) FROM "
                                       "EMPRESA1.dbo.T)"));
    }
};

} // namespace

TEST_F(TransactionUse, TheTransactionFollowsTheConnection)
{
    // In "an inner commit commits nothing", two BEGINs raise the count to 2 and the COMMIT lowers
    // it to 1, so the ROLLBACK still undoes row 2.
    const struct {
        const char* name;
        const char* batch;
        const char* end; // run after the batch
        const char* committed;
    } cases[] = {
        {"commit keeps both", "BEGIN TRANSACTION INSERT INTO T VALUES (1) USE EMPRESA1 INSERT INTO T VALUES (2)",
         "COMMIT TRANSACTION", "1|1"},
        {"rollback undoes both", "BEGIN TRANSACTION INSERT INTO T VALUES (1) USE EMPRESA1 INSERT INTO T VALUES (2)",
         "ROLLBACK TRANSACTION", "0|0"},
        {"back to the first catalog",
         "BEGIN TRANSACTION USE EMPRESA1 INSERT INTO T VALUES (2) USE GENERAL INSERT INTO T VALUES (1) "
         "USE EMPRESA1 INSERT INTO T VALUES (3)",
         "ROLLBACK", "0|0"},
        {"an inner commit commits nothing",
         "BEGIN TRANSACTION BEGIN TRANSACTION USE EMPRESA1 INSERT INTO T VALUES (2) COMMIT", "ROLLBACK", "0|0"},
        {"the outer commit after a nested begin",
         "BEGIN TRANSACTION USE EMPRESA1 BEGIN TRANSACTION INSERT INTO T VALUES (2) COMMIT USE GENERAL "
         "INSERT INTO T VALUES (1)",
         "COMMIT", "1|1"},
        {"closing rolls back both", "BEGIN TRANSACTION INSERT INTO T VALUES (1) USE EMPRESA1 INSERT INTO T VALUES (2)",
         "", "0|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Connect("GENERAL");
        a->Execute(c.batch);
        EXPECT_TRUE(a->InTransaction());
        // An empty end leaves the transaction open, so that closing the connection is what ends
        // it.
        if (*c.end) {
            a->Execute(c.end);
            EXPECT_FALSE(a->InTransaction());
            EXPECT_EQ(RowsText(a->Execute("SELECT @@TRANCOUNT")), "0");
        }
        a.reset();
        EXPECT_EQ(Committed(), c.committed);
        auto clean = Connect("master");
        // The cases share the tables and reuse the keys 1 and 2, so a committed row left here
        // would make the next case fail on the primary key.
        clean->Execute("DELETE FROM GENERAL.dbo.T DELETE FROM EMPRESA1.dbo.T");
    }
}

TEST_F(TransactionUse, CountAndCatalogAfterUse)
{
    auto a = Connect("GENERAL");
    a->Execute("BEGIN TRANSACTION BEGIN TRANSACTION");
    a->Execute("USE EMPRESA1");
    EXPECT_EQ(a->Catalog(), QStringLiteral("EMPRESA1"));
    EXPECT_EQ(RowsText(a->Execute("SELECT @@TRANCOUNT, DB_NAME()")), "2|EMPRESA1");
    // a missing catalog is refused and the transaction stays where it was
    EXPECT_FALSE(ErrorOf([&] { a->Execute("USE NOEXISTE"); }).isEmpty());
    EXPECT_EQ(RowsText(a->Execute("SELECT @@TRANCOUNT, DB_NAME()")), "2|EMPRESA1");
    // Two COMMITs answer the two BEGINs; row 7 goes to EMPRESA1, and row 8 below to GENERAL, which
    // gives "1|1".
    a->Execute("INSERT INTO T VALUES (7) COMMIT COMMIT");
    EXPECT_EQ(RowsText(a->Execute("SELECT @@TRANCOUNT")), "0");
    // after the transaction USE moves as before
    a->Execute("USE GENERAL INSERT INTO T VALUES (8)");
    a.reset();
    EXPECT_EQ(Committed(), "1|1");
}
