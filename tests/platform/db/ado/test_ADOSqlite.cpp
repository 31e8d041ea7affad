/*
 * Runs the connection and query components on SQLite itself, with statements in the SQL Server
 * dialect, and checks that edits made through a query reach the table. Set-up creates the database
 * EMPRESA1 in a temporary directory through a connection to master, then connects to it and fills
 * six clients. The tests edit through queries and read the result back with Rows, which uses the
 * same connection.
 */
#include "platform/db/TADOQuery.h"
#include "platform/db/sqlite/SqlDates.h"
#include "platform/db/sqlite/SqliteDbSession.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The components on the embedded engine, with the statements the table
// component sends.
class ADOSqlite : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The provider must be known before a connection string can name it. The date format is a
        // global setting, which TearDown clears again.
        RegisterSqliteProvider();
        SetSqlDateFormat(QStringLiteral("mm/dd/yyyy"));
        ASSERT_TRUE(dir.isValid());
        TADOConnection master;
        master.SetConnectionString(Text(QStringLiteral("master")));
        master.Open();
        // A catalogue has to exist before a connection can open it; the last test shows the
        // failure for one that does not.
        master.Execute(QStringLiteral("CREATE DATABASE EMPRESA1"));
        connection.SetConnectionString(Text(QStringLiteral("EMPRESA1")));
        connection.Open();
        // Created with the dbo prefix but used without it later on: both spellings must reach the
        // same table.
        connection.Execute(QStringLiteral(
            "CREATE TABLE dbo.CLIENTE (Codigo INTEGER DEFAULT 0, Nombre VARCHAR(40) DEFAULT '' NULL, "
            "Importe DECIMAL(28,8) DEFAULT 0 NULL, CONSTRAINT CLIENTE_Clave1 PRIMARY KEY (Codigo))"));
        connection.Execute(QStringLiteral("CREATE TABLE dbo.INCAPLIC (Numero INTEGER IDENTITY(1,1), "
                                          "Texto VARCHAR(40) DEFAULT '' NULL, CONSTRAINT INCAPLIC_Clave1 PRIMARY KEY (Numero))"));
        // The number fills the three places marked %1, so row 2 is 2, 'C2', 2.5.
        for (int i = 1; i <= 6; ++i)
            connection.Execute(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, Importe) VALUES (%1, 'C%1', %1.5)").arg(i));
    }
    void TearDown() override { SetSqlDateFormat(QString()); }

    QString Text(const QString& catalog) const
    {
        // Both values go in with one call, which replaces the marks in a single pass, so a percent
        // sign in the catalogue or path is not taken for another mark.
        return QStringLiteral("Provider=SQLite;Persist Security Info=False;User ID=sa;Password=;Connect Timeout=0;"
                              "Initial Catalog=%1;Data Source=%2;Application Name=").arg(catalog, dir.path());
    }

    // Rows of a statement as "a|b" lines, read through a query of its own.
    QString Rows(const QString& sql)
    {
        TADOQuery q;
        q.SetConnection(&connection);
        q.SQL().SetText(sql);
        q.Open();
        QStringList rows;
        for (; !q.Eof(); q.Next()) {
            QStringList fields;
            for (int i = 0; i < q.FieldCount(); ++i)
                fields << q.Fields(i)->AsString();
            rows << fields.join(u'|');
        }
        return rows.join(u'\n');
    }

    // Gives the message of the exception thrown, or an empty string when the call succeeds, so a
    // test can compare either outcome.
    template <typename F>
    static QString ErrorOf(F fn)
    {
        try {
            fn();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    }

    // Declared before the connection, so the connection is destroyed first and has let go of the
    // database files when the directory is removed.
    QTemporaryDir dir;
    TADOConnection connection;
};

TEST_F(ADOSqlite, ARowOfTheLastBlockIsPostedAndWrittenBack)
{
    TADOQuery aux;
    aux.SetConnection(&connection);
    // Makes Importe a float field, a type the clone takes over, as checked below.
    aux.SetEnableBCD(false);
    // The inner query takes the three highest codes, 6, 5 and 4, and the outer one puts them back
    // in ascending order. Edits must still find their way to CLIENTE through this nesting.
    aux.SQL().SetText(QStringLiteral("SELECT Codigo,Nombre,Importe FROM (SELECT TOP 3 Codigo,Nombre,Importe      "
                                     "FROM CLIENTE      ORDER BY Codigo DESC) AS C ORDER BY Codigo ASC"));
    aux.Open();
    TADOQuery table;
    table.SetConnection(&connection);
    table.Clone(&aux);
    // The clone keeps its rows after the source is closed.
    aux.Close();

    ASSERT_EQ(table.RecordCount(), 3);
    EXPECT_EQ(table.FieldByName(QStringLiteral("Importe"))->DataType(), ftFloat);
    // The last row is Codigo 6, which gets changed, and the first is Codigo 4, which gets deleted.
    // With the new 9 the table then holds 5, 6 and 9 from 4 upwards; the 0 of row 9 is the
    // column's default, as Importe was not set.
    table.Last();
    table.Edit();
    table.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Último"));
    table.FieldByName(QStringLiteral("Importe"))->SetAsFloat(0.25);
    table.Post();
    table.First();
    table.Delete();
    table.Append();
    table.FieldByName(QStringLiteral("Codigo"))->SetAsInteger(9);
    table.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("O'Neil"));
    table.Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre, Importe FROM CLIENTE WHERE Codigo >= 4 ORDER BY Codigo")),
              QStringLiteral("5|C5|5,5\n6|Último|0,25\n9|O'Neil|0"));

    // A row gone from the table since it was read.
    connection.Execute(QStringLiteral("DELETE FROM CLIENTE WHERE Codigo = 5"));
    // With 4 deleted, the first row is 5, which the statement above removed behind the query's
    // back. The update matches no row, and Post must report that instead of passing in silence.
    table.First();
    table.Edit();
    table.FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("X"));
    EXPECT_EQ(ErrorOf([&] { table.Post(); }),
              QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
    // Drops the edit that could not be posted.
    table.Cancel();
}

TEST_F(ADOSqlite, IdentitiesDecimalsAndTransactions)
{
    TADOQuery q;
    q.SetConnection(&connection);
    q.SQL().SetText(QStringLiteral("SELECT Numero, Texto FROM INCAPLIC"));
    q.Open();
    EXPECT_EQ(q.Fields(0)->DataType(), ftAutoInc);
    for (const char* text : {"a", "b"}) {
        q.Append();
        q.FieldByName(QStringLiteral("Texto"))->SetAsString(QString::fromLatin1(text));
        q.Post();
    }
    // Numero was not set by the test: the engine numbers from 1 in steps of 1, and Post brings the
    // number back into the current row, 2 for the second one.
    EXPECT_EQ(q.FieldByName(QStringLiteral("Numero"))->AsInteger(), 2);

    q.Close();
    q.SQL().SetText(QStringLiteral("SELECT TOP 1 Codigo, Importe FROM CLIENTE WHERE Codigo = :Codigo"));
    q.Parameters().CreateParameter(QStringLiteral("Codigo"), ftInteger, pdInput, 4, Variant(2));
    q.Open();
    ASSERT_EQ(q.Fields(1)->DataType(), ftBCD);
    // Precision and Size come from the declaration DECIMAL(28,8), not from the value 2.5.
    EXPECT_EQ(static_cast<TBCDField*>(q.Fields(1))->Precision(), 28);
    EXPECT_EQ(q.Fields(1)->Size(), 8);
    EXPECT_DOUBLE_EQ(q.Fields(1)->AsFloat(), 2.5);

    connection.SetIsolationLevel(ilReadUncommitted);
    connection.BeginTrans();
    EXPECT_TRUE(connection.InTransaction());
    // The query was opened before the transaction began, but it posts through the same connection,
    // so the rollback undoes its write and the table still holds 2,5.
    q.Edit();
    q.Fields(1)->SetAsFloat(7);
    q.Post();
    connection.RollbackTrans();
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(Rows(QStringLiteral("SELECT Importe FROM CLIENTE WHERE Codigo = 2")), QStringLiteral("2,5"));

    TADOConnection missing;
    missing.SetConnectionString(Text(QStringLiteral("NOEXISTE")));
    // The message has to name the missing catalogue; the rest of its wording is left open.
    EXPECT_NE(ErrorOf([&] { missing.Open(); }).indexOf(QStringLiteral("NOEXISTE")), -1);
    EXPECT_FALSE(missing.Connected());
}
