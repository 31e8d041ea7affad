#pragma once
// The server's functions on the embedded engine (GETDATE, CONVERT, DATEADD,
// DATEDIFF, LEN, CHARINDEX ...), registered on every handle under "tsql_"
// names that the dialect layer writes in place of the originals.
#include "platform/db/sqlite/SqlDates.h"

#include <QString>
#include <cstdint>

struct sqlite3;

// What the functions ask of the connection that runs them.
class SqlFunctionHost {
public:
    virtual ~SqlFunctionHost() = default;
    virtual int64_t CurrentSpid() const = 0;
    virtual QString CurrentCatalog() const = 0;
    virtual QString CurrentApplication() const = 0;
    virtual QString CurrentLogin() const = 0; // the connection's login (SYSTEM_USER)
    virtual int64_t LastIdentity() const = 0;  // @@IDENTITY: the connection's last one
    virtual int64_t ScopeIdentity() const = 0; // SCOPE_IDENTITY(): the last one of the running batch
    virtual void SetLastIdentity(int64_t value) = 0;
    virtual int64_t LastRowCount() const = 0;
    virtual int DatabaseId(const QString& name) const = 0; // 0 when unknown
    virtual QString DatabaseName(int id) const = 0;        // "" when unknown
    virtual int64_t TransactionCount() const = 0;
    virtual DateOrder CurrentDateOrder() const = 0; // of date texts (SET DATEFORMAT)
};

void RegisterSqlFunctions(sqlite3* db, SqlFunctionHost* host);

// Text of @@VERSION.
QString EngineVersionText();
// The server's error for a text grown past the longest one allowed.
QString TextTooBigMessage(qint64 maxBytes);
// Type name as the server reports it for a declared type ("VARCHAR(40)" ->
// "varchar"); size, precision and scale from its arguments.
struct SqlTypeInfo {
    QString name; // lower case server name, "" when unknown
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool identity = false;
};
SqlTypeInfo SqlTypeOf(const QString& declaredType);

// Classes of values the dialect layer reasons with.
enum class SqlClass { Unknown, Text, Number, Date, Binary };
SqlClass SqlClassOfType(const QString& declaredType);
