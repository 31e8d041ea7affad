#pragma once
// The OLE DB connection text ("Provider=...;Data Source=...;Initial Catalog=...")
// read into its parts. Provider "SQLite" selects the embedded engine, whose
// Data Source is the data folder and Initial Catalog the database file in it.
#include <QList>
#include <QPair>
#include <QString>

struct ConnectionString {
    QString Provider;
    QString DataSource;
    QString InitialCatalog;
    QString ApplicationName;
    QString UserId;
    QString Password;
    bool IntegratedSecurity = false;
    // Every key=value pair in the order written (keys as written).
    QList<QPair<QString, QString>> Items;

    // Value of a key, compared without regard to case; the last one wins.
    QString Value(const QString& key) const;
    bool Contains(const QString& key) const;
    bool IsEmbedded() const;  // provider "SQLite"
    bool IsSqlServer() const; // SQLOLEDB, SQLOLEDB.1, MSOLEDBSQL...
};

// Never fails: pieces without "=" are ignored; values may be quoted with
// double or single quotes to hold ";".
ConnectionString ParseConnectionString(const QString& text);
