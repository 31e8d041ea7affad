#pragma once
// The OLE DB connection text of a SQL Server connection ("Provider=SQLOLEDB.1;
// User ID=...;Initial Catalog=...;Data Source=...") turned into the ODBC
// connection text of the FreeTDS driver.
#include "platform/db/ConnectionString.h"

#include <QString>

struct OdbcLogin {
    // Text for SQLDriverConnect; holds the password, so it is never shown.
    QString ConnectionString;
    // Seconds; 0 waits as long as the network does ("Connect Timeout=0").
    int LoginTimeout = 0;
};

// Value as the connection string carries it, so that it cannot add
// keywords: in braces when it holds ";", "{" or blanks. The FreeTDS of
// Debian 12 ends a braced value at the first "};" and does not undouble
// "}}", so a value needing braces cannot hold "}"; such a value (and one
// holding a null character) gives false.
bool QuoteOdbcValue(const QString& value, QString& quoted);

// Driver is the name registered with the driver manager or the path of the
// driver library. Kerberos says whether this machine can log in with
// Kerberos tickets, FreeTDS's form of Windows integrated security; without it
// an integrated-security text raises EDatabaseError. Raises EDatabaseError
// for a provider other than SQL Server's and for a text without a server.
OdbcLogin OdbcLoginFromOleDb(const ConnectionString& oleDb, const QString& driver, bool kerberos);

// FreeTDS as the driver manager knows it: its registered name, otherwise the
// path of its library; empty when it is not installed.
QString FreeTdsDriver();
// A Kerberos configuration is present (KRB5_CONFIG or /etc/krb5.conf).
bool KerberosConfigured();
