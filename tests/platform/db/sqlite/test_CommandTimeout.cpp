// A command's time-out: a statement still running at the deadline stops
// with the client's time-out error, changes nothing, and leaves the
// connection and its open transaction as they were.
#include "SqliteTestSupport.h"

namespace {

// Nine copies of a ten-row table: a thousand million combinations, far
// more than a second's work.
const QString Lenta = QStringLiteral("SELECT COUNT(*) FROM D a, D b, D c, D d, D e, D f, D g, D h, D i");
const QString TiempoAgotado = QStringLiteral("Tiempo de espera de la consulta agotado");

class CommandTimeout : public SqliteFolder {
protected:
    void SetUp() override
    {
        SqliteFolder::SetUp();
        CreateDatabase("GENERAL");
        c = Connect("GENERAL");
        c->Execute("CREATE TABLE D (I INT NOT NULL)");
        c->Execute("INSERT INTO D (I) VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)");
        c->Execute("CREATE TABLE T (N INT NOT NULL)");
    }
    std::unique_ptr<SqliteSession> c;
};

} // namespace

TEST_F(CommandTimeout, ASlowStatementStopsAtTheDeadlineAndChangesNothing)
{
    const struct {
        const char* name;
        bool transaction;
        QString batch;
        QString after; // rows of T once the transaction, if any, is committed
    } cases[] = {
        {"a query", false, Lenta, ""},
        {"a write outside a transaction is undone whole", false, "INSERT INTO T (N) " + Lenta, ""},
        {"a query inside a transaction keeps the transaction's rows", true, Lenta, "1"},
        {"the rest of the batch does not run", false, Lenta + " INSERT INTO T (N) VALUES (5)", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        c->Execute("DELETE FROM T");
        if (k.transaction) {
            c->BeginTransaction();
            c->Execute("INSERT INTO T (N) VALUES (1)");
        }
        EXPECT_EQ(ErrorOf([&] { c->Execute(k.batch, {}, 1); }), TiempoAgotado);
        EXPECT_EQ(c->InTransaction(), k.transaction);
        if (k.transaction)
            c->CommitTransaction();
        EXPECT_EQ(RowsText(c->Execute("SELECT N FROM T")), k.after);
        // The next command has no deadline left over.
        EXPECT_EQ(RowsText(c->Execute("SELECT COUNT(*) FROM D a, D b, D c")), "1000");
    }
}

TEST_F(CommandTimeout, AQuickStatementWithinItsTimeRuns)
{
    for (int segundos : {0, 30}) {
        SCOPED_TRACE(segundos);
        EXPECT_EQ(RowsText(c->Execute("SELECT COUNT(*) FROM D a, D b, D c, D d", {}, segundos)), "10000");
    }
}
