#pragma once
// The server's catalog views on the embedded engine (SYSOBJECTS, SYSCOLUMNS,
// SYSINDEXES, SYSINDEXKEYS, sys.objects, information_schema.columns, SYSTYPES,
// sys.databases, sysdatabases, sys.sysaltfiles, sysprocesses), filled into
// temporary tables from sqlite_schema and the pragma functions. The primary
// key is always the index "<TABLE>_Clave1", also where SQLite keeps it as
// the rowid.
#include "platform/db/sqlite/ProcessRegistry.h"
#include "platform/db/SqlResult.h"
#include "platform/db/sqlite/TSqlDialect.h"

#include <vector>

struct sqlite3;
struct CatalogInfo;

// Creates the temporary table of a view when missing; raises EDatabaseError.
void EnsureViewTable(sqlite3* db, const SystemViewUse& use);
// Refills one per-catalog view of one schema.
void FillSchemaView(sqlite3* db, const QString& schema, const QString& catalog, const QString& view);
// Refills one server-wide view.
void FillServerView(sqlite3* db, const QString& view, const std::vector<CatalogInfo>& catalogs,
                    const std::vector<ProcessEntry>& processes);

struct IndexDescription {
    QString name;
    bool primary = false;
    bool unique = false;
    QStringList columns;   // as declared in the table
    QList<bool> descending;
};
// The indexes of a table, the primary key first as "<TABLE>_Clave1"; nothing
// when the table does not exist (exists tells).
std::vector<IndexDescription> TableIndexes(sqlite3* db, const QString& schema, const QString& table, bool* exists);
