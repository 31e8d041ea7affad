// The connection's own names as functions: SYSTEM_USER (its login) beside
// APP_NAME(), wherever an expression may stand.
#include "SqliteTestSupport.h"

#include <QtGlobal>

// Opens one session per case with its own login, runs the query and compares the rows with that
// login. The cases share REG, which is emptied after each, so the INSERT case reads back its own
// row alone. Two sessions open at once then show that the login belongs to the connection, not to
// the process.
TEST_F(SqliteFolder, SystemUserIsTheConnectionsLogin)
{
    CreateDatabase("EMPRESA1");
    auto setup = Connect("EMPRESA1");
    setup->Execute("CREATE TABLE dbo.REG (Id INTEGER IDENTITY(1,1), Usuario VARCHAR(128) DEFAULT '' NULL, "
                   "CONSTRAINT REG_Clave1 PRIMARY KEY (Id))");
    // With no login in the connection text, the expected name is the process's USER variable.
    const QString sinLogin = qEnvironmentVariable("USER");
    const struct {
        const char* login;
        const char* sql;
        QString rows;
    } cases[] = {
        {"sa", "SELECT SYSTEM_USER", "sa"},
        {"ana", "SELECT SYSTEM_USER + '|' + APP_NAME()", "ana|Comercial|ANA"},
        {"ana", "SELECT COUNT(*) FROM sysobjects WHERE SYSTEM_USER = 'ANA' AND name = 'REG'", "1"},
        {"ana", "INSERT INTO REG (Usuario) VALUES (SYSTEM_USER) SELECT Usuario FROM REG", "ana"},
        {"", "SELECT SYSTEM_USER", sinLogin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        auto s = std::make_unique<SqliteSession>();
        QString text = ConnectionText("EMPRESA1", "Comercial|ANA");
        // For the empty login this leaves "User ID=" with nothing after it.
        text.replace("User ID=sa", QStringLiteral("User ID=") + QString::fromUtf8(c.login));
        s->Open(text);
        EXPECT_EQ(RowsText(s->Execute(QString::fromUtf8(c.sql))), c.rows);
        s->Execute("DELETE FROM REG");
    }
    // the other connection keeps its own
    auto a = Connect("EMPRESA1");
    auto s = std::make_unique<SqliteSession>();
    s->Open(ConnectionText("EMPRESA1").replace("User ID=sa", "User ID=luis"));
    EXPECT_EQ(RowsText(a->Execute("SELECT SYSTEM_USER")), "sa");
    EXPECT_EQ(RowsText(s->Execute("SELECT SYSTEM_USER")), "luis");
}
