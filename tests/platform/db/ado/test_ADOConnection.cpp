/*
 * Checks how a provider name picks the factory of a session, and how a connection opens, closes,
 * runs transactions and treats the queries attached to it. The fixture tests run on a fake engine:
 * Log() collects the calls and statements that reach its session, ErrorOf turns a thrown message
 * into a string that is empty when nothing was thrown, and Scalar reads the tables even while the
 * connection under test is closed. Provider registrations and session options outlive the test
 * that sets them, so those tests take them back before they end.
 */
#include "FakeSession.h"
#include "platform/db/TADOConnection.h"
#include "platform/db/TADOQuery.h"

#include <memory>

using ADOConnection = FakeDatabase;

TEST(ADOProviders, TheProviderOfTheStringChoosesTheEngine)
{
    // Static storage lets the nested lambdas write this without capturing it. The loop clears it
    // before each case, so the engine of the previous case cannot pass for the current one.
    static QString chosen;
    auto factory = [](const char* engine) {
        // The pointer is captured by value and stays valid as long as the registration does,
        // because the names passed in are string literals.
        return [engine]() -> std::unique_ptr<TDbSession> {
            chosen = QString::fromLatin1(engine);
            return std::make_unique<FakeSession>();
        };
    };
    RegisterDbProvider(QStringLiteral("SQLite"), factory("sqlite"));
    RegisterDbProvider(QStringLiteral("SQLOLEDB"), factory("odbc"));
    RegisterDbProvider(QStringLiteral("SQLOLEDB.1"), factory("odbc"));
    // The trailing star makes this a prefix that may be followed by nothing: both MSOLEDBSQL and
    // MSOLEDBSQL19 match it. Names registered without a star must match whole, which is why
    // SQLOLEDB.2 and SQLite3 find no engine below.
    RegisterDbProvider(QStringLiteral("MSOLEDBSQL*"), factory("odbc"));

    // Letter case and blanks around the name do not count: "sqlite" and " SQLOLEDB.1 " are both
    // served.
    const struct {
        const char* provider;
        const char* engine; // "" when none serves it
    } cases[] = {
        {"SQLite", "sqlite"},   {"sqlite", "sqlite"},   {"SQLOLEDB", "odbc"},     {"sqloledb.1", "odbc"},
        {"MSOLEDBSQL", "odbc"}, {"MSOLEDBSQL19", "odbc"}, {" SQLOLEDB.1 ", "odbc"}, {"SQLOLEDB.2", ""},
        {"SQLite3", ""},        {"", ""},
    };
    for (const auto& c : cases) {
        chosen.clear();
        const QString provider = QString::fromLatin1(c.provider);
        // The first character of the engine name is the terminator only for "", so this expects a
        // registration exactly where the table names an engine.
        EXPECT_EQ(DbProviderRegistered(provider), *c.engine != 0) << c.provider;
        try {
            CreateDbSession(provider);
            EXPECT_EQ(chosen, QString::fromLatin1(c.engine)) << c.provider;
        } catch (const EDatabaseError& e) {
            // A throw for a provider that should be served fails here, since its engine name is
            // not empty.
            EXPECT_STREQ(c.engine, "") << c.provider;
            EXPECT_EQ(e.Message(), QStringLiteral("Provider cannot be found. It may not be properly installed."));
        }
    }
    // Entries are removed by the text they were registered under, star included. Once the pattern
    // is gone, MSOLEDBSQL19 matches nothing.
    for (const char* p : {"SQLite", "SQLOLEDB", "SQLOLEDB.1", "MSOLEDBSQL*"})
        UnregisterDbProvider(QString::fromLatin1(p));
    EXPECT_FALSE(DbProviderRegistered(QStringLiteral("MSOLEDBSQL19")));
}

TEST(ADOProviders, ValuesOfAConnectionString)
{
    // Quotes of either kind enclose a value. Inside them a semicolon does not end it and a doubled
    // quote stands for one, so "a;b""c" reads as a;b"c. Blanks around an unquoted key or value are
    // dropped, so "User ID = sa ;" gives sa.
    const QString text = QStringLiteral("Provider=SQLOLEDB.1;Password=\"a;b\"\"c\";User ID = sa ;"
                                        "Initial Catalog=EMPRESA1;Data Source;Application Name='Q|7';"
                                        "provider=MSOLEDBSQL19");
    EXPECT_EQ(ConnectionStringValue(text, QStringLiteral("PROVIDER")), QStringLiteral("MSOLEDBSQL19")); // last wins
    EXPECT_EQ(ConnectionStringValue(text, QStringLiteral("Password")), QStringLiteral("a;b\"c"));
    EXPECT_EQ(ConnectionStringValue(text, QStringLiteral("user id")), QStringLiteral("sa"));
    EXPECT_EQ(ConnectionStringValue(text, QStringLiteral("Initial Catalog")), QStringLiteral("EMPRESA1"));
    // A key without an equals sign reads as an empty value and does not swallow the pair after it.
    EXPECT_EQ(ConnectionStringValue(text, QStringLiteral("Data Source")), QString());
    EXPECT_EQ(ConnectionStringValue(text, QStringLiteral("Application Name")), QStringLiteral("Q|7"));
}

TEST_F(ADOConnection, AnUnknownProviderLeavesTheConnectionClosed)
{
    TADOConnection c;
    // SQLOLEDB.9 is close to a known provider name but matches none, so the failure comes from the
    // provider and not from the data source, which is the fixture's own path.
    c.SetConnectionString(QStringLiteral("Provider=SQLOLEDB.9;Data Source=%1").arg(path));
    EXPECT_EQ(ErrorOf([&] { c.Open(); }), QStringLiteral("Provider cannot be found. It may not be properly installed."));
    EXPECT_FALSE(c.Connected());
    c.SetConnectionString(QStringLiteral("Initial Catalog=EMPRESA;Data Source")); // no provider, no server
    // SetConnected(true) must report a failure by throwing, as Open does, and leave the state
    // closed.
    EXPECT_EQ(ErrorOf([&] { c.SetConnected(true); }), ADOText::ProviderNotFound);
    EXPECT_FALSE(c.Connected());
}

TEST_F(ADOConnection, SessionOptionsGoFirstOnEveryConnectionOpened)
{
    QString options = QStringLiteral("SELECT 'opciones'");
    // The callback holds a reference to the local string, so changing the string changes what
    // later openings send.
    SetConnectionSessionOptions([&options] { return options; });
    TADOConnection c;
    c.SetConnectionString(connectionString);
    c.Open();
    c.Execute(QStringLiteral("DELETE FROM NOTAS"));
    // a query with a string of its own opens its own connection
    TADOQuery q;
    q.SetConnectionString(connectionString);
    q.SQL().SetText(QStringLiteral("SELECT Nombre FROM CLIENTE"));
    q.Open();
    // The options come before the first statement of both connections. The query's text ends in a
    // line break because it is kept as a list of lines, while Execute sends its text as given.
    EXPECT_EQ(Log().Statements, QStringList({"SELECT 'opciones'", "DELETE FROM NOTAS", "SELECT 'opciones'",
                                             "SELECT Nombre FROM CLIENTE\r\n"}));
    // asked at each opening: an empty text sends nothing
    c.Close();
    options.clear();
    Log().Clear();
    c.Open();
    EXPECT_TRUE(Log().Statements.isEmpty());
    // options the engine refuses leave the connection closed
    c.Close();
    options = QStringLiteral("SET DATEFORMAT dmy"); // not this engine's language
    // Cleared after the Close above, so the "close" expected below can come only from the failed
    // opening.
    Log().Clear();
    EXPECT_FALSE(ErrorOf([&] { c.Open(); }).isEmpty());
    EXPECT_FALSE(c.Connected());
    // The options run on a session that is already open, so a refusal has to close that session
    // again before the error reaches the caller.
    EXPECT_EQ(Log().Calls, QStringList({"open", "close"}));
    // The callback must go before the string it refers to does, or the next connection opened by
    // another test would read a dead local.
    SetConnectionSessionOptions(nullptr);
}

TEST_F(ADOConnection, ANewStringIsRefusedWhileConnected)
{
    TADOConnection c;
    c.SetConnectionString(connectionString);
    c.Open();
    ASSERT_TRUE(c.Connected());
    EXPECT_EQ(ErrorOf([&] { c.SetConnectionString(connectionString + QStringLiteral(";Application Name=X")); }),
              QStringLiteral("Operation is not allowed when the object is open."));
    // The refused text must not be stored, or the property would describe a connection other than
    // the open one.
    EXPECT_EQ(c.ConnectionString(), connectionString);
    EXPECT_EQ(ErrorOf([&] { c.SetConnectionString(connectionString); }), QString()); // the same text is no change
    c.Close();
    EXPECT_FALSE(c.Connected());
    c.SetConnectionString(connectionString + QStringLiteral(";Application Name=X"));
    EXPECT_EQ(c.ConnectionString(), connectionString + QStringLiteral(";Application Name=X"));
    c.SetConnected(true);
    EXPECT_TRUE(c.Connected());
}

TEST_F(ADOConnection, TransactionsStartAtTheIsolationLevelSetBefore)
{
    TADOConnection c;
    c.SetConnectionString(connectionString);
    c.Open();
    const struct {
        TIsolationLevel level;
        SqlIsolation engine;
        bool commit;
    } cases[] = {
        {ilReadCommitted, SqlIsolation::ReadCommitted, true},
        {ilReadUncommitted, SqlIsolation::ReadUncommitted, false},
        {ilRepeatableRead, SqlIsolation::RepeatableRead, true},
    };
    // Starts from the two notes of the fixture. The count is 3 after the first commit, still 3
    // after the rollback and 4 after the last commit.
    int rows = 2;
    for (const auto& k : cases) {
        // Drops the "open" entry and those of the previous case, so the comparison below sees one
        // transaction.
        Log().Calls.clear();
        // The level has to be set before BeginTrans, which hands it to the engine; the number in
        // the "begin" entry shows which one arrived.
        c.SetIsolationLevel(k.level);
        EXPECT_FALSE(c.InTransaction());
        // The result is the nesting level, 1 for an outermost transaction.
        EXPECT_EQ(c.BeginTrans(), 1);
        EXPECT_TRUE(c.InTransaction());
        EXPECT_EQ(c.Execute(QStringLiteral("INSERT INTO NOTAS VALUES ('t')")), 1);
        if (k.commit) {
            c.CommitTrans();
            ++rows;
        } else {
            c.RollbackTrans();
        }
        EXPECT_FALSE(c.InTransaction());
        EXPECT_EQ(Log().Calls, QStringList({QStringLiteral("begin:%1").arg(int(k.engine)),
                                            k.commit ? QStringLiteral("commit") : QStringLiteral("rollback")}));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM NOTAS")), QString::number(rows));
    }

    // Closing gives up what an open transaction did.
    c.BeginTrans();
    // Without the rollback made by Close, the count below would be 0 instead of 4.
    c.Execute(QStringLiteral("DELETE FROM NOTAS"));
    c.Close();
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM NOTAS")), QString::number(rows));
}

TEST_F(ADOConnection, TransactionsAndStatementsNeedAnOpenConnection)
{
    TADOConnection c;
    c.SetConnectionString(connectionString);
    const QString closed = QStringLiteral("Operation is not allowed when the object is closed.");
    // The refusal comes before anything is sent, and it does not open the connection on demand as
    // a query's Open would. The log stays empty and both notes remain.
    EXPECT_EQ(ErrorOf([&] { c.BeginTrans(); }), closed);
    EXPECT_EQ(ErrorOf([&] { c.CommitTrans(); }), closed);
    EXPECT_EQ(ErrorOf([&] { c.RollbackTrans(); }), closed);
    EXPECT_EQ(ErrorOf([&] { c.Execute(QStringLiteral("DELETE FROM NOTAS")); }), closed);
    EXPECT_FALSE(c.InTransaction());
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM NOTAS")), QStringLiteral("2"));
    EXPECT_TRUE(Log().Statements.isEmpty());
}

TEST_F(ADOConnection, QueriesFollowTheirConnection)
{
    // Held by pointer so that it can be destroyed while the query still lives.
    auto c = std::make_unique<TADOConnection>();
    c->SetConnectionString(connectionString);
    TADOQuery q;
    q.SetConnection(c.get());
    q.SQL().SetText(QStringLiteral("SELECT Nombre FROM CLIENTE"));
    q.Open(); // opens the connection
    EXPECT_TRUE(c->Connected());
    EXPECT_TRUE(q.Active());

    c->Close();
    EXPECT_FALSE(q.Active());
    // Opening the query again also reopens the connection that was closed under it.
    q.Open();
    EXPECT_EQ(q.RecordCount(), 4);

    c.reset(); // a freed connection leaves its queries closed and without it
    EXPECT_FALSE(q.Active());
    // The query does not own its connection, so the connection has to clear this pointer when it
    // is destroyed. Otherwise the Open below would use freed memory instead of reporting that the
    // connection is missing.
    EXPECT_EQ(q.Connection(), nullptr);
    EXPECT_EQ(ErrorOf([&] { q.Open(); }), QStringLiteral("Missing Connection or ConnectionString"));
}
