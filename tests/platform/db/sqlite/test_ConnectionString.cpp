/*
 * Feeds connection strings to ParseConnectionString and compares the parsed fields with a table of
 * expected values. One loop checks the texts, the integrated-login flag and IsEmbedded for each
 * row, and three more calls check IsSqlServer. No database is opened, so the parser's result is
 * all that counts here.
 */
#include "support/TestSupport.h"
#include "platform/db/ConnectionString.h"

#include <gtest/gtest.h>

TEST(ConnectionString, ReadsTheFormsTheProgramBuilds)
{
    // A key that is missing and a key with an empty value are both expected as "". The second row
    // shows both: its application name is empty and its user is absent.
    struct Case {
        const char* text;
        const char* provider;
        const char* source;
        const char* catalog;
        const char* app;
        const char* user;
        bool integrated;
        bool embedded;
    };
    const Case cases[] = {
        {"Provider=SQLite;Persist Security Info=False;User ID=sa;Password=x;Connect Timeout=0;Initial Catalog=EMPRESA1;"
         "Data Source=/srv/datos;Application Name=QuorixERP_ZAVUVO|ADMIN",
         "SQLite", "/srv/datos", "EMPRESA1", "QuorixERP_ZAVUVO|ADMIN", "sa", false, true},
        {"Provider=SQLOLEDB.1;Integrated Security=SSPI;Persist Security Info=False;Initial Catalog=GENERAL;"
         "Data Source=SRV;Application Name=",
         "SQLOLEDB.1", "SRV", "GENERAL", "", "", true, false},
        {"Provider=MSOLEDBSQL19;Persist Security Info=False;User ID=u;Password=p;Connect Timeout=0;Initial Catalog=E;"
         "Data Source=S;Application Name=A;Use Encryption for Data=Optional;DataTypeCompatibility=80;MARS Connection=True",
         "MSOLEDBSQL19", "S", "E", "A", "u", false, false},
        // quoted values keep their ";", keys ignore case and blanks
        {" provider = sqlite ; data source=\"/a;b\"; initial catalog = X", "sqlite", "/a;b", "X", "", "", false, true},
        {"", "", "", "", "", "", false, false},
    };
    for (const Case& c : cases) {
        const ConnectionString cs = ParseConnectionString(QString::fromUtf8(c.text));
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cs.Provider, QString::fromUtf8(c.provider));
        EXPECT_EQ(cs.DataSource, QString::fromUtf8(c.source));
        EXPECT_EQ(cs.InitialCatalog, QString::fromUtf8(c.catalog));
        EXPECT_EQ(cs.ApplicationName, QString::fromUtf8(c.app));
        EXPECT_EQ(cs.UserId, QString::fromUtf8(c.user));
        EXPECT_EQ(cs.IntegratedSecurity, c.integrated);
        // The test for the embedded engine ignores case: the fourth row keeps its provider as
        // "sqlite", just as written, and still counts as embedded.
        EXPECT_EQ(cs.IsEmbedded(), c.embedded);
    }
    // The table writes these providers with a suffix, ".1" and "19"; here the bare names must be
    // recognised too.
    EXPECT_TRUE(ParseConnectionString("Provider=SQLOLEDB;Data Source=S").IsSqlServer());
    EXPECT_TRUE(ParseConnectionString("Provider=MSOLEDBSQL;Data Source=S").IsSqlServer());
    EXPECT_FALSE(ParseConnectionString("Provider=SQLite;Data Source=S").IsSqlServer());
}
