#pragma once
// One connection to SQL Server through unixODBC and FreeTDS. Statements are
// T-SQL and go to the server unchanged; results are read whole into memory
// (columns with SQL Server's type names, rows of Variant). Every failure
// raises EDatabaseError with the server's own message text.
#include "platform/db/ConnectionString.h"
#include "platform/db/SqlResult.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class OdbcSession {
public:
    OdbcSession();
    ~OdbcSession(); // closes; an open transaction is rolled back
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    // OLE DB connection text of a SQL Server provider (see OdbcConnectionString.h).
    void Open(const QString& connectionString);
    void Open(const ConnectionString& connection);
    void Close();
    bool IsOpen() const;

    QString Catalog() const; // the current catalog (USE changes it)
    QString ApplicationName() const;
    int64_t Spid() const;

    // One batch. Parameters: "?" takes the next one without name; ":Name"
    // and "@Name" take the one of that name (an "@Name" without such a
    // parameter stays a T-SQL variable). The result holds the first rowset,
    // the rows affected by the last changing statement and, after an
    // INSERT, its SCOPE_IDENTITY().
    SqlResult Execute(const QString& sql, const std::vector<SqlParam>& params = {});
    SqlResult Execute(const QString& sql, const std::vector<Variant>& positional);
    // A batch from outside the program that must change nothing: it runs in
    // a transaction of its own (or under a savepoint of the one open) that
    // is always rolled back.
    SqlResult ExecuteReadOnly(const QString& sql, const std::vector<SqlParam>& params = {});
    // Seconds a statement may run before the driver cancels it; 0 waits
    // without limit (the default).
    void SetQueryTimeout(int seconds);

    // Nested calls count: the outermost commit commits, any rollback rolls
    // back everything.
    void BeginTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const;
    int TransactionLevel() const;

    void SetIsolationLevel(SqlIsolation level);
    SqlIsolation IsolationLevel() const;

    // SCOPE_IDENTITY() of the last INSERT batch; 0 when it made none.
    int64_t LastIdentity() const;
    // User tables and views of the current catalog, by name.
    QStringList TableNames();

private:
    struct Handles;
    std::unique_ptr<Handles> m;
};

// The batch as the driver takes it: named parameters turned into "?" and
// the values in the order of their marks. Literals, quoted names and
// comments are left alone. Raises EDatabaseError when a "?" has no value.
struct OdbcBatch {
    QString Sql;
    std::vector<Variant> Values;
};
OdbcBatch OdbcBindParameters(const QString& sql, const std::vector<SqlParam>& params);
